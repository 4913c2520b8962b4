/*
 * Builds and replaces the GUI's length-prefixed text blocks and keeps the process-wide table of
 * interned names. The heap functions take the address of the caller's pointer and may replace the
 * block behind it, so a second copy of that pointer can go stale after a call. Fixed buffers use
 * the same layout inside their holder's storage and cut long text instead of growing. The intern
 * table clamps each name through a fixed buffer, then searches and adds records under one mutex.
 */
#include "gameapi/gui/GUIString.h"

#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <mutex>

const char* GUIString_Text(const GUIString* string)
{
    return string ? string->text : "";
}

uint32_t GUIString_Length(const GUIString* string)
{
    return string ? string->header & kGUIStringMaxLength : 0;
}

static uint32_t BlockSize(uint32_t length)
{
    // The 3 covers two header bytes and the closing zero: 13 characters take 16 bytes, 14 need 17
    // and so get 32.
    return (length + 3 + 15) & ~15u;
}

void GUIString_Free(GUIString** string)
{
    if (*string)
        RyMemFree(0, *string);
    *string = nullptr;
}

void GUIString_Assign(GUIString** string, const char* text, uint32_t length)
{
    if (!text) {
        GUIString_Free(string);
        return;
    }
    if (length > kGUIStringMaxLength)
        length = kGUIStringMaxLength;
    uint32_t size = BlockSize(length);
    if (!*string || BlockSize(GUIString_Length(*string)) != size) {
        // The text may be the old block's own.
        auto* block = static_cast<GUIString*>(RyMemAllocUnaligned(0, size, "GUIString"));
        // A failed allocation leaves the old text in place.
        if (!block)
            return;
        memcpy(block->text, text, length);
        GUIString_Free(string);
        *string = block;
    } else {
        memmove((*string)->text, text, length);
    }
    (*string)->text[length] = 0;
    (*string)->header = uint16_t(kGUIStringMark | length);
}

GUIFixedString::GUIFixedString(GUIString* storage, uint32_t capacity) : buffer(storage), capacity(capacity)
{
    buffer->header = kGUIStringMark;
    buffer->text[0] = 0;
}

void GUIFixedString_Assign(GUIFixedString* holder, const char* text)
{
    // Stops one short of the capacity to leave room for the zero: a capacity of 32 keeps 31 bytes.
    uint32_t length = text ? (uint32_t)strnlen(text, holder->capacity - 1) : 0;
    if (length)
        memmove(holder->buffer->text, text, length);
    holder->buffer->text[length] = 0;
    holder->buffer->header = uint16_t(kGUIStringMark | length);
}

bool GUIFixedString_Equals(const GUIFixedString* holder, const char* text)
{
    return RyStrICmp(holder->Text(), text ? text : "") == 0;
}

namespace {

struct TypeTable {
    std::mutex lock;
    std::deque<GUITypeRecord> records; // never moves a record
};

TypeTable& Table()
{
    static TypeTable* table = new TypeTable; // lives to the end of the process
    return *table;
}

} // namespace

const GUITypeRecord* GUITypeTable_Intern(const char* text)
{
    if (!text)
        text = "";
    GUIFixedStringN<32> clamped;
    GUIFixedString_Assign(&clamped, text);
    // The hash is taken from the whole text, not the clamped copy, so long names that agree in
    // their first 31 characters still get separate records when their hashes differ.
    uint32_t hash = RyStrHash(text);
    TypeTable& table = Table();
    // Held over search and insertion, so two threads cannot both add the same name.
    std::lock_guard<std::mutex> hold(table.lock);
    for (const GUITypeRecord& record : table.records)
        if (record.hash == hash && GUIFixedString_Equals(&record.name, clamped.Text()))
            return &record;
    // Built in place because a record's name points into its own storage and cannot be copied.
    GUITypeRecord& record = table.records.emplace_back();
    GUIFixedString_Assign(&record.name, clamped.Text());
    record.hash = hash;
    return &record;
}

uint32_t GUITypeTable_Count()
{
    TypeTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    return (uint32_t)table.records.size();
}

void GUIString_Copy(GUIString** to, const GUIString* from)
{
    if (from)
        GUIString_Assign(to, from->text, GUIString_Length(from));
    else
        GUIString_Free(to);
}

void GUIString_Concat(const char* a, const char* b, GUIString** out)
{
    // Built apart first: a or b may be the text *out holds.
    std::string joined = a ? a : "";
    joined += b ? b : "";
    const uint32_t length = uint32_t(std::min<size_t>(joined.size(), kGUIStringMaxLength));
    // With the old block gone, Assign has to allocate, and a failure leaves *out null.
    GUIString_Free(out);
    GUIString_Assign(out, joined.c_str(), length);
}

void GUIString_Append(GUIString** string, const char* b)
{
    GUIString_Concat(GUIString_Text(*string), b, string);
}

void GUIString_Printf(GUIString** string, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    const int written = vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    // Freed after formatting, since an argument may be this string's own text.
    GUIString_Free(string);
    if (written >= 0)
        GUIString_Assign(string, text, uint32_t(std::strlen(text)));
}
