/*
 * Reads the text of AI scripts into linked records (conditions, macros, script references, named
 * parameters) and turns single value words into numbers. The parse steps share the global
 * gAIScriptParser: whoever starts a block points its conditions field at the list to fill, and the
 * IF and OnMacro lines append there. Records and their strings come from one tagged heap, and each
 * record owns its text, so the two free functions can release a list without looking elsewhere. An
 * expression whose name has no value yet is kept as text beside the number.
 */
#include "gameapi/ai/AIScript.h"

#include "gameapi/ai/AIRegistration.h"
#include "gameapi/ai/AIScriptHeap.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "ry2api/rycore/ryexpr.h"
#include "ry2api/rycore/rylist.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

// Initialised by position, so the values must follow the field order of the struct and agree with
// the list in AIScript_ResetParser.
AIScriptParserState gAIScriptParser = {nullptr, nullptr, 0, nullptr, nullptr, 0, 1, 1, 0, 0, 0, nullptr};
// Null until someone installs it, so each use tests it first. A nonzero result means the answer
// was filled in.
AIHookNamedValue AIHook_GetNamedValue = nullptr;

namespace {

constexpr char kTag[] = "AIScript";
using Heap = AIScriptHeap<kTag>;
constexpr float kFloatMax = 3.4028235e38f;

bool Is(const char* a, const char* b)
{
    return RyStrICmp(a, b) == 0;
}

// Links the node at the list's tail.
template <class List, class Node>
void Append(List* list, Node* node)
{
    RyLinkAppend(list->first, list->last, node);
}

// The operator a word names, or -1.
int32_t Operator(const char* w)
{
    // Gives -1 for anything else, which is how ReadIf tells an argument from an operator.
    if (!std::strcmp(w, "=") || !std::strcmp(w, "=="))
        return kAIOpEqual;
    if (!std::strcmp(w, "<"))
        return kAIOpLess;
    if (!std::strcmp(w, ">"))
        return kAIOpGreater;
    if (!std::strcmp(w, "<="))
        return kAIOpLessEqual;
    if (!std::strcmp(w, ">="))
        return kAIOpGreaterEqual;
    if (!std::strcmp(w, "!="))
        return kAIOpNotEqual;
    return -1;
}

// n of a word holding "param" and decimal digits after it; -1 otherwise.
int32_t ParamNumber(const char* word)
{
    // The match may start anywhere in the word, but a digit must follow "param" directly:
    // "myParam12x" gives 12, "param_1" gives -1.
    const char* at = RyStrIStr(word, "param");
    if (!at)
        return -1;
    at += 5;
    if (*at < '0' || *at > '9')
        return -1;
    int32_t n = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        n = n * 10 + (*at - '0');
        // Stops long digit runs before they can overflow: "param99999" returns 9999 after four
        // digits. The result is not a valid index as such; callers compare it with
        // kAIScriptParams.
        if (n > 1000)
            return n;
    }
    return n;
}

// The script parameter a word names (case-insensitive), or -1.
int32_t ParamByName(const AIScript* script, const char* word)
{
    // A null script ends the loop at once and gives -1. Slots without a name are passed over, and
    // the lowest matching slot wins.
    for (int32_t i = 0; script && i < kAIScriptParams; ++i)
        if (script->params[i].name && Is(script->params[i].name, word))
            return i;
    return -1;
}

// The value word of an "IF" line.
void ReadValue(AIScriptCondition* c, const char* word, int32_t* expressions)
{
    // The sources are tried in a fixed order: script parameter, named constant, then expression. A
    // parameter is stored as an index, not a value, so it can differ per script instance.
    AIScript* script = gAIScriptParser.script;
    if (RyStrIStr(word, "param")) {
        const int32_t n = ParamNumber(word);
        if (n >= 0 && n < kAIScriptParams) {
            c->flags |= kAICondParam;
            c->index = uint8_t(n);
            return;
        }
    } else if (const int32_t n = ParamByName(script, word); n >= 0) {
        c->flags |= kAICondParam;
        c->index = uint8_t(n);
        return;
    }
    for (int32_t i = 0; gAIScriptParser.constants && i < gAIScriptParser.constantCount; ++i) {
        const AIScriptConstant& k = gAIScriptParser.constants[i];
        // Constant names match in any case.
        if (std::strlen(word) < sizeof k.name && RyStrICmp(k.name, word) == 0) {
            c->constant = k.value;
            return;
        }
    }
    // Cleared first because the callback only runs for names; a 1 left from an earlier line would
    // make a plain number look unresolved.
    gAIScriptParser.nameLookedUp = 0;
    gAIScriptParser.nameNotResolved = 0;
    c->value = RyExprEval(word, AIScript_ExprNameCallback);
    // The text is kept for later evaluation. The index counts such expressions within one block,
    // so the first gets 0 and the second 1.
    if (gAIScriptParser.nameNotResolved) {
        c->flags |= kAICondExpression;
        c->index = uint8_t(*expressions);
        ++*expressions;
        c->expression = Heap::Dup(word);
    }
}

