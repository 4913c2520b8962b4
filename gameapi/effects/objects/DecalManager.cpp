/*
 * Ages, fades and draws the decal groups of a level. Framework events load the textures when a
 * level starts and free the groups when it ends; in between, Update runs the fade timers and
 * Render turns them into an alpha for each group. Groups are drawn in slot order into a shared
 * primitive batch, which is closed and reopened when the texture changes. The batch state lives in
 * file-level variables that Render resets before and after its pass.
 */
#include "gameapi/effects/objects/DecalManager.h"

#include "gameapi/framework/FrameworkWorldDraw.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "gameapi/gui/GUIQuadVertex.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kTextureNames[] = {"kaliGlow",        "scorchTex",   "crater",       "subScorchTex",
                                         "craterNoNormMap", "craterNoLSV", "craterNotLit", "lightBlob"};
constexpr uint32_t kDecalVertexFormat = 37;

// The texture of the open batch; null when none is open.
RYMTL* gBatchTexture = nullptr;
// Also tells whether a batch is open: zero means that there is nothing to end.
int32_t gGroupsDrawn = 0;

} // namespace

DecalManager::DecalManager(LevelContainer* container) : IFrameworkEventListener(0xFFFFFFFFu, 0)
{
    owner = container;
    thingFlags = (thingFlags & ~kThingRunsUnderPages) | kThingNoProcess | kThingNoRender;
    if (container)
        container->decalManager = this;
    if (gGameFramework)
        CMListBase::PushBack(&gGameFramework->listeners, static_cast<IFrameworkEventListener*>(this));
}

DecalManager::~DecalManager()
{
    // The container may point to another manager by now, and that link must stay.
    if (owner && owner->decalManager == this)
        owner->decalManager = nullptr;
    DecalManager_FreeGroups(this);
}

void* DecalManager::operator new(std::size_t size) noexcept
{
    return RyMemAlloc(0, uint32_t(size), alignof(DecalManager), "DecalManager");
}

void DecalManager::operator delete(void* block) { RyMemFree(0, block); }

int32_t DecalManager::HandleEvent(uint32_t type, FrameworkEventData*)
{
    if (type == kEventLevelStarted) {
        DecalManager_LoadTextures(this);
        frameCount = 0;
    } else if (type == kEventLevelEnding) {
        DecalManager_FreeGroups(this);
    }
    return 1;
}

void DecalManager_FreeGroups(DecalManager* m)
{
    for (DecalGroup*& g : m->groups) {
        if (g) {
            // The destructor call and the release are separate, so a group must be built by
            // placement new in memory from RyMemAlloc.
            g->~DecalGroup();
            RyMemFree(0, g);
        }
        g = nullptr;
    }
}

void DecalManager_LoadTextures(DecalManager* m)
{
    // Entries that no name fills keep the default material, so a draw finds a texture at every
    // index.
    std::fill(std::begin(m->textures), std::end(m->textures), ryPrimDefaultMaterial3D);
    RyGScene* scene = gEffectScripts ? gEffectScripts->scene : nullptr;
    int32_t next = 0;
    // A missing name leaves no gap: without "scorchTex", "crater" lands in entry 1 instead of 2.
    // The eight names reach entry 7 at most, well clear of the shadow's entry.
    for (const char* name : kTextureNames)
        if (RYMTL* part = EffectScene_FindSpecialPart(scene, name))
            m->textures[next++] = part;
    if (RYMTL* shadow = EffectScene_FindSpecialPart(scene, "blockShadow"))
        m->textures[kDecalShadowTexture] = shadow;
}

void DecalManager::Update(ThingProcessData* data, const int32_t*, int32_t)
{
    if (!data || data->paused)
        return;
    ++frameCount;
    const RYCAMERA& camera = ryFrameState.currentCamera;
    // Converts radians to units of 65536 a turn: a quarter turn, 1.5708, becomes 16384.
    const int32_t angle = int32_t(camera.fov * 10430.378f) & 0xFFFF;
    const float cosine = RyCosAngle(angle);
    const float aspect = camera.aspect != 0.0f ? camera.aspect : 1.0f;
    // Half the tangent of the angle over the aspect; where the cosine is zero the previous scale
    // is kept.
    viewScale = cosine != 0.0f ? RySinAngle(angle) / cosine * 0.5f / aspect : viewScale;
    clock += data->frameTime;
    for (DecalGroup* g : groups)
        if (g && (g->flags & 1) && g->lifetime != -1.0f) {
            g->timeLeft -= data->frameTime;
            if (g->timeLeft < 0.0f)
                g->timeLeft = 0.0f;
        }
}

