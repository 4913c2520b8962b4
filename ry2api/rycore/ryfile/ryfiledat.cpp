/*
 * Mounts DAT archives over another file device and serves their members as read-only files.
 * RyFileDeviceDatCreate reads the directories, patches first, and that order decides which archive
 * answers for a name held by several. A path becomes a lookup key, the key an entry index, and
 * opening then claims a member slot of the device and a host handle of the archive until Release.
 * Stored members read straight from their handle; compressed ones share one decoder and restart it
 * when another member has taken it. Members reach their slots through the device, so they must be
 * closed before it is destroyed.
 */
#include "ry2api/rycore/ryfile/ryfiledat.h"

#include "ry2api/rycore/rycheck.h"
#include "ry2api/rycore/ryfile/ryfiledecode.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

int64_t RyDatLastOpenedPosition = 0;

namespace {

const char kSource[] = "ry2api/rycore/ryfile/ryfiledat";
// RyDatOpenMember and Release hold this while they change inUse and owner. The other fields of a
// claimed slot belong to one member and are used without the lock.
std::mutex g_slotLock; // member and host-handle slot claims
std::atomic<uint32_t> g_openSequence{0};

const char* const kArchiveOnly[] = {"AN3", "ANM", "BUR", "CBS", "CFG", "CQF", "CSV", "CU2", "KNE", "FNT", "FPK",
                                    "FT2", "GHG", "GIN", "GIT", "GIX", "GIZ", "GRA", "GSC", "LED", "PAK", "PAL",
                                    "PAR", "PTL", "RTL", "SCP", "SFX", "SPL", "SUB", "TEX", "TXT"};

// Put together from bytes, so neither the host's byte order nor the alignment of p matters: 00 01
// 00 00 gives 256.
int32_t I32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
uint32_t U32(const uint8_t* p) { return uint32_t(I32(p)); }
int16_t I16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

// Reads fields from the directory image, never past it.
struct Cursor {
    const uint8_t* at;
    const uint8_t* end;
    bool ok = true;
    // Compares n with the bytes left before moving, so a huge n cannot carry the pointer out of
    // the image. A failure sticks, which lets the parser check ok once after several reads.
    const uint8_t* Take(uint64_t n)
    {
        if (!ok || uint64_t(end - at) < n) {
            ok = false;
            return nullptr;
        }
        const uint8_t* p = at;
        at += n;
        return p;
    }
    // Failure gives 0, which is also a valid count, so callers have to look at ok as well.
    int32_t Int()
    {
        const uint8_t* p = Take(4);
        return p ? I32(p) : 0;
    }
};

// Also folds Latin-1 letters: 0xE9 becomes 0xC9. LookupKey folds a-z alone, so such letters match
// in either case in the name tree but keep their own byte in a hash key.
uint8_t FoldLatin(uint8_t c)
{
    return ((c >= 'a' && c <= 'z') || c >= 0xE0) ? uint8_t(c - 32) : c;
}

// The lookup key: '@' skips four characters, a-z upper-cased, '/' turned into '\'.
std::string LookupKey(const char* name)
{
    // The '@' is itself one of the four, so "@xyzlevels/a.txt" becomes "LEVELS\A.TXT". The minimum
    // stops at the terminator of a shorter name: "@a" gives an empty key.
    if (name[0] == '@')
        name += std::min<size_t>(4, std::strlen(name));
    std::string key(name);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
        else if (c == '/')
            c = '\\';
    }
    return key;
}

// With version -4, position 2 and positionLow 16 the member starts at 2 * 256 + 16 = 528, plus the
// base offset. The sum is 64-bit because 256-byte units can reach past 4 GiB.
int64_t EntryStart(const RyFileDeviceDat* device, const RyDatArchive* archive, const RyDatEntry& e)
{
    int64_t start = e.position;
    if (archive->version <= -2)
        start *= 256;
    if (archive->version <= -4)
        start += e.positionLow;
    return device->m_baseOffset + start;
}

