#include "game/characters/CharacterUpdate.h"
#include "game/characters/PlayersLevel.h"

#include "game/builder/BuilderSurface.h"
#include "game/characters/CharacterBody.h"
#include "game/gizmos/GizmoBase.h"
#include "game/characters/CharacterMove.h"
#include "game/characters/CharacterSteps.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/sound/GameSoundsScope_test.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "game/hud/GameTimers.h"
#include "game/hud/WorldText.h"
#include "game/levels/GameSwitches.h"
#include "game/app/KuboGameFramework.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "game/levels/ZoneVisibility.h"
#include "game/transitions/ScreenFade.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

using chartest::Calls;
using chartest::CharacterLevelTest;

uint32_t& gFrame = gKuboGameFramework.frame.frameCount;
// The level's visibility table over the zones the characters stand in, each
// zone seen or not.
uint8_t gZonesSeen[16];
void SetInView(uint8_t seen) { std::fill(std::begin(gZonesSeen), std::end(gZonesSeen), seen); }
// The default game camera's eye.
float* gCamera = nullptr;

class CharacterUpdateTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gVehicleAreaFlag);
        Keep(gBuilderAreaFlag);
        Keep(gRegenerateHeartsExtra);
        Keep(gZoneValueOverride);
        Keep(gPlayerZoneValue);
        Keep(gCharacterWobble);
        Keep(gCharacterWobbleTarget);
        gFrame = 0;
        SetInView(1);
        // The game's frame counter is the framework's.
        Keep(gGameFramework);
        Keep(gKuboGameFramework.frame.frameCount);
        gGameFramework = &gKuboGameFramework;
        Keep(ZoneVisibilityTable);
        Keep(ZoneVisibilityCount);
        ZoneVisibilityTable = gZonesSeen;
        ZoneVisibilityCount = 16;
        gCamera = DefaultCameraAt(100.0f, 0.0f, 0.0f)->eye;
        Game_FrameTime = 1.0f / 60.0f;
    }

    // An AI character on the ground, drawn, past its first frames.
    CharacterInstance* Walker()
    {
        CharacterInstance* c = Take();
        c->sideFlags |= kCharAIControlled;
        c->onGround = 1;
        c->visible = 1;
        c->framesSinceCreation[0] = kFullRateFrames;
        c->lifeScale = 1.0f;
        return c;
    }

    void Frame()
    {
        Character_Update();
        ++gFrame;
    }
};

TEST_F(CharacterUpdateTest, FreshAndAirborneCharactersAreNeverThrottled)
{
    SetInView(0); // would give divider 8
    CharacterInstance* fresh = Walker();
    fresh->framesSinceCreation[0] = 0;
    CharacterInstance* flying = Walker();
    flying->onGround = 0;
    for (int32_t f = 0; f < kFullRateFrames; ++f) {
        Frame();
        EXPECT_NE(fresh->sched & kCharUpdatedThisFrame, 0u) << f;
        EXPECT_NE(fresh->sched & kCharFullRate, 0u) << f;
        EXPECT_NE(flying->sched & kCharUpdatedThisFrame, 0u) << f;
    }
    // From its 21st frame on it is a candidate like any other.
    Characters_ThrottlePass();
    EXPECT_EQ(fresh->updateDivider, 8);
    EXPECT_EQ(flying->updateDivider, 1);
}

TEST_F(CharacterUpdateTest, DividerComesFromViewDrawingAndTheDistanceTable)
{
    CharacterInstance* c = Walker();
    params[0].tbDistance[0] = 50;
    params[0].tbDivider[0] = 4;
    params[0].tbDistance[1] = 20;
    params[0].tbDivider[1] = 2;
    struct Case {
        float cameraX;
        uint8_t inView;
        uint8_t drawn;
        uint8_t divider;
    } cases[] = {
        {100.0f, 1, 1, 4}, // beyond the first band
        {30.0f, 1, 1, 2},  // inside the first, beyond the second
        {10.0f, 1, 1, 1},  // near: no band
        {10.0f, 0, 1, 8},  // its zone out of view
        {10.0f, 1, 0, 8},  // not drawn last frame
    };
    for (const Case& k : cases) {
        gCamera[0] = k.cameraX;
        SetInView(k.inView);
        c->visible = k.drawn;
        EXPECT_EQ(Character_ThrottleDivider(c), k.divider) << k.cameraX << " " << k.inView << " " << int(k.drawn);
    }
    // A divider byte of 0 ends the table at full rate.
    params[0].tbDivider[0] = 0;
    gCamera[0] = 100.0f;
    SetInView(1);
    c->visible = 1;
    EXPECT_EQ(Character_ThrottleDivider(c), 1);
}

