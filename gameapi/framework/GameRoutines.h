#pragma once

// Computational routines the game calls that belong to no one framework
// object: pushing overlapping characters apart, formation groups, point and
// segment tests, random ranges, volume grids and the scene special bitmaps.

#include <cstdint>

struct RySpline;

constexpr uint32_t CHAR_FLAG_FIXED = 0x4;          // may not be pushed
constexpr uint32_t CHAR_COLLISION_SIDES_MET = 0x1000; // two characters of different sides touched

struct CharacterCollision {
    struct GameCharacter* standingOn; // the character it stands on or rides
    float position[3];
    float radius;
    float timer;
    uint32_t flags;
};

struct GameCharacter {
    uint32_t flags;
    uint32_t side; // bit 0
    float bottom;
    float top;
    int16_t priority;
    CharacterCollision collision;
    // Formation membership.
    struct FormationGroup* group;
    int32_t slot;
    int32_t row;
    int32_t column;
};

void Characters_SeparateOverlaps(void* owner, int32_t count, GameCharacter** characters, const uint8_t* fixedFlags,
                                 float frameTime);

struct FormationGroup {
    uint8_t count; // at most 16
    uint8_t perRow;
    uint8_t lastRow;
    int16_t angularSpeed; // 16-bit angle units per frame
    GameCharacter* leader;
    float spacing;
    float halfWidth;
    float speed;
    GameCharacter* members[16];
};

void FormationGroup_AddMember(FormationGroup* group, GameCharacter* character);

// out = a + (b - a) t of two points of a list (indices below its count).
void Track_LerpKeys(float* out, const RySpline* track, int32_t a, int32_t b, float t);
// The point of the segment nearest the point into out; the squared distance.
float Segment_ClosestPoint(const float* start, const float* end, const float* point, float* out);
void Vec3_Reflect(const float* normal, const float* vector, float* out);
int32_t Bounds_PointInDomedCylinder(const float* base, const float* point, float height, float radius);

// low + truncate((high - low + 1) r) and low + r (high - low + 0.1), kept to
// low..high; r is the engine's uniform random number.
int32_t Random_IntRange(int32_t low, int32_t high);
float Random_FloatRange(float low, float high);
// The same with a given r (0..1).
int32_t Random_IntRangeWith(int32_t low, int32_t high, float r);
float Random_FloatRangeWith(float low, float high, float r);

struct GridVolume {
    float radius;
    float height; // 0: unbounded
    float base[3]; // x, bottom y, z
};
struct GridVolumeNode {
    GridVolumeNode* next;
    int32_t word;
    GridVolume* volume;
};
struct VolumeGridCell {
    GridVolumeNode* first;
    int32_t words[2];
};
struct VolumeGrid {
    float originX;
    float originZ;
    float inverseCellWidth;
    float inverseCellDepth;
    int32_t columns;
    int32_t rows;
    VolumeGridCell* cells; // rows x columns
};
GridVolume* VolumeGrid_FindVolumeAt(const VolumeGrid* grid, const float* position);

// Scene special records: identifiers 0..1759 in two bitmaps.
constexpr int32_t SCENE_SPECIAL_BITS = 1760;
struct SceneSpecialRecord {
    uint8_t enabled;     // bit 0
    uint16_t identifier; // low 15 bits
};
struct SceneSpecials {
    SceneSpecialRecord* records;
    int32_t count;
    const uint16_t* excluded;
    int32_t excludedCount;
    uint8_t enabledNow[SCENE_SPECIAL_BITS / 8];
    uint8_t enabled[SCENE_SPECIAL_BITS / 8];
};
void SceneSpecials_RebuildEnabled(SceneSpecials* scene);
int32_t SceneSpecials_MarkSeen(SceneSpecials* scene, const SceneSpecialRecord* record);
SceneSpecialRecord* SceneSpecials_GetRecord(SceneSpecials* scene, int32_t index);

// ---- expressions and parameter blocks

