#pragma once

// The value readers of keyword handlers: each consumes the parser's next word
// (narrowed to 8-bit text in a wide file).

#include <cstdint>

struct RyParser;

// The word as a float expression (sums of terms); 0 for an empty word.
float RyParGetFloatExpr(RyParser* parser);
// The word as an integer expression; 0 for an empty word.
int32_t RyParGetIntExpr(RyParser* parser);
// An optional decimal integer: an optional "-" and digits, read up to the
// first non-digit. When the word does not start with a digit (after the sign)
// or its value is 0, *out = 0 and the word is given back to the parser as
// the next command. An empty word leaves *out untouched.
void RyParGetOptInt(RyParser* parser, int32_t* out);
