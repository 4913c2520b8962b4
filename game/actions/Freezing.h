#pragma once

// Freezing into a block of ice, breaking free and thawing, shattering by a
// second freeze, and the level's pool of opening ice shells.

#include <cstdint>

struct CharacterInstance;

// One opening shell: the frozen character's world matrix at the thaw, the
// seconds since, and its bits (0x1 active, 0x2 burst).
struct IceShell {
    float matrix[16] = {};
    float timer = 0.0f;
    uint32_t flags = 0;
};
constexpr uint32_t kIceShellActive = 0x1;
constexpr uint32_t kIceShellBurst = 0x2;
struct IceShellPool {
    int32_t count = 0;
    IceShell* records = nullptr;
};

// The frozen bit of status bits 2.
constexpr uint32_t kStatus2Frozen = 0x80000;
constexpr float kRefreezeMargin = 0.75f;

int32_t Character_Freeze(CharacterInstance* victim, float duration, CharacterInstance* attacker);
void Character_UpdateFrozen(CharacterInstance* character, float frameTime);
// The shells a level's pool holds.
constexpr int32_t kIceShellCount = 16;
// The pool in the bump region [*cursor, end); null (nothing taken) when it does not fit.
IceShellPool* IceShells_Create(IceShellPool** stored, uint8_t** cursor, uint8_t* end, int32_t count);
void IceShells_Reset(IceShellPool* pool);
void IceShells_Update(IceShellPool* pool, float frameTime);
void IceShells_Draw(IceShellPool* pool);
// The hinge angle, lift angle and lateral offset of a shell half at time t.
void IceShell_Pose(float t, int32_t* hinge, int32_t* lift, float* lateral);
// The studs' worth a shattered creature scatters for a random value 0..65535.
int32_t Freeze_ShatterStuds(uint32_t random);

// Neighbours, the game's own routines unless a test replaces them; the freeze-block
// word has no owner yet and reads 0 while empty.
struct FreezeServices {
    IceShellPool* pool = nullptr; // the level's
    int32_t vehicleFreeze = 0;
    int16_t breakFreeHint = -1;
    int16_t freezeHint = -1;
    bool (*noFreezeExtra)() = nullptr;                 // the switched-on extras include bit 35
    bool (*rideBlocks)(const CharacterInstance*) = nullptr;
    uint32_t (*freezeBlockWord)(const CharacterInstance*) = nullptr;
    bool (*freshPress)(const CharacterInstance*) = nullptr;
    void (*markHint)(int16_t hint) = nullptr;
    void (*takeHit)(CharacterInstance* attacker, CharacterInstance* victim) = nullptr;
    void (*shatter)(CharacterInstance* victim, CharacterInstance* attacker) = nullptr; // break into pieces, killed
    void (*spawnStuds)(const float* at, int32_t value) = nullptr;
    void (*releaseTakeOver)(CharacterInstance*) = nullptr;
    void (*emit)(const char* slot, const float* at, int32_t count, float frameTime) = nullptr;
    bool (*worldMatrix)(const CharacterInstance*, float* out) = nullptr;
    void (*startEffect)(int32_t index, const float* matrix) = nullptr; // the level effect table
    void (*drawHalf)(int32_t slot, const float* matrix) = nullptr;     // slots 92 and 93
};
extern FreezeServices gFreezeServices;
