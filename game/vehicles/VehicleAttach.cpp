/*
 * Puts a character into its vehicle role and takes it out again, and draws the marker over a
 * marked vehicle. Attaching copies the character's size, physics values and layer mask into the
 * vehicle instance before changing them, and detaching reads those copies back, so the two must
 * run in that order on the same instance. The marker keeps only its fade between calls, and the
 * stretched-part matrix is plain geometry that uses at most the vehicle's up axis.
 */
#include "game/vehicles/VehicleAttach.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/hud/GameTimers.h"
#include "game/hud/WorldText.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/vehicles/VehicleInstance.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "physics/Entity.h"
#include "physics/KineVecOps.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>

using namespace kine;

// Ten or more hit points give entry 8, or 9 with armour; two or fewer, negative values included,
// give 0 or 1.
uint16_t Vehicle_DamagePoseIndex(int32_t hitPoints, bool armoured)
{
    int32_t i = hitPoints - 2;
    i = i < 0 ? 0 : (i > 8 ? 8 : i);
    return uint16_t(armoured ? i + 1 : i);
}

namespace {

// Bits of the character's flags4548; attaching sets the first two and clears the third.
constexpr uint32_t kPhysicsVehicle = 1u << 20, kPhysicsVehicleBody = 1u << 21, kPhysicsFree = 1u << 22;
constexpr uint32_t kProtectionVehicle = 1u << 4;
constexpr uint32_t kHeadingLock = 1u << 18;
constexpr uint32_t kDefinitionVehicle = 1u << 30;

// The poses a vehicle shows by its hit points when its data gives none:
// every entry takes the wheel layer off, armour (layer 9) stays on at 6.
constexpr VehicleDamageStageRecord kDefaultPoses[5] = {
    {kDamageStageDefined, 0x1Fu, 0x21Eu},
    {kDamageStageDefined, 0x1Fu, 0x20Eu},
    {kDamageStageDefined, 0x1Fu, 0x20Au},
    {kDamageStageDefined, 0x1Fu, 0x202u},
    {kDamageStageDefined | kDamageStageArmour, 0x21Fu, 0x1Eu},
};

} // namespace

uint16_t gVehiclePedestalSpecial = 154;

void Vehicle_AttachCharacter(VehicleInstance* vi)
{
    CharacterInstance* c = vi ? vi->character : nullptr;
    if (!c)
        return;
    // Everything saved here has to be read before the changes below, or detaching would give back
    // the vehicle's values instead of the character's own.
    vi->savedSize = c->halfWidth;
    if (c->body) {
        vi->savedPhysicsValue = c->body->GetUserValue();
        vi->savedContactGroup = c->body->GetContactGroup();
    }
    vi->savedLayerWord = c->layerMask;
    // Both bits are cleared first, so an instance attached again doesn't keep the forced state of
    // an earlier character.
    vi->flags = (vi->flags & ~(VEHICLE_SAVED_FORCED | VEHICLE_WIPED_OUT)) |
                ((c->typeBlock.flags3800 & (1u << 27)) ? VEHICLE_SAVED_FORCED : 0u);
    c->flags4548 = (c->flags4548 | kPhysicsVehicle | kPhysicsVehicleBody) & ~kPhysicsFree;
    c->protectionTimer = 0.0f;
    c->flags4536 = (c->flags4536 & ~(1u << 8)) | (1u << 10) | (1u << 13);
    if (vi->controller && vi->controller->body) {
        const KineVec4& p = vi->controller->body->matrix.row[3];
        float* spawn = c->typeBlock.respawnPoint;
        const float dx = spawn[0] - p.x, dy = spawn[1] - p.y, dz = spawn[2] - p.z;
        // The respawn point moves to the vehicle only when it lies more than 0.5 away, as 0.25 is
        // the square of that.
        if (dx * dx + dy * dy + dz * dz > 0.25f) {
            spawn[0] = p.x;
            spawn[1] = p.y;
            spawn[2] = p.z;
        }
    }
    c->previousYaw = c->yaw;
    c->furtherState |= 1u << 22;
    c->surface = 0;
    // The parameters belong to the character's list entry, so what is written to them below
    // reaches whatever else reads that entry. Detaching doesn't undo it.
    CharacterParams* definition = c->entry ? c->entry->params : nullptr;
    if (definition)
        definition->flags |= kDefinitionVehicle;
    const uint32_t wheelBit = vi->layers[0];
    // Aircraft keep their wheel layer and don't get the protection bit. For the rest, the mask is
    // built from the saved word, which itself keeps the wheel bit for the release.
    if (vi->type != VEHICLE_AIRCRAFT) {
        c->removedLayers |= wheelBit;
        c->layerMask = vi->savedLayerWord & ~wheelBit;
        c->protectionBits |= kProtectionVehicle;
    }
    if (definition) {
        // A rate of 0 or less means the vehicle gives none, and the character's own stays. The AI
        // turn scale further down is copied whatever its value.
        if (vi->turnRates[0] > 0.0f)
            definition->turnRate = vi->turnRates[0];
        if (vi->turnRates[1] > 0.0f)
            definition->turnRate2 = vi->turnRates[1];
    }
    c->aiTurnScale = vi->turnRates[2];
    c->ai.avoidanceRadius = vi->savedSize + 0.5f;
    // Drops the action in progress; it has to come before the boat action is set below.
    c->typeBlock.action.id = -1;
    // Only stages the character's data left undefined are filled in, so its own poses win entry by
    // entry.
    for (int32_t i = 0; i < 5; ++i)
        if (!(c->vehicleDamageStages[i].flags & kDamageStageDefined))
            c->vehicleDamageStages[i] = kDefaultPoses[i];
    // Both start equal, so no change of pose is on record yet.
    vi->damagePose = vi->previousDamagePose = Vehicle_DamagePoseIndex(c->hitPoints, false);
    // The passenger takes over the driver's whole word except bit 18, which keeps the passenger's
    // own setting.
    if (CharacterInstance* p = c->passenger)
        p->headingLock = (c->headingLock & ~kHeadingLock) | (p->headingLock & kHeadingLock);
    if (vi->type == VEHICLE_BOAT && gFixedActions.boat >= 0)
        Character_SetAction(&c->typeBlock.action, gFixedActions.boat);
    c->vehicleActive = 1;
}

