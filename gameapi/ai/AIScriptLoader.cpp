/*
 * Builds AIScript records from script text and links them to each other by name.
 * AIScripts_ReadList collects file names, AIScript_ReadFile parses each file through ReadBody, the
 * gotos are resolved, and a level's list then goes through AIScripts_Derive. Binding is a separate
 * step that needs the lists filled, because it looks scripts up by name. The parsing helpers find
 * their target through the globals gAIScriptParser, gAIScriptCurrentActions and gLoader, so the
 * order in which these are set and cleared matters, and one file is parsed inside another only
 * through INCLUDE.
 */
#include "gameapi/ai/AIScriptLoader.h"

#include "gameapi/ai/AIScriptHeap.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rypakfile.h"
#include "ry2api/rycore/rylist.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

int32_t gAIPacksEnabled = 1;
const char* gAIDataRoot = "";

namespace {

constexpr char kTag[] = "AIScriptLoad";
using Heap = AIScriptHeap<kTag>;

// Null on either side is no match. Case is ignored, so a state written as "base" is taken for
// "Base".
bool Is(const char* a, const char* b)
{
    return a && b && RyStrICmp(a, b) == 0;
}

// Copies text into a slot; false (nothing written) when it does not fit.
bool CopyText(char* slot, size_t capacity, const char* text, const char* suffix = "")
{
    const size_t n = std::strlen(text), m = std::strlen(suffix);
    // The 1 is the terminator. A 19-character name with ".scp" needs 19 + 4 + 1 = 24 bytes and
    // just fills the file slot of a list entry.
    if (n + m + 1 > capacity)
        return false;
    std::memcpy(slot, text, n);
    std::memcpy(slot + n, suffix, m + 1);
    return true;
}

// The reader's shared state while files are read (main thread only).
struct LoaderState {
    // One table serves a file and the files it includes: a nested read starts the count at 0 again
    // and overwrites the entries from the front.
    AIScriptConstant constants[kAIMaxConstants];
    int32_t constantCount = 0;
    // Number of INCLUDE reads now in progress; raised and lowered around each nested read, so it
    // is back at 0 between the files of a list.
    int32_t includeDepth = 0;
};
// Files including each other stop here instead of recursing without end.
constexpr int32_t kMaxIncludeDepth = 8;
LoaderState gLoader;

// Opens a file from the pak when it holds the bare name with data, else
// the loose file; the bytes of a pak entry are copied so the parser never
// outlives them.
RyParser* OpenScriptFile(RYPAKFILE** pak, const char* bareName, const char* path, std::vector<char>* copy)
{
    if (pak && RyPakIsOpen(pak)) {
        const uint32_t index = RyPakFindFile(pak, bareName);
        const void* data = nullptr;
        uint32_t size = 0;
        if (index != RY_PAK_NOT_FOUND && RyPakGetFileData(pak, index, &data, &size) && data && size > 0) {
            copy->assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
            // When no parser can be made from the pak entry, control falls through to the loose
            // file. The caller owns the copied bytes and has to close the parser before they go.
            if (RyParser* p = RyParOpenMem(bareName, copy->data(), size))
                return p;
        }
    }
    return RyParOpenFile(path);
}

// "Script=name": the text after the key and one separator.
const char* AfterKey(const char* word, const char* key)
{
    // The key is found anywhere in the word and in any case, and the separator after it is skipped
    // without being checked.
    const char* at = RyStrIStr(word, key);
    if (!at)
        return nullptr;
    const size_t n = std::strlen(key);
    // "Script=" is 7 characters and n + 1 is 7, so an empty name gives null; "Script=basic" is 12
    // long and gives "basic".
    return std::strlen(at) > n + 1 ? at + n + 1 : nullptr;
}

void ReadDerive(RyParser* p, AIScript* script)
{
    char word[RY_PAR_BUFFER_BYTES];
    // The first block that names a base wins. A later block is still read to its closing brace, so
    // that its lines are not taken for commands, but it changes nothing.
    const bool keep = script->baseName != nullptr;
    while (RyParNextLine(p)) {
        bool done = false;
        while (RyParReadWord(p, word, sizeof word)) {
            if (Is(word, "}")) {
                done = true;
                break;
            }
            if (keep)
                continue;
            if (const char* name = AfterKey(word, "Script")) {
                // A second Script in the same block replaces the first, whose text has to be
                // released.
                Heap::Free(script->baseName);
                script->baseName = Heap::Dup(name);
            } else if (RyStrIStr(word, "Source") && RyStrIStr(word, "Level")) {
                // The flag picks the list AIScripts_Derive searches for the base: set for the
                // level's list, clear for the global one.
                script->loadFlags |= kAIScriptBaseInLevel;
            } else if (RyStrIStr(word, "Source") && RyStrIStr(word, "Global")) {
                script->loadFlags &= ~kAIScriptBaseInLevel;
            }
        }
        if (done)
            break;
    }
    // The merge can't happen here, since the base may not have been read yet. The flag leaves it
    // to AIScripts_Derive.
    if (!keep && script->baseName)
        script->loadFlags |= kAIScriptDerivePending;
}

void ReadConst(RyParser* p)
{
    char name[RY_PAR_BUFFER_BYTES];
    if (!RyParReadWord(p, name, sizeof name) || !name[0])
        return;
    const float value = RyParGetFloat(p);
    // Names of 32 characters or more and a 17th constant are dropped.
    if (std::strlen(name) >= sizeof gLoader.constants[0].name || gLoader.constantCount >= kAIMaxConstants)
        return;
    AIScriptConstant& k = gLoader.constants[gLoader.constantCount++];
    // The name is copied without its terminator, so the zeroed record supplies it; the length
    // check above leaves at least one zero byte.
    std::memset(&k, 0, sizeof k);
    std::memcpy(k.name, name, std::strlen(name));
    // The bits of the float are stored as they are, not converted, and a reader has to copy them
    // back the same way.
    std::memcpy(&k.value, &value, sizeof value);
    // The parser sees the table only up to this count, so a constant can be used from the line
    // after its CONST onwards.
    gAIScriptParser.constantCount = gLoader.constantCount;
}

AIScriptState* OpenState(AIScript* script, const char* name)
{
    AIScriptState* s = Heap::Make<AIScriptState>();
    if (!s)
        return nullptr;
    s->name = Heap::Dup(name);
    AIScriptStateList& list = script->body.states;
    // BindScript takes the head of the list as the start state, so the place of Base matters.
    // Walk, base, Rest in the file become base, Walk, Rest in the list.
    if (Is(name, "Base")) {
        // "Base" goes first, wherever it stands in the file.
        RyLinkPrepend(list.first, list.last, s);
    } else {
        RyLinkAppend(list.first, list.last, s);
    }
    return s;
}

void ReadState(RyParser* p, AIScript* script)
{
    char word[RY_PAR_BUFFER_BYTES];
    RyParReadWord(p, word, sizeof word);
    AIScriptState* s = OpenState(script, word);
    if (!s)
        return;
    // This pointer is not reset at the closing brace, so a REFERENCESCRIPT standing between two
    // states goes to the state before it.
    gAIScriptParser.references = &s->references;
    while (RyParNextLine(p)) {
        if (!RyParReadWord(p, word, sizeof word))
            continue;
        if (Is(word, "}"))
            break;
        if (Is(word, "CONDITIONS")) {
            // The block parser gets no state as an argument and finds the list to fill through
            // this global. It is cleared afterwards so that it does not go on pointing into this
            // state.
            gAIScriptParser.conditions = &s->conditions;
            AIScript_ParseConditionBlock(p);
            gAIScriptParser.conditions = nullptr;
        } else if (Is(word, "ACTIONS")) {
            // Same arrangement as for conditions, with the current action list as the target.
            gAIScriptCurrentActions = &s->actions;
            AIScript_ReadActionsBlock(p);
            gAIScriptCurrentActions = nullptr;
        } else if (Is(word, "REFERENCESCRIPT")) {
            AIScript_ReferenceScriptCommand(p);
        }
    }
}

// Reads top-level commands until the file ends. A line whose first word is not known here is
// passed over, and an included file runs through this same function with the same script.
void ReadBody(RyParser* p, AIScript* script, RYPAKFILE** pak, const char* folder)
{
    char word[RY_PAR_BUFFER_BYTES];
    // Before the first STATE references belong to the script itself.
    gAIScriptParser.references = &script->references;
    while (RyParNextLine(p)) {
        if (!RyParReadWord(p, word, sizeof word))
            continue;
        if (Is(word, "STATE")) {
            ReadState(p, script);
        } else if (Is(word, "PARAM")) {
            AIScript_ParamCommand(p);
        } else if (Is(word, "CONST")) {
            ReadConst(p);
        } else if (Is(word, "CONDITIONMACRO")) {
            AIScript_ConditionMacroCommand(p);
        } else if (Is(word, "ACTIONMACRO")) {
            AIScript_ReadActionMacro(p);
        } else if (Is(word, "REFERENCESCRIPT")) {
            AIScript_ReferenceScriptCommand(p);
        } else if (Is(word, "DERIVEFROMSCRIPT")) {
            ReadDerive(p, script);
        } else if (Is(word, "INCLUDE")) {
            // The word buffer is reused for the file name. At depth 8 the line is skipped and
            // reading goes on, so at most nine files are open at once: the listed one and eight
            // nested.
            if (!RyParReadWord(p, word, sizeof word) || gLoader.includeDepth >= kMaxIncludeDepth)
                continue;
            // A non-null script makes AIScript_ReadFile add to this record instead of making a new
            // one.
            AIScript* current = script;
            ++gLoader.includeDepth;
            AIScript_ReadFile(&current, pak, word, folder);
            --gLoader.includeDepth;
            gAIScriptParser.script = script;
            // The included file leaves no reference list behind.
            gAIScriptParser.references = nullptr;
        }
    }
}

AIScriptReference* CopyReference(const AIScriptReference* r)
{
    AIScriptReference* c = Heap::Make<AIScriptReference>();
    if (!c)
        return nullptr;
    // The texts are duplicated so that the copy and the base script can be freed separately. The
    // target and the return state are not carried over here; BindList finds them for the deriving
    // script.
    c->script = Heap::Dup(r->script);
    c->returnState = Heap::Dup(r->returnState);
    c->sources = r->sources;
    AIScript_CopyConditions(&r->conditions, &c->conditions);
    return c;
}

void CopyState(AIScript* script, const AIScriptState* base)
{
    AIScriptState* s = Heap::Make<AIScriptState>();
    if (!s)
        return;
    s->name = Heap::Dup(base->name);
    AIScript_CopyConditions(&base->conditions, &s->conditions);
    AIScript_CopyActions(&base->actions, &s->actions);
    for (const AIScriptReference* r = base->references.first; r; r = r->next)
        if (AIScriptReference* c = CopyReference(r))
            RyLinkAppend(s->references.first, s->references.last, c);
    // Copied states go to the end in the base's order, behind the script's own. That holds for a
    // copied Base too.
    RyLinkAppend(script->body.states.first, script->body.states.last, s);
}

void Merge(AIScript* script, const AIScript* base)
{
    // The script's own states win by name: if it has Base and its base has Base and Chase, only
    // Chase is copied.
    for (const AIScriptState* s = base->body.states.first; s; s = s->next)
        if (!AIScript_FindState(script, s->name))
            CopyState(script, s);
    // Parameters are inherited slot by slot. A slot the script has named itself keeps both its
    // name and its default.
    for (int32_t k = 0; k < kAIScriptParams; ++k)
        if (base->params[k].name && !script->params[k].name) {
            script->params[k].name = Heap::Dup(base->params[k].name);
            script->params[k].defaultValue = base->params[k].defaultValue;
        }
    // Has to follow the copying: copied conditions must jump to this script's states and not the
    // base's, and the script's own gotos may now find a state that has just come in.
    AIScript_ResolveGotos(script);
}

void PrepareConditions(AILevelData* data, AIScript* script, AIConditionList* list, bool keepSet)
{
    // Lives on the stack with only the level data filled in, so a prepare function must not keep
    // the pointer after it returns.
    AISystem system{};
    system.levelData = data;
    for (AIScriptCondition* c = list->first; c; c = c->next) {
        if (!c->entry || !c->entry->prepare)
            continue;
        // Zero stands for "not set up", so a condition whose prepare returned 0 is prepared again
        // even when results are kept.
        if (keepSet && c->setupResult != 0)
            continue;
        c->setupResult = c->entry->prepare(data ? &system : nullptr, c->argument);
        // A linked condition follows its owner: when the owner's result is kept, the linked one is
        // left alone as well.
        if (c->linked && c->linked->entry && c->linked->entry->prepare)
            c->linked->setupResult = c->linked->entry->prepare(data ? &system : nullptr, c->linked->argument);
    }
    (void)script;
}

void BindScript(AILevelData* data, AIScript* script, bool keepSet, bool references)
{
    for (AIScriptState* s = script->body.states.first; s; s = s->next)
        PrepareConditions(data, script, &s->conditions, keepSet);
    script->baseState = AIScript_FindState(script, "Base");
    // The head of the list is Base when the script has a Base of its own. One that came in by
    // derivation stands further back, and then the two pointers differ.
    script->startState = script->body.states.first;
    if (references)
        AIScript_BindReferences(data, script);
}

void BindList(AILevelData* data, AIScript* script, AIScriptReferenceList* list)
{
    const bool keep = data && (data->bindFlags & 4);
    for (AIScriptReference* r = list->first; r;) {
        // Taken before the body runs, because the entry may be freed there.
        AIScriptReference* next = r->next;
        // The 1 asks for the fallback: a name that is not found gives the script called "default"
        // if there is one. With bit 4 of bindFlags set, a target found earlier is kept.
        if (!(keep && r->target))
            r->target = AIScript_Find(data, r->script, 1, r->sources & kAIRefLevel, r->sources & kAIRefGlobal);
        // A reference that leads nowhere or back to its own script is dropped for good, so a later
        // bind will not see it.
        if (!r->target || r->target == script) {
            RyLinkUnlink(list->first, list->last, r);
            // The links are cleared so that the one-entry list below really ends after this entry
            // and its neighbours are not freed with it.
            r->next = r->prev = nullptr;
            AIScriptReferenceList single{r, r};
            AIScript_FreeReferences(&single);
        } else {
            // The return state is looked up in the script that holds the reference, not in the one
            // it refers to.
            r->returnTo = AIScript_FindState(script, r->returnState);
            PrepareConditions(data, script, &r->conditions, false);
        }
        r = next;
    }
}

} // namespace

