#include "platform/media/ui/CHelpButton.h"

#include "host/ui/Icons.h"
#include "platform/foundation/system/SystemInfo.h"

namespace {

using CreateRoundButtonProc = OSStatus (*)(WindowRef, const Rect&, SInt16, const host::ui::ControlButtonContentInfo*,
                                           ControlRef*);

bool g_lookedUp = false;
CreateRoundButtonProc g_createRoundButton = nullptr;

} // namespace

CHelpButton::CHelpButton(WindowRef window, const CRect& bounds)
{
    if (!g_lookedUp) {
        g_lookedUp = true;
        g_createRoundButton = reinterpret_cast<CreateRoundButtonProc>(
            GetFrameworkFunction(CString("Carbon.framework"), CString("CreateRoundButtonControl")));
    }
    if (g_createRoundButton == nullptr)
        return;
    host::ui::IconRef icon = nullptr;
    host::ui::ControlButtonContentInfo content{host::ui::kControlContentTextOnly, nullptr};
    if (host::ui::GetIconRef(-32768, FourCharCodeOf("macs"), FourCharCodeOf("help"), &icon) == noErr) {
        content.contentType = host::ui::kControlContentIconRef;
        content.iconRef = icon;
    }
    ControlRef control = nullptr;
    const OSStatus status =
        g_createRoundButton(window, bounds, host::ui::kControlRoundButtonNormalSize, &content, &control);
    // The button keeps its own picture of the icon.
    if (icon != nullptr)
        host::ui::ReleaseIconRef(icon);
    if (status == noErr)
        AttachControl(control);
}

void CHelpButton::ResetForTesting()
{
    g_lookedUp = false;
    g_createRoundButton = nullptr;
}
