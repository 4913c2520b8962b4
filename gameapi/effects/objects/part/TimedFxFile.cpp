// ".par" timed-effect files: a version (1 to 20), definition records, then
// placed instances. Older layouts leave later fields at their defaults; every
// record is reset before it is read, so nothing carries over from its last
// occupant. A record cut short ends the file with the earlier ones kept.
#include "gameapi/effects/objects/part/TimedFx.h"

#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/ParticleFileStream.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstring>

// Reads timed-effect files into the shared table timedFx and looks after its slots, scenes and
// name lookups. A load picks a slot, registers the caller's scenes under it, reads the definitions
// and then places the instances. That order matters: object names are resolved against registered
// scenes, and instances name definitions read before them. The slot's in-use word is set last,
// after a successful read. A non-empty name marks a definition record as taken, and a definition
// index of -1 marks an instance as free.
TimedFxState timedFx{};
uint32_t EffectsSystemSuspendedWord = 0;

namespace {

constexpr uint32_t kFirstVersion = 1;
constexpr uint32_t kLastVersion = 20;

// Gives a record the values a field keeps when the file's version is too old to hold it. The empty
// name also makes the record free for the next load.
void ResetDef(TimedFxDef& d)
{
    d = TimedFxDef{};
    for (int i = 0; i < TIMED_FX_OBJECTS; ++i) {
        d.objectHandles[i] = -1;
        // 255 matches no known scope, so a name under it would resolve to no scene. Entry 0 is put
        // back to 0 below, since the oldest layout has one object and no scope byte.
        d.objectScopes[i] = 255;
        d.objectScenes[i] = 255;
    }
    d.objectScopes[0] = 0;
    d.auxPair[0] = d.auxPair[1] = 1.0f;
    d.bounce = 0.75f;
    d.trailType1 = d.trailType2 = d.emitterType = -1;
    d.trailRate1 = d.trailRate2 = 60.0f;
    d.hitEffectType = d.endEffectType = -1;
    for (int32_t& s : d.soundSamples)
        s = -1;
    d.hitPartEffect = -1;
    d.auxDistance = 25.0f;
    d.ambient[0] = d.ambient[1] = d.ambient[2] = 1.0f;
    d.auxOne = 1.0f;
    d.auxType = -1;
    d.linkedDef = -1;
    d.radius = TIMED_FX_DEFAULT_RADIUS;
}

// An empty name means no effect and gives -1 without a lookup.
int32_t TypeByName(const char* name) { return name[0] ? Particles_FindType(name) : -1; }

// Object names are looked up in the registered scenes of this file's slot
// (scopes 0 and 2) or of the permanent slot (scope 1).
void ResolveObjects(TimedFxDef& d, int32_t slot)
{
    d.objectCount = 0;
    for (int i = 0; i < TIMED_FX_OBJECTS; ++i) {
        d.objectHandles[i] = -1;
        d.objectScenes[i] = 255;
        const char* name = d.objectNames[i];
        if (!name[0])
            continue;
        // The comparison takes in the terminator, so the whole name must match, not just its
        // beginning.
        if (std::strncmp(name, "NULL instance", 16) == 0) {
            d.objectHandles[i] = TIMED_FX_NULL_OBJECT;
        } else {
            const uint8_t scope = d.objectScopes[i];
            // For a file in slot 3, scopes 0 and 2 search the scenes of slot 3 and scope 1 those
            // of slot 0. Any other scope gives -1, which skips the search and leaves the object
            // missing.
            const int32_t want = scope == 0 || scope == 2 ? slot : scope == 1 ? 0 : -1;
            for (int e = 0; want >= 0 && e < TIMED_FX_SCENES; ++e) {
                const TimedFxSceneEntry& entry = timedFx.scenes[e];
                if (!entry.scene || entry.slot != want)
                    continue;
                const int32_t index = Scene_FindInstanceIndex(entry.scene, name);
                if (index >= 0) {
                    d.objectHandles[i] = int16_t(index);
                    d.objectScenes[i] = uint8_t(e);
                    break;
                }
            }
            // A name was given but not found, which 9998 keeps apart from the -1 of an empty
            // entry. Only a missing first object flags the whole definition.
            if (d.objectHandles[i] == -1) {
                d.objectHandles[i] = TIMED_FX_MISSING_OBJECT;
                if (i == 0)
                    d.flags |= TIMED_FX_FLAG_OBJECT_MISSING;
            }
        }
        // Counts found objects and "NULL instance" entries. Empty names have already left the loop
        // and missing ones are left out here.
        if (d.objectHandles[i] != TIMED_FX_MISSING_OBJECT)
            ++d.objectCount;
    }
}

// False when the record was cut short.
bool ReadDefinition(TimedFxDef& d, uint32_t v, int32_t slot, ParticleFileStream& in)
{
    // The fields follow in file order, and each version test must consume exactly the bytes its
    // layout holds. One wrong test would shift everything read after it.
    ResetDef(d);
    char name[17];
    in.Name(name);
    std::memcpy(d.name, name, 16);
    if (v >= 6) {
        for (uint8_t& s : d.objectScopes)
            s = in.U8();
        for (auto& n : d.objectNames) {
            in.Name(name);
            std::memcpy(n, name, 16);
        }
        d.variantMode = in.U8();
    } else {
        // Layouts before 6 have a single object, and version 1 not even its scope, so it keeps the
        // 0 from the reset.
        if (v >= 2)
            d.objectScopes[0] = in.U8();
        in.Name(name);
        std::memcpy(d.objectNames[0], name, 16);
    }
    if (v >= 16)
        in.Floats(d.auxPair, 2);
    d.life = in.F32();
    if (v >= 14)
        d.lifeRandom = in.F32();
    if (v >= 18) {
        d.fadeIn = in.F32();
        d.fadeOut = in.F32();
        in.Floats(d.auxTimes, 2);
    }
    d.speedY = in.F32();
    d.gravity = in.F32();
    d.rate = in.F32();
    if (v >= 8)
        d.bounce = in.F32();
    in.Floats(d.posJitter, 3);
    in.Floats(d.speedJitter, 3);
    d.onTime = in.F32();
    d.onRandom = in.F32();
    d.offTime = in.F32();
    d.offRandom = in.F32();
    for (int i = 0; i < 6; ++i) {
        // Six values in a row: the first three are the base and the rest the range, so i = 4 fills
        // spinRange[1]. Files before version 13 store them in 16 bits, and the sign is kept.
        const int32_t x = v >= 13 ? in.I32() : int32_t(in.I16());
        (i < 3 ? d.spinBase[i] : d.spinRange[i - 3]) = x;
    }
    // The flags read replace the default; the missing-object bit is added by
    // the name resolution below.
    d.flags = in.U32();
    // Three layouts of the same data: two trails and an emitter from version 9, one trail and an
    // emitter from 5, and a single name with a selector in 3 and 4. Versions 1 and 2 have none and
    // keep -1.
    if (v >= 9) {
        in.Name(name);
        d.trailType1 = TypeByName(name);
        in.Name(name);
        d.trailType2 = TypeByName(name);
        in.Name(name);
        d.emitterType = TypeByName(name);
        d.trailRate1 = in.F32();
        d.trailRate2 = in.F32();
    } else if (v >= 5) {
        in.Name(name);
        d.trailType1 = TypeByName(name);
        in.Name(name);
        d.emitterType = TypeByName(name);
        d.trailRate1 = in.F32();
    } else if (v >= 3) {
        const uint8_t selector = in.U8();
        in.Name(name);
        // With any other selector the name has still been read, so the stream stays in step, but
        // it is dropped.
        if (selector == 0)
            d.trailType1 = TypeByName(name);
        else if (selector == 1)
            d.emitterType = TypeByName(name);
        d.trailRate1 = in.F32();
    }
    if (v >= 4) {
        in.Name(name);
        d.endEffectType = TypeByName(name);
        in.Name(name);
        d.hitEffectType = TypeByName(name);
    }
    if (v >= 12) {
        in.Name(name);
        std::memcpy(d.hitPartEffectName, name, 16);
    }
    if (v >= 7) {
        for (int32_t& s : d.soundSamples) {
            in.Name(name);
            // An empty name keeps the -1 from the reset, which HasSound takes as no sample.
            if (name[0])
                s = Particles_FindSoundSample(name);
        }
        for (uint8_t& t : d.soundTriggers)
            t = in.U8();
    }
    if (v >= 10)
        d.auxDistance = in.F32();
    if (v >= 15)
        in.Floats(d.ambient, 3);
    if (v >= 17) {
        d.auxFloat = in.F32();
        d.auxWord2 = in.U32();
        in.Name(name);
        d.auxType = TypeByName(name);
        in.Name(name);
        std::memcpy(d.linkedName, name, 16);
    }
    if (v >= 19) {
        in.Take(d.instanceBytes, 8);
        d.auxWord = in.U32();
    }
    if (v >= 20)
        d.radius = in.F32();
    // One test at the end covers every read above. Values from a short record may be wrong, so the
    // caller discards it before any name is resolved.
    if (in.Short())
        return false;
    d.auxOne = 1.0f;
    d.auxZero = 0.0f;
    ResolveObjects(d, slot);
    // Resolved before the record itself joins the table, so a name further
    // down the file (or this record's own) is not found here.
    d.hitPartEffect = TimedFx_FindByName(d.hitPartEffectName);
    d.linkedDef = TimedFx_FindByName(d.linkedName);
    return true;
}

// Mode 0 gets slot 0 even when it is already in use. Other modes get the first slot from 1 up
// whose word is zero. Choosing reserves nothing; the word is set after the read, so asking twice
// in between gives the same slot.
int32_t ChooseSlot(int32_t mode)
{
    if (mode == 0)
        return 0;
    for (int32_t s = 1; s < TIMED_FX_SLOTS; ++s)
        if (!timedFx.slotWords[s])
            return s;
    return -1;
}

void RegisterScenes(RyGScene* const* scenes, int32_t count, int32_t slot)
{
    // Null scenes are passed over, and a null list registers nothing. Each scene takes the first
    // free entry, and one that finds none is left out, so its objects will not be found.
    for (int32_t i = 0; scenes && i < count; ++i) {
        if (!scenes[i])
            continue;
        for (TimedFxSceneEntry& e : timedFx.scenes) {
            if (!e.scene) {
                e = {scenes[i], slot};
                break;
            }
        }
    }
}

// A sample needs a non-zero trigger as well; one without the other does not count.
bool HasSound(const TimedFxDef& d)
{
    for (int i = 0; i < 4; ++i)
        if (d.soundSamples[i] >= 0 && d.soundTriggers[i] != 0)
            return true;
    return false;
}

int32_t ReadBody(int32_t slot, int32_t mode)
{
    ParticleFileStream in;
    const uint32_t v = in.U32();
    // Rejects the file before any record is touched, so a wrong version leaves the definitions and
    // instances as they were.
    if (in.Short() || v < kFirstVersion || v > kLastVersion)
        return -1;
    const uint32_t count = in.U32();
    TimedFxDef scratch;
    // A count larger than the file can fill stops at the first short read.
    for (uint32_t k = 0; k < count && !in.Short(); ++k) {
        // With no free record the definition is read into scratch. It is thrown away, but reading
        // it moves the stream on, so later records and the instances still line up.
        TimedFxDef* target = &scratch;
        if (timedFx.defCount < TIMED_FX_DEFS) {
            for (TimedFxDef& d : timedFx.defs) {
                if (!d.name[0]) {
                    target = &d;
                    break;
                }
            }
        }
        const bool whole = ReadDefinition(*target, v, slot, in);
        if (target == &scratch)
            continue;
        // Resetting clears the name, so the record is free again and was never counted. Unnamed
        // definitions go the same way, since an empty name means free.
        if (!whole || !target->name[0]) {
            ResetDef(*target);
            continue;
        }
        target->fileSlot = uint8_t(slot);
        target->loadMode = uint8_t(mode);
        ++timedFx.defCount;
    }
    // A file cut short among its definitions has no instance count to read. The load still
    // succeeds with the definitions it got.
    const uint32_t instances = in.Short() ? 0 : in.U32();
    const uint32_t room = uint32_t(TIMED_FX_INSTANCES - timedFx.instanceCount);
    for (uint32_t k = 0; k < instances && k < room && !in.Short(); ++k) {
        float position[3];
        in.Floats(position, 3);
        char name[17];
        in.Name(name);
        // Braces guarantee that the three reads happen from left to right, so the angles come in
        // file order.
        int16_t angles[3] = {in.I16(), in.I16(), in.I16()};
        int16_t extra[2] = {0, 0};
        if (v >= 11) {
            extra[0] = in.I16();
            extra[1] = in.I16();
        }
        if (in.Short())
            break;
        // The name is looked up for this file's slot. An instance with no definition is passed
        // over, its bytes already consumed.
        const int32_t def = TimedEffect_FindDefinition(name, slot);
        if (def < 0)
            continue;
        const int32_t made = TimedFx_AddInstance(def, position);
        if (made < 0)
            continue;
        TimedFxInstance& inst = timedFx.instances[made];
        // The turns are applied about Z, then Y, then X. Rotations do not commute, so another
        // order would turn the effect differently.
        RyMtxRotateZ(inst.matrix, angles[2]);
        RyMtxRotateY(inst.matrix, angles[1]);
        RyMtxRotateX(inst.matrix, angles[0]);
        std::memcpy(inst.angles, angles, sizeof angles);
        std::memcpy(inst.extra, extra, sizeof extra);
        inst.hasSound = HasSound(timedFx.defs[def]) ? 1 : 0;
    }
    return slot;
}

} // namespace

