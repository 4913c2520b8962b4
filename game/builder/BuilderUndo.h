#pragma once

// Rebuilding the running level from a level block, undo and redo over the
// snapshot ring with their menu commands, the clearing of the players'
// edits after a rebuild, the automatic commit to the level's save slot and
// the reset that empties the level.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
class BuilderEditor;

// 1 when the level was rebuilt; 0 when the block was refused (nothing
// changed) or a section failed to read.
int32_t Builder_BuildLevelFromBlock(BuilderEditor* builder, WorldInfo* world, const uint8_t* block, uint8_t* image);
int32_t Builder_Undo(BuilderEditor* builder, WorldInfo* world);
int32_t Builder_Redo(BuilderEditor* builder, WorldInfo* world);
// The wheel's commands: feedback, then the step; 0 (sound 71) on refusal.
int32_t Builder_MenuUndo(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character, int32_t nextState);
int32_t Builder_MenuRedo(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character, int32_t nextState);
// Reloads the snapshot shown now with the undo refresh, keeping the record's
// state byte; nothing while the ring is empty. 1 when it was reloaded.
int32_t Builder_ReloadShownSnapshot(BuilderEditor* builder, WorldInfo* world);
// Both players lose their targets and go back to roaming; the builder's
// markers go off. Answers the markers turned off.
int32_t Builder_ClearPlayerEdits(BuilderEditor* builder, WorldInfo* world);
// One frame of the automatic commit; the new state.
int32_t Builder_UpdateAutoCommit(BuilderEditor* builder, WorldInfo* world);
// Empties the level (terrain, pieces, links, groups), snapshotting the old
// state first so that the reset can be undone.
void Builder_ResetLevel(BuilderEditor* builder, WorldInfo* world);
// Every gizmo of the level gets its placement again, then its links.
void Builder_RebuildPlacements(BuilderEditor* builder, WorldInfo* world);
// The base-plate occupancy rows from the placed base plates.
void Builder_RebuildPlateMap(BuilderEditor* builder, WorldInfo* world);

