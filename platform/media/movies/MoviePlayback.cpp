/*
 * Plays a movie in a window until it ends or the caller's test says stop. PlayMovieFile loads the
 * movie and PlayMovieInWindow fits the picture to the port, then chooses between an OpenGL loop
 * that draws a textured quad and a loop that copies into the window's surface. In both, the
 * toolbox decodes into a buffer owned by the loop and DrawingComplete raises a shared flag, which
 * the loop lowers when it shows the frame. That flag is one for the process, so one movie plays at
 * a time. The OpenGL state is read before the first change and put back at the end.
 */
#include "platform/media/movies/MoviePlayback.h"

#include "Tevra/Source/Direct3D/COpenGLContext.h"
#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/DirectInput/CGamePadController.h"
#include "host/events/EventLoop.h"
#include "host/gl/GLContext.h"
#include "platform/foundation/files/CFile.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/foundation/system/OpenGLHooks.h"
#include "platform/foundation/threads/PumpEvents.h"
#include "platform/media/movies/CQuickTimeMovie.h"
#include "platform/media/movies/MovieState.h"

#include <SDL2/SDL.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <vector>

#ifndef GL_YCBCR_MESA
#define GL_YCBCR_MESA 0x8757
#define GL_UNSIGNED_SHORT_8_8_MESA 0x85BA
#endif

namespace ev = host::events;

namespace {

bool gFrameReady = false;
// Called for each frame shown, with a count from zero. It stays set from one movie to the next
// until it is replaced.
MovieFrameDrawnProc gFrameDrawn = nullptr;
void* gFrameDrawnRefCon = nullptr;

// Only notes that the buffer has a new picture. The drawing is left to the play loop, so no OpenGL
// or window call is made from inside the movie task.
OSErr DrawingComplete(movies::Movie, intptr_t)
{
    gFrameReady = true;
    return noErr;
}

// Drops the mouse and keyboard events waiting in the queue.
void FlushInputEvents()
{
    static const ev::EventTypeSpec kInput[] = {
        {ev::kEventClassMouse, ev::kEventMouseDown},     {ev::kEventClassMouse, ev::kEventMouseUp},
        {ev::kEventClassMouse, ev::kEventMouseMoved},    {ev::kEventClassMouse, ev::kEventMouseWheelMoved},
        {ev::kEventClassKeyboard, ev::kEventRawKeyDown}, {ev::kEventClassKeyboard, ev::kEventRawKeyRepeat},
        {ev::kEventClassKeyboard, ev::kEventRawKeyUp},
    };
    // Off the main thread the queue is left alone.
    if (!ev::IsMainThread())
        return;
    ev::LoopEvent dropped;
    // The zero timeout ends the loop as soon as no event of the listed kinds is waiting; other
    // kinds stay in the queue.
    while (ev::ReceiveNextEvent(kInput, std::size(kInput), 0, &dropped) == noErr) {
    }
}

// The context's own drawable wins over the window passed in. With a context the size is in pixels,
// otherwise in window units, and the two can differ on a high-density display. With no window at
// all it stays 0 by 0, on which the caller gives up.
void PortSize(WindowRef window, COpenGLContext* context, int& width, int& height)
{
    width = height = 0;
    auto* sdl = reinterpret_cast<SDL_Window*>(window);
    if (context && context->GetAGLContext() && context->GetAGLContext()->Drawable())
        sdl = context->GetAGLContext()->Drawable();
    if (!sdl)
        return;
    if (context)
        SDL_GL_GetDrawableSize(sdl, &width, &height);
    else
        SDL_GetWindowSize(sdl, &width, &height);
}

// The OpenGL state the movie changes, read from OpenGL before and put back
// through the state cache after, so the cache and OpenGL agree.
struct SavedState {
    // Read, Restore and the setup of the quad go through this one list, so a capability added here
    // is saved, switched off and put back together. The enabled array follows its order.
    static constexpr GLenum kCapabilities[] = {GL_LIGHTING,  GL_BLEND,     GL_FOG,
                                               GL_DEPTH_TEST, GL_ALPHA_TEST, GL_CULL_FACE,
                                               GL_VERTEX_PROGRAM_ARB, GL_FRAGMENT_PROGRAM_ARB, GL_STENCIL_TEST};
    bool enabled[std::size(kCapabilities)] = {};
    bool rectangle = false;
    bool vertexArray = false;
    bool texCoordArray = false;
    GLint activeTexture = GL_TEXTURE0;
    GLint clientActiveTexture = GL_TEXTURE0;
    GLint rectangleTexture = 0;
    GLint arrayBuffer = 0;
    GLint elementBuffer = 0;
    GLint unpackBuffer = 0;
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    GLint unpackRowLength = 0;
    GLint unpackAlignment = 4;
    GLint envMode = GL_MODULATE;
    GLint matrixMode = GL_MODELVIEW;
    GLint viewport[4] = {};
    GLfloat color[4] = {};
    GLfloat clearColor[4] = {};

