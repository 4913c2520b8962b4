#pragma once

#include <cstdint>

// Engine strings: 8-bit Latin-1 text ended by a 0 byte. Case folding is one
// fixed rule (a-z and 224-255 fold up by 32), never the C library's locale;
// comparisons order folded characters as signed 8-bit values and return
// -1, 0 or 1.

// Case-insensitive comparison of upper-folded characters. A null a gives -1
// (also when b is null), a null b gives 1.
int32_t RyStrICmp(const char* a, const char* b);
