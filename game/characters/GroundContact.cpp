/*
 * Turns the answer of a ground probe into a contact record, and derives placement, wading, roof
 * and landing sound rules from such a record. Character_ApplyGroundProbe comes first, because the
 * rules that take a contact read the heights and bounded table numbers it stores.
 * Character_SetGroundState sends the collision system's last probe through the same function and
 * copies the outcome into the character. A height equal to kNoHeight means there is none, and is
 * tested by exact comparison.
 */
#include "game/characters/GroundContact.h"

#include "game/characters/CharacterInstance.h"
#include "game/levels/Terrain.h"
#include "gameapi/kine/CollisionQueries.h"
#include "game/basics/GameMaths.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>

namespace {

constexpr uint32_t kFlagKill = 0x1;
constexpr uint32_t kFlagReflect = 0x2;
constexpr uint32_t kFlagWater = 0x8;
constexpr int32_t kLayerMudKill = 6;
constexpr int32_t kLayerHover = 7;
constexpr int32_t kLayerSwamp = 9;
constexpr int32_t kLayerHover2 = 16;

void Up(float n[3])
{
    n[0] = n[2] = 0.0f;
    n[1] = 1.0f;
}

// Numbers outside the terrain table become 0, so the result can index gTerrain without a further
// check.
uint8_t TerrainOf(int32_t index) { return index < 0 || index >= kTerrainCount ? 0 : uint8_t(index); }

bool WaterLike(uint8_t layer)
{
    // The swamp layer counts by its number, whatever its flags say. The bound is tested before the
    // table is read, which also keeps 255 (no layer) out.
    return layer == kLayerSwamp || (layer < kLayerCount && (gLayers[layer].flags & kFlagWater));
}

} // namespace

void Character_ApplyGroundProbe(GroundContact* c, const GroundProbe& p, const GroundProbeOptions& o)
{
    if (!c)
        return;
    c->groundHeight = p.groundHeight;
    if (p.groundHeight == kNoHeight) {
        c->reflectionHeight = kNoHeight;
        c->probeState = 0;
        c->lastHitObject = -1;
        c->terrain = 0;
    } else {
        c->terrain = TerrainOf(p.terrain);
        c->probeState = 2;
        // The reflection plane is the ground height itself, and only on reflect-flagged terrain
        // when the character does not refuse it.
        c->reflectionHeight =
            (gTerrain[c->terrain].flags & kFlagReflect) && !o.refusesReflections ? p.groundHeight : kNoHeight;
        c->lastHitObject = p.hitObject;
    }
    // With storeTerrain off, groundTerrain and groundNormal keep the values of an earlier probe
    // while terrain and groundHeight move on.
    if (o.storeTerrain) {
        c->groundTerrain = c->terrain;
        if (c->groundHeight != kNoHeight)
            std::memcpy(c->groundNormal, p.normal, sizeof c->groundNormal);
        else
            Up(c->groundNormal);
    }
    c->layerHeight = p.layerHeight;
    if (p.layerHeight != kNoHeight) {
        // The previous index changes only when a layer is found. Losing the layer sets layerIndex
        // to 255 but leaves this one as it was.
        c->previousLayerIndex = c->layerIndex;
        int32_t layer = p.layer;
        // Layers 7 and 16 become 255 under the option; other numbers outside 0 to 16 become 0. The
        // hover test must come first, or 7 and 16 would pass as ordinary layers.
        if (o.hoverIsNoLayer && (layer == kLayerHover || layer == kLayerHover2))
            layer = 255;
        else if (layer > kLayerHover2 || layer < 0)
            layer = 0;
        c->layerIndex = uint8_t(layer);
        RyVecNormalise(c->layerNormal, p.layerNormal);
    } else {
        c->layerIndex = 255;
        Up(c->layerNormal);
    }
    c->roofHeight = p.roofHeight;
    c->roofTerrain = p.roofHeight != kNoHeight ? TerrainOf(p.roofTerrain) : 255;
}

int32_t Character_PlaceOnGround(const GroundContact& c, const GroundPlacing& g, float position[3],
                                float restingHeights[2], float* verticalSpeed)
{
    if (!position || c.groundHeight == kNoHeight || g.inSpace)
        return 0;
    float y = position[1];
    if (g.mode == 2) {
        // Putting the feet at the box bottom plus 0.02 turns the height test below into boxBottom
        // > groundHeight. The position and resting heights are already written here, so mode 2
        // moves the character even when 0 is returned.
        y = g.boxBottom - g.footOffset + 0.02f;
        position[1] = y;
        if (restingHeights)
            restingHeights[0] = restingHeights[1] = y;
    }
    if ((g.mode == 1 || g.mode == 2) && y + g.footOffset > c.groundHeight + 0.02f) {
        if (verticalSpeed)
            *verticalSpeed = -1.0f;
        return 0;
    }
    // With ground at 10 and a foot offset of 0.5, y becomes 10 - 0.5 + 0.02 = 9.52.
    if (g.snap)
        y = c.groundHeight - g.footOffset + 0.02f;
    // The builder floor replaces a snapped height and takes precedence over a kill layer. The
    // higher of the two floors counts: ground 10, floor 12, lift 0.25 and foot offset 0.5 give
    // 11.75.
    if (g.builderFloor) {
        const float floor = c.groundHeight > g.builderFloorHeight ? c.groundHeight : g.builderFloorHeight;
        y = floor + g.floorLift - g.footOffset;
    } else if (c.layerHeight != kNoHeight && c.layerIndex < kLayerCount && (gLayers[c.layerIndex].flags & kFlagKill)) {
        y = c.layerHeight - g.footOffset + 1.1f;
    }
    position[1] = y;
    if (restingHeights)
        restingHeights[0] = restingHeights[1] = y;
    if (verticalSpeed)
        *verticalSpeed = -1.0f;
    return 1;
}

