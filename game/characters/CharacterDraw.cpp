/*
 * Draws the game's characters, either one at a time or in passes over the instance table. A pass
 * filters characters by state, group and depth along the view; the per-character step then settles
 * visibility, fade and lighting before drawing the model with its optional mirror image. A
 * successful model draw leads to a blob shadow being queued and to the extras being drawn. The
 * character's visible flag ties the steps together: it is raised here by a draw, and passed on to
 * the controller.
 */
#include "game/characters/CharacterDraw.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/PlayerDropIn.h"

#include "game/characters/Riders.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterQueries.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/levels/GameWorld.h"
#include "game/levels/CharacterLightingApply.h"
#include "game/characters/CharacterTint.h"
#include "game/actions/SpecialMoves.h"
#include "game/levels/Terrain.h"
#include "game/gizmos/GizmoPainting.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "gameapi/charsys/CharAttachmentInst.h"
#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharInstance.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/framework/RenderFlag.h"
#include "gameapi/levels/ResourceRefAccessors.h"
#include "ry2api/rycore/rygroundlight.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/rybillboards.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryscene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

// Type id whose characters are drawn with the non-players when a level splits its passes; a
// negative value selects no type.
int16_t gSplitPassCastId = -1;
int32_t gCharacterExtrasOn = 1;

namespace {

constexpr uint32_t kGroundMatrixValid = 0x2000000; // +4536 bit 25
constexpr uint32_t kDrawnWithExtras = 0x4000000;   // +4536 bit 26
constexpr uint32_t kZoneCulled = 0x40000000;       // +4532 bit 30
constexpr uint32_t kNoShadow = 0x4;                // +4540 bit 2
constexpr uint32_t kComplexShadow = 0x10000;       // list entry class flag
constexpr uint32_t kVictimDrawnByAttacker = 0x20000000;

bool IsAction(const CharacterInstance* c, int16_t fixed)
{
    return FixedAction_Is(c->typeBlock.action.id, fixed);
}

// Zero without a loaded level, which makes the shadow code below queue nothing.
uint8_t LevelShadowAlpha()
{
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    return level ? level->blobShadowAlpha : 0;
}

const CharacterParams* Params(const CharacterInstance* c)
{
    return c && c->entry ? c->entry->params : nullptr;
}

bool ComplexShadow(const CharacterInstance* c)
{
    return c && c->entry && (c->entry->kindFlags & kComplexShadow);
}

} // namespace

// Sets the ground light for one character, or puts back a fixed default when given null. Callers
// pair the two: set it before the draw, then call again with null so later drawing doesn't keep
// this character's height. The range depends on the area in both cases, 150 with the vehicle flag
// and 30 otherwise.
void Character_SetGroundLight(CharacterInstance* character)
{
    const float range = gVehicleAreaFlag ? 150.0f : 30.0f;
    if (!character) {
        const float reset[3] = {0.0f, -6.25f, 0.0f};
        RySetGroundLight(reset, 0x17000000u, range, range);
        return;
    }
    const float v[3] = {65536.0f, character->centre[1], character->groundHeight - 0.1f};
    RySetGroundLight(v, 0x17000000u, range, range);
}

void Character_UpdateLocatorGlow(CharacterInstance*, int32_t, float) {}

// Queues a flat billboard shadow at the position held in the ground matrix. A null matrix, the
// no-shadow bit, a ghost type or the complex shadow class each rule it out, the last because such
// characters are lit through the ground light instead.
void Character_QueueModelShadow(CharacterInstance* c, const float* shadow)
{
    if (!c || !shadow || (c->sched & kNoShadow) || ComplexShadow(c))
        return;
    const CharacterParams* p = Params(c);
    if (p && (p->traits & kTypeGhost))
        return;
    // The level's alpha acts as a switch as well as a default: at zero there is no blob shadow,
    // even for a character with its own alpha.
    const uint8_t levelAlpha = LevelShadowAlpha();
    if (!levelAlpha || !(c->distanceFade > 0.0f) || !(c->shadowAlphaFactor > 0.0f))
        return;
    // The terrain-type table's flag bit 0 (a killing terrain) also means no blob shadow.
    if (c->groundProbes[0] != -1.0f && c->terrain < kLayerCount && (gLayers[c->terrain].flags & kTerrainKill))
        return;
    // A size of 99 or more means none was given, so the entry's radius is used instead.
    float size = p ? p->blobShadowSize : 99.0f;
    if (size >= 99.0f)
        size = c->entry ? c->entry->radius : 0.0f;
    const float drop = Player_JoinScale(c);
    size *= drop * c->scale;
    // 255 in the parameters stands for the level's value. With a level alpha of 200, a distance
    // fade of 0.5 and a shadow factor of 1, the billboard gets 100.
    const uint8_t alphaByte = (!p || p->blobShadowAlpha == 255) ? levelAlpha : p->blobShadowAlpha;
    const float alpha = static_cast<float>(alphaByte) * c->distanceFade * c->shadowAlphaFactor;
    if (!(size > 0.0f) || alpha <= 0.0f)
        return;
    const float at[3] = {shadow[12], shadow[13], shadow[14]};
    RyBillboardAdd(at, size, static_cast<uint16_t>(alpha), c->slopeAngles[0], 0, c->slopeAngles[1]);
}

