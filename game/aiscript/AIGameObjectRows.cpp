// Script rows on the level's objects: facing a gizmo or a scene special,
// showing, placing and switching specials, a character's own and death-spawn
// gizmos, and the physics entities and bodies of the level's scene.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/items/GizItem.h"
#include "game/levels/LevelVfx.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/ai/AIScript.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "physics/KineTypes.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

namespace {

// Looks up objects of the current level by the names in a row's words and then turns, shows,
// moves, flags or pulls them. The helpers at the top search the words, whole or in part and
// without regard to case, and resolve names to specials, gizmos, items and the physics scene,
// giving null when the world or the name is missing. The facing rows resolve their target on the
// first call, keep it in scratchPointer and read its position again on later calls. The other rows
// finish in one call, except the pull on physics bodies, which goes on until its breakout.
bool HasWhole(char** words, int32_t count, const char* word)
{
    for (int32_t i = 0; words && i < count; ++i)
        if (words[i] && RyStrICmp(words[i], word) == 0)
            return true;
    return false;
}

// Matches inside a word as well, where HasWhole needs the whole word.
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
    // The one extra character skips the separator: for key "name" and word "name=lamp", n is 4 and
    // the result starts at "lamp". A bare "name" has nothing after the key and gives null.
    const size_t n = std::strlen(key);
    for (int32_t i = 0; words && i < count; ++i)
        if (const char* at = words[i] ? RyStrIStr(words[i], key) : nullptr)
            return std::strlen(at) > n ? at + n + 1 : nullptr;
    return nullptr;
}

// Accepts a null name, so callers can pass a failed key search straight in.
KuboSpecial* SpecialNamed(const char* name)
{
    return name && gCurrentWorld ? GizmoWorld_FindLevelSpecial(gCurrentWorld, name) : nullptr;
}

// Passes -1 as the type, so the name is not tied to one gizmo type as it is in ItemNamed.
GizmoHandle GizmoNamed(const char* name)
{
    return name && gCurrentWorld ? GizmoSys_FindGizmo(GizmoWorld_GizmoSys(gCurrentWorld), -1, name) : nullptr;
}

// A gizmo without a base has no flag to test and counts as active. A null handle does not.
bool Active(GizmoHandle g)
{
    const GizmoBase* b = Gizmo_AsBase(g);
    return g && (!b || (b->flags & kGizmoActive));
}

// The current world's scene comes first and the character level's is the fallback. The result can
// still be null, so callers check it.
KineScene* LevelPhysics()
{
    if (gCurrentWorld && gCurrentWorld->physicsScene)
        return gCurrentWorld->physicsScene;
    return gCharacterLevel.physics;
}

// A flag word of the special rows; the name words are not searched (a name may hold "not").
bool Flag(char** words, int32_t count, const char* word)
{
    for (int32_t i = 0; words && i < count; ++i)
        if (words[i] && !RyStrIStr(words[i], "special=") && !RyStrIStr(words[i], "item=") &&
            RyStrIStr(words[i], word))
            return true;
    return false;
}

// A special of the level by name, instanced specials skipped.
KuboSpecial* ScriptSpecial(char** words, int32_t count)
{
    const char* name = AIGame_FindKeyValue(words, count, "special=");
    SpecialSystem* system = gCurrentWorld ? gCurrentWorld->specialSystem : nullptr;
    return name && system ? SpecialSystem_FindSpecial(system, name, 1) : nullptr;
}

// The search is limited to the item type, which is what makes the cast to GizItem valid. A
// negative gGizItemType skips the search.
GizItem* ItemNamed(char** words, int32_t count)
{
    const char* name = AIGame_FindKeyValue(words, count, "item=");
    GizmoHandle g = name && gCurrentWorld && gGizItemType >= 0
                        ? GizmoSys_FindGizmo(GizmoWorld_GizmoSys(gCurrentWorld), gGizItemType, name)
                        : nullptr;
    return static_cast<GizItem*>(Gizmo_AsBase(g));
}

