/*
 * Runs a character's wand light, from the button press to the light in the scene. LightUp_Update
 * steps the LightUp action through its sub-states, raises or lowers the light level and creates
 * the light object; WandLight_UpdateCharacter then places and colours that object, and destroys it
 * once the level is 0. LightUp_ActionMove turns the sub-state and chosen speed into heading and
 * movement. They share the character's action block, its spellState flags, its record in
 * gCharWandLights and the settings in gWandLight. WandLight_InstallIds has to fill the ids, masks
 * and hooks before the action can work as intended.
 */
#include "game/actions/WandLight.h"

#include "game/actions/ActionAsks.h"
#include "game/camera/CharacterCamera.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterSounds.h"
#include "game/hud/GameTimers.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemUse.h"
#include "game/specials/KuboSpecial.h"
#include "game/items/ItemTypes.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/characters/CharacterInstance.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/levels/LevelLightPool.h"
#include "game/actions/CharControl.h"
#include "game/characters/AbilityRules.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/LevelTable.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/lights/DeferredLights.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>

namespace {

// The bit lies below 32, so the casts to uint32_t in the item searches keep it; a bit above 31
// would be lost there.
constexpr uint64_t kWandAbility = 1ull << 20; // the item class that lights: "wand"

} // namespace

// The tip: the wand's special offset carried by the wand's matrix at its locator.
bool WandLight_TipPoint(CharacterInstance* c, void* wand, float out[3])
{
    const auto* slot = static_cast<const ItemSlot*>(wand);
    if (!c || !slot)
        return false;
    // Elements 12 to 14 hold the position and the rows at 0, 4 and 8 the axes. With an unrotated
    // matrix at (1, 2, 3), an offset of (0, 0, 0.5) gives (1, 2, 3.5). A slot without a special
    // keeps a zero offset, so the tip is the locator itself. On false, out is not written.
    float m[16];
    ItemSlot_GetLocatorMatrix(c, slot, m);
    float offset[3] = {};
    if (KuboSpecial* special = slot->item ? slot->item->special : nullptr) {
        const float* p = special->GetPosition();
        offset[0] = p[0], offset[1] = p[1], offset[2] = p[2];
    }
    for (int i = 0; i < 3; ++i)
        out[i] = m[12 + i] + offset[0] * m[i] + offset[1] * m[4 + i] + offset[2] * m[8 + i];
    return true;
}

// The ability is tested first, so a character without it gets null. The pointer is an ItemSlot,
// and the callers here cast it back to that.
void* WandLight_FindWand(CharacterInstance* c)
{
    if (!(Character_GetAbilityMask(c) & kWandAbility))
        return nullptr;
    return Character_FindBestItem(c, static_cast<uint32_t>(kWandAbility), 0, 0, 0, 0);
}

namespace {

// The muzzle effect plays in the level's effect player at the wand's matrix.
void StartMuzzle(CharacterInstance* c, int32_t* instance)
{
    const WorldInfo* world = gCurrentWorld;
    VfxThing* effects = world && world->container ? world->container->vfxThing : nullptr;
    const auto* slot = static_cast<const ItemSlot*>(WandLight_FindWand(c));
    // Without an effect player or a wand nothing starts, and the instance number keeps its value.
    if (!effects || !slot)
        return;
    float m[16];
    ItemSlot_GetLocatorMatrix(c, slot, m);
    Vfx_StartOrMove(effects, instance, gWandLight.muzzleEffect, m);
}

// The character's camera: its eye and unit view direction; false without one.
bool CameraView(CharacterInstance* c, float eye[3], float view[3])
{
    // When there is no camera, eye and view stay unset, so the caller must test the result before
    // reading them.
    const GameCamera* camera = GameCam_ForCharacter(c);
    if (!camera)
        return false;
    for (int i = 0; i < 3; ++i) {
        eye[i] = camera->eye[i];
        view[i] = camera->axes[6 + i]; // the forward row
    }
    return true;
}

} // namespace

WandLightServices WandLightServices_Defaults()
{
    return WandLightServices{};
}
// WandLight_InstallIds fills the ids, button masks and hooks; the muzzle effect's index comes
// separately from WandLight_FindMuzzleEffect.
WandLightServices gWandLight = WandLightServices_Defaults();

