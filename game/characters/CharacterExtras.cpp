/*
 * Draws what goes with a character besides its own model: partners, victims and carried targets,
 * held items, tools, shield and timer effects, rings and the ice block. Character_DrawExtras runs
 * the steps in a set order, and the steps here check their own conditions and return when these
 * fail. Many take their matrix from the character's locator array, so those joints must be filled
 * in first, and draw again through the reflection plane when mirrorValid is set. Ids left at -1
 * and hooks left null switch off the branches that depend on them. Drawing another character also
 * writes to it: its model and visible fields change.
 */
#include "game/characters/CharacterDraw.h"

#include "game/combat/DetonatorPickUp.h"
#include "game/items/ItemGlow.h"
#include "game/characters/CharacterBody.h"
#include "game/actions/SpecialMoves.h"

#include "game/characters/CharacterHands.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterOverheadIcon.h"
#include "game/characters/CharacterQueries.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/builder/BuilderDecoration.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharIcons.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/app/GameDrawing.h"
#include "game/sound/GameSfx.h"
#include "game/vehicles/VehicleDraw.h"
#include "game/gizmos/GizmoUse.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/gizmos/UseRings.h"
#include "game/hud/HudMarker.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/characters/CharacterCombat.h"
#include "game/app/CharacterDecorations.h"
#include "game/extras/Extras.h"
#include "game/actions/Minecarts.h"
#include "game/levels/CharacterLighting.h"
#include "game/levels/CharacterLightingApply.h"
#include "game/characters/CharacterTint.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelVfx.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/levels/LevelContainer.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/actions/SuperCarry.h"
#include "game/characters/UseTargets.h"
#include "gameapi/charsys/CharInst.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/rycore/PC/bgproc_pc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// With 10 and 3 the ice block keeps its full size up to time 7 and shrinks to nothing at 10.
// gThawTime is a divisor in Character_FrozenBlockScale and has to stay above zero.
float gFreezeTime = 10.0f;
float gThawTime = 3.0f;
// While this is negative, neither the cart handle nor the cart passengers are drawn.
int16_t gCartDriverType = -1;
float gHatOffsetMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The second entry matches only while the character plays animation 21; the first matches in any
// animation.
int16_t gCastHookTypes[2] = {-1, -1};
int16_t gGrappleHookAnimation = -1;
int16_t gRingAnimation = -1;
int16_t gPushAction = -1;
// The first switch lets a push drive the ring for use kinds 0 and 47, the second for kind 6.
int32_t gPushRingSwitches[2] = {0, 0};
uint32_t gFullRingColour = 0xFF00FFFFu;
uint32_t gProgressRingColour = 0xFFFFFFFFu;
uint32_t gAltProgressRingColour = 0xFF00FF00u;
// DrawGrappleHook only ever sets this to 1, so whoever reads it per frame has to clear it.
int32_t gGrappleHookDrawn = 0;
void (*gCastCharacterHook)(const float*, float, float, int32_t, int32_t) = nullptr;
// The animation travels as a void pointer and is cast back here, so callers must pass a CharInst,
// as the seats do with their controller's instance. A replacement must keep the same contract.
void (*gDrawCharTypeAtLocator)(CharacterInstance*, int32_t, int32_t, const float*, void*, int32_t,
                               float) = [](CharacterInstance* c, int32_t type, int32_t locator, const float* joints,
                                           void* animation, int32_t mirror, float scale) {
    Game_DrawCharTypeAtLocator(c, type, locator, joints, static_cast<CharInst*>(animation), nullptr, mirror, scale, 0);
};

