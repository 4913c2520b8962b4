#include "game/levels/LevelLights.h"

#include "game/levels/GameWorld.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/levels/LevelTable.h"
#include "game/levels/WorldLoad.h"
#include "gameapi/lights/DynamicLights.h"
#include "ry2api/ry3d/rylightset.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

const char* const kGlobalShadowLight = "GlobalShadowLight";
const char* const kGlobalShadowLightCutscene = "GlobalShadowLightCUTSCENE";
const char* const kDefaultLightingFile = "levels\\default_lighting.led";

namespace {

LevelLightServices LevelLightDefaults()
{
    LevelLightServices s{};
    s.fileExists = [](const char* path) { return RyFilePathExists(path) != 0; };
    // With one player the shadows follow the active players' centre; the
    // origin stays when none is active.
    s.playersCentre = [](float position[3]) { Players_GetCentre(position, nullptr); };
    return s;
}

} // namespace

LevelLightServices gLevelLights = LevelLightDefaults();

namespace {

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
    const bool has = gLevelLights.hasLightSet && gLevelLights.hasLightSet(slot);
    if (!has && gLevelLights.fileExists && gLevelLights.fileExists(kDefaultLightingFile) && gLevelLights.loadLightFile)
        gLevelLights.loadLightFile(kDefaultLightingFile, slot, world->container);
    world->lightSet = gLevelLights.lightSet ? gLevelLights.lightSet(slot) : nullptr;
}

DynamicLight* LevelLight_FindById(int32_t id)
{
    LightSet* set = gActiveWorld ? gActiveWorld->lightSet : nullptr;
    const int32_t index = LightSet_FindByKey(set, uint32_t(id));
    if (index < 0)
        return nullptr;
    return &set->definitions[index].light;
}

void LevelLight_SetOff(DynamicLight* light, int32_t off)
{
    if (!light)
        return;
    if (off)
        light->flags |= DYNAMIC_LIGHT_OFF;
    else
        light->flags &= uint8_t(~DYNAMIC_LIGHT_OFF);
}

void LevelLight_SetColour(DynamicLight* light, const float colour[3])
{
    if (!light || !colour)
        return;
    std::memcpy(light->colour, colour, sizeof light->colour);
    std::memcpy(light->colour2, colour, sizeof light->colour2);
}

void LevelLight_SaveBackup(WorldInfo* world, const DynamicLight* light, int32_t id)
{
    LightBackupRecord* backup = world ? world->lightBackup : nullptr;
    if (!backup || !light)
        return;
    for (int32_t i = 0; i < backup->count && i < 4; ++i)
        if (backup->savedId[i] == int8_t(id))
            return; // the first save keeps the original values
    if (backup->count < 0 || backup->count >= 4)
        return;
    const int32_t k = backup->count++;
    backup->savedId[k] = int8_t(id);
    std::memcpy(backup->savedColour1[k], light->colour, sizeof backup->savedColour1[k]);
    std::memcpy(backup->savedColour2[k], light->colour2, sizeof backup->savedColour2[k]);
    backup->savedOff[k] = (light->flags & DYNAMIC_LIGHT_OFF) ? 1 : 0;
}

void LevelLights_RestoreBackup(WorldInfo* world)
{
    LightBackupRecord* backup = world ? world->lightBackup : nullptr;
    if (!backup)
        return;
    for (int32_t i = 0; i < backup->count && i < 4; ++i) {
        if (backup->savedId[i] == 0)
            continue;
        DynamicLight* light = LevelLight_FindById(backup->savedId[i]);
        if (!light)
            continue;
        std::memcpy(light->colour2, backup->savedColour2[i], sizeof light->colour2);
        std::memcpy(light->colour, backup->savedColour1[i], sizeof light->colour);
        LevelLight_SetOff(light, backup->savedOff[i]);
    }
    std::memset(backup, 0, sizeof *backup);
}

