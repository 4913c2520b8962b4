/*
 * Turns keyword text files into the damage class table and into vehicle setup records cached in a
 * 32-slot table. Parsing is table driven: each keyword maps to a handler that writes through a
 * thread-local pointer, and block keywords push a further command table that their end keyword
 * pops. VehicleSetup_Load returns a cached record, or places a fresh one just past the counted
 * slots, publishes it in the parsing globals and raises the loading flag. VehicleSetup_ParseFile,
 * run inline or on the background worker, then fills the record, counts it and lowers the flag, so
 * one table load runs at a time.
 */
#include "game/vehicles/VehicleSetup.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "gameapi/effects/objects/part/EffectParts.h"

#include "game/levels/GameWorld.h"
#include "game/app/PermData.h"
#include "game/basics/StrHashUpper.h"
#include "game/basics/GameAngles.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

DamageClass gDamageClasses[VEHICLE_DAMAGE_CLASSES];
VehicleSetup* gVehicleSetupParsing = nullptr;
// The requested name waits here, because the record's own name stays empty until its parse has
// finished.
char gVehicleSetupParsingName[VEHICLE_NAME_BYTES] = {};
std::atomic<uint8_t> gVehicleSetupLoading{0};
VehicleSetupTable* gVehicleSetupParsingTable = nullptr;

