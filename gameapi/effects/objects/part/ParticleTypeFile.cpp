// ".ptl" particle type files: a version (5 to 51), the group names (from
// version 43), the type records and, in a level file, the placed emitters.
// Older layouts are converted to the current record field by field. Every
// read is checked against what the stream still holds: a record cut short
// ends the file with the records before it kept.
#include "gameapi/effects/objects/part/ParticleSystem.h"

#include "gameapi/effects/objects/part/ParticleFileStream.h"

#include "gameapi/levels/BufferedDataFile.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfiledevice.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace {

ParticleModule& M = particleModule;
ParticleSystemState& S = particleSystem;

// ReadStream refuses a version outside these two bounds before it touches any table.
constexpr uint32_t kFirstVersion = 5;
constexpr uint32_t kLastVersion = 51;
// Upper bound on how many sound samples a name lookup walks through, whatever count the sound
// system reports.
constexpr int32_t kSoundSamples = 1750;

using PtlStream = ParticleFileStream;

// Each key is a time followed by its value. The two reads are separate statements because the
// stream order depends on it.
void ReadCurve(PtlStream& in, ParticleCurve& c)
{
    for (auto& k : c.key) {
        k[0] = in.F32();
        k[1] = in.F32();
    }
}

// Before version 28 the rate was counted in 1/60 s frames. A positive n is particles per frame, so
// 2 gives 120 per second; a negative n is frames per particle, so -4 gives 15. The division is
// whole, so anything below -60 ends up as 0.
int32_t RateFromFrames(int16_t n)
{
    if (n > 0)
        return int32_t(n) * 60;
    if (n < 0)
        return -60 / int32_t(n);
    return 0;
}

// The colour bytes of a float colour of the old layouts.
uint8_t ColourByte(float f)
{
    // The negated test also sends NaN to 0, which keeps it away from the integer cast below.
    if (!(f > -1.0f))
        return 0;
    if (f >= 256.0f)
        return 255;
    return uint8_t(int32_t(f));
}

