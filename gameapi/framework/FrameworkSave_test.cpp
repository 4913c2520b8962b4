/*
 * Drives the save object, the menu flow's pages and the slot list on a save core that has no
 * thread, so posted commands stay in the global ring until a test reads them back as words. The
 * tests play the core's part: they set its fields and the error bits, then send the finish or
 * enumeration event themselves. What the code decides is read from the flow's requestedPage, where
 * -1 means no request, and time moves when a test sets the recorder's clock. The main menu, slot
 * list and device fixtures build on FrameworkSaveTest, which joins the framework, the listeners
 * and the pages. Much of the state is global, so what a fixture or test changes has to be put back
 * before the next one.
 */
#include "gameapi/framework/FrameworkImpose.h"

#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/framework/FrameworkSystemPages.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIMenu.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/GUITestTree_test.h"
#include "gameapi/gui/ImposedStateMessage.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/rycore/PC/rysavecore_pc.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rysavecore.h"
#include "ry2api/rycore/rystringbank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The engine's save core, idle (no save thread), as the engine's one core:
// the framework's requests wait in its command ring, where Posted() reads
// them back and takes them out. The program's quit requests are counted.
struct IdleSaveCore {
    // Takes the place of the process-wide core and starts with an empty ring and no error bits;
    // the old core and error value are kept for the destructor.
    IdleSaveCore()
    {
        kept = RySave.core;
        keptError = RySave.error.load();
        // File 0 has a single item, file 1 as many as the slot scan can find. The I/O test leans
        // on that limit: item 9 is accepted and item 10 is not.
        const RySaveFileSet kinds[2] = {{0, 1, "Progress", 0, 16, 16, 1},
                                        {1, RY_SAVE_MAX_SCANNED_FILES, "Extra", 0, 16, 16, 1}};
        RySaveCoreSetKinds(&core, &kinds[0], &kinds[1]);
        RySave.core = &core;
        RySave.readIndex = 0;
        RySave.writeIndex = 0;
        RySave.error = 0;
    }
    ~IdleSaveCore()
    {
        // The ring is emptied before the old core returns, so that it does not find commands a
        // test left behind.
        RySave.readIndex = 0;
        RySave.writeIndex = 0;
        RySave.error = keptError;
        RySave.core = kept;
    }
    // The commands posted since the last look, by name.
    std::vector<std::string> Posted()
    {
        std::vector<std::string> out;
        // Equal indices mean an empty ring. The index wraps, so after position RY_SAVE_RING - 1
        // the walk goes on at 0.
        for (uint32_t i = RySave.readIndex; i != RySave.writeIndex; i = (i + 1) % RY_SAVE_RING) {
            const RySaveCommand& c = RySave.ring[i];
            const std::string file = c.fileSet ? " file " + std::to_string(c.fileSet->number) : " no file";
            switch (c.command) {
            case 1: out.push_back("create" + file); break;
            case 2: out.push_back("read" + file + Item(c)); break;
            case 3: out.push_back("write" + file + Item(c)); break;
            case 4: out.push_back("erase slot"); break;
            case 7: out.push_back("utility"); break;
            case 8: out.push_back("choose " + std::to_string(c.word1)); break;
            case 9: out.push_back("scan"); break;
            // An unexpected command is listed by its number, so it still breaks a comparison
            // instead of vanishing.
            default: out.push_back("command " + std::to_string(c.command)); break;
            }
        }
        // Moving the read index up to the write index takes the commands out; a second call in a
        // row returns an empty list.
        RySave.readIndex = RySave.writeIndex.load();
        return out;
    }
    // File 1 holds several items; file 0 is one.
    static std::string Item(const RySaveCommand& c)
    {
        return c.fileSet && c.fileSet->number == 1 ? " item " + std::to_string(c.fileIndex) : "";
    }
    RySaveCore_pc core;
    RySaveCore* kept = nullptr;
    uint32_t keptError = 0;
    int quits = 0;
};
// The quit hook is a lambda without captures, so it reaches the counter through this pointer.
// SetUp sets it before the hook can run.
IdleSaveCore* gCore = nullptr;

// Fills the record as the game does.
struct GameFiller : IFrameworkEventListener {
    GameFiller() : IFrameworkEventListener(0x1000, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        if (type == kEventSaveRequestStart) {
            // The cast rests on the event type: the request-start event carries the save/load
            // record.
            auto* record = static_cast<FrameworkEventSaveLoadData*>(event);
            record->buffer = data;
            record->progress = 42.5f;
            // The progress file's owner gives its byte count, the owner of file 1 its item.
            record->size = record->file == 1 ? item : 64;
        }
        return 1;
    }
    uint8_t data[64] = {};
    // Given back in the record's size for file 1, where a write is then listed as "write file 1
    // item 3".
    int32_t item = 3;
};

class FrameworkSaveTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        // The base comes first, because it makes the framework whose lists and flow are used
        // below.
        FrameworkTest::SetUp();
        PlayEngine::Reset();
        gCore = &saveCore;
        gFrameworkEngine.requestQuit = [] { ++gCore->quits; };
        CMListBase::PushBack(&framework->listeners, &heard);
        CMListBase::PushBack(&framework->listeners, &framework->save); // as its start does
        flow().BuildPages();
    }
    // The listeners leave the list before the base fixture ends, since the list holds plain
    // pointers to members of this fixture and of the framework. The front-end globals go back to
    // their defaults, so a quit test cannot change the next one.
    void TearDown() override
    {
        FrameworkListenerList_Remove(&framework->listeners, static_cast<IFrameworkEventListener*>(&flow()));
        FrameworkListenerList_Remove(&framework->listeners, &heard);
        FrameworkListenerList_Remove(&framework->listeners, &framework->save);
        PlayEngine::Reset();
        gCore = nullptr;
        gEngineFrontEndGUI = 0;
        gAPIQuitThroughSplash = -1;
        FrameworkTest::TearDown();
    }
    FrameworkAPIMenu::APIMenuFlow& flow() { return framework->apiMenuFlow; }
    FrameworkSave& save() { return framework->save; }
    // Hands the result straight to the save object, past the listener list, so the flow's pages do
    // not hear it. Tests that need the page's reaction dispatch through the list instead.
    void Finished(int32_t operation, int32_t file)
    {
        FrameworkSaveFinishedData record;
        record.operation = operation;
        record.fileSet = file;
        save().HandleEvent(kEventSaveResult, &record);
    }
    // The message page shows the state's page, as the flow's frame hands it over.
    FrameworkAPIMenu::APIMenuPageImplementation* Enter(int32_t state)
    {
        // The state is set by hand, so the flow's update, with its fades and transitions, does not
        // run. The about-to-play event makes the page fill itself, and that may already post
        // commands.
        flow().currentPage = state;
        flow().compositePage.mode = FrameworkAPIMenu::APIMenuCompositePageHandler::kMessage;
        FrameworkAPIMenu::APIMenuPageImplementation* page = flow().implementations[state];
        flow().menuPage.implementation = page;
        EventData record;
        flow().menuPage.Handle(nullptr, kGUIEventAboutToPlay, &record);
        return page;
    }
    void Time(float seconds)
    {
        // The argument is an absolute engine time, not a step. The pages measure against this
        // clock: a page entered at 10.0 sees half a second pass at Time(10.5), whatever the 0.1 in
        // the event says.
        recorder.engineSeconds = seconds;
        EventData record(0.1f);
        flow().menuPage.Handle(nullptr, kGUIEventTime, &record);
    }
    // Counts from the start of the test, or from the last time the test cleared the list, so
    // expected numbers add up across steps.
    int Heard(uint32_t type) const
    {
        int n = 0;
        for (uint32_t t : heard.types)
            n += t == type;
        return n;
    }
    struct Listener : IFrameworkEventListener {
        // The full mask is there to hear events of any kind, and the types are kept in the order
        // they arrive.
        Listener() : IFrameworkEventListener(0xFFFFFFFFu, 0) {}
        int32_t HandleEvent(uint32_t type, FrameworkEventData*) override
        {
            types.push_back(type);
            return 1;
        }
        std::vector<uint32_t> types;
    } heard;
    IdleSaveCore saveCore;
    // Stays below saveCore: members are set up in the order they are declared, and this reference
    // binds into that one.
    RySaveCore_pc& core = saveCore.core;
};