TEST_F(CharacterUpdateTest, ThrottledCharacterCoastsAndSnapsBackBeforeEachUpdate)
{
    for (int32_t i = 0; i < 5; ++i)
        Take();
    CharacterInstance* c = Walker();
    ASSERT_EQ(c->index, 5);
    params[0].tbDistance[0] = 1;
    params[0].tbDivider[0] = 3;
    c->velocity[0] = 6.0f;
    static std::vector<std::array<float, 2>> seen; // position and saved position at the update
    seen.clear();
    // The type's control routine sees the character as its update starts; the control step runs on.
    entries[0].callbacks[0] = [](CharacterInstance* self) { seen.push_back({self->position[0], self->savedPosition[0]}); };

    const float dt = Game_FrameTime;
    float lastUpdatedAt = 0.0f;
    for (int32_t f = 0; f < 12; ++f) {
        const size_t before = seen.size();
        const float x0 = c->position[0];
        Frame();
        const bool expectUpdate = (static_cast<uint32_t>(f) + 5) % 3 == 0;
        EXPECT_EQ((c->sched & kCharUpdatedThisFrame) != 0, expectUpdate) << f;
        EXPECT_EQ(seen.size() - before, expectUpdate ? 1u : 0u) << f;
        if (expectUpdate) {
            // The update starts from where the last one ended, then moves by the whole time.
            EXPECT_FLOAT_EQ(seen.back()[0], lastUpdatedAt) << f;
            EXPECT_NEAR(c->position[0], lastUpdatedAt + 6.0f * c->updateTime, 1e-4f) << f;
            lastUpdatedAt = c->position[0];
            EXPECT_FLOAT_EQ(c->savedPosition[0], c->position[0]);
        } else {
            EXPECT_NEAR(c->position[0], x0 + 6.0f * dt, 1e-5f) << f;
        }
    }
    EXPECT_EQ(c->updateDivider, 3);
}

// The fall-out test is the level builder's: a character made from a piece whose pivot is under
// the shown lava layer is below it.
TEST_F(CharacterUpdateTest, FloatingGroundVehiclesDieOutsideVehicleAreas)
{
    gFixedActions.floatAction = 72;
    Keep(gBuilderSurface);
    gBuilderSurface.shownKind = 4; // lava
    gBuilderSurface.currentHeight = 1.0f;
    GizmoBase piece; // its pivot at 0.0, under the layer
    struct Case {
        uint32_t traits;
        int32_t vehicleArea;
        bool underLayer;
        bool player;
        bool dies;
    } cases[] = {
        {kTypeVehicle, 0, false, false, true},
        {kTypeVehicle | kTypeWaterVehicle, 0, false, false, false},
        {kTypeVehicle | kTypeFlyingVehicle, 0, false, false, false},
        {kTypeVehicle, 1, false, false, false},
        {0, 0, false, false, false},
        {kTypeVehicle, 1, false, true, false},
        {kTypeVehicle, 1, true, false, false}, // only players fall out
        {kTypeVehicle, 1, true, true, true},   // the fall-out test holds in vehicle areas too
    };
    for (const Case& k : cases) {
        Calls().clear();
        params[0].traits = k.traits;
        gVehicleAreaFlag = k.vehicleArea;
        CharacterInstance* c = Walker();
        c->typeBlock.action.id = 72;
        c->builderSource = k.underLayer ? &piece : nullptr;
        if (k.player) {
            c->sideFlags &= ~kCharAIControlled;
            c->stateFlags |= kCharPlayerControlled;
            PlayerSlots[0] = c;
        }
        Frame();
        EXPECT_EQ((c->stateFlags >> 24) != 0, k.dies)
            << k.traits << " " << k.vehicleArea << " " << k.underLayer << " " << k.player;
        PlayerSlots[0] = nullptr;
        c->stateFlags = 0;
        c->builderSource = nullptr;
    }
}

