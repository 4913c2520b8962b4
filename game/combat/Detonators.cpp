/*
 * Runs detonators from the button press to the blast. One table, laid out in the caller's memory
 * by Detonators_Init, holds the registered types and a fixed array of records; a record is taken
 * while kDetInUse is set and free once it is cleared. Character_DetonatorControl turns the button
 * into a place or pick-up action, whose key frame fills or frees a record, or into a hold that
 * sets one off. Detonators_Update ages and moves the records and explodes those whose fuse has run
 * out, and Detonators_Draw shows them. Init has to come before the types are registered.
 */
#include "game/combat/Detonators.h"

#include "game/actions/ActionAsks.h"
#include "game/camera/GameCamera.h"
#include "game/characters/AreaPush.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterMove.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/combat/Blasts.h"
#include "game/characters/CharacterPredicates.h"
#include "game/app/GameSteps.h"
#include "game/characters/GroundProbe.h"
#include "game/chartypes/CharText.h"
#include "game/levels/EffectSlots.h"
#include "game/extras/Extras.h"
#include "game/app/GameDrawing.h"
#include "game/sound/GameSfx.h"
#include "game/levels/LevelParticles.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/basics/GameRandom.h"
#include "game/levels/LevelPaths.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

// How long the button must stay down before a hold sets a detonator off. The owner's detonators
// count as armed from the tap time on, so they blink for the length of the fuse delay before the
// blast.
float gDetonateHoldTime = kDetonatorFuseDelay + kDetonatorTapTime;
DetonatorServices gDetonatorServices = DetonatorServices_Defaults();

