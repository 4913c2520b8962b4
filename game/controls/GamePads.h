#pragma once

// The game's pad slots: per controller port (and spare ones characters hold) the engine pad record
// read, the buttons held and pressed this frame and the eight-way directions of both sticks.

#include <array>
#include <cstdint>

struct RyPadRecord;

struct PadTimers {
    int32_t word1 = 0;
    float timer1 = 0.0f;
    int32_t word2 = 0;
    float timer2 = 0.0f;
    uint32_t frames = 0;
};

// The engine's pad record as the control step reads it: the stick bytes,
// 0..255 with 127.5 the centre.
struct EnginePadSticks {
    uint8_t stickX = 128;
    uint8_t stickY = 128;
};

// Direction buttons of the held word.
constexpr uint32_t kPadUp = 0x1000;
constexpr uint32_t kPadRight = 0x2000;
constexpr uint32_t kPadDown = 0x4000;
constexpr uint32_t kPadLeft = 0x8000;
// Bits of the previous-angle word above the angle.
constexpr uint32_t kPadDirectionChanged = 0x80000;
constexpr uint32_t kPadSpeedChanged = 0x400000;

// A pad slot: the pad or AI control request of a character. The character control code's fields come
// first; the pad layer's own follow.
struct GamePadState {
    uint32_t words[2] = {}; // words[1]: buttons held (+4)
    uint32_t requested = 0; // buttons pressed (+8)
    uint8_t spare0[25] = {};
    uint8_t inputKind = 0;   // +37: 1 direction buttons or AI, 2 analog stick
    uint16_t stickAngle = 0; // +38, relative to the character's camera
    float stickMagnitude = 0.0f; // +40, the requested speed
    float dirX = 0.0f;       // +44
    float dirZ = 0.0f;       // +48
    float lastMovingSpeed = 0.0f; // +52
    float previousSpeed = 0.0f;   // +56
    float turnRate = 0.0f;        // +60
    uint8_t spare1[20] = {};
    uint32_t mirror = 0;          // +84
    uint32_t previousAngle = 0;   // +88: the angle, kPadDirectionChanged, kPadSpeedChanged
    uint32_t stickHeld = 0;
    uint32_t flags = 0; // bit 0 allocated, bit 3 cleared on hand-over, bit 16 owned by a character; bits 18 and 20 action requests
    const EnginePadSticks* enginePad = nullptr; // the engine pad, null without a controller
    // The pad layer's fields.
    RyPadRecord* engineRecord = nullptr; // the engine pad record read (null: no pad)
    uint32_t leftDirections = 0;
    uint32_t leftNew = 0;
    uint32_t leftPrevious = 0;
    uint32_t rightDirections = 0;
    uint32_t rightNew = 0;
    uint32_t rightPrevious = 0;
    uint8_t active = 0;
    uint8_t stickMode = 0; // 1: the wide spin limit
    PadTimers timers;
    float previousMagnitude = 0.0f;
    float handOverFloat = 0.0f;
    const float* lookAtPoint = nullptr; // the point the character is told to face; null none
    // What a vehicle reads of a pad that no controller drives: set by the control step of an
    // AI character, which steers by the sticks and keeps to the speed limit.
    uint8_t valid = 0;
    float aiSpeedLimit = 0.0f;
    float stickX = 0.0f; // steer, -1..1, right positive
    float stickY = 0.0f; // throttle, -1..1, forward positive
};
using GamePadSlot = GamePadState;

constexpr int32_t kGamePadSlots = 64;
constexpr uint32_t kPadSlotAllocated = 0x1;
constexpr uint32_t kPadSlotHandOverBit = 0x8;


// The button mask words the game tests, from word 1; word 19 follows the menu-accept choice.
constexpr int32_t kPadMaskWords = 21;
// The words at start-up, before the control defaults and menus change them.
inline constexpr std::array<uint32_t, kPadMaskWords> kPadMasksAtStart = {
    0, 0x800, 0x40, 0x80, 0x20, 0x10, 0x5, 0xA, 0x1000, 0x4000, 0x8000,
    0x2000, 0x850, 0x100, 0x4, 0x1, 0x8, 0x2, 0x8, 0x40, 0x10};
extern std::array<uint32_t, kPadMaskWords> gPadMasks;

extern GamePadState* gGamePads;