// False means either that there is no wand or that it could not be taken out; LightUp_Update and
// Character_ToggleWandLight then do not start the action.
bool WandLight_TakeOutWand(CharacterInstance* c)
{
    auto* slot = static_cast<ItemSlot*>(WandLight_FindWand(c));
    return slot && Character_TakeOutItem(c, slot, 2, 1, 1) != nullptr;
}

void WandLight_SelectWand(CharacterInstance* c)
{
    Character_SelectBestItem(c, static_cast<uint32_t>(kWandAbility), 0, 0, 0, 0, 1);
}

void WandLight_MarkWand(void* wand)
{
    // Both a null wand and a slot without an item are accepted and leave nothing marked.
    if (GizItem* item = wand ? static_cast<ItemSlot*>(wand)->item : nullptr)
        item->status |= kGizItemInHands;
}
// Indexed by the character's own index, not by player; go through WandLight_For, which checks the
// upper bound.
CharWandLight gCharWandLights[kWandLightRecords];

namespace {

// Actions that own the character's hands or body: no light while in them.
const char* const kBusyActions[] = {
    "SpecialMoveVictim", "SpecialMoveAttacker", "Security", "HatMachine", "Locomote", "SpellIt", "BuildIt",
    "PhysicsDeflect", "SuperCarry", "Magic", "PullChain", "AlterEgo", "Shrug", "Cloaked",
};

// Case is ignored, and a missing name matches nothing.
bool NameIs(const char* name, const char* word) { return name && RyStrICmp(name, word) == 0; }

} // namespace

// The busy list applies to everyone. "Choose" blocks only while its animation is not 0. After the
// player test, drawing or putting away a weapon and the two fall landings block only characters
// that no player controls.
bool WandLight_ActionBlocksLight(const CharacterInstance* c)
{
    if (!c || c->typeBlock.action.id < 0)
        return false;
    const char* name = ActionType_Get(c->typeBlock.action.id)->name;
    for (const char* busy : kBusyActions)
        if (NameIs(name, busy))
            return true;
    const CharActionBlock& a = c->typeBlock.action;
    if (NameIs(name, "Choose"))
        return a.animation != 0;
    if (c->stateFlags & kCharPlayerControlled)
        return false;
    if (NameIs(name, "WeaponIn") || NameIs(name, "WeaponOut"))
        return true;
    const WandLightServices& sv = gWandLight;
    return NameIs(name, "LandJump") && a.animation != -1 &&
           (a.animation == sv.fallLand || a.animation == sv.backpackFallLand);
}

// Null for an index past the table. Such a character can still run the action, but has no level
// and no light, so callers must test the result.
CharWandLight* WandLight_For(const CharacterInstance* c)
{
    return c && c->index < kWandLightRecords ? &gCharWandLights[c->index] : nullptr;
}

