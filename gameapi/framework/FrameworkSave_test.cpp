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
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rystringbank.h"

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
    bool slotInUse = false;
    int32_t lastUsed = -1;
    FrameworkSaveSlotRecord slots[4];
    int clears = 0;
    int quits = 0;
    int active = -1; // the activity byte, -1 never set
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
        gFrameworkEngine.saveCoreSlotInUse = [] { return gCore->slotInUse; };
        gFrameworkEngine.saveCoreDeleteSlot = [] { gCore->log.push_back("delete slot"); };
        gFrameworkEngine.requestQuit = [] { ++gCore->quits; };
        gFrameworkEngine.saveCoreSetActive = [](uint8_t active) { gCore->active = active; };
        gFrameworkEngine.saveCoreLastUsedSlot = [] { return gCore->lastUsed; };
        gFrameworkEngine.saveCoreSetCurrentSlot = [](int32_t slot) { gCore->currentSlot = slot; };
        gFrameworkEngine.saveCoreSlotRecord = [](int32_t slot, FrameworkSaveSlotRecord* record) {
            *record = slot >= 0 && slot < 4 ? gCore->slots[slot] : FrameworkSaveSlotRecord{};
            return true;
        };
        CMListBase::PushBack(&framework->listeners, &heard);
        CMListBase::PushBack(&framework->listeners, &framework->save); // as its start does
        flow().BuildPages();
    }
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
        recorder.engineSeconds = seconds;
        EventData record(0.1f);
        flow().menuPage.Handle(nullptr, kGUIEventTime, &record);
    }
    int Heard(uint32_t type) const
    {
        int n = 0;
        for (uint32_t t : heard.types)
            n += t == type;
        return n;
    }
    struct Listener : IFrameworkEventListener {
        Listener() : IFrameworkEventListener(0xFFFFFFFFu, 0) {}
        int32_t HandleEvent(uint32_t type, FrameworkEventData*) override
        {
            types.push_back(type);
            return 1;
        }
        std::vector<uint32_t> types;
    } heard;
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

TEST_F(FrameworkSaveTest, TheSavingPageAsksAfterHalfASecondAndStaysUpItsLeastTime)
{
    ASSERT_EQ(save().Request(0, 0, 3), 1); // from the menus
    flow().requestedPage = -1;
    core.slotInUse = true;
    recorder.engineSeconds = 10.0f;
    FrameworkAPIMenu::APIMenuPageImplementation* page = Enter(26);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsBusy());
    EXPECT_EQ(page->GetTransition(), 0); // through the fade from the menus
    EXPECT_EQ(core.active, 1) << "the core is told the player sees the save";
    Time(10.4f);
    EXPECT_TRUE(core.log.empty());
    Time(10.5f);
    // The used slot is deleted before the main data is written over it.
    EXPECT_EQ(core.log, (std::vector<std::string>{"delete slot", "progress -1", "queue 3 file 0 size 0"}));
    EXPECT_EQ(Heard(kEventSaveRequestStart), 1);

    // The external utility's finish leaves the page waiting; the write's does not.
    FrameworkSaveFinishedData utility;
    utility.operation = 7;
    FrameworkListenerList_Dispatch(&framework->listeners, kEventSaveCoreFinished, &utility);
    Time(14.0f);
    EXPECT_EQ(Heard(kEventSaveResult), 0);
    FrameworkSaveFinishedData written;
    written.operation = 3;
    written.fileSet = 0;
    recorder.engineSeconds = 10.6f; // the core was fast
    FrameworkListenerList_Dispatch(&framework->listeners, kEventSaveCoreFinished, &written);
    flow().requestedPage = -1;
    Time(12.9f);
    EXPECT_EQ(Heard(kEventSaveResult), 0);
    EXPECT_EQ(flow().requestedPage, -1);
    EXPECT_EQ(core.active, 1);
    Time(13.0f);
    EXPECT_EQ(Heard(kEventSaveResult), 1);
    EXPECT_EQ(flow().requestedPage, 27); // the result page of a menu save
    EXPECT_EQ(core.active, 0);
    EXPECT_EQ(save().pendingRequest, -1);
}