uint32_t DecalGroup_AlphaByte(const DecalGroup* g, float a, const float* camera)
{
    const float d[3] = {g->centre[0] - camera[0], g->centre[1] - camera[1], g->centre[2] - camera[2]};
    const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // At distance 35 the fade is 1 - 10 * 0.02 = 0.8, so an alpha of 1 gives 101 after the
    // fraction is dropped.
    const float f = distance == 0.0f ? 1.0f : 1.0f - std::clamp((distance - 25.0f) * 0.02f, 0.0f, 1.0f);
    return uint32_t(f * a * 127.0f);
}

void DecalManager_DrawGroup(DecalGroup* g, float a)
{
    // The test for zero triangles also protects the remainder operations below, which divide by
    // the count.
    if (!g || !(g->flags & 1) || g->triangleCount == 0 || a == 0.0f || !g->manager)
        return;
    const int32_t index = std::clamp(g->textureIndex, 0, kDecalTextures - 1);
    RYMTL* texture = g->manager->textures[index];
    // The first group of a pass must open a batch even if its texture equals the null that
    // gBatchTexture was reset to.
    if (texture != gBatchTexture || !gGroupsDrawn) {
        if (gGroupsDrawn)
            RyPrimEnd(0);
        RyPrimBegin(0, kDecalVertexFormat, texture, nullptr, 0, 0, 0, nullptr);
        gBatchTexture = texture;
    }
    const uint16_t count = std::min<uint16_t>(g->triangleCount, kDecalTriangles);
    const uint32_t alpha = DecalGroup_AlphaByte(g, a, ryFrameState.currentCamera.world + 12);
    // Each draw recolours one triangle and moves the cursor on, so a change of alpha takes as many
    // draws as there are triangles to reach the whole group. With 3 triangles the cursor runs 0,
    // 1, 2, 0.
    g->colours[g->refreshCursor % count] = (alpha << 24) | 0x7F7F7Fu;
    g->refreshCursor = uint16_t((g->refreshCursor + 1) % count);
    for (uint16_t i = 0; i < count; ++i) {
        const uint32_t c = g->colours[i];
        const uint32_t stored = RyPrimColour(c, g_PrimContext[0].halveColours);
        // Doubles the stored alpha to nearly the full byte range: 127 becomes 254, and anything
        // above 255 is held there.
        const uint8_t second = uint8_t(std::min(2u * (c >> 24), 255u));
        for (int k = 0; k < 3; ++k)
            GUIQuad_Corner(g->points[3 * i + k], stored, second, g->texCoords[3 * i + k][0],
                           g->texCoords[3 * i + k][1]);
    }
    ++gGroupsDrawn;
}

void DecalManager::Render(ThingRenderData*, const int32_t*, int32_t)
{
    const bool pushed = RyLightingPush();
    gBatchTexture = nullptr;
    gGroupsDrawn = 0;
    for (DecalGroup* g : groups) {
        if (!g)
            continue;
        RyLightSetApplyAt(&ryLightSets, g->centre);
        float a = g->alpha;
        // With lifetime 2, time left 1 and alpha 0.8 the result is 0.4. The product test gives 0
        // for a zero lifetime instead of dividing by it.
        if (g->lifetime != -1.0f)
            a = (g->lifetime * g->timeLeft == 0.0f ? 0.0f : g->timeLeft / g->lifetime) * g->alpha;
        DecalManager_DrawGroup(g, a);
    }
    // Ends the last batch, which no later texture change would close.
    if (gGroupsDrawn)
        RyPrimEnd(0);
    gBatchTexture = nullptr;
    gGroupsDrawn = 0;
    if (pushed)
        RyLightingPop();
}
