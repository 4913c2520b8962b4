/*
 * Runs gizmos whose loose pieces are put together while a caster is present, moving from idle
 * through building and settling to finished, and then pay out a reward. Each frame the manager's
 * PostUpdate calls Update on its gizmos, which advances the timer, lets UpdateState choose the
 * state and then handles pieces, sounds and particles. The piece list is ordered: the first
 * placedCount pieces count as standing, and piece i is shown by copy i of the group. Reset derives
 * poses and spawned copies from the state, flags and placedCount, so these must be set before it
 * runs. Loading, cloning and placement changes end by rebuilding the pieces, once the points and
 * the animation set are filled in.
 */
#include "game/gizmos/GizmoSpellIt.h"
#include "game/gizmos/Sparkles.h"

#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/extras/Extras.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "game/sound/GameSfx.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/StudValues.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"

#include <cmath>
#include <cstring>
#include <new>

SpellItOptions gSpellItOptions;
const float SpellItWobble[kSpellItWobbleCount] = {0.01f, 0.05f, 0.01f, 1.0f};
// Stays -1 until GizSpellIt_Register stores the index this type was given.
int32_t gGizmoSpellItType = -1;

namespace {
// Bits of the one progress byte kept for each gizmo. SaveProgress and LoadProgress must agree on
// them, so changing a value alters the meaning of progress already stored.
constexpr uint8_t kProgressFinished = 0x01, kProgressActive = 0x02, kProgressVisible = 0x04, kProgressReward = 0x08;
constexpr uint64_t kExtraFastBuild = 0x800000;
// Height of the float pivot above the end position when the gizmo has no pivot of its own.
constexpr float kFloatRaise = 0.35f;
constexpr float kSettleTime = 0.6f;
// Number of gizmos that could glint in the last PostUpdate; the next one uses it as the range for
// its random pick.
int32_t gGlintCount = 0; // carried over frames and levels

float GameTime() { return GizmoSpellIt_Clock(); }

// Visits the manager's gizmos of this type in list order and skips others; a null manager visits
// nothing. The next link is read after the callback returns, so the callback must not unlink or
// destroy the gizmo it is given.
template <typename F>
void ForEachSpellIt(GizmoManager* m, F&& f)
{
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* s = dynamic_cast<GizmoSpellIt*>(g))
            f(s);
}

void ReadPoint(float* p)
{
    GizmoFile_ReadVec3(p);
    p[3] = 1.0f;
}

// Every piece at its end pose when placed, else at its start, still, seen now.
void PosePieces(GizmoSpellIt* s)
{
    int32_t i = 0;
    for (SpellItPiece* p = s->pieces.First(); p; p = CSListHeader<SpellItPiece>::Next(p), ++i) {
        const float* from = i < s->placedCount ? p->endMatrix : p->startMatrix;
        std::memcpy(p->currentMatrix, from, sizeof p->currentMatrix);
        std::memcpy(p->previousMatrix, from, sizeof p->previousMatrix);
        std::memset(p->velocity, 0, sizeof p->velocity);
        std::memset(p->previousVelocity, 0, sizeof p->previousVelocity);
        p->timeStamp = GameTime();
    }
}

// Gives the spawned copies back but keeps the sources, so SpawnGroup can fill the same slots
// again. Calling it twice does no harm, as released slots are null.
void ReleaseGroup(GizmoSpellIt* s)
{
    SpellItSpecialGroup& g = s->group;
    for (int32_t i = 0; g.copies && i < g.count; ++i) {
        if (g.copies[i])
            g.copies[i]->ReleaseInstance();
        g.copies[i] = nullptr;
    }
    g.spawned = false;
    // Pieces only borrow their object from the group, so the pointers must go together with the
    // copies.
    for (SpellItPiece* p = s->pieces.First(); p; p = CSListHeader<SpellItPiece>::Next(p))
        p->object = nullptr;
}

// Fills only the empty slots, so copies that already exist are kept. The group counts as spawned
// even if there was no level or special system to take instances from; Reset will then not try
// again until ReleaseGroup clears the mark.
void SpawnGroup(GizmoSpellIt* s, WorldInfo* level)
{
    SpellItSpecialGroup& g = s->group;
    for (int32_t i = 0; g.copies && i < g.count; ++i)
        if (!g.copies[i] && g.sources[i] && level && level->specialSystem)
            g.copies[i] = SpecialSystem_GetInstance(level->specialSystem, g.sources[i], nullptr, 0);
    g.spawned = true;
}

