#include "game/gizmos/GizmoSignal.h"
#include "game/gizmos/GizmoSignalStep.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/FixedActionIds.h"
#include "game/actions/Jumping.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"

#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoGroundTestSupport_test.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "game/levels/SpecialNames.h"
#include "gameapi/kine/CollisionQueries.h"
#include "game/actions/ActionNeighboursTestSupport_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/sound/GameSfx.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <optional>

#include <cmath>
#include <deque>
#include <cstring>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kSignalTypes[] = {
    {RegisterTestA, nullptr}, {GizmoSignal_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeSignal = 1;
constexpr int16_t kWolf = 7;
constexpr int16_t kChangedType = 30;
constexpr int32_t kChangeAnim = 5;
constexpr int16_t kMoonBase = 42;
constexpr int32_t kSignalSound = 132;

struct Drawn {
    int16_t thing;
    float opacity; // 1 for a plain draw
    float scaleY;
};

// The signal's sound plays on a resident sample of the sound system ("signal").
// The characters are records of the game's own types: the wolves (kWolf and
// the next), another type and the type they change into, whose definition
// holds the change animation (two seconds, its change key at frame 10).
class SignalTest : public GizmoFixtureOn<actiontest::ActionNeighboursTest> {
protected:
    const GizmoTypeTableRow* Types() const override { return kSignalTypes; }
    void SetUp() override
    {
        savedSettings_ = gSignalSettings;
        savedId_ = GizmoSignal_TypeId;
        current = this;
        gSignalSettings = GizmoSignalSettings{};
        gSignalSettings.rows[0][0] = 43;
        gSignalSettings.rows[0][1] = 44;
        gSignalSettings.rows[0][2] = 45;
        gSignalSettings.rows[0][3] = kWolf;
        gSignalSettings.rows[1][0] = 46;
        gSignalSettings.rows[1][1] = 47;
        gSignalSettings.rows[1][2] = 48;
        gSignalSettings.rows[1][3] = kWolf + 1;
        gSignalSettings.moonBaseThing = kMoonBase;
        gSignalSettings.levelObjectKind = 2;
        gSignalSettings.targetCharacterType = kChangedType;
        gSignalSettings.signalAction = 73;
        gSignalSettings.floatAction = 12;
        gSignalSettings.changeAnim = kChangeAnim;
        gSignalSettings.fallAnim = 6;

        types_.emplace(kWolf, kChangedType + 1);
        for (int16_t other : {int16_t(kWolf + 1), int16_t(kWolf + 5), kChangedType})
            types_->AlsoAs(other);
        types_->Add(kChangeAnim, 2.0f);
        types_->Data(kChangeAnim).keyFrames[0] = 10;
        keptList_ = gCharList;
        keptListCount_ = gCharListCount;
        entries_.assign(size_t(kChangedType + 1), CharListEntry{});
        params_.assign(entries_.size(), CharacterParams{});
        for (size_t i = 0; i < entries_.size(); ++i)
            entries_[i].params = &params_[i];
        gCharList = entries_.data();
        gCharListCount = int32_t(entries_.size());
        // The game's own action rows say which actions refuse a signal.
        ActionTypes_Install();
        GizmoFixtureOn::SetUp();
        UseSamples({"signal"});
        specials_.emplace(world);
        tower = specials_->Add("tower");
        // The level's things: the moons, beams and the moon base, each a piece of the drawn scene.
        uint8_t* cursor = names_.data();
        SpecialNames_Init(kBuiltInSpecialNames, &cursor, names_.data() + names_.size(), kSpecialNameCapacity,
                          kSpecialNamePoolBytes);
        handles_.assign(static_cast<size_t>(SpecialNames_Count()), SpecialHandle{});
        for (int16_t thing : {int16_t(43), int16_t(44), int16_t(45), int16_t(46), int16_t(47), int16_t(48), kMoonBase}) {
            SpecialHandle& h = handles_[static_cast<size_t>(thing)];
            h.special = scene_.Piece()->object->drawn.special;
            h.resolved = 1;
            things_.push_back(thing);
        }
        world.specialHandles = handles_.data();
        ProbeNoGround();
        gGameSfx.samples[kSignalSound] = int16_t(Sfx_FindSampleIndex(sound_.get(), "signal"));
    }
    void TearDown() override
    {
        GizmoFixtureOn::TearDown();
        world.specialHandles = nullptr;
        SpecialNames_Reset();
        specials_.reset();
        ProbeNoGround();
        for (CharacterInstance& c : characters_) {
            Character_ForgetSignalView(&c);
            Character_FreeCharInst(c.animation.instance);
        }
        characters_.clear();
        gCharList = keptList_;
        gCharListCount = keptListCount_;
        types_.reset();
        gSignalSettings = savedSettings_;
        GizmoSignal_TypeId = savedId_;
        current = nullptr;
    }
    GizmoSignalsManager* Signals() { return static_cast<GizmoSignalsManager*>(GizmoSys_GetManager(sys, kTypeSignal)); }
    GizmoSignal* Make(float x = 0.0f, float z = 0.0f)
    {
        const float at[3] = {x, 0.0f, z};
        auto* s = static_cast<GizmoSignal*>(GizmoManager::CreateGizmo(Signals(), &world, at, 0, 0));
        s->Reset(&world);
        return s;
    }
    // A character of the type whose centre is this far from the signal's beam point along x.
    CharacterInstance* At(const GizmoSignal* s, float distance, bool player = true, int16_t type = kWolf)
    {
        CharacterInstance& c = characters_.emplace_back();
        c.stateFlags = kCharInUse | (player ? kCharPlayerControlled : 0u);
        c.typeId = type;
        c.record = CharTable_FindRecord(nullptr, nullptr, type);
        c.entry = &entries_[size_t(type)];
        c.yaw = 0x1234;
        std::memcpy(c.centre, s->beamPoint, sizeof c.centre);
        c.centre[0] += distance;
        Character_SetAction(&c.typeBlock.action, -1);
        return &c;
    }
    // The character frame's signal step for each character.
    void Frame(std::vector<CharacterInstance*> characters, float dt = 1.0f / 60)
    {
        Signals()->Update(&world, dt);
        for (CharacterInstance* c : characters)
            SignalCharacter_Step(&world, c, dt);
        Signals()->PostUpdate(&world, dt);
    }
    static int32_t Action(const CharacterInstance* c) { return c->typeBlock.action.id; }
    // The character's animation controller plays its action's animation, at the frame.
    static void Plays(CharacterInstance* c, float frame)
    {
        c->animation.current = c->typeBlock.action.animation;
        c->animation.frame = frame;
    }
    GizmoSignal* Read(int32_t version, const Giz& records)
    {
        Giz section;
        section.i32(version).i32(1).raw(records.bytes.data(), records.bytes.size());
        Giz file;
        file.i32(11).section("signal", section).i32(0).u8(0);
        LoadGizBytes(file.bytes);
        return dynamic_cast<GizmoSignal*>(Signals()->gizmos.Last());
    }
    void Fresh()
    {
        GizmoSys_Destroy(sys);
        sys = CreateGizmoSys(&world, &cursor, &end);
    }
    static std::string Name16(const char* name)
    {
        std::string s = name;
        s.resize(16, '\0');
        return s;
    }

    // The game's last ground probe found nothing.
    static void ProbeNoGround() { Collision_FindGround(nullptr, 0, 0.0f, 0.0f, 0); }
    // The level's special "tower" moved to a point.
    void MoveTower(float x, float y, float z)
    {
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
        tower->SetMatrix(m);
    }
    // The things drawn since the last call: {thing, opacity, the matrix's y scale}.
    std::vector<Drawn> TakeDrawn()
    {
        std::vector<Drawn> out;
        for (const LitDraw& d : scene_.Draws())
            out.push_back({things_[static_cast<size_t>(d.piece)], d.opacity, d.scaleY});
        scene_.Clear();
        return out;
    }
    // A thing the level has not loaded, or all loaded again (-1).
    void Missing(int16_t thing)
    {
        for (int16_t t : things_)
            handles_[static_cast<size_t>(t)].resolved = t == thing ? 0 : 1;
    }
    std::optional<actiontest::TypeAnims> types_;
    std::vector<CharListEntry> entries_;
    std::vector<CharacterParams> params_;
    std::deque<CharacterInstance> characters_;
    CharListEntry* keptList_ = nullptr;
    int32_t keptListCount_ = 0;
    std::optional<LevelSpecials> specials_;
    LitDrawScene scene_;
    std::vector<uint8_t> names_ = std::vector<uint8_t>(kSpecialNamePoolBytes + 64);
    std::vector<SpecialHandle> handles_;
    std::vector<int16_t> things_;
    KuboSpecial* tower = nullptr;
    static inline SignalTest* current = nullptr;

private:
    GizmoSignalSettings savedSettings_{};
    int32_t savedId_ = -1;
};

TEST_F(SignalTest, RegistrationOutputAndTheDisableSwitch)
{
    EXPECT_EQ(GizmoSignal_TypeId, kTypeSignal);
    GizmoSignal* s = Make();
    EXPECT_STREQ(s->GetOutputName(0), "Active");
    EXPECT_EQ(s->GetOutput(0, 0), 1u);
    EXPECT_EQ(s->Switch(1, 1), 1u); // asked: switching it off would change it
    EXPECT_EQ(s->Switch(1, 0), 1u);
    EXPECT_EQ(s->flags & kGizmoActive, 0u);
    EXPECT_EQ(s->Switch(1, 1), 0u);
    EXPECT_EQ(s->GetOutput(0, 0), 0u);
    EXPECT_EQ(s->Switch(0, 0), 1u);
    s->SetVisible(0);
    EXPECT_EQ(s->GetOutput(0, 0), 0u);
}

TEST_F(SignalTest, TheVariantChoosesTheRowAndTheProbeTiltsAndScalesTheBeam)
{
    const SignalThemeRecord red{{'r', 'x'}};
    gSignalSettings.theme = &red;
    GizmoSignal* s = Make(2.0f, 3.0f);
    EXPECT_EQ(s->moonThings[0], 46);
    EXPECT_EQ(s->moonThings[2], 48);
    EXPECT_EQ(s->characterType, kWolf + 1);
    const SignalThemeRecord blue{{'b', 'y'}};
    gSignalSettings.theme = &blue;
    s->Reset(&world);
    EXPECT_EQ(s->moonThings[1], 44);
    EXPECT_EQ(s->characterType, kWolf);
    EXPECT_FLOAT_EQ(s->beamPoint[1], 0.0005f + kSignalBeamReach);
    EXPECT_EQ(s->matrix[12], 2.0f);
    EXPECT_EQ(s->groundRatio, 1.0f);

    // Ground 0.9 above the signal halves the beam; the normal (0, 0.8, 0.6) tilts it.
    {
        FloorScene floor(0.9005f, -std::atan2(0.6f, 0.8f));
        const float below[3] = {0.0f, 0.0f, 0.0f};
        ASSERT_NEAR(Collision_FindGround(below, 0, 1.0f, 1.0f, 0), 0.9005f, 1e-4f);
    }
    s->Reset(&world);
    EXPECT_NEAR(s->groundRatio, 0.5f, 1e-4f);
    EXPECT_NE(s->tilt[0] | s->tilt[1], 0);
    EXPECT_NEAR(std::hypot(s->beamDirection[0], s->beamDirection[1], s->beamDirection[2]), 1.0f, 1e-4f);
    EXPECT_LT(s->beamDirection[1], 0.99f);
    ProbeNoGround();
    s->Reset(&world);
    EXPECT_EQ(s->groundRatio, 1.0f);
}

TEST_F(SignalTest, UnsuitableCharactersDimTheBeamAndQualifiedOnesFarOffAreIgnored)
{
    GizmoSignal* s = Make();
    CharacterInstance* stranger = At(s, 0.5f, false);
    Frame({stranger});
    EXPECT_NEAR(s->approach, (0.25f - 0.1225f) / 0.3675f, 1e-5f); // about 0.347
    EXPECT_NEAR(s->fade, 1.0f - 3.0f / 60, 1e-5f);
    for (int i = 0; i < 60; ++i)
        Frame({stranger});
    EXPECT_NEAR(s->fade, 0.347f, 1e-3f);
    EXPECT_EQ(Action(stranger), -1);

    CharacterInstance* close = At(s, 0.3f, true, kWolf + 5); // a player of another type, inside 0.35
    for (int i = 0; i < 30; ++i)
        Frame({close});
    EXPECT_EQ(s->approach, 0.0f);
    EXPECT_EQ(s->fade, 0.0f);
    EXPECT_EQ(Action(close), -1);

    // A qualified player beyond 0.7 changes nothing, and nobody near lets the beam come back.
    CharacterInstance* far = At(s, 0.71f);
    for (int i = 0; i < 30; ++i)
        Frame({far});
    EXPECT_EQ(Action(far), -1);
    EXPECT_EQ(s->approach, 1.0f);
    EXPECT_NEAR(s->fade, 1.0f, 1e-5f);
    EXPECT_TRUE(Started().empty());
}

// While the builder plays the level no signal draws anyone in.
TEST_F(SignalTest, BuilderPlayDrawsNobodyIn)
{
    GizmoSignal* s = Make();
    CharacterInstance* c = At(s, 0.4f);
    const int32_t kept = gBuilderPlayMode;
    gBuilderPlayMode = 1;
    Frame({c});
    gBuilderPlayMode = kept;
    EXPECT_EQ(Action(c), -1);
    EXPECT_TRUE(Started().empty());
    Frame({c});
    EXPECT_EQ(Action(c), 73);
}

// The change waits for the change animation to play and for its change key;
// without a change the action ends when the animation's two seconds are over, in a fall.
TEST_F(SignalTest, AQualifiedPlayerIsDrawnInAndChangedOnce)
{
    GizmoSignal* s = Make();
    CharacterInstance* c = At(s, 0.4f);
    Frame({c});
    EXPECT_EQ(Action(c), 73);
    EXPECT_EQ(c->typeBlock.action.animation, kChangeAnim);
    EXPECT_EQ(Started(), std::vector<std::string>{"signal"});
    EXPECT_FLOAT_EQ(c->velocity[0], -0.4f * 5.0f); // drawn under the beam
    EXPECT_FLOAT_EQ(c->velocity[2], 0.0f);

    // Past the key frame, but the controller has not started the animation yet.
    c->animation.frame = 12.0f;
    for (int i = 0; i < 200; ++i)
        Frame({c});
    EXPECT_EQ(Action(c), 73);
    EXPECT_EQ(c->typeId, kWolf);

    Plays(c, 9.0f); // before the key frame
    Frame({c});
    EXPECT_EQ(c->typeId, kWolf);
    Plays(c, 10.0f);
    Frame({c});
    EXPECT_EQ(c->typeId, kChangedType);
    // The type change starts the new type afresh: the action is over.
    EXPECT_EQ(Action(c), -1);
    Frame({c});
    EXPECT_EQ(Action(c), -1) << "a changed wolf is no longer drawn in";
    EXPECT_EQ(c->typeId, kChangedType);

    // Without a type to change into the action lasts the change animation's two seconds, then falls.
    gSignalSettings.targetCharacterType = -1;
    CharacterInstance* w = At(s, 0.4f);
    Frame({w});
    ASSERT_EQ(Action(w), 73);
    int frames = 1;
    for (; frames < 200 && Action(w) == 73; ++frames) {
        Plays(w, 10.0f);
        Frame({w});
    }
    EXPECT_NEAR(float(frames), 121.0f, 1.0f) << "two seconds of frames";
    EXPECT_EQ(Action(w), gFixedActions.jump) << "it falls out of the action";
    EXPECT_EQ(w->typeBlock.action.animation, JumpAnim::kFall);
    EXPECT_EQ(w->typeId, kWolf);
}

// The character frame's later gizmo steps run the signal on the character record itself.
TEST_F(SignalTest, AQualifiedPlayerCharacterIsDrawnInByTheCharacterFrameAndFallsOutAfterTheFallAnimation)
{
    gSignalSettings.targetCharacterType = -1; // no change here
    types_->Remove(kChangeAnim);
    GizmoSignal* s = Make();
    CharacterInstance* c = At(s, 0.4f);
    const float keptFrame = Game_FrameTime;
    Game_FrameTime = 1.0f / 60;
    auto frame = [&] {
        Signals()->Update(&world, Game_FrameTime);
        CharControl_LaterGizmoSteps(c, CharInputs{});
        Signals()->PostUpdate(&world, Game_FrameTime);
    };
    frame();
    EXPECT_EQ(Action(c), 73);
    EXPECT_EQ(c->typeBlock.action.animation, 6) << "no change animation: the fall";
    EXPECT_FLOAT_EQ(c->velocity[0], -0.4f * 5.0f);
    // A character of another type only dims the beam.
    CharacterInstance* other = At(s, 0.4f, true, kWolf + 1);
    CharControl_LaterGizmoSteps(other, CharInputs{});
    EXPECT_EQ(Action(other), -1);
    // The fall animation's second over, the action ends.
    for (int i = 0; i < 70 && Action(c) == 73; ++i)
        frame();
    EXPECT_NE(Action(c), 73);
    EXPECT_EQ(c->typeId, kWolf);
    Game_FrameTime = keptFrame;
}

TEST_F(SignalTest, StartsAreRefusedInBlockingActionsAndWithoutTheChangeTheFallIsUsed)
{
    GizmoSignal* s = Make();
    CharacterInstance* floating = At(s, 0.1f);
    Character_SetAction(&floating->typeBlock.action, 12);
    CharacterInstance* busy = At(s, 0.1f);
    const int32_t pulling = ActionType_FindByName("PullChain"); // its row refuses signals
    ASSERT_NE(ActionType_Get(pulling)->flags & 0x800u, 0u);
    Character_SetAction(&busy->typeBlock.action, static_cast<int16_t>(pulling));
    Frame({floating, busy});
    EXPECT_EQ(Action(floating), 12);
    EXPECT_EQ(Action(busy), pulling);

    // Waiting to use this very signal starts it.
    ASSERT_NE(gFixedActions.useObject, -1);
    Character_SetAction(&busy->typeBlock.action, gFixedActions.useObject);
    busy->typeBlock.action.usedObject = 73;
    busy->typeBlock.action.object = s;
    types_->Remove(kChangeAnim);
    Frame({busy});
    EXPECT_EQ(Action(busy), 73);
    EXPECT_EQ(busy->typeBlock.action.animation, 6);
    // The fall animation lasts a second; the change comes when the action ends.
    for (int i = 0; i < 59; ++i)
        Frame({busy});
    EXPECT_EQ(Action(busy), 73);
    EXPECT_EQ(busy->typeId, kWolf);
    Frame({busy});
    Frame({busy});
    EXPECT_NE(Action(busy), 73);
    EXPECT_EQ(busy->typeId, kChangedType);

    // A switched-off signal cannot be used.
    CharacterInstance* late = At(s, 0.1f);
    s->Switch(1, 0);
    Frame({late});
    EXPECT_EQ(Action(late), -1);
    EXPECT_EQ(s->fade, 0.0f);
}

TEST_F(SignalTest, CameraNearTheBeamHidesIt)
{
    GizmoSignal* s = Make();
    struct Case {
        float x, y, factor;
    } cases[] = {
        {0.0f, 1.0f, 0.0f},   {0.7f, 1.0f, 0.0f},   {1.125f, 1.0f, 0.5f}, {1.5f, 1.0f, 1.0f},
        {0.0f, -0.75f, 1.0f}, {0.0f, 2.75f, 1.0f}, {0.0f, 2.375f, 0.5f}, {3.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const float camera[3] = {c.x, s->position[1] + c.y, 0.0f};
        EXPECT_NEAR(GizmoSignal_CameraFactor(s, camera), c.factor, 1e-4f) << c.x << ", " << c.y;
    }
}

TEST_F(SignalTest, DrawingTheMoonsAndTheBeam)
{
    // The frame's camera stands well away from the beam.
    const RyFrameState savedFrame = ryFrameState;
    ryFrameState.currentCamera.world[12] = 10.0f;
    ryFrameState.currentCamera.world[13] = ryFrameState.currentCamera.world[14] = 0.0f;
    GizmoSignal* s = Make();
    s->groundRatio = 0.5f;
    Signals()->Draw(&world, 0.0f);
    std::vector<Drawn> drawn = TakeDrawn();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].thing, kMoonBase);
    EXPECT_EQ(drawn[1].thing, 44);
    EXPECT_EQ(drawn[2].thing, 45);
    EXPECT_NEAR(drawn[2].opacity, 0.85f, 1e-5f);
    EXPECT_NEAR(drawn[2].scaleY, 0.5f, 1e-5f);
    EXPECT_NE(s->signalFlags & kSignalBaseDrawn, 0u);

    // Without the base no moon is drawn, yet the beam is; switched off, the dark moon and no beam.
    Missing(kMoonBase);
    Signals()->Draw(&world, 0.0f);
    drawn = TakeDrawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].thing, 45);
    EXPECT_EQ(s->signalFlags & kSignalBaseDrawn, 0u);
    Missing(-1);
    s->Switch(1, 0);
    Signals()->Draw(&world, 0.0f);
    drawn = TakeDrawn();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].thing, 43);
    s->SetVisible(0);
    Signals()->Draw(&world, 0.0f);
    EXPECT_TRUE(TakeDrawn().empty());
    ryFrameState = savedFrame;
}

