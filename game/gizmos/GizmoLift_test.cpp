/*
 * Runs lifts through their cycle, hold mode, properties, preview, progress and file versions, with
 * real part instances. The fixture builds a scene and special system holding the models the lift
 * looks up, and takes note of what is drawn and which sounds start. Tests step Advance by one
 * millisecond and compare times and positions with small tolerances. Make puts a lift at y = 1,
 * which is the base for the expected heights.
 */
#include "game/gizmos/GizmoLift.h"

#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "game/sound/GameSoundsScope_test.h"
#include "gameapi/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kLiftTypes[] = {{RegisterTestA, nullptr}, {Lift_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeLift = 1;

// The level's scene holds the part models and the strut pieces, drawn
// through the engine (pieces 0 to 2 the parts in the part table's order, 3 to
// 6 the struts of 1, 2, 4 and 8 steps); its special system holds the part
// models each lift instances and the strut pieces.
class LiftTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kLiftTypes; }
    void SetUp() override
    {
        // Registration writes the type id and the set-up changes the level record and the world,
        // so the old values are kept for TearDown.
        savedId_ = GizmoLift_TypeId;
        keptFlags2_ = levelRecord.flags2;
        levelRecord.flags2 |= 1u; // the scene's names are plain
        for (int32_t i = 0; i < kLiftParts; ++i) {
            // The order of these calls fixes the piece numbers TakeDraws relies on: the three
            // parts first, then the four struts.
            scene.Piece(nullptr, kLiftPartTable[i].sceneName);
            specials.Add(kLiftPartTable[i].sceneName);
        }
        for (const char* strut : {"LiftStrut1", "LiftStrut2", "LiftStrut4", "LiftStrut8"})
            scene.Piece(specials.system(), strut);
        world.levelScene = scene.Scene();
        // The start and stop sounds; the moving hum has no sample here.
        sounds.emplace(std::initializer_list<int32_t>{kLiftSoundStart, kLiftSoundStop});
        ASSERT_TRUE(sounds->ok());
        GizmoFixture::SetUp();
    }
    void TearDown() override
    {
        // The base tear-down comes first, while the sounds and the scene the gizmos use are still
        // there.
        GizmoFixture::TearDown();
        sounds.reset();
        world.levelScene = nullptr;
        levelRecord.flags2 = keptFlags2_;
        GizmoLift_TypeId = savedId_;
    }
    GizmoLiftManager* Lifts() { return static_cast<GizmoLiftManager*>(GizmoSys_GetManager(sys, kTypeLift)); }
    GizmoLift* Make(uint8_t height)
    {
        const float at[3] = {0.0f, 1.0f, 0.0f};
        auto* g = static_cast<GizmoLift*>(GizmoManager::CreateGizmo(Lifts(), &world, at, 0, 0));
        // The height is written straight to the field after creation, and Reset then brings the
        // lift to its starting state with it.
        g->height = height;
        g->Reset(&world);
        return g;
    }
    // The lift's part instances that were made.
    static std::vector<KuboSpecial*> Parts(const GizmoLift* l)
    {
        std::vector<KuboSpecial*> out;
        for (KuboSpecial* p : l->parts)
            if (p)
                out.push_back(p);
        return out;
    }
    // Element 13 is the y of the translation row.
    static float Y(KuboSpecial* part) { return part->GetMatrix()[13]; }
    static bool Shown(KuboSpecial* part) { return part->object->IsVisible() != 0; }
    static uint8_t UserByte(KuboSpecial* part) { return ClassObject_GetUserByte(part->object); }
    // The parts (rows) and struts (steps) drawn since the last call.
    void TakeDraws()
    {
        for (const LitDraw& d : scene.Draws()) {
            // Pieces 3, 4, 5 and 6 become strut lengths 1, 2, 4 and 8 by the shift.
            if (d.piece < kLiftParts)
                drawnParts.push_back(d.piece);
            else
                struts.push_back(1 << (d.piece - kLiftParts));
        }
        scene.Clear();
    }
    // The lift sounds started since the last call, in order.
    std::vector<int32_t> Heard()
    {
        std::vector<int32_t> all = sounds->Playing();
        // Playing is read as a growing list, and the part past heard_ is new. The min keeps the
        // start inside the list should it have become shorter.
        std::vector<int32_t> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(heard_, all.size())), all.end());
        heard_ = all.size();
        return fresh;
    }
    // Seconds of frames of dt until the lift leaves its state.
    static float Time(GizmoLift* l, float limit = 20.0f)
    {
        // The result can run one frame past the true moment, hence the tolerance of three
        // milliseconds in the tests. A lift that stays in its state ends the loop at the limit, so
        // a failing test does not hang.
        const uint8_t from = l->state;
        float t = 0.0f;
        while (l->state == from && t < limit) {
            l->Advance(kDt);
            t += kDt;
        }
        return t;
    }
    static constexpr float kDt = 0.001f;
    LevelSpecials specials{world};
    LitDrawScene scene;
    std::optional<game::test::GameSounds> sounds;
    std::vector<int32_t> drawnParts, struts;
    size_t heard_ = 0;

