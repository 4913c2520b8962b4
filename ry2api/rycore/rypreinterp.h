#pragma once

// The shader builder's pre-interpreter statement walk: settles conditional
// blocks, records macro symbols and shader variables, and writes the
// resulting source text. The builder owns the state and supplies its
// condition evaluator, define operation, variable symbol names, built-in
// block writers and type ranks through the state's operations.

#include "ry2api/rycore/rymemorymanager.h"

#include <cstdint>

constexpr int32_t MAX_SYMBOLS = 350;
constexpr int32_t MAX_VARIABLES = 512;

struct PreInterpretorState;

struct PreInterpretorStatement {
    enum Kind : int32_t { Conditional, Define, Undefine, Declare, Use, OutputSwitch, Builtin, Raw };
    int32_t kind;
    PreInterpretorStatement* next;
    // 0 conditional
    PreInterpretorStatement* thenList;
    PreInterpretorStatement* elseList;
    const void* condition;
    // 1 define, 2 undefine, 3 declaration, 4 use: the name
    const char* name;
    const char* value;   // 1 define (may be null)
    int32_t varClass;    // 3, 4, 6
    int32_t type;        // 3
    int32_t word3;       // 3
    int32_t word5;       // 3
    const char* text2;   // 3 (may be null)
    int32_t words[2];    // 3
    int32_t pathLength;  // 4
    uint8_t flag;        // 5
    const char* text;    // 7
    int32_t length;      // 7
};

struct PreInterpretorSymbol {
    const char* name;
    const char* value; // null: no value
    uint8_t flag;
};

struct PreInterpretorVariable {
    int32_t varClass;
    int32_t type;
    int32_t word3;
    const char* name;
    int32_t word5;
    const char* text2;
    int32_t words[2];
    int32_t useCount;
    int32_t pass;
};

struct PreInterpretorOps {
    // 1 when the condition could be evaluated, with its truth in *result.
    int32_t (*evaluate)(PreInterpretorState* state, const void* condition, int32_t* result);
    void (*define)(PreInterpretorState* state, const char* name, const char* value, uint8_t flag);
    const char* (*variableSymbol)(PreInterpretorState* state, const PreInterpretorVariable* variable);
    void (*writeBuiltin)(PreInterpretorState* state, int32_t varClass, StringBuffer* out);
    const int32_t* typeRanks;
    int32_t typeRankCount;
};

struct PreInterpretorState {
    const PreInterpretorOps* ops;
    PreInterpretorSymbol symbols[MAX_SYMBOLS];
    int32_t symbolCount;
    PreInterpretorVariable* variables[MAX_VARIABLES];
    int32_t variableCount;
    uint8_t* bump;
    uint8_t* bumpEnd;
    int32_t pass;
    uint8_t suppressDefines;
    StringBuffer* output;
};

void PreInterpretorExecute(PreInterpretorState* state, PreInterpretorStatement* first, StringBuffer* output);

// A copy in the state's bump area (aligned to `alignment`, at most 16), or null when it is full.
void* PreInterpretorBumpAlloc(PreInterpretorState* state, uint32_t size, uint32_t alignment);
const PreInterpretorSymbol* PreInterpretorFindSymbol(const PreInterpretorState* state, const char* name);
