/*
 * Loads, saves, resets, places and draws turrets, keeps their progress, and answers small
 * questions about pads, sounds, zones and aim points. A turret is built around its list of
 * objects, each of which may or may not have a level special, so code that uses a special tests
 * for it first. LoadData fills a record over the defaults, and Reset then derives what the file
 * does not hold: gun and base parts, hit ids, zone and aim points. The reads in LoadData and the
 * writes in SaveData must keep the same order. Progress is stored by a turret's place in the
 * manager's list.
 */
#include "game/gizmos/GizmoTurret.h"

#include "game/actions/BoltTypes.h"
#include "game/actions/Bolts.h"
#include "game/characters/CharacterSight.h"
#include "game/camera/GameCamera.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/StudValues.h"
#include "game/specials/KuboSpecial.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/gizmos/GizmoAnimSets.h"
#include "game/actions/Targets.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/sound/SoundInterface.h"
#include "physics/Entity.h"
#include "ry2api/ry3d/ryservices.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

GizTurretHelper gGizTurretHelper;
// Stays -1 until GizTurret_Register stores the index; until then GizmoTurret_Manager returns null.
int32_t gGizTurretType = -1;

namespace {
// The set's objects as the game's animation sets treat theirs: placed and bounded through the
// turret's own special services, drawn through their scene objects.
template <typename Visit>
void ForEachObjectSpecial(GizmoTurret* t, Visit visit)
{
    // Objects without a special or without a scene object are passed over, so a visitor may use
    // s->object unchecked.
    for (TurretObject& o : t->objects)
        if (o.special && o.special->object)
            visit(o.special);
}

// The centre of the box around the objects' spheres.
bool TurretSet_BoundsCentre(GizmoTurret* t, float* out)
{
    float lo[3] = {}, hi[3] = {};
    bool any = false;
    for (TurretObject& o : t->objects) {
        float c[3], r = 0.0f;
        if (!o.special || !GizmoTurret_SpecialSphere(o.special, c, &r))
            continue;
        for (int i = 0; i < 3; ++i) {
            // The first sphere starts the box, because the zeros in lo and hi would stretch it to
            // the world origin. Spheres at x = 10 with radius 1 and x = 14 with radius 2 give 9 to
            // 16, so the centre is 12.5.
            lo[i] = any ? std::min(lo[i], c[i] - r) : c[i] - r;
            hi[i] = any ? std::max(hi[i], c[i] + r) : c[i] + r;
        }
        any = true;
    }
    // With no sphere measured, out keeps what the caller had in it.
    if (any)
        for (int i = 0; i < 3; ++i)
            out[i] = 0.5f * (lo[i] + hi[i]);
    return any;
}

// Elements 12 to 14 hold the translation. Taking from away first makes it the point the turns work
// about; turned earlier, an object would swing around the world origin. With no turn, an object at
// x = 12, from 10 and to 50, ends at 52. The turn order Z, X, Y matters, since turns about
// different axes do not commute.
void TurnAndMove(float* m, const float* from, const float* to, uint16_t ax, uint16_t ay, uint16_t az)
{
    for (int i = 0; i < 3; ++i)
        m[12 + i] -= from[i];
    RyMtxRotateZ(m, az);
    RyMtxRotateX(m, ax);
    RyMtxRotateY(m, ay);
    for (int i = 0; i < 3; ++i)
        m[12 + i] += to[i];
}

// Each object leaves its start placement: taken from the origin to the position and turned, so a
// placement moved again starts from the same objects rather than from the last move.
void TurretSet_PlaceAt(GizmoTurret* t, const float* origin, const float* position, uint16_t ax, uint16_t ay,
                       uint16_t az)
{
    for (TurretObject& o : t->objects) {
        if (!o.special)
            continue;
        float m[16];
        std::memcpy(m, o.special->startMatrix, sizeof m);
        TurnAndMove(m, origin, position, ax, ay, az);
        o.special->SetMatrix(m);
    }
}

// The builder's ghost: each object drawn where the placement would put it, faded.
bool TurretSet_DrawMoved(GizmoTurret* t, const float* origin, const float* position, uint16_t ax, uint16_t ay,
                         uint16_t az, float scale, float alpha)
{
    bool drawn = false;
    // Clamped so that the conversion to a byte below stays within 0 to 255. Adding 0.5 there
    // rounds to nearest: an opacity of 0.5 gives 127.5 + 0.5 = 128.
    const float opacity = std::clamp(alpha, 0.0f, 1.0f);
    ForEachObjectSpecial(t, [&](KuboSpecial* s) {
        float m[16];
        std::memcpy(m, s->GetMatrix(), sizeof m);
        TurnAndMove(m, origin, position, ax, ay, az);
        if (scale != 1.0f)
            RyMtxScaleUniform(m, scale);
        SceneObject* object = s->object;
        // The scene object is the one normal drawing uses too, so its opacity is changed for this
        // one draw and then put back.
        const uint8_t kept = object->drawn.opacity;
        object->drawn.opacity = static_cast<uint8_t>(opacity * 255.0f + 0.5f);
        object->Draw(m, 0);
        object->drawn.opacity = kept;
        drawn = true;
    });
    return drawn;
}

// The shown objects at their own placements.
void TurretSet_Draw(GizmoTurret* t)
{
    ForEachObjectSpecial(t, [](KuboSpecial* s) {
        if (s->object->IsVisible())
            s->object->Draw(nullptr, 0);
    });
}
} // namespace

