/*
 * Moves typed values to and from a binary file of nested, size-prefixed chunks. Move picks reading
 * or writing by the stream's direction, so a serialiser can describe both sides of a layout in one
 * place. A failure stays set in the stream: later file reads yield zeros, and the serialisers
 * report it in their result. BeginChunk and EndChunk pair up, innermost first. With bitPacked set,
 * elements pass through the bit routines, where bitWidth can replace the full element width. The
 * stream version decides how shorts and property descriptors are laid out.
 */
#include "gameapi/editor/EdStream.h"

#include "gameapi/editor/ClassObjectRef.h"
#include "gameapi/editor/ClassObjectStream.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/scene/ClassObjectStreamCalls.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstring>

EdSpecialResolver gSpecialResolver = {nullptr};

// ---- EdStream --------------------------------------------------------------

EdStream::EdStream(int32_t direction_) : direction(direction_) {}

// The base operations move nothing, report 0 and mark no failure, so a stream only has to override
// what its own direction supports.
int32_t EdStream::Skip(int32_t, int32_t) { return 0; }
int32_t EdStream::Read(void*, int32_t, int32_t) { return 0; }
int32_t EdStream::Write(const void*, int32_t, int32_t) { return 0; }
int32_t EdStream::ReadString(char* buffer, int32_t size)
{
    if (buffer && size > 0)
        buffer[0] = '\0';
    return 0;
}
int32_t EdStream::WriteString(const char*) { return 0; }
int32_t EdStream::ReadStringAlloc(char**) { return 0; }
int32_t EdStream::WriteStringAt(char* const*) { return 0; }
int32_t EdStream::ReadStringInto(char**, int32_t) { return 0; }
const char* EdStream::BeginChunk(const char*) { return nullptr; }
void EdStream::EndChunk() {}
int32_t EdStream::WriteBits(const void*, int32_t) { return 0; }
int32_t EdStream::ReadBits(void*, int32_t, int32_t) { return 0; }
uint8_t EdStream::GetByte() { return 0; }
void EdStream::PutByte(uint8_t) {}

int32_t EdStream::Move(void* data, int32_t elementSize, int32_t count)
{
    return IsReading() ? Read(data, elementSize, count) : Write(data, elementSize, count);
}

// ---- EdFileOutputStream ----------------------------------------------------

EdFileOutputStream::EdFileOutputStream(uint32_t fileHandle, bool writeStreamInfo) : file(fileHandle)
{
    // Virtual calls made during construction reach this class's own versions, not those of a
    // derived class.
    if (writeStreamInfo && BeginChunk("StreamInfo")) {
        const uint32_t v = ED_STREAM_VERSION;
        Write(&v, 4, 1);
        EndChunk();
    }
}

int32_t EdFileOutputStream::WriteBytes(const void* data, int32_t size)
{
    if (size <= 0)
        return 0;
    const int32_t written = RyFileWrite(file, data, size);
    if (written != size)
        MarkFailed();
    if (written > 0)
        bytesWritten += static_cast<uint32_t>(written);
    return written > 0 ? written : 0;
}

int32_t EdFileOutputStream::Write(const void* data, int32_t elementSize, int32_t count)
{
    if (!data || elementSize <= 0 || count <= 0)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bitPacked) {
        int32_t total = 0;
        for (int32_t i = 0; i < count; ++i) {
            // Each element is cut to its lowest bitWidth bits when a width is set. Three 4-byte
            // elements at width 10 return 30, a count of bits rather than bytes.
            const int32_t bits = bitWidth > 0 ? bitWidth : elementSize * 8;
            total += WriteBits(bytes + static_cast<size_t>(i) * elementSize, bits);
        }
        return total;
    }
    const int64_t size = static_cast<int64_t>(elementSize) * count;
    if (size > INT32_MAX) {
        MarkFailed();
        return 0;
    }
    return WriteBytes(data, static_cast<int32_t>(size));
}

int32_t EdFileOutputStream::WriteString(const char* text)
{
    if (!text)
        text = "(NULL)";
    // The length includes the terminator, so "abc" is stored as 4 followed by four bytes, 8 in
    // all. A null text is stored as the six characters (NULL) and reads back as that text.
    const uint32_t n = static_cast<uint32_t>(std::strlen(text)) + 1;
    int32_t total = Write(&n, 4, 1);
    total += Write(text, 1, static_cast<int32_t>(n));
    return total;
}

