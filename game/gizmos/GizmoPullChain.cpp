/*
 * Runs pull chains from placement to pull: file data, measuring, drawing, progress, and the
 * character action that uses them. chainFlags carries the state that these parts share.
 * Character_PullChainUpdate moves a chain through grab, hold and pull, PullChainAction_Move steers
 * the character beside it, and PostUpdate lets the chain spring back and frees it. amount changes
 * meaning on the way: animation frames during hold, a fraction of the full pull during pull and
 * spring. A weak character fails part way and lets go; a strong one sets kChainDown, which
 * GetOutput reports.
 */
#include "game/gizmos/GizmoPullChain.h"
#include "game/specials/KuboSpecial.h"
#include "game/specials/SpecialHookup.h"
#include "game/gizmos/GizmoLitDraw.h"

#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoGround.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/basics/GameMaths.h"
#include "game/levels/GameWorld.h"
#include "game/sound/GameSfx.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

int32_t gGizmoPullChainType = -1;

namespace {
PullChainStrengthHook gStrength = nullptr;

// The shared objects' names, in the order of the manager's pointers.
constexpr const char* kObjectNames[kChainObjects] = {"ChainBase", "Chain4", "Chain1", "Chain2", "Chain3"};
constexpr uint32_t kPhases = kChainInUse | kChainGrab | kChainHold | kChainPull;
constexpr uint32_t kDownBits = kChainDown | kChainDownGood | kChainDownBad;

// Visits the chains in list order, which the progress code uses as bit number. A return inside the
// visitor skips one chain and does not end the walk. The next link is read after the visit, so a
// visitor must not remove the chain it is given.
template <typename Visit>
void ForEachChain(GizmoManager* m, Visit visit)
{
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* c = dynamic_cast<GizmoPullChain*>(g))
            visit(c);
}

// Rotation about y, then the point.
void PlaceY(float* m, uint16_t angleY, const float* at)
{
    RyMtxSetIdentity(m);
    RyMtxRotateY(m, angleY);
    m[12] = at[0];
    m[13] = at[1];
    m[14] = at[2];
}

uint8_t FlagByte(uint32_t flags, uint32_t bit) { return (flags & bit) ? 1 : 0; }
} // namespace

void GizmoPullChain_SetStrengthHook(PullChainStrengthHook hook) { gStrength = hook; }

int32_t GizmoPullChain_Strength(WorldInfo* level, void* character) { return gStrength ? gStrength(level, character) : 1; }

// An inactive chain reports 0 on all outputs unless forced. Outputs 1 and 2 narrow down output 0;
// a pull by a character with type flag 0x200 and not 0x4 sets output 0 alone.
uint32_t GizmoPullChain::GetOutput(int32_t index, int32_t force)
{
    if (!(flags & kGizmoActive) && !force)
        return 0;
    const bool down = (chainFlags & kChainDown) != 0;
    switch (index) {
    case 0:
        return down ? 1 : 0;
    case 1:
        return down && (chainFlags & kChainDownGood) ? 1 : 0;
    case 2:
        return down && (chainFlags & kChainDownBad) ? 1 : 0;
    default:
        return 0;
    }
}

const char* GizmoPullChain::GetOutputName(int32_t index)
{
    static const char* const kNames[] = {"Down", "Down(Goodie)", "Down(Baddie)"};
    return index >= 0 && index < 3 ? kNames[index] : nullptr;
}

uint32_t GizmoPullChain::Switch(int32_t value, int32_t mode) { return Gizmo_DisableSwitch(this, value, mode); }

// Derives the matrix, the stand point and the ground angles from position and angleY, so it has to
// run again after either changes.
void GizmoPullChain_Measure(GizmoPullChain* c)
{
    PlaceY(c->matrix, c->angleY, c->position);
    const float behind[3] = {0.0f, 0.0f, kChainStandDistance};
    // Half a turn is 0x8000, and the cast wraps the sum: 0xC000 + 0x8000 becomes 0x4000. The stand
    // point thus lies on the negative side of the chain's own z axis.
    RyVecRotateY(c->standPoint, behind, static_cast<uint16_t>(c->angleY + 0x8000));
    for (int i = 0; i < 3; ++i)
        c->standPoint[i] += c->position[i];
    float normal[3] = {0.0f, 1.0f, 0.0f};
    const float ground = Gizmo_GroundBelow(c->standPoint, 0.2f, normal);
    if (ground == kChainNoGround) {
        // The height doubles as a mark: NearestFree passes over a chain whose stand point has no
        // ground. The ground angles keep their earlier values.
        c->standPoint[1] = kChainNoGround;
        return;
    }
    c->standPoint[1] = ground + 0.01f;
    Gizmo_NormalAngles(normal, &c->groundAngleA, &c->groundAngleB);
}

