/*
 * Creates a bevel button control in a window and attaches it to the push button base, which starts
 * out with a null control.
 */
#include "platform/media/ui/CBevelButton.h"

CBevelButton::CBevelButton(WindowRef window, const CRect& bounds, const CString& title) : CPushButton(nullptr)
{
    ControlRef control = nullptr;
    // Attached only on success; a refused creation leaves the object without a control.
    if (host::ui::CreateControl(window, nullptr, bounds,
                                host::ui::ControlKind{host::ui::kControlKindSignatureApple,
                                                      host::ui::kControlKindBevelButton},
                                "com.apple.HIBevelButton", title.GetCFString(), 0, 0, 1, &control) == noErr)
        AttachControl(control);
}