int32_t AIScript_ReadFile(AIScript** script, RYPAKFILE** pak, const char* fileName, const char* folder)
{
    if (!script || !fileName || !folder)
        return 0;
    char name[kAIMaxPath + 1];
    // Checked before the copy: the buffers hold 127 characters and a terminator.
    if (std::strlen(fileName) > kAIMaxPath)
        return 0;
    std::strcpy(name, fileName);
    // The text before the first ".scp" becomes the script's name, "guard" from "guard.scp", while
    // the file is looked up with its extension.
    char* dot = RyStrIStr(name, ".scp");
    if (!dot)
        return 0;
    char bare[kAIMaxPath + 1];
    std::snprintf(bare, sizeof bare, "%s", fileName);
    *dot = 0;
    char path[kAIMaxPath + 2];
    // The full path has to fit even when the pak holds the file, since it is built before the pak
    // is asked.
    if (std::snprintf(path, sizeof path, "%s\\%s", folder, fileName) > kAIMaxPath)
        return 0;
    std::vector<char> copy;
    RyParser* p = OpenScriptFile(pak, bare, path, &copy);
    if (!p)
        return 0;
    // Only a new record is named, so an included file leaves the name of its includer alone.
    if (!*script) {
        *script = Heap::Make<AIScript>();
        if (!*script) {
            RyParCloseFile(p);
            return 0;
        }
        (*script)->name = Heap::Dup(name);
    }
    AIScriptParserState saved = gAIScriptParser;
    gAIScriptParser.script = *script;
    // Not put back after a nested read. If a file defines near and then includes one that defines
    // far, only far is known after the INCLUDE.
    gLoader.constantCount = 0;
    gAIScriptParser.constants = gLoader.constants;
    gAIScriptParser.constantCount = 0;
    ReadBody(p, *script, pak, folder);
    gAIScriptParser.script = saved.script;
    gAIScriptParser.references = nullptr;
    gAIScriptParser.conditions = nullptr;
    // Must come before the return, as the parser may be reading from the copied bytes, which go
    // out of scope there.
    RyParCloseFile(p);
    return 1;
}

