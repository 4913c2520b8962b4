#include "game/levels/LevelStart.h"
#include "game/sound/AudioOptions.h"
#include "game/front-end/GuiVariables.h"
#include "game/front-end/Customiser.h"

#include "game/actions/Bolts.h"
#include "game/aiscript/AIScriptSteps.h"
#include "game/builder/BuilderRunEnd.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderLevelStart.h"
#include "game/camera/CameraSteps.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/CharacterRespawn.h"
#include "game/characters/CharacterSteps.h"
#include "game/characters/Players.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/progress/LevelProgress.h"
#include "game/hud/HudSteps.h"
#include "game/hud/WorldText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelDescriptors.h"
#include "game/levels/LevelTable.h"
#include "game/app/EngineSteps.h"
#include "game/hud/Hints.h"
#include "game/app/PermResources.h"
#include "game/app/PlayModes.h"
#include "game/levels/Ripples.h"
#include "game/progress/SaveData.h"
#include "game/progress/StoryYears.h"
#include "game/app/NeighbourSteps.h"
#include "game/aiscript/AIGamePlacement.h"
#include "gameapi/charsys/AnimCache.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/framework/MenuStack.h"
#include "game/chartypes/CharList.h"
#include "game/characters/CharacterInstance.h"
#include "game/items/ItemTypes.h"
#include "ry2api/ry3d/ryspecial.h"

LevelStartState gLevelStart;
const ItemType* gRedLetterItemType = nullptr;
void (*gGameInterfaceLevelStartHook)(int32_t value) = nullptr;

void RedLetter_Lookup(WorldInfo* world) { gRedLetterItemType = ItemType_FindByName(world, kRedLetterItemName); }
void GameInterface_LevelStartHook(int32_t value)
{
    if (gGameInterfaceLevelStartHook)
        gGameInterfaceLevelStartHook(value);
}

const char* const kLevelResetStepNames[kLevelResetStepCount] = {
#define LEVEL_RESET_NAME(n) #n,
    LEVEL_RESET_STEPS(LEVEL_RESET_NAME)
#undef LEVEL_RESET_NAME
};

namespace {
CharacterInstance* PlayerCharacter(int32_t slot)
{
    return slot >= 0 && slot < kMaxPlayers ? PlayerSlots[slot] : nullptr;
}
// Every player character back at its start point (dropped to the ground when asked).
void RespawnPlayers(int32_t dropToGround)
{
    for (CharacterInstance* c : PlayerSlots)
        if (c)
            Character_Respawn(c, 1, nullptr, dropToGround);
}
// The character as the script groups see it: its list entry gives the class flags and the
// definition name.
int32_t DescribeForParty(CharacterInstance* c, PartyCharacter* out)
{
    if (!c || !out)
        return 0;
    const CharListEntry* entry =
        gCharList && c->typeId >= 0 && c->typeId < gCharListCount ? &gCharList[c->typeId] : nullptr;
    *out = PartyCharacter{};
    // A pool character steers itself until it takes another over.
    out->drivesAnother = c->controlling && c->controlling != c ? 1 : 0;
    out->hasPlayer = c->playerIndex >= 0 ? 1 : 0;
    out->playable = Character_IsPlayable(c) ? 1 : 0;
    out->active = (c->stateFlags & kCharActive) ? 1 : 0;
    out->listFlags = entry ? entry->kindFlags : 0;
    out->definitionName = entry && entry->name[0] ? entry->name : nullptr;
    out->controlWord = &c->controlWord;
    return 1;
}
// A script group is a script of the world's AI data or a global one.
int32_t ScriptHasGroup(WorldInfo* world, const char* group)
{
    return AIScript_Find(world ? world->aiData : nullptr, group, 0, 1, 1) ? 1 : 0;
}
void ScriptAttach(WorldInfo* world, CharacterInstance* c, const char* group, int32_t inactive)
{
    AIScriptInstance* instance = AIGame_CharacterScript(c);
    if (!instance)
        return;
    AIScript_Assign(world ? world->aiData : nullptr, nullptr, instance, nullptr, group, inactive ? "InActive" : nullptr,
                    0, nullptr, nullptr);
}
int32_t GotoInactive(WorldInfo*, CharacterInstance* c) { return AIGame_CharacterGotoState(c, "InActive"); }

void Step(LevelResetStep step, WorldInfo* world, int32_t value = 0)
{
    gLevelStartServices.steps[step](world, value);
}

constexpr uint32_t kLevel2Builder = 1u << 1;
constexpr uint32_t kLevelHubBit = 1u << 24;
} // namespace