private:
    int32_t savedId_ = -1;
    uint32_t keptFlags2_ = 0;
};

TEST_F(LiftTest, CyclesAndPlacesItsParts)
{
    EXPECT_EQ(GizmoLift_TypeId, kTypeLift);
    GizmoLift* l = Make(10);
    ASSERT_EQ(Parts(l).size(), 3u);
    l->Advance(kDt); // the first active frame starts the rise
    EXPECT_EQ(l->state, kLiftRising);
    // 1.25 seconds a unit: 0.9144 * 1.25 = 1.143.
    EXPECT_NEAR(Time(l), 1.143f, 0.003f);
    EXPECT_EQ(l->state, kLiftTop);
    EXPECT_NEAR(l->offset, 0.9144f, 1e-5f);
    // Platform and strut ride with the offset, to 1.9449, while the base stays at 0.939.
    EXPECT_NEAR(Y(l->parts[0]), 1.0f + 0.0305f + 0.9144f, 1e-5f);
    EXPECT_NEAR(Y(l->parts[1]), 1.0f - 0.061f, 1e-5f);
    EXPECT_NEAR(Y(l->parts[2]), 1.0f + 0.0305f + 0.9144f, 1e-5f);
    // The wait at the top, and below at the bottom, lasts two seconds.
    EXPECT_NEAR(Time(l), 2.0f, 0.003f);
    EXPECT_EQ(l->state, kLiftLowering);
    EXPECT_NEAR(Time(l), 1.143f, 0.003f);
    EXPECT_EQ(l->state, kLiftBottom);
    EXPECT_EQ(l->offset, 0.0f);
    EXPECT_NEAR(Time(l), 2.0f, 0.003f);
    EXPECT_EQ(l->state, kLiftRising);
    // A start for each departure and a stop for each arrival; the move sound is missing because
    // the fixture gives it no sample.
    EXPECT_EQ(Heard(), (std::vector<int32_t>{kLiftSoundStart, kLiftSoundStop, kLiftSoundStart, kLiftSoundStop,
                                            kLiftSoundStart}));
    EXPECT_EQ(l->GetOutput(0, 0), 1u);

    // An inactive lift that is not in hold mode stops where it is, and goes on from there.
    for (int i = 0; i < 300; ++i)
        l->Advance(kDt);
    const float at = l->offset;
    EXPECT_GT(at, 0.0f);
    // The query only reports that the value would change the lift; the call after it makes the
    // change.
    EXPECT_EQ(l->SetDisabled(1, 1), 1u);
    l->SetDisabled(1, 0);
    EXPECT_EQ(l->GetOutput(0, 0), 0u);
    for (int i = 0; i < 1000; ++i)
        l->Advance(kDt);
    // Exact equality holds because an idle lift's offset is not touched at all.
    EXPECT_EQ(l->offset, at);
    l->SetActive(1);
    l->Advance(kDt);
    EXPECT_GT(l->offset, at);
}

