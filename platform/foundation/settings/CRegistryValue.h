#pragma once

#include "platform/foundation/strings/CString.h"

#include <string_view>

// Value types of the settings store.
enum : UInt32 {
    kRegistryTypeNone = 0,
    kRegistryTypeBool = 1,
    kRegistryTypeInteger = 2,
    kRegistryTypeDouble = 3,
    kRegistryTypeString = 4,
    kRegistryTypeBinary = 5,
};

// One typed value of the settings store; it owns its string or bytes. Each
// getter reads its own field whatever the type: callers test the type first.
class CRegistryValue {
public:
    CRegistryValue();
    explicit CRegistryValue(bool value);
    explicit CRegistryValue(SInt32 value);
    explicit CRegistryValue(double value);
    explicit CRegistryValue(const CString& value);
    explicit CRegistryValue(CString&& value);
    // The bytes are copied; when no buffer can be had the value has type 0.
    CRegistryValue(UInt32 size, const void* bytes);
    CRegistryValue(const CRegistryValue& other);
    CRegistryValue& operator=(const CRegistryValue& other);
    // Moving hands the string or bytes over; the source is left of type 0.
    CRegistryValue(CRegistryValue&& other) noexcept;
    CRegistryValue& operator=(CRegistryValue&& other) noexcept;
    virtual ~CRegistryValue();

    // Makes this a string value of the units; a string already held is
    // reused, and its storage with it.
    void SetString(std::u16string_view units);

    UInt32 GetType() const { return fType; }
    bool GetBool() const { return fType == kRegistryTypeBool && fData.boolean; }
    SInt32 GetDWORD() const { return fType == kRegistryTypeInteger ? fData.integer : 0; }
    double GetDouble() const { return fType == kRegistryTypeDouble ? fData.real : 0.0; }
    CString GetString() const;
    // The buffer (null unless binary) and its size.
    const UInt8* GetBinary(UInt32& size) const;

private:
    void Free();
    void CopyFrom(const CRegistryValue& other);

    UInt32 fType = kRegistryTypeNone;
    union {
        bool boolean;
        SInt32 integer;
        double real;
        CString* string;
        struct {
            UInt32 size;
            UInt8* bytes;
        } binary;
    } fData{};
};