TEST_F(FrameworkSaveTest, TheGamesOwnSaveKeepsItsSlotAndReturnsToTheGame)
{
    core.currentSlot = 1;
    core.slotInUse = true;
    ASSERT_EQ(save().RequestKind3(0), 1);
    flow().requestedPage = -1;
    recorder.engineSeconds = 0.0f;
    FrameworkAPIMenu::APIMenuPageImplementation* page = Enter(26);
    EXPECT_EQ(page->GetTransition(), 1);
    Time(0.5f);
    EXPECT_EQ(core.log, (std::vector<std::string>{"progress -1", "queue 3 file 0 size 0"}));
    FrameworkSaveFinishedData written;
    written.operation = 3;
    written.fileSet = 0;
    FrameworkListenerList_Dispatch(&framework->listeners, kEventSaveCoreFinished, &written);
    Time(3.0f);
    EXPECT_EQ(flow().requestedPage, 0);

    // A flow reset while the page is up ends the activity too.
    Enter(26);
    EXPECT_EQ(core.active, 1);
    FrameworkListenerList_Dispatch(&framework->listeners, kEventMenuFlowExists, &gFrameworkEventData);
    EXPECT_EQ(core.active, 0);
}

TEST_F(FrameworkSaveTest, TheQuitConfirmationQuitsOrWithTheFrontEndGoesToTheSplash)
{
    FrameworkAPIMenu::APIMenuPageImplementation* page = Enter(13);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(flow().menuPage.menuKind, FrameworkAPIMenu::kMenuYesNo);
    EXPECT_EQ(flow().menuPage.promptFlags, 3);
    EXPECT_EQ(flow().CurrentResult(), 5);
    page->Select(0);
    EXPECT_EQ(core.quits, 1);
    EXPECT_EQ(flow().requestedPage, -1);

    gEngineFrontEndGUI = 1;
    flow().promptsPage.promptFlags = 3;
    page->Select(0);
    EXPECT_EQ(core.quits, 1);
    EXPECT_EQ(flow().requestedPage, 2);
    EXPECT_EQ(gAPIQuitThroughSplash, 1);
    EXPECT_EQ(flow().promptsPage.promptFlags, 0);

    // "No" goes back to the main menu while the cancel prompt shows.
    flow().requestedPage = -1;
    flow().promptsPage.promptFlags = 3;
    page->Select(1);
    EXPECT_EQ(flow().requestedPage, 5);
}

TEST_F(FrameworkSaveTest, WithoutAWarningThePreStartPageClosesAndMovesTheStartUpOn)
{
    gAPIStartupWarning = -1;
    gFrameworkThing.startupState.store(4);
    Enter(3);
    EXPECT_EQ(flow().requestedPage, 0);
    EXPECT_EQ(gFrameworkThing.startupState.load(), 5);
    gFrameworkThing.startupState.store(-1);
}

// The main menu page with its eight entries, each built from a clip.
class FrontEndTest : public FrameworkSaveTest {
protected:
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
            menu->instances.Adopt(entry);
        }
    }
    void Open()
    {
        EventData record;
        FrameworkAPIMenu::APIPage_MainMenuScreen& main = flow().mainMenuScreen;
        main.Handle(&page, kGUIEventInit, &record);
        main.Handle(&page, kGUIEventAboutToPlay, &record);
        menu->Build(); // the menu's own "abouttoplay"
        main.Handle(&page, kGUIEventPlay, &record);
    }
    // Chooses the visible entry built from the named one.
    void Choose(const char* name)
    {
        int32_t index = -1;
        for (int32_t i = 0; i < menu->VisibleCount(); ++i)
            if (GUIName_Equals(menu->VisibleAt(i)->Name(), name))
                index = i;
        ASSERT_GE(index, 0) << name;
        menu->SetSelection(0, index, true);
        EventInputData input(0);
        flow().mainMenuScreen.Handle(&page, kGUIEventInputFirst + 6, &input);
    }
    GUIPage page;
    GUIGroup library;
    GUIMenu* menu = nullptr;
};

TEST_F(FrontEndTest, WithALastUsedSlotTheMenuOpensOnLoadGameAndCanContinue)
{
    core.lastUsed = 2;
    Open();
    EXPECT_EQ(menu->VisibleCount(), 8);
    EXPECT_STREQ(menu->VisibleAt(menu->AbsoluteSelection(0))->Name(), "LoadGame");
    Choose("ContinueGame");
    EXPECT_EQ(core.currentSlot, 2);
    EXPECT_EQ(flow().saveOperation, 1);
    EXPECT_EQ(flow().requestedPage, 26); // the start-up load goes straight to the saving page
}

