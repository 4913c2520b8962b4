#include "game/builder/BuilderSteps.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFrame.h"
#include "game/builder/BuilderHud.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/support/EngineSteps.h"
#include "game/support/GameMaths.h"
#include "platform/foundation/system/Pending.h"

namespace {

bool BuilderLevel(const WorldInfo* world) { return world && world->level && (world->level->flags & 0x2); }

} // namespace

void Builder_Update() { Builder_FrameUpdate(theBuilderEditor, gCurrentWorld, Game_FrameTime); }
void Builder_PieceStep() { Builder_WorldUpdate(theBuilderEditor, gCurrentWorld, Game_FrameTime); }
void Builder_LevelEnd()
{
    if (theBuilderEditor && BuilderLevel(gCurrentWorld))
        Builder_ReleasePieceInstances(theBuilderEditor, gCurrentWorld);
}
void Builder_EventStep() { PENDING("Builder_EventStep"); }
void Builder_ResetLevelState() { Builder_ResetPlayers(theBuilderEditor); }
RyGScene* gBuilderDefaultScene = nullptr;
int32_t gBuilderDefaultSceneSlot = -1;
// Builder levels take this slot's scene in place of a file request for it.
void Builder_LoadDefaultScene()
{
    gBuilderDefaultScene = PermScene_Load(kBuilderDefaultScenePath, "builderdefault", &gBuilderDefaultSceneSlot);
}
// The piece markers point at gizmos of the last play; a new play starts with none.
void BuilderHud_Reset(struct WorldInfo*)
{
    for (BuilderPieceMarker& m : gBuilderPieceMarkers)
        m = BuilderPieceMarker{};
}
