#pragma once

// Small game-flow routines: the autosave trigger, the name hash, the sound
// preload list and the game object's permanent-load hook.

#include <cstdint>

struct WorldInfo;
class GizmoBase;
class SoundInterface;

struct AutosaveRecord {
    int32_t state = 0; // 0 idle, 1 autosave pending, 2 return to the titles level pending
    int32_t reserved = 0;
    uint32_t storyPosition = 0;
    uint32_t progressA = 0;
    uint32_t progressB = 0;
};
extern AutosaveRecord gAutosave;

// The conditions the autosave waits on, kept by their owners.
struct AutosaveInputs {
    uint8_t creditsLevel = 0;
    float creditsTimer = 0.0f;
    uint8_t engineOverlay = 0;
    float frontEndFade = 1.0f;
    uint8_t systemMenuActive = 0;
    uint8_t areaChangePending = 0;
};
extern AutosaveInputs gAutosaveInputs;

void Game_AutosaveCheck(AutosaveRecord* record, WorldInfo* world, int32_t force);
void Game_AutosaveCheckCurrent();
// 1 when a save was requested this frame.
int32_t Game_AutosaveTick(AutosaveRecord* record, WorldInfo* world);

uint32_t Game_NameHash(const char* text);

// A list of at most 1024 sample ids, each added once, ended by -1 when handed
// on; a negative id (a name the sound table lacks) is not added.
struct SfxPreloadList {
    static constexpr int32_t kCapacity = 1024;
    int32_t ids[kCapacity + 1];
    int32_t count = 0;
};
void SfxPreloadList_Clear(SfxPreloadList* list);
void SfxPreloadList_Add(SfxPreloadList* list, int32_t id);
// Terminates the list; the number of ids in it.
int32_t SfxPreloadList_End(SfxPreloadList* list);

// What the preload list reads of a character: the flags record's third byte
// (bit 1: the character's sounds are preloaded), its second flag byte (bit 5:
// sample 196), its model's capability byte (bit 7: sample 204), its 24
// sound slots (-1 none; null: none) and the abilities that bring sounds.
struct CharSfxSource {
    uint8_t listFlags = 0;
    uint8_t secondFlags = 0;
    uint8_t modelCapability = 0;
    const int16_t* soundSlots = nullptr;
    uint8_t towCable = 0;
    uint8_t electricBars = 0;
    uint8_t poo = 0;
    uint8_t plop = 0;
    uint8_t flies = 0;
};
constexpr int32_t kCharSoundSlots = 24;
void CharSfx_AddToList(SoundInterface* sound, const CharSfxSource* character, SfxPreloadList* list);

// 1.0 when player 1 or 2 is a player-controlled character with a model whose
// name matches without regard to case; else 0.0.
float Player_HasName(const char* name);

// Slot 5 of the game object, once, at the end of the permanent load.
void Game_RunGameObjectHook();

// 1.0 when the gizmo (null: the one of that name in the current world, over
// every type) exists and is active; 0.0 otherwise and for a null or empty name.
float Gizmo_IsFlaggedByName(const char* name, GizmoBase* gizmo);
// The first gizmo of the current world, over every type, whose name matches
// without regard to case; null for none or an empty name.
GizmoBase* Game_FindNamedObject(void* ignored, const char* name, void* ignored2);
