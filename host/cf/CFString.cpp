#include "host/cf/CFString.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

namespace {

const std::u16string& Units(CFStringRef string)
{
    static const std::u16string empty;
    return string ? string->units : empty;
}

CFRange Clamp(CFRange range, size_t length)
{
    CFIndex len = CFIndex(length);
    CFIndex loc = std::clamp<CFIndex>(range.location, 0, len);
    CFIndex n = std::clamp<CFIndex>(range.length, 0, len - loc);
    return CFRange{loc, n};
}

locale_t UnicodeLocale()
{
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

locale_t CLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

CFStringObject* Make(std::u16string units, bool isMutable)
{
    return new CFStringObject(std::move(units), isMutable);
}

} // namespace

namespace host::cf {

UniChar FoldLower(UniChar unit)
{
    if (unit < 0x80)
        return (unit >= u'A' && unit <= u'Z') ? UniChar(unit + 32) : unit;
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return unit;
    locale_t locale = UnicodeLocale();
    if (!locale)
        return unit;
    wint_t c = towlower_l(wint_t(unit), locale);
    return c <= 0xFFFF ? UniChar(c) : unit;
}

UniChar FoldUpper(UniChar unit)
{
    if (unit < 0x80)
        return (unit >= u'a' && unit <= u'z') ? UniChar(unit - 32) : unit;
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return unit;
    locale_t locale = UnicodeLocale();
    if (!locale)
        return unit;
    wint_t c = towupper_l(wint_t(unit), locale);
    return c <= 0xFFFF ? UniChar(c) : unit;
}

} // namespace host::cf

CFHashCode CFStringObject::Hash() const
{
    // FNV-1a over the units.
    uint64_t h = 1469598103934665603ull;
    for (char16_t u : units) {
        h ^= UInt16(u);
        h *= 1099511628211ull;
    }
    return CFHashCode(h);
}

bool CFStringObject::Equals(const CFObject& other) const
{
    return units == static_cast<const CFStringObject&>(other).units;
}

CFStringRef CFStringMakeConstantString(const char* utf8)
{
    static std::mutex lock;
    static std::map<std::string, CFStringObject*, std::less<>>* table = new std::map<std::string, CFStringObject*, std::less<>>;
    std::string_view key(utf8 ? utf8 : "");
    std::lock_guard<std::mutex> guard(lock);
    auto it = table->find(key);
    if (it != table->end())
        return it->second;
    std::u16string units;
    if (!host::cf::DecodeBytes(reinterpret_cast<const UInt8*>(key.data()), key.size(), kCFStringEncodingUTF8, false, units))
        host::cf::DecodeBytes(reinterpret_cast<const UInt8*>(key.data()), key.size(), kCFStringEncodingISOLatin1, false, units);
    CFStringObject* object = Make(std::move(units), false);
    object->MakeImmortal();
    table->emplace(std::string(key), object);
    return object;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text, CFStringEncoding encoding)
{
    if (!text)
        return nullptr;
    return CFStringCreateWithBytes(allocator, reinterpret_cast<const UInt8*>(text), CFIndex(std::strlen(text)), encoding, false);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex count, CFStringEncoding encoding,
                                    Boolean isExternalRepresentation)
{
    if (count < 0 || (count > 0 && !bytes))
        return nullptr;
    std::u16string units;
    if (!host::cf::DecodeBytes(bytes, size_t(count), encoding, isExternalRepresentation, units))
        return nullptr;
    return Make(std::move(units), false);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* units, CFIndex count)
{
    if (count < 0 || (count > 0 && !units))
        return nullptr;
    return Make(std::u16string(units, size_t(count)), false);
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef string)
{
    return Make(Units(string), false);
}

CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef string, CFRange range)
{
    const std::u16string& u = Units(string);
    CFRange r = Clamp(range, u.size());
    return Make(u.substr(size_t(r.location), size_t(r.length)), false);
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex)
{
    return Make(std::u16string(), true);
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef string)
{
    return Make(Units(string), true);
}

