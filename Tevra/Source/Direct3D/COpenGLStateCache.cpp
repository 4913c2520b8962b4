/*
 * Filters OpenGL state changes: a setter typically compares the request with the recorded value,
 * returns if they match, and otherwise makes the call and updates the record. Records start either
 * at OpenGL's initial values or as unknown, and an unknown one lets the first call through.
 * Texture bindings are kept per unit and texture parameters per texture name, so a parameter call
 * looks up the binding first. Deleting an object also clears its bindings here, because OpenGL may
 * hand the same name out again.
 */
#include "Tevra/Source/Direct3D/COpenGLStateCache.h"

#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "platform/foundation/system/OpenGLHooks.h"

#include <atomic>
#include <cstring>

namespace {

// Texture targets in the order in which enabling a lower one disables the
// higher ones.
constexpr GLenum kTextureTargets[] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_3D,
                                      GL_TEXTURE_CUBE_MAP};

// The position in kTextureTargets, which also serves as the index into UnitBindings::fast and the
// bit number in known; -1 for a target outside the table.
int TargetRank(GLenum target)
{
    for (int i = 0; i < 5; ++i)
        if (kTextureTargets[i] == target)
            return i;
    return -1;
}

} // namespace

// Null means that the binding is not known, which differs from a known binding of texture 0:
// BindTexture must still make the call in the first case and may skip it in the second.
const GLuint* COpenGLStateCache::UnitBindings::Find(GLenum target) const
{
    const int rank = TargetRank(target);
    if (rank >= 0)
        return (known >> rank) & 1 ? &fast[rank] : nullptr;
    const auto found = rest.find(target);
    return found == rest.end() ? nullptr : &found->second;
}

void COpenGLStateCache::UnitBindings::Set(GLenum target, GLuint texture)
{
    const int rank = TargetRank(target);
    if (rank < 0) {
        rest[target] = texture;
        return;
    }
    fast[rank] = texture;
    known |= uint8_t(1u << rank);
}

// Marks each binding of the texture as unknown instead of recording 0, so the next bind on that
// target reaches OpenGL even if the new texture has the same name.
void COpenGLStateCache::UnitBindings::Forget(GLuint texture)
{
    for (int rank = 0; rank < 5; ++rank)
        if (fast[rank] == texture)
            known &= uint8_t(~(1u << rank));
    for (auto it = rest.begin(); it != rest.end();) {
        if (it->second == texture)
            it = rest.erase(it);
        else
            ++it;
    }
}

COpenGLStateCache::COpenGLStateCache()
{
    // Shared by all caches and atomic, so contexts created on different threads still get distinct
    // numbers. The first is 1, so 0 never names a cache.
    static std::atomic<uint64_t> made{0};
    serial_ = ++made;
    // This array has no initialiser in the class, and OpenGL starts with every channel writable.
    for (auto& mask : colorMaskIndexed_)
        for (bool& channel : mask)
            channel = true;
}

COpenGLStateCache::~COpenGLStateCache() = default;

// Replaces kActiveUnit in the caller's variable with the real unit, so the caller can index its
// arrays with it afterwards. Callers must give up on false, since the unit would lie outside those
// arrays.
bool COpenGLStateCache::ResolveUnit(uint32_t& unit) const
{
    if (unit == kActiveUnit)
        unit = activeUnit_;
    return unit < kUnitCount;
}

// The map holds pointers, so a returned reference stays valid while other textures are added; it
// ends when DeleteTexture erases the entry.
COpenGLStateCache::TextureRecord& COpenGLStateCache::RecordFor(GLuint texture)
{
    auto& slot = textures_[texture];
    if (!slot)
        slot = std::make_unique<TextureRecord>();
    return *slot;
}

void COpenGLStateCache::BindFramebuffer(GLenum target, GLuint framebuffer)
{
    if (target == GL_READ_FRAMEBUFFER_EXT) {
        if (framebuffers_[0] == framebuffer)
            return;
        framebuffers_[0] = framebuffer;
    } else if (target == GL_DRAW_FRAMEBUFFER_EXT) {
        if (framebuffers_[1] == framebuffer)
            return;
        framebuffers_[1] = framebuffer;
    } else {
        // Any other target sets both bindings, so the call is skipped only if both already match.
        // With read 3 and draw 5, binding 5 to both is still made.
        if (framebuffers_[0] == framebuffer && framebuffers_[1] == framebuffer)
            return;
        framebuffers_[0] = framebuffers_[1] = framebuffer;
    }
    GLCalls().BindFramebufferEXT(target, framebuffer);
    CheckGLError();
}

