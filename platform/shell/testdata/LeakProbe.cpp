// Stands in for a program of the project in the leak-report test: it brings
// up the system's video and toolkit libraries (whose one-time allocations
// the suppressions leave out) and, when asked with "leak", loses a block of
// its own.
#include "host/ui/Toolkit.h"
#include "platform/foundation/strings/CString.h"

#include <SDL.h>

#include <cstring>

namespace {

CString* gKept = nullptr;

__attribute__((noinline)) void LoseABlock()
{
    gKept = new CString("lost");
    gKept = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (SDL_Init(SDL_INIT_VIDEO) == 0)
        SDL_Quit();
    host::ui::InitToolkit();
    if (argc > 1 && std::strcmp(argv[1], "leak") == 0)
        LoseABlock();
    return 0;
}
