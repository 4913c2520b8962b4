#pragma once

// What the vehicle code asks of subsystems outside it: the game's own
// routines, called by name.

#include <cstdint>

// A character's pad record: stick, newly pressed and held buttons, and the
// AI's speed limit.
struct VehiclePad {
    float stickX = 0.0f;
    float stickY = 0.0f;
    uint32_t pressed = 0;
    uint32_t held = 0;
    float aiSpeedLimit = 0.0f;
};

// The game-wide mode word the vehicle marker reads; no mode sets it yet.
extern int32_t gGameWideModeWord; // non-zero: the marker's locators may stray further
// Engine sound n marked wanted this frame, an emitter moved
// to a point (dir null: its velocity kept), whether the character's centre lies inside its
// keep-out zone.
void Vehicles_MarkEngineSound(int32_t sound);
// The character's play-area test: true when its centre lies outside the boundary polygon, with the nearest
// boundary segment a..b.
bool Vehicles_OutsideBoundary(struct CharacterInstance* character, float* a, float* b);
// Player i's character position (false when there is no such player).
bool Vehicles_PlayerPosition(int32_t player, float* out);
// Entry n of the level's global-special table, when its object is loaded (false: none).
bool Vehicles_GlobalSpecial(int32_t index, struct WorldTextObject* out);
// The vehicle flags of the character's definition (0x1000, 0x2000, 0x4000 ...); 0 without one.
uint32_t Vehicles_DefinitionFlags(const struct CharacterInstance* character);
// True when the character's definition keeps its vehicle following the character, never driven.
bool Vehicles_DefinitionNotDrivable(const struct CharacterInstance* character);
// True when the character's definition keeps its rider on through a wipe-out.
bool Vehicles_DefinitionNoEject(const struct CharacterInstance* character);
// True when the character's definition paddles its boat.
bool Vehicles_Paddles(const struct CharacterInstance* character);
// True while the character does one of the two special-move actions.
bool Vehicles_InSpecialMove(const struct CharacterInstance* character);
// Emits count particles a second of a particle type over dt (vel null: none added).
void Vehicles_EmitParticles(int32_t effect, const float* point, const float* vel, int32_t count, float dt);
// Ends the take-overs of a vehicle's character and of its rider, ejecting the riders.
void Vehicles_EjectRiders(struct CharacterInstance* character);
// The character killed by its vehicle's wreck, broken into pieces.
void Vehicles_Killed(struct CharacterInstance* character);
// Starts timed effect n at a point, once.
void Vehicles_StartTimedEffect(int32_t effect, const float* point);
// A particle emitter of the resolved effect id at a point (dir may be null), flags 1 a one-shot; the handle,
// or -1.
int32_t Vehicles_StartEmitter(uint32_t effectId, const float* point, const float* dir, uint32_t flags);
// Lets an emitter go, its live particles finishing: the particle system's own release.
void Vehicles_ReleaseEmitter(int32_t handle);
// A named model part of the vehicle scene, or null.
void* Vehicles_FindSpecial(void* scene, const char* name);
// Entry i of the character's sound set (engine sound ids), -1 none.
int16_t Vehicles_SoundSetEntry(const struct CharacterInstance* character, int32_t index);
// The definition's vehicle sounds (idle loop, rev loop, horn; -1 none) and its silent-when-slow flag; false
// without a definition.
bool Vehicles_DefinitionSounds(const struct CharacterInstance* character, int16_t* sounds3, bool* silentWhenSlow);
// The current level's first flag word (0 without a level).
uint32_t Vehicles_LevelFlags();
// Game sound n at a point; its voice slot (0: none).
uint32_t Vehicles_PlaySound(int32_t sound, const float* point);
void Vehicles_MoveEmitter(int32_t handle, const float* point, const float* dir);
bool Vehicles_InsideKeepOut(struct CharacterInstance* character);
// The character's pad record as the vehicle reads it: a controller's sticks as -1..1 (forward positive), else the
// sticks its AI control step set; false without a pad or with one not valid.
// Pickups for the attacker at a point raised by the offset; the hook sets each spawned pickup's value.
void Vehicles_SpawnPickups(struct CharacterInstance* attacker, const float* position, const float* offset, float scale,
                           float parameter, int32_t count, void (*hook)(float* value));
bool Vehicles_ReadPad(const struct CharacterInstance* character, struct VehiclePad* out);
// Plays game sound n (engine sound n with engineId) at a point on a voice slot, which it refreshes: volume, pitch,
// rumble mask.
void Vehicles_PlayVoice(int32_t sound, uint8_t engineId, const float* point, uint32_t* voice, float volume, float pitch,
                        uint32_t rumble);
// Stops one sound voice.
void Vehicles_StopVoice(uint32_t voice);
// Draws a model part of the manager's vehicle scene at a matrix (16 floats); nothing without the scene.
void Vehicles_DrawPart(void* special, const float* matrix16);
