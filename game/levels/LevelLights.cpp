/*
 * Handles a level's lighting from loading to the per-frame update. Loading attaches a light set to
 * the world, whose records can then be changed, backed up and restored. Two named shadow lights
 * are created where missing, and each frame they are moved to a focus point and one of them is
 * enabled. Object lighting comes from fixed values, the engine's evaluation or a light search, and
 * reaches the engine through one helper that also mirrors it in GameLightState. The light lookup
 * and the shadow light functions work on gActiveWorld, and the end of the code manages the effects
 * and light objects attached to characters.
 */
#include "game/levels/LevelLights.h"

#include "game/levels/GameWorld.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/levels/LevelTable.h"
#include "game/levels/WorldLoad.h"
#include "game/app/KuboGameFramework.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/levels/LevelEditorData.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/LevelInstances.h"
#include "gameapi/lights/DeferredLights.h"
#include "gameapi/lights/RTLLights.h"
#include "gameapi/lights/RTLSearch.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rylightset.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"
#include "gameapi/levels/LevelContainer.h"

#include <cmath>
#include <cstring>

const char* const kGlobalShadowLight = "GlobalShadowLight";
const char* const kGlobalShadowLightCutscene = "GlobalShadowLightCUTSCENE";
const char* const kDefaultLightingFile = "levels\\default_lighting.led";

