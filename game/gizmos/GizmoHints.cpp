/*
 * Loads, saves and runs the hint points of a level, and hands the one nearest a character to the
 * hint display. PostUpdate refreshes the player-near flag and moves hints that follow something,
 * while GizmoHint_CharacterUpdate finds the manager by the registered type index and lets
 * GizmoHint_TriggerNearest act on a hint whose near flag is already set. A hint's definition goes
 * through LoadData and SaveData, its changing state through four progress bit arrays. Bit n
 * belongs to the nth hint in list order, so counting, saving and loading all walk the list with
 * ForEachHint.
 */
#include "game/gizmos/GizmoHints.h"

#include "game/hud/Hints.h"
#include "game/basics/GameRandom.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <new>

// Stays -1 until DevAduz_Register stores the index that GizmoHint_CharacterUpdate looks the
// manager up by.
int32_t gGizmoHintType = -1;

namespace {
// While no test is installed, GizmoHint_FindNearest ignores the hints' requirements.
HintRequirementTest gRequirementTest = nullptr;

// Seven particle types, all -1 in the game's data.
constexpr int32_t kHintParticles[7] = {-1, -1, -1, -1, -1, -1, -1};

// Both bits together; callers compare with == kOn, since a plain nonzero test would accept a hint
// with only one of them.
constexpr uint32_t kOn = kGizmoVisible | kGizmoActive;

// Visits the hints in list order and skips gizmos of other classes; a null manager visits nothing.
// The next link is read before the visit, so the visitor may remove the hint it is given.
template <typename Visit>
void ForEachHint(GizmoManager* m, Visit visit)
{
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g;) {
        GizmoBase* next = CSListHeader<GizmoBase>::Next(g);
        if (auto* hint = dynamic_cast<GizmoHint*>(g))
            visit(hint);
        g = next;
    }
}


void SetFollowedObject(GizmoHint* hint, WorldInfo* level, const char* name)
{
    hint->followedObject = name[0] ? GizmoWorld_FindLevelSpecial(level, name) : nullptr;
}

// A name the display does not know is replaced by "DEFAULT", so the unknown name is gone at the
// next save.
void SetTypeName(GizmoHint* hint, const char* name)
{
    void* type = name[0] ? GizmoHint_FindType(name) : nullptr;
    hint->hintType = type;
    std::strcpy(hint->typeName, type ? name : "DEFAULT");
}

void SetTextName(GizmoHint* hint, const char* name)
{
    const bool placeholder = !name[0] || GizmoHint_TextIsPlaceholder(name);
    std::strcpy(hint->textName, placeholder ? "DEFAULT" : name);
}

// The two pairs of names can be read separately because versions 3 to 6 store the points between
// them, while version 7 stores all four names in a row.
void ReadNamesAndType(GizmoHint* hint, WorldInfo* level, bool withObjects, bool withPoints)
{
    char text[32];
    if (withObjects) {
        GizmoFile_ReadShortName(text);
        SetFollowedObject(hint, level, text);
        GizmoFile_ReadShortName(text); // the followed character's name is not used
        hint->followedCharacter = nullptr;
    }
    if (!withPoints)
        return;
    GizmoFile_ReadShortName(text);
    SetTypeName(hint, text);
    GizmoFile_ReadShortName(text);
    SetTextName(hint, text);
}

// Only the lowest bit of the stored integer counts: 1 and 3 turn the option on, 0 and 2 leave it
// off. Each call consumes one integer, so the order of calls must follow the file.
uint32_t ReadOption(uint32_t bit) { return (GizmoFile_ReadS32() & 1) ? bit : 0; }

bool Geometry(CharacterInstance* c, float* centre, float* radius, float* top, float* bottom)
{
    return c && GizmoHint_Geometry(c, centre, radius, top, bottom);
}
bool PlayerControlled(CharacterInstance* c) { return c && GizmoHint_PlayerControlled(c); }
} // namespace

GizmoHint::~GizmoHint()
{
    Hint_ForgetGizmo(this);
}

