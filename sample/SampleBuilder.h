#pragma once

// The sample's builder level, "BuilderMagic01": a level of the builder's own
// (its name gives the builder slot it is saved to, the first), in an
// area where the builder may be used. It has no scene or physics of its own:
// the builder's terrain is its ground and the builder's character,
// "KUBO_Props", is each player's while the level is built.

#include "sample/SampleData.h"

#include <string>
#include <vector>

namespace sample {

inline constexpr const char* kBuilderLevel = "BuilderMagic01";
inline constexpr const char* kBuilderScenePath = "levels\\buildermagic01\\buildermagic01_ruv.gsc";
inline constexpr const char* kBuilderLightingPath = "levels\\buildermagic01\\buildermagic01.led";
inline constexpr const char* kBuilderFlowPath = "levels\\buildermagic01\\buildermagic01.git";
inline constexpr const char* kBuilderGizmoPath = "levels\\buildermagic01\\buildermagic01.giz";

// The level's and area's tables and the builder character's text file,
// appended in writing order.
void SampleBuilder_MemoryFiles(std::vector<SampleFile>* files);

} // namespace sample
