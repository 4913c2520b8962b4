/*
 * Converts text between UTF-16 units and bytes, by hand for the Unicode forms, ASCII and Latin-1
 * and through iconv for the other charsets. EncodeUnits and DecodeBytes try their routes in the
 * same order: native code, then a plain copy when the text is all ASCII, then an iconv descriptor
 * from a cache held per thread. Encoding may stop part way and reports how many bytes and units it
 * got through, while decoding either succeeds whole or leaves the output string at its old length.
 * Both directions apply the same surrogate arithmetic, so characters above U+FFFF travel as two
 * units.
 */
#include "host/cf/CFStringEncoding.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace host::cf {
namespace {

// kHostLittle being false is taken to mean big-endian further down, so a mixed-endian host must
// not compile.
static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
constexpr bool kHostLittle = std::endian::native == std::endian::little;
// Naming the byte order keeps iconv from adding or expecting a byte-order mark, which plain
// "UTF-16" would bring in.
constexpr const char* kHostUTF16 = kHostLittle ? "UTF-16LE" : "UTF-16BE";

// iconv charset of an encoding that is not converted natively; null when
// there is none.
const char* IconvName(CFStringEncoding encoding)
{
    // MacJapanese and ShiftJIS share a charset name, but the cache is keyed by encoding number, so
    // each gets its own descriptor.
    switch (encoding) {
    case kCFStringEncodingMacRoman: return "MACINTOSH";
    case kCFStringEncodingMacJapanese: return "SHIFT_JIS";
    case kCFStringEncodingMacChineseTrad: return "BIG5";
    case kCFStringEncodingMacKorean: return "EUC-KR";
    case kCFStringEncodingMacCyrillic: return "MAC-CYRILLIC";
    case kCFStringEncodingMacChineseSimp: return "EUC-CN";
    case kCFStringEncodingMacCentralEurRoman: return "MAC-CENTRALEUROPE";
    case kCFStringEncodingWindowsLatin1: return "CP1252";
    case kCFStringEncodingWindowsLatin2: return "CP1250";
    case kCFStringEncodingWindowsCyrillic: return "CP1251";
    case kCFStringEncodingWindowsGreek: return "CP1253";
    case kCFStringEncodingWindowsLatin5: return "CP1254";
    case kCFStringEncodingDOSJapanese: return "CP932";
    case kCFStringEncodingShiftJIS: return "SHIFT_JIS";
    default: return nullptr;
    }
}

// Must agree with the cases in EncodeOne and DecodeNative: an encoding listed here but missing
// there would count each character as unconvertible and fail to decode.
bool IsNative(CFStringEncoding encoding)
{
    switch (encoding) {
    case kCFStringEncodingUTF8:
    case kCFStringEncodingUnicode:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE:
    case kCFStringEncodingASCII:
    case kCFStringEncodingISOLatin1:
        return true;
    default:
        return false;
    }
}

// iconv descriptors are not safe to share between threads; each thread keeps
// the few it has opened.
class IconvCache {
public:
    // Runs at thread exit, because the cache is a thread_local object.
    ~IconvCache()
    {
        for (size_t i = 0; i < count_; ++i)
            iconv_close(entries_[i].cd);
    }

