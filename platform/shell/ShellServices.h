#pragma once

#include "platform/foundation/strings/CString.h"

#include <cstdint>
#include <memory>

// What the port's game class asks of the engine, the renderer, sound and the
// input emulation. One object serves the process; tests put a recording one
// in its place.
class COptionsPanel;

class CShellServices {
public:
    virtual ~CShellServices() = default;

    // Input emulation.
    virtual void EnsureGamePadController();

    // The engine's settings record and file.
    virtual bool GetEnhancedGraphics();
    virtual void SetEnhancedGraphics(bool on);
    virtual void SetResolution(int32_t width, int32_t height); // both pairs
    virtual int32_t GetLargestWidth();
    virtual int32_t GetLargestHeight();
    virtual int32_t GetRefreshRate();
    virtual int32_t GetAntialiasMode();
    virtual void SetAntialiasMode(int32_t mode);
    virtual bool GetEnhancedAntialiasing();
    virtual void SetEnhancedAntialiasing(bool on);
    virtual void SaveSettings();
    // Reloads the record from its file with the settings-loading flag raised.
    virtual void ReloadSettings();

    // The engine's folder names of its Windows save locations: publisher,
    // title, developer and title key; empty while the engine does not say.
    struct SaveLocationNames {
        const char* publisher = "";
        const char* title = "";
        const char* developer = "";
        const char* titleKey = "";
    };
    virtual SaveLocationNames GetSaveLocationNames();

    // Render core.
    virtual bool IsEnhancedGraphicsAvailable();
    virtual void SetEnhancedGraphicsAvailable(bool available);
    virtual void RenderLock();
    virtual void ResetRenderer();
    virtual void ApplyBrightness();

    // The options dialog: adds a check box bound to a setting of the game's
    // key and returns it (null when none was added); whether it is ticked.
    virtual void* AddOptionsCheckBox(COptionsPanel* panel, const CString& label, const char* key, const char* name);
    virtual bool IsOptionsCheckBoxTicked(void* control);

    // The current display's renderer.
    virtual uint32_t GetRendererKind();
    virtual bool HasRadeonX1000Renderer();

    // Sound, music and movies.
    virtual void StopAllVoices();
    virtual void ResumeStreams();
    virtual void StopMovie();

    // The engine's frame timer: the suspension, in seconds, becomes paused
    // time and now becomes its last tick.
    virtual void SkipSuspendedTime();
};

CShellServices& GetShellServices();
// Replaces the process's services (tests); null restores the default.
void SetShellServices(std::unique_ptr<CShellServices> services);

// The renderer family on which the game's enhanced graphics stay off.
inline constexpr uint32_t kRendererKindNoEnhancedGraphics = 1027;
