/*
 * Compiles animated-texture script text into 16-bit code words and links each finished record at
 * the front of one global list. RyAtsRead drives a parser line by line through a Compiler, which
 * emits code with label indices and replaces them with positions at the end. The record then goes
 * into the caller's arena or onto the heap. RyAtsLoadList does this for every name in a list,
 * taken from a pak or from loose files, and RyAtsReset drops the whole set along with the external
 * names that scripts share.
 */
#include "ry2api/rycore/ryfile/ryats.h"

#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rypakfile.h"
#include "ry2api/rycore/ryparse.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

RyAtsScript* RyAtsScriptList = nullptr;
char RyAtsExternalNames[RY_ATS_EXTERNAL_NAMES][RY_ATS_NAME_CHARS + 1] = {};
int32_t RyAtsExternalCount = 0;
uint8_t RyAtsUsePak = 0;

namespace {

// Heap-placed scripts only, kept so that RyAtsReset can free them. Arena records stay the caller's
// memory.
std::vector<RyAtsScript*> g_heapRecords;

// Folds only ASCII a to z, so the result does not depend on the locale. The terminator is compared
// like any other character, so a prefix does not match a longer name.
bool SameName(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const int x = (*a >= 'a' && *a <= 'z') ? *a - 32 : *a;
        const int y = (*b >= 'a' && *b <= 'z') ? *b - 32 : *b;
        if (x != y)
            return false;
        if (!*a)
            return true;
    }
}

// An entry is made on first mention, whether that is a jump or the definition, so a script can
// jump forward to a label that comes later.
struct Label {
    char name[RY_ATS_NAME_CHARS + 1];
    int32_t position; // -1 until defined
};

// The state of one script's compilation. Once failed is set the record is abandoned, so the
// helpers may return a placeholder index of 0 after setting it.
struct Compiler {
    RyParser* parser;
    RyAtsScript header{};
    std::vector<uint16_t> code;
    Label labels[RY_ATS_LABELS];
    int labelCount = 0;
    bool failed = false;

    // An empty string stands for no further word on the line.
    std::string Word()
    {
        if (!RyParNextWord(parser))
            return std::string();
        char text[RY_PAR_BUFFER_BYTES];
        RyParWordText(parser, text, sizeof text);
        return text;
    }
    int32_t Int() { return RyParGetInt(parser); }
    // Turns sixtieths into a fixed-point number with 12 fraction bits: 30 gives 30 / 60 * 4096 =
    // 2048, and 60 gives 4096. The result keeps 16 bits, so 960 and above wrap.
    uint16_t Time() { return uint16_t(int32_t(RyParGetFloat(parser) * (1.0f / 60.0f) * 4096.0f)); }

    int LabelIndex(std::string name, int32_t define)
    {
        // Names are cut to 20 characters before the lookup, so two labels that share their first
        // 20 are one label.
        name.resize(std::min<size_t>(name.size(), RY_ATS_NAME_CHARS));
        for (int i = 0; i < labelCount; ++i)
            if (SameName(labels[i].name, name.c_str())) {
                // A negative define is a mere reference and must not disturb a known position. A
                // later definition replaces an earlier one.
                if (define >= 0)
                    labels[i].position = define;
                return i;
            }
        if (labelCount == RY_ATS_LABELS) {
            failed = true;
            return 0;
        }
        std::strcpy(labels[labelCount].name, name.c_str());
        labels[labelCount].position = define;
        return labelCount++;
    }
    // The table outlives the script, so a name used by xref in one script and xdef in another gets
    // the same index in both. That index is what connects them.
    int ExternalIndex(std::string name)
    {
        name.resize(std::min<size_t>(name.size(), RY_ATS_NAME_CHARS));
        for (int i = 0; i < RyAtsExternalCount; ++i)
            if (SameName(RyAtsExternalNames[i], name.c_str()))
                return i;
        if (RyAtsExternalCount == RY_ATS_EXTERNAL_NAMES) {
            failed = true;
            return 0;
        }
        std::strcpy(RyAtsExternalNames[RyAtsExternalCount], name.c_str());
        return RyAtsExternalCount++;
    }
    // Anything starting with an exclamation mark counts as not equal, and unrecognised text is
    // coded like the equals sign.
    static uint16_t Comparison(const std::string& op)
    {
        if (op == "=") return 0;
        if (op == "<") return 1;
        if (op == ">") return 2;
        if (op == "<=") return 3;
        if (op == ">=") return 4;
        if (op == "<>" || (!op.empty() && op[0] == '!')) return 5;
        return 0;
    }
    void EntryPoint(int32_t* table, uint32_t* mask)
    {
        const int32_t n = Int();
        // The number indexes a table of 32 and also selects a bit of a 32-bit mask, so it must be
        // 0 to 31. With 10 words emitted so far, entry 3 stores 10 and sets mask bit 8.
        if (n < 0 || n >= RY_ATS_ENTRY_POINTS) {
            failed = true;
            return;
        }
        table[n] = int32_t(code.size());
        *mask |= 1u << n;
    }
    void Put(std::initializer_list<int32_t> words)
    {
        // Each value keeps its low 16 bits, so -1 is stored as 0xFFFF.
        for (int32_t w : words)
            code.push_back(uint16_t(w));
    }

