#include "game/items/ItemsInstall.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/BoltTypes.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/actions/Combo.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSounds.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharIcons.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharText.h"
#include "game/chartypes/DefinedLocators.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/MixerCharacter.h"
#include "game/hud/GameTimers.h"
#include "game/hud/Panel.h"
#include "game/hud/WorldText.h"
#include "game/items/GizItem.h"
#include "game/items/GizItemPersistence.h"
#include "game/items/ItemEffects.h"
#include "game/items/ItemHookTable.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/items/ItemWorld.h"
#include "game/levels/GameWorld.h"
#include "game/characters/CharacterDeath.h"
#include "game/controls/GamePads.h"
#include "game/characters/AnimationIds.h"
#include "game/characters/CharacterAnimation.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterContacts.h"
#include "game/levels/SpecialNames.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/Barrel.h"
#include "game/actions/FixedActionIds.h"
#include "game/characters/CharacterCombat.h"
#include "game/sound/GameSfx.h"
#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "game/actions/Targets.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "game/levels/LevelSets.h"
#include "game/specials/KuboSpecial.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryscenelitdraw.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstring>

namespace {
void ShowItem(GizItem* item, int32_t on)
{
    if (item && item->special)
        item->special->SetVisible(on);
}

// A definition outside the item system ("not_using_item_sys", or "vehicle")
// carries no items.
constexpr uint32_t kNotUsingItemSystem = 1u << 31; // flag word C
bool CarriesItems(const CharacterInstance* c)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return !p || !(p->flagWords[kFlagWordC] & kNotUsingItemSystem);
}

// The character's locator for an item place: the type's "define_locator" of
// the defined locator id (-1 none, and for a place without a locator).
int32_t LocatorForPlace(const CharacterInstance* c, uint16_t locatorId)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    if (!p || locatorId >= sizeof p->definedLocators || p->definedLocators[locatorId] == 255)
        return -1;
    return p->definedLocators[locatorId];
}

// Protected from its own exploding item: the protection flag, the timer (read
// by the caller) or a full shield.
int32_t IsProtected(const CharacterInstance* c)
{
    return (c->protectionBits & 0x40000000u) || c->typeBlock.shield >= 1.0f;
}

// A throw targets a character unless it is untargetable, in an action that
// refuses targets, or being taken over, eaten or getting in.
constexpr uint32_t kKindUntargetable = 1u << 19;
constexpr uint32_t kActionTypeUntargetable = 1u << 15;
int32_t Targetable(const CharacterInstance*, const CharacterInstance* o)
{
    if (o->entry && (o->entry->kindFlags & kKindUntargetable))
        return 0;
    const int16_t action = o->typeBlock.action.id;
    if (action < 0)
        return 1;
    const ActionType* type = ActionType_Get(action);
    if (type && (type->flags & kActionTypeUntargetable))
        return 0;
    return action != gFixedActions.beenTakenOver && action != gFixedActions.eaten && action != gFixedActions.getIn;
}

} // namespace

int32_t ItemUse_ItemLocator(const CharacterInstance* c, uint16_t locatorId) { return LocatorForPlace(c, locatorId); }

int32_t ItemUse_LocatorMatrix(CharacterInstance* c, int32_t locator, float out[16])
{
    if (!Character_HasLocator(c, locator))
        return 0;
    std::memcpy(out, c->typeBlock.locators[locator], 16 * sizeof(float));
    return 1;
}

float ItemUse_KeyFrame(CharacterInstance* c, int32_t anim, int32_t which)
{
    return c->record ? CharDef_GetAnimKeyFrame(c->record, anim, which) : 0.0f;
}

float ItemUse_FrameOf(CharacterInstance* c, int32_t anim)
{
    const float* frame = CharAnim_GetFramePtr(&c->animation, anim, 1, 1);
    return frame ? *frame : -1.0f;
}

float ItemUse_AnimLength(CharacterInstance* c, int32_t anim)
{
    return CharDef_GetAnimTime(c->typeId, anim, 0.0f, 0.0f, 1);
}

void ItemUse_StopFlight(GizItem* item)
{
    if (auto* part = static_cast<EffectPart*>(item->flight))
        part->flags |= PART_STATE_REST;
}

int32_t ItemUse_GamePlaying()
{
    const KuboGameThing* thing = KuboGameThing_Instance();
    return thing && (thing->mode == 11 || thing->mode == 12);
}

int32_t Game_SuperCarryCheck(const CharacterInstance* c) { return c && CharText_HasFlag(c->entry, "can_super_carry"); }

int32_t ItemSlots_ItemsAllowed(const CharacterInstance* c)
{
    return CarriesItems(c);
}

int32_t ItemSlots_DropItem(CharacterInstance* c, ItemSlot* s, int32_t withThrow)
{
    return Character_DropItem(c, s, withThrow, nullptr) != nullptr;
}

