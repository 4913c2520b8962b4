#pragma once

// The five builder screens that end a builder run (their rows of the game's
// menu table), entering build mode and leaving the builder for the game.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
struct MenuState;
struct MenuRegistration;
class BuilderEditor;

enum : uint32_t {
    kBuilderScreenRunComplete = 27,
    kBuilderScreenFailed = 28,
    kBuilderScreenWinner = 29,
    kBuilderScreenLevelComplete = 30,
    kBuilderScreenTutorialComplete = 31,
};

// The character that ended the run (cleared when the builder is left), the
// character-list index each player builds with (-1 none), and the words the
// screens keep: a progress save was asked for, the builder is being left.
extern CharacterInstance* gBuilderFinishingCharacter;
extern int16_t gBuilderCharacters[2];
extern int32_t gBuilderSaveRequested;
extern int32_t gBuilderLeaving;

// The game's restart of the level: its pending exit words and the level's restart.
void BuilderScreens_RequestRestart();
// Whether the game's system menu or a blocking system page is up.
int32_t BuilderScreens_SystemBusy();

void Builder_Enter(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character, int32_t useLevelStart);

// Leaves the builder for the game (recordTime: keep the level's time); 1
// when the exit led to a flagged destination level.
int32_t Builder_ExitToGame(WorldInfo* world, int32_t recordTime);
// Raises the leaving word and, when the current level records its exit,
// marks the level done and chooses where the game goes next; 1 then, else 0.
int32_t Builder_LeaveCheck(WorldInfo* world);

// The builder's five rows for the game's menu table.
const MenuRegistration* BuilderScreens_Rows(int32_t* count);
