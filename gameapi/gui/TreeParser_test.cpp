/*
 * Writes small tree texts into a test file root, loads them with one parser and checks the node
 * tree and the objects built from it. The fixture's parser makes an object for a "probe" block
 * only, so other keywords give object-less nodes. Each probe asks for its properties in a fixed
 * order, which is why the texts mostly carry every line up to the property under test. The last
 * tests check the string and type name helpers without a parser.
 */
#include "gameapi/gui/TreeParser.h"

#include "gameapi/gui/ISerialise.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An object reading one of each kind of property, in a fixed order.
struct Probe : ISerialise {
    // The starting values below differ from what most texts give, so a test can tell a property
    // that was read from one that was left alone; boundChildren stays -1 until Bind runs.
    Probe() : ISerialise("probe") {}
    void RegisterProperties(ISerialiser* s) override
    {
        s->String("Name", &name);
        s->Vector3("Position", position);
        s->Colour("Colour", &colour);
        s->Int("Count", &count);
        s->Enum("Align", &align, kAligns);
        s->Bool("Flag", &flag);
        s->Quaternion("Turn", turn);
    }
    void Bind(ParseNode* node) override { boundChildren = int(node->children.count); }

    static constexpr const char* kAligns[] = {"Left", "Right", "Centre", nullptr};
    float position[3] = {7, 7, 7};
    uint32_t colour = 0;
    int32_t count = -1;
    int32_t align = 2;
    uint8_t flag = 0;
    float turn[4] = {0, 0, 0, 1};
    int boundChildren = -1;
};

struct ProbeParser : TreeParser {
    // Returning null for another keyword is what makes the block an object-less node. Made probes
    // stay alive until the parser is destroyed, so pointers from one load can still be read after
    // the next.
    ISerialise* CreateObject(const GUIFixedString* keyword, const ISerialise*) override
    {
        if (!GUIFixedString_Equals(keyword, "probe"))
            return nullptr;
        auto* probe = new Probe;
        made.push_back(probe);
        return probe;
    }
    ~ProbeParser() override
    {
        for (Probe* probe : made)
            delete probe;
    }
    std::vector<Probe*> made;
};

// A probe block with every line it asks for.
std::string FullProbe(const std::string& name, const std::string& children = "")
{
    // Gives the properties in the order Probe asks for them, with the children after Turn, so no
    // lookup runs past its own line into a child block. Turn is written w first: 1 0 0 0 is the
    // identity rotation.
    return "begin\nprobe\nName " + name + "\nPosition 0 0 0\nColour 0 0 0 0\nCount 0\nAlign Left\nFlag 0\nTurn 1 0 0 0\n" +
           children + "end\n";
}

std::string Block(const std::string& body)
{
    // The root block's keyword is the name the fixture gives parser.root.
    return "FileVersion 20\nbegin\ngui\n" + body + "end\n";
}

struct TreeParserTest : testing::Test {
    ry::test::FileLayerRoot files;
    ProbeParser parser;
    TreeParserTest() { parser.root.name = GUITypeTable_Intern("gui"); }

    Probe* LoadOne(const std::string& text)
    {
        // The made list grows over all loads of a test, so the count beforehand is the index of
        // the first probe this load creates; null means it created none.
        size_t before = parser.made.size();
        files.Write("ui\\one.gix", text);
        EXPECT_EQ(parser.Load("ui\\one.gix"), 1);
        return parser.made.size() > before ? parser.made[before] : nullptr;
    }
};

