/*
 * Checks pak files and serves their entries in two ways. A static pak is checked once as a whole
 * image, after which its lookups add directory offsets straight to the image pointer. A streaming
 * pak keeps the header, directory and name block in memory and reads entry data from the open
 * file, so its copies depend on a position that only grows. Both share the name search, and both
 * refuse a bad file at load or open time so that the accessors need only check the index. The
 * handle calls add the null checks on top.
 */
#include "ry2api/rycore/ryfile/rypakfile.h"

#include "ry2api/rycore/ryfile/ryfile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kMagic0 = 0x12345678, kMagic1 = 0x12345679, kMagic2 = 0x1234567A;

uint32_t U32(const uint8_t* p)
{
    // Built byte by byte, low byte first, so it works at unaligned offsets and on either byte
    // order: 78 56 34 12 reads as 0x12345678.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Put(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Header size by magic; 0 for a value that is not a pak magic.
uint32_t HeaderSize(uint32_t magic)
{
    return magic == kMagic0 ? 12 : magic == kMagic1 ? 20 : magic == kMagic2 ? 24 : 0;
}

uint8_t Fold(uint8_t c)
{
    // Folds to upper case by subtracting 0x20, for a to z and for bytes from 0xE0 up, so 0xE9
    // matches 0xC9. The bytes must be unsigned for the second test to hold.
    return ((c >= 'a' && c <= 'z') || c >= 0xE0) ? uint8_t(c - 0x20) : c;
}

bool NamesMatch(const char* entry, const char* wanted)
{
    const uint8_t* a = reinterpret_cast<const uint8_t*>(entry);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(wanted);
    for (;; ++a, ++b) {
        const uint8_t x = Fold(*a), y = Fold(*b);
        // Either slash matches the other, so "levels/a.txt" finds "levels\a.txt".
        if (x != y && !((x == '\\' || x == '/') && (y == '\\' || y == '/')))
            return false;
        // The two bytes already agree here, so a zero in one means both names ended together; a
        // mere prefix has failed the test above.
        if (!*a)
            return true;
    }
}

// Linear scan in directory order; with duplicate names the lowest index wins.
template <typename NameOf>
uint32_t Find(uint32_t count, const char* name, NameOf nameOf)
{
    if (!name)
        return RY_PAK_NOT_FOUND;
    for (uint32_t i = 0; i < count; ++i)
        if (NamesMatch(nameOf(i), name))
            return i;
    return RY_PAK_NOT_FOUND;
}

} // namespace

// ---- static paks ----

uint32_t RYSTATICPAKFILE::GetFileCount() { return U32(m_image + 4); }
uint32_t RYSTATICPAKFILE::GetPakSize() { return U32(m_image + 8); }

uint32_t RYSTATICPAKFILE::FindFile(const char* name)
{
    return Find(GetFileCount(), name, [this](uint32_t i) { return GetFileName(i); });
}

const char* RYSTATICPAKFILE::GetFileName(uint32_t index)
{
    if (index >= GetFileCount())
        return nullptr;
    // The first word of a record is the name's offset from the start of the file, so it is added
    // to the image, not to the directory.
    return reinterpret_cast<const char*>(m_image + U32(m_image + m_directory + RY_PAK_ENTRY_SIZE * index));
}

uint32_t RYSTATICPAKFILE::GetFileSize(uint32_t index)
{
    return index < GetFileCount() ? U32(m_image + m_directory + RY_PAK_ENTRY_SIZE * index + 8) : 0;
}

bool RYSTATICPAKFILE::GetFileData(uint32_t index, const void** data, uint32_t* size)
{
    if (index >= GetFileCount()) {
        if (data)
            *data = nullptr;
        if (size)
            *size = 0;
        return false;
    }
    const uint8_t* record = m_image + m_directory + RY_PAK_ENTRY_SIZE * index;
    if (data)
        *data = m_image + U32(record + 4);
    if (size)
        *size = U32(record + 8);
    return true;
}

