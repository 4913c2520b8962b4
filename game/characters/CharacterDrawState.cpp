/*
 * Gives each character in the instance table its model matrix for the frame, plus a mirror and a
 * ground matrix where wanted, and decides whether it is in view. Characters_UpdateDrawState walks
 * the table: a record first has to pass the state, hide, death and action tests, then its matrix
 * is built, then zone, scale and view tests follow. A record starts the pass marked not visible,
 * and the mark comes off only at the end, so leaving early at any step keeps it hidden. The
 * results stay in the instance itself, in its matrices and flag bits.
 */
#include "game/characters/CharacterDraw.h"

#include "game/vehicles/VehicleManager.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/StuntTilt.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/PlayerDropIn.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoPainting.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/gizmos/LedgeCharacter.h"
#include "game/levels/CharacterLightingApply.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelVfx.h"
#include "game/levels/Terrain.h"
#include "game/sound/GameSfx.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/ResourceRefAccessors.h"
#include "game/chartypes/CharRecordVisibility.h"
#include "game/chartypes/CharRecords.h"
#include "game/actions/FixedActionIds.h"
#include "game/app/GameDrawing.h"
#include "game/basics/GameMaths.h"
#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>

namespace {

} // namespace

int32_t CharRecord_ModelBounds(CharRecord* record, float* min, float* max)
{
    const CharSysRenderServices& render = CharSys_RenderServices();
    CharSysSceneInfo info;
    // The tests run left to right, so the scene service is called only with a record that has a
    // definition. On a 0 return min and max are left untouched.
    if (!record || !record->definition || !render.scene || !render.scene(&record->definition->model, 0, &info))
        return 0;
    for (int32_t i = 0; i < 3; ++i) {
        min[i] = info.boundsMin[i];
        max[i] = info.boundsMax[i];
    }
    // A fourth component is written as well, so both arrays need room for four floats.
    min[3] = max[3] = 1.0f;
    return 1;
}

namespace {

constexpr uint32_t kDrawOnlyDropping = 0x20;     // +3800 bit 5
constexpr uint32_t kDrawRequestCopy = 0x20000000; // +3800 bit 29
constexpr uint32_t kGroundMatrixValid = 0x2000000; // +4536 bit 25
constexpr uint32_t kZoneCulled = 0x40000000;     // +4532 bit 30
constexpr uint32_t kDrawnLastFrame = 0x10000;    // +4540 bit 16
constexpr uint32_t kPairVisible = 0x2;           // +5428 bit 1

void SetIdentity(float* m)
{
    std::memcpy(m, RyMtxIdentity, 16 * sizeof(float));
}

// The rotation about Y by the yaw plus half a turn.
void YawBasis(float* m, uint16_t yaw)
{
    // The translation is reset here, so an offset has to be set after this call. Yaw 0 gives -1 at
    // m[0] and m[10], the same basis as TurnedBasis.
    SetIdentity(m);
    const float s = RySinAngle(yaw);
    const float c = RyCosAngle(yaw);
    m[0] = -c;
    m[2] = s;
    m[8] = -s;
    m[10] = -c;
}

// Half a turn about Y without the yaw, for the placements that apply the yaw later as a rotation
// of its own.
void TurnedBasis(float* m)
{
    SetIdentity(m);
    m[0] = -1.0f;
    m[10] = -1.0f;
}

// Overwrites the translation row instead of adding to it. Rotations applied afterwards turn this
// offset too, those applied before do not.
void Translate(float* m, const float* t)
{
    m[12] = t[0];
    m[13] = t[1];
    m[14] = t[2];
}

// Post-multiplies by the rotation when the angle is not zero (the
// translation row turns too).
void RotX(float* m, uint16_t a)
{
    if (a)
        RyMtxRotateX(m, a);
}
void RotY(float* m, uint16_t a)
{
    if (a)
        RyMtxRotateY(m, a);
}
void RotZ(float* m, uint16_t a)
{
    if (a)
        RyMtxRotateZ(m, a);
}

bool IsAction(const CharacterInstance* c, int16_t fixed)
{
    return FixedAction_Is(c->typeBlock.action.id, fixed);
}

bool IsDropping(const CharacterInstance* c)
{
    return IsAction(c, gFixedActions.dropIn) || IsAction(c, gFixedActions.dropOut);
}

// The drawing position; false skips the record this frame.
bool DrawPosition(CharacterInstance* c, float* p)
{
    std::memcpy(p, c->position, sizeof(float) * 3);
    const CharActionBlock& a = c->typeBlock.action;
    // With this bit set the drop actions are the only ones drawn, and the action tests in the
    // other branches are not reached.
    if (c->typeBlock.flags3800 & kDrawOnlyDropping) {
        if (!IsDropping(c))
            return false;
    } else if (IsAction(c, gFixedActions.teleport)) {
        const uint8_t* object = static_cast<const uint8_t*>(a.object);
        // Hidden only in sub-state 1 with an object whose byte 112 has bit 1 clear; a teleport
        // without an object stays drawn.
        if (a.subState == 1 && object && !(object[112] & 0x2))
            return false;
    } else if (IsAction(c, gFixedActions.beenTakenOver) || IsAction(c, gFixedActions.eaten)) {
        return false;
    } else if (IsAction(c, gFixedActions.zappedByFloor)) {
        if (a.flags & 0x1) // the action flag byte
            return false;
    } else if (IsAction(c, gFixedActions.ledge)) {
        LedgeCharacter_BodyPosition(c, p);
    } else if (IsAction(c, gFixedActions.grapple) || IsAction(c, gFixedActions.grappleCatch)) {
        Character_GetGrappleViewPoint(c, p);
    }
    // Uses the character's own scale without the join scale: a capsuleBottom of -0.5 at scale 2
    // lowers the point by 1.
    if (c->sideFlags & kCharCentreFromLocator)
        p[1] += c->capsuleBottom * c->scale;
    // Added last and unscaled, so the offset also applies on top of a ledge or grapple position.
    for (int i = 0; i < 3; ++i)
        p[i] += c->drawOffset[i];
    return true;
}

bool UsesDragBombBasis(const CharacterInstance* c)
{
    return c->entry && c->entry->params && (c->entry->params->traits & kTypeDragBomb);
}

uint8_t ReflectRange()
{
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    // Without a world or level the range is 0, which no camera distance of 0 or more is below, so
    // no mirror is wanted.
    return level ? level->reflectRange : 0;
}

} // namespace

