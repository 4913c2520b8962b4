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
