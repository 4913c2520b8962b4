// Flow-box commands on the graph's own boxes, gizmos, obstacles, blow-ups,
// effect switches and sock paths. Each runs once per firing of its box.

#include "game/aiscript/AIGameFlowBoxActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/camera/SockRules.h"
#include "game/front-end/LevelEnd.h"
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoCutscene.h"
#include "game/gizmos/GizmoHints.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSpecial.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTimer.h"
#include "game/gizmos/GizmoTurret.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/levels/GameWorld.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

// Carries out flow-box commands by turning a box's words into a gizmo, box, sock or switch and
// then changing it. Key lookups find the value, FlowName limits its length, and
// AIGame_FlowNamedGizmo searches the parts of the graph's owner before the gizmo system; Named
// then checks the class. A name that is missing, too long or unknown ends a command without any
// change. Effect switches are kept twice, in this array and in the level's progress, and
// SwitchEffect writes both. The obstacle and sock helpers that take no graph can be used without a
// flow box.
uint8_t gAIGameEffectSwitch[kAIGameEffectSwitches] = {};

namespace {

// Words are at most 63 characters; a name is copied whole or not at all.
struct FlowName {
    char text[64] = {};
    bool given = false;
    FlowName(const char* value)
    {
        if (!value)
            return;
        // The search for the end stops at 64, so an overlong value is never read further. 63
        // characters fit with the zero that the cleared array leaves behind them; 64 are refused,
        // because a cut name could match another object. An empty value counts as given.
        size_t n = strnlen(value, sizeof text);
        if (n >= sizeof text)
            return;
        std::memcpy(text, value, n);
        given = true;
    }
};

// Finds FALSE anywhere inside a word, unlike AIGame_FlowHasWord, which wants the whole word.
// Commands differ in which of the two they use, so exchanging them changes what scripts may write.
bool AnyFalse(char** words, int32_t count) { return AIGame_FindKeyValue(words, count, "FALSE") != nullptr; }

// A number after the key (anywhere in its word); fallback when absent.
int32_t KeyInt(char** words, int32_t count, const char* key, int32_t fallback)
{
    const char* v = AIGame_FindKeyValue(words, count, key);
    return v ? AIGame_ToInt(RyStrToFloat(v)) : fallback;
}

template <typename T> T* Named(GIZFLOW* flow, int32_t type, const char* name)
{
    // AIGame_FlowNamedGizmo takes a negative type to mean any type. A type that isn't registered
    // must therefore stop here, or a gizmo of some other kind could be found. The cast gives null
    // if the object is of another class.
    return type < 0 ? nullptr : dynamic_cast<T*>(AIGame_FlowNamedGizmo(flow, type, name));
}

// The obstacle a "Name" word (+1) names.
GizmoObstacle* NamedObstacle(GIZFLOW* flow, char** words, int32_t count)
{
    FlowName name(AIGame_FlowKeyValue(words, count, "Name"));
    return name.given ? Named<GizmoObstacle>(flow, GizmoObstacle_TypeId, name.text) : nullptr;
}

// Every box of the graph with that name.
template <typename F> void ForBoxesNamed(GIZFLOW* flow, const char* name, F&& f)
{
    if (!flow || !name)
        return;
    // Names need not be unique: the walk goes on after a match, so every box with the name is
    // changed. Boxes without a name are passed over.
    for (FLOWBOX* b = flow->boxes.First(); b; b = flow->boxes.Next(b))
        if (b->name && RyStrICmp(b->name, name) == 0)
            f(b);
}

void SwitchEffect(char** words, int32_t count, const char* key)
{
    const char* v = AIGame_FlowKeyValue(words, count, key);
    const int32_t id = v ? AIGame_ToInt(RyStrToFloat(v)) : -1;
    // The id indexes the switch array, so everything outside it is dropped, including the -1 of a
    // missing key.
    if (id < 0 || id >= kAIGameEffectSwitches)
        return;
    const bool on = !AIGame_FlowHasWord(words, count, "FALSE");
    gAIGameEffectSwitch[id] = on ? 1 : 0;
    // The level's progress keeps it (a set bit is off) for its next start.
    LevelProgress_SetSwitch(gLevelEnd.worldProgress, id, on ? 1 : 0);
}

} // namespace

