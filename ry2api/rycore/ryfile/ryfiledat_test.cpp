/*
 * Builds archives in memory, writes them into the data root, mounts them and checks what lookups,
 * reads, seeks and refusals give. The fixture owns the device and makes it current, so a test can
 * open members directly or go through the file layer with RyFileOpenObj. Open members are local to
 * a test or reset before Unmount, because closing one reaches into the device. Damaged archives
 * are made by overwriting fields of well-formed ones, which ties those offsets to the directory
 * layout.
 */
#include "ry2api/rycore/ryfile/ryfiledat.h"

#include "ry2api/rycore/rycheck.h"
#include "ry2api/rycore/ryfile/RyDatTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfiledecode.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

using ry::test::BuildDat;
using ry::test::DatLayout;
using ry::test::DatMember;

// The same size and seed give the same bytes on every platform: the standard fixes the output of
// std::mt19937, and no distribution object is used.
std::string Pattern(size_t size, uint32_t seed)
{
    std::string s(size, '\0');
    std::mt19937 random(seed);
    // Compressible but not trivial: runs of a few random letters.
    for (size_t i = 0; i < size;) {
        const char c = char('a' + random() % 8);
        for (size_t n = 1 + random() % 12; n-- && i < size;)
            s[i++] = c;
    }
    return s;
}

// An error ends the loop just like the end of the data, so callers compare the result with the
// bytes they expect.
std::string ReadAllOf(RyFile* file, int32_t piece = 4096)
{
    std::string out;
    std::vector<char> buffer(static_cast<size_t>(piece));
    for (int32_t got; (got = file->Read(buffer.data(), piece)) > 0;)
        out.append(buffer.data(), size_t(got));
    return out;
}

class DatTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Unmount();
    }
    // Mounts the data root's archives as the default device.
    RyFileDeviceDat* Mount(int patchPrefix = 1)
    {
        // A new device takes RyFileDefaultDevice as its host while it is built, so the previous
        // one has to be gone first.
        Unmount();
        device_.reset(RyFileDeviceDatCreate(patchPrefix));
        if (device_) {
            // Taken before the registration so that Unmount can put it back. When no archive
            // mounts it stays -1, and Unmount leaves the table alone.
            countBefore_ = RyFileDeviceCount;
            RyFileDeviceRegister(device_.get());
            RyFileSetCurrentDevice(device_.get());
        }
        return device_.get();
    }
    void Unmount()
    {
        // The host becomes current before the device is destroyed, so the file layer is not left
        // pointing at a dead object.
        RyFileSetCurrentDevice(&RyFileHostDevice);
        if (device_ && countBefore_ >= 0) {
            // Give the table its size back for the tests that follow.
            device_.reset();
            RyFileDeviceCount = countBefore_;
            countBefore_ = -1;
        }
        device_.reset();
    }
    // Skips RyFileDeviceDat::Open, so neither the host fallback nor the list of archive types
    // takes part: null means that no archive served the name. The caller owns the result.
    RyFileDat* OpenMember(const char* path) { return RyDatOpenMember(device_.get(), path, 0); }

    // Declared before device_ and therefore destroyed after it, when the archive files in the root
    // are closed.
    ry::test::FileLayerRoot root;
    std::unique_ptr<RyFileDeviceDat> device_;
    int countBefore_ = -1;
};

