#pragma once

// The globals a framework object's constructor points at itself (and its
// destructor clears), kept for a test that makes framework objects of its own
// and put back when it ends, so later tests find the process's framework.

#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainerManager.h"

namespace ry::test {

class FrameworkGlobalsKept {
public:
    FrameworkGlobalsKept() = default;
    FrameworkGlobalsKept(const FrameworkGlobalsKept&) = delete;
    FrameworkGlobalsKept& operator=(const FrameworkGlobalsKept&) = delete;
    ~FrameworkGlobalsKept() { Restore(); }

    void Restore() const
    {
        gGameFramework = framework_;
        gFrameworkImpose = impose_;
        gFrameworkLanguageSelect = languageSelect_;
        gFrameworkScreenGrab = screenGrab_;
        gLevelContainerManager = levelContainers_;
        gFrameworkSave = save_;
        gFrameworkStartRequest = startRequest_;
    }

private:
    GameFramework* framework_ = gGameFramework;
    FrameworkImpose* impose_ = gFrameworkImpose;
    FrameworkLanguageSelect* languageSelect_ = gFrameworkLanguageSelect;
    FrameworkScreenGrabThing* screenGrab_ = gFrameworkScreenGrab;
    LevelContainerManager* levelContainers_ = gLevelContainerManager;
    FrameworkSave* save_ = gFrameworkSave;
    uint32_t* startRequest_ = gFrameworkStartRequest;
};

} // namespace ry::test
