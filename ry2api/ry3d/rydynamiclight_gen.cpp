/*
 * Sets up, copies and releases lights, derives their shadow cascade ranges, and records shadow
 * casters into the cascades of the current view. RyLightNormaliseCascades turns splitSizes into
 * workingSplits and cascadeCounts and writes the splits back. RyDListRecordCasters instead goes by
 * the cascades pointers and cascadeListCounts, which must be in place for a view before casters
 * can reach a light. New and copied lights have neither, so they take no casters at first.
 */
#include "ry2api/ry3d/rydynamiclight_gen.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rysettings.h"

#include <cfloat>
#include <cstring>

// Sets how many split sizes are copied or written back. Each use limits it to 0 to 5, the size of
// the array, so an odd value cannot run past the end.
int32_t ryLightCascadeCount = 5;
int32_t ryLightDefaultSubKind = 0;
// A static placeholder that a name may point to. The destructor compares against its address,
// because it must not be passed to RyMemFree.
uint8_t ryLightEmptyBuffer[1];

// Starts with no name data and with both distances at FLT_MAX, which is in effect no limit.
// RyLightSetEditorDefaults uses finite distances instead.
RyLight::RyLight()
    : name{&RyMemHeapArena, nullptr, 0, 0}, enabled(1), wordA(0), wordB(2), type(0), shadowMode(0), words2{0, 0},
      position{0, 0, 0}, direction{0, 0, 0}, up{0, 1.0f, 0}, word1(0), floatC(0),
      colour{0.5f, 0.5f, 0.5f}, ambientIntensity(0), diffuseIntensity(1.0f), specularIntensity(1.0f), wordE(1),
      attenuationStart(1.0f), range(2.0f), nearDistance(1.0f), coneAngle(60.0f), innerConeAngle(45.0f), aspect(1.0f),
      floatsH{0, 0, 0, 0}, wordI(1), viewClass(1), shadowKind(1), orientationMode(0), splitSizes{5.0f, 0, 0, 0, 0},
      scaleSplits(0), scaleNear(0), scaleFar(0), scaleMax(0), distanceJ(FLT_MAX), shadowDistance(FLT_MAX),
      depthBias(0), shadowStrength(0.5f), softShadows(0), blockerRadius(1.0f), spreadRatio(1.0f), sampleCount(13),
      noise(0), noiseScale(5.0f), noiseIntensity(1.0f), marginSize(0.1f)
{
}

RyLight::~RyLight()
{
    // The name is freed only if it is not the static placeholder and its arena has no cursor. The
    // arena pointer is tested before it is read.
    if (name.data && name.data != ryLightEmptyBuffer && name.arena && !name.arena->cursor) RyMemFree(0, name.data);
    name.data = nullptr;
    name.count = 0;
    name.capacity = 0;
}

RyDynamicLight::RyDynamicLight()
    : lightDataOverride(nullptr), createdFromScene(0), flagB(0), specialsShadows(0), terrainShadows(0), words3{},
      vector{}, word(0), cameraView{}, cameraProjection{}, lightView{}, lightProjection{}, words2b{}, absLightView{},
      viewContext(0), depthPlanes{}, focusPoints{}, viewValues{}, workingSplits{}, tileRanges{}, cascades{},
      cascadeListCounts{}, cascadeCounts{}, listed{}
{
}