namespace {

constexpr int32_t kThingTool = 11;
constexpr int32_t kThingIceBlock = 91;
constexpr int32_t kSoundIceBlock = 192;
constexpr int32_t kTimerEffectJoint = 7;
constexpr int32_t kThingDisguise = 249;
constexpr int32_t kThingDetonator = 254;
constexpr int32_t kThingDetonatorTop = 255;
constexpr int32_t kThingBalloonFast = 258;
constexpr int32_t kThingBalloonStill = 259;
constexpr int32_t kThingBalloonSlow = 260;
constexpr int32_t kThingSparkle = 124;
constexpr int32_t kThingSparkleFlash = 125;
constexpr int32_t kThingSparkleMirror = 144;
constexpr int32_t kThingSparkleFlashMirror = 145;
constexpr int32_t kThingMarker = 428;
constexpr int32_t kThingGrappleHook = 263;
constexpr uint32_t kTypeHasSceneElement = 1u << 10;    // flag word B
constexpr uint32_t kTypeVehicleDecoration = 1u << 11; // flag word B
constexpr uint32_t kDrawsExtraThing = 1u << 20;        // state word A
constexpr uint32_t kBuilderLevel = 0x2;                // level word +84
constexpr uint32_t kVictimDrawnByAttacker = 0x20000000;
constexpr uint32_t kGroundMatrixValid = 0x2000000; // +4536 bit 25
constexpr uint32_t kCarriesTarget = 0x4;           // state word B bit 2
// Where a partner sits on its carrier when the model has no partner locator.
constexpr float kPartnerOffset[3] = {0.0f, 0.5f, 0.0f};

const CharacterParams* Params(const CharacterInstance* c)
{
    return c->entry ? c->entry->params : nullptr;
}

// Gives the 4x4 matrix of a locator, axes in the first three rows and position at 12 to 14, or
// null outside 0 to 63. The range test does not tell whether the type has that locator, so callers
// ask HasLocator before they use the result.
const float* Joint(CharacterInstance* c, int32_t locator)
{
    return (locator >= 0 && locator < 64) ? c->typeBlock.locators[locator] : nullptr;
}

bool HasLocator(CharacterInstance* c, int32_t locator)
{
    return Character_HasLocator(c, locator) != 0;
}

bool ThingLoaded(int32_t thing)
{
    return Game_ThingLoaded(nullptr, thing);
}

void DrawThing(int32_t thing, const float* m)
{
    Game_DrawThing(nullptr, thing, m);
}

// The definition's default layers win over the character's own layerMask, which serves only when
// the record or definition is missing. Character_GetVisibleLayers then has the last word on either
// mask.
uint32_t PartnerLayers(CharacterInstance* p)
{
    const uint32_t mask =
        p->record && p->record->definition ? CharDef_DefaultLayerMask(p->record->definition) : p->layerMask;
    return Character_GetVisibleLayers(mask, p);
}

// Hands out the whole locator array as one flat run of floats, sixteen per locator. It is the
// character's live storage and not a copy, so a callee that writes through it changes what Joint
// returns.
float* JointBuffer(CharacterInstance* c)
{
    return &c->typeBlock.locators[0][0];
}

// A thing at one of the character's locators through the game's placement,
// with its mirror image when the character's mirror is valid.
void DrawThingAtLocator(CharacterInstance* c, int32_t thing, int32_t locator, const float* extra = nullptr)
{
    // The locator is tested first, so callers may pass the -1 they use for "no locator" without a
    // check of their own.
    if (!HasLocator(c, locator) || !ThingLoaded(thing))
        return;
    Game_DrawObjectMirrored(nullptr, c, thing, nullptr, locator, JointBuffer(c), c->mirrorValid, extra, 0.0f);
}

// A thing at a matrix and, when the character's mirror is valid and the
// matrix mirrors in its reflection plane, the mirror thing at the mirrored one.
void DrawThingMirrored(CharacterInstance* c, int32_t thing, int32_t mirrorThing, const float* m)
{
    DrawThing(thing, m);
    float mirrored[16];
    // Matrix_MirrorAxis fills the second matrix and reports whether there is an image to draw;
    // mirrored is uninitialised before that and must not be read when the call fails.
    if (c->mirrorValid && Matrix_MirrorAxis(m, c->mirrorAxis, c->reflectionPlane, kNoCoordinate, mirrored))
        DrawThing(mirrorThing, mirrored);
}

// Thing 249 at the disguise locator while the disguises extra is on.
void DrawDisguise(CharacterInstance* c)
{
    const CharacterParams* params = Params(c);
    if (!params || (params->extrasFlags & kExtrasNoDisguise) || !Extras_IsOn("CHEAT_DISGUISES"))
        return;
    DrawThingAtLocator(c, kThingDisguise, params->disguiseLocator);
}

// The hat object of the item a character holds, at the locator with the
// extra matrix.
void DrawHeldItemAt(CharacterInstance* c, int32_t locator, const float* extra)
{
    const CharacterParams* item = c->heldItem ? c->heldItem->params : nullptr;
    if (!item || !item->hatHandle.special)
        return;
    // The draw call takes a pointer to a handle that is not const, so it gets a local copy and the
    // shared params of the item type stay out of its reach.
    RyHSpecial handle = item->hatHandle;
    Game_DrawObjectMirrored(nullptr, c, -1, &handle, locator, JointBuffer(c), c->mirrorValid, extra, 0.0f);
}

// Item 12: the held item in the hand, or on the hat locator with the game's
// hat offset while the character picks a hat up.
constexpr int16_t kActionPickingUpHat = 93;
void DrawHeldItem(CharacterInstance* c)
{
    const CharacterParams* params = Params(c);
    if (!params)
        return;
    // Byte 4 of the action decides where the hat is during action 93: zero keeps it on the hat
    // locator with the offset matrix, and any other value moves it to the hand.
    const bool pickingUp = c->typeBlock.action.id == kActionPickingUpHat && c->typeBlock.action.bytes[4] == 0;
    if (pickingUp)
        DrawHeldItemAt(c, params->handleLocator, gHatOffsetMatrix);
    else
        DrawHeldItemAt(c, Character_HandLocator(c), nullptr);
}

// What a character drawn by another brings along once its model was drawn.
void DrawCarriedAttachments(CharacterInstance* p)
{
    // Only an item marked for it shows in the hand of a carried character.
    if (p->heldItem && p->heldItem->params && p->heldItem->params->shownInPartnersHand && Params(p))
        DrawHeldItemAt(p, Character_HandLocator(p), nullptr);
    DrawDisguise(p);
    Character_DrawCartPassengers(p, p->mirrorValid);
    // RyRenderSetFlagByte hands back a value that is set again after the items. When this runs
    // inside another bracket of the same kind, the outer setting survives.
    const uint8_t flagByte = RyRenderSetFlagByte(0);
    Character_DrawItems(p, p->mirrorValid);
    RyRenderSetFlagByte(flagByte);
}

// Draws another character's model in its draw mode (0 plain, 1 see-through,
// 2 and 3 not at all); whether it was drawn.
int32_t DrawOtherModel(CharacterInstance* p, const float* m, const float* ground, const float* mirror)
{
    // Two bits, 16 and 17, hold the mode. A value of 2 or 3 returns before the model is touched,
    // and the callers then leave out the attachments as well.
    const uint32_t mode = (p->flags4548 >> 16) & 3;
    if (mode >= 2)
        return 0;
    // The joint buffer is passed only while visible is still zero. Both callers set visible after
    // a successful draw, so a second draw before it is cleared passes null and leaves the joints
    // of the first alone.
    float* joints = p->visible ? nullptr : JointBuffer(p);
    const uint32_t layers = PartnerLayers(p);
    return mode == 0 ? CharRecord_DrawModel(p->record, p->animation.instance, m, ground, mirror, joints, p, layers, 0,
                                            nullptr)
                     : CharRecord_DrawModelTested(p->record, p->animation.instance, m, ground, mirror, joints, p,
                                                  layers, 0, nullptr);
}

// Item 3: the victim of a special move that its attacker draws; whether it applied.
bool DrawSpecialMoveVictim(CharacterInstance* c)
{
    if (!FixedAction_Is(c->typeBlock.action.id, gFixedActions.specialMoveAttacker) ||
        !(SpecialMove_HasFlag(c->typeBlock.action.mode, 0) & kVictimDrawnByAttacker))
        return false;
    CharacterInstance* v = c->typeBlock.action.target;
    // An attacker without a target still counts as handled, which keeps Character_DrawExtras from
    // falling through to the carried target.
    if (!v)
        return true;
    const int32_t locator = SpecialMove_GetVictimLocator(v->typeBlock.action.mode);
    // Only the facing of this matrix is used, since Character_VictimMatrix places the victim from
    // the attacker's position and the offset. The model matrix is therefore a sufficient
    // substitute when the locator is missing.
    const float* joint = HasLocator(c, locator) ? Joint(c, locator) : c->model;
    float m[16];
    Character_VictimMatrix(joint, c->position, v->typeBlock.action.victimOffset, m);
    std::memcpy(v->model, m, sizeof m);
    // The victim's own flags decide whether ground and mirror are wanted, but the matrices handed
    // over are the attacker's.
    const float* ground = (v->flags4536 & kGroundMatrixValid) ? c->groundMatrix : nullptr;
    const float* mirror = v->mirrorValid ? c->mirrorMatrix : nullptr;
    const int32_t drawn = DrawOtherModel(v, m, ground, mirror);
    // Or-ing keeps a visible flag that was set earlier when this draw fails.
    v->visible |= drawn ? 1 : 0;
    if (drawn)
        DrawCarriedAttachments(v);
    return true;
}

// Item 4: the target the character carries, at its carry locator or before it.
void DrawCarriedTarget(CharacterInstance* c)
{
    CharacterInstance* t = c->typeBlock.action.target;
    // Both the flag and the target pointer are needed: a target can also be a victim, which does
    // not make it carried.
    if (!(c->typeBlock.flags3804 & kCarriesTarget) || !t)
        return;
    const CharacterParams* params = Params(c);
    float m[16];
    const int32_t locator = params ? params->carriedLocator : -1;
    if (HasLocator(c, locator)) {
        std::memcpy(m, Joint(c, locator), sizeof m);
    } else {
        // The capsule ends are offsets from the position in unscaled units. At height 1, with a
        // capsule from 0 to 2 and scale 1.5, the body runs from 1 to 4.
        const float bottom = c->position[1] + c->capsuleBottom * c->scale;
        const float top = c->position[1] + c->capsuleTop * c->scale;
        Character_CarriedTargetMatrix(c->yaw, c->position, c->baseRadius, bottom, top, m);
    }
    const uint32_t mask =
        t->record && t->record->definition ? CharDef_DefaultLayerMask(t->record->definition) : t->layerMask;
    CharRecord_DrawModel(t->record, t->animation.instance, m, nullptr, nullptr, nullptr, t, mask, 0, nullptr);
}

// Item 8: the cart driver holding its partner draws the level's cart handle
// at its hat locator, turned a quarter about Z and back about Y.
// Item 21: the cast characters hand their centre to the game's hook while no
// player works a gizmo of the first use kind.
void CallCastHook(CharacterInstance* c)
{
    // A negative type is turned away first, as it would otherwise equal an entry of gCastHookTypes
    // that is still -1.
    if (!gCastCharacterHook || c->typeId < 0)
        return;
    const bool first = c->typeId == gCastHookTypes[0];
    const bool second = c->typeId == gCastHookTypes[1] && c->animation.current == 21;
    if ((first || second) && !Player_FindUsingGizmo(1, nullptr, -1))
        gCastCharacterHook(c->centre, c->baseRadius, c->baseRadius, 2, 0);
}

void DrawCartHandle(CharacterInstance* c)
{
    const CharacterParams* params = Params(c);
    // Pairing role 1 together with a partner is what shows the handle, so a driver on his own
    // draws none. The world and its scene are tested last because the lookup below needs them.
    if (gCartDriverType < 0 || c->typeId != gCartDriverType || c->pairingRole != 1 || !c->pairPartner || !params ||
        !gCurrentWorld || !gCurrentWorld->levelScene)
        return;
    RyHSpecial handle{};
    if (!RySpecialFind(gCurrentWorld->levelScene, &handle, "kartHandle") || !handle.special)
        return;
    float extra[16];
    // Angles count 65536 to a full turn. 0x4000 is therefore 90 degrees, and 0xee38 is 60984,
    // which is 4552 short of a full turn or about 25 degrees backwards.
    RyMtxSetRotateZ(extra, 0x4000);
    RyMtxRotateY(extra, 0xee38);
    Game_DrawObjectMirrored(nullptr, c, -1, &handle, params->handleLocator, JointBuffer(c), c->mirrorValid, extra,
                            0.0f);
}

// Item 15: the balloon thing at the hat locator's position, turning.
void DrawBalloon(CharacterInstance* c)
{
    const CharacterParams* params = Params(c);
    // The action's scratch word holds the number of the balloon thing to draw, and its meaning
    // depends on the action. It is trusted only together with the action test below.
    const int32_t thing = c->typeBlock.action.scratch;
    const int32_t locator = params ? params->handleLocator : -1;
    if (!FixedAction_Is(c->typeBlock.action.id, gFixedActions.ballooning) || !ThingLoaded(thing) ||
        !HasLocator(c, locator))
        return;
    const float rate = Balloon_TurnRate(ThingLoaded(kThingBalloonFast), ThingLoaded(kThingBalloonStill),
                                        ThingLoaded(kThingBalloonSlow));
    // Reducing to one turn before the cast keeps the angle in integer range however long the clock
    // has run.
    const float turns = std::fmod(gCharacterLightingTime * rate, 65536.0f);
    float m[16];
    std::memcpy(m, RyMtxIdentity, sizeof m);
    const float scale = c->typeBlock.action.remaining;
    m[0] = m[5] = m[10] = scale;
    RyMtxPreRotateY(m, static_cast<int32_t>(turns));
    const float* joint = Joint(c, locator);
    // Only the position comes from the joint. The balloon keeps its own upright axes, so tilting
    // the head does not tilt it.
    m[12] = joint[12];
    m[13] = joint[13];
    m[14] = joint[14];
    DrawThingMirrored(c, thing, thing, m);
}

// Item 19: the shield sparkle at the sparkle locator (the centre without it).
void DrawShieldSparkle(CharacterInstance* c)
{
    const CharacterParams* params = Params(c);
    const CharTypeBlock& t = c->typeBlock;
    const float scale = Character_SparkleScale(t.shield, t.sparkle, t.shieldHitPoints,
                                               params ? params->shieldHitPoints : 0, RyFrameCounter);
    // Written as a negated comparison so that a scale that is not a number also ends here.
    if (!(scale > 0.0f))
        return;
    const int32_t locator = params ? params->sparkleLocator : -1;
    const float* at = HasLocator(c, locator) ? &Joint(c, locator)[12] : c->centre;
    float m[16];
    std::memcpy(m, RyMtxIdentity, sizeof m);
    m[0] = m[5] = m[10] = scale;
    m[12] = at[0];
    m[13] = at[1];
    m[14] = at[2];
    // A running sparkle picks the flash pair, the plain shield the other. The mirror image has a
    // thing of its own in both cases, so the two choices must stay in step.
    const bool flash = t.sparkle > 0.0f;
    DrawThingMirrored(c, flash ? kThingSparkleFlash : kThingSparkle,
                      flash ? kThingSparkleFlashMirror : kThingSparkleMirror, m);
}

// Item 22: the detonators placed and picked up.
void DrawDetonators(CharacterInstance* c)
{
    const CharacterParams* params = Params(c);
    const int32_t locator = params ? params->detonatorLocator : -1;
    const CharActionBlock& a = c->typeBlock.action;
    // Placing and picking up use opposite sub-states: the detonator shows in the hand at sub-state
    // 0 while placing, and at any other sub-state while picking up. Placing returns even when
    // nothing was drawn, so the pick-up code never sees that action.
    if (FixedAction_Is(a.id, gFixedActions.placeDetonator)) {
        if (a.subState == 0 && (c->typeBlock.flags3804 & 0x20))
            Character_DrawLocatorObject(c, kThingDetonator, kThingDetonatorTop, locator, c->mirrorValid, 0);
        return;
    }
    if (!FixedAction_Is(a.id, gFixedActions.pickUpDetonator) || a.subState == 0 || !ThingLoaded(kThingDetonator) ||
        !HasLocator(c, locator) || !gCharacterPickUpFrames)
        return;
    float x = 0.0f, h = 0.0f, e = 0.0f, b = 0.0f, frame = 0.0f;
    // The hook supplies the frame marks and the current frame. If it reports failure the zeros
    // above are not used as marks.
    if (!gCharacterPickUpFrames(c, &x, &h, &e, &b, &frame))
        return;
    const float scale = Detonator_PickUpScale(frame, x, h, e, b);
    if (!(scale > 0.0f))
        return;
    float m[16];
    std::memcpy(m, Joint(c, locator), sizeof m);
    if (a.angles[1])
        RyMtxPreRotateY(m, a.angles[1]);
    // Only the nine axis values are scaled. Including row 3 would pull the detonator towards the
    // world origin as it shrinks.
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k)
            m[row * 4 + k] *= scale;
    const bool top = ThingLoaded(kThingDetonatorTop);
    DrawThing(kThingDetonator, m);
    if (top)
        DrawThing(kThingDetonatorTop, m);
    float mirrored[16];
    if (c->mirrorValid && Matrix_MirrorAxis(m, c->mirrorAxis, c->reflectionPlane, kNoCoordinate, mirrored)) {
        DrawThing(kThingDetonator, mirrored);
        if (top)
            DrawThing(kThingDetonatorTop, mirrored);
    }
}

