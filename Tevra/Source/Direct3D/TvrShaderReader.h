#pragma once

// Looking at Direct3D shader byte code: version tokens, the bounded token
// walk that measures a program, and the record holding one loaded program.
// Also the process-wide switches and labels the shader objects consult.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tevra {

constexpr uint32_t kTvrShaderEndToken = 0x0000FFFF;
constexpr uint32_t kTvrShaderCommentOpcode = 0xFFFE;
// No caller-given length: the walk is bounded by the fixed cap alone.
constexpr size_t kTvrShaderNoLength = ~size_t(0);
// No valid program comes near this many tokens (shader model 3 allows
// 32768 instruction slots of at most 16 tokens plus comments).
constexpr size_t kTvrShaderMaxTokens = 1u << 20;

bool TvrIsVertexShaderVersion(uint32_t token);
bool TvrIsPixelShaderVersion(uint32_t token);
bool TvrIsShaderVersion(uint32_t token);
bool TvrIsPreshaderVersion(uint32_t token);

// The one bounded walk over a program's tokens: the number of tokens from the
// version token up to and including the end token, or 0 when the first token
// is no version token or the end token is not reached within maxBytes (and
// the fixed cap). Every instruction, comment and operand run must lie inside.
size_t TvrShaderTokenCount(const uint32_t* code, size_t maxBytes = kTvrShaderNoLength);

// Length of a program in bytes with its end token; ARB program text measures
// its length plus one; 0 for anything else.
uint32_t TvrShaderByteSize(const uint32_t* code, size_t maxBytes = kTvrShaderNoLength);

struct TvrShaderReader {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t versionToken = 0;
    uint8_t isPixel = 0;
    std::vector<uint32_t> tokens;
    std::string text;
    uint32_t position = 0;
    std::map<uint32_t, std::string> labels;

    TvrShaderReader() = default;
    // Loads a byte-code program; holds no tokens when the program is not a
    // shader or does not end within its bounds.
    void Load(const uint32_t* code, size_t maxBytes = kTvrShaderNoLength);

    // Assembly text at the position: one operand into the tokens (and its
    // relative-address token from shader model 2 on). Set the version and
    // the pixel flag first.
    void AssembleOperand(bool isDestination, uint32_t extra);
    void SkipBlanksAndComments();
    void ReadWord(std::string& word);
    // Write mask or swizzle from the word's component letters, cutting them
    // off; false (and the default mask or swizzle) without letters.
    bool ParseSuffix(std::string& word, bool isDestination, uint32_t& token);
};

// Pieces of an assembly operand word.
std::string BracketContents(const std::string& word);
std::string SwizzleLetters(const std::string& word);
std::string LeadingLetters(const std::string& word);
std::string LeadingDigits(const std::string& word);
// The text from position up to the next '_' or '.'; position moves past it,
// or to npos at the end.
std::string NextField(const std::string& word, size_t& position);

// Clears bit i of mask for every sampler i whose 3-bit kind is 0.
uint16_t TvrFilterSamplerMask(uint16_t mask, uint64_t kinds);
// Bit index of mask for indices up to 15, else 0.
uint32_t TvrTestSamplerBit(uint32_t index, uint32_t mask);

void TvrSetApplyBinaryDepthBias(uint8_t on);
uint8_t TvrGetApplyBinaryDepthBias();

// Labels each new shader copies; null when empty.
const char* TvrGetPendingShaderLabel1();
const char* TvrGetPendingShaderLabel2();

} // namespace Tevra