namespace {

// Points into the memory given to Detonators_Init and is not owned here. Null means no table, and
// the functions below test for it before they touch a record.
DetonatorTable* gTable = nullptr;

constexpr uint32_t kLatch = 0x80000;  // movement flags: a new hold waits for a release
constexpr uint32_t kBlink = 0x100000; // movement flags: a detonator of it blinks
// How far short of the detonator the pick-up action's target point lies, measured along the
// character's facing.
constexpr float kPickUpBack = 0.1684f;
// A ground height at or above this value means that no ground was found.
constexpr float kNoGround = 2000000.0f;
constexpr float kGroundReach = 0.5f; // how far above the point a ground still counts

const DetonatorServices& S() { return gDetonatorServices; }

// The things list's objects, the character's game data and animations, the
// effect, pad and camera code the detonators reach.
bool ObjectLoaded(int32_t object) { return Game_ThingObject(nullptr, object) != nullptr; }
int32_t DrawObject(int32_t object, const float matrix[16]) { return Game_DrawThing(nullptr, object, matrix) ? 1 : 0; }
// The mask drops the top bit, so the cast cannot give a negative count and the blink phase taken
// from it stays between 0 and 5.
int32_t FrameCounter() { return static_cast<int32_t>(RyFrameCounter.load() & 0x7FFFFFFFu); }
float AnimTime(const CharacterInstance* c, int32_t anim) { return ActionAsk_AnimTime(c, anim, 0.0f, -1.0f, 1); }
// A character without a record gets key frame 0, so its action's step comes as soon as the
// animation has moved past frame 0.
float KeyFrame(const CharacterInstance* c, int32_t anim, int32_t k)
{
    return c->record ? CharDef_GetAnimKeyFrame(c->record, anim, k) : 0.0f;
}
bool NoTurning(const CharacterInstance* c) { return CharText_HasFlag(c->entry, "has_no_turn"); }
bool BuilderPlay() { return gBuilderIsPlayActive && gBuilderIsPlayActive() != 0; }
void LevelEffect(int32_t index, const float at[3])
{
    if (gCurrentWorld)
        ObjTable_StartEffectByIndex(gCurrentWorld->effectTable, index, at);
}
// Characters near the object are pushed off it.
void AreaPush(const float centre[3], float radius, float strength, uint32_t options)
{
    Characters_ApplyAreaEffect(centre, radius, nullptr, nullptr, nullptr, nullptr, 0, strength, options);
}

// The low byte of a record's flags is its type index; the state bits have to stay clear of it.
int32_t TypeOf(const PlacedDetonator& r) { return static_cast<int32_t>(r.flags & 0xFFu); }
bool InUse(const PlacedDetonator& r) { return (r.flags & kDetInUse) != 0; }
// Both low state bits must be set and the top byte must be zero; a killed character has a non-zero
// top byte.
bool Live(const CharacterInstance* c) { return (c->stateFlags & 0x3u) == 0x3u && (c->stateFlags >> 24) == 0; }

void Sound(int32_t id, const float at[3])
{
    if (id >= 0)
        GameSfx_Play(id, at, 0);
}

// base + (0, lift, 0) turned by the roll about Z, then by the pitch about X.
void Lifted(const PlacedDetonator& r, float out[3])
{
    // Roll and pitch shift this point sideways along with the tilt; with both at zero it lies
    // exactly kDetonatorLift above the base.
    float lift[3] = {0.0f, kDetonatorLift, 0.0f};
    RyVecRotateZ(lift, lift, r.angles[2]);
    RyVecRotateX(lift, lift, r.angles[0]);
    for (int i = 0; i < 3; ++i)
        out[i] = r.base[i] + lift[i];
}

int32_t OwnedCount(const CharacterInstance* c)
{
    // The in-use test is needed beside the owner test, because a picked-up record keeps its old
    // owner pointer after its flag is cleared.
    int32_t n = 0;
    for (int32_t i = 0; gTable && i < gTable->recordCount; ++i)
        n += InUse(gTable->records[i]) && gTable->records[i].owner == c;
    return n;
}

// Takes the first free slot, so a low index says nothing about age; code that wants the oldest
// record has to compare ages.
PlacedDetonator* FreeRecord()
{
    for (int32_t i = 0; gTable && i < gTable->recordCount; ++i)
        if (!InUse(gTable->records[i]))
            return &gTable->records[i];
    return nullptr;
}

int32_t CharacterDetonatorType(const CharacterInstance* c) { return Detonator_CharacterType(c); }

// The test for -1 matters because a character without an action also has id -1 and would otherwise
// match an action id that is not set up.
bool InAction(const CharacterInstance* c, int16_t id) { return id != -1 && c->typeBlock.action.id == id; }

// Hold time and latch are cleared together: that pair means the button is up, and the next press
// may start a new hold.
void Release(CharacterInstance* c)
{
    c->detonateHoldTime = 0.0f;
    c->flags4536 &= ~kLatch;
}

void Refuse(CharacterInstance* c) { Sound(kSoundDetonatorRefused, c->centre); }

uint16_t Yaw(float dx, float dz) { return Action_YawTowards(dx, dz); }

// The matrix: about Y by the yaw, then Z by the roll, then X by the pitch, at the base.
void RecordMatrix(const PlacedDetonator& r, float m[16])
{
    RyMtxSetRotationY(m, r.angles[1]);
    RyMtxRotateZ(m, r.angles[2]);
    RyMtxRotateX(m, r.angles[0]);
    // The position is written after the rotations, so they turn the object about its own base and
    // do not swing the base around.
    m[12] = r.base[0];
    m[13] = r.base[1];
    m[14] = r.base[2];
    m[15] = 1.0f;
}

// The ground below a point: the level's collision world probed from a little
// above it, 2000000.0 when there is none.
// A character's own body is kept out of its probe.
float Ground(const float at[3], CharacterInstance* character = nullptr)
{
    if (character)
        return Character_ProbeGroundClear(character, at, kGroundReach, nullptr);
    return Collision_FindGround(at, 0, kGroundReach, kGroundReach, 0);
}

// The nearest walking-bomb path of the level to a point, with its squared
// distance and nearest point; null when none.
const RySceneSpline* NearestWalkPath(void* world, const float at[3], float* distanceSq, float nearest[3])
{
    return world ? Path_FindNearest(static_cast<WorldInfo*>(world), at, distanceSq, nearest, gPathKindWalkingBomb,
                                    nullptr)
                 : nullptr;
}

// A wall ahead of a walking bomb: 1 on a hit of the level's walls (every
// group), with its surface kind and normal.
int32_t WallProbe(const float from[3], const float to[3], int32_t* surface, float normal[3])
{
    float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    // Surface and normal describe the last hit, so they are read straight after this cast, before
    // another one can replace them. On a miss both outputs keep their old values.
    if (!Collision_CastRay(from, d, 0.0f, 0.0f, 0, 0xFF1Fu, 0xFFFFu))
        return 0;
    *surface = Collision_GetLastHitSurface();
    Collision_GetLastHitNormal(normal);
    return 1;
}

// Squared, so limits compared with it are squared too: the 0.04 in WalkPath is a distance of 0.2.
float DistSq(const float a[3], const float b[3])
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// The character's centre put at a point, its position half its height below.
void PutCentre(CharacterInstance* c, const float centre[3])
{
    std::memcpy(c->centre, centre, sizeof c->centre);
    const float at[3] = {centre[0], centre[1] - c->halfHeight, centre[2]};
    Character_SetPosition(c, at);
}

void TurnTowards(PlacedDetonator& r, const float from[3], const float to[3])
{
    // Height plays no part. When the points share x and z there is no direction to face, and the
    // old yaw stays.
    const float dx = to[0] - from[0], dz = to[2] - from[2];
    if (dx != 0.0f || dz != 0.0f)
        r.angles[1] = Yaw(dx, dz);
}

// A walking bomb on the path's nearest point, heading along it, joins it:
// backwards when it joins in the path's second half. It joins only once.
void JoinPath(void* world, PlacedDetonator& r, CharacterInstance* c)
{
    float distanceSq = 0.0f, nearest[3] = {};
    const RySceneSpline* path = NearestWalkPath(world, c->centre, &distanceSq, nearest);
    // The limit is a squared distance: the centre must be within 0.1 of the path.
    if (!path || !(distanceSq < 0.01f))
        return;
    const float toPath[3] = {nearest[0] - c->centre[0], nearest[1] - c->centre[1], nearest[2] - c->centre[2]};
    // The dot product is positive only while the bomb closes in on the path. One that stands
    // still, moves away or sits exactly on the nearest point does not join in this frame.
    if (!(c->velocity[0] * toPath[0] + c->velocity[1] * toPath[1] + c->velocity[2] * toPath[2] > 0.0f))
        return;
    float fraction = 0.0f, length = 0.0f;
    Path_NearestPoint(path, c->centre, nullptr, nullptr, nullptr, nullptr, &fraction, &length);
    r.path = path;
    r.pathStartFraction = fraction;
    // Joining at fraction 0.3 walks on to the path's end, joining at 0.5 or 0.7 walks back to its
    // start, so at least half of the path lies ahead.
    r.flags = fraction >= 0.5f ? (r.flags | kDetBackwards) : (r.flags & ~kDetBackwards);
    // The walker is started on the record's own view, so the view is filled first. It starts at
    // fraction times length: 0.25 of a path 8 long is 2 along it.
    Path_SplineView(path, &r.pathView);
    PathWalker_Start(&r.walker, &r.pathView, fraction * length, 0);
    c->statusBits2 |= kStatus2OnPath;
    // kDetOnPath marks the easing phase and is dropped once the bomb has reached the walker.
    // kDetJoinedPath stays set after the path ends, which keeps Detonators_Update from joining a
    // path again.
    r.flags |= kDetOnPath | kDetJoinedPath;
    TurnTowards(r, c->centre, r.walker.position);
}

// One frame along the path: easing onto it first, then on it, facing along
// it; at its end the bomb leaves it and walks on straight.
void WalkPath(PlacedDetonator& r, CharacterInstance* c)
{
    const bool backwards = (r.flags & kDetBackwards) != 0;
    PathWalker_Advance(&r.walker, backwards ? -Game_FrameTime : Game_FrameTime);
    if (r.flags & kDetOnPath) {
        float centre[3];
        // The centre covers only a part of the gap in each frame, so the bomb slides onto the path
        // instead of jumping, while the walker it follows already moves on.
        Vec3_LerpFrameScaled(centre, c->centre, r.walker.position, 3.0f);
        PutCentre(c, centre);
        TurnTowards(r, c->centre, r.walker.position);
        // Within 0.2 of the walker the easing is over; from the next frame on the centre is put
        // exactly on the walker.
        if (DistSq(c->centre, r.walker.position) < 0.04f)
            r.flags &= ~kDetOnPath;
    } else {
        PutCentre(c, r.walker.position);
        const int32_t count = r.pathView.pointCount;
        int32_t from = r.walker.segment, to = from + 1;
        // Walking backwards faces the point before the segment's. Segment 0 has none before it, so
        // it uses points 1 and 0, as segment 1 does.
        if (backwards) {
            from = from <= 1 ? 1 : from;
            to = from - 1;
        }
        // An index outside the points keeps the yaw: on a path of five points, segment 4 would
        // need point 5.
        if (from >= 0 && from < count && to >= 0 && to < count)
            TurnTowards(r, RySplineGetPoint(&r.pathView, from), RySplineGetPoint(&r.pathView, to));
        // A backwards walk also ends at the path's start, which is recognised by segment 0 with no
        // distance left.
        if (r.walker.finished || (backwards && r.walker.segment == 0 && r.walker.distance <= 0.0f)) {
            // Without a path the next update takes the straight walk. The action goes back to -1
            // because that walk sets the velocity only for a character without an action.
            r.path = nullptr;
            c->statusBits2 &= ~kStatus2OnPath;
            Character_SetAction(&c->typeBlock.action, -1);
        }
    }
    c->yaw = r.angles[1];
    // The centre has been put in place directly, so a velocity left over from the straight walk
    // could move the character a second time.
    c->velocity[0] = c->velocity[1] = c->velocity[2] = 0.0f;
}

} // namespace

