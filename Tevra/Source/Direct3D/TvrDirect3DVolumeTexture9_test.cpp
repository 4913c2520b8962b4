// Volume textures on the device: level storage, LockBox and the 3-D upload.

#include "Tevra/Source/Direct3D/TvrDirect3DVolumeTexture9.h"

#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Tevra::D3DBOX;
using Tevra::D3DLOCKED_BOX;
using Tevra::IDirect3DVolumeTexture9;

// Volumes here are cubes, so width, height and depth share one side and the expected pitches are
// easy to work out by hand.
class VolumeTexture : public d3dtest::DrawTest {
protected:
    // The caller owns the returned reference and must release it. A mismatch in the result is
    // recorded without stopping, so callers check the pointer themselves before using it.
    IDirect3DVolumeTexture9* Make(UINT side, UINT levels, D3DFORMAT format, HRESULT expected = D3D_OK)
    {
        IDirect3DVolumeTexture9* texture = nullptr;
        EXPECT_EQ(device_->CreateVolumeTexture(side, side, side, levels, 0, format, D3DPOOL_MANAGED, &texture, nullptr),
                  expected);
        return texture;
    }
    // Reaches methods of the texture base, such as GetDirtyMask and GetGLTexture, that the public
    // interface does not have.
    static Tevra::TvrDirect3DVolumeTexture9* Object(IDirect3DVolumeTexture9* texture)
    {
        return dynamic_cast<Tevra::TvrDirect3DVolumeTexture9*>(texture);
    }
};

