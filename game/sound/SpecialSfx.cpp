/*
 * Plays sounds tied to special objects, following their visibility or the time of their animation.
 * A trigger file is loaded into one of a fixed set of slots as groups, one per named special, each
 * with a chain of entries. Binding then pairs the world's objects with the groups that name them,
 * and each binding keeps its own last times and voices, so objects can share a group. The
 * per-frame update walks the bindings. Load comes before bind, and bind before update and sample
 * collection; bindings point into slots and at objects, so they must be dropped before either goes
 * away.
 */
#include "game/sound/SpecialSfx.h"

#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/basics/CheckedDataReader.h"
#include "game/levels/LevelSets.h"
#include "game/basics/PermBuffer.h"
#include "gameapi/levels/BufferedDataFile.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/sound/SfxPlayer.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstdio>
#include <cstring>

// The two arrays run in parallel: a slot's contents count only while its used mark is set.
SpecialSfxSlot gSpecialSfxSlots[kSpecialSfxSlots];
uint32_t gSpecialSfxUsed[kSpecialSfxSlots];

namespace {

constexpr int32_t kNameBuffer = 256;

// What the triggers ask of a special: its system's sound-trigger slot, whether
// it came from a set (its system belongs to a container), its keyframe
// animation, its scene object's visibility and engine special.
SpecialSfxSlot* OriginSlot(KuboSpecial* object) { return static_cast<SpecialSfxSlot*>(object->GetOwnerSfxTable()); }
bool HasOrigin(KuboSpecial* object) { return object->system && object->system->ownerKind == 1; }
bool Animated(KuboSpecial* object) { return object->Anim() != nullptr; }
bool IsOn(KuboSpecial* object) { return object->object && object->object->IsVisible(); }
// An object without a scene object yields an empty handle, so callers can compare or test it
// without a null check.
RyHSpecial HandleOf(KuboSpecial* object) { return object->object ? object->object->drawn.special : RyHSpecial{}; }
bool Alive(KuboSpecial* object)
{
    const RyHSpecial h = HandleOf(object);
    return object->object && RySpecialIsValid(&h);
}

// The game's sound system, volume and pitch 1.0, priority 8.
void Play(const SpecialSfxEntry& entry, const float* position, uint32_t* voice)
{
    Sfx_Play(gSoundSystem, entry.sample, position, voice, 1.0f, 1.0f, -1, 0, 8);
}

// Entries store 16-bit sample numbers with one value reserved for none, so a missing name and an
// index too large for the field both become that value.
uint16_t FindSample(const char* name)
{
    const int32_t i = Sfx_FindSampleIndex(gSoundSystem, name);
    return i < 0 || i >= kSpecialSfxNoSample ? kSpecialSfxNoSample : uint16_t(i);
}

// A 16-bit length and its bytes, terminated in out.
bool ReadText(CheckedDataReader& in, char (&out)[kNameBuffer])
{
    // The length is read only if two bytes are left. Negative lengths and those of 256 or more are
    // refused, which leaves room for the terminator, and a failure is also recorded in the reader.
    const int16_t n = in.Has(2) ? in.S16() : int16_t(-1);
    if (n < 0 || n >= kNameBuffer || !in.Bytes(out, n)) {
        in.ok = false;
        return false;
    }
    out[n] = 0;
    return true;
}

// Reads all groups first, then all entries, as the file stores them, and links the two afterwards.
// The slot's counts grow as items are completed; on failure the caller resets them to 0.
bool ReadBody(CheckedDataReader& in, SpecialSfxSlot* slot)
{
    const int32_t version = in.S32();
    const int32_t groups = in.S32();
    in.S32();
    if (!in.ok || version < 0 || version > kSpecialSfxVersion || groups < 0 || groups > kSpecialSfxMaxGroups)
        return false;
    char name[kNameBuffer];
    int32_t total = 0;
    for (int32_t g = 0; g < groups; ++g) {
        SpecialSfxGroup& group = slot->groups[g];
        if (!ReadText(in, name))
            return false;
        RySpecialFind(slot->scene, &group.special, name);
        group.entryCount = in.S8();
        // The value byte is present from version 2 on and only its low four bits are kept; older
        // files give 0.
        group.value = version >= 2 ? uint8_t(in.S8() & 0x0F) : 0;
        group.firstEntry = nullptr;
        // The count is a signed byte, so a negative one adds nothing here and is passed over again
        // when entries are handed out.
        if (group.entryCount > 0)
            total += group.entryCount;
        slot->groupCount = g + 1;
    }
    // A slot holds 320 entries in all; nothing is written past it.
    if (!in.ok || total > kSpecialSfxMaxEntries)
        return false;
    for (int32_t e = 0; e < total; ++e) {
        SpecialSfxEntry& entry = slot->entries[e];
        if (!ReadText(in, name))
            return false;
        entry.name[0] = 0;
        // From version 4 on the name stays with the entry, cut to fit its field, so that the
        // sample can be looked up again below.
        if (version >= 4)
            std::snprintf(entry.name, sizeof entry.name, "%.*s", int(sizeof entry.name - 1), name);
        entry.sample = FindSample(name);
        uint8_t flags = uint8_t(in.S8());
        // The file's own sustained bit is discarded; the sample table decides whether the sound is
        // sustained.
        flags &= uint8_t(~kSfxEntrySustained);
        // A sample not found plays as sustained.
        if (Sfx_GetSampleFlag(gSoundSystem, entry.sample == kSpecialSfxNoSample ? -1 : entry.sample) != 0)
            flags |= kSfxEntrySustained;
        entry.flags = flags;
        entry.frame = in.F32();
        entry.windowEnd = in.F32();
        entry.next = nullptr;
        if (!in.ok)
            return false;
        slot->entryCount = e + 1;
    }
    // Entries carry no group number, so they are dealt out in file order. With groups of 2 and 3
    // entries, the first takes entries 0 and 1 and the second 2 to 4, and the chains end at 1 and
    // 4.
    SpecialSfxEntry* next = slot->entries;
    for (int32_t g = 0; g < slot->groupCount; ++g) {
        SpecialSfxGroup& group = slot->groups[g];
        if (group.entryCount <= 0)
            continue;
        group.firstEntry = next;
        for (int32_t i = 0; i < group.entryCount; ++i, ++next)
            next->next = i + 1 < group.entryCount ? next + 1 : nullptr;
    }
    if (version >= 4)
        for (int32_t e = 0; e < slot->entryCount; ++e) {
            SpecialSfxEntry& entry = slot->entries[e];
            // Entries marked missing get another look-up by their kept name, and lose the mark
            // once a sample is found.
            if (!(entry.flags & kSfxEntryMissing))
                continue;
            entry.sample = FindSample(entry.name);
            if (entry.sample != kSpecialSfxNoSample)
                entry.flags &= uint8_t(~kSfxEntryMissing);
        }
    return true;
}

// The groups and entries lie in the buffer given at load time, so the slot just forgets them. A
// slot outside the global table is emptied without touching the used marks.
void FreeSlot(SpecialSfxSlot* slot)
{
    const int32_t i = int32_t(slot - gSpecialSfxSlots);
    if (i >= 0 && i < kSpecialSfxSlots)
        gSpecialSfxUsed[i] = 0;
    *slot = SpecialSfxSlot{-1, nullptr, nullptr, nullptr, nullptr, 0, 0};
}

void FreeBinding(SpecialSfxBinding* b)
{
    RyMemFree(0, b->lastTimes);
    RyMemFree(0, b->voices);
    RyMemFree(0, b);
}

// A request for 0 bytes still allocates 4, so a null result means that the allocation failed and
// not that the group was empty.
void* Zeroed(size_t bytes, const char* tag)
{
    // The bindings hold pointers: 4-byte alignment put them off their 8-byte boundary.
    void* p = RyMemAlloc(0, uint32_t(bytes ? bytes : 4), 16, tag);
    if (p)
        std::memset(p, 0, bytes ? bytes : 4);
    return p;
}

void Append(WorldInfo* world, SpecialSfxBinding* b)
{
    b->previous = world->sfxLast;
    b->next = nullptr;
    if (world->sfxLast)
        world->sfxLast->next = b;
    else
        world->sfxFirst = b;
    world->sfxLast = b;
    ++world->sfxBindingCount;
}

// At either end of the list there is no neighbour, so the world's first or last pointer is moved
// instead. The binding itself is not freed here.
void Unlink(WorldInfo* world, SpecialSfxBinding* b)
{
    (b->previous ? b->previous->next : world->sfxFirst) = b->next;
    (b->next ? b->next->previous : world->sfxLast) = b->previous;
    --world->sfxBindingCount;
}

// Handles objects without an animation. Each update plays the entries whose while-on flag agrees
// with the object's visibility: flagged ones while it shows, the others while it is hidden.
void UpdateStatic(SpecialSfxBinding* b)
{
    KuboSpecial* object = b->object;
    if (b->group->entryCount <= 0)
        return;
    const float* m = object->GetMatrix();
    const float position[3] = {m[12], m[13], m[14]};
    const bool on = IsOn(object);
    const bool origin = HasOrigin(object);
    int32_t i = 0;
    // The index advances for skipped entries too, because voices are stored by an entry's place in
    // the group.
    for (SpecialSfxEntry* e = b->group->firstEntry; e; e = e->next, ++i) {
        // Objects that did not come from a set play only the entries flagged for level statics.
        if (!origin && !(e->flags & kSfxEntryLevelStatic))
            continue;
        if (on == ((e->flags & kSfxEntryWhileOn) != 0))
            Play(*e, position, &b->voices[i]);
    }
}

// Fires one-shot entries when the animation time passes their frame between two updates, and plays
// sustained ones while the time is inside their window. A hidden object returns early with its
// last times and running flag unchanged.
void UpdateAnimated(SpecialSfxBinding* b, bool toilet)
{
    KuboSpecial* object = b->object;
    if (!IsOn(object))
        return;
    const float frames = object->GetAnimFrameCount();
    const float t = object->GetAnimTime();
    const bool playing = object->IsAnimFlag24() != 0;
    const bool wasRunning = (b->flags & kSfxBindingRunning) != 0;
    // The update after the animation stops still goes through the entries, since the running flag
    // is set until its end, so a frame passed in the last step is not lost. Later idle updates
    // come here, and once the animation stands at its end the one-shot times return to 0 for the
    // next run.
    if (!playing && !wasRunning) {
        int32_t i = 0;
        for (SpecialSfxEntry* e = b->group->firstEntry; e; e = e->next, ++i) {
            e->flags &= uint8_t(~kSfxEntryResetMark);
            if (t >= frames && !(e->flags & kSfxEntrySustained))
                b->lastTimes[i] = 0.0f;
        }
        b->flags &= ~kSfxBindingRunning;
        return;
    }
    const float* m = object->GetMatrix();
    const float position[3] = {m[12], m[13], m[14]};
    const int32_t d = object->GetAnimDirection();
    int32_t i = 0;
    for (SpecialSfxEntry* e = b->group->firstEntry; e; e = e->next, ++i) {
        float& last = b->lastTimes[i];
        // On this one level, a run that starts with the last time still at the end is treated as
        // starting from 0.
        if (toilet && !wasRunning && last == frames)
            last = 0.0f;
        const float f = e->frame;
        const bool forwards = (e->flags & kSfxEntryForwards) != 0;
        const bool backwards = (e->flags & kSfxEntryBackwards) != 0;
        bool fire = false;
        // Direction 0 is matched with the forwards flag and 1 with the backwards flag. With frame
        // 10 and window end 20, the sound is asked for on each update from time 11 to 20, and the
        // last time plays no part.
        if (e->flags & kSfxEntrySustained) {
            const bool eligible = (d == 0 && forwards) || (d == 1 && backwards) || (forwards && backwards);
            if (eligible && f + 1.0f <= t && t <= e->windowEnd)
                Play(*e, position, &b->voices[i]);
            continue;
        }
        // Entries for both directions use the same mark, one past their frame. For frame 10 the
        // mark is 11: going from 9 to 12 fires, and so does going from 12 back to 10.
        if (forwards && backwards)
            fire = (last < f + 1.0f && f + 1.0f <= t) || (t <= f + 1.0f && f + 1.0f < last);
        else if (forwards)
            fire = (last < f + 1.0f && f + 1.0f <= t) || (last == 0.0f && f == 0.0f);
        else if (backwards)
            fire = (t <= f && f <= last) || (last == frames && f == frames);
        if (fire)
            Play(*e, position, &b->voices[i]);
        last = t;
    }
    if (playing)
        b->flags |= kSfxBindingRunning;
    else
        b->flags &= ~kSfxBindingRunning;
}

} // namespace

