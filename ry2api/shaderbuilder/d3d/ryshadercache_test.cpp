// The shader cache: profiles, folders and file names, the version file, and
// cache files written, read back and refused when malformed.

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/shaderbuilder/ShaderObjectKey.h"
#include "ry2api/shaderbuilder/d3d/ryshadercache_pc.h"

#include "Pellum/GamePath.h"
#include "Pellum/Win32FileSystem.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The user folders are looked up once per process: point them at a
// temporary home before anything asks; it goes when the process ends.
const std::filesystem::path& UserHome()
{
    // folder is declared before home because home's initialiser reads folder.path(). Local statics
    // are built on the first call and destroyed in reverse order at exit, so the directory
    // outlasts the tests.
    static const ry::test::TempDir folder;
    static const std::filesystem::path home = [] {
        const std::filesystem::path& p = folder.path();
        std::filesystem::create_directories(p / "data");
        std::filesystem::create_directories(p / "config");
        std::filesystem::create_directories(p / "Documents");
        setenv("HOME", p.c_str(), 1);
        setenv("XDG_DATA_HOME", (p / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (p / "config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (p / "Documents").c_str(), 1);
        return p;
    }();
    return home;
}
// The comma expression calls UserHome() for its side effect while the file's globals are
// initialised, so the variables are in place before a test body runs.
const bool kHomeSet = (UserHome(), true);

// Builds an object whose key record follows from the hash, so two objects made with the same hash
// have equal records and one can read what the other wrote. The cast keeps the low byte: hash 5
// gives 5, 12, 19 and so on.
void FreshObject(RyShaderObjectPC* o, uint32_t hash)
{
    std::memset(static_cast<void*>(o), 0, sizeof *o);
    o->id = 1;
    o->keyHash = hash;
    o->objectLevel = 6;
    // Has to follow the memset: a zeroed slot would name register 0, while an unbound slot holds
    // reg -1.
    RyShaderObjectResetSlots(o);
    for (size_t i = 0; i < sizeof o->key; ++i)
        o->key[i] = uint8_t(i * 7 + hash);
}

// Binds slots (index, reg) in list order.
void Bind(RyShaderObjectPC* o, std::initializer_list<std::pair<int, int>> slots)
{
    // tail is null for the first entry, which therefore goes into usedUniforms; later ones hang on
    // the previous slot's next. The object must come from FreshObject, since the last slot's next
    // is left as it was, and an index listed twice would link a slot to itself or back into the
    // list.
    RyShaderUniformSlot* tail = nullptr;
    for (auto [index, reg] : slots) {
        RyShaderUniformSlot& s = o->slots[index];
        s.reg = int16_t(reg);
        s.packed = RySlotPack(1, 1, uint32_t(index), RY_UNIFORM_KIND_VECTOR, RY_UNIFORM_STAGE_PIXEL);
        (tail ? tail->next : o->usedUniforms) = &s;
        tail = &s;
    }
}

std::string HostPath(const char* gamePath)
{
    std::string posix;
    Pellum::ResolveGamePath(CString(gamePath, -1, kCFStringEncodingUTF8), posix);
    return posix;
}

TEST(ShaderCache, ProfilesAndFlagsByLevel)
{
    struct Case {
        int level;
        const char *vs, *ps;
        uint32_t flags;
    } cases[] = {{2, "vs_2_0", "ps_1_4", 0x10200}, {3, "vs_2_0", "ps_2_0", 0x200}, {4, "vs_2_a", "ps_2_a", 0x200},
                 {5, "vs_2_a", "ps_2_b", 0x200},   {6, "vs_3_0", "ps_3_0", 0x200}};
    // The override is process-wide, so it is cleared before the table is checked and again at the
    // end. While it is set, level 2 goes up from ps_1_4 and level 6 down from ps_3_0 to the same
    // ps_2_0.
    ryPixelProfileOverride = 0;
    for (const Case& c : cases) {
        EXPECT_STREQ(RyShaderVertexProfile(c.level), c.vs);
        EXPECT_STREQ(RyShaderPixelProfile(c.level), c.ps);
        EXPECT_EQ(RyShaderCompileFlags(c.level), c.flags);
    }
    ryPixelProfileOverride = 1;
    EXPECT_STREQ(RyShaderPixelProfile(2), "ps_2_0");
    EXPECT_STREQ(RyShaderPixelProfile(6), "ps_2_0");
    ryPixelProfileOverride = 0;
}

TEST(ShaderCache, FileNamesFollowTheVendorExtensionsSetting)
{
    char name[256];
    // With the setting off the hash is halved: 0x12345678 >> 1 is 0x091a2b3c, printed as eight
    // lower-case digits after the level digit 3.
    RyEngineSettings.allowVendorExtensions = 0;
    RyShaderCacheFileName(name, sizeof name, "F", 3, 0x12345678u);
    EXPECT_STREQ(name, "F\\3091a2b3c.DAT");
    RyEngineSettings.allowVendorExtensions = 1;
    RyShaderCacheFileName(name, sizeof name, "F", 3, 0x12345678u);
    EXPECT_STREQ(name, "F\\312345678.DAT");
    RyShaderCacheFileName(name, sizeof name, "F", 6, 0xABu);
    EXPECT_STREQ(name, "F\\6000000ab.DAT");
}

TEST(ShaderCache, PrebuiltFolderIsSM2AtLevel2AndSM3Above)
{
    char writable[1024], prebuilt[1024];
    for (int level = 2; level <= 6; ++level) {
        ASSERT_TRUE(RyShaderCacheFolders(writable, prebuilt, level));
        std::string p = prebuilt, w = writable;
        // The folders may come back with colons or backslashes between their parts, so both
        // strings are brought to one separator before their ends are compared.
        for (std::string* s : {&p, &w})
            for (char& c : *s)
                if (c == ':')
                    c = '\\';
        const std::string sm = level == 2 ? "Vendrel\\GameTitle\\MacShaders\\SM2" : "Vendrel\\GameTitle\\MacShaders\\SM3";
        // The substr below starts at size() - sm.size(), which would wrap around for a shorter
        // path and throw, so the test stops here first.
        ASSERT_GE(p.size(), sm.size());
        EXPECT_EQ(p.substr(p.size() - sm.size()), sm) << level;
        const std::string cached = "Vendrel\\GameTitle\\CachedShaders";
        ASSERT_GE(w.size(), cached.size());
        EXPECT_EQ(w.substr(w.size() - cached.size()), cached);
    }
}

TEST(ShaderCache, ThreeSlotsWriteThreeRecordsThenTheEndMark)
{
    RyShaderObjectPC o;
    FreshObject(&o, 5);
    // 24, 57, 18 is neither rising nor falling, so the checks below can tell list order from a
    // sorted one.
    Bind(&o, {{24, 3}, {57, 9}, {18, 12}});
    const uint8_t vs[] = {'v', 's', 0};
    const std::vector<uint8_t> bytes = RyShaderCacheSerialise(&o, vs, 3, nullptr, 0);
    // 36 bytes of records, 4 for the end mark, 8 for objectLevel and the reserved word, 4 + 3 for
    // the vertex code, 4 for a pixel size of 0 and 107 for the key record: 166 in all.
    ASSERT_EQ(bytes.size(), 3 * 12 + 4 + 8 + 4 + 3 + 4 + RY_SHADER_KEY_BYTES);
    auto u32 = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    EXPECT_EQ(u32(0), 24u);
    EXPECT_EQ(bytes[4], 3);
    EXPECT_EQ(u32(12), 57u);
    EXPECT_EQ(u32(24), 18u);
    EXPECT_EQ(u32(36), 0xFFFFFFFFu);
    EXPECT_EQ(u32(40), 6u); // objectLevel
    EXPECT_EQ(u32(48), 3u); // vertex size
    EXPECT_EQ(u32(55), 0u); // no pixel code

    RyShaderObjectPC back;
    FreshObject(&back, 5);
    std::vector<uint8_t> vcode, pcode;
    ASSERT_TRUE(RyShaderCacheParse(bytes.data(), bytes.size(), &back, &vcode, &pcode));
    EXPECT_EQ(vcode, std::vector<uint8_t>(vs, vs + 3));
    EXPECT_TRUE(pcode.empty());
    ASSERT_NE(back.usedUniforms, nullptr);
    EXPECT_EQ(back.usedUniforms, &back.slots[24]);
    EXPECT_EQ(back.slots[24].next, &back.slots[57]);
    EXPECT_EQ(back.slots[57].next, &back.slots[18]);
    EXPECT_EQ(back.slots[18].next, nullptr);
    EXPECT_EQ(back.slots[57].reg, 9);
    EXPECT_EQ(back.slots[1].reg, -1);
}

TEST(ShaderCache, MalformedFilesAreMisses)
{
    RyShaderObjectPC o;
    FreshObject(&o, 9);
    Bind(&o, {{3, 1}, {4, 2}});
    const uint8_t vs[] = {'a', 'b', 0};
    const uint8_t ps[] = {'c', 0};
    const std::vector<uint8_t> good = RyShaderCacheSerialise(&o, vs, 3, ps, 2);
    auto set32 = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
        return b;
    };
    // Offsets in good: records 0 to 23, end mark 24, objectLevel and reserved 28 to 35, vertex
    // size 36, vertex code 40 to 42, pixel size 43, pixel code 47 and 48, key record 49 to 155.
    const size_t vsizeAt = 2 * 12 + 4 + 8;
    std::vector<std::vector<uint8_t>> bad = {
        set32(good, 0, 149),                        // slot index out of range
        set32(good, 12, 3),                         // a slot listed twice
        set32(good, vsizeAt, 1000),                 // code beyond the file
        set32(good, vsizeAt, 0x80000000u),          // absurd size
        std::vector<uint8_t>(good.begin(), good.end() - 1), // short key record
        std::vector<uint8_t>(good.begin(), good.begin() + 10),
        {},
    };
    {
        std::vector<uint8_t> b = good;
        b[vsizeAt + 4 + 2] = 'x'; // the code does not end in its zero byte
        bad.push_back(b);
        b = good;
        b.back() ^= 1; // another description's key record: a hash collision
        bad.push_back(b);
        b = good;
        b[10] = 7; // the packed word names another uniform than its slot
        bad.push_back(b);
        b = good;
        b.push_back(0); // trailing bytes
        bad.push_back(b);
    }
    for (size_t i = 0; i < bad.size(); ++i) {
        RyShaderObjectPC back;
        FreshObject(&back, 9);
        std::vector<uint8_t> vcode, pcode;
        EXPECT_FALSE(RyShaderCacheParse(bad[i].data(), bad[i].size(), &back, &vcode, &pcode)) << i;
        // The cases with a bad code size hold two good records in front of it, so a null list
        // shows that slots bound before the failure are undone.
        EXPECT_EQ(back.usedUniforms, nullptr) << i;
        EXPECT_TRUE(vcode.empty()) << i;
    }
    RyShaderObjectPC back;
    FreshObject(&back, 9);
    // The unaltered bytes parse, which ties the refusals above to the alterations. Null vectors
    // mean the caller does not want the code.
    EXPECT_TRUE(RyShaderCacheParse(good.data(), good.size(), &back, nullptr, nullptr));
}

class ShaderCacheFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The version check is done once per run, so it is armed again for each test. The setting
        // is fixed as well, since an earlier test may have left either value.
        RyShaderCacheVersionReset();
        RyEngineSettings.allowVendorExtensions = 1;
        ASSERT_TRUE(RyShaderCacheFolders(writable_, prebuilt_, 3));
    }
    ry::test::FileLayerRoot root_;
    char writable_[1024];
    char prebuilt_[1024];
};