// Walks the extra-name records; calls visit(name, index) for each until it returns true.
template <typename Visit>
bool WalkExtraNames(const std::vector<char>& block, uint32_t count, Visit visit)
{
    // A record is a zero-terminated name, padding to an even offset in the block, and a 16-bit
    // entry index. "AB" at 0 ends at 2, so the index moves from 3 to 4 and the next record begins
    // at 6. False means a record was cut off; an early stop by visit gives true.
    size_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const void* zero = at < block.size() ? std::memchr(block.data() + at, 0, block.size() - at) : nullptr;
        if (!zero)
            return false;
        const size_t nameEnd = size_t(static_cast<const char*>(zero) - block.data());
        size_t index = nameEnd + 1;
        if (index & 1)
            ++index;
        if (index + 2 > block.size())
            return false;
        const int16_t entry = I16(reinterpret_cast<const uint8_t*>(block.data() + index));
        if (visit(block.data() + at, entry))
            return true;
        at = index + 2;
    }
    return true;
}

bool Refuse(unsigned line, const char* what)
{
    RyReportCheck(kSource, line, what);
    return false;
}

// Parses a directory image into the archive; false when it is malformed.
bool ParseDirectory(RyDatArchive* a, const std::vector<uint8_t>& dir, int64_t fileSize, int32_t base)
{
    // The blocks are just located at first. None is copied until the cursor has met the exact end
    // of the image, so the pointers are known to cover their blocks.
    Cursor c{dir.data(), dir.data() + dir.size()};
    a->version = c.Int();
    const int32_t count = c.Int();
    // The product is taken in 64 bits: a count of 0x10000000 would wrap to 0 in 32 bits and pass,
    // while here it exceeds the directory size.
    if (!c.ok || count < 0 || uint64_t(count) * 16 > dir.size())
        return Refuse(__LINE__, "file count fits the directory");
    const uint8_t* entries = c.Take(uint64_t(count) * 16);
    const int32_t nodeCount = c.Int();
    if (!c.ok || nodeCount < 0 || uint64_t(nodeCount) * 8 > dir.size())
        return Refuse(__LINE__, "node count fits the directory");
    const uint8_t* nodes = c.Take(uint64_t(nodeCount) * 8);
    const int32_t nameSize = c.Int();
    if (!c.ok || nameSize < 0)
        return Refuse(__LINE__, "name block size fits the directory");
    const uint8_t* names = c.Take(uint32_t(nameSize));
    const uint8_t* hashes = nullptr;
    int32_t extraCount = 0, extraSize = 0;
    const uint8_t* extra = nullptr;
    if (a->version <= -2) {
        hashes = c.Take(uint64_t(count) * 4);
        extraCount = c.Int();
        extraSize = c.Int();
        if (!c.ok || extraCount < 0 || extraSize < 0)
            return Refuse(__LINE__, "extra names fit the directory");
        extra = c.Take(uint32_t(extraSize));
    }
    // Bytes left over are refused just like bytes lacking, so the size in the pre-header has to
    // match the content exactly.
    if (!c.ok || c.at != c.end)
        return Refuse(__LINE__, "bytesRead == prehdr[1]");

    a->entries.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = entries + 16 * i;
        RyDatEntry& e = a->entries[size_t(i)];
        e.position = U32(p);
        e.storedSize = U32(p + 4);
        e.fullSize = U32(p + 8);
        e.compression = p[12];
        e.spare[0] = p[13];
        e.spare[1] = p[14];
        e.positionLow = p[15];
        // Repeats the arithmetic of EntryStart. The two have to change together, or the range
        // checked here is no longer the range that members read.
        int64_t start = e.position;
        if (a->version <= -2)
            start *= 256;
        if (a->version <= -4)
            start += e.positionLow;
        if (base + start + int64_t(e.storedSize) > fileSize)
            return Refuse(__LINE__, "member lies inside the archive");
    }
    a->names.assign(names, names + nameSize);
    // The added zero ends a last name that has no terminator. It also makes an offset equal to
    // nameSize readable: that is an empty name, which RyDatFindEntry does not match.
    a->names.push_back('\0');
    a->nodes.resize(size_t(nodeCount));
    for (int32_t i = 0; i < nodeCount; ++i) {
        const uint8_t* p = nodes + 8 * i;
        RyDatNode& n = a->nodes[size_t(i)];
        n.child = I16(p);
        n.sibling = I16(p + 2);
        n.name = U32(p + 4);
        // Node 0 is the root, of which lookups use just the child link, so it is exempt from the
        // entry check. Elsewhere a child of -3 means entry 3 and needs a count of at least 4.
        // Links that form a loop pass; RyDatFindEntry limits its steps instead.
        if (n.child >= nodeCount || n.sibling < 0 || n.sibling >= nodeCount ||
            (i > 0 && n.child <= 0 && -int32_t(n.child) >= count))
            return Refuse(__LINE__, "node links lie inside the tree");
        if (n.name > uint32_t(nameSize))
            return Refuse(__LINE__, "node name lies inside the name block");
    }
    if (a->version <= -2) {
        a->hashes.resize(size_t(count));
        for (int32_t i = 0; i < count; ++i)
            a->hashes[size_t(i)] = U32(hashes + 4 * i);
        a->extraNames.assign(extra, extra + extraSize);
        bool inRange = true;
        // The visitor returns false throughout so that the walk covers the whole list.
        // RyDatFindEntry relies on this and returns the index without checking it again.
        const bool whole = WalkExtraNames(a->extraNames, uint32_t(extraCount), [&](const char*, int16_t entry) {
            inRange = inRange && entry >= 0 && entry < count;
            return false;
        });
        if (!whole || !inRange)
            return Refuse(__LINE__, "extra names are terminated and name entries");
        a->extraCount = uint32_t(extraCount);
        a->nodes.clear();
        a->names.clear();
        // The binary search needs ascending hashes; the other hash versions are used in directory
        // order. Entries move with their hashes, and the indexes in the extra names count
        // positions after this sort.
        if (a->version == -2) {
            // Selection sort by hash; the minimum is the last of equal minima.
            for (int32_t i = 0; i + 1 < count; ++i) {
                // With hashes 5, 3, 3 the first pass picks index 2 and swaps it with index 0. The
                // result is 3, 3, 5, with the two equal entries in reverse order.
                int32_t best = i;
                for (int32_t j = i; j < count; ++j)
                    if (a->hashes[size_t(j)] <= a->hashes[size_t(best)])
                        best = j;
                if (best != i) {
                    std::swap(a->hashes[size_t(i)], a->hashes[size_t(best)]);
                    std::swap(a->entries[size_t(i)], a->entries[size_t(best)]);
                }
            }
        }
    }
    return true;
}

