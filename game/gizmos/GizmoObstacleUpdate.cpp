// The obstacles' per-frame machine: the early hand-over to the game's hook,
// the late update that runs each kind's trigger and the end effects, and the
// draw of mirrored obstacles.

#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GameAnimSet.h"

#include "game/builder/BuilderSurface.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/PushSpheres.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/gizmos/PlantPots.h"
#include "game/pickups/StudValues.h"
#include "game/gizmos/GizmoValueSpill.h"
#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "gameapi/framework/FrameworkText.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
constexpr uint32_t kFollowBit = 0x200000; // the gizmo flag word's follow bit
constexpr float kBlinkTime = 2.5f;

// The next pointer is read after f returns, so f must not free or unlink the gizmo it is handed.
// List entries that are not obstacles fail the cast and are skipped.
template <typename F>
void ForEach(GizmoObstacleManager* manager, F&& f)
{
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* o = dynamic_cast<GizmoObstacle*>(g))
            f(o);
}

uint32_t SetState(const GizmoObstacle* o)
{
    return GizmoObstacle_SetState(o->animSetPtr);
}

void ShowObjects(GizmoObstacle* o, int32_t on)
{
    if (o->animSetPtr)
        GameAnimSet_ForEachObjectCall(o->animSetPtr, on);
}

// LateUpdateOne refreshes the centre and radius of these obstacles as their sets run. For the
// rest, GizmoObstacle_SpillStuds and GizmoObstacle_BlowUp measure the bounds at the moment they
// need them.
bool BoundsKeptCurrent(const GizmoObstacle* o) { return (o->flags & kFollowBit) || (o->obstacleFlags & 0x4000000); }

void StopAndSettle(GizmoObstacle* o) { GizmoObstacle_StopAndSettle(o); }

// The end sound belongs to state 2 and the start sound to state 0, each while the set has not yet
// stopped, so a set resting at either end stays quiet. An id of -1 means no sound, and a direction
// of 0 silences both.
void PlaySounds(GizmoObstacle* o, int32_t st, bool stopped)
{
    if (o->direction == 0.0f)
        return;
    // A looped sample plays on while the set moves away.
    auto flagged = [](int32_t sound) { return gSoundSystem && Sfx_GetSampleFlag(gSoundSystem, sound) == 1; };
    if (o->endSound != -1 && ((st == 2 && !stopped) || (st == 3 && flagged(o->endSound))))
        GameSfx_PlaySound(o->endSound, o->centre, nullptr, 0);
    if (o->startSound != -1 && ((st == 0 && !stopped) || (st == 1 && flagged(o->startSound))))
        GameSfx_PlaySound(o->startSound, o->centre, nullptr, 0);
}

// With neither 0x10000 nor 0x20000 set, a positive shakeAmount shakes the camera on each call.
// Either bit narrows that to one end: state 0 for the first, state 2 for the second, and then only
// until the set reports stopped. With both bits set, both ends shake.
void Shake(GizmoObstacle* o, int32_t st, bool stopped)
{
    if (o->shakeAmount <= 0.0f)
        return;
    const bool atStart = (o->obstacleFlags & 0x10000) != 0, atEnd = (o->obstacleFlags & 0x20000) != 0;
    if ((!atStart && !atEnd) || (atStart && st == 0 && !stopped) || (atEnd && st == 2 && !stopped))
        GizmoObstacle_ShakeCamera();
}

// Records the payout in two ways. Bit 0x02 blocks the mid-run payout in LateUpdateOne, while the
// raised count is what EndEffects and the effects test compare with maxTriggers.
void GiveStuds(GizmoObstacle* o)
{
    GizmoObstacle_SpillStuds(o);
    o->stateFlags |= 0x02;
    ++o->triggerCount;
}

