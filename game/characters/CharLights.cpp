/*
 * Gives pooled characters and cutscene actors dynamic lights that follow their model locators.
 * Each pool slot owns a set in gSets: effect lights described by the character type, plus a head
 * and a tail light copied from level lights found by name. CharLights_Install must fill a slot's
 * set before CharLights_Update, which moves the lights and blinks the effects. Effect lights are
 * created on their first update, head and tail copies at install. Cutscene actors keep their pair
 * with the caller and search for the level lights on first use.
 */
#include "game/characters/CharLights.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/characters/CharacterBody.h"
#include "game/hud/GameTimers.h"
#include "game/basics/GameMaths.h"
#include "game/levels/LevelLightPool.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/lights/DeferredLights.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/ry3d/rytexread.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The world's light scene; none without a world (slot -1 would name the
// framework's current container instead).
int32_t LightScene() { return gCurrentWorld ? gCurrentWorld->sceneSlots[2] : -1; }

// Null without a world, a container for its scene, or a light manager in it, so callers treat a
// missing level as one with no lights.
DynamicLightManager* LevelLights()
{
    LevelContainer* container = LightScene() >= 0 ? EdContainer_ForSceneSlot(LightScene()) : nullptr;
    return container ? static_cast<DynamicLightManager*>(LevelContainer_GetManager(container, kManagerDynamicLight))
                     : nullptr;
}

} // namespace

namespace {

CharLightObject* CreateLight() { return LightScene() >= 0 ? DynamicLights_CreateObject(LightScene()) : nullptr; }

void DestroyLight(CharLightObject* l) { DynamicLights_DestroyObject(LightScene(), l); }

int32_t LevelLightCount()
{
    const DynamicLightManager* m = LevelLights();
    return m ? int32_t(m->objects.count) : 0;
}

// The level's light objects in list order.
CharLightObject* LevelLight(int32_t index)
{
    // Walks from the list head on every call, so looping over all indices costs quadratic time. A
    // negative index or one past the end gives null.
    DynamicLightManager* m = LevelLights();
    DynamicLightObject* o = m && index >= 0 ? m->objects.First() : nullptr;
    for (int32_t i = 0; o && i < index; ++i)
        o = CSListHeader<DynamicLightObject>::Next(o);
    return o;
}

// The cached locator matrix; false when the model lacks the locator.
bool LocatorMatrix(const CharacterInstance* c, int32_t locator, float* out)
{
    if (!Character_HasLocator(c, locator))
        return false;
    std::memcpy(out, c->typeBlock.locators[locator], 16 * sizeof(float));
    return true;
}

// The type's light-locator block: the head- and tail-light locators (-1 none).
void HeadTailLocators(const CharacterInstance* c, int8_t* out)
{
    // Entry 0 is the head light, entry 1 the tail light. The stored byte 255 means absent and
    // becomes -1, as does a missing entry, params or block.
    const CharacterParams* p = c && c->entry ? c->entry->params : nullptr;
    const uint8_t* block = p ? p->lightLocatorBlock : nullptr;
    for (int32_t i = 0; i < 2; ++i)
        out[i] = block && block[i] != 255 ? int8_t(block[i]) : int8_t(-1);
}

float LevelClock() { return gGameTimers.levelClock.time; }

} // namespace

namespace {

enum : int16_t { kDeactivated = 22 };
// Indexed by the character's position in gCharacterInstances. A set belongs to the slot, not to
// one character, so CharLights_Install has to run again when the slot gets a new occupant.
CharLightSet gSets[kCharacterPoolSize];

void Normalise(float* v)
{
    // A zero vector is left as it is, which avoids a division by zero.
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0.0f)
        for (int32_t i = 0; i < 3; ++i)
            v[i] /= len;
}

// A change of kind marks the light for rebuild (mode 1 for a directional
// light, 2 for the others).
void SetKind(RyDynamicLight& l, int32_t kind)
{
    // The comparison has to come before the assignment below, or a change could not be detected.
    // Setting the same kind again leaves shadowKind alone.
    if (l.type != kind)
        l.shadowKind = kind == 0 ? 1 : 2;
    l.type = kind;
}