// Delegating to the default constructor gives every field that is not copied a defined value. The
// name, the light data override and the cascades pointers are among them: a shared name would be
// freed twice, and shared cascades would receive casters from both lights. GetLightData therefore
// gives null on a fresh copy.
RyDynamicLight::RyDynamicLight(const RyDynamicLight& s) : RyDynamicLight()
{
    // Everything from the enabled byte through the per-view grid bounds, except
    // the words the copy leaves alone.
    enabled = s.enabled;
    wordA = s.wordA;
    wordB = s.wordB;
    type = s.type;
    shadowMode = s.shadowMode;
    std::memcpy(position, s.position, sizeof position);
    std::memcpy(direction, s.direction, sizeof direction);
    std::memcpy(up, s.up, sizeof up);
    floatC = s.floatC;
    std::memcpy(colour, s.colour, sizeof colour);
    ambientIntensity = s.ambientIntensity;
    diffuseIntensity = s.diffuseIntensity;
    specularIntensity = s.specularIntensity;
    wordE = s.wordE;
    attenuationStart = s.attenuationStart;
    range = s.range;
    nearDistance = s.nearDistance;
    coneAngle = s.coneAngle;
    innerConeAngle = s.innerConeAngle;
    aspect = s.aspect;
    std::memcpy(floatsH, s.floatsH, sizeof floatsH);
    wordI = s.wordI;
    viewClass = s.viewClass;
    shadowKind = s.shadowKind;
    orientationMode = s.orientationMode;
    const int32_t n = ryLightCascadeCount < 0 ? 0 : ryLightCascadeCount > 5 ? 5 : ryLightCascadeCount;
    // Entries past the limit keep the constructor's values. With a count of 3, splitSizes[3] and
    // splitSizes[4] stay 0.
    for (int32_t i = 0; i < n; ++i) splitSizes[i] = s.splitSizes[i];
    scaleSplits = s.scaleSplits;
    scaleNear = s.scaleNear;
    scaleFar = s.scaleFar;
    scaleMax = s.scaleMax;
    distanceJ = s.distanceJ;
    shadowDistance = s.shadowDistance;
    depthBias = s.depthBias;
    shadowStrength = s.shadowStrength;
    softShadows = s.softShadows;
    blockerRadius = s.blockerRadius;
    spreadRatio = s.spreadRatio;
    sampleCount = s.sampleCount;
    noise = s.noise;
    noiseScale = s.noiseScale;
    noiseIntensity = s.noiseIntensity;
    marginSize = s.marginSize;
    createdFromScene = s.createdFromScene;
    flagB = s.flagB;
    specialsShadows = s.specialsShadows;
    terrainShadows = s.terrainShadows;
    std::memcpy(vector, s.vector, sizeof vector);
    word = s.word;
    std::memcpy(cameraView, s.cameraView, sizeof cameraView);
    std::memcpy(cameraProjection, s.cameraProjection, sizeof cameraProjection);
    std::memcpy(lightView, s.lightView, sizeof lightView);
    std::memcpy(lightProjection, s.lightProjection, sizeof lightProjection);
    std::memcpy(words2b, s.words2b, sizeof words2b);
    std::memcpy(absLightView, s.absLightView, sizeof absLightView);
    std::memcpy(depthPlanes, s.depthPlanes, sizeof depthPlanes);
    std::memcpy(focusPoints, s.focusPoints, sizeof focusPoints);
    std::memcpy(viewValues, s.viewValues, sizeof viewValues);
    // The working splits are copied but cascadeCounts is not, so the copy reports no cascades
    // until RyLightNormaliseCascades has run on it.
    std::memcpy(workingSplits, s.workingSplits, sizeof workingSplits);
    std::memcpy(tileRanges, s.tileRanges, sizeof tileRanges);
}

// The cascades are not freed here, so whoever assigned them still owns them.
RyDynamicLight::~RyDynamicLight() = default;

void RyDynamicLight::SetLightData(void* data) { lightDataOverride = data; }

// The override wins over the name's data, and an empty name gives null. The caller must not free
// the result; name data dies with the light.
void* RyDynamicLight::GetLightData()
{
    if (lightDataOverride) return lightDataOverride;
    if (name.count != 0) return name.data;
    return nullptr;
}

// Resets a light in place to values that partly differ from the constructor's, such as specular
// intensity 0 and shadow flags of 1. The name, the cascades pointers and cascadeListCounts are
// left as they are.
void RyLightSetEditorDefaults(RyDynamicLight* l)
{
    l->enabled = 1;
    l->wordA = 0;
    l->wordB = 2;
    l->type = 0;
    l->shadowMode = 0;
    std::memset(l->position, 0, sizeof l->position);
    std::memset(l->direction, 0, sizeof l->direction);
    l->up[0] = 0;
    l->up[1] = 1.0f;
    l->up[2] = 0;
    l->floatC = 0;
    for (float& c : l->colour) c = 0.5f;
    l->ambientIntensity = 0.0f;
    l->diffuseIntensity = 1.0f;
    l->specularIntensity = 0.0f;
    l->wordE = 1;
    l->attenuationStart = 1.0f;
    l->range = 2.0f;
    l->nearDistance = 1.0f;
    l->coneAngle = 60.0f;
    l->innerConeAngle = 45.0f;
    l->aspect = 1.0f;
    std::memset(l->floatsH, 0, sizeof l->floatsH);
    l->wordI = 1;
    l->viewClass = 1;
    l->shadowKind = 1;
    l->orientationMode = 0;
    const float splits[5] = {5.0f, 0, 0, 0, 0};
    const int32_t n = ryLightCascadeCount < 0 ? 0 : ryLightCascadeCount > 5 ? 5 : ryLightCascadeCount;
    for (int32_t i = 0; i < n; ++i) l->splitSizes[i] = splits[i];
    l->scaleSplits = 0;
    l->scaleNear = 15.0f;
    l->scaleFar = 1.0f;
    l->scaleMax = 0.15f;
    l->distanceJ = 100.0f;
    l->shadowDistance = 110.0f;
    l->depthBias = 0.0001f;
    l->shadowStrength = 0.5f;
    l->softShadows = 0;
    l->blockerRadius = 1.0f;
    l->spreadRatio = 1.0f;
    l->sampleCount = 13;
    l->noise = 0;
    l->noiseScale = 5.0f;
    l->noiseIntensity = 1.0f;
    l->marginSize = 0.1f;
    l->lightDataOverride = nullptr;
    l->createdFromScene = 0;
    l->specialsShadows = 1;
    l->terrainShadows = 1;
    l->vector[0] = 0.0f;
    l->vector[1] = 1.0f;
    l->vector[2] = 0.0f;
    l->vector[3] = 0.0f;
    l->word = 0;
    // All five working splits are written whatever ryLightCascadeCount says, unlike splitSizes
    // above.
    std::memcpy(l->workingSplits, splits, sizeof splits);
    for (int32_t& c : l->cascadeCounts) c = 0;
    for (uint32_t& w : l->listed) w = 0;
}

