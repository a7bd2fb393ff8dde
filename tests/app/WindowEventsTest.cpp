/*
 * Feeds hand-made SDL events straight to actionFor and compares the action it picks, so no window
 * or event queue is involved.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/WindowEvents.h"

namespace {

using app::WindowAction;

SDL_Event key(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event command(int code) {
    SDL_Event e{};
    // The type is asked of the app rather than written as a constant, since actionFor has to
    // recognise the same value.
    e.type = app::commandEventType();
    e.user.code = code;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Of the command codes only 104 and 105 act here; 106 shows that the right event type with another
// code does nothing.
TEST(WindowEvents, EscapeAndClosingEndTheRunOtherKeysDoNothing) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const std::pair<SDL_Event, WindowAction> cases[] = {
        {key(SDLK_ESCAPE), WindowAction::Quit},
        {key(SDLK_SPACE), WindowAction::None},
        {key(SDLK_RETURN), WindowAction::None},
        {key(SDLK_q), WindowAction::None},
        {quit, WindowAction::Quit},
        {windowEvent(SDL_WINDOWEVENT_CLOSE), WindowAction::Quit},
        {windowEvent(SDL_WINDOWEVENT_RESIZED), WindowAction::None},
        {command(104), WindowAction::About},
        {command(105), WindowAction::DestroyWindow},
        {command(106), WindowAction::None},
    };
    for (const auto& [event, action] : cases) EXPECT_EQ(app::actionFor(event), action) << event.type;
}

}  // namespace