// Returns -1 both for a null body and for the -1 pointer. Reset relies on that single value to
// tell that an object cannot be hit.
intptr_t GizmoTurret_SpecialHitId(KuboSpecial* s)
{
    RigidBody* body = s->GetEngineObject();
    if (!body || body == reinterpret_cast<RigidBody*>(intptr_t(-1)))
        return -1;
    // The cast to Entity comes before the conversion to a number, because a cast between related
    // classes can shift the address. Ids compare equal only if they are made from the same pointer
    // type.
    return reinterpret_cast<intptr_t>(static_cast<Entity*>(body));
}

// On failure neither centre nor radius is written, so the caller must test the result first.
bool GizmoTurret_SpecialSphere(KuboSpecial* s, float* centre, float* radius)
{
    if (!s->object || !s->object->HasValidSpecial())
        return false;
    std::memcpy(centre, s->GetPosition(), 3 * sizeof(float));
    *radius = RySpecialGetRadius(&s->object->drawn.special);
    return true;
}

// Without a character or a control it returns false and writes nothing. A pad without an engine
// record still returns true with the buttons filled in but the axes untouched, so the caller has
// to set axes beforehand.
bool GizmoTurret_ReadPad(const CharacterInstance* c, float* axes, uint32_t* held, uint32_t* pressed)
{
    const GamePadState* pad = c ? c->typeBlock.control : nullptr;
    if (!pad)
        return false;
    *held = pad->words[1];
    *pressed = pad->requested;
    if (const RyPadRecord* r = pad->engineRecord) {
        axes[0] = r->leftStick[0];
        axes[1] = r->leftStick[1];
        axes[2] = r->rightStick[0];
        axes[3] = r->rightStick[1];
    }
    return true;
}

namespace {
// Visits turrets in list order, which SaveProgress and LoadProgress count on to match a turret
// with its slot. A null manager means no visits, so callers may pass a failed lookup straight in.
template <typename Visit>
void ForEachTurret(GizmoManager* m, Visit visit)
{
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* t = dynamic_cast<GizmoTurret*>(g))
            visit(t);
}

void ShowObjects(GizmoTurret* t, int32_t on)
{
    for (TurretObject& o : t->objects)
        if (o.special)
            o.special->SetVisible(on);
}

void ShowWreck(GizmoTurret* t, int32_t on)
{
    for (TurretObject& o : t->objects)
        if (o.special && o.role == kTurretRoleWreck)
            o.special->SetVisible(on);
}

// The default reward spread, wider in vehicle areas. It stays in force for sections before version
// 6, which do not store one.
float AreaSpread(WorldInfo* level)
{
    return Pickups_VehicleArea(level) ? 12.0f : 1.75f;
}

// An empty name gives -1, meaning no sound, without a search.
int16_t FindSound(const char* name)
{
    return name[0] ? static_cast<int16_t>(GameSfx_FindSample(name)) : static_cast<int16_t>(-1);
}

void WriteSoundName(int32_t sample)
{
    const char* n = sample >= 0 ? GizmoTurret_SoundName(static_cast<int16_t>(sample)) : nullptr;
    GizmoFile_WriteString(n);
}

// The object block: entries as the animation sets write them, each named one
// followed by the turret's flag and role bytes (by section version).
void ReadObjects(WorldInfo* level, GizmoTurret* t, int32_t v)
{
    // Two versions are at work here: v is the turret section's, while version belongs to the
    // object block and governs how its entries are read.
    t->objects.clear();
    uint8_t version = 0, count = 0;
    if (!GizmoFile_ReadAnimSetHeader(&version, &count))
        return;
    for (int32_t i = 0; i < count; ++i) {
        GizmoAnimSetEntry e;
        if (!GizmoFile_ReadAnimSetEntry(version, &e))
            return;
        // An unnamed entry has no flag or role bytes behind it, so none may be read here.
        // WriteObjects keeps to the same rule.
        if (e.length == 0)
            continue;
        TurretObject o;
        RyStrNCpy(o.name, e.name, sizeof o.name);
        o.startFrame = e.start;
        o.endFrame = e.end;
        o.objectFlags = e.flags;
        // Versions 3 and 4 store the flag as 16 bits, of which the low byte is kept: 0x0102
        // becomes 0x02. They have no role byte; LoadData assigns roles afterwards. Versions below
        // 3 store neither.
        if (v == 3 || v == 4) {
            o.flagByte = static_cast<uint8_t>(GizmoFile_ReadS16() & 0xFF);
        } else if (v >= 5) {
            o.flagByte = static_cast<uint8_t>(GizmoFile_ReadS8());
            o.role = static_cast<uint8_t>(GizmoFile_ReadS8());
        }
        // Tested before the entry is used, so one cut short by the end of the data is not added to
        // the list.
        if (GizmoFile_Overrun())
            return;
        o.special = Gizmo_FindSpecialReported(level, o.name, GizmoWorld_GizmoSys(level), "GizTurret", t->name);
        // The object is added whether or not its special was found, which keeps list positions the
        // same as the named entries in the file.
        t->objects.push_back(o);
    }
}

