#pragma once

// The hint system: one short on-screen tip at a time. The records are the
// ability prompts (one per row of the prompt table) and record 0, the slot a
// hint gizmo borrows; "done" marks travel in the save record's hint words.
// Each frame the update picks at most one pending record whose situation
// holds, fades the display and ends the hint when its duration is over.

#include <cstdint>

class GizmoHint;
struct HintRecord;

using HintCondition = int32_t (*)(HintRecord* record);
using HintDrawCallback = void (*)(HintRecord* record, int32_t style);

// Record options.
constexpr uint8_t kHintShowOnce = 0x1;
constexpr uint8_t kHintRestrictedOk = 0x4;
constexpr uint8_t kHintCentred = 0x8;

// Record states.
constexpr uint8_t kHintPending = 0;
constexpr uint8_t kHintDone = 1;
constexpr uint8_t kHintOff = 2;

struct HintRecord {
    const char* name;
    const char* text;
    HintCondition condition;
    int16_t id;       // 0: the gizmo slot while free
    uint8_t options;
    int8_t colour;    // -1: a random colour at each show
    float duration;   // 0: until replaced
    float repeatDelay;
    uint16_t showCount;
    uint8_t state;
    float cooldown;
    GizmoHint* gizmo;
};

// One row of the ability prompt table.
struct HintPromptRow {
    int32_t id;
    const char* name;
    HintCondition handler;
    int32_t flag; // 0: the hint starts off
};

struct HintSystem {
    HintDrawCallback draw = nullptr;
    HintRecord* records = nullptr;
    int32_t count = 0;
    HintRecord* current = nullptr;
    uint8_t lastColour = 2;
    uint32_t* doneBits = nullptr;
    int32_t doneWords = 0;
    float timer = 0.0f;
    float alpha = 0.0f;
};
extern HintSystem gHints;

// The ids of the two tag hints (-1 until the prompt set-up fills them) and
// the take-over code's tag counter, which enabling a tag hint clears.
extern int32_t gHintTagFirstId, gHintTagSecondId;
extern int32_t gTagCounter;

// The two game-wide hold words: non-zero keeps new hints from being chosen.
extern int32_t gHintHoldWords[2];

// The five hint colours.
extern const uint8_t kHintColours[5][3];

// Set-up and reset.
HintRecord* Hint_BuildRecords(uint8_t** cursor, int32_t count, const HintPromptRow* table);
void Hint_Setup(HintDrawCallback draw, uint32_t* doneBits, int32_t words);
void Hint_LoadDoneBits();
void Hint_ResetProgress();
void Hint_ResetDisplay();
void Hint_ClearAlpha();

// Lookups and queries.
HintRecord* Hint_FindById(int32_t id);
HintRecord* Hint_FindByName(const char* name, int32_t pointerFirst);
uint8_t Hint_GetState(const HintRecord* record);
uint8_t Hint_GetStateByName(const char* name);
int32_t Hint_IsAvailable(const char* name);
int32_t Hint_GetCurrentId();

// State changes.
void Hint_MarkSeen(int32_t id);
// Makes a seen hint showable again (its done bit cleared); -1 and unknown ids are ignored.
void Hint_ResetSeen(int32_t id);
void Hint_MarkRecordSeen(HintRecord* record);
void Hint_CompleteById(int32_t id);
void Hint_EnableById(int32_t id);
void Hint_Enable(HintRecord* record, int32_t ignoreDone);
void Hint_EnableByName(const char* name, int32_t first);

// The gizmo slot.
int32_t Hint_RegisterGizmo(GizmoHint* gizmo);
void Hint_ForgetGizmo(GizmoHint* gizmo);

// Selection, timing and display.
void Hint_Update(float dt);
void Hint_Show(HintRecord* record, int32_t force, int32_t ignoreDone);
void Hint_ShowById(int32_t id, int32_t force, int32_t ignoreDone);
void Hint_ShowByIdDirect(int32_t id, int32_t force, int32_t ignoreDone);
void Hint_ShowByName(const char* name, int32_t force, int32_t ignoreDone);
void Hint_Dismiss();
void Hint_Draw(int32_t style);
float Hint_GetDrawAlpha();
void Hint_DefaultDraw(HintRecord* record, int32_t style);

