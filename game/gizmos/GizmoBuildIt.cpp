/*
 * Runs piles of loose bricks that fly one at a time from a start matrix to an end matrix until the
 * pile is built. A pile moves through state 0 (building), 1 (finishing bump) and 2 (finished),
 * with placedCount naming the brick in flight and timer counting its flight down from pieceTime.
 * The manager's Update drops the assembling flag, and PostUpdate later advances the piles that
 * have it raised by then; cauldron piles raise it themselves. Brick lists may be borrowed from a
 * donor pile, so the owner pointer decides who frees them. In builder mode 1 a separate update
 * loops the piles as previews.
 */
#include "game/gizmos/GizmoBuildIt.h"

#include "game/camera/GameCamera.h"
#include "game/characters/AreaPush.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoLitDraw.h"
#include "game/gizmos/GizmoMatrixBlend.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryspecial.h"
#include "game/specials/KuboSpecial.h"
#include "game/gizmos/GizmoMixer.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/app/GameHooks.h"
#include "game/basics/GameMaths.h"
#include "game/levels/EffectSlots.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/pickups/StudValues.h"
#include "game/gizmos/GizmoValueSpill.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSfx.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// Starts with null hooks, so callers test a hook before using it.
GizmoBuildItHooks gGizmoBuildIt = {};
// Slot i goes with PlayerSlots[i], as BuildIt_DrawEffects pairs them; an empty slot is null.
BuildItCharacter* gBuildItPlayers[8] = {};
// Stays negative until GizBuildit_Register runs, and ManagerOf returns null until then.
int32_t GizmoBuildIt_TypeId = -1;
// A negative id switches the builder lookup and the stop call off.
int32_t gBuildItActionId = 44;
// No version string the game ships equals it, so array 0 stays a byte array.
const char kBuildItBuildTag[31] = "bricks-as-bits:never-a-release";

namespace {
constexpr int32_t kSoundFinish = 79;
constexpr int32_t kSoundPlace = 80;
constexpr int32_t kSoundClatter = 81;
// Turns the side of a square into the radius of the circle through its corners: a side of 4 gives
// about 2.83.
constexpr float kHalfDiagonal = 0.7071067f;
// Read when CreateProgress allocates array 0. Saving and loading look at the array's own kind
// instead, so they follow whatever form it was made in.
bool gBitState = false;
// Shared by the piles, so that many wobbling bricks make one clatter at a time.
float gClatterCooldown = 0.0f;
// Index of the cauldron brick last made visible, kept so that Show runs when the index changes and
// not on each frame.
int32_t gLastFedBrick = -1;

// The next link is read after the callback returns, so a callback must not remove the pile it is
// given. Gizmos of other types in the list are skipped.
template <typename F>
void ForEachPile(GizmoManager* manager, F&& f)
{
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* p = dynamic_cast<GizmoBuildIt*>(g))
            f(p);
}

// Null for a missing level, for a level without a gizmo system, and before the type is registered.
GizmoManager* ManagerOf(WorldInfo* level)
{
    GizmoSys* sys = level ? GizmoWorld_GizmoSys(level) : nullptr;
    return sys && GizmoBuildIt_TypeId >= 0 ? GizmoSys_GetManager(sys, GizmoBuildIt_TypeId) : nullptr;
}

// The game's own frame time wins over the passed step whenever it is positive.
float FrameTime(float dt) { return Game_FrameTime > 0.0f ? Game_FrameTime : dt; }
// Keeps 16 bits, 0 to 65535, so dividing by 65536 gives a fraction from 0 to just under 1.
uint32_t Random() { return Game_Random() & 0xFFFF; }
void Show(KuboSpecial* o, int32_t on)
{
    if (o)
        o->SetVisible(on);
}
// A brick's bounding sphere radius and its box about its own origin, from its
// scene special; false for an object that draws none.
bool ObjectBounds(KuboSpecial* object, float* radius, float* boxMin, float* boxMax)
{
    const RyHSpecial* special = object && object->object ? &object->object->drawn.special : nullptr;
    if (!special || !RySpecialIsValid(special))
        return false;
    // The centre is fetched because the call fills it, then dropped; the caller works from the
    // brick's own position.
    float centre[3] = {};
    PlaceableInstance_GetBoundingSphere(object->object, centre, radius);
    PlaceableInstance_GetBoundingBox(object->object, boxMin, boxMax);
    return true;
}

// One of the seven brick-burst effects of the game's effect table, picked at random.
constexpr int32_t kBrickBurstSlot = 35;
constexpr int32_t kBrickBursts = 7;
void Burst(const float* at)
{
    // The divisor is 65535 / 7 + 1 = 9363, so the highest roll gives 65535 / 9363 = 6, the last
    // effect. Without the + 1 it would be 9362, and a roll of 65535 would give 7, one past the
    // end.
    Effect_SpawnSlot(kBrickBurstSlot + static_cast<int32_t>(Random() / (65535u / kBrickBursts + 1)), at);
}
void Sound(int32_t id, const float* at) { GameSfx_Play(id, at, 0); }

// A cauldron pile: fed from the level's nearest cauldron, paced as the bricks go, its brick in
// flight drawn by the cauldron code.
bool FindCauldron(WorldInfo* level, const float* point, float* mouth, uint16_t* yaw)
{
    auto* mixers = level && GizmoMixer_TypeId >= 0 ? static_cast<GizmoMixerManager*>(GizmoSys_GetManager(
                                                         GizmoWorld_GizmoSys(level), GizmoMixer_TypeId))
                                                   : nullptr;
    // The mouth and yaw are written only when a cauldron is found, so callers must test the result
    // before using them. The yaw pointer may be null.
    GizmoMixer* cauldron = mixers ? GizmoMixer_FindNearest(mixers, point, false, nullptr) : nullptr;
    if (!cauldron)
        return false;
    GizmoMixer_GetMouth(cauldron, mouth);
    if (yaw)
        *yaw = cauldron->angleY;
    return true;
}

// Relies on assembling still being raised from PostUpdate when the draw pass comes; the next
// Update lowers it again.
void DrawCauldronBrick(WorldInfo* level, GizmoBuildIt* p)
{
    if (!(p->buildFlags & kBuildItCauldron) || !p->assembling || !p->pieces || GizmoMixer_TypeId < 0)
        return;
    auto* mixers = static_cast<GizmoMixerManager*>(GizmoSys_GetManager(GizmoWorld_GizmoSys(level), GizmoMixer_TypeId));
    // The number of bricks placed is also the index of the brick in flight, so a full pile has
    // none to draw.
    const int32_t placed = GizmoBuildIt_GetPlacedCount(p);
    if (!mixers || placed < 0 || placed >= p->Count())
        return;
    const GizBuildItItem& brick = p->pieces->entries[static_cast<size_t>(placed)];
    MixerBuildItPile view;
    view.assembling = true;
    view.finished = p->state == 2;
    view.brickCount = p->Count();
    view.flightTimer = p->timer;
    view.flightTime = p->pieceTime;
    std::memcpy(view.position, p->position, sizeof view.position);
    view.startMatrix = brick.startMatrix;
    view.endMatrix = brick.endMatrix;
    view.brick = brick.object;
    GizmoMixer_DrawBuildIt(mixers, &view);
}
// Uses the list unchecked; call it only for a pile that has bricks.
void EndBursts(GizmoBuildIt* p)
{
    for (const GizBuildItItem& b : p->pieces->entries)
        Burst(b.endMatrix + 12);
}

