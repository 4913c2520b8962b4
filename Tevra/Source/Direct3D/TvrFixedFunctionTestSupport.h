#pragma once

// Shared pieces of the fixed-function state tests: capability overrides,
// pre-transformed quads and colour comparison.

#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/TvrDeviceTestSupport.h"

#include <cstdlib>
#include <vector>

namespace d3dtest {

// Forces one capability flag for a test and puts the old value back.
class CapabilityOverride {
public:
    CapabilityOverride(unsigned index, uint8_t value) : index_(index), saved_(GLCapsGet(index))
    {
        GLCapsSet(index, value);
    }
    ~CapabilityOverride() { GLCapsSet(index_, saved_); }
    CapabilityOverride(const CapabilityOverride&) = delete;
    CapabilityOverride& operator=(const CapabilityOverride&) = delete;

private:
    unsigned index_;
    uint8_t saved_;
};

inline GLint GetInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

inline float GetFloat(GLenum name)
{
    GLfloat value = 0.0f;
    glGetFloatv(name, &value);
    return value;
}

// Channels of two 0xAARRGGBB pixels agree to within `tolerance`; alpha is not compared.
inline bool ColourNear(uint32_t actual, uint32_t expected, int tolerance = 2)
{
    for (int shift : {16, 8, 0}) {
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return false;
    }
    return true;
}

struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
};

// A draw test with the device's implementation at hand.
class FixedFunctionTest : public DrawTest {
protected:
    static constexpr DWORD kTriangleList = 4;
    static constexpr DWORD kTriangleStrip = 5;

    void SetUp() override
    {
        DrawTest::SetUp();
        device9_ = Tevra::TvrDeviceFromInterface(device_);
        ASSERT_NE(device9_, nullptr);
        // Stage 0 off: draws show the vertex colour and alpha.
        ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, 1), D3D_OK);
    }

    // A pre-transformed quad over the whole target at depth z, clockwise on
    // screen, or counter-clockwise with `clockwise` false.
    void DrawScreenQuad(uint32_t colour, float z = 0.5f, bool clockwise = true)
    {
        const ScreenVertex topLeft = {0, 0, z, 1, colour}, topRight = {64, 0, z, 1, colour};
        const ScreenVertex bottomLeft = {0, 64, z, 1, colour}, bottomRight = {64, 64, z, 1, colour};
        // A triangle list: the strip handler does not take this vertex type.
        const ScreenVertex cw[6] = {topLeft, topRight, bottomLeft, topRight, bottomRight, bottomLeft};
        const ScreenVertex ccw[6] = {topLeft, bottomLeft, topRight, topRight, bottomLeft, bottomRight};
        const ScreenVertex* quad = clockwise ? cw : ccw;
        ASSERT_EQ(device_->SetFVF(0x044), D3D_OK);
        ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleList, 2, quad, sizeof(ScreenVertex)), D3D_OK);
    }

    uint32_t CentrePixel()
    {
        const std::vector<uint32_t> pixels = ReadBack();
        return pixels.size() == 64u * 64u ? pixels[32 * 64 + 32] : 0u;
    }

    Tevra::TvrDirect3DDevice9* device9_ = nullptr;
};

} // namespace d3dtest