const char* AIGame_FlowKeyValue(char** words, int32_t count, const char* key)
{
    const char* v = AIGame_FindKeyValue(words, count, key);
    // Keys are passed without their separator, and the one character behind the key is skipped:
    // "Name=Gate" with the key "Name" gives "Gate". If nothing follows the key there is no value.
    // A key that already ends in "=" belongs with AIGame_FindKeyValue, or the first letter of the
    // value is lost.
    return v && *v ? v + 1 : nullptr;
}

bool AIGame_FlowCopyName(const char* value, char (&out)[64])
{
    // On failure out keeps what it held, so the caller must look at the result before using it. On
    // success all 64 bytes are written, with zeros behind the name.
    FlowName name(value);
    if (name.given)
        std::memcpy(out, name.text, sizeof out);
    return name.given;
}

// Compares whole words and ignores case, so "INBOX" is not found in "INBOXANDGROUND". Null entries
// in the list are skipped.
bool AIGame_FlowHasWord(char** words, int32_t count, const char* literal)
{
    if (!words || !literal)
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (words[i] && RyStrICmp(words[i], literal) == 0)
            return true;
    return false;
}

GizmoBase* AIGame_FlowNamedGizmo(GIZFLOW* flow, int32_t type, const char* name)
{
    if (!flow || !name)
        return nullptr;
    // The owner's own parts come first, so a graph reaches its own part even if the same name
    // exists elsewhere. A part of the wrong type doesn't end the search: the gizmo system is asked
    // next. The owner is taken to be a ComplexGizmo without a check.
    if (auto* complex = static_cast<ComplexGizmo*>(flow->owner))
        if (GizmoBase* part = ComplexGizmo_FindPartByName(complex, name))
            if (type < 0 || part->typeIndex == type)
                return part;
    return GizmoSys_FindManagedGizmo(flow->gizmoSys, type, name);
}

GizmoBase* AIGame_FlowGizmoByWords(GIZFLOW* flow, char** words, int32_t count, bool* on)
{
    // Written before the name is looked at, so the caller gets a valid answer even when no gizmo
    // is returned.
    if (on)
        *on = !AnyFalse(words, count);
    FlowName name(AIGame_FindKeyValue(words, count, "name="));
    if (!name.given)
        return nullptr;
    const char* typeName = AIGame_FindKeyValue(words, count, "type=");
    // Without a "type=" word the type is -1, and the first gizmo with the name is taken whatever
    // its kind.
    const int32_t type = typeName ? GizmoTypes_FindByName(typeName) : -1;
    return AIGame_FlowNamedGizmo(flow, type, name.text);
}

void FlowAct_SetGizmoVisibility(RY_FLOWACT_ARGS)
{
    (void)box;
    bool on = true;
    if (GizmoBase* g = AIGame_FlowGizmoByWords(flow, words, count, &on))
        Gizmo_SetVisible(gCurrentWorld, Gizmo_Handle(g), on ? 1 : 0);
}

void FlowAct_ActivateGizmo(RY_FLOWACT_ARGS)
{
    (void)box;
    bool on = true;
    if (GizmoBase* g = AIGame_FlowGizmoByWords(flow, words, count, &on))
        Gizmo_SetActive(gCurrentWorld, Gizmo_Handle(g), on ? 1 : 0);
}

void FlowAct_TurnOnFlowBox(RY_FLOWACT_ARGS)
{
    (void)box;
    FlowName name(AIGame_FlowKeyValue(words, count, "name"));
    if (!name.given)
        return;
    const bool on = !AIGame_FlowHasWord(words, count, "FALSE");
    const bool complete = AIGame_FlowHasWord(words, count, "Complete");
    // FALSE takes the boxes out of the queue and disarms their reverse, and it wins over Complete.
    // Complete sets the output and drops the pending mark, so the box counts as done without
    // waiting its turn. With neither word the box is only marked pending.
    ForBoxesNamed(flow, name.text, [&](FLOWBOX* b) {
        if (!on)
            b->flags &= ~(kFlowPending | kFlowReverseArmed);
        else if (complete)
            b->flags = static_cast<uint16_t>((b->flags | kFlowOutput) & ~kFlowPending);
        else
            b->flags |= kFlowPending;
    });
}

