#pragma once

// The on-disk shader cache: one file per compiled shader pair, named after
// the shader-model level and the description hash, in a writable folder of
// the user (with a pre-built folder searched first), and a version file that
// empties the writable folder when the generated shaders may have changed.
//
// Cache file, little-endian: slot records {index u32, reg i16, 0 u16, packed
// u32} in used-uniform order, -1, objectLevel, reserved, vertex code size and
// code (zero byte included), pixel code size and code, then the object's
// 107-byte key record. Anything out of bounds or not matching is a miss.

#include "ry2api/ry3d/ryshadermanager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t RY_SHADER_CACHE_FORMAT = 50;
constexpr size_t RY_SHADER_KEY_BYTES = 107;

// Set by the material shader fetch: the pixel profile is "ps_2_0" at every level.
extern uint8_t ryPixelProfileOverride;
// 1 while the cache reads files (missing files are expected there).
extern uint8_t ryQuietFileErrors;

const char* RyShaderVertexProfile(int32_t level);
const char* RyShaderPixelProfile(int32_t level);
uint32_t RyShaderCompileFlags(int32_t level);

// The writable and the pre-built folder of a level (no separator at the
// end); false when the user folder cannot be had.
bool RyShaderCacheFolders(char writable[1024], char prebuilt[1024], int32_t level);
// "<folder>\<level><key>.DAT" (':' below a volume path), key the hash, or the hash shifted right by one
// when the "AllowVendorExtensions" setting is off.
void RyShaderCacheFileName(char* out, size_t size, const char* folder, int32_t level, uint32_t keyHash);

// The version file's check, once per run (false forces it again).
void RyShaderCacheVersionReset();
// Whether the bytes of a version file name this format and build stamp
// (at least 20 bytes).
bool RyShaderCacheVersionValid(const uint8_t* data, size_t size);
// Checks "VERSION.DAT" in the writable folder; when it is missing or does not
// match, deletes every ".DAT" file there and writes a new one. True when it matched.
bool RyShaderCacheVersionCheck(const char* writableFolder);

// Parses a cache file's bytes into the object's slots and used-uniform list;
// the two code blocks are copied out. False, with the object's slots reset,
// for anything malformed or a key record other than the object's.
bool RyShaderCacheParse(const uint8_t* data, size_t size, RyShaderObjectPC* object, std::vector<uint8_t>* vertexCode,
                        std::vector<uint8_t>* pixelCode);
// The bytes of a cache file for the object and its code blocks.
std::vector<uint8_t> RyShaderCacheSerialise(const RyShaderObjectPC* object, const uint8_t* vertexCode,
                                            uint32_t vertexSize, const uint8_t* pixelCode, uint32_t pixelSize);

// True when the object's slots and code came from a cache file; also sets
// object flag bits 7 and 8 from the code's constant tables.
bool RyShaderCacheLoad(RyShaderObjectPC* object, std::vector<uint8_t>* vertexCode, std::vector<uint8_t>* pixelCode,
                       int32_t level);
void RyShaderCacheSave(const RyShaderObjectPC* object, const uint8_t* vertexCode, uint32_t vertexSize,
                       const uint8_t* pixelCode, uint32_t pixelSize, int32_t level);

// Empties the object's used-uniform list and resets every slot.
void RyShaderObjectResetSlots(RyShaderObjectPC* object);
