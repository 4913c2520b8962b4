/*
 * Ties the engine's input calls to one pad context held here, which RyPadContext points to once
 * input has started. Most calls that need the context check that pointer first and do nothing or
 * return a neutral value without it. The key functions need no context and work on key codes
 * alone.
 */
#include "ry2api/rycore/ryinput.h"

#include "ry2api/rycore/rypad.h"

#include "Pellum/KeyCodes.h"
#include "Pellum/KeyboardLayout.h"

#include "platform/foundation/strings/CString.h"

#include <cstring>

namespace {

RyPadInputContext gContext;
// The controller view the engine keeps for its own menus.
RyPadRecord gPrimaryView;
uint8_t gSelection[2];

} // namespace

void RyInputInit(HWND window, HINSTANCE instance)
{
    // Once the pointer is set to this context, a repeated call starts nothing.
    if (RyPadContext != &gContext)
        RyPadInputStart(&gContext, window, instance);
}

void RyInputEnableDevice(int32_t device)
{
    if (!RyPadContext || device < 10 || device > 13)
        return;
    RyPadContext->devices[device].keyboardPresent = 1;
    if (RyPadIsMouseSlot(device))
        RyPadContext->mouseEnabled = 1;
}

int32_t RyInputMouseType()
{
    // The sense is inverted: 0 means a mouse device is present, 1 means none or no context.
    return RyPadContext && RyPadContext->mouseDevice ? 0 : 1;
}

void RyInputSetSelection(uint8_t first, uint8_t second)
{
    gSelection[0] = first;
    gSelection[1] = second;
}

void RyPadRecordsInit(void** const holders[4])
{
    RyPadRecordsReset();
    RyPadMultiPort = 0;
    RyPadRefreshPortViews();
    for (int i = 0; i < 4; ++i)
        if (holders && holders[i])
            *holders[i] = &RyPadPortViews[i];
}

void RyPadUpdate()
{
    if (RyPadContext)
        RyPadPollLearn(RyPadContext);
    RyPadUpdateFrame();
}

bool RyPadPolledThisFrame() { return RyPadContext && RyPadContext->readMask != 0; }

void RyPadReadPrimary()
{
    int32_t pad = RyPadGetSlot(uint32_t(RyPadGetCurrentPort() < 0 ? 0 : RyPadGetCurrentPort()), 1);
    // Without a slot for the current port, port 0's pad is used. If that is out of range too, only
    // the connected flag is cleared and the view's other fields keep their last values.
    if (pad < 0)
        pad = RyPadPorts[0].pad;
    if (pad >= 0 && pad < RY_PAD_RECORDS)
        gPrimaryView = RyPadRecords[pad];
    else
        gPrimaryView.connected = 0;
}

void RyPadInputLatch()
{
    if (RyPadContext)
        RyPadInputLatchContext(RyPadContext);
}

uint8_t* RyKeyboardRead()
{
    if (!RyPadContext)
        return nullptr;
    return RyKeyboardReadContext(RyPadContext);
}

int32_t RyKeyCodeTranslate(int32_t kind, int32_t, int32_t keyCode)
{
    if (kind != 3 || keyCode < 0 || keyCode > 255)
        return 0;
    const int32_t code = TranslateKeyCode(kKeySetDirectInput, kKeySetMac, uint32_t(keyCode), false);
    // A failed translation is negative and becomes 0 here.
    return code < 0 ? 0 : code;
}

bool RyKeyCodeHasPlatformKey(int32_t keyCode)
{
    return keyCode >= 0 && keyCode <= 255 &&
           TranslateKeyCode(kKeySetDirectInput, kKeySetMac, uint32_t(keyCode), false) >= 0;
}

void RyKeyNameQuery(int32_t platformKeyCode, CString& out)
{
    out = platformKeyCode < 0 ? CString("UNKNOWN") : GetKeyName(UInt32(platformKeyCode));
}
