/*
 * Keeps compiled vertex and pixel shader code on disk, in files named by level and key hash, and
 * restores shader objects from them. A load prefers a prebuilt file to one in the writable folder,
 * parses its uniform list, code and key, then derives the object's flags from the code's constant
 * tables. A save writes the same layout to the writable folder, so the serialiser and the parser
 * must change together. The first load that gets its folder names also checks the version file,
 * and a mismatch empties the writable folder. Compiler profiles and flags for each level are
 * chosen here too.
 */
#include "ry2api/shaderbuilder/d3d/ryshadercache_pc.h"

#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/shaderbuilder/ShaderObjectKey.h"

#include "Pellum/CHObject.h"
#include "Pellum/FileHandle.h"
#include "Pellum/Win32FileSystem.h"
#include "Tevra/Source/Direct3D/TvrD3DXConstantTable.h"

#include <cstdio>
#include <cstring>
#include <string>

// Non-zero makes RyShaderPixelProfile answer ps_2_0 whatever the level.
uint8_t ryPixelProfileOverride = 0;
uint8_t ryQuietFileErrors = 0;

namespace {

// Cache files are a few kilobytes; anything far larger is not one of ours.
constexpr int64_t kMaxCacheFile = 16 * 1024 * 1024;

// Lets the version check run once, at the first load that has its folders, until
// RyShaderCacheVersionReset clears it.
bool g_versionChecked = false;

// '\' joins names below a Windows-style folder, ':' below a volume path.
char Separator(const char* folder) { return std::strchr(folder, ':') ? ':' : '\\'; }
std::string Join(const char* folder, const std::string& name) { return std::string(folder) + Separator(folder) + name; }

uint32_t Load32(const uint8_t* p)
{
    // Low byte first, whatever the machine's byte order, and without needing p to be aligned: 01
    // 02 00 00 reads as 0x201.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Cursor over the file's bytes. at stays within size, so the remainder size - at cannot wrap, and
// a failed Take leaves the position as it was.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool Take(size_t n, const uint8_t** p)
    {
        // Compared with the remainder because at + n could overflow for a huge length read from
        // the file.
        if (n > size - at)
            return false;
        *p = data + at;
        at += n;
        return true;
    }
    bool U32(uint32_t* v)
    {
        const uint8_t* p;
        if (!Take(4, &p))
            return false;
        *v = Load32(p);
        return true;
    }
    bool Code(std::vector<uint8_t>* out)
    {
        uint32_t n;
        if (!U32(&n))
            return false;
        // Length zero means this stage has no code. It succeeds with out left as it is, and must
        // return before p[n - 1] is looked at.
        if (n == 0)
            return true;
        const uint8_t* p;
        // The text must end in its zero byte.
        if (!Take(n, &p) || p[n - 1] != 0)
            return false;
        if (out)
            out->assign(p, p + n);
        return true;
    }
};

// Whether a file exists: opened read-only and closed again.
bool Exists(const char* path)
{
    // Share mode 0 asks for sole use of the file, so the handle has to be closed before ReadWhole
    // opens the same path.
    HANDLE h = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

bool ReadWhole(const char* path, std::vector<uint8_t>* out)
{
    RyFile* f = RyFileOpenObj(path, 0);
    if (!f)
        return false;
    const int64_t size = f->GetSize();
    // Tested before the resize, so an absurd size causes no huge allocation and the cast to 32
    // bits loses nothing.
    bool ok = size >= 0 && size <= kMaxCacheFile;
    if (ok) {
        out->resize(size_t(size));
        ok = size == 0 || f->ReadAll(out->data(), uint32_t(size));
    }
    delete f; // frees its slot in the file table as well as the handle
    return ok;
}

bool WriteWhole(const char* path, const std::vector<uint8_t>& bytes)
{
    RyFile* f = RyFileOpenObj(path, 1);
    if (!f)
        return false;
    // A short write counts as a failure.
    const bool ok = bytes.empty() || f->Write(bytes.data(), int32_t(bytes.size())) == int32_t(bytes.size());
    delete f; // frees its slot in the file table as well as the handle
    return ok;
}

void MakeFolders(const char* folder)
{
    // Each level in turn: the user folder exists, the ones below may not.
    const std::string path = folder;
    const char sep = Separator(folder);
    // For "a:b:c" this creates "a", "a:b" and "a:b:c". A prefix that ends in a separator is passed
    // over, and a folder that already exists just makes its call fail, which is ignored.
    for (size_t i = 1; i <= path.size(); ++i)
        if ((i == path.size() || path[i] == sep) && path[i - 1] != sep)
            CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
}

} // namespace

const char* RyShaderVertexProfile(int32_t level)
{
    if (level <= 3)
        return "vs_2_0";
    if (level <= 5)
        return "vs_2_a";
    return "vs_3_0";
}

const char* RyShaderPixelProfile(int32_t level)
{
    if (ryPixelProfileOverride)
        return "ps_2_0";
    switch (level) {
    case 2:
        return "ps_1_4";
    case 3:
        return "ps_2_0";
    case 4:
        return "ps_2_a";
    case 5:
        return "ps_2_b";
    default:
        return level < 2 ? "ps_1_4" : "ps_3_0";
    }
}

uint32_t RyShaderCompileFlags(int32_t level) { return level <= 2 ? 0x10200u : 0x200u; }

bool RyShaderCacheFolders(char writable[1024], char prebuilt[1024], int32_t level)
{
    char base[1024];
    RyUserDataPath(base);
    // Both results are valid empty strings on the early ways out.
    writable[0] = prebuilt[0] = 0;
    if (!base[0])
        return false;
    // The user folder comes as a volume path on this system: its separator is
    // ':', and the folder names below it take the same.
    std::string b = base;
    const char sep = Separator(b.c_str());
    for (char& c : b)
        if (c == '\\')
            c = sep;
    // The names are appended directly, so the user path has to end in its separator.
    const std::string w = b + "CachedShaders";
    const std::string p = b + "MacShaders" + sep + "SM" + (level == 2 ? "2" : "3");
    // Testing the prebuilt path covers both: it adds 14 characters to the base, the writable one
    // 13.
    if (p.size() >= 1024)
        return false;
    std::memcpy(writable, w.c_str(), w.size() + 1);
    std::memcpy(prebuilt, p.c_str(), p.size() + 1);
    return true;
}

void RyShaderCacheFileName(char* out, size_t size, const char* folder, int32_t level, uint32_t keyHash)
{
    // Without vendor extensions the lowest bit of the hash is dropped, so 0x10 and 0x11 both give
    // 00000008 in the name. The full key stored in the file then tells such objects apart.
    const uint32_t key = RyEngineSettings.allowVendorExtensions ? keyHash : keyHash >> 1;
    std::snprintf(out, size, "%s%c%d%08x.DAT", folder, Separator(folder), level, key);
}

void RyShaderCacheVersionReset() { g_versionChecked = false; }

bool RyShaderCacheVersionValid(const uint8_t* data, size_t size)
{
    // Four bytes of format number and sixteen of build stamp make the 20. The size test comes
    // first so that a short file is not read past its end.
    return data && size >= 20 && Load32(data) == RY_SHADER_CACHE_FORMAT &&
           std::memcmp(data + 4, ryShaderBuildStamp, 16) == 0;
}

bool RyShaderCacheVersionCheck(const char* folder)
{
    const std::string version = Join(folder, "VERSION.DAT");
    std::vector<uint8_t> bytes;
    if (ReadWhole(version.c_str(), &bytes) && RyShaderCacheVersionValid(bytes.data(), bytes.size()))
        return true;

    WIN32_FIND_DATAA found;
    // The listing splits its pattern at the last '\\' whatever the folder's style.
    const std::string pattern = std::string(folder) + "\\*";
    HANDLE find = FindFirstFileA(pattern.c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        // The names are collected first and deleted after FindClose, so the folder does not change
        // while it is being listed. An outdated VERSION.DAT matches the filter and goes too.
        std::vector<std::string> names;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && std::strstr(found.cFileName, ".DAT"))
                names.emplace_back(found.cFileName);
        } while (FindNextFileA(find, &found));
        FindClose(find);
        for (const std::string& name : names)
            DeleteFileA(Join(folder, name).c_str());
    }
    // The folder may not exist yet, and the version file cannot be written without it.
    MakeFolders(folder);
    std::vector<uint8_t> out;
    out.reserve(20);
    Put32(out, RY_SHADER_CACHE_FORMAT);
    out.insert(out.end(), ryShaderBuildStamp, ryShaderBuildStamp + 16);
    WriteWhole(version.c_str(), out);
    // False reports that the old contents were not valid, even though the folder has just been set
    // up again.
    return false;
}

