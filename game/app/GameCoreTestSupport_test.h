#pragma once

#include "game/front-end/FrontEndSteps.h"

// A harness for the game core's frame code: the neighbours' steps are kept
// out and recorded by name (only the rows named as real run; the area load's
// start, "Area_StartLoad", and the loading screen's step,
// "AreaTransition_Update", are steps too, which a test may answer in its
// reaction to the name), and every game global the frame code changes is
// given back afterwards.

#include "game/front-end/LegalScreen.h"
#include "game/cutscenes/MovieTable.h"
#include "game/cutscenes/StartUpCutscene.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/app/PlayFrame.h"
#include "game/levels/SuperCounter.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameModes.h"
#include "game/controls/GamePads.h"
#include "game/app/GameServices.h"
#include "game/app/GameSteps.h"
#include "game/app/HookTables.h"
#include "game/app/KuboGameFramework.h"
#include "game/app/KuboGameThingHooks.h"
#include "game/app/PermData.h"
#include "game/app/Pause.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveData.h"
#include "game/transitions/ScreenFade.h"
#include "game/transitions/FrameFx.h"
#include "gameapi/framework/MenuStack.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryqfonttext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace game_test {

struct Recorder {
    // Rows run on the main thread and, during a background load, on the loader's.
    mutable std::mutex lock;
    std::vector<std::string> steps;
    std::set<std::string> real;                          // rows whose own step runs
    std::function<void(const std::string&)> onStep;      // a test's reaction to a row
    int32_t movies = 0; // movies the platform player was handed

    void Note(std::string name)
    {
        std::lock_guard<std::mutex> hold(lock);
        steps.push_back(std::move(name));
    }
    std::vector<std::string> Steps() const
    {
        std::lock_guard<std::mutex> hold(lock);
        return steps;
    }
    bool Saw(const std::string& name) const
    {
        std::vector<std::string> seen = Steps();
        return std::find(seen.begin(), seen.end(), name) != seen.end();
    }
    int Count(const std::string& name) const
    {
        std::vector<std::string> seen = Steps();
        return static_cast<int>(std::count(seen.begin(), seen.end(), name));
    }
    // True when the names appear in this order (others may come between).
    bool InOrder(const std::vector<std::string>& names) const
    {
        std::vector<std::string> steps = Steps();
        auto at = steps.begin();
        for (const std::string& n : names) {
            at = std::find(at, steps.end(), n);
            if (at == steps.end())
                return false;
            ++at;
        }
        return true;
    }
};
inline Recorder* gRecorder = nullptr;

class GameCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gRecorder = &rec_;
        savedServices_ = gGameServices;
        // The game modes set the action buttons' masks.
        savedPadMasks_ = gPadMasks;
        GameServices& s = gGameServices;
        // The platform movie player needs the window: its name is what play hands it.
        savedMoviePlayer_ = gMoviePlayPlatform;
        gMoviePlayPlatform = [](const char* name) {
            gRecorder->Note(std::string("PlayMovie:") + name);
            ++gRecorder->movies;
        };
        s.frameworkHasGLContext = [] { return 0; };
        s.playLogoMovie = [](const char* name) { gRecorder->Note(std::string("Movie:") + name); };
        gGameStepObserver = [](const char* name) {
            gRecorder->Note(name);
            if (gRecorder->onStep)
                gRecorder->onStep(name);
            return gRecorder->real.count(name) != 0;
        };
        // The start-up registers the game's menus; the modes push and pop them.
        savedMenus_ = gMenuSystem;
        // The game's framework is the one running: the permanent buffer is its memory.
        savedFramework_ = gGameFramework;
        gGameFramework = &gKuboGameFramework;
        // The permanent load carves the game's save data block from its own arena.
        savedSaveData_ = gSaveData;
        // The permanent load makes its camera and font mode current, and
        // sets up the still screen and the frame's freeze queries.
        savedStill_ = gStillScreen;
        savedMaterials_ = FrameFx_Materials();
        savedCamera_ = ryFrameState.currentCamera;
        savedFontMode_ = RyQFntSetMode(0);
        RyQFntSetMode(savedFontMode_);
        if (!KuboGameThing_Instance()) {
            GameThingGlobals_Initialise(1, 0xFFFF);
            builtThing_ = true;
        }
        ResetGlobals();
    }
    void TearDown() override
    {
        ResetGlobals();
        gScreenFadeTable = ScreenFadeTable{};
        gGameServices = savedServices_;
        gMoviePlayPlatform = savedMoviePlayer_;
        gPadMasks = savedPadMasks_;
        gGameStepObserver = nullptr;
        ryFrameState.currentCamera = savedCamera_;
        RyQFntSetMode(savedFontMode_);
        gMenuSystem = savedMenus_;
        gGameFramework = savedFramework_;
        gSaveData = savedSaveData_;
        gStillScreen = savedStill_;
        FrameFx_Materials() = savedMaterials_;
        gRecorder = nullptr;
        if (builtThing_)
            GameThingGlobals_Destroy();
    }

    static void ResetThing(KuboGameThing* t)
    {
        for (auto& h : t->history)
            h = {};
        t->mode = -1;
        t->modeFrame = 0;
        t->requestedMode = -1;
        t->modeParameter = -1;
        t->introDone = 0;
        t->fadeCountdown = 0;
        t->legalPage.store(nullptr);
        t->introTimer = 0.0f;
        t->introLength = 1.0f;
        t->goToTitles = t->refresh = 0;
        delete t->pauseRequest;
        t->pauseRequest = nullptr;
    }
    void ResetGlobals()
    {
        ResetThing(&thing_);
        if (KuboGameThing* t = KuboGameThing_Instance())
            ResetThing(t);
        gCurrentWorld = nullptr;
        gLevels = nullptr;
        gLevelCount = 0;
        gAreas = nullptr;
        gAreaCount = 0;
        // The configuration's counters live in the permanent buffer a test frees.
        gSuperCounters = nullptr;
        gSuperCounterCount = 0;
        gMovieBufferAddress = nullptr;
        gMovieBufferSize = 0;
        gTitlesLevel = nullptr;
        gPendingLevel = nullptr;
        gCurrentLevelIndex = gCurrentAreaIndex = gNextArea = gLastArea = -1;
        gDoorDestination = -1;
        gRestartPending = gCutscenePlaying = gCutsceneActive = gLevelChangePending = 0;
        gPlayState = PlayState{};
        ScreenFade_ClearCurrent();
        gScreenFadeTable = ScreenFadeTable{};
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        gGameFading = gGameFadeInPending = gGameLoading = 0;
        gPlayFrame = PlayFrameState{};
        gLevelFlow = LevelFlowState{};
        gNewGame = NewGameState{};
        gTrailer = TrailerState{};
        gCutsceneLighting = 0.0f;
        gDropInBlocked = 0;
        gDropInForbiddenArea = -1;
        gGameSpeed = 1.0f;
        gGamePauseOverride = 0;
        gAlternateFrontEnd = gNoSkipFrontEnd = 0;
        gFrameworkFrontEnd = FrameworkFrontEndState{};
        gLegalScreenState = 0;
        gLogoMoviePlayed = 0;
        // The permanent load makes the real start-up cutscene: the last test's goes here.
        if (StartupCutscene* cut = gStartupCutscene.load())
            StartUpCutscene_Free(static_cast<StartUpCutscene*>(cut));
        gStartupCutscene.store(nullptr);
        gStartupCutsceneFlag = 1;
        gLoadingTextPhase = 0.0f;
        PermData_SetLoaded(false);
        gPermBackgroundLoad = 1;
        gPermBackgroundVeto = 0;
        gEngineDiscLayout = 0;
        gKuboGameFramework.frame.paused = 0;
        gPause = PauseState{};
        gKuboGameFramework.frame.frameCount = 0;
        Game_FrameTime = 1.0f / 60.0f;
    }

    // Runs the thing's update once, as the framework's frame does.
    void Update(KuboGameThing* t)
    {
        ThingProcessData data;
        const int32_t registration = 11;
        KuboGameThing_UpdateGame(t, &data, &registration);
    }
    // The modes of the history, oldest first, followed by the current mode.
    static std::vector<int32_t> Modes(const KuboGameThing& t)
    {
        std::vector<int32_t> out;
        for (int i = 9; i >= 0; --i)
            if (t.history[i].mode != -1)
                out.push_back(t.history[i].mode);
        out.push_back(t.mode);
        return out;
    }

    Recorder rec_;
    KuboGameThing thing_;
    // The start-up the frame code runs fills the hook tables; they go back with the test.
    HookTablesKept keptHookTables_;
    GameServices savedServices_{};
    void (*savedMoviePlayer_)(const char*) = nullptr;
    std::array<uint32_t, kPadMaskWords> savedPadMasks_{};
    RYCAMERA savedCamera_{};
    int32_t savedFontMode_ = 0;
    MenuSystem savedMenus_{};
    GameFramework* savedFramework_ = nullptr;
    SaveData savedSaveData_{};
    StillScreenState savedStill_{};
    FrameFxMaterials savedMaterials_{};
    bool builtThing_ = false;
};

} // namespace game_test
