#pragma once

// The wand light ("LightUp"): a character lights its wand, walks, runs, jumps
// and swims with it raised while a dynamic light hangs at the tip; the light
// fades in over 1.3 s while the action runs and out at one unit a second
// after it ends, and is destroyed once dark.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;
struct WorldInfo;

constexpr uint32_t kLightAttached = 0x40;      // spell state: the light is on
constexpr uint32_t kLightBlocked = 0xC0000;    // spell state bits that block lighting
constexpr uint32_t kLightFallen = 0x8000;      // action state: the jump passed its apex
constexpr float kLightHoldTime = 0.3f;
constexpr float kLightRiseRate = 0.7692308f;   // full in 1.3 s
constexpr int32_t kLightCastSound = 263;
constexpr uint8_t kControlScripted = 15;

// The wand light of a character, kept beside its record by pool index: the
// light level (0..1), the second timer, the stance animation, the light hung
// at the wand tip with its colour, blink times, intensity, muzzle effect
// instance, pitch and blink seed, and the spell point it reacts to (entry + 1,
// 0 none).
class DynamicLightObject;
struct CharWandLight {
    float level = 0.0f;
    float timer2 = 0.0f;
    int16_t stanceAnim = -1;
    DynamicLightObject* object = nullptr;
    int32_t lightList = -1; // the scene slot the object was made in
    float colour[3] = {};
    float blinkOn = 0.0f;
    float blinkOff = 0.0f;
    float intensity = 0.0f;
    int32_t muzzleInstance = -1;
    uint16_t pitch = 0;
    uint16_t blinkSeed = 0;
    uint8_t spellPoint = 0;
};
constexpr int32_t kWandLightRecords = 64;
extern CharWandLight gCharWandLights[kWandLightRecords];
CharWandLight* WandLight_For(const CharacterInstance* character);

enum LightUpPhase : uint8_t { kLightCasting = 0, kLightHolding, kLightJumping, kLightLanding, kLightTurning, kLightPulsing };

void LightUp_Update(WorldInfo* world, CharacterInstance* character);
void LightUp_Start(WorldInfo* world, CharacterInstance* character, bool withCast);
void LightUp_ChooseHoldAnim(CharacterInstance* character);
void LightUp_StartPulse(CharacterInstance* character);
void LightUp_StartTurn(CharacterInstance* character, const float* point);
int32_t LightUp_Move(CharacterInstance* character);
int32_t LightUp_TurnHeading(CharacterInstance* character, uint16_t targetHeading);
// The LightUp row's movement handler over LightUp_TurnHeading and LightUp_Move.
uint32_t LightUp_ActionMove(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad, float amount,
                            float rates[3]);
void WandLight_UpdateCharacter(WorldInfo* world, CharacterInstance* character);
void WandLight_Update(WorldInfo* world, CharacterInstance* character, bool on, void* wand);
// Finds the muzzle effect among the placed effects ("MUZ_" and the spell word); -1 absent.
int32_t WandLight_FindMuzzleEffect();

// The action's animations (action-name table ids, -1 absent), the game's values
// and the neighbours it asks; empty entries answer as an absent neighbour.
struct WandLightServices {
    int16_t lightUpAction = -1;
    int16_t lightBearerType = -1;
    int16_t idle = -1, cast = -1, walk = -1, run = -1, tiptoe = -1, jump = -1, land = -1, turn = -1, pulse = -1;
    int16_t swimIdle = -1, swimCast = -1, swim = -1, swimJump = -1;
    int16_t fall = -1, fallLand = -1, plainLand = -1, plainIdle = -1;
    int16_t backpackFallLand = -1;
    uint32_t actionMask = 0, jumpMask = 0;
    int32_t lightMode = 0;
    // optional: the game's light hook, which keeps the attached-light bit in step with the game's
    // rules each frame (returns the new state word); without it the bit is cleared and only the
    // action lights.
    uint32_t (*lightHook)(CharacterInstance* c) = nullptr;
    // optional: the game's light-permission hook (the busy actions are checked here, not by it);
    // without it nobody lights up by the button.
    bool (*mayLight)(CharacterInstance* c) = nullptr;
    int32_t muzzleEffect = -1;
    // The tiptoe, walk, run and jump speeds and the gravity term of a character without a type.
    float tiptoeSpeed = 0.5f, walkSpeed = 1.5f, runSpeed = 4.0f, jumpSpeed = 5.0f, gravityTerm = -20.0f;
    // The level's light values: bit 30 of its flags (dim levels; the current level's record is asked
    // first), its range (-1: none) and falloffs.
    bool dimLevel = false;
    float levelRange = -1.0f;
    float falloff[2] = {0.5f, 2.0f};
};
extern WandLightServices gWandLight;
// Its former entries, called directly: lighting takes the wand out (its take-out action, current)
// and lights once it is in the hand; the best light-capable item taken out; a lit wand's item is
// marked in the hands.
bool WandLight_TakeOutWand(CharacterInstance* c);
void WandLight_SelectWand(CharacterInstance* c);
void WandLight_MarkWand(void* wand);
// The character's best light-capable item (its slot), null without one.
void* WandLight_FindWand(CharacterInstance* c);
// The wand's tip (false without a wand).
bool WandLight_TipPoint(CharacterInstance* c, void* wand, float out[3]);
// The entries backed by the game's own routines.
WandLightServices WandLightServices_Defaults();
// At start-up, once the action and animation tables are in: the "LightUp" action id, the action's
// animations by name, the pad layout's action and jump buttons and the game's two light hooks.
void WandLight_InstallIds();

// Switches the character's wand light state; with the "LightUp" action known, switching off ends
// the action and switching on starts it with the cast when the wand can come out now.
void Character_ToggleWandLight(CharacterInstance* character);
// Clears the character's attached light: its state bit, its light timers and object, its action.
void Character_ClearAttachedState(CharacterInstance* character);

// True when the character's current action keeps it from lighting up: the busy
// actions (Choose only while its animation is set), Cloaked, and for a character
// the player does not steer also WeaponIn/WeaponOut and a LandJump playing the
// fall landing (plain or with the backpack).
bool WandLight_ActionBlocksLight(const CharacterInstance* character);