TEST_F(FrameworkSaveTest, ARefusedRequestChangesNeitherTheOperationNorThePendingFile)
{
    struct Case {
        const char* what;
        uint32_t flags;
        bool busy;
    };
    // Each row has a single reason for the refusal, so a failure names the check that is missing.
    const Case cases[] = {
        {"playing without saving", FrameworkSave::kPlayWithoutSaving, false},
        {"saving off", FrameworkSave::kSavingOff, false},
        {"blocked", FrameworkSave::kBlocked, false},
        {"core busy", 0, true},
    };
    for (const Case& c : cases) {
        // The retry flag is added to show that even a refused request clears it.
        save().saveFlags = c.flags | FrameworkSave::kRetryOnClose;
        save().pendingRequest = -1;
        core.busy = c.busy ? 1 : 0;
        // Operation 2 and pending file -1 differ from the 3 and 1 that are requested, so a value
        // written before the refusal would show.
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
    // With a slot already current the request needs neither the device nor the slot pages; without
    // one, a request for file 0 leads to page 15.
    core.selectedSlot = 2;
    RySave.error = RY_SAVE_ERROR_FAILED; // cleared by the request
    EXPECT_EQ(save().RequestKind3(0), 1);
    EXPECT_EQ(RySave.error.load(), 0u);
    EXPECT_EQ(save().state, 1);
    EXPECT_EQ(flow().saveOperation, 3);
    EXPECT_EQ(save().saveData.file, 0);
    // The progress is -1 until the game fills the record.
    EXPECT_EQ(save().saveData.progress, -1.0f);
    EXPECT_EQ(flow().requestedPage, 26);
    // One update takes the requested page over. A pending page of -1 shows that no fade is holding
    // it back.
    flow().Update(nullptr, nullptr, 0);
    EXPECT_EQ(flow().currentPage, 26);
    EXPECT_EQ(flow().pendingPage, -1);
    EXPECT_EQ(flow().imposedState, nullptr); // the game's own save is no system page
    // The clip is a local, and TearDown runs after it is gone, so the flow must not keep the
    // pointer.
    flow().fadeClip = nullptr;
}

TEST_F(FrameworkSaveTest, WithoutASlotOnlyTheMainDataFallsBackToTheMenus)
{
    // Both loads return 0, but with different effects: file 1 is just refused, while file 0 sends
    // the player to page 15 with operation 4. A 0 therefore does not mean that nothing happened.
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
    // The retry takes three steps. A failed finish marks it for the closing of the menu, the
    // acknowledged error makes it due, and an update with an idle core repeats the request and
    // clears both flags.
    EXPECT_EQ(save().Request(0, 0, 3), 1);
    EXPECT_EQ(flow().requestedPage, 15);
    EXPECT_EQ(save().pendingRequest, 0);
    // No flow update runs in this test, so the request is taken out by hand to make the next one
    // visible.
    flow().requestedPage = -1;

    RySave.error = RY_SAVE_ERROR_FAILED;
    Finished(3, 0);
    EXPECT_NE(save().saveFlags & FrameworkSave::kRetryOnClose, 0u);
    EXPECT_EQ(save().pendingRequest, 0);
    // Marked for the closing is not enough; without the acknowledgement an update requests
    // nothing.
    save().Update(); // not due yet
    EXPECT_EQ(flow().requestedPage, -1);

    save().HandleEvent(kEventSaveErrorAcknowledged, &gFrameworkEventData);
    EXPECT_NE(save().saveFlags & FrameworkSave::kRetryDue, 0u);
    core.busy = 1; // the core still at work
    save().Update();
    EXPECT_EQ(flow().requestedPage, -1);
    core.busy = 0;
    save().Update();
    EXPECT_EQ(flow().requestedPage, 15);
    EXPECT_EQ(save().saveFlags & (FrameworkSave::kRetryDue | FrameworkSave::kRetryOnClose), 0u);

    // It fails again: the next closing brings the next retry.
    flow().requestedPage = -1;
    // A second failure has to start from the first step again, so the update after it stays quiet.
    Finished(3, 0);
    save().Update();
    EXPECT_EQ(flow().requestedPage, -1);

    // A finish without result bits clears the pending file; the external
    // utility's finish keeps a pending second file for the retry.
    RySave.error = 0;
    // Clearing the flags and the error bits drops what the failures above left, so the next checks
    // see the finish by itself.
    save().saveFlags = 0;
    Finished(2, 0);
    EXPECT_EQ(save().pendingRequest, -1);
    save().pendingRequest = 1;
    // Even without an error bit, operation 7 marks the retry, and pending file 1 stays until the
    // cancel event below clears it.
    Finished(7, 1);
    EXPECT_NE(save().saveFlags & FrameworkSave::kRetryOnClose, 0u);
    save().HandleEvent(kEventSaveCancel, &gFrameworkEventData);
    EXPECT_EQ(save().pendingRequest, -1);
}

TEST_F(FrameworkSaveTest, IssueIOLetsTheGameFillTheRecordThenQueuesTheOperation)
{
    GameFiller game;
    // The bytes run from 1 to 64, none of them zero, so copied data cannot be mistaken for the
    // cleared staging buffer.
    for (size_t i = 0; i < sizeof game.data; ++i)
        game.data[i] = uint8_t(i + 1);
    CMListBase::PushBack(&framework->listeners, &game);
    // The write stages the game's data behind the prefix, which carries the slot's progress.
    uint8_t staging[64] = {};
    core.staging = staging;
    core.largestWriteSize = sizeof staging;
    struct Case {
        int32_t operation;
        int32_t file;
        int32_t item; // what the owner of file 1 gives
        std::vector<std::string> posted;
        float progress; // the core's current slot value after the call
    };
    // In the row {4, 1, 9} the game answers 9 as the item and the read is posted for file 1, item
    // 9. Operation 1 reads like 4, 2 creates, and 7 posts nothing here.
    const Case cases[] = {
        {3, 0, 3, {"write file 0"}, 42.5f},
        {3, 1, 3, {"write file 1 item 3"}, 0.0f},
        {3, 1, 0, {"write file 1 item 0"}, 0.0f},
        {4, 0, 3, {"read file 0"}, 0.0f},
        {4, 1, 9, {"read file 1 item 9"}, 0.0f},
        {1, 0, 3, {"read file 0"}, 0.0f},
        {2, 1, 3, {"create file 1"}, 0.0f},
        {7, 0, 3, {}, 0.0f},
        // Items the slot's file scan would never find are not written or read.
        {3, 1, 10, {}, 0.0f},
        {4, 1, -1, {}, 0.0f},
    };
    for (const Case& c : cases) {
        game.item = c.item;
        // Cleared for each row, so that a result left by the row before cannot satisfy a check.
        core.currentSlotValue = 0.0f;
        core.destination = nullptr;
        std::fill(std::begin(staging), std::end(staging), uint8_t(0));
        flow().saveOperation = c.operation;
        save().saveData.file = c.file;
        save().IssueIO();
        EXPECT_EQ(saveCore.Posted(), c.posted) << c.operation << " " << c.file << " " << c.item;
        // The write of file 0 is the one row that takes over the game's 42.5; file 1's progress
        // leaves the slot value alone.
        EXPECT_EQ(core.currentSlotValue, c.progress) << c.operation << " " << c.file;
        const bool read = (c.operation == 4 || c.operation == 1) && !c.posted.empty();
        // A read goes directly into the game's buffer, so that buffer has to live until the read
        // is done. Writes and refused items leave the destination null.
        EXPECT_EQ(core.destination, read ? game.data : nullptr) << c.operation << " " << c.item;
        if (c.operation == 3 && !c.posted.empty()) {
            // The game's bytes begin after the prefix; comparing the first 16 shows that the
            // prefix did not overwrite them.
            EXPECT_EQ(std::vector<uint8_t>(staging + RY_SAVE_PREFIX_BYTES, staging + RY_SAVE_PREFIX_BYTES + 16),
                      std::vector<uint8_t>(game.data, game.data + 16))
                << "the game's data staged for file " << c.file;
            float header = 0.0f;
            // Copied out by bytes, since the staging buffer is an array of bytes and not of
            // floats.
            std::memcpy(&header, staging, 4);
            if (c.file == 0) {
                EXPECT_EQ(header, 42.5f) << "the progress in the slot's header";
            }
        }
    }
    // The filler is a local, so it leaves the list before it goes out of scope.
    FrameworkListenerList_Remove(&framework->listeners, &game);
}

TEST_F(FrameworkSaveTest, TheSavingPageAsksAfterHalfASecondAndStaysUpItsLeastTime)
{
    // The request is made while no slot is current, which marks it as a save from the menus. The
    // slot chosen afterwards does not change that, and the erase, the fade and the result page
    // follow from it.
    ASSERT_EQ(save().Request(0, 0, 3), 1); // from the menus
    flow().requestedPage = -1;
    core.selectedSlot = 1; // then the player chose a used slot
    core.slotPresent = 1u << 1;
    // The page measures from here: the I/O is due at 10.5 and the page may leave at 13.0, three
    // seconds after it came up.
    recorder.engineSeconds = 10.0f;
    FrameworkAPIMenu::APIMenuPageImplementation* page = Enter(26);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsBusy());
    EXPECT_EQ(page->GetTransition(), 0); // through the fade from the menus
    EXPECT_EQ(core.activity, 1) << "the core is told the player sees the save";
    Time(10.4f);
    // At 10.4 the half second has not passed, so the ring must still be empty.
    EXPECT_TRUE(saveCore.Posted().empty());
    Time(10.5f);
    // The used slot is deleted before the main data is written over it.
    EXPECT_EQ(saveCore.Posted(), (std::vector<std::string>{"erase slot", "write file 0"}));
    EXPECT_EQ(core.slotPresent, 0u);
    EXPECT_EQ(core.currentSlotValue, -1.0f);
    EXPECT_EQ(Heard(kEventSaveRequestStart), 1);

    // The external utility's finish leaves the page waiting; the write's does not.
    FrameworkSaveFinishedData utility;
    utility.operation = 7;
    // Sent through the list, because the page itself has to hear the core's finish. Operation 7 is
    // not what it waits for, so even at 14.0 there is no result.
    FrameworkListenerList_Dispatch(&framework->listeners, kEventSaveCoreFinished, &utility);
    Time(14.0f);
    EXPECT_EQ(Heard(kEventSaveResult), 0);
    FrameworkSaveFinishedData written;
    written.operation = 3;
    written.fileSet = 0;
    // The clock is set back on purpose: the write now ends 0.6 seconds after the start, well
    // inside the page's least time.
    recorder.engineSeconds = 10.6f; // the core was fast
    FrameworkListenerList_Dispatch(&framework->listeners, kEventSaveCoreFinished, &written);
    flow().requestedPage = -1;
    Time(12.9f);
    EXPECT_EQ(Heard(kEventSaveResult), 0);
    EXPECT_EQ(flow().requestedPage, -1);
    EXPECT_EQ(core.activity, 1);
    // The finish came long before; the result goes out at the first time event that reaches three
    // seconds. 12.9 was too early by a tenth.
    Time(13.0f);
    EXPECT_EQ(Heard(kEventSaveResult), 1);
    EXPECT_EQ(flow().requestedPage, 27); // the result page of a menu save
    EXPECT_EQ(core.activity, 0);
    // The result was passed on to the save object as well, which then forgets the file it had
    // pending.
    EXPECT_EQ(save().pendingRequest, -1);
}

