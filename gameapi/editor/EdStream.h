#pragma once

// Edit streams: raw values, length-prefixed strings and nested named chunks
// moved in one direction over an engine file, with an optional bit packer.
// All multi-byte values are little-endian.
//
// A stream that meets malformed data (a read past the end, a string longer
// than the bytes left, a chunk that does not fit its enclosing chunk) marks
// itself failed; reads then give zeros so readers stop.

#include "gameapi/editor/EdClassRegistry.h"
#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

constexpr int32_t ED_STREAM_VERSION = 20;
constexpr int ED_STREAM_MAX_DEPTH = 32;
constexpr int ED_STREAM_NAME_BUFFER = 256;
constexpr int ED_STREAM_MAX_TAG = 32; // tag bytes with the terminator

enum : int32_t {
    ED_STREAM_INPUT = 1,
    ED_STREAM_OUTPUT = 2,
};

class EdStream {
public:
    explicit EdStream(int32_t direction);
    virtual ~EdStream() = default;
    EdStream(const EdStream&) = delete;
    EdStream& operator=(const EdStream&) = delete;

    // Input: seeks forward size x count bytes. Output: returns 0.
    virtual int32_t Skip(int32_t elementSize, int32_t count);
    // Input: bytes read. Output: returns 0.
    virtual int32_t Read(void* data, int32_t elementSize, int32_t count);
    // Output: bytes written. Input: returns 0.
    virtual int32_t Write(const void* data, int32_t elementSize, int32_t count);
    // Input: reads a string into the buffer; the bytes placed (size when cut).
    virtual int32_t ReadString(char* buffer, int32_t size);
    // Output: writes "(NULL)" for a null string.
    virtual int32_t WriteString(const char* text);
    // Input: a new heap block stored in the field. Output: the field's string.
    virtual int32_t ReadStringAlloc(char** field);
    virtual int32_t WriteStringAt(char* const* field);
    // Input: into the field's buffer when it has one, else allocated.
    virtual int32_t ReadStringInto(char** field, int32_t size);
    // Input: the chunk's tag, or null when the next chunk is not the expected
    // one or there is none (the position is then unchanged). Output: the tag.
    virtual const char* BeginChunk(const char* tag);
    virtual void EndChunk();
    virtual int32_t WriteBits(const void* data, int32_t bitCount);
    virtual int32_t ReadBits(void* destination, int32_t destinationSize, int32_t bitCount);
    virtual uint8_t GetByte();
    virtual void PutByte(uint8_t value);

    bool IsReading() const { return direction == ED_STREAM_INPUT; }
    bool IsWriting() const { return direction == ED_STREAM_OUTPUT; }
    bool Failed() const { return failed != 0; }
    void MarkFailed() { failed = 1; }
    // Moves the value in the stream's direction (Read or Write).
    int32_t Move(void* data, int32_t elementSize, int32_t count);

    int32_t version = ED_STREAM_VERSION;
    int32_t direction;
    int32_t word0 = 0;
    int32_t words1[2] = {-1, -1};
    int32_t words2[3] = {0, 0, 0};
    int32_t bitPacked = 0;   // 1: values go through the bit packer
    int32_t bitWidth = 0;    // bits for the next packed value; 0: natural width
    int32_t bitPosition = 0; // bits packed so far
    uint8_t bitAccumulator = 0;
    int32_t word3 = 0;
    uint8_t failed = 0;
};

class EdInputStream : public EdStream {
public:
    EdInputStream() : EdStream(ED_STREAM_INPUT) {}
};

class EdOutputStream : public EdStream {
public:
    EdOutputStream() : EdStream(ED_STREAM_OUTPUT) {}
};

// An output stream over an engine file handle (RyFileOpen). Opening writes
// the "StreamInfo" chunk with the version unless told not to.
class EdFileOutputStream : public EdOutputStream {
public:
    explicit EdFileOutputStream(uint32_t fileHandle, bool writeStreamInfo = true);

    int32_t Write(const void* data, int32_t elementSize, int32_t count) override;
    int32_t WriteString(const char* text) override;
    int32_t WriteStringAt(char* const* field) override;
    int32_t ReadStringInto(char** field, int32_t size) override;
    const char* BeginChunk(const char* tag) override;
    void EndChunk() override;
    int32_t WriteBits(const void* data, int32_t bitCount) override;
    void PutByte(uint8_t value) override;