CFStringRef CFStringCreateWithFormat(CFAllocatorRef allocator, CFFormatOptionsRef options, CFStringRef format, ...)
{
    va_list args;
    va_start(args, format);
    CFStringRef result = CFStringCreateWithFormatAndArguments(allocator, options, format, args);
    va_end(args);
    return result;
}

CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef, CFFormatOptionsRef, CFStringRef format, va_list arguments)
{
    if (!format)
        return nullptr;
    std::u16string out;
    va_list copy;
    va_copy(copy, arguments);
    host::cf::FormatAppend(out, format->units.data(), format->units.size(), copy);
    va_end(copy);
    return Make(std::move(out), false);
}

CFStringRef CFCopyDescription(CFTypeRef object)
{
    if (!object)
        return nullptr;
    if (object->TypeID() == kCFTypeIDString)
        return CFStringCreateCopy(nullptr, static_cast<CFStringRef>(object));
    char text[64];
    std::snprintf(text, sizeof(text), "<CFType %lu %p>", object->TypeID(), static_cast<const void*>(object));
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingASCII);
}

CFIndex CFStringGetLength(CFStringRef string)
{
    return CFIndex(Units(string).size());
}

UniChar CFStringGetCharacterAtIndex(CFStringRef string, CFIndex index)
{
    const std::u16string& u = Units(string);
    if (index < 0 || size_t(index) >= u.size())
        return 0;
    return u[size_t(index)];
}

void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer)
{
    const std::u16string& u = Units(string);
    CFRange r = Clamp(range, u.size());
    if (buffer && r.length > 0)
        std::memcpy(buffer, u.data() + r.location, size_t(r.length) * sizeof(UniChar));
}

CFIndex CFStringGetBytes(CFStringRef string, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufferLength,
                         CFIndex* usedBufferLength)
{
    const std::u16string& u = Units(string);
    CFRange r = Clamp(range, u.size());
    host::cf::EncodeResult result = host::cf::EncodeUnits(
        u.data() + r.location, size_t(r.length), encoding,
        lossByte ? host::cf::LossMode::Replace : host::cf::LossMode::Stop, lossByte, isExternalRepresentation,
        buffer, buffer ? size_t(std::max<CFIndex>(maxBufferLength, 0)) : 0);
    if (usedBufferLength)
        *usedBufferLength = CFIndex(result.bytes);
    return CFIndex(result.units);
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    if (!buffer || bufferSize < 1)
        return false;
    const std::u16string& u = Units(string);
    host::cf::EncodeResult result = host::cf::EncodeUnits(u.data(), u.size(), encoding, host::cf::LossMode::Stop, 0,
                                                          false, reinterpret_cast<UInt8*>(buffer), size_t(bufferSize - 1));
    if (result.units != u.size()) {
        buffer[0] = 0;
        return false;
    }
    buffer[result.bytes] = 0;
    return true;
}