// The game's own answers: the current world, the things list's objects, the
// game sounds, the character's game data and animations, the effect, pad and
// camera code; tests put their own in.
DetonatorServices DetonatorServices_Defaults()
{
    return DetonatorServices{};
}

DetonatorTable* Detonators_Table() { return gTable; }

// The character's "detonator_type" (-1 none).
int32_t Detonator_CharacterType(const CharacterInstance* c)
{
    const CharacterParams* p = c && c->entry ? c->entry->params : nullptr;
    // The parameters store 255 for no detonator; it becomes -1, the same answer as for a character
    // without an entry or parameters.
    return !p || p->detonatorType == 255 ? -1 : p->detonatorType;
}

// Lays the table and its records out at the caller's cursor and moves the cursor past them. The
// memory must have room for both plus the alignment, must stay valid until Detonators_Release, and
// must come in zeroed: the type count, the explode hook and the records' flags are used as they
// lie there.
void Detonators_Init(int32_t recordCount, int16_t effect1, int16_t effect2, int16_t effect3, int16_t timedEffect,
                     uint8_t** bumpCursor, int32_t, const DetonatorName* names)
{
    // The count is stored in one byte, hence the limit of 255. On a refused argument the cursor
    // and the current table stay as they were.
    if (recordCount <= 0 || recordCount > 255 || !bumpCursor || !*bumpCursor)
        return;
    // Rounds an address up to a multiple of 8: one ending in 0x11 becomes 0x18, and 0x18 stays.
    const auto align = [](uint8_t* p) {
        return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 7u) & ~uintptr_t{7});
    };
    uint8_t* p = align(*bumpCursor);
    auto* table = reinterpret_cast<DetonatorTable*>(p);
    p = align(p + sizeof(DetonatorTable));
    table->records = reinterpret_cast<PlacedDetonator*>(p);
    p += sizeof(PlacedDetonator) * static_cast<size_t>(recordCount);
    *bumpCursor = p;
    table->recordCount = static_cast<uint8_t>(recordCount);
    table->effects[0] = effect1;
    table->effects[1] = effect2;
    table->effects[2] = effect3;
    table->timedEffect = timedEffect;
    table->names = names;
    gTable = table;
}

void Detonators_Release() { gTable = nullptr; }

// The hook gets the record and a pointer to the blast radius, which it may change. It is stored in
// the table, so it has to be set after Detonators_Init.
void Detonators_SetExplodeHook(void (*hook)(PlacedDetonator*, float*))
{
    if (gTable)
        gTable->explodeHook = hook;
}

// Returns the new type's index, or -1 without a table or definition or when the table is full.
// Indices follow the order of registration, and the characters' detonator_type refers to them.
int32_t Detonators_RegisterType(const DetonatorType* definition)
{
    if (!gTable || !definition || gTable->typeCount >= kDetonatorTypes)
        return -1;
    DetonatorType& t = gTable->types[gTable->typeCount];
    t = *definition;
    // The struct copy has brought the name along; wiping it first leaves no old bytes behind the
    // name copied next.
    std::memset(t.name, 0, sizeof t.name);
    const char* name = definition->name[0] ? definition->name : "default";
    RyStrNCpy(t.name, name, int32_t(sizeof t.name));
    return gTable->typeCount++;
}

int16_t Detonators_GetLitObject(int32_t type)
{
    if (!gTable || type < 0 || type >= gTable->typeCount)
        return -1;
    return gTable->types[type].litObject;
}

// Gives the first match in record order, which need not be the oldest; Thing_FindOwnedBy compares
// ages.
PlacedDetonator* Detonators_FindFirstOwnedBy(const CharacterInstance* character)
{
    for (int32_t i = 0; gTable && i < gTable->recordCount; ++i)
        if (InUse(gTable->records[i]) && gTable->records[i].owner == character)
            return &gTable->records[i];
    return nullptr;
}

