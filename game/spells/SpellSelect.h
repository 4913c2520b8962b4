#pragma once

// A selection of choosable items on a wheel of eight sectors, per player slot:
// stepping to the next usable sector, the stick's choice of a sector, cycling
// a crowded sector, remembered selections per key, the layout of a sector's
// items, and the Choose action that opens the wheel while the button is held.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

constexpr int32_t kSelectGroups = 8;
constexpr int32_t kSelectItems = 256;
constexpr int32_t kSelectMemories = 16;

struct SelectEntry {
    uint8_t id = 0;
    uint8_t group = 0; // 0-7
    uint8_t state = 0; // 1 or 2 usable
};

struct SelectItemDef {
    const char* iconName = nullptr;
    const char* secondName = nullptr;
    const char* nameKey = nullptr;
    uint32_t word = 0;
    const char* helpKey = nullptr;
    uint8_t textsResolved = 0;
    uint8_t noHelp = 0;
    const char* nameText = nullptr; // resolved
    const char* helpText = nullptr;
};

struct SelectMemory {
    uint16_t key = 0;
    uint16_t current = 0;
    uint16_t ids[kSelectGroups] = {};
};

struct SpellSelectState {
    const SelectEntry* shared = nullptr;
    uint8_t sharedCount = 0;
    const SelectEntry* lists[2] = {};
    uint8_t counts[2] = {};
    int32_t current[2] = {-1, -1};
    int32_t pending[2] = {-1, -1};
    int32_t counters[2][kSelectGroups] = {};
    int32_t group[2] = {-1, -1};
    float shown[2] = {};
    int32_t lastDirection[2] = {-1, -1};
    float fade[2] = {};
    float sectorFade[2][kSelectGroups] = {};
    float stepTimer[2] = {};
    void* itemHandles[3][kSelectItems] = {};
    void* wheelObjects[2] = {};
    SelectItemDef* items = nullptr;
    int32_t itemCount = 0;
    float itemScale = 1.35f;
    float wheelScale = 1.0f;
    float scales[2] = {1.0f, 1.0f};
    float showTime = 0.5f;
    SelectMemory memories[2][kSelectMemories];
    int32_t memoryCounts[2] = {};
    uint8_t buttonStepping = 0;
    uint8_t throb[kSelectGroups] = {}; // sectors that pulse on the wheel
    float openAmount[2] = {};          // how far each player's wheel is open
};
// The game's spell selection (set by the game layer; null: none), and the
// game's callback when a script sets a character's chooser id (null: none).
extern SpellSelectState* gSpellSelect;
extern void (*gAIChooserCallback)(CharacterInstance* character);

void SpellSelect_Reset(SpellSelectState* s);
void SpellSelect_SetList(SpellSelectState* s, int32_t slot, const SelectEntry* list, int32_t count);
void SpellSelect_Set(SpellSelectState* s, int32_t slot, int32_t group);
void SpellSelect_Next(SpellSelectState* s, int32_t slot);
void SpellSelect_Prev(SpellSelectState* s, int32_t slot);
int32_t SpellSelect_IsCurrentUsable(const SpellSelectState* s, int32_t slot);
int32_t SpellSelect_IsGroupUsable(const SpellSelectState* s, int32_t slot, int32_t group);
int32_t SpellSelect_HasMultipleUsableGroups(const SpellSelectState* s, int32_t slot);
int32_t SpellSelect_CurrentId(const SpellSelectState* s, int32_t slot);
void* SpellSelect_ItemHandles(const SpellSelectState* s, int32_t id);
// 1 when stored (a seventeenth key for a slot is not).
int32_t SpellSelect_Remember(SpellSelectState* s, int32_t slot, uint16_t key);
int32_t SpellSelect_FindMemory(const SpellSelectState* s, int32_t slot, uint16_t key, SelectMemory* out);
// Resolves every definition's texts once (the key itself when the bank has
// none) and finds its icon and second objects in the scene (definition i is item id i).
void SpellSelect_LoadItems(SpellSelectState* s, void* scene = nullptr);
// Finds the wheel's two background objects.
void SpellSelect_LoadWheelObjects(SpellSelectState* s, void* scene, const char* name, const char* secondName);
// A sector's throb on or off; indices outside 0-7 change nothing.
void SpellSelect_SetThrob(SpellSelectState* s, int32_t index, int32_t on);

// 1 when the selection changed this frame.
int32_t SpellWheel_UpdateInput(SpellSelectState* s, GamePadState* pad, int32_t slot);
void SpellWheel_Layout(const SpellSelectState* s, int32_t count, int32_t* columns, int32_t* rows, int32_t fixedColumns,
                       int32_t fixedRows);
// The wheel of a slot at a screen point: its background, then each sector's
// items laid out in a grid (the chosen one of a crowded sector larger, the
// current sector's name text beneath), all at the player's fade times alpha.
void SpellWheel_Draw(const SpellSelectState* s, int32_t slot, float x, float y, float scale, float alpha);
// One item's icon (its first object) at a point, scale and alpha.
void SpellWheel_DrawItem(const SpellSelectState* s, int32_t id, float x, float y, float scale, float alpha);
// Clears both players' sector alphas and open amounts (at area start).
void SpellWheel_ResetDisplay();

void Character_UpdateChoose(CharacterInstance* character, GamePadState* pad);
// A press that closed a menu neither steps nor opens the wheel (null: both players).
void Players_SuppressChooseTap(CharacterInstance* character);

// The Choose action's ids, animations and button masks (set with the action
// and animation tables), and the wheel's scene objects and drawer, which the
// game gives none of yet (empty: nothing found, nothing drawn). The choose
// button is the character's second tap control (its held bit, hold timer and
// tap mark); the blocking menu page, plain play and the builder mode are read
// directly.
struct ChooseServices {
    int16_t chooseAction = -1;
    int16_t alterEgoAction = -1;
    int16_t idleAnim = -1, chooseAnim = -1, swimChooseAnim = -1;
    // Pad masks: the wheel's select button, previous/next, the alternative pair, the choose button.
    uint32_t selectMask = 0, prevMask = 0, nextMask = 0, altPrevMask = 0, altNextMask = 0;
    uint8_t alternativeStepping = 0;
    uint8_t alternativeLayout = 0;
    // A named object of the scene (the level's named positions, then its specials); null none.
    void* (*findObject)(void* scene, const char* name) = nullptr;
    // The wheel's drawing: an object (icon or background) and a text at a screen point.
    void (*drawObject)(void* object, float x, float y, float scale, float alpha) = nullptr;
    void (*drawText)(const char* text, float x, float y, float scale, float alpha) = nullptr;
};
extern ChooseServices gChooseServices;

// How far the Choose action opens a wheel: its open amount grows to this.
constexpr float kWheelOpenMax = 0.5f;
constexpr int32_t kChooseStepSound = 68;
constexpr int32_t kChooseRefuseSound = 71;
