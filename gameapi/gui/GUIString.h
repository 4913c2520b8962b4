#pragma once

// The GUI's text buffers and interned names.
//
// A GUIString is a 16-bit header (bit 15 set, bits 0-14 the length) followed by
// the text and a zero byte; objects keep their names in heap-allocated ones.
// A GUIFixedString holds one in storage of its own. Type keywords and parse-node
// names are interned once in the type table and compared by record.

#include <cstdint>

struct GUIString {
    uint16_t header;
    char text[1]; // length + 1 bytes in the block
};

constexpr uint16_t kGUIStringMark = 0x8000;
constexpr uint32_t kGUIStringMaxLength = 0x7FFF;

// The text of a buffer; "" for none.
const char* GUIString_Text(const GUIString* string);
uint32_t GUIString_Length(const GUIString* string);
// Replaces *string by `length` bytes of `text`; a null text frees the block. The
// block (length + 3 bytes rounded up to 16) is reused while its size is unchanged.
void GUIString_Assign(GUIString** string, const char* text, uint32_t length);
void GUIString_Free(GUIString** string);
// *to becomes a copy of `from`'s text; a null `from` frees it.
void GUIString_Copy(GUIString** to, const GUIString* from);
// *out becomes a + b (a null text counts as empty), in a block of its own.
void GUIString_Concat(const char* a, const char* b, GUIString** out);
// *string becomes its own text followed by b.
void GUIString_Append(GUIString** string, const char* b);
// *string becomes the formatted text, cut at 255 characters. The format is
// the program's own, never a text read from a file.
void GUIString_Printf(GUIString** string, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A buffer of its own: {buffer, capacity in characters, inline storage}.
struct GUIFixedString {
    GUIString* buffer;
    uint32_t capacity;

    const char* Text() const { return GUIString_Text(buffer); }
    uint32_t Length() const { return GUIString_Length(buffer); }

protected:
    GUIFixedString(GUIString* storage, uint32_t capacity);
    GUIFixedString(const GUIFixedString&) = delete;
    GUIFixedString& operator=(const GUIFixedString&) = delete;
};

template <uint32_t Capacity>
struct GUIFixedStringN : GUIFixedString {
    GUIFixedStringN() : GUIFixedString(reinterpret_cast<GUIString*>(storage), Capacity) {}

    alignas(2) char storage[Capacity + 2];
};

// Copies at most capacity - 1 characters of the text and terminates; null gives "".
void GUIFixedString_Assign(GUIFixedString* holder, const char* text);
// The holder's text against a plain text, without case (Latin-1 letters folded).
bool GUIFixedString_Equals(const GUIFixedString* holder, const char* text);

// An interned name: the text (at most 31 characters) and its hash.
struct GUITypeRecord {
    GUIFixedStringN<32> name;
    uint32_t hash = 0;
};

// The record of a name, made on first use. Names are interned by their text:
// the hash only speeds the search, so two names whose hashes collide stay two.
// Records are never freed; the table grows as names come.
const GUITypeRecord* GUITypeTable_Intern(const char* text);
// Records in use.
uint32_t GUITypeTable_Count();