// Takes the first free slot and carves its arrays from the caller's buffer, which must outlive the
// slot. Returns null, with the cursor back where it was, when the buffer is too small, the path
// too long, or the file absent or malformed.
SpecialSfxSlot* SpecialSfx_LoadFile(const char* baseName, WorldInfo* owner, RyGScene* scene, uint8_t** cursor,
                                    uint8_t* const* end)
{
    if (!scene || !baseName || !cursor || !*cursor)
        return nullptr;
    int32_t index = 0;
    while (index < kSpecialSfxSlots && gSpecialSfxUsed[index])
        ++index;
    if (index == kSpecialSfxSlots)
        return nullptr;
    uint8_t* const start = *cursor;
    SpecialSfxSlot* slot = &gSpecialSfxSlots[index];
    auto* groups = static_cast<SpecialSfxGroup*>(
        Game_BumpAlloc(cursor, end, sizeof(SpecialSfxGroup) * kSpecialSfxMaxGroups));
    auto* entries = groups ? static_cast<SpecialSfxEntry*>(
                                 Game_BumpAlloc(cursor, end, sizeof(SpecialSfxEntry) * kSpecialSfxMaxEntries))
                           : nullptr;
    *slot = SpecialSfxSlot{index, owner, scene, groups, entries, 0, 0};
    gSpecialSfxUsed[index] = 1;
    char path[512];
    // snprintf returns the full length it needed, so a path that would have been cut off is
    // refused instead of opening another file.
    const bool named = std::snprintf(path, sizeof path, "%s.sfx", baseName) < int(sizeof path);
    if (!entries || !named || !RyFilePathExists(path) || !SpecialSfx_ReadFile(path, slot)) {
        FreeSlot(slot);
        *cursor = start;
        return nullptr;
    }
    return slot;
}