    // Operands are consumed from the parser in source order, so the order of the reads is part of
    // the script syntax. Lines such as on, label and xdef emit no code and record the current code
    // size, which is the position of the next instruction. A line with an unknown first word is
    // ignored unless that word ends in a colon.
    void Line(const std::string& first)
    {
        const char* k = first.c_str();
        if (SameName(k, "tex")) Put({RY_ATS_TEX, Int()});
        else if (SameName(k, "texr")) Put({RY_ATS_TEXR, Int()});
        else if (SameName(k, "texadj")) { const int a = Int(), b = Int(), c = Int(); Put({RY_ATS_TEXADJ, a, b, c}); }
        else if (SameName(k, "texadjr")) {
            const int a = Int(), b = Int(), c = Int(), d = Int();
            Put({RY_ATS_TEXADJR, a, b, c, d});
        } else if (SameName(k, "wait") || SameName(k, "rate")) {
            const uint16_t a = Time(), b = Time();
            Put({SameName(k, "wait") ? RY_ATS_WAIT : RY_ATS_RATE, a, b});
        } else if (SameName(k, "goto") || SameName(k, "gosub")) {
            Put({SameName(k, "goto") ? RY_ATS_GOTO : RY_ATS_GOSUB, LabelIndex(Word(), -1)});
        } else if (SameName(k, "btex")) {
            const uint16_t op = Comparison(Word());
            const int n = Int();
            Put({RY_ATS_BTEX, op, n, LabelIndex(Word(), -1)});
        } else if (SameName(k, "ret")) Put({RY_ATS_RET});
        else if (SameName(k, "repeat")) {
            int count = Int();
            const int second = Int();
            // A written count of 0 is stored as -1, which reaches the code as 0xFFFF.
            Put({RY_ATS_REPEAT, count == 0 ? -1 : count, second});
        } else if (SameName(k, "repend")) Put({RY_ATS_REPEND});
        else if (SameName(k, "untiltex")) {
            const uint16_t op = Comparison(Word());
            Put({RY_ATS_UNTILTEX, op, Int()});
        } else if (SameName(k, "end")) Put({RY_ATS_END});
        else if (SameName(k, "xref")) Put({RY_ATS_XREF, ExternalIndex(Word())});
        else if (SameName(k, "scriptmask")) header.scriptMask = uint16_t(Int());
        else if (SameName(k, "on")) EntryPoint(header.on, &header.onMask);
        else if (SameName(k, "off")) EntryPoint(header.off, &header.offMask);
        else if (SameName(k, "label")) LabelIndex(Word(), int32_t(code.size()));
        else if (SameName(k, "scriptname")) {
            const std::string n = Word();
            // strncpy adds no terminator when the name has 32 or more characters, so the next line
            // sets one.
            std::strncpy(header.name, n.c_str(), 32);
            header.name[32] = 0;
        } else if (SameName(k, "xdef")) {
            if (header.exportCount == RY_ATS_EXPORTS) {
                failed = true;
                return;
            }
            header.exports[header.exportCount++] = {uint16_t(ExternalIndex(Word())), uint16_t(code.size())};
        } else if (first.size() > 1 && first.back() == ':') {
            // The line "loop:" defines the label loop, while a lone colon is ignored.
            LabelIndex(first.substr(0, first.size() - 1), int32_t(code.size()));
        }
    }

    // Label indices of codes 9, 10 and 11 become code positions.
    bool Resolve()
    {
        // Length of each instruction in words, opcode included; 0 marks a number with no
        // instruction. BTEX has 4: opcode, comparison, value and label. Stepping by these lengths
        // keeps an operand from being taken for an opcode, so a new opcode needs its entry here.
        static const int kWords[18] = {2, 2, 4, 5, 3, 0, 0, 3, 0, 2, 2, 4, 1, 3, 1, 3, 1, 2};
        size_t at = 0;
        while (at < code.size()) {
            const uint16_t c = code[at];
            if (c >= 18 || kWords[c] == 0 || at + size_t(kWords[c]) > code.size())
                return false;
            // BTEX carries its label in the last word, GOTO and GOSUB right after the opcode.
            const size_t slot = c == RY_ATS_BTEX ? at + 3 : at + 1;
            if (c == RY_ATS_GOTO || c == RY_ATS_GOSUB || c == RY_ATS_BTEX) {
                const uint16_t label = code[slot];
                // A label that was mentioned but never defined resolves to position 0, the start
                // of the code.
                code[slot] = uint16_t(label < labelCount && labels[label].position >= 0 ? labels[label].position : 0);
            }
            at += size_t(kWords[c]);
        }
        return true;
    }
};

} // namespace

