/*
 * Puts each report in an SDL error box without a parent window, checking SDL's result for failure.
 */
#include "platform/MessageBoxReporter.h"

#include <SDL.h>

namespace platform {

void MessageBoxReporter::show(const std::string& caption, const std::string& text) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr) != 0)
        StderrReporter().show(caption, text);
}

}  // namespace platform
