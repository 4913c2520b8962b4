/*
 * Swaps entries of the OpenGL dispatch table for hooks that, on the recording thread, append a
 * closure repeating the call and otherwise pass it to the saved table. The order is Start, Stop,
 * Replay as often as wanted, then Release, which makes the held-back deletions and drops the
 * closures. Hooks are plain function pointers without captures, so they share the one State
 * returned by S(). Client arrays take two steps: the pointer call records a closure around an
 * empty blob, and a later draw fills that blob once it knows how many vertices are read.
 */
#pragma once
// The raw-OpenGL peer of a frame: every OpenGL call the process makes through
// the dispatch table on the recording thread, between Start and Stop, kept
// with its arguments (the data behind pointers copied when the call is made,
// client arrays when a draw reads them), then made again by Replay with
// nothing in between: the same triangles, textures and states on the same
// context, without the device's own work.
//
// Not replayed: queries, name generation, program text and texture uploads
// (the textures already hold what the frame drew with). Deletions during the
// recording wait for Release, so every name the calls use stays alive.
#include "Tevra/Source/Direct3D/GLDispatch.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace glreplay {

using Blob = std::shared_ptr<std::vector<uint8_t>>;

struct State {
    // The table as it stood before the hooks went in. Hooks and recorded closures both call
    // through it, so it has to stay filled after Stop for Replay to work.
    GLDispatch real{};
    bool recording = false;
    std::thread::id thread;
    std::vector<std::function<void()>> ops;
    // Call counts by entry name for what was passed on but not recorded.
    std::map<std::string, uint32_t> skipped;
    uint32_t draws = 0;
    // Names deleted while recording, deleted for real by Release.
    std::vector<GLuint> textures, buffers, programs, framebuffers, renderbuffers;
    // Shadows of the two buffer bindings, which tell the hooks whether a pointer argument is an
    // offset into a buffer or an address in client memory.
    GLuint arrayBuffer = 0, elementBuffer = 0;
    // Counted from zero: GL_TEXTURE0 + 2 is kept as 2.
    GLuint clientUnit = 0;
    // Client arrays whose data the next draw copies: key -> (pointer, element
    // bytes, stride, blob the recorded pointer call reads).
    struct ClientArray {
        const uint8_t* pointer = nullptr;
        size_t element = 0;
        size_t stride = 0;
        // Shared with the closure of the pointer call that made it. A later pointer call puts a
        // new blob here, and the earlier closure keeps its own.
        Blob blob;
        bool enabled = false;
    };
    std::map<uint32_t, ClientArray> clientArrays;
    // A buffer range mapped for writing and not yet unmapped; pointer is valid only until the real
    // unmap.
    struct Mapping {
        GLenum target;
        GLintptr offset;
        GLsizeiptr length;
        uint8_t* pointer;
    };
    std::vector<Mapping> mappings;
    // These two are fetched through SDL by Start instead of being taken from the dispatch table,
    // so calling them is never recorded.
    PFNGLBUFFERSUBDATAPROC bufferSubData = nullptr;
    PFNGLGETBUFFERSUBDATAPROC getBufferSubData = nullptr;
};

// The static sits in an inline function, so every source file that includes this header reaches
// the same state.
inline State& S()
{
    static State state;
    return state;
}

inline bool Recording()
{
    // Calls from other threads still reach OpenGL through the hooks but are not kept, so the list
    // holds one thread's calls in their order.
    return S().recording && std::this_thread::get_id() == S().thread;
}

inline void Add(std::function<void()> op) { S().ops.push_back(std::move(op)); }

// Calls without pointers are kept as they are; others unless handled below
// are counted as skipped by name.
template <typename Sig, Sig GLDispatch::*Slot>
struct Generic;
// The slot is a template argument, so each table entry gets its own static Call with a matching
// signature, which can be stored as a plain function pointer, and its own label. Two entries of
// the same signature therefore stay apart.
template <typename R, typename... A, R (*GLDispatch::*Slot)(A...)>
struct Generic<R (*)(A...), Slot> {
    static inline const char* label = "";
    static R Call(A... a)
    {
        if (Recording()) {
            // Folds over the parameter types; a call without parameters gives false and so counts
            // as free of pointers.
            constexpr bool pointers = (std::is_pointer_v<A> || ...);
            // A call that returns a value is counted as skipped even if it takes no pointer, since
            // only void calls are recorded here.
            if constexpr (!pointers && std::is_void_v<R>)
                Add([=] { (S().real.*Slot)(a...); });
            else
                ++S().skipped[label];
        }
        return (S().real.*Slot)(a...);
    }
};

