#pragma once

// The save core: four save slots, two file sets of items per slot, and a
// four-entry command ring that the "SaveCore" thread works through. Callers
// post commands from one thread; outcomes arrive as engine events on the
// save thread (0x1000001 finished, 0x1000002 error, 0x1000005 scan done).

#include "ry2api/rycore/ryapievent.h"

#include <atomic>
#include <cstdint>

constexpr int RY_SAVE_SLOTS = 4;
constexpr int RY_SAVE_RING = 4;
constexpr uint32_t RY_SAVE_PREFIX_BYTES = 12;
constexpr uint32_t RY_SAVE_MAX_SCANNED_FILES = 10;

// Error word bits.
constexpr uint32_t RY_SAVE_ERROR_SLOT_VANISHED = 0x1;
constexpr uint32_t RY_SAVE_ERROR_FAILED = 0x4;
constexpr uint32_t RY_SAVE_ERROR_HASH = 0x8;

// Engine events of the save core.
constexpr uint32_t RY_EVENT_SAVE_FINISHED = 0x1000001;
constexpr uint32_t RY_EVENT_SAVE_ERROR = 0x1000002;
constexpr uint32_t RY_EVENT_SAVE_SCAN_DONE = 0x1000005;

// The basis of the slot value's check word; writer and reader share it.
constexpr uint32_t RY_SAVE_CHECK_BASIS = 0x811C9DC5u;

namespace RySaveSystem {

struct RySaveFileSet {
    uint32_t number;    // 0 or 1
    uint32_t fileCount; // at most 10 are scanned
    const char* baseName;
    uintptr_t unused;
    uint32_t readSize;  // payload bytes
    uint32_t writeSize; // bytes behind the header, prefix included
    uint8_t valid;
};

// One ring entry, as posted and as the thread copies it.
struct RySaveCommand {
    int32_t command;
    int32_t word1; // -1, or command 8's argument
    uint8_t* buffer;
    RySaveFileSet* fileSet;
    int32_t fileIndex;
    uint32_t payloadHash;
};

struct RySaveDate {
    uint32_t second, minute, hour, day, month, year;
};

class RySaveCore {
public:
    RySaveCore();
    virtual ~RySaveCore();

    // Platform queries; the first tells whether the core is available.
    virtual bool IsAvailable();
    virtual bool PlatformQuery2();
    virtual bool PlatformQuery3();
    virtual bool PlatformQuery4();
    virtual bool PlatformQuery5();
    virtual bool PlatformQuery6();
    virtual bool PlatformQuery7();
    virtual bool PlatformQuery8();
    virtual bool IsIdle();
    virtual bool IsBusy();
    virtual void ComputeSizes();
    virtual void ReserveMemory(uintptr_t* cursor);
    virtual void PrepareMemory();
    virtual void ReadItem(const RySaveCommand& command) = 0;
    virtual void WriteItem(const RySaveCommand& command) = 0;
    virtual void OnCommand0(const RySaveCommand& command);
    virtual void OnCommand8(const RySaveCommand& command);
    virtual void OnCommand1(const RySaveCommand& command);
    virtual void DeleteItem(const RySaveCommand& command);
    virtual void EraseSlot(const RySaveCommand& command);
    virtual void ScanSlots(const RySaveCommand& command);
    // Refreshes the file-present masks from the selected slot's folder.
    virtual void ScanFiles();
    virtual void Tick();
    virtual void OnCommand6(const RySaveCommand& command);
    virtual void OnCommand7(const RySaveCommand& command);
    // Whether the data carry the 12-byte prefix.
    virtual bool HasPrefix();
    // The expected payload hash of data without a prefix.
    virtual uint32_t ComputeHash(const RySaveCommand& command);
    virtual void Idle();
    virtual void OnThreadEnd();
    virtual void OnThreadStart();

    // Called once a slot has been selected: the slot's files are looked up.
    uint32_t OnOperationChanged()
    {
        ScanFiles();
        return 0;
    }

    RySaveFileSet fileSets[2];
    uint32_t filePresent[2];
    uint8_t started;
    uint32_t largestWriteSize;
    uint32_t totalBytes;
    uint32_t totalFileCount;
    uint8_t* destination;
    uint8_t* staging;
    std::atomic<uint8_t> running;
    int32_t mostRecentSlot;
    RySaveDate slotDates[RY_SAVE_SLOTS];
    float slotValues[RY_SAVE_SLOTS];
    float currentSlotValue;
    std::atomic<uint8_t> busy;
    uint32_t slotPresent;
    uint32_t slotDamaged;
    int32_t selectedSlot;

    // The save thread's engine id and whether it has ended.
    uint32_t threadId = 0;
    std::atomic<uint8_t> threadEnded{1};
    // Set while a page shows the player that saving or loading is under way.
    uint8_t activity = 0;
};

} // namespace RySaveSystem

using RySaveSystem::RySaveCommand;
using RySaveSystem::RySaveCore;
using RySaveSystem::RySaveDate;
using RySaveSystem::RySaveFileSet;

