// The builder's pragmas: use, declare, anchor point, show-defines and debug.
// A line that does not fit is dropped; the fatal cases are programming errors
// in the shader source and name its line.

#include "ry2api/shaderbuilder/GraphBuilder.h"
#include "ry2api/shaderbuilder/ShaderUniformTable.h"

#include <cstring>

namespace {

// Kind keywords of use and anchor-point directives.
bool LocalKind(const Token& t, int32_t* kind)
{
    // When no keyword matches, *kind keeps its value. "uniform" is not in this list, so callers
    // test for it themselves.
    if (t.Is("vs_local"))
        *kind = PRE_KIND_VS_LOCAL;
    else if (t.Is("fs_local"))
        *kind = PRE_KIND_FS_LOCAL;
    else if (t.Is("varying"))
        *kind = PRE_KIND_VARYING;
    else if (t.Is("attribute"))
        *kind = PRE_KIND_ATTRIBUTE;
    else
        return false;
    return true;
}

bool Number(const Token& t, int32_t* out)
{
    // Nine digits give at most 999999999, which fits int32_t; ten could overflow in the loop
    // below.
    if (t.length <= 0 || t.length > 9)
        return false;
    // Built up apart from *out, so that a bad character leaves the caller's value as it was; "12"
    // goes 0, 1, 12.
    int32_t v = 0;
    for (int32_t i = 0; i < t.length; ++i) {
        if (t.text[i] < '0' || t.text[i] > '9')
            return false;
        v = v * 10 + (t.text[i] - '0');
    }
    *out = v;
    return true;
}

} // namespace

