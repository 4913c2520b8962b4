/*
 * Runs an AI creature's script as a state machine, where a state holds action lines to run and
 * conditions that lead to other states. AIScript_Update advances one instance: it runs lines until
 * a handler returns 0, then tries references, the interrupt and the state's conditions, in that
 * order. A reference puts another script in charge for a while; it is kept on a small stack and
 * undone by AIScript_ReturnFromReference. State changes go through AIScript_EnterState, which
 * resets the line, branch and cache data that handlers and conditions share in the instance. Frame
 * time and the previous condition value travel in globals.
 */
#include "gameapi/ai/AIScriptRunner.h"

#include "gameapi/ai/AIData.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/rycore/ryexpr.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

// Written by AIScript_Update before lines run, because handlers receive no frame time argument;
// AIAction_Idle counts down with it.
float gAIScriptFrameTime = 0.0f;
// The last left-hand value LeftValue computed, whichever instance it belonged to. A condition
// whose entry has no evaluate function uses it instead of a value of its own.
float gAIConditionPrevious = 0.0f;
// May stay null; the callers here test it first, and then the script's default parameter values
// stand.
AIHookSpawnerParams AIHook_SpawnerParams = nullptr;
// Searched by AIScript_Find after the level's own list, and the list in which the fallback script
// named "default" is looked up.
AIScriptList gAIGlobalScripts = {nullptr, nullptr};

namespace {

constexpr float kEpsilon = 1e-5f;
// Depth of referenceStack. AIScript_Update writes the same limit as referenceCount <= 3, so the
// two have to change together.
constexpr int32_t kMaxReferences = 4;
// Bits 8 and 9 of the instance flags hold the branch state: 0 runs lines normally, 1 means no
// branch has been true yet, 2 means a branch has already run and later "ElseIf" tests are not
// made.
constexpr uint32_t kIfMask = 0x300;
constexpr int32_t kIfShift = 8;

bool Is(const char* a, const char* b)
{
    return a && b && RyStrICmp(a, b) == 0;
}

// The expression context: one evaluation at a time, on the main thread.
AIScriptInstance* gExprInstance = nullptr;
AICreature* gExprCharacter = nullptr;

// n of "paramN" (0 when no digit follows), -1 without "param".
int32_t ParamWordNumber(const char* word)
{
    const char* at = RyStrIStr(word, "param");
    if (!at)
        return -1;
    // Steps over the five letters, so "param12" gives 12. The search finds "param" anywhere in the
    // word, not just at its start.
    at += 5;
    int32_t n = 0;
    // Reading stops once n reaches 1000, so a long run of digits ends at 9999 at most and cannot
    // overflow.
    for (; *at >= '0' && *at <= '9' && n < 1000; ++at)
        n = n * 10 + (*at - '0');
    return n;
}

int32_t ParamByName(const AIScript* script, const char* word)
{
    // The null tests sit in the loop condition, so a null script or word falls through to -1.
    // Slots without a name are passed over, and the first match wins.
    for (int32_t i = 0; script && word && i < kAIScriptParams; ++i)
        if (script->params[i].name && Is(script->params[i].name, word))
            return i;
    return -1;
}

// The script's names in an expression: its parameters, then the game's names.
int32_t ExprLookup(const char* name, float* value, int32_t* integer)
{
    float v = 0.0f;
    AIScriptInstance* instance = gExprInstance;
    AIScript* script = instance ? instance->script : nullptr;
    int32_t n = ParamWordNumber(name);
    // A number past the last slot is not an error: the word gets a second chance as a declared
    // parameter name, and after that as a name known to the game.
    if (n < 0 || n >= kAIScriptParams)
        n = ParamByName(script, name);
    if (instance && n >= 0) {
        v = instance->params[n];
    } else if (AIHook_GetNamedValue) {
        // An unknown name leaves v at 0, so an expression that uses it still yields a number.
        float answer = 0.0f;
        if (AIHook_GetNamedValue(instance, script, name, &answer))
            v = answer;
    }
    if (value)
        *value = v;
    if (integer)
        *integer = int32_t(v);
    return 0;
}

// Tells a literal from an expression by its characters: anything from ':' up to code 210 makes it
// an expression. "-1.5" passes, while "param1*2" stops at the 'p'. The slash is excluded too, so
// "1/2" goes to the expression evaluator. The word must not be null.
bool IsPlainNumber(const char* word)
{
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(word); *c; ++c)
        if (!((*c <= 0x39 && *c != 0x2F) || *c >= 211))
            return false;
    return true;
}

uint32_t IfState(const AIScriptInstance* instance)
{
    return (instance->flags & kIfMask) >> kIfShift;
}

void SetIfState(AIScriptInstance* instance, uint32_t state)
{
    // Replaces the two branch bits and keeps the other flags; the second mask stops a state above
    // 3 from spilling into higher bits.
    instance->flags = (instance->flags & ~kIfMask) | ((state << kIfShift) & kIfMask);
}

// These are the lines where a skip in AIScript_NextLine stops, since their handlers decide whether
// lines run again.
bool IsBranchLine(const AIScriptLine* line)
{
    const char* name = line->entry ? line->entry->name : nullptr;
    return Is(name, "Else") || Is(name, "ElseIf") || Is(name, "AndIf") || Is(name, "OrIf") || Is(name, "EndIf");
}

