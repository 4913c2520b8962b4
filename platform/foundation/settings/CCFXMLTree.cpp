/*
 * Parses XML with pugixml into a reference-counted document and hands out handles to single nodes
 * in it. Bytes, strings and files all end in Adopt, which takes a document over only if it has a
 * root element and bounded nesting. The parser leaves references raw; they are decoded when a
 * value is read, attributes with the five named entities only, text with character references too.
 * CXMLNodeView reads through a bare node pointer and may return bytes of the document itself,
 * while CCFXMLTree shares ownership of the document and returns copies.
 */
#include "platform/foundation/settings/CCFXMLTree.h"

#include "host/cf/UTF8.h"
#include "host/fs/Catalog.h"
#include "platform/foundation/files/CFile.h"

#include <pugixml.hpp>

#include <cstring>
#include <vector>

namespace {

// The syntax only: no reference replacement (decoded on access), whitespace-only
// text dropped, line ends normalised as XML requires.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_eol | pugi::parse_wconv_attribute |
                                   pugi::parse_declaration | pugi::parse_doctype | pugi::parse_pi |
                                   pugi::parse_comments;

CString FromUTF8(const char* text, size_t length)
{
    if (length == 0)
        return CString();
    return CString(text, int(length), kCFStringEncodingUTF8);
}

CString FromUTF8(const std::string& text)
{
    return FromUTF8(text.data(), text.size());
}

// Reads "&#NNN;" or "&#xHH;" starting at the '#'; the code point and the
// length up to and including ';', or false when malformed or not a character.
bool ReadCharacterReference(const char* s, size_t size, size_t at, UInt32& code, size_t& length)
{
    size_t i = at + 1;
    // Only a lower-case 'x' marks hexadecimal, as XML has it; the digits may be of either case.
    const bool hex = i < size && (s[i] == 'x');
    if (hex)
        ++i;
    const size_t digitsStart = i;
    UInt32 value = 0;
    for (; i < size && s[i] != ';'; ++i) {
        const char c = s[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * (hex ? 16 : 10) + UInt32(digit);
        // Tested after each digit, so the value cannot overflow: at most 0x10FFFF goes into the
        // next step, and 0x10FFFF * 16 + 15 is 0x10FFFFF, well within 32 bits.
        if (value > 0x10FFFF)
            return false;
    }
    // Either the text ended without a ';' or there were no digits, as in "&#;" or "&#x;".
    if (i >= size || i == digitsStart)
        return false;
    // Zero and the surrogate range are not characters in XML.
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    code = value;
    // Counts from the '#' and leaves out the '&': for "#65;" with the '#' at 5, the ';' is at 8
    // and the length is 4.
    length = i - at + 1;
    return true;
}

// The text leaves out the '&' but includes the ';', so a name without its ';' does not match.
struct Entity {
    const char* text;
    size_t length;
    char character;
};
constexpr Entity kEntities[] = {
    {"amp;", 4, '&'}, {"lt;", 3, '<'}, {"gt;", 3, '>'}, {"apos;", 5, '\''}, {"quot;", 5, '"'},
};

// Appends the raw text with its references decoded: the five entities, and
// character references when asked. Text between references goes in whole.
void AppendDecoded(std::string& out, const char* raw, size_t size, bool characterReferences)
{
    size_t i = 0;
    while (i < size) {
        const void* found = std::memchr(raw + i, '&', size - i);
        if (!found) {
            out.append(raw + i, size - i);
            return;
        }
        const size_t at = size_t(static_cast<const char*>(found) - raw);
        out.append(raw + i, at - i);
        i = at;
        bool done = false;
        for (const Entity& e : kEntities) {
            // The size is checked before the comparison, which keeps it inside the buffer. The
            // subtraction cannot wrap, since raw[i] is the '&' and i + 1 is at most size.
            if (size - (i + 1) >= e.length && std::memcmp(raw + i + 1, e.text, e.length) == 0) {
                out.push_back(e.character);
                // Moves past the reference without looking at the result again, so text is decoded
                // just once: "&amp;lt;" becomes "&lt;", not "<".
                i += 1 + e.length;
                done = true;
                break;
            }
        }
        if (!done && characterReferences && i + 1 < size && raw[i + 1] == '#') {
            UInt32 code;
            size_t length;
            if (ReadCharacterReference(raw, size, i + 1, code, length)) {
                host::cf::AppendUTF8(out, code);
                i += 1 + length;
                done = true;
            }
        }
        // An '&' that starts no accepted reference is kept as it stands. Stepping over that one
        // byte keeps the loop moving, and what follows is searched as usual.
        if (!done)
            out.push_back(raw[i++]);
    }
}

std::string Decode(const std::string& raw, bool characterReferences)
{
    std::string out;
    // Enough for the whole result, because a reference is never shorter than the UTF-8 bytes it
    // stands for.
    out.reserve(raw.size());
    AppendDecoded(out, raw.data(), raw.size(), characterReferences);
    return out;
}

// Stops the walk at the first node nested deeper than the limit (the
// document's children are at depth 1).
class DepthLimit : public pugi::xml_tree_walker {
public:
    // pugixml counts the document's children as depth 0, one less than the count used here, so the
    // comparison lets depths 1 to kMaxDepth pass. Returning false makes traverse fail, which Adopt
    // takes as a refusal.
    bool for_each(pugi::xml_node&) override { return depth() < int(CCFXMLTree::kMaxDepth); }
};

SInt32 TypeCode(pugi::xml_node_type type)
{
    switch (type) {
    case pugi::node_document: return kXMLNodeDocument;
    case pugi::node_element: return kXMLNodeElement;
    case pugi::node_pcdata: return kXMLNodeText;
    case pugi::node_cdata: return kXMLNodeCDATA;
    case pugi::node_comment: return kXMLNodeComment;
    // The XML declaration is reported as a processing instruction too; it has no code of its own.
    case pugi::node_pi:
    case pugi::node_declaration: return kXMLNodeProcessingInstruction;
    case pugi::node_doctype: return kXMLNodeDocumentType;
    default: return 0;
    }
}

} // namespace

std::string DecodeXMLAttribute(const std::string& raw)
{
    return Decode(raw, false);
}

std::string DecodeXMLText(const std::string& raw)
{
    return Decode(raw, true);
}

bool CXMLNodeView::IsElement() const
{
    return fNode && pugi::xml_node(fNode).type() == pugi::node_element;
}

// Compares bytes, so case matters here, unlike in FindChild.
bool CXMLNodeView::HasElementName(const char* name) const
{
    if (!fNode || !name)
        return false;
    const pugi::xml_node node(fNode);
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

// Without a child pugixml gives a null node, whose internal object is null, so the result is an
// empty view and a walk can simply go on until it meets one.
CXMLNodeView CXMLNodeView::GetFirstChild() const
{
    return CXMLNodeView(fNode ? pugi::xml_node(fNode).first_child().internal_object() : nullptr);
}

CXMLNodeView CXMLNodeView::GetNextSibling() const
{
    return CXMLNodeView(fNode ? pugi::xml_node(fNode).next_sibling().internal_object() : nullptr);
}

// The result points into the document when nothing needs decoding, otherwise into scratch. It is
// good only while the document lives and scratch is unchanged. A missing attribute and an empty
// one both give an empty view.
std::string_view CXMLNodeView::GetAttribute(const char* name, std::string& scratch) const
{
    if (!fNode || !name)
        return {};
    const pugi::xml_attribute attribute = pugi::xml_node(fNode).attribute(name);
    if (!attribute)
        return {};
    const char* value = attribute.value();
    // Gives the terminating zero when there is no '&', so one scan yields both the test and the
    // length.
    const char* end = ::strchrnul(value, '&');
    if (!*end)
        return std::string_view(value, size_t(end - value));
    scratch = DecodeXMLAttribute(value);
    return scratch;
}

// Joins the text directly under the node and skips other children along with their contents: for
// "a<b>x</b>c" the result is "ac". As with GetAttribute, the view may point into the document or
// into scratch.
std::string_view CXMLNodeView::GetText(bool includeCDATA, std::string& scratch) const
{
    if (!fNode)
        return {};
    const pugi::xml_node first = pugi::xml_node(fNode).first_child();
    if (!first)
        return {};
    // One child, the usual case: its own bytes when nothing needs decoding.
    if (!first.next_sibling()) {
        const pugi::xml_node_type type = first.type();
        if (type == pugi::node_pcdata) {
            const char* value = first.value();
            const char* end = ::strchrnul(value, '&');
            if (!*end)
                return std::string_view(value, size_t(end - value));
            scratch.clear();
            AppendDecoded(scratch, value, std::strlen(value), true);
            return scratch;
        }
        // CDATA has no references, so its bytes are returned undecoded.
        if (includeCDATA && type == pugi::node_cdata)
            return first.value();
        return {};
    }
    // Callers may pass the same scratch again, so what an earlier call left there has to go first.
    scratch.clear();
    for (pugi::xml_node child = first; child; child = child.next_sibling()) {
        const pugi::xml_node_type type = child.type();
        if (type == pugi::node_pcdata) {
            const char* value = child.value();
            AppendDecoded(scratch, value, std::strlen(value), true);
        } else if (includeCDATA && type == pugi::node_cdata) {
            scratch += child.value();
        }
    }
    return scratch;
}

CCFXMLTree::CCFXMLTree() = default;

// With a null node the document is not held, so an empty result does not keep a document alive.
CCFXMLTree::CCFXMLTree(std::shared_ptr<pugi::xml_document> document, pugi::xml_node_struct* node)
    : fTree(node ? std::move(document) : nullptr), fNode(node)
{
}

// Copies share the document and point at the same node; no nodes are duplicated.
CCFXMLTree::CCFXMLTree(const CCFXMLTree& other) = default;

CCFXMLTree& CCFXMLTree::operator=(const CCFXMLTree& other)
{
    if (this != &other) {
        fTree = other.fTree;
        // A node pointer is worth keeping only together with the document that owns it.
        fNode = other.fTree ? other.fNode : nullptr;
    }
    return *this;
}

CCFXMLTree::~CCFXMLTree() = default;

bool CCFXMLTree::IsValid() const
{
    return fTree != nullptr;
}

// Null bytes are accepted only with length 0, and empty input then fails in the parser or for want
// of a root element. The parser works on its own copy, so the caller's bytes need not outlive the
// call.
OSStatus CCFXMLTree::Parse(const void* bytes, size_t length)
{
    if ((!bytes && length) || length > kMaxInputBytes)
        return paramErr;
    auto document = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result result =
        document->load_buffer(length ? bytes : "", length, kParseOptions, pugi::encoding_utf8);
    return Adopt(std::move(document), bool(result));
}

// The members are written only after each check has passed, so a failed parse leaves the tree with
// the document and node it had.
OSStatus CCFXMLTree::Adopt(std::shared_ptr<pugi::xml_document> document, bool parsed)
{
    if (!parsed || !document->document_element())
        return paramErr;
    DepthLimit limit;
    if (!document->traverse(limit))
        return paramErr;
    // Has to come before the move, which leaves the local pointer null.
    fNode = document->internal_object();
    fTree = std::move(document);
    return noErr;
}

OSStatus CCFXMLTree::ParseString(const CString& text)
{
    const char* utf8 = text.GetUTF8();
    // The length is taken up to the first zero byte, so text after an embedded one is not parsed.
    return Parse(utf8, std::strlen(utf8));
}

OSStatus CCFXMLTree::ParseFile(CFile& file)
{
    // Read straight into a block the document then parses in place and
    // owns, so the bytes are neither cleared first nor copied.
    StOpenDataFork open(file, host::fs::fsRdPerm);
    const SInt64 size = file.GetForkSize(kDataForkSelector);
    // Failures in this method go through an empty parse, which returns the same paramErr as bad
    // XML and leaves the tree as it was.
    if (size <= 0 || UInt64(size) > kMaxInputBytes)
        return Parse("", 0);
    // The block must come from pugixml's own allocator, because the document later frees it with
    // the matching function.
    void* block = pugi::get_memory_allocation_function()(size_t(size));
    if (!block)
        return Parse("", 0);
    UInt64 count = UInt64(size);
    // A short read counts as a failure too. The document has not taken the block over yet, so it
    // is freed here.
    if (file.ReadFork(block, count, 0, host::fs::fsAtMark) != noErr || count != UInt64(size)) {
        pugi::get_memory_deallocation_function()(block);
        return Parse("", 0);
    }
    auto document = std::make_shared<pugi::xml_document>();
    // From here the document owns the block, even when parsing fails, so it must not be freed
    // again.
    const pugi::xml_parse_result result =
        document->load_buffer_inplace_own(block, size_t(size), kParseOptions, pugi::encoding_utf8);
    return Adopt(std::move(document), bool(result));
}

SInt32 CCFXMLTree::GetNodeType() const
{
    return fNode ? TypeCode(pugi::xml_node(fNode).type()) : 0;
}

// For text, CDATA and comments this is the content, not a name; only text has its references
// decoded.
CString CCFXMLTree::GetName() const
{
    if (!fNode)
        return CString();
    pugi::xml_node node(fNode);
    switch (node.type()) {
    case pugi::node_pcdata: return FromUTF8(DecodeXMLText(node.value()));
    case pugi::node_cdata:
    case pugi::node_comment: return FromUTF8(node.value(), std::strlen(node.value()));
    default: return FromUTF8(node.name(), std::strlen(node.name()));
    }
}

CString CCFXMLTree::GetText(bool includeCDATA) const
{
    return FromUTF8(GetTextUTF8(includeCDATA));
}

std::string CCFXMLTree::GetTextUTF8(bool includeCDATA) const
{
    // The view may point into this local string, so the result is copied before it goes out of
    // scope.
    std::string scratch;
    return std::string(GetView().GetText(includeCDATA, scratch));
}

CString CCFXMLTree::GetAttribute(const CString& name) const
{
    if (!fNode)
        return CString();
    const pugi::xml_attribute attribute = pugi::xml_node(fNode).attribute(name.GetUTF8());
    if (!attribute)
        return CString();
    return FromUTF8(DecodeXMLAttribute(attribute.value()));
}

bool CCFXMLTree::HasElementName(const char* name) const
{
    return GetView().HasElementName(name);
}

std::string CCFXMLTree::GetAttributeUTF8(const char* name) const
{
    std::string scratch;
    return std::string(GetView().GetAttribute(name, scratch));
}

CCFXMLTree CCFXMLTree::FindChild(const CString& pattern) const
{
    if (!fNode)
        return CCFXMLTree();

    // name[@attr='value'], checked whole; otherwise the pattern is a plain name.
    CString name = pattern;
    CString attrName;
    CString attrValue;
    bool attrTest = false;
    const std::u16string units(pattern.GetUnicode(), pattern.GetLength());
    const size_t open = units.find(u'[');
    if (open != std::u16string::npos) {
        const size_t eq = units.find(u'=', open);
        const size_t n = units.size();
        // For key[@id='a'] the '[' is at 3, the '=' at 7 and n is 12. The name is then units 0 to
        // 2, the attribute name 7 - 3 - 2 = 2 units from 5, and the value 12 - 2 - 9 = 1 unit from
        // 9. Requiring eq + 4 <= n keeps the opening and closing quotes apart, so an empty value
        // is still accepted. A pattern that fails here is compared whole as a name.
        if (eq != std::u16string::npos && open + 2 < eq && units[open + 1] == u'@' && eq + 4 <= n &&
            units[eq + 1] == u'\'' && units[n - 2] == u'\'' && units[n - 1] == u']') {
            name = CString(pattern, 0, UInt32(open));
            attrName = CString(pattern, UInt32(open + 2), UInt32(eq - open - 2));
            attrValue = CString(pattern, UInt32(eq + 2), UInt32(n - 2 - (eq + 2)));
            attrTest = true;
        }
    }

    for (pugi::xml_node child : pugi::xml_node(fNode).children()) {
        if (child.type() != pugi::node_element)
            continue;
        // Shares ownership of the document, so the returned child stays usable after this tree is
        // gone.
        CCFXMLTree candidate(fTree, child.internal_object());
        if (!candidate.GetName().EqualsNoCase(name))
            continue;
        // Element names match without regard to case, but the attribute value has to be equal. The
        // first match in document order wins.
        if (attrTest && candidate.GetAttribute(attrName) != attrValue)
            continue;
        return candidate;
    }
    return CCFXMLTree();
}

// Calls back for children of each kind, text and comments included, and a node comes before its
// own children. Direct children are reported at depth 1, theirs at depth 2 when recursive.
void CCFXMLTree::ForEachChild(CCFXMLTreeCallback callback, bool recursive, void* context) const
{
    if (!fNode || !callback)
        return;
    struct Walker {
        static void Visit(const std::shared_ptr<pugi::xml_document>& tree, pugi::xml_node parent, UInt32 depth,
                          CCFXMLTreeCallback callback, bool recursive, void* context)
        {
            // Depth is bounded by parsing, so the recursion is too.
            for (pugi::xml_node child : parent.children()) {
                // Holds a share of the document during the callback, and a copy made there keeps
                // the document alive afterwards.
                const CCFXMLTree holder(tree, child.internal_object());
                callback(holder, depth, context);
                if (recursive)
                    Visit(tree, child, depth + 1, callback, recursive, context);
            }
        }
    };
    Walker::Visit(fTree, pugi::xml_node(fNode), 1, callback, recursive, context);
}
