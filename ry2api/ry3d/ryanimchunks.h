#pragma once

// The scene's stored animation chunks: "TANB" texture-animation blocks,
// the "ALA3" animated-locator set with its curve sets, and "HGOL" skeletons;
// and the joint-override hook applied to decoded joint states.

#include "ry2api/ry3d/ryanimdata.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/rykeytrack.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <cstdint>

// One compressed animation stored as its header fields and arrays.
struct RyAnimCurveSet {
    uint32_t tag = 0;
    uint16_t jointCount = 0;
    uint16_t keyCount = 0;
    uint16_t groupStride = 0;
    uint16_t frameCount = 0;
    uint16_t viewFlag = 0;
    uint16_t startFrame = 0;
    uint8_t bytes[4] = {}; // the two bytes at 16, the relocated byte, the flags byte
    uint16_t length = 0;
    uint32_t constOffset = 0; // f32 bits
    uint32_t constScale = 0;  // f32 bits
    RyArenaArray<uint16_t> streamCodes;
    RyArenaArray<uint16_t> constants;
    RyArenaArray<uint16_t> codes;
    RyArenaArray<RyWords2> params;
    uint8_t* stream = nullptr;
    uint32_t streamSize = 0;
    RyArenaArray<uint8_t> extraBytes;
    RyArenaArray<uint8_t> channelMask;
};

// Stored form of one texture-animation channel.
struct RyTexAnimChannelRecord {
    uint32_t value;
    int16_t start;
    int16_t length;
    uint8_t active;
    uint8_t loop;
    uint8_t wrapBefore;
    uint8_t changed;
    int8_t type;
};

struct RyTanbBlock {
    uint32_t id = 0;
    uint16_t kind = 0;
    int16_t slots[8] = {};
    RyArenaArray<uint16_t> textures;
    RyArenaArray<uint16_t> frames;
    RyArenaArray<RyTexAnimChannelRecord> channels;
    RyAnimCurveSet* curveSet = nullptr;
    uint8_t bytesA[8] = {};
    uint8_t bytesB[8] = {};
};

struct RySkeletonJointRecord {
    uint32_t name;
    RyMatrix44 matrix;
    float pivot[3];
    uint8_t parent;
    uint8_t flags;
};
struct RySkeletonMarkerRecord {
    uint32_t name;
    RyMatrix44 matrix;
    uint8_t byte;
};
struct RySkeletonBlendRecord {
    uint32_t name = 0;
    RyArenaArray<uint32_t> specialsA;
    uint32_t specialA = 0;
    RyArenaArray<uint32_t> specialsB;
    uint32_t specialB = 0;
};
struct RyWords12 {
    uint32_t w[12];
};
struct RyWords14 {
    uint32_t w[14];
};
struct RySkeletonPairList {
    RyArenaArray<RyWords4> a;
    RyArenaArray<RyWords4> b;
};
struct RySkeletonAttachRecord {
    RyArenaArray<RyWords12> recordsA;
    RyArenaArray<RyWords14> recordsB;
    RyArenaArray<RySkeletonPairList> pairLists;
    uint8_t joint = 0;
};

struct RySkeletonRecord {
    RyArenaArray<RySkeletonJointRecord> joints;
    RyArenaArray<RyMatrix44> matricesA;
    RyArenaArray<RyMatrix44> matricesB;
    RyArenaArray<uint8_t> jointMap;
    RyArenaArray<RySkeletonMarkerRecord> markers;
    RyArenaArray<uint8_t> markerBytes;
    RyArenaArray<RySkeletonBlendRecord> blends;
    RyArenaArray<RySkeletonAttachRecord> attachments;
    uint32_t words[2] = {};
    float boxMin[3] = {};
    float boxMax[3] = {};
    uint32_t moreWords[3] = {};
    float lodDistanceSq = 0.0f;
    RyArenaArray<uint8_t> bytesB;
    RyArenaArray<uint8_t> bytesC;
    uint32_t version = 0;
};

// Chunk readers; false when the load failed.
bool RyTexAnimBlockRead(RyGScene* scene, RySceneArchive* a);
bool RyLocatorAnimRead(RyLocatorAnimSet* set, RySceneArchive* a);
bool RyAnimLocatorRead(RyAnimLocator* locator, RySceneArchive* a);
bool RyAnimCurveSetRead(RyAnimCurveSet* curveSet, RySceneArchive* a);
bool RySkeletonRead(RySkeletonRecord* skeleton, RySceneArchive* a);
bool RySkeletonBlendRead(RySkeletonBlendRecord* blend, RySceneArchive* a);
bool RySkeletonAttachRead(RySkeletonAttachRecord* attachment, RySceneArchive* a);
// The scene's skeleton array from its reference word on.
bool RySceneSkeletonsRead(RyGScene* scene, RySceneArchive* a);
// The locator set behind its object reference.
bool RySceneLocatorsRead(RyGScene* scene, RyLocatorAnimSet** set, RySceneArchive* a);
// The animated locator `index` of the scene's locator set, or null past its end.
void* RySceneLocatorAt(RyGScene* scene, uint32_t index);
// Registers the three readers with the scene reader explicitly (a scene load
// uses them whenever no other reader is registered).
void RyAnimChunkReadersInstall();

// Key-stream bytes of one stream code.
uint32_t RyAnimStreamCodeBytes(uint32_t code);

// The joint-override hook: offsets and limits added to decoded channels of
// the joints the overrides name (through skeleton 0's joint map). A null
// state is the default pose.
void RyJointOverrideApply(RyAnimJointState* state, RyGScene* scene, int32_t count, const RyJointOverride* overrides);