// Works on type 0 lights with shadow mode 1 or 2 and leaves others untouched. The near distance
// comes from the argument, not from the light's own field.
void RyLightNormaliseCascades(RyDynamicLight* l, float nearDistance)
{
    if (l->type != 0 || (l->shadowMode != 1 && l->shadowMode != 2)) return;
    float* split = l->workingSplits;
    // Counts how many splits in a row are positive and larger than the one before, up to 4. For 5,
    // 20, 60, 0, 0 the result is 2; an equal or smaller value ends the run.
    auto steps = [&]() {
        int32_t k = 0;
        while (k < 4 && split[k + 1] > 0.0f && split[k + 1] > split[k]) ++k;
        return k;
    };
    if (l->shadowKind == 0) {
        l->orientationMode = ryLightDefaultSubKind;
        for (int i = 0; i < 5; ++i) split[i] = l->splitSizes[i];
        // Here the splits are boundaries, so the first is the start of the first range and may not
        // lie before the near distance.
        if (split[0] < nearDistance) split[0] = nearDistance;
        const int32_t count = steps();
        for (int32_t& c : l->cascadeCounts) c = count;
        // Without a usable second boundary the first range gets a length of 20, so 5 is followed
        // by 25.
        if (count == 0) split[1] = split[0] + 20.0f;
    } else if (l->shadowKind == 1) {
        l->orientationMode = ryLightDefaultSubKind;
        // Here each split counts as a range of its own, hence the 1 added to the steps: 10, 30,
        // 30, 0 gives 2. The fifth working split is not reloaded and may still extend the run,
        // which is why the count is capped at 4.
        for (int i = 0; i < 4; ++i) split[i] = l->splitSizes[i];
        int32_t count = 1 + steps();
        if (count > 4) count = 4;
        for (int32_t& c : l->cascadeCounts) c = count;
    } else {
        return;
    }
    const int32_t n = ryLightCascadeCount < 0 ? 0 : ryLightCascadeCount > 5 ? 5 : ryLightCascadeCount;
    // Writing back makes the adjustment last. A first split raised from 5 to 8 by the near
    // distance stays 8 when a later call passes a smaller one.
    for (int32_t i = 0; i < n; ++i) l->splitSizes[i] = split[i];
}

void RyDListRecordCasters(RYMTL* mtl, const float* matrixBlock, const RyDListGeometry* geometry, uint8_t castsShadows,
                          const uint32_t* cascadeMasks)
{
    if (!castsShadows || !mtl || RyMtlFlag(mtl->desc, 39)) return;
    // Bits 22 and 23 of stateA must read 0 or 2 for the material to cast.
    const uint32_t top = (mtl->stateA >> 22) & 3u;
    if (top != 0 && top != 2) return;
    if (ryCurrentView < 0 || ryCurrentView >= RY_VIEW_COUNT) return;
    const RYVIEW& view = ryViewTable[ryCurrentView];
    const int32_t count = view.lightCountCopy < RY_VIEW_MAX_LIGHTS ? view.lightCountCopy : RY_VIEW_MAX_LIGHTS;
    for (int32_t i = 0; i < count; ++i) {
        RyDynamicLight* light = view.lights[i];
        if (!light || !RyEngineSettings.shadowsEnabled) continue;
        if (light->shadowMode == 0 || light->shadowMode == 3) continue;
        if (RyEngineSettings.shadowMethod != 2 || !light->terrainShadows) continue;
        RyShadowCascade* cascades = light->cascades[ryCurrentView];
        // This is the number of cascades behind the pointer for this view, separate from the
        // cascadeCounts derived from the splits.
        const int32_t n = light->cascadeListCounts[ryCurrentView];
        if (!cascades || n <= 0) continue;
        // A mask has 32 bits, so cascades from 32 on are not visited; shifting by 32 or more would
        // be undefined.
        for (int32_t k = 0; k < n && k < 32; ++k) {
            // Masks are indexed by the light's slot in the view, so skipped lights use up an entry
            // too. Null masks admit every cascade.
            if (cascadeMasks && !((cascadeMasks[i] >> k) & 1u)) continue;
            RYDLIST* list = &cascades[k].casters[mtl->desc.textured == 1 ? 1 : 0];
            // The commands store addresses, so material, matrix block and geometry must stay alive
            // until the list has been played. Material and matrix come first because the geometry
            // command is drawn with them.
            RyDListAppend(list, RY_DL_MATERIAL, 3, RyDListOperand(mtl));
            RyDListAppend(list, RY_DL_MATRIX, 3, RyDListOperand(matrixBlock));
            RyDListAppend(list, RY_DL_GEOMETRY, 3, RyDListOperand(geometry));
        }
    }
}
