#pragma once

// Year-3 and year-4 level scripts: the train whose corridor walls fade as
// the camera comes close, and the map corridors where the players' markers
// float in once player 1 has stood still for a while.

#include <cstdint>

struct CharacterInstance;
struct WorldInfo;

constexpr int32_t kTrainWalls = 4;
constexpr float kTrainWallClear = 1.3f;
constexpr float kTrainWallGone = 1.0f;
constexpr float kMarkerStandStill = 15.0f;
constexpr float kMarkerFadeRate = 0.5f;
constexpr float kMarkerMaxAlpha = 0.99f;

extern const char* const kTrainWallNames[kTrainWalls];

// The walls the train fades: the level container's scene objects of those
// names (null: not in the level), faded by their position, special's extents
// and player 1's camera.
extern void* gTrainWalls[kTrainWalls];

// The chosen wall's alpha with the camera dz in front of it; 0 hides it.
float Train_WallAlpha(float dz);
void Train_Start(WorldInfo* world);
void Train_PlayUpdate(WorldInfo* world);

struct MapCorridorState {
    float standStill = 0.0f;
    float fades[8] = {};
};
extern MapCorridorState gMapCorridor;
// Player 1's stick magnitude says whether the players stand still.
// The character the markers also follow outside the player slots (by name).
extern const char* const kMarkedCharacter;
void MapCorridor_DrawHud(WorldInfo* world);
// Player 1 holds the map whenever it is not busy, and every character's map
// marker and marker state bit start the frame cleared.
extern const char* const kMapItemType;
constexpr uint32_t kCharSecondMapMarked = 0x8000;
void MapCorridor_PlayUpdate(WorldInfo* world);

// The underwater task and the cave: the hero in his tournament outfit and the
// rival champion hold still through the first 1.5 seconds of play.
constexpr float kUnderwaterHold = 1.5f;
extern const char* const kUnderwaterHero;
extern const char* const kUnderwaterRival;
struct UnderwaterState {
    CharacterInstance* hero = nullptr;
    CharacterInstance* rival = nullptr;
};
extern UnderwaterState gUnderwater;
void Underwater_BeginPlay(WorldInfo* world);
// While 0 < t < 1.5 (t: the level's play timer) both hold timers are t - 1.5.
void Underwater_PlayUpdate(WorldInfo* world);
// The same for every t below 1.5.
void Cave_PlayUpdate(WorldInfo* world);

// The inn's upper floor: while "BookCanBeKilled" is 1.0 the player character
// nearest the biting book (within a squared 0.6 in the X-Z plane) sees the
// special button's prompt over its head, fading in as it closes in.
struct KUBOMessage;
constexpr float kBiteBookRangeSq = 0.6f;
extern const char* const kBiteBookForms[2];
struct BiteBookState {
    CharacterInstance* book = nullptr;
    KUBOMessage* canBeKilled = nullptr;
};
extern BiteBookState gBiteBook;
void BiteBook_BeginPlay(WorldInfo* world);
void BiteBook_PlayUpdate(WorldInfo* world);

// The maze: the view turns upside down while player 1 is in its "in" area
// and stays so into its "out" area; leaving both turns it back.
extern const char* const kMazeInArea;
extern const char* const kMazeOutArea;
struct MazeState {
    int32_t inArea = -1; // the areas' indexes, -1 without one
    int32_t outArea = -1;
    uint8_t latch = 0;
    uint8_t state = 0;
};
extern MazeState gMaze;
void Maze_BeginPlay(WorldInfo* world);
void Maze_PlayUpdate(WorldInfo* world);

// The inn's snowball fight: the big snowball rides on the igloo character
// until the players are in the igloo; until "SnowFightEnd" reaches 1.0 the
// players are pushed off the start locator, after it the igloo's start
// special goes. Leaving the level restores the thrown items' flight speed.
class KuboSpecial;
struct AIConvexLocator;
extern const char* const kSnowFightEndMessage;
extern const char* const kInIglooMessage;
extern const char* const kSnowballSpecial;
extern const char* const kIglooStartSpecial;
extern const char* const kSnowFightLocator;
extern const char* const kIglooCharacter;
constexpr float kSnowFightPushRange = 0.8f;
constexpr float kSnowFightPushRadius = 2.0f;
constexpr float kSnowFightPushStrength = 8.0f;
struct SnowFightState {
    KUBOMessage* end = nullptr;
    KUBOMessage* inIgloo = nullptr;
    KuboSpecial* snowball = nullptr;
    KuboSpecial* iglooStart = nullptr;
    AIConvexLocator* locator = nullptr;
    CharacterInstance* igloo = nullptr;
};
extern SnowFightState gSnowFight;
void SnowFight_BeginPlay(WorldInfo* world);
void SnowFight_PlayUpdate(WorldInfo* world);
void SnowFight_Exit(WorldInfo* world);
