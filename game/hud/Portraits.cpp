/*
 * Renders small character portraits into textures and places those textures on the screen as
 * quads. Portraits_Init decides whether portraits are on and makes the shared materials, so it has
 * to come first; while they are off the other steps do nothing. Portraits_Update puts the two
 * players' characters in the first two slots and advances the models, Portrait_SetCharacter keeps
 * a slot's model and texture together, and the texture's callback, Portrait_Render, draws the
 * model into it. Portrait_Place then finds the slot by character id and draws its texture.
 */
#include "game/hud/Portraits.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/basics/GameMaths.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrendertarget.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rytexread.h"
#include "ry2api/ry3d/ryviewhelpers.h"
#include "gameapi/charsys/CharInst.h"

PortraitState gPortraits;
PortraitMaterials gPortraitMaterials;

namespace {
constexpr int32_t kPortraitTextureSize = 128;
// The portrait camera: near and far planes and the texture's aspect.
constexpr float kPortraitNear = 0.001f;
constexpr float kPortraitFar = 10.0f;
// Width to height as the camera sees it; the texture itself is square, 128 by 128.
constexpr float kPortraitAspect = 1.4f;
constexpr float kPortraitFov = 0.75f;
// Camera offsets as x, y, z. The base one frames a head at the base height; the other two are
// added once per height step, the tall one for heads above the base and the short one for those at
// or below it.
constexpr float kCameraBase[3] = {0.0f, 0.36f, -0.35f};
constexpr float kCameraTall[3] = {0.0f, 0.06f, -0.06f};
constexpr float kCameraShort[3] = {0.0f, 0.0f, 0.025f};
// The head height the base offset frames, and one step of the adjustments.
constexpr float kHeadHeightBase = 0.56667024f;
constexpr float kHeadHeightStep = 0.06284207f;
// Angles are counted in 65536 parts of a turn, and 65536 / 360 is this many for one degree.
constexpr float kDegreesToAngle = 182.04445f;

// The target keeps the slot's address for its callback, so the slot must stay where it is while
// the texture lives; the slots are part of the global state and do not move. On failure null is
// returned and the next Portrait_SetCharacter tries again.
void* CreateTexture(PortraitSlot* slot)
{
    RyRenderTarget* target = RyRenderTexCreate(1, kPortraitTextureSize, kPortraitTextureSize);
    if (target) {
        RyRenderTargetSetCallback(target, Portrait_Render, slot);
        if (gPortraitMaterials.blend)
            target->material = gPortraitMaterials.blend;
    }
    return target;
}

// Gives a pointer into the model itself, so a change through it shows at the next draw and the
// pointer must not outlive the model.
uint32_t* PartMaskOf(void* model) { return model ? &static_cast<CharInst*>(model)->layerMask : nullptr; }

// The render target keeps no fade time: the quad is drawn whole whatever the time.
void PlaceTexture(void* texture, const float* matrix, float)
{
    RyRenderTargetDrawQuad(static_cast<RyRenderTarget*>(texture), matrix, 1.0f, 0, 0);
}

// The mask covers the middle band of the texture, where the head is.
constexpr float kMaskBand[2] = {0.2857f, 0.7143f};
// In pixels the band starts at about 36.6 and is about 54.9 wide, over the full height. Mirrored
// swaps both u and v, which turns the mask by half a turn.
void DrawMask(bool mirrored)
{
    RyQuadPlacement p;
    p.x = kMaskBand[0] * kPortraitTextureSize;
    p.width = (kMaskBand[1] - kMaskBand[0]) * kPortraitTextureSize;
    p.height = kPortraitTextureSize;
    if (mirrored) {
        p.u0 = p.v0 = 1.0f;
        p.u1 = p.v1 = 0.0f;
    }
    RyDrawMaterialQuad(gPortraitMaterials.mask, p);
}

// The fixed three-light rig, its colours halved.
RyLightRig PortraitLights()
{
    RyLightRig rig;
    const float directions[3][3] = {{-1.0f, 0.0f, 0.0f}, {0.0f, 0.7071f, 0.7071f}, {0.0f, 0.0f, -1.0f}};
    const float colours[3][3] = {{0.8f, 0.6f, 0.6f}, {0.7f, 0.7f, 0.7f}, {0.5f, 0.5f, 1.0f}};
    std::memcpy(rig.directions, directions, sizeof directions);
    std::memcpy(rig.colours, colours, sizeof colours);
    rig.ambient[0] = rig.ambient[1] = rig.ambient[2] = 1.0f;
    rig.scale = 0.5f;
    return rig;
}

// Finds the first slot with a model of this character. Null covers portraits being off, a negative
// id and a character without a model, and the callers turn it into a return of 0.
PortraitSlot* SlotShowing(int32_t characterId)
{
    if (!gPortraits.on || characterId < 0)
        return nullptr;
    for (PortraitSlot& slot : gPortraits.slots)
        if (slot.model && slot.characterId == characterId)
            return &slot;
    return nullptr;
}
void ReleaseTexture(void* texture) { RyRenderTargetRelease(static_cast<RyRenderTarget*>(texture)); }

constexpr int32_t kModeEnteringPlay = 11;
constexpr int32_t kModePlay = 12;

// The id to show for a player, or -1 to empty the slot when there is no such player. While the low
// riding bit is set and there is a controller, the controller's type is shown in place of the
// character's own.
int32_t PlayerPortraitId(int32_t player)
{
    const CharacterInstance* c = player < gPlayerCount ? PlayerSlots[player] : nullptr;
    if (!c)
        return -1;
    if ((c->riding & 1) && c->typeBlock.controller)
        return c->typeBlock.controller->typeId;
    return c->typeId;
}
} // namespace

