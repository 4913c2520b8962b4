#pragma once

// Vehicle tuning read from keyword files: the shared damage classes and one
// setup per kind of vehicle, cached in the vehicle manager's setup table.

#include <atomic>
#include <cstdint>

constexpr int32_t VEHICLE_DAMAGE_CLASSES = 8;
constexpr int32_t VEHICLE_SETUP_SLOTS = 32;
constexpr int32_t VEHICLE_SETUP_WHEELS = 16;
constexpr int32_t VEHICLE_MAX_WHEELS = 8;
constexpr int32_t VEHICLE_PART_SLOTS = 8;
constexpr int32_t VEHICLE_EMITTER_DEFS = 4;
constexpr int32_t VEHICLE_DAMAGE_SPHERES = 4;
constexpr int32_t VEHICLE_NAME_BYTES = 64;

struct DamageClass {
    uint32_t classBit;
    float minImpactVehicle;
    float minImpactTerrain;
    float minImpactArmour;
    float minImpactKnockOut;
    uint8_t damageMask;   // bit n: class n can damage this class
    uint8_t respawnCost;
    uint8_t flags;        // see DAMAGECLASS_*
    uint8_t knockOutMask; // bit n: class n can knock this class out
    uint8_t hitPointDamage;
};

enum : uint8_t {
    DAMAGECLASS_PROJECTILES = 0x01,
    DAMAGECLASS_EXPLOSIONS = 0x02,
    DAMAGECLASS_IMPACT_TERRAIN = 0x04,
    DAMAGECLASS_IMPACT_VEHICLE = 0x08,
    DAMAGECLASS_SUPERVEHICLE = 0x10,
    DAMAGECLASS_KNOCKOUT_PLAYER_BLOCK = 0x20,
    DAMAGECLASS_CAN_DESTROY_ARMOUR = 0x40,
};

extern DamageClass gDamageClasses[VEHICLE_DAMAGE_CLASSES];

// The start-up values of every class.
void DamageClasses_Reset();
// The damage-class file into the table: 1 when it was opened, else 0.
uint32_t DamageClasses_Load();
// The same over a file path (tests and tools).
uint32_t DamageClasses_LoadFile(const char* path);
// The same over text in memory (tools, fuzzing).
void DamageClasses_ParseText(const char* text, uint32_t size);
// Mask, respawn cost, flags and knock-out mask as one word (low byte first).
uint32_t DamageClass_Word(const DamageClass& c);

enum VehicleType : uint32_t {
    VEHICLE_CAR = 0,
    VEHICLE_BOAT = 1,
    VEHICLE_BIKE = 2,
    VEHICLE_AMPHIBIOUS = 3,
    VEHICLE_AIRCRAFT = 4,
    VEHICLE_OTHER = 5,
};

// The values the physics controller copies at creation.
struct VehicleHandlingBlock {
    float baseMatrix[16];
    float firstExtent[4];  // 2, 1, 4, 1
    float secondExtent[4]; // 0, 0, 0, 1
    float scales[4];       // 1 each
    float mass;            // replaced by the body's own mass
    float wheelbase;       // WHEELBASE at creation
    float comOffset;       // COMOFFSET at creation
    float spawnOffset;
    float track;           // WHEELTRACK at creation
    float spare0;
    float enginePower;
    float brakePower;
    float driveScales[3];
    float frontalArea;
    float dragCoefficient;
    float downforce;
    float flightControl;
    float spare1;
    float maxVelocity;
    float rollingCoefficient;
    uint32_t driveKind;
    uint32_t wheelCount;
};

// A wheel as the setup describes it; the controller copies it per wheel.
struct VehicleWheelDef {
    float mount[4];
    float radius;
    float steering;
    float sideFriction;
    float forwardFriction;
    float travel;
    float suspension; // the unnamed suspension value
    float reboundDamping;
    float compressionDamping;
    float springRate;
    uint32_t flags; // 0x1 present, 0x2 powered
};

struct VehiclePartSlot {
    float matrix[16];
    float a;
    float b;
    char name[VEHICLE_NAME_BYTES];
    uint32_t flags; // bit 0: the wheel's particle effects
};