// Item 30: the marker thing just above the body top, shown for this frame as
// the game's overhead icon.
void DrawMarkerThing(CharacterInstance* c)
{
    if (!ThingLoaded(kThingMarker) || !c->markerThingOn || (c->flags4548 & 0x40000))
        return;
    // The capsule top is scaled with the character before the fixed gap is added, so the gap stays
    // 0.1 at any size.
    const float at[3] = {c->position[0], c->position[1] + c->capsuleTop * c->scale + 0.1f, c->position[2]};
    Character_ShowOverheadIcon(at, kThingMarker);
}

// Item 2: the partner this character carries or steers, drawn with its mirror.
void DrawSteeredPartner(CharacterInstance* c, CharacterInstance* p)
{
    // These three come before the rest because the mirror matrix below and the partner's
    // attachments read them from the partner, not from the carrier.
    p->mirrorValid = c->mirrorValid;
    p->mirrorAxis = c->mirrorAxis;
    p->reflectionPlane = c->reflectionPlane;
    const CharacterParams* params = Params(c);
    const int32_t locator = params ? params->partnerLocator : -1;
    float m[16];
    if (HasLocator(c, locator)) {
        std::memcpy(m, Joint(c, locator), sizeof m);
    } else {
        std::memcpy(m, c->model, sizeof m);
        float turned[3];
        // Turns the offset by the carrier's axes. With (0, 0.5, 0) only the second row counts, so
        // an upright, unscaled carrier puts its partner half a unit above its centre, and a tilted
        // one puts it along its own up axis.
        for (int k = 0; k < 3; ++k)
            turned[k] = kPartnerOffset[0] * m[k] + kPartnerOffset[1] * m[4 + k] + kPartnerOffset[2] * m[8 + k];
        for (int k = 0; k < 3; ++k)
            m[12 + k] = c->centre[k] + turned[k];
    }
    std::memcpy(p->model, m, sizeof m);
    const float* mirror = nullptr;
    // The image is built straight into the partner's mirrorMatrix. When either test fails the
    // pointer stays null, and whatever that matrix held before is not used.
    if (Character_WantsMirror(p, c) &&
        Matrix_MirrorAxis(m, p->mirrorAxis, p->reflectionPlane, kNoCoordinate, p->mirrorMatrix))
        mirror = p->mirrorMatrix;
    const int32_t drawn = DrawOtherModel(p, m, nullptr, mirror);
    if (drawn) {
        p->visible = 1;
        DrawCarriedAttachments(p);
    }
}