TEST_F(CharacterUpdateTest, VehicleAreaGivesEveryPlayerItsVehicleVelocity)
{
    CharacterInstance* c = Take();
    c->stateFlags |= kCharPlayerControlled;
    c->velocity[0] = 3.0f;
    c->velocity[1] = 4.0f;
    PlayerSlots[0] = c;
    Frame();
    EXPECT_EQ(c->typeBlock.vehicleSpeed, 0.0f); // not a vehicle, no vehicle area
    gVehicleAreaFlag = 1;
    c->velocity[1] = 4.0f;
    Frame();
    EXPECT_FLOAT_EQ(c->typeBlock.vehicleVelocity[0], 3.0f);
    EXPECT_FLOAT_EQ(c->typeBlock.vehicleVelocity[1], 4.0f);
    EXPECT_FLOAT_EQ(c->typeBlock.vehicleSpeed, 5.0f);
}

TEST_F(CharacterUpdateTest, HeartsRegenerateOnlyWhenUnhurtAndBelowTheMaximum)
{
    gRegenerateHeartsExtra = 1;
    Game_FrameTime = 1.0f; // a whole second: the heart a second is due
    CharacterInstance* c = Take();
    c->stateFlags |= kCharPlayerControlled;
    PlayerSlots[0] = c;
    struct Case {
        int8_t hearts;
        float cooldown;
        float hurt;
        int8_t after;
    } cases[] = {
        {2, 0.0f, 0.0f, 3},
        {2, 0.5f, 0.0f, 2},
        {2, 0.0f, 0.5f, 2},
        {4, 0.0f, 0.0f, 4}, // at the maximum
        {0, 0.0f, 0.0f, 0}, // none left
    };
    c->maxHitPoints = 4;
    for (const Case& k : cases) {
        c->hitPoints = k.hearts;
        c->hurtCooldown = k.cooldown * 4.0f; // still running after the second
        c->protectionTimer = k.hurt * 4.0f;
        Frame();
        EXPECT_EQ(c->hitPoints, k.after) << int(k.hearts) << " " << k.cooldown << " " << k.hurt;
    }
}

TEST_F(CharacterUpdateTest, ZoneValueOverrideSetDuringTheFrameReplacesThePlayerZoneValue)
{
    static float overrideValue;
    overrideValue = kNoZoneValue; // a repeat of the test starts without the last run's override
    // The type's animation routine runs after the override is cleared: what it sets counts.
    entries[0].callbacks[1] = [](CharacterInstance*) { gZoneValueOverride = overrideValue; };
    CharacterInstance* c = Take();
    c->stateFlags |= kCharPlayerControlled;
    PlayerSlots[0] = c;
    gPlayerZoneValue = 3.0f;
    gZoneValueOverride = 9.0f; // left from before the frame: cleared
    Frame();
    EXPECT_FLOAT_EQ(gPlayerZoneValue, 3.0f);
    overrideValue = 5.0f;
    Frame();
    EXPECT_FLOAT_EQ(gPlayerZoneValue, 5.0f);
}

// A transition held at its cover level.
class HeldFade : public FadeBase {
public:
    int32_t GetType() const override { return 0; }
};

// Neither game object takes a player's character: each frame's mask starts
// clear and stays clear, with or without a fade.
TEST_F(CharacterUpdateTest, TheGameObjectAcceptsNoPlayersCharacter)
{
    Keep(gPlayerAcceptMask);
    HeldFade held; // the current transition, at its cover level
    Keep(gScreenFadeCurrent);
    gScreenFadeCurrent = &held;
    CharacterInstance* first = Take();
    CharacterInstance* aiInSlot = Take();
    CharacterInstance* second = Take();
    first->stateFlags |= kCharPlayerControlled;
    second->stateFlags |= kCharPlayerControlled;
    PlayerSlots[0] = first;
    PlayerSlots[1] = aiInSlot;
    PlayerSlots[3] = second;
    for (float fade : {0.0f, 0.25f}) {
        held.level = fade;
        gPlayerAcceptMask = 0xFu; // a mask left from before
        Characters_PreStep();
        Frame();
        EXPECT_EQ(gPlayerAcceptMask, 0u) << fade;
    }
}

} // namespace