int32_t SpecialSfx_ReadFile(const char* fileName, SpecialSfxSlot* slot)
{
    if (!slot || !fileName || !slot->groups || !slot->entries)
        return 0;
    BufferedDataFile_SetSource(BDF_SOURCE_FILE);
    if (!BufferedDataFile_Open(fileName, 0))
        return 0;
    CheckedDataReader in;
    const bool ok = ReadBody(in, slot);
    BufferedDataFile_Close();
    if (!ok) {
        // A partly read file must leave no entries behind, as the other functions trust these
        // counts.
        slot->groupCount = slot->entryCount = 0;
        return 0;
    }
    return 1;
}

namespace {

// Gives each object in the system one binding for every group that names its special. An object's
// own slot comes first, and the world's slot serves those without one.
void BindObjects(WorldInfo* world, SpecialSystem* system)
{
    for (KuboSpecial* object = system ? system->specials.First() : nullptr; object;
         object = CSListHeader<KuboSpecial>::Next(object)) {
        SpecialSfxSlot* slot = OriginSlot(object);
        if (!slot)
            slot = world->sfxSlot;
        if (!slot)
            continue;
        const RyHSpecial handle = HandleOf(object);
        for (int32_t g = 0; g < slot->groupCount; ++g) {
            SpecialSfxGroup* group = &slot->groups[g];
            if (!RySpecialEqual(&group->special, &handle))
                continue;
            const int32_t n = group->entryCount > 0 ? group->entryCount : 0;
            auto* b = static_cast<SpecialSfxBinding*>(Zeroed(sizeof(SpecialSfxBinding), "SpecialSfx"));
            float* times = static_cast<float*>(Zeroed(sizeof(float) * size_t(n), "SpecialSfx"));
            uint32_t* voices = static_cast<uint32_t*>(Zeroed(sizeof(uint32_t) * size_t(n), "SpecialSfx"));
            // If one of the three allocations fails, this pairing is given up and the loop goes on
            // with the next group.
            if (!b || !times || !voices) {
                RyMemFree(0, b);
                RyMemFree(0, times);
                RyMemFree(0, voices);
                continue;
            }
            // The mark lets sample collection leave out entries that no object uses.
            for (SpecialSfxEntry* e = group->firstEntry; e; e = e->next)
                e->flags |= kSfxEntryBound;
            b->lastTimes = times;
            b->voices = voices;
            b->group = group;
            b->object = object;
            Append(world, b);
        }
    }
}

} // namespace

