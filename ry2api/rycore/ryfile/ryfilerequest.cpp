/*
 * Keeps file requests in a sorted list and serves them so that reads run forward, by DAT position
 * when RyDiscOrder is set and by folded path otherwise. Submitting inserts a request;
 * RyPakStreamReset drains the list, choosing and unlinking one request at a time, loading it and
 * telling its notifier. Requests for entries of one pak share the pak the queue holds open and are
 * taken in rising entry order. The list lock guards the links and the count, the service lock the
 * draining. Queue set-up must come first, because without created locks the code runs unlocked.
 */
#include "ry2api/rycore/ryfile/ryfilerequest.h"

#include "ry2api/rycore/ryfile/ryfiledat.h"
#include "ry2api/rycore/ryfile/ryfiledevice.h"
#include "ry2api/rycore/ryfile/rypakfile.h"
#include "ry2api/rycore/ryfile/rypath.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <cstring>

RyFileRequestQueue RyRequestQueue;

namespace {

// Upper-cases ASCII letters and the bytes from 0xE0 up by taking off 0x20: 0x61 becomes 0x41, 0xE9
// becomes 0xC9.
uint8_t Fold(uint8_t c)
{
    return (c >= 0x61 && c <= 0x7A) || c >= 0xE0 ? uint8_t(c - 0x20) : c;
}

uint8_t Lower(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF) ? uint8_t(c + 0x20) : c;
}

// DAT positions compare with the high word signed: "not on the DAT device"
// (all ones) sorts first.
bool PositionGreater(uint64_t a, uint64_t b)
{
    return int64_t(a) > int64_t(b);
}

// A null name is copied as an empty one. A name that leaves no room for the terminator is refused
// and not cut, since a cut name could match some other file.
bool CopyName(char* out, const char* in)
{
    const size_t n = in ? std::strlen(in) : 0;
    if (n >= RY_REQUEST_PATH) {
        out[0] = 0;
        return false;
    }
    if (n)
        std::memcpy(out, in, n);
    out[n] = 0;
    return true;
}

// Swaps a platform suffix for the suffix of the same kind on this platform.
void SwapPlatformSuffix(char* path)
{
    if (RyFilePlatformExtCount == 0)
        RyFileBuildPlatformExtTable();
    const size_t length = std::strlen(path);
    for (int i = 0; i < RyFilePlatformExtCount; ++i) {
        const RyFilePlatformExt& row = RyFilePlatformExtTable[i];
        const size_t n = size_t(row.length);
        if (n == 0 || n > length)
            continue;
        bool match = true;
        // Table suffixes are stored back to front, so suffix[0] is held against the last character
        // of the path. The path side is lowered and the table side is not, so rows must be in
        // lower case to match.
        for (size_t k = 0; match && k < n; ++k)
            match = Lower(uint8_t(path[length - 1 - k])) == uint8_t(row.suffix[k]);
        if (!match)
            continue;
        // The path already carries this platform's suffix.
        if (row.platform == 4)
            return;
        for (int j = 0; j < RyFilePlatformExtCount; ++j) {
            const RyFilePlatformExt& own = RyFilePlatformExtTable[j];
            if (own.platform != 4 || own.kind != row.kind)
                continue;
            const size_t m = size_t(own.length);
            // The new length and its terminator must fit; otherwise the path keeps its old suffix.
            // A path of 10 with a suffix of 3 replaced by one of 4 grows to 11.
            if (length - n + m >= RY_REQUEST_PATH)
                return;
            for (size_t k = 0; k < m; ++k)
                path[length - n + k] = own.suffix[m - 1 - k];
            path[length - n + m] = 0;
            return;
        }
        // The first matching row settles the matter: with no counterpart of its kind the path
        // stays unchanged.
        return;
    }
}

uint64_t DatPosition(const char* path)
{
    // A refused name leaves an empty path, which is not looked up.
    const int64_t at = path[0] ? RyDatGetFileOffset(path) : -1;
    return at < 0 ? RY_REQUEST_NOT_ON_DAT : uint64_t(at);
}