void DrawTool(CharacterInstance* c)
{
    const CharacterParams* params = Params(c);
    const float toolScale = c->typeBlock.toolScale;
    if (!params || !(toolScale > 0.0f))
        return;
    int32_t locator = params->toolLocator;
    // The hat locator stands in only when the type names no tool locator and the character has a
    // variation. A tool locator that is named but absent from the model draws nothing.
    if (locator == -1 && c->typeBlock.variation)
        locator = params->handleLocator;
    if (!HasLocator(c, locator) || !(params->traits & kTypeDrawsTool) || !ThingLoaded(kThingTool))
        return;
    float m[16];
    Character_ToolMatrix(Joint(c, locator), toolScale, m);
    DrawThing(kThingTool, m);
}

// A timer effect starts, or moves to the matrix, in the level's effect player; the instance it plays as.
int32_t StartOrMoveTimerEffect(int32_t effect, int32_t instance, const float* matrix)
{
    VfxThing* effects = gCurrentWorld && gCurrentWorld->container ? gCurrentWorld->container->vfxThing : nullptr;
    if (effects)
        Vfx_StartOrMove(effects, &instance, effect, matrix);
    return instance;
}

// Item 17: the four timer effects follow joint 7; a spent timer frees its effect.
void UpdateTimerEffects(CharacterInstance* c)
{
    CharacterInstance* owner = c;
    float m[16];
    std::memcpy(m, c->typeBlock.locators[kTimerEffectJoint], sizeof m);
    // The effect sits 0.08 along the joint's second axis, so it leans with the joint. The position
    // is worked out in a separate array because all of it depends on the unmodified row 3.
    const float local[3] = {0.0f, 0.08f, 0.0f};
    float at[3];
    for (int k = 0; k < 3; ++k)
        at[k] = local[0] * m[k] + local[1] * m[4 + k] + local[2] * m[8 + k] + m[12 + k];
    m[12] = at[0];
    m[13] = at[1];
    m[14] = at[2];
    for (int i = 0; i < 4; ++i) {
        float& timer = owner->typeBlock.combatTimers[i];
        int32_t& effect = owner->timerEffects[i];
        int32_t& instance = owner->timerEffectInstances[i];
        // A slot ends when its time is up or it has no effect. All three values are reset, and the
        // instance is stopped only if it is not -1, so a slot that stays idle does not stop the
        // same instance again on the next call.
        if (timer <= 0.0f || effect < 0) {
            timer = 0.0f;
            effect = -1;
            if (instance != -1)
                LevelVfx_Stop(instance);
            instance = -1;
            continue;
        }
        instance = StartOrMoveTimerEffect(effect, instance, m);
    }
}

void DrawFrozenBlock(CharacterInstance* c)
{
    // Either the frozen action or bit 19 of flags4544 is enough, so a character can be in the ice
    // while another action runs.
    const bool frozen = FixedAction_Is(c->typeBlock.action.id, gFixedActions.frozen) || (c->flags4544 & 0x80000);
    if (!frozen || !ThingLoaded(kThingIceBlock))
        return;
    float scale[3];
    float shake = 0.0f;
    Character_FrozenBlockScale(c, c->typeBlock.action.value, scale, &shake);
    float m[16];
    std::memcpy(m, c->model, sizeof m);
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k)
            m[row * 4 + k] *= scale[row];
    // Shifts the block along (cos, -sin) of the yaw. The facing is (sin, cos), so the shake goes
    // sideways across the character.
    m[12] += shake * RyCosAngle(c->yaw);
    m[14] -= shake * RySinAngle(c->yaw);
    if (!c->noFrozenBlock)
        DrawThing(kThingIceBlock, m);
    // The sound plays even when noFrozenBlock suppresses the drawing.
    GameSfx_Play(kSoundIceBlock, c->centre, 0);
}