int32_t EdFileOutputStream::WriteStringAt(char* const* field) { return WriteString(field ? *field : nullptr); }

int32_t EdFileOutputStream::ReadStringInto(char** field, int32_t) { return WriteStringAt(field); }

const char* EdFileOutputStream::BeginChunk(const char* tag)
{
    // A refused chunk pushes no level, so EndChunk belongs only after a non-null result; otherwise
    // it closes the enclosing chunk.
    if (!tag || depth >= ED_STREAM_MAX_DEPTH || std::strlen(tag) >= ED_STREAM_MAX_TAG) {
        MarkFailed();
        return nullptr;
    }
    const int64_t p = RyFileGetPos(file);
    chunkStarts[depth++] = p;
    const uint32_t placeholder = static_cast<uint32_t>(p);
    Write(&placeholder, 4, 1);
    WriteString(tag);
    return tag;
}

void EdFileOutputStream::EndChunk()
{
    if (depth <= 0)
        return;
    const int64_t s = chunkStarts[--depth];
    const int64_t e = RyFileGetPos(file);
    // The size spans the whole chunk, header included. A "Type" chunk with 4 bytes of payload
    // takes 4 for the size, 4 for the tag length, 5 for the tag and 4 for the payload, so 17
    // replaces the placeholder.
    const uint32_t size = static_cast<uint32_t>(e - s);
    RyFileSeek(file, s, 0);
    // The size patch is not counted as written bytes.
    if (RyFileWrite(file, &size, 4) != 4)
        MarkFailed();
    RyFileSeek(file, e, 0);
}

int32_t EdFileOutputStream::WriteBits(const void* data, int32_t bitCount)
{
    if (!data || bitCount <= 0)
        return 0;
    // Bits go out from the highest to the lowest, with bit 0 in the first byte as in a
    // little-endian integer. The accumulator carries over between calls: 5 in 3 bits and then 1 in
    // 5 bits join to 10100001, written as the single byte 0xA1.
    for (int32_t bit = bitCount - 1; bit >= 0; --bit) {
        const uint8_t b = static_cast<const uint8_t*>(data)[bit / 8];
        const uint8_t value = (b >> (bit % 8)) & 1;
        bitAccumulator = static_cast<uint8_t>((bitAccumulator << 1) | value);
        ++bitPosition;
        if ((bitPosition & 7) == 0) {
            PutByte(bitAccumulator);
            bitAccumulator = 0;
        }
    }
    return bitCount;
}

// Goes to WriteBytes directly, because Write would send the byte back into the bit routines while
// bitPacked is set.
void EdFileOutputStream::PutByte(uint8_t value) { WriteBytes(&value, 1); }

// ---- EdFileInputStream -----------------------------------------------------

EdFileInputStream::EdFileInputStream(uint32_t fileHandle, bool readStreamInfo) : file(fileHandle)
{
    if (!readStreamInfo)
        return;
    // Version 0 stands for a stream without the header. BeginChunk puts the position back when the
    // first chunk is a different one, so the content can then be read from its start.
    version = 0;
    if (BeginChunk("StreamInfo")) {
        uint32_t v = 0;
        Read(&v, 4, 1);
        version = static_cast<int32_t>(v);
        EndChunk();
    }
    // A missing header is not a failure of the stream.
    failed = 0;
}

int64_t EdFileInputStream::Remaining() const
{
    const int64_t position = RyFileGetPos(file);
    int64_t end = RyFileGetSize(file);
    if (depth > 0)
        end = std::min(end, chunks[depth - 1].start + chunks[depth - 1].size);
    return std::max<int64_t>(0, end - position);
}

int32_t EdFileInputStream::ReadBytes(void* data, int32_t size)
{
    if (size <= 0)
        return 0;
    int32_t got = failed ? 0 : RyFileRead(file, data, size);
    if (got < 0)
        got = 0;
    // Missing bytes are zeroed, so the caller gets defined data even from a short read. Once the
    // stream has failed, nothing more is taken from the file and the whole request is zeroed.
    if (got < size) {
        std::memset(static_cast<uint8_t*>(data) + got, 0, static_cast<size_t>(size - got));
        MarkFailed();
    }
    return got;
}

