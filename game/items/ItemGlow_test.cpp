/*
 * Runs the item decoration against a real halo scene, light pool and effect store, with the
 * sparkle emitter replaced by a counter. SetUp points the engine's globals at the fixture's own
 * world, and TearDown puts back the values it saved. Between them a test fills plain items, slots
 * and characters, calls Item_DrawGlow or Item_StepLight, and reads the outcome through helpers
 * such as Halos(), Lights() and Stopped(). Halos and lights add up over the calls of a test until
 * ClearHalos or ClearLights. The pulse test needs no fixture, since its functions use no globals.
 */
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
#include "game/levels/LevelLightPool.h"
#include "game/items/ItemGlowTestSupport_test.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/keyword-files/EffectScriptTestSupport_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/lights/DeferredLights.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/RyCameraTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The item's real neighbours: the permanent scene's halo drawn through the engine, the level's
// frame-light pool in front of a camera at the origin looking along +z, and the level's placed
// effects (definitions 0 to 3 of the real store).
class ItemGlowTest : public ::testing::Test {
protected:
    // The globals are saved before anything below overwrites them. Google Test calls TearDown even
    // when an ASSERT here fails, so the saved values must be complete before the first one.
    void SetUp() override
    {
        saved = gItemGlow;
        savedEmit = gSparkleEmit;
        savedEffects = gSparkleEffects;
        savedClock = gGameTimers.play.time;
        savedCutscene = gCutscenePlaying;
        savedWorld = gCurrentWorld;
        gGameTimers.play.time = 0.0f;
        gCutscenePlaying = 0;
        savedView = ryViewTable[0];
        savedCurrentView = ryCurrentView;
        savedCamera = ryFrameState.currentCamera;
        // The reset has to come before the halo scene, whose constructor sets glowObject to 0; the
        // other way round the defaults would put -1 back and no halo would be drawn.
        gItemGlow = ItemGlowServices{};
        halo = std::make_unique<item_test::HaloScene>();
        // The current view's camera looks along the world's axes.
        ryCurrentView = 0;
        RyMtxSetIdentity(ryViewTable[0].view);
        ry::test::LookAlongZ(ryFrameState.currentCamera);
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerDynamicLight, &manager));
        gLevelEditor.slots[kLightSlot].container = &container;
        uint8_t* cursor = lightBuffer;
        uint8_t* end = lightBuffer + sizeof lightBuffer;
        world.lightPool = DynamicLights_Create(&cursor, &end, kLevelLightPoolCapacity);
        ASSERT_NE(world.lightPool, nullptr);
        world.lightPool->lightList = kLightSlot;
        EffectScript_Init(false);
        std::string text;
        for (int i = 0; i < 4; ++i)
            text += "Begin glow" + std::to_string(i) + "\nParticle none 0 0 1\nEnd\n";
        EffectScriptTest_LoadText(text);
        thing = new VfxThing(&container);
        thing->set = VfxSet_Create();
        container.vfxThing = thing;
        world.container = &container;
        gCurrentWorld = &world;
        sparkles = 0;
        gSparkleEffects.sparkle = 5;
        // The lambda captures nothing, as it must to become a plain function pointer, which is why
        // the counter is static and has to be zeroed for every test.
        gSparkleEmit = [](int32_t, const float*) { ++sparkles; };
    }
    // The order matters. The world is unhooked before its parts go, and the halo scene is dropped
    // before gItemGlow is restored, because its destructor writes glowObject back to the -1 it
    // found in SetUp and would overwrite the saved value.
    void TearDown() override
    {
        gCurrentWorld = savedWorld;
        container.vfxThing = nullptr;
        delete thing;
        EffectScript_Release();
        // The pool is null when SetUp stopped at one of its ASSERTs.
        if (world.lightPool)
            DynamicLights_DestroyAll(world.lightPool);
        gLevelEditor.slots[kLightSlot].container = nullptr;
        halo.reset();
        gItemGlow = saved;
        gSparkleEmit = savedEmit;
        gSparkleEffects = savedEffects;
        gGameTimers.play.time = savedClock;
        gCutscenePlaying = savedCutscene;
        ryViewTable[0] = savedView;
        ryCurrentView = savedCurrentView;
        ryFrameState.currentCamera = savedCamera;
    }
    // A slot with its effects placed: stopping them clears the mark.
    static ItemSlot Placed()
    {
        ItemSlot slot;
        slot.flags2 = kSlotEffectsPlaced;
        return slot;
    }
    // Means something only for a slot from Placed(): a slot that never had the mark reads as
    // stopped too.
    static bool Stopped(const ItemSlot& slot) { return !(slot.flags2 & kSlotEffectsPlaced); }
    struct Halo {
        float cos, sin, x, y, z;
    };
    struct Light {
        float x, y, z, radius;
        float colour[3];
    };
    // The Halos() drawn since the last ClearHalos.
    std::vector<Halo> Halos() const
    {
        // The display list keeps the earlier draws, so the first clearedHalos entries are skipped
        // instead of removed.
        std::vector<Halo> out;
        const std::vector<item_test::HaloDraw> all = halo->Draws();
        for (size_t i = clearedHalos; i < all.size(); ++i)
            out.push_back({all[i].cos, all[i].sin, all[i].at[0], all[i].at[1], all[i].at[2]});
        return out;
    }
    void ClearHalos() { clearedHalos = halo->Draws().size(); }
    // The frame Lights() the pool handed out since the last ClearLights.
    std::vector<Light> Lights() const
    {
        std::vector<Light> out;
        for (uint8_t i = 0; i < world.lightPool->used; ++i) {
            const RyDynamicLight& l = world.lightPool->lights[i]->light;
            out.push_back({l.position[0], l.position[1], l.position[2], l.range, {l.colour[0], l.colour[1], l.colour[2]}});
        }
        return out;
    }
    void ClearLights() { DynamicLights_BeginFrame(world.lightPool); }
    // The level's live placed effects.
    std::vector<const VfxInstance*> Effects() const
    {
        std::vector<const VfxInstance*> out;
        for (const VfxInstance& i : thing->set->instances)
            if (i.definition >= 0)
                out.push_back(&i);
        return out;
    }

    static constexpr int32_t kLightSlot = 9;
    ItemGlowServices saved;
    RYVIEW savedView;
    int32_t savedCurrentView = 0;
    RYCAMERA savedCamera{};
    WorldInfo* savedWorld = nullptr;
    void (*savedEmit)(int32_t, const float*) = nullptr;
    SparkleEffects savedEffects;
    float savedClock = 0.0f;
    uint8_t savedCutscene = 0;
    static inline int32_t sparkles = 0;
    std::unique_ptr<item_test::HaloScene> halo;
    size_t clearedHalos = 0;
    WorldInfo world{};
    alignas(16) uint8_t lightBuffer[512] = {};
    LevelContainer container{"Level", nullptr};
    DynamicLightManager manager{&container};
    VfxThing* thing = nullptr;
};