// Item 6: the type's scene object at the tool locator (the model matrix
// without it), or its vehicle decoration in a vehicle bonus area.
void DrawWeapon(CharacterInstance* c)
{
    const CharacterParams* params = Params(c);
    if (!params)
        return;
    const uint32_t flags = params->flagWords[kFlagWordB];
    // A type with the vehicle flag never goes on to its scene object, not even outside the vehicle
    // bonus area where nothing is drawn for it.
    if (flags & kTypeVehicleDecoration) {
        if (gVehicleAreaFlag && gBonusAreaFlag)
            Vehicle_DrawDecoration(c->typeId, c->model, c->mirrorAxis, c->reflectionPlane, kNoCoordinate);
        return;
    }
    if (!(flags & kTypeHasSceneElement))
        return;
    const bool atTool = HasLocator(c, params->toolLocator);
    const float* m = atTool ? Joint(c, params->toolLocator) : c->model;
    // The mirror image of whichever matrix places it.
    float mirrored[16];
    const float* mirror = nullptr;
    if (c->mirrorValid) {
        // The model's mirror matrix already exists on the character, while a joint's image has to
        // be computed. Using mirrorMatrix for the tool locator would put the reflected weapon at
        // the character's origin.
        if (!atTool)
            mirror = c->mirrorMatrix;
        else if (Matrix_MirrorAxis(m, c->mirrorAxis, c->reflectionPlane, kNoCoordinate, mirrored))
            mirror = mirrored;
    }
    CharScene_Draw(gCurrentWorld ? gCurrentWorld->charScenes : nullptr, c->typeId, m, mirror);
}

// Item 18: the scene object of the type's extra thing at locator 11 and,
// while the tool is out, at locator 10; asked for one frame at a time.
void DrawExtraThing(CharacterInstance* c)
{
    if (!(c->typeBlock.flags3800 & kDrawsExtraThing))
        return;
    const CharacterParams* params = Params(c);
    const CharVariation* v = c->typeBlock.variation;
    const RyHSpecial* object = params ? Thing_Lookup(params->detonatorType) : nullptr;
    // A character without a variation qualifies outright; one with a variation needs bit 2 of its
    // named mask.
    if (object && (!v || (v->named & 0x4))) {
        RyHSpecial handle = *object;
        for (int32_t locator : {11, 10}) {
            // Locator 11 is always tried first, so the break ends the list before the second
            // object when the tool scale is not above zero.
            if (locator == 10 && !(c->typeBlock.toolScale > 0.0f))
                break;
            Game_DrawObjectMirrored(nullptr, c, -1, &handle, locator, JointBuffer(c), c->mirrorValid, RyMtxIdentity,
                                    0.0f);
        }
    }
    // Cleared whether or not an object was found. The flag has to be set again before each draw
    // that should show the thing.
    c->typeBlock.flags3800 &= ~kDrawsExtraThing;
}

// Item 20: the full ring of a character forced back or marked for it, else
// the progress ring of the use it is busy with.
constexpr int16_t kActionForcedBack = 33;
constexpr uint32_t kShowsFullRing = 0x10;          // +4556 bit 4
constexpr uint16_t kUseKindFullWhenHeld = 0x8;     // the use-kind table's flag
constexpr uint32_t kAltRingAbility = 1u << 25;     // ability set, low word
// Glow over target: 2 of 4 gives 0.5, and a target of zero gives 0 instead of a division. When the
// glow equals its target and the fine value is under 0.1, the fine value takes over, so 0.05 with
// a target of 4 gives 0.0125. A held object of a marked kind overrides both with 1.
float ProgressFraction(const UseLinkRecord* r, int32_t kind)
{
    const float value = r->glowLevel;
    const float target = UseRecord_GlowTarget(r);
    const float fine = UseRecord_HoldTime(r); // the same word holds the fine progress
    float f = target != 0.0f ? value / target : 0.0f;
    if (value == target && fine < 0.1f && target != 0.0f)
        f = fine / target;
    // The kind indexes the table without a check; DrawRings calls this only after matching it
    // against its own list.
    if (r->currentObject && (kUseKinds[kind].flags & kUseKindFullWhenHeld))
        f = 1.0f;
    return f;
}
void DrawRings(CharacterInstance* c)
{
    const bool forcedBack = c->typeBlock.action.id == kActionForcedBack && gRingAnimation >= 0 &&
                            c->typeBlock.action.animation == gRingAnimation;
    if (forcedBack || (c->flags4556 & kShowsFullRing)) {
        // The height is the middle of the scaled capsule, not centre[1]. With position 1, capsule
        // 0 to 2 and scale 1.5 the ring sits at 2.5.
        const float centre[3] = {c->centre[0],
                                 c->position[1] + (c->capsuleBottom + c->capsuleTop) / 2.0f * c->scale,
                                 c->centre[2]};
        Ring_Draw(centre, 1.75f * std::max(c->halfWidth, c->halfHeight), gFullRingColour, 1.0f, c);
        return;
    }
    const CharacterParams* params = Params(c);
    const UseLinkRecord* r = Character_UseLink(c);
    // The extras flag silences the progress ring alone; the full ring above has already returned
    // and ignores it.
    if (!r || (params && (params->extrasFlags & kExtrasNoProgressRing)))
        return;
    const int32_t kind = UseInfo_Kind(r->currentInfo);
    const float radius = UseRecord_RingRadius(r);
    static constexpr int32_t kRingKinds[] = {0, 1, 3, 5, 6, 7, 32, 46, 47};
    if (std::find(std::begin(kRingKinds), std::end(kRingKinds), kind) == std::end(kRingKinds) ||
        !(r->glowLevel > 0.0f) || !(radius > 0.0f))
        return;
    const bool player = c->playerIndex >= 0;
    float fraction = ProgressFraction(r, kind);
    uint32_t colour = gProgressRingColour;
    // Kind 32 shows its ring for player characters only, and leaves before the push progress and
    // the alternative colour can apply.
    if (kind == 32) {
        if (player)
            Ring_Draw(r->aimPoint, radius, colour, fraction, c);
        return;
    }
    const bool pushing = player && c->pushedObject && gPushAction >= 0 && c->typeBlock.action.id == gPushAction;
    // While a player pushes, the object's own pushProgress replaces the glow fraction, provided
    // the switch for that kind is on. The earlier tests still hold, so a record with no glow shows
    // no ring however far the push has come.
    if (pushing && (((kind == 0 || kind == 47) && gPushRingSwitches[0]) || (kind == 6 && gPushRingSwitches[1])))
        fraction = c->pushedObject->pushProgress;
    if (kind == 5 && params && (params->abilities[0] & kAltRingAbility))
        colour = gAltProgressRingColour;
    Ring_Draw(r->aimPoint, radius, colour, fraction, c);
}

// Item 24: a bare grapple hook's rope and the hook in the hand.
void DrawGrappleHook(CharacterInstance* c)
{
    const int16_t id = c->typeBlock.action.id;
    if (!FixedAction_Is(id, gFixedActions.grapple) && !FixedAction_Is(id, gFixedActions.grappleCatch))
        return;
    // A character hanging from a rope gets neither the bare line nor the hook here.
    if (Character_HangsFromRope(c))
        return;
    Character_DrawBareHookLine(c);
    const CharacterParams* params = Params(c);
    const int32_t locator = params ? params->grappleLocator : -1;
    // In the hook animation the hook grows with the action's frames, and its joint is normalised
    // first. This path returns before gGrappleHookDrawn is set.
    if (gGrappleHookAnimation >= 0 && c->typeBlock.action.animation == gGrappleHookAnimation) {
        Character_DrawLocatorObject(c, kThingGrappleHook, -1, locator, c->mirrorValid, 1);
        return;
    }
    gGrappleHookDrawn = 1;
    DrawThingAtLocator(c, kThingGrappleHook, locator);
}

} // namespace