void AIScript_ResolveGotos(AIScript* script)
{
    if (!script)
        return;
    // Works from the stored names every time, so it can be run again after states were added. A
    // name without a state gives null.
    for (AIScriptState* s = script->body.states.first; s; s = s->next)
        for (AIScriptCondition* c = s->conditions.first; c; c = c->next)
            c->gotoState = c->gotoTarget ? AIScript_FindState(script, c->gotoTarget) : nullptr;
}

void AIScripts_ReadList(RYPAKFILE** pak, const char* folder, AILevelData* data)
{
    if (!folder)
        return;
    char path[kAIMaxPath + 2];
    if (std::snprintf(path, sizeof path, "%s\\script.txt", folder) > kAIMaxPath)
        return;
    std::vector<char> copy;
    RyParser* p = OpenScriptFile(pak, "script.txt", path, &copy);
    if (!p)
        return;
    struct Entry {
        char file[24];
        char folder[kAIMaxPath + 1];
        bool own;
    };
    // The whole list is gathered and its parser closed before the first script file is opened.
    std::vector<Entry> entries;
    char word[RY_PAR_BUFFER_BYTES];
    while (RyParNextLine(p)) {
        if (!RyParReadWord(p, word, sizeof word) || !word[0])
            continue;
        // Only accepted entries count towards the limit; a line dropped for its length takes no
        // place.
        if (int32_t(entries.size()) >= kAIListMaxScripts || std::strlen(word) > kAIListMaxName)
            continue;
        Entry e{};
        if (!CopyText(e.file, sizeof e.file, word, ".scp") || !CopyText(e.folder, sizeof e.folder, folder))
            continue;
        // The folder matters for loose files only. The pak is searched by bare file name, so an
        // entry there wins over the folder given here.
        if (RyParReadWord(p, word, sizeof word) && RyStrNICmp(word, "path=", 5) == 0) {
            // A folder over 127 characters drops the line.
            if (!CopyText(e.folder, sizeof e.folder, word + 5))
                continue;
            e.own = true;
        }
        entries.push_back(e);
    }
    RyParCloseFile(p);
    AIScriptList* list = data ? &data->scripts : &gAIGlobalScripts;
    for (const Entry& e : entries) {
        // Starts as null for each entry so that a new record is made; it stays null when the file
        // can't be opened, and the entry is skipped.
        AIScript* script = nullptr;
        AIScript_ReadFile(&script, pak, e.file, e.folder);
        if (!script)
            continue;
        AIScript_ResolveGotos(script);
        RyLinkAppend(list->first, list->last, script);
        script->loadFlags = (script->loadFlags & ~kAIScriptOwnPath) | (e.own ? kAIScriptOwnPath : 0);
        script->work = 0;
        if (data)
            script->loadFlags |= kAIScriptLevel;
    }
    // Runs after the whole list is read, since a script may derive from one listed after it. The
    // global list gets no such pass.
    if (data)
        AIScripts_Derive(data);
}