    void Read()
    {
        for (size_t i = 0; i < std::size(kCapabilities); ++i)
            enabled[i] = glIsEnabled(kCapabilities[i]);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientActiveTexture);
        // A query OpenGL does not know raises an error and leaves the field at its default. The
        // error is taken off here so that it does not surface in a later check.
        glGetError();
        // The rectangle texture and the environment mode belong to a texture unit, so unit 0, the
        // one the movie uses, is selected for reading and the caller's unit is selected again
        // after. These calls go past the cache but leave OpenGL as the cache knew it.
        auto* activeTextureFn = reinterpret_cast<PFNGLACTIVETEXTUREPROC>(SDL_GL_GetProcAddress("glActiveTexture"));
        if (activeTextureFn)
            activeTextureFn(GL_TEXTURE0);
        rectangle = glIsEnabled(GL_TEXTURE_RECTANGLE_ARB);
        glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE_ARB, &rectangleTexture);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
        if (activeTextureFn)
            activeTextureFn(GLenum(activeTexture));
        vertexArray = glIsEnabled(GL_VERTEX_ARRAY);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &unpackRowLength);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetFloatv(GL_CURRENT_COLOR, color);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
        glGetError();
    }

    // The texture-coordinate array of unit 0 is the one the quad uses.
    void ReadTexCoordArray()
    {
        // Belongs to the client-active unit, so it gives the right answer only after unit 0 has
        // been made client-active. For that reason it is not part of Read.
        texCoordArray = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
    }

    void Restore(COpenGLStateCache& cache) const
    {
        for (size_t i = 0; i < std::size(kCapabilities); ++i)
            cache.SetEnable(kCapabilities[i], enabled[i]);
        // Unit 0 gets its texture state back while it is selected; the caller's own units are
        // selected only after that.
        cache.SetActiveTexture(0);
        cache.BindTexture(GL_TEXTURE_RECTANGLE_ARB, GLuint(rectangleTexture), 0);
        if (rectangle)
            cache.EnableTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
        else
            cache.DisableTexture(0);
        cache.SetTexEnv(GL_TEXTURE_ENV_MODE, float(envMode), 0);
        cache.SetClientActiveTexture(0);
        // Applies to the client-active unit, so it must come between the two
        // SetClientActiveTexture calls.
        cache.SetClientState(GL_TEXTURE_COORD_ARRAY, texCoordArray);
        // The cache counts units from 0 while OpenGL reports enum values: GL_TEXTURE2 becomes 2.
        cache.SetClientActiveTexture(UInt32(clientActiveTexture - GL_TEXTURE0));
        cache.SetActiveTexture(UInt32(activeTexture - GL_TEXTURE0));
        cache.SetClientState(GL_VERTEX_ARRAY, vertexArray);
        cache.BindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
        cache.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(elementBuffer));
        cache.BindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpackBuffer));
        cache.BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
        cache.BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
        cache.SetPixelStore(GL_UNPACK_ROW_LENGTH, unpackRowLength);
        cache.SetPixelStore(GL_UNPACK_ALIGNMENT, unpackAlignment);
        cache.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        cache.SetColor(color[0], color[1], color[2], color[3]);
        cache.SetClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
        // Set directly in OpenGL, not through the cache, as elsewhere in this file.
        glMatrixMode(GLenum(matrixMode));
    }
};

// One corner of the quad: position, then texture coordinate. The arrays are read with
// sizeof(Vertex) as stride.
struct Vertex {
    float x, y, z, s, t;
};
// Five packed floats; padding would move the stride away from this layout.
static_assert(sizeof(Vertex) == 20);