// Unrotated axes with the item at (4, 5, 6), the position the halos are expected at.
float kAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};

// Two seeds at one clock value must give two different angles, each matching ItemGlow_HaloAngle,
// at the item's position. The halos are told apart by draw order: 0 and 1 for the seeds, 2 without
// a seed, 3 with the turned camera.
TEST_F(ItemGlowTest, LyingItemsHaloTurnsByTheirSeed)
{
    ItemType type;
    type.glowFlags = kItemGlowsLying;
    GizItem item;
    item.type = &type;
    gItemGlow.glowObject = 0;
    gGameTimers.play.time = 3.0f;
    Item_DrawGlow(nullptr, nullptr, &item, nullptr, kAt, 3);
    Item_DrawGlow(nullptr, nullptr, &item, nullptr, kAt, 4);
    ASSERT_EQ(Halos().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const uint32_t angle = ItemGlow_HaloAngle(i == 0 ? 3 : 4, 3.0f);
        EXPECT_FLOAT_EQ(Halos()[i].cos, Angle_Cos16(angle));
        EXPECT_FLOAT_EQ(Halos()[i].sin, Angle_Sin16(angle));
        EXPECT_FLOAT_EQ(Halos()[i].x, 4.0f);
        EXPECT_FLOAT_EQ(Halos()[i].z, 6.0f);
    }
    // At clock 3.0 the odd seed turns back by a fifth of a turn from its base, the even one forward.
    EXPECT_NE(Halos()[0].sin, Halos()[1].sin);
    // Without a seed one is made up from the identities: still drawn.
    Item_DrawGlow(nullptr, nullptr, &item, nullptr, kAt, -1);
    // Only the count is checked, because the seed is built from addresses and its angle can differ
    // from run to run.
    EXPECT_EQ(Halos().size(), 3u);
    // A camera turned a quarter about z turns the halo a quarter further, at the item still.
    const float quarter[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(ryViewTable[0].view, quarter, sizeof quarter);
    Item_DrawGlow(nullptr, nullptr, &item, nullptr, kAt, 3);
    ASSERT_EQ(Halos().size(), 4u);
    const uint32_t angle = ItemGlow_HaloAngle(3, 3.0f);
    // The cosine of the difference is 0 for a quarter turn either way, and it is not upset when an
    // angle wraps round at half a turn.
    EXPECT_NEAR(std::cos(std::atan2(Halos()[3].sin, Halos()[3].cos) - std::atan2(Angle_Sin16(angle), Angle_Cos16(angle))),
                0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Halos()[3].x, 4.0f);
    EXPECT_FLOAT_EQ(Halos()[3].z, 6.0f);
}

// Starts from an item that would glow and takes away one condition per table row, then tries an
// owner. The last part checks the early exits of Item_DrawGlow, which must stop a slot's effects
// rather than leave them running.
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
        {"no-glow draw flag", 0, kGizItemNoGlow, 0, kItemGlowsLying},
        {"hidden", 0, 0, kGizItemPlacedHidden, kItemGlowsLying},
        {"type without the glow flag", 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        ClearHalos();
        gItemGlow.glowObject = k.glowObject;
        item.drawFlags = k.drawFlags;
        item.placementFlags = k.placementFlags;
        type.glowFlags = k.glowFlags;
        Item_DrawGlow(nullptr, nullptr, &item, nullptr, kAt, 1);
        EXPECT_TRUE(Halos().empty()) << k.what;
    }
    // An owned lying item draws none: owners keep no placed state.
    ClearHalos();
    // The last table row cleared the glow flag, so the settings are put back and the owner is the
    // only thing left to prevent the halo.
    gItemGlow.glowObject = 0;
    item.drawFlags = item.placementFlags = 0;
    type.glowFlags = kItemGlowsLying;
    CharacterInstance owner;
    item.owner = &owner;
    Item_DrawGlow(nullptr, nullptr, &item, nullptr, kAt, 1);
    EXPECT_TRUE(Halos().empty()) << "owned";
    item.owner = nullptr;
    // Without a type or a matrix the slot's effects stop.
    ItemSlot slot = Placed();
    Item_DrawGlow(nullptr, &slot, nullptr, nullptr, kAt, 1);
    EXPECT_TRUE(Stopped(slot));
    slot = Placed();
    Item_DrawGlow(nullptr, &slot, &item, &type, nullptr, 1);
    EXPECT_TRUE(Stopped(slot));
}

