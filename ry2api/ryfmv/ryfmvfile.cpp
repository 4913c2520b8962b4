/*
 * Finds movie files and goes through the steps of playing one, though no video is shown because no
 * player is attached. RyFmvPlay adapts the name to the platform, draws blank frames, takes the
 * movie locks, looks the file up with RyFmvFindFile and briefly takes one of the two shared
 * buffers. RyFmvStreamStart follows the same search for streams and ends by returning null. Both
 * paths get their buffer from RyFmvTakeBuffer and must give it back with Release, or the small
 * pool runs out. RyFmvStreamClose still handles a context to which a player has been attached.
 */
#include "ry2api/ryfmv/ryfmvfile.h"

#include "Pellum/CHSyncObject.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rypath.h"
#include "ry2api/rycore/ryframe.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rycore/ryupdatesystem.h"
#include "ry2api/ryfmv/ryfmv.h"
#include "ry2api/rysound3/rysoundsystem.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// 2 selects the ESRB files and 3 the PEGI ones; with other values no rating suffix is tried.
int32_t ryFmvRatingSetting = 0;
int32_t ryFmvVideoStandard = 0;
float ryFmvFrameRate = 60.0f;
// Worked out again at the start of each search from ryFmvRatingSetting; it points at a literal and
// is never freed.
const char* ryFmvRatingSuffix = nullptr;
RyFmvBuffer ryFmvBuffers[2];
// The first index is the group, 0 or not 0; the second is one of the two contexts of that group.
RyFmvStreamContext ryFmvContexts[2][2];

namespace {

constexpr uint8_t kThisPlatform = 4;
uint8_t g_blankFramesRunning = 0;

// An empty file counts as missing.
bool Exists(const char* path)
{
    return RyFilePathSize(path) > 0;
}

// The last '.' after the last separator, or null.
char* Extension(char* name)
{
    char* dot = std::strrchr(name, '.');
    if (!dot) return nullptr;
    const char* slash = std::strrchr(name, '\\');
    const char* forward = std::strrchr(name, '/');
    if ((slash && slash > dot) || (forward && forward > dot)) return nullptr;
    return dot;
}

// False when the text was cut; what is left is still terminated.
bool Copy(char* out, const char* text)
{
    return std::snprintf(out, RY_FMV_NAME_BYTES, "%s", text) < RY_FMV_NAME_BYTES;
}

// A name ending in a known platform suffix gets this platform's suffix of the same kind.
void PlatformName(char* out, const char* name)
{
    Copy(out, name);
    // Movie names of these two kinds are kept as they are; RyFmvFindFile deals with their
    // extension.
    if (RyStrIStr(name, ".bik") || RyStrIStr(name, ".fmv")) return;
    const size_t n = std::strlen(name);
    for (int32_t r = 0; r < RyFilePlatformExtCount && r < RY_FILE_PLATFORM_EXT_ROWS; ++r) {
        const RyFilePlatformExt& row = RyFilePlatformExtTable[r];
        const size_t len = size_t(row.length);
        if (len == 0 || len > n) continue;
        bool match = true;
        for (size_t k = 0; k < len && match; ++k) {
            // The table holds its suffixes backwards and in lower case, so the name is compared
            // from its last character on.
            char c = name[n - 1 - k];
            if (c >= 'A' && c <= 'Z') c = char(c + 32);
            match = c == row.suffix[k];
        }
        if (!match) continue;
        for (int32_t t = 0; t < RyFilePlatformExtCount && t < RY_FILE_PLATFORM_EXT_ROWS; ++t) {
            const RyFilePlatformExt& mine = RyFilePlatformExtTable[t];
            if (mine.platform != kThisPlatform || mine.kind != row.kind) continue;
            char suffix[16] = {};
            // Turned round to reading order; at most 13 characters are taken, which leaves room
            // for the terminator.
            for (int k = 0; k < mine.length && k < 13; ++k) suffix[k] = mine.suffix[mine.length - 1 - k];
            char base[RY_FMV_NAME_BYTES];
            Copy(base, name);
            base[n - len] = 0;
            // If the new name would not fit, the name is used unchanged rather than cut.
            if (std::snprintf(out, RY_FMV_NAME_BYTES, "%s%s", base, suffix) >= RY_FMV_NAME_BYTES) Copy(out, name);
            return;
        }
        // The first matching row decides: without a counterpart for this platform the name stays
        // as it was.
        return;
    }
}

struct SavedView {
    RyViewPassCallback callbacks[RY_VIEW_PASSES];
    uintptr_t userWords[RY_VIEW_PASSES];
    RyFrameSceneEntry* sceneEntries[RY_VIEW_PASSES];
    bool saved;
};

// Three black frames drawn and handed to the system update in movie mode.
void BlankFrames()
{
    const uint8_t wasRunning = g_blankFramesRunning;
    g_blankFramesRunning = 1;
    // The saved flag, not enabled, decides later what is put back, so a view whose enabled state
    // changes during the three frames still gets its own entries again.
    SavedView saved[RY_VIEW_COUNT] = {};
    for (int v = 0; v < RY_VIEW_COUNT; ++v) {
        RYVIEW& view = ryViewTable[v];
        if (!view.enabled) continue;
        SavedView& s = saved[v];
        std::memcpy(s.callbacks, view.callbacks, sizeof s.callbacks);
        std::memcpy(s.userWords, view.userWords, sizeof s.userWords);
        std::memcpy(s.sceneEntries, view.sceneEntries, sizeof s.sceneEntries);
        s.saved = true;
        // With no callbacks, user words or scene entries the views add nothing to the cleared
        // picture.
        std::memset(view.callbacks, 0, sizeof view.callbacks);
        std::memset(view.userWords, 0, sizeof view.userWords);
        std::memset(view.sceneEntries, 0, sizeof view.sceneEntries);
    }
    RyBeginFrame();
    for (int i = 0; i < 3; ++i) {
        ryViewTable[0].clearFlags = 0xB00;
        ryViewTable[0].clearColour = 0;
        RyDrawFrame();
        RyUpdateSystem();
    }
    for (int v = 0; v < RY_VIEW_COUNT; ++v) {
        if (!saved[v].saved) continue;
        RYVIEW& view = ryViewTable[v];
        std::memcpy(view.callbacks, saved[v].callbacks, sizeof view.callbacks);
        std::memcpy(view.userWords, saved[v].userWords, sizeof view.userWords);
        std::memcpy(view.sceneEntries, saved[v].sceneEntries, sizeof view.sceneEntries);
    }
    g_blankFramesRunning = wasRunning;
}

} // namespace

