#pragma once

#include "platform/foundation/strings/CString.h"

#include <memory>
#include <string>
#include <string_view>

class CFile;

namespace pugi {
class xml_document;
struct xml_node_struct;
}

// Node type codes of the tree.
enum : SInt32 {
    kXMLNodeDocument = 1,
    kXMLNodeElement = 2,
    kXMLNodeProcessingInstruction = 4,
    kXMLNodeComment = 5,
    kXMLNodeText = 6,
    kXMLNodeCDATA = 7,
    kXMLNodeDocumentType = 11,
};

// A borrowed view of one node, for readers that walk a whole document
// without making an object per node. The bytes it gives are UTF-8 and stay
// valid while the tree it came from lives.
class CXMLNodeView {
public:
    CXMLNodeView() = default;
    explicit operator bool() const { return fNode != nullptr; }

    bool IsElement() const;
    bool HasElementName(const char* name) const;
    CXMLNodeView GetFirstChild() const;
    CXMLNodeView GetNextSibling() const;
    // As CCFXMLTree::GetAttributeUTF8 and GetTextUTF8 give them: the result
    // points into the tree when nothing needs decoding, otherwise into scratch.
    std::string_view GetAttribute(const char* name, std::string& scratch) const;
    std::string_view GetText(bool includeCDATA, std::string& scratch) const;

private:
    friend class CCFXMLTree;
    explicit CXMLNodeView(pugi::xml_node_struct* node) : fNode(node) {}

    pugi::xml_node_struct* fNode = nullptr;
};

class CCFXMLTree;
typedef void (*CCFXMLTreeCallback)(const CCFXMLTree& child, UInt32 depth, void* context);

// One node of a parsed XML document together with the subtree below it. The
// parser reads the syntax only: it never loads or expands a DTD's entities,
// drops whitespace-only text, and leaves references in place; this class
// decodes them when text or attributes are asked for.
class CCFXMLTree {
public:
    // Limits on what a document may be; beyond them parsing fails.
    static constexpr UInt32 kMaxDepth = 256;
    static constexpr size_t kMaxInputBytes = size_t(64) << 20;

    CCFXMLTree();
    CCFXMLTree(const CCFXMLTree& other);
    CCFXMLTree& operator=(const CCFXMLTree& other);
    virtual ~CCFXMLTree();

    bool IsValid() const;

    // 0, or -50 when the bytes are not well-formed XML (what was held stays).
    OSStatus Parse(const void* bytes, size_t length);
    OSStatus ParseString(const CString& text);
    // Reads the whole file as UTF-8; an unreadable file parses as empty text.
    OSStatus ParseFile(CFile& file);

    SInt32 GetNodeType() const;
    // The element name, or the character data of a text node.
    CString GetName() const;
    // Text children (and CDATA children when asked) with every reference decoded.
    CString GetText(bool includeCDATA) const;
    // The attribute with the five predefined entities decoded in one pass.
    CString GetAttribute(const CString& name) const;

    // The same in UTF-8, for readers that compare names and keywords as bytes.
    bool HasElementName(const char* name) const;
    std::string GetAttributeUTF8(const char* name) const;
    std::string GetTextUTF8(bool includeCDATA) const;

    // The first child element named as the pattern (ignoring case); a pattern
    // of the form name[@attr='value'] also needs that attribute value (case
    // counts). Anything else is taken as a plain name.
    CCFXMLTree FindChild(const CString& pattern) const;
    // Every child node in document order at depth 1; with recursive set each
    // child's own children follow it at depth + 1.
    void ForEachChild(CCFXMLTreeCallback callback, bool recursive, void* context) const;
    // The held node as a view; empty when nothing is held.
    CXMLNodeView GetView() const { return CXMLNodeView(fNode); }

private:
    CCFXMLTree(std::shared_ptr<pugi::xml_document> document, pugi::xml_node_struct* node);
    // Takes a parsed document when it is well-formed, has an element and
    // keeps within the depth limit; -50 otherwise, what was held staying.
    OSStatus Adopt(std::shared_ptr<pugi::xml_document> document, bool parsed);

    std::shared_ptr<pugi::xml_document> fTree; // shared by every subtree of one document
    pugi::xml_node_struct* fNode = nullptr;
};

// Decoding of XML references: in attribute values only the five predefined
// entities count; in text every entity and character reference does. Unknown
// or malformed references stay as they are.
std::string DecodeXMLAttribute(const std::string& raw);
std::string DecodeXMLText(const std::string& raw);
