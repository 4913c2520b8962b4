#include "platform/foundation/strings/CString.h"

#include "platform/foundation/strings/CData.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

std::atomic<CFStringEncoding> gDefaultEncoding{kCFStringEncodingMacRoman};

const char kEmptyBytes[4] = {0, 0, 0, 0};
const UniChar kEmptyUnits[1] = {0};

const std::u16string& UnitsOf(CFStringRef string)
{
    static const std::u16string empty;
    return string ? string->units : empty;
}

bool IsConstantEmpty(CFStringRef string)
{
    return string == CFSTR("");
}

std::u16string Decode(const char* bytes, size_t count, CFStringEncoding encoding)
{
    std::u16string units;
    if (!host::cf::DecodeBytes(reinterpret_cast<const UInt8*>(bytes), count, encoding, false, units))
        units.clear();
    return units;
}

} // namespace

CFStringEncoding GetDefaultStringEncoding()
{
    return gDefaultEncoding.load(std::memory_order_relaxed);
}

void SetDefaultStringEncoding(CFStringEncoding encoding)
{
    gDefaultEncoding.store(encoding, std::memory_order_relaxed);
}

CFAllocatorRef GetFrameworkAllocator()
{
    static CFAllocatorRef allocator = [] {
        CFAllocatorContext context{};
        context.allocate = [](CFIndex size, CFOptionFlags, void*) { return std::malloc(size_t(size)); };
        context.reallocate = [](void* p, CFIndex size, CFOptionFlags, void*) { return std::realloc(p, size_t(size)); };
        context.deallocate = [](void* p, void*) { std::free(p); };
        return CFAllocatorCreate(nullptr, &context);
    }();
    return allocator;
}

// Construction

CString::CString() = default;

CString::CString(const CString& other)
{
    if (other.fString)
        fString = CFStringCreateMutableCopy(GetFrameworkAllocator(), 0, other.fString);
}

CString::CString(CString&& other) noexcept : fString(other.fString), fUnicodeBuffer(other.fUnicodeBuffer), fByteBuffer(other.fByteBuffer)
{
    other.fString = nullptr;
    other.fUnicodeBuffer = nullptr;
    other.fByteBuffer = nullptr;
}

CString::CString(CFStringRef string, bool release)
{
    SetCFString(string, release);
}

CString::CString(const char* text, int length, CFStringEncoding encoding)
{
    if (!text)
        return;
    size_t n = length < 0 ? std::strlen(text) : size_t(length);
    Adopt(Decode(text, n, encoding));
}

CString::CString(ConstStr255Param pascal, CFStringEncoding encoding)
{
    if (pascal)
        Adopt(Decode(reinterpret_cast<const char*>(pascal + 1), pascal[0], encoding));
}

CString::CString(const UniChar* units, int length)
{
    if (!units)
        return;
    size_t n = 0;
    if (length < 0)
        while (units[n])
            ++n;
    else
        n = size_t(length);
    Adopt(std::u16string(units, n));
}

CString::CString(ConstHFSUniStr255Param name)
{
    if (name)
        Adopt(std::u16string(name->unicode, std::min<size_t>(name->length, 255)));
}

CString::CString(char byte, CFStringEncoding encoding)
{
    Adopt(Decode(&byte, 1, encoding));
}

CString::CString(UniChar unit)
{
    Adopt(std::u16string(1, unit));
}

CString::CString(int value)
{
    Format("%d", value);
}

CString::CString(unsigned value)
{
    Format("%u", value);
}

CString::CString(const CString& source, UInt32 start, UInt32 count)
{
    const std::u16string& u = UnitsOf(source.fString);
    if (u.empty() || start > u.size())
        return;
    size_t n = std::min<size_t>(count, u.size() - start);
    Adopt(u.substr(start, n));
}

CString::~CString()
{
    if (fString)
        CFRelease(fString);
    delete fUnicodeBuffer;
    delete fByteBuffer;
}

CString& CString::operator=(const CString& other)
{
    if (this == &other)
        return *this;
    CFMutableStringRef copy = other.fString ? CFStringCreateMutableCopy(GetFrameworkAllocator(), 0, other.fString) : nullptr;
    if (fString)
        CFRelease(fString);
    fString = copy;
    return *this;
}

CString& CString::operator=(CString&& other) noexcept
{
    if (this == &other)
        return *this;
    if (fString)
        CFRelease(fString);
    fString = other.fString;
    other.fString = nullptr;
    // The conversion buffers are scratch space; trading them costs nothing.
    std::swap(fUnicodeBuffer, other.fUnicodeBuffer);
    std::swap(fByteBuffer, other.fByteBuffer);
    return *this;
}

