#include "game/characters/UseTargets.h"
#include "game/transitions/ScreenFade.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GizmoUse.h"
#include "game/hud/WorldText.h"
#include "game/items/GizItem.h"
#include "game/basics/GameMaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr GizmoTypeTableRow kUseTypes[] = {
    {gizmo_test::RegisterTestA, nullptr}, {GizSpellIt_Register, nullptr}, {nullptr, nullptr}};

// A transition held at a level.
class HeldFade : public FadeBase {
public:
    int32_t GetType() const override { return 0; }
};

// Real gizmos of each kind in a level with a gizmo system (spell-its are
// listed by its manager); the markers drawn are read back from the world text.
struct UseTargetsTest : gizmo_test::GizmoFixture {
    int16_t savedSpellIt = gUseSpellItAction;
    int32_t savedSpellItType = gGizmoSpellItType;
    float savedFrame = Game_FrameTime;
    CharacterInstance* savedSlots[kMaxPlayers] = {};
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();
    // The character's own use links.
    UseLinkRecord& link = c->typeBlock.useLink;
    FadeBase* savedFade = nullptr;
    HeldFade fade; // a screen transition, current while a test runs it
    std::vector<uint8_t> textBuffer = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    WorldTextEntry* savedTextPool = gWorldTextPool;
    int32_t savedTextCursor = gWorldTextCursor;