RyAtsScript* RyAtsRead(uint32_t fileHandle, uint8_t** cursor, uint8_t* limit)
{
    RyParser* parser = RyParCreate(fileHandle);
    if (!parser)
        return nullptr;
    Compiler c;
    c.parser = parser;
    // Position 0 is a valid entry point, so -1 marks the unset ones.
    for (int i = 0; i < RY_ATS_ENTRY_POINTS; ++i)
        c.header.on[i] = c.header.off[i] = -1;
    c.header.scriptMask = 1;
    while (!c.failed && RyParNextLine(parser)) {
        const std::string first = c.Word();
        if (!first.empty())
            c.Line(first);
    }
    RyParClose(parser);
    // codeLength is a signed 16-bit field, hence the limit of 0x7FFF words. The parser is already
    // closed, so these early returns leave nothing open.
    if (c.failed || c.code.size() > 0x7FFF || !c.Resolve())
        return nullptr;

    const size_t bytes = sizeof(RyAtsScript) + c.code.size() * 2;
    RyAtsScript* script = nullptr;
    if (cursor && *cursor) {
        // Aligned for the record's pointers (4 bytes on a 32-bit build).
        constexpr uintptr_t align = alignof(RyAtsScript);
        // Rounds up to the next multiple of align: with 8, 0x1003 becomes 0x1008.
        uint8_t* at = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(*cursor) + align - 1) & ~(align - 1));
        // Without a limit the 1,024 bytes count from the unaligned cursor, so padding uses up part
        // of them. The cursor moves only once the record fits; a failed script leaves it where it
        // was.
        uint8_t* end = limit ? limit : *cursor + RY_ATS_HEAP_RECORD;
        if (at > end || size_t(end - at) < bytes)
            return nullptr;
        script = reinterpret_cast<RyAtsScript*>(at);
        *cursor = at + bytes;
    } else {
        if (bytes > RY_ATS_HEAP_RECORD)
            return nullptr;
        script = static_cast<RyAtsScript*>(::operator new(RY_ATS_HEAP_RECORD, std::nothrow));
        if (!script)
            return nullptr;
        g_heapRecords.push_back(script);
    }
    *script = c.header;
    // Set after the header copy, which would otherwise overwrite it. The same holds for the list
    // links below.
    script->codeLength = int16_t(c.code.size());
    script->flags &= ~1u;
    if (!c.code.empty())
        std::memcpy(RyAtsCode(script), c.code.data(), c.code.size() * 2);
    script->prev = nullptr;
    script->next = RyAtsScriptList;
    if (RyAtsScriptList)
        RyAtsScriptList->prev = script;
    RyAtsScriptList = script;
    return script;
}

RyAtsScript* RyFileLoadAts(const char* path, uint8_t** cursor, int, int)
{
    RyFile* file = path ? RyFileOpenObj(path, 0) : nullptr;
    if (!file)
        return nullptr;
    // A null result can also mean that compilation failed. The file object is deleted either way.
    RyAtsScript* script = file->m_handle ? RyAtsRead(file->m_handle, cursor, nullptr) : nullptr;
    delete file;
    return script;
}

namespace {

std::string FileNamePart(const std::string& path)
{
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string WithExtension(const std::string& path, const char* extension)
{
    const size_t dot = path.find_last_of('.');
    const size_t cut = path.find_last_of("\\/");
    // A dot counts only after the last separator, so a dot in a folder name is not taken for an
    // extension: "a.b/list" becomes "a.b/list.pak".
    const std::string stem = dot != std::string::npos && (cut == std::string::npos || dot > cut) ? path.substr(0, dot) : path;
    return stem + extension;
}

// The mask works only when to is a power of two.
void AlignCursor(uint8_t** cursor, uintptr_t to)
{
    if (cursor && *cursor)
        *cursor = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(*cursor) + to - 1) & ~(to - 1));
}

