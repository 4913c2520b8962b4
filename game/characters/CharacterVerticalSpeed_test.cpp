/*
 * Drives the vertical speed update one frame at a time and checks the speed it leaves on a
 * character, mostly through tables of cases. The fixture makes a character with known gravity and
 * sets by hand the ground, layer and surface values that the update reads, so no real level is
 * needed. A table row changes that state after the loop has reset it, then the expected speed is
 * either plain gravity for one frame or a pull worked out by a helper. The last test goes through
 * the default control routine instead of calling the update directly. Characters, type parameters
 * and several globals are shared between rows, so a row that sets a new field needs a matching
 * reset in its loop.
 */
#include "game/characters/CharacterVerticalSpeed.h"

#include "game/actions/CharControl.h"
#include "game/actions/SideViewTestSupport_test.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/gizmos/GizmoTube.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Must equal the update's own marker for no height: the lift tests for exactly this value before
// it takes the ground or a layer as a base.
constexpr float kNone = 2000000.0f;
// This frame time sits right on the update's 1/60 s threshold, so the pull divides by kDt * 180 =
// 3. A shorter frame would take the 0.333 factor instead and no longer match Pulled.
constexpr float kDt = 1.0f / 60.0f;
constexpr uint32_t kLevelZoneFloats = 0x80000000u;
constexpr uint32_t kLevelInSpace = 0x40000u;
// Differs from the plain surface 0 that Stand sets, so only rows that choose it meet the grabbing
// flag.
constexpr uint8_t kGrabberSurface = 3;

class VerticalSpeedTest : public chartest::CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        ActionTypes_Install();
        // These globals are handed to Keep before the first write to them below or in a test.
        Keep(gLiftHeightOffset);
        Keep(gTerrain);
        Keep(gAreas);
        Keep(gAreaCount);
        Keep(gCurrentAreaIndex);
        Game_FrameTime = kDt;
        gLiftHeightOffset = 0.0f;
        gVehicleAreaFlag = 0;
        gCharacterLevel.levelWord80 = 0;
        gAreas = nullptr;
        gAreaCount = 0;
        // A gravity of -10 differs from the -5 and -1 that the update puts in by itself, so a
        // result shows which gravity was used.
        for (CharacterParams& p : world.params)
            p.airGravity = -10.0f;
        c = Make(0);
        ASSERT_NE(c, nullptr);
        Stand(c, 0.0f);
    }

    // The ground probe's answer for the character: ground at the height, no layer, plain surface.
    static void Stand(CharacterInstance* who, float ground)
    {
        who->groundHeight = ground;
        // 255 is none of the layer kinds the update knows, so neither the hover nor the water
        // handling applies until a test picks a layer.
        who->terrain = 255;
        who->terrainHeight = kNone;
        who->surface = 0;
        // Pulled assumes a start from rest. A test that wants another starting speed has to write
        // it after calling Stand.
        who->velocity[1] = 0.0f;
    }
    static void At(CharacterInstance* who, float y)
    {
        // Both heights are set because the ground pull measures from the position while the pull
        // over a hover layer measures from the centre.
        who->position[1] = who->centre[1] = y;
    }
    // One frame's pull of a still character towards a lift target it is offset from.
    static float Pulled(float offset, float g) { return offset * g / (kDt * 180.0f) * std::fmin(8.0f * kDt, 1.0f); }

    // Runs one update with no preset gravity and no target height. The default lift of 0 skips the
    // pull unless a lift override replaces it, which leaves gravity alone to act.
    float Step(float lift = 0.0f)
    {
        Character_UpdateVerticalSpeed(c, nullptr, lift, 8.0f, nullptr);
        return c->velocity[1];
    }

    CharacterParams& Params(int32_t type = 0) { return world.params[size_t(type)]; }

    // The character rides a two-unit tube standing on the ground, at the height.
    void InTube(uint32_t flags, float y)
    {
        tube.tubeFlags = flags;
        // With the tube two units high, the cases' height of 1 is inside it and 2.5 is over its
        // top, where only a hovering tube lets gravity act.
        tube.height = 2.0f;
        tube.Reset(nullptr);
        c->typeBlock.action.id = 16; // Tube
        c->actionGizmo = Gizmo_Handle(&tube);
        At(c, y);
    }

    CharacterInstance* c = nullptr;
    // A member rather than a local of InTube, because the character's actionGizmo still refers to
    // it when the update runs.
    GizmoTube tube;
};

