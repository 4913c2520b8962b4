#include "game/levels/LevelStart.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "game/app/GameInterfaceHook.h"
#include "game/sound/AudioOptions.h"
#include "game/front-end/GuiVariables.h"
#include "game/front-end/Customiser.h"

#include "game/actions/ActionSteps.h"
#include "game/actions/Bolts.h"
#include "game/actions/Minecarts.h"
#include "game/builder/BuilderSteps.h"
#include "game/chartypes/CharTypeSteps.h"
#include "game/gizmos/GizmoSteps.h"
#include "game/levels/LevelSteps.h"
#include "game/actions/CharActionRoutines.h"
#include "game/cutscenes/CutsceneLevelStart.h"
#include "game/hub/HubState.h"
#include "game/aiscript/AIScriptSteps.h"
#include "game/builder/BuilderRunEnd.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderLevelStart.h"
#include "game/camera/CameraSteps.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterRespawn.h"
#include "game/characters/CharacterSteps.h"
#include "game/characters/Players.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/extras/Extras.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/progress/LevelProgress.h"
#include "game/hud/HudSteps.h"
#include "game/hud/Panel.h"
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

void RedLetter_Lookup(WorldInfo* world) { gRedLetterItemType = ItemType_FindByName(world, kRedLetterItemName); }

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

constexpr uint32_t kLevel2Builder = 1u << 1;
constexpr uint32_t kLevelHubBit = 1u << 24;
} // namespace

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
        StateRecordTable_Reset();
    RespawnPlayers(1);
    DoorTravel_ClearTravellers();
    gCurrentLevelIndex = -1;
    gPlayState.exitRequest = 0;
    HatStyles_Choose();
    AIPathControl_Reset();
}

