#include "ry2api/rycore/rysortwords.h"

#include <utility>

namespace {

int32_t Area(uintptr_t word)
{
    const int32_t* rect = reinterpret_cast<const int32_t*>(word);
    return static_cast<int32_t>(static_cast<uint32_t>(rect[2]) * static_cast<uint32_t>(rect[3]));
}

bool After(RySortPredicate predicate, const uintptr_t* element, const uintptr_t* pivot)
{
    return (predicate(element, pivot) & 0xFF) != 0;
}

} // namespace

void RySortWords(uintptr_t* words, int32_t lo, int32_t hi, RySortPredicate predicate)
{
    while (lo < hi) {
        std::swap(words[lo], words[lo + (hi - lo) / 2]);
        const uintptr_t pivot = words[lo];
        int32_t i = lo + 1, j = hi;
        for (;;) {
            while (i <= hi && !After(predicate, &words[i], &pivot))
                ++i;
            // The pivot's own slot stops the walk even for a predicate that
            // accepts the pivot itself.
            while (j > lo && After(predicate, &words[j], &pivot))
                --j;
            if (i >= j)
                break;
            std::swap(words[i], words[j]);
        }
        std::swap(words[lo], words[j]);
        // The smaller side recursively, the larger in the loop: the depth stays
        // logarithmic whatever the order of the input.
        if (j - lo < hi - j) {
            RySortWords(words, lo, j - 1, predicate);
            lo = j + 1;
        } else {
            RySortWords(words, j + 1, hi, predicate);
            hi = j - 1;
        }
    }
}

int32_t RyRectAreaLess(const uintptr_t* element, const uintptr_t* pivot)
{
    return Area(*element) < Area(*pivot) ? 1 : 0;
}