inline size_t TypeBytes(GLenum type)
{
    switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
        return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
    case GL_HALF_FLOAT:
        return 2;
    case GL_DOUBLE:
        return 8;
    // GL_FLOAT and GL_UNSIGNED_INT, among others, fall through to four bytes.
    default:
        return 4;
    }
}

// The bytes sit behind a shared pointer, so copying a closure that holds the blob does not copy
// the data. With zero bytes, data is not read and may be null.
inline Blob Copy(const void* data, size_t bytes)
{
    auto blob = std::make_shared<std::vector<uint8_t>>(bytes);
    if (bytes)
        std::memcpy(blob->data(), data, bytes);
    return blob;
}

// Keys of the client arrays: fixed arrays by name, texture coordinates by
// client unit, generic attributes by index.
constexpr uint32_t kTexCoordKey = 0x10000, kAttributeKey = 0x20000;

// A pointer call: an offset into the bound buffer is kept as it is; client
// memory is copied by the next draw that reads it.
template <typename Call>
void PointerCall(uint32_t key, const void* pointer, size_t element, GLsizei stride, Call call)
{
    State& s = S();
    // With a buffer bound, the pointer is an offset that means the same at replay, because the
    // buffer binding is replayed before it.
    if (s.arrayBuffer) {
        Add([=] { call(pointer); });
        return;
    }
    State::ClientArray& array = s.clientArrays[key];
    array.pointer = static_cast<const uint8_t*>(pointer);
    array.element = element;
    // A stride of zero means tightly packed in OpenGL: three floats give an element of 12 bytes
    // and a step of 12.
    array.stride = stride ? size_t(stride) : element;
    // Each pointer call needs a fresh blob; reusing the old one would change the data that earlier
    // recorded draws read.
    array.blob = std::make_shared<std::vector<uint8_t>>();
    Blob blob = array.blob;
    // data() is asked for at replay, not now: the blob is still empty here and its storage moves
    // when a draw fills it.
    Add([=] { call(blob->data()); });
}

// Copies the enabled client arrays' first `vertices` vertices for the draw.
inline void CopyClientArrays(size_t vertices)
{
    for (auto& [key, array] : S().clientArrays) {
        if (!array.enabled || !array.pointer || !vertices)
            continue;
        // The last vertex counts only its element, not a whole stride, so the copy does not run
        // past the end of an interleaved array. Four vertices with stride 32 and element 12 take 3
        // * 32 + 12 = 108 bytes.
        const size_t bytes = (vertices - 1) * array.stride + array.element;
        // Several draws may follow one pointer call. A blob that already covers the range is kept,
        // and a draw that reaches further copies again from the first vertex.
        if (array.blob->size() < bytes)
            array.blob->assign(array.pointer, array.pointer + bytes);
    }
}

inline bool AnyClientArray()
{
    // Lets DrawElements avoid scanning the indices, or reading them back from a buffer, when no
    // client array would use the result.
    for (const auto& entry : S().clientArrays)
        if (entry.second.enabled && entry.second.pointer)
            return true;
    return false;
}

inline size_t HighestIndex(GLsizei count, GLenum type, const void* indices)
{
    // Indices 0 1 2 2 1 3 give 3, so the caller copies four vertices. No indices also give 0, the
    // same as a lone index 0, so callers test the count first. The indices must be readable client
    // memory, not a buffer offset.
    size_t highest = 0;
    for (GLsizei i = 0; i < count; ++i) {
        size_t v;
        if (type == GL_UNSIGNED_INT)
            v = static_cast<const uint32_t*>(indices)[i];
        else if (type == GL_UNSIGNED_SHORT)
            v = static_cast<const uint16_t*>(indices)[i];
        else
            v = static_cast<const uint8_t*>(indices)[i];
        highest = std::max(highest, v);
    }
    return highest;
}

// Declared ahead because Start calls it and its body needs the templates further down.
void Install();