// A dynamic special's rigid body, or null.
RigidBody* DynamicBody(KuboSpecial* special)
{
    RigidBody* body = special && special->IsRigid() ? special->Body() : nullptr;
    return body && body->IsDynamic() ? body : nullptr;
}

// Does nothing for a null special or one without a dynamic body, so callers need no test of their
// own.
void WakeDynamic(KuboSpecial* special)
{
    if (RigidBody* body = DynamicBody(special))
        body->Wake();
}

} // namespace

// Without a "name=" word the character's own gizmo is used. The choice is made on the first call
// only, so a name not found then leaves the row returning 0.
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
            // Only a gizmo found by name must be active. The character's own is taken as it is.
            if (!Active(g))
                g = nullptr;
        }
        instance->scratchPointer = g;
    }
    auto* g = static_cast<GizmoHandle>(instance->scratchPointer);
    const float* at = g ? Gizmo_GetPositionPtr(g) : nullptr;
    if (!at)
        return 0;
    // Copied into the instance so that lookAt points at storage the instance holds. Each call
    // copies again, which follows a gizmo that moves.
    std::memcpy(instance->smoothed, at, sizeof(float) * 3);
    instance->lookAt = instance->smoothed;
    // With "indefinite" the row keeps facing the target and never reports that it is finished.
    return HasWhole(words, count, "indefinite") ? 0 : 1;
}

// Same pattern as the gizmo row, with an optional angle in degrees that shifts the look point
// around the character.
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
    // Offsets from -1 to 1 count as none. The turn needs the character's position as its centre,
    // so without a character the special itself is looked at.
    if (c && (degrees > 1.0f || degrees < -1.0f)) {
        // The vector to the special, turned about Y by the offset in 16-bit angle units.
        const float a = float(AIGame_ToInt(float(AIGame_ToInt(degrees)) * 182.04445f)) * (6.28318531f / 65536.0f);
        // With the character at the origin, the special at (0, 2, 4) and an offset of 90, the look
        // point becomes (4, 2, 0). The ground distance stays 4, and the height is the special's
        // own.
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

// The word FALSE hides the special and its absence shows it. An unknown name changes nothing, and
// the row still finishes.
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
    // Starts from identity and fills only the translation, so the new matrix carries no earlier
    // rotation or scale.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float* now = special->GetPosition();
    const char* keys[3] = {"x=", "y=", "z="};
    for (int32_t k = 0; k < 3; ++k) {
        const char* v = AIGame_FindKeyValue(words, count, keys[k]);
        // A missing key keeps that component: from (1, 2, 1), the words "x=5" and "z=-2" give (5,
        // 2, -2).
        m[12 + k] = v ? AIScript_WordValue(instance, v) : (now ? now[k] : 0.0f);
    }
    special->SetAnimFlag29(1);
    special->SetMatrix(m);
    return 1;
}

// The character must be named, as the caller is not used as a default. A missing or unknown gizmo
// name stores null, which clears an earlier assignment.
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

// Acts on the caller's character. As above, a name that is missing or not found clears the field.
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
    // On is the default, and ON wins if both words are present.
    const bool on = !HasWhole(words, count, "OFF") || HasWhole(words, count, "ON");
    // A body is added only when it is in no scene and removed only from this one. Repeating the
    // row is therefore harmless, and a body held by another scene is left there.
    if (on && !c->body->scene)
        scene->AddEntity(c->body);
    else if (!on && c->body->scene == scene)
        scene->RemoveEntity(c->body);
    return 1;
}

