/*
 * Holds the texture side of the fixed-function pipeline: it records which texture each stage has
 * and, before a draw, turns stage and sampler states into OpenGL bindings, texture parameters,
 * matrices and combiners. Setters only raise dirty flags, a group flag for the whole device and
 * one per stage, and ApplyTextureStages consumes them. It settles which stages are active, binds
 * their textures, builds a colour and an alpha combiner, then applies filters, addressing and
 * matrices. A stage whose combiners do not read a texture is moved to a shared default texture,
 * which AppliedTexture then reports to the later steps. Most OpenGL state goes through the state
 * cache, so a context and a cache must exist.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrDeviceHelpers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"

#include <algorithm>
#include <iterator>

namespace Tevra {

using namespace device;

namespace {

// Texture operations.
constexpr DWORD kOpDisable = 1;
constexpr DWORD kOpSelectArg1 = 2;
constexpr DWORD kOpSelectArg2 = 3;
// The numbering matters: the combiner setup tests the run from 4 to 14 as a range of operations
// that ignore the third argument.
constexpr DWORD kOpModulate = 4;
constexpr DWORD kOpModulate2x = 5;
constexpr DWORD kOpModulate4x = 6;
constexpr DWORD kOpAdd = 7;
constexpr DWORD kOpAddSigned = 8;
constexpr DWORD kOpAddSigned2x = 9;
constexpr DWORD kOpSubtract = 10;
constexpr DWORD kOpAddSmooth = 11;
constexpr DWORD kOpBlendDiffuseAlpha = 12;
constexpr DWORD kOpBlendTextureAlpha = 13;
constexpr DWORD kOpBlendFactorAlpha = 14;
constexpr DWORD kOpBlendCurrentAlpha = 16;
constexpr DWORD kOpModulateInvAlphaAddColour = 20;
constexpr DWORD kOpDotProduct3 = 24;
constexpr DWORD kOpMultiplyAdd = 25;
constexpr DWORD kOpLerp = 26;

// Arguments: a source in the low bits and two modifiers.
constexpr DWORD kArgSourceMask = 0x0F;
// An argument is one source plus optional modifiers, so 0x12 is the complement of the texture and
// 0x22 is its alpha copied to every channel.
constexpr DWORD kArgDiffuse = 0;
constexpr DWORD kArgCurrent = 1;
constexpr DWORD kArgTexture = 2;
constexpr DWORD kArgFactor = 3;
constexpr DWORD kArgSpecular = 4;
constexpr DWORD kArgComplement = 0x10;
constexpr DWORD kArgAlphaReplicate = 0x20;

constexpr DWORD kSamplerAddressV = 2;
constexpr DWORD kSamplerAddressW = 3;
constexpr DWORD kProjected = 0x100;

DWORD Source(DWORD argument)
{
    return argument & kArgSourceMask;
}

GLenum AddressToGL(DWORD mode)
{
    // Modes other than 2, 3 and 4 end up as repeat, unknown values included.
    switch (mode) {
    case 2:
        return GL_MIRRORED_REPEAT;
    case 3:
        return GL_CLAMP_TO_EDGE;
    case 4:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

void SetIdentity(D3DMATRIX& m)
{
    m = {};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
}

// Row vectors: a × b applies a first.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

// One combiner input: OpenGL source (0 when the argument has none) and operand.
struct CombinerInput {
    // A zero source comes from specular and from source numbers above it; the combiner setup must
    // then find another way or pass the previous result through.
    GLenum source = 0;
    GLenum operand = 0;
};

// Render-target textures that OpenGL draws into hold its bottom-up image, so
// Direct3D's rows arrive upside down.
bool StoredUpsideDown(const TvrDirect3DTexture* texture)
{
    return texture->GetKind() == TvrDirect3DTexture::kKindRenderTarget && texture->IsFramebufferBacked();
}

} // namespace

// --- Unit selection ---

namespace {

// Makes a unit below `limit` active (or client-active); false without
// multitexturing, a context or a state cache, and past the 16 units the
// state arrays hold.
bool SelectUnit(bool hasContext, uint32_t unit, int32_t limit, bool client)
{
    // The unit is compared with kMaxUnits first, so the cast to a signed number cannot turn
    // negative. A limit of 0 refuses every unit.
    if (unit >= kMaxUnits || !hasContext || !GLCapsGet(kGLCapMultitexture) || int32_t(unit) >= limit)
        return false;
    COpenGLStateCache* cache = Cache();
    if (!cache)
        return false;
    if (client)
        cache->SetClientActiveTexture(unit);
    else
        cache->SetActiveTexture(unit);
    return true;
}

} // namespace

// Binding and sampler state use the image-unit limit; coordinate arrays and fixed-function
// matrices have limits of their own in the two methods below.
bool TvrDirect3DDevice::SelectTextureUnit(uint32_t unit)
{
    return SelectUnit(context_ != nullptr, unit, GLCapsGetInt(kGLLimitImageUnits), false);
}

bool TvrDirect3DDevice::SelectClientTextureUnit(uint32_t unit)
{
    return SelectUnit(context_ != nullptr, unit, GLCapsGetInt(kGLLimitTextureCoordinates), true);
}

bool TvrDirect3DDevice::SelectFixedTextureUnit(uint32_t unit)
{
    // This test has to come first, because the static keeps its first answer for the rest of the
    // process and for every device.
    if (!context_)
        return false;
    // Asked once, with a context current.
    static const int32_t fixedUnits = GLGetMaxTextureUnits();
    return SelectUnit(true, unit, fixedUnits, false);
}

// --- Stage textures ---

TvrDirect3DTexture* TvrDirect3DDevice::DefaultStageTexture()
{
    // If creation yields null, the next call tries again.
    if (!defaultTexture_)
        defaultTexture_ = CreateDefaultTexture();
    // Every draw with a stage on the default texture asks: cast once.
    if (defaultTexture_ != defaultTextureSeen_) {
        // The pointer last cast is remembered beside its result, so the cast is repeated only when
        // defaultTexture_ changes.
        defaultTextureSeen_ = defaultTexture_;
        defaultTextureObject_ = defaultTexture_ ? dynamic_cast<TvrDirect3DTexture*>(defaultTexture_) : nullptr;
    }
    return defaultTextureObject_;
}

// Chooses the texture that the binding, sampler and matrix steps work on. A stage's own texture
// wins unless its combiners ignore it, and under a pixel program it wins regardless. An empty
// stage gets the default texture, and the result is null when that does not exist either.
TvrDirect3DTexture* TvrDirect3DDevice::AppliedTexture(uint32_t stage)
{
    if (stage >= kMaxUnits)
        return nullptr;
    // The default texture stands in for the combiners alone: a pixel
    // program samples the stage's own.
    if (stageTextures_[stage] && (!stageOnDefault_[stage] || pixelShaderActive_))
        return stageTextures_[stage];
    return DefaultStageTexture();
}

// The caller receives a reference of its own and must release it. An empty stage succeeds with a
// null result, while a stage out of range fails with the output already cleared.
HRESULT TvrDirect3DDevice9::GetTexture(DWORD stage, IDirect3DBaseTexture9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (stage >= kMaxUnits)
        return D3DERR_INVALIDCALL;
    if (stageTextures_[stage]) {
        if (auto* base = dynamic_cast<IDirect3DBaseTexture9*>(stageTextures_[stage])) {
            base->AddRef();
            *out = base;
        }
    }
    return D3D_OK;
}

// Stores the texture and binds it at once, but leaves sampler state, matrix and combiner to the
// next draw through the dirty flags. Passing null empties the stage. A stage in range whose unit
// cannot be selected reports success and keeps what it had.
HRESULT TvrDirect3DDevice9::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    auto* object = texture ? dynamic_cast<TvrDirect3DTexture*>(texture) : nullptr;
    if ((texture && !object) || stage >= kMaxUnits)
        return D3DERR_INVALIDCALL;
    const bool changed = object != stageTextures_[stage];
    if (changed) {
        if (!SelectTextureUnit(stage))
            return D3D_OK;
        dirty_.stageOperations = true;
        dirty_.textureTransforms = true;
        dirty_.texture[stage] = 1;
        if ((object == nullptr) != (stageTextures_[stage] == nullptr)) {
            // The combiner depends on whether the stage has a texture of its own.
            dirty_.stageStates = true;
            dirty_.stage[stage] = 1;
        }
        // The stage owns one reference to its texture. The new one is taken before the old one is
        // dropped, so releasing the old texture cannot take the new one with it.
        if (object)
            object->AddRef();
        if (stageTextures_[stage])
            stageTextures_[stage]->Release();
        stageTextures_[stage] = object;
    }
    // This runs even when the same texture is set again, so the flag follows the texture's current
    // level count.
    hasMipmaps_[stage] = object && object->GetLevelCount() != 1;
    if (changed && object) {
        const GLuint name = object->GetGLTexture(int(stage));
        if (COpenGLStateCache* cache = Cache())
            cache->BindTexture(object->GetGLTarget(), name, stage);
        // OpenGL keeps filters and wrap modes in the texture object, so a newly set texture needs
        // this stage's sampler state again.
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

// --- Application before a fixed-function draw ---

void TvrDirect3DDevice::ApplyTextureStages(bool hasDiffuse, bool hasSpecular)
{
    const uint32_t units = std::min(unitCount_, kMaxUnits);
    // Nothing flagged: the active stages only bind (and upload) their textures.
    if (!dirty_.stageOperations && !dirty_.allStages && !colourSum_ && !dirty_.stageStates &&
        !dirty_.samplerFiltering && !dirty_.samplerAddressing && !dirty_.textureTransforms && !dirty_.lodBias) {
        BindActiveStageTextures(units);
        return;
    }
    // Combiners cover the first stageCount_ stages, while binding and sampler state cover
    // unitCount_ units; the two counts need not agree.
    const uint32_t stages = std::min(stageCount_, kMaxUnits);

    if (dirty_.stageOperations) {
        uint8_t previous[16];
        std::copy(std::begin(stageActive_), std::end(stageActive_), previous);
        // Activity is worked out afresh: the first stage with a disabled colour operation ends the
        // chain. Colour operations 4, 4, 1, 4 leave stages 0 and 1 active, and stage 3 stays
        // inactive despite its modulate. With a pixel program there is no such end and every unit
        // counts as active.
        std::fill(std::begin(stageActive_), std::end(stageActive_), uint8_t(0));
        for (uint32_t s = 0; s < units; ++s) {
            if (stageStates_[s][D3DTSS_COLOROP] == kOpDisable && !pixelShaderActive_)
                break;
            stageActive_[s] = 1;
        }
        // Sampler state and texture matrices set on an inactive stage wait
        // there until it becomes active.
        for (uint32_t s = 0; s < units; ++s) {
            if (!stageActive_[s] || previous[s])
                continue;
            // A setter may have raised this stage's own flag while it was inactive and the group
            // flag has since been lowered. Raising the group again lets the loop below pick up the
            // waiting state.
            dirty_.samplerFiltering = dirty_.samplerFiltering || dirty_.filtering[s];
            dirty_.samplerAddressing = dirty_.samplerAddressing || dirty_.addressing[s];
            dirty_.textureTransforms = dirty_.textureTransforms || dirty_.texture[s];
        }
        if (!pixelShaderActive_) {
            bool changed = false;
            for (uint32_t s = 0; s < stages; ++s) {
                // Once one stage differs, every later one is flagged too. Going from 1, 1, 0 to 1,
                // 0, 0 flags stages 1 and 2 and leaves stage 0 alone.
                changed = changed || stageActive_[s] != previous[s];
                if (changed) {
                    dirty_.stage[s] = 1;
                    dirty_.stageStates = true;
                    if (GLCapsGet(kGLCapLODBias))
                        dirty_.lodBias = true;
                }
            }
        }
        dirty_.stageOperations = false;
    }

    // Both requests are read and lowered before the loop, because SetupTextureCombiner may raise
    // them again for the next draw. Lowering them afterwards would lose that. The colour exchange
    // is likewise dropped here and set again if a combiner still needs it.
    const bool forceAll = dirty_.allStages || colourSum_;
    dirty_.allStages = false;
    colourSum_ = false;
    if (forceAll)
        exchangeColours_ = false;

    // Force-all opens the combiner step by itself: the colour-sum and
    // exchanged-colour combiners depend on each draw's vertex colours.
    const bool combiners = (dirty_.stageStates || forceAll) && GLCapsGet(kGLCapTextureEnvCombine) &&
                           !pixelShaderActive_;
    // Only combiners that cannot apply flagged: as with nothing flagged.
    if (!combiners && !dirty_.samplerFiltering && !dirty_.samplerAddressing && !dirty_.textureTransforms &&
        !dirty_.lodBias) {
        BindActiveStageTextures(units);
        dirty_.stageStates = false;
        return;
    }
    bool filtersPending = false, addressingPending = false, transformPending = false;
    for (uint32_t s = 0; s < units; ++s) {
        const bool active = stageActive_[s] != 0;
        // Binding comes before the sampler steps, since OpenGL texture parameters go to the
        // texture bound on the unit.
        if (active)
            BindStageTexture(s);

        if (combiners && s < stages && (dirty_.stage[s] || forceAll)) {
            // The stage's bit is cleared once, ahead of both combiners, and either of them can set
            // it again.
            diffuseUseMask_ &= ~(1u << s);
            const bool wasOnDefault = stageOnDefault_[s] != 0;
            // The stage leaves the default texture before its combiners are built, so that
            // AppliedTexture shows them the stage's own texture and they can report whether it is
            // read.
            stageOnDefault_[s] = 0;
            const bool colourReads = SetupTextureCombiner(s, hasDiffuse, hasSpecular, true);
            const bool alphaReads = SetupTextureCombiner(s, hasDiffuse, hasSpecular, false);
            const bool readsTexture = colourReads || alphaReads;
            // An active stage that reads no texture goes onto the default one and keeps its flag,
            // so its combiners are built again the next time stage states are due.
            if (!active || readsTexture)
                dirty_.stage[s] = 0;
            else
                stageOnDefault_[s] = 1;
            // This happens, for example, when a textured stage changes from modulate to selecting
            // the diffuse colour: the default texture replaces its own. The loop above bound the
            // former choice, so the new one is bound here, and the flags make the steps below
            // treat it in the same pass.
            if (active && (stageOnDefault_[s] != 0) != wasOnDefault && stageTextures_[s]) {
                // The stage changes texture: bind it and give it its sampler
                // state and texture matrix.
                BindStageTexture(s);
                dirty_.samplerFiltering = dirty_.samplerAddressing = dirty_.textureTransforms = true;
                dirty_.filtering[s] = dirty_.addressing[s] = dirty_.texture[s] = 1;
            }
        }

        // A flagged stage with a texture is applied; an active one without
        // stays pending, an inactive one keeps its flag until it is active.
        const bool withTexture = active && AppliedTexture(s) != nullptr;
        auto apply = [&](bool group, uint8_t& flag, void (TvrDirect3DDevice::*step)(uint32_t), bool& pending) {
            // Both flags must be up: the group's says that something of this kind is due, the
            // stage's says that it is due here.
            if (!group || !flag)
                return;
            if (withTexture) {
                (this->*step)(s);
                flag = 0;
            } else if (active) {
                pending = true;
            }
        };
        apply(dirty_.samplerFiltering, dirty_.filtering[s], &TvrDirect3DDevice::ApplySamplerFilters, filtersPending);
        apply(dirty_.samplerAddressing, dirty_.addressing[s], &TvrDirect3DDevice::ApplySamplerAddressing,
              addressingPending);
        apply(dirty_.textureTransforms, dirty_.texture[s], &TvrDirect3DDevice::ApplyTextureTransform,
              transformPending);
        // The bias has no flag per stage, so one change sends it again to each active stage.
        if (dirty_.lodBias && active && SelectTextureUnit(s)) {
            if (COpenGLStateCache* cache = Cache())
                cache->SetTextureLODBias(BitsFloat(lodBias_[s]), s);
        }
    }

    // With no active stage the vertex colour is the result, so bit 0 alone marks the diffuse
    // colour as used.
    if (!stageActive_[0])
        diffuseUseMask_ = 1;
    dirty_.stageStates = false;
    dirty_.lodBias = false;
    // A group stays raised only for active stages that had no texture. Inactive stages keep their
    // own flags without holding the group up, and the activation step at the top raises it for
    // them later.
    dirty_.samplerFiltering = filtersPending;
    dirty_.samplerAddressing = addressingPending;
    dirty_.textureTransforms = transformPending;
}

// The short path for draws without state changes. It still visits each active stage, because a
// texture may have new contents to upload.
void TvrDirect3DDevice::BindActiveStageTextures(uint32_t units)
{
    for (uint32_t s = 0; s < units; ++s)
        if (stageActive_[s])
            BindStageTexture(s);
    if (!stageActive_[0])
        diffuseUseMask_ = 1;
}

// Binds the applied texture and, for fixed-function drawing, enables its target on the unit. A
// record of the last successful binding lets unchanged draws leave early.
void TvrDirect3DDevice::BindStageTexture(uint32_t stage)
{
    COpenGLStateCache* cache = Cache();
    if (!cache || stage >= kMaxUnits)
        return;
    if (TvrGetDeviceSettings().forceNoTextures) {
        if (SelectTextureUnit(stage))
            cache->DisableTexture(stage);
        return;
    }
    TvrDirect3DTexture* texture = AppliedTexture(stage);
    if (!texture)
        return;
    // Bound and enabled here before, with no upload due and no binding moved
    // on the context since: nothing to do.
    StageBinding& bound = stageBindings_[stage];
    // Enabling a texture target matters to the fixed pipeline alone; a pixel program samples
    // whatever is bound.
    const bool enable = !pixelShaderActive_;
    if (bound.texture == texture && stageActive_[stage] && bound.enabled == enable &&
        bound.changes == cache->GetTextureBindingChanges() && bound.cache == cache->GetSerial() &&
        bound.name && bound.name == texture->UploadedName())
        return;
    // The record is emptied before any work, so a binding that does not complete is tried again on
    // the next draw.
    bound = {};
    const GLuint name = texture->GetGLTexture(int(stage));
    const GLenum target = texture->GetGLTarget();
    if (enable && SelectTextureUnit(stage))
        cache->EnableTexture(target, stage);
    if (!stageActive_[stage])
        return;
    cache->BindTexture(target, name, stage);
    // The record is filled in only if the cache confirms both the binding and the enabled target.
    // The change count is read after the bind, so the bind's own effect on it is already included.
    if (cache->GetBoundTexture(target, stage) == name && (!enable || cache->GetEnabledTexture(stage) == target))
        bound = {texture, name, cache->GetSerial(), cache->GetTextureBindingChanges(), enable};
}

void TvrDirect3DDevice::ApplySamplerAddressing(uint32_t stage)
{
    TvrDirect3DTexture* texture = AppliedTexture(stage);
    COpenGLStateCache* cache = Cache();
    if (!texture || !cache || !SelectTextureUnit(stage))
        return;
    const DWORD* sampler = samplerStates_[stage];
    const GLenum target = texture->GetGLTarget();
    GLenum wrapS = AddressToGL(sampler[D3DSAMP_ADDRESSU]);
    GLenum wrapT = AddressToGL(sampler[kSamplerAddressV]);
    if (texture->IsRectangleTexture()) {
        // Rectangle textures cannot repeat.
        if (wrapS == GL_REPEAT || wrapS == GL_MIRRORED_REPEAT)
            wrapS = GL_CLAMP_TO_EDGE;
        // Mirrored repeat is replaced as well, while clamping to the border is kept.
        if (wrapT == GL_REPEAT || wrapT == GL_MIRRORED_REPEAT)
            wrapT = GL_CLAMP_TO_EDGE;
    }
    cache->SetTexParameter(target, GL_TEXTURE_WRAP_S, float(wrapS), stage);
    cache->SetTexParameter(target, GL_TEXTURE_WRAP_T, float(wrapT), stage);
    // The third coordinate has a wrap mode only for volume and cube textures here.
    if (target == GL_TEXTURE_3D || target == GL_TEXTURE_CUBE_MAP)
        cache->SetTexParameter(target, GL_TEXTURE_WRAP_R, float(AddressToGL(sampler[kSamplerAddressW])), stage);
    // 0xAARRGGBB to the cache's 0xRRGGBBAA.
    const uint32_t border = sampler[D3DSAMP_BORDERCOLOR];
    // The alpha byte moves from the top to the bottom: 0x80FF4020 becomes 0xFF402080.
    cache->SetTextureBorderColor(target, (border << 8) | (border >> 24), stage);
}

void TvrDirect3DDevice::ApplySamplerFilters(uint32_t stage)
{
    TvrDirect3DTexture* texture = AppliedTexture(stage);
    COpenGLStateCache* cache = Cache();
    if (!texture || !cache || !SelectTextureUnit(stage))
        return;
    const DWORD* sampler = samplerStates_[stage];
    const GLenum target = texture->GetGLTarget();
    // A base level past the last level would leave the texture incomplete;
    // the smallest level is used instead.
    const uint32_t lastLevel = texture->GetLevelCount() ? texture->GetLevelCount() - 1 : 0;
    // A texture of three levels has last level 2, so a requested base level of 5 becomes 2.
    cache->SetTexParameter(target, GL_TEXTURE_BASE_LEVEL, float(std::min<uint32_t>(sampler[D3DSAMP_MAXMIPLEVEL], lastLevel)),
                           stage);
    // OpenGL rejects an anisotropy below 1, so a state of 0 is raised to 1.
    const float anisotropy = float(std::max<DWORD>(sampler[D3DSAMP_MAXANISOTROPY], 1));
    const bool canAnisotropy = GLCapsGet(kGLCapAnisotropic) != 0;

    switch (sampler[D3DSAMP_MAGFILTER]) {
    case 1:
        cache->SetTexParameter(target, GL_TEXTURE_MAG_FILTER, float(GL_NEAREST), stage);
        break;
    case 0:
    case 2:
        cache->SetTexParameter(target, GL_TEXTURE_MAG_FILTER, float(GL_LINEAR), stage);
        break;
    // Filter 3 sets the anisotropy and leaves the magnification filter as it was, as do values
    // above 3.
    case 3:
        if (canAnisotropy)
            cache->SetTexParameter(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy, stage);
        break;
    default:
        break;
    }

    // The default texture, drawn in place of the stage's own, has one level.
    const bool mipmapped =
        texture == stageTextures_[stage] ? hasMipmaps_[stage] != 0 : texture->GetLevelCount() != 1;
    // A texture with a single level ignores the mip filter, since a mipmapping filter on a chain
    // without its smaller levels makes an OpenGL texture incomplete.
    const DWORD mip = mipmapped ? sampler[D3DSAMP_MIPFILTER] : 0;
    // Zero means that the minification filter is left alone. Minification 2 with mip filter 1
    // gives GL_LINEAR_MIPMAP_NEAREST, while a mip filter above 2 finds no match and stays 0.
    GLenum minFilter = 0;
    switch (sampler[D3DSAMP_MINFILTER]) {
    case 0:
        minFilter = GL_LINEAR;
        break;
    case 1:
        minFilter = mip == 0 ? GL_NEAREST : mip == 1 ? GL_NEAREST_MIPMAP_NEAREST : mip == 2 ? GL_NEAREST_MIPMAP_LINEAR : 0;
        break;
    case 2:
        minFilter = mip == 0 ? GL_LINEAR : mip == 1 ? GL_LINEAR_MIPMAP_NEAREST : mip == 2 ? GL_LINEAR_MIPMAP_LINEAR : 0;
        break;
    case 3:
        if (canAnisotropy)
            cache->SetTexParameter(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy, stage);
        break;
    default:
        break;
    }
    if (minFilter)
        cache->SetTexParameter(target, GL_TEXTURE_MIN_FILTER, float(minFilter), stage);
}

// Loads the product of two matrices: the application's texture matrix, applied first, and a
// correction for how the texture is stored in OpenGL. The correction is needed even when the
// application has set no transform, so a matrix is loaded in both cases.
void TvrDirect3DDevice::ApplyTextureTransform(uint32_t stage)
{
    if (stage >= coordinateUnitCount_ || !SelectFixedTextureUnit(stage))
        return;
    GLCalls().MatrixMode(GL_TEXTURE);
    D3DMATRIX m;
    SetIdentity(m);
    if (TvrDirect3DTexture* texture = AppliedTexture(stage)) {
        if (texture->IsRectangleTexture() && !vertexShaderSet_ && texture->GetWidth() != 0) {
            // Rectangle textures are addressed in texels.
            m.m[0][0] = float(texture->GetWidth());
            m.m[1][1] = float(texture->GetHeight());
        }
        if (StoredUpsideDown(texture)) {
            // The flip maps v to scale - scale * v. For a rectangle texture 256 texels high, v =
            // 0.25 gives 256 - 64 = 192; with an ordinary texture the scale is 1 and the result is
            // 0.75.
            const float scale = m.m[1][1];
            m.m[3][1] = scale;
            m.m[1][1] = -scale;
        }
    }
    const DWORD flags = stageStates_[stage][D3DTSS_TEXTURETRANSFORMFLAGS];
    // Projected coordinates are left out because SetUpTextureCoordinates already applies the
    // application's matrix to the vertex data; using it here would transform them twice.
    if (flags != 0 && !(flags & kProjected)) {
        D3DMATRIX t = textureMatrices_[stage];
        if ((flags & 0xFF) == 2) {
            // Two coordinates: the 3 × 3 Direct3D form becomes OpenGL's 4 × 4
            // one before the scale and flip, so the flip's offset survives.
            const DWORD generation = stageStates_[stage][D3DTSS_TEXCOORDINDEX] & 0xFFFF0000u;
            // A generated position has a real z and w = 1, so the rows for z and the offset stay
            // in place. Only the third and fourth output columns are neutralised, which keeps z at
            // 0 and w at 1.
            if (generation == 0x20000) {
                t.m[0][2] = t.m[1][2] = t.m[3][2] = 0.0f;
                t.m[0][3] = t.m[1][3] = t.m[2][3] = 0.0f;
                t.m[2][2] = t.m[3][3] = 1.0f;
            } else if (generation == 0) {
                // Two plain coordinates reach OpenGL as (u, v, 0, 1), so an offset in the third
                // row would be multiplied by 0. It moves to the fourth row: 0.5 in m[2][0] becomes
                // 0.5 in m[3][0] and is added to u.
                t.m[3][0] = t.m[2][0];
                t.m[3][1] = t.m[2][1];
                t.m[2][0] = t.m[2][1] = 0.0f;
                t.m[2][2] = t.m[3][3] = 1.0f;
            }
        }
        const D3DMATRIX r = Multiply(t, m);
        // OpenGL reads the matrix by columns and multiplies column vectors, so a row-vector matrix
        // stored by rows can be loaded without transposing it.
        GLCalls().LoadMatrixf(&r.m[0][0]);
    } else {
        GLCalls().LoadMatrixf(&m.m[0][0]);
    }
    // The matrix mode goes back to modelview so that later matrix calls do not change the texture
    // matrix.
    GLCalls().MatrixMode(GL_MODELVIEW);
}

// Builds one half of a stage's combiner, colour or alpha, and tells whether that half reads the
// texture. It first reduces the arguments to those the operation uses, then maps them to OpenGL
// sources, works around specular, and finally writes the combine function. ApplyTextureStages
// calls it twice per stage and uses the two answers to choose between the stage's own and the
// default texture.
bool TvrDirect3DDevice::SetupTextureCombiner(uint32_t stage, bool hasDiffuse, bool hasSpecular, bool colour)
{
    COpenGLStateCache* cache = Cache();
    if (!cache || stage >= kMaxUnits || !SelectTextureUnit(stage))
        return false;
    const uint32_t s = stage;
    const bool active = stageActive_[s] != 0;
    const DWORD* states = stageStates_[s];
    TvrDirect3DTexture* texture = active ? AppliedTexture(s) : nullptr;

    DWORD op, a1, a2, a0;
    if (!active) {
        op = kOpDisable;
        a1 = a2 = a0 = kArgCurrent;
    } else if (colour) {
        op = states[D3DTSS_COLOROP];
        a1 = states[D3DTSS_COLORARG1];
        a2 = states[D3DTSS_COLORARG2];
        a0 = states[D3DTSS_COLORARG0];
    } else {
        // A disabled colour operation disables alpha as well, whatever the alpha operation says.
        op = states[D3DTSS_COLOROP] == kOpDisable ? kOpDisable : states[D3DTSS_ALPHAOP];
        a1 = states[D3DTSS_ALPHAARG1];
        a2 = states[D3DTSS_ALPHAARG2];
        a0 = states[D3DTSS_ALPHAARG0];
        if (Source(a1) == kArgTexture && !texture)
            a1 = (a1 & ~kArgSourceMask) | kArgDiffuse;
    }
    if (op == kOpDisable) {
        // Arguments that the operation ignores are set to the current colour. Otherwise a leftover
        // specular in the second argument of a select-first operation would count as a missing
        // source, and a leftover factor would load the constant.
        a1 = a2 = a0 = kArgCurrent;
    } else if (op == kOpSelectArg1) {
        a2 = a0 = kArgCurrent;
    } else if (op == kOpSelectArg2) {
        a1 = a0 = kArgCurrent;
    } else if ((op >= kOpModulate && op <= kOpBlendFactorAlpha) || op == kOpBlendCurrentAlpha || op == kOpDotProduct3) {
        a0 = kArgCurrent;
    }

    // Constant colour.
    const bool factorArgument = Source(a1) == kArgFactor || Source(a2) == kArgFactor || Source(a0) == kArgFactor;
    if ((factorArgument || op == kOpBlendFactorAlpha) && op != kOpAddSmooth) {
        // A unit has one constant colour, shared by its colour and alpha halves. The texture
        // factor goes there when an argument or the blend weight needs it; add-smooth wants white
        // for its formula instead.
        cache->SetTexEnvColor(textureFactor_[0], textureFactor_[1], textureFactor_[2], textureFactor_[3], s);
    } else if (op == kOpAddSmooth) {
        if (!factorArgument)
            cache->SetTexEnvColor(1.0f, 1.0f, 1.0f, 1.0f, s);
    } else if (TvrGetDeviceSettings().forceTextureConstantOnAlphaBlendCombine && colour && s == 0 &&
               op == kOpModulate) {
        cache->SetTexEnvColor(textureFactor_[0], textureFactor_[1], textureFactor_[2], 1.0f, s);
    }

    const GLenum combineName = colour ? GL_COMBINE_RGB : GL_COMBINE_ALPHA;
    const GLenum scaleName = colour ? GL_RGB_SCALE : GL_ALPHA_SCALE;
    const GLenum sourceNames[3] = {GLenum(colour ? GL_SOURCE0_RGB : GL_SOURCE0_ALPHA),
                                   GLenum(colour ? GL_SOURCE1_RGB : GL_SOURCE1_ALPHA),
                                   GLenum(colour ? GL_SOURCE2_RGB : GL_SOURCE2_ALPHA)};
    const GLenum operandNames[3] = {GLenum(colour ? GL_OPERAND0_RGB : GL_OPERAND0_ALPHA),
                                    GLenum(colour ? GL_OPERAND1_RGB : GL_OPERAND1_ALPHA),
                                    GLenum(colour ? GL_OPERAND2_RGB : GL_OPERAND2_ALPHA)};
    const GLenum sourceOperand = colour ? GL_SRC_COLOR : GL_SRC_ALPHA;

    // Passes the previous stage's result through.
    auto passThrough = [&]() {
        // Returning false reports that the texture is not read, which can move an active stage
        // onto the default texture.
        cache->SetTexEnv(GL_TEXTURE_ENV_MODE, float(GL_COMBINE), s);
        cache->SetTexEnv(combineName, float(GL_REPLACE), s);
        cache->SetTexEnv(sourceNames[0], float(GL_PREVIOUS), s);
        cache->SetTexEnv(operandNames[0], float(sourceOperand), s);
        cache->SetTexEnv(scaleName, 1.0f, s);
        return false;
    };
    if (op == kOpDisable)
        return passThrough();

    // Without a texture of its own the stage passes the previous result on.
    if (active && texture && texture == DefaultStageTexture() && op == kOpSelectArg1 && Source(a1) == kArgTexture)
        a1 = kArgCurrent;

    auto map = [&](DWORD argument) {
        CombinerInput input;
        switch (Source(argument)) {
        case kArgDiffuse:
            input.source = GL_PRIMARY_COLOR;
            break;
        case kArgCurrent:
            // On unit 0 OpenGL's previous colour is the primary colour anyway. Naming it directly
            // lets the diffuse-use test below see it.
            input.source = s == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS;
            break;
        case kArgTexture:
            input.source = GL_TEXTURE;
            break;
        case kArgFactor:
            input.source = GL_CONSTANT;
            break;
        default:
            break;
        }
        const bool complement = (argument & kArgComplement) != 0;
        // An alpha combiner has only alpha operands, so this modifier changes the result for
        // colour alone.
        if (argument & kArgAlphaReplicate)
            input.operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
        else if (colour)
            input.operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
        else
            input.operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
        return input;
    };
    CombinerInput i1 = map(a1), i2 = map(a2), i0 = map(a0);
    if (i1.source == GL_PRIMARY_COLOR || i2.source == GL_PRIMARY_COLOR || i0.source == GL_PRIMARY_COLOR)
        diffuseUseMask_ |= 1u << s;

    // OpenGL's combiner has no source for the specular colour. Two substitutes are tried here, and
    // a stage that fits neither passes the previous result through.
    if (!i1.source || !i2.source || !i0.source) {
        const bool specular1 = Source(a1) == kArgSpecular, specular2 = Source(a2) == kArgSpecular,
                   specular0 = Source(a0) == kArgSpecular;
        // Stage 0's current colour is the diffuse one as well.
        auto readsDiffuse = [&](DWORD argument) {
            return Source(argument) == kArgDiffuse || (s == 0 && Source(argument) == kArgCurrent);
        };
        bool handled = false;
        if ((specular1 || specular2 || specular0) && GLCapsGet(kGLCapSecondaryColour)) {
            if (!hasSpecular) {
                // The colour sum comes after all texturing, so it can replace an add only at the
                // end of the active chain.
                if (op == kOpAdd && (s == 7 || s + 1 >= kMaxUnits || !stageActive_[s + 1])) {
                    // OpenGL's colour sum adds the specular part after texturing.
                    colourSum_ = true;
                    // The specular argument is dropped and the other one selected: texture +
                    // specular becomes the texture alone, with the sum supplying the rest. If the
                    // other argument has no source either, the stage is not handled.
                    op = specular1 ? kOpSelectArg2 : kOpSelectArg1;
                    handled = (op == kOpSelectArg2 ? i2.source : i1.source) != 0;
                }
            } else if (hasDiffuse && !readsDiffuse(a1) && !readsDiffuse(a2) && !readsDiffuse(a0)) {
                // The specular colours arrive as the primary colour: the
                // draw exchanges its two colour arrays.
                dirty_.allStages = true;
                exchangeColours_ = true;
                diffuseUseMask_ |= 1u << s;
                if (specular1)
                    i1.source = GL_PRIMARY_COLOR;
                if (specular2)
                    i2.source = GL_PRIMARY_COLOR;
                if (specular0)
                    i0.source = GL_PRIMARY_COLOR;
                handled = i1.source && i2.source && i0.source;
            }
        }
        if (!handled)
            return passThrough();
    }

    cache->SetTexEnv(GL_TEXTURE_ENV_MODE, float(GL_COMBINE), s);
    auto input = [&](int index, GLenum source, GLenum operand) {
        cache->SetTexEnv(sourceNames[index], float(source), s);
        cache->SetTexEnv(operandNames[index], float(operand), s);
    };
    auto inputs = [&](const CombinerInput& x, const CombinerInput& y) {
        input(0, x.source, x.operand);
        input(1, y.source, y.operand);
    };
    const bool texture1 = i1.source == GL_TEXTURE, texture2 = i2.source == GL_TEXTURE,
               texture0 = i0.source == GL_TEXTURE;
    float scale = 1.0f;
    // Stays false unless an argument or weight that the operation uses is the texture.
    bool reads = false;
    switch (op) {
    case kOpSelectArg1:
        cache->SetTexEnv(combineName, float(GL_REPLACE), s);
        input(0, i1.source, i1.operand);
        reads = texture1;
        break;
    case kOpSelectArg2:
        cache->SetTexEnv(combineName, float(GL_REPLACE), s);
        input(0, i2.source, i2.operand);
        reads = texture2;
        break;
    case kOpModulate:
    case kOpModulate2x:
    case kOpModulate4x:
        cache->SetTexEnv(combineName, float(GL_MODULATE), s);
        inputs(i1, i2);
        // OpenGL has no doubled modulate; the combiner's output scale, which may be 1, 2 or 4,
        // supplies the factor.
        scale = op == kOpModulate ? 1.0f : op == kOpModulate2x ? 2.0f : 4.0f;
        reads = texture1 || texture2;
        break;
    case kOpAdd:
        cache->SetTexEnv(combineName, float(GL_ADD), s);
        inputs(i1, i2);
        reads = texture1 || texture2;
        break;
    case kOpAddSigned:
    case kOpAddSigned2x:
        cache->SetTexEnv(combineName, float(GL_ADD_SIGNED), s);
        inputs(i1, i2);
        // Signed addition is a1 + a2 - 0.5, and the scale doubles the result for the 2x form.
        scale = op == kOpAddSigned ? 1.0f : 2.0f;
        reads = texture1 || texture2;
        break;
    case kOpSubtract:
        cache->SetTexEnv(combineName, float(GL_SUBTRACT), s);
        inputs(i1, i2);
        reads = texture1 || texture2;
        break;
    case kOpAddSmooth:
        // a1 + a2 (1 - a1) with a white constant.
        cache->SetTexEnv(combineName, float(GL_INTERPOLATE), s);
        // Interpolation computes input 0 * input 2 + input 1 * (1 - input 2). With white first and
        // a1 as the weight, a1 = a2 = 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
        input(0, GL_CONSTANT, sourceOperand);
        input(1, i2.source, i2.operand);
        input(2, i1.source, i1.operand);
        reads = texture1 || texture2;
        break;
    case kOpBlendDiffuseAlpha:
    case kOpBlendTextureAlpha:
    case kOpBlendFactorAlpha:
    case kOpBlendCurrentAlpha: {
        const GLenum weight = op == kOpBlendDiffuseAlpha ? GL_PRIMARY_COLOR
                              : op == kOpBlendTextureAlpha ? GL_TEXTURE
                              : op == kOpBlendFactorAlpha  ? GL_CONSTANT
                                                           : GL_PREVIOUS;
        cache->SetTexEnv(combineName, float(GL_INTERPOLATE), s);
        inputs(i1, i2);
        // The weight belongs to the first argument: an alpha of 0.25 yields a quarter of a1 and
        // three quarters of a2.
        input(2, weight, GL_SRC_ALPHA);
        // Blending by texture alpha reads the texture even when neither argument names it.
        reads = op == kOpBlendTextureAlpha || texture1 || texture2;
        break;
    }
    case kOpModulateInvAlphaAddColour:
        if (!GLCapsGet(kGLCapCombine3))
            break;
        // (1 - a1 alpha) a2 + a1.
        cache->SetTexEnv(combineName, float(GL_MODULATE_ADD_ATI), s);
        // This mode computes input 0 * input 2 + input 1, so the middle input is the one added.
        // The first is a1's inverted alpha, whatever modifiers a1 carries.
        input(0, i1.source, GL_ONE_MINUS_SRC_ALPHA);
        input(1, i1.source, i1.operand);
        input(2, i2.source, i2.operand);
        reads = texture1 || texture2;
        break;
    case kOpDotProduct3:
        if (!GLCapsGet(kGLCapDotProduct3))
            break;
        // As a colour function, the RGBA form writes the dot product to alpha as well.
        cache->SetTexEnv(combineName, float(GL_DOT3_RGBA), s);
        inputs(i1, i2);
        reads = texture1 || texture2;
        break;
    case kOpMultiplyAdd:
        if (!GLCapsGet(kGLCapCombine3))
            break;
        // a1 a2 + a0.
        cache->SetTexEnv(combineName, float(GL_MODULATE_ADD_ATI), s);
        // The addend a0 must be the middle input; the two factors can take either outer place.
        input(0, i2.source, i2.operand);
        input(1, i0.source, i0.operand);
        input(2, i1.source, i1.operand);
        reads = texture1 || texture2 || texture0;
        break;
    case kOpLerp:
        // a0 a1 + (1 - a0) a2.
        cache->SetTexEnv(combineName, float(GL_INTERPOLATE), s);
        // Direct3D's third argument is the weight and so becomes input 2. With a0 = 0.25, a1 = 1
        // and a2 = 0 the result is 0.25.
        input(0, i1.source, i1.operand);
        input(1, i2.source, i2.operand);
        input(2, i0.source, i0.operand);
        reads = texture1 || texture2 || texture0;
        break;
    default:
        break;
    }
    // The scale is written for every operation, so a 2 or 4 from an earlier state does not linger
    // on the unit.
    cache->SetTexEnv(scaleName, scale, s);
    return reads;
}

} // namespace Tevra
