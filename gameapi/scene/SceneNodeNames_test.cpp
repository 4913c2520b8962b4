// Names of scene nodes, locator links and cut-scene instances.
#include "gameapi/scene/SceneNodeNames.h"

#include "gameapi/levels/LevelEditor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(SceneNodeNames, NodesTakeTheirParentsNames)
{
    char name[128];
    const char* two[] = {"Door", "House"};
    ASSERT_EQ(SceneNode_BuildName(two, 2, name, sizeof name), 1);
    EXPECT_STREQ(name, "SceneNode.House#Door");
    const char* three[] = {"Door", "House", "Street"};
    ASSERT_EQ(SceneNode_BuildName(three, 3, name, sizeof name), 1);
    EXPECT_STREQ(name, "SceneNode.Street#House#Door");
    const char* unnamed[] = {"No_Name"};
    EXPECT_EQ(SceneNode_BuildName(unnamed, 1, name, sizeof name), 0);
    // The buffer held the previous name; a refusal empties it and does not leave the old text
    // behind.
    EXPECT_STREQ(name, "");
    // Twelve bytes leave room for 11 characters, so the name is cut to "SceneNode.S" and the call
    // still returns 1.
    char small[12];
    ASSERT_EQ(SceneNode_BuildName(three, 3, small, sizeof small), 1);
    EXPECT_EQ(std::strlen(small), sizeof small - 1);
}

TEST(SceneNodeNames, CutScenesTakeTheFirstFreeNumber)
{
    auto table = std::make_unique<LevelEditor>();
    char name[64];
    EXPECT_EQ(SceneInstance_CutSceneName(table.get(), "Intro", name, sizeof name), 1);
    EXPECT_STREQ(name, "IntroCUT1");
    // Both state and name matter: a free slot's name is ignored. With slot 7 in use as
    // "IntroCUT1", number 1 is taken and the search goes on to 2.
    table->slots[7].state = kSceneSlotInstance;
    std::strcpy(table->slots[7].name, "IntroCUT1");
    EXPECT_EQ(SceneInstance_CutSceneName(table.get(), "Intro", name, sizeof name), 2);
    EXPECT_STREQ(name, "IntroCUT2");
}

} // namespace
