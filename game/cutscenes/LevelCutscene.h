#pragma once

// The playable cutscenes of one level: each object holds the cutscene's
// animation instance and every setting of its script; the level's set holds
// them and the attachment and effect records they share.

#include "gameapi/cutscene/SceneAnimInstance.h"

#include <cstdint>

struct CutsceneDef;
struct LevelCutscene;
struct WorldInfo;

constexpr int32_t kLevelCutsceneCapacity = 60;
constexpr int32_t kCutscenePlayerObjects = 32;
constexpr int32_t kCutsceneHiddenGizmos = 64;
constexpr int32_t kCutsceneHiddenGizmoTypes = 16;
constexpr int32_t kCutsceneHiddenSpecials = 64;
constexpr int32_t kCutsceneSounds = 25;
constexpr int32_t kCutsceneEventBitEntries = 4;
constexpr int32_t kCutsceneFadeWindows = 2;

// Script flag bits.
constexpr uint32_t kCutsceneTakesOver = 0x1;
constexpr uint32_t kCutsceneDrawWorld = 0x2;
constexpr uint32_t kCutsceneNoFog = 0x4;
constexpr uint32_t kCutsceneDebPage = 0x8;
constexpr uint32_t kCutsceneSnapOut = 0x10;
constexpr uint32_t kCutsceneCamOnly = 0x20;
constexpr uint32_t kCutsceneReplacePlayers = 0x40;
constexpr uint32_t kCutsceneBurnout = 0x80;
constexpr uint32_t kCutsceneWipeOut = 0x100;
constexpr uint32_t kCutsceneLooping = 0x200;
constexpr uint32_t kCutsceneInGame = 0x800;
constexpr uint32_t kCutsceneStartCam = 0x2000;
constexpr uint32_t kCutsceneSuperWidescreen = 0x4000;
constexpr uint32_t kCutsceneDrawGizmoSys = 0x8000;
constexpr uint32_t kCutsceneAlwaysLoad = 0x10000;
constexpr uint32_t kCutsceneUpdateGizmoFlow = 0x20000;
constexpr uint32_t kCutsceneUnskippable = 0x40000;
constexpr uint32_t kCutsceneReplaceSuit = 0x80000;
constexpr uint32_t kCutsceneNoOffsets = 0x100000;
constexpr uint32_t kCutsceneIntroIfInSequence = 0x200000;
constexpr uint32_t kCutsceneStory = 0x400000;
constexpr uint32_t kCutsceneBlurExposures = 0x1000000;
constexpr uint32_t kCutsceneNoHeadlights = 0x4000000;
constexpr uint32_t kCutsceneBlobShadowsOn = 0x8000000;
// flags2 bits.
constexpr uint32_t kCutscene2MusicOption2 = 1u << 8;
constexpr uint32_t kCutscene2DebrisDone = 1u << 9;
constexpr uint32_t kCutscene2HideAllGizmos = 1u << 10;
constexpr uint32_t kCutscene2FirstViewing = 1u << 11;
constexpr uint32_t kCutscene2MusicCued = 1u << 12;
constexpr uint32_t kCutscene2WaitMusic = 1u << 13;
constexpr uint32_t kCutscene2HeldForMusic = 1u << 14;

struct CutscenePlayerObject {
    void* scene = nullptr;
    void* special = nullptr;
    uint32_t flags = 0; // bit 0 on, bit 1 off, bit 2 last frame of its animation
};