bool TimedFx_DefInUse(int32_t index)
{
    // Stricter than the free-record test, which looks at the name alone: a named definition whose
    // first object entry is empty is not in use here.
    return index >= 0 && index < TIMED_FX_DEFS && timedFx.defs[index].objectHandles[0] != -1 &&
           timedFx.defs[index].name[0];
}

// The active flag lies eight words above the slot's own, so slot 3 is read from word 11. Slots
// outside 0 to 7 report false.
bool TimedFx_SlotActive(int32_t slot) { return slot >= 0 && slot < 8 && timedFx.slotWords[slot + 8] != 0; }

void TimedFx_SetSlotActive(int32_t slot, bool active)
{
    if (slot < 0 || slot >= 8)
        return;
    timedFx.slotWords[slot + 8] = active ? 1u : 0u;
    if (!active)
        return;
    // Every live instance of the slot gets the far distance, gated or not. Clearing the flag
    // returned above and leaves the instances alone.
    for (TimedFxInstance& inst : timedFx.instances)
        if (inst.definition != -1 && inst.fileSlot == slot)
            inst.cameraDistance = 9999.9f;
}

void TimedFx_Reset()
{
    timedFx = TimedFxState{};
    for (TimedFxDef& d : timedFx.defs) {
        ResetDef(d);
        d.objectHandles[0] = -1;
    }
    for (TimedFxInstance& inst : timedFx.instances)
        inst.definition = -1;
    // Set after the assignment above, which would have cleared it.
    timedFx.seed = 6031769u;
}

