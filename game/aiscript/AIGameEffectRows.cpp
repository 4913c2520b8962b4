// Effect and special-move rows: area impacts, visual effects at a place, the
// bolt aim point's clear, and starting and ending special moves by script.

#include "game/aiscript/AIGameCombatSupport.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMissile.h"
#include "game/aiscript/AIGameTables.h"

#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/combat/Impacts.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cmath>

using namespace aigame;

namespace {
constexpr uint32_t kAimAtPoint = 1u << 22; // behaviour flags word 1
// Stands for "no coordinate given". It is compared with == later on, so it has to be stored as it
// is and never computed with.
constexpr float kUnset = 1.0e9f;
} // namespace

// Scratch byte 0: "PlayerImmune" was given on the first call.
int32_t AIAct_AddImpact(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    // The choice is taken from the words of the first call only and kept in the scratch byte.
    // Clearing it first keeps a 1 left by earlier use from making this line's impacts player
    // immune.
    if (first) {
        instance->scratchBytes[0] = 0;
        for (int32_t i = 0; i < count; ++i)
            if (Whole(words[i], "PlayerImmune"))
                instance->scratchBytes[0] = 1;
    }
    // Unlike the immunity, the radius is read again on each call, so an expression behind
    // "Radius=" can change it from frame to frame.
    float radius = 1.5f;
    if (const char* r = AIGame_FindKeyValue(words, count, "Radius="))
        radius = AIScript_WordValue(instance, r);
    // An impact is added on each call, centred on the character's current position. Immunity adds
    // bit 128 to the base flag 1, which gives 129.
    Impacts_Add(c, c->position, radius, instance->scratchBytes[0] ? 129u : 1u);
    return 1;
}

int32_t AIAct_AddVfx(RY_AIACT_ARGS)
{
    // Only the first call starts an effect. Later calls would otherwise stack a new one each
    // frame.
    if (!first)
        return 1;
    float at[3] = {kUnset, kUnset, kUnset};
    float offset[3] = {};
    // The caller's centre is the default place. A level script has no character, so its
    // coordinates stay unset until the words supply them.
    if (CharacterInstance* c = AIGame_CreatureCharacter(creature))
        for (int k = 0; k < 3; ++k)
            at[k] = c->centre[k];
    int32_t effect = -1;
    static const char* const kOffsets[] = {"dx=", "dy=", "dz="};
    static const char* const kCoords[] = {"x=", "y=", "z="};
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        // Words are applied in order and a later one overwrites an earlier one. A name that finds
        // nobody leaves the place as it was.
        if (const char* n = After(w, "character=")) {
            if (CharacterInstance* o = GameHook_Call(system, n))
                for (int k = 0; k < 3; ++k)
                    at[k] = o->centre[k];
            continue;
        }
        if (const char* l = After(w, "locator=")) {
            if (AIConvexLocator* loc = AIGame_FindLocator(system, l))
                loc->GetPosition(at);
            continue;
        }
        if (const char* t = After(w, "type=")) {
            effect = VfxThing_FindEffectIndex(t);
            continue;
        }
        // A word sets at most one component. "y=2" replaces only the height and keeps x and z from
        // the character or locator.
        bool taken = false;
        for (int k = 0; k < 3 && !taken; ++k)
            if (RyStrNICmp(w, kOffsets[k], 3) == 0) {
                offset[k] = AIScript_WordValue(instance, w + 3);
                taken = true;
            }
        for (int k = 0; k < 3 && !taken; ++k)
            if (RyStrNICmp(w, kCoords[k], 2) == 0) {
                at[k] = AIScript_WordValue(instance, w + 2);
                taken = true;
            }
    }
    // The effect type and all three coordinates are required. With no character and only "x=" and
    // "y=", z is still unset and nothing starts.
    if (effect < 0 || at[0] == kUnset || at[1] == kUnset || at[2] == kUnset)
        return 1;
    VfxThing* thing = gCurrentWorld && gCurrentWorld->container ? gCurrentWorld->container->vfxThing : nullptr;
    if (!thing)
        return 1;
    // An unrotated matrix with the place in elements 12 to 14. The offsets run along the world
    // axes: a centre of (4, 0, 0) with "dx=1" and "y=2" gives (5, 2, 0).
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at[0] + offset[0], at[1] + offset[1],
                              at[2] + offset[2], 1};
    Vfx_Start(thing, effect, matrix, -1, 0);
    return 1;
}

int32_t AIAct_ClearBoltTargPos(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count, (void)first;
    if (CharacterInstance* c = AIGame_CreatureCharacter(creature)) {
        // Only the aim bit is cleared, and the other behaviour flags in the word keep their
        // values.
        c->behaviourFlags[0] &= ~kAimAtPoint;
        for (int k = 0; k < 3; ++k)
            c->previousAimPoint[k] = c->aimPoint[k];
    }
    return 1;
}

// ---- special moves -------------------------------------------------------------------