struct CutsceneSound {
    uint16_t sample = 0xFFFF;
    uint16_t flags = 0; // bit 0 has a position
    float frame = 1.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct CutsceneSubtitle {
    const char* text = nullptr;
    uint8_t r = 255, g = 255, b = 255, a = 128;
    uint8_t alignment = 0;
    float startTime = 0.0f, endTime = 0.0f;
    float x = 0.0f, y = -0.5f;
    float xScale = 1.0f, yScale = 1.0f;
    float fitWidth = 1.7f;
    float fadeTime = 0.0f;
};

struct CutsceneEventBit {
    float frame = 0.0f;
    int32_t bit = -1;
};

struct LevelCutscene {
    void* scene = nullptr;
    SceneAnimInstance* instance = nullptr;
    CutscenePlayerObject* playerObjects = nullptr;
    void** hiddenGizmos = nullptr;
    int32_t* hiddenGizmoTypes = nullptr;
    void** hiddenSpecials = nullptr;
    uint8_t playerObjectCount = 0;
    uint8_t hiddenGizmoCount = 0;
    uint8_t hiddenGizmoTypeCount = 0;
    uint8_t hiddenSpecialCount = 0;
    uint32_t flags2 = 0;
    uint32_t flags = kCutsceneTakesOver | kCutsceneDrawWorld;
    float musicWaitTime = 0.0f; // the two playback words
    float runTime = 0.0f;
    float fps = 30.0f;
    float burnoutThreshold = 1.0f, burnoutIntensity = 0.0f, burnoutFlare = 0.0f;
    float nearClip = 0.0f;
    CutsceneSound sounds[kCutsceneSounds];
    uint16_t farClip = 0;
    int16_t replaceSuitCharacter = -1;
    uint32_t playbackSetting = 0;
    uint8_t blobShadowAlpha = 255;
    uint8_t blobShadowFadeNear = 255;
    uint8_t blobShadowFadeFar = 255;
    uint8_t reflectRange = 255;
    int8_t renderGroup = 2;
    CutsceneEventBit eventBits[kCutsceneEventBitEntries];
    float fadeWindows[kCutsceneFadeWindows][4] = {};
    uint8_t fadeKinds[kCutsceneFadeWindows] = {}; // 0 screen, 1 fog
    uint16_t subtitleCount = 0;
    CutsceneSubtitle* subtitles = nullptr;
    int32_t music = -1;
    float stopDebris = 0.0f;
    float skipPromptTime = 0.0f;
    float fadeInTime = 0.0f, fadeOutTime = 0.0f;
    float lsvScale = 0.0f;
    CutsceneDef* def = nullptr;
    float cameraBlurExposure = 1.0f / 120.0f, characterBlurExposure = 1.0f / 120.0f;
    void (*endCallback)(LevelCutscene* cutscene) = nullptr;
    void* blendSource = nullptr;
    float blendDuration = 0.2f;
    // One state per actor of the scene (null: none).
    struct CutsceneObjectState* actorStates = nullptr;
    uint16_t actorStateCount = 0;
    // Playback state.
    float previousFrame = 0.0f;
    int32_t startStamp = -1;
    uint8_t fadeWindowCount = 0;
    uint8_t eventBitCount = 0;
};

// What the playing cutscene's actors wear: one record per used attachment
// slot of an actor's character type, and one per effect of a type. The
// handles are what the records' objects were made with (-1 none).
struct CutsceneAttachmentRecord {
    int32_t handle = -1;
    uint8_t slot = 255;    // the type's attachment slot byte
    int16_t actor = -1;    // the actor object it belongs to
};
struct CutsceneEffectRecord {
    int32_t handles[2] = {-1, -1};
    uint8_t id[2] = {0xFF, 0xFF}; // the type's effect id, low byte first
    uint8_t flags = 0;            // kCutsceneEffectInUse
    int16_t actor = -1;
    const void* model = nullptr;  // the type's effect model
};
constexpr uint8_t kCutsceneEffectInUse = 0x1;

struct LevelCutsceneSet {
    LevelCutscene** objects = nullptr;
    int32_t count = 0;
    uint32_t* characterTypes = nullptr;
    uint32_t attachmentMax = 0;
    uint8_t attachmentsUsed = 0;
    CutsceneAttachmentRecord* attachments = nullptr;
    uint32_t effectMax = 0;
    uint8_t effectsUsed = 0;
    CutsceneEffectRecord* effects = nullptr;
};

// Reading a script finds its names in the world's scene, specials, gizmos and
// gizmo types, the character list, the game texts and its cue samples in the
// sound system's sample table.

// The object's defaults (gizmo system drawn and run during cutscenes when
// the game asks for it).
void LevelCutscene_SetDefaults(LevelCutscene* cutscene, bool gizmoSystemInCutscenes);
extern bool gCutsceneGizmoSystemRuns;

// Reads a script into the object. Subtitles are built at the region cursor
// and stop at its end; the lists fill the scratch arrays the caller gives
// (32, 64, 16 and 64 entries).
struct CutsceneScratchLists {
    CutscenePlayerObject playerObjects[kCutscenePlayerObjects];
    void* hiddenGizmos[kCutsceneHiddenGizmos];
    int32_t hiddenGizmoTypes[kCutsceneHiddenGizmoTypes];
    void* hiddenSpecials[kCutsceneHiddenSpecials];
};
void CutsceneScript_Read(struct RyParser* parser, LevelCutscene* cutscene, CutsceneScratchLists* lists,
                         WorldInfo* world, uint8_t** cursor, uint8_t* end);
// Finishes the object after its script: shadow fades in order, lists copied
// into the region (empty lists stay null).
void CutsceneScript_Finish(LevelCutscene* cutscene, CutsceneScratchLists* lists, uint8_t** cursor, uint8_t* end);