// Stores the value of an expression condition in its slot of the given set. Each set has four
// slots; conditions with a higher index have none and are worked out at each test in
// AIScriptCondition_Evaluate.
void RecomputeCached(AIScriptInstance* instance, AICreature* character, AIScriptCondition* c, int32_t set)
{
    if (!(c->flags & kAICondExpression) || c->index >= 4)
        return;
    instance->cached[set][c->index] = AIScript_EvalValueWord(c->expression, instance, character);
}

int32_t Operator(const char* w)
{
    // The position found here is returned as the operator code that Compare switches on, so the
    // order must match the kAIOp values. "==" is accepted as a second spelling of "=".
    static const char* const kOps[] = {"=", "<", ">", "<=", ">=", "!="};
    if (!w)
        return -1;
    if (!std::strcmp(w, "=="))
        return kAIOpEqual;
    for (int32_t i = 0; i < 6; ++i)
        if (!std::strcmp(w, kOps[i]))
            return i;
    return -1;
}

bool Compare(float l, float r, uint8_t op)
{
    // Without this, a NaN would behave differently per operator; here it makes each comparison
    // false, "!=" included.
    if (std::isnan(l) || std::isnan(r))
        return false;
    switch (op) {
    // Equality allows a gap of 0.00001, so 2.000004 equals 2. The two "or equal" operators widen
    // by the same amount and agree with it at the boundary.
    case kAIOpEqual: return std::fabs(l - r) <= kEpsilon;
    case kAIOpLess: return l < r;
    case kAIOpGreater: return l > r;
    case kAIOpLessEqual: return l <= r + kEpsilon;
    case kAIOpGreaterEqual: return l >= r - kEpsilon;
    case kAIOpNotEqual: return std::fabs(l - r) > kEpsilon;
    default: return false;
    }
}

float LeftValue(AISystem* system, AIScriptInstance* instance, AICreature* character, const AIScriptCondition* c)
{
    if (!c->entry || !c->entry->evaluate)
        return gAIConditionPrevious;
    const float v = c->entry->evaluate(system, instance, character, c->argument, c->setupResult);
    // Kept for a later condition that has no evaluate function. Values computed for a right-hand
    // side are not stored here.
    gAIConditionPrevious = v;
    return v;
}

// An override bit of a spawner for parameter k.
bool Overrides(const AISpawnerParams* spawner, int32_t k)
{
    // Bit k stands for parameter k: an overrides value of 5, binary 101, takes parameters 0 and 2
    // from the spawner and leaves the others at the script's defaults.
    return spawner && (spawner->overrides & (1u << k));
}

} // namespace

// ---- value words -------------------------------------------------------------

float AIScript_EvalValueWord(const char* word, AIScriptInstance* instance, AICreature* character)
{
    if (!word || !*word)
        return 0.0f;
    if (IsPlainNumber(word))
        return RyStrToFloat(word);
    // A name lookup may lead into game code that evaluates another word, so the outer context is
    // saved and put back afterwards.
    AIScriptInstance* savedInstance = gExprInstance;
    AICreature* savedCharacter = gExprCharacter;
    gExprInstance = instance;
    gExprCharacter = character;
    const float v = RyExprEval(word, ExprLookup);
    gExprInstance = savedInstance;
    gExprCharacter = savedCharacter;
    return v;
}

const char* AIScript_KeyValue(const char* word, const char* key)
{
    // The key may sit anywhere in the word, so "mintime=2" also matches "time"; callers must test
    // the longer key first. The result points into the word itself: here "mintime" skips 7 letters
    // and the '=' and returns "2".
    const char* at = word && key ? RyStrIStr(word, key) : nullptr;
    if (!at)
        return nullptr;
    const size_t skip = std::strlen(key);
    // The key and one separator: a word that ends there has an empty value.
    return std::strlen(at) > skip ? at + skip + 1 : at + skip;
}

// ---- conditions ----------------------------------------------------------------

int32_t AIScriptCondition_Evaluate(AISystem* system, AIScriptInstance* instance, AICreature* character,
                                   AIScriptCondition* c, int32_t set)
{
    if (!c)
        return 0;
    // The set picks a row of the cache, 0 for the conditions of a state and 1 for those of a
    // reference, so any nonzero value is folded to 1.
    set = set ? 1 : 0;
    const float l = LeftValue(system, instance, character, c);
    float r = c->value;
    // The right side is taken from the first source that applies: another condition, an
    // expression, a parameter, or the fixed value already in r.
    if (c->rightHand && c->rightHand->entry) {
        const AIScriptCondition* h = c->rightHand;
        r = h->entry->evaluate ? h->entry->evaluate(system, instance, character, h->argument, h->setupResult)
                               : gAIConditionPrevious;
    } else if ((c->flags & kAICondExpression) && instance) {
        if (c->index >= 4)
            r = AIScript_EvalValueWord(c->expression, instance, character);
        else {
            // The expression is worked out again while the refresh mark is up; on later tests the
            // stored value stands, even if a parameter it used has changed since.
            if (instance->cacheRefresh[set])
                RecomputeCached(instance, character, c, set);
            r = instance->cached[set][c->index];
        }
    } else if ((c->flags & kAICondParam) && instance && c->index < kAIScriptParams) {
        r = instance->params[c->index];
    }
    return Compare(l, r, c->op) ? 1 : 0;
}