void WriteObjects(const GizmoTurret* t)
{
    // At most 127 objects are written: of 130, the last three are left out. The stored count is
    // this limited n, so it agrees with the entries that follow.
    const size_t n = t->objects.size() < 127 ? t->objects.size() : 127;
    GizmoFile_WriteU8(3);
    GizmoFile_WriteU8(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) {
        const TurretObject& o = t->objects[i];
        GizmoFile_WriteAnimSetEntry(o.name[0] ? o.name : nullptr, o.startFrame, o.endFrame, o.objectFlags & 0xFFFF);
        if (o.name[0]) {
            GizmoFile_WriteS8(static_cast<int8_t>(o.flagByte));
            GizmoFile_WriteS8(static_cast<int8_t>(o.role));
        }
    }
}

// The average start position of the objects that have a special; false without one.
bool AverageStart(GizmoTurret* t, float* out)
{
    // Works from the start matrices, so the result does not drift as the objects move. Starts at x
    // = 2 and x = 6 give 4.
    float sum[3] = {};
    int32_t n = 0;
    for (TurretObject& o : t->objects) {
        if (!o.special)
            continue;
        const float* m = o.special->startMatrix;
        for (int i = 0; i < 3; ++i)
            sum[i] += m[12 + i];
        ++n;
    }
    // out is left alone here. Reset depends on that: it copies the position in first and lets the
    // average replace it.
    if (!n)
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = sum[i] / static_cast<float>(n);
    return true;
}

void SetDefaults(WorldInfo* level, GizmoTurret* t)
{
    // Version 1 records carry no flags, so these two remain in force for them; from version 2 on
    // LoadData overwrites the whole word.
    t->turretFlags |= kTurretFireRangeIsRange | kTurretAimFromObjects;
    t->fireInterval = 1.0f;
    t->maxHealth = 1;
    t->shotsToCount = 1;
    t->pitchSpeed = t->yawSpeed = 8.0f;
    t->turnSound = t->fireSound = -1;
    // The low half of state holds the destroy sound's sample number, with 0xFFFF for none, and the
    // high half holds the state bits. Code that changes one half must mask out the other.
    t->state = (t->state & 0xFFFF0000u) | 0xFFFF;
    t->muzzleCount = 1;
    t->boltType = -1;
    t->rewardSpread = AreaSpread(level);
    t->range = 10.0f;
    t->box[0] = t->box[1] = t->box[2] = 10.0f;
    if (t->turretFlags & kTurretFireRangeIsRange)
        t->fireRange = 10.0f;
}
} // namespace

uint32_t GizmoTurret::GetOutput(int32_t index, int32_t)
{
    switch (index) {
    case 0:
        return Destroyed() ? 1 : 0;
    case 1:
        return (state & kTurretFired) ? 1 : 0;
    case 2:
        // Stays on once reached, until Reset or SetActive returns shotsFired to zero. With
        // shotsToCount at 1 the first shot turns it on; with 0 it is on from the start.
        return shotsFired >= shotsToCount ? 1 : 0;
    default:
        return 0;
    }
}

const char* GizmoTurret::GetOutputName(int32_t index)
{
    // One buffer serves all turrets, so the returned text lasts only until the next call for
    // output 2. A caller that wants to keep it must copy it.
    static char shots[32];
    switch (index) {
    case 0:
        return "destroyed";
    case 1:
        return "fired";
    case 2:
        std::snprintf(shots, sizeof shots, "Fired %d Shots", shotsToCount);
        return shots;
    default:
        return nullptr;
    }
}

// Turning on also revives the turret: the destroyed and wrecked bits go, the shot count restarts
// and health is full again. Turning off changes nothing but the flag.
void GizmoTurret::SetActive(int32_t on)
{
    SetFlag(kGizmoActive, on);
    if (flags & kGizmoActive) {
        state &= ~(kTurretDestroyedKept | kTurretWrecked);
        shotsFired = 0;
        health = static_cast<int8_t>(maxHealth);
    }
}

