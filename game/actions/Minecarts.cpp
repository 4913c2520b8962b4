/*
 * Seats characters in records of a per-level cart table and carries them along animated rail
 * segments. The table is created first, seating then claims a record, and a segment must be set
 * before the rail can place the rider. Each move turns the stick, or the place relative to the
 * first player, into lean and lag, samples the segment that many frames behind its current time,
 * and writes position, velocity and yaw. Records name riders by index into the character array and
 * own two heap-allocated animation states, which have to be released before a record is
 * overwritten.
 */
#include "game/actions/Minecarts.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharTable.h"
#include "game/chartypes/CharText.h"
#include "game/characters/Players.h"
#include "game/levels/EffectSlots.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/levels/LevelPaths.h"
#include "game/hud/GameTimers.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/ry3d/ryservices.h"
#include "ry2api/ry3d/ryspecial.h"
#include "gameapi/charsys/CharAnimStates.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/sound/SfxPlayer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

MinecartServices gMinecartServices;

namespace {
MinecartServices& S() { return gMinecartServices; }

MinecartRecord* Record(MinecartTable* table, int32_t index)
{
    // The bound is count, not usedCount, so a record that was never seated can be reached too.
    return table && index >= 0 && index < table->count ? &table->records[index] : nullptr;
}

CharacterInstance* Rider(const MinecartRecord& r)
{
    if (r.character < 0 || r.character >= gCharacterCount || !gCharacterInstances)
        return nullptr;
    return &gCharacterInstances[r.character];
}

int32_t IndexOf(const CharacterInstance* c)
{
    // A pointer outside the character array gives -1, which the lookup by character takes as not
    // seated.
    return gCharacterInstances && c >= gCharacterInstances && c < gCharacterInstances + gCharacterCount
               ? static_cast<int32_t>(c - gCharacterInstances)
               : -1;
}

void Play(const char* name, const float* at) { Sfx_PlayNamed(name, at); }

// Maps 0 to -1 and 255 to 1. No byte gives exactly 0: 127 and 128 land about 0.004 either side.
float Stick(uint8_t byte) { return (static_cast<float>(byte) - 127.5f) / 127.5f; }

bool InPlayerSlot(const CharacterInstance* c)
{
    for (CharacterInstance* slot : PlayerSlots)
        if (slot == c)
            return true;
    return false;
}

// Lean and lag from the rider's stick, or from where it is against the first player.
void Control(CharacterInstance* c, MinecartRecord& r, float dt)
{
    // The clunk needs a lean that was nonzero before this step, so a cart already resting at
    // exactly 0 stays silent.
    const float leanBefore = r.lean;
    if (c->stateFlags & kCharPlayerControlled) {
        const EnginePadSticks* pad = c->typeBlock.control ? c->typeBlock.control->enginePad : nullptr;
        const float sx = pad ? Stick(pad->stickX) : 0.0f;
        const float sy = pad ? -Stick(pad->stickY) : 0.0f;
        // The stick pulls at a rate of |sx| * 25 and the next step returns to centre at 3, so
        // below |sx| = 0.12 the return is the stronger.
        r.leanTarget = Math_Approach(r.leanTarget, sx, std::fabs(sx) * dt * 25.0f);
        r.leanTarget = Math_Approach(r.leanTarget, 0.0f, dt * 3.0f);
        r.lean = Math_LerpFrameScaled(r.lean, r.leanTarget, 8.0f);
        if (leanBefore != 0.0f && std::fabs(r.lean) <= 0.0005f) {
            Play("minecart_rail_clunk", c->position);
            r.lean = 0.0f;
        }
        // In launch mode a player's lag is left as it stands, and Minecart_Move compares that
        // value with 10 to take the cart off the rail.
        if (!(r.flags & kMinecartLaunch)) {
            // The push is worked out afresh each time, not accumulated: a stickY byte of 255 gives
            // sy = -1 and a push just under 40. The lag is then also drawn back towards 4 frames.
            r.lagPush = Math_Approach(sy * -40.0f, 0.0f, dt * 1.5f);
            r.lag = Math_LerpFrameScaled(r.lag, r.lagPush, std::fabs(sy) * 0.4f);
            r.lag = Math_LerpFrameScaled(r.lag, 4.0f, 1.5f);
        }
    } else if (!InPlayerSlot(c)) {
        // Without a first player d stays zero, so the lean heads for -1 and the lag is drawn
        // towards 9.
        float d[3] = {};
        if (PlayerSlots[0]) {
            const float offset[3] = {c->centre[0] - PlayerSlots[0]->centre[0], c->centre[1] - PlayerSlots[0]->centre[1],
                                     c->centre[2] - PlayerSlots[0]->centre[2]};
            RyVecRotateY(d, offset, c->yaw);
        }
        r.leanTarget = Math_Approach(r.leanTarget, d[2] < 0.0f ? 1.0f : -1.0f, dt * 25.0f);
        r.lean = Math_LerpFrameScaled(r.lean, r.leanTarget, 8.0f);
        const bool behind = d[0] < 0.0f;
        r.lagPush = Math_Approach(behind ? 40.0f : -40.0f, 0.0f, dt * 1.5f);
        r.lag = Math_LerpFrameScaled(r.lag, r.lagPush, dt * 25.0f);
        r.lag = Math_LerpFrameScaled(r.lag, behind ? 12.0f : 9.0f, 1.5f);
    } else {
        // A character in a player slot but not under player control straightens up and settles
        // near a lag of 6 frames.
        r.leanTarget = Math_Approach(r.leanTarget, 0.0f, dt * 25.0f);
        r.lean = Math_LerpFrameScaled(r.lean, r.leanTarget, 8.0f);
        r.lagPush = Math_Approach(6.0f, 0.0f, dt * 1.5f);
        r.lag = Math_LerpFrameScaled(r.lag, r.lagPush, dt * 25.0f);
    }
    // A negative lag would sample the rail ahead of its current frame.
    if (r.lag < 0.0f)
        r.lag = 0.0f;
}

// An engine animation state of the type's loaded definition; null without one.
CharInst* NewAnimState(int32_t type)
{
    // Type -1, a missing table and an unloaded definition all end in null, as does a failed
    // allocation. The caller owns the returned state.
    CharDefinition* definition =
        gCharTable && type >= 0 ? CharTable_FindCharDef(gCharTable, gCharTable->boundContext, type) : nullptr;
    if (!definition)
        return nullptr;
    auto* state = new (std::nothrow) CharInst;
    if (state)
        CharAnimState_Init(state, definition, gCharTable->boundContext, 0);
    return state;
}

void ReleaseAnimStates(MinecartRecord& r)
{
    // The state is released from the character system before its memory is freed. Clearing the
    // pointer lets a later call on the same record find nothing to do.
    for (CharAnimController* a : {&r.riderAnim, &r.cartAnim}) {
        if (a->instance) {
            CharAnimState_Release(a->instance);
            delete a->instance;
        }
        a->instance = nullptr;
    }
}

bool SegmentValid(const RyHSpecial& h) { return RySpecialIsValid(&h) != 0; }

// The rail segment's linked locator animation: its time is its current frame.
bool SegmentFrame(const RyHSpecial* segment, float* frame)
{
    // On false the output is left untouched, so the caller has to supply its own frame.
    const auto* locator = static_cast<const RyAnimLocator*>(RySpecialGetLink(segment));
    if (!locator)
        return false;
    *frame = locator->time;
    return true;
}

// The rider's locator: its cached world matrix, or the model's while the locators are not cached; false
// when its definition lacks it.
bool LocatorMatrix(CharacterInstance* c, int32_t locator, float* out)
{
    // The point only shows that the locator exists; the matrix copied out comes from the cache or
    // the model.
    const float* point = nullptr;
    if (!Character_GetLocatorPoint(c, locator, &point))
        return false;
    const bool cached = (c->typeBlock.flags3804 & kCharLocatorsCached) != 0;
    std::memcpy(out, cached ? c->typeBlock.locators[locator] : c->model, sizeof(float) * 16);
    return true;
}

// The "RailSpark" effect slot's particles at the matrix's point.
void EmitSparks(const float* matrix, int32_t count)
{
    EffectSlot_EmitParticles("RailSpark", matrix + 12, count, Game_FrameTime);
}

// Locators 2, 3, 4 and 5 answer kind bits 1, 2, 4 and 8.
void Sparks(CharacterInstance* c, const MinecartRecord& r)
{
    // A lean above 0.4 picks locators 4 and 5, one below -0.4 picks 2 and 3, and a hard push adds
    // 3 and 4. For example lean 0.9 with a push of 5 gives 12 | 6 = 14: locators 3, 4 and 5.
    uint32_t kinds = r.lean > 0.4f ? 12u : r.lean < -0.4f ? 3u : 0u;
    if (r.lagPush > 4.0f)
        kinds |= 6u;
    for (int32_t k = 0; k < 4; ++k) {
        float m[16];
        if ((kinds & (1u << k)) && LocatorMatrix(c, 2 + k, m))
            EmitSparks(m, 40);
    }
    // Rumble and sounds depend on the kinds alone, so they come even when the model has none of
    // the chosen locators.
    if (!kinds)
        return;
    if (S().rumble)
        S().rumble(c, 0.25f);
    Play("sparks", c->position);
    Play("minecart_wheels_squeal", c->position);
}
} // namespace

