/*
 * Turns XML property lists into a tree of typed values and gives checked access to that tree. The
 * bytes are first parsed into an XML document, then a recursive walk converts each element, with
 * arrays and dictionaries calling back into the walk for their children. The first error stops the
 * walk and its message travels up unchanged; the caller's value is replaced only when everything
 * succeeded. Each value carries a type tag, and accessors that ask for another type get a neutral
 * result instead of an error.
 */
#include "host/cf/PropertyList.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

namespace host::cf {

namespace {

// Getters that return references need something lasting to refer to when the type does not match;
// these shared empties serve for that.
const std::string kEmptyString;
const std::vector<uint8_t> kEmptyData;
const std::vector<PlistValue> kEmptyArray;
const std::vector<PlistValue::Entry> kEmptyEntries;

// Nesting beyond this is refused rather than followed down the stack.
constexpr int kMaxDepth = 256;

// Carries the message of a failed conversion. The small text parsers only return false; Value adds
// the message and the element's name.
struct Parser {
    std::string error;

    // Always returns false, so a caller can record the error and leave in one statement. The
    // element is named only if the node exists.
    bool Fail(const std::string& message, const pugi::xml_node& node)
    {
        error = message + (node ? " at element <" + std::string(node.name()) + ">" : "");
        return false;
    }

    // Joins the direct text and CDATA children, since one string may be split over several nodes:
    // a<![CDATA[<b>]]> gives "a<b>".
    static std::string Text(const pugi::xml_node& node)
    {
        std::string text;
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                text += child.value();
        return text;
    }

    static bool HasElements(const pugi::xml_node& node)
    {
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element)
                return true;
        return false;
    }

    static std::string Trimmed(const std::string& s)
    {
        size_t a = s.find_first_not_of(" \t\r\n");
        if (a == std::string::npos)
            return {};
        size_t b = s.find_last_not_of(" \t\r\n");
        return s.substr(a, b - a + 1);
    }

    // Accepts an optional sign and decimal digits, with space around them. Digits are checked by
    // hand because strtoll would quietly stop at the first other character and accept "12x" as 12.
    bool ParseInteger(const std::string& raw, int64_t& out)
    {
        std::string text = Trimmed(raw);
        if (text.empty())
            return false;
        size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
        if (i == text.size())
            return false;
        for (size_t k = i; k < text.size(); ++k)
            if (text[k] < '0' || text[k] > '9')
                return false;
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // be mistaken for a new one.
        errno = 0;
        char* end = nullptr;
        long long value = std::strtoll(text.c_str(), &end, 10);
        if (errno == ERANGE) {
            // Unsigned 64-bit values are kept as their bit pattern.
            if (text[0] == '-')
                return false;
            errno = 0;
            // 18446744073709551615 overflows the signed parse, fits here and is stored as -1.
            // Anything beyond 64 bits is refused, as is a negative number below the signed range.
            unsigned long long u = std::strtoull(text.c_str(), &end, 10);
            if (errno == ERANGE)
                return false;
            value = static_cast<long long>(u);
        }
        out = value;
        return true;
    }

    bool ParseReal(const std::string& raw, double& out)
    {
        std::string text = Trimmed(raw);
        if (text.empty())
            return false;
        char* end = nullptr;
        out = std::strtod(text.c_str(), &end);
        // The whole text must have been used: "1e3" gives 1000, "1.5x" is refused. out is written
        // either way, so read it only on true.
        return end && *end == '\0';
    }

    // "YYYY-MM-DDTHH:MM:SSZ" as seconds since 2001-01-01 UTC.
    bool ParseDate(const std::string& raw, double& out)
    {
        std::string text = Trimmed(raw);
        int y, mo, d, h = 0, mi = 0, s = 0;
        char tail = 0;
        int n = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
        // n counts the fields read. Three is a date alone, taken as midnight; seven is a full time
        // with its closing letter, which must be Z. A time cut off in between is refused, and
        // below three y, mo and d may be unset.
        if (n < 3 || (n > 3 && n < 7) || (n == 7 && tail != 'Z'))
            return false;
        // Second 60 is let through for leap seconds; timegm carries it into the next minute.
        if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 || s < 0)
            return false;
        struct tm t = {};
        // struct tm counts years from 1900 and months from 0.
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
        // timegm reads the fields as UTC, whatever the local zone. The constant is the time from
        // 1970 to 2001: 11323 days of 86400 seconds. "2001-01-02" therefore gives 86400.
        out = static_cast<double>(timegm(&t)) - 978307200.0;
        return true;
    }