void Level_StartReset(int32_t restart)
{
    LevelStartState& st = gLevelStart;
    WorldInfo* world = gCurrentWorld;
    const uint32_t flags = st.restartFlags;

    // The level's animations unpack into a fresh arena.
    AnimCache_Setup(gAnimCache, kAnimCacheLevelSize);
    Hub_LevelReset(world);
    BuilderHud_Reset(world);
    if (flags & kRestartProgress) {
        // No GUI message update follows: the GUI messages keep no per-level state.
        GameProgress_Reset(world);
        GameProgress_Reset(world);
    }
    SpecialProgress_Apply(world);
    Game_ApplyLayerMask();
    Game_ApplyLayerMask();
    if (!restart)
        Cutscenes_LevelReset();
    if (!(flags & kRestartKeepPlayers))
        Level_ResetPlayers();

    // Every cart back on its rail, empty; the table keeps which records are in use.
    if (world)
        Minecart_Reset(world->cartTable);
    SuperCounters_ResetDisplays();
    // The small modules and the thing data keep no per-level state of their own.
    Bolts_Reset();
    // No collection display keeps per-level state; the brains all live in the world's AI manager,
    // whose list the full restart resets.
    CharActions_LevelReset(world);
    CharInteraction_Reset();
    DoorNetwork_Reset();
    GameCam_Reset();
    WorldText_Clear();
    TakeOver_Reset();
    // Play starts with no hint on screen and none of the last level's cooldowns.
    Hint_ResetDisplay();
    Hint_Dismiss();
    Hint_ShowById(-1, 0, 0);
    // No engine hook here on this platform; the four game timers restart.
    for (GameTimer& t : st.timers)
        GameTimer_Set(&t, 0.0f);
    CharDamage_Reset(0);

    // The world keeps no effect record of its own: only its lighting starts again.
    Lighting_LevelReset(world);
    SuperCounters_InitDisplays();
    Ripples_Reset(gRipplePool);

    const LevelRecord* level = world ? world->level : nullptr;
    if (level && (level->flags2 & kLevel2Builder))
        st.startDelay = 0.0f;
    else if ((st.delaySwitches[0] && level && (level->flags & kLevelHubBit)) ||
             (st.delaySwitches[1] && !(st.statusCounterByte & 1)))
        st.startDelay = 3.0f;

    GameProgress_Reset(world);
    AnimProgress_Reset();
    // Every gizmo as the level's record holds it (without a record: its placed state).
    if (world) {
        GizmoSys_LoadProgress(world->gizmoSys, world, LevelProgress_GetGizmoProgress(world, 0));
        LevelProgress_ApplyFlowStart(world);
    }
    LevelResources_Reset(world);
    // The progress load put every gizmo back: the gizmo system has no second reset to run.
    DoorGuide_LevelReset(world);
    if (st.storyVariant == 1)
        RedLetter_Lookup(world);

    // The flying parts of the last play go, whatever the restart: dropped studs and hearts at rest
    // would stay drawn where they lay, in the level that starts.
    Parts_Reset();
    if (!(flags & kRestartPlayers)) {
        KeptTakeOvers_Restore(0);
    } else {
        GamePanels_Reset();
        // Timed effects left running by the last play all end.
        TimedEffect_ResetAll();
        CharLogic_ResetWorld(world);
        // (The AI system record is made afresh by the AI level start.) The kept mounts come back
        // for the level that starts (1: a level change).
        KeptTakeOvers_Restore(1);
        // The brains registered with the world's AI manager.
        if (world && world->aiData && world->aiData->world)
            Brain_ResetList(&world->aiData->world->brains);
        for (int32_t slot = 0; slot < 8; ++slot) {
            CharacterInstance* c = PlayerCharacter(slot);
            if (!c)
                continue;
            CharacterLogic_ResetSlot(slot);
            Party_UpdateCharacterFlags(c, 0);
            PartyCharacter d;
            const bool described = DescribeForParty(c, &d) != 0;
            if (!gPlayState.hubMode && !gPlayState.freePlay && described && !d.drivesAnother && GotoInactive(world, c)) {
                // Parked: out of play and out of the physics scene, with no player control.
                Character_ResetPhysicsBody(c, 0);
                continue;
            }
            Party_UpdateCharacterFlags(c, 1);
        }
    }
    // The player table's items stay as they are on this platform.
    // Play begins: the slot characters stand in their boxes.
    Customiser_UpdateSlots(Customiser_Of(world));
    DoorNetwork_Reset();
    if (flags & kRestartStateBytes)
        Players_SetStateBytes(4);
    if (flags & kRestartTimers)
        Players_SetStartTimers();
    Pickups_LevelReset(world);
    SuperCounters_LevelReset(world);
    // No character slot table is made for the level here: none to reset, nor to finish below.
    if (flags & kRestartRespawn)
        RespawnPlayers(0);

    for (uint32_t& w : st.specialMask)
        w = 0;
    for (int32_t i = 0; i < kSpecialObjectCount; ++i)
        if (st.specialObjects[i] && RySpecialIsValid(st.specialObjects[i]))
            st.specialMask[i / 32] |= 1u << (i % 32);

    // The scripts' start of play, area first.
    LevelDescriptors_Call(world, kSlotBeginPlay);
    CharIcons_Reset();
    // The HUD's two characters go with the icon slots, so the panel prepares
    // their icons again even where the same characters play on.
    Panel_SetHudCharacters(nullptr, nullptr);
    // A magic effect is kept on the character it hit (no tables), and the character runtime
    // keeps no per-level state of the world.
    Audio_UpdateOptions(world, gSaveData.options);
    // A world carries no level camera record or start object to move from and to: the level
    // starts on its default camera.
    Cutscene_StartPending(world);
    // An area that blocks the score extras plays without them.
    if (Extras_ScoreExtrasBlocked(gCurrentAreaIndex))
        Extras_SwitchOff(1);
    Pickups_LevelReset(world);

    st.restartFlags = 0;
    st.startWords[0] = st.startWords[1] = 0;
    Cutscene_ClearQueue();
    st.worldStarted = 1;
    // The front end's sequences keep no per-level state.
    TakeOver_SetupDisplay(world);
    // A restart makes no piece creatures. The upkeep reads the pending mode the start then applies.
    Builder_LevelUpkeep(theBuilderEditor, world);
    Builder_OnLevelStart(theBuilderEditor, world, restart);
    GameInterface_LevelStartHook(0);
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