int32_t Detonators_OwnerHasType(const CharacterInstance* character, int32_t type)
{
    // Records can have a null owner, so a null character would otherwise match them.
    if (!character)
        return 0;
    for (int32_t i = 0; gTable && i < gTable->recordCount; ++i) {
        const PlacedDetonator& r = gTable->records[i];
        if (InUse(r) && r.owner == character && TypeOf(r) == type)
            return 1;
    }
    return 0;
}

// Returns the owner's record with the greatest age. A range of zero or less accepts records at any
// distance. A positive range is checked only for records not drawn in the last draw, so one on
// screen passes however far away it is.
PlacedDetonator* Thing_FindOwnedBy(const CharacterInstance* owner, float range)
{
    PlacedDetonator* best = nullptr;
    // Ages start at 0, so -1 lets a record placed in this very frame win. Between equal ages the
    // lower index stays.
    float bestAge = -1.0f;
    for (int32_t i = 0; gTable && i < gTable->recordCount; ++i) {
        PlacedDetonator& r = gTable->records[i];
        if (!InUse(r) || r.owner != owner)
            continue;
        if (range > 0.0f && !(r.flags & kDetDrawn)) {
            if (!owner)
                continue;
            const float d[3] = {r.world[0] - owner->centre[0], r.world[1] - owner->centre[1],
                                r.world[2] - owner->centre[2]};
            if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > range * range)
                continue;
        }
        if (r.age > bestAge) {
            bestAge = r.age;
            best = &r;
        }
    }
    return best;
}

// Frees the records at once, without blasts; the registered types and the hook stay.
void Detonators_Clear()
{
    if (gTable)
        std::memset(static_cast<void*>(gTable->records), 0, sizeof(PlacedDetonator) * gTable->recordCount);
}

int32_t Detonators_TypeIdByName(const char* name)
{
    if (!gTable || !gTable->names || !name)
        return -1;
    // The list has no count: an entry with a null name ends it.
    for (const DetonatorName* n = gTable->names; n->name; ++n)
        if (std::strcmp(n->name, name) == 0)
            return n->id;
    return -1;
}

// Armed means about to go off: the fuse has run out, or the living owner has held the button for
// at least the tap time. The second way arms all of the owner's detonators together, though a hold
// sets them off one at a time.
bool Detonator_IsArmed(const PlacedDetonator* r)
{
    if (!gTable || !r || TypeOf(*r) >= gTable->typeCount)
        return false;
    if (r->age >= gTable->types[TypeOf(*r)].fuse)
        return true;
    const CharacterInstance* o = r->owner;
    return o && Live(o) && o->detonateHoldTime >= kDetonatorTapTime;
}

void Detonators_Draw()
{
    if (!gTable)
        return;
    // The phase runs from 0 to 5. An armed detonator shows its lit object and beeps on 0 to 2 and
    // shows the unlit one on 3 to 5, so it blinks once in six frames.
    const int32_t phase = FrameCounter() % 6;
    for (int32_t i = 0; i < gTable->recordCount; ++i) {
        PlacedDetonator& r = gTable->records[i];
        // The flag is cleared first and set again only when the lit or unlit object reports that
        // it was drawn, so it tells Thing_FindOwnedBy about the latest draw.
        r.flags &= ~kDetDrawn;
        if (!InUse(r) || TypeOf(r) > gTable->typeCount || TypeOf(r) >= kDetonatorTypes)
            continue;
        const DetonatorType& t = gTable->types[TypeOf(r)];
        float m[16];
        RecordMatrix(r, m);
        if (t.placedObject >= 0) {
            DrawObject(t.placedObject, m);
            // The offset runs along the matrix's own axes, so it tilts with the detonator. For the
            // standard type it puts the light 0.15 along the object's Y axis.
            for (int k = 0; k < 3; ++k)
                m[12 + k] += t.drawOffset[0] * m[k] + t.drawOffset[1] * m[4 + k] + t.drawOffset[2] * m[8 + k];
        }
        const auto draw = [&](int16_t object) {
            if (object < 0 || !ObjectLoaded(object))
                return;
            if (DrawObject(object, m) & 1)
                r.flags |= kDetDrawn;
        };
        if (phase <= 2 && Detonator_IsArmed(&r)) {
            draw(t.litObject);
            Sound(t.beepSound, r.world);
            if (r.owner)
                r.owner->flags4536 |= kBlink;
        } else {
            draw(t.unlitObject);
        }
    }
}

// The order of these four types is fixed, because other code goes by index: Detonators_AllowedFor
// treats type 0 apart, and Detonators_Explode type 3.
void Detonators_RegisterGameTypes(const char* walkingBombName)
{
    DetonatorType standard;
    standard.fuse = 10.0f;
    standard.placedObject = 254;
    standard.litObject = 257;
    standard.unlitObject = 256;
    standard.drawOffset[1] = 0.15f;
    standard.placeSound = 138;
    standard.beepSound = 139;
    standard.explodeSound = 140;
    Detonators_RegisterType(&standard);
    DetonatorType walker;
    walker.fuse = 15.0f;
    // Used by Detonators_Update as the speed of the straight walk.
    walker.spare = 1.0f;
    walker.flags = 0x0F;
    walker.placeSound = walker.tickSound = 141;
    walker.armedTickSound = 142;
    walker.explodeSound = 140;
    walker.startAnimation = 3;
    // This name has to match a character in the character list: Detonator_Place finds the
    // character to carry by it, since the type itself stays -1.
    std::strncpy(walker.name, walkingBombName ? walkingBombName : "", kDetonatorNameChars - 1);
    walker.placeHook = [](PlacedDetonator*) {};
    Detonators_RegisterType(&walker);
    DetonatorType decoy;
    decoy.fuse = 5.0f;
    decoy.flags = 0x21;
    decoy.startAnimation = 1;
    std::strncpy(decoy.name, "TechDecoy", kDetonatorNameChars - 1);
    Detonators_RegisterType(&decoy);
    DetonatorType alterEgo;
    alterEgo.flags = 0x1B1;
    alterEgo.startAnimation = 556;
    std::strncpy(alterEgo.name, "AlterEgo", kDetonatorNameChars - 1);
    Detonators_RegisterType(&alterEgo);
}