// Calls Item_DrawGlow on one slot, first lit, then unlit. The lit call must move the effect and
// keep it; the unlit call must stop the slot's effects although type, item and effect are the
// same.
TEST_F(ItemGlowTest, CarriedLightKeepsItsEffectOnlyWhileLit)
{
    ItemType type;
    type.lightFlags = kItemLight | kItemLightFollowsTip;
    GizItem item;
    item.type = &type;
    ItemSlot slot = Placed();
    slot.item = &item;
    // The light's placed effect, started at the origin.
    const float origin[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t handle = -1;
    Vfx_StartOrMove(thing, &handle, 3, origin);
    ASSERT_GE(handle, 0);
    slot.lightEffect = handle;
    slot.effectPower = 1.0f;
    // Without the type's light locator the tip is the character's centre.
    CharacterInstance c;
    c.centre[0] = 2.0f, c.centre[1] = 3.0f, c.centre[2] = 4.0f;
    slot.lightFlags = kSlotLightLit;
    Item_DrawGlow(&c, &slot, nullptr, nullptr, kAt, 1);
    const VfxInstance* moved = VfxInstance_Find(thing->set, handle);
    ASSERT_NE(moved, nullptr);
    EXPECT_FLOAT_EQ(moved->matrix[12], 2.0f);
    EXPECT_FLOAT_EQ(moved->matrix[13], 3.0f);
    EXPECT_FLOAT_EQ(moved->matrix[14], 4.0f);
    EXPECT_FALSE(Stopped(slot));
    slot.lightFlags = 0;
    Item_DrawGlow(&c, &slot, nullptr, nullptr, kAt, 1);
    EXPECT_TRUE(Stopped(slot));
    EXPECT_TRUE(Halos().empty());
}

// Sparkles need three things: the type's flag, an owner, and no player using the item as kind 3.
// The checks vary the last two while the type stays the same.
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
    // The player is a local, so the old pointer has to return to PlayerSlots before the test ends.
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
    // The object is still the item and only the kind differs, so a match must need both.
    Item_DrawGlow(nullptr, nullptr, &item, nullptr, kAt, 1);
    EXPECT_EQ(sparkles, 10);
    // Nobody owns it: no sparkles either.
    sparkles = 0;
    // The use record is emptied so that the missing owner alone accounts for the silence.
    player.typeBlock.useLink = UseLinkRecord{};
    item.owner = nullptr;
    for (int i = 0; i < 10; ++i)
        Item_DrawGlow(nullptr, nullptr, &item, nullptr, kAt, 1);
    EXPECT_EQ(sparkles, 0);
    PlayerSlots[0] = keptPlayer;
    Game_FrameTime = savedFrame;
}

