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
    // Removal.
    void (*releaseCharInst)(CharInst*) = nullptr; // releases and frees
    void (*destroyObject)(void*) = nullptr;
    // The HUD's heart effect: 2 when started; the world text made for it, or null.
    int32_t (*heartEffectStart)(const float* position, float size, float opacity, int32_t mode, void* record) = nullptr;
    void* (*worldTextAdd)(const struct HeartTextRequest*) = nullptr;
    // Actions and the game's hooks.
    int32_t (*layerHook)(uint32_t) = nullptr; // optional: asked whether to hide layers

    // Loaded records (visible from the level's resource context) and their walk
    // in table order: direction 1 next, -1 previous, wrapping.
    CharRecord* (*findRecord)(int32_t type) = nullptr;
    CharRecord* (*nextRecord)(CharRecord* from, int32_t direction) = nullptr;
    // A fresh character-system instance for the definition (null without a model).
    CharInst* (*createCharInst)(CharDefinition*, CharacterInstance* owner) = nullptr;
    // Look mixing: records of an attachment point (null none), the override
    // tables of an instance filled from its own definition on first use, attachments.
    const CharMaterialMapping* (*materialMap)(const CharDefinition*, int32_t point) = nullptr;
    void (*setMaterial)(CharInst*, const CharDefinition* own, const CharMaterialMapping*) = nullptr;
    void (*clearAttachments)(CharInst*) = nullptr;
    const CharAttachment* (*attachDef)(const CharDefinition*, int32_t point) = nullptr;
    // The animation controller.
    void (*animUpdate)(CharacterInstance*, float frameStep, float movement, float timeStep, float blend) = nullptr;
    // Items, AI script, the slide test.
    void (*giveDefaultItems)(CharacterInstance*) = nullptr;
    void (*giveItem)(CharacterInstance*, void* itemType) = nullptr;
    void (*assignScript)(CharacterInstance*, const char* state) = nullptr;
    int32_t (*canKeepSliding)(CharacterInstance*) = nullptr;
    // The game's progress switches.
    int32_t (*progressSwitch)(int32_t which) = nullptr; // optional: absent answers 0
    // Whether the level builder's fall-out test has the character below the kill height.
    int32_t (*belowKillHeight)(const CharacterInstance*) = nullptr;
    // The camera value of a camera zone (0 for an unknown zone).
    float (*zoneCameraValue)(uint8_t zone) = nullptr;
    // The world matrix of a character's mover (its placeable object); 0 without one.
    int32_t (*moverMatrix)(void* mover, float* matrix) = nullptr;

    // Awkward shapes: whether the character ignores a surface, and a blocker
    // body taken out of the physics world and put back.
    int32_t (*ignoresSurface)(const CharacterInstance*, int32_t surface) = nullptr;
    void (*setBlockerBodyEnabled)(int32_t body, int32_t on) = nullptr;
    // Surface particles: one particle of the water and ripple emitter, and the
    // contact sound at a point.
    void (*emitWaterFx)(const struct SurfaceParticle&) = nullptr;
    void (*playContactSound)(const float* position) = nullptr;
    // The frame's further steps: the door check and the door network's test.
    int32_t (*canUseDoors)(const CharacterInstance*) = nullptr;
    void (*testDoors)(CharacterInstance*) = nullptr;
    // The pose: the character system poses an instance (layer mask, world
    // matrix, evaluation, locators out, triggers) and answers its layer mask;
    // the dragbomb shrink; the start height probe.
    uint32_t (*evaluatePose)(CharacterInstance*, const float* world, float (*locators)[16], uint32_t layers) = nullptr;
    int32_t (*shrinkActive)() = nullptr;
    float (*startHeight)(CharacterInstance*) = nullptr;
    // Switching: the switch hint marked as seen.
    void (*markSwitchHint)() = nullptr;

    // optional: the game's start point for the first camera target at a level change.
    const float* (*levelChangeStartPoint)() = nullptr;
};

extern CharacterServices gCharacterServices;

// The neighbours' routines the characters call directly.
// The attachment the definition gives, made and added to the instance.
void CharInst_AddAttachmentFromDef(CharInst* instance, const CharAttachment* attachment);
// The float of the global "Player2Active" message (null: none).
float* Game_Player2ActiveValue();
// After a switch or type change: the item being put away comes back out, else
// the best item for the plain abilities is taken out.
void Character_SelectSwitchItem(CharacterInstance* character);
// Whether the extra of the game's list row is on (0 outside the list).
int32_t Extras_RowIsOn(int32_t row);
// The default game camera's eye; 0 without a camera.
int32_t GameCam_DefaultEye(float* out);
// The pad of the player's character rumbles for the frames.
void Player_RumbleFrames(int32_t player, int32_t frames);
// The frame phase (0..2), -1 while the phase counters are not running.
int32_t FramePhases_Current();
// The current level scene's zone holding the point (-1 none).
int16_t Scene_ZoneAt(const float* point);
// Whether the level scene's zone is in view.
int32_t Zone_IsInView(int16_t zone);

// The entries whose routines are linked: the table's start-up state.
CharacterServices CharacterServices_Defaults();