SInt32 CFStringGetIntValue(CFStringRef string)
{
    const std::u16string& u = Units(string);
    size_t i = 0;
    while (i < u.size() && (u[i] == u' ' || u[i] == u'\t' || u[i] == u'\n' || u[i] == u'\r'))
        ++i;
    bool negative = false;
    if (i < u.size() && (u[i] == u'-' || u[i] == u'+'))
        negative = u[i++] == u'-';
    int64_t value = 0;
    while (i < u.size() && u[i] >= u'0' && u[i] <= u'9') {
        value = value * 10 + (u[i++] - u'0');
        if (value > int64_t(INT_MAX) + 1)
            value = int64_t(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    return SInt32(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

double CFStringGetDoubleValue(CFStringRef string)
{
    const std::u16string& u = Units(string);
    std::string ascii;
    for (char16_t c : u) {
        if (c >= 0x80)
            break;
        ascii.push_back(char(c));
    }
    locale_t locale = CLocale();
    return locale ? strtod_l(ascii.c_str(), nullptr, locale) : std::strtod(ascii.c_str(), nullptr);
}

namespace {

int CompareUnits(const char16_t* a, size_t na, const char16_t* b, size_t nb, bool fold)
{
    size_t n = std::min(na, nb);
    for (size_t i = 0; i < n; ++i) {
        UniChar x = a[i], y = b[i];
        if (fold) {
            x = host::cf::FoldLower(x);
            y = host::cf::FoldLower(y);
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (na == nb)
        return 0;
    return na < nb ? -1 : 1;
}

bool MatchAt(const std::u16string& s, size_t at, const std::u16string& f, bool fold)
{
    for (size_t k = 0; k < f.size(); ++k) {
        UniChar x = s[at + k], y = f[k];
        if (x != y && (!fold || host::cf::FoldLower(x) != host::cf::FoldLower(y)))
            return false;
    }
    return true;
}

} // namespace

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags options)
{
    const std::u16string& x = Units(a);
    const std::u16string& y = Units(b);
    return CompareUnits(x.data(), x.size(), y.data(), y.size(), options & kCFCompareCaseInsensitive);
}

CFComparisonResult CFStringCompareWithOptions(CFStringRef a, CFStringRef b, CFRange rangeOfA, CFStringCompareFlags options)
{
    const std::u16string& x = Units(a);
    const std::u16string& y = Units(b);
    CFRange r = Clamp(rangeOfA, x.size());
    return CompareUnits(x.data() + r.location, size_t(r.length), y.data(), y.size(), options & kCFCompareCaseInsensitive);
}

Boolean CFStringFindWithOptions(CFStringRef string, CFStringRef find, CFRange range, CFStringCompareFlags options,
                                CFRange* result)
{
    const std::u16string& s = Units(string);
    const std::u16string& f = Units(find);
    CFRange r = Clamp(range, s.size());
    if (f.empty() || size_t(r.length) < f.size())
        return false;
    bool fold = options & kCFCompareCaseInsensitive;
    size_t first = size_t(r.location);
    size_t last = size_t(r.location + r.length) - f.size();
    bool backwards = options & kCFCompareBackwards;
    bool anchored = options & kCFCompareAnchored;
    for (size_t step = 0; step <= last - first; ++step) {
        size_t at = backwards ? last - step : first + step;
        if (MatchAt(s, at, f, fold)) {
            if (result)
                *result = CFRange{CFIndex(at), CFIndex(f.size())};
            return true;
        }
        if (anchored)
            break;
    }
    return false;
}

CFRange CFStringFind(CFStringRef string, CFStringRef find, CFStringCompareFlags options)
{
    CFRange result{kCFNotFound, 0};
    if (!CFStringFindWithOptions(string, find, CFRange{0, CFStringGetLength(string)}, options, &result))
        return CFRange{kCFNotFound, 0};
    return result;
}

Boolean CFStringHasPrefix(CFStringRef string, CFStringRef prefix)
{
    const std::u16string& s = Units(string);
    const std::u16string& p = Units(prefix);
    return !p.empty() && s.size() >= p.size() && s.compare(0, p.size(), p) == 0;
}

Boolean CFStringHasSuffix(CFStringRef string, CFStringRef suffix)
{
    const std::u16string& s = Units(string);
    const std::u16string& p = Units(suffix);
    return !p.empty() && s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

void CFStringAppend(CFMutableStringRef string, CFStringRef appended)
{
    if (!string)
        return;
    if (appended == string) {
        string->units += std::u16string(string->units);
        return;
    }
    string->units += Units(appended);
}

void CFStringAppendCharacters(CFMutableStringRef string, const UniChar* units, CFIndex count)
{
    if (string && units && count > 0)
        string->units.append(units, size_t(count));
}

void CFStringAppendCString(CFMutableStringRef string, const char* text, CFStringEncoding encoding)
{
    if (!string || !text)
        return;
    host::cf::DecodeBytes(reinterpret_cast<const UInt8*>(text), std::strlen(text), encoding, false, string->units);
}

void CFStringInsert(CFMutableStringRef string, CFIndex index, CFStringRef inserted)
{
    if (!string)
        return;
    std::u16string copy = Units(inserted);
    size_t at = size_t(std::clamp<CFIndex>(index, 0, CFIndex(string->units.size())));
    string->units.insert(at, copy);
}

void CFStringDelete(CFMutableStringRef string, CFRange range)
{
    if (!string)
        return;
    CFRange r = Clamp(range, string->units.size());
    string->units.erase(size_t(r.location), size_t(r.length));
}

void CFStringReplace(CFMutableStringRef string, CFRange range, CFStringRef replacement)
{
    if (!string)
        return;
    std::u16string copy = Units(replacement);
    CFRange r = Clamp(range, string->units.size());
    string->units.replace(size_t(r.location), size_t(r.length), copy);
}

void CFStringReplaceAll(CFMutableStringRef string, CFStringRef replacement)
{
    if (string && replacement != string)
        string->units = Units(replacement);
}

void CFStringLowercase(CFMutableStringRef string, const void*)
{
    if (string)
        for (char16_t& u : string->units)
            u = host::cf::FoldLower(u);
}

void CFStringUppercase(CFMutableStringRef string, const void*)
{
    if (string)
        for (char16_t& u : string->units)
            u = host::cf::FoldUpper(u);
}

namespace host::cf {
namespace {

void AppendBytes(std::u16string& out, const char* bytes, size_t n)
{
    const UInt8* p = reinterpret_cast<const UInt8*>(bytes);
    if (!DecodeBytes(p, n, kCFStringEncodingUTF8, false, out))
        DecodeBytes(p, n, kCFStringEncodingMacRoman, false, out);
}

// snprintf of one directive, its text appended.
template <typename T>
void AppendPrintf(std::u16string& out, const std::string& pattern, T value)
{
    char small[128];
    int n = std::snprintf(small, sizeof(small), pattern.c_str(), value);
    if (n < 0)
        return;
    if (size_t(n) < sizeof(small)) {
        AppendBytes(out, small, size_t(n));
        return;
    }
    std::string big(size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), pattern.c_str(), value);
    AppendBytes(out, big.data(), size_t(n));
}

void Pad(std::u16string& out, size_t start, int width, bool left)
{
    size_t len = out.size() - start;
    if (width <= 0 || len >= size_t(width))
        return;
    std::u16string pad(size_t(width) - len, u' ');
    if (left)
        out += pad;
    else
        out.insert(start, pad);
}

// How an argument is fetched from the list.
enum class Kind { None, Int, Long, LongLong, PtrDiff, IntMax, Size, UInt, ULong, ULongLong, UIntMax, Double, LongDouble, Pointer };

struct Value {
    Kind kind = Kind::None;
    long long i = 0;
    unsigned long long u = 0;
    double d = 0;
    long double ld = 0;
    const void* p = nullptr;
};

enum class Length { None, Char, Short, Long, LongLong, LongDouble, Size, PtrDiff, IntMax };

struct Directive {
    size_t start = 0, end = 0; // the directive's text in the format
    std::string flags;
    bool left = false;
    int width = -1, widthArg = -1;
    int precision = -1, precisionArg = -1;
    int valueArg = -1;
    Length length = Length::None;
    UniChar conversion = 0;
    bool known = true;
};

Kind KindOf(const Directive& d)
{
    switch (d.conversion) {
    case u'd': case u'i':
        switch (d.length) {
        case Length::Long: return Kind::Long;
        case Length::LongLong: return Kind::LongLong;
        case Length::Size: case Length::PtrDiff: return Kind::PtrDiff;
        case Length::IntMax: return Kind::IntMax;
        default: return Kind::Int;
        }
    case u'u': case u'x': case u'X': case u'o':
        switch (d.length) {
        case Length::Long: return Kind::ULong;
        case Length::LongLong: return Kind::ULongLong;
        case Length::Size: case Length::PtrDiff: return Kind::Size;
        case Length::IntMax: return Kind::UIntMax;
        default: return Kind::UInt;
        }
    case u'D': return Kind::Long;
    case u'U': case u'O': return Kind::ULong;
    case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A':
        return d.length == Length::LongDouble ? Kind::LongDouble : Kind::Double;
    case u'c': case u'C': return d.length == Length::Long ? Kind::UInt : Kind::Int;
    case u'p': case u's': case u'S': case u'@': case u'n': return Kind::Pointer;
    default: return Kind::None;
    }
}

// Reads "n$" at i; the zero-based position, or -1 (i unchanged) when absent.
int ReadPosition(const UniChar* f, size_t length, size_t& i)
{
    size_t k = i;
    int n = 0;
    while (k < length && f[k] >= u'0' && f[k] <= u'9') {
        n = std::min(n * 10 + (f[k] - u'0'), 1000);
        ++k;
    }
    if (k == i || k >= length || f[k] != u'$' || n == 0)
        return -1;
    i = k + 1;
    return n - 1;
}

// Parses the directive that starts at f[i] == '%'; sequential arguments take
// the next free index.
Directive Parse(const UniChar* f, size_t length, size_t i, int& next)
{
    Directive d;
    d.start = i++;
    int position = ReadPosition(f, length, i);
    while (i < length && (f[i] == u'-' || f[i] == u'+' || f[i] == u' ' || f[i] == u'#' || f[i] == u'0' || f[i] == u'\'')) {
        if (f[i] == u'-')
            d.left = true;
        if (f[i] != u'\'')
            d.flags.push_back(char(f[i]));
        ++i;
    }
    // A width or precision: "*" (optionally "*n$") takes an argument, digits give the value.
    auto readAmount = [&](int& value, int& argument, bool digitsRequired) {
        if (i < length && f[i] == u'*') {
            ++i;
            int p = ReadPosition(f, length, i);
            argument = p >= 0 ? p : next++;
            return;
        }
        int n = 0;
        bool any = false;
        while (i < length && f[i] >= u'0' && f[i] <= u'9') {
            n = std::min(n * 10 + (f[i] - u'0'), 100000);
            any = true;
            ++i;
        }
        if (any || !digitsRequired)
            value = n;
    };
    readAmount(d.width, d.widthArg, true);
    if (i < length && f[i] == u'.') {
        ++i;
        readAmount(d.precision, d.precisionArg, false);
    }
    if (i < length) {
        switch (f[i]) {
        case u'h':
            ++i;
            d.length = Length::Short;
            if (i < length && f[i] == u'h') { ++i; d.length = Length::Char; }
            break;
        case u'l':
            ++i;
            d.length = Length::Long;
            if (i < length && f[i] == u'l') { ++i; d.length = Length::LongLong; }
            break;
        case u'q': ++i; d.length = Length::LongLong; break;
        case u'L': ++i; d.length = Length::LongDouble; break;
        case u'z': ++i; d.length = Length::Size; break;
        case u't': ++i; d.length = Length::PtrDiff; break;
        case u'j': ++i; d.length = Length::IntMax; break;
        default: break;
        }
    }
    if (i >= length) {
        d.known = false;
        d.end = length;
        return d;
    }
    d.conversion = f[i++];
    d.end = i;
    if (d.conversion == u'%' || KindOf(d) == Kind::None) {
        d.known = d.conversion == u'%';
        return d;
    }
    d.valueArg = position >= 0 ? position : next++;
    return d;
}

void Note(std::vector<Kind>& kinds, int index, Kind kind)
{
    if (index < 0)
        return;
    if (size_t(index) >= kinds.size())
        kinds.resize(size_t(index) + 1, Kind::None);
    if (kinds[size_t(index)] == Kind::None)
        kinds[size_t(index)] = kind;
}

std::string PrintfPattern(const Directive& d, int width, int precision, const char* length, char conversion)
{
    std::string pattern = "%" + d.flags;
    if (width >= 0)
        pattern += std::to_string(width);
    if (precision >= 0) {
        pattern += '.';
        pattern += std::to_string(precision);
    }
    pattern += length;
    pattern += conversion;
    return pattern;
}

void Render(std::u16string& out, const Directive& d, const std::vector<Value>& values)
{
    auto at = [&values](int index) -> const Value& {
        static const Value none;
        return index >= 0 && size_t(index) < values.size() ? values[size_t(index)] : none;
    };
    bool left = d.left;
    int width = d.width;
    if (d.widthArg >= 0) {
        width = int(at(d.widthArg).i);
        if (width < 0) {
            left = true;
            width = width == INT_MIN ? 0 : -width;
        }
    }
    int precision = d.precisionArg >= 0 ? int(at(d.precisionArg).i) : d.precision;
    if (precision < 0)
        precision = -1;
    std::string flags = d.flags;
    if (left && flags.find('-') == std::string::npos)
        flags.push_back('-');
    Directive shown = d;
    shown.flags = flags;
    const Value& v = at(d.valueArg);
    size_t start = out.size();
    char conversion = char(d.conversion);
    switch (d.conversion) {
    case u'd': case u'i': case u'D': {
        long long n = v.i;
        if (d.length == Length::Short)
            n = short(n);
        else if (d.length == Length::Char)
            n = (signed char)(n);
        AppendPrintf(out, PrintfPattern(shown, width, precision, "ll", 'd'), n);
        break;
    }
    case u'u': case u'x': case u'X': case u'o': case u'U': case u'O': {
        unsigned long long n = v.u;
        if (d.length == Length::Short)
            n = UInt16(n);
        else if (d.length == Length::Char)
            n = UInt8(n);
        char c = conversion == 'U' ? 'u' : conversion == 'O' ? 'o' : conversion;
        AppendPrintf(out, PrintfPattern(shown, width, precision, "ll", c), n);
        break;
    }
    case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A':
        if (v.kind == Kind::LongDouble)
            AppendPrintf(out, PrintfPattern(shown, width, precision, "L", conversion), v.ld);
        else
            AppendPrintf(out, PrintfPattern(shown, width, precision, "", conversion), v.d);
        break;
    case u'p':
        AppendPrintf(out, PrintfPattern(shown, width, -1, "", 'p'), v.p);
        break;
    case u'c':
        if (d.length == Length::Long) {
            UInt32 c = UInt32(v.u);
            if (c < 0x10000) {
                out.push_back(UniChar(c));
            } else if (c <= 0x10FFFF) {
                c -= 0x10000;
                out.push_back(UniChar(0xD800 + (c >> 10)));
                out.push_back(UniChar(0xDC00 + (c & 0x3FF)));
            }
        } else {
            char byte = char(v.i);
            AppendBytes(out, &byte, 1);
        }
        Pad(out, start, width, left);
        break;
    case u'C':
        out.push_back(UniChar(v.i));
        Pad(out, start, width, left);
        break;
    case u's':
        if (d.length == Length::Long) {
            const wchar_t* text = static_cast<const wchar_t*>(v.p);
            if (!text) {
                out += u"(null)";
            } else {
                for (size_t n = 0; text[n] && (precision < 0 || n < size_t(precision)); ++n) {
                    UInt32 c = UInt32(text[n]);
                    if (c >= 0x10000 && c <= 0x10FFFF) {
                        c -= 0x10000;
                        out.push_back(UniChar(0xD800 + (c >> 10)));
                        out.push_back(UniChar(0xDC00 + (c & 0x3FF)));
                    } else if (c < 0x10000) {
                        out.push_back(UniChar(c));
                    }
                }
            }
        } else {
            const char* text = static_cast<const char*>(v.p);
            if (!text)
                text = "(null)";
            size_t n = precision >= 0 ? strnlen(text, size_t(precision)) : std::strlen(text);
            AppendBytes(out, text, n);
        }
        Pad(out, start, width, left);
        break;
    case u'S': {
        const UniChar* text = static_cast<const UniChar*>(v.p);
        if (text) {
            size_t n = 0;
            while (text[n] && (precision < 0 || n < size_t(precision)))
                ++n;
            out.append(text, n);
        } else {
            out += u"(null)";
        }
        Pad(out, start, width, left);
        break;
    }
    case u'@': {
        CFTypeRef object = static_cast<CFTypeRef>(v.p);
        if (!object) {
            out += u"(null)";
        } else if (object->TypeID() == kCFTypeIDString) {
            out += static_cast<CFStringRef>(object)->units;
        } else {
            CFStringRef description = CFCopyDescription(object);
            out += Units(description);
            CFRelease(description);
        }
        Pad(out, start, width, left);
        break;
    }
    default:
        // "%n" writes through an argument pointer; it is never honoured.
        break;
    }
}

} // namespace

void FormatAppend(std::u16string& out, const UniChar* f, size_t length, va_list args)
{
    // First every directive and the type of every argument it takes, so that
    // positional arguments ("%2$@") can be fetched in order.
    std::vector<Directive> directives;
    std::vector<Kind> kinds;
    int next = 0;
    for (size_t i = 0; i < length; ++i) {
        if (f[i] != u'%')
            continue;
        Directive d = Parse(f, length, i, next);
        Note(kinds, d.widthArg, Kind::Int);
        Note(kinds, d.precisionArg, Kind::Int);
        if (d.valueArg >= 0)
            Note(kinds, d.valueArg, KindOf(d));
        i = d.end - 1;
        directives.push_back(std::move(d));
    }
    std::vector<Value> values(kinds.size());
    for (size_t k = 0; k < kinds.size(); ++k) {
        Value& v = values[k];
        v.kind = kinds[k];
        switch (kinds[k]) {
        case Kind::Int: v.i = va_arg(args, int); v.u = unsigned(v.i); break;
        case Kind::Long: v.i = va_arg(args, long); break;
        case Kind::LongLong: v.i = va_arg(args, long long); break;
        case Kind::PtrDiff: v.i = va_arg(args, ptrdiff_t); break;
        case Kind::IntMax: v.i = va_arg(args, intmax_t); break;
        case Kind::UInt: v.u = va_arg(args, unsigned); v.i = (long long)v.u; break;
        case Kind::ULong: v.u = va_arg(args, unsigned long); break;
        case Kind::ULongLong: v.u = va_arg(args, unsigned long long); break;
        case Kind::Size: v.u = va_arg(args, size_t); break;
        case Kind::UIntMax: v.u = va_arg(args, uintmax_t); break;
        case Kind::Double: v.d = va_arg(args, double); break;
        case Kind::LongDouble: v.ld = va_arg(args, long double); break;
        case Kind::Pointer: v.p = va_arg(args, const void*); break;
        case Kind::None:
            // A position no directive names: its type is unknown, so nothing
            // after it can be read either.
            values.resize(k);
            k = kinds.size();
            break;
        }
    }
    for (Value& v : values) {
        bool isSigned = v.kind == Kind::Int || v.kind == Kind::Long || v.kind == Kind::LongLong ||
                        v.kind == Kind::PtrDiff || v.kind == Kind::IntMax;
        if (isSigned)
            v.u = static_cast<unsigned long long>(v.i);
        else
            v.i = static_cast<long long>(v.u);
    }
    size_t i = 0;
    for (const Directive& d : directives) {
        out.append(f + i, d.start - i);
        if (d.conversion == u'%' && d.known)
            out.push_back(u'%');
        else if (!d.known)
            out.append(f + d.start, d.end - d.start);
        else
            Render(out, d, values);
        i = d.end;
    }
    out.append(f + i, length - i);
}

} // namespace host::cf