// Frees the two arrays, not the instances they point to, so ReleaseGroup has to run first or the
// copies can no longer be reached. Assigning an empty group clears the pointers and the count.
void FreeGroup(SpellItSpecialGroup& g)
{
    RyMemFree(0, g.sources);
    RyMemFree(0, g.copies);
    g = SpellItSpecialGroup{};
}

// Extras_MaskFlags takes the 64-bit mask as two halves, low word first.
bool FlagOn(uint64_t bits) { return Extras_MaskFlags(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)) != 0; }

GizmoManager* MakeManager(WorldInfo* level) { return GizmoSpellItManager_Create(level); }
} // namespace

int32_t GizmoSpellIt_GlintCount() { return gGlintCount; }
void GizmoSpellIt_ResetGlintCount() { gGlintCount = 0; }

GizmoSpellIt::GizmoSpellIt() = default;

GizmoSpellIt::~GizmoSpellIt()
{
    // Must come first: it walks both the pieces and the copies array, which are freed below.
    ReleaseGroup(this);
    // Each piece is unlinked before it is destroyed, so the list never points at freed memory. The
    // memory comes from the game's allocator, hence the explicit destructor call and RyMemFree in
    // place of delete.
    while (SpellItPiece* p = pieces.First()) {
        pieces.Unlink(p);
        p->~SpellItPiece();
        RyMemFree(0, p);
    }
    GameAnimSet_Destroy(animSet);
    animSet = nullptr;
    FreeGroup(group);
}

// Starts the four points at the gizmo's own position, so the position must be set before this is
// called. The fourth component is 1 because these are points, not directions.
void GizmoSpellIt::SetDefaults(WorldInfo* level)
{
    const float p[4] = {position[0], position[1], position[2], 1.0f};
    for (float* point : {startPosition, endPosition, swirlCentre, floatPivot})
        std::memcpy(point, p, sizeof p);
    targetPiece = -1;
    reservedFraction = 1.0f;
    swirlTop = 1.3f;
    swirlBottom = 0.7f;
    swirlOuter = 0.5f;
    swirlInner = 0.01f;
    pileRadius = 0.7f;
    reservedFactor = 1.0f;
    buildTime = 5.0f;
    releaseShare = 0.4f;
    releaseRate = 0.8f;
    cameraDistanceScale = 1.0f;
    rewardValue = 1000;
    reservedDistance = GizmoSpellIt_WideSpread(level) ? 12.0f : 1.75f;
    reservedByte = 100;
    options = 0x00F8;
    swirlMode = 1;
    landingSound = 1;
    hopTimer = 1.0f;
}

// A gizmo that is off reports 0 on every output unless force is set. Output 1 covers settling as
// well as building, so it stays up until output 0 takes over.
uint32_t GizmoSpellIt::GetOutput(int32_t index, int32_t force)
{
    if (!IsOn() && !force)
        return 0;
    if (index == 0)
        return state == kSpellItFinished ? 1 : 0;
    if (index == 1)
        return state == kSpellItBuilding || state == kSpellItSettling ? 1 : 0;
    return 0;
}

const char* GizmoSpellIt::GetOutputName(int32_t index)
{
    return index == 0 ? "Finished" : index == 1 ? "Building" : nullptr;
}

// The flag is written before anything else because Reset spawns copies only for an active gizmo. A
// call that doesn't change the flag stops there, so a build in progress is not thrown away by
// switching on twice.
void GizmoSpellIt::SetActive(int32_t on)
{
    const bool was = (flags & kGizmoActive) != 0;
    SetFlag(kGizmoActive, on);
    if (was == (on != 0))
        return;
    if (on) {
        // With this option the reward can be paid again after each switch from off to on;
        // otherwise it is paid once.
        if (options & kSpellItRearmReward)
            rewardGiven = 0;
        Collapse(0);
        Reset(manager ? manager->context : nullptr);
    } else {
        ReleaseGroup(this);
    }
}