ShadowLightSetup Lighting_ShadowLightSetup(const char* name, bool builder)
{
    ShadowLightSetup s{};
    s.name = name;
    s.kind = 2;
    s.intensity = 0.4f;
    s.zBias = 0.0001f;
    const float n = 1.0f / std::sqrt(1.02f);
    s.direction[0] = -0.1f * n;
    s.direction[1] = -1.0f * n;
    s.direction[2] = -0.1f * n;
    s.cascades[0] = 1.0f;
    s.cascades[1] = 2.0f;
    s.cascades[2] = 5.0f;
    s.cascades[3] = builder ? 20.0f : 10.0f;
    s.falloffStart = 15.0f;
    s.falloffEnd = 20.0f;
    s.enabled = 1;
    return s;
}

void Lighting_EnsureGlobalShadowLights()
{
    WorldInfo* world = gActiveWorld;
    if (!world)
        return;
    LevelContainer* container = world->container;
    bool haveMain = false;
    bool haveCutscene = false;
    const int32_t count = gLevelLights.rtlCount ? gLevelLights.rtlCount(container) : 0;
    for (int32_t i = 0; i < count && !(haveMain && haveCutscene); ++i) {
        const char* name = gLevelLights.rtlName ? gLevelLights.rtlName(container, i) : nullptr;
        if (!name)
            continue;
        if (RyStrCmp(name, kGlobalShadowLight) == 0)
            haveMain = true;
        else if (RyStrCmp(name, kGlobalShadowLightCutscene) == 0)
            haveCutscene = true;
    }
    if (!gLevelLights.createShadowLight)
        return;
    const bool builder = IsBuilderLevel(world);
    const int32_t slot = world->sceneSlots[kLightingSlot];
    if (!haveMain)
        gLevelLights.createShadowLight(container, slot, Lighting_ShadowLightSetup(kGlobalShadowLight, builder));
    if (!haveCutscene)
        gLevelLights.createShadowLight(container, slot, Lighting_ShadowLightSetup(kGlobalShadowLightCutscene, builder));
}

GameLightStateRecord GameLightState{};

LightPreset gLightPreset = {
    {{-1.0f, 0.0f, 0.0f}, {0.0f, 0.7071f, 0.7071f}, {0.0f, 0.0f, -1.0f}},
    {{1.0f, 0.5f, 0.5f}, {0.5f, 1.0f, 0.5f}, {0.5f, 0.5f, 1.0f}},
    {1.0f, 1.0f, 1.0f},
    {0.5f, 1.0f, -1.0f},
};

