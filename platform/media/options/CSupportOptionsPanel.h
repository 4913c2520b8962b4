#pragma once

#include "platform/media/options/CStartupOptionsPanel.h"
#include "platform/media/ui/CChasingArrows.h"

// Support: the questions page, a system report, an e-mail to support, and
// the software-update section.
class CSupportOptionsPanel : public COptionsPanel {
public:
    CSupportOptionsPanel(WindowRef window, const CRect& bounds);

    void ReadSettings() override;
    bool WriteSettings() override;
    void UpdateControls() override;
    void ControlChanged(CControl* control, SInt32 value) override;

    void OpenFAQ();
    void SendReport();
    void MailSupport();

    // The support address: "Orvex" 5 with the game's mail name.
    static CString GetSupportAddress();

    CPushButton* GetReportButton() const { return fReportButton; }
    CPushButton* GetMailButton() const { return fMailButton; }
    CStaticText* GetStatusText() const { return fStatusText; }
    CChasingArrows* GetProgress() const { return fProgress; }
    UpdateSection& GetUpdateSection() { return fUpdate; }

    // The report built for a product name; true when sent. Tests put a
    // recorder in its place (null puts the real report back).
    using ReportProc = bool (*)(const CString& productName);
    static void SetReportProc(ReportProc proc);

private:
    CStaticText* fIntroText = nullptr;
    CPushButton* fFAQButton = nullptr;
    CStaticText* fReportText = nullptr;
    CStaticText* fAddressText = nullptr;
    CUserPane* fButtonPane = nullptr;
    CPushButton* fReportButton = nullptr;
    CPushButton* fMailButton = nullptr;
    CStaticText* fStatusText = nullptr;
    CChasingArrows* fProgress = nullptr;
    CStaticText* fUpdateHeading = nullptr;
    CStaticText* fUpdateIntro = nullptr;
    CUserPane* fUpdatePane = nullptr;
    UpdateSection fUpdate;
};
