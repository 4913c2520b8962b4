/*
 * Lets the user pick a resolution, colour depth and refresh rate from the modes the display
 * manager lists. fMode holds the choice: ControlChanged and SetMode alter it, and RebuildMenus
 * then refills the popups from it and moves it to the nearest entry on offer. Each popup has a
 * parallel vector of records, in which item n is entry n - 1, so menu and vector must be filled
 * together. Depths depend on the chosen size, sizes on the chosen depth, and rates on the final
 * size, which is why the rebuild order matters.
 */
#include "platform/media/options/CDisplayModeControl.h"

#include "host/events/EventLoop.h"
#include "platform/foundation/system/ThemeText.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr UInt16 kThemeFontSmallSystem = 5;
constexpr SInt16 kPopupHeight = 24;

// Converts a rate to 16.16 fixed point, so 75.5 Hz becomes 4947968. Zero, negative and NaN rates
// give 0.
UInt32 ToFixed(float rate)
{
    return rate > 0 ? UInt32(std::int64_t(double(rate) * 65536.0)) : 0;
}

} // namespace

CDisplayModeControl::CDisplayModeControl(WindowRef window, const CRect& bounds, UInt32 minimumVideoMemory,
                                         bool extraBuffer, bool currentModeOption, const CString& title,
                                         const CString& resolutionCaption, const CString& depthCaption,
                                         const CString& refreshCaption, DisplaySizeFilter sizeFilter,
                                         DisplayDepthFilter depthFilter, UInt32 filterFlag, SInt32 fixedDepth)
    : CGroupBox(window, bounds, title, currentModeOption),
      fMinimumVideoMemory(minimumVideoMemory),
      fExtraBuffer(extraBuffer),
      fSizeFilter(sizeFilter),
      fDepthFilter(depthFilter),
      fFilterFlag(filterFlag),
      fCurrentModeOption(currentModeOption),
      fFixedDepth(fixedDepth)
{
    float labelWidth = 0;
    for (const CString* caption : {&resolutionCaption, &depthCaption, &refreshCaption}) {
        float width = 0;
        float height = 0;
        if (GetThemeTextSize(*caption, kThemeFontSmallSystem, &width, &height))
            labelWidth = std::max(labelWidth, width);
    }
    (void)labelWidth; // the toolkit's popups carry no title area of their own

    // Leaves 20 on either side, so a box 300 wide gets popups 260 wide, and keeps them at least 40
    // wide in a narrow box.
    const CRect popupBounds(0, 0, SInt16(std::max(40, bounds.Width() - 40)), kPopupHeight);
    fResolutionPopup = new CPopupButton(window, popupBounds, resolutionCaption, CPopupButton::kNoMenu);
    fDepthPopup = new CPopupButton(window, popupBounds, depthCaption, CPopupButton::kNoMenu);
    fRefreshPopup = new CPopupButton(window, popupBounds, refreshCaption, CPopupButton::kNoMenu);
    AddSubview(fResolutionPopup);
    AddSubview(fDepthPopup);
    AddSubview(fRefreshPopup);

    // Uses all three popups, so it has to come after they are created.
    UpdateControls();

    fResolutionPopup->SetLayout(kLayoutLeft | kLayoutTop, kLayoutTop, 20, 32, 20, 20);
    // With a fixed depth there is nothing to choose: the depth popup is hidden and the refresh
    // popup moves up into its row, from 96 to 64. The hidden popup still exists and is still
    // filled, because the rebuild works through it.
    if (fFixedDepth != 0) {
        fDepthPopup->SetVisible(false);
        fRefreshPopup->SetLayout(kLayoutLeft | kLayoutTop, kLayoutTop, 20, 64, 20, 20);
    } else {
        fDepthPopup->SetLayout(kLayoutLeft | kLayoutTop, kLayoutTop, 20, 64, 20, 20);
        fRefreshPopup->SetLayout(kLayoutLeft | kLayoutTop, kLayoutTop, 20, 96, 20, 20);
    }
}

OSStatus CDisplayModeControl::HandleControlHit(CCarbonEvent& event)
{
    ControlRef hit = event.GetDirectObjectControl();
    CControl* control = CControl::FromControlRef(hit);
    // The title's check box stands for the group box.
    if (GetCheckBox() && control == GetCheckBox())
        control = this;
    if (!control)
        return host::events::kEventNotHandledErr;
    ControlChanged(control, control->GetValue());
    // Reports the event as not handled even after acting on it, so that handlers further along
    // still receive the hit.
    return host::events::kEventNotHandledErr;
}

