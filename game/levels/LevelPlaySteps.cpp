#include "game/levels/LevelPlaySteps.h"

#include "game/app/GameModes.h"
#include "game/app/KuboGame.h"
#include "game/camera/GameCamera.h"
#include "game/characters/Players.h"
#include "game/basics/GameMaths.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelDescriptors.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/FrameworkModuleSettings.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/ry3d/ryrndrscene_gen.h"
#include "ry2api/ry3d/ryscenegeometry.h"
#include "ry2api/rycore/ryaccessors2.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryframeworkwords.h"

// The world-level draw: the framework's level draw follows the current
// world's level scene (none without a world or a drawable scene).
void Level_WorldDraw()
{
    const WorldInfo* world = gCurrentWorld;
    Framework_SetLevelScene(world ? RySceneRecordOf(world->levelScene) : nullptr);
}

// The level scene, through the framework's level draw (per view when split).
void Level_SceneDraw() { FrameworkThings_DrawLevelScene(); }

// The scripts' EarlyUpdate hooks, area then level, in the gameplay draw.
void Area_Draw() { Area_CallHook6(gCurrentWorld); }
void Level_Draw() { Level_CallHook6(gCurrentWorld); }

// Leaving the level: the level change runs at the end of this update.
void Level_ExitRoutine(int32_t)
{
    if (KuboGameThing* thing = KuboGameThing_Instance())
        Game_RequestMode(thing, kModeLevelChange);
}

// The game-wide timed effects (slot 0) load under the engine's load mode 15;
// a missing or empty file is skipped. The effect system's ready switch is the
// particle system's, which its set-up in the "Debris" step raised already.
void Effects_LoadGeneralPar()
{
    RySetLoadMode(15);
    if (RyFilePathSize("stuff\\general.par") > 0)
        TimedFx_LoadFile("stuff\\general.par", 0, nullptr, 0);
    RySetLoadMode(0);
}

// The particles and their parts move on by the frame's time, as the scene and
// the characters do, so an effect keeps its look at any frame rate.
void Effects_Step()
{
    RySetParticleTimeStep(Game_FrameTime);
    Particles_UpdateOncePerFrame(0, RyFrameCounter.load());
}

// The split-screen phase step with the game cameras as the players' views; the
// state runs it only in its split modes.
void SplitScreen_FrameStep()
{
    VirtualSplitScreen* state = Framework_GetSplitScreen();
    if (!state)
        return;
    VirtualSplitScreen_InitOnce(state);
    SplitScreenCameraAdaptor* adaptors[kGameCamSplitCount];
    for (int32_t i = 0; i < kGameCamSplitCount; ++i)
        adaptors[i] = gGameCamSplitAdaptors[i];
    VirtualSplitScreen_Update(state, &Game_FrameTime, gPlayerCount, 0, 0, nullptr, adaptors);
}
