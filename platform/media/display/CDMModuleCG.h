#pragma once

#include "host/display/Display.h"
#include "platform/foundation/threads/CTimerTask.h"
#include "platform/media/display/DisplayManager.h"

class CDMModuleCG;

// Applies a gamma table once more a while after a mode switch, when the
// system may have reset it.
class CGammaTimer : public CTimerTask {
public:
    explicit CGammaTimer(CDMModuleCG* owner) : fOwner(owner) {}
    ~CGammaTimer() override = default;
    void Fire() override;

    CDMModuleCG* fOwner;
    CDisplayRef fDisplay;
    GammaTable fTable{};
};

// The display module over the system's display services (host/display).
class CDMModuleCG : public CDMModule {
public:
    CDMModuleCG();
    ~CDMModuleCG() override;

    int32_t GetKind() const override { return 2; }
    OSStatus SwitchToMode(const CDisplayRef& display, int16_t width, int16_t height, int32_t depth,
                          uint32_t refreshCode, uint8_t captureAll, uint32_t extra) override;
    void Release(uint8_t flag) override;
    void SuspendCapture() override;
    void ResumeCapture() override;
    void Unused() override {}
    OSStatus Initialise(const CDisplayRef& display) override;
    void GetSpecForSelection(DisplayModeSpec& spec, uint32_t index, uint32_t depthChoice, uint32_t flags) override;
    void FindSelectionForSpec(const DisplayModeSpec& spec, uint32_t* index, uint32_t* depthChoice,
                              uint32_t* flags) override;
    OSStatus GetCurrentMode(DisplayModeRecord& record) override;
    void BuildModeList() override;
    OSStatus GetGammaTable(const CDisplayRef& display, GammaTable& table) override;
    OSStatus SetGammaTable(const CDisplayRef& display, const GammaTable& table) override;
    bool CanSwitchApplications() const override { return true; }
    bool IsCapturedForDrawing() const override { return IsFullScreen(); }
    bool HasSafeModes() const override;
    void FadeOut(const RGBColor* colour) override;
    void FadeIn() override;
    void SetFadeEnabled(bool) override {}
    bool IsFadeEnabled() const override { return false; }
    void SetHandlesMouse(bool) override {}
    bool HandlesMouse() const override { return false; }
    bool AnswersMenuBarQuery() const override { return true; }

    static void GetModeInfo(const host::display::Mode* mode, uint32_t display, DisplayModeRecord& record);
    static bool FindBestMode(uint32_t display, const DisplayModeRecord& request, DisplayModeRecord& current,
                             host::display::Mode& best);

    // Applies the table; with reapply allowed, in full screen and within
    // 3 s of a mode switch, also schedules one more application.
    OSStatus ApplyGamma(const CDisplayRef& display, const GammaTable& table, bool reapply);
    const CGammaTimer& GetGammaTimer() const { return fGammaTimer; }
    // Milliseconds of the last mode switch, shared by all modules.
    static uint32_t LastSwitchTime();
    static void SetLastSwitchTimeForTesting(uint32_t ms);

protected:
    virtual uint32_t NowMilliseconds() const;

private:
    uint32_t fCapturedDisplay = 0;
    bool fDesktopModeSaved = false;
    host::display::Mode fDesktopMode;
    uint32_t fFadeToken = 0;
    bool fCaptureAll = true;
    bool fReleased = false;
    CGammaTimer fGammaTimer{this};
};