// The engine's save globals.
struct RySaveGlobals {
    RySaveCore* core;
    RySaveCommand ring[RY_SAVE_RING];
    std::atomic<uint32_t> readIndex;
    std::atomic<uint32_t> writeIndex;
    std::atomic<uint32_t> error;
    void* extraData; // optional header extra block, from the global heap
    uint32_t extraSize;
};
extern RySaveGlobals RySave;

// Finished-serialising event record.
struct RyApiEventFinishedSerialisingData : RyApiEventData {
    RyApiEventFinishedSerialisingData(int32_t c, int32_t s, int32_t i) : command(c), fileSet(s), fileIndex(i) {}
    int32_t command;
    int32_t fileSet; // -1 without a file set
    int32_t fileIndex;
};

// Hashes of the data prefix.
uint32_t RySavePayloadHash(const uint8_t* data, uint32_t size);
uint32_t RySaveCheckWord(float value);

// Allocates and constructs the platform core and makes it the engine's.
RySaveCore* RySaveCoreCreate();
// Sizes, staging memory from the cursor, and the "SaveCore" thread.
void RySaveCoreStart(RySaveCore* core, uintptr_t* cursor, uint32_t second);
// The engine's one core: the existing one, else a new one; started once,
// its staging memory taken from the engine heap as its sizes ask (a 64-bit
// cursor does not fit the callers' 32-bit start words). The core, or null
// when none can be made.
RySaveCore* RySaveCoreStartEngine(uint32_t second);
// The core's busy query; false without a core.
bool RySaveCoreBusy();
// Ends the save thread and waits for it (the thread otherwise runs for the
// rest of the process).
void RySaveCoreStop(RySaveCore* core);
// Copies the kind descriptors whose valid flag is set into the core's file
// sets; the write size grows by the prefix when the core has one.
void RySaveCoreSetKinds(RySaveCore* core, const RySaveFileSet* first, const RySaveFileSet* second);

// Posting. A post that would make a fourth command outstanding is refused:
// error bit 0x4 and event 0x1000002. Each returns whether it posted.
bool RySaveRequestPrepare(RySaveCore* core, uint32_t unused, uint32_t fileSet);
bool RySaveRequestLoad(RySaveCore* core, uint8_t* destination, uint32_t fileSet, int32_t fileIndex);
bool RySaveRequestSave(RySaveCore* core, const uint8_t* data, uint32_t fileSet, int32_t fileIndex);
bool RySaveRequestEraseSlot(RySaveCore* core);
// The erase of a save over a used slot: the same request, but the platform
// core removes the slot's items only once the next write of the slot's first
// file-set-0 file is whole, so the old save stays loadable until then.
bool RySaveRequestReplaceSlot(RySaveCore* core);
bool RySaveRequestCommand6();
bool RySaveRequestSync();
bool RySaveRequestCommand8(RySaveCore* core, int32_t argument);
// Posts the slot scan and forgets the most recent slot; the new write index.
int32_t RySaveRequestScan(RySaveCore* core);

void RySaveClearErrors();
bool RySaveTestError(uint32_t bit);
bool RySaveIsFilePresent(RySaveCore* core, uint32_t fileSet, int32_t fileIndex);
void RySaveSetExtraData(void* block, uint32_t size);
void RySaveFreeExtraData();

// The thread and one command's steps (run by the thread; tests call it).
void RySaveThreadMain(uintptr_t core);
void RySaveRunCommand(RySaveCore* core, const RySaveCommand& command);

// Command steps beside the core's own.
void RySaveAfterWrite(RySaveCore* core, const RySaveCommand& command);
void RySaveEraseFinish(RySaveCore* core);
uint32_t RySaveSlotCheck(RySaveCore* core);
uint32_t RySaveLoadCheck(RySaveCore* core, const RySaveCommand& command);
uint32_t RySaveFinishedNotify(uint32_t ignored, const RySaveCommand& command);
void RySaveEventNotify();

// Results of the last scan.
uint32_t RySaveCoreSlotDamaged(const RySaveCore* core, int32_t slot);
uint32_t RySaveCoreNoSlotPresent(const RySaveCore* core);

// Selects the most recent slot and looks up its files; 0 when there is none.
uint32_t RySaveCoreStartPending(RySaveCore* core);
// Deselects the slot.
uint32_t RySaveCoreClearOperation(RySaveCore* core);
// 1 while the core is available or a slot is present.
uint32_t RySaveCoreIsActive(RySaveCore* core);
// The activity byte a saving page sets while it is shown.
void RySaveCoreSetActive(RySaveCore* core, uint8_t active);

// Other names of the same routines.
inline int32_t RySaveQueueRequest9(RySaveCore* core) { return RySaveRequestScan(core); }
inline void RySaveQueueRequest7() { RySaveRequestSync(); }
inline uint32_t RySaveCoreDropUnallowed(RySaveCore* core) { return RySaveSlotCheck(core); }
inline uint32_t RySaveCoreVerifyLoad(RySaveCore* core, const RySaveCommand& command)
{
    return RySaveLoadCheck(core, command);
}
inline void RySaveCoreFinishOperation(RySaveCore* core) { RySaveEraseFinish(core); }
inline uint32_t RySaveChecksum(const uint8_t* data, int32_t size)
{
    return size > 0 ? RySavePayloadHash(data, uint32_t(size)) : 0;
}
