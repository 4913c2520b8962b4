/*
 * Finds user-visible texts by list id and index, first in the main bundle's string tables and then
 * in classic string resources. The id becomes a table name and the index a decimal key; a text
 * found there has its placeholders filled before it is returned. Resource bytes skip that step and
 * are just decoded. The resource encoding, the placeholder table and the observer are shared by
 * the whole process, so the encoding and placeholders have to be set before the lookups that
 * depend on them. String helpers for Pascal and UniChar buffers, wildcards and splitting complete
 * the file.
 */
#include "platform/foundation/system/LocalizedStrings.h"

#include "host/cf/Bundle.h"
#include "host/cf/LocalizedStrings.h"
#include "host/rsrc/ResourceFile.h"
#include "platform/foundation/system/CDebugLog.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

namespace {

CFStringEncoding gResourceEncoding = kCFStringEncodingMacRoman;
std::atomic<IndexedStringObserver> gIndexedStringObserver{nullptr};

// Allocated once and never freed, so lookups made while static objects are being destroyed still
// find a live table.
std::map<CString, CString>& Placeholders()
{
    static auto* table = new std::map<CString, CString>;
    return *table;
}

CString FromUTF8(const std::string& text)
{
    return text.empty() ? CString() : CString(text.data(), int(text.size()), kCFStringEncodingUTF8);
}

// A Pascal string's bytes as text: UTF-8 when asked, else in the encoding.
CString FromPascalBytes(const std::string& bytes, CFStringEncoding encoding)
{
    if (bytes.empty())
        return CString();
    return CString(bytes.data(), int(bytes.size()), encoding);
}

// The output needs capacity + 1 bytes, and capacity may not exceed 255 because the length has to
// fit in the first byte. No terminator is written.
void CopyToPascal(const CString& text, unsigned char* out, size_t capacity, CFStringEncoding encoding)
{
    const char* bytes = text.GetCString(encoding);
    const size_t length = std::min(std::strlen(bytes), capacity);
    out[0] = UInt8(length);
    std::memcpy(out + 1, bytes, length);
}

// The 'STR#' string along the resource chain; empty when missing.
std::string ChainString(SInt32 listId, SInt32 index)
{
    // Resource ids are 16-bit. Without this check the cast would turn 70000 into 4464 and fetch an
    // unrelated list.
    if (listId < -32768 || listId > 32767)
        return std::string();
    return host::rsrc::GetIndString(int16_t(listId), index);
}

// The 'STR#' string in the main bundle's resource file, made current for the call.
std::string MainBundleString(SInt32 listId, SInt32 index)
{
    const int main = host::rsrc::OpenMainBundleResourceMap();
    if (main <= 0)
        return std::string();
    const int previous = host::rsrc::CurrentResourceFile();
    host::rsrc::UseResourceFile(main);
    std::string result = ChainString(listId, index);
    // Later resource searches start at the current file, so the caller's choice has to be put
    // back.
    if (previous > 0)
        host::rsrc::UseResourceFile(previous);
    return result;
}

void LogRefusedStringsFile(const std::string& path, const std::string& reason)
{
    CDebugLog::GetInstance()->Log("Strings", kLogWarning, "strings file %s refused (%s); its texts fall back",
                                  path.c_str(), reason.c_str());
}

} // namespace

CFStringEncoding GetResourceStringEncoding()
{
    return gResourceEncoding;
}

void SetResourceStringEncoding(CFStringEncoding encoding)
{
    gResourceEncoding = encoding;
}

CString GetStringTableName(SInt32 listId)
{
    static const std::pair<SInt32, const char*> kTables[] = {
        {1000, "Version"},  {1001, "URLs"},   {1002, "CriticalFiles"}, {1003, "CriticalFilesLoc"},
        {1004, "GenericUI"}, {1005, "LangInfo"}, {1006, "GameUI"},     {1007, "LangNames"},
        {1008, "Startup"},  {1009, "Orvex"},  {1010, "OrvexLang"},     {1011, "Debug"},
        {1012, "LangNamesLoc"}, {2004, "Game"},
    };
    // 1010 gives "OrvexLang", while an unlisted 1500 gives "1500".
    for (const auto& entry : kTables)
        if (entry.first == listId)
            return CString(entry.second);
    CString name;
    name.Format("%d", int(listId));
    return name;
}