void GizmoPullChain::Reset(WorldInfo*)
{
    GizmoPullChain_Measure(this);
    flags |= kGizmoVisible | kGizmoActive;
    // A repeatable chain that is down keeps its phase, spring and down bits, so PostUpdate can
    // finish the return; other chains go back to rest at once.
    if ((chainFlags & (kChainDown | kChainRepeatable)) != (kChainDown | kChainRepeatable))
        chainFlags &= ~(kPhases | kChainSpring | kDownBits);
}

// Reads the fields in the order SaveData writes them, so the two must change together. For v up to
// 1 the name and position come first, which SaveData does not write.
bool GizmoPullChain::LoadData(WorldInfo* level, int32_t v)
{
    if (v <= 1) {
        std::memset(name, 0, sizeof name);
        if (!GizmoFile_ReadString(name))
            name[0] = 0;
        GizmoFile_ReadVec3(position);
    }
    angleY = static_cast<uint16_t>(GizmoFile_ReadS16());
    chainFlags &= ~(kChainRepeatable | kChainNoMarker | kChainRemeasure);
    for (uint32_t bit : {kChainRepeatable, kChainNoMarker, kChainRemeasure})
        if (GizmoFile_ReadS8() & 1)
            chainFlags |= bit;
    char specialName[32];
    if (!GizmoFile_ReadString(specialName))
        specialName[0] = 0;
    special = specialName[0] ? GizmoWorld_FindLevelSpecial(level, specialName) : nullptr;
    return true;
}

bool GizmoPullChain::SaveData(WorldInfo*)
{
    GizmoFile_WriteS16(static_cast<int16_t>(angleY));
    for (uint32_t bit : {kChainRepeatable, kChainNoMarker, kChainRemeasure})
        GizmoFile_WriteS8(static_cast<int8_t>(FlagByte(chainFlags, bit)));
    GizmoFile_WriteString(special ? GizmoWorld_SpecialName(special) : nullptr);
    return true;
}

void GizmoPullChain_SetVisibleBit(GizmoBase* gizmo, int32_t on)
{
    if (gizmo)
        gizmo->SetFlag(kGizmoVisible, on);
}

void GizmoPullChain_ReleaseChain(GizmoPullChain* c)
{
    if (c && !(c->chainFlags & kChainDown))
        c->chainFlags &= ~kPhases;
}

int32_t GizmoPullChain_StrengthHintDue(WorldInfo* level, int32_t hintId)
{
    GizmoManager* m = gGizmoPullChainType >= 0 ? GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizmoPullChainType)
                                              : nullptr;
    int32_t due = 0;
    ForEachChain(m, [&](GizmoPullChain* c) {
        // One fitting chain is enough; once due is set the remaining visits return at once. Hint 6
        // is for a strong player, hint 7 for a weak one, and other ids give 0.
        if (due || !c->IsOn() || (c->chainFlags & (kChainInUse | kChainDown)))
            return;
        void* player = Players_FindNear(c->standPoint, 0.16f, nullptr);
        if (!player)
            return;
        const int32_t strong = GizmoPullChain_Strength(level, player);
        due = (hintId == 6 && strong) || (hintId == 7 && !strong) ? 1 : 0;
    });
    return due;
}