void CString::Adopt(std::u16string&& units)
{
    if (!fString)
        fString = CFStringCreateMutable(GetFrameworkAllocator(), 0);
    fString->units = std::move(units);
}

CFMutableStringRef CString::Mutable()
{
    if (!fString)
        fString = CFStringCreateMutable(GetFrameworkAllocator(), 0);
    return fString;
}

void CString::SetCFString(CFStringRef string, bool release)
{
    CFMutableStringRef copy = nullptr;
    if (string && !IsConstantEmpty(string))
        copy = CFStringCreateMutableCopy(GetFrameworkAllocator(), 0, string);
    if (fString)
        CFRelease(fString);
    fString = copy;
    if (release && string)
        CFRelease(string);
}

void CString::SetCString(const std::string& text, CFStringEncoding encoding)
{
    Adopt(Decode(text.c_str(), std::strlen(text.c_str()), encoding));
}

void CString::SetFloat(double value)
{
    Format("%f", value);
}

void CString::SetUnsigned(UInt32 value)
{
    Format("%u", value);
}

void CString::SetInt(SInt32 value)
{
    Format("%i", value);
}

// Queries

CFStringRef CString::GetCFString() const
{
    return fString ? fString : CFSTR("");
}

UInt32 CString::GetLength() const
{
    return fString ? UInt32(fString->units.size()) : 0;
}

UniChar CString::GetCharAt(UInt32 index) const
{
    return index < GetLength() ? fString->units[index] : UniChar(0);
}

UInt32 CString::Hash() const
{
    return IsEmpty() ? 0 : UInt32(CFHash(fString));
}

int CString::Compare(const CString& other) const
{
    if (IsEmpty() || other.IsEmpty())
        return IsEmpty() == other.IsEmpty() ? 0 : (IsEmpty() ? -1 : 1);
    return int(CFStringCompare(fString, other.fString, 0));
}

int CString::CompareNoCase(const CString& other) const
{
    if (IsEmpty() || other.IsEmpty())
        return IsEmpty() == other.IsEmpty() ? 0 : (IsEmpty() ? -1 : 1);
    return int(CFStringCompare(fString, other.fString, kCFCompareCaseInsensitive));
}

// Searching and editing

bool CString::FindRange(const CString& other, UInt32 start, SInt32 length, CFStringCompareFlags options, CFRange* found) const
{
    if (IsEmpty()) {
        if (found)
            *found = CFRange{0, 0};
        return false;
    }
    UInt32 total = GetLength();
    if (start > total)
        return false;
    CFIndex span = length < 1 ? CFIndex(total - start) : std::min<CFIndex>(length, total - start);
    CFRange result;
    if (!CFStringFindWithOptions(fString, other.GetCFString(), CFRange{CFIndex(start), span}, options, &result))
        return false;
    if (found)
        *found = result;
    return true;
}

SInt32 CString::Find(const CString& other, UInt32 start) const
{
    CFRange found;
    return FindRange(other, start, 0, kCFCompareCaseInsensitive, &found) ? SInt32(found.location) : -1;
}

SInt32 CString::FindLast(const CString& other, SInt32 end) const
{
    if (IsEmpty())
        return -1;
    UInt32 total = GetLength();
    UInt32 span = (end < 0 || UInt32(end) >= total) ? total : UInt32(end);
    if (span == 0)
        return -1;
    CFRange found;
    return FindRange(other, 0, SInt32(span), kCFCompareCaseInsensitive | kCFCompareBackwards, &found)
        ? SInt32(found.location) : -1;
}

bool CString::Contains(const CString& other, bool ignoreCase) const
{
    if (ignoreCase)
        return Find(other) >= 0;
    return ToLower().Find(other.ToLower()) >= 0;
}

void CString::Replace(UInt32 start, UInt32 length, const CString& replacement)
{
    if (IsEmpty())
        return;
    CFStringReplace(fString, CFRange{CFIndex(start), CFIndex(length)}, replacement.GetCFString());
}

void CString::ReplaceFirst(const CString& find, const CString& replacement)
{
    SInt32 at = Find(find);
    if (at >= 0)
        Replace(UInt32(at), find.GetLength(), replacement);
}