// An odd mode asks, an even mode sets. For an active turret asking returns value unchanged; for an
// inactive one it returns 1 for value 0 and 0 otherwise. Asking is not free of effects, since on
// an inactive turret it clears kTurretDestroyedKept.
uint32_t GizmoTurret::Switch(int32_t value, int32_t mode)
{
    if (mode & 1) {
        if (flags & kGizmoActive)
            return static_cast<uint32_t>(value);
        state &= ~kTurretDestroyedKept;
        return value == 0 ? 1 : 0;
    }
    // When setting, value works as a disable switch: 0 turns the turret on, anything else turns it
    // off. SetFlag is used rather than SetActive, so health and shot count are kept.
    SetFlag(kGizmoActive, value == 0);
    return 1;
}

void GizmoTurret::SetVisible(int32_t on)
{
    ShowObjects(this, on);
    SetFlag(kGizmoVisible, on);
}

// Reports the average start of the objects and falls back on the turret's own position when none
// has a special.
bool GizmoTurret::GetPosition(float* out)
{
    if (!AverageStart(this, out))
        std::memcpy(out, position, sizeof position);
    return true;
}

void GizmoTurret::Reset(WorldInfo* level)
{
    flags |= kGizmoActive | kGizmoVisible;
    health = static_cast<int8_t>(maxHealth);
    shotsFired = 0;
    gunPart = basePart = -1;
    state &= ~kTurretShootableParts;
    // The first object with a role wins and later ones are ignored, so the order of the list
    // matters. A part not found leaves its index at -1.
    for (size_t i = 0; i < objects.size(); ++i) {
        TurretObject& o = objects[i];
        if (o.role == kTurretRoleGun && gunPart < 0)
            gunPart = static_cast<int32_t>(i);
        else if (o.role == kTurretRoleBase && basePart < 0)
            basePart = static_cast<int32_t>(i);
        o.hitId = -1;
        if (level && o.special)
            o.hitId = GizmoTurret_SpecialHitId(o.special);
        // One object that can be hit is enough to set the bit, which was cleared above so that
        // nothing is left over from an earlier Reset. Without a level none can be hit.
        if (o.hitId != -1)
            state |= kTurretShootableParts;
    }
    // 0xFFFF stands for no zone, and Draw does not hide such a turret by zone.
    zone = level ? GizmoTurret_FindZone(level, position) : static_cast<uint16_t>(0xFFFF);
    if (turretFlags & kTurretAimFromObjects) {
        // The position goes in first as the fallback; AverageStart replaces it only if some object
        // has a special.
        std::memcpy(aimOrigin, position, sizeof aimOrigin);
        AverageStart(this, aimOrigin);
        std::memcpy(pivot, aimOrigin, sizeof pivot);
    }
    // Comes after the aim origin is settled, because pivot is copied from it. This flag overrides
    // both the fire range and the pivot that came from the file.
    if (turretFlags & kTurretFireRangeIsRange) {
        fireRange = range;
        std::memcpy(pivot, aimOrigin, sizeof pivot);
    }
    TurretObject* gun = GunPart();
    TurretObject* base = BasePart();
    float gunStart[16], baseStart[16];
    // Both parts need a special, otherwise partRelation keeps its former value. With no turns, a
    // base at x = 10 and a gun at x = 12 give a relation of x = 2.
    if (gun && base && gun->special && base->special) {
        std::memcpy(gunStart, gun->special->startMatrix, sizeof gunStart);
        std::memcpy(baseStart, base->special->startMatrix, sizeof baseStart);
        float inverse[16];
        RyMtxInvertRigid(inverse, baseStart);
        // Row vectors: the gun's start in the base's frame.
        RyMtxMul(partRelation, gunStart, inverse);
    }
}