// Showing an inactive gizmo only records the flag, while hiding is passed on to the copies and the
// set in any case.
void GizmoSpellIt::SetVisible(int32_t on)
{
    SetFlag(kGizmoVisible, on);
    if (on && !(flags & kGizmoActive))
        return;
    SpellItSpecialGroup& g = group;
    for (int32_t i = 0; g.copies && i < g.count; ++i)
        if (g.copies[i])
            g.copies[i]->SetVisible(on);
    GameAnimSet_ForEachObjectCall(animSet, on);
}

// Rebuilds the poses from the key matrices each time, so the shift below never adds up over
// repeated resets. PosePieces must follow the matrix work, since it copies from the start and end
// matrices.
void GizmoSpellIt::Reset(WorldInfo* level)
{
    timer = 0.0f;
    targetPiece = -1;
    humVolume = 0.0f;
    if (PieceCount() > 0) {
        if (options & kSpellItStartAtAverage)
            std::memcpy(startPosition, averageStart, 3 * sizeof(float));
        if (options & kSpellItEndAtAverage)
            std::memcpy(endPosition, averageEnd, 3 * sizeof(float));
        for (SpellItPiece* p = pieces.First(); p; p = CSListHeader<SpellItPiece>::Next(p)) {
            std::memcpy(p->startMatrix, p->keyStartMatrix, sizeof p->startMatrix);
            std::memcpy(p->endMatrix, p->keyEndMatrix, sizeof p->endMatrix);
            // Moves the finished shape as a whole so that its average lies on endPosition. With an
            // average x of 2 and an end x of 5, each end matrix moves by 3 and the pieces keep
            // their distances from each other.
            if (!(options & kSpellItEndAtAverage))
                for (int32_t c = 0; c < 3; ++c)
                    p->endMatrix[12 + c] += endPosition[c] - averageEnd[c];
        }
    }
    // This and the float pivot read endPosition, so they have to come after the average may have
    // replaced it.
    if (options & kSpellItSwirlAtEnd)
        std::memcpy(swirlCentre, endPosition, sizeof swirlCentre);
    if (!(options & kSpellItFloat)) {
        std::memcpy(floatPivot, endPosition, sizeof floatPivot);
        floatPivot[1] += kFloatRaise;
    }
    PosePieces(this);
    // A finished gizmo needs no loose copies and an inactive one must not hold any. If the group
    // is already spawned, pieces that have no object are just linked to their copies.
    if (state != kSpellItFinished && (flags & kGizmoActive) && !group.spawned) {
        SpawnGroup(this, level);
        ShowPieces();
    } else {
        LinkPieces();
    }
    autoBuild = 0;
}

void GizmoSpellIt::OnLevelStarted(int32_t)
{
    for (SpellItPiece* p = pieces.First(); p; p = CSListHeader<SpellItPiece>::Next(p))
        p->timeStamp = 0.0f;
}

// Pairs piece i with copy i and leaves existing links alone. Pieces past the group's count stay
// without an object.
void GizmoSpellIt::LinkPieces()
{
    int32_t i = 0;
    for (SpellItPiece* p = pieces.First(); p; p = CSListHeader<SpellItPiece>::Next(p), ++i)
        if (!p->object && group.copies && i < group.count)
            p->object = group.copies[i];
}

bool GizmoSpellIt::AutoBuilding() const { return autoBuild && gSpellItOptions.altMode; }

// Entering the current state again does nothing, so the timer runs on. Any real change restarts
// the timer from 0, which is what the settling test in UpdateState measures from.
void GizmoSpellIt::SetState(uint32_t newState)
{
    if (newState == state)
        return;
    timer = 0.0f;
    if (newState == kSpellItSettling) {
        settleTime = kSettleTime;
        // UpdateState gets here once every piece is placed, so this snaps them all exactly onto
        // their end matrices.
        PosePieces(this);
        landed = 0;
    } else if (newState == kSpellItFinished || newState == kSpellItBuilding) {
        GizmoSpellIt_HintSeen("SPELLIT_POS");
        GizmoSpellIt_HintDone("SPELLIT_NEG");
        if (newState == kSpellItFinished) {
            targetPiece = -1;
            if (options & kSpellItHideWhenFinished)
                SetVisible(0);
        } else {
            releasedCount = 0;
        }
    }
    // Assigned last, so calls made above, such as SetVisible, still see the old state.
    state = newState;
}

