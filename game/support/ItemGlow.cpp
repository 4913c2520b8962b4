/*
 * Draws an item's halo and idle sparkles, and keeps the light of an item held in a slot. Both
 * entry points reach the engine through the hooks in gItemGlow, and test each hook for null before
 * calling it. Item_StepLight starts or moves the light effect and stores its handle in the slot;
 * Item_DrawGlow reads that handle and the slot's lit flag to decide whether the effect goes on or
 * is stopped. An item without a slot can get a halo but no light effect.
 */
#include "game/support/ItemGlow.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterBody.h"
#include "game/hud/GameTimers.h"
#include "game/levels/GameWorld.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemTypes.h"
#include "game/support/GameAngles.h"
#include "game/support/Sparkles.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryrandom.h"

#include <algorithm>
#include <cstring>

// The play clock, the cutscene state and the characters' locators are the
// game's own; tests put their own in.
ItemGlowServices gItemGlow = [] {
    ItemGlowServices s;
    s.clock = [] { return gGameTimers.play.time; };
    s.inCutscene = []() -> int32_t { return gCutscenePlaying != 0; };
    s.locatorMatrix = [](const CharacterInstance* c, int32_t locator, float out[16]) -> int32_t {
        // On 0 the output matrix is left unwritten, so the caller has to supply its own.
        if (!Character_HasLocator(c, locator))
            return 0;
        std::memcpy(out, c->typeBlock.locators[locator], 16 * sizeof(float));
        return 1;
    };
    return s;
}();

namespace {

const ItemGlowServices& S() { return gItemGlow; }

void StopEffects(ItemSlot* slot)
{
    if (slot && S().stopEffects)
        S().stopEffects(slot);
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
    const float clock = s.clock ? s.clock() : 0.0f;
    const uint32_t angle = ItemGlow_HaloAngle(static_cast<uint32_t>(seed), clock);
    float turn[16];
    Identity(turn);
    const float sn = Angle_Sin16(angle), cs = Angle_Cos16(angle);
    turn[0] = cs, turn[1] = sn, turn[4] = -sn, turn[5] = cs;
    float camera[16];
    Identity(camera);
    if (s.cameraRotation)
        s.cameraRotation(camera);
    // Only the camera's rotation may enter the product; the position is written in afterwards from
    // the item's matrix.
    camera[12] = camera[13] = camera[14] = 0.0f;
    float out[16];
    RyMtxMul(out, turn, camera);
    out[12] = matrix[12], out[13] = matrix[13], out[14] = matrix[14];
    if (s.drawHalo)
        s.drawHalo(s.glowObject, out);
}

int32_t DerivedSeed(const GizItem* item, const CharacterInstance* character, const float* matrix)
{
    // The addresses serve only as a number that differs between items. The mask keeps the result
    // from going negative, since a negative seed means "derive one".
    const uintptr_t sum = reinterpret_cast<uintptr_t>(item) + reinterpret_cast<uintptr_t>(character) +
                          reinterpret_cast<uintptr_t>(matrix);
    return static_cast<int32_t>((sum / 16) & 0x7FFFFFFF);
}

} // namespace

void Item_DrawGlow(CharacterInstance* character, ItemSlot* slot, GizItem* item, const ItemType* type,
                   const float* matrix, int32_t seed)
{
    const ItemGlowServices& s = S();
    GizItem* it = slot ? slot->item : item;
    // The item's own type wins over the type passed in, which is the fallback for a missing item
    // or an item without a type.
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
    // Stays false unless the slot has a running effect and is still lit; every other path through
    // here stops the slot's effects.
    bool keep = false;
    if (slot || !(t->glowFlags & kItemGlowsLying)) {
        if ((t->lightFlags & kItemLightFollowsTip) && slot && slot->lightEffect >= 0 && slot->effectPower > 0.0f &&
            s.moveToWandTip)
            s.moveToWandTip(slot->lightEffect, character);
        if ((t->lightFlags & kItemLight) && slot && slot->lightEffect >= 0 && (slot->lightFlags & kSlotLightLit))
            keep = true;
    }
    const bool drawing = !(it && (it->drawFlags & kGizItemNoGlow)) && (!s.drawingAllowed || s.drawingAllowed());
    // The halo is for items outside a slot. One that has an owner also needs ownerPlaced to be set
    // and to agree.
    if (!slot && (t->glowFlags & kItemGlowsLying) && (!owner || (s.ownerPlaced && s.ownerPlaced(owner))) &&
        drawing && s.glowObject >= 0) {
        if (seed < 0)
            seed = DerivedSeed(item, character, matrix);
        DrawHalo(matrix, seed);
    }
    // A non-null owner implies a non-null item, so the radius can be read here. With no playerUses
    // hook the item counts as unused and sparkles.
    if (owner && (t->lightFlags & kItemSparklesUnused) && !(s.playerUses && s.playerUses(it))) {
        const float r = it->radius;
        const float at[3] = {matrix[12], matrix[13], matrix[14]};
        Sparkles_Burst(at, r, r + 0.1f, 3.0f, 0);
    }
    if (!keep)
        StopEffects(slot);
}

