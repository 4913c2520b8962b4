// Script rows that drive vehicle characters: locks, collision layers, turn
// rates and speeds, headlights, trailers, ride objects, balloons, rail
// creatures and catch-up speeds.

#include "game/characters/CharLights.h"
#include "game/characters/Coupling.h"
#include "game/actions/SpecialMoves.h"
#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/DefinedLocators.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/Minecarts.h"
#include "game/actions/RideSeats.h"
#include "game/vehicles/VehicleRequests.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace aigame;

namespace {

// Carries out the script rows for vehicles, trailers, rides, balloons and rail creatures. A row
// finds its character, reads its words through the small helpers here and hands the values to the
// vehicle, coupling, seat or rail code, or writes them to the character itself. Many rows act on
// the first call only. The rows for ride objects and balloons return 0 while the creature has no
// character, so they are tried again; the other rows return 1 at once. Only the catch-up row keeps
// values in the instance's scratch fields.
constexpr uint32_t kVehicleLocked = 0x80; // vehicle word bit 7
constexpr int32_t kBoundaryLayer = 5;

// A null word list counts as empty.
bool HasWhole(char** words, int32_t count, const char* word)
{
    for (int32_t i = 0; words && i < count; ++i)
        if (Whole(words[i], word))
            return true;
    return false;
}

// The text after the key and one separator in the word, or null.
float ValueOr(AIScriptInstance* instance, char** words, int32_t count, const char* key, float otherwise)
{
    // The fallback is used only when the key is missing; a written 0 is passed on as 0.
    const char* v = AIGame_FindKeyValue(words, count, key);
    return v ? AIScript_WordValue(instance, v) : otherwise;
}

// Measures in x and z only, so height makes no difference: from (0, 9, 0) to (3, 0, 4) is 5.
float HorizontalDistance(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

// The type's own run speed, without any override on the character; 0 when the type has no record.
float BaseSpeed(const CharacterInstance* c)
{
    const CharacterParams* p = CharList_Params(c->typeId);
    return p ? p->runSpeed : 0.0f;
}

// Null when the instance, its locator set or the set's name is missing; callers have to check.
const char* LocatorSetName(const AIScriptInstance* instance)
{
    const auto* set = instance ? static_cast<const AIConvexLocatorSet*>(instance->locatorSet) : nullptr;
    return set && set->name ? ShortString_Text(set->name) : nullptr;
}

} // namespace

int32_t AIAct_VLockToPosition(RY_AIACT_ARGS)
{
    (void)instance;
    CharacterInstance* c = first ? AIGame_OwnOrNamed(system, creature, words, count) : nullptr;
    // Locks unless a word is "FALSE", so a row without words locks.
    if (c)
        AIGame_WriteBit(&c->vehicleFlags, kVehicleLocked, HasWhole(words, count, "FALSE") ? 0 : 1);
    return 1;
}

int32_t AIAct_PhysicsBoundrary(RY_AIACT_ARGS)
{
    (void)instance;
    CharacterInstance* c = first ? AIGame_OwnOrNamed(system, creature, words, count) : nullptr;
    if (!c)
        return 1;
    // The boundary layer is taken away ("FALSE"/"OFF" switch the layer bit on).
    const bool off = HasWhole(words, count, "FALSE") || HasWhole(words, count, "OFF");
    Character_SetCollisionLayer(c, kBoundaryLayer, off ? 1 : 0);
    return 1;
}

int32_t AIAct_SetVehicleTurnRates(RY_AIACT_ARGS)
{
    CharacterInstance* c = first ? AIGame_OwnOrNamed(system, creature, words, count) : nullptr;
    // A rate that is not in the row is passed as 0, not left as it was, so a row has to give both
    // to keep both.
    if (c)
        Vehicles_SetTurnRates(c, ValueOr(instance, words, count, "TurnRate1=", 0.0f),
                              ValueOr(instance, words, count, "TurnRate2=", 0.0f));
    return 1;
}

int32_t AIAct_SetVehicleMaxVelocity(RY_AIACT_ARGS)
{
    CharacterInstance* c = first ? AIGame_OwnOrNamed(system, creature, words, count) : nullptr;
    if (c)
        Vehicles_SetMaxVelocity(c, ValueOr(instance, words, count, "MaxVelocity=", 0.0f));
    return 1;
}

int32_t AIAct_SetVehicleCurrentSpline(RY_AIACT_ARGS)
{
    CharacterInstance* c = first ? AIGame_OwnOrNamed(system, creature, words, count) : nullptr;
    // Without "CurrentSpline=" the name is passed on as null, and without "Strength=" the strength
    // is 0.
    if (c)
        Vehicles_SetPathSpline(c, AIGame_FindKeyValue(words, count, "CurrentSpline="),
                               ValueOr(instance, words, count, "Strength=", 0.0f));
    return 1;
}

int32_t AIAct_SetMinVehicleVelocity(RY_AIACT_ARGS)
{
    CharacterInstance* c = first ? AIGame_OwnOrNamed(system, creature, words, count) : nullptr;
    // Applies only to a character that passes the state bit test; for others the row ends without
    // effect. The defaults are a velocity of 3 and a time of 2.
    if (c && Character_TestStateBit20(c))
        Vehicle_SetMinVelocity(c, ValueOr(instance, words, count, "minVel=", 3.0f),
                               ValueOr(instance, words, count, "time=", 2.0f));
    return 1;
}

int32_t AIAct_SetHeadlights(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = first ? AIGame_CreatureCharacter(creature) : nullptr;
    if (!c)
        return 1;
    // The record is also the character's light effect of that index, which
    // its lights are drawn from.
    CharLightSet* lights = CharLights_SetOf(c);
    CharHeadlight* light = nullptr; // words before a selection are ignored
    CharLightEffect* effect = nullptr;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        const char* v = nullptr;
        // Selects the light for the words after it, so one row can set several lights. An index
        // out of range selects none, and the words up to the next valid index are skipped.
        if ((v = ValueAfter(w, "headlight_ix"))) {
            const int32_t n = AIGame_ToInt(AIScript_WordValue(instance, v));
            const bool valid = n >= 0 && n < kCharHeadlights;
            light = valid ? &c->headlights[n] : nullptr;
            // The effect is optional: without a light set, or past its last effect, only the
            // headlight record is written.
            effect = valid && lights && n < kCharLightEffects ? &lights->effects[n] : nullptr;
            continue;
        }
        if (!light)
            continue;
        // Takes the writes when there is no matching light effect, so the assignments below serve
        // both cases.
        CharLightEffect unused;
        CharLightEffect& e = effect ? *effect : unused;
        // Each value goes to the record and the effect together to keep them equal. "arc" is given
        // in degrees and stored as a cosine, 60 becoming 0.5; "x_ang" is turned into 65536 steps
        // for a full circle, so 90 becomes 16384.
        if ((v = ValueAfter(w, "red")))
            e.colour[0] = light->red = AIScript_WordValue(instance, v);
        else if ((v = ValueAfter(w, "green")))
            e.colour[1] = light->green = AIScript_WordValue(instance, v);
        else if ((v = ValueAfter(w, "blue")))
            e.colour[2] = light->blue = AIScript_WordValue(instance, v);
        else if ((v = ValueAfter(w, "arc")))
            e.cone = light->arcCos = std::cos(AIScript_WordValue(instance, v) * (3.14159265f / 180.0f));
        else if ((v = ValueAfter(w, "x_ang")))
            e.pitch = light->xAngle = uint16_t(AIGame_ToInt(AIScript_WordValue(instance, v) * 182.04445f));
        else if ((v = ValueAfter(w, "flash_on_time")))
            e.blinkOn = light->flashOnTime = AIScript_WordValue(instance, v);
        else if ((v = ValueAfter(w, "flash_off_time")))
            e.blinkOff = light->flashOffTime = AIScript_WordValue(instance, v);
    }
    return 1;
}

