/*
 * Evaluates expressions by recursive descent straight from the text, without building a tree, once
 * for floats and once for integers. Each lexer record holds one current token: the expression,
 * term and factor steps start on it and leave the first token they cannot use for their caller.
 * The first token must therefore be read before any step is called. Malformed text raises no error
 * but yields fallback operands, 1 at the end of the text and 0 for a misplaced token.
 */
#include "ry2api/rycore/ryexpr.h"

#include <cstring>
#include <limits>

namespace {

// Nesting beyond this ends the expression, so hostile text cannot exhaust
// the stack.
constexpr int32_t kMaxDepth = 256;
// Longer names are passed to the resolver cut to this length.
constexpr size_t kMaxName = 255;

// These numbers serve the float lexer alone; the integer kinds differ, for example 4 is the open
// parenthesis here and the remainder there.
enum : int32_t { kPlus = 0, kMinus = 1, kTimes = 2, kDivide = 3, kOpen = 4, kClose = 5, kEnd = 6, kNumber = 7 };

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

int HexDigit(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // The terminator lands here too, which is what ends the digit loop of a hexadecimal number.
    return -1;
}

// Reads a name starting at pos into a terminated copy; returns the new position.
int32_t ReadName(const char* text, int32_t pos, char (&name)[kMaxName + 1])
{
    size_t n = 0;
    while (IsNameChar(text[pos])) {
        // The position moves on even when the buffer is full, so the tail of an overlong name is
        // not read as a second token.
        if (n < kMaxName)
            name[n++] = text[pos];
        ++pos;
    }
    name[n] = '\0';
    return pos;
}

int32_t SkipBlanks(const char* text, int32_t pos)
{
    while (text[pos] == ' ' || text[pos] == '\t')
        ++pos;
    return pos;
}

// Moves the lexer to the terminator: every later token is the end.
template <class Lexer> void Halt(Lexer* lexer)
{
    // Moves only the position; the caller sets the end kind itself. The levels still open then
    // read the end again while they unwind, instead of working through the remaining text.
    lexer->pos = static_cast<int32_t>(std::strlen(lexer->text));
}

// Groups from the left: 2-3-4 goes 2, -1, -5. The operator is copied first because reading the
// next token overwrites the kind.
float Expression(RyExprLexer* lexer)
{
    float v = RyExprTerm(lexer);
    while (lexer->kind == kPlus || lexer->kind == kMinus) {
        const int32_t op = lexer->kind;
        RyExprNextToken(lexer);
        const float t = RyExprTerm(lexer);
        v = op == kPlus ? v + t : v - t;
    }
    return v;
}

} // namespace

void RyExprNextToken(RyExprLexer* lexer)
{
    const char* text = lexer->text;
    int32_t pos = SkipBlanks(text, lexer->pos);
    // Stored before the token is known, so at an end token the position rests on the stopping
    // character and further calls give the end again.
    lexer->pos = pos;
    const char c = text[pos];
    switch (c) {
    case '+': lexer->kind = kPlus; lexer->pos = pos + 1; return;
    case '-': lexer->kind = kMinus; lexer->pos = pos + 1; return;
    case '*': lexer->kind = kTimes; lexer->pos = pos + 1; return;
    case '/': lexer->kind = kDivide; lexer->pos = pos + 1; return;
    case '(': lexer->kind = kOpen; lexer->pos = pos + 1; return;
    case ')': lexer->kind = kClose; lexer->pos = pos + 1; return;
    default: break;
    }
    if (IsDigit(c) || c == '.') {
        float value = 0.0f;
        // 0 means the integer part is still being read; a point sets it to 0.1. A second point
        // sets it again, so 1.2.3 is 1 + 0.2 + 0.3 = 1.5.
        float scale = 0.0f;
        while (IsDigit(text[pos]) || text[pos] == '.') {
            const char d = text[pos++];
            if (d == '.') {
                scale = 0.1f;
            } else if (scale == 0.0f) {
                value = value * 10.0f + static_cast<float>(d - '0');
            } else {
                value = value + static_cast<float>(d - '0') * scale;
                scale = scale / 10.0f;
            }
        }
        lexer->kind = kNumber;
        lexer->value = value;
        lexer->pos = pos;
        return;
    }
    if (IsLetter(c) || c == '_') {
        char name[kMaxName + 1];
        lexer->pos = ReadName(text, pos, name);
        lexer->kind = kNumber;
        // The 0 stands when the resolver is null or does not know the name. The resolver runs as
        // soon as the name is read as a token, even if the expression then ends before using it.
        lexer->value = 0.0f;
        if (lexer->resolver)
            lexer->resolver(name, &lexer->value, nullptr);
        return;
    }
    // The terminator, a semicolon (the rest is a comment) and any character
    // an expression does not hold all end it, the position unchanged.
    lexer->kind = kEnd;
}