// Reads "IF condition [argument] operator value [tail]". An unknown condition name drops the whole
// line, while a known one is linked into the list before the rest is read.
void ReadIf(RyParser* p, int32_t* expressions)
{
    char word[RY_PAR_BUFFER_BYTES];
    if (!RyParReadWord(p, word, sizeof word))
        return;
    const AIConditionEntry* entry = AIScript_FindCondition(word);
    if (!entry || !gAIScriptParser.conditions)
        return;
    AIScriptCondition* c = Heap::Make<AIScriptCondition>();
    if (!c)
        return;
    c->entry = entry;
    Append(gAIScriptParser.conditions, c);
    // A line that ends early leaves the rest of the record zero.
    if (!RyParReadWord(p, word, sizeof word))
        return;
    int32_t op = Operator(word);
    if (op < 0) {
        c->argument = Heap::Dup(word);
        if (!RyParReadWord(p, word, sizeof word))
            return;
        op = Operator(word);
    }
    // With an argument already taken, a second word that is no operator is used up and counts as
    // equality: after the condition name, "a b 3" gives argument a, equality, value 3.
    c->op = uint8_t(op < 0 ? kAIOpEqual : op);
    if (!RyParReadWord(p, word, sizeof word))
        return;
    ReadValue(c, word, expressions);
    AIScript_ParseConditionTail(c, p);
}

// Expands a macro by appending copies of its conditions to the current list. Macros are searched
// in order of definition, so one must be defined above its use, and the first of two equal names
// wins.
void ReadOnMacro(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    if (!RyParReadWord(p, word, sizeof word) || !gAIScriptParser.script || !gAIScriptParser.conditions)
        return;
    for (AIConditionMacro* m = gAIScriptParser.script->macros.first; m; m = m->next) {
        if (!m->name || !Is(m->name, word))
            continue;
        // A macro's own block naming the macro would copy a list onto its own end.
        if (&m->conditions == gAIScriptParser.conditions)
            return;
        AIScript_CopyConditions(&m->conditions, gAIScriptParser.conditions);
        // What follows the macro name applies to the last condition in the list. When that is a
        // fresh copy, replacing its goto leaves the macro's own text alone.
        if (gAIScriptParser.conditions->last)
            AIScript_ParseConditionTail(gAIScriptParser.conditions->last, p);
        return;
    }
}

} // namespace

// Only forgets the pointers and restores the defaults; the lists and the script they referred to
// are not freed.
void AIScript_ResetParser()
{
    gAIScriptParser = AIScriptParserState{nullptr, nullptr, 0, nullptr, nullptr, 0, 1, 1, 0, 0, 0, nullptr};
}

int32_t AIScript_ParseConditionBlock(RyParser* p)
{
    if (!p)
        return 0;
    int32_t expressions = 0;
    char word[RY_PAR_BUFFER_BYTES];
    while (RyParNextLine(p)) {
        if (!RyParReadWord(p, word, sizeof word))
            continue;
        // Tested before the platform check, so a block still closes when its last lines belong to
        // a skipped platform.
        if (Is(word, "}"))
            break;
        if (AIScript_SkipsPlatformLine(p, word))
            continue;
        if (Is(word, "IF"))
            ReadIf(p, &expressions);
        else if (Is(word, "OnMacro"))
            ReadOnMacro(p);
    }
    return 0;
}

void AIScript_CopyConditions(const AIConditionList* source, AIConditionList* destination)
{
    if (!source || !destination || source == destination)
        return;
    // The source's end as it was: a list copied onto itself stops there.
    const AIScriptCondition* end = source->last;
    for (const AIScriptCondition* s = source->first; s; s = s->next) {
        // If memory runs out, the copies already appended stay in the destination.
        AIScriptCondition* c = Heap::Make<AIScriptCondition>();
        if (!c)
            return;
        *c = *s;
        c->argument = Heap::Dup(s->argument);
        c->gotoTarget = Heap::Dup(s->gotoTarget);
        // Each copy owns its text, so the script can free every list alike.
        c->expression = Heap::Dup(s->expression);
        Append(destination, c);
        if (s == end)
            break;
    }
}

