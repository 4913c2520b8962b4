/*
 * Draws the halo of a lying item, sparkles on certain owned items that no player uses, and runs
 * the light of a lit item in a character's slot. Item_StepLight adds a dynamic light to the
 * level's pool and keeps its placed effect's handle in slot->lightEffect. Item_DrawGlow reads that
 * handle to move the effect to the wand tip, and stops the slot's effects once the slot is no
 * longer lit. Both read gItemGlow, whose -1 defaults turn the halo and the effect off.
 * Item_GlowPeriod and Item_GlowPulse are plain arithmetic, the first supplying the second's
 * period.
 */
#include "game/items/ItemGlow.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterBody.h"
#include "game/hud/GameTimers.h"
#include "game/levels/GameWorld.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/gizmos/GizmoUse.h"
#include "game/levels/LevelVfx.h"
#include "game/levels/SpecialNames.h"
#include "game/levels/LevelLightPool.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/ryview.h"
#include "game/basics/GameAngles.h"
#include "game/gizmos/Sparkles.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryrandom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

VfxThing* LevelEffects()
{
    const WorldInfo* world = gCurrentWorld;
    return world && world->container ? world->container->vfxThing : nullptr;
}

// The tip of the character's current item: the type's tip offset at its light
// locator, or the character's centre without that locator.
void WandTip(CharacterInstance* c, float out[3])
{
    // The centre goes in first, so the early return below still leaves a usable point.
    std::memcpy(out, c->centre, 3 * sizeof(float));
    const CharItemArea* a = Character_ItemArea(c);
    const ItemType* t = a && a->current && a->current->item ? a->current->item->type : nullptr;
    if (!t || !Character_HasLocator(c, t->lightLocator))
        return;
    const float* m = c->typeBlock.locators[t->lightLocator];
    // Elements 12 to 14 hold the locator's position and its axes start at 0, 4 and 8, so the tip
    // offset turns with the locator.
    for (int k = 0; k < 3; ++k)
        out[k] = m[12] + t->tipOffset[0] * m[k] + t->tipOffset[1] * m[4 + k] + t->tipOffset[2] * m[8 + k];
}

// The camera's orientation in the world: the drawn view's inverse without its translation.
void CameraRotation(float out[16])
{
    const int32_t view = ryCurrentView >= 0 && ryCurrentView < RY_VIEW_COUNT ? ryCurrentView : 0;
    RyMtxInvertRigid(out, ryViewTable[view].view);
    out[12] = out[13] = out[14] = 0.0f;
    out[15] = 1.0f;
}

} // namespace

ItemGlowServices gItemGlow;

namespace {

// The effect follows the character's wand tip.
void MoveToWandTip(int32_t effect, CharacterInstance* c)
{
    float tip[3];
    WandTip(c, tip);
    LevelVfx_MoveTo(effect, tip);
}

// The halo is an object of the permanent scene, drawn where the matrix puts it.
void DrawHaloObject(int32_t object, const float matrix[16])
{
    RyHSpecial h{};
    if (!gPermanentScenes[0])
        return;
    RySpecialFromIndex(&h, gPermanentScenes[0], object);
    if (RySpecialIsValid(&h))
        RySpecialDraw(&h, matrix, nullptr);
}

void AddLight(const float point[3], float radius, uint32_t colour)
{
    if (gCurrentWorld && gCurrentWorld->lightPool)
        DynamicLights_Add(gCurrentWorld->lightPool, point, radius, colour);
}

// The effect follows the matrix moved along its own axes by the offset.
int32_t StartOrMoveEffect(int32_t effect, int32_t handle, const float matrix[16], const float offset[3])
{
    VfxThing* effects = LevelEffects();
    // Without an effect store or a configured effect the old handle goes back unchanged, so the
    // caller can store the result either way.
    if (!effects || effect < 0)
        return handle;
    float m[16];
    std::memcpy(m, matrix, sizeof m);
    for (int k = 0; k < 3; ++k)
        m[12 + k] += offset[0] * matrix[k] + offset[1] * matrix[4 + k] + offset[2] * matrix[8 + k];
    Vfx_StartOrMove(effects, &handle, effect, m);
    return handle;
}

} // namespace

