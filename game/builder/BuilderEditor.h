#pragma once

// The level builder's run-time object: per-player builder state, the save
// hand-over with the framework's save system, the class table, the template
// lists and the link pool that ties placed pieces to what they rest on.

#include "gameapi/framework/FrameworkEvent.h"

#include <atomic>
#include <cstdint>

struct GizmoBase;
struct CharacterInstance;
struct BuilderPiece;
struct BuilderLevelRecord;

constexpr int32_t kBuilderPlayers = 2;
constexpr int32_t kBuilderClassCapacity = 32;
constexpr int32_t kBuilderLinkCount = 5000;
constexpr int32_t kBuilderObstacleGroups = 3;
constexpr int32_t kBuilderGroupGates = 10;
constexpr int32_t kBuilderCreatures = 16;
constexpr int32_t kBuilderMenuItems = 164;
constexpr uint32_t kBuilderEventMask = 0x1000;
constexpr uint8_t kBuilderRoaming = 1;

struct BuilderClassEntry {
    const char* name = nullptr;
    uint32_t mask = 0;
    uint16_t flags = 0;
};

// A doubly linked list of node pointers with its count.
struct BuilderPointerList {
    void* head = nullptr;
    void* tail = nullptr;
    int32_t count = 0;
};

// Plain node of the template and template-set lists.
struct BuilderListNode {
    BuilderListNode* next = nullptr;
    BuilderListNode* previous = nullptr;
    void* item = nullptr;
};

struct BuilderLink {
    GizmoBase* gizmo = nullptr;
    BuilderLink* next = nullptr;
    BuilderLink* partner = nullptr;
};

struct BuilderObstacleGroup {
    GizmoBase* gates[kBuilderGroupGates] = {};
    float timer = 0.0f;
    uint16_t sound[2] = {};
    uint8_t gateCount = 0;
    uint8_t nextGate = 0;
};

struct BuilderCreature {
    void* character = nullptr;
    int16_t typeId = -1;
    uint8_t flag = 0;
};

constexpr int32_t kBuilderCommands = 192;
constexpr int32_t kBuilderPageEntries = 32;
constexpr int32_t kBuilderHistory = 16;

// A page the player left: its id, cursor and the command remembered per
// wheel column (0xFFFF none).
struct BuilderPageMemory {
    int32_t pageId = 0;
    int32_t cursor = 0;
    uint16_t columns[8] = {};
};

class BuilderEditor : public IFrameworkEventListener {
public:
    BuilderEditor();
    ~BuilderEditor() override;
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;

    virtual int32_t GetAutoState() const { return autoState; }
    virtual uint8_t IsTutorialActive() const { return tutorialActive; }
    virtual int32_t GetTutorialNumber() const { return tutorialNumber; }
    virtual int32_t GetTutorialStep() const { return tutorialStep; }
    virtual uint8_t IsTutorialComplete() const { return tutorialComplete; }
    virtual uint8_t IsPremadeLevel() const { return isPremadeLevel; }
    virtual uint8_t IsPremadeLoaded() const { return premadeLoaded; }
    virtual int32_t GetPlayerState(int32_t player) const;

    // Menu and prompt state per player.
    uint8_t layoutShape[kBuilderPlayers][2] = {};
    uint8_t menuCommand[kBuilderPlayers] = {};
    uint8_t returnState[kBuilderPlayers] = {};
    uint8_t startSnapped[kBuilderPlayers] = {};
    float playerClock[kBuilderPlayers] = {};
    uint8_t playerClockRate[kBuilderPlayers] = {};
    const char* hintText[kBuilderPlayers] = {};
    float hintFade[kBuilderPlayers] = {};
    uint8_t hintVariant[kBuilderPlayers] = {};
    const char* promptText[kBuilderPlayers][4] = {}; // triangle, circle, square, cross
    uint8_t promptFlag[kBuilderPlayers][4] = {};

    // Play-run data.
    BuilderObstacleGroup obstacleGroups[kBuilderObstacleGroups];
    uint8_t activeGroup[kBuilderPlayers] = {255, 255};
    int32_t goalTotal = 0;
    int32_t goalCount = 0;
    GizmoBase* lastPiece[kBuilderPlayers] = {};