TEST_F(VolumeTexture, PitchesAndBoxOffsets)
{
    IDirect3DVolumeTexture9* texture = Make(16, 1, D3DFMT_A8R8G8B8);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetType(), DWORD(D3DRTYPE_VOLUMETEXTURE));
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    Tevra::D3DVOLUME_DESC desc{};
    EXPECT_EQ(texture->GetLevelDesc(0, &desc), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->GetVolumeLevel(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->AddDirtyBox(nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->GetPriority(), DWORD(D3DERR_INVALIDCALL));
    EXPECT_EQ(Object(texture)->GetGLTarget(), GLenum(GL_TEXTURE_3D));

    D3DLOCKED_BOX whole{};
    ASSERT_EQ(texture->LockBox(0, &whole, nullptr, D3DLOCK_READONLY), D3D_OK);
    // 16 texels of 4 bytes make a row of 64 bytes, and 16 such rows make a slice of 1024.
    EXPECT_EQ(whole.RowPitch, 64);
    EXPECT_EQ(whole.SlicePitch, 1024);
    EXPECT_EQ(texture->UnlockBox(0), D3D_OK);
    // Depends on two things: a new texture starts with no dirty levels, and a read-only lock adds
    // none.
    EXPECT_EQ(Object(texture)->GetDirtyMask(), 0u);

    const D3DBOX box{2, 3, 16, 16, 4, 16};
    D3DLOCKED_BOX part{};
    ASSERT_EQ(texture->LockBox(0, &part, &box, 0), D3D_OK);
    // Front 4, Top 3 and Left 2 give 4 * 1024 + 3 * 64 + 2 * 4 = 4296 bytes from the start of the
    // level.
    EXPECT_EQ(static_cast<uint8_t*>(part.pBits) - static_cast<uint8_t*>(whole.pBits), 4296);
    EXPECT_NE(Object(texture)->GetDirtyMask(), 0u);

    // Boxes and levels outside the texture are refused.
    const D3DBOX outside{0, 0, 16, 16, 16, 17};
    // Front 16 is the first value refused at depth 16, where slices run from 0 to 15.
    EXPECT_EQ(texture->LockBox(0, &part, &outside, 0), D3DERR_INVALIDCALL);
    // The texture has one level, so level 1 has no surface to lock.
    EXPECT_EQ(texture->LockBox(1, &part, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->LockBox(0, nullptr, nullptr, 0), D3DERR_INVALIDCALL);
    texture->Release();
}

TEST_F(VolumeTexture, CompressedVolumesAreNotLocked)
{
    // Creating a compressed volume succeeds; it is only the lock that is refused.
    IDirect3DVolumeTexture9* texture = Make(16, 1, D3DFMT_DXT1);
    ASSERT_NE(texture, nullptr);
    D3DLOCKED_BOX locked{};
    EXPECT_EQ(texture->LockBox(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    texture->Release();
    EXPECT_EQ(device_->CreateVolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    // The same size with a depth of 4 works, which pins the failure below on the zero depth.
    Make(4, 1, D3DFMT_A8R8G8B8, D3D_OK)->Release();
    IDirect3DVolumeTexture9* none = nullptr;
    EXPECT_EQ(device_->CreateVolumeTexture(4, 4, 0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &none, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(none, nullptr);
}

TEST_F(VolumeTexture, SlicesWrittenThroughLockBoxReachTheTexture)
{
    IDirect3DVolumeTexture9* texture = Make(4, 1, D3DFMT_A8R8G8B8);
    ASSERT_NE(texture, nullptr);
    D3DLOCKED_BOX locked{};
    ASSERT_EQ(texture->LockBox(0, &locked, nullptr, 0), D3D_OK);
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // Steps by the returned pitches instead of the packed width, since a row's pitch
                // need not equal its texel bytes.
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + z * locked.SlicePitch +
                                                        y * locked.RowPitch);
                // Each texel names its own place: z in red, y in green, x in blue. At x 1, y 2, z
                // 3 the value is 0xFFC08040, and the largest step, 3 * 0x40, still fits its byte.
                row[x] = 0xFF000000u | uint32_t(z * 0x40) << 16 | uint32_t(y * 0x40) << 8 | uint32_t(x * 0x40);
            }
    ASSERT_EQ(texture->UnlockBox(0), D3D_OK);
    // Through the device's stage as a draw would bind it.
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    const GLuint name = Object(texture)->GetGLTexture();
    ASSERT_NE(name, 0u);
    GLCalls().BindTexture(GL_TEXTURE_3D, name);
    std::vector<uint32_t> texels(64, 0);
    // This format and type pair returns each texel as one 0xAARRGGBB integer, the form written
    // above, so no channel needs swapping before the comparison.
    GLCalls().GetTexImage(GL_TEXTURE_3D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(texels[size_t(z * 16 + y * 4 + x)],
                          0xFF000000u | uint32_t(z * 0x40) << 16 | uint32_t(y * 0x40) << 8 | uint32_t(x * 0x40))
                    << x << " " << y << " " << z;
    // The upload has used up the dirty state that the lock set.
    EXPECT_EQ(Object(texture)->GetDirtyMask(), 0u);
    // The stage lets go of the texture before the test gives up its own reference.
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    texture->Release();
}

// A volume written again after its first upload: every row of every slice
// reaches the texture, not only the rows the stacked dirty rectangle names.
TEST_F(VolumeTexture, ASecondWriteReplacesEverySlice)
{
    IDirect3DVolumeTexture9* texture = Make(4, 1, D3DFMT_A8R8G8B8);
    ASSERT_NE(texture, nullptr);
    // A failed assertion inside the lambda leaves only the lambda; the test body goes on after it.
    auto write = [&](uint32_t base) {
        D3DLOCKED_BOX locked{};
        ASSERT_EQ(texture->LockBox(0, &locked, nullptr, 0), D3D_OK);
        for (int z = 0; z < 4; ++z)
            for (int y = 0; y < 4; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + z * locked.SlicePitch +
                                                        y * locked.RowPitch);
                for (int x = 0; x < 4; ++x)
                    row[x] = base + uint32_t(z * 16 + y * 4 + x);
            }
        ASSERT_EQ(texture->UnlockBox(0), D3D_OK);
        ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
        // Asked for within each write, so the first contents are already in the texture when the
        // second write begins.
        ASSERT_NE(Object(texture)->GetGLTexture(), 0u);
    };
    write(0xFF000000u);
    // The new base differs in the red byte, so a row left over from the first write would read
    // back as 0xFF0000xx.
    write(0xFF100000u);
    GLCalls().BindTexture(GL_TEXTURE_3D, Object(texture)->GetGLTexture());
    std::vector<uint32_t> texels(64, 0);
    GLCalls().GetTexImage(GL_TEXTURE_3D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
    // Texels come back packed in slice, row, column order: number 37 is z 2, y 1, x 1 and must
    // read 0xFF100025.
    for (uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ(texels[i], 0xFF100000u + i) << "texel " << i;
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    texture->Release();
}

} // namespace
