// The support units' service tables pointed at the game's own routines at
// start-up: the character records' animations, the player slots, the pads,
// the game sounds and the character pool. Entries already set stay.

#include "game/support/SupportServicesInstall.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/CharFacing.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterServices.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemUse.h"
#include "game/items/ItemWorld.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoUse.h"
#include "game/hud/WorldText.h"
#include "game/support/ActionRules.h"
#include "game/support/Barrel.h"
#include "game/support/BuilderWalls.h"
#include "game/support/CharacterRuleHooks.h"
#include "game/support/Cloak.h"
#include "game/support/GameMaths.h"
#include "game/support/GamePads.h"
#include "game/support/GameRandom.h"
#include "game/support/GameSfx.h"
#include "game/support/Jumping.h"
#include "game/support/Minecarts.h"
#include "game/support/Phobias.h"
#include "game/support/RideSeats.h"
#include "game/support/SocialActions.h"
#include "game/support/Sparks.h"
#include "game/support/SpellSelect.h"
#include "game/support/SuperCarry.h"
#include "game/support/SpellChoice.h"
#include "game/support/SpellModeSteps.h"
#include "game/support/TargetHolds.h"
#include "game/support/TargetRules.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/sound/SfxPlayer.h"
#include "ry2api/rycore/ryrandom.h"

namespace {

bool HasAnim(const CharacterInstance* c, int32_t anim) { return ActionAsk_HasAnim(c, anim) != 0; }
constexpr uint32_t kGreeterFlag = 0x1000; // of the sixth flag word
// The guard keeps an unbound animation of -1 from counting as current should ActionAsk_CurrentAnim
// also give -1.
bool AnimCurrent(const CharacterInstance* c, int32_t anim) { return anim >= 0 && ActionAsk_CurrentAnim(c) == anim; }
// Fits GameSfx_Play to the two-argument sound entries by fixing its last argument at 0.
void PlayGameSound(int32_t id, const float* at) { GameSfx_Play(id, at, 0); }

} // namespace

// Fills the barrel's table with item, speed and animation queries. The speed and yaw entries read
// the character without a null check, so their callers must pass a real one.
void BarrelServices_Install()
{
    BarrelServices& s = gBarrelServices;
    // The barrel is an item: taken while it is free and available, held in a slot, dropped to climb out.
    if (!s.takeable)
        s.takeable = [](GizItem* item) { return GizItem_IsAvailable(item, 0.0f, 0) != 0; };
    if (!s.pickupSfx)
        s.pickupSfx = Character_PlayItemPickupSound;
    if (!s.addItem)
        s.addItem = [](CharacterInstance* c, GizItem* item, float lifetime) {
            return Character_AddItem(c, item, 1, 1, 0, lifetime, 1);
        };
    // The caller only learns whether something was dropped; the item pointer itself is reduced to
    // true or false.
    if (!s.dropSlotItem)
        s.dropSlotItem = [](CharacterInstance* c, ItemSlot* slot) { return Character_DropItem(c, slot, 0, nullptr) != nullptr; };
    // The type's game data speeds and the stick's world yaw.
    if (!s.walkSpeed)
        s.walkSpeed = [](const CharacterInstance* c) { return c->entry && c->entry->params ? c->entry->params->walkSpeed : 0.0f; };
    if (!s.stopSpeed)
        s.stopSpeed = [](const CharacterInstance* c) { return c->entry && c->entry->params ? c->entry->params->stopSpeed : 0.0f; };
    if (!s.controlYaw)
        s.controlYaw = [](const CharacterInstance* c) { return Character_GetControlYaw(c, c->typeBlock.control); };
    // When the character or its record is missing, this returns false before x and z are written,
    // so the result must be checked before they are used.
    if (!s.animSpeeds)
        s.animSpeeds = [](const CharacterInstance* c, int32_t anim, float* x, float* z) {
            return c && c->record && CharDef_GetAnimSpeeds(c->record, anim, x, z) != 0;
        };
}

// The emote, the ghost's scare and the recovery from a fatal fall on the
// character's own animations, body and sounds.
void ActionRules_Install()
{
    ActionRuleServices& s = gActionRules;
    if (!s.hasAnim)
        s.hasAnim = ActionAsk_HasAnim;
    // The closing 0 asks for the whole length, blend-out included; the super-carry entry further
    // down passes 1 to leave the blend-out off.
    if (!s.animLength)
        s.animLength = [](const CharacterInstance* c, int32_t anim) { return ActionAsk_AnimTime(c, anim, 0.0f, -1.0f, 0); };
    if (!s.setAnimation)
        s.setAnimation = ActionAsk_PlayAnim;
    if (!s.playSound)
        s.playSound = PlayGameSound;
    if (!s.resetBody)
        s.resetBody = [](CharacterInstance* c) { Character_ResetPhysicsBody(c, 1); };
    if (!s.startMoveTo)
        s.startMoveTo = [](CharacterInstance* c, const float point[3], float speed, float factor) {
            // The point arrives as const, so a local copy is handed on and the caller's array
            // cannot be changed by the move.
            float to[3] = {point[0], point[1], point[2]};
            Character_StartMoveTo(c, to, 0, speed, factor, 0, 0);
        };
}

