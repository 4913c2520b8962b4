#pragma once

// The links between AI locators made by code: found by their two ends in
// the AI data of the first end's scene slot, created through the class
// system when missing, and named after their edge group or their ends.

#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIWorld.h"

#include <cstdint>

// The link from a to b (both needed; the first word is not read). A found
// link takes bit 0 of its editor flags from the flag; a new one is created
// in a's slot (announced with flag word 4), takes the flag and is named.
// Null when an end is missing or a's slot has no AI data.
AIConvexLocatorLink* AILocatorLink_FindOrCreate(uint32_t unused, AIConvexLocator* a, AIConvexLocator* b,
                                                uint32_t flag);

// The link from a to b in the manager's list: a found link takes the cost;
// a new one (flag clear) takes the attributes word, the capability flags
// and the cost, and the auto-created mark (attribute bit 28). Null when an
// end is missing or nothing could be made.
AIConvexLocatorLink* AILocatorLink_Ensure(AIManager* manager, AIConvexLocator* a, AIConvexLocator* b,
                                          uint32_t attributes, uint32_t capabilityFlags, float cost);

// Replaces the link's name: "<edge group>_NN" with the smallest number no
// other link of the group in its slot's AI data carries, or, without an
// edge group (or AI data), from its ends' places in their locator lists.
void AILocatorLink_UpdateName(AIConvexLocatorLink* link);

// The auto-created mark of links and areas in their attributes word is kAIAutoCreated (AIWorld.h).

// A link's name: with a base name "%s_%.2d", the smallest number no other
// link of the base name carries after the last underscore of its name;
// otherwise from its ends' positions in the locator lists (-1: no end):
// "Link_%d_%d", "Link_%d_NULL", "Link_NULL_%d" or "Link_NULL_NULL".
void AILocatorLink_BuildName(const char* baseName, const char* const* otherNames, int32_t otherCount,
                             int32_t firstIndex, int32_t secondIndex, char* out, int32_t size);
// The name the AI world's own code uses for the same routine.
inline void LocatorLink_GenerateName(AIConvexLocatorLink* link) { AILocatorLink_UpdateName(link); }
