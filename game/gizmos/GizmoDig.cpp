/*
 * Runs spots that characters dig up or repair stroke by stroke. Character_UpdateDig finds a spot,
 * starts the action and raises the spot's strokesDone; the manager's PostUpdate turns that count
 * into movement, either by blending separate pieces or by driving the animation set, and pays the
 * reward once at the end. Reset derives the pieces, centres and radii from the spot or its donor,
 * so donors have to be linked before it runs. Progress is saved by position in the gizmo list.
 * Lookups by level work only once the type has been registered.
 */
#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/specials/KuboSpecial.h"

#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/gizmos/GizmoLitDraw.h"
#include "game/gizmos/GizmoMatrixBlend.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/pickups/StudValues.h"
#include "game/gizmos/GizmoValueSpill.h"
#include "game/levels/EffectSlots.h"
#include "game/characters/GroundProbe.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSfx.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>
#include <new>

// A negative actionDigIt switches Character_UpdateDig off, and negative entries in animFix are
// skipped when a repair animation is picked.
DigIds gDigIds = {};
// Not owned here. WorkedByPlayer scans this table to keep two players off one spot; null entries
// are allowed.
DigCharacter* gDigPlayers[8] = {};
// Stays -1 until registration, and ManagerOf answers null for as long as it does.
int32_t GizmoDig_TypeId = -1;

namespace {
constexpr float kNoGround = kNoGroundHeight;
constexpr float kDefaultRadius = 0.7071f;
constexpr float kMinStroke = 0.2f;
// Seconds before the end of a stroke in which a press asks for another one.
constexpr float kQueueWindow = 1.5f;

// Visits the spots in list order, which the progress code relies on for its indices. The next
// gizmo is read after the callback returns, so a callback must not delete the spot it is given.
template <typename F>
void ForEachSpot(GizmoManager* manager, F&& f)
{
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* d = dynamic_cast<GizmoDig*>(g))
            f(d);
}

// Limited to 0..65535, the range Pick counts on. Pick divides by 65535 / n + 1 so that the largest
// draw stays inside the list: for n = 3 the divisor is 21846 and 65535 gives index 2.
uint32_t Random() { return (GizmoDig_Random()) & 0xFFFF; }

// A random index of a list of n, spread as the game's draws are.
int32_t Pick(int32_t n) { return n > 0 ? static_cast<int32_t>(Random() / (65535u / static_cast<uint32_t>(n) + 1u)) : 0; }

// The level's ground below a point probed from above.
float Ground(const float* point)
{
    // The result can be kNoGround, so a caller has to compare it before using it as a height.
    return Character_GetGroundHeight(nullptr, point, 2.0f, gGroundProbeSettings.levelSurfaceMask);
}

GizmoManager* ManagerOf(WorldInfo* level)
{
    GizmoSys* sys = level ? GizmoWorld_GizmoSys(level) : nullptr;
    return sys && GizmoDig_TypeId >= 0 ? GizmoSys_GetManager(sys, GizmoDig_TypeId) : nullptr;
}

void Copy3(float* to, const float* from) { std::memcpy(to, from, sizeof(float) * 3); }

// The particle type an entry of the game's effect table names, -1 for none or a visual effect.
int32_t EffectParticle(int32_t entry)
{
    if (entry < 0 || entry >= kEffectSlots)
        return -1;
    // The table also holds visual effects, whose index is not a particle type, so the flag has to
    // be tested along with the index.
    const EffectRef ref = gEffectSlots[entry];
    return ref.index != kEffectNone && !(ref.flags & kEffectRefVfx) ? ref.index : -1;
}

// The two particle lists, filled from the effect table at the first use.
struct EffectList {
    std::vector<int32_t> types;
    float rate = 0.0f;
};
// The lists keep the particle types found at the first use. After the effect table changes,
// GizmoDig_ForgetEffectLists has to clear this, or the old types stay in use.
bool gListsFilled = false;
EffectList gDigList, gFixList;

void FillLists()
{
    if (gListsFilled)
        return;
    gListsFilled = true;
    auto type = EffectParticle;
    gDigList.types.clear();
    // Repeats act as weights for an even pick. Of the 16 entries, 42 and 43 fill six each, so
    // either comes up about 6 times in 16 and the other four about once each.
    for (int32_t i = 0; i < 6; ++i)
        gDigList.types.push_back(type(42));
    for (int32_t i = 0; i < 6; ++i)
        gDigList.types.push_back(type(43));
    for (int32_t e : {48, 52, 53, 49})
        gDigList.types.push_back(type(e));
    gDigList.rate = 25.0f;
    gFixList.types.assign(3, type(46));
    gFixList.rate = 5.0f;
}

void SpawnReward(GizmoDig* d)
{
    float at[3];
    // The reward appears where the finished work stands, not where it began.
    for (int32_t i = 0; i < 3; ++i)
        at[i] = d->endCentre[i] + d->rewardOffset[i];
    // The spot's studs (and a rolled heart) with its two reward parameters.
    Gizmo_SpawnValueAt(d, static_cast<uint64_t>(d->rewardValue), Pickups_RollHeartDrop(), at, nullptr,
                       static_cast<uint16_t>(d->rewardParamA), static_cast<uint16_t>(d->rewardParamB));
}

// Closes a spot and pays its reward at most once, though PostUpdate calls it on every frame after
// the end. A spot without pieces is paid only when playing is true. The bits are set even when
// there is nothing to pay.
void CompleteOnce(GizmoDig* d, bool playing)
{
    if (d->digState & kDigCompleted)
        return;
    if ((d->HasPieces() || playing) && d->rewardValue && !(d->digState & kDigRewardGiven))
        SpawnReward(d);
    d->digState |= kDigRewardGiven | kDigCompleted;
}
} // namespace