void AIScript_ParseConditionTail(AIScriptCondition* c, RyParser* p)
{
    if (!c || !p)
        return;
    char word[RY_PAR_BUFFER_BYTES];
    if (!RyParReadWord(p, word, sizeof word))
        return;
    if (Is(word, "goto")) {
        // A condition copied from a macro may bring this flag and a goto target along, so both are
        // replaced by what this line says.
        c->flags &= ~kAICondKeepBlocked;
        RyParReadWord(p, word, sizeof word);
        Heap::Free(c->gotoTarget);
        c->gotoTarget = Heap::Dup(word);
        if (RyParReadWord(p, word, sizeof word) && Is(word, "KeepBlockedMessages"))
            c->flags |= kAICondKeepBlocked;
    } else if (Is(word, "and")) {
        c->flags |= kAICondAnd;
    } else if (Is(word, "return")) {
        c->flags |= kAICondReturn;
    }
}

// True means the caller must ignore the line, which includes the two directives themselves. They
// are recognised even while lines are being skipped, or nothing could switch parsing back on.
// Sections do not nest: a new SetPlatform replaces the last one, and the state outlives the block
// until EndPlatform or a reset.
bool AIScript_SkipsPlatformLine(RyParser* p, const char* word)
{
    if (Is(word, "SetPlatform")) {
        char name[RY_PAR_BUFFER_BYTES];
        RyParReadWord(p, name, sizeof name);
        gAIScriptParser.platformActive = AIScript_MatchPlatform(name);
        return true;
    }
    if (Is(word, "EndPlatform")) {
        gAIScriptParser.platformActive = 1;
        return true;
    }
    return !gAIScriptParser.platformActive;
}

int32_t AIScript_MatchPlatform(const char* name)
{
    if (!name)
        return 0;
    // The detail setting chooses which names match. A name from neither set matches nothing, so
    // the lines under it are skipped.
    if (gAIScriptParser.highDetail)
        return Is(name, "NEXTGEN") || Is(name, "PC_HIRES");
    return Is(name, "CURRGEN") || Is(name, "CURRENTGEN") || Is(name, "PC");
}

void AIScript_ConditionMacroCommand(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    if (!p || !RyParReadWord(p, word, sizeof word) || !word[0] || !gAIScriptParser.script)
        return;
    AIConditionMacro* m = Heap::Make<AIConditionMacro>();
    if (!m)
        return;
    m->name = Heap::Dup(word);
    // Checked before linking, since OnMacro could never find a macro without a name.
    if (!m->name) {
        Heap::Free(m);
        return;
    }
    // Linked before its block is read, so the block can already find this macro by name;
    // ReadOnMacro guards against that case.
    Append(&gAIScriptParser.script->macros, m);
    gAIScriptParser.conditions = &m->conditions;
    gAIScriptParser.inBlock = 1;
    AIScript_ParseConditionBlock(p);
    // With no list set, later IF and OnMacro lines outside a block add nothing.
    gAIScriptParser.conditions = nullptr;
    gAIScriptParser.inBlock = 0;
}

void AIScript_ReferenceScriptCommand(RyParser* p)
{
    if (!p || !gAIScriptParser.references)
        return;
    // Stays out of the reference list until the block has been read, so a reference without a
    // script name can simply be released.
    AIScriptReference* r = Heap::Make<AIScriptReference>();
    if (!r)
        return;
    char word[RY_PAR_BUFFER_BYTES];
    bool done = false;
    while (!done && RyParNextLine(p)) {
        while (RyParReadWord(p, word, sizeof word)) {
            if (Is(word, "}")) {
                done = true;
                break;
            }
            // "Script=name" and "ReturnState=name": the text after the sign, when there is any.
            if (const char* at = RyStrIStr(word, "Script")) {
                // Six letters plus the sign make 7: "Script=Foo" yields "Foo", while a bare
                // "Script" is too short and is ignored.
                if (std::strlen(at) >= 7) {
                    Heap::Free(r->script);
                    r->script = Heap::Dup(at + 7);
                }
            } else if (const char* at2 = RyStrIStr(word, "ReturnState")) {
                if (std::strlen(at2) >= 12) {
                    Heap::Free(r->returnState);
                    r->returnState = Heap::Dup(at2 + 12);
                }
            } else if (Is(word, "CONDITIONS")) {
                // The nested block consumes its own "}", so this loop goes on reading the
                // reference afterwards. The previous list is put back for whoever was filling it.
                AIConditionList* saved = gAIScriptParser.conditions;
                gAIScriptParser.conditions = &r->conditions;
                AIScript_ParseConditionBlock(p);
                gAIScriptParser.conditions = saved;
            } else if (RyStrIStr(word, "Source")) {
                if (RyStrIStr(word, "Global"))
                    r->sources |= kAIRefGlobal;
                else if (RyStrIStr(word, "Level"))
                    r->sources |= kAIRefLevel;
            }
        }
    }
    if (!r->script) {
        AIScript_FreeConditions(&r->conditions);
        Heap::Free(r->returnState);
        Heap::Free(r);
        return;
    }
    // Naming no source means both. Several Source words add up, because each one only sets its
    // bit.
    if (!r->sources)
        r->sources = kAIRefGlobal | kAIRefLevel;
    Append(gAIScriptParser.references, r);
}

