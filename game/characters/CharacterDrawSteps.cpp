#include "game/characters/CharacterDrawSteps.h"

#include "game/characters/BlobShadows.h"
#include "game/characters/CharacterDraw.h"
#include "ry2api/ry3d/rybillboards.h"
#include "ry2api/ry3d/ryprim_gen.h"

void Characters_ShadowStep()
{
    Characters_PrepareShadows();
    Characters_QueueShadows();
}

// The main scene draws its characters with the near pass, then the blob
// shadows queued for this frame with their material; nothing else empties
// the queue, which would otherwise stay full and drop every later shadow.
void Characters_Draw()
{
    Characters_DrawNear();
    if (gShadowMaterial)
        RyBillboardsDraw(gShadowMaterial);
    else
        ryRenderQueues.billboardCount = 0;
}
