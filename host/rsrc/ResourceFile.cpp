/*
 * Reads and writes resource file images and keeps a process-wide chain of opened ones.
 * ResourceFile::Parse flattens an image's map into a list in map order, which the lookups scan
 * from the front; ResourceWriter collects the same records, and Build lays them out as an image
 * that Parse reads back. Opening goes from path to bytes to Parse to AddResourceFile, which
 * numbers the file and makes it current. The chain functions share one Chain object, and resources
 * they hand out share ownership of their file, so closing it does not invalidate them.
 */
#include "host/rsrc/ResourceFile.h"

#include "host/fs/Process.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>

namespace host::rsrc {
namespace {

constexpr uint64_t kHeaderSize = 16;
constexpr uint64_t kMapHeaderSize = 28;  // header copy, next map, file ref, attributes, two offsets
constexpr uint64_t kTypeEntrySize = 8;
constexpr uint64_t kRefEntrySize = 12;

// Bytes are widened before shifting, since a uint8_t promotes to int and a top byte of 0x80 or
// more would not fit. The loaders do not check bounds, so callers must do that first.
uint32_t Load32(const std::vector<uint8_t>& b, uint64_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
           uint32_t(b[at + 3]);
}
uint16_t Load16(const std::vector<uint8_t>& b, uint64_t at)
{
    return uint16_t((b[at] << 8) | b[at + 1]);
}
uint32_t Load24(const std::vector<uint8_t>& b, uint64_t at)
{
    return (uint32_t(b[at]) << 16) | (uint32_t(b[at + 1]) << 8) | uint32_t(b[at + 2]);
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v >> 24));
    b.push_back(uint8_t(v >> 16));
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void Put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}
void Set16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

// Subtracting after the first test keeps limit - start from wrapping below zero, and no sum is
// formed that could overflow. With limit 12, start 10 and length 2 pass, length 3 fails, and start
// 12 with length 0 passes.
bool InRange(uint64_t start, uint64_t length, uint64_t limit)
{
    return start <= limit && length <= limit - start;
}

} // namespace