CString CopyLocalizedString(const host::cf::Bundle* bundle, const CString& key, const CString& defaultValue,
                            const CString& table)
{
    // The static's initialiser installs the handler exactly once, ahead of the first lookup, so a
    // file refused during that lookup is logged too.
    static const bool logged = (host::cf::SetStringsFileRefusedHandler(LogRefusedStringsFile), true);
    (void)logged;
    if (!bundle)
        bundle = host::cf::Bundle::Main();
    if (!bundle)
        return defaultValue;
    bool found = false;
    const std::string value = host::cf::CopyLocalizedString(*bundle, key.GetUTF8(), table.GetUTF8(), &found);
    // The found flag, not the text, decides: an entry that exists but is empty is returned empty
    // rather than replaced by the default.
    return found ? FromUTF8(value) : defaultValue;
}

CString GetLocalizedTableString(const CString& table, const CString& key)
{
    // The default doubles as the marker for a missing entry, which is turned into an empty string
    // so that callers can test for emptiness and fall back.
    CString text = CopyLocalizedString(nullptr, key, CString("notfound"), table);
    if (text == CString("notfound"))
        return CString();
    if (text.IsNotEmpty())
        FillStringPlaceholders(text);
    return text;
}

CString GetBundleString(SInt32 listId, SInt32 index)
{
    CString key;
    key.Format("%d", int(index));
    return GetLocalizedTableString(GetStringTableName(listId), key);
}

void SetIndexedStringObserver(IndexedStringObserver observer)
{
    gIndexedStringObserver.store(observer);
}

CString GetIndexedString(SInt32 listId, SInt32 index)
{
    CString text = GetBundleString(listId, index);
    if (text.IsEmpty()) {
        // The Pascal route tries the resource chain and then the main bundle, and limits the text
        // to 255 bytes.
        Str255 pascal;
        GetIndexedPString(pascal, listId, index);
        text = FromPascalBytes(std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]), gResourceEncoding);
    }
    // The pointer is loaded once, so the null test and the call see the same observer even if it
    // is replaced meanwhile.
    if (IndexedStringObserver observer = gIndexedStringObserver.load())
        observer(listId, index, text);
    return text;
}

void GetIndexedPString(Str255 out, SInt32 listId, SInt32 index)
{
    // The bundle lookup comes first, then the open resource files, and the main bundle's own file
    // last.
    out[0] = 0;
    const CString text = GetBundleString(listId, index);
    if (text.IsNotEmpty()) {
        CopyToStr255(text, out, gResourceEncoding);
        return;
    }
    std::string bytes = ChainString(listId, index);
    if (bytes.empty())
        bytes = MainBundleString(listId, index);
    const size_t length = std::min<size_t>(bytes.size(), 255);
    out[0] = UInt8(length);
    std::memcpy(out + 1, bytes.data(), length);
}

CString GetResourceString(SInt32 listId, SInt32 index)
{
    CString text = GetBundleString(listId, index);
    if (text.IsNotEmpty())
        return text;
    std::string bytes;
    if (index < 1) {
        if (listId >= -32768 && listId <= 32767) {
            if (auto resource = host::rsrc::GetResource(host::rsrc::MakeType("STR "), int16_t(listId));
                resource && !resource->data.empty())
                bytes.assign(reinterpret_cast<const char*>(resource->data.data() + 1),
                             std::min<size_t>(resource->data[0], resource->data.size() - 1));
        }
    } else {
        bytes = ChainString(listId, index);
    }
    return FromPascalBytes(bytes, gResourceEncoding == kCFStringEncodingMacJapanese ? kCFStringEncodingUTF8
                                                                                    : gResourceEncoding);
}

void SetStringPlaceholder(const CString& placeholder, const CString& value, bool wrap)
{
    const CString key = wrap ? CString("<<") + placeholder + CString(">>") : placeholder;
    Placeholders()[key] = value;
}