namespace {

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
    const float directions[3][3] = {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    const float colours[3][3] = {};
    const float ambient[3] = {};
    SetDirectionalAndAmbient(directions, colours, ambient);
}

void Lighting_SetPreset(float strength)
{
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
    GameLightState.positionalFlag = 0;
    RyLightSetPositional(gLightPreset.positional, nullptr);
}

void Lighting_ShadowFocusPoint(const WorldInfo* world, float out[3])
{
    float eye[3] = {}, forward[3] = {0.0f, 0.0f, 1.0f};
    if (gLevelLights.camera)
        gLevelLights.camera(eye, forward);
    auto along = [&](float d) {
        for (int i = 0; i < 3; ++i)
            out[i] = eye[i] + forward[i] * d;
    };
    if (world && world->level && (world->level->flags & kLevelTitles)) {
        along(-(eye[0] * forward[0] + eye[1] * forward[1] + eye[2] * forward[2]));
        return;
    }
    if (gLevelLights.cutsceneCurrent && gLevelLights.cutsceneCurrent()) {
        if (!gLevelLights.cutsceneCameraPosition || !gLevelLights.cutsceneCameraPosition(out))
            along(2.0f);
        return;
    }
    if (gLevelLights.playerCount && gLevelLights.playerCount() > 1 && gLevelLights.viewPlayerPosition &&
        gLevelLights.viewPlayerPosition(out))
        return;
    out[0] = out[1] = out[2] = 0.0f;
    if (gLevelLights.playersCentre)
        gLevelLights.playersCentre(out);
}

void Lighting_UpdateGlobalShadowLights()
{
    WorldInfo* world = gActiveWorld;
    if (!world || !gLevelLights.rtlCount || !gLevelLights.rtlRead)
        return;
    LevelContainer* container = world->container;
    float focus[3];
    Lighting_ShadowFocusPoint(world, focus);
    const bool builder = IsBuilderLevel(world);
    const bool running = !gLevelLights.gameRunning || gLevelLights.gameRunning();
    const bool shadows = gLevelLights.shadowsOn && gLevelLights.shadowsOn();
    int32_t main = -1, cutscene = -1;
    ShadowLightFields mainFields{}, cutsceneFields{};
    const int32_t count = gLevelLights.rtlCount(container);
    for (int32_t i = 0; i < count; ++i) {
        ShadowLightFields f{};
        if (!gLevelLights.rtlRead(container, i, &f))
            continue;
        if (!shadows || f.kind == 0 || f.kind == 3 || f.shadowMethodDir != 1)
            continue;
        if (builder) {
            f.shadowOptions = 3;
            f.zBias = 0.005f;
        }
        float view[4] = {f.position[0], f.position[1], f.position[2], 1.0f};
        if (running) {
            std::memcpy(f.position, focus, sizeof focus);
            std::memcpy(view, focus, sizeof focus);
        }
        if (gLevelLights.setShadowViewPosition)
            gLevelLights.setShadowViewPosition(view);
        if (gLevelLights.rtlWrite)
            gLevelLights.rtlWrite(container, i, f);
        if (f.name && RyStrCmp(f.name, kGlobalShadowLight) == 0) {
            main = i;
            mainFields = f;
        } else if (f.name && RyStrCmp(f.name, kGlobalShadowLightCutscene) == 0) {
            cutscene = i;
            cutsceneFields = f;
        }
    }
    mainFields.enabled = cutsceneFields.enabled = 0;
    const bool cutsceneView = (gLevelLights.cutsceneCurrent && gLevelLights.cutsceneCurrent()) ||
                              (world->level && (world->level->flags & kLevelTitles));
    if (cutsceneView && cutscene != -1)
        cutsceneFields.enabled = 1;
    else
        mainFields.enabled = 1;
    if (!gLevelLights.rtlWrite)
        return;
    if (main != -1)
        gLevelLights.rtlWrite(container, main, mainFields);
    if (cutscene != -1)
        gLevelLights.rtlWrite(container, cutscene, cutsceneFields);
}

CharacterLightServices gCharacterLightServices{};

namespace {

void DestroyCharacterLights(CharacterInstance& c)
{
    for (CharLightSlot& slot : c.typeBlock.lights) {
        if (slot.object && gCharacterLightServices.destroyObject)
            gCharacterLightServices.destroyObject(slot.object);
        slot.object = nullptr;
    }
}

} // namespace

void CharacterLights_Reset()
{
    if (!gCharacterInstances)
        return;
    for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        c.typeBlock.effect = -1;
        DestroyCharacterLights(c);
    }
    for (int32_t i = 0; i < gCharacterCount && i < kCharacterPoolSize; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        if ((c.stateFlags & 3u) != 3u)
            continue;
        c.typeBlock.effect = gCharacterLightServices.instanceAlloc ? gCharacterLightServices.instanceAlloc() : -1;
        if (c.typeBlock.effect == -1)
            continue;
        if (gCharacterLightServices.instanceSetType)
            gCharacterLightServices.instanceSetType(c.typeBlock.effect, 2);
        if (gCharacterLightServices.instanceSetVisible)
            gCharacterLightServices.instanceSetVisible(c.typeBlock.effect, 0);
    }
}

void CharacterLights_Release()
{
    if (!gCharacterInstances)
        return;
    for (int32_t i = 0; i < gCharacterCount && i < kCharacterPoolSize; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        if ((c.stateFlags & 3u) != 3u)
            continue;
        if (c.typeBlock.effect != -1) {
            if (gCharacterLightServices.instanceFree)
                gCharacterLightServices.instanceFree(c.typeBlock.effect);
            c.typeBlock.effect = -1;
        }
        DestroyCharacterLights(c);
    }
}