void GizmoPullChainManager::PostUpdate(WorldInfo*, float dt)
{
    ForEachChain(this, [&](GizmoPullChain* c) {
        if (c->special) {
            if (const float* m = c->special->GetMatrix()) {
                std::memcpy(c->position, m + 12, sizeof c->position);
                GizmoPullChain_Measure(c);
            }
        }
        const bool active = (c->flags & kGizmoActive) != 0;
        if (active && (c->chainFlags & kChainRemeasure))
            GizmoPullChain_Measure(c);
        if (c->chainFlags & kChainHold) {
            const float speed = objects[kChain4] ? objects[kChain4]->GetAnimSpeed() : 0.0f;
            // Advances amount as a frame number for Draw: at speed 1 and a step of 1/60 second it
            // grows by 0.5.
            c->amount += speed * dt * 30.0f;
        } else if (c->chainFlags & kChainSpring) {
            // The spring gathers speed on the way: with amount 1 it loses 3 per second, near 0 it
            // loses 6 per second.
            c->amount -= 3.0f * dt * (2.0f - c->amount);
            if (c->amount <= 0.0f) {
                c->amount = 0.0f;
                // Ending the spring takes two updates. With kChainInUse still set, the first one
                // at zero keeps the spring and drops kChainInUse below; the next one finds it gone
                // and ends the spring. A chain neither repeatable nor released stays in use.
                if (!(c->chainFlags & kChainInUse))
                    c->chainFlags &= ~kChainSpring;
                if (c->chainFlags & (kChainRepeatable | kChainReleased))
                    c->chainFlags &= ~(kChainReleased | kChainInUse | kDownBits);
            }
        }
        if (active) {
            // The builder never holds a level paused here, so an in-use chain always fades its marker.
            const float target = (c->chainFlags & kChainInUse) ? 0.0f : 1.0f;
            c->markerAlpha = Math_Approach(c->markerAlpha, target, 4.0f * dt);
        }
    });
}

void GizmoPullChainManager::Draw(WorldInfo*, float)
{
    if (!gizmos.count)
        return;
    // The drawing below uses all five pointers without further tests, so one missing object leaves
    // the chains undrawn.
    for (KuboSpecial* o : objects)
        if (!o)
            return;
    const float frames = objects[kChain4]->GetAnimFrameCount();
    ForEachChain(this, [&](GizmoPullChain* c) {
        if (!(c->flags & kGizmoVisible))
            return;
        float m[16];
        PlaceY(m, c->angleY, c->position);
        Gizmo_DrawLit(objects[kChainBase], m);
        float handle[3] = {c->position[0], c->position[1], c->position[2]};
        // In these two phases amount is a fraction: 0.5 moves the handle 0.2 units back along the
        // chain's own axis. During hold it counts frames and must not move the handle.
        if (c->chainFlags & (kChainPull | kChainSpring)) {
            const float pulled[3] = {0.0f, 0.0f, -0.4f * c->amount};
            float turned[3];
            RyVecRotateY(turned, pulled, c->angleY);
            for (int i = 0; i < 3; ++i)
                handle[i] += turned[i];
        }
        PlaceY(m, c->angleY, handle);
        Gizmo_DrawLit(objects[kChain1], m);
        // Picks the animation frame for the moving parts: 1 at rest, amount in hold, the last
        // frame in pull. The spring runs back towards 1: with 20 frames and amount 0.5 it is 20 *
        // 0.5 + 1 = 11, and at 0 it is 1 again.
        float t = 1.0f;
        if (c->chainFlags & kChainHold) {
            if (objects[kChain4]->GetAnimTime() > frames)
                objects[kChain4]->SetAnimTime(frames);
            t = c->amount;
        } else if (c->chainFlags & kChainSpring) {
            t = frames * c->amount + 1.0f;
        } else if (c->chainFlags & kChainPull) {
            t = frames;
        }
        for (ChainObject o : {kChain2, kChain3, kChain4}) {
            float pose[16];
            RyMtxSetIdentity(pose);
            objects[o]->GetMatrixAtTime(t, pose, 1, 0, 1);
            // Drops the sideways offset in the object's own space before turning. The handle is
            // added after the turn, since turning it too would swing it around the world origin.
            pose[12] = 0.0f;
            RyMtxRotateY(pose, c->angleY);
            pose[12] += handle[0];
            pose[13] += handle[1];
            pose[14] += handle[2];
            Gizmo_DrawLit(objects[o], pose);
        }
        if ((c->flags & kGizmoActive) && !(c->chainFlags & kChainNoMarker) && c->markerAlpha > 0.0f)
            GizmoPullChain_DrawMarker(c->standPoint, c->groundAngleA, c->groundAngleB, c->markerAlpha);
    });
}