namespace {

// The markers shown: the world texts in use, in pool order, as the request
// that made each (the icon is the text's flags).
struct ShownMarker {
    int32_t icon = 0;
    float size = 0.0f;
    float position[3] = {};
    uint8_t colour[3] = {};
    uint8_t alpha = 0;
    const char* text = nullptr;
};

class CharacterFrameStepsTest : public CharacterUpdateTest {
protected:
    void SetUp() override
    {
        CharacterUpdateTest::SetUp();
        Keep(gTagRequest);
        Keep(gBuilderMode);
        Keep(gWorldTextPool);
        Keep(gWorldTextCursor);
        arena_.assign(sizeof(WorldTextEntry) * kWorldTextEntries + 64, 0);
        uint8_t* cursor = arena_.data();
        uint8_t* end = arena_.data() + arena_.size();
        ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
        sounds_ = std::make_unique<game::test::GameSounds>(std::initializer_list<int32_t>{12, 53});
        ASSERT_TRUE(sounds_->ok());
    }
    void TearDown() override
    {
        sounds_.reset();
        WorldText_Clear();
        CharacterUpdateTest::TearDown();
    }
    static std::vector<ShownMarker> Markers()
    {
        std::vector<ShownMarker> shown;
        for (int32_t i = 0; i < kWorldTextEntries; ++i) {
            const WorldTextEntry& e = gWorldTextPool[i];
            if (!e.inUse)
                continue;
            ShownMarker m;
            m.icon = int32_t(e.flags);
            m.size = e.size;
            std::copy(std::begin(e.position), std::end(e.position), m.position);
            m.colour[0] = e.red, m.colour[1] = e.green, m.colour[2] = e.blue;
            m.alpha = e.alpha;
            m.text = e.text;
            shown.push_back(m);
        }
        return shown;
    }
    static void ClearMarkers() { WorldText_Clear(); }

