#include "game/app/NeighbourSteps.h"
#include "game/actions/CharActionRoutines.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFrame.h"
#include "game/levels/GameWorld.h"

#include "game/front-end/AbilityPrompts.h"
#include "game/basics/PermBuffer.h"
#include "game/characters/PushSpheres.h"
#include "game/characters/AbilityRules.h"
#include "game/levels/LevelParticles.h"
#include "game/progress/LevelProgress.h"
#include "game/levels/LevelTable.h"
#include "game/pickups/GizmoPickup.h"
#include "game/spells/MiniCutCaptions.h"

#include "platform/foundation/system/Pending.h"

// The frame's second utility step (the one with 0) and the control-mode step name no work of
// their own: the target markers update in the first utility step, and the control modes
// characters set are read where their movement and actions run.
void Utility_StepZero() {}
void ControlMode_Step() {}
// The level's sounds in play are the special objects' sound triggers, stepped by their own step
// later in the frame; this step adds nothing.
void LevelSound_Step() {}
void CharActions_RoutinesStep() { CharActions_RunAllRoutines(); }
void LevelParticles_Reload() { LevelParticles_Restart(gCurrentWorld); }
// The loaded level's hooks run through the level-callback record (the level-started call just
// before); the game hooks have no per-level step besides.
void Game_HooksStep() {}
void Builder_Draw() { Builder_Draw(theBuilderEditor, gCurrentWorld); }

// The render core keeps no state of its own for the system menu's answer here: the caller's
// steps around it do the work.
void Render_TellMenuResult() {}
// No icon drawing here takes a template mask, so none is loaded.
void IconTemplate_LoadMask() {}
void GameRules_ApplyCharacterDefaults() { CharDefs_DeriveAbilityMask(); }
void AbilityPrompts_ResetTables() { AbilityPrompts_Setup(PermBuffer_Cursor(), PermBuffer_End()); }

// The level start's game progress refresh hands the played level's records to the world; the
// records themselves are reset only as a level that keeps no progress ends.
void GameProgress_Reset(struct WorldInfo* world) { LevelProgress_ApplyStored(world); }
// The interaction routines' per-level state is the push-sphere list of the moving specials.
void CharInteraction_Reset() { PushSpheres_Clear(); }
// A level starts with none of the studs knocked loose in its last play.
void Pickups_LevelReset(struct WorldInfo* world) { Pickups_DeleteAllRuntime(Pickups_GetManager(world)); }