namespace {

// The wand-light spell word names the light and its muzzle effect.
const char kWandLightName[] = "wandlight";
const char kMuzzleEffectName[] = "MUZ_wandlight";

WandLightServices& S() { return gWandLight; }
CharActionBlock& A(CharacterInstance* c) { return c->typeBlock.action; }
// An id of -1 stands for an animation that is not there, and is caught here before the question is
// passed on.
bool Has(CharacterInstance* c, int32_t anim) { return anim != -1 && ActionAsk_HasAnim(c, anim) != 0; }
float AnimTime(CharacterInstance* c, int32_t anim, int32_t last) { return ActionAsk_AnimTime(c, anim, 0.0f, 0.0f, last); }
bool Playing(CharacterInstance* c, int32_t anim) { return anim != -1 && ActionAsk_CurrentAnim(c) == anim; }
bool Swimming(CharacterInstance* c) { return Character_InFlaggedZone(c); }
void Rumble(CharacterInstance* c, float s)
{
    ActionAsk_Rumble(c, s);
}
float Requested(const CharacterInstance* c) { return c->typeBlock.control ? c->typeBlock.control->stickMagnitude : 0.0f; }
bool InLightUp(const CharacterInstance* c) { return S().lightUpAction != -1 && c->typeBlock.action.id == S().lightUpAction; }
bool Player(const CharacterInstance* c) { return c->stateFlags & kCharPlayerControlled; }
// Reads the pad's words[1], while Pressed reads its requested word. For both, a zero mask or a
// missing pad counts as not down.
bool Held(const CharacterInstance* c, uint32_t mask)
{
    return mask && c->typeBlock.control && (c->typeBlock.control->words[1] & mask);
}
bool Pressed(const CharacterInstance* c, uint32_t mask)
{
    return mask && c->typeBlock.control && (c->typeBlock.control->requested & mask);
}
// The character's type speeds; a character without a type takes the services' values.
struct TypeSpeeds {
    float tiptoe, walk, run, jump, gravity;
};
// The type's parameters come first; the services' speeds serve a null character, one without an
// entry, or an entry without parameters.
TypeSpeeds Speeds(const CharacterInstance* c)
{
    if (const CharacterParams* p = c && c->entry ? c->entry->params : nullptr)
        return {p->tiptoeSpeed, p->walkSpeed, p->runSpeed, p->jumpSpeed, p->airGravity};
    return {S().tiptoeSpeed, S().walkSpeed, S().runSpeed, S().jumpSpeed, S().gravityTerm};
}
bool Fast(const CharacterInstance* c)
{
    // The limit is halfway between walk and run: with walk 1 and run 2.5, a request of 1.75 is
    // already fast. The stick magnitude is compared with the speeds directly, so both must use the
    // same scale.
    const TypeSpeeds t = Speeds(c);
    return Requested(c) >= 0.5f * (t.walk + t.run);
}
// Dim levels (bit 30 of the level's first flag word) take a short, shadowless light.
constexpr uint32_t kLevelDimLight = 1u << 30;
bool DimLevel(const WorldInfo* world)
{
    // A level record decides alone; the services' dimLevel counts only when there is no world or
    // no level.
    if (const LevelRecord* level = world ? world->level : nullptr)
        return (level->flags & kLevelDimLight) != 0;
    return S().dimLevel;
}

void CastSound(CharacterInstance* c)
{
    GameSfx_Play(kLightCastSound, c->position, 0);
    Rumble(c, 0.25f);
}

int32_t LightList(const WorldInfo* world) { return world ? world->sceneSlots[2] : -1; }

void DestroyLight(CharacterInstance* c)
{
    CharWandLight* l = WandLight_For(c);
    if (!l || !l->object)
        return;
    // The list remembered at creation is used, so the object goes back to the list it came from
    // even if the current world has changed. Clearing the pointer lets a later cast create a new
    // one.
    DynamicLights_DestroyObject(l->lightList, l->object);
    l->object = nullptr;
}

void CreateLight(WorldInfo* world, CharacterInstance* c)
{
    CharWandLight* l = WandLight_For(c);
    // On failure the record stays untouched, and LightUp_Update tries again next frame while the
    // light is still wanted. The caller must check that no object exists, since this would
    // overwrite the pointer. Position and colour come later, from WandLight_Update.
    DynamicLightObject* o = l ? DynamicLights_CreateObject(LightList(world)) : nullptr;
    if (!o)
        return;
    // The light keeps the class's own importance: a light of importance 0 is the view's main
    // light, and the wand's would put out the level's.
    l->muzzleInstance = -1;
    // The simplified lighting model; dim levels take the plain one and clear its shadow sub-kind.
    if (DimLevel(world)) {
        o->light.shadowMode = 0;
        o->light.orientationMode = 0;
    } else {
        o->light.shadowMode = 3;
    }
    o->light.wordA = 1;
    o->light.wordE = 2;
    o->light.SetName(kWandLightName);
    l->object = o;
    l->lightList = LightList(world);
}

// The jump from the hold phase; false when the character cannot jump now.
void StartJump(CharacterInstance* c, bool swim)
{
    CharActionBlock& a = A(c);
    a.subState = kLightJumping;
    int32_t anim;
    if (Has(c, S().jump))
        anim = swim ? S().swimJump : S().jump;
    else
        anim = swim ? S().swim : S().walk;
    a.animation = static_cast<int16_t>(anim);
    a.timer = 0.0f;
    const TypeSpeeds t = Speeds(c);
    c->velocity[1] = t.jump;
    // The time to the top is jump speed over gravity, and gravity is negative. A jump of 4 under
    // -10 peaks at 0.4, so without a clip the jump lasts 0.8 plus the 0.1 margin.
    const float apex = t.gravity != 0.0f ? -t.jump / t.gravity : 0.0f;
    a.remaining = (Has(c, anim) ? AnimTime(c, anim, 0) : 2.0f * apex) + 0.1f;
    // Cleared at once so that the jump does not begin as a landing.
    c->onGround = 0;
    c->jumpWord = 0;
    a.height = c->boxMin[1];
    // A flag left from an earlier jump would make this one count as a long fall from its start.
    a.flags &= ~kLightFallen;
    ActionAsk_PlayAnim(c, -1);
    Character_PlayJumpSfx(c, 0);
}

} // namespace

