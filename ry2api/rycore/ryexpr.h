#pragma once

#include <cstdint>

// Evaluators of arithmetic expressions in text. Names in an expression are
// turned into numbers by the caller's resolver: it receives the name and one
// result pointer (float for the float evaluator, integer for the integer one;
// the other is null) and writes the value of a name it knows. Its return value
// is not used. A null resolver leaves every name at 0.
using RyExprResolver = int32_t (*)(const char* name, float* floatResult, int32_t* intResult);

// Float evaluator: + - * /, unary minus, parentheses, decimal numerals and
// names. A semicolon ends the expression; trailing text is ignored. A missing
// operand counts as 1.0, a misplaced operator as 0.0.
struct RyExprLexer {
    int32_t kind;   // 0 + 1 - 2 * 3 / 4 ( 5 ) 6 end 7 number
    float value;    // of a number
    const char* text;
    int32_t pos;    // next character to read
    RyExprResolver resolver;
    int32_t depth;  // nesting of parentheses and unary operators
};

float RyExprEval(const char* text, RyExprResolver resolver);
void RyExprNextToken(RyExprLexer* lexer);
float RyExprTerm(RyExprLexer* lexer);
float RyExprFactor(RyExprLexer* lexer);

// Integer evaluator: adds %, bitwise | & ~ ^, logical || && !, comparisons
// (= == != < > <= >=), hexadecimal numbers written $1F. Arithmetic wraps in
// 32 bits; division and remainder by 0 give 0.
struct RyExprIntLexer {
    int32_t kind;   // see RyExprIntToken
    int32_t value;  // of a number or name
    const char* text;
    int32_t pos;
    RyExprResolver resolver;
    int32_t depth;
};

enum RyExprIntToken : int32_t {
    kRyExprIntPlus = 0,
    kRyExprIntMinus = 1,
    kRyExprIntTimes = 2,
    kRyExprIntDivide = 3,
    kRyExprIntRemainder = 4,
    kRyExprIntOpen = 5,
    kRyExprIntClose = 6,
    kRyExprIntEnd = 7,
    kRyExprIntNumber = 8,
    kRyExprIntOr = 9,
    kRyExprIntAnd = 10,
    kRyExprIntNot = 11,
    kRyExprIntXor = 12,
    kRyExprIntLogicalOr = 13,
    kRyExprIntLogicalAnd = 14,
    kRyExprIntLogicalNot = 15,
    kRyExprIntEqual = 16,
    kRyExprIntNotEqual = 17,
    kRyExprIntLess = 18,
    kRyExprIntGreater = 19,
    kRyExprIntLessEqual = 20,
    kRyExprIntGreaterEqual = 21,
};

void RyExprIntNextToken(RyExprIntLexer* lexer);
int32_t RyExprIntExpr(RyExprIntLexer* lexer);
int32_t RyExprIntTerm(RyExprIntLexer* lexer);
int32_t RyExprIntFactor(RyExprIntLexer* lexer);
// Reads the first token and evaluates one expression.
int32_t RyExprIntEval(const char* text, RyExprResolver resolver);
