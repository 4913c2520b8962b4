/*
 * Keeps the engine settings in step with a text file, a registry value and the hardware found at
 * start. One key table drives the defaults, the reader and the writer, and gives each key's kind
 * and the address of its field. The hardware probe has to run before the settings are initialised,
 * because the defaults are picked from its results. A load parses the file over the values already
 * there, then applies the registry value, the limits and the availability switch in that order.
 * Post-effect keys live in a global, so all settings objects share them.
 */
#include "ry2api/rycore/rysettings.h"

#include "Pellum/Win32FileSystem.h"
#include "Pellum/Win32Registry.h"
#include "platform/media/display/ChooseDisplayMode.h"
#include "platform/media/display/DisplayManager.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/ryparvalues.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstring>
#include <array>
#include <utility>

#ifndef KEY_QUERY_VALUE
#define KEY_QUERY_VALUE 0x0001u
#endif
#ifndef KEY_SET_VALUE
#define KEY_SET_VALUE 0x0002u
#endif

RySettings RyEngineSettings;
uint8_t RySSE2Enabled;
RySettingsHardware RySettingsHw;

namespace {

// Decides the width and conversion of a field. Int and Aspect are 32-bit integers, and Bool,
// NonZero and MotionBlur are single bytes. Bool is on above zero and NonZero for anything but
// zero, so -1 gives 0 for the first and 1 for the second. Dropped keys are parsed and thrown away.
enum class Kind { Int, Bool, NonZero, Float, Aspect, MotionBlur, Dropped };

struct Key {
    const char* name;
    Kind kind;
    // Returns the field's address, which must have the type the kind stands for, since the users
    // cast it without a check. Null only for Dropped keys.
    void* (*field)(RySettings*);
    double defaultValue; // screen sizes and aspect ratio also depend on the display
};

// The lambda captures nothing, so it converts to a plain function pointer. The cast to void covers
// the fields that lie in RyPostEffects and ignore s.
#define RY_FIELD(expr) [](RySettings * s) -> void* { (void)s; return &(expr); }

// The file's keys in written order.
const Key kKeys[] = {
    {"FileVersion", Kind::Int, RY_FIELD(s->fileVersion), 3},
    {"ScreenWidth", Kind::Int, RY_FIELD(s->screenWidth), 1024},
    {"ScreenHeight", Kind::Int, RY_FIELD(s->screenHeight), 768},
    {"WindowWidth", Kind::Int, RY_FIELD(s->windowWidth), 1024},
    {"WindowHeight", Kind::Int, RY_FIELD(s->windowHeight), 768},
    {"WindowLeft", Kind::Int, RY_FIELD(s->windowLeft), 0},
    {"WindowTop", Kind::Int, RY_FIELD(s->windowTop), 0},
    {"ScreenRefreshRate", Kind::Int, RY_FIELD(s->screenRefreshRate), 60},
    {"VerticalSync", Kind::Bool, RY_FIELD(s->verticalSync), 0},
    {"FSAA", Kind::Int, RY_FIELD(s->fsaa), 0},
    {"AspectRatio", Kind::Aspect, RY_FIELD(s->aspectRatio), 0},
    {"TextureQuality", Kind::Int, RY_FIELD(s->textureQuality), 1},
    {"SoftParticles", Kind::NonZero, RY_FIELD(s->softParticles), 0},
    {"ForceMultithreadedD3D", Kind::Bool, RY_FIELD(s->forceMultithreadedD3D), 0},
    {"IgnoreVendorPresets", Kind::Bool, RY_FIELD(s->ignoreVendorPresets), 0},
    {"Brightness", Kind::Float, RY_FIELD(s->brightness), 10.0},
    {"SFXVolume", Kind::Int, RY_FIELD(s->sfxVolume), 10},
    {"MusicVolume", Kind::Int, RY_FIELD(s->musicVolume), 8},
    {"MasterVolume", Kind::Int, RY_FIELD(s->masterVolume), 10},
    {"MusicEnabled", Kind::Bool, RY_FIELD(s->musicEnabled), 1},
    {"MouseSensitivity", Kind::Int, RY_FIELD(s->mouseSensitivity), 10},
    {"InvertY", Kind::Bool, RY_FIELD(s->invertY), 0},
    {"Vibration", Kind::Bool, RY_FIELD(s->vibration), 0},
    {"BloomEnabled", Kind::Bool, RY_FIELD(RyPostEffects.bloomEnabled), 1},
    {"ExposureControlEnabled", Kind::Bool, RY_FIELD(RyPostEffects.exposureControlEnabled), 1},
    {"DoFEnabled", Kind::Bool, RY_FIELD(RyPostEffects.dofEnabled), 1},
    {"DesiredShadowMethod", Kind::Int, RY_FIELD(s->desiredShadowMethod), 2},
    {"ShadowsEnabled", Kind::Bool, RY_FIELD(s->shadowsEnabled), 1},
    {"DesiredDynamicLightQuality", Kind::Int, RY_FIELD(s->desiredDynamicLightQuality), 2},
    {"SpeedBlurEnabled", Kind::Bool, RY_FIELD(RyPostEffects.speedBlurEnabled), 1},
    {"MotionBlurEnabled", Kind::MotionBlur, RY_FIELD(RyPostEffects.motionBlurEnabled), 1},
    {"ProcessColourEnabled", Kind::Bool, RY_FIELD(RyPostEffects.processColourEnabled), 1},
    {"WaterDistortionEnabled", Kind::Bool, RY_FIELD(RyPostEffects.waterDistortionEnabled), 1},
    {"EdgeAAEnabled", Kind::Bool, RY_FIELD(RyPostEffects.edgeAAEnabled), 0},
    {"SSAOEnabled", Kind::Bool, RY_FIELD(RyPostEffects.ssaoEnabled), 0},
    {"RingEffectEnabled", Kind::Bool, RY_FIELD(RyPostEffects.ringEffectEnabled), 1},
    {"LensFilterEnabled", Kind::Bool, RY_FIELD(RyPostEffects.lensFilterEnabled), 1},
    {"AllowVendorExtensions", Kind::Bool, RY_FIELD(s->allowVendorExtensions), 1},
    {"QZAnimationMode", Kind::Bool, RY_FIELD(s->qzAnimationMode), 0},
    {"UseHires", Kind::Bool, RY_FIELD(s->useHires), 1},
    {"UseHiresPending", Kind::Bool, RY_FIELD(s->useHiresPending), 1},
    {"ForceShaderModel", Kind::Int, RY_FIELD(s->forceShaderModel), 0},
};
constexpr int kWrittenKeys = sizeof kKeys / sizeof kKeys[0];
// A change in the number of keys has to reach the reader too: its 46 entries are these 42,
// Widescreen and the three dropped names.
static_assert(kWrittenKeys == 42);

// A second name for the aspect ratio field. It is accepted when reading but is not in the written
// table.
const Key kWidescreen = {"Widescreen", Kind::Aspect, RY_FIELD(s->aspectRatio), 0};
const Key kDropped[3] = {
    {"BloomMethod", Kind::Dropped, nullptr, 0},
    {"ShadowMethod", Kind::Dropped, nullptr, 0},
    {"SpeedBlurSupported", Kind::Dropped, nullptr, 0},
};

// The reader's 46 keys in table order.
const Key* ReaderKey(int i)
{
    static const Key* order[46];
    // The static initialiser fills the table once, on the first call.
    static const bool built = [] {
        int n = 0;
        for (int k = 0; k < kWrittenKeys; ++k) {
            const char* name = kKeys[k].name;
            if (std::strcmp(name, "AspectRatio") == 0)
                order[n++] = &kWidescreen;
            if (std::strcmp(name, "RingEffectEnabled") == 0)
                continue; // placed after LensFilterEnabled
            order[n++] = &kKeys[k];
            // Adds the skipped RingEffectEnabled. The index k - 1 is right only while that key
            // stands directly before LensFilterEnabled in kKeys.
            if (std::strcmp(name, "LensFilterEnabled") == 0)
                order[n++] = &kKeys[k - 1];
        }
        for (const Key& d : kDropped)
            order[n++] = &d;
        return true;
    }();
    (void)built;
    return order[i];
}

// Passes the target to the ReadKey functions, which get nothing but the parser. It is set only
// while RyParRunCommands runs, so two reads must not overlap.
RySettings* g_reading;

// Stores a key's value as its kind keeps it (a float only for Brightness).
void Store(const Key& key, RySettings* s, int32_t value, float real)
{
    // Dropped keys have no field function, so it must not be called for them.
    void* field = key.field ? key.field(s) : nullptr;
    switch (key.kind) {
    case Kind::Int:
    case Kind::Aspect: *(int32_t*)field = value; break;
    case Kind::Bool: *(uint8_t*)field = value > 0; break;
    case Kind::NonZero: *(uint8_t*)field = value != 0; break;
    case Kind::Float: *(float*)field = real; break;
    case Kind::MotionBlur:
        *(uint8_t*)field = value > 0;
        // The mirror has to change with the flag, here and in SetPostEffects, or the two disagree.
        RyPostEffects.motionBlurMirror = value > 0;
        break;
    case Kind::Dropped: break;
    }
}

// A command entry holds only a name and a function, so each key needs its own function; the
// template index tells it which key it serves.
template <int I>
void ReadKey(RyParser* p)
{
    const Key& key = *ReaderKey(I);
    if (key.kind == Kind::Float) {
        Store(key, g_reading, 0, RyParGetFloatExpr(p));
        return;
    }
    // The number is read even when the next line replaces it, so the parser moves past it.
    int32_t value = RyParGetIntExpr(p);
    // Uses the version as read so far, so FileVersion has to stand before the aspect key, as it
    // does in the written order.
    if (key.kind == Kind::Aspect && g_reading->fileVersion <= 2)
        value = 3; // files before version 3 choose automatically
    Store(key, g_reading, value, 0.0f);
}

template <size_t... I>
constexpr auto MakeCommands(std::index_sequence<I...>)
{
    // One entry more than there are keys: the null pair ends the table.
    return std::array<RyParCommand, sizeof...(I) + 1>{{{nullptr, ReadKey<(int)I>}..., {nullptr, nullptr}}};
}

const RyParCommand* Commands()
{
    // Built once on first use. The names are filled in here at run time because ReaderKey is not a
    // constant expression.
    static std::array<RyParCommand, 47> table = [] {
        auto t = MakeCommands(std::make_index_sequence<46>());
        for (int i = 0; i < 46; ++i)
            t[i].name = ReaderKey(i)->name;
        return t;
    }();
    return table.data();
}

void StoreKeyPath(const RySettings* s, char* out, size_t size)
{
    RyStrFormatS(out, size, "SOFTWARE\\%s", s->storeKeyName);
}

// The "Hires" value of the store, when the key opens and holds it.
void ReadStoreMirror(RySettings* s)
{
    // Without a key name, or with the mirror switched off, the registry is not touched and both
    // flags keep their values.
    if (!s->storeKeyName || !s->storeMirror)
        return;
    char path[1100];
    StoreKeyPath(s, path, sizeof path);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, &key) != 0)
        return;
    DWORD value = 0, type = 0, size = sizeof value;
    // The value must be four bytes long. Exactly 1 means on, so 2 counts as off, and a failed
    // query changes nothing.
    if (RegQueryValueExA(key, "Hires", nullptr, &type, (BYTE*)&value, &size) == 0 && size == sizeof value) {
        s->useHires = value == 1;
        s->useHiresPending = value == 1;
    }
}

