// The framework's scene update plays a scene's animated specials through
// their animators, once a frame.
#include "gameapi/effects/objects/SpecialAnimators.h"

#include "gameapi/effects/objects/ObjectEffects.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "sample/writers/RySceneWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr float kRate = 30.0f; // the scene's frames a second
constexpr float kLampAt[3] = {2.0f, 1.0f, 5.0f};
constexpr int kSwingFrames = 40;

// A curve set of one joint whose x translation swings 0, 2, 0, -2, 0 over
// the frames; the other channels are constant.
std::string SwingCurveSet()
{
    const float keys[] = {0.0f, 2.0f, 0.0f, -2.0f, 0.0f};
    constexpr uint32_t kKeys = sizeof keys / sizeof keys[0];
    constexpr uint32_t kFrames = kSwingFrames + 2;
    constexpr uint32_t kGroups = (kKeys + 3) / 4 + 1;
    ry::test::StreamBytes b;
    b.u32(0x414E4937).u16(1).u16(kKeys).u16(16).u16(kFrames).u16(9).u16(0);
    b.u8(0).u8(0).u8(1).u8(0).u16(0).f32(0.0f).f32(1.0f);
    b.count(kGroups);
    for (uint32_t g = 0; g < kGroups; ++g) b.u16(11);
    b.null();
    b.halfArray({11, 14, 14, 14, 14, 14, 15, 15, 15, 0, 0, 0, 0, 0});
    b.null().null();
    b.count(1).u8(0x02);
    for (uint32_t k = 0; k < kGroups * 4; ++k) b.f32(k < kKeys ? keys[k] : keys[kKeys - 1]);
    return b.s;
}

// A scene of one shown special on a locator playing and looping on the swing.
struct SwingScene {
    SwingScene()
    {
        ry::test::SceneFile f;
        ry::test::SceneNames names;
        ry::test::SceneSpecial lamp;
        lamp.name = names.Add("lamp");
        std::copy(kLampAt, kLampAt + 3, lamp.position);
        lamp.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_KEEP_UPDATING;
        lamp.link = 0;
        f.names = names.Chunk();
        f.display = ry::test::DisplayWithSpecials({lamp});
        ry::test::StreamBytes l;
        l.newObject().chunk("ALA3", 2).count(1);
        for (int i = 0; i < 16; ++i) l.f32(i % 5 == 0 ? 1.0f : 0.0f);
        l.f32(1.0f).f32(0.0f).f32(0.0f).f32(1.0f); // speed, start delay, hold, time
        l.u8(1).u8(0).u8(0).u8(1).u8(0);           // playing, looping
        l.u32(0).f32(0.0f).u16(0).u32(0).u16(0).u16(0);
        l.null();
        l.count(1).bytes(SwingCurveSet());
        f.locators = l.s;
        f.tanbWord = ry::test::StreamBytes().f32(kRate).s;
        bytes = f.Bytes();
        scene = RySceneLoadFile(nullptr, nullptr, RyFileMemOpen(bytes.data(), uint32_t(bytes.size()), 0));
        if (scene)
            RySpecialFind(scene, &lamp_, "lamp");
    }
    ~SwingScene()
    {
        if (scene)
            RySceneDestroy(scene);
    }
    RyAnimLocator* Locator() const { return static_cast<RyAnimLocator*>(RySpecialGetLink(&lamp_)); }
    const RyHSpecial* Lamp() const { return &lamp_; }

    std::string bytes;
    RyGScene* scene = nullptr;

private:
    RyHSpecial lamp_{};
};

class SceneSlotAnimators : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        RySetTimeScale(0.0f);
        RySetLocatorAnimation(1);
    }
    void TearDown() override
    {
        RySetTimeScale(0.0f);
        RySetLocatorAnimation(1);
        FrameworkTest::TearDown();
    }
};

// The slot's scene steps its locator once a frame, by the scene's rate: the
// engine's own stepping is held off while the animator plays it, and the
// special is drawn at its place moved by the swing sampled at the new time.
// The engine's time-scale override and its locator switch hold for the
// animators as they do for the engine.
TEST_F(SceneSlotAnimators, TheSlotUpdatePlaysTheLocatorOnceAFrameThroughItsAnimator)
{
    SwingScene s;
    ASSERT_NE(s.scene, nullptr);
    RyAnimLocator* l = s.Locator();
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->frameCount, kSwingFrames);
    SceneSlot& slot = gLevelEditor.slots[4];
    slot.scene = reinterpret_cast<RYSCENE*>(s.scene);
    slot.state = kSceneSlotScene;

    framework->UpdateSceneSlot(4, 0.1f); // three frames
    ASSERT_NE(slot.specialAnimators, nullptr);
    EXPECT_EQ(SpecialAnimators_Count(slot.specialAnimators), 1);
    EXPECT_FLOAT_EQ(l->time, 4.0f) << "stepped once";
    EXPECT_FLOAT_EQ(l->lastPosedTime, 4.0f);
    float pose[16];
    ASSERT_EQ(RySpecialEvalAnimMatrix(s.Lamp(), 4.0f, pose, 1), 1);
    EXPECT_GT(pose[12], kLampAt[0]) << "swung out toward +x";
    const float* at = RySpecialGetMatrix(s.Lamp());
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(at[12 + k], pose[12 + k]) << k;

    RySetTimeScale(10.0f); // ten frames a second, whatever the scene's rate
    framework->UpdateSceneSlot(4, 0.1f);
    EXPECT_FLOAT_EQ(l->time, 5.0f);
    RySetTimeScale(0.0f);

    RySetLocatorAnimation(0);
    framework->UpdateSceneSlot(4, 0.1f);
    EXPECT_FLOAT_EQ(l->time, 5.0f) << "neither path steps with the switch off";
    RySetLocatorAnimation(1);

    // Past the last frame the looping swing comes round again.
    framework->UpdateSceneSlot(4, 1.2f); // 36 frames: 41 wraps to 2
    EXPECT_FLOAT_EQ(l->time, 2.0f);

    // The same animators play on while the slot holds the scene; removing
    // the scene lets them go.
    SceneSpecialAnimators* made = slot.specialAnimators;
    framework->AdvanceSceneSlot(4);
    EXPECT_EQ(slot.specialAnimators, made);
    GameFramework* was = gGameFramework;
    gGameFramework = framework;
    SceneTable_RemoveScene(&gLevelEditor, 4, nullptr);
    gGameFramework = was;
    EXPECT_EQ(slot.specialAnimators, nullptr);
}

