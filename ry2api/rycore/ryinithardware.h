#pragma once

// The engine start-up: one call brings the whole engine up from a list of
// (option code, value) pairs ended by 0.

#include "Pellum/WinTypes.h"

#include <cstdarg>
#include <cstdint>

class VeZiVeze;

// What the option list gives, with the defaults of an empty list.
struct RyStartupOptions {
    uint32_t fileSystemArgument = 1;        // 1
    uint32_t frameBufferBytes = 0x200000;   // 4
    uint8_t soundWanted = 0;                // 6 sets, 21 cancels
    uint32_t sound[2] = {};                 // 6: a, b
    const int16_t* soundParams = nullptr;   // 6: c, the live parameter array
    uint32_t soundParamCount = 0;           // 6: d
    uint32_t soundOptions34[2] = {};        // 7
    void** padRecords[4] = {};              // 10 to 13
    uint32_t textureCapacity = 3000;        // 19
    uint32_t soundFirst = 3;                // 29
    uint32_t materialCount = 1200;          // 30
    const char* title = "TitleNotSet";      // 40
    const char* titlePointer = nullptr;     // 41
    const char* settingsKey = "VendrelKey"; // 42
    const char* company = nullptr;          // 43
    const char* game = nullptr;             // 44
    const uint8_t* buildId = nullptr;       // 45
    uint32_t userDataRoot = 1;              // 46
    uint32_t engineWord47 = 0;              // 47
    HWND window = nullptr;                  // 54
    uint32_t soundOption6 = 0;              // 56
    uint32_t jointCount = 160;              // 62
    uint8_t textureFlag = 0;                // 69
    uint8_t flags7677[2] = {};              // 76, 77
    uint32_t occluders = 0;                 // 78
    uint32_t padUpdateMode = 2;             // 82
    uint8_t settingsThird = 0;              // 83
    uint32_t suffixSelector = 0;            // 84
    uint32_t iconId = 0;                    // 85
    uint8_t settingsFourth = 0;             // 86
    uint8_t skipInstanceCheck = 0;          // 87
    uint32_t frameCapture = 0;              // 88
    uint32_t input90 = 0, input91 = 0;      // 90, 91
    float renderScale = 1.0f;               // 94
};

// Reads the pairs after the first code (already taken) up to code 0.
void RyStartupOptionsRead(RyStartupOptions* options, int firstCode, va_list values);

// The engine's copy of the options of the last start-up.
extern RyStartupOptions RyStartup;
extern char RyTitle[64];
extern const char* RyTitlePointer;
extern uint8_t RyBuildId[16];
extern uint8_t RyTMServer;
extern const char* RyTMServerAddress;
extern int32_t RyEngineArgc;
extern int32_t RyEngineArgPosition;
extern VeZiVeze* RyOnlineService;
extern uint8_t RyEngineStarted;
extern float RyBrightnessFactor;
extern int32_t RyEffectiveAspectClass;
extern uint8_t RyBitCount[256];
extern char RyLocalAddress[16];
// The result of the last device call start-up made.
extern int32_t RyD3DResult;

// The start-up; returns 1. A second call does nothing and returns 1.
int RyInitHardware(int firstCode, ...);

// Without UseHires a level above 2 becomes 2; records whether it is above 5.
void RyShaderModelLimit();

// The brightness factor of a Brightness setting.
float RyBrightnessFactorOf(float brightness);