void AIScripts_Derive(AILevelData* data)
{
    if (!data)
        return;
    // A base that is itself pending must be merged first. With A from B, B from C and the order A,
    // B, C, the first pass puts C into B and leaves A waiting; the second puts B, with C's states,
    // into A.
    for (;;) {
        bool progress = false, pending = false;
        for (AIScript* s = data->scripts.first; s; s = s->next) {
            if (!(s->loadFlags & kAIScriptDerivePending) || !s->baseName)
                continue;
            const bool level = (s->loadFlags & kAIScriptBaseInLevel) != 0;
            // The 0 turns the fallback off, so a missing base gives null and not the script called
            // "default".
            AIScript* base = AIScript_Find(data, s->baseName, 0, level, !level);
            if (base && base != s && (base->loadFlags & kAIScriptDerivePending)) {
                pending = true;
                continue;
            }
            if (base && base != s)
                Merge(s, base);
            // Cleared also when no base was found or the script names itself; it then stays as it
            // was read, and scripts waiting for it can go on.
            s->loadFlags &= ~kAIScriptDerivePending;
            progress = true;
        }
        if (!pending)
            return;
        if (!progress) {
            // A cycle: nothing more can resolve, so its scripts stay underived.
            for (AIScript* s = data->scripts.first; s; s = s->next)
                s->loadFlags &= ~kAIScriptDerivePending;
            return;
        }
    }
}

