/*
 * Compiles short ATS script texts through the file layer and checks the 16-bit code words, the
 * per-script tables and the global script list that result. A test writes its sources under a root
 * folder, loads them into a byte arena through a moving cursor, then inspects the script it gets
 * back. Loaded scripts stay linked in one global list and share their external names, so the
 * fixture resets that state around every test. List loading is tried from loose files and from a
 * pak assembled by hand.
 */
#include "ry2api/rycore/ryfile/ryats.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class AtsTest : public ::testing::Test {
protected:
    void SetUp() override { RyAtsReset(); }
    void TearDown() override
    {
        // Compiled code lies in the arena, which dies with the fixture, so the list is emptied
        // before that. The pak switch is put back because one test turns it on.
        RyAtsReset();
        RyAtsUsePak = 0;
    }
    RyAtsScript* Compile(const std::string& text)
    {
        root.Write("s.ats", text);
        // An odd start address makes the loader do its own aligning. Afterwards the cursor must
        // stand exactly at the end of the code, with no padding behind it.
        uint8_t* cursor = arena.data() + 1;
        RyAtsScript* s = RyFileLoadAts("s.ats", &cursor);
        if (s) {
            EXPECT_EQ(cursor, reinterpret_cast<uint8_t*>(RyAtsCode(s) + s->codeLength));
        }
        return s;
    }
    static std::vector<int16_t> Code(RyAtsScript* s)
    {
        // The words are stored unsigned; reading them as signed lets the tables write -1 for
        // 0xFFFF, which "repeat 0" emits.
        const uint16_t* c = RyAtsCode(s);
        return std::vector<int16_t>(c, c + s->codeLength);
    }
    ry::test::FileLayerRoot root;
    std::vector<uint8_t> arena = std::vector<uint8_t>(64 * 1024);
};

TEST_F(AtsTest, LinesCompileToTheirCodes)
{
    // Times come out scaled by 4096/60, so "wait 30 60" gives 2048 and 4096. A jump operand is a
    // word index into the code: in "goto fwd, tex 1, label fwd" the goto and the tex take two
    // words apiece, so fwd is 4, and gosub FWD finds it despite the case. Unknown statements and
    // comments emit nothing.
    struct {
        const char* text;
        std::vector<int16_t> code;
    } cases[] = {
        {"wait 30 60", {4, 2048, 4096}},
        {"rate 60 15", {7, 4096, 1024}},
        {"repeat 0 1", {13, -1, 1}},
        {"repeat 3 2\nrepend", {13, 3, 2, 14}},
        {"tex 7\ntexr 2\ntexadj 1 2 3\ntexadjr 1 2 3 4", {0, 7, 1, 2, 2, 1, 2, 3, 3, 1, 2, 3, 4}},
        {"btex >= 5 later\ntex 1\nlater:\nend", {11, 4, 5, 6, 0, 1, 16}},
        {"untiltex <> 3\nuntiltex !x 3\nuntiltex < 3\nuntiltex ?? 3", {15, 5, 3, 15, 5, 3, 15, 1, 3, 15, 0, 3}},
        {"goto fwd\ntex 1\nlabel fwd\ngosub FWD\nret", {9, 4, 0, 1, 10, 4, 12}},
        {"top: anything after is ignored\ntex 1\ngoto top", {0, 1, 9, 0}},
        {"nonsense 1 2 3\n; comment\ntex 9", {0, 9}},
    };
    for (const auto& c : cases) {
        RyAtsScript* s = Compile(c.text);
        ASSERT_NE(s, nullptr) << c.text;
        EXPECT_EQ(Code(s), c.code) << c.text;
    }
}

TEST_F(AtsTest, NamesEntryPointsAndExports)
{
    // "on" and "off" record the code position reached so far: 0 before any code, 2 after the two
    // words of "tex 1". The xdef emits no words; it takes external name 0, so the xref that
    // follows emits index 1.
    RyAtsScript* s = Compile("scriptname Water\nscriptmask 6\non 3\ntex 1\noff 31\nxdef Start\nxref Other\nend");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "Water");
    EXPECT_EQ(s->scriptMask, 6);
    EXPECT_EQ(s->on[3], 0);
    EXPECT_EQ(s->onMask, 1u << 3);
    EXPECT_EQ(s->off[31], 2);
    EXPECT_EQ(s->offMask, 1u << 31);
    EXPECT_EQ(s->on[0], -1);
    ASSERT_EQ(s->exportCount, 1u);
    EXPECT_EQ(s->exports[0].position, 2);
    EXPECT_STREQ(RyAtsExternalNames[s->exports[0].name], "Start");
    EXPECT_EQ(Code(s), (std::vector<int16_t>{0, 1, 17, 1, 16}));
    // The external names are shared: a second script finds "other" again.
    RyAtsScript* t = Compile("xref OTHER");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Code(t), (std::vector<int16_t>{17, 1}));
    EXPECT_EQ(RyAtsScriptList, t);
    EXPECT_EQ(t->next, s);
    EXPECT_EQ(s->prev, t);
}