PortraitServices PortraitServices_Defaults() { return PortraitServices{}; }
// The services may be null pointers, so the code tests each one before calling it.
PortraitServices gPortraitServices = PortraitServices_Defaults();

void Portraits_Init()
{
    gPortraits.on = ryShaderLevel > 5 ? 1 : 0;
    if (!gPortraits.on)
        return;
    // Made once: if a mask exists already, m is null and the block is skipped, so calling this
    // again does not make a second material. A failed creation leaves the mask null for the next
    // call to try.
    if (RYMTL* m = gPortraitMaterials.mask ? nullptr : RyMtlCreateDefault(1)) {
        m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
        m->textureId = RyTexLoadFile("stuff\\icons\\Icon_TemplateMask");
        auto field = [m](int shift, uint32_t width, uint32_t value) {
            // Replaces one bit field and keeps the rest. For shift 20 and width 2 the mask is
            // 0x300000, and the value 2 sets 0x200000.
            const uint32_t mask = ((1u << width) - 1u) << shift;
            m->stateA = (m->stateA & ~mask) | ((value << shift) & mask);
        };
        field(20, 2, 2); // blended
        field(24, 2, 0); // no culling
        RyMtlUpdate(m);
        gPortraitMaterials.mask = m;
    }
    if (!gPortraitMaterials.blend)
        gPortraitMaterials.blend = RyMtlCreateBlend(1, 0);
}

// Returns 1 when a slot shows the character, even if its texture could not be made and nothing is
// drawn; 0 means that no slot has it.
int32_t Portrait_Place(int32_t characterId, float x, float y, float z, float size, float time)
{
    PortraitSlot* slot = SlotShowing(characterId);
    if (!slot)
        return 0;
    // The unit quad scaled to the size (the texture's aspect across) at the point.
    float matrix[16];
    std::memcpy(matrix, RyMtxIdentity, sizeof matrix);
    matrix[0] = size;
    matrix[5] = size;
    matrix[12] = x, matrix[13] = y, matrix[14] = z;
    if (slot->texture)
        PlaceTexture(slot->texture, matrix, time);
    return 1;
}

int32_t Portrait_SetPartMask(int32_t characterId, int32_t bit, int32_t on)
{
    PortraitSlot* slot = SlotShowing(characterId);
    if (!slot)
        return 0;
    uint32_t* mask = PartMaskOf(slot->model);
    // Bits outside 0 to 31 are ignored, since shifting a 32-bit one that far is undefined. As an
    // example, switching bit 1 on turns mask 5 into 7.
    if (mask && bit >= 0 && bit <= 31)
        *mask = on ? (*mask | (1u << bit)) : (*mask & ~(1u << bit));
    return 1;
}

// Brings a slot to the given character in three steps: drop a model of another character, make the
// new one if needed, then match the texture to the model. A change between two loaded characters
// keeps the texture. Calling it every frame with the same id is cheap, and retries a model that
// could not be made before.
void Portrait_SetCharacter(PortraitSlot* slot, int32_t characterId)
{
    if (!gPortraits.on || !slot)
        return;
    if (slot->model && slot->characterId != characterId) {
        PortraitModel_Release(slot->model);
        slot->model = nullptr;
        slot->characterId = -1;
    }
    if (characterId >= 0 && !slot->model) {
        slot->model = PortraitModel_Create(characterId);
        // The id is stored only with a model, so a failed creation does not leave the slot
        // claiming a character.
        if (slot->model)
            slot->characterId = characterId;
    }
    // A texture without a model has nothing to draw, so it is released as well.
    if (!slot->model) {
        if (slot->texture)
            ReleaseTexture(slot->texture);
        slot->texture = nullptr;
    } else if (!slot->texture) {
        slot->texture = CreateTexture(slot);
    }
}

void Portrait_SetCharacterInSlot(int32_t characterId, int32_t slot)
{
    if (slot >= 0 && slot < kPortraitSlots)
        Portrait_SetCharacter(&gPortraits.slots[slot], characterId);
}

void Portraits_Clear()
{
    for (PortraitSlot& slot : gPortraits.slots)
        Portrait_SetCharacter(&slot, -1);
}