void CDisplayModeControl::VisibilityChanged()
{
    UpdateControls();
}

bool CDisplayModeControl::IsModified()
{
    // Compares with the mode last passed to SetMode with remember set. That copy is taken before
    // the menus are rebuilt, so a mode that the rebuild moves to another size, depth or rate
    // counts as modified.
    return !(fMode == fModeAsSet);
}

void CDisplayModeControl::SetMode(const DisplayModeSpec& spec, bool remember)
{
    fMode = spec;
    // Without the check box the user could not turn these flags off, so they are cleared here.
    if (!fCurrentModeOption) {
        fMode.useCurrentSize = 0;
        fMode.useCurrentDepth = 0;
    }
    if (remember)
        fModeAsSet = fMode;
    UpdateControls();
}

void CDisplayModeControl::SetPopupsEnabled(bool enabled)
{
    fResolutionPopup->SetEnabled(enabled);
    fDepthPopup->SetEnabled(enabled);
    fRefreshPopup->SetEnabled(enabled);
}

void CDisplayModeControl::UpdateControls()
{
    if (fCurrentModeOption) {
        // Both flags must be set for the current mode to count as chosen. The check box has the
        // opposite sense: ticked means a mode of the user's own, and the popups are enabled.
        const bool useCurrent = fMode.useCurrentSize && fMode.useCurrentDepth;
        SetValue(useCurrent ? 0 : 1);
        SetPopupsEnabled(!useCurrent);
    } else {
        SetPopupsEnabled(true);
    }
    RebuildMenus();
}

void CDisplayModeControl::ControlChanged(CControl* control, SInt32 value)
{
    const SInt32 item = value - 1;
    // Maps the 1-based item to its record. A value of 0, which means no selection, and a value
    // past the end give null, and the mode then stays as it was.
    auto entry = [item](const std::vector<DisplayModeRecord>& entries) -> const DisplayModeRecord* {
        return item >= 0 && size_t(item) < entries.size() ? &entries[size_t(item)] : nullptr;
    };
    if (control == fResolutionPopup) {
        if (const DisplayModeRecord* record = entry(fResolutionEntries)) {
            fMode.width = UInt32(record->width);
            fMode.height = UInt32(record->height);
        }
    } else if (control == fDepthPopup) {
        if (const DisplayModeRecord* record = entry(fDepthEntries))
            fMode.depth = UInt32(record->depth);
    } else if (control == fRefreshPopup) {
        if (const DisplayModeRecord* record = entry(fRefreshEntries))
            fMode.refresh = ToFixed(record->refresh);
    } else if (control == this && fCurrentModeOption) {
        // An unticked box sets both flags together, so a click cannot leave them different from
        // each other.
        fMode.useCurrentSize = fMode.useCurrentDepth = value == 0 ? 1 : 0;
        SetPopupsEnabled(value != 0);
    }
    // Puts the fixed depth back before the rebuild, because an earlier rebuild may have lowered
    // fMode.depth to one that was listed for the previous size.
    if (fFixedDepth != 0)
        fMode.depth = UInt32(fFixedDepth);
    RebuildMenus();
}

// Bits needed per pixel: the colour buffer, doubled with an extra buffer, plus a colour and a
// 32-bit share for each level, with one 32-bit share at level 0. At depth 32 with an extra buffer,
// level 0 needs 64 + 0 + 32 = 96 and level 4 needs 64 + 128 + 128 = 320.
SInt32 CDisplayModeControl::BitsForLevel(SInt32 depth, UInt32 level, bool extraBuffer)
{
    const SInt32 colour = extraBuffer ? 2 * depth : depth;
    return colour + SInt32(level) * depth + (level != 0 ? 32 * SInt32(level) : 32);
}

