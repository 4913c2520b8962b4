/*
 * Exercises ground probes against fixed boxes in a physics scene and projections against two
 * opposed cameras. The fixture restores the probe settings, the current world and the collision
 * world, while the projection test puts back the view cameras itself. Platform tables and worlds
 * are locals that the global world pointer refers to for the length of a test. Boxes at different
 * heights tell which body a probe hit: the returned height names it.
 */
#include "game/characters/GroundProbe.h"

#include "game/characters/CharPlatforms.h"
#include "game/characters/GroundProbeTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GroundProbeTest = chartest::GroundProbeLevelTest;

TEST_F(GroundProbeTest, WithoutAPhysicsWorldEveryProbeFindsNoGround)
{
    // The scene exists so that the platform has somewhere to be, but it is deliberately not made
    // the collision world.
    MakeScene();
    Collision_SetWorld(nullptr);
    // A carried platform of the level, its body in a scene that is not the world.
    CharPlatform entry;
    entry.body = Box(0.5f, 0);
    owned.push_back(entry.body);
    CharPlatformTable table;
    table.count = 1;
    table.entries = &entry;
    WorldInfo world;
    world.charPlatforms = &table;
    gCurrentWorld = &world;
    const float p[3] = {0.0f, 1.0f, 0.0f};
    EXPECT_EQ(Character_GetGroundHeight(nullptr, p, 1.0f, 0xFF), kNoGroundHeight);
    CharacterInstance* c = Take();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Character_GetGroundHeight(c, p, 1.0f, 0xFF), kNoGroundHeight);
    // The function returns before it removes anything when there is no world, so the platform must
    // still belong to its scene.
    EXPECT_EQ(entry.body->scene, scene) << "nothing is taken out without a world";
    gCurrentWorld = nullptr;
}

TEST_F(GroundProbeTest, TheCharactersOwnBodyIsOutDuringTheProbeAndBackAfterwards)
{
    UseScene();
    const float p[3] = {0.0f, 2.0f, 0.0f};
    EXPECT_NEAR(Character_GetGroundHeight(nullptr, p, 0.5f, 0), 0.0f, 1e-3f) << "the floor";

    CharacterInstance* c = Take();
    ASSERT_NE(c, nullptr);
    c->body = Box(1.5f, 0);
    // This shows that the box really is in the way at 1.5; otherwise the next check could pass
    // without the body being taken out.
    EXPECT_NEAR(Character_GetGroundHeight(nullptr, p, 0.5f, 0), 1.5f, 1e-3f) << "without a character the body is ground";
    EXPECT_NEAR(Character_GetGroundHeight(c, p, 0.5f, 0), 0.0f, 1e-3f) << "its own body is not its ground";
    EXPECT_EQ(c->body->scene, scene) << "put back";

    // A body that was out of the world stays out.
    scene->RemoveEntity(c->body);
    // The guard must remember whether it removed the body itself. Putting back every body it was
    // given would add this one to the scene.
    EXPECT_NEAR(Character_GetGroundHeight(c, p, 0.5f, 0), 0.0f, 1e-3f);
    EXPECT_EQ(c->body->scene, nullptr);
}

TEST_F(GroundProbeTest, CarriedPlatformsAreOutOnlyForComputerDrivenCharactersWhileNotRiding)
{
    UseScene();
    // Two carried decks over the origin, the upper one's top at 1.5; a platform
    // without a body is left alone.
    CharPlatform entries[3];
    entries[0].body = Box(1.5f, 0);
    entries[2].body = Box(1.0f, 0);
    owned.push_back(entries[0].body);
    owned.push_back(entries[2].body);
    CharPlatformTable table;
    table.count = 3;
    table.entries = entries;
    WorldInfo world;
    world.charPlatforms = &table;
    gCurrentWorld = &world;

    CharacterInstance* c = Take();
    ASSERT_NE(c, nullptr);
    const float p[3] = {0.0f, 2.0f, 0.0f};
    // Both decks have to be out at once: leaving either in would give 1.5 or 1.0 instead of the
    // floor's 0.
    EXPECT_NEAR(Character_GetGroundHeight(c, p, 0.5f, 0), 0.0f, 1e-3f) << "through both decks to the floor";
    EXPECT_EQ(entries[0].body->scene, scene) << "put back";
    EXPECT_EQ(entries[2].body->scene, scene);
    // A deck that was out of the world stays out.
    scene->RemoveEntity(entries[2].body);
    EXPECT_NEAR(Character_GetGroundHeight(c, p, 0.5f, 0), 0.0f, 1e-3f);
    EXPECT_EQ(entries[2].body->scene, nullptr);
    // The lower deck returns so that the cases below start with both decks in the scene again.
    scene->AddEntity(entries[2].body);

    struct Case {
        const char* what;
        bool player;
        uint8_t riding;
    } cases[] = {{"a player", true, 0}, {"riding", false, 1}};
    for (const Case& k : cases) {
        // Only the player bit is changed. The riding case clears it, so that the riding setting
        // alone must keep the decks in.
        c->stateFlags = k.player ? (c->stateFlags | kCharPlayerControlled) : (c->stateFlags & ~kCharPlayerControlled);
        gGroundProbeSettings.riding = k.riding;
        EXPECT_NEAR(Character_GetGroundHeight(c, p, 0.5f, 0), 1.5f, 1e-3f) << k.what << ": the upper deck";
    }
    // The pointer refers to a local of this test, so it is cleared before that local goes out of
    // scope.
    gCurrentWorld = nullptr;
}

