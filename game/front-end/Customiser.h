#pragma once

// The character customiser of a level with a customiser room: booths of
// custom characters standing in their boxes, the editors that dress them
// from the part pools, the turning wheels of entries and the letter fields
// of name and code entry, all drawn in the room itself.

#include "game/front-end/CustomRecord.h"
#include "game/front-end/CustomiserPools.h"
#include "gameapi/framework/CSList.h"

#include <cstdint>

struct CharacterInstance;
struct GamePadState;
struct WorldInfo;
class KuboSpecial;
struct CustomiserSystem;

// Wheel actions.
enum CustomiserAction : int32_t {
    kActNone = 0,
    kActUp = 1,
    kActDown = 2,
    kActLeft = 3,
    kActRight = 4,
    kActAccept = 5,
    kActAction = 6,
    kActBack = 7,
    kActTag = 8,
};

// Game sounds of the customiser.
constexpr int32_t kSfxCustomiserMove = 68;
constexpr int32_t kSfxCustomiserAccept = 69;
constexpr int32_t kSfxCustomiserBack = 70;
constexpr int32_t kSfxBoothMove = 114;
// The code-driven menu that asks the framework to save.
constexpr int32_t kSaveRequestMenu = 9;

struct CustomiserMenuEntry : CSListLink<CustomiserMenuEntry> {
    int32_t category = 0;
    int32_t type = 0;
    int32_t value = 0;
    KuboSpecial* icon = nullptr;
    CharacterInstance* character = nullptr; // slot entries only
};

// Wheel flags.
constexpr uint32_t kWheelEmphasis = 0x1;
constexpr uint32_t kWheelIcons = 0x2;
constexpr uint32_t kWheelOccupied = 0x4;

class CustomiserMenu {
public:
    virtual ~CustomiserMenu() = default;
    virtual int32_t MoveSound() const { return kSfxCustomiserMove; }

    CSListHeader<CustomiserMenuEntry> entries;
    float radius = 0.0f;
    float position = 0.0f;
    float speed = 1.0f;
    float acceleration = 10.0f;
    float topSpeed = 5.0f;
    float target = 0.0f;
    float sinceAction = -0.3f;
    float centre[4] = {0, 0, 0, 1};
    float height = 0.0f;
    float cameraA[4] = {};
    float cameraB[4] = {};
    CustomiserMenuEntry* current = nullptr;
    int32_t action = kActNone;
    KuboSpecial* spinner = nullptr;
    uint32_t flags = kWheelEmphasis;
};

// Letter-field flags.
constexpr uint32_t kFieldCodeLetters = 0x1;
constexpr uint32_t kFieldUpperOnly = 0x2;
constexpr uint32_t kFieldNoDelete = 0x4;
constexpr uint32_t kFieldNotEmpty = 0x8;

struct CustomiserTextField {
    char* edit = nullptr; // size bytes
    char* target = nullptr;
    int32_t size = 0;
    int32_t cursor = 0;
    uint32_t flags = 0;
    float time = 0.0f;
    uint8_t upperCase = 1;
    int32_t result = 0;
};

// Editor states.
enum CustomiserEditorState : int32_t {
    kEditorIdle = 0,
    kEditorWheel = 1,
    kEditorWalking = 2,
    kEditorName = 3,
    kEditorCode = 4,
};
constexpr uint32_t kEditorSteppedOff = 0x1;

struct CustomiserEditor {
    uint8_t* record = nullptr; // the live record's bytes
    int32_t state = kEditorIdle;
    uint32_t flags = 0;
    float stateTime = 0.0f;
    CustomiserSystem* customiser = nullptr;
    CharacterInstance* character = nullptr;
    CustomiserMenu wheel;
    CustomiserTextField nameField;
    CustomiserTextField codeField;
    char code[kCustomCodeLength + 1] = {};
    float returnAlpha = 0.0f;
    float wheelAlpha = 0.0f;
    float nameAlpha = 0.0f;
    float codeAlpha = 0.0f;
    float itemDelay = 0.0f;
    float padPosition[4] = {};
    KuboSpecial* box = nullptr;
};

class CharacterMenu : public CustomiserMenu {
public:
    int32_t MoveSound() const override { return kSfxBoothMove; }

    CustomiserSystem* customiser = nullptr;
    CharacterInstance* lastCharacter = nullptr;
    CharacterInstance* occupant = nullptr;
    KuboSpecial* pad = nullptr;
};

struct CustomiserSystem {
    uint8_t snapshot[CustomLayout::kAllBytes] = {};
    CustomiserMaterialsPool materials;
    CustomiserAccessoriesPool accessories;
    CMListBase booths;  // items: CharacterMenu
    CMListBase editors; // items: CustomiserEditor
    WorldInfo* world = nullptr;
    void* message = nullptr; // the "CustomiserActive" message's cached handle
};

// ---- the customiser of a level ---------------------------------------------