// The set must jump back before the bounds are measured, or they would describe the end pose. The
// objects are shown again because blinking or a blow-up may have hidden them, and 0x80 is the bit
// EndEffects sets after a blow-up.
void SnapBack(GizmoObstacle* o)
{
    GizmoObstacle_ResetToStart(o);
    GizmoObstacle_UpdateBounds(o);
    ShowObjects(o, 1);
    o->stateFlags &= ~0x80;
    if (o->kind == 13)
        o->countedSource = 0;
}

// Kinds 0, 3, 11 and 12 run their own check first and go on to the presence trigger only if it
// returns true. Kinds 1, 2, 5, 6 and 13 go there directly, and kinds 4, 8 and 9 are handled
// entirely by their own trigger.
void RunTrigger(WorldInfo* level, GizmoObstacle* o, float dt)
{
    bool presence = false;
    switch (o->kind) {
    case 0: presence = GizmoObstacle_TriggerAuto(o); break;
    case 1: case 2: case 5: case 6: case 13: presence = true; break;
    case 3: case 11: case 12: presence = GizmoObstacle_TriggerAfterStart(o); break;
    case 4: GizmoObstacle_TriggerDriven(o, dt); break;
    case 8: GizmoObstacle_TriggerStuds(level, o); break;
    case 9: GizmoObstacle_TriggerFill(level, o); break;
    default: break; // 7 is the whip below; 10 and above have none
    }
    if (presence)
        GizmoObstacle_TriggerByPresence(level, o, dt);
}

// The branches are in order of priority: bit 0x20 forces a forward run, then a pull uses the
// direction already stored in the obstacle. Without either, mode 1 runs backwards and other modes
// stop. LateUpdateOne puts direction back to 1 after each frame, so the unpulled branches have to
// set it again every time.
void Whip(GizmoObstacle* o, const void* pusher)
{
    if (o->stateFlags & 0x20) {
        o->direction = 1.0f;
        GizmoObstacle_Start(o);
    } else if (o->runtimeFlags & kObstaclePulled) {
        o->pusher = pusher;
        if (o->direction == 0.0f)
            StopAndSettle(o);
        else
            GizmoObstacle_Start(o);
    } else if (o->mode == 1) {
        o->direction = -1.0f;
        GizmoObstacle_Start(o);
    } else {
        o->direction = 0.0f;
        StopAndSettle(o);
    }
}

// st and set are the values LateUpdateOne sampled before the call, and they stay unchanged here
// even after SnapBack moves the set. The blinks test therefore keeps the two SnapBack calls apart,
// so at most one of them runs per frame.
void EndEffects(WorldInfo* level, GizmoObstacle* o, int32_t st, uint32_t set, float dt)
{
    const bool stopped = (set & kObstacleSetStopped) != 0;
    if (o->blowUpRef && o->blowUpRef->gizmo && !o->Destroyed() && st == 2) {
        GizmoObstacle_BlowUp(o, level);
        o->stateFlags |= 0x80;
    }
    const bool blinks = (o->obstacleFlags & 0x200000) != 0;
    if (st == 2 && (stopped || !(set & kObstacleSetActiveObjects))) {
        if (blinks)
            o->blinkTimer = kBlinkTime;
        // Kind 8 is left out because its studValue is the total that DrawLabel prints. Others pay
        // once, then again with bit 0x80 or while the count is below the limit: with maxTriggers 3
        // and a count of 2, one more payout makes it 3 and closes that condition.
        if (o->kind != 8 && o->studValue &&
            (!(o->stateFlags & 0x02) || (o->obstacleFlags & 0x80) || o->triggerCount < o->maxTriggers))
            GiveStuds(o);
        if (o->mode == 3 && !blinks)
            SnapBack(o);
    }
    if (blinks && st == 2 && (o->mode == 0 || o->mode == 3)) {
        if (o->blinkTimer > 0.0f) {
            o->blinkTimer -= dt;
            if (o->blinkTimer < 0.0f) {
                o->blinkTimer = 0.0f;
                // When the time runs out, mode 3 goes back to the start with its objects shown,
                // while mode 0 stays at the end with them hidden.
                if (o->mode == 3)
                    SnapBack(o);
                else
                    ShowObjects(o, 0);
            } else {
                // Three frames shown, three hidden: counts 0 to 2 show the objects, 3 to 5 hide
                // them, and 6 shows them again. The rate follows the frame count, not dt.
                const uint32_t frame = GizmoObstacle_FrameCount();
                ShowObjects(o, frame % 6 < 3);
            }
        }
    }
}

