/*
 * Translates a SPIR-V module into the text of an ARB vertex or fragment program and refuses what
 * the target cannot express. Translator::Run drives it in a fixed order: Scan reads the
 * declarations and has the function split into blocks, the two layout steps assign registers,
 * TranslateBlock appends instructions to code_, Allocate maps virtual temporaries to real ones and
 * Text prints the result. Each SPIR-V id owns a Val whose components name a register or a
 * constant, so many instructions only rearrange components and emit nothing. Control flow becomes
 * predicates of 0 or 1, which stores, phis and discards use to choose values. A Refusal unwinds to
 * TranslateToArb, which reports it with the current source line when one is known.
 */
#include "host/cg/ArbBackEnd.h"

#include <glslang/SPIRV/GLSL.std.450.h>
#include <glslang/SPIRV/doc.h>
#include <glslang/SPIRV/spirv.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// The back end reads one optimised module: a single entry function whose
// loops are unrolled and whose calls are inlined. Structured selections are
// predicated, so the emitted code is straight-line; values are tracked per
// component, so swizzles and write masks stand in for most moves.

namespace host::cg {
namespace {

// Internal failure; caught at TranslateToArb and turned into the error text.
struct Refusal {
    std::string reason;
};

// Upper bound on the module's id count. Scan sizes several vectors by the count in the header
// before it has read an instruction, so a corrupt header must not be able to ask for billions of
// entries.
constexpr uint32_t kMaxBound = 1u << 22;
// Limit on the nesting of types and on the steps of an access chain. Undefined, UniformValue and
// the other recursive walks go as deep as the type, so this bounds their stack use too.
constexpr int kMaxNesting = 64;
// Limit on the scalars in one type. Undefined creates a Comp for each of them, and nested arrays
// multiply: 4096 elements that are each 4096 floats would make over 16 million.
constexpr size_t kMaxScalars = 65536;

// Where a component lives. None marks an undefined component, which is different from a constant
// 0: merges may replace it freely and output masks leave it out. Param counts registers of the c[]
// array and Input counts entries of inputNames_.
enum class File : uint8_t { None, Temp, Const, Param, Input, Named };

// One scalar component of a value.
struct Comp {
    File file = File::None;
    uint32_t index = 0;   // temp id, register number, input slot or named slot
    uint8_t c = 0;        // component 0-3 of that register
    // Sign applied when the register is read. Negate flips this flag for registers and k itself
    // for constants, so a negation costs no instruction of its own.
    bool neg = false;
    float k = 0.0f;       // the value of a constant
};

Comp Constant(float k)
{
    Comp c;
    c.file = File::Const;
    c.k = k;
    return c;
}

// A value: components of a scalar or vector, members of a composite, or a
// sampler.
struct Val {
    // A scalar or vector fills c and a composite fills m; code tests c.empty() to tell them apart.
    // A matrix is a composite with one child per column, whatever its layout in the registers.
    std::vector<Comp> c;
    std::vector<Val> m;
    uint32_t sampler = 0;   // the sampler variable, for sampler values
};

struct Type {
    spv::Op op = spv::OpNop;
    uint32_t a = 0;   // component/column/element/pointee type, image dim, storage class
    uint32_t b = 0;   // count, signedness, pointee
    std::vector<uint32_t> members;
};

struct Decorations {
    int location = -1;
    int builtIn = -1;
    bool block = false;
    std::string semantic;
};

struct MemberDecorations {
    bool rowMajor = false;
    bool colMajor = false;
    std::string semantic;
};

// Emitted code before register allocation.
struct Reg {
    File file = File::Named;    // Temp or Named
    // Virtual number, unlimited in range. Allocate maps it to a real register through physical_,
    // so the name of a temporary is known only when Text prints it, while a named register carries
    // its final text from the start.
    uint32_t temp = 0;
    std::string name;
};

struct Src {
    Reg reg;
    std::string swizzle;   // "" or ".x" / ".xyzw"
    bool neg = false;
};

struct Ins {
    std::string op;
    // False for KIL, which has a source but writes nothing.
    bool hasDst = true;
    Reg dst;
    std::string mask;      // "" or ".xy" etc.
    std::vector<Src> src;
    std::string tail;      // ", texture[0], 2D"
    // Marks an instruction that counts against the texture limits; the others, KIL included, count
    // as arithmetic.
    bool tex = false;
};

// A predicate: either certain, or a scalar component that holds 1 when the path is taken and 0
// when it is not. cond has no meaning while always is true.
struct Edge {
    bool always = true;
    Comp cond;
};

struct Block {
    uint32_t label = 0;
    size_t first = 0;        // word offset of the first instruction after the label
    size_t end = 0;          // word offset of the terminator
    uint32_t merge = 0;      // selection merge declared in this block
    // Labels of the blocks that may follow. For a conditional branch the true target comes first,
    // and EdgeOf relies on that order. Empty after a return or a discard.
    std::vector<uint32_t> succ;
};

struct Output {
    uint32_t var = 0;
    std::string semantic;
    std::string result;      // result register
    std::string resource;
    int width = 4;
    // Makes WriteOutputs convert the depth range instead of copying the value as it is.
    bool position = false;
    bool scalarX = false;    // written through .x (fog, point size)
    bool depth = false;
    Val value;
};

struct UniformMember {
    uint32_t index = 0;
    std::string name;
    uint32_t type = 0;
    bool rowMajor = false;
    // -1 while no register is assigned. It stays -1 for an unbound member that the code never
    // reaches, and LoadPointer refuses to read such a member.
    int reg = -1;
    int count = 0;
    // The register comes from the member's own semantic, so the first-fit search must leave it
    // where it is.
    bool bound = false;
};

struct Sampler {
    uint32_t var = 0;
    std::string name;
    std::string type;
    std::string target;
    // -1 until a TEXUNIT semantic or LayoutUniforms gives a unit from 0 to 15.
    int unit = -1;
    bool referenced = false;
    bool bound = false;
};

// Nine significant digits are enough to read the same 32-bit float back. NaN and the infinities
// have no spelling as a number in the program text, so NaN becomes 0 and the infinities become
// 3.4e38 with their sign, just inside the float range. A constant 1 / 0 folded by Reciprocal is
// printed this way.
std::string FloatText(float v)
{
    if (std::isnan(v))
        v = 0.0f;
    if (std::isinf(v))
        v = v > 0 ? 3.4e38f : -3.4e38f;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.9g", double(v));
    return buffer;
}

// Letter for each component number, used for masks and swizzles.
const char kComp[] = "xyzw";

// Serves for one module: the members fill up as Run proceeds and are not reset. The word vector is
// held by reference and must outlive the object.
class Translator {
public:
    Translator(const std::vector<uint32_t>& words, Stage stage, const ArbLimits& limits)
        : w_(words), stage_(stage), limits_(limits) {}

    std::string Run(const std::string& header);
    int line() const { return line_; }

private:
    // Module reading.
    void Scan();
    void ReadFunction(size_t start, size_t end);
    // Guards against the end of the module. Whether the instruction itself has the operand is
    // checked apart, by the need lambdas.
    uint32_t Word(size_t at) const
    {
        if (at >= w_.size())
            Fail("truncated instruction");
        return w_[at];
    }
    std::string StringAt(size_t at, size_t end) const;
    const Type& TypeOf(uint32_t id) const;
    // Checks the nesting and the number of scalars of a new type.
    void TypeSize(uint32_t id);
    // 0 is never a valid SPIR-V id, and bound_ is the size of the vectors that are indexed by id.
    void CheckId(uint32_t id) const
    {
        if (id == 0 || id >= bound_)
            Fail("id out of range");
    }
    // Never returns, which is why functions with a result, such as StringAt, can end in a call to
    // it.
    [[noreturn]] void Fail(const std::string& reason) const { throw Refusal{reason}; }

    // Values.
    Val Undefined(uint32_t type) const;
    // The reference points into values_, which Scan sizes once. Setting another id does not move
    // it, so a caller may hold operands while it emits code and stores its result.
    const Val& Get(uint32_t id);
    // has_ is kept beside values_ because an empty Val alone would not tell whether the id has
    // been defined.
    void Set(uint32_t id, Val v) { values_[id] = std::move(v); has_[id] = true; }
    int Width(uint32_t type) const;
    bool IsFloatLike(uint32_t type) const;

    // Code.
    uint32_t NewTemp() { return nextTemp_++; }
    Reg RegOf(const Comp& c);
    Src Operand(const std::vector<Comp>& comps, int width);
    Src ScalarOperand(const Comp& c) { return Operand({c}, 1); }
    std::vector<Comp> TempComps(uint32_t t, int width) const;
    std::vector<Comp> Materialize(const std::vector<Comp>& comps);
    std::vector<Comp> Emit(const char* op, int width, const std::vector<const std::vector<Comp>*>& srcs,
                           int srcWidth = 0);
    std::vector<Comp> EmitScalarEach(const char* op, const std::vector<Comp>& a);
    std::vector<Comp> EmitScalarEach2(const char* op, const std::vector<Comp>& a, const std::vector<Comp>& b);
    Comp Dot(const std::vector<Comp>& a, const std::vector<Comp>& b);
    void DotInto(const std::vector<Comp>& a, const std::vector<Comp>& b, uint32_t temp, int component);
    std::vector<Comp> Select(const std::vector<Comp>& cond, const std::vector<Comp>& a, const std::vector<Comp>& b);
    Val SelectVal(const Comp& cond, const Val& a, const Val& b);
    std::vector<Comp> Broadcast(const std::vector<Comp>& v, size_t width) const;
    std::vector<Comp> Negate(std::vector<Comp> v) const;
    std::vector<Comp> Sine(const std::vector<Comp>& x, bool cosine);
    std::vector<Comp> OneMinus(const std::vector<Comp>& x);
    std::vector<Comp> Clamp(const std::vector<Comp>& x, const std::vector<Comp>& lo, const std::vector<Comp>& hi);
    std::vector<Comp> Trunc(const std::vector<Comp>& x);
    // x held to [-1e38, 1e38]; a NaN becomes one of the bounds.
    std::vector<Comp> Finite(const std::vector<Comp>& x);
    std::vector<Comp> Reciprocal(const std::vector<Comp>& x);
    std::vector<Comp> Compare(spv::Op op, const std::vector<Comp>& a, const std::vector<Comp>& b);
    std::string ConstName(const std::vector<float>& values, std::string* swizzle);

    // Control flow.
    Comp And(const Edge& p, const Comp& c, bool negate);
    Edge EdgeOf(uint32_t from, uint32_t to);
    bool LeavesEarly(uint32_t header, uint32_t merge);
    void TranslateBlock(const Block& b);
    void Instruction(spv::Op op, size_t at, uint32_t count);
    void ExtInst(uint32_t type, uint32_t result, size_t at, uint32_t count);
    void Sample(spv::Op op, uint32_t type, uint32_t result, size_t at, uint32_t count);
    Val LoadPointer(uint32_t pointer);
    void StorePointer(uint32_t pointer, const Val& v);
    Val UniformValue(uint32_t type, int reg, bool rowMajor);
    int RegCount(uint32_t type, bool rowMajor) const;
    Val DynamicElement(const Val& element0, int stride, const Comp& index);

    // Layout and text.
    void LayoutUniforms();
    void LayoutInterface();
    void WriteOutputs();
    void Allocate();
    std::string VarType(uint32_t type, bool rowMajor) const;
    void UniformVars(std::string& out, const std::string& name, uint32_t type, int reg, bool rowMajor,
                     uint32_t member);
    std::string Text(const std::string& header);

    const std::vector<uint32_t>& w_;
    Stage stage_;
    ArbLimits limits_;
    uint32_t bound_ = 0;
    int line_ = -1;

    std::vector<Type> types_;
    std::vector<bool> isType_;
    std::unordered_map<uint32_t, std::pair<int, size_t>> typeShape_;   // nesting, scalars
    std::vector<Decorations> decorations_;
    std::map<std::pair<uint32_t, uint32_t>, MemberDecorations> memberDecorations_;
    std::unordered_map<uint32_t, std::string> names_;
    std::map<std::pair<uint32_t, uint32_t>, std::string> memberNames_;
    std::vector<Val> values_;
    std::vector<bool> has_;
    // Type recorded for the id's value, 0 when none is. The bit cast case compares it with the
    // target type.
    std::vector<uint32_t> resultType_;
    uint32_t glslStd_ = 0;
    uint32_t entryFunction_ = 0;
    std::string entryName_;
    std::vector<uint32_t> interface_;
    std::vector<uint32_t> globals_;                  // in declaration order
    std::unordered_map<uint32_t, uint32_t> varStorage_, varType_;

    // The function.
    std::vector<Block> blocks_;
    std::unordered_map<uint32_t, size_t> blockIndex_;
    // Merge block to its header, filled as the headers are translated. mergeOwner_ holds the same
    // relation for the whole function and is complete before translation starts.
    std::unordered_map<uint32_t, uint32_t> mergeHeader_;
    std::unordered_map<uint32_t, std::vector<uint32_t>> preds_;   // block -> predecessors
    std::unordered_map<uint32_t, uint32_t> mergeOwner_;           // merge block -> its header
    uint32_t currentBlock_ = 0;
    // Predicate under which each block runs. A label that is present here also means that the
    // block has been translated, which the phi case and the search for incoming edges rely on.
    std::unordered_map<uint32_t, Edge> pred_;
    // Results of EdgeOf by source and target, so that a predicate needed by a block and again by
    // its phis is computed once.
    std::map<std::pair<uint32_t, uint32_t>, Edge> edges_;
    std::unordered_map<uint32_t, uint32_t> condOf_;   // block -> condition id
    std::unordered_map<uint32_t, size_t> lineAt_;
    // Predicate of the block being translated. Stores, discards and returns consult it.
    Edge current_;

    // Pointers: variable and access path.
    struct PathStep {
        // True when the index is known only at run time and held in the index member; otherwise k
        // is the index.
        bool dynamic = false;
        uint32_t k = 0;
        Comp index;
    };
    struct Ptr {
        uint32_t var = 0;
        std::vector<PathStep> path;
    };
    // Access chains emit no code. They are recorded here and resolved when a load or a store uses
    // them.
    std::unordered_map<uint32_t, Ptr> pointers_;
    // Current value of each variable; inputs are entered here too, as names of their registers. A
    // store replaces components in this map instead of emitting a move, so outputs reach their
    // result registers only in WriteOutputs.
    std::unordered_map<uint32_t, Val> variables_;     // outputs and function variables

    // Interface.
    uint32_t uniformBlock_ = 0, uniformStruct_ = 0;
    std::vector<UniformMember> members_;
    std::vector<Sampler> samplers_;
    std::vector<std::string> inputNames_;
    std::unordered_map<uint32_t, uint32_t> inputSlot_;
    std::vector<std::string> namedRegs_;
    std::vector<Output> outputs_;
    std::vector<std::string> vinVars_;
    std::set<int> referenced_;                        // registers the code reads
    std::map<uint32_t, std::set<int>> memberReads_;   // uniform member -> its registers read
    // One past the highest c[] register read, which is the size the array is declared with.
    int paramCount_ = 0;
    bool address_ = false;
    bool drawBuffers_ = false;