void COpenGLStateCache::SetScissor(GLint x, GLint y, GLint width, GLint height)
{
    // The recorded width and height start at -1, which OpenGL does not accept as a size, so the
    // first valid request always gets through. The viewport works the same way.
    if (scissor_[0] == x && scissor_[1] == y && scissor_[2] == width && scissor_[3] == height)
        return;
    GLCalls().Scissor(x, y, width, height);
    CheckGLError();
    scissor_[0] = x, scissor_[1] = y, scissor_[2] = width, scissor_[3] = height;
}

void COpenGLStateCache::SetViewport(GLint x, GLint y, GLint width, GLint height)
{
    if (viewport_[0] == x && viewport_[1] == y && viewport_[2] == width && viewport_[3] == height)
        return;
    GLCalls().Viewport(x, y, width, height);
    CheckGLError();
    viewport_[0] = x, viewport_[1] = y, viewport_[2] = width, viewport_[3] = height;
}

void COpenGLStateCache::SetVertexAttribDivisor(GLuint index, GLuint divisor)
{
    if (index >= kUnitCount || divisors_[index] == divisor)
        return;
    // Attribute 0 carries the vertex position and is never instanced.
    if (index != 0 && GLCapsGet(kGLCapInstancedArrays)) {
        GLVertexAttribDivisorARB(index, divisor);
        CheckGLError();
    }
    // Recorded even where no call was made, so GetVertexAttribDivisor returns what was asked for,
    // also for attribute 0 or without instancing support.
    divisors_[index] = divisor;
}

void COpenGLStateCache::SetClampVertexColor(GLenum value)
{
    if (clampVertexColor_ == value)
        return;
    if (GLCapsGet(kGLCapColourBufferFloat)) {
        GLClampColorARB(GL_CLAMP_VERTEX_COLOR_ARB, value);
        CheckGLError();
    }
    // Without the capability the value is only remembered, which spares the capability query the
    // next time the same value comes.
    clampVertexColor_ = value;
}

void COpenGLStateCache::SetIndexedEnable(GLenum target, GLuint index, bool enable)
{
    if (index >= kDrawBufferCount || indexedEnable_[index] == enable)
        return;
    if (enable)
        GLEnableIndexedEXT(target, index);
    else
        GLDisableIndexedEXT(target, index);
    CheckGLError();
    indexedEnable_[index] = enable;
}

void COpenGLStateCache::SetColorMaskIndexed(GLuint buffer, bool r, bool g, bool b, bool a)
{
    if (buffer >= kDrawBufferCount)
        return;
    bool* mask = colorMaskIndexed_[buffer];
    if (mask[0] == r && mask[1] == g && mask[2] == b && mask[3] == a)
        return;
    GLColorMaskIndexedEXT(buffer, r, g, b, a);
    CheckGLError();
    mask[0] = r, mask[1] = g, mask[2] = b, mask[3] = a;
    // From here on the global mask no longer describes every buffer, so the next SetColorMask must
    // not be skipped even if its own four values are unchanged.
    perBufferMasksDiffer_ = true;
}

void COpenGLStateCache::SetColorMask(bool r, bool g, bool b, bool a)
{
    // OpenGL's global mask also overwrites every per-buffer mask, so after a
    // per-buffer change the global call is always made.
    if (!perBufferMasksDiffer_ && colorMask_[0] == r && colorMask_[1] == g && colorMask_[2] == b &&
        colorMask_[3] == a)
        return;
    GLCalls().ColorMask(r, g, b, a);
    CheckGLError();
    colorMask_[0] = r, colorMask_[1] = g, colorMask_[2] = b, colorMask_[3] = a;
    // Mirrors what the global call did in OpenGL; otherwise a later SetColorMaskIndexed would
    // compare against masks that are gone.
    for (auto& mask : colorMaskIndexed_)
        mask[0] = r, mask[1] = g, mask[2] = b, mask[3] = a;
    perBufferMasksDiffer_ = false;
}

void COpenGLStateCache::SetClearColor(float r, float g, float b, float a)
{
    if (clearColor_[0] == r && clearColor_[1] == g && clearColor_[2] == b && clearColor_[3] == a)
        return;
    GLCalls().ClearColor(r, g, b, a);
    CheckGLError();
    clearColor_[0] = r, clearColor_[1] = g, clearColor_[2] = b, clearColor_[3] = a;
}

