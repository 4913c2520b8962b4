// Loading reads plain numbers, ASCII names and single runs of text by quick
// paths; these tests hold each to what the string's own reading gives.
#include "platform/foundation/settings/CRegistry.h"

#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

CFile FileAt(const std::filesystem::path& path)
{
    return CFile(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
}

// Writes the body into a temporary file and loads it in the constructor, keeping the status for
// the test to assert before it looks at the tree. Members are destroyed in reverse order, so the
// registry is gone before its directory is.
struct Store {
    ry::test::TempDir dir;
    CRegistry registry;
    OSStatus status;
    explicit Store(const std::string& body)
    {
        ry::test::WriteFile(dir / "store.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<registry>\n" + body +
                                                   "</registry>\n");
        // Must come before LoadFile: with saving off the store leaves its file alone, both when it
        // closes and when the text does not parse.
        registry.SetSaveEnabled(false);
        status = registry.LoadFile(FileAt(dir / "store.xml"));
    }
    CRegistryKey& Root() const { return *registry.GetRootKey(); }
};

// Name and text go into the markup unescaped. That lets a test put in references, comments or
// broken UTF-8, and it leaves the escaping of a plain & or < to the caller.
std::string Value(const std::string& name, const char* type, const std::string& text)
{
    return "<value name=\"" + name + "\" type=\"" + type + "\">" + text + "</value>\n";
}

TEST(CRegistryLoad, NumbersReadAsTheStringReadsThem)
{
    // The texts crowd around the 32-bit limits: any nine digits fit an SInt32, while ten may or
    // may not, as 2147483647 does and 2147483648 does not. The rest try signs, spaces, hex and
    // texts with no number in them.
    const std::vector<std::string> integers = {
        "1", "-5", "42", "999999999", "-999999999", "1000000000", "2147483647", "2147483648", "-2147483648",
        "-2147483649", "99999999999", "0", "-0", "007", "+5", " 5", "5 ", "0x10", "ff", "-", "", "12abc", "1.5",
    };
    // Covers what a short decimal path could get wrong: the sign of -0.000000, more digits than a
    // double holds, 400 nines that lie beyond the largest double, and 0.30000000000000004, which
    // needs all its 17 digits.
    const std::vector<std::string> doubles = {
        "2.5", "-2.5", "0.000000", "-0.000000", "3.141593", "1", "-7", "0.1", "1e-7", "1.", ".5", "-.5",
        "+1.5", " 1.5", "1.5 ", "abc", "", "-", "123456789012345678901234567890.123456",
        std::string(400, '9') + ".000000", "0.30000000000000004", "1.7976931348623157", "4.9406564584124654",
    };
    std::string body;
    // Counting from 100 gives names of equal length, i100 to i122, so their sorted order is the
    // list's order. Counting from 0 would sort i10 before i2.
    for (size_t i = 0; i < integers.size(); ++i)
        body += Value("i" + std::to_string(100 + i), "integer", integers[i]);
    for (size_t i = 0; i < doubles.size(); ++i)
        body += Value("d" + std::to_string(100 + i), "double", doubles[i]);
    Store store(body);
    ASSERT_EQ(store.status, 0);

    for (size_t i = 0; i < integers.size(); ++i) {
        const CString name(("i" + std::to_string(100 + i)).c_str());
        // The expectation is computed by CString rather than written out, so a change to
        // GetIntValue moves it too and the loader has to follow.
        const SInt32 expected = CString(integers[i].c_str(), -1, kCFStringEncodingUTF8).GetIntValue();
        // The type comes from the attribute alone: even "" and "-" must leave an integer entry.
        EXPECT_EQ(store.Root().GetValueType(name), kRegistryTypeInteger) << integers[i];
        // The default 12345 is spelled by none of the texts, so seeing it means the entry is
        // missing or has another type.
        EXPECT_EQ(store.Root().GetDWORDValue(name, 12345), expected) << '"' << integers[i] << '"';
    }
    for (size_t i = 0; i < doubles.size(); ++i) {
        const CString name(("d" + std::to_string(100 + i)).c_str());
        const double expected = CString(doubles[i].c_str(), -1, kCFStringEncodingUTF8).GetDoubleValue();
        const double got = store.Root().GetDoubleValue(name, 12345.0);
        // Compares bits, because == would call -0.0 and 0.0 equal and a NaN unequal to itself.
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << '"' << doubles[i] << "\": " << got << " vs " << expected;
    }
}

TEST(CRegistryLoad, NamesAndTextKeepEveryUnit)
{
    const std::string cafe = "caf\xC3\xA9";
    // C3 announces a two-byte character, but "(" cannot be its second byte, so this is not valid
    // UTF-8.
    const std::string bad = "x\xC3(";
    // Each entry breaks a plain run of text in its own way: references between non-ASCII letters,
    // one non-ASCII letter after 300 ASCII ones, a comment and a CDATA section in mid-text, and
    // references that are numeric, unknown or cut short.
    Store store(Value(cafe, "string", cafe + " &amp; &lt;" + cafe + "&gt;") +
                Value("long", "string", std::string(300, 'a') + "\xC3\xA9") +
                Value("runs", "string", "a<!-- between -->b&amp;c<![CDATA[<skipped>]]>d") +
                Value("refs", "string", "&#233;&#x41;&unknown;&") +
                Value(bad, "integer", "3") +
                "<key name=\"" + cafe + "\">\n" + Value("in", "boolean", "true") + "</key>\n");
    ASSERT_EQ(store.status, 0);
    const CString cafeName(cafe.c_str(), -1, kCFStringEncodingUTF8);
    EXPECT_EQ(store.Root().GetStringValue(cafeName, CString()),
              CString((cafe + " & <" + cafe + ">").c_str(), -1, kCFStringEncodingUTF8));
    EXPECT_EQ(store.Root().GetStringValue(CString("LONG"), CString()),
              CString((std::string(300, 'a') + "\xC3\xA9").c_str(), -1, kCFStringEncodingUTF8));
    // The comment and the CDATA section, content included, drop out and the pieces around them
    // join: a, b, &, c, d.
    EXPECT_EQ(store.Root().GetStringValue(CString("runs"), CString()), CString("ab&cd"));
    // &#233; and &#x41; become é and A, while the unknown reference and the lone & stay as
    // written. The literal is split because \xA9A would be read as one longer hex escape.
    EXPECT_EQ(store.Root().GetStringValue(CString("refs"), CString()),
              CString("\xC3\xA9" "A&unknown;&", -1, kCFStringEncodingUTF8));
    // A name that is not UTF-8 becomes the empty name, as the string reads it.
    EXPECT_EQ(store.Root().GetDWORDValue(CString(), 0), 3);
    // The key was loaded with a small é and is asked for with a capital one, so ignoring case has
    // to reach beyond ASCII.
    ASSERT_NE(store.Root().FindSubKey(CString("CAF\xC3\x89", -1, kCFStringEncodingUTF8)), nullptr);
    EXPECT_TRUE(store.Root().FindSubKey(cafeName)->GetBoolValue(CString("in"), false));
    // What loaded saves as the same names and text.
    const std::string saved = CRegistry::Serialize(store.Root());
    // The markup characters are escaped again on the way out, while é is written as its two UTF-8
    // bytes and not as a reference.
    EXPECT_NE(saved.find("<value name=\"" + cafe + "\" type=\"string\">" + cafe + " &amp; &lt;" + cafe + "&gt;</value>"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<key name=\"" + cafe + "\">"), std::string::npos) << saved;
}

// Values out of order, repeated, or differing only in case: the map order
// and the last of a repeated name win, however the file lists them.
TEST(CRegistryLoad, ValuesInAnyOrderSortAndRepeatsReplace)
{
    // Six values make four entries: the second "b" replaces integer 2 with a string and the second
    // "a" turns 1 into 5, while "B" stays apart because entries are kept by exact name.
    Store store(Value("b", "integer", "2") + Value("a", "integer", "1") + Value("B", "integer", "3") +
                Value("b", "string", "again") + Value("c", "integer", "4") + Value("a", "integer", "5"));
    ASSERT_EQ(store.status, 0);
    CRegistryKey& root = store.Root();
    ASSERT_EQ(root.GetValueCount(), 4u);
    // Order goes by character code, so capital B (0x42) comes before small a (0x61).
    const char* order[] = {"B", "a", "b", "c"};
    for (UInt32 i = 0; i < 4; ++i)
        EXPECT_EQ(root.GetValueNameAt(i), CString(order[i])) << i;
    EXPECT_EQ(root.GetDWORDValue(CString("A"), 0), 5);
    EXPECT_EQ(root.GetDWORDValue(CString("b"), 0), 3); // "B" comes first
    // The search stops at its first match, the integer "B". It does not go on to the string under
    // "b", so the caller's default comes back.
    EXPECT_EQ(root.GetStringValue(CString("b"), CString()), CString());
    // Takes away one entry, not both spellings; "b" then becomes the first match for either.
    root.DeleteValue(CString("B"));
    EXPECT_EQ(root.GetStringValue(CString("B"), CString()), CString("again"));
}

// Gives the same text as the Store constructor writes, so a reloaded store and a fresh one read
// identical bytes.
std::string Document(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<registry>\n" + body + "</registry>\n";
}

// Every key under the root names its parent and is held under its own name.
void ExpectLinked(const CRegistryKey& key)
{
    for (const auto& child : key.SubKeys()) {
        // Compares addresses: a key carried over from an earlier tree must point at the key it
        // stands under now.
        EXPECT_EQ(child.second->GetParent(), &key);
        EXPECT_EQ(child.second->GetName(), child.first);
        ExpectLinked(*child.second);
    }
}

// Loading into a store that already holds a tree builds the new tree from
// the old one's entries: the result must be what a fresh store reads.
TEST(CRegistryLoad, LoadingAgainGivesWhatAFreshStoreReads)
{
    const std::string cafe = "caf\xC3\xA9";
    const std::string nested = "<key name=\"outer\">\n" + Value("x", "string", "inner text") +
                               "<key name=\"inner\">\n" + Value("y", "integer", "7") + "</key>\n</key>\n";
    // One value of each type, an empty string and two levels of keys, so that a second load meets
    // every kind of old entry.
    const std::string mixed = Value("a", "string", "first") + Value("b", "integer", "2") +
                              Value("c", "double", "0.5") + Value("d", "boolean", "true") +
                              Value("e", "binary", "0a0b") + Value("f", "string", "") + nested;
    struct Case {
        const char* what;
        std::string first;
        std::string second;
    };
    // Each second text forces another kind of reuse. In "types swapped" storage for a string has
    // to become a number and the reverse; in "repeats and order" z comes twice around y, and key k
    // is listed twice; in "keys reshaped" inner moves from the second level up to the first.
    const std::vector<Case> cases = {
        {"the same file", mixed, mixed},
        {"types swapped", mixed,
         Value("a", "integer", "9") + Value("b", "string", "now text") + Value("c", "string", "") +
             Value("d", "binary", "ff") + Value("e", "string", "longer than the text it replaces, by far") +
             Value("f", "string", "was empty")},
        {"fewer entries", mixed, Value("b", "string", "only")},
        {"more entries", Value("a", "string", "x"),
         mixed + "<key name=\"more\">\n" + Value("z", "string", cafe) + "</key>\n"},
        {"from empty", "", mixed},
        {"to empty", mixed, ""},
        {"other names", mixed,
         Value(cafe, "string", cafe) + Value("A", "integer", "1") + "<key name=\"" + cafe + "\">\n" +
             Value("q", "string", "text") + "</key>\n"},
        {"repeats and order", mixed,
         Value("z", "string", "1") + Value("y", "string", "2") + Value("z", "string", "3") +
             Value("Z", "integer", "4") + Value("skipped", "binary", "") + Value("odd", "other", "5") +
             "<key name=\"k\">\n" + Value("v", "string", "a") + "</key>\n<key name=\"k\">\n" +
             Value("w", "string", "b") + "</key>\n"},
        {"keys reshaped", nested + nested, "<key name=\"inner\">\n" + nested + "</key>\n" + nested},
    };
    for (const Case& c : cases) {
        ry::test::TempDir dir;
        const CFile file = FileAt(dir / "store.xml");
        ry::test::WriteFile(dir / "store.xml", Document(c.first));
        CRegistry reused;
        reused.SetSaveEnabled(false);
        ASSERT_EQ(reused.LoadFile(file), 0) << c.what;
        // A lookup builds the key's name index, which the new tree must not inherit.
        reused.GetRootKey()->HasValue(CString("A"));
        ry::test::WriteFile(dir / "store.xml", Document(c.second));
        ASSERT_EQ(reused.LoadFile(file), 0) << c.what;
        Store fresh(c.second);
        ASSERT_EQ(fresh.status, 0) << c.what;
        // The text compares names, order, types and values in one go, but it cannot show parent
        // links, which is why ExpectLinked runs as well.
        EXPECT_EQ(CRegistry::Serialize(*reused.GetRootKey()), CRegistry::Serialize(fresh.Root())) << c.what;
        ExpectLinked(*reused.GetRootKey());
        for (UInt32 i = 0; i < fresh.Root().GetValueCount(); ++i) {
            const CString name = fresh.Root().GetValueNameAt(i);
            // Asking in upper case makes the lookup ignore case instead of matching the stored
            // spelling, so a name index left from the first tree would give a wrong type here.
            EXPECT_EQ(reused.GetRootKey()->GetValueType(name.ToUpper()), fresh.Root().GetValueType(name.ToUpper()))
                << c.what << ' ' << name.GetUTF8();
        }
    }

    // A file that no longer parses leaves the store empty.
    ry::test::TempDir dir;
    ry::test::WriteFile(dir / "store.xml", Document(mixed));
    CRegistry store;
    store.SetSaveEnabled(false);
    ASSERT_EQ(store.LoadFile(FileAt(dir / "store.xml")), 0);
    // Ends inside a tag, so parsing fails after a good tree was already held.
    ry::test::WriteFile(dir / "store.xml", "<registry><value");
    EXPECT_NE(store.LoadFile(FileAt(dir / "store.xml")), 0);
    EXPECT_EQ(store.GetRootKey()->GetValueCount(), 0u);
    EXPECT_EQ(store.GetRootKey()->GetSubKeyCount(), 0u);
}

// Reading a file again keeps each key the file still lists where it stands,
// so a key held by the caller keeps its name; a key the file dropped goes.
TEST(CRegistryLoad, LoadingAgainKeepsTheKeysTheFileStillLists)
{
    ry::test::TempDir dir;
    const CFile file = FileAt(dir / "store.xml");
    const std::string a = "<key name=\"a\">\n" + Value("x", "integer", "1") + "</key>\n";
    const std::string b = "<key name=\"b\">\n" + Value("y", "integer", "2") + "</key>\n";
    ry::test::WriteFile(dir / "store.xml", Document(a + b));
    CRegistry store;
    store.SetSaveEnabled(false);
    ASSERT_EQ(store.LoadFile(file), 0);
    // Plain pointers into the tree, good only as long as the file goes on listing their keys.
    CRegistryKey* heldA = store.GetRootKey()->FindSubKey(CString("a"));
    CRegistryKey* heldB = store.GetRootKey()->FindSubKey(CString("b"));
    ASSERT_TRUE(heldA && heldB);

    ry::test::WriteFile(dir / "store.xml", Document(a + "<key name=\"b\">\n" + Value("y", "integer", "5") + "</key>\n"));
    ASSERT_EQ(store.LoadFile(file), 0);
    EXPECT_EQ(store.GetRootKey()->FindSubKey(CString("a")), heldA);
    EXPECT_EQ(store.GetRootKey()->FindSubKey(CString("b")), heldB);
    EXPECT_EQ(heldB->GetName(), CString("b"));
    // The held pointer sees the new value, so the key was refilled where it stood and not rebuilt
    // elsewhere.
    EXPECT_EQ(heldB->GetDWORDValue(CString("y"), 0), 5);

    ry::test::WriteFile(dir / "store.xml", Document(b));
    ASSERT_EQ(store.LoadFile(file), 0);
    // heldA points at a key that no longer exists by now, so it must not be read or followed.
    EXPECT_EQ(store.GetRootKey()->FindSubKey(CString("a")), nullptr);
    ASSERT_NE(store.GetRootKey()->FindSubKey(CString("b")), nullptr);
    EXPECT_EQ(store.GetRootKey()->FindSubKey(CString("b"))->GetDWORDValue(CString("y"), 0), 2);
}

TEST(CRegistryValue, SettingAStringReusesOrReplaces)
{
    // Starting from an integer makes the first SetString build a new string; the later call with
    // longer text finds one it can rewrite.
    CRegistryValue value(SInt32(4));
    value.SetString(u"made");
    EXPECT_EQ(value.GetType(), kRegistryTypeString);
    EXPECT_EQ(value.GetString(), CString("made"));
    // Taken before the rewrite in place: if copies shared the string, this one would change along
    // with the original.
    const CRegistryValue copy(value);
    value.SetString(u"rewritten in place, and longer");
    EXPECT_EQ(value.GetString(), CString("rewritten in place, and longer"));
    EXPECT_EQ(copy.GetString(), CString("made"));
    value.SetString(u"");
    EXPECT_EQ(value.GetType(), kRegistryTypeString);
    EXPECT_EQ(value.GetString(), CString());
    // The held string has length 0 here, so SetString does not rewrite it but puts a new one in
    // its place.
    value.SetString(u"after empty");
    EXPECT_EQ(value.GetString(), CString("after empty"));
}

TEST(CRegistryValue, MovingHandsTheDataOver)
{
    const UInt8 bytes[] = {1, 2, 3};
    CRegistryValue binary(3, bytes);
    CRegistryValue moved(std::move(binary));
    UInt32 size = 0;
    ASSERT_NE(moved.GetBinary(size), nullptr);
    EXPECT_EQ(size, 3u);
    // Reading the source after the move is meant: the class promises type none there, which also
    // keeps its destructor from freeing the bytes.
    EXPECT_EQ(binary.GetType(), kRegistryTypeNone);

    CRegistryValue text(CString("words"));
    moved = std::move(text);
    EXPECT_EQ(moved.GetString(), CString("words"));
    EXPECT_EQ(text.GetType(), kRegistryTypeNone);
    // Without the self check in the move assignment, Free would delete the string first and the
    // value would end up as type none.
    moved = std::move(moved);
    EXPECT_EQ(moved.GetString(), CString("words"));
}

} // namespace