// Groups from the left, so 8/2/2 is 2. Division by zero is left to float arithmetic: 1/0 is
// infinity and 0/0 is not a number.
float RyExprTerm(RyExprLexer* lexer)
{
    float v = RyExprFactor(lexer);
    while (lexer->kind == kTimes || lexer->kind == kDivide) {
        const int32_t op = lexer->kind;
        RyExprNextToken(lexer);
        const float f = RyExprFactor(lexer);
        v = op == kTimes ? v * f : v / f;
    }
    return v;
}

// Unary minus takes a single factor, so -2*3 is (-2)*3, and --3 recurses twice to give 3.
float RyExprFactor(RyExprLexer* lexer)
{
    switch (lexer->kind) {
    case kNumber: {
        // Copied before the next token is read, since that may overwrite the value.
        const float v = lexer->value;
        RyExprNextToken(lexer);
        return v;
    }
    case kMinus:
    case kOpen: {
        // Minus signs and parentheses share this count, as both recurse. At the limit the result
        // is that of a missing operand.
        if (lexer->depth >= kMaxDepth) {
            Halt(lexer);
            lexer->kind = kEnd;
            return 1.0f;
        }
        const int32_t kind = lexer->kind;
        ++lexer->depth;
        RyExprNextToken(lexer);
        float v;
        if (kind == kMinus) {
            v = -RyExprFactor(lexer);
        } else {
            v = Expression(lexer);
            RyExprNextToken(lexer); // the closing parenthesis, not checked
        }
        --lexer->depth;
        return v;
    }
    case kEnd:
        // Makes a dangling operator neutral in a product: 2* is 2*1 = 2.
        return 1.0f;
    default:
        // The token is not consumed, so the calling loops may still take it as an operator: a lone
        // + becomes 0+1 = 1.
        return 0.0f;
    }
}

float RyExprEval(const char* text, RyExprResolver resolver)
{
    // Null text is evaluated as empty text, which gives 1.
    RyExprLexer lexer{kEnd, 0.0f, text ? text : "", 0, resolver, 0};
    RyExprNextToken(&lexer);
    return Expression(&lexer);
}

// ---- integer evaluator -----------------------------------------------------

