/*
 * Answers gameplay questions and reacts to gameplay events with this game's own rules, from build
 * speed and bonus piles to fades, world map scenes, animations, camera jolts and pad sounds. The
 * hooks share gGameHookState, which they read together with the current world, level index and
 * extras. A null argument generally leads to a neutral answer or no action. GameHooks_Clear resets
 * the shared state and removes the footstep and command callbacks.
 */
#include "game/app/GameHooks.h"
#include "game/levels/LevelParticles.h"

#include "game/actions/TakeOver.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterSounds.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/GameAnimClasses.h"
#include "gameapi/scene/Socks.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/hud/KuboapiText.h"
#include "game/hud/WorldText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/extras/Extras.h"
#include "game/app/GameIdTables.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/levels/LevelStart.h"
#include "game/app/NeighbourSteps.h"
#include "game/app/PlayModes.h"
#include "game/levels/WorldMapChoice.h"
#include "game/spells/SpellCharacterLink.h"

#include <algorithm>

GameHookState gGameHookState;

int32_t GameHook_False() { return 0; }
int32_t GameHook_True() { return 1; }
int32_t GameHook_MinusOne() { return -1; }
void GameHook_Nothing() {}

int32_t GameHook_IsSpecialLevelA(const WorldInfo* world)
{
    if (!world)
        return 0;
    return world->level == gGameHookState.specialLevelA && gGameHookState.specialLevelSwitch != 0 ? 1 : 0;
}

int32_t GameHook_ClearResult(void*, int32_t* record)
{
    // Word 1 of the record is left as it was.
    if (record) {
        record[0] = 0;
        record[2] = 0;
    }
    return 0;
}

int32_t GameHook_GetNameWord(void*, int32_t** out)
{
    if (out)
        *out = &gGameHookState.nameWord;
    return 0;
}

// The value starts at 0.3, sinks to 0.15 once ten pieces are built and climbs back over the last
// ten. With 30 pieces, 5 built gives 0.3 / 1.5 = 0.2, 10 to 20 built gives 0.15, and 25 built
// counts as 5 again, so 0.2.
void GameHook_BuildItSpeed(BuildItSpeedRecord* record)
{
    if (!record)
        return;
    // Written before the parts are looked at, so a record without parts still gets a usable value.
    record->speeds[0] = record->speeds[1] = 0.3f;
    if (!record->parts)
        return;
    const int32_t n = record->parts->pieceCount;
    int32_t k = record->parts->builtCount;
    // From this count on, the pieces left are used instead of the pieces built. Up to 20 pieces
    // the turn is at the half, above that at ten before the end: 6 of 12, but 20 of 30.
    const float threshold = std::max(float(n) * 0.5f, float(n - 10));
    if (float(k) >= threshold)
        k = n - k;
    // The lower bound matters when more pieces are built than the pile has: 32 of 30 gives -2,
    // which becomes 0 and the full 0.3.
    k = std::clamp(k, 0, 10);
    const float speed = 0.3f / (float(k) / 10.0f + 1.0f);
    record->speeds[0] = record->speeds[1] = speed;
}

void GameHook_ResetPromptPairs()
{
    for (auto& pair : gGameHookState.promptPairs) {
        pair[0] = -1;
        pair[1] = 0;
    }
}

int32_t GameHook_PickupScale(void*, float* out)
{
    // The scale is written whether or not the switch is on. Only the return value tells the two
    // apart.
    if (out)
        *out = 1.0f;
    return gGameHookState.pickupSwitch ? 1 : 0;
}

float GameHook_Factor()
{
    // The first factor silences the result only outside challenge mode, the second in every mode.
    // The answer is 0 or 1, never a value between.
    if (gGameHookState.factorA > 0.0f && gPlayState.challengeMode == 0)
        return 0.0f;
    return gGameHookState.factorB > 0.0f ? 0.0f : 1.0f;
}

void GameHook_StoreActionValue(float value) { gGameHookState.actionValue = value; }

void GameHook_RefreshPartyFlag(CharacterInstance* character)
{
    if (character)
        Party_UpdateCharacterFlags(character, 1);
}

// The record is static, so the pointer stays valid and callers of the level lookup below always
// get a record, never null.
const LevelRecord* GameHook_DefaultLevelRecord()
{
    static const LevelRecord kDefault{};
    return &kDefault;
}

const LevelRecord* GameHook_LevelRecordOf(const int32_t* handle)
{
    if (!handle)
        return GameHook_DefaultLevelRecord();
    // The handle is compared by address, not by value. With current level 4 and selected level 7,
    // &gCurrentLevelIndex goes on to record 4, while another variable that also holds 4 gets the
    // default record.
    if (handle != &gCurrentLevelIndex && gGameHookState.selectedLevelHandle != gCurrentLevelIndex)
        return GameHook_DefaultLevelRecord();
    // 0xFFFF is the stored "no level" of a 16-bit level word.
    if (*handle == 0xFFFF)
        return GameHook_DefaultLevelRecord();
    const LevelRecord* record = LevelTable_GetRecord(*handle);
    return record ? record : GameHook_DefaultLevelRecord();
}

