#pragma once

// The loaded level's world record and the level and area records as far as
// the game core reads them, with the level globals of the level layer.

#include "game/characters/CharacterRegistry.h"
#include "game/levels/AreaTable.h"
#include "game/levels/LevelTable.h"
#include "game/sound/GameSfx.h"

#include <cstdint>

struct RyGScene;
struct SpecialHandle;
struct GizmoSys;
class GIZFLOW;
class LevelContainer;
struct CharacterPool;
class KineScene;

// The sock settings of a world's camera set (null: none).
struct WorldSockSettings {
    uint8_t usePerspectiveMidPos = 0;
};
constexpr int32_t kWorldIconIds = 31;
constexpr int32_t kIconListAll = 999;

// A zip-up point of the level: creatures climb from its start to its top and
// step off towards its end.
struct ZipUpPoint {
    char name[32] = {};
    float start[3] = {};
    float top[3] = {};
    float end[3] = {};
    uint32_t flags = 0;
};
constexpr uint32_t kZipUpUsable = 0x40 | 0x80; // both set: creatures may arrive there
constexpr uint32_t kZipUpInUse = 0x100;

struct WorldInfo {
    char levelFolderPath[128] = {};
    char levelPath[128] = {};  // the base name of every per-level file
    char commonFolderPath[128] = {};
    char commonPath[128] = {}; // empty without a common folder and file
    uint8_t* bufferStart = nullptr;
    uint8_t* bufferCursor = nullptr;
    uint8_t* bufferEnd = nullptr;
    void* engineLevel = nullptr; // the engine's allocation record over this buffer
    uint32_t inUse = 0;
    uint8_t loaded = 0;
    int32_t levelIndex = -1;
    int32_t areaIndex = -1;
    int32_t areaEpisode = -1;
    int32_t episode = -1;
    LevelRecord* level = nullptr;
    AreaRecord* area = nullptr;
    AreaRecord* areaAtPreparation = nullptr;
    uint32_t loadFlags = 0; // bits 4, 5, 6: camera scene, gizmo file, special sounds from the common path
    RyGScene* levelScene = nullptr;
    RyGScene* cameraScene = nullptr;
    RyGScene* commonScene = nullptr;
    RyGScene* commonTextureScene = nullptr;
    float sceneBounds[6] = {};
    RyGScene* terrainScene = nullptr;
    uint32_t sceneBytes = 0;
    uint32_t terrainBytes = 0;
    uint8_t usesNullScene = 0;
    uint8_t setActivityValid = 0;
    uint8_t setActivity[256] = {};
    uint8_t* setActivityPointer = nullptr;
    int32_t particleGroup = -1;
    int32_t effectGroup = -1;
    int32_t levelAnimation = -1;
    GizmoSys* gizmoSys = nullptr;
    GIZFLOW* flow = nullptr;
    uint32_t noAI = 0;
    LevelContainer* container = nullptr;
    int32_t sceneSlots[5] = {-1, -1, -1, -1, -1}; // level, camera, lighting, common, common lighting
    uint32_t started = 0;
    // What the characters use of the world: its pool and physics scene.
    CharacterPool* characterPool = nullptr;
    KineScene* physicsScene = nullptr;
    RyGScene* screenScene = nullptr; // the world's own extra scene
    WorldSockSettings* sockSettings = nullptr;
    void* frameworkObjects = nullptr; // the level container
    // The level's icon scenes to load: character ids, or the single 999 for all.
    int32_t iconIdCount = 0;
    int32_t iconIds[kWorldIconIds] = {};
    // One handle per special object name, and one object per named point.
    SpecialHandle* specialHandles = nullptr;
    void** points = nullptr;
    // The world's private terrain and layer tables (null: the defaults).
    struct TerrainEntry* terrain = nullptr;
    struct TerrainEntry* layers = nullptr;
    struct FlockLevelData* flocks = nullptr; // made with the gizmo system, null without flocks
    struct GameAntinodeSys* antinodes = nullptr; // in the level buffer, null without a pool
    LevelSfxList levelSfx; // the samples the level needs
    struct PortalDoor* portalDoors = nullptr; // in the level buffer, null when none
    int32_t portalDoorCount = 0;
    class GizmoDoor* startDoor = nullptr; // the doors' set-up chooses it at level start
    uint8_t postEffectStarted = 0;
    uint8_t joinedPlayer = 0;
    uint32_t progressWord = 0;
    // The level's camera zones' flags, by a character's zone index (0x10 and
    // 0x20 choose split layouts 1 and 2).
    const uint32_t* zoneFlags = nullptr;
    int32_t zoneCount = 0;    // The level's lights (the lighting slot's set) and the saved values of
    // script-changed lights (null: nothing saved or restored).
    struct RTLBlock* lightSet = nullptr;
    struct LightBackupRecord* lightBackup = nullptr;
    // The level's animated light channels, stepped by the level's frame (null: none).
    struct LightChannelObject* lightChannels = nullptr;
    // The lowest scene-instance byte the level's specials and gizmos get.
    uint8_t instanceByte = 0;
    // The level's playable cutscenes (null: none) and its common-object scenes.
    struct LevelCutsceneSet* cutscenes = nullptr;
    void** commonObjects = nullptr;
    // One byte per level-scene zone, non-zero while it can be seen (null: none).
    uint8_t* zoneVisibility = nullptr;
    int32_t zoneVisibilityCount = 0;
    struct ShadowSettings* shadowSettings = nullptr; // in the level buffer, made with the gizmo system
    int32_t yearIndex = 0; // the loaded level's story year (0-based)
    // The level's zip-up points (null: none).
    ZipUpPoint* zipUpPoints = nullptr;
    int32_t zipUpPointCount = 0;
    // The level's specials (null until the level's scene objects are made).
    struct SpecialSystem* specialSystem = nullptr;
    // The level's game animation system (null until the level makes it).
    struct GameAnimSys* animSys = nullptr;
    // Set when this level's load loaded the effect data, so only its own unload releases it.
    uint8_t loadedVfxData = 0;
    // The level's own font for full-screen text (null: none); the unload releases it.
    struct RyQFnt* secondaryFont = nullptr;
    // The level's editor paths (in the level buffer, null when none).
    struct PathRecord* paths = nullptr;
    int32_t pathCount = 0;
    // The level's sound-trigger slot (null: none) and the bindings of its
    // groups to the world's specials, in list order.
    struct SpecialSfxSlot* sfxSlot = nullptr;
    struct SpecialSfxBinding* sfxFirst = nullptr;
    struct SpecialSfxBinding* sfxLast = nullptr;
    int32_t sfxBindingCount = 0;
    // The level's sets (null: none), from level load to unload.
    struct LevelSetList* setList = nullptr;
    // The level's particle table and effect table (in the level buffer).
    struct ParticleNameTable* particleTable = nullptr;
    struct LevelEffectTable* effectTable = nullptr;
    // A builder level's piece chain (in the level arena) and the first piece of
    // each special kind: socket input, socket output, race start, race
    // checkpoint, race finish and the zorezir piece.
    struct BuilderPiece* builderPieces = nullptr;
    int32_t builderPieceCount = 0;
    struct BuilderPiece* builderSpecialPieces[6] = {};
    // The builder menu rows' icons and highlighted icons (164 each, level arena).
    struct BuilderIconHandle* builderIcons = nullptr;
    struct BuilderIconHandle* builderIconsHighlighted = nullptr;
    // The level's AI data and its path controllers (null without AI), from
    // level load to unload.
    struct AILevelData* aiData = nullptr;
    class AIPathControlSys* pathControl = nullptr;
    // The level text's character-carried platforms (in the level buffer, null: none).
    struct CharPlatformTable* charPlatforms = nullptr;
    // The character slot table and the level text's slot groups, from level load to unload.
    struct CharSlotTable* charSlots = nullptr;
    struct CharSlotLevelGroups* charSlotGroups = nullptr;
    // The camera sock set of a level with cameras (in the level buffer, null: none).
    struct SockTableHeader* cameraSocks = nullptr;
    // A builder level's terrain (in the level arena; null elsewhere) and the
    // centre of its playing area between the walls.
    struct BuilderTerrain* builderTerrain = nullptr;
    float builderAreaCentre[3] = {};
    // The level's 64 bolt-type records (null: none); an empty name holds no type.
    struct BoltType* boltTypes = nullptr;
    // The shop of a level with the shop flag, from level load to unload.
    struct Shop* shop = nullptr;
    // A builder level's working copy of its level record (null elsewhere).
    struct BuilderLevelRecord* builderRecord = nullptr;
    // The level's lightning storm (in the level buffer, null: none).
    struct LightningStorm* lightning = nullptr;
    // The level's ripple kinds (in the level buffer, null: none) and the
    // indices "effect_type" gave the water effect and the force field.
    struct RippleDef* rippleDefs = nullptr;
    int32_t rippleDefCount = 0;
    int32_t rippleWaterIndex = 0;
    int32_t rippleForceFieldIndex = 0;
    // The level's minecarts (in the level buffer, null: none).
    struct MinecartTable* cartTable = nullptr;
    // The game interface's level data record (its CreateLevelData), null none.
    struct DovanLevelData* gameLevelData = nullptr;
    // The character customiser of a level with a customiser room (null: none).
    struct CustomiserSystem* customiser = nullptr;
    // The level's frame lights and its metal-surface spark points (in the
    // level buffer, null: none).
    struct LevelLightPool* lightPool = nullptr;
    struct SparkTable* sparkTable = nullptr;
    // The level's progress records: as played, and the spare built on request (null: none).
    class LevelProgress* levelProgress[2] = {};
    // The character ids the level has in use, with their counts.
    CharacterRegistry characterRegistry;
    // A builder level's character table (in the level arena): the character
    // ids the players may build with, their count and the rows of their grid.
    int16_t* builderCharacters = nullptr;
    int32_t builderCharacterCount = 0;
    int32_t builderCharacterRows = 0;
    // The level's character scenes (null: none), and the objects the
    // character draw puts in place of a shrunken type or of a boosted or
    // effect-marked item (null: none).
    struct CharLevelScenes* charScenes = nullptr;
    const struct RyHSpecial* shrinkObject = nullptr;
    const struct RyHSpecial* boostObject = nullptr;
    const struct RyHSpecial* effectObject = nullptr;
};

