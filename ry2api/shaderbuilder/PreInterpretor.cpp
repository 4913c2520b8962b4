/*
 * Ties the engine's statement walk to an object that holds the symbol table, evaluates #if
 * conditions and builds the guard names of declarations. Run lends the walk the free part of the
 * declaration arena; the walk calls back through kOps, and those callbacks that need the object
 * cast the state back and forward to its methods. Symbol texts and declaration texts live in
 * separate arenas, so emptying the symbols leaves the declarations intact. Both tables carry over
 * from one Run to the next. Exceeding a fixed capacity ends in RyAssertFail, while a condition
 * without a numeric result is reported by returning false.
 */
#include "ry2api/shaderbuilder/PreInterpretor.h"

#include "ry2api/rycore/ryassert.h"
#include "ry2api/shaderbuilder/ShaderUniformTable.h"

#include <cstdio>
#include <cstring>

namespace {

// Takes plain decimal digits only: empty text, a sign, a space or a point makes it fail, and value
// is then left untouched.
bool AllDigits(const char* text, int32_t* value)
{
    if (!*text)
        return false;
    int64_t v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + (*p - '0');
        // Checked after each digit, so v stays below about ten times INT32_MAX and the 64-bit sum
        // cannot overflow however long the text is. "2147483648" is refused at its last digit.
        if (v > INT32_MAX)
            return false;
    }
    *value = static_cast<int32_t>(v);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// The interpretor's side of the statement walk

namespace {

// The downcast holds because kOps is installed nowhere but in the PreInterpretor constructor.
PreInterpretor* Of(PreInterpretorState* state) { return static_cast<PreInterpretor*>(state); }

int32_t EvaluateOp(PreInterpretorState* state, const void* condition, int32_t* result)
{
    return Of(state)->Evaluate(static_cast<const CondNode*>(condition), result) ? 1 : 0;
}

void DefineOp(PreInterpretorState* state, const char* name, const char* value, uint8_t shown)
{
    Of(state)->Define(name, value, shown);
}

const char* UseNameOp(PreInterpretorState* state, const PreInterpretorVariable* variable)
{
    return Of(state)->UseName(variable);
}

void AnchorOp(PreInterpretorState* state, int32_t kind, StringBuffer* out)
{
    PreInterpretor* in = Of(state);
    // Uniform kinds also carry stage bits, so they are recognised by mask; the other kinds must
    // match exactly, and an unknown kind writes nothing.
    if (kind & PRE_KIND_UNIFORM_BIT)
        in->EmitUniforms(out);
    else if (kind == PRE_KIND_ATTRIBUTE)
        in->EmitVertexInput(out);
    else if (kind == PRE_KIND_VARYING)
        in->EmitVertexOutput(out);
    else if (kind == PRE_KIND_VS_LOCAL)
        in->EmitVertexLocals(out);
    else if (kind == PRE_KIND_FS_LOCAL)
        in->EmitFragmentLocals(out);
}

void FaultOp(PreInterpretorState* state, PreInterpretorFault fault)
{
    // The cases without a break rely on RyAssertFail not returning; otherwise they would run into
    // the next case.
    switch (fault) {
    case PreInterpretorFault::VariableLimit:
        RyAssertFail("PreInterpretor", __LINE__, "variablesCount < MAX_VARIABLES");
    case PreInterpretorFault::BumpFull: {
        // The walk's bump range is the one Run takes from the declaration arena, hence that
        // arena's name and size in the message.
        const RyBumpArena& arena = Of(state)->declarationArena;
        char text[160];
        std::snprintf(text, sizeof text, "%s full (%zu bytes)", arena.name, arena.Size());
        RyAssertFail("ShaderBuilderGen", __LINE__, text);
    }
    case PreInterpretorFault::OutputFull:
        RyAssertFail("PreInterpretor", __LINE__, "memoryOwner");
    case PreInterpretorFault::UnresolvedName:
        break; // the use marks nothing
    }
}

void AppendOp(PreInterpretorState*, StringBuffer* out, const char* bytes, size_t count)
{
    StringBufferAppendChecked(out, bytes, count);
}

// Declarations are ordered by the component count of their type.
struct TypeRanks {
    int32_t rank[RY_STYPE_HOOK + 1];
    TypeRanks()
    {
        for (int32_t type = 0; type <= RY_STYPE_HOOK; ++type)
            rank[type] = RyShaderTypeComponents(type);
    }
};
const TypeRanks kTypeRanks;

// The initialisers are positional and must follow the member order of PreInterpretorOps. The count
// after the ranks is the size of the rank array, one more than the highest type id.
const PreInterpretorOps kOps = {EvaluateOp, DefineOp, UseNameOp, AnchorOp, kTypeRanks.rank, RY_STYPE_HOOK + 1, -1,
                                FaultOp,    AppendOp};

} // namespace

PreInterpretor::PreInterpretor(int32_t mode) : PreInterpretorState{}, namingMode(mode)
{
    ops = &kOps;
    // The records are a member array, so they live as long as this object, and a bytewise copy of
    // it would still point into the original's records.
    variablePool = declarationRecords_;
    pass = namingMode; // new declaration records carry the naming mode
    Tokenizer classes; // fills the character classes on first use
    (void)classes;
    symbolArena.Create(PRE_SYMBOL_ARENA_BYTES, "symbol arena");
    declarationArena.Create(PRE_DECLARATION_ARENA_BYTES, "declaration arena");
    StringBufferCreate(&guardName, 256);
    // Both formats take exactly one int: register 5 becomes ": c5" in mode 1 and ": register(c5)"
    // otherwise. Mode 1 keeps the three flags at their default of 0.
    if (namingMode == 1) {
        registerFormat = ": c%d";
        centroidSuffix = "";
    } else {
        registerFormat = ": register(c%d)";
        centroidSuffix = "_centroid";
        sharedPrefix = uniformSemantics = colonSeparator = 1;
    }
}

PreInterpretor::~PreInterpretor()
{
    symbolArena.Destroy();
    declarationArena.Destroy();
    StringBufferDestroy(&guardName);
}

// ---------------------------------------------------------------------------
// Symbols

PreSymbol* PreInterpretor::Find(const char* name) const
{
    return const_cast<PreSymbol*>(PreInterpretorFindSymbol(this, name));
}

const PreSymbol* PreInterpretor::FindSymbol(const char* name) const { return Find(name); }

// Count and arena have to be reset together, since the entries point into the arena. Guards set
// through Define disappear as well, while declarations stay.
void PreInterpretor::ResetSymbols()
{
    symbolsCount = 0;
    symbolArena.Reset();
}

void PreInterpretor::Define(const char* name, const char* value, uint8_t shown)
{
    // An existing name is updated in its slot, so WriteDefines keeps the order of first
    // definition.
    if (PreSymbol* symbol = Find(name)) {
        // The arena is only touched when the text differs, so repeating a definition on each run
        // costs nothing. A replaced text keeps its space until ResetSymbols: going "1", "2", "1"
        // stores three copies.
        if (!value)
            symbol->value = nullptr;
        else if (!symbol->value || std::strcmp(symbol->value, value) != 0)
            symbol->value = symbolArena.CopyString(value);
        symbol->shown = shown;
        return;
    }
    if (symbolsCount >= MAX_SYMBOLS)
        RyAssertFail("PreInterpretor", __LINE__, "symbolsCount < MAX_SYMBOLS");
    PreSymbol* symbol = &symbols[symbolsCount++];
    symbol->name = symbolArena.CopyString(name);
    symbol->value = value ? symbolArena.CopyString(value) : nullptr;
    symbol->shown = shown;
}

// Works on the tree recursively, choosing by the node's text; whatever is no operator is an
// operand, meaning a number or a symbol leading to one. A missing child yields false and so makes
// its parent invalid, except on the left of ||.
bool PreInterpretor::Evaluate(const CondNode* node, int32_t* value)
{
    if (!node || !node->value)
        return false;
    const char* op = node->value;
    if (std::strcmp(op, "defined") == 0) {
        // The name sits two levels down, because the parser puts a parenthesis node between
        // "defined" and its argument.
        const CondNode* name = node->lc && node->lc->lc ? node->lc->lc : nullptr;
        *value = name && Find(name->value) ? 1 : 0;
        return true;
    }
    // A single 0x80 byte marks a parenthesis node, which passes its child's result through. The
    // cast is needed where char is signed.
    if (static_cast<unsigned char>(op[0]) == 0x80 && op[1] == 0)
        return Evaluate(node->lc, value);
    if (std::strcmp(op, "!") == 0) {
        int32_t v = 0;
        if (!Evaluate(node->lc, &v))
            return false;
        *value = v == 0 ? 1 : 0;
        return true;
    }
    // An invalid left side is tolerated: with only B defined as 2, "A == 1 || B == 2" gives 1. The
    // result is the operand's own number, so "2 || 0" gives 2, not 1.
    if (std::strcmp(op, "||") == 0) {
        int32_t v = 0;
        if (Evaluate(node->lc, &v) && v != 0) {
            *value = v;
            return true;
        }
        return Evaluate(node->rc, value);
    }
    const bool logicalAnd = std::strcmp(op, "&&") == 0;
    static const char* const comparisons[] = {"==", "!=", "<", ">", "<=", ">="};
    int comparison = -1;
    for (int i = 0; i < 6; ++i)
        if (std::strcmp(op, comparisons[i]) == 0)
            comparison = i;
    // && shares this path with comparison left at -1, which selects the default case. Both sides
    // are evaluated without a short cut, so "X && Y" with X as 0 and Y unknown is invalid rather
    // than 0.
    if (logicalAnd || comparison >= 0) {
        int32_t a = 0, b = 0;
        const bool left = Evaluate(node->lc, &a);
        const bool right = Evaluate(node->rc, &b);
        if (!left || !right)
            return false;
        switch (comparison) {
        case 0: *value = a == b; break;
        case 1: *value = a != b; break;
        case 2: *value = a < b; break;
        case 3: *value = a > b; break;
        case 4: *value = a <= b; break;
        case 5: *value = a >= b; break;
        default: *value = a != 0 && b != 0; break;
        }
        return true;
    }
    if (Tokenizer::Class(static_cast<unsigned char>(op[0])) == TOKEN_CLASS_OPERATOR)
        RyAssertFail("PreInterpretor", __LINE__, "!tokenizer.isOperator(root->value)");
    // Follow symbols naming symbols; a cycle ends after as many steps as there are symbols.
    const char* text = op;
    for (int32_t steps = 0;; ++steps) {
        const PreSymbol* symbol = Find(text);
        if (!symbol)
            break;
        // With A naming B and B naming A, symbolsCount is 2 and the fourth lookup gives up. A
        // chain without a cycle never gets that far.
        if (!symbol->value || steps > symbolsCount)
            return false;
        text = symbol->value;
    }
    // An undefined name arrives here as its own text and fails, unlike in the C preprocessor,
    // where it would count as 0.
    return AllDigits(text, value);
}

// ---------------------------------------------------------------------------
// Declarations and uses

const PreDeclaration* PreInterpretor::FindDeclaration(int32_t kind, const char* name) const
{
    // The whole kind is compared, stage bits included, so one name can have a separate record for
    // each kind.
    for (int32_t i = 0; i < variablesCount; ++i)
        if (variables[i]->kind == kind && std::strcmp(variables[i]->name, name) == 0)
            return variables[i];
    return nullptr;
}

// An attribute pos gives USE_attribute_pos, a uniform world gives USE_uniform_world, and a varying
// uvA gives USE_uvA. Varyings and locals share one prefix and therefore one guard for equal names.
const char* PreInterpretor::UseName(const PreDeclaration* d)
{
    guardName.length = 0;
    if (d->kind == PRE_KIND_ATTRIBUTE)
        StringBufferAppendChecked(&guardName, "USE_attribute_");
    else if (d->kind & PRE_KIND_UNIFORM_BIT)
        StringBufferAppendChecked(&guardName, "USE_uniform_");
    else if (d->kind == PRE_KIND_VS_LOCAL || d->kind == PRE_KIND_FS_LOCAL || d->kind == PRE_KIND_VARYING)
        StringBufferAppendChecked(&guardName, "USE_");
    else
        RyAssertFail("PreInterpretor", __LINE__, "0");
    StringBufferAppendChecked(&guardName, d->name);
    guardName.AppendChar(0);
    return guardName.buffer;
}

// Names may have up to 15 characters plus the terminator. Duplicates are not merged, and
// UniformArrayLimit returns the entry added first.
void PreInterpretor::AddUniformArrayLimit(const char* name, int32_t limit)
{
    if (uniformArrayLimitsCount >= MAX_UNIFORMARRAYLIMITS)
        RyAssertFail("PreInterpretor", __LINE__, "uniformArrayLimitsCount < MAX_UNIFORMARRAYLIMITS");
    const size_t len = std::strlen(name);
    if (len >= sizeof uniformArrayLimits[0].uniformName)
        RyAssertFail("PreInterpretor", __LINE__, "len < sizeof(this->uniformName)");
    PreUniformArrayLimit& entry = uniformArrayLimits[uniformArrayLimitsCount++];
    std::memcpy(entry.uniformName, name, len + 1);
    entry.limit = limit;
}

int32_t PreInterpretor::UniformArrayLimit(const char* name) const
{
    for (int32_t i = 0; i < uniformArrayLimitsCount; ++i)
        if (std::strcmp(uniformArrayLimits[i].uniformName, name) == 0)
            return uniformArrayLimits[i].limit;
    return 0;
}

void PreInterpretor::WriteDefines(StringBuffer* out)
{
    for (int32_t i = 0; i < symbolsCount; ++i) {
        const PreSymbol* s = &symbols[i];
        // Hidden symbols are left out of the text but still count in conditions.
        if (!s->shown)
            continue;
        StringBufferAppendChecked(out, "#define ");
        StringBufferAppendChecked(out, s->name);
        StringBufferAppendChecked(out, " ");
        if (s->value)
            StringBufferAppendChecked(out, s->value);
        StringBufferAppendChecked(out, "\r\n");
    }
}

const char* PreInterpretor::SemanticText(const PreDeclaration* d) const
{
    const char* text;
    // Id 0 means the declaration brings its own text, with null read as empty. Other ids are
    // looked up, and one without a text is fatal, so callers never receive null.
    if (d->semanticId == 0)
        text = d->semanticText ? d->semanticText : "";
    else if (namingMode == 1 && d->kind == PRE_KIND_ATTRIBUTE)
        text = RyAttributeSemanticById(d->semanticId);
    else
        text = RySemanticTextById(d->semanticId);
    if (!text)
        RyAssertFail("PreInterpretor", __LINE__, "false");
    return text;
}

// ---------------------------------------------------------------------------
// The walk

void PreInterpretor::Run(const PreNode* first, StringBuffer* out)
{
    // Variable strings go to the declaration arena for the walk.
    bump = declarationArena.current;
    bumpEnd = declarationArena.end;
    PreInterpretorExecute(this, const_cast<PreNode*>(first), out);
    // Without storing the position back, the next run would overwrite names that records in
    // variables still point to. Until then current is stale, so nothing else may allocate from
    // this arena during the walk.
    declarationArena.current = bump;
}