namespace {

DynamicLightManager* DynamicLights(LevelContainer* container)
{
    return container ? static_cast<DynamicLightManager*>(LevelContainer_GetManager(container, kManagerDynamicLight))
                     : nullptr;
}

// Walks the list from its head, so looping over all lights by index costs quadratic time. An index
// past the end gives null, and a negative one skips the walk and is refused at the return.
DynamicLightObject* DynamicLightAt(LevelContainer* container, int32_t index)
{
    DynamicLightManager* m = DynamicLights(container);
    DynamicLightObject* o = m ? m->objects.First() : nullptr;
    for (int32_t i = 0; o && i < index; ++i)
        o = CSListHeader<DynamicLightObject>::Next(o);
    return index >= 0 ? o : nullptr;
}

// The engine view whose shadow position the lights hold (views 0 to 2).
int32_t ShadowView() { return ryCurrentView >= 0 && ryCurrentView < 3 ? ryCurrentView : 0; }

// The character the current view follows: the player of the view's number.
bool ViewPlayerPosition(float position[3])
{
    // The position is left untouched when there is no such player, so a caller must test the
    // result and supply its own point.
    const int32_t view = ryCurrentView;
    const CharacterInstance* c = view >= 0 && view < kMaxPlayers ? PlayerSlots[view] : nullptr;
    if (c)
        std::memcpy(position, c->position, sizeof c->position);
    return c != nullptr;
}

bool CutsceneCurrent() { return gCutscenePlaying != 0; }

// The current cutscene camera's position, when it holds one.
bool CutsceneCameraPosition(float position[3])
{
    if (!gCutscenes.currentCamera || !gCutscenes.cameraPositionValid)
        return false;
    std::memcpy(position, gCutscenes.cameraPosition, sizeof gCutscenes.cameraPosition);
    return true;
}

// The options' shadows switch with shadow method 2 in force.
bool ShadowsOn() { return RyEngineSettings.shadowsEnabled && RyEngineSettings.shadowMethod == 2; }

// The camera the frame's views are drawn from: its position and the
// direction it looks along (the z axis of its world matrix).
void Camera(float position[3], float forward[3])
{
    // Elements 8 to 10 are the z axis and 12 to 14 the translation of the 16-float matrix.
    const float* m = ryFrameState.currentCamera.world;
    for (int i = 0; i < 3; ++i) {
        position[i] = m[12 + i];
        forward[i] = m[8 + i];
    }
}

// The shadow lights are the container's dynamic light objects.
int32_t DynamicLightCount(LevelContainer* container)
{
    const DynamicLightManager* m = DynamicLights(container);
    return m ? int32_t(m->objects.count) : 0;
}

const char* DynamicLightName(LevelContainer* container, int32_t index)
{
    DynamicLightObject* o = DynamicLightAt(container, index);
    return o ? o->light.GetName() : nullptr;
}

// A light object's fields the per-frame placement reads and writes back.
bool ReadShadowLight(LevelContainer* container, int32_t index, ShadowLightFields* out)
{
    DynamicLightObject* o = DynamicLightAt(container, index);
    if (!o || !out)
        return false;
    const RyDynamicLight& l = o->light;
    out->name = o->light.GetName();
    out->kind = l.shadowMode;
    out->shadowMethodDir = l.shadowKind;
    out->shadowOptions = l.orientationMode;
    out->zBias = l.depthBias;
    std::memcpy(out->position, l.position, sizeof out->position);
    out->enabled = l.enabled;
    std::memcpy(out->viewPosition, l.focusPoints[ShadowView()], sizeof out->viewPosition);
    return true;
}

void WriteShadowLight(LevelContainer* container, int32_t index, const ShadowLightFields& f)
{
    // Everything that was read goes back except the name, so a caller should start from a read and
    // change only what it means to. The view position goes to the current view's entry alone,
    // since each of the three views keeps its own.
    DynamicLightObject* o = DynamicLightAt(container, index);
    if (!o)
        return;
    RyDynamicLight& l = o->light;
    l.shadowMode = f.kind;
    l.shadowKind = f.shadowMethodDir;
    l.orientationMode = f.shadowOptions;
    l.depthBias = f.zBias;
    std::memcpy(l.position, f.position, sizeof l.position);
    l.enabled = f.enabled;
    std::memcpy(l.focusPoints[ShadowView()], f.viewPosition, sizeof f.viewPosition);
}

void CreateShadowLight(int32_t slot, const ShadowLightSetup& setup)
{
    EdCreationContext context{1, slot, 0};
    void* made = EdClass_CreateObject(&gEdClassRegistry, RyDynamicLightEditor_Get(), nullptr, 0, 0, 0, 0, &context);
    if (!made)
        return;
    auto* o = static_cast<DynamicLightObject*>(static_cast<Placeable*>(made));
    // The name is set on the object and again on the light inside it. The search for existing
    // shadow lights reads the light's name, so without the second call the lights would not be
    // found and would be created again.
    o->SetName(setup.name);
    RyDynamicLight& l = o->light;
    l.SetName(setup.name);
    if (l.type != 0) {
        l.type = 0;
        l.shadowKind = 1;
    }
    l.shadowMode = setup.kind;
    l.viewClass = 0; // the word before the shadow method
    l.shadowStrength = setup.intensity;
    l.depthBias = setup.zBias;
    std::memcpy(l.direction, setup.direction, sizeof l.direction);
    // Setting the cascade ranges sets the shadow method to 1 as well.
    std::memcpy(l.splitSizes, setup.cascades, sizeof setup.cascades);
    l.shadowKind = 1;
    l.distanceJ = setup.falloffStart;
    l.shadowDistance = setup.falloffEnd;
    l.enabled = setup.enabled;
}

// Reads the default lighting file into the lighting slot (data kind 25).
void LoadLightFile(const char* path, int32_t slot, LevelContainer* container)
{
    // The source holds the file's data only until the free at the end, so the load into the
    // container has to stay between the two file calls.
    LevelEditorDataSource source;
    LevelEditorFiles_LoadPerClass(path, &source);
    source.path = path;
    source.slot = slot;
    EdCreationContext context{1, slot, 0};
    LevelEditorData_Load(&gLevelEditor, &source, container, &context, 25, 0, nullptr);
    LevelEditorFiles_Free(&source);
}

// An index into a world's sceneSlots, not a scene slot number itself.
constexpr int kLightingSlot = 2;

bool IsBuilderLevel(const WorldInfo* world)
{
    return world && world->level && (world->level->flags2 & kLevel2BuiltByBuilder);
}

} // namespace