TEST_F(ShaderCacheFiles, SavedObjectLoadsBackAndWritesTheVersionFile)
{
    RyShaderObjectPC o;
    FreshObject(&o, 0x77);
    Bind(&o, {{10, 2}});
    const char vs[] = "!!ARBvp1.0\nEND\n";
    // The first lookup of a run checks the version file (and empties a stale folder).
    std::vector<uint8_t> none;
    EXPECT_FALSE(RyShaderCacheLoad(&o, &none, &none, 3));
    // sizeof vs counts the terminating zero, 16 bytes in all, and the parser requires that zero at
    // the end of a code block. The save comes after the lookup because a check that finds a stale
    // folder deletes its .DAT files.
    RyShaderCacheSave(&o, reinterpret_cast<const uint8_t*>(vs), sizeof vs, nullptr, 0, 3);

    RyShaderObjectPC back;
    FreshObject(&back, 0x77);
    std::vector<uint8_t> vcode, pcode;
    ASSERT_TRUE(RyShaderCacheLoad(&back, &vcode, &pcode, 3));
    EXPECT_STREQ(reinterpret_cast<const char*>(vcode.data()), vs);
    EXPECT_EQ(back.usedUniforms, &back.slots[10]);

    const std::string version = HostPath((std::string(writable_) + ":VERSION.DAT").c_str());
    const std::string bytes = ry::test::ReadFile(version);
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(uint8_t(bytes[0]), 50);
    EXPECT_EQ(std::memcmp(bytes.data() + 4, ryShaderBuildStamp, 16), 0);

    // Another level, or a hash of 0, is not found.
    FreshObject(&back, 0x77);
    EXPECT_FALSE(RyShaderCacheLoad(&back, &vcode, &pcode, 4));
    FreshObject(&back, 0);
    EXPECT_FALSE(RyShaderCacheLoad(&back, &vcode, &pcode, 3));
}