uint32_t GizmoPullChainManager::DrawPreview(GizmoBase* gizmo, const float* position, int32_t, int32_t angleY, int32_t,
                                            float, int32_t, int32_t, int32_t)
{
    if (!gizmo || !position)
        return 0;
    float m[16];
    PlaceY(m, static_cast<uint16_t>(angleY), position);
    if (objects[kChainBase])
        Gizmo_DrawLit(objects[kChainBase], m);
    for (ChainObject o : {kChain2, kChain3, kChain4}) {
        if (!objects[o])
            continue;
        float pose[16];
        RyMtxSetIdentity(pose);
        objects[o]->GetMatrixAtTime(1.0f, pose, 1, 0, 1);
        pose[12] = 0.0f;
        RyMtxRotateY(pose, static_cast<uint16_t>(angleY));
        for (int i = 0; i < 3; ++i)
            pose[12 + i] += position[i];
        Gizmo_DrawLit(objects[o], pose);
    }
    return 1;
}

// Three arrays with a bit per chain: active, visible, down. SaveProgress and LoadProgress take no
// notice of a record with fewer than three.
GizmoProgress* GizmoPullChainManager::CreateProgress(WorldInfo*)
{
    const auto n = static_cast<int32_t>(gizmos.count);
    if (!n)
        return nullptr;
    auto* progress = new GizmoProgress(3);
    for (int i = 0; i < 3; ++i)
        progress->items[i]->AllocBits(n);
    return progress;
}

// Matches a newly placed chain: active, visible, not down. It also serves as the type's reset
// hook.
void GizmoPullChain_SetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    if (!progress || progress->count < 3)
        return;
    progress->items[0]->SetAll(1);
    progress->items[1]->SetAll(1);
    progress->items[2]->SetAll(0);
}

void GizmoPullChainManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!progress || progress->count < 3)
        return;
    GizmoPullChain_SetProgressDefaults(level, progress);
    int32_t i = 0;
    ForEachChain(this, [&](GizmoPullChain* c) {
        progress->items[0]->SetBit(i, (c->flags & kGizmoActive) ? 1 : 0);
        progress->items[1]->SetBit(i, (c->flags & kGizmoVisible) ? 1 : 0);
        // The index moves on here, after its last use for this chain; LoadProgress counts the same
        // way, so the list order has to be the same for both.
        progress->items[2]->SetBit(i++, (c->chainFlags & kChainDown) ? 1 : 0);
    });
}

void GizmoPullChainManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    int32_t i = 0;
    ForEachChain(this, [&](GizmoPullChain* c) {
        // Comes before the saved bits, since it switches active and visible on; without a usable
        // record its result stands.
        c->Reset(level);
        if (progress && progress->count >= 3) {
            c->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
            c->SetFlag(kGizmoVisible, progress->items[1]->GetBit(i));
            c->chainFlags = progress->items[2]->GetBit(i) ? (c->chainFlags | kChainDown) : (c->chainFlags & ~kChainDown);
        }
        ++i;
    });
}

void GizmoPullChainManager::EndLoad(WorldInfo* level)
{
    const bool builder = gBuilderMode != 0;
    // The builder needs the objects even with no chain placed, because the preview draws from
    // them.
    if (!gizmos.count && !builder)
        return;
    for (int i = 0; i < kChainObjects; ++i)
        objects[i] = SpecialSystem_FindSpecial(Specials_OfLevel(level), kObjectNames[i], 0);
}

void GizmoPullChainManager::PreloadSounds(WorldInfo* level, int32_t, int32_t, int32_t)
{
    if (!gizmos.count || !level)
        return;
    for (const char* name : {"PullChain_Weak", "PullChain_Strong", "PullChain_Drop"})
        LevelSfxList_Add(&level->levelSfx, nullptr, name, -1);
}

GizmoBase* GizmoPullChainManager::NewGizmo(WorldInfo*, const float*, uint16_t)
{
    return new (std::nothrow) GizmoPullChain();
}

