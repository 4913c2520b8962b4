/*
 * Each reader takes the next word of the current line through NextText. The expression readers
 * pass that text to an evaluator, while RyParGetOptInt parses the digits itself and can rewind
 * wordPos, so a word that is no value stays available to the caller.
 */
#include "ry2api/rycore/ryparvalues.h"

#include "ry2api/rycore/ryexpr.h"
#include "ry2api/rycore/ryparse.h"

namespace {

// The next word as 8-bit text; false when the line has no more words.
bool NextText(RyParser* parser, char (&text)[RY_PAR_BUFFER_BYTES])
{
    text[0] = 0;
    if (RyParNextWord(parser) <= 0) return false;
    RyParWordText(parser, text, sizeof text);
    return text[0] != 0;
}

} // namespace

float RyParGetFloatExpr(RyParser* parser)
{
    char text[RY_PAR_BUFFER_BYTES];
    if (!NextText(parser, text)) return 0.0f;
    return RyExprEval(text, nullptr);
}

int32_t RyParGetIntExpr(RyParser* parser)
{
    char text[RY_PAR_BUFFER_BYTES];
    if (!NextText(parser, text)) return 0;
    return RyExprIntEval(text, nullptr);
}

void RyParGetOptInt(RyParser* parser, int32_t* out)
{
    char text[RY_PAR_BUFFER_BYTES];
    const int32_t start = parser->wordPos;
    if (!NextText(parser, text)) return;
    int32_t i = 0;
    const bool negative = text[0] == '-';
    if (negative) ++i;
    int64_t value = 0;
    const bool digit = text[i] >= '0' && text[i] <= '9';
    for (; text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap is 2^31, one above INT32_MAX, so that -2147483648 survives the negation below; a
        // positive value is lowered to INT32_MAX afterwards. Capping after each digit also keeps
        // long digit strings from overflowing.
        if (value > 0x80000000LL) value = 0x80000000LL; // kept within 32 bits
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (!digit || value == 0) {
        *out = 0;
        parser->wordPos = start; // the word is read again as the next command
        return;
    }
    *out = static_cast<int32_t>(value);
}
