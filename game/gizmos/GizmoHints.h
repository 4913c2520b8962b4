#pragma once

// Hint points: where a player character near enough, in a state that lets it
// use things, is handed a hint by the game's hint display. The type is
// "DevAduz"; its manager is also the level container's hint manager.

#include "game/gizmos/GizmoClassHelpers.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

class BaseThing;
class LevelContainer;
class KuboSpecial;
struct CharacterInstance;

// Hint flag bits.
constexpr uint32_t kHintComplete = 1u << 16;
constexpr uint32_t kHintOption17 = 1u << 17;
constexpr uint32_t kHintOption18 = 1u << 18;
constexpr uint32_t kHintOption19 = 1u << 19;
constexpr uint32_t kHintSaved22 = 1u << 22;
constexpr uint32_t kHintExcluded = 1u << 23;
constexpr uint32_t kHintReset25 = 1u << 25;
constexpr uint32_t kHintPlayerNear = 1u << 27;

class GizmoHint : public GizmoBase {
public:
    ~GizmoHint() override;
    int32_t GetNumOutputs() override { return 2; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;

    float startPoint[3] = {};
    float hintPoint[3] = {};
    void* hintType = nullptr; // the hint display's type record
    uint32_t resetValue = 0;
    float oldValue = 0.0f;
    float displayValue1 = 3.0f;
    float displayValue2 = 5.0f;
    uint32_t playedCount = 0;
    float waitTime = 0.0f;
    int32_t settings = 0;
    uint32_t requirement = 0;
    int32_t fileValue = 0;
    char typeName[32] = "DEFAULT";
    char textName[32] = "DEFAULT";
    float secondPoint[3] = {};
    float radius = 1.0f;
    uint32_t hintFlags = 0;
    KuboSpecial* followedObject = nullptr;
    CharacterInstance* followedCharacter = nullptr;
};

class GizmoHintManager : public KuboGizmoManager {
public:
    const char* GetName() const override { return "GizmoHintManager"; }
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void Draw(WorldInfo*, float) override {}
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 7; }
    void OnGizmoDeleted(GizmoBase*) override {}
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t) override;

    // The level editor's view of the hints: count, walk and delete.
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    int32_t CountObjects(EdClassRecord* record) override;
    void* NextObject(EdClassRecord* record, void* current) override;
};

// The hints' editor class id: their manager's entry in every level container's class table.
constexpr int32_t kHintClassId = 16;

// The editor's class helper of hints, through the class table of the container that holds them.
class DevAduzHelper : public KuboClassHelper {
public:
    DevAduzHelper() : KuboClassHelper(kHintClassId) {}
};
extern DevAduzHelper gDevAduzHelper;

// What the hints need of the hint display, the characters and the effects;
// their owners install them. A missing hook answers as an absent neighbour.
// The game's hint display and the characters a hint looks at.
// The display's type record of that name (case-sensitive; its records stand for the hint
// types), or null; the last type record, from the table's second on, of that name
// (case-insensitive).
void* GizmoHint_FindType(const char* name);
void* GizmoHint_FindTypeLast(const char* name);
// Versions before 7: the option bits (display bits 2-4) go to every type record of that name.
void GizmoHint_SetTypeOptions(const char* name, uint32_t displayBits);
// Whether the string banks answer the text name with a placeholder entry.
bool GizmoHint_TextIsPlaceholder(const char* name);
// Hands the hint to the display (false when it has no free record); the display leaves the
// type's record shown.
bool GizmoHint_Show(GizmoHint* hint);
void GizmoHint_Withdraw(void* type);
// A character's centre, radius and top and bottom heights; false without a character.
bool GizmoHint_Geometry(CharacterInstance* c, float* centre, float* radius, float* top, float* bottom);
bool GizmoHint_PlayerControlled(CharacterInstance* c);
// Its current action lets it use things, or it is performing the use-object action.
bool GizmoHint_CanUse(CharacterInstance* c);
const char* GizmoHint_CharacterName(CharacterInstance* c);
void GizmoHint_EmitParticles(const float* point, int32_t type, int32_t count, float frameTime);
extern int32_t gGizmoHintType;

using HintRequirementTest = int32_t (*)(CharacterInstance* character, uint32_t requirement);
void GizmoHint_SetRequirementTest(HintRequirementTest test);

void DevAduz_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
GizmoHint* GizmoHint_FindNearest(GizmoHintManager* manager, CharacterInstance* character, int32_t mode);
void GizmoHint_TriggerNearest(GizmoHintManager* manager, CharacterInstance* character);
void GizmoHint_CharacterUpdate(WorldInfo* level, CharacterInstance* character);
GizmoHint* GizmoHint_FindByName(GizmoHintManager* manager, const char* name);
// Completion as the flow action sets it: complete hides and deactivates; clearing restores nothing.
void GizmoHint_SetComplete(GizmoHint* hint, bool complete);

// The level container's hint manager, owned by the container as one of its things.
GizmoHintManager* GizmoHintManager_Create(LevelContainer* container);
BaseThing* GizmoHintManager_AsThing(GizmoHintManager* manager);
