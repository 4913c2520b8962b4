#pragma once

// Animation blocks read whole from files: their load fix-up (offsets made
// relative to the loaded buffer and checked, big-endian data converted), the
// queries used on them, the packed-key sampler, texture-animation channels and
// the stack of evaluation workspaces.
//
// Every block, record and table is named by its offset in the loaded buffer
// (RyBlockOffset). Fix-up rewrites each stored offset in place as an offset
// from the buffer's start, in native order, after checking that it lies inside
// the buffer; 0 stays "none". No pointer is ever written into a buffer: the
// run-time pointers of texture animation live in RyTexAnimRuntime.

#include "ry2api/rycore/ryblockoffset.h"

#include <cstdint>
#include <vector>

struct RYMTL;
using RyMaterial = RYMTL; // the render core's material record

constexpr uint32_t RY_ANIM_MAGIC = 0x414E4900; // "ANI" and a version character
constexpr uint32_t RY_ANIM_HEADER_BYTES = 72;
constexpr uint32_t RY_TEXANIM_HEADER_BYTES = 20;
constexpr uint32_t RY_TEXANIM_RECORD_BYTES = 68;
constexpr uint32_t RY_TEXANIM_CHANNEL_BYTES = 12;
constexpr uint32_t RY_KEYSET_HEADER_BYTES = 24;

// Fix-up and conversion: 1, or 0 when an offset or table lies outside the
// buffer (the buffer is then unusable). Blocks with an unknown magic are left
// alone and give 1.
int RyAnimFixup(const RyLoadedBlock& buffer, uint32_t block, uint32_t base, uint32_t spare, int swap);
int RyAnimRelocatePacked(const RyLoadedBlock& buffer, uint32_t block, uint32_t base);
int RyAnimSwapBytes(const RyLoadedBlock& buffer, uint32_t block);
// The root's offset in the buffer, or 0 when rejected.
uint32_t RyKeySetRelocate(const RyLoadedBlock& buffer, uint32_t offset, uint32_t base, int useBase, uint32_t spare);
uint32_t RyKeySetSwapRelocate(const RyLoadedBlock& buffer, uint32_t offset, uint32_t base);
// The object at base + offset with its second and third words relocated; 0 for a null offset.
uint32_t RyRelocatePair(const RyLoadedBlock& buffer, uint32_t offset, uint32_t base);

// What the loader keeps of a loaded animation buffer: the root object and, for
// a key-set container, the container itself (the original kept both in the
// container's own words).
struct RyAnimLoaded {
    uint32_t root;
    uint32_t container;
    uint8_t hasContainer;
};
// Fixes up a loaded buffer: an "ANI" block (either byte order, optionally
// behind a length word) gets the loader's value at byte 68; a key-set container
// {version, written address, root} is relocated (version 2 stored big-endian
// is converted) and its root's 16-bit word at 10 gets the loader's value.
int RyAnimLoad(const RyLoadedBlock& buffer, uint32_t loaderValue, RyAnimLoaded* out);

// Queries on fixed-up blocks (a `RyAnimBlock` or a `RyKeySet`).
bool RyAnimIsBlock(const RyLoadedBlock& buffer, uint32_t object);
uint32_t RyAnimGetPart(const RyLoadedBlock& buffer, uint32_t block, int n);
int RyAnimGetNodeCount(const RyLoadedBlock& buffer, uint32_t object);
float RyAnimGetDuration(const RyLoadedBlock& buffer, uint32_t object);

// Packed keys: `key` is a key's offset, `stride` the bytes to the next key,
// scaleOffset {scale, offset}.
float RyAnimKeySample(const RyLoadedBlock& buffer, uint32_t key, int quarter, uint32_t stride, float t,
                      const float* scaleOffset);
void RyAnimKeySamplePair(const RyLoadedBlock& buffer, uint32_t key, int quarter, uint32_t stride,
                         const float* scaleOffset, float* out1, float* out2);

// Run-time state of one texture-animation block: its material table and the
// per-record overrides (another record whose channels are applied instead).
struct RyTexAnimRuntime {
    RyMaterial** materials = nullptr;
    uint32_t materialCount = 0;
    std::vector<uint32_t> overrides; // by record index: the other record's offset, 0 for none
};
void RyTexAnimSetOverride(RyTexAnimRuntime* runtime, uint32_t record, uint32_t otherRecord);
void RyTexAnimApply(const RyLoadedBlock& buffer, uint32_t texAnim, RyTexAnimRuntime* runtime);

// Evaluation workspaces for n nodes, pushed on one global stack over memory
// the caller provides.
struct RyAnimWorkspace {
    uint32_t zero;
    uint32_t nodeCount;
    uint8_t* area;   // (3n + 3) x 16 bytes, 16-aligned; the previous stack top follows it
    uint32_t* flags; // (n + 3) / 4 words
};
void RyAnimWorkspaceStackSet(uint8_t* start, uint8_t* end);
uint8_t* RyAnimWorkspaceStackTop();
// 1, or 0 (record cleared) when the stack has no room.
int RyAnimWorkspacePush(RyAnimWorkspace* workspace, uint32_t nodeCount);
void RyAnimWorkspacePop(RyAnimWorkspace* workspace);
