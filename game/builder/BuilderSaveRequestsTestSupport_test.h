#pragma once

// The framework's own save object as the builder's save system, beside a menu
// flow of its own (or the running framework's): a request the save object takes
// sets the flow's operation, which Take reads back (3 save, 4 load). The save
// core is the test's, or an idle one of the fixture's; slot 0 is chosen on it.

#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "ry2api/rycore/rysavecore.h"

#include <cstdint>
#include <memory>

namespace buildertest {

class SaveRequests {
public:
    SaveRequests()
    {
        gFrameworkSave = &save;
        flow_ = std::make_unique<FrameworkAPIMenu::APIMenuFlow>();
        keptOperation_ = Flow().saveOperation;
        Flow().saveOperation = 0;
    }
    ~SaveRequests()
    {
        Flow().saveOperation = keptOperation_;
        flow_.reset();
        gAPIMenuFlow = keptFlow_;
        gFrameworkSave = keptSave_;
        RySave.error = keptError_;
        if (own_) {
            own_.reset();
            RySave.core = keptCore_;
        }
    }
    SaveRequests(const SaveRequests&) = delete;
    SaveRequests& operator=(const SaveRequests&) = delete;

    // Chooses slot 0 on the save core in place, or on an idle core of the fixture's.
    void ChooseSlot()
    {
        if (!RySave.core)
            own_.reset(RySaveCoreCreate());
        RySave.core->selectedSlot = 0;
        RySave.error = 0;
    }
    // Chooses slot 0 on an idle core of the fixture's, with nothing queued or
    // running, whatever core stands in place.
    void ChooseSlotOnIdleCore()
    {
        if (!own_)
            own_.reset(RySaveCoreCreate());
        RySave.core = own_.get();
        ChooseSlot();
        RySave.readIndex = RySave.writeIndex = 0;
    }
    // The operation of the request taken since the last look, 0 when none was;
    // the save object and the flow are left ready for the next one.
    int32_t Take()
    {
        FrameworkAPIMenu::APIMenuFlow& f = Flow();
        const int32_t kind = save.state == 1 ? f.saveOperation : 0;
        save.state = 0;
        save.pendingRequest = -1;
        f.saveOperation = 0;
        return kind;
    }
    // The flow the save object asks for its pages.
    FrameworkAPIMenu::APIMenuFlow& Flow() { return gGameFramework ? gGameFramework->apiMenuFlow : *flow_; }

    FrameworkSave save;

private:
    FrameworkSave* const keptSave_ = gFrameworkSave;
    FrameworkAPIMenu::APIMenuFlow* const keptFlow_ = gAPIMenuFlow;
    RySaveSystem::RySaveCore* const keptCore_ = RySave.core;
    const uint32_t keptError_ = RySave.error.load();
    std::unique_ptr<FrameworkAPIMenu::APIMenuFlow> flow_;
    int32_t keptOperation_ = 0;
    std::unique_ptr<RySaveSystem::RySaveCore> own_;
};

} // namespace buildertest