void RyShaderObjectResetSlots(RyShaderObjectPC* object)
{
    object->usedUniforms = nullptr;
    for (int32_t k = 0; k < RY_UNIFORM_COUNT; ++k)
        RySlotReset(object->slots[k], uint32_t(k));
}

// Reads 12-byte uniform records up to the mark 0xFFFFFFFF, then level, reserved, both code blocks
// and the key. The caller must have filled object->key, since the file is compared with it. Any
// failure after the argument check resets the slots and empties the code vectors, so no half-read
// object remains.
bool RyShaderCacheParse(const uint8_t* data, size_t size, RyShaderObjectPC* object, std::vector<uint8_t>* vertexCode,
                        std::vector<uint8_t>* pixelCode)
{
    if (!object || (!data && size))
        return false;
    RyShaderObjectResetSlots(object);
    Reader r{data, size};
    bool seen[RY_UNIFORM_COUNT] = {};
    RyShaderUniformSlot* tail = nullptr;
    auto fail = [&] {
        RyShaderObjectResetSlots(object);
        if (vertexCode)
            vertexCode->clear();
        if (pixelCode)
            pixelCode->clear();
        return false;
    };
    for (;;) {
        uint32_t index;
        if (!r.U32(&index))
            return fail();
        if (index == 0xFFFFFFFFu)
            break;
        // A slot out of range, or listed twice (which would loop the list), is not ours.
        if (index >= uint32_t(RY_UNIFORM_COUNT) || seen[index])
            return fail();
        seen[index] = true;
        const uint8_t* p;
        if (!r.Take(8, &p))
            return fail();
        RyShaderUniformSlot& s = object->slots[index];
        // The two bytes after reg are padding, which the serialiser writes as zero and this skips.
        s.reg = int16_t(uint16_t(p[0] | p[1] << 8));
        s.packed = Load32(p + 4);
        // The packed word holds the uniform id as well, and the two must agree.
        if (RySlotUniformId(s) != index)
            return fail();
        s.next = nullptr;
        if (tail)
            tail->next = &s;
        else
            object->usedUniforms = &s;
        // Appending at the tail keeps the list in file order.
        tail = &s;
    }
    uint32_t level, reserved;
    if (!r.U32(&level) || !r.U32(&reserved))
        return fail();
    if (!r.Code(vertexCode) || !r.Code(pixelCode))
        return fail();
    const uint8_t* key;
    // Bytes left over after the key reject the file. Comparing the whole key turns two objects
    // with the same hash into a miss instead of the wrong shader.
    if (!r.Take(RY_SHADER_KEY_BYTES, &key) || r.at != size || std::memcmp(key, object->key, RY_SHADER_KEY_BYTES) != 0)
        return fail();
    object->objectLevel = int32_t(level);
    object->reserved = int32_t(reserved);
    return true;
}