GizmoBase* GizmoPullChainManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t,
                                             uint16_t angleY, uint16_t, int32_t)
{
    auto* source = dynamic_cast<GizmoPullChain*>(from);
    if (!level || !source)
        return nullptr;
    auto* c = dynamic_cast<GizmoPullChain*>(CreateGizmo(this, level, position, angleY, 0));
    if (c) {
        // The angle has to be in place before Reset, which measures the stand point from it. Two
        // settings are copied; the source's phase and down bits are not.
        c->angleY = angleY;
        c->chainFlags |= source->chainFlags & (kChainRepeatable | kChainRemeasure);
        c->Reset(level);
    }
    return c;
}

GizmoManager* GizmoPullChainManager_Create(WorldInfo*) { return new (std::nothrow) GizmoPullChainManager(); }

void PullChain_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "PullChain", "", GizmoPullChainManager_Create);
    descriptor->spare = 0;
    descriptor->hooks.resetProgress = GizmoPullChain_SetProgressDefaults;
    descriptor->hooks.flags = 0x1C0;
    gGizmoPullChainType = static_cast<int32_t>(typeIndex);
}

PullChainCharacterHooks gPullChainCharacter{};

namespace {
constexpr float kNoChain = 1.0e9f;

// Setting an action clears the action block; the object and the peak are the caller's.
void SetAction(ChainPuller* c, int32_t action)
{
    c->actionId = action;
    c->actionObject = nullptr;
    c->actionAnim = -1;
    c->actionTime = c->actionTimer = c->actionAnimLength = 0.0f;
}

// With fallback, a length that is not above 0 becomes 1 second, so the phase does not end on its
// first update. StartPulling passes false because the pull is timed by actionTime.
float AnimLength(ChainPuller* c, int32_t anim, bool fallback)
{
    const float length = PullChainCharacter_AnimLength(c, anim);
    return fallback && !(length > 0.0f) ? 1.0f : length;
}

void Hint(ChainPuller* c, int32_t hint)
{
    if (c->playerControlled)
        PullChainCharacter_MarkHintSeen(c, hint);
}

bool IsFree(const GizmoPullChain* chain)
{
    return chain && (chain->flags & kGizmoActive) && !(chain->chainFlags & (kChainInUse | kChainDown));
}

GizmoPullChain* NearestFree(WorldInfo* level, const float* point)
{
    GizmoManager* m = gGizmoPullChainType >= 0 ? GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizmoPullChainType)
                                              : nullptr;
    GizmoPullChain* best = nullptr;
    float bestD = kNoChain;
    ForEachChain(m, [&](GizmoPullChain* chain) {
        if (!IsFree(chain) || chain->standPoint[1] == kChainNoGround)
            return;
        float d = 0.0f;
        for (int i = 0; i < 3; ++i)
            d += (chain->standPoint[i] - point[i]) * (chain->standPoint[i] - point[i]);
        if (d < bestD) {
            bestD = d;
            best = chain;
        }
    });
    return best && bestD < kNoChain ? best : nullptr;
}

void StartPulling(ChainPuller* c, GizmoPullChain* chain)
{
    chain->chainFlags = (chain->chainFlags & ~(kChainGrab | kChainHold)) | kChainPull;
    // Hold left a frame count here; the pull starts its fraction from 0.
    chain->amount = 0.0f;
    c->actionAnim = gPullChainCharacter.pullAnim;
    c->actionTimer = c->actionTime = 0.0f;
    c->actionAnimLength = AnimLength(c, c->actionAnim, false);
}

void LetGo(ChainPuller* c, GizmoPullChain* chain)
{
    // Lets PostUpdate free the chain even if it is not repeatable, as it was not pulled down.
    chain->chainFlags |= kChainReleased;
    SetAction(c, -1);
    chain->chainFlags = (chain->chainFlags & ~(kChainGrab | kChainHold | kChainPull)) | kChainSpring;
    chain->amount = 0.0f;
    Hint(c, 7);
}
} // namespace

