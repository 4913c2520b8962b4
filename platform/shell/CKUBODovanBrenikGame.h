#pragma once

#include "platform/shell/CMacGame.h"

// The port's game class: the application object of this game. It answers the
// product properties, redirects the Windows game's folders and keeps the
// engine's settings in step with the shell's display settings.
class CKUBODovanBrenikGame : public CMacGame {
public:
    CKUBODovanBrenikGame() = default;
    ~CKUBODovanBrenikGame() override = default;

    // 'main' is the game's entry function; every other code goes to the base.
    FunctionProperty GetFunctionProperty(UInt32 code) override;
    const char* GetStringProperty(UInt32 code) override;
    SInt32 GetIntProperty(UInt32 code) override;
    void WriteDisplaySettings(const DisplaySettings& settings, const CString& suffix) override;
    void WriteDefaultDisplaySettings(bool reset) override;
    const char* GetAdvancedOptionsKey() override;
    void AddGameOptions(COptionsPanel* panel) override;
    SInt32 GetDeliveryType() override;
    bool FillNameMap(CMacFilePath::NameMap& map) override;
    bool FillExtensionMap(CMacFilePath::NameMap& map) override;
    bool FillPathMap(CMacFilePath::NameMap& map) override;
    bool FillFolderLinks(CMacFilePath::NameMap& map) override;
    OSStatus PrepareSettings() override;
    OSStatus CheckDisplaySetup() override;
    OSStatus PauseOtherApplications() override;
    bool IsAntialiasLevelAllowed(SInt32 level) override;
    void OnResume(bool displayChanged) override;
    void OnSuspend() override;
    void ShutdownCleanup() override;

    bool IsSuspendedTiming() const { return fSuspendedTiming; }

protected:
    // The options dialog's "UseEnhancedGraphics" box while the dialog exists.
    void* fEnhancedGraphicsControl = nullptr;
    bool fSuspendedTiming = false;
};
