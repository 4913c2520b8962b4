/*
 * Orders byte strings, which lets them serve as map keys, and joins them into a new string.
 */
#include "CoreBindings/Core/CBString.h"

#include <algorithm>
#include <cstring>

bool CBString::operator<(const CBString& other) const
{
    size_t common = std::min(mText.size(), other.mText.size());
    int order = common != 0 ? std::memcmp(mText.data(), other.mText.data(), common) : 0;
    if (order != 0)
        return order < 0;
    // With equal common bytes, length decides: "ab" sorts before "abc".
    return mText.size() < other.mText.size();
}

CBString CBString::operator+(const CBString& other) const
{
    CBString sum(*this);
    sum.mText += other.mText;
    return sum;
}