// Reads one type record of the file version (reset to the defaults first,
// so fields the version lacks take them). False when the stream ran out in
// the middle of it.
bool ReadType(ParticleType* out, uint32_t v, PtlStream& in)
{
    // The record is built in a local copy of the template. The fields cleared next are those the
    // file supplies or that are computed after loading.
    ParticleType t = ParticleType_Template();
    t.active = 0;
    t.particleCount = 0;
    t.emissionCount = 0;
    t.burstBase = 0.0f;
    t.lifetime = 0.0f;
    t.speedY = 0.0f;
    t.auxValue = 0.0f;
    t.prepA = 0;
    std::memset(t.name, 0, sizeof t.name);

    in.Name(t.name);
    // A group above 32 falls back to 0. Group 32 itself is what ReadStream gives the types of a
    // level file.
    if (v >= 43) {
        const int8_t g = int8_t(in.U8());
        t.group = g > 32 ? 0 : g;
    }
    const int16_t rate = in.I16();
    t.emissionCount = v >= 28 ? rate : RateFromFrames(rate);
    in.I16(); // the stored maximum is recomputed
    // The array order is the order of the five times in the file. Before version 28 they are
    // 16-bit frame counts, so 90 becomes 1.5 seconds.
    float* times[5] = {&t.emitPhase, &t.burstBase, &t.burstRange, &t.gapBase, &t.gapRange};
    for (float* f : times)
        *f = v >= 28 ? in.F32() : float(in.I16()) / 60.0f;
    t.spawnKind = int8_t(in.U8());
    t.spawnShape = int8_t(in.U8());
    if (v >= 35)
        t.suppressible = in.U8();
    t.kind = in.U8();
    if (v >= 46)
        t.drawVariant = int8_t(in.U8());
    // Bytes that no field takes still have to be consumed, here and in the other skips, or every
    // later field would be read from the wrong place.
    if (v < 39)
        in.Skip(1);
    if (v >= 40)
        t.facingMatrix = in.U8();
    t.auxValue = in.F32();
    if (v >= 6) {
        t.nearDistance = in.F32();
        t.farDistance = in.F32();
    }
    if (v >= 10)
        t.soundRange[0] = in.F32();
    if (v >= 23)
        t.soundRange[1] = in.F32();
    if (v >= 24)
        t.drawParamB = in.F32();
    if (v < 7)
        in.Skip(8);
    t.speedY = in.F32();
    in.Floats(t.speedJitter, 3);
    if (v < 18)
        in.Skip(12);
    in.Floats(t.posJitter, 3);
    if (v < 18)
        in.Skip(12);
    if (v >= 29)
        in.Floats(t.sweepVelocity, 3);
    in.Floats(t.auxBlock, 12);
    t.gravity = in.F32();
    t.lifetime = in.F32();
    t.auxShort = in.I16();
    // The prep fields have four layouts. Whatever a layout lacks keeps its template value, except
    // prepA: it was cleared above, so versions before 47 set it to 1 explicitly.
    if (v >= 50) {
        t.prepA = int8_t(in.U8());
        t.prepD = in.F32();
        t.prepB = in.F32();
        t.prepC = in.F32();
    } else if (v == 49) {
        t.prepA = int8_t(in.U8());
        in.Skip(5);
        t.prepD = in.F32();
    } else if (v >= 47) {
        t.prepA = int8_t(in.U8());
    } else {
        in.Skip(6);
        t.prepA = 1;
    }
    in.Floats(t.wobbleX, 2);
    in.Floats(t.wobbleY, 2);
    for (ParticleColourKey& k : t.colourCurve.key) {
        k.time = in.F32();
        // Version 33 packs a colour into four bytes. Older files hold three floats, and the fourth
        // byte stays as the template has it.
        if (v >= 33) {
            uint8_t b[4];
            in.Take(b, 4);
            std::memcpy(k.rgba, b, 4);
        } else {
            for (int c = 0; c < 3; ++c)
                k.rgba[c] = ColourByte(in.F32());
        }
    }
    ReadCurve(in, t.alphaCurve);
    if (v >= 21) {
        t.drawParamC = in.F32();
        t.drawParamD = in.F32();
    }
    t.auxSize = in.F32();
    t.sizeMargin = in.F32();
    ReadCurve(in, t.widthCurve);
    ReadCurve(in, t.heightCurve);
    t.auxRangeMin = in.F32();
    t.auxRangeMax = in.F32();
    ReadCurve(in, t.rotationCurve);
    ReadCurve(in, t.auxCurve1);
    ReadCurve(in, t.auxCurve2);
    in.Floats(t.biasedParams, 4);
    ReadCurve(in, t.childCurve);
    const uint8_t children = in.U8();
    // The count is limited to the tracks a record has room for before it is narrowed to a signed
    // byte.
    t.childSlots = int8_t(children > PARTICLE_CHILD_TRACKS ? PARTICLE_CHILD_TRACKS : children);
    if (v >= 17)
        t.layer = in.U8();
    if (v >= 31)
        t.activation = in.U8();
    if (v >= 32) {
        // Just bit 0 comes from this byte. Bit 1 is kept, and version 51 fills it separately
        // further down.
        t.flags = uint8_t((t.flags & ~1u) | (in.U8() & 1u));
        in.Floats(t.screenVec, 3);
    }
    if (v >= 36) {
        t.maxRate = in.F32();
        // Version 36 alone has its rate raised to at least 4, the template's value; later versions
        // are taken as written.
        if (v == 36 && t.maxRate < 4.0f)
            t.maxRate = 4.0f;
    }
    if (v >= 51)
        t.flags = uint8_t((t.flags & ~2u) | ((in.U8() & 1u) << 1));
    if (v >= 30) {
        in.Floats(t.auxTriple, 3);
        ReadCurve(in, t.auxCurve3);
        ReadCurve(in, t.auxCurve4);
        ReadCurve(in, t.auxCurve5);
    }
    // From version 23 sounds are stored by name and looked up in the loaded samples, giving -1 if
    // the name is unknown. Versions 11 to 22 store the sample index directly.
    if (v >= 23) {
        const uint32_t n = in.U32();
        // Entries past the four the record holds are read and dropped.
        for (uint32_t i = 0; i < n && !in.Short(); ++i) {
            char name[PARTICLE_NAME_BYTES + 1];
            in.Name(name);
            const int32_t trigger = in.I32();
            const int32_t param = in.I32();
            if (i < PARTICLE_TYPE_SOUNDS)
                t.sounds[i] = {Particles_FindSoundSample(name), trigger, {uint32_t(param), 0}, 0};
        }
    } else if (v >= 11) {
        for (ParticleSound& s : t.sounds) {
            s.sample = in.I32();
            s.trigger = in.I32();
            s.words[0] = in.U32();
        }
    }
    if (v >= 16) {
        // The record holds a signed byte: counts past 127 stop there.
        const uint32_t copies = v >= 41 ? in.U8() : in.U32() & 0xFF;
        t.trailCopies = int8_t(copies > 127 ? 127 : copies);
    }
    if (v >= 16)
        t.trailStep = in.F32();
    if (v >= 25) {
        const int32_t points = v >= 41 ? in.U8() : int32_t(in.U32() & 0xFF);
        // The point count is held between 3 and 20: a stored 2 becomes 3 and a stored 30 becomes
        // 20.
        t.starPoints = int8_t(points < 3 ? 3 : points > 20 ? 20 : points);
        t.starInner = in.F32();
    }
    if (v >= 26)
        t.ringGrowTime = in.F32();
    if (v >= 42)
        t.auxByte2 = in.U8();
    if (v >= 44)
        t.inheritFactor = in.F32();

    // The small kind is forced to layer 2 whatever the file says. This must come before timingKind
    // copies the layer.
    if (t.kind == PARTICLE_KIND_SMALL)
        t.layer = 2;
    if (t.layer > 5)
        t.layer = 0;
    t.timingKind = t.layer;
    t.active = 1;
    for (int16_t& b : t.burstEmitters)
        b = -1;
    t.scale = 1.0f;
    t.baseType = 0;
    // A burst lasts at least the time one particle takes at this rate: at 10 per second, anything
    // shorter than 0.1 s becomes 0.1 s.
    if (t.emissionCount != 0 && t.burstBase < 1.0f / float(t.emissionCount))
        t.burstBase = 1.0f / float(t.emissionCount);
    // In versions 18 and 19 the third jitter component of spawn kind 6 is stored at half its
    // current size.
    if ((v == 18 || v == 19) && t.spawnKind == 6) {
        t.speedJitter[2] *= 2.0f;
        t.posJitter[2] *= 2.0f;
    }
    if (t.spawnKind < 0 || t.spawnKind >= PARTICLE_SPAWN_KINDS)
        t.spawnKind = 0;
    *out = t;
    // The record is copied out even when the stream ran short, so the caller must discard it on
    // false.
    return !in.Short();
}

