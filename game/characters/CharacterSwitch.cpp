#include "game/characters/CharacterSwitch.h"

#include "game/extras/Extras.h"
#include "game/sound/GameSfx.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/builder/BuilderPalettePage.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/characters/Players.h"
#include "game/levels/Terrain.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/chartypes/CharCollection.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharTable.h"
#include "game/camera/GameCamera.h"
#include "game/transitions/ScreenFade.h"

SwitchState gSwitchState;

namespace {

constexpr float kNoGround = 2000000.0f;
constexpr uint32_t kActionNoSwitch = 0x100; // the action's first flag word, bit 8

bool InAction(const CharacterInstance* c, int16_t fixed) { return FixedAction_Is(c->typeBlock.action.id, fixed); }

constexpr int16_t kTakeOverChange = 16;       // the temporary change a take-over makes
constexpr uint8_t kNoDetonator = 255;
constexpr uint32_t kEntryKeepsGrapple = 1u << 20; // the list entry's class flags, byte 18 bit 4

// Mode D: a character a take-over changed, whose type has no detonator, keeps its form.
bool TakenOverDetonatorless(const CharacterInstance* c, const CharacterParams* own)
{
    return c->tempChange && c->tempChange->source == kTakeOverChange && own && own->detonatorType == kNoDetonator;
}

// Busy: turning, in the second phase of a float, or carrying one up.
bool Busy(const CharacterInstance* c)
{
    const uint8_t phase = c->typeBlock.action.subState;
    return InAction(c, gFixedActions.turn) || (InAction(c, gFixedActions.floatAction) && phase == 2) ||
           (InAction(c, gFixedActions.superCarry) && (phase == 0 || phase == 1 || phase == 4));
}

bool InParty(int32_t type)
{
    for (int32_t i = 0; i < gSwitchState.partyCount && gSwitchState.party; ++i)
        if (gSwitchState.party[i] == type)
            return true;
    return false;
}

const CharacterParams* ParamsOf(int32_t type) { return CharList_Params(type); }

bool AllCharactersExtra()
{
    return Extras_MaskFlags(0x200, 0) != 0;
}

constexpr uint32_t kEntryVehicle = 1u << 13;      // the list entry's class flags (byte 17 bit 5)
constexpr uint32_t kEntryBonusVehicle = 1u << 26;
constexpr uint32_t kFlagWordANoSwitchOutside = 1u << 6; // flag word A (byte 132 bit 6)
constexpr uint32_t kFlagWordAGroundSwitch = 1u << 22;   // flag word A (byte 134 bit 6)

// A vehicle area takes vehicles and the types it unlocks; its bonus form also
// asks the area a type stands for, and nobody turns into a type that cannot
// hover while standing on a killing surface. Elsewhere no vehicle is taken.
bool VehicleAreaAllows(const CharacterInstance* c, const CharListEntry* e, const CharacterParams* p, bool withAll)
{
    if (!gVehicleAreaFlag)
        return !(e->kindFlags & kEntryVehicle) && !(p->flagWords[kFlagWordA] & kFlagWordANoSwitchOutside);
    const bool bonusExtra = gBonusAreaFlag && AllCharactersExtra() && withAll;
    bool areaTest = gBonusAreaFlag != 0;
    if (!(e->kindFlags & kEntryVehicle) && !(gBonusAreaFlag && (e->kindFlags & kEntryBonusVehicle)) &&
        p->unlockIndex >= 0 && !bonusExtra)
        return false;
    if (!(e->kindFlags & kEntryVehicle) && gBonusAreaFlag && (e->kindFlags & kEntryBonusVehicle))
        areaTest = true;
    if (!areaTest)
        return true;
    // No area of the table names a linked character, so every type takes the
    // test of a type no area stands for.
    if (!(p->unlockIndex < 0 || bonusExtra))
        return false;
    const bool onKillingSurface = c->surface < kTerrainCount && (gTerrain[c->surface].flags & kTerrainKill);
    return !(onKillingSurface && !(p->hoverHeight > 0.0f));
}

// Whether the walk may stop at type T for this character.
bool Valid(const CharacterInstance* c, const CharRecord* r, bool player)
{
    if (!(r->flags & kCharRecordVariants)) // a record loaded for play, not for a cutscene
        return false;
    const int32_t t = r->id;
    const CharacterParams* p = ParamsOf(t);
    const CharListEntry* e = CharList_Entry(t);
    if (!p || !e)
        return false;
    const bool always = (p->flagWords[kFlagWordC] & kSwitchAlwaysSelectable) != 0;
    const bool withAll = (p->flagWords[kFlagWordC] & kSwitchWithAllCharacters) != 0;
    const bool bothAreas = gVehicleAreaFlag && gBonusAreaFlag;
    const bool inParty = InParty(t);
    const bool placed = IdTable28_Find(t) >= 0; // in the game's placement table
    if (!placed && p->unlockIndex >= 0 && !always && !(bothAreas && AllCharactersExtra() && withAll))
        return false;
    if (!VehicleAreaAllows(c, e, p, withAll))
        return false;
    if (gSwitchState.restriction && gSwitchState.freePlay && !inParty)
        return false;
    if (!bothAreas && !inParty && p->unlockIndex < 0) {
        if (!(player && AllCharactersExtra()))
            return false;
    } else if (!bothAreas) {
        const bool available = placed && CharType_IsAvailable(t, -1, 1) == 1;
        if ((player || placed) ? !(always || available) : !always)
            return false;
    }
    const float floor = c->groundHeight, ceiling = c->groundProbes[1];
    if (floor != kNoGround && ceiling != kNoGround && e->top - e->bottom >= ceiling - floor) {
        GameSfx_Play(kSoundNoRoom, c->centre, 0);
        return false;
    }
    return true;
}

} // namespace