void COpenGLStateCache::SetColor(float r, float g, float b, float a)
{
    if (color_[0] == r && color_[1] == g && color_[2] == b && color_[3] == a)
        return;
    GLCalls().Color4f(r, g, b, a);
    CheckGLError();
    color_[0] = r, color_[1] = g, color_[2] = b, color_[3] = a;
}

void COpenGLStateCache::SetPolygonMode(GLenum mode)
{
    if (polygonMode_ == mode)
        return;
    GLCalls().PolygonMode(GL_FRONT_AND_BACK, mode);
    CheckGLError();
    polygonMode_ = mode;
}

void COpenGLStateCache::SetFrontFace(GLenum mode)
{
    if (frontFace_ == mode)
        return;
    GLCalls().FrontFace(mode);
    CheckGLError();
    frontFace_ = mode;
}

void COpenGLStateCache::SetStencilMask(GLuint mask)
{
    if (stencilMask_ == mask)
        return;
    GLCalls().StencilMask(mask);
    CheckGLError();
    stencilMask_ = mask;
}

// Compares and records the values as passed in, whereas OpenGL clamps them to 0 to 1; two requests
// that clamp to the same range still make two calls.
void COpenGLStateCache::SetDepthRange(double nearValue, double farValue)
{
    if (depthRange_[0] == nearValue && depthRange_[1] == farValue)
        return;
    GLCalls().DepthRange(nearValue, farValue);
    CheckGLError();
    depthRange_[0] = nearValue, depthRange_[1] = farValue;
}

void COpenGLStateCache::SetDepthFunc(GLenum function)
{
    if (depthFunc_ == function)
        return;
    GLCalls().DepthFunc(function);
    CheckGLError();
    depthFunc_ = function;
}

void COpenGLStateCache::SetDepthMask(bool flag)
{
    if (depthMask_ == flag)
        return;
    GLCalls().DepthMask(flag);
    CheckGLError();
    depthMask_ = flag;
}

void COpenGLStateCache::SetAlphaFunc(GLenum function, float reference)
{
    if (alphaFunc_ == function && alphaRef_ == reference)
        return;
    GLCalls().AlphaFunc(function, reference);
    CheckGLError();
    alphaFunc_ = function, alphaRef_ = reference;
}

// Without separate equations the RGB one applies to alpha too. The alpha value is recorded all the
// same, so repeating the pair is still recognised and skipped.
void COpenGLStateCache::SetBlendEquation(GLenum rgb, GLenum alpha)
{
    if (blendEquation_[0] == rgb && blendEquation_[1] == alpha)
        return;
    if (GLCapsGet(kGLCapBlendEquationSeparate))
        GLCalls().BlendEquationSeparateEXT(rgb, alpha);
    else
        GLCalls().BlendEquation(rgb);
    CheckGLError();
    blendEquation_[0] = rgb, blendEquation_[1] = alpha;
}

// All four factors take part in the comparison, so a change of the alpha pair alone makes a call
// even where only the RGB pair can be passed on.
void COpenGLStateCache::SetBlendFunc(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha)
{
    if (blendFunc_[0] == srcRGB && blendFunc_[1] == dstRGB && blendFunc_[2] == srcAlpha &&
        blendFunc_[3] == dstAlpha)
        return;
    if (GLCapsGet(kGLCapBlendFuncSeparate))
        GLCalls().BlendFuncSeparateEXT(srcRGB, dstRGB, srcAlpha, dstAlpha);
    else
        GLCalls().BlendFunc(srcRGB, dstRGB);
    CheckGLError();
    blendFunc_[0] = srcRGB, blendFunc_[1] = dstRGB, blendFunc_[2] = srcAlpha, blendFunc_[3] = dstAlpha;
}

// Fixed-function texturing uses the highest-ranked enabled target, so only targets above the
// requested one have to go off. Going from GL_TEXTURE_CUBE_MAP (rank 4) to GL_TEXTURE_2D (rank 1)
// disables ranks 2 to 4. Going the other way disables nothing, because the cube map wins over a 2D
// target that is still on.
void COpenGLStateCache::EnableTexture(GLenum target, uint32_t unit)
{
    if (!ResolveUnit(unit))
        return;
    GLenum previous = enabledTexture_[unit];
    if (previous == target)
        return;
    GLCalls().Enable(target);
    CheckGLError();
    int requested = TargetRank(target);
    // With nothing enabled before, the recorded 0 has rank -1 and the loop below is not entered.
    int old = TargetRank(previous);
    if (requested >= 0 && old > requested) {
        for (int i = requested + 1; i <= old; ++i) {
            GLCalls().Disable(kTextureTargets[i]);
            CheckGLError();
        }
    }
    enabledTexture_[unit] = target;
    ++textureBindingChanges_;
}