int32_t gMinecartRiderType = -1;

MinecartTable* Minecart_CreateTable(WorldInfo* world, int32_t riderType)
{
    if (!world)
        return nullptr;
    // Cleared before any early return, so a pointer from an earlier level can't outlive it.
    world->cartTable = nullptr;
    const int32_t count = world->level ? world->level->cartCount : 0;
    if (count <= 0 || !world->bufferCursor)
        return nullptr;
    // Besides the objects, the space asked for covers the worst padding of both alignment steps;
    // the table's share is added in the comparison.
    const size_t need = sizeof(MinecartTable) + alignof(MinecartRecord) + sizeof(MinecartRecord) * size_t(count);
    uint8_t* at = world->bufferCursor;
    if (static_cast<size_t>(world->bufferEnd - at) < need + alignof(MinecartTable))
        return nullptr;
    // The outer remainder turns a full step into none: with alignment 8, an address ending at
    // remainder 5 moves by 3 and an aligned one by 0.
    at += (alignof(MinecartTable) - reinterpret_cast<uintptr_t>(at) % alignof(MinecartTable)) % alignof(MinecartTable);
    auto* table = new (at) MinecartTable;
    at += sizeof(MinecartTable);
    at += (alignof(MinecartRecord) - reinterpret_cast<uintptr_t>(at) % alignof(MinecartRecord)) % alignof(MinecartRecord);
    table->records = new (at) MinecartRecord[count];
    // The cursor moves only once everything fits, so a refused table takes nothing from the
    // region.
    world->bufferCursor = at + sizeof(MinecartRecord) * size_t(count);
    table->count = static_cast<int16_t>(count);
    table->usedCount = 0;
    table->riderType = static_cast<uint32_t>(riderType);
    world->cartTable = table;
    return table;
}

