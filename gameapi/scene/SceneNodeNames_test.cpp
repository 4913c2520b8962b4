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
    EXPECT_STREQ(name, "");
    char small[12];
    ASSERT_EQ(SceneNode_BuildName(three, 3, small, sizeof small), 1);
    EXPECT_EQ(std::strlen(small), sizeof small - 1);
}

TEST(SceneNodeNames, LinksNumberedOrByTheirEnds)
{
    char name[64];
    std::vector<std::string> links;
    auto make = [&] {
        std::vector<const char*> others;
        for (const std::string& l : links)
            others.push_back(l.c_str());
        AILocatorLink_BuildName("Edge", others.data(), static_cast<int32_t>(others.size()), 0, 1, name, sizeof name);
        links.push_back(name);
        return std::string(name);
    };
    EXPECT_EQ(make(), "Edge_00");
    EXPECT_EQ(make(), "Edge_01");
    links.erase(links.begin());
    EXPECT_EQ(make(), "Edge_00");
    struct Case {
        int32_t a, b;
        const char* name;
    };
    for (const Case c : {Case{2, 5, "Link_2_5"}, Case{2, -1, "Link_2_NULL"}, Case{-1, 5, "Link_NULL_5"},
                         Case{-1, -1, "Link_NULL_NULL"}}) {
        AILocatorLink_BuildName("", nullptr, 0, c.a, c.b, name, sizeof name);
        EXPECT_STREQ(name, c.name);
    }
}

TEST(SceneNodeNames, CutScenesTakeTheFirstFreeNumber)
{
    auto table = std::make_unique<LevelEditor>();
    char name[64];
    EXPECT_EQ(SceneInstance_CutSceneName(table.get(), "Intro", name, sizeof name), 1);
    EXPECT_STREQ(name, "IntroCUT1");
    table->slots[7].state = kSceneSlotInstance;
    std::strcpy(table->slots[7].name, "IntroCUT1");
    EXPECT_EQ(SceneInstance_CutSceneName(table.get(), "Intro", name, sizeof name), 2);
    EXPECT_STREQ(name, "IntroCUT2");
}

} // namespace
