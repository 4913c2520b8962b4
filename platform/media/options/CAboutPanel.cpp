/*
 * Lays out the about pane once, in the constructor, from what CMacGame, the bundle and the strings
 * tables supply: icon, version lines and credits, then optional rows for a game choice and for
 * documents, then two web buttons centred below the last row used. The shell may be null or offer
 * no games or documents; the popups concerned are then not made and their pointers stay null,
 * which the later methods test. ReadSettings and WriteSettings carry the chosen game between the
 * shell and fGameSelected, UpdateControls shows it, and ControlChanged records a new choice, opens
 * a page or reveals a document.
 */
#include "platform/media/options/CAboutPanel.h"

#include "host/cf/Bundle.h"
#include "platform/foundation/network/NetworkAddresses.h"
#include "platform/foundation/system/ThemeText.h"
#include "platform/media/options/OptionsSupport.h"
#include "platform/shell/CMacGame.h"
#include "platform/shell/ProcessUtilities.h"

#include <filesystem>

namespace {

constexpr UInt32 kTopLeft = kLayoutLeft | kLayoutTop;
constexpr UInt32 kTopCentre = kLayoutCentreHorizontal | kLayoutTop;
constexpr UInt32 kVersionDetailsModifier = 0x800;

// Zero counts as not set, so a shell cannot use it to override the fallback; a null shell gives
// the fallback too.
SInt32 NumberProperty(CMacGame* shell, UInt32 tag, SInt32 fallback)
{
    const SInt32 value = shell ? shell->GetNumberProperty(tag) : 0;
    return value != 0 ? value : fallback;
}

// Null from the shell, or no shell at all, becomes an empty string, so callers can build a CString
// from the result without a test.
const char* StringProperty(CMacGame* shell, UInt32 tag)
{
    const char* text = shell ? shell->GetStringProperty(tag) : nullptr;
    return text ? text : "";
}

CString OrvexURL(CMacGame* shell, SInt32 index)
{
    return InsertText(GetIndexedString(kStringsOrvex, index), CString(StringProperty(shell, FourCharCodeOf("fnfu"))),
                      GetIndexedString(kStringsOrvexLang, 1));
}

// The fraction is cut off: a title 80.6 wide with 12 extra gives 92, and a popup placed at 188 -
// 92 = 96 has its title area end at x 188, the column of the texts.
SInt16 TitleArea(const CString& title, SInt16 extra)
{
    float width = 0;
    float height = 0;
    GetThemeTextSize(title, 0, &width, &height);
    return SInt16(width + extra);
}

// The title a document is listed under: its entry in "DocumentationNames"
// by the part of its name before the first ".".
CString DocumentTitle(const CString& path)
{
    std::string name = std::filesystem::path(path.GetStdString(kCFStringEncodingUTF8)).filename().string();
    // Without a dot find gives npos and the whole name is kept; "Manual.en.pdf" gives "Manual".
    name = name.substr(0, name.find('.'));
    const CString key(name.c_str(), -1, kCFStringEncodingUTF8);
    return CopyLocalizedString(nullptr, key, key, CString("DocumentationNames"));
}

} // namespace

