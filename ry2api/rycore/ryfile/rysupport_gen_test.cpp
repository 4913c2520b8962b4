#include "ry2api/rycore/ryfile/rysupport_gen.h"

#include "ry2api/rycore/ryfile/ryplayerprofile.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

RYCAMERA Camera(float orthoWidth)
{
    RYCAMERA c{};
    // Right = -z, up = y, forward = x, at (1, 2, 3).
    const float world[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i) c.world[i] = world[i];
    c.fov = 1.0f;
    c.orthoWidth = orthoWidth;
    c.aspect = 0.75f;
    c.nearDist = 2.0f;
    c.farDist = 100.0f;
    return c;
}

class CountedPak : public RyRefCounted {
public:
    explicit CountedPak(int* destroyed) : m_destroyed(destroyed) {}
    ~CountedPak() override { ++*m_destroyed; }
    int* m_destroyed;
};

} // namespace

TEST(CameraScreenRay, CentreLiesOnTheForwardAxis)
{
    RYCAMERA c = Camera(0);
    float n[3], f[3];
    RyCameraScreenRay(&c, 0.5f, 0.5f, n, f);
    EXPECT_FLOAT_EQ(n[0], 1 + 2.0f);
    EXPECT_FLOAT_EQ(n[1], 2);
    EXPECT_FLOAT_EQ(n[2], 3);
    EXPECT_FLOAT_EQ(f[0], 1 + 100.0f);
    EXPECT_FLOAT_EQ(f[1], 2);
    EXPECT_FLOAT_EQ(f[2], 3);
    // The top left corner: up and to the left by the half-angle's tangent.
    RyCameraScreenRay(&c, 0.0f, 0.0f, n, f);
    float t = std::tan(0.5f);
    EXPECT_NEAR(f[1], 2 + 100.0f * t, 1e-3);
    EXPECT_NEAR(f[2], 3 + 100.0f * t / 0.75f, 1e-3);
}

TEST(CameraScreenRay, OrthographicPointsShareTheirOffset)
{
    RYCAMERA c = Camera(10.0f);
    float n[3], f[3];
    RyCameraScreenRay(&c, 1.0f, 0.0f, n, f);
    // x = 5 to the right (-z), y = 0.5 * 10 * 0.75 up.
    EXPECT_FLOAT_EQ(n[2], 3 - 5.0f);
    EXPECT_FLOAT_EQ(f[2], 3 - 5.0f);
    EXPECT_FLOAT_EQ(n[1], 2 + 3.75f);
    EXPECT_FLOAT_EQ(n[0], 1 + 2.0f);
    EXPECT_FLOAT_EQ(f[0], 1 + 102.0f); // near + far
}

TEST(FileLayerSupport, GuardedFreesAndPoolTeardown)
{
    RyMemInit();
    RyMemHeap* heap = RyMemHeapTable[0];
    uint32_t before = heap->stats.freeBytes;
    RyMemHolder owner{0};
    RyMemHolder borrower{1};
    void* a = RyMemAlloc(0, 64, 4, "a");
    RyMemFreeUnlessStatic(&borrower, a);
    RyMemFreeUnlessStatic(&RyMemStaticDefaultHolder, a);
    EXPECT_LT(heap->stats.freeBytes, before); // kept
    RyMemFreeUnlessStatic(&owner, a);
    EXPECT_EQ(heap->stats.freeBytes, before);
    RyMemFreeUnlessStatic(&owner, nullptr);

    RyOwnedBuffer record{0, 0, 0, RyMemAlloc(0, 32, 4, "b")};
    RyOwnedBufferFree(&record);
    EXPECT_LT(heap->stats.freeBytes, before);
    record.owner = 1;
    RyOwnedBufferFree(&record);
    EXPECT_EQ(heap->stats.freeBytes, before);

    int sections = RyCriticalSectionsInUse();
    RyBlockPool pool;
    RyBlockPoolInit(&pool, 0, 4);
    for (int i = 0; i < 3; ++i) ASSERT_NE(RyBlockPoolAlloc(&pool, 20000), nullptr); // a chunk each
    EXPECT_LT(heap->stats.freeBytes, before);
    RyBlockPoolDestroy(&pool);
    EXPECT_EQ(heap->stats.freeBytes, before);
    EXPECT_EQ(RyCriticalSectionsInUse(), sections);
}

TEST(FileLayerSupport, RequestQueueTeardownDropsItsLocksAndPak)
{
    RyMemInit();
    int sections = RyCriticalSectionsInUse();
    int destroyed = 0;
    auto* pak = new CountedPak(&destroyed);
    pak->m_refCount = 2;
    RyFileRequestQueue queue;
    queue.listLock = RyCriticalSectionCreate();
    queue.serviceLock = RyCriticalSectionCreate();
    queue.currentPak = pak;
    RyFileRequestQueueTeardown(&queue);
    EXPECT_EQ(RyCriticalSectionsInUse(), sections);
    EXPECT_EQ(queue.currentPak, nullptr);
    EXPECT_EQ(pak->m_refCount, 1u);
    EXPECT_EQ(destroyed, 0);
    queue.currentPak = pak;
    RyFileRequestQueueTeardown(&queue); // the last reference
    EXPECT_EQ(destroyed, 1);
    RyFileRequestQueueTeardown(&queue); // nothing left
}

TEST(FileLayerSupport, NotifiersTargetWindowAndProfiles)
{
    RyMemInit();
    alignas(RyFileNotifier) unsigned char place[sizeof(RyFileNotifier)];
    RyFileNotifier* n = RyFileNotifier::Init(place);
    EXPECT_EQ(static_cast<void*>(n), static_cast<void*>(place));
    EXPECT_EQ(n->m_outstanding, 0);
    n->OnAllDone();
    n->~RyFileNotifier();

    RySetTargetWindow(reinterpret_cast<HWND>(0x1234));
    EXPECT_EQ(RyTargetWindow, reinterpret_cast<HWND>(0x1234));
    RySetTargetWindow(nullptr);

    EXPECT_EQ(RyPlayerProfileManagerInstance, nullptr);
    RyPlayerProfileManagerCreate();
    ASSERT_NE(RyPlayerProfileManagerInstance, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(RyPlayerProfileManagerInstance->IsProfileReady());
    EXPECT_FALSE(RyPlayerProfileManagerInstance->IsProfileChanging());
    RyPlayerProfileManagerInstance->Update();
    delete RyPlayerProfileManagerInstance;
    RyPlayerProfileManagerInstance = nullptr;
    // Made after blocks that leave the heap only 4-aligned, the manager still
    // sits at its own alignment.
    for (uint32_t pad : {4u, 12u, 20u}) {
        void* block = RyMemAlloc(0, pad, 4, "pad");
        RyPlayerProfileManagerCreate();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(RyPlayerProfileManagerInstance) %
                      alignof(RyPlayerProfileSystem::RyPlayerProfileManager),
                  0u);
        delete RyPlayerProfileManagerInstance;
        RyPlayerProfileManagerInstance = nullptr;
        RyMemFree(0, block);
    }
}