bool GizmoTurret::LoadData(WorldInfo* level, int32_t v)
{
    // Defaults go in first, because older versions lack some fields and those must hold a usable
    // value afterwards.
    SetDefaults(level, this);
    std::memset(name, 0, sizeof name);
    // Up to version 7 the name is a fixed field of 16 bytes. The last byte is forced to zero, so a
    // name that fills the field loses its final character.
    if (v <= 7) {
        GizmoFile_ReadBytes(name, 16);
        name[15] = 0;
    } else {
        GizmoFile_ReadShortName(name);
    }
    // Read after the name, which the search for specials uses in its report.
    ReadObjects(level, this, v);
    GizmoFile_ReadVec3(position);
    GizmoFile_ReadVec3(aimOrigin);
    GizmoFile_ReadVec3(pivot);
    GizmoFile_ReadVec3(box);
    pitchMax = GizmoFile_ReadS32();
    pitchMin = GizmoFile_ReadS32();
    yawMax = GizmoFile_ReadS32();
    yawMin = GizmoFile_ReadS32();
    restPitch = GizmoFile_ReadS32();
    restYaw = GizmoFile_ReadS32();
    if (v >= 2)
        turretFlags = GizmoFile_ReadU32();
    const uint8_t muzzlesInFile = GizmoFile_ReadU8();
    // A count above what the turret holds is a data error: the extra offsets are read and dropped.
    muzzleCount = muzzlesInFile > kTurretMuzzles ? static_cast<uint8_t>(kTurretMuzzles) : muzzlesInFile;
    for (int32_t i = 0; i < muzzlesInFile; ++i) {
        float offset[3];
        GizmoFile_ReadVec3(offset);
        // Offsets past the array are still read, so that the fields behind them are taken from the
        // right place.
        if (i < kTurretMuzzles)
            std::memcpy(muzzles[i], offset, sizeof offset);
    }
    range = GizmoFile_ReadFloat();
    fireRange = GizmoFile_ReadFloat();
    drawDistance = GizmoFile_ReadFloat();
    fireInterval = GizmoFile_ReadFloat();
    pitchSpeed = GizmoFile_ReadFloat();
    yawSpeed = GizmoFile_ReadFloat();
    studValue = static_cast<uint16_t>(GizmoFile_ReadS16());
    rewardAngles[0] = GizmoFile_ReadS16();
    rewardAngles[1] = GizmoFile_ReadS16();
    GizmoFile_ReadVec3(rewardOffset);
    if (v >= 6)
        rewardSpread = GizmoFile_ReadFloat();
    maxHealth = GizmoFile_ReadU8();
    if (v >= 4) {
        shotsToCount = GizmoFile_ReadU8();
        angleY = static_cast<uint16_t>(GizmoFile_ReadS16());
    }
    char text[32];
    // When a string cannot be read the field keeps the -1 from SetDefaults.
    if (GizmoFile_ReadString(text))
        boltType = static_cast<int8_t>(BoltType_FindByName(text, level));
    if (GizmoFile_ReadString(text))
        fireSound = FindSound(text);
    if (GizmoFile_ReadString(text))
        turnSound = FindSound(text);
    if (v >= 7 && GizmoFile_ReadString(text)) {
        const int16_t s = FindSound(text);
        // Only the low half is replaced, so the state bits in the high half survive.
        state = (state & 0xFFFF0000u) | static_cast<uint16_t>(s);
    }
    GizmoFile_ReadString(text); // the effect name is not used
    boxAngle = static_cast<uint16_t>(GizmoFile_ReadS16());
    // These versions have no roles, so they follow from list order: first the gun, then the base.
    // From the third on, bit 0 of the flag byte decides: 3 makes a wreck piece, 2 leaves no role.
    if (v <= 4) {
        for (size_t i = 0; i < objects.size(); ++i)
            objects[i].role = i == 0                           ? kTurretRoleGun
                              : i == 1                         ? kTurretRoleBase
                              : (objects[i].flagByte & 1) != 0 ? kTurretRoleWreck
                                                               : kTurretRoleNone;
    }
    // True just for version 9. For other versions the fields have been filled in all the same.
    return v == 9;
}

// Saving also changes the turret itself: derived ranges are refreshed and objects without a role
// are given one before anything is written.
bool GizmoTurret::SaveData(WorldInfo*)
{
    if (turretFlags & kTurretBoxTargeting)
        range = std::sqrt(box[0] * box[0] + box[1] * box[1] + box[2] * box[2]);
    if (turretFlags & kTurretFireRangeIsRange)
        fireRange = range;
    bool haveGun = false, haveBase = false;
    for (const TurretObject& o : objects) {
        haveGun |= o.role == kTurretRoleGun;
        haveBase |= o.role == kTurretRoleBase;
    }
    // Roles that are already set are never altered. Missing ones are filled with gun first, then
    // base, and the remainder become kTurretRoleOther: three objects without roles end up as gun,
    // base and other.
    for (TurretObject& o : objects) {
        if (o.role != kTurretRoleNone)
            continue;
        if (!haveGun) {
            o.role = kTurretRoleGun;
            haveGun = true;
        } else if (!haveBase) {
            o.role = kTurretRoleBase;
            haveBase = true;
        } else {
            o.role = kTurretRoleOther;
        }
    }
    GizmoFile_WriteString(name);
    WriteObjects(this);
    GizmoFile_WriteVec3(position);
    GizmoFile_WriteVec3(aimOrigin);
    GizmoFile_WriteVec3(pivot);
    GizmoFile_WriteVec3(box);
    for (int32_t a : {pitchMax, pitchMin, yawMax, yawMin, restPitch, restYaw})
        GizmoFile_WriteS32(a);
    GizmoFile_WriteU32(turretFlags);
    GizmoFile_WriteU8(muzzleCount);
    for (int32_t i = 0; i < muzzleCount; ++i)
        GizmoFile_WriteVec3(muzzles[i]);
    for (float f : {range, fireRange, drawDistance, fireInterval, pitchSpeed, yawSpeed})
        GizmoFile_WriteFloat(f);
    GizmoFile_WriteS16(static_cast<int16_t>(studValue));
    GizmoFile_WriteS16(rewardAngles[0]);
    GizmoFile_WriteS16(rewardAngles[1]);
    GizmoFile_WriteVec3(rewardOffset);
    GizmoFile_WriteFloat(rewardSpread);
    GizmoFile_WriteU8(maxHealth);
    GizmoFile_WriteU8(shotsToCount);
    GizmoFile_WriteS16(static_cast<int16_t>(angleY));
    const BoltType* bolt = boltType >= 0 ? BoltType_Get(boltType) : nullptr;
    GizmoFile_WriteString(bolt ? bolt->name : nullptr);
    WriteSoundName(fireSound);
    WriteSoundName(turnSound);
    // As an int, 0xFFFF would be 65535 and pass the test for a valid sample in WriteSoundName, so
    // it is turned into -1 here.
    WriteSoundName(DestroySound() == 0xFFFF ? -1 : DestroySound());
    // Fills the place of the effect name that LoadData reads and drops; without it boxAngle would
    // be read from the wrong place.
    GizmoFile_WriteString(nullptr);
    GizmoFile_WriteS16(static_cast<int16_t>(boxAngle));
    return true;
}