LevelStartServices LevelStartServices_Defaults()
{
    LevelStartServices s{};
    LevelStart_InstallResets(s);
    s.steps[kReset_padLayers] = [](WorldInfo*, int32_t) {
        Game_ApplyLayerMask();
        Game_ApplyLayerMask();
    };
    s.steps[kReset_spellBoltsReset] = [](WorldInfo*, int32_t) { Bolts_Reset(); };
    s.steps[kReset_gameCamReset] = [](WorldInfo*, int32_t) { GameCam_Reset(); };
    s.steps[kReset_worldTextClear] = [](WorldInfo*, int32_t) { WorldText_Clear(); };
    // Play starts with no hint on screen and none of the last level's cooldowns.
    s.steps[kReset_hintsDismiss] = [](WorldInfo*, int32_t) {
        Hint_ResetDisplay();
        Hint_Dismiss();
        Hint_ShowById(-1, 0, 0);
    };
    s.steps[kReset_rippleReset] = [](WorldInfo*, int32_t) { Ripples_Reset(gRipplePool); };
    s.steps[kReset_hudPanelReset] = [](WorldInfo*, int32_t) { GamePanels_Reset(); };
    s.steps[kReset_menuStateReset] = [](WorldInfo*, int32_t) { StateRecordTable_Reset(); };
    s.steps[kReset_playersRespawn] = [](WorldInfo*, int32_t) { RespawnPlayers(1); };
    s.steps[kReset_respawnPlayers] = [](WorldInfo*, int32_t) { RespawnPlayers(0); };
    s.steps[kReset_doorTransitionReset] = [](WorldInfo*, int32_t) { DoorTravel_ClearTravellers(); };
    s.steps[kReset_aiPathReset] = [](WorldInfo*, int32_t) { AIPathControl_Reset(); };
    // Every gizmo as the level's record holds it (without a record: its placed state).
    s.steps[kReset_gizmoProgressLoad] = [](WorldInfo* w, int32_t) {
        if (!w)
            return;
        GizmoSys_LoadProgress(w->gizmoSys, w, LevelProgress_GetGizmoProgress(w, 0));
        LevelProgress_ApplyFlowStart(w);
    };
    s.steps[kReset_audioUpdateOptions] = [](WorldInfo* w, int32_t) { Audio_UpdateOptions(w, gSaveData.options); };
    s.steps[kReset_cutsceneQueueReset] = [](WorldInfo*, int32_t) { Cutscene_ClearQueue(); };
    // The brains registered with the world's AI manager.
    s.steps[kReset_aiBrainWorldReset] = [](WorldInfo* w, int32_t) {
        if (w && w->aiData && w->aiData->world)
            Brain_ResetList(&w->aiData->world->brains);
    };
    // The scripts' start of play, area first.
    s.steps[kReset_areaLevelStart] = [](WorldInfo* w, int32_t) { LevelDescriptors_Call(w, kSlotBeginPlay); };
    // A restart makes no piece creatures. The upkeep reads the pending mode the start then applies.
    s.steps[kReset_builderReset] = [](WorldInfo* w, int32_t restart) {
        Builder_LevelUpkeep(theBuilderEditor, w);
        Builder_OnLevelStart(theBuilderEditor, w, restart);
    };
    // Play begins: the slot characters stand in their boxes.
    s.steps[kReset_customiserReset] = [](WorldInfo* w, int32_t) { Customiser_UpdateSlots(Customiser_Of(w)); };
    return s;
}
LevelStartServices gLevelStartServices = LevelStartServices_Defaults();

const char* Party_ChooseGroup(const PartyCharacter& c, int32_t allow, int32_t freePlay, int32_t builderLevel,
                              int32_t (*hasGroup)(const char* group), bool* playerControl)
{
    *playerControl = false;
    if (allow && c.playable && hasGroup("PlayerControl")) {
        *playerControl = true;
        return "PlayerControl";
    }
    if (freePlay) {
        if (hasGroup("Freeplay"))
            return "Freeplay";
        return hasGroup("party") ? "party" : "GeneralParty";
    }
    if (c.definitionName && hasGroup(c.definitionName))
        return c.definitionName;
    const char* kind = (c.listFlags & 8) ? "Magic" : (c.listFlags & 0x80) ? "Blaster" : "NoWeapon";
    if (hasGroup(kind))
        return kind;
    if (hasGroup("party"))
        return "party";
    return builderLevel ? "BldrGenParty" : "GeneralParty";
}