// Returns the first condition that fires, or null. Conditions flagged kAICondAnd form a chain with
// the ones after them, and the last link is the one returned, so the target state and flags of the
// whole chain come from that link.
AIScriptCondition* AIScript_EvaluateConditionList(AISystem* system, AIConditionList* list, AICreature* character,
                                                  AIScriptInstance* instance, int32_t set)
{
    if (!list || !instance)
        return nullptr;
    set = set ? 1 : 0;
    AIScriptCondition* fired = nullptr;
    for (AIScriptCondition* c = list->first; c;) {
        // A condition without an entry counts as false and takes its chain down with it.
        if (c->entry && AIScriptCondition_Evaluate(system, instance, character, c, set)) {
            if (!(c->flags & kAICondAnd)) {
                fired = c;
                break;
            }
            c = c->next;
            continue;
        }
        // The rest of the chain is not tested, but its cached values still
        // belong to this state run.
        while (c && (c->flags & kAICondAnd)) {
            c = c->next;
            if (c && instance->cacheRefresh[set])
                RecomputeCached(instance, character, c, set);
        }
        // At this point c is the closing link of the failed chain, or a lone condition that
        // failed, so the search goes on behind it. With A and B chained and C after them, a false
        // A continues at C.
        c = c ? c->next : nullptr;
    }
    // A hit ends the loop early, so the conditions behind it have not been cached yet. When a full
    // refresh is asked for, they are filled in here; without a hit the whole list is done.
    if (instance->cacheRefreshAll[set] && instance->cacheRefresh[set])
        for (AIScriptCondition* c = fired ? fired->next : list->first; c; c = c->next)
            RecomputeCached(instance, character, c, set);
    // Cleared after the walk and not during it, because every condition visited in this pass needs
    // to see the mark.
    instance->cacheRefresh[set] = 0;
    instance->cacheRefreshAll[set] = 0;
    return fired;
}

int32_t AIScript_EvaluateConditionWords(AISystem* system, AICreature* character, AIScriptInstance* instance,
                                        char** words, int32_t count, int32_t set)
{
    // The words read as name, operator, value or as name, argument, operator, value. {"X", "<",
    // "5"} tests X against 5, and {"X", "a", ">=", "2"} passes "a" as argument. A missing operator
    // means equality and a missing value means 0.
    if (!words || count < 1)
        return 0;
    const AIConditionEntry* entry = AIScript_FindCondition(words[0]);
    // A name no table knows: false (the loader drops such condition lines too).
    if (!entry)
        return 0;
    // A temporary on the stack, zeroed so that it has no right-hand condition and no flags unless
    // they are set below.
    AIScriptCondition c{};
    c.entry = entry;
    c.op = kAIOpEqual;
    const char* value = nullptr;
    if (count >= 2 && Operator(words[1]) >= 0) {
        c.op = uint8_t(Operator(words[1]));
        value = count >= 3 ? words[2] : nullptr;
    } else if (count >= 2) {
        c.argument = words[1];
        const int32_t op = count >= 3 ? Operator(words[2]) : -1;
        if (op >= 0)
            c.op = uint8_t(op);
        value = count >= 4 ? words[3] : nullptr;
    }
    AIScript* script = instance ? instance->script : nullptr;
    // Must follow the parsing above, as it needs the argument; its result is handed to evaluate
    // with each call.
    if (entry->prepare)
        c.setupResult = entry->prepare(system, c.argument);
    const int32_t n = value ? ParamWordNumber(value) : -1;
    if (n >= 0 && n < kAIScriptParams) {
        c.flags |= kAICondParam;
        c.index = uint8_t(n);
    } else if (const int32_t byName = ParamByName(script, value); byName >= 0) {
        c.flags |= kAICondParam;
        c.index = uint8_t(byName);
    } else {
        // Evaluated when the line runs: the temporary has no cache position.
        c.value = AIScript_EvalValueWord(value, instance, character);
    }
    return AIScriptCondition_Evaluate(system, instance, character, &c, set);
}

float AICondition_Param(AISystem*, AIScriptInstance* instance, AICreature* character, const char* argument, uintptr_t)
{
    // The argument is itself a value word, so this condition can put a parameter or a whole
    // expression on the left side.
    return AIScript_EvalValueWord(argument, instance, character);
}

float AICondition_APIMenuOnScreen(AISystem*, AIScriptInstance*, AICreature*, const char*, uintptr_t)
{
    // Without a framework object the answer is 0, the same as no page showing.
    return gGameFramework && gGameFramework->apiMenuFlow.IsBlockingPageShowing() ? 1.0f : 0.0f;
}

// ---- states and lines --------------------------------------------------------------

AIScriptState* AIScript_FindState(AIScript* script, const char* name)
{
    if (!script || !name)
        return nullptr;
    // Names match regardless of case and the first one in the list wins, so two states that differ
    // in case alone cannot both be reached by name.
    for (AIScriptState* s = script->body.states.first; s; s = s->next)
        if (Is(s->name, name))
            return s;
    return nullptr;
}