TEST_F(SignalTest, ProgressKeepsTheBitsAndTheThemeByte)
{
    const SignalThemeRecord theme1{{'b', 'q'}};
    gSignalSettings.theme = &theme1;
    GizmoSignal* a = Make();
    GizmoSignal* b = Make();
    b->Switch(1, 0);
    a->SetVisible(0);
    GizmoProgress* progress = Signals()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    Signals()->SaveProgress(&world, progress);
    EXPECT_EQ(progress->items[0]->GetBit(0), 1);
    EXPECT_EQ(progress->items[0]->GetBit(1), 0);
    EXPECT_EQ(progress->items[1]->GetBit(0), 0);
    EXPECT_EQ(progress->items[2]->GetByte(1), uint8_t('q'));
    a->SetVisible(1);
    b->Switch(0, 0);
    Signals()->LoadProgress(&world, progress);
    EXPECT_EQ(a->flags & kGizmoVisible, 0u);
    EXPECT_EQ(b->flags & kGizmoActive, 0u);
    EXPECT_NE(b->flags & kGizmoVisible, 0u);
    delete progress;
    Fresh();
    EXPECT_EQ(Signals()->CreateProgress(&world), nullptr);
}

TEST_F(SignalTest, SectionVersions)
{
    // Version 1: one variant character, 'b' for the second, y angle 0, no common record.
    Giz v1;
    v1.raw(Name16("one").data(), 16).vec(4, 5, 6).i8('r');
    GizmoSignal* s = Read(1, v1);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "one");
    EXPECT_EQ(s->variant[0], 'r');
    EXPECT_EQ(s->variant[1], 'b');
    EXPECT_EQ(s->angleY, 0);
    EXPECT_EQ(s->moonThings[0], 46);
    EXPECT_EQ(s->targetPoint[2], 6.0f);
    EXPECT_EQ(s->position[1], 0.0005f); // reset after reading

    // Version 4: a target point without its bit is the position; version 7's names are skipped.
    Fresh();
    Giz v4;
    v4.raw(Name16("four").data(), 16).vec(1, 2, 3).i8('a').i8('c').i16(0x400).u16(0).vec(9, 9, 9);
    s = Read(4, v4);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->angleY, 0x400);
    EXPECT_EQ(s->targetFlags, kSignalTargetGiven);
    EXPECT_EQ(s->targetPoint[0], 1.0f);
    Fresh();
    Giz v7;
    v7.raw(Name16("seven").data(), 16).vec(1, 2, 3).i8('a').i8('c').i16(0).u16(0).vec(9, 8, 7);
    v7.i8(5).raw("tower", 5).u8(2).i8(2).raw("xy", 2).i8(1).raw("z", 1);
    s = Read(7, v7);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->targetPoint[1], 8.0f); // kept from version 6 on
    EXPECT_EQ(s->linkedSpecial, tower);
    EXPECT_EQ(sys->errorText[0], 0);
}

