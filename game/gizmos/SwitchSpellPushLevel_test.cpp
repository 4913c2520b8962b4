// A level whose gizmo file holds a switch, a spell-it and a push block and
// whose flow raises one action for each: loaded from a temporary data folder
// through the framework and played with character stand-ins that pull the
// switch, build the spell-it and push the block into its target.

#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GameClockTestSupport_test.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoPushblock.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/gizmos/GizmoSwitch.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "game/gizmos/PushRoomTestSupport_test.h"
#include "game/gizmos/PushSpecialTestSupport_test.h"
#include "game/gizmos/SpellItCasterTestSupport_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/levels/Terrain.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterSpellIt.h"
#include "game/characters/Players.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kLevelTypes[] = {
    {GizSwitch_Register, nullptr}, {GizSpellIt_Register, nullptr}, {PushBlocks_Register, nullptr}, {nullptr, nullptr}};

// The level table's "push" collision material.
uint8_t PushLayer()
{
    for (int32_t i = 0; i < kLayerCount; ++i)
        if (std::strcmp(gLayers[i].name, "push") == 0)
            return static_cast<uint8_t>(i);
    return 0xFF;
}

std::vector<std::string> gSaid;
void Say(GIZFLOW*, FLOWBOX*, char** argv, int32_t argc) { gSaid.push_back(argc ? argv[0] : ""); }
const GizmoActionRow kActions[] = {{"Say", Say, nullptr}, {nullptr, nullptr, nullptr}};

// The scene: the block's special ("crate") and the spell-it's pieces, level objects of a
// ten-frame animation each, lying side by side.
struct Piece : NamedSpecial {
    Piece(SpecialSystem* list, const char* name, float x) : NamedSpecial(list, name)
    {
        object->anim = new SceneObjectAnim;
        object->anim->owner = object;
        object->anim->frameCount = 10;
        flags |= kSpecialAnimated; // as a level special made over an animated object is
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
        SetMatrix(m);
    }
};

class SwitchSpellPushLevelTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kLevelTypes; }
    void SetUp() override
    {
        savedCaster_ = gSpellItCaster;
        savedOptions_ = gSpellItOptions;
        savedTypes_[0] = gGizSwitchType;
        savedTypes_[1] = gGizmoSpellItType;
        savedTypes_[2] = gGizmoPushblockType;
        savedFrame_ = Game_FrameTime;
        Game_FrameTime = kFrame;
        GizmoFixture::SetUp();
        // The pile's pieces spawn copies of their own; a released copy takes its object with it.
        savedSpecialHooks_ = gSpecialHooks;
        // The lever's set is one of the level's game animation sets.
        animSys.specialSystem = levelSpecials;
        world.animSys = &animSys;
        self = this;
        gSaid.clear();
        crate.File(levelSpecials, "crate");
        GIZFLOW_SetActionTable(kActions);
        InstallSpellIt();
        InstallPush();
    }
    void TearDown() override
    {
        GIZFLOW_SetActionTable(nullptr);
        std::copy(std::begin(savedSlots_), std::end(savedSlots_), PlayerSlots);
        delete flow;
        GizmoFixture::TearDown();
        // The pile's spawned copies still on the level's list go as the level's unload takes them.
        for (KuboSpecial* s = levelSpecials.get()->specials.First(); s;) {
            KuboSpecial* next = CSListHeader<KuboSpecial>::Next(s);
            if (s != &crate && !IsPiece(s))
                delete s;
            s = next;
        }
        gSpecialHooks = savedSpecialHooks_;
        world.animSys = nullptr;
        gSpellItCaster = savedCaster_;
        gSpellItOptions = savedOptions_;
        gGizSwitchType = savedTypes_[0];
        gGizmoSpellItType = savedTypes_[1];
        gGizmoPushblockType = savedTypes_[2];
        Game_FrameTime = savedFrame_;
        self = nullptr;
    }
    bool IsPiece(const KuboSpecial* s) const
    {
        for (const auto& p : parts)
            if (p.get() == s)
                return true;
        return false;
    }
    void InstallSpellIt()
    {
        // Every object the file names is one piece of the pile, found on the level's list by name.
        const char* names[3] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i)
            parts[i] = std::make_unique<Piece>(levelSpecials.get(), names[i], 20.0f + 0.1f * static_cast<float>(i));
        gSpellItCaster = SpellItCasterHooks{};
        gSpellItCaster.spellItAction = 40;
        gSpellItCaster.spellitAnim = 7;
        casterType.Add(gSpellItCaster.spellitAnim, 1.0f); // the caster's type has the cast's animation
        casterCharacter->record = &casterType.record;
        // Slot 0's character is the player's caster, carrying its wand; its view is the test's.
        casterCharacter->stateFlags |= kCharPlayerControlled;
        caster.character = casterCharacter.get();
        std::copy(std::begin(PlayerSlots), std::end(PlayerSlots), savedSlots_);
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        PlayerSlots[0] = casterCharacter.get();
    }
    void InstallPush()
    {
        // The room: a plain floor at height 0, push ground throughout; the crate's body stands in it.
        room.Ground(-50, -50, 50, 50, 0.0f);
        room.Layer(-50, -50, 50, 50, 0.0f, PushLayer());
        room.AddBlock(&crate, 0.5f, PushLayer());
        // The pusher: a character in the "Push" action facing +z, 1.8 tall, asking to walk on at 2 a second.
        pusher.typeBlock.action.id = 38;
        pusher.facingYaw = 0;
        pusher.scale = 1.0f;
        pusher.capsuleTop = 1.8f;
        pusher.scaledRadius = 0.3f;
        pusher.velocity[2] = pusher.desiredVelocity[2] = 2.0f;
        pusher.playerIndex = -1;
    }
    static Giz& Common(Giz& g, const std::string& name) { return g.str(name).vec(0, 0, 0).u8(1).u8(0).i32(0).u8(0); }
    void WriteLevel(ry::test::FileLayerRoot& root)
    {
        Giz sw;
        sw.u16(0).i8(3).i8(0).str("").f32(1.0f).f32(0.5f).f32(1.0f).f32(0.0f).u8(1).u8(0).u8(0);
        sw.str("").str("").i8(0).i8(0).i8(0).i8(0); // not returning: it stays down
        Common(sw, "lever");
        Giz spell;
        for (int k = 0; k < 5; ++k)
            spell.vec(20, 0, 0);
        spell.i8(3).i8(3);
        for (const char* piece : {"a", "b", "c"})
            spell.str(piece).f32(0).f32(10).i32(0);
        spell.f32(1).i16(0).i8(100).f32(1).f32(0);
        for (int k = 0; k < 9; ++k)
            spell.f32(k == 6 ? 1.5f : 1.0f); // built in 1.5 s
        spell.i8(0).i16(0).i16(0).vec(0, 0, 0).f32(1.75f).i16(0x00F8).u8(1).i16(0).u8(0);
        Common(spell, "bridge");
        Giz push;
        push.str("crate").f32(0.1f).f32(1.0f).u8(0);
        for (int k = 0; k < 13; ++k)
            push.u8(k == 12 ? 1 : 0);
        Common(push, "block");
        Giz file;
        file.i32(11);
        file.section("GizSwitch", Giz().i32(5).i32(1).raw(sw.bytes.data(), sw.bytes.size()));
        file.section("GizSpellIt", Giz().u8(4).u16(1).raw(spell.bytes.data(), spell.bytes.size()));
        file.section("PushBlocks", Giz().i32(10).i32(1).raw(push.bytes.data(), push.bytes.size()));
        file.i32(0).u8(0);
        root.Write("levels\\room\\lvl.giz", file.bytes);
        std::string text;
        const struct {
            const char* type;
            const char* name;
            const char* say;
        } kBoxes[] = {{"GizSwitch", "lever", "switch"}, {"GizSpellIt", "bridge", "built"}, {"PushBlocks", "block", "pushed"}};
        int box = 0;
        for (const auto& b : kBoxes) {
            text += "FlowBox {\n\tChild " + std::to_string(box + 1) + "\n\tGizmo {\n\t\tType \"" + b.type +
                    "\"\n\t\tName \"" + b.name + "\"\n\t}\n}\n";
            text += "FlowBox {\n\tParent " + std::to_string(box) + " 0\n\tAction {\n\t\tSay \"" + b.say + "\"\n\t}\n}\n";
            box += 2;
        }
        root.Write("levels\\room\\lvl.git", text);
    }
    void Frame()
    {
        clock.Advance(kFrame);
        room.FollowBlocks();
        GizmoSys_Update(sys, &world, kFrame);
        GizmoSys_PostUpdate(sys, &world, kFrame);
        GameAnimSys_Update(&animSys);
        GIZFLOW_Update(flow);
    }
    static constexpr float kFrame = 1.0f / 30.0f;
    static inline SwitchSpellPushLevelTest* self = nullptr;
    GIZFLOW*& flow = world.flow; // the level's flow graph
    LevelSpecialList levelSpecials{world};
    GameAnimSys animSys;
    PushSpecial crate; // a unit cube
    PushRoom room;
    std::unique_ptr<Piece> parts[3]; // the pile's pieces
    SpellItCaster caster;
    actiontest::TypeAnims casterType;
    SpellItHolder casterCharacter;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    GizmoSpellIt* bridge = nullptr;
    CharacterInstance pusher;
    SpecialHooks savedSpecialHooks_{};
    GameClock clock; // the pile's idle hops and respawns read it