void GizmoTurretManager::Draw(WorldInfo* level, float)
{
    ForEachTurret(this, [&](GizmoTurret* t) {
        if (!(t->flags & kGizmoVisible))
            return;
        if (t->zone != 0xFFFF && GizmoTurret_ZoneHidden(level, t->zone))
            return;
        // A turret without this flag draws nothing from here, even when it is visible and its zone
        // is shown.
        if (t->turretFlags & kTurretManagerDraws)
            TurretSet_Draw(t);
    });
}

GizmoProgress* GizmoTurretManager::CreateProgress(WorldInfo*)
{
    const auto n = static_cast<int32_t>(gizmos.count);
    if (n <= 0)
        return nullptr;
    auto* p = new (std::nothrow) GizmoProgress(7);
    if (!p || !p->items)
        return p;
    // Items 0 and 1 hold active and visible, 2 to 5 the four state bits in the order of
    // kSavedBits, and 6 one health byte per turret. Clear, save and load all rely on this layout.
    for (int32_t i = 0; i < 6; ++i)
        p->items[i]->AllocBits(n);
    p->items[6]->AllocBytes(n);
    return p;
}

void GizTurret_ClearProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!progress || progress->count < 7)
        return;
    progress->items[0]->SetAll(1);
    progress->items[1]->SetAll(1);
    for (int32_t i = 2; i < 6; ++i)
        progress->items[i]->SetAll(0);
    // 0xFF marks a turret whose health was not saved; LoadProgress then leaves the health that
    // Reset gave.
    progress->items[6]->Fill(0xFF);
}

namespace {
// Entry b belongs to progress item 2 + b, both when saving and when loading, so a change of order
// changes what each item means.
constexpr uint32_t kSavedBits[4] = {kTurretDisabled, kTurretDestroyedKept, kTurretWrecked, kTurretRewardSpawned};
}

void GizmoTurretManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!progress || progress->count < 7)
        return;
    // Cleared first, so slots that no turret fills hold the defaults and not old values.
    GizTurret_ClearProgress(level, progress);
    int32_t i = 0;
    ForEachTurret(this, [&](GizmoTurret* t) {
        progress->items[0]->SetBit(i, (t->flags & kGizmoActive) ? 1 : 0);
        progress->items[1]->SetBit(i, (t->flags & kGizmoVisible) ? 1 : 0);
        for (int32_t b = 0; b < 4; ++b)
            progress->items[2 + b]->SetBit(i, (t->state & kSavedBits[b]) ? 1 : 0);
        progress->items[6]->SetByte(i, static_cast<uint8_t>(t->health));
        ++i;
    });
}

// Reset comes first, so turrets start fresh and the saved values then go on top. With no progress,
// or one of fewer than seven items, the Reset state stands.
void GizmoTurretManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    int32_t i = 0;
    ForEachTurret(this, [&](GizmoTurret* t) {
        t->Reset(level);
        if (progress && progress->count >= 7) {
            // SetFlag touches only the flag. SetVisible would also show or hide the objects.
            t->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
            t->SetFlag(kGizmoVisible, progress->items[1]->GetBit(i));
            for (int32_t b = 0; b < 4; ++b)
                t->state = progress->items[2 + b]->GetBit(i) ? t->state | kSavedBits[b] : t->state & ~kSavedBits[b];
            const uint8_t health = progress->items[6]->GetByte(i);
            if (health < 255)
                t->health = static_cast<int8_t>(health);
        }
        // Done after the bits are restored, so the wreck pieces agree with the turret's final
        // state.
        ShowWreck(t, (t->state & kTurretWrecked) ? 1 : 0);
        ++i;
    });
}

GizmoBase* GizmoTurretManager::NewGizmo(WorldInfo* level, const float*, uint16_t)
{
    // Only the reward spread depends on the level; it is set here so that a turret that never goes
    // through LoadData has it too.
    auto* t = new (std::nothrow) GizmoTurret();
    if (t)
        t->rewardSpread = AreaSpread(level);
    return t;
}

