/*
 * Runs a linked list of parsed statements against a PreInterpretorState, writing text to the
 * current output and collecting declared variables with their use counts. PreInterpretorExecute
 * sets the output and starts Walk, which handles one statement after another and recurses into the
 * chosen branch of a conditional. Evaluation, defines, built-in text and fault reports go through
 * the hooks in s->ops, several of which may be null. Statements act in list order on shared state,
 * so a declaration has to run before the uses that should count towards it.
 */
#include "ry2api/rycore/rypreinterp.h"

#include "ry2api/rycore/rycheck.h"

#include <cstring>

namespace {

const char* FaultText(PreInterpretorFault fault)
{
    switch (fault) {
    case PreInterpretorFault::VariableLimit: return "variablesCount < MAX_VARIABLES";
    case PreInterpretorFault::BumpFull: return "bump area has room";
    case PreInterpretorFault::UnresolvedName: return "variable name resolves through the symbols";
    case PreInterpretorFault::OutputFull: return "raw text fits the output buffer";
    }
    return "pre-interpreter fault";
}

// Only reports: it returns to the caller, which then gives up its own statement while the walk
// goes on with the next.
void Fault(PreInterpretorState* s, PreInterpretorFault fault)
{
    if (s->ops->fault)
        s->ops->fault(s, fault);
    else
        RyReportCheck(__FILE__, __LINE__, FaultText(fault));
}

// An append hook replaces the buffer's own Append completely, so it is then responsible for
// storing the bytes.
void Put(PreInterpretorState* s, StringBuffer* out, const char* bytes, size_t count)
{
    if (s->ops->append)
        s->ops->append(s, out, bytes, count);
    else
        out->Append(bytes, count);
}

void Put(PreInterpretorState* s, StringBuffer* out, const char* text)
{
    if (text)
        Put(s, out, text, std::strlen(text));
}

// Types outside the table, and all types when there is no table, share otherRank.
int32_t RankOf(const PreInterpretorState* s, int32_t type)
{
    const PreInterpretorOps* ops = s->ops;
    if (!ops->typeRanks || type < 0 || type >= ops->typeRankCount)
        return ops->otherRank;
    return ops->typeRanks[type];
}

PreInterpretorVariable* FindVariable(PreInterpretorState* s, const char* name, bool (*match)(int32_t, int32_t),
                                     int32_t kind)
{
    for (int32_t i = 0; i < s->variablesCount; ++i) {
        PreInterpretorVariable* v = s->variables[i];
        if (match(v->kind, kind) && std::strcmp(v->name, name) == 0)
            return v;
    }
    return nullptr;
}

bool SameKind(int32_t a, int32_t b)
{
    return a == b;
}

// Has the signature of SameKind so FindVariable can take either, but ignores the wanted kind. Both
// bits are needed: 0x4020 matches, 0x0020 does not.
bool SharedUniformKind(int32_t a, int32_t)
{
    return (a & 0x4000) && (a & 0x20);
}

void Declare(PreInterpretorState* s, const PreInterpretorDeclare* st)
{
    // The first declaration of a name and kind wins; a repeat is dropped without a fault. The same
    // name with another kind makes a separate variable.
    if (!st->name || FindVariable(s, st->name, SameKind, st->kind))
        return;
    if (s->variablesCount >= MAX_VARIABLES) {
        Fault(s, PreInterpretorFault::VariableLimit);
        return;
    }
    // Pool slots are handed out in order of declaration, while the variables array is sorted by
    // rank, so an index into one is no index into the other.
    PreInterpretorVariable* v = s->variablePool
                                    ? &s->variablePool[s->variablesCount]
                                    : (PreInterpretorVariable*)PreInterpretorBumpAlloc(s, sizeof(PreInterpretorVariable), 16);
    const char* name = v ? PreInterpretorBumpCopy(s, st->name) : nullptr;
    const char* semanticText = name && st->semanticText ? PreInterpretorBumpCopy(s, st->semanticText) : nullptr;
    if (!v || !name || (st->semanticText && !semanticText)) {
        Fault(s, PreInterpretorFault::BumpFull);
        return;
    }
    *v = {st->kind,         st->declType,       st->arraySize,     name, st->semanticId,
          semanticText,     st->vertexRegister, st->pixelRegister, 0,    s->pass};
    int32_t rank = RankOf(s, v->type);
    // Keeps the array in descending rank, with equal ranks in order of declaration. With ranks 5,
    // 3, 3 a new 4 goes to index 1 and moves two pointers up, while a new 3 goes to the end.
    int32_t at = 0;
    while (at < s->variablesCount && RankOf(s, s->variables[at]->type) >= rank)
        ++at;
    std::memmove(&s->variables[at + 1], &s->variables[at], (size_t)(s->variablesCount - at) * sizeof(void*));
    s->variables[at] = v;
    ++s->variablesCount;
}

void Use(PreInterpretorState* s, const PreInterpretorUse* st)
{
    const char* name = st->name;
    if (!name)
        return;
    // Each round replaces the name by the value of the symbol it names. With two indirections, A
    // whose value is B, whose value is C, ends in a lookup of the variable C.
    for (int32_t i = 0; i < st->indirections; ++i) {
        const PreInterpretorSymbol* sym = PreInterpretorFindSymbol(s, name);
        if (!sym || !sym->value) {
            Fault(s, PreInterpretorFault::UnresolvedName);
            return;
        }
        name = sym->value;
    }
    // The exact kind is tried first, then 0x1020, then 0x2020, and for kinds with bit 0x20 finally
    // any variable that SharedUniformKind accepts. A name that matches nothing is ignored without
    // a fault.
    PreInterpretorVariable* v = FindVariable(s, name, SameKind, st->kind);
    if (!v)
        v = FindVariable(s, name, SameKind, 0x1020);
    if (!v)
        v = FindVariable(s, name, SameKind, 0x2020);
    if (!v && (st->kind & 0x20))
        v = FindVariable(s, name, SharedUniformKind, 0);
    if (!v)
        return;
    ++v->useCount;
    if (s->ops->variableSymbol && s->ops->define)
        if (const char* symbol = s->ops->variableSymbol(s, v))
            s->ops->define(s, symbol, nullptr, 0);
}

bool IsBuiltinKind(int32_t kind)
{
    return (kind & 0x20) || kind == 0x2010 || kind == 0x3008 || kind == 0x2002 || kind == 0x1004;
}

// Recursion depth follows the nesting of conditionals, not the length of the list.
void Walk(PreInterpretorState* s, PreInterpretorStatement* st)
{
    StringBuffer* out = s->output;
    for (; st; st = st->next) {
        switch (st->type) {
        case PreInterpretorStatement::Conditional: {
            const auto* c = static_cast<const PreInterpretorConditional*>(st);
            int32_t truth = 0;
            // A missing evaluator or any result other than 1 counts as false, so the falseList
            // runs in that case too.
            bool ok = s->ops->evaluate && s->ops->evaluate(s, c->condition, &truth) == 1;
            if (ok && truth)
                Walk(s, c->trueList);
            else if (c->falseList)
                Walk(s, c->falseList);
            break;
        }
        case PreInterpretorStatement::Define: {
            const auto* d = static_cast<const PreInterpretorDefine*>(st);
            // The hook runs even while defines are hidden; hideDefines holds back only the text.
            if (s->ops->define)
                s->ops->define(s, d->name, d->value, 0);
            if (!s->hideDefines && out) {
                Put(s, out, "#define ");
                Put(s, out, d->name);
                Put(s, out, " ");
                Put(s, out, d->value);
                Put(s, out, "\r\n");
            }
            break;
        }
        case PreInterpretorStatement::Undefine:
            if (out) {
                Put(s, out, "#undef ");
                Put(s, out, static_cast<const PreInterpretorUndefine*>(st)->name);
                Put(s, out, "\r\n");
            }
            break;
        case PreInterpretorStatement::Declare: Declare(s, static_cast<const PreInterpretorDeclare*>(st)); break;
        case PreInterpretorStatement::Use: Use(s, static_cast<const PreInterpretorUse*>(st)); break;
        case PreInterpretorStatement::OutputSwitch:
            // The setting lives in the state, so a switch inside a conditional branch stays in
            // force after the branch ends.
            s->hideDefines = static_cast<const PreInterpretorOutputSwitch*>(st)->flag == 0;
            break;
        case PreInterpretorStatement::Builtin: {
            const int32_t kind = static_cast<const PreInterpretorBuiltin*>(st)->kind;
            if (out && s->ops->writeBuiltin && IsBuiltinKind(kind))
                s->ops->writeBuiltin(s, kind, out);
            break;
        }
        case PreInterpretorStatement::Raw: {
            const auto* r = static_cast<const PreInterpretorRaw*>(st);
            if (out && r->text && r->length > 0) {
                // Applies only when the buffer's own Append is used and it has no memoryOwner.
                // Text that does not fit is dropped whole, and the sum is made in 64 bits so that
                // it cannot overflow.
                if (!s->ops->append && !out->memoryOwner && (int64_t)out->length + r->length > out->capacity) {
                    Fault(s, PreInterpretorFault::OutputFull);
                    break;
                }
                Put(s, out, r->text, (size_t)r->length);
            }
            break;
        }
        default: break;
        }
    }
}

} // namespace