// Pads to two digits: 7 becomes 07 and 12 stays 12. The size counts the terminating zero, so two
// digits need 3, and it must not be negative because it is cast to an unsigned type.
void Character_FormatNumberLabel(int32_t number, char* text, int32_t size)
{
    std::snprintf(text, static_cast<size_t>(size), number < 10 ? "0%i" : "%i", number);
}

// At a scale of exactly 1 the joint's own scaling is taken out of the rows. At any other scale the
// rows are multiplied as they are, so a joint scaled by 2 with a tool scale of 0.5 gives length 1.
// The position is kept in both cases.
void Character_ToolMatrix(const float* joint, float scale, float* out)
{
    std::memcpy(out, joint, 16 * sizeof(float));
    if (scale == 1.0f) {
        float len[3];
        for (int row = 0; row < 3; ++row)
            len[row] = std::sqrt(out[row * 4] * out[row * 4] + out[row * 4 + 1] * out[row * 4 + 1] +
                                 out[row * 4 + 2] * out[row * 4 + 2]);
        if (len[0] == 1.0f || len[1] == 1.0f || len[2] == 1.0f)
            return;
        for (int row = 0; row < 3; ++row)
            if (len[row] > 0.0f)
                for (int k = 0; k < 3; ++k)
                    out[row * 4 + k] /= len[row];
        return;
    }
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k)
            out[row * 4 + k] *= scale;
}

void Character_FrozenBlockScale(CharacterInstance* c, float t, float* scale, float* shakeX)
{
    const bool vehicle = gVehicleAreaFlag != 0;
    *shakeX = 0.0f;
    if (t <= gFreezeTime - gThawTime) {
        scale[0] = vehicle ? 3.5f : 1.0f;
        scale[1] = vehicle ? 1.5f : 1.0f;
        scale[2] = vehicle ? 3.5f : 1.0f;
    } else {
        // u runs from 1 down to 0 as the thaw goes on, and the sine turns it into a smooth curve.
        // With the defaults, time 8.5 gives u = 0.5, angle 0x8000, sine 0 and e = 0.5, so a
        // vehicle's block measures 1.75 by 0.75 by 1.75.
        const float u = (gFreezeTime - t) / gThawTime;
        const int32_t angle = 0x4000 + static_cast<int32_t>(u * 32768.0f);
        const float e = 1.0f - (1.0f + RySinAngle(angle)) * 0.5f;
        if (vehicle) {
            scale[0] = 3.5f * e;
            scale[1] = 1.5f * e;
            scale[2] = 3.5f * e;
        } else {
            // Outside vehicles the size moves towards the curve from the value kept in the action.
            // The result therefore depends on earlier calls, and calling this twice in a frame
            // moves it twice.
            c->typeBlock.action.keptScale = Math_Approach(c->typeBlock.action.keptScale, u, e);
            scale[0] = scale[1] = scale[2] = c->typeBlock.action.keptScale;
        }
    }
    if (t < 2.0f) {
        // The range fades as time passes: up to 0.025 either way at time 0, 0.0125 at time 1 and
        // nothing from time 2 on.
        const float r = static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
        *shakeX = (1.0f - 0.5f * t) * (0.025f - 0.05f * r);
    }
}

void Character_DrawExtras(CharacterInstance* c)
{
    if (!c || !gCharacterExtrasOn)
        return;
    const CharacterParams* params = Params(c);
    CharacterInstance* partner = c->typeBlock.controller;
    // A partner counts as steered only if bit 0 of riding is clear and the type does not forbid
    // drawing its rider.
    const bool steers = partner && !(c->riding & 1) && !(params && (params->traits & kTypeDontDrawRider));
    const bool takenOver = FixedAction_Is(c->typeBlock.action.id, gFixedActions.beenTakenOver) ||
                           FixedAction_Is(c->typeBlock.action.id, gFixedActions.mindControl);
    // Items 2 to 4: a steered partner replaces the victim and the carried
    // target; a victim drawn by its attacker replaces the carried target.
    if (steers && !takenOver)
        DrawSteeredPartner(c, partner);
    else if ((steers && takenOver) || !DrawSpecialMoveVictim(c))
        DrawCarriedTarget(c);
    // The steps up to the matching call below run with the flag byte at 0. A return added between
    // the two would leave it at 0 for whatever is drawn next.
    const uint8_t flagByte = RyRenderSetFlagByte(0);
    DrawWeapon(c);
    Character_UpdateLocatorGlow(c, c->mirrorValid, c->typeBlock.glow > 0.0f ? c->typeBlock.glow : 0.0f);
    DrawCartHandle(c);
    Character_DrawItems(c, c->mirrorValid);
    LightBeam_DrawCharacter(LightBeam_CharacterOf(c));
    DrawTool(c);
    DrawDisguise(c);
    DrawHeldItem(c);
    // Zero means an empty hand, so thing number 0 cannot be shown this way.
    if (c->handThing && params)
        DrawThingAtLocator(c, c->handThing, Character_HandLocator(c));
    // The release flag keeps the carried object drawn after the action itself has changed.
    if (FixedAction_Is(c->typeBlock.action.id, gFixedActions.superCarry) || (c->flags4536 & kCarryThrowRelease))
        SuperCarry_DrawCarried(c);
    DrawBalloon(c);
    // Nothing of the game's is drawn around the cart passengers: they are drawn alone.
    Character_DrawCartPassengers(c, c->mirrorValid);
    RyRenderSetFlagByte(flagByte);
    UpdateTimerEffects(c);
    DrawExtraThing(c);
    DrawShieldSparkle(c);
    DrawRings(c);
    CallCastHook(c);
    if (FixedAction_Is(c->typeBlock.action.id, gFixedActions.buildIt))
        BuildIt_DrawEffects(c, c->mirrorValid);
    DrawDetonators(c);
    if (gCurrentWorld && gCurrentWorld->level && (gCurrentWorld->level->flags2 & kBuilderLevel))
        Builder_DrawCharacterDecoration(c);
    DrawGrappleHook(c);
    if (c->studContainer && c->studContainer->showsMarker)
        HudMarker_Draw(c);
    // No text drawer at a world matrix is given: a numbered character draws without its number label.
    DrawFrozenBlock(c);
    Character_DrawZapObject(c);
    Game_DrawCharacterDecorations(c);
    DrawMarkerThing(c);
}

void Character_VictimMatrix(const float* joint, const float* position, const float* offset, float* out)
{
    // The joint's facing: the yaw of its third row, then half a turn.
    const float radians = std::atan2(joint[8], joint[10]);
    const int32_t yaw = static_cast<int32_t>(std::lround(radians * (32768.0f / 3.14159265f))) + 0x8000;
    RyMtxSetRotationY(out, yaw & 0xFFFF);
    // The offset is added in world axes and is not turned with the yaw.
    for (int k = 0; k < 3; ++k)
        out[12 + k] = position[k] + offset[k];
    out[15] = 1.0f;
}