// Switches off every target of the table, not just the recorded one, since EnableTexture may have
// left lower-ranked ones on. There is no early return, so the change counter rises on every call
// with a valid unit.
void COpenGLStateCache::DisableTexture(uint32_t unit)
{
    if (!ResolveUnit(unit))
        return;
    for (GLenum target : kTextureTargets) {
        GLCalls().Disable(target);
        CheckGLError();
    }
    enabledTexture_[unit] = 0;
    ++textureBindingChanges_;
}

void COpenGLStateCache::SetTextureLODBias(float bias, uint32_t unit)
{
    if (!ResolveUnit(unit) || lodBias_[unit] == bias)
        return;
    GLCalls().TexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, bias);
    CheckGLError();
    lodBias_[unit] = bias;
}

void COpenGLStateCache::SetTexEnvColor(float r, float g, float b, float a, uint32_t unit)
{
    if (!ResolveUnit(unit))
        return;
    float* color = texEnvColor_[unit];
    if (color[0] == r && color[1] == g && color[2] == b && color[3] == a)
        return;
    const float value[4] = {r, g, b, a};
    GLCalls().TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, value);
    CheckGLError();
    std::memcpy(color, value, sizeof(value));
}

void COpenGLStateCache::SetTexEnv(GLenum parameter, float value, uint32_t unit)
{
    if (!ResolveUnit(unit))
        return;
    // A parameter not yet in the map has no known value, so its first setting is always sent.
    auto found = texEnv_[unit].find(parameter);
    if (found != texEnv_[unit].end() && found->second == value)
        return;
    GLCalls().TexEnvf(GL_TEXTURE_ENV, parameter, value);
    CheckGLError();
    texEnv_[unit][parameter] = value;
}

// The client unit selects which texture coordinate array later client calls mean; SetClientState
// uses it to build its key. It is separate from the unit that SetActiveTexture selects.
void COpenGLStateCache::SetClientActiveTexture(uint32_t unit)
{
    if (unit >= kUnitCount || clientActiveUnit_ == unit)
        return;
    GLCalls().ClientActiveTextureARB(GL_TEXTURE0 + unit);
    CheckGLError();
    clientActiveUnit_ = unit;
}

void COpenGLStateCache::SetActiveTexture(uint32_t unit)
{
    if (unit >= kUnitCount || activeUnit_ == unit)
        return;
    GLCalls().ActiveTextureARB(GL_TEXTURE0 + unit);
    CheckGLError();
    activeUnit_ = unit;
}

void COpenGLStateCache::BindProgram(GLenum target, GLuint program)
{
    // Slot 1 is for fragment programs; every other target shares slot 0 with vertex programs.
    GLuint& slot = programs_[target == GL_FRAGMENT_PROGRAM_ARB ? 1 : 0];
    if (slot == program)
        return;
    GLCalls().BindProgramARB(target, program);
    CheckGLError();
    slot = program;
}

void COpenGLStateCache::SetProgramEnvParameter(GLenum target, GLuint index, const float* value)
{
    const int which = target == GL_FRAGMENT_PROGRAM_ARB ? 1 : 0;
    // Only the first 16 parameters are remembered; higher indices are sent on every call. The
    // known bit is needed because the table starts as zeros, which would otherwise swallow a first
    // request for four zeros. The bytes are compared, so 0.0 and -0.0 count as different.
    if (index < 16) {
        float* slot = programEnv_[which][index];
        if (((programEnvKnown_[which] >> index) & 1) && std::memcmp(slot, value, sizeof(float) * 4) == 0)
            return;
        std::memcpy(slot, value, sizeof(float) * 4);
        programEnvKnown_[which] |= 1u << index;
    }
    GLCalls().ProgramEnvParameter4fvARB(target, index, value);
    CheckGLError();
}

// The slow half of BindBuffer, reached only when the binding differs. The slot refers into
// buffers_, so writing it updates the record.
void COpenGLStateCache::ChangeBuffer(GLenum target, GLuint buffer, GLuint& slot)
{
    GLCalls().BindBuffer(target, buffer);
    CheckGLError();
    slot = buffer;
}

// The slow half of SetEnable. A capability that was never set reads as -1, which matches neither
// on nor off, so its first setting always arrives here.
void COpenGLStateCache::ChangeEnable(GLenum capability, bool flag)
{
    if (flag)
        GLCalls().Enable(capability);
    else
        GLCalls().Disable(capability);
    CheckGLError();
    enables_.Set(capability, flag);
}