void RyExprIntNextToken(RyExprIntLexer* lexer)
{
    const char* text = lexer->text;
    int32_t pos = SkipBlanks(text, lexer->pos);
    lexer->pos = pos;
    const char c = text[pos];
    // Looks one character ahead, but not past the terminator.
    const char n = c ? text[pos + 1] : '\0';

    struct Pair {
        char first, second;
        int32_t kind;
    };
    static const Pair pairs[] = {
        {'!', '=', kRyExprIntNotEqual}, {'&', '&', kRyExprIntLogicalAnd}, {'|', '|', kRyExprIntLogicalOr},
        {'<', '=', kRyExprIntLessEqual}, {'>', '=', kRyExprIntGreaterEqual}, {'=', '=', kRyExprIntEqual},
    };
    // Two-character operators are tried first; otherwise <= would be read as < followed by =.
    for (const Pair& p : pairs) {
        if (c == p.first && n == p.second) {
            lexer->kind = p.kind;
            lexer->pos = pos + 2;
            return;
        }
    }
    struct Single {
        char ch;
        int32_t kind;
    };
    static const Single singles[] = {
        {'+', kRyExprIntPlus},  {'-', kRyExprIntMinus},      {'*', kRyExprIntTimes},   {'/', kRyExprIntDivide},
        {'%', kRyExprIntRemainder}, {'(', kRyExprIntOpen},   {')', kRyExprIntClose},   {'|', kRyExprIntOr},
        {'&', kRyExprIntAnd},   {'~', kRyExprIntNot},        {'^', kRyExprIntXor},     {'!', kRyExprIntLogicalNot},
        {'=', kRyExprIntEqual}, {'<', kRyExprIntLess},       {'>', kRyExprIntGreater},
    };
    for (const Single& s : singles) {
        if (c == s.ch) {
            lexer->kind = s.kind;
            lexer->pos = pos + 1;
            return;
        }
    }
    if (IsDigit(c)) {
        // Unsigned, so that too many digits wrap instead of overflowing: 4294967296 becomes 0.
        uint32_t v = 0;
        while (IsDigit(text[pos]))
            v = v * 10u + static_cast<uint32_t>(text[pos++] - '0');
        lexer->kind = kRyExprIntNumber;
        lexer->value = static_cast<int32_t>(v);
        lexer->pos = pos;
        return;
    }
    // $1F is 1*16 + 15 = 31. A $ without digits is the number 0, and past eight digits the low 32
    // bits remain.
    if (c == '$') {
        ++pos;
        uint32_t v = 0;
        for (int d; (d = HexDigit(text[pos])) >= 0; ++pos)
            v = v * 16u + static_cast<uint32_t>(d);
        lexer->kind = kRyExprIntNumber;
        lexer->value = static_cast<int32_t>(v);
        lexer->pos = pos;
        return;
    }
    // Unlike in the float lexer, an underscore cannot start a name here; it ends the expression.
    if (IsLetter(c)) {
        char name[kMaxName + 1];
        lexer->pos = ReadName(text, pos, name);
        lexer->kind = kRyExprIntNumber;
        lexer->value = 0;
        if (lexer->resolver)
            lexer->resolver(name, nullptr, &lexer->value);
        return;
    }
    lexer->kind = kRyExprIntEnd;
}

namespace {

// Sums, products and negations go through unsigned values, because signed overflow is undefined in
// C++ while unsigned arithmetic wraps.
uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }
int32_t S(uint32_t v) { return static_cast<int32_t>(v); }

// Answers the divisors 0 and -1 separately, since division by 0 and the minimum value divided by
// -1 are undefined. Other quotients are cut toward zero: -7/2 is -3.
int32_t Divide(int32_t a, int32_t b)
{
    if (b == 0)
        return 0;
    if (b == -1)
        return S(0u - U(a)); // the minimum value wraps to itself
    return a / b;
}

// The remainder by -1 is 0 for every value, so answering it directly also covers the minimum
// value. The sign follows the left operand: -7%2 is -1.
int32_t Remainder(int32_t a, int32_t b)
{
    if (b == 0 || b == -1)
        return 0;
    return a % b;
}

} // namespace

