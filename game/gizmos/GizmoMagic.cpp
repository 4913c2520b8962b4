/*
 * Implements the "Magic" gizmo: a target whose animation set runs between a start and an end, with
 * bolts, groups, sounds and rewards attached. GizmoMagic_Register publishes the type and stores
 * its id, by which GizmoMagic_GetManager finds the manager again. LoadData fills a target, EndLoad
 * binds its blow-up by name, and LoadProgress resets it, lays saved bits over it and joins it to
 * its group. Outputs, progress, drawing and bolt hits share the bits of magicState. The bolt tests
 * walk the manager's visible list, not its full gizmo list.
 */
#include "game/gizmos/GizmoMagic.h"
#include "game/actions/Bolts.h"
#include "game/characters/CharacterInstance.h"

#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "gameapi/kine/CollisionQueries.h"
#include "game/basics/GameMaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

GizmoMagicHooks gGizmoMagic;
uint8_t gMagicTargetEffectOn = 1;

void GizmoMagic_DrawTargetEffect(WorldInfo* level, const float* at, float intensity)
{
    if (at && gGizmoMagic.drawTargetEffect)
        gGizmoMagic.drawTargetEffect(level, at, intensity < 0.0f ? 0.0f : intensity > 1.0f ? 1.0f : intensity);
}
int32_t GizmoMagic_TypeId = -1;

namespace {
// The reward's spread when the file gives none: wide in a level whose record has flag bit 0.
float DefaultRewardSpread(const WorldInfo* level)
{
    return level && level->level && (level->level->flags & kLevelConfigured) ? 12.0f : 1.75f;
}

// Arrays 0 and 1 hold kGizmoActive and kGizmoVisible, which live in flags and not in magicState.
// That is why their entries in the table below are 0 and the loops over it start at 2.
constexpr int32_t kProgressArrays = 7;
// Arrays 2 to 6: the state bit each keeps.
constexpr uint32_t kMagicProgressBits[kProgressArrays] = {0, 0, kMagicRewardDropped, kMagicSwapped, kMagicFinished,
                                                     kMagicCompleting, kMagicDestroyed};
// What Reset keeps of the state.
constexpr uint32_t kResetKeeps = 0x1 | 0x2 | kMagicDisabled | kMagicUnresolved | kMagicFrameScratch |
                                 kMagicHadCaster | kMagicListed | 0xFF800000u;
// What SetActive clears when switching on. kMagicRewardDropped is not named here because SetActive
// clears it separately, under kMagicRearmReward.
constexpr uint32_t kSetActiveClears = kMagicDisabled | kMagicFlipped | kMagicDestroyed | kMagicSwapped |
                                      kMagicJiggled | kMagicHoldReached | kMagicFinished;

// The order must match the cases in GetOutput, since both are addressed by the same index.
const char* const kOutputNames[kMagicOutputs] = {"AtEnd",    "NotAtStart", "AtStart",  "StackComplete",
                                                 "StackCompleteInOrder", "Destroyed/Thrown", "Complete", "BeingUsed"};

// Visits the manager's targets in list order and skips gizmos of other types; a null manager gives
// no calls. The progress code numbers targets by this order. The next link is read after f
// returns, so f must not delete the gizmo it is given.
template <typename F>
void ForEachTarget(GizmoManager* m, F&& f)
{
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* t = dynamic_cast<GizmoMagic*>(g))
            f(t);
}

int32_t SetState(const GizmoMagic* t) { return t->animSet ? GizmoMagic_SetState(t->animSet) : 0; }

void ReadSample(WorldInfo*, uint16_t* out, bool lookUp)
{
    char text[32];
    // Read even when no lookup is wanted, because the reads that follow depend on the stream
    // position.
    GizmoFile_ReadString(text);
    *out = kMagicNoSound;
    if (lookUp && text[0])
        *out = GizmoMagic_FindSample(text);
}

void WriteSample(WorldInfo*, uint16_t sample)
{
    const char* text = sample != kMagicNoSound ? GizmoMagic_SampleName(sample) : nullptr;
    GizmoFile_WriteString(text);
}

// Takes the first object whose scene holds a special under the name built by GizmoMagic_SwapName.
// The old special is cleared first, so a reload that finds none does not keep a stale one.
void FindSwapSpecial(GizmoMagic* t)
{
    t->swapSpecial = RyHSpecial{};
    const int32_t n = t->animSet ? GizmoMagic_SetObjectCount(t->animSet) : 0;
    for (int32_t i = 0; i < n; ++i) {
        const char* objectName = GizmoMagic_ObjectName(t->animSet, i);
        if (!objectName)
            continue;
        char wanted[65];
        GizmoMagic_SwapName(objectName, wanted, sizeof wanted);
        RyHSpecial found{};
        if (GizmoMagic_FindInObjectScene(t->animSet, i, wanted, &found)) {
            t->swapSpecial = found;
            return;
        }
    }
}

GizmoManager* MakeManager(WorldInfo* level) { return GizmoMagicManager_Create(level); }
} // namespace