int32_t Scene_FindInstanceIndex(RyGScene* scene, const char* name)
{
    if (!name)
        return -1;
    // Tested before the scene, so "NULL instance" gives its answer even with a null scene.
    if (std::strncmp(name, "NULL instance", 16) == 0)
        return TIMED_FX_NULL_OBJECT;
    if (!scene)
        return -1;
    const int32_t n = RySceneGetSpecialCount(scene);
    for (int32_t i = 0; i < n; ++i) {
        RyHSpecial h{};
        RySpecialFromIndex(&h, scene, i);
        const char* s = RySpecialGetName(&h);
        // Case matters here, unlike in the definition lookup, and the first match wins.
        if (s && std::strncmp(s, name, 16) == 0)
            return i;
    }
    return -1;
}

namespace {
// The first definition of the name (16 characters, any case), of one file
// slot or of any (-1).
int32_t FindDefinitionIn(const char* name, int32_t slot)
{
    if (!name || !name[0])
        return -1;
    // Walks the whole table, because releasing a slot can leave free records between used ones.
    for (int32_t i = 0; i < TIMED_FX_DEFS; ++i)
        if (timedFx.defs[i].name[0] && (slot < 0 || timedFx.defs[i].fileSlot == slot) &&
            RyStrNICmp(timedFx.defs[i].name, name, 16) == 0)
            return i;
    return -1;
}
} // namespace