// Whether the level record marks a level with a customiser room (flag bit 26).
constexpr uint32_t kLevelHasCustomiser = 1u << 26;
void Customiser_Create(WorldInfo* world);
void Customiser_Destroy(WorldInfo* world);
void Customiser_Update(CustomiserSystem* customiser, float frameTime);
void Customiser_Draw(CustomiserSystem* customiser);
void Customiser_UpdateSlots(CustomiserSystem* customiser);
int32_t Customiser_IsSlotCharacter(CustomiserSystem* customiser, CharacterInstance* character);
int32_t Customiser_AnyPlayerInSlot(CustomiserSystem* customiser, int32_t flag);
int32_t Customiser_GetCameraPoints(CustomiserSystem* customiser, float* outA, float* outB,
                                   CharacterInstance* character);
void Customiser_RemoveEditor(CustomiserSystem* customiser, CustomiserEditor* editor);
void Customiser_RestoreRecords(WorldInfo* world);
void Customiser_CheckForChanges(CustomiserSystem* customiser);
// The world's customiser (null: none).
CustomiserSystem* Customiser_Of(WorldInfo* world);

// ---- booths and editors ----------------------------------------------------

void CharacterMenu_Init(CharacterMenu* booth, CustomiserSystem* customiser, const char* padName);
void CharacterMenu_Update(CharacterMenu* booth, float frameTime);
CustomiserEditor* CustomiserEditor_Create(CustomiserSystem* customiser, CharacterInstance* character);
int32_t CustomiserEditor_Update(CustomiserEditor* editor, WorldInfo* world, float frameTime);
int32_t CustomiserEditor_HandleInput(CustomiserEditor* editor, WorldInfo* world, float frameTime);
void CustomiserEditor_LockCharacter(CustomiserEditor* editor, int32_t release);
void CustomiserEditor_Destroy(CustomiserEditor* editor);
// Lets the character walk off: flag bit 0 cleared, released, state 2, and
// the records checked for changes.
void CustomiserEditor_Release(CustomiserEditor* editor);
// The editor open on a character (null: none).
CustomiserEditor* CustomiserEditor_Of(CharacterInstance* character);

void CustomiserTextField_Init(CustomiserTextField* field, char* target, int32_t size, uint32_t flags);
void CustomiserTextField_Free(CustomiserTextField* field);
int32_t CustomiserTextField_Update(CustomiserTextField* field, float frameTime, int32_t action);
void CustomiserTextField_StepLetter(CustomiserTextField* field, int32_t step);
void CustomiserTextField_Tidy(CustomiserTextField* field);

// ---- the parts of an editor's character --------------------------------------

void CustomiserEditor_ApplyMaterial(CustomiserEditor* editor, int32_t category, const char* name, int32_t flag);
void CustomiserEditor_ApplyAccessory(CustomiserEditor* editor, int32_t category, const char* name);
void CustomiserEditor_ApplyWeapon(CustomiserEditor* editor);
void CustomRecord_Capture(CustomiserEditor* editor);
void CustomiserEditor_ValidateParts(CustomiserEditor* editor);
void CustomiserEditor_MakeCode(CustomiserEditor* editor);
void CustomiserEditor_ReadCode(CustomiserEditor* editor, int32_t cursor);
void CustomiserEditor_Randomise(CustomiserEditor* editor);

// ---- wheels ----------------------------------------------------------------

int32_t CustomiserMenu_ReadInput(CustomiserMenu* wheel, float frameTime, GamePadState* pad, int32_t textMode);
void CustomiserMenu_Navigate(CustomiserMenu* wheel, float frameTime, GamePadState* pad);
void CustomiserMenu_GetEntryPosition(float* out, const CustomiserMenu* wheel, int32_t index, int32_t* outAngle);
void CustomiserMenu_GetFrontPosition(float* out, const CustomiserMenu* wheel, float* outOffset);
void CustomiserMenu_GetSpinnerMatrix(const CustomiserMenu* wheel, float* matrix);
void CustomiserMenuEntry_FindIcon(CustomiserMenuEntry* entry, WorldInfo* world);
CustomiserMenuEntry* CustomiserMenu_AddEntry(CustomiserMenu* wheel, int32_t category, int32_t type, int32_t value);
// Frees the entries, releasing the icon instances of non-box entries.
void CustomiserMenu_FreeEntries(CustomiserMenu* wheel);
int32_t CustomiserMenu_Count(const CustomiserMenu* wheel);
CustomiserMenuEntry* CustomiserMenu_EntryAt(const CustomiserMenu* wheel, int32_t index);
int32_t CustomiserMenu_IndexOf(const CustomiserMenu* wheel, const CustomiserMenuEntry* entry);
void CustomiserMenu_Draw(CustomiserMenu* wheel, float alpha, int32_t view);
void CustomiserEditor_Draw(CustomiserEditor* editor);
void CustomiserTextField_Draw(const CustomiserTextField* field, const float* point, const float* direction,
                              float alpha, const char* caption, int32_t view);
void CharacterMenu_UpdateBoxes(CharacterMenu* booth);
CharacterInstance* CharacterMenu_FindPadCharacter(CharacterMenu* booth);
