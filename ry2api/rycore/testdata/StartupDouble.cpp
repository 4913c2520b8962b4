/*
 * Supplies link-time replacements for the shell, render, sound, input and online-service functions
 * that start-up and the frame loop call. Most of them append their name to one shared log, so a
 * test can reset it, run the code and compare the order of calls. A few also return values the
 * test put in the log beforehand, or record state at the moment of the call. Some stay silent and
 * leave no trace in the call list.
 */
#include "ry2api/rycore/testdata/StartupDouble.h"

#include "gameapi/framework/GameFrameworkRun.h"
#include "platform/foundation/strings/CString.h"
#include "platform/shell/KDBMac.h"
#include "platform/shell/ShellEngineServices.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryoccluder.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryrenderstartup.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryrenderthread_gen.h"
#include "ry2api/ry3d/ryrndr_gen.h"
#include "ry2api/ry3d/ryshadersystem.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryframetimer.h"
#include "ry2api/rycore/ryinput.h"
#include "ry2api/rycore/veziveze.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rysound3/rysoundsystem.h"

#include <algorithm>

namespace ry::test {

StartupDoubleLog& StartupDouble()
{
    // A function-local static is built at first use, so a call made while other globals are still
    // being constructed already finds a valid log.
    static StartupDoubleLog log;
    return log;
}

void StartupDoubleReset()
{
    // Assigns a fresh value to the same object, so references to the log stay valid, but the
    // inputs a test has set, such as key names, are cleared too. Set them after the reset.
    StartupDouble() = StartupDoubleLog{};
}

// Filters the log down to the given names, keeping call order and repeats. With calls A, B, A, C
// and names C and A, the result is A, A, C; the order of the names does not matter.
std::vector<std::string> StartupCallsAmong(const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const std::string& call : StartupDouble().calls)
        if (std::find(names.begin(), names.end(), call) != names.end())
            out.push_back(call);
    return out;
}

} // namespace ry::test

using ry::test::StartupDouble;

namespace {
void Note(const char* name)
{
    // Appends without a lock, so noted functions must not run on two threads at once.
    StartupDouble().calls.emplace_back(name);
}
} // namespace

// Shell.
namespace KDBMac {
void RequestQuit()
{
    // Counted apart from the call list, so a test can check the number of requests without
    // searching the names.
    ++StartupDouble().quitRequests;
    Note("RequestQuit");
}
} // namespace KDBMac
int SetGameWindow(WindowRef, int)
{
    Note("SetGameWindow");
    return 0;
}
CString& GetPreferredLocalisationIndex(CString& out, CMacGame*, int)
{
    // Read at the time of the call, so a test must set the localisation before the code asks for
    // it.
    out = CString(StartupDouble().localisation.c_str());
    return out;
}

// Render core.
int ryRenderLockId;
// These globals have to be defined here because the code under test refers to them directly; they
// hold no behaviour of their own.
int rySceneLockId;
int ryMeshReleaseLockId;
std::atomic<int32_t> ryFramesInProgress;
RYDEVICE ryDeviceRecord;
RyDisplayDevice ryDisplayDevice;
uint8_t ryThreadedRender = 1;
void RyRenderThreadStart() { Note("RyRenderThreadStart"); }
void RyRenderThreadSync() { Note("RyRenderThreadSync"); }
void RyRenderKick() { Note("RyRenderKick"); }
void RyGLContextAcquire() { Note("RyGLContextAcquire"); }
void RyGLContextRelease() { Note("RyGLContextRelease"); }
void RyRenderLock() { Note("RyRenderLock"); }
void RyRenderUnlock() { Note("RyRenderUnlock"); }
void RyViewFrameBegin() { Note("RyViewFrameBegin"); }
void RyFrameMemorySet(uint8_t**, uint8_t*) { Note("RyFrameMemorySet"); }
void RyTexInit(uint32_t) { Note("RyTexInit"); }
bool RyDeviceCreateOrReset(RYDEVICE*, int)
{
    // The logged name is shorter than the function's, and an expected call list has to use this
    // spelling.
    Note("RyDeviceCreate");
    // Creation fills in the parameters of the display record, so code that runs afterwards finds a
    // windowed device with two back buffers.
    ryDisplayDevice.presentParameters.Windowed = 1;
    ryDisplayDevice.presentParameters.BackBufferCount = 2;
    return true;
}
void RyRenderViews() { Note("RyRenderViews"); }