// The mark is a single byte, so taking 10 away wraps round: 3 becomes 249, which still differs
// from a counter of 3.
void FlowAct_ForceBoxReProcess(RY_FLOWACT_ARGS)
{
    (void)box;
    FlowName name(AIGame_FlowKeyValue(words, count, "name"));
    if (!name.given)
        return;
    // The box's update mark no longer matches the graph's counter: it is taken again.
    ForBoxesNamed(flow, name.text, [](FLOWBOX* b) { b->updateMark = static_cast<uint8_t>(b->updateMark - 10); });
}

void FlowAct_ActivateEffect(RY_FLOWACT_ARGS)
{
    (void)flow;
    (void)box;
    SwitchEffect(words, count, "switch_id");
}

void FlowAct_ActivatePartEffect(RY_FLOWACT_ARGS)
{
    (void)flow;
    (void)box;
    SwitchEffect(words, count, "part_effect_id");
}

void FlowAct_SetObstacleSpeed(RY_FLOWACT_ARGS)
{
    (void)box;
    GizmoObstacle* o = NamedObstacle(flow, words, count);
    if (!o)
        return;
    const char* sv = AIGame_FlowKeyValue(words, count, "Speed");
    // A missing "Speed" gives 0, which is written like any other speed, and values above 10 are
    // cut to 10.
    float speed = sv ? RyStrToFloat(sv) : 0.0f;
    if (speed > 10.0f)
        speed = 10.0f;
    const bool forward = AIGame_FlowHasWord(words, count, "FORWARD");
    const bool backward = AIGame_FlowHasWord(words, count, "BACKWARD");
    // FORWARD alone sets only the forward speed and BACKWARD alone only the return speed. With
    // both words or neither, both speeds are set.
    if (forward || !backward)
        o->forwardSpeed = speed;
    if (backward || !forward)
        o->returnSpeed = speed;
}

void FlowAct_ChangeObstTriggerType(RY_FLOWACT_ARGS)
{
    (void)box;
    // The place in this list is the number stored in the obstacle's kind, so the order is part of
    // the meaning: INBOX is 5. A new word can't be put in between without shifting the ones behind
    // it.
    static const char* const kTriggers[] = {"AUTOSTART", "PROXIMITY", "PROXIMITYGROUND", "NOTRIGGER",
                                            "TECHNOONLY", "INBOX",     "INBOXANDGROUND",  "PUSHONLY"};
    int32_t code = -1;
    // The list is walked, not the words, so if a line holds two trigger words the one earlier in
    // the list wins.
    for (int32_t i = 0; i < 8 && code < 0; ++i)
        if (AIGame_FlowHasWord(words, count, kTriggers[i]))
            code = i;
    FlowName name(AIGame_FindKeyValue(words, count, "name="));
    if (code < 0 || !name.given)
        return;
    if (auto* o = Named<GizmoObstacle>(flow, GizmoObstacle_TypeId, name.text))
        o->kind = static_cast<uint8_t>(code);
}

void FlowAct_HitBlowup(RY_FLOWACT_ARGS)
{
    (void)box;
    FlowName name(AIGame_FindKeyValue(words, count, "name="));
    // The damage only triggers the hit: a blow-up loses one hit point whatever it is.
    if (!name.given || KeyInt(words, count, "damage=", 0) == 0)
        return;
    // With TURRET the name is looked up among turrets only, and here the amount of damage is
    // passed on. The return keeps a blow-up of the same name from being hit as well.
    if (AIGame_FlowHasWord(words, count, "TURRET")) {
        if (auto* t = Named<GizmoTurret>(flow, gGizTurretType, name.text))
            GizmoTurret_TakeHit(gCurrentWorld, t, t->position, -1, KeyInt(words, count, "damage=", 0));
        return;
    }
    auto* b = Named<BlowUp>(flow, gBlowUpTypeId, name.text);
    // An inactive blow-up, or one already broken or blown up, takes no further hit.
    if (b && (b->flags & kGizmoActive) && !(b->state & (kBlowUpBroken | kBlowUpBlownUp)))
        b->TakeHit(gCurrentWorld);
}