void Portraits_Update(float time)
{
    const KuboGameThing* thing = KuboGameThing_Instance();
    // Outside these two modes the slots keep their models, but they neither follow the players nor
    // advance.
    if (!gPortraits.on || !thing || (thing->mode != kModeEnteringPlay && thing->mode != kModePlay))
        return;
    for (int32_t player = 0; player < 2; ++player)
        Portrait_SetCharacter(&gPortraits.slots[player], PlayerPortraitId(player));
    // Runs over all slots, so portraits set through Portrait_SetCharacterInSlot are animated too,
    // and runs after the players' slots have their new models.
    for (PortraitSlot& slot : gPortraits.slots)
        if (slot.model)
            PortraitModel_Advance(slot.model, time);
}

// Drawn into the slot's texture by the view loop: the model under a head-and-shoulders camera,
// then the frame's own camera again.
void Portrait_Render(void* owner)
{
    auto* slot = static_cast<PortraitSlot*>(owner);
    if (!gPortraits.on || !slot || !slot->model)
        return;
    RYCAMERA saved{};
    RYCAMERA camera{};
    std::memcpy(camera.world, RyMtxIdentity, sizeof camera.world);
    // Elements 12 to 14 of the matrix are its translation, so the camera position is written
    // straight into the identity matrix.
    Portrait_GetCamera(slot, 1.0f, camera.world + 12);
    camera.fov = kPortraitFov;
    camera.aspect = kPortraitAspect;
    camera.nearDist = kPortraitNear;
    camera.farDist = kPortraitFar;
    // The frame's camera is saved here and restored at the end; without that, whatever is drawn
    // next would use the portrait's view.
    RyViewSaveApply(&camera, &saved);
    const RyLightRig lights = PortraitLights();
    RyLightSetup(&lights);
    PortraitModel_Draw(slot->model);
    PortraitSettings settings;
    // The mirror setting is read only after the service reports that it filled the record in.
    const bool mirrored =
        gPortraitServices.settingsOf && gPortraitServices.settingsOf(slot->characterId, &settings) && settings.mirror;
    // The mask goes over the finished model, so it has to be drawn after it.
    DrawMask(false);
    if (mirrored)
        DrawMask(true);
    RyViewRestore(&saved);
}

// Starts at the base offset, adapts it to the head height when the head service gives one, then
// applies the character's own turn and offset when it has settings. A null slot gets the base
// offset.
void Portrait_GetCamera(const PortraitSlot* slot, float aspect, float out[3])
{
    (void)aspect;
    std::memcpy(out, kCameraBase, sizeof kCameraBase);
    if (!slot)
        return;
    PortraitSettings settings;
    const bool hasSettings = gPortraitServices.settingsOf && gPortraitServices.settingsOf(slot->characterId, &settings);
    float height = 0.0f, depthOffset = 0.0f;
    const bool hasHead = slot->model && gPortraitServices.headOf &&
                         gPortraitServices.headOf(slot->model, &height, &depthOffset);
    if (hasHead) {
        if (settings.headHeightSelector >= 0) {
            // The height's distance from the base in steps. One step above gives k = 1 and the
            // camera (0, 0.42, -0.41); one step below gives k = -1 and (0, 0.36, -0.375), further
            // back at the same height.
            const float k = (height - kHeadHeightBase) / kHeadHeightStep;
            const float* step = k > 0.0f ? kCameraTall : kCameraShort;
            for (int i = 0; i < 3; ++i)
                out[i] += k * step[i];
        } else {
            // The whole model: half its height fills half the vertical field of view.
            out[1] = 0.7f * height;
            // For a height of 1 and no depth offset this is -0.5 / tan(0.375), about -1.27, with
            // the camera at y 0.7.
            out[2] = -(0.5f * height) / std::tan(0.5f * kPortraitFov) - depthOffset;
        }
    }
    const float* o = settings.headOffset;
    // Without settings, or with an offset and angle of zero, the turn would change nothing and is
    // skipped.
    if (!hasSettings || (o[0] == 0.0f && o[1] == 0.0f && o[2] == 0.0f && settings.angle == 0.0f))
        return;
    // Turned about y by the record's angle, then moved by its head offset.
    const float turn = float(int32_t(settings.angle * kDegreesToAngle)) / 65536.0f * 6.2831855f;
    // 90 degrees become 16384 parts, a quarter turn, so a camera at z -0.35 moves to x -0.35 and z
    // 0.
    const float c = std::cos(turn), s = std::sin(turn);
    // Both are copied first because out[0] is overwritten before out[2] is worked out from the old
    // x.
    const float x = out[0], z = out[2];
    out[0] = c * x + s * z + o[0];
    out[1] += o[1];
    out[2] = -s * x + c * z + o[2];
}

// The game thing's support step: the portraits, at the game frame time.
void Support_FrameStep() { Portraits_Update(Game_FrameTime); }
