#pragma once

// The character loading's services in the running game: a character's
// definition resource from the character-system projects the game loaded,
// the definition a loaded resource holds, the models and action tables of a
// definition, and the preloaded animation sets of a context.

#include "game/chartypes/CharLoading.h"

CharLoadServices CharLoadServices_Defaults();

// The definition resource of the listed character: the definition file of a
// loaded project whose title is the base name of the character's list name
// (case-insensitive), with the variant flag. Null when the id is not listed
// or no project holds such a file. The info is the calling thread's own and
// stays valid until its next call.
const ResourceInfo* CharLoad_DefinitionRequest(int32_t id, int32_t variants);