    // Cursor and selection per player.
    float cursorPosition[kBuilderPlayers][3] = {};
    uint16_t cursorYaw[kBuilderPlayers] = {};
    void* menuEntry[kBuilderPlayers] = {};
    void* copyEntry[kBuilderPlayers] = {};
    void* lastEntry[kBuilderPlayers] = {};
    uint8_t playerState[kBuilderPlayers] = {kBuilderRoaming, kBuilderRoaming};
    uint8_t menuSelection[kBuilderPlayers] = {255, 255};
    GizmoBase* targetGizmo[kBuilderPlayers] = {};
    BuilderPiece* targetPiece[kBuilderPlayers] = {};
    float savedPosition[kBuilderPlayers][3] = {};
    uint16_t targetYaw[kBuilderPlayers] = {};
    float adjustValue[kBuilderPlayers] = {};
    uint8_t editStarted[kBuilderPlayers] = {};
    GizmoBase* hoverGizmo[kBuilderPlayers] = {};
    float hoverFade[kBuilderPlayers][2] = {};
    float editRamp[kBuilderPlayers] = {};
    uint16_t menuOpenBits = 0;

    // Lists and editing state.
    BuilderClassEntry classes[kBuilderClassCapacity];
    int32_t classCount = 0;
    uint32_t classMask = 0;
    BuilderPointerList templateSets;
    BuilderPointerList templates;
    uint8_t supportMoved = 0;
    uint8_t changed = 0;
    uint8_t supportRestart = 0;
    uint8_t rebuildNeeded = 1;
    uint8_t layoutDirty = 0;
    int32_t levelBounds[4] = {-1, -1, -1, -1};

    // Link pool.
    BuilderLink linkPool[kBuilderLinkCount];
    BuilderLink* linkHead = nullptr;
    BuilderLink* linkFree = nullptr;
    int32_t linkCount = 0;

    // Save, load and undo.
    int32_t undoCount = 0;
    int32_t undoStep = 0;
    // The shared 2 x 2 maps of pieces without a base-map block.
    uint8_t defaultBaseMap[4] = {0, 0, 0, 0};
    uint8_t defaultHeightMap[4] = {3, 3, 3, 3};
    int32_t piecePosition = 0; // the merge pass's last matched position
    BuilderCreature creatures[kBuilderCreatures];
    int32_t creatureCount = 0;
    int32_t autoState = 0;
    int32_t loadStep = 0;
    int32_t loadError = 0;
    int32_t autoRequest = 0;
    float autoTimer = 0.0f;

    // Tutorial, hints and hand-over.
    uint8_t tutorialActive = 0;
    uint8_t tutorialComplete = 0;
    int32_t tutorialNumber = 0;
    int32_t tutorialStep = 0;
    float tutorialStepTime = 0.0f;
    uint8_t isPremadeLevel = 0;
    uint8_t premadeLoaded = 0;
    uint8_t groupsLoaded = 0;
    uint8_t levelRunning = 0;
    const char* hintMessage = nullptr;
    float hintTime = 0.0f;
    uint8_t tooManyCharacters = 0;
    uint8_t ageLineFull = 0;
    // Set by the game thread, cleared by whichever thread delivers the save
    // system's result: released by the clearing store, acquired by the waiter.
    std::atomic<uint8_t> loadPending{0};
    std::atomic<uint8_t> savePending{0};
    int32_t saveSlot = 0;
    void* saveBlock = nullptr;
    BuilderPointerList pendingList; // placed pieces: nodes {next, previous, gizmo}
    // The second player bit set: bit p while player p's terrain tool is pressed.
    uint16_t terrainToolBits = 0;
    // The last packed or unpacked level, for change detection: the data
    // section's length, the block's length with its checksum, and the data
    // checksum.
    uint32_t packedDataLength = 0;
    uint32_t packedBlockLength = 0;
    uint32_t packedDataChecksum = 0;
    // The level block and image buffers (null until a builder level sets them up).
    uint8_t* blockBuffer = nullptr;
    uint8_t* imageBuffer = nullptr;
    // The undo ring inside the edit block: snapshots oldest first (undoCount
    // of them, undoStep back from the newest is the level shown).
    uint8_t* editStart = nullptr;
    uint8_t* editWrite = nullptr;
    uint8_t* editEnd = nullptr;
    uint8_t* snapshots[50] = {};
    int32_t shownLength = -1;
    uint32_t shownChecksum = 0;

