#pragma once

// What the character loading reaches of the character system: a character's
// definition resource from the character-system projects the game loaded,
// the definition a loaded resource holds, the models and action tables of a
// definition, and the preloaded animation sets of a context.

#include "game/chartypes/CharLoading.h"

struct CharDefinition;
struct CharRecord;
struct ResContext;
struct ResourceInfo;

// The definition resource of the listed character: the definition file of a
// loaded project whose title is the base name of the character's list name
// (case-insensitive), with the variant flag. Null when the id is not listed
// or no project holds such a file. The info is the calling thread's own and
// stays valid until its next call.
const ResourceInfo* CharLoad_DefinitionRequest(int32_t id, int32_t variants);
// The definition the record's resolved reference holds; null: not loaded.
CharDefinition* CharLoad_ResolvedDefinition(CharRecord* record);
// Preloads an animation set in the context, holding it by the returned handle
// (null when the set has no file of a loaded project); the release, and the
// start of its use by the context (its entries' animations are requested).
void* CharLoad_HoldAnimSet(void* animSet, ResContext* context);
void CharLoad_ReleaseAnimSet(void* handle);
void CharLoad_UseAnimSet(void* handle, ResContext* context);
// Loads the definition's models, attachments, sounds and animations in the
// context, then its action tables over those sets.
void CharLoad_LoadModels(CharDefinition* definition, ResContext* context, int32_t variants);
// Lets go of what loading the definition's models requested (its record is unloaded).
void CharLoad_ReleaseDefinition(CharDefinition* definition);