// Takes at most one transition per call. Update returns early for a gizmo with no pieces;
// otherwise 0 placed of 0 would count as a complete build.
void GizmoSpellIt::UpdateState(float)
{
    const bool caster = GizmoSpellIt_CasterPresent(this);
    switch (state) {
    case kSpellItIdle:
        if (AutoBuilding() || caster)
            SetState(kSpellItBuilding);
        break;
    case kSpellItBuilding:
        // Once 40 % of the pieces (rounded half up) stand, the build completes on its own.
        if (!caster && !AutoBuilding() && static_cast<int32_t>(PieceCount() * 0.4f + 0.5f) > placedCount) {
            Collapse(1);
            return;
        }
        if (placedCount == PieceCount())
            SetState(kSpellItSettling);
        break;
    case kSpellItSettling:
        if (timer / settleTime >= 1.0f)
            SetState(kSpellItFinished);
        break;
    default:
        break;
    }
}

void GizmoSpellIt::Update(float dt)
{
    const float target = state == kSpellItBuilding || state == kSpellItSettling ? 1.0f : 0.0f;
    const bool resting = state == kSpellItIdle || state == kSpellItFinished;
    // The hum is handled before the checks that can end Update, so its volume still changes while
    // the gizmo is off or blocked. At rest, a volume under 0.01 snaps to 0 and is sent once; after
    // that this block is skipped.
    if (!(resting && humVolume <= 0.001f)) {
        float v = Math_LerpFrameScaled(humVolume, target, 2.0f);
        v = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
        if (resting && v < 0.01f)
            v = 0.0f;
        humVolume = v;
        GameSfx_PlayWithParams(255, position, humVolume, &humHandle);
    }
    if (!IsOn() || group.blocked || !animSet || PieceCount() == 0)
        return;
    // Doubling dt speeds up the timer, pieces, sounds and particles alike: a settle time of 0.6 is
    // over after 0.3 of normal time. The hum above keeps its usual pace.
    if (FlagOn(kExtraFastBuild))
        dt *= 2.0f;
    timer += dt;
    UpdateState(dt);
    UpdatePieces(dt);
    // Reads the state after UpdateState, so a change made this frame already picks the new branch.
    // Settling leaves sound phase 257 alone, while idle and finished clear every phase.
    switch (state) {
    case kSpellItBuilding:
        UpdateBuildSounds(dt);
        break;
    case kSpellItSettling:
        if (soundPhase != 257) {
            soundPhase = -1;
            soundCount = 0;
        }
        break;
    default:
        soundPhase = -1;
        soundCount = 0;
        break;
    }
    if (state == kSpellItFinished)
        return;
    EmitParticles(dt);
}

void GizmoSpellIt::FinishActions()
{
    ReleaseGroup(this);
    GizmoSpellIt_FinishSet(animSet);
    if (rewardGiven)
        return;
    // Marked before the value is checked, so a gizmo with no reward also counts as paid, and the
    // mark is saved with the progress.
    rewardGiven = 1;
    if (!rewardValue)
        return;
    const float at[3] = {endPosition[0] + rewardOffset[0], endPosition[1] + rewardOffset[1],
                         endPosition[2] + rewardOffset[2]};
    // Up, tilted by the tilt and turned by the heading.
    const float st = Angle_Sin16(rewardTilt), ct = Angle_Sin16(rewardTilt + 0x4000u);
    const float sh = Angle_Sin16(rewardHeading), ch = Angle_Sin16(rewardHeading + 0x4000u);
    float direction[3] = {st * sh, ct, st * ch};
    Pickups_SpawnValue(rewardValue, 0, 0, at, direction, -1, 1.0f, kPickupNoGround, nullptr, 0, 0);
}

