// Magic rows: an AI character casting at magic gizmos (its own choice or the
// player node's), pushing another character with magic, zapping its opponent,
// and a player's spell override.

#include "game/aiscript/AIGameCombatSupport.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameTables.h"

#include "game/actions/ActionIds.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/front-end/SpellTable.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/characters/ActionBlock.h"
#include "game/gizmos/GizmoMagicInterface.h"
#include "game/app/PlayModes.h"
#include "game/spells/SpellPoints.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AISystem.h"

using namespace aigame;

// The type whose casts start its lesson (-1 none); the game sets it from its data.
int32_t gAIGameLessonTeacherType = -1;

namespace {

constexpr uint32_t kMagicInput = 1u << 18; // the pad's forced-input word
constexpr uint32_t kPushInput = 1u << 20;
// Bit 20 is also kPushInput, but this mask goes into pushFlags and that one through Force, so the
// two do not mix.
constexpr uint32_t kPushDestination = (1u << 20) | (1u << 21);
constexpr uint32_t kLessonReady = 1u << 3; // behaviour flags word 7
constexpr float kMagicPressInterval = 0.5f;

// Presses the magic button every half second while free play is on; false when it is off.
bool PressMagicInFreePlay(CharacterInstance* c, float* timer)
{
    if (!gPlayState.freePlay)
        return false;
    *timer -= AIGame_FrameTime();
    // A timer that starts at 0 presses on the very first call. The caller keeps it between calls,
    // and it counts down only while free play is on.
    if (*timer <= 0.0f) {
        Press(c, MagicButton());
        *timer = kMagicPressInterval;
    }
    return true;
}

// Ready: resolved at load and not switched off.
bool Ready(const GizmoMagic* g) { return !(g->magicState & (kMagicUnresolved | kMagicDisabled)); }
bool Moved(GizmoMagic* g) { return g->AtEnd() || (g->magicState & kMagicFinished); }

// Dark targets and other ones ask different questions of the interface, and without an interface
// nobody can cast.
bool CanCast(CharacterInstance* c, const GizmoMagic* g)
{
    if (!gGizmoMagicInterface)
        return false;
    return (g->magicFlags & kMagicDark) ? gGizmoMagicInterface->CanUseDarkMagic(c) != 0
                                        : gGizmoMagicInterface->CanUseMagic(c) != 0;
}

constexpr uint8_t kThrowable = 0x1, kInRange = 0x2, kTriggeredByHit = 0x4;

} // namespace