namespace {

const ItemGlowServices& S() { return gItemGlow; }

void StopEffects(ItemSlot* slot)
{
    if (slot)
        ItemSlot_StopEffects(slot);
}

// The character's locator matrix for the slot; false when it has none.
bool LocatorMatrix(const CharacterInstance* c, int32_t locator, float out[16])
{
    if (!Character_HasLocator(c, locator))
        return false;
    std::memcpy(out, c->typeBlock.locators[locator], 16 * sizeof(float));
    return true;
}

void Identity(float m[16])
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// The halo's matrix: its own turn about Z, then the camera's rotation, at the item.
void DrawHalo(const float* matrix, int32_t seed)
{
    const ItemGlowServices& s = S();
    // The halo turns with the play clock.
    const float clock = gGameTimers.play.time;
    const uint32_t angle = ItemGlow_HaloAngle(static_cast<uint32_t>(seed), clock);
    float turn[16];
    Identity(turn);
    const float sn = Angle_Sin16(angle), cs = Angle_Cos16(angle);
    turn[0] = cs, turn[1] = sn, turn[4] = -sn, turn[5] = cs;
    float camera[16];
    Identity(camera);
    CameraRotation(camera);
    camera[12] = camera[13] = camera[14] = 0.0f;
    float out[16];
    RyMtxMul(out, turn, camera);
    // The position is written after the product, and only elements 12 to 14 of the item's matrix
    // are used, so the item's own orientation has no effect on the halo.
    out[12] = matrix[12], out[13] = matrix[13], out[14] = matrix[14];
    DrawHaloObject(s.glowObject, out);
}

int32_t DerivedSeed(const GizItem* item, const CharacterInstance* character, const float* matrix)
{
    // The mask clears the sign bit, so the result is never negative: a sum of 0x1230 gives 0x123,
    // or 291. The seed holds only while all three addresses do, so a caller that moves its matrix
    // between frames makes the halo jump.
    const uintptr_t sum = reinterpret_cast<uintptr_t>(item) + reinterpret_cast<uintptr_t>(character) +
                          reinterpret_cast<uintptr_t>(matrix);
    return static_cast<int32_t>((sum / 16) & 0x7FFFFFFF);
}

} // namespace

void Item_DrawGlow(CharacterInstance* character, ItemSlot* slot, GizItem* item, const ItemType* type,
                   const float* matrix, int32_t seed)
{
    const ItemGlowServices& s = S();
    // With a slot the item argument is ignored, even when the slot is empty.
    GizItem* it = slot ? slot->item : item;
    const ItemType* t = it && it->type ? it->type : type;
    if (!t || !matrix) {
        StopEffects(slot);
        return;
    }
    if (it && (it->placementFlags & kGizItemPlacedHidden)) {
        StopEffects(slot);
        return;
    }
    CharacterInstance* owner = it ? it->owner : nullptr;
    bool keep = false;
    if (slot || !(t->glowFlags & kItemGlowsLying)) {
        // Following the tip needs no lit flag, while keep does: an unlit slot's effect is moved
        // here and then stopped at the end.
        if ((t->lightFlags & kItemLightFollowsTip) && slot && slot->lightEffect >= 0 && slot->effectPower > 0.0f)
            MoveToWandTip(slot->lightEffect, character);
        if ((t->lightFlags & kItemLight) && slot && slot->lightEffect >= 0 && (slot->lightFlags & kSlotLightLit))
            keep = true;
    }
    // Drawing is always allowed; owners keep no placed state, so owned lying items draw no halo.
    const bool drawing = !(it && (it->drawFlags & kGizItemNoGlow));
    if (!slot && (t->glowFlags & kItemGlowsLying) && !owner && drawing && s.glowObject >= 0) {
        if (seed < 0)
            seed = DerivedSeed(item, character, matrix);
        DrawHalo(matrix, seed);
    }
    // A player using the item uses it as kind 3.
    if (owner && (t->lightFlags & kItemSparklesUnused) && !Player_FindUsingGizmo(3, it, -1)) {
        const float r = it->radius;
        const float at[3] = {matrix[12], matrix[13], matrix[14]};
        Sparkles_Burst(at, r, r + 0.1f, 3.0f, 0);
    }
    if (!keep)
        StopEffects(slot);
}