// Needs a current OpenGL context on the calling thread, which becomes the recorded one. The lists
// of held-back names are left alone, so deletions still waiting from an earlier recording reach
// Release.
inline void Start()
{
    State& s = S();
    s.ops.clear();
    s.skipped.clear();
    s.clientArrays.clear();
    s.mappings.clear();
    s.draws = 0;
    s.thread = std::this_thread::get_id();
    // The shadows begin from the context's real bindings, as buffers bound before the recording
    // pass through no hook.
    GLCalls().GetIntegerv(GL_ARRAY_BUFFER_BINDING, reinterpret_cast<GLint*>(&s.arrayBuffer));
    GLCalls().GetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, reinterpret_cast<GLint*>(&s.elementBuffer));
    GLint unit = GL_TEXTURE0;
    GLCalls().GetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &unit);
    s.clientUnit = GLuint(unit - GL_TEXTURE0);
    // Arrays already on stay on: their pointers are set again before a draw reads them.
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_SECONDARY_COLOR_ARRAY})
        s.clientArrays[array].enabled = glIsEnabled(array);
    // Looked up on the first Start only and kept for later recordings.
    if (!s.bufferSubData) {
        s.bufferSubData = reinterpret_cast<PFNGLBUFFERSUBDATAPROC>(SDL_GL_GetProcAddress("glBufferSubData"));
        s.getBufferSubData = reinterpret_cast<PFNGLGETBUFFERSUBDATAPROC>(SDL_GL_GetProcAddress("glGetBufferSubData"));
    }
    // The order matters: the table is saved before Install overwrites it, or the hooks would call
    // themselves without end, and recording is switched on last, when the rest of the state is
    // ready.
    s.real = GLCalls();
    Install();
    s.recording = true;
}

inline void Stop()
{
    State& s = S();
    // Only the table and the flag change back; the closures and the saved table stay for Replay.
    s.recording = false;
    GLCalls() = s.real;
}

// The recorded calls, made again.
inline void Replay()
{
    // The closures go straight to the saved table, so replaying records nothing and the list can
    // be run again. Each pass starts from whatever OpenGL state the previous one left.
    for (const auto& op : S().ops)
        op();
}

// Belongs after Stop and the last Replay. It deletes through the live table, where hooks still
// recording would put the names back on the lists instead of deleting them, and the closures it
// clears may use those names.
inline void Release()
{
    State& s = S();
    GLDispatch& gl = GLCalls();
    if (!s.textures.empty())
        gl.DeleteTextures(GLsizei(s.textures.size()), s.textures.data());
    if (!s.buffers.empty())
        gl.DeleteBuffers(GLsizei(s.buffers.size()), s.buffers.data());
    if (!s.programs.empty())
        gl.DeleteProgramsARB(GLsizei(s.programs.size()), s.programs.data());
    if (!s.framebuffers.empty())
        gl.DeleteFramebuffersEXT(GLsizei(s.framebuffers.size()), s.framebuffers.data());
    if (!s.renderbuffers.empty())
        gl.DeleteRenderbuffersEXT(GLsizei(s.renderbuffers.size()), s.renderbuffers.data());
    s.textures.clear();
    s.buffers.clear();
    s.programs.clear();
    s.framebuffers.clear();
    s.renderbuffers.clear();
    s.ops.clear();
}

// ---- Calls with pointers -------------------------------------------------

template <size_t N, typename T, typename... Lead>
void FixedArray(void (*GLDispatch::*slot)(Lead..., const T*), Lead... lead, const T* values)
{
    if (Recording()) {
        // The closure holds this array by value, so the caller may reuse its memory as soon as the
        // call returns. For LoadMatrixf that is 16 floats, 64 bytes.
        std::array<T, N> copy{};
        std::memcpy(copy.data(), values, sizeof(T) * N);
        Add([=] { (S().real.*slot)(lead..., copy.data()); });
    }
    (S().real.*slot)(lead..., values);
}