namespace {
WorldInfo* gPartyWorld = nullptr;
int32_t PartyHasGroup(const char* group) { return ScriptHasGroup(gPartyWorld, group); }
} // namespace

void Party_UpdateCharacterFlags(CharacterInstance* character, int32_t allow)
{
    if (!character)
        return;
    PartyCharacter c;
    if (!DescribeForParty(character, &c) || c.drivesAnother || !c.hasPlayer)
        return;
    if (c.controlWord)
        *c.controlWord &= ~(1u << 21);
    WorldInfo* world = gCurrentWorld;
    const int32_t builder = world && world->level && (world->level->flags2 & kLevel2Builder) ? 1 : 0;
    gPartyWorld = world;
    bool playerControl = false;
    const char* group = Party_ChooseGroup(c, allow, gPlayState.freePlay, builder, PartyHasGroup, &playerControl);
    gPartyWorld = nullptr;
    if (playerControl && c.controlWord)
        *c.controlWord |= 1u << 21;
    ScriptAttach(world, character, group, c.active ? 0 : 1);
}

void Level_ResetPlayers()
{
    WorldInfo* world = gCurrentWorld;
    if (world && world->level && (world->level->flags & (1u << 1)))
        Step(kReset_menuStateReset, world);
    Step(kReset_playersRespawn, world);
    Step(kReset_doorTransitionReset, world);
    gCurrentLevelIndex = -1;
    gPlayState.exitRequest = 0;
    Step(kReset_hatStyles, world);
    Step(kReset_aiPathReset, world);
}