// Scratch: the chosen gizmo in scratchPointer, the word flags in byte 0, the press timer in value 0.
int32_t AIAct_UseMagic(RY_AIACT_ARGS)
{
    // The first call picks one gizmo and later calls work on that same one.
    // AIAct_UsePlayerNodeMagic fills the scratch itself and enters with first = 0, so a change to
    // the scratch layout must be made in both.
    if (!instance)
        return 1;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (first) {
        instance->scratchBytes[0] = 0;
        instance->scratchPointer = nullptr;
        instance->scratchValues[0] = 0.0f;
        GizmoMagic* found[16];
        int32_t counted = 0;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            if (Whole(w, "throwable")) {
                instance->scratchBytes[0] |= kThrowable;
            } else if (Whole(w, "inrange")) {
                instance->scratchBytes[0] |= kInRange;
            } else if (Whole(w, "triggered_by_hit")) {
                // Any word that is not one of these options is taken as a gizmo's name, with or
                // without "name=" in front.
                instance->scratchBytes[0] |= kTriggeredByHit;
            } else if (counted < 16) {
                const char* name = After(w, "name=");
                auto* g = dynamic_cast<GizmoMagic*>(
                    Gizmo_AsBase(reinterpret_cast<GizmoHandle>(AIGame_SetupMagic(system, name ? name : w))));
                // Inactive or already moved targets never enter the draw. Once sixteen are found,
                // further names are ignored, but option words are still read.
                if (g && (g->flags & kGizmoActive) && !Moved(g))
                    found[counted++] = g;
            }
        }
        // With nothing left to cast at, the row finishes at once instead of waiting.
        if (counted == 0)
            return 1;
        // An even choice among those found: with 3 the divisor is 65535 / 3 + 1 = 21846, so a draw
        // of 30000 gives entry 1 and 65535 gives entry 2, never 3.
        instance->scratchPointer = found[Game_Random() / (65535u / uint32_t(counted) + 1u)];
    }
    // The scratch pointer carries no type, so what was stored must be a GizmoMagic pointer. It is
    // null when the player node had no target, and the row then finishes.
    auto* g = static_cast<GizmoMagic*>(instance->scratchPointer);
    if (!g || !c)
        return 1;
    // A target that is not ready keeps the row waiting, with nothing pressed.
    if (!Ready(g))
        return 0;
    const bool able = CanCast(c, g);
    // The test for >= 0 keeps the "none" value of -1 from matching a character whose type is also
    // -1.
    if (able && !(g->magicFlags & kMagicDark) && c->typeId == gAIGameLessonTeacherType &&
        gAIGameLessonTeacherType >= 0) {
        c->behaviourFlags[6] &= ~kLessonReady;
        Lesson_Start(c);
    }
    // This comes before the test for being able to cast, so it also works for a character that
    // cannot. It only sets the flag on the gizmo; the character casts nothing and the row does not
    // finish.
    if (instance->scratchBytes[0] & kTriggeredByHit) {
        g->magicFlags |= kMagicBoltCompletes;
        return 0;
    }
    if (!able) {
        // The result is ignored on purpose of waiting: the row returns 0 whether or not free play
        // is on.
        PressMagicInFreePlay(c, &instance->scratchValues[0]);
        return 0;
    }
    // Look point, input and target are set again on every call for as long as the row runs.
    instance->lookAt = g->centre;
    Force(c, kMagicInput);
    c->magicTarget = g;
    // Without "throwable" the cast goes on until the gizmo reports that it is complete.
    if (!(instance->scratchBytes[0] & kThrowable))
        return GizmoMagic_IsComplete(g) ? 1 : 0;
    // A throwable target ends the row as soon as an opponent is near, with the input and the
    // target left set. Until then both are withdrawn again below, so the character does not cast
    // while it waits.
    if (creature && creature->nearestOpponent)
        return 1;
    Force(c, kMagicInput, false);
    c->magicTarget = nullptr;
    return 0;
}

int32_t AIAct_UsePlayerNodeMagic(RY_AIACT_ARGS)
{
    AIPlayer* node = system ? system->firstPlayer : nullptr;
    if (!node || !instance)
        return 1;
    // The node's target is read once, so the row stays with it even if the player turns to
    // another.
    if (first) {
        instance->scratchBytes[0] = 0;
        instance->scratchValues[0] = 0.0f;
        instance->scratchPointer = node->magicTarget;
    }
    // Passing 0 for first keeps AIAct_UseMagic from clearing the pointer just stored and from
    // reading the words. The option bits stay 0, so this is a plain cast held until complete.
    return AIAct_UseMagic(system, instance, creature, words, count, 0);
}

// ---- magic push -----------------------------------------------------------------------

namespace {

// Squared distances are enough for comparing. The character itself is skipped, on a tie the lower
// slot wins, and null comes back when nobody qualifies.
CharacterInstance* NearestPlayer(const CharacterInstance* from, int32_t slots, bool underControl)
{
    CharacterInstance* best = nullptr;
    float bestD = 0.0f;
    for (int32_t i = 0; i < slots && i < kMaxPlayers; ++i) {
        CharacterInstance* p = PlayerSlots[i];
        if (!p || p == from || (underControl && !PlayerControlled(p)))
            continue;
        const float d = DistanceSq(from->position, p->position);
        if (!best || d < bestD) {
            best = p;
            bestD = d;
        }
    }
    return best;
}

} // namespace