struct AIScript;
struct AIScriptInstance;

// A number, or an expression over the AI's value names for the instance and
// script; an empty text gives 0.
float Expr_EvaluateForCharacter(AIScriptInstance* instance, AIScript* script, const char* text);

struct ParamBlock {
    const char* names[4];
    float values[4];
};
// A named parameter, "paramN" (N 0..3) by number, or the name read as a number.
float ParamBlock_GetFloat(const ParamBlock* block, const char* name);

// ---- tracked slots and records

struct TrackedSlot {
    uint32_t flags; // bit 0 in use, bit 1 idle, bit 3 cleared on allocation
    uint8_t kind;
    int32_t count;
    int32_t params[3];
    uint8_t rest[168];
};
static_assert(sizeof(TrackedSlot) <= 196, "a slot fits its 196 bytes");
struct TrackedSlotSet {
    TrackedSlot slots[16];
    int32_t settings[2];
};
TrackedSlot* TrackedSlots_Allocate(TrackedSlotSet* set, uint8_t kind, int32_t a, int32_t b, int32_t c);
void TrackedSlots_SetIdleFlags(TrackedSlotSet* set, int32_t a, int32_t b);
void TrackedSlots_Clear(void* memory);

// An object a tracked record owns; deleted through its destructor.
class TrackedObject {
public:
    virtual ~TrackedObject() = default;
    TrackedObject* next = nullptr;
};
struct TrackedRecord {
    float block[7];
    uint8_t dirty;
    TrackedObject* owned; // a list through next
    int32_t counter;
    uint32_t flags; // bit 0 in use
};
void TrackedRecord_InitBlock(float* block);
void TrackedRecord_MarkDirty(TrackedRecord* record);
void TrackedRecord_Reset(TrackedRecord* record);

// ---- cameras

// The camera rail of the camera module: points with two 16-bit angles, and the target.
struct CameraRailPoint {
    float position[3];
    uint16_t yaw;
    uint16_t pitch;
    uint8_t rest[36];
};
struct CameraRail {
    int32_t count;
    const CameraRailPoint* points;
    float target[3];
};
extern CameraRail cameraRail;
// The yaw and pitch along the rail toward the target; nothing without points.
void CameraRail_Follow(uint16_t* angles);

struct MarkerCamera {
    float spread[3];
    const float* presets[4];
    float extraSpread[3];
    float base[3];
    int32_t randomised;
    float target[4];
    float orientation[4];
    const float* blend; // null none
    int32_t value;
    float countdown;
};
void MarkerCamera_SetTarget(MarkerCamera* camera, const float* matrix, const float* blend, int32_t value);
void MarkerCamera_RandomiseTarget(MarkerCamera* camera);

// A rotated grid of cells on the ground.
struct GroundGrid {
    float origin[3];
    float cellWidth;
    float cellDepth;
    uint16_t angle; // about y
};
void Grid_CellToWorld(const GroundGrid* grid, float* out, int32_t row, int32_t column);

// ---- special handles

struct SpecialHandleObject {
    int32_t currentAnimation;
    int32_t mode;
    int32_t paramA;
    float paramC;
    float paramB;
};
struct SpecialHandleSlot {
    uint16_t serial;
    SpecialHandleObject* object;
};
struct SpecialHandle {
    uint16_t slot;
    uint16_t serial;
};
struct SpecialHandleTable {
    SpecialHandleSlot* slots;
    int32_t count;
};
// Valid when the slot's serial matches and it holds an object; else the handle is cleared.
SpecialHandleObject* SpecialHandle_Resolve(SpecialHandleTable* table, SpecialHandle* handle);
void SpecialHandle_Stop(SpecialHandleTable* table, SpecialHandle* handle);
void SpecialHandle_SetParams(SpecialHandleTable* table, SpecialHandle* handle, int32_t a, float b, float c);

// ---- character kinds

