/*
 * Keeps the lights a character carries: effects built from its type's light records, and head and
 * tail lights copied from level lights named after the type. CharLights_Install fills the set of a
 * pooled character, and CharLights_Update then places, blinks and aims the lights. The sets lie in
 * an array parallel to the character pool. The engine is reached through the hooks in
 * gCharLightServices, which are tested before use, so a missing hook leaves its part undone.
 * Cutscene actors take a separate path, with a CharLightPair passed in and matrices instead of a
 * character.
 */
#include "game/actions/CharLights.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/support/GameMaths.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstdio>
#include <cstring>

CharLightServices gCharLightServices;

namespace {

enum : int16_t { kDeactivated = 22 };
// Indexed by the character's position in gCharacterInstances. A set outlives the character in its
// slot, so installing has to overwrite what the last one left.
CharLightSet gSets[kCharacterPoolSize];
const CharLightServices& S() { return gCharLightServices; }

void Normalise(float* v)
{
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is left as it is, which avoids dividing by zero.
    if (len > 0.0f)
        for (int32_t i = 0; i < 3; ++i)
            v[i] /= len;
}

// A direction through the rotation rows of a locator matrix.
void Rotate(const float* m, const float* v, float* out)
{
    // out must not share storage with v, or the first result would overwrite an input the next two
    // still need. The translation in m[12] to m[14] takes no part.
    for (int32_t i = 0; i < 3; ++i)
        out[i] = v[0] * m[i] + v[1] * m[4 + i] + v[2] * m[8 + i];
}

// On false, m may be unset and must not be read.
bool Locator(const CharacterInstance* c, int32_t locator, float* m)
{
    return c && locator >= 0 && S().locatorMatrix && S().locatorMatrix(c, locator, m);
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
    // 255 marks a record without a locator and becomes -1, the value the update code tests for.
    e.locator = h.locator == 255 ? int8_t(-1) : int8_t(h.locator);
    return e;
}

// The last level light of the name wins.
CharLightObject* FindLevelLight(const char* format, const char* typeName)
{
    char wanted[96];
    std::snprintf(wanted, sizeof wanted, format, typeName ? typeName : "");
    CharLightObject* found = nullptr;
    const int32_t count = S().levelLightCount ? S().levelLightCount() : 0;
    for (int32_t i = 0; i < count && S().levelLight; ++i)
        if (CharLightObject* l = S().levelLight(i); l && RyStrICmp(l->name, wanted) == 0)
            found = l;
    return found;
}

} // namespace

// Works from the address alone: a character outside the pool has no set, and the functions here
// return at once on null.
CharLightSet* CharLights_SetOf(const CharacterInstance* c)
{
    if (!c || !gCharacterInstances || c < gCharacterInstances || c >= gCharacterInstances + kCharacterPoolSize)
        return nullptr;
    return &gSets[c - gCharacterInstances];
}

// With all set, out gets kCharLightEffects entries and entry i belongs to record i, with defaults
// where the record is invalid. Otherwise the valid ones are packed: a single valid record at index
// 2 lands in out[0] and the result is 1.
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

// Returns 1 when at least one of the two is set, so the caller still has to test each for -1. On
// 0, out is untouched.
int32_t CharLights_GetHeadTailLocators(int8_t* out, const CharacterInstance* c)
{
    int8_t pair[2] = {-1, -1};
    if (S().headTailLocators)
        S().headTailLocators(c, pair);
    if (pair[0] == -1 && pair[1] == -1)
        return 0;
    out[0] = pair[0], out[1] = pair[1];
    return 1;
}

