/*
 * Steps a static text through a list on clicks, with fIndex marking the entry shown. Showing an
 * entry goes through the base class's SetValueText, since the override here also rewrites the
 * list.
 */
#include "platform/media/ui/CStaticTextSequence.h"

namespace {

constexpr UInt32 kEventControlClick = 13;

} // namespace

CStaticTextSequence::CStaticTextSequence(WindowRef window, const CRect& bounds, const std::vector<CString>& texts,
                                         UInt32 modifierMask)
    : CStaticText(window, bounds, CString()), fModifierMask(modifierMask), fIndex(0), fTexts(texts)
{
    if (!fTexts.empty())
        CStaticText::SetValueText(fTexts.front());
    AddEventType(host::ui::kEventClassControl, kEventControlClick);
}

CString CStaticTextSequence::GetEntry(UInt32 index) const
{
    return index < fTexts.size() ? fTexts[index] : CString();
}

void CStaticTextSequence::SetValueText(const CString& text)
{
    if (fIndex < fTexts.size())
        fTexts[fIndex] = text;
    CStaticText::SetValueText(text);
}

OSStatus CStaticTextSequence::HandleControlClick(CCarbonEvent& event)
{
    // One of the mask's modifiers is enough, and a mask of 0 accepts plain clicks.
    if (fModifierMask != 0 && (event.GetModifiers() & fModifierMask) == 0)
        return noErr;
    fIndex++;
    // Three texts run 0, 1, 2, 0. An empty list stays at 0, where GetEntry gives an empty string.
    if (fIndex >= fTexts.size())
        fIndex = 0;
    CStaticText::SetValueText(GetEntry(fIndex));
    Invalidate(true, true);
    return noErr;
}
