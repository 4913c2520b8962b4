/*
 * Brings the engine up from a list of option codes ended by 0. RyInitHardware reads the engine
 * arguments and the options first, since later steps depend on both, then works through threads,
 * Direct3D, files and settings, the window, input, rendering and sound, and ends with two warm-up
 * frames. Much of the rendering and sound set-up runs between RyRenderLock and RyRenderUnlock. The
 * options are kept in RyStartup, and other results go into globals, so a step must come after
 * those whose globals it reads.
 */
#include "ry2api/rycore/ryinithardware.h"

#include "Pellum/GdiObjects.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "platform/shell/KDBMac.h"
#include "ry2api/rycore/ryaccessors.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfiledat.h"
#include "ry2api/rycore/ryfile/ryfiledevice.h"
#include "ry2api/rycore/ryfile/ryfiletm.h"
#include "ry2api/rycore/ryfile/rypath.h"
#include "ry2api/rycore/ryfile/rysoundregistry.h"
#include "ry2api/rycore/ryfilestreamring.h"
#include "ry2api/rycore/rylog.h"
#include "ry2api/rycore/rythreadcontext.h"
#include "ry2api/rynet/rysocket.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryrenderstartup.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryrndr_gen.h"
#include "ry2api/ry3d/ryshadersystem.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/ryentry.h"
#include "ry2api/rycore/ryframe.h"
#include "ry2api/rycore/ryglobals.h"
#include "ry2api/rycore/ryinput.h"
#include "ry2api/rycore/rymainwindow.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rycore/rytimer.h"
#include "ry2api/rycore/ryupdatesystem.h"
#include "ry2api/rycore/ryvideomodes.h"
#include "ry2api/rycore/veziveze.h"
#include "ry2api/rysound3/rysoundsystem.h"

#include <cstring>

RyStartupOptions RyStartup;
char RyTitle[64];
const char* RyTitlePointer = "TitleNotSet";
uint8_t RyBuildId[16];
uint8_t RyTMServer;
const char* RyTMServerAddress;
int32_t RyEngineArgc;
int32_t RyEngineArgPosition;
VeZiVeze* RyOnlineService;
uint8_t RyEngineStarted;
float RyBrightnessFactor = 1.0f;
int32_t RyEffectiveAspectClass;
uint8_t RyBitCount[256];
char RyLocalAddress[16];
int32_t RyD3DResult;

namespace {

// Set on entry to RyInitHardware, so a second call returns at once; RyEngineStarted goes to 1 only
// at the end of it.
bool gStarted;

struct JointPool {
    float* matrices;
    uint8_t* flags;
    uint16_t count;
};
JointPool gJoints;

void SkipWords(va_list values, int count)
{
    for (int i = 0; i < count; ++i)
        (void)va_arg(values, uint32_t);
}

// Step 1: the engine's argument list.
void WalkEngineArguments()
{
    int32_t i = 0;
    // Stops at the count, the table's size or the first null entry, whichever comes first.
    for (; i < RyArgc && i < RY_ARGV_ENTRIES && RyArgv[i]; ++i) {
        if (RyStrICmp(RyArgv[i], "TMSERVER") == 0) {
            // TMSERVER as the last argument is passed over, as no address follows. With game,
            // TMSERVER, host the match at 1 also consumes 2, and the position ends at 3.
            if (i + 1 < RyArgc && i + 1 < RY_ARGV_ENTRIES && RyArgv[i + 1]) {
                RyTMServer = 1;
                RyTMServerAddress = RyArgv[++i];
            }
        }
    }
    RyEngineArgc = RyArgc;
    RyEngineArgPosition = i;
}

void BuildBitCounts()
{
    for (int k = 0; k < 256; ++k) {
        int n = 0;
        // 13 is 1101 in binary, so entry 13 becomes 3.
        for (int b = k; b; b >>= 1)
            n += b & 1;
        RyBitCount[k] = uint8_t(n);
    }
}

void BuildJointPool(uint32_t count)
{
    gJoints.count = uint16_t(count);
    gJoints.matrices = static_cast<float*>(RyMemAlloc(0, count * 48u, 16, "JointMatrices"));
    gJoints.flags = static_cast<uint8_t*>(RyMemAlloc(0, count ? count : 1, 4, "JointFlags"));
}

// The sound parameter table: made when code 6 names a live array and its
// count, then filled from it and handed to the sound thread.
void SoundParamsSetUp(const RyStartupOptions& o)
{
    RySoundParamTable& table = RySoundParams;
    const int32_t count = int32_t(o.soundParamCount);
    // A table is made only for a live array whose count is above 0 and differs from the present
    // one.
    if (o.sound[0] && o.soundParams && count > 0 && count != table.count) {
        const size_t bytes = size_t(count) * sizeof(int16_t);
        if (auto* values = static_cast<int16_t*>(RyMemAlloc(0, uint32_t(bytes), 16, "SoundParams"))) {
            std::memset(values, 0, bytes);
            table.values = values;
            table.live = o.soundParams;
            table.count = count;
        }
    }
    if (!table.values)
        return;
    // The copy comes before the wake, so the values are current when RySoundThreadWake runs.
    std::memcpy(table.values, table.live, size_t(table.count) * sizeof(int16_t));
    RySoundThreadWake();
    RySoundOutputUpdate();
    RySfxUpdate();
}

// The order is fixed: RyBeginFrame refuses a second frame until the system update has closed the
// first, so without RyUpdateSystem the next begin would return 0.
void WarmUpFrame()
{
    RyBeginFrame();
    RyRenderViews();
    RyUpdateSystem();
}

} // namespace

