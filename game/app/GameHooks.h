#pragma once

// The game core's own hook functions, called directly by the systems they serve, and the game-wide
// words they read.

#include <cstdint>

struct WorldInfo;
struct LevelRecord;
struct CharacterInstance;
class GizmoBase;
class GizmoBuildIt;

// The part of a build-it gizmo's record the build speed reads.
struct BuildItParts {
    int32_t pieceCount = 0;
    int32_t builtCount = 0;
};
struct BuildItSpeedRecord {
    float speeds[2] = {};
    const BuildItParts* parts = nullptr;
};

// The game-wide words the hook functions read.
struct GameHookState {
    const LevelRecord* specialLevelA = nullptr;
    int32_t specialLevelSwitch = 0;
    int32_t nameWord = 0;
    int32_t pickupSwitch = 0;
    float factorA = 0.0f;
    float factorB = 0.0f;
    // The prompt and pad code's four (index, value) pairs.
    int32_t promptPairs[4][2] = {};
    // The last value the character-action float hook was handed.
    float actionValue = 0.0f;
    // The level select's chosen level (-1 none), compared with the current-level handle.
    int32_t selectedLevelHandle = -1;
    // The level of the second fading rule and its mode word (3 fades).
    const LevelRecord* specialLevelB = nullptr;
    int32_t specialLevelBMode = 0;
    float fadeFactorA = 1.0f;
    float fadeFactorB = 1.0f;
    // The status display the fade follows in levels with the status flag (null: none).
    const struct FadeDisplay* activeDisplay = nullptr;
    // The area of the third fading rule: its state word (4 fades) and fade value.
    int32_t fadeAreaState = 0;
    float fadeAreaValue = 0.0f;
    // The level and area history's current entry (-1 none).
    int32_t areaHistoryId = -1;
    // The build-it pile the bonus build of an area with flag bit 6 is about, and the save data's
    // two bytes it reads: the count of pieces gathered (at least twice the pile's) and the signed
    // byte that stays negative until the bonus may be given.
    const GizmoBase* selectedBuildIt = nullptr;
    const uint8_t* buildItGathered = nullptr;
    const int8_t* buildItBonusByte = nullptr;
    // Whether the "WorldMapBase" scene shows: -1 when no such scene is loaded.
    int32_t worldMapBaseShown = -1;
};

// The part of a status display record the fade factor reads.
struct FadeDisplay {
    int32_t kind = 0;
    uint8_t hidden = 0;
    float value = 0.0f;
};
extern GameHookState gGameHookState;

int32_t GameHook_False();
int32_t GameHook_True();
int32_t GameHook_MinusOne();
void GameHook_Nothing();
// 1 when the world's level is special level A and its switch is set; 0 for a null world.
int32_t GameHook_IsSpecialLevelA(const WorldInfo* world);
// Clears the record's first and third words; 0.
int32_t GameHook_ClearResult(void* ignored, int32_t* record);
// Writes the address of the game-wide name word when out is non-null; 0.
int32_t GameHook_GetNameWord(void* ignored, int32_t** out);
// Both speeds 0.3, slowed by up to a half as fewer pieces remain (or are built, early on).
void GameHook_BuildItSpeed(BuildItSpeedRecord* record);
void GameHook_ResetPromptPairs();
// Writes 1.0; 1 when the pickup switch is set.
int32_t GameHook_PickupScale(void* ignored, float* out);
float GameHook_Factor();
void GameHook_StoreActionValue(float value);
// Lets the character's party flags follow its role again (allowed).
void GameHook_RefreshPartyFlag(CharacterInstance* character);
// The level record a status display or level select shows for the handle: the handle's own level
// only while it is the current level (or the selection is the current level), else the default.
const LevelRecord* GameHook_LevelRecordOf(const int32_t* handle);
// The record shown for no level.
const LevelRecord* GameHook_DefaultLevelRecord();
const char* GameHook_ClipName();
// Scales the screen's fade by the current level's or area's rule.
void GameHook_FadeFactor(float* factor);
int32_t GameHook_PollArea();
// 1 unless the pile is the bonus pile of a bonus area and too few pieces are gathered.
int32_t GameHook_BuildItAllowed(const GizmoBuildIt* gizmo);
// The bonus pile of a bonus area, once built: the floating text, every ordinary extra on, the
// completion recount and the level's effect 2 at the pile.
void GameHook_BuildItFinished(GizmoBuildIt* gizmo);
// The animation a character plays when its action names none: a player's is fixed by the
// extras and its state, anyone else keeps the default unless it is -1.
int32_t GameHook_PlayerAnim(const CharacterInstance* character, int32_t defaultId);
// A character let go of everything it uses: its spell ends; a full detach also releases its
// take-over.
void GameHook_DetachCharacter(CharacterInstance* character, int32_t full);
// The world map's scene for the current level's area; null while the base scene is hidden.
const char* GameHook_WorldMapScene();
constexpr int32_t kWorldMapScenes = 4;
extern const char* const kWorldMapSceneNames[kWorldMapScenes];
// The level and area history's current entry, -1 when there is none.
int32_t Area_GetCurrentId();

// An animation's foot-step event (locator or -1, character, event bits): bit 0 the footstep
// sound; with a camera (the player's, else the default), bit 3 a jolt of -0.15 and bit 4 a shake,
// each with a short rumble of every player's pad. Bits 1 and 2 (the water splash at a foot and
// the footstep effect) wait for the foot contact records and the surface table's ripple entries.
constexpr uint32_t kAnimEventFootstep = 0x1;
constexpr uint32_t kAnimEventJolt = 0x8;
constexpr uint32_t kAnimEventShake = 0x10;
void GameHook_AnimEvent(int32_t locator, CharacterInstance* character, uint32_t flags);

// The part of an obstacle's pressure-pad record the pad-switch sound reads: its state, its
// timer and the voice handle of the sound it started.
struct PadSwitchRecord {
    int32_t state = 0;
    float timer = 0.0f;
    uint32_t sound = 0;
};
// A pad in state 2 for less than 0.25 s starts "SwPPad" and keeps its voice.
void GameHook_PadSwitchSound(void* unused, PadSwitchRecord* pad);
// The spell kind of a character's definition: 3 with bit 22 of its second flag word, else 1
// (also for a character without a definition).
int32_t GameHook_SpellKind(const CharacterInstance* character);
constexpr uint32_t kDefinitionSpellKind3 = 1u << 22;

// Every hook word and state word back to null and 0, the footstep callback and the socks' game
// line hook too (tests).
void GameHooks_Clear();