// Sums, bitwise and logical operators share one level and group from the left, unlike in C: 6|1&1
// is 7&1 = 1. Both operands of || and && are evaluated, so names on the right still reach the
// resolver.
int32_t RyExprIntExpr(RyExprIntLexer* lexer)
{
    int32_t v = RyExprIntTerm(lexer);
    for (;;) {
        const int32_t op = lexer->kind;
        // Checked before reading on, so that a token of another level stays current for the
        // caller.
        switch (op) {
        case kRyExprIntPlus:
        case kRyExprIntMinus:
        case kRyExprIntOr:
        case kRyExprIntAnd:
        case kRyExprIntXor:
        case kRyExprIntLogicalOr:
        case kRyExprIntLogicalAnd:
            break;
        default:
            return v;
        }
        RyExprIntNextToken(lexer);
        const int32_t t = RyExprIntTerm(lexer);
        switch (op) {
        case kRyExprIntPlus: v = S(U(v) + U(t)); break;
        case kRyExprIntMinus: v = S(U(v) - U(t)); break;
        case kRyExprIntOr: v = v | t; break;
        case kRyExprIntAnd: v = v & t; break;
        case kRyExprIntXor: v = v ^ t; break;
        case kRyExprIntLogicalOr: v = (v != 0 || t != 0) ? 1 : 0; break;
        default: v = (v != 0 && t != 0) ? 1 : 0; break;
        }
    }
}

// Comparisons bind as tightly as multiplication and so before sums: 2+1==1 is 2+(1==1) = 3.
int32_t RyExprIntTerm(RyExprIntLexer* lexer)
{
    int32_t v = RyExprIntFactor(lexer);
    for (;;) {
        const int32_t op = lexer->kind;
        switch (op) {
        case kRyExprIntTimes:
        case kRyExprIntDivide:
        case kRyExprIntRemainder:
        case kRyExprIntEqual:
        case kRyExprIntNotEqual:
        case kRyExprIntLess:
        case kRyExprIntGreater:
        case kRyExprIntLessEqual:
        case kRyExprIntGreaterEqual:
            break;
        default:
            return v;
        }
        RyExprIntNextToken(lexer);
        const int32_t f = RyExprIntFactor(lexer);
        switch (op) {
        case kRyExprIntTimes: v = S(U(v) * U(f)); break;
        case kRyExprIntDivide: v = Divide(v, f); break;
        case kRyExprIntRemainder: v = Remainder(v, f); break;
        case kRyExprIntEqual: v = v == f; break;
        case kRyExprIntNotEqual: v = v != f; break;
        case kRyExprIntLess: v = v < f; break;
        case kRyExprIntGreater: v = v > f; break;
        case kRyExprIntLessEqual: v = v <= f; break;
        default: v = v >= f; break;
        }
    }
}

// Follows the float version, with ~ and ! as further unary operators that take one factor each.
int32_t RyExprIntFactor(RyExprIntLexer* lexer)
{
    switch (lexer->kind) {
    case kRyExprIntNumber: {
        const int32_t v = lexer->value;
        RyExprIntNextToken(lexer);
        return v;
    }
    case kRyExprIntMinus:
    case kRyExprIntNot:
    case kRyExprIntLogicalNot:
    case kRyExprIntOpen: {
        // The count covers unary operators as well as parentheses, so a long run of either stops
        // the recursion here.
        if (lexer->depth >= kMaxDepth) {
            Halt(lexer);
            lexer->kind = kRyExprIntEnd;
            return 1;
        }
        const int32_t kind = lexer->kind;
        ++lexer->depth;
        RyExprIntNextToken(lexer);
        int32_t v;
        if (kind == kRyExprIntOpen) {
            v = RyExprIntExpr(lexer);
            RyExprIntNextToken(lexer); // the closing parenthesis, not checked
        } else {
            const int32_t f = RyExprIntFactor(lexer);
            if (kind == kRyExprIntMinus)
                v = S(0u - U(f));
            else if (kind == kRyExprIntNot)
                v = ~f;
            else
                v = f == 0 ? 1 : 0;
        }
        --lexer->depth;
        return v;
    }
    case kRyExprIntEnd:
        return 1;
    default:
        return 0;
    }
}

int32_t RyExprIntEval(const char* text, RyExprResolver resolver)
{
    // The kind set here is only a placeholder until the first token is read; null text counts as
    // empty and gives 1.
    RyExprIntLexer lexer{kRyExprIntEnd, 0, text ? text : "", 0, resolver, 0};
    RyExprIntNextToken(&lexer);
    return RyExprIntExpr(&lexer);
}