// Ignores first, so it applies on each call. NOT clears just the bits named in the row: with both
// set, "impact" and "NOT" leave super_heavy in place.
int32_t AIAct_SetKuboSpecialFlag(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)first;
    KuboSpecial* special = ScriptSpecial(words, count);
    if (!special)
        return 1;
    uint16_t bits = 0;
    if (Flag(words, count, "super_heavy"))
        bits |= kSpecialSuperHeavy;
    if (Flag(words, count, "impact"))
        bits |= kSpecialImpact;
    if (Flag(words, count, "NOT"))
        special->scriptFlags &= uint16_t(~bits);
    else
        special->scriptFlags |= bits;
    return 1;
}

int32_t AIAct_TurnOffKuboSpecial(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)first;
    KuboSpecial* special = ScriptSpecial(words, count);
    if (!special)
        return 1;
    // The row turns off by default, so NOT is the word that turns the special on.
    const int32_t on = Flag(words, count, "NOT") ? 1 : 0;
    special->on = uint8_t(on);
    special->SetVisible(on);
    // The collision follows only while the script holds it.
    if (Flag(words, count, "ignore_visiblity") || special->GetCollisionOverride() != 1)
        return 1;
    // Switches the collision only when it differs from the wanted state, so an unchanged state
    // causes no extra call.
    if (on && !special->IsCollisionOn())
        special->SetCollision(1);
    else if (!on && special->IsCollisionOn())
        special->SetCollision(0);
    return 1;
}

int32_t AIAct_SetKuboSpecialCollision(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)first;
    KuboSpecial* special = ScriptSpecial(words, count);
    if (!special)
        return 1;
    // The script takes hold of the collision before changing it. Handing it back later restores
    // the setting from before, which would be lost if the change came first.
    if (special->GetCollisionOverride() != 1)
        special->SetCollisionOverride(1);
    // The sense is inverted here too: NOT switches the collision on, and a row without it switches
    // it off.
    special->SetCollision(Flag(words, count, "NOT") ? 1 : 0);
    return 1;
}

int32_t AIAct_RepositionSpecialAtItem(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)first;
    KuboSpecial* special = ScriptSpecial(words, count);
    GizItem* item = ItemNamed(words, count);
    if (!special || !item)
        return 1;
    float m[16];
    // An item with a special of its own takes the matrix from there, others build theirs.
    if (item->special)
        std::memcpy(m, item->special->GetMatrix(), sizeof m);
    else
        item->GetMatrix(m);
    special->SetMatrix(m);
    // Waking is optional here and comes after the move.
    if (Flag(words, count, "WakeUp"))
        WakeDynamic(special);
    return 1;
}

int32_t AIAct_RepositionItemAtSpecial(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)first;
    KuboSpecial* special = ScriptSpecial(words, count);
    GizItem* item = ItemNamed(words, count);
    if (!special || !item)
        return 1;
    // Here the special's body is woken on every run, without a word asking for it.
    WakeDynamic(special);
    float m[16];
    std::memcpy(m, special->GetMatrix(), sizeof m);
    // Elements 12 to 14 hold the translation. Both stored positions get it, so they agree after
    // the move, while the rotation reaches only the item's special.
    std::memcpy(item->position, m + 12, sizeof item->position);
    std::memcpy(item->current, m + 12, sizeof item->current);
    // The item's special carries its render matrix and, when rigid, its body.
    if (item->special)
        item->special->SetMatrix(m);
    return 1;
}

int32_t AIAct_SetEntityAsBoundrary(RY_AIACT_ARGS)
{
    constexpr uint8_t kBoundaryKind = 5, kDefaultKind = 4;
    (void)system, (void)instance, (void)creature, (void)first;
    KineScene* scene = LevelPhysics();
    const char* name = AIGame_FindKeyValue(words, count, "name=");
    Entity* entity = scene && name ? scene->FindBodyByName(name) : nullptr;
    if (!entity)
        return 1;
    uint8_t kind = kDefaultKind;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        // The name word is skipped because the truth words match inside a word: "name=wagon" would
        // otherwise count as ON.
        if (!w || RyStrIStr(w, "name="))
            continue;
        if (RyStrIStr(w, "true") || RyStrIStr(w, "ON"))
            kind = kBoundaryKind;
        // Later words override earlier ones, so the last truth word decides.
        if (RyStrIStr(w, "false") || RyStrIStr(w, "OFF"))
            kind = kDefaultKind;
    }
    // The broad phase is refreshed only after a real change of layer.
    if (entity->layer != kind) {
        entity->layer = kind;
        Entity::RefreshBroadPhase(entity);
    }
    return 1;
}

