// The rest of the main pass's draw steps. Most of the world draws itself: the
// level's specials are objects of the level scene, characters draw in the
// near pass, the placed effects are a framework thing with their own render
// passes, pickups draw with the gizmo manager. What is left here draws what
// no other pass reaches, and the steps whose objects the world does not hold
// (no sky, no backdrop) keep their place in the order and draw nothing.
#include "game/app/NeighbourSteps.h"

#include "game/levels/GameWorld.h"
#include "game/pickups/PickupSpecials.h"
#include "game/transitions/FrameFx.h"
#include "game/vehicles/VehicleSteps.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"

#include <cstring>

void Sky_Step() {}
void Backdrop_Step() {}

// One clear colour: the two clear words are the current view's one colour,
// so the single-colour mode applies, at depth 1.0.
void Render_ClearScreen()
{
    const int32_t index = RyViewGetMain();
    const RYVIEW& view = ryViewTable[index >= 0 && index < RY_VIEW_COUNT ? index : 0];
    RyViewSetVector(kPlayClearSingleColour, view.clearColour, 1.0f);
}

CameraMatrixPair gCameraMatrixPair;

void Render_SwapCameraMatrix()
{
    const int32_t index = RyViewGetMain();
    const float* view = ryViewTable[index >= 0 && index < RY_VIEW_COUNT ? index : 0].view;
    CameraMatrixPair& pair = gCameraMatrixPair;
    if (pair.reset) {
        std::memcpy(pair.matrices[0], view, sizeof pair.matrices[0]);
        std::memcpy(pair.matrices[1], view, sizeof pair.matrices[1]);
        pair.reset = 0;
    }
    pair.current ^= 1;
    std::memcpy(pair.matrices[pair.current], view, sizeof pair.matrices[0]);
}

void Render_ResetCameraMatrices() { gCameraMatrixPair.reset = 1; }

void Sky_Draw() {}

// The specials a pickup marks (spinning, tilted) are drawn once a frame here.
void Pickups_Draw() { Pickups_DrawSpecialDoravavu(gCurrentWorld); }
// The world's post-effect set is handed to the view by its own objects.
void PostEffects_Draw() {}

// The world layers: 1 then 0, then the small blocks when any are live. The
// particle store's own pause switch holds them still. The frame's particle
// render first keeps the layers' draw lists in order, a step a frame.
void PlayFrame_DrawParticles()
{
    Particles_RefreshSortKeys();
    Particles_SortStep();
    Particles_RenderLayer(0, 1);
    Particles_RenderLayer(0, 0);
    Particles_RenderLayer2();
}

void Engine_EndOfPass() {}
void Debug_Draw() {}
// The world of the frame is drawn: a requested still takes it.
void PlayFrame_EndOfPass() { StillScreen_Capture(); }

// The player views' pass draws in the framework's main view.
void PlayerViews_BeginPass() { PlayFrame_SetMainView(); }

// A player view draws through a copy of its camera, as the scene camera does.
void PlayerViews_DrawCamera(const RYCAMERA* camera)
{
    if (!camera)
        return;
    RYCAMERA copy = *camera;
    RyCameraSet(&ryFrameState, &copy, 0);
}
