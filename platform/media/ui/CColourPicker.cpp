/*
 * Keeps a colour as four float components, paints it as a swatch and changes it through the system
 * colour chooser. Setup subscribes to two events: the draw event paints the components, and the
 * command event, sent under kColourPickerCommand, runs the chooser and stores its answer.
 * GetColour and SetColour convert between the floats and one packed word, which also serves as the
 * control's value.
 */
#include "platform/media/ui/CColourPicker.h"

#include "host/ui/Dialogs.h"
#include "platform/foundation/services/ViewClasses.h"

#include <cairo.h>

#include <new>

namespace ev = host::events;

const char* const kColourPickerClassID = "net.orvex.corebindings.CColourPicker";

namespace {

CString DefaultPrompt()
{
    return CString("Please select a colour:");
}

} // namespace

CColourPicker::CColourPicker() : CBevelButton(nullptr), fPrompt(DefaultPrompt())
{
    ControlRef control = nullptr;
    if (host::ui::CreateControl(nullptr, nullptr, Rect{0, 0, 25, 30},
                                host::ui::ControlKind{host::ui::kControlKindSignatureApple,
                                                      host::ui::kControlKindBevelButton},
                                kColourPickerClassID, nullptr, 0, 0, 1, &control) == noErr) {
        AttachControl(control);
        // HandleCommandProcess turns away other command IDs, so without this one a click would not
        // open the chooser.
        host::ui::SetControlCommandID(control, kColourPickerCommand);
    }
    Setup();
}

CColourPicker::CColourPicker(ControlRef control) : CBevelButton(control), fPrompt(DefaultPrompt())
{
    Setup();
}

void CColourPicker::Setup()
{
    AddEventType(host::ui::kEventClassControl, host::ui::kEventControlDraw);
    AddEventType(host::ui::kEventClassCommand, host::ui::kEventCommandProcess);
}

// Each component is cut down, not rounded, to a byte: red 1, green 0.5, blue 0, alpha 1 give 255,
// 127, 0, 255, packed as 0xFF7F00FF.
UInt32 CColourPicker::GetColour() const
{
    auto byte = [](float v) { return UInt32(v * 255.0f) & 0xFF; };
    return byte(fRed) << 24 | byte(fGreen) << 16 | byte(fBlue) << 8 | byte(fAlpha);
}

void CColourPicker::SetColour(UInt32 rgba)
{
    fRed = float((rgba >> 24) & 0xFF) / 255.0f;
    fGreen = float((rgba >> 16) & 0xFF) / 255.0f;
    fBlue = float((rgba >> 8) & 0xFF) / 255.0f;
    fAlpha = float(rgba & 0xFF) / 255.0f;
}

OSStatus CColourPicker::HandleControlDraw(CCarbonEvent& event)
{
    if (event.GetDirectObjectControl() != GetControlRef())
        return host::events::kEventNotHandledErr;
    cairo_t* context = nullptr;
    if (event.GetParameter(FourCharCodeOf("cair"), FourCharCodeOf("ptr "), sizeof context, &context) == noErr &&
        context != nullptr) {
        // The swatch leaves a margin of 5 on each side, so the default control, 30 wide and 25
        // high, gets a 20 by 15 fill. A disabled picker paints at half its alpha.
        HIRect bounds = GetBoundsHIRect();
        cairo_save(context);
        cairo_rectangle(context, bounds.origin.x + 5.0, bounds.origin.y + 5.0, bounds.size.width - 10.0,
                        bounds.size.height - 10.0);
        cairo_set_source_rgba(context, fRed, fGreen, fBlue, fAlpha * (IsEnabled() ? 1.0f : 0.5f));
        cairo_fill(context);
        cairo_restore(context);
    }
    return noErr;
}

OSStatus CColourPicker::HandleCommandProcess(CCarbonEvent& event)
{
    if (event.GetCommand().commandID != kColourPickerCommand)
        return ev::kEventNotHandledErr;
    // The chooser works with 16-bit channels and has no alpha. On the way back the high byte is
    // kept, so 0x8000 becomes 128 / 255.
    auto channel = [](float v) { return UInt16(v * 65535.0f); };
    RGBColor in{channel(fRed), channel(fGreen), channel(fBlue)};
    RGBColor out{};
    if (host::ui::GetColor(fPrompt.GetStdString(kCFStringEncodingUTF8), in, &out)) {
        fRed = float(out.red >> 8) / 255.0f;
        fGreen = float(out.green >> 8) / 255.0f;
        fBlue = float(out.blue >> 8) / 255.0f;
        fAlpha = 1.0f;
        // The new components are stored before the broadcast, so a listener that calls GetColour
        // gets the new colour. A cancelled chooser skips all of this.
        Invalidate(true, true);
        BroadcastMessage(kMsgColourChanged, this);
    }
    return noErr;
}

void RegisterColourPickerClass()
{
    CString classID(kColourPickerClassID);
    CString base("com.apple.HIBevelButton");
    RegisterViewClass(base.GetCFString(), classID.GetCFString(), [](ViewObjectRef view, void** out) -> OSStatus {
        // The pointer is converted to CHIObject* before it goes into the untyped out, because with
        // two base classes the addresses may differ. If memory runs out, out becomes null.
        auto* picker = new (std::nothrow) CColourPicker(reinterpret_cast<ControlRef>(view));
        *out = static_cast<CHIObject*>(picker);
        return picker != nullptr ? noErr : memFullErr;
    });
}