// Keeps the name up to and including its first underscore and adds 'b': "crate_a" becomes
// "crate_b", and "crate", having no underscore, becomes "crateb".
void GizmoMagic_SwapName(const char* objectName, char* out, int32_t size)
{
    if (!out || size < 2)
        return;
    const char* text = objectName ? objectName : "";
    const char* underscore = std::strchr(text, '_');
    size_t n = underscore ? static_cast<size_t>(underscore - text) + 1 : std::strlen(text);
    // 63 kept characters, the 'b' and the terminator make 65, the size of the buffer in
    // FindSwapSpecial. The next limit leaves the same two bytes free in a smaller buffer: with
    // size 4, "crate_a" gives "crb".
    n = std::min<size_t>(n, 63);
    n = std::min<size_t>(n, static_cast<size_t>(size) - 2);
    std::memcpy(out, text, n);
    out[n] = 'b';
    out[n + 1] = 0;
}

GizmoMagic::GizmoMagic() = default;

// The target owns its animation set and its blow-up reference, which is why CloneGizmo gives a
// copy its own of both.
GizmoMagic::~GizmoMagic()
{
    if (animSet)
        GizmoMagic_DestroySet(animSet);
    animSet = nullptr;
    delete blowUpRef;
    blowUpRef = nullptr;
}

// Set state 0 is the start and 2 the end, matching the outputs of those names; a flipped target
// counts as finished at 0. Without an animation set the answer is true.
bool GizmoMagic::AtEnd() const
{
    if (!animSet)
        return true;
    return SetState(this) == ((magicState & kMagicFlipped) ? 0 : 2);
}

// The placed position and a radius of 1 serve when there is no set. Code here that moves the
// objects calls this afterwards, because the use points and the bolt tests read the stored centre
// and radius.
void GizmoMagic::Rebound()
{
    std::memcpy(centre, position, sizeof centre);
    radius = 1.0f;
    if (animSet)
        GizmoMagic_BoundSet(animSet, centre, &radius);
}

uint32_t GizmoMagic::GetOutput(int32_t index, int32_t force)
{
    // A target that is not on still answers when it has both a legacy trigger and kMagicLegacy, or
    // when the caller forces it. Forcing does not help an index of kMagicOutputs or above.
    const bool answered = IsOn() || (legacyTrigger != -1 && (magicFlags & kMagicLegacy));
    if (!(answered || (force && index < kMagicOutputs)))
        return 0;
    switch (index) {
    case 0:
        return animSet && SetState(this) == 2 ? 1 : 0;
    case 1:
        return animSet && SetState(this) != 0 ? 1 : 0;
    case 2:
        return animSet && SetState(this) == 0 ? 1 : 0;
    case 3:
        return group && (group->flags & kMagicGroupComplete) ? 1 : 0;
    case 4:
        return group && (group->flags & kMagicGroupInOrder) ? 1 : 0;
    case 5:
        return (magicState & kMagicDestroyed) ? 1 : 0;
    case 6:
        // "Complete" passes several gates in turn: release-at-once targets do not report it, a
        // hold time must have been reached, a swapping target must have swapped, and then the
        // animation must be finished. With holdTime 2 and kMagicHoldReached clear, the answer is 0
        // even at the end.
        if (magicFlags & kMagicReleaseAtOnce)
            return 0;
        if (holdTime > 0.0f && !(magicState & kMagicHoldReached))
            return 0;
        if ((magicFlags & kMagicSwap) && !(magicState & kMagicSwapped))
            return 0;
        return AtEnd() ? 1 : 0;
    case 7:
        return (magicState & kMagicHadCaster) && !(magicState & kMagicSpringBack) ? 1 : 0;
    default:
        return 0;
    }
}

const char* GizmoMagic::GetOutputName(int32_t index)
{
    return index >= 0 && index < kMagicOutputs ? kOutputNames[index] : nullptr;
}

void GizmoMagic::SetActive(int32_t on)
{
    // Switching off leaves the timers and magicState as they are; they are cleared at the next
    // switch on.
    if (!on) {
        SetFlag(kGizmoActive, 0);
        if (animSet)
            GameAnimSet_RestoreObjectsEnabled(animSet);
        return;
    }
    // Tested before the flag is set below, so the jump to the start happens only on a change from
    // inactive to active. A call with 1 on an active target still clears the timers and state
    // bits.
    if (!(flags & kGizmoActive) && animSet)
        GameAnimSet_JumpToStart(animSet);
    SetFlag(kGizmoActive, 1);
    returnTimer = 0.0f;
    holdTimer = 0.0f;
    magicState &= ~kSetActiveClears;
    if (magicFlags & kMagicRearmReward)
        magicState &= ~kMagicRewardDropped;
    if (animSet)
        GameAnimSet_UpdatePlayState(animSet);
    Rebound();
    if (animSet)
        GameAnimSet_SetObjectsFlagB(animSet, 0);
}

uint32_t GizmoMagic::Switch(int32_t value, int32_t mode)
{
    // Bit 0 of mode makes this a query: 1 means the switch would change something. Value 1 gives 1
    // on a target that is not disabled and 0 on one that is.
    if (mode & 1)
        return (value != 0) != ((magicState & kMagicDisabled) != 0) ? 1 : 0;
    // A nonzero value disables and zero enables. The active flag is set directly and not through
    // SetActive, so the clearing done there does not happen here.
    if (value) {
        PlayToStart();
        magicState |= kMagicDisabled;
        SetFlag(kGizmoActive, 0);
    } else {
        PlayToEnd();
        magicState &= ~kMagicDisabled;
        SetFlag(kGizmoActive, 1);
    }
    return 1;
}