std::unique_ptr<ResourceFile> ResourceFile::Parse(const std::vector<uint8_t>& b, int* error)
{
    auto fail = [&](int code) -> std::unique_ptr<ResourceFile> {
        if (error)
            *error = code;
        return nullptr;
    };
    const uint64_t size = b.size();
    if (size < kHeaderSize)
        return fail(kMapReadError);
    const uint64_t dataOffset = Load32(b, 0);
    const uint64_t mapOffset = Load32(b, 4);
    const uint64_t dataLength = Load32(b, 8);
    const uint64_t mapLength = Load32(b, 12);
    // The minimum map length makes the reads at map offsets 24 and 26 below valid without a
    // further check.
    if (!InRange(dataOffset, dataLength, size) || !InRange(mapOffset, mapLength, size) ||
        mapLength < kMapHeaderSize)
        return fail(kMapReadError);

    const uint64_t mapEnd = mapOffset + mapLength;
    // Offsets in the map have different bases: these two count from the map's start, a type's
    // reference list counts from the type list, and a name counts from the name list.
    const uint64_t typeList = mapOffset + Load16(b, mapOffset + 24);
    const uint64_t nameList = mapOffset + Load16(b, mapOffset + 26);
    if (typeList + 2 > mapEnd || nameList > mapEnd)
        return fail(kMapReadError);

    auto file = std::unique_ptr<ResourceFile>(new ResourceFile);
    // The count fields hold "number minus one"; 0xFFFF in the type count means none.
    const uint16_t rawTypes = Load16(b, typeList);
    const uint64_t typeCount = rawTypes == 0xFFFF ? 0 : uint64_t(rawTypes) + 1;
    if (!InRange(typeList + 2, typeCount * kTypeEntrySize, mapEnd))
        return fail(kMapReadError);

    for (uint64_t t = 0; t < typeCount; ++t) {
        const uint64_t entry = typeList + 2 + t * kTypeEntrySize;
        const ResType type = Load32(b, entry);
        // Unlike the type count, this one has no value for none: a stored 0 means one resource and
        // 0xFFFF means 65536.
        const uint64_t refCount = uint64_t(Load16(b, entry + 4)) + 1;
        const uint64_t refList = typeList + Load16(b, entry + 6);
        if (!InRange(refList, refCount * kRefEntrySize, mapEnd))
            return fail(kMapReadError);
        for (uint64_t r = 0; r < refCount; ++r) {
            const uint64_t ref = refList + r * kRefEntrySize;
            Resource res;
            res.type = type;
            // A 12-byte reference holds the id (2), name offset (2), attributes (1), data offset
            // (3) and four bytes that are not read here. The cast makes ids signed, so 0xFFFE
            // becomes -2.
            res.id = int16_t(Load16(b, ref));
            const uint16_t nameOffset = Load16(b, ref + 2);
            res.attributes = b[ref + 4];
            const uint64_t dataAt = dataOffset + Load24(b, ref + 5);
            if (nameOffset != 0xFFFF) {
                const uint64_t nameAt = nameList + nameOffset;
                // nameAt is tested first because b[nameAt], the name's length byte, is read in the
                // second test.
                if (nameAt >= mapEnd || !InRange(nameAt + 1, b[nameAt], mapEnd))
                    return fail(kMapReadError);
                res.name.assign(b.begin() + long(nameAt + 1), b.begin() + long(nameAt + 1 + b[nameAt]));
            }
            // The limit is the end of the data section, so a length that runs past it is refused
            // even if the image has more bytes.
            const uint64_t dataEnd = dataOffset + dataLength;
            if (!InRange(dataAt, 4, dataEnd))
                return fail(kMapReadError);
            const uint64_t length = Load32(b, dataAt);
            if (!InRange(dataAt + 4, length, dataEnd))
                return fail(kMapReadError);
            res.data.assign(b.begin() + long(dataAt + 4), b.begin() + long(dataAt + 4 + length));
            file->resources_.push_back(std::move(res));
        }
    }
    if (error)
        *error = 0;
    return file;
}

std::unique_ptr<ResourceFile> ResourceFile::Load(const std::string& posixPath, int* error)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(posixPath, ec)) {
        if (error)
            *error = kFileNotFound;
        return nullptr;
    }
    std::ifstream in(posixPath, std::ios::binary);
    if (!in) {
        if (error)
            *error = kFileNotFound;
        return nullptr;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(bytes, error);
}

std::vector<ResType> ResourceFile::Types() const
{
    std::vector<ResType> types;
    for (const Resource& r : resources_)
        if (std::find(types.begin(), types.end(), r.type) == types.end())
            types.push_back(r.type);
    return types;
}

int ResourceFile::Count(ResType type) const
{
    return int(std::count_if(resources_.begin(), resources_.end(),
                             [&](const Resource& r) { return r.type == type; }));
}

const Resource* ResourceFile::GetIndexed(ResType type, int index) const
{
    if (index < 1)
        return nullptr;
    // The index drops on matching types alone, because && skips the decrement otherwise. For index
    // 2 the first match leaves 1 and the second leaves 0 and is returned.
    for (const Resource& r : resources_)
        if (r.type == type && --index == 0)
            return &r;
    return nullptr;
}

const Resource* ResourceFile::Get(ResType type, int16_t id) const
{
    for (const Resource& r : resources_)
        if (r.type == type && r.id == id)
            return &r;
    return nullptr;
}

const Resource* ResourceFile::GetNamed(ResType type, const std::string& name) const
{
    for (const Resource& r : resources_)
        if (r.type == type && r.name == name)
            return &r;
    return nullptr;
}

void ResourceWriter::Add(ResType type, int16_t id, std::vector<uint8_t> data, const std::string& name,
                         uint8_t attributes)
{
    Resource res{type, id, attributes, name.substr(0, 255), std::move(data)};
    for (Resource& r : resources_)
        if (r.type == type && r.id == id) {
            // Replacing in place keeps the resource's earlier position, and so its index within
            // the type.
            r = std::move(res);
            return;
        }
    resources_.push_back(std::move(res));
}