// Does not unlink the record. A caller that walks a list has to read the next pointer first and
// reset the list afterwards.
void AIScript_Free(AIScript* script)
{
    if (!script)
        return;
    AIScript_FreeActions(script);
    for (AIConditionMacro* m = script->macros.first; m;) {
        AIConditionMacro* next = m->next;
        Heap::Free(m->name);
        AIScript_FreeConditions(&m->conditions);
        Heap::Free(m);
        m = next;
    }
    AIScript_FreeReferences(&script->references);
    for (AIScriptParam& param : script->params)
        Heap::Free(param.name);
    Heap::Free(script->name);
    Heap::Free(script->baseName);
    Heap::Free(script);
}

void AILevelData_FreeScripts(AILevelData* data)
{
    if (!data)
        return;
    for (AIScript* s = data->scripts.first; s;) {
        AIScript* next = s->next;
        AIScript_Free(s);
        s = next;
    }
    // The records are gone, so the list must not keep pointing at them; a second call then finds
    // nothing to free.
    data->scripts = {nullptr, nullptr};
}

void AIScript_BindReferences(AILevelData* data, AIScript* script)
{
    if (!script)
        return;
    BindList(data, script, &script->references);
    for (AIScriptState* s = script->body.states.first; s; s = s->next)
        BindList(data, script, &s->references);
}

