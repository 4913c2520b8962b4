/*
 * Works on path strings and on the suffixes that mark a file's kind and platform. The path helpers
 * accept both slashes, and the splitting ones write into a buffer the caller must have made large
 * enough, returning the length written. The suffix functions share one global table, filled by
 * RyFileBuildPlatformExtTable with each suffix stored backwards. RyFileGetPlatformExt searches it
 * by kind and platform and builds it on first use, while RyFileStripPlatformExt matches it against
 * the end of a name and relies on it being built already.
 */
#include "ry2api/rycore/ryfile/rypath.h"

#include <cstring>
#include <string>
#include <vector>

RyFilePlatformExt RyFilePlatformExtTable[RY_FILE_PLATFORM_EXT_ROWS];
int32_t RyFilePlatformExtCount;

namespace {

inline bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

inline uint8_t FoldLower(uint8_t c)
{
    // Folds to lower case, including bytes 192 to 223, which become 224 to 255.
    return (c >= 'A' && c <= 'Z') || (c >= 192 && c <= 223) ? static_cast<uint8_t>(c + 32) : c;
}

// Writes text into output of size n, always terminated; returns the length.
int CopyBounded(char* output, const char* text, size_t length)
{
    // The output needs length + 1 bytes, and must not overlap the text.
    std::memcpy(output, text, length);
    output[length] = 0;
    return static_cast<int>(length);
}

const char* LastSeparator(const char* path)
{
    const char* last = nullptr;
    for (const char* p = path; *p; ++p)
        if (IsSeparator(*p)) last = p;
    return last;
}

} // namespace

// Splits the path into a root prefix and parts, marks the parts that cancel out, and joins the
// rest with backslashes. A null input counts as empty, and a result too long for the output is
// cut.
int RyPathNormalise(char* output, int outputSize, const char* input)
{
    if (!output || outputSize <= 0) return 1;
    std::string path = input ? input : "";
    for (char& c : path)
        if (c == '/') c = '\\';

    // The prefix is kept as it stands: "c:", "c:\" or the whole run of leading backslashes, so
    // "\\host" keeps both.
    std::string prefix;
    size_t rest = 0;
    if (path.size() >= 2 && path[1] == ':') {
        prefix = path.substr(0, 2);
        rest = 2;
        if (rest < path.size() && path[rest] == '\\') prefix += path[rest++];
    } else if (!path.empty() && path[0] == '\\') {
        while (rest < path.size() && path[rest] == '\\') ++rest;
        prefix = path.substr(0, rest);
    }

    std::vector<std::string> parts;
    // An empty path still yields one empty part, which is dropped below; a bare root yields none.
    if (rest < path.size() || rest == 0) {
        size_t start = rest;
        for (;;) {
            size_t at = path.find('\\', start);
            parts.push_back(path.substr(start, at == std::string::npos ? std::string::npos : at - start));
            if (at == std::string::npos) break;
            start = at + 1;
        }
    }
    // Only a prefix ending in a backslash is a root; "c:" alone is relative to the drive's current
    // folder.
    const bool absolute = !prefix.empty() && prefix.back() == '\\';
    std::vector<bool> dropped(parts.size(), false);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].empty() || parts[i] == ".") {
            dropped[i] = true;
        } else if (parts[i] == "..") {
            // Steps back over parts already dropped to the nearest kept one. In "a\b\..\..\c" the
            // first ".." removes b, the second passes over that pair and removes a, leaving "c".
            size_t j = i;
            while (j > 0 && dropped[j - 1]) --j;
            if (j > 0) {
                // A kept ".." cannot be cancelled by another, so "..\..\a" stays as it is.
                if (parts[j - 1] != "..") dropped[j - 1] = dropped[i] = true;
            } else if (absolute) {
                // Nothing lies above a root, so "c:\..\a" becomes "c:\a".
                dropped[i] = true;
            }
        }
    }
    std::string out = prefix;
    bool first = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (dropped[i]) continue;
        if (!first) out += '\\';
        out += parts[i];
        first = false;
    }
    // Parts that cancel completely, as in "a\..", leave the current folder.
    if (out.empty())
        out.push_back('.');
    size_t n = out.size() < static_cast<size_t>(outputSize) ? out.size() : static_cast<size_t>(outputSize) - 1;
    CopyBounded(output, out.c_str(), n);
    return 1;
}