void CString::ReplaceAll(const CString& find, const CString& replacement)
{
    if (IsEmpty() || find.IsEmpty())
        return;
    if (replacement.GetLength() < find.GetLength()) {
        // Each pass shortens the text, so this ends.
        SInt32 at;
        while ((at = Find(find)) >= 0)
            Replace(UInt32(at), find.GetLength(), replacement);
        return;
    }
    UInt32 from = 0;
    SInt32 at;
    while ((at = Find(find, from)) >= 0) {
        Replace(UInt32(at), find.GetLength(), replacement);
        from = UInt32(at) + replacement.GetLength();
    }
}

void CString::Insert(UInt32 index, const CString& other)
{
    if (IsEmpty()) {
        *this = other;
        return;
    }
    CFStringInsert(fString, std::min<CFIndex>(index, GetLength()), other.GetCFString());
}

CString& CString::operator+=(const CString& other)
{
    if (IsEmpty()) {
        if (this != &other)
            *this = other;
        return *this;
    }
    CFStringAppend(fString, other.GetCFString());
    return *this;
}

CString operator+(const CString& left, const CString& right)
{
    CString result(left);
    result += right;
    return result;
}

void CString::Clear()
{
    if (fString)
        fString->units.clear();
}

void CString::DeleteLeft(UInt32 count)
{
    if (fString)
        fString->units.erase(0, std::min<size_t>(count, fString->units.size()));
}

void CString::DeleteRight(UInt32 count)
{
    if (fString) {
        size_t n = std::min<size_t>(count, fString->units.size());
        fString->units.erase(fString->units.size() - n);
    }
}

CString CString::Left(UInt32 count) const
{
    if (count >= GetLength())
        return *this;
    return CString(*this, 0, count);
}

CString CString::Right(UInt32 count) const
{
    UInt32 total = GetLength();
    if (count >= total)
        return *this;
    return CString(*this, total - count, count);
}

void CString::TrimLeft(UniChar unit)
{
    if (!fString)
        return;
    std::u16string& u = fString->units;
    size_t n = 0;
    while (n < u.size() && u[n] == unit)
        ++n;
    u.erase(0, n);
}

void CString::TrimLeft(const CString& set)
{
    if (!fString || set.IsEmpty())
        return;
    std::u16string& u = fString->units;
    const std::u16string& s = set.fString->units;
    size_t n = 0;
    while (n < u.size() && s.find(u[n]) != std::u16string::npos)
        ++n;
    u.erase(0, n);
}

void CString::TrimRight(UniChar unit)
{
    if (!fString)
        return;
    std::u16string& u = fString->units;
    size_t n = u.size();
    while (n > 0 && u[n - 1] == unit)
        --n;
    u.erase(n);
}

void CString::TrimRight(const CString& set)
{
    if (!fString || set.IsEmpty())
        return;
    std::u16string& u = fString->units;
    const std::u16string& s = set.fString->units;
    size_t n = u.size();
    while (n > 0 && s.find(u[n - 1]) != std::u16string::npos)
        --n;
    u.erase(n);
}

void CString::Trim(const CString& set)
{
    TrimLeft(set);
    TrimRight(set);
}

void CString::MakeLower()
{
    if (fString)
        CFStringLowercase(fString, nullptr);
}

void CString::MakeUpper()
{
    if (fString)
        CFStringUppercase(fString, nullptr);
}

CString CString::ToLower() const
{
    CString copy(*this);
    copy.MakeLower();
    return copy;
}

CString CString::ToUpper() const
{
    CString copy(*this);
    copy.MakeUpper();
    return copy;
}

CString CString::Join(const std::vector<CString>& parts, const CString& separator)
{
    CString result;
    if (parts.empty())
        return result;
    std::u16string text;
    const std::u16string& sep = UnitsOf(separator.fString);
    for (const CString& part : parts) {
        text += UnitsOf(part.fString);
        text += sep;
    }
    text.erase(text.size() - std::min(sep.size(), text.size()));
    result.Adopt(std::move(text));
    return result;
}

std::vector<CString> CString::Split(const CString& separator) const
{
    std::vector<CString> parts;
    if (IsEmpty())
        return parts;
    if (separator.IsEmpty()) {
        parts.push_back(*this);
        return parts;
    }
    UInt32 from = 0;
    while (true) {
        SInt32 at = Find(separator, from);
        if (at < 0) {
            parts.emplace_back(*this, from);
            break;
        }
        parts.emplace_back(*this, from, UInt32(at) - from);
        from = UInt32(at) + separator.GetLength();
    }
    return parts;
}

