// Script rows that drive the level's obstacles, special gizmos, blow-ups and
// socks, a character's draw layers and its balloon. Each acts on its first call and is done.

#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/Balloon.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterSuperLayers.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/levels/GameWorld.h"
#include "ry2api/rycore/rystring.h"

namespace {

// Compares entire words, so "backwardsly" does not count as "backwards". A null array or a null
// entry counts as no match.
bool HasWhole(char** words, int32_t count, const char* literal)
{
    for (int32_t i = 0; words && i < count; ++i)
        if (words[i] && RyStrICmp(words[i], literal) == 0)
            return true;
    return false;
}

// Finds a gizmo of the given type by its "name=" word. A negative type stands for one the level
// does not have, and it gives null just as a line without a name does. Types other than the
// obstacle's go through the special lookup.
GizmoBase* NamedGizmo(int32_t type, char** words, int32_t count)
{
    const char* name = AIGame_FindKeyValue(words, count, "name=");
    if (!name || type < 0)
        return nullptr;
    GizmoHandle h = type == GizmoObstacle_TypeId ? reinterpret_cast<GizmoHandle>(AIGame_SetupObstacle(nullptr, name))
                                                 : reinterpret_cast<GizmoHandle>(AIGame_SetupSpecial(nullptr, name));
    return Gizmo_AsBase(h);
}

// The "name=" obstacle, or with "my_gizmo" the caller's own gizmo when it is one.
GizmoObstacle* TargetObstacle(AICreature* creature, char** words, int32_t count, bool allowMine)
{
    // The cast also turns a null gizmo, or one of another kind, into null, so callers need only a
    // single null test.
    GizmoObstacle* o = dynamic_cast<GizmoObstacle*>(NamedGizmo(GizmoObstacle_TypeId, words, count));
    // The named obstacle is looked up first and stays the answer when the caller has no character
    // or its own gizmo is not an obstacle.
    if (allowMine && AIGame_FindKeyValue(words, count, "my_gizmo"))
        if (CharacterInstance* c = AIGame_CreatureCharacter(creature))
            if (auto* mine = dynamic_cast<GizmoObstacle*>(Gizmo_AsBase(c->myGizmo)))
                o = mine;
    return o;
}

// Takes null, so a row can hand over whatever TargetObstacle returned without testing it.
void SetRuntimeBit(GizmoObstacle* o, uint32_t bit, bool on)
{
    if (o)
        o->runtimeFlags = on ? (o->runtimeFlags | bit) : (o->runtimeFlags & ~bit);
}

// Layer n (1-32) is bit n - 1; other numbers give nothing.
uint32_t LayerBit(const AIScriptInstance* instance, const char* value)
{
    // The range test must come before the shift, as shifting a 32-bit value by a negative count or
    // by 32 is undefined. Layer 1 gives 0x1 and layer 32 gives 0x80000000. An out-of-range number
    // gives 0, which changes nothing when it is or-ed into a mask.
    const int32_t n = AIGame_ToInt(AIScript_WordValue(instance, value));
    return n >= 1 && n <= 32 ? 1u << (n - 1) : 0u;
}

} // namespace

int32_t AIAct_PlayObstacle(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    if (!first)
        return 1;
    GizmoObstacle* o = TargetObstacle(creature, words, count, true);
    if (!o)
        return 1;
    // The reset has to come before the play: an obstacle halfway along then plays forward from its
    // start and not from the middle.
    if (HasWhole(words, count, "RESET"))
        GizmoObstacle_ResetToStart(o);
    // "stayshut" also means playing backwards, with no "backwards" word needed. The stay bits
    // given here replace the ones the obstacle had, so a line with neither word clears both.
    const bool stayShut = HasWhole(words, count, "stayshut");
    const uint32_t stay = (stayShut ? kAIGameObstacleStayShut : 0u) |
                          (HasWhole(words, count, "stayopen") ? kAIGameObstacleStayOpen : 0u);
    AIGame_PlayObstacle(o, stayShut || HasWhole(words, count, "backwards"), HasWhole(words, count, "SNAP"), stay);
    return 1;
}

int32_t AIAct_PlayGizObstacle(RY_AIACT_ARGS) { return AIAct_PlayObstacle(system, instance, creature, words, count, first); }

// Passes false for allowMine, so "my_gizmo" has no effect here and the obstacle must be named.
int32_t AIAct_StopObstacle(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    if (first)
        if (GizmoObstacle* o = TargetObstacle(creature, words, count, false))
            GizmoObstacle_StopAndSettle(o);
    return 1;
}

int32_t AIAct_SetObstacleToEnd(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    if (first)
        if (GizmoObstacle* o = TargetObstacle(creature, words, count, false))
            GizmoObstacle_JumpToEnd(o);
    return 1;
}

int32_t AIAct_StopObstacleLooping(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    // The row stops the loop; "FALSE" lets the animation loop again.
    if (first)
        AIGame_SetObstacleLooping(TargetObstacle(creature, words, count, false), HasWhole(words, count, "FALSE"));
    return 1;
}

// Switches the same bit that "stayopen" sets in AIAct_PlayObstacle, so whichever row ran last
// decides it.
int32_t AIAct_AlwaysTriggerObstacle(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    if (first)
        SetRuntimeBit(TargetObstacle(creature, words, count, false), kAIGameObstacleStayOpen,
                      !HasWhole(words, count, "FALSE"));
    return 1;
}

