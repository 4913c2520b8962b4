/*
 * The tests build statement lists by hand, run them through PreInterpretorExecute and check the
 * written text, the symbol table and the variable table. The walk reaches its operations through
 * the state's ops pointer: Builder supplies small versions of them, and OwnBuilder adds a fault
 * sink and an append. The fixture owns the state, the bump area and the statements, so pointers
 * between them hold for the length of a test. Runs within one test share that state, so symbols
 * and variables from an earlier run are still there in the next.
 */
#include "ry2api/rycore/rypreinterp.h"

#include "ry2api/rycore/rycheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A recording stand-in for the shader builder's side of the walk.
struct Builder {
    // The operations are plain functions that receive the state but no builder object, so the log
    // has to be static; SetUp empties it so that one test does not see another's entries.
    static inline std::vector<std::string> builtins;

    // Conditions are plain strings here. "defined X" looks X up among the symbols; other text
    // returns 0 and leaves *result untouched, which stands for a condition that cannot be
    // evaluated.
    static int32_t Evaluate(PreInterpretorState* s, const void* condition, int32_t* result)
    {
        const char* text = static_cast<const char*>(condition);
        if (std::strncmp(text, "defined ", 8) != 0)
            return 0; // cannot evaluate
        *result = PreInterpretorFindSymbol(s, text + 8) != nullptr;
        return 1;
    }
    static void Define(PreInterpretorState* s, const char* name, const char* value, uint8_t flag)
    {
        // Defining a known name again overwrites its entry in place, so a name keeps one slot. The
        // table stores the pointers it is given, not copies, so the strings must outlive the
        // lookups.
        for (int32_t i = 0; i < s->symbolsCount; ++i) {
            if (std::strcmp(s->symbols[i].name, name) == 0) {
                s->symbols[i].value = value;
                s->symbols[i].shown = flag;
                return;
            }
        }
        if (s->symbolsCount < MAX_SYMBOLS)
            s->symbols[s->symbolsCount++] = {name, value, flag};
    }
    static const char* Symbol(PreInterpretorState* s, const PreInterpretorVariable* v)
    {
        // Class and name are joined, so class 8208 and "pos" give "USE_8208_pos". The result is
        // copied into the bump area because the local string dies on return.
        std::string name = "USE_" + std::to_string(v->kind) + "_" + v->name;
        char* copy = (char*)PreInterpretorBumpAlloc(s, (uint32_t)name.size() + 1, 1);
        std::memcpy(copy, name.c_str(), name.size() + 1);
        return copy;
    }
    static void Builtin(PreInterpretorState*, int32_t kind, StringBuffer* out)
    {
        builtins.push_back(std::to_string(kind));
        out->Append("<builtin>");
    }
};

// Indexed by type id: types 1 and 2 tie at rank 5 and type 3 ranks highest. In kOps the rank for
// unknown types is 0, which ties them with type 0.
const int32_t kRanks[] = {0, 5, 5, 9};
const PreInterpretorOps kOps = {Builder::Evaluate, Builder::Define, Builder::Symbol, Builder::Builtin, kRanks, 4, 0, nullptr,
                                nullptr};

class PreInterpretorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // make_unique value-initialises the state, so the counts, the pool pointer and the pass
        // start at zero or null and only the fields below need setting.
        state_ = std::make_unique<PreInterpretorState>();
        state_->ops = &kOps;
        state_->bump = bump_.data();
        state_->bumpEnd = bump_.data() + bump_.size();
        Builder::builtins.clear();
    }
    // Copies the statement to the heap and stamps its kind, so callers fill in operands only. A
    // shared_ptr<void> still deletes the record as its real type, which lets one vector hold every
    // kind until the fixture goes.
    template <typename T>
    T* Add(PreInterpretorStatement::Kind kind, T s)
    {
        s.type = kind;
        s.next = nullptr;
        auto kept = std::make_shared<T>(s);
        statements_.push_back(kept);
        return kept.get();
    }
    // Links statements into a list and returns its head.
    static PreInterpretorStatement* List(std::initializer_list<PreInterpretorStatement*> items)
    {
        // The last item's next is not written; it stays null because Add cleared it. A node can be
        // in one list only, since linking it again would overwrite its next.
        PreInterpretorStatement* prev = nullptr;
        for (PreInterpretorStatement* s : items) {
            if (prev)
                prev->next = s;
            prev = s;
        }
        return items.size() ? *items.begin() : nullptr;
    }
    PreInterpretorStatement* Define(const char* name, const char* value)
    {
        PreInterpretorDefine s{};
        s.name = name;
        s.value = value;
        return Add(PreInterpretorStatement::Define, s);
    }
    PreInterpretorStatement* Undefine(const char* name)
    {
        PreInterpretorUndefine s{};
        s.name = name;
        return Add(PreInterpretorStatement::Undefine, s);
    }
    // Each branch is the head of its own list, so it can be a single statement, the result of
    // List, or null for no statements.
    PreInterpretorStatement* If(const char* condition, PreInterpretorStatement* then, PreInterpretorStatement* other)
    {
        PreInterpretorConditional s{};
        s.condition = condition;
        s.trueList = then;
        s.falseList = other;
        return Add(PreInterpretorStatement::Conditional, s);
    }
    // The array size, semantic id and both registers stay zero; each declaration gets the same
    // semantic text.
    PreInterpretorStatement* Declare(int32_t kind, int32_t type, const char* name)
    {
        PreInterpretorDeclare s{};
        s.kind = kind;
        s.declType = type;
        s.name = name;
        s.semanticText = "semantic";
        return Add(PreInterpretorStatement::Declare, s);
    }
    // With path 0 the name is the variable's own; with path 2 the walk follows two symbol values
    // first.
    PreInterpretorStatement* Use(int32_t kind, int32_t path, const char* name)
    {
        PreInterpretorUse s{};
        s.kind = kind;
        s.indirections = path;
        s.name = name;
        return Add(PreInterpretorStatement::Use, s);
    }
    PreInterpretorStatement* Switch(uint8_t flag)
    {
        PreInterpretorOutputSwitch s{};
        s.flag = flag;
        return Add(PreInterpretorStatement::OutputSwitch, s);
    }
    PreInterpretorStatement* Raw(const char* text)
    {
        PreInterpretorRaw s{};
        s.text = text;
        s.length = (int32_t)std::strlen(text);
        return Add(PreInterpretorStatement::Raw, s);
    }
    PreInterpretorStatement* Builtin(int32_t kind)
    {
        PreInterpretorBuiltin s{};
        s.kind = kind;
        return Add(PreInterpretorStatement::Builtin, s);
    }
    std::string Run(PreInterpretorStatement* first)
    {
        // The buffer starts without storage but owns what it grows, so it must be freed here,
        // after the text is copied out. It may still be null when nothing was written.
        StringBuffer out{nullptr, 0, 0, true};
        PreInterpretorExecute(state_.get(), first, &out);
        std::string text(out.buffer ? out.buffer : "", (size_t)out.length);
        RyMemFree(0, out.buffer);
        return text;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // Entries read "class:name" in table order, so comparing the whole list checks the sorting
        // and the dropped duplicates together.
        for (int32_t i = 0; i < state_->variablesCount; ++i)
            names.push_back(std::to_string(state_->variables[i]->kind) + ":" + state_->variables[i]->name);
        return names;
    }

    const PreInterpretorVariable* Variable(const char* name) const
    {
        for (int32_t i = 0; i < state_->variablesCount; ++i)
            if (std::strcmp(state_->variables[i]->name, name) == 0)
                return state_->variables[i];
        return nullptr;
    }

    std::unique_ptr<PreInterpretorState> state_;
    // The state's bump and bumpEnd point into this vector, so a test that resizes it must set both
    // again.
    std::vector<uint8_t> bump_ = std::vector<uint8_t>(16384);
    std::vector<std::shared_ptr<void>> statements_;
};

