/*
 * Checks group selection and the playing flags on a table of three groups with two items each,
 * then the cases in which nothing may change.
 */
#include "ry2api/ry3d/rysceneanim.h"

#include <gtest/gtest.h>

namespace {

class SceneAnimTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (int g = 0; g < 3; ++g) groups_[g] = {int16_t(10 + g), 2, items_[g], 5.0f};
        // The ids are now 10, 11 and 10, so one id can select two groups.
        groups_[2].id = 10; // two groups share id 10
        table_ = {4, 3, groups_};
        scene_.animTable = &table_;
    }
    int Playing(int g) const { return items_[g][0].playing + items_[g][1].playing; }
    RySceneAnimItem items_[3][2] = {};
    RySceneAnimGroup groups_[3];
    RySceneAnimTable table_;
    RyScene scene_;
};

TEST_F(SceneAnimTest, ByIndexByIdAndAll)
{
    RySceneAnimStart(&scene_, 0, 1);
    EXPECT_EQ(Playing(1), 2);
    EXPECT_EQ(groups_[1].time, 0.0f);
    EXPECT_EQ(groups_[0].time, 5.0f);
    // Valid positions are 0 to 2, so 3 selects nothing; the id is ignored for any index from 0 up.
    RySceneAnimStart(&scene_, 0, 3); // index equal to the count
    EXPECT_EQ(Playing(0) + Playing(2), 0);
    RySceneAnimUnpause(&scene_, 10, -1);
    EXPECT_EQ(Playing(0), 2);
    EXPECT_EQ(Playing(2), 2);
    RySceneAnimPause(&scene_, RY_SCENE_ANIM_ALL, -1);
    EXPECT_EQ(Playing(0) + Playing(1) + Playing(2), 0);
    RySceneAnimStart(&scene_, RY_SCENE_ANIM_ALL, -1);
    // Three groups of two items make 6.
    EXPECT_EQ(Playing(0) + Playing(1) + Playing(2), 6);
    RySceneAnimStop(&scene_, 11, -1);
    EXPECT_EQ(Playing(1), 0);
    EXPECT_EQ(Playing(0), 2);
}

TEST_F(SceneAnimTest, EmptyGroupsOldTablesAndMissingTables)
{
    groups_[1].itemCount = 0;
    RySceneAnimStart(&scene_, 0, 1);
    EXPECT_EQ(groups_[1].time, 5.0f);
    EXPECT_EQ(Playing(1), 0);
    // A negative count must behave like an empty group, not run through the items.
    groups_[1].itemCount = -3;
    RySceneAnimUnpause(&scene_, 0, 1);
    EXPECT_EQ(Playing(1), 0);

    table_.version = 3;
    RySceneAnimStart(&scene_, RY_SCENE_ANIM_ALL, -1);
    EXPECT_EQ(Playing(0), 0);
    scene_.animTable = nullptr;
    RySceneAnimStart(&scene_, RY_SCENE_ANIM_ALL, -1);
    // A null scene must be accepted as well; the call only has to return.
    RySceneAnimStart(nullptr, RY_SCENE_ANIM_ALL, -1);
}

} // namespace
