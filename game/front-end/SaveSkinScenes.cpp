/*
 * Switches the world's first scene slot and the current cutscene's paused bit as the title comes
 * and goes. The instance paused on showing is kept in a file-wide pointer, and the hide call
 * compares it with the current instance before lifting the pause. The installed hook looks up the
 * current world on each call.
 */
#include "game/front-end/SaveSkinScenes.h"

#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/front-end/FrontEndEvents.h"
#include "game/levels/GameWorld.h"
#include "game/controls/ControlsOverlay.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/levels/LevelEditor.h"

namespace {

// The instance the skin paused, so hiding it lets only that one run again.
SceneAnimInstance* gPausedBySkin = nullptr;

} // namespace

void FrontEnd_SaveSkinShowWorldScenes(WorldInfo* world, int32_t titleShown)
{
    if (world)
        SceneTable_SetVisible(&gLevelEditor, world->sceneSlots[0], titleShown ? 0 : 1);
    SceneAnimInstance* running = gCutscenes.current ? gCutscenes.current->instance : nullptr;
    if (titleShown) {
        // An instance already paused is not recorded, so hiding leaves it paused. A second show
        // call in a row also fails this test and keeps the first record.
        if (running && !(running->state & kSceneAnimPaused)) {
            running->state |= kSceneAnimPaused;
            gPausedBySkin = running;
        }
        return;
    }
    if (running && running == gPausedBySkin)
        running->state &= ~kSceneAnimPaused;
    gPausedBySkin = nullptr;
}

void FrontEnd_InstallSkinHooks()
{
    gGameFrontendHooks.showScenes = [](int32_t shown) { FrontEnd_SaveSkinShowWorldScenes(gCurrentWorld, shown); };
    // The framework's controls menu opens the game's controller prompt overlay.
    gGameFrontendHooks.openControllerPrompt = ControlsOverlay_Open;
}
