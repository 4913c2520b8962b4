#pragma once

// The character layer's steps the game core runs. Each reads the game's globals
// (current world, frame time, players) itself.

#include <cstdint>

// Bit k: the game object accepted player slot k's character this frame
// (cleared by the pre-character step).
extern uint32_t gPlayerAcceptMask;
// Per pool record, bits 6-7 of its control word as the level loaded them, -1 for none.
extern int8_t gCharacterControlTable[64];

// Unless paused: every character's strike of the frame (hit locator, reach) is cleared.
void Characters_ClearPerFrameBytes();
// The game thing's second pass: the characters' per-frame shadow settings.
void Characters_PassStep();
void Characters_DamageStep();
void Characters_SupportSteps();
void Characters_SetSupportStep();
void Characters_DamageTimeStep();
void Characters_PreStep();
void Character_Update();
void CharInstances_Step();
void CharLogic_GameStep();
void CharLogic_EndStep();
void Players_UpdateTable();
void Characters_ReleaseForLevelChange();
void Characters_CopyControlBits();
void Players_InitSlots();
void CharacterGroup_Reset();
void Players_ClearSlots();
void CharLogic_LevelStart();
void Characters_DamageLevelStart();
void CharPivot_Init();
void CharShadows_InitMaterial();

// Per-level resets the level start runs.
void CharDamage_Reset(int32_t value);
void CharLogic_ResetWorld(struct WorldInfo* world);
void CharacterLogic_ResetSlot(int32_t slot);
// Every player character's death state byte (bits 24-31 of its state word) becomes value.
void Players_SetStateBytes(int32_t value);
// Every player character's protection timer: 2.5 s when it is playable, else 0.
void Players_SetStartTimers();

// A list entry of this class is no character a player can play.
constexpr uint32_t kCharKindNotCharacter = 0x40000000;
// Whether the character's list entry is of a playable class (false without an entry).
bool Character_IsPlayable(const struct CharacterInstance* character);
