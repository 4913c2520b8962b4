// The play frame's main-pass steps of its own: the framework's main view, the
// global scene's draw and the full-screen fades.
#include "game/app/NeighbourSteps.h"

#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryrndrscene_gen.h"
#include "ry2api/ry3d/ryscenegeometry.h"
#include "ry2api/rycore/rymathsconv.h"

// The main pass draws the framework's view 0.
void PlayFrame_SetMainView()
{
    if (GameFramework* framework = gGameFramework)
        framework->currentView = 0;
}

// A white rectangle over the whole virtual screen at the given cover.
void Screen_DrawFade(float amount)
{
    if (!(amount > 0.0f))
        return;
    const float cover = amount < 1.0f ? amount : 1.0f;
    const uint32_t alpha = uint32_t(RyTruncToInt64(cover * 255.0f)) & 0xFFu;
    RyDrawRect(0, 0, 10240, 3584, alpha << 24 | 0xFFFFFFu, nullptr);
}

// The global scene is the things scene the permanent load hands the
// framework: drawn through its own record, as the level scene is.
void PlayFrame_GlobalSceneDraw()
{
    if (RySceneRecord* record = RySceneRecordOf(Framework_GetThingsScene()))
        RyDrawScene(record);
}