int32_t EdFileInputStream::Skip(int32_t elementSize, int32_t count)
{
    if (elementSize <= 0 || count <= 0)
        return 0;
    const int64_t size = static_cast<int64_t>(elementSize) * count;
    if (bitPacked) {
        uint8_t scratch[8];
        for (int32_t i = 0; i < count; ++i) {
            const int32_t bits = bitWidth > 0 ? bitWidth : elementSize * 8;
            // Packed elements need not start on a byte, so they cannot be passed by seeking. Their
            // bits are read and dropped to keep the accumulator and bitPosition in step.
            ReadBits(scratch, sizeof scratch, std::min(bits, 64));
        }
        return static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
    }
    if (size > Remaining()) {
        RyFileSeek(file, Remaining(), 1);
        MarkFailed();
        return 0;
    }
    RyFileSeek(file, size, 1);
    return static_cast<int32_t>(size);
}

int32_t EdFileInputStream::Read(void* data, int32_t elementSize, int32_t count)
{
    if (!data || elementSize <= 0 || count <= 0)
        return 0;
    auto* bytes = static_cast<uint8_t*>(data);
    if (bitPacked) {
        int32_t total = 0;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t bits = bitWidth > 0 ? bitWidth : elementSize * 8;
            // ReadBits clears the element first, so a narrow value comes back zero-extended: -1
            // written from an int32_t in 10 bits reads as 1023.
            total += ReadBits(bytes + static_cast<size_t>(i) * elementSize, elementSize, bits);
        }
        return total;
    }
    const int64_t size = static_cast<int64_t>(elementSize) * count;
    if (size > INT32_MAX) {
        MarkFailed();
        return 0;
    }
    return ReadBytes(data, static_cast<int32_t>(size));
}

bool EdFileInputStream::ReadLength(uint32_t* length)
{
    *length = 0;
    if (Read(length, 4, 1) != 4 || failed)
        return false;
    // Even an empty string stores length 1 for its terminator, so 0 is refused. Checking against
    // Remaining here, before callers allocate or copy, keeps a damaged length from asking for more
    // than the chunk or file still holds.
    if (*length == 0 || *length > Remaining()) {
        MarkFailed();
        *length = 0;
        return false;
    }
    return true;
}

int32_t EdFileInputStream::ReadString(char* buffer, int32_t size)
{
    if (buffer && size > 0)
        buffer[0] = '\0';
    uint32_t n;
    if (!ReadLength(&n))
        return 0;
    if (!buffer || size <= 0) {
        Skip(1, static_cast<int32_t>(n));
        return 0;
    }
    if (n <= static_cast<uint32_t>(size)) {
        ReadBytes(buffer, static_cast<int32_t>(n));
        buffer[n - 1] = '\0';
        return static_cast<int32_t>(n);
    }
    // The rest is skipped so the stream ends up behind the whole string. With size 4 and a stored
    // "abcdef" of length 7, 3 characters are kept, 4 bytes are skipped and 4 is returned.
    ReadBytes(buffer, size - 1);
    buffer[size - 1] = '\0';
    Skip(1, static_cast<int32_t>(n - (size - 1)));
    return size;
}

int32_t EdFileInputStream::ReadStringAlloc(char** field)
{
    uint32_t n;
    if (!field || !ReadLength(&n))
        return 0;
    // The block comes from the RyMem heap and passes to the field. The field is assigned only once
    // the allocation has succeeded; a refused length or a failed allocation leaves it as it was.
    auto* block = static_cast<char*>(RyMemAlloc(0, n, 4, "EdStreamString"));
    if (!block) {
        Skip(1, static_cast<int32_t>(n));
        MarkFailed();
        return 0;
    }
    ReadBytes(block, static_cast<int32_t>(n));
    block[n - 1] = '\0';
    *field = block;
    return static_cast<int32_t>(n);
}

int32_t EdFileInputStream::ReadStringInto(char** field, int32_t size)
{
    if (!field)
        return 0;
    if (*field)
        return ReadString(*field, size);
    return ReadStringAlloc(field);
}

