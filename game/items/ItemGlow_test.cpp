#include "game/items/ItemGlow.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rymaths.h"
#include "game/characters/Players.h"

#include "game/characters/CharacterInstance.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemTypes.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/gizmos/Sparkles.h"
#include "game/hud/GameTimers.h"
#include "game/levels/GameWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

class ItemGlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = gItemGlow;
        savedEmit = gSparkleEmit;
        savedEffects = gSparkleEffects;
        savedClock = gGameTimers.play.time;
        savedCutscene = gCutscenePlaying;
        gGameTimers.play.time = 0.0f;
        gCutscenePlaying = 0;
        // The current view's camera looks along the world's axes.
        savedView = ryViewTable[0];
        savedCurrentView = ryCurrentView;
        ryCurrentView = 0;
        RyMtxSetIdentity(ryViewTable[0].view);
        gItemGlow = ItemGlowServices{};
        halos.clear();
        lights.clear();
        sparkles = 0;
        gItemGlow.drawHalo = [](int32_t, const float m[16]) { halos.push_back({m[0], m[1], m[12], m[13], m[14]}); };
        gItemGlow.addLight = [](const float p[3], float radius, uint32_t colour) {
            lights.push_back({p[0], p[1], p[2], radius, colour});
        };
        gSparkleEffects.sparkle = 5;
        gSparkleEmit = [](int32_t, const float*) { ++sparkles; };
    }
    void TearDown() override
    {
        gItemGlow = saved;
        gSparkleEmit = savedEmit;
        gSparkleEffects = savedEffects;
        gGameTimers.play.time = savedClock;
        gCutscenePlaying = savedCutscene;
        ryViewTable[0] = savedView;
        ryCurrentView = savedCurrentView;
    }
    // A slot with its effects placed: stopping them clears the mark.
    static ItemSlot Placed()
    {
        ItemSlot slot;
        slot.flags2 = kSlotEffectsPlaced;
        return slot;
    }
    static bool Stopped(const ItemSlot& slot) { return !(slot.flags2 & kSlotEffectsPlaced); }
    struct Halo {
        float cos, sin, x, y, z;
    };
    struct Light {
        float x, y, z, radius;
        uint32_t colour;
    };
    ItemGlowServices saved;
    RYVIEW savedView;
    int32_t savedCurrentView = 0;
    void (*savedEmit)(int32_t, const float*) = nullptr;
    SparkleEffects savedEffects;
    float savedClock = 0.0f;
    uint8_t savedCutscene = 0;
    static inline int32_t sparkles = 0;
    static inline std::vector<Halo> halos;
    static inline std::vector<Light> lights;
};

float kAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};

