#pragma once

#include "Tevra/Source/Direct3D/GLDispatch.h"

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
    void BindBuffer(GLenum target, GLuint buffer);
    void SetEnable(GLenum capability, bool flag);
    void SetVertexAttribArray(GLuint index, bool flag);
    // SetVertexAttribArray (i, false) for every i below count.
    void DisableVertexAttribArrays(GLuint count);
    void SetClientState(GLenum array, bool flag);
    // The fixed-function draws' vertex, normal and colour arrays: an array a
    // draw is done with stays on until the next draw says it needs it again
    // (no call) or not (then it goes off), or until anyone else sets a client
    // array or a vertex attribute array, which first turns the left ones off.
    // The mask as ArraysLeftOn's; arrays that are not on are not left.
    void LeaveClientStatesOn(uint32_t mask);
    void UseLeftClientStates(bool vertex, bool normal, bool colour);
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
    void SetVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
    void SetNormalPointer(GLenum type, GLsizei stride, const void* pointer);
    void SetColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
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
    static int EnableIndex(GLenum capability);
    static int ClientStateIndex(GLenum key);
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
    bool PointerKnown(ArrayPointer& array, GLint size, GLenum type, GLsizei stride, const void* pointer);
    struct TextureRecord {
        std::map<GLenum, float> parameters;
        uint32_t borderColor = 0;
    };

    // Resolves kActiveUnit; false for a unit beyond the arrays.
    bool ResolveUnit(uint32_t& unit) const;
    GLuint* BufferSlot(GLenum target);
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