bool CDisplayModeControl::FitsVideoMemory(SInt32 width, SInt32 height, SInt32 depth, UInt32 level, bool extraBuffer,
                                          UInt32 minimumVideoMemory)
{
    // The manager takes 16-bit sizes; larger ones cannot be offered.
    if (width < 0 || height < 0 || width > 0x7FFF || height > 0x7FFF)
        return false;
    const SInt32 bits = BitsForLevel(depth, level, extraBuffer);
    // The sum is passed on as a 16-bit number too, and a larger one would turn negative in the
    // cast. At depth 32 with an extra buffer, level 511 gives 32768 and is refused.
    if (bits > 0x7FFF)
        return false;
    // Clamped before the cast, since a value above 0x7FFFFFFF would become a negative requirement.
    const SInt32 extra = SInt32(std::min<UInt32>(minimumVideoMemory, 0x7FFFFFFF));
    return CDisplayManager::HasVideoMemoryFor(SInt16(width), SInt16(height), SInt16(bits), extra);
}

bool CDisplayModeControl::Fits(SInt32 width, SInt32 height, SInt32 depth) const
{
    return FitsVideoMemory(width, height, depth, fMode.flags, fExtraBuffer, fMinimumVideoMemory);
}

void CDisplayModeControl::RebuildMenus()
{
    // A size the display does not list (a mode kept from another display)
    // keeps its depth, so that the resolution menu can take the nearest size
    // below it; the depths of that size are listed afterwards.
    const bool sizeListed = RebuildDepthMenu();
    RebuildResolutionMenu();
    if (!sizeListed)
        RebuildDepthMenu();
    RebuildRefreshMenu();
    LayoutPopups();
}

// Lists the depths available at the current size and returns whether the display has that size at
// all, even if memory or the filter rules out every depth. When it does not, fMode.depth is left
// alone for the resolution menu to use.
bool CDisplayModeControl::RebuildDepthMenu()
{
    bool sizeListed = false;
    fDepthPopup->RemoveAllItems();
    fDepthEntries.clear();
    SInt32 lastDepth = 0;
    size_t candidate = 0;
    const UInt32 count = CDisplayManager::GetModeCount();
    for (UInt32 i = 0; i < count; ++i) {
        DisplayModeRecord record;
        if (!CDisplayManager::GetMode(i, record))
            continue;
        if (UInt32(record.width) != fMode.width || UInt32(record.height) != fMode.height)
            continue;
        sizeListed = true;
        // Drops repeats that follow one another, such as one size and depth at several rates. It
        // compares with the last depth added, so it relies on the manager listing equal depths
        // together.
        if (record.depth == lastDepth)
            continue;
        if (!Fits(SInt32(fMode.width), SInt32(fMode.height), record.depth))
            continue;
        if (fDepthFilter && !fDepthFilter(record.depth, fFilterFlag != 0))
            continue;
        fDepthPopup->InsertItem(CDisplayManager::DescribeMode(0, 0, record.depth, 0));
        fDepthEntries.push_back(record);
        lastDepth = record.depth;
        // The last entry not above the wanted depth wins: with 16 and 32 listed, a wanted 24
        // selects 16. If none qualifies, candidate stays 0 and no item is selected.
        if (UInt32(record.depth) <= fMode.depth)
            candidate = fDepthEntries.size();
    }
    fDepthPopup->SetValue(SInt32(candidate));
    if (sizeListed)
        fMode.depth = candidate ? UInt32(fDepthEntries[candidate - 1].depth) : 0;
    return sizeListed;
}

void CDisplayModeControl::RebuildResolutionMenu()
{
    fResolutionPopup->RemoveAllItems();
    fResolutionEntries.clear();
    SInt32 lastWidth = 0;
    SInt32 lastHeight = 0;
    size_t candidate = 0;
    const UInt32 count = CDisplayManager::GetModeCount();
    for (UInt32 i = 0; i < count; ++i) {
        DisplayModeRecord record;
        if (!CDisplayManager::GetMode(i, record))
            continue;
        if (UInt32(record.depth) != fMode.depth || (record.width == lastWidth && record.height == lastHeight))
            continue;
        if (!Fits(record.width, record.height, record.depth))
            continue;
        if (fSizeFilter && !fSizeFilter(record.width, record.height, fFilterFlag != 0))
            continue;
        fResolutionPopup->InsertItem(CDisplayManager::DescribeMode(record.width, record.height, 0, 0));
        fResolutionEntries.push_back(record);
        lastWidth = record.width;
        lastHeight = record.height;
        // Both sides must fit within the wanted size, and the last such entry wins. With 640x480,
        // 800x600 and 1024x768 listed, a wanted 900x700 selects 800x600.
        if (UInt32(record.width) <= fMode.width && UInt32(record.height) <= fMode.height)
            candidate = fResolutionEntries.size();
    }
    // Nothing is small enough, so the first entry is taken. An empty list first gets a 640x480
    // entry, so there is a record for the lines below to read.
    if (candidate == 0) {
        if (fResolutionEntries.empty()) {
            DisplayModeRecord fallback;
            fallback.width = 640;
            fallback.height = 480;
            fallback.depth = 16;
            fallback.safeForHardware = 1;
            fResolutionPopup->InsertItem(CDisplayManager::DescribeMode(640, 480, 0, 0));
            fResolutionEntries.push_back(fallback);
        }
        candidate = 1;
    }
    fResolutionPopup->SetValue(SInt32(candidate));
    fMode.width = UInt32(fResolutionEntries[candidate - 1].width);
    fMode.height = UInt32(fResolutionEntries[candidate - 1].height);
}