int RyPathGetDir(char* output, const char* path)
{
    const char* last = LastSeparator(path);
    // The separator is kept, so "a\b.txt" gives "a\"; a path without one gives an empty string.
    return CopyBounded(output, path, last ? static_cast<size_t>(last - path + 1) : 0);
}

int RyPathGetFileName(char* output, const char* path)
{
    const char* last = LastSeparator(path);
    const char* name = last ? last + 1 : path;
    return CopyBounded(output, name, std::strlen(name));
}

int RyPathGetBaseName(char* output, const char* path)
{
    const char* last = LastSeparator(path);
    const char* name = last ? last + 1 : path;
    // A dot before the last separator belongs to a folder, not to the name.
    const char* dot = std::strrchr(name, '.');
    // Cuts at the last dot of the name, so "x.tar.gz" gives "x.tar".
    return CopyBounded(output, name, dot ? static_cast<size_t>(dot - name) : std::strlen(name));
}

int RyPathGetExt(char* output, const char* path)
{
    const char* dot = std::strrchr(path, '.');
    return dot ? CopyBounded(output, dot + 1, std::strlen(dot + 1)) : CopyBounded(output, "", 0);
}

// Gives the path its tagged ending unless it already has it: "hero.tga" with extension "tex" and
// no tag becomes "hero_RUV.tex". An empty or null path succeeds with an empty result; a path
// ending in a separator fails.
int RyPathPlatformName(char* out, const char* path, const char* extension, int outSize, const char* tag)
{
    if (!path || !*path) {
        if (out && outSize > 0) out[0] = 0;
        return 1;
    }
    size_t length = std::strlen(path);
    if (!out || !extension || outSize <= 0 || IsSeparator(path[length - 1])) return 0;
    std::string suffix = std::string(tag ? tag : "RUV") + "." + extension;
    std::string result;
    // The path must be longer than the suffix, which also keeps the index below from wrapping.
    // Case is ignored, so "hero_ruv.tex" is returned unchanged.
    bool carries = length > suffix.size();
    for (size_t i = 0; carries && i < suffix.size(); ++i)
        carries = FoldLower(static_cast<uint8_t>(path[length - suffix.size() + i])) ==
                  FoldLower(static_cast<uint8_t>(suffix[i]));
    if (carries) {
        result = path;
    } else {
        result = path;
        const char* last = LastSeparator(path);
        const char* dot = std::strrchr(path, '.');
        // The old extension goes only when its dot is in the name; a dot in a folder is left
        // alone.
        if (dot && (!last || dot > last)) result.resize(static_cast<size_t>(dot - path));
        result += "_" + suffix;
    }
    // The result must fit the caller's buffer.
    if (result.size() >= static_cast<size_t>(outSize)) return 0;
    CopyBounded(out, result.c_str(), result.size());
    return 1;
}

