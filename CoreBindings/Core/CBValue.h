#pragma once

#include "host/cf/CFDate.h"
#include "host/cf/CFString.h"
#include "host/cf/MacTypes.h"

#include <cstdint>

struct CBPoint {
    float x;
    float y;
};

struct CBSize {
    float width;
    float height;
};

struct CBRect {
    float x;
    float y;
    float width;
    float height;
};

// A tagged value: a number of one of six kinds, a pointer, a date, a string,
// a point, a size or a rectangle, or nothing. Copies are deep; numbers read
// across kinds by one fixed conversion table.
class CBValue {
public:
    enum : UInt32 {
        kTypeInvalid = 0,
        kTypeBoolean = 1,
        kTypeUInt32 = 2,
        kTypeSInt32 = 3,
        kTypeUInt64 = 4,
        kTypeSInt64 = 5,
        kTypeFloat64 = 6,
        kTypePointer = 7,
        kTypeDate = 8,
        kTypeString = 9,
        kTypePoint = 10,
        kTypeSize = 11,
        kTypeRect = 12,
    };

    CBValue() = default;
    CBValue(const CBValue& other);
    virtual ~CBValue();

    CBValue& operator=(const CBValue& other);
    bool operator==(const CBValue& other) const;
    bool operator!=(const CBValue& other) const { return !(*this == other); }

    UInt32 GetType() const { return mType; }
    bool IsValid() const { return mType != kTypeInvalid; }
    bool IsNumber() const { return mType >= kTypeBoolean && mType <= kTypeFloat64; }
    bool IsPointer() const { return mType == kTypePointer; }
    bool IsDate() const { return mType == kTypeDate; }
    bool IsString() const { return mType == kTypeString; }
    bool IsPoint() const { return mType == kTypePoint; }
    bool IsSize() const { return mType == kTypeSize; }
    bool IsRect() const { return mType == kTypeRect; }

    void Clear();
    // False when the block of a heap type cannot be allocated (the value is
    // then invalid).
    bool SetType(UInt32 theType);

    void SetBoolean(bool value);
    void SetUInt32(UInt32 value);
    void SetSInt32(SInt32 value);
    void SetUInt64(UInt64 value);
    void SetSInt64(SInt64 value);
    void SetFloat64(double value);
    void SetPointer(void* value);
    // The value retains the object; with adopt set it takes over the caller's
    // reference instead.
    void SetDate(CFDateRef value, bool adopt);
    void SetString(CFStringRef value, bool adopt);
    void SetPoint(const CBPoint& value);
    void SetSize(const CBSize& value);
    void SetRect(const CBRect& value);

    bool GetBoolean() const;
    UInt32 GetUInt32() const;
    SInt32 GetSInt32() const;
    UInt64 GetUInt64() const;
    SInt64 GetSInt64() const;
    double GetFloat64() const;
    void* GetPointer() const;
    // Not retained for the caller.
    CFDateRef GetDate() const;
    CFStringRef GetString() const;
    CBPoint GetPoint() const;
    CBSize GetSize() const;
    CBRect GetRect() const;

    static UInt32 GetTypeSize(UInt32 theType);

private:
    static bool IsHeapType(UInt32 theType);
    template <typename T>
    T* Block() const
    {
        return reinterpret_cast<T*>(mData);
    }
    void CopyFrom(const CBValue& other);
    // The value as the 64-bit pattern numbers compare by.
    UInt64 GetComparablePattern() const;

    UInt32 mType = kTypeInvalid;
    // The inline value, the owned heap block or the retained reference.
    uintptr_t mData = 0;
};
