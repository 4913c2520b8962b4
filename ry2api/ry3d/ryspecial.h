#pragma once

// Special objects: the named placed objects of a scene, used through the
// two-word handle {scene, special}.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct RYMTL;
struct RyGScene;
struct RySpecial;

// Flag bits of a special.
constexpr uint32_t RY_SPECIAL_VISIBLE = 0x2;
constexpr uint32_t RY_SPECIAL_BIT7 = 0x80;
constexpr uint32_t RY_SPECIAL_SHOWN = 0x200;
constexpr uint32_t RY_SPECIAL_KEEP_UPDATING = 0x4000;
constexpr uint32_t RY_SPECIAL_FROZEN = 0x8000;
constexpr uint32_t RY_SPECIAL_OPACITY = 0x10000; // bits 17-24: opacity x 255

// Lookup.
int RySpecialFind(RyGScene* scene, RyHSpecial* handle, const char* name);
void RySpecialFromIndex(RyHSpecial* handle, RyGScene* scene, int32_t n);
int32_t RySceneGetSpecialCount(const RyGScene* scene);

// Accessors.
int RySpecialIsValid(const RyHSpecial* handle);
void RySpecialClear(RyHSpecial* handle);
int RySpecialEqual(const RyHSpecial* a, const RyHSpecial* b);
RySpecial* RySpecialGetRecord(const RyHSpecial* handle);
const char* RySpecialGetName(const RyHSpecial* handle);
float* RySpecialGetMatrix(const RyHSpecial* handle);
float* RySpecialGetBaseMatrix(const RyHSpecial* handle);
float* RySpecialGetPos(const RyHSpecial* handle);
float* RySpecialGetBlock(const RyHSpecial* handle);
void* RySpecialGetLink(const RyHSpecial* handle);
void RySpecialGetExtents(const RyHSpecial* handle, float* min, float* max);
void RySpecialGetSphere(const RyHSpecial* handle, float* centre, float* radius);
int32_t RySpecialGetInstance(const RyHSpecial* handle);
uint32_t RySpecialGetAttrib(const RyHSpecial* handle);
void RySpecialSetAttrib(const RyHSpecial* handle, uint32_t value);
void RySpecialSetVisible(const RyHSpecial* handle, int visible, int keepUpdating);
int RySpecialIsVisible(const RyHSpecial* handle);
void RySpecialSetShown(const RyHSpecial* handle, int on);
uint32_t RySpecialIsShown(const RyHSpecial* handle);
void RySpecialSetFrozen(const RyHSpecial* handle, int on);
void RySpecialSetBit7(const RyHSpecial* handle, int on);
uint32_t RySpecialGetBit7(const RyHSpecial* handle);
uint32_t RySpecialSetMarkBits(const RyHSpecial* handle, uint32_t value);

// The first detail level whose threshold is exactly 0.0; -1 when none is.
int32_t RySpecialActiveLevel(const RySpecial* special);
// Parts of the active level; 0 / null without one.
int32_t RySpecialGetPartCount(const RyHSpecial* handle);
RYMTL* RySpecialGetPart(const RyHSpecial* handle, int32_t i);

// Index of the scene's first named special reference to the handle's special; -1 when none.
int32_t RySceneFindSpecialRef(const RyGScene* scene, const RyHSpecial* handle);
// Writes to out, per part of the active level, the index (wantTags 0) or the
// tag of every entry of the scene's animated-texture set that names the
// part's material; their count. out holds parts x entries values.
int32_t RySpecialFindTexAnims(RyGScene* scene, const RyHSpecial* handle, uint16_t* out, int32_t ignored, int wantTags);
// Sets the linked locator's time and re-seats its visibility-track cursor.
void RySpecialSetAnimTime(const RyHSpecial* handle, float time);
// Sets the linked locator's playing speed; nothing without a linked locator.
void RySpecialSetAnimSpeed(const RyHSpecial* handle, float speed);
