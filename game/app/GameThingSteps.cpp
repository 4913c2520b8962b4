/*
 * Fills four step tables in the form GameSteps_Run walks, where row order is call order and each
 * row pairs a routine with its own name as the string an observer receives. The tables are
 * writable globals, so a changed row stays changed for later walks.
 */
#include "game/app/GameThingSteps.h"
#include "game/levels/LevelPlaySteps.h"

#include "game/characters/CharacterSteps.h"
#include "game/chartypes/CharTypeSteps.h"
#include "game/cutscenes/CutsceneSteps.h"
#include "game/displays/DisplaySteps.h"
#include "game/front-end/FrontEndSteps.h"
#include "game/hud/HudSteps.h"
#include "game/transitions/FrameFx.h"
#include "game/levels/LevelSteps.h"
#include "game/app/NeighbourSteps.h"

GameStep gCharacterPassSteps[kCharacterPassStepCount] = {
    {"Characters_ClearPerFrameBytes", Characters_ClearPerFrameBytes},
    {"Characters_PassStep", Characters_PassStep},
};

GameStep gUpdateStartSteps[kUpdateStartStepCount] = {
    {"LevelObjects_ClearFirstByte", LevelObjects_ClearFirstByte},
    {"StartupCutscene_Step", StartupCutscene_Step},
    {"CharSlots_Step", CharSlots_Step},
    {"SplitScreen_FrameStep", SplitScreen_FrameStep},
};

GameStep gTitlesLevelSteps[kTitlesLevelStepCount] = {
    {"FrontEnd_TitlesLevelStep", FrontEnd_TitlesLevelStep},
};

// Support_FrameStep is skipped while gCutscenePlaying is set; the rows after it still run.
GameStep gUpdateEndSteps[kUpdateEndStepCount] = {
    {"InteractiveDisplays_Update", InteractiveDisplays_Update},
    {"Support_FrameStep", Support_FrameStep, StepWhen::NoCutscene},
    {"ScreenOverlay_Step", ScreenOverlay_Step},
    {"StillScreen_StoreState", StillScreen_StoreState},
};
