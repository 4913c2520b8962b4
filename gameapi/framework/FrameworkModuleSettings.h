#pragma once

// Global settings of the framework's modules: words the game and the level
// code set and the modules read (cut-scene hooks, the current level's entity
// data, level markers and shared words). Main thread only.

#include <cstdint>

struct LevelEntityData;
struct CutScenePlayer;
class SpecialObject;

// The cut-scene hook block: the first three are the player's hooks
// (CutSceneHooks in CutScenePlayer.h); the last three are kept for the
// playback side.
void CutSceneHooks_Set1(void (*setActorMatrix)(SpecialObject* object, const float* matrix));
void CutSceneHooks_Set2(void (*setActorVisible)(SpecialObject* object, int visible));
void CutSceneHooks_Set3(void (*playerReset)(CutScenePlayer* player));
void CutSceneHooks_Set4(void* hook);
void CutSceneHooks_Set5(void* hook);
void CutSceneHooks_Set6(void* hook);
void CutSceneHooks_SetEnabled(int32_t value);
void* CutSceneHooks_Get(int32_t n); // hooks 4 to 6; null otherwise
int32_t CutSceneHooks_GetEnabled();

// The current level's entity data, read by effects and cut-scenes.
void LevelData_SetCurrent(LevelEntityData* data);
LevelEntityData* LevelData_GetCurrent();

// Two bytes set by the level code.
void LevelBytes_Set(uint8_t a, uint8_t b);
uint8_t LevelBytes_Get(int32_t n);

// A word shared by pickups and keyframe tracks; returns the previous value.
int32_t Settings_SwapWord(int32_t value);

// Two words and a 16-bit mode of the level module.
struct LevelMarker {
    int32_t a;
    int32_t b;
    uint16_t mode;
};
LevelMarker LevelMarker_Get();
void LevelMarker_Set(int32_t a, int32_t b, uint16_t mode);

// Stores the value in the first empty (0) of four words; nothing when all are used.
void SlotList4_Add(uintptr_t* list, uintptr_t value);

// ---- the AI navigation graph's settings: seven words and two floats

struct AINavSettings {
    int32_t flagsA;
    int32_t flagsB;
    int32_t pairAWord;
    float pairAValue;
    int32_t pairBWord;
    float pairBValue;
    int32_t value;
    int32_t limitA;
    int32_t limitB;
};
extern AINavSettings aiNavSettings;
void AINavSettings_SetFlagsA(int32_t value);
void AINavSettings_SetFlagsB(int32_t value);
void AINavSettings_SetPairA(int32_t word, float value);
void AINavSettings_SetPairB(int32_t word, float value);
void AINavSettings_SetValue(int32_t value);
void AINavSettings_SetLimitA(int32_t value);
void AINavSettings_SetLimitB(int32_t value);

// ---- level pending lists and the level's matrix

struct LevelPendingNode {
    LevelPendingNode* next;
};
struct LevelPendingLists {
    LevelPendingNode* pending;
    LevelPendingNode* done;
    const void* nameTable;
    float matrix[16];
};
extern LevelPendingLists levelPending;
// Empties both lists, stores the table and sets the identity matrix.
void LevelData_InitPending(const void* nameTable);
// Moves the pending list, reversed, in front of the done list; returns the new done list.
LevelPendingNode* LevelData_TakePending();

// ---- character contacts

struct CharacterContacts {
    void* list;
    void* array;
    int32_t count; // at most 128
    int32_t mode;
    int32_t value;
};
extern CharacterContacts characterContacts;
void CharacterContacts_Set(void* list, void* array, int32_t count);
void CharacterContacts_SetMode(int32_t mode);
int32_t CharacterContacts_GetValue();

// ---- words of the particle, timed-effect and text modules

