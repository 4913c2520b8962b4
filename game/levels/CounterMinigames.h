#pragma once

// The counter minigames: levels whose AI scripts report a task's parts through
// messages, shown on the panel as a row of character icons that each get a
// tick when their part is done; when the whole task is done a short timer
// runs out and the row eases away.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct KUBOMessage;
struct WorldInfo;

constexpr int32_t kMinigameMessages = 6;
constexpr int32_t kMinigameIcons = 11;
constexpr uint16_t kMinigameNoIcon = 0xFFFF;
constexpr float kMinigameCompleteDelay = 2.0f;

// The characters and creatures the rows show (names of the level's character list).
extern const char* const kDefenceStudent;
extern const char* const kCampEnemy;
extern const char* const kCampSnake;
// The message the camp's creature kills are counted in.
extern const char* const kCampEnemyKills;

struct CounterMinigame {
    KUBOMessage* messages[kMinigameMessages] = {};
    KUBOMessage* complete = nullptr; // "LessonComplete"
    uint16_t ids[kMinigameIcons] = {};
    float iconScale[kMinigameIcons] = {};
    float tickScale[kMinigameIcons] = {};
    uint8_t kinds[kMinigameIcons] = {}; // the camp's waves: 0 enemy, 1 snake
    int32_t iconCount = 0;
    float timer = kMinigameCompleteDelay;
    RyHSpecial tick = {};
    RyHSpecial greenIcon = {};
    // The sports camp's hero portrait before its first wave, and its fade.
    struct CharacterInstance* portrait = nullptr;
    float portraitFade = 0.0f;
};
extern CounterMinigame gCounterMinigame;


extern const char* const kCampFamily[4];
extern const char* const kCampHero;
extern const char* const kCharmStudents[3];
extern const char* const kPixie;
extern const char* const kLakeCreature;

// The year-4 defence lesson: five students, each safe once its "kidsafe" message is 1.0.
void DefenceLesson_BeginPlay(WorldInfo* world);
void DefenceLesson_PlayUpdate(WorldInfo* world);
void DefenceLesson_DrawHud(WorldInfo* world);

// The year-4 sports camp B: waves of enemies and snakes, rebuilt while
// "SetupIcons" is not 1.0.
void SportsCampB_BeginPlay(WorldInfo* world);
void SportsCampB_PlayUpdate(WorldInfo* world);
void SportsCampB_DrawHud(WorldInfo* world);

// The year-4 sports camp A: four family members collected, and the hero who never ticks.
void SportsCampA_BeginPlay(WorldInfo* world);
void SportsCampA_PlayUpdate(WorldInfo* world);
void SportsCampA_DrawHud(WorldInfo* world);
// The year-1 charm lesson: three chandeliers brought down.
void CharmLesson_BeginPlay(WorldInfo* world);
void CharmLesson_PlayUpdate(WorldInfo* world);
void CharmLesson_DrawHud(WorldInfo* world);
// The year-2 pixie lesson: five pixies, ticked as fight group 1 loses members.
void PixieLesson_BeginPlay(WorldInfo* world);
void PixieLesson_PlayUpdate(WorldInfo* world);
void PixieLesson_DrawHud(WorldInfo* world);
// The year-3 lake: six of the lake creature, ticked as fight group 1 loses members.
void Lake_BeginPlay(WorldInfo* world);
void Lake_DrawHud(WorldInfo* world);
