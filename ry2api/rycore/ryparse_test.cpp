/*
 * Exercises the keyword-file parser on small texts, either written through the test file helpers
 * or held in memory blocks. The fixture's Open writes a text and starts a parser on it, Lines
 * flattens whatever is still unread into strings that one comparison can check, and TearDown
 * closes the parsers left over. Parser records and the calling thread's unknown-word handler live
 * outside the fixture, so a test that leaves either behind would affect the tests after it.
 */
#include "ry2api/rycore/ryparse.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace ry::test;

namespace {

// Parsers made by Open belong to the fixture. One that a test gets straight from RyParOpenFile,
// RyParOpenMem or RyParCreate has to be closed by that test, or later tests run short of the four
// static records.
class RyParTest : public ::testing::Test {
protected:
    ry::test::FileLayerRoot files_;

    void SetUp() override
    {
        ry::test::TestFilesClear();
        // The handler is kept per thread and the tests run on one thread, so a handler left by an
        // earlier test would still answer unknown words here.
        RyParSetUnknownHandler(nullptr);
    }
    void TearDown() override
    {
        // Also catches parsers of a test that returned early at a failed ASSERT. They are closed
        // before their files are cleared.
        for (RyParser* p : open_)
            RyParCloseFile(p);
        ry::test::TestFilesClear();
    }
    // Every call overwrites the same t.txt, so loops close one parser before opening the next. A
    // failed open returns null and is not recorded in open_.
    RyParser* Open(const std::string& bytes)
    {
        ry::test::TestFileWrite("t.txt", bytes);
        RyParser* p = RyParOpenFile("t.txt");
        if (p)
            open_.push_back(p);
        return p;
    }
    void Close(RyParser* p)
    {
        // Taken off the list first, because TearDown would otherwise close the same record a
        // second time.
        std::erase(open_, p);
        RyParCloseFile(p);
    }
    // Every line as its words joined by '|'.
    static std::vector<std::string> Lines(RyParser* p)
    {
        // Reading starts with a fresh RyParNextLine, so words left on the current line are passed
        // over. Tests rely on this to check only what follows a line they already read.
        std::vector<std::string> lines;
        while (RyParNextLine(p)) {
            std::string line;
            char word[RY_PAR_BUFFER_BYTES];
            for (bool first = true; RyParNextWord(p); first = false) {
                RyParWordText(p, word, sizeof word);
                line += (first ? "" : "|") + std::string(word);
            }
            lines.push_back(line);
        }
        return lines;
    }
    // Stores each unit low byte first, so u"k" becomes FF FE 6B 00, or just 6B 00 without the
    // mark.
    static std::string Wide(const std::u16string& text, bool mark = true)
    {
        std::string bytes = mark ? "\xFF\xFE" : "";
        for (char16_t u : text) {
            bytes += (char)(u & 0xFF);
            bytes += (char)(u >> 8);
        }
        return bytes;
    }
    // Parsers from Open that are not closed yet; TearDown closes them.
    std::vector<RyParser*> open_;
};

TEST_F(RyParTest, LinesSkipCommentsAndBlankLinesInEitherLineEnding)
{
    const char* lf = "\n  \nKEY value ; note\n; only a note\n\"a;b\" c\nlast";
    const char* crlf = "\r\n  \r\nKEY value ; note\r\n; only a note\r\n\"a;b\" c\r\nlast";
    for (const char* text : {lf, crlf}) {
        RyParser* p = Open(text);
        ASSERT_NE(p, nullptr);
        // 12 is the two blanks carried over from the blank line, the nine characters of "KEY
        // value" and the blank before the semicolon. Neither the comment nor the line ending
        // counts, so both texts give the same length.
        ASSERT_EQ(RyParNextLine(p), 12);
        EXPECT_STREQ(p->linePtr, "  KEY value "); // blanks of a blank line stay in front
        p->wordPos = 0;
        EXPECT_EQ(Lines(p), (std::vector<std::string>{"a;b|c", "last"}));
        Close(p);
    }
}

TEST_F(RyParTest, CarriageReturnSwallowsTheNextByte)
{
    // The byte after a carriage return is taken for the line feed of a CRLF pair without being
    // looked at, so the X disappears.
    RyParser* p = Open("ab\rXcd\n");
    EXPECT_EQ(Lines(p), (std::vector<std::string>{"ab", "cd"}));
}

TEST_F(RyParTest, QuotesKeepBlanksAndSpanLines)
{
    // Outside quotes a comma separates words like a blank. An empty quotation yields a word of one
    // blank, quotes inside a word glue their content to it, and a line break inside quotes is
    // stored as a backslash and an n.
    RyParser* p = Open("Name \"two words\",3 \"\" x\"y z\"w\n\"line\none\"\n");
    EXPECT_EQ(Lines(p), (std::vector<std::string>{"Name|two words|3| |xy zw", "line\\none"}));
}

TEST_F(RyParTest, NumbersReadAsTheEngineDoes)
{
    // A bad digit makes a hexadecimal word 0 (0x1G), while a decimal word keeps the digits before
    // it (12abc gives 12). Decimal values wrap at 32 bits: 4294967297 is 2^32 + 1 and reads as 1.
    RyParser* p = Open("0x1F $1f 31 0x1G 12abc -7 0x $ abc 4294967297 -2147483648 2.5 -.5\n");
    ASSERT_GT(RyParNextLine(p), 0);
    for (int32_t want : {31, 31, 31, 0, 12, -7, 0, 0, 0, 1, INT32_MIN})
        EXPECT_EQ(RyParGetInt(p), want);
    EXPECT_EQ(RyParGetFloat(p), 2.5f);
    EXPECT_EQ(RyParGetFloat(p), -0.5f);
    EXPECT_EQ(RyParGetInt(p), 0); // no word left
    EXPECT_EQ(RyParGetFloat(p), 0.0f);
}

TEST_F(RyParTest, ByteOrderMarks)
{
    // An incomplete mark stays in the text as ordinary characters, and a file shorter than any
    // mark still opens. The FE FF case keeps its units low byte first and reads as "key" all the
    // same, so there the mark changes only the value of wide. Its length of 8 is given explicitly
    // because the literal contains zero bytes.
    struct Case {
        std::string bytes;
        uint8_t wide, utf8;
        std::string firstWord;
    } cases[] = {
        {"\xEF\xBB\xBFkey", 0, 1, "key"},
        {"\xBB\xEF\xBFkey", 0, 2, "key"},
        {"\xEF\xBBxkey", 0, 0, "\xEF\xBBxkey"},
        {Wide(u"key"), 1, 0, "key"},
        {std::string("\xFE\xFFk\0e\0y\0", 8), 2, 0, "key"},
        {"k", 0, 0, "k"},
    };
    for (const Case& c : cases) {
        RyParser* p = Open(c.bytes);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->wide, c.wide);
        EXPECT_EQ(p->utf8, c.utf8);
        EXPECT_EQ(Lines(p), (std::vector<std::string>{c.firstWord}));
        Close(p);
    }
}