// Returns null without a level, when from is not a turret, or when no new one could be made. Of
// the angles only angleY is used.
GizmoBase* GizmoTurretManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t,
                                          uint16_t angleY, uint16_t, int32_t)
{
    auto* source = dynamic_cast<GizmoTurret*>(from);
    if (!level || !source)
        return nullptr;
    auto* t = dynamic_cast<GizmoTurret*>(CreateGizmo(this, level, position, angleY, 0));
    if (!t)
        return nullptr;
    // Own fields only; the base part keeps the new turret's values.
    t->objects = source->objects;
    std::memcpy(t->aimOrigin, source->aimOrigin, sizeof t->aimOrigin);
    std::memcpy(t->pivot, source->pivot, sizeof t->pivot);
    std::memcpy(t->box, source->box, sizeof t->box);
    std::memcpy(t->muzzles, source->muzzles, sizeof t->muzzles);
    std::memcpy(t->partRelation, source->partRelation, sizeof t->partRelation);
    std::memcpy(t->rewardOffset, source->rewardOffset, sizeof t->rewardOffset);
    std::memcpy(t->rewardAngles, source->rewardAngles, sizeof t->rewardAngles);
    t->pitch = source->pitch;
    t->yaw = source->yaw;
    t->pitchMax = source->pitchMax;
    t->pitchMin = source->pitchMin;
    t->yawMax = source->yawMax;
    t->yawMin = source->yawMin;
    t->restPitch = source->restPitch;
    t->restYaw = source->restYaw;
    t->range = source->range;
    t->fireRange = source->fireRange;
    t->drawDistance = source->drawDistance;
    t->fireInterval = source->fireInterval;
    t->pitchSpeed = source->pitchSpeed;
    t->yawSpeed = source->yawSpeed;
    t->turretFlags = source->turretFlags;
    t->studValue = source->studValue;
    t->rewardSpread = source->rewardSpread;
    t->turnSound = source->turnSound;
    t->fireSound = source->fireSound;
    t->boltType = source->boltType;
    t->maxHealth = source->maxHealth;
    t->health = source->health;
    t->muzzleCount = source->muzzleCount;
    t->shotsToCount = source->shotsToCount;
    t->shotsFired = source->shotsFired;
    t->boxAngle = source->boxAngle;
    // This one copy carries both the state bits and the destroy sound in the low half.
    t->state = source->state;
    return t;
}

// Makes nothing new: it hands out the existing gizmo whose index equals editorCursor and steps the
// cursor on. With the cursor at 2 it returns gizmo 2 and leaves 3. If there is no such gizmo it
// returns null and the cursor stays.
void* GizmoTurretManager::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*)
{
    GizmoBase* g = nullptr;
    for (GizmoBase* at = gizmos.First(); at && !g; at = CSListHeader<GizmoBase>::Next(at))
        if (at->index == editorCursor)
            g = at;
    if (g)
        ++editorCursor;
    return g;
}

int32_t GizmoTurretManager::CountObjects(EdClassRecord*) { return static_cast<int32_t>(gizmos.count); }

void* GizmoTurretManager::NextObject(EdClassRecord*, void* current) { return GizmoManager_NextInList(this, current); }

// The pointer must have been made from a GizmoBase*, as in CreateObject. A void* made from a more
// derived pointer need not hold the same address.
uint16_t GizTurretHelper::GetTag(void* object) const
{
    return object ? static_cast<GizmoBase*>(object)->editorTag : 0;
}

void GizTurretHelper::SetTag(void* object, uint16_t tag) const
{
    if (object)
        static_cast<GizmoBase*>(object)->editorTag = tag;
}

GizmoManager* GizmoTurretManager_Create(WorldInfo* level)
{
    auto* manager = new (std::nothrow) GizmoTurretManager();
    if (manager)
        KuboGizmoManager_EnterClassTable(manager, level, kTurretClassId);
    return manager;
}

GizmoTurretManager* GizmoTurret_Manager(WorldInfo* level)
{
    if (gGizTurretType < 0)
        return nullptr;
    return dynamic_cast<GizmoTurretManager*>(GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizTurretType));
}

// Adds up the stud value of each turret, destroyed or not. Without a manager the result is 0.
uint32_t GizmoTurretManager_TotalValue(WorldInfo* level)
{
    uint32_t total = 0;
    ForEachTurret(GizmoTurret_Manager(level), [&](GizmoTurret* t) { total += t->studValue; });
    return total;
}

void GizmoTurret_SetController(GizmoTurret* t, CharacterInstance* controller)
{
    if (t)
        t->controller = controller;
}

void GizTurret_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "GizTurret", "", GizmoTurretManager_Create);
    descriptor->spare = 0;
    descriptor->hooks.resetProgress = GizTurret_ClearProgress;
    descriptor->hooks.flags = 0x380;
    // From here on GizmoTurret_Manager can find the manager, as it looks it up by this index.
    gGizTurretType = static_cast<int32_t>(typeIndex);
}