// Collects the two characters, the join points and the flags from the words, then couples once at
// the end. The body is the creature's own character unless "body=" names another.
int32_t AIAct_CoupleVehicles(RY_AIACT_ARGS)
{
    (void)first;
    CharacterInstance* body = AIGame_CreatureCharacter(creature);
    CharacterInstance* trailer = nullptr;
    int32_t joinLocator = -1, couplePoint = -1;
    uint8_t flags = 0;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        const char* v = nullptr;
        // Longer keys first: "trailer_frombodyname" holds "trailer" and "body",
        // "named_locator" holds "locator".
        if ((v = ValueAfter(w, "trailer_frombodyname"))) {
            char name[2 * kAIGameWordMax + 2];
            const char* set = LocatorSetName(instance);
            // Puts the locator set's name before the text: the set "truck" with "_rear" looks for
            // "truck_rear". Without a set name nothing is looked up.
            const int n = set ? std::snprintf(name, sizeof name, "%s%s", set, v) : -1;
            // A name that did not fit the buffer is not looked up, since a shortened one could
            // match another character.
            if (n > 0 && size_t(n) < sizeof name)
                trailer = GameHook_Call(system, name);
        } else if ((v = ValueAfter(w, "named_locator"))) {
            joinLocator = CharLocator_FindByName(v);
        } else if ((v = ValueAfter(w, "couple_point"))) {
            couplePoint = AIGame_ToInt(AIScript_WordValue(instance, v));
        } else if ((v = ValueAfter(w, "locator"))) {
            joinLocator = AIGame_ToInt(AIScript_WordValue(instance, v));
        } else if ((v = ValueAfter(w, "attached"))) {
            // Takes the named character as it is; the "trailer" key below accepts only one whose
            // definition allows being a trailer.
            trailer = GameHook_Call(system, v);
        } else if ((v = ValueAfter(w, "trailer"))) {
            CharacterInstance* t = GameHook_Call(system, v);
            if (t && CharDef_AllowsTrailer(t))
                trailer = t;
        } else if ((v = ValueAfter(w, "body"))) {
            body = GameHook_Call(system, v);
        } else if (Holds(w, "dont_rotate_coupled")) {
            flags |= kCoupleDontRotate;
        } else if (Holds(w, "rear_wheel_drive")) {
            flags |= kCoupleRearWheelDrive;
        } else if (Holds(w, "always_tag_main")) {
            flags |= kCoupleAlwaysTagMain;
        }
    }
    // A join locator is required. The couple point may stay -1 and is passed on like that.
    if (!body || !trailer || joinLocator < 0)
        return 1;
    Character_Couple(body, trailer, joinLocator, couplePoint);
    // The flags are stored only when the trailer really ended up on the body, so a refused
    // coupling does not change the flags of an existing one.
    if (body->coupledObject == trailer)
        body->couplingFlags = flags;
    return 1;
}