    // Collects six bits per character and writes three bytes for every four: "TWFu" gives "Man".
    // White space is skipped, so wrapped lines are fine. Bytes are appended, so out should start
    // empty.
    bool ParseBase64(const std::string& text, std::vector<uint8_t>& out)
    {
        uint32_t bits = 0;
        int count = 0, pad = 0;
        for (unsigned char c : text) {
            int v;
            if (c >= 'A' && c <= 'Z') v = c - 'A';
            else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
            else if (c >= '0' && c <= '9') v = c - '0' + 52;
            else if (c == '+') v = 62;
            else if (c == '/') v = 63;
            else if (c == '=') { ++pad; continue; }
            else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
            else return false;
            // Padding may only be followed by more padding or white space.
            if (pad)
                return false;  // data after padding
            bits = (bits << 6) | static_cast<uint32_t>(v);
            if (++count == 4) {
                out.push_back(static_cast<uint8_t>(bits >> 16));
                out.push_back(static_cast<uint8_t>(bits >> 8));
                out.push_back(static_cast<uint8_t>(bits));
                bits = 0;
                count = 0;
            }
        }
        // One leftover character holds six bits, too few for a byte.
        if (count == 1)
            return false;
        // Two leftover characters hold 12 bits, one byte and four spare: "TQ==" gives "M". Three
        // hold 18 bits, two bytes and two spare: "TWE=" gives "Ma".
        if (count == 2)
            out.push_back(static_cast<uint8_t>(bits >> 4));
        if (count == 3) {
            out.push_back(static_cast<uint8_t>(bits >> 10));
            out.push_back(static_cast<uint8_t>(bits >> 2));
        }
        return true;
    }

    // Converts one element and, for containers, everything below it. out is assigned only when the
    // element is complete, so a failure halfway leaves it alone.
    bool Value(const pugi::xml_node& node, PlistValue& out, int depth)
    {
        // The root is at depth 0, so depth 256 is still read and 257 is refused.
        if (depth > kMaxDepth)
            return Fail("nesting too deep", node);
        std::string name = node.name();
        if (name == "string") {
            if (HasElements(node))
                return Fail("unexpected element inside", node);
            out = PlistValue::MakeString(Text(node));
        } else if (name == "integer") {
            int64_t v;
            if (!ParseInteger(Text(node), v))
                return Fail("malformed integer", node);
            out = PlistValue::MakeInteger(v);
        } else if (name == "real") {
            double v;
            if (!ParseReal(Text(node), v))
                return Fail("malformed real", node);
            out = PlistValue::MakeReal(v);
        } else if (name == "true" || name == "false") {
            // Any child counts, even white space alone, because the document is loaded with a flag
            // that keeps it: <true> </true> is refused.
            if (node.first_child())
                return Fail("boolean with content", node);
            out = PlistValue::MakeBoolean(name == "true");
        } else if (name == "date") {
            double v;
            if (!ParseDate(Text(node), v))
                return Fail("malformed date", node);
            out = PlistValue::MakeDate(v);
        } else if (name == "data") {
            std::vector<uint8_t> bytes;
            if (!ParseBase64(Text(node), bytes))
                return Fail("malformed base64 data", node);
            out = PlistValue::MakeData(std::move(bytes));
        } else if (name == "array") {
            PlistValue array = PlistValue::MakeArray();
            for (pugi::xml_node child : node.children()) {
                if (child.type() != pugi::node_element)
                    continue;
                PlistValue item;
                // The inner call has already recorded the error; failing again here would replace
                // it with a less exact one.
                if (!Value(child, item, depth + 1))
                    return false;
                array.Append(std::move(item));
            }
            out = std::move(array);
        } else if (name == "dict") {
            PlistValue dict = PlistValue::MakeDictionary();
            pugi::xml_node child = node.first_child();
            // Each round takes one key and the element after it, stepping over nodes that are not
            // elements. The loop ends only when no element is left where a key is due.
            for (;;) {
                while (child && child.type() != pugi::node_element)
                    child = child.next_sibling();
                if (!child)
                    break;
                if (std::strcmp(child.name(), "key") != 0)
                    return Fail("expected <key>", child);
                std::string key = Text(child);
                pugi::xml_node value = child.next_sibling();
                while (value && value.type() != pugi::node_element)
                    value = value.next_sibling();
                if (!value)
                    return Fail("key \"" + key + "\" without a value", child);
                PlistValue item;
                if (!Value(value, item, depth + 1))
                    return false;
                // A repeated key keeps its first position and takes the last value, by the way Set
                // works.
                dict.Set(key, std::move(item));
                child = value.next_sibling();
            }
            out = std::move(dict);
        } else {
            return Fail("unknown element", node);
        }
        return true;
    }
};

} // namespace

PlistValue PlistValue::MakeString(std::string text)
{
    PlistValue v(Type::String);
    v.text_ = std::move(text);
    return v;
}

PlistValue PlistValue::MakeInteger(int64_t value)
{
    PlistValue v(Type::Integer);
    v.integer_ = value;
    return v;
}