TEST_F(RyParTest, WideText)
{
    // A line feed ends the line even inside quotes; "" in quotes is one quote;
    // an empty quotation adds nothing; units above 255 narrow through the table.
    RyParser* p = Open(Wide(u"A \"say \"\"hi\"\"\" \"\" \u2019x\u4E00 ;c\r\n\"open\nB\x01\x02") + "Z");
    // The appended Z leaves an odd number of bytes after the mark. The last assertion expects that
    // lone byte to come through as a character of its own.
    ASSERT_EQ(p->wide, 1);
    ASSERT_GT(RyParNextLine(p), 0);
    EXPECT_EQ(RyParNextWord(p), 1);
    // The eight units are say, a blank, a quote, hi and a quote; the outer quotes are dropped and
    // each doubled quote counts once.
    EXPECT_EQ(RyParNextWord(p), 8);
    char word[64];
    RyParWordText(p, word, sizeof word);
    EXPECT_STREQ(word, "say \"hi\"");
    // The empty quotation before this word is skipped without a result, unlike in 8-bit text,
    // where it gives a blank. Of the three units, U+2019 narrows to 0x92 and U+4E00, which has no
    // mapping, to a question mark.
    EXPECT_EQ(RyParNextWord(p), 3);
    RyParWordText(p, word, sizeof word);
    EXPECT_STREQ(word, "\x92x?");
    EXPECT_EQ(RyParNextWord(p), 0);
    EXPECT_EQ(Lines(p), (std::vector<std::string>{"open", "B\x01\x02Z"}));
}