void SetPostEffects(uint8_t edgeAA, uint8_t bloom, uint8_t motionBlur, uint8_t dof)
{
    RyPostEffects.edgeAAEnabled = edgeAA;
    RyPostEffects.bloomEnabled = bloom;
    RyPostEffects.motionBlurEnabled = motionBlur;
    RyPostEffects.motionBlurMirror = motionBlur;
    RyPostEffects.dofEnabled = dof;
}

// 0 for 4:3, 2 for 16:10, 1 for 16:9 and wider.
int32_t AspectClass(uint32_t width, uint32_t height)
{
    // 1024x768 is 1.33 and gives 0, 1280x800 is 1.6 and gives 2, and 1920x1080 is 1.78 and gives
    // 1. The callers make sure that height is not zero.
    float ratio = (float)width / (float)height;
    return ratio < 1.55f ? 0 : ratio <= 1.65f ? 2 : 1;
}

void ApplyLimits(RySettings* s)
{
    // The screen size is repaired before the window size, because a missing window size is taken
    // from it.
    if (s->screenWidth <= 0)
        s->screenWidth = RySettingsHw.displayWidth;
    if (s->screenHeight <= 0)
        s->screenHeight = RySettingsHw.displayHeight;
    if (s->windowWidth <= 0)
        s->windowWidth = s->screenWidth;
    if (s->windowHeight <= 0)
        s->windowHeight = s->screenHeight;
    // A rate of 0 is kept; only negative values are replaced.
    if (s->screenRefreshRate < 0)
        s->screenRefreshRate = RySettingsHw.displayRefreshRate;
    auto cap = [](int32_t& v, uint32_t most) {
        // The unsigned comparison also catches negative numbers, which become the maximum: a
        // volume of -1 ends up as 10.
        if ((uint32_t)v > most)
            v = (int32_t)most;
    };
    // Unlike the capped values, one out of range falls back to 0 and not to the highest.
    if ((uint32_t)s->fsaa > 4)
        s->fsaa = 0;
    cap(s->aspectRatio, 3);
    cap(s->textureQuality, 1);
    // Written as a negated range test so that NaN fails it too. Values below the range also become
    // 20, not 0.
    if (!(s->brightness >= 0.0f && s->brightness <= 20.0f))
        s->brightness = 20.0f;
    cap(s->sfxVolume, 10);
    cap(s->musicVolume, 10);
    cap(s->masterVolume, 10);
    cap(s->desiredShadowMethod, 2);
    cap(s->desiredDynamicLightQuality, 2);
    // The allowed values have gaps, so they are listed instead of capped; anything else becomes 0.
    switch (s->forceShaderModel) {
    case 1: case 14: case 2: case 21: case 22: case 3: break;
    default: s->forceShaderModel = 0;
    }
    if (s->shadowMethod > 2)
        s->shadowMethod = 2;
    if (s->dynamicLightQuality > 2)
        s->dynamicLightQuality = 2;
}

} // namespace