std::vector<uint8_t> RyShaderCacheSerialise(const RyShaderObjectPC* object, const uint8_t* vertexCode,
                                            uint32_t vertexSize, const uint8_t* pixelCode, uint32_t pixelSize)
{
    std::vector<uint8_t> out;
    // A list cannot be longer than the slot array, so the guard ends the walk even if the links
    // form a loop.
    int guard = 0;
    for (const RyShaderUniformSlot* s = object->usedUniforms; s && guard < RY_UNIFORM_COUNT; s = s->next, ++guard) {
        // The distance from the start of the array is the slot index, which holds because the list
        // links slots of this same object.
        Put32(out, uint32_t(s - object->slots));
        Put16(out, uint16_t(s->reg));
        Put16(out, 0);
        Put32(out, s->packed);
    }
    Put32(out, 0xFFFFFFFFu);
    Put32(out, uint32_t(object->objectLevel));
    Put32(out, uint32_t(object->reserved));
    // Null code is written as length zero, which the parser accepts as a stage without code.
    Put32(out, vertexCode ? vertexSize : 0);
    if (vertexCode)
        out.insert(out.end(), vertexCode, vertexCode + vertexSize);
    Put32(out, pixelCode ? pixelSize : 0);
    if (pixelCode)
        out.insert(out.end(), pixelCode, pixelCode + pixelSize);
    out.insert(out.end(), object->key, object->key + RY_SHADER_KEY_BYTES);
    return out;
}