void Vehicle_DetachCharacter(VehicleInstance* vi)
{
    CharacterInstance* c = vi ? vi->character : nullptr;
    // A placeholder or a creation that failed saved nothing to give back;
    // restoring its zeroed values would strip the character's layers.
    if (!c || !(vi->flags & VEHICLE_CREATED))
        return;
    // A vehicle that can't be driven keeps its physics values, removed layers and width; the steps
    // after this block apply to it too.
    if (!(vi->flags & VEHICLE_NOT_DRIVABLE)) {
        if (c->body) {
            c->body->SetUserValue(vi->savedPhysicsValue);
            c->body->SetContactGroup(vi->savedContactGroup);
        }
        // Only the wheel layer is taken out of the set, so layers removed for other reasons stay
        // removed.
        c->removedLayers &= ~uint32_t(vi->layers[0]);
        c->halfWidth = vi->savedSize;
    }
    c->flags4548 &= ~(kPhysicsVehicle | kPhysicsFree);
    c->layerMask = vi->savedLayerWord;
    c->ai.avoidanceRadius = vi->savedSize + 0.05f;
    c->vehicleActive = 0;
}

bool Vehicle_DrawMarker(VehicleInstance* vi)
{
    CharacterInstance* c = vi ? vi->character : nullptr;
    if (!c || !(c->vehicleFlags & (1u << 5)) || (vi->flags & VEHICLE_PLAYER_DRIVEN) || !vi->controller ||
        !vi->controller->body)
        return false;
    const KineVec4& body = vi->controller->body->matrix.row[3];
    // With no player position to be had, this stays huge and the marker objects fade out.
    float nearest = 1e30f;
    for (int32_t i = 0; i < 2; ++i) {
        float p[3];
        if (Vehicles_PlayerPosition(i, p)) {
            const float dx = p[0] - body.x, dy = p[1] - body.y, dz = p[2] - body.z;
            nearest = std::fmin(nearest, dx * dx + dy * dy + dz * dz);
        }
    }
    // Within 3 units of the nearest player (9 is the square) the fade climbs to 1 in a second;
    // further off it sinks at the same rate. It only affects the objects drawn below, not the
    // text.
    vi->markerFade = nearest <= 9.0f ? std::fmin(vi->markerFade + Game_FrameTime, 1.0f)
                                     : std::fmax(vi->markerFade - Game_FrameTime, 0.0f);
    float point[3] = {c->centre[0], c->capsuleTop * c->scale + c->position[1] + 0.3f, c->centre[2]};
    if (c->typeBlock.flags3804 & kCharLocatorsCached) {
        // Over a model whose locators stray from its bounds, the marker sits
        // halfway towards the locators' middle and top.
        const float m = std::fmax(c->boundsRadii[0], c->boundsRadii[1]) + (gGameWideModeWord ? 3.0f : 1.0f);
        const CharDefinition* definition = c->record ? c->record->definition : nullptr;
        // The top starts at the centre of the bounds, so locators lying lower can't pull it down.
        float sx = 0.0f, sz = 0.0f, top = c->boundsCentre[1];
        int32_t n = 0;
        for (int32_t i = 0; i < 16; ++i) {
            if (!CharDef_HasLocator(definition, i))
                continue;
            // Elements 12 to 14 of a locator's matrix are its position.
            const float* l = &c->typeBlock.locators[i][12];
            bool inside = true;
            // A locator counts only if it is within reach on all three axes; one stray part would
            // otherwise drag the average away.
            for (int32_t k = 0; k < 3; ++k)
                inside = inside && std::fabs(l[k] - c->boundsCentre[k]) <= m;
            if (!inside)
                continue;
            sx += l[0];
            sz += l[2];
            top = std::fmax(top, l[1]);
            ++n;
        }
        if (n > 0) {
            // With locators averaging x = 2 and a marker at x = 4, the result is 3.
            point[0] = (sx / float(n) + point[0]) * 0.5f;
            point[2] = (sz / float(n) + point[2]) * 0.5f;
            point[1] = (top + 0.05f + point[1]) * 0.5f;
        }
    }
    const float pulse = GameTimers_Wave(gGameTimers.hud.fraction); // the HUD clock's wave
    // A wave of 0 gives an opacity of about 102, a wave of 1 gives 128.
    const float base = 128.0f * (0.8f + 0.2f * pulse);
    WorldTextRequest r;
    r.text = "\xA3";
    r.position = point;
    r.size = r.endSize = 4.0f;
    r.flags = 0x1087u;
    r.colour[0] = 255;
    r.colour[1] = r.colour[2] = 0;
    r.colour[3] = uint8_t(int32_t(base));
    r.duration = 0.0f;
    r.visible = 0xFF;
    r.zOffset = 0.04f;
    r.owner = 3;
    WorldText_Add(&r);
    const float raised[3] = {point[0], point[1] + 0.25f, point[2]};
    // The character's own marker object (its icon's entry of the level's
    // global specials, from "icon" in its text file), then the pedestal under it.
    const int32_t objects[2] = {c->entry && c->entry->icon != 0xFFFF ? int32_t(c->entry->icon) : -1,
                                gVehiclePedestalSpecial == 0xFFFF ? -1 : int32_t(gVehiclePedestalSpecial)};
    for (int32_t object : objects) {
        WorldTextObject handle;
        // An object that can't be found is left out by itself; the text is already queued, and the
        // call still returns true.
        if (object < 0 || !Vehicles_GlobalSpecial(object, &handle))
            continue;
        // Starting from a copy of the text's request keeps the colour, duration and owner the
        // same, so only what differs is set.
        WorldTextRequest o = r;
        o.text = nullptr;
        o.position = raised;
        o.size = o.endSize = 0.64f;
        o.flags = 0x11087u;
        o.colour[3] = uint8_t(int32_t(base * vi->markerFade));
        o.objectId = int16_t(object);
        o.object = &handle;
        WorldText_Add(&o);
    }
    return true;
}