// Supplies the character rules with animation, text, spell wheel and attribute queries. Several
// entries turn a pointer or a bit test into 0 or 1, because the table answers in integers.
void CharacterRules_Install()
{
    CharacterRuleServices& s = gCharacterRules;
    if (!s.animation)
        s.animation = ActionAsk_CurrentAnim;
    if (!s.setAnimation)
        s.setAnimation = ActionAsk_PlayAnim;
    if (!s.animLength)
        s.animLength = [](const CharacterInstance* c, int32_t anim) { return ActionAsk_AnimTime(c, anim, 0.0f, -1.0f, 0); };
    if (!s.isPlayer)
        s.isPlayer = Character_IsPlayerControlled;
    if (!s.detach)
        s.detach = [](CharacterInstance* c) { Character_DetachFromGizmos(c, 0); };
    if (!s.addText)
        s.addText = WorldText_Add;
    if (!s.transformKind)
        s.transformKind = Character_GetTransformKind;
    // The action button pressed this frame.
    if (!s.actionPressed)
        s.actionPressed = [](const CharacterInstance* c) {
            const GamePadState* pad = c ? c->typeBlock.control : nullptr;
            return pad && (pad->requested & gPadMasks[3]) ? 1 : 0;
        };
    // The player's sector of the game's spell wheel.
    if (!s.selectSpell)
        s.selectSpell = [](CharacterInstance* c, int32_t entry) {
            if (gSpellSelect && c->playerIndex >= 0 && c->playerIndex < 2)
                SpellSelect_Set(gSpellSelect, c->playerIndex, entry);
        };
    // Its centre's height above its feet.
    if (!s.centreHeight)
        s.centreHeight = [](const CharacterInstance* c) { return c->centre[1] - c->position[1]; };
    if (!s.player)
        s.player = ActionAsk_PlayerSlot;
    // The const_cast is there because Character_GetHeldItem takes a non-const character, while
    // this entry promises a const one.
    if (!s.holdsItem)
        s.holdsItem = [](const CharacterInstance* c) {
            return c && Character_GetHeldItem(const_cast<CharacterInstance*>(c)) ? 1 : 0;
        };
    // The attribute bytes of the type's game data.
    if (!s.attributeP)
        s.attributeP = [](const CharacterInstance* c) -> uint8_t {
            const CharacterParams* p = c && c->entry ? c->entry->params : nullptr;
            return p ? p->attributeP : 0;
        };
    // Any non-zero noSpellRules counts here, while the next entry looks at bit 7 of the same
    // field. A value of 0x01 gives 1 here and 0 there; 0x80 gives 1 in both.
    if (!s.attributeW)
        s.attributeW = [](const CharacterInstance* c) -> int32_t {
            const CharacterParams* p = c && c->entry ? c->entry->params : nullptr;
            return p && p->noSpellRules ? 1 : 0;
        };
    if (!s.attributeWByteBit7)
        s.attributeWByteBit7 = [](const CharacterInstance* c) -> int32_t {
            const CharacterParams* p = c && c->entry ? c->entry->params : nullptr;
            return p && (p->noSpellRules & 0x80) ? 1 : 0;
        };
}

// Besides its own table this fills one entry of the character release services, so that detaching
// a character also ends its cloak.
void CloakServices_Install()
{
    CloakServices& s = gCloakServices;
    // The cloak is item-ability bit 21 (the hero's cloak, granted by the ability rules).
    if (!s.hasCloakItem)
        s.hasCloakItem = [](CharacterInstance* c) { return ((Character_GetAbilityMask(c) >> kCloakAbilityBit) & 1u) != 0; };
    // The lambda bridges two signatures: this entry passes a non-const character, while the helper
    // takes a const one.
    if (!s.hasAnim)
        s.hasAnim = [](CharacterInstance* c, int32_t anim) { return HasAnim(c, anim); };
    if (!s.animZSpeed)
        s.animZSpeed = [](CharacterInstance* c, int32_t anim) { return ActionAsk_AnimZSpeed(c, anim); };
    if (!s.animCurrent)
        s.animCurrent = [](CharacterInstance* c, int32_t anim) { return AnimCurrent(c, anim); };
    if (!s.setAnimNow)
        s.setAnimNow = ActionAsk_PlayAnim;
    // The fourth argument is 0.0 here, unlike the -1.0 of the other length entries, and the caller
    // chooses the last one.
    if (!s.animTime)
        s.animTime = [](CharacterInstance* c, int32_t anim, int32_t last) {
            return ActionAsk_AnimTime(c, anim, 0.0f, 0.0f, last);
        };
    if (!s.inFlaggedZone)
        s.inFlaggedZone = [](CharacterInstance* c) { return Character_InFlaggedZone(c); };
    // A character detached from everything it uses loses its cloak bits.
    if (!gCharacterServices.release.endCloak)
        gCharacterServices.release.endCloak = Character_DropCloakBits;
}

