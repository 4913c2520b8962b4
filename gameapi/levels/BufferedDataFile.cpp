/*
 * Moves bytes between callers and one file or memory block through a single global buffer. Opening
 * for reading fills the buffer at once and Read refills it each time it runs out; Write flushes it
 * each time it is full, and Close flushes the rest. The typed functions all go through Read and
 * Write. The source kind, and the memory block or pak, must be set before Open. Closing a file
 * clears the source kind, while closing a memory block keeps it.
 */
#include "gameapi/levels/BufferedDataFile.h"

#include "platform/foundation/system/CDebugLog.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rypak.h"

#include <algorithm>
#include <cstring>

namespace {

// The position is the next byte to hand out when reading, and the number of bytes waiting to be
// flushed when writing.
struct BufferedDataFileState {
    int32_t source = 0;
    // -1 means closed. Since 0 is an open state, tests for an open file compare with -1.
    int64_t handle = -1; // 0: an open memory source
    int32_t writeMode = 0;
    uint8_t* memory = nullptr;
    uint8_t* memoryEnd = nullptr;
    RyPak* pak = nullptr;
    uint8_t buffer[BDF_BUFFER_SIZE] = {};
    int32_t position = 0;
    // Bytes of the source consumed into the buffer so far (reading).
    int64_t consumed = 0;
    int64_t sourceSize = 0;
    int64_t delivered = 0; // bytes handed to readers
};

BufferedDataFileState gFile;

uint32_t FileHandle() { return static_cast<uint32_t>(gFile.handle); }

// Memory moves stay inside the caller's block.
int32_t MemoryRoom(int32_t count)
{
    // With 2 bytes left in the block, a request for 10 gives 2; without a block, or at its end, it
    // gives 0.
    if (!gFile.memory || gFile.memory >= gFile.memoryEnd)
        return 0;
    return static_cast<int32_t>(std::min<int64_t>(count, gFile.memoryEnd - gFile.memory));
}

void Fill()
{
    // Clearing first is what makes reads past the end deliver zeros. For a 5000-byte file the
    // second fill brings 904 bytes and leaves 3192 zeros behind them.
    std::memset(gFile.buffer, 0, sizeof gFile.buffer);
    if (gFile.source == BDF_SOURCE_FILE) {
        const int32_t got = RyFileRead(FileHandle(), gFile.buffer, BDF_BUFFER_SIZE);
        // A failed read with a negative result must not lower the count.
        gFile.consumed += got > 0 ? got : 0;
    } else if (gFile.source == BDF_SOURCE_MEMORY) {
        const int32_t n = MemoryRoom(BDF_BUFFER_SIZE);
        if (n > 0)
            std::memcpy(gFile.buffer, gFile.memory, static_cast<size_t>(n));
        // The caller's pointer itself moves. When reading it runs ahead of the bytes delivered: a
        // 12-byte block is already at its end right after Open.
        gFile.memory += n;
        gFile.consumed += n;
    }
    gFile.position = 0;
}

void Flush(int32_t count)
{
    if (count <= 0)
        return;
    if (gFile.source == BDF_SOURCE_FILE) {
        RyFileWrite(FileHandle(), gFile.buffer, count);
    } else if (gFile.source == BDF_SOURCE_MEMORY) {
        const int32_t n = MemoryRoom(count);
        if (n > 0)
            std::memcpy(gFile.memory, gFile.buffer, static_cast<size_t>(n));
        gFile.memory += n;
        if (n < count)
            CDebugLog::GetInstance()->Log("BufferedDataFile", 1, "memory block full: %d bytes dropped", count - n);
    }
}

bool Sourced() { return gFile.handle != -1 && (gFile.source == BDF_SOURCE_FILE || gFile.source == BDF_SOURCE_MEMORY); }

} // namespace

void BufferedDataFile_SetSource(int32_t kind) { gFile.source = kind; }

void BufferedDataFile_SetMemoryPointer(void* pointer, uint32_t length)
{
    gFile.memory = static_cast<uint8_t*>(pointer);
    gFile.memoryEnd = gFile.memory ? gFile.memory + length : nullptr;
}

void* BufferedDataFile_GetMemoryPointer() { return gFile.memory; }

void BufferedDataFile_SetPak(RyPak* pak) { gFile.pak = pak; }

bool BufferedDataFile_IsOpen() { return gFile.handle != -1; }

int BufferedDataFile_Open(const char* name, int mode)
{
    // Refused before any state is reset, so the file already open keeps its buffer and position.
    if (gFile.handle != -1)
        return 0;
    std::memset(gFile.buffer, 0, sizeof gFile.buffer);
    gFile.position = 0;
    gFile.writeMode = 0;
    gFile.consumed = 0;
    gFile.sourceSize = 0;
    gFile.delivered = 0;
    if (gFile.source == BDF_SOURCE_FILE) {
        if (!name || (mode != 0 && mode != 1))
            return 0;
        if (mode == 1) {
            gFile.writeMode = 1;
            const uint32_t handle = RyFileOpen(name, 1);
            if (handle == 0)
                return 0;
            gFile.handle = handle;
            return 1;
        }
        // A pak entry is opened as a memory file, so it is read through the same kind of handle as
        // a disc file. If the name isn't in the pak, or that open gives 0, the disc is tried.
        uint32_t handle = 0;
        if (gFile.pak) {
            const int32_t index = RyPakFindFile(gFile.pak, name);
            uint32_t size = 0;
            void* data = index >= 0 ? RyPakGetFileData(gFile.pak, index, &size) : nullptr;
            if (data)
                handle = RyFileMemOpen(data, size, 0);
        }
        if (!handle)
            handle = RyFileOpen(name, 0);
        if (!handle)
            return 0;
        gFile.handle = handle;
        gFile.sourceSize = RyFileGetSize(handle);
    } else if (gFile.source == BDF_SOURCE_MEMORY) {
        if (!gFile.memory || (mode != 0 && mode != 1))
            return 0;
        gFile.handle = 0;
        gFile.sourceSize = gFile.memoryEnd - gFile.memory;
        // Writing returns before the Fill below, which would move the memory pointer past the
        // block before anything was written.
        if (mode == 1) {
            gFile.writeMode = 1;
            return 1;
        }
    } else {
        return 0;
    }
    Fill();
    return 1;
}

