#include "game/support/SupportSteps.h"
#include "game/actions/CharActionRoutines.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFrame.h"
#include "game/levels/GameWorld.h"

#include "game/characters/CharacterDraw.h"
#include "game/front-end/AbilityPrompts.h"
#include "game/gizmos/GizmoPotionTable.h"
#include "game/support/PermBuffer.h"
#include "game/support/AudioOptions.h"
#include "game/support/GameMusic.h"
#include "game/support/LevelParticles.h"
#include "game/support/SaveData.h"
#include "game/levels/LevelTable.h"
#include "game/pickups/GizmoPickup.h"

#include "platform/foundation/system/Pending.h"

void Utility_StepZero() { PENDING("Utility_StepZero"); }
void ControlMode_Step() { PENDING("ControlMode_Step"); }
void LevelSound_Step() { PENDING("LevelSound_Step"); }
void CharActions_RoutinesStep() { CharActions_RunAllRoutines(); }
void LevelParticles_Reload() { LevelParticles_Restart(gCurrentWorld); }
void ControlsOverlay_Configure() { PENDING("ControlsOverlay_Configure"); }
void Game_HooksStep() { PENDING("Game_HooksStep"); }
namespace {
const AudioOptions* StoredAudioOptions()
{
    return gSaveData.options ? reinterpret_cast<const AudioOptions*>(gSaveData.options + kAudioOptionsOffset)
                             : nullptr;
}
} // namespace
void GameMusic_Update()
{
    GameMusic_Update(gCurrentWorld ? gCurrentWorld->level : nullptr, StoredAudioOptions(), 1);
}
// The titles level stays silent with level music off.
void GameMusic_TitlesVolume()
{
    const AudioOptions* options = StoredAudioOptions();
    if (gCurrentWorld && gCurrentWorld->level && gCurrentWorld->level == gTitlesLevel && options &&
        !options->levelMusic)
        GameMusic_SetVolume(0.0f);
}
void Extras_ResetPending() { PENDING("Extras_ResetPending"); }
// No drawing here takes a 3-D font of the mixer's, so none is loaded.
void Mixer_InitFont3D() {}
// The main scene draws its characters with the near pass.
void Characters_Draw() { Characters_DrawNear(); }
void Builder_Draw() { Builder_Draw(theBuilderEditor, gCurrentWorld); }
// The cameras draw nothing of their own in the main pass, as in the late stage.
void Camera_DrawView() {}
void Camera_EndStep() {}



void GamePads_JoinStep(FrameworkEventData* event)
{
    (void)event;
    PENDING("GamePads_JoinStep");
}





void GamePads_OnInputEvent(FrameworkEventData* event)
{
    (void)event;
    PENDING("GamePads_OnInputEvent");
}

void Framework_TellTrailer() { PENDING("Framework_TellTrailer"); }
void Render_TellMenuResult() { PENDING("Render_TellMenuResult"); }
// No icon drawing here takes a template mask, so none is loaded.
void IconTemplate_LoadMask() {}
void GameRules_ApplyCharacterDefaults() { PENDING("GameRules_ApplyCharacterDefaults"); }
void AbilityPrompts_ResetTables() { AbilityPrompts_Setup(PermBuffer_Cursor(), PermBuffer_End()); }
void DefaultAbilities_Lookup() { PENDING("DefaultAbilities_Lookup"); }

void GameProgress_Reset(struct WorldInfo*) { PENDING("GameProgress_Reset"); }
void SmallModules_Reset() { PENDING("SmallModules_Reset"); }
void ThingData_Reset(struct WorldInfo*) { PENDING("ThingData_Reset"); }
void CharActionRoutines_Reset() { PENDING("CharActionRoutines_Reset"); }
void CharInteraction_Reset() { PENDING("CharInteraction_Reset"); }
void LevelResources_Reset(struct WorldInfo*) { PENDING("LevelResources_Reset"); }
void RedLetter_Lookup(struct WorldInfo*) { PENDING("RedLetter_Lookup"); }
void StartCamera_Begin(struct WorldInfo*) { PENDING("StartCamera_Begin"); }
void GameInterface_LevelStartHook(int32_t) { PENDING("GameInterface_LevelStartHook"); }
// A level starts with none of the studs knocked loose in its last play.
void Pickups_LevelReset(struct WorldInfo* world) { Pickups_DeleteAllRuntime(Pickups_GetManager(world)); }