// A refusal leaves the position where it was and does not fail the stream, so a caller can probe
// for an optional chunk or loop until the enclosing one ends. A null tag accepts the next chunk
// whatever its name. The returned name points into the stream's own buffer and holds until the
// matching EndChunk.
const char* EdFileInputStream::BeginChunk(const char* tag)
{
    const int64_t p = RyFileGetPos(file);
    if (depth > 0 && p >= chunks[depth - 1].start + chunks[depth - 1].size)
        return nullptr;
    if (depth >= ED_STREAM_MAX_DEPTH || failed)
        return nullptr;

    auto refuse = [&]() -> const char* {
        RyFileSeek(file, p, 0);
        return nullptr;
    };

    const int64_t available = Remaining();
    if (available < 8)
        return refuse();
    uint32_t size = 0;
    uint32_t length = 0;
    if (RyFileRead(file, &size, 4) != 4 || RyFileRead(file, &length, 4) != 4)
        return refuse();
    // The tag length is clamped as the format allows; a chunk must hold its
    // own header and fit inside its enclosing chunk and the file.
    int32_t n = static_cast<int32_t>(length);
    if (n < 0)
        n = 0;
    const int32_t stored = n;
    if (n > ED_STREAM_MAX_TAG)
        n = ED_STREAM_MAX_TAG;
    if (static_cast<int64_t>(size) < 8 + static_cast<int64_t>(stored) || static_cast<int64_t>(size) > available)
        return refuse();
    // The names of the open chunks lie one after another in this buffer. Each takes its length
    // plus a terminator, and fill marks the first free byte.
    if (fill + n + 1 > ED_STREAM_NAME_BUFFER)
        return refuse();
    char* name = names + fill;
    if (n > 0 && RyFileRead(file, name, n) != n)
        return refuse();
    name[n] = '\0';
    // The payload starts after the whole stored tag, however much of it is kept.
    if (stored > n)
        RyFileSeek(file, stored - n, 1);

    if (tag && RyStrICmp(tag, name) != 0) {
        name[0] = '\0';
        return refuse();
    }
    currentStart = p;
    currentSize = size;
    currentFill = fill;
    chunks[depth++] = ChunkEntry{p, static_cast<int64_t>(size), fill};
    fill += n + 1;
    return name;
}

void EdFileInputStream::EndChunk()
{
    if (depth <= 0)
        return;
    const ChunkEntry entry = chunks[--depth];
    // The position goes to the chunk's declared end however much was read, so payload the reader
    // does not know is passed over and reading continues at the next sibling.
    const int64_t end = entry.start + entry.size;
    if (RyFileGetPos(file) != end)
        RyFileSeek(file, end, 0);
    fill = entry.savedFill;
    names[fill] = '\0';
    if (depth > 0) {
        currentStart = chunks[depth - 1].start;
        currentSize = chunks[depth - 1].size;
        currentFill = chunks[depth - 1].savedFill;
    }
}

uint8_t EdFileInputStream::GetByte()
{
    uint8_t value = 0;
    ReadBytes(&value, 1);
    return value;
}