// Snaps the brick to its exact end pose, whatever pose the last flight frame left. It does not
// advance placedCount; the caller does that afterwards.
void PlaceBrick(GizmoBuildIt* p, int32_t index)
{
    GizBuildItItem& b = p->pieces->entries[static_cast<size_t>(index)];
    std::memcpy(b.currentMatrix, b.endMatrix, sizeof b.currentMatrix);
    if (!b.object)
        return;
    Show(b.object, 1);
    // A brick with a record settles at that record's end time, one without at 1.0.
    const float end = b.hasRecord ? b.endTime : 1.0f;
    GizmoBuildIt_SettleBrick(b.object, end);
    Sound(kSoundPlace, b.endMatrix + 12);
}

// Takes the first matching slot. The action must be the build-it action and its object this very
// pile, so a player working on another pile does not count.
BuildItCharacter* FindBuilder(const GizmoBuildIt* p)
{
    if (gBuildItActionId < 0)
        return nullptr;
    for (BuildItCharacter* c : gBuildItPlayers)
        if (c && c->playerControlled && c->action == gBuildItActionId && c->actionObject == p)
            return c;
    return nullptr;
}

// Overwrites the action without looking at it, so callers first make sure it is the build-it
// action.
void EndAction(BuildItCharacter* c, bool finished)
{
    c->action = kBuildItActionNone;
    GameCam_StartBlend(gGameCamDefault, 0.5f, finished ? 0.6f : 0.0f, 1);
}

// Gives the pace step from bricks placed (p), the builder's streak (c) and the brick total (n),
// held to 0 to 10. It is about the smaller of the streak and the bricks left, so building speeds
// up with the streak and slows near the end. With n = 20 and c = 4, p = 5 compares 5 with (5 - 4 +
// 20) / 2 = 10 and gives 4. With c = 10, p = 17 compares 17 with 13 and gives 20 - 17 = 3.
int32_t PaceK(int32_t p, int32_t c, int32_t n)
{
    const int32_t k = p < (p - c + n) / 2 ? c : n - p;
    return k < 0 ? 0 : k > 10 ? 10 : k;
}

// The state becomes 2 first, so the hook already sees a finished pile and PostUpdate does not come
// back here.
void Finish(GizmoBuildIt* p)
{
    // The game keeps no build-it hint to mark seen.
    p->state = 2;
    if (p->buildFlags & kBuildItHideFinished) {
        if (p->animSet)
            GameAnimSet_ForEachObjectCall(p->animSet, 0);
        p->flags &= ~kGizmoVisible;
    }
    GameHook_BuildItFinished(p);
    float at[3];
    for (int32_t i = 0; i < 3; ++i)
        at[i] = p->endCentre[i] + p->rewardOffset[i];
    Sound(kSoundFinish, at);
    // No character fills the builder slots, so no builder's pad rumbles.
    GameCam_Jolt(gGameCamDefault, -0.4f, 0, nullptr);
    // The flag is saved with the progress and survives SetActive unless the pile rearms its
    // reward, so rebuilding alone does not pay again. The heart roll sits inside the test and is
    // not made for a pile that has paid.
    if (!(p->stateBits & kBuildItRewardGiven)) {
        p->stateBits |= kBuildItRewardGiven;
        // The studs (with a rolled heart) from the end centre, offset and thrown by the pile's angles.
        const int32_t hearts = Pickups_RollHeartDrop();
        if (p->studValue != 0 || hearts != 0)
            Gizmo_SpawnValueAt(p, static_cast<uint64_t>(p->studValue), hearts, p->endCentre, p->rewardOffset,
                               static_cast<uint16_t>(p->rewardPitch), static_cast<uint16_t>(p->rewardYaw));
    }
}

// Moves the whole pile out and back once as f runs from 0 to 1. An f of 0.5 is a quarter turn
// (16384), where the offset peaks at 0.2; at 1 the sine is back to zero and the bricks rest on
// their end poses.
void Bump(GizmoBuildIt* p, float f)
{
    const float b = 0.2f * RySinAngle(static_cast<int32_t>(f * 32768.0f));
    float offset[3] = {0.0f, b, 0.0f};
    if (p->buildFlags & kBuildItSideBump) {
        const float flat[3] = {0.0f, 0.0f, b};
        // Angles count 65536 to the turn, so a bump angle of 90 degrees becomes 16384 before the
        // pile's own yaw is added.
        RyVecRotateY(offset, flat, static_cast<int32_t>(p->bumpAngle) * 65536 / 360 + p->angleY);
    }
    for (GizBuildItItem& brick : p->pieces->entries) {
        float m[16];
        // Starts from the end pose on each call, not from the current one, so offsets do not add
        // up from frame to frame.
        std::memcpy(m, brick.endMatrix, sizeof m);
        for (int32_t i = 0; i < 3; ++i)
            m[12 + i] += offset[i];
        std::memcpy(brick.currentMatrix, m, sizeof m);
        if (brick.object)
            brick.object->SetMatrix(m);
    }
}
} // namespace

// ---- the pile ------------------------------------------------------------------

GizmoBuildIt::~GizmoBuildIt()
{
    BuildIt_ReleasePieces(this);
    if (animSet)
        GameAnimSet_Destroy(animSet);
}

// A pile that borrowed its list just forgets the pointer; the list is deleted only by the pile
// recorded as its owner. Calling this twice is harmless, since the pointer is cleared.
void BuildIt_ReleasePieces(GizmoBuildIt* pile)
{
    if (!pile || !pile->pieces)
        return;
    if (pile->pieces->owner == pile)
        delete pile->pieces;
    pile->pieces = nullptr;
}

// Only output 0 exists. Force skips the test for being on, but not the one for being finished.
uint32_t GizmoBuildIt::GetOutput(int32_t index, int32_t force)
{
    return index == 0 && (force || IsOn()) && state == 2 ? 1 : 0;
}

GizBuildItArray* GizmoBuildIt::BuildPieces(WorldInfo* level, GizBuildItArray* existing, int32_t)
{
    // A donor pile builds and owns the list, and this pile borrows it. The donor's own list is
    // handed over, because the owner tests below compare against the pile that runs them.
    if (auto* d = dynamic_cast<GizmoBuildIt*>(donor); d && d != this)
        return d->BuildPieces(level, d->pieces);
    if (donor && donor != this && donor->HasBuildPieces())
        return donor->BuildPieces(level, existing, 0);
    std::vector<GizBuildItItem> bricks;
    if (animSet)
        GizmoBuildIt_ListBricks(animSet, (buildFlags & kBuildItCauldron) != 0, &bricks);
    // An own list is kept and refilled while the brick count is unchanged, so that pointers to the
    // array object stay good. A different count means a new array.
    if (existing && existing->owner == this && existing->entries.size() != bricks.size()) {
        delete existing;
        existing = nullptr;
    }
    // Any own list that held bricks was deleted just above, so one that is still here is empty
    // too.
    if (bricks.empty())
        return existing && existing->owner == this ? existing : nullptr;
    // A list that belongs to another pile is left alone, and this pile gets a new one.
    if (!existing || existing->owner != this)
        existing = new (std::nothrow) GizBuildItArray();
    if (!existing)
        return nullptr;
    existing->options |= 1;
    existing->owner = this;
    existing->entries = bricks;
    for (GizBuildItItem& b : existing->entries)
        std::memcpy(b.currentMatrix, b.startMatrix, sizeof b.currentMatrix);
    return existing;
}