void Character_CarriedTargetMatrix(uint16_t yaw, const float* position, float radius, float bottom, float top,
                                   float* out)
{
    // A quarter turn about X lays the target down before the yaw applies. It rests 1.75 radii
    // ahead and at 60 percent of the body height: radius 0.4 and a body from 0 to 2 give 0.7 ahead
    // and a height of 1.2.
    const int32_t angles[3] = {-0x4000, yaw, 0};
    RyMtxSetRotationXYZ(out, angles);
    out[12] = position[0] + 1.75f * radius * RySinAngle(yaw);
    out[13] = bottom + 0.6f * (top - bottom);
    out[14] = position[2] + 1.75f * radius * RyCosAngle(yaw);
    out[15] = 1.0f;
}

float Character_SparkleScale(float shield, float sparkle, uint8_t shieldHitPoints, uint8_t typeShieldPoints,
                             uint32_t frame)
{
    // With neither value positive there is nothing to show. A sparkle without a shield gets past
    // this test but shows only in the flashing case below; otherwise the last line returns 0.
    if (!(shield > 0.0f) && !(sparkle > 0.0f))
        return 0.0f;
    // A shield that is still being earned flashes on two frames of four.
    if (shieldHitPoints == 0 && typeShieldPoints != 0 && sparkle > 0.0f)
        return (frame % 4) < 2 ? 1.0f : 0.0f;
    return shield > 0.0f ? shield : 0.0f;
}

float Balloon_TurnRate(int32_t loaded258, int32_t loaded259, int32_t loaded260)
{
    // Thing 258 outranks the others and turns once per 0.4 of the lighting clock. Thing 260 turns
    // once per 3.0, but only when 259 is not loaded. All remaining cases stand still.
    if (loaded258)
        return 65536.0f / 0.4f;
    if (!loaded259 && loaded260)
        return 65536.0f / 3.0f;
    return 0.0f;
}

// While this is null, DrawDetonators draws nothing for the pick-up action.
int32_t (*gCharacterPickUpFrames)(CharacterInstance*, float*, float*, float*, float*, float*) = nullptr;

const char* gItemBoostExtra = nullptr;
const char* gItemEffectExtra = nullptr;

namespace {
// The level's object a flagged item shows while its extra is on (null: its own).
const RyHSpecial* StandInObject(const ItemType* type)
{
    const WorldInfo* w = gCurrentWorld;
    if (!w)
        return nullptr;
    // The boost object is tried before the effect object, so an item with both flags and both
    // extras on shows the boost. A null extra name counts as off.
    if ((type->drawFlags & kItemDrawsBoost) && w->boostObject && gItemBoostExtra && Extras_IsOn(gItemBoostExtra))
        return w->boostObject;
    if ((type->drawFlags & kItemDrawsEffect) && w->effectObject && gItemEffectExtra && Extras_IsOn(gItemEffectExtra))
        return w->effectObject;
    return nullptr;
}
} // namespace

void Character_DrawItems(CharacterInstance* c, int32_t mirror)
{
    CharItemArea* area = Character_ItemArea(c);
    if (!area)
        return;
    for (ItemSlot* slot = area->itemList.first; slot; slot = slot->next) {
        if (slot->state == kSlotAway) {
            // Effects are stopped on every skipped slot that is away or hidden, as they would
            // otherwise go on without their item.
            ItemSlot_StopEffects(slot);
            continue;
        }
        const ItemType* type = slot->item ? slot->item->type : nullptr;
        if (!type)
            continue;
        // An item the animation hides shows nothing and keeps no effects.
        if (slot->flags & kSlotHidden) {
            ItemSlot_StopEffects(slot);
            continue;
        }
        float m[16];
        ItemSlot_GetLocatorMatrix(c, slot, m);
        RyHSpecial object{static_cast<RyGScene*>(type->sceneObject.scene),
                          static_cast<RySpecial*>(type->sceneObject.special)};
        // Only the main object is exchanged. The extras further down still come from the item's
        // own type.
        if (const RyHSpecial* standIn = StandInObject(type))
            object = *standIn;
        // A glowing item tints its carrier for its own draw.
        float period = 0.0f;
        const GizItem* item = slot->item;
        const bool glows = Item_GlowPeriod(type->typeId, item->charge, (type->drawFlags & kItemChargeable) != 0,
                                           item->chargeFlags, item->chargeState, &period) != 0;
        if (glows) {
            const float f = Item_GlowPulse(gCharacterLightingTime, period);
            // Red rises by the pulse while green and blue fall by half of it: a pulse of 0.5 gives
            // 1.5, 0.75 and 0.75. The tint must be applied before the draws and updated again
            // after them, or the next item would be drawn with it.
            gCharacterOneShotTint[0] = 1.0f + f;
            gCharacterOneShotTint[1] = gCharacterOneShotTint[2] = 1.0f - f / 2.0f;
            Character_UpdateTint(c);
        }
        float mirrored[16];
        const bool mirrors =
            mirror && Matrix_MirrorAxis(m, c->mirrorAxis, c->reflectionPlane, kNoCoordinate, mirrored);
        if (object.special) {
            RySpecialDraw(&object, m, nullptr);
            if (mirrors)
                RySpecialDraw(&object, mirrored, nullptr);
        }
        // The count is capped at four, so a larger value in the type does not lead to further
        // reads.
        const int32_t extras = std::min<int32_t>(type->extraCount, 4);
        for (int32_t k = 0; k < extras; ++k)
            if (ThingLoaded(type->extras[k])) {
                DrawThing(type->extras[k], m);
                if (mirrors)
                    DrawThing(type->extras[k], mirrored);
            }
        // An item draws its object and extras only: no item type has a draw of its own.
        if (glows)
            Character_UpdateTint(c);
    }
}

namespace {
constexpr int32_t kNamedRideLocator = 8;
constexpr int32_t kNamedExtraCharacterLocator = 14;
constexpr uint32_t kAnimNoSecondRiderDraw = 1u << 25; // bit 1 of the game data's byte +11

// The table stores 255 for "none", and this turns it into the -1 used elsewhere. Missing params
// give -1 too. The slot itself is not range-checked.
int32_t NamedLocator(const CharacterParams* p, int32_t slot)
{
    return p && p->namedLocators[slot] != 255 ? p->namedLocators[slot] : -1;
}

// A seat's passenger when it has an instance and its type is loaded.
struct Seat {
    int32_t type = -1;
    void* animation = nullptr;
    CharRecord* record = nullptr;
};
Seat SeatOf(MinecartTable* rails, int32_t cart, int32_t seat)
{
    Seat s;
    s.type = Minecart_GetType(rails, cart, seat);
    const CharAnimController* controller = Minecart_GetAnimController(rails, cart, seat);
    s.animation = controller ? controller->instance : nullptr;
    // The type is looked up only when it is not negative. A seat can therefore have an animation
    // and no record, and callers have to test both before drawing.
    s.record = s.type >= 0 && gCharTypeRecord ? gCharTypeRecord(s.type) : nullptr;
    return s;
}

// The three globals describe one passenger and are written together. They keep the last one until
// another call replaces them.
void RememberPassenger(const Seat& seat, const CharacterParams* params)
{
    gCartPassengerType = seat.type;
    gCartPassengerParams = params;
    gCartPassengerRecord = seat.record;
}
} // namespace

