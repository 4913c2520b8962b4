#include "game/characters/UseTargets.h"
#include "game/transitions/ScreenFade.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoUse.h"
#include "game/items/GizItem.h"
#include "game/basics/GameMaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Thing {
    uint32_t flags = kUseGizmoActiveBit | kUseGizmoShownBit;
    bool usable = true;
    float point[3] = {1.0f, 2.0f, 3.0f};
};

// A transition held at a level.
class HeldFade : public FadeBase {
public:
    int32_t GetType() const override { return 0; }
};

struct UseTargetsTest : ::testing::Test {
    static inline std::vector<uint32_t> styles;
    UseTargetServices saved = gUseTargetServices;
    int16_t savedSpellIt = gUseSpellItAction;
    float savedFrame = Game_FrameTime;
    CharacterInstance* savedSlots[kMaxPlayers] = {};
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();
    // The character's own use links.
    UseLinkRecord& link = c->typeBlock.useLink;
    FadeBase* savedFade = nullptr;
    HeldFade fade; // a screen transition, current while a test runs it

    void SetUp() override
    {
        link = UseLinkRecord{};
        savedFade = gScreenFadeCurrent;
        gScreenFadeCurrent = nullptr; // no transition running
        styles.clear();
        for (int i = 0; i < kMaxPlayers; ++i) {
            savedSlots[i] = PlayerSlots[i];
            PlayerSlots[i] = nullptr;
        }
        UseTargetServices& s = gUseTargetServices;
        s = UseTargetServices{};
        s.gizmoFlags = [](int32_t, void* o) { return static_cast<Thing*>(o)->flags; };
        s.kindUsable = [](int32_t, void* o, CharacterInstance*, uint32_t) { return static_cast<Thing*>(o)->usable; };
        s.point = [](int32_t, void* o, uint32_t, float out[3]) {
            for (int k = 0; k < 3; ++k)
                out[k] = static_cast<Thing*>(o)->point[k];
            return true;
        };
        s.drawMarker = [](const CharacterInstance*, uint32_t style, const float*, float, const uint8_t*, uint8_t,
                          uint32_t) { styles.push_back(style); };
        Game_FrameTime = 1.0f / 60.0f;
        c->stateFlags = kCharPlayerControlled | kCharStateMask;
    }
    void TearDown() override
    {
        gScreenFadeCurrent = savedFade;
        gUseTargetServices = saved;
        gUseSpellItAction = savedSpellIt;
        Game_FrameTime = savedFrame;
        for (int i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots[i];
    }
    void Current(void* object, uint32_t type, uint32_t extra = 0)
    {
        link.currentObject = object;
        link.currentInfo = type | extra;
    }
    void Pending(void* object, uint32_t type)
    {
        link.requestedObject = object;
        link.requestedInfo = type;
    }
};

TEST_F(UseTargetsTest, AGuardOfAnotherKindLeavesTheRecordAlone)
{
    Thing t;
    t.usable = false;
    t.flags = 0;
    Current(&t, GLOW_SWITCH, 0x300);
    link.glowLevel = 0.05f;
    EXPECT_EQ(Character_GetUsedPullChain(c.get()), nullptr);
    EXPECT_EQ(Character_GetUsedItem(c.get()), nullptr);
    EXPECT_EQ(link.currentObject, &t);
    EXPECT_EQ(link.currentInfo, static_cast<uint32_t>(GLOW_SWITCH) | 0x300u);
    EXPECT_FLOAT_EQ(link.glowLevel, 0.05f);
}

TEST_F(UseTargetsTest, AFailedGuardClearsTheRecordButKeepsTheUseTypes)
{
    Thing t;
    struct Case {
        uint32_t type;
        void* (*guard)(CharacterInstance*);
    } cases[] = {
        {GLOW_PULLCHAIN, Character_GetUsedPullChain}, {GLOW_GIZMIXER, Character_GetUsedMixer},
        {GLOW_TELEPORT, Character_GetUsedTeleport},   {GLOW_MAGIC_MAGIC, Character_GetUsedMagicGizmo},
        {GLOW_TECHNO, Character_GetUsedTechno},       {GLOW_GIZPUZZLE, Character_GetUsedPuzzle},
        {GLOW_DIG, Character_GetUsedDig},             {GLOW_HATMACHINE, Character_GetUsedHatMachine},
        {GLOW_SWITCH, Character_GetUsedSwitch},       {GLOW_PICKUP_ITEM, Character_GetUsedItem},
        {GLOW_MAGIC_LOCOMOTE, Character_GetUsedLocomote}, {GLOW_THROW_BLOWUP, Character_GetUsedBlowUp},
        {GLOW_PLUG_ITEM, Character_GetUsedPlug},
    };
    for (const Case& k : cases) {
        t = Thing{};
        Current(&t, k.type, kUseInfoHasIndex);
        Pending(&t, k.type);
        EXPECT_EQ(k.guard(c.get()), &t) << k.type;
        // The mixer and the magic gizmo ask only for the presence bits; the rest fail on their own condition.
        t.usable = false;
        t.flags = (k.type == GLOW_GIZMIXER || k.type == GLOW_MAGIC_MAGIC) ? 0u : t.flags;
        link.glowRate = 0.0f;
        EXPECT_EQ(k.guard(c.get()), nullptr) << k.type;
        EXPECT_EQ(link.currentObject, nullptr);
        EXPECT_EQ(link.requestedObject, nullptr);
        EXPECT_EQ(UseInfo_Kind(link.currentInfo), static_cast<int32_t>(k.type));
        EXPECT_EQ(link.currentInfo & kUseInfoHasIndex, 0u);
        EXPECT_FLOAT_EQ(link.glowRate, 0.2f) << k.type;
    }
    // A character counts while live and not dying.
    auto other = std::make_unique<CharacterInstance>();
    other->stateFlags = kCharStateMask;
    Current(other.get(), GLOW_GREET);
    EXPECT_EQ(Character_GetUsedCharacter(c.get()), other.get());
    other->deathTimer = 0.5f;
    EXPECT_EQ(Character_GetUsedCharacter(c.get()), nullptr);
}

TEST_F(UseTargetsTest, ASpellItCastAtByAnotherPlayerKeepsThisRecord)
{
    Thing t;
    gUseSpellItAction = 40;
    gUseTargetServices.spellItListed = [](void*) { return true; };
    auto caster = std::make_unique<CharacterInstance>();
    caster->typeBlock.action.id = 40;
    caster->typeBlock.action.object = &t;
    PlayerSlots[1] = caster.get();
    Current(&t, GLOW_SPELLIT);
    EXPECT_EQ(Character_GetUsedSpellIt(c.get()), nullptr);
    EXPECT_EQ(link.currentObject, &t);
    PlayerSlots[1] = nullptr;
    EXPECT_EQ(Character_GetUsedSpellIt(c.get()), &t);
    // Not listed by the level's manager: only the current target goes.
    gUseTargetServices.spellItListed = [](void*) { return false; };
    Pending(&t, GLOW_SPELLIT);
    EXPECT_EQ(Character_GetUsedSpellIt(c.get()), nullptr);
    EXPECT_EQ(link.currentObject, nullptr);
    EXPECT_EQ(link.requestedObject, &t);
}

TEST_F(UseTargetsTest, TargetPointByKind)
{
    Thing t;
    float p[3] = {9, 9, 9};
    Current(&t, GLOW_BUILDIT);
    EXPECT_EQ(Character_GetUseTargetPoint(c.get(), p), 0);
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(p[1], 0.0f);
    EXPECT_EQ(p[2], 0.0f);
    EXPECT_EQ(link.currentObject, &t);
    Current(&t, GLOW_GIZMIXER);
    EXPECT_EQ(Character_GetUseTargetPoint(c.get(), p), 1);
    EXPECT_EQ(p[1], 2.0f);
    // A locomote whose slot check fails: no point, the record stays.
    Current(&t, GLOW_MAGIC_LOCOMOTE);
    EXPECT_EQ(Character_GetUseTargetPoint(c.get(), p), 0);
    EXPECT_EQ(link.currentObject, &t);
    // A plug that is no longer valid: the current target goes, the pending one stays.
    t.usable = false;
    Current(&t, GLOW_PLUG_ITEM);
    Pending(&t, GLOW_PLUG_ITEM);
    EXPECT_EQ(Character_GetUseTargetPoint(c.get(), p), 0);
    EXPECT_EQ(link.currentObject, nullptr);
    EXPECT_EQ(link.requestedObject, &t);
}

// ---- the marker ----

TEST_F(UseTargetsTest, MarkerFadesInHoldsAndFadesOutAtHalfSpeed)
{
    Thing a, b;
    Pending(&a, GLOW_PICKUP_ITEM);
    int frames = 0;
    while (link.glowLevel < 0.1f && frames < 100) {
        Character_UpdateUseMarker(c.get());
        ++frames;
    }
    // One frame sets the wanted glow, then 0.1 s of rising.
    EXPECT_NEAR(frames, 7, 1);
    EXPECT_FALSE(styles.empty());
    Pending(&b, GLOW_PICKUP_ITEM);
    int held = 0;
    while (UseRecord_GlowTarget(&link) > 0.0f && held < 100) {
        Character_UpdateUseMarker(c.get());
        EXPECT_FLOAT_EQ(link.glowLevel, 0.1f);
        ++held;
    }
    EXPECT_NEAR(held, 7, 1); // the 0.1 s hold, then a frame to take the new wanted glow
    int falling = 0;
    while (link.currentObject == &a && falling < 100) {
        Character_UpdateUseMarker(c.get());
        ++falling;
    }
    EXPECT_NEAR(falling, 13, 1); // half speed: 0.2 s, then the switch
    EXPECT_EQ(link.currentObject, &b);
}

TEST_F(UseTargetsTest, FlagEightSwitchesAtOnceAndAScreenFadeClearsEveryFrame)
{
    Thing a, b;
    Current(&a, GLOW_PULLCHAIN);
    link.glowLevel = 0.1f;
    Pending(&b, GLOW_PULLCHAIN);
    Character_UpdateUseMarker(c.get());
    EXPECT_EQ(link.currentObject, &b);
    fade.level = 0.5f;
    gScreenFadeCurrent = &fade;
    for (int i = 0; i < 3; ++i) {
        Pending(&a, GLOW_PULLCHAIN);
        link.glowRate = 0.0f;
        Character_UpdateUseMarker(c.get());
        EXPECT_EQ(link.currentObject, nullptr);
        EXPECT_EQ(link.requestedObject, nullptr);
        EXPECT_FLOAT_EQ(link.glowRate, 0.2f);
    }
    // The delay after a clear holds the marker back.
    gScreenFadeCurrent = nullptr;
    Pending(&a, GLOW_PULLCHAIN);
    Character_UpdateUseMarker(c.get());
    EXPECT_EQ(link.currentObject, nullptr);
}

// The game's own readers on real gizmos: a pickup's marker stands at the
// item, a carried item is no longer usable, and a switch, offered by its
// handle, is read through it.
TEST_F(UseTargetsTest, TheGamesReadersFindTheMarkerPointOnRealGizmos)
{
    gUseTargetServices = UseTargetServices_Defaults();
    gUseTargetServices.drawMarker = [](const CharacterInstance*, uint32_t style, const float*, float, const uint8_t*,
                                       uint8_t, uint32_t) { styles.push_back(style); };
    GizItem item;
    item.position[0] = 4.0f, item.position[1] = 1.0f, item.position[2] = -2.0f;
    item.itemFlags = 0;
    Current(&item, GLOW_PICKUP_ITEM);
    float p[3] = {};
    ASSERT_EQ(Character_GetUseTargetPoint(c.get(), p), 1);
    EXPECT_EQ(p[0], 4.0f);
    EXPECT_EQ(p[1], 1.0f);
    EXPECT_EQ(p[2], -2.0f);
    EXPECT_EQ(Character_GetUsedItem(c.get()), &item);

    // In play the marker is drawn over the pickup.
    link = UseLinkRecord{};
    Pending(&item, GLOW_PICKUP_ITEM);
    for (int i = 0; i < 20; ++i)
        Character_UpdateUseMarker(c.get());
    EXPECT_FALSE(styles.empty()) << "the pickup's marker is drawn";

    item.itemFlags = kGizItemCarried;
    Current(&item, GLOW_PICKUP_ITEM);
    EXPECT_EQ(Character_GetUsedItem(c.get()), nullptr);

    GizmoBase sw;
    Current(Gizmo_Handle(&sw), GLOW_SWITCH);
    EXPECT_EQ(Character_GetUsedSwitch(c.get()), Gizmo_Handle(&sw));
    sw.SetFlag(kGizmoActive, 0);
    EXPECT_EQ(Character_GetUsedSwitch(c.get()), nullptr);
}

} // namespace