// The current world (null while no level is loaded, and during the
// permanent load), and the world the current or last load wrote into.
extern WorldInfo* gCurrentWorld;
extern WorldInfo* gLoadingWorld;
// The two world records, A then B (null before start-up makes them).
extern WorldInfo* gWorldBlock;
// The level table (null before it is read) and its count.
extern LevelRecord* gLevels;
extern int32_t gLevelCount;
// The titles level (null without level data).
extern LevelRecord* gTitlesLevel;
// The level the next load brings in (null: none).
extern LevelRecord* gPendingLevel;
extern int32_t gCurrentLevelIndex;
extern int32_t gCurrentAreaIndex;
extern int32_t gNextArea;
extern int32_t gLastArea;
extern int32_t gDoorDestination; // -1 none
// Set by the level layer while a restart of the level is pending.
extern uint8_t gRestartPending;
// The cutscene layer's state the frame reads.
extern uint8_t gCutscenePlaying;
extern uint8_t gCutsceneActive;
// The playing cutscene's own lighting value (0 or less: none).
extern float gCutsceneLighting;
// Drop-in: blocked while set; never in the forbidden area (-1: none).
extern uint8_t gDropInBlocked;
extern int32_t gDropInForbiddenArea;

// Set by the level layer while a level change is pending.
extern uint8_t gLevelChangePending;
// 1 when there is no pending level change.
int32_t Level_IsNoChangePending();
