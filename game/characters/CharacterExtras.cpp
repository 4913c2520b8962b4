#include "game/characters/CharacterDraw.h"

#include "game/characters/CharacterHands.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterQueries.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoUse.h"
#include "game/hud/HudMarker.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/support/CharacterCombat.h"
#include "game/support/CharacterDecorations.h"
#include "game/support/Extras.h"
#include "game/support/Minecarts.h"
#include "game/levels/CharacterLighting.h"
#include "game/levels/GameWorld.h"
#include "game/support/FixedActionIds.h"
#include "game/support/GameMaths.h"
#include "game/support/SuperCarry.h"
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

float gFreezeTime = 10.0f;
float gThawTime = 3.0f;
int16_t gCartDriverType = -1;
float gHatOffsetMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
int16_t gCastHookTypes[2] = {-1, -1};
void (*gCastCharacterHook)(const float*, float, float, int32_t, int32_t) = nullptr;
void (*gDrawCharTypeAtLocator)(CharacterInstance*, int32_t, int32_t, const float*, void*, int32_t, float) = nullptr;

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
constexpr uint32_t kVictimDrawnByAttacker = 0x20000000;
constexpr uint32_t kGroundMatrixValid = 0x2000000; // +4536 bit 25
constexpr uint32_t kCarriesTarget = 0x4;           // state word B bit 2
// Where a partner sits on its carrier when the model has no partner locator.
constexpr float kPartnerOffset[3] = {0.0f, 0.5f, 0.0f};

const CharacterParams* Params(const CharacterInstance* c)
{
    return c->entry ? c->entry->params : nullptr;
}

const float* Joint(CharacterInstance* c, int32_t locator)
{
    return (locator >= 0 && locator < 64) ? c->typeBlock.locators[locator] : nullptr;
}

bool HasLocator(CharacterInstance* c, int32_t locator)
{
    return locator >= 0 && gCharacterDrawServices.hasLocator && gCharacterDrawServices.hasLocator(c->record, locator);
}

bool ThingLoaded(int32_t thing)
{
    return gCharacterDrawServices.thingLoaded && gCharacterDrawServices.thingLoaded(thing);
}

void DrawThing(int32_t thing, const float* m)
{
    if (gCharacterDrawServices.drawThing)
        gCharacterDrawServices.drawThing(thing, m);
}

uint32_t PartnerLayers(CharacterInstance* p)
{
    const uint32_t mask = gCharacterServices.defaultLayerMask && p->record && p->record->definition
                              ? gCharacterServices.defaultLayerMask(p->record->definition)
                              : p->layerMask;
    return Character_GetVisibleLayers(mask, p);
}

float* JointBuffer(CharacterInstance* c)
{
    return &c->typeBlock.locators[0][0];
}

// A thing at one of the character's locators through the game's placement,
// with its mirror image when the character's mirror is valid.
void DrawThingAtLocator(CharacterInstance* c, int32_t thing, int32_t locator, const float* extra = nullptr)
{
    if (!HasLocator(c, locator) || !ThingLoaded(thing) || !gCharacterDrawServices.drawObjectAtLocator)
        return;
    gCharacterDrawServices.drawObjectAtLocator(c, thing, nullptr, locator, JointBuffer(c), c->mirrorValid,
                                               c->layerMask, extra, 0.0f);
}