TEST_F(GroundProbeTest, TheLevelsLayerBitLeavesTheMaskOfACharacterOnTheGround)
{
    UseScene();
    owned.push_back(Box(0.5f, 0x4)); // a surface of layer bit 2
    CharacterInstance* c = Take();
    ASSERT_NE(c, nullptr);
    const float p[3] = {0.0f, 1.0f, 0.0f};

    // Only the third case removes the bit: 0x4 & ~(1 << 2) leaves 0, and the box at 0.5 is passed
    // over for the floor. In the second case the character is off the ground, and bit 3 in the
    // fourth does not touch 0x4.
    struct Case {
        int32_t layerBit;
        uint8_t onGround;
        float layeredHeight; // the masked search's ground
    } cases[] = {{-1, 1, 0.5f}, {2, 0, 0.5f}, {2, 1, 0.0f}, {3, 1, 0.5f}};
    for (const Case& k : cases) {
        gGroundProbeSettings.levelLayerBit = k.layerBit;
        c->onGround = k.onGround;
        // The returned height is ignored; the masked search's own result is read from
        // gGroundCopies, since that is where the mask shows.
        Character_GetGroundHeight(c, p, 0.5f, 0x4);
        EXPECT_NEAR(gGroundCopies.height2, k.layeredHeight, 1e-3f) << k.layerBit << " " << int(k.onGround);
    }
}

// An engine camera at the origin looking along +z, or turned to look along -z.
RYCAMERA Camera(bool turned)
{
    RYCAMERA c{};
    RyMtxSetIdentity(c.world);
    // Negating both the x and z axes is a half turn about y. Negating z alone would mirror the
    // view instead of turning it.
    if (turned)
        c.world[0] = -1.0f, c.world[10] = -1.0f;
    c.fov = 1.0f;
    c.aspect = 0.75f;
    c.nearDist = 0.5f;
    c.farDist = 100.0f;
    RyCameraUpdate(&c, 0);
    return c;
}

TEST_F(GroundProbeTest, ProjectsWithTheCurrentViewOrWhenSplitThePlayersView)
{
    // These cameras are shared by the whole program, so the old ones are kept and put back at the
    // end of the test.
    RYCAMERA* saved[2] = {GameFramework_GetViewCamera(nullptr, 0), GameFramework_GetViewCamera(nullptr, 1)};
    RYCAMERA ahead = Camera(false), away = Camera(true);
    GameFramework_SetViewCamera(nullptr, &ahead, 0, 0);
    GameFramework_SetViewCamera(nullptr, &away, 0, 1);

    VirtualSplitScreen* s = SplitInTwo();
    s->slots[0].playerSlot = 0;
    s->slots[1].playerSlot = 1;
    CharacterInstance* second = Take();
    ASSERT_NE(second, nullptr);
    // Player index 1 belongs to the second slot set above, whose view has the camera that looks
    // away.
    second->playerIndex = 1;

    // The point is on the z axis between the near distance 0.5 and the far distance 100, so the
    // camera ahead sees it at the centre and the turned one has it behind.
    const float point[3] = {0.0f, 0.0f, 10.0f};
    struct Case {
        const char* what;
        const CharacterInstance* character;
        int32_t activeSlots;
        int32_t result;
    } cases[] = {
        {"no character: the current view", nullptr, 2, 1},
        {"split: player 2's view looks away", second, 2, 0},
        {"whole screen: the current view", second, 1, 1},
    };
    // The last two cases use the same character and differ only in the number of active slots, so
    // the split alone decides which camera is used.
    for (const Case& k : cases) {
        s->activeSlots = k.activeSlots;
        // The 9s and the 7 are values that neither outcome produces, so a result left unwritten
        // would fail the checks.
        float screen[3] = {9.0f, 9.0f, 9.0f};
        uint8_t visible = 7;
        EXPECT_EQ(Player_ProjectToScreen(k.character, point, screen, &visible), k.result) << k.what;
        EXPECT_EQ(visible, k.result) << k.what;
        if (!k.result) {
            EXPECT_EQ(screen[0], 0.0f);
            EXPECT_EQ(screen[1], 0.0f);
            EXPECT_EQ(screen[2], 1.0f);
        } else {
            EXPECT_NEAR(screen[0], 0.0f, 1e-4f) << "on the axis: the screen's centre";
        }
    }

    // No camera at all: the default point; the visible flag is optional.
    GameFramework_SetViewCamera(nullptr, nullptr, 0, 0);
    // The point is refilled with 9s, so the 1.0 expected in z must come from the failure path.
    float screen[3] = {9.0f, 9.0f, 9.0f};
    EXPECT_EQ(Player_ProjectToScreen(nullptr, point, screen, nullptr), 0);
    EXPECT_EQ(screen[2], 1.0f);

    GameFramework_SetViewCamera(nullptr, saved[0], 0, 0);
    GameFramework_SetViewCamera(nullptr, saved[1], 0, 1);
}

} // namespace
