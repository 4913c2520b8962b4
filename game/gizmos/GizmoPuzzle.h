#pragma once

// Memory puzzles: a grid of cells lights up a sequence the operator must then
// pick in the same order with a cursor; a right sequence solves the puzzle.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

enum PuzzleKind : uint8_t { kPuzzleSlidingTiles, kPuzzleSequence3, kPuzzleSequence2 };

constexpr uint32_t kPuzzleSolved = 1u << 8;
constexpr uint32_t kPuzzleEntryComplete = 1u << 9;
constexpr uint32_t kPuzzleWrongEntry = 1u << 10;
constexpr uint32_t kPuzzleShowing = 1u << 11;
constexpr uint32_t kPuzzleComplete = 1u << 12;
constexpr uint32_t kPuzzlePaused = 1u << 13;

// One frame's pad of the operator: select, cancel and the directions pressed this frame.
struct PuzzleInput {
    bool select = false, cancel = false;
    bool up = false, right = false, down = false, left = false;
};

class GizmoPuzzle : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return 1; }
    uint32_t GetOutput(int32_t index, int32_t) override { return index == 0 && (state & kPuzzleSolved) ? 1 : 0; }
    const char* GetOutputName(int32_t index) override { return index == 0 ? "Solved" : nullptr; }
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    uint8_t Kind() const { return static_cast<uint8_t>(state & 0xF); }
    void SetKind(uint8_t kind) { state = (state & ~0xFu) | (kind & 0xFu); }
    uint8_t Length() const { return static_cast<uint8_t>((state >> 4) & 0xF); }
    int32_t Columns() const { return Kind() == kPuzzleSequence2 ? 2 : 3; }
    int32_t CursorCell() const { return cursorRow * Columns() + cursorColumn; }

    float standPoint[3] = {};
    float facePoint[3] = {};
    float spare = 0.25f;
    float timer = 0.0f;
    uint32_t state = 0;
    uint16_t correctCells = 0;
    uint16_t litCells = 0;
    uint8_t cells[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    int8_t sequence[4] = {};
    int8_t step = -1;
    int8_t cursorColumn = 1, cursorRow = 1;
    int8_t soundStep = -1; // the shown step whose sound has played
};

class GizmoPuzzleManager : public GizmoManager {
public:
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 5; }
    void EndLoad(WorldInfo* level) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
};

struct GizmoPuzzleHooks {
    uint16_t (*random)();
    void (*playSound)(int32_t sound, const float* position);
};
extern GizmoPuzzleHooks gGizmoPuzzle;
extern int32_t gGizmoPuzzleType;

void GizPuzzle_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
GizmoManager* GizmoPuzzleManager_Create(WorldInfo* level);
void GizmoPuzzle_ResetProgress(WorldInfo* level, GizmoProgress* progress);
// One frame of a used sequence puzzle; false when the use ends (cancel, or solved).
bool GizmoPuzzle_Use(GizmoPuzzle* puzzle, const PuzzleInput& input, float frameTime);
// Ends a use: the next use shows the sequence again.
void GizmoPuzzle_EndUse(GizmoPuzzle* puzzle);

// What using a puzzle reads and writes of a character; the character code
// fills it and takes back what changed.
struct PuzzleUser {
    void* character = nullptr;
    int32_t actionId = -1;
    GizmoPuzzle* puzzle = nullptr; // the puzzle in use
    float actionTimer = 0.0f;
    float feet[3] = {};
    float size = 0.2f;
    uint16_t facing = 0;
    bool lockFacing = false;
    bool active = true;
    bool atPuzzle = false;  // this frame's at-a-puzzle mark
    bool usePrompt = false; // read by the puzzle hints
    bool carriesBook = false;
    bool holdsBook = false;
    bool usePressed = false;
    PuzzleInput input;
    // The recorded use target of kind 34.
    GizmoPuzzle* useTarget = nullptr;
};

struct PuzzleUserHooks {
    int32_t puzzleAction = 97;
    bool (*notUsingGizmo)(PuzzleUser* c);
    // The reach test that records the offered puzzle as use target of kind 34.
    void (*checkUseReach)(PuzzleUser* c, GizmoPuzzle* puzzle);
    // Takes out the best "book" item (with its animation in mode 2); true when one is held at once.
    bool (*selectBook)(PuzzleUser* c, int32_t mode);
    // Another player character is using this puzzle.
    bool (*usedByOtherPlayer)(PuzzleUser* c, GizmoPuzzle* puzzle);
    void (*cameraBlend)(PuzzleUser* c, float seconds);
    // The player-controlled character of a slot in use (0-7), null otherwise.
    PuzzleUser* (*player)(int32_t slot);
};
extern PuzzleUserHooks gPuzzleUser;

struct HintRecord;
// The condition of "BOOKCASE_POS" and "BOOKCASE_NEG": a player at a puzzle, prompted to use it,
// with (POS) or without (NEG) a "book" item carried.
int32_t GizmoPuzzle_HintApplies(HintRecord* record);

// The offer, start and use of puzzles for one character, every frame.
void GizmoPuzzle_UpdateCharacter(WorldInfo* level, PuzzleUser* c, float frameTime);