void LightUp_ChooseHoldAnim(CharacterInstance* c)
{
    const bool swim = Swimming(c);
    const float v = Requested(c);
    CharActionBlock& a = A(c);
    // At rest the speed must be 0, because LightUp_Move multiplies the facing by it.
    if (v <= 0.0f) {
        a.animation = swim ? S().swimIdle : S().idle;
        a.speed = 0.0f;
        return;
    }
    const TypeSpeeds speeds = Speeds(c);
    const float t = speeds.tiptoe, w = speeds.walk, r = speeds.run;
    int32_t anim;
    float fallback;
    // The bands split halfway between the type's speeds. With tiptoe 0.5, walk 1 and run 2.5 the
    // limits are 0.75 and 1.75, so 0.6 tiptoes, 1.2 walks and 2 runs. In water one clip serves the
    // three bands and only the fallback speed differs.
    if (v <= 0.5f * (w + t))
        anim = swim ? S().swim : S().tiptoe, fallback = t;
    else if (v <= 0.5f * (w + r))
        anim = swim ? S().swim : S().walk, fallback = w;
    else
        anim = swim ? S().swim : S().run, fallback = r;
    a.animation = static_cast<int16_t>(anim);
    // The clip's own forward speed is preferred, which keeps the feet in step with the ground; the
    // type's speed is used when the clip has none.
    const float z = ActionAsk_AnimZSpeed(c, anim);
    a.speed = z > 0.0f ? z : fallback;
}

void LightUp_Start(WorldInfo*, CharacterInstance* c, bool withCast)
{
    if (!c || S().lightUpAction == -1)
        return;
    CharActionBlock& a = A(c);
    Character_SetAction(&a, S().lightUpAction);
    if (withCast) {
        // A character moving fast, or one without a cast clip, goes straight to holding and the
        // sound plays now. Otherwise the sound waits until LightUp_Update finishes the cast.
        if (!Fast(c) && Has(c, S().cast)) {
            const int32_t anim = Swimming(c) ? S().swimCast : S().cast;
            a.animation = static_cast<int16_t>(anim);
            a.subState = kLightCasting;
            a.remaining = AnimTime(c, anim, 1);
            a.value = kLightHoldTime;
            return;
        }
        CastSound(c);
    }
    a.subState = kLightHolding;
    a.value = kLightHoldTime;
    LightUp_ChooseHoldAnim(c);
}

void LightUp_StartPulse(CharacterInstance* c)
{
    if (!c || !Has(c, S().pulse))
        return;
    CharActionBlock& a = A(c);
    a.animation = S().pulse;
    a.subState = kLightPulsing;
    // Pulsing counts the timer down to 0, unlike casting and turning, which count it up to
    // remaining.
    a.timer = AnimTime(c, S().pulse, 1);
    Rumble(c, 0.1f);
}

void LightUp_StartTurn(CharacterInstance* c, const float* point)
{
    if (!c || !point || !Has(c, S().turn))
        return;
    CharActionBlock& a = A(c);
    a.animation = S().turn;
    a.subState = kLightTurning;
    a.timer = 0.0f;
    a.remaining = AnimTime(c, S().turn, 1);
    a.value = kLightHoldTime;
    // Only the horizontal offset to the point sets the heading, and a locked facing is left alone
    // while the turn still plays.
    if (!c->facingLock)
        c->facingYaw = Action_YawTowards(point[0] - c->position[0], point[2] - c->position[2]);
    Rumble(c, 0.1f);
}