// Never returns null, so the result can go straight to string comparison and %s formatting.
const char* NameOf(CharLightObject* l)
{
    const char* name = l ? l->GetName() : nullptr;
    return name ? name : "";
}

// A direction through the rotation rows of a locator matrix.
void Rotate(const float* m, const float* v, float* out)
{
    // The translation in m[12..14] is ignored. The out array must not be v, because v is read
    // again after out[0] is written. For v = (0, 0, -1) the result is the negated third row,
    // -m[8..10].
    for (int32_t i = 0; i < 3; ++i)
        out[i] = v[0] * m[i] + v[1] * m[4 + i] + v[2] * m[8 + i];
}

// On false, m is left unwritten and must not be read.
bool Locator(const CharacterInstance* c, int32_t locator, float* m)
{
    return c && locator >= 0 && LocatorMatrix(c, locator, m);
}

CharLightEffect FromType(const CharHeadLight& h)
{
    CharLightEffect e;
    for (int32_t i = 0; i < 3; ++i)
        e.colour[i] = h.colour[i];
    e.cone = h.cosAngle;
    e.blinkOn = h.flashOnTime;
    e.blinkOff = h.flashOffTime;
    e.intensity = h.nearPlane;
    e.nearRange = h.falloffStart;
    e.farRange = h.falloffEnd;
    e.spinSpeed = h.yrotSpeed;
    e.pitch = h.xang;
    e.locator = h.locator == 255 ? int8_t(-1) : int8_t(h.locator);
    return e;
}

// The last level light of the name wins.
CharLightObject* FindLevelLight(const char* format, const char* typeName)
{
    // The comparison ignores case but covers the whole name, so "headlight_x" does not match a
    // copy named "headlight_x_RYHEADLIGHT_COPY". Copies made for other characters are therefore
    // not picked up as sources.
    char wanted[96];
    std::snprintf(wanted, sizeof wanted, format, typeName ? typeName : "");
    CharLightObject* found = nullptr;
    const int32_t count = LevelLightCount();
    for (int32_t i = 0; i < count; ++i)
        if (CharLightObject* l = LevelLight(i); l && RyStrICmp(NameOf(l), wanted) == 0)
            found = l;
    return found;
}

} // namespace

// Null for a character outside the pool array; the public functions here then do nothing.
CharLightSet* CharLights_SetOf(const CharacterInstance* c)
{
    if (!c || !gCharacterInstances || c < gCharacterInstances || c >= gCharacterInstances + kCharacterPoolSize)
        return nullptr;
    return &gSets[c - gCharacterInstances];
}

// With all set, every slot is written and out[i] stays matched to the type's entry i. Otherwise
// valid entries are packed: if only entries 0 and 2 are valid, they land in out[0] and out[1] and
// 2 is returned. The array needs room for kCharLightEffects entries either way.
int32_t CharLightEffects_Build(CharLightEffect* out, const CharacterParams* type, int32_t all)
{
    int32_t n = 0;
    for (int32_t i = 0; i < kCharLightEffects; ++i) {
        CharLightEffect e;
        const bool valid = type && type->headLights && type->headLights[i].locator != 255;
        if (valid)
            e = FromType(type->headLights[i]);
        else if (!all)
            continue;
        e.light = nullptr;
        e.spinSpeed = -1;
        e.aim = nullptr;
        out[n++] = e;
    }
    return n;
}

// Returns 1 when at least one locator exists, so the other may still be -1. On 0, out is not
// written.
int32_t CharLights_GetHeadTailLocators(int8_t* out, const CharacterInstance* c)
{
    int8_t pair[2] = {-1, -1};
    HeadTailLocators(c, pair);
    if (pair[0] == -1 && pair[1] == -1)
        return 0;
    out[0] = pair[0], out[1] = pair[1];
    return 1;
}

