// What only the X server can tell about the game's window: whether a window manager that does
// full screen is running, and the size the window really has (until the server reports a change,
// SDL believes the size it asked for, which no one grants on a bare X server). Xlib is reached
// through the copy SDL already has loaded, so nothing new is linked; on other video drivers these
// answer from SDL.
#pragma once

struct SDL_Window;

namespace engine::sdl {

/// Whether asking for SDL's desktop full screen will be acted on: on X11, an EWMH window manager
/// that supports _NET_WM_STATE_FULLSCREEN is running; elsewhere always true.
bool windowManagerDoesFullscreen(SDL_Window* window);
/// The window's size as the X server has it; elsewhere SDL's window size.
void realWindowSize(SDL_Window* window, int& width, int& height);

} // namespace engine::sdl