    // Descriptor for one direction; (iconv_t)-1 when iconv has no such pair.
    iconv_t Get(CFStringEncoding encoding, bool toUnicode)
    {
        // Direction is part of the key, since a descriptor converts one way.
        for (size_t i = 0; i < count_; ++i)
            if (entries_[i].encoding == encoding && entries_[i].toUnicode == toUnicode)
                return entries_[i].cd;
        const char* name = IconvName(encoding);
        if (!name)
            return reinterpret_cast<iconv_t>(-1);
        // iconv_open takes the target charset first. A failed open is not remembered, so the next
        // request tries again.
        iconv_t cd = toUnicode ? iconv_open(kHostUTF16, name) : iconv_open(name, kHostUTF16);
        if (cd == reinterpret_cast<iconv_t>(-1))
            return cd;
        // The 14 charset cases in two directions make 28 possible keys for 16 slots. When full,
        // slot 0, the one opened longest ago, is closed and the rest move down, however recently
        // it was used. A descriptor from an earlier Get can therefore be closed by a later one, so
        // use it before asking for another.
        if (count_ == kMax) {
            iconv_close(entries_[0].cd);
            std::memmove(&entries_[0], &entries_[1], sizeof(Entry) * (kMax - 1));
            --count_;
        }
        entries_[count_++] = Entry{encoding, toUnicode, cd};
        return cd;
    }

private:
    struct Entry {
        CFStringEncoding encoding;
        bool toUnicode;
        iconv_t cd;
    };
    static constexpr size_t kMax = 16;
    Entry entries_[kMax];
    size_t count_ = 0;
};

IconvCache& Cache()
{
    thread_local IconvCache cache;
    return cache;
}

// Byte encodings converted through iconv whose bytes 0-127 are ASCII: text
// that is all ASCII converts unit for unit without calling iconv.
bool IsAsciiTransparent(CFStringEncoding encoding)
{
    // Both fast paths rely on this list. Adding a charset that gives a byte below 0x80 another
    // meaning would yield wrong text with no error. The multi-byte charsets are absent and go
    // through iconv even for plain ASCII.
    switch (encoding) {
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingMacCentralEurRoman:
    case kCFStringEncodingMacCyrillic:
    case kCFStringEncodingWindowsLatin1:
    case kCFStringEncodingWindowsLatin2:
    case kCFStringEncodingWindowsCyrillic:
    case kCFStringEncodingWindowsGreek:
    case kCFStringEncodingWindowsLatin5:
        return true;
    default:
        return false;
    }
}

// A character above U+FFFF is one high unit followed by one low unit; either without its partner
// is a lone surrogate.
bool IsHigh(UniChar u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(UniChar u) { return u >= 0xDC00 && u <= 0xDFFF; }

void Put16(UInt8* p, UInt16 v, bool big)
{
    if (big) { p[0] = UInt8(v >> 8); p[1] = UInt8(v); }
    else { p[0] = UInt8(v); p[1] = UInt8(v >> 8); }
}

void Put32(UInt8* p, UInt32 v, bool big)
{
    // Bytes are taken from the most significant down: i = 0 gives v >> 24, which lands in p[0] for
    // big-endian and in p[3] for little-endian.
    for (int i = 0; i < 4; ++i)
        p[big ? i : 3 - i] = UInt8(v >> (24 - 8 * i));
}

// Encodes one character natively. Returns the byte count (0 when the
// encoding cannot hold it).
size_t EncodeOne(CFStringEncoding encoding, UInt32 cp, bool lone, UInt8 (&out)[4], const UniChar* unitsIn, size_t n)
{
    // cp is the character, unitsIn its n source units, and lone marks an unpaired surrogate. The
    // UTF-16 forms copy the units as they are, so a lone surrogate passes through; the other
    // encodings return 0 for it and leave the choice to the caller's loss mode.
    switch (encoding) {
    case kCFStringEncodingUnicode:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE: {
        bool big = encoding == kCFStringEncodingUTF16BE || (encoding == kCFStringEncodingUnicode && !kHostLittle);
        // n is 1 or 2, so at most four bytes are written, which is the size of out.
        for (size_t i = 0; i < n; ++i)
            Put16(out + 2 * i, unitsIn[i], big);
        return 2 * n;
    }
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE: {
        if (lone)
            return 0;
        bool big = encoding == kCFStringEncodingUTF32BE || (encoding == kCFStringEncodingUTF32 && !kHostLittle);
        Put32(out, cp, big);
        return 4;
    }
    case kCFStringEncodingUTF8:
        if (lone)
            return 0;
        if (cp < 0x80) { out[0] = UInt8(cp); return 1; }
        if (cp < 0x800) { out[0] = UInt8(0xC0 | (cp >> 6)); out[1] = UInt8(0x80 | (cp & 0x3F)); return 2; }
        // U+20AC, for example, gives 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C, that is E2 82 AC.
        if (cp < 0x10000) {
            out[0] = UInt8(0xE0 | (cp >> 12)); out[1] = UInt8(0x80 | ((cp >> 6) & 0x3F));
            out[2] = UInt8(0x80 | (cp & 0x3F));
            return 3;
        }
        out[0] = UInt8(0xF0 | (cp >> 18)); out[1] = UInt8(0x80 | ((cp >> 12) & 0x3F));
        out[2] = UInt8(0x80 | ((cp >> 6) & 0x3F)); out[3] = UInt8(0x80 | (cp & 0x3F));
        return 4;
    case kCFStringEncodingASCII:
        if (cp < 0x80) { out[0] = UInt8(cp); return 1; }
        return 0;
    case kCFStringEncodingISOLatin1:
        if (cp < 0x100) { out[0] = UInt8(cp); return 1; }
        return 0;
    default:
        return 0;
    }
}

// Converts one character per round. Without a buffer the same loop runs and just adds up sizes, so
// counting and writing agree. The byte total begins at start, so a mark already written is
// included.
EncodeResult EncodeNative(const UniChar* units, size_t count, CFStringEncoding encoding, LossMode loss,
                          UInt8 replacement, UInt8* buffer, size_t capacity, size_t start)
{
    EncodeResult r;
    r.bytes = start;
    size_t i = 0;
    while (i < count) {
        UInt32 cp = units[i];
        size_t n = 1;
        bool lone = false;
        // D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high unit at the very end
        // has no partner and counts as lone.
        if (IsHigh(units[i]) && i + 1 < count && IsLow(units[i + 1])) {
            cp = 0x10000 + ((UInt32(units[i]) - 0xD800) << 10) + (UInt32(units[i + 1]) - 0xDC00);
            n = 2;
        } else if (IsHigh(units[i]) || IsLow(units[i])) {
            lone = true;
        }
        UInt8 bytes[4];
        size_t len = EncodeOne(encoding, cp, lone, bytes, units + i, n);
        // In Skip mode len stays 0: nothing is written, but i still moves past the character.
        if (len == 0) {
            if (loss == LossMode::Stop)
                break;
            if (loss == LossMode::Replace) {
                bytes[0] = replacement;
                len = 1;
            }
        }
        // Tested before anything is copied, so a character is written whole or not at all, and
        // units then points at the first one left out.
        if (buffer && r.bytes + len > capacity)
            break;
        if (buffer)
            std::memcpy(buffer + r.bytes, bytes, len);
        r.bytes += len;
        i += n;
    }
    r.units = i;
    return r;
}

EncodeResult EncodeIconv(iconv_t cd, const UniChar* units, size_t count, LossMode loss, UInt8 replacement,
                         UInt8* buffer, size_t capacity, size_t start)
{
    // The descriptor is reused, and an earlier conversion may have ended midway; a call with null
    // pointers puts it back in its initial state.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    EncodeResult r;
    r.bytes = start;
    char* in = const_cast<char*>(reinterpret_cast<const char*>(units));
    size_t inLeft = count * sizeof(UniChar);
    // Receives the output when only counting. Its contents are discarded, so each round starts
    // again at its beginning.
    char scratch[512];
    while (inLeft > 0) {
        char* out;
        size_t outLeft;
        if (buffer) {
            out = reinterpret_cast<char*>(buffer) + r.bytes;
            outLeft = capacity - r.bytes;
        } else {
            out = scratch;
            outLeft = sizeof(scratch);
        }
        char* outStart = out;
        size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        // Saved at once, before another library call can change errno.
        int err = errno;
        r.bytes += size_t(out - outStart);
        if (rc != size_t(-1))
            break;
        // A full caller buffer ends the conversion, with in at the first unconverted character. A
        // full scratch buffer just means another round.
        if (err == E2BIG) {
            if (buffer)
                break;
            continue;
        }
        // EINVAL reports input that ends in mid-character, here a high surrogate as the last unit.
        // It is handled like a character the charset lacks.
        if (err != EILSEQ && err != EINVAL)
            break;
        // The character at `in` has no form in the target encoding.
        UniChar u, next = 0;
        // next stays 0 when just one unit is left, and 0 is not a low surrogate, so n becomes 1.
        std::memcpy(&u, in, sizeof(u));
        if (inLeft >= 2 * sizeof(UniChar))
            std::memcpy(&next, in + sizeof(UniChar), sizeof(next));
        // Stepping over both halves of a pair gives one replacement byte for the character instead
        // of two.
        size_t n = (IsHigh(u) && IsLow(next)) ? 2 : 1;
        if (loss == LossMode::Stop)
            break;
        if (loss == LossMode::Replace) {
            if (buffer) {
                if (r.bytes >= capacity)
                    break;
                buffer[r.bytes] = replacement;
            }
            ++r.bytes;
        }
        in += n * sizeof(UniChar);
        inLeft -= n * sizeof(UniChar);
    }
    // Units still in inLeft were not consumed; units passed over by Replace or Skip count as
    // consumed.
    r.units = count - inLeft / sizeof(UniChar);
    return r;
}

// A strict decoder that appends as it goes, so on failure out may hold a partial result, which
// DecodeBytes cuts off.
bool DecodeUTF8(const UInt8* p, size_t n, std::u16string& out)
{
    size_t i = 0;
    while (i < n) {
        UInt32 c = p[i];
        size_t len;
        UInt32 min;
        if (c < 0x80) { out.push_back(char16_t(c)); ++i; continue; }
        else if ((c & 0xE0) == 0xC0) { len = 2; c &= 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { len = 3; c &= 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { len = 4; c &= 0x07; min = 0x10000; }
        else return false;
        // The sequence is cut short by the end of the input.
        if (i + len > n)
            return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        // min is the smallest value that needs this length, which rejects overlong forms: C0 AF
        // yields 0x2F, below 0x80. ED A0 80 yields 0xD800 and is refused as a surrogate.
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        // The reverse of the pairing in EncodeNative: 0x1F600 - 0x10000 = 0xF600, whose top ten
        // bits 0x3D give D83D and low ten bits 0x200 give DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
        i += len;
    }
    return true;
}

UInt32 Get32(const UInt8* p, bool big)
{
    return big ? (UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3])
               : (UInt32(p[3]) << 24 | UInt32(p[2]) << 16 | UInt32(p[1]) << 8 | p[0]);
}

// The external flag matters just for the UTF-8 mark; the UTF-16 and UTF-32 forms without a fixed
// order look for a mark regardless of it.
bool DecodeNative(const UInt8* p, size_t n, CFStringEncoding encoding, bool external, std::u16string& out)
{
    switch (encoding) {
    case kCFStringEncodingUTF8:
        if (external && n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
            p += 3;
            n -= 3;
        }
        return DecodeUTF8(p, n, out);
    case kCFStringEncodingUnicode:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE: {
        if (n % 2)
            return false;
        bool big = encoding == kCFStringEncodingUTF16BE || (encoding == kCFStringEncodingUnicode && !kHostLittle);
        // A leading mark overrides host order and is dropped. The BE and LE forms skip this test,
        // so there a mark stays in the text as U+FEFF.
        if (encoding == kCFStringEncodingUnicode && n >= 2) {
            if (p[0] == 0xFE && p[1] == 0xFF) { big = true; p += 2; n -= 2; }
            else if (p[0] == 0xFF && p[1] == 0xFE) { big = false; p += 2; n -= 2; }
        }
        // Surrogates are not checked for pairing, which matches the encoder passing lone ones
        // through.
        for (size_t i = 0; i < n; i += 2)
            out.push_back(char16_t(big ? (p[i] << 8 | p[i + 1]) : (p[i + 1] << 8 | p[i])));
        return true;
    }
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE: {
        if (n % 4)
            return false;
        bool big = encoding == kCFStringEncodingUTF32BE || (encoding == kCFStringEncodingUTF32 && !kHostLittle);
        if (encoding == kCFStringEncodingUTF32 && n >= 4) {
            if (Get32(p, true) == 0xFEFF) { big = true; p += 4; n -= 4; }
            else if (Get32(p, false) == 0xFEFF) { big = false; p += 4; n -= 4; }
        }
        for (size_t i = 0; i < n; i += 4) {
            UInt32 c = Get32(p + i, big);
            // UTF-32 holds whole characters, so a surrogate value is an error here, unlike in
            // UTF-16.
            if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
                return false;
            if (c >= 0x10000) {
                c -= 0x10000;
                out.push_back(char16_t(0xD800 + (c >> 10)));
                out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
            } else {
                out.push_back(char16_t(c));
            }
        }
        return true;
    }
    case kCFStringEncodingASCII:
        for (size_t i = 0; i < n; ++i) {
            if (p[i] >= 0x80)
                return false;
            out.push_back(char16_t(p[i]));
        }
        return true;
    case kCFStringEncodingISOLatin1:
        // Latin-1 bytes equal the first 256 code points, so no input can fail.
        for (size_t i = 0; i < n; ++i)
            out.push_back(char16_t(p[i]));
        return true;
    default:
        return false;
    }
}

// Lets iconv write straight into the tail of out; base marks the caller's text, which stays
// untouched.
bool DecodeIconv(iconv_t cd, const UInt8* p, size_t n, std::u16string& out)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t base = out.size();
    // Room for one unit per input byte plus a little slack. It is a first guess, and the E2BIG
    // branch grows it.
    out.resize(base + n + 8);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(p));
    size_t inLeft = n;
    size_t produced = 0;
    while (true) {
        // Recomputed each round, because resize may have moved the string's storage.
        char* o = reinterpret_cast<char*>(out.data() + base + produced);
        size_t outLeft = (out.size() - base - produced) * sizeof(char16_t);
        char* start = o;
        size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
        int err = errno;
        produced += size_t(o - start) / sizeof(char16_t);
        if (rc != size_t(-1)) {
            // Flush any shift state.
            o = reinterpret_cast<char*>(out.data() + base + produced);
            outLeft = (out.size() - base - produced) * sizeof(char16_t);
            start = o;
            // A null input with an output buffer makes iconv write whatever it still holds back,
            // so produced is updated once more.
            iconv(cd, nullptr, nullptr, &o, &outLeft);
            produced += size_t(o - start) / sizeof(char16_t);
            break;
        }
        if (err == E2BIG) {
            // in and inLeft have already advanced, so the next round carries on from where this
            // one stopped.
            out.resize(out.size() + n + 8);
            continue;
        }
        // Reached for invalid bytes and for a sequence cut off at the end of the input alike.
        out.resize(base);
        return false;
    }
    out.resize(base + produced);
    return true;
}

} // namespace