// ---- placing, picking up and setting off ------------------------------------

int32_t Detonators_AllowedFor(const CharacterInstance* character, int32_t type)
{
    // The cheat raises only type 0 to six at once. A type that carries a copy of its owner allows
    // one, and the rest, an invalid type included, allow three.
    const bool more = Extras_IsOn("CHEAT_MOREDETONATORS") != 0;
    if (more && type == 0)
        return 6;
    if (gTable && type >= 0 && type < gTable->typeCount) {
        const uint16_t f = gTable->types[type].flags;
        if ((f & kDetCarriesCharacter) && (f & kDetCopiesOwner))
            return 1;
    }
    (void)character;
    return 3;
}

// Turns a newly placed bomb to a path that lies almost straight ahead, before it takes its first
// step. It changes only the record's yaw; Detonator_Place then hands that on to the carried
// character.
void Detonator_AlignToPath(void* world, PlacedDetonator* r)
{
    if (!r || !r->carried)
        return;
    const float forward[3] = {RySinAngle(r->angles[1]), 0.0f, RyCosAngle(r->angles[1])};
    float distanceSq = 0.0f, nearest[3] = {};
    if (!NearestWalkPath(world, r->carried->centre, &distanceSq, nearest) || !(distanceSq < 1.0f))
        return;
    const float dx = nearest[0] - r->base[0], dz = nearest[2] - r->base[2];
    const float l = std::sqrt(dx * dx + dz * dz);
    // A path point straight above or below the base gives no direction and would divide by zero.
    if (l <= 0.0f)
        return;
    // The quotient is the cosine of the angle between the heading and the path point. The limit is
    // about 20 degrees: 10 degrees off gives 0.985 and turns the bomb, 30 degrees off gives 0.866
    // and does not.
    if ((dx * forward[0] + dz * forward[2]) / l > 0.93972176f)
        r->angles[1] = Yaw(dx, dz);
}

// Fills a free record for the character's type and returns it, or null. The refusal sound is heard
// when there is no table, the owner's limit is reached or no record is free; an invalid type or a
// carried character that is not loaded fails silently.
PlacedDetonator* Detonator_Place(void* world, CharacterInstance* c)
{
    if (!c)
        return nullptr;
    if (!gTable) {
        Refuse(c);
        return nullptr;
    }
    const int32_t t = CharacterDetonatorType(c);
    if (OwnedCount(c) >= Detonators_AllowedFor(c, t)) {
        Refuse(c);
        return nullptr;
    }
    PlacedDetonator* r = FreeRecord();
    if (!r) {
        Refuse(c);
        return nullptr;
    }
    // The limit test above copes with an invalid type number, but the array access below does not.
    if (t < 0 || t >= gTable->typeCount)
        return nullptr;
    DetonatorType& type = gTable->types[t];
    if (type.flags & kDetCopiesOwner)
        type.characterType = c->typeId;
    // The walking bomb's definition keeps type -1 (its update pushes characters off by that): the character it
    // carries is the one named after it in the character list.
    int32_t carriedType = type.characterType;
    if ((type.flags & kDetCarriesCharacter) && carriedType < 0)
        carriedType = CharList_FindByName(type.name);
    // Tested before the record is written, so a failure here leaves it free.
    if ((type.flags & kDetCarriesCharacter) && !Character_LoadedRecord(carriedType))
        return nullptr;
    // Wiping the record first keeps the path, flags and carried pointer of an earlier detonator
    // out of the new one.
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    r->flags = static_cast<uint32_t>(t);
    const CharActionBlock& a = c->typeBlock.action;
    // A copy of the owner appears where the owner stands now; the other types use the point chosen
    // when the action began.
    std::memcpy(r->base, (type.flags & kDetCopiesOwner) ? c->position : a.point, sizeof r->base);
    r->owner = c;
    // Indices 0 to 7 are kept and others become 255. Detonators_Explode hands this number to the
    // blast, even after the record has lost its owner.
    r->playerIndex = (c->playerIndex >= 0 && c->playerIndex < 8) ? static_cast<uint8_t>(c->playerIndex) : 255;
    r->flags |= kDetInUse;
    r->angles[0] = a.angles[0];
    // The sum is cut to 16 bits, so the yaw wraps: 0xF000 plus 0x2000 gives 0x1000.
    r->angles[1] = static_cast<uint16_t>(c->yaw + a.angles[1]);
    r->angles[2] = a.angles[2];
    if (type.flags & kDetCarriesCharacter) {
        r->angles[1] = c->yaw;
        CharacterInstance* carried =
            Character_Create(static_cast<uint32_t>(carriedType), r->base, r->angles[1], type.name);
        r->carried = carried;
        // When no character was created the record still stays in use, and Detonators_Update
        // treats it like a plain detonator on the ground.
        if (carried) {
            // Characters keep no stance bits: the carried one gets no placed-object bit.
            carried->stateFlags |= 0x40000u | 0x10u;
            Character_SetAction(&carried->typeBlock.action, -1);
            ActionAsk_PlayAnim(carried, type.startAnimation);
            // This may turn the record, so it comes before the yaw is copied to the character.
            if (type.flags & kDetDrives)
                Detonator_AlignToPath(world, r);
            std::memcpy(carried->position, r->base, sizeof r->base);
            std::memcpy(carried->centre, r->base, sizeof r->base);
            if (!NoTurning(carried)) {
                carried->targetYaw = r->angles[1];
                carried->yaw = r->angles[1];
            }
            carried->typeBlock.action.flags |= 0x200u;
            // The target-marker update is not built: a carried character shows no house-target marker.
        }
    }
    Lifted(*r, r->world);
    r->age = 0.0f;
    // The world keeps no spatial grid of things: a placed detonator lives in its own record only.
    r->path = nullptr;
    r->flags &= ~(kDetOnPath | kDetJoinedPath);
    Sound(type.placeSound, r->world);
    // Called last, so the hook sees a finished record.
    if (type.placeHook)
        type.placeHook(r);
    return r;
}

