#pragma once

// Memory puzzles: a grid of cells lights up a sequence the operator must then
// pick in the same order with a cursor; a right sequence solves the puzzle.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

class KuboSpecial;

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
    // The stand and face points follow the placement from their offsets.
    void OnPlacementChanged() override;
    uint8_t Kind() const { return static_cast<uint8_t>(state & 0xF); }
    void SetKind(uint8_t kind) { state = (state & ~0xFu) | (kind & 0xFu); }
    uint8_t Length() const { return static_cast<uint8_t>((state >> 4) & 0xF); }
    int32_t Columns() const { return Kind() == kPuzzleSequence2 ? 2 : 3; }
    int32_t CursorCell() const { return cursorRow * Columns() + cursorColumn; }

    float gridMin[3] = {}, gridMax[3] = {}; // the whole grid: the first cell's box, x and y tripled
    float standPoint[3] = {};
    float facePoint[3] = {};
    float spare = 0.25f;
    float timer = 0.0f;
    // The points relative to the position in the puzzle's unturned frame.
    float standOffset[3] = {};
    float faceOffset[3] = {};
    uint32_t state = 0;
    uint16_t correctCells = 0;
    uint16_t litCells = 0;
    uint16_t groundYaw = 0, groundPitch = 0; // the ground at the stand point
    uint8_t cells[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8}; // sliding tiles: the tile each cell holds (255 none)
    int8_t sequence[4] = {};
    int8_t emptyCell = 8;  // sliding tiles: the cell without a tile
    int8_t step = -1;      // sliding tiles: the cell the moving tile goes to
    int8_t cursorColumn = 1, cursorRow = 1;
    int8_t moveSource = -1;    // sliding tiles: the cell the moving tile leaves
    uint8_t movingTile = 255;  // sliding tiles: the tile in motion
    int8_t soundStep = -1; // the shown step whose sound has played
};

constexpr uint8_t kPuzzleNoTile = 255;
// The probe result that means no ground: a stand point left there is placed again once the
// level's ground can be probed.
constexpr float kPuzzleNoGround = 2000000.0f;

class GizmoPuzzleManager : public GizmoManager {
public:
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 5; }
    void Draw(WorldInfo* level, float frameTime) override;
    // Stand points without ground are placed again once the ground can be probed; the points
    // follow the placement.
    void PostUpdate(WorldInfo* level, float frameTime) override;
    // The level's cell specials, looked up by name and hidden: the puzzles draw them.
    void BeginLoad(WorldInfo* level) override;
    void EndLoad(WorldInfo* level) override;
    // The bookcase samples join the level's sound list.
    void PreloadSounds(WorldInfo* level, int32_t, int32_t, int32_t) override;
    // No ghost of its own: a puzzle is accepted and nothing drawn.
    uint32_t DrawPreview(GizmoBase* gizmo, const float*, int32_t, int32_t, int32_t, float, int32_t, int32_t,
                         int32_t) override
    {
        return gizmo ? 1 : 0;
    }
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    // A copy of the template at the new placement, its points kept where they were beside it.
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX, uint16_t angleY,
                          uint16_t angleZ, int32_t root) override;

    // "Ac_1" to "Ac_9", "Ac_Target" and "Ac_Glow" (null when absent).
    KuboSpecial* cellSpecials[9] = {};
    KuboSpecial* targetSpecial = nullptr;
    KuboSpecial* glowSpecial = nullptr;
};

bool GizmoPuzzle_VehicleArea(WorldInfo* level);
extern int32_t gGizmoPuzzleType;

void GizPuzzle_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
GizmoManager* GizmoPuzzleManager_Create(WorldInfo* level);
void GizmoPuzzle_ResetProgress(WorldInfo* level, GizmoProgress* progress);
// One frame of a used sequence puzzle; false when the use ends (cancel, or solved).
bool GizmoPuzzle_Use(GizmoPuzzle* puzzle, const PuzzleInput& input, float frameTime);
// Ends a use: the next use shows the sequence again.
void GizmoPuzzle_EndUse(GizmoPuzzle* puzzle);
// How lit a cell is (0 to 0.75): the shown step's cell pulses, a right pick fades in over 0.2 s and
// stays lit (pulsing while complete), and every cell pulses while a wrong entry shows.
float GizmoPuzzle_CellLight(const GizmoPuzzle* puzzle, int32_t cell);
// The size of the cursor's target marker: 0 while the sequence shows, growing to 1 over the pause,
// 1 while waiting, pulsing between 0 and 2 on a wrong entry, shrinking to 0 while complete.
float GizmoPuzzle_TargetScale(const GizmoPuzzle* puzzle);
// Puts the stand point on the ground below it (5 units of probe, 50 in a vehicle area) with the
// ground's yaw and pitch, and takes the offsets again.
void GizmoPuzzle_PlaceStandPoint(WorldInfo* level, GizmoPuzzle* puzzle);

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
    bool animPending = false;          // the definition has the puzzle animation and it is not current yet
    bool heldCannotBeTakenOut = false; // the held item's type has "cannot_be_taken_out"
    bool netWaitForPuzzle = false;     // waiting in "NetWait" to start "GizPuzzle"
    float velocity[3] = {};            // set by the approach step
    PuzzleInput input;
    // The recorded use target of kind 34.
    GizmoPuzzle* useTarget = nullptr;
};

struct PuzzleUserHooks {
    int32_t puzzleAction = 97;
    // Actions in which a character is left alone.
    int32_t shrugAction = 144, lightUpAction = 153, waitingAction = 156;
};
extern PuzzleUserHooks gPuzzleUser;
// What the puzzle asks of the character a record stands for (a record without one answers no
// and none): whether its action allows use; putting the held item away at once; whether it
// uses no gizmo; the reach test that records the offered puzzle as use target of kind 34; taking
// out the best "book" item (with its animation in mode 2), true when one is held at once; the
// record of the player-controlled character of a slot in use (0-7), null otherwise.
bool PuzzleUser_ActionAllowsUse(PuzzleUser* c);
void PuzzleUser_PutAwayItem(PuzzleUser* c);
bool PuzzleUser_NotUsingGizmo(PuzzleUser* c);
void PuzzleUser_CheckUseReach(PuzzleUser* c, GizmoPuzzle* puzzle);
bool PuzzleUser_SelectBook(PuzzleUser* c, int32_t mode);
PuzzleUser* PuzzleUser_Player(int32_t slot);

struct HintRecord;
// The condition of "BOOKCASE_POS" and "BOOKCASE_NEG": a player at a puzzle, prompted to use it,
// with (POS) or without (NEG) a "book" item carried.
int32_t GizmoPuzzle_HintApplies(HintRecord* record);

// The offer, start and use of puzzles for one character, every frame.
void GizmoPuzzle_UpdateCharacter(WorldInfo* level, PuzzleUser* c, float frameTime);
// The movement of the "GizPuzzle" action: toward the stand point at 5 times the distance a second
// on x and z; 0 without a puzzle in use.
int32_t GizmoPuzzle_ApproachStep(PuzzleUser* c);