void LightUp_Update(WorldInfo* world, CharacterInstance* c)
{
    const WandLightServices& sv = S();
    if (!c || sv.lightUpAction == -1)
        return;
    const float dt = Game_FrameTime;
    CharActionBlock& a = A(c);
    bool wants;
    // A player has to hold the action button. Other characters want the light while scripted or
    // when they are of the light-bearer type.
    if (Player(c))
        wants = Held(c, sv.actionMask);
    else
        wants = c->controlMode == kControlScripted || (sv.lightBearerType != -1 && c->typeId == sv.lightBearerType);
    // The flag is worked out afresh each frame: the hook does it, or it is cleared here and set
    // again below while the action runs.
    if (sv.lightHook)
        sv.lightHook(c);
    else
        c->spellState &= ~kLightAttached;
    void* wand = WandLight_FindWand(c);
    const bool swim = Swimming(c);

    // A cast does not advance until its clip is the one playing, so its timer cannot run out
    // first; the other phases do not wait.
    if (InLightUp(c) && (a.subState != kLightCasting || Playing(c, a.animation))) {
        c->spellState |= kLightAttached;
        WandLight_SelectWand(c);
        WandLight_MarkWand(wand);
        bool ended = false;
        // While the light is wanted the hold time is refilled, so letting go of the button leaves
        // the action running for kLightHoldTime more. A turn refills it too and cannot be cut off
        // by a release.
        if (wants || a.subState == kLightTurning || sv.lightMode != 0) {
            a.value = kLightHoldTime;
        } else {
            if (a.value > 0.0f)
                a.value -= dt;
            if (a.value <= 0.0f) {
                Character_SetAction(&a, -1);
                ended = true;
            }
        }
        const bool fast = Fast(c);
        // An ended action takes the default case; otherwise the holding code would choose an
        // animation for an action that has just been given up.
        switch (ended ? 0xFF : a.subState) {
        case kLightCasting:
        case kLightTurning: {
            a.timer += dt;
            const int32_t state = Character_GetBreakoutState(c, nullptr);
            // Only a fast character may break out early. Any nonzero state ends a cast, but a turn
            // needs state 2.
            const bool breakout = fast && (a.subState == kLightCasting ? state != 0 : state == 2);
            if (a.timer >= a.remaining || breakout) {
                CastSound(c);
                a.subState = kLightHolding;
                LightUp_ChooseHoldAnim(c);
            } else if (a.subState == kLightCasting) {
                a.speed = 0.0f;
            } else {
                Rumble(c, 0.4f);
                a.speed = ActionAsk_AnimZSpeed(c, a.animation);
            }
            break;
        }
        case kLightJumping: {
            a.timer += dt;
            if (a.timer >= a.remaining)
                a.flags |= kLightFallen;
            // Ground contact is ignored for the first 0.1, when the character may still be
            // touching the ground it jumped from.
            if (a.timer < 0.1f)
                break;
            const bool fallen = a.flags & kLightFallen;
            if (!c->onGround) {
                // With remaining at 0.9, the fallen flag comes at 0.9 and a character still in the
                // air at 1.0 changes to the fall clip, or in water goes back to holding.
                if (fallen && a.timer >= a.remaining + 0.1f) {
                    a.subState = kLightLanding;
                    if (swim) {
                        a.subState = kLightHolding;
                        LightUp_ChooseHoldAnim(c);
                    } else {
                        a.animation = sv.fall;
                    }
                }
                break;
            }
            // A character that comes down early with the stick pushed skips the landing and keeps
            // moving.
            if (fallen || Requested(c) <= 0.0f) {
                a.subState = kLightLanding;
                int32_t anim = -1;
                // The heavy landing is chosen only after a full fall; then the wand's own landing
                // is tried, and last the plain one.
                if (fallen && Has(c, sv.fallLand))
                    anim = sv.fallLand;
                else if (Has(c, sv.land))
                    anim = sv.land;
                else if (Has(c, sv.plainLand))
                    anim = sv.plainLand;
                if (anim != -1) {
                    a.animation = static_cast<int16_t>(anim);
                    const float t = AnimTime(c, anim, 1);
                    // A clip that reports no length still holds the landing for 0.5 instead of
                    // ending it on the next frame.
                    a.timer = t > 0.0f ? t : 0.5f;
                    c->velocity[0] = c->velocity[2] = 0.0f;
                    if (RyPadRecord* pad = c->typeBlock.control ? c->typeBlock.control->engineRecord : nullptr)
                        GamePad_RumbleFrames(pad, anim == sv.fallLand ? 2 : 1);
                    Character_PlayFootstepSfx(c);
                    break;
                }
            }
            // Landed without a landing animation, or while moving before the apex.
            a.subState = kLightHolding;
            LightUp_ChooseHoldAnim(c);
            break;
        }
        case kLightLanding:
            a.timer -= dt;
            // The stick can cut a light landing short, but after a full fall the timer has to run
            // out.
            if (a.timer <= 0.0f || (!(a.flags & kLightFallen) && Requested(c) > 0.0f)) {
                a.subState = kLightHolding;
                LightUp_ChooseHoldAnim(c);
            }
            break;
        case kLightPulsing:
            a.timer -= dt;
            if (a.timer <= 0.0f) {
                a.subState = kLightHolding;
                LightUp_ChooseHoldAnim(c);
            }
            break;
        case kLightHolding:
            // The hold animation is chosen before the jump test, because StartJump sets its own
            // animation and would be overwritten in the other order.
            LightUp_ChooseHoldAnim(c);
            if (Pressed(c, sv.jumpMask) && (c->onGround || swim))
                StartJump(c, swim);
            break;
        default:
            break;
        }
    } else if (!InLightUp(c) && wand && (c->spellState & kLightBlocked) == 0 && ((c->onGround & 3) || swim) &&
               (!WandLight_For(c) || WandLight_For(c)->spellPoint == 0) && !WandLight_ActionBlocksLight(c) &&
               sv.mayLight && sv.mayLight(c)) {
        // Reached only outside the action, with a wand, on the ground or swimming, with no block
        // and with consent from mayLight. Without that hook no light starts here.
        const bool asks = sv.lightMode != 0 || (Player(c) ? (Held(c, sv.actionMask) || Pressed(c, sv.actionMask)) : wants);
        // The order matters: a held button is enough to take the wand out, but a player's cast
        // also needs a press this frame, unless lightMode is set.
        if (asks && WandLight_TakeOutWand(c) && (!Player(c) || Pressed(c, sv.actionMask) || sv.lightMode))
            LightUp_Start(world, c, true);
    }

    CharWandLight* l = WandLight_For(c);
    if (!l)
        return;
    // The cast clips raise the level as well, so the light is already growing while the cast
    // plays.
    const bool casting = Playing(c, sv.cast) || Playing(c, sv.swimCast);
    if ((c->spellState & kLightAttached) || casting)
        l->level += dt * kLightRiseRate;
    else
        l->level -= dt;
    l->level = std::fmin(1.0f, std::fmax(0.0f, l->level));
    // A fading light keeps the object it has but is not given a new one; WandLight_UpdateCharacter
    // removes it at level 0.
    if (!(c->spellState & kLightAttached) && !casting)
        return;
    if (!l->object)
        CreateLight(world, c);
}

