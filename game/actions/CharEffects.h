#pragma once

// The end-of-frame effects pass over all characters: their bolts of the frame,
// weapon trails, the hit effect and comic word where a blow landed, and the
// sparks and clank where a blade touches the level.

#include <cstdint>

struct CharacterInstance;

constexpr int32_t kEffectStrikeHit = 160;
constexpr int32_t kEffectStrikeMiss = 159;
constexpr int32_t kSfxBladeClank = 90;
constexpr int kComicWordCount = 14;
extern const char* const kComicWords[kComicWordCount];

// What the pass asks of the characters and the effects. Empty entries answer
// "no" and do nothing.
struct CharEffectsServices {
    int32_t (*drawn)(const CharacterInstance* c) = nullptr; // drawn this frame
    int32_t (*posed)(const CharacterInstance* c) = nullptr; // model posed this frame, or always-effects
    // The per-character effects hook the game installs; empty: the default
    // (the frame's bolts and the riding link).
    void (*characterHook)(CharacterInstance* c) = nullptr;
    uint8_t (*gunMode)(const CharacterInstance* c) = nullptr;
    void (*trails)(CharacterInstance* c) = nullptr; // the trail steps, the blade pass and the other emitters
    int32_t (*locatorPosition)(const CharacterInstance* c, int32_t locator, float* out) = nullptr;
    int32_t (*hitEffectsOn)() = nullptr;
    int32_t (*extraOn)(const char* name) = nullptr;
    uint32_t (*random)() = nullptr; // Game_Random, 0..65535
    // Blade contact: the blade type flag, and each of the four trail pairs.
    int32_t (*hasBlade)(const CharacterInstance* c) = nullptr;
    int32_t (*bladePair)(const CharacterInstance* c, int32_t pair, float* start, float* end) = nullptr;
    int32_t (*castBlade)(const CharacterInstance* c, const float* from, const float* to, float* hit) = nullptr;
    void (*contactSparks)(CharacterInstance* c, const float* at) = nullptr; // 50 per second
    // The clank's refusals: the motion bit, the attack actions and flags, a special move.
    int32_t (*clankRefused)(const CharacterInstance* c) = nullptr;
    void (*playSfx)(CharacterInstance* c, int32_t id, const float* at) = nullptr;
    int32_t (*areaId)() = nullptr;
    // Where the hit effect and the word go; empty: Effect_Spawn and WorldText_AddSimple.
    void (*spawnEffect)(int32_t id, const float* at, int32_t parameter) = nullptr;
    void (*showWord)(const char* word, const float* at) = nullptr;
    void (*rumble)(CharacterInstance* c, float strength) = nullptr;
};
extern CharEffectsServices gCharEffectsServices;

// Seconds before the blade clank may play again; the world update counts it down.
extern float gBladeClankTimer;

void Characters_UpdateEffects();