// Scratch: the target in scratchPointer, byte 0 a target was named, byte 1 highlight only; the
// face point in smoothed; the recorded partner in lineObject, value2 set once recorded.
int32_t AIAct_MagicPush(RY_AIACT_ARGS)
{
    // The first call reads the words into the scratch; every call then presses for the push again
    // and watches the character's action to see when it is over.
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    if (first) {
        instance->scratchPointer = nullptr;
        instance->scratchBytes[0] = instance->scratchBytes[1] = 0;
        instance->smoothed[0] = instance->smoothed[1] = instance->smoothed[2] = 0.0f;
        instance->lineObject = nullptr;
        instance->scratchValue2 = 0;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            CharacterInstance* target = nullptr;
            bool named = true;
            // The fixed targets are tested before the general "target=", which would look them up
            // as character names.
            if (Whole(w, "target=opponent"))
                target = AIGame_CreatureCharacter(creature->opponent);
            else if (Whole(w, "target=nearestplayer"))
                target = NearestPlayer(c, gPlayerCount, true);
            else if (Whole(w, "target=nearestparty"))
                target = NearestPlayer(c, kMaxPlayers, false);
            else if (const char* v = After(w, "targetVariant="))
                target = Player_FindByVariant(system, v);
            else if (const char* n = After(w, "target="))
                target = GameHook_Call(system, n);
            else
                named = false;
            if (named) {
                // A target that was named but not found ends the row, which is different from
                // naming none: that goes on with a null target.
                if (!target)
                    return 1;
                instance->scratchPointer = target;
                instance->scratchBytes[0] = 1;
                continue;
            }
            if (const char* l = After(w, "push_to_locator=")) {
                if (AIConvexLocator* loc = AIGame_FindLocator(system, l)) {
                    loc->GetPosition(c->pushDestination);
                    c->pushDestination[3] = 1.0f;
                    c->pushFlags |= kPushDestination;
                }
            } else if (const char* f = After(w, "face_locator=")) {
                if (AIConvexLocator* loc = AIGame_FindLocator(system, f))
                    loc->GetPosition(instance->smoothed);
            } else if (Whole(w, "forcepush_highlight_only")) {
                instance->scratchBytes[1] = 1;
            }
        }
        // A push under way is ended when this line names nothing to push.
        if (c->typeBlock.action.id == kActionMagicPush && !instance->scratchBytes[0] && !instance->scratchBytes[1]) {
            c->pushTarget = nullptr;
            Character_SetAction(&c->typeBlock.action, -1);
        }
    }
    // Without a "face_locator=" word that was found, the point is 0, 0, 0 as set on the first
    // call.
    for (int k = 0; k < 3; ++k)
        c->pushFacePoint[k] = instance->smoothed[k];
    instance->lookAt = c->pushFacePoint;
    Force(c, kPushInput);
    Press(c, SpecialButton());
    Hold(c, SpecialButton());
    c->pushTarget = static_cast<CharacterInstance*>(instance->scratchPointer);
    c->pushHighlightOnly = instance->scratchBytes[1];
    // The push has not started yet, so the row keeps asking for it.
    if (c->typeBlock.action.id != kActionMagicPush)
        return 0;
    // The first call that sees the push under way records its partner. A separate flag is needed
    // because the partner may be null, which could not be told from "not recorded yet".
    if (!instance->scratchValue2) {
        instance->scratchValue2 = 1;
        instance->lineObject = c->typeBlock.action.target;
        return 0;
    }
    // If A was recorded, the row returns 0 while the action's target is A and 1 once it is
    // something else.
    return instance->lineObject != c->typeBlock.action.target ? 1 : 0;
}

// ---- zapping ----------------------------------------------------------------------------