// Requests stored on the obstacle (pusher, driven, pulled, direction) are used here and then
// reset, so each lasts for one late update. The order is: resolve names, run the trigger, read the
// resulting state, then sounds, studs and end effects.
void LateUpdateOne(GizmoObstacleManager* manager, WorldInfo* level, GizmoObstacle* o, float dt)
{
    if (o->obstacleFlags & kObstacleAllOutputsTrue)
        return;
    // The wake flag has to be earned again each frame, in the branch near the end that runs once
    // the effects are used up.
    o->flags &= ~kGizmoWake;
    if (o->objectLink && GizmoBase::UpdateObjectPosition(o))
        o->OnPlacementChanged();
    // Keep the pusher before clearing it. Whip and the wake step below restore it from this copy.
    const void* pusher = o->pusher;
    o->pusher = nullptr;
    if (o->runtimeFlags & kObstacleWaitsCharacter) {
        // The level's AI names its characters; without one only the players answer.
        o->triggerCharacter = AIGame_FindCharacterByName(gLevelAISystem, o->triggerCharacterName);
        // Cleared whether or not the name was found, so a failed lookup is not repeated on later
        // frames.
        o->runtimeFlags &= ~kObstacleWaitsCharacter;
    }
    // Without a level the waiting flag stays set and the lookup is tried again next frame. With a
    // level but no special system, the target becomes null and the wait ends.
    if ((o->runtimeFlags & kObstacleWaitsSpecial) && level) {
        o->triggerSpecial = level->specialSystem
                                ? SpecialSystem_FindSpecial(level->specialSystem, o->triggerSpecialName, 0)
                                : nullptr;
        o->runtimeFlags &= ~kObstacleWaitsSpecial;
    }
    if (o->animSetPtr && (o->obstacleFlags & 0x40000) && !o->animSetPtr->updatingNode)
        GameAnimSet_UpdateState(o->animSetPtr);

    // A driven obstacle runs even when it is not active, but it must still be visible. The driven
    // bit is cleared below, so the exception covers one late update.
    const bool live = (o->flags & kGizmoVisible) && ((o->flags & kGizmoActive) || (o->runtimeFlags & kObstacleDriven));
    if (live && !(o->stateFlags & 0x01) && !o->Destroyed() && o->animSetPtr) {
        const uint8_t builder = o->socketState;
        if (o->kind == 7) {
            Whip(o, pusher);
        } else if (builder < 2 || o->kind == 9) {
            RunTrigger(level, o, dt);
        } else {
            const int32_t st = o->PlayState();
            // From socket state 2 up, kinds other than 7 and 9 bypass their triggers. States 1 and
            // 2 mean running forward or already at the end, so Start would be redundant there. Bit
            // 0x8000 reverses this: Return is called unless the set is already running back (3) or
            // at the start (0).
            if (!(o->runtimeFlags & 0x8000)) {
                if (st != 1 && st != 2)
                    GizmoObstacle_Start(o);
            } else if (st != 0 && st != 3) {
                GizmoObstacle_Return(o);
            }
        }
        // Read after the trigger has run, so the sounds and effects below see the state it has
        // just caused.
        const uint32_t set = SetState(o);
        const int32_t st = o->PlayState();
        const bool stopped = (set & kObstacleSetStopped) != 0;
        if (set & (kObstacleSetPlaying | kObstacleSetStopped | kObstacleSetListed)) {
            if (BoundsKeptCurrent(o))
                GizmoObstacle_UpdateBounds(o);
            // PostUpdate clears the manager's choice first, so this keeps the highest interest of
            // the frame. The comparison is strict: with interests 2, 5 and 5, the first 5 in the
            // list stays chosen.
            if (o->cameraInterest > 0.0f)
                if (auto* best = dynamic_cast<GizmoObstacle*>(manager->cameraObstacle);
                    !best || o->cameraInterest > best->cameraInterest)
                    manager->cameraObstacle = o;
            // The objects marked as pushers shove characters out of their way while the set moves.
            if (o->runtimeFlags & 0x400)
                for (const ObstacleObjectRef& ref : o->objects)
                    if (ref.recordFlags & 0x2)
                        PushSpheres_AddSpecial(GameAnimSet_FindObjectByName(o->animSetPtr, ref.name));
            PlaySounds(o, st, stopped);
            Shake(o, st, stopped);
            // Pays during the forward run once enough frames have played. With studFrame 30, a
            // step from frame 29 to 31 still pays, because the test is for at least 30. A
            // studFrame of 0 leaves the payout to EndEffects, and bit 0x02 stops a second one
            // here.
            if (o->studValue && !(o->stateFlags & 0x02) && o->studFrame != 0 && st == 1 &&
                GameAnimSet_GetPlayedFrames(o->animSetPtr) >= static_cast<float>(o->studFrame))
                GiveStuds(o);
        }
        // Must come before the wake step below, which tests this bit to decide whether the pusher
        // is kept. An obstacle at its end therefore lets go of it.
        if (st == 2)
            o->stateFlags &= ~0x10;
        // Modes 0 and 3 and bit 0x80 never run out of effects. Other obstacles have them until
        // triggerCount reaches maxTriggers, after which only the wake flags are handled.
        const bool effects = o->mode == 0 || o->mode == 3 || (o->obstacleFlags & 0x80) || o->triggerCount < o->maxTriggers;
        if (effects) {
            EndEffects(level, o, st, set, dt);
        } else if (!o->Destroyed()) {
            if ((o->obstacleFlags & 0x800) && (o->mode != 0 || st == 0)) {
                o->flags |= kGizmoWake;
                if (o->stateFlags & 0x10)
                    o->pusher = pusher;
            }
            if (o->obstacleFlags & 0x1000)
                o->flags |= kGizmoWake;
        }
    }
    // Done for obstacles that are not live as well, so a stale request cannot carry over. Whatever
    // drives or pulls an obstacle has to set the bit again for each frame.
    o->runtimeFlags &= ~(kObstacleDriven | kObstaclePulled);
    o->direction = 1.0f;
}
} // namespace