// Leaves the archive object itself alone. The file pointers become null, so the deletes in
// RyDatArchiveFree that follow have no effect.
void CloseSlots(RyFileDeviceDat* device, RyDatArchive* a)
{
    for (RyDatHandleSlot& s : a->handles) {
        if (s.owner >= 0 && s.owner < RY_DAT_MEMBER_SLOTS)
            device->m_members[s.owner].inUse = false;
        delete s.file;
        s.file = nullptr;
        s.owner = -1;
    }
}

bool Mount(RyFileDeviceDat* device, const char* path, bool patch)
{
    // Checked before opening, so no archive is read that has no place in the table. A patch takes
    // a place in both tables, which makes ten the limit for patches and game archives together.
    if (device->m_archiveCount >= RY_DAT_MAX_ARCHIVES || (patch && device->m_patchCount >= RY_DAT_MAX_ARCHIVES))
        return false;
    RyDatArchive* a = RyDatArchiveOpen(device, path, 0);
    if (!a)
        return false;
    device->m_archives[device->m_archiveCount++] = a;
    // Both tables hold the same pointer; the destructor frees through m_archives alone.
    if (patch)
        device->m_patches[device->m_patchCount++] = a;
    return true;
}

RyDatEntry* Lookup(RyFileDeviceDat* device, RyDatArchive* a, const char* path)
{
    const int index = RyDatFindEntry(device, a, path);
    return index >= 0 ? &a->entries[size_t(index)] : nullptr;
}

} // namespace

