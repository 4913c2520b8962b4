/*
 * Checks the file-handle calls end to end against a temporary game tree: how opens succeed or
 * fail, what reads, writes and seeks return, and which last error each outcome leaves. The fixture
 * clears the cached file settings around each test, so an open reads them anew. FileHandleModes
 * adds a registry that switches buffering on or off before the first open, and its tests run in
 * both modes with the same expectations. On-disk results are read back after the handle is closed,
 * because written bytes may still sit in the buffer until then.
 */
#include "Pellum/FileHandle.h"

#include "Pellum/FilesTestSupport.h"
#include "Pellum/Win32Registry.h"
#include "Pellum/Win32Sync.h"
#include "host/fs/SpecialFolders.h"
#include "host/fs/Volumes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/resource.h>
#include <string>

namespace {

// The cast to signed matters: file-system failures are stored as negative File Manager results, so
// -39 would otherwise read as a huge DWORD and never compare equal.
LONG LastError()
{
    return LONG(GetLastError());
}

// Passes share mode 0 and no security or template, so a test varies just the path, access,
// disposition and flags.
HANDLE Open(const char* path, DWORD access, DWORD disposition, DWORD flags = 0)
{
    return CreateFileA(path, access, 0, nullptr, disposition, flags, nullptr);
}

// Settings are forgotten both before and after a test, so that a value read by one test neither
// reaches the next nor survives from an earlier one.
class FileHandleTest : public ::testing::Test {
protected:
    void SetUp() override { Pellum::ResetFileConfiguration(); }
    void TearDown() override { Pellum::ResetFileConfiguration(); }

    void Write(const std::string& relative, const std::string& bytes) { ry::test::WriteFile(game_.root() / relative, bytes); }