// The order of steps matters: the position must be known before an aim point can become a
// direction, and the spin turns whichever direction results.
void CharLightEffect_Update(CharLightEffect* e, const CharacterInstance* c, int32_t index, int32_t deactivated)
{
    if (!e)
        return;
    if (e->locator == -1) {
        e->aim = nullptr;
        return;
    }
    // The light object is made on the first update with a locator, so unused effects create none.
    if (!e->light && S().createLight) {
        e->light = S().createLight();
        if (e->light) {
            e->light->shadow = 0;
            e->light->kind = e->light->lastKind = 2;
        }
    }
    CharLightObject* l = e->light;
    if (!l)
        return;
    if (deactivated) {
        l->lit = 0;
    } else if (e->blinkOn == 0.0f || e->blinkOff == 0.0f) {
        // Either time at zero means a steady light, which also keeps a zero period out of the fmod
        // below.
        l->lit = 1;
    } else {
        // Each character's blink runs at its own offset.
        const float clock = S().levelClock ? S().levelClock() : 0.0f;
        // With locator 1, times of 0.5 and 0.5 and clock 0, character 0 has phase 0 and is lit,
        // while character 1 has 3 * 0.666 = 1.998, which leaves 0.998 and is dark.
        const float phase = std::fmod(float(e->locator + 2) * float(index) * 0.666f + clock, e->blinkOn + e->blinkOff);
        l->lit = phase < e->blinkOn ? 1 : 0;
    }
    float dir[3] = {0.0f, 0.0f, 1.0f};
    RyVecRotateX(dir, dir, int32_t(e->pitch));
    float m[16];
    if (Locator(c, e->locator, m)) {
        float turned[3];
        Rotate(m, dir, turned);
        std::memcpy(dir, turned, sizeof dir);
        std::memcpy(l->position, m + 12, sizeof l->position);
    } else {
        RyVecRotateY(dir, dir, c ? int32_t(c->yaw) : 0);
        if (c)
            std::memcpy(l->position, c->position, sizeof l->position);
    }
    // An aim point replaces the direction worked out above. It is cleared at the end, so it has to
    // be set again before the next update that should use it.
    if (e->aim)
        for (int32_t i = 0; i < 3; ++i)
            dir[i] = e->aim[i] - l->position[i];
    if (e->spinSpeed != 0) {
        e->spinAngle = uint16_t(int32_t(e->spinAngle) + int32_t(float(e->spinSpeed) * Game_FrameTime));
        RyVecRotateY(dir, dir, int32_t(e->spinAngle));
    }
    Normalise(dir);
    // The cone is a cosine, clamped to the domain of asin. 10430.378 turns radians into units of
    // 65536 per turn, and a quarter turn, 16384, minus the arcsine is the arccosine. For 0.82,
    // 16384 - 10028 = 6356 units, and times 360 / 65536 that is about 34.9 degrees.
    const float asinUnits = std::asin(std::fmax(-1.0f, std::fmin(1.0f, e->cone))) * 10430.378f;
    l->coneDegrees = (16384.0f - asinUnits) * 0.005493164f;
    l->cone = e->cone;
    std::memcpy(l->colour, e->colour, sizeof l->colour);
    l->intensity = e->intensity;
    l->nearRange = e->nearRange;
    l->farRange = e->farRange;
    std::memcpy(l->direction, dir, sizeof dir);
    l->pendingChange = 0;
    e->aim = nullptr;
}