int32_t TimedFx_FindByName(const char* name) { return FindDefinitionIn(name, -1); }

int32_t TimedFx_FindDefinition(const char* name, int32_t group)
{
    // With group 3, a name held by both slot 3 and slot 0 gives slot 3's definition. A group
    // outside 1 to 7 goes straight to slot 0.
    const int32_t own = group >= 1 && group <= 7 ? FindDefinitionIn(name, group) : -1;
    return own >= 0 ? own : FindDefinitionIn(name, 0);
}

int32_t TimedFx_ReadStream(int32_t mode, RyGScene* const* scenes, int32_t sceneCount)
{
    const int32_t slot = ChooseSlot(mode);
    if (slot < 0)
        return -1;
    RegisterScenes(scenes, sceneCount, slot);
    if (ReadBody(slot, mode) < 0)
        return -1;
    // Marks the slot as taken for later loads. Slot 0 also becomes active at once, through word 8;
    // for other slots the active flag is left to TimedFx_SetSlotActive.
    timedFx.slotWords[slot] = 1;
    if (slot == 0)
        timedFx.slotWords[8] = 1;
    return slot;
}

int32_t TimedFx_LoadFile(const char* path, int32_t mode, RyGScene* const* scenes, int32_t sceneCount)
{
    // Checked before anything is registered, so a call with no path or no slot changes nothing.
    if (!path || ChooseSlot(mode) < 0)
        return -1;
    const int32_t slot = ChooseSlot(mode);
    RegisterScenes(scenes, sceneCount, slot);
    BufferedDataFile_SetSource(BDF_SOURCE_FILE);
    if (!BufferedDataFile_Open(path, 0))
        return -1;
    const int32_t read = ReadBody(slot, mode);
    // Closed before the result is looked at, so a failed read does not leave the file open.
    BufferedDataFile_Close();
    if (read < 0)
        return -1;
    timedFx.slotWords[slot] = 1;
    if (slot == 0)
        timedFx.slotWords[8] = 1;
    return slot;
}