PlistValue PlistValue::MakeReal(double value)
{
    PlistValue v(Type::Real);
    v.real_ = value;
    return v;
}

PlistValue PlistValue::MakeBoolean(bool value)
{
    PlistValue v(Type::Boolean);
    // Booleans share the integer field, as dates share the real one; the type tag keeps them
    // apart, so GetInteger on a boolean gives 0.
    v.integer_ = value ? 1 : 0;
    return v;
}

PlistValue PlistValue::MakeDate(double seconds)
{
    PlistValue v(Type::Date);
    v.real_ = seconds;
    return v;
}

PlistValue PlistValue::MakeData(std::vector<uint8_t> bytes)
{
    PlistValue v(Type::Data);
    v.data_ = std::move(bytes);
    return v;
}

PlistValue PlistValue::MakeArray()
{
    return PlistValue(Type::Array);
}

PlistValue PlistValue::MakeDictionary()
{
    return PlistValue(Type::Dictionary);
}

// Each getter answers only for its own type and converts nothing: GetReal on the integer 3 gives
// 0.0. Check the type first where a neutral result and a real one must be told apart.
const std::string& PlistValue::GetString() const { return type_ == Type::String ? text_ : kEmptyString; }
int64_t PlistValue::GetInteger() const { return type_ == Type::Integer ? integer_ : 0; }
double PlistValue::GetReal() const { return type_ == Type::Real ? real_ : 0.0; }
bool PlistValue::GetBoolean() const { return type_ == Type::Boolean && integer_ != 0; }
double PlistValue::GetDate() const { return type_ == Type::Date ? real_ : 0.0; }
const std::vector<uint8_t>& PlistValue::GetData() const { return type_ == Type::Data ? data_ : kEmptyData; }
const std::vector<PlistValue>& PlistValue::GetArray() const { return type_ == Type::Array ? items_ : kEmptyArray; }

const std::vector<PlistValue::Entry>& PlistValue::GetEntries() const
{
    return type_ == Type::Dictionary ? entries_ : kEmptyEntries;
}

// Linear search. The pointer refers into this value's entries, so a later Set that adds a key may
// leave it dangling.
const PlistValue* PlistValue::Find(const std::string& key) const
{
    if (type_ != Type::Dictionary)
        return nullptr;
    for (const Entry& e : entries_)
        if (e.first == key)
            return &e.second;
    return nullptr;
}

// Replaces in place or appends, which keeps keys unique and in order of first appearance. Does
// nothing unless the value is a dictionary.
void PlistValue::Set(const std::string& key, PlistValue value)
{
    if (type_ != Type::Dictionary)
        return;
    for (Entry& e : entries_)
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    entries_.emplace_back(key, std::move(value));
}

void PlistValue::Append(PlistValue value)
{
    if (type_ == Type::Array)
        items_.push_back(std::move(value));
}

// Leaves out untouched on failure and error untouched on success. error may be null.
bool ParsePropertyList(const void* bytes, size_t size, PlistValue& out, std::string* error)
{
    auto fail = [error](const std::string& message) {
        if (error)
            *error = message;
        return false;
    };
    if (!bytes || size == 0)
        return fail("empty property list");
    // The size test comes first so that memcmp never reads past a shorter buffer.
    if (size >= 6 && std::memcmp(bytes, "bplist", 6) == 0)
        return fail("binary property lists are not read");
    pugi::xml_document doc;
    // The extra flag keeps text made only of white space when it is an element's sole content;
    // without it a <string> of spaces would come back empty.
    pugi::xml_parse_result parsed =
        doc.load_buffer(bytes, size, pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
    if (!parsed)
        return fail(std::string("malformed XML: ") + parsed.description() + " at offset " +
                    std::to_string(parsed.offset));
    pugi::xml_node top = doc.document_element();
    if (!top)
        return fail("no root element");
    // The <plist> wrapper is optional: a document whose root is, say, <dict> is read directly.
    // Inside a wrapper the first element is the value.
    if (std::strcmp(top.name(), "plist") == 0) {
        pugi::xml_node inner = top.first_child();
        while (inner && inner.type() != pugi::node_element)
            inner = inner.next_sibling();
        if (!inner)
            return fail("empty <plist>");
        top = inner;
    }
    Parser parser;
    PlistValue value;
    if (!parser.Value(top, value, 0))
        return fail(parser.error);
    out = std::move(value);
    return true;
}

// Reads the whole file and hands it on. A file that cannot be opened is reported with its path;
// one that opens but is empty gets the parser's own message.
bool ReadPropertyListFile(const std::string& posixPath, PlistValue& out, std::string* error)
{
    std::ifstream in(posixPath, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot open " + posixPath;
        return false;
    }
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParsePropertyList(bytes.data(), bytes.size(), out, error);
}

} // namespace host::cf
