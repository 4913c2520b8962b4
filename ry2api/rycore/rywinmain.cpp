#include "ry2api/rycore/rywinmain.h"

#include "platform/foundation/system/Pending.h"

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    PENDING("WinMain");
    return 0;
}