// Returns whether the lock was really taken, so that Leave releases just what was entered.
bool Enter(int32_t lock)
{
    if (lock <= 0)
        return false;
    RyCriticalSectionEnter(lock, 1);
    return true;
}

void Leave(int32_t lock, bool entered)
{
    if (entered)
        RyCriticalSectionLeave(lock);
}

RYPAKFILE* CurrentPak(RyFileRequestQueue* queue)
{
    return static_cast<RYPAKFILE*>(queue->currentPak);
}

void ClosePak(RyFileRequestQueue* queue)
{
    RyRefPtrRelease(&queue->currentPak);
    // A pak opened next starts with no entry served; a leftover index would make its lower entries
    // look already passed.
    queue->currentEntry = RY_REQUEST_NO_ENTRY;
    queue->pakDatPosition = 0;
    queue->pakPath[0] = 0;
}

bool IsCurrentPak(const RyFileRequestQueue* queue, const RyFileRequest* request)
{
    if (!queue->currentPak)
        return false;
    if (RyDiscOrder)
        return queue->pakDatPosition == request->datPosition;
    return RyFileRequestCompareFolded(queue->pakPath, request->path) == 0;
}

void MakeCurrent(RyFileRequestQueue* queue, RyFileRequest* request)
{
    // Opening again would reset currentEntry and lose the place in the pak.
    if (!IsCurrentPak(queue, request))
        RyFileRequestQueueOpenPak(queue, request);
}

void Unlink(RyFileRequestQueue* queue, RyFileRequest* request)
{
    RyLinkUnlink(queue->head, queue->tail, request);
    // Cleared links are how removal later recognises a request that is no longer queued.
    request->next = request->prev = nullptr;
    --queue->count;
}

} // namespace

int RyFileRequestCompareFolded(const char* a, const char* b)
{
    for (size_t i = 0;; ++i) {
        // Folded bytes compare as signed, so those from 0x80 up sort before ASCII: 0xC9 counts as
        // -55 and precedes 'A' at 65. The list order depends on this.
        const int8_t x = int8_t(Fold(uint8_t(a[i])));
        const int8_t y = int8_t(Fold(uint8_t(b[i])));
        if (x != y)
            return x < y ? -1 : 1;
        if (!a[i])
            return 0;
    }
}

RyFileRequest::RyFileRequest(const char* path_, RyFileNotifier* target_) : target(target_)
{
    tooLong = !CopyName(path, path_);
    if (!tooLong)
        SwapPlatformSuffix(path);
    entryName[0] = 0;
    // Looked up after the suffix swap, so the position belongs to the file that will be opened.
    datPosition = DatPosition(path);
    if (target)
        ++target->m_outstanding;
}

RyFileRequest::RyFileRequest(const char* pakPath, const char* entry, RyFileNotifier* target_)
    : target(target_), inPak(1)
{
    tooLong = !CopyName(path, pakPath);
    // CopyName stands first so that it runs even when the pak path was too long; entryName would
    // otherwise stay unset.
    tooLong = !CopyName(entryName, entry) || tooLong;
    datPosition = DatPosition(path);
    if (target)
        ++target->m_outstanding;
}

bool RyFileRequest::IsSamePak(const RyFileRequest* other) const
{
    if (!inPak || !other || !other->inPak)
        return false;
    if (RyDiscOrder)
        return datPosition == other->datPosition;
    return RyFileRequestCompareFolded(path, other->path) == 0;
}

bool RyFileRequest::LoadFromMemory(const void*, uint32_t)
{
    // An in-pak request that keeps this default ends as failed.
    return false;
}

void* RyFileRequest::AllocBuffer(uint32_t size)
{
    if (size == 0 || size > RY_MEM_MAX_REQUEST)
        return nullptr;
    return RyMemAlloc(0, size, 16, "RyFileRequest");
}