// The placement and a 0.25 radius are written first, so an obstacle without a set still has a
// usable centre. The result is false for a null obstacle, a missing set or a failed measurement.
bool GizmoObstacle_UpdateBounds(GizmoObstacle* o)
{
    if (!o)
        return false;
    std::memcpy(o->centre, o->position, sizeof o->centre);
    o->radius = 0.25f;
    return o->animSetPtr && GameAnimSet_GetBounds(o->animSetPtr, o->centre, &o->radius, nullptr, 0, 1, 1, 1) != 0;
}

// The centre is where the studs appear, so it is measured first unless it is already kept current.
void GizmoObstacle_SpillStuds(GizmoObstacle* o)
{
    if (!BoundsKeptCurrent(o))
        GizmoObstacle_UpdateBounds(o);
    Gizmo_SpawnValueAt(o, o->studValue, 0, o->centre, o->studOffset, o->studPitch, o->studYaw);
}

// Bounds are measured before the obstacle is broken and its objects hidden. Bit 0x200 keeps the
// stored centre and radius instead.
void GizmoObstacle_BlowUp(GizmoObstacle* o, WorldInfo* level)
{
    if (!o)
        return;
    if (!(o->obstacleFlags & 0x200) && !BoundsKeptCurrent(o))
        GizmoObstacle_UpdateBounds(o);
    GizmoObstacle_BreakDestroyable(level, o);
    ShowObjects(o, 0);
}

