#pragma once

#include "Tevra/Source/Direct3D/GLDispatch.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

// Remembers each piece of OpenGL state the system changes and skips the call
// when the value asked for is already set. One per context; never re-read from
// OpenGL, so state changed behind its back stays recorded with the old value.
class COpenGLStateCache {
public:
    static constexpr uint32_t kUnitCount = 16;
    static constexpr uint32_t kDrawBufferCount = 8;
    static constexpr uint32_t kActiveUnit = 0xFFFFFFFF;

    COpenGLStateCache();
    ~COpenGLStateCache();
    COpenGLStateCache(const COpenGLStateCache&) = delete;
    COpenGLStateCache& operator=(const COpenGLStateCache&) = delete;

    void BindFramebuffer(GLenum target, GLuint framebuffer);
    void SetScissor(GLint x, GLint y, GLint width, GLint height);
    void SetViewport(GLint x, GLint y, GLint width, GLint height);
    void SetVertexAttribDivisor(GLuint index, GLuint divisor);
    void SetClampVertexColor(GLenum value);
    void SetIndexedEnable(GLenum target, GLuint index, bool enable);
    void SetColorMaskIndexed(GLuint buffer, bool r, bool g, bool b, bool a);
    void SetColorMask(bool r, bool g, bool b, bool a);
    void SetClearColor(float r, float g, float b, float a);
    void SetColor(float r, float g, float b, float a);
    void SetPolygonMode(GLenum mode);
    void SetFrontFace(GLenum mode);
    void SetStencilMask(GLuint mask);
    void SetDepthRange(double nearValue, double farValue);
    void SetDepthFunc(GLenum function);
    void SetDepthMask(bool flag);
    void SetAlphaFunc(GLenum function, float reference);
    void SetBlendEquation(GLenum rgb, GLenum alpha);
    void SetBlendFunc(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha);
    void EnableTexture(GLenum target, uint32_t unit);
    void DisableTexture(uint32_t unit);
    void SetTextureLODBias(float bias, uint32_t unit);
    void SetTexEnvColor(float r, float g, float b, float a, uint32_t unit);
    void SetTexEnv(GLenum parameter, float value, uint32_t unit);
    void SetClientActiveTexture(uint32_t unit);
    void SetActiveTexture(uint32_t unit);
    void BindProgram(GLenum target, GLuint program);
    // An environment parameter of the vertex or fragment programs.
    void SetProgramEnvParameter(GLenum target, GLuint index, const float* value);
    void BindBuffer(GLenum target, GLuint buffer)
    {
        GLuint* slot = BufferSlot(target);
        if (*slot != buffer)
            ChangeBuffer(target, buffer, *slot);
    }
    void SetEnable(GLenum capability, bool flag)
    {
        if (enables_.Get(capability) != int(flag))
            ChangeEnable(capability, flag);
    }
    void SetVertexAttribArray(GLuint index, bool flag);
    // SetVertexAttribArray (i, false) for every i below count.
    void DisableVertexAttribArrays(GLuint count);
    void SetClientState(GLenum array, bool flag);
    // The fixed-function draws' vertex, normal and colour arrays: an array a
    // draw is done with stays on until the next draw says it needs it again
    // (no call) or not (then it goes off), or until anyone else sets a client
    // array or a vertex attribute array, which first turns the left ones off.
    // The mask as ArraysLeftOn's; arrays that are not on are not left.
    void LeaveClientStatesOn(uint32_t mask)
    {
        for (uint32_t i = 0; i < 3; ++i) {
            if ((mask & (1u << i)) && clientStates_.Get(kLeftArrays[i]) == 1)
                leftOn_ |= 1u << i;
        }
    }
    void UseLeftClientStates(bool vertex, bool normal, bool colour)
    {
        const uint32_t wanted = (vertex ? 1u : 0u) | (normal ? 2u : 0u) | (colour ? 4u : 0u);
        const uint32_t off = leftOn_ & ~wanted;
        leftOn_ = 0;
        if (off)
            TurnOff(off);
    }
    // Whether exactly the arrays of `mask` (bit 0 vertex, 1 normal, 2 colour)
    // were left on, nothing has set a client or attribute array since, and the
    // first `attributes` attribute arrays are off: a draw needing those arrays
    // finds them on as they are.
    bool ArraysLeftOn(uint32_t mask, GLuint attributes) const
    {
        const uint32_t off = attributes >= 32 ? ~0u : (1u << attributes) - 1;
        return leftOn_ == mask && attributes <= 32 && (attributesOff_ & off) == off;
    }
    // The vertex, normal and colour arrays' pointers. One into a bound buffer
    // object that the array already has (same buffer, layout and offset)
    // makes no call; client memory is handed over at every call, so whoever
    // records the calls sees each draw's bytes.
    void SetVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
    {
        if (!PointerKnown(arrayPointers_[0], size, type, stride, pointer))
            GLCalls().VertexPointer(size, type, stride, pointer);
    }
    void SetNormalPointer(GLenum type, GLsizei stride, const void* pointer)
    {
        if (!PointerKnown(arrayPointers_[1], 3, type, stride, pointer))
            GLCalls().NormalPointer(type, stride, pointer);
    }
    void SetColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
    {
        if (!PointerKnown(arrayPointers_[2], size, type, stride, pointer))
            GLCalls().ColorPointer(size, type, stride, pointer);
    }
    // For pointer calls made behind the cache's back.
    void ForgetArrayPointers();
    void SetPixelStore(GLenum parameter, GLint value);
    void BindTexture(GLenum target, GLuint texture, uint32_t unit);
    void SetTexParameter(GLenum target, GLenum parameter, float value, uint32_t unit);
    void SetTextureBorderColor(GLenum target, uint32_t packedColor, uint32_t unit);
    void DeleteBuffer(GLuint buffer);
    void DeleteProgram(GLuint program);
    void DeleteTexture(GLuint texture);