// ---- the spot ----------------------------------------------------------------

GizmoDig::~GizmoDig()
{
    // The spot owns its set. A donor's set is only borrowed through the pieces and is not
    // destroyed here.
    if (animSet)
        GameAnimSet_Destroy(animSet);
    animSet = nullptr;
}

// 0 means at the start and 2 at the end. The play state is refreshed first, so the answer fits the
// set's present time; a spot without a set reads as being at the start.
int32_t GizmoDig::SetState() const
{
    if (!animSet)
        return 0;
    GameAnimSet_UpdatePlayState(animSet);
    return animSet->state;
}

// An inactive spot answers 0 unless force is set. Pieces are judged by progress and other spots by
// their set's state. With 5 strokes needed and progress at 2.5, the three outputs are 0, 1 and 0.
uint32_t GizmoDig::GetOutput(int32_t index, int32_t force)
{
    if (!force && !IsOn())
        return 0;
    const bool withPieces = HasPieces();
    const float full = static_cast<float>(requiredStrokes);
    switch (index) {
    case 0:
        // The exact comparison works because PostUpdate sets progress to the full count once it
        // gets there.
        return withPieces ? progress == full : SetState() == 2;
    case 1:
        return withPieces ? progress > 0.0f : SetState() != 0;
    case 2:
        return withPieces ? progress == 0.0f : SetState() == 0;
    default:
        return 0;
    }
}

const char* GizmoDig::GetOutputName(int32_t index)
{
    // The order has to match the cases in GetOutput.
    static const char* const kNames[3] = {"AtEnd", "NotAtStart", "AtStart"};
    return index >= 0 && index < 3 ? kNames[index] : nullptr;
}

// Switching off keeps the strokes. Switching on from off starts the work over, while a call on a
// spot that is already active changes nothing and so cannot wipe progress.
void GizmoDig::SetActive(int32_t on)
{
    if (!on) {
        flags &= ~kGizmoActive;
        if (animSet)
            GameAnimSet_ForEachObjectCall(animSet, (flags & kGizmoVisible) ? 1 : 0);
        return;
    }
    if (flags & kGizmoActive)
        return;
    if (animSet)
        GameAnimSet_Reset(animSet);
    flags |= kGizmoActive;
    digState &= ~kDigComplete;
    // Only a spot with this flag can pay its reward again after being switched on; for others the
    // two bits survive and CompleteOnce stays closed.
    if (spotFlags & kDigPiecesHidden)
        digState &= ~(kDigRewardGiven | kDigCompleted);
    strokesDone = 0;
    progress = 0.0f;
    if (animSet)
        GameAnimSet_ForEachObjectCall(animSet, 0);
}

void GizmoDig::SetVisible(int32_t on)
{
    SetFlag(kGizmoVisible, on);
    // Pieces that are not hidden are drawn one at a time by Draw, so the set's own objects get 0
    // here whatever is asked for.
    if (animSet)
        GameAnimSet_ForEachObjectCall(animSet, HasPieces() && !(spotFlags & kDigPiecesHidden) ? 0 : on);
}

void GizmoDig::BuildPieces(WorldInfo*)
{
    pieces.clear();
    // A donor's set comes before the spot's own. The pieces then point at objects that belong to
    // the donor, which is why OnGizmoRemoved has to drop them.
    GameAnimSet* source = donor && donor->animSet ? donor->animSet : animSet;
    if (source)
        GizmoDig_ListPieces(source, &pieces);
    for (DigPiece& p : pieces)
        std::memcpy(p.currentMatrix, p.startMatrix, sizeof p.currentMatrix);
}

// Returns the spot to its unworked state and measures it again. The centres fall back to the
// gizmo's position and are replaced when there are pieces. It reads donor, spotFlags and
// standPoint, so these have to be set before the call.
void GizmoDig::Reset(WorldInfo* level)
{
    flags |= kGizmoVisible | kGizmoActive;
    standRadius = workRadius = kDefaultRadius;
    strokesDone = 0;
    progress = 0.0f;
    digState &= ~(0x08u | kDigRewardGiven | kDigCompleted | kDigHighlighted);
    const bool keep = (spotFlags & kDigKeepStandPoint) != 0;
    float filePoint[3];
    Copy3(filePoint, standPoint);
    Copy3(startCentre, position);
    Copy3(endCentre, position);
    if (!keep)
        Copy3(standPoint, position);
    BuildPieces(level);
    if (HasPieces()) {
        // First index 0 is the box around the pieces' start places, 1 the box around their end
        // places.
        float lo[2][3], hi[2][3];
        for (int32_t k = 0; k < 3; ++k)
            for (int32_t s = 0; s < 2; ++s) {
                // The boxes start inside out so that the first piece sets both sides.
                lo[s][k] = 1e30f;
                hi[s][k] = -1e30f;
            }
        for (const DigPiece& p : pieces)
            for (int32_t k = 0; k < 3; ++k) {
                // Elements 12 to 14 of a matrix are its translation.
                lo[0][k] = std::fmin(lo[0][k], p.startMatrix[12 + k]);
                hi[0][k] = std::fmax(hi[0][k], p.startMatrix[12 + k]);
                lo[1][k] = std::fmin(lo[1][k], p.endMatrix[12 + k]);
                hi[1][k] = std::fmax(hi[1][k], p.endMatrix[12 + k]);
            }
        for (int32_t k = 0; k < 3; ++k) {
            // The middle of the box, not the mean of the pieces: places at x = 0, 1 and 10 give 5.
            startCentre[k] = (lo[0][k] + hi[0][k]) * 0.5f;
            endCentre[k] = (lo[1][k] + hi[1][k]) * 0.5f;
        }
        // Half the diagonal of a square on the wider ground side, so the circle reaches its
        // corners. A spread of 4 by 2 gives 4 * 0.7071 = 2.83, and a tight heap still gets 0.5.
        workRadius = std::fmax(0.5f, std::fmax(hi[0][0] - lo[0][0], hi[0][2] - lo[0][2]) * kDefaultRadius);
        const float ground = Ground(startCentre);
        // Without ground below, the height is halfway between the start and end centres.
        startCentre[1] = ground != kNoGround ? ground : (startCentre[1] + endCentre[1]) * 0.5f;
    }
    if (!keep) {
        Copy3(standPoint, startCentre);
        standRadius = workRadius;
    } else {
        // A kept stand point also decides the reach: workRadius takes standRadius, which was set
        // to the default above, however far the pieces spread.
        Copy3(standPoint, filePoint);
        workRadius = standRadius;
    }
    digState &= ~kDigComplete;
    zoneIndex = static_cast<int16_t>(GizmoDig_ZoneOf(level, position));
}