// This is the special update's first pass (0), which runs only for obstacles that are visible and
// active or driven. PostUpdate makes the second pass (1).
void GizmoObstacleManager::Update(WorldInfo*, float)
{
    ForEach(this, [](GizmoObstacle* o) {
        const bool on = (o->flags & kGizmoVisible) &&
                        ((o->flags & kGizmoActive) || (o->runtimeFlags & kObstacleDriven));
        if (!(o->obstacleFlags & kObstacleAllOutputsTrue) && on && !o->Destroyed() && o->gameFlags)
            Obstacle_UpdateSpecial(o, 0);
    });
}

// cameraObstacle must be null before the loop, or last frame's choice would compete with this
// frame's. The second loop starts after every obstacle has finished its late update, so the game's
// step sees settled states throughout. Presences are cleared last, once the triggers have had
// their chance to use them.
void GizmoObstacleManager::PostUpdate(WorldInfo* level, float dt)
{
    cameraObstacle = nullptr;
    GizmoObstacle_BeginCandidateFrame();
    ForEach(this, [&](GizmoObstacle* o) { LateUpdateOne(this, level, o, dt); });
    // The game's late step: the special update's second pass, then the caster pull.
    ForEach(this, [](GizmoObstacle* o) {
        if (o->gameFlags && !o->Destroyed()) {
            Obstacle_UpdateSpecial(o, 1);
            Obstacle_AttractCaster(o, 0);
        }
    });
    GizmoObstacle_EndCandidateFrame();
    UpdateActiveList(this);
    GizmoObstacle_ClearPresences();
}

namespace {
// The stud total of kind 8, the builder timer of kind 12 and the counter of kind 13 above the obstacle.
void DrawLabel(GizmoObstacle* o, uint8_t iconAlpha, uint8_t textAlpha, bool builderPlaying)
{
    const bool studs = o->kind == 8 && o->subKind != 3 && o->subKind != 4;
    if (!studs && !(o->kind == 12 && builderPlaying) && o->kind != 13)
        return;
    float x = 0.0f, y = 0.0f, size = 0.0f;
    if (!GizmoObstacle_Project(o->position, studs ? 2.5f : 1.75f, &x, &y, &size))
        return;
    char text[64];
    if (studs) {
        if (std::fabs(x) >= 1.1f || std::fabs(y) >= 1.1f)
            return;
        FormatNumberGrouped(o->studValue, text);
        GizmoObstacle_PrintText(text, x, y, 0xFFBF00, textAlpha, 1);
        if (gGizmoObstacle.drawStudIcon)
            gGizmoObstacle.drawStudIcon(x - size * 0.05f, y, size * 0.75f, iconAlpha);
        return;
    }
    // Kind 13 shows just its target while the builder is playing, for example "5", and progress
    // otherwise, such as "2/5".
    if (o->kind == 12)
        FormatTime(o->kindSeconds, 0, 1, 0, text, sizeof text);
    else if (builderPlaying)
        std::snprintf(text, sizeof text, "%d", o->targetCount);
    else
        std::snprintf(text, sizeof text, "%d/%d", o->currentCount, o->targetCount);
    GizmoObstacle_PrintText(text, x, y - 0.2f * size, 0xFFFFFF, textAlpha, 4);
}
} // namespace

