/*
 * Builds pak images in memory, writes them to a test file root and loads them back through both
 * the static and the streaming path. BuildPak lays out a valid file, Scramble turns a version-2
 * one into its keyed form, and the tests then change single words or bytes to provoke refusals.
 * The fixture's memory block is reused by each static load, so a pak from an earlier load must not
 * be read after a later one. Open-file counts are compared with zero to show that release and
 * failed opens close the file.
 */
#include "ry2api/rycore/ryfile/rypakfile.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rypak.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Overwrites four existing bytes, low byte first, matching the loader's word reader; the string
// must already reach at + 4.
void Put(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char(v >> (8 * i));
}
uint32_t Get(const std::string& s, size_t at)
{
    uint32_t v = 0;
    // Goes from the high byte down, shifting the earlier ones up; the cast stops a negative char
    // from spreading its sign.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uint8_t(s[at + size_t(i)]);
    return v;
}

struct Entry {
    std::string name, data;
};

// A pak of the version; data of each entry at the given gap after the last.
std::string BuildPak(int version, const std::vector<Entry>& entries, size_t gap = 0)
{
    const size_t header = version == 0 ? 12 : version == 1 ? 20 : 24;
    std::string s(header + entries.size() * RY_PAK_ENTRY_SIZE, '\0');
    std::vector<size_t> names;
    for (const Entry& e : entries) {
        // The size before appending is the name's file offset, which the directory stores once the
        // names are in place.
        names.push_back(s.size());
        s += e.name;
        s.push_back('\0');
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        // No gap goes before entry 0, because the streaming pak takes the start of entry 0's data
        // as the end of the name block.
        if (i)
            s.append(gap, 'g');
        Put(s, header + RY_PAK_ENTRY_SIZE * i, uint32_t(names[i]));
        // For one version-0 entry "a" holding "b", the directory fills bytes 12 to 39, the name
        // starts at 40, the data at 42, and the file is 43 bytes long.
        Put(s, header + RY_PAK_ENTRY_SIZE * i + 4, uint32_t(s.size()));
        Put(s, header + RY_PAK_ENTRY_SIZE * i + 8, uint32_t(entries[i].data.size()));
        s += entries[i].data;
    }
    Put(s, 0, 0x12345678u + uint32_t(version));
    Put(s, 4, uint32_t(entries.size()));
    // Written last, when the string has its final length; the static loader demands an exact
    // match.
    Put(s, 8, uint32_t(s.size()));
    return s;
}

uint32_t Checksum(const std::string& s)
{
    uint32_t sum = 0x12345678;
    // Leaves out the same two words as the loader: the one at 12 and the sum's own at 20.
    for (size_t i = 0; i < s.size(); ++i)
        sum += (i >= 12 && i < 16) || (i >= 20 && i < 24) ? 0 : uint8_t(s[i]);
    return sum;
}

// Scrambles a version-2 pak with the key and sets its checksum.
std::string Scramble(std::string s, const std::string& key)
{
    // The sum is taken over plain bytes with the flag clear, as the loader sees them after
    // unscrambling; only then are the flag set and the key added.
    Put(s, 16, 0);
    Put(s, 20, Checksum(s));
    Put(s, 16, 1);
    for (size_t i = 24, k = 0; i < s.size(); ++i, k = (k + 1) % key.size())
        s[i] = char(uint8_t(s[i]) + uint8_t(key[k]));
    return s;
}

// The first two names share a beginning, the third has mixed case, the fourth is larger than the
// 8192-byte skip buffer, and the last has no data.
const std::vector<Entry> kEntries = {
    {"levels\\a.txt", "alpha"}, {"levels\\ab.txt", "alpha-beta"}, {"Chars\\X.bin", std::string(3000, 'x')},
    {"z", std::string(20000, 'z')}, {"EMPTY", ""}};

class PakTest : public ::testing::Test {
protected:
    RYPAKFILE* LoadStatic(const std::string& bytes, uint32_t alignment = 4, const std::string& key = "")
    {
        root.Write("p.pak", bytes);
        // Starts one byte in, so that the loader has to round the cursor up.
        cursor = memory.data() + 1;
        return RyPakLoadStatic("p.pak", &cursor, memory.data() + memory.size(), alignment,
                               key.empty() ? nullptr : reinterpret_cast<const uint8_t*>(key.data()),
                               uint32_t(key.size()));
    }
    RYPAKFILE* OpenStreaming(const std::string& bytes)
    {
        root.Write("s.pak", bytes);
        return RyPakOpenStreaming("s.pak");
    }
    ry::test::FileLayerRoot root;
    // Leaves room for the largest sample pak even after the cursor is raised to an 8192-byte
    // boundary.
    std::vector<uint8_t> memory = std::vector<uint8_t>(80000);
    uint8_t* cursor = nullptr;
};