void ItemSlots_StartItemAction(CharacterInstance* c, ItemSlot* s, int32_t phase, int32_t flag)
{
    const ItemType* t = s->item->type;
    const uint16_t anim = phase == 4 ? t->outAction : t->inAction;
    Character_StartItemAction(c, static_cast<uint8_t>(phase), s, anim == kItemNone ? -1 : anim);
    c->typeBlock.action.itemMakeCurrent = static_cast<uint8_t>(flag);
}

void ItemSlots_ShowItem(GizItem* a0, int32_t on)
{
    ShowItem(a0, on);
}

// Take-out and put-away sounds at the character, while the game plays (modes 11 and 12).
void ItemSlots_PlaySound(CharacterInstance* c, uint16_t sound)
{
    if (ItemUse_GamePlaying())
        GameSfx_PlaySoundDefault(sound, c->centre, 0);
}

// A slot's effects are particle emitters (the placed-effect children are the level's).
void ItemSlots_StopEffect(ItemSlot*, int32_t handle)
{
    int16_t h = static_cast<int16_t>(handle);
    Particles_ReleaseEmitter(&h);
}

// The current item gone, the idle pose comes back.
void ItemSlots_ResetIdle(CharacterInstance* c)
{
    Character_SetIdleAnim(c, 1, kAnimIdle);
}

// The script's no-fighting zone puts weapons away.
int32_t ItemSlots_NoFightingZone()
{
    return gAIGameNoFightingZone;
}

int32_t ItemSlots_ItemPhase(const CharacterInstance* c, ItemSlot** slot)
{
    if (!Character_InItemAction(c, -1))
        return 0;
    *slot = static_cast<ItemSlot*>(c->typeBlock.action.object);
    return c->typeBlock.action.subState;
}

void ItemSlots_EndItemAction(CharacterInstance* c)
{
    Character_SetAction(&c->typeBlock.action, -1);
}

int32_t ItemUse_CanCarry(const CharacterInstance* c)
{
    return CarriesItems(c);
}

// The item flags of the current animation's game data.
uint32_t ItemUse_AnimItemFlags(CharacterInstance* c)
{
    const GameAnimData* d = c->record ? CharDef_GetAnimGameData(c->record, CharAnim_GetCurrentAction(&c->animation))
                                      : nullptr;
    return d ? static_cast<uint32_t>(d->flags) : 0u;
}

int32_t ItemUse_HasAnim(CharacterInstance* c, int32_t anim)
{
    return c->record && CharDef_HasAnim(c->record, anim);
}

void ItemUse_PlayAnim(CharacterInstance* c, int32_t anim)
{
    CharAnim_SetNow(&c->animation, anim);
}

// A throw leaves from the character's hand (the second one when it has two).
int32_t ItemUse_ThrowHandLocator(const CharacterInstance* c)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return !p ? -1 : p->handLocators[1] >= 0 ? p->handLocators[1] : p->handLocators[0];
}

// A picked-up item keeps the time its flight had left.
float ItemUse_FlightTime(const GizItem* item)
{
    const auto* part = static_cast<const EffectPart*>(item->flight);
    return part ? part->lifeLeft : item->type->lifetime;
}

int32_t ItemUse_IsProtected(const CharacterInstance* a0)
{
    return IsProtected(a0);
}

// Game sounds 152 (throw) and 153 (pick-up) at the character, for its player.
void ItemUse_PlayGameSound(CharacterInstance* c, int32_t sound)
{
    GameSfx_Play(sound, c->centre, c->playerIndex >= 0 ? 1u << c->playerIndex : 0u);
}

void ItemUse_Rumble(CharacterInstance* c)
{
    if (c->typeBlock.control)
        GamePad_RumbleFrames(c->typeBlock.control->engineRecord, 1);
}

// Each carried item's sound and light, through the game's carried-effects hook.
void ItemUse_PerItem(CharacterInstance* c, ItemSlot* s, float lifetime)
{
    if (auto notice = reinterpret_cast<ItemHookCarriedEffectsFn>(gItemHookSlots[kItemHookCarriedEffects]))
        notice(c, s, nullptr, nullptr, c->position, lifetime, s->item ? s->item->index : 0);
}

// A plug on a scene object keeps what it is given; a free-standing one sends it home.
int32_t ItemUse_PlugHasLink(GizmoBase* plug)
{
    return plug->objectLink && (plug->objectLink->linkFlags & kObjectLinkInUse);
}

void ItemUse_PlugPosition(GizmoBase* plug, float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = plug->position[i];
}

int32_t ItemUse_Targetable(const CharacterInstance* thrower, const CharacterInstance* other)
{
    return Targetable(thrower, other);
}