// Each line's first word, while the names fit between the cursor and their stack's top.
std::vector<std::string> ListNames(RyParser* parser, uint8_t* cursor, uint8_t* top, bool fileNamePart)
{
    std::vector<std::string> names;
    size_t used = 0;
    while (RyParNextLine(parser)) {
        if (!RyParNextWord(parser))
            continue;
        char word[RY_PAR_BUFFER_BYTES];
        RyParWordText(parser, word, sizeof word);
        std::string name = fileNamePart ? FileNamePart(word) : std::string(word);
        // Each name is charged its length plus a terminator. With 10 bytes of room, names of 4 and
        // 4 characters fit exactly and a third ends the list. A null cursor or top lifts the
        // bound.
        used += name.size() + 1;
        if (cursor && top && (top < cursor || size_t(top - cursor) < used))
            break; // the name stack would run into the arena
        names.push_back(name);
    }
    return names;
}

} // namespace

int RyAtsLoadList(const char* listPath, uint8_t** cursor, uint8_t* limit)
{
    if (!listPath)
        return 0;
    if (RyAtsUsePak) {
        const std::string pakPath = WithExtension(listPath, ".pak");
        const int64_t size = RyFileDeviceFileSize(RyFileDeviceFind(pakPath.c_str()), pakPath.c_str());
        // A missing or empty pak ends the call here. A pak that does not fit or fails to load
        // falls through to the loose files instead.
        if (size <= 0)
            return -1;
        // The pak goes to the top of the arena, rounded down to 16 bytes, while scripts grow
        // upwards from the cursor. With limit 0x10000 and size 0x1234, the start 0xEDCC becomes
        // 0xEDC0. A null cursor makes the room 0, so the pak is not loaded.
        uint8_t* load = limit && size < limit - (cursor ? *cursor : limit)
                            ? reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(limit - size) & ~uintptr_t(15))
                            : nullptr;
        uint8_t* pakCursor = load;
        // Rounding down can push the start below the cursor, so it is checked again.
        RYPAKFILE* pak = load && cursor && load >= *cursor
                             ? RyPakLoadStatic(pakPath.c_str(), &pakCursor, limit, 16, nullptr, 0)
                             : nullptr;
        if (pak) {
            const std::string own = FileNamePart(listPath);
            uint32_t index = pak->FindFile(WithExtension(own, ".cfg").c_str());
            if (index == RY_PAK_NOT_FOUND)
                index = pak->FindFile(WithExtension(own, ".txt").c_str());
            const void* data = nullptr;
            uint32_t bytes = 0;
            std::vector<std::string> names;
            if (index != RY_PAK_NOT_FOUND && pak->GetFileData(index, &data, &bytes)) {
                if (RyParser* parser = RyParOpenMem(own.c_str(), const_cast<void*>(data), bytes)) {
                    names = ListNames(parser, *cursor, load, true);
                    RyParClose(parser);
                }
            }
            // Each script is linked at the front, so loading the last name first leaves the list
            // in the order of the file. A missing entry is skipped.
            for (auto it = names.rbegin(); it != names.rend(); ++it) {
                const uint32_t entry = pak->FindFile(it->c_str());
                if (entry == RY_PAK_NOT_FOUND || !pak->GetFileData(entry, &data, &bytes))
                    continue;
                // Compilation is bounded by load rather than limit, so records cannot grow into
                // the pak that is still being read.
                if (RyFile* file = RyFileMemCreate(const_cast<void*>(data), bytes, 0)) {
                    if (file->m_handle)
                        RyAtsRead(file->m_handle, cursor, load);
                    delete file;
                }
            }
            // Released only after the last entry is compiled, since the data pointers come from
            // the pak.
            RyPakRelease(&pak);
            AlignCursor(cursor, 16);
            return 0;
        }
        AlignCursor(cursor, 16);
    }
    RyParser* parser = RyParOpenFile(listPath);
    std::vector<std::string> names;
    if (parser) {
        names = ListNames(parser, cursor ? *cursor : nullptr, limit, false);
        RyParCloseFile(parser);
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        if (RyFile* file = RyFileOpenObj(it->c_str(), 0)) {
            if (file->m_handle)
                RyAtsRead(file->m_handle, cursor, limit);
            delete file;
        }
    AlignCursor(cursor, 16);
    return 0;
}

// Invalidates every script pointer, including those into an arena, because the list and the
// external names that the code refers to are both gone. RyAtsUsePak keeps its setting.
void RyAtsReset()
{
    RyAtsScriptList = nullptr;
    for (RyAtsScript* s : g_heapRecords)
        ::operator delete(s);
    g_heapRecords.clear();
    RyAtsExternalCount = 0;
    std::memset(RyAtsExternalNames, 0, sizeof RyAtsExternalNames);
}