    // Read access for callers that need the recorded values.
    uint32_t GetActiveTexture() const { return activeUnit_; }
    uint32_t GetClientActiveTexture() const { return clientActiveUnit_; }
    GLenum GetEnabledTexture(uint32_t unit) const;
    GLuint GetBoundTexture(GLenum target, uint32_t unit) const;
    GLuint GetBoundBuffer(GLenum target) const;
    GLuint GetBoundProgram(GLenum target) const;
    GLuint GetVertexAttribDivisor(GLuint index) const;
    bool HasTextureRecord(GLuint texture) const { return textures_.count(texture) != 0; }
    // Counts the changes of texture bindings and enabled texture targets, on
    // any unit: a caller that bound its textures sees whether one moved since.
    uint32_t GetTextureBindingChanges() const { return textureBindingChanges_; }
    // Unique in the process: a cache made later never takes an earlier one's number.
    uint64_t GetSerial() const { return serial_; }

    // The static form of DeleteTexture (cache, name).
    static void DeleteTexture(COpenGLStateCache* cache, GLuint texture);

private:
    // An on/off per key, -1 while never set: the keys every draw asks about
    // in a flat table, any other in a map.
    template <size_t N, int (*Index)(GLenum)>
    class SwitchRecord {
    public:
        SwitchRecord()
        {
            for (int8_t& value : fast_)
                value = -1;
        }
        int Get(GLenum key) const
        {
            const int i = Index(key);
            if (i >= 0)
                return fast_[i];
            const auto found = rest_.find(key);
            return found == rest_.end() ? -1 : int(found->second);
        }
        void Set(GLenum key, bool on)
        {
            const int i = Index(key);
            if (i >= 0)
                fast_[i] = on ? 1 : 0;
            else
                rest_[key] = on;
        }