void RyFileRequest::FreeBuffer(void* buffer)
{
    if (buffer)
        RyMemFree(0, buffer);
}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor. Submitting that null is then ignored.
void* RyFileRequest::operator new(std::size_t size) noexcept
{
    return RyMemAlloc(0, static_cast<uint32_t>(size), 16, "RyFileRequest");
}

void RyFileRequest::operator delete(void* object)
{
    if (object)
        RyMemFree(0, object);
}

void RyFileRequestQueueInit(RyFileRequestQueue* queue)
{
    if (!queue || queue->initialised)
        return;
    queue->listLock = RyCriticalSectionCreate();
    queue->serviceLock = RyCriticalSectionCreate();
    // Zero would read as "entry 0 already served" and pass over that entry.
    queue->currentEntry = RY_REQUEST_NO_ENTRY;
    queue->initialised = 1;
}

void RyFileRequestSubmit(RyFileRequestQueue* queue, RyFileRequest* request)
{
    if (request && queue)
        RyFileRequestQueueInsert(queue, request);
}

void RyFileRequestQueueInsert(RyFileRequestQueue* queue, RyFileRequest* request)
{
    const bool entered = Enter(queue->listLock);
    RyFileRequest* at = queue->head;
    for (; at; at = at->next) {
        // Stops at the first strictly greater request, so equal ones keep their order of arrival:
        // a new 20 put into 10, 20, 30 lands after the 20.
        if (RyDiscOrder ? PositionGreater(at->datPosition, request->datPosition)
                        : RyFileRequestCompareFolded(at->path, request->path) > 0)
            break;
    }
    if (!at) {
        RyLinkAppend(queue->head, queue->tail, request);
    } else {
        request->next = at;
        request->prev = at->prev;
        if (at->prev)
            at->prev->next = request;
        else
            queue->head = request;
        at->prev = request;
    }
    ++queue->count;
    Leave(queue->listLock, entered);
}

bool RyFileRequestQueueRemove(RyFileRequestQueue* queue, RyFileRequest* request)
{
    if (!queue || !request)
        return false;
    const bool entered = Enter(queue->listLock);
    // A lone queued request has no neighbours either, hence the test against the head. A request
    // already taken for serving fails all three tests, and the result is false.
    const bool queued = request->prev || request->next || queue->head == request;
    if (queued)
        Unlink(queue, request);
    Leave(queue->listLock, entered);
    return queued;
}

RyFileRequest* RyFileRequestQueueNext(RyFileRequestQueue* queue)
{
    const bool entered = Enter(queue->listLock);
    RyFileRequest* candidate = nullptr;
    if (RyDiscOrder) {
        // Continues from the last DAT position opened: from 500, a list of 100, 500, 900 gives
        // 500. When nothing lies at or past it, the search wraps to the head, and closing the pak
        // makes its early entries eligible again.
        const uint64_t from = uint64_t(RyDatLastOpenedPosition);
        for (RyFileRequest* r = queue->head; r; r = r->next)
            if (!PositionGreater(from, r->datPosition)) {
                candidate = r;
                break;
            }
        if (!candidate) {
            ClosePak(queue);
            candidate = queue->head;
        }
    } else {
        candidate = queue->head;
    }
    RyFileRequest* chosen = candidate ? RyFileRequestQueueChoose(queue, candidate) : nullptr;
    if (chosen)
        Unlink(queue, chosen);
    Leave(queue->listLock, entered);
    return chosen;
}

