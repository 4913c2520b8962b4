// Where chains of cutscene definitions lead, a level's cutscenes found by
// name, and the samples a set plays collected once.
#include "game/cutscenes/CutsceneLookups.h"

#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/LevelTable.h"

#include <gtest/gtest.h>

namespace {

// Three definitions in levels 4, 4 and 7 form a chain that the test then alters step by step, so
// each expectation depends on the changes above it.
TEST(CutsceneChainTest, AChainLeadsToItsLastDefinitionAndLeavesAtTheFirstOtherLevel)
{
    char a[] = "a", b[] = "b", c[] = "c";
    CutsceneDef defs[3];
    defs[0].name = a;
    defs[1].name = b;
    defs[2].name = c;
    defs[0].level = defs[1].level = 4;
    defs[2].level = 7;
    defs[0].nextCutscene = &defs[1];
    defs[1].nextCutscene = &defs[2];
    LevelRecord next;
    next.index = 9;
    defs[2].nextLevel = &next;

    EXPECT_EQ(CutsceneDef_LastInChain(&defs[0]), &defs[2]);
    EXPECT_EQ(CutsceneDef_ChainExitLevel(&defs[0]), 7) << "the first definition of another level";
    // Moved into level 4, the last definition no longer ends the walk early, so its next level,
    // index 9, is answered.
    defs[2].level = 4;
    EXPECT_EQ(CutsceneDef_ChainExitLevel(&defs[0]), 9) << "all in one level: the last one's next level";
    defs[2].nextLevel = nullptr;
    EXPECT_EQ(CutsceneDef_ChainExitLevel(&defs[0]), -1);
    EXPECT_EQ(CutsceneDef_LastInChain(&defs[2]), &defs[2]);
    EXPECT_EQ(CutsceneDef_LastInChain(nullptr), nullptr);
    EXPECT_EQ(CutsceneDef_ChainExitLevel(nullptr), -1);

    // A chain that comes back on itself still returns.
    defs[2].nextCutscene = &defs[0];
    // Only non-null is checked, because where the guard stops on the loop depends on
    // kCutsceneDefCapacity. The exit level is -1 at whichever definition that is, since all are in
    // level 4 and none has a next level.
    EXPECT_NE(CutsceneDef_LastInChain(&defs[0]), nullptr);
    EXPECT_EQ(CutsceneDef_ChainExitLevel(&defs[0]), -1);
}

TEST(CutsceneLookupTest, CutscenesAndInstancesByNameAndTheSetsSamplesOnce)
{
    char intro[] = "Intro", outro[] = "Outro";
    CutsceneDef d1, d2;
    d1.name = intro;
    d2.name = outro;
    LevelCutscene c1, c2;
    c1.def = &d1;
    c2.def = &d2;
    CutScenePlayer* instance = reinterpret_cast<CutScenePlayer*>(&d2); // any non-null instance
    c2.instance = instance;
    LevelCutscene* objects[] = {&c1, &c2};
    LevelCutsceneSet set;
    set.objects = objects;
    set.count = 2;
    EXPECT_EQ(ObjList_FindByName(&set, "outro"), &c2);
    EXPECT_EQ(ObjList_FindInstanceByName(&set, "OUTRO"), instance);
    EXPECT_EQ(ObjList_FindInstanceByName(&set, "intro"), nullptr) << "not loaded";
    EXPECT_EQ(ObjList_FindByName(&set, "none"), nullptr);
    // Null sets and null names are answered with null instead of being compared.
    EXPECT_EQ(ObjList_FindByName(nullptr, "intro"), nullptr);
    EXPECT_EQ(ObjList_FindByName(&set, nullptr), nullptr);

    c1.sounds[0].sample = 5;
    c1.sounds[3].sample = 8;
    c2.sounds[1].sample = 5; // listed already
    c2.sounds[2].sample = 12;
    c2.sounds[4].sample = 13;
    // The list arrives holding 8. The first cutscene adds 5 and finds its 8 listed; the second
    // finds 5 listed and adds 12, which fills the list, so 13 is left out.
    uint16_t list[3] = {8};
    int32_t count = 1;
    Cutscenes_CollectSounds(&set, list, &count, 3);
    EXPECT_EQ(count, 3) << "held to the maximum";
    EXPECT_EQ(list[0], 8);
    EXPECT_EQ(list[1], 5);
    EXPECT_EQ(list[2], 12);
}

} // namespace
