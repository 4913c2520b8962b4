#include "game/builder/BuilderSteps.h"

#include "platform/foundation/system/Pending.h"

void Builder_Update() { PENDING("Builder_Update"); }
void Builder_PieceStep() { PENDING("Builder_PieceStep"); }
void Builder_LevelEnd() { PENDING("Builder_LevelEnd"); }
void Builder_EventStep() { PENDING("Builder_EventStep"); }
void Builder_ResetLevelState() { PENDING("Builder_ResetLevelState"); }
void Builder_LoadDefaultScene() { PENDING("Builder_LoadDefaultScene"); }
