/*
 * Checks the path helpers on plain strings through tables, and the calls that touch the disk on
 * real folders, reading the outcome back through the standard library. Temporary files and the
 * trash live in fixed folders below the test root, so those tests clear them first to get
 * predictable numbers. The line reader is driven through a small helper that joins its results
 * into one string, and the limit test puts the process back as it was.
 */
#include "platform/foundation/files/FileUtilities.h"

#include "platform/foundation/files/FilesTestSupport.h"
#include "tools/testmain/TestSupport.h"

#include "host/fs/Volumes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace hfs = host::fs;
namespace stdfs = std::filesystem;
using namespace ry::test;

namespace {

CString S(const char* text)
{
    return CString(text, -1, kCFStringEncodingUTF8);
}

std::string U(const CString& s)
{
    return UTF8FromString(s);
}

TEST(FileUtilities, PathStrings)
{
    // Each path goes through three functions on its own. The empty path is the edge case: nothing
    // to strip, a lone separator when one is ensured, and an empty last component.
    struct Case {
        const char* path;
        CFURLPathStyle style;
        const char* stripped;
        const char* ensured;
        const char* last;
    } cases[] = {
        {"a:b:", kCFURLHFSPathStyle, "a:b", "a:b:", "b"},
        {"a:b", kCFURLHFSPathStyle, "a:b", "a:b:", "b"},
        {"/x/y/", kCFURLPOSIXPathStyle, "/x/y", "/x/y/", "y"},
        {"c\\d", kCFURLWindowsPathStyle, "c\\d", "c\\d\\", "d"},
        {"plain", kCFURLPOSIXPathStyle, "plain", "plain/", "plain"},
        {"", kCFURLPOSIXPathStyle, "", "/", ""},
    };
    for (const Case& c : cases) {
        // Both functions edit in place, so each needs its own copy of the input.
        CString stripped = S(c.path), ensured = S(c.path);
        StripTrailingSeparator(stripped, c.style);
        EnsureTrailingSeparator(ensured, c.style);
        EXPECT_EQ(U(stripped), c.stripped) << c.path;
        EXPECT_EQ(U(ensured), c.ensured) << c.path;
        EXPECT_EQ(U(GetLastPathComponent(S(c.path), c.style)), c.last) << c.path;
    }
    // Covers a double extension that goes as a whole, a dot in a folder name that must not count,
    // an empty extension that only removes, and a given dot that must not be doubled.
    struct Ext {
        const char* path;
        const char* extension;
        const char* result;
    } extensions[] = {
        {"dir/archive.tar.gz", "zip", "dir/archive.zip"},
        {"a.b/c", "txt", "a.b/c.txt"},
        {"a.b/c.old", "", "a.b/c"},
        {"name", ".dat", "name.dat"},
    };
    for (const Ext& e : extensions) {
        CString path = S(e.path);
        EXPECT_EQ(U(SetPathExtension(path, S(e.extension), kCFURLPOSIXPathStyle)), e.result) << e.path;
    }
}

TEST(FileUtilities, CreateFolderPathMakesEveryMissingFolder)
{
    TempDir dir;
    CFile root = FileAt(dir.path()), out;
    // Starts as true so that the false expected below proves the call wrote it.
    bool existed = true;
    ASSERT_EQ(CFile::CreateFolderPath(root, S(":A:B:C:"), out, &existed, kCFURLHFSPathStyle), 0);
    EXPECT_FALSE(existed);
    EXPECT_TRUE(stdfs::is_directory(dir / "A/B/C"));
    EXPECT_TRUE(out == FileAt(dir / "A/B/C"));
    ASSERT_EQ(CFile::CreateFolderPath(root, S(":a:b:c"), out, &existed, kCFURLHFSPathStyle), 0);
    EXPECT_TRUE(existed);  // found again, case ignored
    ASSERT_EQ(CFile::CreateFolderPath(root, S(""), out, nullptr, kCFURLHFSPathStyle), 0);
    EXPECT_TRUE(out == root);
    WriteFile(dir / "file", "");
    // The plain file is accepted as an existing parent; the error comes from making sub beneath
    // it.
    EXPECT_NE(CFile::CreateFolderPath(root, S("file/sub"), out, nullptr, kCFURLPOSIXPathStyle), 0);
}

TEST(FileUtilities, MakeUniqueNumbersAndCuts)
{
    TempDir dir;
    CFile folder = FileAt(dir.path());
    WriteFile(dir / "Notes.txt", "");
    CFile unique;
    EXPECT_EQ(U(unique.MakeUnique(folder, S("Fresh"), true, false).GetName()), "Fresh");
    // Nothing called Fresh is on disk, as the call before only chose the name. The number comes
    // from alwaysNumber alone.
    EXPECT_EQ(U(unique.MakeUnique(folder, S("Fresh"), true, true).GetName()), "Fresh 1");
    EXPECT_EQ(U(unique.MakeUnique(folder, S("Notes.txt"), true, false).GetName()), "Notes 1.txt");
    EXPECT_EQ(U(unique.MakeUnique(folder, S("Notes.txt"), false, false).GetName()), "Notes.txt 1");
    EXPECT_FALSE(unique.Exists());

    std::string name28(28, 'n');
    WriteFile(dir / (name28 + ".dat"), "");
    EXPECT_EQ(U(unique.MakeUnique(folder, S((name28 + ".dat").c_str()), true, false).GetName()),
              std::string(25, 'n') + " 1.dat");
    // A name no longer than the excess loses characters of its extension instead.
    std::string longExtension = "ab." + std::string(29, 'e');
    WriteFile(dir / longExtension, "");
    std::string got = U(unique.MakeUnique(folder, S(longExtension.c_str()), true, false).GetName());
    // "ab", " 1" and the 30 characters from the dot on make 34, 3 too many. The name has only 2,
    // so the extension drops to 27 and the total is 31.
    EXPECT_EQ(got.size(), 31u);
    EXPECT_EQ(got.substr(0, 5), "ab 1.");
    // With the first number taken as well, the search has to go on to 2.
    WriteFile(dir / "Notes 1.txt", "");
    EXPECT_EQ(U(unique.MakeUnique(folder, S("Notes.txt"), true, false).GetName()), "Notes 2.txt");
}

TEST(FileUtilities, TemporaryFilesAreNumberedAndPrivate)
{
    std::string tmp = (ry::test::FilesRoot() / "tmp").string();
    // Leftovers from an earlier run would shift the numbers expected below.
    stdfs::remove_all(tmp);
    CFile first, second, folder;
    ASSERT_TRUE(first.CreateTempFile(hfs::FourCC("crea"), hfs::FourCC("TEMP"), false));
    // The first file is on disk by now, so this one has to take the next number.
    ASSERT_TRUE(second.CreateTempFile(0, 0, false));
    EXPECT_EQ(U(first.GetName()), "TK_tmp");
    EXPECT_EQ(U(second.GetName()), "TK_tmp 1");
    EXPECT_EQ(first.GetFileType(), hfs::FourCC("TEMP"));
    struct stat st;
    ASSERT_EQ(::stat((tmp + "/TK_tmp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(folder.CreateTempFile(0, 0, true));  // a folder is not a file
    EXPECT_TRUE(stdfs::is_directory(tmp + "/TK_tmp 2"));
    first.Delete(false);
    second.Delete(false);
    folder.Delete(true);
}

TEST(FileUtilities, MoveToTrash)
{
    std::string trash = (ry::test::FilesRoot() / "home/.local/share/Trash").string();
    stdfs::remove_all(trash);
    TempDir dir;
    WriteFile(dir / "doc.txt", "mine");
    CFile doc = FileAt(dir / "doc.txt");
    doc.SetTypeAndCreator(hfs::FourCC("crea"), hfs::FourCC("TEXT"));
    EXPECT_EQ(doc.MoveToTrash(), 0);  // no trash: nothing happens
    EXPECT_TRUE(doc.Exists());

    // The files folder is now there, so the same call that did nothing above moves the document.
    stdfs::create_directories(trash + "/files");
    WriteFile(trash + "/files/doc.txt", "older");
    EXPECT_EQ(doc.MoveToTrash(), 0);
    EXPECT_FALSE(stdfs::exists(dir / "doc.txt"));
    // The older document keeps its name and the new one is numbered after the whole name, with the
    // extension not split off.
    EXPECT_EQ(ReadFile(trash + "/files/doc.txt 1"), "mine");
    EXPECT_TRUE(stdfs::exists(trash + "/info/doc.txt 1.trashinfo"));
    // The file type has to travel with the file into the trash.
    EXPECT_EQ(FileAt(trash + "/files/doc.txt 1").GetFileType(), hfs::FourCC("TEXT"));
    // The object still names the old place: nothing exists there, but the name is the original one
    // and not the numbered one.
    EXPECT_FALSE(doc.Exists());
    EXPECT_EQ(U(doc.GetName()), "doc.txt");
}

TEST(FileUtilities, ResolveAliasesInPath)
{
    TempDir dir;
    WriteFile(dir / "real/inner.txt", "x");
    stdfs::create_directory_symlink(dir / "real", dir / "alias");
    // Made canonical because the temporary directory may itself lie behind a link, which would
    // make the expected path differ from the resolved one.
    std::string base = hfs::POSIXToHFS(stdfs::canonical(dir.path()).string());
    std::string realFolder = base + ":real:";
    CString path = S((base + ":alias").c_str());
    EXPECT_TRUE(ResolveAliasesInPath(path));
    EXPECT_EQ(U(path), realFolder);
    CString plain = S((base + ":real:inner.txt").c_str());
    EXPECT_FALSE(ResolveAliasesInPath(plain));
    EXPECT_EQ(U(plain), base + ":real:inner.txt");
    // Neither "here" nor "nothing" exists, so the search climbs to the base folder, which is no
    // alias, and the path counts as unresolved.
    CString missing = S((base + ":nothing:here").c_str());
    EXPECT_FALSE(ResolveAliasesInPath(missing));
}

// Puts a bar after each returned piece, so that the split between calls shows in the result. size
// must not exceed the 64 bytes of the buffer, and must not be 1, which would return empty strings
// without end.
std::string Lines(const std::string& bytes, int size)
{
    TempDir dir;
    WriteFile(dir / "in", bytes);
    FILE* in = std::fopen((dir / "in").c_str(), "rb");
    std::string out;
    char buffer[64];
    while (char* line = ReadTextLine(buffer, size, in))
        out += std::string(line) + "|";
    std::fclose(in);
    return out;
}

TEST(FileUtilities, ReadTextLinePairsLineEnds)
{
    // CR LF and LF CR each count as one line end; the last line has none and comes back without a
    // newline.
    EXPECT_EQ(Lines("a\r\nb\n\rc", 64), "a\n|b\n|c|");
    // Equal characters in a row are separate line ends, so an empty line appears between them. The
    // final newline adds no empty line after it.
    EXPECT_EQ(Lines("a\r\rb\n\nc\n", 64), "a\n|\n|b\n|\n|c\n|");
    EXPECT_EQ(Lines("0123456789", 4), "012|345|678|9|");
    EXPECT_EQ(Lines("abc\ndef", 4), "abc|\n|def|");  // the line end waits for the next call
    EXPECT_EQ(Lines("", 64), "");
    char buffer[4];
    // A size of 0 is turned away before the stream is touched, so the test never waits for
    // standard input.
    EXPECT_EQ(ReadTextLine(buffer, 0, stdin), nullptr);
}

TEST(FileUtilities, SetMaxOpenFilesMovesTheSoftLimitOnly)
{
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_EQ(SetMaxOpenFiles(256), 0);
    struct rlimit now;
    getrlimit(RLIMIT_NOFILE, &now);
    EXPECT_EQ(now.rlim_cur, 256u);
    EXPECT_EQ(now.rlim_max, before.rlim_max);
    // The bound keeps the hard limit plus 1 within 32 bits; 0xFFFFFFFF plus 1 would wrap to 0 and
    // ask for something else.
    if (before.rlim_max != RLIM_INFINITY && before.rlim_max < 0xFFFFFFFFu) {
        EXPECT_EQ(SetMaxOpenFiles(UInt32(before.rlim_max + 1)), hfs::paramErr);
    }
    // The limit belongs to the whole process, so later tests would otherwise run with 256.
    setrlimit(RLIMIT_NOFILE, &before);
}

} // namespace