// Reads a plain sequence with no field tags, so the order here, including the order inside the
// brace lists, is the file format and must match SaveData. Fields that depend on the version must
// be read or skipped exactly, or everything after them shifts.
bool GizmoSpellIt::LoadData(WorldInfo*, int32_t v)
{
    const bool old = v <= 2;
    if (old) {
        char text[16];
        GizmoFile_ReadBytes(text, 16);
        std::memset(name, 0, sizeof name);
        // Copies 15 of the 16 bytes so that the cleared buffer always keeps a terminating zero.
        std::memcpy(name, text, 15);
    }
    for (float* p : {firstPoint, startPosition, endPosition, swirlCentre, floatPivot})
        ReadPoint(p);
    objects = GizmoFile_ReadObjectRef(false);
    for (const GizmoObjectRef& o : objects)
        GizmoSpellIt_AddSetObject(animSet, o);
    reservedFraction = GizmoFile_ReadFloat();
    reservedFraction = reservedFraction < 0.0f ? 0.0f : reservedFraction > 1.0f ? 1.0f : reservedFraction;
    // Stored as a signed 16-bit number but used as unsigned: 40000 is in the file as -25536 and
    // the cast brings it back.
    rewardValue = static_cast<uint16_t>(GizmoFile_ReadS16());
    reservedByte = static_cast<uint8_t>(GizmoFile_ReadS8());
    cameraDistanceScale = GizmoFile_ReadFloat();
    secondReserved = GizmoFile_ReadFloat();
    for (float* f : {&swirlTop, &swirlBottom, &swirlOuter, &swirlInner, &pileRadius, &reservedFactor, &buildTime,
                     &releaseShare, &releaseRate})
        *f = GizmoFile_ReadFloat();
    swirlMode = GizmoFile_ReadS8();
    if (old) {
        // The length is a signed byte, so a negative one is treated as nothing to skip.
        const int8_t skip = GizmoFile_ReadS8();
        GizmoFile_Skip(skip > 0 ? skip : 0);
    }
    rewardTilt = static_cast<uint16_t>(GizmoFile_ReadS16());
    rewardHeading = static_cast<uint16_t>(GizmoFile_ReadS16());
    GizmoFile_ReadVec3(rewardOffset);
    reservedDistance = GizmoFile_ReadFloat();
    options = static_cast<uint16_t>(GizmoFile_ReadS16());
    // Older versions have no such byte, and the value set earlier stays.
    if (v >= 4)
        landingSound = GizmoFile_ReadU8() ? 1 : 0;
    reservedWord = GizmoFile_ReadS16();
    if (GizmoFile_ReadU8())
        GizmoFile_Skip(old ? 16 : 32); // a name block, not used
    // Needs the points and the objects added to the set above.
    BuildPieces();
    for (int32_t& id : effectIds)
        id = -1;
    // One old record is enough to make the manager's EndLoad move its gizmos.
    if (old)
        if (auto* m = dynamic_cast<GizmoSpellItManager*>(manager))
            m->oldFormatLoaded = 1;
    return v >= 2;
}

// Writes the layout LoadData reads for version 4 and up: no name in front, and a landing sound
// byte after the options.
bool GizmoSpellIt::SaveData(WorldInfo*)
{
    for (const float* p : {firstPoint, startPosition, endPosition, swirlCentre, floatPivot})
        GizmoFile_WriteVec3(p);
    GizmoFile_WriteObjectRef(objects, false);
    GizmoFile_WriteFloat(reservedFraction);
    GizmoFile_WriteS16(static_cast<int16_t>(rewardValue));
    GizmoFile_WriteS8(static_cast<int8_t>(reservedByte));
    GizmoFile_WriteFloat(cameraDistanceScale);
    GizmoFile_WriteFloat(secondReserved);
    for (float f : {swirlTop, swirlBottom, swirlOuter, swirlInner, pileRadius, reservedFactor, buildTime, releaseShare,
                    releaseRate})
        GizmoFile_WriteFloat(f);
    GizmoFile_WriteS8(static_cast<int8_t>(swirlMode));
    GizmoFile_WriteS16(static_cast<int16_t>(rewardTilt));
    GizmoFile_WriteS16(static_cast<int16_t>(rewardHeading));
    GizmoFile_WriteVec3(rewardOffset);
    GizmoFile_WriteFloat(reservedDistance);
    GizmoFile_WriteS16(static_cast<int16_t>(options));
    GizmoFile_WriteU8(landingSound);
    GizmoFile_WriteS16(static_cast<int16_t>(reservedWord));
    // Tells LoadData that no name block follows.
    GizmoFile_WriteU8(0);
    return true;
}