TEST_F(FrameworkSaveTest, TheGamesOwnSaveKeepsItsSlotAndReturnsToTheGame)
{
    // The slot is current before the request, and that makes this the game's own save. The used
    // slot is then written over without the erase command that a menu save posts first.
    core.selectedSlot = 1;
    core.slotPresent = 1u << 1;
    ASSERT_EQ(save().RequestKind3(0), 1);
    flow().requestedPage = -1;
    recorder.engineSeconds = 0.0f;
    FrameworkAPIMenu::APIMenuPageImplementation* page = Enter(26);
    // The transition is 1 here and 0 for a save from the menus.
    EXPECT_EQ(page->GetTransition(), 1);
    Time(0.5f);
    EXPECT_EQ(saveCore.Posted(), (std::vector<std::string>{"write file 0"})) << "the game's own slot is kept";
    EXPECT_EQ(core.currentSlotValue, -1.0f);
    FrameworkSaveFinishedData written;
    written.operation = 3;
    written.fileSet = 0;
    FrameworkListenerList_Dispatch(&framework->listeners, kEventSaveCoreFinished, &written);
    // The page was entered at 0.0, so 3.0 is the first moment it may leave. It goes to page 0,
    // without the result page 27.
    Time(3.0f);
    EXPECT_EQ(flow().requestedPage, 0);

    // A flow reset while the page is up ends the activity too.
    Enter(26);
    EXPECT_EQ(core.activity, 1);
    FrameworkListenerList_Dispatch(&framework->listeners, kEventMenuFlowExists, &gFrameworkEventData);
    EXPECT_EQ(core.activity, 0);
}