uint32_t GizmoHint::GetOutput(int32_t index, int32_t)
{
    const uint32_t active = (flags & kGizmoActive) ? 1 : 0;
    if (index == 0)
        return playedCount ? 1 : active;
    return index == 1 ? active : 0;
}

const char* GizmoHint::GetOutputName(int32_t index)
{
    return index == 0 ? "Played" : index == 1 ? "Active" : nullptr;
}

// A complete hint cannot be activated: the request clears the active bit instead.
void GizmoHint::SetActive(int32_t on) { SetFlag(kGizmoActive, on && !(hintFlags & kHintComplete)); }

// Completion, the played count and the wait time survive a reset. LoadProgress calls this first
// and then applies the saved bits over it.
void GizmoHint::Reset(WorldInfo*)
{
    flags |= kOn;
    resetValue = 0;
    hintFlags &= ~(kHintSaved22 | kHintReset25);
}

bool GizmoHint::LoadData(WorldInfo* level, int32_t version)
{
    // From version 7 on, neither the name nor the position is read here, and the function returns
    // true; older sections carry both and return false. The read order below must stay the same as
    // the write order in SaveData.
    if (version >= 7) {
        fileValue = GizmoFile_ReadS32();
        GizmoFile_ReadVec3(hintPoint);
        radius = GizmoFile_ReadFloat();
        GizmoFile_ReadVec3(secondPoint);
        displayValue1 = GizmoFile_ReadFloat();
        displayValue2 = GizmoFile_ReadFloat();
        ReadNamesAndType(this, level, true, true);
        hintFlags = (hintFlags & ~(kHintOption17 | kHintOption18 | kHintOption19)) | ReadOption(kHintOption19);
        hintFlags |= ReadOption(kHintOption17);
        hintFlags |= ReadOption(kHintOption18);
        settings = GizmoFile_ReadS32();
        requirement = GizmoFile_ReadU32();
        return true;
    }
    if (version >= 5) {
        GizmoFile_ReadShortName(name);
    } else {
        // Sixteen raw bytes; one without a terminator ends at 15 characters.
        char raw[16] = {};
        GizmoFile_ReadBytes(raw, 16);
        raw[15] = 0;
        std::strcpy(name, raw);
    }
    GizmoFile_ReadVec3(position);
    oldValue = GizmoFile_ReadFloat();
    settings = GizmoFile_ReadS32();
    fileValue = GizmoFile_ReadS32();
    displayValue1 = GizmoFile_ReadFloat();
    displayValue2 = GizmoFile_ReadFloat();
    if (version >= 2)
        ReadNamesAndType(this, level, true, false);
    if (version >= 3) {
        GizmoFile_ReadVec3(hintPoint);
        GizmoFile_ReadVec3(secondPoint);
        ReadNamesAndType(this, level, false, true);
        radius = GizmoFile_ReadFloat();
    }
    // Cleared first, so that versions before 4, which store no options, end with all three off.
    hintFlags &= ~(kHintOption17 | kHintOption18 | kHintOption19);
    if (version >= 4) {
        hintFlags |= ReadOption(kHintOption19);
        hintFlags |= ReadOption(kHintOption17);
        hintFlags |= ReadOption(kHintOption18);
    }
    if (version == 6)
        requirement = GizmoFile_ReadU32();
    // Older sections hold no separate start point, so it is taken from the position just read.
    std::memcpy(startPoint, position, sizeof startPoint);
    // Moves option bits 17 to 19 down to display bits 2 to 4. With options 17 and 19 set, the
    // shift and mask give 5, and 5 << 2 is 20, which is bits 2 and 4.
    GizmoHint_SetTypeOptions(typeName, ((hintFlags >> 17) & 7) << 2);
    return false;
}