TEST_F(ShaderCacheFiles, SavesAndLoadsKeepNoFileOpen)
{
    const char vs[] = "!!ARBvp1.0\nEND\n";
    std::vector<uint8_t> vcode, pcode;
    const int opened = RyFileOpenCount();
    // More files than the file table has entries, each saved then loaded.
    for (uint32_t i = 1; i <= 3 * RY_FILE_TABLE_ENTRIES; ++i) {
        RyShaderObjectPC o;
        FreshObject(&o, 0x1000 + i);
        RyShaderCacheSave(&o, reinterpret_cast<const uint8_t*>(vs), sizeof vs, nullptr, 0, 3);
        RyShaderObjectPC back;
        FreshObject(&back, 0x1000 + i);
        ASSERT_TRUE(RyShaderCacheLoad(&back, &vcode, &pcode, 3)) << i;
    }
    EXPECT_EQ(RyFileOpenCount(), opened);
}

TEST_F(ShaderCacheFiles, PrebuiltFolderIsSearchedFirst)
{
    RyShaderObjectPC o;
    FreshObject(&o, 0x55);
    std::vector<uint8_t> none;
    EXPECT_FALSE(RyShaderCacheLoad(&o, &none, &none, 3));
    // Both files get the same name and key record and differ in the code text, so the text loaded
    // tells which folder was read.
    const char mine[] = "mine";
    RyShaderCacheSave(&o, reinterpret_cast<const uint8_t*>(mine), sizeof mine, nullptr, 0, 3);
    const char shipped[] = "shipped";
    const std::vector<uint8_t> file =
        RyShaderCacheSerialise(&o, reinterpret_cast<const uint8_t*>(shipped), sizeof shipped, nullptr, 0);
    char name[1100];
    RyShaderCacheFileName(name, sizeof name, prebuilt_, 3, 0x55);
    // The pre-built folder sits beside the writable one, which exists now.
    const std::filesystem::path writable = HostPath(writable_);
    ASSERT_FALSE(writable.empty());
    const std::string base = std::string(name).substr(std::string(name).rfind(':') + 1);
    const std::string onDisk = (writable.parent_path() / "MacShaders" / "SM3" / base).string();
    std::filesystem::create_directories(std::filesystem::path(onDisk).parent_path());
    ry::test::WriteFile(onDisk, std::string(file.begin(), file.end()));

    RyShaderObjectPC back;
    FreshObject(&back, 0x55);
    std::vector<uint8_t> vcode, pcode;
    ASSERT_TRUE(RyShaderCacheLoad(&back, &vcode, &pcode, 3));
    EXPECT_STREQ(reinterpret_cast<const char*>(vcode.data()), "shipped");
    // The home folder is shared by the tests of the process; a pre-built file left here would win
    // over a later save of hash 0x55.
    std::filesystem::remove(onDisk);
}