void AIScript_EnterState(AIScriptInstance* instance, AIScriptState* state)
{
    if (!instance)
        return;
    // The keep flag spares the blocked messages for one state change. AIScript_Update sets it from
    // the condition that fired, and it is spent here.
    if (!(instance->runFlags & kAIRunKeepBlocked))
        instance->blockedMessages = 0;
    instance->runFlags &= uint8_t(~kAIRunKeepBlocked);
    instance->state = state;
    // A null line makes AIScript_NextLine below begin with the first action of the new state, so
    // the state must be set before that call.
    instance->line = nullptr;
    SetIfState(instance, 0);
    // 0xFF means that no jump to a label is waiting.
    instance->label = 0xFF;
    // Drops a change requested by AIAction_SetState, so when a condition fires in the same update,
    // the condition's state wins.
    instance->pendingState = nullptr;
    // Makes the first condition test after entry compute its expression values afresh, since the
    // slots still hold those of the previous state.
    instance->cacheRefresh[0] = 1;
    instance->stateEntered = 1;
    AIScript_NextLine(instance);
}

void AIScript_NextLine(AIScriptInstance* instance)
{
    if (!instance)
        return;
    AIScriptLine* line = nullptr;
    if (instance->label == 0xFF) {
        line = instance->line ? instance->line->next : (instance->state ? instance->state->actions.first : nullptr);
        // A failed branch is passed over up to the next branch line; an "If"
        // inside it is passed over too, so its "EndIf" ends the outer skip.
        if (IfState(instance) != 0)
            while (line && !IsBranchLine(line))
                line = line->next;
    } else if (instance->state) {
        // The label is an index counted from the first action of the state, so 2 lands on the
        // third line. The branch state is not consulted for a jump.
        line = instance->state->actions.first;
        for (int32_t i = 0; line && i < instance->label; ++i)
            line = line->next;
    }
    instance->line = line;
    // Tells RunLines two things: the next line has already been chosen, and its handler must be
    // called with first set to 1 on cleared scratch data.
    if (line)
        instance->runFlags |= kAIRunNewLine;
}

int32_t AIScript_NextAction(AIScriptInstance* instance)
{
    if (!instance)
        return 0;
    AIScript_NextLine(instance);
    return 1;
}

int32_t AIScript_PushReference(AIScriptInstance* instance, AIScriptReference* reference)
{
    // A full stack refuses the push, and the caller then has to leave the current script in place.
    if (!instance || !reference || instance->referenceCount >= kMaxReferences)
        return 0;
    instance->referenceStack[instance->referenceCount++] = reference;
    return 1;
}

namespace {

// Runs the lines of the current state until one keeps running or they end.
void RunLines(AISystem* system, AICreature* character, AIScriptInstance* instance)
{
    // Bounded: a state whose handlers keep jumping back finishes next frame.
    for (int32_t guard = 0; instance->line && guard < 4096; ++guard) {
        AIScriptLine* line = instance->line;
        // A line without an entry or handler counts as finished and is stepped over.
        AIScriptHandler handler = line->entry ? line->entry->handler : nullptr;
        int32_t result = 1;
        if (handler) {
            int32_t first = 0;
            // The scratch fields are shared by all handlers, so they are cleared when a line
            // starts. On later frames the same line keeps them, which is how a waiting handler
            // remembers its progress.
            if (instance->runFlags & kAIRunNewLine) {
                instance->scratchBytes[0] = instance->scratchBytes[1] = 0;
                instance->scratchWord = 0;
                instance->waitTime = 0.0f;
                instance->smoothed[0] = instance->smoothed[1] = instance->smoothed[2] = 0.0f;
                instance->offset = 0.0f;
                instance->scratch[0] = instance->scratch[1] = 0;
                instance->lineObject = nullptr;
                instance->lineWord = 0;
                instance->scratchPointer = nullptr;
                instance->scratchValue = instance->scratchValue2 = 0;
                for (float& v : instance->scratchValues)
                    v = 0.0f;
                // Every line starts running, at no goal range and facing nothing.
                if (character) {
                    character->gait = 0;
                    character->goalRadius = 0.0f;
                    character->facingTarget[0] = character->facingTarget[1] = character->facingTarget[2] = 0.0f;
                }
                instance->runFlags &= uint8_t(~kAIRunNewLine);
                first = 1;
            }
            result = handler(system, instance, character, line->params, line->paramCount, first);
        } else {
            // With the mark left up, the test at the end of the loop would take the line as
            // already advanced and stay on it.
            instance->runFlags &= uint8_t(~kAIRunNewLine);
        }
        // The handler wants another frame: the line stays current and its handler is called again
        // on the next update with first at 0.
        if (result == 0)
            return;
        // A handler that changed line or state has marked its new line already.
        if (!(instance->runFlags & kAIRunNewLine))
            AIScript_NextLine(instance);
    }
}

bool TryReference(AISystem* system, AICreature* character, AIScriptInstance* instance, AIScriptReference* r,
                  AILevelData* data)
{
    // Uses the second cache row, apart from the one for state conditions, and asks for fresh
    // values at each attempt.
    instance->cacheRefresh[1] = instance->cacheRefreshAll[1] = 1;
    // A reference without conditions passes this gate.
    if (r->conditions.first && !AIScript_EvaluateConditionList(system, &r->conditions, character, instance, 1))
        return false;
    AIScript* target = r->target;
    if (!target || !target->startState)
        return false;
    // The target's start state acts as its entry test: the script is taken only if one of that
    // state's conditions leads on to a different state, and that state is where it begins.
    instance->cacheRefresh[0] = instance->cacheRefreshAll[0] = 1;
    AIScriptCondition* fired =
        AIScript_EvaluateConditionList(system, &target->startState->conditions, character, instance, 0);
    if (!fired || !fired->gotoState || fired->gotoState == target->startState)
        return false;
    if (!AIScript_PushReference(instance, r))
        return false;
    // No spawner is passed, so the borrowed script starts with its own default parameter values.
    AIScript_Assign(data, instance, instance, nullptr, nullptr, nullptr, 0, target, fired->gotoState);
    return true;
}

AILevelData* LevelOf(AISystem* system)
{
    return system ? system->levelData : nullptr;
}

} // namespace

