#pragma once

// The framework's own memory managers: a buffer carved into blocks, a free
// list of larger blocks and 256 pools of small chunks, guarded by the
// manager's critical section; reports of their state go to numbered files.
//
// Links inside free memory are 32-bit offsets from the buffer start, so a
// 4-byte chunk can hold its link on a 64-bit build and a free block keeps
// its 8-byte header {next, size}.

#include <cstdint>

constexpr int MEM_POOL_COUNT = 256;
constexpr int MEM_REPORT_LABELS = 16;

// Flag word.
constexpr uint32_t MEM_FLAG_REPORT = 0x1; // reporting and tracking
constexpr uint32_t MEM_FLAG_ZERO_FILL = 0x8;

// One tracked kind of allocation: a type label, a context and a size.
struct MemTypeRecord {
    const char* label;   // null: "**unknown**"
    const char* context; // null: ""
    uint32_t chunkBytes;
    int32_t count;       // allocations alive
};

struct MemListHeader {
    void* first;
    void* last;
    int32_t count;
};

class MemoryManager {
public:
    explicit MemoryManager(const char* name);
    ~MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    MemoryManager* next = nullptr;
    MemoryManager* prev = nullptr;
    int32_t word0 = 0;
    MemListHeader list = {};
    int32_t word1 = 1;
    // Pool k holds free chunks of 4 x (k + 1) bytes; heads are offset + 1 (0: empty).
    uint32_t poolHeads[MEM_POOL_COUNT] = {};
    uint16_t poolCounts[MEM_POOL_COUNT] = {};
    uint8_t poolFlags[MEM_POOL_COUNT] = {};
    int32_t poolChunkCount = 0;
    // Allocations served by each pool (the report's allocated pools).
    uint32_t poolAllocs[MEM_POOL_COUNT] = {};
    // Free blocks in address order; head is offset + 1 (0: empty).
    uint32_t freeList = 0;
    int32_t freeBlockCount = 0;
    uint8_t* bufferStart = nullptr;
    uint8_t** cursor = nullptr;
    uint8_t** end = nullptr;
    // Usage counters (bytes).
    uint32_t bufferSize = 0;
    uint32_t bufferUsed = 0;
    uint32_t totalUsed = 0;
    uint32_t debugOverhead = 0;
    int32_t counters[2] = {};
    uint32_t flags = 0;
    const char* labels[MEM_REPORT_LABELS] = {}; // indexed from 1
    int criticalSection = 0;
    uint32_t ownerThread = 0;
    int32_t recursion = 0;
    char* name = nullptr;
    // Report requests serviced by the frame: log, text file, comma-separated file.
    uint8_t requests[3] = {};
    char* folder = nullptr;
    char* reportName = nullptr;
    uint8_t active = 0;
    uint8_t linked = 0;
    // Allocations by type and context while tracking is on (flag bit 0).
    MemTypeRecord* types = nullptr;
    int32_t typeCount = 0;
    int32_t typeCapacity = 0;
};

// The global list of memory managers.
extern MemoryManager* gMemoryManagers;

// The buffer lies between *cursor and *end; the cursor moves as blocks are carved.
void MemoryManager_SetRange(MemoryManager* manager, uint8_t** cursor, uint8_t** end);
void MemoryManager_Reset(MemoryManager* manager);
// A block of at least size bytes at the alignment (a power of two, 4 or
// more), or null when the buffer is exhausted.
void* MemoryManager_Alloc(MemoryManager* manager, uint32_t size, uint32_t alignment);
void* MemoryManager_TakeFreeBlock(MemoryManager* manager, uint32_t size, uint32_t alignment);
// Gives a block of the size it was allocated with back: small sizes to their
// pool, larger ones to the free list (merged with touching neighbours).
void MemoryManager_Free(MemoryManager* manager, void* block, uint32_t size);
// The same, counted under a type label and a context while tracking is on;
// the labels are kept by address and must outlive the manager's reports.
void* MemoryManager_AllocTyped(MemoryManager* manager, uint32_t size, uint32_t alignment, const char* label,
                               const char* context);
void MemoryManager_FreeTyped(MemoryManager* manager, void* block, uint32_t size, const char* label,
                             const char* context);
// Sets report label index (1 and up).
bool MemoryManager_SetLabel(MemoryManager* manager, int32_t index, const char* label);
void MemoryManager_SetReportFolder(MemoryManager* manager, const char* folder, const char* reportName);

// Report lines: formatted (at most 1080 characters) and written to the file
// when one is given; without one the line goes nowhere.
int32_t MemReport_Print(MemoryManager* manager, uint32_t file, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void MemReport_FreeList(MemoryManager* manager, uint32_t file, int csv);
void MemReport_FreePools(MemoryManager* manager, uint32_t file, int csv);
void MemReport_Types(MemoryManager* manager, uint32_t file, int sortByTotal, int csv, int32_t labelIndex);
// Nothing unless reporting is on; with toFile the next free numbered path.
// Returns the path number written, -1 when none.
int32_t MemReport_Write(MemoryManager* manager, int toFile, int sortByTotal, int csv, int32_t labelIndex);
// The frame's service of every manager's three request bytes.
void MemoryManagers_ServiceReports();