// The light shines along the locator's negative z. Without a matrix, or with bit 0x800 of
// controlFlags set, it moves to the character's position and keeps its old direction.
void CharLight_PlaceAtLocator(CharLightObject* l, const CharacterInstance* c, int32_t locator)
{
    if (!l)
        return;
    float m[16];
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

// Returns null without a source or a new light. Up to 46 characters of the name and a 17-character
// suffix make 64 with the terminator. The suffix also keeps a copy from matching the search for
// the plain name.
CharLightObject* CharLight_CopyLevelLight(const CharLightObject* src)
{
    CharLightObject* l = src && S().createLight ? S().createLight() : nullptr;
    if (!l)
        return nullptr;
    // The copy is named after its source, cut to leave room for the suffix.
    std::snprintf(l->name, sizeof l->name, "%.46s_RYHEADLIGHT_COPY", src->name);
    std::memcpy(l->colour, src->colour, sizeof l->colour);
    std::memcpy(l->colour2, src->colour2, sizeof l->colour2);
    l->texture = src->texture;
    l->shadow = src->shadow;
    // Compared before kind is overwritten below, since the difference decides whether a rebuild is
    // asked for.
    if (l->kind != src->kind)
        l->rebuild = src->kind == 0 ? 1 : 2;
    l->kind = src->kind;
    std::memcpy(l->direction, src->direction, sizeof l->direction);
    Normalise(l->direction);
    std::memcpy(l->up, src->up, sizeof l->up);
    Normalise(l->up);
    l->nearRange = src->nearRange;
    l->farRange = src->farRange;
    l->intensity = src->intensity;
    l->cone = src->cone;
    l->coneDegrees = src->coneDegrees;
    l->lit = 1;
    return l;
}

void CharLights_CreateHeadTail(CharacterInstance* c)
{
    CharLightSet* set = CharLights_SetOf(c);
    if (!set)
        return;
    for (CharLightEffect& e : set->effects)
        e.light = nullptr, e.aim = nullptr;
    // Earlier copies are given back before the search, so a repeated install does not pile them up
    // and a side that finds nothing ends as null.
    for (CharLightObject** l : {&set->head, &set->tail})
        if (*l) {
            if (S().destroyLight)
                S().destroyLight(*l);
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
        // The copy takes over, so the level's own light goes dark and the two do not shine
        // together.
        level->lit = 0;
    }
}

void CharLights_Install(CharacterInstance* c)
{
    CharLightSet* set = CharLights_SetOf(c);
    if (!set)
        return;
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
    float m[16];
    // Tested here first, so a frame without a matrix keeps the last placement instead of falling
    // back to the character's position.
    if (set->head && Locator(c, set->headLocator, m))
        CharLight_PlaceAtLocator(set->head, c, set->headLocator);
    if (set->tail && Locator(c, set->tailLocator, m))
        CharLight_PlaceAtLocator(set->tail, c, set->tailLocator);
}

void CharLights_UpdateForCharacterUpdate(CharacterInstance* c) { CharLights_Update(c); }

void Character_SwitchLightsOff(CharacterInstance* c)
{
    CharLightSet* set = CharLights_SetOf(c);
    if (!set)
        return;
    for (CharLightEffect& e : set->effects)
        if (e.light)
            e.light->lit = 0;
    if (set->head)
        set->head->lit = 0;
    if (set->tail)
        set->tail->lit = 0;
}

void CharLights_UpdateCutsceneActor(CharLightPair* pair, const char* typeName, const float* matrices,
                                    int32_t matrixCount, int32_t enabled)
{
    if (!pair)
        return;
    const char* formats[2] = {"headlight_%s", "taillight_%s"};
    CharLightObject** lights[2] = {&pair->head, &pair->tail};
    const int8_t locators[2] = {pair->headLocator, pair->tailLocator};
    // Without this area flag the lights are still placed, but lit is left as it is.
    const bool areaLights = gCurrentWorld && gCurrentWorld->area && (gCurrentWorld->area->flags & (1u << 30));
    for (int32_t side = 0; side < 2; ++side) {
        if (locators[side] == -1)
            continue;
        if (!(pair->searched & (1u << side))) {
            // Marked before the search, head as 1 and tail as 2, so a name missing from the level
            // is looked up once and not on each call.
            pair->searched |= uint8_t(1u << side);
            if (CharLightObject* level = FindLevelLight(formats[side], typeName)) {
                *lights[side] = CharLight_CopyLevelLight(level);
                level->lit = 0;
            }
        }
        CharLightObject* l = *lights[side];
        if (!l)
            continue;
        if (matrices && locators[side] < matrixCount) {
            const float* m = matrices + 16 * locators[side];
            const float back[3] = {0.0f, 0.0f, -1.0f};
            Rotate(m, back, l->direction);
            std::memcpy(l->position, m + 12, sizeof l->position);
            Normalise(l->direction);
        }
        if (areaLights)
            l->lit = enabled ? 1 : 0;
    }
}
