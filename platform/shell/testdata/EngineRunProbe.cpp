// Linked into the application beside the game's entry: a watcher that, once
// the engine runs frames, posts SDL's window-close event for the main window
// (after RY_PROBE_CLOSE_AFTER frames, 5 by default), or SDL's quit event with
// RY_PROBE_REQUEST=quit. What it saw goes to standard output.
#include "Pellum/WinUser.h"
#include "gameapi/framework/GameFramework.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/shell/KDBMac.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/ryinithardware.h"
#include "ry2api/rycore/rymainwindow.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryupdatesystem.h"
#include "ry2api/rycore/rywindowproc.h"

#include <SDL2/SDL.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

// The plain framework stands in for the game's framework object: built at
// load, it sets the global pointer the game's entry runs.
static GameFramework gPlainGameFramework;

namespace {

std::string ThreadNames()
{
    std::string names;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            names += "[" + name + "]";
        }
        closedir(tasks);
    }
    return names;
}

std::atomic<uint32_t> gFramesAtClose{0};

void Report()
{
    std::printf("exit: frames=%u quitting=%d quit-requested=%d\n", RySystem.frameCounter, RyEngineQuitting.load(),
                KDBMac::IsQuitRequested());
    std::fflush(stdout);
}

void Watch()
{
    const char* text = std::getenv("RY_PROBE_CLOSE_AFTER");
    const uint32_t frames = text ? uint32_t(std::atoi(text)) : 5u;
    for (int waited = 0; waited < 60000; waited += 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!RyEngineStarted || RySystem.frameCounter < frames + 2)
            continue;
        SDL_Window* window = Pellum_SDLWindow(Pellum_GetMacWindow(RyMainWindow));
        std::printf("engine running: window=%d d3d=%d device=%d class=%s title=[%s]\n", RyMainWindow != nullptr,
                    RyD3D.d3d != nullptr, RyD3D.device != nullptr, RyMainWindowCreated ? "VendrelWindow" : "none",
                    window ? SDL_GetWindowTitle(window) : "");
        std::printf("threads: %s\n", ThreadNames().c_str());
        SDL_Event event{};
        const char* request = std::getenv("RY_PROBE_REQUEST");
        if (request && std::string(request) == "signal") {
            // The test sends the quit signal itself once it reads this.
            std::printf("frames running\n");
            std::fflush(stdout);
            return;
        }
        const bool suspend = request && std::string(request) == "suspend";
        const bool quit = suspend || (request && std::string(request) == "quit");
        if (suspend) {
            // Focus goes away and comes back, as the window system reports it.
            SDL_Event focus{};
            focus.type = SDL_WINDOWEVENT;
            focus.window.windowID = window ? SDL_GetWindowID(window) : 0;
            focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            SDL_PushEvent(&focus);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const uint32_t framesSuspended = RySystem.frameCounter;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::printf("suspended: active=%u frames-while-suspended=%u\n", RyAppActive,
                        RySystem.frameCounter - framesSuspended);
            focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            SDL_PushEvent(&focus);
            const uint32_t framesResumed = RySystem.frameCounter;
            for (int wait = 0; wait < 4000 && RySystem.frameCounter < framesResumed + 3; wait += 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::printf("resumed: active=%u frames-after-resume=%u\n", RyAppActive,
                        RySystem.frameCounter - framesResumed);
        }
        if (quit) {
            // The application's quit request, as the window system sends it.
            event.type = SDL_QUIT;
        } else {
            event.type = SDL_WINDOWEVENT;
            event.window.event = SDL_WINDOWEVENT_CLOSE;
            event.window.windowID = window ? SDL_GetWindowID(window) : 0;
        }
        gFramesAtClose = RySystem.frameCounter;
        SDL_PushEvent(&event);
        std::printf(quit ? "quit posted\n" : "close posted\n");
        std::fflush(stdout);
        return;
    }
    std::printf("engine never ran frames\n");
    std::fflush(stdout);
}

const bool gStarted = [] {
    // The start-up chain's log lines go to standard output too.
    CDebugLog::GetInstance()->SetOutputs(kLogConsole);
    std::atexit(Report);
    std::thread(Watch).detach();
    return true;
}();

} // namespace