void Vehicle_StretchedPartMatrix(const VehicleInstance* vi, KineMatrix& out, const KineVec4& a, const KineVec4& b,
                                 float t)
{
    const KineVec4 d = Sub(b, a);
    const float length = std::sqrt(Dot(d, d));
    // The model is 0.1 long, so its scale is ten times the distance: for points 2 apart, 20 * 0.1
    // spans the 2.
    const float L = length > 0.0f ? 10.0f * length : 0.0f;
    const KineVec4 D = Normalised(d);
    const KineVec4 U = vi && vi->controller ? vi->controller->bodyMatrix.row[1] : KineVec(0, 1.0f, 0);
    const KineVec4 X = Normalised(Cross(U, D));
    const KineVec4 Z = Normalised(Cross(X, D));
    // X and Z are both square to the direction, so this cross product gives the direction itself.
    // The model's length therefore runs along its Y axis, starting at a.
    const KineVec4 Y = Cross(Z, X);
    const float k = 70.0f * t;
    out.row[0] = KineVec(X.x * k, X.y * k, X.z * k, 0);
    out.row[1] = KineVec(Y.x * L, Y.y * L, Y.z * L, 0);
    out.row[2] = KineVec(Z.x * k, Z.y * k, Z.z * k, 0);
    out.row[3] = KineVec(a.x, a.y, a.z, 1.0f);
}