// Draws the instance at the matrix and, when there is one, again at the mirror matrix. The result
// is nonzero if either draw succeeded, so a character seen only in its reflection still counts as
// drawn. A zero layer mask leaves the instance's own mask untouched.
int32_t CharRecord_DrawInstance(CharRecord*, CharInst* instance, const float* matrix, const float* mirror, float*,
                                uint32_t layerMask, const float* alpha)
{
    // The character's visible layers are the instance's; a change is
    // evaluated by the next frame's pose, as the instance's own triggers are.
    if (instance && layerMask)
        instance->layerMask = layerMask;
    int32_t drawn = CharInst_DrawIfAny(instance, matrix, nullptr, alpha);
    if (mirror && CharInst_DrawIfAny(instance, mirror, nullptr, alpha))
        drawn = 1;
    return drawn;
}

namespace {

// A shrunken drag bomb: the level's shrink object at the matrices, and the
// model at half size; false for any other type or without the object.
bool ShrinkDragBomb(const CharacterInstance* c, const float* matrix, const float* mirror, float* half,
                    float* halfMirror)
{
    const CharacterParams* p = c && c->entry ? c->entry->params : nullptr;
    const RyHSpecial* object = gCurrentWorld ? gCurrentWorld->shrinkObject : nullptr;
    if (!p || !(p->traits & kTypeDragBomb) || !object || !gCharacterServices.shrinkActive ||
        !gCharacterServices.shrinkActive())
        return false;
    RySpecialDraw(object, matrix, nullptr);
    if (mirror) {
        RyRndrBeginOverride(0);
        RySpecialDraw(object, mirror, nullptr);
        RyRndrEndOverride();
    }
    for (int32_t pass = 0; pass < 2; ++pass) {
        const float* from = pass ? mirror : matrix;
        float* to = pass ? halfMirror : half;
        if (!from)
            continue;
        std::memcpy(to, from, 16 * sizeof(float));
        // Scales the three axis rows and skips the fourth column and the translation, so the model
        // halves about its own origin and stays in place.
        for (int32_t i = 0; i < 12; ++i)
            if (i % 4 != 3)
                to[i] *= 0.5f;
    }
    return true;
}

} // namespace

// Main route for a character's model: swaps in the half-size matrices for a shrunken drag bomb,
// sets the ground light if needed, draws, then queues the blob shadow.
int32_t CharRecord_DrawModel(CharRecord* record, CharInst* instance, const float* matrix, const float* shadow,
                             const float* mirror, float* joints, CharacterInstance* character, uint32_t layerMask,
                             int32_t, const float* alpha)
{
    // These must stay at function scope, since the matrix pointers may refer to them until the
    // draw is over.
    float half[16], halfMirror[16];
    if (matrix && ShrinkDragBomb(character, matrix, mirror, half, halfMirror)) {
        matrix = half;
        if (mirror)
            mirror = halfMirror;
    }
    bool lightSet = false;
    if (record && record->definition && ModelRef_GetInstance(&record->definition->model)) {
        if (ComplexShadow(character) && mirror) {
            Character_SetGroundLight(character);
            lightSet = true;
        }
    }
    // The character table has no draw hook of its own: the model is drawn as it is.
    const uint8_t flagByte = RyRenderSetFlagByte(0);
    const int32_t drawn = CharRecord_DrawInstance(record, instance, matrix, mirror, joints, layerMask, alpha);
    // Restores the value handed back by the earlier set, so the zero applies to this draw alone.
    RyRenderSetFlagByte(flagByte);
    if (drawn && character)
        Character_QueueModelShadow(character, shadow);
    if (lightSet)
        Character_SetGroundLight(nullptr);
    return drawn;
}