void GizmoObstacleManager::Draw(WorldInfo* level, float)
{
    // One pulse every half second.
    const float clock = GizmoObstacle_Clock();
    const float p = std::sin(2.0f * std::fmod(clock, 0.5f) * 2.0f * 3.14159265f);
    // p swings between -1 and 1, so the bracket runs from 0.8 to 1.0. Text alpha moves between
    // about 102 and 128, and the icon, at three quarters of that, between about 76 and 96. The
    // peak comes an eighth of a second into each pulse.
    const auto iconAlpha = static_cast<uint8_t>((p * 0.1f + 0.9f) * 0.75f * 128.0f);
    const auto textAlpha = static_cast<uint8_t>((p * 0.1f + 0.9f) * 128.0f);
    const bool builderPlaying = gBuilderMode == 1;
    ForEach(this, [&](GizmoObstacle* o) {
        DrawLabel(o, iconAlpha, textAlpha, builderPlaying);
        if (!(o->flags & kGizmoVisible) || o->Destroyed())
            return;
        // A negative zoneIndex means the obstacle belongs to no zone and skips this test.
        if (o->zoneIndex >= 0 && !GizmoObstacle_ZoneVisible(level, o->zoneIndex))
            return;
        if ((o->obstacleFlags & 0x40) && o->animSetPtr)
            GameAnimSet_DrawMirrored(o->animSetPtr, 2, o->mirrorHeight);
        Obstacle_ShowPotMarker(this, o);
    });
}

// Raises the level's fill to this obstacle's height, or to the selected height during builder
// play. Outside builder play it also starts or stops the obstacle's own set.
void GizmoObstacle_TriggerFill(WorldInfo* level, GizmoObstacle* o)
{
    ObstacleBuilderFill fill;
    if (!o || !Builder_SurfaceFillTarget(level, &fill))
        return;
    float h = o->position[1];
    float selectedHeight = 0.0f;
    if (fill.playing && gGizmoObstacle.builderSelected && gGizmoObstacle.builderSelected(o, &selectedHeight))
        h = selectedHeight;
    // The fill only ever rises here, so when several obstacles call this the highest wins,
    // whatever their order. With the fill at 2, a height of 3 raises it to 3 and a height of 1
    // changes nothing. The mode goes with the raise: fillKind 1 to 3 becomes mode 2 to 4.
    if (fill.fillLevel && h > *fill.fillLevel) {
        *fill.fillLevel = h;
        if (fill.fillMode && o->fillKind >= 1 && o->fillKind <= 3)
            *fill.fillMode = o->fillKind + 1;
    }
    if (fill.playing)
        return;
    // The 0.01 margin treats an obstacle resting on the floor as level with it. With a floor at
    // 2.0, a height of 2.005 stops the set and 2.5 starts it.
    if (o->position[1] <= fill.floorLevel + 0.01f)
        StopAndSettle(o);
    else
        GizmoObstacle_Start(o);
}

// kindSeconds works as a countdown that keeps kind 9 obstacles filling for a while after they were
// last armed. At zero the obstacle is skipped.
void GizmoObstacle_UpdateFillLevels(WorldInfo* level, float dt)
{
    GizmoObstacleManager* manager = GizmoObstacle_Manager(level);
    if (!manager)
        return;
    const bool ability = gGizmoObstacle.playerFillAbility && gGizmoObstacle.playerFillAbility(level);
    ForEach(manager, [&](GizmoObstacle* o) {
        if (o->kind != 9)
            return;
        // kind 9 keeps its fill timer in the kind data's float.
        const int32_t query = gGizmoObstacle.builderPlayQuery ? gGizmoObstacle.builderPlayQuery(level, o) : -1;
        if (query == 1) {
            // Stages 6 and 8 arm the countdown again. In other stages the obstacle goes on only
            // while time is left.
            const int32_t stage = gGizmoObstacle.builderStage ? gGizmoObstacle.builderStage(level) : 0;
            if (stage == 6 || stage == 8)
                o->kindSeconds = 1.0f;
            else if (o->kindSeconds <= 0.0f)
                return;
        } else if (o->kindSeconds <= 0.0f) {
            return;
        }
        GizmoObstacle_TriggerFill(level, o);
        // With dt 0.25 and no ability, a timer of 1 gives four fills before it reaches 0. The
        // ability holds the timer at 1 but cannot arm it, since an obstacle at zero has already
        // returned above.
        o->kindSeconds = ability ? 1.0f : (o->kindSeconds > dt ? o->kindSeconds - dt : 0.0f);
    });
}