int32_t EdFileInputStream::ReadBits(void* destination, int32_t destinationSize, int32_t bitCount)
{
    if (!destination || destinationSize <= 0 || bitCount <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(destination);
    std::memset(out, 0, static_cast<size_t>(destinationSize));
    const int32_t capacity = destinationSize * 8;
    for (int32_t bit = bitCount - 1; bit >= 0; --bit) {
        // A new byte is fetched only at a multiple of eight, so leftover bits serve the next call.
        // From 0xA1 a 3-bit read takes 101, giving 5, and a 5-bit read then takes 00001, giving 1.
        if ((bitPosition & 7) == 0)
            bitAccumulator = GetByte();
        const uint8_t value = (bitAccumulator >> (7 - (bitPosition & 7))) & 1;
        ++bitPosition;
        if (bit < capacity)
            out[bit / 8] = static_cast<uint8_t>(out[bit / 8] | (value << (bit % 8)));
    }
    return bitCount;
}

// ---- value encodings -------------------------------------------------------

namespace {

uint8_t ByteFromSigned(float v)
{
    // Written as a negated comparison so that NaN also ends here and gives 0.
    if (!(v >= -1.0f))
        return 0;
    if (v > 1.0f)
        return 255;
    // Maps -1 to 1 onto 0 to 255. An input of 0.5 becomes 1.5 * 127.5 = 191.25 and is stored as
    // 191, which reads back as about 0.498.
    return static_cast<uint8_t>(std::clamp(EdFloatToInt32((v + 1.0f) * 127.5f), 0, 255));
}

uint8_t ByteFromUnit(float v)
{
    if (!(v >= 0.0f))
        return 0;
    if (v > 1.0f)
        return 255;
    return static_cast<uint8_t>(std::clamp(EdFloatToInt32(v * 255.0f), 0, 255));
}

uint16_t WordFromSigned(float v)
{
    if (!(v >= -1.0f))
        return 0;
    if (v > 1.0f)
        return 65535;
    return static_cast<uint16_t>(std::clamp(EdFloatToInt32((v + 1.0f) * 32767.5f), 0, 65535));
}

uint16_t HalfFromFloat(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return static_cast<uint16_t>(RyFloatToHalf(bits));
}

bool Good(EdStream* stream) { return !stream->Failed(); }

} // namespace

bool EdSerialise_Raw(void* value, int32_t size, int32_t, EdStream* stream)
{
    if (!value || !stream || size <= 0)
        return false;
    stream->Move(value, size, 1);
    return Good(stream);
}

bool EdSerialise_Short(void* value, int32_t size, int32_t, EdStream* stream)
{
    if (!value || !stream)
        return false;
    (void)size;
    // Streams up to version 4 hold a Short in 32 bits. Writing sign-extends, so -2 goes out as
    // 0xFFFFFFFE; reading keeps the low 16 bits, 0xFFFE, which is -2 again.
    if (stream->version <= 4) {
        int32_t wide = 0;
        if (stream->IsWriting()) {
            int16_t v;
            std::memcpy(&v, value, 2);
            wide = v;
            stream->Write(&wide, 4, 1);
        } else {
            stream->Read(&wide, 4, 1);
            const uint16_t low = static_cast<uint16_t>(wide & 0xFFFF);
            std::memcpy(value, &low, 2);
        }
    } else {
        stream->Move(value, 2, 1);
    }
    return Good(stream);
}

bool EdSerialise_Words(void* value, int32_t size, int32_t, EdStream* stream)
{
    if (!value || !stream || size <= 0)
        return false;
    // Moving word by word matters in bit packed streams, where bitWidth applies to each element.
    // Bytes beyond the last whole word are not moved: size 18 moves 16.
    stream->Move(value, 4, size / 4);
    return Good(stream);
}

bool EdSerialise_String(void* value, int32_t size, int32_t, EdStream* stream)
{
    if (!value || !stream)
        return false;
    if (stream->IsWriting()) {
        // An inline buffer need not be terminated inside its size.
        char* text = static_cast<char*>(value);
        if (size > 0 && !std::memchr(text, 0, static_cast<size_t>(size))) {
            // The copy has one extra byte for the terminator, so a completely filled 8-byte buffer
            // is stored with length 9.
            char* copy = static_cast<char*>(RyMemAlloc(0, static_cast<uint32_t>(size) + 1, 4, "EdStreamString"));
            if (!copy)
                return false;
            std::memcpy(copy, text, static_cast<size_t>(size));
            copy[size] = '\0';
            stream->WriteString(copy);
            RyMemFree(0, copy);
        } else {
            stream->WriteString(text);
        }
    } else {
        stream->ReadString(static_cast<char*>(value), size);
    }
    return Good(stream);
}

// The selector chooses the stored form: 0 is the full 4 bytes, 5 a 2-byte half, 6 one byte for -1
// to 1 and 7 one byte for 0 to 1. Other values move nothing in either direction.
bool EdSerialise_Float(void* value, int32_t, int32_t selector, EdStream* stream)
{
    if (!value || !stream)
        return false;
    float v = 0.0f;
    if (stream->IsWriting())
        std::memcpy(&v, value, 4);
    switch (selector) {
    case 0:
        stream->Move(value, 4, 1);
        break;
    case 5: {
        uint16_t h = stream->IsWriting() ? HalfFromFloat(v) : 0;
        stream->Move(&h, 2, 1);
        if (stream->IsReading()) {
            v = RyHalfToFloat(h);
            std::memcpy(value, &v, 4);
        }
        break;
    }
    case 6:
    case 7: {
        uint8_t b = 0;
        if (stream->IsWriting())
            b = selector == 6 ? ByteFromSigned(v) : ByteFromUnit(v);
        stream->Move(&b, 1, 1);
        if (stream->IsReading()) {
            v = selector == 6 ? b / 127.5f - 1.0f : b / 255.0f;
            std::memcpy(value, &v, 4);
        }
        break;
    }
    default:
        break;
    }
    return Good(stream);
}

bool EdSerialise_Vec3(void* value, int32_t, int32_t selector, EdStream* stream)
{
    if (!value || !stream)
        return false;
    float v[3] = {0.0f, 0.0f, 0.0f};
    const bool writing = stream->IsWriting();
    if (writing)
        std::memcpy(v, value, sizeof v);
    bool store = false;
    switch (selector) {
    case 0:
        stream->Move(value, 4, 3);
        break;
    case 1: {
        // Stored as a length and a direction, 10 bytes in all unless bit packed. For (0, 0, 5) the
        // length is 5 and the z word is 65535, which reads back as 1 * 5.
        float length = writing ? std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) : 0.0f;
        stream->Move(&length, 4, 1);
        uint16_t c[3] = {0, 0, 0};
        if (writing) {
            // A zero vector has no direction. An inverse of 0 avoids the division, and the stored
            // length 0 brings the vector back as zero.
            const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
            for (int i = 0; i < 3; ++i)
                c[i] = WordFromSigned(v[i] * inverse);
        }
        stream->Move(c, 2, 3);
        if (!writing) {
            // The stored length scales the unit vector back.
            for (int i = 0; i < 3; ++i)
                v[i] = (c[i] / 32767.5f - 1.0f) * length;
            store = true;
        }
        break;
    }
    case 2: {
        uint16_t h[3] = {0, 0, 0};
        if (writing)
            for (int i = 0; i < 3; ++i)
                h[i] = HalfFromFloat(v[i]);
        stream->Move(h, 2, 3);
        if (!writing) {
            for (int i = 0; i < 3; ++i)
                v[i] = RyHalfToFloat(h[i]);
            store = true;
        }
        break;
    }
    case 3: {
        uint8_t b[3] = {0, 0, 0};
        if (writing)
            for (int i = 0; i < 3; ++i)
                b[i] = ByteFromSigned(v[i]);
        stream->Move(b, 1, 3);
        if (!writing) {
            for (int i = 0; i < 3; ++i)
                v[i] = b[i] / 127.5f - 1.0f;
            store = true;
        }
        break;
    }
    // Works for unit vectors only: x, y and the sign of z are stored, and z is rebuilt on reading
    // from the rule that the squares add up to 1.
    case 4: {
        uint8_t b[2] = {0, 0};
        if (writing) {
            b[0] = ByteFromSigned(v[0]);
            b[1] = ByteFromSigned(v[1]);
        }
        stream->Move(b, 1, 2);
        uint8_t sign = writing && v[2] < 0.0f ? 1 : 0;
        // With bit packing on, the sign takes a single bit; otherwise a whole byte is moved. The
        // width must be restored, or the packed values after it would be cut to one bit.
        const int32_t savedWidth = stream->bitWidth;
        stream->bitWidth = 1;
        stream->Move(&sign, 1, 1);
        stream->bitWidth = savedWidth;
        if (!writing) {
            v[0] = b[0] / 127.5f - 1.0f;
            v[1] = b[1] / 127.5f - 1.0f;
            const float zz = 1.0f - v[0] * v[0] - v[1] * v[1];
            // Rounding or clamping can push the sum of squares past 1: bytes 255 and 255 give 1 -
            // 1 - 1 = -1, and z becomes 0 rather than NaN.
            v[2] = zz > 0.0f ? std::sqrt(zz) : 0.0f;
            if (sign & 1)
                v[2] = -v[2];
            store = true;
        }
        break;
    }
    default:
        break;
    }
    if (store && Good(stream))
        std::memcpy(value, v, sizeof v);
    return Good(stream);
}

