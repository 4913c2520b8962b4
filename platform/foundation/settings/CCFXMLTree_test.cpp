/*
 * Checks the XML tree by parsing short documents and comparing what the nodes answer. A successful
 * parse leaves the tree at the document node, so a test first steps to the root element with
 * FindChild and then asks for text, attributes or children. Strings are compared as UTF-8 bytes.
 * Callbacks are plain function pointers, so their results travel through the untyped context
 * argument, which must point to the type the callback casts it to.
 */
#include "platform/foundation/settings/CCFXMLTree.h"

#include "platform/foundation/files/CFile.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A failed parse is recorded but does not stop the test, because the fatal ASSERT macros need a
// function returning void. The caller then gets an empty tree, on which FindChild gives an invalid
// one.
CCFXMLTree ParseOrDie(const std::string& text)
{
    CCFXMLTree tree;
    EXPECT_EQ(tree.Parse(text.data(), text.size()), 0) << text;
    return tree;
}

std::string U8(const CString& s)
{
    return s.GetUTF8();
}

TEST(CCFXMLTree, EmptyTreeAnswersNeutrally)
{
    CCFXMLTree tree;
    EXPECT_FALSE(tree.IsValid());
    EXPECT_TRUE(tree.GetText(true).IsEmpty());
    EXPECT_FALSE(tree.FindChild(CString("a")).IsValid());
    int calls = 0;
    tree.ForEachChild([](const CCFXMLTree&, UInt32, void* c) { ++*static_cast<int*>(c); }, true, &calls);
    EXPECT_EQ(calls, 0);
}

TEST(CCFXMLTree, MalformedInputFailsAndKeepsWhatWasHeld)
{
    CCFXMLTree tree = ParseOrDie("<a><b/></a>");
    // The inputs fail for different reasons: some hold no element at all, such as blanks, a lone
    // declaration or bare text, while others leave a tag or a quote open or close the wrong
    // element.
    const std::vector<std::string> bad = {
        "", "   ", "<a>", "<a></b>", "<?xml version=\"1.0\"?>", "plain text", "<a x=\"1></a>",
        std::string(300, '<'),
    };
    for (const std::string& text : bad) {
        EXPECT_EQ(tree.Parse(text.data(), text.size()), -50) << text;
        // Checked after each input, so a failed parse that dropped the held document is reported
        // with the text that caused it.
        EXPECT_TRUE(tree.FindChild(CString("a")).IsValid()) << text;
    }
    EXPECT_EQ(tree.Parse(nullptr, 4), -50);
}

TEST(CCFXMLTree, NestingDepthIsCapped)
{
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += "<k>";
        for (int i = 0; i < depth; ++i)
            s += "</k>";
        return s;
    };
    CCFXMLTree tree;
    // The limit is inclusive and counts the root element as level 1: 256 nested elements parse,
    // 257 do not.
    const std::string ok = nested(int(CCFXMLTree::kMaxDepth));
    const std::string deep = nested(int(CCFXMLTree::kMaxDepth) + 1);
    EXPECT_EQ(tree.Parse(ok.data(), ok.size()), 0);
    EXPECT_EQ(tree.Parse(deep.data(), deep.size()), -50);
}

TEST(CCFXMLTree, DoctypeEntitiesAreNeverExpanded)
{
    // One entity is declared with inline text and the other with an external file. Both references
    // must come back as written, which shows that neither declaration was used.
    const std::string text =
        "<!DOCTYPE r [<!ENTITY x \"EXPANDED\"><!ENTITY ext SYSTEM \"file:///etc/passwd\">]>"
        "<r a=\"&x;\">&x;&ext;</r>";
    CCFXMLTree tree = ParseOrDie(text);
    CCFXMLTree r = tree.FindChild(CString("r"));
    ASSERT_TRUE(r.IsValid());
    EXPECT_EQ(U8(r.GetText(false)), "&x;&ext;");
    EXPECT_EQ(U8(r.GetAttribute(CString("a"))), "&x;");
}

