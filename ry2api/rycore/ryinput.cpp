#include "ry2api/rycore/ryinput.h"

#include "Pellum/KeyboardLayout.h"

#include "platform/foundation/strings/CString.h"
#include "platform/foundation/system/Pending.h"

void RyInputInit(HWND, HINSTANCE)
{
    PENDING("RyInputInit");
}

void RyInputEnableDevice(int32_t)
{
    PENDING("RyInputEnableDevice");
}

int32_t RyInputMouseType()
{
    PENDING("RyInputMouseType");
    return 0;
}

void RyInputSetSelection(uint8_t, uint8_t)
{
    PENDING("RyInputSetSelection");
}

void RyPadRecordsInit(void** const[4])
{
    PENDING("RyPadRecordsInit");
}

void RyPadUpdate()
{
    PENDING("RyPadUpdate");
}

void RyPadReadPrimary()
{
    PENDING("RyPadReadPrimary");
}

void RyPadInputLatch()
{
    PENDING("RyPadInputLatch");
}

uint8_t* RyKeyboardRead()
{
    PENDING("RyKeyboardRead");
    return nullptr;
}

int32_t RyKeyCodeTranslate(int32_t, int32_t, int32_t)
{
    PENDING("RyKeyCodeTranslate");
    return 0;
}

void RyKeyNameQuery(int32_t platformKeyCode, CString& out)
{
    out = platformKeyCode < 0 ? CString("UNKNOWN") : GetKeyName(UInt32(platformKeyCode));
}