int32_t Character_DrawModel(CharRecord* record, CharInst* instance, const float* matrix, const float* shadow,
                            const float* mirror, float* joints, CharacterInstance* character, uint32_t layerMask,
                            int32_t flags, const float* alpha)
{
    return CharRecord_DrawModel(record, instance, matrix, shadow, mirror, joints, character, layerMask, flags,
                                alpha);
}

// Forwards exactly as the function above does; any fading comes from the alpha pointer, where null
// means none is supplied.
int32_t Character_DrawModelFaded(CharRecord* record, CharInst* instance, const float* matrix, const float* shadow,
                                 const float* mirror, float* joints, CharacterInstance* character,
                                 uint32_t layerMask, int32_t flags, const float* alpha)
{
    return CharRecord_DrawModel(record, instance, matrix, shadow, mirror, joints, character, layerMask, flags,
                                alpha);
}

// Unlike the other draw functions, this returns the result of a view test on the model's bounding
// box and not whether anything was drawn. A record without bounds counts as in view. The side flag
// bit is held just for the draw, so an early return added in between would leave it set.
int32_t CharRecord_DrawModelTested(CharRecord* record, CharInst* instance, const float* matrix, const float* shadow,
                                   const float* mirror, float* joints, CharacterInstance* character,
                                   uint32_t layerMask, int32_t, const float* alpha)
{
    if (character)
        character->sideFlags |= 0x20000u;
    const int32_t drawn = CharRecord_DrawInstance(record, instance, matrix, mirror, joints, layerMask, alpha);
    if (!drawn) {
        // With nothing drawn, the locators the definition has are all given the model's
        // orientation at the capsule's foot, so code reading them finds a place near the
        // character. The joints buffer needs room for 16 matrices.
        if (character && !character->visible && joints && character->riding == 0) {
            float copy[16];
            std::memcpy(copy, character->model, sizeof copy);
            // Distance from the centre down to the foot: a capsule from 0 to 2 at scale 1.5 gives
            // 1.5.
            const float lower = (character->capsuleBottom + character->capsuleTop) * character->scale / 2.0f;
            copy[12] = character->centre[0];
            copy[13] = character->centre[1] - lower;
            copy[14] = character->centre[2];
            for (int32_t l = 0; l < 16; ++l)
                if (CharDef_HasLocator(record ? record->definition : nullptr, l))
                    std::memcpy(joints + l * 16, copy, sizeof copy);
        }
    } else if (character) {
        Character_QueueModelShadow(character, shadow);
    }
    if (character)
        character->sideFlags &= ~0x20000u;
    float min[4] = {}, max[4] = {};
    if (!CharRecord_ModelBounds(record, min, max))
        return 1;
    return RyViewCullBox(min, max, matrix, 0.0f) != 0 ? 1 : 0;
}

// ---- the passes -------------------------------------------------------------

