#pragma once

// The preprocessor state of one generation: the symbol table, the declared
// variables, the graph walk and the declaration emitters of the anchor points.

#include "ry2api/shaderbuilder/GraphBuilder.h"
#include "ry2api/shaderbuilder/ShaderText.h"
#include "ry2api/rycore/rypreinterp.h"

#include <cstdint>

constexpr int32_t MAX_UNIFORMARRAYLIMITS = 8;
constexpr int32_t TEXCOORDS_COUNT = 16;
constexpr uint32_t PRE_SYMBOL_ARENA_BYTES = 16384;
constexpr uint32_t PRE_DECLARATION_ARENA_BYTES = 35840;

// A symbol: name, value (null: defined without a value) and whether it is
// written as a #define at the head of the generated texts.
using PreSymbol = PreInterpretorSymbol;

// A declaration record: kind, type, array count (-1 none, -2 the uniform
// array limit of the name), name, semantic id and text, registers, use count;
// its last word holds the interpretor's naming mode.
using PreDeclaration = PreInterpretorVariable;

struct PreUniformArrayLimit {
    char uniformName[16];
    int32_t limit;
};

// The interpretor is the state of the engine's statement walk; the graph
// nodes are its statements.
class PreInterpretor : public PreInterpretorState {
public:
    explicit PreInterpretor(int32_t namingMode);
    ~PreInterpretor();
    PreInterpretor(const PreInterpretor&) = delete;
    PreInterpretor& operator=(const PreInterpretor&) = delete;

    // Walks the graph from first, writing into output (null: nothing is written).
    void Run(const PreNode* first, StringBuffer* output);
    // False when the condition cannot be evaluated; value is meaningful only when true.
    bool Evaluate(const CondNode* node, int32_t* value);
    void Define(const char* name, const char* value, uint8_t shown);
    const PreSymbol* FindSymbol(const char* name) const;
    // Empties the symbol table and its arena.
    void ResetSymbols();
    // The guard macro of a declaration, valid until the next call.
    const char* UseName(const PreDeclaration* declaration);
    void WriteDefines(StringBuffer* output);
    const char* SemanticText(const PreDeclaration* declaration) const;
    void AddUniformArrayLimit(const char* name, int32_t limit);
    // The limit registered under name, 0 when none.
    int32_t UniformArrayLimit(const char* name) const;
    const PreDeclaration* FindDeclaration(int32_t kind, const char* name) const;

    // Declarations written at the anchor points.
    void EmitVertexInput(StringBuffer* out);
    void EmitVertexOutput(StringBuffer* out);
    void EmitVertexLocals(StringBuffer* out);
    void EmitFragmentLocals(StringBuffer* out);
    void EmitUniforms(StringBuffer* out);

    PreUniformArrayLimit uniformArrayLimits[MAX_UNIFORMARRAYLIMITS] = {};
    int32_t uniformArrayLimitsCount = 0;
    RyBumpArena symbolArena;
    RyBumpArena declarationArena;
    // Naming mode 0: "shared " prefixes and semantic texts on uniform lines.
    uint8_t sharedPrefix = 0;
    uint8_t uniformSemantics = 0;
    uint8_t colonSeparator = 0;
    const char* registerFormat;
    uint8_t reducedOutput = 0;
    uint8_t vertexFetchSupport = 0;
    int32_t level = 6;
    int32_t namingMode;
    int32_t texcoordInterpolators = 8;
    int32_t colourInterpolators = 2;
    const char* centroidSuffix;
    StringBuffer guardName;
    int32_t stage = 0; // 0 vertex, 1 pixel

private:
    void DefineGuard(StringBuffer* out, const PreDeclaration* declaration, bool tab);
    const char* ArrayText(const PreDeclaration* declaration, char* text, size_t size) const;
    PreSymbol* Find(const char* name) const;

    PreDeclaration declarationRecords_[MAX_VARIABLES] = {};
};