// Rewrites name in place with the path found, so the buffer must hold RY_FMV_NAME_BYTES. For
// "intro.bik" it tries that name, "intro.fmv", then "movies\PC\30fps\intro.fmv" and the same under
// RUV. With a rating set, "intro_ESRB.fmv" or "intro_PEGI.fmv" is looked for in both folders
// first. When nothing is found the name may come back without its extension.
int32_t RyFmvFindFile(char* name)
{
    ryFmvRatingSuffix = ryFmvRatingSetting == 2 ? "ESRB" : ryFmvRatingSetting == 3 ? "PEGI" : nullptr;
    if (!name || !*name) return 0;
    if (Exists(name)) return 1;
    char path[RY_FMV_NAME_BYTES];
    if (char* dot = Extension(name)) {
        Copy(path, name);
        std::strcpy(Extension(path), ".fmv");
        if (Exists(path)) return Copy(name, path) ? 1 : 0;
        *dot = 0;
    }
    const int passes = ryFmvRatingSuffix ? 2 : 1;
    // The rated names are tried in both folders before the plain name is tried in either.
    for (int pass = 0; pass < passes; ++pass) {
        const char* suffix = (ryFmvRatingSuffix && pass == 0) ? ryFmvRatingSuffix : nullptr;
        for (const char* platform : {"PC", "RUV"}) {
            const int n = suffix ? std::snprintf(path, sizeof path, "movies\\%s\\%dfps\\%s_%s.fmv", platform, 30, name, suffix)
                                 : std::snprintf(path, sizeof path, "movies\\%s\\%dfps\\%s.fmv", platform, 30, name);
            if (n < int(sizeof path) && Exists(path)) return Copy(name, path) ? 1 : 0;
        }
    }
    return 0;
}

// The arguments are a list of codes, each followed by its values, and the list must end with 1:
// RyFmvPlay(2, "intro", 4, 1, 1) gives a name and mode 1. The result is 0 on every path.
int32_t RyFmvPlay(int32_t code, ...)
{
    const char* name = nullptr;
    int32_t mode = 1;
    bool waitForStreams = true;
    va_list ap;
    va_start(ap, code);
    for (int32_t c = code; c != 1; c = va_arg(ap, int32_t)) {
        switch (c) {
        case 2: name = va_arg(ap, const char*); break;
        case 4: mode = va_arg(ap, int32_t); break;
        case 14: waitForStreams = false; break;
        // These codes are not used here, but their values must still be taken off the list, or the
        // next value would be read as a code.
        case 5: case 6: case 7: case 10: case 11: case 12: case 13: case 15: case 16: case 18:
            (void)va_arg(ap, uint32_t);
            break;
        case 8:
            (void)va_arg(ap, uint32_t);
            (void)va_arg(ap, uint32_t);
            break;
        default: break;
        }
    }
    va_end(ap);
    if (!name) return 0;

    RySystem.movieMode = 1;
    // Drawn after movieMode is set and before the movie locks are taken.
    BlankFrames();
    RyFmvLock(-1, 1);
    if (waitForStreams) RySoundStopStereo(1);
    char file[RY_FMV_NAME_BYTES];
    PlatformName(file, name);
    // Modes 4 to 6 skip the search and the buffer; the locks and movieMode are still undone below.
    if (mode < 4 || mode > 6) {
        const bool found = RyStrICmp(file, "FMVLEGAL.BIK") == 0 || RyFmvFindFile(file);
        if (found) {
            ryFmvFrameRate = ryFmvVideoStandard == 3 ? 30.0f : 60.0f;
            // The engine layer plays no video: the buffer goes back at once.
            if (RyFmvBuffer* buffer = RyFmvTakeBuffer()) buffer->Release();
        }
    }
    // Left in reverse order of taking.
    for (int i = 2; i >= 0; --i) RyFmvLock(i, 0);
    RySystem.movieMode = 0;
    return 0;
}