// Returns 1 when it has set the horizontal velocity. Jumping returns 0 and leaves it untouched, so
// the jump keeps its momentum request.
int32_t LightUp_Move(CharacterInstance* c)
{
    if (!c)
        return 0;
    CharActionBlock& a = A(c);
    switch (a.subState) {
    case kLightCasting:
    case kLightTurning:
    case kLightPulsing:
    case kLightLanding:
        c->desiredVelocity[0] = c->desiredVelocity[2] = 0.0f;
        return 1;
    case kLightHolding:
        // The facing gives a direction of length one. At speed 2 and facing 0x4000 the result is x
        // 2 and z 0.
        c->desiredVelocity[0] = Angle_Sin16(c->facingYaw) * a.speed;
        c->desiredVelocity[2] = Angle_Sin16(c->facingYaw + 16384u) * a.speed;
        return 1;
    default:
        return 0;
    }
}

int32_t WandLight_FindMuzzleEffect()
{
    // Kept in the services because WandLight_Update starts the muzzle effect only for an index of
    // 0 or more.
    gWandLight.muzzleEffect = VfxThing_FindEffectIndex(kMuzzleEffectName);
    return gWandLight.muzzleEffect;
}

uint32_t LightUp_ActionMove(CharacterInstance* c, uint16_t controlYaw, GamePadState*, float, float*)
{
    // Turning comes first so that the movement uses this frame's facing instead of the last one's.
    LightUp_TurnHeading(c, controlYaw);
    return LightUp_Move(c) ? 1u : 0u;
}