RyFileRequest* RyFileRequestQueueChoose(RyFileRequestQueue* queue, RyFileRequest* candidate)
{
    // Each pass either returns or closes the pak and starts again at the head,
    // where the first pak's entries then all lie ahead: two passes suffice.
    for (int pass = 0; candidate && pass < 3; ++pass) {
        if (!candidate->inPak) {
            ClosePak(queue);
            return candidate;
        }
        MakeCurrent(queue, candidate);
        RYPAKFILE* pak = CurrentPak(queue);
        RyFileRequest* best = nullptr;
        // Sorting keeps requests for one pak next to each other, so the scan ends at the first
        // that differs. It picks the lowest index beyond the current entry: after entry 5, waiting
        // entries 3, 7 and 9 give 7. Once just 3 is left, the pak is closed and the next pass
        // takes it.
        for (RyFileRequest* r = candidate; r && (r == candidate || r->IsSamePak(candidate)); r = r->next) {
            // The index is kept in the request, so later scans needn't search the pak again. If
            // the pak did not open, the candidate is still returned and fails when processed, so
            // it can't block the queue.
            if (r->entryIndex == RY_REQUEST_NO_ENTRY && pak)
                r->entryIndex = pak->FindFile(r->entryName);
            const bool ahead = queue->currentEntry == RY_REQUEST_NO_ENTRY || r->entryIndex > queue->currentEntry;
            if (ahead && (!best || r->entryIndex < best->entryIndex))
                best = r;
        }
        if (best) {
            MakeCurrent(queue, best);
            return best;
        }
        ClosePak(queue);
        candidate = queue->head;
    }
    return candidate;
}

void RyFileRequestQueueOpenPak(RyFileRequestQueue* queue, RyFileRequest* request)
{
    // Closing first means that a failed opening leaves no current pak, and not the previous one.
    ClosePak(queue);
    if (RYPAKFILE* pak = RyPakOpenStreaming(request->path)) {
        queue->currentPak = pak; // the opening's reference
        queue->pakDatPosition = request->datPosition;
        std::memcpy(queue->pakPath, request->path, sizeof queue->pakPath);
    }
}

void RyFileRequestProcess(RyFileRequestQueue* queue, RyFileRequest* request)
{
    request->state = RY_REQUEST_SERVING;
    bool result = false;
    // A request with a refused name still goes through the queue, so its notifier hears of the
    // failure.
    if (request->tooLong) {
        result = false;
    } else if (request->inPak) {
        RYPAKFILE* pak = CurrentPak(queue);
        const uint32_t size = pak ? pak->GetFileSize(request->entryIndex) : 0;
        // An entry of size 0 gets no buffer, so the request fails.
        void* buffer = size ? request->AllocBuffer(size) : nullptr;
        if (buffer) {
            uint32_t delivered = 0;
            if (pak->CopyFileData(request->entryIndex, buffer, size, &delivered)) {
                queue->currentEntry = request->entryIndex;
                // The buffer is freed right after this call, so the request must copy what it
                // wants to keep.
                result = request->LoadFromMemory(buffer, delivered);
            }
            request->FreeBuffer(buffer);
        }
    } else {
        result = request->Load();
    }
    if (result) {
        // Finish runs with the state already at taken, and its result then decides between done
        // and refused.
        request->state = RY_REQUEST_TAKEN;
        request->state = request->Finish() ? RY_REQUEST_DONE : RY_REQUEST_REFUSED;
    } else {
        request->state = RY_REQUEST_FAILED;
    }
    // Held in a local because the request is not touched after OnRequestDone, which may therefore
    // dispose of it. The notifier itself must outlive the callback, as its count is read again.
    RyFileNotifier* target = request->target;
    if (target && target->m_outstanding != 0) {
        --target->m_outstanding;
        target->OnRequestDone(request);
        if (target->m_outstanding == 0)
            target->OnAllDone();
    }
}

void RyPakStreamReset(RyFileRequestQueue* queue)
{
    const bool entered = Enter(queue->serviceLock);
    // The list is consulted afresh on each turn, so requests submitted from a callback are served
    // in the same run. The list lock is free during loading, which lets other threads submit
    // meanwhile.
    while (RyFileRequest* request = RyFileRequestQueueNext(queue))
        RyFileRequestProcess(queue, request);
    ClosePak(queue);
    Leave(queue->serviceLock, entered);
}
