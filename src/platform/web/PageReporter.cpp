/*
 * Hands a report's two strings from C++ to JavaScript, which logs them, then builds a dialog from
 * DOM elements. The call returns without waiting for OK, whose handler removes that one report.
 */
#include "platform/web/PageReporter.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

namespace platform {

namespace {

// UTF8ToString copies both strings at once, so the pointers need to live no longer than the call.
// Setting textContent shows any markup in them as plain characters.
EM_JS(void, showPageReport, (const char* captionText, const char* bodyText), {
    const caption = UTF8ToString(captionText), text = UTF8ToString(bodyText);
    console.error(caption + ': ' + text);
    if (typeof document === 'undefined') return;
    let list = document.getElementById('reports');
    if (!list) {
        list = document.createElement('div');
        // The id lets the next report find this list instead of making another.
        list.id = 'reports';
        (document.getElementById('stage') || document.body).appendChild(list);
    }
    const report = document.createElement('div');
    report.className = 'report';
    report.setAttribute('role', 'alertdialog');
    const title = document.createElement('div');
    title.className = 'caption';
    title.textContent = caption;
    const body = document.createElement('pre');
    body.textContent = text;
    const ok = document.createElement('button');
    ok.textContent = 'OK';
    ok.addEventListener('click', () => report.remove());
    report.append(title, body, ok);
    list.appendChild(report);
});

}  // namespace

void PageReporter::show(const std::string& caption, const std::string& text) {
    showPageReport(caption.c_str(), text.c_str());
}

}  // namespace platform