// Fields are read in file order, so a value that is no longer used must still be consumed or
// everything after it shifts. From version 23 on, neither name nor position is read here.
bool GizmoDig::LoadData(WorldInfo*, int32_t v)
{
    if (v < 20) {
        // A raw name without a terminator ends at 15 characters.
        GizmoFile_ReadBytes(name, 16);
        name[15] = 0;
        GizmoFile_ReadVec3(position);
    } else if (v < 23) {
        GizmoFile_ReadString(name);
        GizmoFile_ReadVec3(position);
    }
    if (v >= 17) {
        GizmoFile_ReadVec3(standPoint);
        standRadius = kDefaultRadius;
    }
    scale = GizmoFile_ReadFloat();
    spotFlags = GizmoFile_ReadU32();
    objects = GizmoFile_ReadObjectRef(false);
    if (animSet)
        for (const GizmoObjectRef& o : objects)
            GizmoDig_AddSetObject(animSet, o, name);
    animSpeed = GizmoFile_ReadFloat();
    if (v >= 22)
        GizmoFile_ReadString(donorName);
    // Older files carry a float here that nothing uses; reading it keeps the stream in step.
    if (v < 20)
        GizmoFile_ReadFloat();
    // An unused byte, for which SaveData writes 0.
    GizmoFile_ReadS8();
    rewardValue = GizmoFile_ReadS16();
    rewardParamA = GizmoFile_ReadS16();
    rewardParamB = GizmoFile_ReadS16();
    GizmoFile_ReadVec3(rewardOffset);
    rewardSpread = GizmoFile_ReadFloat();
    GizmoFile_ReadString(soundName);
    // The name is looked up once at load. With no name the index is -1, and PostUpdate plays a
    // sound only from 0 up.
    digSound = static_cast<int16_t>(soundName[0] ? GameSfx_FindSample(soundName) : -1);
    // Before version 21 both counts are 16 bits wide and are cut to a byte; later files hold the
    // required count alone in one byte. A stroke count read here lasts until the next Reset.
    if (v < 21) {
        requiredStrokes = static_cast<uint8_t>(GizmoFile_ReadS16());
        strokesDone = static_cast<uint8_t>(GizmoFile_ReadS16());
    } else {
        requiredStrokes = static_cast<uint8_t>(GizmoFile_ReadS8());
    }
    if (v > 17)
        mode = GizmoFile_ReadS16();
    return v > 19;
}

// Writes the layout that LoadData reads for version 23 and later, so the two have to change
// together. The strokes done are left out, since they belong to the progress data.
bool GizmoDig::SaveData(WorldInfo*)
{
    GizmoFile_WriteVec3(standPoint);
    GizmoFile_WriteFloat(scale);
    GizmoFile_WriteU32(spotFlags);
    GizmoFile_WriteObjectRef(objects, false);
    GizmoFile_WriteFloat(animSpeed);
    GizmoFile_WriteString(donorName);
    GizmoFile_WriteS8(0);
    GizmoFile_WriteS16(rewardValue);
    GizmoFile_WriteS16(rewardParamA);
    GizmoFile_WriteS16(rewardParamB);
    GizmoFile_WriteVec3(rewardOffset);
    GizmoFile_WriteFloat(rewardSpread);
    GizmoFile_WriteString(soundName);
    GizmoFile_WriteS8(static_cast<int8_t>(requiredStrokes));
    GizmoFile_WriteS16(mode);
    return true;
}

bool GizmoDig::GetPosition(float* out)
{
    if (!out)
        return true;
    // The set's average position is preferred; the gizmo's own position stands in when there is no
    // set or it gives no average.
    if (!(animSet && GameAnimSet_GetAveragePosition(animSet, out, 2, 1, 1, 0) == 1))
        Copy3(out, position);
    return true;
}

// ---- the manager -------------------------------------------------------------

GizmoManager* GizmoDigManager_Create(WorldInfo*) { return new (std::nothrow) GizmoDigManager(); }

GizmoBase* GizmoDigManager::NewGizmo(WorldInfo* level, const float* position, uint16_t)
{
    auto* d = new (std::nothrow) GizmoDig();
    if (!d)
        return nullptr;
    // Dig objects keep no record of their own in the set.
    d->animSet = GameAnimSet_Create(level, 0);
    d->rewardSpread = GizmoDig_BuilderLevel(level) ? 12.0f : 1.75f;
    // This start centre lasts until Reset, which takes it from the gizmo's position again.
    if (position)
        Copy3(d->startCentre, position);
    return d;
}