void GizmoMagic::SetVisible(int32_t on)
{
    if (animSet)
        GameAnimSet_ForEachObjectCall(animSet, on);
    // Set even without an animation set, since Draw, the progress bits and the bolt tests read
    // this flag.
    SetFlag(kGizmoVisible, on);
}

void GizmoMagic::SetInstanceByte(uint8_t value, int32_t raiseOnly)
{
    if (animSet)
        GameAnimSet_SetObjectsInstanceByte(animSet, value, raiseOnly);
}

void GizmoMagic::SetObjectEnabled(int32_t on)
{
    if (animSet)
        GameAnimSet_SetObjectsFlagB(animSet, on);
}

void GizmoMagic::SetRenderFlag(int32_t on)
{
    if (animSet)
        GameAnimSet_SetObjectsFlag19(animSet, on);
}

void GizmoMagic::SetCollisionLayer(int32_t layer)
{
    if (animSet)
        GameAnimSet_CallInstanceSlot16(animSet, layer);
}

void GizmoMagic::SetObjectsParam(uint32_t value)
{
    if (animSet)
        GameAnimSet_SetEngineField176(animSet, static_cast<int32_t>(value));
}

// The three use points are the same stored centre, so they are as current as the last Rebound.
void GizmoMagic::GetUsePointA(float* out) { std::memcpy(out, centre, sizeof centre); }
void GizmoMagic::GetUsePointB(float* out) { std::memcpy(out, centre, sizeof centre); }
void GizmoMagic::GetUsePointC(float* out, int32_t, int32_t) { std::memcpy(out, centre, sizeof centre); }

// Makes the target active and visible with its timers at zero, then works out what depends on the
// level: tag, zone and bounds. LoadProgress runs it before laying saved bits on top.
void GizmoMagic::Reset(WorldInfo* level)
{
    SetFlag(kGizmoVisible, 1);
    SetFlag(kGizmoActive, 1);
    playSpeed = 1.0f;
    returnTimer = 0.0f;
    holdTimer = 0.0f;
    claim = 0;
    magicState &= kResetKeeps;
    // The objects are tagged by their bodies while the level has a physics world.
    const bool physics = Collision_GetWorld() != nullptr;
    const int32_t n = animSet ? GizmoMagic_SetObjectCount(animSet) : 0;
    for (int32_t i = 0; i < n; ++i) {
        // Without a physics world the id is -1 and no tag is added. One object with an id is
        // enough to tag the target, and TestBoltOverlap then leaves it to BoltHit.
        const intptr_t id = physics ? GizmoMagic_EngineObject(animSet, i) : -1;
        if (id != -1)
            magicState |= kMagicTagged;
    }
    zone = GizmoMagic_FindZone(level, position);
    if (animSet)
        GizmoMagic_RemoveOffset(animSet);
    Rebound();
}

