/*
 * Runs a character's turn at the mixing cauldrons through a MixerCharacter record: Fill copies the
 * live character in, GizmoMixer_UpdateCharacter works on the copy, and Take writes the outcome
 * back. GizmoMixerCharacter_Step drives that path, while MixerAction_MoveCharacter fills a record
 * of its own and takes back only the horizontal velocity. The record lasts for one call, so the
 * contact bit is kept between frames in gAtCauldron, keyed by the character's address. The
 * functions at the end turn requests made with a record into calls on the character, item, pad,
 * sound, hint and text routines.
 */
#include "game/gizmos/MixerCharacter.h"
#include "game/actions/ActionAsks.h"

#include "game/actions/ActionIds.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/builder/BuilderModes.h"
#include "game/characters/AnimationIds.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoMixer.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoUse.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/hud/WorldText.h"
#include "game/items/ItemSlots.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/app/GameDrawing.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/hud/Hints.h"

#include <cstring>
#include <unordered_set>

namespace {

constexpr uint32_t kMixerActionButton = 0x20;
constexpr uint32_t kTypeNoAbility39Drink = 0x4000000;
constexpr int16_t kTakeOverChange = 16;
// Row of the game's things list: the cup the drinker holds.
constexpr int32_t kThingPotionCup = 65;
// The world-text size setting the cauldron marker is drawn with.
constexpr float kMarkerTextSize = 3.5f;

// The characters that stood at a cauldron last frame (the contact bit of their record).
std::unordered_set<const CharacterInstance*> gAtCauldron;

CharacterInstance* Of(MixerCharacter* k) { return k ? k->character : nullptr; }
void Copy3(float* out, const float* v) { std::memcpy(out, v, 3 * sizeof(float)); }

// The pointer must have been stored as a GizmoBase, since the static_cast takes that on trust; the
// dynamic_cast then turns a gizmo of another type into null.
GizmoMixer* MixerOf(void* object)
{
    return object ? dynamic_cast<GizmoMixer*>(static_cast<GizmoBase*>(object)) : nullptr;
}

// The character's used object when it is an active cauldron.
GizmoMixer* UsedMixer(CharacterInstance* c)
{
    UseLinkRecord* r = Character_UseLink(c);
    // The kind is tested before the object is cast, because currentObject is untyped and MixerOf
    // may only be given a gizmo.
    GizmoMixer* m = r && UseInfo_Kind(r->currentInfo) == GLOW_GIZMIXER ? MixerOf(r->currentObject) : nullptr;
    return m && (m->flags & kGizmoActive) ? m : nullptr;
}

GizmoMixerManager* Cauldrons(WorldInfo* level)
{
    // A negative type id can't index a manager, so it gives null just as a missing level does.
    GizmoSys* sys = level && GizmoMixer_TypeId >= 0 ? GizmoWorld_GizmoSys(level) : nullptr;
    return sys ? dynamic_cast<GizmoMixerManager*>(GizmoSys_GetManager(sys, GizmoMixer_TypeId)) : nullptr;
}

// The cauldron a character's action names, when it is still one of the
// level's (the handle is only compared: it may name a gizmo that has gone).
GizmoBase* LiveCauldron(GizmoMixerManager* manager, const GizmoHead* named)
{
    // With no manager or no name the walk starts at null and the function returns null. The name
    // itself is never dereferenced, only compared with the handles of gizmos in the list.
    for (GizmoBase* g = manager && named ? manager->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (Gizmo_Handle(g) == named)
            return g;
    return nullptr;
}

bool HasAnim(const CharacterInstance* c, int32_t anim)
{
    return ActionAsk_HasAnim(c, anim) != 0;
}

void Fill(GizmoMixerManager* manager, CharacterInstance* c, MixerCharacter& k, bool request)
{
    const CharActionBlock& a = c->typeBlock.action;
    const GamePadState* pad = c->typeBlock.control;
    const CharacterParams* params = c->entry ? c->entry->params : nullptr;
    k.identity = c;
    k.character = c;
    // A temporary change from another source does not count as pending here.
    k.pendingTransform = c->tempChange && c->tempChange->source == kTakeOverChange;
    k.playerControlled = Character_IsPlayerControlled(c) != 0;
    k.inputRequest = request ? 1 : 0;
    k.actionAllowsUse = Character_ActionAllowsUse(c) != 0;
    k.actionPressed = pad && (pad->requested & kMixerActionButton);
    // The routine answers the opposite question, so its zero means there is a candidate.
    k.hasUseCandidate = Character_NotUsingGizmo(c) == 0;
    // The type flag forbids the drink, so a character without an entry or parameters is allowed
    // it.
    k.canDrinkAbility39 = !(params && (params->flags & kTypeNoAbility39Drink));
    k.carriesIngredient = (Character_GetAbilityMask(c) & kIngredientAbility) != 0;
    k.hasDepositAnim = HasAnim(c, kAnimMixerDeposit);
    k.hasDrinkAnim = HasAnim(c, kAnimMixerDrink);
    // A negative animation id means none, and must not match a current action that is negative
    // too.
    k.actionAnimCurrent = a.animation >= 0 && CharAnim_GetCurrentAction(&c->animation) == a.animation;
    k.lockFacing = c->facingLock != 0;
    k.holdingItem = Character_IsHoldingItem(c) != 0;
    k.potionCupLoaded = Game_ThingObject(nullptr, kThingPotionCup) != nullptr;
    Copy3(k.position, c->position);
    Copy3(k.searchPoint, c->position);
    k.hangDistance = c->scaledRadius;
    // This is the contact that Take stored after the previous step, not a fresh test of the
    // distance.
    k.contactFlags = gAtCauldron.count(c) ? kContactAtCauldron : 0;
    k.facing = c->yaw;
    k.usedMixer = UsedMixer(c);
    k.action = a.id;
    k.actionAnim = a.animation;
    k.actionPhase = a.subState;
    k.actionTime = a.timer;
    k.actionTimer = a.remaining;
    const bool inMixerAction = a.id == kActionMixerDeposit || a.id == kActionMixerDrink;
    // actionGizmo is looked up only during the two cauldron actions; in any other action both
    // object fields stay null, which MixerAction_MoveCharacter relies on to refuse the move.
    k.actionObject = inMixerAction ? LiveCauldron(manager, c->actionGizmo) : nullptr;
    k.actionSecondObject = k.actionObject;
    Copy3(k.actionPoint, a.point);
    Copy3(k.moveVelocity, c->desiredVelocity);
}

void Take(CharacterInstance* c, const MixerCharacter& k)
{
    CharActionBlock& a = c->typeBlock.action;
    // Erasing a character that isn't in the set does nothing, so this can run on every step.
    if (k.contactFlags & kContactAtCauldron)
        gAtCauldron.insert(c);
    else
        gAtCauldron.erase(c);
    // Remembered before Character_SetAction changes the block, because the throw branch below must
    // still know that the action is new.
    const bool changed = a.id != k.action;
    if (changed)
        Character_SetAction(&a, static_cast<int16_t>(k.action));
    // The cauldron actions are written back on every step, but the throw is handed over only on
    // the step that starts it; repeating it would reset the countdown in remaining each frame.
    if (k.action == kActionMixerDeposit || k.action == kActionMixerDrink) {
        a.animation = static_cast<int16_t>(k.actionAnim);
        a.timer = k.actionTime;
        a.remaining = k.actionTimer;
        c->actionGizmo = Gizmo_Handle(static_cast<GizmoBase*>(k.actionObject));
    } else if (changed && k.action == kActionGizItem) {
        // The ingredient's throw: the item action's mixer phase counts its time down.
        a.subState = static_cast<uint8_t>(k.actionPhase);
        a.object = k.actionObject;
        a.targetRecord = static_cast<GizmoBase*>(k.actionSecondObject);
        a.animation = static_cast<int16_t>(k.actionAnim);
        // The throw's time goes into remaining, whereas the cauldron actions above put actionTime
        // into timer.
        a.remaining = k.actionTime;
        Copy3(a.point, k.actionPoint);
        c->actionGizmo = nullptr;
    }
    // A locked facing keeps the character's own yaw, whatever the update put in the record.
    if (!k.lockFacing)
        c->yaw = k.facing;
}

} // namespace

void GizmoMixerCharacter_Step(WorldInfo* level, CharacterInstance* c, bool request)
{
    if (!c)
        return;
    GizmoMixerManager* manager = Cauldrons(level);
    CharActionBlock& a = c->typeBlock.action;
    // A cauldron action whose cauldron has gone (with its level) ends.
    if ((a.id == kActionMixerDeposit || a.id == kActionMixerDrink) &&
        !LiveCauldron(manager, c->actionGizmo)) {
        // The action is cleared before Fill runs, so the update never sees a cauldron action
        // without its cauldron. The return also leaves the stored contact as it was.
        Character_SetAction(&a, -1);
        c->actionGizmo = nullptr;
        return;
    }
    if (!manager)
        return;
    MixerCharacter k;
    Fill(manager, c, k, request);
    GizmoMixer_UpdateCharacter(manager, &k, Game_FrameTime);
    // A frame without the offer step keeps no contact.
    if (!k.inputRequest || !k.actionAllowsUse)
        k.contactFlags &= ~kContactAtCauldron;
    // Must come after the contact bit is cleared above, since Take copies that bit into
    // gAtCauldron.
    Take(c, k);
}

uint32_t MixerAction_MoveCharacter(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    if (!c)
        return 0;
    MixerCharacter k;
    // No use request is passed, and Take is not called, so nothing but the velocity below can
    // change on the character.
    Fill(Cauldrons(gCurrentWorld), c, k, false);
    if (!k.actionSecondObject || !GizmoMixer_ActionMove(&k))
        return 0;
    // Only x and z are taken; the vertical velocity stays with whatever else moves the character.
    c->desiredVelocity[0] = k.moveVelocity[0];
    c->desiredVelocity[2] = k.moveVelocity[2];
    return kActionHandled;
}

void* GizmoMixerCharacter_BestIngredient(MixerCharacter* k, bool takeOut, int32_t mode)
{
    CharacterInstance* c = Of(k);
    if (!c)
        return nullptr;
    // The ability is a 64-bit constant, but 0x400000 is bit 22, so the low word holds all of it
    // and the next argument can be zero.
    const auto lo = static_cast<uint32_t>(kIngredientAbility);
    // The mode matters only when an item is taken out; the plain search ignores it.
    return takeOut ? Character_SelectBestItem(c, lo, 0, 0, 0, mode, 1) : Character_FindBestItem(c, lo, 0, 0, 0, 0);
}

// The cauldron becomes the character's use candidate; the use links make it the used object.
void GizmoMixerCharacter_Offer(MixerCharacter* k, GizmoMixer* cauldron)
{
    // Passed as a GizmoBase, the type MixerOf casts the used object back to.
    if (Of(k))
        Character_CheckUseReach(Of(k), GLOW_GIZMIXER, static_cast<GizmoBase*>(cauldron), 0, -1);
}

float GizmoMixerCharacter_AnimTime(MixerCharacter* k, int32_t animation)
{
    return Of(k) ? CharDef_GetAnimTime(Of(k)->typeId, animation, 0.0f, 0.0f, 1) : 0.0f;
}

bool GizmoMixerCharacter_BuilderPlaying()
{
    return gBuilderMode == 1;
}

void GizmoMixerCharacter_MarkHint(const char* name)
{
    Hint_MarkRecordSeen(Hint_FindByName(name, 0));
}

void GizmoMixerCharacter_PutAwayItems(MixerCharacter* k)
{
    if (Of(k))
        Character_PutAwayItems(Of(k), 0, 0, 1);
}

void GizmoMixerCharacter_Rumble(MixerCharacter* k, int32_t frames)
{
    const GamePadState* pad = Of(k) ? Of(k)->typeBlock.control : nullptr;
    // The pad state can exist without an engine record, and then there is nothing to rumble.
    if (pad && pad->engineRecord)
        GamePad_RumbleFrames(pad->engineRecord, frames);
}

void GizmoMixerCharacter_PlaySound(int32_t sound, MixerCharacter* k)
{
    // Without a character the sound is still played, with a null position.
    GameSfx_Play(sound, Of(k) ? Of(k)->centre : nullptr, 0);
}

void GizmoMixerCharacter_WorldText(const char* text, const float* position, uint8_t opacity)
{
    WorldTextRequest r;
    r.text = text;
    r.position = position;
    r.size = r.endSize = kMarkerTextSize;
    r.flags = 0x87;
    r.style = 4;
    // Only the opacity is set; the other colour channels keep the request's defaults.
    r.colour[3] = opacity;
    WorldText_Add(&r);
}