// With this extension a frame is uploaded as packed 4:2:2 at two bytes a pixel; without it as BGRA
// at four.
bool UseYCbCrTexture(COpenGLContext* context)
{
    return context->IsExtensionSupported(CString("GL_MESA_ycbcr_texture"));
}

// Sets up the buffer, the texture and the matrices, runs the movie, then undoes each step. The
// picture rectangle is in port pixels with the origin at the top left.
void PlayWithContext(movies::Movie movie, SDL_Window*, const Rect& picture, int portW, int portH,
                     MovieContinueTest continueTest, COpenGLContext* context)
{
    COpenGLContext* previous = GetCurrentGLContext();
    SetCurrentGLContext(context);
    COpenGLStateCache& cache = context->StateCache();
    gFrameReady = false;
    movies::SetMovieDrawingCompleteProc(movie, &DrawingComplete, 0);
    StOpenGLUtilStateSaver saver(false, 0);
    SavedState saved;
    // Must run with the context current and before the first cache call below, or the movie's own
    // settings would be saved as the caller's.
    saved.Read();

    Rect box;
    movies::GetMovieBox(movie, &box);
    const int movieW = box.right - box.left;
    const int movieH = box.bottom - box.top;
    const float pw = float(picture.right - picture.left);
    const float ph = float(picture.bottom - picture.top);

    // Frame buffer and texture.
    const bool ycbcr = UseYCbCrTexture(context);
    const int bytesPerPixel = ycbcr ? 2 : 4;
    // A movie 30 pixels wide gets a buffer 32 wide. The two spare columns are uploaded but not
    // shown, since the quad's texture coordinates stop at movieW.
    const int bufferW = MovieBufferWidth(movieW);
    const int rowBytes = bufferW * bytesPerPixel;
    std::vector<UInt8> buffer(size_t(rowBytes) * size_t(std::max(movieH, 1)));
    if (ycbcr) {
        // A BGRA buffer is black from its zero fill, but zeros in YCbCr would show as green.
        for (size_t i = 0; i + 1 < buffer.size(); i += 2) {
            buffer[i] = 128;  // black: neutral chroma, low luma
            buffer[i + 1] = 16;
        }
    }
    movies::SetMovieVideoOutput(movie, buffer.data(), rowBytes,
                                ycbcr ? movies::PixelFormat::kYCbCr422 : movies::PixelFormat::kBGRA);
    // These three must agree with the pixel format given to the movie above, or the upload would
    // misread the buffer.
    const GLenum format = ycbcr ? GL_YCBCR_MESA : GL_BGRA;
    const GLenum type = ycbcr ? GL_UNSIGNED_SHORT_8_8_MESA : GL_UNSIGNED_INT_8_8_8_8_REV;
    const GLint internal = ycbcr ? GL_YCBCR_MESA : GL_RGBA;

    GLuint texture = 0;
    glGenTextures(1, &texture);
    cache.SetActiveTexture(0);
    cache.BindTexture(GL_TEXTURE_RECTANGLE_ARB, texture, 0);
    cache.EnableTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
    // Modulated with the white colour set below, the texture comes out unchanged.
    cache.SetTexEnv(GL_TEXTURE_ENV_MODE, float(GL_MODULATE), 0);
    cache.SetTexParameter(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, float(GL_LINEAR), 0);
    cache.SetTexParameter(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, float(GL_LINEAR), 0);
    cache.SetTexParameter(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_S, float(GL_CLAMP_TO_EDGE), 0);
    cache.SetTexParameter(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_T, float(GL_CLAMP_TO_EDGE), 0);
    // OpenGL counts the row length in pixels, not bytes, so this comes to bufferW.
    cache.SetPixelStore(GL_UNPACK_ROW_LENGTH, rowBytes / bytesPerPixel);
    cache.SetPixelStore(GL_UNPACK_ALIGNMENT, 4);
    // While an unpack buffer is bound, OpenGL takes the data pointer of an upload as an offset
    // into it, so it has to be unbound before glTexImage2D.
    cache.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, internal, bufferW, std::max(movieH, 1), 0, format, type, buffer.data());

    // State for one textured quad.
    for (GLenum cap : SavedState::kCapabilities)
        cache.SetEnable(cap, false);
    // The same holds for the vertices and indices, which lie in ordinary memory here.
    cache.BindBuffer(GL_ARRAY_BUFFER, 0);
    cache.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Framebuffer 0 is the window itself, so the movie is seen even if the caller was drawing off
    // screen.
    cache.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    cache.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    cache.SetViewport(0, 0, portW, portH);
    cache.SetColor(1, 1, 1, 1);
    cache.SetClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    // One unit is one pixel, the origin at the port's top-left corner.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // A vertex passes through these calls from last to first. Leaving the small 0.375 shift aside,
    // in a 640 by 480 port the corner (0, 0) moves to (-320, -240) and scales to (-1, 1), the top
    // left; the negative y scale turns the axis downwards.
    glScalef(2.0f / float(portW), -2.0f / float(portH), 1.0f);
    glTranslatef(-float(portW) / 2, -float(portH) / 2, 0);
    glTranslatef(0.375f, 0.375f, 0);

    const float left = picture.left;
    const float top = picture.top;
    // Rectangle textures are addressed in texels, not from 0 to 1, so the far corner is simply
    // movieW, movieH.
    const Vertex quad[4] = {{left, top, 0, 0, 0},
                            {left + pw, top, 0, float(movieW), 0},
                            {left + pw, top + ph, 0, float(movieW), float(movieH)},
                            {left, top + ph, 0, 0, float(movieH)}};
    static const GLushort kIndices[4] = {0, 1, 2, 3};
    cache.SetClientActiveTexture(0);
    saved.ReadTexCoordArray();
    cache.SetClientState(GL_VERTEX_ARRAY, true);
    cache.SetClientState(GL_TEXTURE_COORD_ARRAY, true);
    // OpenGL keeps the address and reads the corners at each draw, so quad has to live as long as
    // the loop.
    cache.SetVertexPointer(3, GL_FLOAT, sizeof(Vertex), &quad[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &quad[0].s);

    movies::GoToBeginningOfMovie(movie);
    movies::StartMovie(movie);
    // Input queued before the movie is dropped here, and input that arrived during it after the
    // loop, so neither is left for the next reader of the queue.
    FlushInputEvents();
    UInt32 framesDrawn = 0;
    for (;;) {
        // In this loop the movie gets time only in the other branch, so the buffer is not written
        // to while it is being uploaded.
        if (gFrameReady) {
            glTexSubImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, 0, 0, bufferW, std::max(movieH, 1), format, type,
                            buffer.data());
            gFrameReady = false;
            glDrawElements(GL_QUADS, 4, GL_UNSIGNED_SHORT, kIndices);
            // Called before the swap, while the finished picture is still in the back buffer.
            if (gFrameDrawn)
                gFrameDrawn(framesDrawn, gFrameDrawnRefCon);
            ++framesDrawn;
            context->GetAGLContext()->SwapBuffers();
            // After a swap the back buffer's content is undefined; clearing it keeps the area
            // around the picture black for the next frame.
            glClear(GL_COLOR_BUFFER_BIT);
        } else {
            PumpEvents(kPumpEvents | kPumpMovies, 0, 0.002, kNoThreadID, 0);
        }
        // The task that ends a late movie may have put its last frame into the
        // buffer as well: that frame is drawn before the loop ends.
        if ((movies::IsMovieDone(movie) && !gFrameReady) || (continueTest && !continueTest()))
            break;
    }
    FlushInputEvents();

    // Leaves the window black instead of on the last frame.
    glClear(GL_COLOR_BUFFER_BIT);
    context->GetAGLContext()->SwapBuffers();
    movies::StopMovie(movie);
    // The movie belongs to the caller and outlives this function, while the buffer does not, so
    // the movie must let go of it before the return.
    movies::SetMovieVideoOutput(movie, nullptr, 0, movies::PixelFormat::kBGRA);
    movies::SetMovieDrawingCompleteProc(movie, nullptr, 0);
    // Each pop names its matrix stack first, to match the two pushes above.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // The cache is told before the name is given up, because OpenGL may hand the same name out
    // again for another texture.
    cache.BindTexture(GL_TEXTURE_RECTANGLE_ARB, 0, 0);
    cache.DeleteTexture(texture);
    glDeleteTextures(1, &texture);
    // Needs the movie's context still current, so the previous one comes back last.
    saved.Restore(cache);
    SetCurrentGLContext(previous);
}

