#include "game/builder/BuilderPlayerServices.h"

#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The capacity count's special objects, from a real special system.
struct SpecialCountFixture : ::testing::Test {
    SpecialHooks keptHooks = gSpecialHooks;
    int32_t keptClass = gSpecialSceneClass;
    SpecialSystem system;
    WorldInfo world;
    SceneObjectInstance linked;
    std::vector<SceneObject*> linkedObjects;

    void SetUp() override
    {
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&system);
        world.specialSystem = &system;
    }
    void TearDown() override
    {
        for (SceneObject* o : linkedObjects)
            o->instance = nullptr;
        SpecialSystem_DeleteAll(&system);
        gSpecialHooks = keptHooks;
        gSpecialSceneClass = keptClass;
    }
    // A special with a scene object in the given zone (0xFFFF unknown), shown or not, linked or not.
    KuboSpecial* Add(bool shown, bool link, uint16_t zone)
    {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->drawn.zoneWord = (object->drawn.zoneWord & ~0xFFFFu) | zone;
        if (link) {
            object->instance = &linked;
            linkedObjects.push_back(object);
        }
        KuboSpecial* s = SpecialSystem_CreateSpecial(&system, object, 3);
        s->flags = shown ? kSpecialSaveMatrix : 0;
        return s;
    }
    std::vector<int32_t> Counts()
    {
        int32_t out[4] = {-1, -1, -1, -1};
        Builder_CountSpecials(&world, out);
        return {out[0], out[1], out[2], out[3]};
    }
};

TEST_F(SpecialCountFixture, CountsAllShownLinkedAndZonedSpecials)
{
    EXPECT_EQ(Counts(), (std::vector<int32_t>{0, 0, 0, 0}));
    Add(true, true, 5);      // every count
    Add(true, false, 0xFFFF); // shown only
    Add(false, true, 3);     // linked but not shown: zoned only
    Add(false, false, 0xFFFF);
    // A special whose scene object is gone counts only as a special.
    auto* bare = new KuboSpecial(nullptr);
    bare->system = &system;
    bare->flags = kSpecialSaveMatrix;
    system.specials.Append(bare);
    EXPECT_EQ(Counts(), (std::vector<int32_t>{5, 1, 2, 2}));
}

TEST_F(SpecialCountFixture, NoSpecialSystemCountsNothing)
{
    Add(true, true, 5);
    world.specialSystem = nullptr;
    EXPECT_EQ(Counts(), (std::vector<int32_t>{0, 0, 0, 0}));
}

} // namespace
