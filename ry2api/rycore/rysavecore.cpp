/*
 * Carries save requests from the game to a platform core over a small command ring. Request
 * functions fill the staging buffer where needed and post an entry; the save thread takes entries
 * one at a time, runs the core's virtual step, then the shared bookkeeping, and reports by engine
 * event. The posting side alone moves writeIndex and the save thread alone moves readIndex, while
 * the staging buffer, slot fields and error word are used by both. File sets must be filled in
 * before the core starts, because the staging buffer is sized then.
 */
#include "ry2api/rycore/rysavecore.h"

#include "ry2api/rycore/PC/rysavecore_pc.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rythread_gen.h"

#include <chrono>
#include <cstring>
#include <new>
#include <thread>

RySaveGlobals RySave = {};

namespace RySaveSystem {

RySaveCore::RySaveCore()
    : filePresent{0, 0}, started(0), largestWriteSize(0), totalBytes(0), totalFileCount(0), destination(nullptr),
      staging(nullptr), running(0), mostRecentSlot(-1), slotDates{}, slotValues{-1.0f, -1.0f, -1.0f, -1.0f},
      currentSlotValue(0.0f), busy(0), slotPresent(0), slotDamaged(0), selectedSlot(-1)
{
    // Both sets start with valid at 0, so the size sums and SetFor pass over them until
    // RySaveCoreSetKinds fills them.
    for (uint32_t i = 0; i < 2; ++i)
        fileSets[i] = {0xFFFFFFFFu, 0xFFFFFFFFu, nullptr, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0};
}

RySaveCore::~RySaveCore()
{
    RySaveCoreStop(this);
    if (RySave.core == this)
        RySave.core = nullptr;
}

bool RySaveCore::IsAvailable() { return true; }
bool RySaveCore::PlatformQuery2() { return true; }
bool RySaveCore::PlatformQuery3() { return false; }
bool RySaveCore::PlatformQuery4() { return false; }
bool RySaveCore::PlatformQuery5() { return false; }
bool RySaveCore::PlatformQuery6() { return false; }
bool RySaveCore::PlatformQuery7() { return true; }
bool RySaveCore::PlatformQuery8() { return false; }

// Not the plain opposite of IsBusy: a core that has not been started is never idle.
bool RySaveCore::IsIdle()
{
    return started && !IsBusy();
}

bool RySaveCore::IsBusy()
{
    // The ring must be read before the busy flag. The thread raises busy before it takes an entry
    // out, so whoever sees the emptied ring also sees the flag; in the other order a command could
    // slip between the two reads.
    if (RySave.readIndex.load(std::memory_order_acquire) != RySave.writeIndex.load(std::memory_order_acquire))
        return true;
    return busy.load(std::memory_order_acquire) != 0;
}

void RySaveCore::ComputeSizes()
{
    largestWriteSize = totalBytes = totalFileCount = 0;
    for (const RySaveFileSet& set : fileSets) {
        if (!set.valid)
            continue;
        if (set.writeSize > largestWriteSize)
            largestWriteSize = set.writeSize;
        totalBytes += set.writeSize * set.fileCount;
        totalFileCount += set.fileCount;
    }
}

void RySaveCore::ReserveMemory(uintptr_t* cursor)
{
    if (!cursor)
        return;
    // Rounds down to 32 and then adds 32, so the address always moves on by 1 to 32 bytes: 0x1000
    // and 0x1001 both give 0x1020. The cursor's 64 spare bytes cover that shift.
    staging = reinterpret_cast<uint8_t*>((*cursor & ~uintptr_t(31)) + 32);
    *cursor += uintptr_t(largestWriteSize) + 64;
}

// These empty bodies are defaults for a platform core to override. RySaveRunCommand calls its
// steps without asking whether they are supported; only ReadItem and WriteItem have no default.
void RySaveCore::PrepareMemory() {}
void RySaveCore::OnCommand0(const RySaveCommand&) {}
void RySaveCore::OnCommand8(const RySaveCommand&) {}
void RySaveCore::OnCommand1(const RySaveCommand&) {}
void RySaveCore::DeleteItem(const RySaveCommand&) {}
void RySaveCore::EraseSlot(const RySaveCommand&) {}
void RySaveCore::ScanSlots(const RySaveCommand&) {}
void RySaveCore::ScanFiles() {}
void RySaveCore::Tick() {}
void RySaveCore::OnCommand6(const RySaveCommand&) {}
void RySaveCore::OnCommand7(const RySaveCommand&) {}
bool RySaveCore::HasPrefix() { return true; }
uint32_t RySaveCore::ComputeHash(const RySaveCommand&) { return 0; }
void RySaveCore::Idle() {}
void RySaveCore::OnThreadEnd() {}
void RySaveCore::OnThreadStart() {}

} // namespace RySaveSystem