// Takes the 64 slots from the cursor (aligned to 16), zero-filled; port 0's slot reads engine pad 0.
// False, nothing taken, when they do not fit.
bool GamePads_InitFrom(uint8_t** cursor, uint8_t* end);
// The first free slot, now allocated; null when all 64 are taken.
GamePadState* GamePad_AllocSlot();
inline GamePadState* GamePadState_Alloc() { return GamePad_AllocSlot(); }
// Copies the slot across; the source keeps no buttons, stick strength or hand-over bit.
void GamePad_HandOver(GamePadState* from, GamePadState* to);
// The eight-way mask of one stick's bytes (0..255, 127.5 centre, y growing downwards).
uint32_t GamePad_StickMask(uint8_t x, uint8_t y);
// Sets a stick's directions, the new ones and the previous ones.
void GamePad_SetDirections(uint32_t mask, uint32_t* directions, uint32_t* fresh, uint32_t* previous);
// 1 when the stick has just been pushed or released or has turned by more than 45 degrees.
int32_t GamePad_StickChanged(const GamePadState* slot);
inline int32_t GamePadState_DirectionChanged(const GamePadState* slot) { return GamePad_StickChanged(slot); }
void PadTimers_Reset(PadTimers* timers);
void PadTimers_Update(PadTimers* timers);
// For every framework port: no engine pad, not read, not allocated; then port 0's slot reads engine pad 0.
void GamePads_Reset();
// Back to no slots (tests).
void GamePads_Clear();

// The layer's read globals: the one-shot full-read flag (menus and the world map set it), the last
// fully read engine pad and the second level read fully besides the title level.
struct GamePadGlobals {
    int32_t fullReadOnce = 0;
    RyPadRecord* lastActive = nullptr;
    const struct LevelRecord* fullReadLevel = nullptr;
};
extern GamePadGlobals gGamePadGlobals;

// Reads port i's slot: 0 no pad, 1 ignored, 2 read fully, 3 Start only.
int32_t GamePad_Read(int32_t port);
// Every framework port, then the one-shot flag cleared.
void GamePads_ReadAll();
// Reads again only the ports whose slot is active (a full read has set it).
void GamePads_RefreshActivePlayers();

// Rumble requests go to the engine's rumble entry, which does nothing; the requests are kept as the
// interface (tests point the entry at a recorder).
using PadRumbleEntry = void (*)(RyPadRecord* pad, float seconds, int32_t level, int32_t zero, float strength);
extern PadRumbleEntry gPadRumble;
void GamePad_RumbleFrames(RyPadRecord* pad, int32_t frames);
void GamePad_RumbleSeconds(RyPadRecord* pad, float seconds);
void GamePad_RumbleStrength(RyPadRecord* pad, float strength);
// To the pad of every player slot whose character is player-controlled and has one.
void GamePad_RumbleAllPlayers(float strength, float seconds, int32_t frames);

// Players 0 and 1's stick history: the last and previous stick angles and magnitudes.
struct PadStickHistory {
    uint16_t lastAngle = 0;
    uint16_t previousAngle = 0;
    float lastMagnitude = 0.0f;
    float previousMagnitude = 0.0f;
};
extern PadStickHistory gPadStickHistory[2];
struct CharacterInstance;
// Turns per second of a steady spin of player 0's or 1's stick; 0 otherwise.
float GamePad_StickSpinRate(const CharacterInstance* character);
inline float GamePadState_MeasureTurnRate(const CharacterInstance* character) { return GamePad_StickSpinRate(character); }

// The game clock the rumble pulse follows (replaceable; the play frame's run clock by default).
extern float (*gPadPulseClock)();
// A pulse of period 1.25 s: a sine-shaped swell over the first second, then quiet. To the character's
// pad (player-controlled, with a pad) or, with null, to every player pad.
void GamePad_RumblePulse(const CharacterInstance* character, float strength, float timeOffset);
// Presets for a player-controlled character with a pad: a level/strength request then a time request.
void Character_RumbleTap(const CharacterInstance* character);
// A strength with one of the engine's rumble patterns, to a player-controlled character's pad.
void Character_RumblePattern(const CharacterInstance* character, float strength, int32_t pattern);
void Character_RumbleHit(const CharacterInstance* character);
void Character_RumbleHeavy(const CharacterInstance* character);
void Character_RumbleMedium(const CharacterInstance* character);

// A pad on no active controller port that pressed the join button: 1 with the
// first free port and that pad's record, else 0.
int32_t Pads_GetJoinRequest(int32_t* port, RyPadRecord** pad);
