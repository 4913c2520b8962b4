/*
 * Looks up translated strings for a bundle by trying language folders in order of preference and
 * returning the first table entry that matches the key. A look-up builds the language list, finds
 * each folder's strings file, parses it on first use and searches its entries, so a key missing in
 * one language is taken from the next. Found paths and parsed tables stay in one process-wide
 * cache behind a single lock, and misses and refused files are remembered too. A change on disk
 * therefore shows only after a flush. Parsing itself touches no shared state and can be used
 * alone.
 */
#include "host/cf/LocalizedStrings.h"

#include "host/cf/CFStringEncoding.h"
#include "host/cf/PropertyList.h"
#include "host/cf/UTF8.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace host::cf {

namespace {

// 16 << 20 is 16,777,216 bytes; a file of exactly that size is still accepted, since the test is
// for larger ones.
constexpr size_t kMaxStringsFileBytes = size_t(16) << 20;

// State shared by all look-ups. The lock covers every other field, so hold it for as long as a
// reference into one of the maps is in use.
struct Cache {
    std::mutex lock;
    std::vector<std::string> languages; // set for the process; empty: from the environment
    std::map<std::string, StringTable> tables; // by file path; an empty table for unreadable files
    // Each table's file as found in a bundle, by resources folder, language
    // folder and table name; empty when there is none. A look-up walks folders
    // case-insensitively, and the key names ask for hundreds of strings.
    std::map<std::string, std::string> paths;
    // Null means refusals go unreported. It runs under the lock, which is not recursive, so a
    // handler that calls back into a look-up would deadlock.
    StringsFileRefusedHandler refused = nullptr;
};

Cache& TheCache()
{
    // Allocated once and not destroyed, so look-ups made while other static objects are being torn
    // down still find it. The language makes the first initialisation thread-safe.
    static Cache* cache = new Cache;
    return *cache;
}

// The file as UTF-8 text: UTF-16 by its byte-order mark, else UTF-8.
bool ToUTF8(const unsigned char* bytes, size_t size, std::string& out)
{
    if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        std::u16string units;
        const CFStringEncoding encoding = bytes[0] == 0xFF ? kCFStringEncodingUTF16LE : kCFStringEncodingUTF16BE;
        // The two mark bytes are skipped here because they have already chosen the byte order: FF
        // FE is little-endian, FE FF big-endian.
        if (!DecodeBytes(bytes + 2, size - 2, encoding, false, units))
            return false;
        // The first call has no buffer and only yields the byte count; the second, with the same
        // arguments, fills a string of that size. Keep the two argument lists alike or the count
        // will not fit.
        size_t need = EncodeUnits(units.data(), units.size(), kCFStringEncodingUTF8, LossMode::Replace, '?', false,
                                  nullptr, 0).bytes;
        out.assign(need, '\0');
        EncodeUnits(units.data(), units.size(), kCFStringEncodingUTF8, LossMode::Replace, '?', false,
                    reinterpret_cast<UInt8*>(out.data()), need);
        return true;
    }
    // A UTF-8 mark has to go: its bytes are neither space nor bare-word characters, so the first
    // token would fail, and a property list would not be seen to start with '<'.
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes += 3;
        size -= 3;
    }
    out.assign(reinterpret_cast<const char*>(bytes), size);
    return IsValidUTF8(out.data(), out.size());
}