namespace {

constexpr uint32_t kFnvPrime = 16777619u;

// Adds the bits to those already set, and does so before sending, so a listener that tests the
// error word finds them. The event is sent from the calling thread, which for a refused request is
// the poster's.
void SendError(uint32_t bits)
{
    RySave.error.fetch_or(bits, std::memory_order_acq_rel);
    RyApiEventSend(RY_EVENT_SAVE_ERROR, &RyApiEventListeners.shared);
}

bool SlotSelected(const RySaveCore* core)
{
    return core && core->selectedSlot >= 0 && core->selectedSlot < RY_SAVE_SLOTS;
}

// Gives null for a bad number or an unfilled set, and the requests still post with that null. The
// result points into the core and travels in the command, so a set must not change while its
// command is outstanding.
RySaveFileSet* SetFor(RySaveCore* core, uint32_t number)
{
    if (!core || number >= 2 || !core->fileSets[number].valid)
        return nullptr;
    return &core->fileSets[number];
}

// Writes the entry, then publishes it; a fourth outstanding command would
// make the ring look empty, so it is refused.
bool Post(const RySaveCommand& command)
{
    // Relaxed is enough for the index this side writes itself; the acquire on the other one pairs
    // with the thread's release after it has copied an entry.
    const uint32_t write = RySave.writeIndex.load(std::memory_order_relaxed);
    const uint32_t read = RySave.readIndex.load(std::memory_order_acquire);
    // The unsigned difference wraps correctly: write 2 and read 3 give (2 - 3) & 3 = 3, so three
    // entries are waiting and the post is refused.
    if (((write - read) & (RY_SAVE_RING - 1)) == RY_SAVE_RING - 1) {
        SendError(RY_SAVE_ERROR_FAILED);
        return false;
    }
    RySave.ring[write] = command;
    RySave.writeIndex.store((write + 1) & (RY_SAVE_RING - 1), std::memory_order_release);
    return true;
}

} // namespace

// Multiplies, then XORs in each byte, starting from all ones and inverting at the end. A single
// zero byte gives 0x01000192; null or empty data gives 0.
uint32_t RySavePayloadHash(const uint8_t* data, uint32_t size)
{
    if (!data || size == 0)
        return 0;
    uint32_t h = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < size; ++i)
        h = (h * kFnvPrime) ^ data[i];
    return ~h;
}

// Hashes the float's four bytes in memory order. The first byte goes into the basis without a
// multiply, which is why the loop starts at 1.
uint32_t RySaveCheckWord(float value)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    uint32_t h = bytes[0] ^ RY_SAVE_CHECK_BASIS;
    for (int i = 1; i < 4; ++i)
        h = (h * kFnvPrime) ^ bytes[i];
    return ~h;
}

RySaveCore* RySaveCoreCreate()
{
    RySaveCore* core = new (std::nothrow) RySaveCore_pc();
    RySave.core = core;
    return core;
}

