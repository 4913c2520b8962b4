/*
 * Steps characters through freeze and thaw, then looks at the shell the thaw leaves in the pool.
 * Most tests follow one order: Character_Freeze, Thaw from the fixture, then a look at record 0,
 * which is the one the first thaw fills. Two tests swap the fixture's blank services for the saved
 * ones but keep the fixture's pool, so shells still land where the test can see them.
 */
#include "game/actions/Freezing.h"
#include "game/actions/FreezingTestSupport_test.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/controls/GamePads.h"
#include "game/actions/Jumping.h"
#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"
#include "game/app/GameServices.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/app/SpecialDrawsTestSupport_test.h"
#include <gtest/gtest.h>

namespace {

TEST_F(FreezeTest, AShellBurstsOnceAtOnePointEightAndLivesJustOverTwoSeconds)
{
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->count, 16);
    ASSERT_EQ(Character_Freeze(c.get(), 0.01f, nullptr), 1);
    Thaw();
    IceShell& shell = pool->records[0];
    ASSERT_TRUE(shell.flags & kIceShellActive);
    ASSERT_TRUE(sounds.ok());
    int frames = 0, bursts = 0, burstFrame = 0;
    // The cap of 500 frames makes a shell that never ends fail the checks below rather than hang
    // the run.
    while ((shell.flags & kIceShellActive) && frames < 500) {
        IceShells_Update(pool, 1.0f / 60.0f);
        // Counted after the update and before the draw, because the draw starts the sound.
        // Bursts() counts voices playing now, so only a rise across the draw marks a new burst.
        const int32_t before = Bursts();
        IceShells_Draw(pool);
        if (Bursts() > before) {
            ++bursts;
            // frames is raised at the end of the pass, so the frame being run is frames + 1.
            burstFrame = frames + 1;
        }
        ++frames;
    }
    EXPECT_EQ(bursts, 1);
    EXPECT_NEAR(burstFrame, 108, 1); // 1.8 s
    // At 1/60 s a step, 120 frames make 2.0 s, and the shell ends only once its timer is past
    // that, hence 121.
    EXPECT_NEAR(frames, 121, 1);     // just over 2.0 s
}

TEST_F(FreezeTest, NoEffectsMeansNoShellAndTheByteIsCleared)
{
    ASSERT_EQ(Character_Freeze(c.get(), 0.01f, nullptr), 1);
    // Set after the freeze and before the thaw, since the thaw is what reads the byte and puts it
    // back to 0.
    c->noFrozenBlock = 1;
    Thaw();
    EXPECT_FALSE(pool->records[0].flags & kIceShellActive);
    EXPECT_EQ(c->noFrozenBlock, 0);
}

TEST_F(FreezeTest, ThePoolFitsOrIsNotTaken)
{
    IceShellPool* small = nullptr;
    // A single record takes 72 bytes, so not even one would fit here, let alone sixteen.
    uint8_t tiny[64];
    uint8_t* at = tiny;
    EXPECT_EQ(IceShells_Create(&small, &at, tiny + sizeof tiny, 16), nullptr);
    EXPECT_EQ(at, tiny);
    // Nothing is asserted for these calls: returning from them with a null pool is the check.
    IceShells_Reset(nullptr);
    IceShells_Update(nullptr, 1.0f);
    IceShells_Draw(nullptr);
}

// With the game's own services: a player pressing its pad's buttons breaks
// free as fast as the test's press above, a rider reading its host's pad
// cannot be frozen, and the shell of a thaw takes the character's world matrix.
TEST_F(FreezeTest, TheGamesOwnServicesReadThePadTheRideAndTheWorldMatrix)
{
    gFreezeServices = saved;
    gFreezeServices.pool = pool;
    // This pad hides the fixture's member of the same name, so the character has to be pointed at
    // it.
    GamePadState pad;
    c->typeBlock.control = &pad;
    c->stateFlags = kCharPlayerControlled;
    // Sixteen different values show up a shifted or partial copy: element 12 has to arrive as 13.
    for (int i = 0; i < 16; ++i)
        c->model[i] = float(i + 1);
    ASSERT_EQ(Character_Freeze(c.get(), 2.1f, nullptr), 1);
    pad.requested = 0x20;
    EXPECT_NEAR(Thaw(), 7, 1);
    ASSERT_TRUE(pool->records[0].flags & kIceShellActive);
    EXPECT_EQ(pool->records[0].matrix[12], 13.0f);
    EXPECT_EQ(pool->records[0].matrix[0], 1.0f);

    c->attachment.flags = 0x2;
    EXPECT_EQ(Character_Freeze(c.get(), 2.1f, nullptr), 0);
    c->attachment.flags = 0;
    // Succeeding once the flag is cleared shows that the attachment flag caused the refusal, not
    // something left over from the earlier freeze.
    EXPECT_EQ(Character_Freeze(c.get(), 2.1f, nullptr), 1);
}

// The shell's two halves are the world's shared objects 92 and 93, drawn while loaded.
TEST_F(FreezeTest, TheShellHalvesAreTheWorldsObjectsNinetyTwoAndNinetyThree)
{
    gFreezeServices = saved;
    gFreezeServices.pool = pool;
    WorldInfo* const savedWorld = gCurrentWorld;
    game::test::SpecialDraws<2> halves; // the two halves, drawn by the engine
    std::vector<uint8_t> arena(kSpecialNamePoolBytes + 64);
    uint8_t* names = arena.data();
    // The names must be set up before the handle table, which is sized by their count.
    SpecialNames_Init(kBuiltInSpecialNames, &names, arena.data() + arena.size(), kSpecialNameCapacity,
                      kSpecialNamePoolBytes);
    std::vector<SpecialHandle> handles(static_cast<size_t>(SpecialNames_Count()));
    handles[92].resolved = handles[93].resolved = 1;
    handles[92].special = halves.Handle(0);
    handles[93].special = halves.Handle(1);
    WorldInfo world;
    world.specialHandles = handles.data();
    gCurrentWorld = &world;

    ASSERT_EQ(Character_Freeze(c.get(), 0.01f, nullptr), 1);
    Thaw();
    ASSERT_TRUE(pool->records[0].flags & kIceShellActive);
    IceShells_Draw(pool);
    EXPECT_EQ(halves.Drawn(), (std::vector<int32_t>{0, 1}));
    // The special pointer stays in place and only resolved is cleared, so this shows that the flag
    // decides whether a half is drawn.
    handles[93].resolved = 0;
    halves.Clear();
    IceShells_Draw(pool);
    EXPECT_EQ(halves.Drawn(), (std::vector<int32_t>{0})) << "a slot without its object draws nothing";

    // The world and its handles are locals, so the global must stop pointing at them before the
    // test returns.
    gCurrentWorld = savedWorld;
    SpecialNames_Reset();
}

} // namespace