void CharLightEffect_Update(CharLightEffect* e, const CharacterInstance* c, int32_t index, int32_t deactivated)
{
    if (!e)
        return;
    if (e->locator == -1) {
        e->aim = nullptr;
        return;
    }
    // Created on first use. If creation fails, the pointer stays null and the next update tries
    // again.
    if (!e->light) {
        e->light = CreateLight();
        if (e->light) {
            e->light->light.shadowMode = 0;
            SetKind(e->light->light, kCharLightSpot);
        }
    }
    if (!e->light)
        return;
    RyDynamicLight* l = &e->light->light;
    // Only the enabled flag depends on this; placement and colour below are still refreshed while
    // the light is dark.
    if (deactivated) {
        // A zero on or off time means a steady light, and also keeps a zero period out of fmod.
        l->enabled = 0;
    } else if (e->blinkOn == 0.0f || e->blinkOff == 0.0f) {
        l->enabled = 1;
    } else {
        // Each character's blink runs at its own offset.
        const float clock = LevelClock();
        // With locator 3, index 2, on time 1 and off time 0.5, the offset is 5 * 2 * 0.666 = 6.66.
        // At clock 0 the phase is 0.66, so the light is on; at clock 0.5 it is 1.16, so it is off.
        const float phase = std::fmod(float(e->locator + 2) * float(index) * 0.666f + clock, e->blinkOn + e->blinkOff);
        l->enabled = phase < e->blinkOn ? 1 : 0;
    }
    // Starts along +Z and is pitched before the locator rotation, so the pitch is relative to the
    // locator rather than the world.
    float dir[3] = {0.0f, 0.0f, 1.0f};
    RyVecRotateX(dir, dir, int32_t(e->pitch));
    float m[16];
    if (Locator(c, e->locator, m)) {
        float turned[3];
        Rotate(m, dir, turned);
        std::memcpy(dir, turned, sizeof dir);
        std::memcpy(l->position, m + 12, sizeof l->position);
    } else {
        // Without a locator matrix, the character's own yaw and position stand in.
        RyVecRotateY(dir, dir, c ? int32_t(c->yaw) : 0);
        if (c)
            std::memcpy(l->position, c->position, sizeof l->position);
    }
    // An aim point replaces the direction worked out above. It is measured from the light's
    // position, which must therefore be set first.
    if (e->aim)
        for (int32_t i = 0; i < 3; ++i)
            dir[i] = e->aim[i] - l->position[i];
    if (e->spinSpeed != 0) {
        // The uint16_t cast wraps the angle at 65536, one full turn.
        e->spinAngle = uint16_t(int32_t(e->spinAngle) + int32_t(float(e->spinSpeed) * Game_FrameTime));
        RyVecRotateY(dir, dir, int32_t(e->spinAngle));
    }
    Normalise(dir);
    // Turns the cosine into an angle in degrees, with 65536 units to the turn: 16384 minus the
    // arcsine is the arccosine. A cone of 0.5 gives about 5461 units, leaving 10923, or 60
    // degrees. Clamping keeps asin from returning NaN.
    const float asinUnits = std::asin(std::fmax(-1.0f, std::fmin(1.0f, e->cone))) * 10430.378f;
    l->coneAngle = (16384.0f - asinUnits) * 0.005493164f;
    std::memcpy(l->colour, e->colour, sizeof l->colour);
    l->diffuseIntensity = e->intensity;
    l->attenuationStart = e->nearRange;
    l->range = e->farRange;
    std::memcpy(l->direction, dir, sizeof dir);
    // The aim lasts for one update; a caller that tracks a target sets it again before each one.
    e->aim = nullptr;
}