TEST_F(TreeParserTest, PropertyLinesReadTheirTokens)
{
    struct Case {
        const char* line;
        float x, y, z;
    } cases[] = {
        {"Position 1 2 3", 1, 2, 3},
        {"Position 1,2,3", 1, 2, 3},
        {"Position 1, 2, 3", 1, 2, 3},
        {"Position 1 ,2 ,3", 1, 0, 2}, // a comma before a token ends an empty one
        {"Position\t-1.5;2\r3", -1.5f, 2, 3},
    };
    for (const Case& c : cases) {
        // Name is asked for before Position, so its line must be present: the search for an absent
        // property runs on to "end" and would take Position with it. The properties after Position
        // can be absent without changing this result.
        Probe* probe = LoadOne(Block(std::string("begin\nprobe\nName p\n") + c.line + "\nend\n"));
        ASSERT_NE(probe, nullptr) << c.line;
        EXPECT_FLOAT_EQ(probe->position[0], c.x) << c.line;
        EXPECT_FLOAT_EQ(probe->position[1], c.y) << c.line;
        EXPECT_FLOAT_EQ(probe->position[2], c.z) << c.line;
    }
}

TEST_F(TreeParserTest, ValuesConvertAsTheirKindSays)
{
    Probe* probe = LoadOne(Block("begin\nprobe\nName \"a b;c\"\nPosition 1 2 3\nColour 128, 255, 0, 0\n"
                                 "Count -12\nAlign centre\nFlag 5\nTurn 0.5 1 2 3\nend\n"));
    ASSERT_NE(probe, nullptr);
    EXPECT_STREQ(probe->Name(), "a b;c");
    EXPECT_EQ(probe->colour, 0x800000FFu); // alpha 128, red 255
    EXPECT_EQ(probe->count, -12);
    EXPECT_EQ(probe->align, 2);
    // A Bool is stored as 0 or 1, so the 5 in the text comes back as 1.
    EXPECT_EQ(probe->flag, 1);
    // The text gives w, x, y, z and the array holds x, y, z, w: 0.5 1 2 3 puts 1 at index 0 and
    // 0.5 at index 3.
    EXPECT_FLOAT_EQ(probe->turn[0], 1);
    EXPECT_FLOAT_EQ(probe->turn[3], 0.5f);
    EXPECT_EQ(probe->boundChildren, -1); // no child block, no Bind
}

TEST_F(TreeParserTest, AbsentAndUnknownLinesKeepDefaults)
{
    // "Extra" is not asked for and is skipped; "Count" is absent, so its lookup
    // runs on to "end" and takes the lines after it with it.
    Probe* probe = LoadOne(Block("begin\nprobe\nName n\nExtra 9\nPosition 4 5 6\nColour 1 2 3 4\nAlign Left\nend\n"));
    ASSERT_NE(probe, nullptr);
    EXPECT_STREQ(probe->Name(), "n");
    EXPECT_FLOAT_EQ(probe->position[2], 6);
    // The text order is alpha, red, green, blue and the word holds red in its low byte: 1 2 3 4
    // gives 01 for alpha, 04 for blue, 03 for green and 02 for red.
    EXPECT_EQ(probe->colour, 0x01040302u);
    EXPECT_EQ(probe->count, -1);
    // The text says Left, index 0, but the search for Count already passed that line, so the
    // starting 2 remains.
    EXPECT_EQ(probe->align, 2);

    std::string lines = FullProbe("m");
    lines.replace(lines.find("Align Left"), 10, "Align Nowhere");
    probe = LoadOne(Block(lines));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->align, 2); // a wrong name keeps the value
    EXPECT_FLOAT_EQ(probe->turn[3], 1);
}

TEST_F(TreeParserTest, AMissingLastPropertyEatsTheFirstChildsKeywordLine)
{
    // Without "Turn" the lookup reads the child's "begin", discards its keyword
    // line and runs on to the child's own "end".
    std::string lines = FullProbe("outer", FullProbe("inner"));
    // The outer properties come before the children, so the first match is the outer probe's Turn
    // line; 13 is its length with the line break.
    lines.erase(lines.find("Turn 1 0 0 0\n"), 13);
    Probe* outer = LoadOne(Block(lines));
    ASSERT_NE(outer, nullptr);
    // Only the outer probe exists, because the inner keyword line was consumed as text and never
    // reached CreateObject.
    EXPECT_EQ(parser.made.size(), 1u);
}