TEST_F(PakTest, EveryVersionLoadsWholeAndStreams)
{
    for (int version : {0, 1, 2}) {
        SCOPED_TRACE(version);
        const std::string bytes = BuildPak(version, kEntries);
        RYPAKFILE* loaded = LoadStatic(bytes);
        RYPAKFILE* streamed = OpenStreaming(bytes);
        for (RYPAKFILE* pak : {loaded, streamed}) {
            ASSERT_NE(pak, nullptr);
            EXPECT_EQ(pak->m_refCount, 1u);
            EXPECT_EQ(pak->GetFileCount(), kEntries.size());
            EXPECT_EQ(pak->GetPakSize(), bytes.size());
            // Other case and the other slash must still find the entry.
            EXPECT_EQ(pak->FindFile("LEVELS/A.TXT"), 0u);
            EXPECT_EQ(pak->FindFile("levels\\ab.txt"), 1u);
            EXPECT_EQ(pak->FindFile("levels\\a"), RY_PAK_NOT_FOUND); // a prefix is no match
            EXPECT_EQ(pak->FindFile("levels\\a.txt2"), RY_PAK_NOT_FOUND);
            EXPECT_STREQ(pak->GetFileName(2), "Chars\\X.bin");
            EXPECT_EQ(pak->GetFileName(5), nullptr);
            EXPECT_EQ(pak->GetFileSize(3), 20000u);
            EXPECT_EQ(pak->GetFileSize(99), 0u);
            std::string out(20000, '\0');
            uint32_t size = 7;
            // Ascending order is required here, as the streaming pak cannot go back.
            for (uint32_t i = 0; i < kEntries.size(); ++i) {
                ASSERT_EQ(pak->CopyFileData(i, out.data(), uint32_t(out.size()), &size), out.data()) << i;
                EXPECT_EQ(out.substr(0, size), kEntries[i].data);
            }
        }
        const void* data = nullptr;
        uint32_t size = 0;
        EXPECT_TRUE(loaded->GetFileData(1, &data, &size));
        EXPECT_EQ(std::string(static_cast<const char*>(data), size), "alpha-beta");
        EXPECT_FALSE(loaded->GetFileData(9, &data, &size));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
        // The block's start is a multiple of 4, so data + 1 is raised to data + 4 before loading.
        EXPECT_EQ(cursor, memory.data() + 4 + bytes.size());
        RyPakRelease(&loaded);
        RyPakRelease(&streamed);
        EXPECT_EQ(loaded, nullptr);
    }
    EXPECT_EQ(RyFileOpenCount(), 0);
}

TEST_F(PakTest, AlignmentAndTheCursor)
{
    const std::string bytes = BuildPak(0, {{"a", "b"}});
    // Alignments 0 and 3 are raised to 4, the smallest one used.
    struct {
        uint32_t alignment;
    } cases[] = {{0}, {3}, {4}, {16}, {8192}};
    for (const auto& c : cases) {
        RYPAKFILE* pak = LoadStatic(bytes, c.alignment);
        ASSERT_NE(pak, nullptr) << c.alignment;
        const uintptr_t a = std::max<uint32_t>(c.alignment, 4);
        const uintptr_t load = (reinterpret_cast<uintptr_t>(memory.data()) + 1 + a - 1) / a * a;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(cursor), load + bytes.size()) << c.alignment;
        RyPakRelease(&pak);
    }
    EXPECT_EQ(LoadStatic(bytes, 8193), nullptr);
    // An alignment above 8192 is refused before the cursor is touched.
    EXPECT_EQ(cursor, memory.data() + 1);

    // A size word of 1,024 over 1,000 bytes: refused, the bytes still taken.
    std::string shortened = BuildPak(0, {{"a", std::string(1000 - 12 - 28 - 2, 'q')}});
    // Header 12, directory 28, name with terminator 2 and 958 data bytes make 1000.
    ASSERT_EQ(shortened.size(), 1000u);
    Put(shortened, 8, 1024);
    EXPECT_EQ(LoadStatic(shortened), nullptr);
    // The bytes were read before the size word was found wrong, so the cursor has passed them.
    EXPECT_EQ(cursor, memory.data() + 4 + 1000);
}

