/*
 * Reads command text from a file handle through a fixed pool of parser records. RyParNextLine
 * fills the line buffer, RyParNextWord cuts the next word out of it, and RyParDoCommand looks that
 * word up in the tables at the parser's current level; the number getters take a word themselves.
 * Text is single bytes or 16-bit units, chosen from the byte-order mark when the parser is made.
 * The lock covers taking and freeing records, not their use, so a parser belongs to one thread at
 * a time.
 */
#include "ry2api/rycore/ryparse.h"

#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <mutex>

namespace {

// A record is free while its readBuffer is null, which holds for all of them at start; record i
// uses read buffer i.
RyParser g_records[RY_PAR_RECORDS];
uint8_t g_readBuffers[RY_PAR_RECORDS][RY_PAR_READ_BYTES];
// Background jobs parse while the main thread does: taking and freeing records is locked.
std::mutex g_recordLock;

// Kept per thread, so a handler set by a background job does not affect parsing on the main
// thread.
thread_local RyParHandler t_unknownHandler;
thread_local int32_t t_lastWordPos;

// Negative, so it cannot equal a byte (0 to 255) or a 16-bit unit.
constexpr int kEnd = -1;

// The next byte of the text, or kEnd; refills the read buffer as it empties.
int NextByte(RyParser* p)
{
    // The buffer holds firstOffset to lastOffset. A new parser has offset 0 and lastOffset -1, so
    // its first read lands here.
    if (p->offset > p->lastOffset) {
        RyFile* file = RyFileFromHandle(p->file);
        if (!file || p->offset < 0 || (uint32_t)p->offset >= p->fileSize)
            return kEnd;
        uint32_t want = p->fileSize - (uint32_t)(p->lastOffset + 1);
        if (want > RY_PAR_READ_BYTES)
            want = RY_PAR_READ_BYTES;
        uint32_t got = file->Read(p->readBuffer, want);
        // Offsets start behind a byte-order mark while fileSize includes it, so the size test
        // alone does not find the end of such a file; a read that returns nothing does.
        if (got == 0 || got > want)
            return kEnd;
        p->firstOffset = p->lastOffset + 1;
        p->lastOffset += (int32_t)got;
    }
    return p->readBuffer[p->offset++ - p->firstOffset];
}

// The next 16-bit unit (low byte first; a lone last byte is a unit), or kEnd.
int NextUnit(RyParser* p)
{
    int low = NextByte(p);
    if (low == kEnd)
        return kEnd;
    int high = NextByte(p);
    return high == kEnd ? low : low | (high << 8);
}

void SetUnit(char* buffer, int32_t sizeBytes, int32_t i, uint16_t unit)
{
    int32_t units = sizeBytes / 2;
    // The index wraps, so a long line or word stays inside the buffer. The unit is copied bytewise
    // because a char buffer promises no alignment for 16-bit access.
    std::memcpy(buffer + (i % units) * 2, &unit, 2);
}

int32_t Cap(int32_t length, int32_t capacity)
{
    // Leaves room for the terminator: with a capacity of 8, a length of 7 stays 7 and lengths of 8
    // or 20 become 7.
    return length < capacity ? length : capacity - 1;
}

// The line reader shared by both text widths.
template <bool Wide>
int32_t ReadLine(RyParser* p)
{
    const int32_t capacity = Wide ? p->lineSize / 2 : p->lineSize;
    auto store = [&](int32_t at, int c) {
        if (Wide)
            SetUnit(p->linePtr, p->lineSize, at, (uint16_t)c);
        else
            p->linePtr[at % capacity] = (char)c;
    };
    auto next = [&] { return Wide ? NextUnit(p) : NextByte(p); };
    auto finish = [&](int32_t length) {
        int32_t n = Cap(length, capacity);
        store(n, 0);
        return n;
    };
    // Word reading starts again at the front of the new line.
    p->wordPos = 0;
    int32_t length = 0;
    // content turns true at the first character that is neither blank nor comment, which is how
    // empty lines are told from real ones.
    bool content = false, quote = false;
    for (;;) {
        int c = next();
        // A zero character ends the text like the real end. With nothing stored the result is 0,
        // which callers take as no more lines.
        if (c == kEnd || c == 0)
            return finish(length);
        if (c == 9 || c == 32) {
            store(length++, c);
        } else if (c == 34) {
            quote = !quote;
            // Quotes stay in the line; ReadWord needs them to tell separators from text and
            // removes them.
            store(length++, c);
            content = true;
        } else if (c == 59 && !quote) {
            // A semicolon outside quotes drops the rest of the line, including its line break.
            for (;;) {
                int s = next();
                if (s == kEnd || s == 10)
                    break;
                if (s == 13) {
                    next();
                    break;
                }
            }
            if (content)
                return finish(length);
            // A line with just a comment loses its leading blanks, and reading goes on with the
            // next line.
            length = 0;
        } else if (c == 13 || c == 10) {
            if (c == 13)
                next(); // taken as the line feed of a CR LF pair, whatever it is
            if (quote && !Wide) {
                store(length++, '\\');
                store(length++, 'n');
            } else if (content) {
                return finish(length);
            }
        } else {
            store(length++, c);
            content = true;
        }
    }
}

// Takes the next word from wordPos and returns its length, 0 when the line is used up. Blanks,
// tabs and commas separate words outside quotes, so the line pad "a, b" gives pad and then a, b. A
// closing quote does not end a word: "a"b gives ab.
template <bool Wide>
int32_t ReadWord(RyParser* p)
{
    const int32_t lineUnits = Wide ? p->lineSize / 2 : p->lineSize;
    const int32_t wordUnits = Wide ? p->wordSize / 2 : p->wordSize;
    auto at = [&](int32_t i) -> int {
        if (Wide)
            return RyParUnit(p->linePtr, p->lineSize, i);
        // The double remainder also brings negative positions into range.
        return (uint8_t)p->linePtr[((i % lineUnits) + lineUnits) % lineUnits];
    };
    int32_t length = 0;
    auto put = [&](int c) {
        if (Wide)
            SetUnit(p->wordPtr, p->wordSize, length, (uint16_t)c);
        else
            p->wordPtr[length % wordUnits] = (char)c;
        ++length;
    };
    // Recorded before separators are skipped, so RyParLastWordPos may point at a blank in front of
    // the word.
    t_lastWordPos = p->wordPos;
    bool quote = false;
    // A line holds at most lineUnits characters before its terminator.
    for (int32_t steps = 0; steps < lineUnits; ++steps) {
        int c = at(p->wordPos);
        if (c == 0)
            break;
        if (!quote && (c == 32 || c == 44 || c == 9)) {
            if (length)
                break;
            ++p->wordPos;
            continue;
        }
        if (c == 34) {
            // Inside quotes, 16-bit text reads a doubled quote as one quote character: "a""b"
            // gives a"b, where byte text gives ab.
            if (Wide && quote && at(p->wordPos + 1) == 34) {
                put(34);
                p->wordPos += 2;
                continue;
            }
            quote = !quote;
            // An empty pair of quotes becomes a single space in byte text, because a length of 0
            // would read as no word.
            if (!Wide && !quote && length == 0)
                put(32);
            ++p->wordPos;
            continue;
        }
        put(c);
        ++p->wordPos;
    }
    int32_t n = Cap(length, wordUnits);
    if (Wide)
        SetUnit(p->wordPtr, p->wordSize, n, 0);
    else
        p->wordPtr[n] = 0;
    return n;
}

bool IsHexDigit(uint8_t c)
{
    c = RyCharToUpper(c);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Accepts $1F and 0x1F as hexadecimal and leaves other text to RyStrToInt. A prefix without digits
// or a wrong digit anywhere gives 0, not the part read so far.
int32_t ParseInt(const char* w)
{
    if (!*w)
        return 0;
    const char* hex = nullptr;
    if (w[0] == '$')
        hex = w + 1;
    else if (w[0] == '0' && (w[1] == 'x' || w[1] == 'X'))
        hex = w + 2;
    if (hex) {
        if (!*hex)
            return 0;
        uint32_t value = 0;
        for (; *hex; ++hex) {
            uint8_t c = RyCharToUpper((uint8_t)*hex);
            if (!IsHexDigit(c))
                return 0;
            // For 1F this is 1 * 16 + 15 = 31. Unsigned arithmetic wraps, so $FFFFFFFF comes back
            // as -1 and longer numbers keep their low 32 bits.
            value = value * 16u + (uint32_t)(c <= '9' ? c - '0' : c - 'A' + 10);
        }
        return (int32_t)value;
    }
    return RyStrToInt(w);
}

// Takes a free record, or null.
RyParser* TakeRecord()
{
    std::lock_guard<std::mutex> guard(g_recordLock);
    for (int i = 0; i < RY_PAR_RECORDS; ++i) {
        if (!g_records[i].readBuffer) {
            // Wipes what the last user left. Setting readBuffer afterwards marks the record as
            // taken, all under the lock.
            std::memset(&g_records[i], 0, sizeof(RyParser));
            std::memset(g_readBuffers[i], 0, RY_PAR_READ_BYTES);
            g_records[i].readBuffer = g_readBuffers[i];
            return &g_records[i];
        }
    }
    return nullptr;
}

} // namespace

uint16_t RyParUnit(const char* buffer, int32_t sizeBytes, int32_t i)
{
    int32_t units = sizeBytes / 2;
    uint16_t unit;
    // The index wraps in both directions: -1 reads the last unit of the buffer.
    std::memcpy(&unit, buffer + (((i % units) + units) % units) * 2, 2);
    return unit;
}

uint8_t RyParNarrow(uint16_t unit)
{
    if (unit < 256)
        return (uint8_t)unit;
    // These are the dash, quotes, ellipsis and trademark sign at their Windows-1252 codes; other
    // units above 255 become a question mark.
    switch (unit) {
    case 0x2013: return 150;
    case 0x2018: return 145;
    case 0x2019: return 146;
    case 0x2026: return 133;
    case 0x2122: return 153;
    default: return '?';
    }
}

bool RyParReadWord(RyParser* p, char* out, int32_t size)
{
    // Emptied first, so the caller has a valid string even when there is no word.
    if (out && size > 0)
        out[0] = 0;
    if (RyParNextWord(p) <= 0)
        return false;
    RyParWordText(p, out, size);
    return true;
}

int32_t RyParWordText(const RyParser* p, char* out, int32_t size)
{
    if (size <= 0)
        return 0;
    int32_t n = 0;
    if (p->wide) {
        // Stops one short of size for the terminator, so a word that does not fit is cut.
        for (; n < size - 1 && n < p->wordSize / 2; ++n) {
            uint16_t unit = RyParUnit(p->wordPtr, p->wordSize, n);
            if (!unit)
                break;
            out[n] = (char)RyParNarrow(unit);
        }
    } else {
        for (; n < size - 1 && n < p->wordSize && p->wordPtr[n]; ++n)
            out[n] = p->wordPtr[n];
    }
    out[n] = 0;
    return n;
}

RyParser* RyParCreate(uint32_t fileHandle)
{
    RyParser* p = TakeRecord();
    if (!p)
        return nullptr;
    p->file = fileHandle;
    // -1 makes the first read fill the buffer, and a level of -1 means that no command table is in
    // force.
    p->lastOffset = -1;
    p->level = -1;
    // These point into the record itself, so a parser cannot be copied bytewise and used
    // elsewhere.
    p->linePtr = p->line;
    p->wordPtr = p->word;
    p->lineSize = RY_PAR_BUFFER_BYTES;
    p->wordSize = RY_PAR_BUFFER_BYTES;
    RyFile* file = RyFileFromHandle(fileHandle);
    if (file) {
        uint8_t mark[2] = {0, 0};
        uint32_t got = file->Read(mark, 2);
        // Built low byte first: file bytes FF FE give 0xFEFF, and EF BB give 0xBBEF.
        uint16_t value = got == 2 ? (uint16_t)(mark[0] | mark[1] << 8) : 0;
        if (value == 0xFEFF) {
            p->wide = 1;
        } else if (value == 0xFFFE) {
            p->wide = 2;
        } else if (value == 0xBBEF || value == 0xEFBB) {
            uint8_t third = 0;
            if (file->Read(&third, 1) == 1 && third == 0xBF)
                p->utf8 = value == 0xBBEF ? 1 : 2;
        }
        // Without a mark the bytes just read are text and must be read again. With one, the file
        // stays behind it and offset 0 is the first character.
        if (!p->wide && !p->utf8)
            file->Seek(0, 0);
        int64_t size = file->GetSize();
        // Offsets are signed 32-bit, so larger sizes are cut to what they can hold. A handle
        // without a file leaves the size at 0, and reading ends at once.
        p->fileSize = size < 0 ? 0 : size > 0x7FFFFFFF ? 0x7FFFFFFF : (uint32_t)size;
    }
    return p;
}

namespace {

// A parser on a file just opened; the file is closed again when no record is free.
RyParser* ParserOn(RyFile* file, const char* name)
{
    if (!file || !file->m_handle)
        return nullptr;
    uint32_t handle = file->m_handle;
    RyParser* p = RyParCreate(handle);
    if (!p) {
        RyFileClose(handle);
        return nullptr;
    }
    // Kept because RyParReopen opens the file again by this name.
    RyStrNCpy(p->name, name, sizeof p->name);
    return p;
}

} // namespace

RyParser* RyParOpenFile(const char* path)
{
    if (!path)
        return nullptr;
    if (RyFileDeviceFileSize(RyFileDeviceFind(path), path) <= 0)
        return nullptr;
    // ownsFile stays 0 here, so RyParClose frees just the record; RyParCloseFile closes the file
    // as well.
    return ParserOn(RyFileOpenObj(path, 0), path);
}

RyParser* RyParOpenMem(const char* name, void* buffer, uint32_t size)
{
    if (!buffer || !size)
        return nullptr;
    RyParser* p = ParserOn(RyFileMemCreate(buffer, size, 0), name);
    // The caller gets no handle of its own, so RyParClose has to close the memory file.
    if (p)
        p->ownsFile = 1;
    return p;
}

void RyParClose(RyParser* parser)
{
    if (!parser)
        return;
    if (parser->ownsFile) {
        parser->ownsFile = 0;
        RyFileClose(parser->file);
    }
    std::lock_guard<std::mutex> guard(g_recordLock);
    // Comes last: once this is null another thread may take the record.
    parser->readBuffer = nullptr;
}

void RyParCloseFile(RyParser* parser)
{
    if (!parser)
        return;
    RyFileClose(parser->file);
    // Cleared so that RyParClose does not close the same handle a second time.
    parser->ownsFile = 0;
    RyParClose(parser);
}

void RyParReopen(RyParser* parser)
{
    if (!parser)
        return;
    if (RyFile* file = RyFileFromHandle(parser->file)) {
        // A memory file cannot be opened again by name, so it is left open and untouched.
        if (file->m_kind == RY_FILE_KIND_MEMORY)
            return;
        RyFileClose(parser->file);
    }
    parser->file = RyFileOpen(parser->name, 0);
    // Offsets count from behind the byte-order mark; the next read refills
    // the buffer from the saved position.
    const int32_t mark = parser->wide ? 2 : parser->utf8 ? 3 : 0;
    RyFileSeek(parser->file, int64_t(parser->offset) + mark, 0);
    // Puts the position just past the buffered range. For 16-bit text at offset 100 the file seeks
    // to 102 and lastOffset becomes 99, so the next read refills.
    parser->lastOffset = parser->offset - 1;
}

int32_t RyParNextLine(RyParser* parser)
{
    return parser->wide ? ReadLine<true>(parser) : ReadLine<false>(parser);
}

int32_t RyParNextLineW(RyParser* parser)
{
    // Reads 16-bit units whatever the parser's own width says.
    return ReadLine<true>(parser);
}

int32_t RyParNextWord(RyParser* parser)
{
    return parser->wide ? ReadWord<true>(parser) : ReadWord<false>(parser);
}

int32_t RyParNextWordW(RyParser* parser)
{
    return ReadWord<true>(parser);
}

int32_t RyParParseInt(const char* word) { return word ? ParseInt(word) : 0; }

int32_t RyParGetInt(RyParser* parser)
{
    // The result is not checked: at the end of a line the word is empty and the value is 0.
    RyParNextWord(parser);
    char text[RY_PAR_BUFFER_BYTES];
    RyParWordText(parser, text, sizeof text);
    return ParseInt(text);
}

float RyParGetFloat(RyParser* parser)
{
    RyParNextWord(parser);
    char text[RY_PAR_BUFFER_BYTES];
    RyParWordText(parser, text, sizeof text);
    return RyStrToFloat(text);
}

int32_t RyParPushCommandSet(RyParser* parser, const RyParCommand* const* tables, int32_t count)
{
    // Tested before the increment, so the highest level in use is RY_PAR_MAX_LEVEL itself.
    if (parser->level >= RY_PAR_MAX_LEVEL)
        return -1;
    int32_t level = ++parser->level;
    // Unused banks are set to null, or a table left by an earlier push at this level would still
    // be searched.
    for (int bank = 0; bank < RY_PAR_BANKS; ++bank)
        parser->tables[bank][level] = bank < count ? tables[bank] : nullptr;
    return level;
}

int32_t RyParPushCommands(RyParser* parser, const RyParCommand* table)
{
    return RyParPushCommandSet(parser, &table, 1);
}

int32_t RyParPushCommandsEx(RyParser* parser, const RyParCommandEx* table)
{
    if (parser->level >= RY_PAR_MAX_LEVEL)
        return -1;
    // Plain and extended tables share one level counter, so a single pop undoes either kind of
    // push.
    int32_t level = ++parser->level;
    parser->tablesEx[0][level] = table;
    parser->tablesEx[1][level] = nullptr;
    parser->tablesEx[2][level] = nullptr;
    return level;
}

void RyParPopCommands(RyParser* parser)
{
    if (parser->level >= 0)
        --parser->level;
}

namespace {

// Looks up the current word and returns 1 if a table entry handled it, 0 otherwise, even when the
// unknown handler ran. An empty word or a semicolon returns before that handler is reached.
template <typename Entry, typename Call>
int32_t Dispatch(RyParser* parser, const Entry* const (&banks)[RY_PAR_BANKS][RY_PAR_LEVEL_SLOTS], Call call)
{
    char text[RY_PAR_BUFFER_BYTES];
    RyParWordText(parser, text, sizeof text);
    if (!text[0] || text[0] == ';')
        return 0;
    if (parser->level >= 0) {
        // Just the current level is searched, so an inner table hides the outer ones. Banks go in
        // order and the first match wins; an entry without a handler is passed over.
        for (int bank = 0; bank < RY_PAR_BANKS; ++bank) {
            for (const Entry* e = banks[bank][parser->level]; e && e->name; ++e) {
                if (e->handler && RyStrICmp(e->name, text) == 0) {
                    call(e->handler);
                    // Nothing of the table is touched after the call, so a handler may push or pop
                    // levels or read further lines.
                    return 1;
                }
            }
        }
    }
    if (t_unknownHandler)
        t_unknownHandler(parser);
    return 0;
}

} // namespace

int32_t RyParDoCommand(RyParser* parser)
{
    return Dispatch(parser, parser->tables, [&](RyParHandler h) { h(parser); });
}

void RyParRunCommands(RyParser* parser, const RyParCommand* table)
{
    const int32_t level = parser->level;
    if (level < RY_PAR_MAX_LEVEL)
        RyParPushCommands(parser, table);
    while (RyParNextLine(parser)) {
        RyParNextWord(parser);
        RyParDoCommand(parser);
    }
    // Returns to the level found on entry, also removing levels that handlers pushed and did not
    // pop.
    while (parser->level > level)
        RyParPopCommands(parser);
}

int32_t RyParDoCommandEx(RyParser* parser, void* argument)
{
    return Dispatch(parser, parser->tablesEx, [&](RyParHandlerEx h) { h(parser, argument); });
}

RyParHandler RyParSetUnknownHandler(RyParHandler handler)
{
    // The old handler is returned so that the caller can put it back; null turns the call off.
    RyParHandler previous = t_unknownHandler;
    t_unknownHandler = handler;
    return previous;
}

int32_t RyParLastWordPos()
{
    return t_lastWordPos;
}