void RySaveCoreStart(RySaveCore* core, uintptr_t* cursor, uint32_t)
{
    if (!core || core->started)
        return;
    core->ComputeSizes();
    core->ReserveMemory(cursor);
    core->PrepareMemory();
    // Cleared before the thread exists. Clearing it afterwards could wipe out an end the thread
    // had already reported, and RySaveCoreStop would wait forever; a failed creation sets it back
    // for the same reason.
    core->threadEnded.store(0, std::memory_order_release);
    RyThreadDesc desc = {&RySaveThreadMain, reinterpret_cast<uintptr_t>(core), -1, "SaveCore", 32768, 0, 1};
    core->threadId = RyThreadCreate(&desc);
    if (!core->threadId)
        core->threadEnded.store(1, std::memory_order_release);
    core->started = 1;
}

RySaveCore* RySaveCoreStartEngine(uint32_t second)
{
    RySaveCore* core = RySave.core ? RySave.core : RySaveCoreCreate();
    if (!core || core->started)
        return core;
    // RySaveCoreStart computes the sizes again; the sums are reset on each call, so they do not
    // double.
    core->ComputeSizes();
    // Room for the reservation's rounding up to 32 and its 64 spare bytes.
    const uint32_t bytes = core->largestWriteSize + 64 + 32;
    void* block = RyMemAlloc(0, bytes, 32, "SaveCore");
    // The core is returned without being started, so a later call tries the allocation again.
    if (!block)
        return core;
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block);
    RySaveCoreStart(core, &cursor, second);
    return core;
}

bool RySaveCoreBusy()
{
    return RySave.core && RySave.core->IsBusy();
}