// A thing at a matrix and, when the character's mirror is valid and the
// matrix mirrors in its reflection plane, the mirror thing at the mirrored one.
void DrawThingMirrored(CharacterInstance* c, int32_t thing, int32_t mirrorThing, const float* m)
{
    DrawThing(thing, m);
    float mirrored[16];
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

// What a character drawn by another brings along once its model was drawn.
void DrawCarriedAttachments(CharacterInstance* p)
{
    DrawDisguise(p);
    Character_DrawCartPassengers(p, p->mirrorValid);
    const uint8_t flagByte = RyRenderSetFlagByte(0);
    Character_DrawItems(p, p->mirrorValid);
    RyRenderSetFlagByte(flagByte);
}

// Draws another character's model in its draw mode (0 plain, 1 see-through,
// 2 and 3 not at all); whether it was drawn.
int32_t DrawOtherModel(CharacterInstance* p, const float* m, const float* ground, const float* mirror)
{
    const uint32_t mode = (p->flags4548 >> 16) & 3;
    if (mode >= 2)
        return 0;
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
    const CharacterDrawServices& s = gCharacterDrawServices;
    if (!FixedAction_Is(c->typeBlock.action.id, gFixedActions.specialMoveAttacker) || !s.specialMoveFlags ||
        !(s.specialMoveFlags(c->typeBlock.action.mode) & kVictimDrawnByAttacker))
        return false;
    CharacterInstance* v = c->typeBlock.action.target;
    if (!v)
        return true;
    const int32_t locator = s.specialMoveLocator ? s.specialMoveLocator(v->typeBlock.action.mode) : -1;
    const float* joint = HasLocator(c, locator) ? Joint(c, locator) : c->model;
    float m[16];
    Character_VictimMatrix(joint, c->position, v->typeBlock.action.victimOffset, m);
    std::memcpy(v->model, m, sizeof m);
    const float* ground = (v->flags4536 & kGroundMatrixValid) ? c->groundMatrix : nullptr;
    const float* mirror = v->mirrorValid ? c->mirrorMatrix : nullptr;
    const int32_t drawn = DrawOtherModel(v, m, ground, mirror);
    v->visible |= drawn ? 1 : 0;
    if (drawn)
        DrawCarriedAttachments(v);
    return true;
}

// Item 4: the target the character carries, at its carry locator or before it.
void DrawCarriedTarget(CharacterInstance* c)
{
    CharacterInstance* t = c->typeBlock.action.target;
    if (!(c->typeBlock.flags3804 & kCarriesTarget) || !t)
        return;
    const CharacterParams* params = Params(c);
    float m[16];
    const int32_t locator = params ? params->carriedLocator : -1;
    if (HasLocator(c, locator)) {
        std::memcpy(m, Joint(c, locator), sizeof m);
    } else {
        const float bottom = c->position[1] + c->capsuleBottom * c->scale;
        const float top = c->position[1] + c->capsuleTop * c->scale;
        Character_CarriedTargetMatrix(c->yaw, c->position, c->baseRadius, bottom, top, m);
    }
    const uint32_t mask = gCharacterServices.defaultLayerMask && t->record && t->record->definition
                              ? gCharacterServices.defaultLayerMask(t->record->definition)
                              : t->layerMask;
    CharRecord_DrawModel(t->record, t->animation.instance, m, nullptr, nullptr, nullptr, t, mask, 0, nullptr);
}

// Item 8: the cart driver holding its partner draws the level's cart handle
// at its hat locator, turned a quarter about Z and back about Y.
// Item 21: the cast characters hand their centre to the game's hook while no
// player works a gizmo of the first use kind.
void CallCastHook(CharacterInstance* c)
{
    if (!gCastCharacterHook || c->typeId < 0)
        return;
    const bool first = c->typeId == gCastHookTypes[0];
    const bool second = c->typeId == gCastHookTypes[1] && c->animation.current == 21;
    if ((first || second) && !Player_FindUsingGizmo(1, nullptr, -1))
        gCastCharacterHook(c->centre, c->baseRadius, c->baseRadius, 2, 0);
}

// Item 12: the hat object of the item the character holds, in its hand, or
// on its hat locator with the game's hat offset while it picks a hat up.
constexpr int16_t kActionPickingUpHat = 93;
void DrawHeldItem(CharacterInstance* c)
{
    const CharacterParams* item = c->heldItem ? c->heldItem->params : nullptr;
    const CharacterParams* params = Params(c);
    if (!item || !item->hatHandle.special || !params || !gCharacterDrawServices.drawObjectAtLocator)
        return;
    const bool pickingUp = c->typeBlock.action.id == kActionPickingUpHat && c->typeBlock.action.bytes[4] == 0;
    RyHSpecial handle = item->hatHandle;
    gCharacterDrawServices.drawObjectAtLocator(c, -1, &handle,
                                               pickingUp ? params->handleLocator : Character_HandLocator(c),
                                               JointBuffer(c), c->mirrorValid, c->layerMask,
                                               pickingUp ? gHatOffsetMatrix : nullptr, 0.0f);
}

void DrawCartHandle(CharacterInstance* c)
{
    const CharacterParams* params = Params(c);
    if (gCartDriverType < 0 || c->typeId != gCartDriverType || c->pairingRole != 1 || !c->pairPartner || !params ||
        !gCurrentWorld || !gCurrentWorld->levelScene || !gCharacterDrawServices.drawObjectAtLocator)
        return;
    RyHSpecial handle{};
    if (!RySpecialFind(gCurrentWorld->levelScene, &handle, "kartHandle") || !handle.special)
        return;
    float extra[16];
    RyMtxSetRotateZ(extra, 0x4000);
    RyMtxRotateY(extra, 0xee38);
    gCharacterDrawServices.drawObjectAtLocator(c, -1, &handle, params->handleLocator, JointBuffer(c), c->mirrorValid,
                                               c->layerMask, extra, 0.0f);
}

// Item 15: the balloon thing at the hat locator's position, turning.
void DrawBalloon(CharacterInstance* c)
{
    const CharacterParams* params = Params(c);
    const int32_t thing = c->typeBlock.action.scratch;
    const int32_t locator = params ? params->handleLocator : -1;
    if (!FixedAction_Is(c->typeBlock.action.id, gFixedActions.ballooning) || !ThingLoaded(thing) ||
        !HasLocator(c, locator))
        return;
    const float rate = Balloon_TurnRate(ThingLoaded(kThingBalloonFast), ThingLoaded(kThingBalloonStill),
                                        ThingLoaded(kThingBalloonSlow));
    const float turns = std::fmod(gCharacterLightingTime * rate, 65536.0f);
    float m[16];
    std::memcpy(m, RyMtxIdentity, sizeof m);
    const float scale = c->typeBlock.action.remaining;
    m[0] = m[5] = m[10] = scale;
    RyMtxPreRotateY(m, static_cast<int32_t>(turns));
    const float* joint = Joint(c, locator);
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
    if (FixedAction_Is(a.id, gFixedActions.placeDetonator)) {
        if (a.subState == 0 && (c->typeBlock.flags3804 & 0x20))
            Character_DrawLocatorObject(c, kThingDetonator, kThingDetonatorTop, locator, c->mirrorValid, 0);
        return;
    }
    if (!FixedAction_Is(a.id, gFixedActions.pickUpDetonator) || a.subState == 0 || !ThingLoaded(kThingDetonator) ||
        !HasLocator(c, locator) || !gCharacterPickUpFrames)
        return;
    float x = 0.0f, h = 0.0f, e = 0.0f, b = 0.0f, frame = 0.0f;
    if (!gCharacterPickUpFrames(c, &x, &h, &e, &b, &frame))
        return;
    const float scale = Detonator_PickUpScale(frame, x, h, e, b);
    if (!(scale > 0.0f))
        return;
    float m[16];
    std::memcpy(m, Joint(c, locator), sizeof m);
    if (a.angles[1])
        RyMtxPreRotateY(m, a.angles[1]);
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

// Item 30: the marker thing just above the body top.
void DrawMarkerThing(CharacterInstance* c)
{
    if (!ThingLoaded(kThingMarker) || !c->markerThingOn || (c->flags4548 & 0x40000))
        return;
    float m[16];
    std::memcpy(m, RyMtxIdentity, sizeof m);
    m[12] = c->position[0];
    m[13] = c->position[1] + c->capsuleTop * c->scale + 0.1f;
    m[14] = c->position[2];
    DrawThing(kThingMarker, m);
}

// Item 2: the partner this character carries or steers, drawn with its mirror.
void DrawSteeredPartner(CharacterInstance* c, CharacterInstance* p)
{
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
        for (int k = 0; k < 3; ++k)
            turned[k] = kPartnerOffset[0] * m[k] + kPartnerOffset[1] * m[4 + k] + kPartnerOffset[2] * m[8 + k];
        for (int k = 0; k < 3; ++k)
            m[12 + k] = c->centre[k] + turned[k];
    }
    std::memcpy(p->model, m, sizeof m);
    const float* mirror = nullptr;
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
    if (locator == -1 && c->typeBlock.variation)
        locator = params->handleLocator;
    if (!HasLocator(c, locator) || !(params->traits & kTypeDrawsTool) || !ThingLoaded(kThingTool))
        return;
    float m[16];
    Character_ToolMatrix(Joint(c, locator), toolScale, m);
    DrawThing(kThingTool, m);
}

// Item 17: the four timer effects follow joint 7; a spent timer frees its effect.
void UpdateTimerEffects(CharacterInstance* c)
{
    CharacterInstance* owner = c;
    float m[16];
    std::memcpy(m, c->typeBlock.locators[kTimerEffectJoint], sizeof m);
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
        if (timer <= 0.0f || effect < 0) {
            timer = 0.0f;
            effect = -1;
            if (instance != -1 && gCharacterDrawServices.effectRelease)
                gCharacterDrawServices.effectRelease(instance);
            instance = -1;
            continue;
        }
        if (gCharacterDrawServices.effectStartOrMove)
            instance = gCharacterDrawServices.effectStartOrMove(effect, instance, m);
    }
}