// Folds nothing itself, so callers pass a finished key. Characters are sign-extended before the
// XOR: 0xE9 enters as 0xFFFFFFE9 and flips the upper bits too. Stored hashes are compared with
// this value, so the extension has to stay.
uint32_t RyDatHash(const char* key)
{
    uint32_t h = 0x811C9DC5u;
    for (const char* p = key; *p; ++p) {
        h ^= uint32_t(int32_t(int8_t(*p)));
        h *= 0x199933u;
    }
    return h;
}

RyDatArchive* RyDatArchiveOpen(RyFileDeviceDat* device, const char* path, int mode)
{
    if (!device || !path || !*path)
        return nullptr;
    RyFile* file = RyFileOpenObj(path, mode);
    if (!file)
        return nullptr;
    return RyDatArchiveRead(device, file, path, mode);
}

RyDatArchive* RyDatArchiveRead(RyFileDeviceDat* device, RyFile* file, const char* path, int mode)
{
    if (!device || !file || !path)
        return nullptr;
    // Cleared first, so that an empty report further down means that ParseDirectory gave no reason
    // of its own.
    RyClearCheckReport();
    const int64_t base = device->m_baseOffset;
    const int64_t fileSize = file->GetSize();
    uint8_t pre[8];
    if (base)
        file->Seek(base, 0);
    bool ok = file->ReadAll(pre, 8);
    if (!ok) {
        file->Seek(base, 0);
        ok = file->ReadAll(pre, 8);
    }
    RyDatArchive* a = nullptr;
    if (ok) {
        const int32_t where = I32(pre);
        // A negative position counts 256-byte units: -3 stands for byte 768. It is widened before
        // the negation because the lowest 32-bit value has no positive counterpart in 32 bits.
        const int64_t position = where >= 0 ? int64_t(where) : -int64_t(where) * 256;
        const uint32_t size = U32(pre + 4);
        // The range is checked before the vector is made, so a damaged size is refused instead of
        // deciding how much memory is asked for.
        if (base + position + int64_t(size) > fileSize || size < 12) {
            RyReportCheck(kSource, __LINE__, "directory lies inside the archive");
        } else if (file->Seek(base + position, 0) == base + position) {
            std::vector<uint8_t> dir(size);
            a = new (std::nothrow) RyDatArchive();
            if (a && (!file->ReadAll(dir.data(), size) || !ParseDirectory(a, dir, fileSize, int32_t(base)))) {
                if (!RyLastCheckReport()[0])
                    RyReportCheck(kSource, __LINE__, "bytesRead == prehdr[1]");
                delete a;
                a = nullptr;
            }
        }
    }
    if (!a) {
        delete file;
        return nullptr;
    }
    // An owner of 0 would mean member slot 0, so free slots need an explicit -1.
    for (RyDatHandleSlot& s : a->handles)
        s = RyDatHandleSlot{nullptr, -1, 0};
    // The handle that read the directory goes to the first member opened. RyDatOpenMember opens
    // the other seven on demand.
    a->handles[0].file = file;
    a->handles[0].position = file->Tell();
    a->mode = mode;
    a->path = path;
    return a;
}

void RyDatArchiveFree(RyDatArchive* archive)
{
    if (!archive)
        return;
    for (RyDatHandleSlot& s : archive->handles)
        delete s.file;
    delete archive;
}