// Fills the sections side by side and joins them at the end. Offsets are narrowed while the
// sections grow, and the size checks afterwards return an empty vector when a section is too big
// for its fields, so truncated offsets do not leave this method.
std::vector<uint8_t> ResourceWriter::Build() const
{
    // Group by type, keeping first-seen order.
    std::vector<ResType> types;
    for (const Resource& r : resources_)
        if (std::find(types.begin(), types.end(), r.type) == types.end())
            types.push_back(r.type);

    std::vector<uint8_t> data;
    std::vector<uint8_t> names;
    std::vector<uint8_t> refs;
    std::vector<uint8_t> typeEntries;
    const size_t typeListBytes = 2 + types.size() * kTypeEntrySize;
    for (ResType type : types) {
        uint16_t count = 0;
        const size_t refStart = refs.size();
        for (const Resource& r : resources_) {
            if (r.type != type)
                continue;
            ++count;
            Put16(refs, uint16_t(r.id));
            if (r.name.empty()) {
                Put16(refs, 0xFFFF);
            } else {
                Put16(refs, uint16_t(names.size()));
                names.push_back(uint8_t(r.name.size()));
                names.insert(names.end(), r.name.begin(), r.name.end());
            }
            const uint32_t at = uint32_t(data.size());
            refs.push_back(r.attributes);
            refs.push_back(uint8_t(at >> 16));
            refs.push_back(uint8_t(at >> 8));
            refs.push_back(uint8_t(at));
            Put32(refs, 0);
            Put32(data, uint32_t(r.data.size()));
            data.insert(data.end(), r.data.begin(), r.data.end());
        }
        Put32(typeEntries, type);
        Put16(typeEntries, uint16_t(count - 1));
        // The offset counts from the type list. With two types of two and one resources,
        // typeListBytes is 2 + 2 * 8 = 18; the first list is at 18 and the second at 18 + 24 = 42.
        Put16(typeEntries, uint16_t(typeListBytes + refStart));
    }

    // The format's fields: 24-bit data offsets, 16-bit map offsets and counts.
    if (data.size() > 0xFFFFFF || kMapHeaderSize + 2 + typeEntries.size() + refs.size() > 0xFFFF ||
        names.size() > 0xFFFF)
        return {};
    for (ResType type : types)
        if (std::count_if(resources_.begin(), resources_.end(), [&](const Resource& r) { return r.type == type; }) >
            0x10000)
            return {};

    std::vector<uint8_t> map(kMapHeaderSize, 0);
    Put16(map, types.empty() ? 0xFFFF : uint16_t(types.size() - 1));
    map.insert(map.end(), typeEntries.begin(), typeEntries.end());
    map.insert(map.end(), refs.begin(), refs.end());
    const size_t nameListOffset = map.size();
    map.insert(map.end(), names.begin(), names.end());
    Set16(map, 24, uint16_t(kMapHeaderSize));
    Set16(map, 26, uint16_t(nameListOffset));

    // Data conventionally starts at 256, after a reserved area.
    const uint32_t dataOffset = 256;
    const uint32_t mapOffset = dataOffset + uint32_t(data.size());
    std::vector<uint8_t> out(dataOffset, 0);
    Set32(out, 0, dataOffset);
    Set32(out, 4, mapOffset);
    Set32(out, 8, uint32_t(data.size()));
    Set32(out, 12, uint32_t(map.size()));
    // The copy has to wait until the four header fields are set, and must precede appending the
    // map.
    std::copy(out.begin(), out.begin() + 16, map.begin());
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), map.begin(), map.end());
    return out;
}