TEST_F(PreInterpretorTest, WritesDefinesUndefinesAndRawText)
{
    // A define without a value still writes the space after its name, and directives end in CR LF
    // while raw text goes out unchanged.
    std::string text = Run(List({Define("A", "1"), Define("B", nullptr), Raw("float x;\n"), Undefine("A")}));
    EXPECT_EQ(text, "#define A 1\r\n#define B \r\nfloat x;\n#undef A\r\n");
    // An undefine leaves the symbol: a later "defined" still sees it.
    EXPECT_EQ(Run(If("defined A", Raw("yes"), Raw("no"))), "yes");
}

TEST_F(PreInterpretorTest, ConditionsChooseTheirList)
{
    // X is defined earlier in the same list, so the first test passes only if the walk records
    // symbols as it goes. A condition that cannot be evaluated takes the false list, and a null
    // false list writes nothing.
    PreInterpretorStatement* first = List({Define("X", "1"), If("defined X", Raw("then;"), Raw("else;")),
                                           If("defined Y", Raw("then2;"), Raw("else2;")),
                                           If("cannot evaluate", Raw("then3;"), Raw("else3;")),
                                           If("defined Y", Raw("never"), nullptr)});
    EXPECT_EQ(Run(first), "#define X 1\r\nthen;else2;else3;");
}

TEST_F(PreInterpretorTest, OutputSwitchSuppressesDefinesButRecordsThem)
{
    // HIDDEN sits in the false list of a conditional, so the switch set outside must also hold
    // inside nested lists.
    std::string text =
        Run(List({Switch(0), If("defined NOPE", nullptr, Define("HIDDEN", "2")), Switch(1), Define("SHOWN", "3")}));
    EXPECT_EQ(text, "#define SHOWN 3\r\n");
    ASSERT_NE(PreInterpretorFindSymbol(state_.get(), "HIDDEN"), nullptr);
    EXPECT_STREQ(PreInterpretorFindSymbol(state_.get(), "HIDDEN")->value, "2");
}

TEST_F(PreInterpretorTest, PassesWithoutOutputWriteNothing)
{
    // Without an output the built-in writer must not be called at all, yet the define is still
    // recorded, so a pass can collect symbols without producing text.
    PreInterpretorStatement* first = List({Define("A", "1"), Raw("text"), Builtin(8208)});
    PreInterpretorExecute(state_.get(), first, nullptr);
    EXPECT_TRUE(Builder::builtins.empty());
    EXPECT_NE(PreInterpretorFindSymbol(state_.get(), "A"), nullptr);
}

TEST_F(PreInterpretorTest, VariablesKeepRankOrder)
{
    state_->pass = 4;
    // Seven declarations leave six variables: the second 8208 "a" is a duplicate, while the 4100
    // "a" is separate because class and name together identify a variable. Ranks are 9 for top, 5
    // for a, b and the 4100 a, and 0 for low and unranked; equal ranks keep declaration order.
    Run(List({Declare(8208, 1, "a"), Declare(8208, 2, "b"), Declare(8208, 1, "a"), Declare(4100, 1, "a"),
              Declare(8208, 3, "top"), Declare(8208, 0, "low"), Declare(8208, 99, "unranked")}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"8208:top", "8208:a", "8208:b", "4100:a", "8208:low",
                                                 "8208:unranked"}));
    const PreInterpretorVariable* v = state_->variables[0];
    EXPECT_EQ(v->pass, 4);
    EXPECT_EQ(v->useCount, 0);
    EXPECT_STREQ(v->semanticText, "semantic");
    EXPECT_EQ((uintptr_t)v % 16, 0u);
    EXPECT_GE((const uint8_t*)v->name, bump_.data()); // copied into the bump area
}