// Writes the version 7 layout that GetSectionVersion announces. A changed field or order here
// needs the same change in LoadData, and a new version number to keep existing sections readable.
bool GizmoHint::SaveData(WorldInfo*)
{
    GizmoFile_WriteS32(fileValue);
    GizmoFile_WriteVec3(hintPoint);
    GizmoFile_WriteFloat(radius);
    GizmoFile_WriteVec3(secondPoint);
    GizmoFile_WriteFloat(displayValue1);
    GizmoFile_WriteFloat(displayValue2);
    const char* object = followedObject ? GizmoWorld_SpecialName(followedObject) : nullptr;
    const char* character =
        followedCharacter ? GizmoHint_CharacterName(followedCharacter) : nullptr;
    GizmoFile_WriteString(object ? object : "DEFAULT");
    GizmoFile_WriteString(character ? character : "DEFAULT");
    GizmoFile_WriteString(typeName[0] ? typeName : "DEFAULT");
    GizmoFile_WriteString(textName[0] ? textName : "DEFAULT");
    GizmoFile_WriteS32((hintFlags & kHintOption19) ? 1 : 0);
    GizmoFile_WriteS32((hintFlags & kHintOption17) ? 1 : 0);
    GizmoFile_WriteS32((hintFlags & kHintOption18) ? 1 : 0);
    GizmoFile_WriteS32(settings);
    GizmoFile_WriteU32(requirement);
    return true;
}

GizmoBase* GizmoHintManager::NewGizmo(WorldInfo*, const float* position, uint16_t)
{
    auto* hint = new (std::nothrow) GizmoHint();
    if (!hint)
        return nullptr;
    for (int i = 0; i < 3; ++i)
        hint->position[i] = hint->startPoint[i] = hint->hintPoint[i] = hint->secondPoint[i] =
            position ? position[i] : 0.0f;
    // Holds only for hints made new; LoadData overwrites the whole settings word.
    hint->settings |= 1 << 6;
    return hint;
}

void GizmoHintManager::PostUpdate(WorldInfo*, float frameTime)
{
    ForEachHint(this, [&](GizmoHint* h) {
        if ((h->flags & kOn) != kOn || (h->hintFlags & kHintExcluded))
            return;
        // The timer may end slightly below zero for one frame and is set to zero on the next;
        // GizmoHint_FindNearest treats both as expired.
        h->waitTime = h->waitTime > 0.0f ? h->waitTime - frameTime : 0.0f;
        // Nearness is worked out afresh each frame, so a flag set by GizmoHint_TriggerNearest
        // lasts only until this point.
        h->hintFlags &= ~kHintPlayerNear;
        for (CharacterInstance* p : PlayerSlots) {
            float centre[3], r, top, bottom;
            if (!Geometry(p, centre, &r, &top, &bottom))
                continue;
            const float dx = h->hintPoint[0] - centre[0], dz = h->hintPoint[2] - centre[2];
            // Compares squares to avoid a root, and ignores height. With a hint radius of 1 and a
            // character radius of 0.5, a distance of 1.2 is near, as 1.44 is less than 2.25.
            if (dx * dx + dz * dz < (h->radius + r) * (h->radius + r))
                h->hintFlags |= kHintPlayerNear;
        }
        // The point moves after the near test, so that test used the place from the previous
        // frame. A followed object without a matrix leaves the point where it was, and the
        // followed character is used only when no object is set.
        const float* matrix = GizmoWorld_SpecialMatrix(h->followedObject);
        float centre[3], r, top, bottom;
        if (matrix) {
            h->hintPoint[0] = matrix[12], h->hintPoint[1] = matrix[13] + 0.3f, h->hintPoint[2] = matrix[14];
        } else if (!h->followedObject && Geometry(h->followedCharacter, centre, &r, &top, &bottom)) {
            h->hintPoint[0] = centre[0], h->hintPoint[1] = centre[1] + 0.3f, h->hintPoint[2] = centre[2];
        }
        if (h->settings & (1 << 9)) {
            // Spreads 16 random bits over the seven entries: 65535 / 9363 gives 6, so the index
            // stays within 0 to 6.
            const int32_t pick = int32_t(Game_Random() & 0xFFFFu) / 9363;
            GizmoHint_EmitParticles(h->hintPoint, kHintParticles[pick < 7 ? pick : 6], 10, frameTime);
        }
    });
}