// Reads the words and pulls again on each call. It returns 1 only at a breakout, so without one
// the row keeps running.
int32_t AIAct_SuckPhysicsObjects(RY_AIACT_ARGS)
{
    (void)system, (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    KineScene* scene = LevelPhysics();
    if (!creature || !scene)
        return 0;
    float range = 0.0f, yOffset = 0.0f, breakout = -1.0f, speedMul = 1.0f;
    const char* vfx = nullptr;
    bool onlyNamed = false;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        const char* v = nullptr;
        // The effect name first: a name may hold another key.
        if ((v = AIGame_FindKeyValue(&words[i], 1, "vfxName")))
            vfx = *v ? v + 1 : nullptr;
        else if ((v = AIGame_FindKeyValue(&words[i], 1, "BreakoutDist")))
            breakout = AIScript_WordValue(instance, *v ? v + 1 : v);
        else if ((v = AIGame_FindKeyValue(&words[i], 1, "range")))
            range = AIScript_WordValue(instance, *v ? v + 1 : v);
        else if ((v = AIGame_FindKeyValue(&words[i], 1, "yoffset")))
            yOffset = AIScript_WordValue(instance, *v ? v + 1 : v);
        else if ((v = AIGame_FindKeyValue(&words[i], 1, "SpeedMul")))
            speedMul = AIScript_WordValue(instance, *v ? v + 1 : v);
        else if (RyStrIStr(w, "VarrowHack"))
            onlyNamed = true;
    }
    static const char* const kNamed[] = {"anvil", "bike", "crate", "plunger", "plunger1", "trashcan"};
    // A creature without a character still pulls, from its own position.
    const float* at = c ? c->position : creature->position;
    const float goal[3] = {at[0], at[1] + yOffset, at[2]};
    KineLocalList<Entity, 1024> bodies;
    scene->GetBodies(bodies);
    for (int32_t i = 0; i < bodies.count; ++i) {
        auto* body = static_cast<RigidBody*>(bodies.array[i]);
        if (onlyNamed) {
            bool listed = false;
            for (const char* n : kNamed)
                listed = listed || (body->name && RyStrICmp(body->name, n) == 0);
            if (!listed)
                continue;
        }
        const float p[3] = {body->matrix.row[3].x, body->matrix.row[3].y, body->matrix.row[3].z};
        // Squared distance, measured to the unraised position. Range and breakout are compared
        // with it as they stand, so a range of 4 reaches 2 units.
        const float d2 = (p[0] - at[0]) * (p[0] - at[0]) + (p[1] - at[1]) * (p[1] - at[1]) +
                         (p[2] - at[2]) * (p[2] - at[2]);
        // Tested before the range and only when an effect is named. The row ends at the first body
        // this close, so bodies later in the list get no new velocity on that call.
        if (breakout > 0.0f && body->state && d2 <= breakout && vfx) {
            LevelVfx_StartAt(vfx, at);
            return 1;
        }
        // A body without state has no velocity to write.
        if (d2 > range || !body->state)
            continue;
        // The velocity is replaced, not added to, and grows with distance: a body at x = 1.9, a
        // goal at 0 and a factor of 2 give -3.8.
        body->Wake();
        // The pull: a velocity towards the raised point, scaled by the speed factor.
        body->state->velocity.x = (goal[0] - p[0]) * speedMul;
        body->state->velocity.y = (goal[1] - p[1]) * speedMul;
        body->state->velocity.z = (goal[2] - p[2]) * speedMul;
    }
    return 0;
}
