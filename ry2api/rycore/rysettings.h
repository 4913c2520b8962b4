#pragma once

// The settings block, its text file "pcconfig.txt" in the user-data folder and
// the "Hires" value mirrored in the settings store.

#include "ry2api/ry3d/ryframestate.h"

#include <cstdint>

struct RySettings {
    int32_t fileVersion;
    char filePath[1024];
    const char* storeKeyName; // under "SOFTWARE\" of the current user
    uint8_t noFile;

    int32_t screenWidth, screenHeight, windowWidth, windowHeight, windowLeft, windowTop, screenRefreshRate;
    uint8_t verticalSync;
    int32_t fsaa, aspectRatio, textureQuality;
    uint8_t softParticles, forceMultithreadedD3D, ignoreVendorPresets;
    uint8_t ssaoAllowed; // the allowed bytes are derived by the render configuration, not read
    float brightness;
    int32_t sfxVolume, musicVolume, masterVolume;
    uint8_t musicEnabled;
    int32_t mouseSensitivity;
    uint8_t invertY, vibration;
    int32_t desiredShadowMethod;
    uint8_t shadowsEnabled;
    int32_t desiredDynamicLightQuality;
    uint8_t dofAllowed, bloomAllowed, speedBlurAllowed, motionBlurAllowed;
    uint8_t allowedSpare[2];
    uint8_t edgeAAAllowed;
    uint8_t allowVendorExtensions, qzAnimationMode;

    int32_t shadowMethod;            // effective, at most 2 once the file is read
    int32_t dynamicLightQuality;     // effective, at most 2 once the file is read
    int32_t renderSwitch;
    uint8_t useHires, useHiresPending, storeMirror;
    int32_t forceShaderModel;
    int32_t idleTimeout;
    uint8_t sse2;
};


extern RySettings RyEngineSettings;
// The post-effect switches live in the render core's frame state.
inline RyPostEffectSwitches& RyPostEffects = ryFrameState.postEffects;
extern uint8_t RySSE2Enabled;

// What the defaults take from the machine. Start-up fills it from the display
// and the Direct3D adapter; tests set it directly.
struct RySettingsHardware {
    int32_t displayWidth = 1024;
    int32_t displayHeight = 768;
    int32_t displayRefreshRate = 60;
    int32_t aspectClass = 0; // 0 4:3, 1 16:9, 2 16:10
    uint32_t adapterVendorId = 0;
    bool radeonX1000 = false;
    uint64_t videoMemoryBytes = 0;
    bool onlineService = false; // the online-service object's operation 0; never true here
    // Picks a display mode near width x height; null: no chooser.
    bool (*chooseDisplayMode)(uint32_t& width, uint32_t& height, uint32_t depth, uint32_t minWidth,
                              uint32_t minHeight) = nullptr;
};
extern RySettingsHardware RySettingsHw;
// Fills the video memory, vendor and chooser from the display manager.
void RySettingsProbeHardware();

void RySettingsInit(RySettings* s, const char* storeKeyName, uint8_t storeMirror, uint8_t noFile);
void RySettingsDefaults(RySettings* s);
inline void RyResetSettings(RySettings* s) { RySettingsDefaults(s); }
void RySettingsRead(RySettings* s);
void RySaveSettings(RySettings* s);
// Reads the record's file again; nothing before RySettingsInit gave the
// record its file.
void RyLoadSettings(RySettings* s);
// Raised by a caller around a reload of the settings file.
extern uint8_t RySettingsLoading;

// Whether enhanced graphics may be used on this machine (set by the platform
// layer). While off the enhanced-graphics switches stay off, also after a
// reload of the settings file.
void RySetEnhancedGraphicsAvailable(bool available);
bool RyIsEnhancedGraphicsAvailable();
