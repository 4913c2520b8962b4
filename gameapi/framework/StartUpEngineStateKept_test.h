#pragma once

// What the framework's start-up takes from the engine (its cameras from the
// pool, the first view, the language, the player profile manager), kept for a
// test that runs the start-up and put back when it ends.

#include "gameapi/framework/GameFrameworkRun.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryfile/ryplayerprofile.h"
#include "ry2api/rycore/rylang.h"

namespace ry::test {

class StartUpEngineStateKept {
public:
    StartUpEngineStateKept() = default;
    StartUpEngineStateKept(const StartUpEngineStateKept&) = delete;
    StartUpEngineStateKept& operator=(const StartUpEngineStateKept&) = delete;
    ~StartUpEngineStateKept()
    {
        for (RYCAMERA*& camera : gGameFrameworkStartUpState.cameras) {
            if (camera)
                RyCameraPoolGive(&ryCameraPool, camera);
            camera = nullptr;
        }
        ryViewTable[0] = view_;
        RyLangSetCurrent(language_);
        if (RyPlayerProfileManagerInstance != profiles_) {
            delete RyPlayerProfileManagerInstance;
            RyPlayerProfileManagerInstance = profiles_;
        }
    }

private:
    RYVIEW view_ = ryViewTable[0];
    int32_t language_ = RyLangGetCurrent();
    RyPlayerProfileSystem::RyPlayerProfileManager* profiles_ = RyPlayerProfileManagerInstance;
};

} // namespace ry::test