void* RYSTATICPAKFILE::CopyFileData(uint32_t index, void* destination, uint32_t capacity, uint32_t* size)
{
    if (size)
        *size = 0;
    const void* data = nullptr;
    uint32_t n = 0;
    // An oversized entry is refused before a byte is written. An empty entry still returns
    // destination, which tells it from a failure.
    if (!destination || !GetFileData(index, &data, &n) || n > capacity)
        return nullptr;
    std::memcpy(destination, data, n);
    if (size)
        *size = n;
    return destination;
}

RYPAKFILE* RyPakLoadStaticImage(uint8_t* image, int64_t size, const uint8_t* key, uint32_t keyLength)
{
    // The three words read next take 12 bytes, the smallest header; the fuller header is covered
    // once total has been compared with it.
    if (!image || size < 12)
        return nullptr;
    const uint32_t magic = U32(image);
    const uint32_t header = HeaderSize(magic);
    const uint32_t total = U32(image + 8);
    // The size word must equal the byte count exactly, so total can stand for the image's end in
    // the checks below.
    if (!header || int64_t(total) != size || total < header)
        return nullptr;
    const uint32_t count = U32(image + 4);
    // The product is taken in 64 bits: a count of 153,391,690 times 28 would wrap to 24 in 32 bits
    // and pass. The subtraction cannot wrap, since total is at least header.
    if (uint64_t(count) * RY_PAK_ENTRY_SIZE > total - header)
        return nullptr;

    if (magic == kMagic2 && (U32(image + 16) & 1)) {
        if (!key || keyLength == 0)
            return nullptr;
        // The key is subtracted in place from byte 24 on, repeating at its end; the 24 header
        // bytes are stored plain. This must come before the directory is read below.
        for (uint32_t i = 24, k = 0; i < total; ++i) {
            image[i] = uint8_t(image[i] - key[k]);
            if (++k == keyLength)
                k = 0;
        }
        // The sum covers this word and expects its flag bit clear, so the bit goes before summing.
        // It also keeps a later load of the same image from subtracting the key twice.
        Put(image + 16, U32(image + 16) & ~1u);
        uint32_t sum = 0x12345678;
        // Bytes 12 to 15 and 20 to 23 stay out of the sum; the latter hold the sum itself.
        for (uint32_t i = 0; i < total; ++i)
            sum += (i >= 12 && i < 16) || (i >= 20 && i < 24) ? 0 : image[i];
        if (sum != U32(image + 20))
            return nullptr;
    }

    // Every name must end inside the file and every entry's data lie inside it.
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = image + header + RY_PAK_ENTRY_SIZE * i;
        const uint32_t name = U32(record), data = U32(record + 4), bytes = U32(record + 8);
        const uint32_t directoryEnd = header + count * RY_PAK_ENTRY_SIZE;
        // Names and data must start behind the directory. The search for the terminator stops at
        // total, so later string reads stay inside the image.
        if (name < directoryEnd || name >= total || !std::memchr(image + name, 0, total - name))
            return nullptr;
        // Added in 64 bits, so an offset such as 0xFFFFFFF0 cannot wrap round to a small end.
        if (data < directoryEnd || uint64_t(data) + bytes > total)
            return nullptr;
    }
    RYSTATICPAKFILE* pak = new (std::nothrow) RYSTATICPAKFILE(image);
    if (!pak)
        return nullptr;
    pak->m_directory = header;
    // The one reference belongs to the caller, who gives it back through RyPakRelease.
    pak->m_refCount = 1;
    return pak;
}

