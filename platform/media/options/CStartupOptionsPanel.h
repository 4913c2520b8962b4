#pragma once

#include "platform/media/ui/CCheckBox.h"
#include "platform/media/ui/COptionsPanel.h"
#include "platform/media/ui/CPushButton.h"
#include "platform/media/ui/CStaticText.h"
#include "platform/media/ui/CUserPane.h"

// The software-update section the startup and support panels share.
struct UpdateSection {
    CCheckBox* checkBox = nullptr;
    CPushButton* pageButton = nullptr;
    CStaticText* lastCheckText = nullptr;
    bool canCheck = false;

    void UpdateControls();
    // True when the control was one of the section's.
    bool ControlChanged(CControl* control, SInt32 value);
    // Writes the stored values; tells the updater unless told not to.
    void WriteSettings(bool tellUpdater);
};

// Fills a last-check text from "SULastCheckTime" and the clock.
void UpdateLastCheckText(CStaticText* text);
// The text for a last check at then, seen at now (seconds since 1904; the
// low 32 bits of each are used); then 0 means never.
CString DescribeLastCheck(UInt64 now, UInt64 then);

// The software-update tab.
class CStartupOptionsPanel : public COptionsPanel {
public:
    CStartupOptionsPanel(WindowRef window, const CRect& bounds);

    void ReadSettings() override;
    bool WriteSettings() override;
    void UpdateControls() override;
    void ControlChanged(CControl* control, SInt32 value) override;

    UpdateSection& GetUpdateSection() { return fUpdate; }

private:
    CStaticText* fTexts[3] = {nullptr, nullptr, nullptr};
    CUserPane* fButtonPane = nullptr;
    UpdateSection fUpdate;
};