CharRecord* (*gCharTypeRecord)(int32_t) = [](int32_t type) { return CharTable_FindRecord(nullptr, nullptr, type); };
int32_t gCartPassengerType = -1;
const CharacterParams* gCartPassengerParams = nullptr;
CharRecord* gCartPassengerRecord = nullptr;

void Character_DrawCartPassengers(CharacterInstance* c, int32_t mirror)
{
    if (!c || gCartDriverType < 0 || c->typeId != gCartDriverType || !gCurrentWorld || !gDrawCharTypeAtLocator)
        return;
    MinecartTable* rails = gCurrentWorld->cartTable;
    const int32_t cart = Minecart_FindByCharacter(rails, c);
    if (cart < 0)
        return;
    const CharacterParams* params = Params(c);
    // The ride locator is a condition for both seats, although the front passenger is drawn at the
    // extra character locator.
    const bool rides = NamedLocator(params, kNamedRideLocator) >= 0;
    float* joints = JointBuffer(c);
    // The front seat, at the extra character locator, with the spade in its
    // first hand when the game has one.
    bool spade = false;
    const Seat front = SeatOf(rails, cart, 1);
    if (front.animation && front.record && rides) {
        gDrawCharTypeAtLocator(c, front.type, NamedLocator(params, kNamedExtraCharacterLocator), joints,
                               front.animation, mirror, 1.0f);
        const CharacterParams* passenger = CharList_Params(front.type);
        const ItemType* item = ItemType_FindByName(gCurrentWorld, "spade");
        // All three are needed: the passenger's params, a first hand locator and the item. If one
        // is missing, spade stays false and the back passenger may be remembered instead.
        if (passenger && passenger->handLocators[0] >= 0 && item) {
            RememberPassenger(front, passenger);
            spade = true;
            float turn[16];
            RyMtxSetRotateX(turn, 0x8000);
            RyHSpecial object{static_cast<RyGScene*>(item->sceneObject.scene),
                              static_cast<RySpecial*>(item->sceneObject.special)};
            Game_DrawObjectMirrored(nullptr, c, -1, &object, passenger->handLocators[0], joints, mirror, turn, 0.0f);
        }
    }
    // The back seat, at the ride locator; an instance without a type ends it.
    const Seat back = SeatOf(rails, cart, 0);
    if (back.animation && back.type == -1)
        return;
    int32_t lastLocator = -1;
    void* lastAnimation = nullptr;
    if (back.animation && back.record && rides) {
        lastLocator = NamedLocator(params, kNamedRideLocator);
        lastAnimation = back.animation;
        gDrawCharTypeAtLocator(c, back.type, lastLocator, joints, lastAnimation, mirror, 1.0f);
        const CharacterParams* passenger = CharList_Params(back.type);
        // The front passenger with the spade has priority, so the back one does not overwrite it.
        if (!spade && passenger && passenger->handLocators[0] >= 0)
            RememberPassenger(back, passenger);
    }
    // Unless the driver's animation says otherwise, the back seat once more.
    if (back.type != -1 && lastAnimation) {
        const GameAnimData* data = c->record ? CharDef_GetAnimGameData(c->record, c->animation.current) : nullptr;
        // Missing animation data counts as permission, so the second draw is left out only when
        // the flag is present and set.
        if (!data || !(data->flags & kAnimNoSecondRiderDraw))
            gDrawCharTypeAtLocator(c, back.type, lastLocator, joints, lastAnimation, mirror, 1.0f);
    }
}

// Character_DrawLocatorObject needs this for its timing and draws nothing while it is null.
int32_t (*gCharacterActionFrames)(CharacterInstance*, float*, float*, float*, float*) = nullptr;

// Grows from 0 to 1 between the two frames: with start 1 and end 9, frame 5 gives 0.5. An end at
// or before the start gives 1 as soon as the start is reached, which also keeps the division away
// from zero.
float LocatorObject_Scale(float frame, float start, float end)
{
    if (frame < start)
        return 0.0f;
    if (frame >= end || end <= start)
        return 1.0f;
    return (frame - start) / (end - start);
}

void Character_DrawLocatorObject(CharacterInstance* c, int32_t objectSlot, int32_t secondSlot, int32_t locator,
                                 int32_t mirror, int32_t normalise)
{
    if (!c || !ThingLoaded(objectSlot) || !HasLocator(c, locator) || !gCharacterActionFrames)
        return;
    float key0 = 0.0f, key1 = 0.0f, exitFrame = 0.0f, frame = 0.0f;
    if (!gCharacterActionFrames(c, &key0, &key1, &exitFrame, &frame))
        return;
    // Growth begins at frame 1 at the earliest and is complete by the exit frame. Keys 0 and 12
    // with an exit at 9 give a range of 1 to 9.
    const float start = key0 < 1.0f ? 1.0f : key0;
    const float end = key1 < exitFrame ? key1 : exitFrame;
    if (frame < start)
        return;
    const float s = LocatorObject_Scale(frame, start, end);
    float m[16];
    std::memcpy(m, Joint(c, locator), sizeof m);
    // Normalising removes the joint's own scale, so the object's size follows the growth factor
    // alone. It has to come before the scaling below, which it would otherwise undo.
    if (normalise)
        for (int row = 0; row < 3; ++row) {
            const float l = std::sqrt(m[row * 4] * m[row * 4] + m[row * 4 + 1] * m[row * 4 + 1] +
                                      m[row * 4 + 2] * m[row * 4 + 2]);
            if (l > 0.0f)
                for (int k = 0; k < 3; ++k)
                    m[row * 4 + k] /= l;
        }
    // Slot 254 is kThingDetonator, the one object that takes an extra turn from the action;
    // DrawDetonators applies the same angle when it is picked up.
    if (objectSlot == 254 && c->typeBlock.action.angles[1])
        RyMtxPreRotateY(m, c->typeBlock.action.angles[1]);
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k)
            m[row * 4 + k] *= s;
    DrawThing(objectSlot, m);
    if (ThingLoaded(secondSlot))
        DrawThing(secondSlot, m);
    float mirrored[16];
    // The image is taken from the finished matrix, so it has the same turn and size as the object.
    // The second thing shares both matrices and needs no placement of its own.
    if (mirror && Matrix_MirrorAxis(m, c->mirrorAxis, c->reflectionPlane, kNoCoordinate, mirrored)) {
        DrawThing(objectSlot, mirrored);
        if (ThingLoaded(secondSlot))
            DrawThing(secondSlot, mirrored);
    }
}
