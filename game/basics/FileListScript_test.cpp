/*
 * Feeds short scripts through a file in a test root and inspects the resulting list, and calls the
 * add functions directly for inputs that a script cannot express, such as null names. The list
 * belongs to the fixture and is not cleared between reads, so later steps of a test build on the
 * entries of earlier ones. Expected orders are newest first, as the list stores them.
 */
#include "game/basics/FileListScript.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the names out in list order, so a comparison checks the order as well as the contents.
std::vector<std::string> Names(const std::list<FileListType>& types)
{
    std::vector<std::string> out;
    for (const FileListType& t : types)
        out.push_back(t.name.get());
    return out;
}

struct FileListScriptTest : ::testing::Test {
    ry::test::FileLayerRoot root_;
    FileList list_;

    // Writes the text and reads it back through the same path. What it reads is added to list_, so
    // a test that needs a fresh list must reset it.
    int32_t Read(const std::string& text)
    {
        root_.Write("lists\\files.txt", text);
        return FileList_ReadScript(&list_, "lists\\files.txt");
    }
};

TEST_F(FileListScriptTest, EveryKeywordSetsItsPartOfTheList)
{
    // SKIPPATH and ALIGN stand before the INCLUDE that uses them. The lower-case keyword, the
    // trailing comment and the unknown last line must not disturb the rest.
    ASSERT_EQ(Read("-IM\n"
                   "reversefileorder ; a comment\n"
                   "DUPEOPTION_REPLACE\n"
                   "IGNORETYPE .bak\n"
                   "ALIGNTYPE .ogg 2048\n"
                   "SKIPPATH data\\\n"
                   "ALIGN 512\n"
                   "INCLUDE data\\levels\\a.gsc\n"
                   "INCLUDEAS data\\b.txt stuff\\b.txt 64\n"
                   "NONSENSE words here\n"),
              1);
    EXPECT_EQ(list_.ignoreMissing, 1);
    EXPECT_EQ(list_.reverseOrder, 1);
    EXPECT_EQ(list_.dupeMode, kFileListDupeReplace);
    EXPECT_EQ(Names(list_.ignoredTypes), std::vector<std::string>{".bak"});
    ASSERT_EQ(list_.alignedTypes.size(), 1u);
    EXPECT_EQ(list_.alignedTypes.front().alignment, 2048u);
    EXPECT_STREQ(list_.skipPath.get(), "data\\");
    EXPECT_EQ(list_.alignment, 512);
    ASSERT_EQ(list_.includes.size(), 2u);
    const FileListEntry& as = list_.includes.front(); // newest first
    EXPECT_STREQ(as.fileName.get(), "data\\b.txt");
    EXPECT_STREQ(as.storeAs.get(), "stuff\\b.txt");
    // INCLUDEAS takes no skip path, although one is set at that point in the script.
    EXPECT_EQ(as.skipPath, nullptr);
    EXPECT_EQ(as.alignment, 64u);
    const FileListEntry& inc = list_.includes.back();
    EXPECT_STREQ(inc.fileName.get(), "data\\levels\\a.gsc");
    EXPECT_STREQ(inc.skipPath.get(), "data\\");
    EXPECT_EQ(inc.storeAs, nullptr);
    // Taken from the ALIGN line, while the INCLUDEAS entry above has the 64 from its own line.
    EXPECT_EQ(inc.alignment, 512u);
}

TEST_F(FileListScriptTest, DuplicateOptionsTakeTheLastLine)
{
    struct Case {
        const char* line;
        int32_t mode;
    };
    // -R sets only the file order, so the line after it decides the duplicate mode.
    const Case cases[] = {{"-ID", kFileListDupeSkip},       {"DUPEOPTION_SKIP", kFileListDupeSkip},
                          {"-D", kFileListDupeRefresh},     {"dupeoption_refresh", kFileListDupeRefresh},
                          {"-R\nDUPEOPTION_IGNORE", kFileListDupeIgnore}, {"DUPEOPTION_REPLACE", kFileListDupeReplace}};
    for (const Case& c : cases) {
        list_ = FileList{};
        // -1 is none of the modes. Ignore is 0, the default, so without this its case would pass
        // even if the keyword did nothing.
        list_.dupeMode = -1;
        ASSERT_EQ(Read(std::string(c.line) + "\n"), 1);
        EXPECT_EQ(list_.dupeMode, c.mode) << c.line;
    }
}

// The default is raised when ALIGN is read, so the include that follows already carries 256.
TEST_F(FileListScriptTest, AnAlignOfSixteenIsRaisedTo256)
{
    ASSERT_EQ(Read("ALIGN 16\nINCLUDE a.txt\n"), 1);
    EXPECT_EQ(list_.alignment, 256);
    EXPECT_EQ(list_.includes.front().alignment, 256u);
}