// An in-memory scene of the engine's records: a locator with a visibility
// track shows and hides its special as the time passes the track's keys
// (its cursor kept in the locator as the engine keeps it); a frozen
// special's locator holds, and so does a hidden one's until it is kept
// updating; a locator without frames gets no animator.
TEST(SpecialAnimatorsOfAScene, TheTrackShowsAndHidesFrozenAndHiddenSpecialsHoldAndAnEmptyLocatorIsLeft)
{
    RySpecial specials[3]{};
    specials[0].flags = RY_SPECIAL_VISIBLE;
    specials[0].matrix.m[0][0] = specials[0].matrix.m[1][1] = specials[0].matrix.m[2][2] =
        specials[0].matrix.m[3][3] = 1.0f;
    specials[1] = specials[2] = specials[0];
    specials[2].flags = 0;
    RySceneDisplay display{};
    display.specials = specials;
    display.specialCount = 3;
    RyAnimLocator locators[4]{};
    const uint16_t specialOf[4] = {0, 1, 0xFFFF, 2};
    for (uint16_t i = 0; i < 4; ++i) {
        locators[i].frameCount = i == 2 ? 0 : 20;
        locators[i].speed = 1.0f;
        locators[i].time = 1.0f;
        locators[i].lastPosedTime = -1.0f;
        locators[i].flags = RY_LOCATOR_PLAYING;
        locators[i].playerIndex = 0xFFFF;
        locators[i].specialIndex = specialOf[i];
    }
    locators[0].visibilityTrack = 1;
    float times[] = {1.0f, 5.0f, 9.0f};
    uint8_t values[] = {1, 0, 1};
    RyVisibilityTrack track{};
    track.times.data = times;
    track.times.count = 3;
    track.values.data = values;
    track.values.count = 3;
    RyLocatorAnimSet set;
    set.locators.data = locators;
    set.locators.count = 4;
    set.tracks.data = &track;
    set.tracks.count = 1;
    RyGScene scene;
    scene.displayRecord = &display;
    scene.locatorAnims = &set;
    scene.version = 4; // the global scene rate: one frame a unit

    SceneSpecialAnimators* a = SpecialAnimators_Create(&scene);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(SpecialAnimators_Count(a), 3) << "the locator without frames is left";
    specials[1].flags |= RY_SPECIAL_FROZEN;

    struct Step {
        float dt, time;
        bool shown;
    } steps[] = {{1.0f, 2.0f, true}, {3.0f, 5.0f, false}, {2.0f, 7.0f, false}, {3.0f, 10.0f, true}};
    for (const Step& s : steps) {
        SpecialAnimators_Update(a, s.dt);
        EXPECT_FLOAT_EQ(locators[0].time, s.time);
        EXPECT_EQ((specials[0].flags & RY_SPECIAL_VISIBLE) != 0, s.shown) << "at " << s.time;
        EXPECT_FLOAT_EQ(locators[1].time, 1.0f) << "the frozen special's locator holds";
        EXPECT_FLOAT_EQ(locators[3].time, 1.0f) << "the hidden special's locator holds";
    }
    EXPECT_EQ((locators[0].flags >> 16) & 0xFF, 2u) << "the cursor at the last key passed";
    EXPECT_FLOAT_EQ(locators[2].time, 1.0f);
    specials[2].flags = RY_SPECIAL_KEEP_UPDATING;
    SpecialAnimators_Update(a, 2.0f);
    EXPECT_FLOAT_EQ(locators[3].time, 3.0f) << "kept updating while hidden";
    SpecialAnimators_Destroy(a);

    EXPECT_EQ(SpecialAnimators_Create(nullptr), nullptr);
    locators[0].frameCount = locators[1].frameCount = locators[3].frameCount = 0;
    EXPECT_EQ(SpecialAnimators_Create(&scene), nullptr) << "no animated locator";
}

// The scene code's services: the scene's own rate from its rate word, else
// the global one; an animation only for a player the scene has.
TEST(SpecialAnimatorsOfAScene, TheServicesAnswerFromTheScene)
{
    SwingScene s;
    ASSERT_NE(s.scene, nullptr);
    EXPECT_FLOAT_EQ(gSpecialAnim.sceneRate(s.scene), kRate);
    EXPECT_NE(gSpecialAnim.animation(s.scene, 0), nullptr);
    EXPECT_EQ(gSpecialAnim.animation(s.scene, 1), nullptr);
    EXPECT_EQ(gSpecialAnim.animation(nullptr, 0), nullptr);
    RyGScene plain;
    EXPECT_FLOAT_EQ(gSpecialAnim.sceneRate(&plain), ryGlobalSceneRate);
    EXPECT_FALSE(gSpecialAnim.runEventTrack(nullptr, 1.0f, nullptr));
}

} // namespace