// Returns the pile to unbuilt, visible and active. It also clears the reward flag, so a caller
// that wants to keep it must put it back afterwards, as SetActive and LoadProgress do.
void GizmoBuildIt::Reset(WorldInfo* level)
{
    flags |= kGizmoVisible | kGizmoActive;
    stateBits &= ~kBuildItRewardGiven;
    // Both centres fall back to the pile's position and stay there if it has no bricks.
    std::memcpy(startCentre, position, sizeof startCentre);
    std::memcpy(endCentre, position, sizeof endCentre);
    radius = 0.7071068f;
    pieces = BuildPieces(level, pieces);
    if (Count() > 0) {
        float lo[2][3], hi[2][3];
        for (int32_t s = 0; s < 2; ++s)
            for (int32_t k = 0; k < 3; ++k) {
                // The bounds start inside out, so the first brick sets both ends. Index 0 holds
                // the start poses, index 1 the end poses.
                lo[s][k] = 1e30f;
                hi[s][k] = -1e30f;
            }
        for (GizBuildItItem& b : pieces->entries) {
            for (int32_t k = 0; k < 3; ++k) {
                lo[0][k] = std::fmin(lo[0][k], b.startMatrix[12 + k]);
                hi[0][k] = std::fmax(hi[0][k], b.startMatrix[12 + k]);
                lo[1][k] = std::fmin(lo[1][k], b.endMatrix[12 + k]);
                hi[1][k] = std::fmax(hi[1][k], b.endMatrix[12 + k]);
            }
            // Starts every brick on a wobble, so a fresh pile rattles at once.
            b.wobbleTimer = 0.2f;
        }
        for (int32_t k = 0; k < 3; ++k) {
            startCentre[k] = (lo[0][k] + hi[0][k]) * 0.5f;
            endCentre[k] = (lo[1][k] + hi[1][k]) * 0.5f;
        }
        // Uses the wider of the X and Z spreads of the loose bricks, at least 0.1, so a pile with
        // a single brick still has a radius. Spreads of 4 and 2 give 4 * 0.7071, about 2.83.
        radius = std::fmax(0.1f, std::fmax(hi[0][0] - lo[0][0], hi[0][2] - lo[0][2])) * kHalfDiagonal;
    }
    // The flag follows the bump angle here, whatever value was loaded for it.
    buildFlags = bumpAngle != 0 ? (buildFlags | kBuildItSideBump) : (buildFlags & ~kBuildItSideBump);
    state = 0;
    placedCount = 0;
    // The first brick takes one flight too, also when the flag is raised from the first frame.
    timer = pieceTime = kBuildItFlight;
    // In builder mode the timer is a random wait of above 0 and under 7 seconds, so previews do
    // not all start together. pieceTime keeps the normal flight length.
    if (gBuilderMode != 0) {
        const float r1 = static_cast<float>(Random()) / 65536.0f, r2 = static_cast<float>(Random()) / 65536.0f;
        timer = 2.0f * (1.0f - r2) + 5.0f * r1;
    }
}

void GizmoBuildIt::SetActive(int32_t on)
{
    SetFlag(kGizmoActive, on);
    // Switching off makes the set's objects visible and leaves the build state as it is; switching
    // on starts the pile afresh.
    if (!on) {
        if (animSet)
            GameAnimSet_ForEachObjectCall(animSet, 1);
        return;
    }
    if (buildFlags & kBuildItRearmReward)
        stateBits &= ~kBuildItRewardGiven;
    // Reset clears the reward flag, so it is saved here and merged back. A rearming pile has
    // dropped it just before and can pay again.
    const uint32_t given = stateBits & kBuildItRewardGiven;
    WorldInfo* level = GizmoManager_GetLevel(manager);
    Reset(level);
    stateBits = (stateBits & ~kBuildItRewardGiven) | given;
    float mouth[3];
    uint16_t yaw = 0;
    // Must follow Reset, which works out the start centre used for the search and builds the list
    // walked below.
    if ((buildFlags & kBuildItCauldron) && FindCauldron(level, startCentre, mouth, &yaw) && pieces) {
        // Set again because Reset may have left a builder-mode wait in the timer.
        timer = pieceTime = kBuildItFlight;
        for (GizBuildItItem& b : pieces->entries) {
            if (b.object) {
                float m[16];
                std::memcpy(m, b.currentMatrix, sizeof m);
                // Only the drawn object moves to the mouth, keeping its rotation; the brick's
                // stored current matrix stays at the start pose.
                std::memcpy(m + 12, mouth, sizeof mouth);
                b.object->SetMatrix(m);
            }
            Burst(mouth);
        }
    }
}

// The animation set covers its objects by itself; the brick list is walked only for a pile without
// a set.
void GizmoBuildIt::SetVisible(int32_t on)
{
    if (animSet)
        GameAnimSet_ForEachObjectCall(animSet, on);
    else if (pieces)
        for (GizBuildItItem& b : pieces->entries)
            Show(b.object, on);
    SetFlag(kGizmoVisible, on);
}

bool GizmoBuildIt::GetPosition(float* out)
{
    // A pile with bricks reports the middle of its built shape, not the placed position.
    if (out)
        std::memcpy(out, Count() > 0 ? endCentre : position, sizeof(float) * 3);
    return true;
}

void GizmoBuildIt::OnPlacementChanged()
{
    // Goes on only for a pile cloned from a template; a template or a pile without one is left
    // alone.
    if (GizmoBase::GetRootTemplate(this) == this || !GizmoBase::GetRootTemplate(this))
        return;
    if (gBuilderMode == 1) {
        Reset(GizmoManager_GetLevel(manager));
        // Hidden on purpose: GizmoBuildIt_BuilderDrawBricks draws only piles whose visible flag is
        // clear.
        flags &= ~kGizmoVisible;
    }
}