float Characters_DrawDistance()
{
    return gVehicleAreaFlag ? 50.0f : 20.0f;
}

// Whether the character's mirror image is wanted this frame.
bool Character_WantsMirror(const CharacterInstance* c, const CharacterInstance* camera)
{
    return c->mirrorAxis != 0 && c->reflectionPlane != kNoCoordinate &&
           camera->cameraDistance < static_cast<float>(ReflectRange());
}

int32_t Characters_UpdateDrawState()
{
    const float farDistance = Characters_DrawDistance();
    CharacterInstance* const all = gCharacterInstances;
    if (!all)
        return 0;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance* c = &all[i];
        c->sideFlags |= kCharNotVisible;
        if ((c->stateFlags & kCharStateMask) != kCharStateMask)
            continue;
        // A count of 2 hides the character for two passes and lets it through on the third. The
        // count stands still while the state bits above are not all set.
        if (c->hideCounter) {
            --c->hideCounter;
            continue;
        }
        CharTypeBlock& t = c->typeBlock;
        // Bit 29 takes over the box locator request, which is then cleared, so a request lasts one
        // pass and must be made again for the next.
        t.flags3800 = (t.flags3800 & ~kDrawRequestCopy) | ((c->boxLocatorOn & 1) ? kDrawRequestCopy : 0);
        c->boxLocatorOn = 0;
        t.flags3804 &= ~0x20u;
        c->controlFlags &= ~kPairVisible;
        c->flags4536 &= ~kGroundMatrixValid;
        c->mirrorValid = 0;
        const uint8_t death = static_cast<uint8_t>(c->stateFlags >> 24);
        // A nonzero death byte still lets the character through while deadTime is not above 0 and
        // deathTimer is not 0.
        if (death && !(c->deadTime <= 0.0f && c->deathTimer != 0.0f))
            continue;
        float p[3];
        if (!DrawPosition(c, p))
            continue;
        // The previous visible value has to be saved in bit 16 before the next line sets it to 1,
        // or it would be lost.
        c->sched = (c->sched & ~kDrawnLastFrame) | (c->visible ? kDrawnLastFrame : 0);
        c->visible = 1;

        const float drop = Player_JoinScale(c);
        const float scale = c->scale * drop;
        float m[16];
        SetIdentity(m);
        m[0] = m[5] = m[10] = scale;
        float r[16];
        const uint8_t mode = c->placementByte;
        // Placements 4 and 5 bring their own matrix and leave r unfilled, so later code may read r
        // only when built is true.
        const bool built = mode != 4 && mode != 5;
        if (built) {
            // The cases differ in rotation order, which changes the result once two angles are
            // nonzero. Where YawBasis comes first, the model offset is set after the yaw and is
            // turned by pitch and roll only; in cases 0 and 3 the yaw turns it as well.
            switch (mode) {
            case 0:
                if (UsesDragBombBasis(c))
                    SetIdentity(r);
                else
                    TurnedBasis(r);
                Translate(r, c->modelOffset);
                RotX(r, c->pitch);
                RotY(r, c->yaw);
                RotZ(r, c->roll);
                break;
            case 1:
                YawBasis(r, c->yaw);
                Translate(r, c->modelOffset);
                RotX(r, c->pitch);
                RotZ(r, c->roll);
                break;
            case 3:
                TurnedBasis(r);
                Translate(r, c->modelOffset);
                RotZ(r, c->roll);
                RotX(r, c->pitch);
                RotY(r, c->yaw);
                break;
            default: // 2 and anything above 5
                YawBasis(r, c->yaw);
                Translate(r, c->modelOffset);
                RotZ(r, c->roll);
                RotX(r, c->pitch);
                break;
            }
            float product[16];
            RyMtxMulFull(product, m, r);
            std::memcpy(m, product, sizeof m);
            // Added after the product so that neither the scale nor the rotations act on the world
            // position.
            for (int k = 0; k < 3; ++k)
                m[12 + k] += p[k];
        } else {
            std::memcpy(m, c->externalMatrix, sizeof m);
            // Only the three basis rows are scaled; the external translation keeps its size.
            for (int row = 0; row < 3; ++row)
                for (int k = 0; k < 3; ++k)
                    m[row * 4 + k] *= scale;
            // Half a turn (65536 is a full one), matching the half turn in the built placements.
            // Placement 4 then adds the drawing position, while 5 stays where the external matrix
            // puts it.
            RyMtxPreRotateY(m, 0x8000);
            if (mode == 4)
                for (int k = 0; k < 3; ++k)
                    m[12 + k] += p[k];
        }
        // Model-space pre-rotations: Z, then X, then Y.
        const uint16_t* pre = t.preRotation;
        if (pre[0])
            RyMtxPreRotateZ(m, pre[0]);
        if (pre[1])
            RyMtxPreRotateX(m, pre[1]);
        if (pre[2])
            RyMtxPreRotateY(m, pre[2]);
        Character_ApplyStuntTilt(c, m);
        if (built && IsDropping(c) && c->entry) {
            // The shift shrinks to nothing as the join scale reaches 1. At a join scale of 0.25,
            // radius 0.5 and model scale 1, dropping in gives 0.75 * 0.5 * 7.5 = 2.8125, and
            // dropping out the same amount negated.
            const float k = IsAction(c, gFixedActions.dropIn) ? (1.0f - drop) : -(1.0f - drop);
            // (0, 0, 1) through R, translation included.
            const float amount = k * c->entry->radius * c->entry->modelScale * 7.5f;
            for (int j = 0; j < 3; ++j)
                m[12 + j] += (r[8 + j] + r[12 + j]) * amount;
        }
        if (Character_TestStateBit20(c))
            Vehicle_ApplyRiderMatrix(c, m);
        // Stored before the culling below, so a character culled there still has this frame's
        // model matrix.
        std::memcpy(c->model, m, sizeof m);

        // Zone culling; a character in no zone (-1) counts as seen.
        if ((c->flags4532 & kZoneCulled) && c->pairingRole == 0 && c->sceneZone >= 0 &&
            !Zone_IsInView(c->sceneZone)) {
            // A character with a nonzero pairingRole is never culled by zone. Clearing visible
            // makes bit 16 come out clear in the next pass that gets that far.
            c->visible = 0;
            continue;
        }
        if (scale == 0.0f) {
            c->visible = 0;
            continue;
        }
        // The character is passed as its own viewer, so its own cameraDistance is compared with
        // the reflection range.
        if (Character_WantsMirror(c, c))
            c->mirrorValid =
                static_cast<uint8_t>(Matrix_MirrorAxis(m, c->mirrorAxis, c->reflectionPlane, kNoCoordinate,
                                                       c->mirrorMatrix));
        const CharacterParams* params = c->entry ? c->entry->params : nullptr;
        // Only for a living character over known ground whose type has no shadow locators.
        if (death == 0 && c->groundHeight != kNoCoordinate && (c->sideFlags & kCharGroundMatrixWanted) &&
            !(params && params->shadowLocators)) {
            float g[16];
            YawBasis(g, c->yaw);
            RotZ(g, c->slopeAngles[1]);
            RotX(g, c->slopeAngles[0]);
            g[12] = c->position[0];
            // Raised slightly so the matrix does not lie in the plane of the ground: height 2
            // gives 2.005. X and Z come from the plain position, without the draw offset or any
            // ledge or grapple point.
            g[13] = c->groundHeight + 0.005f;
            g[14] = c->position[2];
            std::memcpy(c->groundMatrix, g, sizeof g);
            c->flags4536 |= kGroundMatrixValid;
        }
        const bool mirror = c->mirrorValid != 0;
        const int32_t seen = CharRecord_TestVisible(c->record, farDistance, c->model,
                                                    mirror ? c->mirrorMatrix : nullptr,
                                                    mirror ? c->groundMatrix : nullptr);
        if (!seen) {
            // Out of view, the mirror and ground matrices are withdrawn too and the instance's
            // evaluated mark is reset. The visible field stays 1, so it does not tell whether the
            // view test passed; kCharNotVisible does.
            c->mirrorValid = 0;
            c->flags4536 &= ~kGroundMatrixValid;
            if (c->animation.instance)
                c->animation.instance->evaluated = 0;
        } else {
            c->sideFlags &= ~kCharNotVisible;
            // The check for 0 or more keeps a cast id of -1, meaning none, from matching a typeId
            // of -1.
            if (c->pairingRole == 1 || c->pairingRole == 2 ||
                (gSplitPassCastId >= 0 && c->typeId == gSplitPassCastId))
                c->controlFlags |= kPairVisible;
        }
    }
    return 0;
}