bool EdSerialise_Data(void* value, int32_t size, int32_t selector, EdStream* stream)
{
    if (!value || !stream || size <= 0)
        return false;
    if (selector == 0) {
        stream->Move(value, size, 1);
    } else if (selector == 5 && size >= 4) {
        // The block is taken as floats stored in half precision, so 16 bytes take 8 in the stream.
        // Trailing bytes short of a whole float are not moved.
        auto* floats = static_cast<uint8_t*>(value);
        for (int32_t i = 0; i < size / 4; ++i) {
            float f = 0.0f;
            if (stream->IsWriting())
                std::memcpy(&f, floats + i * 4, 4);
            uint16_t h = stream->IsWriting() ? HalfFromFloat(f) : 0;
            stream->Move(&h, 2, 1);
            if (stream->IsReading()) {
                f = RyHalfToFloat(h);
                std::memcpy(floats + i * 4, &f, 4);
            }
        }
    }
    return Good(stream);
}

void EdStream_SetSpecialResolver(const EdSpecialResolver* resolver)
{
    gSpecialResolver = resolver ? *resolver : EdSpecialResolver{nullptr};
}

RyHSpecial EdStream_FindSpecial(const char* name)
{
    RyHSpecial handle{};
    if (!name || !name[0])
        return handle;
    // The resolver has priority, but its answer counts only if the handle is valid. After that the
    // scene slots are searched in order and the first match wins.
    if (gSpecialResolver.findGlobal && gSpecialResolver.findGlobal(name, &handle) && RySpecialIsValid(&handle))
        return handle;
    for (const SceneSlot& slot : gLevelEditor.slots) {
        if (slot.state != kSceneSlotScene || !slot.scene)
            continue;
        if (RySpecialFind(reinterpret_cast<RyGScene*>(slot.scene), &handle, name))
            return handle;
    }
    return RyHSpecial{};
}