void AIScript_BindAll(AILevelData* data)
{
    if (data)
        for (AIScript* s = data->scripts.first; s; s = s->next)
            BindScript(data, s, false, true);
    const bool keep = data && (data->bindFlags & 4);
    // Without level data the global scripts still get their conditions and states set, but their
    // references stay unbound.
    for (AIScript* s = gAIGlobalScripts.first; s; s = s->next)
        BindScript(data, s, keep, data != nullptr);
}

namespace {

// A pack read whole into a 32-aligned buffer of its own; null (and no
// buffer) when there is none, it is empty or the pak reader refuses it.
RYPAKFILE* OpenPack(const char* path, uint8_t** buffer)
{
    *buffer = nullptr;
    if (!gAIPacksEnabled)
        return nullptr;
    const int64_t size = RyFilePathSize(path);
    // The upper bound also keeps size + 32 within the 32-bit size passed to the allocator.
    if (size <= 0 || size >= 0x40000000)
        return nullptr;
    *buffer = static_cast<uint8_t*>(RyMemAlloc(0, uint32_t(size + 32), 32, kTag));
    if (!*buffer)
        return nullptr;
    // A separate cursor is handed over by address, so the start of the buffer stays known for
    // freeing.
    uint8_t* cursor = *buffer;
    // Once allocated, the buffer belongs to the caller even when this returns null, and ClosePack
    // frees it in either case.
    return RyPakLoadStatic(path, &cursor, *buffer + size + 32, 32, nullptr, 0);
}

void ClosePack(RYPAKFILE** pak, uint8_t* buffer)
{
    // The pack was opened inside the buffer, so it is released before that memory goes.
    if (*pak)
        RyPakRelease(pak);
    if (buffer)
        RyMemFree(0, buffer);
}

} // namespace

