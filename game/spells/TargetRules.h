#pragma once

// The targeting rules the spell casts share: whether a target stands on
// screen, whether a caster may lock on a character, the cone search's
// ranges, and the aim-point window of the pointer aim.

#include <cstdint>

struct CharacterInstance;

struct TargetServices {
    // The cone search (over the pool's characters in use): the game-wide target freeze.
    uint8_t frozen = 0;
    int32_t genericBolt = -1;
};
extern TargetServices gTargetServices;

constexpr float kScreenEdge = 1.2f;
constexpr float kLockOnDistanceSq = 6.25f;

// Both projected coordinates within -1.2..1.2.
bool Target_ProjectedOnScreen(const float screen[2]);
int32_t Target_IsOnScreen(const CharacterInstance* character, const float targetPosition[3]);
// 1 when the candidate passes the character tests and its centre is nearer than 2.5.
int32_t Target_CanLockOn(const CharacterInstance* caster, const CharacterInstance* candidate);

// The cone search's ranges and half-angles (a bolt type's, or these defaults without one).
struct ConeRanges {
    float nearRange = 6.25f;
    float farRange = 100.0f;
    uint16_t angles[3] = {0, 0x2000, 0x1555};
};
ConeRanges Target_DefaultConeRanges(uint16_t coneAngle);

// The nearest character in the cone in front of the caster (ranges and angles of the bolt type,
// the defaults without one; squared distances against the ranges); null when none.
CharacterInstance* Target_FindInCone(CharacterInstance* caster, const float origin[3], const float direction[3],
                                     float halfSize, float maxDistance, float minDistance, int32_t useFacing,
                                     int32_t mustBeVisible, int32_t bolt, uint16_t coneAngle, uint32_t flagsA,
                                     uint32_t flagsB, int32_t ignoreTeams);

// An aim candidate qualifies when |dx| < 0.1 and |dy| < 0.2 from the aim point.
bool Target_AimQualifies(float dx, float dy);

// A target record: the object, the word (low 4 bits the kind, bits 4-5 the view class, bit 6
// spellable, bit 7 a sub-index, bits 11-12 held, bit 13 seen only from the camera), the
// sub-index, the bolt choice (0xFD automatic, 0x17 levitation lesson, 0x18 fixed), the
// position, the hold time and a value (-1 none).
struct TargetRecord {
    void* object = nullptr;
    uint32_t word = 1;
    uint8_t subIndex = 0;
    uint8_t bolt = 0;
    float position[3] = {};
    float holdTime = 0.0f;
    int32_t value = -1;
    // The aiming side's second point and word.
    float second[3] = {};
    uint32_t extra = 0;
};
constexpr uint32_t kTargetKindMask = 0xF;
constexpr uint32_t kTargetViewShift = 4;
constexpr uint32_t kTargetHasSub = 0x80;
constexpr uint32_t kTargetFromCamera = 0x2000;
constexpr uint8_t kBoltAutomatic = 0xFD;
constexpr uint8_t kBoltLesson = 0x17;
constexpr uint8_t kBoltFixed = 0x18;

// The pointer aim takes visible, live team mates (full, actions, snare zone, creature-form
// holder) at their centre, projected with the caster's view.
struct PickServices {
    // The caster's aim point on screen; false without one. It reads the pointer device, which a
    // test cannot drive.
    int32_t (*aimPoint)(const CharacterInstance* caster, float out[2]) = nullptr;
};
extern PickServices gPickServices;

// The object nearest the caster's aim point on screen among characters, obstacles, destroyables
// and magic targets, classed by line of sight; 1 with a usable target in out.
int32_t Target_PickOnScreen(void* world, CharacterInstance* character, void* unused, TargetRecord* out);

// A player's target list (while the targeting switch is on): entries with their hold time.
struct TargetListEntry {
    void* object = nullptr;
    uint32_t word = 1;
    float holdTime = 0.0f;
};
struct TargetList {
    TargetListEntry* entries = nullptr;
    uint8_t capacity = 0;
    uint8_t count = 0;
    // While a player aims: the insertion limit, the next entry to re-test, the hover target
    // record's head, the object under the cursor, how long it has been there, the marker position.
    uint8_t limit = 0;
    uint8_t cursor = 0;
    void* hoverTarget = nullptr;
    uint32_t hoverKind = 1;
    void* hoverObject = nullptr;
    float hoverTime = 0.0f;
    float marker[3] = {};
};
constexpr uint32_t kTargetHeld = 0x1000;
constexpr uint32_t kTargetReleased = 0x800;

// A character's target list (null none) and current target (null for null).
TargetList* Character_GetTargetList(const CharacterInstance* character);
TargetRecord* Character_GetCurrentTarget(CharacterInstance* character);

// Magic-gizmo records (kinds 8-11) and levitation-lesson character records are held ones.
bool Target_IsHoldKind(uint32_t word, uint8_t bolt);
int32_t TargetList_MarkHeld(void* unused, TargetRecord* record);
// 1, except 0 when a held record is inserted normally.
int32_t TargetList_Add(CharacterInstance* character, TargetRecord* record, void* unused);
void TargetList_RemoveHeld(CharacterInstance* character);

// What the basic target search reads: the groundskeeper's type (-1 absent) and the crossbow bolt.
struct TargetSearchServices {
    int16_t groundskeeper = -1;
    int32_t crossbowBolt = -1;
};
extern TargetSearchServices gTargetSearch;
// The level's gizmo targets along the character's aim for the bolt within the range (a
// breakable's type flags go to typeFlags when given); 1 with a target in out.
int32_t Target_FindGizmoTarget(CharacterInstance* character, int32_t bolt, float range, TargetRecord* out,
                               uint32_t* typeFlags);

// The cone search, then the gizmo targets, then the cone without facing; 1 with a target set,
// 0 with the current target cleared (or a bolt that needs no target).
int32_t Target_FindBasic(CharacterInstance* character, int32_t screenCheck, uint16_t cone, float range);
