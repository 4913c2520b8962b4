#include "game/builder/BuilderSteps.h"

#include "game/builder/BuilderDefaultSet.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFrame.h"
#include "game/builder/BuilderHud.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/characters/CharacterPool.h"
#include "game/levels/LevelSets.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/app/EngineSteps.h"
#include "game/basics/GameMaths.h"

namespace {

bool BuilderLevel(const WorldInfo* world) { return Builder_IsBuilderLevelRecord(world); }

} // namespace

void Builder_Update() { Builder_FrameUpdate(theBuilderEditor, gCurrentWorld, Game_FrameTime); }
void Builder_PieceStep() { Builder_WorldUpdate(theBuilderEditor, gCurrentWorld, Game_FrameTime); }
void Builder_ObstacleGroupsStep() { Builder_UpdateObstacleGroups(theBuilderEditor, gCurrentWorld, Game_FrameTime); }
void Builder_LevelEnd()
{
    if (theBuilderEditor && BuilderLevel(gCurrentWorld))
        Builder_ReleasePieceInstances(theBuilderEditor, gCurrentWorld);
    // The walls and layers were the level's specials.
    Builder_ForgetLevelObjects();
}
void Builder_LevelUnload(WorldInfo* world)
{
    if (!theBuilderEditor || !BuilderLevel(world))
        return;
    Builder_ReleasePieceInstances(theBuilderEditor, world);
    Builder_ResetLevelData(theBuilderEditor);
}
// Every character of the level meets the builder's input handler before its
// actions run; the handler takes only the two builder players.
void Builder_EventStep()
{
    if (!theBuilderEditor || !BuilderLevel(gCurrentWorld))
        return;
    for (int32_t i = 0; i < gCharacterCount; ++i)
        Builder_UpdatePlayer(theBuilderEditor, &gCharacterInstances[i], Game_FrameTime);
}
// The players start afresh; the templates come from the builder's sets
// first, then the level's, so a level's own templates win.
void Builder_ResetLevelState()
{
    if (!theBuilderEditor)
        return;
    Builder_ResetPlayers(theBuilderEditor);
    LevelSetList* list = nullptr;
    int32_t state = 0;
    while (SetLists_NextFallbackFirst(gBuilderSetList, gCurrentWorld, &list, &state))
        for (LevelSetNode* n = list ? list->head : nullptr; n; n = n->next)
            Builder_RegisterTemplateSet(theBuilderEditor, n->set);
}
RyGScene* gBuilderDefaultScene = nullptr;
int32_t gBuilderDefaultSceneSlot = -1;
// Builder levels take this slot's scene in place of a file request for it.
// The default set brings the scene with its objects; without that set (no
// level-table entry for it) the scene file alone is kept.
void Builder_LoadDefaultScene()
{
    if (Builder_LoadDefaultSet())
        return;
    gBuilderDefaultScene = PermScene_Load(kBuilderDefaultScenePath, "builderdefault", &gBuilderDefaultSceneSlot);
}
// The piece markers point at gizmos of the last play; a new play starts with none.
void BuilderHud_Reset(struct WorldInfo*)
{
    for (BuilderPieceMarker& m : gBuilderPieceMarkers)
        m = BuilderPieceMarker{};
}
