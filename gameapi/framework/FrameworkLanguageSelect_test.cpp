// The language-select page's handler over a real GUI thing and menu.
#include "gameapi/framework/FrameworkImpose.h"

#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIEventData.h"
#include "gameapi/gui/GUIMenu.h"
#include "gameapi/gui/GUIObject.h"
#include "gameapi/gui/GUITestTree_test.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/rycore/rylang.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Keeps the type of each event it receives, so a test can count one type and disregard the others.
struct LanguageWatcher : IFrameworkEventListener {
    LanguageWatcher() : IFrameworkEventListener(0xFFFFFFFFu, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData*) override
    {
        types.push_back(type);
        return 1;
    }
    std::vector<uint32_t> types;
};

int32_t Nothing(GUIObject*, uint32_t, void*) { return 1; }

// Builds a page holding a real menu named LSMenu, the name the handler searches for, and points
// the screen at three languages.
class LanguageSelectTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        // The current language outlives a test, so it is saved here and put back in TearDown.
        savedLanguage = RyLangGetCurrent();
        CMListBase::PushBack(&framework->listeners, &watcher);
        gui = new GameGUIThing;
        collection = new PageCollection;
        PlayEngine::collections.push_back(collection);
        screen.project = collection;
        screen.languages = kLanguages;
        screen.languageCount = 3;
        GUITest_SetName(&page, "LanguageSelect");
        menu = GUITest_Add(&page, new GUIMenu, "LSMenu");
        // Both callbacks must exist beforehand, otherwise finding them null after a choice would
        // prove nothing.
        GUIEventFunctions_Register("OnGUIEventGetLangMenuCount", Nothing);
        GUIEventFunctions_Register("OnGUIEventGetLangMenuEntry", Nothing);
    }
    void TearDown() override
    {
        // A test that makes no choice leaves these registered; after a choice they are already
        // gone and this removal repeats the handler's.
        GUIEventFunctions_Remove("OnGUIEventGetLangMenuCount");
        GUIEventFunctions_Remove("OnGUIEventGetLangMenuEntry");
        // The watcher is a member of the fixture, so it has to leave the listener list before it
        // is destroyed.
        FrameworkListenerList_Remove(&framework->listeners, &watcher);
        delete gui; // with the collections left
        RyLangSetCurrent(savedLanguage);
        FrameworkTest::TearDown();
    }
    // languageCount is 3, so the closing RY_LANG_NONE is not one of the menu's rows.
    static constexpr int32_t kLanguages[4] = {2, 5, 4, RY_LANG_NONE};
    int32_t savedLanguage = 2;
    LanguageWatcher watcher;
    GameGUIThing* gui = nullptr;
    PageCollection* collection = nullptr;
    FrameworkLanguageSelect screen;
    GUIPage page;
    GUIMenu* menu = nullptr;
};

TEST_F(LanguageSelectTest, TheMenuListsTheSelectableLanguagesByName)
{
    // Starts at 1, unlike the real count of 3, so an unwanted write would show.
    int32_t count = 1;
    EventInputData other(0);
    screen.Handle(menu, kGUIEventMenuEntryCount, &other);
    EXPECT_EQ(count, 1) << "a record of another class is ignored";
    EventMenuGetNumEntriesData query(&count);
    screen.Handle(menu, kGUIEventMenuEntryCount, &query);
    EXPECT_EQ(count, 3);
    // Follows the order of kLanguages, ids 2, 5 and 4. The French literal is split because the a
    // of "ais" is a hex digit and would otherwise extend the \xA7 escape.
    const char* expected[] = {"English", "Fran\xC3\xA7" "ais", "Deutsch"};
    for (int32_t i = 0; i < 3; ++i) {
        GUIMenuEntryEventData row(i, nullptr);
        screen.Handle(menu, kGUIEventMenuEntryData, &row);
        EXPECT_STREQ(row.text, expected[i]);
    }
    // Index 3 equals languageCount and is the first one refused, although the array does have an
    // element there.
    GUIMenuEntryEventData outside(3, nullptr);
    screen.Handle(menu, kGUIEventMenuEntryData, &outside);
    EXPECT_EQ(outside.text, nullptr) << "a row past the list is left alone";
}

TEST_F(LanguageSelectTest, ChoosingALanguageMakesItCurrentAndReleasesThePage)
{
    RyLangSetCurrent(2);
    menu->selection[0] = 1;
    menu->firstShownEntry = 1; // scrolled by one: the third language
    EventInputData input(0);
    screen.Handle(menu, kGUIEventInputFirst + 6, &input);
    // Selection 1 plus scroll offset 1 gives row 2, which holds id 4. Ignoring the offset would
    // have chosen id 5.
    EXPECT_EQ(RyLangGetCurrent(), 4);
    EXPECT_EQ(screen.project, nullptr);
    EXPECT_EQ(GUIEventFunctions_Find("OnGUIEventGetLangMenuCount"), nullptr);
    EXPECT_EQ(GUIEventFunctions_Find("OnGUIEventGetLangMenuEntry"), nullptr);
    EXPECT_EQ(std::count(watcher.types.begin(), watcher.types.end(), uint32_t(kEventLanguageChosen)), 1);

    // Past the list nothing happens.
    menu->selection[0] = 5;
    // Row 5 + 1 = 6 fails the range check, so the language stays 4 and the event count stays 1.
    screen.Handle(menu, kGUIEventInputFirst + 6, &input);
    EXPECT_EQ(RyLangGetCurrent(), 4);
    EXPECT_EQ(std::count(watcher.types.begin(), watcher.types.end(), uint32_t(kEventLanguageChosen)), 1);
}

} // namespace