TEST_F(AtsTest, OverflowsAreRefused)
{
    // 65 labels, 33 exports and the entry numbers 32 and -1 must each fail the whole compile. The
    // 600 "tex 1" lines make 1,200 words, or 2,400 bytes, too many for RyFileLoadAts, which is
    // given no arena end.
    std::string labels;
    for (int i = 0; i < 65; ++i)
        labels += "l" + std::to_string(i) + ":\n";
    std::string exports;
    for (int i = 0; i < 33; ++i)
        exports += "xdef e" + std::to_string(i) + "\n";
    std::string longScript;
    for (int i = 0; i < 600; ++i)
        longScript += "tex 1\n";
    const std::string cases[] = {labels, exports, "on 32", "off -1", longScript};
    for (const std::string& text : cases)
        EXPECT_EQ(Compile(text), nullptr) << text.substr(0, 20);
    // The same long script fits an arena that allows it.
    root.Write("long.ats", longScript);
    uint8_t* cursor = arena.data();
    RyFile* file = RyFileOpenObj("long.ats", 0);
    ASSERT_NE(file, nullptr);
    EXPECT_NE(RyAtsRead(file->m_handle, &cursor, arena.data() + arena.size()), nullptr);
    delete file;
    EXPECT_EQ(RyFileLoadAts("missing.ats", &cursor), nullptr);
}

TEST_F(AtsTest, ListLoadsLastLineFirstSoTheFirstEndsAtTheHead)
{
    root.Write("stuff\\ats\\a.ats", "scriptname A\ntex 1");
    root.Write("stuff\\ats\\b.ats", "scriptname B\ntex 2");
    // The missing file in the middle must not stop the load or change the result of 0.
    root.Write("stuff\\ats\\ats.txt", "stuff\\ats\\a.ats\nstuff\\ats\\missing.ats\nstuff\\ats\\b.ats\n");
    uint8_t* cursor = arena.data() + 3;
    EXPECT_EQ(RyAtsLoadList("stuff\\ats\\ats.txt", &cursor, arena.data() + arena.size()), 0);
    ASSERT_NE(RyAtsScriptList, nullptr);
    EXPECT_STREQ(RyAtsScriptList->name, "A");
    ASSERT_NE(RyAtsScriptList->next, nullptr);
    EXPECT_STREQ(RyAtsScriptList->next->name, "B");
    // Unlike a single load, a list load leaves the cursor on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cursor) % 16, 0u);
    EXPECT_EQ(RyFileOpenCount(), 0);
}

TEST_F(AtsTest, ListFromItsPak)
{
    // A version-0 pak holding the list (as .cfg) and two scripts.
    auto pak = [](const std::vector<std::pair<std::string, std::string>>& entries) {
        // Layout: a 12-byte header, one 28-byte record per entry, the names, then the data. With
        // the three entries below, names start at 96 and data at 116. Record bytes that are not
        // filled in stay zero.
        std::string s(12 + entries.size() * 28, '\0');
        auto put = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                s[at + size_t(i)] = char(v >> (8 * i));
        };
        std::vector<size_t> names;
        for (const auto& e : entries) {
            names.push_back(s.size());
            s += e.first;
            s.push_back('\0');
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            put(12 + 28 * i, uint32_t(names[i]));
            put(12 + 28 * i + 4, uint32_t(s.size()));
            put(12 + 28 * i + 8, uint32_t(entries[i].second.size()));
            s += entries[i].second;
        }
        // The header goes in last because it holds the total size, known only after all data is
        // appended.
        put(0, 0x12345678);
        put(4, uint32_t(entries.size()));
        put(8, uint32_t(s.size()));
        return s;
    };
    // The list lines carry a folder that the entry names lack, so the scripts are found only if
    // that folder is ignored.
    root.Write("stuff\\ats\\ats.pak", pak({{"ats.cfg", "x\\a.ats\nx\\b.ats\n"},
                                           {"a.ats", "scriptname PA\ntex 1"},
                                           {"b.ats", "scriptname PB\ntex 2"}}));
    RyAtsUsePak = 1;
    uint8_t* cursor = arena.data();
    EXPECT_EQ(RyAtsLoadList("stuff\\ats\\ats.txt", &cursor, arena.data() + arena.size()), 0);
    ASSERT_NE(RyAtsScriptList, nullptr);
    EXPECT_STREQ(RyAtsScriptList->name, "PA");
    ASSERT_NE(RyAtsScriptList->next, nullptr);
    EXPECT_STREQ(RyAtsScriptList->next->name, "PB");
    EXPECT_EQ(RyAtsLoadList("stuff\\none\\ats.txt", &cursor, arena.data() + arena.size()), -1);
}

} // namespace
