/*
 * Creates a separator through the general control call, by its kind and view class name, and
 * attaches it; if creation fails, no control is attached.
 */
#include "platform/media/ui/CSeparator.h"

CSeparator::CSeparator(WindowRef window, const CRect& bounds)
{
    ControlRef control = nullptr;
    if (host::ui::CreateControl(window, nullptr, bounds,
                                host::ui::ControlKind{host::ui::kControlKindSignatureApple,
                                                      host::ui::kControlKindSeparator},
                                "com.apple.HIVisualSeparator", nullptr, 0, 0, 0, &control) == noErr)
        AttachControl(control);
}