// The value is a whole RyHSpecial {scene, special}; a shorter one moves the
// name only.
bool EdSerialise_Special(void* value, int32_t size, int32_t, EdStream* stream)
{
    if (!value || !stream)
        return false;
    const bool whole = size >= int32_t(sizeof(RyHSpecial));
    RyHSpecial handle{};
    char name[128] = {};
    if (stream->IsWriting()) {
        if (whole)
            std::memcpy(&handle, value, sizeof handle);
        // The stream holds the name, not the handle, so the handle is looked up again on reading.
        // At most 127 characters are copied and the zeroed array keeps the terminator. A special
        // without a name is stored as an empty string, which reads back as a zero handle.
        if (const char* own = RySpecialGetName(&handle))
            std::strncpy(name, own, sizeof name - 1);
        stream->WriteString(name);
    } else {
        stream->ReadString(name, sizeof name);
        name[sizeof name - 1] = '\0';
        if (whole) {
            handle = EdStream_FindSpecial(name);
            std::memcpy(value, &handle, sizeof handle);
        }
    }
    return Good(stream);
}

bool EdSerialise_ClassObject(void* value, int32_t, int32_t, EdStream* stream)
{
    if (!value || !stream)
        return false;
    auto* slot = static_cast<EdClassObjectValue*>(value);
    EdClassRegistry* registry = &gEdClassRegistry;
    if (stream->IsWriting()) {
        const uint8_t present = slot->classRecord && slot->object ? 1 : 0;
        stream->Write(&present, 1, 1);
        if (present) {
            stream->WriteString(slot->classRecord->name);
            slot->classRecord->written = 1;
            ClassObject_SerialiseMembers(registry, slot->classRecord, slot->object, stream);
        }
        return Good(stream);
    }
    // Cleared before reading, so an absent object, an unknown class or a failed creation leaves
    // both fields null.
    slot->classRecord = nullptr;
    slot->object = nullptr;
    uint8_t present = 0;
    stream->Read(&present, 1, 1);
    if (!present || stream->Failed())
        return Good(stream);
    char name[128];
    stream->ReadString(name, sizeof name);
    const char* resolved = EdClassRegistry_ResolveAlias(registry, ClassObject_MapStreamClassName(stream, name));
    EdClassRecord* record = EdClassRegistry_FindClass(registry, resolved);
    void* object = record && record->helper ? ClassObject_CreateAndRead(registry, record, stream) : nullptr;
    if (object) {
        slot->classRecord = record;
        slot->object = object;
    }
    return Good(stream);
}

