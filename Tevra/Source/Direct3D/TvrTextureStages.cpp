#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/TvrDeviceHelpers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"

#include <algorithm>

namespace Tevra {

using namespace device;

HRESULT TvrDirect3DDevice9::GetTexture(DWORD stage, IDirect3DBaseTexture9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (stage < 16 && stageTextures_[stage]) {
        auto* base = dynamic_cast<IDirect3DBaseTexture9*>(stageTextures_[stage]);
        if (base) {
            base->AddRef();
            *out = base;
        }
    }
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    auto* object = texture ? dynamic_cast<TvrDirect3DTexture*>(texture) : nullptr;
    if ((texture && !object) || stage >= 16)
        return D3DERR_INVALIDCALL;
    const bool changed = object != stageTextures_[stage];
    if (changed) {
        COpenGLStateCache* cache = GLGetStateCache();
        if (!cache)
            return D3D_OK;
        cache->SetActiveTexture(stage);
        dirty_.stageOperations = true;
        dirty_.textureTransforms = true;
        dirty_.texture[stage] = 1;
        if (object)
            object->AddRef();
        if (stageTextures_[stage])
            stageTextures_[stage]->Release();
        stageTextures_[stage] = object;
    }
    hasMipmaps_[stage] = object && object->GetLevelCount() != 1;
    if (changed && object) {
        const GLuint name = object->GetGLTexture(int(stage));
        if (COpenGLStateCache* cache = GLGetStateCache())
            cache->BindTexture(object->GetGLTarget(), name, stage);
        dirty_.samplerAddressing = true;
        dirty_.addressing[stage] = 1;
        dirty_.samplerFiltering = true;
        dirty_.filtering[stage] = 1;
    }
    if (TvrGetDeviceSettings().forceNoTextures) {
        GLCalls().Disable(GL_TEXTURE_2D);
        GLCalls().Disable(GL_TEXTURE_RECTANGLE_ARB);
        GLCalls().Disable(GL_TEXTURE_CUBE_MAP);
        GLCalls().Disable(GL_TEXTURE_3D);
    }
    return D3D_OK;
}

// Binds each active stage's texture and combines it with the colour so far;
// the scan stops at the first stage whose colour operation is disabled.
void TvrDirect3DDevice::ApplyTextureStages(bool, bool)
{
    COpenGLStateCache* cache = GLGetStateCache();
    if (!cache)
        return;
    diffuseUseMask_ = 1;
    constexpr DWORD kDisable = 1, kSelectArg1 = 2, kArgTexture = 2;
    bool active = true;
    for (uint32_t stage = 0; stage < 8 && stage < std::max(1u, stageCount_); ++stage) {
        const DWORD op = stageStates_[stage][D3DTSS_COLOROP];
        TvrDirect3DTexture* texture = stageTextures_[stage];
        if (op == kDisable)
            active = false;
        cache->SetActiveTexture(stage);
        if (!active || !texture) {
            cache->DisableTexture(stage);
            continue;
        }
        const GLuint name = texture->GetGLTexture(int(stage));
        cache->EnableTexture(texture->GetGLTarget(), stage);
        cache->BindTexture(texture->GetGLTarget(), name, stage);
        // Point or linear filtering; mipmaps only when the texture has them.
        const DWORD* sampler = samplerStates_[stage];
        const bool linearMin = sampler[D3DSAMP_MINFILTER] >= 2;
        GLenum minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
        if (hasMipmaps_[stage] && sampler[D3DSAMP_MIPFILTER] != 0) {
            const bool linearMip = sampler[D3DSAMP_MIPFILTER] >= 2;
            minFilter = linearMin ? (linearMip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                  : (linearMip ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
        }
        cache->SetTexParameter(texture->GetGLTarget(), GL_TEXTURE_MIN_FILTER, float(minFilter), stage);
        cache->SetTexParameter(texture->GetGLTarget(), GL_TEXTURE_MAG_FILTER,
                               float(sampler[D3DSAMP_MAGFILTER] >= 2 ? GL_LINEAR : GL_NEAREST), stage);
        GLenum mode = GL_MODULATE;
        if (op == kSelectArg1 && (stageStates_[stage][D3DTSS_COLORARG1] & 0xF) == kArgTexture)
            mode = GL_REPLACE;
        cache->SetTexEnv(GL_TEXTURE_ENV_MODE, float(mode), stage);
    }
    cache->SetActiveTexture(0);
}

bool TvrDirect3DDevice::SetupTextureCombiner(uint32_t, bool, bool, bool)
{
    return false;
}

void TvrDirect3DDevice::BindStageTexture(uint32_t) {}
void TvrDirect3DDevice::ApplySamplerAddressing(uint32_t) {}
void TvrDirect3DDevice::ApplySamplerFilters(uint32_t) {}
void TvrDirect3DDevice::ApplyTextureTransform(uint32_t) {}

bool TvrDirect3DDevice::SelectTextureUnit(uint32_t)
{
    return false;
}

bool TvrDirect3DDevice::SelectClientTextureUnit(uint32_t)
{
    return false;
}

bool TvrDirect3DDevice::SelectFixedTextureUnit(uint32_t)
{
    return false;
}

} // namespace Tevra