void AIScript_ReturnFromReference(AISystem* system, void* owner, AICreature* character, AIScriptInstance* instance,
                                  float frameTime, int32_t k)
{
    // Pops reference k and all those above it. With three on the stack and k at 1, entries 2 and 1
    // are wound up, one remains, and the script of entry 0 resumes at the state that entry 1 names
    // as its return.
    if (!instance || k < 0 || k >= instance->referenceCount)
        return;
    // Goes from the top down, so the innermost script gets to run its "ReferenceReturn" state
    // first.
    for (int32_t i = instance->referenceCount - 1; i >= k; --i) {
        AIScript* script = instance->referenceStack[i]->target;
        if (AIScriptState* back = AIScript_FindState(script, "ReferenceReturn")) {
            instance->script = script;
            // The popping runs below must not pop again.
            const int32_t count = instance->referenceCount;
            instance->referenceCount = i + 1;
            AIScript_EnterState(instance, back);
            // One update lets the lines of that state run; the 0 turns off the reference checks
            // that would call back into this function.
            AIScript_Update(system, owner, character, instance, frameTime, 0);
            instance->referenceCount = count;
        }
    }
    // Fetched before the slots are emptied, as its return state is needed below.
    AIScriptReference* r = instance->referenceStack[k];
    instance->referenceCount = k;
    for (int32_t i = k; i < kMaxReferences; ++i)
        instance->referenceStack[i] = nullptr;
    AILevelData* data = LevelOf(system);
    if (k > 0) {
        AIScript_Assign(data, instance, instance, nullptr, nullptr, nullptr, 0, instance->referenceStack[k - 1]->target,
                        r->returnTo);
    } else {
        // The bottom reference gives way to the base script. Its parameters are set anew, so the
        // spawner's overrides have to be supplied again.
        const AISpawnerParams* spawner = AIHook_SpawnerParams ? AIHook_SpawnerParams(instance) : nullptr;
        AIScript_Assign(data, instance, instance, spawner, nullptr, nullptr, 0, instance->baseScript, r->returnTo);
    }
}

