/*
 * Tests the draw set-up by calling the device and then reading OpenGL's own state, the stored
 * lights or the rendered pixels. Several tests change OpenGL state directly between two device
 * calls, so that a value which survives proves the device sent nothing. Devices are created
 * through the SetUpTest fixture, with the settings a test needs.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/TvrDeviceTestSupport.h"

#include <SDL.h>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

constexpr DWORD kTriangleList = 4;
constexpr DWORD kTransformView = 2;
constexpr DWORD kTransformProjection = 3;
constexpr DWORD kTransformWorld = 256;

D3DMATRIX Identity()
{
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

// The offset sits in the last row, as row vectors need, which is elements 12 to 14 in memory.
D3DMATRIX Translation(float x, float y, float z)
{
    D3DMATRIX m = Identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

D3DMATRIX Scaling(float x, float y, float z)
{
    D3DMATRIX m{};
    m.m[0][0] = x;
    m.m[1][1] = y;
    m.m[2][2] = z;
    m.m[3][3] = 1.0f;
    return m;
}

// a then b, as row vectors see them.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                m.m[r][c] += a.m[r][k] * b.m[k][c];
    return m;
}

// Compares in memory order without transposing, because Direct3D's row-major row-vector layout and
// OpenGL's column-major one put the same elements in the same places.
void ExpectMatrix(GLenum which, const D3DMATRIX& expected, const char* name)
{
    GLfloat m[16] = {};
    glGetFloatv(which, m);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], (&expected.m[0][0])[i], 1e-6f) << name << " " << i;
}

// The settings fixture with the device's implementation at hand.
class SetUpTest : public d3dtest::SettingsDrawTest {
protected:
    // Hides the base method so that device9_ is fetched anew for each device created. It returns
    // void because the ASSERT macros need that.
    void CreateWith(std::initializer_list<std::pair<const char*, DWORD>> settings)
    {
        SettingsDrawTest::CreateWith(settings);
        device9_ = Device();
        ASSERT_NE(device9_, nullptr);
    }
    Tevra::TvrDirect3DDevice9* device9_ = nullptr;
};

// Field order must match vertex format 0x042, a position followed by a diffuse colour; sizeof is
// passed as the stride.
struct Vertex {
    float x, y, z;
    uint32_t colour;
};

// Matches vertex format 0x044, a screen position with rhw followed by a diffuse colour.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
};

// A unit triangle in the left half of clip space after world, view and
// projection; the split of the matrices between the two OpenGL stacks
// follows UseCorrectTransformations, the picture does not.
class Transforms : public SetUpTest, public testing::WithParamInterface<DWORD> {};

TEST_P(Transforms, SplitBetweenModelviewAndProjection)
{
    {
        const DWORD correct = GetParam();
        CreateWith({{"UseCorrectTransformations", correct}});
        const D3DMATRIX world = Translation(-0.5f, 0.0f, 0.0f);
        const D3DMATRIX view = Scaling(2.0f, 2.0f, 1.0f);
        // The depth offset leaves the picture's outline alone but makes this matrix differ from
        // identity, so a projection that was never loaded is noticed.
        const D3DMATRIX projection = Translation(0.0f, 0.0f, 0.25f);
        ASSERT_EQ(device_->SetTransform(kTransformWorld, &world), D3D_OK);
        ASSERT_EQ(device_->SetTransform(kTransformView, &view), D3D_OK);
        ASSERT_EQ(device_->SetTransform(kTransformProjection, &projection), D3D_OK);
        ASSERT_EQ(device_->SetFVF(0x042), D3D_OK);
        const uint32_t green = 0xFF00FF00u;
        // After the world move and the view scale: (-1, -1), (-1, 1), (0, -1) in clip space, clockwise.
        const Vertex triangle[3] = {{0.0f, -0.5f, 0.0f, green}, {0.0f, 0.5f, 0.0f, green}, {0.5f, -0.5f, 0.0f, green}};
        ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleList, 1, triangle, sizeof(Vertex)), D3D_OK);
        if (correct) {
            // The order shows in the offset: world then view gives x = -0.5 * 2 = -1, while the
            // reverse would leave it at -0.5.
            ExpectMatrix(GL_MODELVIEW_MATRIX, Multiply(world, view), "modelview");
            ExpectMatrix(GL_PROJECTION_MATRIX, projection, "projection");
        } else {
            ExpectMatrix(GL_MODELVIEW_MATRIX, world, "modelview");
            ExpectMatrix(GL_PROJECTION_MATRIX, Multiply(view, projection), "projection");
        }
        const std::vector<uint32_t> pixels = ReadBack();
        ASSERT_EQ(pixels.size(), 64u * 64u);
        // Row 0 of the read-back is the top: the triangle's right angle is bottom left.
        EXPECT_EQ(pixels[60 * 64 + 2], green);
        // On the 64 by 64 target the slanted edge runs from the top left corner to column 32 at
        // the bottom, so a pixel is covered when its column is below about half its row. Row 40 is
        // green up to about column 20, which takes in column 8; row 10 ends near column 5, well
        // short of 28.
        EXPECT_EQ(pixels[40 * 64 + 8], green);
        EXPECT_EQ(pixels[10 * 64 + 28], 0xFF000000u);
        EXPECT_EQ(pixels[60 * 64 + 40], 0xFF000000u);
    }
}

INSTANTIATE_TEST_SUITE_P(UseCorrectTransformations, Transforms, testing::Values(0u, 1u));

// The 2-D projection is set up once per switch to pre-transformed drawing;
// a new viewport makes the next draw set it up again.
TEST_F(SetUpTest, PreTransformedDrawsSetUpTheProjectionOnce)
{
    CreateWith({});
    ASSERT_EQ(device_->SetFVF(0x044), D3D_OK);
    const ScreenVertex triangle[3] = {
        {0, 0, 0.5f, 1, 0xFFFF0000u}, {64, 64, 0.5f, 1, 0xFFFF0000u}, {0, 64, 0.5f, 1, 0xFFFF0000u}};
    // 2/W, -2/H, then the move by half the target and the 0.499 offset.
    D3DMATRIX twoD = Scaling(2.0f / 64.0f, -2.0f / 64.0f, 1.0f);
    // The move happens before the scale, so it appears here scaled: -31.501 * 2/64 is about
    // -0.984, and the y entry is the same with the opposite sign. The offset is expected with
    // default settings.
    twoD.m[3][0] = (-32.0f + 0.499f) * (2.0f / 64.0f);
    twoD.m[3][1] = (-32.0f + 0.499f) * (-2.0f / 64.0f);
    ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleList, 1, triangle, sizeof(ScreenVertex)), D3D_OK);
    ExpectMatrix(GL_MODELVIEW_MATRIX, twoD, "first");
    ExpectMatrix(GL_PROJECTION_MATRIX, Identity(), "projection");
    // Wipes the matrix behind the device's back. If the second draw repeated the set-up, twoD
    // would return; identity shows that it did not.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleList, 1, triangle, sizeof(ScreenVertex)), D3D_OK);
    ExpectMatrix(GL_MODELVIEW_MATRIX, Identity(), "second");
    // Smaller than the target on purpose: the matrix expected afterwards is still the one for 64
    // by 64, since the scale comes from the target size and not from the viewport.
    D3DVIEWPORT9 viewport = {0, 0, 32, 32, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleList, 1, triangle, sizeof(ScreenVertex)), D3D_OK);
    ExpectMatrix(GL_MODELVIEW_MATRIX, twoD, "after SetViewport");
}

TEST_F(SetUpTest, MaterialPowerBecomesShininessOnlyWhenItChanges)
{
    CreateWith({});
    D3DMATERIAL9 material{};
    material.Diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
    material.Power = 7.0f;
    ASSERT_EQ(device_->SetMaterial(&material), D3D_OK);
    GLint shininess = 0;
    glGetMaterialiv(GL_FRONT, GL_SHININESS, &shininess);
    // Half of 7 is 3.5, rounded up to 4.
    EXPECT_EQ(shininess, 4);
    GLfloat diffuse[4] = {};
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[1], 0.25f);
    // The same power leaves the shininess alone.
    glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 9);
    // Only the diffuse colour differs now, so the colour must arrive while the planted shininess
    // of 9 stays.
    material.Diffuse.g = 0.75f;
    ASSERT_EQ(device_->SetMaterial(&material), D3D_OK);
    glGetMaterialiv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_EQ(shininess, 9);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[1], 0.75f);
    // Null hands the stored material to OpenGL again.
    ASSERT_EQ(device_->SetMaterial(nullptr), D3D_OK);
    glGetMaterialiv(GL_FRONT, GL_SHININESS, &shininess);
    // The stored 4 replaces the planted 9, although no material value changed.
    EXPECT_EQ(shininess, 4);
    // Half of this is far beyond the int range, so it exercises the saturating conversion; only
    // the return code is checked.
    material.Power = 1e30f;
    ASSERT_EQ(device_->SetMaterial(&material), D3D_OK);
}

TEST_F(SetUpTest, LightsAreAcceptedBelowTheLightCountAndEnablingInstallsTheDefault)
{
    CreateWith({});
    D3DCAPS9 caps{};
    ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
    const DWORD count = caps.MaxActiveLights;
    // Light 3 is used below, so it has to be a valid index.
    ASSERT_GT(count, 3u);
    D3DLIGHT9 light{};
    light.Type = 1;
    // The count itself is the first index refused; count - 1 is the last one accepted.
    EXPECT_EQ(device_->SetLight(count, &light), kTvrE_INVALIDARG);
    EXPECT_EQ(device_->SetLight(count - 1, &light), D3D_OK);
    EXPECT_EQ(device_->SetLight(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->LightEnable(count, TRUE), kTvrE_INVALIDARG);

    // A slot that was never set reports null, so the record found after LightEnable must be the
    // installed default.
    EXPECT_EQ(device9_->GetStoredLight(3), nullptr);
    EXPECT_EQ(device_->LightEnable(3, TRUE), D3D_OK);
    const D3DLIGHT9* installed = device9_->GetStoredLight(3);
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->Type, 3u);
    EXPECT_FLOAT_EQ(installed->Diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(installed->Diffuse.a, 0.0f);
    EXPECT_FLOAT_EQ(installed->Specular.r, 0.0f);
    EXPECT_FLOAT_EQ(installed->Direction.z, 1.0f);
    EXPECT_FLOAT_EQ(installed->Range, 0.0f);
    // A light already set keeps its record.
    EXPECT_EQ(device_->LightEnable(count - 1, TRUE), D3D_OK);
    // Type 1 from the SetLight call above must survive; a default installed over it would read 3.
    EXPECT_EQ(device9_->GetStoredLight(count - 1)->Type, 1u);
}

TEST_F(SetUpTest, TransformsOutsideWorldViewAndProjectionAreNotReported)
{
    CreateWith({});
    ASSERT_EQ(device_->SetTransform(kTransformWorld, nullptr), D3D_OK);
    // Starts as something other than identity, so the comparison fails unless GetTransform really
    // writes the matrix that null produced.
    D3DMATRIX out = Scaling(3, 3, 3);
    ASSERT_EQ(device_->GetTransform(kTransformWorld, &out), D3D_OK);
    EXPECT_EQ(std::memcmp(&out, &static_cast<const D3DMATRIX&>(Identity()), sizeof(out)), 0);
    const D3DMATRIX texture = Scaling(2, 2, 2);
    EXPECT_EQ(device_->SetTransform(16, &texture), D3D_OK);
    // State 16 is a texture matrix: setting it works, reading it back is refused. State 257 below
    // matches no handled state and is still accepted.
    EXPECT_EQ(device_->GetTransform(16, &out), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetTransform(257, &texture), D3D_OK);
    EXPECT_EQ(device_->GetTransform(kTransformView, nullptr), D3DERR_INVALIDCALL);
}

// ForceWireframe draws lines while Caps Lock is down, filled polygons otherwise.
TEST_F(SetUpTest, ForcedWireframeFollowsCapsLock)
{
    CreateWith({{"ForceWireframe", 1}});
    ASSERT_EQ(device_->SetFVF(0x044), D3D_OK);
    const ScreenVertex triangle[3] = {
        {0, 0, 0.5f, 1, 0xFFFF0000u}, {64, 64, 0.5f, 1, 0xFFFF0000u}, {0, 64, 0.5f, 1, 0xFFFF0000u}};
    // SDL's modifier state belongs to the whole process, so it is saved here and put back at the
    // end for later tests.
    const SDL_Keymod saved = SDL_GetModState();
    // The second false checks that releasing the key brings filled polygons back, not just that
    // they are the initial state.
    for (bool caps : {false, true, false}) {
        SDL_SetModState(caps ? SDL_Keymod(saved | KMOD_CAPS) : SDL_Keymod(saved & ~KMOD_CAPS));
        ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleList, 1, triangle, sizeof(ScreenVertex)), D3D_OK);
        // The query may return separate front and back modes, so there is room for two; the front
        // one is checked.
        GLint modes[2] = {};
        glGetIntegerv(GL_POLYGON_MODE, modes);
        EXPECT_EQ(modes[0], caps ? GL_LINE : GL_FILL) << caps;
    }
    SDL_SetModState(saved);
}

} // namespace