// Reads codes and their values until code 0. Each type must match what the caller passed, as
// va_arg cannot check it and a mismatch can put later reads out of step.
void RyStartupOptionsRead(RyStartupOptions* o, int code, va_list values)
{
    for (; code != 0; code = va_arg(values, int)) {
        // A code outside 0 to 94 takes no value with it; the next int is read as a code.
        if (code > 94 || code < 0)
            continue;
        switch (code) {
        case 1: o->fileSystemArgument = va_arg(values, uint32_t); break;
        case 4: o->frameBufferBytes = va_arg(values, uint32_t); break;
        // Codes 6 and 21 write the same switch, so when both appear the later one decides whether
        // sound is set up.
        case 6:
            o->soundWanted = 1;
            o->sound[0] = va_arg(values, uint32_t);
            o->sound[1] = va_arg(values, uint32_t);
            o->soundParams = va_arg(values, const int16_t*);
            o->soundParamCount = va_arg(values, uint32_t);
            break;
        case 7:
            o->soundOptions34[0] = va_arg(values, uint32_t);
            o->soundOptions34[1] = va_arg(values, uint32_t);
            break;
        case 10: case 11: case 12: case 13: o->padRecords[code - 10] = va_arg(values, void**); break;
        case 16: SkipWords(values, 3); break;
        case 19: o->textureCapacity = va_arg(values, uint32_t); break;
        case 21:
            SkipWords(values, 2);
            (void)va_arg(values, const void*);
            SkipWords(values, 1);
            o->soundWanted = 0;
            break;
        case 29: o->soundFirst = va_arg(values, uint32_t); break;
        case 30: o->materialCount = va_arg(values, uint32_t); break;
        case 40: o->title = va_arg(values, const char*); break;
        case 41: o->titlePointer = va_arg(values, const char*); break;
        case 42: o->settingsKey = va_arg(values, const char*); break;
        case 43: o->company = va_arg(values, const char*); break;
        case 44: o->game = va_arg(values, const char*); break;
        case 45: o->buildId = va_arg(values, const uint8_t*); break;
        case 46: o->userDataRoot = va_arg(values, uint32_t); break;
        case 47: {
            const uint32_t v = va_arg(values, uint32_t);
            if (v)
                o->engineWord47 = v;
            break;
        }
        case 54: o->window = va_arg(values, HWND); break;
        case 56: o->soundOption6 = va_arg(values, uint32_t); break;
        case 62: o->jointCount = va_arg(values, uint32_t); break;
        case 69: o->textureFlag = va_arg(values, uint32_t) == 1; break;
        case 76: case 77: o->flags7677[code - 76] = va_arg(values, uint32_t) != 0; break;
        case 78: o->occluders = va_arg(values, uint32_t); break;
        case 82: o->padUpdateMode = va_arg(values, uint32_t); break;
        case 83: o->settingsThird = va_arg(values, uint32_t) == 1; break;
        case 84: o->suffixSelector = va_arg(values, uint32_t); break;
        case 85: o->iconId = va_arg(values, uint32_t); break;
        case 86: o->settingsFourth = va_arg(values, uint32_t) == 1; break;
        // Takes no value; its presence is the whole option.
        case 87: o->skipInstanceCheck = 1; break;
        case 88: o->frameCapture = va_arg(values, uint32_t); break;
        case 90: o->input90 = va_arg(values, uint32_t); break;
        case 91: o->input91 = va_arg(values, uint32_t); break;
        // A float passed through an ellipsis arrives as a double and has to be read as one.
        case 94: o->renderScale = float(va_arg(values, double)); break;
        case 5: case 17: case 23: case 26: case 28: case 49: SkipWords(values, 2); break;
        case 8: case 9: case 14: case 15: case 22: case 31: case 32: case 38: case 39: case 55: case 57:
        case 58: case 60: case 61: case 67: case 79: case 81: case 92:
            break;
        default: SkipWords(values, 1); break; // the ignored one-word codes
        }
    }
}