void AIScript_Update(AISystem* system, void* owner, AICreature* character, AIScriptInstance* instance, float frameTime,
                     int32_t checkReferences)
{
    if (!instance || !instance->script)
        return;
    gAIScriptFrameTime = frameTime;
    AIScript* script = instance->script;
    // A script still marked unresolved is looked up by name again on each update, first in the
    // level and then globally. Once a resolved one is found it also replaces the base script if
    // that was the same object, and starts in its first state.
    if (script->unresolved) {
        AIScript* loaded = AIScript_Find(LevelOf(system), script->name, 0, 1, 1);
        if (loaded && loaded != script && !loaded->unresolved) {
            if (instance->baseScript == script)
                instance->baseScript = loaded;
            instance->script = script = loaded;
            if (script->body.states.first)
                AIScript_EnterState(instance, script->body.states.first);
        }
    }
    // Entering a state does not reset this timer; AIAction_ResetTimer gives it a new starting
    // value.
    instance->stateTimer += frameTime;

    if (checkReferences) {
        // Goes from the oldest reference to the newest, because losing one also ends those stacked
        // on it. The loop must stop after a return, as the stack has changed.
        for (int32_t i = 0; i < instance->referenceCount; ++i) {
            AIScriptReference* r = instance->referenceStack[i];
            if (!r->conditions.first)
                continue;
            instance->cacheRefresh[1] = instance->cacheRefreshAll[1] = 1;
            if (!AIScript_EvaluateConditionList(system, &r->conditions, character, instance, 1)) {
                AIScript_ReturnFromReference(system, owner, character, instance, frameTime, i);
                break;
            }
        }
        // A borrowed script that has come back to its start state is finished. A pending change
        // holds this off, since the script is about to leave that state. Several levels may end in
        // one update.
        while (instance->referenceCount > 0 && !instance->pendingState && instance->script &&
               instance->state == instance->script->startState)
            AIScript_ReturnFromReference(system, owner, character, instance, frameTime, instance->referenceCount - 1);
    }
    // Read again because the returns above may have put another script in charge.
    script = instance->script;
    if (!script)
        return;

    if (instance->pendingState)
        AIScript_EnterState(instance, instance->pendingState);
    else if (!instance->state && script->body.states.first)
        AIScript_EnterState(instance, script->body.states.first);

    gAIScriptFrameTime = frameTime;
    RunLines(system, character, instance);

    if (system && instance->script && instance->referenceCount <= 3) {
        AILevelData* data = LevelOf(system);
        // References of the whole script are tried before those of the current state. Taking one
        // ends the update, so the new script's lines begin with the next one.
        for (AIScriptReference* r = instance->script->references.first; r; r = r->next)
            if (TryReference(system, character, instance, r, data))
                return;
        for (AIScriptReference* r = instance->state ? instance->state->references.first : nullptr; r; r = r->next)
            if (TryReference(system, character, instance, r, data))
                return;
    }

    if (instance->interruptTimer > 0.0f) {
        instance->interruptTimer -= frameTime;
        if (instance->interruptTimer <= 0.0f && instance->interruptState) {
            AIScript_EnterState(instance, instance->interruptState);
            // Clearing the priority lets an interrupt of any rank be set again.
            instance->interruptBytes[0] = 0;
            instance->interruptState = nullptr;
            return;
        }
    }

    if (!instance->state)
        return;
    // Tested after the lines have run, so values the lines changed in this update already count.
    AIScriptCondition* fired =
        AIScript_EvaluateConditionList(system, &instance->state->conditions, character, instance, 0);
    if (!fired)
        return;
    // Settled before the state change below, because AIScript_EnterState reads this flag.
    if (fired->flags & kAICondKeepBlocked)
        instance->runFlags |= kAIRunKeepBlocked;
    else
        instance->runFlags &= uint8_t(~kAIRunKeepBlocked);
    if (fired->flags & kAICondReturn) {
        // The return state serves once and is cleared before it is entered. Without one, the
        // instance stays where it is.
        if (AIScriptState* back = instance->returnState) {
            instance->returnState = nullptr;
            AIScript_EnterState(instance, back);
        }
    } else if (fired->gotoState) {
        AIScript_EnterState(instance, fired->gotoState);
    }
}

int32_t AIScript_GotoState(AISystem* system, void* owner, AICreature* character, AIScriptInstance* instance,
                           const char* name)
{
    if (!instance || !instance->baseScript)
        return 0;
    // Looked up in the base script before anything is undone, so an unknown name leaves the
    // running reference untouched.
    AIScriptState* state = AIScript_FindState(instance->baseScript, name);
    if (!state)
        return 0;
    if (instance->script != instance->baseScript) {
        // Index 0 unwinds the whole stack. The frame time of 0 keeps timers from advancing during
        // the wind-up.
        if (instance->referenceCount > 0)
            AIScript_ReturnFromReference(system, owner, character, instance, 0.0f, 0);
        instance->script = instance->baseScript;
    }
    // Overrides the return state that unwinding has just entered.
    AIScript_EnterState(instance, state);
    return 1;
}

// ---- assignment --------------------------------------------------------------------

AIScript* AIScript_Find(AILevelData* data, const char* name, int32_t useDefault, int32_t searchLevel,
                        int32_t searchGlobal)
{
    if (name) {
        // The level's scripts come first, so one of them hides a global script of the same name.
        if (searchLevel && data)
            for (AIScript* s = data->scripts.first; s; s = s->next)
                if (Is(s->name, name))
                    return s;
        if (searchGlobal)
            for (AIScript* s = gAIGlobalScripts.first; s; s = s->next)
                if (Is(s->name, name))
                    return s;
    }
    if (!useDefault)
        return nullptr;
    for (AIScript* s = gAIGlobalScripts.first; s; s = s->next)
        if (Is(s->name, "default"))
            return s;
    return nullptr;
}

void AIScript_Assign(AILevelData* data, AIScriptInstance*, AIScriptInstance* instance, const AISpawnerParams* spawner,
                     const char* scriptName, const char* stateName, int32_t useDefault, AIScript* script,
                     AIScriptState* state)
{
    if (!instance)
        return;
    SetIfState(instance, 0);
    instance->label = 0xFF;
    instance->stateWord = 0;
    instance->runFlags &= uint8_t(~kAIRunKeepBlocked);
    if (!script)
        script = AIScript_Find(data, scriptName, useDefault, 1, 1);
    auto clearStateWords = [instance] {
        instance->stateBytes[0] = instance->stateBytes[1] = 0;
        instance->stateWords[0] = instance->stateWords[1] = instance->stateWords[2] = 0;
    };
    // With no script found, the instance keeps its current script and state; what was reset above
    // stays reset.
    if (!script) {
        clearStateWords();
        return;
    }
    instance->script = script;
    instance->stateCounter = 0;
    // Filled by the first assignment and then kept, so taking a reference does not replace the
    // base script that the instance must return to.
    if (!instance->firstScript)
        instance->firstScript = script;
    if (!instance->baseScript)
        instance->baseScript = script;
    // Every assignment rewrites all parameters, so values set by AIAction_SetParam do not carry
    // over to the next script.
    for (int32_t k = 0; k < kAIScriptParams; ++k)
        instance->params[k] = Overrides(spawner, k) ? spawner->values[k] : script->params[k].defaultValue;
    // A state given directly wins over a name, and a missing or unknown name falls back to "Base".
    if (!state && stateName)
        state = AIScript_FindState(script, stateName);
    if (!state)
        state = AIScript_FindState(script, "Base");
    if (!state) {
        clearStateWords();
        return;
    }
    instance->stateWord = 0;
    AIScript_EnterState(instance, state);
    instance->stateCounter = 0;
    clearStateWords();
}

