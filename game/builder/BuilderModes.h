#pragma once

// The builder's game-wide words and the small queries the rest of the game
// makes without knowing the builder object.

#include <cstddef>
#include <cstdint>

struct WorldInfo;
class BuilderEditor;

// The mode word itself is the characters' gBuilderMode: 0 no session,
// 1 editing, 2 test play from the builder character, 3 test play from the
// start points. The pending mode is applied at the next builder level start.
extern int32_t gBuilderPendingMode;
// The active class mask the gizmos' builder class words are tested against.
extern uint32_t gBuilderActiveClassMask;
// Stud scale: one stud is 10 x this, one plate 0.4 stud.
extern float gBuilderStudScale;
// The progress data's piece unlock set (512 bits, least significant first).
extern uint8_t* gBuilderUnlockSet;

constexpr uint32_t kAreaCanUseBuilder = 1u << 24;
// The area plays a stored builder level (bit 3 of the same flag byte).
constexpr uint32_t kAreaStoredBuilderLevel = 1u << 27;
constexpr uint8_t kBuilderRecordValidated = 2;
// A builder level: the level table keeps "built_by_builder" (and
// "baseplate_builder") in the record's second flag word.
bool Builder_IsBuilderLevelRecord(const WorldInfo* world);
bool Builder_IsBasePlateLevel(const WorldInfo* world);

// One saved builder level slot: a stored format (the progress data keeps 26
// of them), so its layout is fixed to the byte, in the machine's order.
constexpr int32_t kBuilderRecordGroups = 3;
constexpr int32_t kBuilderRecordGroupNames = 10;
constexpr uint8_t kBuilderCustomWalls = 1;

struct BuilderRecordGroup {
    char names[kBuilderRecordGroupNames][32];
    uint8_t count;
};

struct BuilderLevelRecord {
    char firstName[32] = {};
    char levelName[21] = {};
    uint8_t state = 0; // 0 empty, 1 saved, 2 validated
    uint8_t setTheme = 0;
    uint8_t sceneTheme = 0;
    uint8_t levelOption = 0;
    char player1Name[32] = {};
    char player2Name[32] = {};
    uint8_t padding121 = 0;
    int16_t player1Character = -1;
    int16_t player2Character = -1;
    uint8_t padding126[2] = {};
    // The walls of the playing area; custom once a player has moved them.
    float wallLeftX = 0.0f;
    float wallRightX = 0.0f;
    float wallBackZ = 0.0f;
    int16_t keptValue = 0;
    uint8_t flags = 0; // kBuilderCustomWalls
    uint8_t sessionOption = 0; // not kept across a load
    uint8_t saveSlot = 0;
    uint8_t playable = 0;
    int16_t premadeIndex = 0;
    uint8_t groupCount = 0;
    BuilderRecordGroup groups[kBuilderRecordGroups] = {};
};
static_assert(sizeof(BuilderRecordGroup) == 321);
static_assert(sizeof(BuilderLevelRecord) == 1112);
static_assert(offsetof(BuilderLevelRecord, levelName) == 32);
static_assert(offsetof(BuilderLevelRecord, state) == 53);
static_assert(offsetof(BuilderLevelRecord, levelOption) == 56);
static_assert(offsetof(BuilderLevelRecord, player1Name) == 57);
static_assert(offsetof(BuilderLevelRecord, player2Name) == 89);
static_assert(offsetof(BuilderLevelRecord, player1Character) == 122);
static_assert(offsetof(BuilderLevelRecord, wallLeftX) == 128);
static_assert(offsetof(BuilderLevelRecord, wallRightX) == 132);
static_assert(offsetof(BuilderLevelRecord, wallBackZ) == 136);
static_assert(offsetof(BuilderLevelRecord, keptValue) == 140);
static_assert(offsetof(BuilderLevelRecord, flags) == 142);
static_assert(offsetof(BuilderLevelRecord, sessionOption) == 143);
static_assert(offsetof(BuilderLevelRecord, saveSlot) == 144);
static_assert(offsetof(BuilderLevelRecord, premadeIndex) == 146);
static_assert(offsetof(BuilderLevelRecord, groupCount) == 148);
static_assert(offsetof(BuilderLevelRecord, groups) == 149);

// Replaceable hooks: the palette's answer for a locked piece, and the hub's
// step when a level is left after builder play.
extern int32_t (*Builder_PieceUnlockHook)(int32_t unlockIndex);
extern void (*Builder_PlayEndHook)();

// The world's builder level record (null: none).
BuilderLevelRecord* Builder_LevelRecord(WorldInfo* world);
// The game's level-time value a session end clears and mode 0 refills.
extern float gBuilderLevelTime;
// Who entered the builder and what it entered through, for the entry code;
// a session end clears both and marks the builder left.
struct BuilderEntryWords {
    struct CharacterInstance* character = nullptr;
    void* target = nullptr;
    int32_t left = 0;
};
extern BuilderEntryWords gBuilderEntry;
void Builder_ClearEntryWords();

int32_t Builder_IsEditorActive(const WorldInfo* world);
// 1 when the world (null: the current one) is a builder level and the mode word is 1.
int32_t Builder_IsPlayActive(const WorldInfo* world);
int32_t Builder_IsTestPlayMode(const WorldInfo* world);
// 1 while editing and the player (or, for -1, either player) is in a busy
// state 2..16.
int32_t Builder_IsPlayerBusy(const BuilderEditor* builder, int32_t playerSlot);
BuilderLevelRecord* Builder_EndSession(BuilderEditor* builder, WorldInfo* world);

// 1 when unlock index 1..511 has its bit set.
int32_t Builder_IsPieceUnlocked(int32_t unlockIndex);

// Theme tables.
constexpr int32_t kBuilderThemes = 8;
constexpr int32_t kBuilderScenes = 14;
const char* Builder_SetName(const BuilderEditor* builder, int32_t index);
const char* Builder_SceneName(const BuilderEditor* builder, int32_t index);
int32_t Builder_ThemeOfNames(const char* areaName, const char* builderAreaName);
// The area records the theme's pair names, for themes 1..7: its builder area,
// then its area (null where the table has no such area); both null otherwise.
void Builder_ThemeAreas(int32_t theme, struct AreaRecord** builderArea, struct AreaRecord** area);
// The theme's three music track ids (kinds 1, 2 and 32), resolved through
// the lookup on first use (-2 once not found); false for other indices.
bool Builder_ThemeMusic(int32_t theme, int32_t* out[3]);
extern int32_t (*Builder_MusicTrackLookup)(const char* name, int32_t kind);

// The key's text under the builder's text context, or the fallback.
const char* Builder_Text(const char* key, const char* fallback);

// The game clock the builder's blinking and pulsing follow, in seconds.
float Builder_GameClock();

float Builder_Stud();
float Builder_Plate();
// The world position at the centre of block (x, z), y 0.
void Builder_BlockCentre(int32_t x, int32_t z, float out[3]);
float Builder_MaximumHeight();

// A level change to the level builder's home level: with an area loaded it is
// left pending; otherwise the home level becomes the level the hub menus act
// on and the builder door's menu opens. Nothing without a home level.
void Builder_RequestBuilderLevel();
// Set when the builder level was asked for while an area was loaded.
extern uint8_t gBuilderLevelPending;