// Hands back the character's chain if it is still free; otherwise drops the use, so a chain taken
// by someone else in the meantime is not kept.
GizmoPullChain* Character_GetUsedPullChain(ChainPuller* c)
{
    GizmoPullChain* chain = c ? PullChainCharacter_UsedChain(c) : nullptr;
    if (IsFree(chain))
        return chain;
    if (c)
        PullChainCharacter_ClearUse(c);
    return nullptr;
}

// The first half starts the action, the second advances it. Grab turns to hold after frame 11, and
// the end of the grab animation starts the pull. A strong pull lasts 1 second and sets the chain
// down; a weak one stops at 0.3, plays the fail animation and lets go when that ends or the
// character breaks out.
void Character_PullChainUpdate(WorldInfo* level, ChainPuller* c, float dt)
{
    const PullChainCharacterHooks& h = gPullChainCharacter;
    if (!c)
        return;
    if (c->actionId != h.pullChainAction) {
        if (gBuilderMode == 1 || !PullChainCharacter_HasAnim(c, h.grabAnim) || !c->inputRequest)
            return;
        if ((!c->playerControlled && c->aiMode != 12) || c->actionId != -1)
            return;
        GizmoPullChain* found = nullptr;
        if (PullChainCharacter_NotUsingChain(c)) {
            found = NearestFree(level, c->searchPoint);
            if (found) {
                float d = 0.0f;
                for (int i = 0; i < 3; ++i)
                    d += (found->standPoint[i] - c->searchPoint[i]) * (found->standPoint[i] - c->searchPoint[i]);
                const float reach = c->hangDistance + 0.25f;
                if (d < reach * reach)
                    PullChainCharacter_CheckUseReach(c, found);
            }
        }
        GizmoPullChain* chain = c->aiMode != 12 ? Character_GetUsedPullChain(c) : found;
        if (!chain || !(c->padPressed & h.dropButton))
            return;
        if (c->holdingItem)
            PullChainCharacter_PutAwayItems(c);
        SetAction(c, h.pullChainAction);
        c->actionObject = chain;
        c->actionAnim = h.grabAnim;
        c->actionAnimLength = AnimLength(c, h.grabAnim, true);
        if (!c->lockFacing) {
            c->facing = chain->angleY;
            if (c->copyFacing)
                c->yaw = c->yawCopy = chain->angleY;
        }
        chain->chainFlags |= kChainInUse | kChainGrab;
        chain->amount = 0.0f;
        Hint(c, 6);
        return;
    }
    GizmoPullChain* chain = c->actionObject;
    if (!chain) {
        SetAction(c, -1);
        return;
    }
    const bool strong = GizmoPullChain_Strength(level, c->character) != 0;
    if (chain->chainFlags & kChainPull) {
        if (strong) {
            c->actionTime += dt;
        } else {
            // A weak pull runs at a sixth of the speed: 0.3 is reached after 1.8 seconds. Here
            // amount follows the time; for a strong one PullChainAction_Move sets it from the
            // distance walked.
            c->actionTime += dt / 6.0f;
            chain->amount = c->actionTime;
        }
        // amount falls as the chain springs back, so the peak remembers how far a weak character
        // got; PullChainAction_Move places them by it.
        c->actionPeak = std::fmax(c->actionPeak, chain->amount);
        if (!strong && c->actionTime >= 0.3f) {
            PullChainCharacter_PlayDrop(chain->position);
            PullChainCharacter_JoltAndRumble(c);
            const float peak = c->actionPeak;
            SetAction(c, h.pullChainAction);
            c->actionObject = chain;
            c->actionAnim = h.failAnim;
            c->actionTime = 0.3f;
            c->actionAnimLength = AnimLength(c, h.failAnim, true);
            c->actionPeak = peak;
            if (!c->lockFacing)
                c->facing = chain->angleY;
            // The repeatable flag stays: a give-up does not use the chain up.
            chain->chainFlags = (chain->chainFlags & ~(kChainGrab | kChainHold | kChainPull)) | kChainInUse | kChainSpring;
        } else if (c->actionTime >= 1.0f) {
            c->actionTime = 1.0f;
            chain->chainFlags = (chain->chainFlags & ~kChainPull) | kChainSpring;
            SetAction(c, -1);
            PullChainCharacter_PlayDrop(chain->position);
            chain->chainFlags |= kChainDown;
            // Flag 0x4 wins over 0x200: with both, the pull counts as bad; with 0x200 alone it
            // counts as neither.
            if (c->typeFlags & 0x4)
                chain->chainFlags |= kChainDownBad;
            else if (!(c->typeFlags & 0x200))
                chain->chainFlags |= kChainDownGood;
        }
        return;
    }
    if (!(chain->chainFlags & (kChainGrab | kChainHold | kChainSpring)))
        return;
    float frame = 0.0f;
    if ((chain->chainFlags & kChainGrab) && PullChainCharacter_AnimFrame(c, &frame) && frame > 11.0f)
        chain->chainFlags = (chain->chainFlags & ~kChainGrab) | kChainHold;
    // Capped because it feeds the steering gain in PullChainAction_Move; actionTimer runs on and
    // is measured against the animation length.
    c->actionTime = std::fmin(1.0f, c->actionTime + dt);
    c->actionTimer += dt;
    bool endTest = false;
    if (c->actionTimer >= c->actionAnimLength) {
        if (strong) {
            StartPulling(c, chain);
            Hint(c, 6);
            if (c->playerControlled)
                PullChainCharacter_MarkHintSeenOrHold(c, 7);
            return;
        }
        endTest = true;
    } else {
        endTest = !strong && c->actionAnim == h.failAnim && c->stickAmount > 0.0f && PullChainCharacter_BreakoutState(c) == 2;
    }
    if (!endTest)
        return;
    // A weak character also gets from grab to pull this way; after the fail animation the same
    // test ends in letting go.
    if (c->actionAnim == h.grabAnim)
        StartPulling(c, chain);
    else
        LetGo(c, chain);
}

