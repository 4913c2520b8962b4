#pragma once

// The status screen while it runs: the state filled at the begin, the step
// from page to page, the frame's update (input, the current page, the award
// lift, the players' pad rumble), the draw around the pages, the closing
// modes and the name slots.

#include "game/hud/StatusPages.h"

#include <cstdint>

struct AreaRecord;

// A player's rumble: the strength fades out over the time left of the duration;
// a count restarts it that many more times.
struct StatusRumble {
    float strength = 0.0f;
    float time = 0.0f;
    float duration = 0.0f;
    float extra = 0.0f;
    uint8_t count = 0;
};

struct StatusState {
    int32_t hookWord = 0; // the state's first word, the one the pre-begin hook clears
    // The finished area.
    int16_t area = -1; // -1 none
    const AreaRecord* areaRecord = nullptr;
    const void* chapterRecord = nullptr;
    int16_t nextLevel = -1;
    int16_t nextArea = -1;
    uint8_t chapter = 0;
    uint8_t nextChapter = 0;
    // Results.
    float studTotal = 0.0f;
    float studCount = 0.0f;
    float studTarget = 0.0f;
    float percentage = 0.0f;
    float oldBest = 0.0f;
    float newTime = 0.0f;
    float levelTimer = 0.0f;
    uint64_t studWords[2] = {};
    int32_t challengePoints = 0;
    // Players.
    int16_t character[2] = {-1, -1};
    uint8_t active[2] = {};
    int32_t playerCount = 0;
    StatusRumble rumble[2];
    uint32_t flags = 0;
    uint8_t mode = 0;       // 0 level, 1 and 2 challenge kinds
    uint8_t argument = 255; // 255 a normal end
    uint8_t firstCompletion = 0;
    uint8_t engineMode = 0; // the engine's mode byte: the screen leaves for the first special level
    int32_t goldBricksAtBegin = 0;
    // The page sequence.
    StatusSequence sequence;
    int8_t index = -1;
    StatusPage* previous = nullptr;
    StatusPage* current = nullptr;
    StatusPage* next = nullptr;
    // The frame around the pages.
    float iconHeight = 0.745f;
    float awardTransition = 0.0f;
    uint8_t pageDone = 0; // a page sets it on the frame it finishes
    int32_t option = 0;   // the closing menu's selection
    int32_t chosenOption = 0; // the option the continue menu chose
    const StatusPage* awardPage = nullptr;
    int32_t awardState = -1;
    float hudAlpha = 1.0f;
    float barValue = 0.0f; // the stud bar's fill, 0 .. 100
    // The character-unlock page's character (-1 none), taken once per page.
    int32_t unlockedCharacter = -1;
    uint8_t unlockTaken = 0;
    // The closing modes.
    int32_t statusMode = 0;
    float closingTimer = 0.0f;
    uint8_t musicFading = 0;
    uint8_t closed = 0;
};
extern StatusState gStatusState;

// 1 when the player's own pad record asks for accept (0), left (1) or right (2) this frame.
int32_t StatusScreen_Pressed(int32_t player, int32_t button);

// From the level end: nothing while no page data is configured; fills the
// state, builds the page sequence and moves to its first page.
void StatusScreen_Begin(const void* finished, uint8_t argument);
// A page is finished: the next page of the sequence that the table carries
// becomes current (page 10 once the sequence is exhausted).
void StatusScreen_Advance(StatusState* state);
void StatusHud_Update();
void StatusHud_Draw(const void* textRecord);

// After the closing menu: the first special level in the engine's mode, else
// the next level the rules give; a still is asked for to cover the load.
void StatusScreen_ChooseNextLevel(int32_t replay);

