/*
 * Translates one SDL event into an action and leaves carrying it out to the caller.
 */
#include "app/WindowEvents.h"

#include <SDL.h>

namespace app {

std::uint32_t commandEventType() {
    // Static, because a second SDL_RegisterEvents call would yield another number and senders
    // would no longer match actionFor.
    static const std::uint32_t type = SDL_RegisterEvents(1);
    return type;
}

WindowAction actionFor(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        return WindowAction::Quit;
    case SDL_WINDOWEVENT:
        return event.window.event == SDL_WINDOWEVENT_CLOSE ? WindowAction::Quit : WindowAction::None;
    case SDL_KEYDOWN:
        return event.key.keysym.sym == SDLK_ESCAPE ? WindowAction::Quit : WindowAction::None;
    default:
        break;
    }
    // Assigned at run time, so it cannot be a case label.
    if (event.type == commandEventType()) {
        if (event.user.code == CommandAbout) return WindowAction::About;
        if (event.user.code == CommandExit) return WindowAction::DestroyWindow;
    }
    return WindowAction::None;
}

}  // namespace app