RyFmvBuffer::~RyFmvBuffer()
{
    // The caller's block may be gone by now: only the section is given back.
    if (lock > 0) RyCriticalSectionDestroy(lock);
}

// Sets up a heap in the caller's block, which must outlive its use. The start is rounded up and
// the size down to a multiple of four: a start of 0x1001 becomes 0x1004. An empty or reversed
// range gives 0 and changes nothing.
int32_t RyFmvBuffer::Init(uint8_t* start, uint8_t* end)
{
    if (!start || !end || end <= start) return 0;
    uint8_t* cursor = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(start) + 3) & ~uintptr_t(3));
    if (cursor >= end) return 0;
    const uint32_t size = uint32_t((end - cursor) & ~ptrdiff_t(3));
    // A buffer set up again first gives back the section of its old heap.
    if (lock > 0) RyCriticalSectionDestroy(lock);
    auto* made = RyMemHeapCreate(&cursor, end, size, "fmv_stream");
    heap = made;
    // The buffer keeps the number of the heap's own section so that the destructor or a later Init
    // can give it back.
    lock = made ? made->lockId : 0;
    return 1;
}

void RyFmvBuffer::Release()
{
    // Releasing a buffer nobody holds is a caller's mistake: nothing happens.
    if (!referenced) return;
    referenced = 0;
    --references;
    // The heap's section goes back to the table; the heap is not used again.
    RyMemHeapRelease(static_cast<RyMemHeap*>(heap));
    heap = nullptr;
    // Cleared because the heap took its section along; otherwise the destructor would destroy it a
    // second time.
    lock = 0;
}

// Null when both buffers are held. The heap is not looked at: after a Release it stays null until
// Init runs again.
RyFmvBuffer* RyFmvTakeBuffer()
{
    for (RyFmvBuffer& b : ryFmvBuffers) {
        if (b.referenced) continue;
        b.referenced = 1;
        ++b.references;
        return &b;
    }
    return nullptr;
}

RyFmvStreamContext* RyFmvStreamStart(const char* name, uint8_t*, uint8_t*, int32_t group, int32_t)
{
    if (!name) return nullptr;
    char file[RY_FMV_NAME_BYTES];
    PlatformName(file, name);
    if (!RyFmvFindFile(file)) return nullptr;
    RyFmvStreamContext* pair = ryFmvContexts[group ? 1 : 0];
    // The second context is used when the first is held.
    RyFmvStreamContext* c = pair[0].referenced ? &pair[1] : &pair[0];
    if (c->target) c->target->textureScale[0] = c->target->textureScale[1] = 1.0f;
    c->referenced = 1;
    c->player = nullptr;
    RyFmvBuffer* buffer = RyFmvTakeBuffer();
    if (!buffer) {
        // Without a buffer the context is given back, so that a later start can use it.
        c->referenced = 0;
        return nullptr;
    }
    // No player is attached here: the stream cannot start.
    buffer->Release();
    c->referenced = 0;
    return nullptr;
}

int32_t RyFmvStreamOpen(RyFmvStreamContext* context, const char*, int32_t)
{
    // Only a context with a player can reopen; none exists on this platform.
    return context && context->player ? 0 : -1;
}

// With a player the order is stop, wait, close: the calling thread sleeps in 1 ms steps until the
// player reports state 4, with no time limit. The buffer is released before the context is marked
// free.
void RyFmvStreamClose(RyFmvStreamContext* c)
{
    if (!c) return;
    if (RyFmvPlayer* player = c->player) {
        player->Stop();
        while (player->GetState() != 4) Sleep(1);
        player->Close();
        // A player or buffer that is not held is left alone.
        if (player->referenced) {
            player->referenced = 0;
            if (c->buffer && c->buffer->referenced) {
                c->buffer->Release();
                c->referenced = 0;
            }
        }
        return;
    }
    // Without a player there is nothing to wait for, and the context becomes free even if it holds
    // no buffer.
    if (c->buffer && c->buffer->referenced) c->buffer->Release();
    c->referenced = 0;
}
