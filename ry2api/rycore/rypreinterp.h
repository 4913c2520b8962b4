#pragma once

// The shader builder's pre-interpreter statement walk: settles conditional
// blocks, records macro symbols and shader variables, and writes the
// resulting source text. The builder owns the state and supplies its
// condition evaluator, define operation, variable symbol names, built-in
// block writers and type ranks through the state's operations. The builder's
// preprocessor graph nodes are these statements.

#include "ry2api/rycore/rymemorymanager.h"

#include <cstddef>
#include <cstdint>

constexpr int32_t MAX_SYMBOLS = 350;
constexpr int32_t MAX_VARIABLES = 512;

struct PreInterpretorState;

// Every statement begins with its kind and the next statement of its list;
// the operands follow in the record of that kind.
struct PreInterpretorStatement {
    enum Kind : int32_t { Conditional, Define, Undefine, Declare, Use, OutputSwitch, Builtin, Raw };
    int32_t type; // Kind
    PreInterpretorStatement* next;
};
struct PreInterpretorConditional : PreInterpretorStatement {
    PreInterpretorStatement* trueList;  // may be null
    PreInterpretorStatement* falseList; // may be null
    const void* condition;              // the builder's condition tree
};
struct PreInterpretorDefine : PreInterpretorStatement {
    const char* name;
    const char* value; // null without a value
};
struct PreInterpretorUndefine : PreInterpretorStatement {
    const char* name;
};
struct PreInterpretorDeclare : PreInterpretorStatement {
    int32_t kind; // variable class
    int32_t declType;
    int32_t arraySize;
    const char* name;
    int32_t semanticId;
    const char* semanticText; // may be null
    int32_t vertexRegister;
    int32_t pixelRegister;
};
struct PreInterpretorUse : PreInterpretorStatement {
    int32_t kind;         // variable class
    int32_t indirections; // symbol steps from name to the variable's name
    const char* name;
};
struct PreInterpretorOutputSwitch : PreInterpretorStatement {
    uint8_t flag; // 0: defines are not written
};
struct PreInterpretorBuiltin : PreInterpretorStatement {
    int32_t kind; // class of the block
};
struct PreInterpretorRaw : PreInterpretorStatement {
    const char* text;
    int32_t length; // bytes, no terminator
};

struct PreInterpretorSymbol {
    const char* name;
    const char* value; // null: no value
    uint8_t shown;
};

// A declared variable; its strings are copies in the bump area.
struct PreInterpretorVariable {
    int32_t kind;
    int32_t type;
    int32_t arrayCount;
    const char* name;
    int32_t semanticId;
    const char* semanticText; // null when the declaration has none
    int32_t vertexRegister;
    int32_t pixelRegister;
    int32_t useCount;
    int32_t pass; // the state's pass word when declared
};

// Cases the shader sources never produce; the walk skips the statement (or
// the rest of its text) after reporting one.
enum class PreInterpretorFault : int32_t {
    VariableLimit,  // a declaration beyond MAX_VARIABLES
    BumpFull,       // no room for a variable record or its strings
    UnresolvedName, // a use whose name chain reaches a name without a value
    OutputFull,     // raw text beyond a buffer that cannot grow
};

struct PreInterpretorOps {
    // 1 when the condition could be evaluated, with its truth in *result.
    int32_t (*evaluate)(PreInterpretorState* state, const void* condition, int32_t* result);
    void (*define)(PreInterpretorState* state, const char* name, const char* value, uint8_t shown);
    const char* (*variableSymbol)(PreInterpretorState* state, const PreInterpretorVariable* variable);
    void (*writeBuiltin)(PreInterpretorState* state, int32_t kind, StringBuffer* out);
    // Rank of each type id; types outside the table rank otherRank.
    const int32_t* typeRanks;
    int32_t typeRankCount;
    int32_t otherRank;
    // Null: a fault is reported as a failed check and the walk goes on.
    void (*fault)(PreInterpretorState* state, PreInterpretorFault fault);
    // Null: text goes through the buffer's own append, which grows a buffer
    // that owns its memory; a buffer that does not is never overrun.
    void (*append)(PreInterpretorState* state, StringBuffer* out, const char* bytes, size_t count);
};

struct PreInterpretorState {
    const PreInterpretorOps* ops;
    PreInterpretorSymbol symbols[MAX_SYMBOLS];
    int32_t symbolsCount;
    PreInterpretorVariable* variables[MAX_VARIABLES]; // higher type rank first
    int32_t variablesCount;
    // When set, the record of the n-th variable is variablePool[n] instead of
    // a block of the bump area.
    PreInterpretorVariable* variablePool;
    uint8_t* bump;
    uint8_t* bumpEnd;
    int32_t pass;
    uint8_t hideDefines;
    StringBuffer* output;
};

void PreInterpretorExecute(PreInterpretorState* state, PreInterpretorStatement* first, StringBuffer* output);

// A block of the state's bump area (aligned to `alignment`, at most 16), or null when it is full.
void* PreInterpretorBumpAlloc(PreInterpretorState* state, uint32_t size, uint32_t alignment);
// A zero-terminated copy aligned to the smaller of length + 1 and 16 (rounded
// up to a power of two), or null when the bump area is full.
char* PreInterpretorBumpCopy(PreInterpretorState* state, const char* text);
const PreInterpretorSymbol* PreInterpretorFindSymbol(const PreInterpretorState* state, const char* name);