// Recursive-descent reader for the text form. It keeps a reference to the text, which must outlive
// it, and one position that only moves forward, so an instance is good for one run.
class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    // Reads statements until only space and comments remain; an empty text gives an empty table.
    // On failure the entries read so far stay in out, which is why the caller passes a scratch
    // table.
    bool Run(StringTable& out, std::string& error)
    {
        // Maps each key to its index in out, so a repeat is found without scanning and the file
        // order survives. With "1" = "Hello" and later "1" = "Again", entry 0 stays in place and
        // its value becomes "Again".
        std::map<std::string, size_t> seen;
        for (;;) {
            if (!SkipSpace(error))
                return false;
            if (i_ >= s_.size())
                return true;
            std::string key, value;
            if (!Token(key, error))
                return false;
            if (!SkipSpace(error))
                return false;
            if (i_ < s_.size() && s_[i_] == '=') {
                ++i_;
                if (!SkipSpace(error) || !Token(value, error) || !SkipSpace(error))
                    return false;
            } else {
                value = key; // "key"; stands for itself
            }
            // The last statement needs its semicolon too; the end of the text does not stand in
            // for it.
            if (i_ >= s_.size() || s_[i_] != ';')
                return Fail(error, "';' expected");
            ++i_;
            auto at = seen.find(key);
            if (at != seen.end()) {
                out[at->second].second = value;
            } else {
                seen.emplace(key, out.size());
                out.emplace_back(key, value);
            }
        }
    }

