#pragma once

// The decal groups of a level container: batches of textured triangles laid
// on level surfaces, each group with one texture, a centre, an alpha and an
// optional fade-out time. Textures are looked up in the effect scene at
// every level start; groups are freed at every level end.

#include "gameapi/framework/BaseThing.h"
#include "gameapi/framework/FrameworkEvent.h"

#include <cstddef>
#include <cstdint>

struct RYMTL;
class DecalManager;

constexpr int32_t kDecalGroups = 16;
constexpr int32_t kDecalTextures = 22;
constexpr int32_t kDecalTriangles = 170;
constexpr int32_t kDecalShadowTexture = 19;

struct DecalGroup {
    DecalManager* manager = nullptr;
    float centre[3] = {};
    int32_t textureIndex = 0;
    uint16_t triangleCount = 0;
    uint16_t refreshCursor = 0;
    float points[kDecalTriangles * 3][4] = {};
    float texCoords[kDecalTriangles * 3][2] = {};
    uint32_t colours[kDecalTriangles] = {}; // alpha in the top byte; 127 a channel is full
    float alpha = 1.0f;
    float lifetime = -1.0f; // -1: the group does not fade
    float timeLeft = 0.0f;
    uint8_t flags = 0;      // bit 0: active
};

class DecalManager : public BaseThing, public IFrameworkEventListener {
public:
    explicit DecalManager(LevelContainer* container);
    ~DecalManager() override;
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block);

    const char* GetName() const override { return "DecalManager"; }
    int32_t HandleThingEvent(uint32_t type, FrameworkEventData* event) override { return HandleEvent(type, event); }
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    void Render(ThingRenderData* data, const int32_t* registration, int32_t parameter) override;
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;

    DecalGroup* groups[kDecalGroups] = {};
    RYMTL* textures[kDecalTextures] = {};
    uint32_t frameCount = 0;
    float viewScale = 1.0f;
    float clock = 0.0f;
};

// The decal textures from the effect scene, packed from entry 0 in the
// names' order; "blockShadow" always goes to entry 19.
void DecalManager_LoadTextures(DecalManager* manager);
// Frees every group.
void DecalManager_FreeGroups(DecalManager* manager);
// One group at the alpha, into the open batch (a new one for another texture).
void DecalManager_DrawGroup(DecalGroup* group, float alpha);
// The alpha byte a group refreshes one triangle with: the distance fade
// (full to 25 units, none from 75) times the alpha, of 127.
uint32_t DecalGroup_AlphaByte(const DecalGroup* group, float alpha, const float* camera);