namespace {

// The record the handlers of this thread's parse write: a background parse
// and a tool's parse on another thread never share it.
thread_local VehicleSetup* tSetup = nullptr;
// Null outside a DAMAGECLASS block; the block's handlers test it before they write.
thread_local DamageClass* tClass = nullptr;

constexpr const char* kDamageClassFile = "Stuff\\Vehicles\\DamageClasses.txt";
constexpr const char* kSetupPattern = "Stuff\\Vehicles\\Setups\\%s.txt";

// A value at or above hi, or not a number, gives hi.
float Clamp(float v, float lo, float hi)
{
    // The test is negated because NaN fails every ordered comparison: v >= hi would be false for
    // it and let it through.
    if (!(v < hi))
        return hi;
    return v < lo ? lo : v;
}
float F(RyParser* p, float lo, float hi) { return Clamp(RyParGetFloat(p), lo, hi); }
int32_t I(RyParser* p, float lo, float hi) { return static_cast<int32_t>(F(p, lo, hi)); }
// Only the word "true", in any letter case, switches a flag on; "1" or "yes" reads as false. The
// setup keywords differ: they take a number and test it against zero.
bool Flag(RyParser* p)
{
    char word[16];
    RyParReadWord(p, word, sizeof word);
    return RyStrICmp(word, "true") == 0;
}
// The buffer must hold VEHICLE_NAME_BYTES, since the size is not passed in.
void Name(RyParser* p, char* out)
{
    RyParReadWord(p, out, VEHICLE_NAME_BYTES);
}
void SetBit(uint8_t& bits, uint8_t bit, bool on) { bits = on ? uint8_t(bits | bit) : uint8_t(bits & ~bit); }
void SetBit32(uint32_t& bits, uint32_t bit, bool on) { bits = on ? (bits | bit) : (bits & ~bit); }
// 0..14 sets the mask to that bit; anything else leaves it.
void LayerBit(RyParser* p, uint16_t& mask)
{
    const int32_t n = RyParGetInt(p);
    // The mask is assigned, not combined, so it holds one bit: 6 gives 0x40 and drops the default
    // bit.
    if (n >= 0 && n <= 14)
        mask = uint16_t(1u << n);
}
// A class number 0..8 (8 names no class bit).
uint8_t ClassBit(RyParser* p)
{
    int32_t n = RyParGetInt(p);
    // Numbers outside the range move to its nearest end: -5 counts as class 0 and gives 0x01, 3
    // gives 0x08, and 12 becomes 8, which gives 0 and so leaves a mask unchanged.
    n = n < 0 ? 0 : (n > 8 ? 8 : n);
    return n == 8 ? 0 : uint8_t(1u << n);
}

// The layout is four rows of four with the translation in elements 12 to 14, which is where
// SlotPos writes a position.
void Identity(float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// ---- damage classes --------------------------------------------------------

void ClassDefaults(DamageClass& c, int32_t index, bool fromFile)
{
    c.classBit = 1u << index;
    // Class 0 starts the same either way. For classes 1 to 7 the start-up values are stricter, 2.5
    // and mask 254, whose clear bit 0 keeps class 0 from damaging them; a block in the file starts
    // from 1.5 and 255 instead.
    const float impact = (fromFile || index == 0) ? 1.5f : 2.5f;
    c.minImpactVehicle = impact;
    c.minImpactTerrain = impact;
    c.minImpactArmour = 2.5f;
    c.minImpactKnockOut = 0.0f;
    c.damageMask = (fromFile || index == 0) ? 255 : 254;
    c.respawnCost = 0;
    // Projectiles, explosions, terrain impact and vehicle impact are on; the super vehicle, player
    // block and destroy armour bits start off.
    c.flags = 0x0F;
    c.knockOutMask = 0;
    c.hitPointDamage = 1;
}

// Each use makes a handler that changes one bit of the open class's flags and leaves the others as
// they are.
#define CLASS_FLAG(NAME, BIT) \
    void NAME(RyParser* p) { if (tClass) SetBit(tClass->flags, BIT, Flag(p)); }
CLASS_FLAG(DcImpactVehicle, DAMAGECLASS_IMPACT_VEHICLE)
CLASS_FLAG(DcImpactTerrain, DAMAGECLASS_IMPACT_TERRAIN)
CLASS_FLAG(DcProjectiles, DAMAGECLASS_PROJECTILES)
CLASS_FLAG(DcExplosions, DAMAGECLASS_EXPLOSIONS)
CLASS_FLAG(DcDestroyArmour, DAMAGECLASS_CAN_DESTROY_ARMOUR)
CLASS_FLAG(DcSuper, DAMAGECLASS_SUPERVEHICLE)
CLASS_FLAG(DcPlayerBlock, DAMAGECLASS_KNOCKOUT_PLAYER_BLOCK)
#undef CLASS_FLAG

#define CLASS_VALUE(NAME, FIELD, EXPR) \
    void NAME(RyParser* p) { const auto v = EXPR; if (tClass) tClass->FIELD = decltype(tClass->FIELD)(v); }
CLASS_VALUE(DcMinVehicle, minImpactVehicle, F(p, 0, 10))
CLASS_VALUE(DcMinTerrain, minImpactTerrain, F(p, 0, 10))
CLASS_VALUE(DcMinArmour, minImpactArmour, F(p, 0, 10))
CLASS_VALUE(DcMinKnockOut, minImpactKnockOut, F(p, 0, 10))
CLASS_VALUE(DcHitPoints, hitPointDamage, I(p, 0, 10))
CLASS_VALUE(DcMask, damageMask, I(p, 0, 255))
CLASS_VALUE(DcRespawn, respawnCost, I(p, 0, 5))
CLASS_VALUE(DcKnockMask, knockOutMask, I(p, 0, 255))
#undef CLASS_VALUE

void DcMaskExc(RyParser* p) { const uint8_t b = ClassBit(p); if (tClass) tClass->damageMask &= uint8_t(~b); }
// The INC and EXC forms edit the mask as it stands, so file order counts: a plain
// IMPACTKNOCKOUTCLASSMASK after them overwrites their work. From the default 0, INC 3 gives 0x08
// and INC 0 after it gives 0x09.
void DcKnockInc(RyParser* p) { const uint8_t b = ClassBit(p); if (tClass) tClass->knockOutMask |= b; }
void DcKnockExc(RyParser* p) { const uint8_t b = ClassBit(p); if (tClass) tClass->knockOutMask &= uint8_t(~b); }
void DcEnd(RyParser* p) { RyParPopCommands(p); tClass = nullptr; }

// The null pair marks the end, as the parser is handed the table without a length.
const RyParCommand kClassBlock[] = {
    {"IMPACTDAMAGE_VEHICLE", DcImpactVehicle},
    {"IMPACTDAMAGE_TERRAIN", DcImpactTerrain},
    {"PROJECTILES", DcProjectiles},
    {"EXPLOSIONS", DcExplosions},
    {"MINIMPACTFORCE_VEHICLE", DcMinVehicle},
    {"MINIMPACTFORCE_TERRAIN", DcMinTerrain},
    {"MINIMPACTFORCE_ARMOUR", DcMinArmour},
    {"MINIMPACTFORCE_KNOCKOUT", DcMinKnockOut},
    {"IMPACTHITPOINTDAMAGE", DcHitPoints},
    {"DAMAGECLASSMASK", DcMask},
    {"DAMAGECLASSMASK_EXC", DcMaskExc},
    {"RESPAWNCOST", DcRespawn},
    {"IMPACTCANDESTROYARMOUR", DcDestroyArmour},
    {"IMPACTKNOCKOUTCLASSMASK", DcKnockMask},
    {"IMPACTKNOCKOUTCLASSMASK_INC", DcKnockInc},
    {"IMPACTKNOCKOUTCLASSMASK_EXC", DcKnockExc},
    {"SUPERVEHICLE", DcSuper},
    {"IMPACTKNOCKOUTPLAYERBLOCK", DcPlayerBlock},
    {"DAMAGECLASSEND", DcEnd},
    {nullptr, nullptr},
};

// Selects the class and resets it to the file defaults before its block is read, so a second block
// for the same number replaces the first instead of adding to it. The number is clamped to the
// table: 9 opens class 7.
void DcOpen(RyParser* p)
{
    char word[32];
    RyParReadWord(p, word, sizeof word);
    int32_t n = RyStrToInt(word);
    n = n < 0 ? 0 : (n > 7 ? 7 : n);
    tClass = &gDamageClasses[n];
    ClassDefaults(*tClass, n, true);
    if (RyParPushCommands(p, kClassBlock) < 0)
        tClass = nullptr; // no level left: the block's keywords stay unknown
}

const RyParCommand kClassTop[] = {{"DAMAGECLASS", DcOpen}, {nullptr, nullptr}};

// ---- setups ----------------------------------------------------------------

// The current wheel's slot and every later one up to slot 7.
template <typename Fn>
void FillForward(VehicleSetup* s, Fn&& fn)
{
    // A value given for one wheel thus becomes the starting value of the later ones, until one of
    // them sets its own. With currentWheel at 2, slots 2 to 7 are written; before the first wheel
    // block all eight are; from 8 on the loop does nothing, although up to 16 wheels can be
    // defined.
    for (uint32_t i = s->currentWheel; i < uint32_t(VEHICLE_PART_SLOTS); ++i)
        fn(i);
}

// Rewrites the matrices from the stored orientation, x scale and offset, so callers must store the
// new value first. Since it fills forward, the slots of finished wheels keep the matrices they
// had.
void VehicleSetup_RebuildWheelModels(VehicleSetup* s)
{
    // Degrees become 1/65536ths of a turn (65536 / 360 is about 182.04445), and the mask wraps
    // negative angles: 90 gives 16384 and -90 gives 49152. The cast needs a finite orientation,
    // which SWheelOrientation sees to.
    const uint32_t a = uint32_t(int32_t(s->wheelOrientation * 182.04445f)) & 0xFFFFu;
    const float c = Angle_Cos16(a), sn = Angle_Sin16(a), k = s->wheelScaleX;
    FillForward(s, [&](uint32_t i) {
        float* m = s->wheelModels[i].matrix;
        // A rotation about the y axis with only the first row scaled, so the scale acts along the
        // model's own x. The last row is the offset.
        const float rows[16] = {k * c, 0, -k * sn, 0, 0, 1, 0, 0, sn, 0, c, 0,
                                s->wheelOffset[0], s->wheelOffset[1], s->wheelOffset[2], 1};
        std::memcpy(m, rows, sizeof rows);
    });
}

void Vec3(RyParser* p, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = RyParGetFloat(p);
}

// The argument is read before tSetup is tested, so the parser moves past it even when there is no
// record to write.
#define SETUP_VALUE(NAME, FIELD, EXPR) \
    void NAME(RyParser* p) { const auto v = EXPR; if (tSetup) tSetup->FIELD = v; }
// Values outside a range are moved to its nearest end, not refused: ROLLING_CF 0 stores 0.01.
// DAMAGECLASS 9 stores 7, which keeps the field a valid index into the eight damage classes. The
// handlers for wheel fields write the shared template, which SWheelEnd later copies.
SETUP_VALUE(SEnginePower, handling.enginePower, F(p, 0, 10000))
SETUP_VALUE(SBrakePower, handling.brakePower, F(p, 0, 10000))
SETUP_VALUE(SAeroFa, handling.frontalArea, F(p, 0, 100))
SETUP_VALUE(SAeroCd, handling.dragCoefficient, F(p, 0, 10))
SETUP_VALUE(SRolling, handling.rollingCoefficient, F(p, 0.01f, 10000))
SETUP_VALUE(SFlight, handling.flightControl, F(p, 0, 5))
SETUP_VALUE(SMaxVelocity, handling.maxVelocity, F(p, 0, 100))
SETUP_VALUE(SSpawnOffset, handling.spawnOffset, F(p, -2, 2))
SETUP_VALUE(SJump, jumpPower, F(p, 0, 10))
SETUP_VALUE(SCom, comOffset, F(p, -1, 1))
SETUP_VALUE(SChassis, chassisOffset, F(p, -10, 10))
SETUP_VALUE(STurn1, turnRate1, F(p, 0, 10))
SETUP_VALUE(STurn2, turnRate2, F(p, 0, 10))
SETUP_VALUE(STurn1Land, turnRate1Land, F(p, 0, 10))
SETUP_VALUE(STurn2Land, turnRate2Land, F(p, 0, 10))
SETUP_VALUE(STurnAI, turnRateScaleAI, F(p, 0, 10))
SETUP_VALUE(SMaxLand, maxVelocityLand, F(p, 0, 100))
SETUP_VALUE(SLeanScale, bikeLeanScale, F(p, 0, 5))
SETUP_VALUE(SLeanLeft, bikeLeanMaxLeft, F(p, 0, 80))
SETUP_VALUE(SLeanRight, bikeLeanMaxRight, F(p, 0, 80))
SETUP_VALUE(SLeanRate, bikeLeanRate, uint8_t(I(p, 0, 5)))
SETUP_VALUE(SWheelie, bikeWheelieMax, F(p, 0, 60))
SETUP_VALUE(SWaterLine, boatWaterLine, F(p, -2, 2))
SETUP_VALUE(SWaterRise, boatWaterLineRise, F(p, -2, 2))
SETUP_VALUE(SBuoyancy, boatBuoyancyScale, F(p, 0, 2))
SETUP_VALUE(SLatCd, fluidLatDrag, F(p, 0, 1))
SETUP_VALUE(SLongCd, fluidLongDrag, F(p, 0, 1))
SETUP_VALUE(SAbsorb, impactAbsorb, F(p, 0, 10))
SETUP_VALUE(SPunch, impactPunch, F(p, 0, 10))
SETUP_VALUE(SDamageClass, damageClass, uint32_t(I(p, 0, 7)))
SETUP_VALUE(SSkid, skidScale, F(p, 0, 5))
SETUP_VALUE(SWheelbase, wheelbase, RyParGetFloat(p))
SETUP_VALUE(STrack, track, RyParGetFloat(p))
SETUP_VALUE(SRadius, wheel.radius, F(p, 0.005f, 10))
SETUP_VALUE(STravel, wheel.travel, F(p, 0.01f, 10))
SETUP_VALUE(SSpring, wheel.springRate, F(p, 0.01f, 10))
SETUP_VALUE(SSide, wheel.sideFriction, RyParGetFloat(p))
SETUP_VALUE(SForward, wheel.forwardFriction, F(p, 0.01f, 100))
SETUP_VALUE(SSteering, wheel.steering, F(p, 0, 10))
#undef SETUP_VALUE

void SLeanMax(RyParser* p)
{
    // Sets both sides, so a BIKELEANMAXLEFT or BIKELEANMAXRIGHT counts only if it comes later in
    // the file.
    const float v = F(p, 0, 80);
    if (tSetup)
        tSetup->bikeLeanMaxLeft = tSetup->bikeLeanMaxRight = v;
}
void SDamping(RyParser* p)
{
    // One number replaces both the rebound and the compression value, which differ by default (0.5
    // and 0.25).
    const float v = F(p, 0.01f, 10);
    if (tSetup)
        tSetup->wheel.damping[0] = tSetup->wheel.damping[1] = v;
}
void SThrowFwd(RyParser* p) { float v[3]; Vec3(p, v); if (tSetup) std::memcpy(tSetup->throwFwd, v, sizeof v); }
void SThrowRwd(RyParser* p) { float v[3]; Vec3(p, v); if (tSetup) std::memcpy(tSetup->throwRwd, v, sizeof v); }
void SBoost(RyParser* p) { float v[3]; Vec3(p, v); if (tSetup) std::memcpy(tSetup->boostPos, v, sizeof v); }
// The x and z values are multiples of half the track and half the wheelbase, turned into distances
// by SWheelEnd. The sign of x also steers WheelOffset.
void SLocalPos(RyParser* p) { float v[3]; Vec3(p, v); if (tSetup) std::memcpy(tSetup->wheel.position, v, sizeof v); }
void SDrive(RyParser* p) { const int32_t v = RyParGetInt(p); if (tSetup) tSetup->wheel.driven = v != 0; }
void SLayerWheels(RyParser* p) { if (tSetup) LayerBit(p, tSetup->layerWheels); }
void SLayerDamage1(RyParser* p) { if (tSetup) LayerBit(p, tSetup->layerDamage[0]); }
void SLayerDamage2(RyParser* p) { if (tSetup) LayerBit(p, tSetup->layerDamage[1]); }
void SLayerDamage3(RyParser* p) { if (tSetup) LayerBit(p, tSetup->layerDamage[2]); }

void SType(RyParser* p)
{
    // The order must match the VehicleType values 0 to 4, because the index found is stored as the
    // type. A word that matches none leaves VEHICLE_OTHER.
    static const char* const kNames[] = {"CAR", "BOAT", "BIKE", "AMPHIBIOUS", "AIRCRAFT"};
    char word[VEHICLE_NAME_BYTES];
    RyParReadWord(p, word, sizeof word);
    uint32_t type = VEHICLE_OTHER;
    for (uint32_t i = 0; i < 5; ++i)
        if (RyStrICmp(word, kNames[i]) == 0)
            type = i;
    if (tSetup)
        tSetup->type = type;
}
void SKineObject(RyParser* p)
{
    char word[VEHICLE_NAME_BYTES];
    Name(p, word);
    if (tSetup)
        RyStrNCpy(tSetup->kineObject, word, VEHICLE_NAME_BYTES);
}

// Gives the model name to the current wheel's slot and the later ones. Callers pass null slots
// when there is no setup, so tSetup is tested before slots is used, but after the word has been
// read.
void PartName(RyParser* p, VehiclePartSlot* slots, bool rebuild)
{
    char word[VEHICLE_NAME_BYTES];
    Name(p, word);
    if (!tSetup)
        return;
    // Wheel slots also get their matrix again from the present orientation, scale and offset; axle
    // and shock slots take theirs from their position keywords.
    if (rebuild)
        VehicleSetup_RebuildWheelModels(tSetup);
    FillForward(tSetup, [&](uint32_t i) { RyStrNCpy(slots[i].name, word, VEHICLE_NAME_BYTES); });
}
void SWheelSpecial(RyParser* p) { PartName(p, tSetup ? tSetup->wheelModels : nullptr, true); }
void SAxleSpecial(RyParser* p) { PartName(p, tSetup ? tSetup->axleModels : nullptr, false); }
void SShockSpecial(RyParser* p) { PartName(p, tSetup ? tSetup->shockModels : nullptr, false); }
void SWheelOrientation(RyParser* p)
{
    const float v = RyParGetFloat(p);
    if (tSetup) {
        // Infinity and NaN become 0, because the rebuild converts the angle to an integer.
        tSetup->wheelOrientation = std::isfinite(v) ? v : 0.0f;
        VehicleSetup_RebuildWheelModels(tSetup);
    }
}
void SWheelScale(RyParser* p)
{
    const float v = F(p, 0.01f, 10);
    if (tSetup) {
        tSetup->wheelScaleX = v;
        VehicleSetup_RebuildWheelModels(tSetup);
    }
}
// Mirrors the offset by the side the wheel is on: with 0.2, a wheel whose LOCALPOS x is -1 gets
// -0.2 and one at 1 gets 0.2. LOCALPOS must therefore come first in the block, or the side of the
// previous wheel is used. Before any wheel x is 0 and the value is taken as given. Only the
// top-level keyword limits it to -10..10.
void WheelOffset(RyParser* p, bool clamp)
{
    float v = RyParGetFloat(p);
    if (clamp)
        v = Clamp(v, -10, 10);
    if (!tSetup)
        return;
    tSetup->wheelOffset[0] = tSetup->wheel.position[0] < 0.0f ? -v : v;
    VehicleSetup_RebuildWheelModels(tSetup);
}
void SWheelOffsetTop(RyParser* p) { WheelOffset(p, true); }
void SWheelOffsetBlock(RyParser* p) { WheelOffset(p, false); }
void SPfxEnable(RyParser* p)
{
    const int32_t v = RyParGetInt(p);
    if (tSetup)
        FillForward(tSetup, [&](uint32_t i) { SetBit32(tSetup->wheelModels[i].flags, 1u, v != 0); });
}
// The slot of the current wheel only.
VehiclePartSlot* Current(VehiclePartSlot* slots)
{
    // Null from the ninth wheel on, as there are only eight part slots. This reads tSetup without
    // a test, so callers check it first.
    return tSetup->currentWheel < uint32_t(VEHICLE_PART_SLOTS) ? &slots[tSetup->currentWheel] : nullptr;
}
// The slot is chosen through a function, not passed as a pointer, because picking it reads tSetup
// and may only happen once that is known to be set.
void SlotPos(RyParser* p, VehiclePartSlot* (*pick)())
{
    float v[3];
    Vec3(p, v);
    if (VehiclePartSlot* s = tSetup ? pick() : nullptr) {
        // The whole matrix is replaced, so nothing of an earlier one remains. Unlike the model
        // names, the position does not carry over to later wheels.
        Identity(s->matrix);
        std::memcpy(&s->matrix[12], v, sizeof v);
    }
}
VehiclePartSlot* CurrentAxle() { return Current(tSetup->axleModels); }
VehiclePartSlot* CurrentShock() { return Current(tSetup->shockModels); }
void SAxlePos(RyParser* p) { SlotPos(p, CurrentAxle); }
void SShockPos(RyParser* p) { SlotPos(p, CurrentShock); }
void SShockAxlePos(RyParser* p) { const float v = F(p, 0, 1); if (VehiclePartSlot* s = tSetup ? CurrentShock() : nullptr) s->a = v; }
void SShockRadius(RyParser* p) { const float v = F(p, 0, 10); if (VehiclePartSlot* s = tSetup ? CurrentShock() : nullptr) s->b = v; }
void SAxleRadius(RyParser* p) { const float v = F(p, 0, 10); if (VehiclePartSlot* s = tSetup ? CurrentAxle() : nullptr) s->b = v; }

// Turns the wheel template into the next wheel definition. The template is not cleared afterwards,
// so a wheel block needs to list only what differs from the wheel before it.
void SWheelEnd(RyParser* p)
{
    // The block is left before any early return; otherwise a refused wheel would leave its keyword
    // table on the parser's stack.
    RyParPopCommands(p);
    VehicleSetup* s = tSetup;
    if (!s)
        return;
    const uint32_t n = s->handling.wheelCount;
    if (n >= uint32_t(VEHICLE_SETUP_WHEELS))
        return; // a seventeenth wheel is refused
    VehicleWheelDef& w = s->wheels[n];
    const VehicleWheelTemplate& t = s->wheel;
    w = VehicleWheelDef{};
    // With track 1.5 and wheelbase 2.6, LOCALPOS 1 0 -1 mounts the wheel at x 0.75 and z -1.3.
    // WHEELTRACK and WHEELBASE are applied here, so they must stand before the wheel blocks that
    // rely on them.
    w.mount[0] = 0.5f * t.position[0] * s->track;
    w.mount[1] = t.position[1];
    w.mount[2] = 0.5f * t.position[2] * s->wheelbase;
    w.mount[3] = 1.0f;
    w.flags = 0x1u | (t.driven ? 0x2u : 0u);
    // Wheels at negative z steer the opposite way. The keyword accepts up to 10 but the result is
    // held to -1..1, so STEERING 3 gives 1 in front and -1 behind.
    w.steering = Clamp(w.mount[2] < 0.0f ? -t.steering : t.steering, -1.0f, 1.0f);
    w.radius = t.radius;
    w.sideFriction = t.sideFriction;
    w.forwardFriction = t.forwardFriction;
    w.travel = t.travel;
    // No keyword writes this value; it is the template's default of 0.5.
    w.suspension = t.suspension;
    w.reboundDamping = t.damping[0];
    w.compressionDamping = t.damping[1];
    w.springRate = t.springRate;
    // Both counters advance together: wheelCount picks the next definition and currentWheel the
    // next part slot. Part keywords meant for this wheel must therefore come before WHEELEND.
    ++s->handling.wheelCount;
    ++s->currentWheel;
}

// Most handlers here also serve the top-level table. A RADIUS before the first WHEELSTART thus
// sets the starting value for all wheels, and one inside a block holds from that wheel on.
// WHEELOFFSET_X is bound to a different handler in each table.
const RyParCommand kWheelBlock[] = {
    {"RADIUS", SRadius},
    {"SHOCKTRAVEL", STravel},
    {"SPRINGRATE", SSpring},
    {"DAMPING", SDamping},
    {"STEERING", SSteering},
    {"LOCALPOS", SLocalPos},
    {"DRIVE", SDrive},
    {"FRICTION_CS", SSide},
    {"TYREFRICTION_CS", SSide},
    {"FRICTION_CF", SForward},
    {"TYREFRICTION_CF", SForward},
    {"WHEELSPECIAL", SWheelSpecial},
    {"WHEELORIENTATION", SWheelOrientation},
    {"WHEELSCALE_X", SWheelScale},
    {"WHEELOFFSET_X", SWheelOffsetBlock},
    {"PFXENABLE", SPfxEnable},
    {"AXLESPECIAL", SAxleSpecial},
    {"SHOCKSPECIAL", SShockSpecial},
    {"LOCALPOS_AXLE", SAxlePos},
    {"LOCALPOS_SHOCK", SShockPos},
    {"SHOCK_AXLEPOS", SShockAxlePos},
    {"SHOCK_RADIUS", SShockRadius},
    {"AXLE_RADIUS", SAxleRadius},
    {"WHEELEND", SWheelEnd},
    {nullptr, nullptr},
};

void SWheelStart(RyParser* p) { RyParPushCommands(p, kWheelBlock); }

// The emitter being built: the slot past the stored ones, or a scratch record
// when all four are stored so that a fifth block changes nothing.
thread_local VehicleEmitterDef tScratchEmitter;
// Each emitter handler calls this afresh. They all reach the same record because emitterCount does
// not move until EMITTEREND.
VehicleEmitterDef* Emitter()
{
    if (!tSetup || tSetup->emitterCount >= uint32_t(VEHICLE_EMITTER_DEFS))
        return &tScratchEmitter;
    return &tSetup->emitters[tSetup->emitterCount];
}
// Truncates toward zero and saturates: 3.9 gives 3, -3.9 gives -3 and 200 gives 127. The negated
// test sends NaN to -128, so it never reaches the cast.
int8_t TruncByte(float v)
{
    if (!(v > -128.0f))
        return -128;
    return v < 127.0f ? int8_t(int32_t(v)) : int8_t(127);
}
void EPos(RyParser* p)
{
    float v[3];
    Vec3(p, v);
    VehicleEmitterDef* e = Emitter();
    // Positions are stored in 1/32 units: 1.5 becomes 48. The range that fits is -4 to about 3.97,
    // and anything beyond it sticks at the end.
    for (int i = 0; i < 3; ++i)
        e->position[i] = TruncByte(v[i] * 32.0f);
}
void EOrientation(RyParser* p)
{
    float v[3];
    Vec3(p, v);
    VehicleEmitterDef* e = Emitter();
    for (int i = 0; i < 3; ++i) {
        float d = std::isfinite(v[i]) ? v[i] : 0.0f;
        // One turn is added before fmod, whose result keeps the sign of its input: -90 becomes
        // 270, while 450 is reduced to 90. An angle such as -400 is still negative afterwards and
        // is set to 0.
        if (d < 0.0f)
            d += 360.0f;
        d = std::fmod(d, 360.0f);
        if (d < 0.0f)
            d = 0.0f; // far below -360
        // A full turn is 256 steps, so 90 gives 64 and 270 gives 192. As d is below 360 here, the
        // result fits a byte.
        e->orientation[i] = uint8_t(int32_t(d * 256.0f / 360.0f));
    }
}
void EVelocity(RyParser* p)
{
    float v[3];
    Vec3(p, v);
    VehicleEmitterDef* e = Emitter();
    for (int i = 0; i < 3; ++i)
        e->velocity[i] = TruncByte(v[i]);
    // The moving flag is taken from the values as read, not from the stored bytes: 0.5 0 0 stores
    // a zero velocity but still sets the flag.
    SetBit32(e->flags, 0x10u, v[0] * v[0] + v[1] * v[1] + v[2] * v[2] > 0.0f);
}
void ERate(RyParser* p)
{
    // The minimum is read first, as the keyword lists it. Both are cut to their low eight bits
    // below, so 300 is stored as 44.
    const int32_t lo = RyParGetInt(p), hi = RyParGetInt(p);
    VehicleEmitterDef* e = Emitter();
    e->rateMin = uint8_t(lo);
    e->rateMax = uint8_t(hi);
}
void EFlag(RyParser* p, uint32_t bit) { const int32_t v = RyParGetInt(p); SetBit32(Emitter()->flags, bit, v != 0); }
void EActive(RyParser* p) { EFlag(p, 0x2u); }
void EVelLinked(RyParser* p) { EFlag(p, 0x1u); }
void EFinite(RyParser* p) { EFlag(p, 0x4u); }
void EWaterOnly(RyParser* p) { EFlag(p, 0x8u); }
// Looks the name up among the timed effects first and among the particle types only if that fails.
// Index 5 is stored as 0x10005 for a timed effect and as 5 for a particle type, so bit 16 tells
// them apart.
void EPfxName(RyParser* p)
{
    char word[VEHICLE_NAME_BYTES];
    Name(p, word);
    uint32_t effect = 0xFFFFu;
    int32_t index = TimedEffect_FindDefinitionByName(word);
    if (index >= 0 && index < 128) {
        effect = uint32_t(index) | 0x10000u;
    } else {
        index = Particles_FindType(word);
        // Index 0xFFFF is left out because that value means no effect.
        if (index >= 0 && index < 0xFFFF)
            effect = uint32_t(index);
    }
    Emitter()->effect = effect;
}
void EEnd(RyParser* p)
{
    RyParPopCommands(p);
    // The limit must agree with the one in Emitter. After four stored emitters the count stays at
    // 4 and further blocks go to the scratch record.
    if (tSetup && tSetup->emitterCount <= 3)
        ++tSetup->emitterCount;
}

const RyParCommand kEmitterBlock[] = {
    {"LOCALPOS", EPos},
    {"ORIENTATION_XYZ", EOrientation},
    {"LOCALVEL_XYZ", EVelocity},
    {"EMITRATE_MINMAX", ERate},
    {"ACTIVE", EActive},
    {"VELOCITYLINKED", EVelLinked},
    {"FX_FINITE", EFinite},
    {"WATERONLY", EWaterOnly},
    {"PFXNAME", EPfxName},
    {"EMITTEREND", EEnd},
    {nullptr, nullptr},
};

void VehicleEmitterDef_Clear(VehicleEmitterDef& e)
{
    e = VehicleEmitterDef{};
    e.rateMin = e.rateMax = 30;
    // Zero is a valid effect index, so "none" has to be written explicitly.
    e.effect = 0xFFFFu;
}

// Clears the record before filling it, since the scratch record may still hold an earlier block's
// values. Only the hash of the name is kept.
void SEmitterStart(RyParser* p)
{
    char word[VEHICLE_NAME_BYTES];
    Name(p, word);
    VehicleEmitterDef* e = Emitter();
    VehicleEmitterDef_Clear(*e);
    e->id = RyStrHashUpper(word);
    RyParPushCommands(p, kEmitterBlock);
}

// Reads centre, radius and flag in full before testing for room, so a refused fifth shape still
// uses up its arguments and the next keyword is read from the right place.
void SAddShape(RyParser* p)
{
    float v[4];
    for (float& f : v)
        f = RyParGetFloat(p);
    const int32_t flag = RyParGetInt(p);
    if (!tSetup || tSetup->sphereCount >= uint32_t(VEHICLE_DAMAGE_SPHERES))
        return;
    VehicleDamageSphere& s = tSetup->spheres[tSetup->sphereCount];
    std::memcpy(s.centre, v, 3 * sizeof(float));
    s.radius = v[3];
    // Flags live in their own array, so the index must be the one used for the sphere, and the
    // count may move only after both are written.
    tSetup->sphereFlags[tSetup->sphereCount] = flag ? 0x400000u : 0u;
    ++tSetup->sphereCount;
}

// Handlers run in file order, so wheel values set here affect only the wheel blocks that follow.
// Some keywords are two spellings of one setting, such as WHEELLAYERBIT and LAYERBIT_WHEELS.
const RyParCommand kSetupTop[] = {
    {"VEHICLETYPE", SType},
    {"KINEOBJECT", SKineObject},
    {"ENGINEPOWER", SEnginePower},
    {"BRAKEPOWER", SBrakePower},
    {"AERO_FA", SAeroFa},
    {"AERO_CD", SAeroCd},
    {"ROLLING_CF", SRolling},
    {"FLIGHTCONTROL", SFlight},
    {"MAXVELOCITY", SMaxVelocity},
    {"SPAWNOFFSET", SSpawnOffset},
    {"JUMPPOWER", SJump},
    {"COMOFFSET", SCom},
    {"CHASSISOFFSET", SChassis},
    {"TURNRATE1", STurn1},
    {"TURNRATE2", STurn2},
    {"TURNRATE1_LAND", STurn1Land},
    {"TURNRATE2_LAND", STurn2Land},
    {"TURNRATESCALE_AI", STurnAI},
    {"MAXVELOCITY_LAND", SMaxLand},
    {"BIKELEANSCALE", SLeanScale},
    {"BIKELEANMAX", SLeanMax},
    {"BIKELEANMAXLEFT", SLeanLeft},
    {"BIKELEANMAXRIGHT", SLeanRight},
    {"BIKELEANRATE", SLeanRate},
    {"BIKELEMAXWHEELY", SWheelie},
    {"BOATWATERLINE", SWaterLine},
    {"BOATWATERLINERISE", SWaterRise},
    {"BOATBUOYANCYSCALE", SBuoyancy},
    {"FLUID_LAT_CD", SLatCd},
    {"FLUID_LONG_CD", SLongCd},
    {"IMPACTFORCE_ABSORB", SAbsorb},
    {"IMPACTFORCE_PUNCH", SPunch},
    {"DAMAGECLASS", SDamageClass},
    {"THROWITEMPOS_FWD", SThrowFwd},
    {"THROWITEMPOS_RWD", SThrowRwd},
    {"PFXBOOSTPOSLOCAL", SBoost},
    {"PFXSKIDSCALE", SSkid},
    {"WHEELLAYERBIT", SLayerWheels},
    {"LAYERBIT_WHEELS", SLayerWheels},
    {"LAYERBIT_DAMAGE1", SLayerDamage1},
    {"LAYERBIT_DAMAGE2", SLayerDamage2},
    {"LAYERBIT_DAMAGE3", SLayerDamage3},
    {"WHEELBASE", SWheelbase},
    {"WHEELTRACK", STrack},
    {"RADIUS", SRadius},
    {"SHOCKTRAVEL", STravel},
    {"SPRINGRATE", SSpring},
    {"DAMPING", SDamping},
    {"TYREFRICTION_CS", SSide},
    {"TYREFRICTION_CF", SForward},
    {"WHEELSTART", SWheelStart},
    {"WHEELSPECIAL", SWheelSpecial},
    {"WHEELORIENTATION", SWheelOrientation},
    {"WHEELSCALE_X", SWheelScale},
    {"WHEELOFFSET_X", SWheelOffsetTop},
    {"AXLESPECIAL", SAxleSpecial},
    {"SHOCKSPECIAL", SShockSpecial},
    {"EMITTERSTART", SEmitterStart},
    {"ADDSHAPE", SAddShape},
    {nullptr, nullptr},
};

// The handlers take no record argument, so the target is set for this thread during the run.
// Putting the previous one back lets a parse start inside another on the same thread.
void RunSetup(RyParser* p, VehicleSetup* setup)
{
    VehicleSetup* const saved = tSetup;
    tSetup = setup;
    RyParRunCommands(p, kSetupTop);
    tSetup = saved;
}

void FormatPath(char* out, size_t size, const char* name)
{
    std::snprintf(out, size, kSetupPattern, name);
}

void VehicleSetup_ParseJob(RyBgProcMessage* message)
{
    VehicleSetupTable* table = nullptr;
    // The payload holds the bytes of the table's address, not the table itself, so the table must
    // outlive the job. Copying them out needs no particular alignment of the payload.
    std::memcpy(&table, message->payload, sizeof table);
    VehicleSetup_ParseFile(table);
}

} // namespace

// The loaders do not call this: a class the file does not mention keeps whatever it held before.
void DamageClasses_Reset()
{
    for (int32_t i = 0; i < VEHICLE_DAMAGE_CLASSES; ++i)
        ClassDefaults(gDamageClasses[i], i, false);
}

uint32_t DamageClass_Word(const DamageClass& c)
{
    // Each byte is widened before its shift, so the top one cannot land in the sign bit of an int.
    // Class 0 at its defaults, mask 255 and flags 0x0F, gives 0x000F00FF.
    return uint32_t(c.damageMask) | uint32_t(c.respawnCost) << 8 | uint32_t(c.flags) << 16 |
           uint32_t(c.knockOutMask) << 24;
}

uint32_t DamageClasses_LoadFile(const char* path)
{
    RyParser* p = path ? RyParOpenFile(path) : nullptr;
    if (!p)
        return 0;
    RyParRunCommands(p, kClassTop);
    RyParCloseFile(p);
    // A file may end without DAMAGECLASSEND; clearing the pointer keeps the next parse on this
    // thread from starting with a class still open.
    tClass = nullptr;
    return 1;
}

void DamageClasses_ParseText(const char* text, uint32_t size)
{
    RyParser* p = RyParOpenMem("DamageClasses", const_cast<char*>(text), size);
    if (!p)
        return;
    RyParRunCommands(p, kClassTop);
    RyParCloseFile(p);
    tClass = nullptr;
}

uint32_t DamageClasses_Load() { return DamageClasses_LoadFile(kDamageClassFile); }

void VehicleSetup_SetDefaults(VehicleSetup* s)
{
    // Everything not set below starts at zero, including the counts, the parse position and the
    // type, which is then VEHICLE_CAR.
    std::memset(s, 0, sizeof *s);
    VehicleHandlingBlock& h = s->handling;
    Identity(h.baseMatrix);
    const float first[4] = {2.0f, 1.0f, 4.0f, 1.0f}, second[4] = {0, 0, 0, 1.0f};
    std::memcpy(h.firstExtent, first, sizeof first);
    std::memcpy(h.secondExtent, second, sizeof second);
    for (float& v : h.scales)
        v = 1.0f;
    h.mass = 100.0f;
    h.wheelbase = 2.0f;
    h.track = 1.0f;
    h.spare0 = 1.0f;
    h.enginePower = 1000.0f;
    h.brakePower = 2000.0f;
    for (float& v : h.driveScales)
        v = 1.0f;
    h.frontalArea = 1.5f;
    h.dragCoefficient = 0.5f;
    h.downforce = 0.25f;
    h.flightControl = 1.0f;
    h.rollingCoefficient = 10.0f;
    for (VehiclePartSlot* group : {s->wheelModels, s->axleModels, s->shockModels})
        for (int32_t i = 0; i < VEHICLE_PART_SLOTS; ++i) {
            // Identity equals what a rebuild gives for orientation 0, scale 1 and no offset, so
            // none is needed here.
            Identity(group[i].matrix);
            group[i].a = 0.8f;
            group[i].b = 1.0f;
        }
    for (VehicleEmitterDef& e : s->emitters)
        VehicleEmitterDef_Clear(e);
    for (int32_t i = 0; i < VEHICLE_PART_SLOTS; ++i) {
        RyStrNCpy(s->wheelModels[i].name, "Wheel", VEHICLE_NAME_BYTES);
        // Replaces the 0.8 that the loop above gave to all three groups, so it must come after it.
        // Only wheel slots get a default name; axle and shock names stay empty.
        s->shockModels[i].a = 0.6f;
    }
    VehicleWheelTemplate& w = s->wheel;
    w.driven = 1;
    w.steering = 1.0f;
    w.radius = 0.5f;
    w.sideFriction = 2.0f;
    w.forwardFriction = 1.75f;
    w.travel = 0.5f;
    w.suspension = 0.5f;
    w.damping[0] = 0.5f;
    w.damping[1] = 0.25f;
    w.springRate = 0.3f;
    const float fwd[3] = {-0.2f, 0.15f, 0.1f}, rwd[3] = {0, 0.065f, -0.25f}, boost[3] = {0, 0, -0.5f};
    std::memcpy(s->throwFwd, fwd, sizeof fwd);
    std::memcpy(s->throwRwd, rwd, sizeof rwd);
    std::memcpy(s->boostPos, boost, sizeof boost);
    // WHEELBASE and WHEELTRACK write these two, not the handling block's fields of the same name.
    // With the default track of 0.5, LOCALPOS x 1 mounts a wheel at 0.25.
    s->wheelbase = 1.0f;
    s->track = 0.5f;
    s->jumpPower = 2.0f;
    s->turnRateScaleAI = 1.0f;
    s->bikeLeanScale = 1.0f;
    s->bikeLeanMaxLeft = s->bikeLeanMaxRight = 50.0f;
    s->bikeWheelieMax = 30.0f;
    s->boatWaterLineRise = 0.05f;
    s->boatBuoyancyScale = 1.0f;
    s->fluidLatDrag = 0.025f;
    s->fluidLongDrag = 0.01f;
    s->impactAbsorb = 1.0f;
    s->impactPunch = 1.0f;
    s->skidScale = 1.0f;
    // Must not stay zero: a rebuild multiplies the first matrix row by it and would flatten the
    // wheel model.
    s->wheelScaleX = 1.0f;
    s->layerWheels = 1u << 1;
    s->layerDamage[0] = 1u << 2;
    s->layerDamage[1] = 1u << 3;
    s->layerDamage[2] = 1u << 4;
}

// Works on the given record alone and leaves the loading flag and parsing globals untouched. If
// the text cannot be opened, the record still holds its defaults and the name.
void VehicleSetup_ParseText(VehicleSetup* setup, const char* name, const char* text, uint32_t size)
{
    if (!setup)
        return;
    VehicleSetup_SetDefaults(setup);
    RyStrNCpy(setup->name, name ? name : "", VEHICLE_NAME_BYTES);
    RyParser* p = RyParOpenMem(setup->name, const_cast<char*>(text), size);
    if (!p)
        return;
    RunSetup(p, setup);
    RyParCloseFile(p);
}

void VehicleSetupTable_Clear(VehicleSetupTable* table)
{
    std::memset(table->slots, 0, sizeof table->slots);
    // Owners are single bytes, so filling with 255 marks each slot as having none.
    std::memset(table->owners, 255, sizeof table->owners);
    table->count = 0;
}

void VehicleSetupTable_FreeAll(VehicleSetupTable* table)
{
    // Covers all the slots, not just the counted ones. The clear that follows only wipes pointers
    // and frees nothing, so a filled table needs this function.
    for (VehicleSetup*& s : table->slots) {
        if (s)
            RyMemFree(0, s);
        s = nullptr;
    }
    VehicleSetupTable_Clear(table);
}

VehicleSetup* VehicleSetupTable_Find(const VehicleSetupTable* table, const char* name)
{
    if (!table || !name)
        return nullptr;
    // Stopping at count hides the record being loaded, which sits at slots[count] until its parse
    // is complete.
    for (int32_t i = 0; i < table->count && i < VEHICLE_SETUP_SLOTS; ++i)
        if (table->slots[i] && RyStrICmp(table->slots[i]->name, name) == 0)
            return table->slots[i];
    return nullptr;
}

// Null can mean still loading, another load in progress, a full table, a missing file or no
// memory. After a background post the caller has to ask again later to get the record.
VehicleSetup* VehicleSetup_Load(VehicleSetupTable* table, const char* name, uint8_t immediate)
{
    if (!table || !name)
        return nullptr;
    if (!gPermBackgroundLoad)
        immediate = 1;
    // Comes before the loading test, so cached setups stay available while another one loads.
    if (VehicleSetup* found = VehicleSetupTable_Find(table, name))
        return found;
    // There is a single set of parsing globals, so a second load cannot start until the first has
    // finished.
    if (gVehicleSetupLoading.load(std::memory_order_acquire))
        return nullptr;
    if (table->count >= VEHICLE_SETUP_SLOTS)
        return nullptr; // a thirty-third setup is refused
    char path[160];
    FormatPath(path, sizeof path, name);
    // Tested before anything is allocated, so an unknown name takes up neither memory nor a slot.
    if (!RyFilePathExists(path))
        return nullptr;
    const bool onWorker = RyBgProcIsThread() != 0;
    // A load on the worker is charged to the world being loaded, any other to the current one.
    const WorldInfo* world = onWorker ? gLoadingWorld : gCurrentWorld;
    uint8_t owner = 255;
    // The subtraction yields 0 or 1 and is defined only for pointers into the same array, hence
    // the two comparisons first. Any other world leaves 255.
    if (world && gWorldBlock && (world == &gWorldBlock[0] || world == &gWorldBlock[1]))
        owner = uint8_t(world - gWorldBlock);
    auto* setup = static_cast<VehicleSetup*>(RyMemAlloc(0, sizeof(VehicleSetup), 16, "VehicleSetup"));
    if (!setup)
        return nullptr;
    VehicleSetup_SetDefaults(setup);
    table->owners[table->count] = owner;
    // The slot is filled but count is not raised; VehicleSetup_ParseFile does that once the record
    // is complete.
    table->slots[table->count] = setup;
    gVehicleSetupParsing = setup;
    gVehicleSetupParsingTable = table;
    RyStrNCpy(gVehicleSetupParsingName, name, VEHICLE_NAME_BYTES);
    gVehicleSetupLoading.store(1, std::memory_order_release);
    // The worker parses on the spot instead of posting a job to itself.
    if (!onWorker && !immediate) {
        if (RyBgProcPost(VehicleSetup_ParseJob, nullptr, &table, sizeof table))
            return nullptr;
        // No worker to take it: parse here rather than leave the flag set.
    }
    VehicleSetup_ParseFile(table);
    // Searches again instead of returning setup, because the parse frees that record when the file
    // cannot be opened.
    return VehicleSetupTable_Find(table, name);
}

// Takes the record and name from the parsing globals, so VehicleSetup_Load must have set them. The
// return value is 0 on every path; the outcome shows in the table.
int32_t VehicleSetup_ParseFile(VehicleSetupTable* table)
{
    VehicleSetup* setup = gVehicleSetupParsing;
    if (!table || !setup)
        return 0;
    char path[160];
    FormatPath(path, sizeof path, gVehicleSetupParsingName);
    RyParser* p = RyParOpenFile(path);
    if (!p) {
        // Undoes what the request set up: the record is freed and its uncounted slot emptied. The
        // flag is lowered last, since a new request may reuse the globals and the slot from then
        // on.
        RyMemFree(0, setup);
        gVehicleSetupParsing = nullptr;
        gVehicleSetupParsingTable = nullptr;
        table->slots[table->count] = nullptr;
        table->owners[table->count] = 255;
        gVehicleSetupLoading.store(0, std::memory_order_release);
        return 0;
    }
    RunSetup(p, setup);
    RyParCloseFile(p);
    RyStrNCpy(setup->name, gVehicleSetupParsingName, VEHICLE_NAME_BYTES);
    gVehicleSetupParsingName[0] = 0;
    gVehicleSetupParsing = nullptr;
    gVehicleSetupParsingTable = nullptr;
    // Raised before the flag is lowered: a request that reads 0 with acquire order then also sees
    // the new count and the finished record.
    ++table->count;
    gVehicleSetupLoading.store(0, std::memory_order_release);
    return 0;
}

void VehicleSetups_Release(VehicleSetupTable* table, const char* name)
{
    // The loading record sits past the counted ones; moving slots under it
    // would lose it, so a release waits for the next request after the load.
    if (!table || !name || gVehicleSetupLoading.load(std::memory_order_acquire))
        return;
    // Next slot to keep a record in; it never passes i, so moving down cannot overwrite an
    // unvisited one. Releasing B from A, B, C moves C to slot 1, empties slot 2 and leaves a count
    // of 2.
    int32_t w = 0;
    for (int32_t i = 0; i < VEHICLE_SETUP_SLOTS; ++i) {
        VehicleSetup* s = table->slots[i];
        if (!s)
            continue;
        if (RyStrICmp(s->name, name) == 0) {
            // Pointers to this record obtained earlier from the table are dangling from here on.
            RyMemFree(0, s);
            table->slots[i] = nullptr;
            table->owners[i] = 255;
            continue;
        }
        if (w != i) {
            table->slots[w] = s;
            // The owner moves with its record, as the two arrays share an index.
            table->owners[w] = table->owners[i];
            table->slots[i] = nullptr;
            table->owners[i] = 255;
        }
        ++w;
    }
    table->count = w;
}