// The reads follow the byte order of the data, so each field must be consumed even when its value
// is dropped, or everything after it shifts. Version tests mark where a field came in or went out.
bool GizmoBuildIt::LoadData(WorldInfo*, int32_t v)
{
    // Has to come before the objects are added, since the set entries are made with this name.
    if (v <= 12) {
        // A raw name without a terminator ends at 15 characters.
        GizmoFile_ReadBytes(name, 16);
        name[15] = 0;
        GizmoFile_ReadVec3(position);
    }
    objects = GizmoFile_ReadObjectRef(false);
    if (animSet)
        for (const GizmoObjectRef& o : objects)
            GizmoBuildIt_AddSetObject(animSet, o, name);
    // Only the name is known here; EndLoad turns it into a pointer.
    if (v >= 12)
        GizmoFile_ReadString(donorName);
    hopScale = GizmoFile_ReadFloat();
    arcScale = v >= 14 ? GizmoFile_ReadFloat() : 1.0f;
    // Read and thrown away to keep the stream in step.
    if (v <= 6)
        GizmoFile_ReadFloat();
    studValue = GizmoFile_ReadS16();
    bumpAngle = GizmoFile_ReadS16();
    groupSize = static_cast<uint8_t>(GizmoFile_ReadS8());
    // A group of 0 counts as one brick.
    if (groupSize == 0)
        groupSize = 1;
    sparePercent = static_cast<uint8_t>(GizmoFile_ReadS8());
    spareScale = v >= 10 ? GizmoFile_ReadFloat() : 1.0f;
    if (v >= 6) {
        reflectHeight = GizmoFile_ReadFloat();
        legacyWord = -1;
    }
    // Replaces the -1 set just above; version 7 alone carries the value.
    if (v == 7)
        legacyWord = GizmoFile_ReadS16();
    if (v >= 8) {
        // A signed length byte followed by that many bytes, which are skipped. Zero or a negative
        // length has nothing behind it.
        const int8_t n = GizmoFile_ReadS8();
        if (n > 0)
            GizmoFile_Skip(n);
    }
    if (v >= 7) {
        rewardPitch = GizmoFile_ReadS16();
        rewardYaw = GizmoFile_ReadS16();
        GizmoFile_ReadVec3(rewardOffset);
    }
    if (v >= 9)
        spareRange = GizmoFile_ReadFloat();
    if (v >= 4)
        buildFlags = static_cast<uint16_t>(GizmoFile_ReadS16());
    if (v >= 5) {
        angleY = static_cast<uint16_t>(GizmoFile_ReadS16());
        // A nonzero byte announces 16 more bytes, which are skipped.
        if (GizmoFile_ReadS8() != 0)
            GizmoFile_Skip(16);
    }
    // Up to version 3 the flags are one byte, followed by a cauldron byte in versions 2 and 3 and
    // a hurt byte in version 3. The short-circuit tests matter: the byte is read only where the
    // version has it.
    if (v <= 3) {
        buildFlags = static_cast<uint16_t>(static_cast<int16_t>(GizmoFile_ReadS8()));
        if ((v == 2 || v == 3) && GizmoFile_ReadS8())
            buildFlags |= kBuildItCauldron;
        if (v == 3 && GizmoFile_ReadS8())
            buildFlags |= kBuildItHurtsOnRelease;
    }
    // The result tells only whether the version is 11 or later; the fields have been read either
    // way.
    return v >= 11;
}

// Writes the layout LoadData reads for version 14, field by field, so the two must change
// together. The name and position are not part of it.
bool GizmoBuildIt::SaveData(WorldInfo*)
{
    GizmoFile_WriteObjectRef(objects, false);
    // Taken from the resolved pointer, so a donor name that EndLoad could not find is written as
    // empty.
    GizmoFile_WriteString(donor ? donor->name : "");
    GizmoFile_WriteFloat(hopScale);
    GizmoFile_WriteFloat(arcScale);
    GizmoFile_WriteS16(studValue);
    GizmoFile_WriteS16(bumpAngle);
    GizmoFile_WriteS8(static_cast<int8_t>(groupSize));
    GizmoFile_WriteS8(static_cast<int8_t>(sparePercent));
    GizmoFile_WriteFloat(spareScale);
    GizmoFile_WriteFloat(reflectHeight);
    // Length of the skipped block: zero, so no bytes follow.
    GizmoFile_WriteS8(0);
    GizmoFile_WriteS16(rewardPitch);
    GizmoFile_WriteS16(rewardYaw);
    GizmoFile_WriteVec3(rewardOffset);
    GizmoFile_WriteFloat(spareRange);
    GizmoFile_WriteS16(static_cast<int16_t>(buildFlags));
    GizmoFile_WriteS16(static_cast<int16_t>(angleY));
    // Zero tells LoadData that no 16-byte block follows.
    GizmoFile_WriteS8(0);
    return true;
}

// ---- the manager -----------------------------------------------------------------

GizmoManager* GizmoBuildItManager_Create(WorldInfo*) { return new (std::nothrow) GizmoBuildItManager(); }

GizmoBase* GizmoBuildItManager::NewGizmo(WorldInfo* level, const float* position, uint16_t)
{
    auto* p = new (std::nothrow) GizmoBuildIt();
    if (!p)
        return nullptr;
    p->animSet = GameAnimSet_Create(level, 0);
    // A default only: data of version 9 or later brings its own value, and a clone copies its
    // template's.
    p->spareRange = level && level->level && (level->level->flags2 & kLevel2BuiltByBuilder) ? 12.0f : 1.75f;
    if (position) {
        std::memcpy(p->startCentre, position, sizeof p->startCentre);
        std::memcpy(p->endCentre, position, sizeof p->endCentre);
    }
    return p;
}

GizmoBase* GizmoBuildItManager::CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position,
                                           uint16_t, uint16_t angleY, uint16_t, int32_t)
{
    auto* from = dynamic_cast<GizmoBuildIt*>(templateGizmo);
    auto* p = dynamic_cast<GizmoBuildIt*>(CreateGizmo(this, level, position, angleY, 0));
    // If the template is not a pile, the new pile is returned with its defaults.
    if (!p || !from)
        return p;
    p->donor = from->donor;
    std::memcpy(p->donorName, from->donorName, sizeof p->donorName);
    p->hopScale = from->hopScale;
    p->arcScale = from->arcScale;
    p->reflectHeight = from->reflectHeight;
    p->spareScale = from->spareScale;
    p->bumpAngle = from->bumpAngle;
    p->studValue = from->studValue;
    p->rewardPitch = from->rewardPitch;
    p->rewardYaw = from->rewardYaw;
    std::memcpy(p->rewardOffset, from->rewardOffset, sizeof p->rewardOffset);
    p->spareRange = from->spareRange;
    p->groupSize = from->groupSize;
    p->sparePercent = from->sparePercent;
    p->buildFlags = from->buildFlags;
    p->objects = from->objects;
    // The clone fills a set of its own. This has to come before BuildPieces, which lists the
    // bricks from the set.
    if (p->animSet)
        for (const GizmoObjectRef& o : p->objects)
            GizmoBuildIt_AddSetObject(p->animSet, o, p->name);
    p->pieces = p->BuildPieces(level, p->pieces);
    return p;
}

// Lowers the flag each frame, so a pile goes on building only while something raises it again
// before PostUpdate.
void GizmoBuildItManager::Update(WorldInfo*, float)
{
    ForEachPile(this, [](GizmoBuildIt* p) { p->assembling = 0; });
}