    std::vector<uint8_t> arena_;
    std::unique_ptr<game::test::GameSounds> sounds_;
    CharacterInstance* Live()
    {
        CharacterInstance* c = Walker();
        c->stateFlags = kCharStateMask;
        return c;
    }
};

TEST_F(CharacterFrameStepsTest, SplitScreenThrottlingTakesTheNearestView)
{
    VirtualSplitScreen* split = SplitInTwo();
    CharacterInstance* c = Walker();
    params[0].tbDistance[0] = 50;
    params[0].tbDivider[0] = 4;
    params[0].tbDistance[1] = 20;
    params[0].tbDivider[1] = 2;
    split->views[0].camera.world[12] = 100.0f; // divider 4 from this view
    split->views[1].camera.world[12] = 30.0f;  // 2 from this one
    const uint8_t both = Character_ThrottleDivider(c);
    split->views[1].camera.world[12] = 5.0f;
    const uint8_t near = Character_ThrottleDivider(c);
    EXPECT_EQ(both, 2);
    EXPECT_EQ(near, 1);
    split->activeSlots = 1; // one view: the default camera again
    EXPECT_EQ(Character_ThrottleDivider(c), 4);
}

TEST_F(CharacterFrameStepsTest, AMovedCharacterAskedToRecomputesItsSceneZone)
{
    // The level scene: one zone, x in [-10, 10].
    Keep(gCurrentWorld);
    auto word = [](float f) {
        uint32_t w;
        std::memcpy(&w, &f, sizeof w);
        return w;
    };
    std::vector<RyWords4> planes = {{{word(-1.0f), 0, 0, word(-10.0f)}}, {{word(1.0f), 0, 0, word(-10.0f)}}};
    RyZone zone{};
    zone.firstPlane = 0;
    zone.planeCount = 2;
    RyGScene scene;
    scene.portals.planes.data = planes.data();
    scene.portals.planes.count = 2;
    scene.portals.zones.data = &zone;
    scene.portals.zones.count = 1;
    WorldInfo level;
    level.levelScene = &scene;
    gCurrentWorld = &level;
    struct Case {
        uint32_t flags;
        uint32_t state;
        int16_t zone;
    } cases[] = {{0, 0, 9}, {0x40000000u, 0, -1}, {0xC0000000u, 0, 0}, {0xC0000000u, kCharResting, 9}};
    for (const Case& k : cases) {
        CharacterInstance* c = Walker();
        c->stateFlags |= k.state;
        c->sceneZone = 9;
        c->customUpdate = [](CharacterInstance*) {};
        c->flags4532 = k.flags;
        Frame();
        EXPECT_EQ(c->sceneZone, k.zone) << std::hex << k.flags << " " << k.state;
        c->stateFlags = 0;
    }
}

TEST_F(CharacterFrameStepsTest, ALoopingSoundPlaysEveryFrame)
{
    CharacterInstance* c = Walker();
    c->loopSound = 12;
    Frame();
    Frame();
    EXPECT_EQ(sounds_->Playing(), (std::vector<int32_t>{12, 12}));
    c->loopSound = -1;
    Frame();
    EXPECT_EQ(sounds_->Playing().size(), 2u);
}

// With two players in a shared view, each frame's extras pass pushes a player
// who crossed the view's planes back inside.
TEST_F(CharacterFrameStepsTest, TheExtrasPassKeepsAPlayerInsideTheSharedView)
{
    Keep(gSharedViewPlanes);
    static const float planes[6][6] = {{0, 0, 100, 0, 0, -1}, {}, {0, 0, 100, 0, 0, -1}, {}, {0, 0, 100, 0, 0, -1}, {}};
    gSharedViewPlanes = &planes;
    params[0].runSpeed = 4.0f;
    CharacterInstance* out = Live();
    out->playerIndex = 0;
    out->stateFlags |= kCharPlayerControlled;
    out->flags4536 |= 0x4000000u;
    out->position[2] = 500.0f;
    out->velocity[2] = 1.0f;
    CharacterInstance* other = Live();
    other->playerIndex = 1;
    PlayerSlots[0] = out;
    PlayerSlots[1] = other;
    Characters_ExtrasPass();
    EXPECT_FLOAT_EQ(out->velocity[2], -4.0f);
    EXPECT_GT(out->typeBlock.pushTimer, 0.0f);
}

TEST_F(CharacterFrameStepsTest, TheTagMarkerFadesInAndShowsAboveTheHead)
{
    Keep(gGameTimers);
    float& gClock = gGameTimers.play.time;
    gClock = 0.0f;
    gGameTimers.free.time = 0.0f;
    params[0].tagFlags = kTagCanTakeOver;
    CharacterInstance* c = Live();
    c->halfWidth = 0.4f;
    c->halfHeight = 0.6f;
    c->topPoint[1] = 2.0f;
    c->typeBlock.flags3804 |= 0x2u;
    Game_FrameTime = 0.125f; // 0.25 of fade a frame
    Characters_ExtrasPass();
    ASSERT_EQ(Markers().size(), 1u);
    EXPECT_FLOAT_EQ(c->typeBlock.tagFade, 0.25f);
    EXPECT_EQ(Markers()[0].icon, kTagMarkerIcon);
    EXPECT_FLOAT_EQ(Markers()[0].size, 0.7f);
    EXPECT_EQ(Markers()[0].alpha, 26) << "104 x the fade";
    EXPECT_NEAR(Markers()[0].position[1], 2.6f, 1e-5f) << "raised by half the collision height";
    // The bob stays within its amplitudes.
    for (gClock = 0.0f; gClock < 3.0f; gClock += 0.1f) {
        ClearMarkers();
        Characters_ExtrasPass();
        ASSERT_EQ(Markers().size(), 1u);
        EXPECT_LE(std::fabs(Markers()[0].position[0]), 0.02f + 1e-6f);
        EXPECT_LE(std::fabs(Markers()[0].position[1] - 2.6f), 0.015f + 1e-6f);
    }
    EXPECT_FLOAT_EQ(c->typeBlock.tagFade, 1.0f);
    // Not wanted: it fades out; a type with "no_tag_icon" never shows one.
    c->typeBlock.flags3804 &= ~0x2u;
    params[0].tagFlags |= kTagNoIcon;
    ClearMarkers();
    Characters_ExtrasPass();
    EXPECT_FLOAT_EQ(c->typeBlock.tagFade, 0.75f);
    EXPECT_TRUE(Markers().empty());
}

// The game's own marker: a one-frame world text of the tag hint's text whose
// alpha pulses with the second clock.
TEST_F(CharacterFrameStepsTest, TheTagMarkerIsAWorldTextPulsingWithTheSecondClock)
{
    Keep(gGameTimers);
    params[0].tagFlags = kTagCanTakeOver;
    CharacterInstance* c = Live();
    c->typeBlock.flags3804 |= 0x2u;
    Game_FrameTime = 0.125f; // the fade reaches 0.25
    struct Case {
        float second;
        uint8_t alpha;
    } cases[] = {{0.0f, 26}, {0.125f, 32}, {0.375f, 20}}; // (104 + 24 sin) x the fade
    for (const Case& k : cases) {
        WorldText_Clear();
        c->typeBlock.tagFade = 0.0f;
        gGameTimers.free.time = k.second;
        Characters_ExtrasPass();
        std::vector<const WorldTextEntry*> shownAll;
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            if (gWorldTextPool[i].inUse)
                shownAll.push_back(&gWorldTextPool[i]);
        ASSERT_EQ(shownAll.size(), 1u) << "one marker at " << k.second;
        const WorldTextEntry* shown = shownAll[0];
        EXPECT_STREQ(shown->text, gGameSwitches.tagHintText);
        EXPECT_EQ(shown->flags, uint32_t(kTagMarkerIcon));
        EXPECT_TRUE(shown->flags & kWTOneFrame);
        EXPECT_FLOAT_EQ(shown->size, 0.7f);
        EXPECT_NEAR(shown->alpha, k.alpha, 1) << k.second;
    }
    WorldText_Clear();
}

// The same pass's door test runs on real doors in the door defaults' tests.
TEST_F(CharacterFrameStepsTest, LightingSamplesAreSpreadOverThreeFrames)
{
    Keep(gFramePhases);
    // A sample overwrites the character's light target; a mark left in it
    // shows who was not sampled.
    constexpr float kUnsampled = 1234.0f;
    auto sampled = [kUnsampled] {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < gCharacterCount; ++i)
            if (gCharacterInstances[i].lighting.target.ambient[0] != kUnsampled) {
                out.push_back(i);
                gCharacterInstances[i].lighting.target.ambient[0] = kUnsampled;
            }
        return out;
    };
    for (int32_t i = 0; i < 6; ++i)
        Live()->lighting.target.ambient[0] = kUnsampled;
    gCharacterInstances[4].visible = 0; // not drawn: no sample
    gFramePhases.started = 1;
    gFramePhases.phase3 = 2; // from 2 x 6 / 3 = 4 on
    Characters_ExtrasPass();
    EXPECT_EQ(sampled(), (std::vector<int32_t>{5}));
    gFramePhases.started = 0; // counters not running: everyone
    Characters_ExtrasPass();
    EXPECT_EQ(sampled(), (std::vector<int32_t>{0, 1, 2, 3, 5}));
}