RYPAKFILE* RyPakLoadStatic(const char* path, uint8_t** cursor, uint8_t* end, uint32_t alignment, const uint8_t* key,
                           uint32_t keyLength)
{
    if (alignment > 8192 || !cursor || !*cursor || !path)
        return nullptr;
    // Rounding by division also serves alignments that are not powers of two. With 16, address
    // 1001 becomes (1001 + 15) / 16 * 16 = 1008.
    const uintptr_t a = std::max<uint32_t>(alignment, 4);
    uint8_t* load = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(*cursor) + a - 1) / a * a);
    *cursor = load;
    if (load >= end)
        return nullptr;
    RyFileDevice* device = RyFileDeviceFind(path);
    if (!device)
        return nullptr;
    // LoadFile takes a signed 32-bit capacity, so larger room is capped.
    const int64_t room = std::min<int64_t>(end - load, 0x7FFFFFFF);
    const int32_t count = device->LoadFile(path, load, int32_t(room));
    if (count <= 0)
        return nullptr;
    *cursor = load + count;
    return RyPakLoadStaticImage(load, count, key, keyLength);
}

// ---- streaming paks ----

RYSTREAMINGPAKFILE::~RYSTREAMINGPAKFILE()
{
    // Members not yet set are null, and deleting null does nothing, so the failure paths of
    // RyPakOpenStreamingFile can delete a half-built pak.
    delete m_file;
    delete[] m_header;
    delete[] m_directory;
    delete[] m_names;
}

uint32_t RYSTREAMINGPAKFILE::GetFileCount() { return m_count; }
uint32_t RYSTREAMINGPAKFILE::GetPakSize() { return U32(m_header + 8); }

uint32_t RYSTREAMINGPAKFILE::FindFile(const char* name)
{
    return Find(m_count, name, [this](uint32_t i) { return GetFileName(i); });
}

const char* RYSTREAMINGPAKFILE::GetFileName(uint32_t index)
{
    if (index >= m_count)
        return nullptr;
    // The record holds a file offset, while m_names starts at m_nameBase in the file.
    return m_names + (U32(m_directory + RY_PAK_ENTRY_SIZE * index) - m_nameBase);
}

uint32_t RYSTREAMINGPAKFILE::GetFileSize(uint32_t index)
{
    return index < m_count ? U32(m_directory + RY_PAK_ENTRY_SIZE * index + 8) : 0;
}

void* RYSTREAMINGPAKFILE::CopyFileData(uint32_t index, void* destination, uint32_t capacity, uint32_t* size)
{
    if (size)
        *size = 0;
    if (index >= m_count || !destination)
        return nullptr;
    const uint8_t* record = m_directory + RY_PAK_ENTRY_SIZE * index;
    const uint32_t offset = U32(record + 4) - m_dataBase, bytes = U32(record + 8);
    if (bytes > capacity)
        return nullptr;
    static thread_local uint8_t scratch[8192];
    // Skips forwards by reading and discarding. A gap of 20,000 bytes takes reads of 8192, 8192
    // and 3616 when each is filled.
    while (m_position < offset) {
        const int32_t got = m_file->Read(scratch, int32_t(std::min<uint32_t>(offset - m_position, sizeof scratch)));
        if (got <= 0)
            break;
        m_position += uint32_t(got);
    }
    // Catches a file that ended early as well as an entry lying behind the position, for which the
    // loop never ran.
    if (m_position != offset)
        return nullptr;
    const int32_t got = bytes ? m_file->Read(destination, int32_t(bytes)) : 0;
    // A short read also moves the position, keeping it in step with the file for later copies.
    if (got > 0)
        m_position += uint32_t(got);
    if (got != int32_t(bytes))
        return nullptr;
    if (size)
        *size = bytes;
    return destination;
}