// The reads follow the file layout of version v, so their order and version tests must stay as
// they are: one field too many shifts everything after it. A field that an old version lacks
// either gets a default here or keeps the value it had.
bool GizmoMagic::LoadData(WorldInfo* level, int32_t v)
{
    if (v <= 17) {
        char raw[16];
        if (!GizmoFile_ReadBytes(raw, 16))
            std::memset(raw, 0, sizeof raw);
        // At most 15 of the 16 raw bytes are copied; the cleared buffer supplies the terminator.
        std::memset(name, 0, sizeof name);
        std::memcpy(name, raw, strnlen(raw, 15));
    } else if (!GizmoFile_ReadString(name)) {
        name[0] = 0;
    }
    GizmoFile_ReadVec3(position);
    float unused[3];
    // Version 1 has extra fields, here and further down, that are read and dropped just to reach
    // the next one.
    if (v == 1)
        GizmoFile_ReadVec3(unused);
    returnDelay = GizmoFile_ReadFloat();
    if (v >= 8)
        holdTime = GizmoFile_ReadFloat();
    targetRange = GizmoFile_ReadFloat();
    if (v == 1) {
        GizmoFile_ReadVec3(unused);
        GizmoFile_ReadS16();
    }
    magicFlags = GizmoFile_ReadU32();
    // Versions up to 12 get line of sight forced on, whatever the flags in the file say.
    if (v <= 12)
        magicFlags |= kMagicLineOfSight;
    groupIndex = GizmoFile_ReadS8();
    if (v >= 11) {
        // Version 11 stores a position counted from 1, turned into a single bit: 3 gives 1 << 2,
        // which is 4. From version 12 on the byte is the mask itself.
        const int8_t order = GizmoFile_ReadS8();
        // A stack position past the mask's eight bits allows any position.
        if (v == 11)
            stackOrderMask = order > 0 && order <= 8 ? static_cast<int8_t>(1u << (order - 1)) : 0;
        else
            stackOrderMask = order;
    }
    fileByte = GizmoFile_ReadS8();
    if (v == 1)
        GizmoFile_ReadS8();
    objects = GizmoFile_ReadObjectRef(v >= 9);
    // The references stay in objects even without an animation set, and SaveData writes them from
    // there.
    for (const GizmoObjectRef& o : objects)
        if (animSet)
            GizmoMagic_AddSetObject(animSet, o);
    forwardSpeed = GizmoFile_ReadFloat();
    backwardSpeed = GizmoFile_ReadFloat();
    if (v >= 6)
        autoCompleteFrames = GizmoFile_ReadFloat();
    effectScale = v >= 7 ? GizmoFile_ReadFloat() : 1.0f;
    if (v >= 3)
        shadowOffset = GizmoFile_ReadFloat();
    // Set first because only version 4 stores a trigger number. Later versions have a short name
    // in its place, which is read and ignored.
    legacyTrigger = -1;
    if (v == 4) {
        legacyTrigger = GizmoFile_ReadS16();
    } else if (v > 4) {
        char ignored[32];
        GizmoFile_ReadShortName(ignored);
    }
    if (v >= 4) {
        rewardCount = GizmoFile_ReadS16();
        rewardAngleY = GizmoFile_ReadS16();
        rewardAngleZ = GizmoFile_ReadS16();
        GizmoFile_ReadVec3(rewardOffset);
    }
    if (v >= 10)
        rewardSpread = GizmoFile_ReadFloat();
    else
        rewardSpread = DefaultRewardSpread(level);
    if (v >= 14) {
        // Version 14 wrote names the game could not look up yet.
        ReadSample(level, &holdSound, v != 14);
        ReadSample(level, &arriveSound, v != 14);
        ReadSample(level, &returnSound, v != 14);
    }
    fileFloat = v >= 17 ? GizmoFile_ReadFloat() : 1.0f;
    // A repeated load must free the old reference and drop its pending bit before the file decides
    // whether there is a new one.
    delete blowUpRef;
    blowUpRef = nullptr;
    magicState &= ~kMagicUnresolved;
    if (v >= 20) {
        char blowUp[32];
        if (GizmoFile_ReadString(blowUp) && blowUp[0]) {
            blowUpRef = new (std::nothrow) GizmoRef;
            if (blowUpRef) {
                GizmoRef_Set(blowUpRef, 0, blowUp);
                // Only the name is stored at this point; EndLoad looks it up and clears the bit.
                magicState |= kMagicUnresolved;
            }
        }
    }
    // Has to come after the objects were added to the set, as the search goes through their names.
    if (magicFlags & kMagicSwap)
        FindSwapSpecial(this);
    // The result depends on the version alone, not on whether the reads succeeded.
    return v >= 19;
}

// Writes the layout that LoadData reads for version 20 and later. A change on one side needs the
// same change on the other.
bool GizmoMagic::SaveData(WorldInfo* level)
{
    GizmoFile_WriteString(name);
    GizmoFile_WriteVec3(position);
    GizmoFile_WriteFloat(returnDelay);
    GizmoFile_WriteFloat(holdTime);
    GizmoFile_WriteFloat(targetRange);
    GizmoFile_WriteU32(magicFlags);
    GizmoFile_WriteS8(groupIndex);
    GizmoFile_WriteS8(stackOrderMask);
    GizmoFile_WriteS8(fileByte);
    GizmoFile_WriteObjectRef(objects, true);
    GizmoFile_WriteFloat(forwardSpeed);
    GizmoFile_WriteFloat(backwardSpeed);
    GizmoFile_WriteFloat(autoCompleteFrames);
    GizmoFile_WriteFloat(effectScale);
    GizmoFile_WriteFloat(shadowOffset);
    // Fills the place of the short name that LoadData reads and ignores.
    GizmoFile_WriteS8(0);
    GizmoFile_WriteS16(rewardCount);
    GizmoFile_WriteS16(rewardAngleY);
    GizmoFile_WriteS16(rewardAngleZ);
    GizmoFile_WriteVec3(rewardOffset);
    GizmoFile_WriteFloat(rewardSpread);
    WriteSample(level, holdSound);
    WriteSample(level, arriveSound);
    WriteSample(level, returnSound);
    GizmoFile_WriteFloat(fileFloat);
    GizmoFile_WriteString(blowUpRef ? blowUpRef->name : nullptr);
    return true;
}

void GizmoMagic::OnPlacementChanged()
{
    GizmoBase* root = GizmoBase::GetRootTemplate(this);
    // Placement applies to copies: a target that is its own root, or has none, leaves its objects
    // alone.
    if (!animSet || !root || root == this)
        return;
    if (objectLink && (objectLink->linkFlags & kObjectLinkMoved) && GizmoBase::QueryObjectState(this))
        return;
    float origin[3];
    if (!root->GetPosition(origin))
        std::memcpy(origin, root->position, sizeof origin);
    // The root's position goes in as the origin, and the bounds are rebuilt once the objects have
    // been placed.
    GameAnimSet_PlaceAt(animSet, origin, nullptr, position, angleX, angleY, AngleZ());
    Rebound();
}

