// The level start's per-level resets, each at its subsystem's own routine.
#include "game/levels/LevelStart.h"

#include "game/actions/ActionSteps.h"
#include "game/actions/CharActionRoutines.h"
#include "game/aiscript/AIScriptSteps.h"
#include "game/builder/BuilderSteps.h"
#include "game/characters/CharacterSteps.h"
#include "game/chartypes/CharTypeSteps.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/levels/Lightning.h"
#include "game/spells/SpellPoints.h"
#include "game/actions/Sonar.h"
#include "game/gizmos/GizmoSteps.h"
#include "game/hub/HubState.h"
#include "game/hud/HudSteps.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelSteps.h"
#include "game/actions/Minecarts.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/Parts.h"

namespace {
// The cutscene state of the last play goes; the skip rules and special levels the
// start-up configured, and a cutscene already asked for, stay.
void CutscenesLevelReset()
{
    const CutsceneState kept = gCutscenes;
    CutsceneState& c = gCutscenes;
    c = CutsceneState{};
    c.requested = kept.requested;
    c.requestMask = kept.requestMask;
    c.confirmMask = kept.confirmMask;
    c.frontEndMask = kept.frontEndMask;
    c.allowCutSkip = kept.allowCutSkip;
    c.skipText = kept.skipText;
    c.soundGroupFilter = kept.soundGroupFilter;
    c.titleLevel = kept.titleLevel;
    c.frontEndLevel = kept.frontEndLevel;
    c.firstSpecialLevel = kept.firstSpecialLevel;
    CutsceneEventBits = 0;
}
} // namespace