// Works only on a turret that has another one as its root template; the root itself keeps its
// placement.
void GizmoTurret::OnPlacementChanged()
{
    auto* root = dynamic_cast<GizmoTurret*>(GetRootTemplate(this));
    if (!root || root == this)
        return;
    float origin[3];
    if (!AverageStart(root, origin))
        std::memcpy(origin, root->position, sizeof origin);
    TurretSet_PlaceAt(this, origin, position, angleX, angleY, AngleZ());
    // Both points keep their offset from the root's origin, but turn only about Y, while the
    // objects turn about all three axes. With origin (10, 0, 0), aim origin (10, 2, 0), a new
    // position of (50, 0, 0) and no turn, the copy aims from (50, 2, 0).
    for (auto [from, to] : {std::pair{root->aimOrigin, aimOrigin}, std::pair{root->pivot, pivot}}) {
        const float rel[3] = {from[0] - origin[0], from[1] - origin[1], from[2] - origin[2]};
        RyVecRotateY(to, rel, angleY);
        for (int i = 0; i < 3; ++i)
            to[i] += position[i];
    }
}

void GizmoTurretManager::PreloadSounds(WorldInfo* level, int32_t, int32_t, int32_t)
{
    ForEachTurret(this, [level](GizmoTurret* t) {
        for (int32_t sound : {static_cast<int32_t>(t->fireSound), static_cast<int32_t>(t->turnSound),
                              t->DestroySound() == 0xFFFF ? -1 : static_cast<int32_t>(t->DestroySound())})
            if (sound >= 0 && level)
                LevelSfxList_Add(&level->levelSfx, nullptr, nullptr, sound);
    });
}

uint32_t GizmoTurretManager::DrawPreview(GizmoBase* gizmo, const float* at, int32_t ax, int32_t ay, int32_t az,
                                         float scale, int32_t colour, int32_t, int32_t)
{
    auto* t = dynamic_cast<GizmoTurret*>(gizmo);
    if (!t || !at)
        return 0;
    float origin[3];
    if (!AverageStart(t, origin))
        std::memcpy(origin, t->position, sizeof origin);
    // The top byte of the colour is the alpha: 0x80FFFFFF gives 128 / 255, about 0.5. The cast to
    // unsigned keeps the shift from dragging in the sign bit.
    const float alpha = static_cast<float>((static_cast<uint32_t>(colour) >> 24) & 0xFF) / 255.0f;
    return TurretSet_DrawMoved(t, origin, at, static_cast<uint16_t>(ax), static_cast<uint16_t>(ay),
                                  static_cast<uint16_t>(az), scale, alpha)
               ? 1
               : 0;
}

// The target's own aim point: its type's aim locator, else its centre.
bool GizmoTurret_AimPoint(CharacterInstance* c, float* out)
{
    TargetRecord r;
    r.object = c;
    r.word = kTargetCharacter;
    Target_ComputeAimPoint(out, 0, &r);
    return true;
}

// Characters in use and not dying.
int32_t GizmoTurret_CharactersInPlay(CharacterInstance** out, int32_t max)
{
    int32_t n = 0;
    // Stops at max, so out is never overrun. With no character array the count is 0.
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount && n < max; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        // The top byte of stateFlags must be zero: 0x01000000 shifted down by 24 is 1, so that
        // character is left out.
        if ((c.stateFlags & kCharInUse) && !(c.stateFlags >> 24))
            out[n++] = &c;
    }
    return n;
}

int32_t GizmoTurret_CameraTransition()
{
    return static_cast<int32_t>(GameCam_TransitionState);
}

bool GizmoTurret_SoundRepeats(int32_t sample)
{
    // Without a sound system no sample counts as repeating.
    return gSoundSystem && Sfx_IsSampleLooped(gSoundSystem, sample) == 1;
}

const char* GizmoTurret_SoundName(int16_t sample)
{
    return gSoundSystem ? Sfx_GetSampleName(gSoundSystem, sample) : nullptr;
}

uint16_t GizmoTurret_FindZone(WorldInfo* level, const float* point)
{
    // Without a level or a scene the zone is -1, which like any negative result turns into 0xFFFF.
    const int32_t z = level && level->levelScene ? RySceneFindZone(level->levelScene, point) : -1;
    return z < 0 ? static_cast<uint16_t>(0xFFFF) : static_cast<uint16_t>(z);
}

// A zone the level's visibility table does not draw this frame (as the pickups read it).
bool GizmoTurret_ZoneHidden(WorldInfo* level, uint16_t zone)
{
    // Without a visibility table nothing is hidden. A zone beyond the table counts as hidden,
    // which would include 0xFFFF in a table of ordinary size; that is why Draw tests for 0xFFFF
    // before asking.
    return level && level->zoneVisibility && (zone >= level->zoneVisibilityCount || level->zoneVisibility[zone] == 0);
}

bool GizmoTurret_BoundsCentre(GizmoTurret* t, float* out)
{
    return TurretSet_BoundsCentre(t, out);
}
