/*
 * Loads tables of labelled texts into banks and looks texts up by label, platform and type. A load
 * fills the current bank: it reads the whole file into a temporary block, parses it once to count
 * lines and again to fill an entry array of that size. Strings are copied into the bank's own
 * buffers, because the block is freed at the end. Lookups go through the banks in index order, and
 * the first one with an acceptable entry answers. The current bank, platform and type are shared
 * state, to be set before the calls that depend on them.
 */
#include "ry2api/rycore/rystringbank.h"

#include "platform/foundation/system/LocalizedStrings.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

RyStringBank RyStringBanks[RY_STRING_BANKS];
const char* const RyStringBankMissing = " ";

namespace {

int32_t g_current;
// Both keys are kept as bare pointers, so the strings must outlive their use here. Null turns that
// filter off.
const char* g_platformKey;
const char* g_typeKey;

constexpr uint32_t kAreaBytes = 32768;
// Longest text a buffer takes: its length + 1, rounded up to even, fits 2048 bytes.
constexpr size_t kMaxStoredLength = RY_STRING_BANK_BUFFER_BYTES - 2;

// Adds the bytes at 0, 3, 6 and 9 as far as the label reaches: "PC_EXIT" gives 'P' + 'E' + 'T' =
// 80 + 69 + 84 = 233, before the remainder. Loading and finding must use the same sum.
uint32_t Bucket(const char* label)
{
    uint32_t sum = 0;
    size_t n = std::strlen(label);
    for (size_t i = 0; i <= 9 && i < n; i += 3)
        sum += (uint8_t)label[i];
    return sum % RY_STRING_BANK_BUCKETS;
}

// A copy in the bank's string buffers, or null when it cannot be stored.
const char* Store(RyStringBank& bank, const char* text, size_t length)
{
    if (length > kMaxStoredLength)
        return nullptr;
    // Length plus terminator, rounded up to even: lengths 4 and 5 both take 6 bytes.
    uint32_t need = (uint32_t)((length + 2) & ~(size_t)1);
    // An index of -1 means no buffer yet. When a text does not fit, the rest of the current buffer
    // stays unused; the length limit above ensures that it fits a fresh one.
    if (bank.bufferIndex < 0 || need > bank.bytesLeft) {
        if (bank.bufferIndex + 1 >= RY_STRING_BANK_BUFFERS)
            return nullptr;
        char* buffer = (char*)RyMemAlloc(0, RY_STRING_BANK_BUFFER_BYTES, 4, "StringBank");
        if (!buffer)
            return nullptr;
        bank.buffers[++bank.bufferIndex] = buffer;
        bank.bytesLeft = RY_STRING_BANK_BUFFER_BYTES;
    }
    char* at = bank.buffers[bank.bufferIndex] + (RY_STRING_BANK_BUFFER_BYTES - bank.bytesLeft);
    std::memcpy(at, text, length);
    at[length] = 0;
    bank.bytesLeft -= need;
    return at;
}

const char* StoreText(RyStringBank& bank, const char* text)
{
    return Store(bank, text, std::strlen(text));
}

// The platform's own strings for a few labels (list id, index), as UTF-8.
bool LocalizedLabel(const char* label, int32_t& list, int32_t& index)
{
    static const struct {
        const char* label;
        int32_t list, index;
    } labels[] = {
        {"PC_EXIT_TO_WINDOWS", 1004, 35},
        {"PCSTRING_SUREEXITTOWINDOWS", 1004, 97},
        {"UNIVERSE_TITLE", 2004, 2},
    };
    // The match is case-sensitive, unlike the lookup by label.
    for (const auto& l : labels) {
        if (std::strcmp(l.label, label) == 0) {
            list = l.list;
            index = l.index;
            return true;
        }
    }
    return false;
}

// A parser on the loaded data with the large line and word buffers.
RyParser* OpenPass(const char* path, uint8_t* data, uint32_t size, char* lineArea, char* wordArea)
{
    RyParser* p = RyParOpenMem(path, data, size);
    if (!p)
        return nullptr;
    // The parser works in areas that belong to the caller's block, so that block must stay
    // allocated until the parser is closed.
    p->linePtr = lineArea;
    p->wordPtr = wordArea;
    p->lineSize = (int32_t)kAreaBytes;
    p->wordSize = (int32_t)kAreaBytes;
    return p;
}

// The current word as it is stored for the text column: 8-bit as read, 16-bit as UTF-8.
void TextOfWord(const RyParser* p, char* out, uint32_t size)
{
    if (!p->wide) {
        RyParWordText(p, out, (int32_t)size);
        return;
    }
    char* at = out;
    // Four bytes are held back: one unit can add three after the last check, and the terminator
    // follows.
    char* const end = out + size - 4;
    for (int32_t i = 0; i < p->wordSize / 2 && at < end; ++i) {
        uint16_t unit = RyParUnit(p->wordPtr, p->wordSize, i);
        if (!unit)
            break;
        at = RyUtf8Encode(at, unit);
    }
    *at = 0;
}

} // namespace

