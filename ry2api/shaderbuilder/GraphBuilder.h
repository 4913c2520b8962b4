#pragma once

// The preprocessor graph of the shader description language: the tokenizer,
// the node formats, the list of named source texts that includes resolve
// against, and the builder that turns source text into nodes once at start-up.

#include "ry2api/rycore/rypreinterp.h"
#include "ry2api/shaderbuilder/ShaderText.h"

#include <cstdint>
#include <vector>

// Character classes.
enum : uint8_t {
    TOKEN_CLASS_NAME = 1,
    TOKEN_CLASS_DIGIT = 2,
    TOKEN_CLASS_OPERATOR = 4,
    TOKEN_CLASS_BLANK = 8,
    TOKEN_CLASS_LINE_END = 16,
};

// The group marker that heads a parenthesised sub-expression of a condition tree.
constexpr char TOKEN_GROUP_MARKER = static_cast<char>(0x80);

struct Token {
    const char* text = nullptr;
    int32_t length = 0;
    bool Is(const char* word) const;
};

struct Line {
    const char* text;
    int32_t length;
};

class Tokenizer {
public:
    Tokenizer();
    static uint8_t Class(unsigned char c);
    bool isOperator(const char* text) const { return text && Class(static_cast<unsigned char>(*text)) == TOKEN_CLASS_OPERATOR; }
    // The next token from position; false at the end of the line.
    bool Next(const Line& line, int32_t& position, Token& token) const;
};

// Condition tree node.
struct CondNode {
    CondNode* lc;
    CondNode* rc;
    char* value;
};

// The graph nodes are the statements of the engine's pre-interpreter walk.
enum PreNodeType : int32_t {
    PRE_NODE_CONDITIONAL = PreInterpretorStatement::Conditional,
    PRE_NODE_DEFINE = PreInterpretorStatement::Define,
    PRE_NODE_UNDEF = PreInterpretorStatement::Undefine,
    PRE_NODE_DECLARATION = PreInterpretorStatement::Declare,
    PRE_NODE_USE = PreInterpretorStatement::Use,
    PRE_NODE_SHOW_DEFINES = PreInterpretorStatement::OutputSwitch,
    PRE_NODE_ANCHOR = PreInterpretorStatement::Builtin,
    PRE_NODE_TEXT = PreInterpretorStatement::Raw,
};

using PreNode = PreInterpretorStatement;
using PreNodeConditional = PreInterpretorConditional; // condition: a CondNode tree
using PreNodeDefine = PreInterpretorDefine;
using PreNodeUndef = PreInterpretorUndefine;
using PreNodeDeclaration = PreInterpretorDeclare; // arraySize -1 none, -2 open; semanticText only for semantic id 0
using PreNodeUse = PreInterpretorUse;
using PreNodeShowDefines = PreInterpretorOutputSwitch;
using PreNodeAnchor = PreInterpretorBuiltin;
using PreNodeText = PreInterpretorRaw;

inline const CondNode* PreNodeCondition(const PreNodeConditional* node)
{
    return static_cast<const CondNode*>(node->condition);
}

// Variable kinds.
enum : int32_t {
    PRE_KIND_VS_LOCAL = 0x2002,
    PRE_KIND_FS_LOCAL = 0x1004,
    PRE_KIND_VARYING = 0x3008,
    PRE_KIND_ATTRIBUTE = 0x2010,
    PRE_KIND_UNIFORM = 0x3020,
    PRE_KIND_SHARED_UNIFORM = 0x7020,
    PRE_KIND_UNIFORM_BIT = 0x20,
    PRE_KIND_PIXEL_BIT = 0x1000,
    PRE_KIND_VERTEX_BIT = 0x2000,
    PRE_KIND_SHARED_BIT = 0x4000,
};

struct SourceEntry {
    char* name;
    StringBuffer text;
};

class GraphBuilder;

// Named source texts: the embedded includes, and files found in the search
// folders while one parse runs.
class SourceList {
public:
    explicit SourceList(const char* searchPaths) : searchPaths_(searchPaths) {}
    ~SourceList() { Destroy(); }
    SourceList(const SourceList&) = delete;
    SourceList& operator=(const SourceList&) = delete;

    // A null text stands for "\n".
    void Add(const char* name, const char* text, int32_t length);
    StringBuffer* ResolveInclude(const char* name);
    void Destroy();
    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    const SourceEntry* At(int32_t i) const { return entries_[i]; }

private:
    const char* searchPaths_;
    std::vector<SourceEntry*> entries_;
};

constexpr int GRAPH_STACK_MAX = 100;

class GraphBuilder {
public:
    GraphBuilder();
    ~GraphBuilder();
    GraphBuilder(const GraphBuilder&) = delete;
    GraphBuilder& operator=(const GraphBuilder&) = delete;

    // Builds the graph of buffer from offset (the source named sourceName in
    // fatal messages); engine uniform declarations are appended at the end.
    PreNode* Build(StringBuffer* buffer, int32_t offset, bool active, RyBumpArena* arena,
                   const char* sourceName = "shader source");
    void ParseText(const StringBuffer* buffer, int32_t offset, const char* sourceName);
    void Directive(const Line& line, int32_t position);
    void Pragma(const Line& line, int32_t position);
    CondNode* ParseCondition(const Line& line, int32_t position);
    void FlushText();

    // Stops with a fatal message naming the current source and line.
    [[noreturn]] void Fail(const char* what) const;

    char searchPaths[256] = {};
    SourceList sources;
    Tokenizer tokenizer;
    PreNode* head = nullptr;
    PreNode** tail = nullptr;
    RyBumpArena* arena = nullptr;
    uint8_t active = 0;
    StringBuffer pending;
    PreNodeConditional* graphStack[GRAPH_STACK_MAX] = {};
    uint8_t graphStackElse[GRAPH_STACK_MAX] = {}; // the entry's #else was met
    int32_t graphStackSize = 0;
    PreNodeConditional* firstIfStack[GRAPH_STACK_MAX] = {};
    int32_t firstIfStackSize = 0;

private:
    template <typename T>
    T* NewNode(PreNodeType type)
    {
        T* node = static_cast<T*>(arena->Alloc(sizeof(T), alignof(T)));
        node->type = type;
        node->next = nullptr;
        return node;
    }
    void Link(PreNode* node, PreNode** nextTail);
    void OpenConditional(CondNode* condition, bool chain);
    void AppendUniformDeclarations();

    const char* sourceName_ = "";
    int32_t lineNumber_ = 0;
    int includeDepth_ = 0;
};