void DrawNumberLabel(CharacterInstance* c)
{
    const CharVariation* v = c->typeBlock.variation;
    const CharacterParams* params = Params(c);
    if (!v || !(v->named & 0x80) || !(c->typeBlock.flags3804 & 0x20) || !params)
        return;
    const float* joint = Joint(c, params->labelLocator);
    if (!joint || !gCharacterDrawServices.drawLabel)
        return;
    char text[12];
    Character_FormatNumberLabel(c->number, text, sizeof text);
    float m[16];
    std::memcpy(m, joint, sizeof m);
    RyMtxPreRotateY(m, 0x8000);
    gCharacterDrawServices.drawLabel(text, m, 0.2f, 0xFFFFFFFFu);
}

void DrawFrozenBlock(CharacterInstance* c)
{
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
    m[12] += shake * RyCosAngle(c->yaw);
    m[14] -= shake * RySinAngle(c->yaw);
    if (!c->noFrozenBlock)
        DrawThing(kThingIceBlock, m);
    if (gCharacterDrawServices.playSound)
        gCharacterDrawServices.playSound(kSoundIceBlock, c->centre);
}

} // namespace

void Character_FormatNumberLabel(int32_t number, char* text, int32_t size)
{
    std::snprintf(text, static_cast<size_t>(size), number < 10 ? "0%i" : "%i", number);
}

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
        const float u = (gFreezeTime - t) / gThawTime;
        const int32_t angle = 0x4000 + static_cast<int32_t>(u * 32768.0f);
        const float e = 1.0f - (1.0f + RySinAngle(angle)) * 0.5f;
        if (vehicle) {
            scale[0] = 3.5f * e;
            scale[1] = 1.5f * e;
            scale[2] = 3.5f * e;
        } else {
            c->typeBlock.action.keptScale = Math_Approach(c->typeBlock.action.keptScale, u, e);
            scale[0] = scale[1] = scale[2] = c->typeBlock.action.keptScale;
        }
    }
    if (t < 2.0f) {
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
    const bool steers = partner && !(c->riding & 1) && !(params && (params->traits & kTypeDontDrawRider));
    const bool takenOver = FixedAction_Is(c->typeBlock.action.id, gFixedActions.beenTakenOver) ||
                           FixedAction_Is(c->typeBlock.action.id, gFixedActions.mindControl);
    // Items 2 to 4: a steered partner replaces the victim and the carried
    // target; a victim drawn by its attacker replaces the carried target.
    if (steers && !takenOver)
        DrawSteeredPartner(c, partner);
    else if ((steers && takenOver) || !DrawSpecialMoveVictim(c))
        DrawCarriedTarget(c);
    const uint8_t flagByte = RyRenderSetFlagByte(0);
    Character_UpdateLocatorGlow(c, c->mirrorValid, c->typeBlock.glow > 0.0f ? c->typeBlock.glow : 0.0f);
    DrawCartHandle(c);
    Character_DrawItems(c, c->mirrorValid);
    DrawTool(c);
    DrawDisguise(c);
    DrawHeldItem(c);
    if (c->handThing && params)
        DrawThingAtLocator(c, c->handThing, Character_HandLocator(c));
    if (FixedAction_Is(c->typeBlock.action.id, gFixedActions.superCarry) || (c->flags4536 & kCarryThrowRelease))
        SuperCarry_DrawCarried(c);
    DrawBalloon(c);
    if (gCharacterDrawServices.preAttachmentHook)
        gCharacterDrawServices.preAttachmentHook(c);
    Character_DrawCartPassengers(c, c->mirrorValid);
    if (gCharacterDrawServices.postAttachmentHook)
        gCharacterDrawServices.postAttachmentHook(c, JointBuffer(c));
    RyRenderSetFlagByte(flagByte);
    UpdateTimerEffects(c);
    DrawShieldSparkle(c);
    CallCastHook(c);
    DrawDetonators(c);
    if (c->studContainer && c->studContainer->showsMarker)
        HudMarker_Draw(c);
    DrawNumberLabel(c);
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
    for (int k = 0; k < 3; ++k)
        out[12 + k] = position[k] + offset[k];
    out[15] = 1.0f;
}