TEST_F(FrameworkSaveTest, TheQuitConfirmationQuitsOrWithTheFrontEndGoesToTheSplash)
{
    FrameworkAPIMenu::APIMenuPageImplementation* page = Enter(13);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(flow().menuPage.menuKind, FrameworkAPIMenu::kMenuYesNo);
    EXPECT_EQ(flow().menuPage.promptFlags, 3);
    EXPECT_EQ(flow().CurrentResult(), 5);
    // With no front end loaded, "Yes" calls the engine's quit hook and leaves the flow's page
    // alone.
    page->Select(0);
    EXPECT_EQ(saveCore.quits, 1);
    EXPECT_EQ(flow().requestedPage, -1);

    gEngineFrontEndGUI = 1;
    // Set to 3 first, so that the 0 found after the choice must come from the page.
    flow().promptsPage.promptFlags = 3;
    page->Select(0);
    EXPECT_EQ(saveCore.quits, 1);
    EXPECT_EQ(flow().requestedPage, 2);
    EXPECT_EQ(gAPIQuitThroughSplash, 1);
    EXPECT_EQ(flow().promptsPage.promptFlags, 0);

    // "No" goes back to the main menu while the cancel prompt shows.
    flow().requestedPage = -1;
    // Needed again because the choice above cleared the prompts, and backing out does nothing
    // without the cancel prompt.
    flow().promptsPage.promptFlags = 3;
    page->Select(1);
    EXPECT_EQ(flow().requestedPage, 5);
}

TEST_F(FrameworkSaveTest, WithoutAWarningThePreStartPageClosesAndMovesTheStartUpOn)
{
    gAPIStartupWarning = -1;
    // Start-up state 4 is the one this page moves on from; entering it is enough, without a play
    // event or a choice.
    gFrameworkThing.startupState.store(4);
    Enter(3);
    EXPECT_EQ(flow().requestedPage, 0);
    EXPECT_EQ(gFrameworkThing.startupState.load(), 5);
    // This fixture's TearDown does not reset the start-up state, so the test does it.
    gFrameworkThing.startupState.store(-1);
}

// The main menu page with its eight entries, each built from a clip.
class FrontEndTest : public FrameworkSaveTest {
protected:
    // The entries go in by name, in the order of the menu, and take clips from the library as
    // templates. Changing a name here breaks the tests that look entries up by it.
    void SetUp() override
    {
        FrameworkSaveTest::SetUp();
        GUITest_SetName(&page, "MainMenuScreen");
        menu = GUITest_Add(&page, new GUIMenu, "MainMenu");
        for (const char* name : {"ContinueGame", "NewGame", "FreePlay", "ViewTrailer", "LoadGame", "OnlineGame",
                                 "Options", "QuitGame"}) {
            auto* entry = new GUIMenuEntry;
            GUITest_SetName(entry, name);
            entry->entryFlags |= GUIMenuEntryFlags::kMenuEntry;
            entry->target = GUITest_Add(&library, new GUIClip, name);
            // The menu takes the entry over, so the fixture does not delete it.
            menu->instances.Adopt(entry);
        }
    }
    void Open()
    {
        EventData record;
        FrameworkAPIMenu::APIPage_MainMenuScreen& main = flow().mainMenuScreen;
        main.Handle(&page, kGUIEventInit, &record);
        main.Handle(&page, kGUIEventAboutToPlay, &record);
        // Build stands between the page's about-to-play and play events, so the entries exist by
        // the time the page plays and opens on one of them.
        menu->Build(); // the menu's own "abouttoplay"
        main.Handle(&page, kGUIEventPlay, &record);
    }
    // Chooses the visible entry built from the named one.
    void Choose(const char* name)
    {
        // The index counts visible entries, so it shifts when one is hidden: LoadGame is 4 in the
        // full menu and 3 without ContinueGame.
        int32_t index = -1;
        for (int32_t i = 0; i < menu->VisibleCount(); ++i)
            if (GUIName_Equals(menu->VisibleAt(i)->Name(), name))
                index = i;
        // A failed assertion leaves just this helper; the test that called it runs on.
        ASSERT_GE(index, 0) << name;
        menu->SetSelection(0, index, true);
        EventInputData input(0);
        // Input 6 accepts the selected entry; 7 goes back, and 0 and 1 move up and down in the
        // slot list's tests.
        flow().mainMenuScreen.Handle(&page, kGUIEventInputFirst + 6, &input);
    }
    GUIPage page;
    GUIGroup library;
    GUIMenu* menu = nullptr;
};

TEST_F(FrontEndTest, WithALastUsedSlotTheMenuOpensOnLoadGameAndCanContinue)
{
    // The last used slot is what makes ContinueGame visible. Choosing it makes that slot current,
    // so the load can skip the sign-in, device and slot pages.
    core.mostRecentSlot = 2;
    Open();
    EXPECT_EQ(menu->VisibleCount(), 8);
    EXPECT_STREQ(menu->VisibleAt(menu->AbsoluteSelection(0))->Name(), "LoadGame");
    Choose("ContinueGame");
    EXPECT_EQ(core.selectedSlot, 2);
    EXPECT_EQ(flow().saveOperation, 1);
    EXPECT_EQ(flow().requestedPage, 26); // the start-up load goes straight to the saving page
}