bool ResourceWriter::WriteTo(const std::string& posixPath) const
{
    const std::vector<uint8_t> bytes = Build();
    // The smallest image is the 256-byte front area plus a 30-byte map, so empty means the
    // resources did not fit. Testing before the stream opens keeps an existing file from being
    // truncated then.
    if (bytes.empty())
        return false;
    std::ofstream out(posixPath, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

std::vector<uint8_t> MakePString(const std::string& text)
{
    const size_t n = std::min<size_t>(text.size(), 255);
    std::vector<uint8_t> out(n + 1);
    out[0] = uint8_t(n);
    std::copy_n(text.data(), n, out.data() + 1);
    return out;
}

std::vector<uint8_t> MakeStringList(const std::vector<std::string>& strings)
{
    std::vector<uint8_t> out;
    Put16(out, uint16_t(strings.size()));
    for (const std::string& s : strings) {
        const std::vector<uint8_t> p = MakePString(s);
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Items have no index table, so the walk hops from length byte to length byte. In 00 02 01 'a' 02
// 'b' 'c', item 2 is found by stepping from offset 2 to 4.
std::string StringListItem(const std::vector<uint8_t>& data, int index)
{
    if (data.size() < 2 || index < 1 || index > Load16(data, 0))
        return {};
    size_t at = 2;
    for (int i = 1; at < data.size(); ++i) {
        const size_t n = data[at];
        if (at + 1 + n > data.size())
            return {};
        if (i == index)
            return std::string(data.begin() + long(at + 1), data.begin() + long(at + 1 + n));
        at += 1 + n;
    }
    return {};
}

// ---- the resource chain ----

namespace {

struct OpenFile {
    int refNum;
    std::shared_ptr<ResourceFile> file;
};

// State shared by the chain functions below. A current or mainRef of 0 means none, which works
// because numbering starts at 1.
struct Chain {
    std::vector<OpenFile> files;  // in opening order; searched from the current one back
    int current = 0;
    int next = 1;
    std::string mainFolder;
    int mainRef = 0;
};

Chain& TheChain()
{
    static Chain chain;
    return chain;
}

// Files from the current one towards the first opened.
std::vector<const OpenFile*> SearchOrder()
{
    // The pointers refer into c.files and go stale once a file is added or removed. With files 1,
    // 2, 3 and current 2 the order is 2, 1; with no current file it is empty.
    Chain& c = TheChain();
    std::vector<const OpenFile*> order;
    bool started = false;
    for (auto it = c.files.rbegin(); it != c.files.rend(); ++it) {
        if (it->refNum == c.current)
            started = true;
        if (started)
            order.push_back(&*it);
    }
    return order;
}

// Uses shared_ptr's aliasing constructor: the result points at r but owns the whole file. No
// resource is copied, and the parsed file stays in memory until the last such pointer is gone.
std::shared_ptr<const Resource> Share(const OpenFile& f, const Resource* r)
{
    if (!r)
        return nullptr;
    return std::shared_ptr<const Resource>(f.file, r);
}

std::string ProgramPath()
{
    return host::fs::ProcessExecutablePath();
}

} // namespace

int AddResourceFile(std::unique_ptr<ResourceFile> file)
{
    Chain& c = TheChain();
    const int ref = c.next++;
    // Numbers stay within 1 to 0x7FFF, which keeps them apart from 0 for none and from the
    // negative errors.
    if (c.next > 0x7FFF)
        c.next = 1;
    c.files.push_back({ref, std::shared_ptr<ResourceFile>(std::move(file))});
    c.current = ref;
    return ref;
}

int OpenResourceFile(const std::string& posixPath)
{
    int error = 0;
    auto file = ResourceFile::Load(posixPath, &error);
    if (!file)
        return error ? error : kMapReadError;
    return AddResourceFile(std::move(file));
}

int CloseResourceFile(int refNum)
{
    Chain& c = TheChain();
    auto it = std::find_if(c.files.begin(), c.files.end(), [&](const OpenFile& f) { return f.refNum == refNum; });
    if (it == c.files.end())
        return kBadRefNum;
    const bool wasCurrent = c.current == refNum;
    c.files.erase(it);
    // Clearing mainRef lets OpenMainBundleResourceMap open the file again instead of returning a
    // closed number.
    if (c.mainRef == refNum)
        c.mainRef = 0;
    // The most recently opened remaining file takes over, not the closed one's neighbour: closing
    // 1 of 1, 2, 3 while it is current makes 3 current.
    if (wasCurrent)
        c.current = c.files.empty() ? 0 : c.files.back().refNum;
    return 0;
}

int CurrentResourceFile()
{
    return TheChain().current;
}

int UseResourceFile(int refNum)
{
    Chain& c = TheChain();
    for (const OpenFile& f : c.files)
        if (f.refNum == refNum) {
            c.current = refNum;
            return 0;
        }
    return kBadRefNum;
}

// Also finds files that the current search order leaves out. The raw pointer does not own the file
// and must not be used after it is closed.
const ResourceFile* GetResourceFile(int refNum)
{
    for (const OpenFile& f : TheChain().files)
        if (f.refNum == refNum)
            return f.file.get();
    return nullptr;
}

std::shared_ptr<const Resource> GetResource(ResType type, int16_t id)
{
    for (const OpenFile* f : SearchOrder())
        if (const Resource* r = f->file->Get(type, id))
            return Share(*f, r);
    return nullptr;
}

int CountResources(ResType type)
{
    int n = 0;
    for (const OpenFile* f : SearchOrder())
        n += f->file->Count(type);
    return n;
}

std::shared_ptr<const Resource> GetIndResource(ResType type, int index)
{
    if (index < 1)
        return nullptr;
    for (const OpenFile* f : SearchOrder()) {
        const int n = f->file->Count(type);
        if (index <= n)
            return Share(*f, f->file->GetIndexed(type, index));
        // The remainder is an index into the older files: if the current file holds 4 and the next
        // one 3, index 6 becomes 2 there.
        index -= n;
    }
    return nullptr;
}

std::shared_ptr<const Resource> Get1Resource(ResType type, int16_t id)
{
    Chain& c = TheChain();
    for (const OpenFile& f : c.files)
        if (f.refNum == c.current)
            return Share(f, f.file->Get(type, id));
    return nullptr;
}

std::string GetIndString(int16_t listId, int index)
{
    auto r = GetResource(MakeType("STR#"), listId);
    return r ? StringListItem(r->data, index) : std::string();
}

void SetMainBundleResourcesFolder(const std::string& posixFolder)
{
    TheChain().mainFolder = posixFolder;
}

int OpenMainBundleResourceMap()
{
    Chain& c = TheChain();
    // An already open map is returned as it is and is not made current.
    if (c.mainRef > 0)
        return c.mainRef;
    namespace fs = std::filesystem;
    fs::path folder = c.mainFolder;
    const fs::path program = ProgramPath();
    std::error_code ec;
    if (folder.empty()) {
        const fs::path bundle = host::fs::ProcessBundlePath();
        folder = fs::is_directory(bundle / "Contents" / "Resources", ec) ? bundle / "Contents" / "Resources" : bundle;
    }
    fs::path chosen;
    if (!program.empty()) {
        fs::path named = folder / (program.filename().string() + ".rsrc");
        if (fs::is_regular_file(named, ec))
            chosen = named;
    }
    if (chosen.empty()) {
        std::vector<fs::path> found;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".rsrc" && it->is_regular_file(ec))
                found.push_back(it->path());
        // Directory iteration order is unspecified, so sorting makes the fallback choice
        // repeatable.
        std::sort(found.begin(), found.end());
        if (found.empty())
            return kFileNotFound;
        chosen = found.front();
    }
    // Opening makes the new file current, so the earlier number has to be saved first.
    const int previous = c.current;
    const int ref = OpenResourceFile(chosen.string());
    if (ref > 0) {
        c.mainRef = ref;
        // Opening the bundle's map does not change the current file once one exists.
        if (previous != 0)
            c.current = previous;
    }
    return ref;
}

// The fresh Chain also drops the set folder and restarts numbering at 1. Resources still held
// through shared pointers stay valid.
void ResetResourceChain()
{
    TheChain() = Chain{};
}

} // namespace host::rsrc