private:
    SpellItCasterHooks savedCaster_{};
    SpellItOptions savedOptions_{};
    int32_t savedTypes_[3] = {-1, -1, -1};
    float savedFrame_ = 0.0f;
};

TEST_F(SwitchSpellPushLevelTest, CharactersPullBuildAndPushAndEachRaisesItsFlowOutput)
{
    ry::test::FileLayerRoot root;
    crate.translation[1] = 0.5f;
    crate.Animate(2); // two keys: two targets
    WriteLevel(root);
    ASSERT_TRUE(LoadGizmoSys(sys, &world, "levels\\room\\lvl"));
    ASSERT_NE(GIZFLOW_Load(&world, sys, "levels\\room\\lvl.git", 0, 0, nullptr, 0), nullptr);
    ASSERT_NE(flow, nullptr);
    GizmoSys_LoadProgress(sys, &world, nullptr);
    GIZFLOW_Reset(flow, nullptr, 0);
    room.FollowBlocks();
    GizmoPushblock_InitLevel(GizmoPushblock_GetManager(&world), &world);

    auto* lever = static_cast<GizSwitch*>(Gizmo_AsBase(GizmoSys_FindGizmo(sys, gGizSwitchType, "lever")));
    bridge = static_cast<GizmoSpellIt*>(Gizmo_AsBase(GizmoSys_FindGizmo(sys, gGizmoSpellItType, "bridge")));
    auto* block = static_cast<GizmoPushblock*>(Gizmo_AsBase(GizmoSys_FindGizmo(sys, gGizmoPushblockType, "block")));
    ASSERT_NE(lever, nullptr);
    ASSERT_NE(bridge, nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(bridge->PieceCount(), 3);
    EXPECT_EQ(block->targetCount, 2);
    // The engine's animations carry no key tracks, so both targets stand at the start; the second is
    // put where a key 0.3 further along z would put it.
    block->targets[1][2] += 0.3f;
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_TRUE(gSaid.empty());

    // The switch: taken by a character, pulled to its hit frame, its animation runs down.
    GizSwitch_Take(lever);
    GizSwitch_PullHit(lever);
    ASSERT_NE(lever->animSet, nullptr);
    for (int i = 0; i < 5; ++i)
        Frame();
    ASSERT_EQ(gSaid.size(), 1u);
    EXPECT_EQ(gSaid[0], "switch");

    // The spell-it: a player holds the cast on it until it stands.
    caster.playerDriven = true;
    caster.useType = kSpellItUseType;
    caster.buttonsHeld = kSpellItCastButton;
    uint32_t mostCopies = 0;
    for (int i = 0; i < 200 && gSaid.size() < 2; ++i) {
        casterCharacter.Offer(bridge); // the bridge's part within the caster's reach
        Character_UpdateSpellIt(&world, &caster, kFrame);
        Character_TakeSpellItCaster(casterCharacter.get(), caster); // as the character's frame step does
        Frame();
        mostCopies = std::max(mostCopies, levelSpecials.get()->specials.count - 4);
    }
    ASSERT_EQ(gSaid.size(), 2u);
    EXPECT_EQ(gSaid[1], "built");
    EXPECT_EQ(bridge->state, kSpellItFinished);
    // The pieces drove spawned copies of their own on the level's list while it built; the bridge
    // that stands is the set's own objects, and the copies are gone.
    EXPECT_EQ(mostCopies, 3u);
    EXPECT_EQ(levelSpecials.get()->specials.count, 4u); // the crate and the three pieces
    for (SpellItPiece* p = bridge->pieces.First(); p; p = CSListHeader<SpellItPiece>::Next(p))
        EXPECT_EQ(p->object, nullptr);

    // The block: pushed along z until it slides into its target.
    for (int i = 0; i < 200 && gSaid.size() < 3; ++i) {
        pusher.position[0] = block->placement[0];
        pusher.position[2] = block->placement[2] - 0.8f;
        GizmoPushblock_TryPush(&world, &pusher);
        Frame();
    }
    ASSERT_EQ(gSaid.size(), 3u);
    EXPECT_EQ(gSaid[2], "pushed");
    EXPECT_TRUE(block->state & kPushLocked);
    // The slide's last step at 30 frames a second leaves it a hair short of the target.
    EXPECT_NEAR(block->placement[2], 0.3f, 1e-3f);
}
} // namespace