    // Code.
    std::vector<Ins> code_;
    uint32_t nextTemp_ = 0;
    // Shared constant registers, K0 onward. constUsed_ counts the filled components of each.
    // Values are appended and never moved, so names and swizzles already placed in code_ stay
    // right.
    std::vector<std::array<float, 4>> consts_;
    std::vector<int> constUsed_;
    std::vector<int> physical_;
    int tempsUsed_ = 0;
};

// Strings are packed four characters to a word, lowest byte first, and end at a zero byte: the
// word 0x00434241 reads as ABC. If the instruction ends before a zero byte is found, the string is
// refused.
std::string Translator::StringAt(size_t at, size_t end) const
{
    std::string s;
    for (size_t i = at; i < end; ++i) {
        uint32_t word = w_[i];
        for (int b = 0; b < 4; ++b) {
            char ch = char((word >> (8 * b)) & 0xff);
            if (ch == 0)
                return s;
            s += ch;
        }
    }
    Fail("unterminated string");
}

const Type& Translator::TypeOf(uint32_t id) const
{
    CheckId(id);
    if (!isType_[id])
        Fail("id " + std::to_string(id) + " is not a type");
    return types_[id];
}

// Works from the bottom up. A type is declared after the types it is made of, so their shapes are
// already in typeShape_ and no recursion is needed. A float has nesting 0 and 1 scalar, a vector
// of four has 1 and 4, and a matrix of four such columns has 2 and 16.
void Translator::TypeSize(uint32_t id)
{
    const Type& t = types_[id];
    auto shape = [&](uint32_t child) {
        auto it = typeShape_.find(child);
        return it == typeShape_.end() ? std::pair<int, size_t>(0, 1) : it->second;
    };
    std::pair<int, size_t> s{0, 1};
    switch (t.op) {
    case spv::OpTypeVector:
        s = {1, t.b};
        break;
    case spv::OpTypeMatrix:
    case spv::OpTypeArray: {
        const auto inner = shape(t.a);
        // A length of 0 counts as 1, so the size of the element still shows in the total.
        s = {inner.first + 1, inner.second * std::max<size_t>(t.b, 1)};
        break;
    }
    case spv::OpTypeStruct: {
        size_t total = 0;
        int depth = 0;
        for (uint32_t m : t.members) {
            const auto inner = shape(m);
            depth = std::max(depth, inner.first);
            total += inner.second;
        }
        s = {depth + 1, total};
        break;
    }
    default:
        break;
    }
    // Tested at each level, so the next multiplication starts from at most 65536 scalars times a
    // length of at most 4096 and cannot overflow.
    if (s.first > kMaxNesting)
        Fail("types nested too deeply");
    if (s.second > kMaxScalars)
        Fail("a type with more than " + std::to_string(kMaxScalars) + " components");
    typeShape_[id] = s;
}

// Returns 0 for a type that is neither scalar nor vector. LayoutInterface uses that to refuse
// composite inputs and outputs.
int Translator::Width(uint32_t type) const
{
    const Type& t = TypeOf(type);
    if (t.op == spv::OpTypeVector)
        return int(t.b);
    if (t.op == spv::OpTypeFloat || t.op == spv::OpTypeInt || t.op == spv::OpTypeBool)
        return 1;
    return 0;
}

bool Translator::IsFloatLike(uint32_t type) const
{
    const Type& t = TypeOf(type);
    return t.op == spv::OpTypeFloat || t.op == spv::OpTypeInt || t.op == spv::OpTypeBool ||
           t.op == spv::OpTypeVector;
}

// Builds a value with the shape of the type and leaves each component at File::None. SelectVal and
// WriteOutputs look for that mark, so a variable that was never written is told apart from one
// that holds 0.
Val Translator::Undefined(uint32_t type) const
{
    const Type& t = TypeOf(type);
    Val v;
    switch (t.op) {
    case spv::OpTypeFloat:
    case spv::OpTypeInt:
    case spv::OpTypeBool:
        v.c.resize(1);
        break;
    case spv::OpTypeVector:
        v.c.resize(t.b);
        break;
    case spv::OpTypeMatrix:
    case spv::OpTypeArray:
        for (uint32_t i = 0; i < t.b; ++i)
            v.m.push_back(Undefined(t.a));
        break;
    case spv::OpTypeStruct:
        for (uint32_t member : t.members)
            v.m.push_back(Undefined(member));
        break;
    default:
        Fail(std::string("values of type ") + spv::OpcodeString(t.op) + " are not supported");
    }
    return v;
}

const Val& Translator::Get(uint32_t id)
{
    CheckId(id);
    // An undefined id is refused and not read as an empty Val, which callers would take for a
    // composite.
    if (!has_[id])
        Fail("value " + std::to_string(id) + " used before it is defined");
    return values_[id];
}

// Makes one pass over the module. SPIR-V declares types and constants before their use, so each
// case can look up earlier ids at once. The function body passes through the same switch: opcodes
// without a case are accepted between functionStart and functionEnd and refused elsewhere.
// ReadFunction then cuts the body into blocks.
void Translator::Scan()
{
    // The header has five words: magic number, version, generator, id bound and a reserved word.
    // The magic number is compared in one byte order only, so a byte-swapped module is refused.
    if (w_.size() < 5 || w_[0] != spv::MagicNumber)
        Fail("not a SPIR-V module");
    bound_ = w_[3];
    if (bound_ == 0 || bound_ > kMaxBound)
        Fail("module id bound out of range");
    types_.resize(bound_);
    isType_.assign(bound_, false);
    decorations_.resize(bound_);
    values_.resize(bound_);
    has_.assign(bound_, false);
    resultType_.assign(bound_, 0);

    size_t functionStart = 0, functionEnd = 0;
    int functions = 0;
    size_t i = 5;
    while (i < w_.size()) {
        // The first word holds the length of the instruction in the high half and the opcode in
        // the low half. A length of 0 must be refused, as the loop would never move on.
        const uint32_t count = w_[i] >> 16;
        const auto op = spv::Op(w_[i] & 0xffff);
        if (count == 0 || i + count > w_.size())
            Fail("malformed instruction stream");
        const size_t end = i + count;
        // The count includes the opcode word, so need(4) makes w_[i + 1] to w_[i + 3] readable.
        auto need = [&](uint32_t n) {
            if (count < n)
                Fail(std::string("too few operands for ") + spv::OpcodeString(op));
        };
        switch (op) {
        case spv::OpExtInstImport:
            need(3);
            CheckId(w_[i + 1]);
            if (StringAt(i + 2, end) == "GLSL.std.450")
                glslStd_ = w_[i + 1];
            break;
        case spv::OpEntryPoint: {
            need(4);
            if (entryFunction_ != 0)
                Fail("more than one entry point");
            entryFunction_ = w_[i + 2];
            CheckId(entryFunction_);
            entryName_ = StringAt(i + 3, end);
            // Skip the name: its last word holds the terminating zero.
            size_t at = i + 3;
            auto hasZero = [](uint32_t word) {
                return (word & 0xff) == 0 || (word & 0xff00) == 0 || (word & 0xff0000) == 0 || (word >> 24) == 0;
            };
            // StringAt above has already found a zero byte within the instruction, so this stops
            // on the word that holds it.
            while (at < end && !hasZero(w_[at]))
                ++at;
            ++at;
            for (; at < end; ++at) {
                CheckId(w_[at]);
                interface_.push_back(w_[at]);
            }
            break;
        }
        case spv::OpName:
            need(3);
            CheckId(w_[i + 1]);
            names_[w_[i + 1]] = StringAt(i + 2, end);
            break;
        case spv::OpMemberName:
            need(4);
            CheckId(w_[i + 1]);
            memberNames_[{w_[i + 1], w_[i + 2]}] = StringAt(i + 3, end);
            break;
        case spv::OpDecorate:
        case spv::OpDecorateString: {
            need(3);
            const uint32_t id = w_[i + 1];
            CheckId(id);
            const uint32_t decoration = w_[i + 2];
            // Decorations come before the types and variables they describe, so they are kept by
            // id until the layout steps ask for them.
            Decorations& d = decorations_[id];
            if (decoration == spv::DecorationLocation && count >= 4)
                d.location = int(w_[i + 3]);
            else if (decoration == spv::DecorationBuiltIn && count >= 4)
                d.builtIn = int(w_[i + 3]);
            else if (decoration == spv::DecorationBlock)
                d.block = true;
            else if (decoration == spv::DecorationUserSemantic && count >= 4)
                d.semantic = StringAt(i + 3, end);
            break;
        }
        case spv::OpMemberDecorate:
        case spv::OpMemberDecorateString: {
            need(4);
            CheckId(w_[i + 1]);
            MemberDecorations& d = memberDecorations_[{w_[i + 1], w_[i + 2]}];
            const uint32_t decoration = w_[i + 3];
            if (decoration == spv::DecorationRowMajor)
                d.rowMajor = true;
            else if (decoration == spv::DecorationColMajor)
                d.colMajor = true;
            else if (decoration == spv::DecorationUserSemantic && count >= 5)
                d.semantic = StringAt(i + 4, end);
            break;
        }
        case spv::OpTypeVoid:
        case spv::OpTypeBool:
        case spv::OpTypeFloat:
        case spv::OpTypeInt:
        case spv::OpTypeVector:
        case spv::OpTypeMatrix:
        case spv::OpTypeArray:
        case spv::OpTypeStruct:
        case spv::OpTypePointer:
        case spv::OpTypeImage:
        case spv::OpTypeSampledImage:
        case spv::OpTypeSampler:
        case spv::OpTypeFunction:
        case spv::OpTypeRuntimeArray: {
            need(2);
            const uint32_t id = w_[i + 1];
            CheckId(id);
            Type t;
            t.op = op;
            if (op == spv::OpTypeFloat || op == spv::OpTypeInt) {
                need(3);
                if (w_[i + 2] != 32)
                    Fail("only 32-bit numbers are supported");
            } else if (op == spv::OpTypeVector || op == spv::OpTypeMatrix) {
                need(4);
                t.a = w_[i + 2];
                t.b = w_[i + 3];
                TypeOf(t.a);
                if (t.b < 1 || t.b > 4)
                    Fail("vector or matrix size out of range");
            } else if (op == spv::OpTypeArray) {
                need(4);
                t.a = w_[i + 2];
                TypeOf(t.a);
                const uint32_t length = w_[i + 3];
                CheckId(length);
                // The length is the id of a constant declared earlier, not a literal number.
                if (!has_[length] || values_[length].c.size() != 1)
                    Fail("array length is not a constant");
                t.b = uint32_t(values_[length].c[0].k);
                if (t.b > 4096)
                    Fail("array too long");
            } else if (op == spv::OpTypeStruct) {
                for (size_t at = i + 2; at < end; ++at) {
                    TypeOf(w_[at]);
                    t.members.push_back(w_[at]);
                }
            } else if (op == spv::OpTypePointer) {
                need(4);
                t.a = w_[i + 2];
                t.b = w_[i + 3];
                // Only the range is checked here. TypeOf refuses the pointee later if it turns out
                // not to be a type.
                CheckId(t.b);
            } else if (op == spv::OpTypeImage) {
                need(9);
                t.a = w_[i + 3];
                t.b = w_[i + 4];   // depth
            } else if (op == spv::OpTypeSampledImage) {
                need(3);
                t.a = w_[i + 2];
                TypeOf(t.a);
            }
            types_[id] = t;
            isType_[id] = true;
            // Runs after the type is stored, since TypeSize reads types_[id]. A type that is too
            // large fails here, before a value of it can be built.
            TypeSize(id);
            break;
        }
        case spv::OpConstant: {
            need(4);
            const uint32_t type = w_[i + 1], id = w_[i + 2];
            CheckId(id);
            const Type& t = TypeOf(type);
            float k = 0;
            // The word is the bit pattern of the float, so it is copied and not converted.
            if (t.op == spv::OpTypeFloat)
                std::memcpy(&k, &w_[i + 3], 4);
            else if (t.op == spv::OpTypeInt)
                k = t.b ? float(int32_t(w_[i + 3])) : float(w_[i + 3]);
            else
                Fail("constant of an unsupported type");
            Val v;
            v.c.push_back(Constant(k));
            Set(id, v);
            resultType_[id] = type;
            // The int type's signedness.
            break;
        }
        case spv::OpConstantTrue:
        case spv::OpConstantFalse:
        case spv::OpConstantNull:
        case spv::OpUndef: {
            need(3);
            const uint32_t type = w_[i + 1], id = w_[i + 2];
            CheckId(id);
            Val v = Undefined(type);
            std::function<void(Val&)> fill = [&](Val& x) {
                for (Comp& c : x.c)
                    c = Constant(op == spv::OpConstantTrue ? 1.0f : 0.0f);
                for (Val& m : x.m)
                    fill(m);
            };
            // OpUndef keeps the None marks, which later merges may replace without a select. The
            // others are filled with real constants, down through nested members, so a null matrix
            // becomes columns of zeros.
            if (op != spv::OpUndef)
                fill(v);
            Set(id, v);
            resultType_[id] = type;
            break;
        }
        case spv::OpConstantComposite: {
            need(3);
            const uint32_t type = w_[i + 1], id = w_[i + 2];
            CheckId(id);
            const Type& t = TypeOf(type);
            Val v;
            // A vector joins the components of its parts in one list, while matrices, arrays and
            // structs keep each part as a child.
            for (size_t at = i + 3; at < end; ++at) {
                const Val& part = Get(w_[at]);
                if (t.op == spv::OpTypeVector)
                    v.c.insert(v.c.end(), part.c.begin(), part.c.end());
                else
                    v.m.push_back(part);
            }
            Set(id, v);
            resultType_[id] = type;
            break;
        }
        case spv::OpSpecConstant:
        case spv::OpSpecConstantComposite:
        case spv::OpSpecConstantOp:
        case spv::OpSpecConstantTrue:
        case spv::OpSpecConstantFalse:
            Fail("specialisation constants are not supported");
        case spv::OpVariable: {
            need(4);
            const uint32_t type = w_[i + 1], id = w_[i + 2];
            CheckId(id);
            const Type& pointer = TypeOf(type);
            if (pointer.op != spv::OpTypePointer)
                Fail("variable of a non-pointer type");
            varStorage_[id] = w_[i + 3];
            varType_[id] = pointer.b;
            // Variables declared inside the function come through here as well. LayoutUniforms
            // sorts them out by storage class, and Instruction enters the local ones again with
            // their starting value.
            globals_.push_back(id);
            break;
        }
        case spv::OpFunction:
            need(5);
            ++functions;
            // The range begins after OpFunction itself, so ReadFunction starts at the first label
            // or at a parameter, which it refuses.
            if (w_[i + 2] == entryFunction_)
                functionStart = end;
            break;
        case spv::OpFunctionEnd:
            if (functionStart && !functionEnd)
                functionEnd = i;
            break;
        case spv::OpCapability:
        case spv::OpExtension:
        case spv::OpMemoryModel:
        case spv::OpExecutionMode:
        case spv::OpSource:
        case spv::OpSourceExtension:
        case spv::OpSourceContinued:
        case spv::OpString:
        case spv::OpLine:
        case spv::OpNoLine:
        case spv::OpModuleProcessed:
        // Calls in the function body meet this case first and are translated later by Instruction.
        case spv::OpExtInst:
            break;
        default:
            if (!functionStart || functionEnd)
                Fail(std::string("unexpected ") + spv::OpcodeString(op) + " outside a function");
            break;
        }
        i = end;
    }
    // The two positions double as flags: both lie past the header, so 0 can only mean that the
    // function was not found.
    if (!entryFunction_ || !functionStart || !functionEnd)
        Fail("no entry function");
    if (functions != 1)
        Fail("function calls are left after inlining");
    ReadFunction(functionStart, functionEnd);
}

// Records each block as a word range with its successors and leaves translation to TranslateBlock.
// Meanwhile line_ follows OpLine, so a refusal here can name a source line; it is cleared at the
// end because translation starts again from the top.
void Translator::ReadFunction(size_t start, size_t end)
{
    Block* current = nullptr;
    size_t i = start;
    while (i < end) {
        const uint32_t count = w_[i] >> 16;
        const auto op = spv::Op(w_[i] & 0xffff);
        if (count == 0 || i + count > end)
            Fail("malformed function");
        switch (op) {
        case spv::OpLabel:
            if (count < 2)
                Fail("malformed label");
            CheckId(w_[i + 1]);
            blocks_.push_back(Block{});
            // push_back may move the vector, so the pointer is taken anew for each block. It is
            // null between a terminator and the next label.
            current = &blocks_.back();
            current->label = w_[i + 1];
            current->first = i + count;
            blockIndex_[current->label] = blocks_.size() - 1;
            break;
        case spv::OpSelectionMerge:
            if (!current || count < 3)
                Fail("merge outside a block");
            current->merge = w_[i + 1];
            break;
        case spv::OpLoopMerge:
            Fail("a loop is left that the optimiser could not unroll");
        case spv::OpBranch:
        case spv::OpBranchConditional:
        case spv::OpSwitch:
        case spv::OpReturn:
        case spv::OpReturnValue:
        case spv::OpKill:
        case spv::OpUnreachable:
            if (!current)
                Fail("terminator outside a block");
            current->end = i;
            // A conditional branch lists its true target first. Return, discard and unreachable
            // leave succ empty, which ends the path there. A switch with only a default has one
            // target and so acts as a plain branch.
            if (op == spv::OpBranch && count >= 2)
                current->succ = {w_[i + 1]};
            else if (op == spv::OpBranchConditional && count >= 4)
                current->succ = {w_[i + 2], w_[i + 3]};
            else if (op == spv::OpSwitch && count == 3)
                current->succ = {w_[i + 2]};   // only a default: a construct to break out of
            else if (op == spv::OpSwitch)
                Fail("switch statements are not supported");
            else if (op == spv::OpBranch || op == spv::OpBranchConditional)
                Fail("malformed branch");
            current = nullptr;
            break;
        case spv::OpFunctionParameter:
            Fail("the entry function takes parameters");
        case spv::OpLine:
            if (count >= 3)
                line_ = int(w_[i + 2]);
            break;
        case spv::OpNoLine:
            break;
        default:
            if (!current)
                Fail("instruction outside a block");
            break;
        }
        i += count;
    }
    line_ = -1;
    // current is still set if the last block has no terminator.
    if (blocks_.empty() || current)
        Fail("malformed function body");
    // Done after the pass because a branch may name a block that appears later in the function.
    for (const Block& b : blocks_) {
        for (uint32_t s : b.succ) {
            if (!blockIndex_.count(s))
                Fail("branch to an unknown block");
            preds_[s].push_back(b.label);
        }
        if (b.merge)
            mergeOwner_[b.merge] = b.label;
    }
}

// --- code helpers ---------------------------------------------------------------

Reg Translator::RegOf(const Comp& c)
{
    Reg r;
    switch (c.file) {
    case File::Temp:
        r.file = File::Temp;
        r.temp = c.index;
        break;
    case File::Param:
        r.name = "c[" + std::to_string(c.index) + "]";
        referenced_.insert(int(c.index));
        // The declared array reaches only as far as the highest register read: a program that
        // reads just c[7] declares c[8].
        paramCount_ = std::max(paramCount_, int(c.index) + 1);
        break;
    case File::Input:
        r.name = inputNames_.at(c.index);
        break;
    case File::Named:
        r.name = namedRegs_.at(c.index);
        break;
    default:
        Fail("internal: no register for a constant");
    }
    return r;
}

// Equal components give the one-letter form, which scalar instructions require. Otherwise the last
// component is repeated up to four: {1, 0} gives .yxxx, while {0, 1, 2, 3} is the natural order
// and gives no text.
std::string SwizzleText(const std::vector<int>& comps)
{
    if (comps.empty())
        return "";
    bool same = std::all_of(comps.begin(), comps.end(), [&](int c) { return c == comps[0]; });
    if (same)
        return std::string(".") + kComp[comps[0]];
    std::string s = ".";
    for (size_t i = 0; i < 4; ++i)
        s += kComp[comps[std::min(i, comps.size() - 1)]];
    return s == ".xyzw" ? "" : s;
}

// A width of 2 gives .xy; a full register needs no mask.
std::string MaskText(int width)
{
    if (width >= 4)
        return "";
    return std::string(".") + std::string(kComp, size_t(width));
}

// Looks for a K register that holds the values already or has room for the missing ones, opens a
// new one if none fits, and returns its name with the swizzle that picks the values. With K0
// holding 1 and 2, a request for {2, 0.5} stores 0.5 as the third component and gives K0 with
// .yzzz.
std::string Translator::ConstName(const std::vector<float>& values, std::string* swizzle)
{
    std::vector<float> distinct;
    for (float v : values) {
        bool found = false;
        // Compared by bit pattern, so 0 and -0 stay apart and a NaN matches itself.
        for (float d : distinct)
            found = found || std::memcmp(&d, &v, 4) == 0;
        if (!found)
            distinct.push_back(v);
    }
    auto position = [&](size_t vec, float v) -> int {
        for (int i = 0; i < constUsed_[vec]; ++i)
            if (std::memcmp(&consts_[vec][i], &v, 4) == 0)
                return i;
        return -1;
    };
    size_t chosen = consts_.size();
    for (size_t vec = 0; vec < consts_.size() && chosen == consts_.size(); ++vec) {
        int missing = 0;
        for (float v : distinct)
            missing += position(vec, v) < 0;
        // The values have to share one register, because an operand can name only one.
        if (constUsed_[vec] + missing <= 4)
            chosen = vec;
    }
    if (chosen == consts_.size()) {
        consts_.push_back({0, 0, 0, 0});
        constUsed_.push_back(0);
    }
    for (float v : distinct)
        if (position(chosen, v) < 0)
            consts_[chosen][size_t(constUsed_[chosen]++)] = v;
    std::vector<int> comps;
    for (float v : values)
        comps.push_back(position(chosen, v));
    *swizzle = SwizzleText(comps);
    return "K" + std::to_string(chosen);
}

std::vector<Comp> Translator::TempComps(uint32_t t, int width) const
{
    std::vector<Comp> out(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i) {
        out[size_t(i)].file = File::Temp;
        out[size_t(i)].index = t;
        out[size_t(i)].c = uint8_t(i);
    }
    return out;
}

// Gathers components from different places in one new temporary, since an operand reads a single
// register under a single sign. {c[0].x, 1, c[1].y} takes three moves: the constant into .y, then
// .x from c[0] and .z from c[1]. A fresh register is used even if the components already sit
// together, which Sample relies on.
std::vector<Comp> Translator::Materialize(const std::vector<Comp>& comps)
{
    const uint32_t t = NewTemp();
    std::vector<bool> done(comps.size(), false);
    // Constants together, then one move per source register and sign.
    std::vector<float> constValues;
    std::string constMask;
    std::vector<size_t> constPositions;
    for (size_t i = 0; i < comps.size(); ++i) {
        if (comps[i].file == File::Const || comps[i].file == File::None) {
            // An undefined component is written as 0.
            float k = comps[i].file == File::Const ? comps[i].k : 0.0f;
            constValues.push_back(comps[i].neg ? -k : k);
            constPositions.push_back(i);
            done[i] = true;
        }
    }
    if (!constValues.empty()) {
        Ins ins;
        ins.op = "MOV";
        ins.dst.file = File::Temp;
        ins.dst.temp = t;
        // Positions matter for the swizzle: fill the others with the first.
        std::vector<float> full(4, constValues[0]);
        std::string mask = ".";
        for (size_t n = 0; n < constPositions.size(); ++n) {
            full[constPositions[n]] = constValues[n];
            mask += kComp[constPositions[n]];
        }
        full.resize(std::max<size_t>(comps.size(), 1));
        Src s;
        s.reg.name = ConstName(full, &s.swizzle);
        ins.mask = mask == ".xyzw" ? "" : mask;
        ins.src.push_back(s);
        code_.push_back(ins);
    }
    for (size_t i = 0; i < comps.size(); ++i) {
        if (done[i])
            continue;
        // Positions that this move does not write repeat component i of the list; the mask keeps
        // them from having an effect.
        std::vector<int> swz(comps.size(), comps[i].c);
        std::string mask = ".";
        for (size_t j = i; j < comps.size(); ++j) {
            if (done[j])
                continue;
            // The sign is part of the match because a minus applies to the whole operand.
            if (comps[j].file == comps[i].file && comps[j].index == comps[i].index && comps[j].neg == comps[i].neg) {
                swz[j] = comps[j].c;
                mask += kComp[j];
                done[j] = true;
            }
        }
        Ins ins;
        ins.op = "MOV";
        ins.dst.file = File::Temp;
        ins.dst.temp = t;
        ins.mask = mask == ".xyzw" ? "" : mask;
        Src s;
        s.reg = RegOf(comps[i]);
        s.neg = comps[i].neg;
        // Components past the value repeat the last one.
        s.swizzle = SwizzleText(swz);
        ins.src.push_back(s);
        code_.push_back(ins);
    }
    return TempComps(t, int(comps.size()));
}

// Turns components into one source operand. A scalar is repeated to the width and surplus
// components are dropped. Constants become a K register, and components that share a register and
// sign become a swizzle, so z and y of c[2] print as c[2].zyyy. Only a mixture costs instructions,
// through Materialize.
Src Translator::Operand(const std::vector<Comp>& in, int width)
{
    if (in.empty())
        Fail("internal: empty operand");
    std::vector<Comp> comps = in;
    if (comps.size() == 1 && width > 1)
        comps.assign(size_t(width), in[0]);
    if (int(comps.size()) > width)
        comps.resize(size_t(width));
    bool allConst = std::all_of(comps.begin(), comps.end(),
                                [](const Comp& c) { return c.file == File::Const || c.file == File::None; });
    Src s;
    if (allConst) {
        std::vector<float> values;
        for (const Comp& c : comps)
            values.push_back(c.file == File::Const ? (c.neg ? -c.k : c.k) : 0.0f);
        s.reg.name = ConstName(values, &s.swizzle);
        return s;
    }
    bool same = std::all_of(comps.begin(), comps.end(), [&](const Comp& c) {
        return c.file == comps[0].file && c.index == comps[0].index && c.neg == comps[0].neg;
    });
    // Appends moves to code_, so callers have to build their operands before they push the
    // instruction that reads them.
    if (!same)
        comps = Materialize(comps);
    std::vector<int> swz;
    for (const Comp& c : comps)
        swz.push_back(c.c);
    s.reg = RegOf(comps[0]);
    s.neg = comps[0].neg;
    s.swizzle = SwizzleText(swz);
    return s;
}

// Emits one instruction into a new temporary and returns its first width components. Operands are
// built first, because they may need moves that must come earlier in code_. srcWidth replaces the
// operand width when it is not 0.
std::vector<Comp> Translator::Emit(const char* op, int width, const std::vector<const std::vector<Comp>*>& srcs,
                                   int srcWidth)
{
    Ins ins;
    ins.op = op;
    for (const auto* s : srcs)
        ins.src.push_back(Operand(*s, srcWidth ? srcWidth : width));
    const uint32_t t = NewTemp();
    ins.dst.file = File::Temp;
    ins.dst.temp = t;
    ins.mask = MaskText(width);
    code_.push_back(ins);
    return TempComps(t, width);
}

// For instructions that take one scalar, such as RCP, RSQ, EX2 and LG2. A vector needs one
// instruction per component, and they share a temporary by writing one component each.
std::vector<Comp> Translator::EmitScalarEach(const char* op, const std::vector<Comp>& a)
{
    const uint32_t t = NewTemp();
    for (size_t i = 0; i < a.size(); ++i) {
        Ins ins;
        ins.op = op;
        ins.src.push_back(ScalarOperand(a[i]));
        ins.dst.file = File::Temp;
        ins.dst.temp = t;
        ins.mask = std::string(".") + kComp[i];
        code_.push_back(ins);
    }
    return TempComps(t, int(a.size()));
}

// The same for instructions with two scalar sources, which POW needs. A scalar on either side is
// repeated to the size of the other.
std::vector<Comp> Translator::EmitScalarEach2(const char* op, const std::vector<Comp>& a, const std::vector<Comp>& b)
{
    const size_t n = std::max(a.size(), b.size());
    auto A = Broadcast(a, n), B = Broadcast(b, n);
    const uint32_t t = NewTemp();
    for (size_t i = 0; i < n; ++i) {
        Ins ins;
        ins.op = op;
        ins.src.push_back(ScalarOperand(A[i]));
        ins.src.push_back(ScalarOperand(B[i]));
        ins.dst.file = File::Temp;
        ins.dst.temp = t;
        ins.mask = std::string(".") + kComp[i];
        code_.push_back(ins);
    }
    return TempComps(t, int(n));
}

// Only a scalar is widened. Other mismatches are refused, so callers can index the result up to
// width.
std::vector<Comp> Translator::Broadcast(const std::vector<Comp>& v, size_t width) const
{
    if (v.size() == width)
        return v;
    if (v.size() == 1)
        return std::vector<Comp>(width, v[0]);
    Fail("operand sizes differ");
}

std::vector<Comp> Translator::Negate(std::vector<Comp> v) const
{
    for (Comp& c : v) {
        if (c.file == File::Const)
            c.k = -c.k;
        else
            c.neg = !c.neg;
    }
    return v;
}

Comp Translator::Dot(const std::vector<Comp>& a, const std::vector<Comp>& b)
{
    const uint32_t t = NewTemp();
    DotInto(a, b, t, 0);
    return TempComps(t, 1)[0];
}

// One component of `temp` receives the dot product.
void Translator::DotInto(const std::vector<Comp>& a, const std::vector<Comp>& b, uint32_t temp, int component)
{
    const size_t n = std::max(a.size(), b.size());
    auto A = Broadcast(a, n), B = Broadcast(b, n);
    auto emit = [&](const char* op, std::vector<Src> src) {
        Ins ins;
        ins.op = op;
        ins.src = std::move(src);
        ins.dst.file = File::Temp;
        ins.dst.temp = temp;
        ins.mask = std::string(".") + kComp[component];
        code_.push_back(ins);
    };
    if (n == 4 || n == 3) {
        Src sa = Operand(A, int(n));
        Src sb = Operand(B, int(n));
        emit(n == 4 ? "DP4" : "DP3", {sa, sb});
        return;
    }
    // One or two components have no dot instruction and are built from MUL and MAD. For two, the
    // target first gets a0 * b0 and then a1 * b1 plus itself. The target component must not be
    // among the sources, as the MUL overwrites it before the MAD reads the rest; callers pass a
    // new temporary.
    Src a0 = ScalarOperand(A[0]), b0 = ScalarOperand(B[0]);
    emit("MUL", {a0, b0});
    Comp acc;
    acc.file = File::Temp;
    acc.index = temp;
    acc.c = uint8_t(component);
    for (size_t i = 1; i < n; ++i) {
        Src ai = ScalarOperand(A[i]), bi = ScalarOperand(B[i]), r = ScalarOperand(acc);
        emit("MAD", {ai, bi, r});
    }
}

std::vector<Comp> Translator::OneMinus(const std::vector<Comp>& x)
{
    std::vector<Comp> one(x.size(), Constant(1.0f));
    auto nx = Negate(x);
    return Emit("ADD", int(x.size()), {&one, &nx});
}

// Picks a where the condition is 1 and b where it is 0, per component. A wholly constant condition
// is decided here and emits nothing. In the fragment stage CMP takes its second operand where the
// first is below 0, hence the negated condition: 1 becomes -1 and selects A, while 0 becomes -0,
// which is not below 0, and selects B.
std::vector<Comp> Translator::Select(const std::vector<Comp>& condIn, const std::vector<Comp>& a,
                                     const std::vector<Comp>& b)
{
    const size_t n = std::max(a.size(), b.size());
    auto cond = Broadcast(condIn, n);
    auto A = Broadcast(a, n), B = Broadcast(b, n);
    bool constCond = std::all_of(cond.begin(), cond.end(), [](const Comp& c) { return c.file == File::Const; });
    if (constCond) {
        std::vector<Comp> out;
        for (size_t i = 0; i < n; ++i)
            out.push_back((cond[i].neg ? -cond[i].k : cond[i].k) != 0.0f ? A[i] : B[i]);
        return out;
    }
    if (stage_ == Stage::Fragment) {
        auto nc = Negate(cond);
        return Emit("CMP", int(n), {&nc, &A, &B});
    }
    // No CMP in vertex programs: a * c + b * (1 - c) is exact for c in {0, 1},
    // and each arm is first held to finite values, so an infinity or NaN in the
    // arm not taken (a guarded 1 / x) is multiplied by 0 as a finite number.
    auto fa = Finite(A), fb = Finite(B);
    auto nc = OneMinus(cond);
    auto t = Emit("MUL", int(n), {&fb, &nc});
    return Emit("MAD", int(n), {&fa, &cond, &t});
}

std::vector<Comp> Translator::Finite(const std::vector<Comp>& x)
{
    // Constants need no clamp: FloatText prints infinities and NaN as finite numbers.
    if (std::all_of(x.begin(), x.end(), [](const Comp& c) { return c.file == File::Const; }))
        return x;
    const int n = int(x.size());
    std::vector<Comp> lo(x.size(), Constant(-1.0e38f)), hi(x.size(), Constant(1.0e38f));
    auto m = Emit("MAX", n, {&x, &lo});
    return Emit("MIN", n, {&m, &hi});
}

// Goes through composites member by member and selects scalars and vectors with Select. The first
// store to a variable inside a condition costs no select: its old value is undefined, so the new
// value is simply taken.
Val Translator::SelectVal(const Comp& cond, const Val& a, const Val& b)
{
    Val out;
    if (!a.c.empty()) {
        bool bDefined = std::all_of(b.c.begin(), b.c.end(), [](const Comp& c) { return c.file != File::None; });
        bool aDefined = std::all_of(a.c.begin(), a.c.end(), [](const Comp& c) { return c.file != File::None; });
        if (!bDefined || b.c.size() != a.c.size())
            return a;
        if (!aDefined)
            return b;
        out.c = Select({cond}, a.c, b.c);
        return out;
    }
    out.sampler = a.sampler;
    for (size_t i = 0; i < a.m.size(); ++i)
        out.m.push_back(i < b.m.size() ? SelectVal(cond, a.m[i], b.m[i]) : a.m[i]);
    return out;
}

std::vector<Comp> Translator::Clamp(const std::vector<Comp>& x, const std::vector<Comp>& lo,
                                    const std::vector<Comp>& hi)
{
    const size_t n = x.size();
    auto L = Broadcast(lo, n), H = Broadcast(hi, n);
    auto isK = [](const std::vector<Comp>& v, float k) {
        return std::all_of(v.begin(), v.end(),
                           [&](const Comp& c) { return c.file == File::Const && (c.neg ? -c.k : c.k) == k; });
    };
    // MOV_SAT does the clamp to [0, 1] in one instruction, but only fragment programs have it.
    // Other bounds, and the vertex stage, take MAX and then MIN.
    if (stage_ == Stage::Fragment && isK(L, 0.0f) && isK(H, 1.0f))
        return Emit("MOV_SAT", int(n), {&x});
    auto m = Emit("MAX", int(n), {&x, &L});
    return Emit("MIN", int(n), {&m, &H});
}

std::vector<Comp> Translator::Trunc(const std::vector<Comp>& x)
{
    const int n = int(x.size());
    auto a = Emit("ABS", n, {&x});
    auto f = Emit("FLR", n, {&a});
    if (stage_ == Stage::Fragment) {
        auto nf = Negate(f);
        return Emit("CMP", n, {&x, &nf, &f});
    }
    std::vector<Comp> zero(size_t(n), Constant(0.0f));
    auto s = Emit("SLT", n, {&x, &zero});
    auto fs = Emit("MUL", n, {&f, &s});
    std::vector<Comp> m2(size_t(n), Constant(-2.0f));
    return Emit("MAD", n, {&fs, &m2, &f});
}

// Constants are inverted here and cost no instruction. A register needs one RCP per component.
std::vector<Comp> Translator::Reciprocal(const std::vector<Comp>& x)
{
    bool allConst = std::all_of(x.begin(), x.end(), [](const Comp& c) { return c.file == File::Const; });
    if (allConst) {
        std::vector<Comp> out;
        for (const Comp& c : x)
            out.push_back(Constant(1.0f / (c.neg ? -c.k : c.k)));
        return out;
    }
    return EmitScalarEach("RCP", x);
}

// Sine or cosine. The fragment stage has SIN and COS; the vertex stage has
// neither, so the angle is reduced to [-pi, pi) and a series evaluated.
std::vector<Comp> Translator::Sine(const std::vector<Comp>& x, bool cosine)
{
    if (stage_ == Stage::Fragment)
        return EmitScalarEach(cosine ? "COS" : "SIN", x);
    const int n = int(x.size());
    const float twoPi = 6.28318530717958647692f;
    std::vector<Comp> scale(size_t(n), Constant(1.0f / twoPi));
    // The angle is counted in turns so that FRC can drop whole periods. The half turn added here
    // is taken off again by the - pi below, and the further quarter turn for the cosine uses cos x
    // = sin(x + pi / 2). For cos 0 the fraction is 0.75, a is 0.75 * 2 pi - pi = pi / 2, and its
    // sine is 1.
    std::vector<Comp> offset(size_t(n), Constant(cosine ? 0.75f : 0.5f));
    auto turns = Emit("MAD", n, {&x, &scale, &offset});
    auto f = Emit("FRC", n, {&turns});
    std::vector<Comp> twoPiK(size_t(n), Constant(twoPi)), minusPi(size_t(n), Constant(-3.14159265358979323846f));
    auto a = Emit("MAD", n, {&f, &twoPiK, &minusPi});
    auto a2 = Emit("MUL", n, {&a, &a});
    // sin a = a (1 - a^2/3! + a^4/5! - ...), to the 15th power.
    const float coefficients[] = {-1.0f / 1307674368000.0f, 1.0f / 6227020800.0f, -1.0f / 39916800.0f,
                                  1.0f / 362880.0f,         -1.0f / 5040.0f,      1.0f / 120.0f,
                                  -1.0f / 6.0f,             1.0f};
    // Evaluates the polynomial in a^2 from its highest term: each MAD multiplies by a^2 and adds
    // the next coefficient, so eight coefficients take seven MADs. The last MUL supplies the odd
    // factor a.
    std::vector<Comp> p(size_t(n), Constant(coefficients[0]));
    for (size_t i = 1; i < sizeof coefficients / sizeof coefficients[0]; ++i) {
        std::vector<Comp> k(size_t(n), Constant(coefficients[i]));
        p = Emit("MAD", n, {&p, &a2, &k});
    }
    return Emit("MUL", n, {&p, &a});
}

// Gives 1 for true and 0 for false, the form that predicates and logical operations count on. SLT
// and SGE are enough: greater-than swaps the operands, equality is the product of a >= b and b >=
// a, and inequality is the sum of a < b and b < a, of which at most one is 1. Integers and
// booleans are carried as floats and compare the same way.
std::vector<Comp> Translator::Compare(spv::Op op, const std::vector<Comp>& a, const std::vector<Comp>& b)
{
    const size_t n = std::max(a.size(), b.size());
    auto A = Broadcast(a, n), B = Broadcast(b, n);
    const int width = int(n);
    switch (op) {
    case spv::OpFOrdLessThan:
    case spv::OpFUnordLessThan:
    case spv::OpSLessThan:
    case spv::OpULessThan:
        return Emit("SLT", width, {&A, &B});
    case spv::OpFOrdGreaterThan:
    case spv::OpFUnordGreaterThan:
    case spv::OpSGreaterThan:
    case spv::OpUGreaterThan:
        return Emit("SLT", width, {&B, &A});
    case spv::OpFOrdLessThanEqual:
    case spv::OpFUnordLessThanEqual:
    case spv::OpSLessThanEqual:
    case spv::OpULessThanEqual:
        return Emit("SGE", width, {&B, &A});
    case spv::OpFOrdGreaterThanEqual:
    case spv::OpFUnordGreaterThanEqual:
    case spv::OpSGreaterThanEqual:
    case spv::OpUGreaterThanEqual:
        return Emit("SGE", width, {&A, &B});
    case spv::OpFOrdEqual:
    case spv::OpFUnordEqual:
    case spv::OpIEqual:
    case spv::OpLogicalEqual: {
        auto ge = Emit("SGE", width, {&A, &B});
        auto le = Emit("SGE", width, {&B, &A});
        return Emit("MUL", width, {&ge, &le});
    }
    case spv::OpFOrdNotEqual:
    case spv::OpFUnordNotEqual:
    case spv::OpINotEqual:
    case spv::OpLogicalNotEqual: {
        auto lt = Emit("SLT", width, {&A, &B});
        auto gt = Emit("SLT", width, {&B, &A});
        return Emit("ADD", width, {&lt, &gt});
    }
    default:
        Fail("internal: not a comparison");
    }
}

// --- uniforms, inputs and outputs -----------------------------------------------

int Translator::RegCount(uint32_t type, bool rowMajor) const
{
    // Scalars and vectors take a whole register each and are not packed. A matrix takes one
    // register per row if row-major and one per column otherwise, so 4 columns of 3 rows take 3 or
    // 4. Arrays and structs add up their parts.
    const Type& t = TypeOf(type);
    switch (t.op) {
    case spv::OpTypeFloat:
    case spv::OpTypeInt:
    case spv::OpTypeBool:
    case spv::OpTypeVector:
        return 1;
    case spv::OpTypeMatrix:
        return rowMajor ? Width(t.a) : int(t.b);
    case spv::OpTypeArray:
        return int(t.b) * RegCount(t.a, rowMajor);
    case spv::OpTypeStruct: {
        int n = 0;
        for (size_t i = 0; i < t.members.size(); ++i) {
            auto it = memberDecorations_.find({type, uint32_t(i)});
            bool rm = it != memberDecorations_.end() && it->second.rowMajor;
            n += RegCount(t.members[i], rm);
            // Tested while adding, so the sum stays far below the limit of int.
            if (n > 65536)
                Fail("uniform too large");
        }
        return n;
    }
    default:
        Fail(std::string("uniforms of type ") + spv::OpcodeString(t.op) + " are not supported");
    }
}

// Names the registers of a uniform without emitting code. It has to walk the type in the same
// order and with the same counts as RegCount, or a member would be read from registers other than
// those LayoutUniforms reserved and UniformVars reports.
Val Translator::UniformValue(uint32_t type, int reg, bool rowMajor)
{
    const Type& t = TypeOf(type);
    Val v;
    auto comp = [&](int r, int c) {
        Comp x;
        x.file = File::Param;
        x.index = uint32_t(r);
        x.c = uint8_t(c);
        return x;
    };
    switch (t.op) {
    case spv::OpTypeFloat:
    case spv::OpTypeInt:
    case spv::OpTypeBool:
        v.c.push_back(comp(reg, 0));
        break;
    case spv::OpTypeVector:
        for (uint32_t i = 0; i < t.b; ++i)
            v.c.push_back(comp(reg, int(i)));
        break;
    case spv::OpTypeMatrix: {
        const int rows = Width(t.a);
        for (uint32_t col = 0; col < t.b; ++col) {
            Val column;
            // The value is a list of columns in both layouts. Row-major keeps element (row, col)
            // in component col of register reg + row; otherwise it is component row of register
            // reg + col.
            for (int row = 0; row < rows; ++row)
                column.c.push_back(rowMajor ? comp(reg + row, int(col)) : comp(reg + int(col), row));
            v.m.push_back(column);
        }
        break;
    }
    case spv::OpTypeArray: {
        const int stride = RegCount(t.a, rowMajor);
        for (uint32_t i = 0; i < t.b; ++i)
            v.m.push_back(UniformValue(t.a, reg + int(i) * stride, rowMajor));
        break;
    }
    case spv::OpTypeStruct: {
        int at = reg;
        for (size_t i = 0; i < t.members.size(); ++i) {
            auto it = memberDecorations_.find({type, uint32_t(i)});
            bool rm = it != memberDecorations_.end() && it->second.rowMajor;
            v.m.push_back(UniformValue(t.members[i], at, rm));
            at += RegCount(t.members[i], rm);
        }
        break;
    }
    default:
        Fail("unsupported uniform type");
    }
    return v;
}

// Accepts the prefix followed by digits alone: TEXCOORD3 gives 3, while TEXCOORD and TEXCOORD3X
// are refused and leave *n as it was. Testing value before each further digit keeps the result at
// or below 10000009, so int cannot overflow.
bool ParseNumberAfter(const std::string& s, const std::string& prefix, int* n)
{
    if (s.size() <= prefix.size() || s.compare(0, prefix.size(), prefix) != 0)
        return false;
    int value = 0;
    for (size_t i = prefix.size(); i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9' || value > 1000000)
            return false;
        value = value * 10 + (s[i] - '0');
    }
    *n = value;
    return true;
}

// Changes ASCII letters only, whatever the locale, so that semantics match without regard to case.
std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

// Works in two rounds: members whose semantic names a register claim it first, then the remaining
// members that the code reaches fill the gaps. Samplers are handled the same way with texture
// units. The blocks from Scan must be ready, since use is read off the function's code.
void Translator::LayoutUniforms()
{
    for (uint32_t var : globals_) {
        const uint32_t storage = varStorage_[var];
        const uint32_t type = varType_[var];
        if (storage == spv::StorageClassUniform && TypeOf(type).op == spv::OpTypeStruct && decorations_[type].block) {
            if (uniformBlock_)
                Fail("more than one uniform block");
            uniformBlock_ = var;
            uniformStruct_ = type;
        } else if (storage == spv::StorageClassUniformConstant) {
            const Type& t = TypeOf(type);
            if (t.op != spv::OpTypeSampledImage)
                Fail("only combined samplers are supported");
            const Type& image = TypeOf(t.a);
            Sampler s;
            s.var = var;
            s.name = names_.count(var) ? names_[var] : "sampler" + std::to_string(var);
            switch (image.a) {
            case spv::Dim1D: s.type = "sampler1D"; s.target = "1D"; break;
            case spv::Dim2D: s.type = "sampler2D"; s.target = "2D"; break;
            case spv::Dim3D: s.type = "sampler3D"; s.target = "3D"; break;
            case spv::DimCube: s.type = "samplerCUBE"; s.target = "CUBE"; break;
            case spv::DimRect: s.type = "samplerRECT"; s.target = "RECT"; break;
            default: Fail("unsupported sampler dimension");
            }
            int unit = -1;
            if (ParseNumberAfter(Upper(decorations_[var].semantic), "TEXUNIT", &unit)) {
                if (unit > 15)
                    Fail("texture unit " + std::to_string(unit) + " out of range");
                s.unit = unit;
                s.bound = true;
            }
            samplers_.push_back(s);
        }
    }
    if (uniformBlock_) {
        const Type& t = TypeOf(uniformStruct_);
        std::vector<bool> used;
        // Registers past the end of used are free, so the vector grows only as far as a claim
        // reaches. Two bound members may claim the same register without a refusal.
        auto mark = [&](int reg, int count) {
            if (int(used.size()) < reg + count)
                used.resize(size_t(reg + count), false);
            for (int r = reg; r < reg + count; ++r)
                used[size_t(r)] = true;
        };
        for (size_t i = 0; i < t.members.size(); ++i) {
            UniformMember m;
            m.index = uint32_t(i);
            m.type = t.members[i];
            auto names = memberNames_.find({uniformStruct_, uint32_t(i)});
            m.name = names != memberNames_.end() ? names->second : "u" + std::to_string(i);
            auto it = memberDecorations_.find({uniformStruct_, uint32_t(i)});
            m.rowMajor = it != memberDecorations_.end() && it->second.rowMajor;
            m.count = RegCount(m.type, m.rowMajor);
            int reg = -1;
            if (it != memberDecorations_.end() && ParseNumberAfter(Upper(it->second.semantic), "C", &reg)) {
                // The whole run has to fit: a member of 4 registers bound to c6 needs a limit of
                // at least 10.
                if (reg + m.count > limits_.maxLocalParams)
                    Fail("register c" + std::to_string(reg) + " of '" + m.name + "' is at or above MaxLocalParams (" +
                         std::to_string(limits_.maxLocalParams) + ")");
                m.reg = reg;
                m.bound = true;
                mark(reg, m.count);
            }
            members_.push_back(m);
        }
        // Members the code reaches: the first index of an access chain on
        // the block.
        std::set<uint32_t> reached;
        for (const Block& b : blocks_) {
            for (size_t i = b.first; i < b.end;) {
                const uint32_t count = w_[i] >> 16;
                const uint32_t op = w_[i] & 0xffff;
                if ((op == spv::OpAccessChain || op == spv::OpInBoundsAccessChain) && count >= 5 &&
                    w_[i + 3] == uniformBlock_) {
                    // The words are opcode, type, result, base and then the indices, so this is
                    // the index of the block member.
                    const uint32_t index = w_[i + 4];
                    CheckId(index);
                    if (!has_[index] || values_[index].c.size() != 1 || values_[index].c[0].file != File::Const)
                        Fail("uniform member chosen at run time");
                    reached.insert(uint32_t(values_[index].c[0].k));
                }
                i += count;
            }
        }
        // Unbound members the code reaches take the lowest free registers, in
        // declaration order; the others get none.
        for (UniformMember& m : members_) {
            if (m.bound || !reached.count(m.index))
                continue;
            int reg = 0;
            // First fit for a run of m.count registers. With c0 and c2 taken, a member of two
            // registers goes to c3 and a member of one goes to c1. The search ends because
            // registers past the end of used are free.
            for (;; ++reg) {
                bool free = true;
                for (int r = reg; r < reg + m.count && free; ++r)
                    free = r >= int(used.size()) || !used[size_t(r)];
                if (free)
                    break;
            }
            if (reg + m.count > limits_.maxLocalParams)
                Fail("no registers left below MaxLocalParams for '" + m.name + "'");
            m.reg = reg;
            mark(reg, m.count);
        }
    }
    // Referenced samplers, in declaration order, take the units no binding names.
    for (const Block& b : blocks_) {
        for (size_t i = b.first; i < b.end;) {
            const uint32_t count = w_[i] >> 16;
            // A sampler is in use when a load names its variable; w_[i + 3] is the pointer
            // operand.
            if ((w_[i] & 0xffff) == spv::OpLoad && count >= 4)
                for (Sampler& s : samplers_)
                    s.referenced = s.referenced || s.var == w_[i + 3];
            i += count;
        }
    }
    std::set<int> taken;
    for (const Sampler& s : samplers_)
        if (s.bound)
            taken.insert(s.unit);
    int next = 0;
    for (Sampler& s : samplers_) {
        if (s.bound || !s.referenced)
            continue;
        // With unit 0 claimed by a semantic, the first two samplers without one get units 1 and 2.
        while (taken.count(next))
            ++next;
        s.unit = next++;
        if (s.unit > 15)
            Fail("more than 16 samplers");
    }
}

// Maps each variable of the entry point to a fixed program register by its semantic and prepares
// the report line of each input. An input gets a ready value in variables_, so loading it emits
// nothing. An output starts undefined and collects stores until WriteOutputs.
void Translator::LayoutInterface()
{
    int inputIndex = 0;
    for (uint32_t var : interface_) {
        if (!varStorage_.count(var))
            Fail("interface id is not a variable");
        const uint32_t storage = varStorage_[var];
        const uint32_t type = varType_[var];
        const Decorations& d = decorations_[var];
        std::string semantic = Upper(d.semantic);
        const std::string name = names_.count(var) ? names_[var] : "v" + std::to_string(var);
        int n = 0;
        if (storage == spv::StorageClassInput) {
            std::string reg, resource;
            if (stage_ == Stage::Vertex) {
                if (ParseNumberAfter(semantic, "ATTR", &n) && n < 16) {
                    reg = "vertex.attrib[" + std::to_string(n) + "]";
                    resource = "ATTR" + std::to_string(n);
                } else {
                    Fail("vertex input '" + name + "' needs an ATTRn semantic (has '" + d.semantic + "')");
                }
            } else {
                if (semantic == "COLOR" || semantic == "COLOR0") {
                    reg = "fragment.color.primary";
                    resource = "COL0";
                } else if (semantic == "COLOR1") {
                    reg = "fragment.color.secondary";
                    resource = "COL1";
                } else if (ParseNumberAfter(semantic, "TEXCOORD", &n) && n < 8) {
                    reg = "fragment.texcoord[" + std::to_string(n) + "]";
                    resource = "TEX" + std::to_string(n);
                } else if (semantic == "TEXCOORD") {
                    reg = "fragment.texcoord[0]";
                    resource = "TEX0";
                } else if (semantic == "FOG" || semantic == "FOGC") {
                    reg = "fragment.fogcoord";
                    resource = "FOGC";
                } else if (semantic == "VPOS" || semantic == "WPOS" || d.builtIn == spv::BuiltInFragCoord) {
                    reg = "fragment.position";
                    resource = "WPOS";
                } else {
                    Fail("fragment input '" + name + "' has an unsupported semantic '" + d.semantic + "'");
                }
            }
            const int width = Width(type);
            if (width == 0)
                Fail("input '" + name + "' is not a scalar or vector");
            // Position of the register name in inputNames_, where RegOf looks it up.
            const uint32_t slot = uint32_t(inputNames_.size());
            inputNames_.push_back(reg);
            Val v;
            for (int i = 0; i < width; ++i) {
                Comp c;
                c.file = File::Input;
                c.index = slot;
                c.c = uint8_t(i);
                v.c.push_back(c);
            }
            variables_[var] = v;
            vinVars_.push_back("#var " + VarType(type, false) + " " + name + " : $vin." +
                               (d.semantic.empty() ? semantic : Upper(d.semantic)) + " : " + resource + " : " +
                               std::to_string(inputIndex++) + " : 1");
        } else if (storage == spv::StorageClassOutput) {
            Output o;
            o.var = var;
            o.semantic = semantic;
            o.width = Width(type);
            if (o.width == 0)
                Fail("output '" + name + "' is not a scalar or vector");
            if (stage_ == Stage::Vertex) {
                // Either the semantic or the built-in decoration is enough to make an output the
                // position.
                if (semantic == "POSITION" || semantic == "POSITION0" || semantic == "SV_POSITION" ||
                    d.builtIn == spv::BuiltInPosition) {
                    o.result = "result.position";
                    o.resource = "HPOS";
                    o.position = true;
                } else if (semantic == "COLOR" || semantic == "COLOR0") {
                    o.result = "result.color.primary";
                    o.resource = "COL0";
                } else if (semantic == "COLOR1") {
                    o.result = "result.color.secondary";
                    o.resource = "COL1";
                } else if (ParseNumberAfter(semantic, "TEXCOORD", &n) && n < 8) {
                    o.result = "result.texcoord[" + std::to_string(n) + "]";
                    o.resource = "TEX" + std::to_string(n);
                } else if (semantic == "FOG" || semantic == "FOGC") {
                    o.result = "result.fogcoord";
                    o.resource = "FOGC";
                    // Only the first component carries the value, so WriteOutputs writes .x alone.
                    o.scalarX = true;
                } else if (semantic == "PSIZE" || semantic == "PSIZE0") {
                    o.result = "result.pointsize";
                    o.resource = "PSIZ";
                    o.scalarX = true;
                } else {
                    Fail("vertex output '" + name + "' has an unsupported semantic '" + d.semantic + "'");
                }
            } else {
                if (semantic == "COLOR" || semantic == "COLOR0" || semantic == "SV_TARGET" || semantic == "SV_TARGET0") {
                    o.result = "result.color";
                    o.resource = "COL";
                } else if (ParseNumberAfter(semantic, "COLOR", &n) || ParseNumberAfter(semantic, "SV_TARGET", &n)) {
                    // Target 0 was taken by the branch above and goes to plain result.color. A
                    // higher number needs an indexed result and has to be below the draw buffer
                    // limit.
                    if (n >= limits_.maxDrawBuffers)
                        Fail("output '" + name + "' needs more than MaxDrawBuffers (" +
                             std::to_string(limits_.maxDrawBuffers) + ") draw buffers");
                    o.result = "result.color[" + std::to_string(n) + "]";
                    o.resource = "COL" + std::to_string(n);
                    // Makes Text add the ARB_draw_buffers option, which the indexed result.color
                    // names depend on.
                    drawBuffers_ = true;
                } else if (semantic == "DEPTH" || semantic == "DEPTH0" || d.builtIn == spv::BuiltInFragDepth) {
                    o.result = "result.depth";
                    o.resource = "DEPR";
                    o.depth = true;
                } else {
                    Fail("fragment output '" + name + "' has an unsupported semantic '" + d.semantic + "'");
                }
            }
            o.value = Undefined(type);
            outputs_.push_back(o);
            variables_[var] = o.value;
        } else {
            Fail("unsupported interface variable '" + name + "'");
        }
        (void)n;
    }
}

// --- pointers ---------------------------------------------------------------------

Val Navigate(const Val& v, uint32_t k, bool* ok)
{
    // Goes one level down: to a member of a composite or to a single component of a vector. If k
    // is out of range, *ok is cleared and v comes back unchanged. *ok is not set to true here, so
    // the caller has to do that first.
    if (!v.m.empty()) {
        if (k >= v.m.size()) {
            *ok = false;
            return v;
        }
        return v.m[k];
    }
    if (k >= v.c.size()) {
        *ok = false;
        return v;
    }
    Val out;
    out.c.push_back(v.c[k]);
    return out;
}

// Element `index` of a uniform array through the address register: the
// element's registers are read relative to A0.x.
Val Translator::DynamicElement(const Val& element0, int stride, const Comp& index)
{
    if (stage_ != Stage::Vertex)
        Fail("run-time array indices are not supported in the fragment stage");
    std::vector<Comp> idx{index};
    // The address counts registers and not elements. For index 2 into an array of matrices with 4
    // registers each, A0.x is 8; if element 0 sits in c[5] to c[8], the code reads c[A0.x + 5]
    // onward, which is c[13] to c[16].
    if (stride != 1) {
        std::vector<Comp> s{Constant(float(stride))};
        idx = Emit("MUL", 1, {&idx, &s});
    }
    Ins arl;
    arl.op = "ARL";
    arl.dst.name = "A0";
    arl.mask = ".x";
    arl.src.push_back(ScalarOperand(idx[0]));
    code_.push_back(arl);
    address_ = true;
    std::map<uint32_t, uint32_t> moved;   // register -> temp
    std::function<Val(const Val&)> remap = [&](const Val& v) {
        Val out;
        for (const Comp& c : v.c) {
            if (c.file != File::Param)
                Fail("internal: dynamic index outside uniforms");
            // Each register is copied once, however many of its components are used. The copy also
            // keeps the value valid after a later ARL changes A0.x.
            auto it = moved.find(c.index);
            if (it == moved.end()) {
                const uint32_t t = NewTemp();
                Ins mov;
                mov.op = "MOV";
                mov.dst.file = File::Temp;
                mov.dst.temp = t;
                Src s;
                s.reg.name = c.index ? "c[A0.x + " + std::to_string(c.index) + "]" : "c[A0.x]";
                mov.src.push_back(s);
                code_.push_back(mov);
                it = moved.emplace(c.index, t).first;
            }
            Comp x;
            x.file = File::Temp;
            x.index = it->second;
            x.c = c.c;
            out.c.push_back(x);
        }
        for (const Val& m : v.m)
            out.m.push_back(remap(m));
        return out;
    };
    return remap(element0);
}

// Resolves a pointer to a value. A sampler gives the id of its variable, a uniform gives names of
// c[] registers, and other variables give what was last stored. Code is emitted only for a
// run-time index.
Val Translator::LoadPointer(uint32_t pointer)
{
    // The id is either a variable itself or an access chain recorded in pointers_.
    Ptr p;
    if (varStorage_.count(pointer))
        p.var = pointer;
    else if (pointers_.count(pointer))
        p = pointers_[pointer];
    else
        Fail("load through an unknown pointer");
    const uint32_t storage = varStorage_[p.var];
    if (storage == spv::StorageClassUniformConstant) {
        if (!p.path.empty())
            Fail("sampler arrays are not supported");
        Val v;
        v.sampler = p.var;
        return v;
    }
    if (storage == spv::StorageClassUniform) {
        // The first step selects the member of the block and must be a constant, because members
        // have their own types and registers.
        if (p.var != uniformBlock_ || p.path.empty() || p.path[0].dynamic || p.path[0].k >= members_.size())
            Fail("unsupported uniform access");
        const UniformMember& m = members_[p.path[0].k];
        if (m.reg < 0)
            Fail("internal: uniform '" + m.name + "' has no register");
        // Starts with the whole member and narrows it step by step. type follows along, so that
        // the stride is known when a run-time index turns up.
        Val v = UniformValue(m.type, m.reg, m.rowMajor);
        uint32_t type = m.type;
        for (size_t i = 1; i < p.path.size(); ++i) {
            const Type& t = TypeOf(type);
            if (p.path[i].dynamic) {
                if (t.op != spv::OpTypeArray)
                    Fail("run-time indices are supported only into uniform arrays");
                if (v.m.empty())
                    Fail("empty uniform array");
                const int stride = RegCount(t.a, m.rowMajor);
                // Every element may be read.
                for (int r = m.reg; r < m.reg + m.count; ++r) {
                    referenced_.insert(r);
                    memberReads_[p.path[0].k].insert(r);
                }
                paramCount_ = std::max(paramCount_, m.reg + m.count);
                // The result consists of temporaries, so another run-time index further along the
                // path is refused by DynamicElement, which accepts uniform registers only.
                v = DynamicElement(v.m[0], stride, p.path[i].index);
            } else {
                bool ok = true;
                v = Navigate(v, p.path[i].k, &ok);
                if (!ok)
                    Fail("uniform index out of range");
            }
            // A scalar has no inner type, so type becomes 0. That is fine after the last step and
            // refused if a step follows.
            type = t.op == spv::OpTypeStruct ? (p.path[i].k < t.members.size() ? t.members[p.path[i].k] : 0) : t.a;
            if (type == 0 && i + 1 < p.path.size())
                Fail("uniform index out of range");
        }
        // Notes which registers are read through this member. Members may share registers, so the
        // report needs the reads per member and not only per register.
        std::function<void(const Val&)> note = [&](const Val& x) {
            for (const Comp& c : x.c)
                if (c.file == File::Param)
                    memberReads_[p.path[0].k].insert(int(c.index));
            for (const Val& child : x.m)
                note(child);
        };
        note(v);
        return v;
    }
    if (!variables_.count(p.var))
        Fail("load from an unsupported variable");
    Val v = variables_[p.var];
    for (const PathStep& s : p.path) {
        if (s.dynamic)
            Fail("run-time indices are supported only into uniform arrays");
        bool ok = true;
        v = Navigate(v, s.k, &ok);
        if (!ok)
            Fail("index out of range");
    }
    return v;
}

// An unconditional store emits nothing: it replaces the components held for the variable, and
// later loads see the new ones. Under a predicate the value is merged with the old one, so that
// the variable is right whichever way the branch went.
void Translator::StorePointer(uint32_t pointer, const Val& value)
{
    Ptr p;
    if (varStorage_.count(pointer))
        p.var = pointer;
    else if (pointers_.count(pointer))
        p = pointers_[pointer];
    else
        Fail("store through an unknown pointer");
    const uint32_t storage = varStorage_[p.var];
    if (storage != spv::StorageClassOutput && storage != spv::StorageClassFunction &&
        storage != spv::StorageClassPrivate)
        Fail("store to a read-only variable");
    // A variable that has no entry yet starts out undefined, so that the walk below has a value of
    // the right shape to write into.
    if (!variables_.count(p.var))
        variables_[p.var] = Undefined(varType_[p.var]);
    Val* target = &variables_[p.var];
    for (const PathStep& s : p.path) {
        if (s.dynamic)
            Fail("run-time indices are supported only into uniform arrays");
        if (!target->m.empty()) {
            if (s.k >= target->m.size())
                Fail("index out of range");
            target = &target->m[s.k];
        } else {
            if (s.k >= target->c.size())
                Fail("index out of range");
            // A single component is not a Val of its own, so it is wrapped for the merge and
            // written back. The rest of the vector stays untouched and needs no code.
            Val old;
            old.c.push_back(target->c[s.k]);
            Val stored = current_.always ? value : SelectVal(current_.cond, value, old);
            if (stored.c.size() != 1)
                Fail("component store of a vector");
            target->c[s.k] = stored.c[0];
            return;
        }
    }
    *target = current_.always ? value : SelectVal(current_.cond, value, *target);
}

// --- control flow -------------------------------------------------------------

Comp Translator::And(const Edge& p, const Comp& c, bool negate)
{
    // Both factors are 0 or 1, so the product is 1 only if both hold. With negate the condition
    // becomes 1 - c first. If the predicate is certain, the condition alone is the answer and no
    // MUL is emitted.
    std::vector<Comp> cond{c};
    if (negate)
        cond = OneMinus(cond);
    if (p.always)
        return cond[0];
    std::vector<Comp> pc{p.cond};
    return Emit("MUL", 1, {&pc, &cond})[0];
}

// Gives the predicate of going from one block to another: the block's own predicate and, for a
// two-way branch, the condition or its inverse. A constant condition emits nothing; the edge taken
// keeps the block's predicate and the other becomes constant 0. The source block must be
// translated already, since pred_ and condOf_ are read.
Edge Translator::EdgeOf(uint32_t from, uint32_t to)
{
    auto it = edges_.find({from, to});
    if (it != edges_.end())
        return it->second;
    const Block& b = blocks_[blockIndex_[from]];
    Edge e = pred_[from];
    // A branch whose two targets are the same block does not depend on its condition.
    if (b.succ.size() == 2 && b.succ[0] != b.succ[1]) {
        const Val& c = Get(condOf_[from]);
        if (c.c.size() != 1)
            Fail("branch condition is not a scalar");
        const Comp cond = c.c[0];
        const bool taken = to == b.succ[0];
        if (cond.file == File::Const) {
            const bool value = cond.k != 0.0f;
            if (value != taken) {
                e.always = false;
                e.cond = Constant(0.0f);
            }
        } else {
            e.cond = And(e, cond, !taken);
            e.always = false;
        }
    }
    // The code is emitted at the first request. The program is straight-line, so the result stays
    // available for later requests.
    edges_[{from, to}] = e;
    return e;
}

// Whether a path from the selection header leaves its construct other than
// through its merge block (a break to an outer construct).
bool Translator::LeavesEarly(uint32_t header, uint32_t merge)
{
    // Visits the blocks that can be reached from the header without passing the merge block. A
    // return counts as leaving. A discard does not: KIL drops the fragment, so what the remaining
    // code computes for it is never seen.
    std::set<uint32_t> inside{header};
    std::vector<uint32_t> work{header};
    while (!work.empty()) {
        const uint32_t label = work.back();
        work.pop_back();
        const Block& b = blocks_[blockIndex_[label]];
        const uint32_t terminator = w_[b.end] & 0xffff;
        if (terminator == spv::OpReturn || terminator == spv::OpReturnValue)
            return true;
        for (uint32_t s : b.succ) {
            if (s == merge || inside.count(s))
                continue;
            // A block another selection merges to from outside is outside.
            auto owner = mergeOwner_.find(s);
            // This is the case of a break out of a default-only switch: the jump goes to the merge
            // block of the switch, whose header lies outside the inner selection.
            if (owner != mergeOwner_.end() && !inside.count(owner->second))
                return true;
            inside.insert(s);
            work.push_back(s);
        }
    }
    return false;
}

void Translator::TranslateBlock(const Block& b)
{
    // The block's predicate: a selection's merge runs when its header did;
    // any other block when one of its incoming edges was taken.
    auto header = mergeHeader_.find(b.label);
    if (b.label == blocks_[0].label) {
        current_ = Edge{};
    } else if (header != mergeHeader_.end() && !LeavesEarly(header->second, b.label)) {
        // Beyond saving the sum of the edges, this keeps a certain predicate certain. A sum would
        // be a computed register even where it is 1 on each path, and a return after an if would
        // then be refused as conditional.
        current_ = pred_[header->second];
    } else {
        std::vector<Edge> incoming;
        // A predecessor without an entry in pred_ was not translated before this block. In the
        // order Run uses, that is one the entry block cannot reach.
        for (uint32_t p : preds_[b.label])
            if (pred_.count(p))
                incoming.push_back(EdgeOf(p, b.label));
        if (incoming.empty()) {
            current_.always = false;
            current_.cond = Constant(0.0f);
        } else if (std::any_of(incoming.begin(), incoming.end(), [](const Edge& e) { return e.always; })) {
            current_ = Edge{};
        } else {
            // Control comes in through one predecessor at a time, so edges from different blocks
            // exclude one another and their sum is again 0 or 1.
            std::vector<Comp> sum{incoming[0].cond};
            for (size_t i = 1; i < incoming.size(); ++i) {
                std::vector<Comp> next{incoming[i].cond};
                sum = Emit("ADD", 1, {&sum, &next});
            }
            current_.always = false;
            current_.cond = sum[0];
        }
    }
    pred_[b.label] = current_;
    currentBlock_ = b.label;
    if (b.merge) {
        if (mergeHeader_.count(b.merge))
            Fail("two selections share a merge block");
        mergeHeader_[b.merge] = b.label;
    }
    size_t i = b.first;
    // b.end is the offset of the terminator itself, so the loop takes it in.
    while (i <= b.end) {
        const uint32_t count = w_[i] >> 16;
        const auto op = spv::Op(w_[i] & 0xffff);
        if (op == spv::OpSelectionMerge) {
            i += count;
            continue;
        }
        if (op == spv::OpBranchConditional) {
            condOf_[b.label] = w_[i + 1];
            // Called for its check alone: the condition must be defined here. The predicates are
            // computed by EdgeOf when a successor asks for them.
            Get(w_[i + 1]);
        } else if (op == spv::OpKill) {
            if (stage_ != Stage::Fragment)
                Fail("discard is not available in the vertex stage");
            Ins kil;
            kil.op = "KIL";
            kil.hasDst = false;
            // KIL drops the fragment if a source component is below 0. The negated predicate is -1
            // when the block runs and -0 when it does not, and -0 is not below 0. Without a
            // predicate the constant -1 drops it at once.
            kil.src.push_back(ScalarOperand(current_.always ? Constant(-1.0f) : Negate({current_.cond})[0]));
            code_.push_back(kil);
        } else if (op == spv::OpReturn) {
            // The emitted code cannot stop midway, so only a return that is certain to be reached
            // can stand for the end of the program.
            if (!current_.always)
                Fail("a return inside a condition is not supported");
            WriteOutputs();
        } else if (op == spv::OpReturnValue) {
            Fail("the entry function returns a value");
        } else if (op == spv::OpBranch || op == spv::OpSwitch || op == spv::OpUnreachable) {
        } else {
            Instruction(op, i, count);
        }
        i += count;
    }
}

// Moves the collected values to the result registers, once, at the return. An output with no
// stored component is skipped. Colors and texture coordinates are written under a mask of the
// stored components.
void Translator::WriteOutputs()
{
    for (Output& o : outputs_) {
        const Val& v = variables_[o.var];
        std::vector<Comp> comps;
        std::string mask = ".";
        std::vector<Comp> used;
        for (size_t i = 0; i < v.c.size(); ++i) {
            if (v.c[i].file == File::None)
                continue;
            mask += kComp[i];
        }
        if (mask == ".")
            continue;
        if (o.position) {
            // Direct3D depth range on OpenGL: z' = 2z - w.
            std::vector<Comp> full = v.c;
            full.resize(4, Constant(1.0f));
            for (Comp& c : full)
                if (c.file == File::None)
                    c = Constant(c.c == 3 ? 1.0f : 0.0f);
            Src s = Operand(full, 4);
            Ins mov;
            mov.op = "MOV";
            mov.dst.name = o.result;
            mov.mask = ".xyw";
            mov.src.push_back(s);
            code_.push_back(mov);
            // Direct3D clip space runs from 0 to w in z and OpenGL from -w to w: z = 0 gives -w
            // and z = w gives w. The MAD reads the source values, because a result register cannot
            // be read back.
            std::vector<Comp> z{full[2]}, two{Constant(2.0f)}, nw = Negate({full[3]});
            Ins mad;
            mad.op = "MAD";
            mad.dst.name = o.result;
            mad.mask = ".z";
            mad.src.push_back(Operand(z, 1));
            mad.src.push_back(Operand(two, 1));
            mad.src.push_back(Operand(nw, 1));
            code_.push_back(mad);
            continue;
        }
        std::vector<Comp> full = v.c;
        for (Comp& c : full)
            if (c.file == File::None)
                c = Constant(0.0f);
        Ins mov;
        mov.op = "MOV";
        mov.dst.name = o.result;
        if (o.scalarX) {
            mov.mask = ".x";
            mov.src.push_back(Operand({full[0]}, 1));
        } else if (o.depth) {
            // result.depth takes the depth from its z component, although the value itself is a
            // scalar.
            mov.mask = ".z";
            mov.src.push_back(Operand({full[0]}, 1));
        } else {
            mov.mask = mask == ".xyzw" ? "" : mask;
            // Repeats the last component so that the operand is four wide; the mask decides what
            // is written.
            full.resize(4, full.back());
            mov.src.push_back(Operand(full, 4));
        }
        code_.push_back(mov);
    }
}

// Handles plain and projective lookups that leave the choice of level to the hardware. The sampled
// image operand carries the id of the sampler variable, which leads back to the unit and target
// that LayoutUniforms prepared.
void Translator::Sample(spv::Op op, uint32_t type, uint32_t result, size_t at, uint32_t count)
{
    if (stage_ != Stage::Fragment)
        Fail("texture lookups are not available in the vertex stage");
    if (op == spv::OpImageSampleExplicitLod || op == spv::OpImageSampleProjExplicitLod)
        Fail("explicit-level texture lookups are not supported");
    if (op != spv::OpImageSampleImplicitLod && op != spv::OpImageSampleProjImplicitLod)
        Fail(std::string(spv::OpcodeString(op)) + " is not supported");
    // The five words are opcode, type, result, sampled image and coordinate. A sixth would
    // announce extra image operands such as a bias.
    if (count > 5)
        Fail("biased or offset texture lookups are not supported");
    const Val& sampled = Get(Word(at + 3));
    const Val& coord = Get(Word(at + 4));
    const Sampler* sampler = nullptr;
    // The id is 0 in a value that is not a sampler, so it is tested as well as compared.
    for (const Sampler& s : samplers_)
        if (s.var == sampled.sampler && sampled.sampler)
            sampler = &s;
    if (!sampler || sampler->unit < 0)
        Fail("texture lookup without a sampler");
    const bool proj = op == spv::OpImageSampleProjImplicitLod;
    std::vector<Comp> c = coord.c;
    if (c.empty())
        Fail("texture coordinate is not a vector");
    std::vector<Comp> full(4, Constant(0.0f));
    for (size_t i = 0; i < c.size() && i < 4; ++i)
        full[i] = c[i];
    if (proj) {
        // The divisor is the coordinate's last component.
        full[3] = c.back();
        // TXP divides by the fourth component, so the divisor moves there and its old place is
        // cleared: (s, t, q) becomes (s, t, 0, q). With four components it is in place already.
        if (c.size() < 4)
            full[c.size() - 1] = Constant(0.0f);
    }
    // The coordinate always sits alone in a fresh register.
    std::vector<Comp> reg = Materialize(full);
    Ins ins;
    ins.op = proj ? "TXP" : "TEX";
    ins.tex = true;
    const uint32_t t = NewTemp();
    ins.dst.file = File::Temp;
    ins.dst.temp = t;
    // The operand has no swizzle and no sign, because Materialize has just put the components in
    // order.
    Src s;
    s.reg = RegOf(reg[0]);
    ins.src.push_back(s);
    ins.tail = ", texture[" + std::to_string(sampler->unit) + "], " + sampler->target;
    code_.push_back(ins);
    Val v;
    // The lookup writes the whole register; only the components that the result type has are
    // named.
    v.c = TempComps(t, std::max(1, Width(type)));
    Set(result, v);
}

// Translates one call of the GLSL.std.450 set: operands are collected as component lists, the case
// builds r with Emit and the helpers, and the end stores it. bc widens an operand to the width of
// the result.
void Translator::ExtInst(uint32_t type, uint32_t result, size_t at, uint32_t count)
{
    // glslStd_ is 0 if the module imports no such set, so it is tested as well as compared.
    if (count < 5 || Word(at + 3) != glslStd_ || !glslStd_)
        Fail("unsupported extended instruction set");
    const uint32_t which = Word(at + 4);
    std::vector<std::vector<Comp>> args;
    for (size_t i = at + 5; i < at + count; ++i) {
        const Val& v = Get(w_[i]);
        if (v.c.empty())
            Fail("extended instruction on a composite value");
        args.push_back(v.c);
    }
    auto need = [&](size_t n) {
        if (args.size() != n)
            Fail("wrong operand count for an extended instruction");
    };
    const int n = std::max(1, Width(type));
    auto bc = [&](size_t i) { return Broadcast(args[i], size_t(n)); };
    std::vector<Comp> r;
    switch (which) {
    case GLSLstd450Round:
    case GLSLstd450RoundEven: {
        need(1);
        std::vector<Comp> half(size_t(n), Constant(0.5f));
        auto x = bc(0);
        auto s = Emit("ADD", n, {&x, &half});
        r = Emit("FLR", n, {&s});
        break;
    }
    case GLSLstd450Trunc: need(1); r = Trunc(args[0]); break;
    case GLSLstd450FAbs:
    case GLSLstd450SAbs: need(1); r = Emit("ABS", n, {&args[0]}); break;
    case GLSLstd450FSign:
    case GLSLstd450SSign: {
        need(1);
        std::vector<Comp> zero(size_t(n), Constant(0.0f));
        auto x = bc(0);
        // Computes (0 < x) - (x < 0): 3 gives 1 - 0, -3 gives 0 - 1, and 0 gives 0.
        auto pos = Emit("SLT", n, {&zero, &x});
        auto negv = Emit("SLT", n, {&x, &zero});
        auto nn = Negate(negv);
        r = Emit("ADD", n, {&pos, &nn});
        break;
    }
    case GLSLstd450Floor: need(1); r = Emit("FLR", n, {&args[0]}); break;
    case GLSLstd450Ceil: {
        need(1);
        // Uses ceil(x) = -floor(-x): for 2.3 the floor of -2.3 is -3, so the result is 3. Both
        // negations are source signs and cost no instruction.
        auto nx = Negate(args[0]);
        r = Negate(Emit("FLR", n, {&nx}));
        break;
    }
    case GLSLstd450Fract: need(1); r = Emit("FRC", n, {&args[0]}); break;
    case GLSLstd450Radians:
    case GLSLstd450Degrees: {
        need(1);
        // The factors are pi / 180 and 180 / pi.
        std::vector<Comp> k(size_t(n), Constant(which == GLSLstd450Radians ? 0.01745329251994329577f
                                                                          : 57.2957795130823208768f));
        r = Emit("MUL", n, {&args[0], &k});
        break;
    }
    case GLSLstd450Sin: need(1); r = Sine(args[0], false); break;
    case GLSLstd450Cos: need(1); r = Sine(args[0], true); break;
    case GLSLstd450Tan: {
        need(1);
        // The tangent is sine over cosine; in the vertex stage this evaluates the series twice.
        auto s = Sine(args[0], false);
        auto c = Sine(args[0], true);
        auto rc = Reciprocal(c);
        r = Emit("MUL", n, {&s, &rc});
        break;
    }
    case GLSLstd450Pow: need(2); r = EmitScalarEach2("POW", args[0], args[1]); break;
    case GLSLstd450Exp: {
        need(1);
        // The factor is log2(e), since e^x = 2^(x * log2(e)).
        std::vector<Comp> k(size_t(n), Constant(1.44269504088896340736f));
        auto x = Emit("MUL", n, {&args[0], &k});
        r = EmitScalarEach("EX2", x);
        break;
    }
    case GLSLstd450Log: {
        need(1);
        auto l = EmitScalarEach("LG2", args[0]);
        // The factor is ln(2), since ln(x) = log2(x) * ln(2).
        std::vector<Comp> k(size_t(n), Constant(0.693147180559945309417f));
        r = Emit("MUL", n, {&l, &k});
        break;
    }
    case GLSLstd450Exp2: need(1); r = EmitScalarEach("EX2", args[0]); break;
    case GLSLstd450Log2: need(1); r = EmitScalarEach("LG2", args[0]); break;
    case GLSLstd450Sqrt: {
        need(1);
        // There is no square root instruction, so the root is the reciprocal of the reciprocal
        // root: 16 goes through 0.25 to 4.
        auto rs = EmitScalarEach("RSQ", args[0]);
        r = EmitScalarEach("RCP", rs);
        break;
    }
    case GLSLstd450InverseSqrt: need(1); r = EmitScalarEach("RSQ", args[0]); break;
    case GLSLstd450FMin:
    case GLSLstd450UMin:
    case GLSLstd450SMin:
    case GLSLstd450NMin: {
        need(2);
        auto a = bc(0), b = bc(1);
        r = Emit("MIN", n, {&a, &b});
        break;
    }
    case GLSLstd450FMax:
    case GLSLstd450UMax:
    case GLSLstd450SMax:
    case GLSLstd450NMax: {
        need(2);
        auto a = bc(0), b = bc(1);
        r = Emit("MAX", n, {&a, &b});
        break;
    }
    case GLSLstd450FClamp:
    case GLSLstd450UClamp:
    case GLSLstd450SClamp:
    case GLSLstd450NClamp: need(3); r = Clamp(bc(0), args[1], args[2]); break;
    case GLSLstd450FMix: {
        need(3);
        auto x = bc(0), y = bc(1), a = bc(2);
        if (stage_ == Stage::Fragment) {
            // LRP computes a * y + (1 - a) * x. Vertex programs do not have it and get the same
            // blend as a * (y - x) + x.
            r = Emit("LRP", n, {&a, &y, &x});
        } else {
            auto nx = Negate(x);
            auto d = Emit("ADD", n, {&y, &nx});
            r = Emit("MAD", n, {&a, &d, &x});
        }
        break;
    }
    case GLSLstd450Step: {
        need(2);
        auto edge = bc(0), x = bc(1);
        // The edge is the first operand of the call, so the result is 1 where x >= edge.
        r = Emit("SGE", n, {&x, &edge});
        break;
    }
    case GLSLstd450SmoothStep: {
        need(3);
        auto e0 = bc(0), e1 = bc(1), x = bc(2);
        auto ne0 = Negate(e0);
        auto span = Emit("ADD", n, {&e1, &ne0});
        auto inv = Reciprocal(span);
        auto d = Emit("ADD", n, {&x, &ne0});
        auto q = Emit("MUL", n, {&d, &inv});
        std::vector<Comp> zero(size_t(n), Constant(0.0f)), one(size_t(n), Constant(1.0f));
        auto t = Clamp(q, zero, one);
        std::vector<Comp> m2(size_t(n), Constant(-2.0f)), three(size_t(n), Constant(3.0f));
        // The curve is t * t * (3 - 2 t) with t held to [0, 1]. For t = 0.5, k is 2, t2 is 0.25
        // and the result is 0.5.
        auto k = Emit("MAD", n, {&t, &m2, &three});
        auto t2 = Emit("MUL", n, {&t, &t});
        r = Emit("MUL", n, {&t2, &k});
        break;
    }
    case GLSLstd450Fma: {
        need(3);
        auto a = bc(0), b = bc(1), c = bc(2);
        r = Emit("MAD", n, {&a, &b, &c});
        break;
    }
    case GLSLstd450Length: {
        need(1);
        // The length of a scalar is its absolute value, one instruction instead of a product and
        // two reciprocals.
        if (args[0].size() == 1) {
            r = Emit("ABS", 1, {&args[0]});
        } else {
            std::vector<Comp> d{Dot(args[0], args[0])};
            auto rs = EmitScalarEach("RSQ", d);
            r = EmitScalarEach("RCP", rs);
        }
        break;
    }
    case GLSLstd450Distance: {
        need(2);
        const size_t m = std::max(args[0].size(), args[1].size());
        // A scalar operand is widened to the size of the other before the difference is taken. m
        // is the size of the operands, while the result is a scalar.
        auto a = Broadcast(args[0], m), b = Negate(Broadcast(args[1], m));
        auto d = Emit("ADD", int(m), {&a, &b});
        if (m == 1) {
            r = Emit("ABS", 1, {&d});
        } else {
            std::vector<Comp> dd{Dot(d, d)};
            auto rs = EmitScalarEach("RSQ", dd);
            r = EmitScalarEach("RCP", rs);
        }
        break;
    }
    case GLSLstd450Cross: {
        need(2);
        if (args[0].size() != 3 || args[1].size() != 3)
            Fail("cross needs three-component vectors");
        r = Emit("XPD", 3, {&args[0], &args[1]});
        break;
    }
    case GLSLstd450Normalize: {
        need(1);
        // A scalar divided by its own length is its sign. Testing the sign also gives 0 for 0,
        // where a division would not.
        if (args[0].size() == 1) {
            std::vector<Comp> zero{Constant(0.0f)};
            auto x = args[0];
            auto pos = Emit("SLT", 1, {&zero, &x});
            auto negv = Emit("SLT", 1, {&x, &zero});
            auto nn = Negate(negv);
            r = Emit("ADD", 1, {&pos, &nn});
            break;
        }
        std::vector<Comp> d{Dot(args[0], args[0])};
        auto rs = EmitScalarEach("RSQ", d);
        // The reciprocal length is a scalar, which Operand repeats across the vector.
        r = Emit("MUL", n, {&args[0], &rs});
        break;
    }
    case GLSLstd450Reflect: {
        need(2);
        auto i = bc(0), nn = bc(1);
        std::vector<Comp> d{Dot(nn, i)};
        std::vector<Comp> m2{Constant(-2.0f)};
        // Computes i - 2 * dot(nn, i) * nn. With i = (1, -1) and nn = (0, 1) the dot product is
        // -1, k is 2 and the result is (1, 1).
        auto k = Emit("MUL", 1, {&d, &m2});
        r = Emit("MAD", n, {&k, &nn, &i});
        break;
    }
    default:
        Fail("the function GLSL.std.450 #" + std::to_string(which) + " is not supported");
    }
    Val v;
    v.c = r;
    Set(result, v);
}

// Translates one instruction that is not a terminator. Shuffles, extracts, transposes and
// negations only rearrange components and emit no code. Where there is a result, at + 1 is its
// type, at + 2 its id and at + 3 the first operand.
void Translator::Instruction(spv::Op op, size_t at, uint32_t count)
{
    auto need = [&](uint32_t n) {
        if (count < n)
            Fail(std::string("too few operands for ") + spv::OpcodeString(op));
    };
    // Checks the two ids before use and records the type of the result, which the bit cast case
    // reads later.
    auto resultOf = [&]() {
        need(3);
        CheckId(w_[at + 2]);
        TypeOf(w_[at + 1]);
        resultType_[w_[at + 2]] = w_[at + 1];
        return std::pair<uint32_t, uint32_t>(w_[at + 1], w_[at + 2]);
    };
    auto comps = [&](size_t operand) -> const std::vector<Comp>& {
        const Val& v = Get(Word(at + operand));
        if (v.c.empty())
            Fail(std::string(spv::OpcodeString(op)) + " on a composite value");
        return v.c;
    };
    auto set = [&](uint32_t id, std::vector<Comp> c) {
        Val v;
        v.c = std::move(c);
        Set(id, v);
    };
    switch (op) {
    case spv::OpLine:
        need(3);
        // Kept current so that a refusal can be reported with its source line.
        line_ = int(w_[at + 2]);
        return;
    case spv::OpNoLine:
    case spv::OpNop:
        return;
    case spv::OpVariable: {
        auto [type, id] = resultOf();
        const Type& t = TypeOf(type);
        if (t.op != spv::OpTypePointer)
            Fail("variable of a non-pointer type");
        varStorage_[id] = w_[at + 3];
        varType_[id] = t.b;
        // A fifth word is the optional initial value. Without it the variable is undefined until
        // its first store.
        variables_[id] = count >= 5 ? Get(w_[at + 4]) : Undefined(t.b);
        return;
    }
    case spv::OpLoad: {
        auto [type, id] = resultOf();
        need(4);
        Set(id, LoadPointer(w_[at + 3]));
        return;
    }
    case spv::OpStore:
        need(3);
        StorePointer(w_[at + 1], Get(w_[at + 2]));
        return;
    case spv::OpAccessChain:
    case spv::OpInBoundsAccessChain: {
        auto [type, id] = resultOf();
        need(4);
        const uint32_t base = w_[at + 3];
        // A chain may start from another chain, so the steps of the base are copied and the new
        // ones are added behind them.
        Ptr p;
        if (varStorage_.count(base))
            p.var = base;
        else if (pointers_.count(base))
            p = pointers_[base];
        else
            Fail("access chain on an unknown pointer");
        for (size_t i = at + 4; i < at + count; ++i) {
            const Val& index = Get(w_[i]);
            if (index.c.size() != 1)
                Fail("index is not a scalar");
            PathStep s;
            if (index.c[0].file == File::Const) {
                float k = index.c[0].neg ? -index.c[0].k : index.c[0].k;
                // Tested as a float, because converting a negative or oversized float to uint32_t
                // is undefined.
                if (k < 0 || k > 65535)
                    Fail("index out of range");
                s.k = uint32_t(k);
            } else {
                // The index is a register. Only LoadPointer can follow such a step, and only into
                // a uniform array.
                s.dynamic = true;
                s.index = index.c[0];
            }
            p.path.push_back(s);
        }
        if (p.path.size() > size_t(kMaxNesting))
            Fail("access chain too deep");
        pointers_[id] = p;
        return;
    }
    case spv::OpCopyObject: {
        auto [type, id] = resultOf();
        need(4);
        Set(id, Get(w_[at + 3]));
        return;
    }
    case spv::OpUndef: {
        auto [type, id] = resultOf();
        Set(id, Undefined(type));
        return;
    }
    case spv::OpCompositeConstruct: {
        auto [type, id] = resultOf();
        const Type& t = TypeOf(type);
        Val v;
        // A vector may be built from shorter vectors, so their components are joined: a pair and
        // two scalars make four.
        for (size_t i = at + 3; i < at + count; ++i) {
            const Val& part = Get(w_[i]);
            if (t.op == spv::OpTypeVector)
                v.c.insert(v.c.end(), part.c.begin(), part.c.end());
            else
                v.m.push_back(part);
        }
        if (t.op == spv::OpTypeVector && v.c.size() != t.b)
            Fail("vector construction of the wrong size");
        Set(id, v);
        return;
    }
    case spv::OpCompositeExtract: {
        auto [type, id] = resultOf();
        need(4);
        Val v = Get(w_[at + 3]);
        for (size_t i = at + 4; i < at + count; ++i) {
            bool ok = true;
            // The index is a literal number here, while an access chain holds the id of an index.
            v = Navigate(v, w_[i], &ok);
            if (!ok)
                Fail("extract index out of range");
        }
        Set(id, v);
        return;
    }
    case spv::OpCompositeInsert: {
        auto [type, id] = resultOf();
        need(5);
        const Val& object = Get(w_[at + 3]);
        Val v = Get(w_[at + 4]);
        Val* target = &v;
        for (size_t i = at + 5; i < at + count; ++i) {
            const uint32_t k = w_[i];
            if (!target->m.empty()) {
                if (k >= target->m.size())
                    Fail("insert index out of range");
                target = &target->m[k];
            } else {
                // A step that reaches a single component has to use up the last index, and the
                // object has to be a scalar.
                if (k >= target->c.size() || object.c.size() != 1 || i + 1 != at + count)
                    Fail("insert index out of range");
                target->c[k] = object.c[0];
                target = nullptr;
                break;
            }
        }
        // null means that a component has been written already. Otherwise target is the member
        // that the object replaces as a whole.
        if (target)
            *target = object;
        Set(id, v);
        return;
    }
    case spv::OpVectorShuffle: {
        auto [type, id] = resultOf();
        need(5);
        // Copied, because the second vector is appended to it. Indices run across both: with two
        // vectors of four, index 4 is the first component of the second.
        std::vector<Comp> all = comps(3);
        const auto& b = comps(4);
        all.insert(all.end(), b.begin(), b.end());
        std::vector<Comp> out;
        for (size_t i = at + 5; i < at + count; ++i) {
            // This value is the standard's mark for a component that may hold anything, so it
            // stays undefined.
            if (w_[i] == 0xffffffffu)
                out.push_back(Comp{});
            else if (w_[i] < all.size())
                out.push_back(all[w_[i]]);
            else
                Fail("shuffle index out of range");
        }
        set(id, out);
        return;
    }
    case spv::OpFNegate:
    case spv::OpSNegate: {
        auto [type, id] = resultOf();
        need(4);
        set(id, Negate(comps(3)));
        return;
    }
    case spv::OpFAdd:
    case spv::OpFSub:
    case spv::OpFMul:
    case spv::OpIAdd:
    case spv::OpISub:
    case spv::OpIMul: {
        auto [type, id] = resultOf();
        need(5);
        const int n = Width(type);
        auto a = Broadcast(comps(3), size_t(n)), b = Broadcast(comps(4), size_t(n));
        if (op == spv::OpFSub || op == spv::OpISub) {
            // Subtraction is an addition with the sign of b flipped.
            b = Negate(b);
            set(id, Emit("ADD", n, {&a, &b}));
        } else {
            set(id, Emit(op == spv::OpFAdd || op == spv::OpIAdd ? "ADD" : "MUL", n, {&a, &b}));
        }
        return;
    }
    case spv::OpFDiv: {
        auto [type, id] = resultOf();
        need(5);
        const int n = Width(type);
        auto a = Broadcast(comps(3), size_t(n));
        // There is no divide instruction, so a / b is computed as a * (1 / b).
        auto r = Reciprocal(Broadcast(comps(4), size_t(n)));
        set(id, Emit("MUL", n, {&a, &r}));
        return;
    }
    case spv::OpFMod:
    case spv::OpFRem: {
        // OpFMod takes the sign of y (floor), OpFRem that of x (trunc).
        auto [type, id] = resultOf();
        need(5);
        const int n = Width(type);
        auto a = Broadcast(comps(3), size_t(n)), b = Broadcast(comps(4), size_t(n));
        auto r = Reciprocal(b);
        auto q = Emit("MUL", n, {&a, &r});
        // The result is a - b * f, with f the floor or the truncation of a / b. For a = -1 and b =
        // 3, the floor is -1 and gives 2, while the truncation is 0 and gives -1.
        auto f = op == spv::OpFMod ? Emit("FLR", n, {&q}) : Trunc(q);
        auto nb = Negate(b);
        set(id, Emit("MAD", n, {&nb, &f, &a}));
        return;
    }
    case spv::OpVectorTimesScalar: {
        auto [type, id] = resultOf();
        need(5);
        const int n = Width(type);
        auto a = comps(3);
        auto s = Broadcast(comps(4), size_t(n));
        set(id, Emit("MUL", n, {&a, &s}));
        return;
    }
    case spv::OpMatrixTimesScalar: {
        auto [type, id] = resultOf();
        need(5);
        const Val& m = Get(w_[at + 3]);
        const auto& s = comps(4);
        Val v;
        // A matrix has no instruction of its own, so each column is scaled by one MUL.
        for (const Val& column : m.m) {
            Val out;
            auto sb = Broadcast(s, column.c.size());
            out.c = Emit("MUL", int(column.c.size()), {&column.c, &sb});
            v.m.push_back(out);
        }
        Set(id, v);
        return;
    }
    case spv::OpMatrixTimesVector:
    case spv::OpVectorTimesMatrix:
    case spv::OpMatrixTimesMatrix: {
        auto [type, id] = resultOf();
        need(5);
        // Each component of the result is the dot product of one matrix row with v. With three or
        // four columns, a row of a row-major uniform lies in one register and needs no moves,
        // while a row of a column-major one is spread over several registers and goes through
        // Materialize first.
        auto matVec = [&](const Val& m, const std::vector<Comp>& v) {
            if (m.m.size() != v.size() || m.m.empty())
                Fail("matrix and vector sizes differ");
            // The rows share this temporary and write one component each.
            const uint32_t t = NewTemp();
            const size_t rows = m.m[0].c.size();
            for (size_t r = 0; r < rows; ++r) {
                std::vector<Comp> row;
                for (const Val& column : m.m) {
                    if (column.c.size() != rows)
                        Fail("malformed matrix");
                    row.push_back(column.c[r]);
                }
                DotInto(row, v, t, int(r));
            }
            return TempComps(t, int(rows));
        };
        if (op == spv::OpMatrixTimesVector) {
            set(id, matVec(Get(w_[at + 3]), comps(4)));
        } else if (op == spv::OpVectorTimesMatrix) {
            const auto& v = comps(3);
            const Val& m = Get(w_[at + 4]);
            const uint32_t t = NewTemp();
            // With the vector on the left, each component is the dot product of v with one column,
            // which is how the matrix is stored in a Val.
            for (size_t c = 0; c < m.m.size() && c < 4; ++c)
                DotInto(v, m.m[c].c, t, int(c));
            set(id, TempComps(t, int(std::min<size_t>(m.m.size(), 4))));
        } else {
            const Val& a = Get(w_[at + 3]);
            const Val& b = Get(w_[at + 4]);
            Val v;
            // The columns of the product are a times the columns of b.
            for (const Val& column : b.m) {
                Val c;
                c.c = matVec(a, column.c);
                v.m.push_back(c);
            }
            Set(id, v);
        }
        return;
    }
    case spv::OpTranspose: {
        auto [type, id] = resultOf();
        need(4);
        const Val& m = Get(w_[at + 3]);
        Val v;
        if (m.m.empty())
            Fail("transpose of a non-matrix");
        // Only the names of components move, so transposing a uniform matrix emits nothing and
        // still reads the same registers.
        for (size_t r = 0; r < m.m[0].c.size(); ++r) {
            Val column;
            for (const Val& c : m.m) {
                if (r >= c.c.size())
                    Fail("malformed matrix");
                column.c.push_back(c.c[r]);
            }
            v.m.push_back(column);
        }
        Set(id, v);
        return;
    }
    case spv::OpDot: {
        auto [type, id] = resultOf();
        need(5);
        set(id, {Dot(comps(3), comps(4))});
        return;
    }
    case spv::OpFOrdLessThan: case spv::OpFUnordLessThan: case spv::OpSLessThan: case spv::OpULessThan:
    case spv::OpFOrdGreaterThan: case spv::OpFUnordGreaterThan: case spv::OpSGreaterThan: case spv::OpUGreaterThan:
    case spv::OpFOrdLessThanEqual: case spv::OpFUnordLessThanEqual: case spv::OpSLessThanEqual:
    case spv::OpULessThanEqual: case spv::OpFOrdGreaterThanEqual: case spv::OpFUnordGreaterThanEqual:
    case spv::OpSGreaterThanEqual: case spv::OpUGreaterThanEqual: case spv::OpFOrdEqual: case spv::OpFUnordEqual:
    case spv::OpIEqual: case spv::OpLogicalEqual: case spv::OpFOrdNotEqual: case spv::OpFUnordNotEqual:
    case spv::OpINotEqual: case spv::OpLogicalNotEqual: {
        auto [type, id] = resultOf();
        need(5);
        set(id, Compare(op, comps(3), comps(4)));
        return;
    }
    case spv::OpLogicalAnd:
    case spv::OpLogicalOr: {
        auto [type, id] = resultOf();
        need(5);
        const int n = Width(type);
        // With values of 0 and 1, the product is the logical and, and the maximum is the logical
        // or.
        auto a = Broadcast(comps(3), size_t(n)), b = Broadcast(comps(4), size_t(n));
        set(id, Emit(op == spv::OpLogicalAnd ? "MUL" : "MAX", n, {&a, &b}));
        return;
    }
    case spv::OpLogicalNot: {
        auto [type, id] = resultOf();
        need(4);
        set(id, OneMinus(comps(3)));
        return;
    }
    case spv::OpAny:
    case spv::OpAll: {
        auto [type, id] = resultOf();
        need(4);
        const auto& v = comps(3);
        // Folds the components into one: the maximum is 1 if any of them is, the minimum only if
        // all are. A single component is returned as it is.
        std::vector<Comp> r{v[0]};
        for (size_t i = 1; i < v.size(); ++i) {
            std::vector<Comp> next{v[i]};
            r = Emit(op == spv::OpAny ? "MAX" : "MIN", 1, {&r, &next});
        }
        set(id, r);
        return;
    }
    case spv::OpSelect: {
        auto [type, id] = resultOf();
        need(6);
        const Val& cond = Get(w_[at + 3]);
        const Val& a = Get(w_[at + 4]);
        const Val& b = Get(w_[at + 5]);
        if (cond.c.empty())
            Fail("select condition is not a scalar or vector");
        if (a.c.empty()) {
            if (cond.c.size() != 1)
                Fail("select of composites needs a scalar condition");
            // A composite has one condition for all its members, and SelectVal applies it to each
            // in turn.
            Set(id, SelectVal(cond.c[0], a, b));
        } else {
            set(id, Select(cond.c, a.c, b.c));
        }
        return;
    }
    case spv::OpPhi: {
        auto [type, id] = resultOf();
        need(5);
        const uint32_t block = currentBlock_;
        Val v;
        bool first = true;
        // Starts with the first incoming value and lays each later one over it where its edge was
        // taken. Control enters through one edge only, so if none of the later ones was taken it
        // must have been the first, which therefore needs no test.
        for (size_t i = at + 3; i + 1 < at + count; i += 2) {
            const uint32_t parent = w_[i + 1];
            if (!pred_.count(parent))
                Fail("phi from a block not yet translated");
            const Val& incoming = Get(w_[i]);
            if (first) {
                v = incoming;
                first = false;
                continue;
            }
            Edge e = EdgeOf(parent, block);
            if (e.always)
                v = incoming;
            else
                v = SelectVal(e.cond, incoming, v);
        }
        Set(id, v);
        return;
    }
    case spv::OpConvertFToS:
    case spv::OpConvertFToU: {
        auto [type, id] = resultOf();
        need(4);
        const auto& v = comps(3);
        bool allConst = std::all_of(v.begin(), v.end(), [](const Comp& c) { return c.file == File::Const; });
        // Folding does more than save code: an index converted from a constant stays a constant,
        // so an access chain can still use it.
        if (allConst) {
            std::vector<Comp> out;
            for (const Comp& c : v)
                out.push_back(Constant(std::trunc(c.neg ? -c.k : c.k)));
            set(id, out);
        } else {
            set(id, Trunc(v));
        }
        return;
    }
    case spv::OpConvertSToF:
    case spv::OpConvertUToF:
    case spv::OpBitcast: {
        auto [type, id] = resultOf();
        need(4);
        if (op == spv::OpBitcast && !IsFloatLike(type))
            Fail("unsupported bit cast");
        if (op == spv::OpBitcast) {
            // Integers are carried as floats, so only an int/uint cast is a no-op.
            const Type& to = TypeOf(type);
            const uint32_t fromType = resultType_[w_[at + 3]];
            const bool toFloat = to.op == spv::OpTypeFloat ||
                                 (to.op == spv::OpTypeVector && TypeOf(to.a).op == spv::OpTypeFloat);
            bool fromFloat = false;
            if (fromType) {
                const Type& from = TypeOf(fromType);
                fromFloat = from.op == spv::OpTypeFloat ||
                            (from.op == spv::OpTypeVector && TypeOf(from.a).op == spv::OpTypeFloat);
            }
            if (toFloat != fromFloat)
                Fail("bit casts between floats and integers are not supported");
        }
        set(id, comps(3));
        return;
    }
    case spv::OpExtInst: {
        auto [type, id] = resultOf();
        ExtInst(type, id, at, count);
        return;
    }
    case spv::OpImageSampleImplicitLod:
    case spv::OpImageSampleExplicitLod:
    case spv::OpImageSampleProjImplicitLod:
    case spv::OpImageSampleProjExplicitLod:
    case spv::OpImageSampleDrefImplicitLod:
    case spv::OpImageSampleDrefExplicitLod:
    case spv::OpImageSampleProjDrefImplicitLod:
    case spv::OpImageSampleProjDrefExplicitLod:
    case spv::OpImageFetch:
    case spv::OpImageGather: {
        auto [type, id] = resultOf();
        need(5);
        // All the sampling opcodes are sent there; Sample accepts the two implicit-level forms and
        // refuses the rest with a reason.
        Sample(op, type, id, at, count);
        return;
    }
    case spv::OpDPdx: case spv::OpDPdy: case spv::OpFwidth: case spv::OpDPdxFine: case spv::OpDPdyFine:
    case spv::OpFwidthFine: case spv::OpDPdxCoarse: case spv::OpDPdyCoarse: case spv::OpFwidthCoarse:
        Fail("derivatives are not available in this profile");
    case spv::OpFunctionCall:
        Fail("function calls are left after inlining");
    case spv::OpSDiv: case spv::OpUDiv: case spv::OpSMod: case spv::OpSRem: case spv::OpUMod:
    case spv::OpShiftLeftLogical: case spv::OpShiftRightLogical: case spv::OpShiftRightArithmetic:
    case spv::OpBitwiseAnd: case spv::OpBitwiseOr: case spv::OpBitwiseXor: case spv::OpNot:
        Fail(std::string("integer arithmetic (") + spv::OpcodeString(op) + ") is not supported");
    default:
        Fail(std::string("the instruction ") + spv::OpcodeString(op) + " is not supported");
    }
}

// --- allocation and text ------------------------------------------------------

void Translator::Allocate()
{
    // A linear scan over straight-line code. A temporary is live from its first mention to its
    // last, and two whose ranges do not touch may share a register. There are no jumps, so the
    // order in code_ is all the liveness information needed.
    std::vector<int> first(nextTemp_, -1), last(nextTemp_, -1);
    for (size_t i = 0; i < code_.size(); ++i) {
        const Ins& ins = code_[i];
        for (const Src& s : ins.src)
            if (s.reg.file == File::Temp) {
                if (first[s.reg.temp] < 0)
                    first[s.reg.temp] = int(i);
                last[s.reg.temp] = int(i);
            }
        // A register built by several masked writes is live from the first of them, and a result
        // that is never read still holds its register at the instruction that writes it.
        if (ins.hasDst && ins.dst.file == File::Temp) {
            if (first[ins.dst.temp] < 0)
                first[ins.dst.temp] = int(i);
            last[ins.dst.temp] = std::max(last[ins.dst.temp], int(i));
        }
    }
    physical_.assign(nextTemp_, -1);
    std::vector<std::vector<uint32_t>> startsAt(code_.size()), endsAt(code_.size());
    for (uint32_t t = 0; t < nextTemp_; ++t)
        if (first[t] >= 0) {
            startsAt[size_t(first[t])].push_back(t);
            endsAt[size_t(last[t])].push_back(t);
        }
    // Ordered, so the lowest free number is taken first and highest ends up as the number of
    // registers needed.
    std::set<int> freeRegs;
    int highest = 0;
    for (size_t i = 0; i < code_.size(); ++i) {
        // Starts are served before ends, so a destination never gets the register of a source that
        // is read for the last time in the same instruction. If R0 is last read by instruction 5,
        // a result first written there takes another register, and R0 can be reused from
        // instruction 6.
        for (uint32_t t : startsAt[i]) {
            int r;
            if (!freeRegs.empty()) {
                r = *freeRegs.begin();
                freeRegs.erase(freeRegs.begin());
            } else {
                r = highest++;
            }
            physical_[t] = r;
        }
        for (uint32_t t : endsAt[i])
            freeRegs.insert(physical_[t]);
    }
    tempsUsed_ = highest;
    if (tempsUsed_ > limits_.numTemps)
        Fail("the program needs " + std::to_string(tempsUsed_) + " temporaries, more than NumTemps (" +
             std::to_string(limits_.numTemps) + ")");
}

std::string Translator::VarType(uint32_t type, bool rowMajor) const
{
    (void)rowMajor;
    const Type& t = TypeOf(type);
    switch (t.op) {
    case spv::OpTypeFloat: return "float";
    case spv::OpTypeInt: return t.b ? "int" : "bool";
    case spv::OpTypeBool: return "bool";
    case spv::OpTypeVector: {
        const Type& c = TypeOf(t.a);
        std::string base = c.op == spv::OpTypeFloat ? "float" : c.op == spv::OpTypeInt ? (c.b ? "int" : "bool") : "bool";
        return base + std::to_string(t.b);
    }
    case spv::OpTypeMatrix:
        return "float" + std::to_string(t.b) + "x" + std::to_string(Width(t.a));
    default:
        return "struct";
    }
}

// Prints one line per leaf, opening arrays and structs into names such as a[1].b, and advances the
// register in step with RegCount. A negative reg means that the member has no register; it is
// passed down, and each leaf is then printed without a resource.
void Translator::UniformVars(std::string& out, const std::string& name, uint32_t type, int reg, bool rowMajor,
                             uint32_t member)
{
    const Type& t = TypeOf(type);
    if (t.op == spv::OpTypeArray) {
        const int stride = RegCount(t.a, rowMajor);
        for (uint32_t i = 0; i < t.b; ++i)
            UniformVars(out, name + "[" + std::to_string(i) + "]", t.a, reg < 0 ? -1 : reg + int(i) * stride,
                        rowMajor, member);
        return;
    }
    if (t.op == spv::OpTypeStruct) {
        int at = reg;
        for (size_t i = 0; i < t.members.size(); ++i) {
            auto it = memberDecorations_.find({type, uint32_t(i)});
            bool rm = it != memberDecorations_.end() && it->second.rowMajor;
            auto names = memberNames_.find({type, uint32_t(i)});
            std::string memberName = names != memberNames_.end() ? names->second : "m" + std::to_string(i);
            // at counts from reg even if that is negative, so the sign of reg decides whether it
            // is passed on.
            UniformVars(out, name + "." + memberName, t.members[i], reg < 0 ? -1 : at, rm, member);
            at += RegCount(t.members[i], rm);
        }
        return;
    }
    const int count = RegCount(type, rowMajor);
    if (reg < 0) {
        out += "#var " + VarType(type, rowMajor) + " " + name + " :  :  : -1 : 0\n";
        return;
    }
    // Referenced when the code reads this declaration's registers through it
    // (declarations may share registers).
    bool referenced = false;
    auto reads = memberReads_.find(member);
    for (int r = reg; r < reg + count && reads != memberReads_.end(); ++r)
        referenced = referenced || reads->second.count(r);
    // A leaf of one register prints as c[4]; a matrix of four that starts there prints as c[4], 4.
    std::string resource = "c[" + std::to_string(reg) + "]";
    if (count > 1)
        resource += ", " + std::to_string(count);
    out += "#var " + VarType(type, rowMajor) + " " + name + " :  : " + resource + " : -1 : " +
           (referenced ? "1" : "0") + "\n";
}

// Has to run last: the declarations at the top need the final counts of parameters, constants and
// temporaries, and the names of temporaries come from physical_.
std::string Translator::Text(const std::string& header)
{
    std::string out = stage_ == Stage::Vertex ? "!!ARBvp1.0\n" : "!!ARBfp1.0\n";
    out += header;
    for (const UniformMember& m : members_)
        UniformVars(out, m.name, m.type, m.reg, m.rowMajor, m.index);
    for (const Sampler& s : samplers_)
        out += "#var " + s.type + " " + s.name + " :  : " +
               (s.unit >= 0 ? "texunit " + std::to_string(s.unit) : std::string()) + " : -1 : " +
               (s.referenced ? "1" : "0") + "\n";
    for (const std::string& v : vinVars_)
        out += v + "\n";
    for (const Output& o : outputs_) {
        const Val& v = variables_[o.var];
        bool written = std::any_of(v.c.begin(), v.c.end(), [](const Comp& c) { return c.file != File::None; });
        std::string name = names_.count(o.var) ? names_[o.var] : "out" + std::to_string(o.var);
        // The entry's return value is named after the entry.
        static const std::string kReturn = "@entryPointOutput";
        // With an entry called main, @entryPointOutput.color becomes main.color.
        if (name.compare(0, kReturn.size(), kReturn) == 0)
            name = entryName_ + name.substr(kReturn.size());
        out += "#var " + VarType(varType_[o.var], false) + " " + name + " : $vout." +
               (decorations_[o.var].semantic.empty() ? o.semantic : Upper(decorations_[o.var].semantic)) + " : " +
               o.resource + " : -1 : " + (written ? "1" : "0") + "\n";
    }
    if (drawBuffers_)
        out += "OPTION ARB_draw_buffers;\n";
    // The array is laid over the program's local parameters from 0, so c[5] in the code is local
    // parameter 5.
    if (paramCount_ > 0)
        out += "PARAM c[" + std::to_string(paramCount_) + "] = { program.local[0.." + std::to_string(paramCount_ - 1) +
               "] };\n";
    for (size_t i = 0; i < consts_.size(); ++i) {
        out += "PARAM K" + std::to_string(i) + " = { ";
        for (int c = 0; c < 4; ++c)
            out += FloatText(consts_[i][size_t(c)]) + (c < 3 ? ", " : " };\n");
    }
    if (tempsUsed_ > 0) {
        out += "TEMP ";
        for (int r = 0; r < tempsUsed_; ++r)
            out += "R" + std::to_string(r) + (r + 1 < tempsUsed_ ? ", " : ";\n");
    }
    if (address_)
        out += "ADDRESS A0;\n";
    auto regText = [&](const Reg& r) {
        return r.file == File::Temp ? "R" + std::to_string(physical_[r.temp]) : r.name;
    };
    for (const Ins& ins : code_) {
        out += ins.op;
        // The first operand follows the opcode after a space and the others after a comma. An
        // instruction without a destination starts directly with its source.
        bool firstOperand = true;
        if (ins.hasDst) {
            out += " " + regText(ins.dst) + ins.mask;
            firstOperand = false;
        }
        for (const Src& s : ins.src) {
            out += firstOperand ? " " : ", ";
            firstOperand = false;
            if (s.neg)
                out += '-';
            out += regText(s.reg) + s.swizzle;
        }
        out += ins.tail + ";\n";
    }
    out += "END\n";
    return out;
}

// The order of the steps is fixed by what they need. Layout comes before translation, because
// loads look up registers of uniforms and inputs. Allocation comes after it, because the live
// ranges are known only for the finished code, and the instruction limits are tested on that same
// code.
std::string Translator::Run(const std::string& header)
{
    Scan();
    LayoutUniforms();
    LayoutInterface();
    // Blocks in an order where every block follows its predecessors; a
    // back edge would be a loop the optimiser left.
    std::vector<int> state(blocks_.size(), 0);
    std::vector<size_t> post;
    // An explicit stack of block and next successor replaces recursion, so a long chain of blocks
    // cannot exhaust the call stack. In state, 0 is unseen, 1 is on the stack and 2 is finished; a
    // branch to a block in state 1 closes a loop.
    std::vector<std::pair<size_t, size_t>> stack{{0, 0}};
    state[0] = 1;
    while (!stack.empty()) {
        auto& [b, next] = stack.back();
        if (next < blocks_[b].succ.size()) {
            // next is advanced before the push below, which may move the stack and invalidate both
            // references.
            const size_t s = blockIndex_[blocks_[b].succ[next++]];
            if (state[s] == 1)
                Fail("a loop is left that the optimiser could not unroll");
            if (state[s] == 0) {
                state[s] = 1;
                if (stack.size() > 100000)
                    Fail("control flow too deep");
                stack.push_back({s, 0});
            }
        } else {
            state[b] = 2;
            post.push_back(b);
            stack.pop_back();
        }
    }
    // For a diamond in which block 0 leads to 1 and 2 and both lead to 3, post is 3, 1, 2, 0, and
    // reversed it gives 0, 2, 1, 3. Blocks that cannot be reached were never visited and are not
    // translated.
    std::reverse(post.begin(), post.end());
    // Selection nesting bounded.
    int depth = 0;
    // Counts the selections of the whole function, which is an upper bound for how deeply they
    // nest.
    for (const Block& b : blocks_)
        depth += b.merge ? 1 : 0;
    if (depth > 4096)
        Fail("too many selections");
    for (size_t b : post)
        TranslateBlock(blocks_[b]);

    Allocate();
    int tex = 0, math = 0;
    for (const Ins& ins : code_)
        (ins.tex ? tex : math)++;
    const int total = tex + math;
    if (total > limits_.numInstructionSlots)
        Fail("the program needs " + std::to_string(total) + " instructions, more than NumInstructionSlots (" +
             std::to_string(limits_.numInstructionSlots) + ")");
    if (stage_ == Stage::Fragment) {
        if (tex > limits_.numTexInstructionSlots)
            Fail("the program needs " + std::to_string(tex) + " texture instructions, more than "
                 "NumTexInstructionSlots (" + std::to_string(limits_.numTexInstructionSlots) + ")");
        if (math > limits_.numMathInstructionSlots)
            Fail("the program needs " + std::to_string(math) + " arithmetic instructions, more than "
                 "NumMathInstructionSlots (" + std::to_string(limits_.numMathInstructionSlots) + ")");
        // Each lookup counts as one indirection, because Sample moves its coordinate into a new
        // temporary right before it.
        if (tex > limits_.maxTexIndirections)
            Fail("the program needs more than MaxTexIndirections (" + std::to_string(limits_.maxTexIndirections) +
                 ") texture indirections");
    }
    if (paramCount_ > limits_.maxLocalParams)
        Fail("the program reads registers at or above MaxLocalParams (" + std::to_string(limits_.maxLocalParams) + ")");
    return Text(header);
}

}  // namespace

// Runs one Translator and turns its exceptions into the return value. *text is assigned only after
// the whole translation has succeeded, so after a failure it keeps its old content and *error
// holds the reason. The matching pointer must not be null in either case.
bool TranslateToArb(const std::vector<uint32_t>& words, Stage stage, const ArbLimits& limits,
                    const std::string& header, std::string* text, std::string* error)
{
    Translator translator(words, stage, limits);
    try {
        *text = translator.Run(header);
        return true;
    } catch (const Refusal& refusal) {
        *error = translator.line() > 0 ? "line " + std::to_string(translator.line()) + ": " + refusal.reason
                                       : refusal.reason;
        return false;
    } catch (const std::exception& e) {
        *error = std::string("internal error: ") + e.what();
        return false;
    }
}

}  // namespace host::cg