// The move sound loops on one voice for the whole rise.
TEST_F(LiftTest, TheMoveSoundKeepsOneVoice)
{
    // The fixture's sounds are replaced by a set that includes the move sound.
    sounds.reset();
    sounds.emplace(std::initializer_list<int32_t>{kLiftSoundStart, kLiftSoundStop, kLiftSoundMove});
    ASSERT_TRUE(sounds->ok());
    GizmoLift* l = Make(10);
    l->Advance(kDt);
    ASSERT_EQ(l->state, kLiftRising);
    // Sixty frames of the same rise: a sound started anew in any of them would raise the count
    // above one.
    for (int i = 0; i < 60; ++i)
        l->Advance(kDt);
    ASSERT_EQ(l->state, kLiftRising);
    const std::vector<int32_t> playing = sounds->Playing();
    EXPECT_EQ(std::count(playing.begin(), playing.end(), kLiftSoundMove), 1);
}

TEST_F(LiftTest, HoldMode)
{
    GizmoLift* l = Make(10);
    l->socketState = kLiftHoldMode;
    l->Advance(kDt);
    EXPECT_NEAR(Time(l), 1.143f, 0.003f);
    EXPECT_EQ(l->state, kLiftTop);
    // Five seconds, well past the two after which a cycling lift would come down.
    for (int i = 0; i < 5000; ++i)
        l->Advance(kDt);
    EXPECT_EQ(l->state, kLiftTop);
    l->SetActive(0);
    l->Advance(kDt);
    EXPECT_EQ(l->state, kLiftLowering);
    EXPECT_NEAR(l->duration, 1.25f * 0.9144f, 1e-5f);
    // The frame that began the descent has already moved the lift, so its time is added.
    EXPECT_NEAR(Time(l) + kDt, 1.143f, 0.003f);
    EXPECT_EQ(l->state, kLiftBottom);
    for (int i = 0; i < 3000; ++i)
        l->Advance(kDt);
    EXPECT_EQ(l->state, kLiftBottom);

    // Switched off part way up, it comes down from where it is, never from above.
    l->SetActive(1);
    // 0.4 seconds of a 1.143 second rise leaves the lift part way up.
    for (int i = 0; i < 400; ++i)
        l->Advance(kDt);
    const float at = l->offset;
    ASSERT_GT(at, 0.0f);
    ASSERT_LT(at, 0.9f);
    l->SetActive(0);
    float highest = 0.0f;
    float t = 0.0f;
    while (l->state != kLiftBottom && t < 5.0f) {
        l->Advance(kDt);
        t += kDt;
        highest = l->offset > highest ? l->offset : highest;
    }
    EXPECT_LE(highest, at);
    // The speed of a descent stays the same from any height, so a shorter way takes proportionally
    // less time.
    EXPECT_NEAR(t, 1.25f * at, 0.003f);
    EXPECT_EQ(l->offset, 0.0f);
}

