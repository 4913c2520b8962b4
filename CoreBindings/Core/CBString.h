#pragma once

#include <string>

// The library's byte string: key names and key paths. No encoding is
// applied; comparison is byte-wise, the shorter string first on a tie.
class CBString {
public:
    CBString() = default;
    CBString(const char* text) : mText(text != nullptr ? text : "") {}
    CBString(const CBString& other) = default;
    virtual ~CBString() = default;

    CBString& operator=(const CBString& other) = default;

    bool operator==(const CBString& other) const { return mText == other.mText; }
    bool operator!=(const CBString& other) const { return !(*this == other); }
    bool operator<(const CBString& other) const;
    CBString operator+(const CBString& other) const;

    bool IsNotEmpty() const { return !mText.empty(); }
    const char* GetCString() const { return mText.c_str(); }

private:
    std::string mText;
};