// Advances the piles by one frame, finishing, cauldron-fed or built by a player. Piles that are
// off or have no bricks stand still.
void GizmoBuildItManager::PostUpdate(WorldInfo* level, float dt)
{
    const float frame = FrameTime(dt);
    if (gClatterCooldown > 0.0f)
        gClatterCooldown -= frame;
    ForEachPile(this, [&](GizmoBuildIt* p) {
        if (!p->IsOn() || p->Count() == 0)
            return;
        const int32_t n = p->Count();
        auto& bricks = p->pieces->entries;
        if (p->state == 1) {
            p->timer += frame;
            float f = p->timer / kBuildItFinish;
            if (p->timer >= kBuildItFinish) {
                // Finish moves the pile to state 2, and the bump that follows with f at 1 leaves
                // the bricks exactly on their end poses.
                Finish(p);
                f = 1.0f;
            }
            Bump(p, f);
        } else if (p->state == 0 && (p->buildFlags & kBuildItCauldron)) {
            float mouth[3];
            uint16_t yaw = 0;
            if (FindCauldron(level, p->startCentre, mouth, &yaw)) {
                // While a cauldron feeds the pile, bricks still to come are hidden and only the
                // one in flight shows.
                for (int32_t i = p->placedCount + 1; i < n; ++i)
                    Show(bricks[static_cast<size_t>(i)].object, 0);
                if (p->placedCount < n && p->placedCount != gLastFedBrick) {
                    Show(bricks[p->placedCount].object, 1);
                    gLastFedBrick = p->placedCount;
                }
                p->assembling = 1;
            }
            // Runs whether or not a cauldron was found, so the pile also completes without one.
            p->timer -= frame;
            if (p->timer <= 0.0f && p->placedCount < n) {
                PlaceBrick(p, p->placedCount);
                ++p->placedCount;
                if (p->placedCount >= n) {
                    p->assembling = 0;
                    p->state = 1;
                    p->timer = 0.0f;
                    EndBursts(p);
                } else {
                    // Paced as the bricks go: quicker through the middle of the pile.
                    const int32_t placed = p->placedCount;
                    // With 30 bricks the turning point is max(15, 20) = 20: 5 placed gives 5, 20
                    // placed gives 10 and 25 placed gives 5 again. Ten halves the flight time,
                    // which is the shortest it gets.
                    int32_t k = placed < std::max(n / 2, n - 10) ? placed : n - placed;
                    k = std::min(std::max(k, 0), 10);
                    p->timer = p->pieceTime = kBuildItFlight / (1.0f + static_cast<float>(k) / 10.0f);
                }
            } else if (p->timer > 0.0f && p->placedCount < n) {
                GizBuildItItem& b = bricks[p->placedCount];
                if (p->timer + frame == p->pieceTime)
                    Burst(b.currentMatrix + 12);
                GizmoBuildIt_FlyFromCauldron(p, &b);
            }
        } else if (p->state == 0) {
            if (!p->assembling) {
                // With nobody building, the flight starts over, so a brick left in mid-air begins
                // again from the ground.
                p->timer = p->pieceTime = kBuildItFlight;
                if (p->placedCount < n)
                    Show(bricks[p->placedCount].object, 1);
            } else {
                // May be null, in which case the pile builds at the plain flight time and no
                // action is ended.
                BuildItCharacter* builder = FindBuilder(p);
                // Both were set by one assignment, so they are equal exactly until the first
                // subtraction of a flight.
                const bool first = p->timer == p->pieceTime;
                p->timer -= frame;
                if (p->timer <= 0.0f) {
                    if (p->placedCount < n) {
                        PlaceBrick(p, p->placedCount);
                        ++p->placedCount;
                    }
                    if (p->placedCount >= n) {
                        p->state = 1;
                        p->timer = 0.0f;
                        EndBursts(p);
                    } else {
                        // Reads the streak before it grows below, so a longer streak first shows
                        // in the flight after this one.
                        p->timer = p->pieceTime = GizmoBuildIt_NextFlightTime(p, builder);
                    }
                    if (builder) {
                        // Checked only as a brick lands: a player who holds on keeps the streak
                        // growing up to 10, one who has let go leaves the action. A completed pile
                        // also takes the other branch.
                        if (p->state == 0 && (builder->dropPressed || builder->lockFacing)) {
                            builder->buildBeat ^= 1;
                            if (builder->buildSpeedCount < 10)
                                ++builder->buildSpeedCount;
                        } else {
                            if ((p->buildFlags & kBuildItHurtsOnRelease) && !builder->heatProof && p->state == 0) {
                                p->assembling = 0;
                                // The brick just placed counts as loose again.
                                if (p->placedCount > 0)
                                    --p->placedCount;
                                ++builder->hitsTaken;
                                if (gGizmoBuildIt.takeHit)
                                    gGizmoBuildIt.takeHit(builder);
                            }
                            // Tested again because the hook was given the builder and may have
                            // changed the action.
                            if (builder->action == gBuildItActionId)
                                EndAction(builder, p->state != 0);
                        }
                    }
                } else if (p->placedCount < n) {
                    GizBuildItItem& b = bricks[p->placedCount];
                    if (first)
                        Burst(b.startMatrix + 12);
                    // The builder's draw pass draws the brick in flight.
                    Show(b.object, 0);
                }
            }
        }
        GizmoBuildIt_Wobble(p, dt, false);
    });
}

void GizmoBuildItManager::Draw(WorldInfo* level, float)
{
    ForEachPile(this, [&](GizmoBuildIt* p) {
        if (!(p->flags & kGizmoVisible) || (p->flags & kGizmoObjectsParam))
            return;
        DrawCauldronBrick(level, p);
        if ((p->buildFlags & kBuildItMirrored) && p->animSet)
            GameAnimSet_DrawMirrored(p->animSet, 2, p->reflectHeight);
    });
}

// Makes five arrays with one entry per pile: state, active, visible, reward given and bricks
// placed. Entries go by the pile's place in the manager's list, so loading must meet the piles in
// the order they were saved. Null when there are no piles.
GizmoProgress* GizmoBuildItManager::CreateProgress(WorldInfo*)
{
    int32_t n = 0;
    ForEachPile(this, [&](GizmoBuildIt*) { ++n; });
    if (n <= 0)
        return nullptr;
    auto* progress = new (std::nothrow) GizmoProgress(5);
    if (!progress)
        return nullptr;
    for (int32_t i = 0; i < 5; ++i) {
        if (!progress->items[i])
            continue;
        // The placed count needs a byte; the state takes a byte or a bit; the rest are plain yes
        // or no.
        const bool bytes = i == 4 || (i == 0 && !gBitState);
        if (bytes)
            progress->items[i]->AllocBytes(n);
        else
            progress->items[i]->AllocBits(n);
    }
    return progress;
}

namespace {
// Saving and loading touch all five arrays without further tests, so a set with one missing is
// refused whole.
bool FiveItems(const GizmoProgress* p)
{
    if (!p || p->count < 5)
        return false;
    for (int32_t i = 0; i < 5; ++i)
        if (!p->items[i])
            return false;
    return true;
}
} // namespace

void GizmoBuildItManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!FiveItems(progress))
        return;
    GizmoBuildIt_ResetProgressDefaults(level, progress);
    const bool bits = progress->items[0]->kind == kProgressBits;
    int32_t i = 0;
    ForEachPile(this, [&](GizmoBuildIt* p) {
        // A bit can hold only zero or not, so states 1 and 2 become the same.
        if (bits)
            progress->items[0]->SetBit(i, p->state != 0);
        else
            progress->items[0]->SetByte(i, p->state);
        progress->items[1]->SetBit(i, (p->flags & kGizmoActive) != 0);
        progress->items[2]->SetBit(i, (p->flags & kGizmoVisible) != 0);
        progress->items[3]->SetBit(i, (p->stateBits & kBuildItRewardGiven) != 0);
        progress->items[4]->SetByte(i, p->placedCount);
        ++i;
    });
}

// Every pile is reset first and the saved values go on top, since Reset would overwrite them.
// Without usable progress the piles simply start afresh.
void GizmoBuildItManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    const bool have = FiveItems(progress);
    int32_t i = 0;
    ForEachPile(this, [&](GizmoBuildIt* p) {
        p->Reset(level);
        if (have) {
            const bool bits = progress->items[0]->kind == kProgressBits;
            // The bit form keeps only "begun": a finished pile comes back finishing.
            p->state = bits ? static_cast<uint8_t>(progress->items[0]->GetBit(i)) : progress->items[0]->GetByte(i);
            p->SetFlag(kGizmoActive, progress->items[1]->GetBit(i));
            p->SetFlag(kGizmoVisible, progress->items[2]->GetBit(i));
            p->stateBits = progress->items[3]->GetBit(i) ? (p->stateBits | kBuildItRewardGiven)
                                                          : (p->stateBits & ~kBuildItRewardGiven);
            p->placedCount = progress->items[4]->GetByte(i);
        }
        ++i;
    });
}