bool RyShaderCacheLoad(RyShaderObjectPC* object, std::vector<uint8_t>* vertexCode, std::vector<uint8_t>* pixelCode,
                       int32_t level)
{
    // A zero hash counts as no key and misses without touching the disk.
    if (!object || object->keyHash == 0)
        return false;
    const uint8_t quiet = ryQuietFileErrors;
    // Probing for files that may be missing is normal here. The caller's value is put back on the
    // way out, hit or miss.
    ryQuietFileErrors = 1;
    char writable[1024], prebuilt[1024];
    bool hit = false;
    if (RyShaderCacheFolders(writable, prebuilt, level)) {
        if (!g_versionChecked) {
            // Set before the check, so a check that returns false is not repeated at each load.
            g_versionChecked = true;
            RyShaderCacheVersionCheck(writable);
        }
        char path[1100];
        RyShaderCacheFileName(path, sizeof path, prebuilt, level, object->keyHash);
        // A prebuilt file, when present, is the one used, whatever the writable folder holds.
        if (!Exists(path))
            RyShaderCacheFileName(path, sizeof path, writable, level, object->keyHash);
        std::vector<uint8_t> bytes;
        if (Exists(path) && ReadWhole(path, &bytes))
            hit = RyShaderCacheParse(bytes.data(), bytes.size(), object, vertexCode, pixelCode);
    }
    if (hit) {
        // The flags are not stored in the file, so they are worked out again from the code. A
        // stage without code leaves its table null, and only tables that were created are
        // released.
        Tevra::ID3DXConstantTable* tables[2] = {};
        const std::vector<uint8_t>* codes[2] = {vertexCode, pixelCode};
        for (int i = 0; i < 2; ++i)
            if (codes[i] && !codes[i]->empty())
                Tevra::D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(codes[i]->data()), &tables[i]);
        RyShaderObjectFlagsFromConstants(&object->flags, tables[0], tables[1]);
        for (Tevra::ID3DXConstantTable* t : tables)
            if (t)
                t->Release();
    }
    ryQuietFileErrors = quiet;
    return hit;
}

void RyShaderCacheSave(const RyShaderObjectPC* object, const uint8_t* vertexCode, uint32_t vertexSize,
                       const uint8_t* pixelCode, uint32_t pixelSize, int32_t level)
{
    if (!object)
        return;
    char writable[1024], prebuilt[1024];
    if (!RyShaderCacheFolders(writable, prebuilt, level))
        return;
    // A save may come before any load has set up the folder.
    MakeFolders(writable);
    char path[1100];
    RyShaderCacheFileName(path, sizeof path, writable, level, object->keyHash);
    WriteWhole(path, RyShaderCacheSerialise(object, vertexCode, vertexSize, pixelCode, pixelSize));
}