// Carries the template's points over to this instance, so that they sit around it as they sit
// around the template. The template itself returns at once, as its points are the source.
void GizmoSpellIt::OnPlacementChanged()
{
    GizmoBase* root = GizmoBase::GetRootTemplate(this);
    if (!root || root == this)
        return;
    if (objectLink && (objectLink->linkFlags & kObjectLinkMoved) && GizmoBase::QueryObjectState(this))
        return;
    auto* from = dynamic_cast<GizmoSpellIt*>(root);
    if (!from)
        return;
    if (animSet)
        GameAnimSet_PlaceAt(animSet, root->position, nullptr, position, angleX, angleY, AngleZ());
    // R = instance matrix × inverse(template matrix), applied to the template's four points.
    float mi[16], mt[16];
    Gizmo_MatrixFromAngles(mi, angleX, angleY, AngleZ());
    Gizmo_MatrixFromAngles(mt, root->angleX, root->angleY, root->AngleZ());
    const float* src[4] = {from->startPosition, from->endPosition, from->swirlCentre, from->floatPivot};
    float* dst[4] = {startPosition, endPosition, swirlCentre, floatPivot};
    // If both have the same angles, only the offset counts: with the template at x 10, its point
    // at x 12 and the instance at x 50, the instance's point lands at x 52.
    for (int32_t k = 0; k < 4; ++k) {
        // Into the template's frame (the rotation's inverse is its transpose), then out of the instance's.
        float d[3] = {src[k][0] - root->position[0], src[k][1] - root->position[1], src[k][2] - root->position[2]};
        float local[3];
        for (int32_t c = 0; c < 3; ++c)
            local[c] = d[0] * mt[c * 4 + 0] + d[1] * mt[c * 4 + 1] + d[2] * mt[c * 4 + 2];
        for (int32_t c = 0; c < 3; ++c)
            dst[k][c] = local[0] * mi[0 * 4 + c] + local[1] * mi[1 * 4 + c] + local[2] * mi[2 * 4 + c] + position[c];
        dst[k][3] = 1.0f;
    }
    // The set and the points have moved, so piece poses derived from them are out of date.
    BuildPieces();
}

// ---- the manager

void GizmoSpellItManager::PostUpdate(WorldInfo* level, float dt)
{
    const int32_t n = gGlintCount;
    // The + 1 keeps the result below n. For n = 3 the divisor is 21846, and the largest random
    // value, 65535, gives 2. The first frame after a reset has n = 0 and picks nothing.
    int32_t chosen = n > 0 ? static_cast<int32_t>((Game_Random() & 0xFFFF) / (65535 / n + 1)) : -1;
    int32_t count = 0;
    ForEachSpellIt(this, [&](GizmoSpellIt* s) {
        s->Update(dt);
        // Tested after Update, so a gizmo that finished this frame no longer qualifies. Each
        // eligible gizmo must raise count exactly once, on either path, since count is both its
        // index and the next frame's range.
        const bool eligible = gSpellItOptions.enabled && s->IsOn() &&
                              s->state != kSpellItFinished && !s->group.blocked;
        if (!eligible)
            return;
        if (chosen < 0 || chosen != count) {
            ++count;
            return;
        }
        const int32_t objects = GizmoSpellIt_SetObjectCount(s->animSet);
        // An empty set must stop here, as the count is a divisor below.
        if (objects <= 0) {
            chosen = -1;
        } else {
            const int32_t part = static_cast<int32_t>((Game_Random() & 0xFFFF) / (65535 / objects + 1));
            SpellItAnimObject o{};
            float centre[3], radius = 0.0f;
            const bool have = GizmoSpellIt_SetObject(s->animSet, part, &o) && o.special &&
                              GizmoSpellIt_PartSphere(o.special, centre, &radius);
            const bool used = s->state == kSpellItIdle && GizmoSpellIt_PlayerUsingPart(s, part);
            if (have && !used) {
                // The rate grows with the number of gizmos that share the single pick. With 4 of
                // them an idle part gets 4, and a part of one that is building or settling gets
                // 80.
                const float rate = s->state == kSpellItIdle ? static_cast<float>(n) : static_cast<float>(n) * 20.0f;
                Sparkles_SpellLetter(s, centre, radius, rate);
            }
            chosen = -1;
        }
        ++count;
    });
    gGlintCount = count;
    (void)level;
}

// Makes one item with a byte for each gizmo, filled as active and visible but neither finished nor
// rewarded. Returns null if there are no gizmos or the allocation failed; delete copes with a null
// or half-made object.
GizmoProgress* GizmoSpellItManager::CreateProgress(WorldInfo*)
{
    if (!gizmos.count)
        return nullptr;
    auto* progress = new (std::nothrow) GizmoProgress(1);
    if (!progress || !progress->items || !progress->items[0]) {
        delete progress;
        return nullptr;
    }
    progress->items[0]->AllocBytes(static_cast<int32_t>(gizmos.count));
    progress->items[0]->Fill(kProgressActive | kProgressVisible);
    return progress;
}