// Makes the copy through CreateGizmo and then takes over the template's settings, including its
// donor, but no strokes or progress. A template of another type leaves the new spot with its
// defaults.
GizmoBase* GizmoDigManager::CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position, uint16_t,
                                       uint16_t angleY, uint16_t, int32_t)
{
    auto* from = dynamic_cast<GizmoDig*>(templateGizmo);
    auto* d = dynamic_cast<GizmoDig*>(CreateGizmo(this, level, position, angleY, 0));
    if (!d)
        return nullptr;
    if (from) {
        Copy3(d->standPoint, from->standPoint);
        std::memcpy(d->donorName, from->donorName, sizeof d->donorName);
        d->donor = from->donor;
        d->scale = from->scale;
        d->spotFlags = from->spotFlags;
        d->animSpeed = from->animSpeed;
        Copy3(d->rewardOffset, from->rewardOffset);
        d->rewardSpread = from->rewardSpread;
        d->rewardParamA = from->rewardParamA;
        d->rewardParamB = from->rewardParamB;
        d->mode = from->mode;
        d->requiredStrokes = from->requiredStrokes;
        d->digSound = from->digSound;
        d->rewardValue = from->rewardValue;
        std::memcpy(d->soundName, from->soundName, sizeof d->soundName);
        d->objects = from->objects;
    }
    // Has to follow the copying, because Reset builds the pieces from the donor and chooses the
    // stand point by spotFlags.
    d->Reset(level);
    return d;
}

void GizmoDigManager::Update(WorldInfo*, float)
{
    // Character_UpdateDig sets the highlight again while a player can use the spot, so it goes out
    // by itself once nobody does.
    ForEachSpot(this, [](GizmoDig* d) { d->digState &= ~kDigHighlighted; });
}

// Moves every spot that is on towards its stroke count. The count jumps by whole strokes while
// progress follows smoothly, at 3.3333 strokes a second for an animSpeed of 1, so one stroke takes
// about 0.3 seconds to show.
void GizmoDigManager::PostUpdate(WorldInfo*, float dt)
{
    const bool player = Players_FirstActive(&gPlayerTable) != nullptr;
    ForEachSpot(this, [&](GizmoDig* d) {
        if (!d->IsOn() || !d->animSet)
            return;
        const float full = static_cast<float>(d->requiredStrokes);
        if (!d->HasPieces()) {
            // A spot that needs no strokes counts as fully worked, which also avoids dividing by
            // zero.
            const float f = full > 0.0f ? static_cast<float>(d->strokesDone) / full : 1.0f;
            GizmoDig_MoveSet(d->animSet, f, d->animSpeed);
            if (d->SetState() == 2)
                CompleteOnce(d, true);
        } else {
            const float goal = std::fmin(static_cast<float>(d->strokesDone), full);
            // Taken before progress moves, so the jump to the end below happens just on the frame
            // that reaches the full count.
            const bool wasShort = d->progress < full;
            if (d->progress < goal) {
                d->progress = std::fmin(goal, d->progress + dt * d->animSpeed * 3.3333f);
                if (d->digSound >= 0)
                    GizmoDig_PlaySound(d->digSound, d->standPoint, d->soundParams);
            }
            const float whole = std::floor(d->progress);
            // Eases each stroke over a quarter sine, quick at first and slow at its end. With 4
            // strokes needed and progress at 1.5, the part is sin(45 degrees) = 0.707 and f is
            // 1.707 / 4 = 0.43.
            const float s = std::sin((d->progress - whole) * 1.5707964f);
            const float f = full > 0.0f ? std::fmin(1.0f, (whole + s) / full) : 1.0f;
            const bool shown = (d->flags & kGizmoVisible) && !(d->spotFlags & kDigPiecesHidden);
            for (DigPiece& p : d->pieces) {
                // Blended from the fixed start and end each frame, so rounding does not build up
                // in the current matrix.
                Gizmo_BlendMatrix(p.startMatrix, p.endMatrix, f, p.currentMatrix);
                if (shown && p.object)
                    p.object->SetMatrix(p.currentMatrix);
            }
            if (d->progress >= full) {
                d->progress = full;
                // The last stroke leaves a shown set's objects at their end.
                if (wasShort && shown) {
                    for (DigPiece& p : d->pieces)
                        if (p.object)
                            p.object->SetMatrix(p.endMatrix);
                    GameAnimSet_JumpToEnd(d->animSet);
                }
                CompleteOnce(d, false);
            }
        }
        if (player && (d->flags & kGizmoActive) && !(d->digState & kDigComplete) && !GizmoDig_IsFinished(d))
            GizmoDig_EmitWorkEffects(d, dt);
    });
}

void GizmoDigManager::Draw(WorldInfo* level, float)
{
    ForEachSpot(this, [&](GizmoDig* d) {
        if (!(d->flags & kGizmoVisible) || (d->flags & kGizmoObjectsParam))
            return;
        // A negative zone means the spot is tied to none and is drawn regardless of which zones
        // show.
        if (d->zoneIndex >= 0 && !GizmoDig_ZoneShown(level, d->zoneIndex))
            return;
        for (const DigPiece& p : d->pieces)
            if (p.object)
                Gizmo_DrawLit(p.object, p.currentMatrix);
    });
}