void RyFileBuildPlatformExtTable()
{
    // One row for each entry of kPlatform, with the column number as the kind.
    static const char* const kSuffix[6][10] = {
        {"_ps3.an3", ".cbs", "_ruv.ghg", "_ruv.gsc", "_ruv.tex", "_360.cu2", ".xma", ".xma", ".wmv", "_360.pak"},
        {"_ps3.an3", ".cbs", "_ruv.ghg", "_ruv.gsc", "_ruv.tex", "_ps3.cu2", ".msf", ".mib", ".pam", "_ps3.pak"},
        {"_ps3.an3", ".cbs", "_ruv.ghg", "_ruv.gsc", "_ruv.tex", "_pc.cu2", ".wav", ".ogg", ".bik", "_pc.pak"},
        {"_ngc.an3", ".cbs", "_wii.ghg", "_wii.gsc", "_wii.tex", "_ngc.cu2", ".dsp", ".gcm", ".h4m", "_wii.pak"},
        {"_psp.an3", ".cbs", "_psp.ghg", "_psp.gsc", "_psp.tex", "_psp.cu2", ".vag", ".at3", ".pss", "_psp.pak"},
        {"_ps2.an3", ".cbs", ".ghg", ".gsc", ".pnt", "_ps2.cu2", ".vag", ".mib", ".pss", "_ps2.pak"},
    };
    static const uint8_t kPlatform[6] = {6, 5, 4, 7, 3, 0};
    // The order in which the kinds of platform 4 are added; the kind stored with each suffix stays
    // its column number.
    static const int kPlatform4Order[10] = {0, 5, 3, 2, 1, 4, 6, 7, 8, 9};
    static const struct {
        const char* suffix;
        int8_t kind;
    } kNoPlatform[10] = {{".an3", 0}, {".ca3", 0}, {".cu2", 5}, {".cc2", 5}, {".hgo", 2},
                         {".nus", 3}, {".rcu", 5}, {".ran", 0}, {".src", 5}, {".pak", 9}};

    // Zeroing also supplies the empty row that ends the search in RyFileStripPlatformExt.
    std::memset(RyFilePlatformExtTable, 0, sizeof RyFilePlatformExtTable);
    int row = 0;
    auto add = [&row](const char* suffix, int kind, uint8_t platform) {
        RyFilePlatformExt& e = RyFilePlatformExtTable[row++];
        int n = static_cast<int>(std::strlen(suffix));
        // Stored backwards, ".tex" as "xet.", so that a name can be compared from its last
        // character.
        for (int k = 0; k < n; ++k) e.suffix[k] = suffix[n - 1 - k];
        e.kind = static_cast<int8_t>(kind);
        e.platform = platform;
        e.length = static_cast<int8_t>(n);
    };
    for (int p = 0; p < 6; ++p)
        for (int i = 0; i < 10; ++i) {
            int kind = kPlatform[p] == 4 ? kPlatform4Order[i] : i;
            add(kSuffix[p][kind], kind, kPlatform[p]);
        }
    // Added last because the first match wins: earlier, ".an3" would take "run_ps3.an3" and leave
    // "run_ps3".
    for (const auto& r : kNoPlatform) add(r.suffix, r.kind, 255);
    RyFilePlatformExtCount = row;
}

int RyFileGetPlatformExt(char* destination, int32_t capacity, int32_t kind, int32_t platform)
{
    if (!destination || capacity <= 0)
        return 0;
    if (RyFilePlatformExtCount == 0)
        RyFileBuildPlatformExtTable();
    // A negative platform selects platform 4.
    const int32_t wanted = platform < 0 ? 4 : platform;
    for (int32_t i = 0; i < RyFilePlatformExtCount; ++i) {
        const RyFilePlatformExt& e = RyFilePlatformExtTable[i];
        if (e.kind != kind || e.platform != wanted)
            continue;
        // The terminator needs a place too, so a length equal to the capacity is refused.
        if (e.length < 0 || e.length >= capacity)
            return 0;
        for (int k = 0; k < e.length; ++k)
            destination[k] = e.suffix[e.length - 1 - k];
        destination[e.length] = 0;
        return 1;
    }
    return 0;
}

int RyFileStripPlatformExt(char* output, const char* name)
{
    size_t length = std::strlen(name);
    // The copy comes first and tolerates overlap, so output may be the same buffer as name; an
    // unmatched name is thus returned whole.
    std::memmove(output, name, length + 1);
    for (const RyFilePlatformExt& row : RyFilePlatformExtTable) {
        // An empty row ends the table. Before the table is built this is the first row, and the
        // result is -1.
        if (row.suffix[0] == 0) break;
        size_t n = static_cast<size_t>(row.length);
        if (n == 0 || n > length) continue;
        bool match = true;
        for (size_t i = 0; match && i < n; ++i)
            match = FoldLower(static_cast<uint8_t>(name[length - 1 - i])) == static_cast<uint8_t>(row.suffix[i]);
        if (match) {
            // "hero_pc.pak" is cut to "hero" and returns kind 9.
            output[length - n] = 0;
            return row.kind;
        }
    }
    return -1;
}