// Side view ("side_view" keyword) and the flagged camera zones choose the frame's gravity.
TEST_F(VerticalSpeedTest, TheFlaggedZonesAndSideViewChooseTheGravity)
{
    struct Case {
        const char* name;
        bool inZone;
        bool floatsLevel;
        bool sideView;
        float airGravity;
        bool riding;
        uint8_t layer;
        float water;        // the layer's surface
        // Starts at 1 in several rows that expect 0, which shows that the update clears the flag
        // and does not merely leave it unset.
        uint8_t floatingBefore;
        float vyAfter;      // from rest, one frame
        uint8_t floatingAfter;
    } cases[] = {
        {"no zone, plain data keeps its gravity", false, false, false, -10.0f, false, 255, kNone, 1, -10.0f * kDt, 0},
        {"no zone, side view without gravity falls", false, false, true, 0.0f, false, 255, kNone, 0, -5.0f * kDt, 0},
        {"no zone, side view keeps its own gravity", false, false, true, -10.0f, false, 255, kNone, 0, -10.0f * kDt, 0},
        {"zone, weightless falls gently", true, false, false, 0.0f, false, 255, kNone, 1, -5.0f * kDt, 0},
        {"zone, own gravity kept", true, false, false, -10.0f, false, 255, kNone, 0, -10.0f * kDt, 0},
        {"zone, riding is weightless", true, false, false, -10.0f, true, 255, kNone, 0, 0.0f, 0},
        {"floating zone, out of water", true, true, false, -10.0f, false, 255, kNone, 1, 0.0f, 0},
        {"floating zone, deep: stays under", true, true, false, -10.0f, false, 1, 5.0f, 0, 0.0f, 0},
        {"floating zone, body out: floats", true, true, false, -10.0f, false, 1, 0.5f, 0, -5.0f * kDt, 1},
        {"floating zone, floating at the surface", true, true, false, -10.0f, false, 1, 0.5f, 1, -5.0f * kDt, 1},
        {"floating zone, floating but submerged", true, true, false, -10.0f, false, 1, 5.0f, 1, 0.0f, 0},
    };
    actiontest::SideViewZone zone;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Params().airGravity = k.airGravity;
        Params().flagWords[kFlagWordE] = k.sideView ? 1u << 9 : 0u; // "side_view"
        gCharacterLevel.levelWord80 = k.floatsLevel ? kLevelZoneFloats : 0u;
        zone.Put(c, k.inZone);
        // Stops the test if the zone was not set up as the row asks, since the expected gravity
        // would then mean nothing.
        ASSERT_EQ(Character_InFlaggedZone(c), k.inZone);
        // Has to come before the layer and water are written below, because Stand resets both.
        Stand(c, kNone); // in the air: plain gravity
        At(c, 0.0f);
        // A one-unit box puts the floating mark 0.75 above the capsule's bottom. Water at 0.5 lies
        // under that mark, so the character floats; water at 5 covers it, so it stays under with
        // no gravity.
        c->boxMin[1] = 0.0f;
        c->boxMax[1] = 1.0f;
        c->riding = k.riding ? 1 : 0;
        c->terrain = k.layer;
        c->terrainHeight = k.water;
        c->floating = k.floatingBefore;
        EXPECT_FLOAT_EQ(Step(), k.vyAfter);
        EXPECT_EQ(c->floating, k.floatingAfter);
    }
}