TEST_F(PakTest, ScrambledVersionTwo)
{
    const std::string key = "k3y!";
    const std::string plain = BuildPak(2, kEntries);
    const std::string scrambled = Scramble(plain, key);
    RYPAKFILE* pak = LoadStatic(scrambled, 4, key);
    ASSERT_NE(pak, nullptr);
    std::string out(20000, '\0');
    uint32_t size = 0;
    ASSERT_NE(pak->CopyFileData(3, out.data(), 20000, &size), nullptr);
    EXPECT_EQ(out, kEntries[3].data);
    // The loader clears the flag in the caller's memory, at the load address data + 4.
    EXPECT_EQ(Get(std::string(reinterpret_cast<char*>(memory.data() + 4), 24), 16) & 1, 0u);
    RyPakRelease(&pak);

    // The flag is set, so a load without a key stops before any byte is changed.
    EXPECT_EQ(LoadStatic(scrambled), nullptr) << "no key";
    EXPECT_EQ(LoadStatic(scrambled, 4, "other"), nullptr) << "wrong key fails the checksum";
    std::string tampered = scrambled;
    // The last byte belongs to the "z" entry, as the final entry is empty. It unscrambles to one
    // more than before, and the sum no longer agrees.
    tampered[scrambled.size() - 1] = char(tampered.back() + 1);
    EXPECT_EQ(LoadStatic(tampered, 4, key), nullptr);

    // A scrambled pak with no directory.
    std::string bare = Scramble(BuildPak(2, {}), key);
    // Nothing follows the header, so no byte is unscrambled, but the checksum over the header is
    // still compared.
    ASSERT_EQ(bare.size(), 24u);
    pak = LoadStatic(bare, 4, key);
    ASSERT_NE(pak, nullptr);
    EXPECT_EQ(pak->FindFile("x"), RY_PAK_NOT_FOUND);
    RyPakRelease(&pak);

    // The flag means nothing in versions 0 and 1.
    std::string v1 = BuildPak(1, kEntries);
    // Version 1 has a word at 16 too, yet only the version-2 magic makes the loader look at it, so
    // no key is needed.
    Put(v1, 16, 1);
    pak = LoadStatic(v1);
    EXPECT_NE(pak, nullptr);
    RyPakRelease(&pak);
}

