#include "game/characters/CharacterDraw.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterQueries.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/support/FixedActionIds.h"
#include "game/support/GameMaths.h"
#include "game/support/SuperCarry.h"
#include "gameapi/charsys/CharInst.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/ryrenderstate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

float gFreezeTime = 10.0f;
float gThawTime = 3.0f;

namespace {

constexpr int32_t kThingTool = 11;
constexpr int32_t kThingIceBlock = 91;
constexpr int32_t kSoundIceBlock = 192;
constexpr int32_t kTimerEffectJoint = 7;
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
    const uint32_t mode = (p->flags4548 >> 16) & 3;
    if (mode >= 2)
        return;
    float* joints = p->visible ? nullptr : &p->typeBlock.locators[0][0];
    const uint32_t layers = PartnerLayers(p);
    const int32_t drawn =
        mode == 0 ? CharRecord_DrawModel(p->record, p->animation.instance, m, nullptr, mirror, joints, p, layers, 0,
                                         nullptr)
                  : CharRecord_DrawModelTested(p->record, p->animation.instance, m, nullptr, mirror, joints, p,
                                               layers, 0, nullptr);
    if (drawn)
        p->visible = 1;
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
    if (steers && !FixedAction_Is(c->typeBlock.action.id, gFixedActions.beenTakenOver) &&
        !FixedAction_Is(c->typeBlock.action.id, gFixedActions.mindControl))
        DrawSteeredPartner(c, partner);
    const uint8_t flagByte = RyRenderSetFlagByte(0);
    Character_UpdateLocatorGlow(c, c->mirrorValid, c->typeBlock.glow > 0.0f ? c->typeBlock.glow : 0.0f);
    DrawTool(c);
    if (FixedAction_Is(c->typeBlock.action.id, gFixedActions.superCarry) || (c->flags4536 & kCarryThrowRelease))
        SuperCarry_DrawCarried(c);
    RyRenderSetFlagByte(flagByte);
    UpdateTimerEffects(c);
    DrawNumberLabel(c);
    DrawFrozenBlock(c);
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
    if (objectSlot == 254 && c->typeBlock.action.angles[0])
        RyMtxPreRotateY(m, c->typeBlock.action.angles[0]);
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