// In state 1 the obstacle fills unless its socket supplies a positive value. In states 2 and 3 it
// fills only when there is a socket that is not both held and toggled on. Without the hook, state
// 1 always fills and states 2 and 3 never do.
void GizmoObstacle_UpdateFillToggles(WorldInfo* level)
{
    GizmoObstacleManager* manager = GizmoObstacle_Manager(level);
    if (!manager)
        return;
    ForEach(manager, [&](GizmoObstacle* o) {
        if (o->kind != 9)
            return;
        const uint8_t state = o->socketState;
        float fillValue = 0.0f;
        bool holds = false, toggleOn = false;
        const bool socket = gGizmoObstacle.holdingSocket &&
                            gGizmoObstacle.holdingSocket(level, o, &fillValue, &holds, &toggleOn);
        if (state == 1) {
            if (!(socket && fillValue > 0.0f))
                GizmoObstacle_TriggerFill(level, o);
        } else if ((state == 2 || state == 3) && socket && (!holds || !toggleOn)) {
            GizmoObstacle_TriggerFill(level, o);
        }
    });
}

void GizmoObstacle_StopAndSettle(GizmoObstacle* o)
{
    if (!o || !o->animSetPtr)
        return;
    GameAnimSet_StopAll(o->animSetPtr);
    if (o->settleFlags & 0x1)
        GameAnimSet_UpdateState(o->animSetPtr);
}

void GizmoObstacle_JumpToEnd(GizmoObstacle* o)
{
    if (o && o->animSetPtr)
        GameAnimSet_JumpToEnd(o->animSetPtr);
}

void GizmoObstacle_ResetToStart(GizmoObstacle* o)
{
    if (o && o->animSetPtr)
        GameAnimSet_JumpToStart(o->animSetPtr);
}

// The held bit is recorded even when there is no set. The objects' mode receives the opposite
// value: 0 while held, 1 when released.
void GizmoObstacle_SetHeld(GizmoObstacle* o, int32_t on)
{
    if (!o)
        return;
    o->stateFlags = on ? (o->stateFlags | 0x40) : (o->stateFlags & ~0x40);
    if (o->animSetPtr)
        GameAnimSet_SetObjectsMode(o->animSetPtr, !on);
}

// Seconds at 60 frames per unit of speed: a range of 0 to 120 takes 2 seconds at speed 1 and 1
// second at speed 2. A speed within 0.001 of zero returns 0, which avoids dividing by almost
// nothing.
float GizmoObstacle_GetAnimDuration(GizmoObstacle* o)
{
    if (!o || !o->animSetPtr)
        return 0.0f;
    const float speed = GameAnimSet_GetSpeed(o->animSetPtr);
    float start = 0.0f, end = 0.0f;
    if (std::fabs(speed) <= 0.001f || !GizmoObstacle_FrameRange(o->animSetPtr, &start, &end))
        return 0.0f;
    return std::fabs(end - start) / (speed * 60.0f);
}

// Only the lowest bit of the argument counts, so 2 hides and 3 shows. The visible flag follows the
// request even when the objects stay hidden because the obstacle starts hidden.
void GizmoObstacle::SetVisible(int32_t on)
{
    SetFlag(kGizmoVisible, on & 1);
    const bool hidden = GizmoObstacle_StartsHidden(this);
    ShowObjects(this, (on & 1) && !hidden);
}

void GizmoObstacle::SetRenderFlag(int32_t value)
{
    if (animSetPtr)
        GameAnimSet_SetObjectsFlag19(animSetPtr, value);
}