TEST_F(LiftTest, PropertiesPreviewAndProgress)
{
    GizmoLift* l = Make(16);
    // 16 is the top of the stepping range and 4 the bottom; a step past either changes nothing and
    // returns false.
    EXPECT_FALSE(l->StepProperty(0, 1.0f));
    l->height = 4;
    EXPECT_FALSE(l->StepProperty(0, -1.0f));
    EXPECT_TRUE(l->StepProperty(0, 1.0f));
    EXPECT_EQ(l->height, 5);
    const float drag[3] = {0, -1, 0};
    EXPECT_TRUE(l->DragProperty(drag));
    EXPECT_EQ(l->height, 4);
    // Setting the value directly is not held to the stepping range: 20.7 loses its fraction and
    // becomes 20.
    l->SetProperty(0, 20.7f);
    EXPECT_EQ(l->height, 20);
    EXPECT_STREQ(l->GetPropertyName(0), "Height");
    float p[3];
    ASSERT_TRUE(l->GetPropertyPosition(0, p));
    EXPECT_NEAR(p[1], 1.0f + 0.0305f + 20 * 0.09144f, 1e-5f);

    l->height = 5;
    const float at[3] = {0, 0, 0};
    // A height override of 0 leaves the lift's own height of 5 in use, which gives a column of 4 +
    // 2 + 1.
    EXPECT_EQ(GizmoLiftManager_DrawAt(Lifts(), l, at, 0, 0, 0, 1.0f, 0, 0, 0.0f), 1u);
    TakeDraws();
    EXPECT_EQ(drawnParts, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(struts, (std::vector<int32_t>{4, 2, 1}));
    drawnParts.clear();
    struts.clear();
    // Parts only, with the height overridden to 6: the strut model is left out and the column is
    // the single piece of 8.
    GizmoLiftManager_DrawAt(Lifts(), l, at, 0, 0, 0, 1.0f, 0, 1, 6.0f);
    TakeDraws();
    EXPECT_EQ(drawnParts, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(struts, (std::vector<int32_t>{8}));

    // Instance bytes: set, or kept when higher.
    ClassObject_SetUserByte(l->parts[0]->object, 9);
    l->SetInstanceByte(5, 1);
    EXPECT_EQ(UserByte(l->parts[0]), 9);
    EXPECT_EQ(UserByte(l->parts[1]), 5);
    l->SetInstanceByte(5, 0);
    EXPECT_EQ(UserByte(l->parts[0]), 5);

    GizmoProgress* progress = Lifts()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    l->SetVisible(0);
    EXPECT_FALSE(Shown(l->parts[2]));
    // Saved while hidden and loaded after being shown again, so the hidden state can only come
    // from the progress.
    Lifts()->SaveProgress(&world, progress);
    l->SetVisible(1);
    Lifts()->LoadProgress(&world, progress);
    EXPECT_EQ(l->flags & kGizmoVisible, 0u);
    delete progress;
    GizmoLift* copy = static_cast<GizmoLift*>(Lifts()->CloneGizmo(&world, l, at, 0, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->height, 5);
}

TEST_F(LiftTest, SectionVersions)
{
    // Wraps the records in a section of the given version with a count of one, loads the file and
    // returns the last lift in the list.
    auto read = [&](int32_t version, const Giz& records) {
        Giz section;
        section.i32(version).i32(1).raw(records.bytes.data(), records.bytes.size());
        Giz file;
        file.i32(11).section("Lift", section).i32(0).u8(0);
        LoadGizBytes(file.bytes);
        return dynamic_cast<GizmoLift*>(Lifts()->gizmos.Last());
    };
    std::string name = "a_lift_name_too_long";
    // Fills the 16-byte field with no terminator; the lift is expected to keep 15 characters and
    // end the string itself.
    name.resize(16);
    Giz v1;
    v1.raw(name.data(), 16).vec(4, 5, 6).u16(0x4000).u8(7);
    GizmoLift* l = read(1, v1);
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l->name, "a_lift_name_too");
    EXPECT_EQ(l->height, 7);
    EXPECT_EQ(l->position[1], 5.0f);

    // A new gizmo system, so that the second read starts without the first lift.
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    Giz v2;
    // This version holds the lift's own name and position and then a common block with another
    // name and position; the common ones are expected to win.
    v2.raw(name.data(), 16).vec(4, 5, 6).u16(0).u8(8).str("common").vec(1, 2, 3).u8(1).u8(0).i32(0).u8(0);
    l = read(2, v2);
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l->name, "common");
    EXPECT_EQ(l->position[1], 2.0f);
    EXPECT_EQ(l->height, 8);
    EXPECT_EQ(sys->errorText[0], 0);
}
} // namespace

namespace {
// Parts made or reset while the builder holds the level paused start hidden.
TEST_F(LiftTest, PartsStayHiddenWhileTheBuilderHoldsTheLevelPaused)
{
    // Set before Make, because the parts are instanced while the lift is being made.
    gBuilderPaused = 1;
    GizmoLift* l = Make(10);
    ASSERT_EQ(Parts(l).size(), 3u);
    for (KuboSpecial* p : Parts(l))
        EXPECT_FALSE(Shown(p));
    gBuilderPaused = 0;
    l->Reset(&world);
    for (KuboSpecial* p : Parts(l))
        EXPECT_TRUE(Shown(p));
}
} // namespace