// The lift's base and target: the ground, the water over it, the one-shot offset,
// the grabbing surface, the lift override and the actions that set the lift.
TEST_F(VerticalSpeedTest, TheLiftPullsTowardsItsTargetHeight)
{
    // The flag does nothing by itself: the lift drops to 0.1 only if the type is also a water
    // vehicle. The walker and the boat on plain ground each have just one of the two conditions.
    gTerrain[kGrabberSurface].flags |= 0x200; // "grabber"
    // Example: at height 1.5 over ground 0 with lift 1, the offset is 0.5. The speed aimed at is
    // 0.5 * -10 / 3 = -1.667, and one frame covers 8/60 of the way there from rest, about -0.222.
    // An offset below the target turns the sign and the character rises.
    struct Case {
        const char* name;
        std::function<void()> set;
        float lift;
        float y;
        float vyAfter;
        // The update stores the lift only when it pulls towards a ground target, so a row that
        // falls under plain gravity keeps the 0 written by the loop.
        float currentLift;
    } cases[] = {
        {"above the ground", [] {}, 1.0f, 1.5f, Pulled(0.5f, -10.0f), 1.0f},
        {"below the lift", [] {}, 1.0f, 0.25f, Pulled(-0.75f, -10.0f), 1.0f},
        {"the water over the ground", [this] { c->terrain = 1, c->terrainHeight = 2.0f; }, 1.0f, 3.0f, 0.0f, 1.0f},
        {"the up-kill layer is not a base", [this] { c->terrain = 5, c->terrainHeight = 2.0f; }, 1.0f, 3.0f,
         Pulled(2.0f, -10.0f), 1.0f},
        {"the one-shot offset raises the target", [] { gLiftHeightOffset = 0.5f; }, 1.0f, 1.5f, 0.0f, 1.0f},
        {"the lift override replaces the lift", [this] { c->liftOverride = 2.0f; }, 1.0f, 1.5f,
         Pulled(-0.5f, -10.0f), 2.0f},
        {"forced back: no lift, plain gravity", [this] { c->typeBlock.action.id = 33; }, 1.0f, 1.5f, -10.0f * kDt,
         0.0f},
        {"zapped by the floor: a fifth of a unit", [this] { c->typeBlock.action.id = 65; }, 1.0f, 1.5f,
         Pulled(1.3f, -10.0f), 0.2f},
        {"a boat on a grabbing surface is held down",
         [this] { Params().traits |= kTypeWaterVehicle, c->surface = kGrabberSurface; }, 1.0f, 1.5f,
         Pulled(1.4f, -10.0f), 0.1f},
        {"a walker on a grabbing surface keeps its lift", [this] { c->surface = kGrabberSurface; }, 1.0f, 1.5f,
         Pulled(0.5f, -10.0f), 1.0f},
        {"a boat on plain ground keeps its lift", [this] { Params().traits |= kTypeWaterVehicle; }, 1.0f, 1.5f,
         Pulled(0.5f, -10.0f), 1.0f},
        {"no ground, no lift", [this] { c->groundHeight = kNone; }, 1.0f, 1.5f, -10.0f * kDt, 0.0f},
        {"always hovering over nothing: falls",
         [this] { c->groundHeight = kNone, Params().moveBits |= kMoveHoverAlways; }, 1.0f, 1.5f, -10.0f * kDt, 0.0f},
        {"always hovering over water with nothing under it: falls",
         [this] { c->groundHeight = kNone, c->terrain = 1, c->terrainHeight = 1.0f, Params().moveBits |= kMoveHoverAlways; },
         1.0f, 1.5f, -10.0f * kDt, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Stand(c, 0.0f);
        At(c, k.y);
        // This exact value means no override. Any other number, 0 included, would replace the lift
        // passed in.
        c->liftOverride = 1.0e9f;
        c->currentLift = 0.0f;
        c->typeBlock.action.id = -1;
        // The rows set these bits on parameters shared by the whole table, so they are cleared
        // here or a boat row would turn the next one into a boat as well.
        Params().traits &= ~kTypeWaterVehicle;
        Params().moveBits &= ~kMoveHoverAlways;
        // Runs after the resets so that the row's change is still in place when the update reads
        // it.
        k.set();
        EXPECT_FLOAT_EQ(Step(k.lift), k.vyAfter);
        EXPECT_FLOAT_EQ(c->currentLift, k.currentLift);
        // Holds for falling rows too, because the update zeroes the offset as soon as it has read
        // it, before it decides whether to pull.
        EXPECT_EQ(gLiftHeightOffset, 0.0f) << "the offset lasts one call";
    }
}

// Over a hover layer the pull is towards the layer's surface (plus the override), and in a
// flying-vehicle area the two players are set apart in height while close.
TEST_F(VerticalSpeedTest, OverAHoverLayerThePlayersFloatApartWhenClose)
{
    AreaRecord areas[1];
    areas[0].flags = 1u | (1u << 19); // "flying_vehicle_area"
    gAreas = areas;
    gAreaCount = 1;
    gCurrentAreaIndex = 0;
    CharacterInstance* second = Make(1, 0.0f, 0.0f);
    CharacterInstance* other = Make(2, 0.0f, 0.0f);
    ASSERT_TRUE(second && other);
    PlayerSlots[0] = c;
    PlayerSlots[1] = second;
    for (CharacterInstance* who : {c, second, other}) {
        // Half widths of 0.5 add up to 1, so the players count as fully close within 1 unit and as
        // apart from 3. At 2 units the squared distance is 4 and the closeness (9 - 4) / 8 =
        // 0.625, a shift of 0.75 out of the full 1.2.
        who->halfWidth = 0.5f;
        who->halfHeight = 1.0f;
    }
    const float k = (1.0f + 1.0f) * 0.6f; // the sum of the heights x 0.6 at full closeness
    struct Case {
        const char* name;
        bool flyingArea;
        float apart;        // x distance of the second player
        uint8_t layer;
        float override;
        float shift;        // of the first player; the others get minus this
    } cases[] = {
        {"close, hover layer", true, 0.5f, 7, 1.0e9f, k},
        {"close, the second hover layer, with an override", true, 0.5f, 16, 1.5f, k},
        {"half way out", true, 2.0f, 7, 1.0e9f, k * (9.0f - 4.0f) / 8.0f},
        {"far apart", true, 5.0f, 7, 1.0e9f, 0.0f},
        {"not a flying area", false, 0.5f, 7, 1.0e9f, 0.0f},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // The area record stays flagged throughout; clearing this global is what removes the shift
        // in the last row.
        gVehicleAreaFlag = t.flyingArea ? 1 : 0;
        second->position[0] = t.apart;
        // The lift of 1 passed to the update below is left out on purpose of the sum: over a hover
        // layer only the override is added to the surface height.
        const float target = 2.0f + (t.override != 1.0e9f ? t.override : 0.0f);
        // All three are placed before any of them is updated, because the shift for one character
        // reads the positions of both players.
        for (CharacterInstance* who : {c, second, other}) {
            Stand(who, 0.0f);
            who->terrain = t.layer;
            who->terrainHeight = 2.0f;
            who->liftOverride = t.override;
            // Centre and position differ so that a pull measured from the wrong one would give
            // another speed.
            who->centre[1] = 3.0f;
            who->position[1] = 2.5f;
        }
        for (CharacterInstance* who : {c, second, other}) {
            Character_UpdateVerticalSpeed(who, nullptr, 1.0f, 8.0f, nullptr);
            // The update raises only the character in the first player slot and lowers anyone
            // else, so the third character moves like the second player. In the first row the
            // targets are 3.2 and 0.8, which gives offsets of -0.2 and 2.2.
            const float shift = who == c ? t.shift : -t.shift;
            EXPECT_NEAR(who->velocity[1], Pulled(3.0f - (target + shift), -10.0f), 1e-5f)
                << (who == c ? "first" : who == second ? "second" : "another");
        }
    }
}

// A type that may be taken over keeps to the ground case over a hover layer outside vehicle areas.
TEST_F(VerticalSpeedTest, ATakeOverTypeOverAHoverLayerKeepsToTheGround)
{
    // The keyword is not enough by itself: the ground is used only while the vehicle area flag is
    // 0 and the riding bit is clear. The second and third rows break one condition each and fall
    // back to the layer.
    Params().flagWords[kFlagWordA] |= 1u << 6; // "can_take_over"
    struct Case {
        int32_t vehicleArea;
        uint8_t riding;
        float vyAfter;
    } cases[] = {
        {0, 0, Pulled(1.5f - 1.0f, -10.0f)},     // the ground at 0, the lift 1
        {1, 0, Pulled(3.0f - 2.0f, -10.0f)},     // the layer at 2 from the centre
        {0, 1, Pulled(3.0f - 2.0f, -10.0f)},
    };
    for (const Case& k : cases) {
        gVehicleAreaFlag = k.vehicleArea;
        Stand(c, 0.0f);
        c->riding = k.riding;
        c->terrain = 7;
        // The layer is above the ground, yet the ground case must not take it as a base. If it
        // did, the first row's offset would be 1.5 - 3 = -1.5 instead of 0.5.
        c->terrainHeight = 2.0f;
        c->position[1] = 1.5f;
        c->centre[1] = 3.0f;
        EXPECT_FLOAT_EQ(Step(1.0f), k.vyAfter) << k.vehicleArea << " " << int(k.riding);
    }
}

// Cases where the lift and gravity leave the velocity alone or stop it.
TEST_F(VerticalSpeedTest, DropsVehiclesSpaceAndHeldJumpsInWaterStopOrKeepTheSpeed)
{
    // Among these rows the keyword matters only where the water time is above 0, so the others
    // behave as for a character that cannot swim.
    Params().flagWords[kFlagWordC] |= 1u << 30; // "swimmer"
    GamePadState pad;
    c->typeBlock.control = &pad;
    struct Case {
        const char* name;
        std::function<void()> set;
        // Not zero, so a speed that was left alone can be told from one that was stopped. In the
        // last row -3 first gains a frame of the gentle -1 gravity and is then limited to -1.
        float vyBefore;
        float vyAfter;
    } cases[] = {
        {"dropping in stops", [this] { c->typeBlock.action.id = 34; }, -2.0f, 0.0f},
        {"a vehicle dropping in falls",
         [this] { c->entry->definitionFlags |= 1u << 12, c->typeBlock.action.id = 34; }, -2.0f, -2.0f - 10.0f * kDt},
        {"weightless in space stays", [this] { Params().airGravity = 0.0f, gCharacterLevel.levelWord80 = kLevelInSpace; },
         0.5f, 0.5f},
        {"driven by a physics vehicle", [this] { c->stateFlags |= 0x80u; }, -2.0f, -2.0f},
        {"driven by a physics vehicle, but always hovering",
         [this] { c->stateFlags |= 0x80u, Params().moveBits |= kMoveHoverAlways; }, -2.0f, -2.0f - 10.0f * kDt},
        {"look mode 4 is left alone", [this] { c->lookMode = 4; }, 0.5f, 0.5f},
        {"in a tube: the tube lifts", [this] { InTube(kTubeHovering, 1.0f); }, 0.5f, 0.5f},
        {"over a hovering tube's top: falls", [this] { InTube(kTubeHovering, 2.5f); }, 0.5f, 0.5f - 10.0f * kDt},
        {"over a plain tube's top: the tube lifts", [this] { InTube(0, 2.5f); }, 0.5f, 0.5f},
        {"over an override-only tube's top: the tube lifts", [this] { InTube(kTubeHovering | kTubeOverrideOnly, 2.5f); },
         0.5f, 0.5f},
        {"jump held in the water: the swim takes it",
         [this, &pad] { c->waterTime = 0.5f, pad.words[1] = gCharButtons.jump; }, -3.0f, -3.0f},
        {"jump held, only just in the water: slowed", [this, &pad] { c->waterTime = 0.1f, pad.words[1] = gCharButtons.jump; },
         -3.0f, -1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // No ground means no height to pull towards, so a row that is not stopped early shows
        // gravity alone.
        Stand(c, kNone);
        // Lets go of the tube that an earlier row may have attached.
        c->actionGizmo = nullptr;
        c->lookMode = 0;
        // The limit on sinking applies only to a swimmer off the ground that is moving down.
        c->onGround = 0;
        c->typeBlock.action.id = -1;
        c->waterTime = 0.0f;
        // The vehicle row sets this bit on the list entry itself, where it would outlast the row.
        c->entry->definitionFlags &= ~(1u << 12);
        c->stateFlags &= ~0x80u;
        Params().moveBits &= ~kMoveHoverAlways;
        Params().airGravity = -10.0f;
        gCharacterLevel.levelWord80 = 0;
        pad.words[1] = 0;
        k.set();
        // Written last because Stand has set the speed to zero.
        c->velocity[1] = k.vyBefore;
        EXPECT_FLOAT_EQ(Step(), k.vyAfter);
    }
}

// On the no-hover surface a hover jump is over: the jump falls with its full gravity.
TEST_F(VerticalSpeedTest, TheNoHoverSurfaceEndsAHoverJump)
{
    GamePadState pad;
    pad.words[1] = gCharButtons.jump;
    c->typeBlock.control = &pad;
    Stand(c, kNone);
    c->typeBlock.action.id = 0;
    // Only the jump action in this substate runs the hover jump logic.
    c->typeBlock.action.subState = 5;
    c->hoverPhase = 2;
    c->hoverTime = 1.0f;
    c->velocity[1] = -0.5f;
    // The surface is checked before the jump button, so the hover ends even though jump is held.
    // Gravity stays at -10 and the speed goes from -0.5 to about -0.667.
    c->surface = 26;
    EXPECT_FLOAT_EQ(Step(), -0.5f - 10.0f * kDt);
    EXPECT_EQ(c->hoverPhase, 3);
    EXPECT_EQ(c->hoverTime, 0.0f);
    // Elsewhere a holding hover stays put.
    c->surface = 0;
    // The step above left the phase finished, and a held jump in that phase would fall slowly
    // instead of staying put.
    c->hoverPhase = 2;
    c->velocity[1] = -0.5f;
    EXPECT_EQ(Step(), 0.0f);
}

// The default control routine lifts a "hover_always" type by its hover height, over the ground
// and over a hover layer.
TEST_F(VerticalSpeedTest, TheControlRoutineLiftsAHoverAlwaysType)
{
    Params().moveBits |= kMoveHoverAlways;
    GamePadState pad;
    c->typeBlock.control = &pad;
    // The lift expected from the control routine: at 1.5 over ground 0 the offset is 0.5, the same
    // as passing a lift of 1 directly.
    c->hoverHeight = 1.0f;
    Stand(c, 0.0f);
    At(c, 1.5f);
    CharControl_Default(c);
    EXPECT_FLOAT_EQ(c->velocity[1], Pulled(0.5f, -10.0f));
    EXPECT_FLOAT_EQ(c->currentLift, 1.0f);

    Stand(c, 0.0f);
    c->terrain = 7;
    c->terrainHeight = 2.0f;
    // Half a unit above the layer's surface at 2. The offset is again 0.5 because the hover height
    // is not added over a hover layer.
    c->centre[1] = 2.5f;
    CharControl_Default(c);
    EXPECT_FLOAT_EQ(c->velocity[1], Pulled(0.5f, -10.0f));

    // Without the keyword it falls.
    Params().moveBits &= ~kMoveHoverAlways;
    // The hover height is still 1 here, so the cleared move bit alone accounts for the fall.
    Stand(c, 0.0f);
    At(c, 1.5f);
    CharControl_Default(c);
    EXPECT_FLOAT_EQ(c->velocity[1], -10.0f * kDt);
}

} // namespace