void GizmoBuildItManager::EndLoad(WorldInfo* level)
{
    ForEachPile(this, [&](GizmoBuildIt* p) {
        // Waits for the end of loading because a donor may stand later in the data. Clones are
        // skipped, as CloneGizmo copies the donor pointer, and a pile that names itself gets no
        // donor.
        if (!p->templateGizmo && p->donorName[0]) {
            GizmoBase* g = GizmoSys_FindManagedGizmo(gizmoSys, -1, p->donorName);
            p->donor = g != p ? g : nullptr;
        }
        p->Reset(level);
    });
}

// Clears pointers to the leaving gizmo in the other piles, which would otherwise be left pointing
// at freed memory.
void GizmoBuildItManager::OnGizmoRemoved(GizmoBase* gizmo)
{
    ForEachPile(this, [&](GizmoBuildIt* p) {
        if (p->donor == gizmo)
            p->donor = nullptr;
        if (p != gizmo && p->pieces && p->pieces->owner == gizmo)
            p->pieces = nullptr; // the list goes with its owner
    });
}

void GizmoBuildIt_ResetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    if (!progress)
        return;
    // Active and visible default to 1, the rest to 0, matching what Reset gives a new pile.
    for (int32_t i = 0; i < progress->count; ++i)
        if (progress->items[i])
            progress->items[i]->SetAll(i == 1 || i == 2 ? 1 : 0);
}

void GizBuildit_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "GizBuildit", "", GizmoBuildItManager_Create);
    descriptor->hooks.resetProgress = GizmoBuildIt_ResetProgressDefaults;
    descriptor->hooks.flags = 0x380;
    GizmoBuildIt_TypeId = static_cast<int32_t>(typeIndex);
}

// Call before CreateProgress for it to matter; a null or overlong string means the byte form.
void GizmoBuildIt_SetVersionString(const char* version)
{
    gBitState = version && std::strlen(version) < 64 && RyStrICmp(version, kBuildItBuildTag) == 0;
}

int32_t GizmoBuildIt_GetPlacedCount(GizmoBuildIt* pile) { return pile ? pile->placedCount : 0; }

GizmoBuildIt* GizmoBuildIt_FindByName(WorldInfo* level, const char* name)
{
    GizmoManager* m = ManagerOf(level);
    return m && name ? dynamic_cast<GizmoBuildIt*>(GizmoManager::FindGizmo(m, name)) : nullptr;
}

// Adds up every pile on the level, built or not, paid or not. Hearts are not counted.
int32_t GizmoBuildIt_SumStudValues(WorldInfo* level)
{
    int32_t sum = 0;
    if (GizmoManager* m = ManagerOf(level))
        ForEachPile(m, [&](GizmoBuildIt* p) { sum += p->studValue; });
    return sum;
}

float GizmoBuildIt_NextFlightTime(const GizmoBuildIt* pile, const BuildItCharacter* builder)
{
    if (!builder || !pile)
        return kBuildItFlight;
    if (builder->fastBuild)
        return 0.1f;
    // Steps 0 to 10 divide the flight time by 1.0 to 2.0; step 5 gives two thirds of the full
    // time.
    const int32_t k = PaceK(pile->placedCount, builder->buildSpeedCount, pile->Count());
    return kBuildItFlight / (1.0f + static_cast<float>(k) / 10.0f);
}

// ---- brick motion ------------------------------------------------------------------

void GizmoBuildIt_PoseFlyingBrick(GizmoBuildIt* p, bool, int32_t, float)
{
    // Also keeps the index inside the list once the last brick is down.
    if (!p || p->placedCount >= p->Count())
        return;
    GizBuildItItem& b = p->pieces->entries[p->placedCount];
    // The timer counts down, so a quarter of it left means t = 0.75. A zero flight time counts as
    // arrived.
    const float t = p->pieceTime > 0.0f ? 1.0f - p->timer / p->pieceTime : 1.0f;
    float pose[16];
    std::memcpy(pose, b.startMatrix, sizeof pose);
    if (t > 0.0f) {
        Gizmo_BlendMatrix(b.startMatrix, b.endMatrix, t, pose);
        // Lifts the path by a half sine: nothing at either end, and 0.1 times the pile's arc scale
        // halfway.
        pose[13] += p->arcScale * 0.1f * RySinAngle(static_cast<int32_t>(t * 32768.0f));
    }
    // Only the stored matrix changes; the scene object is not moved here.
    std::memcpy(b.currentMatrix, pose, sizeof pose);
}

void GizmoBuildIt_FlyFromCauldron(GizmoBuildIt* p, GizBuildItItem* b)
{
    if (!p || !b || !b->object)
        return;
    // The product is zero when either value is, which covers the division and treats the brick as
    // arrived.
    const float t = p->timer * p->pieceTime == 0.0f ? 1.0f : 1.0f - p->timer / p->pieceTime;
    float from[16];
    // The rotation comes from the object's present matrix and the position from the mouth. With no
    // cauldron found, the brick flies on from where it is.
    std::memcpy(from, b->object->GetMatrix(), sizeof from);
    float mouth[3];
    uint16_t yaw = 0;
    if (FindCauldron(GizmoManager_GetLevel(p->manager), p->startCentre, mouth, &yaw))
        std::memcpy(from + 12, mouth, sizeof mouth);
    float pose[16];
    std::memcpy(pose, from, sizeof pose);
    if (t > 0.0f) {
        Gizmo_BlendMatrix(from, b->endMatrix, t, pose);
        pose[13] += 0.1f * RySinAngle(static_cast<int32_t>(t * 32768.0f));
    }
    std::memcpy(b->currentMatrix, pose, sizeof pose);
    b->object->SetMatrix(pose);
}

// Axis 0 to 5 picks a matrix row in pairs, the odd ones turning the other way. As f falls from 1
// to 0 the angle runs through one whole sine, a swing to each side and back to rest.
float GizmoBuildIt_WobbleAngle(const float* pose, uint8_t axis, float f)
{
    const float* row = pose + 4 * (axis / 2);
    const float len = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
    // How upright the chosen axis stands: 0 when it lies flat, 1 when it points straight up or
    // down. A zero-length row counts as flat.
    const float a = len > 0.0f ? std::fabs(row[1] / len) : 0.0f;
    float angle = kBuildItWobbleAngle * RySinAngle(static_cast<int32_t>((1.0f - f) * 65536.0f));
    if (axis & 1)
        angle = -angle;
    // Fades the swing for upright axes. At a = 0 the sway is 1 and the full angle stays; at 0.5 it
    // is about 0.71 and leaves 85 percent; at 1 it is 0 and nothing is left.
    const float sway = RySinAngle(static_cast<int32_t>((a / 4.0f + 0.25f) * 65536.0f));
    return angle * (1.0f - (1.0f - sway) * a);
}