void Minecart_Reset(MinecartTable* table)
{
    for (int32_t i = 0; table && i < table->usedCount; ++i) {
        MinecartRecord& r = table->records[i];
        // The states go first, because assigning the fresh record below would drop their only
        // pointers. Segments, lean, lag and the launch and airborne flags return to their
        // defaults.
        ReleaseAnimStates(r);
        MinecartRecord kept;
        kept.rail = r.rail;
        kept.character = r.character;
        kept.riderType = r.riderType;
        kept.cartType = r.cartType;
        kept.flags = r.flags & kMinecartUsed;
        r = kept;
    }
}

void Minecart_ReleaseTable(MinecartTable* table)
{
    // Frees only the animation states; the records lie in the level's region and are not deleted
    // here.
    for (int32_t i = 0; table && i < table->count; ++i)
        ReleaseAnimStates(table->records[i]);
}

void Minecart_UpdateAnims(MinecartTable* table)
{
    for (int32_t i = 0; table && i < table->usedCount; ++i) {
        MinecartRecord& r = table->records[i];
        if (!(r.flags & kMinecartUsed))
            continue;
        CharacterInstance* rider = Rider(r);
        // This comes before the timer check, so a departed rider frees its seat even while the
        // play timer stands still. usedCount stays, and seating can take the record again.
        if (!rider || !(rider->stateFlags & kCharActive)) {
            r.flags &= ~kMinecartUsed;
            ReleaseAnimStates(r);
            continue;
        }
        // Carts move only while the play-time game timer runs.
        if (gGameTimers.play.time <= 0.0f)
            continue;
        if ((r.flags & kMinecartAirborne) && (rider->stateFlags >> 24)) {
            r.flags &= ~kMinecartAirborne;
            continue;
        }
        // Time is passed in thirtieths of a second: a frame time of 1/30 advances by 1.
        CharAnim_Update(CharTable_FindRecord(nullptr, nullptr, r.riderType), &r.riderAnim, Game_FrameTime * 30.0f,
                        1.0f);
        CharAnim_Update(CharTable_FindRecord(nullptr, nullptr, r.cartType), &r.cartAnim, Game_FrameTime * 30.0f, 1.0f);
    }
}