// Gives placements older than version 27 a draw tag derived from the kind of their type. An
// unresolved type gets the same tag as an ordinary kind.
uint16_t TagOfKind(int32_t type)
{
    const ParticleType* t = Particles_TypeAt(type);
    if (!t)
        return 20000;
    switch (t->kind) {
    case 2: return 40000;
    case 3: return 30000;
    case 7: return 10000;
    default: return 20000;
    }
}

// Finds a loaded type by name, ignoring case; the lowest slot wins when names repeat. Slot 0, the
// template, is not searched. An empty or unknown name gives -1.
int32_t ResolveType(const char* name)
{
    if (!name[0])
        return -1;
    for (int32_t i = 1; i < PARTICLE_TYPE_SLOTS && size_t(i) < M.types.size(); ++i)
        if (M.types[size_t(i)] && RyStrICmp(M.types[size_t(i)]->name, name) == 0)
            return i;
    return -1;
}

// Converts one placed emitter to the current layout. The types must be loaded first, because the
// name is resolved to a table index here.
bool ReadPlacement(ParticlePlacement& p, uint32_t v, PtlStream& in)
{
    p = ParticlePlacement{};
    in.Floats(p.position, 3);
    if (v >= 7) {
        p.drawAngles[0] = in.I16();
        p.drawAngles[1] = in.I16();
        p.spawnAngles[0] = in.I16();
        p.spawnAngles[1] = in.I16();
    } else {
        // Before version 7 there are two 32-bit angles, of which the low 16 bits are kept: 0x14000
        // becomes 0x4000. The draw angles stay at their defaults.
        p.spawnAngles[0] = int16_t(in.U32() & 0xFFFF);
        p.spawnAngles[1] = int16_t(in.U32() & 0xFFFF);
    }
    if (v >= 22)
        p.spawnAngles[2] = in.I16();
    if (v >= 34)
        p.timeOffset = in.F32();
    else if (v >= 8)
        p.timeOffset = float(in.I32()) / 60.0f;
    in.Name(p.typeName);
    if (v >= 9) {
        for (int32_t& w : p.ownerWords)
            w = in.I32();
    } else {
        p.ownerWords[0] = 0;
        p.ownerWords[1] = -1;
        p.ownerWords[2] = 0;
    }
    if (v >= 12) {
        p.planeParam = in.I16();
        p.planeAngle = in.I16();
        p.planeHeight = in.F32();
    }
    p.bounce = v >= 13 ? in.F32() : 0.9f;
    if (v >= 15)
        p.ownerTag = in.I16();
    // Resolved before the draw tag, since TagOfKind needs the index for older files.
    p.type = ResolveType(p.typeName);
    if (v >= 27) {
        p.drawTag = uint16_t(in.I16());
        p.tagMode = in.U8();
    } else {
        p.drawTag = TagOfKind(p.type);
    }
    // Files without a mask get 7, the three lowest bits set.
    p.layerMask = v >= 36 ? in.U8() : 7;
    if (v >= 38) {
        p.useFacing = in.U8();
        p.facingAngles[0] = in.I16();
        p.facingAngles[1] = in.I16();
    }
    p.scale = v >= 45 ? in.F32() : 1.0f;
    return !in.Short();
}

