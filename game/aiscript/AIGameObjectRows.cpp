// Script rows on the level's objects: facing a gizmo or a scene special,
// showing and placing specials, a character's own and death-spawn gizmos, and
// its physics entity in the level's scene.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/ai/AIScript.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

namespace {

bool HasWhole(char** words, int32_t count, const char* word)
{
    for (int32_t i = 0; words && i < count; ++i)
        if (words[i] && RyStrICmp(words[i], word) == 0)
            return true;
    return false;
}

bool Contains(char** words, int32_t count, const char* word)
{
    for (int32_t i = 0; words && i < count; ++i)
        if (words[i] && RyStrIStr(words[i], word))
            return true;
    return false;
}

// The value of the first word holding the key, from the character after it.
const char* ValueOf(char** words, int32_t count, const char* key)
{
    const size_t n = std::strlen(key);
    for (int32_t i = 0; words && i < count; ++i)
        if (const char* at = words[i] ? RyStrIStr(words[i], key) : nullptr)
            return std::strlen(at) > n ? at + n + 1 : nullptr;
    return nullptr;
}

KuboSpecial* SpecialNamed(const char* name)
{
    return name && gCurrentWorld && gGizmoWorld.findSpecial ? gGizmoWorld.findSpecial(gCurrentWorld, name) : nullptr;
}

GizmoHandle GizmoNamed(const char* name)
{
    return name && gCurrentWorld ? GizmoSys_FindGizmo(GizmoWorld_GizmoSys(gCurrentWorld), -1, name) : nullptr;
}

bool Active(GizmoHandle g)
{
    const GizmoBase* b = Gizmo_AsBase(g);
    return g && (!b || (b->flags & kGizmoActive));
}

KineScene* LevelPhysics()
{
    if (gCurrentWorld && gCurrentWorld->physicsScene)
        return gCurrentWorld->physicsScene;
    return gCharacterLevel.physics;
}

} // namespace

int32_t AIAct_FaceGizmo(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    if (first) {
        GizmoHandle g = c->myGizmo;
        if (const char* name = AIGame_FindKeyValue(words, count, "name=")) {
            g = GizmoNamed(name);
            if (!Active(g))
                g = nullptr;
        }
        instance->scratchPointer = g;
    }
    auto* g = static_cast<GizmoHandle>(instance->scratchPointer);
    const float* at = g ? Gizmo_GetPositionPtr(g) : nullptr;
    if (!at)
        return 0;
    std::memcpy(instance->smoothed, at, sizeof(float) * 3);
    instance->lookAt = instance->smoothed;
    return HasWhole(words, count, "indefinite") ? 0 : 1;
}

int32_t AIAct_FaceSpecial(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!instance)
        return 1;
    if (first) {
        instance->scratchPointer = SpecialNamed(AIGame_FindKeyValue(words, count, "special="));
        const char* offset = AIGame_FindKeyValue(words, count, "offset=");
        instance->offset = offset ? AIScript_WordValue(instance, offset) : 0.0f;
    }
    auto* special = static_cast<KuboSpecial*>(instance->scratchPointer);
    if (!special)
        return 0; // waits for a special that may never be there
    const float* at = special->GetPosition();
    float* look = instance->smoothed;
    const float degrees = instance->offset;
    if (c && (degrees > 1.0f || degrees < -1.0f)) {
        // The vector to the special, turned about Y by the offset in 16-bit angle units.
        const float a = float(AIGame_ToInt(float(AIGame_ToInt(degrees)) * 182.04445f)) * (6.28318531f / 65536.0f);
        const float dx = at[0] - c->position[0], dz = at[2] - c->position[2];
        look[0] = c->position[0] + dx * std::cos(a) + dz * std::sin(a);
        look[1] = at[1];
        look[2] = c->position[2] - dx * std::sin(a) + dz * std::cos(a);
    } else {
        std::memcpy(look, at, sizeof(float) * 3);
    }
    instance->lookAt = look;
    return HasWhole(words, count, "indefinite") ? 0 : 1;
}

int32_t AIAct_SetVisibility(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (!first)
        return 1;
    if (KuboSpecial* special = SpecialNamed(ValueOf(words, count, "name")))
        special->SetVisible(Contains(words, count, "FALSE") ? 0 : 1);
    return 1;
}

int32_t AIAct_SpecialObjSetPos(RY_AIACT_ARGS)
{
    (void)system, (void)creature;
    if (!first)
        return 1;
    KuboSpecial* special = SpecialNamed(ValueOf(words, count, "name"));
    if (!special)
        return 1;
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float* now = special->GetPosition();
    const char* keys[3] = {"x=", "y=", "z="};
    for (int32_t k = 0; k < 3; ++k) {
        const char* v = AIGame_FindKeyValue(words, count, keys[k]);
        m[12 + k] = v ? AIScript_WordValue(instance, v) : (now ? now[k] : 0.0f);
    }
    special->SetAnimFlag29(1);
    special->SetMatrix(m);
    return 1;
}

int32_t AIAct_AssignMyGizmo(RY_AIACT_ARGS)
{
    (void)instance, (void)creature;
    if (!first)
        return 1;
    const char* who = AIGame_FindKeyValue(words, count, "character=");
    CharacterInstance* c = who ? GameHook_Call(system, who) : nullptr;
    if (c)
        c->myGizmo = GizmoNamed(AIGame_FindKeyValue(words, count, "gizmo="));
    return 1;
}

int32_t AIAct_SetDeathSpawnGizmo(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    CharacterInstance* c = first ? AIGame_CreatureCharacter(creature) : nullptr;
    if (c)
        c->deathSpawnGizmo = GizmoNamed(AIGame_FindKeyValue(words, count, "name="));
    return 1;
}

int32_t AIAct_ToggleEntity(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    CharacterInstance* c = first ? AIGame_CreatureCharacter(creature) : nullptr;
    KineScene* scene = LevelPhysics();
    if (!c || !c->body || !scene)
        return 1;
    const bool on = !HasWhole(words, count, "OFF") || HasWhole(words, count, "ON");
    if (on && !c->body->scene)
        scene->AddEntity(c->body);
    else if (!on && c->body->scene == scene)
        scene->RemoveEntity(c->body);
    return 1;
}