int32_t Minecart_Seat(MinecartTable* table, CharacterInstance* character, int32_t cartType)
{
    if (!table || !character || table->count < 1)
        return -1;
    int32_t index = 0;
    while (index < table->count && (table->records[index].flags & kMinecartUsed))
        ++index;
    if (index == table->count)
        return -1;
    // Loops over seated records stop at usedCount, so it has to reach past this index.
    if (table->usedCount < index + 1)
        table->usedCount = static_cast<int16_t>(index + 1);
    MinecartRecord& r = table->records[index];
    ReleaseAnimStates(r);
    r = MinecartRecord{};
    // The rider's own type is read here and below, before Character_ChangeType puts the character
    // into the table's rider type.
    r.riderAnim.instance = NewAnimState(character->typeId);
    r.cartAnim.instance = NewAnimState(cartType);
    r.character = IndexOf(character);
    r.riderType = character->typeId;
    if (cartType != -1)
        r.cartType = cartType;
    r.flags |= kMinecartUsed;
    Character_ChangeType(character, static_cast<int32_t>(table->riderType), -1);
    char name[32];
    // Rail names count from 1: record 0 looks for "rail_1".
    std::snprintf(name, sizeof name, "rail_%d", index + 1);
    r.rail = Level_FindNamedObject(gCurrentWorld, name);
    return index;
}