int RyDatFindEntry(RyFileDeviceDat*, RyDatArchive* a, const char* name)
{
    if (!a || !name)
        return -1;
    const std::string key = LookupKey(name);
    const int32_t count = int32_t(a->entries.size());
    if (a->version <= -2) {
        const uint32_t hash = RyDatHash(key.c_str());
        int32_t low = 0, high = count - 1;
        while (low <= high) {
            const int32_t middle = (low + high) / 2;
            const uint32_t h = a->hashes[size_t(middle)];
            // An equal hash settles the lookup; no name is compared.
            if (h == hash)
                return middle;
            if (h < hash)
                low = middle + 1;
            else
                high = middle - 1;
        }
        // Extra names are asked when no hash matches. They are compared exactly with the folded
        // key, so a record is found only if it is stored upper-cased and with backslashes.
        int found = -1;
        WalkExtraNames(a->extraNames, a->extraCount, [&](const char* n, int16_t entry) {
            if (key == n) {
                found = entry;
                return true;
            }
            return false;
        });
        return found;
    }
    // Name tree: one part of the key per level, every walk bounded by the node count.
    const int32_t nodeCount = int32_t(a->nodes.size());
    if (nodeCount == 0)
        return -1;
    // For "A\B.TXT" the part "A" spans 0 to 1; its match leads to that node's children, and the
    // next part spans 2 to 7. A mismatch moves along the siblings until link 0. A file in the
    // middle of a path has no positive child and ends the walk as well.
    size_t partStart = 0;
    int32_t node = a->nodes[0].child;
    for (int32_t steps = 0; node > 0 && node < nodeCount && steps <= nodeCount; ++steps) {
        const size_t partEnd = std::min(key.find('\\', partStart), key.size());
        const RyDatNode& n = a->nodes[size_t(node)];
        const char* nodeName = a->names.data() + n.name;
        bool match = *nodeName != 0;
        if (match) {
            size_t i = partStart;
            const uint8_t* q = reinterpret_cast<const uint8_t*>(nodeName);
            for (; i < partEnd && *q; ++i, ++q)
                if (FoldLatin(uint8_t(key[i])) != FoldLatin(*q))
                    break;
            // Both have to end together, or "A.TX" would match a node named "A.TXT".
            match = i == partEnd && *q == 0;
        }
        if (match) {
            // A positive child on the last part means the path names a folder, which is not an
            // entry.
            if (partEnd == key.size())
                return n.child <= 0 && -int32_t(n.child) < count ? -n.child : -1;
            partStart = partEnd + 1;
            node = n.child;
        } else {
            node = n.sibling;
        }
    }
    return -1;
}

// The default device of this moment becomes the host for archive handles and loose files, so the
// object has to be built before it is made the default itself.
RyFileDeviceDat::RyFileDeviceDat() : RyFileDevice(RY_DEVICE_DAT, 9, "DAT filesystem"), m_host(RyFileDefaultDevice)
{
    if (!m_host)
        m_host = &RyFileHostDevice;
}

RyFileDeviceDat::~RyFileDeviceDat()
{
    for (int i = 0; i < m_archiveCount; ++i) {
        CloseSlots(this, m_archives[i]);
        RyDatArchiveFree(m_archives[i]);
        m_archives[i] = nullptr;
    }
    m_archiveCount = m_patchCount = 0;
}

RyFileDeviceDat* RyFileDeviceDatCreate(int patchPrefix)
{
    RyFileDeviceDat* device = new (std::nothrow) RyFileDeviceDat();
    if (!device)
        return nullptr;
    const char* prefix = patchPrefix ? "upd:\\" : "";
    char path[64];
    std::snprintf(path, sizeof path, "%sPATCH.DAT", prefix);
    if (Mount(device, path, true)) {
        // Numbered patches are tried only after PATCH.DAT has mounted, and the first failure ends
        // the series. A full table makes Mount fail too, which bounds the loop.
        for (int i = 0;; ++i) {
            std::snprintf(path, sizeof path, "%sPATCH%d.DAT", prefix, i);
            if (!Mount(device, path, true))
                break;
        }
    }
    Mount(device, "GAME.DAT", false);
    // Gaps are passed over here, unlike in the patch series. With four patches mounted, six places
    // remain for the game archives.
    for (int i = 0; i <= 8; ++i) {
        std::snprintf(path, sizeof path, "GAME%d.DAT", i);
        Mount(device, path, false);
    }
    if (device->m_archiveCount == 0) {
        delete device;
        return nullptr;
    }
    return device;
}

