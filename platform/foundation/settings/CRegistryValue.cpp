/*
 * Holds one setting as a type tag and a union, and manages the heap storage behind strings and
 * bytes. Free, CopyFrom and the getters go by fType, so tag and pointer have to change together.
 * Copies get storage of their own; a move takes over the pointer and clears the source, so that
 * one object alone frees it. Both assignments release the old content before they take the new,
 * behind a self check.
 */
#include "platform/foundation/settings/CRegistryValue.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

CRegistryValue::CRegistryValue() = default;

CRegistryValue::CRegistryValue(bool value) : fType(kRegistryTypeBool)
{
    fData.boolean = value;
}

CRegistryValue::CRegistryValue(SInt32 value) : fType(kRegistryTypeInteger)
{
    fData.integer = value;
}

CRegistryValue::CRegistryValue(double value) : fType(kRegistryTypeDouble)
{
    fData.real = value;
}

CRegistryValue::CRegistryValue(const CString& value) : fType(kRegistryTypeString)
{
    fData.string = new CString(value);
}

CRegistryValue::CRegistryValue(CString&& value) : fType(kRegistryTypeString)
{
    fData.string = new CString(std::move(value));
}

CRegistryValue::CRegistryValue(UInt32 size, const void* bytes)
{
    // malloc(0) may give null; keep one byte so a zero-size value is still binary.
    auto* buffer = static_cast<UInt8*>(std::malloc(size ? size : 1));
    if (!buffer)
        return;
    // A size without bytes gives a zeroed buffer: size 4 with null makes four zero bytes.
    if (size && bytes)
        std::memcpy(buffer, bytes, size);
    else if (size)
        std::memset(buffer, 0, size);
    fType = kRegistryTypeBinary;
    fData.binary.size = size;
    fData.binary.bytes = buffer;
}

CRegistryValue::CRegistryValue(const CRegistryValue& other)
{
    CopyFrom(other);
}

CRegistryValue& CRegistryValue::operator=(const CRegistryValue& other)
{
    if (this != &other) {
        // Must precede CopyFrom, which clears fData without releasing what it points to.
        Free();
        CopyFrom(other);
    }
    return *this;
}

CRegistryValue::CRegistryValue(CRegistryValue&& other) noexcept : fType(other.fType), fData(other.fData)
{
    // Both objects hold the same pointer at this point; clearing the source prevents a second
    // delete or free.
    other.fType = kRegistryTypeNone;
    other.fData = {};
}

CRegistryValue& CRegistryValue::operator=(CRegistryValue&& other) noexcept
{
    if (this != &other) {
        Free();
        fType = other.fType;
        fData = other.fData;
        other.fType = kRegistryTypeNone;
        other.fData = {};
    }
    return *this;
}

CRegistryValue::~CRegistryValue()
{
    Free();
}

CString CRegistryValue::GetString() const
{
    return fType == kRegistryTypeString && fData.string ? *fData.string : CString();
}

const UInt8* CRegistryValue::GetBinary(UInt32& size) const
{
    if (fType != kRegistryTypeBinary) {
        size = 0;
        return nullptr;
    }
    size = fData.binary.size;
    return fData.binary.bytes;
}

// Strings come from new and bytes from malloc, so each has its own release. The reset at the end
// makes a second call harmless.
void CRegistryValue::Free()
{
    if (fType == kRegistryTypeString)
        delete fData.string;
    else if (fType == kRegistryTypeBinary)
        std::free(fData.binary.bytes);
    fType = kRegistryTypeNone;
    fData = {};
}

void CRegistryValue::CopyFrom(const CRegistryValue& other)
{
    fData = {};
    fType = kRegistryTypeNone;
    switch (other.fType) {
    case kRegistryTypeString:
        fData.string = new CString(other.fData.string ? *other.fData.string : CString());
        fType = kRegistryTypeString;
        break;
    case kRegistryTypeBinary: {
        const UInt32 size = other.fData.binary.size;
        auto* buffer = static_cast<UInt8*>(std::malloc(size ? size : 1));
        // The tag is still none here, so a failed allocation leaves an empty value and not a
        // binary one without a buffer.
        if (!buffer)
            break;
        if (size)
            std::memcpy(buffer, other.fData.binary.bytes, size);
        fData.binary.size = size;
        fData.binary.bytes = buffer;
        fType = kRegistryTypeBinary;
        break;
    }
    default:
        // Only types without heap storage get here, so copying the union as it is shares nothing.
        fData = other.fData;
        fType = other.fType;
        break;
    }
}

void CRegistryValue::SetString(std::u16string_view units)
{
    // A string that is not empty holds its own mutable text (never shared),
    // so its units can be rewritten where they are.
    if (fType == kRegistryTypeString && fData.string && fData.string->GetLength() && !units.empty()) {
        // Type and CString pointer stay as they are; only the characters change, whether the new
        // text is shorter or longer.
        const_cast<CFStringObject*>(fData.string->GetCFString())->units.assign(units);
        return;
    }
    *this = CRegistryValue(units.empty() ? CString() : CString(units.data(), int(units.size())));
}