TEST_F(FrontEndTest, WithoutASlotContinueGameCannotBeChosen)
{
    Open();
    EXPECT_EQ(menu->VisibleCount(), 7);
    for (int32_t i = 0; i < menu->VisibleCount(); ++i)
        EXPECT_STRNE(menu->VisibleAt(i)->Name(), "ContinueGame");
    EXPECT_EQ(menu->AbsoluteSelection(0), 0);
}

TEST_F(FrontEndTest, OnlineGameDoesNothingAndLoadGameNeedsSaving)
{
    Open();
    heard.types.clear();
    Choose("OnlineGame");
    EXPECT_EQ(flow().requestedPage, -1);
    EXPECT_TRUE(heard.types.empty());

    save().saveFlags |= FrameworkSave::kSavingOff;
    Choose("LoadGame");
    EXPECT_EQ(flow().requestedPage, -1);
    EXPECT_EQ(Heard(kEventNewOrLoadGame), 1);
    ASSERT_EQ(framework->impose.states.count, 1u);
    auto* message = dynamic_cast<ImposedStateMessage*>(framework->impose.states.First());
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message->text, "Not enabled in this build.");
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
        files.Write("slots.txt", "LABEL PLATFORM TYPE ENGLISH\nSAVE_GAME_SLOT_NUM All t \"Slot %d\"\n"
                                 "GEN_PROGRESS All t \"%.0f%%\"\n");
        RyStringBankSetCurrent(0);
        ASSERT_GT(RyStringBankLoad("slots.txt", "LABEL", "ENGLISH"), 0);
        GUITest_SetName(page, "SaveSlotsPage");
        GUIClip* clip = GUITest_Add(page, new GUIClip, "SaveSlotsPageClip");
        menu = GUITest_Add(clip, new GUIMenu, "SaveSlotsMenu");
        options = GUITest_Add(clip, new GUIMenu, "SaveOptionsMenu");
        title = GUITest_Add(clip, new GUIText, "Title");
        for (const char* name : {"Text", "SlotTitleText", "SlotDateText", "SlotProgressText"})
            GUITest_Add(&row, new GUIText, name);
        menu->menuFlags |= GUIMenuFlags::kDynamicMenu;
        menu->getDynamicEntryCountFunc.function = FrameworkAPIMenu::APISaveSlots_OnGetCount;
        menu->getDynamicEntryFunc.function = FrameworkAPIMenu::APISaveSlots_OnEntry;
        auto* entry = new GUIMenuEntry;
        entry->target = &row;
        menu->instances.Adopt(entry);
        collection.pages.Adopt(page);
        PlayEngine::collections.push_back(&collection);
    }
    void TearDown() override
    {
        PlayEngine::RemoveFromFocusLists(menu);
        PlayEngine::RemoveFromFocusLists(options);
        PlayEngine::collections.clear();
        PlayEngine::menuSoundRequests = 0;
        files.Write("empty.txt", "LABEL PLATFORM TYPE ENGLISH\n");
        RyStringBankLoad("empty.txt", "LABEL", "ENGLISH");
        FrameworkSaveTest::TearDown();
    }
    void Play(int32_t operation)
    {
        flow().saveOperation = operation;
        menu->Build(); // the menu's own "abouttoplay"
        EventData record;
        flow().saveSlotsPage.Handle(page, kGUIEventPlay, &record);
    }
    void Press(int32_t slot, uint32_t code)
    {
        menu->SetSelection(0, slot, true);
        EventInputData input(0);
        FrameworkAPIMenu::APISaveSlots_OnMenu(menu, code, &input);
    }
    static const char* TextOf(GUIDrawObject* object)
    {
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
    GUIDrawObject_MoveUnder(clip, page);
    flow().compositePage.slotClip = nullptr;
}