RyFileDat* RyDatOpenMember(RyFileDeviceDat* device, const char* path, int mode)
{
    if (!device || !path || mode != 0)
        return nullptr;
    for (int i = 0; i < device->m_archiveCount; ++i) {
        RyDatArchive* a = device->m_archives[i];
        const RyDatEntry* e = Lookup(device, a, path);
        // An empty entry does not hide the name: an empty one in a patch leaves it to the archives
        // behind.
        if (!e || e->storedSize == 0)
            continue;
        int32_t slot = -1, handle = -1;
        {
            // Both slots are claimed under one lock, so two openers cannot get the same one. When
            // either kind has run out, nothing is claimed and the next archive is tried.
            std::lock_guard<std::mutex> held(g_slotLock);
            for (int32_t m = 0; m < RY_DAT_MEMBER_SLOTS && slot < 0; ++m)
                if (!device->m_members[m].inUse)
                    slot = m;
            if (slot < 0)
                continue;
            for (int32_t h = 0; h < RY_DAT_HANDLE_SLOTS && handle < 0; ++h)
                if (a->handles[h].owner == -1)
                    handle = h;
            if (handle < 0)
                continue;
            device->m_members[slot].inUse = true;
            a->handles[handle].owner = slot;
        }
        RyDatHandleSlot& hs = a->handles[handle];
        // A host file opens on first use and stays in its slot after Release, ready for the next
        // owner.
        if (!hs.file) {
            char resolved[RY_DEVICE_MAX_PATH];
            if (device->m_host->ResolvePath(resolved, sizeof resolved, a->path.c_str()))
                hs.file = device->m_host->Open(resolved, a->mode);
            hs.position = 0;
            if (!hs.file) {
                // Both claims have to be given back, or the slots would stay taken for as long as
                // the device lives.
                std::lock_guard<std::mutex> held(g_slotLock);
                hs.owner = -1;
                device->m_members[slot].inUse = false;
                continue;
            }
        }
        RyDatMemberSlot& m = device->m_members[slot];
        m.archive = a;
        m.start = EntryStart(device, a, *e);
        m.current = m.start;
        m.storedSize = e->storedSize;
        m.fullSize = e->fullSize;
        m.handleSlot = handle;
        m.compression = e->compression;
        hs.position = hs.file->Seek(m.start, 0);
        RyDatLastOpenedPosition = m.start;
        RyFileDat* file = new (std::nothrow) RyFileDat(path, device, slot);
        if (!file) {
            std::lock_guard<std::mutex> held(g_slotLock);
            hs.owner = -1;
            m.inUse = false;
            return nullptr;
        }
        if (m.compression == 2) {
            if (!RyFileDecoder)
                RyFileDecoder = RyFileDecodeInit();
            RyDatDecoderStart(RyFileDecoder, file, hs.file, m.start, m.storedSize, m.fullSize);
            hs.position = -1; // the decoder moves the handle
            device->m_decodedBytes = 0;
        }
        return file;
    }
    return nullptr;
}