TEST_F(RyParTest, CommandLevelsHideOuterTables)
{
    // Static because handlers are plain function pointers and cannot capture a local. It is
    // cleared first since it keeps its contents if the test is repeated in one process.
    static std::vector<std::string> calls;
    calls.clear();
    struct H {
        static void Outer(RyParser*) { calls.push_back("outer"); }
        static void End(RyParser* p)
        {
            calls.push_back("end");
            RyParPopCommands(p);
        }
        static void Inner(RyParser* p) { calls.push_back("inner" + std::to_string(RyParGetInt(p))); }
        static void Unknown(RyParser* p) { calls.push_back(std::string("?") + p->wordPtr); }
    };
    // The parser stores a pointer to the pushed table, so the table must stay alive while its
    // level is on the stack. The lower-case words in the text also match END, OUTER and Begin,
    // which shows that case is ignored.
    static const RyParCommand block[] = {{"inner", H::Inner}, {"END", H::End}, {nullptr, nullptr}};
    struct B {
        static void Begin(RyParser* p)
        {
            calls.push_back("begin");
            RyParPushCommands(p, block);
        }
    };
    static const RyParCommand top2[] = {{"OUTER", H::Outer}, {"Begin", B::Begin}, {nullptr, nullptr}};
    RyParser* p = Open("outer\nbegin\ninner 4\nouter\nend\nouter\nzzz\n");
    ASSERT_EQ(RyParPushCommands(p, top2), 0);
    RyParSetUnknownHandler(H::Unknown);
    std::vector<int32_t> results;
    while (RyParNextLine(p)) {
        RyParNextWord(p);
        results.push_back(RyParDoCommand(p));
    }
    // The second "outer" reaches the unknown handler because only the innermost level is searched
    // while block is pushed. Once "end" has popped that level, the same word finds its handler
    // again.
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "begin", "inner4", "?outer", "end", "outer", "?zzz"}));
    // RyParDoCommand returns 1 when a table entry ran and 0 for an unknown word, even though the
    // unknown handler was called for it.
    EXPECT_EQ(results, (std::vector<int32_t>{1, 1, 1, 0, 1, 1, 0}));
    EXPECT_EQ(RyParSetUnknownHandler(nullptr), &H::Unknown);
}

TEST_F(RyParTest, ExtendedTablesPassTheArgument)
{
    struct H {
        static void Add(RyParser* p, void* arg) { *(int*)arg += RyParGetInt(p); }
    };
    static const RyParCommandEx table[] = {{"add", H::Add}, {nullptr, nullptr}};
    RyParser* p = Open("add 2\n add 0x10\nother 5\n");
    RyParPushCommandsEx(p, table);
    int total = 0;
    while (RyParNextLine(p)) {
        RyParNextWord(p);
        RyParDoCommandEx(p, &total);
    }
    // 2 + 16 from the two "add" lines; "other" matches no entry and leaves the total alone.
    EXPECT_EQ(total, 18);
}

TEST_F(RyParTest, CommandSetSearchesBanksInOrderAndLevelsAreLimited)
{
    static int which;
    struct H {
        static void A(RyParser*) { which = 1; }
        static void B(RyParser*) { which = 2; }
    };
    static const RyParCommand a[] = {{"x", H::A}, {nullptr, nullptr}};
    static const RyParCommand b[] = {{"x", H::B}, {"y", H::B}, {nullptr, nullptr}};
    const RyParCommand* set[] = {a, b};
    RyParser* p = Open("y\nx\n");
    // The whole set takes one level, with each table in its own bank. "y" is found only in the
    // second bank, while "x" is in both and the first bank wins.
    EXPECT_EQ(RyParPushCommandSet(p, set, 2), 0);
    RyParNextLine(p);
    RyParNextWord(p);
    EXPECT_EQ(RyParDoCommand(p), 1);
    EXPECT_EQ(which, 2);
    RyParNextLine(p);
    RyParNextWord(p);
    EXPECT_EQ(RyParDoCommand(p), 1);
    EXPECT_EQ(which, 1);
    // The set holds level 0, so six more pushes fill levels 1 to 6, and a further push of either
    // kind returns -1 without changing the level.
    for (int level = 1; level <= 6; ++level)
        EXPECT_EQ(RyParPushCommands(p, a), level);
    EXPECT_EQ(RyParPushCommands(p, a), -1);
    EXPECT_EQ(RyParPushCommandsEx(p, nullptr), -1);
    EXPECT_EQ(p->level, 6);
    // Nine pops against seven levels: the surplus ones leave the level at -1, where a command
    // lookup finds no table and returns 0.
    for (int i = 0; i < 9; ++i)
        RyParPopCommands(p);
    EXPECT_EQ(p->level, -1);
    EXPECT_EQ(RyParDoCommand(p), 0);
}