TEST_F(CharacterFrameStepsTest, APendingTagIsTriedOnceAndAnIdleRequestRunsOut)
{
    // A tag is the game's two-player swap: the players trade their control.
    CharacterInstance* a = Live();
    CharacterInstance* b = Live();
    a->playerIndex = 0;
    b->playerIndex = 1;
    gTagRequest = TagRequest{a, b, 1, 0.0f};
    Characters_TagStep();
    EXPECT_EQ(a->playerIndex, 1);
    EXPECT_EQ(b->playerIndex, 0);
    EXPECT_EQ(sounds_->Playing(), (std::vector<int32_t>{53})) << "the tag sound";
    EXPECT_FLOAT_EQ(a->typeBlock.timer3300, 2.0f);
    EXPECT_FLOAT_EQ(b->typeBlock.timer3300, 2.0f);
    EXPECT_EQ(gTagRequest.first, nullptr);

    // A character that cannot be tagged: cleared without a try.
    b->typeBlock.byte1501 = 0x2;
    gTagRequest = TagRequest{a, b, 1, 0.0f};
    Characters_TagStep();
    EXPECT_EQ(b->playerIndex, 0) << "no swap";
    EXPECT_EQ(gTagRequest.pending, 0);
    // The same character twice is never tried.
    gTagRequest = TagRequest{a, a, 1, 0.0f};
    Characters_TagStep();
    EXPECT_EQ(a->playerIndex, 1);
    EXPECT_EQ(sounds_->Playing().size(), 1u) << "one tag in all";

    // Not pending: kept while its timer runs.
    b->typeBlock.byte1501 = 0;
    gTagRequest = TagRequest{a, b, 0, 0.05f};
    Game_FrameTime = 0.02f;
    Characters_TagStep();
    EXPECT_EQ(gTagRequest.first, a);
    Characters_TagStep();
    Characters_TagStep();
    EXPECT_EQ(gTagRequest.first, nullptr);
}