// Callers must clear leftOn_ first, as UseLeftClientStates does: SetClientState calls back into
// that method while leftOn_ is set. Mask 5 turns off the vertex and colour arrays, bits 0 and 2.
void COpenGLStateCache::TurnOff(uint32_t mask)
{
    for (uint32_t i = 0; mask >> i; ++i) {
        if (mask & (1u << i))
            SetClientState(kLeftArrays[i], false);
    }
}

// An emptied entry has buffer 0, which PointerKnown never accepts as a match, so the next pointer
// call for each array goes to OpenGL.
void COpenGLStateCache::ForgetArrayPointers()
{
    for (ArrayPointer& array : arrayPointers_)
        array = {};
}

void COpenGLStateCache::SetVertexAttribArray(GLuint index, bool flag)
{
    // Arrays left on for a following fixed-function draw must go off before attribute arrays
    // change, even if this request itself turns out to need no call.
    if (leftOn_)
        UseLeftClientStates(false, false, false);
    if (vertexAttribArrays_.Get(index) == int(flag))
        return;
    if (flag)
        GLCalls().EnableVertexAttribArrayARB(index);
    else
        GLCalls().DisableVertexAttribArrayARB(index);
    CheckGLError();
    vertexAttribArrays_.Set(index, flag);
    // Keeps one bit per array so that ArraysLeftOn and DisableVertexAttribArrays can test many at
    // once. A clear bit means on or never set; arrays from 32 up have no bit.
    if (index < 32)
        attributesOff_ = flag ? attributesOff_ & ~(1u << index) : attributesOff_ | (1u << index);
}

void COpenGLStateCache::DisableVertexAttribArrays(GLuint count)
{
    // A count of 4 gives binary 1111. 32 is handled apart because shifting a 32-bit value by 32 is
    // undefined.
    const uint32_t wanted = count >= 32 ? ~0u : (1u << count) - 1;
    // The shortcut is barred while arrays are left on, because the loop's first
    // SetVertexAttribArray is what turns those off. Counts above 32 always take the loop, as the
    // bits do not cover them.
    if (!leftOn_ && count <= 32 && (attributesOff_ & wanted) == wanted)
        return;
    for (GLuint i = 0; i < count; ++i)
        SetVertexAttribArray(i, false);
}

void COpenGLStateCache::SetClientState(GLenum array, bool flag)
{
    if (leftOn_)
        UseLeftClientStates(false, false, false);
    // Each client unit has its own texture coordinate array, so the unit becomes the key: with
    // client unit 2 the state is stored under GL_TEXTURE0 + 2. The OpenGL calls below still take
    // the array's own name.
    GLenum key = array == GL_TEXTURE_COORD_ARRAY ? GL_TEXTURE0 + clientActiveUnit_ : array;
    if (clientStates_.Get(key) == int(flag))
        return;
    if (flag)
        GLCalls().EnableClientState(array);
    else
        GLCalls().DisableClientState(array);
    CheckGLError();
    clientStates_.Set(key, flag);
}

void COpenGLStateCache::SetPixelStore(GLenum parameter, GLint value)
{
    auto found = pixelStore_.find(parameter);
    if (found != pixelStore_.end() && found->second == value)
        return;
    GLCalls().PixelStorei(parameter, value);
    CheckGLError();
    pixelStore_[parameter] = value;
}

void COpenGLStateCache::BindTexture(GLenum target, GLuint texture, uint32_t unit)
{
    if (!ResolveUnit(unit))
        return;
    const GLuint* found = boundTextures_[unit].Find(target);
    if (found && *found == texture)
        return;
    // Binding acts on the active unit, so that is switched for the call and put back afterwards.
    // If the unit is already active, both switches return without a call.
    uint32_t active = activeUnit_;
    SetActiveTexture(unit);
    GLCalls().BindTexture(target, texture);
    CheckGLError();
    boundTextures_[unit].Set(target, texture);
    // Raised only when a bind is really made, so a caller comparing the counter does not see
    // repeated binds as changes.
    ++textureBindingChanges_;
    SetActiveTexture(active);
}