// A core that was never started returns at once, since threadEnded begins at 1. A working thread
// first completes the command in hand and its sleep; entries still in the ring are not run.
void RySaveCoreStop(RySaveCore* core)
{
    if (!core)
        return;
    core->running.store(0, std::memory_order_release);
    while (!core->threadEnded.load(std::memory_order_acquire))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void RySaveCoreSetKinds(RySaveCore* core, const RySaveFileSet* first, const RySaveFileSet* second)
{
    if (!core)
        return;
    // A set is stored by its own number, not by argument position. Each call copies the descriptor
    // afresh, so the prefix is added once: a writeSize of 100 becomes 112 however often this runs.
    for (const RySaveFileSet* kind : {first, second}) {
        if (!kind || !kind->valid || kind->number >= 2)
            continue;
        RySaveFileSet& set = core->fileSets[kind->number];
        set = *kind;
        if (core->HasPrefix())
            set.writeSize += RY_SAVE_PREFIX_BYTES;
    }
}

bool RySaveRequestPrepare(RySaveCore* core, uint32_t, uint32_t fileSet)
{
    return Post({1, -1, core ? core->staging : nullptr, SetFor(core, fileSet), 0, 0});
}

bool RySaveRequestLoad(RySaveCore* core, uint8_t* destination, uint32_t fileSet, int32_t fileIndex)
{
    // The destination is kept once per core, not per command, and is written only when
    // RySaveLoadCheck accepts the data. It must stay valid until the finished event, with no
    // second load posted in between.
    if (core)
        core->destination = destination;
    return Post({2, -1, core ? core->staging : nullptr, SetFor(core, fileSet), fileIndex, 0});
}

// Builds the whole item in the staging buffer on the caller's thread, then posts it. With a
// prefix, bytes 0 to 3 hold the slot value, 4 to 7 its check word, 8 to 11 the payload hash, and
// the payload starts at 12. The buffer is shared by all commands, so call this only when no
// earlier one still needs it.
bool RySaveRequestSave(RySaveCore* core, const uint8_t* data, uint32_t fileSet, int32_t fileIndex)
{
    RySaveFileSet* set = SetFor(core, fileSet);
    uint32_t hash = 0;
    if (set && core->staging) {
        const bool prefix = core->HasPrefix();
        const uint32_t skip = prefix ? RY_SAVE_PREFIX_BYTES : 0;
        // The staging buffer holds the largest write size; a set that grew
        // after the core started does not fit.
        if (uint64_t(skip) + set->readSize > core->largestWriteSize || set->writeSize > core->largestWriteSize) {
            SendError(RY_SAVE_ERROR_FAILED);
            return false;
        }
        uint8_t* payload = core->staging + skip;
        const uint32_t size = set->readSize;
        // Null data means the payload already lies in the staging buffer; it is hashed as it
        // stands. memmove allows data to point into that buffer.
        if (data && size)
            std::memmove(payload, data, size);
        hash = RySavePayloadHash(payload, size);
        if (prefix) {
            std::memcpy(core->staging + 8, &hash, 4);
            // Only set 0 carries the slot value, matching RySaveAfterWrite, which records it for
            // that set alone.
            if (set->number == 0) {
                const uint32_t check = RySaveCheckWord(core->currentSlotValue);
                std::memcpy(core->staging, &core->currentSlotValue, 4);
                std::memcpy(core->staging + 4, &check, 4);
            }
        }
    }
    return Post({3, -1, core ? core->staging : nullptr, set, fileIndex, hash});
}

namespace {
bool PostErase(RySaveCore* core, int32_t word1)
{
    if (!core)
        return false;
    // Presence is withdrawn when the request is made, not when the thread gets to it. The file
    // masks are cleared even if the missing slot then refuses the request.
    core->filePresent[0] = core->filePresent[1] = 0;
    if (!SlotSelected(core)) {
        SendError(RY_SAVE_ERROR_FAILED);
        return false;
    }
    core->slotPresent &= ~(1u << core->selectedSlot);
    return Post({4, word1, nullptr, nullptr, 0, 0});
}
} // namespace

bool RySaveRequestEraseSlot(RySaveCore* core) { return PostErase(core, -1); }

bool RySaveRequestReplaceSlot(RySaveCore* core) { return PostErase(core, 1); }

bool RySaveRequestCommand6()
{
    return Post({6, -1, nullptr, nullptr, 0, 0});
}

bool RySaveRequestSync()
{
    // Cleared before posting, so the error bit of a refused post survives.
    RySave.error.store(0, std::memory_order_release);
    return Post({7, -1, nullptr, nullptr, 0, 0});
}

bool RySaveRequestCommand8(RySaveCore*, int32_t argument)
{
    return Post({8, argument, nullptr, nullptr, 0, 0});
}

int32_t RySaveRequestScan(RySaveCore* core)
{
    // Reset before posting; done afterwards, it could overwrite what the scan finds.
    if (core)
        core->mostRecentSlot = -1;
    Post({9, -1, nullptr, nullptr, 0, 0});
    // A refused post leaves the index where it was, so the return value alone does not show
    // whether the scan was queued.
    return int32_t(RySave.writeIndex.load(std::memory_order_acquire));
}

void RySaveClearErrors()
{
    RySave.error.store(0, std::memory_order_release);
}

// Takes a bit position, not a mask: RY_SAVE_ERROR_HASH is 0x8 and is tested with 3. The range
// check keeps the shift defined.
bool RySaveTestError(uint32_t bit)
{
    return bit < 32 && (RySave.error.load(std::memory_order_acquire) >> bit & 1u) != 0;
}

bool RySaveIsFilePresent(RySaveCore* core, uint32_t fileSet, int32_t fileIndex)
{
    if (!core || fileSet >= 2 || fileIndex < 0 || fileIndex >= 32)
        return false;
    return (core->filePresent[fileSet] >> fileIndex & 1u) != 0;
}

// Keeps the pointer without copying the block. RySaveFreeExtraData later returns it to heap 0, so
// it must come from there, and an earlier block has to be freed before it is replaced.
void RySaveSetExtraData(void* block, uint32_t size)
{
    RySave.extraData = block;
    RySave.extraSize = block ? size : 0;
}

void RySaveFreeExtraData()
{
    if (RySave.extraData)
        RyMemFree(0, RySave.extraData);
    RySave.extraData = nullptr;
    RySave.extraSize = 0;
}

// Runs the core's step first, the shared follow-up second and the event last, so listeners see
// updated state. Commands 1, 2, 3 and 7 send the finished event even when a step failed, so a
// listener has to consult the error word. An unknown command does nothing.
void RySaveRunCommand(RySaveCore* core, const RySaveCommand& c)
{
    switch (c.command) {
    case 0:
        core->OnCommand0(c);
        core->Tick();
        break;
    case 1:
        core->OnCommand1(c);
        core->Tick();
        core->Tick();
        RySaveFinishedNotify(0, c);
        core->Tick();
        break;
    case 2:
        core->ReadItem(c);
        core->Tick();
        // Must come between the read and the event: this is where the payload is checked and
        // copied to the caller's destination.
        RySaveLoadCheck(core, c);
        core->Tick();
        RySaveFinishedNotify(0, c);
        core->Tick();
        break;
    case 3:
        core->WriteItem(c);
        core->Tick();
        RySaveAfterWrite(core, c);
        core->Tick();
        RySaveFinishedNotify(0, c);
        core->Tick();
        break;
    case 4:
        core->EraseSlot(c);
        core->Tick();
        RySaveEraseFinish(core);
        core->Tick();
        break;
    case 5:
        core->DeleteItem(c);
        core->Tick();
        break;
    case 6:
        core->OnCommand6(c);
        core->Tick();
        break;
    case 7:
        core->OnCommand7(c);
        core->Tick();
        core->Tick();
        RySaveFinishedNotify(0, c);
        core->Tick();
        break;
    case 8:
        core->OnCommand8(c);
        core->Tick();
        break;
    case 9:
        core->ScanSlots(c);
        core->Tick();
        // Needs the presence bits the scan has just refreshed.
        RySaveSlotCheck(core);
        core->Tick();
        RySaveEventNotify();
        core->Tick();
        break;
    default:
        break;
    }
}

void RySaveThreadMain(uintptr_t argument)
{
    RySaveCore* core = reinterpret_cast<RySaveCore*>(argument);
    core->running.store(1, std::memory_order_release);
    core->OnThreadStart();
    while (core->running.load(std::memory_order_acquire)) {
        const uint32_t read = RySave.readIndex.load(std::memory_order_relaxed);
        if (read != RySave.writeIndex.load(std::memory_order_acquire)) {
            // Copied out before readIndex moves, because the poster may reuse the entry from then
            // on.
            const RySaveCommand command = RySave.ring[read];
            // Busy before the entry leaves the ring, so IsBusy never reads false
            // while a command is in hand.
            core->busy.store(1, std::memory_order_release);
            RySave.readIndex.store((read + 1) & (RY_SAVE_RING - 1), std::memory_order_release);
            core->Tick();
            RySaveRunCommand(core, command);
            core->busy.store(0, std::memory_order_release);
        }
        // The pause follows every pass, even one that ran a command, so queued commands start at
        // least 100 ms apart.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        core->Tick();
    }
    core->OnThreadEnd();
    // Must be the last touch of the core: RySaveCoreStop returns on seeing it, and the core may
    // then be destroyed.
    core->threadEnded.store(1, std::memory_order_release);
}

void RySaveAfterWrite(RySaveCore* core, const RySaveCommand& c)
{
    // Any set bit stops the update, including one left by an earlier operation that nobody has
    // cleared.
    if (RySave.error.load(std::memory_order_acquire) != 0)
        return;
    if (!SlotSelected(core)) {
        SendError(RY_SAVE_ERROR_FAILED);
        return;
    }
    if (!c.fileSet || c.fileIndex < 0 || c.fileIndex >= 32)
        return;
    if (c.fileSet->number == 0)
        core->slotValues[core->selectedSlot] = core->currentSlotValue;
    // One bit per file, hence the limit of 32 above: index 5 sets 0x20.
    core->filePresent[c.fileSet->number & 1] |= 1u << c.fileIndex;
    core->mostRecentSlot = core->selectedSlot;
}

void RySaveEraseFinish(RySaveCore* core)
{
    if (!SlotSelected(core)) {
        SendError(RY_SAVE_ERROR_FAILED);
        return;
    }
    // The present bit was already dropped by PostErase; the damaged bit goes only after the erase
    // step has run.
    core->slotDamaged &= ~(1u << core->selectedSlot);
}

// Confirms after a scan that the selected slot still exists, and returns its mask bit rather than
// 1: slot 2 gives 4. With no slot selected it returns 0 without an error; a vanished slot is
// deselected and reported.
uint32_t RySaveSlotCheck(RySaveCore* core)
{
    if (!core || core->selectedSlot == -1)
        return 0;
    if (SlotSelected(core) && (core->slotPresent >> core->selectedSlot & 1u))
        return core->slotPresent & (1u << core->selectedSlot);
    core->filePresent[0] = core->filePresent[1] = 0;
    core->selectedSlot = -1;
    SendError(RY_SAVE_ERROR_SLOT_VANISHED);
    return 0;
}

// Returns 0 on every path; the outcome shows in the error word and the event. An error that is
// already set ends the check before anything is copied.
uint32_t RySaveLoadCheck(RySaveCore* core, const RySaveCommand& c)
{
    if (RySave.error.load(std::memory_order_acquire) != 0)
        return 0;
    bool ok = false;
    if (core && c.fileSet && core->staging) {
        const bool prefix = core->HasPrefix();
        const uint32_t skip = prefix ? RY_SAVE_PREFIX_BYTES : 0;
        const uint32_t size = c.fileSet->readSize;
        // The payload must lie inside the staging buffer.
        if (uint64_t(skip) + size <= core->largestWriteSize) {
            const uint8_t* payload = core->staging + skip;
            uint32_t expected = 0;
            if (prefix)
                std::memcpy(&expected, core->staging + 8, 4);
            else
                expected = core->ComputeHash(c);
            // The copy happens only on a match, so a bad load leaves the destination untouched.
            ok = RySavePayloadHash(payload, size) == expected;
            if (ok && size && core->destination)
                std::memcpy(core->destination, payload, size);
        }
    }
    if (ok)
        return 0;
    SendError(RY_SAVE_ERROR_HASH);
    if (core)
        core->selectedSlot = -1;
    return 0;
}

uint32_t RySaveFinishedNotify(uint32_t, const RySaveCommand& c)
{
    RyApiEventFinishedSerialisingData data(c.command, c.fileSet ? int32_t(c.fileSet->number) : -1, c.fileIndex);
    data.type = 0;
    data.channelMask = 0xFFFFFFFFu;
    // Without listeners nothing is sent and the command number comes back instead of 0.
    if (RyApiEventListeners.count <= 0)
        return uint32_t(c.command);
    RyApiEventSend(RY_EVENT_SAVE_FINISHED, &data);
    return 0;
}

void RySaveEventNotify()
{
    RyApiEventSend(RY_EVENT_SAVE_SCAN_DONE, &RyApiEventListeners.shared);
}

uint32_t RySaveCoreSlotDamaged(const RySaveCore* core, int32_t slot)
{
    if (!core || slot < 0 || slot >= RY_SAVE_SLOTS)
        return 0;
    return core->slotDamaged >> slot & 1u;
}

// A null core gives 0, so 0 does not prove that a slot is present.
uint32_t RySaveCoreNoSlotPresent(const RySaveCore* core)
{
    return core && core->slotPresent == 0 ? 1u : 0u;
}

// The core must not be null. The selection is overwritten even when there is no recent slot, so
// that case also deselects.
uint32_t RySaveCoreStartPending(RySaveCore* core)
{
    core->selectedSlot = core->mostRecentSlot;
    if (core->selectedSlot == -1)
        return 0;
    return core->OnOperationChanged();
}

uint32_t RySaveCoreClearOperation(RySaveCore* core)
{
    core->selectedSlot = -1;
    return 0;
}

uint32_t RySaveCoreIsActive(RySaveCore* core)
{
    // The base IsAvailable returns true, so the slot mask matters only for a core that overrides
    // it.
    return (core->IsAvailable() || core->slotPresent != 0) ? 1u : 0u;
}

void RySaveCoreSetActive(RySaveCore* core, uint8_t active)
{
    if (core)
        core->activity = active ? 1 : 0;
}