struct VehicleEmitterDef {
    uint32_t id;
    int8_t position[3];
    uint8_t orientation[3];
    int8_t velocity[3];
    uint8_t rateMin;
    uint8_t rateMax;
    uint32_t effect; // low 16 bits the index (65535 none); bit 16 timed-effect source
    uint32_t flags;  // 0x1 velocity-linked, 0x2 active, 0x4 finite, 0x8 water only, 0x10 moving
};

struct VehicleDamageSphere {
    float centre[3];
    float radius;
};

struct VehicleWheelTemplate {
    uint8_t driven;
    float steering;
    float radius;
    float sideFriction;
    float forwardFriction;
    float travel;
    float suspension;
    float damping[2];
    float springRate;
    float position[3];
};

struct VehicleSetup {
    char name[VEHICLE_NAME_BYTES];
    uint32_t type;
    VehicleHandlingBlock handling;
    VehicleWheelDef wheels[VEHICLE_SETUP_WHEELS];
    char kineObject[VEHICLE_NAME_BYTES];
    VehicleWheelTemplate wheel;
    float boostPos[3];
    float throwFwd[3];
    float throwRwd[3];
    float comOffset;
    float wheelbase;
    float track;
    float chassisOffset;
    float jumpPower;
    float turnRate1;
    float turnRate2;
    float turnRateScaleAI;
    float bikeLeanScale;
    float bikeLeanMaxLeft;
    float bikeLeanMaxRight;
    float bikeWheelieMax;
    float boatWaterLine;
    float boatWaterLineRise;
    float boatBuoyancyScale;
    float impactAbsorb;
    float impactPunch;
    float maxVelocityLand;
    float turnRate1Land;
    float turnRate2Land;
    float fluidLatDrag;
    float fluidLongDrag;
    float skidScale;
    uint32_t damageClass;
    float wheelOffset[3];
    float wheelScaleX;
    float wheelOrientation;
    uint16_t layerWheels;
    uint16_t layerDamage[3];
    uint32_t currentWheel; // parse state
    VehiclePartSlot wheelModels[VEHICLE_PART_SLOTS];
    VehiclePartSlot axleModels[VEHICLE_PART_SLOTS];
    VehiclePartSlot shockModels[VEHICLE_PART_SLOTS];
    uint32_t emitterCount;
    VehicleEmitterDef emitters[VEHICLE_EMITTER_DEFS];
    uint32_t sphereCount;
    VehicleDamageSphere spheres[VEHICLE_DAMAGE_SPHERES];
    uint32_t sphereFlags[VEHICLE_DAMAGE_SPHERES];
    uint8_t bikeLeanRate;
};

// The vehicle manager's setup table.
struct VehicleSetupTable {
    VehicleSetup* slots[VEHICLE_SETUP_SLOTS];
    int32_t count;
    uint8_t owners[VEHICLE_SETUP_SLOTS]; // world-info index, 255 none
};

// The setup being parsed. The loading word is the job's hand-over: set by the
// requester, cleared with release order when the parse ends, read with
// acquire order by every request.
extern VehicleSetup* gVehicleSetupParsing;
extern char gVehicleSetupParsingName[VEHICLE_NAME_BYTES];
extern std::atomic<uint8_t> gVehicleSetupLoading;
// The table a background parse fills (the one that posted it).
extern VehicleSetupTable* gVehicleSetupParsingTable;

void VehicleSetupTable_Clear(VehicleSetupTable* table);
// Frees every cached setup and empties the table.
void VehicleSetupTable_FreeAll(VehicleSetupTable* table);

// The cached setup of that name, or starts loading it; null while it is not
// available (yet).
VehicleSetup* VehicleSetup_Load(VehicleSetupTable* table, const char* name, uint8_t immediate);
// Parses the setup being loaded into its slot and counts it (the background job's body).
int32_t VehicleSetup_ParseFile(VehicleSetupTable* table);
// A setup parsed from memory into a record the caller owns (tools, fuzzing);
// the record gets its defaults first.
void VehicleSetup_ParseText(VehicleSetup* setup, const char* name, const char* text, uint32_t size);
// Defaults of a fresh record (allocation values, then the keyword defaults).
void VehicleSetup_SetDefaults(VehicleSetup* setup);
// Frees the setups of that name (case-insensitive) and compacts the table.
void VehicleSetups_Release(VehicleSetupTable* table, const char* name);
// The first cached setup of that name, or null.
VehicleSetup* VehicleSetupTable_Find(const VehicleSetupTable* table, const char* name);
