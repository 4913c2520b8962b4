#pragma once

// The translator from Direct3D shader byte code to ARB vertex and fragment
// program text. Each call builds a fresh context, translates in one pass over
// the tokens and assembles the text.

#include "Tevra/Source/Direct3D/TvrD3DXConstantTable.h"
#include "Tevra/Source/Direct3D/TvrShaderReader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace Tevra {

// Three bits per sampler, sampler s at bits 3s to 3s+2 of the 64-bit value
// (low word first): 0 1-D, 1 2-D, 2 rectangle, 3 volume, 4 cube, 5 2-D,
// 6 rectangle, 7 unspecified.
struct TvrSamplerKinds {
    uint32_t low;
    uint32_t high;
};

struct TvrARBShaderInfo {
    uint32_t writesFog;
    uint32_t writesSecondaryColor;
    uint32_t fogOption;
    uint32_t usedSamplerMaskLow;
    uint32_t usedSamplerMaskHigh;
    uint32_t reserved;
    int32_t lowestConstant;
    int32_t highestConstant;
};

// Translates a program; the text is the caller's (delete[]), null on failure.
// codeBytes bounds the reading when the caller knows the program's size.
char* TranslateShaderToARB(const uint32_t* code, uint32_t flags, TvrSamplerKinds* kinds, TvrARBShaderInfo* info,
                           const char* comment1, const char* comment2, size_t codeBytes = kTvrShaderNoLength);

// printf-style formatting; at most 2047 characters are kept.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where the translator gets constant tables; null restores D3DXGetShaderConstantTable.
typedef HRESULT (*TvrConstantTableSource)(const DWORD* function, ID3DXConstantTable** table);
void TvrSetConstantTableSource(TvrConstantTableSource source);

struct TvrVertexInput {
    uint32_t reg;
    uint32_t usage;
    uint32_t usageIndex;
};

struct TvrRegisterRange {
    int32_t lowest;
    int32_t highest;
};

std::string FormatVertexAttribDecl(const TvrVertexInput& input);
std::string FormatSwizzle(uint32_t token);
std::string FormatCoordSwizzle(uint32_t token, bool dropXyzz);
std::string FormatWriteMask(uint32_t token);

// One row of the register table shared by the operand emitter and the listing.
struct TvrRegisterRow {
    const char* listingName;
    uint32_t type;
    int32_t fixedNumber;
    const char* arbName;
};
const TvrRegisterRow* FindRegisterRow(uint32_t type, uint32_t number, bool isPixel, uint32_t major, uint32_t minor);
// The first row whose listing name is name; null when none has it.
const TvrRegisterRow* FindRegisterRowByName(const std::string& name);

// One row of the instruction table.
struct TvrInstructionRow {
    const char* name;
    const char* arbName;
    uint32_t operands;
    uint32_t opcode;
    bool scalar;
};
const TvrInstructionRow* FindInstructionRow(uint32_t opcode, bool isPixel, uint32_t major, uint32_t minor);

constexpr size_t kTvrRegisterTypes = 32;
constexpr size_t kTvrRegisterNumbers = 2048;

class TvrARBTranslator {
public:
    TvrARBTranslator();
    ~TvrARBTranslator();
    TvrARBTranslator(const TvrARBTranslator&) = delete;
    TvrARBTranslator& operator=(const TvrARBTranslator&) = delete;

    void Reset();
    char* Translate(const uint32_t* code, uint32_t flags, TvrSamplerKinds* kinds, TvrARBShaderInfo* info,
                    const char* comment1, const char* comment2, size_t codeBytes = kTvrShaderNoLength);

    // Support routines.
    void MarkRegisterUsed(uint32_t type, uint32_t number);
    bool MarkAddressedConstantsUsed(const uint32_t* code);
    void EmitTexCoordScale(uint32_t sampler, std::string& coordinate, bool projective);
    uint32_t ResolveSamplerTarget(uint32_t sampler, uint32_t low, uint32_t high, uint32_t defaultKind,
                                  uint64_t& kinds, uint64_t& mask);
    void AppendParameterComments(const uint32_t* code);
    std::string ComparisonName(uint32_t code);
    void AddTemp(const char* name);
    void AddOption(const char* name);

    // Operand emitter.
    std::string FormatOperand(uint32_t& pos, std::string& pre, std::string& post, bool isDefinition,
                              uint32_t operandIndex, bool scalar, bool isDestination, bool isInteger);
    std::string FormatSourceRegister(uint32_t& pos);
    void EmitMatrixMultiply(uint32_t opcode, uint32_t& pos);

    // Records a soft error: the translation runs on and fails at its end.
    void RecordError(const std::string& message);
    // The token at pos of the loaded program; past its end the end token and a
    // recorded error.
    uint32_t TokenAt(uint32_t pos);

    // Members, in the order of the context record.
    std::map<uint32_t, TvrVertexInput> vertexInputs;
    std::map<uint32_t, TvrRegisterRange> registerRanges;
    TvrShaderReader reader;
    uint32_t versionToken = 0;
    uint32_t major = 0;
    uint32_t minor = 0;
    bool isPixel = false;
    bool isVertex = false;
    bool hasVertexProgram3 = false;
    bool hasFragmentProgram2 = false;
    std::string header;
    std::string parameterComments;
    std::string declarations;
    std::string body;
    std::set<std::string> options;
    uint32_t flags = 0;
    // 64 KiB: kept off the caller's stack (the render thread's is small).
    std::unique_ptr<uint8_t[][kTvrRegisterNumbers]> registerUse;
    bool errorFlag = false;
    std::string errorText;
    int32_t addressComponent = -1;
    int32_t addressBase = 0;
    uint32_t mMaxSupportedConst = 0;
    int32_t texCoordOutput[8] = {};
    std::unique_ptr<int32_t[]> outputCoordIndex;
    int32_t positionOutput = -1;
    bool needsCoordConstants = false;
    std::set<std::string> temporaries;

private:
    bool TranslateInstruction(uint32_t token, uint32_t& pos);
    void TranslateTable(uint32_t token, uint32_t& pos);
    void TranslateDeclaration(uint32_t& pos);
    bool TranslateTexture(uint32_t token, uint32_t& pos);
    bool TranslateTexturePad(uint32_t opcode, uint32_t& pos);
    void FinishProgram();
    void Fatal(const std::string& message);
    uint8_t& Use(uint32_t type, uint32_t number) { return registerUse[type % kTvrRegisterTypes][number % kTvrRegisterNumbers]; }
    void WidenRange(uint32_t type, uint32_t number);
    bool WithFragmentOption();
    bool FlowControlOption(const TvrInstructionRow* row);
    std::string Destination(uint32_t& pos, bool scalar, std::string& clampInto);
    void ClampSaturate(const std::string& clampInto);
    uint32_t NextInstruction(uint32_t pos);

    std::map<uint32_t, std::string> definedConstants_;
    uint64_t requestedKinds_ = 0;
    uint64_t resolvedKinds_ = 0;
    uint64_t usedSamplers_ = 0;
    std::string pre_, instruction_, post_;
    int ifDepth_ = 0;
    bool sincosDeclared_ = false;
    bool fogOption_ = false;
    bool overrun_ = false;
};

} // namespace Tevra