void RyShaderModelLimit()
{
    // The cap has to come before the two values derived from it. Level 6 without useHires becomes
    // 2 and leaves RyShaderModel3 false; with useHires it stays 6 and makes it true.
    if (!RyEngineSettings.useHires && RyShaderModelLevel > 2)
        RyShaderModelLevel = 2;
    RyShaderModel3 = RyShaderModelLevel > 5;
    // The render core, its materials and the shader builder read the level
    // the device was found to have.
    ryShaderLevel = RyShaderModelLevel;
}

// Turns the brightness setting into a factor, with 10 as the neutral point. In terms of x, the
// slope of f is about 0.4 below it and 0.2 above: 0 gives f = 0.6 and a factor of about 1.67,
// while 20 gives f = 1.2 and about 0.83.
float RyBrightnessFactorOf(float brightness)
{
    const float x = brightness / 10.0f;
    float f;
    if (x < 1.0f) {
        // The bits are copied so that k is exactly this float just under 0.2; the other branch
        // uses one slightly larger.
        const uint32_t bits = 0x3E4CCCCCu;
        float k;
        std::memcpy(&k, &bits, sizeof k);
        f = 1.0f + (1.0f - x) * k * -2.0f;
    } else {
        const uint32_t bits = 0x3E4CCCD0u;
        float k;
        std::memcpy(&k, &bits, sizeof k);
        f = 1.0f + (x - 1.0f) * k;
    }
    // Both ends are cut off before dividing, which keeps the factor within 0.5 to 2 and the
    // divisor away from 0.
    if (f >= 2.0f)
        return 0.5f;
    if (f <= 0.5f)
        return 2.0f;
    return 1.0f / f;
}