// Fills RySettingsHw for RySettingsDefaults and ApplyLimits. The display fields change only when
// the mode query succeeds with a real size; otherwise they keep what they held.
void RySettingsProbeHardware()
{
    CDisplayRef display = GetCurrentDisplay();
    RySettingsHw.videoMemoryBytes = GetDisplayVideoMemory64(display);
    DisplayGPUInfo info;
    GetDisplayGPUInfo(display, info);
    RySettingsHw.adapterVendorId = info.vendorID;
    RySettingsHw.radeonX1000 = DisplayHasRadeonX1000Renderer(display);
    RySettingsHw.chooseDisplayMode = ChooseDisplayMode;
    DisplayModeRecord mode;
    if (DisplayLayerGetCurrentMode(mode) == 0 && mode.width > 0 && mode.height > 0) {
        RySettingsHw.displayWidth = mode.width;
        RySettingsHw.displayHeight = mode.height;
        // Adding a half rounds to the nearest whole rate, so 59.94 becomes 60.
        RySettingsHw.displayRefreshRate = (int32_t)(mode.refresh + 0.5f);
        RySettingsHw.aspectClass = AspectClass((uint32_t)mode.width, (uint32_t)mode.height);
    }
}

void RySettingsInit(RySettings* s, const char* storeKeyName, uint8_t storeMirror, uint8_t noFile)
{
    s->noFile = noFile;
    // An empty path is what makes RyLoadSettings return at once when no file is used.
    s->filePath[0] = 0;
    if (!noFile) {
        RyUserDataPath(s->filePath);
        // Guarantees a terminator before the file name is appended.
        s->filePath[sizeof s->filePath - 1] = 0;
        RyStrCatS(s->filePath, sizeof s->filePath, "pcconfig.txt");
    }
    // Both must be set before the defaults are taken, because those already consult the registry.
    // Only the pointer is kept, so the string has to outlive the settings.
    s->storeKeyName = storeKeyName;
    s->storeMirror = storeMirror;
    RySettingsDefaults(s);
    s->sse2 = __builtin_cpu_supports("sse2") ? 1 : 0;
    RySSE2Enabled = s->sse2;
}