// Leaves the blast, frees the record and kills the carried character, in that order. With
// keepCarried set, the character is let go first and lives on.
void Detonators_Explode(void*, PlacedDetonator* r, int32_t keepCarried)
{
    if (!gTable || !r || !gCurrentWorld)
        return;
    const int32_t t = TypeOf(*r);
    if (t >= gTable->typeCount)
        return;
    const DetonatorType& type = gTable->types[t];
    if (keepCarried)
        r->carried = nullptr;
    if (t != 3) {
        for (int16_t e : gTable->effects)
            if (e >= 0)
                Effect_Spawn(e, r->world, 0);
        LevelEffect(gTable->timedEffect, r->world);
        GamePad_RumbleAllPlayers(1.0f, 0.1f, 0);
        Sound(type.explodeSound, r->world);
        GameCam_SetShake(gGameCamDefault, 1.0f, 1.0f, 1.0f, 0);
    }
    // The radius is 0.75 unless the hook changes it, and both blasts below use the same value.
    float radius = 0.75f;
    if (gTable->explodeHook)
        gTable->explodeHook(r, &radius);
    const bool copy = (type.flags & kDetCarriesCharacter) && (type.flags & kDetCopiesOwner);
    if (!(type.flags & kDetNoBlast)) {
        Blast* b = Blast_Add(r->world, radius, 0.5f, nullptr, -1, copy ? 0x20067u : 0x4061u, t);
        b->playerIndex = r->playerIndex;
    }
    // The record is freed and its pointers dropped before Character_Killed runs, so code reached
    // from there no longer finds this detonator in use.
    r->flags &= ~kDetInUse;
    r->owner = nullptr;
    CharacterInstance* carried = r->carried;
    r->carried = nullptr;
    // A carried character that is already dead, with a non-zero top byte, is not killed a second
    // time.
    if (carried && (carried->stateFlags & 0x2u) && (carried->stateFlags >> 24) == 0) {
        if (copy) {
            if (!(type.flags & kDetNoBlast)) {
                // A copy leaves a second blast with the options of an ordinary one. The freed
                // record still holds its player index, so this blast is credited as well.
                Blast* b = Blast_Add(r->world, radius, 0.5f, nullptr, -1, 0x4061u, t);
                b->playerIndex = r->playerIndex;
            }
            Sound(51, carried->centre);
            Character_Killed(carried, 3, nullptr, 0, 1, 0.0f, 0);
        } else {
            Character_Killed(carried, 1, nullptr, 1, 1, 0.0f, 0);
        }
    }
}

uint32_t PickUpDetonator_Move(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    if (!c)
        return 0;
    const CharActionBlock& a = c->typeBlock.action;
    // The speed falls with the distance, so the character settles on the point: 0.25 away gives
    // 2.0, and arrival gives 0. The vertical speed is left alone.
    c->desiredVelocity[0] = (a.point[0] - c->position[0]) * 8.0f;
    c->desiredVelocity[2] = (a.point[2] - c->position[2]) * 8.0f;
    return 1;
}

namespace {

void EnterAction(CharacterInstance* c, int16_t action, int32_t anim)
{
    CharActionBlock& a = c->typeBlock.action;
    Character_SetAction(&a, action);
    // Written after Character_SetAction, so that call cannot undo it.
    a.animation = static_cast<int16_t>(anim);
}

// The tail of the control routine: the action's time, then the release.
void ControlTail(CharacterInstance* c, bool held)
{
    CharActionBlock& a = c->typeBlock.action;
    if (InAction(c, gFixedActions.placeDetonator) || InAction(c, gFixedActions.pickUpDetonator)) {
        c->velocity[0] = c->velocity[2] = 0.0f;
        const bool has = ActionAsk_HasAnim(c, a.animation) != 0;
        if (has && c->animation.current == a.animation)
            ActionAsk_PlayAnim(c, a.animation);
        // The timer lasts as long as the animation. Without one it is 1 second, and the action's
        // step then comes once less than half a second is left.
        a.timer = has ? AnimTime(c, a.animation) : 1.0f;
    }
    if (!held)
        Release(c);
}

// The greatest age wins, so this is the detonator that has been out longest, at any distance.
PlacedDetonator* Newest(const CharacterInstance* c) { return Thing_FindOwnedBy(c, 0.0f); }

// The action's step at its key frame: Place creates the object, PickUp takes the record away.
void PlaceOrPickUp(void* world, CharacterInstance* c, bool placing)
{
    if (placing) {
        Detonator_Place(world, c);
        return;
    }
    // The record was stored in the action when the pick-up began.
    auto* record = static_cast<PlacedDetonator*>(c->typeBlock.action.object);
    if (!record)
        return;
    // Clearing the bit is enough to free the record without a blast; Detonator_Place wipes the
    // other fields on reuse.
    record->flags &= ~kDetInUse;
}

} // namespace

