// Conditions of "if" and "elif" lines parsed into trees in the graph arena.
//
// Precedence: "defined" 4, "!" 3, comparisons 2, "&&" and "||" 1 (one level,
// left to right). A parenthesised sub-expression becomes a group node whose
// text is the group marker.

#include "ry2api/shaderbuilder/GraphBuilder.h"

#include <cstring>

namespace {

// Each parenthesis adds three levels, so 32 nested ones fit: the innermost operand is then at
// depth 2 + 3 * 32 = 98, while a 33rd takes ParseComparison to depth 100, which fails.
constexpr int kMaxDepth = 100;
// Chains of operators nest without limit in the tree; its walk recurses.
constexpr int kMaxNodes = 4096;

// Recursive descent with one token of look-ahead: while hasToken_ is true, token_ is the next
// unread token, and each parse method leaves it on the first token it did not use. The code after
// a failed check counts on Fail not returning.
class ConditionParser {
public:
    ConditionParser(GraphBuilder& builder, const Line& line, int32_t position)
        : builder_(builder), line_(line), position_(position)
    {
        Advance();
    }

    CondNode* Parse()
    {
        // An empty condition gives null instead of a tree, so the caller has to be ready for that.
        if (!hasToken_)
            return nullptr;
        CondNode* root = ParseLogical(0);
        // A complete condition uses up the line; in "A )" the tree for A is done while the
        // parenthesis is still unread.
        if (hasToken_)
            builder_.Fail(token_.Is(")") ? "unmatched ')' in condition" : "unexpected token in condition");
        return root;
    }

private:
    void Advance() { hasToken_ = builder_.tokenizer.Next(line_, position_, token_); }

    bool At(const char* word) const { return hasToken_ && token_.Is(word); }

    CondNode* Node(const char* text, size_t length, CondNode* lc = nullptr, CondNode* rc = nullptr)
    {
        // Counted per condition. A chain of n operators over plain names takes 2n + 1 nodes, so
        // 2047 operators still fit with 4095 nodes.
        if (++nodes_ > kMaxNodes)
            builder_.Fail("condition too long");
        auto* node = static_cast<CondNode*>(builder_.arena->Alloc(sizeof(CondNode), alignof(CondNode)));
        node->value = builder_.arena->CopyString(text, length);
        node->lc = lc;
        node->rc = rc;
        return node;
    }
    CondNode* TokenNode() { return Node(token_.text, static_cast<size_t>(token_.length)); }

    void Enter(int depth)
    {
        if (depth >= kMaxDepth)
            builder_.Fail("stackNodeSize < 100");
    }

    CondNode* ParseLogical(int depth)
    {
        Enter(depth);
        CondNode* left = ParseComparison(depth + 1);
        // Folding into left makes "A || B && C" group as (A || B) && C, unlike in C, and keeps the
        // parse depth the same however long the chain is.
        while (At("&&") || At("||")) {
            // Made before Advance, which overwrites token_.
            CondNode* op = TokenNode();
            Advance();
            op->lc = left;
            op->rc = ParseComparison(depth + 1);
            left = op;
        }
        return left;
    }

    CondNode* ParseComparison(int depth)
    {
        Enter(depth);
        CondNode* left = ParseUnary(depth + 1);
        while (At("==") || At("!=") || At("<") || At(">") || At("<=") || At(">=")) {
            CondNode* op = TokenNode();
            Advance();
            op->lc = left;
            op->rc = ParseUnary(depth + 1);
            left = op;
        }
        return left;
    }

    CondNode* ParseUnary(int depth)
    {
        Enter(depth);
        if (!hasToken_)
            builder_.Fail("operand expected in condition");
        if (At("!")) {
            CondNode* op = TokenNode();
            Advance();
            // "!(!A)" is still accepted, because the parenthesis comes between the two operators.
            if (At("!"))
                builder_.Fail("two prefix operators in a row in condition");
            // Takes a unary operand, so "!A == B" becomes (!A) == B.
            op->lc = ParseUnary(depth + 1);
            return op;
        }
        if (At("defined")) {
            CondNode* op = TokenNode();
            Advance();
            if (!At("("))
                builder_.Fail("defined without parentheses in condition");
            Advance();
            if (!hasToken_ || Tokenizer::Class(static_cast<unsigned char>(*token_.text)) != TOKEN_CLASS_NAME)
                builder_.Fail("defined needs a name in condition");
            CondNode* name = TokenNode();
            Advance();
            if (!At(")"))
                builder_.Fail("defined without parentheses in condition");
            Advance();
            // Same shape as a parenthesised operand: for "defined(A)" the name is at op->lc->lc.
            op->lc = Node("\x80", 1, name);
            return op;
        }
        if (At("(")) {
            Advance();
            CondNode* inner = ParseLogical(depth + 1);
            if (!At(")"))
                builder_.Fail("unmatched '(' in condition");
            Advance();
            return Node("\x80", 1, inner);
        }
        // The text can be read here because hasToken_ was checked on entry and nothing has
        // advanced since.
        const uint8_t cls = Tokenizer::Class(static_cast<unsigned char>(*token_.text));
        if (cls != TOKEN_CLASS_NAME && cls != TOKEN_CLASS_DIGIT)
            builder_.Fail(token_.Is(")") ? "unmatched ')' in condition" : "operand expected in condition");
        CondNode* operand = TokenNode();
        Advance();
        return operand;
    }

    GraphBuilder& builder_;
    const Line& line_;
    int32_t position_;
    Token token_;
    bool hasToken_ = false;
    int nodes_ = 0;
};

} // namespace

CondNode* GraphBuilder::ParseCondition(const Line& line, int32_t position)
{
    ConditionParser parser(*this, line, position);
    return parser.Parse();
}
