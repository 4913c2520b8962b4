/*
 * Lays out registry-bound check boxes in one or two columns and passes loading and saving on to
 * them. The constructor fixes the column width and the first row; each AddCheckBox then places one
 * box and moves that column's next free row down, so the order of calls decides the layout.
 * Separators are created hidden and appear only when a box makes them useful. ReadSettings and
 * WriteSettings walk the same list of boxes that AddCheckBox fills.
 */
#include "platform/media/options/CRegistryOptionsPanel.h"

#include "platform/foundation/settings/Registry.h"

namespace {

constexpr UInt32 kTopLeft = kLayoutLeft | kLayoutTop;
constexpr SInt16 kRowStep = 28;

} // namespace

CRegistryOptionsPanel::CRegistryOptionsPanel(WindowRef window, const CRect& bounds, const CString& title,
                                             SInt16 reserve, bool hideSeparators, bool singleColumn)
    : COptionsPanel(window, bounds, title), fSingleColumn(singleColumn), fHideSeparators(hideSeparators)
{
    const SInt16 width = bounds.Width();
    const SInt16 height = bounds.Height();
    // A panel 600 wide gives one column of 560 or two of 280.
    fColumnWidth = SInt16(singleColumn ? width - 40 : (width - 40) / 2);
    fCheckBoxBounds = CRect(0, 0, fColumnWidth, 20);
    // Both columns start at the same row: 20 without a reserved area, 140 for a reserve of 100.
    fLeftY = fRightY = SInt16(reserve == 0 ? 20 : reserve + 40);

    // The lower limit of 4 keeps the height positive when the reserve takes up nearly the whole
    // panel.
    fVerticalSeparator = new CSeparator(window, CRect(0, 0, 4, SInt16(std::max(4, height - reserve - 40))));
    AddSubview(fVerticalSeparator);
    fVerticalSeparator->SetLayout(kLayoutLeft | kLayoutStretchVertical, kLayoutLeft | kLayoutStretchVertical,
                                  SInt16(width / 2), SInt16(reserve + 20), 0, 20);
    fVerticalSeparator->SetVisible(false);
    // Without a reserve this separator stays null, which is why AddCheckBox tests the pointer.
    if (reserve != 0) {
        fHorizontalSeparator = new CSeparator(window, CRect(0, 0, SInt16(width - 40), 4));
        AddSubview(fHorizontalSeparator);
        fHorizontalSeparator->SetLayout(kLayoutStretchHorizontal | kLayoutTop, kLayoutStretchHorizontal | kLayoutTop,
                                        20, SInt16(reserve + 20), 20, 0);
        fHorizontalSeparator->SetVisible(false);
    }
}

CRegistryCheckBox* CRegistryOptionsPanel::AddCheckBox(const CString& title, const char* keyPath,
                                                      const char* valueName, bool defaultValue, bool leftColumn,
                                                      bool relaunch)
{
    auto* box = new CRegistryCheckBox(GetWindow(), fCheckBoxBounds, title,
                                      ResolveRegistryHandle(RegistryRootHandle(kRegistryCurrentUser)),
                                      CString(keyPath ? keyPath : ""), CString(valueName ? valueName : ""),
                                      defaultValue, relaunch);
    AddSubview(box);
    box->SizeToFit();
    CRect boxBounds = box->GetBounds();
    // A long title can make the fitted box wider than its column; it is cut back so that it cannot
    // run into the other column.
    if (boxBounds.Width() > fColumnWidth) {
        boxBounds.right = SInt16(boxBounds.left + fColumnWidth);
        box->SetBounds(boxBounds);
    }
    // A single-column panel ignores leftColumn, so fRightY never moves there and the vertical
    // separator stays hidden.
    if (leftColumn || fSingleColumn) {
        box->SetLayout(kTopLeft, kTopLeft, 20, fLeftY, 0, 0);
        fLeftY = SInt16(fLeftY + kRowStep);
    } else {
        box->SetLayout(kTopLeft, kTopLeft, SInt16(fColumnWidth + 60), fRightY, 0, 0);
        fRightY = SInt16(fRightY + kRowStep);
        if (!fHideSeparators)
            fVerticalSeparator->SetVisible(true);
    }
    fCheckBoxes.push_back(box);
    if (fHorizontalSeparator && !fHideSeparators)
        fHorizontalSeparator->SetVisible(true);
    return box;
}

CRegistryCheckBox* CRegistryOptionsPanel::FindCheckBox(const CString& valueName)
{
    // Compares the value name only, not the key path, so of two boxes with the same name the one
    // added first is found.
    for (CRegistryCheckBox* box : fCheckBoxes) {
        if (box->GetValueName() == valueName)
            return box;
    }
    return nullptr;
}

void CRegistryOptionsPanel::ReadSettings()
{
    for (CRegistryCheckBox* box : fCheckBoxes)
        box->Load();
}

bool CRegistryOptionsPanel::WriteSettings()
{
    bool relaunch = false;
    for (CRegistryCheckBox* box : fCheckBoxes) {
        // Save runs for each box before the answer is returned; leaving at the first true would
        // lose the later boxes' values.
        if (box->Save())
            relaunch = true;
    }
    return relaunch;
}
