/*
 * Turns the text of action blocks and action macros into linked lists of heap records, and copies
 * or frees those lists. The block reader takes its script and platform state from gAIScriptParser
 * and appends to the list gAIScriptCurrentActions points to, so a caller sets that pointer first
 * and clears it afterwards. A DoMacro line copies the macro's records as they stand at that
 * moment, so a macro must be defined above its use. Records own their parameter strings but only
 * point at their command table entry, which must stay in place while they are used.
 */
#include "gameapi/ai/AIScriptActions.h"

#include "gameapi/ai/AIScriptHeap.h"
#include "platform/foundation/system/CDebugLog.h"
#include "ry2api/rycore/rylist.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

// While this is null a block is still read up to its closing brace, which keeps the parser in
// step, but its lines store nothing.
AIScriptActionList* gAIScriptCurrentActions = nullptr;

namespace {

// A named array because a string literal cannot be a template argument; the same tag also goes to
// the direct allocations and string copies below.
constexpr char kTag[] = "AIScriptAction";
using Heap = AIScriptHeap<kTag>;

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

// Relies on paramCount covering just the strings really made. Clearing both fields lets a later
// call return at once.
void FreeParams(AIScriptAction* a)
{
    if (!a->params)
        return;
    for (int32_t i = 0; i < a->paramCount; ++i)
        Heap::Free(a->params[i]);
    Heap::Free(a->params);
    a->params = nullptr;
    a->paramCount = 0;
}

// Stores heap copies of the collected words; on a failed allocation the
// action keeps no parameters.
void StoreParams(AIScriptAction* a, char (*words)[kAIActionParamBytes], int32_t count)
{
    if (count <= 0)
        return;
    a->params = static_cast<char**>(RyMemAlloc(0, uint32_t(sizeof(char*) * size_t(count)), alignof(char*), kTag));
    if (!a->params)
        return;
    for (int32_t i = 0; i < count; ++i) {
        a->params[i] = RyStrDup(0, words[i], kTag);
        if (!a->params[i]) {
            // Only the first i copies exist. If the third copy fails, i is 2, so strings 0 and 1
            // are freed and then the array.
            a->paramCount = i;
            FreeParams(a);
            return;
        }
    }
    a->paramCount = count;
}

// Returns the first macro of that name in definition order, ignoring case, so a later macro with
// the same name is not reached.
AIScriptActionMacro* FindMacro(AIScript* script, const char* name)
{
    if (!script)
        return nullptr;
    for (AIScriptActionMacro* m = AIScript_Body(script)->actionMacros.first; m; m = m->next)
        if (m->name && Is(m->name, name))
            return m;
    return nullptr;
}

// Case-insensitive search for "state" in text.
const char* FindState(const char* text)
{
    static const char kWord[] = "state";
    for (const char* s = text; *s; ++s) {
        size_t i = 0;
        // The s[i] test stops at the terminator when fewer than five characters are left. The cast
        // keeps negative char values out of tolower, where they are undefined.
        while (i < 5 && s[i] && std::tolower(static_cast<unsigned char>(s[i])) == kWord[i])
            ++i;
        if (i == 5)
            return s;
    }
    return nullptr;
}

} // namespace

AIScriptState* AIScript_AddState(AIScript* script, const char* name)
{
    // The new state belongs to the script and is released by AIScript_FreeActions; the caller must
    // not free the returned pointer.
    if (!script)
        return nullptr;
    AIScriptState* s = Heap::MakeZeroed<AIScriptState>();
    if (!s)
        return nullptr;
    s->name = name ? RyStrDup(0, name, kTag) : nullptr;
    Append(&AIScript_Body(script)->states, s);
    return s;
}

void AIScript_FreeActionList(AIScriptActionList* list)
{
    if (!list)
        return;
    for (AIScriptAction* a = list->first; a;) {
        // The link is read before the record holding it is freed. The list header itself is not
        // freed, since it is embedded in a state or macro or held by the caller; it ends up empty
        // and can be filled again.
        AIScriptAction* next = a->next;
        FreeParams(a);
        Heap::Free(a);
        a = next;
    }
    list->first = list->last = nullptr;
}

void AIActionMacro_Free(AIScriptActionMacro* macro)
{
    if (!macro)
        return;
    Heap::Free(macro->name);
    macro->name = nullptr;
    AIScript_FreeActionList(&macro->actions);
}