// Falls back to the placed position when there is no set or no average can be had; the result is
// true either way.
bool GizmoMagic::GetPosition(float* out)
{
    if (!(animSet && GizmoMagic_AveragePosition(animSet, 1, 0x10, out)))
        std::memcpy(out, position, sizeof position);
    return true;
}

// ---- the manager

GizmoMagicManager::~GizmoMagicManager() { visible.clear(); }

void GizmoMagicManager::Draw(WorldInfo* level, float)
{
    ForEachTarget(this, [&](GizmoMagic* t) {
        // The return leaves the lambda, so it skips this one target and the walk goes on.
        if (!(t->flags & kGizmoVisible) || !t->viewMask)
            return;
        // A zone of 0xFFFF means none, and such a target is drawn without a zone test.
        if (t->zone != 0xFFFF && GizmoMagic_ZoneHidden(level, t->zone))
            return;
        if ((t->magicFlags & kMagicShadow) && t->animSet)
            GameAnimSet_DrawMirrored(t->animSet, 2, t->shadowOffset);
        if ((t->magicFlags & kMagicSwap) && (t->magicState & kMagicSwapped) && t->swapSpecial.special)
            GizmoMagic_DrawSwapModel(t->swapSpecial, t->animSet, (t->magicFlags & kMagicShadow) ? 1 : 0,
                                     t->shadowOffset);
    });
}

GizmoProgress* GizmoMagicManager::CreateProgress(WorldInfo* level)
{
    if (!gizmos.count)
        return nullptr;
    auto* progress = new (std::nothrow) GizmoProgress(kProgressArrays);
    // Deleting null does nothing, so one exit covers both a failed object and a failed array
    // table.
    if (!progress || !progress->items) {
        delete progress;
        return nullptr;
    }
    for (int32_t a = 0; a < kProgressArrays; ++a) {
        if (!progress->items[a]) {
            delete progress;
            return nullptr;
        }
        // Sized by the manager's whole gizmo count, so the target numbers used as bit indexes fit.
        progress->items[a]->AllocBits(static_cast<int32_t>(gizmos.count));
    }
    GizmoMagic_SetProgressDefaults(level, progress);
    return progress;
}

void GizmoMagicManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!progress || progress->count < kProgressArrays)
        return;
    // Defaults go in first, so bits with no target behind them do not keep old values.
    GizmoMagic_SetProgressDefaults(level, progress);
    int32_t i = 0;
    ForEachTarget(this, [&](GizmoMagic* t) {
        progress->items[0]->SetBit(i, (t->flags & kGizmoActive) ? 1 : 0);
        progress->items[1]->SetBit(i, (t->flags & kGizmoVisible) ? 1 : 0);
        // Bit i belongs to the target numbered i from 0: for the third target, bit 2 of array 3
        // tells whether it has swapped.
        for (int32_t a = 2; a < kProgressArrays; ++a)
            progress->items[a]->SetBit(i, (t->magicState & kMagicProgressBits[a]) ? 1 : 0);
        ++i;
    });
}

// Also works without usable progress: the targets are still reset and the groups rebuilt.
void GizmoMagicManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    const bool have = progress && progress->count >= kProgressArrays;
    // Emptied before the walk, because the walk counts the totals anew.
    for (GizmoMagicGroup& g : groups)
        g = GizmoMagicGroup{};
    int32_t i = 0;
    ForEachTarget(this, [&](GizmoMagic* t) {
        // Must precede the saved bits, since Reset turns both flags on and would overwrite them. A
        // target past the saved count keeps what Reset set.
        t->Reset(level);
        if (have && i < progress->items[0]->count) {
            t->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
            t->SetFlag(kGizmoVisible, progress->items[1]->GetBit(i));
            for (int32_t a = 2; a < kProgressArrays; ++a)
                t->magicState = progress->items[a]->GetBit(i) ? (t->magicState | kMagicProgressBits[a])
                                                               : (t->magicState & ~kMagicProgressBits[a]);
        }
        if (t->groupIndex >= 0 && t->groupIndex < kMagicGroups) {
            t->group = &groups[t->groupIndex];
            ++t->group->total;
        } else {
            t->group = nullptr;
        }
        ++i;
    });
}

void GizmoMagicManager::EndLoad(WorldInfo* level)
{
    GizmoManager* blowUps = GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gBlowUpTypeId);
    ForEachTarget(this, [&](GizmoMagic* t) {
        // A target whose blow-up is not found keeps kMagicUnresolved, so another call tries it
        // again.
        if (!(t->magicState & kMagicUnresolved) || !t->blowUpRef || !blowUps)
            return;
        if (GizmoBase* found = GizmoManager::FindGizmo(blowUps, t->blowUpRef->name)) {
            // The id holds the gizmo's address as an integer, so it is valid only as long as that
            // gizmo exists.
            t->blowUpRef->id = reinterpret_cast<uintptr_t>(found);
            t->magicState &= ~kMagicUnresolved;
        }
    });
}

// Accepts a target that is missing from the list, but not a null one.
void GizmoMagicManager::Unlist(GizmoMagic* target)
{
    auto it = std::find(visible.begin(), visible.end(), target);
    if (it != visible.end())
        visible.erase(it);
    target->magicState &= ~kMagicListed;
}

