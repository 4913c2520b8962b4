/*
 * Builds the support tab and answers its buttons: questions page, report and e-mail each have a
 * method that ControlChanged calls. The texts and addresses are put together from indexed strings
 * and from properties of the shell object, read through ShellText. The software-update controls
 * belong to the fUpdate section, which the constructor fills and which is asked first about each
 * control change. The report goes through a replaceable function pointer shared by all panels, so
 * it can be swapped without touching a panel.
 */
#include "platform/media/options/CSupportOptionsPanel.h"

#include "platform/foundation/files/BundleFiles.h"
#include "platform/foundation/network/NetworkAddresses.h"
#include "platform/foundation/threads/PumpEvents.h"
#include "platform/media/options/OptionsSupport.h"
#include "platform/shell/CMacGame.h"
#include "platform/shell/CReportGenerator.h"
#include "platform/shell/ProcessUtilities.h"

namespace {

constexpr UInt32 kTopStretch = kLayoutStretchHorizontal | kLayoutTop;
constexpr UInt32 kTopCentre = kLayoutCentreHorizontal | kLayoutTop;
constexpr UInt32 kTopLeft = kLayoutLeft | kLayoutTop;
constexpr UInt32 kBottomLeft = kLayoutLeft | kLayoutBottom;
constexpr UInt32 kBottomStretch = kLayoutStretchHorizontal | kLayoutBottom;
constexpr UInt32 kBottomCentre = kLayoutCentreHorizontal | kLayoutBottom;

// The default way to make a report, used by SendReport while gReportProc is null. The result is
// whatever Generate returns, and it decides the status text.
bool BuildAndSendReport(const CString& productName)
{
    CReportGenerator report(productName);
    return report.Generate();
}

// Shared by every panel, and set through SetReportProc. Null selects BuildAndSendReport.
CSupportOptionsPanel::ReportProc gReportProc = nullptr;

// Yields an empty string, not null, when there is no shell object or it has no such property, so
// callers can build a CString from the result without a check.
const char* ShellText(UInt32 tag)
{
    CMacGame* shell = CMacGame::GetInstance();
    const char* text = shell ? shell->GetStringProperty(tag) : nullptr;
    return text ? text : "";
}

// A web address of the "Orvex" list with the game's name and the language.
CString OrvexURL(SInt32 index)
{
    // The name fills the first placeholder and the language the second: with a pattern ending in
    // "%s/faq/%s", the name "kubodovanbrenik" and the language "en" give "kubodovanbrenik/faq/en".
    return InsertText(GetIndexedString(kStringsOrvex, index), CString(ShellText(FourCharCodeOf("fnfu"))),
                      GetIndexedString(kStringsOrvexLang, 1));
}

} // namespace

void CSupportOptionsPanel::SetReportProc(ReportProc proc)
{
    gReportProc = proc;
}

CString CSupportOptionsPanel::GetSupportAddress()
{
    return InsertText(GetIndexedString(kStringsOrvex, 5), CString(ShellText(FourCharCodeOf("fnfe"))));
}

CSupportOptionsPanel::CSupportOptionsPanel(WindowRef window, const CRect& bounds)
    : COptionsPanel(window, bounds, StartupText(32))
{
    // Leaves 20 units free on either side, matching the margins given to SetLayout below: a panel
    // 600 wide gets texts 560 wide.
    const SInt16 width = SInt16(bounds.Width() - 40);
    auto text = [&](const CString& value, SInt16 y, SInt16 height) {
        auto* control = new CStaticText(window, CRect(0, 0, width, height), value);
        AddSubview(control);
        control->SetLayout(kTopStretch, kTopStretch, 20, y, 20, 0);
        return control;
    };
    fIntroText = text(StartupText(34), 20, 40);
    fFAQButton = new CPushButton(window, CRect(0, 0, 200, 20), StartupText(35));
    AddSubview(fFAQButton);
    fFAQButton->SizeToFit();
    fFAQButton->SetLayout(kTopCentre, kTopCentre, 0, 80, 0, 0);
    fReportText = text(StartupText(36), 108, 60);
    fAddressText = text(InsertText(StartupText(43), GetSupportAddress()), 172, 40);

    fReportButton = new CPushButton(window, CRect(0, 0, 160, 20), StartupText(37));
    fMailButton = new CPushButton(window, CRect(0, 0, 160, 20), StartupText(39));
    fReportButton->SizeToFit();
    fMailButton->SizeToFit();
    // The widths are read only after SizeToFit, because the pane's width and the second button's
    // position depend on them. Fitted widths of 100 and 120 give a pane 260 wide with the mail
    // button at 140, which leaves a gap of 40.
    const SInt16 reportWidth = fReportButton->GetBounds().Width();
    const SInt16 mailWidth = fMailButton->GetBounds().Width();
    // The pane is centred as a whole, which keeps the two buttons centred as a pair whatever the
    // length of their titles.
    fButtonPane = new CUserPane(window, CRect(0, 0, SInt16(reportWidth + 40 + mailWidth), 24), 2);
    AddSubview(fButtonPane);
    fButtonPane->AddSubview(fReportButton);
    fButtonPane->AddSubview(fMailButton);
    fReportButton->SetLayout(kTopLeft, kTopLeft, 0, 0, 0, 0);
    fMailButton->SetLayout(kTopLeft, kTopLeft, SInt16(reportWidth + 40), 0, 0, 0);
    fButtonPane->SetLayout(kTopCentre, kTopCentre, 0, 216, 0, 0);
    fStatusText = text(StartupText(38), 248, 20);
    fProgress = new CChasingArrows(window, CRect(0, 0, 16, 16));
    AddSubview(fProgress);
    fProgress->SetLayout(kTopLeft, kTopLeft, 20, 244, 0, 0);
    // Stays hidden until SendReport shows it.
    fProgress->SetVisible(false);

    // From here on the controls are tied to the bottom edge, while those above are tied to the
    // top, so a change in the panel's height widens or narrows the space between the two groups.
    fUpdateHeading = new CStaticText(window, CRect(0, 0, width, 20), StartupText(12) + CString(":"));
    AddSubview(fUpdateHeading);
    fUpdateHeading->SetLayout(kBottomStretch, kBottomStretch, 20, 0, 20, 136);
    CMacGame* shell = CMacGame::GetInstance();
    const bool appStore = shell && shell->IsAppStoreEdition();
    fUpdateIntro = new CStaticText(window, CRect(0, 0, width, 40), StartupText(appStore ? 102 : 40));
    AddSubview(fUpdateIntro);
    fUpdateIntro->SetLayout(kBottomStretch, kBottomStretch, 40, 0, 20, 88);
    fUpdate.checkBox = new CCheckBox(window, CRect(0, 0, 300, 20), StartupText(appStore ? 101 : 13), 0);
    AddSubview(fUpdate.checkBox);
    fUpdate.checkBox->SizeToFit();
    fUpdate.checkBox->SetLayout(kBottomLeft, kBottomLeft, 40, 0, 0, 62);
    fUpdate.pageButton = new CPushButton(window, CRect(0, 0, 200, 20), StartupText(28));
    fUpdate.pageButton->SizeToFit();
    fUpdatePane = new CUserPane(window, CRect(0, 0, fUpdate.pageButton->GetBounds().Width(), 24), 2);
    AddSubview(fUpdatePane);
    fUpdatePane->AddSubview(fUpdate.pageButton);
    fUpdatePane->SetLayout(kBottomCentre, kBottomCentre, 40, 200, 20, 32);
    fUpdate.lastCheckText = new CStaticText(window, CRect(0, 0, width, 20), CString());
    AddSubview(fUpdate.lastCheckText);
    fUpdate.lastCheckText->SetLayout(kBottomLeft, kBottomLeft, 40, 20, 20, 12);
    // Fills the text that was created empty above, so it has to come after the control exists.
    UpdateLastCheckText(fUpdate.lastCheckText);
}