// Meant to run once a frame for a character. While Place or PickUp runs, it counts the action down
// and does its step; otherwise it reads the button. With no detonator out, a press places one at
// once. With one out, a short tap picks up one in reach or else places another, and a long hold
// sets them off.
void Character_DetonatorControl(void* world, CharacterInstance* c)
{
    if (!c || gFixedActions.placeDetonator == -1 || gFixedActions.pickUpDetonator == -1)
        return;
    CharActionBlock& a = c->typeBlock.action;
    const float dt = Game_FrameTime;
    const bool placing = InAction(c, gFixedActions.placeDetonator);
    if (placing || InAction(c, gFixedActions.pickUpDetonator)) {
        c->detonateHoldTime = 0.0f;
        // The latch stays on throughout the action, so a button still down at its end cannot start
        // a hold until it has been let go.
        c->flags4536 |= kLatch;
        const bool has = ActionAsk_HasAnim(c, a.animation) != 0;
        a.timer -= dt;
        if (a.timer <= 0.0f) {
            // Out of time before the key frame: the step still happens this frame.
            const CharActionBlock kept = a;
            // The sub-state turns 1 when the step is done, so the step happens once in an action,
            // either at the key frame or here at the end.
            if (!kept.subState)
                PlaceOrPickUp(world, c, placing);
            // The step's calls could alter the action, so the block is put back as it was before
            // the action is ended.
            c->typeBlock.action = kept;
            Character_SetAction(&c->typeBlock.action, -1);
            return;
        }
        if (a.subState)
            return;
        if (has) {
            const float key = KeyFrame(c, a.animation, placing ? 2 : 0);
            // The frame must also be above 0, or a key frame of 0 would count before the animation
            // has moved.
            if (!(c->animation.frame > 0.0f && c->animation.frame >= key))
                return;
        } else if (a.timer >= 0.5f) {
            return;
        }
        a.subState = 1;
        PlaceOrPickUp(world, c, placing);
        return;
    }

    const GamePadState* pad = c->typeBlock.control;
    // The held state drives the hold timer, while a new press can only start a placing. A
    // character without a pad has neither.
    const bool held = pad && (pad->words[1] & S().button);
    const bool pressed = pad && (pad->requested & S().button);
    const bool playerish = (c->stateFlags & kCharPlayerControlled) || (c->flags4556 & kCharSpecialStatus);
    const bool standing = c->onGround || c->slideGrace > 0.0f || c->groundMode == 1;
    // Someone who may not use detonators now gets the latch, so a button held through a jump does
    // not start a hold on landing.
    if (BuilderPlay() || !playerish || !standing || !Character_ActionAllowsUse(c)) {
        c->detonateHoldTime = 0.0f;
        c->flags4536 |= kLatch;
        return;
    }
    PlacedDetonator* newest = Newest(c);
    if (held && newest) {
        // Zero hold time with the latch set means that the button was down already before this
        // hold; it is ignored until released. A new hold begins with the latch clear.
        if (c->detonateHoldTime == 0.0f && (c->flags4536 & kLatch))
            return;
        c->flags4536 |= kLatch;
        c->detonateHoldTime += dt;
        if (c->detonateHoldTime >= gDetonateHoldTime) {
            Detonators_Explode(world, newest, 0);
            // The time falls back by one tap time only, so holding on sets off the next oldest
            // detonator after another tap time, and not after the full wait.
            c->detonateHoldTime = gDetonateHoldTime - kDetonatorTapTime;
        }
        return;
    }
    // A tap is known only on release: the latch is set and the time is still short. A button held
    // longer but let go before the blast does nothing.
    const bool tapReleased = newest && !held && (c->flags4536 & kLatch) && c->detonateHoldTime > 0.0f &&
                             c->detonateHoldTime < kDetonatorTapTime;
    if (tapReleased && ActionAsk_HasAnim(c, S().pickupAnim)) {
        float reach = c->scaledRadius + 0.1f + kDetonatorLift;
        if (reach == 0.0f)
            reach = 1.0e9f;
        PlacedDetonator* nearest = nullptr;
        // Starting from the squared reach makes one search find the nearest own detonator within
        // reach, or none.
        float best = reach * reach;
        for (int32_t i = 0; gTable && i < gTable->recordCount; ++i) {
            PlacedDetonator& r = gTable->records[i];
            if (!InUse(r) || r.owner != c)
                continue;
            const float d[3] = {r.base[0] - c->bottomPoint[0], r.base[1] - c->bottomPoint[1],
                                r.base[2] - c->bottomPoint[2]};
            const float d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            if (d2 < best) {
                best = d2;
                nearest = &r;
            }
        }
        if (nearest) {
            EnterAction(c, gFixedActions.pickUpDetonator, S().pickupAnim);
            a.object = nearest;
            if (!NoTurning(c))
                c->yaw = Yaw(nearest->base[0] - c->position[0], nearest->base[2] - c->position[2]);
            // The point lies short of the detonator, on the character's side. At yaw 0 with the
            // detonator at z 5 it is z 4.8316, and PickUpDetonator_Move steers there.
            a.point[0] = nearest->base[0] - RySinAngle(c->yaw) * kPickUpBack;
            a.point[1] = nearest->base[1];
            a.point[2] = nearest->base[2] - RyCosAngle(c->yaw) * kPickUpBack;
            a.angles[1] = static_cast<uint16_t>(static_cast<int16_t>(c->yaw - nearest->angles[1]));
            ControlTail(c, held);
            return;
        }
    }
    // A tap with no detonator in reach passes this test and goes on to place another one.
    if (!pressed && !tapReleased) {
        Release(c);
        return;
    }
    const int32_t type = CharacterDetonatorType(c);
    const float ground = Ground(c->bottomPoint, c);
    const float spot[3] = {c->bottomPoint[0], ground, c->bottomPoint[2]};
    // The table is tested first, which also guards the loop below. Reaching the owner's limit,
    // having no free record, finding no ground or standing too high above it refuses as well.
    bool refused = !gTable || OwnedCount(c) >= Detonators_AllowedFor(c, type) || !FreeRecord() ||
                   ground >= kNoGround || c->bottomPoint[1] - ground >= kDetonatorSpacing;
    for (int32_t i = 0; !refused && i < gTable->recordCount; ++i) {
        const PlacedDetonator& r = gTable->records[i];
        if (!InUse(r))
            continue;
        const float d[3] = {r.base[0] - spot[0], r.base[1] - spot[1], r.base[2] - spot[2]};
        // Detonators of other owners count too: the new one must be at least kDetonatorSpacing
        // away from each in use. The loop ends at the first one too near.
        refused = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < kDetonatorSpacing * kDetonatorSpacing;
    }
    if (refused) {
        Refuse(c);
    } else {
        EnterAction(c, gFixedActions.placeDetonator, S().putdownAnim);
        // Spot, slope and a random turn are fixed now; Detonator_Place reads them from the action
        // when the key frame comes.
        a.angles[0] = c->pitch;
        a.angles[1] = static_cast<uint16_t>(Game_Random());
        a.angles[2] = c->roll;
        std::memcpy(a.point, spot, sizeof spot);
    }
    ControlTail(c, held);
}