RyFile* RyFileDeviceDat::Open(const char* resolvedPath, int mode)
{
    if (!resolvedPath || !*resolvedPath)
        return nullptr;
    if (mode == 0) {
        if (RyFileDat* member = RyDatOpenMember(this, resolvedPath, 0))
            return member;
        const char* dot = std::strrchr(resolvedPath, '.');
        const char* slash = std::strrchr(resolvedPath, '\\');
        const char* fslash = std::strrchr(resolvedPath, '/');
        if (fslash > slash)
            slash = fslash;
        // A dot in a folder name is no extension. Of a real one the first three letters count, so
        // ".tex" and ".texture" are both kept from the host, while ".ts" is too short for the list
        // and goes on.
        if (dot && (!slash || dot > slash)) {
            const size_t length = std::strlen(dot + 1);
            if (length >= 3 && length <= 63) {
                char ext[4] = {};
                for (int i = 0; i < 3; ++i)
                    ext[i] = char(FoldLatin(uint8_t(dot[1 + i])));
                for (const char* type : kArchiveOnly)
                    if (std::memcmp(ext, type, 3) == 0)
                        return nullptr;
            }
        }
    }
    char resolved[RY_DEVICE_MAX_PATH];
    if (!m_host->ResolvePath(resolved, sizeof resolved, resolvedPath) || !resolved[0])
        return nullptr;
    return m_host->Open(resolved, mode);
}

int64_t RyFileDeviceDat::FileSize(const char* path)
{
    if (!path)
        return -1;
    // An empty entry is passed over, as opening passes over it.
    for (int i = 0; i < m_archiveCount; ++i)
        if (const RyDatEntry* e = Lookup(this, m_archives[i], path); e && e->storedSize)
            return e->fullSize;
    return RyFileDeviceFileSize(m_host, path);
}

int RyDatIsPatched(const char* path)
{
    RyFileDevice* device = path ? RyFileDeviceFind(path) : nullptr;
    if (!device || device->m_type != RY_DEVICE_DAT)
        return 0;
    RyFileDeviceDat* dat = static_cast<RyFileDeviceDat*>(device);
    for (int i = 0; i < dat->m_patchCount; ++i)
        if (const RyDatEntry* e = Lookup(dat, dat->m_patches[i], path))
            return e->fullSize != 0;
    return 0;
}

int64_t RyDatGetFileOffset(const char* path)
{
    RyFileDevice* device = path ? RyFileDeviceFind(path) : nullptr;
    if (!device || device->m_type != RY_DEVICE_DAT)
        return -1;
    RyFileDeviceDat* dat = static_cast<RyFileDeviceDat*>(device);
    // The offset counts from the start of the archive's file, m_baseOffset included; the result
    // does not tell which archive it belongs to.
    for (int i = 0; i < dat->m_archiveCount; ++i)
        if (const RyDatEntry* e = Lookup(dat, dat->m_archives[i], path))
            return EntryStart(dat, dat->m_archives[i], *e);
    return -1;
}

RyFileDat::RyFileDat(const char* name, RyFileDeviceDat* device, int32_t slot)
    : RyFile(name, 0, RY_FILE_KIND_ARCHIVE), m_slot(slot), m_device(device), m_openTime(0), m_delivered(0),
      m_sequence(g_openSequence.fetch_add(1))
{
}

RyFileDat::~RyFileDat()
{
    Release();
}

int RyFileDat::Release()
{
    // A second call finds -1 and does nothing, so the destructor can follow an explicit Release.
    if (m_slot < 0)
        return 1;
    RyDatMemberSlot& m = m_device->m_members[m_slot];
    // The decoder reads through this member's handle, so it is stopped before the handle becomes
    // free for another opener.
    RyDatDecoderStop(RyFileDecoder, this);
    std::lock_guard<std::mutex> held(g_slotLock);
    m.archive->handles[m.handleSlot].owner = -1;
    m.inUse = false;
    m_slot = -1;
    return 1;
}