uint8_t RySettingsLoading = 0;

namespace {
bool g_enhancedGraphicsAvailable = true;

void ApplyEnhancedGraphicsAvailability(RySettings* s)
{
    // Only ever turns the flags off. Making the feature available again does not bring back the
    // earlier values.
    if (!g_enhancedGraphicsAvailable)
        s->useHires = s->useHiresPending = 0;
}
} // namespace

void RySetEnhancedGraphicsAvailable(bool available)
{
    g_enhancedGraphicsAvailable = available;
    // Takes effect on the engine's settings at once, without waiting for the next load.
    ApplyEnhancedGraphicsAvailability(&RyEngineSettings);
}

bool RyIsEnhancedGraphicsAvailable()
{
    return g_enhancedGraphicsAvailable;
}

// Works in layers, where a later step overrides an earlier one: the key table, the display, the
// registry value, the online service, the adapter and last the video memory preset.
void RySettingsDefaults(RySettings* s)
{
    const RySettingsHardware& hw = RySettingsHw;
    for (const Key& key : kKeys)
        Store(key, s, (int32_t)key.defaultValue, (float)key.defaultValue);
    if (hw.displayWidth <= 1024) {
        s->screenWidth = hw.displayWidth;
        s->screenHeight = hw.displayHeight;
    }
    s->aspectRatio = hw.aspectClass;
    s->shadowMethod = 2;
    s->dynamicLightQuality = 2;
    s->renderSwitch = 1;

    // Comes after the table, which would overwrite it, and before the hardware rules, which may
    // overrule it.
    ReadStoreMirror(s);
    s->forceShaderModel = 0;
    if (hw.onlineService) {
        s->screenWidth = s->windowWidth = 1024;
        s->screenHeight = s->windowHeight = 768;
        s->screenRefreshRate = 60;
        s->verticalSync = 1;
        s->aspectRatio = 3;
    }
    // A Medium or High preset further down turns the two flags on again, but textureQuality then
    // stays 0.
    if (hw.adapterVendorId == 0x8086) {
        s->textureQuality = 0;
        s->useHires = s->useHiresPending = 0;
    }
    if (hw.radeonX1000) {
        s->screenWidth = s->windowWidth = 1024;
        s->screenHeight = s->windowHeight = 640;
        s->aspectRatio = 2;
        // Returns before the memory preset, so this size is final. 1024x640 is 1.6, which agrees
        // with aspect class 2.
        return;
    }
    uint64_t mib = hw.videoMemoryBytes >> 20;
    // Low and Medium need exactly 128 or 256 MiB, while High starts at 512. A 384 MiB card
    // therefore gets no preset and keeps the values set so far.
    enum { None, Low, Medium, High } preset = mib >= 512 ? High : mib == 256 ? Medium : mib == 128 ? Low : None;
    if (preset == None)
        return;
    uint32_t side = preset == High ? 1265 : preset == Medium ? 1011 : 886;
    // The request is a square that serves as a measure of size. The width and height are read back
    // after the call.
    uint32_t width = side, height = side;
    // A zero height is refused because AspectClass divides by it. If no mode is found, the earlier
    // size stays and the rest of the preset still applies.
    if (hw.chooseDisplayMode && hw.chooseDisplayMode(width, height, 32, 800, 600) && height) {
        s->screenWidth = s->windowWidth = (int32_t)width;
        s->screenHeight = s->windowHeight = (int32_t)height;
        s->aspectRatio = AspectClass(width, height);
    }
    s->verticalSync = 0;
    if (preset == Low) {
        s->useHires = s->useHiresPending = 0;
        s->textureQuality = 0;
        s->fsaa = 0;
        s->shadowsEnabled = 0;
        SetPostEffects(0, 0, 0, 0);
    } else {
        s->useHires = s->useHiresPending = 1;
        s->shadowsEnabled = 1;
        bool high = preset == High;
        // Medium gets edge smoothing and bloom; motion blur and depth of field need High.
        SetPostEffects(1, 1, high, high);
    }
}

