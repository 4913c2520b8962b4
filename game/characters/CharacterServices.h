#pragma once

// The services of neighbouring systems that the characters call through a
// table: each entry holds its system's routine from the start-up on. An entry
// the game gives no routine for answers with the neutral result (nothing to
// release, not found, off). The routines the characters call directly are
// declared at the end.

#include <cstdint>

struct CharacterInstance;
struct CharacterAIBlock;
struct CharInst;
struct CharDefinition;
struct Brain;
struct CharRecord;
struct CharAnimInfo;
struct CharMaterialMapping;
struct CharAttachment;
struct GamePadState;

struct CharacterServices {
    // The HUD's heart effect: 2 when started; the world text made for it, or null.
    int32_t (*heartEffectStart)(const float* position, float size, float opacity, int32_t mode, void* record) = nullptr;
    void* (*worldTextAdd)(const struct HeartTextRequest*) = nullptr;
    // Actions and the game's hooks.
    int32_t (*layerHook)(uint32_t) = nullptr; // optional: asked whether to hide layers

    // The slide test.
    int32_t (*canKeepSliding)(CharacterInstance*) = nullptr;
    // The game's progress switches.
    int32_t (*progressSwitch)(int32_t which) = nullptr; // optional: absent answers 0

    // Awkward shapes: whether the character ignores a surface.
    int32_t (*ignoresSurface)(const CharacterInstance*, int32_t surface) = nullptr;
    // Surface particles: one particle of the water and ripple emitter, and the
    // contact sound at a point.
    void (*emitWaterFx)(const struct SurfaceParticle&) = nullptr;
    void (*playContactSound)(const float* position) = nullptr;
    // The dragbomb shrink; the start height probe.
    int32_t (*shrinkActive)() = nullptr;
    float (*startHeight)(CharacterInstance*) = nullptr;

    // optional: the game's start point for the first camera target at a level change.
    const float* (*levelChangeStartPoint)() = nullptr;
};

extern CharacterServices gCharacterServices;

// The neighbours' routines the characters call directly.
// A fresh character-system instance for the definition, and its release (freed too).
CharInst* Character_NewCharInst(CharDefinition* definition, CharacterInstance* owner);
void Character_FreeCharInst(CharInst* instance);
// Look mixing: the instance's override tables, filled from its own definition
// on first use, taking a donor definition's mapping.
void Character_TakeMaterial(CharInst* instance, const CharDefinition* own, const CharMaterialMapping* mapping);
// The character system poses the instance (layer mask, world matrix,
// evaluation, locators out, triggers) and answers its layer mask.
uint32_t Character_PoseInstance(CharacterInstance* character, const float* world, float (*locators)[16],
                                uint32_t layers);
// The door check and the door network's test of the frame.
int32_t Character_CanCrossDoors(const CharacterInstance* character);
void Character_TestDoorNetwork(CharacterInstance* character);
// The AI script of the name, started in its own start state.
void Character_AssignScript(CharacterInstance* character, const char* script);
// An item of the type made, taken out and held.
void Character_GiveItemOfType(CharacterInstance* character, void* itemType);
// The attachment the definition gives, made and added to the instance.
void Character_AddAttachmentFromDef(CharInst* instance, const CharAttachment* attachment);
// After a switch or type change: the item being put away comes back out, else
// the best item for the plain abilities is taken out.
void Character_SelectSwitchItem(CharacterInstance* character);
// Whether the extra of the game's list row is on (0 outside the list).
int32_t Extras_RowIsOn(int32_t row);
// The pad of the player's character rumbles for the frames.
void Player_RumbleFrames(int32_t player, int32_t frames);
// The frame phase (0..2), -1 while the phase counters are not running.
int32_t FramePhases_Current();
// Whether the level scene's zone is in view.
int32_t Zone_IsInView(int16_t zone);

// The entries whose routines are linked: the table's start-up state.
CharacterServices CharacterServices_Defaults();