// Without a context the frames are copied into the window's surface.
void PlayWithoutContext(movies::Movie movie, SDL_Window* window, const Rect& picture,
                        MovieContinueTest continueTest)
{
    // SDL does not allow a window surface to be mixed with OpenGL on the same window, so the
    // drawable is taken off first and put back at the end if there was one.
    const bool detached = GLDetachDrawable(window);
    Rect box;
    movies::GetMovieBox(movie, &box);
    const int movieW = box.right - box.left;
    const int movieH = box.bottom - box.top;
    // Without a surface nothing is drawn, but the movie is still started and run to its end.
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    auto paintBlack = [&] {
        if (surface) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            SDL_UpdateWindowSurface(window);
        }
    };
    paintBlack();
    // At least one pixel is allocated, so the size is never zero, even for a movie without
    // dimensions.
    std::vector<UInt8> buffer(size_t(std::max(movieW, 1)) * size_t(std::max(movieH, 1)) * 4);
    // The surface wraps the buffer without copying: each decoded frame is in it at once, and the
    // buffer has to outlive it.
    SDL_Surface* frame =
        movieW > 0 && movieH > 0
            ? SDL_CreateRGBSurfaceWithFormatFrom(buffer.data(), movieW, movieH, 32, movieW * 4, SDL_PIXELFORMAT_BGRA32)
            : nullptr;
    gFrameReady = false;
    if (frame && surface) {
        movies::SetMovieVideoOutput(movie, buffer.data(), movieW * 4, movies::PixelFormat::kBGRA);
        movies::SetMovieDrawingCompleteProc(movie, &DrawingComplete, 0);
    }
    movies::GoToBeginningOfMovie(movie);
    movies::StartMovie(movie);
    FlushInputEvents();
    // Not const, as SDL_BlitScaled writes the clipped rectangle back into it.
    SDL_Rect where{picture.left, picture.top, picture.right - picture.left, picture.bottom - picture.top};
    UInt32 framesDrawn = 0;
    for (;;) {
        PumpEvents(kPumpEvents | kPumpMovies, 0.2, 0.002, kNoThreadID, 0);
        if (gFrameReady && frame && surface) {
            gFrameReady = false;
            SDL_BlitScaled(frame, nullptr, surface, &where);
            if (gFrameDrawn)
                gFrameDrawn(framesDrawn, gFrameDrawnRefCon);
            ++framesDrawn;
            SDL_UpdateWindowSurface(window);
        }
        // A frame this call puts into the buffer is still unshown at the test below, which then
        // keeps the loop going for one more pass.
        movies::MoviesTask(movie);
        if ((movies::IsMovieDone(movie) && !gFrameReady) || (continueTest && !continueTest()))
            break;
    }
    FlushInputEvents();
    movies::StopMovie(movie);
    movies::SetMovieVideoOutput(movie, nullptr, 0, movies::PixelFormat::kBGRA);
    movies::SetMovieDrawingCompleteProc(movie, nullptr, 0);
    // Frees only the surface; the pixels remain the vector's.
    if (frame)
        SDL_FreeSurface(frame);
    paintBlack();
    if (detached)
        GLReattachDrawable();
}

} // namespace