// Mode 0 goes to slot 0 even if that is in use; other modes take the first free slot from 1 up, or
// -1 when none is left.
int32_t ChooseSlot(int32_t mode)
{
    if (mode == 0)
        return 0;
    for (int32_t i = 1; i < PARTICLE_FILE_SLOTS; ++i)
        if (!S.slots[i].inUse)
            return i;
    return -1;
}

// Slot 0 is reserved for the template, so the search starts at 1. A full table gives -1.
int32_t FirstFreeTypeSlot()
{
    for (int32_t i = 1; i < PARTICLE_TYPE_SLOTS && size_t(i) < M.types.size(); ++i)
        if (!M.types[size_t(i)])
            return i;
    return -1;
}

// Reads the whole file from the data source the caller has opened. A bad version returns -1 before
// any state changes; after that the slot is claimed, and it is returned even if the file is cut
// short.
int32_t ReadStream(int32_t slot, int32_t mode, const RyGScene* owner)
{
    PtlStream in;
    const uint32_t v = in.U32();
    if (in.Short() || v < kFirstVersion || v > kLastVersion)
        return -1;
    // The free-slot searches stop at the table's size, so an empty table has to be grown before
    // they can find room.
    if (M.types.size() < size_t(PARTICLE_TYPE_SLOTS))
        M.types.resize(PARTICLE_TYPE_SLOTS, nullptr);
    ParticleFileSlot& fs = S.slots[slot];
    fs = ParticleFileSlot{};
    fs.inUse = true;
    fs.owner = owner;

    bool typeSection = true;
    // Files before version 43 carry no group names, so a mode 0 load leaves a single default
    // group.
    if (v < 43 && mode == 0) {
        std::memset(S.groupNames, 0, sizeof S.groupNames);
        std::strcpy(S.groupNames[0], "General");
    }
    if (v >= 43) {
        const uint32_t groups = in.U32();
        // In versions 43 to 47 a group count of zero means that the type section is absent, its
        // count included. Reading a count here would consume the placement count instead.
        if (groups == 0 && v <= 47)
            typeSection = false;
        for (uint32_t i = 0; i < groups && !in.Short(); ++i) {
            char name[PARTICLE_NAME_BYTES + 1];
            in.Name(name);
            // Names that are not stored are still read, to reach the section behind them.
            if (mode == 0 && i < PARTICLE_GROUP_NAMES)
                std::memcpy(S.groupNames[i], name, sizeof name);
        }
    }

    if (typeSection && !in.Short()) {
        const uint32_t count = in.U32();
        const uint32_t room = M.loadedTypes < PARTICLE_TYPE_SLOTS ? uint32_t(PARTICLE_TYPE_SLOTS - M.loadedTypes) : 0;
        // Records past the free room are parsed as well, since the placements follow them in the
        // stream.
        const uint32_t keep = count < room ? count : room;
        ParticleType scratch;
        for (uint32_t i = 0; i < count && !in.Short(); ++i) {
            const int32_t at = i < keep ? FirstFreeTypeSlot() : -1;
            if (!ReadType(&scratch, v, in))
                break; // cut short: the records before it stay
            if (at < 0 || !scratch.name[0])
                continue; // surplus, or an empty name that occupies nothing
            if (mode == 1)
                scratch.group = 32;
            // A freshly loaded record owns no prepared block yet.
            scratch.prepared = nullptr;
            scratch.lastDrawTime = 0.0f;
            S.records[at] = scratch;
            // The table entry must exist before Particles_UpdateMaxLive, which finds the type
            // through it.
            M.types[size_t(at)] = &S.records[at];
            ++M.loadedTypes;
            Particles_UpdateMaxLive(at);
        }
    }

    if (mode == 1 && !in.Short()) {
        const uint32_t count = in.U32();
        for (uint32_t i = 0; i < count && !in.Short() && S.placementsInUse < PARTICLE_PLACEMENTS; ++i) {
            int32_t free = -1;
            // An emitter of -1 marks a free placement entry.
            for (int32_t k = 0; k < PARTICLE_PLACEMENTS; ++k)
                if (S.placements[k].emitter == -1) {
                    free = k;
                    break;
                }
            if (free < 0)
                break;
            ParticlePlacement p;
            if (!ReadPlacement(p, v, in))
                break;
            // The slot number lets Particles_UnloadTypeSlot find this placement again. The idle
            // value marks the entry as taken but without a running emitter.
            p.slot = uint8_t(slot);
            p.emitter = PARTICLE_PLACEMENT_IDLE;
            if (p.scale != 1.0f)
                fs.scaledPlacements = 1;
            S.placements[free] = p;
            ++S.placementsInUse;
        }
    }
    return slot;
}

} // namespace