// The cutscene the player slots fall back to.
const char* GameHook_ClipName() { return "intro"; }

int32_t Area_GetCurrentId() { return gGameHookState.areaHistoryId; }

// The checks run in order and the first that applies decides: special level A, special level B, a
// status level's display, then area 21. The special levels scale the incoming factor, whereas a
// display or area value replaces it: 0.25 gives 0.5, and 0.5 or more gives 0. When none applies
// the factor stays unchanged.
void GameHook_FadeFactor(float* factor)
{
    if (!factor)
        return;
    const GameHookState& s = gGameHookState;
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    // The level is tested for null first, so having no world cannot match an unset special level.
    if (level && level == s.specialLevelA) {
        *factor *= s.fadeFactorA;
        return;
    }
    // Special level B ends the search even when its mode is not 3, so no display or area fade is
    // applied there.
    if (level && level == s.specialLevelB) {
        if (s.specialLevelBMode == 3)
            *factor *= s.fadeFactorB;
        return;
    }
    float v = 0.0f;
    const FadeDisplay* display = level && (level->flags & kLevelStatus) ? s.activeDisplay : nullptr;
    if (display && display->kind == 12 && !display->hidden)
        v = display->value;
    else if (Area_GetCurrentId() == 21 && s.fadeAreaState == 4)
        v = s.fadeAreaValue;
    else
        return;
    *factor = v < 0.5f ? 1.0f - 2.0f * v : 0.0f;
}

int32_t GameHook_PollArea()
{
    Area_GetCurrentId();
    return 0;
}

namespace {
constexpr uint32_t kAreaBonusBuild = 1u << 6;
constexpr uint64_t kExtraNotGivenByBonus = 0x2000000;
constexpr int32_t kBonusBuiltText = 221;
constexpr int32_t kBonusBuiltEffect = 2;

bool BonusPile(const GizmoBase* gizmo)
{
    // The gizmo has to be the selected pile in an area with the bonus flag. The null test below
    // keeps a null gizmo from matching when no pile is selected.
    const AreaRecord* area = gCurrentWorld ? gCurrentWorld->area : nullptr;
    return gizmo && area && (area->flags & kAreaBonusBuild) && gizmo == gGameHookState.selectedBuildIt;
}
} // namespace

int32_t GameHook_BuildItAllowed(const GizmoBuildIt* gizmo)
{
    // Ordinary piles, and a pile without pieces, are always allowed.
    if (!BonusPile(gizmo) || !gizmo->pieces)
        return 1;
    // The bonus pile needs two gathered for each one that Count() returns, so a count of 8 needs
    // 16. A missing counter is taken as 0.
    const int32_t gathered = gGameHookState.buildItGathered ? *gGameHookState.buildItGathered : 0;
    return gathered >= 2 * gizmo->Count() ? 1 : 0;
}

void GameHook_BuildItFinished(GizmoBuildIt* gizmo)
{
    // A negative bonus byte means no reward at all: no text, no extras and no effect.
    if (!BonusPile(gizmo) || !gGameHookState.buildItBonusByte || *gGameHookState.buildItBonusByte < 0)
        return;
    float at[3] = {};
    gizmo->GetPosition(at);
    WorldTextRequest text;
    text.text = GameText_Get(kBonusBuiltText);
    text.position = at;
    text.size = 0.6f;
    text.endSize = 1.25f;
    text.colour[3] = 255;
    // A missing text costs only the floating label. The extras and the effect still follow.
    if (text.text)
        WorldText_Add(&text);
    // Turns on every extra that has a definition, except those whose effect mask carries the
    // excluded bit. The recount comes once after the loop, when all the switches are set.
    for (int32_t i = 0; gExtras.list && i < gExtras.count; ++i) {
        const ExtraDefinition* d = gExtras.list[i].definition;
        if (d && !(d->effectMask & kExtraNotGivenByBonus))
            Extras_SetOn(d, 1);
    }
    Completion_Recount();
    if (gCurrentWorld)
        ObjTable_StartEffectByIndex(gCurrentWorld->effectTable, kBonusBuiltEffect, at);
}

namespace {
constexpr int32_t kPlayerAnimExtra = 31;
constexpr int32_t kPlayerAnimExtraEntry = 2;
constexpr int32_t kPlayerAnimStateEntry = 26;
constexpr int32_t kPlayerAnimFallbackEntry = 10;
constexpr int32_t kWorldMapOwnAreas = 15; // areas from here on have no map of their own

bool ExtraRowOn(int32_t row)
{
    // The row is a fixed number, so it is checked against the loaded list before use.
    return gExtras.list && row >= 0 && row < gExtras.count && gExtras.list[row].on;
}
} // namespace