// Looks at what is held down now, not at queued events, so flushing the queue has no effect on it.
// A key still down when the movie starts ends playback after the first pass.
bool MoviePlayerContinueTest()
{
    UInt32 keys[4];
    GetKeys(keys);
    if (keys[0] | keys[1] | keys[2] | keys[3])
        return false;
    if (Button())
        return false;
    return !Tevra::CGamePadController::GetInstance().IsAnyButtonDown();
}

void SetMovieFrameDrawnProc(MovieFrameDrawnProc proc, void* refCon)
{
    gFrameDrawn = proc;
    gFrameDrawnRefCon = refCon;
}

// Rounds up to a multiple of 16: 30 gives 45 / 16 * 16 = 32, and 32 stays 32. Zero or less gives
// 0.
int MovieBufferWidth(int movieWidth)
{
    return movieWidth <= 0 ? 0 : (movieWidth + 15) / 16 * 16;
}

// Shrinks the target to fit the port, then the movie to fit the target, keeping proportions each
// time. With an 800 by 600 target, a 640 by 480 port and a 320 by 240 movie, the target becomes
// 640 by 480. The picture then fills it, or with shrinkOnly keeps its size at left 160, top 120.
// Only the target's size counts, not its position.
Rect ComputeMoviePictureRect(const Rect& target, float portWidth, float portHeight, float movieWidth,
                             float movieHeight, bool shrinkOnly)
{
    float w = float(target.right - target.left);
    float h = float(target.bottom - target.top);
    if (w > portWidth) {
        h *= portWidth / w;
        w = portWidth;
    }
    if (h > portHeight) {
        w *= portHeight / h;
        h = portHeight;
    }
    const int mx = int(portWidth - w);
    const int my = int(portHeight - h);

    float pw = movieWidth;
    float ph = movieHeight;
    // The tests for a positive size keep the division away from a movie without dimensions.
    if (pw > 0 && w < pw) {
        ph *= w / pw;
        pw = w;
    }
    if (ph > 0 && ph > h) {
        pw *= h / ph;
        ph = h;
    }
    if (!shrinkOnly) {
        if (pw > 0 && pw < w) {
            ph *= w / pw;
            pw = w;
        }
        // Growing to the full width can overshoot the height: 320 by 240 in a 640 by 360 area
        // first becomes 640 by 480, then 480 by 360.
        if (ph > 0 && ph > h) {
            pw *= h / ph;
            ph = h;
        }
    }
    Rect r;
    r.left = SInt16(int(w + float(mx / 2) - pw) / 2);
    // Measured from the rounded left edge, so rounding the position does not change the width.
    r.right = SInt16(int(float(r.left) + pw));
    r.top = SInt16(int(h + float(my / 2) - ph) / 2);
    r.bottom = SInt16(int(float(r.top) + ph));
    return r;
}