void RyStringBankSetCurrent(int32_t bank)
{
    // An index out of range is ignored and the former bank stays current.
    if (bank >= 0 && bank < RY_STRING_BANKS)
        g_current = bank;
}

void RyStringBankSetPlatform(const char* platform)
{
    g_platformKey = platform;
}

void RySetContextName(const char* type)
{
    g_typeKey = type;
}

int32_t RyStringBankLoad(const char* path, const char* labelColumn, const char* languageColumn)
{
    RyStringBank& bank = RyStringBanks[g_current];
    // The bank is emptied before the checks, so a load that returns early leaves one that lookups
    // skip.
    bank.entryCount = 0;
    bank.lineCount = 0;
    bank.entries = nullptr;
    std::memset(bank.buckets, 0, sizeof bank.buckets);
    if (!path || !labelColumn || !languageColumn)
        return 0;

    int64_t size = RyFileDeviceFileSize(RyFileDeviceFind(path), path);
    // The margin of four areas covers the three work areas and the alignment bytes added to the
    // request below.
    if (size <= 0 || size > (int64_t)(RY_MEM_MAX_REQUEST - 4 * kAreaBytes))
        return 0;
    RyMemInit();
    RyMemHeap* heap = RyMemGlobalHeap();
    uint32_t fileBytes = (uint32_t)size;
    // The file, then (16-bit aligned) the word, line and conversion areas.
    uint8_t* block = (uint8_t*)RyMemHeapAllocUnaligned(heap, fileBytes + 3 * kAreaBytes + 2, "StringBank");
    if (!block)
        return 0;
    std::memset(block, 0, fileBytes + 3 * kAreaBytes + 2);
    uint32_t got = 0;
    if (RyFile* file = RyFileOpenObj(path, 0)) {
        if (file->m_handle) {
            got = file->Read(block, fileBytes);
            // A count above the requested size is treated as nothing read.
            if (got > fileBytes)
                got = 0;
            RyFileClose(file->m_handle);
        }
    }
    // Rounds up to an even offset for 16-bit text, for example 101 to 102; the two extra bytes in
    // the block make room for this.
    char* wordArea = (char*)block + ((fileBytes + 1) & ~1u);
    char* lineArea = wordArea + kAreaBytes;
    char* textArea = lineArea + kAreaBytes;

    int32_t lines = 0;
    if (RyParser* p = OpenPass(path, block, got, lineArea, wordArea)) {
        // This count includes the header, so it is an upper limit for the entries. The array never
        // grows, which keeps the bucket pointers into it valid.
        while (RyParNextLine(p))
            ++lines;
        RyParCloseFile(p);
    }
    RyStringBankEntry* entries = nullptr;
    if (lines > 0)
        entries = (RyStringBankEntry*)RyMemAlloc(0, (uint32_t)lines * sizeof(RyStringBankEntry),
                                                    alignof(RyStringBankEntry), "StringBank");
    // Index -1 with no bytes left makes the first stored string allocate a buffer.
    bank.bufferIndex = -1;
    bank.bytesLeft = 0;
    std::memset(bank.buffers, 0, sizeof bank.buffers);

    int32_t count = 0;
    RyParser* p = entries ? OpenPass(path, block, got, lineArea, wordArea) : nullptr;
    if (p) {
        const char* names[4] = {labelColumn, languageColumn, "PLATFORM", "TYPE"};
        int32_t columns[4] = {-1, -1, -1, -1}; // label, text, platform, type
        bool header = false;
        char word[RY_PAR_BUFFER_BYTES];
        // Lines are read until all four column names have been seen. Positions found on earlier
        // lines are kept, and without a full header no entry is loaded.
        while (!header && RyParNextLine(p)) {
            for (int32_t k = 0; RyParNextWord(p); ++k) {
                RyParWordText(p, word, sizeof word);
                for (int c = 0; c < 4; ++c)
                    if (RyStrICmp(word, names[c]) == 0)
                        columns[c] = k;
            }
            header = columns[0] >= 0 && columns[1] >= 0 && columns[2] >= 0 && columns[3] >= 0;
        }
        // Words after the last needed column are not read.
        int32_t last = 0;
        for (int32_t c : columns)
            last = c > last ? c : last;
        while (header && count < lines && RyParNextLine(p)) {
            RyStringBankEntry& e = entries[count];
            std::memset(&e, 0, sizeof e);
            for (int32_t k = 0; k <= last && RyParNextWord(p); ++k) {
                if (k == columns[1]) {
                    TextOfWord(p, textArea, kAreaBytes);
                    e.text = StoreText(bank, textArea);
                    continue;
                }
                RyParWordText(p, textArea, (int32_t)kAreaBytes);
                if (k == columns[0])
                    e.label = StoreText(bank, textArea);
                else if (k == columns[2])
                    e.platform = (RyStrICmp(textArea, "All") == 0 || RyStrICmp(textArea, "none") == 0)
                                     ? nullptr
                                     : StoreText(bank, textArea);
                else if (k == columns[3])
                    e.type = StoreText(bank, textArea);
            }
            int32_t list, index;
            // For the few labels the platform names itself, its text replaces the one from the
            // file, and only if the row had a text.
            if (e.label && e.text && LocalizedLabel(e.label, list, index))
                e.text = StoreText(bank, GetIndexedString(list, index).GetUTF8());
            if (e.label && e.text) {
                uint32_t b = Bucket(e.label);
                // Rows go in at the head of the chain, so a later row is met before an earlier one
                // with the same label.
                e.next = bank.buckets[b];
                bank.buckets[b] = &e;
                ++count;
            } else {
                // The count has not moved, so the next line reuses this cleared slot.
                std::memset(&e, 0, sizeof e);
            }
        }
        RyParCloseFile(p);
    }
    bank.entries = entries;
    bank.entryCount = count;
    bank.lineCount = lines;
    RyMemHeapFree(heap, block);
    return count;
}