TEST_F(CharacterFrameStepsTest, PlayerMarkersShowInBuilderVehicleAreasWithTheirColours)
{
    infos[0].colour = 0x332211FFu;
    infos[1].colour = 0x665544FFu;
    CharacterInstance* p0 = Live();
    CharacterInstance* p1 = Live();
    p0->stateFlags |= kCharPlayerControlled;
    p0->halfHeight = 0.5f;
    p0->centre[1] = 1.0f;
    PlayerSlots[0] = p0;
    PlayerSlots[1] = p1;
    struct Case {
        int32_t vehicle, builder, mode;
        size_t shown;
    } cases[] = {{1, 1, 0, 2}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 1, 1, 0}};
    for (const Case& k : cases) {
        ClearMarkers();
        gVehicleAreaFlag = k.vehicle;
        gBuilderAreaFlag = k.builder;
        gBuilderMode = k.mode;
        Characters_ShowPlayerMarkers();
        EXPECT_EQ(Markers().size(), k.shown) << k.vehicle << k.builder << k.mode;
    }
    gVehicleAreaFlag = gBuilderAreaFlag = 1;
    gBuilderMode = 0;
    ClearMarkers();
    Characters_ShowPlayerMarkers();
    ASSERT_EQ(Markers().size(), 2u);
    const ShownMarker m = Markers()[0];
    EXPECT_EQ(m.icon, kPlayerMarkerIcon);
    EXPECT_FLOAT_EQ(m.size, 0.666f);
    EXPECT_FLOAT_EQ(m.position[1], 2.5f);
    EXPECT_EQ(m.colour[0], 0x11);
    EXPECT_EQ(m.colour[1], 0x22);
    EXPECT_EQ(m.colour[2], 0x33);
    EXPECT_EQ(Markers()[1].colour[0], 0x44);
    // A dying member gets none; with no player-controlled member nobody does.
    p1->stateFlags |= 1u << 24;
    ClearMarkers();
    Characters_ShowPlayerMarkers();
    EXPECT_EQ(Markers().size(), 1u);
    p0->stateFlags &= ~kCharPlayerControlled;
    ClearMarkers();
    Characters_ShowPlayerMarkers();
    EXPECT_TRUE(Markers().empty());
}

} // namespace

namespace {

TEST_F(CharacterFrameStepsTest, TheDistanceFadeAndTheLayerMaskFollowEachFrame)
{
    gCharacterLevel.fadeNear = 10;
    gCharacterLevel.fadeFar = 30;
    CharacterInstance* c = Walker();
    c->layerMask = 0x0F;
    c->addedLayers = 0x30;
    c->removedLayers = 0x03;
    c->cameraDistance = 20.0f;
    Frame(); // frame counter 0: no fade yet, layers untouched
    EXPECT_EQ(c->distanceFade, 0.0f);
    EXPECT_EQ(c->layerMask, 0x0Fu);
    struct Case {
        float distance, fade;
    } cases[] = {{5.0f, 1.0f}, {10.0f, 1.0f}, {20.0f, 0.5f}, {30.0f, 0.0f}, {50.0f, 0.0f}};
    for (const Case& k : cases) {
        c->cameraDistance = k.distance;
        Frame();
        EXPECT_FLOAT_EQ(c->distanceFade, k.fade) << k.distance;
    }
    EXPECT_EQ(c->layerMask, 0x3Cu) << "added in, removed out";
    params[0].fixedLayers = 1;
    c->layerMask = 0x1;
    Frame();
    EXPECT_EQ(c->layerMask, 0x1u);
}

} // namespace

namespace {

TEST_F(CharacterFrameStepsTest, APlayerOnAPadRunsItsPadTimers)
{
    CharacterInstance* c = Live();
    c->sideFlags &= ~kCharAIControlled;
    c->stateFlags |= kCharPlayerControlled;
    GamePadState pad;
    const EnginePadSticks sticks;
    c->typeBlock.control = &pad;
    PlayerSlots[0] = c;
    pad.timers.frames = 3;
    pad.timers.timer1 = 1.0f;
    Frame();
    EXPECT_EQ(pad.timers.frames, 3u) << "a pad record without a pad";
    pad.enginePad = &sticks;
    Frame();
    EXPECT_EQ(pad.timers.frames, 2u);
    EXPECT_FLOAT_EQ(pad.timers.timer1, 1.0f - Game_FrameTime);
}

} // namespace