    int64_t chunkStarts[ED_STREAM_MAX_DEPTH] = {};
    int32_t depth = 0;
    uint32_t file;
    uint32_t bytesWritten = 0;

private:
    int32_t WriteBytes(const void* data, int32_t size);
};

// An input stream over an engine file handle. Opening reads the
// "StreamInfo" chunk for the version (0 when absent) unless told not to.
class EdFileInputStream : public EdInputStream {
public:
    explicit EdFileInputStream(uint32_t fileHandle, bool readStreamInfo = true);

    int32_t Skip(int32_t elementSize, int32_t count) override;
    int32_t Read(void* data, int32_t elementSize, int32_t count) override;
    int32_t ReadString(char* buffer, int32_t size) override;
    int32_t ReadStringAlloc(char** field) override;
    int32_t ReadStringInto(char** field, int32_t size) override;
    const char* BeginChunk(const char* tag) override;
    void EndChunk() override;
    int32_t ReadBits(void* destination, int32_t destinationSize, int32_t bitCount) override;
    uint8_t GetByte() override;

    // Bytes left before the end of the innermost open chunk (or the file).
    int64_t Remaining() const;

    struct ChunkEntry {
        int64_t start;
        int64_t size;
        int32_t savedFill;
    };
    ChunkEntry chunks[ED_STREAM_MAX_DEPTH] = {};
    int32_t depth = 0;
    char names[ED_STREAM_NAME_BUFFER] = {};
    int32_t fill = 0;
    int64_t currentStart = 0;
    int64_t currentSize = 0;
    int32_t currentFill = 0;
    uint32_t file;

private:
    int32_t ReadBytes(void* data, int32_t size);
    // Reads a string's length and checks it against the bytes left.
    bool ReadLength(uint32_t* length);
};

// Built-in type serialisers: (value, size, encoding selector, stream).
bool EdSerialise_Raw(void* value, int32_t size, int32_t selector, EdStream* stream);
bool EdSerialise_Short(void* value, int32_t size, int32_t selector, EdStream* stream);
bool EdSerialise_Words(void* value, int32_t size, int32_t selector, EdStream* stream);
bool EdSerialise_String(void* value, int32_t size, int32_t selector, EdStream* stream);
bool EdSerialise_Float(void* value, int32_t size, int32_t selector, EdStream* stream);
bool EdSerialise_Vec3(void* value, int32_t size, int32_t selector, EdStream* stream);
bool EdSerialise_Data(void* value, int32_t size, int32_t selector, EdStream* stream);
bool EdSerialise_Special(void* value, int32_t size, int32_t selector, EdStream* stream);
bool EdSerialise_ClassObject(void* value, int32_t size, int32_t selector, EdStream* stream);
bool EdSerialise_ClassObjectRef(void* value, int32_t size, int32_t selector, EdStream* stream);

// Special-object handles go in streams by the special's name. Reading looks
// the name up among the game's global specials first (the framework cannot
// see them: the game's start-up installs the lookup), then in each scene of
// the scene table in slot order.
struct EdSpecialResolver {
    bool (*findGlobal)(const char* name, RyHSpecial* out);
};
extern EdSpecialResolver gSpecialResolver;
void EdStream_SetSpecialResolver(const EdSpecialResolver* resolver);
// The handle of a named special as a stream read finds it; cleared when none.
RyHSpecial EdStream_FindSpecial(const char* name);

// Writes one property description; a class index table, when given, maps the
// registry's class index to the file's. Sets the descriptor-written byte.
bool EdRef_WriteDescriptor(EdRef* ref, EdStream* stream, const int32_t* classIndexTable, int32_t tableCount);
// A property description as read from a stream.
struct EdRefDescriptor {
    int32_t typeIndex;
    char name[128];
    uint32_t memberOffset;
    int32_t size;
    uint32_t flags;
};
bool EdRef_ReadDescriptor(EdRefDescriptor* descriptor, EdStream* stream);

// The "TypeList" chunk: u32 count, then a "Type" chunk per built-in type with
// its name and size.
bool EdClassRegistry_WriteTypeList(const EdClassRegistry* registry, EdStream* stream);
struct EdTypeListEntry {
    char name[50];
    int32_t size;
};
// Reads up to capacity entries; returns the number stored, -1 when the chunk
// is missing or malformed.
int32_t EdClassRegistry_ReadTypeList(EdStream* stream, EdTypeListEntry* entries, int32_t capacity);
// Reads or writes the type list in the stream's direction.
bool EdTypeList_Serialise(EdClassRegistry* registry, EdStream* stream);