private:
    // Counts the newlines before the current position, so the line is where reading stopped. An
    // unclosed comment is reported at its opening, an unclosed string at the end of the text.
    // Returns false so callers can return it directly.
    bool Fail(std::string& error, const char* what)
    {
        size_t line = 1;
        for (size_t k = 0; k < i_ && k < s_.size(); ++k)
            line += s_[k] == '\n';
        error = std::string(what) + " on line " + std::to_string(line);
        return false;
    }

    bool SkipSpace(std::string& error)
    {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                ++i_;
            } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') {
                while (i_ < s_.size() && s_[i_] != '\n')
                    ++i_;
            } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '*') {
                const size_t end = s_.find("*/", i_ + 2);
                if (end == std::string::npos)
                    return Fail(error, "unterminated comment");
                i_ = end + 2;
            } else {
                // Any other character, a lone slash included, is left for the token reader.
                break;
            }
        }
        return true;
    }

    // Characters allowed in an unquoted word. As the slash is one of them, "a//b" is a single
    // word; a comment is recognised only where a token is not being read.
    static bool IsBare(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '$' || c == ':' || c == '/' || c == '-';
    }

    // Value of a hex digit, or -1, which the escape reader uses to find where the digits end.
    static int Hex(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Reads one bare word or quoted string at the current position, after the caller has skipped
    // space. Quoted text is appended to out, so out must come in empty.
    bool Token(std::string& out, std::string& error)
    {
        if (i_ >= s_.size())
            return Fail(error, "string expected");
        if (s_[i_] != '"') {
            const size_t start = i_;
            while (i_ < s_.size() && IsBare(s_[i_]))
                ++i_;
            // Nothing consumed means a stray character, such as the ';' in "a" = ;, so an empty
            // bare word is an error while the quoted "" is a valid empty string.
            if (i_ == start)
                return Fail(error, "string expected");
            out = s_.substr(start, i_ - start);
            return true;
        }
        ++i_;
        char16_t pendingHigh = 0;
        while (i_ < s_.size() && s_[i_] != '"') {
            char c = s_[i_++];
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            // A backslash as the very last character leaves the loop and ends up as an
            // unterminated string below.
            if (i_ >= s_.size())
                break;
            c = s_[i_++];
            switch (c) {
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case 'r': out.push_back('\r'); break;
            case 'a': out.push_back('\a'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'v': out.push_back('\v'); break;
            case 'u':
            case 'U': {
                char32_t code = 0;
                int digits = 0;
                // Takes one to four hex digits: \U00e9 gives 0xE9, and in \U263A1 the final 1 is
                // ordinary text.
                for (; digits < 4 && i_ < s_.size() && Hex(s_[i_]) >= 0; ++digits)
                    code = code * 16 + char32_t(Hex(s_[i_++]));
                if (digits == 0)
                    return Fail(error, "bad \\U escape");
                // The first half of a surrogate pair writes nothing yet; it waits for the second
                // half to form one character.
                if (code >= 0xD800 && code < 0xDC00) {
                    pendingHigh = char16_t(code);
                    continue;
                }
                if (code >= 0xDC00 && code < 0xE000) {
                    if (!pendingHigh)
                        return Fail(error, "lone surrogate");
                    // Joins the halves: \UD83D\UDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600.
                    code = 0x10000 + ((char32_t(pendingHigh) - 0xD800) << 10) + (code - 0xDC00);
                }
                pendingHigh = 0;
                AppendUTF8(out, code);
                break;
            }
            default:
                if (c >= '0' && c <= '7') {
                    int code = c - '0';
                    // Up to two more octal digits, three in all: \101 is 64 + 0 + 1 = 65, the
                    // letter A. The result is encoded as a code point, not stored as a raw byte.
                    for (int k = 0; k < 2 && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7'; ++k)
                        code = code * 8 + (s_[i_++] - '0');
                    AppendUTF8(out, char32_t(code));
                } else {
                    out.push_back(c); // \" \\ \' and anything else stand for themselves
                }
                break;
            }
        }
        if (i_ >= s_.size())
            return Fail(error, "unterminated string");
        ++i_;
        return true;
    }

    const std::string& s_;
    size_t i_ = 0;
};

// Returns the parsed table of a path, reading the file the first time. The reference points into a
// map whose elements do not move on insertion, so it holds until a flush; the caller must keep the
// lock.
const StringTable& TableAt(Cache& cache, const std::string& path)
{
    auto found = cache.tables.find(path);
    if (found != cache.tables.end())
        return found->second;
    StringTable table;
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    if (in) {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Preset for the size case, where the || skips the parser and nothing else would supply a
        // reason.
        std::string reason = "larger than 16 MiB";
        if (bytes.size() > kMaxStringsFileBytes || !ParseStringsFile(bytes.data(), bytes.size(), table, &reason)) {
            // Refused whole: a file cut short must not pass off its first half as the table.
            table.clear();
            if (cache.refused)
                cache.refused(path, reason);
        }
    }
    // Stored even when empty, so an unreadable or refused file is not opened again, nor reported
    // again, until a flush.
    return cache.tables.emplace(path, std::move(table)).first->second;
}

// Older bundles name their folders after the language in English.
const char* LegacyName(const std::string& code)
{
    static const std::pair<const char*, const char*> kNames[] = {
        {"en", "English"}, {"fr", "French"}, {"de", "German"}, {"it", "Italian"}, {"es", "Spanish"},
        {"ja", "Japanese"}, {"nl", "Dutch"}, {"sv", "Swedish"}, {"da", "Danish"}, {"no", "Norwegian"},
        {"fi", "Finnish"}, {"pt", "Portuguese"}, {"pl", "Polish"}, {"ru", "Russian"}, {"ko", "Korean"},
    };
    for (const auto& entry : kNames)
        if (code == entry.first)
            return entry.second;
    return nullptr;
}

// Appends the folder names to try for one language, most specific first. "pt_BR.UTF-8" loses its
// suffix and gives pt_BR, pt-BR, pt and Portuguese; "de" gives de and German.
void AddLanguage(std::vector<std::string>& out, const std::string& language)
{
    if (language.empty() || language == "C" || language == "POSIX")
        return;
    std::string name = language.substr(0, language.find_first_of(".@"));
    std::vector<std::string> forms = {name};
    const size_t sep = name.find_first_of("_-");
    if (sep != std::string::npos) {
        std::string dashed = name;
        dashed[sep] = dashed[sep] == '_' ? '-' : '_';
        forms.push_back(dashed);
        forms.push_back(name.substr(0, sep));
    }
    // The last form so far is the part before the separator, or the whole name if there is none;
    // take it before the English name is added.
    const std::string base = forms.back();
    if (const char* legacy = LegacyName(base))
        forms.push_back(legacy);
    // A form already listed keeps its earlier, more preferred place.
    for (const std::string& form : forms) {
        bool have = false;
        for (const std::string& existing : out)
            have = have || existing == form;
        if (!have)
            out.push_back(form);
    }
}

// Builds the search order anew for each look-up. Languages set for the process replace the
// environment's entirely; the bundle's region, English and "Base" come last in both cases.
std::vector<std::string> LanguagesFor(const Cache& cache, const Bundle& bundle)
{
    std::vector<std::string> out;
    if (!cache.languages.empty()) {
        for (const std::string& language : cache.languages)
            AddLanguage(out, language);
    } else {
        if (const char* list = std::getenv("LANGUAGE")) {
            std::string all = list;
            size_t start = 0;
            while (start <= all.size()) {
                // Without a further colon the end is capped at the text's length, so start then
                // passes the length and the loop stops. Empty parts, as in "fr::de", are dropped
                // by AddLanguage.
                const size_t end = std::min(all.find(':', start), all.size());
                AddLanguage(out, all.substr(start, end - start));
                start = end + 1;
            }
        }
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
            if (const char* value = std::getenv(variable); value && *value) {
                AddLanguage(out, value);
                // Only the first of these variables that is set and not empty counts, even if it
                // names the "C" locale and adds nothing.
                break;
            }
    }
    AddLanguage(out, bundle.GetInfoString("CFBundleDevelopmentRegion"));
    AddLanguage(out, "en");
    AddLanguage(out, "Base");
    return out;
}

} // namespace

bool ParseStringsFile(const void* bytes, size_t size, StringTable& out, std::string* error)
{
    std::string text;
    std::string reason;
    if (!bytes && size)
        return false;
    if (!ToUTF8(static_cast<const unsigned char*>(bytes), size, text)) {
        if (error)
            *error = "not valid UTF-8 or UTF-16";
        return false;
    }
    // No token can begin with '<', so a first visible '<' safely tells a property list from the
    // text form.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text.compare(first, 1, "<") == 0) {
        PlistValue list;
        if (!ParsePropertyList(text.data(), text.size(), list, error) || !list.Is(PlistValue::Type::Dictionary)) {
            if (error && error->empty())
                *error = "not a dictionary";
            return false;
        }
        StringTable table;
        // Entries that are not strings are skipped rather than refused; the rest of the list is
        // still used.
        for (const auto& entry : list.GetEntries())
            if (entry.second.Is(PlistValue::Type::String))
                table.emplace_back(entry.first, entry.second.GetString());
        out = std::move(table);
        return true;
    }
    // Filled aside and moved over only on success, so a failed parse leaves the caller's table as
    // it was.
    StringTable table;
    if (!Parser(text).Run(table, reason)) {
        if (error)
            *error = reason;
        return false;
    }
    out = std::move(table);
    return true;
}