void AIScript_ParamCommand(RyParser* p)
{
    AIScript* script = gAIScriptParser.script;
    if (!p || !script)
        return;
    const int32_t n = RyParGetInt(p);
    if (n < 0 || n >= kAIScriptParams)
        return;
    char word[RY_PAR_BUFFER_BYTES];
    RyParReadWord(p, word, sizeof word);
    // Defining the same slot twice replaces the earlier name, which is released first.
    Heap::Free(script->params[n].name);
    script->params[n].name = Heap::Dup(word);
    script->params[n].defaultValue = RyParGetFloat(p);
}

int32_t AIScript_ExprNameCallback(const char* name, float* value, int32_t* integer)
{
    // Assumes failure until the hook answers. An unresolved name evaluates as 0, and ReadValue
    // reads the flag after the evaluation. The hook gets a null instance here.
    gAIScriptParser.nameLookedUp = 1;
    gAIScriptParser.nameNotResolved = 1;
    float v = 0.0f;
    if (AIHook_GetNamedValue && name) {
        float answer = 0.0f;
        if (AIHook_GetNamedValue(nullptr, gAIScriptParser.script, name, &answer)) {
            v = answer;
            gAIScriptParser.nameNotResolved = 0;
        }
    }
    if (value)
        *value = v;
    if (integer)
        *integer = EdFloatToInt32(v);
    return 0;
}

int32_t AIScript_ParseValue(const char* word, float* value, int32_t* integer)
{
    float v = 0.0f;
    AIScriptInstance* instance = gAIScriptParser.instance;
    // A running instance's script takes precedence over the one being parsed.
    AIScript* script = instance && instance->script ? instance->script : gAIScriptParser.script;
    float answer = 0.0f;
    if (!word) {
        v = 0.0f;
    } else if (Is(word, "Rand")) {
        v = RyRandFloat();
    } else if (Is(word, "false")) {
        v = 0.0f;
    } else if (Is(word, "true")) {
        v = 1.0f;
    } else if (Is(word, "max")) {
        // The hook is asked before the parameters, so its answer wins over a script parameter of
        // the same name.
        v = kFloatMax;
    } else if (AIHook_GetNamedValue && AIHook_GetNamedValue(instance, script, word, &answer)) {
        v = answer;
    } else {
        // Parameters need an instance to hold their values; without one the word is read as a
        // number. An index out of range counts as none, and the word is then tried as a parameter
        // name.
        int32_t n = -1;
        if (instance) {
            n = ParamNumber(word);
            if (n >= kAIScriptParams)
                n = -1;
            if (n < 0)
                n = ParamByName(instance->script, word);
        }
        v = n >= 0 ? instance->params[n] : RyStrToFloat(word);
    }
    if (value)
        *value = v;
    if (integer)
        *integer = EdFloatToInt32(v);
    return 0;
}

void AIScript_FreeConditions(AIConditionList* list)
{
    if (!list)
        return;
    for (AIScriptCondition* c = list->first; c;) {
        // Read before the node is released. The list header itself belongs to the caller and is
        // left empty, ready for reuse.
        AIScriptCondition* next = c->next;
        Heap::Free(c->expression);
        Heap::Free(c->argument);
        Heap::Free(c->gotoTarget);
        Heap::Free(c);
        c = next;
    }
    list->first = list->last = nullptr;
}

void AIScript_FreeReferences(AIScriptReferenceList* list)
{
    if (!list)
        return;
    for (AIScriptReference* r = list->first; r;) {
        AIScriptReference* next = r->next;
        Heap::Free(r->script);
        Heap::Free(r->returnState);
        // The nested conditions live inside the reference, so they must go before it does.
        AIScript_FreeConditions(&r->conditions);
        Heap::Free(r);
        r = next;
    }
    list->first = list->last = nullptr;
}

const AIConditionEntry* AIScript_FindCondition(const char* name)
{
    if (!name)
        return nullptr;
    const AIConditionRegistry& r = gAIConditionTables;
    if (r.count <= 0) {
        // Before the AI system registers anything only the built-in table is known.
        for (const AIConditionEntry* e = gAIDefaultConditionTable; e && e->name; ++e)
            if (Is(e->name, name))
                return e;
        return nullptr;
    }
    // Goes from the newest table to the oldest, so a later registration overrides an earlier entry
    // of the same name: with three tables the order is 2, 1, 0. The count is capped to keep the
    // index inside the array, and a null name ends each table.
    for (int32_t t = (r.count < kAIScriptTables ? r.count : kAIScriptTables) - 1; t >= 0; --t)
        for (const AIConditionEntry* e = r.tables[t]; e && e->name; ++e)
            if (Is(e->name, name))
                return e;
    return nullptr;
}