    // Built before SetUp runs, so the data root already points into the temporary tree when a test
    // writes or opens its first file.
    GameFolders game_;
};

TEST_F(FileHandleTest, DispositionsOnExistingAndMissingItems)
{
    Write("existing.dat", "old contents");
    std::filesystem::create_directories(game_.root() / "folder");

    // A folder cannot be opened as a file even with OPEN_ALWAYS, which creates a missing file but
    // not a missing parent folder. CREATE_NEW refuses an existing item and TRUNCATE_EXISTING a
    // missing one.
    const struct {
        const char* path;
        DWORD disposition;
    } failures[] = {
        {"folder", OPEN_EXISTING},        {"folder", OPEN_ALWAYS},      {"missing.dat", OPEN_EXISTING},
        {"existing.dat", CREATE_NEW},     {"nofolder\\new.dat", OPEN_ALWAYS}, {"missing.dat", TRUNCATE_EXISTING},
    };
    for (const auto& c : failures) {
        // 55 is a marker: finding 0 afterwards shows that the failed open itself reset the last
        // error, not that it was 0 all along.
        SetLastError(55);
        EXPECT_EQ(Open(c.path, GENERIC_READ, c.disposition), INVALID_HANDLE_VALUE) << c.path;
        EXPECT_EQ(LastError(), 0) << c.path;
    }

    // An empty name is turned down before the last error is touched, unlike the failures above,
    // which reset it to 0.
    SetLastError(55);
    EXPECT_EQ(Open("", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(LastError(), 55); // untouched

    HANDLE created = Open("new.dat", GENERIC_WRITE, OPEN_ALWAYS);
    ASSERT_NE(created, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(created));
    EXPECT_TRUE(std::filesystem::exists(game_.root() / "new.dat"));
}

TEST_F(FileHandleTest, CreateAlwaysRecreatesWithTheDefaultCodes)
{
    Write("save.dat", "previous");
    // These defaults are process-wide and apply to files created from now on, so the recreated
    // item must carry them even though the old save.dat did not.
    Pellum::SetFileTypeAndCreator(0x42494E41, 0x54455354); // 'BINA', 'TEST'
    HANDLE file = Open("save.dat", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size = {};
    EXPECT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, 0);
    CloseHandle(file);
    // The codes are read through a fresh CFile after the handle is closed, so they come from the
    // item on disk and not from state held by the handle.
    const CFile item(StringFromUTF8((game_.root() / "save.dat").string()), kCFURLPOSIXPathStyle);
    EXPECT_EQ(item.GetFileType(), 0x42494E41u);
    EXPECT_EQ(item.GetCreator(), 0x54455354u);

    // The shell's name for the same defaults.
    SetModuleTypeCodes(0x44415441, 0x4150504C);
    EXPECT_EQ(Pellum::GetDefaultFileType(), 0x44415441u);
    EXPECT_EQ(Pellum::GetDefaultFileCreator(), 0x4150504Cu);
}

TEST_F(FileHandleTest, ReadOnlyHandlesRefuseWrites)
{
    Write("readonly.dat", "abc");
    HANDLE file = Open("readonly.dat", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Starting at 99 shows that a refused write still stores 0 in the count, so a caller never
    // sees a stale number.
    DWORD written = 99;
    EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));
    EXPECT_LT(LastError(), 0);
    EXPECT_EQ(written, 0u);
    CloseHandle(file);
}

TEST_F(FileHandleTest, NullAndForeignHandles)
{
    char buffer[4];
    DWORD count = 0;
    // A null handle makes ReadFile fail without changing the last error, whereas SetFilePointerEx
    // below reports ERROR_INVALID_PARAMETER for it.
    SetLastError(55);
    EXPECT_FALSE(ReadFile(nullptr, buffer, 4, &count, nullptr));
    EXPECT_EQ(LastError(), 55);
    EXPECT_FALSE(WriteFile(nullptr, buffer, 4, &count, nullptr));
    LARGE_INTEGER zero = {};
    EXPECT_FALSE(SetFilePointerEx(nullptr, zero, nullptr, FILE_BEGIN));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(GetFileSizeEx(nullptr, &zero));
    ry::test::WriteFile(game_.root() / "some.dat", "abc");
    // Opened for both reading and writing, so the refusals that follow can come only from the null
    // buffer and not from missing access.
    HANDLE some = Open("some.dat", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(some, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ReadFile(some, nullptr, 4, &count, nullptr)); // no buffer to read into
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(WriteFile(some, nullptr, 4, &count, nullptr));
    EXPECT_EQ(count, 0u);
    CloseHandle(some);
    EXPECT_EQ(ry::test::ReadFile(game_.root() / "some.dat"), "abc");

    // An event is a live handle of another type: the read has to check the type of the object, not
    // just that the handle exists.
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_FALSE(ReadFile(event, buffer, 4, &count, nullptr)); // not a file
    CloseHandle(event);
}

// Reads and seeks behave alike with and without the buffer.
class FileHandleModes : public FileHandleTest, public ::testing::WithParamInterface<bool> {
protected:
    // The order counts: the base class forgets the old settings, then the registry is opened and
    // UseFileBuffering written, all before a test opens a file. A value written after the first
    // open would not be seen until the next reset.
    void SetUp() override
    {
        FileHandleTest::SetUp();
        ASSERT_EQ(OpenRegistryFile("Pellum Tests:Registry.xml", host::fs::kUserDomain, host::fs::FourCC("asup")), 0);
        ASSERT_EQ(RegWriteDWORD(HKEY_CURRENT_USER, "Software\\Pellum\\Config", "UseFileBuffering", GetParam()), 0);
    }
    // Saving is switched off while the registry closes, so the test values are not written out,
    // and switched on again because the registry object is shared with the tests that follow.
    void TearDown() override
    {
        GetSharedRegistry().SetSaveEnabled(false);
        GetSharedRegistry().Close();
        GetSharedRegistry().SetSaveEnabled(true);
        FileHandleTest::TearDown();
    }
    // The reference checks that the handle really is a file. A wrong type gives false, the same
    // answer as a plain unbuffered file.
    bool IsBuffered(HANDLE file)
    {
        THandleRef<Pellum::FileHandle> handle(file, kHandleFile);
        return handle && handle->GetBuffer() != nullptr;
    }
};

// With 100 bytes in the file, reading 60 and then asking for 100 gives 60 and 40, and the short
// read still succeeds with last error 0. Only a read that starts at the end and gets nothing
// fails, with -39 as the last error.
TEST_P(FileHandleModes, ShortReadThenEndOfFile)
{
    Write("sixty.dat", std::string(100, 'a'));
    HANDLE file = Open("sixty.dat", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(IsBuffered(file), GetParam());
    char buffer[100];
    DWORD count = 0;
    ASSERT_TRUE(ReadFile(file, buffer, 60, &count, nullptr));
    EXPECT_EQ(count, 60u);
    EXPECT_TRUE(ReadFile(file, buffer, 100, &count, nullptr));
    EXPECT_EQ(count, 40u);
    EXPECT_EQ(LastError(), 0);
    EXPECT_FALSE(ReadFile(file, buffer, 100, &count, nullptr));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(LastError(), -39);

    // The offset in the OVERLAPPED decides where this read starts, although the mark is already at
    // the end: from 98 in a 100-byte file, 2 of the 10 requested bytes remain.
    OVERLAPPED at = {};
    at.Offset = 98;
    EXPECT_TRUE(ReadFile(file, buffer, 10, &count, &at));
    EXPECT_EQ(count, 2u);
    CloseHandle(file);
}

// Works on a 10-byte file. A target before the start is refused with ERROR_NEGATIVE_SEEK and
// leaves the mark where it was, while a target past the end is accepted.
TEST_P(FileHandleModes, SeekRules)
{
    Write("seek.dat", "0123456789");
    HANDLE file = Open("seek.dat", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(IsBuffered(file), GetParam());
    LARGE_INTEGER d = {};
    LARGE_INTEGER position = {};

    d.QuadPart = 0;
    ASSERT_TRUE(SetFilePointerEx(file, d, &position, FILE_END));
    EXPECT_EQ(position.QuadPart, 10);

    d.QuadPart = 4;
    ASSERT_TRUE(SetFilePointerEx(file, d, &position, FILE_BEGIN));
    EXPECT_EQ(position.QuadPart, 4);
    // From mark 4, a distance of -5 would give -1, so it is refused. The zero-distance seek
    // further down reads the mark back and must still find 4.
    d.QuadPart = -5;
    EXPECT_FALSE(SetFilePointerEx(file, d, &position, FILE_CURRENT));
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    d.QuadPart = -1;
    EXPECT_FALSE(SetFilePointerEx(file, d, &position, FILE_BEGIN));
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    d.QuadPart = 0;
    ASSERT_TRUE(SetFilePointerEx(file, d, &position, FILE_CURRENT));
    EXPECT_EQ(position.QuadPart, 4); // unchanged by the refusals

    // Distances from the end are added to the size: 10 - 3 is 7, whereas 10 - 20 is -10 and is
    // refused.
    d.QuadPart = -3;
    ASSERT_TRUE(SetFilePointerEx(file, d, &position, FILE_END));
    EXPECT_EQ(position.QuadPart, 7);
    d.QuadPart = -20;
    EXPECT_FALSE(SetFilePointerEx(file, d, &position, FILE_END));

    // Beyond the end: reported, the mark stays at the end, the next write appends.
    d.QuadPart = 50;
    ASSERT_TRUE(SetFilePointerEx(file, d, &position, FILE_BEGIN));
    EXPECT_EQ(position.QuadPart, 50);
    EXPECT_EQ(LastError(), -39);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "AB", 2, &written, nullptr));
    EXPECT_EQ(written, 2u);
    CloseHandle(file);
    EXPECT_EQ(ry::test::ReadFile(game_.root() / "seek.dat"), "0123456789AB");
}

TEST_P(FileHandleModes, WritesReachTheFileAndInformationIsReported)
{
    HANDLE file = Open("info.dat", GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "hello world", 11, &written, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    // Filling the structure with 0xFF first proves that the zero fields are really stored by the
    // call and not left over from initialisation.
    std::memset(&info, 0xFF, sizeof info);
    // Asked while the file is still open, so the size of 11 has to include bytes that may so far
    // be only in the buffer.
    ASSERT_TRUE(GetFileInformationByHandle(file, &info));
    EXPECT_EQ(info.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(info.nFileSizeLow, 11u);
    EXPECT_EQ(info.nFileSizeHigh, 0u);
    EXPECT_EQ(info.nNumberOfLinks, 0u);
    EXPECT_EQ(info.nFileIndexLow, 0u);
    EXPECT_EQ(info.dwVolumeSerialNumber, 0u);
    // A null structure is accepted and reported as success.
    EXPECT_TRUE(GetFileInformationByHandle(file, nullptr));
    CloseHandle(file);
    EXPECT_EQ(ry::test::ReadFile(game_.root() / "info.dat"), "hello world");
}

// The flag wins over the setting: even when UseFileBuffering is on, this handle gets no buffer.
TEST_P(FileHandleModes, NoBufferingFlagGivesAPlainHandle)
{
    Write("plain.dat", "x");
    HANDLE file = Open("plain.dat", GENERIC_READ, OPEN_EXISTING, FILE_FLAG_NO_BUFFERING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(IsBuffered(file));
    CloseHandle(file);
}

using FileHandleSettings = FileHandleModes;

// The limit is a property of the whole process, so the test compares getrlimit before and after an
// open, the moment at which the settings take effect.
TEST_P(FileHandleSettings, OpenFileLimitIsAppliedAndTinyValuesAreIgnored)
{
    rlimit before = {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    ASSERT_EQ(RegWriteDWORD(HKEY_CURRENT_USER, "Software\\Pellum\\Config", "NumOpenFiles", 8), 0);
    // Without this reset the open below could use settings already read and never look at the new
    // NumOpenFiles.
    Pellum::ResetFileConfiguration();
    Write("limit.dat", "x");
    HANDLE file = Open("limit.dat", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    rlimit after = {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &after), 0);
    EXPECT_EQ(after.rlim_cur, before.rlim_cur); // 8 would starve the process

    // The setting is a 32-bit DWORD, so an unlimited or larger hard limit cannot be written to it
    // and the second half is left out.
    if (before.rlim_max == RLIM_INFINITY || before.rlim_max > 0xFFFFFFFFu)
        return;
    // Asks for exactly the hard limit, the highest value an unprivileged process may set. The soft
    // limit must then equal it, and it stays raised for the tests that run later in this process.
    ASSERT_EQ(RegWriteDWORD(HKEY_CURRENT_USER, "Software\\Pellum\\Config", "NumOpenFiles", DWORD(before.rlim_max)), 0);
    Pellum::ResetFileConfiguration();
    file = Open("limit.dat", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &after), 0);
    EXPECT_EQ(after.rlim_cur, before.rlim_max);
}

INSTANTIATE_TEST_SUITE_P(Buffering, FileHandleModes, ::testing::Bool());
// FileHandleSettings is another name for the same fixture, so its test runs once with buffering
// off instead of in both modes.
INSTANTIATE_TEST_SUITE_P(Unbuffered, FileHandleSettings, ::testing::Values(false));

TEST_F(FileHandleTest, FileTimesAreLocalAndRoundTrip)
{
    Write("times.dat", "t");
    HANDLE file = Open("times.dat", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The third field is the day of the week, which SystemTimeToFileTime ignores, so 0 is fine
    // here. The time is 14 July 2009, 13:45:30, with no milliseconds.
    SYSTEMTIME when = {2009, 7, 0, 14, 13, 45, 30, 0};
    FILETIME stamp = {};
    ASSERT_TRUE(SystemTimeToFileTime(&when, &stamp));
    // The null creation time leaves that field out, and GetFileTime likewise accepts null for a
    // time the caller does not want.
    ASSERT_TRUE(SetFileTime(file, nullptr, &stamp, &stamp));
    FILETIME access = {}, write = {};
    ASSERT_TRUE(GetFileTime(file, nullptr, &access, &write));
    EXPECT_EQ(CompareFileTime(&write, &stamp), 0);
    EXPECT_EQ(CompareFileTime(&access, &stamp), 0);
    CloseHandle(file);
}

TEST_F(FileHandleTest, NamesResolveWithoutRegardToCase)
{
    Write("Data/Levels/Level1.DAT", "level");
    // Covers different case, both separators and a "." component, all of which must reach the same
    // item even on a case-sensitive file system.
    for (const char* path : {"data\\levels\\level1.dat", "DATA/LEVELS/LEVEL1.dat", "Data\\Levels\\.\\Level1.DAT"}) {
        HANDLE file = Open(path, GENERIC_READ, OPEN_EXISTING);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
        char buffer[8] = {};
        DWORD count = 0;
        // Eight bytes are requested and five exist, so success depends on a short read not
        // counting as an error.
        EXPECT_TRUE(ReadFile(file, buffer, 8, &count, nullptr));
        EXPECT_EQ(std::string(buffer, count), "level");
        CloseHandle(file);
    }
}

TEST_F(FileHandleTest, ReadsStayInsideTheAllowedFolders)
{
    ry::test::WriteFile(game_.outside() / "secret.txt", "secret");
    ry::test::WriteFile(game_.patch() / "Patch.txt", "patched");
    const std::string outsidePath = (game_.outside() / "secret.txt").string();
    const std::string windowsOutside = "C:" + outsidePath;
    // Each form is refused for climbing above its folder or for landing outside the allowed ones.
    // "..\\game\\x.txt" would come back into the root, yet it fails too, since the climb alone is
    // enough.
    for (const std::string& path : {std::string("..\\outside\\secret.txt"), std::string("a\\..\\..\\outside\\secret.txt"),
                                    std::string("..\\game\\x.txt"), outsidePath, windowsOutside,
                                    std::string("upd:..\\outside\\secret.txt"), std::string("Nowhere:secret.txt")}) {
        EXPECT_EQ(Open(path.c_str(), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE) << path;
        // The same paths are tried with CREATE_ALWAYS, which would empty or create the target if
        // the check came after the file was touched. The contents are compared below.
        EXPECT_EQ(Open(path.c_str(), GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE) << path;
    }
    EXPECT_EQ(ry::test::ReadFile(game_.outside() / "secret.txt"), "secret");

    // The patch folder lies beside the root and is reachable through its prefix, with names
    // matched regardless of case: patch.txt finds Patch.txt.
    HANDLE patched = Open("upd:patch.txt", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(patched, INVALID_HANDLE_VALUE);
    CloseHandle(patched);

    // A volume path inside the data root is fine.
    ry::test::WriteFile(game_.root() / "inside.txt", "in");
    const std::string hfs = host::fs::POSIXToHFS((game_.root() / "inside.txt").string());
    HANDLE inside = Open(hfs.c_str(), GENERIC_READ, OPEN_EXISTING);
    EXPECT_NE(inside, INVALID_HANDLE_VALUE);
    CloseHandle(inside);
}

} // namespace
