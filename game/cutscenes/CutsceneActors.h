#pragma once

// The actors of a level's cutscene scenes bound to characters: by the
// character type of the actor's name (the type's record loaded for the
// level) or by the name of a player's character, the types in use marked
// in the level's set.

#include <cstdint>

struct CutSceneActor;
struct CutSceneData;
struct LevelCutscene;
struct LevelCutsceneSet;

// The character an actor name names. By type: the loaded record of the
// character-list entry of that name (the index written out, -1 when the list
// has no such entry). Otherwise: the first player's character whose type has
// that name (the index written out). Null when none.
void* CutsceneActor_Find(const char* name, bool byType, int32_t* typeIndex);
// Binds each actor of the scene: marks it bound and, when it has no
// character yet, looks its name up by type (an "_i0" or "_i1" suffix cut
// off); a type found with its record loaded sets the type's bit in the set.
// Each type named (found or not) adds its used attachment slots to the set's
// attachment count and, with an effect model and id, one to its effect count.
void CutsceneScene_BindActors(LevelCutsceneSet* set, CutSceneData* scene);
// At a level's opening, for every cutscene of the set: each actor playing a
// player's character (players may have changed) is looked up again among
// the player slots by its name, or let go when it is marked not to be.
void CutsceneActors_RebindPlayers(LevelCutsceneSet* set);
// A bound actor's character (written to binding too); else the actor itself.
void* CutsceneActor_Redirect(CutSceneActor* actor, void** binding);
// Whether the set's cutscenes have an actor of the character type.
bool LevelCutscenes_UseCharacterType(const LevelCutsceneSet* set, int32_t type);

// The character type an actor of a starting cutscene wears its records for:
// the game's first actor hook, else a bound actor's type (the second hook may
// offer one the level has a record of), else its live character's; -1 none.
int32_t CutsceneActor_RecordType(LevelCutscene* cutscene, int32_t actor);
// Fills the set's attachment and effect records, from the first, for the
// actors of the cutscene that play a character: one record per used
// attachment slot of the chosen type, one per type with an effect id.
// Records the cutscene does not use are marked unused; handles stay.
void CutsceneActors_FillRecords(LevelCutsceneSet* set, LevelCutscene* cutscene);
// Destroys every record's handles (through the cutscene services) and clears
// each effect record's in-use bit.
void CutsceneActors_ReleaseRecords(LevelCutsceneSet* set);