TEST_F(PreInterpretorTest, UsesResolveNamesAndMarkVariables)
{
    // ALIAS2 leads to ALIAS and then to pos in two steps, so pos is counted twice with the direct
    // use. The classes of use and declaration need not be equal: 8194 marks the variable declared
    // as 4128. Of the two uses of combo only one counts; 0x4020 contains the bit 32 but not 16.
    Run(List({Declare(8208, 1, "pos"), Declare(4128, 1, "shared"), Declare(0x4020, 1, "combo"), Define("ALIAS", "pos"),
              Define("ALIAS2", "ALIAS"), Use(8208, 2, "ALIAS2"), Use(8208, 0, "pos"), Use(8194, 0, "shared"),
              Use(32, 0, "combo"), Use(16, 0, "combo"), Use(8208, 1, "NOT_A_SYMBOL")}));
    EXPECT_EQ(state_->variables[0]->useCount, 2);
    EXPECT_EQ(state_->variables[1]->useCount, 1);
    EXPECT_EQ(state_->variables[2]->useCount, 1);
    EXPECT_NE(PreInterpretorFindSymbol(state_.get(), "USE_8208_pos"), nullptr);
    EXPECT_EQ(PreInterpretorFindSymbol(state_.get(), "USE_8208_pos")->value, nullptr);
    // The symbol is named after the class of the declaration, 4128, not the 8194 of the use.
    EXPECT_NE(PreInterpretorFindSymbol(state_.get(), "USE_4128_shared"), nullptr);
}

TEST_F(PreInterpretorTest, BuiltinBlocksOfKnownClasses)
{
    // Class 7 is not known to the walk and is passed over, so five of the six blocks reach the
    // writer, in statement order.
    std::string text = Run(List({Builtin(8208), Builtin(33), Builtin(7), Builtin(12296), Builtin(8194), Builtin(4100)}));
    EXPECT_EQ(Builder::builtins, (std::vector<std::string>{"8208", "33", "12296", "8194", "4100"}));
    EXPECT_EQ(text.size(), 5 * std::strlen("<builtin>"));
}

TEST_F(PreInterpretorTest, LimitsFailSafely)
{
    // A buffer that does not own its memory keeps what fits and drops the rest.
    char fixed[8];
    // The first text fills 5 of 8 bytes. The second needs 4 where 3 remain, and it is dropped
    // whole rather than cut.
    StringBuffer out{fixed, 0, (int32_t)sizeof fixed, false};
    RyClearCheckReport();
    PreInterpretorExecute(state_.get(), List({Raw("12345"), Raw("6789")}), &out);
    EXPECT_EQ(std::string(out.buffer, (size_t)out.length), "12345");
    EXPECT_STRNE(RyLastCheckReport(), "");

    // The variable table holds 512 records.
    std::vector<std::string> names;
    for (int i = 0; i < MAX_VARIABLES + 5; ++i)
        names.push_back("v" + std::to_string(i));
    // On a 64-bit target 512 records of 56 bytes need 28672 bytes, more than the fixture's 16384,
    // so the area is enlarged to let the table limit be reached first. Assigning may move the
    // storage, hence the new bump and bumpEnd.
    bump_.assign(1 << 20, 0);
    state_->bump = bump_.data();
    state_->bumpEnd = bump_.data() + bump_.size();
    // The names are all in place before a c_str() is taken, because growing the vector could move
    // the short strings.
    for (const std::string& n : names)
        PreInterpretorExecute(state_.get(), Declare(8208, 1, n.c_str()), nullptr);
    EXPECT_EQ(state_->variablesCount, MAX_VARIABLES);

    // A full bump area declares nothing more.
    state_->variablesCount = 0;
    // Eight bytes cannot hold a record. The count was reset first so that the table limit is not
    // what stops this declaration.
    state_->bumpEnd = state_->bump + 8;
    PreInterpretorExecute(state_.get(), Declare(8208, 1, "late"), nullptr);
    EXPECT_EQ(state_->variablesCount, 0);
}

// A builder that keeps variable records in its own table, takes every fault
// and writes text through its own append.
struct OwnBuilder {
    // SetUp does not clear these two, so a test that uses them has to.
    static inline std::vector<PreInterpretorFault> faults;
    static inline std::string appended;
    static void Fault(PreInterpretorState*, PreInterpretorFault fault) { faults.push_back(fault); }
    static void Append(PreInterpretorState*, StringBuffer*, const char* bytes, size_t count)
    {
        // The buffer argument is ignored, which is why its length stays 0 in the test below.
        appended.append(bytes, count);
    }
};

