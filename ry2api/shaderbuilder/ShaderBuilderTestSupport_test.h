#pragma once

// Small helpers for the shader builder's tests: a graph built from a text in a
// small arena, the nodes of a list, and condition trees from a line.

#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/shaderbuilder/GraphBuilder.h"
#include "ry2api/shaderbuilder/PreInterpretor.h"
#include "ry2api/shaderbuilder/ShaderUniformTable.h"

#include <cstring>
#include <string>
#include <vector>

namespace ry::test {

inline std::string Str(const char* text) { return text ? text : "(null)"; }

inline std::string Text(const StringBuffer& b) { return std::string(b.buffer, static_cast<size_t>(b.length)); }

// A graph builder over a small arena; text is parsed as the main source.
class SmallGraph {
public:
    explicit SmallGraph(uint32_t arenaBytes = 1u << 20) { arena.Create(arenaBytes, "test arena"); }
    ~SmallGraph()
    {
        if (text.buffer)
            StringBufferDestroy(&text);
        arena.Destroy();
    }

    PreNode* Build(const std::string& source)
    {
        if (!text.buffer)
            StringBufferCreate(&text, 64);
        text.length = 0;
        StringBufferAppendChecked(&text, source.data(), source.size());
        head = builder.Build(&text, 0, true, &arena, "test.fx");
        return head;
    }

    RyBumpArena arena;
    GraphBuilder builder;
    StringBuffer text{};
    PreNode* head = nullptr;
};

// The nodes of a list up to the engine's uniform declarations appended at the end.
inline std::vector<const PreNode*> Nodes(const PreNode* first)
{
    std::vector<const PreNode*> out;
    for (const PreNode* n = first; n; n = n->next) {
        if (n->type == PRE_NODE_DECLARATION) {
            const int32_t kind = static_cast<const PreNodeDeclaration*>(n)->kind;
            if ((kind == 0x1020 || kind == 0x2020 || kind == 0x5020 || kind == 0x6020) &&
                RyUniformFind(static_cast<const PreNodeDeclaration*>(n)->name))
                break;
        }
        out.push_back(n);
    }
    return out;
}

inline std::string NodeText(const PreNode* n)
{
    if (!n || n->type != PRE_NODE_TEXT)
        return "(not text)";
    const auto* t = static_cast<const PreNodeText*>(n);
    return std::string(t->text, static_cast<size_t>(t->length));
}

// A condition tree parsed from one line in the graph builder's arena.
inline CondNode* Condition(SmallGraph& g, const std::string& condition)
{
    g.builder.arena = &g.arena;
    static std::vector<std::string> keep;
    keep.push_back(condition);
    const Line line{keep.back().data(), static_cast<int32_t>(keep.back().size())};
    return g.builder.ParseCondition(line, 0);
}

} // namespace ry::test