// Bindings are appended to the world's list, so those of an earlier call must be freed first or
// each object is bound twice. The bound marks are cleared in every used slot, even when the world
// is null.
void SpecialSfx_Bind(WorldInfo* world)
{
    for (int32_t s = 0; s < kSpecialSfxSlots; ++s)
        if (gSpecialSfxUsed[s])
            for (int32_t e = 0; e < gSpecialSfxSlots[s].entryCount; ++e)
                gSpecialSfxSlots[s].entries[e].flags &= uint8_t(~kSfxEntryBound);
    if (!world)
        return;
    // The level's objects, then those of its sets (each set keeps its own
    // objects), head to tail.
    BindObjects(world, world->specialSystem);
    for (LevelSetNode* n = world->setList ? world->setList->head : nullptr; n; n = n->next)
        BindObjects(world, n->set->specials);
}

// Fresh bindings start with last times of 0. Here a group whose first entry is a one-shot gets
// that entry's window end instead, so with a window end of 30 a forwards entry at frame 10 does
// not fire when the time is already 12.
void SpecialSfx_BindAndPrime(WorldInfo* world)
{
    SpecialSfx_Bind(world);
    if (!world)
        return;
    for (SpecialSfxBinding* b = world->sfxFirst; b; b = b->next) {
        const SpecialSfxEntry* first = b->group->firstEntry;
        if (!first || (first->flags & kSfxEntrySustained))
            continue;
        for (int32_t i = 0; i < b->group->entryCount; ++i)
            b->lastTimes[i] = first->windowEnd;
    }
}