void AIGame_EnableSockByWords(char** words, int32_t count)
{
    if (!gGameSocks)
        return;
    int32_t index = KeyInt(words, count, "ix=", -1);
    FlowName name(AIGame_FindKeyValue(words, count, "name="));
    // A name wins over "ix=": if it finds no sock, the index becomes -1 and the line does nothing,
    // even when a valid number was given. The index is the record's distance from the start of
    // gGameSocks, so the record found has to lie in that array.
    if (name.given) {
        SockRecord* sock = Socks_FindByName(gGameSocks, name.text);
        index = sock ? static_cast<int32_t>(sock - gGameSocks) : -1;
    }
    if (index < 0 || index >= SOCK_COUNT)
        return;
    // The flag says that the sock is off, so FALSE sets it and a plain line clears it.
    if (AnyFalse(words, count))
        gGameSocks[index].flags |= SOCK_TURNED_OFF;
    else
        gGameSocks[index].flags &= ~SOCK_TURNED_OFF;
}

void FlowAct_EnableSock(RY_FLOWACT_ARGS)
{
    (void)flow;
    (void)box;
    AIGame_EnableSockByWords(words, count);
}

// Starts the movement first and then sets the stay bits. With snap the obstacle is put at its
// start or its end at once instead of playing there. A null obstacle is accepted, so callers can
// pass on a failed lookup.
void AIGame_PlayObstacle(GizmoObstacle* o, bool backward, bool snap, uint32_t stay)
{
    if (!o)
        return;
    if (snap) {
        if (backward)
            GizmoObstacle_ResetToStart(o);
        else
            GizmoObstacle_JumpToEnd(o);
    } else if (backward) {
        Obstacle_PlayBackward(o);
    } else {
        Obstacle_PlayForward(o, 1);
    }
    // Keeps the caller from touching other runtime flags. Both stay bits are then replaced, not
    // added to: a play without STAYOPEN or STAYSHUT takes back what an earlier one set.
    stay &= kAIGameObstacleStayOpen | kAIGameObstacleStayShut;
    o->runtimeFlags = (o->runtimeFlags & ~(kAIGameObstacleStayOpen | kAIGameObstacleStayShut)) | stay;
}

void AIGame_SetObstacleLooping(GizmoObstacle* o, bool loop)
{
    if (!o)
        return;
    if (loop)
        o->runtimeFlags |= kAIGameObstacleLooping;
    else
        o->runtimeFlags &= ~kAIGameObstacleLooping;
}

void FlowAct_PlayObstacle(RY_FLOWACT_ARGS)
{
    (void)box;
    const uint32_t stay = (AIGame_FlowHasWord(words, count, "STAYOPEN") ? kAIGameObstacleStayOpen : 0u) |
                          (AIGame_FlowHasWord(words, count, "STAYSHUT") ? kAIGameObstacleStayShut : 0u);
    // The lookup may give null, which AIGame_PlayObstacle ignores. Without BACKWARD the obstacle
    // plays forward, so FORWARD needs no test of its own.
    AIGame_PlayObstacle(NamedObstacle(flow, words, count), AIGame_FlowHasWord(words, count, "BACKWARD"),
                        AIGame_FlowHasWord(words, count, "SNAP"), stay);
}

void FlowAct_StopObstacle(RY_FLOWACT_ARGS)
{
    (void)box;
    if (GizmoObstacle* o = NamedObstacle(flow, words, count))
        GizmoObstacle_StopAndSettle(o);
}

void FlowAct_ResetObstacle(RY_FLOWACT_ARGS)
{
    (void)box;
    if (GizmoObstacle* o = NamedObstacle(flow, words, count))
        GizmoObstacle_ResetToStart(o);
}

void FlowAct_SetObstacleLooping(RY_FLOWACT_ARGS)
{
    (void)box;
    AIGame_SetObstacleLooping(NamedObstacle(flow, words, count), !AIGame_FlowHasWord(words, count, "FALSE"));
}

void FlowAct_ResetGizmoTimer(RY_FLOWACT_ARGS)
{
    (void)box;
    FlowName name(AIGame_FindKeyValue(words, count, "name="));
    // The time a timer loads when it is switched, without switching it.
    if (auto* t = name.given ? Named<GizmoTimer>(flow, gGizmoTimerType, name.text) : nullptr)
        t->timeLeft = t->maximum;
}

void FlowAct_SetDevAduzComplete(RY_FLOWACT_ARGS)
{
    (void)box;
    FlowName name(AIGame_FindKeyValue(words, count, "name="));
    // FALSE takes the completion back instead of leaving the hint as it is.
    if (auto* hint = name.given ? Named<GizmoHint>(flow, gGizmoHintType, name.text) : nullptr)
        GizmoHint_SetComplete(hint, !AnyFalse(words, count));
}