int32_t Minecart_Move(CharacterInstance* c)
{
    MinecartTable* table = gCurrentWorld ? gCurrentWorld->cartTable : nullptr;
    // Only a "move_on_rails" type rides.
    if (!table || !c || !CharText_HasFlag(c->entry, "move_on_rails"))
        return 0;
    const int32_t index = Minecart_FindByCharacter(table, c);
    // A rail type without a seat still answers 1, though nothing here has moved it.
    if (index < 0)
        return 1;
    MinecartRecord& r = table->records[index];
    const float dt = Game_FrameTime;
    Control(c, r, dt);
    if ((r.flags & kMinecartLaunch) && !(r.flags & kMinecartAirborne) && r.lag > 10.0f)
        r.flags |= kMinecartAirborne;
    // Set before the segment check, so a cart with no segment still takes over the movement mode
    // while its position stays put.
    c->movementMode = 5;
    c->stateFlags |= 0x40;
    if (!SegmentValid(r.segment))
        return 1;

    // The frame behind the rail's own; lagging past the segment's start rides the previous one.
    const RyHSpecial* segment = &r.segment;
    float frame = 1.0f;
    if (SegmentFrame(segment, &frame))
        frame -= r.lag;
    else
        frame = 1.0f;
    if (frame < 1.0f) {
        if (SegmentValid(r.previousSegment)) {
            const float length = RySpecialGetLinkLength(&r.previousSegment);
            // With a length of 30, frame 5 less a lag of 8 is -3, which becomes 30 + (-3 - 2) = 25
            // on the previous segment. Without a previous segment the cart holds at frame 1.
            frame = length + (frame - 2.0f);
            segment = &r.previousSegment;
        } else {
            frame = 1.0f;
        }
    }
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    RySpecialEvalAnimMatrix(segment, frame, m, 1);
    // Half a turn in 16-bit angle units, made before the heading is taken from m[8] and m[10].
    RyMtxPreRotateY(m, 32768);
    if (RySpecialIsVisible(&r.segment)) {
        // Saved before the height is replaced, so railPoint keeps the rail's own height. An
        // airborne cart takes only its height from the vertical speed and still follows the rail
        // in x and z.
        std::memcpy(r.railPoint, m + 12, sizeof r.railPoint);
        if (r.flags & kMinecartAirborne)
            m[13] = c->position[1] + c->verticalSpeed * dt;
    }
    for (int32_t k = 0; k < 3; ++k) {
        // Velocity and previousPosition need the old position, so both are taken before it is
        // overwritten. A zero frame time gives zero velocity instead of a division by zero.
        c->velocity[k] = dt > 0.0f ? (m[12 + k] - c->position[k]) / dt : 0.0f;
        c->previousPosition[k] = c->position[k];
        c->position[k] = m[12 + k];
    }
    // The lean shifts the rider sideways across the rail.
    const float ahead[3] = {0.0f, 0.0f, 1.0f};
    float side[3];
    // A quarter turn from the yaw stored before this call, since the new heading is written
    // further down. A lean of 0.9 shifts the rider by about 0.3.
    RyVecRotateY(side, ahead, c->yaw + 16384);
    for (int32_t k = 0; k < 3; ++k)
        c->position[k] += side[k] * r.lean * 0.333f;

    const float fx = m[8], fz = m[10]; // (0, 0, 1) through the rail matrix's rotation
    const uint16_t heading = Angle_YawOfXZ(fx, fz);
    c->yaw = heading;
    // With the facing locked only yaw and targetYaw follow the rail.
    if (!c->facingLock)
        c->facingYaw = heading;
    c->targetYaw = heading;
    Sparks(c, r);
    return 1;
}

void Minecart_SetLaunchMode(MinecartTable* table, int32_t index, int32_t on)
{
    // Only records of the table: an index equal to the count names none.
    MinecartRecord* r = Record(table, index);
    if (!r)
        return;
    // Turning launch off does not clear the airborne flag; that falls to Minecart_UpdateAnims or a
    // reset.
    if (on)
        r->flags |= kMinecartLaunch;
    else
        r->flags &= ~kMinecartLaunch;
}

void Minecart_SetSegment(MinecartTable* table, int32_t index, const RyHSpecial* segment)
{
    MinecartRecord* r = Record(table, index);
    if (!r || !segment || !SegmentValid(*segment))
        return;
    // The old segment is kept because a lagging cart still rides its end. Setting the same segment
    // twice makes it its own previous one.
    r->previousSegment = r->segment;
    r->segment = *segment;
}

int32_t Minecart_FindByCharacter(MinecartTable* table, const CharacterInstance* character)
{
    const int32_t wanted = IndexOf(character);
    // A freed record keeps its character index, so the used flag is tested as well.
    for (int32_t i = 0; table && wanted >= 0 && i < table->usedCount; ++i)
        if ((table->records[i].flags & kMinecartUsed) && table->records[i].character == wanted)
            return i;
    return -1;
}

int32_t Minecart_GetType(MinecartTable* table, int32_t index, int32_t cart)
{
    const MinecartRecord* r = Record(table, index);
    // -1 stands both for an index outside the table and for a seat made without a cart type.
    return r ? (cart ? r->cartType : r->riderType) : -1;
}

CharAnimController* Minecart_GetAnimController(MinecartTable* table, int32_t index, int32_t cart)
{
    MinecartRecord* r = Record(table, index);
    // The pointer leads into the record itself, so after the seat is reused it shows the new
    // rider's animation.
    return r ? (cart ? &r->cartAnim : &r->riderAnim) : nullptr;
}

uint8_t* Minecart_GetPoseBuffer(MinecartTable* table, int32_t index, int32_t cart)
{
    MinecartRecord* r = Record(table, index);
    return r ? (cart ? r->cartPose : r->riderPose) : nullptr;
}

void Minecart_CameraHook() {}