bool Character_IsWading(const GroundContact& c, float restingHeight)
{
    return c.layerHeight != kNoHeight && WaterLike(c.layerIndex) && c.layerHeight >= restingHeight;
}

bool Character_IsLayerAcrossBody(const GroundContact& c, float boxBottom, float boxTop)
{
    return c.layerHeight != kNoHeight && WaterLike(c.layerIndex) && c.layerHeight <= boxTop &&
           c.layerHeight >= boxBottom;
}

bool Character_IsInMud(const GroundContact& c, float y)
{
    return c.layerIndex == kLayerMudKill && c.layerHeight != kNoHeight && c.layerHeight > y;
}

void Plane_ProjectPoint(const float n[3], const float p[3], float out[3], int32_t mode)
{
    float k = 0.0f;
    if (mode == 1)
        k = -0.006f;
    else if (mode == 2)
        k = 0.015f;
    else if (mode == 3)
        k = -0.05f;
    // For a unit normal, d is the signed distance from the plane at offset k * Game_FrameTime.
    // Subtracting n * d puts the point on that plane; a normal of another length would miss it.
    const float d = n[0] * p[0] + n[1] * p[1] + n[2] * p[2] - k * Game_FrameTime;
    for (int i = 0; i < 3; ++i)
        out[i] = p[i] - n[i] * d;
}

float Character_ApplyRoofLimit(const GroundContact& c, float levelRoof, float y, float headOffset, float gravity,
                               float verticalSpeed)
{
    const float roof = c.roofHeight != kNoHeight ? c.roofHeight : levelRoof;
    if (roof == kNoHeight)
        return verticalSpeed;
    // The bands meet without a jump: full downward gravity below 0.1, fading to zero at 0.3, then
    // the given speed growing back until 0.5. With gravity 4, a gap of 0.2 gives -4 * (1 - 0.5) =
    // -2.
    const float gap = roof - (y + headOffset);
    if (gap < 0.1f)
        return -gravity;
    if (gap < 0.3f)
        return -gravity * (1.0f - (gap - 0.1f) / 0.2f);
    if (gap < 0.5f)
        return verticalSpeed * ((gap - 0.3f) / 0.2f);
    return verticalSpeed;
}

int32_t Character_LandingSound(const GroundContact& c, float height, int32_t flag)
{
    // Without a layer this depth is meaningless, so the test below checks layerHeight first. With
    // height 1.0 a depth of 0.5 is wading, being under 0.667; with height 0.6 the limit is 0.4 and
    // it is not.
    const float depth = c.layerHeight - c.groundHeight;
    const bool wading = c.layerHeight != kNoHeight && depth >= 0.0f && depth < height * (2.0f / 3.0f);
    return 104 + (flag ? 1 : 0) + (wading ? 2 : 0);
}

void Character_SetGroundState(CharacterInstance* c, int32_t found, float height)
{
    if (!c)
        return;
    const GroundSlot* ground = Collision_GetGroundSlot(0);
    const GroundSlot* layer = Collision_GetGroundSlot(2);
    const int32_t t = Collision_GetGroundSurface3();
    const bool hasLayer = t >= 0 && t < kLayerCount && layer->height != kNoHeight;
    c->terrain = hasLayer ? uint8_t(t) : 255;
    c->terrainHeight = hasLayer ? layer->height : kNoHeight;
    // The water routines read the same layer as the character's water.
    c->waterSurfaceType = c->terrain;
    c->waterHeight = c->terrainHeight;

    // The surface, normal, object and reflection rules of a probe.
    GroundProbe probe;
    // When this is skipped, the probe keeps its default kNoHeight, and the shared rules then yield
    // no ground, an upward normal and no reflection.
    if (found && height != kNoHeight) {
        probe.groundHeight = height;
        probe.terrain = ground->surface;
        std::memcpy(probe.normal, ground->normal, sizeof probe.normal);
    }
    GroundContact contact;
    // The probe's layer fields stay at none on purpose of this call: the character's layer was
    // taken from slot 2 above.
    Character_ApplyGroundProbe(&contact, probe, GroundProbeOptions{});
    const bool onGround = contact.probeState == 2;
    c->surface = onGround ? contact.groundTerrain : 255;
    std::memcpy(c->groundNormal, contact.groundNormal, sizeof c->groundNormal);
    const intptr_t object = onGround ? Collision_GetLastHitObject2() : -1;
    c->groundObject = object != -1 ? reinterpret_cast<Entity*>(object) : nullptr;
    if (contact.reflectionHeight != kNoHeight) {
        c->reflectionPlane = contact.reflectionHeight;
        // Only a mirror on axis 2 is taken back when the reflection ends, so one set on another
        // axis stays untouched.
        c->mirrorAxis = 2;
    } else if (c->mirrorAxis == 2) {
        c->reflectionPlane = kNoHeight;
        c->mirrorAxis = 0;
    }
}
