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

struct PreSymbol {
    const char* name;
    const char* value; // null: defined without a value
    uint8_t shown;     // written as a #define at the head of the generated texts
};

struct PreDeclaration {
    int32_t kind;
    int32_t type;
    int32_t arrayCount; // -1 none, -2 the uniform array limit of the name
    const char* name;
    int32_t semanticId;
    const char* semanticText;
    int32_t vertexRegister;
    int32_t pixelRegister;
    int32_t useCount;
    int32_t namingMode;
};

struct PreUniformArrayLimit {
    char uniformName[16];
    int32_t limit;
};

class PreInterpretor {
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

    PreSymbol* symbols[MAX_SYMBOLS] = {};
    int32_t symbolsCount = 0;
    PreDeclaration* variables[MAX_VARIABLES] = {};
    int32_t variablesCount = 0;
    PreUniformArrayLimit uniformArrayLimits[MAX_UNIFORMARRAYLIMITS] = {};
    int32_t uniformArrayLimitsCount = 0;
    RyBumpArena symbolArena;
    RyBumpArena declarationArena;
    uint8_t hideDefines = 0;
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
    StringBuffer* output = nullptr;
    int32_t stage = 0; // 0 vertex, 1 pixel

private:
    void Declare(const PreNodeDeclaration* node);
    void Use(const PreNodeUse* node);
    void DefineGuard(StringBuffer* out, const PreDeclaration* declaration, bool tab);
    const char* ArrayText(const PreDeclaration* declaration, char* text, size_t size) const;
    PreSymbol* Find(const char* name) const;

    PreSymbol symbolRecords_[MAX_SYMBOLS] = {};
    PreDeclaration declarationRecords_[MAX_VARIABLES] = {};
};
