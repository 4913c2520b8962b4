#pragma once

// The run-wide catalogue of gizmo types: built once at start-up from the
// game's table of registration routines; a type is known everywhere by its
// index in it.

#include <cstdint>

struct WorldInfo;
struct GizmoHead;
struct GizmoSys;
class GizmoManager;
class GizmoProgress;

using GizmoSpareHook = void (*)();

// Fields a registration routine sets beyond the names; the record keeps them unchanged.
struct GizmoTypeHooks {
    GizmoManager* (*createManager)(WorldInfo* level);
    int32_t (*countEntries)(WorldInfo* level);
    void (*populateEntries)(GizmoSys* gizmoSys, uint32_t typeIndex, WorldInfo* level, uintptr_t levelValue);
    void (*update)(WorldInfo* level, uintptr_t levelValue, float frameTime);
    void (*postUpdate)(WorldInfo* level, uintptr_t levelValue, float frameTime);
    void (*draw)(WorldInfo* level, uintptr_t levelValue, float frameTime);
    void (*drawHud)(WorldInfo* level, uintptr_t levelValue, int32_t arg);
    const char* (*getName)(GizmoHead* entry);
    uint32_t (*getOutput)(GizmoHead* entry, int32_t index, int32_t arg);
    const char* (*getOutputName)(GizmoHead* entry, int32_t index);
    int32_t (*getNumOutputs)(GizmoHead* entry);
    void (*setActive)(GizmoHead* entry, int32_t on, int32_t arg);
    uint32_t (*switchState)(GizmoHead* entry, int32_t off, int32_t mode);
    void (*setVisible)(GizmoHead* entry, int32_t on);
    bool (*isVisible)(GizmoHead* entry);
    GizmoSpareHook spareHook1;
    const float* (*getPosition)(GizmoHead* entry);
    void (*getBounds)(GizmoHead* entry, float* min, float* max);
    uint32_t (*boltHit)(WorldInfo* level, uintptr_t levelValue, void* bolt, int32_t arg);
    GizmoSpareHook spareHook2;
    GizmoSpareHook spareHook3;
    // Set: the type keeps its progress itself (no record from its manager).
    GizmoSpareHook ownProgress;
    void (*resetProgress)(WorldInfo* level, GizmoProgress* progress);
    GizmoSpareHook spareHook4;
    GizmoSpareHook spareHook5;
    uintptr_t (*createLevelValue)(WorldInfo* level);
    bool (*loadSection)(WorldInfo* level, uintptr_t levelValue);
    void (*beginLoad)(WorldInfo* level, uintptr_t levelValue);
    void (*endLoad)(WorldInfo* level, uintptr_t levelValue);
    void (*preloadSounds)(WorldInfo* level, uintptr_t levelValue, int32_t a, int32_t b);
    void (*saveSection)(WorldInfo* level, uintptr_t levelValue);
    uint32_t flags;
    // A data-only type's candidate for a character's gizmo target search.
    GizmoHead* (*findTarget)(struct GizmoSysSlot* slot, float* distance, float* point, float* normal,
                             struct CharacterInstance* character, const struct GizmoTargetSearch* search);
    // A data-only type's own progress record (null: none), and its save into
    // and load from it (the record null: the defaults).
    GizmoProgress* (*createProgress)(WorldInfo* level, uintptr_t levelValue);
    void (*saveProgress)(WorldInfo* level, uintptr_t levelValue, GizmoProgress* progress);
    void (*loadProgress)(WorldInfo* level, uintptr_t levelValue, GizmoProgress* progress);
};

// The search shape a caller of the gizmo target search chooses, handed
// unchanged to every candidate search.
struct GizmoTargetSearch {
    uintptr_t words[7];
};

// The seven words of a bolt's aiming search: origin and aim direction
// (3 floats each), the half size of the square round the origin, the largest
// squared distance, the aim mode (the direction is the aim, not the way to
// the candidate), the flat measure (x and z only) and the bolt type.
struct GizmoAimSearch {
    const float* origin = nullptr;
    const float* direction = nullptr;
    float range = 0.0f;
    float maxSquared = 0.0f;
    int32_t aimMode = 0;
    int32_t flat = 0;
    int32_t boltType = -1;
};
GizmoTargetSearch GizmoAimSearch_Pack(const GizmoAimSearch& aim);
GizmoAimSearch GizmoAimSearch_Unpack(const GizmoTargetSearch& search);

// Type flag bits with a reader in the framework.
constexpr uint32_t kGizmoTypeBuilderPiece = 0x100;
constexpr uint32_t kGizmoTypeCompactHeader = 0x200;
constexpr uint32_t kGizmoTypeEarlyObjectLink = 0x4000;

struct GizmoTypeDescriptor {
    const char* name;
    const char* tag;
    uint16_t spare;
    GizmoTypeHooks hooks;
};

struct GizmoTypeRecord {
    char name[32];
    char tableName[32];
    char tag[8];
    uint16_t spare;
    GizmoTypeHooks hooks;
};

struct GizmoTypeRegistry {
    int32_t count;
    uint32_t errorTextSize;
    GizmoTypeRecord* records;
};

using GizmoRegistration = void (*)(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
// One row of the game's table; a null routine ends it.
struct GizmoTypeTableRow {
    GizmoRegistration registration;
    const char* name;
};

// The size of every level's .giz error text.
constexpr uint32_t kGizmoErrorTextSize = 4096;

// Null until registration succeeds; never freed.
extern GizmoTypeRegistry* gGizmoTypes;

// Spare 0xFFFF, one output named "default" of value 0, everything else null.
extern const GizmoTypeDescriptor kGizmoDefaultDescriptor;

// The pattern every registration routine starts with: the default
// descriptor, the name and tag, spare 0 and the manager factory (null for a
// data-only type).
void GizmoTypes_Describe(GizmoTypeDescriptor* descriptor, const char* name, const char* tag,
                         GizmoManager* (*createManager)(WorldInfo* level));

// Builds the registry from the bump region; nothing when it exists already or
// the table is null or empty.
void RegisterGizmoTypes(uint8_t** cursor, uint8_t** end, const GizmoTypeTableRow* table, uint32_t errorTextSize);
// The first record whose name equals the name (case-sensitive), else whose
// table name does; -1 when none, for a null name or without registry.
int32_t GizmoTypes_FindByName(const char* name);
// The record of a type index; null outside the registry.
GizmoTypeRecord* GizmoTypes_Record(int32_t typeIndex);
inline int32_t GizmoTypes_Count() { return gGizmoTypes ? gGizmoTypes->count : 0; }

// Drops the registry pointer (tests give the process its state back; the
// memory stays with its bump region).
void GizmoTypes_Forget();