void CharLight_PlaceAtLocator(CharLightObject* object, const CharacterInstance* c, int32_t locator)
{
    if (!object)
        return;
    RyDynamicLight* l = &object->light;
    float m[16];
    // These lights point along the locator's -Z, unlike the effects, which start from +Z. If the
    // locator is missing or flag 0x800 is set, only the position follows the character and the
    // previous direction stays.
    if (Locator(c, locator, m) && !(c->controlFlags & 0x800u)) {
        const float back[3] = {0.0f, 0.0f, -1.0f};
        Rotate(m, back, l->direction);
        std::memcpy(l->position, m + 12, sizeof l->position);
    } else if (!c) {
        l->direction[0] = l->direction[1] = 0.0f;
        l->direction[2] = 1.0f;
        l->position[0] = l->position[1] = l->position[2] = 0.0f;
    } else {
        std::memcpy(l->position, c->position, sizeof l->position);
    }
    Normalise(l->direction);
}

CharLightObject* CharLight_CopyLevelLight(CharLightObject* source)
{
    CharLightObject* copy = source ? CreateLight() : nullptr;
    if (!copy)
        return nullptr;
    char name[96];
    // The name is cut to 60 characters so that the suffix always fits in the buffer.
    std::snprintf(name, sizeof name, "%.60s_RYHEADLIGHT_COPY", NameOf(source));
    copy->SetName(name);
    if (source->spotTexture[0]) {
        std::memcpy(copy->spotTexture, source->spotTexture, sizeof copy->spotTexture);
        const int handle = RyTexLoadFile(copy->spotTexture);
        copy->spotTextureHandle = handle > 0 ? handle : 0;
    }
    const RyDynamicLight& s = source->light;
    RyDynamicLight& l = copy->light;
    std::memcpy(l.colour, s.colour, sizeof l.colour);
    l.ambientIntensity = s.ambientIntensity;
    l.diffuseIntensity = s.diffuseIntensity;
    l.specularIntensity = s.specularIntensity;
    l.shadowMode = s.shadowMode;
    SetKind(l, s.type);
    std::memcpy(l.direction, s.direction, sizeof l.direction);
    Normalise(l.direction);
    std::memcpy(l.up, s.up, sizeof l.up);
    Normalise(l.up);
    l.attenuationStart = s.attenuationStart;
    l.range = s.range;
    l.coneAngle = s.coneAngle;
    l.innerConeAngle = s.innerConeAngle;
    l.nearDistance = s.nearDistance;
    l.aspect = s.aspect;
    l.wordB = s.wordB;
    l.orientationMode = s.orientationMode;
    std::memcpy(l.splitSizes, s.splitSizes, sizeof l.splitSizes);
    l.distanceJ = s.distanceJ;
    l.shadowDistance = s.shadowDistance;
    l.depthBias = s.depthBias;
    l.shadowStrength = s.shadowStrength;
    // Set regardless of the source, which is already disabled if an earlier character of the same
    // type copied it.
    l.enabled = 1;
    return copy;
}

void CharLights_CreateHeadTail(CharacterInstance* c)
{
    CharLightSet* set = CharLights_SetOf(c);
    if (!set)
        return;
    for (CharLightEffect& e : set->effects)
        e.light = nullptr, e.aim = nullptr;
    // Destroys the pair from an earlier call, so calling again replaces the lights rather than
    // adding more. This happens even if the character turns out to have no such locators.
    for (CharLightObject** l : {&set->head, &set->tail})
        if (*l) {
            DestroyLight(*l);
            *l = nullptr;
        }
    int8_t pair[2] = {-1, -1};
    if (!CharLights_GetHeadTailLocators(pair, c))
        return;
    const char* formats[2] = {"headlight_%s", "taillight_%s"};
    CharLightObject** slots[2] = {&set->head, &set->tail};
    int8_t* locators[2] = {&set->headLocator, &set->tailLocator};
    for (int32_t side = 0; side < 2; ++side) {
        if (pair[side] == -1)
            continue;
        CharLightObject* level =
            FindLevelLight(formats[side], c->typeName ? c->typeName : (c->entry ? c->entry->name : ""));
        if (!level)
            continue;
        *slots[side] = CharLight_CopyLevelLight(level);
        *locators[side] = pair[side];
        // The level light serves only as a template; left on, it would shine at its placed
        // position beside the moving copy.
        level->light.enabled = 0;
    }
}