TEST_F(ShaderCacheFiles, AStampDifferingInOneByteEmptiesTheFolderAndIsRewritten)
{
    // The result is ignored: the call is made so that a valid version file stands there, whether
    // or not one did before.
    RyShaderCacheVersionCheck(writable_);
    const std::string folder = HostPath((std::string(writable_) + ":VERSION.DAT").c_str());
    const std::filesystem::path dir = std::filesystem::path(folder).parent_path();
    std::string version = ry::test::ReadFile(folder);
    ASSERT_EQ(version.size(), 20u);
    version[10] ^= 0x40;
    ry::test::WriteFile(folder, version);
    ry::test::WriteFile((dir / "3deadbeef.DAT").string(), "old");
    ry::test::WriteFile((dir / "notes.txt").string(), "kept");

    // A mismatch is reported as false even though the call has repaired the folder; the next call
    // finds the new file and returns true.
    EXPECT_FALSE(RyShaderCacheVersionCheck(writable_));
    EXPECT_FALSE(std::filesystem::exists(dir / "3deadbeef.DAT"));
    EXPECT_TRUE(std::filesystem::exists(dir / "notes.txt"));
    const std::string rewritten = ry::test::ReadFile(folder);
    ASSERT_EQ(rewritten.size(), 20u);
    EXPECT_EQ(std::memcmp(rewritten.data() + 4, ryShaderBuildStamp, 16), 0);
    EXPECT_TRUE(RyShaderCacheVersionCheck(writable_));

    // Short, or of another format: invalid as well.
    for (std::string stale : {std::string("\x32\0\0\0", 4), std::string(20, '\0')}) {
        // The first string has the right format number but no stamp, the second the right length
        // but format 0. Explicit lengths are given because a string built from the bare literal
        // would stop at its first zero byte.
        ry::test::WriteFile(folder, stale);
        ry::test::WriteFile((dir / "3cafe.DAT").string(), "old");
        EXPECT_FALSE(RyShaderCacheVersionCheck(writable_));
        EXPECT_FALSE(std::filesystem::exists(dir / "3cafe.DAT"));
    }
    std::filesystem::remove(dir / "notes.txt");
}

} // namespace
