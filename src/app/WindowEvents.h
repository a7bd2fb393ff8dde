#pragma once
// What a window event means to the shell. Escape and closing the window end the run; command 104 opens the
// About box and command 105 destroys the window (both arrive only as user events sent by another party:
// the window has no menu). Every other key and event is ignored.

#include <cstdint>

union SDL_Event;

namespace app {

enum class WindowAction { None, Quit, About, DestroyWindow };

constexpr std::int32_t CommandAbout = 104;
constexpr std::int32_t CommandExit = 105;

// The SDL event type that carries commands (the command in `user.code`); registered on first use.
std::uint32_t commandEventType();
WindowAction actionFor(const SDL_Event& event);

}  // namespace app
