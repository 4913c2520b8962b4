#include "ry2api/shaderbuilder/ShaderText.h"

#include "ry2api/rycore/ryassert.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kTag = "ShaderBuilder";

} // namespace

void StringBufferCreate(StringBuffer* b, int32_t capacity)
{
    b->buffer = static_cast<char*>(RyMemAlloc(0, static_cast<uint32_t>(capacity > 0 ? capacity : 1), 4, kTag));
    if (!b->buffer)
        RyAssertFail("StringBuffer", __LINE__, "buffer != NULL");
    b->length = 0;
    b->capacity = capacity;
    b->memoryOwner = true;
}

void StringBufferDestroy(StringBuffer* b)
{
    if (b->memoryOwner && b->buffer)
        RyMemFree(0, b->buffer);
    b->buffer = nullptr;
    b->length = b->capacity = 0;
    b->memoryOwner = false;
}

void StringBufferReserve(StringBuffer* b, int32_t capacity)
{
    if (b->capacity >= capacity)
        return;
    if (!b->memoryOwner)
        RyAssertFail("StringBuffer", __LINE__, "memoryOwner");
    char* block = static_cast<char*>(RyMemAlloc(0, static_cast<uint32_t>(capacity), 4, kTag));
    if (!block)
        RyAssertFail("StringBuffer", __LINE__, "buffer != NULL");
    if (b->buffer) {
        std::memcpy(block, b->buffer, static_cast<size_t>(b->length < capacity ? b->length : capacity));
        RyMemFree(0, b->buffer);
    }
    b->buffer = block;
    b->capacity = capacity;
}

void StringBufferAppendChecked(StringBuffer* b, const char* bytes, size_t count)
{
    if (!count)
        return;
    if (count > static_cast<size_t>(RY_MEM_MAX_REQUEST / 2) ||
        static_cast<size_t>(b->length) + count > static_cast<size_t>(RY_MEM_MAX_REQUEST / 2))
        RyAssertFail("StringBuffer", __LINE__, "length + count fits the engine heap");
    const int32_t before = b->length;
    b->Append(bytes, count);
    // The buffer's own append gives up quietly when no bigger block can be had.
    if (b->length != before + static_cast<int32_t>(count))
        RyAssertFail("StringBuffer", __LINE__, "buffer != NULL");
}

void StringBufferAppendChecked(StringBuffer* b, const char* text) { StringBufferAppendChecked(b, text, std::strlen(text)); }

void StringBufferAppendf(StringBuffer* b, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n > 0)
        StringBufferAppendChecked(b, text, static_cast<size_t>(n < static_cast<int>(sizeof text) ? n : sizeof text - 1));
}

void RyBumpArena::Create(uint32_t size, const char* arenaName)
{
    base = static_cast<uint8_t*>(RyMemAlloc(0, size, 16, kTag));
    if (!base)
        RyAssertFail("ShaderBuilderGen", __LINE__, "stackNative");
    current = base;
    end = base + size;
    ownerFlag = 1;
    name = arenaName;
}

void RyBumpArena::Destroy()
{
    if (ownerFlag && base)
        RyMemFree(0, base);
    base = current = end = nullptr;
    ownerFlag = 0;
}

void* RyBumpArena::Alloc(size_t size, size_t alignment)
{
    const uintptr_t at = (reinterpret_cast<uintptr_t>(current) + alignment - 1) & ~(uintptr_t(alignment) - 1);
    if (!base || at > reinterpret_cast<uintptr_t>(end) || size > reinterpret_cast<uintptr_t>(end) - at) {
        char text[160];
        std::snprintf(text, sizeof text, "%s full (%zu bytes)", name, Size());
        RyAssertFail("ShaderBuilderGen", __LINE__, text);
    }
    current = reinterpret_cast<uint8_t*>(at + size);
    std::memset(reinterpret_cast<void*>(at), 0, size);
    return reinterpret_cast<void*>(at);
}

char* RyBumpArena::CopyString(const char* text, size_t length)
{
    // The smaller of length + 1 and 16, rounded up to a power of two.
    const size_t wanted = length + 1 < 16 ? length + 1 : 16;
    size_t alignment = 1;
    while (alignment < wanted)
        alignment <<= 1;
    char* copy = static_cast<char*>(Alloc(length + 1, alignment));
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

char* RyBumpArena::CopyString(const char* text) { return CopyString(text, std::strlen(text)); }

bool RyLatin1EqualNoCase(const char* a, const char* b)
{
    const auto fold = [](unsigned char c) {
        return static_cast<unsigned char>((c >= 'a' && c <= 'z') || c >= 224 ? c - 32 : c);
    };
    for (;; ++a, ++b) {
        if (fold(static_cast<unsigned char>(*a)) != fold(static_cast<unsigned char>(*b)))
            return false;
        if (!*a)
            return true;
    }
}