void AIScripts_LoadGlobal(const char* folder, AILevelData* data)
{
    if (!folder)
        return;
    char path[kAIMaxPath + 2];
    uint8_t* buffer = nullptr;
    RYPAKFILE* pak = nullptr;
    // A path that is too long only rules out the pack; the loose files are still tried.
    if (std::snprintf(path, sizeof path, "%s\\ai.pak", folder) <= kAIMaxPath)
        pak = OpenPack(path, &buffer);
    AIScripts_ReadList(pak ? &pak : nullptr, folder, data);
    // The pack can go as soon as the list is read, because OpenScriptFile gave the parsers copies
    // of its data.
    ClosePack(&pak, buffer);
}

AILevelData* AILevelData_Load(void*, const char* folder, const char*, const char* aiFolder, const char*,
                              LevelContainer* container, void* editorData)
{
    RYPAKFILE* pak = nullptr;
    uint8_t* buffer = nullptr;
    char path[kAIMaxPath + 2];
    const char* root = gAIDataRoot ? gAIDataRoot : "";
    // With an empty root, "lv" and "ai" give "Levels\lv\ai\ai.pak". A null folder leaves the
    // record without scripts but still returns it.
    if (folder && aiFolder &&
        std::snprintf(path, sizeof path, "%sLevels\\%s\\%s\\ai.pak", root, folder, aiFolder) <= kAIMaxPath)
        pak = OpenPack(path, &buffer);
    AILevelData* data = new (std::nothrow) AILevelData();
    if (data) {
        data->container = container;
        data->world = container ? container->aiManager : nullptr;
        if (data->world) {
            // The manager points back at the record from here on, which is why AILevelData_Free
            // has to clear it.
            data->world->levelAIRecord = data;
            (void)editorData;
        }
        char scripts[kAIMaxPath + 2];
        if (folder && aiFolder &&
            std::snprintf(scripts, sizeof scripts, "%sLevels\\%s\\%s", root, folder, aiFolder) <= kAIMaxPath)
            AIScripts_ReadList(pak ? &pak : nullptr, scripts, data);
    }
    ClosePack(&pak, buffer);
    return data;
}

AILevelData* AILevelData_LoadForLevel(void* scene, const char* folder, const char* levelName, const char* aiFolder,
                                      LevelContainer* container, void* editorData)
{
    return AILevelData_Load(scene, folder, levelName, aiFolder, folder, container, editorData);
}

void AILevelData_Free(AILevelData* data)
{
    if (!data)
        return;
    AILevelData_FreeScripts(data);
    // Cleared only if it still points here, so that freeing an old record does not cut off one
    // that has taken its place.
    if (data->world && data->world->levelAIRecord == data)
        data->world->levelAIRecord = nullptr;
    delete data;
}