TEST_F(PakTest, StreamingReadsOnlyForwards)
{
    // Gaps of 20,000 bytes exceed the skip buffer, so one skip needs several reads.
    const std::string bytes = BuildPak(1, kEntries, 20000);
    RYPAKFILE* pak = OpenStreaming(bytes);
    ASSERT_NE(pak, nullptr);
    std::string out(20000, '\0');
    uint32_t size = 9;
    ASSERT_NE(pak->CopyFileData(1, out.data(), 20000, &size), nullptr);
    EXPECT_EQ(out.substr(0, size), "alpha-beta");
    ASSERT_NE(pak->CopyFileData(3, out.data(), 20000, &size), nullptr); // skips entry 2 and the gaps
    EXPECT_EQ(out, kEntries[3].data);
    // Entry 1 now lies behind the position; the copy fails and the size is set to zero.
    EXPECT_EQ(pak->CopyFileData(1, out.data(), 20000, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(pak->CopyFileData(4, out.data(), 20000, &size), out.data()); // an empty entry
    // A non-null start value shows that the handle call below is what clears it.
    const void* data = reinterpret_cast<const void*>(1);
    EXPECT_FALSE(pak->GetFileData(0, &data, &size));
    EXPECT_EQ(RyPakGetFileData(&pak, 0, &data, &size), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    RyPakRelease(&pak);
    EXPECT_EQ(RyFileOpenCount(), 0);
}

TEST_F(PakTest, CopyChecksItsDestination)
{
    RYPAKFILE* pak = LoadStatic(BuildPak(0, kEntries));
    ASSERT_NE(pak, nullptr);
    std::string out(5, '#');
    uint32_t size = 3;
    // "alpha-beta" has 10 bytes against a capacity of 9. The buffer really holds 5, so the marks
    // also show that nothing was written.
    EXPECT_EQ(pak->CopyFileData(1, out.data(), 9, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(out, "#####");
    EXPECT_EQ(pak->CopyFileData(0, nullptr, 9, &size), nullptr);
    // Index 7 is past the five entries.
    EXPECT_EQ(pak->CopyFileData(7, out.data(), 9, &size), nullptr);
    RyPakRelease(&pak);
}

TEST_F(PakTest, HandleCalls)
{
    RYPAKFILE* none = nullptr;
    // Both outputs start with stale values, to show that an empty handle still clears them.
    const void* data = &none;
    uint32_t size = 5;
    EXPECT_EQ(RyPakIsOpen(&none), 0);
    EXPECT_EQ(RyPakFindFile(&none, "a"), RY_PAK_NOT_FOUND);
    EXPECT_EQ(RyPakGetFileData(&none, 0, &data, &size), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);

    RYPAKFILE* pak = LoadStatic(BuildPak(0, kEntries));
    EXPECT_EQ(RyPakIsOpen(&pak), 1);
    EXPECT_EQ(RyPakFindFile(&pak, "z"), 3u);
    EXPECT_EQ(RyPakGetFileData(&pak, 0, &data, &size), 1);
    EXPECT_EQ(size, 5u);

    // The framework's view of the same handle.
    RyPak* handle = reinterpret_cast<RyPak*>(&pak);
    // The framework call goes through the same word, and returns a signed index.
    EXPECT_EQ(RyPakFindFile(handle, "Z"), 3);
    EXPECT_EQ(RyPakFindFile(handle, "nothing"), -1);
    const char* bytes = static_cast<char*>(RyPakGetFileData(handle, 1, &size));
    EXPECT_EQ(std::string(bytes, size), "alpha-beta");
    EXPECT_EQ(RyPakGetFileData(handle, -1, &size), nullptr);
    EXPECT_EQ(size, 0u);
    RyPakRelease(handle);
    // Releasing through the framework's view clears the word that pak itself names.
    EXPECT_EQ(pak, nullptr);
}

TEST_F(PakTest, MalformedPaksAreRefused)
{
    const std::string good = BuildPak(1, kEntries);
    // The version-1 header is 20 bytes, so record fields are addressed from here: name at 0, data
    // at 4, size at 8.
    const size_t dir = 20;
    // Each case starts from a fresh copy of the good pak with one word replaced.
    auto with = [&](size_t at, uint32_t v) {
        std::string s = good;
        Put(s, at, v);
        return s;
    };
    struct {
        const char* what;
        std::string bytes;
        bool streamingToo;
    } cases[] = {
        {"bad magic", with(0, 0x12345677), true},
        {"count past the file", with(4, 0x01000000), true},
        {"size word below the header", with(8, 8), true},
        {"name offset past the file", with(dir, 0x7FFFFFFF), true},
        {"name before the name block", with(dir, 4), true},
        {"data past the size", with(dir + RY_PAK_ENTRY_SIZE * 2 + 8, 0x7FFFFFF0), true},
        {"data offset wraps", with(dir + RY_PAK_ENTRY_SIZE * 2 + 4, 0xFFFFFFF0), true},
        {"first data inside the directory", with(dir + 4, 30), true},
        {"name without its end", [&] {
             std::string s = BuildPak(0, {{"abc", ""}});
             // Leaves 12 + 28 + 3 = 43 bytes, with the name's last letter at the very end.
             s.pop_back(); // the terminator
             Put(s, 8, uint32_t(s.size()));
             // The data offset was 44, past the new end; moving it to 43 leaves the missing
             // terminator as the only reason to refuse.
             Put(s, 12 + 4, uint32_t(s.size()));
             return s;
         }(), true},
        {"empty file", std::string(), true},
        {"header cut", good.substr(0, 10), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadStatic(c.bytes), nullptr);
        if (c.streamingToo) {
            EXPECT_EQ(OpenStreaming(c.bytes), nullptr);
        }
        // A refused streaming open must have closed its file.
        EXPECT_EQ(RyFileOpenCount(), 0);
    }
    EXPECT_EQ(RyPakOpenStreaming("missing.pak"), nullptr);
    EXPECT_EQ(RyPakOpenStreaming(nullptr), nullptr);
}

} // namespace
