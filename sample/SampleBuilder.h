#pragma once

// The sample's builder level, "builder": a level of the builder's own, in an
// area where the builder may be used. It has no scene or physics of its own:
// the builder's terrain is its ground and the builder's character,
// "KUBO_Props", is each player's while the level is built.

#include "sample/SampleData.h"

#include <string>
#include <vector>

namespace sample {

inline constexpr const char* kBuilderLevel = "builder";
inline constexpr const char* kBuilderScenePath = "levels\\builder\\builder_ruv.gsc";
inline constexpr const char* kBuilderLightingPath = "levels\\builder\\builder.led";
inline constexpr const char* kBuilderFlowPath = "levels\\builder\\builder.git";
inline constexpr const char* kBuilderGizmoPath = "levels\\builder\\builder.giz";

// The level's and area's tables and the builder character's text file,
// appended in writing order.
void SampleBuilder_MemoryFiles(std::vector<SampleFile>* files);

} // namespace sample