TEST_F(SlotListTest, FourSlotsNumberedOneToFourWithTheirStateProgressAndDate)
{
    core.slots[0].inUse = 1;
    core.slots[0].progress = 25.0;
    const uint32_t time[6] = {5, 7, 14, 3, 11, 2026};
    for (int32_t i = 0; i < 6; ++i)
        core.slots[0].time[i] = time[i];
    core.slots[1].inUse = 1;
    core.slots[1].damaged = 1;
    Play(3);
    ASSERT_EQ(menu->VisibleCount(), 4);
    EXPECT_STREQ(RowText(0, "Text"), "Slot 1 - 25%");
    EXPECT_STREQ(RowText(0, "SlotTitleText"), "Slot 1") << "the title text has no progress";
    EXPECT_STREQ(RowText(0, "SlotProgressText"), "25%");
    EXPECT_STREQ(RowText(0, "SlotDateText"), "11/3/2026 14:07");
    EXPECT_TRUE(RowShows(0, "SlotProgressText"));
    EXPECT_STREQ(RowText(1, "Text"), "Slot 2");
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
    EXPECT_EQ(core.currentSlot, 3);
    EXPECT_EQ(flow().requestedPage, 24);

    // Down from the bottom row goes to the save options.
    Press(2, kGUIEventInputFirst + 1);
    EXPECT_EQ(PlayEngine::CurrentFocus(), options);
    EXPECT_NE(PlayEngine::menuSoundRequests & 4u, 0u);
}

TEST_F(SlotListTest, ALoadOpensOnTheLastUsedSlotAndIgnoresEmptyOrDamagedOnes)
{
    core.lastUsed = 2;
    core.slots[1].inUse = 1;
    core.slots[1].damaged = 1;
    core.slots[2].inUse = 1;
    Play(4);
    EXPECT_EQ(menu->AbsoluteSelection(0), 2);
    EXPECT_STREQ(TextOf(title), "GEN_LOADGAME");
    EXPECT_FALSE(options->IsVisible());
    for (int32_t slot : {0, 1}) {
        Press(slot, kGUIEventInputFirst + 6);
        EXPECT_EQ(flow().requestedPage, -1) << slot;
        EXPECT_EQ(core.currentSlot, -1) << slot;
    }
    Press(2, kGUIEventInputFirst + 6);
    EXPECT_EQ(core.currentSlot, 2);
    EXPECT_EQ(flow().requestedPage, 24);
}

TEST_F(SlotListTest, TheSaveOptionsRowGoesBackUpAcceptsAndBacksOut)
{
    Play(3);
    EventInputData input(0);
    PlayEngine::SetInputFocus(options);
    PlayEngine::menuSoundRequests = 0;
    EXPECT_EQ(FrameworkAPIMenu::APISaveOptions_OnMenu(options, kGUIEventInputFirst, &input), 1);
    EXPECT_EQ(PlayEngine::CurrentFocus(), menu) << "up returns to the slot list";
    EXPECT_NE(PlayEngine::menuSoundRequests & 4u, 0u);

    EXPECT_EQ(FrameworkAPIMenu::APISaveOptions_OnMenu(options, kGUIEventInputFirst + 6, &input), 1);
    EXPECT_EQ(flow().requestedPage, 25);
    FrameworkAPIMenu::APISaveOptions_OnMenu(options, kGUIEventInputFirst + 7, &input);
    EXPECT_EQ(flow().requestedPage, 25) << "a pending request is not replaced";

    flow().requestedPage = -1;
    flow().promptsPage.promptFlags = 1; // no back prompt
    FrameworkAPIMenu::APISaveOptions_OnMenu(options, kGUIEventInputFirst + 7, &input);
    EXPECT_EQ(flow().requestedPage, -1);
    flow().promptsPage.promptFlags = 3;
    flow().currentPage = 23;
    flow().compositePage.mode = FrameworkAPIMenu::APIMenuCompositePageHandler::kSaveSlots;
    flow().saveSlotsPage.minusOne = 5;
    FrameworkAPIMenu::APISaveOptions_OnMenu(options, kGUIEventInputFirst + 7, &input);
    EXPECT_EQ(flow().requestedPage, 5) << "back leaves for the page's result";
}

TEST_F(SlotListTest, AMissingPageLeavesTheListAlone)
{
    PlayEngine::collections.clear();
    EXPECT_FALSE(flow().saveSlotsPage.BindList());
    EXPECT_EQ(FrameworkAPIMenu::gAPISaveSlotsMenu, nullptr);
    EventInputData input(0);
    EXPECT_EQ(FrameworkAPIMenu::APISaveSlots_OnMenu(menu, kGUIEventInputFirst + 6, &input), 1);
    EXPECT_EQ(flow().requestedPage, -1);
}

