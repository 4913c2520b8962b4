// The special commands on real specials of a special system over scene
// objects, found through the level's special look-up.

#include "game/aiscript/AIGameFlowBoxActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Drives the SetVisibility command through AIGameTest_RunFlowCommand on specials held by a special
// system of the fixture's own. SetUp saves the game's globals and points them at that system and
// this level, and TearDown puts them back. The test reads visibility and position off the specials
// after the commands, then calls AIGame_FlowSpecialByWords directly to check how the words are
// matched.
WorldInfo gLevel;

class AIGameFlowBoxSpecials : public ::testing::Test {
protected:
    void SetUp() override
    {
        keptHooks_ = gSpecialHooks;
        keptClass_ = gSpecialSceneClass;
        // The same 3 that Special passes to SceneObject and to SpecialSystem_CreateSpecial.
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&system_);
        keptCurrent_ = gCurrentWorld;
        gCurrentWorld = &gLevel;
        gLevel.specialSystem = &system_;
    }
    void TearDown() override
    {
        // The specials are deleted while the test's level, hooks and scene class are still in
        // place; the saved globals go back afterwards.
        SpecialSystem_DeleteAll(&system_);
        gLevel.specialSystem = nullptr;
        gCurrentWorld = keptCurrent_;
        gSpecialHooks = keptHooks_;
        gSpecialSceneClass = keptClass_;
    }
    KuboSpecial* Special(const char* name, float x)
    {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName(name);
        object->SetVisible(1);
        // Elements 12 to 14 hold the position, here (x, 2, 0), so x alone tells the door at 1 from
        // the mark at 7.
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 2.0f, 0, 1};
        object->SetMatrix(m);
        return SpecialSystem_CreateSpecial(&system_, object, 3);
    }
    void Command(std::vector<std::string> words)
    {
        EXPECT_TRUE(AIGameTest_RunFlowCommand(nullptr, "SetVisibility", std::move(words)));
    }

    SpecialSystem system_;
    SpecialHooks keptHooks_{};
    WorldInfo* keptCurrent_ = nullptr;
    int32_t keptClass_ = 0;
};

TEST_F(AIGameFlowBoxSpecials, SetVisibilityShowsHidesAndMovesTheNamedSpecial)
{
    KuboSpecial* door = Special("door", 1.0f);
    KuboSpecial* mark = Special("mark", 7.0f);
    Command({"name=door", "FALSE"});
    EXPECT_FALSE(door->object->IsVisible());
    EXPECT_TRUE(mark->object->IsVisible());
    // Without a FALSE word the command shows the special, so this one both unhides the door and
    // moves it from x = 1 to 7.
    Command({"name=door", "pos_from_special=mark"});
    EXPECT_TRUE(door->object->IsVisible());
    EXPECT_EQ(door->GetMatrix()[12], 7.0f) << "moved to the other special's place";
    // A special named as its own source is left where it stands.
    Command({"name=mark", "pos_from_special=mark"});
    EXPECT_EQ(mark->GetMatrix()[12], 7.0f);
    Command({"name=gate", "FALSE"});
    Command({"door", "FALSE"});
    EXPECT_TRUE(door->object->IsVisible()) << "no such special, or no name word";
    bool on = true;
    std::string a = "name=mark", b = "isFALSEy";
    char* words[] = {a.data(), b.data()};
    EXPECT_EQ(AIGame_FlowSpecialByWords(nullptr, words, 2, &on), mark);
    EXPECT_FALSE(on) << "FALSE anywhere in a word";
}

} // namespace