void FillStringPlaceholders(CString& text)
{
    // The map's order matters: a value containing a placeholder that sorts later is expanded in
    // that later pass, but one that sorts earlier stays as it is.
    for (const auto& entry : Placeholders()) {
        const CString& find = entry.first;
        if (find.IsEmpty())
            continue;
        // One left-to-right pass: text that a value brings in is not searched again.
        UInt32 from = 0;
        SInt32 at;
        while (from < text.GetLength() && (at = text.Find(find, from)) >= 0) {
            text.Replace(UInt32(at), find.GetLength(), entry.second);
            // Stepping past the inserted value keeps the loop finite when a value contains its own
            // placeholder.
            from = UInt32(at) + entry.second.GetLength();
        }
    }
}

void CopyToStr31(const CString& text, Str31 out, CFStringEncoding encoding)
{
    CopyToPascal(text, out, 31, encoding);
}

void CopyToStr255(const CString& text, Str255 out, CFStringEncoding encoding)
{
    CopyToPascal(text, out, 255, encoding);
}

OSType StringToOSType(const CString& text)
{
    return text.ToOSType();
}

UInt32 UniCharLength(const UniChar* text)
{
    UInt32 n = 0;
    while (text && text[n])
        ++n;
    return n;
}

UniChar* UniCharCopy(UniChar* destination, const UniChar* source, UInt32 capacity)
{
    // With no room even for a terminator, the buffer is left untouched.
    if (!destination || capacity == 0)
        return destination;
    CString(source ? source : u"", -1).CopyToUnicodeBuffer(destination, capacity);
    return destination;
}

bool WildcardMatch(const CString& pattern, const CString& text, bool caseSensitive)
{
    if (pattern.IsEmpty())
        return false;
    // Both sides are lowered once here, so the walk below can compare units directly.
    const CString p = caseSensitive ? pattern : pattern.ToLower();
    const CString t = caseSensitive ? text : text.ToLower();
    // Each "*" becomes "one character, then any number": the classic
    // backtrack-to-the-last-star walk then needs no recursion.
    enum Kind { kLiteral, kOne, kStar };
    struct Token {
        Kind kind;
        UniChar unit;
    };
    std::vector<Token> tokens;
    for (UInt32 i = 0; i < p.GetLength(); ++i) {
        const UniChar c = p.GetCharAt(i);
        if (c == u'*') {
            tokens.push_back({kOne, 0});
            tokens.push_back({kStar, 0});
        } else {
            tokens.push_back({kLiteral, c});
        }
    }
    const size_t n = t.GetLength();
    size_t pi = 0, ti = 0;
    // star is the last star token met, with the maximum size_t meaning none yet; resume is where
    // the text after that star is currently assumed to start.
    size_t star = size_t(-1), resume = 0;
    while (ti < n) {
        if (pi < tokens.size() && tokens[pi].kind == kStar) {
            // The star first matches nothing; later mismatches widen it one character at a time.
            star = pi++;
            resume = ti;
        } else if (pi < tokens.size() &&
                   (tokens[pi].kind == kOne || tokens[pi].unit == t.GetCharAt(UInt32(ti)))) {
            ++pi;
            ++ti;
        } else if (star != size_t(-1)) {
            // For "a*c" on "abcbc" the c first matches at 2, leaving text over; resume moves to 3,
            // which fails, then to 4, which matches up to the end.
            pi = star + 1;
            ti = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars may match nothing, but a kOne left over fails the match, so "a*" does not
    // match "a".
    while (pi < tokens.size() && tokens[pi].kind == kStar)
        ++pi;
    return pi == tokens.size();
}

std::vector<CString> SplitString(const CString& text, const CString& separator)
{
    std::vector<CString> pieces;
    CString rest = text;
    while (rest.IsNotEmpty()) {
        // An empty separator yields the whole text as one piece.
        const SInt32 at = separator.IsEmpty() ? -1 : rest.Find(separator);
        if (at < 0) {
            pieces.push_back(rest);
            break;
        }
        pieces.push_back(rest.Left(UInt32(at)));
        // The + 1 drops the one-character separator. "a,,b," gives "a", "" and "b"; the rest is
        // then empty, so the loop ends without a final empty piece.
        rest.DeleteLeft(UInt32(at) + 1);
    }
    return pieces;
}