void Level_LoadLights(WorldInfo* world)
{
    if (!world)
        return;
    const int32_t slot = world->sceneSlots[kLightingSlot];
    // This has to be asked before the set is fetched below, because that fetch attaches an empty
    // set to a slot without one. If the default file is missing too, the level simply runs with
    // the empty set.
    const bool has = RTLHelper_HasLightSet(RTLHelper_Get(), slot) != 0;
    if (!has && RyFilePathExists(kDefaultLightingFile))
        LoadLightFile(kDefaultLightingFile, slot, world->container);
    // The slot's set, an empty one attached when it has none.
    world->lightSet = RTLHelper_GetLightSet(RTLHelper_Get(), slot);
}

RTLRecord* LevelLight_FindById(int32_t id)
{
    // Without an active world the set is null; it is dereferenced only when the search gives an
    // index of 0 or more. An id of -1 means no light and skips the search. The result points into
    // the set's own records, so changes made through it take effect there.
    RTLBlock* set = gActiveWorld ? gActiveWorld->lightSet : nullptr;
    const int32_t index = id == -1 ? -1 : LightSet_FindById(set, id);
    return index < 0 ? nullptr : &set->records[index];
}

void LevelLight_SetOff(RTLRecord* light, int32_t off)
{
    if (!light)
        return;
    // Only the marked bit changes, and the record's other flags are kept.
    if (off)
        light->flags |= kRTLFlagMarked;
    else
        light->flags &= uint8_t(~kRTLFlagMarked);
}

void LevelLight_SetColour(RTLRecord* light, const float colour[3])
{
    if (!light || !colour)
        return;
    // Both of the record's colours are overwritten, which is why a backup stores the two
    // separately.
    std::memcpy(light->hiCol, colour, sizeof light->hiCol);
    std::memcpy(light->loCol, colour, sizeof light->loCol);
}

void LevelLight_SaveBackup(WorldInfo* world, const RTLRecord* light, int32_t id)
{
    LightBackupRecord* backup = world ? world->lightBackup : nullptr;
    if (!backup || !light)
        return;
    // Ids are kept as signed bytes, so an id must lie between -128 and 127 for the restore to look
    // up the same light.
    for (int32_t i = 0; i < backup->count && i < 4; ++i)
        if (backup->savedId[i] == int8_t(id))
            return; // the first save keeps the original values
    // There is room for four lights; once they are taken, a further id is not recorded.
    if (backup->count < 0 || backup->count >= 4)
        return;
    const int32_t k = backup->count++;
    backup->savedId[k] = int8_t(id);
    std::memcpy(backup->savedColour1[k], light->hiCol, sizeof backup->savedColour1[k]);
    std::memcpy(backup->savedColour2[k], light->loCol, sizeof backup->savedColour2[k]);
    backup->savedOff[k] = (light->flags & kRTLFlagMarked) ? 1 : 0;
}

void LevelLights_RestoreBackup(WorldInfo* world)
{
    LightBackupRecord* backup = world ? world->lightBackup : nullptr;
    if (!backup)
        return;
    for (int32_t i = 0; i < backup->count && i < 4; ++i) {
        // Id 0 is read as an empty entry, the value that the clearing at the end leaves behind.
        if (backup->savedId[i] == 0)
            continue;
        // The lookup goes through gActiveWorld and not through the world passed in, so the restore
        // must run while that world is the active one.
        RTLRecord* light = LevelLight_FindById(backup->savedId[i]);
        if (!light)
            continue;
        std::memcpy(light->loCol, backup->savedColour2[i], sizeof light->loCol);
        std::memcpy(light->hiCol, backup->savedColour1[i], sizeof light->hiCol);
        LevelLight_SetOff(light, backup->savedOff[i]);
    }
    // This clears the count too, so a second restore does nothing and the next save starts again
    // at entry 0 with the values of that moment.
    std::memset(backup, 0, sizeof *backup);
}