RYPAKFILE* RyPakOpenStreamingFile(RyFile* file)
{
    if (!file)
        return nullptr;
    RYSTREAMINGPAKFILE* pak = new (std::nothrow) RYSTREAMINGPAKFILE();
    if (!pak) {
        // The file is owned from the call on, so it is deleted even when there is no pak to hold
        // it.
        delete file;
        return nullptr;
    }
    pak->m_file = file; // closed with the pak from here on
    uint8_t magicBytes[4];
    // The magic is read alone because it decides how many header bytes follow.
    if (!file->ReadAll(magicBytes, 4) || !HeaderSize(U32(magicBytes))) {
        delete pak;
        return nullptr;
    }
    const uint32_t header = HeaderSize(U32(magicBytes));
    pak->m_header = new (std::nothrow) uint8_t[24]();
    if (!pak->m_header || !file->ReadAll(pak->m_header + 4, header - 4)) {
        delete pak;
        return nullptr;
    }
    std::memcpy(pak->m_header, magicBytes, 4);
    const uint32_t count = U32(pak->m_header + 4), total = U32(pak->m_header + 8);
    if (total < header || uint64_t(count) * RY_PAK_ENTRY_SIZE > total - header) {
        delete pak;
        return nullptr;
    }
    pak->m_count = count;
    pak->m_nameBase = header + count * RY_PAK_ENTRY_SIZE;
    pak->m_dataBase = pak->m_nameBase;
    pak->m_directory = new (std::nothrow) uint8_t[size_t(count) * RY_PAK_ENTRY_SIZE + 1];
    if (!pak->m_directory || !file->ReadAll(pak->m_directory, count * RY_PAK_ENTRY_SIZE)) {
        delete pak;
        return nullptr;
    }
    if (count) {
        // The name block is taken to run from the directory's end to entry 0's data, so entry 0
        // must have the lowest data offset; the loop below refuses a lower one.
        const uint32_t first = U32(pak->m_directory + 4);
        if (first < pak->m_nameBase || first > total) {
            delete pak;
            return nullptr;
        }
        pak->m_nameSize = first - pak->m_nameBase;
        pak->m_dataBase = first;
    }
    pak->m_names = new (std::nothrow) char[pak->m_nameSize + 1];
    // After this read the file stands at m_dataBase, which is what m_position 0 means.
    if (!pak->m_names || !file->ReadAll(pak->m_names, pak->m_nameSize)) {
        delete pak;
        return nullptr;
    }
    pak->m_names[pak->m_nameSize] = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = pak->m_directory + RY_PAK_ENTRY_SIZE * i;
        const uint32_t name = U32(record), data = U32(record + 4), bytes = U32(record + 8);
        // The lower bound is tested first so that the subtractions cannot wrap. The search leaves
        // out the zero added above, so the file must supply the terminator.
        const bool nameInside = name >= pak->m_nameBase && name - pak->m_nameBase < pak->m_nameSize &&
                                std::memchr(pak->m_names + (name - pak->m_nameBase), 0,
                                            pak->m_nameSize - (name - pak->m_nameBase));
        if (!nameInside || data < pak->m_dataBase || uint64_t(data) + bytes > total) {
            delete pak;
            return nullptr;
        }
    }
    pak->m_refCount = 1;
    return pak;
}

RYPAKFILE* RyPakOpenStreaming(const char* path)
{
    RyFile* file = path ? RyFileOpenObj(path, 0) : nullptr;
    // An object without a handle counts as a failed open and is deleted here.
    if (file && !file->m_handle) {
        delete file;
        return nullptr;
    }
    return RyPakOpenStreamingFile(file);
}

// ---- handles ----

int RyPakIsOpen(RYPAKFILE* const* handle)
{
    return handle && *handle ? 1 : 0;
}

uint32_t RyPakFindFile(RYPAKFILE* const* handle, const char* name)
{
    return RyPakIsOpen(handle) ? (*handle)->FindFile(name) : RY_PAK_NOT_FOUND;
}

int RyPakGetFileData(RYPAKFILE* const* handle, uint32_t index, const void** data, uint32_t* size)
{
    // Cleared here because a streaming pak's GetFileData returns false without touching its
    // outputs.
    if (data)
        *data = nullptr;
    if (size)
        *size = 0;
    if (!RyPakIsOpen(handle))
        return 0;
    return (*handle)->GetFileData(index, data, size) ? 1 : 0;
}

void RyPakRelease(RYPAKFILE** handle)
{
    if (!handle)
        return;
    // The word is cleared before the release, which works on a copy typed as the counted base.
    RyRefCounted* pak = *handle;
    *handle = nullptr;
    RyRefPtrRelease(&pak);
}
