/*
 * Reads binary values and 16-bit text lines through engine file handles, and writes padding,
 * formatted text, file copies and warning lines. The value readers go through ReadRaw, which
 * zero-fills first; Load16 and Load32 then assemble the bytes and apply the process-wide swap
 * flag, which single bytes and text lines ignore. Only the peek reports a failed read apart from a
 * stored zero. Warnings are built in two static buffers, so message and line outlast the call
 * until the next one replaces them.
 */
#include "ry2api/ry3d/ryfilevalues.h"

#include "Pellum/Win32System.h"
#include "Tevra/Source/Direct3D/TvrResultCodeName.h"
#include "platform/shell/KDBMac.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

uint32_t ryConsoleEcho;

namespace {

// Relaxed loads are enough because the flag announces no other data; a reader just sees the old or
// the new setting.
std::atomic<uint32_t> g_byteSwap{0};

constexpr int kPrintfBytes = 2104;
constexpr int kWarningBytes = 2048;
// Kept between calls for warnings with a null format; empty until the first message is formatted.
char g_warningMessage[kWarningBytes];
char g_warningLine[kWarningBytes];

// Bits above the low byte are dropped, not checked: 0x00010017 selects entry 23.
RyFile* FileOf(uint32_t handle)
{
    return RyFileFromHandle(handle & 0xFFu);
}

// Reads up to n bytes into out (zeroed first); the missing bytes stay 0.
void ReadRaw(uint32_t handle, void* out, int32_t n)
{
    std::memset(out, 0, (size_t)n);
    if (RyFile* file = FileOf(handle)) file->Read(out, n);
}

uint16_t Load16(uint32_t handle)
{
    uint8_t b[2];
    ReadRaw(handle, b, 2);
    // Little-endian as stored; the swap flag reverses the bytes.
    uint16_t v = (uint16_t)(b[0] | (b[1] << 8));
    // Stored bytes 12 34 load as 0x3412 and become 0x1234 with the flag set.
    if (g_byteSwap.load(std::memory_order_relaxed)) v = (uint16_t)((v >> 8) | (v << 8));
    return v;
}

uint32_t Load32(uint32_t handle)
{
    uint8_t b[4];
    ReadRaw(handle, b, 4);
    // The top byte is widened to unsigned before the shift by 24, which could otherwise reach the
    // sign bit of an int.
    uint32_t v = (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
    if (g_byteSwap.load(std::memory_order_relaxed))
        v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    return v;
}

// One 16-bit character; false at the end of the file.
bool ReadUnit(RyFile* file, uint16_t* unit)
{
    // A single byte left at the end counts as the end of the file. The swap flag plays no part
    // here.
    uint8_t b[2] = {};
    if (file->Read(b, 2) != 2) return false;
    *unit = (uint16_t)(b[0] | (b[1] << 8));
    return true;
}

// Tells the line reader whether another line may follow a skipped comment.
enum class LineEnd { Newline, Final };

// Skips to the end of the current line; Final when the file or a 0 ends it.
LineEnd SkipLine(RyFile* file)
{
    uint16_t c;
    for (;;) {
        if (!ReadUnit(file, &c) || c == 0) return LineEnd::Final;
        if (c == '\n') return LineEnd::Newline;
        if (c == '\r') {
            // Takes the line feed of a CR LF pair, so that it is not met again as an empty line.
            ReadUnit(file, &c);
            return LineEnd::Newline;
        }
    }
}

} // namespace

uint32_t RyFileSetByteSwap(uint32_t on)
{
    // The old value comes back in the same atomic step, so a caller can restore it afterwards.
    return g_byteSwap.exchange(on);
}

int32_t RyFileReadS8(uint32_t handle)
{
    int8_t v = 0;
    ReadRaw(handle, &v, 1);
    return v;
}

int32_t RyFileReadByte(uint32_t handle)
{
    uint8_t v = 0;
    ReadRaw(handle, &v, 1);
    return v;
}

int32_t RyFileReadS16(uint32_t handle)
{
    // The cast gives the sign: 0xFEFF becomes -257.
    return (int16_t)Load16(handle);
}

int32_t RyFileReadU16(uint32_t handle)
{
    return Load16(handle);
}

int32_t RyFileReadS32(uint32_t handle)
{
    return (int32_t)Load32(handle);
}

uint32_t RyFileReadU32(uint32_t handle)
{
    return Load32(handle);
}

float RyFileReadF32(uint32_t handle)
{
    uint32_t bits = Load32(handle);
    float f;
    // Copies the bit pattern, already swapped if needed; a numeric conversion would change the
    // value.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A stored 0xFF also gives -1, so the result alone does not prove the end of the file.
int32_t RyFilePeekS8(uint32_t handle)
{
    RyFile* file = FileOf(handle);
    if (!file) return -1;
    int8_t v = 0;
    if (file->Read(&v, 1) < 1) return -1;
    file->Seek(-1, 1);
    return v;
}

// Builds the line unit by unit and loops past lines that yield no text. With a capacity of 2 or
// more and an open file, 0 therefore means that the file or a 0 unit ended before any text was
// found.
int32_t RyFileReadLineW(uint16_t* buffer, int32_t capacity, uint32_t handle)
{
    if (!buffer || capacity < 1) return 0;
    buffer[0] = 0;
    RyFile* file = FileOf(handle);
    if (!file) return 0;
    int32_t length = 0;
    bool quoted = false;
    uint16_t c;
    for (;;) {
        if (!ReadUnit(file, &c) || c == 0) break;
        // Only blanks before the first stored character are dropped; inner and trailing ones stay.
        if (length == 0 && (c == ' ' || c == '\t')) continue;
        if (c == ';' && !quoted) {
            // The comment is consumed through its line end, so the next call starts on a fresh
            // line. A line holding just a comment is skipped unless it was the last.
            LineEnd end = SkipLine(file);
            if (length > 0 || end == LineEnd::Final) break;
            continue;
        }
        if (c == '\n' || c == '\r') {
            if (c == '\r') ReadUnit(file, &c);
            if (length > 0) break;
            continue;
        }
        // The quote is also stored as text.
        if (c == '"') quoted = !quoted;
        // A line longer than the buffer is cut; the rest of it is still consumed.
        if (length < capacity - 1) buffer[length++] = c;
    }
    buffer[length] = 0;
    return length;
}

// For a mask of the form 2^n - 1 this pads to a multiple of 2^n: from position 0x23 with mask 15
// it writes 13 bytes and stops at 0x30. A mask of 0 writes nothing.
int32_t RyFilePadTo(uint32_t handle, int32_t mask)
{
    RyFile* file = FileOf(handle);
    if (!file) return 0;
    const int64_t wide = mask; // sign-extended
    int64_t position = file->Tell();
    int32_t written = 0;
    const uint8_t pad = 0xFE;
    while ((position & wide) != 0) {
        // A write that makes no progress ends the padding instead of looping.
        if (file->Write(&pad, 1) != 1) break;
        ++position;
        ++written;
    }
    return written;
}

int32_t RyFilePrintf(uint32_t handle, const char* format, ...)
{
    RyFile* file = FileOf(handle);
    if (!file || !format) return 0;
    char text[kPrintfBytes];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n <= 0) return 0;
    // vsnprintf returns the length of the uncut text, so 5000 characters must be clamped to the
    // 2103 actually held.
    n = std::min(n, kPrintfBytes - 1);
    return file->Write(text, n);
}

int32_t RyFileCopy(const char* destination, const char* source, void* buffer, int32_t bufferSize)
{
    if (!buffer || bufferSize <= 0) return 0;
    RyFile* in = RyFileOpenObj(source, 0);
    // Opened only once the source is open, so a source that cannot be opened leaves no new
    // destination behind.
    RyFile* out = in ? RyFileOpenObj(destination, 1) : nullptr;
    int32_t copied = 0;
    if (in && out) {
        int64_t remaining = in->GetSize();
        // The size taken at the start bounds the copy, and short reads just cause more rounds:
        // 2500 bytes through a 1024-byte buffer go as 1024, 1024 and 452.
        while (remaining > 0) {
            int32_t want = (int32_t)std::min<int64_t>(remaining, bufferSize);
            int32_t got = in->Read(buffer, want);
            if (got <= 0) break;
            copied += out->Write(buffer, got);
            if (got == remaining) break;
            remaining -= got;
        }
    }
    // Deleting null does nothing, so a failed open needs no branch of its own.
    delete out;
    delete in;
    return copied;
}

int32_t RyFileCopySmall(const char* destination, const char* source)
{
    uint8_t buffer[1024];
    return RyFileCopy(destination, source, buffer, sizeof buffer);
}

void RyFormatGrouped(int32_t value, char* destination, int32_t width)
{
    if (!destination) return;
    // Negating as unsigned also works for INT32_MIN, whose magnitude 2147483648 does not fit an
    // int32_t.
    const uint32_t m = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    const unsigned millions = m / 1000000u, thousands = (m % 1000000u) / 1000u, units = m % 1000u;
    const char lead = value < 0 ? '-' : ' ';
    char text[32];
    if (millions)
        std::snprintf(text, sizeof text, "%c%3u,%03u,%03u", lead, millions, thousands, units);
    else if (thousands)
        std::snprintf(text, sizeof text, "%c%3u,%03u", lead, thousands, units);
    else
        std::snprintf(text, sizeof text, "%c%3u", lead, units);
    if (width <= 0) {
        std::strcpy(destination, text);
        return;
    }
    // The last width - 1 characters, right-aligned in width - 1 columns.
    const int32_t keep = width - 1;
    const int32_t length = (int32_t)std::strlen(text);
    // For 1234 the text has 8 characters. Width 4 keeps the last 3, "234", dropping the leading
    // digit; width 12 keeps all 8 behind 3 blanks.
    const int32_t take = std::min(length, keep);
    const int32_t pad = keep - take;
    std::memset(destination, ' ', (size_t)pad);
    std::memcpy(destination + pad, text + (length - take), (size_t)take);
    destination[keep] = 0;
}

void RyD3DWarning(const RyDeviceLog* log, int32_t result, const char* format, ...)
{
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(g_warningMessage, sizeof g_warningMessage, format, args);
        va_end(args);
    }
    CString name = Tevra::TvrResultCodeName(result);
    // Each part is cut so that the line always ends with its line break.
    const char* nameText = name.GetUTF8();
    const char* platform = KDBMac::PlatformDescription();
    std::snprintf(g_warningLine, sizeof g_warningLine, "RYD3DWARNING: %.1900s, DirectDescription: %.60s, %.60s\r\n",
                  g_warningMessage, nameText ? nameText : "", platform ? platform : "");
    DebugOutputText(g_warningLine);
    // Passed through "%s" so that percent signs in the message are not taken as format directives.
    if (log && log->enabled && log->file) RyFilePrintf(log->file, "%s", g_warningLine);
    if (ryConsoleEcho) {
        std::fputs(g_warningLine, stdout);
        // Flushed at once so that the line is out even if the program stops soon after.
        std::fflush(stdout);
    }
}

// Points at the shared buffer: the next warning overwrites the text, so copy it to keep it. Empty
// before the first warning.
const char* RyD3DWarningLastLine()
{
    return g_warningLine;
}