// Runs in two passes: every filled entry first gets the generic hook, then entries with pointers
// or state to follow are overwritten with their own. The saved table must be complete beforehand,
// since each hook calls through it.
inline void Install()
{
    GLDispatch& gl = GLCalls();
// An empty entry stays empty, so code that tests it for support sees no change. The hook's type
// comes from the table member itself, which leaves ret and args unused.
#define RY_REPLAY_GENERIC(name, ret, args)                                             \
    if (gl.name) {                                                                     \
        Generic<decltype(GLDispatch::name), &GLDispatch::name>::label = #name;         \
        gl.name = &Generic<decltype(GLDispatch::name), &GLDispatch::name>::Call;       \
    }
    RY_GL_CORE_FUNCTIONS(RY_REPLAY_GENERIC)
    RY_GL_EXTENSION_FUNCTIONS(RY_REPLAY_GENERIC)
    // Looked up on first use: those found by now.
    RY_GL_RUNTIME_FUNCTIONS(RY_REPLAY_GENERIC)
#undef RY_REPLAY_GENERIC
    if (gl.DrawElementsInstancedARB)
        gl.DrawElementsInstancedARB = [](GLenum mode, GLsizei count, GLenum type, const void* indices,
                                         GLsizei instances) {
            if (Recording()) {
                ++S().draws;
                // With no element buffer bound the indices lie in client memory and are copied;
                // otherwise the argument is an offset and is kept as it is.
                if (!S().elementBuffer) {
                    Blob blob = Copy(indices, size_t(std::max(count, 0)) * TypeBytes(type));
                    Add([=] { S().real.DrawElementsInstancedARB(mode, count, type, blob->data(), instances); });
                } else {
                    Add([=] { S().real.DrawElementsInstancedARB(mode, count, type, indices, instances); });
                }
            }
            S().real.DrawElementsInstancedARB(mode, count, type, indices, instances);
        };
    if (gl.DrawArraysInstancedARB)
        gl.DrawArraysInstancedARB = [](GLenum mode, GLint first, GLsizei count, GLsizei instances) {
            if (Recording()) {
                ++S().draws;
                Add([=] { S().real.DrawArraysInstancedARB(mode, first, count, instances); });
            }
            S().real.DrawArraysInstancedARB(mode, first, count, instances);
        };

    // Values behind pointers, copied.
    gl.LoadMatrixf = [](const GLfloat* m) { FixedArray<16, GLfloat>(&GLDispatch::LoadMatrixf, m); };
    gl.MultMatrixf = [](const GLfloat* m) { FixedArray<16, GLfloat>(&GLDispatch::MultMatrixf, m); };
    gl.Materialfv = [](GLenum f, GLenum p, const GLfloat* v) {
        FixedArray<4, GLfloat, GLenum, GLenum>(&GLDispatch::Materialfv, f, p, v);
    };
    gl.Lightfv = [](GLenum l, GLenum p, const GLfloat* v) {
        FixedArray<4, GLfloat, GLenum, GLenum>(&GLDispatch::Lightfv, l, p, v);
    };
    gl.LightModelfv = [](GLenum p, const GLfloat* v) { FixedArray<4, GLfloat, GLenum>(&GLDispatch::LightModelfv, p, v); };
    gl.Fogfv = [](GLenum p, const GLfloat* v) { FixedArray<4, GLfloat, GLenum>(&GLDispatch::Fogfv, p, v); };
    gl.TexEnvfv = [](GLenum t, GLenum p, const GLfloat* v) {
        FixedArray<4, GLfloat, GLenum, GLenum>(&GLDispatch::TexEnvfv, t, p, v);
    };
    gl.TexParameterfv = [](GLenum t, GLenum p, const GLfloat* v) {
        FixedArray<4, GLfloat, GLenum, GLenum>(&GLDispatch::TexParameterfv, t, p, v);
    };
    gl.TexGenfv = [](GLenum c, GLenum p, const GLfloat* v) {
        FixedArray<4, GLfloat, GLenum, GLenum>(&GLDispatch::TexGenfv, c, p, v);
    };
    gl.ClipPlane = [](GLenum p, const GLdouble* v) { FixedArray<4, GLdouble, GLenum>(&GLDispatch::ClipPlane, p, v); };
    gl.ProgramEnvParameter4fvARB = [](GLenum t, GLuint i, const GLfloat* v) {
        FixedArray<4, GLfloat, GLenum, GLuint>(&GLDispatch::ProgramEnvParameter4fvARB, t, i, v);
    };
    gl.ProgramLocalParameter4fvARB = [](GLenum t, GLuint i, const GLfloat* v) {
        FixedArray<4, GLfloat, GLenum, GLuint>(&GLDispatch::ProgramLocalParameter4fvARB, t, i, v);
    };
    gl.SecondaryColor3fvEXT = [](const GLfloat* v) { FixedArray<3, GLfloat>(&GLDispatch::SecondaryColor3fvEXT, v); };
    gl.VertexAttrib4fvARB = [](GLuint i, const GLfloat* v) {
        FixedArray<4, GLfloat, GLuint>(&GLDispatch::VertexAttrib4fvARB, i, v);
    };
    gl.VertexAttrib4NubvARB = [](GLuint i, const GLubyte* v) {
        FixedArray<4, GLubyte, GLuint>(&GLDispatch::VertexAttrib4NubvARB, i, v);
    };
    gl.ProgramLocalParameters4fvEXT = [](GLenum t, GLuint i, GLsizei n, const GLfloat* v) {
        if (Recording()) {
            // A parameter is four floats, 16 bytes, so n = 3 copies 48 bytes; a negative n copies
            // nothing.
            Blob blob = Copy(v, size_t(std::max(n, 0)) * 16);
            Add([=] { S().real.ProgramLocalParameters4fvEXT(t, i, n, reinterpret_cast<const GLfloat*>(blob->data())); });
        }
        S().real.ProgramLocalParameters4fvEXT(t, i, n, v);
    };
    gl.DrawBuffersARB = [](GLsizei n, const GLenum* buffers) {
        if (Recording()) {
            // The closure takes both the count and the pointer from this copy, so the two agree at
            // replay.
            std::vector<GLenum> copy(buffers, buffers + std::max(n, 0));
            Add([=] { S().real.DrawBuffersARB(GLsizei(copy.size()), copy.data()); });
        }
        S().real.DrawBuffersARB(n, buffers);
    };

    // Bindings and client arrays the pointer calls and draws depend on.
    gl.BindBuffer = [](GLenum target, GLuint buffer) {
        if (Recording()) {
            // Updated as the calls arrive, so a later pointer call or draw sees the binding in
            // force at that point of the recording.
            if (target == GL_ARRAY_BUFFER)
                S().arrayBuffer = buffer;
            else if (target == GL_ELEMENT_ARRAY_BUFFER)
                S().elementBuffer = buffer;
            Add([=] { S().real.BindBuffer(target, buffer); });
        }
        S().real.BindBuffer(target, buffer);
    };
    gl.ClientActiveTextureARB = [](GLenum unit) {
        if (Recording()) {
            S().clientUnit = unit - GL_TEXTURE0;
            Add([=] { S().real.ClientActiveTextureARB(unit); });
        }
        S().real.ClientActiveTextureARB(unit);
    };
    // Texture coordinate arrays are switched on per client unit, so unit 2 gets the key 0x10002;
    // other arrays use their own enum, which lies below 0x10000. Being static, it can be used by
    // the hooks without a capture, which they need to remain plain function pointers.
    static auto arrayKey = [](GLenum array) {
        return array == GL_TEXTURE_COORD_ARRAY ? kTexCoordKey + S().clientUnit : uint32_t(array);
    };
    gl.EnableClientState = [](GLenum array) {
        if (Recording()) {
            S().clientArrays[arrayKey(array)].enabled = true;
            Add([=] { S().real.EnableClientState(array); });
        }
        S().real.EnableClientState(array);
    };
    gl.DisableClientState = [](GLenum array) {
        if (Recording()) {
            S().clientArrays[arrayKey(array)].enabled = false;
            Add([=] { S().real.DisableClientState(array); });
        }
        S().real.DisableClientState(array);
    };
    gl.EnableVertexAttribArrayARB = [](GLuint index) {
        if (Recording()) {
            // Attribute 5 has the key 0x20005, the same one VertexAttribPointerARB uses, so
            // enabling and setting the pointer may come in either order.
            S().clientArrays[kAttributeKey + index].enabled = true;
            Add([=] { S().real.EnableVertexAttribArrayARB(index); });
        }
        S().real.EnableVertexAttribArrayARB(index);
    };
    gl.DisableVertexAttribArrayARB = [](GLuint index) {
        if (Recording()) {
            S().clientArrays[kAttributeKey + index].enabled = false;
            Add([=] { S().real.DisableVertexAttribArrayARB(index); });
        }
        S().real.DisableVertexAttribArrayARB(index);
    };
    gl.VertexPointer = [](GLint size, GLenum type, GLsizei stride, const void* p) {
        // The real call gets the caller's pointer, while the closure gets q, which PointerCall
        // chooses at replay: the same offset or the blob's data.
        if (Recording())
            PointerCall(GL_VERTEX_ARRAY, p, size_t(size) * TypeBytes(type), stride,
                        [=](const void* q) { S().real.VertexPointer(size, type, stride, q); });
        S().real.VertexPointer(size, type, stride, p);
    };
    gl.ColorPointer = [](GLint size, GLenum type, GLsizei stride, const void* p) {
        // GL_BGRA in place of a size is a token that stands for four components; multiplying by
        // its value would give an enormous element. With GL_UNSIGNED_BYTE the element is 4 bytes.
        if (Recording())
            PointerCall(GL_COLOR_ARRAY, p, size_t(size == GL_BGRA ? 4 : size) * TypeBytes(type), stride,
                        [=](const void* q) { S().real.ColorPointer(size, type, stride, q); });
        S().real.ColorPointer(size, type, stride, p);
    };
    gl.SecondaryColorPointerEXT = [](GLint size, GLenum type, GLsizei stride, const void* p) {
        if (Recording())
            PointerCall(GL_SECONDARY_COLOR_ARRAY, p, size_t(size == GL_BGRA ? 4 : size) * TypeBytes(type), stride,
                        [=](const void* q) { S().real.SecondaryColorPointerEXT(size, type, stride, q); });
        S().real.SecondaryColorPointerEXT(size, type, stride, p);
    };
    gl.TexCoordPointer = [](GLint size, GLenum type, GLsizei stride, const void* p) {
        if (Recording())
            PointerCall(kTexCoordKey + S().clientUnit, p, size_t(size) * TypeBytes(type), stride,
                        [=](const void* q) { S().real.TexCoordPointer(size, type, stride, q); });
        S().real.TexCoordPointer(size, type, stride, p);
    };
    gl.NormalPointer = [](GLenum type, GLsizei stride, const void* p) {
        // The call has no size argument because a normal is three components: 12 bytes for floats.
        if (Recording())
            PointerCall(GL_NORMAL_ARRAY, p, 3 * TypeBytes(type), stride,
                        [=](const void* q) { S().real.NormalPointer(type, stride, q); });
        S().real.NormalPointer(type, stride, p);
    };
    gl.FogCoordPointerEXT = [](GLenum type, GLsizei stride, const void* p) {
        if (Recording())
            PointerCall(GL_FOG_COORDINATE_ARRAY, p, TypeBytes(type), stride,
                        [=](const void* q) { S().real.FogCoordPointerEXT(type, stride, q); });
        S().real.FogCoordPointerEXT(type, stride, p);
    };
    gl.VertexAttribPointerARB = [](GLuint index, GLint size, GLenum type, GLboolean normalised, GLsizei stride,
                                   const void* p) {
        if (Recording())
            PointerCall(kAttributeKey + index, p, size_t(size == GL_BGRA ? 4 : size) * TypeBytes(type), stride,
                        [=](const void* q) { S().real.VertexAttribPointerARB(index, size, type, normalised, stride, q); });
        S().real.VertexAttribPointerARB(index, size, type, normalised, stride, p);
    };

    // Draws copy what they read from client memory.
    gl.DrawArrays = [](GLenum mode, GLint first, GLsizei count) {
        if (Recording()) {
            // Blobs start at vertex 0 and the replayed draw keeps its first, so the vertices
            // before it are needed too: first = 10 and count = 6 copy 16.
            CopyClientArrays(size_t(std::max(first, 0)) + size_t(std::max(count, 0)));
            ++S().draws;
            Add([=] { S().real.DrawArrays(mode, first, count); });
        }
        S().real.DrawArrays(mode, first, count);
    };
    gl.DrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
        if (Recording()) {
            State& s = S();
            ++s.draws;
            if (!s.elementBuffer) {
                // The number of indices does not tell how many vertices are read; the highest
                // index plus one does.
                if (AnyClientArray() && count > 0)
                    CopyClientArrays(HighestIndex(count, type, indices) + 1);
                Blob blob = Copy(indices, size_t(std::max(count, 0)) * TypeBytes(type));
                Add([=] { S().real.DrawElements(mode, count, type, blob->data()); });
            } else {
                // The indices are inside the bound element buffer and have to be read back to find
                // the highest one. The read-back may wait for the device, so it is made only when
                // an enabled client array needs it.
                if (AnyClientArray() && count > 0 && s.getBufferSubData) {
                    std::vector<uint8_t> read(size_t(count) * TypeBytes(type));
                    s.getBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(reinterpret_cast<uintptr_t>(indices)),
                                       GLsizeiptr(read.size()), read.data());
                    CopyClientArrays(HighestIndex(count, type, read.data()) + 1);
                }
                Add([=] { S().real.DrawElements(mode, count, type, indices); });
            }
        }
        S().real.DrawElements(mode, count, type, indices);
    };

    // Buffer contents written during the frame are written again.
    gl.BufferData = [](GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
        if (Recording()) {
            // Null data asks for storage without contents and is replayed as null, which keeps it
            // apart from a copy of zero bytes.
            Blob blob = data ? Copy(data, size_t(size)) : nullptr;
            Add([=] { S().real.BufferData(target, size, blob ? blob->data() : nullptr, usage); });
        }
        S().real.BufferData(target, size, data, usage);
    };
    gl.MapBufferRange = [](GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access) -> void* {
        void* pointer = S().real.MapBufferRange(target, offset, length, access);
        // Nothing is recorded yet, because the caller has still to write the data. Failed mappings
        // and those without write access are not followed.
        if (Recording() && pointer && (access & GL_MAP_WRITE_BIT))
            S().mappings.push_back({target, offset, length, static_cast<uint8_t*>(pointer)});
        return pointer;
    };
    gl.UnmapBuffer = [](GLenum target) -> GLboolean {
        State& s = S();
        if (Recording()) {
            for (auto it = s.mappings.begin(); it != s.mappings.end(); ++it) {
                if (it->target != target)
                    continue;
                // The copy has to come before the real unmap, after which the pointer is no longer
                // valid.
                Blob blob = Copy(it->pointer, size_t(it->length));
                const GLintptr offset = it->offset;
                // Replay maps nothing and writes the whole range instead: a mapping of 1024 bytes
                // at offset 256 becomes one write of 1024 bytes at 256, into the buffer the
                // replayed calls have bound to that target.
                Add([=] { S().bufferSubData(target, offset, GLsizeiptr(blob->size()), blob->data()); });
                // Erasing invalidates the iterator, which is why the offset was copied out first
                // and the loop ends here.
                s.mappings.erase(it);
                break;
            }
        }
        return s.real.UnmapBuffer(target);
    };

    // Names stay alive until the replays are done.
    gl.DeleteTextures = [](GLsizei n, const GLuint* names) {
        // Calls outside the recording or from another thread delete at once. A name held back is
        // also not free for OpenGL to hand out again, so within the recording it keeps meaning the
        // same texture.
        if (!Recording())
            return S().real.DeleteTextures(n, names);
        S().textures.insert(S().textures.end(), names, names + std::max(n, 0));
    };
    gl.DeleteBuffers = [](GLsizei n, const GLuint* names) {
        if (!Recording())
            return S().real.DeleteBuffers(n, names);
        // No closure is added, so a replay never deletes a buffer that its own offsets or the next
        // pass still read.
        S().buffers.insert(S().buffers.end(), names, names + std::max(n, 0));
    };
    gl.DeleteProgramsARB = [](GLsizei n, const GLuint* names) {
        if (!Recording())
            return S().real.DeleteProgramsARB(n, names);
        S().programs.insert(S().programs.end(), names, names + std::max(n, 0));
    };
    gl.DeleteFramebuffersEXT = [](GLsizei n, const GLuint* names) {
        if (!Recording())
            return S().real.DeleteFramebuffersEXT(n, names);
        S().framebuffers.insert(S().framebuffers.end(), names, names + std::max(n, 0));
    };
    gl.DeleteRenderbuffersEXT = [](GLsizei n, const GLuint* names) {
        if (!Recording())
            return S().real.DeleteRenderbuffersEXT(n, names);
        // Held back like the framebuffers, which may still have them attached when a replayed call
        // binds them.
        S().renderbuffers.insert(S().renderbuffers.end(), names, names + std::max(n, 0));
    };
}

} // namespace glreplay
