/*
 * Runs the Win32 file layer against real folders supplied by the fixture, with one table test for
 * the wildcard matcher alone. Items are set up and checked through std::filesystem or the host
 * catalog, and reached through game paths with either separator and free letter case, so both
 * views of the disk must agree. File Manager codes are compared as signed numbers through
 * LastError.
 */
#include "Pellum/Win32FileSystem.h"

#include "Pellum/FilesTestSupport.h"
#include "Pellum/GamePath.h"
#include "host/fs/Catalog.h"
#include "host/fs/Volumes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace hfs = host::fs;

namespace {

LONG LastError()
{
    // The signed view lets a code be compared as -43 instead of 4294967253.
    return LONG(GetLastError());
}

TEST(MatchWildcard, Rules)
{
    // These rows differ from common shell rules: "?" matches only itself, and "*" rejects an empty
    // name. In "banana" the second star reaches the end by back-tracking one unit at a time.
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.txt", "a.txt", true},     {"*.txt", ".txt", false},   {"*.txt", "A.TXT", true},
        {"*.txt", "a.txt.bak", false}, {"a?c", "abc", false},      {"a?c", "a?c", true},
        {"*", "x", true},             {"*", "", false},           {"", "x", false},
        {"le*el*.dat", "level12.dat", true}, {"*a*", "banana", true}, {"*a", "a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchWildcard(CString(c.pattern), CString(c.name), false), c.match) << c.pattern << " " << c.name;
    // The same pair matches in the table above, where case is ignored.
    EXPECT_FALSE(MatchWildcard(CString("*.txt"), CString("A.TXT"), true));
}

class FileSystemTest : public ::testing::Test {
protected:
    void Write(const std::string& relative, const std::string& bytes = "x")
    {
        // Tests write into folders that do not exist yet and rely on WriteFile to make them.
        ry::test::WriteFile(game_.root() / relative, bytes);
    }
    // Walks a search to its end and checks the final error, a repeated call past the end and the
    // close, so each listing test covers these too.
    std::vector<std::string> List(const char* pattern)
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA(pattern, &data);
        // No match and a failed listing both come back as an empty vector; tests that must tell
        // them apart call FindFirstFileA themselves.
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do
            names.push_back(data.cFileName);
        while (FindNextFileA(find, &data));
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_FALSE(FindNextFileA(find, &data));
        EXPECT_TRUE(FindClose(find));
        return names;
    }

    GameFolders game_;
};

TEST_F(FileSystemTest, ListingFollowsTheWildcardRulesInNameOrder)
{
    for (const char* name : {"b.txt", "A.txt", "c.TXT", "noext", ".txt", "d.dat"})
        Write(std::string("list/") + name);
    std::filesystem::create_directories(game_.root() / "list/Sub");

    // Names without a dot and folders are listed as well. Case does not affect the order: plain
    // byte order would put "Sub" straight after "A.txt".
    EXPECT_EQ(List("list\\*.*"), (std::vector<std::string>{".txt", "A.txt", "b.txt", "c.TXT", "d.dat", "noext", "Sub"}));
    // ".txt" is absent because the star needs at least one character before the dot.
    EXPECT_EQ(List("LIST/*.txt"), (std::vector<std::string>{"A.txt", "b.txt", "c.TXT"}));
    // The question mark is no wildcard, and no file has that literal name.
    EXPECT_EQ(List("list\\?.txt"), std::vector<std::string>{});
    // A pattern without a star finds the one item of that name.
    EXPECT_EQ(List("list\\noext"), std::vector<std::string>{"noext"});
}

TEST_F(FileSystemTest, FindDataDescribesTheEntries)
{
    Write("info/file.bin", "12345");
    std::filesystem::create_directories(game_.root() / "info/folder");
    const CFile file(StringFromUTF8((game_.root() / "info/file.bin").string()), kCFURLPOSIXPathStyle);
    // The two codes differ, so type and creator landing in each other's fields would show below.
    ASSERT_EQ(CFile(file).SetTypeAndCreator(0x41424344, 0x45464748), 0); // creator 'ABCD', type 'EFGH'

    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("info\\*.*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "file.bin");
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.dwFileType, 0x45464748u);
    EXPECT_EQ(data.dwCreatorType, 0x41424344u);
    // Both fields are filled from the modification time.
    EXPECT_EQ(CompareFileTime(&data.ftLastAccessTime, &data.ftLastWriteTime), 0);
    ASSERT_TRUE(FindNextFileA(find, &data));
    EXPECT_STREQ(data.cFileName, "folder");
    // An exact comparison: a folder must not carry NORMAL as well.
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(FindClose(find));
    EXPECT_FALSE(FindClose(find)); // already freed: answered, not followed
    EXPECT_FALSE(FindClose(nullptr));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST_F(FileSystemTest, EmptyFoldersAndMissesGiveNoHandle)
{
    std::filesystem::create_directories(game_.root() / "empty");
    Write("some/a.dat");
    WIN32_FIND_DATAA data;
    // A non-zero value is planted first, so the 0 expected afterwards must come from the call.
    SetLastError(55);
    EXPECT_EQ(FindFirstFileA("empty\\*.*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(LastError(), 0);
    SetLastError(55);
    EXPECT_EQ(FindFirstFileA("some\\*.txt", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(LastError(), 0);
    EXPECT_EQ(FindFirstFileA("missing\\*.*", &data), INVALID_HANDLE_VALUE);
    // A missing folder gives -120, not the -43 used for a missing file.
    EXPECT_EQ(LastError(), -120);
    EXPECT_EQ(FindFirstFileA("..\\outside\\*.*", &data), INVALID_HANDLE_VALUE);
}

TEST_F(FileSystemTest, EightBitNamesAreUTF8OnDisk)
{
    Write("names/caf\xC3\xA9.txt", "accent"); // UTF-8 on disk
    // The byte must be decoded before the name is looked up without regard to case; the accented
    // letter is lower case on both sides.
    EXPECT_EQ(GetFileAttributesA("names\\CAF\x8E.TXT"), FILE_ATTRIBUTE_NORMAL); // Mac Roman e-acute
    FILE* stream = Pellum::fopen("names\\caf\x8E.txt", "r");
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    // The listing converts back, so the two bytes C3 A9 on disk come out as the single 8E.
    EXPECT_EQ(List("names\\*.*"), std::vector<std::string>{"caf\x8E.txt"});

    FILE* created = Pellum::fopen("names\\na\x96ve.txt", "w"); // Mac Roman n-tilde
    ASSERT_NE(created, nullptr);
    std::fclose(created);
    // Creating a file goes the other way: the byte 96 is written to disk as C3 B1.
    EXPECT_TRUE(std::filesystem::exists(game_.root() / "names/na\xC3\xB1ve.txt"));
}

TEST_F(FileSystemTest, SnapshotIgnoresLaterChanges)
{
    Write("snap/one");
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("snap\\*.*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    Write("snap/two");
    // FindFirstFileA already handed out "one", the only record taken, so the search is over
    // although the folder now holds two files.
    EXPECT_FALSE(FindNextFileA(find, &data));
    FindClose(find);
}

TEST_F(FileSystemTest, FoldersFilesAndMoves)
{
    EXPECT_TRUE(CreateDirectoryA("Saves", nullptr));
    EXPECT_TRUE(CreateDirectoryA("saves", nullptr)); // exists: fine
    // Only the last part of a path is created, not the folders above it.
    EXPECT_FALSE(CreateDirectoryA("no\\parent", nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(game_.root() / "Saves"));

    EXPECT_FALSE(DeleteFileA("saves\\missing.sav"));
    EXPECT_EQ(LastError(), -43);

    Write("Saves/slot1.sav", "one");
    // Both names share a parent, so this is a rename without a move.
    EXPECT_TRUE(MoveFileA("saves\\slot1.sav", "saves\\slot2.sav"));
    EXPECT_EQ(ry::test::ReadFile(game_.root() / "Saves/slot2.sav"), "one");
    EXPECT_TRUE(CreateDirectoryA("Backup", nullptr));
    // Folder and name both change here, so the move and the rename both run.
    EXPECT_TRUE(MoveFileA("saves\\slot2.sav", "backup\\old.sav"));
    EXPECT_EQ(ry::test::ReadFile(game_.root() / "Backup/old.sav"), "one");
    // Three refusals follow: a missing source, a missing target folder and a target outside the
    // game folders.
    EXPECT_FALSE(MoveFileA("saves\\gone.sav", "backup\\x.sav"));
    EXPECT_FALSE(MoveFileA("backup\\old.sav", "nofolder\\x.sav"));
    EXPECT_FALSE(MoveFileA("backup\\old.sav", "..\\outside\\x.sav"));

    Write("plainfile");
    EXPECT_FALSE(CreateDirectoryA("plainfile", nullptr));
    // A file in the way is an error, unlike the existing folder accepted above.
    EXPECT_EQ(LastError(), -48);

    // Succeeding here also shows that the two refused moves left the file where it was.
    EXPECT_TRUE(DeleteFileA("BACKUP\\OLD.SAV"));
    EXPECT_FALSE(std::filesystem::exists(game_.root() / "Backup/old.sav"));
}

TEST_F(FileSystemTest, Attributes)
{
    Write("attr/file.txt");
    std::filesystem::create_directories(game_.root() / "attr/folder");
    EXPECT_EQ(GetFileAttributesA("attr\\missing"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA("attr\\file.txt"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesA("attr\\folder"), FILE_ATTRIBUTE_DIRECTORY);
    // Only the owner's read bit remains. The answer comes from the mode bits, so it holds even for
    // a user who could write regardless.
    std::filesystem::permissions(game_.root() / "attr/file.txt", std::filesystem::perms::owner_read);
    EXPECT_EQ(GetFileAttributesA("attr\\file.txt"), FILE_ATTRIBUTE_READONLY);

    // The Finder's invisible flag is the hidden attribute, in both calls.
    Write("attr/hidden.txt");
    hfs::ItemRef ref;
    ASSERT_EQ(hfs::MakeRef((game_.root() / "attr/hidden.txt").string(), ref), 0);
    UInt8 info[16] = {};
    // The flags are stored high byte first in bytes 8 and 9, and this flag lies entirely in the
    // high byte.
    info[8] = UInt8(hfs::kFinderIsInvisible >> 8);
    ASSERT_EQ(hfs::SetFinderInfo(ref, info), 0);
    EXPECT_EQ(GetFileAttributesA("attr\\hidden.txt"), FILE_ATTRIBUTE_HIDDEN);
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("attr\\hidden.txt", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(data.wFinderFlags, hfs::kFinderIsInvisible);
    FindClose(find);
}

TEST_F(FileSystemTest, CurrentFolderIsTheDataRoot)
{
    char buffer[1024];
    const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(std::string(buffer), host::fs::POSIXToHFS(game_.root().string()));
    // Four bytes cannot hold the root's path, so the text must survive while the full length is
    // still returned.
    char small[4] = "abc";
    EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), length);
    EXPECT_STREQ(small, "abc");
    char cwd[1024];
    EXPECT_EQ(Pellum::_getcwd(cwd, sizeof cwd), cwd);
    EXPECT_STREQ(cwd, buffer);
    char* allocated = Pellum::_getcwd(nullptr, 1024);
    ASSERT_NE(allocated, nullptr);
    EXPECT_STREQ(allocated, buffer);
    std::free(allocated);

    // The root's own listing, without a folder part.
    Write("top.txt");
    WIN32_FIND_DATAA data;
    // Without a separator the search goes straight to the data root.
    HANDLE find = FindFirstFileA("*.txt", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "top.txt");
    FindClose(find);
}

TEST_F(FileSystemTest, SpecialFoldersAreHfsPathsAndAllowed)
{
    char path[1024];
    // 0x801A is 0x1A with the create flag added and must be answered like the plain number.
    for (int id : {0x801A, 0x1A, 5, 39}) {
        ASSERT_EQ(SHGetFolderPathA(nullptr, id, nullptr, 0, path), 0) << id;
        const std::string text(path);
        ASSERT_FALSE(text.empty());
        // The closing colon lets a file name be appended directly, as is done below.
        EXPECT_EQ(text.back(), ':') << text;
        EXPECT_EQ(text.find('/'), std::string::npos) << text;

        // The settings, saves and profiles live there: a file below opens.
        const std::string file = text + "profile.dat";
        // The HFS path goes back in as a game path, so resolving must accept these folders too.
        FILE* stream = Pellum::fopen(file.c_str(), "w");
        ASSERT_NE(stream, nullptr) << file;
        std::fclose(stream);
    }
    // The junk must be gone afterwards, which shows that the buffer is cleared even for an unknown
    // id.
    std::strcpy(path, "junk");
    EXPECT_EQ(SHGetFolderPathA(nullptr, 0x23, nullptr, 0, path), LONG(0x80000003));
    EXPECT_STREQ(path, "");
    EXPECT_EQ(SHGetFolderPathA(nullptr, 26, nullptr, 0, nullptr), LONG(0x80000003));
}

TEST_F(FileSystemTest, StreamCalls)
{
    // Type comes first and creator second here, the reverse of SetTypeAndCreator.
    Pellum::SetFileTypeAndCreator(0x42494E41, 0x52595247); // 'BINA', 'RYRG'
    FILE* out = Pellum::fopen("Config\\settings.txt", "w");
    // Opening for writing does not create the folder on the way.
    EXPECT_EQ(out, nullptr); // no such folder yet
    EXPECT_EQ(Pellum::mkdir("Config", 0777), 0);
    out = Pellum::fopen("config\\settings.txt", "w");
    ASSERT_NE(out, nullptr);
    std::fputs("Hires 1\n", out);
    std::fclose(out);
    const CFile written(StringFromUTF8((game_.root() / "Config/settings.txt").string()), kCFURLPOSIXPathStyle);
    EXPECT_EQ(written.GetFileType(), 0x42494E41u);
    EXPECT_EQ(written.GetCreator(), 0x52595247u);

    FILE* appended = Pellum::fopen("config\\log.txt", "a");
    ASSERT_NE(appended, nullptr);
    std::fclose(appended);
    const CFile log(StringFromUTF8((game_.root() / "Config/log.txt").string()), kCFURLPOSIXPathStyle);
    // Append mode sets the codes as well.
    EXPECT_EQ(log.GetCreator(), 0x52595247u);

    FILE* in = Pellum::fopen("CONFIG/SETTINGS.TXT", "r");
    ASSERT_NE(in, nullptr);
    char line[16] = {};
    EXPECT_NE(std::fgets(line, sizeof line, in), nullptr);
    EXPECT_STREQ(line, "Hires 1\n");
    std::fclose(in);
    EXPECT_EQ(Pellum::fopen("..\\outside\\x.txt", "w"), nullptr);

    // Without translation the path is the system's own.
    const std::string native = (game_.outside() / "native.txt").string();
    // This file lies outside the game folders, where the translated call above was refused; with
    // translate false the path goes to the system as given.
    FILE* plain = Pellum::fopen(native.c_str(), "w", false);
    ASSERT_NE(plain, nullptr);
    std::fclose(plain);

    const std::u16string wide = u"config\\settings.txt";
    const std::u16string mode = u"rb";
    FILE* w = Pellum::_wfopen(wide.c_str(), mode.c_str());
    ASSERT_NE(w, nullptr);
    std::fclose(w);

    // Reset first, so the error found afterwards was set by the call.
    SetLastError(0);
    EXPECT_EQ(Pellum::remove("config\\missing.txt"), -1);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Pellum::remove("config\\settings.txt"), 0);
    EXPECT_FALSE(std::filesystem::exists(game_.root() / "Config/settings.txt"));
}

} // namespace