// The target routines already have the signatures the table needs, so they are stored directly.
void MinecartServices_Install()
{
    MinecartServices& s = gMinecartServices;
    if (!s.rumble)
        s.rumble = ActionAsk_Rumble;
    if (!s.playSample)
        s.playSample = Sfx_PlayNamed;
}

// Sounds go through GameSfx_PlaySoundDefault here, not through the PlayGameSound helper that other
// tables share.
void PhobiaServices_Install()
{
    PhobiaServices& s = gPhobiaServices;
    if (!s.playSound)
        s.playSound = [](int32_t sample, const float* at) { GameSfx_PlaySoundDefault(sample, at, 0); };
    if (!s.detach)
        s.detach = [](CharacterInstance* c) { Character_DetachFromGizmos(c, 0); };
}

// Uses the same sound helper and rumble routine as other tables here, so a change to either
// reaches the ride seats too.
void RideSeatServices_Install()
{
    RideSeatServices& s = gRideSeatServices;
    if (!s.playSound)
        s.playSound = PlayGameSound;
    if (!s.rumble)
        s.rumble = ActionAsk_Rumble;
}

// Connects the social actions to animation, stick, camera and gizmo queries. The stick and
// greeting entries expect a non-null character.
void SocialServices_Install()
{
    SocialServices& s = gSocialServices;
    if (!s.hasAnim)
        s.hasAnim = HasAnim;
    if (!s.animCurrent)
        s.animCurrent = AnimCurrent;
    if (!s.breakoutState)
        s.breakoutState = [](CharacterInstance* c) { return Character_GetBreakoutState(c, nullptr); };
    // Masking off the top bit keeps the signed result from going negative: 0xFFFFFFFF becomes
    // 2147483647. A caller can then take a remainder without getting a negative index.
    if (!s.random)
        s.random = [] { return int32_t(Game_Random() & 0x7FFFFFFFu); };
    // Any magnitude above zero counts as movement, with no dead zone applied here; a character
    // without a pad never counts as moved.
    if (!s.stickMoved)
        s.stickMoved = [](const CharacterInstance* c) {
            return c->typeBlock.control && c->typeBlock.control->stickMagnitude > 0.0f;
        };
    if (!s.cameraPoint)
        s.cameraPoint = Character_CameraEye;
    if (!s.notUsingGizmo)
        s.notUsingGizmo = [](const CharacterInstance* c) {
            return Character_NotUsingGizmo(const_cast<CharacterInstance*>(c)) != 0;
        };
    // A player's idle, empty-handed character of a greeter type may greet.
    if (!s.mayGreet)
        s.mayGreet = [](const CharacterInstance* c) {
            const CharacterParams* p = c->entry ? c->entry->params : nullptr;
            return p && (p->flagWords[kFlagWordF] & kGreeterFlag) && c->playerIndex >= 0 &&
                   Character_IsPlayerControlled(c) && c->typeBlock.action.id == -1 &&
                   !Character_GetHeldItem(const_cast<CharacterInstance*>(c));
        };
}

// Gives the sparks their collision test, particles, random numbers, rumble and player lookup.
void SparkServices_Install()
{
    SparkServices& s = gSparkServices;
    // A sphere cast against the game's collision; the surface type of what it hit.
    if (!s.cast)
        s.cast = [](const float* from, const float* to, float radius, float hit[3], int32_t* surface) {
            // The span goes in as a vector and hit is built from it after the call, so the result
            // relies on the cast cutting d back to the contact. From x 1 to x 5 d starts as 4; cut
            // to 2, it gives a hit at 3.
            float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
            if (!Collision_CastRay(from, d, radius, 0.0f, 0, 0xFF1Fu, 0xFFFFu))
                return false;
            for (int i = 0; i < 3; ++i)
                hit[i] = from[i] + d[i];
            *surface = Collision_GetLastHitSurface();
            return true;
        };
    // Game_FrameTime is read on each call, so every emission uses the current frame's time and not
    // the value at start-up.
    if (!s.emit)
        s.emit = [](int32_t slot, const float* at, int32_t count) {
            Particles_EmitAngled(slot, at, count, Game_FrameTime, 0, 0, nullptr);
        };
    if (!s.random)
        s.random = RyRandFloat;
    if (!s.rumble)
        s.rumble = ActionAsk_Rumble;
    if (!s.player)
        s.player = ActionAsk_PlayerSlot;
}