TEST_F(DatTest, HashAndTreeFormatsFindTheirNames)
{
    const std::vector<DatMember> members = {
        {"LEVELS\\A.TXT", "level a"},
        {"LEVELS\\B.TXT", "level b"},
        {"STUFF\\ICONS\\ICON.TEX", "icon"},
        {"ROOT.CFG", "root"},
        {"SFX\\DOOR.WAV", "door"},
    };
    // Versions -1 and 0 use the name tree, -2 to -4 the hashes. The five also cover the three ways
    // of storing a position: bytes, 256-byte units, and units with a low byte.
    for (int version : {-1, 0, -2, -3, -4}) {
        SCOPED_TRACE(version);
        DatLayout layout;
        layout.version = version;
        root.Write("GAME.DAT", BuildDat(members, layout));
        RyFileDeviceDat* dat = Mount();
        ASSERT_NE(dat, nullptr);
        ASSERT_EQ(dat->m_archiveCount, 1);
        for (const char* name : {"levels/a.txt", "LEVELS\\B.TXT", "Stuff/Icons/icon.tex", "root.cfg", "sfx\\door.wav"}) {
            std::unique_ptr<RyFileDat> file(OpenMember(name));
            ASSERT_NE(file, nullptr) << name;
            EXPECT_EQ(file->m_kind, RY_FILE_KIND_ARCHIVE);
            const std::string data = ReadAllOf(file.get());
            bool known = false;
            for (const DatMember& m : members)
                known = known || data == m.data;
            EXPECT_TRUE(known) << name << " gave " << data;
        }
        EXPECT_EQ(OpenMember("levels\\c.txt"), nullptr);
        EXPECT_EQ(OpenMember("levels"), nullptr); // a folder
        // A prefix of a stored name, which would be found if the comparison stopped at the shorter
        // of the two.
        EXPECT_EQ(OpenMember("levels\\a.tx"), nullptr);
        std::unique_ptr<RyFileDat> at(OpenMember("@xyzlevels\\a.txt")); // '@' skips four characters
        EXPECT_NE(at, nullptr);
        at.reset();
        // The member is closed by now and the device goes next, so the archive is no longer open
        // when its file is removed.
        Unmount();
        root.Clear();
    }
}

TEST_F(DatTest, UnsortedHashArchiveIsSortedAtMountAndExtraNamesAnswerMisses)
{
    std::vector<DatMember> members;
    for (int i = 0; i < 40; ++i)
        members.push_back({"F" + std::to_string(i) + ".BIN", "data " + std::to_string(i)});
    DatLayout layout;
    layout.version = -2;
    layout.extraNames = {{"OTHER\\NAME.BIN", 7}};
    root.Write("GAME.DAT", BuildDat(members, layout));
    RyFileDeviceDat* dat = Mount();
    ASSERT_NE(dat, nullptr);
    const std::vector<uint32_t>& hashes = dat->m_archives[0]->hashes;
    EXPECT_TRUE(std::is_sorted(hashes.begin(), hashes.end()));
    // All forty names are opened because a binary search over badly ordered hashes would still
    // find some of them.
    for (int i = 0; i < 40; ++i) {
        std::unique_ptr<RyFileDat> f(OpenMember(("f" + std::to_string(i) + ".bin").c_str()));
        ASSERT_NE(f, nullptr) << i;
        EXPECT_EQ(ReadAllOf(f.get()), "data " + std::to_string(i));
    }
    // The extra name points at entry 7 of the sorted directory.
    std::unique_ptr<RyFileDat> extra(OpenMember("other/name.bin"));
    ASSERT_NE(extra, nullptr);
    const RyDatEntry& e = dat->m_archives[0]->entries[7];
    EXPECT_EQ(extra->GetSize(), e.fullSize);
}

TEST_F(DatTest, HashOfAKey)
{
    // Characters are taken as signed bytes: 0xE9 differs from its unsigned reading.
    uint32_t h = 0x811C9DC5u;
    // int8_t(0xE9) is -23, so the XOR works with 0xFFFFFFE9. An unsigned reading would use 0xE9
    // alone and give another hash.
    for (int c : {int('A'), int(int8_t(0xE9))}) {
        h ^= uint32_t(c);
        h *= 0x199933u;
    }
    EXPECT_EQ(RyDatHash("A\xE9"), h);
    EXPECT_EQ(RyDatHash(""), 0x811C9DC5u);
}