void Character_CarriedTargetMatrix(uint16_t yaw, const float* position, float radius, float bottom, float top,
                                   float* out)
{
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
    if (!(shield > 0.0f) && !(sparkle > 0.0f))
        return 0.0f;
    // A shield that is still being earned flashes on two frames of four.
    if (shieldHitPoints == 0 && typeShieldPoints != 0 && sparkle > 0.0f)
        return (frame % 4) < 2 ? 1.0f : 0.0f;
    return shield > 0.0f ? shield : 0.0f;
}

float Detonator_PickUpScale(float c, float x, float h, float e, float b)
{
    const float start = h > 1.0f ? h : 1.0f;
    if (!(h < x) || !(start <= c) || !(start < e))
        return 0.0f;
    const float lo = std::min(x, e);
    const float hi = std::min(x, std::max(e, b));
    if (hi <= lo || c >= hi)
        return 0.0f;
    if (c <= lo)
        return 1.0f;
    return 1.0f - (c - lo) / (hi - lo);
}

float Balloon_TurnRate(int32_t loaded258, int32_t loaded259, int32_t loaded260)
{
    if (loaded258)
        return 65536.0f / 0.4f;
    if (!loaded259 && loaded260)
        return 65536.0f / 3.0f;
    return 0.0f;
}