// Byte i belongs to the i-th gizmo of this type in list order, so LoadProgress must walk the same
// list in the same order. Building and settling are not stored and come back as idle. A finished,
// rewarded gizmo that is active but hidden gives 0x0B.
void GizmoSpellItManager::SaveProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!progress || progress->count < 1 || !progress->items[0])
        return;
    int32_t i = 0;
    ForEachSpellIt(this, [&](GizmoSpellIt* s) {
        uint8_t b = 0;
        b |= s->state == kSpellItFinished ? kProgressFinished : 0;
        b |= (s->flags & kGizmoActive) ? kProgressActive : 0;
        b |= (s->flags & kGizmoVisible) ? kProgressVisible : 0;
        b |= s->rewardGiven ? kProgressReward : 0;
        progress->items[0]->SetByte(i++, b);
    });
}

// Writes state and flags directly, not through SetState or SetActive, so hints, hiding and
// collapsing are not replayed. Without progress the gizmos keep their state but are still reset.
void GizmoSpellItManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    const bool have = progress && progress->count >= 1 && progress->items[0];
    int32_t i = 0;
    ForEachSpellIt(this, [&](GizmoSpellIt* s) {
        if (have) {
            const uint8_t b = progress->items[0]->GetByte(i);
            s->state = (b & kProgressFinished) ? kSpellItFinished : kSpellItIdle;
            s->SetFlag(kGizmoActive, b & kProgressActive);
            s->SetFlag(kGizmoVisible, b & kProgressVisible);
            s->rewardGiven = (b & kProgressReward) ? 1 : 0;
            // Must be set before Reset, which uses it to pose a finished gizmo's pieces at their
            // end and the others at their start.
            s->placedCount = static_cast<uint8_t>(s->state == kSpellItFinished ? s->PieceCount() : 0);
            if (s->state == kSpellItFinished)
                s->landed = 1;
        }
        s->Reset(level);
        ++i;
    });
}

// When an old record was loaded, moves each gizmo to its start position. The position is copied
// first, so SetPosition is not handed a pointer into the gizmo it changes.
void GizmoSpellItManager::EndLoad(WorldInfo*)
{
    if (oldFormatLoaded != 1)
        return;
    ForEachSpellIt(this, [&](GizmoSpellIt* s) {
        const float at[3] = {s->startPosition[0], s->startPosition[1], s->startPosition[2]};
        s->SetPosition(at);
    });
}

GizmoBase* GizmoSpellItManager::NewGizmo(WorldInfo* level, const float* at, uint16_t)
{
    auto* s = new (std::nothrow) GizmoSpellIt();
    if (!s)
        return nullptr;
    // Comes before SetDefaults, which places the gizmo's points at this position.
    if (at)
        std::memcpy(s->position, at, sizeof s->position);
    s->animSet = GameAnimSet_Create(level, 0);
    s->SetDefaults(level);
    return s;
}