int32_t LightUp_TurnHeading(CharacterInstance* c, uint16_t target)
{
    // This is a range test on the sub-state numbers, so reordering them changes which phases may
    // turn.
    if (!c || A(c).subState < kLightHolding || A(c).subState > kLightLanding)
        return 0;
    // The target follows the stick only while it is pushed, but the body's yaw goes on easing
    // towards the target after release. The facing takes the target at once unless it is locked.
    if (Requested(c) > 0.0f)
        c->targetYaw = static_cast<uint16_t>(Angle_Approach16(c->targetYaw, target, 122880, nullptr));
    c->yaw = static_cast<uint16_t>(Angle_LerpFrameScaled(c->yaw, c->targetYaw, 10.0f));
    if (!c->facingLock)
        c->facingYaw = c->targetYaw;
    return 1;
}

void WandLight_UpdateCharacter(WorldInfo* world, CharacterInstance* c)
{
    CharWandLight* l = WandLight_For(c);
    if (!l || !l->object)
        return;
    void* wand = WandLight_FindWand(c);
    // The level decides whether the light is on, so a released light stays until it has faded and
    // is destroyed on the first update at 0.
    WandLight_Update(world, c, l->level > 0.0f, wand);
}

void WandLight_Update(WorldInfo* world, CharacterInstance* c, bool on, void* wand)
{
    CharWandLight* lp = WandLight_For(c);
    if (!lp)
        return;
    CharWandLight& l = *lp;
    // Being lit is separate from being on: the off part of a blink disables the light but keeps
    // its object.
    bool lit = false;
    if (on && wand) {
        lit = true;
        if (l.blinkOn != 0.0f && l.blinkOff != 0.0f) {
            // The index shifts the phase so that characters do not blink together. With seed 0 and
            // index 1 the shift is 1.332; for 0.3 on and 0.2 off, time 0 falls at 0.332 in the
            // cycle and is dark, and time 0.2 falls at 0.032 and is lit.
            const float t = (l.blinkSeed + 2) * c->index * 0.666f + gGameTimers.free.time;
            lit = std::fmod(t, l.blinkOn + l.blinkOff) < l.blinkOn;
        }
    }
    if (!on) {
        l.muzzleInstance = -1;
        DestroyLight(c);
        return;
    }
    if (!l.object)
        return;
    // Without a wand the position stays at the origin, but lit is false then, so the light is
    // disabled there.
    float at[3] = {};
    if (wand)
        WandLight_TipPoint(c, wand, at);
    // In front of the character's camera the light sits a little towards it,
    // off the wand's own surface.
    float eye[3], view[3];
    if (CameraView(c, eye, view)) {
        // This is the depth along the view, and points behind the eye are not moved. A tip 3
        // straight ahead ends up at 2.98.
        const float ahead = (at[0] - eye[0]) * view[0] + (at[1] - eye[1]) * view[1] + (at[2] - eye[2]) * view[2];
        if (ahead > 0.0f)
            for (int i = 0; i < 3; ++i)
                at[i] -= view[i] * 0.02f;
    }
    if (S().muzzleEffect >= 0)
        StartMuzzle(c, &l.muzzleInstance);
    const float level = l.level > 0.0f ? std::fmin(l.level, 1.0f) : 0.0f;
    RyDynamicLight& light = l.object->light;
    light.enabled = lit ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        light.position[i] = at[i];
    // The fade works through the colour alone, since the intensities below are fixed. At level 0.5
    // the colour is (0.175, 0.45, 0.75).
    light.colour[0] = 0.35f * level;
    light.colour[1] = 0.9f * level;
    light.colour[2] = 1.5f * level;
    l.intensity = 1.0f;
    light.direction[0] = 0.0f;
    // The pitch turns a direction of length one in the plane of Y and Z; pitch 0 points along +Y.
    light.direction[1] = Angle_Cos16(l.pitch);
    light.direction[2] = Angle_Sin16(l.pitch);
    light.coneAngle = 60.00183f;
    light.aspect = 1.0f;
    light.attenuationStart = S().falloff[0];
    light.range = S().falloff[1];
    light.diffuseIntensity = 0.2f;
    // A levelRange of -1 means not set; another value overrides both the dim and the normal
    // distance.
    light.nearDistance = S().levelRange != -1.0f ? S().levelRange : DimLevel(world) ? 0.95f : 2.0f;
    light.specularIntensity = 0.2f;
}