int32_t AIAct_StartSpecialMove(RY_AIACT_ARGS)
{
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // The whole search happens on the first call, so a line tries to start a move once and does
    // not retry on later frames.
    if (!first || !c || !instance)
        return 1;
    // The line's goal range and interval take the game's defaults.
    instance->scratchValues[0] = 1.5f;
    instance->scratchValues[4] = 1.5f;
    CharacterInstance* opponent = nullptr;
    uint32_t button = 0;
    int32_t force = 0, face = 1, phase = -1;
    bool swap = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        // Must be tested before the general "opponent=" branch, which would look up a character
        // called "myopponent". If there is no current opponent, an earlier choice stands.
        if (Whole(w, "opponent=myopponent")) {
            if (CharacterInstance* o = AIGame_CreatureCharacter(creature->opponent))
                opponent = o;
        } else if (const char* v = After(w, "opponentVariant=")) {
            opponent = Player_FindByVariant(system, v);
        } else if (const char* n = After(w, "opponent=")) {
            // A failed lookup sets the opponent to null, even when an earlier word had found one.
            opponent = GameHook_Call(system, n);
        } else if (Whole(w, "button=ACTION")) {
            button = 0;
        } else if (Whole(w, "button=SPECIAL")) {
            button = kSmButtonSpecial;
        } else if (Holds(w, "AIFORCEOVERRIDE")) {
            force = 1;
        } else if (Holds(w, "DontAlterFacing")) {
            face = 0;
        } else if (Holds(w, "SwapAttackVictim")) {
            swap = true;
        } else if (const char* p = FromNth(w, "phase", 7)) {
            // Scripts count phases from 1 and the search counts from 0, so a value of 2 becomes 1.
            // Without the word the phase stays -1.
            phase = AIGame_ToInt(AIScript_WordValue(instance, p)) - 1;
        }
    }
    // A character that already has a special move does not get a second one.
    if (!opponent || SpecialMove_Of(c))
        return 1;
    CharacterInstance* attacker = swap ? opponent : c;
    CharacterInstance* victim = swap ? c : opponent;
    int32_t move = SpecialMove_Find(attacker, victim, button, phase, force);
    // If no move exists with the roles swapped, the search is repeated with the caller as
    // attacker. Without the swap the same search would only fail again.
    if (move == -1 && swap) {
        attacker = c;
        victim = opponent;
        move = SpecialMove_Find(attacker, victim, button, phase, force);
    }
    if (move != -1)
        SpecialMove_Start(attacker, victim, move, face);
    return 1;
}

int32_t AIAct_SpecialMoveReleaseVictim(RY_AIACT_ARGS)
{
    (void)instance;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // A line without words does nothing, although the caller would be the default target.
    if (!first || !c || count <= 0)
        return 1;
    CharacterInstance* target = c;
    bool both = false;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* n = After(words[i], "character="))
            target = GameHook_Call(system, n);
        else if (Holds(words[i], "releaseBoth"))
            both = true;
    }
    // Null only when a "character=" word named nobody. The caller is not used as a fallback in
    // that case.
    if (!target)
        return 1;
    if (both)
        SpecialMove_ReleaseBoth(target);
    else
        SpecialMove_TryPairAction(target, 0);
    return 1;
}

// ---- the guided missile --------------------------------------------------------------

int32_t AIAct_LaunchGuidedMissile(RY_AIACT_ARGS)
{
    (void)system, (void)creature;
    RyGScene* scene = gCurrentWorld ? gCurrentWorld->levelScene : nullptr;
    if (!first || !scene)
        return 1;
    const char* from = nullptr;
    float offset[3] = {};
    static const char* const kOffsets[] = {"dx=", "dy=", "dz="};
    for (int32_t i = 0; i < count; ++i) {
        if (const char* f = After(words[i], "from="))
            from = f;
        for (int k = 0; k < 3; ++k)
            if (const char* v = After(words[i], kOffsets[k]))
                offset[k] = AIScript_WordValue(instance, v);
    }
    RyHSpecial source{};
    // The name is checked first because the lookup must not run without one, and the handle is
    // used only once it is found and valid.
    if (!from || !RySpecialFind(scene, &source, from) || !RySpecialIsValid(&source))
        return 1;
    const float* m = RySpecialGetMatrix(&source);
    if (!m)
        return 1;
    // The object's matrix without its scale, moved by the offset in its own frame.
    float launch[16];
    for (int i = 0; i < 16; ++i)
        launch[i] = m[i];
    for (int r = 0; r < 3; ++r) {
        // Each of the three axis rows is divided by its own length: (0, 0, -2) becomes (0, 0, -1).
        // A row of length zero stays zero instead of dividing by it.
        const float length = std::sqrt(m[r * 4] * m[r * 4] + m[r * 4 + 1] * m[r * 4 + 1] + m[r * 4 + 2] * m[r * 4 + 2]);
        for (int k = 0; k < 3; ++k)
            launch[r * 4 + k] = length > 0.0f ? m[r * 4 + k] / length : 0.0f;
    }
    // Uses the rows after scaling is removed, so "dx=1" moves exactly one unit even on an enlarged
    // object. With a first row of (0, 0, -1) it lowers z by 1.
    for (int k = 0; k < 3; ++k)
        launch[12 + k] += offset[0] * launch[k] + offset[1] * launch[4 + k] + offset[2] * launch[8 + k];
    RyHSpecial model{};
    // The model is optional. When the name is not set or not found, the missile is launched with a
    // null model.
    const bool hasModel = gAIGameMissileModelName && RySpecialFind(scene, &model, gAIGameMissileModelName) &&
                          RySpecialIsValid(&model);
    AIGameMissile_Launch(launch, hasModel ? &model : nullptr, PlayerFocus1);
    return 1;
}
