#pragma once
// What a person can do to the web player, as the native window's events: Escape or the page's close button
// (#close) end the run (the quit request, exit code 0, seen by the loop after the frame in progress); F or the
// page's fullscreen button (#fullscreen) put the picture into fullscreen and back. Every other key is left to
// the browser. A browser that is in fullscreen takes Escape for itself (it leaves fullscreen): the next Escape
// reaches the page.
//
// What it does not do: the start click (the page's own, since it must start the sound in the same gesture).

namespace platform {

// Listens to the page's keys and buttons from now on (once per page).
void listenToPageEvents();

}  // namespace platform