int32_t AIAct_UncoupleVehicles(RY_AIACT_ARGS)
{
    (void)instance, (void)first;
    CharacterInstance* body = AIGame_CreatureCharacter(creature);
    // A creature with a character lets go of whatever is coupled to it, and the words are not
    // read. The "body=" and "trailer=" names count only for a script without a character.
    CharacterInstance* trailer = body ? body->coupledObject : nullptr;
    if (!body) {
        const char* b = AIGame_FindKeyValue(words, count, "body=");
        const char* t = AIGame_FindKeyValue(words, count, "trailer=");
        body = b ? GameHook_Call(system, b) : nullptr;
        trailer = t ? GameHook_Call(system, t) : nullptr;
    }
    Character_Uncouple(body, trailer);
    return 1;
}

int32_t AIAct_GetOutRideObject(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count, (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return 0;
    // The ride's dismount is its last phase: the seat plays the dismount and then frees itself.
    CharActionBlock& a = c->typeBlock.action;
    // Moves the ride on to its dismount, but not when it is already in that phase or past it,
    // which would start it over. The test for -1 keeps an idle character from matching an action
    // that has no id.
    if (a.id != -1 && a.id == gSpecialMoveActions.rideObject && a.subState < 3)
        a.subState = 3;
    // The character's own link to the seat is dropped at once, while the dismount still plays.
    c->riddenObject = nullptr;
    c->rideState = 3;
    c->rideSlot = -1;
    return 1;
}

int32_t AIAct_GetInRideObject(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count, (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return 0;
    RideSeat* ride = RideObject_FindNearest(c, 0);
    // No seat, or one already taken, ends the row; it does not wait for the seat to come free.
    if (!ride || ride->occupant)
        return 1;
    float mount[3];
    Seats_Point(ride, mount);
    // Both sides are squared, which saves the root: with a radius of 2 the squared distance may be
    // at most 4.
    if (DistanceSq(c->centre, mount) > ride->radius * ride->radius)
        return 1;
    // Mounted as a player mounts: the seat's frame finds it by its machine and plays the mount first.
    Character_SetAction(&c->typeBlock.action, gSpecialMoveActions.rideObject);
    c->typeBlock.action.object = ride->object;
    c->typeBlock.action.subState = 0;
    // The link runs both ways, from character to seat and from seat to occupant; the occupant is
    // what turns other riders away above.
    c->riddenObject = ride;
    ride->occupant = c;
    return 1;
}

int32_t AIAct_SetBallooning(RY_AIACT_ARGS)
{
    (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return 0;
    // Clears the action and ends the row before any locator is looked up.
    if (HasWhole(words, count, "FALSE")) {
        Character_SetAction(&c->typeBlock.action, -1);
        return 1;
    }
    const char* name = AIGame_FindKeyValue(words, count, "locator_set=");
    AIConvexLocatorSet* set = name ? AIGame_FindLocatorSet(system, name) : nullptr;
    // The first member of the set is the starting point. A missing or empty set ends the row with
    // the character where it was.
    AIConvexLocator* start = set && !set->members.empty() ? set->members.front().locator : nullptr;
    if (!start)
        return 1;
    if (instance) {
        // The script's own set and locator are changed too, so what reads them later works from
        // the balloon's route.
        instance->locatorSet = set;
        instance->locator = start;
    }
    float at[3];
    start->GetPosition(at);
    // Placed on the locator first, so the balloon starts from there; the heading is given once it
    // has started.
    Character_SetPosition(c, at);
    Character_StartBalloon(c, 0);
    Character_SetBalloonHeading(c, uint16_t(start->heading));
    return 1;
}

int32_t AIAct_CreateRailCreature(RY_AIACT_ARGS)
{
    (void)creature;
    // A second pass would create another driver.
    if (!first)
        return 1;
    // -1 means not given. A row needs a driver type and an object; the passenger type is passed on
    // even when it is -1.
    int32_t driverType = -1, passengerType = -1, set = -1;
    const char* special = nullptr;
    const char* script = "default";
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        const char* v = nullptr;
        // "obj" last: a script or type name may hold it.
        if ((v = ValueAfter(w, "driver_type")))
            driverType = AIGame_TypeIdByName(system, v);
        else if ((v = ValueAfter(w, "passenger_type")))
            passengerType = AIGame_TypeIdByName(system, v);
        else if ((v = ValueAfter(w, "scriptname")))
            script = v;
        else if ((v = ValueAfter(w, "addtoset")))
            set = AIGame_ToInt(AIScript_WordValue(instance, v));
        else if ((v = ValueAfter(w, "obj")))
            special = v;
    }
    RyHSpecial object{};
    // The object is looked up before the driver is created, so a wrong name does not leave a
    // driver without a rail.
    if (driverType < 0 || !special || !gCurrentWorld || !gCurrentWorld->levelScene ||
        !RySpecialFind(gCurrentWorld->levelScene, &object, special))
        return 1;
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    // Created at the origin, to be attached to the rail object below. A set of 0 or less is passed
    // as 0.
    CharacterInstance* driver = Character_Create(uint32_t(driverType), origin, 0, script, nullptr, 0, nullptr,
                                                 nullptr, 0.0f, set > 0 ? uint32_t(set) : 0);
    if (!driver)
        return 1;
    const int32_t rail = Rails_AddCreature(gCurrentWorld->cartTable, driver, passengerType);
    // A negative index means the rail creature was not added; the driver itself stays in the
    // world.
    if (rail >= 0)
        RailSystem_Attach(gCurrentWorld->cartTable, rail, &object);
    return 1;
}

// Scratch: the end locator, with the range and the faster and slower scales.
int32_t AIAct_SetCatchupSpeed(RY_AIACT_ARGS)
{
    if (!instance)
        return 1;
    float& range = instance->scratchValues[0];
    float& faster = instance->scratchValues[1];
    float& slower = instance->scratchValues[2];
    // The end locator and the scales are read once and kept in the scratch, while the character
    // and the distances are worked out again on every call.
    if (first) {
        const char* end = AIGame_FindKeyValue(words, count, "EndLocator=");
        instance->scratchPointer = end ? AIGame_FindLocator(system, end) : nullptr;
        range = ValueOr(instance, words, count, "range=", 0.0f);
        faster = ValueOr(instance, words, count, "maxSpeedScale=", 1.5f);
        slower = ValueOr(instance, words, count, "minSpeedScale=", 0.5f);
    }
    CharacterInstance* c = AIGame_OwnOrNamed(system, creature, words, count);
    const CharacterInstance* player = PlayerSlots[0];
    auto* end = static_cast<AIConvexLocator*>(instance->scratchPointer);
    // Only the first player slot is compared; when it is empty the speed stays as it was.
    if (!c || !player || !end)
        return 1;
    float at[3];
    end->GetPosition(at);
    const float dP = HorizontalDistance(player->position, at);
    const float dC = HorizontalDistance(c->position, at);
    float scale = 1.0f;
    // With a range of 2 and the player 10 from the end, a character 15 away gives 13 > 10 and
    // speeds up, one 5 away gives 7 < 10 and slows down, and one 11 away keeps scale 1.
    if (dC - range > dP)
        scale = faster; // behind the player: catch up
    else if (dC + range < dP)
        scale = slower;
    // Starts from the type's speed, not from the last catch-up speed, so repeated calls do not
    // multiply the scale.
    c->catchupSpeed = BaseSpeed(c) * scale;
    return 1;
}