void FlowAct_GizCutSetNextClip(RY_FLOWACT_ARGS)
{
    (void)box;
    const char* name = nullptr;
    char clipName[128] = {};
    char transName[128] = {};
    int32_t clip = -1, transition = -1;
    bool loop = true;
    // All words are read before the gizmo is looked up, so their order is free. "name=" must begin
    // its word, because a search anywhere would also find it in "clipName=". The other keys are
    // looked up in a list of one word, so each value comes from the word in hand.
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        const char* v = nullptr;
        if (!w)
            continue;
        // The transition keys first: they hold the clip keys.
        if (RyStrNICmp(w, "name=", 5) == 0)
            name = w + 5;
        else if ((v = AIGame_FindKeyValue(&words[i], 1, "transClipId=")))
            transition = AIGame_ToInt(RyStrToFloat(v));
        else if ((v = AIGame_FindKeyValue(&words[i], 1, "clipId=")))
            clip = AIGame_ToInt(RyStrToFloat(v));
        else if ((v = AIGame_FindKeyValue(&words[i], 1, "transClipName=")))
            RyStrNCpy(transName, v, sizeof transName);
        else if ((v = AIGame_FindKeyValue(&words[i], 1, "clipName=")))
            RyStrNCpy(clipName, v, sizeof clipName);
        else if (RyStrICmp(w, "noLoop") == 0)
            loop = false;
    }
    FlowName gizmoName(name);
    auto* g = gizmoName.given ? Named<GizmoCutscene>(flow, gGizmoCutsceneType, gizmoName.text) : nullptr;
    if (!g)
        return;
    // A clip name can only be resolved once the gizmo is known. It replaces the number from
    // "clipId=" even if no clip has that name; the transition below works the same way.
    if (clipName[0])
        clip = GizmoCutscene_FindClipByName(g, clipName);
    if (transName[0])
        transition = GizmoCutscene_FindClipByName(g, transName);
    // A clip is required: with only a transition the clip is still -1 and nothing is queued. The
    // upper check keeps a number from the script within the gizmo's clips.
    if (clip >= 0 && clip < static_cast<int32_t>(g->clips.size()))
        GizmoCutscene_QueueClip(g, clip, transition, loop ? 1 : 0);
}

// A special gizmo plays to its open end ("FORWARD", the default) or back to
// its start; with "SNAP" it stands there at once. A set already at that end
// is left alone; one without specials only takes the end's state.
void FlowAct_PlaySpecial(RY_FLOWACT_ARGS)
{
    (void)box;
    FlowName name(AIGame_FlowKeyValue(words, count, "Name"));
    // The type is checked before the lookup, because a negative one would match a gizmo of any
    // kind.
    GizmoBase* g = name.given && gGizmoSpecialType >= 0 ? AIGame_FlowNamedGizmo(flow, gGizmoSpecialType, name.text)
                                                        : nullptr;
    GameAnimSet* set = g ? g->GetAnimObject() : nullptr;
    if (!set)
        return;
    const bool backward = AIGame_FlowHasWord(words, count, "BACKWARD");
    // Handled before the state is looked at, so SNAP also jumps when the set is already marked as
    // being at that end.
    if (AIGame_FlowHasWord(words, count, "SNAP")) {
        if (backward)
            GameAnimSet_JumpToStart(set);
        else
            GameAnimSet_JumpToEnd(set);
        return;
    }
    const int32_t end = backward ? kAnimSetAtStart : kAnimSetAtEnd;
    // With no objects there is nothing to play that could reach the end later, so the state is set
    // to it at once.
    if (set->objectCount == 0) {
        set->state = end;
        return;
    }
    if (set->state == end)
        return;
    // The sign of the speed gives the direction: 1 runs towards the end and -1 back to the start.
    GameAnimSet_Play(set, backward ? -1.0f : 1.0f, 0, 0);
}

// Only the make-dynamic operation exists: "FALSE" leaves the gizmo as it is.
void FlowAct_SetGizmoDynamic(RY_FLOWACT_ARGS)
{
    (void)box;
    // The lookup overwrites this with false if a word holds FALSE. Only a found gizmo with it
    // still true has its anim objects flagged.
    bool on = true;
    GizmoBase* g = AIGame_FlowGizmoByWords(flow, words, count, &on);
    if (g && on)
        g->FlagAnimObjects();
}