// One entry per spot in six items: active, visible, reward given, completed, strokes done and
// complete. The strokes need a byte, the others a bit. Without spots the result is null, which
// saving and loading both accept.
GizmoProgress* GizmoDigManager::CreateProgress(WorldInfo*)
{
    int32_t n = 0;
    ForEachSpot(this, [&](GizmoDig*) { ++n; });
    if (n <= 0)
        return nullptr;
    auto* progress = new (std::nothrow) GizmoProgress(6);
    if (!progress)
        return nullptr;
    for (int32_t i = 0; i < 6; ++i)
        if (progress->items[i]) {
            if (i == 4)
                progress->items[i]->AllocBytes(n);
            else
                progress->items[i]->AllocBits(n);
        }
    return progress;
}

namespace {
// Saving and loading touch all six items without further tests, so a shorter or partly allocated
// progress is turned down as a whole.
bool SixItems(const GizmoProgress* p)
{
    if (!p || p->count < 6)
        return false;
    for (int32_t i = 0; i < 6; ++i)
        if (!p->items[i])
            return false;
    return true;
}
} // namespace

void GizmoDigManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!SixItems(progress))
        return;
    GizmoDig_ProgressDefaults(level, progress);
    // The index is the spot's place in the list and nothing else identifies it, so loading depends
    // on the same spots in the same order.
    int32_t i = 0;
    ForEachSpot(this, [&](GizmoDig* d) {
        progress->items[0]->SetBit(i, (d->flags & kGizmoActive) != 0);
        progress->items[1]->SetBit(i, (d->flags & kGizmoVisible) != 0);
        progress->items[2]->SetBit(i, (d->digState & kDigRewardGiven) != 0);
        progress->items[3]->SetBit(i, (d->digState & kDigCompleted) != 0);
        progress->items[4]->SetByte(i, d->strokesDone);
        progress->items[5]->SetBit(i, (d->digState & kDigComplete) != 0);
        ++i;
    });
}

void GizmoDigManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    const bool have = SixItems(progress);
    int32_t i = 0;
    ForEachSpot(this, [&](GizmoDig* d) {
        // Comes before the saved values because it clears strokes, progress and most of the bits
        // restored below. Without usable progress the spots simply end up reset.
        d->Reset(level);
        if (have) {
            d->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
            d->SetFlag(kGizmoVisible, progress->items[1]->GetBit(i));
            auto bit = [&](uint32_t b, int32_t on) { d->digState = on ? (d->digState | b) : (d->digState & ~b); };
            bit(kDigRewardGiven, progress->items[2]->GetBit(i));
            bit(kDigCompleted, progress->items[3]->GetBit(i));
            d->strokesDone = progress->items[4]->GetByte(i);
            bit(kDigComplete, progress->items[5]->GetBit(i));
            // Progress starts level with the count, so the pieces appear where they were left
            // instead of playing the earlier strokes again.
            d->progress = static_cast<float>(d->strokesDone);
        }
        ++i;
    });
}

// Links donors in one pass and resets in a second, since a reset reads the donor and a donor may
// come later in the list.
void GizmoDigManager::EndLoad(WorldInfo* level)
{
    ForEachSpot(this, [&](GizmoDig* d) {
        d->donor = nullptr;
        // A name that leads back to the spot itself gives no donor.
        if (d->donorName[0])
            if (auto* g = dynamic_cast<GizmoDig*>(GizmoSys_FindManagedGizmo(gizmoSys, -1, d->donorName)); g != d)
                d->donor = g;
    });
    ForEachSpot(this, [&](GizmoDig* d) { d->Reset(level); });
}

void GizmoDigManager::OnGizmoRemoved(GizmoBase* gizmo)
{
    ForEachSpot(this, [&](GizmoDig* d) {
        // The pieces point at objects of the donor's set, so they go with it. The spot has no
        // pieces until a later Reset builds them from its own set.
        if (d->donor != gizmo)
            return;
        d->donor = nullptr;
        d->pieces.clear();
    });
}

void GizmoDig_ProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    if (!progress)
        return;
    // The first two items are active and visible, which are on for a fresh spot; reward,
    // completion and strokes start at 0.
    for (int32_t i = 0; i < progress->count; ++i)
        if (progress->items[i])
            progress->items[i]->SetAll(i < 2 ? 1 : 0);
}

void GizmoDig_RegisterType(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "GizDig", "", GizmoDigManager_Create);
    descriptor->hooks.resetProgress = GizmoDig_ProgressDefaults;
    descriptor->hooks.flags = 0x380;
    // Lookups through ManagerOf need this index to find the manager.
    GizmoDig_TypeId = static_cast<int32_t>(typeIndex);
}

void GizDig_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoDig_RegisterType(typeIndex, descriptor);
}

GizmoDig* GizmoDig_FindByName(WorldInfo* level, const char* name)
{
    GizmoManager* m = ManagerOf(level);
    return m && name ? dynamic_cast<GizmoDig*>(GizmoManager::FindGizmo(m, name)) : nullptr;
}

// Gives the end centre for a spot with pieces, since Reset has already worked it out. Returns 0
// and no usable point when there is neither a set nor an average.
int32_t GizmoDig_GetWorkPoint(GizmoDig* spot, float* out)
{
    if (!spot || !out)
        return 0;
    if (spot->HasPieces()) {
        Copy3(out, spot->endCentre);
        return 1;
    }
    if (!spot->animSet)
        return 0;
    // Where the set's objects stand now (frame choice 3: their current time).
    return GameAnimSet_GetAveragePosition(spot->animSet, out, 3, 1, 1, 0) == 1 ? 1 : 0;
}

