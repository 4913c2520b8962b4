/*
 * Records offers of objects to characters and answers who is using what. An offer passes through
 * Character_CheckUseReach, which looks its kind up in the table, casts a sight ray if the kind
 * asks for one, and then fills the requested half of the character's link record. The queries
 * about use in progress read the current half instead. Both halves pack kind, mode and index into
 * one info word, and the kind's category decides how the untyped object pointer may be treated.
 */
#include "game/gizmos/GizmoUse.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/locomote/GizmoLocomote.h"
#include "game/specials/KuboSpecial.h"
#include "physics/Entity.h"
#include "gameapi/kine/CollisionQueries.h"

#include <cmath>

// A row's position is its UseKind value, so rows and enum must change together, and kinds must
// stay below 128 to fit the info word's seven bits. The category also selects pointer casts, so a
// wrong one makes an object be read as another type. Bit 0x10 is set only in rows 6 and 19.
const UseKindRow kUseKinds[kUseKindCount] = {
    {"GLOW_MAGIC_MAGIC", 9, 0x100},
    {"GLOW_MAGIC_MAGICOBJECT", 10, 0x0},
    {"GLOW_MAGIC_GAMEOBJECT", 1, 0x0},
    {"GLOW_MAGIC_PART", 2, 0x100},
    {"GLOW_MAGIC_GIZMOOBSTACLE", 12, 0x0},
    {"GLOW_MAGICPUSH_GAMEOBJECT", 1, 0x100},
    {"GLOW_MAGIC_LOCOMOTE", 25, 0x110},
    {"GLOW_MAGIC_SPECIAL_LEVITATE", 2, 0x8},
    {"GLOW_CABLE_GAMEOBJECT", 1, 0x4},
    {"GLOW_CABLE_GIZMOOBSTACLE", 12, 0x4},
    {"GLOW_THROW_OBJ", 1, 0x80},
    {"GLOW_THROW_BLOWUP", 7, 0x80},
    {"GLOW_THROW_PLUG", 8, 0x80},
    {"GLOW_THROW_NO_TGT", 0, 0x88},
    {"GLOW_PICKUP_ITEM", 24, 0x82},
    {"GLOW_PLUG_ITEM", 8, 0x2},
    {"GLOW_PLUG_SUPERCARRY_ITEM", 8, 0x2},
    {"GLOW_UNCLIP_ITEM", 8, 0x2},
    {"GLOW_GRABTHROW_ITEM", 7, 0x2},
    {"GLOW_WHIP_PICKUP_ITEM", 24, 0x32},
    {"GLOW_WHIP_PICKUP_SUPERCARRY_ITEM", 24, 0x22},
    {"GLOW_WHIP_GAMEOBJ_NEAR", 1, 0x28},
    {"GLOW_WHIP_GAMEOBJ_MID", 1, 0x28},
    {"GLOW_WHIP_GAMEOBJ_FAR", 1, 0x28},
    {"GLOW_WHIP_BLOWUP_NEAR", 7, 0x28},
    {"GLOW_WHIP_BLOWUP_MID", 7, 0x28},
    {"GLOW_WHIP_BLOWUP_FAR", 7, 0x28},
    {"GLOW_WHIP_AIRCRACK", 0, 0x28},
    {"GLOW_WHIP_SPECIALMOVE", 1, 0x28},
    {"GLOW_WHIP_GRAPPLE", 26, 0x28},
    {"GLOW_WHIP_OBSTACLE", 11, 0x28},
    {"GLOW_BUILDIT", 14, 0x8},
    {"GLOW_SPELLIT", 15, 0x108},
    {"GLOW_DIG", 16, 0x8},
    {"GLOW_GIZPUZZLE", 17, 0x8},
    {"GLOW_TECHNO", 18, 0x8},
    {"GLOW_TECHNO_ATTACH_CRANK", 18, 0x2},
    {"GLOW_ITEM_IN_OUT", 0, 0x8},
    {"GLOW_TELEPORT", 19, 0x8},
    {"GLOW_TRANSFORM_OBST", 12, 0x0},
    {"GLOW_GIZMIXER", 20, 0x2},
    {"GLOW_PULLCHAIN", 21, 0x8},
    {"GLOW_SWITCH", 22, 0x8},
    {"GLOW_HATMACHINE", 23, 0x0},
    {"GLOW_LIGHTBEAM_FOCUS", 27, 0x2},
    {"GLOW_LIGHTBEAM_PLUG", 8, 0x40},
    {"GLOW_MAGIC_BOLT", 3, 0x0},
    {"GLOW_MAGICPULL_GIZITEM", 24, 0x0},
    {"GLOW_GREET", 1, 0x0},
};

