#include "game/hud/HudSteps.h"

#include "game/app/GameHooks.h"
#include "game/front-end/FrontEndLevels.h"
#include "game/front-end/LangText.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/hud/GameTimers.h"
#include "game/hud/WorldText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/progress/GameData.h"
#include "game/basics/GameMaths.h"
#include "game/transitions/FrameFx.h"

int32_t gHudTextMode = 0;
int32_t gOverlayTextMode = 0;

namespace {

constexpr uint32_t kAreaOverlayStep = 1u << 6;
constexpr uint32_t kLevelFullScreenText = 1u << 10;

// The levels that run no HUD of their own: the overlay steps them itself.
bool OverlayRunsThisLevel()
{
    const WorldInfo* world = gCurrentWorld;
    if (!world)
        return false;
    const LevelRecord* level = world->level;
    if (world->area && (world->area->flags & kAreaOverlayStep))
        return true;
    return level && (level == gTitlesLevel || level == gStatusLevel || level == gCreditsLevel ||
                     (level->flags & kLevelFullScreenText));
}

} // namespace

// The frame phases the character update reads, then the game's timers (with
// the world text they run).
void Hud_TextFrameStep()
{
    FramePhases_Update();
    GameTimers_Update(gCurrentWorld, nullptr);
}

void Hud_SetTextMode() { gHudTextMode = gGameData.textMode; }
void ScreenOverlay_SetTextMode() { gOverlayTextMode = gGameData.textMode; }

void ScreenOverlay_TimeStep()
{
    if (OverlayRunsThisLevel())
        ScreenOverlay_Step();
}

// Fog colours and the world fade move towards their targets every frame, paused or not. The game's
// screen hook is asked first; it only looks at the current area and never holds the screen.
void ScreenOverlay_FrameStep()
{
    GameHook_PollArea();
    FrameFx_AnimateFogColours(0);
    WorldFade_Update(Game_FrameTime);
}

// The game language follows the engine's current one (and the layout values with it).
void Text_LanguageStep() { Language_Record(-1, 0); }

// The letterbox bars close in while a cutscene plays.
void ScreenOverlay_LevelFlagsStep() { FrameFx_UpdateLetterbox(gCutscenePlaying ? 1 : 0); }

// At game speed 0 the still stands in for the frame.
void Overlay_DrawFrozenFrame()
{
    if (gStillScreen.ready)
        StillScreen_DrawFullView(1);
}

// A loaded level starts in the game language of the moment.
void Text_LevelStep() { Text_LanguageStep(); }

// The run's named messages exist from the permanent load on.
void GameMessages_InitPerm() { KUBOMessageSys::Get(); }

// The current view's world texts (markers, counters, pops) over the frame.
void Hud_StageDraw3() { WorldText_DrawView(); }
