#pragma once

// An in-place sort of a range of words (pointers) under the caller's
// predicate, and the area predicate the file layer orders rectangle records by.

#include <cstdint>

// Non-zero in the low byte: the element goes after the pivot.
using RySortPredicate = int32_t (*)(const uintptr_t* element, const uintptr_t* pivot);

// Sorts words[lo..hi] (inclusive) in place: the middle word is the pivot,
// elements the predicate accepts end up after it. Not stable.
void RySortWords(uintptr_t* words, int32_t lo, int32_t hi, RySortPredicate predicate);

// Each word points to a rectangle record of four 32-bit words {x, y, width,
// height}: 1 when the element's area is below the pivot's (the products
// taken as signed 32-bit values), else 0. Under RySortWords the largest
// area comes first.
int32_t RyRectAreaLess(const uintptr_t* element, const uintptr_t* pivot);