ShadowLightSetup Lighting_ShadowLightSetup(const char* name, bool builder)
{
    ShadowLightSetup s{};
    s.name = name;
    s.kind = 2;
    s.intensity = 0.4f;
    s.zBias = 0.0001f;
    // The vector (-0.1, -1, -0.1) has squared length 0.01 + 1 + 0.01 = 1.02, so n brings it to
    // unit length: about (-0.099, -0.990, -0.099), nearly straight along -y.
    const float n = 1.0f / std::sqrt(1.02f);
    s.direction[0] = -0.1f * n;
    s.direction[1] = -1.0f * n;
    s.direction[2] = -0.1f * n;
    s.cascades[0] = 1.0f;
    s.cascades[1] = 2.0f;
    s.cascades[2] = 5.0f;
    // Builder levels differ only in this last range, 20 instead of 10.
    s.cascades[3] = builder ? 20.0f : 10.0f;
    s.falloffStart = 15.0f;
    s.falloffEnd = 20.0f;
    s.enabled = 1;
    return s;
}

// Looks for both names first and creates only what is missing, so running it again on the same
// level adds no duplicates. Creation waits until the search is over, so the list does not change
// while it is being walked.
void Lighting_EnsureGlobalShadowLights()
{
    WorldInfo* world = gActiveWorld;
    if (!world)
        return;
    LevelContainer* container = world->container;
    bool haveMain = false;
    bool haveCutscene = false;
    const int32_t count = DynamicLightCount(container);
    for (int32_t i = 0; i < count && !(haveMain && haveCutscene); ++i) {
        const char* name = DynamicLightName(container, i);
        if (!name)
            continue;
        if (RyStrCmp(name, kGlobalShadowLight) == 0)
            haveMain = true;
        else if (RyStrCmp(name, kGlobalShadowLightCutscene) == 0)
            haveCutscene = true;
    }
    const bool builder = IsBuilderLevel(world);
    const int32_t slot = world->sceneSlots[kLightingSlot];
    if (!haveMain)
        CreateShadowLight(slot, Lighting_ShadowLightSetup(kGlobalShadowLight, builder));
    if (!haveCutscene)
        CreateShadowLight(slot, Lighting_ShadowLightSetup(kGlobalShadowLightCutscene, builder));
}

// Mirrors what was last sent to the engine from here. Directions, colours and ambient are written
// by the helper below, the positional part by the preset and the irradiance capture.
GameLightStateRecord GameLightState{};

LightPreset gLightPreset = {
    {{-1.0f, 0.0f, 0.0f}, {0.0f, 0.7071f, 0.7071f}, {0.0f, 0.0f, -1.0f}},
    {{1.0f, 0.5f, 0.5f}, {0.5f, 1.0f, 0.5f}, {0.5f, 0.5f, 1.0f}},
    {1.0f, 1.0f, 1.0f},
    {0.5f, 1.0f, -1.0f},
};

namespace {

// The two arrays are passed by reference, so their sizes are checked at compile time. The ambient
// is a bare pointer and must lead to at least as many floats as GameLightState.ambient holds.
void SetDirectionalAndAmbient(const float (&directions)[3][3], const float (&colours)[3][3], const float* ambient)
{
    std::memcpy(GameLightState.directions, directions, sizeof GameLightState.directions);
    std::memcpy(GameLightState.colours, colours, sizeof GameLightState.colours);
    std::memcpy(GameLightState.ambient, ambient, sizeof GameLightState.ambient);
    RyLightSetDirectional(directions[0], colours[0], directions[1], colours[1], directions[2], colours[2]);
    RyLightSetAmbient(ambient);
}

} // namespace