TEST_F(RyParTest, FourRecordsAtMost)
{
    std::vector<RyParser*> parsers;
    for (int i = 0; i < 4; ++i) {
        ry::test::TestFileWrite("f" + std::to_string(i), "x");
        parsers.push_back(RyParOpenFile(("f" + std::to_string(i)).c_str()));
        ASSERT_NE(parsers.back(), nullptr);
    }
    // All four records are taken, so each way of making a parser has to fail.
    EXPECT_EQ(RyParCreate(0), nullptr);
    ry::test::TestFileWrite("five", "x");
    int openBefore = RyFileOpenCount();
    EXPECT_EQ(RyParOpenFile("five"), nullptr);
    EXPECT_EQ(RyFileOpenCount(), openBefore); // the file it opened is closed again
    char block[] = "mem";
    EXPECT_EQ(RyParOpenMem("m", block, 3), nullptr);
    // Read before RyParClose, since a freed record may be handed out again.
    uint32_t first = parsers[0]->file;
    RyParClose(parsers[0]);
    RyParser* again = RyParCreate(0);
    EXPECT_NE(again, nullptr);
    RyParClose(again);
    EXPECT_NE(RyFileFromHandle(first), nullptr); // RyParClose leaves the file open
    RyFileClose(first);
    for (int i = 1; i < 4; ++i)
        RyParCloseFile(parsers[i]);
    EXPECT_EQ(RyFileOpenCount(), 0);
}

TEST_F(RyParTest, OpenFailures)
{
    ry::test::TestFileWrite("empty", "");
    EXPECT_EQ(RyParOpenFile("empty"), nullptr);
    EXPECT_EQ(RyParOpenFile("missing"), nullptr);
    EXPECT_EQ(RyParOpenFile(nullptr), nullptr);
    // A null block and a size of zero are both refused, just as an empty file is.
    char block[] = "a b";
    EXPECT_EQ(RyParOpenMem("m", nullptr, 3), nullptr);
    EXPECT_EQ(RyParOpenMem("m", block, 0), nullptr);
    RyParser* p = RyParOpenMem("memory", block, 3);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "memory");
    EXPECT_EQ(Lines(p), (std::vector<std::string>{"a|b"}));
    RyParCloseFile(p);
}

TEST_F(RyParTest, ClosingAParserOverMemoryClosesItsMemoryFile)
{
    char block[] = "a b";
    const int before = RyFileOpenCount();
    for (int round = 0; round < 2; ++round) { // either close call, once each
        RyParser* p = RyParOpenMem("memory", block, 3);
        ASSERT_NE(p, nullptr);
        // Kept so that the handle can be looked up after the parser that held it is gone.
        const uint32_t handle = p->file;
        EXPECT_EQ(RyFileOpenCount(), before + 1);
        if (round == 0)
            RyParClose(p);
        else
            RyParCloseFile(p);
        EXPECT_EQ(RyFileFromHandle(handle), nullptr);
        EXPECT_EQ(RyFileOpenCount(), before);
    }
    // A parser on the caller's handle still leaves that file open.
    RyFile* mine = RyFileMemCreate(block, 3, 0);
    ASSERT_NE(mine, nullptr);
    // The file is made by the test and only lent to the parser through its handle, so closing the
    // parser must not close it.
    const uint32_t handle = mine->m_handle;
    RyParClose(RyParCreate(handle));
    EXPECT_NE(RyFileFromHandle(handle), nullptr);
    RyFileClose(handle);
    EXPECT_EQ(RyFileOpenCount(), before);
}

TEST_F(RyParTest, FileClosedUnderTheParserEndsTheText)
{
    std::string text = std::string(6000, 'a') + "\n" + std::string(5000, 'b') + "\nc\n";
    RyParser* p = Open(text);
    ASSERT_GT(RyParNextLine(p), 0); // reads past the first 4096-byte block
    RyFileClose(p->file);
    // Reading the first line took in the file up to byte 8191. Of the second line, which starts at
    // byte 6001, 2191 characters are therefore still buffered and are returned as a shortened
    // line; "c" is never reached.
    EXPECT_GT(RyParNextLine(p), 0); // what the read buffer still holds
    EXPECT_EQ(RyParNextLine(p), 0);
}

