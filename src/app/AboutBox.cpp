/*
 * Fills SDL's message box structures on the stack and passes them to one blocking call; the button
 * number it returns is not used.
 */
#include "app/AboutBox.h"

#include <SDL.h>

namespace app {

void showAboutBox(SDL_Window* parent) {
    const SDL_MessageBoxButtonData ok{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                                      1, "OK"};
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, parent, "About", "Tessary Version 1.0", 1, &ok,
                                 nullptr};
    int pressed = 0;
    SDL_ShowMessageBox(&box, &pressed);
}

}  // namespace app
