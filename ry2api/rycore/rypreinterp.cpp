#include "ry2api/rycore/rypreinterp.h"

#include "ry2api/rycore/rycheck.h"

#include <cstring>

namespace {

const char* BumpCopy(PreInterpretorState* s, const char* text)
{
    if (!text)
        return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = (char*)PreInterpretorBumpAlloc(s, (uint32_t)n, 1);
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

int32_t RankOf(const PreInterpretorState* s, int32_t type)
{
    const PreInterpretorOps* ops = s->ops;
    if (!ops->typeRanks || type < 0 || type >= ops->typeRankCount)
        return 0;
    return ops->typeRanks[type];
}

PreInterpretorVariable* FindVariable(PreInterpretorState* s, const char* name, bool (*match)(int32_t, int32_t),
                                     int32_t varClass)
{
    for (int32_t i = 0; i < s->variableCount; ++i) {
        PreInterpretorVariable* v = s->variables[i];
        if (match(v->varClass, varClass) && std::strcmp(v->name, name) == 0)
            return v;
    }
    return nullptr;
}

bool SameClass(int32_t a, int32_t b)
{
    return a == b;
}

bool CombinedClass(int32_t a, int32_t)
{
    return (a & 0x4000) && (a & 0x20);
}

void Declare(PreInterpretorState* s, const PreInterpretorStatement* st)
{
    if (!st->name || FindVariable(s, st->name, SameClass, st->varClass))
        return;
    if (s->variableCount >= MAX_VARIABLES) {
        RyReportCheck(__FILE__, __LINE__, "variableCount < MAX_VARIABLES");
        return;
    }
    auto* v = (PreInterpretorVariable*)PreInterpretorBumpAlloc(s, sizeof(PreInterpretorVariable), 16);
    const char* name = BumpCopy(s, st->name);
    const char* text2 = st->text2 ? BumpCopy(s, st->text2) : nullptr;
    if (!v || !name || (st->text2 && !text2)) {
        RyReportCheck(__FILE__, __LINE__, "bump area has room");
        return;
    }
    *v = {st->varClass, st->type, st->word3, name, st->word5, text2, {st->words[0], st->words[1]}, 0, s->pass};
    int32_t rank = RankOf(s, v->type);
    int32_t at = 0;
    while (at < s->variableCount && RankOf(s, s->variables[at]->type) >= rank)
        ++at;
    std::memmove(&s->variables[at + 1], &s->variables[at], (size_t)(s->variableCount - at) * sizeof(void*));
    s->variables[at] = v;
    ++s->variableCount;
}

void Use(PreInterpretorState* s, const PreInterpretorStatement* st)
{
    const char* name = st->name;
    for (int32_t i = 0; i < st->pathLength && name; ++i) {
        const PreInterpretorSymbol* sym = PreInterpretorFindSymbol(s, name);
        if (!sym || !sym->value) {
            RyReportCheck(__FILE__, __LINE__, "variable name resolves through the symbols");
            return;
        }
        name = sym->value;
    }
    if (!name)
        return;
    PreInterpretorVariable* v = FindVariable(s, name, SameClass, st->varClass);
    if (!v)
        v = FindVariable(s, name, SameClass, 4128);
    if (!v)
        v = FindVariable(s, name, SameClass, 8224);
    if (!v && (st->varClass & 32))
        v = FindVariable(s, name, CombinedClass, 0);
    if (!v)
        return;
    ++v->useCount;
    if (s->ops->variableSymbol && s->ops->define)
        if (const char* symbol = s->ops->variableSymbol(s, v))
            s->ops->define(s, symbol, nullptr, 0);
}

bool IsBuiltinClass(int32_t c)
{
    return (c & 32) || c == 8208 || c == 12296 || c == 8194 || c == 4100;
}

void Walk(PreInterpretorState* s, PreInterpretorStatement* st)
{
    StringBuffer* out = s->output;
    for (; st; st = st->next) {
        switch (st->kind) {
        case PreInterpretorStatement::Conditional: {
            int32_t truth = 0;
            bool ok = s->ops->evaluate && s->ops->evaluate(s, st->condition, &truth) == 1;
            if (ok && truth)
                Walk(s, st->thenList);
            else if (st->elseList)
                Walk(s, st->elseList);
            break;
        }
        case PreInterpretorStatement::Define:
            if (s->ops->define)
                s->ops->define(s, st->name, st->value, 0);
            if (!s->suppressDefines && out) {
                out->Append("#define ");
                out->Append(st->name);
                out->Append(" ");
                out->Append(st->value);
                out->Append("\r\n");
            }
            break;
        case PreInterpretorStatement::Undefine:
            if (out) {
                out->Append("#undef ");
                out->Append(st->name);
                out->Append("\r\n");
            }
            break;
        case PreInterpretorStatement::Declare: Declare(s, st); break;
        case PreInterpretorStatement::Use: Use(s, st); break;
        case PreInterpretorStatement::OutputSwitch: s->suppressDefines = st->flag == 0; break;
        case PreInterpretorStatement::Builtin:
            if (out && s->ops->writeBuiltin && IsBuiltinClass(st->varClass))
                s->ops->writeBuiltin(s, st->varClass, out);
            break;
        case PreInterpretorStatement::Raw:
            if (out && st->text && st->length > 0) {
                if (!out->memoryOwner && out->length + st->length > out->capacity) {
                    RyReportCheck(__FILE__, __LINE__, "raw text fits the output buffer");
                    break;
                }
                out->Append(st->text, (size_t)st->length);
            }
            break;
        default: break;
        }
    }
}

} // namespace

void* PreInterpretorBumpAlloc(PreInterpretorState* s, uint32_t size, uint32_t alignment)
{
    if (!s->bump)
        return nullptr;
    if (alignment < 1)
        alignment = 1;
    if (alignment > 16)
        alignment = 16;
    uintptr_t at = ((uintptr_t)s->bump + alignment - 1) & ~(uintptr_t)(alignment - 1);
    if (at > (uintptr_t)s->bumpEnd || (uintptr_t)s->bumpEnd - at < size)
        return nullptr;
    s->bump = (uint8_t*)(at + size);
    return (void*)at;
}

const PreInterpretorSymbol* PreInterpretorFindSymbol(const PreInterpretorState* s, const char* name)
{
    for (int32_t i = 0; i < s->symbolCount && i < MAX_SYMBOLS; ++i)
        if (s->symbols[i].name && std::strcmp(s->symbols[i].name, name) == 0)
            return &s->symbols[i];
    return nullptr;
}

void PreInterpretorExecute(PreInterpretorState* state, PreInterpretorStatement* first, StringBuffer* output)
{
    StringBuffer* saved = state->output;
    state->output = output;
    Walk(state, first);
    state->output = saved;
}
