/*
 * Plays an item type's break effects, draws an item with its type's extras, and puts bracket
 * glyphs and pulsing markers at world points. The effect and draw paths take a 16-float matrix,
 * while the marker paths take a bare position and a size or strength. Nothing is kept between
 * calls here: brackets read the shared hooks and panel layout, and the pulse is worked out afresh
 * from the play clock.
 */
#include "game/items/ItemEffects.h"
#include "gameapi/gui/GUITextPrint.h"

#include "game/gizmos/GizmoBlowUp.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryscenelitdraw.h"
#include "game/hud/GameTimers.h"
#include "game/hud/Panel.h"
#include "game/hud/WorldText.h"

#include <cmath>

ItemDrawHooks gItemDrawHooks;

namespace {
// The marker glyph as world text of this frame only: kind, layer and alpha.
void AddMarker(const float* position, int32_t kind, int32_t layer, int32_t alpha)
{
    WorldTextRequest r;
    r.text = "\xC2\xA3";
    r.position = position;
    r.flags = kWTWorldPosition | kWTOneFrame;
    r.category = static_cast<uint8_t>(kind);
    r.style = static_cast<uint8_t>(layer);
    // Clamped before narrowing, since a plain cast to eight bits would wrap 256 round to 0 and
    // make the brightest marker vanish.
    r.colour[3] = static_cast<uint8_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    WorldText_Add(&r);
}
} // namespace

void GizItem_PlayTypeEffects(GizItem* item, const ItemType* type, const float* matrix)
{
    // An item's own type replaces the argument even when it is null, so an item without a type
    // plays nothing, not even its breakable's effects.
    if (item)
        type = item->type;
    if (!type || !matrix)
        return;
    // Elements 12 to 14 hold the translation; the effects get this point only, not the matrix's
    // rotation.
    const float* at = matrix + 12;
    if (item && item->breakable) {
        BlowUp_PlayEffectsAt(item->breakable->data, at, false);
        return;
    }
    // Slot 0 of the two lists decides: with both empty the default effect plays and later slots
    // are not looked at.
    if (type->groundDebris[0] == kItemNone && type->timedDebris[0] == kItemNone) {
        BlowUp_PlayDefaultEffectAt(at);
        return;
    }
    for (int k = 0; k < 3; ++k) {
        if (type->groundDebris[k] != kItemNone) {
            // The handle is dropped after the start, so this code cannot stop or move the emitter
            // later.
            int16_t handle = -1;
            Particles_StartEmitterAt(&handle, type->groundDebris[k], at, 1);
        }
        if (type->timedDebris[k] != kItemNone)
            TimedFx_Start(type->timedDebris[k], at, 0);
    }
}

void GizItem_DrawAt(GizItem* item, const float* matrix)
{
    if (!item || !matrix)
        return;
    // The item's own special is drawn lit; its type's extras are the level's scene objects by string index.
    if (item->special && item->special->object)
        SceneInstance_DrawLit(&item->special->object->drawn, matrix, 0, nullptr, nullptr);
    const ItemType* t = item->type;
    // The limit of 4 holds even if extraCount is larger, and a null type ends the loop at once.
    for (int32_t k = 0; t && k < t->extraCount && k < 4; ++k)
        if (const RyHSpecial* extra = World_SceneObject(gCurrentWorld, t->extras[k]))
            RySpecialDraw(extra, matrix, nullptr);
}

namespace {

// A glyph text at a world point with a scale and a colour (r, g, b, a).
void DrawGlyph(const char* text, const float* p, float scale, const uint8_t* colour)
{
    GUIText_PrintAlpha(text, p[0], p[1], p[2], scale, scale, scale, 0, colour[0], colour[1], colour[2], colour[3]);
}

} // namespace

void ItemMarker_DrawBrackets(void*, const uint8_t* colour, const float* position, float size)
{
    const ItemDrawHooks& h = gItemDrawHooks;
    if (!colour || !position)
        return;
    // The narrow view layout packs the brackets closer.
    const float k = gPanelLayout.narrow ? 0.1275f : 0.15f;
    // At size 2 the brackets sit 0.3 either side, or 0.255 in the narrow layout.
    const float left[3] = {position[0] - k * size, position[1], position[2]};
    const float right[3] = {position[0] + k * size, position[1], position[2]};
    DrawGlyph("<", left, size, colour);
    DrawGlyph(">", right, size, colour);
    if (!h.verticalBrackets)
        return;
    const float up[3] = {position[0], position[1] + 0.18f * size, position[2]};
    const float down[3] = {position[0], position[1] - 0.18f * size, position[2]};
    DrawGlyph(h.above ? h.above : "", up, size, colour);
    DrawGlyph(h.below ? h.below : "", down, size, colour);
}

void ItemMarker_AddPulse(const float* position, float strength)
{
    if (!position)
        return;
    // Item effects pulse with the play clock.
    const float time = gGameTimers.play.time;
    // Swings between 64 and 128: at 0.125 s the sine peaks, giving 128, and strength 0.5 makes
    // that 64. Strengths of 2 and up can pass 255, which AddMarker then caps.
    int32_t alpha = static_cast<int32_t>(std::sin(time * (6.2831853f / 0.5f)) * 32.0f + 96.0f);
    alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    AddMarker(position, 135, 4, static_cast<int32_t>(static_cast<float>(alpha) * strength));
}
