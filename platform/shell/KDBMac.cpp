// The platform hooks of the engine and the game.
#include "platform/shell/KDBMac.h"

#include "Pellum/Win32FileSystem.h"
#include "Pellum/Win32Registry.h"
#include "Pellum/WinUser.h"
#include "gameapi/framework/GameFrameworkQuit.h"
#include "gameapi/gui/ISerialise.h"
#include "host/events/EventLoop.h"
#include "platform/foundation/files/CFile.h"
#include "host/qd/QuickDraw.h"
#include "platform/media/movies/MoviePlayback.h"
#include "platform/shell/CMacGame.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ryfmv/ryfmv.h"
#include "ry2api/rycore/rylistenercs.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rycore/veziveze.h"
#include "ry2api/rysound3/rysound.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// Set on engine threads, read on the main thread; never cleared.
std::atomic<bool> gQuitRequested{false};
// The quit sequence runs at most once.
std::atomic<bool> gQuitSequenceRun{false};

} // namespace

namespace KDBMac {

void RequestQuit()
{
    gQuitRequested.store(true, std::memory_order_release);
}

void RequestQuitFromEngine()
{
    RequestQuit();
}

bool IsQuitRequested()
{
    return gQuitRequested.load(std::memory_order_acquire);
}

void QuitIfRequested()
{
    if (!IsQuitRequested() || gQuitSequenceRun.exchange(true))
        return;
    RyStopAllVoices();
    RyRunPendingStreamJobs();
    RyStreamLock();
    RyWaitRenderHandle();
    RySaveSettings(&RyEngineSettings);
    GameFrameworkSetQuitFlag();
    RyStreamUnlock();
    // The loop ends once the game's entry has returned.
    host::events::QuitApplicationLoop();
    RyQuitting = 1;
}

ScopedCriticalSection::~ScopedCriticalSection()
{
    if (fIndex >= 1)
        RyCriticalSectionLeave(fIndex);
}

ScopedGameFrameworkListenerCS::ScopedGameFrameworkListenerCS()
    : ScopedCriticalSection(FrameworkListenerCSIndex.load())
{
    if (fIndex >= 1)
        RyCriticalSectionEnter(fIndex, 1);
}

double GetBrightnessCorrection()
{
    double correction = kDefaultBrightnessCorrection;
    CMacGame* game = CMacGame::GetInstance();
    const char* key = game ? game->GetStringProperty(FourCharCodeOf("regk")) : nullptr;
    if (key && RegValueExists(HKEY_CURRENT_USER, key, "KDBBrightnessCorrection")) {
        UInt8 bytes[8];
        DWORD size = sizeof bytes;
        // Only an 8-byte value is a double; a shorter one would leave bytes unread.
        if (RegQueryData(HKEY_CURRENT_USER, key, "KDBBrightnessCorrection", bytes, &size) && size == sizeof bytes) {
            // Stored as a little-endian IEEE double.
            uint64_t bits = 0;
            for (int i = 7; i >= 0; --i)
                bits = (bits << 8) | bytes[i];
            std::memcpy(&correction, &bits, sizeof correction);
        }
    }
    return correction;
}

void PlayMovie(const char* name)
{
    if (!name)
        return;
    char directory[1024];
    const DWORD length = GetCurrentDirectoryA(sizeof directory, directory);
    if (length == 0 || length >= sizeof directory)
        return;
    // Its own buffer: a path that does not fit is no movie.
    char path[1024];
    const int written = std::snprintf(path, sizeof path, "%s:Movies:%s.m4v", directory, name);
    if (written < 0 || size_t(written) >= sizeof path)
        return;
    const CFile file(CString(path), kCFURLHFSPathStyle);
    CMacGame* game = CMacGame::GetInstance();
    if (!file.Exists() || !game || !game->GetMainWindow())
        return;
    Rect bounds = {0, 0, 0, 0};
    if (!GetPortBounds(GetWindowPort(game->GetMainWindow()), &bounds)) {
        // A window drawn through OpenGL has no QuickDraw port: its port
        // rectangle is its content, from its origin.
        int width = 0, height = 0;
        SDL_GetWindowSize(Pellum_SDLWindow(game->GetMainWindow()), &width, &height);
        bounds = Rect{0, 0, SInt16(std::clamp(height, 0, 32767)), SInt16(std::clamp(width, 0, 32767))};
    }
    RyRenderLock();
    PlayMovieFile(file, game->GetMainWindow(), bounds, false, &MoviePlayerContinueTest, game->GetGLContext());
    RyRenderUnlock();
}

int32_t CreateFolderHook(void*, const char* path)
{
    return CreateDirectoryA(path, nullptr);
}

void SceneTextureHook() {}

int32_t GpuStatus()
{
    return -3;
}

int32_t AtiGpuStatus()
{
    return -1;
}

const char* PlatformDescription()
{
    return nullptr;
}

} // namespace KDBMac

double RyGetBrightnessCorrection()
{
    return KDBMac::GetBrightnessCorrection();
}

UInt32 SetThreadExecutionState(UInt32)
{
    return 0;
}

// The online service does nothing here.
int VeZiVeze::Start()
{
    return 0;
}
void VeZiVeze::Idle() {}
int VeZiVeze::MustQuit()
{
    return 0;
}
int VeZiVeze::IsSystemOverlayShowing()
{
    return 0;
}
void VeZiVeze::Notify() {}
void VeZiVeze::Stop() {}

ISerialiseList::~ISerialiseList()
{
    DeleteAll();
}
