#pragma once
// The About box: "Tessary Version 1.0" with an OK button (Enter and Escape close it too), modal, so frames stop
// while it is open and the demo resumes where it stood.

struct SDL_Window;

namespace app {

void showAboutBox(SDL_Window* parent);

}  // namespace app