TEST_F(ItemGlowTest, LyingItemsHaloTurnsByTheirSeed)
{
    ItemType type;
    type.glowFlags = kItemGlowsLying;
    GizItem item;
    item.type = &type;
    gItemGlow.glowObject = 7;
    gGameTimers.play.time = 3.0f;
    Item_DrawGlow(nullptr, nullptr, &item, nullptr, kAt, 3);
    Item_DrawGlow(nullptr, nullptr, &item, nullptr, kAt, 4);
    ASSERT_EQ(halos.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const uint32_t angle = ItemGlow_HaloAngle(i == 0 ? 3 : 4, 3.0f);
        EXPECT_FLOAT_EQ(halos[i].cos, Angle_Cos16(angle));
        EXPECT_FLOAT_EQ(halos[i].sin, Angle_Sin16(angle));
        EXPECT_FLOAT_EQ(halos[i].x, 4.0f);
        EXPECT_FLOAT_EQ(halos[i].z, 6.0f);
    }
    // At clock 3.0 the odd seed turns back by a fifth of a turn from its base, the even one forward.
    EXPECT_NE(halos[0].sin, halos[1].sin);
    // Without a seed one is made up from the identities: still drawn.
    Item_DrawGlow(nullptr, nullptr, &item, nullptr, kAt, -1);
    EXPECT_EQ(halos.size(), 3u);
    // A camera turned a quarter about z turns the halo a quarter further, at the item still.
    const float quarter[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(ryViewTable[0].view, quarter, sizeof quarter);
    Item_DrawGlow(nullptr, nullptr, &item, nullptr, kAt, 3);
    ASSERT_EQ(halos.size(), 4u);
    const uint32_t angle = ItemGlow_HaloAngle(3, 3.0f);
    EXPECT_NEAR(std::cos(std::atan2(halos[3].sin, halos[3].cos) - std::atan2(Angle_Sin16(angle), Angle_Cos16(angle))),
                0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(halos[3].x, 4.0f);
    EXPECT_FLOAT_EQ(halos[3].z, 6.0f);
}

TEST_F(ItemGlowTest, NoHaloWithoutItsConditions)
{
    ItemType type;
    type.glowFlags = kItemGlowsLying;
    GizItem item;
    item.type = &type;
    struct Case {
        const char* what;
        int32_t glowObject;
        uint8_t drawFlags, placementFlags;
        uint32_t glowFlags;
    } cases[] = {
        {"no glow object", -1, 0, 0, kItemGlowsLying},
        {"no-glow draw flag", 7, kGizItemNoGlow, 0, kItemGlowsLying},
        {"hidden", 7, 0, kGizItemPlacedHidden, kItemGlowsLying},
        {"type without the glow flag", 7, 0, 0, 0},
    };
    for (const Case& k : cases) {
        halos.clear();
        gItemGlow.glowObject = k.glowObject;
        item.drawFlags = k.drawFlags;
        item.placementFlags = k.placementFlags;
        type.glowFlags = k.glowFlags;
        Item_DrawGlow(nullptr, nullptr, &item, nullptr, kAt, 1);
        EXPECT_TRUE(halos.empty()) << k.what;
    }
    // An owned lying item draws none: owners keep no placed state.
    halos.clear();
    gItemGlow.glowObject = 7;
    item.drawFlags = item.placementFlags = 0;
    type.glowFlags = kItemGlowsLying;
    CharacterInstance owner;
    item.owner = &owner;
    Item_DrawGlow(nullptr, nullptr, &item, nullptr, kAt, 1);
    EXPECT_TRUE(halos.empty()) << "owned";
    item.owner = nullptr;
    // Without a type or a matrix the slot's effects stop.
    ItemSlot slot = Placed();
    Item_DrawGlow(nullptr, &slot, nullptr, nullptr, kAt, 1);
    EXPECT_TRUE(Stopped(slot));
    slot = Placed();
    Item_DrawGlow(nullptr, &slot, &item, &type, nullptr, 1);
    EXPECT_TRUE(Stopped(slot));
}

TEST_F(ItemGlowTest, CarriedLightKeepsItsEffectOnlyWhileLit)
{
    ItemType type;
    type.lightFlags = kItemLight | kItemLightFollowsTip;
    GizItem item;
    item.type = &type;
    ItemSlot slot = Placed();
    slot.item = &item;
    slot.lightEffect = 3;
    slot.effectPower = 1.0f;
    static int32_t moved;
    moved = 0;
    gItemGlow.moveToWandTip = [](int32_t effect, CharacterInstance*) { moved += effect; };
    CharacterInstance c;
    slot.lightFlags = kSlotLightLit;
    Item_DrawGlow(&c, &slot, nullptr, nullptr, kAt, 1);
    EXPECT_EQ(moved, 3);
    EXPECT_FALSE(Stopped(slot));
    slot.lightFlags = 0;
    Item_DrawGlow(&c, &slot, nullptr, nullptr, kAt, 1);
    EXPECT_TRUE(Stopped(slot));
    EXPECT_TRUE(halos.empty());
}

TEST_F(ItemGlowTest, OwnedMagicItemSparklesUntilAPlayerUsesIt)
{
    ItemType type;
    type.lightFlags = kItemSparklesUnused;
    CharacterInstance owner;
    GizItem item;
    item.type = &type;
    item.owner = &owner;
    item.radius = 0.5f;
    // The player in slot 0 uses what its use record names.
    CharacterInstance* const keptPlayer = PlayerSlots[0];
    CharacterInstance player;
    PlayerSlots[0] = &player;
    // Rate 3 gives 30 a second: a one-second frame emits the cap of 10.
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = 1.0f;
    Item_DrawGlow(nullptr, nullptr, &item, nullptr, kAt, 1);
    EXPECT_EQ(sparkles, 10);
    player.typeBlock.useLink.currentInfo = 3; // the player uses the item (kind 3)
    player.typeBlock.useLink.currentObject = &item;
    sparkles = 0;
    for (int i = 0; i < 10; ++i)
        Item_DrawGlow(nullptr, nullptr, &item, nullptr, kAt, 1);
    EXPECT_EQ(sparkles, 0);
    // Another kind of use is not using it.
    player.typeBlock.useLink.currentInfo = 4;
    Item_DrawGlow(nullptr, nullptr, &item, nullptr, kAt, 1);
    EXPECT_EQ(sparkles, 10);
    // Nobody owns it: no sparkles either.
    sparkles = 0;
    player.typeBlock.useLink = UseLinkRecord{};
    item.owner = nullptr;
    for (int i = 0; i < 10; ++i)
        Item_DrawGlow(nullptr, nullptr, &item, nullptr, kAt, 1);
    EXPECT_EQ(sparkles, 0);
    PlayerSlots[0] = keptPlayer;
    Game_FrameTime = savedFrame;
}

TEST_F(ItemGlowTest, LightColourFollowsTheSeedsFlickerStep)
{
    EXPECT_EQ(ItemLight_Colour(0), 0xFF000000u + 180u * 0x10000u + 100u * 0x101u);
    EXPECT_EQ(ItemLight_Colour(1), 0xFF000000u + 187u * 0x10000u + 117u * 0x101u); // 187.5, 117.5 down
    EXPECT_EQ(ItemLight_Colour(2), 0xFF000000u + 195u * 0x10000u + 135u * 0x101u);
    EXPECT_EQ(ItemLight_Colour(7), ItemLight_Colour(3));
    EXPECT_EQ(ItemLight_Colour(-1), ItemLight_Colour(3)); // a negative seed stays in the four steps
}

TEST_F(ItemGlowTest, StepLightLightsALitSlotAtTheCharacter)
{
    ItemType type;
    type.lightFlags = kItemLight;
    CharacterInstance c;
    c.centre[0] = 1.0f, c.centre[1] = 2.0f, c.centre[2] = 3.0f;
    ItemSlot slot;
    int32_t animation = 0;
    slot.lightAnimation = &animation;
    slot.lightFlags = kSlotLightLit;
    static int32_t started;
    started = 0;
    gItemGlow.startOrMoveEffect = [](int32_t, int32_t, const float*, const float*) { return ++started; };
    Item_StepLight(&c, &slot, nullptr, &type, 1.0f, 2, 1);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_FLOAT_EQ(lights[0].y, 2.0f);
    EXPECT_FLOAT_EQ(lights[0].radius, 0.6f);
    EXPECT_EQ(lights[0].colour, ItemLight_Colour(2));
    EXPECT_EQ(slot.lightEffect, 1);
    EXPECT_TRUE(slot.lightFlags & kSlotLightEffectActive);

    // Paused, unlit, without an animation record or in a cutscene: the light bit only clears.
    struct Case {
        const char* what;
        uint32_t flags;
        bool animationRecord;
        int32_t cutscene;
    } cases[] = {
        {"paused", kSlotLightLit | (1u << 11), true, 0},
        {"light bit", kSlotLightLit | kSlotLightOn, true, 0},
        {"unlit", 0, true, 0},
        {"no animation", kSlotLightLit, false, 0},
        {"cutscene", kSlotLightLit, true, 1},
    };
    for (const Case& k : cases) {
        lights.clear();
        slot.lightFlags = k.flags;
        slot.lightAnimation = k.animationRecord ? &animation : nullptr;
        gCutscenePlaying = uint8_t(k.cutscene);
        Item_StepLight(&c, &slot, nullptr, &type, 1.0f, 0, 1);
        EXPECT_TRUE(lights.empty()) << k.what;
        EXPECT_FALSE(slot.lightFlags & kSlotLightOn) << k.what;
    }
    // Not a light type, or no update: nothing lit.
    lights.clear();
    ItemType plain;
    slot.lightFlags = kSlotLightLit;
    slot.lightAnimation = &animation;
    gCutscenePlaying = 0;
    Item_StepLight(&c, &slot, nullptr, &plain, 1.0f, 0, 1);
    Item_StepLight(&c, &slot, nullptr, &type, 1.0f, 0, 0);
    EXPECT_TRUE(lights.empty());
}

TEST_F(ItemGlowTest, StepLightMarksPlayerOwnedItemsAndResetsALongFade)
{
    CharacterInstance owner;
    GizItem item;
    item.owner = &owner;
    // The players keep no used-object record: no owned item is marked as a player's.
    Item_StepLight(nullptr, nullptr, &item, nullptr, 1.0f, 0, 0);
    EXPECT_FALSE(item.drawFlags & kGizItemPlayerOwned);

    ItemType type;
    type.lightFlags = kItemLight;
    item.timedLight = 1;
    item.fadeTime = 8.5f;
    item.fade[0] = 1.5f;
    item.fade[1] = 2.0f;
    item.lightTimer = 4.0f;
    item.lightFlags = kSlotLightLit | kSlotLightPaused;
    ItemSlot slot;
    slot.lightFlags = kSlotLightOn;
    item.flags |= kGizmoActive;
    Item_StepLight(nullptr, &slot, &item, &type, 1.0f, 0, 1);
    EXPECT_FLOAT_EQ(item.fade[0], 1.0f);
    EXPECT_FLOAT_EQ(item.fade[1], 1.0f);
    EXPECT_EQ(item.lightTimer, 0.0f);
    EXPECT_EQ(item.lightFlags, 0u);
    EXPECT_FALSE(slot.lightFlags & kSlotLightOn); // no character: the slot's light bit clears
    // Eight seconds exactly is not yet a long fade.
    item.fadeTime = 8.0f;
    item.fade[0] = 1.5f;
    Item_StepLight(nullptr, nullptr, &item, &type, 1.0f, 0, 1);
    EXPECT_FLOAT_EQ(item.fade[0], 1.5f);
}

} // namespace
