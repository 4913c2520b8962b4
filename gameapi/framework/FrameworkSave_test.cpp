#include "gameapi/framework/FrameworkImpose.h"

#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/PlayEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The save core as the framework save sees it, with its queue recorded.
struct RecordingSaveCore {
    int32_t currentSlot = -1;
    bool results = false;
    bool busy = false;
    bool working = false;
    int clears = 0;
    std::vector<std::string> log;
};
RecordingSaveCore* gCore = nullptr;

// Fills the record as the game does.
struct GameFiller : IFrameworkEventListener {
    GameFiller() : IFrameworkEventListener(0x1000, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        if (type == kEventSaveRequestStart) {
            auto* record = static_cast<FrameworkEventSaveLoadData*>(event);
            record->buffer = data;
            record->progress = 42.5f;
            record->size = 64;
        }
        return 1;
    }
    uint8_t data[64] = {};
};

class FrameworkSaveTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        PlayEngine::Reset();
        gCore = &core;
        gFrameworkEngine.saveCoreCurrentSlot = [] { return gCore->currentSlot; };
        gFrameworkEngine.saveCoreHasResults = [] { return gCore->results; };
        gFrameworkEngine.saveCoreClearResults = [] {
            ++gCore->clears;
            gCore->results = false;
        };
        gFrameworkEngine.saveCoreBusy = [] { return gCore->busy; };
        gFrameworkEngine.saveInProgress = [] { return gCore->working; };
        gFrameworkEngine.saveCoreExternalUtility = [] { return false; };
        gFrameworkEngine.saveCoreSetProgress = [](float p) { gCore->log.push_back("progress " + std::to_string(int(p))); };
        gFrameworkEngine.saveCoreQueue = [](int32_t op, void* buffer, int32_t file, int32_t size) {
            gCore->log.push_back("queue " + std::to_string(op) + " file " + std::to_string(file) + " size " +
                                 std::to_string(size) + (buffer ? " data" : ""));
            return true;
        };
        flow().BuildPages();
    }
    void TearDown() override
    {
        FrameworkListenerList_Remove(&framework->listeners, static_cast<IFrameworkEventListener*>(&flow()));
        PlayEngine::Reset();
        gCore = nullptr;
        FrameworkTest::TearDown();
    }
    FrameworkAPIMenu::APIMenuFlow& flow() { return framework->apiMenuFlow; }
    FrameworkSave& save() { return framework->save; }
    void Finished(int32_t operation, int32_t file)
    {
        FrameworkSaveFinishedData record;
        record.operation = operation;
        record.fileSet = file;
        save().HandleEvent(kEventSaveResult, &record);
    }
    RecordingSaveCore core;
};

TEST_F(FrameworkSaveTest, ARefusedRequestChangesNeitherTheOperationNorThePendingFile)
{
    struct Case {
        const char* what;
        uint32_t flags;
        bool busy;
    };
    const Case cases[] = {
        {"playing without saving", FrameworkSave::kPlayWithoutSaving, false},
        {"saving off", FrameworkSave::kSavingOff, false},
        {"blocked", FrameworkSave::kBlocked, false},
        {"core busy", 0, true},
    };
    for (const Case& c : cases) {
        save().saveFlags = c.flags | FrameworkSave::kRetryOnClose;
        save().pendingRequest = -1;
        core.busy = c.busy;
        flow().saveOperation = 2;
        EXPECT_EQ(save().Request(0, 1, 3), 0) << c.what;
        EXPECT_EQ(flow().saveOperation, 2) << c.what;
        EXPECT_EQ(save().pendingRequest, -1) << c.what;
        EXPECT_EQ(flow().requestedPage, -1) << c.what;
        EXPECT_EQ(save().saveFlags & FrameworkSave::kRetryOnClose, 0u) << c.what; // cleared first
    }
}

