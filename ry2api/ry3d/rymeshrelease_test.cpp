/*
 * Tests array release, mesh-list removal and the work-queue fence. The mesh tests compare the
 * heap's used-block count before and after, which shows whether a block really went back. The
 * fence test runs a real worker thread against the global queue.
 */
#include "ry2api/ry3d/rymeshrelease.h"

#include "ry2api/ry3d/ryworkqueue.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Filled by CountedSubObject::Release with each object's first body byte, so both the number and
// the order of releases can be checked.
std::vector<int> g_released;

class CountedSubObject : public RyMeshSubObject {
public:
    void Release() override { g_released.push_back(body[0]); }
};
// RyMeshListUnlink steps by the size of the base class, so a larger subclass would put every
// object after the first at a wrong address.
static_assert(sizeof(CountedSubObject) == sizeof(RyMeshSubObject));

uint32_t UsedBlocks()
{
    RyMemHeapCheck check{};
    RyMemHeapValidate(RyMemGlobalHeap(), &check);
    return check.usedBlocks;
}

class MeshReleaseTest : public testing::Test {
protected:
    void SetUp() override
    {
        RyMemInit();
        // The list is global, so records left by an earlier test, which lived on its stack, must
        // not remain linked.
        ryDefaultAllocator.head = ryDefaultAllocator.tail = nullptr;
        ryDefaultAllocator.count = 0;
        g_released.clear();
    }
    // Appends at the tail, keeping the same head, tail and count rules that RyMeshListUnlink
    // relies on.
    void Link(RyMeshRecord* r)
    {
        r->previous = ryDefaultAllocator.tail;
        r->next = nullptr;
        if (ryDefaultAllocator.tail) ryDefaultAllocator.tail->next = r;
        else ryDefaultAllocator.head = r;
        ryDefaultAllocator.tail = r;
        ++ryDefaultAllocator.count;
    }
    RyEngineArray HeapArray(RyAllocator* allocator, int32_t count, uint32_t size)
    {
        void* block = RyMemHeapAlloc(RyMemGlobalHeap(), size, 16, 1, 0, "test");
        return {allocator, block, count, count};
    }
    // First word 0: blocks of this allocator are returned to the global heap.
    RyAllocator own_{0};
};

TEST_F(MeshReleaseTest, PartArraysGoBackOnlyWhenTheirAllocatorAllows)
{
    const uint32_t before = UsedBlocks();
    RyAllocator keeps{1};
    RyRenderMeshPart part{};
    part.a = HeapArray(&own_, 4, 64);
    // Stack storage on purpose, as neither of the two arrays using it may reach the heap's free.
    uint8_t staticBlock[16];
    part.b = {&ryDefaultAllocator, staticBlock, 2, 4}; // the default allocator's: emptied only
    part.c = {&keeps, staticBlock, 1, 1};             // its allocator keeps it
    RyRenderMeshPartFree(&part);
    EXPECT_EQ(UsedBlocks(), before);
    for (const RyEngineArray* a : {&part.a, &part.b, &part.c}) {
        EXPECT_EQ(a->data, nullptr);
        EXPECT_EQ(a->count, 0);
        EXPECT_EQ(a->capacity, 0);
    }
}

TEST_F(MeshReleaseTest, APartWithItsVertexFormatIsReported)
{
    RyRenderMeshPart part{};
    int format = 0;
    part.m_vformat = &format;
    // The call ends the process, so it runs in a child whose exit code and error text are matched.
    EXPECT_EXIT(RyRenderMeshPartFree(&part), testing::ExitedWithCode(1),
                "rymesh/ryrendermesh_gen:84: failed assertion `m_vformat == NULL'");
}

TEST_F(MeshReleaseTest, UnlinkingKeepsTheListWhole)
{
    RyMeshRecord a{}, b{}, c{};
    Link(&a);
    Link(&b);
    Link(&c);
    RyMeshListUnlink(&a); // the head
    EXPECT_EQ(ryDefaultAllocator.head, &b);
    EXPECT_EQ(b.previous, nullptr);
    RyMeshListUnlink(&c); // the tail
    EXPECT_EQ(ryDefaultAllocator.tail, &b);
    EXPECT_EQ(b.next, nullptr);
    RyMeshListUnlink(&b); // the only one
    EXPECT_EQ(ryDefaultAllocator.head, nullptr);
    EXPECT_EQ(ryDefaultAllocator.tail, nullptr);
    EXPECT_EQ(ryDefaultAllocator.count, 0);
    EXPECT_TRUE(g_released.empty()); // empty sub-object arrays release nothing
}

TEST_F(MeshReleaseTest, SubObjectsAreReleasedInOrder)
{
    const uint32_t before = UsedBlocks();
    RyMeshRecord r{};
    r.subObjects = HeapArray(&own_, 3, 3 * sizeof(CountedSubObject));
    auto* objects = static_cast<CountedSubObject*>(r.subObjects.data);
    for (int i = 0; i < 3; ++i) {
        // The heap gives raw memory; constructing in place sets up the virtual table that Release
        // is called through.
        new (&objects[i]) CountedSubObject();
        objects[i].body[0] = (uint8_t)(i + 1);
    }
    Link(&r);
    RyMeshListUnlink(&r);
    EXPECT_EQ(g_released, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(r.subObjects.data, nullptr);
    EXPECT_EQ(UsedBlocks(), before);
}

TEST(WorkQueueFence, ReturnsOnceARealWorkerTakesIt)
{
    std::atomic<int> worked{0};
    // The work lambda captures nothing, so it reaches the local counter through this static
    // pointer.
    static std::atomic<int>* s_worked;
    s_worked = &worked;
    ryWorkQueue.work = [](uintptr_t argument) { s_worked->fetch_add((int)argument); };
    std::atomic<uint32_t> fenceSeen{0};
    std::thread worker([&] {
        // Start serving only once the fence is outstanding.
        for (int i = 0; i < 5000 && __atomic_load_n(&ryWorkQueueFenceWord, __ATOMIC_ACQUIRE) != 0xDEADBEEFu; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Read before anything is served: the fence cannot return and reset the word until the
        // worker takes its message.
        fenceSeen = __atomic_load_n(&ryWorkQueueFenceWord, __ATOMIC_ACQUIRE);
        while (RyWorkQueueServeOne(&ryWorkQueue) != 0xDEADBEEFu) {
        }
    });
    // Posted ahead of the fence, so both must be done when it returns: 2 + 3 = 5.
    RyQueuePost(&ryWorkQueue, 2, RY_WORK_COMMAND);
    RyQueuePost(&ryWorkQueue, 3, RY_WORK_COMMAND);
    RyWorkQueueFence();
    EXPECT_EQ(worked.load(), 5); // everything posted before the fence
    EXPECT_EQ(ryWorkQueueFenceWord, 0x0FFFFFFFu);
    // The fence used up the completion it waited for.
    EXPECT_EQ(ryWorkQueue.completionCount.load(), 0);
    worker.join();
    EXPECT_EQ(fenceSeen.load(), 0xDEADBEEFu);
    ryWorkQueue.work = nullptr;
}

} // namespace
