#pragma once

// The actors of a level's cutscene scenes bound to characters: by the
// character type of the actor's name (the type's record loaded for the
// level) or by the name of a player's character, the types in use marked
// in the level's set.

#include <cstdint>

struct CutSceneActor;
struct CutSceneData;
struct LevelCutsceneSet;

// The character an actor name names. By type: the loaded record of the
// character-list entry of that name (the index written out, -1 when the list
// has no such entry). Otherwise: the first player's character whose type has
// that name (the index written out). Null when none.
void* CutsceneActor_Find(const char* name, bool byType, int32_t* typeIndex);
// Binds each actor of the scene: marks it bound and, when it has no
// character yet, looks its name up by type (an "_i0" or "_i1" suffix cut
// off); a type found with its record loaded sets the type's bit in the set.
void CutsceneScene_BindActors(LevelCutsceneSet* set, CutSceneData* scene);
// At a level's opening, for every cutscene of the set: each actor playing a
// player's character (players may have changed) is looked up again among
// the player slots by its name, or let go when it is marked not to be.
void CutsceneActors_RebindPlayers(LevelCutsceneSet* set);
// A bound actor's character (written to binding too); else the actor itself.
void* CutsceneActor_Redirect(CutSceneActor* actor, void** binding);
// Whether the set's cutscenes have an actor of the character type.
bool LevelCutscenes_UseCharacterType(const LevelCutsceneSet* set, int32_t type);