void Detonators_Update(void* world)
{
    if (!gTable)
        return;
    const float dt = Game_FrameTime;
    for (int32_t i = 0; i < gTable->recordCount; ++i) {
        PlacedDetonator& r = gTable->records[i];
        if (!InUse(r) || TypeOf(r) >= gTable->typeCount)
            continue;
        const DetonatorType& t = gTable->types[TypeOf(r)];
        r.age += dt;
        Player_ProjectToScreen(nullptr, r.world, r.screen, nullptr);
        const bool untyped = t.characterType == -1;
        // The fuse only arms the detonator, and the blast follows after the delay: the standard
        // type, with a fuse of 10 seconds, goes off about 10.7 seconds after it was placed.
        if (!(t.flags & kDetNoFuse) && r.age >= t.fuse + kDetonatorFuseDelay) {
            // Copied before the blast, because the explode hook is given the record and may change
            // it.
            const float at[3] = {r.world[0], r.world[1], r.world[2]};
            const float age = r.age;
            Detonators_Explode(world, &r, 0);
            if (untyped)
                AreaPush(at, kDetonatorLift, age >= 0.5f ? 2.0f : 4.0f * age, 5);
            continue;
        }
        const bool armed = Detonator_IsArmed(&r);
        Sound(armed ? t.armedTickSound : t.tickSound, r.world);
        CharacterInstance* carried = r.carried;
        if (!(t.flags & kDetCarriesCharacter) || !carried) {
            // Probed anew in each frame, so the detonator follows a floor that moves. With no
            // ground found it keeps its height.
            const float g = Ground(r.base);
            if (g < kNoGround)
                r.base[1] = g;
            Lifted(r, r.world);
        } else if (t.flags & kDetDrives) {
            if ((t.flags & kDetFollowsPath) && !r.path && !(r.flags & kDetJoinedPath))
                JoinPath(world, r, carried);
            if (r.path) {
                WalkPath(r, carried);
            } else {
                // Straight ahead at the walking speed; walls bounce it, explosive walls set it off.
                const float speed = t.spare;
                const float walk[3] = {RySinAngle(r.angles[1]) * speed, 0.0f, RyCosAngle(r.angles[1]) * speed};
                // While the character runs an action of its own, the record takes over its yaw
                // instead of steering it.
                if (carried->typeBlock.action.id < 0) {
                    carried->velocity[0] = walk[0];
                    carried->velocity[2] = walk[2];
                } else {
                    r.angles[1] = carried->yaw;
                }
                {
                    // The probe starts at the centre and reaches 0.1 beyond the radius, so a wall
                    // is met just before the body touches it.
                    const float reach = carried->scaledRadius + 0.1f;
                    const float to[3] = {carried->centre[0] + RySinAngle(r.angles[1]) * reach, carried->centre[1],
                                         carried->centre[2] + RyCosAngle(r.angles[1]) * reach};
                    int32_t surface = 0;
                    float n[3] = {};
                    if (WallProbe(carried->centre, to, &surface, n)) {
                        if (surface == 1) {
                            // The record is free after this, so the rest of the step has to be
                            // left out.
                            Detonators_Explode(world, &r, 0);
                            continue;
                        }
                        float* v = carried->velocity;
                        // Mirrors the velocity at the wall: walking (0, 0, 1) against the normal
                        // (0, 0, -1) gives a dot product of -1 and a new velocity of (0, 0, -1).
                        const float dot = v[0] * n[0] + v[1] * n[1] + v[2] * n[2];
                        for (int k = 0; k < 3; ++k)
                            v[k] -= 2.0f * dot * n[k];
                        // A sloping wall can turn the walk upwards, so the rise is capped.
                        if (v[1] > 2.0f)
                            v[1] = 2.0f;
                        // The next step builds the velocity from this yaw, so without it the bomb
                        // would turn back into the wall.
                        r.angles[1] = Yaw(v[0], v[2]);
                        carried->targetYaw = r.angles[1];
                    }
                }
            }
            std::memcpy(carried->previousPosition, carried->position, sizeof carried->previousPosition);
            std::memcpy(carried->savedPosition, carried->position, sizeof carried->savedPosition);
            if (!NoTurning(carried)) {
                carried->targetYaw = r.angles[1];
                carried->yaw = r.angles[1];
            }
            // Here the character leads and the record follows. The lift is added straight up,
            // without the tilt that Lifted applies.
            std::memcpy(r.base, carried->position, sizeof r.base);
            std::memcpy(r.world, r.base, sizeof r.world);
            r.world[1] += kDetonatorLift;
        }
        // A carried character whose type does not drive reaches this point without either branch
        // above, so its record stays where it was placed.
        if (carried) {
            if (carried->typeBlock.action.id < 0)
                ActionAsk_PlayAnim(carried, t.startAnimation);
            if ((t.flags & kDetFacesOwner) && r.owner && !NoTurning(carried))
                carried->targetYaw =
                    Yaw(r.owner->position[0] - carried->position[0], r.owner->position[2] - carried->position[2]);
        }
        // The push grows over the first half second, from 1.0 at 0.25 seconds to 2.0 at 0.5, and
        // then stays there, so characters beside a new detonator are moved off gently.
        if (untyped)
            AreaPush(r.world, kDetonatorLift, r.age >= 0.5f ? 2.0f : 4.0f * r.age, 5);
    }
}