int32_t GizmoDig_IsFinished(GizmoDig* spot)
{
    // No spot counts as finished, so a caller waiting for the end does not wait forever.
    if (!spot)
        return 1;
    if (spot->HasPieces())
        return spot->progress >= static_cast<float>(spot->requiredStrokes) ? 1 : 0;
    return spot->SetState() == 2 ? 1 : 0;
}

// Makes a spot at the donor's place. The donor may be a gizmo of another type; the cast then
// leaves donor null and the pieces come from the new spot's own set.
GizmoDig* GizmoDig_CreateFor(WorldInfo* level, const char* prefix, GizmoBase* donor)
{
    GizmoManager* m = ManagerOf(level);
    if (!m || !donor)
        return nullptr;
    auto* d = dynamic_cast<GizmoDig*>(GizmoManager::CreateGizmo(m, level, donor->position, donor->angleY, 1));
    if (!d)
        return nullptr;
    d->donor = dynamic_cast<GizmoDig*>(donor);
    GizmoSys_MakeUniqueName(m->gizmoSys, "", prefix ? prefix : "dig", d->name, sizeof d->name);
    d->Reset(level);
    return d;
}

GizmoDig* GizmoDig_CreateForGizmo(WorldInfo* level, const char* prefix, GizmoBase* donor)
{
    return GizmoDig_CreateFor(level, prefix, donor);
}

void GizmoDig_ForgetEffectLists()
{
    gListsFilled = false;
    gDigList = EffectList{};
    gFixList = EffectList{};
}

// Scatters particles around a working spot. A point and radius are chosen first, then the effect
// list by mode. Digging emits at most one burst per call and stops there; fixing may start an
// emitter and then goes on to the centre effect on every call.
void GizmoDig_EmitWorkEffects(GizmoDig* d, float dt)
{
    if (!d)
        return;
    FillLists();
    const EffectList* list = d->mode == kDigModeDig ? &gDigList : d->mode == kDigModeFix ? &gFixList : nullptr;
    float centre[3];
    Copy3(centre, d->position);
    float radius = 0.0f;
    if (d->HasPieces()) {
        // Three draws to find a piece with an object that is not refused. If none turns up, the
        // spot's position is used with a radius of 0.
        for (int32_t tries = 0; tries < 3; ++tries) {
            const DigPiece& p = d->pieces[static_cast<size_t>(Pick(static_cast<int32_t>(d->pieces.size())))];
            if (p.refused || !p.object)
                continue;
            const float* m = p.currentMatrix;
            // Takes the centre of the piece's sphere from its own space to the world, through the
            // rows of the current matrix.
            for (int32_t k = 0; k < 3; ++k)
                centre[k] = p.sphere[0] * m[k] + p.sphere[1] * m[4 + k] + p.sphere[2] * m[8 + k] + m[12 + k];
            radius = p.sphere[3];
            break;
        }
    } else if (!(d->animSet && GameAnimSet_GetBounds(d->animSet, centre, nullptr, &radius, 3, 1, 0, 0x21) != 0)) {
        return;
    }
    if (!list)
        return;
    const bool placed = (d->spotFlags & kDigPlaced) != 0;
    // A placed spot emits exactly at its start centre, without the random offset or the ground
    // probe.
    if (placed)
        Copy3(centre, d->startCentre);
    if (Rand_RateCount(list->rate, dt) > 0) {
        float at[3];
        bool emit = true;
        if (placed) {
            Copy3(at, d->startCentre);
        } else {
            // The distance is spread evenly over the radius, not over the area, so the points lie
            // denser near the centre.
            const float distance = static_cast<float>(Random()) / 65535.0f * radius;
            const float out[3] = {0.0f, 0.0f, distance};
            float v[3];
            RyVecRotateY(v, out, static_cast<int32_t>(Random()));
            for (int32_t k = 0; k < 3; ++k)
                at[k] = centre[k] + v[k];
            // Probes from 1 above the point, so that ground slightly higher than the centre is
            // still found; a point with no ground emits nothing.
            const float probe[3] = {at[0], at[1] + 1.0f, at[2]};
            at[1] = Ground(probe);
            emit = at[1] != kNoGround;
        }
        if (emit && !list->types.empty()) {
            const int32_t type = list->types[static_cast<size_t>(Pick(static_cast<int32_t>(list->types.size())))];
            if (d->mode == kDigModeDig) {
                at[1] += 0.05f;
                Particles_EmitAt(type, at, 1, 0, 0);
                return;
            }
            int16_t handle = -1;
            Particles_StartEmitterAt(&handle, type, at, 1);
        }
        if (d->mode == kDigModeDig)
            return;
    } else if (d->mode == kDigModeDig) {
        return;
    }
    const int32_t centreType = EffectParticle(47);
    if (centreType >= 0)
        Particles_EmitAngled(centreType, centre, 30, dt, 0, 0, nullptr);
}

// Covers spots that are invisible but have pieces, in builder mode 1. Those whose record a builder
// holds are passed over; a null record is never taken as held.
void GizmoDig_UpdateBuilderEffects(GizmoManager* manager, WorldInfo*, float dt)
{
    if (!manager || GizmoDig_BuilderMode() != 1)
        return;
    void* held[2] = {};
    Gizmo_BuilderHeld(&held[0], &held[1]);
    ForEachSpot(manager, [&](GizmoDig* d) {
        if ((d->flags & kGizmoVisible) || !d->HasPieces())
            return;
        if (d->builderRecord && (d->builderRecord == held[0] || d->builderRecord == held[1]))
            return;
        GizmoDig_EmitWorkEffects(d, dt);
    });
}