// Makes four arrays with one bit per hint, holding active, visible, kHintSaved22 and kHintComplete
// in that order. A level without hints gets no progress, which SaveProgress and LoadProgress both
// accept.
GizmoProgress* GizmoHintManager::CreateProgress(WorldInfo*)
{
    int32_t n = 0;
    ForEachHint(this, [&](GizmoHint*) { ++n; });
    if (!n)
        return nullptr;
    auto* progress = new GizmoProgress(4);
    for (int32_t i = 0; i < 4; ++i)
        progress->items[i]->AllocBits(n);
    return progress;
}

namespace {
// The defaults describe a fresh hint: active and visible, with neither saved hint flag set.
void ResetHintProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!progress || progress->count < 4)
        return;
    progress->items[0]->SetAll(1);
    progress->items[1]->SetAll(1);
    progress->items[2]->SetAll(0);
    progress->items[3]->SetAll(0);
}
// The level's hint manager enters its container's class table, where the editor finds it.
GizmoManager* MakeHintManager(WorldInfo* level)
{
    auto* manager = new (std::nothrow) GizmoHintManager();
    KuboGizmoManager_EnterClassTable(manager, level, kHintClassId);
    return manager;
}
} // namespace

void GizmoHintManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!progress || progress->count < 4)
        return;
    ResetHintProgress(level, progress);
    int32_t i = 0;
    ForEachHint(this, [&](GizmoHint* h) {
        progress->items[0]->SetBit(i, (h->flags & kGizmoActive) ? 1 : 0);
        progress->items[1]->SetBit(i, (h->flags & kGizmoVisible) ? 1 : 0);
        progress->items[2]->SetBit(i, (h->hintFlags & kHintSaved22) ? 1 : 0);
        progress->items[3]->SetBit(i, (h->hintFlags & kHintComplete) ? 1 : 0);
        ++i;
    });
}

// Without usable progress the hints are still reset and their types looked up again by name. With
// it, the saved bits must come after Reset, which would otherwise turn every hint on again.
void GizmoHintManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    const bool saved = progress && progress->count >= 4;
    int32_t i = 0;
    ForEachHint(this, [&](GizmoHint* h) {
        h->Reset(level);
        h->hintType = GizmoHint_FindTypeLast(h->typeName);
        if (saved) {
            h->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
            h->SetFlag(kGizmoVisible, progress->items[1]->GetBit(i));
            h->hintFlags = progress->items[2]->GetBit(i) ? (h->hintFlags | kHintSaved22) : (h->hintFlags & ~kHintSaved22);
            h->hintFlags = progress->items[3]->GetBit(i) ? (h->hintFlags | kHintComplete) : (h->hintFlags & ~kHintComplete);
        }
        // The game keeps no unlock table of levels: a hint completes only by its saved bit.
        ++i;
    });
}

void DevAduz_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "DevAduz", "", MakeHintManager);
    descriptor->hooks.resetProgress = ResetHintProgress;
    descriptor->hooks.flags = 0x280;
    gGizmoHintType = static_cast<int32_t>(typeIndex);
}

void GizmoHint_SetRequirementTest(HintRequirementTest test) { gRequirementTest = test; }

DevAduzHelper gDevAduzHelper;

// The pointer is compared with the list before anything is deleted, so an object that is not in
// this manager is ignored. The return follows at once because the deleted gizmo's next link must
// not be read.
void GizmoHintManager::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    for (GizmoBase* g = gizmos.First(); object && g; g = CSListHeader<GizmoBase>::Next(g))
        if (g == object) {
            GizmoManager::DeleteGizmo(this, g, 0);
            return;
        }
}

int32_t GizmoHintManager::CountObjects(EdClassRecord*) { return static_cast<int32_t>(gizmos.count); }

void* GizmoHintManager::NextObject(EdClassRecord*, void* current) { return GizmoManager_NextInList(this, current); }