TEST_F(FrontEndTest, WithoutASlotContinueGameCannotBeChosen)
{
    Open();
    // One entry fewer than the eight built, and the cursor starts at the top instead of on
    // LoadGame.
    EXPECT_EQ(menu->VisibleCount(), 7);
    for (int32_t i = 0; i < menu->VisibleCount(); ++i)
        EXPECT_STRNE(menu->VisibleAt(i)->Name(), "ContinueGame");
    EXPECT_EQ(menu->AbsoluteSelection(0), 0);
}

TEST_F(FrontEndTest, OnlineGameDoesNothingAndLoadGameNeedsSaving)
{
    Open();
    // Opening the menu may have sent events; clearing them lets the check below speak for the
    // choice alone.
    heard.types.clear();
    Choose("OnlineGame");
    EXPECT_EQ(flow().requestedPage, -1);
    EXPECT_TRUE(heard.types.empty());

    // With saving off, the choice still sends its event but puts up a message instead of
    // requesting a page.
    save().saveFlags |= FrameworkSave::kSavingOff;
    Choose("LoadGame");
    EXPECT_EQ(flow().requestedPage, -1);
    EXPECT_EQ(Heard(kEventNewOrLoadGame), 1);
    ASSERT_EQ(framework->impose.states.count, 1u);
    // The cast gives null if some other state was imposed, and the assertion stops the test before
    // the text is read.
    auto* message = dynamic_cast<ImposedStateMessage*>(framework->impose.states.First());
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message->text, "Not enabled in this build.");
    // Taken down before the next choice, so that the second half starts without an imposed state.
    framework->impose.Remove(message, 1);

    save().saveFlags &= ~FrameworkSave::kSavingOff;
    Choose("LoadGame");
    EXPECT_EQ(flow().saveOperation, 4);
    EXPECT_EQ(flow().requestedPage, 14);
}

TEST_F(FrontEndTest, BackFromTheFrontEndsPagesReturnsToTheMainMenuAndATrailerStays)
{
    FrameworkAPIMenu::APIMenuFlow& f = flow();
    struct Case {
        int32_t state;
        GUIPageHandler* handler;
    };
    // Pairs each state with the handler that serves it. All four show prompts 3, which includes
    // back, and all four lead to page 5.
    const Case cases[] = {{6, &f.optionsPage}, {10, &f.networkMenuScreen}, {9, &f.levelSelectPage}, {8, &f.trailersPage}};
    EventData record;
    EventInputData back(0);
    for (const Case& c : cases) {
        f.currentPage = c.state;
        f.requestedPage = -1;
        c.handler->Handle(nullptr, kGUIEventAboutToPlay, &record);
        EXPECT_EQ(f.promptsPage.promptFlags, 3) << c.state;
        c.handler->Handle(nullptr, kGUIEventInputFirst + 7, &back);
        EXPECT_EQ(f.requestedPage, 5) << c.state;
    }
    f.currentPage = 8;
    f.requestedPage = -1;
    heard.types.clear();
    // Accepting a trailer sends its event and nothing else: no page is requested and the state
    // stays 8.
    f.trailersPage.Handle(nullptr, kGUIEventInputFirst + 6, &back);
    EXPECT_EQ(heard.types, std::vector<uint32_t>{kEventTrailerChosen});
    EXPECT_EQ(f.requestedPage, -1);
    EXPECT_EQ(f.currentPage, 8);
}

} // namespace

// The slot list on a page of the GUI's collections: a dynamic slot menu whose
// one template row holds the four slot texts, the save options and the title.
class SlotListTest : public FrameworkSaveTest {
protected:
    void SetUp() override
    {
        FrameworkSaveTest::SetUp();
        // The bank has just the two labels that take numbers. Any other label comes back as its
        // own name, which is why the tests compare with texts such as "GEN_SAVEGAME".
        files.Write("slots.txt", "LABEL PLATFORM TYPE ENGLISH\nSAVE_GAME_SLOT_NUM All t \"Slot %d\"\n"
                                 "GEN_PROGRESS All t \"%.0f%%\"\n");
        RyStringBankSetCurrent(0);
        ASSERT_GT(RyStringBankLoad("slots.txt", "LABEL", "ENGLISH"), 0);
        GUITest_SetName(page, "SaveSlotsPage");
        GUIClip* clip = GUITest_Add(page, new GUIClip, "SaveSlotsPageClip");
        menu = GUITest_Add(clip, new GUIMenu, "SaveSlotsMenu");
        options = GUITest_Add(clip, new GUIMenu, "SaveOptionsMenu");
        title = GUITest_Add(clip, new GUIText, "Title");
        // These are the names the row callback fills. The row is a template: the texts tests read
        // belong to the menu's visible entries.
        for (const char* name : {"Text", "SlotTitleText", "SlotDateText", "SlotProgressText"})
            GUITest_Add(&row, new GUIText, name);
        menu->menuFlags |= GUIMenuFlags::kDynamicMenu;
        // The two callbacks make the list dynamic: one gives the number of rows, the other fills a
        // row. They have to be set before the menu is built.
        menu->getDynamicEntryCountFunc.function = FrameworkAPIMenu::APISaveSlots_OnGetCount;
        menu->getDynamicEntryFunc.function = FrameworkAPIMenu::APISaveSlots_OnEntry;
        auto* entry = new GUIMenuEntry;
        entry->target = &row;
        menu->instances.Adopt(entry);
        // The collection takes the page over. The page is found by name through PlayEngine's
        // collections, so it has to be registered there too.
        collection.pages.Adopt(page);
        PlayEngine::collections.push_back(&collection);
    }
    void TearDown() override
    {
        // The menus leave the focus lists while they still exist, since those lists would
        // otherwise keep pointers to them.
        PlayEngine::RemoveFromFocusLists(menu);
        PlayEngine::RemoveFromFocusLists(options);
        PlayEngine::collections.clear();
        PlayEngine::menuSoundRequests = 0;
        // Loading a file with headings alone empties the bank, so the slot labels do not show up
        // in later tests.
        files.Write("empty.txt", "LABEL PLATFORM TYPE ENGLISH\n");
        RyStringBankLoad("empty.txt", "LABEL", "ENGLISH");
        FrameworkSaveTest::TearDown();
    }
    void Play(int32_t operation)
    {
        // Set before the page plays, because the title, the save options and the cursor's place
        // depend on the operation.
        flow().saveOperation = operation;
        menu->Build(); // the menu's own "abouttoplay"
        EventData record;
        flow().saveSlotsPage.Handle(page, kGUIEventPlay, &record);
    }
    void Press(int32_t slot, uint32_t code)
    {
        menu->SetSelection(0, slot, true);
        EventInputData input(0);
        // Calls the menu's callback directly, so the input does not depend on which menu has the
        // focus.
        FrameworkAPIMenu::APISaveSlots_OnMenu(menu, code, &input);
    }
    static const char* TextOf(GUIDrawObject* object)
    {
        // A missing object, one that is not a text and a text without a string all read as "".
        auto* text = dynamic_cast<GUIText*>(object);
        return text && text->text ? GUIString_Text(text->text) : "";
    }
    const char* RowText(int32_t slot, const char* name)
    {
        return TextOf(GUIDrawObject_FindInTree(menu->VisibleAt(slot), name));
    }
    bool RowShows(int32_t slot, const char* name)
    {
        GUIDrawObject* object = GUIDrawObject_FindInTree(menu->VisibleAt(slot), name);
        // A missing object also counts as not shown.
        return object && object->IsVisible();
    }
    ry::test::FileLayerRoot files;
    PageCollection collection;
    GUIPage* page = new GUIPage;
    GUIClip row;
    GUIMenu* menu = nullptr;
    GUIMenu* options = nullptr;
    GUIText* title = nullptr;
};