// ---- the character side ----------------------------------------------------

float Character_GetDigSpeed(const DigCharacter* ch) { return ch && ch->player && ch->matchingTool ? 3.0f : 1.0f; }

float Character_GetStrokeTime(const DigCharacter* ch)
{
    // A 1.2 second animation takes 0.4 seconds for a player with the matching tool, whose speed is
    // 3. One of 0.3 seconds would take 0.1 and is raised to 0.2.
    return ch ? std::fmax(kMinStroke, ch->animLength / Character_GetDigSpeed(ch)) : kMinStroke;
}

int32_t Character_PickFixAnim(DigCharacter* ch)
{
    int32_t have[4];
    int32_t n = 0;
    // Leaves out the animation now playing so that a stroke does not repeat it. If no other is
    // valid, the current one stays.
    for (int32_t a : gDigIds.animFix)
        if (a >= 0 && (a != ch->actionAnim))
            have[n++] = a;
    if (n == 0)
        return ch->actionAnim;
    return have[Pick(n)];
}

namespace {
bool WorkedByPlayer(const GizmoDig* d, const DigCharacter* self)
{
    // Only characters in the player table count here, so others working the same spot do not block
    // it.
    for (const DigCharacter* p : gDigPlayers)
        if (p && p != self && p->action == gDigIds.actionDigIt && p->actionObject == d)
            return true;
    return false;
}

void Sound(int32_t id, const float* at)
{
    GameSfx_Play(id, at, 0);
}
void Rumble(DigCharacter* ch, int32_t strength)
{
    DigCharacter_Rumble(ch, strength);
}
// The dig hints' ids are not named, so the work marks no hint.
void Hint(int32_t) {}
void Blend(DigCharacter* ch)
{
    DigCharacter_CameraBlend(ch, 1.0f);
}
// The two earth effects, at a point ahead of the character.
void SpadeEffects(const DigCharacter* ch, const float* at)
{
    // The offset is turned by the character's facing, so the earth flies ahead of them whichever
    // way they look.
    const float ahead[3] = {0.1f, 0.0f, 0.2f};
    float v[3];
    RyVecRotateY(v, ahead, ch->facing);
    const float p[3] = {at[0] + v[0], at[1] + v[1], at[2] + v[2]};
    Effect_SpawnSlot(44, p);
    Effect_SpawnSlot(45, p);
}

// Ends the action but leaves the spot's strokes alone, so the work can be taken up again where it
// stopped.
void Leave(DigCharacter* ch)
{
    ch->action = gDigIds.actionNone;
    ch->actionObject = nullptr;
    ch->actionPhase = 0;
    Blend(ch);
}

bool CanWork(const DigCharacter* ch, const GizmoDig* d)
{
    return d->mode == kDigModeDig ? ch->canDig : d->mode == kDigModeFix ? ch->canFix : false;
}
} // namespace

