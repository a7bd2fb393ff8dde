#pragma once
// Reports in the page: what the native player shows in a modal message box, the web player shows in an
// overlay over its picture (the page's #reports element, made when the page has none), caption and text as
// they are, a report under the one before; the person closes each with its button. It also goes to the
// browser's console, as the headless runs' reports go to stderr. It never blocks: a page cannot wait for a
// person without freezing, so the run goes on as the headless native runs go on.

#include "platform/Reporter.h"

namespace platform {

class PageReporter final : public Reporter {
public:
    void show(const std::string& caption, const std::string& text) override;
};

}  // namespace platform