// The composite page takes the list's clip in under its own page clip: the
// list's menus and title are then found below the clip there.
TEST_F(SlotListTest, TheListsMenusAreFoundOnceTheCompositePageHasTakenItsClipIn)
{
    GUIDrawObject* clip = GUIDrawObject_FindInTree(page, "SaveSlotsPageClip");
    ASSERT_NE(clip, nullptr);
    GUIClip composite;
    GUIDrawObject_MoveUnder(clip, &composite);
    // The flow has to be told where the clip went, since a search from the page no longer finds
    // the list's menus.
    flow().compositePage.slotClip = clip;
    ASSERT_EQ(GUIDrawObject_FindInTree(page, "SaveSlotsMenu"), nullptr);
    Play(3);
    EXPECT_EQ(FrameworkAPIMenu::gAPISaveSlotsMenu, menu);
    EXPECT_EQ(FrameworkAPIMenu::gAPISaveOptionsMenu, options);
    EXPECT_STREQ(TextOf(title), "GEN_SAVEGAME");
    EXPECT_EQ(PlayEngine::CurrentFocus(), menu);
    Press(1, kGUIEventInputFirst + 6);
    EXPECT_EQ(flow().requestedPage, 24) << "the slot list takes its input";
    PlayEngine::ClearFocus();
    // The clip goes back before the local composite is destroyed, so that the page owns it again
    // for the next steps of the clean-up.
    GUIDrawObject_MoveUnder(clip, page);
    flow().compositePage.slotClip = nullptr;
}

TEST_F(SlotListTest, FourSlotsNumberedOneToFourWithTheirStateProgressAndDate)
{
    // Slot 0 is used and sound, slot 1 used but damaged, slots 2 and 3 are empty, so one build
    // covers the three states a row can show.
    core.slotPresent = 1u << 0 | 1u << 1;
    core.slotValues[0] = 25.0f;
    // The shown date takes these from the back: 11, 3 and 2026, then 14 and 7, give "11/3/2026
    // 14:07". The leading 5 does not appear.
    core.slotDates[0] = {5, 7, 14, 3, 11, 2026};
    core.slotDamaged = 1u << 1;
    Play(3);
    ASSERT_EQ(menu->VisibleCount(), 4);
    // Slot index 0 prints as 1, and 25.0 through "%.0f%%" becomes "25%". The general text joins
    // both, while the title text keeps the name alone.
    EXPECT_STREQ(RowText(0, "Text"), "Slot 1 - 25%");
    EXPECT_STREQ(RowText(0, "SlotTitleText"), "Slot 1") << "the title text has no progress";
    EXPECT_STREQ(RowText(0, "SlotProgressText"), "25%");
    EXPECT_STREQ(RowText(0, "SlotDateText"), "11/3/2026 14:07");
    EXPECT_TRUE(RowShows(0, "SlotProgressText"));
    EXPECT_STREQ(RowText(1, "Text"), "Slot 2");
    // Damage goes before the date: the slot is present, but the row shows the corrupted label and
    // hides the progress.
    EXPECT_STREQ(RowText(1, "SlotDateText"), "GEN_CORRUPTED");
    EXPECT_FALSE(RowShows(1, "SlotProgressText"));
    for (int32_t slot : {2, 3}) {
        EXPECT_STREQ(RowText(slot, "Text"), slot == 2 ? "Slot 3" : "Slot 4");
        EXPECT_STREQ(RowText(slot, "SlotDateText"), "GEN_EMPTY");
        EXPECT_FALSE(RowShows(slot, "SlotProgressText"));
    }
    EXPECT_STREQ(TextOf(title), "GEN_SAVEGAME");
    EXPECT_TRUE(options->IsVisible()) << "the save options show while saving";
    EXPECT_EQ(PlayEngine::CurrentFocus(), menu);
    EXPECT_EQ(flow().promptsPage.promptFlags, 3);

    // Saving takes any slot, empty or not, and asks for confirmation.
    Press(3, kGUIEventInputFirst + 6);
    EXPECT_EQ(core.selectedSlot, 3);
    EXPECT_EQ(flow().requestedPage, 24);

    // Down from the bottom row goes to the save options.
    Press(2, kGUIEventInputFirst + 1);
    EXPECT_EQ(PlayEngine::CurrentFocus(), options);
    EXPECT_NE(PlayEngine::menuSoundRequests & 4u, 0u);
}

TEST_F(SlotListTest, ALoadOpensOnTheLastUsedSlotAndIgnoresEmptyOrDamagedOnes)
{
    core.mostRecentSlot = 2;
    // Slots 1 and 2 are present and slot 1 is damaged, so 0 stands for empty, 1 for damaged and 2
    // for the one that can be loaded.
    core.slotPresent = 1u << 1 | 1u << 2;
    core.slotDamaged = 1u << 1;
    Play(4);
    EXPECT_EQ(menu->AbsoluteSelection(0), 2);
    EXPECT_STREQ(TextOf(title), "GEN_LOADGAME");
    EXPECT_FALSE(options->IsVisible());
    for (int32_t slot : {0, 1}) {
        Press(slot, kGUIEventInputFirst + 6);
        EXPECT_EQ(flow().requestedPage, -1) << slot;
        // A refused slot must not become current either, or a later request would find it.
        EXPECT_EQ(core.selectedSlot, -1) << slot;
    }
    Press(2, kGUIEventInputFirst + 6);
    EXPECT_EQ(core.selectedSlot, 2);
    EXPECT_EQ(flow().requestedPage, 24);
}