TEST_F(RyParTest, ReopenGoesOnAtTheNextUnreadByte)
{
    // The first line runs past the first read block.
    const std::string first(6000, 'a');
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"plain", first + "\nsecond line\nc d\n"},
        {"utf-8 mark", "\xEF\xBB\xBF" + first + "\nsecond line\nc d\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RyParser* p = Open(c.bytes);
        ASSERT_NE(p, nullptr);
        // Finishing this line has already buffered the short rest of the file. Reopening must
        // therefore go back to the first byte not consumed, 6001 or 6004 with the three-byte mark,
        // and not to where the file was last read.
        ASSERT_GT(RyParNextLine(p), 0);
        RyFileClose(p->file); // the handle given up while the game does other work
        RyParReopen(p);
        EXPECT_EQ(Lines(p), (std::vector<std::string>{"second|line", "c|d"}));
        Close(p);
    }

    // Still open: the old handle is closed, not leaked.
    RyParser* open = Open("x\ny\n");
    ASSERT_GT(RyParNextLine(open), 0);
    const int files = RyFileOpenCount();
    RyParReopen(open);
    EXPECT_EQ(RyFileOpenCount(), files);
    EXPECT_EQ(Lines(open), (std::vector<std::string>{"y"}));
}

TEST_F(RyParTest, ReopenLeavesMemoryParsersAlone)
{
    char text[] = "one\ntwo\n";
    // The size leaves out the literal's terminating zero, which would otherwise count as text.
    RyParser* p = RyParOpenMem("t.txt", text, sizeof text - 1);
    ASSERT_NE(p, nullptr);
    ASSERT_GT(RyParNextLine(p), 0);
    const uint32_t handle = p->file;
    RyParReopen(p);
    EXPECT_EQ(p->file, handle);
    EXPECT_EQ(Lines(p), (std::vector<std::string>{"two"}));
    RyParCloseFile(p);
}

TEST_F(RyParTest, LongLinesStayInsideTheBuffer)
{
    std::string text(3000, 'x');
    text += " tail\nnext\n";
    RyParser* p = Open(text);
    // The return value is capped at 1023 although the line has 3005 characters.
    EXPECT_EQ(RyParNextLine(p), RY_PAR_BUFFER_BYTES - 1);
    // Stored modulo the buffer: the newest characters overwrite the oldest.
    EXPECT_EQ(RyParNextWord(p), 3005 % RY_PAR_BUFFER_BYTES - 5);
    // 3005 % 1024 is 957, so " tail" ends just before index 957 and the first word covers the 952
    // characters in front of it.
    EXPECT_LT(RyParNextWord(p), RY_PAR_BUFFER_BYTES);
    EXPECT_EQ(RyParNextLine(p), 4);
    EXPECT_STREQ(p->linePtr, "next");
}

TEST_F(RyParTest, ReadersMayGiveLargerBuffers)
{
    std::string text(20000, 'y');
    text += " z\n";
    RyParser* p = Open(text);
    std::vector<char> line(32768), word(32768);
    p->linePtr = line.data();
    p->wordPtr = word.data();
    // The sizes must be set together with the pointers, because positions wrap at lineSize and
    // wordSize; 32768 is a power of two, as the parser requires.
    p->lineSize = p->wordSize = 32768;
    EXPECT_EQ(RyParNextLine(p), 20002);
    EXPECT_EQ(RyParNextWord(p), 20000);
    EXPECT_EQ(RyParNextWord(p), 1);
    EXPECT_STREQ(p->wordPtr, "z");
    // z sits at index 20001. The reported position is that of the blank before it, where the
    // search for the word began.
    EXPECT_EQ(RyParLastWordPos(), 20000);
}

TEST_F(RyParTest, UnknownHandlerBelongsToTheThread)
{
    struct H {
        static void Unknown(RyParser*) {}
    };
    RyParSetUnknownHandler(H::Unknown);
    RyParHandler seen = H::Unknown;
    // The new thread starts without a handler, and its own call does not disturb the one set on
    // this thread, as the last check shows.
    std::thread([&] { seen = RyParSetUnknownHandler(nullptr); }).join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(RyParSetUnknownHandler(nullptr), &H::Unknown);
}

TEST_F(RyParTest, ThreadsTakeRecordsAtTheSameTime)
{
    ry::test::TestFileWrite("shared", "w");
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    // Each thread holds at most one record at a time, so four threads can never need more than the
    // four there are, and any null means that two threads collided over a record.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                RyParser* p = RyParCreate(0);
                if (!p) {
                    ++failures;
                    continue;
                }
                RyParClose(p);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
