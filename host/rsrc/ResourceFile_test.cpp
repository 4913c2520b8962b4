/*
 * Checks that written images parse back, that malformed ones are refused, that the text compiler
 * handles its item kinds and names the faulty line, and that the chain searches, opens and closes
 * files in the right order. The parser tests start from ResourceWriter output, so writer and
 * parser are checked against each other. The chain tests use files in temporary folders and reset
 * the process-wide chain around each test.
 */
#include "host/rsrc/ResourceFile.h"

#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

namespace host::rsrc {
namespace {

constexpr ResType kSTRn = MakeType("STR#");
constexpr ResType kVers = MakeType("vers");

// The chain is process-wide state, so it is emptied before and after each test; files left open or
// a folder set in one test would otherwise change the next one's searches.
class ResourceChainTest : public testing::Test {
protected:
    void SetUp() override { ResetResourceChain(); }
    void TearDown() override { ResetResourceChain(); }
};

TEST(ResourceFile, WriterOutputParsesBack)
{
    ResourceWriter w;
    w.Add(kSTRn, 128, MakeStringList({"one", "two", ""}), "Menu texts");
    w.Add(kVers, 1, {0x01, 0x23, 0x80, 0x00, 0x00, 0x0E});
    w.Add(kSTRn, 129, MakeStringList({"three"}));
    // The replacement stays in the first slot, so id 128 is still index 1 and 129 is index 2
    // below.
    w.Add(kSTRn, 128, MakeStringList({"replaced"}), "Menu texts");  // same type and id replaces

    int error = 1;
    auto file = ResourceFile::Parse(w.Build(), &error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(file->Types(), (std::vector<ResType>{kSTRn, kVers}));
    EXPECT_EQ(file->Count(kSTRn), 2);
    const Resource* r = file->Get(kSTRn, 128);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, "Menu texts");
    EXPECT_EQ(StringListItem(r->data, 1), "replaced");
    EXPECT_EQ(file->GetIndexed(kSTRn, 2)->id, 129);
    EXPECT_EQ(file->GetIndexed(kSTRn, 3), nullptr);
    EXPECT_EQ(file->GetIndexed(kSTRn, 0), nullptr);
    EXPECT_EQ(file->GetNamed(kSTRn, "Menu texts"), r);
    EXPECT_EQ(file->Get(kVers, 1)->data.size(), 6u);
}

TEST(ResourceFile, EmptyWriterGivesEmptyMap)
{
    // An empty writer still builds a valid image, whose type count of 0xFFFF Parse reads as no
    // types.
    int error = 1;
    auto file = ResourceFile::Parse(ResourceWriter().Build(), &error);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->All().empty());
}

TEST(ResourceFile, WriterRefusesWhatTheFormatCannotHold)
{
    ResourceWriter w;
    // 0x1000000 is one more than a 24-bit offset holds, so Build returns an empty image and
    // WriteTo fails before it opens the path.
    w.Add(kSTRn, 1, std::vector<uint8_t>(0x1000000, 'x'));
    EXPECT_TRUE(w.Build().empty());
    EXPECT_FALSE(w.WriteTo("/nonexistent/never.rsrc"));
}

TEST(ResourceFile, MalformedImagesAreRefused)
{
    ResourceWriter w;
    w.Add(kSTRn, 128, MakeStringList({"alpha", "beta"}), "named");
    const std::vector<uint8_t> good = w.Build();

    // Every truncation and a set of single-byte corruptions: refused or parsed, never a bad read.
    for (size_t n = 0; n < good.size(); ++n) {
        // The map is the last part of the image and ends exactly at its end, so cutting even one
        // byte puts it out of range.
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        int error = 0;
        EXPECT_EQ(ResourceFile::Parse(cut, &error), nullptr) << n;
        EXPECT_EQ(error, kMapReadError);
    }
    for (size_t at = 0; at < good.size(); ++at) {
        for (uint8_t v : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0x7F)}) {
            std::vector<uint8_t> bad = good;
            bad[at] = v;
            int error = 0;
            auto file = ResourceFile::Parse(bad, &error);
            // A changed byte in the string data or the unused front area still parses, so a null
            // result is not required; when there is one, its error code is checked.
            if (!file) {
                EXPECT_EQ(error, kMapReadError);
            }
        }
    }
}

TEST(ResourceFile, StringListItemChecksBounds)
{
    std::vector<uint8_t> list = MakeStringList({"a", "bc"});
    EXPECT_EQ(StringListItem(list, 2), "bc");
    EXPECT_EQ(StringListItem(list, 3), "");
    list.pop_back();  // the last string now runs past the end
    // The second length byte is at offset 4 and needs data up to offset 7, but 6 bytes remain.
    EXPECT_EQ(StringListItem(list, 2), "");
    EXPECT_EQ(StringListItem({0xFF, 0xFF, 5, 'a'}, 1), "");
}

