#include "host/cg/LoopBreaks.h"

#include <glslang/Include/intermediate.h>
#include <glslang/MachineIndependent/SymbolTable.h>
#include <glslang/MachineIndependent/localintermediate.h>

#include <algorithm>
#include <string>

namespace host::cg {
namespace {

using namespace glslang;

// Far above the ids the front end gives its own symbols.
constexpr long long kFirstFlagId = 1LL << 60;

// True when node breaks out of the loop it is in: a `break` not inside a
// nested loop or switch, which own theirs.
bool Breaks(TIntermNode* node)
{
    if (!node || node->getAsLoopNode() || node->getAsSwitchNode())
        return false;
    if (TIntermBranch* b = node->getAsBranchNode())
        return b->getFlowOp() == EOpBreak;
    if (TIntermSelection* s = node->getAsSelectionNode())
        return Breaks(s->getTrueBlock()) || Breaks(s->getFalseBlock());
    if (TIntermAggregate* a = node->getAsAggregate()) {
        if (a->getOp() != EOpSequence)
            return false;
        for (TIntermNode* child : a->getSequence())
            if (Breaks(child))
                return true;
    }
    return false;
}

// True when node can leave the function: a return or a discard anywhere in it.
bool Returns(TIntermNode* node)
{
    if (!node)
        return false;
    if (TIntermBranch* b = node->getAsBranchNode())
        return b->getFlowOp() == EOpReturn || b->getFlowOp() == EOpKill;
    if (TIntermLoop* l = node->getAsLoopNode())
        return Returns(l->getBody());
    if (TIntermSwitch* w = node->getAsSwitchNode())
        return Returns(w->getBody());
    if (TIntermSelection* s = node->getAsSelectionNode())
        return Returns(s->getTrueBlock()) || Returns(s->getFalseBlock());
    if (TIntermAggregate* a = node->getAsAggregate())
        for (TIntermNode* child : a->getSequence())
            if (Returns(child))
                return true;
    return false;
}

class BreakLowering : public TIntermTraverser {
public:
    explicit BreakLowering(TIntermediate& intermediate)
        : TIntermTraverser(false, false, true), im_(intermediate)
    {
    }

    std::string error;

    // Inner loops first (post-order), so an outer loop sees rewritten ones.
    bool visitLoop(TVisit, TIntermLoop* loop) override
    {
        if (!error.empty())
            return true;
        const TSourceLoc& loc = loop->getLoc();
        TIntermTyped* test = loop->getTest();
        TIntermConstantUnion* constant = test ? test->getAsConstantUnion() : nullptr;
        const bool endless =
            !test || (constant && constant->getConstArray().size() > 0 && constant->getConstArray()[0].getBConst());
        const bool breaks = Breaks(loop->getBody());
        // The optimiser drops a loop that never ends together with everything
        // after it, which would leave a program that writes nothing.
        if (endless && !breaks && !Returns(loop->getBody())) {
            error = "line " + std::to_string(loc.line) + ": a loop that never ends";
            return true;
        }
        // Without a test of its own the loop ends only by breaking; guarded,
        // it would never end. Left as it is, it is refused as a loop the
        // target cannot express.
        if (!breaks || endless)
            return true;
        TIntermAggregate* parent = getParentNode() ? getParentNode()->getAsAggregate() : nullptr;
        TIntermSequence* siblings = parent ? &parent->getSequence() : nullptr;
        auto at = siblings ? std::find(siblings->begin(), siblings->end(), loop) : TIntermSequence::iterator{};
        if (!siblings || at == siblings->end()) {
            error = "line " + std::to_string(loc.line) +
                    ": a loop with break must stand in a block of statements";
            return true;
        }
        // One flag a loop, made in the front end's pool like the tree.
        const std::string name = "tvr_broke" + std::to_string(flags_);
        variable_ = new TVariable(NewPoolTString(name.c_str()), TType(EbtBool, EvqTemporary));
        variable_->setUniqueId(kFirstFlagId + flags_++);
        TIntermNode* body = Guarded(Lower(loop->getBody()));
        auto* lowered = new TIntermLoop(body, loop->getTest(), loop->getTerminal(), loop->testFirst());
        lowered->setLoc(loc);
        if (loop->getUnroll())
            lowered->setUnroll();
        if (loop->getDontUnroll())
            lowered->setDontUnroll();
        lowered->setLoopDependency(loop->getLoopDependency());
        TIntermAggregate* block = im_.growAggregate(Set(false, loc), lowered, loc);
        block->setOperator(EOpSequence);
        *at = block;
        return true;
    }

private:
    TIntermSymbol* Flag(const TSourceLoc& loc) { return im_.addSymbol(*variable_, loc); }

    TIntermTyped* Set(bool value, const TSourceLoc& loc)
    {
        return im_.addAssign(EOpAssign, Flag(loc), im_.addConstantUnion(value, loc, true), loc);
    }

    // `if (!flag) node`.
    TIntermNode* Guarded(TIntermNode* node)
    {
        const TSourceLoc& loc = node ? node->getLoc() : TSourceLoc{};
        TIntermTyped* notBroken = im_.addUnaryNode(EOpLogicalNot, Flag(loc), loc, TType(EbtBool));
        auto* s = new TIntermSelection(notBroken, node, nullptr);
        s->setLoc(loc);
        return s;
    }

    // node with each break turned into setting the flag, and what follows a
    // statement that may have broken guarded by it.
    TIntermNode* Lower(TIntermNode* node)
    {
        if (!Breaks(node))
            return node;
        if (TIntermBranch* b = node->getAsBranchNode())
            return Set(true, b->getLoc());
        if (TIntermSelection* s = node->getAsSelectionNode()) {
            auto* out = new TIntermSelection(s->getCondition(), Lower(s->getTrueBlock()),
                                             Lower(s->getFalseBlock()));
            out->setLoc(s->getLoc());
            return out;
        }
        TIntermAggregate* a = node->getAsAggregate();
        TIntermSequence& in = a->getSequence();
        TIntermAggregate* out = im_.makeAggregate(a->getLoc());
        out->setOperator(EOpSequence);
        for (size_t i = 0; i < in.size(); ++i) {
            out->getSequence().push_back(Lower(in[i]));
            if (!Breaks(in[i]) || i + 1 == in.size())
                continue;
            TIntermAggregate* rest = im_.makeAggregate(in[i + 1]->getLoc());
            rest->setOperator(EOpSequence);
            rest->getSequence().insert(rest->getSequence().end(), in.begin() + long(i) + 1, in.end());
            out->getSequence().push_back(Guarded(Lower(rest)));
            break;
        }
        return out;
    }

    TIntermediate& im_;
    TVariable* variable_ = nullptr;
    int flags_ = 0;
};

}  // namespace

bool LowerLoopBreaks(TIntermediate& intermediate, std::string* error)
{
    TIntermNode* root = intermediate.getTreeRoot();
    if (!root)
        return true;
    BreakLowering lowering(intermediate);
    root->traverse(&lowering);
    if (!lowering.error.empty()) {
        *error = lowering.error;
        return false;
    }
    return true;
}

}  // namespace host::cg