TEST_F(FileListScriptTest, ASecondIgnoredTypeInOtherCaseAddsNothing)
{
    ASSERT_EQ(Read("IGNORETYPE .Bak\nIGNORETYPE .BAK\nIGNORETYPE .tmp\nALIGNTYPE .ogg 16\nALIGNTYPE .OGG 32\n"), 1);
    // The first spelling is kept, and .tmp comes first because it was added last.
    EXPECT_EQ(Names(list_.ignoredTypes), (std::vector<std::string>{".tmp", ".Bak"}));
    ASSERT_EQ(list_.alignedTypes.size(), 1u);
    // The second .ogg line is refused whole: it does not update the alignment from 16 to 32.
    EXPECT_EQ(list_.alignedTypes.front().alignment, 16u);
    EXPECT_EQ(FileList_AddIgnoredType(&list_, nullptr), 0);
    EXPECT_EQ(FileList_AddAlignedType(&list_, nullptr, 4), 0);
}

TEST_F(FileListScriptTest, AlignmentsAbove8192AreRefused)
{
    EXPECT_EQ(FileList_AddAlignedType(&list_, ".a", 8193), 0);
    // The limit itself is allowed. The refused call before it left no .a behind, or this one would
    // be a duplicate.
    EXPECT_EQ(FileList_AddAlignedType(&list_, ".a", 8192), 1);
    EXPECT_EQ(FileList_AddInclude(&list_, "x.txt", nullptr, 8193), 0);
    EXPECT_EQ(FileList_AddIncludeAs(&list_, "x.txt", "y.txt", 8193), 0);
    // A negative number in a script is no alignment either.
    ASSERT_EQ(Read("ALIGNTYPE .b -1\nINCLUDEAS c.txt d.txt -4\n"), 1);
    // The one entry is .a from above. As unsigned numbers, -1 and -4 lie far over 8192.
    EXPECT_EQ(list_.alignedTypes.size(), 1u);
    EXPECT_TRUE(list_.includes.empty());
}

TEST_F(FileListScriptTest, AnIncludeNoLongerThanTheSkipPathIsRefused)
{
    EXPECT_EQ(FileList_AddInclude(&list_, "data", "data", 0), 0);  // the skip path's length
    EXPECT_EQ(FileList_AddInclude(&list_, "dat", "data", 0), 0);   // shorter
    EXPECT_EQ(FileList_AddInclude(&list_, "", nullptr, 0), 0);     // empty without a skip path
    EXPECT_EQ(FileList_AddInclude(&list_, nullptr, nullptr, 0), 0);
    EXPECT_EQ(FileList_AddInclude(&list_, "data\\a", "data", 0), 1);
    // The differing skip path does not help: the file name alone decides, ignoring case.
    EXPECT_EQ(FileList_AddInclude(&list_, "DATA\\A", nullptr, 0), 0); // already listed
    EXPECT_EQ(list_.includes.size(), 1u);
    // The skip path is 7 characters long. The first include has just those 7 and is refused; the
    // second has 12 and becomes the list's second entry.
    ASSERT_EQ(Read("SKIPPATH levels\\\nINCLUDE levels\\\nINCLUDE levels\\x.gsc\n"), 1);
    ASSERT_EQ(list_.includes.size(), 2u);
    EXPECT_STREQ(list_.includes.front().fileName.get(), "levels\\x.gsc");
}

TEST_F(FileListScriptTest, IncludeAsRefusesTheSameFileUnderTheSameName)
{
    ASSERT_EQ(FileList_AddInclude(&list_, "data\\a.txt", "data\\", 0), 1);
    // Stored as "a.txt": the file name less the skip path.
    EXPECT_EQ(FileList_AddIncludeAs(&list_, "data\\a.txt", "A.TXT", 0), 0);
    EXPECT_EQ(FileList_AddIncludeAs(&list_, "data\\a.txt", "b.txt", 0), 1);
    EXPECT_EQ(FileList_AddIncludeAs(&list_, "DATA\\A.TXT", "b.txt", 0), 0);
    // A different file may take a stored name that is already in use.
    EXPECT_EQ(FileList_AddIncludeAs(&list_, "data\\c.txt", "b.txt", 0), 1);
    EXPECT_EQ(FileList_AddIncludeAs(&list_, "data\\a.txt", "", 0), 0);
    EXPECT_EQ(FileList_AddIncludeAs(&list_, nullptr, "x", 0), 0);
    EXPECT_EQ(FileList_AddIncludeAs(&list_, "x", nullptr, 0), 0);
    // One plain include and two stored as b.txt; the refused calls added nothing.
    EXPECT_EQ(list_.includes.size(), 3u);
}

TEST_F(FileListScriptTest, AMissingScriptIsNotOpened)
{
    EXPECT_EQ(FileList_ReadScript(&list_, "lists\\none.txt"), 0);
    // A null path fails before any parser is opened.
    EXPECT_EQ(FileList_ReadScript(&list_, nullptr), 0);
    EXPECT_TRUE(list_.includes.empty());
}

TEST(FileListEntry, InitKeepsCopiesAndNulls)
{
    char name[] = "a.txt";
    FileListEntry e;
    FileList_InitEntry(&e, name, nullptr, "", 32);
    // Changing the caller's buffer afterwards shows that the entry holds its own copy.
    name[0] = 'b';
    EXPECT_STREQ(e.fileName.get(), "a.txt");
    EXPECT_EQ(e.storeAs, nullptr);
    // An empty skip path stays an empty string, while the null stored name stays null.
    EXPECT_STREQ(e.skipPath.get(), "");
    EXPECT_EQ(e.alignment, 32u);
}

} // namespace