void PlayMovieInWindow(movies::Movie movie, WindowRef window, const Rect& target, bool shrinkOnly,
                       MovieContinueTest continueTest, COpenGLContext* context)
{
    // Streams without pictures are not shown.
    if (!movie || !movies::MovieHasVideo(movie))
        return;
    // A wrapper with no OpenGL context behind it is treated like none, and the surface path is
    // taken.
    if (context && !context->GetAGLContext())
        context = nullptr;
    int portW = 0, portH = 0;
    PortSize(window, context, portW, portH);
    // Also keeps the scale factors of the OpenGL path from dividing by zero.
    if (portW <= 0 || portH <= 0)
        return;
    Rect box;
    movies::GetMovieBox(movie, &box);
    const Rect picture = ComputeMoviePictureRect(target, float(portW), float(portH), float(box.right - box.left),
                                                 float(box.bottom - box.top), shrinkOnly);
    // Set around the playback and cleared after it; the early returns above come before it, so
    // they leave nothing to undo.
    SetMovieInWindow(movie);
    auto* sdl = reinterpret_cast<SDL_Window*>(window);
    if (context)
        PlayWithContext(movie, sdl, picture, portW, portH, continueTest, context);
    else
        PlayWithoutContext(movie, sdl, picture, continueTest);
    SetMovieInWindow(nullptr);
}

void PlayMovieFile(const CFile& file, WindowRef window, const Rect& target, bool shrinkOnly,
                   MovieContinueTest continueTest, COpenGLContext* context)
{
    // Lives on the stack: the toolbox is entered here, and the movie is disposed of on return,
    // after the loop has let go of it.
    CQuickTimeMovie movie;
    if (const OSStatus err = movie.LoadFromFile(file); err != noErr) {
        // A movie that is missing goes unremarked; one that is there but
        // cannot be read is named, once, and skipped the same way.
        if (file.Exists())
            CDebugLog::GetInstance()->Log("Movie", kLogWarning, "%s refused: not a movie the decoder reads (%d); skipped",
                                          file.GetPath(kCFURLPOSIXPathStyle).GetStdString(kCFStringEncodingUTF8).c_str(),
                                          int(err));
        return;
    }
    PlayMovieInWindow(movie.GetMovie(), window, target, shrinkOnly, continueTest, context);
}

void SetMovieLanguage(SInt32 language)
{
    // Takes effect with the next movie loaded from a file; one that is already open keeps its
    // track.
    CQuickTimeMovie::sMovieLanguage = language;
}