TEST_F(DatTest, PositionsInUnitsAndLowBytes)
{
    DatLayout layout;
    layout.version = -4;
    layout.negativeDirectory = true;
    const std::string file = BuildDat({{"A.BIN", std::string(100, 'a')}, {"B.BIN", "bee"}}, layout);
    // A negative directory position counts 256-byte units.
    ASSERT_LT(int32_t(uint8_t(file[0]) | uint8_t(file[1]) << 8 | uint8_t(file[2]) << 16 | uint8_t(file[3]) << 24), 0);
    root.Write("GAME.DAT", file);
    ASSERT_NE(Mount(), nullptr);
    // B.BIN does not start on a multiple of 256, so its position comes out right only if the low
    // byte is added to the 256-byte units. Without it the member would be read from 16 bytes too
    // early.
    EXPECT_EQ(layout.starts[1] % 256, 16);
    EXPECT_EQ(RyDatGetFileOffset("b.bin"), layout.starts[1]);
    std::unique_ptr<RyFileDat> b(OpenMember("B.BIN"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ReadAllOf(b.get()), "bee");
    EXPECT_EQ(RyDatLastOpenedPosition, layout.starts[1]);
}

TEST_F(DatTest, SeekIsInArchiveCoordinatesTellInTheMember)
{
    // PAD.BIN fills the 3840 bytes from 256 on, which puts M.BIN at 4096. That makes archive
    // positions easy to tell from member positions in the checks below.
    std::vector<DatMember> members = {{"PAD.BIN", std::string(4096 - 256, 'p')}, {"M.BIN", Pattern(500, 1)}};
    DatLayout layout;
    layout.version = -1;
    root.Write("GAME.DAT", BuildDat(members, layout));
    ASSERT_NE(Mount(), nullptr);
    ASSERT_EQ(layout.starts[1], 4096);
    std::unique_ptr<RyFileDat> m(OpenMember("m.bin"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Seek(10, 0), 4106);
    EXPECT_EQ(m->Tell(), 10);
    char buffer[5];
    EXPECT_EQ(m->Read(buffer, 5), 5);
    EXPECT_EQ(std::string(buffer, 5), members[1].data.substr(10, 5));
    // 500 - 4 = 496 in the member, so 4 bytes are left for a read that asks for 5.
    EXPECT_EQ(m->Seek(-4, 2), 4096 + 496);
    EXPECT_EQ(m->Read(buffer, 5), 4); // never past the member
    EXPECT_EQ(m->Read(buffer, 5), 0);
    EXPECT_EQ(m->GetSize(), 500);
}

TEST_F(DatTest, PatchesComeFirstUnlessTheirEntryIsEmpty)
{
    root.Write("GAME.DAT", BuildDat({{"A.TXT", "game a"}, {"B.TXT", "game b"}, {"C.TXT", "game c"}}));
    ry::test::WriteFile(root.root().parent_path() / "upd" / "PATCH.DAT",
                        BuildDat({{"A.TXT", "patch a"}, {"B.TXT", "", 0, true}}));
    ry::test::WriteFile(root.root().parent_path() / "upd" / "PATCH0.DAT", BuildDat({{"C.TXT", "patch0 c"}}));
    // There is no GAME0.DAT to GAME2.DAT, so this archive shows that gaps in the game series are
    // passed over.
    root.Write("GAME3.DAT", BuildDat({{"D.TXT", "game3 d"}}));
    RyFileDeviceDat* dat = Mount(1);
    ASSERT_NE(dat, nullptr);
    // PATCH1.DAT does not exist, which ends the patch series at two. Patches count as archives
    // too, so GAME.DAT and GAME3.DAT bring the total to four.
    EXPECT_EQ(dat->m_patchCount, 2);
    EXPECT_EQ(dat->m_archiveCount, 4);
    EXPECT_EQ(dat->m_archives[0]->path, "upd:\\PATCH.DAT");
    EXPECT_EQ(dat->m_archives[1]->path, "upd:\\PATCH0.DAT");
    EXPECT_EQ(dat->m_archives[2]->path, "GAME.DAT");
    EXPECT_EQ(dat->m_archives[3]->path, "GAME3.DAT");

    // B.TXT is the telling case: PATCH.DAT holds it as an empty entry, so its data and size come
    // from GAME.DAT and it does not count as patched.
    struct {
        const char* path;
        const char* data;
        int patched;
    } cases[] = {{"a.txt", "patch a", 1}, {"b.txt", "game b", 0}, {"c.txt", "patch0 c", 1}, {"d.txt", "game3 d", 0}};
    for (const auto& c : cases) {
        RyFile* file = RyFileOpenObj(c.path, 0);
        ASSERT_NE(file, nullptr) << c.path;
        EXPECT_EQ(ReadAllOf(file), c.data);
        delete file;
        EXPECT_EQ(RyDatIsPatched(c.path), c.patched) << c.path;
        EXPECT_EQ(dat->FileSize(c.path), int64_t(std::strlen(c.data))) << c.path;
    }
    EXPECT_EQ(RyDatGetFileOffset("missing.txt"), -1);

    // Without the flag the patches are looked for beside the game archives.
    Unmount();
    RyFileDeviceDat* plain = Mount(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->m_patchCount, 0);
}

TEST_F(DatTest, NoArchiveNoDevice)
{
    // The device is deleted inside the call when nothing mounts, and the default device stays what
    // it was.
    EXPECT_EQ(RyFileDeviceDatCreate(1), nullptr);
    EXPECT_EQ(RyFileDefaultDevice, &RyFileHostDevice);
}

TEST_F(DatTest, MissingArchiveTypesFailWithoutTheHost)
{
    root.Write("GAME.DAT", BuildDat({{"A.TXT", "a"}}));
    root.Write("loose.wav", "wave");
    root.Write("loose.tex", "texture on the host");
    ASSERT_NE(Mount(), nullptr);
    RyFile* wav = RyFileOpenObj("loose.wav", 0);
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(ReadAllOf(wav), "wave");
    delete wav;
    // The file exists on the host, so null here comes from the list of archive types and not from
    // a failed search.
    EXPECT_EQ(RyFileOpenObj("loose.tex", 0), nullptr);
    EXPECT_EQ(RyFileOpenObj("LOOSE.Txt", 0), nullptr);
    // Writing always goes to the host.
    RyFile* out = RyFileOpenObj("new.txt", 1);
    ASSERT_NE(out, nullptr);
    delete out;
}

TEST_F(DatTest, MemberSlotsRunOut)
{
    root.Write("GAME.DAT", BuildDat({{"A.TXT", "a"}}));
    ASSERT_NE(Mount(), nullptr);
    std::vector<std::unique_ptr<RyFileDat>> open;
    // One archive has 8 host handles while the device has 10 member slots, so the ninth open fails
    // for want of a handle with two member slots still free.
    for (int i = 0; i < RY_DAT_HANDLE_SLOTS; ++i) {
        open.emplace_back(OpenMember("a.txt"));
        ASSERT_NE(open.back(), nullptr) << i;
    }
    EXPECT_EQ(OpenMember("a.txt"), nullptr); // every host handle of the archive is owned
    // Destroying a member runs Release, which frees its handle for the next open.
    open.pop_back();
    std::unique_ptr<RyFileDat> again(OpenMember("a.txt"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ReadAllOf(again.get()), "a");
}

TEST_F(DatTest, MalformedDirectoriesAreRefused)
{
    const std::string good = BuildDat({{"A.TXT", "aaaa"}, {"B\\C.TXT", "cc"}}, -1);
    const std::string hashed = [] {
        DatLayout l;
        l.version = -3;
        l.extraNames = {{"X", 1}};
        return BuildDat({{"A.TXT", "aaaa"}, {"B.TXT", "bb"}}, l);
    }();
    auto dirPos = [](const std::string& f) {
        return size_t(uint8_t(f[0]) | uint8_t(f[1]) << 8 | uint8_t(f[2]) << 16 | uint8_t(f[3]) << 24);
    };
    // Takes the file by value, so each case damages its own copy and good stays whole for the
    // mount at the end.
    auto withWord = [](std::string f, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + size_t(i)] = char(v >> (8 * i));
        return f;
    };
    const size_t d = dirPos(good);
    // Version and file count take 8 bytes and the two entries 32, so the node count is at d + 40.
    // Node n follows at nodes + 4 + 8 * n: child, sibling, then name offset.
    const size_t nodes = d + 8 + 2 * 16; // node count of the tree format
    // The word 0x0000FF00 gives node 2 a child of -256, which means entry 256 where there are two.
    // 0x00090058 rewrites the extra record as "X" with entry 9. The extra count lies 12 bytes
    // before the end, followed by the size and a 4-byte block. A null check marks the case whose
    // pre-header cannot be read, for which no report is expected.
    struct {
        const char* what;
        std::string file;
        const char* check;
    } cases[] = {
        {"size one short", withWord(good, 4, uint32_t(good.size() - d - 1)), "bytesRead == prehdr[1]"},
        {"size one over", withWord(good, 4, uint32_t(good.size() - d + 1)), "directory lies inside"},
        {"size differs", withWord(good + std::string(8, '\0'), 4, uint32_t(good.size() - d + 8)), "bytesRead == prehdr[1]"},
        {"huge file count", withWord(good, d + 4, 0x10000000), "file count"},
        {"negative file count", withWord(good, d + 4, 0xFFFFFFFF), "file count"},
        {"member past the file", withWord(good, d + 8 + 4, 0x7FFFFFFF), "member lies inside"},
        {"huge node count", withWord(good, nodes, 0x7FFFFFFF), "node count"},
        {"node name outside", withWord(good, nodes + 4 + 8 + 4, 0x100000), "node name"},
        {"child out of range", withWord(good, nodes + 4 + 8, 0x00007000), "node links"},
        {"entry of a node out of range", withWord(good, nodes + 4 + 8 * 2, 0x0000FF00), "node links"},
        {"extra name entry out of range", withWord(hashed, hashed.size() - 4, 0x00090058), "extra names"},
        {"extra count past its block", withWord(hashed, hashed.size() - 12, 5), "extra names"},
        {"directory past the file", withWord(good, 0, 0x7FFFFFF0), "directory lies inside"},
        {"short pre-header", std::string("\x08\0\0", 3), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        root.Write("GAME.DAT", c.file);
        RyClearCheckReport();
        EXPECT_EQ(Mount(), nullptr);
        if (c.check) {
            // The reason for GAME.DAT is still there because RyDatArchiveRead clears the report
            // just for a file that did open, and the tries for GAME0.DAT to GAME8.DAT find none.
            EXPECT_NE(std::string(RyLastCheckReport()).find(c.check), std::string::npos) << RyLastCheckReport();
        }
        // Zero shows that the file of the refused archive was closed again.
        EXPECT_EQ(RyFileOpenCount(), 0);
    }
    // The unchanged archives mount.
    root.Write("GAME.DAT", good);
    EXPECT_NE(Mount(), nullptr);
    Unmount();
    root.Write("GAME.DAT", hashed);
    EXPECT_NE(Mount(), nullptr);
}

TEST_F(DatTest, CyclicNameTreeEndsTheWalk)
{
    std::string file = BuildDat({{"A\\B.TXT", "b"}}, -1);
    const size_t d = size_t(uint8_t(file[0]) | uint8_t(file[1]) << 8);
    // The first node record, behind 8 bytes of version and file count, one 16-byte entry and the
    // 4-byte node count.
    const size_t nodes = d + 8 + 16 + 4;
    // Node 1 (folder A) gets itself as its sibling.
    file[nodes + 8 + 2] = 1;
    root.Write("GAME.DAT", file);
    // Mounting succeeds because links are checked for their range and not for loops.
    ASSERT_NE(Mount(), nullptr);
    // "X" does not match node 1, whose sibling is node 1 again, so the step limit has to end the
    // walk. "a\b.txt" matches before that sibling is followed.
    EXPECT_EQ(OpenMember("x\\b.txt"), nullptr);
    std::unique_ptr<RyFileDat> b(OpenMember("a\\b.txt"));
    EXPECT_NE(b, nullptr);
}

TEST_F(DatTest, CompressedMembersReadWhileAStoredOneIsRead)
{
    // Five full chunks of 32768 bytes and a rest, so the reads cross chunk borders and finish
    // inside a chunk.
    const std::string big = Pattern(5 * 32768 + 1234, 7);
    const std::string other = Pattern(70000, 9);
    const std::string plain = Pattern(20000, 11);
    DatMember bigMember{"BIG.BIN", big, 2};
    bigMember.lz2k = true;
    root.Write("GAME.DAT", BuildDat({bigMember, {"PLAIN.BIN", plain}, {"OTHER.BIN", other, 2}}));
    ASSERT_NE(Mount(), nullptr);
    ASSERT_NE(RyFileDecoder, nullptr);

    std::unique_ptr<RyFileDat> c(OpenMember("big.bin"));
    std::unique_ptr<RyFileDat> s(OpenMember("plain.bin"));
    ASSERT_NE(c, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(c->GetSize(), int64_t(big.size()));
    std::string gotBig, gotPlain;
    // 32769 and 65536 ask for more than one chunk at a time, while the small sizes leave the
    // position in the middle of one.
    const int32_t pieces[] = {1, 7, 4093, 32769, 100, 65536};
    std::vector<char> buffer(70000);
    // The two members belong to one archive but own separate host handles, so the decoder moving
    // one handle must not disturb reads on the other.
    for (size_t i = 0; gotBig.size() < big.size() || gotPlain.size() < plain.size(); ++i) {
        const int32_t n = pieces[i % 6];
        const int32_t a = c->Read(buffer.data(), n);
        gotBig.append(buffer.data(), size_t(std::max(a, 0)));
        const int32_t b = s->Read(buffer.data(), 333);
        gotPlain.append(buffer.data(), size_t(std::max(b, 0)));
        // Keeps a reader that makes no progress from looping on. At 333 bytes a round, PLAIN.BIN
        // needs 61 rounds.
        ASSERT_LT(i, 10000u);
        if (a <= 0 && b <= 0)
            break;
    }
    EXPECT_TRUE(gotBig == big);
    EXPECT_EQ(gotBig.size(), big.size());
    EXPECT_TRUE(gotPlain == plain);
    EXPECT_EQ(c->Tell(), int64_t(big.size()));
    EXPECT_EQ(c->Read(buffer.data(), 10), 0);
}

TEST_F(DatTest, CompressedMemberTakenOverResumesWhereItWas)
{
    const std::string one = Pattern(3 * 32768 + 5, 21);
    const std::string two = Pattern(2 * 32768 + 77, 22);
    root.Write("GAME.DAT", BuildDat({{"ONE.BIN", one, 2}, {"TWO.BIN", two, 2}}));
    ASSERT_NE(Mount(), nullptr);
    std::unique_ptr<RyFileDat> a(OpenMember("one.bin"));
    // 40000 lies 7232 bytes into the second chunk, so resuming at a chunk border would not be
    // enough.
    std::string gotA(40000, '\0');
    ASSERT_EQ(a->Read(gotA.data(), 40000), 40000);
    std::unique_ptr<RyFileDat> b(OpenMember("two.bin")); // takes the decoder over
    std::string gotB = ReadAllOf(b.get(), 10000);
    // The first read here finds the decoder serving two.bin, starts it again for one.bin and skips
    // 40000 bytes before it delivers more.
    std::string rest = ReadAllOf(a.get(), 9999);
    EXPECT_TRUE(gotA + rest == one);
    EXPECT_TRUE(gotB == two);

    // Seeking a compressed member moves in unpacked bytes.
    EXPECT_EQ(a->Seek(100, 0), 100);
    char buffer[10];
    ASSERT_EQ(a->Read(buffer, 10), 10);
    EXPECT_EQ(std::string(buffer, 10), one.substr(100, 10));
    // 100 plus the 10 bytes just read plus 50000 gives 50110. This seek goes forwards by skipping,
    // while the one to 100 had to start the member again.
    EXPECT_EQ(a->Seek(50000, 1), 50110);
    ASSERT_EQ(a->Read(buffer, 10), 10);
    EXPECT_EQ(std::string(buffer, 10), one.substr(50110, 10));
}

TEST_F(DatTest, BrokenCompressedDataEndsTheMember)
{
    const std::string raw = Pattern(3 * 32768, 31);
    std::string stored = ry::test::CompressedMember(raw);
    // The low three bytes of a chunk's 4-byte header hold its length, so the second header begins
    // at 4 + first.
    const size_t first = size_t(uint8_t(stored[0]) | uint8_t(stored[1]) << 8 | uint8_t(stored[2]) << 16);
    struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"second chunk too long", [&] {
             std::string s = stored;
             // Sets the top byte of the 24-bit length, which makes it at least 0x7F0000, far more
             // than the member holds.
             s[4 + first + 2] = 0x7F;
             return s;
         }()},
        {"second chunk corrupt", [&] {
             std::string s = stored;
             // Overwrites 24 bytes of the packed data behind its first 36 and leaves the header
             // whole, so the length still fits and the fault shows while unpacking.
             for (size_t i = 4 + first + 4 + 36; i < 4 + first + 4 + 60; ++i)
                 s[i] = char(0xFF);
             return s;
         }()},
        {"second chunk unpacks past the full size", [&] {
             // The bytes stay as they are; this case lowers the full size in the directory entry
             // further down.
             std::string s = stored;
             return s;
         }()},
    };
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(cases[k].what);
        // The archive's entry: stored bytes as given, full size from the raw data
        // (two chunks' worth for the last case).
        DatMember m{"Z.BIN", raw, 2};
        std::string file = BuildDat({m});
        // Put the damaged member bytes in place of the good ones.
        const size_t start = 256;
        // The replacement has the same length, so the directory behind it stays where the
        // pre-header says.
        file.replace(start, stored.size(), cases[k].bytes);
        if (k == 2) {
            // The full size is the third word of the first entry, 8 bytes in, behind 8 bytes of
            // version and file count. 32778 leaves room for just 10 bytes of the second chunk.
            const size_t d = size_t(uint8_t(file[0]) | uint8_t(file[1]) << 8 | uint8_t(file[2]) << 16);
            const uint32_t full = 32768 + 10;
            for (int i = 0; i < 4; ++i)
                file[d + 8 + 8 + size_t(i)] = char(full >> (8 * i));
        }
        root.Write("GAME.DAT", file);
        ASSERT_NE(Mount(), nullptr);
        std::unique_ptr<RyFileDat> z(OpenMember("z.bin"));
        ASSERT_NE(z, nullptr);
        std::string got = ReadAllOf(z.get(), 5000);
        EXPECT_EQ(got.size(), 32768u); // the first chunk only
        EXPECT_TRUE(got == raw.substr(0, 32768));
        // A member that has failed stays at its end and does not try the broken chunk again with a
        // different result.
        EXPECT_EQ(z->Read(&got[0], 10), 0);
        z.reset();
        Unmount();
    }
}

} // namespace