TEST_F(SlotListTest, TheSaveOptionsRowGoesBackUpAcceptsAndBacksOut)
{
    Play(3);
    EventInputData input(0);
    PlayEngine::SetInputFocus(options);
    // The sound requests gather in one global mask, so it is cleared to see what this input adds.
    PlayEngine::menuSoundRequests = 0;
    EXPECT_EQ(FrameworkAPIMenu::APISaveOptions_OnMenu(options, kGUIEventInputFirst, &input), 1);
    EXPECT_EQ(PlayEngine::CurrentFocus(), menu) << "up returns to the slot list";
    EXPECT_NE(PlayEngine::menuSoundRequests & 4u, 0u);

    EXPECT_EQ(FrameworkAPIMenu::APISaveOptions_OnMenu(options, kGUIEventInputFirst + 6, &input), 1);
    EXPECT_EQ(flow().requestedPage, 25);
    FrameworkAPIMenu::APISaveOptions_OnMenu(options, kGUIEventInputFirst + 7, &input);
    // The accept above already requested 25, and the back input must leave it standing.
    EXPECT_EQ(flow().requestedPage, 25) << "a pending request is not replaced";

    flow().requestedPage = -1;
    flow().promptsPage.promptFlags = 1; // no back prompt
    FrameworkAPIMenu::APISaveOptions_OnMenu(options, kGUIEventInputFirst + 7, &input);
    EXPECT_EQ(flow().requestedPage, -1);
    flow().promptsPage.promptFlags = 3;
    // Back goes to the current handler's result. The flow finds the slot page as that handler when
    // state 23 is current and the composite page is in its slot mode; the 5 set below is then the
    // target.
    flow().currentPage = 23;
    flow().compositePage.mode = FrameworkAPIMenu::APIMenuCompositePageHandler::kSaveSlots;
    flow().saveSlotsPage.minusOne = 5;
    FrameworkAPIMenu::APISaveOptions_OnMenu(options, kGUIEventInputFirst + 7, &input);
    EXPECT_EQ(flow().requestedPage, 5) << "back leaves for the page's result";
}

TEST_F(SlotListTest, AMissingPageLeavesTheListAlone)
{
    // With no collections the page cannot be found, so binding fails and the list's global stays
    // null.
    PlayEngine::collections.clear();
    EXPECT_FALSE(flow().saveSlotsPage.BindList());
    EXPECT_EQ(FrameworkAPIMenu::gAPISaveSlotsMenu, nullptr);
    EventInputData input(0);
    // The input still counts as handled, but without a bound list it selects and requests nothing.
    EXPECT_EQ(FrameworkAPIMenu::APISaveSlots_OnMenu(menu, kGUIEventInputFirst + 6, &input), 1);
    EXPECT_EQ(flow().requestedPage, -1);
}