bool IsEncodingAvailable(CFStringEncoding encoding)
{
    if (IsNative(encoding))
        return true;
    // Tests the encoding direction, and leaves the opened descriptor in the cache for later use.
    return Cache().Get(encoding, false) != reinterpret_cast<iconv_t>(-1);
}

EncodeResult EncodeUnits(const UniChar* units, size_t count, CFStringEncoding encoding, LossMode loss,
                         UInt8 replacement, bool external, UInt8* buffer, size_t capacity)
{
    size_t start = 0;
    // Empty text gets no mark, so its result is zero bytes.
    if (external && count > 0) {
        UInt8 bom[4];
        size_t len = 0;
        // Just the two forms without a fixed byte order take a mark. It is written in host order,
        // so a little-endian host produces FF FE for UTF-16.
        if (encoding == kCFStringEncodingUnicode) {
            Put16(bom, 0xFEFF, !kHostLittle);
            len = 2;
        } else if (encoding == kCFStringEncodingUTF32) {
            Put32(bom, 0xFEFF, !kHostLittle);
            len = 4;
        }
        if (len) {
            if (buffer) {
                // A mark that does not fit ends the call with nothing written and nothing
                // consumed.
                if (capacity < len)
                    return EncodeResult{};
                std::memcpy(buffer, bom, len);
            }
            start = len;
        }
    }
    if (IsNative(encoding))
        return EncodeNative(units, count, encoding, loss, replacement, buffer, capacity, start);
    // ASCII fits all the listed charsets, so the loss mode plays no part on this path.
    if (IsAsciiTransparent(encoding) && std::all_of(units, units + count, [](UniChar u) { return u < 0x80; })) {
        // The comparison with start keeps the unsigned subtraction from wrapping around.
        size_t fits = buffer ? std::min(count, capacity > start ? capacity - start : 0) : count;
        if (buffer)
            for (size_t i = 0; i < fits; ++i)
                buffer[start + i] = UInt8(units[i]);
        return EncodeResult{start + fits, fits};
    }
    iconv_t cd = Cache().Get(encoding, false);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return EncodeResult{};
    return EncodeIconv(cd, units, count, loss, replacement, buffer, capacity, start);
}

bool DecodeBytes(const UInt8* bytes, size_t count, CFStringEncoding encoding, bool external, std::u16string& out)
{
    // Empty input succeeds if the encoding is known, and the converters below can count on at
    // least one byte.
    if (count == 0)
        return IsEncodingAvailable(encoding);
    if (IsNative(encoding)) {
        // DecodeNative may have appended units before it failed, so the old length is restored
        // here. DecodeIconv does this for itself.
        size_t base = out.size();
        if (DecodeNative(bytes, count, encoding, external, out))
            return true;
        out.resize(base);
        return false;
    }
    if (IsAsciiTransparent(encoding) && std::all_of(bytes, bytes + count, [](UInt8 b) { return b < 0x80; })) {
        out.append(bytes, bytes + count);
        return true;
    }
    iconv_t cd = Cache().Get(encoding, true);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    return DecodeIconv(cd, bytes, count, out);
}

} // namespace host::cf