uint32_t ItemLight_Colour(int32_t seed)
{
    // Adding 4 before the second remainder brings negative seeds into 0 to 3: -1 gives 3, so k is
    // 0.75, red 202 and rest 152, both with their fraction cut off. Red lands in bits 16 to 23,
    // and the multiplication by 0x101 puts rest in both lower bytes.
    const float k = static_cast<float>(((seed % 4) + 4) % 4) * 0.25f;
    const uint32_t red = static_cast<uint32_t>(180.0f + 30.0f * k) & 0xFF;
    const uint32_t rest = static_cast<uint32_t>(100.0f + 70.0f * k) & 0xFF;
    return 0xFF000000u + red * 0x10000u + rest * 0x101u;
}

void Item_StepLight(CharacterInstance* character, ItemSlot* slot, GizItem* item, const ItemType* type, float power,
                    int32_t seed, int32_t update)
{
    ItemGlowServices& s = gItemGlow;
    // The players keep no used-object record, so no owned item is marked as a player's.
    if (!update)
        return;
    if (!type || !(type->lightFlags & kItemLight))
        return;
    // This comes before the slot checks, so it also runs without a character or slot. All three
    // conditions must hold: a fadeTime of 8.5 with fade[0] at 1.5 and timedLight set resets the
    // item, exactly 8.0 does not.
    if (item && item->owner) {
        if (item->fadeTime > 8.0f && item->fade[0] > 1.0f && item->timedLight) {
            item->fade[0] = item->fade[1] = 1.0f;
            item->lightTimer = 0.0f;
            item->lightFlags &= ~(kSlotLightLit | kSlotLightPaused);
        }
        // Owners keep no light level of their own: the power stays.
    }
    if (power >= 2.0f)
        RyRandFloatSeeded(&s.flickerState);
    if (!character || !slot) {
        if (slot && (!item || (item->flags & kGizmoActive)))
            slot->lightFlags &= ~kSlotLightOn;
        return;
    }
    // One of these conditions is enough to leave without adding a light in this call; the placed
    // effect is not stopped here.
    if ((slot->lightFlags & kSlotLightPaused) || !(slot->lightFlags & kSlotLightLit) || !slot->lightAnimation ||
        gCutscenePlaying) {
        slot->lightFlags &= ~kSlotLightOn;
        return;
    }
    float locator[16];
    const bool atLocator = LocatorMatrix(character, type->lightLocator, locator);
    // The identity axes make the tip offset below run along the world axes from the character's
    // centre.
    if (!atLocator) {
        Identity(locator);
        locator[12] = character->centre[0];
        locator[13] = character->centre[1];
        locator[14] = character->centre[2];
    }
    // The dynamic light sits at the locator itself, while the effect is shifted by the tip offset.
    const float point[3] = {locator[12], locator[13], locator[14]};
    AddLight(point, 0.6f, ItemLight_Colour(seed));
    slot->lightEffect = StartOrMoveEffect(s.wandLightEffect, slot->lightEffect, locator, type->tipOffset);
    slot->lightFlags |= kSlotLightEffectActive;
}

int32_t Item_GlowPeriod(int32_t itemType, float charge, int32_t chargeable, uint8_t byte200, int32_t chargeState,
                        float* period)
{
    // Charge 3.0 is already too much for type 110, while a chargeable type glows at any charge in
    // state 1 or 2 unless bit 0x2 of byte200 is set.
    const bool glows = (itemType == 110 && charge < 3.0f) ||
                       (chargeable && !(byte200 & 0x2) && (chargeState == 1 || chargeState == 2));
    // The period is left unwritten here, so callers must check the result first.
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
    // The period must not be zero, because fmod would yield NaN. At time 0.25 with period 1.0 the
    // phase is 0.25, the sine 1 and the pulse 1; at 0.75 the pulse is 0.
    const float phase = std::fmod(gameTime, period) / period;
    return (1.0f + std::sin(6.2831855f * phase)) / 2.0f;
}