void CSupportOptionsPanel::ReadSettings()
{
    fUpdate.canCheck = ReadSettingBool(OptionsSettingsKey(), "SoftwareUpdatedCanCheck", true);
}

bool CSupportOptionsPanel::WriteSettings()
{
    CMacGame* shell = CMacGame::GetInstance();
    // False for the App Store edition and for a game started by the launcher. Without a shell
    // object neither can be asked, and the value is true.
    const bool tell = !(shell && (shell->IsAppStoreEdition() || shell->IsStartedByLauncher()));
    fUpdate.WriteSettings(tell);
    return false;
}

void CSupportOptionsPanel::UpdateControls()
{
    fUpdate.UpdateControls();
}

void CSupportOptionsPanel::ControlChanged(CControl* control, SInt32 value)
{
    // The update section sees every change first, even one with a null control, so the null check
    // comes after it. A true result means that the section has dealt with the change.
    if (fUpdate.ControlChanged(control, value))
        return;
    if (!control)
        return;
    if (control == fFAQButton)
        OpenFAQ();
    else if (control == fReportButton)
        SendReport();
    else if (control == fMailButton)
        MailSupport();
}

void CSupportOptionsPanel::OpenFAQ()
{
    // A questions page inside the bundle is preferred and is shown in the Finder; the web address
    // is used only when that file does not exist.
    const CFile faq = GetBundleResource(CString("faqs"), CString("html"), CString());
    if (faq.Exists())
        RevealInFinder(faq);
    else
        OpenOptionsURL(OrvexURL(1));
}

void CSupportOptionsPanel::SendReport()
{
    // The button stays disabled until the end, so a second report cannot be started from it while
    // events are being pumped or the alert is up. Both branches run on to the last lines, which
    // undo the busy state; an early return added here would leave the arrows showing and the
    // button disabled.
    fReportButton->SetEnabled(false);
    fStatusText->SetValueText(StartupText(63));
    fProgress->SetVisible(true);
    // Gives waiting events a turn before the alert and the report hold this method up, so that the
    // changed controls can be drawn.
    PumpEvents(kPumpEvents, 0.0, 0.0, kNoThreadID, 0.0);
    const SInt16 answer = ShowOptionsAlert(36);
    // Only answer 2 makes a report. Every other answer opens the questions page and ends with text
    // 64, the same text that a failed report gets.
    if (answer == 2) {
        const CString product(ShellText(FourCharCodeOf("sdcd")));
        const bool sent = gReportProc ? gReportProc(product) : BuildAndSendReport(product);
        fStatusText->SetValueText(StartupText(sent ? 44 : 64));
    } else {
        OpenFAQ();
        fStatusText->SetValueText(StartupText(64));
    }
    fStatusText->Invalidate(true, false);
    fProgress->SetVisible(false);
    fReportButton->SetEnabled(true);
}

void CSupportOptionsPanel::MailSupport()
{
    ShowOptionsAlert(23);
    const CString url = CString("mailto:") + GetSupportAddress() + CString("?Subject=") +
                        CString(ShellText(FourCharCodeOf("pnam")));
    OpenOptionsURL(url);
}