// The colour has four steps, by seed modulo 4. Step 2, for instance, has k = 0.5, so 180 + 15 =
// 195 and 100 + 35 = 135. Step 3 is compared only with itself under other seeds, 7 and -1.
TEST_F(ItemGlowTest, LightColourFollowsTheSeedsFlickerStep)
{
    EXPECT_EQ(ItemLight_Colour(0), 0xFF000000u + 180u * 0x10000u + 100u * 0x101u);
    EXPECT_EQ(ItemLight_Colour(1), 0xFF000000u + 187u * 0x10000u + 117u * 0x101u); // 187.5, 117.5 down
    EXPECT_EQ(ItemLight_Colour(2), 0xFF000000u + 195u * 0x10000u + 135u * 0x101u);
    EXPECT_EQ(ItemLight_Colour(7), ItemLight_Colour(3));
    EXPECT_EQ(ItemLight_Colour(-1), ItemLight_Colour(3)); // a negative seed stays in the four steps
}

// Without a light locator on the character the light lands on the centre (1, 2, 3) and the effect
// on the centre plus the tip offset, so y is 2.0 for the light and 2.5 for the effect.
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
    gItemGlow.wandLightEffect = 2;
    type.tipOffset[1] = 0.5f;
    Item_StepLight(&c, &slot, nullptr, &type, 1.0f, 2, 1);
    ASSERT_EQ(Lights().size(), 1u);
    EXPECT_FLOAT_EQ(Lights()[0].y, 2.0f);
    EXPECT_FLOAT_EQ(Lights()[0].z, 3.0f);
    EXPECT_FLOAT_EQ(Lights()[0].radius, 0.6f);
    const uint32_t colour = ItemLight_Colour(2);
    // The pool's channels run from the colour's lowest byte upwards and are scaled to 0 to 1: 135
    // becomes about 0.529.
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(Lights()[0].colour[k], float((colour >> (8 * k)) & 0xFF) / 255.0f) << k;
    // The wand light's effect starts at the character, moved along its axes by the tip offset.
    ASSERT_EQ(Effects().size(), 1u);
    EXPECT_EQ(Effects()[0]->definition, 2);
    EXPECT_FLOAT_EQ(Effects()[0]->matrix[13], 2.5f);
    EXPECT_EQ(VfxInstance_Find(thing->set, slot.lightEffect), Effects()[0]);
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
        // Lights from earlier steps stay in the pool until a new frame, so each row starts with an
        // empty one.
        ClearLights();
        slot.lightFlags = k.flags;
        slot.lightAnimation = k.animationRecord ? &animation : nullptr;
        gCutscenePlaying = uint8_t(k.cutscene);
        Item_StepLight(&c, &slot, nullptr, &type, 1.0f, 0, 1);
        EXPECT_TRUE(Lights().empty()) << k.what;
        EXPECT_FALSE(slot.lightFlags & kSlotLightOn) << k.what;
    }
    // Not a light type, or no update: nothing lit.
    ClearLights();
    ItemType plain;
    slot.lightFlags = kSlotLightLit;
    slot.lightAnimation = &animation;
    // The last row left the cutscene flag set, which by itself would prevent the light and hide
    // what is tested here.
    gCutscenePlaying = 0;
    // The first call stops at the type without kItemLight, the second at the zero update flag;
    // both return before touching the slot.
    Item_StepLight(&c, &slot, nullptr, &plain, 1.0f, 0, 1);
    Item_StepLight(&c, &slot, nullptr, &type, 1.0f, 0, 0);
    EXPECT_TRUE(Lights().empty());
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
    // These values meet all the conditions for the reset: timedLight set, 8.5 above 8.0 and 1.5
    // above 1.0. The timer and the light flags start nonzero so that clearing them shows.
    item.timedLight = 1;
    item.fadeTime = 8.5f;
    item.fade[0] = 1.5f;
    item.fade[1] = 2.0f;
    item.lightTimer = 4.0f;
    item.lightFlags = kSlotLightLit | kSlotLightPaused;
    ItemSlot slot;
    slot.lightFlags = kSlotLightOn;
    // The item must be active, or the call would leave the slot's kSlotLightOn as it is.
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