// Each branch reads and checks its directive before it touches the graph, so a dropped line leaves
// no partial node. Tokens after the last one a branch needs are not read, which is why a semicolon
// after the closing parenthesis does no harm.
void GraphBuilder::Pragma(const Line& line, int32_t position)
{
    Token keyword, t;
    if (!tokenizer.Next(line, position, keyword))
        return;
    // Each call overwrites t and moves position on, so a token needed later has to be copied
    // first, as name and semantic are.
    const auto next = [&]() { return tokenizer.Next(line, position, t); };

    if (keyword.Is("ry2_use")) {
        int32_t kind = 0;
        if (!next() || !t.Is("("))
            return;
        if (!next())
            return;
        if (t.Is("uniform"))
            kind = PRE_KIND_UNIFORM;
        else if (!LocalKind(t, &kind))
            return;
        if (!next()) // the comma
            return;
        int32_t indirections = 0;
        // Counts the stars and leaves the token after them in t: "**LAYER0_UVSET" ends with a
        // count of 2 and the name.
        for (;;) {
            if (!next())
                return;
            if (!t.Is("*"))
                break;
            ++indirections;
        }
        const Token name = t;
        if (Tokenizer::Class(static_cast<unsigned char>(*name.text)) != TOKEN_CLASS_NAME)
            return;
        if (!next() || !t.Is(")"))
            return;
        // Text gathered before the directive must get its node first, or the list would lose the
        // order of the source.
        FlushText();
        auto* node = NewNode<PreNodeUse>(PRE_NODE_USE);
        node->kind = kind;
        node->indirections = indirections;
        node->name = arena->CopyString(name.text, static_cast<size_t>(name.length));
        Link(node, &node->next);
        return;
    }

    if (keyword.Is("ry2_declare")) {
        if (!next()) // the opening parenthesis
            return;
        if (!next())
            return;
        int32_t kind = 0;
        // -1 means that no register was given, so register 0 stays usable.
        int32_t vreg = -1, freg = -1;
        bool uniform = false, shared = false;
        if (t.Is("uniform")) {
            uniform = true;
        } else if (t.Is("shared")) {
            if (!next() || !t.Is("uniform"))
                return;
            uniform = shared = true;
        } else if (LocalKind(t, &kind)) {
            if (!next()) // the comma
                return;
        } else {
            return;
        }
        if (uniform) {
            if (!next())
                return;
            // A comma right away means that no registers were named. The plain kind then covers
            // both stages, while listed registers narrow it to the stages they name.
            if (t.Is(",")) {
                kind = shared ? PRE_KIND_SHARED_UNIFORM : PRE_KIND_UNIFORM;
            } else {
                // Registers follow one another without commas, in either order and at most one per
                // stage, as in "freg3 vreg4,"; the comma ends the list.
                for (int i = 0;; ++i) {
                    // The length is tested first so that memcmp does not read past a short token.
                    const bool isV = t.length >= 4 && std::memcmp(t.text, "vreg", 4) == 0;
                    const bool isF = t.length >= 4 && std::memcmp(t.text, "freg", 4) == 0;
                    if (!isV && !isF)
                        Fail(i == 0 ? "register token vreg or freg expected" : "',' expected after registers");
                    if (t.length <= 4)
                        Fail("offset < length");
                    int32_t reg = 0;
                    // A temporary token over the characters behind the prefix: "vreg12" gives "12"
                    // and so register 12.
                    if (!Number(Token{t.text + 4, t.length - 4}, &reg))
                        Fail("register number expected");
                    if (isV) {
                        if (vreg != -1)
                            Fail("vreg == -1");
                        vreg = reg;
                    } else {
                        if (freg != -1)
                            Fail("freg == -1");
                        freg = reg;
                    }
                    if (!next())
                        return;
                    if (t.Is(","))
                        break;
                }
                // "uniform vreg12" gets the uniform and vertex bits; "shared uniform freg3" gets
                // the uniform, pixel and shared bits.
                kind = PRE_KIND_UNIFORM_BIT | (vreg >= 0 ? PRE_KIND_VERTEX_BIT : 0) |
                       (freg >= 0 ? PRE_KIND_PIXEL_BIT : 0) | (shared ? PRE_KIND_SHARED_BIT : 0);
            }
        }
        if (!next())
            return;
        const int32_t type = RyShaderTypeLookup(t.text, t.length);
        if (type == 0)
            return;
        if (!next())
            return;
        // -1 stands for no brackets and -2 for empty ones; otherwise this is the number between
        // them. From the opening bracket on, a malformed size is fatal, while a wrong token in
        // place of the bracket or comma just drops the line.
        int32_t arraySize = -1;
        if (t.Is("[")) {
            if (!next())
                Fail("']' expected");
            if (t.Is("]")) {
                arraySize = -2;
            } else {
                if (!Number(t, &arraySize))
                    Fail("array size expected");
                if (!next() || !t.Is("]"))
                    Fail("']' expected");
            }
            if (!next() || !t.Is(","))
                Fail("',' expected after the array size");
        } else if (!t.Is(",")) {
            return;
        }
        if (!next())
            return;
        const Token name = t;
        if (Tokenizer::Class(static_cast<unsigned char>(*name.text)) != TOKEN_CLASS_NAME)
            return;
        if (!next()) // the comma
            return;
        if (!next())
            return;
        const Token semantic = t;
        if (!next() || !t.Is(")"))
            return;
        const int32_t semanticId = SemanticLookup(semantic.text, semantic.length);
        FlushText();
        auto* node = NewNode<PreNodeDeclaration>(PRE_NODE_DECLARATION);
        node->kind = kind;
        node->declType = type;
        node->arraySize = arraySize;
        node->name = arena->CopyString(name.text, static_cast<size_t>(name.length));
        node->semanticId = semanticId;
        // A known semantic is held by its id alone. For id 0 the spelling is kept, since the id
        // then says nothing about what the source named.
        node->semanticText =
            semanticId == 0 ? arena->CopyString(semantic.text, static_cast<size_t>(semantic.length)) : nullptr;
        node->vertexRegister = vreg;
        node->pixelRegister = freg;
        Link(node, &node->next);
        return;
    }

    if (keyword.Is("ry2_anchorPoint")) {
        if (!next()) // the opening parenthesis
            return;
        // Unlike in ry2_use, a missing or unknown kind is fatal here; a missing ')' still drops
        // the line.
        if (!next())
            Fail("anchor point kind expected");
        int32_t kind = 0;
        if (t.Is("uniform"))
            kind = PRE_KIND_UNIFORM;
        else if (!LocalKind(t, &kind))
            Fail("anchor point kind expected");
        if (!next() || !t.Is(")"))
            return;
        FlushText();
        auto* node = NewNode<PreNodeAnchor>(PRE_NODE_ANCHOR);
        node->kind = kind;
        Link(node, &node->next);
        return;
    }

    if (keyword.Is("ry2_showDefine")) {
        if (!next())
            return;
        // Set on both paths that reach the node; any other word returns first.
        uint8_t flag;
        if (t.Is("true"))
            flag = 1;
        else if (t.Is("false"))
            flag = 0;
        else
            return;
        FlushText();
        auto* node = NewNode<PreNodeShowDefines>(PRE_NODE_SHOW_DEFINES);
        node->flag = flag;
        Link(node, &node->next);
        return;
    }
    // "ry2_debug" and every other pragma make no node.
}