void CharLights_Install(CharacterInstance* c)
{
    CharLightSet* set = CharLights_SetOf(c);
    if (!set)
        return;
    // Passing 1 for all rewrites the whole array, so no effect of the slot's previous occupant
    // survives.
    CharLightEffects_Build(set->effects, c->entry ? c->entry->params : nullptr, 1);
    CharLights_CreateHeadTail(c);
}

void CharLights_Update(CharacterInstance* c)
{
    CharLightSet* set = CharLights_SetOf(c);
    if (!set)
        return;
    const int32_t index = int32_t(c - gCharacterInstances);
    const int32_t deactivated = c->typeBlock.action.id == kDeactivated;
    for (CharLightEffect& e : set->effects)
        if (e.locator != -1)
            CharLightEffect_Update(&e, c, index, deactivated);
    // The matrix is only a probe. If the locator is missing, the light stays where it was instead
    // of taking the fallback position in CharLight_PlaceAtLocator.
    float m[16];
    if (set->head && Locator(c, set->headLocator, m))
        CharLight_PlaceAtLocator(set->head, c, set->headLocator);
    if (set->tail && Locator(c, set->tailLocator, m))
        CharLight_PlaceAtLocator(set->tail, c, set->tailLocator);
}

// Effect lights come back on with the next CharLights_Update unless the character is deactivated
// or the blink is in its off part. The head and tail lights stay off, since that update does not
// touch their enabled flag.
void Character_SwitchLightsOff(CharacterInstance* c)
{
    CharLightSet* set = CharLights_SetOf(c);
    if (!set)
        return;
    for (CharLightEffect& e : set->effects)
        if (e.light)
            e.light->light.enabled = 0;
    if (set->head)
        set->head->light.enabled = 0;
    if (set->tail)
        set->tail->light.enabled = 0;
}

// Drops the pointers without destroying the light objects, so no set can reach its former lights
// afterwards.
void CharLights_ForgetAll()
{
    for (CharLightSet& set : gSets)
        set = CharLightSet{};
}

void CharLights_UpdateCutsceneActor(CharLightPair* pair, const char* typeName, const float* matrices,
                                    int32_t matrixCount, int32_t enabled)
{
    if (!pair)
        return;
    const char* formats[2] = {"headlight_%s", "taillight_%s"};
    CharLightObject** lights[2] = {&pair->head, &pair->tail};
    const int8_t locators[2] = {pair->headLocator, pair->tailLocator};
    const bool areaLights = gCurrentWorld && gCurrentWorld->area && (gCurrentWorld->area->flags & (1u << 30));
    for (int32_t side = 0; side < 2; ++side) {
        if (locators[side] == -1)
            continue;
        if (!(pair->searched & (1u << side))) {
            // Bit 0 stands for the head, bit 1 for the tail. It is set before the search, so a
            // level without a matching light is searched once, not on every update.
            pair->searched |= uint8_t(1u << side);
            if (CharLightObject* level = FindLevelLight(formats[side], typeName)) {
                *lights[side] = CharLight_CopyLevelLight(level);
                level->light.enabled = 0;
            }
        }
        if (!*lights[side])
            continue;
        RyDynamicLight* l = &(*lights[side])->light;
        // Matrices are packed 16 floats apiece: locator 3 starts at float 48 and its position at
        // float 60. With no matrix for the locator, the light keeps its last placement.
        if (matrices && locators[side] < matrixCount) {
            const float* m = matrices + 16 * locators[side];
            const float back[3] = {0.0f, 0.0f, -1.0f};
            Rotate(m, back, l->direction);
            std::memcpy(l->position, m + 12, sizeof l->position);
            Normalise(l->direction);
        }
        // Without this area flag the enabled argument is ignored and the copy stays on as it was
        // created.
        if (areaLights)
            l->enabled = enabled ? 1 : 0;
    }
}
