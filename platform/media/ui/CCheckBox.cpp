#include "platform/media/ui/CCheckBox.h"

CCheckBox::CCheckBox(WindowRef window, const CRect& bounds, const CString& title, SInt32 value, bool)
{
    // The toolkit's check box always toggles itself.
    ControlRef control = nullptr;
    if (host::ui::CreateCheckBoxControl(window, bounds, title.GetCFString(), value, &control) == noErr)
        AttachControl(control);
}