TEST_F(TreeParserTest, LongTokensAreCut)
{
    std::string name(300, 'q');
    Probe* probe = LoadOne(Block("begin\nprobe\nName " + name + "\nend\n"));
    ASSERT_NE(probe, nullptr);
    // 300 characters are cut to kMaxToken, 255; the other 45 do not spill into a later value.
    EXPECT_EQ(std::string(probe->Name()), name.substr(0, 255));
}

TEST_F(TreeParserTest, LoadResults)
{
    files.Write("ui\\noversion.gix", "begin\ngui\nend\n");
    files.Write("ui\\notbegin.gix", "FileVersion 12\nstart\ngui\nend\n");
    // With a minimum of 11, a text without a version line fails with -2, while version 12 passes.
    // A text whose first block does not start with "begin" still counts as loaded but leaves the
    // root without children.
    parser.minimumVersion = 11.0f;
    EXPECT_EQ(parser.Load("ui\\missing.gix"), -1);
    EXPECT_EQ(parser.Load("ui\\noversion.gix"), -2);
    EXPECT_EQ(parser.Load("ui\\notbegin.gix"), 1);
    EXPECT_EQ(parser.root.children.count, 0u);
    EXPECT_FLOAT_EQ(parser.GetVersion(), 12.0f);
    EXPECT_TRUE(TreeParser_TreeLoaded());
}

TEST_F(TreeParserTest, ObjectLessBlocksBecomeNamedNodes)
{
    LoadOne(Block("begin\ngroup\n" + FullProbe("inner") + "begin\nlist\nend\nend\n"));
    ASSERT_EQ(parser.root.children.count, 1u);
    ParseNode* group = parser.root.children.First();
    EXPECT_STREQ(group->name->name.Text(), "group");
    ASSERT_EQ(group->children.count, 2u);
    ParseNode* probeNode = group->children.First();
    ASSERT_NE(probeNode->object, nullptr);
    EXPECT_STREQ(probeNode->object->Name(), "inner");
    // The parent is the object-less group node, so named nodes take part in the hierarchy just as
    // object nodes do.
    EXPECT_EQ(probeNode->parent, group);
    EXPECT_STREQ(CSListHeader<ParseNode>::Next(probeNode)->name->name.Text(), "list");
}

TEST_F(TreeParserTest, AnIncludeGivesItsFirstBlockAndCannotIncludeItself)
{
    files.Write("ui\\part.gil", FullProbe("first") + FullProbe("second"));
    files.Write("ui\\self.gil", FullProbe("self", "#include self.gil\n"));
    Probe* outer = LoadOne(Block(FullProbe("outer", "#include part.gil\n") + FullProbe("after")));
    // Three probes: the outer one, the first block of the include and the one after it. "second"
    // is never made, and reading goes on in the including file.
    ASSERT_EQ(parser.made.size(), 3u);
    EXPECT_EQ(outer->boundChildren, 1);
    EXPECT_STREQ(parser.made[1]->Name(), "first");
    EXPECT_STREQ(parser.made[2]->Name(), "after");

    LoadOne(Block(FullProbe("outer", "#include self.gil\n")));
    // The self-include opens once inside the chain, then includes nothing.
    ASSERT_EQ(parser.made.size(), 5u);
    EXPECT_STREQ(parser.made[4]->Name(), "self");
}

TEST_F(TreeParserTest, PoolGrowsPastItsBlocksAndLoadsRecycleIt)
{
    std::string body;
    for (int i = 0; i < 2500; ++i)
        body += "begin\nnode\nend\n";
    LoadOne(Block(body));
    EXPECT_EQ(parser.root.children.count, 2500u);
    // 2500 nodes at 1000 a block need at least three blocks; the next load gives them up and ends
    // with one.
    EXPECT_GE(ParseNodePool_BlockCount(), 3u);
    LoadOne(Block("begin\nnode\nend\n"));
    EXPECT_EQ(parser.root.children.count, 1u);
    EXPECT_EQ(ParseNodePool_BlockCount(), 1u);
}