TEST(CCFXMLTree, WhitespaceBetweenElementsMakesNoTextNodes)
{
    // Three runs of whitespace surround the two elements. If they were kept as text nodes, five
    // children would be visited instead of two.
    CCFXMLTree tree = ParseOrDie("<r>\n    <a/>\n    <b/>\n</r>");
    std::vector<SInt32> types;
    tree.FindChild(CString("r")).ForEachChild(
        [](const CCFXMLTree& child, UInt32, void* c) {
            static_cast<std::vector<SInt32>*>(c)->push_back(child.GetNodeType());
        },
        false, &types);
    EXPECT_EQ(types, (std::vector<SInt32>{kXMLNodeElement, kXMLNodeElement}));
}

TEST(CCFXMLTree, TextDecodesEveryReferenceAndCdataOnlyOnRequest)
{
    struct Case {
        const char* content;
        const char* text;
        const char* withCdata;
    };
    // Decoding is a single pass: "&amp;lt;" becomes "&lt;" and is not decoded again to "<". Inside
    // CDATA "&amp;" is literal text and stays. "&#0;" names no legal character, so it is left as
    // written, like the unknown and malformed references.
    const Case cases[] = {
        {"a&amp;b", "a&b", "a&b"},
        {"&lt;&gt;&apos;&quot;", "<>'\"", "<>'\""},
        {"&#60;&#x3C;&#x263A;", "<<\xE2\x98\xBA", "<<\xE2\x98\xBA"},
        {"&amp;lt;", "&lt;", "&lt;"},
        {"x<![CDATA[<raw&amp;>]]>y", "xy", "x<raw&amp;>y"},
        {"&unknown; &#0; &#xZZ; &", "&unknown; &#0; &#xZZ; &", "&unknown; &#0; &#xZZ; &"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        CCFXMLTree tree = ParseOrDie(std::string("<v>") + c.content + "</v>");
        CCFXMLTree v = tree.FindChild(CString("v"));
        EXPECT_EQ(U8(v.GetText(false)), c.text) << c.content;
        EXPECT_EQ(U8(v.GetText(true)), c.withCdata) << c.content;
    }
}

TEST(CCFXMLTree, AttributesDecodeOnlyTheFiveEntitiesInOnePass)
{
    // Numeric references differ from text here: "&#60;x" stays as it is in an attribute, while in
    // element text "&#60;" becomes "<".
    CCFXMLTree tree = ParseOrDie(
        "<v a=\"&amp;lt;\" b=\"&#60;x\" c=\"&lt;&gt;&amp;&apos;&quot;\" Name=\"N\" u=\"caf\xC3\xA9\"/>");
    CCFXMLTree v = tree.FindChild(CString("v"));
    EXPECT_EQ(U8(v.GetAttribute(CString("a"))), "&lt;");
    EXPECT_EQ(U8(v.GetAttribute(CString("b"))), "&#60;x");
    EXPECT_EQ(U8(v.GetAttribute(CString("c"))), "<>&'\"");
    EXPECT_EQ(U8(v.GetAttribute(CString("u"))), "caf\xC3\xA9");
    // Attribute names match exactly.
    EXPECT_TRUE(v.GetAttribute(CString("name")).IsEmpty());
    EXPECT_EQ(U8(v.GetAttribute(CString("Name"))), "N");
    EXPECT_TRUE(v.GetAttribute(CString("missing")).IsEmpty());
}

TEST(CCFXMLTree, FindChildMatchesNamesIgnoringCaseAndValuesExactly)
{
    // The leading comment node must be passed over. The first key has no id, so a plain "key"
    // lookup can be told from the others.
    CCFXMLTree tree = ParseOrDie(
        "<registry><!--c--><key name=\"Other\"/><Key name=\"main\" id=\"1\"/><key name=\"Main\" id=\"2\"/>"
        "<key name=\"a&amp;b\" id=\"3\"/></registry>");
    CCFXMLTree root = tree.FindChild(CString("REGISTRY"));
    ASSERT_TRUE(root.IsValid());
    EXPECT_EQ(root.GetNodeType(), kXMLNodeElement);
    EXPECT_EQ(U8(root.GetName()), "registry");

    struct Case {
        const char* pattern;
        const char* id; // empty: no match
    };
    // Only the element name ignores case: 'main' finds id 1 and 'Main' finds id 2, but 'MAIN'
    // finds nothing. Values are compared after decoding, so 'a&b' matches the stored "a&amp;b". A
    // malformed pattern becomes a name that no element has.
    const Case cases[] = {
        {"key[@name='main']", "1"},
        {"KEY[@name='Main']", "2"},
        {"key[@name='MAIN']", ""},
        {"key[@name='a&b']", "3"},
        {"key[@name='']", ""},
        {"key", ""}, // first key has no id
        {"key[name='main']", ""},   // malformed: taken as a plain name
        {"key[@name=main]", ""},
        {"nothing", ""},
    };
    for (const Case& c : cases) {
        CCFXMLTree found = root.FindChild(CString(c.pattern));
        // An empty id means no match is expected, except for the plain "key" pattern, whose match
        // is recognised by its name attribute.
        if (*c.id) {
            ASSERT_TRUE(found.IsValid()) << c.pattern;
            EXPECT_EQ(U8(found.GetAttribute(CString("id"))), c.id) << c.pattern;
        } else if (std::string(c.pattern) == "key") {
            ASSERT_TRUE(found.IsValid());
            EXPECT_EQ(U8(found.GetAttribute(CString("name"))), "Other");
        } else {
            EXPECT_FALSE(found.IsValid()) << c.pattern;
        }
    }
}

TEST(CCFXMLTree, ForEachChildVisitsInPreOrderWithDepths)
{
    CCFXMLTree tree = ParseOrDie("<r><a><a1/></a><b>text</b></r>");
    CCFXMLTree r = tree.FindChild(CString("r"));
    struct Visit {
        std::vector<std::string> names;
        std::vector<UInt32> depths;
    };
    auto collect = [](const CCFXMLTree& child, UInt32 depth, void* c) {
        auto* v = static_cast<Visit*>(c);
        v->names.push_back(child.GetName().GetUTF8());
        v->depths.push_back(depth);
    };
    Visit all;
    r.ForEachChild(collect, true, &all);
    // The starting element is not visited itself, so depths begin at 1. The text node below b is
    // reported at depth 2, and its name is its character data.
    EXPECT_EQ(all.names, (std::vector<std::string>{"a", "a1", "b", "text"}));
    EXPECT_EQ(all.depths, (std::vector<UInt32>{1, 2, 1, 2}));
    Visit flat;
    r.ForEachChild(collect, false, &flat);
    EXPECT_EQ(flat.depths, (std::vector<UInt32>{1, 1}));
}

TEST(CCFXMLTree, SubtreesOutliveTheObjectTheyCameFrom)
{
    CCFXMLTree child;
    {
        CCFXMLTree tree = ParseOrDie("<r><a>x</a></r>");
        // Both the parsed tree and the intermediate one are gone after this block. The child stays
        // usable because it shares ownership of the document its node pointer leads into.
        child = tree.FindChild(CString("r")).FindChild(CString("a"));
    }
    ASSERT_TRUE(child.IsValid());
    EXPECT_EQ(U8(child.GetText(false)), "x");
    // Self-assignment must not release the document before taking it again, or the node pointer
    // would dangle.
    child = child;
    EXPECT_TRUE(child.IsValid());
    child = CCFXMLTree();
    EXPECT_FALSE(child.IsValid());
}

TEST(CCFXMLTree, ParsesFilesAndTreatsUnreadableOnesAsEmptyText)
{
    ry::test::TempDir dir;
    ry::test::WriteFile(dir / "doc.xml", "<r><a>x</a></r>");
    auto fileAt = [](const std::filesystem::path& p) {
        return CFile(CString(p.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
    };
    CFile good = fileAt(dir / "doc.xml");
    CFile missing = fileAt(dir / "missing.xml");
    CCFXMLTree tree;
    ASSERT_EQ(tree.ParseFile(good), 0);
    EXPECT_EQ(U8(tree.FindChild(CString("r")).FindChild(CString("a")).GetText(false)), "x");
    // A missing file gives no error code of its own: it is read as empty text, which has no
    // element and so fails with -50. The earlier document stays.
    EXPECT_EQ(tree.ParseFile(missing), -50);
    EXPECT_TRUE(tree.FindChild(CString("r")).IsValid());
    EXPECT_EQ(tree.ParseString(CString("<s/>")), 0);
    EXPECT_TRUE(tree.FindChild(CString("S")).IsValid());
}

} // namespace