void CDisplayModeControl::RebuildRefreshMenu()
{
    fRefreshPopup->RemoveAllItems();
    fRefreshEntries.clear();
    std::vector<DisplayModeRecord> rates;
    const UInt32 count = CDisplayManager::GetModeCount();
    for (UInt32 i = 0; i < count; ++i) {
        DisplayModeRecord record;
        // Depth is not compared here, so rates listed for the size at another depth appear as
        // well.
        if (CDisplayManager::GetMode(i, record) && UInt32(record.width) == fMode.width &&
            UInt32(record.height) == fMode.height)
            rates.push_back(record);
    }
    std::stable_sort(rates.begin(), rates.end(),
                     [](const DisplayModeRecord& a, const DisplayModeRecord& b) { return a.refresh < b.refresh; });
    const double wanted = double(fMode.refresh) / 65536.0;
    double best = 100000.0;
    size_t selection = 0;
    CString previous;
    bool havePrevious = false;
    for (const DisplayModeRecord& record : rates) {
        const CString text = CDisplayManager::DescribeMode(0, 0, 0, CDisplayManager::PackRefreshCode(record.refresh, 0));
        // Sorting has put rates with the same text side by side. The first is kept, which is the
        // lowest of them, and the others are neither listed nor considered for the selection.
        if (havePrevious && text == previous)
            continue;
        fRefreshPopup->InsertItem(text);
        fRefreshEntries.push_back(record);
        previous = text;
        havePrevious = true;
        const double difference = std::fabs(wanted - double(record.refresh));
        // With <= a tie goes to the later, higher rate: a wanted 67.5 between 60 and 75 selects
        // 75. A stored rate of 0 selects the lowest.
        if (difference <= best) {
            best = difference;
            selection = fRefreshEntries.size();
        }
    }
    fRefreshPopup->SetValue(SInt32(selection));
    if (selection)
        fMode.refresh = ToFixed(fRefreshEntries[selection - 1].refresh);
    fRefreshPopup->SetVisible(selection != 0);
}

void CDisplayModeControl::LayoutPopups()
{
    // The three popups share the width of the widest. The refresh popup counts only when it has
    // entries.
    SInt16 width = std::max(fResolutionPopup->GetBestRect().Width(), fDepthPopup->GetBestRect().Width());
    if (!fRefreshEntries.empty())
        width = std::max(width, fRefreshPopup->GetBestRect().Width());
    for (CPopupButton* popup : {fResolutionPopup, fDepthPopup, fRefreshPopup}) {
        CRect bounds = popup->GetBounds();
        bounds.right = SInt16(bounds.left + width);
        popup->SetBounds(bounds);
    }
    // The box is sized only while visible; VisibilityChanged runs the rebuild again, so a box that
    // was hidden gets its size when shown. With popups 20 high, three rows take 3 * 38 + 18 = 132.
    if (IsVisible()) {
        const SInt16 rows = fFixedDepth != 0 ? 2 : 3;
        CRect bounds = GetBounds();
        bounds.right = SInt16(bounds.left + width + 38);
        bounds.bottom = SInt16(bounds.top + rows * (fResolutionPopup->GetBestRect().Height() + 18) + 18);
        SetBounds(bounds);
        SetLayout(kLayoutCentreHorizontal | kLayoutTop, kLayoutTop, 20, 20, 20, 20);
    }
    Invalidate(true, false);
}