void Character_SetParty(const int16_t* types)
{
    int32_t n = 0;
    while (types && types[n] != -1)
        ++n;
    gSwitchState.party = n ? types : nullptr;
    gSwitchState.partyCount = n;
}

void Character_SwitchCharacter(CharacterInstance* c, int32_t direction, int32_t playSound)
{
    if (!c || !c->record || !c->entry)
        return;
    const CharacterParams* own = ParamsOf(c->typeId);
    const uint32_t flags = own ? own->flagWords[kFlagWordC] : 0;
    if (gCharacterLevel.doorStartLevel || ScreenFade_CurrentLevel() != 0.0f ||
        c->typeBlock.controller || (flags & kSwitchNever) || Busy(c) ||
        (ActionType_Get(c->typeBlock.action.id) && (ActionType_Get(c->typeBlock.action.id)->flags & kActionNoSwitch)) ||
        (gSwitchState.restriction && !gSwitchState.freePlay && gBuilderMode == 0) ||
        (!gSwitchState.freePlay && gBuilderMode != 1 && !(flags & kSwitchAlwaysSelectable)) ||
        (gSwitchState.modeD && TakenOverDetonatorless(c, own)))
        return;
    // A builder character switches only when the builder lets its player: not in a tutorial, nor on a
    // page of the builder's menus other than a wheel.
    if (own && own->builderAbilities && theBuilderEditor && Builder_PlayerStateClass(theBuilderEditor, c) == 0)
        return;
    CharTypeBlock& t = c->typeBlock;
    GamePadState* pad = t.control;
    if ((c->stateFlags >> 24) || (c->riding & 1) || !pad) {
        t.switchRepeat = kSwitchFirstRepeat;
        return;
    }
    // A type that switches only on the ground or in the first stage of a jump.
    if (own && !own->builderAbilities && (own->flagWords[kFlagWordA] & kFlagWordAGroundSwitch) &&
        InAction(c, gFixedActions.jump) && t.action.bytes2[0] > 1)
        return;

    const bool player = (c->stateFlags & kCharPlayerControlled) != 0;
    if (direction == 0) {
        uint32_t previousMask = kSwitchPreviousButtons, nextMask = kSwitchNextButtons;
        if (gSwitchState.modeD && gBuilderMode != 1) {
            previousMask &= ~0x1u;
            nextMask &= ~0x2u;
        }
        const uint32_t pressed = pad->requested, held = pad->words[1];
        const bool pressPrevious = (pressed & previousMask) != 0, pressNext = (pressed & nextMask) != 0;
        if (pressPrevious != pressNext) {
            direction = pressNext ? 1 : -1;
        } else if (!player) {
            return;
        } else {
            const bool holdPrevious = (held & previousMask) != 0, holdNext = (held & nextMask) != 0;
            if (holdPrevious == holdNext) {
                t.switchRepeat = kSwitchFirstRepeat;
                return;
            }
            t.switchRepeat -= Game_FrameTime;
            if (t.switchRepeat > 0.0f)
                return;
            t.switchRepeat = kSwitchRepeatInterval;
            direction = holdNext ? 1 : -1;
        }
    }
    // The game's pre-switch hook answers 0: every switch goes on.
    const int32_t previous = direction < 0 ? 1 : 0;

    // The walk in table order ends where it finds nothing else.
    auto next = [&](CharRecord* from) {
        CharRecord* r = CharTable_NextRecordInContext(nullptr, from, direction < 0);
        return r == from ? nullptr : r;
    };
    CharRecord* found = nullptr;
    for (CharRecord* r = next(c->record); r && r != c->record; r = next(r))
        if (Valid(c, r, player)) {
            found = r;
            break;
        }
    if (!found || found->id == c->typeId)
        return;

    const float timer = t.switchRepeat;
    // No hint id is given for switching: a switch marks no hint as seen.
    if (player && !gVehicleAreaFlag)
        GameCam_StartBlend(nullptr, 1.0f, 0.0f, 1);
    // A grapple goes on through the change for a type that keeps it.
    const CharListEntry* target = CharList_Entry(found->id);
    const bool keepGrapple = InAction(c, gFixedActions.grapple) && target && (target->kindFlags & kEntryKeepsGrapple);
    const CharActionBlock grapple = keepGrapple ? c->typeBlock.action : CharActionBlock{};
    const int32_t oldType = c->typeId;
    const uint8_t wasOnGround = c->onGround;
    if (!Character_ChangeType(c, found->id, oldType))
        return;
    Players_RecordCurrentTypes(&gPlayerTable, 0);
    Builder_OnCharacterSwapped(c, oldType, previous);
    Character_SelectSwitchItem(c);
    // Switching in the air holds no vertical velocity.
    if (!wasOnGround)
        c->typeBlock.verticalHold = 0.0f;
    if (keepGrapple)
        c->typeBlock.action = grapple;
    c->typeBlock.switchRepeat = timer;
    if (playSound)
        GameSfx_Play(previous ? kSoundSwitchPrevious : kSoundSwitchNext, c->centre, 0);
}