int32_t RyFileDat::Read(void* buffer, int32_t size)
{
    if (m_slot < 0 || size <= 0)
        return 0;
    RyDatMemberSlot& m = m_device->m_members[m_slot];
    RyDatHandleSlot& hs = m.archive->handles[m.handleSlot];
    if (m.compression == 2) {
        if (!RyDatDecoderServes(RyFileDecoder, this)) {
            // Another member took the decoder over: start again and skip to here.
            RyDatDecoderStart(RyFileDecoder, this, hs.file, m.start, m.storedSize, m.fullSize);
            hs.position = -1;
            // Unpacks the bytes already delivered into a null buffer: after 40000 bytes, those
            // 40000 are run through again. Pieces of at most 1 << 30 fit the int32_t size, and
            // m_delivered stays unchanged because it has counted them before.
            for (uint64_t skipped = 0; skipped < m_delivered;) {
                const uint64_t want = std::min<uint64_t>(m_delivered - skipped, 1u << 30);
                const int32_t got = RyDatDecoderRead(RyFileDecoder, this, nullptr, int32_t(want));
                if (got <= 0)
                    return 0;
                skipped += uint32_t(got);
            }
        }
        const int32_t got = RyDatDecoderRead(RyFileDecoder, this, buffer, size);
        m_delivered += uint32_t(got);
        m_device->m_decodedBytes += got;
        return got;
    }
    if (hs.position != m.current)
        hs.position = hs.file->Seek(m.current, 0);
    // Keeps the next member's bytes out: with start 4096, 500 stored bytes and current 4592, a
    // read of 5 gets 4. Seek can stand behind the end, hence the lower limit of 0.
    const int64_t left = std::max<int64_t>(0, m.start + int64_t(m.storedSize) - m.current);
    const int32_t want = int32_t(std::min<int64_t>(size, left));
    if (want == 0)
        return 0;
    const int32_t got = hs.file->Read(buffer, want);
    if (got < 0)
        return got;
    m.current += got;
    hs.position += got;
    m_delivered += uint32_t(got);
    return got;
}

// Stored members return a position in the archive file, compressed ones a position in the unpacked
// data. For a stored member that starts at 4096, Seek(10, 0) gives 4106 while Tell gives 10.
int64_t RyFileDat::Seek(int64_t offset, int origin)
{
    if (m_slot < 0)
        return -1;
    RyDatMemberSlot& m = m_device->m_members[m_slot];
    RyDatHandleSlot& hs = m.archive->handles[m.handleSlot];
    if (m.compression == 2) {
        // Unpacked positions: forwards by skipping, backwards by starting again.
        int64_t target = origin == 0 ? offset : origin == 1 ? int64_t(m_delivered) + offset : m.fullSize + offset;
        target = std::clamp<int64_t>(target, 0, m.fullSize);
        // Unpacking runs forwards, so going back needs a restart. Without the stop the next Read
        // would find the decoder still serving this member and go on from the old place.
        if (uint64_t(target) < m_delivered) {
            RyDatDecoderStop(RyFileDecoder, this);
            m_delivered = 0;
        }
        // Read adds what it skips to m_delivered, which ends the loop. Data that stops early
        // breaks it, and the return value shows how far it got.
        while (uint64_t(target) > m_delivered)
            if (Read(nullptr, int32_t(std::min<int64_t>(target - int64_t(m_delivered), 1 << 30))) <= 0)
                break;
        // Going back to 0 runs no Read, so nothing else would start the decoder again.
        if (m_delivered == 0 && !RyDatDecoderServes(RyFileDecoder, this)) {
            RyDatDecoderStart(RyFileDecoder, this, hs.file, m.start, m.storedSize, m.fullSize);
            hs.position = -1;
        }
        return int64_t(m_delivered);
    }
    const int64_t target = origin == 0 ? m.start + offset
                           : origin == 1 ? m.current + offset
                                         : m.start + int64_t(m.storedSize) + offset;
    const int64_t at = hs.file->Seek(target, 0);
    m.current = at;
    hs.position = at;
    return at;
}

int64_t RyFileDat::Tell()
{
    if (m_slot < 0)
        return -1;
    const RyDatMemberSlot& m = m_device->m_members[m_slot];
    return m.compression == 2 ? int64_t(m_delivered) : m.current - m.start;
}

int64_t RyFileDat::GetSize()
{
    if (m_slot < 0)
        return 0;
    const RyDatMemberSlot& m = m_device->m_members[m_slot];
    return m.compression ? m.fullSize : m.storedSize;
}