// The alignment must be a power of two for the mask to work. With bump at 0x1003 and alignment 16
// the block starts at 0x1010. On failure it returns null and leaves bump where it was.
void* PreInterpretorBumpAlloc(PreInterpretorState* s, uint32_t size, uint32_t alignment)
{
    if (!s->bump)
        return nullptr;
    if (alignment < 1)
        alignment = 1;
    if (alignment > 16)
        alignment = 16;
    uintptr_t at = ((uintptr_t)s->bump + alignment - 1) & ~(uintptr_t)(alignment - 1);
    // Compares the room left with size instead of adding size to the address, which could wrap
    // around.
    if (at > (uintptr_t)s->bumpEnd || (uintptr_t)s->bumpEnd - at < size)
        return nullptr;
    s->bump = (uint8_t*)(at + size);
    return (void*)at;
}

char* PreInterpretorBumpCopy(PreInterpretorState* s, const char* text)
{
    if (!text)
        return nullptr;
    size_t n = std::strlen(text) + 1;
    if (n > UINT32_MAX)
        return nullptr;
    // Aligns to the length rounded up to a power of two, at most 16: "abc" takes 4 bytes with its
    // terminator and is aligned to 4, a text of 6 bytes to 8.
    uint32_t alignment = 1;
    while (alignment < n && alignment < 16)
        alignment <<= 1;
    char* copy = (char*)PreInterpretorBumpAlloc(s, (uint32_t)n, alignment);
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

// The first entry with the name wins, and entries without a name are skipped. The search stays
// within MAX_SYMBOLS even if symbolsCount is larger.
const PreInterpretorSymbol* PreInterpretorFindSymbol(const PreInterpretorState* s, const char* name)
{
    for (int32_t i = 0; i < s->symbolsCount && i < MAX_SYMBOLS; ++i)
        if (s->symbols[i].name && std::strcmp(s->symbols[i].name, name) == 0)
            return &s->symbols[i];
    return nullptr;
}

// The previous output is put back at the end, so a hook may run another list into a different
// buffer during a walk. With a null output no text is written, but declarations, uses and defines
// still take effect.
void PreInterpretorExecute(PreInterpretorState* state, PreInterpretorStatement* first, StringBuffer* output)
{
    StringBuffer* saved = state->output;
    state->output = output;
    Walk(state, first);
    state->output = saved;
}