void LevelStart_InstallResets(LevelStartServices& s)
{
    auto& t = s.steps;
    t[kReset_hubLogicReset] = [](WorldInfo* w, int32_t) {
        Hub_ResetFocus();
        // A hub area starts with its characters listed: the players, the area's and their dependants.
        if (w && w->area && (w->area->flags & kAreaHub))
            Hub_BuildAreaCharacterList(w->area);
    };
    t[kReset_builderHudReset] = [](WorldInfo* w, int32_t) { BuilderHud_Reset(w); };
    t[kReset_extrasLevelReset] = [](WorldInfo*, int32_t) { Extras_ResetPending(); };
    t[kReset_gameProgressReset] = [](WorldInfo* w, int32_t) { GameProgress_Reset(w); };
    t[kReset_guiMessageUpdate] = [](WorldInfo* w, int32_t) { GuiMessage_Update(w); };
    t[kReset_specialProgress] = [](WorldInfo* w, int32_t) { SpecialProgress_Apply(w); };
    t[kReset_cutsceneReset] = [](WorldInfo*, int32_t) { CutscenesLevelReset(); };
    // Every cart back on its rail, empty; the table keeps which records are in use.
    t[kReset_railsReset] = [](WorldInfo* w, int32_t) {
        if (w)
            Minecart_Reset(w->cartTable);
    };
    t[kReset_collectionDisplayReset] = [](WorldInfo*, int32_t) { CollectionDisplay_Reset(); };
    t[kReset_superCounterDisplaysReset] = [](WorldInfo*, int32_t) { SuperCounters_ResetDisplays(); };
    t[kReset_smallModulesReset] = [](WorldInfo*, int32_t) { SmallModules_Reset(); };
    t[kReset_aiBrainsReset] = [](WorldInfo*, int32_t) { Brains_ResetAll(); };
    t[kReset_thingDataReset] = [](WorldInfo* w, int32_t) { ThingData_Reset(w); };
    // The action routines start again; each player slot's bat swarm is set up for the level.
    t[kReset_charActionRoutinesReset] = [](WorldInfo* w, int32_t) {
        CharActionRoutines_Reset();
        SonarBats_Init(w);
    };
    t[kReset_charInteractionReset] = [](WorldInfo*, int32_t) { CharInteraction_Reset(); };
    t[kReset_doorWebReset] = [](WorldInfo*, int32_t) { DoorNetwork_Reset(); };
    t[kReset_doorWebFinish] = [](WorldInfo*, int32_t) { DoorNetwork_Reset(); };
    t[kReset_takeOverCodeReset] = [](WorldInfo*, int32_t) { TakeOver_Reset(); };
    // The kept mounts come back for the level that starts (1: a level change).
    t[kReset_takeOverReset] = [](WorldInfo*, int32_t changed) { KeptTakeOvers_Restore(changed); };
    // The engine's hook at this point has nothing to do on this platform.
    t[kReset_engineStubHook] = [](WorldInfo*, int32_t) {};
    t[kReset_charDamageReset] = [](WorldInfo*, int32_t) { CharDamage_Reset(0); };
    // The level's lighting, its storm's strikes and the spell points start again.
    t[kReset_lightingEffectReset] = [](WorldInfo* w, int32_t) {
        LightingEffect_Reset(w);
        Lightning_Reset(w ? w->lightning : nullptr);
        SpellPoints_Reset();
    };
    t[kReset_worldEffectReset] = [](WorldInfo* w, int32_t) { WorldEffect_Reset(w); };
    t[kReset_superCounterRecordsInit] = [](WorldInfo*, int32_t) { SuperCounters_InitDisplays(); };
    t[kReset_animProgressReset] = [](WorldInfo*, int32_t) { AnimProgress_Reset(); };
    t[kReset_levelResourcesReset] = [](WorldInfo* w, int32_t) { LevelResources_Reset(w); };
    t[kReset_gizmoSecondReset] = [](WorldInfo* w, int32_t) { GizmoSys_SecondReset(w); };
    // The guide picks its task again and forgets the route it was showing.
    t[kReset_doorGuideReset] = [](WorldInfo* w, int32_t) {
        if (gGuideManager)
            gGuideManager->Restart(w);
    };
    t[kReset_redLetterLookup] = [](WorldInfo* w, int32_t) { RedLetter_Lookup(w); };
    // Timed effects left running by the last play all end, and its flying parts go.
    t[kReset_effectRoutinesReset] = [](WorldInfo*, int32_t) {
        TimedEffect_ResetAll();
        Parts_Reset();
    };
    t[kReset_charLogicDamageReset] = [](WorldInfo* w, int32_t) { CharLogic_ResetWorld(w); };
    t[kReset_aiSystemReset] = [](WorldInfo* w, int32_t) { AISystem_LevelReset(w); };
    t[kReset_characterLogicReset] = [](WorldInfo*, int32_t slot) { CharacterLogic_ResetSlot(slot); };
    t[kReset_playerItemsReset] = [](WorldInfo*, int32_t) { Players_ResetItems(); };
    t[kReset_pickupReset] = [](WorldInfo* w, int32_t) { Pickups_LevelReset(w); };
    t[kReset_superCounterReset] = [](WorldInfo* w, int32_t) { SuperCounters_LevelReset(w); };
    t[kReset_charSlotTableReset] = [](WorldInfo*, int32_t) { CharSlotTable_LevelReset(); };
    t[kReset_charSlotTableFinish] = [](WorldInfo*, int32_t) { CharSlotTable_LevelFinish(); };
    t[kReset_charIconsReset] = [](WorldInfo*, int32_t) { CharIcons_Reset(); };
    t[kReset_magicEffectsReset] = [](WorldInfo*, int32_t) { MagicEffects_ResetTables(); };
    t[kReset_charRuntimeReset] = [](WorldInfo* w, int32_t) { CharRuntime_Reset(w); };
    t[kReset_startCamera] = [](WorldInfo* w, int32_t) { StartCamera_Begin(w); };
    t[kReset_pendingCutscene] = [](WorldInfo* w, int32_t) { Cutscene_StartPending(w); };
    t[kReset_frontEndReset] = [](WorldInfo*, int32_t) { FrontEnd_SequenceReset(); };
    t[kReset_takeOverDisplay] = [](WorldInfo* w, int32_t) { TakeOver_SetupDisplay(w); };
    t[kReset_levelStartHook] = [](WorldInfo*, int32_t v) { GameInterface_LevelStartHook(v); };
    t[kReset_hatStyles] = [](WorldInfo*, int32_t) { HatStyles_Choose(); };
    t[kReset_playerStateBytes] = [](WorldInfo*, int32_t v) { Players_SetStateBytes(v); };
    t[kReset_playerTimers] = [](WorldInfo*, int32_t) { Players_SetStartTimers(); };
}
