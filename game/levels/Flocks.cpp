/*
 * Sets up a level's flock data in a caller's buffer, fills it from a binary section and moves the
 * progress bits of placed flocks in and out of four masks. Flock_CreateLevelData has to come
 * first, since it fixes the capacities that Flock_ReadSection stays within. Reading parses the
 * records in sequence, then shares out the boids, then splits the volumes into two lists; the
 * records point into the shared arrays rather than own their parts. The extras table is filled
 * separately, from a text and through a replaceable scene loader.
 */
#include "game/levels/Flocks.h"

#include "game/levels/GameWorld.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Little-endian fields of one section, never past its end.
struct SectionReader {
    const uint8_t* p;
    const uint8_t* end;
    bool ok = true;

    // A short read zeroes the whole output and clears ok for good, so later reads give zeros too.
    // Callers can therefore read a run of fields and test ok once at the end.
    bool Take(void* out, uint32_t n)
    {
        if (!ok || uint32_t(end - p) < n) {
            ok = false;
            std::memset(out, 0, n);
            return false;
        }
        std::memcpy(out, p, n);
        p += n;
        return true;
    }
    uint32_t U32()
    {
        uint8_t b[4];
        Take(b, 4);
        // Built by shifts, so the result does not depend on the host's byte order: 01 02 00 00
        // gives 0x201, or 513.
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    int32_t S32() { return int32_t(U32()); }
    int16_t S16()
    {
        uint8_t b[2];
        Take(b, 2);
        return int16_t(uint16_t(b[0] | b[1] << 8));
    }
    uint8_t U8()
    {
        uint8_t b = 0;
        Take(&b, 1);
        return b;
    }
    float F32()
    {
        const uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    void Floats(float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = F32();
    }
    // A signed 8-bit length and its characters, cut to the field.
    void Text(char* out, int32_t capacity)
    {
        // The length byte is signed: 0x80 becomes -128 and fails the section, which leaves 127 as
        // the longest text.
        const int8_t length = int8_t(U8());
        if (length < 0) {
            ok = false;
            out[0] = 0;
            return;
        }
        // Big enough for any length that passed the test above. The full length is consumed even
        // when the field is shorter, or the next field would start inside this text: length 100
        // with capacity 31 takes 100 bytes, keeps 31 and ends at out[31]. The caller's array needs
        // capacity + 1 chars.
        char all[128];
        Take(all, uint32_t(length));
        const int32_t kept = length < capacity ? length : capacity;
        std::memcpy(out, all, size_t(kept));
        out[kept] = 0;
    }
};

// The kind decides how many bytes follow the position: 4 for a sphere, 12 for a box, none for
// other values. The writer of the section must agree, or the fields after it shift.
void ReadVolume(SectionReader& r, FlockVolume* v)
{
    v->kind = r.U8();
    v->flags = r.U8();
    r.Text(v->name, kFlockVolumeNameChars);
    r.Floats(v->position, 3);
    if (v->kind == 0)
        v->radius = r.F32();
    else if (v->kind == 1)
        r.Floats(v->halfExtents, 3);
}

} // namespace

namespace {
// Held for callers only: Flock_CreateLevelData sizes its arrays from its arguments and does not
// consult these two counts.
uint8_t gExtraFlocks = 0;
uint16_t gExtraBoids = 0;
} // namespace

void Flock_SetExtraFlocks(uint8_t count) { gExtraFlocks = count; }
void Flock_SetExtraBoids(uint16_t count) { gExtraBoids = count; }
uint8_t Flock_ExtraFlocks() { return gExtraFlocks; }
uint16_t Flock_ExtraBoids() { return gExtraBoids; }

FlockLevelData* Flock_CreateLevelData(uint8_t** cursor, uint8_t* end, uint16_t flocks, uint16_t boids,
                                      uint16_t volumes)
{
    uint8_t* const limit = end;
    void* head = Game_BumpAlloc(cursor, &limit, sizeof(FlockLevelData));
    void* f = flocks ? Game_BumpAlloc(cursor, &limit, sizeof(FlockRecord) * flocks) : nullptr;
    void* b = boids ? Game_BumpAlloc(cursor, &limit, sizeof(FlockBoid) * boids) : nullptr;
    void* v = volumes ? Game_BumpAlloc(cursor, &limit, sizeof(FlockVolume) * volumes) : nullptr;
    // A null block is a failure only where its count is not zero; empty arrays stay null on
    // purpose. Nothing is constructed until this test has passed.
    if (!head || (flocks && !f) || (boids && !b) || (volumes && !v))
        return nullptr;
    auto* data = new (head) FlockLevelData();
    data->flocks = Flock_ConstructArray<FlockRecord>(f, flocks);
    data->flockCapacity = flocks;
    data->boids = Flock_ConstructArray<FlockBoid>(b, boids);
    data->boidCapacity = boids;
    data->volumes = Flock_ConstructArray<FlockVolume>(v, volumes);
    data->volumeCapacity = volumes;
    return data;
}

bool Flock_ReadSection(FlockLevelData* data, const uint8_t* bytes, uint32_t size, const FlockResolvers& resolve)
{
    if (!data || !bytes)
        return false;
    SectionReader r{bytes, bytes + size};
    const int32_t version = r.S32();
    const int32_t count = r.S32();
    // Cleared before the header is checked, so a section too short for its header leaves no flocks
    // from an earlier read.
    data->flockCount = 0;
    data->volumeCount = 0;
    data->secondVolumeCount = 0;
    if (!r.ok)
        return false;
    const bool v2 = version >= 2;
    uint16_t volumesUsed = 0;
    // Reaching the capacity ends the loop without clearing ok, so surplus flocks are dropped and
    // the read still succeeds. A negative count reads none.
    for (int32_t i = 0; i < count && data->flockCount < data->flockCapacity && r.ok; ++i) {
        FlockRecord& f = data->flocks[data->flockCount];
        // The slot may hold a flock from an earlier read; without the reset its model bits,
        // runtime flags and version 2 fields could carry over.
        f = FlockRecord{};
        r.Text(f.name, kFlockNameChars);
        char model[kFlockNameChars + 1];
        r.Text(model, kFlockNameChars);
        if (!model[0])
            std::strcpy(model, "Bat_Special");
        const int16_t boids = r.S16();
        f.boidCount = boids > 0 ? uint16_t(boids) : 0;
        // The two model bits are set only from what the resolvers find below, so stored ones are
        // dropped.
        f.flags = r.U32() & ~(kFlockModelExtra | kFlockModelCharacter);
        r.Floats(f.home, 3);
        r.Floats(f.wobbleA, 2);
        r.Floats(f.wobbleB, 2);
        if (v2)
            r.Floats(f.flightTimes, 4);
        f.crowdLimit = r.S16();
        r.Floats(f.rules, 5);
        if (v2)
            f.spawnInterval = r.F32();
        r.Floats(f.speed, 5);
        f.spawnRadius = r.F32();
        r.Floats(f.spawnBox, 3);
        f.homingWeight = r.F32();
        char spline[kFlockNameChars + 1];
        r.Text(spline, kFlockNameChars);
        f.splineSpeed = r.F32();
        f.splineTolerance = r.F32();
        f.fleeScale = r.F32();
        f.attractScale = r.F32();
        const int16_t volumes = r.S16();
        f.volumes = data->volumes + volumesUsed;
        for (int16_t k = 0; k < volumes && r.ok; ++k) {
            // A volume beyond the capacity is still parsed, into this scratch, because the action
            // fields come right after the last volume.
            FlockVolume scratch;
            const bool room = volumesUsed < data->volumeCapacity;
            ReadVolume(r, room ? &data->volumes[volumesUsed] : &scratch);
            if (room && r.ok) {
                ++volumesUsed;
                ++f.volumeCount;
            }
        }
        f.actionKind = r.U8();
        f.actionOption = r.U8();
        r.Floats(f.actionOffset, 3);
        if (f.actionKind == 2 || f.actionKind == 3) {
            f.actionRadius = r.F32();
        } else if (f.actionKind == 4 || f.actionKind == 5) {
            r.Floats(f.actionBox, 3);
            // The radius of a box action is its largest half-extent: 1, 4, 2 gives 4.
            f.actionRadius = f.actionBox[0];
            for (float e : f.actionBox)
                if (e > f.actionRadius)
                    f.actionRadius = e;
        }
        // flockCount grows only at the end of the loop body, so a flock cut short is left out
        // while those before it stay.
        if (!r.ok)
            break;
        float animSpeed = 0.0f;
        int32_t type = -1;
        // Extras win over character types, and the type lookup runs only when no extra matched. If
        // both fail, both model bits stay clear and characterType stays -1.
        if (resolve.findExtra && resolve.findExtra(model, &f.model, &animSpeed)) {
            f.flags |= kFlockModelExtra;
            f.modelAnimSpeed = animSpeed;
        } else if (resolve.characterType && (type = resolve.characterType(model)) >= 0) {
            f.flags |= kFlockModelCharacter;
            f.characterType = int16_t(type);
        }
        if (spline[0] && resolve.findSpline)
            f.spline = resolve.findSpline(spline, &f.splinePoints);
        ++data->flockCount;
    }
    // The placed boids are shared out in flock order.
    uint32_t free = data->boidCapacity;
    FlockBoid* next = data->boids;
    for (uint16_t i = 0; i < data->flockCount; ++i) {
        FlockRecord& f = data->flocks[i];
        // With 5 boids and two flocks asking for 4 each, the first gets 4 and the second 1; a
        // third would get none and a null pointer.
        if (f.boidCount > free)
            f.boidCount = uint16_t(free);
        f.boids = f.boidCount ? next : nullptr;
        next += f.boidCount;
        free -= f.boidCount;
    }
    // Volumes of the second list move to the end of the array, the flocks'
    // pointers with them: a stable partition keeps each flock's volumes together.
    FlockVolume* moved = new FlockVolume[volumesUsed ? volumesUsed : 1];
    uint16_t first = 0, second = 0;
    for (uint16_t i = 0; i < data->flockCount; ++i) {
        FlockRecord& f = data->flocks[i];
        // The old position is kept because f.volumes is pointed into the temporary array next,
        // while the entries are still copied from the old one.
        FlockVolume* own = f.volumes;
        const uint16_t n = f.volumeCount;
        f.volumes = moved + first;
        f.volumeCount = 0;
        for (uint16_t k = 0; k < n; ++k)
            if (!(own[k].flags & 1))
                moved[first + f.volumeCount++] = own[k];
        first = uint16_t(first + f.volumeCount);
    }
    // first is final by now, so the second list starts right behind the first. These volumes no
    // longer count towards a flock: with flags 0 and 1 on a flock's two volumes, its volumeCount
    // ends as 1.
    for (uint16_t k = 0; k < volumesUsed; ++k)
        if (data->volumes[k].flags & 1)
            moved[first + second++] = data->volumes[k];
    // Turns each pointer's offset in the temporary array into the same offset in the level's
    // array; it must happen before the temporary is freed.
    for (uint16_t i = 0; i < data->flockCount; ++i)
        data->flocks[i].volumes = data->volumes + (data->flocks[i].volumes - moved);
    std::copy(moved, moved + volumesUsed, data->volumes);
    delete[] moved;
    data->volumeCount = first;
    data->secondVolumeCount = second;
    return r.ok;
}

// Marks flocks as shown and active, neither triggered nor finished.
void Flock_ResetProgress(uint32_t masks[4])
{
    masks[0] = masks[1] = 0xFFFFFFFFu;
    masks[2] = masks[3] = 0;
}

// Turns flags per flock into masks per flag: runtime flags 0x9 on flock 2 set bit 2 of masks 0 and
// 3. Null data gives four zero masks.
void Flock_SaveProgress(const FlockLevelData* data, uint32_t masks[4])
{
    masks[0] = masks[1] = masks[2] = masks[3] = 0;
    for (uint16_t i = 0; data && i < data->flockCount && i < 16; ++i) {
        const uint32_t flags = data->flocks[i].runtimeFlags;
        for (int m = 0; m < 4; ++m)
            if (flags & (1u << m))
                masks[m] |= 1u << i;
    }
}

void Flock_LoadProgress(FlockLevelData* data, const uint32_t masks[4])
{
    for (uint16_t i = 0; data && i < data->flockCount && i < 16; ++i) {
        uint32_t& flags = data->flocks[i].runtimeFlags;
        // Only the four saved bits are replaced; the volume action bit and flocks past the 16th
        // keep their state.
        flags &= ~0xFu;
        for (int m = 0; m < 4; ++m)
            if (masks[m] & (1u << i))
                flags |= 1u << m;
    }
    for (uint16_t k = 0; data && k < data->volumeCount; ++k) {
        FlockVolume& v = data->volumes[k];
        // Volumes are not in the masks, so the triggered bit is rebuilt from the start bit: flags
        // 2 become 6, flags 4 become 0.
        v.flags = uint8_t((v.flags & ~4u) | ((v.flags & 2u) ? 4u : 0u));
    }
}

RyGScene* (*gFlockLoadScene)(uint8_t** cursor, uint8_t* end, const char* path) = RySceneLoad;

void Flock_LoadExtras(FlockLevelData* data, const char* text, bool wantDefaultSwarm, uint8_t** cursor,
                      uint8_t* end)
{
    if (!data || !text)
        return;
    RyParser* parser = RyParOpenMem("flock_extras", const_cast<char*>(text), uint32_t(strnlen(text, 65535)));
    if (!parser)
        return;
    bool open = false, hadSwarm = false;
    char word[64], path[128];
    while (data->extraCount < kFlockExtras && RyParNextLine(parser) > 0) {
        if (!RyParReadWord(parser, word, sizeof word))
            continue;
        // This is the next free slot, counted only at its end line. An entry without one is not
        // kept, and the next start line resets the slot.
        FlockExtra& e = data->extras[data->extraCount];
        if (RyStrICmp(word, "flock_extra_start") == 0) {
            e = FlockExtra{};
            open = true;
        } else if (RyStrICmp(word, "flock_extra_end") == 0 && open) {
            ++data->extraCount;
            open = false;
        } else if (open && RyStrICmp(word, "name") == 0 && RyParReadWord(parser, word, sizeof word)) {
            // word held the keyword and now holds the entry's name, which is why the swarm check
            // stands here.
            hadSwarm = hadSwarm || RyStrICmp(word, "BatSwarm") == 0;
            if (std::snprintf(path, sizeof path, "stuff\\extras\\%s.gsc", word) < int(sizeof path) &&
                gFlockLoadScene)
                e.scene = gFlockLoadScene(cursor, end, path);
        } else if (open && RyStrICmp(word, "anim_speed") == 0) {
            e.animSpeed = RyParGetFloat(parser);
        }
    }
    RyParClose(parser);
    if (wantDefaultSwarm && !hadSwarm && data->extraCount < kFlockExtras) {
        FlockExtra& e = data->extras[data->extraCount++];
        // The entry counts even if no scene was loaded, so users of the table have to expect a
        // null scene.
        e.scene = gFlockLoadScene ? gFlockLoadScene(cursor, end, "stuff\\extras\\BatSwarm.gsc") : nullptr;
        e.animSpeed = 24.0f;
    }
}

FlockAntinode* FlockAntinode_FindByName(const char* name)
{
    // Without a current world the lookup is handed null level data.
    return Flock_FindVolume(gCurrentWorld ? gCurrentWorld->flocks : nullptr, name);
}

void FlockAntinode_SetActive(FlockAntinode* antinode, int32_t on) { Flock_SetVolumeFlag(antinode, on); }