// Rattles the loose bricks of an unbuilt pile. With noObjectMatrices the poses go to the stored
// matrices and the scene objects stay untouched, as builder mode needs; otherwise only the objects
// of loose bricks are set.
void GizmoBuildIt_Wobble(GizmoBuildIt* p, float dt, bool noObjectMatrices)
{
    if (!p || p->state != 0 || (p->buildFlags & kBuildItCauldron) || p->Count() == 0)
        return;
    const float frame = FrameTime(dt);
    const int32_t loose = p->Count() - p->placedCount;
    // The chance per brick and frame falls as more bricks lie loose, which keeps big piles from
    // seething: 10 loose give 0.008, and 45 or more stay at the floor of 0.001.
    const float chance = 0.1f * std::fmax(0.01f, 0.1f - 0.002f * static_cast<float>(loose));
    int32_t i = 0;
    for (GizBuildItItem& b : p->pieces->entries) {
        const bool placed = i++ < p->placedCount;
        if (!b.object)
            continue;
        float pose[16];
        if (noObjectMatrices)
            std::memcpy(pose, placed ? b.endMatrix : b.startMatrix, sizeof pose);
        else if (placed) {
            std::memcpy(pose, b.object->GetMatrix(), sizeof pose);
            b.wobbleTimer = 0.0f;
        } else {
            std::memcpy(pose, b.startMatrix, sizeof pose);
        }
        if (b.wobbleTimer > 0.0f) {
            b.wobbleTimer -= frame;
            // About half the wobbles end in a clatter, and only when the shared cooldown has run
            // out.
            if (b.wobbleTimer <= 0.0f && gClatterCooldown <= 0.0f && Random() <= 32767) {
                Sound(kSoundClatter, p->startCentre);
                gClatterCooldown = 0.1f + 0.2f * static_cast<float>(Random()) / 65536.0f;
            }
        } else if (!placed && chance > static_cast<float>(Random()) / 65536.0f) {
            b.wobbleTimer = 0.2f;
            // The divisor keeps the result in 0 to 5, since 65535 / 10923 is just under 6.
            b.wobbleAxis = static_cast<uint8_t>(Random() / 10923);
        }
        if (b.wobbleTimer > 0.0f) {
            const float f = b.wobbleTimer / 0.2f;
            const int32_t angle = static_cast<int32_t>(GizmoBuildIt_WobbleAngle(pose, b.wobbleAxis, f));
            if (b.wobbleAxis < 2)
                RyMtxPreRotateX(pose, angle);
            else if (b.wobbleAxis < 4)
                RyMtxPreRotateY(pose, angle);
            else
                RyMtxPreRotateZ(pose, angle);
            // A small hop along with the tilt, highest in the middle of the wobble and zero at its
            // ends.
            pose[13] += RySinAngle(static_cast<int32_t>(f * 32768.0f)) * 0.05f * p->hopScale;
        }
        if (noObjectMatrices)
            std::memcpy(b.currentMatrix, pose, sizeof pose);
        else if (!placed)
            b.object->SetMatrix(pose);
    }
}

// Plays the piles as a looping preview in builder mode: wait, build at a steady pace, hold the
// result, then reset and hide. It takes no builder, pays no reward and leaves cauldron piles out.
void GizmoBuildIt_BuilderPlayUpdate(GizmoManager* manager, WorldInfo*, float dt)
{
    if (!manager || gBuilderMode != 1)
        return;
    if (gClatterCooldown > 0.0f)
        gClatterCooldown -= dt;
    ForEachPile(manager, [&](GizmoBuildIt* p) {
        if (p->Count() == 0 || (p->buildFlags & kBuildItCauldron))
            return;
        auto& bricks = p->pieces->entries;
        if (p->state == 1) {
            p->timer -= dt;
            if (p->timer < 0.0f) {
                p->Reset(GizmoManager_GetLevel(manager));
                p->flags &= ~kGizmoVisible;
            }
        } else if (p->state == 0 && p->assembling) {
            const bool first = p->timer == p->pieceTime;
            p->timer -= dt;
            if (p->timer <= 0.0f) {
                if (p->placedCount < p->Count())
                    std::memcpy(bricks[p->placedCount].currentMatrix, bricks[p->placedCount].endMatrix,
                                sizeof(float) * 16);
                ++p->placedCount;
                if (p->placedCount >= p->Count()) {
                    p->state = 1;
                    p->timer = 2.0f;
                    p->assembling = 0;
                } else {
                    p->timer = p->pieceTime = kBuildItFlight;
                }
            } else if (first && p->placedCount < p->Count()) {
                Burst(bricks[p->placedCount].currentMatrix + 12);
            }
        }
        // Must run before the flying brick is posed, because it writes the start pose into that
        // brick too, as it counts as loose.
        GizmoBuildIt_Wobble(p, dt, true);
        if (!p->assembling) {
            p->timer -= dt;
            if (p->timer < 0.0f) {
                p->timer = 0.0f;
                if (p->state == 0)
                    p->assembling = 1;
            }
        } else {
            GizmoBuildIt_PoseFlyingBrick(p, false, 2, 2000000.0f);
        }
    });
}

// Knocks a pile back to unbuilt. The reward flag is untouched, so a pile that has paid does not
// pay again for being rebuilt.
void GizmoBuildIt_Scatter(GizmoBuildIt* p, bool bursts, bool keepQuarters)
{
    if (!p || !p->animSet || p->Count() == 0)
        return;
    const int32_t n = p->Count();
    int32_t keep = 0;
    if (keepQuarters) {
        const float f = static_cast<float>(p->placedCount) / static_cast<float>(n);
        // Rounds progress down to a quarter of the pile: of 20 bricks with 11 placed, 0.55 keeps
        // 10. Integer division rounds further, so 3 of 10 keeps 2.
        keep = f < 0.25f ? 0 : f < 0.5f ? n / 4 : f < 0.75f ? n / 2 : n * 3 / 4;
    }
    p->flags |= kGizmoVisible;
    auto& bricks = p->pieces->entries;
    if (bursts)
        for (int32_t i = 0; i < p->placedCount && i < n; ++i)
            Burst(bricks[static_cast<size_t>(i)].endMatrix + 12);
    if (p->animSet)
        GameAnimSet_ForEachObjectCall(p->animSet, 1);
    // Bricks below keep are not touched and stay where they were placed.
    for (int32_t i = keep; i < n; ++i) {
        GizBuildItItem& b = bricks[static_cast<size_t>(i)];
        std::memcpy(b.currentMatrix, b.startMatrix, sizeof b.currentMatrix);
        Show(b.object, 1);
        if (b.object)
            b.object->SetMatrix(b.startMatrix);
    }
    p->timer = p->pieceTime = kBuildItFlight;
    p->placedCount = static_cast<uint8_t>(keep);
    p->assembling = 0;
    p->state = 0;
}

void GizmoBuildIt_GetStandPoint(BuildItCharacter* ch, float* stand, float* face)
{
    // Without a pile or bricks the outputs are left unwritten, so callers with uninitialised
    // arrays must check first.
    GizmoBuildIt* p = ch ? ch->actionObject : nullptr;
    if (!p || p->Count() == 0)
        return;
    const int32_t n = p->Count();
    const int32_t at = p->placedCount < n - 1 ? p->placedCount : n - 1;
    const int32_t size = p->groupSize ? p->groupSize : 1;
    // Rounds down to the first brick of the group: with groups of 4, brick 6 gives 4, and bricks 4
    // to 7 are averaged. The builder therefore holds one place for a whole group.
    const int32_t base = at / size * size;
    float avg[3] = {};
    int32_t count = 0;
    auto& bricks = p->pieces->entries;
    for (int32_t i = base; i < base + size && i < n; ++i, ++count)
        for (int32_t k = 0; k < 3; ++k)
            avg[k] += bricks[static_cast<size_t>(i)].startMatrix[12 + k];
    // The count is at least 1, because the group contains the clamped index.
    for (float& v : avg)
        v /= static_cast<float>(count);
    // Halfway between the group and the middle of the pile, on the ground plane only; the height
    // stays the group's.
    avg[0] = (avg[0] + p->startCentre[0]) * 0.5f;
    avg[2] = (avg[2] + p->startCentre[2]) * 0.5f;
    const float* e = bricks[static_cast<size_t>(at)].endMatrix + 12;
    const float d[2] = {avg[0] - e[0], avg[2] - e[2]};
    // The floor of 0.1 avoids a division by zero when the bricks start right above or below their
    // end.
    const float len = std::fmax(0.1f, std::sqrt(d[0] * d[0] + d[1] * d[1]));
    if (stand) {
        // Steps back by the body radius, away from the brick's end position, so the loose bricks
        // lie between the builder and the place being built.
        stand[0] = avg[0] + d[0] / len * ch->bodyRadius;
        stand[1] = avg[1];
        stand[2] = avg[2] + d[1] / len * ch->bodyRadius;
    }
    if (face)
        std::memcpy(face, e, sizeof(float) * 3);
}