struct ParticleSettings {
    int32_t paused;
    float time;
    int32_t flag;
    int32_t words[4];
    int32_t word;
    int32_t handle;
};
extern ParticleSettings particleSettings;
void Particles_SetPaused(int32_t value);
void Particles_SetTime(float value);
void Particles_SetFlag(int32_t value);
void Particles_SetWordA(int32_t value);
void Particles_SetWordB(int32_t value);
void Particles_SetWordC(int32_t value);
void Particles_SetWordD(int32_t value);
void Particles_SetWord(int32_t value);
void Particles_SetHandle(int32_t value);

constexpr int32_t TIMED_EFFECT_GROUP_SLOTS = 16;
struct TimedEffectSettings {
    int32_t words[3];
    int32_t groupSlot;
    int32_t slots[TIMED_EFFECT_GROUP_SLOTS];
};
extern TimedEffectSettings timedEffectSettings;
void TimedEffects_SetWordA(int32_t value);
void TimedEffects_SetWordB(int32_t value);
void TimedEffects_SetWordC(int32_t value);
// Stores the value as the group slot and, for a slot other than -1, in that slot's entry.
void TimedEffects_SetGroupSlots(int32_t slot, int32_t value);

struct TextSettings {
    float fontScale = 1.0f;
    int32_t word = 0;
    void* font = nullptr;
};
extern TextSettings textSettings;
// A scale of 0 keeps the previous one.
void Text_SetFontScale(float value);
void Text_SetWord(int32_t value);
// Returns the previous font.
void* Text_SwapFont(void* font);

// ---- framework words

void Framework_SetLevelScene(void* scene);
void* Framework_GetLevelScene();
void Framework_SetByte(uint8_t value);
uint8_t Framework_GetStoredByte();
void Framework_SetMenuMode(int32_t mode);
int32_t Framework_GetMenuMode();
// The framework object's movie-ended byte (0 without a framework).
class GameFramework;
uint8_t Framework_GetByte(const GameFramework* framework);

// ---- collision queries: the level's collision data and a default word

struct KineScene;
// Stores the level's collision data and hands the world to the queries.
void Collision_SetWorld(void* levelData, KineScene* world);
void* Collision_GetLevelData();
void Collision_SetDefault(int32_t* value);
int32_t* Collision_GetDefault();

// ---- character system

struct CharAnimOverride;
// The record an animation uses when it has no override.
CharAnimOverride* CharAnim_GetDefaultRecord();

// ---- pads

// While a second pad is active and the GUI mode is 11 or 13: resets the pad
// ports and makes player one the active player.
void Pads_ResetPlayerTwo();

void ClassHelpers_SetCharDefHelper(void* helper);
void ClassHelpers_SetAnimDataHelper(void* helper);
// Stored in four words.
void ClassHelpers_SetTriggerHelper(void* helper);
void* ClassHelpers_Get(int32_t n); // 0 character definitions, 1 animation data, 2..5 the trigger words

void Builder_SetCursor(uint8_t* cursor);
uint8_t* Builder_GetCursor();

// The 16-bit clock advanced by value x rate.
struct ClockSettings {
    uint16_t ticks;
    float rate = 1.0f;
    float remainder = 0.0f;
};
extern ClockSettings clockSettings;
void Clock_SetTicks(float value);

void LevelObjects_SetMode16(uint16_t value);
uint16_t LevelObjects_GetMode16();

// The GUI's focus object; setting it maps GUI modes 11 to 13 to 13 (for a
// second argument of 13) or 11.
struct GuiFocusState {
    void* focus;
    int32_t mode;
};
extern GuiFocusState guiFocus;
void GuiFocus_Set(void* object, int32_t mode);
// Clears the focus when it is the object, or whatever it is for null.
void GuiFocus_ClearIf(void* object);

// ---- the in-game frame's screen overlay

struct RYMTL;
struct ScreenOverlay {
    uint8_t done;     // prepared for this level; cleared by the level code
    float scaleX;     // (screen width - 1) / the smallest power of two not below it
    float scaleY;
    RYMTL* material;  // made the first time, kept across levels
    float depth;      // 0.999
    int32_t word;     // 1
};
extern ScreenOverlay screenOverlay;
// Once per level: the screen scale factors from the engine's screen size;
// the first time also the overlay material.
void Screen_PrepareOverlay();