void AIScript_FreeActions(AIScript* script)
{
    if (!script)
        return;
    // Frees only what hangs off the body; the script record stays the caller's. Each state's three
    // lists go before the state that holds their heads, and the final reset leaves no pointers to
    // freed records in the body.
    AIScriptBody& body = script->body;
    for (AIScriptState* s = body.states.first; s;) {
        AIScriptState* next = s->next;
        AIScript_FreeActionList(&s->actions);
        AIScript_FreeConditions(&s->conditions);
        AIScript_FreeReferences(&s->references);
        Heap::Free(s->name);
        Heap::Free(s);
        s = next;
    }
    for (AIScriptActionMacro* m = body.actionMacros.first; m;) {
        AIScriptActionMacro* next = m->next;
        AIActionMacro_Free(m);
        Heap::Free(m);
        m = next;
    }
    body = AIScriptBody{};
}

void AIScript_ReportError(void* context, char** args, int32_t count, const char* culprit, const char* message)
{
    // The context is cast unchecked, so a caller must pass an AIScriptInstance or null.
    const auto* instance = static_cast<const AIScriptInstance*>(context);
    const AIScript* script = instance ? instance->script : nullptr;
    std::string words;
    for (int32_t i = 0; args && i < count; ++i)
        if (args[i])
            words += (words.empty() ? "" : " ") + std::string(args[i]);
    // For a script "Guard", message "no state", culprit "Nowhere" and the words "Go" and
    // "Nowhere", the line reads "script Guard: no state Nowhere (Go Nowhere)". An absent script
    // name prints as "?", and an absent culprit drops its leading space too.
    CDebugLog::GetInstance()->Log("AI", kLogWarning, "script %s: %s%s%s (%s)",
                                  script && script->name ? script->name : "?", message ? message : "",
                                  culprit && *culprit ? " " : "", culprit ? culprit : "", words.c_str());
}

const AIScriptCommand* AIScript_FindAction(const char* name)
{
    if (!name)
        return nullptr;
    const int32_t count = gAIActionTables.count < kAIScriptTables ? gAIActionTables.count : kAIScriptTables;
    // Walking down from the highest index lets a later table override a command of an earlier one.
    // An empty table slot is skipped.
    for (int32_t t = count - 1; t >= 0; --t) {
        const AIScriptCommand* table = gAIActionTables.tables[t];
        for (int32_t i = 0; table && table[i].name; ++i)
            if (Is(table[i].name, name))
                return &table[i];
    }
    return nullptr;
}

void AIScript_CopyActions(const AIScriptActionList* source, AIScriptActionList* destination)
{
    if (!source || !destination)
        return;
    // The end as it was: copying a list onto its own end must stop.
    const AIScriptAction* end = source->last;
    for (const AIScriptAction* s = source->first; s; s = s->next) {
        AIScriptAction* a = Heap::MakeZeroed<AIScriptAction>();
        if (!a)
            return;
        // The copy shares the table entry, while the parameter strings are duplicated so that each
        // list can be freed on its own.
        a->entry = s->entry;
        if (s->params && s->paramCount > 0) {
            a->params = static_cast<char**>(
                RyMemAlloc(0, uint32_t(sizeof(char*) * size_t(s->paramCount)), alignof(char*), kTag));
            if (a->params) {
                int32_t made = 0;
                for (; made < s->paramCount; ++made) {
                    a->params[made] = RyStrDup(0, s->params[made] ? s->params[made] : "", kTag);
                    if (!a->params[made])
                        break;
                }
                // Set before the check because FreeParams frees by this count. After a failed
                // string the action is still appended, without parameters.
                a->paramCount = made;
                if (made < s->paramCount)
                    FreeParams(a);
            }
        }
        Append(destination, a);
        if (s == end)
            break;
    }
}