uint32_t ItemLight_Colour(int32_t seed)
{
    // The double remainder brings negative seeds into 0..3 as well: -1 gives 3, so k is 0.75, red
    // 202 and the other two channels 152, or 0xFFCA9898.
    const float k = static_cast<float>(((seed % 4) + 4) % 4) * 0.25f;
    const uint32_t red = static_cast<uint32_t>(180.0f + 30.0f * k) & 0xFF;
    const uint32_t rest = static_cast<uint32_t>(100.0f + 70.0f * k) & 0xFF;
    return 0xFF000000u + red * 0x10000u + rest * 0x101u;
}

void Item_StepLight(CharacterInstance* character, ItemSlot* slot, GizItem* item, const ItemType* type, float power,
                    int32_t seed, int32_t update)
{
    ItemGlowServices& s = gItemGlow;
    // Without an update the call only marks the item as player-owned; the light is untouched.
    if (!update) {
        if (item && item->owner && s.ownerUsedByPlayer && s.ownerUsedByPlayer(item->owner))
            item->drawFlags |= kGizItemPlayerOwned;
        return;
    }
    if (!type || !(type->lightFlags & kItemLight))
        return;
    if (item && item->owner) {
        if (item->fadeTime > 8.0f && item->fade[0] > 1.0f && item->timedLight) {
            item->fade[0] = item->fade[1] = 1.0f;
            item->lightTimer = 0.0f;
            item->lightFlags &= ~(kSlotLightLit | kSlotLightPaused);
        }
        // The owner's level can only lower the power; zero or less sets no limit.
        const float level = s.ownerLightLevel ? s.ownerLightLevel(item->owner) : 0.0f;
        if (level > 0.0f)
            power = std::min(power, level);
    }
    if (power >= 2.0f)
        RyRandFloatSeeded(&s.flickerState);
    if (!character || !slot) {
        if (slot && (!item || (item->flags & kGizmoActive)))
            slot->lightFlags &= ~kSlotLightOn;
        return;
    }
    // Any of these clears the on flag before a light is added or the effect is moved.
    if ((slot->lightFlags & kSlotLightPaused) || !(slot->lightFlags & kSlotLightLit) || !slot->lightAnimation ||
        (s.inCutscene && s.inCutscene())) {
        slot->lightFlags &= ~kSlotLightOn;
        return;
    }
    float locator[16];
    const bool atLocator = s.locatorMatrix && s.locatorMatrix(character, type->lightLocator, locator);
    // Without the locator the light sits at the character's centre, unrotated.
    if (!atLocator) {
        Identity(locator);
        locator[12] = character->centre[0];
        locator[13] = character->centre[1];
        locator[14] = character->centre[2];
    }
    const float point[3] = {locator[12], locator[13], locator[14]};
    if (s.addLight)
        s.addLight(point, 0.6f, ItemLight_Colour(seed));
    // The old handle goes in and the returned one replaces it, so the next step carries on with
    // the same slot entry.
    if (s.startOrMoveEffect)
        slot->lightEffect = s.startOrMoveEffect(s.wandLightEffect, slot->lightEffect, locator, type->tipOffset);
    slot->lightFlags |= kSlotLightEffectActive;
}