void RyVertexFormatsInit() { Note("RyVertexFormatsInit"); }
void RyMtlDisplayInit(int32_t) { Note("RyMtlDisplayInit"); }
void RyMtlPoolInit(int32_t) { Note("RyMtlPoolInit"); }
void RyFrameBuffersCreate(uint32_t) { Note("RyFrameBuffersCreate"); }
void RyMtlSetupD() { Note("RyMtlSetupD"); }
void RyMtlSetupA() { Note("RyMtlSetupA"); }
void RyMtlSetupB(RyOccluderSet* set, int32_t n)
{
    Note("RyMtlSetupB");
    // The capacity is stored for later readers of the set; the pointer must not be null.
    set->capacity = n;
}
void RyMtlSetupC() { Note("RyMtlSetupC"); }
void RyFlatPrimInit() { Note("RyFlatPrimInit"); }
void RyRenderStateReset() { Note("RyRenderStateReset"); }
void* RyRenderSetCreate(int32_t)
{
    Note("RyRenderSetCreate");
    // Callers get null, so the code under test must not use the result as a real object.
    return nullptr;
}
void* RyDynMtlCreate(const int32_t*, int32_t, int32_t, int32_t)
{
    Note("RyDynMtlCreate");
    return nullptr;
}
void RyStartupMaterialsCreate() { Note("RyStartupMaterialsCreate"); }
void RyRenderTargetCreate() { Note("RyRenderTargetCreate"); }
void RyTexResizeRequestsFlush() { Note("RyTexResizeRequestsFlush"); }
int RyDeferredReleaseUpdate()
{
    Note("RyDeferredReleaseUpdate");
    return 1;
}
void RyRenderViewRequestsClear() { Note("RyRenderViewRequestsClear"); }
void RySpecialVertexUpdate() { Note("RySpecialVertexUpdate"); }
void RyDrawOverlays() { Note("RyDrawOverlays"); }
int32_t RyQFntSetMode(int32_t) { Note("RyQFntSetMode"); return 0; }
RyQFnt* RyBuiltInFontLoad()
{
    Note("RyBuiltInFontLoad");
    // Only the address matters: it is a non-null, stable handle that must never be read as a font.
    static int font;
    return reinterpret_cast<RyQFnt*>(&font);
}
int32_t RyDefaultTextureLoad()
{
    Note("RyDefaultTextureLoad");
    return 0;
}
void RyDefaultMaterialCreate(int32_t) { Note("RyDefaultMaterialCreate"); }

void RyShaderManagerCreate(void*, const char*, uint32_t) { Note("RyShaderManagerCreate"); }
// Leaves no entry in the log, so a test cannot check its place in the order.
void RyShaderCompilerStart() {}
// Reports an empty source: the length is set to 0 and the pointer is null, and nothing is logged.
const char* RyBuiltInShaderSource(uint32_t* length)
{
    *length = 0;
    return nullptr;
}
void RyPostFiltersCreate(uint32_t) { Note("RyPostFiltersCreate"); }
void RyMeshSystemInit() { Note("RyMeshSystemInit"); }
void RyDisplayListSwap() { Note("RyDisplayListSwap"); }
void RyMeshEndFrame() { Note("RyMeshEndFrame"); }

// Sound.
void RySoundInit(int32_t, ...) { Note("RySoundInit"); }
void RySoundPauseAll() { Note("RySoundPauseAll"); }
void RySoundResumeAll() { Note("RySoundResumeAll"); }
void RySfxUpdate() { Note("RySfxUpdate"); }
void RyCaptureFrame() { Note("RyCaptureFrame"); }
void RyCapturePrepare() { Note("RyCapturePrepare"); }
RySoundParamTable RySoundParams;
void RySoundThreadWake() { Note("RySoundThreadWake"); }
void RySoundOutputUpdate() { Note("RySoundOutputUpdate"); }

// Input.
void RyInputInit(HWND, HINSTANCE) { Note("RyInputInit"); }
void RyInputEnableDevice(int32_t) { Note("RyInputEnableDevice"); }
int32_t RyInputMouseType() { return 0; }
void RyInputSetSelection(uint8_t, uint8_t) {}
void RyPadRecordsInit(void** const[4]) { Note("RyPadRecordsInit"); }
void RyPadUpdate()
{
    Note("RyPadUpdate");
    // Captures the frame time as the pads are updated, which lets a test verify that the clock was
    // advanced before this call and not after it.
    ry::test::StartupDouble().padFrameTime = RySystem.frameTime;
}
void RyPadReadPrimary() {}
void RyPadInputLatch() { Note("RyPadInputLatch"); }
uint8_t* RyKeyboardRead()
{
    Note("RyKeyboardRead");
    // Static storage starts zeroed, so every key reads as up, and the buffer outlives the call.
    // Writes through the pointer would persist, since the reset does not clear it.
    static uint8_t keys[256];
    return keys;
}
int32_t RyKeyCodeTranslate(int32_t, int32_t, int32_t keyCode)
{
    return keyCode; // the tests name keys by their own codes
}
bool RyKeyCodeHasPlatformKey(int32_t keyCode)
{
    // Negative codes are the ones without a platform key.
    return keyCode >= 0;
}
void RyKeyNameQuery(int32_t platformKeyCode, CString& out)
{
    const auto& names = StartupDouble().keyNames;
    // The code is an index into the test's names. With names "" and "A", code 1 gives A, while 0
    // (empty), 2 (past the end) and -1 all give UNKNOWN. The sign is tested before the cast, which
    // would turn -1 into a huge index.
    if (platformKeyCode >= 0 && size_t(platformKeyCode) < names.size() && !names[size_t(platformKeyCode)].empty())
        out = CString(names[size_t(platformKeyCode)].c_str(), -1, kCFStringEncodingUTF8);
    else
        out = CString("UNKNOWN");
}

// The online-service object (the shell's on this platform).
int VeZiVeze::Start() { return 0; }
void VeZiVeze::Idle() {}
// A constant 0 means the service never asks the frame loop to quit.
int VeZiVeze::MustQuit() { return 0; }
int VeZiVeze::IsSystemOverlayShowing() { return 0; }
void VeZiVeze::Notify() {}
void VeZiVeze::Stop() {}