// The visible list and the groups hold plain pointers, so a target has to be dropped from both
// when it goes away.
void GizmoMagicManager::OnGizmoDeleted(GizmoBase* gizmo)
{
    auto* t = dynamic_cast<GizmoMagic*>(gizmo);
    if (t && (t->magicState & kMagicListed))
        Unlist(t);
    // Member slots are set to null and not closed up, so the other members keep their places.
    for (GizmoMagicGroup& g : groups)
        for (GizmoMagic*& m : g.members)
            if (t && m == t)
                m = nullptr;
}

// Appends after the count entries already in list and returns the new count. Sounds already there
// are skipped, the caller's included: hold 5, arrive 5 and return 9 on an empty list store 5 and 9
// and give 2. Once maximum is reached, further sounds are dropped.
int32_t GizmoMagicManager::CollectSounds(uint16_t* list, int32_t count, int32_t maximum)
{
    if (!list)
        return count;
    ForEachTarget(this, [&](GizmoMagic* t) {
        for (uint16_t s : {t->holdSound, t->arriveSound, t->returnSound}) {
            if (s == kMagicNoSound || std::find(list, list + count, s) != list + count || count >= maximum)
                continue;
            list[count++] = s;
        }
    });
    return count;
}

void GizmoMagicManager::PreloadSounds(WorldInfo* level, int32_t, int32_t, int32_t)
{
    if (!level)
        return;
    uint16_t samples[3 * kLevelSfxEntries];
    // Gathered locally first, so a sound shared by several targets is passed on once.
    const int32_t n = CollectSounds(samples, 0, int32_t(std::size(samples)));
    for (int32_t i = 0; i < n; ++i)
        LevelSfxList_Add(&level->levelSfx, nullptr, nullptr, samples[i]);
}

GizmoBase* GizmoMagicManager::NewGizmo(WorldInfo* level, const float* at, uint16_t)
{
    auto* t = new (std::nothrow) GizmoMagic();
    if (!t)
        return nullptr;
    if (at)
        std::memcpy(t->position, at, sizeof t->position);
    t->animSet = GizmoMagic_CreateSet(level);
    t->rewardSpread = DefaultRewardSpread(level);
    // LoadData does not rebuild the bounds, so after a load these values stand until Reset or
    // another Rebound.
    t->Rebound();
    return t;
}

// Creates a fresh target at the new place and overwrites it field by field. A member added to
// GizmoMagic needs a line here, or copies will not carry it.
GizmoBase* GizmoMagicManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float* at, uint16_t, uint16_t angleY,
                                         uint16_t, int32_t)
{
    auto* t = dynamic_cast<GizmoMagic*>(from);
    if (!t || !level)
        return nullptr;
    auto* c = dynamic_cast<GizmoMagic*>(CreateGizmo(this, level, at, angleY, 0));
    if (!c)
        return nullptr;
    // The common fields come along too: the template's object link, as a record of the copy's own.
    if (t->objectLink) {
        ObjectLink_Reset(c);
        ObjectLink_Copy(c->objectLink, t->objectLink);
    }
    c->swapSpecial = t->swapSpecial;
    std::memcpy(c->centre, t->centre, sizeof c->centre);
    c->claim = t->claim;
    // Joins the template's group without raising its total, which LoadProgress counts.
    c->group = t->group;
    c->returnDelay = t->returnDelay;
    c->returnTimer = t->returnTimer;
    c->holdTime = t->holdTime;
    c->holdTimer = t->holdTimer;
    c->targetRange = t->targetRange;
    c->playSpeed = t->playSpeed;
    c->forwardSpeed = t->forwardSpeed;
    c->backwardSpeed = t->backwardSpeed;
    c->autoCompleteFrames = t->autoCompleteFrames;
    c->radius = t->radius;
    c->shadowOffset = t->shadowOffset;
    c->effectScale = t->effectScale;
    c->magicFlags = t->magicFlags;
    c->groupIndex = t->groupIndex;
    c->stackOrderMask = t->stackOrderMask;
    c->fileByte = t->fileByte;
    c->zone = t->zone;
    c->holdSound = t->holdSound;
    c->arriveSound = t->arriveSound;
    c->returnSound = t->returnSound;
    c->legacyTrigger = t->legacyTrigger;
    c->rewardCount = t->rewardCount;
    c->rewardAngleY = t->rewardAngleY;
    c->rewardAngleZ = t->rewardAngleZ;
    std::memcpy(c->rewardOffset, t->rewardOffset, sizeof c->rewardOffset);
    c->rewardSpread = t->rewardSpread;
    // The copy has not been put in the visible list, so it must not carry the bit that says so;
    // OnGizmoDeleted relies on it.
    c->magicState = t->magicState & ~kMagicListed;
    c->fileFloat = t->fileFloat;
    c->objects = t->objects;
    if (t->animSet && c->animSet)
        GameAnimSet_CreateFromScene(t->animSet, c->animSet, nullptr, 0);
    if (t->blowUpRef) {
        // A separate reference, because each destructor deletes its own. If the allocation fails,
        // EndLoad has nothing to resolve and the pending bit goes.
        c->blowUpRef = new (std::nothrow) GizmoRef(*t->blowUpRef);
        if (!c->blowUpRef)
            c->magicState &= ~kMagicUnresolved;
    }
    return c;
}