void TimedFx_ReleaseSlot(int32_t slot)
{
    if (slot < 0 || slot >= TIMED_FX_SLOTS)
        return;
    // Instances hold the index of a definition. One left behind would play whatever effect a later
    // file puts in that record.
    for (int32_t i = 0; i < TIMED_FX_INSTANCES; ++i)
        if (timedFx.instances[i].definition != -1 && timedFx.instances[i].fileSlot == slot)
            TimedFx_FreeInstance(i);
    for (TimedFxDef& d : timedFx.defs) {
        if (d.name[0] && d.fileSlot == slot) {
            ResetDef(d);
            if (timedFx.defCount > 0)
                --timedFx.defCount;
        }
    }
    for (TimedFxSceneEntry& e : timedFx.scenes)
        if (e.scene && e.slot == slot)
            e = {nullptr, 0};
    timedFx.slotWords[slot] = 0;
    // The next file in this slot starts running, whatever held the last one.
    timedFx.paused[slot] = 0;
    // Takes back the active flag that loading slot 0 set along with its own word.
    if (slot == 0)
        timedFx.slotWords[8] = 0;
}

int32_t Particles_LoadDefinitionFile(const char* name, int32_t kind, ParticleDefinitionResult* result, int32_t)
{
    // No scenes are passed, so objects can be found only in scenes already registered under a slot
    // their scope searches.
    const int32_t slot = TimedFx_LoadFile(name, kind, nullptr, 0);
    if (result) {
        result->types = nullptr;
        result->typeCount = slot;
    }
    // Slot 0 is a success too, hence the comparison. On failure the result's count holds -1.
    return slot >= 0 ? 1 : 0;
}