void COpenGLStateCache::SetTexParameter(GLenum target, GLenum parameter, float value, uint32_t unit)
{
    if (!ResolveUnit(unit))
        return;
    // Parameters belong to the texture and not to the unit, so a value set through one unit is
    // recognised when the same texture is bound to another. With an unknown binding there is
    // nothing to compare with, and the value is sent unrecorded.
    if (const GLuint* bound = boundTextures_[unit].Find(target)) {
        TextureRecord& record = RecordFor(*bound);
        auto found = record.parameters.find(parameter);
        if (found != record.parameters.end() && found->second == value)
            return;
        record.parameters[parameter] = value;
    }
    uint32_t active = activeUnit_;
    SetActiveTexture(unit);
    GLCalls().TexParameterf(target, parameter, value);
    CheckGLError();
    SetActiveTexture(active);
}

void COpenGLStateCache::SetTextureBorderColor(GLenum target, uint32_t packedColor, uint32_t unit)
{
    if (!ResolveUnit(unit))
        return;
    if (const GLuint* bound = boundTextures_[unit].Find(target)) {
        TextureRecord& record = RecordFor(*bound);
        // A new record starts at 0, transparent black, which is also OpenGL's initial border
        // colour, so asking for it first makes no call.
        if (record.borderColor == packedColor)
            return;
        record.borderColor = packedColor;
    }
    // Red is in the top byte and alpha in the lowest: 0xFF000080 becomes 1, 0, 0 and 128 / 255,
    // about 0.5.
    const float color[4] = {float((packedColor >> 24) & 0xFF) / 255.0f, float((packedColor >> 16) & 0xFF) / 255.0f,
                            float((packedColor >> 8) & 0xFF) / 255.0f, float(packedColor & 0xFF) / 255.0f};
    GLCalls().TexParameterfv(target, GL_TEXTURE_BORDER_COLOR, color);
    CheckGLError();
}

void COpenGLStateCache::DeleteBuffer(GLuint buffer)
{
    GLCalls().DeleteBuffers(1, &buffer);
    CheckGLError();
    // Makes PointerKnown reject pointers recorded earlier, on every context: a new buffer may get
    // this name while an array still refers to the old one.
    bufferDeletions_.fetch_add(1, std::memory_order_relaxed);
    // Deleting a buffer resets its bindings in the current context to 0, and the record follows.
    for (GLuint& slot : buffers_)
        if (slot == buffer)
            slot = 0;
}

void COpenGLStateCache::DeleteProgram(GLuint program)
{
    GLCalls().DeleteProgramsARB(1, &program);
    CheckGLError();
    // A deleted program that was bound gives way to program 0, so the slots are set to match.
    for (GLuint& slot : programs_)
        if (slot == program)
            slot = 0;
}

void COpenGLStateCache::DeleteTexture(GLuint texture)
{
    // Name 0 is the default texture, which OpenGL does not delete; going on would needlessly make
    // every recorded binding of 0 unknown.
    if (texture == 0)
        return;
    for (auto& unit : boundTextures_)
        unit.Forget(texture);
    ++textureBindingChanges_;
    // The parameters go with the texture: a new one under the same name starts with OpenGL's
    // defaults, and old values would suppress calls it needs.
    textures_.erase(texture);
    GLCalls().DeleteTextures(1, &texture);
    CheckGLError();
}

// Does nothing without a cache; in that case the texture is not deleted in OpenGL either.
void COpenGLStateCache::DeleteTexture(COpenGLStateCache* cache, GLuint texture)
{
    if (cache)
        cache->DeleteTexture(texture);
}

GLenum COpenGLStateCache::GetEnabledTexture(uint32_t unit) const
{
    return ResolveUnit(unit) ? enabledTexture_[unit] : 0;
}

// Returns 0 for an unknown binding and a unit out of range as well as for texture 0, so callers
// cannot tell these apart.
GLuint COpenGLStateCache::GetBoundTexture(GLenum target, uint32_t unit) const
{
    if (!ResolveUnit(unit))
        return 0;
    const GLuint* found = boundTextures_[unit].Find(target);
    return found ? *found : 0;
}

GLuint COpenGLStateCache::GetBoundBuffer(GLenum target) const
{
    // BufferSlot is not const because BindBuffer writes through its result; here the slot is only
    // read. Targets without a slot of their own report the array buffer.
    return *const_cast<COpenGLStateCache*>(this)->BufferSlot(target);
}

GLuint COpenGLStateCache::GetBoundProgram(GLenum target) const
{
    return programs_[target == GL_FRAGMENT_PROGRAM_ARB ? 1 : 0];
}

GLuint COpenGLStateCache::GetVertexAttribDivisor(GLuint index) const
{
    return index < kUnitCount ? divisors_[index] : 0;
}