TEST_F(FrameworkSaveTest, AGameSaveWithACurrentSlotGoesStraightToTheSavingPage)
{
    // The fade would be taken, but the saving page is entered directly.
    framework->menuFade = 1;
    GUIPage fade;
    flow().fadeClip = &fade;
    core.currentSlot = 2;
    core.results = true; // cleared by the request
    EXPECT_EQ(save().RequestKind3(0), 1);
    EXPECT_EQ(core.clears, 1);
    EXPECT_EQ(save().state, 1);
    EXPECT_EQ(flow().saveOperation, 3);
    EXPECT_EQ(save().saveData.file, 0);
    EXPECT_EQ(save().saveData.progress, -1.0f);
    EXPECT_EQ(flow().requestedPage, 26);
    flow().Update(nullptr, nullptr, 0);
    EXPECT_EQ(flow().currentPage, 26);
    EXPECT_EQ(flow().pendingPage, -1);
    EXPECT_EQ(flow().imposedState, nullptr); // the game's own save is no system page
    flow().fadeClip = nullptr;
}

TEST_F(FrameworkSaveTest, WithoutASlotOnlyTheMainDataFallsBackToTheMenus)
{
    EXPECT_EQ(save().RequestLoad(1), 0);
    EXPECT_EQ(flow().requestedPage, -1);
    save().pendingRequest = -1;
    EXPECT_EQ(save().RequestLoad(0), 0);
    EXPECT_EQ(flow().requestedPage, 15); // the device page first
    EXPECT_EQ(save().state, 0);
    EXPECT_EQ(flow().saveOperation, 4);
}

TEST_F(FrameworkSaveTest, ASaveFailedUnderAMenuIsRetriedOnceTheMenuClosesAndTheCoreRests)
{
    EXPECT_EQ(save().Request(0, 0, 3), 1);
    EXPECT_EQ(flow().requestedPage, 15);
    EXPECT_EQ(save().pendingRequest, 0);
    flow().requestedPage = -1;

    core.results = true;
    Finished(3, 0);
    EXPECT_NE(save().saveFlags & FrameworkSave::kRetryOnClose, 0u);
    EXPECT_EQ(save().pendingRequest, 0);
    save().Update(); // not due yet
    EXPECT_EQ(flow().requestedPage, -1);

    save().HandleEvent(kEventSaveErrorAcknowledged, &gFrameworkEventData);
    EXPECT_NE(save().saveFlags & FrameworkSave::kRetryDue, 0u);
    core.working = true;
    save().Update();
    EXPECT_EQ(flow().requestedPage, -1);
    core.working = false;
    save().Update();
    EXPECT_EQ(flow().requestedPage, 15);
    EXPECT_EQ(save().saveFlags & (FrameworkSave::kRetryDue | FrameworkSave::kRetryOnClose), 0u);

    // It fails again: the next closing brings the next retry.
    flow().requestedPage = -1;
    Finished(3, 0);
    save().Update();
    EXPECT_EQ(flow().requestedPage, -1);

    // A finish without result bits clears the pending file; the external
    // utility's finish keeps a pending second file for the retry.
    core.results = false;
    save().saveFlags = 0;
    Finished(2, 0);
    EXPECT_EQ(save().pendingRequest, -1);
    save().pendingRequest = 1;
    Finished(7, 1);
    EXPECT_NE(save().saveFlags & FrameworkSave::kRetryOnClose, 0u);
    save().HandleEvent(kEventSaveCancel, &gFrameworkEventData);
    EXPECT_EQ(save().pendingRequest, -1);
}

TEST_F(FrameworkSaveTest, IssueIOLetsTheGameFillTheRecordThenQueuesTheOperation)
{
    GameFiller game;
    CMListBase::PushBack(&framework->listeners, &game);
    struct Case {
        int32_t operation;
        int32_t file;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {3, 0, {"progress 42", "queue 3 file 0 size 64 data"}},
        {3, 1, {"queue 3 file 1 size 64 data"}},
        {4, 0, {"queue 2 file 0 size 64 data"}},
        {1, 0, {"queue 2 file 0 size 64 data"}},
        {2, 1, {"queue 1 file 1 size 64 data"}},
        {7, 0, {}},
    };
    for (const Case& c : cases) {
        core.log.clear();
        flow().saveOperation = c.operation;
        save().saveData.file = c.file;
        save().IssueIO();
        EXPECT_EQ(core.log, c.log) << c.operation << " " << c.file;
    }
    FrameworkListenerList_Remove(&framework->listeners, &game);
}

} // namespace