// Returns the closest hint, measured horizontally, that the character can reach, or null. Mode 2
// also considers hidden or inactive hints; completed and waiting ones are left out in every mode.
GizmoHint* GizmoHint_FindNearest(GizmoHintManager* manager, CharacterInstance* character, int32_t mode)
{
    float centre[3], r, top, bottom;
    if (!manager || !PlayerControlled(character) || !Geometry(character, centre, &r, &top, &bottom))
        return nullptr;
    GizmoHint* best = nullptr;
    float bestDistance = 0.0f;
    ForEachHint(manager, [&](GizmoHint* h) {
        if (mode != 2 && (h->flags & kOn) != kOn)
            return;
        if ((h->hintFlags & kHintComplete) || h->waitTime > 0.0f)
            return;
        if (gRequirementTest && h->requirement && !gRequirementTest(character, h->requirement))
            return;
        // The character's height span must meet the hint's. A point at height 2 with radius 1
        // covers 1 to 3, so a character from 0 to 1.8 passes and one from 3.5 up does not.
        if (h->hintPoint[1] - h->radius > top || bottom > h->hintPoint[1] + h->radius)
            return;
        const float dx = h->hintPoint[0] - centre[0], dz = h->hintPoint[2] - centre[2];
        const float d = dx * dx + dz * dz;
        const float reach = (h->radius + r) * (h->radius + r);
        // The strict comparison keeps the earlier hint in the list when two are equally far.
        if (d < reach && d < 1000000.0f && (!best || d < bestDistance)) {
            best = h;
            bestDistance = d;
        }
    });
    return best;
}

void GizmoHint_TriggerNearest(GizmoHintManager* manager, CharacterInstance* character)
{
    GizmoHint* h = GizmoHint_FindNearest(manager, character, 0);
    if (!h)
        return;
    // The near flag must have been set before this call; the one set at the end of the function
    // can only count for a later call.
    if (h->hintFlags & kHintPlayerNear) {
        // The top bit of settings makes a hint withdraw its type from the display instead of
        // showing itself. It then deactivates itself, so later searches in mode 0 pass over it.
        if (h->settings < 0) {
            if (h->hintType) {
                GizmoHint_Withdraw(h->hintType);
                ++h->playedCount;
                h->flags &= ~kGizmoActive;
            }
        } else if (GizmoHint_Show(h)) {
            ++h->playedCount;
        }
    }
    if (PlayerControlled(character) && GizmoHint_CanUse(character))
        h->hintFlags |= kHintPlayerNear;
}

void GizmoHint_CharacterUpdate(WorldInfo* level, CharacterInstance* character)
{
    // The cast yields null when the type has no manager or one of another class, and the character
    // is then skipped.
    auto* m = dynamic_cast<GizmoHintManager*>(GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizmoHintType));
    if (m)
        GizmoHint_TriggerNearest(m, character);
}

// Ignores case and returns the first match in list order; a null name finds nothing.
GizmoHint* GizmoHint_FindByName(GizmoHintManager* manager, const char* name)
{
    GizmoHint* found = nullptr;
    ForEachHint(manager, [&](GizmoHint* h) {
        if (!found && name && RyStrICmp(h->name, name) == 0)
            found = h;
    });
    return found;
}

void GizmoHint_SetComplete(GizmoHint* hint, bool complete)
{
    if (!hint)
        return;
    if (complete) {
        hint->hintFlags |= kHintComplete;
        hint->flags &= ~kOn;
    } else {
        // To bring a hint back, clear completion before calling SetActive, which refuses while the
        // bit is set; visibility has to be restored separately.
        hint->hintFlags &= ~kHintComplete;
    }
}

GizmoHintManager* GizmoHintManager_Create(LevelContainer* container)
{
    auto* manager = new (std::nothrow) GizmoHintManager();
    if (manager)
        manager->owner = container;
    return manager;
}

BaseThing* GizmoHintManager_AsThing(GizmoHintManager* manager) { return manager; }