int32_t (*gCharacterPickUpFrames)(CharacterInstance*, float*, float*, float*, float*, float*) = nullptr;

void Character_DrawItems(CharacterInstance* c, int32_t mirror)
{
    CharItemArea* area = Character_ItemArea(c);
    if (!area)
        return;
    const CharacterDrawServices& s = gCharacterDrawServices;
    for (ItemSlot* slot = area->itemList.first; slot; slot = slot->next) {
        if (slot->state == kSlotAway) {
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
        const RyHSpecial object{static_cast<RyGScene*>(type->sceneObject.scene),
                                static_cast<RySpecial*>(type->sceneObject.special)};
        float mirrored[16];
        const bool mirrors =
            mirror && Matrix_MirrorAxis(m, c->mirrorAxis, c->reflectionPlane, kNoCoordinate, mirrored);
        if (object.special) {
            if (s.drawSpecial)
                s.drawSpecial(&object, m);
            else
                RySpecialDraw(&object, m, nullptr);
            if (mirrors) {
                if (s.drawSpecial)
                    s.drawSpecial(&object, mirrored);
                else
                    RySpecialDraw(&object, mirrored, nullptr);
            }
        }
        const int32_t extras = std::min<int32_t>(type->extraCount, 4);
        for (int32_t k = 0; k < extras; ++k)
            if (ThingLoaded(type->extras[k])) {
                DrawThing(type->extras[k], m);
                if (mirrors)
                    DrawThing(type->extras[k], mirrored);
            }
        if (s.itemDrawHook)
            s.itemDrawHook(c, slot, m);
    }
}

void Character_DrawCartPassengers(CharacterInstance* c, int32_t mirror)
{
    if (!c || gCartDriverType < 0 || c->typeId != gCartDriverType || !gCurrentWorld || !gDrawCharTypeAtLocator)
        return;
    MinecartTable* rails = gCurrentWorld->cartTable;
    const int32_t cart = Minecart_FindByCharacter(rails, c);
    if (cart < 0)
        return;
    const CharacterParams* params = Params(c);
    const int32_t locator = params ? params->partnerLocator : -1;
    // The cart and its rider, each with its own animation state, at the
    // driver's partner locator.
    for (int32_t seat = 1; seat >= 0; --seat) {
        const int32_t type = Minecart_GetType(rails, cart, seat);
        void** animation = Minecart_GetAnimController(rails, cart, seat);
        if (type < 0 || !animation || !*animation)
            continue;
        gDrawCharTypeAtLocator(c, type, locator, JointBuffer(c), *animation, mirror, 1.0f);
    }
}

int32_t Item_GlowPeriod(int32_t itemType, float charge, int32_t chargeable, uint8_t byte200, int32_t chargeState,
                        float* period)
{
    const bool glows = (itemType == 110 && charge < 3.0f) ||
                       (chargeable && !(byte200 & 0x2) && (chargeState == 1 || chargeState == 2));
    if (!glows)
        return 0;
    if (charge < 1.0f)
        *period = 0.1f;
    else if (charge < 3.0f || chargeState == 1)
        *period = 0.5f;
    else
        *period = 1.0f;
    return 1;
}

float Item_GlowPulse(float gameTime, float period)
{
    const float phase = std::fmod(gameTime, period) / period;
    return (1.0f + std::sin(6.2831855f * phase)) / 2.0f;
}

int32_t (*gCharacterActionFrames)(CharacterInstance*, float*, float*, float*, float*) = nullptr;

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
    const float start = key0 < 1.0f ? 1.0f : key0;
    const float end = key1 < exitFrame ? key1 : exitFrame;
    if (frame < start)
        return;
    const float s = LocatorObject_Scale(frame, start, end);
    float m[16];
    std::memcpy(m, Joint(c, locator), sizeof m);
    if (normalise)
        for (int row = 0; row < 3; ++row) {
            const float l = std::sqrt(m[row * 4] * m[row * 4] + m[row * 4 + 1] * m[row * 4 + 1] +
                                      m[row * 4 + 2] * m[row * 4 + 2]);
            if (l > 0.0f)
                for (int k = 0; k < 3; ++k)
                    m[row * 4 + k] /= l;
        }
    if (objectSlot == 254 && c->typeBlock.action.angles[1])
        RyMtxPreRotateY(m, c->typeBlock.action.angles[1]);
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k)
            m[row * 4 + k] *= s;
    DrawThing(objectSlot, m);
    if (ThingLoaded(secondSlot))
        DrawThing(secondSlot, m);
    float mirrored[16];
    if (mirror && Matrix_MirrorAxis(m, c->mirrorAxis, c->reflectionPlane, kNoCoordinate, mirrored)) {
        DrawThing(objectSlot, mirrored);
        if (ThingLoaded(secondSlot))
            DrawThing(secondSlot, mirrored);
    }
}