    private:
        int8_t fast_[N];
        std::map<GLenum, bool> rest_;
    };
    static constexpr int EnableIndex(GLenum capability)
    {
        if (capability >= GL_LIGHT0 && capability < GL_LIGHT0 + 8)
            return int(capability - GL_LIGHT0);
        if (capability >= GL_CLIP_PLANE0 && capability < GL_CLIP_PLANE0 + 6)
            return 8 + int(capability - GL_CLIP_PLANE0);
        switch (capability) {
        case GL_BLEND: return 14;
        case GL_DEPTH_TEST: return 15;
        case GL_ALPHA_TEST: return 16;
        case GL_STENCIL_TEST: return 17;
        case GL_CULL_FACE: return 18;
        case GL_FOG: return 19;
        case GL_LIGHTING: return 20;
        case GL_POLYGON_OFFSET_FILL: return 21;
        case GL_VERTEX_PROGRAM_ARB: return 22;
        case GL_FRAGMENT_PROGRAM_ARB: return 23;
        case GL_COLOR_SUM: return 24;
        case GL_SCISSOR_TEST: return 25;
        case GL_DITHER: return 26;
        case GL_NORMALIZE: return 27;
        case GL_DEPTH_BOUNDS_TEST_EXT: return 28;
        default: return -1;
        }
    }
    static constexpr int ClientStateIndex(GLenum key)
    {
        if (key >= GL_VERTEX_ARRAY && key <= GL_EDGE_FLAG_ARRAY)
            return int(key - GL_VERTEX_ARRAY);
        if (key >= GL_TEXTURE0 && key < GL_TEXTURE0 + kUnitCount)
            return 8 + int(key - GL_TEXTURE0);
        if (key == GL_SECONDARY_COLOR_ARRAY)
            return 6;
        if (key == GL_FOG_COORDINATE_ARRAY)
            return 7;
        return -1;
    }
    static constexpr GLenum kLeftArrays[3] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY};
    void ChangeEnable(GLenum capability, bool flag);
    // Turns the left-on arrays of the mask off.
    void TurnOff(uint32_t mask);
    static int AttributeIndex(GLenum index) { return index < 32 ? int(index) : -1; }
    // The textures bound on one unit: the five enable targets in a table.
    struct UnitBindings {
        GLuint fast[5] = {};
        uint8_t known = 0;
        std::map<GLenum, GLuint> rest;
        const GLuint* Find(GLenum target) const;
        void Set(GLenum target, GLuint texture);
        void Forget(GLuint texture);
    };
    // A pointer call as the array has it; buffer 0: not known.
    struct ArrayPointer {
        const void* pointer = nullptr;
        GLuint buffer = 0;
        GLint size = 0;
        GLenum type = 0;
        GLsizei stride = 0;
        uint64_t deletions = 0;
    };
    // True when the array already has this pointer; else records it.
    bool PointerKnown(ArrayPointer& array, GLint size, GLenum type, GLsizei stride, const void* pointer)
    {
        const GLuint buffer = buffers_[0];
        const uint64_t deletions = bufferDeletions_.load(std::memory_order_relaxed);
        if (buffer && array.buffer == buffer && array.pointer == pointer && array.size == size &&
            array.type == type && array.stride == stride && array.deletions == deletions)
            return true;
        array = {pointer, buffer, size, type, stride, deletions};
        return false;
    }
    // Buffers deleted in the process, on any context: a deleted name may come
    // back as another buffer, and on a context where an array still holds the
    // deleted one, a pointer into the new buffer must reach OpenGL.
    static inline std::atomic<uint64_t> bufferDeletions_{0};
    struct TextureRecord {
        std::map<GLenum, float> parameters;
        uint32_t borderColor = 0;
    };

    // Resolves kActiveUnit; false for a unit beyond the arrays.
    bool ResolveUnit(uint32_t& unit) const;
    GLuint* BufferSlot(GLenum target)
    {
        switch (target) {
        case GL_ELEMENT_ARRAY_BUFFER: return &buffers_[1];
        case GL_PIXEL_PACK_BUFFER: return &buffers_[2];
        case GL_PIXEL_UNPACK_BUFFER: return &buffers_[3];
        default: return &buffers_[0];
        }
    }
    void ChangeBuffer(GLenum target, GLuint buffer, GLuint& slot);
    TextureRecord& RecordFor(GLuint texture);

    GLenum enabledTexture_[kUnitCount] = {};
    uint32_t textureBindingChanges_ = 0;
    UnitBindings boundTextures_[kUnitCount];
    std::map<GLenum, float> texEnv_[kUnitCount];
    float texEnvColor_[kUnitCount][4] = {};
    float lodBias_[kUnitCount] = {};
    uint32_t activeUnit_ = 0;
    uint32_t clientActiveUnit_ = 0;
    std::map<GLenum, GLint> pixelStore_;
    std::map<GLuint, std::unique_ptr<TextureRecord>> textures_;
    SwitchRecord<40, EnableIndex> enables_;
    SwitchRecord<40, ClientStateIndex> clientStates_;
    // Bits 0-2: vertex, normal and colour arrays left on by LeaveClientStatesOn.
    uint32_t leftOn_ = 0;
    // Vertex, normal and colour.
    ArrayPointer arrayPointers_[3];
    SwitchRecord<32, AttributeIndex> vertexAttribArrays_;
    // Bit i: attribute array i is known to be off.
    uint32_t attributesOff_ = 0;
    GLenum blendFunc_[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
    GLenum blendEquation_[2] = {GL_FUNC_ADD, GL_FUNC_ADD};
    GLenum alphaFunc_ = GL_ALWAYS;
    float alphaRef_ = 0.0f;
    double depthRange_[2] = {0.0, 1.0};
    GLenum depthFunc_ = GL_LESS;
    bool depthMask_ = true;
    GLuint stencilMask_ = 0xFFFFFFFF;
    GLenum frontFace_ = GL_CCW;
    GLenum polygonMode_ = GL_FILL;
    GLenum clampVertexColor_ = 1;
    GLint viewport_[4] = {0, 0, -1, -1};
    GLint scissor_[4] = {0, 0, -1, -1};
    GLuint programs_[2] = {0, 0};            // vertex, fragment
    GLuint buffers_[4] = {0, 0, 0, 0};       // array, element array, pack, unpack
    float color_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float clearColor_[4] = {};
    bool colorMask_[4] = {true, true, true, true};
    bool colorMaskIndexed_[kDrawBufferCount][4];
    bool indexedEnable_[kDrawBufferCount] = {};
    bool perBufferMasksDiffer_ = false;
    GLuint divisors_[kUnitCount] = {};
    GLuint framebuffers_[2] = {0, 0};        // read, draw
    uint64_t serial_ = 0;
    float programEnv_[2][16][4] = {};
    uint32_t programEnvKnown_[2] = {};
};
