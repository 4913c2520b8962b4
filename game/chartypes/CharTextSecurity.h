#pragma once

// The security and variant keywords of a character type's text file.

struct CharacterParams;
struct RyParser;

// The character text keywords: a missing word leaves the record as it was.
void CharText_Variant(RyParser* parser, CharacterParams* params);
void CharText_SecurityType(RyParser* parser, CharacterParams* params); // also "security_guard"
void CharText_SecurityAccess(RyParser* parser, CharacterParams* params);
// The four keywords as a command table whose argument is the type's parameters.
extern const struct RyParCommandEx kCharTextSecurityKeywords[];