const PreInterpretorOps kOwnOps = {Builder::Evaluate, Builder::Define, Builder::Symbol, Builder::Builtin, kRanks, 4, -1,
                                   OwnBuilder::Fault, OwnBuilder::Append};

TEST_F(PreInterpretorTest, BuilderOperationsReplaceTheDefaults)
{
    OwnBuilder::faults.clear();
    OwnBuilder::appended.clear();
    state_->ops = &kOwnOps;
    // The n-th variable uses pool[n], so the pool needs room for the full MAX_VARIABLES.
    std::vector<PreInterpretorVariable> pool(MAX_VARIABLES);
    state_->variablePool = pool.data();
    uint8_t* const bumpStart = state_->bump;

    // Records come from the pool in declaration order; only strings use the bump area.
    Run(List({Declare(8208, 1, "a"), Declare(8208, 99, "unranked"), Declare(8208, 3, "abcdefghijklmnopq")}));
    ASSERT_EQ(state_->variablesCount, 3);
    EXPECT_EQ(&pool[0], Variable("a"));
    EXPECT_EQ(&pool[1], Variable("unranked"));
    EXPECT_EQ(&pool[2], Variable("abcdefghijklmnopq"));
    // A type outside the rank table ranks otherRank (-1 here): it goes last.
    EXPECT_EQ(Names(), (std::vector<std::string>{"8208:abcdefghijklmnopq", "8208:a", "8208:unranked"}));
    // Strings are aligned to the smaller of length + 1 and 16, as a power of two.
    EXPECT_EQ((uintptr_t)pool[0].name % 2, 0u);
    // "unranked" takes 9 bytes with its terminator, which rounds up to 16; the 17-letter name
    // takes 18 and is capped at 16.
    EXPECT_EQ((uintptr_t)pool[1].name % 16, 0u);
    EXPECT_EQ((uintptr_t)pool[2].name % 16, 0u);
    EXPECT_GE((const uint8_t*)pool[0].name, bumpStart);

    // All text goes through the builder's append, whatever the buffer.
    char fixed[4];
    StringBuffer out{fixed, 0, (int32_t)sizeof fixed, false};
    RyClearCheckReport();
    PreInterpretorExecute(state_.get(), List({Define("D", "v"), Raw("longer than four"), Undefine("D")}), &out);
    EXPECT_EQ(OwnBuilder::appended, "#define D v\r\nlonger than four#undef D\r\n");
    EXPECT_EQ(out.length, 0);

    // Faults go to the builder instead of the check report.
    for (int32_t i = 3; i < MAX_VARIABLES; ++i) {
        // Every slot below the raised count must point at a record with a readable name, since a
        // declaration is compared with the existing ones.
        pool[(size_t)i].name = "";
        state_->variables[i] = &pool[(size_t)i];
    }
    state_->variablesCount = MAX_VARIABLES;
    PreInterpretorExecute(state_.get(), Declare(8208, 1, "over"), nullptr);
    // The count goes back to the three real variables, so the faults that follow have their own
    // causes.
    state_->variablesCount = 3;
    PreInterpretorExecute(state_.get(), Use(8208, 1, "NOT_A_SYMBOL"), nullptr);
    // Records come from the pool, so an empty bump area can fail here only on the strings.
    state_->bumpEnd = state_->bump;
    PreInterpretorExecute(state_.get(), Declare(8208, 1, "late"), nullptr);
    EXPECT_EQ(OwnBuilder::faults, (std::vector<PreInterpretorFault>{PreInterpretorFault::VariableLimit,
                                                                     PreInterpretorFault::UnresolvedName,
                                                                     PreInterpretorFault::BumpFull}));
    EXPECT_EQ(state_->variablesCount, 3);
    EXPECT_STREQ(RyLastCheckReport(), "");
}

} // namespace