TEST_F(SignalTest, WrittenSignalsReadBackAndFollowTheirSpecial)
{
    ry::test::FileLayerRoot root;
    GizmoSignal* s = Make(3.0f, 4.0f);
    std::strcpy(s->name, "moon");
    s->variant[0] = 'r';
    s->variant[1] = 'k';
    s->angleY = 0x2000;
    s->targetFlags = kSignalTargetGiven;
    s->targetPoint[0] = 7.0f;
    s->linkedSpecial = tower;
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    const std::string bytes = root.Read("lvl");
    Fresh();
    LoadGizBytes(bytes);
    ASSERT_EQ(Signals()->gizmos.count, 1u);
    auto* back = static_cast<GizmoSignal*>(Signals()->gizmos.First());
    EXPECT_STREQ(back->name, "moon");
    EXPECT_EQ(back->variant[0], 'r');
    EXPECT_EQ(back->variant[1], 'k');
    EXPECT_EQ(back->angleY, 0x2000);
    EXPECT_EQ(back->targetPoint[0], 7.0f);
    EXPECT_EQ(back->linkedSpecial, tower);
    EXPECT_EQ(back->position[0], 3.0f);

    // A linked signal follows its special.
    MoveTower(5.0f, 6.0f, 0.0f);
    Frame({});
    EXPECT_EQ(back->position[1], 6.0f);
    EXPECT_EQ(back->matrix[12], 5.0f);
}
} // namespace