TEST_F(TreeParserTest, AnOlderParsersTreeGoesSafelyWithTheNextLoad)
{
    files.Write("ui\\a.gix", Block("begin\nnode\nend\n"));
    auto* older = new TreeParser;
    ASSERT_EQ(older->Load("ui\\a.gix"), 1);
    ASSERT_EQ(parser.Load("ui\\a.gix"), 1);
    // Both parsers draw on the one process-wide pool, and the second load has already reclaimed
    // the older tree, so this destructor must not hand those nodes back again. The newer tree
    // keeping its one child shows that.
    delete older; // its nodes went with the pool's blocks
    EXPECT_EQ(parser.root.children.count, 1u);
}

TEST_F(TreeParserTest, HighBytesEndUnquotedTextAndQuotesMayHoldThem)
{
    Probe* probe = LoadOne(Block("begin\nprobe\nName \"caf\xe9\"x\nend\n"));
    ASSERT_NE(probe, nullptr);
    // The closing quote does not end the token: the x after it is joined on, and the quotes
    // themselves are dropped.
    EXPECT_STREQ(probe->Name(), "caf\xe9x");
    files.Write("ui\\cut.gix", "FileVersion 20\nbegin\ngui\nbegin\nprobe\nName ab\x90z\nend\nend\n");
    EXPECT_EQ(parser.Load("ui\\cut.gix"), 1);
    ASSERT_EQ(parser.made.size(), 2u);
    EXPECT_STREQ(parser.made[1]->Name(), "ab");
}

TEST(GUIStringTest, AssignReusesSameSizedBlocksAndFreesForNull)
{
    GUIString* s = nullptr;
    GUIString_Assign(&s, "abc", 3);
    GUIString* first = s;
    // The header holds the length 3 together with the 0x8000 bit.
    EXPECT_EQ(s->header, 0x8003);
    GUIString_Assign(&s, "wxyz12", 6); // 9 bytes: still one 16-byte block
    EXPECT_EQ(s, first);
    EXPECT_STREQ(GUIString_Text(s), "wxyz12");
    // Source and destination overlap here, so the assignment has to copy correctly within one
    // block.
    GUIString_Assign(&s, s->text + 1, 3); // from its own text
    EXPECT_STREQ(GUIString_Text(s), "xyz");
    GUIString_Assign(&s, nullptr, 0);
    EXPECT_EQ(s, nullptr);
    EXPECT_STREQ(GUIString_Text(s), "");

    GUIFixedStringN<4> fixed;
    GUIFixedString_Assign(&fixed, "abcdef");
    // A capacity of 4 includes the terminator, which leaves three characters.
    EXPECT_STREQ(fixed.Text(), "abc");
    EXPECT_TRUE(GUIFixedString_Equals(&fixed, "ABC"));
    GUIFixedString_Assign(&fixed, nullptr);
    EXPECT_STREQ(fixed.Text(), "");
}

TEST(GUIStringTest, TypeNamesInternByTextWithoutCase)
{
    const GUITypeRecord* a = GUITypeTable_Intern("TypeTableProbe");
    EXPECT_EQ(GUITypeTable_Intern("typetableprobe"), a);
    EXPECT_NE(GUITypeTable_Intern("TypeTableProbe2"), a);
    // More than the original 64 records.
    uint32_t before = GUITypeTable_Count();
    std::vector<const GUITypeRecord*> many;
    for (int i = 0; i < 80; ++i)
        many.push_back(GUITypeTable_Intern(("growth" + std::to_string(i)).c_str()));
    EXPECT_EQ(GUITypeTable_Count(), before + 80);
    EXPECT_STREQ(many[70]->name.Text(), "growth70");
    // Records handed out before the table grew must keep their addresses, since callers hold the
    // pointers and compare them for identity.
    EXPECT_EQ(GUITypeTable_Intern("growth3"), many[3]);
}

} // namespace