// Returns a pointer into a bank's storage, or the missing text when nothing fits; *outLabel is
// written only on a match.
const char* RyStringBankFind(const char* label, const char** outLabel)
{
    if (!label)
        return RyStringBankMissing;
    uint32_t b = Bucket(label);
    for (const RyStringBank& bank : RyStringBanks) {
        if (bank.entryCount <= 0)
            continue;
        const RyStringBankEntry* found = nullptr;
        const RyStringBankEntry* remembered = nullptr;
        for (const RyStringBankEntry* e = bank.buckets[b]; e && !found; e = e->next) {
            if (RyStrICmp(e->label, label) != 0)
                continue;
            // With a type set, an entry without a type is passed over too.
            if (g_typeKey && (!e->type || RyStrICmp(e->type, g_typeKey) != 0))
                continue;
            // With a platform set, its own entry ends the search and one without a platform is the
            // fallback; entries of other platforms are ignored. With none set, the entry without a
            // platform wins and a platform's entry is the fallback. The fallback is overwritten on
            // each hit, so the last in the chain, the earliest row, remains.
            if (g_platformKey) {
                if (e->platform && RyStrICmp(e->platform, g_platformKey) == 0)
                    found = e;
                else if (!e->platform)
                    remembered = e;
            } else if (!e->platform) {
                found = e;
            } else {
                remembered = e;
            }
        }
        if (!found)
            found = remembered;
        if (found) {
            if (outLabel)
                *outLabel = found->label;
            return found->text;
        }
    }
    return RyStringBankMissing;
}