namespace {
constexpr int32_t kZapAnim = 319;
constexpr int32_t kZappedFallbackAnim = 5;

// The character must not be null; one without a record has no animations.
bool HasAnim(const CharacterInstance* c, int32_t anim) { return c->record && CharDef_HasAnim(c->record, anim); }
} // namespace

// Scratch: the target in scratchPointer, the duration in value 1, the press timer in value 0.
int32_t AIAct_ZapOpponent(RY_AIACT_ARGS)
{
    // With the zap animation the row is done in one call, whether or not the target could be
    // zapped. Without it, the row only presses the magic button and goes on for as long as free
    // play is on.
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    if (first) {
        instance->scratchPointer = AIGame_CreatureCharacter(creature->opponent);
        instance->scratchValues[0] = 0.0f;
        instance->scratchValues[1] = 1.5f;
        for (int32_t i = 0; i < count; ++i) {
            if (const char* n = After(words[i], "target=")) {
                // A named target replaces the opponent, and a name that finds nobody ends the row
                // rather than falling back to the opponent.
                instance->scratchPointer = GameHook_Call(system, n);
                if (!instance->scratchPointer)
                    return 1;
            } else if (const char* d = After(words[i], "duration=")) {
                // The value passes through an int, so a fraction does not survive; the 1.5 above
                // is used only when no duration is given.
                instance->scratchValues[1] = float(AIGame_ToInt(AIScript_WordValue(instance, d)));
            }
        }
    }
    auto* t = static_cast<CharacterInstance*>(instance->scratchPointer);
    if (!HasAnim(c, kZapAnim))
        return PressMagicInFreePlay(c, &instance->scratchValues[0]) ? 0 : 1;
    // The target must exist, be active, have the top byte of its state flags clear and have no
    // protection time left; otherwise neither character is touched.
    if (t && ActiveInWorld(t) && (t->stateFlags >> 24) == 0 && !(t->protectionTimer > 0.0f)) {
        const float duration = instance->scratchValues[1];
        Character_SetAction(&c->typeBlock.action, kActionElectricZap);
        c->typeBlock.action.animation = int16_t(kZapAnim);
        c->typeBlock.action.target = t;
        // A duration of 0 becomes 2.0 instead of an action with no time left.
        c->typeBlock.action.remaining = duration != 0.0f ? duration : 2.0f;
        c->typeBlock.action.timer = 0.0f;
        Character_SetAction(&t->typeBlock.action, kActionZappedByFloor);
        // The two actions point at each other, so each side knows its partner.
        t->typeBlock.action.target = c;
        // A target whose type lacks the zap animation plays the fallback one instead.
        t->typeBlock.action.animation = int16_t(HasAnim(t, kZapAnim) ? kZapAnim : kZappedFallbackAnim);
    }
    return 1;
}

// ---- spells -------------------------------------------------------------------------------

int32_t AIAct_OverrideSpellBolt(RY_AIACT_ARGS)
{
    (void)creature;
    if (!first || count <= 0)
        return 1;
    CharacterInstance* target = nullptr;
    int32_t lesson = -1;
    bool off = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* n = After(w, "character="))
            target = GameHook_Call(system, n);
        else if (Whole(w, "player1"))
            target = PlayerFocus1;
        else if (Whole(w, "player2"))
            target = PlayerFocus2;
        else if (const char* s = After(w, "spell="))
            lesson = Lesson_FindByName(s);
        // Tested on every word, apart from the chain above, so it works in a word of its own or
        // inside another. It wins over any spell named.
        if (Holds(w, "FALSE"))
            off = true;
    }
    (void)instance;
    // The value 0xFFFF stands for no override, and a missing or unknown spell clears it just as
    // "FALSE" does: lesson 4 stores 4, lesson -1 stores 0xFFFF. Characters not under a player's
    // control are left alone.
    if (target && PlayerControlled(target))
        target->spellOverride = off || lesson < 0 ? uint16_t(0xFFFF) : uint16_t(lesson);
    return 1;
}