void Character_ClearAttachedState(CharacterInstance* c)
{
    // Without the flag nothing is touched, so a light that is merely fading out is left to finish.
    if (!c || !(c->spellState & kLightAttached))
        return;
    c->spellState &= ~kLightAttached;
    if (CharWandLight* l = WandLight_For(c)) {
        // The level drops to 0 at once, so this is a cut and not a fade.
        l->level = 0.0f;
        l->timer2 = 0.0f;
        l->stanceAnim = S().plainIdle;
    }
    DestroyLight(c);
    if (InLightUp(c))
        Character_SetAction(&A(c), -1);
}

void Character_ToggleWandLight(CharacterInstance* c)
{
    if (!c)
        return;
    // The flag flips before the checks below, so it stays set even when the action cannot start.
    c->spellState ^= kLightAttached;
    if (S().lightUpAction == -1)
        return;
    // Switched off, the action ends; switched on, the wand comes out and the cast starts.
    if (!(c->spellState & kLightAttached)) {
        if (InLightUp(c))
            Character_SetAction(&A(c), -1);
        return;
    }
    // Taking the wand out comes last because it acts on the character; the earlier tests must have
    // passed before the hands change.
    if (InLightUp(c) || (c->spellState & kLightBlocked) || WandLight_ActionBlocksLight(c) || !WandLight_TakeOutWand(c))
        return;
    LightUp_Start(gCurrentWorld, c, true);
}

namespace {

int16_t ActionAnim(const char* name) { return static_cast<int16_t>(CharAnim_FindActionByName(name)); }

// The wand-light spell word names the action's own animations.
struct NamedAnim {
    // A pointer to the member lets one loop fill the ids, so a further animation needs only its
    // field and a row in the table.
    int16_t WandLightServices::*field;
    const char* name;
};
const NamedAnim kWandLightAnims[] = {
    {&WandLightServices::idle, "wandlight_idle"},
    {&WandLightServices::cast, "wandlight_cast"},
    {&WandLightServices::walk, "wandlight_walk"},
    {&WandLightServices::run, "wandlight_run"},
    {&WandLightServices::tiptoe, "wandlight_tiptoe"},
    {&WandLightServices::jump, "wandlight_jump"},
    {&WandLightServices::land, "wandlight_land"},
    {&WandLightServices::turn, "wandlight_turn"},
    {&WandLightServices::pulse, "wandlight_pulse"},
    {&WandLightServices::swimIdle, "Swim_wandlight_idle"},
    {&WandLightServices::swimCast, "Swim_wandlight_cast"},
    {&WandLightServices::swim, "Swim_wandlight_swim"},
    {&WandLightServices::swimJump, "Swim_Jump"},
    {&WandLightServices::fall, "fall"},
    {&WandLightServices::fallLand, "fallland"},
    {&WandLightServices::plainLand, "land"},
    {&WandLightServices::plainIdle, "idle"},
    {&WandLightServices::backpackFallLand, "backpackfallland"},
};

} // namespace

// Action and animation names must be registered and gCharButtons filled before this runs. The
// masks are copied, so a later change of buttons needs another call.
void WandLight_InstallIds()
{
    WandLightServices& sv = gWandLight;
    sv.lightUpAction = static_cast<int16_t>(ActionType_FindByName("LightUp"));
    for (const NamedAnim& a : kWandLightAnims)
        sv.*a.field = ActionAnim(a.name);
    sv.actionMask = gCharButtons.action;
    sv.jumpMask = gCharButtons.jump;
    sv.lightHook = Character_UpdateWandLightFlag;
    sv.mayLight = Character_MayLightWand;
}