CAboutPanel::CAboutPanel(WindowRef window, const CRect& bounds) : COptionsPanel(window, bounds, StartupText(59))
{
    CMacGame* shell = CMacGame::GetInstance();
    // The application's icon, from its bundle (the pane stays empty without one).
    host::ui::IconRef icon = nullptr;
    if (const host::cf::Bundle* bundle = host::cf::Bundle::Main())
        host::ui::GetIconRefFromFile(bundle->Path(), &icon);
    fIconPane = new CIconPane(window, CRect(0, 0, 128, 128), icon);
    if (icon)
        host::ui::ReleaseIconRef(icon);
    AddSubview(fIconPane);
    fIconPane->SetLayout(kTopLeft, kTopLeft, 20, 20, 0, 0);

    std::vector<CString> versions;
    if (shell) {
        // The title is passed as a copy: the details are appended to the same list.
        const CString title = shell->GetVersionString();
        versions.push_back(title);
        shell->GetVersionDetails(title, &versions);
    }
    fVersionSequence = new CStaticTextSequence(window, CRect(0, 0, 360, 20), versions, kVersionDetailsModifier);
    AddSubview(fVersionSequence);
    fVersionSequence->SetLayout(kTopLeft, kTopLeft, 188, 28, 0, 0);

    // The shell may name another list and other indices for its credits; without them entries 64
    // and 90 of the generic list are used.
    const SInt32 credits = NumberProperty(shell, FourCharCodeOf("acst"), kStringsGenericUI);
    auto text = [&](const CString& value, SInt16 y) {
        auto* control = new CStaticText(window, CRect(0, 0, 360, 20), value);
        AddSubview(control);
        control->SetLayout(kTopLeft, kTopLeft, 188, y, 0, 0);
        return control;
    };
    fVersionText = text(GetIndexedString(kStringsVersion, 3), 60);
    fPublishedBy = text(GetIndexedString(credits, NumberProperty(shell, FourCharCodeOf("pbby"), 64)), 92);
    fDevelopedBy = text(InsertText(GetIndexedString(credits, NumberProperty(shell, FourCharCodeOf("dvby"), 90)),
                                   CString(StringProperty(shell, FourCharCodeOf("devn")))),
                        124);

    // The button pane goes 42 below the last row: at 166 with neither popup, at 208 with one of
    // them and at 250 with both.
    SInt16 rowY = 124;
    const std::vector<CString>* games = shell ? shell->GetGameList() : nullptr;
    if (games && !games->empty()) {
        const CString title = StartupText(95);
        const SInt16 area = TitleArea(title, 12);
        fGamePopup = new CPopupButton(window, CRect(0, 0, 240, 20), title, CPopupButton::kNoMenu);
        for (const CString& game : *games)
            fGamePopup->InsertItem(game);
        AddSubview(fGamePopup);
        fGamePopup->SetValue(1);
        fGamePopup->SizeToFit();
        fGamePopup->SetLayout(kTopLeft, kTopLeft, SInt16(std::max(0, 188 - area)), 166, 0, 0);
        rowY = 166;
    }
    // Kept in the order of the popup's items, since ControlChanged finds the document by its item
    // number.
    if (shell)
        fDocuments = shell->GetDocuments();
    if (!fDocuments.empty()) {
        rowY = SInt16(rowY + 42);
        const CString title = StartupText(96);
        const SInt16 area = TitleArea(title, 12);
        fDocumentPopup = new CPopupButton(window, CRect(0, 0, 240, 20), title, CPopupButton::kNoMenu);
        for (const CString& document : fDocuments)
            fDocumentPopup->InsertItem(DocumentTitle(document));
        AddSubview(fDocumentPopup);
        fDocumentPopup->SetValue(1);
        fDocumentPopup->SizeToFit();
        const SInt16 popupLeft = SInt16(std::max(0, 188 - area));
        fDocumentPopup->SetLayout(kTopLeft, kTopLeft, popupLeft, rowY, 0, 0);
        fOpenButton = new CPushButton(window, CRect(0, 0, 200, 20), StartupText(97));
        AddSubview(fOpenButton);
        fOpenButton->SizeToFit();
        fOpenButton->SetLayout(kTopLeft, kTopLeft, SInt16(popupLeft + fDocumentPopup->GetBounds().Width() + 20), rowY,
                               0, 0);
    }

    fSecondButton = new CPushButton(window, CRect(0, 0, 160, 20), StartupText(62));
    fProductButton = new CPushButton(window, CRect(0, 0, 160, 20), StartupText(60));
    fSecondButton->SizeToFit();
    fProductButton->SizeToFit();
    // Both widths are read after SizeToFit; with buttons 100 and 120 wide the pane is 270 wide and
    // the product button starts at 150.
    const SInt16 secondWidth = fSecondButton->GetBounds().Width();
    const SInt16 paneWidth = SInt16(10 + secondWidth + 40 + fProductButton->GetBounds().Width());
    fButtonPane = new CUserPane(window, CRect(0, 0, paneWidth, 24), 2);
    AddSubview(fButtonPane);
    // As subviews of the pane the buttons are placed within it, and centring the pane moves them
    // as one.
    fButtonPane->AddSubview(fSecondButton);
    fButtonPane->AddSubview(fProductButton);
    fSecondButton->SetLayout(kTopLeft, kTopLeft, 10, 0, 0, 0);
    fProductButton->SetLayout(kTopLeft, kTopLeft, SInt16(10 + secondWidth + 40), 0, 0, 0);
    fButtonPane->SetLayout(kTopCentre, kTopCentre, 0, SInt16(rowY + 42), 0, 0);
}

void CAboutPanel::ReadSettings()
{
    CMacGame* shell = CMacGame::GetInstance();
    fGameSelected = shell ? shell->ReadGameSelected() : 0;
    // Popup items count from 1, so a stored 0 is taken as the first game.
    if (fGameSelected == 0)
        fGameSelected = 1;
}

bool CAboutPanel::WriteSettings()
{
    if (CMacGame* shell = CMacGame::GetInstance())
        shell->WriteGameSelected(fGameSelected);
    // A changed game asks for no relaunch; in CAdvancedOptionsPanel true stands for that.
    return false;
}

void CAboutPanel::UpdateControls()
{
    if (fGamePopup)
        fGamePopup->SetValue(fGameSelected);
}

void CAboutPanel::ControlChanged(CControl* control, SInt32 value)
{
    if (!control)
        return;
    CMacGame* shell = CMacGame::GetInstance();
    if (control == fProductButton) {
        OpenOptionsURL(OrvexURL(shell, 2));
    } else if (control == fSecondButton) {
        OpenOptionsURL(OrvexURL(shell, 6));
    } else if (fGamePopup && control == fGamePopup) {
        fGameSelected = value;
    } else if (fOpenButton && control == fOpenButton && fDocumentPopup) {
        // Items count from 1 and the vector from 0: item 2 reveals fDocuments[1]. A value outside
        // the list reveals nothing.
        const SInt32 item = fDocumentPopup->GetValue();
        if (item >= 1 && size_t(item) <= fDocuments.size())
            RevealInFinder(CFile(fDocuments[size_t(item) - 1], kCFURLPOSIXPathStyle));
    }
}