// Reads the bound objects directly, so SpecialSfx_DropDeadBindings must run after specials are
// deleted and before the next update.
void SpecialSfx_Update(WorldInfo* world)
{
    if (!world)
        return;
    const LevelRecord* toiletLevel = Level_FindByName("Y2Toilet", nullptr);
    const bool toilet = toiletLevel && world->level == toiletLevel;
    for (SpecialSfxBinding* b = world->sfxFirst; b; b = b->next) {
        if (!RySpecialIsValid(&b->group->special) || !b->object)
            continue;
        if (Animated(b->object))
            UpdateAnimated(b, toilet);
        else
            UpdateStatic(b);
    }
}

// Appends from the current count, which the caller must set first, and stops when the limit is
// reached. Repeated samples are not filtered out.
void SpecialSfx_CollectSamples(WorldInfo* owner, int32_t* list, int32_t* count)
{
    if (!list || !count)
        return;
    for (int32_t s = 0; s < kSpecialSfxSlots; ++s) {
        const SpecialSfxSlot& slot = gSpecialSfxSlots[s];
        // A slot without an owner counts for every world; the others count for their own world
        // alone.
        if (!gSpecialSfxUsed[s] || (slot.owner && slot.owner != owner))
            continue;
        for (int32_t e = 0; e < slot.entryCount; ++e) {
            if (*count >= kSpecialSfxCollectMax)
                return;
            const SpecialSfxEntry& entry = slot.entries[e];
            if ((entry.flags & kSfxEntryBound) && entry.sample != kSpecialSfxNoSample)
                list[(*count)++] = int32_t(entry.sample);
        }
    }
}

namespace {
bool Listed(SpecialSystem* system, const KuboSpecial* object)
{
    for (KuboSpecial* s = system ? system->specials.First() : nullptr; s; s = CSListHeader<KuboSpecial>::Next(s))
        if (s == object)
            return true;
    return false;
}
// A deleted special has left its system's list: a binding's object is read
// only once it is found in the level's or a set's list, never through the
// pointer alone.
bool StillListed(WorldInfo* world, const KuboSpecial* object)
{
    if (Listed(world->specialSystem, object))
        return true;
    for (LevelSetNode* n = world->setList ? world->setList->head : nullptr; n; n = n->next)
        if (n->set && Listed(n->set->specials, object))
            return true;
    return false;
}
} // namespace

void SpecialSfx_DropDeadBindings(WorldInfo* world)
{
    if (!world)
        return;
    for (SpecialSfxBinding* b = world->sfxFirst; b;) {
        SpecialSfxBinding* next = b->next;
        // The order matters: Alive reads the object, so it may run only after the object has been
        // found in a list.
        if (!b->object || !StillListed(world, b->object) || !Alive(b->object)) {
            Unlink(world, b);
            FreeBinding(b);
        }
        b = next;
    }
}

// The nodes are freed without unlinking, and the list is reset as a whole afterwards. Each next
// pointer is read before its node goes.
void SpecialSfx_FreeBindings(WorldInfo* world)
{
    if (!world)
        return;
    for (SpecialSfxBinding* b = world->sfxFirst; b;) {
        SpecialSfxBinding* next = b->next;
        FreeBinding(b);
        b = next;
    }
    world->sfxFirst = world->sfxLast = nullptr;
    world->sfxBindingCount = 0;
}

void SpecialSfx_FreeOwnerSlots(WorldInfo* owner)
{
    // Stopping at a null owner keeps the slots that have no owner from being matched and freed.
    if (!owner)
        return;
    for (int32_t s = 0; s < kSpecialSfxSlots; ++s)
        if (gSpecialSfxUsed[s] && gSpecialSfxSlots[s].owner == owner)
            FreeSlot(&gSpecialSfxSlots[s]);
}

// Clears the caller's pointer as well, so a second call does nothing.
void SpecialSfx_FreeSlotOf(SpecialSfxSlot** slot)
{
    if (!slot || !*slot)
        return;
    FreeSlot(*slot);
    *slot = nullptr;
}
