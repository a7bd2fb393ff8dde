/*
 * Turns browser input into a quit request or a fullscreen toggle. One call registers the callbacks
 * with Emscripten, which runs them later as events arrive. They return EM_TRUE for input they
 * consume, which suppresses the browser's default action.
 */
#include "platform/web/PageEvents.h"

#include <emscripten/html5.h>

#include <cstring>

#include "platform/QuitRequest.h"
#include "platform/web/PageCanvas.h"

namespace platform {

namespace {

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* event, void*) {
    // Without the repeat test, holding F would flip fullscreen back and forth; the modifier tests
    // leave Ctrl+F to the browser's search.
    if (event->repeat || event->ctrlKey || event->altKey || event->metaKey) return EM_FALSE;
    if (std::strcmp(event->key, "Escape") == 0) {
        postQuitMessage(ExitNormal);
        return EM_TRUE;
    }
    // `code` is the key's position, whatever the layout or Shift; `key` above is its meaning.
    if (std::strcmp(event->code, "KeyF") == 0) {
        PageCanvas::toggleFullscreen();
        return EM_TRUE;
    }
    return EM_FALSE;
}

EM_BOOL onClose(int, const EmscriptenMouseEvent*, void*) {
    postQuitMessage(ExitNormal);
    return EM_TRUE;
}

EM_BOOL onFullscreen(int, const EmscriptenMouseEvent*, void*) {
    PageCanvas::toggleFullscreen();
    return EM_TRUE;
}

}  // namespace

void listenToPageEvents() {
    static bool listening = false;
    if (listening) return;
    listening = true;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    // The buttons are the page's; a page without them simply has none.
    emscripten_set_click_callback("#close", nullptr, EM_TRUE, onClose);
    emscripten_set_click_callback("#fullscreen", nullptr, EM_TRUE, onFullscreen);
}

}  // namespace platform