    // Menu pages per player: the page's layout of 3-byte entries {command,
    // column (0-7 wheel, 255 list), 1} and its count, the command
    // availability row, the cursor, the wheel's selection words, hover and
    // column rows, the anchor on screen, the page history and the palette
    // menu the list page shows.
    const uint8_t* menuLayout[kBuilderPlayers] = {};
    int32_t menuCount[kBuilderPlayers] = {};
    uint8_t available[kBuilderPlayers][kBuilderCommands] = {};
    int32_t pageCursor[kBuilderPlayers] = {};
    int32_t wheelSelection[kBuilderPlayers][3] = {};
    int32_t wheelHover[kBuilderPlayers] = {};
    int32_t wheelRows[kBuilderPlayers][8] = {};
    float menuAnchor[kBuilderPlayers][3] = {};
    uint8_t pageScratch[kBuilderPlayers][3 * kBuilderPageEntries] = {};
    BuilderPageMemory history[kBuilderPlayers][kBuilderHistory] = {};
    int32_t historyCount[kBuilderPlayers] = {};
    uint8_t paletteMenu[kBuilderPlayers] = {};
    // The builder's one-time hints already shown (bit n: milestone n).
    uint32_t milestones = 0;
    // The level's capacity meter (0-100) and its character and age-line counts.
    int32_t capacity = 0;
    int32_t characterCount = 0;
    int32_t ageLineCount = 0;
    // The build action per player: the piece it placed, the piece the player
    // holds once it ends (null: none) and whether that is a race's finish;
    // the race-finish hand-back bits (bit p); the base-plate occupancy map
    // (bit x of row z, plate cells 0-15).
    GizmoBase* placedPiece[kBuilderPlayers] = {};
    GizmoBase* nextPiece[kBuilderPlayers] = {};
    uint8_t raceFinish[kBuilderPlayers] = {};
    uint16_t raceFinishBits = 0;
    uint16_t plateRows[16] = {};
    // Bit p: player p finished the route of the race it builds.
    uint16_t routeFinishedBits = 0;
    // How long each held bit has been down, per player, for the adjusting
    // states' auto-repeat (negative: up).
    float heldTime[kBuilderPlayers][10] = {{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                                          {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}};
    // The resting-height cache (empty while its gizmo is null) and the
    // support pass's cursor into the placed-piece list.
    GizmoBase* restGizmo = nullptr;
    float restPosition[3] = {};
    uint16_t restYaw = 0;
    int32_t restFlags = 0;
    int32_t restResult = 0;
    void* supportCursor = nullptr;
    // Set when a test play starts from build mode: the next start in build
    // mode reloads the snapshot shown before it.
    uint8_t restoreAfterTest = 0;
    // The naming keyboard per player: the field (always terminated), its
    // length (20 a level name, 6 a code), the cursor, set while select is
    // refused; and the direction repeat timers (left, right, up, down) the
    // keyboard and the wheels share.
    char keyboardField[kBuilderPlayers][21] = {};
    uint8_t keyboardLength[kBuilderPlayers] = {};
    int8_t keyboardCursor[kBuilderPlayers] = {};
    uint8_t keyboardNoSelect[kBuilderPlayers] = {};
    float pageRepeat[kBuilderPlayers][4] = {};
    // The radial selector per player: highlighted, last stick and open
    // directions (-1 none), the selected filtered entry, each direction's
    // 1-based cycle position, the move and hold timers, and the selection
    // word the menus read (-1 with nothing highlighted).
    struct Radial {
        int8_t highlighted = -1;
        int8_t lastStick = -1;
        int8_t open = -1;
        int16_t selected = -1;
        uint8_t cycle[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        float moveTimer = -0.05f;
        float holdTimer = -1.0f;
        int32_t selection = -1;
    } radial[kBuilderPlayers];
    // The stud-requirement pads: blue total, blue on-count, green total,
    // green on-count (the totals set at the level start, the on-counts each frame).
    int16_t studPads[4] = {};
};

extern BuilderEditor* theBuilderEditor;

// The class-mask globals the per-player update tests pieces against.
struct BuilderClassMasks {
    uint32_t basePlates = 0;
    uint32_t terrain = 0;
    uint32_t creatures = 0;
    uint32_t playerItems = 0;
    uint32_t director = 0;
    uint32_t propsAndMechanical = 0;
};
extern BuilderClassMasks gBuilderClassMasks;

// A new node for the item at the list's tail (false without memory), and
// a node taken out of its list (not freed).
bool Builder_ListAppend(BuilderPointerList& list, void* item);
// Frees every node of the list and clears its words.
void Builder_FreeList(BuilderPointerList& list);
void Builder_ListUnlink(BuilderPointerList& list, BuilderListNode* node);

// Puts every link node back on the free list, in pool order.
void Builder_ResetLinkPool(BuilderEditor* builder);
// Level unload: links, running flag, hint and the placed-piece list.
void Builder_ResetLevelData(BuilderEditor* builder);

// Class table.
void Builder_RegisterClass(BuilderEditor* builder, const char* name, uint32_t mask, uint16_t flags);
uint32_t Builder_FindClass(const BuilderEditor* builder, const char* name);
// The class mask of a "builder_ability" name (0 when unknown): the builder's
// classes, or its start-up classes before the builder exists.
uint32_t BuilderAbility_BitByName(const char* name);
// The builder class word of the character's definition (0: an ordinary character).
uint32_t Builder_CharacterClassWord(const CharacterInstance* character);
// The start-up classes, in their fixed order, and the masks beside them.
void Builder_RegisterStartupClasses(BuilderEditor* builder);