void SetPreferredLanguages(const std::vector<std::string>& languages)
{
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    // The cached tables can stay, since their keys include the language folder. An empty list goes
    // back to the environment.
    cache.languages = languages;
}

std::string CopyLocalizedString(const Bundle& bundle, const std::string& key, const std::string& table, bool* found)
{
    if (found)
        *found = false;
    const std::string name = table.empty() ? "Localizable" : table;
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    for (const std::string& language : LanguagesFor(cache, bundle)) {
        const std::string folder = language + ".lproj";
        std::string where = bundle.ResourcesPath();
        where.append(1, '\0').append(folder).append(1, '\0').append(name);
        auto known = cache.paths.find(where);
        // An empty path is stored as well, so a language without this table costs one folder
        // search and not one per key.
        if (known == cache.paths.end())
            known = cache.paths.emplace(std::move(where), bundle.FindResource(name, "strings", folder)).first;
        const std::string& path = known->second;
        if (path.empty())
            continue;
        for (const auto& entry : TableAt(cache, path))
            if (entry.first == key) {
                if (found)
                    *found = true;
                // Returned as a copy, because the table may be flushed as soon as the lock is
                // released.
                return entry.second;
            }
    }
    // The empty string is also a legal value; only found tells the two apart.
    return std::string();
}

void SetStringsFileRefusedHandler(StringsFileRefusedHandler handler)
{
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    // Files refused earlier are already cached and will not be reported to a new handler, so set
    // it before the first look-up or flush afterwards.
    cache.refused = handler;
}

void FlushLocalizedStrings()
{
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    // Both maps go together: a path remembered as absent would otherwise hide a file added since.
    // The chosen languages and the handler are kept.
    cache.tables.clear();
    cache.paths.clear();
}

} // namespace host::cf