uint32_t GizmoMagicManager::DrawPreview(GizmoBase* gizmo, const float* at, int32_t ax, int32_t ay, int32_t az,
                                        float scale, int32_t colour, int32_t, int32_t)
{
    auto* t = dynamic_cast<GizmoMagic*>(gizmo);
    if (!t || !t->animSet || !at)
        return 0;
    float origin[3];
    t->GetPosition(origin);
    // The top byte of colour is the alpha: 0x80 there gives 128 / 255, about 0.5. The unsigned
    // cast keeps the shift from dragging in the sign bit.
    const float alpha = static_cast<float>(static_cast<uint32_t>(colour) >> 24) / 255.0f;
    return GameAnimSet_TransformObjects(t->animSet, origin, at, static_cast<uint16_t>(ax), static_cast<uint16_t>(ay),
                                        static_cast<uint16_t>(az), scale, 0, alpha) != 0
               ? 1
               : 0;
}

// ---- the type

GizmoManager* GizmoMagicManager_Create(WorldInfo*) { return new (std::nothrow) GizmoMagicManager(); }

// Depends on the id set by GizmoMagic_Register, which is -1 before that. The cast gives null for a
// missing manager or one of another type.
GizmoMagicManager* GizmoMagic_GetManager(WorldInfo* level)
{
    return dynamic_cast<GizmoMagicManager*>(GizmoSys_GetManager(GizmoWorld_GizmoSys(level), GizmoMagic_TypeId));
}

// Active and visible start at 1, the five state arrays at 0. It also serves as the type's
// resetProgress hook.
void GizmoMagic_SetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    if (!progress || progress->count < kProgressArrays)
        return;
    for (int32_t a = 0; a < kProgressArrays; ++a)
        if (progress->items[a])
            progress->items[a]->SetAll(a < 2 ? 1 : 0);
}

void GizmoMagic_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "Magic", "", MakeManager);
    descriptor->spare = 0;
    descriptor->hooks.resetProgress = GizmoMagic_SetProgressDefaults;
    descriptor->hooks.flags = 0x4380;
    GizmoMagic_TypeId = static_cast<int32_t>(typeIndex);
}

int32_t GizmoMagic_HitByBolt(GizmoMagic* t, int32_t player)
{
    if (!t || !(t->flags & kGizmoVisible) || (t->magicState & kMagicDestroyed))
        return 0;
    // Completing wins when both flags are set. A target with neither returns 0, which makes Struck
    // send the bolt back.
    if (t->magicFlags & kMagicBoltCompletes) {
        t->magicState |= kMagicCompleting;
    } else if (t->magicFlags & kMagicBoltDestroys) {
        // The bounds are taken after the jump so that they fit the end pose, and the target is
        // hidden last.
        if (t->animSet)
            GameAnimSet_JumpToEnd(t->animSet);
        t->Rebound();
        t->SetVisible(0);
        t->magicState |= kMagicDestroyed;
    } else {
        return 0;
    }
    GizmoMagic_Rumble(player, 0.1f);
    return 1;
}

// Adds up rewardCount over the level's targets whatever their state, so rewards already dropped
// still count.
int32_t GizmoMagic_SumRewards(WorldInfo* level)
{
    int32_t sum = 0;
    ForEachTarget(GizmoMagic_GetManager(level), [&](GizmoMagic* t) { sum += t->rewardCount; });
    return sum;
}

int32_t GizmoMagic_HasTaggedObject(GizmoMagic* t, intptr_t objectId)
{
    // -1 names no object: it must not match an object without a body.
    if (!t || objectId == -1 || !(t->magicState & kMagicTagged) || !t->animSet)
        return 0;
    const int32_t n = GizmoMagic_SetObjectCount(t->animSet);
    for (int32_t i = 0; i < n; ++i)
        if (GizmoMagic_EngineObject(t->animSet, i) == objectId)
            return 1;
    return 0;
}

void GizmoMagic_LevelHook(WorldInfo*) {}

// ---- bolts

namespace {
constexpr int32_t kSendBackSound = 62;
constexpr uint32_t kBoltKindMagic = 9;

bool Hittable(const GizmoMagic* t)
{
    return (t->flags & kGizmoVisible) && (t->flags & kGizmoActive) && !(t->magicState & kMagicDestroyed);
}

// Reacts, or sends the bolt back from the centre with its sound.
void Struck(WorldInfo*, GizmoMagic* t, void* bolt, const MagicBolt& b, float rumble)
{
    if (!GizmoMagic_HitByBolt(t, b.player)) {
        float away[3] = {b.position[0] - t->centre[0], b.position[1] - t->centre[1], b.position[2] - t->centre[2]};
        GizmoMagic_SendBack(bolt, away);
        // A reaction has already rumbled once in GizmoMagic_HitByBolt. This adds the caller's
        // stronger one: TestBoltOverlap passes 0.4, while BoltHit passes 0 and skips it.
        GizmoMagic_PlayGameSound(kSendBackSound, t->centre);
    } else if (b.player >= 0 && rumble > 0.0f) {
        GizmoMagic_Rumble(b.player, rumble);
    }
}
} // namespace

