#pragma once

// The titles level: its music and the per-frame step of its "Titles" object,
// which ends the titles with a fade once they have run through.

#include <cstdint>

struct WorldInfo;
struct RyMusicPlayer;

// The level object named "Titles", as far as the titles drive it.
struct TitlesObject {
    void (*step)() = nullptr;
    uint32_t flags = 0; // 0x100: the callback is active
    float speed = 1.0f;
    float animLength = 0.0f;
    float animTime = 0.0f;
};
constexpr uint32_t kTitlesCallbackActive = 0x100;
constexpr uint32_t kTitlesMusicKind = 8;

struct TitlesState {
    RyMusicPlayer* music = nullptr;
    TitlesObject* (*findObject)(WorldInfo* world, const char* name) = nullptr;
    TitlesObject* object = nullptr;
    float titlesSpeed = 1.0f; // the game's titles speed
    uint8_t skip = 0;         // the titles-skip byte
    uint8_t finished = 0;
    int32_t counter = -1;
    int32_t leaveTitles = 0;
    // The music's remaining time and the framework's music request.
    float (*musicRemaining)() = nullptr;
    void (*clearMusicRequest)() = nullptr;
};
extern TitlesState gTitles;

void Titles_Start(WorldInfo* world);
void Titles_ObjectStep();
void Titles_MusicStep(WorldInfo* world);