bool GizmoObstacleManager_DrawAt(GizmoBase* gizmo, const float* position, uint16_t angleX, uint16_t angleY,
                                 uint16_t angleZ, float scale, uint32_t colour, bool withCharacters)
{
    auto* o = dynamic_cast<GizmoObstacle*>(gizmo);
    if (!o || !position || !o->animSetPtr)
        return false;
    if (withCharacters)
        GizmoObstacleManager_DrawBuilderCharacters(gizmo, position, angleX, angleY, angleZ, 0);
    // The top byte of the colour is the opacity, so 0x80 there gives about 0.5. The other bytes
    // are not used in this function.
    const float alpha = static_cast<float>((colour >> 24) & 0xFF) / 255.0f;
    float from[3];
    // Frame choice 2 is the objects' end pose, 1 their start pose.
    if (withCharacters && (o->obstacleFlags & 0x1000000) &&
        GameAnimSet_GetAveragePosition(o->animSetPtr, from, 2, 1, 1, 16) == 1)
        return GameAnimSet_TransformObjects(o->animSetPtr, from, position, angleX, angleY, angleZ, scale, 2, alpha) != 0;
    // The objects' average start position is the anchor moved to the requested place. If it cannot
    // be found, the obstacle's own placement is used instead.
    if (GameAnimSet_GetAveragePosition(o->animSetPtr, from, 1, 1, 1, 16) != 1)
        std::memcpy(from, o->position, sizeof from);
    return GameAnimSet_TransformObjects(o->animSetPtr, from, position, angleX, angleY, angleZ, scale, 1, alpha) != 0;
}

uint32_t GizmoObstacleManager::DrawPreview(GizmoBase* gizmo, const float* position, int32_t angleX, int32_t angleY,
                                           int32_t angleZ, float scale, int32_t colour, int32_t withCharacters, int32_t)
{
    return GizmoObstacleManager_DrawAt(gizmo, position, uint16_t(angleX), uint16_t(angleY), uint16_t(angleZ), scale,
                                       uint32_t(colour), withCharacters != 0)
               ? 1u
               : 0u;
}

// Draws up to two characters with the preview. The first is required, and the second is placed by
// the first one's locator.
void GizmoObstacleManager_DrawBuilderCharacters(GizmoBase* gizmo, const float* position, uint16_t angleX,
                                                uint16_t angleY, uint16_t angleZ, int32_t turn)
{
    const GizmoObstacleHooks& h = gGizmoObstacle;
    int16_t ids[2] = {-1, -1};
    float scale = 1.0f;
    void** states = nullptr;
    if (!gizmo || !position || !h.builderCharacters || !h.builderCharacters(gizmo, ids, &scale, &states) || !states ||
        ids[0] < 0 || !h.createAnimState || !h.drawAnimState)
        return;
    // New states are stored in the array the hook supplies, so a slot that is already filled is
    // reused. An id of -1 leaves its slot alone.
    for (int32_t i = 0; i < 2; ++i)
        if (ids[i] >= 0 && !states[i])
            states[i] = h.createAnimState(ids[i]);
    if (!states[0])
        return; // the first character's type is not loaded
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (turn && h.tableAngle)
        RyMtxRotateY(m, -h.tableAngle(ids[0]));
    // Scaling touches only the 3 by 3 part and comes before the position is added below, so the
    // character changes size without shifting from its spot.
    if (scale != 1.0f)
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c)
                m[r * 4 + c] *= scale;
    // The order of these rotations matters, as each one builds on the matrix left by the one
    // before.
    RyMtxRotateY(m, 0xC000);
    RyMtxRotateZ(m, angleZ);
    RyMtxRotateX(m, angleX);
    RyMtxRotateY(m, angleY);
    m[12] += position[0];
    m[13] += position[1];
    m[14] += position[2];
    h.drawAnimState(states[0], m);
    float at[16];
    // The locator is read from the first character after it has been drawn. If it has none, the
    // second character is not drawn.
    if (ids[1] >= 0 && states[1] && h.firstLocator && h.firstLocator(states[0], at))
        h.drawAnimState(states[1], at);
}