// Copies what the bolt tests need into a plain record. A target that is not a gizmo still sets
// hasTarget but leaves target null, and player is -1 unless the owner is player controlled.
bool GizmoMagic_ReadBolt(void* boltPointer, MagicBolt* out)
{
    const auto* bolt = static_cast<const Bolt*>(boltPointer);
    if (!bolt || !out)
        return false;
    *out = MagicBolt{};
    out->restricted = (bolt->flags2 & kBolt2IgnoreOthers) != 0;
    out->targetKind = bolt->target.kind;
    out->hasTarget = bolt->target.object != nullptr;
    // A gizmo target is kept as its gizmo (the aiming search's form).
    out->target = bolt->target.object && (bolt->target.kind & 0xF) == 9
                      ? static_cast<GizmoBase*>(bolt->target.object)
                      : nullptr;
    std::memcpy(out->position, bolt->position, sizeof out->position);
    out->struckObject = bolt->hitObject;
    const CharacterInstance* owner = bolt->owner;
    out->player = owner && (owner->stateFlags & kCharPlayerControlled) ? owner->playerIndex : -1;
    return true;
}

void GizmoMagic_SendBack(void* boltPointer, const float* away)
{
    auto* bolt = static_cast<Bolt*>(boltPointer);
    // A null or zero vector has no direction to normalise, so the bolt is then left as it is.
    const float length = away ? std::sqrt(away[0] * away[0] + away[1] * away[1] + away[2] * away[2]) : 0.0f;
    if (!bolt || !bolt->type || !(length > 0.0f))
        return;
    const float n[3] = {away[0] / length, away[1] / length, away[2] / length};
    Bolt_Ricochet(bolt, bolt->direction, n);
}

uint32_t GizmoMagicManager::TestBoltOverlap(WorldInfo* level, void* caster, const float* points, int32_t count,
                                            float boltRadius, const float* boxMin, const float* boxMax, void* bolt,
                                            int32_t, void*)
{
    MagicBolt b;
    if (!points || count <= 0 || !boxMin || !boxMax || !GizmoMagic_ReadBolt(bolt, &b))
        return 0;
    // A restricted bolt aimed at something of another kind passes through the targets here.
    if (b.restricted && b.hasTarget && (b.targetKind & 0xF) != kBoltKindMagic)
        return 0;
    GizmoMagic* best = nullptr;
    float bestD = 0.0f;
    for (GizmoMagic* t : visible) {
        // Tagged targets are left to BoltHit, which matches the struck object. A restricted bolt
        // aimed at a gizmo can reach that one alone.
        if (!Hittable(t) || (t->magicState & kMagicTagged) || (b.restricted && b.target && b.target != t))
            continue;
        // A quick reject before the trail is walked: the sphere's extent must meet the box on each
        // axis. Centre 5 with radius 1 starts at 4, so a box ending at 3.9 misses it.
        bool inBox = true;
        for (int32_t i = 0; i < 3; ++i)
            inBox = inBox && t->centre[i] + t->radius >= boxMin[i] && t->centre[i] - t->radius <= boxMax[i];
        if (!inBox)
            continue;
        // The trail from its newest point back.
        const float* reached = nullptr;
        // Points are packed x, y, z, so point k starts at 3 * k. The walk stops at the first
        // overlap.
        for (int32_t k = count - 1; k >= 0 && !reached; --k)
            if (Math_SpheresOverlap(t->centre, t->radius, points + 3 * k, boltRadius))
                reached = points + 3 * k;
        if (!reached)
            continue;
        float from[3] = {reached[0], reached[1], reached[2]};
        // Nearest the caster's centre when there is one.
        if (caster)
            std::memcpy(from, static_cast<const CharacterInstance*>(caster)->centre, sizeof from);
        // Squared distance is enough for comparing, so no root is taken. On a tie the target
        // listed earlier stays.
        float d = 0.0f;
        for (int32_t i = 0; i < 3; ++i)
            d += (t->centre[i] - from[i]) * (t->centre[i] - from[i]);
        if (!best || d < bestD) {
            best = t;
            bestD = d;
        }
    }
    if (!best)
        return 0;
    // One target at most is struck, and the answer is 1 even when the bolt was merely sent back.
    Struck(level, best, bolt, b, 0.4f);
    return 1;
}

uint32_t GizmoMagicManager::BoltHit(WorldInfo* level, void* bolt, int32_t)
{
    MagicBolt b;
    // A struck object of -1 means that nothing was hit, which ends the test early.
    if (!GizmoMagic_ReadBolt(bolt, &b) || b.struckObject == -1)
        return 0;
    if (b.restricted && b.hasTarget && (b.targetKind & 0xF) != kBoltKindMagic)
        return 0;
    for (GizmoMagic* t : visible) {
        if (!Hittable(t) || (b.restricted && b.target && b.target != t))
            continue;
        // The first target that owns the struck object takes the hit, so no distances are compared
        // here.
        if (GizmoMagic_HasTaggedObject(t, b.struckObject)) {
            Struck(level, t, bolt, b, 0.0f);
            return 1;
        }
    }
    return 0;
}