bool EdSerialise_ClassObjectRef(void* value, int32_t, int32_t, EdStream* stream)
{
    return ClassObjectRef_Serialise(static_cast<ClassObjectRef*>(value), stream);
}

// ---- property descriptors and the type list ----------------------------------

bool EdRef_WriteDescriptor(EdRef* ref, EdStream* stream, const int32_t* classIndexTable, int32_t tableCount)
{
    if (!ref || !stream || !stream->IsWriting())
        return false;
    int32_t type = ref->typeIndex;
    // A class index is translated through the caller's table: with {4, 0, 2}, index 0 is written
    // as 4. Plain type indices and class indices outside the table go out unchanged.
    if ((ref->flags & ED_REF_CLASS) && classIndexTable && type >= 0 && type < tableCount)
        type = classIndexTable[type];
    stream->Write(&type, 4, 1);
    stream->WriteString(ref->name);
    const uint32_t offset = ref->memberOffset;
    stream->Write(&offset, 4, 1);
    // Version 0 has no size field. EdRef_ReadDescriptor applies the same test, and the two must
    // keep the same field order.
    if (stream->version != 0) {
        const int32_t size = ref->size;
        stream->Write(&size, 4, 1);
    }
    const uint32_t flags = ref->flags;
    stream->Write(&flags, 4, 1);
    ref->descriptorWritten = 1;
    return Good(stream);
}

bool EdRef_ReadDescriptor(EdRefDescriptor* descriptor, EdStream* stream)
{
    if (!descriptor || !stream || !stream->IsReading())
        return false;
    std::memset(descriptor, 0, sizeof *descriptor);
    stream->Read(&descriptor->typeIndex, 4, 1);
    stream->ReadString(descriptor->name, sizeof descriptor->name);
    stream->Read(&descriptor->memberOffset, 4, 1);
    if (stream->version != 0)
        stream->Read(&descriptor->size, 4, 1);
    stream->Read(&descriptor->flags, 4, 1);
    return Good(stream);
}

bool EdClassRegistry_WriteTypeList(const EdClassRegistry* registry, EdStream* stream)
{
    if (!registry || !stream || !stream->IsWriting())
        return false;
    if (!stream->BeginChunk("TypeList"))
        return false;
    const uint32_t count = static_cast<uint32_t>(registry->typeCount);
    stream->Write(&count, 4, 1);
    for (int32_t i = 0; i < registry->typeCount; ++i) {
        stream->BeginChunk("Type");
        stream->WriteString(registry->types[i].name);
        const int32_t size = registry->types[i].storedSize;
        stream->Write(&size, 4, 1);
        stream->EndChunk();
    }
    stream->EndChunk();
    return Good(stream);
}

// Returns the number of entries stored, or -1 when the chunk is missing or the stream fails.
// Entries beyond the capacity are read and dropped, so without an array the result is 0, which
// still means success.
int32_t EdClassRegistry_ReadTypeList(EdStream* stream, EdTypeListEntry* entries, int32_t capacity)
{
    if (!stream || !stream->IsReading() || !stream->BeginChunk("TypeList"))
        return -1;
    uint32_t count = 0;
    stream->Read(&count, 4, 1);
    int32_t stored = 0;
    for (uint32_t i = 0; i < count && !stream->Failed(); ++i) {
        if (!stream->BeginChunk("Type"))
            break;
        EdTypeListEntry entry{};
        stream->ReadString(entry.name, sizeof entry.name);
        stream->Read(&entry.size, 4, 1);
        stream->EndChunk();
        if (entries && stored < capacity)
            entries[stored++] = entry;
    }
    const bool ok = !stream->Failed();
    stream->EndChunk();
    return ok ? stored : -1;
}

bool EdTypeList_Serialise(EdClassRegistry* registry, EdStream* stream)
{
    if (!stream)
        return false;
    if (stream->IsWriting())
        return EdClassRegistry_WriteTypeList(registry, stream);
    // On reading, the list is only checked and stepped over: no entries are kept and the registry
    // is not changed.
    return EdClassRegistry_ReadTypeList(stream, nullptr, 0) >= 0;
}
