/*
 * Checks how a device feeds one stage's texture coordinates to OpenGL, by calling
 * SetUpTextureCoordinates directly and reading the resulting state back from OpenGL. The three
 * tests follow its three paths: a plain array pointer, division inside the vertex data, and
 * generation by the texture unit. The fixture first makes sure the stage's client unit can be
 * selected and afterwards switches off what the calls left on.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/TvrDeviceTestSupport.h"

#include <cstring>
#include <vector>

namespace {

// Being different from 0, this stage lets the tests tell its own unit from unit 0.
constexpr DWORD kStage = 1;
// The stage is added to this to name its matrix, so stage 1 uses transform 17.
constexpr DWORD kTransformTexture0 = 16;
constexpr DWORD kProjected = 0x100;

// A device whose stage 1 can take coordinates.
class TextureCoordinates : public d3dtest::DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so failure is
        // checked before device_ is used.
        if (HasFailure())
            return;
        device9_ = Tevra::TvrDeviceFromInterface(device_);
        ASSERT_NE(device9_, nullptr);
        if (!device9_->SelectClientTextureUnit(kStage))
            GTEST_SKIP() << "client texture units cannot be selected on this build";
    }
    void TearDown() override
    {
        // TearDown also runs after a failed or skipped SetUp, when device9_ may still be null.
        if (device9_) {
            glClientActiveTexture(GL_TEXTURE0 + kStage);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glClientActiveTexture(GL_TEXTURE0);
            glActiveTexture(GL_TEXTURE0 + kStage);
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_GEN_R);
            glActiveTexture(GL_TEXTURE0);
            device9_->SelectClientTextureUnit(0);
            device9_->SelectTextureUnit(0);
        }
        DrawTest::TearDown();
    }

    void SetStates(DWORD index, DWORD flags)
    {
        ASSERT_EQ(device_->SetTextureStageState(kStage, D3DTSS_TEXCOORDINDEX, index), D3D_OK);
        ASSERT_EQ(device_->SetTextureStageState(kStage, D3DTSS_TEXTURETRANSFORMFLAGS, flags), D3D_OK);
    }

    // The stage's coordinate array as OpenGL holds it.
    struct Array {
        bool enabled;
        const void* pointer;
        GLint size, stride;
    };
    // OpenGL answers these queries for the client-active unit, so the helper first checks that the
    // call under test left the stage's unit selected.
    Array ReadArray()
    {
        GLint client = 0;
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &client);
        EXPECT_EQ(client, GLint(GL_TEXTURE0 + kStage));
        Array a{};
        a.enabled = glIsEnabled(GL_TEXTURE_COORD_ARRAY) == GL_TRUE;
        void* pointer = nullptr;
        glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &pointer);
        a.pointer = pointer;
        glGetIntegerv(GL_TEXTURE_COORD_ARRAY_SIZE, &a.size);
        glGetIntegerv(GL_TEXTURE_COORD_ARRAY_STRIDE, &a.stride);
        return a;
    }

    Tevra::TvrDirect3DDevice9* device9_ = nullptr;
};

// Position, diffuse colour, then two coordinate sets of two floats: 32 bytes.
struct TwoSetVertex {
    // The colour lies at byte 12 and the coordinate sets at bytes 16 and 24.
    float x, y, z;
    uint32_t colour;
    float s0, t0, s1, t1;
};

// Format 0x242 carries two sets of two floats, 16 bytes in all. Index 1 starts at byte 8 and ends
// exactly at 16, so it is accepted; index 2 would start at 16 and need 24, so the array goes off.
TEST_F(TextureCoordinates, TheCoordinateIndexPicksASetEightBytesApart)
{
    TwoSetVertex vertices[3] = {};
    auto* bytes = reinterpret_cast<uint8_t*>(vertices);
    uint8_t* coordinates = bytes + 16;
    struct Case {
        DWORD index;
        bool enabled;
        const void* pointer;
    } const cases[] = {{0, true, coordinates}, {1, true, coordinates + 8}, {2, false, nullptr}};
    for (const Case& c : cases) {
        SetStates(c.index, 0);
        uint32_t stride = sizeof(TwoSetVertex);
        device9_->SetUpTextureCoordinates(kStage, 0x242, 3, bytes, nullptr, coordinates, stride, nullptr);
        const Array a = ReadArray();
        EXPECT_EQ(a.enabled, c.enabled) << c.index;
        // With the array off, the pointer OpenGL still holds has no meaning for the draw and is
        // not compared.
        if (!c.enabled)
            continue;
        EXPECT_EQ(a.pointer, c.pointer) << c.index;
        EXPECT_EQ(a.size, 2) << c.index;
        EXPECT_EQ(a.stride, GLint(sizeof(TwoSetVertex))) << c.index;
    }
}

// One coordinate set of up to four floats after an XYZ position.
struct ProjectedVertex {
    // The coordinates start at byte 12, and the whole vertex takes 28 bytes.
    float x, y, z;
    float c[4];
};

// This path needs useVBO off, since the function otherwise switches the array off without
// dividing.
TEST_F(TextureCoordinates, ProjectedCoordinatesAreDividedInTheVertexData)
{
    D3DMATRIX identity{};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    ASSERT_EQ(device_->SetTransform(kTransformTexture0 + kStage, &identity), D3D_OK);
    struct Case {
        // Bits 16 and 17 of the format size the set: 0 means two floats, 1 three and 2 four. The
        // array size expected afterwards is one less than the count in the flags, because the
        // divisor is not handed on.
        DWORD index, flags, fvf;
        float position[3], in[4], out[4];
        GLint size;
    } const cases[] = {
        // COUNT3: the first two by the third.
        {0, 3 | kProjected, 0x10102, {0, 0, 0}, {2, 4, 2, 9}, {1, 2, 2, 9}, 2},
        // COUNT2: the first by the second.
        {0, 2 | kProjected, 0x00102, {0, 0, 0}, {6, 3, 5, 9}, {2, 3, 5, 9}, 1},
        // COUNT4: the first three by the vertex's own fourth.
        {0, 4 | kProjected, 0x20102, {0, 0, 0}, {2, 4, 6, 2}, {1, 2, 3, 2}, 3},
        // Camera-space position through the (identity) world and view matrices.
        {0x20000, 3 | kProjected, 0x10102, {1, 2, 4}, {7, 7, 7, 7}, {0.25f, 0.5f, 7, 7}, 2},
    };
    for (const Case& c : cases) {
        SetStates(c.index, c.flags);
        ProjectedVertex vertices[2] = {};
        for (ProjectedVertex& v : vertices) {
            std::memcpy(&v.x, c.position, sizeof(c.position));
            std::memcpy(v.c, c.in, sizeof(c.in));
        }
        // The second vertex is not used, so it keeps its coordinates.
        const uint8_t used[2] = {1, 0};
        auto* bytes = reinterpret_cast<uint8_t*>(vertices);
        uint32_t stride = sizeof(ProjectedVertex);
        device9_->SetUpTextureCoordinates(kStage, c.fvf, 2, bytes, nullptr, bytes + 12, stride, used);
        // The reference points into the array, so subtracting its start gives the case number for
        // the messages.
        const size_t n = size_t(&c - cases);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(vertices[0].c[i], c.out[i]) << n << " " << i;
            EXPECT_FLOAT_EQ(vertices[1].c[i], c.in[i]) << n << " " << i;
        }
        const Array a = ReadArray();
        EXPECT_TRUE(a.enabled) << n;
        EXPECT_EQ(a.pointer, bytes + 12) << n;
        EXPECT_EQ(a.size, c.size) << n;
    }
    // A fourth component the vertex does not carry is not read.
    SetStates(0, 4 | kProjected);
    ProjectedVertex vertex = {0, 0, 0, {2, 4, 6, 2}};
    uint32_t stride = sizeof(ProjectedVertex);
    auto* bytes = reinterpret_cast<uint8_t*>(&vertex);
    // Format 0x10102 holds three floats, 12 bytes, while four are asked for, 16 bytes. The call
    // therefore returns before the division and the 2 stays as it was. A null used list means that
    // no vertex is skipped.
    device9_->SetUpTextureCoordinates(kStage, 0x10102, 1, bytes, nullptr, bytes + 12, stride, nullptr);
    EXPECT_FLOAT_EQ(vertex.c[0], 2.0f);
    EXPECT_FALSE(ReadArray().enabled);
}

// The mode comes from the upper half of the index, so the 1 in 0x30001 does not matter. 0x40000
// matches no mode: the coordinate array goes off and generation stays off too.
TEST_F(TextureCoordinates, GenerationModesSwitchOnTextureCoordinateGeneration)
{
    struct Case {
        DWORD index;
        GLint mode;
    } const cases[] = {{0x10000, GL_NORMAL_MAP}, {0x20000, GL_EYE_LINEAR}, {0x30001, GL_REFLECTION_MAP}, {0x40000, 0}};
    TwoSetVertex vertices[3] = {};
    auto* bytes = reinterpret_cast<uint8_t*>(vertices);
    for (const Case& c : cases) {
        SetStates(c.index, 0);
        uint32_t stride = sizeof(TwoSetVertex);
        device9_->SetUpTextureCoordinates(kStage, 0x242, 3, bytes, nullptr, bytes + 16, stride, nullptr);
        EXPECT_FALSE(ReadArray().enabled) << c.index;
        // Generation state is read from the active unit, and the call leaves unit 0 active after
        // setting a mode.
        glActiveTexture(GL_TEXTURE0 + kStage);
        for (GLenum gen : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R})
            EXPECT_EQ(glIsEnabled(gen) == GL_TRUE, c.mode != 0) << c.index;
        if (c.mode) {
            for (GLenum coordinate : {GL_S, GL_T, GL_R}) {
                GLint mode = 0;
                glGetTexGeniv(coordinate, GL_TEXTURE_GEN_MODE, &mode);
                EXPECT_EQ(mode, c.mode) << c.index;
            }
            GLfloat plane[4] = {};
            glGetTexGenfv(GL_T, GL_EYE_PLANE, plane);
            EXPECT_FLOAT_EQ(plane[1], 1.0f);
        }
        // Generation stays on the stage's unit only.
        glActiveTexture(GL_TEXTURE0);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S)) << c.index;
        glActiveTexture(GL_TEXTURE0 + kStage);
        // Without this the modes enabled by one case would still be on when 0x40000 expects them
        // off.
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        glActiveTexture(GL_TEXTURE0);
    }
}

} // namespace