// Conversions

const char* CString::GetCString(CFStringEncoding encoding) const
{
    if (!fString)
        return kEmptyBytes;
    const std::u16string& u = fString->units;
    CFIndex needed = 0;
    CFStringGetBytes(fString, CFRange{0, CFIndex(u.size())}, encoding, '?', false, nullptr, 0, &needed);
    size_t capacity = size_t(needed) + 16;
    UInt8* buffer;
    if (size_t(needed) + 17 <= 255) {
        buffer = fInline;
    } else {
        if (size_t(needed) + 17 > UINT32_MAX)
            return kEmptyBytes;
        UInt32 size = UInt32(needed + 17);
        if (!fByteBuffer) {
            fByteBuffer = new CData(size, 0);
            if (fByteBuffer->GetSize() != size)
                return kEmptyBytes;
        } else if (!fByteBuffer->EnsureSize(size, true)) {
            return kEmptyBytes;
        }
        buffer = static_cast<UInt8*>(fByteBuffer->GetPtr(0));
    }
    if (u.empty()) {
        buffer[0] = 0;
        return reinterpret_cast<const char*>(buffer);
    }
    CFIndex used = 0;
    CFStringGetBytes(fString, CFRange{0, CFIndex(u.size())}, encoding, '?', false, buffer, CFIndex(capacity), &used);
    std::memset(buffer + used, 0, 4);
    return reinterpret_cast<const char*>(buffer);
}

const UniChar* CString::GetUnicode() const
{
    if (!fString)
        return kEmptyUnits;
    size_t length = fString->units.size();
    size_t units = length + 1;
    UniChar* buffer;
    if (units * 2 < 256) {
        buffer = reinterpret_cast<UniChar*>(fInline);
    } else {
        if (units * 2 > UINT32_MAX)
            return kEmptyUnits;
        UInt32 size = UInt32(units * 2);
        if (!fUnicodeBuffer) {
            fUnicodeBuffer = new CData(size, 0);
            if (fUnicodeBuffer->GetSize() != size)
                return kEmptyUnits;
        } else if (!fUnicodeBuffer->EnsureSize(size, false)) {
            return kEmptyUnits;
        }
        buffer = static_cast<UniChar*>(fUnicodeBuffer->GetPtr(0));
    }
    CFStringGetCharacters(fString, CFRange{0, CFIndex(length)}, buffer);
    buffer[length] = 0;
    return buffer;
}

std::string CString::GetStdString(CFStringEncoding encoding) const
{
    return std::string(GetCString(encoding));
}

UInt32 CString::GetByteLength(CFStringEncoding encoding) const
{
    if (IsEmpty())
        return 0;
    CFIndex needed = 0;
    CFStringGetBytes(fString, CFRange{0, CFIndex(GetLength())}, encoding, '?', false, nullptr, 0, &needed);
    return UInt32(needed);
}

UInt32 CString::CopyToBuffer(void* buffer, UInt32 size, CFStringEncoding encoding) const
{
    UInt8* out = static_cast<UInt8*>(buffer);
    if (!out || size == 0)
        return 0;
    if (IsEmpty()) {
        out[0] = 0;
        return 0;
    }
    CFIndex used = 0;
    CFStringGetBytes(fString, CFRange{0, CFIndex(GetLength())}, encoding, '?', false, out, size, &used);
    UInt32 zeros = std::min<UInt32>(4, size - UInt32(used));
    std::memset(out + used, 0, zeros);
    return UInt32(used);
}

UInt32 CString::CopyToBytes(char* buffer, UInt32 size, CFStringEncoding encoding) const
{
    if (!buffer || size == 0)
        return 0;
    const std::u16string& u = UnitsOf(fString);
    host::cf::EncodeResult r = host::cf::EncodeUnits(u.data(), u.size(), encoding, host::cf::LossMode::Skip, 0, false,
                                                     reinterpret_cast<UInt8*>(buffer), size - 1);
    buffer[r.bytes] = 0;
    return UInt32(r.bytes);
}

UInt32 CString::CopyToUnicodeBuffer(UniChar* buffer, UInt32 capacity) const
{
    if (!buffer || capacity == 0)
        return 0;
    UInt32 n = std::min(GetLength(), capacity);
    if (n)
        std::memcpy(buffer, fString->units.data(), n * sizeof(UniChar));
    if (n < capacity)
        buffer[n] = 0;
    return n;
}