// ---- framework commands --------------------------------------------------------------

int32_t AIAction_Idle(AISystem*, AIScriptInstance* instance, AICreature*, char** words, int32_t count, int32_t first)
{
    if (!instance)
        return 1;
    constexpr uint8_t kTimed = 1, kFrames = 2;
    if (first) {
        float minTime = 0.0f, maxTime = 0.0f, wait = 0.0f;
        bool bare = false;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            if (const char* v = AIScript_KeyValue(w, "mintime"))
                minTime = AIScript_EvalValueWord(v, instance, nullptr);
            else if (const char* v2 = AIScript_KeyValue(w, "maxtime"))
                maxTime = AIScript_EvalValueWord(v2, instance, nullptr);
            else if (const char* v3 = AIScript_KeyValue(w, "frames")) {
                const float f = AIScript_EvalValueWord(v3, instance, nullptr);
                // Held between 0 and 255; "frames=3" finishes on the third call after the first.
                const int32_t n = f >= 255.0f ? 255 : (f > 0.0f ? int32_t(f) : 0);
                instance->scratchWord = uint16_t(n);
                instance->scratchBytes[0] |= kFrames;
            } else if (w) {
                wait = AIScript_EvalValueWord(w, instance, nullptr);
                bare = true;
            }
        }
        // A bare number wins over a range, and a range needs its maximum above its minimum. With
        // "mintime=1 maxtime=3" and a random value of 0.5, the wait is 2.
        if (!bare && minTime < maxTime)
            wait = minTime + RyRandFloat() * (maxTime - minTime);
        instance->waitTime = wait;
        if (wait > 0.0f)
            instance->scratchBytes[0] |= kTimed;
        // The starting frame counts too. A wait of 0.05 at 0.02 per frame leaves 0.03, then 0.01,
        // and ends on the third call.
        if (instance->scratchBytes[0] & kTimed)
            instance->waitTime -= gAIScriptFrameTime;
        return 0;
    }
    // A frame count takes precedence when a time was given as well.
    if (instance->scratchBytes[0] & kFrames) {
        if (instance->scratchWord > 0)
            --instance->scratchWord;
        return instance->scratchWord == 0 ? 1 : 0;
    }
    if (instance->scratchBytes[0] & kTimed) {
        if (instance->waitTime <= 0.0f) {
            instance->waitTime = 0.0f;
            return 1;
        }
        instance->waitTime -= gAIScriptFrameTime;
        if (instance->waitTime <= 0.0f) {
            instance->waitTime = 0.0f;
            return 1;
        }
    }
    // Without a time or frame count the line does not finish by itself, and the creature idles
    // until something else changes the state.
    return 0;
}

int32_t AIAction_SetState(AISystem*, AIScriptInstance* instance, AICreature*, char** words, int32_t count, int32_t)
{
    if (!instance || !words || count < 1)
        return 1;
    AIScriptState* state = AIScript_FindState(instance->script, words[0]);
    if (!state)
        return 1;
    // The change waits for the next update. Returning 0 keeps the lines after this one from
    // running in the meantime.
    instance->pendingState = state;
    return 0;
}

int32_t AIAction_ResetTimer(AISystem*, AIScriptInstance* instance, AICreature* character, char** words, int32_t count,
                            int32_t first)
{
    if (!instance || !first)
        return 1;
    float minTime = 0.0f, maxTime = 0.0f, time = 0.0f;
    for (int32_t i = 0; words && i < count; ++i) {
        // "time" is tested last because "mintime" and "maxtime" contain it.
        if (const char* v = AIScript_KeyValue(words[i], "mintime"))
            minTime = AIScript_EvalValueWord(v, instance, character);
        else if (const char* v2 = AIScript_KeyValue(words[i], "maxtime"))
            maxTime = AIScript_EvalValueWord(v2, instance, character);
        else if (const char* v3 = AIScript_KeyValue(words[i], "time"))
            time = AIScript_EvalValueWord(v3, instance, character);
    }
    // A range takes precedence over "time". With 2 and 6 and a random value of 0.25 the timer
    // starts at 3 and counts up from there.
    if (minTime != 0.0f || maxTime != 0.0f)
        instance->stateTimer = minTime + RyRandFloat() * (maxTime - minTime);
    else
        instance->stateTimer = time;
    return 1;
}