namespace {

// The save-device road's pages on the recording core, with its other
// queries answering as the fixture says.
struct DeviceCore {
    uint32_t resultBits = 0;
    bool noSlotUsed = true;
    bool signedIn = true;
    bool deviceReady = false;
    bool choiceFailed = false;
    std::vector<std::string> log;
};
DeviceCore* gDevice = nullptr;

class SaveDevicePagesTest : public FrameworkSaveTest {
protected:
    void SetUp() override
    {
        FrameworkSaveTest::SetUp();
        gDevice = &device;
        gFrameworkEngine.saveCoreResult = [](uint32_t bit) { return (gDevice->resultBits >> bit & 1) != 0; };
        gFrameworkEngine.saveCoreEnumerate = [] { gDevice->log.push_back("enumerate"); };
        gFrameworkEngine.saveCoreNoSlotUsed = [] { return gDevice->noSlotUsed; };
        gFrameworkEngine.playerSignedIn = [] { return gDevice->signedIn; };
        gFrameworkEngine.saveCoreDeviceReady = [] { return gDevice->deviceReady; };
        gFrameworkEngine.saveCoreDeviceChoiceFailed = [] { return gDevice->choiceFailed; };
        gFrameworkEngine.saveCoreChooseDevice = [](int32_t a) { gDevice->log.push_back("choose " + std::to_string(a)); };
        gFrameworkEngine.saveCoreRunExternalUtility = [] { gDevice->log.push_back("utility"); };
    }
    void TearDown() override
    {
        gDevice = nullptr;
        FrameworkAPIMenu::gAPIMissingReason = -1;
        gAPIStartupWarning = -1;
        gFrameworkThing.startupState.store(-1);
        FrameworkSaveTest::TearDown();
    }
    // Enters the state with the operation and plays its page; the request it makes.
    int32_t Play(int32_t state, int32_t operation)
    {
        flow().saveOperation = operation;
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
        FrameworkListenerList_Dispatch(&framework->listeners, type, &data);
        return flow().requestedPage;
    }
    int32_t Select(int32_t index)
    {
        flow().requestedPage = -1;
        flow().menuPage.implementation->Select(index);
        return flow().requestedPage;
    }
    DeviceCore device;
};

TEST_F(SaveDevicePagesTest, TheSignInAndDevicePagesChooseTheNextStateByTheOperation)
{
    EXPECT_EQ(Play(14, 7), 25);
    EXPECT_EQ(Play(14, 1), 15);
    device.signedIn = false;
    EXPECT_EQ(Play(14, 1), 5);
    EXPECT_EQ(Play(14, 3), 19);
    EXPECT_EQ(FrameworkAPIMenu::gAPIMissingReason, 0);
    device.signedIn = true;
    save().saveFlags |= FrameworkSave::kBlocked;
    EXPECT_EQ(Play(14, 4), 20) << "a blocked save object has nothing to load";
    save().saveFlags &= ~FrameworkSave::kBlocked;
    EXPECT_EQ(flow().implementations[14]->GetTransition(), 0);
    flow().saveOperation = 1;
    EXPECT_EQ(flow().implementations[14]->GetTransition(), 2);

    // No device here: the no-device flag and on to the slots.
    EXPECT_EQ(Play(15, 4), 16);
    EXPECT_NE(save().saveFlags & FrameworkSave::kNoDevice, 0u);
    save().saveFlags = 0;
    device.deviceReady = true;
    EXPECT_EQ(Play(15, 3), 16);
    EXPECT_EQ(save().saveFlags & FrameworkSave::kNoDevice, 0u);
}

TEST_F(SaveDevicePagesTest, TheSlotPageEnumeratesAndDecidesWhenTheCoreAnswers)
{
    EXPECT_EQ(Send(0x1000005), -1) << "not waiting before it plays";
    EXPECT_EQ(Play(16, 4), -1);
    EXPECT_EQ(device.log, (std::vector<std::string>{"enumerate"}));
    EXPECT_EQ(Send(0x1000005), 20) << "a load with no used slot";
    EXPECT_EQ(Send(0x1000005), -1) << "one answer per enumeration";

    device.noSlotUsed = false;
    Play(16, 4);
    EXPECT_EQ(Send(0x1000005), 23);
    Play(16, 1);
    EXPECT_EQ(Send(0x1000005), 5);
    EXPECT_EQ(flow().saveOperation, 0);
    Play(16, 3);
    EXPECT_EQ(Send(kEventMenuFlowExists), -1);
    EXPECT_EQ(Send(0x1000005), -1) << "a flow reset stops the wait";
}

TEST_F(SaveDevicePagesTest, TheDeviceChangedPageLeavesOnlyToPlayWithoutSaving)
{
    Enter(17);
    EXPECT_EQ(flow().implementations[17]->GetTransition(), 0);
    EXPECT_EQ(Select(0), -1);
    flow().requestedPage = -1;
    flow().menuPage.implementation->Back();
    EXPECT_EQ(flow().requestedPage, -1) << "only the select prompt shows";
    EXPECT_EQ(Select(1), 25);
}

TEST_F(SaveDevicePagesTest, PlayingWithoutSavingStartsTheGameOrEndsTheStartUpWarnings)
{
    Enter(25);
    Select(0);
    EXPECT_NE(save().saveFlags & FrameworkSave::kPlayWithoutSaving, 0u);
    EXPECT_EQ(Heard(kEventSaveCancel), 1);

    save().saveFlags = FrameworkSave::kNoDevice;
    gAPIStartupWarning = 0;
    Enter(25);
    EXPECT_EQ(Select(0), 0);
    EXPECT_EQ(gAPIStartupWarning, -1);
    EXPECT_EQ(gFrameworkThing.startupState.load(), 5);
    EXPECT_NE(save().saveFlags & FrameworkSave::kBlocked, 0u);
    EXPECT_NE(save().saveFlags & FrameworkSave::kNoDevice, 0u);
    EXPECT_EQ(Heard(kEventSaveCancel), 2);
}

TEST_F(SaveDevicePagesTest, TheResultPageWaitsASecondThenGoesOnByTheOutcome)
{
    const struct {
        int32_t operation;
        uint32_t bits;
        int32_t next;
    } cases[] = {{3, 0, 28}, {1, 0, 28}, {4, 1u << 2, 5}, {4, 1u << 3, 5}, {3, 1u << 2, -2}};
    for (const auto& c : cases) {
        device.resultBits = c.bits;
        flow().saveOperation = c.operation;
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
        device.resultBits = c.bits;
        flow().saveOperation = c.operation;
        Enter(22);
        EXPECT_EQ(Send(kEventSaveResult), c.state) << c.operation << " bits " << c.bits;
    }
    EXPECT_EQ(device.log, (std::vector<std::string>{"utility"})) << "only operation 6 runs the utility";
    flow().menuPage.implementation = nullptr;
    device.resultBits = 0;
    flow().saveOperation = 4;
    EXPECT_EQ(Send(kEventSaveResult), -1) << "only while it is the page shown";
}

TEST_F(SaveDevicePagesTest, ConfirmingASlotAndChoosingADevice)
{
    core.slotInUse = true;
    core.currentSlot = 2;
    flow().saveOperation = 3;
    auto* confirm = static_cast<FrameworkAPIMenu::APIPage_ConfirmSlot*>(Enter(24));
    EXPECT_EQ(confirm->confirmingOverwrite, 1);
    EXPECT_EQ(confirm->GetResult(), 23);
    EXPECT_EQ(Select(0), 26);
    flow().promptsPage.promptFlags = 3;
    Select(1);
    EXPECT_EQ(core.currentSlot, -1);

    flow().saveOperation = 4;
    Enter(30);
    EXPECT_EQ(device.log, (std::vector<std::string>{"choose 0"}));
    EXPECT_EQ(Send(0x1000003), 16);
    device.choiceFailed = true;
    EXPECT_EQ(Send(0x1000003), 19);
    EXPECT_EQ(FrameworkAPIMenu::gAPIMissingReason, 1);
    flow().menuPage.implementation = flow().implementations[19];
    EXPECT_EQ(Select(0), 15) << "no usable device: look for one again";
}

} // namespace
