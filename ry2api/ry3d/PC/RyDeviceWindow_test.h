#pragma once

// The hidden window the device tests hand to the emulated device. A window's
// OpenGL configuration is fixed when it is made, so it is made for the pixel
// format the device asks for an X8R8G8B8 back buffer with a D24S8 depth
// surface, whatever windows or contexts the process made before.

#include "host/gl/GLContext.h"

#include <SDL.h>

namespace ry::test {

inline SDL_Window* CreateDeviceTestWindow(int width, int height)
{
    host::gl::PixelFormatRequest format;
    format.doubleBuffer = true;
    format.redBits = format.greenBits = format.blueBits = format.alphaBits = 8;
    format.depthBits = 24;
    format.stencilBits = 8;
    return host::gl::CreateWindowForFormat(format, width, height, SDL_WINDOW_HIDDEN);
}

} // namespace ry::test