TEST(ResourceText, CompilesAllItemKinds)
{
    // In a raw string the backslashes reach CompileResourceText untouched, so its own escape
    // handling is what gets tested.
    const char* text = R"(# a comment
resource 'STR#' 128 "Alerts"
  strings
  string "Hello \"you\""
  string "tab\there"
end
resource 'vers' 1
  byte 1 0x23 0x80 0
  word 14
  string "1.2.3"
  string "Game 1.2.3, \xA9 the makers"
end
resource 'TEST' -2
  long 'abcd' -1
  hex 00ff 10
  cstring "xy"
end
)";
    ResourceWriter w;
    std::string message;
    ASSERT_TRUE(CompileResourceText(text, w, &message)) << message;
    auto file = ResourceFile::Parse(w.Build(), nullptr);
    ASSERT_NE(file, nullptr);
    const Resource* strs = file->Get(kSTRn, 128);
    ASSERT_NE(strs, nullptr);
    EXPECT_EQ(strs->name, "Alerts");
    EXPECT_EQ(StringListItem(strs->data, 1), "Hello \"you\"");
    EXPECT_EQ(StringListItem(strs->data, 2), "tab\there");
    const std::vector<uint8_t>& vers = file->Get(kVers, 1)->data;
    ASSERT_GE(vers.size(), 6u);
    EXPECT_EQ(std::vector<uint8_t>(vers.begin(), vers.begin() + 6),
              (std::vector<uint8_t>{1, 0x23, 0x80, 0, 0, 14}));
    // Without a 'strings' line a string is stored as a plain Pascal string, so byte 6 is the
    // length of 1.2.3.
    EXPECT_EQ(vers[6], 5);
    EXPECT_EQ(uint8_t(vers.back()), uint8_t('s'));
    EXPECT_EQ(file->Get(MakeType("TEST"), -2)->data,
              (std::vector<uint8_t>{'a', 'b', 'c', 'd', 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x10, 'x', 'y'}));
}

TEST(ResourceText, ReportsTheFaultyLine)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"string \"x\"\n", "line 1: 'string' outside a resource"},
        {"resource 'STR' 1\nend\n", "line 1: type must be four characters in single quotes"},
        {"resource 'STR ' 99999\nend\n", "line 1: bad resource id"},
        {"resource 'STR ' 1\n  byte 256\nend\n", "line 2: number out of range"},
        {"resource 'STR ' 1\n  hex abc\nend\n", "line 2: odd number of hex digits"},
        {"resource 'STR ' 1\n  string \"open\nend\n", "line 2: expected a quoted string"},
        {"resource 'STR ' 1\n  frob 1\nend\n", "line 2: unknown item 'frob'"},
        {"resource 'STR ' 1\n", "line 1: missing 'end'"},
    };
    for (const Case& c : cases) {
        ResourceWriter w;
        std::string message;
        EXPECT_FALSE(CompileResourceText(c.text, w, &message)) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
    }
}

TEST_F(ResourceChainTest, SearchesFromTheCurrentFileBack)
{
    ry::test::TempDir dir;
    ResourceWriter first;
    first.Add(kSTRn, 128, MakeStringList({"first"}));
    first.Add(kSTRn, 200, MakeStringList({"only in first"}));
    ResourceWriter second;
    second.Add(kSTRn, 128, MakeStringList({"second"}));
    ASSERT_TRUE(first.WriteTo((dir / "a.rsrc").string()));
    ASSERT_TRUE(second.WriteTo((dir / "b.rsrc").string()));

    const int a = OpenResourceFile((dir / "a.rsrc").string());
    const int b = OpenResourceFile((dir / "b.rsrc").string());
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(CurrentResourceFile(), b);
    EXPECT_EQ(GetIndString(128, 1), "second");
    EXPECT_EQ(GetIndString(200, 1), "only in first");
    // One in b plus two in a; index 3 passes over b's one and becomes index 2 in a, which is id
    // 200.
    EXPECT_EQ(CountResources(kSTRn), 3);
    EXPECT_EQ(GetIndResource(kSTRn, 3)->id, 200);
    EXPECT_EQ(Get1Resource(kSTRn, 200), nullptr);

    EXPECT_EQ(UseResourceFile(a), 0);
    EXPECT_EQ(GetIndString(128, 1), "first");  // b is no longer searched
    EXPECT_EQ(UseResourceFile(999), kBadRefNum);

    auto held = GetResource(kSTRn, 128);
    EXPECT_EQ(CloseResourceFile(a), 0);
    EXPECT_EQ(StringListItem(held->data, 1), "first");  // copies outlive the file
    EXPECT_EQ(CurrentResourceFile(), b);
    EXPECT_EQ(CloseResourceFile(a), kBadRefNum);
}

TEST_F(ResourceChainTest, OpenErrors)
{
    ry::test::TempDir dir;
    EXPECT_EQ(OpenResourceFile((dir / "missing.rsrc").string()), kFileNotFound);
    EXPECT_EQ(OpenResourceFile(dir.path().string()), kFileNotFound);
    // The text is longer than the 16-byte header, so it fails on the offsets its letters decode
    // to, not on its size.
    ry::test::WriteFile(dir / "junk.rsrc", "not a resource file");
    EXPECT_EQ(OpenResourceFile((dir / "junk.rsrc").string()), kMapReadError);
    EXPECT_EQ(CurrentResourceFile(), 0);
}

TEST_F(ResourceChainTest, MainBundleMapOpensOnceFromTheResourcesFolder)
{
    ry::test::TempDir dir;
    ResourceWriter w;
    w.Add(kVers, 1, {1, 0, 0x80, 0, 0, 0});
    ASSERT_TRUE(w.WriteTo((dir / "Game.rsrc").string()));
    // Setting the folder keeps the test independent of where the running program's own bundle is.
    SetMainBundleResourcesFolder(dir.path().string());
    const int ref = OpenMainBundleResourceMap();
    ASSERT_GT(ref, 0);
    EXPECT_EQ(OpenMainBundleResourceMap(), ref);
    EXPECT_NE(GetResourceFile(ref)->Get(kVers, 1), nullptr);

    // Without the reset the remembered number would be returned and the empty folder would not be
    // looked at.
    ResetResourceChain();
    ry::test::TempDir empty;
    SetMainBundleResourcesFolder(empty.path().string());
    EXPECT_EQ(OpenMainBundleResourceMap(), kFileNotFound);
}

} // namespace
} // namespace host::rsrc