void Level_StartReset(int32_t restart)
{
    LevelStartState& st = gLevelStart;
    WorldInfo* world = gCurrentWorld;
    const uint32_t flags = st.restartFlags;

    // The level's animations unpack into a fresh arena.
    AnimCache_Setup(gAnimCache, kAnimCacheLevelSize);
    Step(kReset_hubLogicReset, world);
    Step(kReset_builderHudReset, world);
    Step(kReset_extrasLevelReset, world);
    if (flags & kRestartProgress) {
        Step(kReset_gameProgressReset, world);
        Step(kReset_gameProgressReset, world);
        if (!gPlayState.frontEndSequence)
            Step(kReset_guiMessageUpdate, world);
    }
    Step(kReset_specialProgress, world);
    Step(kReset_padLayers, world);
    if (!restart)
        Step(kReset_cutsceneReset, world);
    if (!(flags & kRestartKeepPlayers))
        Level_ResetPlayers();

    Step(kReset_railsReset, world);
    Step(kReset_superCounterDisplaysReset, world);
    Step(kReset_smallModulesReset, world);
    Step(kReset_spellBoltsReset, world);
    if (flags & kRestartPlayers)
        Step(kReset_collectionDisplayReset, world);
    Step(kReset_aiBrainsReset, world);
    Step(kReset_thingDataReset, world);
    Step(kReset_charActionRoutinesReset, world);
    Step(kReset_charInteractionReset, world);
    Step(kReset_doorWebReset, world);
    Step(kReset_gameCamReset, world);
    Step(kReset_worldTextClear, world);
    Step(kReset_takeOverCodeReset, world);
    Step(kReset_hintsDismiss, world);
    Step(kReset_engineStubHook, world);
    for (GameTimer& t : st.timers)
        GameTimer_Set(&t, 0.0f);
    Step(kReset_charDamageReset, world);

    Step(kReset_lightingEffectReset, world);
    Step(kReset_worldEffectReset, world);
    Step(kReset_superCounterRecordsInit, world);
    Step(kReset_rippleReset, world);

    const LevelRecord* level = world ? world->level : nullptr;
    if (level && (level->flags2 & kLevel2Builder))
        st.startDelay = 0.0f;
    else if ((st.delaySwitches[0] && level && (level->flags & kLevelHubBit)) ||
             (st.delaySwitches[1] && !(st.statusCounterByte & 1)))
        st.startDelay = 3.0f;

    Step(kReset_gameProgressReset, world);
    Step(kReset_animProgressReset, world);
    Step(kReset_gizmoProgressLoad, world);
    Step(kReset_levelResourcesReset, world);
    Step(kReset_gizmoSecondReset, world);
    Step(kReset_thingDataReset, world);
    Step(kReset_doorGuideReset, world);
    if (st.storyVariant == 1)
        Step(kReset_redLetterLookup, world);

    if (!(flags & kRestartPlayers)) {
        Step(kReset_takeOverReset, world, 0);
    } else {
        Step(kReset_hudPanelReset, world);
        Step(kReset_effectRoutinesReset, world);
        Step(kReset_charLogicDamageReset, world);
        Step(kReset_aiSystemReset, world);
        Step(kReset_takeOverReset, world, 1);
        Step(kReset_aiBrainWorldReset, world);
        for (int32_t slot = 0; slot < 8; ++slot) {
            CharacterInstance* c = PlayerCharacter(slot);
            if (!c)
                continue;
            Step(kReset_characterLogicReset, world, slot);
            Party_UpdateCharacterFlags(c, 0);
            PartyCharacter d;
            const bool described = DescribeForParty(c, &d) != 0;
            if (!st.hubMode && !gPlayState.freePlay && described && !d.drivesAnother && GotoInactive(world, c))
                continue; // parked inactive: no player control
            Party_UpdateCharacterFlags(c, 1);
        }
    }
    Step(kReset_customiserReset, world);
    Step(kReset_doorWebFinish, world);
    if (flags & kRestartStateBytes)
        Step(kReset_playerStateBytes, world, 4);
    if (flags & kRestartTimers)
        Step(kReset_playerTimers, world);
    Step(kReset_pickupReset, world);
    Step(kReset_superCounterReset, world);
    Step(kReset_charSlotTableReset, world);
    if (flags & kRestartRespawn)
        Step(kReset_respawnPlayers, world);

    for (uint32_t& w : st.specialMask)
        w = 0;
    for (int32_t i = 0; i < kSpecialObjectCount; ++i)
        if (st.specialObjects[i] && RySpecialIsValid(st.specialObjects[i]))
            st.specialMask[i / 32] |= 1u << (i % 32);

    Step(kReset_areaLevelStart, world);
    Step(kReset_charIconsReset, world);
    Step(kReset_magicEffectsReset, world);
    Step(kReset_charRuntimeReset, world);
    Step(kReset_audioUpdateOptions, world);
    Step(kReset_startCamera, world);
    Step(kReset_pendingCutscene, world);
    Step(kReset_pickupReset, world);

    st.restartFlags = 0;
    st.startWords[0] = st.startWords[1] = 0;
    Step(kReset_cutsceneQueueReset, world);
    st.worldStarted = 1;
    Step(kReset_frontEndReset, world);
    Step(kReset_takeOverDisplay, world);
    Step(kReset_builderReset, world, restart);
    Step(kReset_charSlotTableFinish, world);
    Step(kReset_levelStartHook, world, 0);
}

void Level_StartReset() { Level_StartReset(gRestartPending); }

namespace {
GuiVariable* Publish(const char* name, float value, bool set, int32_t allowedCount)
{
    GuiVariable* v = GuiVariable_FindOrCreate(name);
    if (!v)
        return nullptr;
    if (set)
        v->value = value;
    static const uint8_t kFlags[2] = {1, 0};
    static const uint8_t kYears[4] = {1, 2, 3, 4};
    const uint8_t* allowed = allowedCount == 4 ? kYears : kFlags;
    for (int32_t i = 0; i < allowedCount; ++i)
        v->allowed[i] = allowed[i];
    v->flags |= 0x10000;
    v->allowedCount = allowedCount;
    v->flags |= 0x20000;
    return v;
}
} // namespace

void GameFlags_Publish()
{
    LevelStartState& st = gLevelStart;
    Publish("FreePlay", float(gPlayState.freePlay), true, 2);
    st.kept[0] = Publish("Player2Active", st.secondPlayer ? 1.0f : 0.0f, true, 2);
    Publish("ChallengeMode", 1.0f, gPlayState.challengeMode != 0, 2);
    st.kept[1] = Publish("YearUnlocked", float(Story_IsYearUnlocked(st.currentYear)), true, 4);
    st.kept[2] = Publish("MenuActive", Menu_Depth() >= 1 ? 1.0f : 0.0f, true, 2);
}