    const GizmoTypeTableRow* Types() const override { return kUseTypes; }
    void SetUp() override
    {
        gizmo_test::GizmoFixture::SetUp();
        link = UseLinkRecord{};
        savedFade = gScreenFadeCurrent;
        gScreenFadeCurrent = nullptr; // no transition running
        for (int i = 0; i < kMaxPlayers; ++i) {
            savedSlots[i] = PlayerSlots[i];
            PlayerSlots[i] = nullptr;
        }
        uint8_t* cursor = textBuffer.data();
        uint8_t* end = textBuffer.data() + textBuffer.size();
        ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
        Game_FrameTime = 1.0f / 60.0f;
        c->stateFlags = kCharPlayerControlled | kCharStateMask;
    }
    void TearDown() override
    {
        gScreenFadeCurrent = savedFade;
        gUseSpellItAction = savedSpellIt;
        Game_FrameTime = savedFrame;
        for (int i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots[i];
        gWorldTextPool = savedTextPool;
        gWorldTextCursor = savedTextCursor;
        gizmo_test::GizmoFixture::TearDown();
        gGizmoSpellItType = savedSpellItType;
    }
    // The markers drawn so far: the world-text entries in use.
    int MarkersDrawn() const
    {
        int n = 0;
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            n += gWorldTextPool[i].inUse != 0;
        return n;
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
    GizmoBase g;
    g.flags = 0; // neither active nor shown
    Current(Gizmo_Handle(&g), GLOW_SWITCH, 0x300);
    link.glowLevel = 0.05f;
    EXPECT_EQ(Character_GetUsedPullChain(c.get()), nullptr);
    EXPECT_EQ(Character_GetUsedItem(c.get()), nullptr);
    EXPECT_EQ(link.currentObject, Gizmo_Handle(&g));
    EXPECT_EQ(link.currentInfo, static_cast<uint32_t>(GLOW_SWITCH) | 0x300u);
    EXPECT_FLOAT_EQ(link.glowLevel, 0.05f);
}

TEST_F(UseTargetsTest, AFailedGuardClearsTheRecordButKeepsTheUseTypes)
{
    // Each kind on a gizmo of its own, and what makes it no longer usable: the presence bits the kind
    // asks for, or the kind's own condition (a carried item, a broken breakable, a locomote without a slot).
    GizmoBase plain;
    GizItem item;
    BlowUp blowUp;
    GizmoTechno techno;
    using Spoil = void (*)(GizmoBase*, UseLinkRecord*);
    const Spoil unshown = [](GizmoBase* g, UseLinkRecord*) { g->SetFlag(kUseGizmoShownBit, 0); };
    const Spoil inactive = [](GizmoBase* g, UseLinkRecord*) { g->SetFlag(kUseGizmoActiveBit, 0); };
    struct Case {
        uint32_t type;
        void* (*guard)(CharacterInstance*);
        GizmoBase* gizmo;
        bool byHandle;
        Spoil spoil;
    } cases[] = {
        {GLOW_PULLCHAIN, Character_GetUsedPullChain, &plain, false, unshown},
        {GLOW_GIZMIXER, Character_GetUsedMixer, &plain, false, unshown},
        {GLOW_TELEPORT, Character_GetUsedTeleport, &plain, false, unshown},
        {GLOW_MAGIC_MAGIC, Character_GetUsedMagicGizmo, &plain, false, inactive},
        {GLOW_TECHNO, Character_GetUsedTechno, &techno, true, inactive},
        {GLOW_GIZPUZZLE, Character_GetUsedPuzzle, &plain, true, unshown},
        {GLOW_DIG, Character_GetUsedDig, &plain, false, inactive},
        {GLOW_HATMACHINE, Character_GetUsedHatMachine, &plain, false, unshown},
        {GLOW_SWITCH, Character_GetUsedSwitch, &plain, true, inactive},
        {GLOW_PICKUP_ITEM, Character_GetUsedItem, &item, false,
         [](GizmoBase* g, UseLinkRecord*) { static_cast<GizItem*>(g)->itemFlags = kGizItemCarried; }},
        {GLOW_MAGIC_LOCOMOTE, Character_GetUsedLocomote, &plain, false,
         [](GizmoBase*, UseLinkRecord* r) { r->currentInfo &= ~kUseInfoHasIndex; }},
        {GLOW_THROW_BLOWUP, Character_GetUsedBlowUp, &blowUp, false,
         [](GizmoBase* g, UseLinkRecord*) { static_cast<BlowUp*>(g)->state |= kBlowUpBroken; }},
        {GLOW_PLUG_ITEM, Character_GetUsedPlug, &plain, false, unshown},
    };
    for (const Case& k : cases) {
        GizmoBase* g = k.gizmo;
        g->flags = kUseGizmoActiveBit | kUseGizmoShownBit;
        item.itemFlags = 0;
        blowUp.state = 0;
        void* object = k.byHandle ? static_cast<void*>(Gizmo_Handle(g)) : static_cast<void*>(g);
        Current(object, k.type, kUseInfoHasIndex);
        Pending(object, k.type);
        EXPECT_EQ(k.guard(c.get()), object) << k.type;
        k.spoil(g, &link);
        link.glowRate = 0.0f;
        EXPECT_EQ(k.guard(c.get()), nullptr) << k.type;
        EXPECT_EQ(link.currentObject, nullptr);
        EXPECT_EQ(link.requestedObject, nullptr);
        EXPECT_EQ(UseInfo_Kind(link.currentInfo), static_cast<int32_t>(k.type));
        EXPECT_EQ(link.currentInfo & kUseInfoHasIndex, 0u);
        EXPECT_FLOAT_EQ(link.glowRate, 0.2f) << k.type;
    }
    // The mixer asks only for the shown bit.
    plain.flags = kUseGizmoShownBit;
    Current(&plain, GLOW_GIZMIXER);
    EXPECT_EQ(Character_GetUsedMixer(c.get()), &plain);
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
    // A spell-it of the level's own manager.
    GizmoSpellIt t;
    t.typeIndex = static_cast<uint8_t>(gGizmoSpellItType);
    t.manager = GizmoSys_GetManager(sys, gGizmoSpellItType);
    ASSERT_NE(t.manager, nullptr);
    gUseSpellItAction = 40;
    auto caster = std::make_unique<CharacterInstance>();
    caster->typeBlock.action.id = 40;
    caster->typeBlock.action.object = &t;
    PlayerSlots[1] = caster.get();
    Current(&t, GLOW_SPELLIT);
    EXPECT_EQ(Character_GetUsedSpellIt(c.get()), nullptr);
    EXPECT_EQ(link.currentObject, &t);
    PlayerSlots[1] = nullptr;
    EXPECT_EQ(Character_GetUsedSpellIt(c.get()), &t);
    // Built (state 3): no longer a target.
    t.state = 3;
    EXPECT_EQ(Character_GetUsedSpellIt(c.get()), nullptr);
    EXPECT_EQ(link.currentObject, nullptr);
    t.state = 0;
    // Not listed by the level's manager: only the current target goes.
    t.manager = nullptr;
    Current(&t, GLOW_SPELLIT);
    Pending(&t, GLOW_SPELLIT);
    EXPECT_EQ(Character_GetUsedSpellIt(c.get()), nullptr);
    EXPECT_EQ(link.currentObject, nullptr);
    EXPECT_EQ(link.requestedObject, &t);
    // Nor without a level.
    t.manager = GizmoSys_GetManager(sys, gGizmoSpellItType);
    Current(&t, GLOW_SPELLIT);
    gCurrentWorld = nullptr;
    EXPECT_EQ(Character_GetUsedSpellIt(c.get()), nullptr);
    EXPECT_EQ(link.currentObject, nullptr);
}

TEST_F(UseTargetsTest, TargetPointByKind)
{
    GizmoBase t;
    t.position[0] = 1.0f, t.position[1] = 2.0f, t.position[2] = 3.0f;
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
    // A locomote without a slot: no point, the record stays.
    Current(&t, GLOW_MAGIC_LOCOMOTE);
    EXPECT_EQ(Character_GetUseTargetPoint(c.get(), p), 0);
    EXPECT_EQ(link.currentObject, &t);
    // A plug that is no longer shown: the current target goes, the pending one stays.
    t.SetFlag(kUseGizmoShownBit, 0);
    Current(&t, GLOW_PLUG_ITEM);
    Pending(&t, GLOW_PLUG_ITEM);
    EXPECT_EQ(Character_GetUseTargetPoint(c.get(), p), 0);
    EXPECT_EQ(link.currentObject, nullptr);
    EXPECT_EQ(link.requestedObject, &t);
}

// ---- the marker ----

TEST_F(UseTargetsTest, MarkerFadesInHoldsAndFadesOutAtHalfSpeed)
{
    GizItem a, b;
    a.itemFlags = b.itemFlags = 0;
    Pending(&a, GLOW_PICKUP_ITEM);
    int frames = 0;
    while (link.glowLevel < 0.1f && frames < 100) {
        Character_UpdateUseMarker(c.get());
        ++frames;
    }
    // One frame sets the wanted glow, then 0.1 s of rising.
    EXPECT_NEAR(frames, 7, 1);
    EXPECT_GT(MarkersDrawn(), 0);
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
    GizmoBase a, b;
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
    ASSERT_GT(MarkersDrawn(), 0) << "the pickup's marker is drawn";
    const WorldTextEntry& marker = gWorldTextPool[gWorldTextCursor];
    EXPECT_STREQ(marker.text, "\xC2\xA3") << "a pickup has the default marker, not a cross";
    EXPECT_EQ(marker.position[0], 4.0f);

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