int32_t GameHook_PlayerAnim(const CharacterInstance* character, int32_t defaultId)
{
    // For a player the extra comes before the state bit, and both override the caller's default.
    // Other characters go straight to the default, where -1 means none was given and the fallback
    // entry is used.
    if (character && character->playerIndex >= 0) {
        if (ExtraRowOn(kPlayerAnimExtra))
            return AnimIdTable[kPlayerAnimExtraEntry];
        if (Character_TestStateBit20(character))
            return AnimIdTable[kPlayerAnimStateEntry];
    }
    return defaultId != -1 ? defaultId : AnimIdTable[kPlayerAnimFallbackEntry];
}

void GameHook_DetachCharacter(CharacterInstance* character, int32_t full)
{
    if (!character)
        return;
    // Only a character that has taken part in a spell has one to end.
    if (SpellCharacter* spell = SpellCharacter_Find(character))
        Character_EndSpellAction(spell);
    // Ending the spell happens on every detach, but a takeover is released only on a full one.
    if (full)
        TakeOver_Release(character, nullptr);
}

// The order matters, as GameHook_WorldMapScene picks by index: the first three belong to areas 0
// to 2 and the last serves all the rest.
const char* const kWorldMapSceneNames[kWorldMapScenes] = {"WorldMapCastle", "WorldMapGrounds", "WorldMapVillage",
                                                          "WorldMapFar"};

const char* GameHook_WorldMapScene()
{
    const LevelRecord* current = LevelTable_GetRecord(gCurrentLevelIndex);
    const LevelRecord* selected = LevelTable_GetRecord(gGameHookState.selectedLevelHandle);
    // Either level can rule the world map out, and this is decided before the base scene is
    // considered.
    if ((current && (current->flags & kLevelNoWorldMap)) || (selected && (selected->flags & kLevelNoWorldMap)))
        return "FrontEndBoxes";
    // The base scene, where there is one, shows only while it is shown and the
    // move between the levels wants the world map.
    if (gGameHookState.worldMapBaseShown != -1 &&
        (gGameHookState.worldMapBaseShown == 0 || !WorldMap_IsWanted(nullptr, 0)))
        return nullptr;
    // The selected level's area is asked only when the current one is missing or is 15 or above.
    // Current area 20 with selected area 7 gives "WorldMapGrounds", but current area 4 gives
    // "WorldMapFar" whatever is selected. Without any level the 255 ends at "WorldMapFar" too.
    int32_t area = current ? current->areaIndex : 255;
    if (area >= kWorldMapOwnAreas)
        area = selected ? selected->areaIndex : 255;
    // Areas 6-8 share the maps of areas 0-2.
    switch (area) {
    case 0: case 6: return kWorldMapSceneNames[0];
    case 1: case 7: return kWorldMapSceneNames[1];
    case 2: case 8: return kWorldMapSceneNames[2];
    default: return kWorldMapSceneNames[3];
    }
}

void GameHook_AnimEvent(int32_t, CharacterInstance* c, uint32_t flags)
{
    if (!c)
        return;
    // The footstep comes before the camera is looked up, so it sounds even when there is none.
    if (flags & kAnimEventFootstep)
        Character_PlayFootstepSfx(c);
    GameCamera* camera = c->playerIndex >= 0 ? GameCam_Get(c->playerIndex) : gGameCamDefault;
    if (!camera)
        return;
    // Jolt and shake are tested separately, so one event can do both. The rumble goes to all
    // players, even when a character that is not a player set it off.
    if (flags & kAnimEventJolt) {
        GameCam_Jolt(camera, -0.15f, 0, nullptr);
        GamePad_RumbleAllPlayers(0.125f, 0.0f, 1);
    }
    if (flags & kAnimEventShake) {
        GameCam_SetShake(camera, 1.0f, 1.0f, 1.0f, 0);
        GamePad_RumbleAllPlayers(0.125f, 0.0f, 1);
    }
}

void GameHooks_Clear()
{
    // Pointers kept in the state, such as the selected pile and the gathered counter, are dropped
    // along with the values.
    gGameHookState = GameHookState{};
    GameTriggers_SetFootstepCallback(nullptr);
    Socks_SetGameCommandHook(nullptr);
}

void GameHook_PadSwitchSound(void*, PadSwitchRecord* pad)
{
    // Only state 2 within its first quarter of a second passes, and exactly 0.25 is already too
    // late. The hook can run each frame in that window, because passing the pad's own sound handle
    // refreshes the same voice instead of starting another.
    if (!pad || pad->state != 2 || !(pad->timer < 0.25f))
        return;
    GameSfx_PlaySound(GameSfx_FindSample("SwPPad"), nullptr, &pad->sound, 0xFFFFFFFFu);
}

int32_t GameHook_SpellKind(const CharacterInstance* c)
{
    // A missing character, entry or definition falls through to kind 1.
    const CharacterParams* type = c && c->entry ? c->entry->params : nullptr;
    return type && (type->flagWords[kFlagWordB] & kDefinitionSpellKind3) ? 3 : 1;
}