int32_t BufferedDataFile_Read(void* destination, int32_t count)
{
    // The result also counts the zero bytes delivered past the end, so it can't tell a caller that
    // the source has run out; BytesLeft can.
    if (!Sourced() || gFile.writeMode || !destination || count <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(destination);
    int32_t moved = 0;
    while (count > 0) {
        const int32_t n = std::min(count, BDF_BUFFER_SIZE - gFile.position);
        std::memcpy(out, gFile.buffer + gFile.position, static_cast<size_t>(n));
        gFile.position += n;
        out += n;
        count -= n;
        moved += n;
        gFile.delivered += n;
        // Refilling as soon as the buffer is used up keeps the position below the buffer size, so
        // the next pass always copies at least one byte and the loop ends.
        if (gFile.position >= BDF_BUFFER_SIZE)
            Fill();
    }
    return moved;
}

int32_t BufferedDataFile_Write(const void* source, int32_t count)
{
    if (!Sourced() || !gFile.writeMode || !source || count <= 0)
        return 0;
    const auto* in = static_cast<const uint8_t*>(source);
    int32_t moved = 0;
    while (count > 0) {
        const int32_t n = std::min(count, BDF_BUFFER_SIZE - gFile.position);
        std::memcpy(gFile.buffer + gFile.position, in, static_cast<size_t>(n));
        gFile.position += n;
        in += n;
        count -= n;
        moved += n;
        // Writing 5000 bytes flushes 4096 here and leaves 904 in the buffer for Close.
        if (gFile.position >= BDF_BUFFER_SIZE) {
            Flush(BDF_BUFFER_SIZE);
            gFile.position = 0;
        }
    }
    return moved;
}

int BufferedDataFile_Close()
{
    // Dropped even when no file is open, so a pak set for an Open that failed is released too.
    if (gFile.pak) {
        RyPakRelease(gFile.pak);
        gFile.pak = nullptr;
    }
    if (gFile.handle == -1)
        return 0;
    // Must come before the handle is closed, because Flush still writes through it.
    if (gFile.writeMode && gFile.position > 0) {
        Flush(gFile.position);
        gFile.position = 0;
    }
    if (gFile.source == BDF_SOURCE_FILE) {
        RyFileClose(FileHandle());
        gFile.handle = -1;
        gFile.source = 0;
        return 1;
    }
    if (gFile.source == BDF_SOURCE_MEMORY) {
        gFile.handle = -1;
        return 1;
    }
    return 0;
}

int64_t BufferedDataFile_BytesLeft()
{
    if (!Sourced() || gFile.writeMode)
        return 0;
    // Counts from the bytes delivered, not consumed, since the buffer reads ahead. Reads past the
    // end push delivered beyond the size, hence the lower limit of 0.
    return std::max<int64_t>(0, gFile.sourceSize - gFile.delivered);
}

namespace {
template <typename T>
T ReadValue()
{
    // Starts at zero, so with nothing open, where Read copies no bytes, the value is 0.
    uint8_t bytes[sizeof(T)] = {};
    BufferedDataFile_Read(bytes, sizeof(T));
    T value{};
    // Little-endian in the file; the host is little-endian too.
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}
template <typename T>
void WriteValue(T value)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    BufferedDataFile_Write(bytes, sizeof(T));
}
} // namespace

uint8_t BufferedDataFile_ReadU8() { return ReadValue<uint8_t>(); }
int8_t BufferedDataFile_ReadS8() { return ReadValue<int8_t>(); }
uint16_t BufferedDataFile_ReadU16() { return ReadValue<uint16_t>(); }
int16_t BufferedDataFile_ReadS16() { return ReadValue<int16_t>(); }
uint32_t BufferedDataFile_ReadU32() { return ReadValue<uint32_t>(); }
int32_t BufferedDataFile_ReadS32() { return ReadValue<int32_t>(); }
float BufferedDataFile_ReadF32() { return ReadValue<float>(); }

void BufferedDataFile_ReadVec3(uint32_t destination[3])
{
    // The words are stored as raw 32-bit patterns with no conversion.
    for (int i = 0; i < 3; ++i)
        destination[i] = BufferedDataFile_ReadU32();
}

// The template type comes from the parameter, so the parameter's type sets how many bytes go into
// the file; changing it changes the layout.
void BufferedDataFile_WriteU8(uint8_t value) { WriteValue(value); }
void BufferedDataFile_WriteS8(int8_t value) { WriteValue(value); }
void BufferedDataFile_WriteU16(uint16_t value) { WriteValue(value); }
void BufferedDataFile_WriteS16(int16_t value) { WriteValue(value); }
void BufferedDataFile_WriteU32(uint32_t value) { WriteValue(value); }
void BufferedDataFile_WriteS32(int32_t value) { WriteValue(value); }
void BufferedDataFile_WriteF32(float value) { WriteValue(value); }