void RySettingsRead(RySettings* s)
{
    if (s->noFile)
        return;
    RyParser* p = RyParOpenFile(s->filePath);
    // The second try uses the bare name, relative to the current directory.
    if (!p)
        p = RyParOpenFile("pcconfig.txt");
    // With no file at all, the defaults are written out so that the next start finds one. The
    // availability switch comes first, so the saved flags already follow it.
    if (!p) {
        RySettingsDefaults(s);
        ApplyEnhancedGraphicsAvailability(s);
        RySaveSettings(s);
        return;
    }
    g_reading = s;
    // Keys missing from the file keep the value s already had, which is the default after
    // RySettingsInit.
    RyParRunCommands(p, Commands());
    g_reading = nullptr;
    RyParCloseFile(p);
    // This is where a pending choice takes effect. The registry value read next overrides both
    // flags, and the availability switch comes last so that neither source can turn them back on.
    s->useHires = s->useHiresPending;
    ReadStoreMirror(s);
    ApplyLimits(s);
    ApplyEnhancedGraphicsAvailability(s);
}

void RyLoadSettings(RySettings* s)
{
    if (!s->filePath[0])
        return;
    RySettingsRead(s);
}

void RySaveSettings(RySettings* s)
{
    if (s->noFile || RySettingsHw.onlineService)
        return;
    // Opening for writing empties the old file. If it fails, the registry value is not updated
    // either.
    FILE* out = Pellum::fopen(s->filePath, "w");
    if (!out)
        return;
    for (const Key& key : kKeys) {
        // No null check is needed: the written table has no Dropped keys.
        void* field = key.field(s);
        switch (key.kind) {
        case Kind::Float: std::fprintf(out, "%-28s%f\n", key.name, (double)*(float*)field); break;
        case Kind::Int:
        case Kind::Aspect:
            // The first key is the version, written as 3 whatever was loaded. An old file is thus
            // upgraded on saving, and its aspect ratio is no longer replaced at the next read.
            std::fprintf(out, "%-28s%d\n", key.name, &key == &kKeys[0] ? 3 : *(int32_t*)field);
            break;
        // The remaining kinds are single bytes and are widened to int for printing.
        default: std::fprintf(out, "%-28s%d\n", key.name, (int)*(uint8_t*)field); break;
        }
    }
    if (s->storeKeyName && s->storeMirror) {
        char path[1100];
        StoreKeyPath(s, path, sizeof path);
        HKEY key = nullptr;
        // Opens an existing key and does not create one, so the value is stored only where the key
        // is already present.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_SET_VALUE, &key) == 0) {
            // Widened to four bytes, the size ReadStoreMirror insists on. The pending flag is
            // saved because it is the one meant for the next start.
            DWORD value = s->useHiresPending;
            RegSetValueExA(key, "Hires", 0, REG_DWORD, (const BYTE*)&value, sizeof value);
        }
    }
    std::fclose(out);
}
