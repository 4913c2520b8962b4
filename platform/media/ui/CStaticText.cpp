/*
 * Creates a static text control and moves its text in and out as control data.
 */
#include "platform/media/ui/CStaticText.h"

CStaticText::CStaticText(WindowRef window, const CRect& bounds, const CString& text)
{
    ControlRef control = nullptr;
    if (host::ui::CreateStaticTextControl(window, bounds, text.GetCFString(), &control) == noErr)
        AttachControl(control);
}

CString CStaticText::GetValueText()
{
    std::vector<UInt8> bytes = GetDataBytes(0, host::ui::kControlEditTextTextTag);
    // The length is passed along because the bytes need not end in a zero.
    return CString(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), kCFStringEncodingUTF8);
}

void CStaticText::SetValueText(const CString& text)
{
    CFStringRef string = text.GetCFString();
    // The data is the string reference itself, so its address and pointer size are passed.
    SetData(0, host::ui::kControlStaticTextCFStringTag, sizeof string, &string);
    Invalidate(true, false);
}
