#include "ry2api/shaderbuilder/ShaderUniformTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(SemanticTables, KeywordsAndTexts)
{
    const struct {
        const char* word;
        int32_t id;
        const char* text;
    } cases[] = {
        {"default", 1, "DEFAULT"},
        {"semantic_default", 1, "DEFAULT"},
        {"semantic_bitangent", 7, "BINORMAL"},
        {"semantic_binormal", 7, "BINORMAL"},
        {"strict", 13, "TEXCOORDX"},
        {"semantic_texcoordx", 13, "TEXCOORDX"},
        {"semantic_texcoord3", 17, "TEXCOORD3"},
        {"semantic_texcoord4", 18, nullptr},
        {"semantic_texcoord6", 20, "TEXCOORD6"},
        {"semantic_blendWeight0", 23, "BLENDWEIGHT0"},
        {"semantic_index", 24, "INDEX"},
        {"semantic_texcoord8", 0, nullptr},
        {"Semantic_position", 0, nullptr},
        {"SEMANTIC_WORLDVIEW", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(SemanticLookup(c.word), c.id);
        if (c.id != 0) {
            const char* text = RySemanticTextById(c.id);
            EXPECT_EQ(std::string(text ? text : "(none)"), std::string(c.text ? c.text : "(none)"));
        }
    }
    EXPECT_STREQ(RyAttributeSemanticById(2), "ATTR0");
    EXPECT_STREQ(RyAttributeSemanticById(23), "ATTR10");
    EXPECT_EQ(RyAttributeSemanticById(9), nullptr);
}

TEST(UniformTable, RecordsFromBothListsAtLevelSix)
{
    UniformTableInitAt(6);
    const RyUniformRecord& skin = ryUniformTable[25];
    EXPECT_STREQ(skin.vertexName, "skinMatrix");
    EXPECT_EQ(skin.registerCount, 96);
    EXPECT_EQ(skin.registersPerElement, 4);
    EXPECT_EQ(skin.vertexRegister, 72);
    EXPECT_EQ(skin.scope, 1);

    // One record for a uniform in both lists.
    const RyUniformRecord& proj = ryUniformTable[69];
    EXPECT_STREQ(proj.vertexName, "vs_projection_params");
    EXPECT_STREQ(proj.pixelName, "fs_projection_params");
    EXPECT_EQ(proj.scope, 3);
    EXPECT_EQ(proj.vertexRegister, 10);
    EXPECT_EQ(proj.pixelRegister, 36);

    const struct {
        int id;
        int32_t count;
        int32_t perElement;
    } sizes[] = {{10, 1, 1}, {108, 1, 1}, {107, 3, 3}, {89, 4, 4}, {88, 4, 4}, {3, 7, 1}, {37, 0, 0}, {58, 1, 1}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.id);
        EXPECT_EQ(ryUniformTable[s.id].registerCount, s.count);
        EXPECT_EQ(ryUniformTable[s.id].registersPerElement, s.perElement);
    }
    EXPECT_EQ(ryUniformTable[18].fixed, 1);
    EXPECT_EQ(ryUniformTable[37].pixelRegister, -1);
    EXPECT_EQ(ryUniformTable[30].id, -1);
    EXPECT_EQ(ryUniformVertexRegisterSpec[18], 39u);
    EXPECT_EQ(ryUniformVertexRegisterSpec[25], 72u);
}

TEST(UniformTable, RegistersAndPixelAvailabilityByLevel)
{
    const struct {
        int32_t level;
        int32_t fogColor;
        bool specLightPosition0;
        bool lightColor0;
        int32_t windVertex;
    } cases[] = {
        {2, 2, false, false, 12},
        {3, 10, true, true, 28},
        {5, 10, true, true, 28},
        {6, 35, true, true, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        UniformTableInitAt(c.level);
        EXPECT_EQ(ryUniformTable[67].pixelRegister, c.fogColor);
        EXPECT_EQ((ryUniformTable[115].scope & 2) != 0, c.specLightPosition0);
        EXPECT_EQ((ryUniformTable[4].scope & 2) != 0, c.lightColor0);
        // Uniform 4 stays available to vertex shaders.
        EXPECT_EQ(ryUniformTable[4].scope & 1, 1);
        EXPECT_EQ(ryUniformTable[87].vertexRegister, c.windVertex);
    }
    UniformTableInitAt(6);
}

} // namespace