// For a data source that is already open: it neither opens nor closes anything. Returns the file
// slot, or -1.
int32_t Particles_ReadTypeStream(int32_t mode, const RyGScene* owner)
{
    const int32_t slot = ChooseSlot(mode);
    if (slot < 0)
        return -1;
    return ReadStream(slot, mode, owner);
}

// Opens the file, reads it and records one of its file flags in the slot. Returns -1 for a null
// path, no free slot, a failed open or a refused version.
int32_t Particles_LoadTypeFile(const char* path, int32_t mode, const RyGScene* owner)
{
    const int32_t slot = ChooseSlot(mode);
    if (slot < 0 || !path)
        return -1;
    BufferedDataFile_SetSource(BDF_SOURCE_FILE);
    if (!BufferedDataFile_Open(path, 0))
        return -1;
    const int32_t result = ReadStream(slot, mode, owner);
    // Closed before the result is tested, so a refused file is closed too.
    BufferedDataFile_Close();
    if (result < 0)
        return -1;
    RyFileInfo info{};
    // Takes bit 1 of the file flags, so 2 gives 1 and 5 gives 0. Without file information the flag
    // is 1.
    S.slots[slot].fileFlag = RyFileGetInfo(path, &info) ? uint8_t((info.flags >> 1) & 1u) : 1;
    return slot;
}

// Slot 0 removes the types of the whole table, the template excepted, and leaves placements alone.
// Any other slot gives up its placements and leaves the type records alone.
void Particles_UnloadTypeSlot(int32_t slot)
{
    if (slot < 0 || slot >= PARTICLE_FILE_SLOTS)
        return;
    if (slot == 0) {
        for (int32_t i = 1; i < PARTICLE_TYPE_SLOTS; ++i)
            Particles_RemoveType(i);
    } else {
        for (ParticlePlacement& p : S.placements) {
            if (p.emitter == -1 || p.slot != slot)
                continue;
            if (p.emitter != PARTICLE_PLACEMENT_IDLE) {
                // The release call gets the address of a local copy, so the entry itself is marked
                // free separately below.
                int16_t h = int16_t(p.emitter);
                Particles_ReleaseEmitter(&h);
            }
            p.emitter = -1;
            if (S.placementsInUse > 0)
                --S.placementsInUse;
        }
    }
    // Clearing the record makes the slot available to ChooseSlot again.
    S.slots[slot] = ParticleFileSlot{};
}

// Returns the index of the first sample whose name matches within PARTICLE_NAME_BYTES characters,
// ignoring case. An empty name, no sound system or no sample table gives -1.
int32_t Particles_FindSoundSample(const char* name)
{
    SoundInterface* sound = gSoundSystem;
    if (!name[0] || !sound || !sound->samples)
        return -1;
    const int32_t n = sound->sampleCount < kSoundSamples ? sound->sampleCount : kSoundSamples;
    for (int32_t i = 0; i < n; ++i) {
        const char* s = sound->samples[i].name;
        if (s && RyStrNICmp(s, name, PARTICLE_NAME_BYTES) == 0)
            return i;
    }
    return -1;
}