// For one player or every one (-1).
void StatusScreen_AddRumble(int32_t player, float strength, float duration, int32_t count);
// One frame of a rumble envelope; answers the pad level 0..255.
int32_t StatusScreen_UpdateRumble(StatusRumble* rumble, float dt, int32_t* on);
void StatusScreen_NoteAwardPage(StatusState* state);
// Adds the frame time (none while page handlers run without time) to the
// page's time; 1 once it has reached the page's duration.
int32_t StatusScreen_PageTimer(StatusPage* page);
// The award icon's scale at a time of a page of a duration (0 after it).
float StatusScreen_AwardIconScale(float time, float duration);
// The player icons' factor for the current page's code and time.
float StatusScreen_IconFactor(int32_t code, float time, float duration);

struct StatusNames {
    char current[32] = {};
    char previous[32] = {};
    char next[32] = {};
    StatusPage* table = nullptr;
};
StatusNames* StatusScreen_GetNameSlot();
// The current name becomes the previous one; texts are cut to 31 characters.
void StatusScreen_PushName(const char* text);
void StatusScreen_SetNextName(const char* text);
void StatusScreen_SetMode(int32_t mode);
int32_t StatusScreen_GetMode();

// The closing menu's lines (text ids; up to two) and how they sit.
struct StatusOptions {
    int32_t ids[2] = {-1, -1};
    int32_t count = 0;
    uint8_t locked[2] = {}; // a finished chapter's locked line, in red
    uint8_t lowered = 0;    // from 0.49 (a chapter's entry area after a first completion)
};
constexpr int32_t kStatusOptionQuitHubConfirm = 43, kStatusOptionQuitStory = 54, kStatusOptionContinueStory = 59,
                  kStatusOptionFinishStory = 63, kStatusOptionQuitToHub = 40, kStatusOptionFinalLocked = 68;
constexpr uint32_t kStatusHighlight = 0xFFDF00u, kStatusDim = 0xA0A0A0u, kStatusWhite = 0xFFFFFFu,
                   kStatusRed = 0xFF2020u;
void StatusScreen_DrawOptions(const StatusOptions* options, int32_t selected, float alpha);
// "%d/%d" of a count (the total left out when negative) at a point.
void StatusScreen_PrintCount(int32_t value, int32_t total, float x, float y, int32_t unused, float size,
                             uint32_t colour);
// A text in an outline box.
void StatusScreen_PrintBox(const char* text, int32_t unused, float x, float y, float size, uint32_t colour,
                           int32_t style);

// The status screen's pieces: scene objects that burst into studs flying to
// the stud counter, and bob along one axis while shown.
constexpr int32_t kStatusPieces = 16;
constexpr int32_t kStatusStudsPerPiece = 5;
struct StatusPiece {
    float position[3] = {};
    uint8_t active = 0;
    uint8_t axis = 1; // the animation byte: 0 x, 1 y, 2 z
    float time = 0.0f; // 0 .. 1 through its bob
    void* object = nullptr;
};
struct StatusPieces {
    StatusPiece pieces[kStatusPieces];
    float counter[3] = {}; // where the studs fly to
};
extern StatusPieces gStatusPieces;
struct StatusPieceServices {
    // The stud object of a piece kind the studs show (null: none).
    const struct WorldTextObject* (*studObject)(int32_t kind) = nullptr;
    void (*startEffect)(const float* position) = nullptr;
    void (*collectSound)(const float* position) = nullptr;
    void (*drawPiece)(void* object, const float* position) = nullptr;
};
extern StatusPieceServices gStatusPieceServices;
// Five studs from each of the first count active pieces to the counter;
// with ten or more pieces the first ten also start an effect. Answers the
// studs sent (a full world-text pool drops the rest).
int32_t StatusScreen_BurstPieces(int32_t count, int32_t kind);
// A stud reached the counter: the active players' pads bump and the collect
// sound plays there.
void StatusScreen_PieceArrived(struct WorldTextEntry* entry);
void StatusScreen_DrawPieces();
// The status screen entry: the status page waiting to be shown is begun on the current world.
void StatusScreen_Enter();
