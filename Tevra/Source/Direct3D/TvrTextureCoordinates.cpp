#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/TvrDeviceHelpers.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"

#include <cstring>

namespace Tevra {

using namespace device;

namespace {

constexpr DWORD kGenerateNormal = 0x10000;
constexpr DWORD kGeneratePosition = 0x20000;
constexpr DWORD kGenerateReflection = 0x30000;
constexpr DWORD kProjected = 0x100;

const GLfloat kEyePlaneS[4] = {1.0f, 0.0f, 0.0f, 0.0f};
const GLfloat kEyePlaneT[4] = {0.0f, 1.0f, 0.0f, 0.0f};
const GLfloat kEyePlaneR[4] = {0.0f, 0.0f, 1.0f, 0.0f};

struct Vector {
    float x, y, z;
};

// A row vector with w = 1 times the matrix, keeping x, y and z.
Vector Transform(const Vector& v, const D3DMATRIX& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2]};
}

// Vertex data need not be float-aligned.
float LoadFloat(const uint8_t* at)
{
    float value;
    std::memcpy(&value, at, 4);
    return value;
}

void StoreFloat(uint8_t* at, float value)
{
    std::memcpy(at, &value, 4);
}

Vector LoadVector(const uint8_t* at)
{
    return {LoadFloat(at), LoadFloat(at + 4), LoadFloat(at + 8)};
}

// Bytes of all coordinate sets of a vertex, each at its own size.
uint32_t CoordinateBytes(DWORD fvf)
{
    static const uint32_t kFloats[4] = {2, 3, 4, 1};
    uint32_t bytes = 0;
    const uint32_t sets = std::min<uint32_t>((fvf >> 8) & 0xF, 8);
    for (uint32_t i = 0; i < sets; ++i)
        bytes += 4 * kFloats[(fvf >> (16 + 2 * i)) & 3];
    return bytes;
}

} // namespace

void TvrDirect3DDevice::SetUpTextureCoordinates(uint32_t stage, DWORD fvf, uint32_t count, const uint8_t* position,
                                                const uint8_t* normal, uint8_t* coordinates, uint32_t& stride,
                                                const uint8_t* used)
{
    COpenGLStateCache* cache = GLGetStateCache();
    if (stage >= kMaxUnits || !cache || !SelectClientTextureUnit(stage))
        return;
    cache->SetClientState(GL_TEXTURE_COORD_ARRAY, true);
    const DWORD index = stageStates_[stage][D3DTSS_TEXCOORDINDEX];
    const DWORD generation = index & 0xFFFF0000u;
    const bool projected = (stageStates_[stage][D3DTSS_TEXTURETRANSFORMFLAGS] & kProjected) != 0;
    const uint32_t dimension = textureCoordinateDimension_[stage];
    // Coordinates the vertex does not carry are never read: the array goes
    // off instead of keeping a pointer from an earlier draw.
    const uint32_t available = CoordinateBytes(fvf);

    if (!generation && !projected) {
        // Earlier sets count as two floats each.
        const uint32_t offset = (index & 0xFFFF) * 8;
        if (dimension < 1 || dimension > 4 || uint64_t(offset) + dimension * 4 > available) {
            cache->SetClientState(GL_TEXTURE_COORD_ARRAY, false);
            return;
        }
        GLCalls().TexCoordPointer(GLint(dimension), GL_FLOAT, GLsizei(stride), coordinates + offset);
        return;
    }

    if (generation && !projected) {
        cache->SetClientState(GL_TEXTURE_COORD_ARRAY, false);
        GLint mode;
        if (generation == kGenerateNormal)
            mode = GL_NORMAL_MAP;
        else if (generation == kGeneratePosition)
            mode = GL_EYE_LINEAR;
        else if (generation == kGenerateReflection)
            mode = GL_REFLECTION_MAP;
        else
            return;
        // Generation belongs to the texture unit, so the stage's unit is made active for it.
        if (!SelectTextureUnit(stage))
            return;
        for (GLenum coordinate : {GL_S, GL_T, GL_R})
            GLCalls().TexGeni(coordinate, GL_TEXTURE_GEN_MODE, mode);
        GLCalls().TexGenfv(GL_S, GL_EYE_PLANE, kEyePlaneS);
        GLCalls().TexGenfv(GL_T, GL_EYE_PLANE, kEyePlaneT);
        GLCalls().TexGenfv(GL_R, GL_EYE_PLANE, kEyePlaneR);
        GLCalls().Enable(GL_TEXTURE_GEN_S);
        GLCalls().Enable(GL_TEXTURE_GEN_T);
        GLCalls().Enable(GL_TEXTURE_GEN_R);
        generatingUnits_ |= 1u << stage;
        SelectTextureUnit(0);
        return;
    }

    // Projected coordinates are divided in software, in the vertex data.
    if (TvrGetDeviceSettings().useVBO) {
        cache->SetClientState(GL_TEXTURE_COORD_ARRAY, false);
        return;
    }
    if (stride == 0)
        stride = TvrFVFVertexSize(fvf);
    // The fourth component is read for dimension 4; two are handed on at least.
    if (stride == 0 || dimension < 2 || dimension > 4 || dimension * 4 > available) {
        cache->SetClientState(GL_TEXTURE_COORD_ARRAY, false);
        return;
    }
    D3DMATRIX matrix = textureMatrices_[stage];
    matrix.m[3][3] = 1.0f;
    const bool fromPosition = generation == kGeneratePosition;
    const bool fromNormal = generation == kGenerateNormal;
    for (uint32_t i = 0; i < count; ++i) {
        if (used && !used[i])
            continue;
        uint8_t* c = coordinates + size_t(i) * stride;
        Vector v;
        if (fromPosition || fromNormal) {
            if (fromPosition)
                v = LoadVector(position + size_t(i) * stride);
            else
                v = normal ? LoadVector(normal + size_t(i) * stride) : Vector{0.0f, 0.0f, 0.0f};
            v = Transform(Transform(Transform(v, world_), view_), matrix);
        } else {
            // Other generation modes have no source vector here; the vertex's own coordinates serve.
            v = {LoadFloat(c), dimension >= 2 ? LoadFloat(c + 4) : 0.0f, dimension >= 3 ? LoadFloat(c + 8) : 0.0f};
            v = Transform(v, matrix);
        }
        if (dimension == 2) {
            StoreFloat(c, v.x / v.y);
        } else if (dimension == 3) {
            StoreFloat(c, v.x / v.z);
            StoreFloat(c + 4, v.y / v.z);
        } else {
            const float w = 1.0f / LoadFloat(c + 12);
            StoreFloat(c, v.x * w);
            StoreFloat(c + 4, v.y * w);
            StoreFloat(c + 8, v.z * w);
        }
    }
    GLCalls().TexCoordPointer(GLint(dimension - 1), GL_FLOAT, GLsizei(stride), coordinates);
}

} // namespace Tevra