// Creates a gizmo with defaults, then copies the template's settings and build state over them. A
// new setting has to be added to this list, or instances silently keep its default. Pieces and
// group are not copied, because sharing their pointers would have two gizmos release the same
// objects.
GizmoBase* GizmoSpellItManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float* at, uint16_t,
                                           uint16_t angleY, uint16_t, int32_t)
{
    auto* t = dynamic_cast<GizmoSpellIt*>(from);
    if (!t || !level)
        return nullptr;
    auto* s = dynamic_cast<GizmoSpellIt*>(CreateGizmo(this, level, at, angleY, 0));
    if (!s)
        return nullptr;
    s->targetPiece = t->targetPiece;
    std::memcpy(s->effectIds, t->effectIds, sizeof s->effectIds);
    s->reservedWord = t->reservedWord;
    s->state = t->state;
    for (int32_t k = 0; k < 4; ++k) {
        s->firstPoint[k] = t->firstPoint[k];
        s->startPosition[k] = t->startPosition[k];
        s->endPosition[k] = t->endPosition[k];
        s->swirlCentre[k] = t->swirlCentre[k];
        s->floatPivot[k] = t->floatPivot[k];
        s->averageStart[k] = t->averageStart[k];
        s->averageEnd[k] = t->averageEnd[k];
    }
    std::memcpy(s->floatFrame, t->floatFrame, sizeof s->floatFrame);
    s->timer = t->timer;
    s->settleTime = t->settleTime;
    s->reservedFraction = t->reservedFraction;
    s->swirlTop = t->swirlTop;
    s->swirlBottom = t->swirlBottom;
    s->swirlOuter = t->swirlOuter;
    s->swirlInner = t->swirlInner;
    s->pileRadius = t->pileRadius;
    s->reservedFactor = t->reservedFactor;
    s->buildTime = t->buildTime;
    s->releaseShare = t->releaseShare;
    s->releaseRate = t->releaseRate;
    s->secondReserved = t->secondReserved;
    s->cameraDistanceScale = t->cameraDistanceScale;
    s->rewardValue = t->rewardValue;
    s->rewardTilt = t->rewardTilt;
    s->rewardHeading = t->rewardHeading;
    std::memcpy(s->rewardOffset, t->rewardOffset, sizeof s->rewardOffset);
    s->reservedDistance = t->reservedDistance;
    s->placedCount = t->placedCount;
    s->reservedByte = t->reservedByte;
    s->options = t->options;
    s->rewardGiven = t->rewardGiven;
    s->releasedCount = t->releasedCount;
    s->swirlMode = t->swirlMode;
    s->spread = t->spread;
    s->landed = t->landed;
    s->landingSound = t->landingSound;
    s->hopTimer = t->hopTimer;
    s->objects = t->objects;
    // An instance's set holds copies of the template's objects of its own.
    if (t->animSet && s->animSet)
        GameAnimSet_CreateFromScene(t->animSet, s->animSet, nullptr, 0);
    // Runs last because it needs the filled set and the copied points.
    s->BuildPieces();
    return s;
}

uint32_t GizmoSpellItManager::DrawPreview(GizmoBase* gizmo, const float* at, int32_t ax, int32_t ay, int32_t az, float,
                                          int32_t colour, int32_t, int32_t)
{
    auto* s = dynamic_cast<GizmoSpellIt*>(gizmo);
    if (!s || !s->animSet || !at)
        return 0;
    // Alpha is the colour's top byte, so 0x80 there gives 128 / 255, about 0.5. The cast to
    // unsigned matters: shifting a negative colour would bring in the sign bits.
    const float alpha = static_cast<float>(static_cast<uint32_t>(colour) >> 24) / 255.0f;
    const bool drawn = GameAnimSet_TransformObjects(s->animSet, s->position, at, static_cast<uint16_t>(ax),
                                                    static_cast<uint16_t>(ay), static_cast<uint16_t>(az), 1.0f, 0,
                                                    alpha) != 0;
    return drawn ? 1 : 0;
}

// Compares addresses only and never reads through gizmo, so a pointer to a gizmo that may be gone
// can be checked.
bool GizmoSpellItManager::Contains(GizmoSpellItManager* m, GizmoBase* gizmo)
{
    for (GizmoBase* g = m && gizmo ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (g == gizmo)
            return true;
    return false;
}

// The first match in list order wins, though the walk still runs to the end. Null text finds
// nothing.
GizmoSpellIt* GizmoSpellItManager::FindByName(GizmoSpellItManager* m, const char* text)
{
    GizmoSpellIt* found = nullptr;
    if (text)
        ForEachSpellIt(m, [&](GizmoSpellIt* s) {
            if (!found && Gizmo_NameEquals(s->name, text))
                found = s;
        });
    return found;
}

GizmoManager* GizmoSpellItManager_Create(WorldInfo*) { return new (std::nothrow) GizmoSpellItManager(); }

// Fills in the same start value as CreateProgress, so a reset gizmo loads as idle, active, visible
// and with its reward unpaid. The byte array keeps its size.
void GizmoSpellIt_ResetProgress(WorldInfo*, GizmoProgress* progress)
{
    if (progress && progress->count >= 1 && progress->items[0])
        progress->items[0]->Fill(kProgressActive | kProgressVisible);
}

void GizSpellIt_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "GizSpellIt", "", MakeManager);
    descriptor->hooks.resetProgress = GizmoSpellIt_ResetProgress;
    descriptor->hooks.flags = 0x0380;
    gGizmoSpellItType = static_cast<int32_t>(typeIndex);
}