// Handles one character for one frame in three cases: working on a spot, in the action with no
// spot, or free to find and start one. The first two return before the search, so a spot is not
// changed in the middle of the work.
void Character_UpdateDig(WorldInfo* level, DigCharacter* ch, float dt)
{
    const DigIds& ids = gDigIds;
    if (!ch || ids.actionDigIt < 0 || ch->blockedType)
        return;
    // Last frame's value, kept so that the tool is taken out once on arrival and not on every
    // frame nearby.
    const bool wasNear = ch->nearDig;
    ch->nearDig = false;
    if (ch->action == ids.actionDigIt && ch->actionObject) {
        GizmoDig* d = ch->actionObject;
        if (!CanWork(ch, d)) {
            Leave(ch);
            return;
        }
        if (d->mode == kDigModeFix) {
            Hint(kDigHintFix);
            Hint(kDigHintFix2);
            Sound(kDigSoundFix, d->endCentre);
            for (int32_t n = Rand_RateCount(5.0f, dt); n > 0; --n)
                Rumble(ch, 1);
        } else if (ch->animHasEvents) {
            Hint(ch->spadeAbility ? kDigHintSpade : kDigHintDig);
            if (ch->spadeInEvent) {
                Sound(kDigSoundSpadeIn, ch->toolPoint);
                Rumble(ch, 2);
                SpadeEffects(ch, ch->toolPoint);
            }
            if (ch->spadeOutEvent) {
                Sound(kDigSoundSpadeOut, ch->toolPoint);
                Rumble(ch, 1);
                // The level's dig object effect is not named: the spade's own effects are all there is.
            }
        }
        // Tested before any new stroke is counted, so the last stroke is followed by one more call
        // that closes the spot. If the character leaves in between, the check on the candidate
        // further down marks it complete.
        if (d->strokesDone >= d->requiredStrokes) {
            if (ch->player)
                DigCharacter_Jolt(ch);
            Sound(kDigSoundDone, d->position);
            Rumble(ch, 2);
            d->digState |= kDigComplete;
            Hint(d->mode == kDigModeFix ? kDigHintFix : kDigHintDig);
            Leave(ch);
            return;
        }
        const float stroke = Character_GetStrokeTime(ch);
        // Bit 0 of actionPhase says the stroke timer is loaded, bit 1 that a further stroke was
        // asked for.
        if (!(ch->actionPhase & 1)) {
            ch->actionPhase |= 1;
            ch->actionTime = stroke;
        }
        ch->actionTime -= dt;
        // With animation events a stroke counts when the spade comes out; without them it counts
        // when the timer ends below. The two conditions exclude each other, so no stroke counts
        // twice.
        if (ch->animHasEvents && ch->spadeOutEvent && d->strokesDone < d->requiredStrokes)
            ++d->strokesDone;
        if (ch->pressed && ch->actionTime < kQueueWindow)
            ch->actionPhase |= 2;
        if (ch->actionTime <= 0.0f) {
            if (!ch->animHasEvents && d->strokesDone < d->requiredStrokes)
                ++d->strokesDone;
            // A press queued in time or a held button carries the work on; otherwise the character
            // leaves after this stroke.
            if (!(ch->actionPhase & 2) && !ch->held) {
                Leave(ch);
                return;
            }
            // Back to a loaded timer with the request used up, so the next stroke needs a new
            // press or a held button.
            ch->actionPhase = 1;
            ch->actionTime = stroke;
            if (d->mode == kDigModeFix)
                ch->actionAnim = Character_PickFixAnim(ch);
        }
        return;
    }
    // An action without a spot has nothing to count, so it just runs out its time.
    if (ch->action == ids.actionDigIt) {
        ch->actionTime -= dt;
        if (ch->actionTime <= 0.0f)
            Leave(ch);
        return;
    }
    if (ch->builderPlaying || !ch->onGround || ch->inSearch || (!ch->canDig && !ch->canFix))
        return;
    GizmoManager* manager = ManagerOf(level);
    // Searches only while the use slot is free; otherwise the candidate already set is used.
    if (ch->useFree && manager) {
        GizmoDig* best = nullptr;
        float bestD = 1.0e6f;
        ForEachSpot(manager, [&](GizmoDig* d) {
            if (!CanWork(ch, d) || !d->IsOn() || (d->digState & kDigComplete) || WorkedByPlayer(d, ch))
                return;
            const float r = d->workRadius * ((d->spotFlags & kDigScaledRadius) ? d->scale : 1.0f);
            // Feet and eyes both have to be within r of the start centre's height. With r = 1 and
            // the centre at 0, feet at 0 and eyes at 0.6 pass, but eyes at 1.2 do not.
            const float foot = ch->position[1], eye = ch->position[1] + ch->eyeHeight;
            if (eye < d->startCentre[1] - r || eye > d->startCentre[1] + r || foot < d->startCentre[1] - r ||
                foot > d->startCentre[1] + r)
                return;
            const float dx = ch->position[0] - d->startCentre[0], dz = ch->position[2] - d->startCentre[2];
            const float dist = std::sqrt(dx * dx + dz * dz);
            // The reach grows by the character's hang distance. The nearest spot wins, and of two
            // equally near the earlier in the list stays.
            if (dist <= r + ch->hangDistance && dist < bestD) {
                bestD = dist;
                best = d;
            }
        });
        ch->useCandidate = best;
    }
    GizmoDig* d = ch->useCandidate;
    if (!d)
        return;
    // Marks a spot whose last stroke was counted just as its worker left.
    if (d->strokesDone >= d->requiredStrokes)
        d->digState |= kDigComplete;
    ch->nearDig = true;
    if (!wasNear) {
        ch->toolOut = true;
        DigCharacter_TakeOutTool(ch, d->mode == kDigModeDig ? (ch->canDig ? 0x100u : 0u) : 0x200u);
    }
    // Other characters take out their tool near a spot, but from here on only a player able to act
    // goes on to highlight and start it.
    if (!ch->player || !ch->mayAct)
        return;
    d->digState |= kDigHighlighted;
    // Tested again because the candidate may not come from this frame's search.
    if (!ch->pressed || (d->digState & kDigComplete) || WorkedByPlayer(d, ch))
        return;
    ch->action = ids.actionDigIt;
    ch->actionAnim = d->mode == kDigModeDig ? ids.animSpadeDig : Character_PickFixAnim(ch);
    ch->actionObject = d;
    // Zero makes the next update load the timer for the first stroke.
    ch->actionPhase = 0;
    if (d->mode == kDigModeDig)
        SpadeEffects(ch, ch->position);
    Blend(ch);
}

// Steers a working character: it turns them to the end centre and keeps them off the start centre.
// Returns 0 when there is no spot, leaving the movement untouched.
int32_t DigAction_Move(DigCharacter* ch)
{
    GizmoDig* d = ch ? ch->actionObject : nullptr;
    if (!d)
        return 0;
    const float dx = d->endCentre[0] - ch->position[0], dz = d->endCentre[2] - ch->position[2];
    // A half turn is 32768 units, so dx = 1 and dz = 0 give 16384. The step through int32_t lets
    // negative angles wrap: -16384 becomes 49152. Standing exactly on the centre gives no
    // direction, so the facing is kept.
    if (!ch->lockFacing && (dx != 0.0f || dz != 0.0f))
        ch->facing = static_cast<uint16_t>(static_cast<int32_t>(std::atan2(dx, dz) * (32768.0f / 3.14159265f)));
    const float sx = ch->position[0] - d->startCentre[0], sz = ch->position[2] - d->startCentre[2];
    // From 0.3 outwards the character stands still to work. Closer in, they move backwards,
    // against their facing, at speed 1 until they are clear of the centre.
    if (std::sqrt(sx * sx + sz * sz) >= 0.3f) {
        if (d->mode == kDigModeDig || d->mode == kDigModeFix)
            ch->moveVelocity[0] = ch->moveVelocity[2] = 0.0f;
    } else {
        const float a = static_cast<float>(ch->facing) * (3.14159265f / 32768.0f);
        ch->moveVelocity[0] = -std::sin(a);
        ch->moveVelocity[2] = -std::cos(a);
    }
    return 1;
}