UInt32 CString::CopyToUnicode(UniChar* buffer, UInt32 capacity) const
{
    if (!buffer || capacity == 0)
        return 0;
    UInt32 n = std::min(GetLength(), capacity - 1);
    if (n)
        std::memcpy(buffer, fString->units.data(), n * sizeof(UniChar));
    buffer[n] = 0;
    return n;
}

void CString::GetPascalString(StringPtr out, CFStringEncoding encoding, UInt32 capacity) const
{
    if (!out)
        return;
    capacity = std::min<UInt32>(capacity, 255);
    const std::u16string& u = UnitsOf(fString);
    host::cf::EncodeResult r = host::cf::EncodeUnits(u.data(), u.size(), encoding, host::cf::LossMode::Replace, '?',
                                                     false, out + 1, capacity);
    out[0] = UInt8(r.bytes);
}

void CString::GetHFSUniStr255(HFSUniStr255* out) const
{
    if (!out)
        return;
    UInt32 n = std::min<UInt32>(GetLength(), 255);
    out->length = UInt16(n);
    if (n)
        std::memcpy(out->unicode, fString->units.data(), n * sizeof(UniChar));
}

SInt32 CString::GetIntValue() const
{
    if (IsEmpty())
        return 0;
    SInt32 v = CFStringGetIntValue(fString);
    if (v != 0)
        return v;
    // A value that reads as 0 in decimal may be hexadecimal, with or without "0x".
    std::string text = GetStdString(GetDefaultStringEncoding());
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    auto readHex = [](const char* s, UInt32* value) {
        char* end = nullptr;
        unsigned long long n = std::strtoull(s, &end, 16);
        if (end == s)
            return false;
        *value = UInt32(n);
        return true;
    };
    UInt32 value = 0;
    if (p[0] == '0' && p[1] == 'x' && readHex(p + 2, &value))
        return SInt32(value);
    if (readHex(p, &value))
        return SInt32(value);
    return 0;
}

double CString::GetDoubleValue() const
{
    return IsEmpty() ? 0.0 : CFStringGetDoubleValue(fString);
}

bool CString::IsInteger() const
{
    if (IsEmpty())
        return false;
    const std::u16string& u = fString->units;
    size_t i = u[0] == u'-' ? 1 : 0;
    for (; i < u.size(); ++i)
        if (u[i] < u'0' || u[i] > u'9')
            return false;
    return true;
}

OSType CString::ToOSType() const
{
    char bytes[4] = {' ', ' ', ' ', ' '};
    const char* text = GetCString(GetDefaultStringEncoding());
    for (int i = 0; i < 4 && text[i]; ++i)
        bytes[i] = text[i];
    return OSType(UInt8(bytes[0])) << 24 | OSType(UInt8(bytes[1])) << 16 | OSType(UInt8(bytes[2])) << 8 | UInt8(bytes[3]);
}

// Formatting

void CString::FormatV(const UniChar* format, size_t length, va_list arguments)
{
    std::u16string out;
    host::cf::FormatAppend(out, format, length, arguments);
    Adopt(std::move(out));
}

void CString::Format(const char* format, ...)
{
    std::u16string f = format ? Decode(format, std::strlen(format), GetDefaultStringEncoding()) : std::u16string();
    va_list args;
    va_start(args, format);
    FormatV(f.data(), f.size(), args);
    va_end(args);
}

void CString::FormatCF(CFStringRef format, ...)
{
    std::u16string f = UnitsOf(format);
    va_list args;
    va_start(args, format);
    FormatV(f.data(), f.size(), args);
    va_end(args);
}

void CString::FormatUnicode(const UniChar* format, ...)
{
    size_t n = 0;
    if (format)
        while (format[n])
            ++n;
    std::u16string f = format ? std::u16string(format, n) : std::u16string();
    va_list args;
    va_start(args, format);
    FormatV(f.data(), f.size(), args);
    va_end(args);
}

CString EscapeXMLText(const CString& text)
{
    std::u16string out;
    const std::u16string& u = UnitsOf(text.GetCFString());
    out.reserve(u.size());
    for (char16_t c : u) {
        switch (c) {
        case u'"': out += u"&quot;"; break;
        case u'&': out += u"&amp;"; break;
        case u'\'': out += u"&apos;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        default: out.push_back(c); break;
        }
    }
    return CString(out.data(), int(out.size()));
}

int CompareWideStrings(const wchar_t* a, const wchar_t* b, size_t n)
{
    return n ? std::wcsncmp(a, b, n) : std::wcscmp(a, b);
}