int32_t AIScript_ReadActionsBlock(RyParser* p)
{
    if (!p)
        return 0;
    char word[RY_PAR_BUFFER_BYTES];
    // Static, so the 32 * 256 = 8192 bytes stay off the stack. The contents last for one action
    // only: StoreParams copies them before the next line is read.
    static char words[kAIActionMaxParams][kAIActionParamBytes];
    while (RyParNextLine(p)) {
        if (!RyParReadWord(p, word, sizeof word))
            continue;
        // Tested before the platform check, so a closing brace ends the block even inside a
        // skipped section.
        if (Is(word, "}"))
            break;
        if (Is(word, "{"))
            continue; // the block's opening brace
        // Comes before macro and command lookup, so a skipped line neither copies a macro nor logs
        // an unknown command.
        if (AIScript_SkipsPlatformLine(p, word))
            continue;
        if (Is(word, "DoMacro")) {
            RyParReadWord(p, word, sizeof word);
            AIScriptActionMacro* macro = FindMacro(gAIScriptParser.script, word);
            // A macro naming itself while its block is read copies nothing.
            if (macro && gAIScriptCurrentActions && &macro->actions != gAIScriptCurrentActions)
                AIScript_CopyActions(&macro->actions, gAIScriptCurrentActions);
            continue;
        }
        const AIScriptCommand* entry = AIScript_FindAction(word);
        if (!entry) {
            // The line is refused: a creature whose state has nothing else to do stands.
            const AIScript* script = gAIScriptParser.script;
            CDebugLog::GetInstance()->Log("AI", kLogWarning, "script %s: unknown command %s refused",
                                          script && script->name ? script->name : "?", word);
            continue;
        }
        if (!gAIScriptCurrentActions)
            continue;
        AIScriptAction* action = Heap::MakeZeroed<AIScriptAction>();
        if (!action)
            continue;
        // Linked before its parameters are read, so the action stays in the list even if storing
        // them fails.
        Append(gAIScriptCurrentActions, action);
        action->entry = entry;

        // The count runs on across continued lines, so the 32-word limit holds for the whole
        // action. Every word of a continued line is a parameter, even one that would be a command
        // or a brace at the start of a line.
        int32_t count = 0;
        char param[RY_PAR_BUFFER_BYTES];
        bool more = true;
        while (more) {
            more = false;
            while (RyParReadWord(p, param, sizeof param)) {
                if (std::strcmp(param, "\\") == 0) {
                    // The rest of this line is dropped; the action goes on with the next line.
                    if (RyParNextLine(p))
                        more = true;
                    break;
                }
                // Surplus words are still read, so a continuation mark after the 32nd parameter is
                // honoured.
                if (count < kAIActionMaxParams) {
                    // Words longer than a parameter are cut.
                    const size_t n = std::min(std::strlen(param), size_t(kAIActionParamBytes - 1));
                    std::memcpy(words[count], param, n);
                    words[count][n] = 0;
                    ++count;
                }
            }
        }
        StoreParams(action, words, count);
    }
    return 0;
}

int32_t AIScript_ReadActionMacro(RyParser* p)
{
    if (!p)
        return 0;
    char word[RY_PAR_BUFFER_BYTES];
    // Expects the parser just past the ACTIONMACRO keyword. Without a name or a current script it
    // returns with the block's lines unread.
    if (!RyParReadWord(p, word, sizeof word) || !word[0] || !gAIScriptParser.script)
        return 0;
    AIScriptActionMacro* macro = Heap::MakeZeroed<AIScriptActionMacro>();
    if (!macro)
        return 0;
    macro->name = RyStrDup(0, word, kTag);
    // Linked before its block is read, so a DoMacro inside the block can already find this macro;
    // the address check in AIScript_ReadActionsBlock keeps it from copying itself.
    Append(&AIScript_Body(gAIScriptParser.script)->actionMacros, macro);
    gAIScriptCurrentActions = &macro->actions;
    AIScript_ReadActionsBlock(p);
    gAIScriptCurrentActions = nullptr;
    return 0;
}

int32_t AIAction_SetReturnToState(void*, AIScriptInstance* instance, void*, char** params, int32_t count, int32_t run)
{
    if (!run || !instance)
        return 1;
    // Without a state parameter the script returns to the state it is in now.
    AIScriptState* result = instance->state;
    AIScriptBody* body = instance->script ? AIScript_Body(instance->script) : nullptr;
    for (int32_t i = 0; params && i < count; ++i) {
        const char* at = params[i] ? FindState(params[i]) : nullptr;
        if (!at)
            continue;
        // Each state parameter discards the earlier result, so the last one decides: "state=Chase"
        // followed by an unknown state name leaves null.
        result = nullptr;
        // "state" and one separator, then the name; nothing after "state" names no state.
        if (std::strlen(at) < 6)
            continue;
        // Skips five letters and any one separator: "nextstate:Chase" is found at "state:Chase",
        // and six characters on is "Chase".
        const char* name = at + 6;
        for (AIScriptState* s = body ? body->states.first : nullptr; s; s = s->next)
            if (s->name && Is(s->name, name)) {
                result = s;
                break;
            }
    }
    instance->returnState = result;
    return 1;
}
