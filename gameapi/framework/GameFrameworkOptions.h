#pragma once

// The start-up options: set by the framework's defaults, the game's
// constructor and the command line, read by the start-up and the game.

#include <cstdint>

// A fixed-capacity string: a 16-bit header (length in the low 15 bits,
// bit 15 always set), the characters and a terminator.
template <int Capacity>
struct FixedString {
    static constexpr int kCapacity = Capacity;

    FixedString() { Assign(nullptr); }
    // Stores at most capacity - 1 characters; null stores the empty string.
    void Assign(const char* text)
    {
        int length = 0;
        if (text)
            while (length < Capacity - 1 && text[length])
                ++length;
        for (int i = 0; i < length; ++i)
            chars[i] = text[i];
        chars[length] = 0;
        header = static_cast<uint16_t>(0x8000u | static_cast<unsigned>(length));
    }
    int Length() const { return header & 0x7FFF; }
    const char* c_str() const { return chars; }

    uint16_t header = 0x8000;
    char chars[Capacity] = {};
};

struct GameModeRecord {
    int32_t id = -1;
    int32_t count = -1;
    const char* name = nullptr;
    const char* icon = nullptr;
    int32_t words[2] = {-1, -1};
    uint8_t valid = 0;
};

// Language codes the switches set.
enum GameLanguage : int32_t {
    kLanguageNone = -1,
    kLanguageJapanese = 0,
    kLanguageEnglish = 2,
    kLanguageAmerican = 3,
    kLanguageGerman = 4,
    kLanguageFrench = 5,
    kLanguageSpanish = 6,
    kLanguageItalian = 7,
    kLanguageDanish = 10,
    kLanguageCzech = 15,
    kLanguagePolish = 16,
    kLanguageRussian = 17,
    kLanguageHungarian = 20,
    kLanguageListEnd = 23,
};

struct GameFrameworkOptions {
    char** argv = nullptr;
    int32_t argc = 0;
    const char* frameworkName = "DAZizeredur";
    const char* titleName = nullptr;
    const char* companyName = "ZEVodoz";
    uint8_t skipFrontEnd = 0;
    uint8_t quickMenus = 0;
    uint8_t showLanguageSelect = 0;
    uint8_t languageSelectSuppressed = 0;
    const int32_t* selectableLanguages = nullptr; // ended by kLanguageListEnd
    int32_t language = kLanguageNone;
    const char* patchTextFile = "stuff\\text\\patch.csv";
    const char* textFile = "stuff\\text\\text.csv";
    const char* bootGUIFile = "gui\\boot.gix";
    GameModeRecord gameMode;
    GameModeRecord builderMode;
    const char* productCode = nullptr;
    uint8_t gameByte = 0;
    uint8_t flags6[6] = {0, 1, 0, 0, 0, 1};
    int32_t word85 = 0;
    const char* names[3] = {"DAZizeredur", "DAZizeredur", "DAZizeredur"};
    int32_t words54[2] = {0, 0};
    uint32_t mainMemorySize = 0x8000000;
    int32_t word93 = -1;
    int32_t gameWord = 0;
    uint32_t soundSampleMemorySize = 0;
    int32_t memTrack = 0;
    int32_t memVerify = 0;
    int32_t memTest = 0;
    int32_t word1 = 1;
    const char* dataPath = nullptr;
    uint8_t useDatArchives = 0;
    uint8_t patchDatFromHost = 0;
    int32_t resourceLoaderEntries = 8000;
    uint8_t byte0 = 0;
    int32_t word2 = 2;
    uint8_t bytes9091[2] = {0, 0};
    int32_t soundWord = 0;
    uint8_t reportAudioAllocFails = 0;
    int32_t words27[2] = {5, 3};
    uint8_t flags11[11] = {1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1};
    float dofScale = 1.0f;
    int32_t word0 = 0;
    uint8_t netHost = 0;
    uint8_t netClient = 0;
    uint8_t netEditor = 0;
    uint8_t netSinglePC = 0;
    uint8_t hostAddressGiven = 0;
    FixedString<16> hostAddress;
    int32_t netWord = 2;
    uint8_t networkDisabled = 0;
    uint8_t netByte = 1;
    uint32_t sizeWord = 1048576;
    uint8_t sizeByte = 0;
    float floats[4] = {0.2f, 0.2f, 1.2f, 1.0f};
    // The effect scene and data file ("stuff\\vfx\\vfx.gsc", "stuff\\vfx\\vfx.cfg"
    // in the game's configuration); null: none.
    const char* effectsScene = nullptr;
    const char* effectsConfig = nullptr;
    // First: keep the effect data's loading capacities (editing); second:
    // the effect data is loaded per level instead of at start-up; fifth:
    // effects configuration; seventh: the GUI thing takes part in the passes;
    // eighth: the sound thing exists; twelfth: placed effects are on.
    uint8_t flags12[12] = {0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 0};
    // The ambient colour of placed-effect specials lit with a fixed ambient.
    float ambientColour[3] = {0.5f, 0.5f, 0.5f};
    uint8_t movieGrabber = 0;
    uint8_t secondCaptureMode = 0;
    uint8_t motionBlurCapture = 0;

    bool GUIThingFlag() const { return flags12[6] != 0; }
    bool SoundThingFlag() const { return flags12[7] != 0; }
};

// The engine's settings the command line sets beside the options record.
struct FrameworkEngineFlags {
    uint8_t soundDebug = 0;
    uint8_t noSound = 0;
    uint8_t noMusic = 0;
    uint8_t drawSoundMemory = 0;
    uint8_t renderStreams = 0;
    uint8_t renderSfx = 0;
    uint8_t renderSfxNoFullScreen = 0;
    const char* soundLogName = nullptr;
};
extern FrameworkEngineFlags gFrameworkEngineFlags;
