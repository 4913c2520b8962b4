#pragma once

#include "host/cf/MacTypes.h"

#include <cstdint>

// The platform hooks the engine and the game call: quitting, scoped guards
// over the engine's critical sections, the brightness correction, movies,
// folder creation and a few constant answers.
namespace KDBMac {

// Any thread: asks the main thread to quit at its next look.
void RequestQuit();
// The same request, under the engine's other name for it.
void RequestQuitFromEngine();
bool IsQuitRequested();
// Main thread, once per framework frame: runs the quit sequence once after
// a request.
void QuitIfRequested();

// Leaves its engine critical section (an index below 1 is none) when it goes.
class ScopedCriticalSection {
public:
    explicit ScopedCriticalSection(int32_t index = 0) : fIndex(index) {}
    ScopedCriticalSection(const ScopedCriticalSection&) = delete;
    ScopedCriticalSection& operator=(const ScopedCriticalSection&) = delete;
    virtual ~ScopedCriticalSection();

    int32_t GetIndex() const { return fIndex; }

protected:
    int32_t fIndex;
};

// Holds the game framework listeners' critical section for its scope.
class ScopedGameFrameworkListenerCS : public ScopedCriticalSection {
public:
    ScopedGameFrameworkListenerCS();
};

// The factor the engine multiplies into its display brightness: the setting
// "KDBBrightnessCorrection" under the game's settings key, else 0.81818.
double GetBrightnessCorrection();
constexpr double kDefaultBrightnessCorrection = 0.81818;

// Plays "<current folder>:Movies:<name>.m4v" over the main window; nothing
// when the file or the window is missing.
void PlayMovie(const char* name);

// Creates a folder given by a Windows-style path; the first argument is not used.
int32_t CreateFolderHook(void* unused, const char* path);

// Constant answers in place of Windows behaviour.
void SceneTextureHook();          // called by the scene and texture code; nothing
int32_t GpuStatus();              // stored by the renderer on NVIDIA (4318): -3
int32_t AtiGpuStatus();           // used by the renderer on ATI (4098): -1
const char* PlatformDescription(); // the renderer's warning text: none

} // namespace KDBMac

// The engine's names for two of the hooks.
double RyGetBrightnessCorrection();
// Called by the program entry; 0 without effect.
UInt32 SetThreadExecutionState(UInt32 flags);