namespace {

void DrawOne(CharacterInstance* c, bool inPass)
{
    CharInst* inst = c->animation.instance;
    if (inst)
        inst->noShadow = (c->sched & kNoShadow) ? 1 : 0;
    // A hidden character is never drawn, but one that has been taken over copies its controller's
    // visibility.
    if (c->sideFlags & kCharNotVisible) {
        CharacterInstance* ctl = c->typeBlock.controller;
        if (ctl && IsAction(c, gFixedActions.beenTakenOver))
            c->visible = ctl->visible;
        return;
    }
    // Painting mode 2 keeps a character out of the painting render and mode 1 keeps it out of the
    // normal one; other values appear in both.
    const int32_t painting = GizmoPainting_Rendering() ? 1 : 0;
    const uint8_t only = c->entry ? c->entry->paintingMode : 0;
    if (painting ? only == 2 : only == 1)
        return;
    if (IsAction(c, gFixedActions.specialMoveVictim) &&
        (SpecialMove_HasFlag(c->typeBlock.action.mode, 0) & kVictimDrawnByAttacker))
        return;
    // No code sets the held-partner link, so no held partner is placed here.
    // A rider is drawn where its host's locator carries it this frame.
    if (c->attachment.partner && c->attachment.mode != kAttachHost)
        Character_PlaceRiderForDraw(c, c->attachment.partner);
    float alphaValue = 0.0f;
    const float* alpha = nullptr;
    // Fades out over the death timer: 0.5 elapsed of 2 gives an alpha of 0.75. A zero timer gives
    // 0 and avoids the division.
    if (static_cast<uint8_t>(c->stateFlags >> 24) == 2) {
        alphaValue = c->deathTimer != 0.0f ? 1.0f - c->fadeTime / c->deathTimer : 0.0f;
        alpha = &alphaValue;
    } else {
        switch ((c->flags4548 >> 16) & 3) {
        case 1:
            // See-through 0 gives full alpha, 0.5 gives 0.575 and 1 gives 0.15, so the character
            // never vanishes completely in this mode.
            alphaValue = std::clamp((1.0f - c->seeThrough) * 0.85f + 0.15f, 0.0f, 1.0f);
            alpha = &alphaValue;
            break;
        case 2:
            return;
        default:
            break;
        }
    }
    if (!(c->flags4532 & kZoneCulled))
        CharInst_SetNoZoneCull(inst, 1);
    // Without a valid ground matrix this is null, and no blob shadow is queued.
    const float* ground = (c->flags4536 & kGroundMatrixValid) ? c->groundMatrix : nullptr;
    const float* mirror = c->mirrorValid ? c->mirrorMatrix : nullptr;
    float* joints = c->visible ? nullptr : &c->typeBlock.locators[0][0];
    Character_ApplyLighting(c);
    const int32_t drawn =
        CharRecord_DrawModel(c->record, inst, c->model, ground, mirror, joints, c, c->layerMask, 0, alpha);
    // Accumulates, so a later draw that fails doesn't undo an earlier success.
    c->visible |= drawn ? 1 : 0;
    if (drawn) {
        Character_DrawExtras(c);
        if (c->visible)
            c->flags4536 |= kDrawnWithExtras;
    }
    // Reached whether or not the model was drawn; every early return lies before the lighting is
    // applied.
    Character_EndTint(c);
    (void)inPass;
}

bool SplitPasses()
{
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    return level && (level->flags2 & 0x80000000u);
}

// How far past the camera a character's place lies along the view.
float ViewDepth(const CharacterInstance* c)
{
    const RYCAMERA& cam = ryFrameState.currentCamera;
    const float* z = cam.world + 8;
    const float* eye = cam.world + 12;
    // Projects the offset from the camera onto its view axis. A character behind the camera gets a
    // negative depth and so passes any positive far limit.
    return (c->model[12] - eye[0]) * z[0] + (c->model[13] - eye[1]) * z[1] + (c->model[14] - eye[2]) * z[2];
}

// The pass's characters up to the given depth along the view.
void DrawPass(int32_t pass, float farDistance)
{
    CharacterInstance* const all = gCharacterInstances;
    if (!all)
        return;
    const bool split = SplitPasses();
    // Without split passes, passes 0 and 1 each take every group, and higher ones draw nothing.
    if (!split && pass >= 2)
        return;
    RenderFlag_Set(0);
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance* c = &all[i];
        if ((c->stateFlags & kCharStateMask) != kCharStateMask)
            continue;
        if (split) {
            // In a split level, non-players and the chosen type belong to passes 0 and 1, the
            // remaining players to pass 2 and up. A character is skipped when its group and the
            // pass disagree.
            const bool early = c->playerIndex < 0 || (gSplitPassCastId >= 0 && c->typeId == gSplitPassCastId);
            if (early != (pass < 2))
                continue;
        }
        if (ViewDepth(c) > farDistance)
            continue;
        DrawOne(c, true);
        // A controller counts as visible once the character it controls has been seen.
        CharacterInstance* ctl = c->typeBlock.controller;
        if (c->visible && ctl && !ctl->visible)
            ctl->visible = 1;
    }
    RenderFlag_Set(1);
}

} // namespace

// Draws one character without the state, group and depth checks that a pass makes; null is
// ignored.
void Character_Draw(CharacterInstance* character)
{
    if (character)
        DrawOne(character, false);
}

void Characters_Draw(int32_t pass)
{
    // An infinite limit switches the depth test off.
    DrawPass(pass, std::numeric_limits<float>::infinity());
}

void Characters_DrawNear()
{
    // The pass ends at the character draw distance, or nearer with the camera's own far distance. The camera itself
    // is left as it is: a far plane of the pass's own would give the models a depth scale unlike the level's, and
    // the scenery would cover them a few metres off.
    DrawPass(0, std::min(ryFrameState.currentCamera.farDist, Characters_DrawDistance()));
}
