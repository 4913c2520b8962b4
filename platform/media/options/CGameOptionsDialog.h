/*
 * Declares a modal window that gathers option panels as tabs and saves them when the user leaves
 * through Play or Quit. Construction alone is not enough: CreateControls builds the tabs, buttons,
 * check box and hint, then AddPanel fills the tabs, and RunDialog comes last because it blocks
 * until the dialog ends. Play and Quit are public, so a command and a direct call can share one
 * path.
 */
#pragma once

#include "platform/foundation/system/CMsgBroadcaster.h"
#include "platform/media/display/DisplayDebugCallback.h"
#include "platform/media/ui/CCheckBox.h"
#include "platform/media/ui/CMacWindow.h"
#include "platform/media/ui/COptionsDialog.h"
#include "platform/media/ui/COptionsPanel.h"
#include "platform/media/ui/CPushButton.h"
#include "platform/media/ui/CStaticText.h"
#include "platform/media/ui/CTabsControl.h"
#include "platform/media/options/CDisplayModeControl.h"

#include <list>

class CMacGame;

using AntialiasLevelFilter = bool (*)(SInt32 level);

inline constexpr UInt32 kCommandPlay = FourCharCodeOf("play");
inline constexpr UInt32 kCommandQuit = FourCharCodeOf("not!");

// The window the shell shows before the game starts: one options panel per
// tab, Play and Quit, and a check box for showing it again at the next start.
class CGameOptionsDialog : public CMacWindow, public CMsgListener, public COptionsDialog {
public:
    CGameOptionsDialog();
    ~CGameOptionsDialog() override;

    virtual void AddAboutPanel();
    virtual void AddDisplayPanel(DisplayFilterProc filter, void* filterData);
    virtual void AddVideoPanel(UInt32 flags, UInt32 minimumVideoMemory, bool extraBuffer, DisplaySizeFilter sizeFilter,
                               DisplayDepthFilter depthFilter, AntialiasLevelFilter levelFilter);
    virtual void AddStartupPanel();
    virtual void AddTestingPanel();
    virtual void AddDebugPanel();
    virtual void AddExtrasPanel();
    virtual void AddSupportPanel();
    virtual void AddAdvancedPanel();

    OSStatus HandleControlHit(CCarbonEvent& event) override;
    OSStatus HandleCommandProcess(CCarbonEvent& event) override;
    // A message that reaches the dialog is dropped here without effect.
    void ListenToMessage(UInt32, void*) override {}

    void CreateControls();
    void AddPanel(COptionsPanel* panel);
    bool RunDialog() override;

    // Play and Quit as their commands do them.
    void Play();
    void Quit();

    CTabsControl* GetTabs() const { return fTabs; }
    CPushButton* GetPlayButton() const { return fPlayButton; }
    CPushButton* GetQuitButton() const { return fQuitButton; }
    CCheckBox* GetShowCheckBox() const { return fShowCheckBox; }
    CStaticText* GetHint() const { return fHint; }
    // Panels stand in the order they were added, which is also the tab order.
    const std::list<COptionsPanel*>& GetPanels() const { return fPanels; }
    // False until Play succeeds; it stays false after Quit, and after a Play on which some panel
    // asked for a relaunch.
    bool GetResult() const { return fResult; }

private:
    CRect PanelBounds();
    bool WriteEverything();

    CMacGame* fShell;
    CPushButton* fQuitButton = nullptr;
    CPushButton* fPlayButton = nullptr;
    CTabsControl* fTabs = nullptr;
    std::list<COptionsPanel*> fPanels;
    CCheckBox* fShowCheckBox = nullptr;
    CStaticText* fHint = nullptr;
    bool fResult = false;
    // Starts true, in line with the box being on when nothing is stored.
    bool fShouldShow = true;
};