struct CharacterKindSettings {
    int32_t defaultSetting;
    int32_t first;  // kinds 2, 4, 6 and 7
    int32_t second; // kind 5
    int32_t third;  // kind 3
    int32_t (*kindOf)(int32_t character); // the character's kind 0..7, -1 unknown
};
extern CharacterKindSettings characterKindSettings;
int32_t CharacterKind_GetSetting(int32_t character);

// ---- physics bodies

class Entity;
// Adds the body to the collision world or takes it out; nothing for a null body or world.
void PhysicsBody_SetEnabled(Entity* body, int32_t on);
// The last cast's fraction, never below 0 (0 without a cast collector).
float Collision_GetLastCastFraction();
// Takes the body out of its world when it is in one and deletes it (an
// entity object holding it forgets it); 0 for -1 or null, else 1.
int32_t PhysicsObject_Destroy(Entity* body);

// One entry of the current contact list (32 bytes in the level's layout).
struct StandingContact {
    Entity* body;
    uint32_t words[6];
};
// The current contact list the character update publishes.
struct StandingContactList {
    const StandingContact* entries;
    int32_t count;
};
extern StandingContactList standingContacts;
// From the last entry back, the first moving rigid body becomes the shared
// cast collector's hit at fraction 0 (its material kept); 1 found, else 0.
int32_t Collision_FindStandingContact();

// The level's bodies by identifier.
struct WorldBodyTable {
    const int32_t* identifiers;
    Entity* const* bodies;
    int32_t count;
};
extern WorldBodyTable worldBodies;
// The body with the identifier, or -1 as a pointer (kNoNamedBody).
Entity* WorldBodies_FindById(int32_t identifier);

// ---- trigger spheres

// What a trigger sphere names; the game reads its 18th word.
struct TriggerTarget {
    int32_t words[18];
};
struct TriggerSphere {
    float centre[3];
    float radius;
    TriggerTarget* target;
};
struct TriggerObject {
    float position[3];
    const TriggerSphere* sphere;
};
// The sphere's target when the position is within its radius horizontally, else null.
TriggerTarget* Trigger_GetTargetIfInside(const TriggerObject* object, const float* position);
// The target's 18th word for the object's own position; 0 when outside.
int32_t Trigger_GetTargetWordIfInside(const TriggerObject* object);

// ---- animation slots

struct AnimSlotRecord {
    int32_t index;
    float first;
    float second;
};
struct AnimSlotNode {
    AnimSlotNode* next;
    const AnimSlotRecord* record;
};
struct AnimSlotOwner {
    AnimSlotNode* first;
};
// Zeroes count values, then stores each record's first (flag set) or second
// value at its index; indices outside 0..count-1 are skipped.
void AnimSlots_Fill(const AnimSlotOwner* owner, float* out, const int32_t* count, int32_t firstValue);

// ---- holder names

constexpr int32_t HOLDER_NAME_BYTES = 32;
struct NameHolder {
    const char* name;
    uint32_t flags; // bit 0: the name lives in a record's buffer
};
struct HolderNameRecord {
    char name[HOLDER_NAME_BYTES];
};
// Copies the holder's name (cut to the buffer) into the record and points the holder at the copy.
void Holder_CopyName(NameHolder* holder, HolderNameRecord* record);

// ---- special refresh

struct RyBgProcMessage;
// The engine's flag byte that is clear while the specials are rebuilt for a refresh.
extern uint8_t sceneSpecialsRefreshFlag;
// The refresh job the rebuild posts (null: a message with no job); the
// payload is the scene pointer.
extern void (*sceneSpecialsRefreshJob)(RyBgProcMessage* message);
// Rebuilds, clears the flag, rebuilds again, posts the refresh job and sets the
// flag again; 1 when the job was posted.
int32_t SceneSpecials_RebuildEnabledAndPost(SceneSpecials* scene);

// ---- level camera

struct RYCAMERA;
// Copies the camera block into the level camera and marks it captured for this frame.
void LevelCamera_CaptureFrom(const RYCAMERA* camera);
