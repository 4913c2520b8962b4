#pragma once

// ARB program text written by the Cg-form compiler: what the emulation reads
// from it ("#var" parameter lines, options echoed in comments) and the
// per-variant patch of fragment programs for flipped textures and fog.

#include <cstdint>
#include <string>

namespace Tevra {

class TvrD3DXConstantTable;

// Variant flags of a fragment program patch: bits 0-15 flip the lookups of
// texture units 0-15 vertically, bits 16-17 choose the fog option.
constexpr uint32_t kTvrPatchFlipMask = 0xFFFF;
constexpr uint32_t kTvrPatchFogShift = 16;
constexpr uint32_t kTvrPatchFogMask = 0x3u << kTvrPatchFogShift;

// The four texts of a "#var" line.
struct TvrCGVarFields {
    std::string type;
    std::string name;
    std::string semantic;
    std::string resource;
};

class TvrCGUtilities {
public:
    // A copy of the text up to its terminating zero; null reads as empty.
    explicit TvrCGUtilities(const char* text);
    virtual ~TvrCGUtilities();

    bool IsFragmentProgram() const { return fragment_ != 0; }
    bool WritesFog() const { return writesFog_ != 0; }
    // The text was compiled for vertex shader model 3.
    bool HasShaderModel3() const;
    bool WritesSecondaryColour() const { return false; }

    // Fills the table from the "#var" lines, with its description and the
    // pixel shader flag.
    void BuildConstantTable(TvrD3DXConstantTable* table);

    // The program patched for the variant flags (a plain copy when no flip
    // or fog bit is set).
    std::string PatchFragmentProgram(uint32_t flags);

    // Line readers, from the cursor. False when no line is left.
    bool NextVarLine(std::string& line);
    static void SplitVarLine(const std::string& line, TvrCGVarFields& fields);
    static void ParseResource(const std::string& resource, uint32_t& index, uint32_t& count);
    static uint32_t ParameterClass(const std::string& type);
    static uint32_t ParameterType(const std::string& type);
    static void ParameterDimensions(const std::string& type, uint32_t& rows, uint32_t& columns);
    // The number after '[' in name; 0 without one.
    static uint32_t ArrayElementIndex(const std::string& name);
    // The struct name of a member line, empty when the line is not one.
    static std::string StructName(const std::string& line);

    const std::string& GetText() const { return text_; }

private:
    std::string text_;
    size_t cursor_ = 0;
    uint32_t fragment_ = 0;
    uint8_t writesFog_ = 0;
};

// The text is non-null and carries the compiler's "# cgc version" comment.
// A vertex program written as text with the coordinate outputs named by
// bits 0-7 of flips turned upside down (t becomes q * height - t, the height
// 1 or a rectangle texture's, from environment parameter n), so the fixed
// fragment pipeline reads a render-target texture the right way up.
std::string TvrFlipVertexProgramOutputs(const std::string& text, uint32_t flips);

bool IsCgProgramText(const char* text);

} // namespace Tevra