void Lighting_SetFlat()
{
    // Colours and ambient are zero, so no directional or ambient light is left; the directions are
    // still unit vectors rather than zero ones.
    const float directions[3][3] = {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    const float colours[3][3] = {};
    const float ambient[3] = {};
    SetDirectionalAndAmbient(directions, colours, ambient);
}

void Lighting_SetPreset(float strength)
{
    // Strength is halved first, so 2 gives the preset unchanged and 1 gives half of it, an ambient
    // of 1.0 becoming 0.5. The scaling works on local copies, so repeated calls do not build on
    // each other.
    const float s = 0.5f * strength;
    float colours[3][3];
    float ambient[3];
    std::memcpy(colours, gLightPreset.colours, sizeof colours);
    std::memcpy(ambient, gLightPreset.ambient, sizeof ambient);
    if (s != 1.0f) {
        for (auto& c : colours)
            for (float& v : c)
                v *= s;
        for (float& v : ambient)
            v *= s;
    }
    SetDirectionalAndAmbient(gLightPreset.directions, colours, ambient);
    std::memcpy(GameLightState.positional, gLightPreset.positional, sizeof gLightPreset.positional);
    GameLightState.positional[3] = 0.0f;
    // Flag 0 goes with the null colour passed to the engine below; the irradiance capture sets 1
    // and passes white.
    GameLightState.positionalFlag = 0;
    RyLightSetPositional(gLightPreset.positional, nullptr);
}

void LightData_Apply(const LightData* data)
{
    if (data)
        SetDirectionalAndAmbient(data->directions, data->colours, data->ambient);
}

void Lighting_EvaluateAt(const float position[3], LightData* out)
{
    if (!out)
        return;
    *out = LightData{};
    LightData_Init(out, 1);
    // Mode 0 is in force for this evaluation only and mode 1 is set again at the end, so a return
    // added in between would leave the wrong mode behind. With a null position the evaluation is
    // skipped and out keeps its initial values.
    RyLightsSetEvalMode(0);
    if (position) {
        RyObjectLighting record{};
        record.lit = 0;
        RyLightsEvaluateAt(&ryLightSets, position, &record, 0, 0);
        for (int i = 0; i < 3; ++i) {
            std::memcpy(out->colours[i], record.colours[i], sizeof out->colours[i]);
            std::memcpy(out->directions[i], record.directions[i], sizeof out->directions[i]);
        }
        std::memcpy(out->ambient, record.ambient, sizeof out->ambient);
    }
    RyLightsSetEvalMode(1);
}

void Lighting_SetForPosition(const float position[3], float, int32_t, LightData* out)
{
    LightData local{};
    // A caller that only wants the lighting applied may pass null; the local then takes the values
    // on their way to the engine.
    LightData* data = out ? out : &local;
    Lighting_EvaluateAt(position, data);
    LightData_Apply(data);
}

void Lighting_ApplyScaled(const LightData* data, float factor)
{
    if (!data)
        return;
    // Works on a copy, so the caller can apply the same data again with another factor. Colours
    // and ambient are scaled, but the directions must keep their length.
    LightData scaled = *data;
    for (auto& colour : scaled.colours)
        for (float& v : colour)
            v *= factor;
    for (float& v : scaled.ambient)
        v *= factor;
    LightData_Apply(&scaled);
}

void Lighting_FromRealTimeLights(const float* position, LightData* out, const RTLBlock* source)
{
    if (!out)
        return;
    // Only fills out and sends nothing to the engine, so the caller has to apply the result.
    // Without a position, out keeps the values from the init.
    LightData_Init(out, 1);
    if (position)
        RTL_SearchLights(source, out, position, nullptr, -1, 1.0f, 0);
}

void IrradianceModifier_CaptureFromLights(KuboIrradianceModifier* modifier, const float position[3])
{
    if (!modifier || !modifier->lightSource)
        return;
    LightData data{};
    LightData_Init(&data, 1);
    RTL_SearchLights(modifier->lightSource, &data, position, nullptr, -1, 1.0f, 0);
    // Normalised in place before use, so the stored rows, the engine and the positional light
    // below all get the same directions.
    for (auto& d : data.directions)
        RyVecNormalise(d, d);
    // Rows 0 to 2 of the store take the directions, rows 3 to 5 the colours and row 6 the ambient.
    // Each has four floats, the last set to 1.
    for (int i = 0; i < 3; ++i) {
        std::memcpy(modifier->stored[i], data.directions[i], 3 * sizeof(float));
        std::memcpy(modifier->stored[3 + i], data.colours[i], 3 * sizeof(float));
        modifier->stored[i][3] = modifier->stored[3 + i][3] = 1.0f;
    }
    std::memcpy(modifier->stored[6], data.ambient, 3 * sizeof(float));
    modifier->stored[6][3] = 1.0f;

    LightData_Apply(&data);
    // The first direction also serves as the positional vector, with a fixed white colour.
    std::memcpy(GameLightState.positional, data.directions[0], 3 * sizeof(float));
    GameLightState.positional[3] = 0.0f;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::memcpy(GameLightState.positionalColour, white, sizeof white);
    GameLightState.positionalFlag = 1;
    RyLightSetPositional(data.directions[0], white);
}

float gLevelLightTime = 0.0f;

void Game_UpdateLighting()
{
    KuboIrradianceModifier* modifier = gKuboGameFramework.irradianceModifier;
    // The lights' colours are the block's to move; the capture reads them.
    if (modifier && modifier->lightSource)
        RTLBlock_UpdateColours(modifier->lightSource, gLevelLightTime);
    // Runs with or without a modifier, and after the colours have moved, so that a capture made in
    // it reads this frame's values.
    gKuboGameFramework.UpdateLighting();
}

void Lighting_ShadowFocusPoint(const WorldInfo* world, float out[3])
{
    float eye[3] = {}, forward[3] = {0.0f, 0.0f, 1.0f};
    Camera(eye, forward);
    auto along = [&](float d) {
        for (int i = 0; i < 3; ++i)
            out[i] = eye[i] + forward[i] * d;
    };
    // The cases are tried in order: title level, cutscene, more than one player, then the players'
    // centre. Each path writes out, so the caller need not initialise it.
    if (world && world->level && (world->level->flags & kLevelTitles)) {
        // For a unit forward this is the distance to the point on the view line nearest the world
        // origin: an eye at (0, 0, -10) looking along +z gives 10 and so the point (0, 0, 0).
        along(-(eye[0] * forward[0] + eye[1] * forward[1] + eye[2] * forward[2]));
        return;
    }
    if (CutsceneCurrent()) {
        // With no camera position held, a point 2 units ahead of the eye stands in.
        if (!CutsceneCameraPosition(out))
            along(2.0f);
        return;
    }
    if (gPlayerCount > 1 && ViewPlayerPosition(out))
        return;
    // With one player the shadows follow the active players' centre; the
    // origin stays when none is active.
    out[0] = out[1] = out[2] = 0.0f;
    Players_GetCentre(out, nullptr);
}

// Works in two steps: the loop moves each fitting light to the focus and remembers the two named
// ones, then the end decides which of those two is enabled.
void Lighting_UpdateGlobalShadowLights()
{
    WorldInfo* world = gActiveWorld;
    if (!world)
        return;
    LevelContainer* container = world->container;
    float focus[3];
    Lighting_ShadowFocusPoint(world, focus);
    const bool builder = IsBuilderLevel(world);
    const bool shadows = ShadowsOn();
    int32_t main = -1, cutscene = -1;
    ShadowLightFields mainFields{}, cutsceneFields{};
    const int32_t count = DynamicLightCount(container);
    for (int32_t i = 0; i < count; ++i) {
        ShadowLightFields f{};
        if (!ReadShadowLight(container, i, &f))
            continue;
        // With shadows off every light is skipped, both indices stay -1 and nothing is written, so
        // the enabled words keep their last values. Kind 3 is the mode the frame pool gives its
        // point lights, which must stay where they were placed. The lights created here have kind
        // 2 and method 1, so they pass.
        if (!shadows || f.kind == 0 || f.kind == 3 || f.shadowMethodDir != 1)
            continue;
        if (builder) {
            f.shadowOptions = 3;
            // Replaces the 0.0001 set at creation each frame on builder levels.
            f.zBias = 0.005f;
        }
        // No level editor is attached in play, so the lights always follow the focus.
        std::memcpy(f.position, focus, sizeof focus);
        std::memcpy(f.viewPosition, f.position, sizeof f.position);
        f.viewPosition[3] = 1.0f;
        WriteShadowLight(container, i, f);
        if (f.name && RyStrCmp(f.name, kGlobalShadowLight) == 0) {
            main = i;
            mainFields = f;
        } else if (f.name && RyStrCmp(f.name, kGlobalShadowLightCutscene) == 0) {
            cutscene = i;
            cutsceneFields = f;
        }
    }
    // Both are switched off and then one is chosen: the cutscene light during a cutscene or on a
    // title level if it was found, otherwise the main light. A cutscene without its own light
    // therefore falls back to the main one.
    mainFields.enabled = cutsceneFields.enabled = 0;
    const bool cutsceneView = CutsceneCurrent() ||
                              (world->level && (world->level->flags & kLevelTitles));
    if (cutsceneView && cutscene != -1)
        cutsceneFields.enabled = 1;
    else
        mainFields.enabled = 1;
    // The fields were copied after the move, so this second write changes only the enabled word.
    if (main != -1)
        WriteShadowLight(container, main, mainFields);
    if (cutscene != -1)
        WriteShadowLight(container, cutscene, cutsceneFields);
}

namespace {

void DestroyCharacterLights(CharacterInstance& c)
{
    for (CharLightSlot& slot : c.typeBlock.lights) {
        if (slot.object)
            CharacterLights_DestroyObject(slot.object);
        // Cleared after the call, so a later pass over the same character does not destroy the
        // object twice.
        slot.object = nullptr;
    }
}

} // namespace

// The attached light objects go through the framework with the light helper.
void CharacterLights_DestroyObject(void* object)
{
    RTLHelper* helper = RTLHelper_Get();
    if (!gGameFramework || !helper)
        return;
    EdCreationContext record{};
    gGameFramework->DestroyObject(helper, object, &record, 0, 0, 0);
}

void CharacterLights_Reset()
{
    if (!gCharacterInstances)
        return;
    // Covers the whole pool and not just the current count, so entries past the count are emptied
    // too. The effect is set to -1 without being released, so instances still held must be given
    // back through CharacterLights_Release first.
    for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        c.typeBlock.effect = -1;
        DestroyCharacterLights(c);
    }
    for (int32_t i = 0; i < gCharacterCount && i < kCharacterPoolSize; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        // Both low bits must be set: 3 and 7 pass, 1 and 2 do not.
        if ((c.stateFlags & 3u) != 3u)
            continue;
        // The take can fail with -1; that character then goes without an effect while the loop
        // carries on with the others.
        c.typeBlock.effect = LevelInstance_Take();
        if (c.typeBlock.effect == -1)
            continue;
        LevelInstance_SetKind(c.typeBlock.effect, 2);
        LevelInstance_SetVisible(c.typeBlock.effect, 0);
    }
}

void CharacterLights_Release()
{
    if (!gCharacterInstances)
        return;
    for (int32_t i = 0; i < gCharacterCount && i < kCharacterPoolSize; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        // The same test as in the reset, so this must run while the two bits are still set; a
        // character that has lost one is passed over and keeps its instance and lights.
        if ((c.stateFlags & 3u) != 3u)
            continue;
        if (c.typeBlock.effect != -1) {
            LevelInstance_Release(c.typeBlock.effect);
            // Marks the instance as given back, so a second call does not release it again.
            c.typeBlock.effect = -1;
        }
        DestroyCharacterLights(c);
    }
}