namespace {

// The save-device road's pages on the idle core, with the device and profile
// queries answering as the fixture says.
struct DeviceCore {
    bool signedIn = true;
    bool deviceReady = false;
    bool choiceFailed = false;
};
// The engine's queries are replaced by lambdas without captures, which read the fixture's answers
// through this pointer.
DeviceCore* gDevice = nullptr;

class SaveDevicePagesTest : public FrameworkSaveTest {
protected:
    void SetUp() override
    {
        FrameworkSaveTest::SetUp();
        gDevice = &device;
        // The answers are read at each call, so a test can change them between two steps without
        // setting the hooks again.
        gFrameworkEngine.playerSignedIn = [] { return gDevice->signedIn; };
        gFrameworkEngine.saveCoreDeviceReady = [] { return gDevice->deviceReady; };
        gFrameworkEngine.saveCoreDeviceChoiceFailed = [] { return gDevice->choiceFailed; };
    }
    void TearDown() override
    {
        gDevice = nullptr;
        // The pages write these globals and this fixture's tests set some of them; -1 is the
        // resting value of all three.
        FrameworkAPIMenu::gAPIMissingReason = -1;
        gAPIStartupWarning = -1;
        gFrameworkThing.startupState.store(-1);
        FrameworkSaveTest::TearDown();
    }
    // Enters the state with the operation and plays its page; the request it makes.
    int32_t Play(int32_t state, int32_t operation)
    {
        flow().saveOperation = operation;
        // Reset before the page is entered, so a request made while it fills itself is returned as
        // well. A return of -1 means that the page stayed.
        flow().requestedPage = -1;
        Enter(state);
        EventData record;
        flow().menuPage.Handle(nullptr, kGUIEventPlay, &record);
        return flow().requestedPage;
    }
    int32_t Send(uint32_t type)
    {
        flow().requestedPage = -1;
        FrameworkEventData data;
        // Goes to the whole list, so the save object and the pages that are not shown get the
        // event too.
        FrameworkListenerList_Dispatch(&framework->listeners, type, &data);
        return flow().requestedPage;
    }
    int32_t Select(int32_t index)
    {
        flow().requestedPage = -1;
        // The choice goes straight to the page that is up, without the menu, its cursor or its
        // input.
        flow().menuPage.implementation->Select(index);
        return flow().requestedPage;
    }
    DeviceCore device;
};

TEST_F(SaveDevicePagesTest, TheSignInAndDevicePagesChooseTheNextStateByTheOperation)
{
    // Operation 7 leads to 25 for a signed-in and a signed-out player alike, while 1 leads to 15
    // or 5.
    EXPECT_EQ(Play(14, 7), 25);
    EXPECT_EQ(Play(14, 1), 15);
    device.signedIn = false;
    EXPECT_EQ(Play(14, 1), 5);
    EXPECT_EQ(Play(14, 3), 19);
    EXPECT_EQ(FrameworkAPIMenu::gAPIMissingReason, 0);
    device.signedIn = true;
    // The player is signed in again, so the block alone must account for the 20.
    save().saveFlags |= FrameworkSave::kBlocked;
    EXPECT_EQ(Play(14, 4), 20) << "a blocked save object has nothing to load";
    save().saveFlags &= ~FrameworkSave::kBlocked;
    EXPECT_EQ(flow().implementations[14]->GetTransition(), 0);
    flow().saveOperation = 1;
    EXPECT_EQ(flow().implementations[14]->GetTransition(), 2);

    // No device here: the no-device flag and on to the slots.
    EXPECT_EQ(Play(15, 4), 16);
    EXPECT_NE(save().saveFlags & FrameworkSave::kNoDevice, 0u);
    // The flag is cleared by hand because the device page sets it but does not take it away.
    save().saveFlags = 0;
    device.deviceReady = true;
    EXPECT_EQ(Play(15, 3), 16);
    EXPECT_EQ(save().saveFlags & FrameworkSave::kNoDevice, 0u);
}

TEST_F(SaveDevicePagesTest, TheSlotPageEnumeratesAndDecidesWhenTheCoreAnswers)
{
    // The events go by number here: their constants are local to the source file of the pages.
    EXPECT_EQ(Send(0x1000005), -1) << "not waiting before it plays";
    EXPECT_EQ(Play(16, 4), -1);
    // The play posts one scan. With no thread to run it, the answer comes from the test, through
    // Send.
    EXPECT_EQ(saveCore.Posted(), (std::vector<std::string>{"scan"}));
    EXPECT_EQ(Send(0x1000005), 20) << "a load with no used slot";
    EXPECT_EQ(Send(0x1000005), -1) << "one answer per enumeration";

    // One used slot is enough to turn the load's answer from 20 to 23.
    core.slotPresent = 1u << 3;
    Play(16, 4);
    EXPECT_EQ(Send(0x1000005), 23);
    Play(16, 1);
    EXPECT_EQ(Send(0x1000005), 5);
    EXPECT_EQ(flow().saveOperation, 0);
    Play(16, 3);
    // The reset arrives between the play and the answer, so the answer that follows finds nobody
    // waiting.
    EXPECT_EQ(Send(kEventMenuFlowExists), -1);
    EXPECT_EQ(Send(0x1000005), -1) << "a flow reset stops the wait";
}

TEST_F(SaveDevicePagesTest, TheDeviceChangedPageLeavesOnlyToPlayWithoutSaving)
{
    Enter(17);
    EXPECT_EQ(flow().implementations[17]->GetTransition(), 0);
    // The first entry makes no request, so the player stays on the page.
    EXPECT_EQ(Select(0), -1);
    flow().requestedPage = -1;
    flow().menuPage.implementation->Back();
    EXPECT_EQ(flow().requestedPage, -1) << "only the select prompt shows";
    EXPECT_EQ(Select(1), 25);
}

TEST_F(SaveDevicePagesTest, PlayingWithoutSavingStartsTheGameOrEndsTheStartUpWarnings)
{
    // The start-up warning is at -1 here, so accepting starts the game and sends the cancel event.
    Enter(25);
    Select(0);
    EXPECT_NE(save().saveFlags & FrameworkSave::kPlayWithoutSaving, 0u);
    EXPECT_EQ(Heard(kEventSaveCancel), 1);

    save().saveFlags = FrameworkSave::kNoDevice;
    // Any value but -1 selects the start-up road. Accepting then closes the flow, blocks saving
    // and keeps the no-device flag set above.
    gAPIStartupWarning = 0;
    Enter(25);
    EXPECT_EQ(Select(0), 0);
    EXPECT_EQ(gAPIStartupWarning, -1);
    EXPECT_EQ(gFrameworkThing.startupState.load(), 5);
    EXPECT_NE(save().saveFlags & FrameworkSave::kBlocked, 0u);
    EXPECT_NE(save().saveFlags & FrameworkSave::kNoDevice, 0u);
    // The count covers the whole test: one cancel event from each of the two choices.
    EXPECT_EQ(Heard(kEventSaveCancel), 2);
}

TEST_F(SaveDevicePagesTest, TheResultPageWaitsASecondThenGoesOnByTheOutcome)
{
    const struct {
        int32_t operation;
        uint32_t bits;
        // The -2 marks a row with no fixed target: a failed save goes to the retry page or repeats
        // the request, so the test just rules out 28. The bits are masks: 1u << 2 is what the page
        // tests as error 2.
        int32_t next;
    } cases[] = {{3, 0, 28}, {1, 0, 28}, {4, 1u << 2, 5}, {4, 1u << 3, 5}, {3, 1u << 2, -2}};
    for (const auto& c : cases) {
        RySave.error = c.bits;
        flow().saveOperation = c.operation;
        // The page starts a one-second timer when it is filled, so from 10.0 it must hold at 10.5
        // and leave at 11.0.
        recorder.engineSeconds = 10.0f;
        Enter(27);
        flow().requestedPage = -1;
        Time(10.5f);
        EXPECT_EQ(flow().requestedPage, -1) << c.operation;
        Time(11.0f);
        if (c.next >= 0)
            EXPECT_EQ(flow().requestedPage, c.next) << c.operation << " bits " << c.bits;
        else
            EXPECT_NE(flow().requestedPage, 28) << "a failed save is retried, not reported as done";
    }
}

TEST_F(SaveDevicePagesTest, TheExternalUtilityPageRoutesTheCoreResults)
{
    const struct {
        int32_t operation;
        uint32_t bits;
        int32_t state;
    } cases[] = {{3, 1u << 1, 25}, {3, 1u << 2, 29}, {4, 1u << 3, 27}, {4, 0, 28}, {6, 0, -1}};
    for (const auto& c : cases) {
        RySave.error = c.bits;
        flow().saveOperation = c.operation;
        Enter(22);
        EXPECT_EQ(Send(kEventSaveResult), c.state) << c.operation << " bits " << c.bits;
        // Only operation 6 runs the utility, its results cleared first.
        EXPECT_EQ(saveCore.Posted(), c.operation == 6 ? std::vector<std::string>{"utility"} : std::vector<std::string>{})
            << c.operation;
    }
    // Operation 4 without errors would request 28, so the -1 shows that the page ignores results
    // while it is not up.
    flow().menuPage.implementation = nullptr;
    RySave.error = 0;
    flow().saveOperation = 4;
    EXPECT_EQ(Send(kEventSaveResult), -1) << "only while it is the page shown";
}

TEST_F(SaveDevicePagesTest, ConfirmingASlotAndChoosingADevice)
{
    core.slotPresent = 1u << 2;
    core.selectedSlot = 2;
    flow().saveOperation = 3;
    // The cast holds because state 24 is filled with this page type.
    auto* confirm = static_cast<FrameworkAPIMenu::APIPage_ConfirmSlot*>(Enter(24));
    // Slot 2 is present and the operation is a save, so the page asks about an overwrite; a load
    // would leave this at 0.
    EXPECT_EQ(confirm->confirmingOverwrite, 1);
    EXPECT_EQ(confirm->GetResult(), 23);
    EXPECT_EQ(Select(0), 26);
    // Backing out of the page needs the cancel prompt; the slot is given up with or without it.
    flow().promptsPage.promptFlags = 3;
    Select(1);
    EXPECT_EQ(core.selectedSlot, -1);

    flow().saveOperation = 4;
    Enter(30);
    EXPECT_EQ(saveCore.Posted(), (std::vector<std::string>{"choose 0"}));
    // The choice did not fail, so the load goes on to the slots. With a failure, the same event
    // leads to page 19 with reason 1.
    EXPECT_EQ(Send(0x1000003), 16);
    device.choiceFailed = true;
    EXPECT_EQ(Send(0x1000003), 19);
    EXPECT_EQ(FrameworkAPIMenu::gAPIMissingReason, 1);
    // The page is put up without being filled, which is enough here: its first entry goes by the
    // reason alone, and 1 leads to page 15.
    flow().menuPage.implementation = flow().implementations[19];
    EXPECT_EQ(Select(0), 15) << "no usable device: look for one again";
}

} // namespace