// The sense is the reverse of AIAct_AlwaysTriggerObstacle: "FALSE" sets the stay-shut bit, and a
// line without it clears the bit.
int32_t AIAct_CanTriggerObstacle(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    if (first)
        SetRuntimeBit(TargetObstacle(creature, words, count, false), kAIGameObstacleStayShut,
                      HasWhole(words, count, "FALSE"));
    return 1;
}

int32_t AIAct_PlayGizmoSpecial(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    (void)creature;
    if (!first)
        return 1;
    // The set stays null when the level has no special type, the name is unknown or the gizmo has
    // no animation, and the row then finishes without effect.
    GizmoBase* g = NamedGizmo(gGizmoSpecialType, words, count);
    GameAnimSet* set = g ? g->GetAnimObject() : nullptr;
    if (!set)
        return 1;
    const bool snap = HasWhole(words, count, "SNAP");
    const bool restart = HasWhole(words, count, "Restart");
    // A restart first puts the set at the end it plays away from.
    auto jump = [set](bool toEnd) {
        if (toEnd)
            GameAnimSet_JumpToEnd(set);
        else
            GameAnimSet_JumpToStart(set);
    };
    const bool backwards = HasWhole(words, count, "backwards");
    // A snap goes straight to the end the set would have played towards and starts no play: the
    // end normally, the start with "backwards". It is tested first, so "Restart" has no effect
    // beside "SNAP". With "backwards" and "Restart" the set jumps to its end and plays from there
    // at speed -1.
    if (snap) {
        jump(!backwards);
    } else {
        if (restart)
            jump(backwards);
        GameAnimSet_Play(set, backwards ? -1.0f : 1.0f, 0, 0);
    }
    return 1;
}

int32_t AIAct_EnableSock(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    (void)creature;
    if (first)
        AIGame_EnableSockByWords(words, count);
    return 1;
}

int32_t AIAct_SetLayer(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    uint32_t set = 0, clear = 0, remove = 0, clearRemove = 0;
    // Words are read one at a time with a count of 1, so a line may name several layers of the
    // same kind and their bits add up. Nothing is written until the loop ends, so "character="
    // applies to the whole line wherever it stands. An unknown character leaves c null and the
    // line changes nobody.
    for (int32_t i = 0; words && i < count; ++i) {
        char** w = &words[i];
        const char* v = nullptr;
        // "clear_remove_layer=" also holds "remove_layer=": the clearing is read first.
        if ((v = AIGame_FindKeyValue(w, 1, "character=")))
            c = GameHook_Call(system, v);
        else if ((v = AIGame_FindKeyValue(w, 1, "clear_remove_layer=")))
            clearRemove |= LayerBit(instance, v);
        else if ((v = AIGame_FindKeyValue(w, 1, "clear_layer=")))
            clear |= LayerBit(instance, v);
        else if ((v = AIGame_FindKeyValue(w, 1, "remove_layer=")))
            remove |= LayerBit(instance, v);
        else if ((v = AIGame_FindKeyValue(w, 1, "set_layer=")))
            set |= LayerBit(instance, v);
    }
    if (c) {
        // Clearing comes after setting, so a layer named in both ends up cleared. With addedLayers
        // 0x1, setting layers 2 and 32 and clearing layer 1 gives 0x80000002.
        c->addedLayers = (c->addedLayers | set) & ~clear;
        c->removedLayers = (c->removedLayers | remove) & ~clearRemove;
    }
    return 1;
}

// Unlike AIAct_SetLayer this handles one layer per call: a later "set_layer=" replaces an earlier
// one. Without that word the layer stays 0, which is outside the accepted 1-31 and changes
// nothing.
int32_t AIAct_SuperCharSetLayer(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    int32_t layer = 0;
    bool on = true;
    for (int32_t i = 0; words && i < count; ++i) {
        char** w = &words[i];
        const char* v = nullptr;
        if ((v = AIGame_FindKeyValue(w, 1, "character=")))
            c = GameHook_Call(system, v);
        else if ((v = AIGame_FindKeyValue(w, 1, "set_layer=")))
            layer = AIGame_ToInt(AIScript_WordValue(instance, v));
        else if (*w && RyStrIStr(*w, "FALSE"))
            on = false;
    }
    Character_SetSuperCharLayer(c, layer, on);
    return 1;
}

// Ignores first and acts on every call, so a character that starts ballooning after the line began
// is still made to let go.
int32_t AIAct_LetGoOfBalloon(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count, (void)first;
    Character_LetGoOfBalloon(AIGame_CreatureCharacter(creature));
    return 1;
}

int32_t AIAct_TriggerBlowUp(RY_AIACT_ARGS)
{
    (void)instance;
    (void)creature;
    if (!first)
        return 1;
    const char* name = AIGame_FindKeyValue(words, count, "name=");
    // An unknown name ends as a null b. The row deals a single hit and does not force the blow-up:
    // a gizmo with 3 hits left goes to 2. One that is already blown up is left alone.
    auto* b = dynamic_cast<BlowUp*>(Gizmo_AsBase(reinterpret_cast<GizmoHandle>(AIGame_SetupBlowUp(system, name))));
    if (b && !(b->state & kBlowUpBlownUp))
        b->TakeHit(gCurrentWorld);
    return 1;
}
