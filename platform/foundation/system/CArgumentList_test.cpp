/*
 * Checks the argument list and its helper functions on small lists built from literals. Local
 * lists keep most tests independent; the last one uses the process-wide list and has to clear it
 * before and after.
 */
#include "platform/foundation/system/CArgumentList.h"

#include <gtest/gtest.h>

#include <errno.h>

namespace {

CArgumentList Make(std::initializer_list<const char*> items)
{
    CArgumentList list;
    for (const char* item : items)
        list.Add(CString(item));
    return list;
}

std::string U8(const CString& s)
{
    return s.GetUTF8();
}

TEST(CArgumentList, LookupIsExactAndCaseSensitive)
{
    // The empty last element is deliberate: it lets the lookup of an empty option below succeed.
    // "0x1F" is read as hexadecimal and gives 31.
    CArgumentList list = Make({"Game", "-grport", "0x1F", "-n", "12", "-last", ""});
    EXPECT_TRUE(HasArgument(list, CString("-grport")));
    EXPECT_FALSE(HasArgument(list, CString("-GRPORT")));
    EXPECT_FALSE(HasArgument(list, CString("-gr")));
    EXPECT_TRUE(HasArgument(list, CString()));
    EXPECT_EQ(GetArgumentNumber(list, CString("-grport")), 31);
    EXPECT_EQ(GetArgumentNumber(list, CString("-n")), 12);
    EXPECT_EQ(GetArgumentNumber(list, CString("-missing")), 0);
    EXPECT_TRUE(GetArgumentValue(list, CString("-missing")).IsEmpty());
    // The option is the last element, so there is no value after it and the result is empty.
    CArgumentList last = Make({"Game", "-x"});
    EXPECT_TRUE(GetArgumentValue(last, CString("-x")).IsEmpty());
    EXPECT_TRUE(list.GetAt(99).IsEmpty());
    EXPECT_EQ(list.GetCount(), 7u);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(CArgumentList, SplitDropsEmptyWords)
{
    struct Case { const char* text; std::vector<std::string> words; };
    // Quotes have no special meaning, so a quoted phrase is still split at its space and keeps its
    // quote marks.
    const Case cases[] = {
        {"  -Windowed   -DumpShaders ", {"-Windowed", "-DumpShaders"}},
        {"one", {"one"}},
        {"", {}},
        {"   ", {}},
        {"\"quoted words\"", {"\"quoted", "words\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CArgumentList list;
        SplitArguments(list, CString(c.text));
        // Stops on a wrong count, since the loop below compares element by element.
        ASSERT_EQ(list.GetCount(), c.words.size());
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(U8(list.GetAt(UInt32(i))), c.words[i]);
    }
}

TEST(CArgumentList, Join)
{
    CArgumentList list = Make({"Game", "a", "b"});
    EXPECT_EQ(U8(JoinArguments(list, 1, -1)), "a b");
    EXPECT_EQ(U8(JoinArguments(list, 0, -1)), "Game a b");
    EXPECT_EQ(U8(JoinArguments(list, 0, 1)), "Game");
    EXPECT_TRUE(JoinArguments(list, 1, 0).IsEmpty());
    EXPECT_TRUE(JoinArguments(list, 5, -1).IsEmpty());
    // Indices past the end give empty strings with their spaces.
    EXPECT_EQ(U8(JoinArguments(list, 2, 3)), "b  ");
}

TEST(CArgumentList, ProgramName)
{
    CArgumentList list;
    SetProgramName(list, CString("First"));
    EXPECT_EQ(U8(list.GetAt(0)), "First");
    list.Add(CString("-x"));
    // The list already has a first element, so the name replaces it and the count stays at 2.
    SetProgramName(list, CString("Second"));
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(U8(list.GetAt(0)), "Second");

    // The C library's global name is redirected to a local array for one call. It must be put back
    // before the array goes out of scope, or it would point at dead storage.
    char* saved = program_invocation_short_name;
    char spaced[] = "My Great Game";
    program_invocation_short_name = spaced;
    SetProgramName(list, CString());
    program_invocation_short_name = saved;
    EXPECT_EQ(U8(list.GetAt(0)), "My_Great_Game");
    EXPECT_EQ(U8(list.GetAt(1)), "-x");
}

TEST(CArgumentList, TheProcessWideListIsShared)
{
    CArgumentList& args = GetCommandLineArguments();
    EXPECT_EQ(&args, &GetCommandLineArguments());
    // The list is shared across the process, so earlier content would upset the count of 2
    // expected below.
    args.Clear();
    SetProgramName(args, CString());
    SplitArguments(args, CString("-Windowed"));
    EXPECT_EQ(args.GetCount(), 2u);
    EXPECT_FALSE(args.GetAt(0).IsEmpty());
    EXPECT_TRUE(HasArgument(GetCommandLineArguments(), CString("-Windowed")));
    args.Clear();
}

} // namespace
