// The shell's unit tests hold the shell alone: the game's entry function,
// which would bring in the whole engine and framework, is this double. The
// application tests start programs that link the real entry.
#include "ry2api/rycore/rywinmain.h"

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return 0;
}
