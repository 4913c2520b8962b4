#pragma once

// The services of neighbouring systems that the characters call and that are
// not linked into this library yet: each system installs its entry when it
// starts. An entry left null answers with the neutral result (nothing to
// release, not found, off), so a character operation never needs its
// neighbour to exist.

#include <cstdint>

struct CharacterInstance;
struct CharacterAIBlock;
struct CharInst;
struct CharDefinition;
struct Brain;

// The nineteen release routines of a detach, in the order they run.
struct CharacterReleaseRoutines {
    void (*stopBuildIt)(CharacterInstance*, int32_t) = nullptr;
    void (*stopSpellIt)(CharacterInstance*, int32_t) = nullptr;
    void (*stopLocomote)(CharacterInstance*, int32_t) = nullptr;
    void (*cancelFlagged)(CharacterInstance*) = nullptr;
    void (*detachHook)(CharacterInstance*, int32_t) = nullptr; // the game's detach hook
    void (*dropCarried)(CharacterInstance*) = nullptr;
    void (*leaveBarrel)(CharacterInstance*) = nullptr;
    void (*specialMoveTryPair)(CharacterInstance*, int32_t) = nullptr;
    void (*releaseTeleport)(CharacterInstance*) = nullptr;
    void (*releaseSwitch)(CharacterInstance*) = nullptr;
    void (*releasePullChain)(CharacterInstance*) = nullptr;
    void (*stopLightBeam)(CharacterInstance*) = nullptr;
    void (*releaseSecurityDoor)(CharacterInstance*) = nullptr;
    void (*releaseHatMachine)(CharacterInstance*) = nullptr;
    void (*clearAttached)(CharacterInstance*) = nullptr;
    void (*clearTakeOverMarks)(CharacterInstance*) = nullptr;
    void (*endCloak)(CharacterInstance*) = nullptr;
    void (*releaseTechno)(CharacterInstance*, int32_t) = nullptr;
};

struct CharacterServices {
    // Removal.
    void (*removeMessagesFor)(CharacterAIBlock*) = nullptr;
    void (*releaseCharInst)(CharInst*) = nullptr; // releases and frees
    void (*clearAnimQueue)(CharInst*) = nullptr;  // drops the pending animation requests
    void (*aiWorldRemove)(CharacterInstance*) = nullptr;
    void (*destroyObject)(void*) = nullptr;
    void (*releaseEffect)(int32_t) = nullptr;
    void (*releaseItems)(CharacterInstance*) = nullptr;
    void (*deleteBrain)(Brain*) = nullptr;
    void (*removeCustomiser)(void*) = nullptr;
    // Definitions.
    int32_t (*hasLocator)(const CharDefinition*, int32_t) = nullptr;
    int32_t (*hasAnim)(const CharDefinition*, int32_t) = nullptr;
    // Extras.
    int32_t (*extraIsOn)(int32_t index) = nullptr;
    uint64_t (*extrasMaskFlags)(uint32_t low, uint32_t high) = nullptr;
    // The HUD's heart effect: 2 when started; the world text made for it, or null.
    int32_t (*heartEffectStart)(const float* position, float size, float opacity, int32_t mode, void* record) = nullptr;
    void* (*worldTextAdd)(const struct HeartTextRequest*) = nullptr;
    void (*rumblePlayer)(int32_t player, int32_t frames) = nullptr;
    void (*rumbleAll)() = nullptr;
    // Actions and the game's hooks.
    void (*takeOverRelease)(CharacterInstance*, int32_t, int32_t) = nullptr;
    void (*playerFlagHook)(CharacterInstance*) = nullptr;
    int32_t (*layerHook)(uint32_t) = nullptr; // installed: asked whether to hide layers
    void (*setDefinitionLayers)(CharacterInstance*, uint32_t mask) = nullptr;
    void (*spawnEffect)(int32_t reference, const float* position, int32_t option) = nullptr;
    void (*alignToGround)(CharacterInstance*) = nullptr;
    void (*placeOnGround)(CharacterInstance*, int32_t, int32_t) = nullptr;
    int32_t (*typeIsAvailable)(int32_t type, int32_t, int32_t) = nullptr;
    // The default game camera's position; 0 without a camera.
    int32_t (*defaultCameraPosition)(float* out) = nullptr;
    // Whether the level's safe volume holds the point.
    int32_t (*inSafeVolume)(const float* point) = nullptr;
    void (*killCharacter)(CharacterInstance*, int32_t kind) = nullptr;
    // The float of the "Player2Active" message, null when it does not exist.
    float* (*player2Active)() = nullptr;

    CharacterReleaseRoutines release;
};

extern CharacterServices gCharacterServices;