// Serves spell choosing. Unlike most of the other tables, its rumble takes the pad and not the
// character.
void ChooseServices_Install()
{
    ChooseServices& s = gChooseServices;
    if (!s.hasAnim)
        s.hasAnim = [](CharacterInstance* c, int32_t anim) { return HasAnim(c, anim); };
    if (!s.setAnim)
        s.setAnim = ActionAsk_PlayAnim;
    // The null position means that the sound is played without a place in the world.
    if (!s.playSound)
        s.playSound = [](int32_t sound) { GameSfx_Play(sound, nullptr, 0); };
    // A missing pad, or one with no engine record behind it, gets no rumble, so callers need not
    // test for either.
    if (!s.rumble)
        s.rumble = [](GamePadState* pad, int32_t frames) {
            if (pad && pad->engineRecord)
                GamePad_RumbleFrames(pad->engineRecord, frames);
        };
    if (!s.player)
        s.player = ActionAsk_PlayerSlot;
    if (!s.inFlaggedZone)
        s.inFlaggedZone = [](CharacterInstance* c) { return Character_InFlaggedZone(c); };
    if (!s.detach)
        s.detach = [](CharacterInstance* c) { Character_DetachFromGizmos(c, 0); };
}

// Gives the super-carry its animation queries and its view of the character pool.
void SuperCarryServices_Install()
{
    SuperCarryServices& s = gSuperCarryServices;
    if (!s.hasAnim)
        s.hasAnim = HasAnim;
    if (!s.animZSpeed)
        s.animZSpeed = ActionAsk_AnimZSpeed;
    // The flag is inverted on the way through: true for withBlendOut becomes 0, and false becomes
    // 1, which leaves the blend-out off. The carry's PlayTime asks with false.
    if (!s.animTime)
        s.animTime = [](const CharacterInstance* c, int32_t anim, bool withBlendOut) {
            return ActionAsk_AnimTime(c, anim, 0.0f, -1.0f, withBlendOut ? 0 : 1);
        };
    // Without a pool the count is reported as 0, so a loop over the characters does not run at
    // all. The pool is looked up on each call and may therefore be created after this
    // installation.
    if (!s.characterCount)
        s.characterCount = [] { return gCharacterInstances ? gCharacterCount : 0; };
    // Indices outside the pool give null: with a count of 3, only 0 to 2 return a character.
    if (!s.characterAt)
        s.characterAt = [](int32_t i) {
            return gCharacterInstances && i >= 0 && i < gCharacterCount ? &gCharacterInstances[i] : nullptr;
        };
    if (!s.playerCharacter)
        s.playerCharacter = ActionAsk_PlayerSlot;
}

// Fills the targeting entries one by one in the global table. They are consulted when a bolt is
// aimed, so they need to be in place before the first cast.
void BoltTargets_Install()
{
    if (!gBoltTargets.currentAnimation)
        gBoltTargets.currentAnimation = ActionAsk_CurrentAnim;
    // A rider of a vehicle that uses its rider's items casts as on foot.
    if (!gBoltTargets.ridingSearchVehicle)
        gBoltTargets.ridingSearchVehicle = [](const CharacterInstance* c) {
            const CharacterInstance* v = (c->riding & 1u) ? c->typeBlock.controller : nullptr;
            const CharacterParams* p = v && v->entry ? v->entry->params : nullptr;
            return int32_t(p && (p->riderFlags & kRiderUseRidersItems));
        };
    // The blasting id is read when the search runs, so a later change to gSpellBolts takes effect
    // without installing again.
    if (!gBoltTargets.findBlastTarget)
        gBoltTargets.findBlastTarget = [](CharacterInstance* c, float range, TargetRecord* out) {
            return Target_FindGizmoTarget(c, gSpellBolts.blasting, range, out, nullptr);
        };
}

// Each call fills tables that no other call here writes, so their order does not matter. Running
// it again changes nothing that is still set, because every entry is filled only while null.
void SupportServices_Install()
{
    BarrelServices_Install();
    ActionRules_Install();
    CharacterRules_Install();
    CloakServices_Install();
    MinecartServices_Install();
    PhobiaServices_Install();
    RideSeatServices_Install();
    SocialServices_Install();
    SparkServices_Install();
    ChooseServices_Install();
    SuperCarryServices_Install();
    BoltTargets_Install();
}