// Type 110 stops glowing at charge 3.0 exactly, while the chargeable type 20 still glows at 5.0 in
// charge state 2. Setting bit 0x2 of byte200 turns that same case off.
TEST(ItemGlowPulse, KindOneHundredTenPulsesOnlyBelowThreeCharges)
{
    float period = 0.0f;
    EXPECT_EQ(Item_GlowPeriod(110, 3.0f, 0, 0, 0, &period), 0);
    EXPECT_EQ(Item_GlowPeriod(110, 0.5f, 0, 0, 0, &period), 1);
    EXPECT_FLOAT_EQ(period, 0.1f);
    EXPECT_EQ(Item_GlowPeriod(110, 2.0f, 0, 0, 0, &period), 1);
    EXPECT_FLOAT_EQ(period, 0.5f);
    EXPECT_EQ(Item_GlowPeriod(20, 5.0f, 1, 0, 2, &period), 1);
    EXPECT_FLOAT_EQ(period, 1.0f);
    EXPECT_EQ(Item_GlowPeriod(20, 5.0f, 1, 0x2, 2, &period), 0);
    // A quarter of the period is the sine's peak and three quarters its trough, which map to 1 and
    // 0.
    EXPECT_NEAR(Item_GlowPulse(0.25f, 1.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(Item_GlowPulse(0.75f, 1.0f), 0.0f, 1e-5f);
}

} // namespace
