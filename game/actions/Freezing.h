#pragma once

// The level's pool of opening ice shells a thawing character leaves, and the
// game's freeze settings.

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

// The shells a level's pool holds.
constexpr int32_t kIceShellCount = 16;
// The pool in the bump region [*cursor, end); null (nothing taken) when it does not fit.
IceShellPool* IceShells_Create(IceShellPool** stored, uint8_t** cursor, uint8_t* end, int32_t count);
void IceShells_Reset(IceShellPool* pool);
void IceShells_Update(IceShellPool* pool, float frameTime);
void IceShells_Draw(IceShellPool* pool);
// The hinge angle, lift angle and lateral offset of a shell half at time t.
void IceShell_Pose(float t, int32_t* hinge, int32_t* lift, float* lateral);

// The level's ice shells and the game's freeze settings.
struct FreezeServices {
    IceShellPool* pool = nullptr; // the level's
    int32_t vehicleFreeze = 0;
    int16_t breakFreeHint = -1;
    int16_t freezeHint = -1;
};
extern FreezeServices gFreezeServices;