namespace {
UseLinkRecord* Record(CharacterInstance* c) { return Character_UseLink(c); }
const UseKindRow* Kind(int32_t kind) { return kind >= 0 && kind < kUseKindCount ? &kUseKinds[kind] : nullptr; }
int32_t CategoryOf(uint32_t info)
{
    const UseKindRow* row = Kind(UseInfo_Kind(info));
    // The seven kind bits can hold 49 to 127, which have no row; -1 equals no category.
    return row ? row->category : -1;
}

// The point the ray aims at; false when the category is not refused by a hit.
bool UsePoint(int32_t category, void* object, uint32_t info, float* out)
{
    switch (category) {
    case 7: case 8: case 9: case 15: case 24: case 25: {
        // The pointer must have been stored as a GizmoBase address, because a cast from void
        // cannot adjust it.
        auto* gizmo = static_cast<GizmoBase*>(object);
        gizmo->GetUsePointC(out, 0, (info & kUseInfoHasIndex) ? UseInfo_Index(info) : -1);
        return true;
    }
    default: // characters and scene objects are offered whatever the ray hits
        return false;
    }
}

// Whether the object can be seen from the character's eyes.
bool InSight(CharacterInstance* c, int32_t category, void* object, uint32_t info)
{
    float target[3];
    if (!UsePoint(category, object, info, target))
        return true;
    // The eye height is half way from centre to top: centre 1 and top 2 give 1.5.
    const float eye[3] = {c->centre[0], 0.5f * (c->centre[1] + c->topPoint[1]), c->centre[2]};
    const float ray[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    // The cast shortens this copy to the hit, while ray keeps the full length for the comparison
    // below.
    float shortened[3] = {ray[0], ray[1], ray[2]};
    if (!Collision_CastRay(eye, shortened, 0.0f, 0.0f, 0, 0xFF1F, 0xFFFF))
        return true;
    // Read straight after the cast, since it reports the latest hit.
    const intptr_t hit = Collision_GetLastHitObject();
    // Category 8 goes by distance, whatever was hit: the ray may stop at most 0.05 short of the
    // use point. A ray of 4 cut to 3.96 passes (0.0016 against 0.0025), one cut to 3.9 does not
    // (0.01).
    if (category == 8) {
        const float d[3] = {ray[0] - shortened[0], ray[1] - shortened[1], ray[2] - shortened[2]};
        return d[0] * d[0] + d[1] * d[1] + d[2] * d[2] <= 0.05f * 0.05f;
    }
    const float end[3] = {eye[0] + shortened[0], eye[1] + shortened[1], eye[2] + shortened[2]};
    return GizmoUse_HitBelongs(category, object, end, hit);
}

// A special's collision id, as the collision queries name what they hit; -1 without a body.
intptr_t BodyId(KuboSpecial* special)
{
    RigidBody* body = special ? special->GetEngineObject() : nullptr;
    // Null and all bits set both mean that there is no body.
    if (!body || body == reinterpret_cast<RigidBody*>(intptr_t(-1)))
        return -1;
    // Converted to Entity first, because hit ids are Entity addresses and a base class may sit at
    // another address than the whole object.
    return reinterpret_cast<intptr_t>(static_cast<Entity*>(body));
}
} // namespace

UseLinkRecord* Character_UseLink(CharacterInstance* c) { return c ? &c->typeBlock.useLink : nullptr; }

bool GizmoUse_HitBelongs(int32_t category, void* object, const float* hit, intptr_t hitObject)
{
    if (!object)
        return false;
    auto* gizmo = static_cast<GizmoBase*>(object);
    switch (category) {
    case 7:
        // The one category that can accept a hit without an object: -1 becomes null and the hit
        // point is left to decide.
        return static_cast<BlowUp*>(gizmo)->IsHitBy(nullptr, hit,
                                                    hitObject != -1 ? reinterpret_cast<const void*>(hitObject) : nullptr) != 0;
    case 25:
        return hitObject != -1 &&
               GizmoLocomote_PartOfBody(static_cast<GizmoLocomote*>(gizmo), reinterpret_cast<const Entity*>(hitObject), true);
    case 9: case 15: case 24: {
        // Must come before the comparisons: BodyId also gives -1 for a special without a body,
        // which would then match.
        if (hitObject == -1)
            return false;
        if (BodyId(gizmo->GetSpecial()) == hitObject)
            return true;
        GameAnimSet* set = gizmo->GetAnimObject();
        // An animated gizmo may have several bodies, and a hit on any of them counts.
        for (GameAnimObj* o = set ? set->objects : nullptr; o; o = o->next)
            if (BodyId(o->special) == hitObject)
                return true;
        return false;
    }
    default:
        return false;
    }
}

void LinkRecord_Init(UseLinkRecord* record)
{
    if (!record)
        return;
    // Mode, has-index bit and index are dropped: 0x12345678 becomes 0x4078. The new record is
    // built in full before the assignment, so the old info words can still be read.
    constexpr uint32_t kKept = 0xFF | 0xE000; // kind and zero bit, and the flags kept across a release
    *record = UseLinkRecord{{}, nullptr, record->currentInfo & kKept, nullptr, record->requestedInfo & kKept,
                            0.0f, 0, 0.2f, {}};
}

int32_t Character_HasRequestedUse(CharacterInstance* character)
{
    UseLinkRecord* r = Record(character);
    return r && r->requestedObject ? 1 : 0;
}

int32_t Character_NotUsingGizmo(CharacterInstance* character)
{
    UseLinkRecord* r = Record(character);
    // Not the plain opposite of Character_HasRequestedUse: without a character both give 0.
    return r && !r->requestedObject ? 1 : 0;
}

int32_t Character_CheckUseReach(CharacterInstance* character, int32_t kind, void* object, int32_t mode,
                                int32_t useIndex)
{
    UseLinkRecord* r = Record(character);
    const UseKindRow* row = Kind(kind);
    // A standing request blocks further offers, so the first one wins until requestedObject is
    // cleared.
    if (!object || !r || !row || r->requestedObject)
        return 0;
    // Mode keeps two bits and index eight. Kind 21, mode 2 and index 5 give 0x50615; the has-index
    // bit tells index 0 from no index.
    uint32_t info = static_cast<uint32_t>(kind & 0x7F) | (static_cast<uint32_t>(mode & 3) << 8);
    if (useIndex >= 0)
        info |= kUseInfoHasIndex | (static_cast<uint32_t>(useIndex & 0xFF) << 16);
    // As a byte, player index -1 reads 255, so characters that are not players skip the ray. The
    // record is written only after this test, so a refused offer leaves it unchanged.
    if ((row->flags & kUseKindLineOfSight) && static_cast<uint8_t>(character->playerIndex) != 255 &&
        !InSight(character, row->category, object, info))
        return 0;
    r->requestedObject = object;
    r->requestedInfo = info;
    return 1;
}

CharacterInstance* Player_FindUsingGizmo(int32_t kind, void* object, int32_t useIndex)
{
    // The lowest matching slot wins, and empty slots drop out through the null record.
    for (CharacterInstance* c : PlayerSlots) {
        UseLinkRecord* r = Record(c);
        if (!r || UseInfo_Kind(r->currentInfo) != kind)
            continue;
        // A null object matches any, so the kind decides alone, and LinkRecord_Init keeps the kind
        // even while it clears currentObject.
        if (object && r->currentObject != object)
            continue;
        // A negative index accepts every user; otherwise the record must carry an index, and since
        // stored ones end at 255, a larger one matches nobody.
        if (useIndex >= 0 && (!(r->currentInfo & kUseInfoHasIndex) || UseInfo_Index(r->currentInfo) != useIndex))
            continue;
        return c;
    }
    return nullptr;
}

void* Character_GetMagicObjectInUse(CharacterInstance* character)
{
    UseLinkRecord* r = Record(character);
    return r && r->currentObject && CategoryOf(r->currentInfo) == 10 ? r->currentObject : nullptr;
}

int32_t Character_IsUsingWithoutTarget(CharacterInstance* character)
{
    UseLinkRecord* r = Record(character);
    // Category 0 covers kinds 13, 27 and 37. Even these need a non-null currentObject, which tells
    // a use in progress from a cleared record.
    return r && r->currentObject && CategoryOf(r->currentInfo) == 0 ? 1 : 0;
}