void GizmoBuildIt_GetUsePoint(BuildItCharacter* character, float* stand, float* face)
{
    GizmoBuildIt_GetStandPoint(character, stand, face);
}

int32_t Character_BuildItMove(BuildItCharacter* ch)
{
    float stand[3];
    // Needed before the stand point is read, as the call below would leave it unset without
    // bricks.
    if (!ch || !ch->actionObject || ch->actionObject->Count() == 0)
        return 1;
    GizmoBuildIt_GetStandPoint(ch, stand, nullptr);
    // Speed is three times the distance left, so it eases in: half a unit away gives 1.5. The
    // vertical speed is not touched.
    ch->moveVelocity[0] = 3.0f * (stand[0] - ch->position[0]);
    ch->moveVelocity[2] = 3.0f * (stand[2] - ch->position[2]);
    return 1;
}

float GizmoBuildIt_GetBuildAnimSpeed(const BuildItCharacter* ch)
{
    if (!ch)
        return 1.0f;
    if (ch->playerControlled && ch->fastBuild)
        return 3.0f;
    const GizmoBuildIt* p = ch->actionObject;
    if (!p || p->Count() == 0)
        return 1.0f;
    // The same factor that divides the flight time in GizmoBuildIt_NextFlightTime, so the
    // animation quickens along with the bricks.
    return 1.0f + static_cast<float>(PaceK(p->placedCount, ch->buildSpeedCount, p->Count())) / 10.0f;
}

void Character_StopBuildItAction(BuildItCharacter* ch, bool finished)
{
    // A character that has already moved on to another action is left alone.
    if (ch && gBuildItActionId >= 0 && ch->action == gBuildItActionId)
        EndAction(ch, finished);
}

void Character_DrawBuildItBrick(BuildItCharacter* ch, bool drawMirror, int32_t axis, float coordinate)
{
    GizmoBuildIt* p = ch ? ch->actionObject : nullptr;
    if (p && p->assembling && p->state == 0 && p->Count() > 0)
        GizmoBuildIt_PoseFlyingBrick(p, drawMirror, axis, coordinate);
}

void BuildIt_DrawEffects(CharacterInstance* c, int32_t mirror)
{
    // Bounded by both arrays, since the builder slots stop at 8.
    for (int32_t i = 0; c && i < kMaxPlayers && i < 8; ++i)
        if (PlayerSlots[i] == c)
            Character_DrawBuildItBrick(gBuildItPlayers[i], mirror != 0, c->mirrorAxis, c->reflectionPlane);
}

void Character_BuildItHit(BuildItCharacter* ch)
{
    // A fast builder is not interrupted; others lose the bricks above the last full quarter.
    if (ch && ch->action == gBuildItActionId && !ch->fastBuild && ch->actionObject)
        GizmoBuildIt_Scatter(ch->actionObject, true, true);
}

void GizmoBuildIt_SpawnShine(GizmoBuildIt* p)
{
    if (!p || !p->pieces || !gGizmoBuildIt.shine)
        return;
    // The last argument is random, from 7 to just under 9, so the bricks do not shine in step.
    for (GizBuildItItem& b : p->pieces->entries)
        if (b.object)
            gGizmoBuildIt.shine(b.endMatrix, b.object, 7.0f + 2.0f * static_cast<float>(Random()) / 65536.0f);
}

void GizmoBuildIt_BuilderDrawBricks(GizmoManager* manager)
{
    if (!manager || gBuilderMode != 1)
        return;
    void* held[2] = {};
    Gizmo_BuilderHeld(&held[0], &held[1]);
    ForEachPile(manager, [&](GizmoBuildIt* p) {
        if ((p->flags & kGizmoVisible) || p->Count() == 0)
            return;
        // A pile being held in the editor is not drawn here.
        if (p->builderRecord && (p->builderRecord == held[0] || p->builderRecord == held[1]))
            return;
        // Starts at the brick in flight, so placed bricks are left out.
        for (int32_t i = p->placedCount; i < p->Count(); ++i) {
            GizBuildItItem& b = p->pieces->entries[static_cast<size_t>(i)];
            if (b.object)
                Gizmo_DrawLit(b.object, b.currentMatrix);
        }
    });
}

void GizmoBuildIt_PushCharactersAway(BuildItCharacter* builder, GizmoBuildIt* p)
{
    if (!builder || !p || p->Count() == 0)
        return;
    auto& bricks = p->pieces->entries;
    float centre[3], lo[3], hi[3];
    float radius = 0.0f;
    // Clears either the box of the single loose brick nearest the builder or the whole area of the
    // start poses.
    if (p->buildFlags & kBuildItPushNearest) {
        const GizBuildItItem* nearest = &bricks.front(); // also for a builder farther than any bound
        float best = 1e9f;
        for (const GizBuildItItem& b : bricks) {
            const float dx = b.startMatrix[12] - builder->centrePoint[0], dz = b.startMatrix[14] - builder->centrePoint[2];
            if (dx * dx + dz * dz < best) {
                best = dx * dx + dz * dz;
                nearest = &b;
            }
        }
        std::memcpy(centre, nearest->startMatrix + 12, sizeof centre);
        float boxMin[3] = {}, boxMax[3] = {};
        // A brick that draws nothing has no bounds, so nobody is pushed.
        if (!ObjectBounds(nearest->object, &radius, boxMin, boxMax))
            return;
        for (int32_t k = 0; k < 3; ++k) {
            lo[k] = centre[k] + boxMin[k];
            hi[k] = centre[k] + boxMax[k];
        }
    } else {
        std::memcpy(centre, p->startCentre, sizeof centre);
        float ex = 0.0f, ez = 0.0f;
        for (const GizBuildItItem& b : bricks) {
            // Takes the larger distance on either side, so the box is even about the centre and
            // holds every start position.
            ex = std::fmax(ex, std::fabs(b.startMatrix[12] - centre[0]));
            ez = std::fmax(ez, std::fabs(b.startMatrix[14] - centre[2]));
        }
        lo[0] = centre[0] - ex;
        hi[0] = centre[0] + ex;
        // The box has no height here; it lies flat at the start centre.
        lo[1] = hi[1] = centre[1];
        lo[2] = centre[2] - ez;
        hi[2] = centre[2] + ez;
        // Reaches the corners of the box: half sizes of 3 and 4 give 5.
        radius = std::sqrt(ex * ex + ez * ez);
    }
    // Everyone but the builder is shoved out of the region at full strength.
    CharacterInstance* self = builder->character;
    Characters_ApplyAreaEffect(centre, radius, lo, hi, nullptr, &self, self ? 1 : 0, 1.0f, 0);
}