int32_t AIAction_SetInterrupt(AISystem*, AIScriptInstance* instance, AICreature* character, char** words,
                              int32_t count, int32_t first)
{
    if (!instance || !first)
        return 1;
    float priority = 0.0f, id = 0.0f, time = 0.0f;
    const char* stateName = nullptr;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        // The first key a word contains decides, so "state=Hide" reads as an id.
        if (const char* v = AIScript_KeyValue(w, "priority"))
            priority = AIScript_EvalValueWord(v, instance, character);
        else if (const char* v2 = AIScript_KeyValue(w, "id"))
            id = AIScript_EvalValueWord(v2, instance, character);
        else if (const char* v3 = AIScript_KeyValue(w, "state"))
            stateName = v3;
        else if (const char* v4 = AIScript_KeyValue(w, "time"))
            time = AIScript_EvalValueWord(v4, instance, character);
    }
    const uint8_t newPriority = uint8_t(int32_t(priority));
    // An interrupt already set gives way to one of equal or higher priority, not to a lower one.
    if (!stateName || instance->interruptBytes[0] > newPriority)
        return 1;
    AIScriptState* state = AIScript_FindState(instance->script, stateName);
    if (!state)
        return 1;
    instance->interruptBytes[0] = newPriority;
    instance->interruptId = uint8_t(int32_t(id));
    instance->interruptTimer = time;
    instance->interruptState = state;
    return 1;
}

int32_t AIAction_SetParam(AISystem*, AIScriptInstance* instance, AICreature* character, char** words, int32_t count,
                          int32_t)
{
    if (!instance || !instance->script)
        return 1;
    AIScript* script = instance->script;
    // Words are taken as pairs of name and value. After an unknown name the loop moves on by one
    // word, so the next word is tried as a name.
    for (int32_t i = 0; words && i + 1 < count; ++i) {
        const int32_t k = ParamByName(script, words[i]);
        if (k < 0)
            continue;
        // Values are written at once, so a later pair on the same line sees them. With a parameter
        // at 3, "inc=2" makes it 5.
        const char* v = words[++i];
        if (Is(v, "default")) {
            const AISpawnerParams* spawner = AIHook_SpawnerParams ? AIHook_SpawnerParams(instance) : nullptr;
            instance->params[k] = Overrides(spawner, k) ? spawner->values[k] : script->params[k].defaultValue;
        } else if (RyStrIStr(v, "inc=")) {
            instance->params[k] += AIScript_EvalValueWord(AIScript_KeyValue(v, "inc"), instance, character);
        } else if (RyStrIStr(v, "dec=")) {
            instance->params[k] -= AIScript_EvalValueWord(AIScript_KeyValue(v, "dec"), instance, character);
        } else {
            instance->params[k] = AIScript_EvalValueWord(v, instance, character);
        }
    }
    return 1;
}

int32_t AIAction_If(AISystem* system, AIScriptInstance* instance, AICreature* character, char** words, int32_t count,
                    int32_t)
{
    // A true test keeps lines running with 0; a false one sets 1, and AIScript_NextLine skips to
    // the next branch line.
    if (instance)
        SetIfState(instance, AIScript_EvaluateConditionWords(system, character, instance, words, count, 0) ? 0 : 1);
    return 1;
}

int32_t AIAction_ElseIf(AISystem* system, AIScriptInstance* instance, AICreature* character, char** words,
                        int32_t count, int32_t)
{
    if (!instance)
        return 1;
    const uint32_t s = IfState(instance);
    // Reaching this line in state 0 means that the branch above has just run, so 2 shuts out the
    // remaining alternatives.
    if (s == 0 || s == 2)
        SetIfState(instance, 2);
    else
        SetIfState(instance, AIScript_EvaluateConditionWords(system, character, instance, words, count, 0) ? 0 : 1);
    return 1;
}

int32_t AIAction_AndIf(AISystem* system, AIScriptInstance* instance, AICreature* character, char** words,
                       int32_t count, int32_t)
{
    // Can turn a true result false but not the reverse, so in states 1 and 2 the words are not
    // evaluated.
    if (instance && IfState(instance) == 0)
        SetIfState(instance, AIScript_EvaluateConditionWords(system, character, instance, words, count, 0) ? 0 : 1);
    return 1;
}

int32_t AIAction_OrIf(AISystem* system, AIScriptInstance* instance, AICreature* character, char** words,
                      int32_t count, int32_t)
{
    // The counterpart of AIAction_AndIf: evaluated in state 1, where it may still open the branch.
    // State 2 is left alone, since an earlier branch has run.
    if (instance && IfState(instance) == 1)
        SetIfState(instance, AIScript_EvaluateConditionWords(system, character, instance, words, count, 0) ? 0 : 1);
    return 1;
}

int32_t AIScript_GotoLabel(AISystem*, AIScriptInstance* instance, AICreature*, char** words, int32_t count,
                           int32_t first)
{
    if (!instance || !words || count < 1 || !first || !instance->state)
        return 1;
    int32_t index = 0;
    // The index stops at 254 because 255 is the mark for no label. It counts every line of the
    // state, just as AIScript_NextLine does when it makes the jump.
    for (AIScriptLine* a = instance->state->actions.first; a && index < 255; a = a->next, ++index)
        if (a->entry && Is(a->entry->name, "Label") && a->paramCount >= 1 && Is(a->params[0], words[0])) {
            instance->label = uint8_t(index);
            return 1;
        }
    return 1;
}