// The first code is a named argument because va_start is given it as its anchor. Both paths return
// 1; a window that could not be made shows as a quit request instead.
int RyInitHardware(int firstCode, ...)
{
    if (gStarted)
        return 1;
    gStarted = true;

    WalkEngineArguments();
    RyOnlineService = new VeZiVeze;

    RyStartupOptions options;
    va_list values;
    va_start(values, firstCode);
    RyStartupOptionsRead(&options, firstCode, values);
    va_end(values);
    RyStartup = options;

    RyStrCpyS(RyTitle, sizeof RyTitle, options.title ? options.title : "");
    RyStrCpyS(RyEngineState.title, sizeof RyEngineState.title, RyTitle);
    RySkipInstanceCheck = options.skipInstanceCheck;

    RyMemPushContext("RyInitHardware");
    RyThreadInitMain();
    RyThreadTlsCreate();
    RyRenderThreadStart();
    RySocketGetLocalAddress(RyLocalAddress);
    // The identity needs both names. Code 41 is applied further down, so its pointer replaces the
    // title set here.
    if (options.company && options.game) {
        RyUserDataSetIdentity(options.company, options.game, int(options.userDataRoot));
        RyTitlePointer = options.title;
    }

    // The compiler's helpers start while the device and the window are made.
    RyShaderCompilerStart();
    RyDirect3DInit(&RyD3D);
    if (RyTMServer)
        RyFileTMEnable(RyTMServerAddress, RyFileTMConnect);
    if (!RyFileSystemIsSetUp())
        RyFileSystemInit(options.fileSystemArgument);
    RyThreadInitFileSync();
    RyTimerInit();
    RySettingsInit(&RyEngineSettings, options.settingsKey, options.settingsThird, options.settingsFourth);
    RySettingsRead(&RyEngineSettings);
    RyResSuffixTableInit(0);
    {
        const int64_t size = RyFileDeviceFileSize(RyFileDeviceFind("__DISC__"), "__DISC__");
        RyDiscOrder = size > 0 ? 1 : 0;
    }
    // The game's archives, when there are any, serve as the default device.
    if (RyFileDeviceDat* archives = RyFileDeviceDatCreate(1)) {
        RyFileDeviceRegister(archives);
        RyFileSetCurrentDevice(archives);
    }
    RySoundRegistryInit();
    RyDetectSystemLanguage();
    RyShaderModelCheck();

    if (options.buildId)
        std::memcpy(RyBuildId, options.buildId, sizeof RyBuildId);
    if (options.titlePointer)
        RyTitlePointer = options.titlePointer;

    if (RySettingsHw.radeonX1000) {
        // Tested before useHires is cleared, since textureQuality drops to 0 only if it was on.
        // The block precedes RyShaderModelLimit, which reads useHires.
        if (RyEngineSettings.useHires)
            RyEngineSettings.textureQuality = 0;
        RyEngineSettings.useHires = 0;
        RyEngineSettings.useHiresPending = 0;
        RySaveSettings(&RyEngineSettings);
    }
    RyShaderModelLimit();

    // A window from the options wins over one already in RyMainWindow; a new one is created when
    // neither exists.
    HWND adopt = options.window ? options.window : RyMainWindow;
    const int windowMade = adopt ? RyAdoptWindow(adopt, RyShowCommand)
                                 : RyCreateMainWindow(RyInstance, RyShowCommand, int(options.iconId));
    if (!windowMade)
        KDBMac::RequestQuit();

    RyVertexFormatsInit();
    RyTexInit(options.textureCapacity);
    RyShaderModelCheck();
    // An id of 0 or below means no lock yet, so an existing one is reused.
    if (ryRenderLockId <= 0)
        ryRenderLockId = RyCriticalSectionCreate();

    RyVideo.d3d = RyD3D.d3d;
    // Borrowed by address, so later changes to the parameters in RyD3D are seen here too.
    RyVideo.presentParameters = &RyD3D.presentParameters;
    RyVideo.windowed = 1;
    RyVideoModesBuild(&RyVideo);
    RyInputInit(RyMainWindow, RyInstance);
    RyLogInit(&RyEngineLog);

    {
        // input91 picks 10 over 11, and input90 adds the device two above it: with both set, 10
        // and 12 are enabled; with neither, just 11. The 0 in the second slot fails the range test
        // and is skipped.
        const int32_t first = options.input91 ? 10 : 11;
        int32_t devices[2] = {first, options.input90 ? first + 2 : 0};
        bool enabled = false;
        for (int32_t d : devices)
            if (d >= 10 && d <= 13) {
                RyInputEnableDevice(d);
                enabled = true;
            }
        if (!enabled)
            RyInputEnableDevice(RyInputMouseType() == 0 ? 10 : 11);
        RyInputSetSelection(uint8_t(options.input91), uint8_t(options.input90));
    }

    RyRenderLock();
    RyEffectiveAspectClass =
        RyEngineSettings.aspectRatio == 3 ? RyD3D.desktopAspectClass : RyEngineSettings.aspectRatio;
    RyBrightnessFactor = RyBrightnessFactorOf(RyEngineSettings.brightness);
    SetCursor(nullptr);
    if (RyD3D.device)
        RyD3DResult = RyD3D.device->ShowCursor(FALSE);
    RyMtlDisplayInit(int32_t(options.materialCount));

    void* shaderManager = RyMemAlloc(0, RY_SHADER_MANAGER_BYTES, 16, "ShaderManager");
    uint32_t sourceLength = 0;
    const char* source = RyBuiltInShaderSource(&sourceLength);
    RyShaderManagerCreate(shaderManager, source, sourceLength);
    RyMeshSystemInit();

    RyMtlPoolInit(int32_t(options.materialCount));
    RyTimerInit();
    // The size has a floor of 4 MiB: asking for 1 MiB gives 4, asking for 8 gives 8.
    const uint32_t frameBytes = options.frameBufferBytes > 0x400000u ? options.frameBufferBytes : 0x400000u;
    RyFrameBuffersCreate(frameBytes);
    if (!RyFrameScratchMemory.base[0])
        RyFrameScratchCreate(&RyFrameScratchMemory, frameBytes);
    // The first frame records into the first half.
    RyFrameMemorySet(&RyFrameScratchMemory.current, RyFrameScratchMemory.end);
    RyMtlSetupD();
    RyMtlSetupA();
    RyPostFiltersCreate(0xFFFFFFFFu);
    RyFlatPrimInit();
    RyRenderStateReset();

    RyBuiltInFont = RyBuiltInFontLoad();

    RyRenderSetCreate(24);
    const int32_t key[5] = {0, 2, 0, 2, 0};
    RyDynMtlCreate(key, 0, 32767, 0);

    BuildBitCounts();
    BuildJointPool(options.jointCount);
    if (rySceneLockId <= 0)
        rySceneLockId = RyCriticalSectionCreate();

    if (options.soundWanted) {
        RySoundInit(int32_t(options.soundFirst), 1, options.sound[0], 2, options.sound[1], 3,
                    options.soundOptions34[0], 4, options.soundOptions34[1], 6, options.soundOption6, 0);
        SoundParamsSetUp(options);
    }

    RyQFntSetMode(0);
    RyPadRecordsInit(options.padRecords);

    if (options.occluders) {
        for (RyOccluderSet& set : RyOccluderSets)
            RyMtlSetupB(&set, int32_t(options.occluders));
        // The pointers are set before the two flags that let RyBeginFrame swap the sets, so the
        // first warm-up frame already has two sets to exchange.
        RyOccluderTested = &RyOccluderSets[0];
        RyOccluderOther = &RyOccluderSets[1];
        RyOccluderValues[0] = 0.3f;
        RyOccluderValues[1] = -1.0f;
        RyOccluderSetsMade = 1;
        RyOcclusionSwitch = 1;
    }
    RyMtlSetupC();
    RyDefaultMaterialCreate(RyDefaultTextureLoad());
    // Pairs with RyRenderLock above; there is no return between them, and one added there would
    // have to unlock first.
    RyRenderUnlock();

    if (options.frameCapture)
        RyCapturePrepare();
    RyBgProcInit();
    RyStartupMaterialsCreate();
    RyRenderTargetCreate();

    for (int frame = 0; frame < 2; ++frame)
        WarmUpFrame();

    // Clears flags 0 to 14, dropping what the warm-up frames may have set there, and leaves flag
    // 15 alone. Flag 0 is raised afterwards, as the loop would wipe it.
    for (int i = 0; i < 15; ++i)
        RySetRenderFlag(i, 0);
    RySetRenderFlag(0, 1);
    RyScratchReset();
    RyScratchWordsReset();
    RyEngineStarted = 1;
    return 1;
}