int32_t PullChainAction_Move(WorldInfo* level, ChainPuller* c)
{
    GizmoPullChain* chain = c ? c->actionObject : nullptr;
    if (!chain || c->lockFacing)
        return 1;
    const PullChainCharacterHooks& h = gPullChainCharacter;
    float sx = 0.0f, sz = 0.0f;
    // The fail animation brings its own speeds, turned from the chain's axes to the world's; if
    // there are none, the steering below takes over.
    if (c->actionAnim == h.failAnim && PullChainCharacter_AnimSpeeds(c, h.failAnim, &sx, &sz)) {
        if (PullChainCharacter_AnimAtStop(c)) {
            c->moveVelocity[0] = c->moveVelocity[2] = 0.0f;
        } else {
            const float speeds[3] = {sx, 0.0f, sz};
            float turned[3];
            RyVecRotateY(turned, speeds, chain->angleY);
            c->moveVelocity[0] = turned[0];
            c->moveVelocity[2] = turned[2];
        }
        return 1;
    }
    const bool strong = GizmoPullChain_Strength(level, c->character) != 0;
    float target[3] = {chain->standPoint[0], chain->standPoint[1], chain->standPoint[2]};
    if ((chain->chainFlags & kChainPull) || c->actionAnim == h.failAnim) {
        const float back[3] = {0.0f, 0.0f, strong ? -0.4f : -0.4f * c->actionPeak};
        float turned[3];
        RyVecRotateY(turned, back, chain->angleY);
        for (int i = 0; i < 3; ++i)
            target[i] += turned[i];
    }
    // The gain grows from 5 to 15 as actionTime goes from 0 to 1: with 0.4 units left and
    // actionTime 0.5, the velocity is 0.4 * 10 = 4. The vertical velocity is left alone.
    const float gain = 10.0f * c->actionTime + 5.0f;
    c->moveVelocity[0] = (target[0] - c->position[0]) * gain;
    c->moveVelocity[2] = (target[2] - c->position[2]) * gain;
    if ((chain->chainFlags & kChainPull) && strong) {
        const float dx = c->position[0] - chain->standPoint[0], dz = c->position[2] - chain->standPoint[2];
        // 0.4 is the full pull, as in Draw: a character 0.2 units from the stand point gives 0.5,
        // and the handle follows them.
        chain->amount = std::sqrt(dx * dx + dz * dz) / 0.4f;
    }
    return 1;
}
