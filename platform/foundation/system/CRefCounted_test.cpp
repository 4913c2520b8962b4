/*
 * Checks that the last release, and no other, destroys a counted object, first on one thread and
 * then with two threads racing. Destruction is observed through a global counter that the test
 * class's destructor raises.
 */
#include "platform/foundation/system/CRefCounted.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Shared by both tests, so each resets it first; atomic because either racing thread may run the
// destructor.
std::atomic<int> gDestroyed{0};

class Counted : public CRefCounted {
public:
    ~Counted() override { ++gDestroyed; }
};

TEST(CRefCounted, LastReleaseDestroys)
{
    gDestroyed = 0;
    auto* once = new Counted;
    EXPECT_EQ(once->GetRefCount(), 1);
    EXPECT_EQ(once->Release(), 0);
    EXPECT_EQ(gDestroyed.load(), 1);

    auto* twice = new Counted;
    EXPECT_EQ(twice->AddRef(), 2);
    EXPECT_EQ(twice->Release(), 1);
    EXPECT_EQ(gDestroyed.load(), 1);
    EXPECT_EQ(twice->Release(), 0);
    EXPECT_EQ(gDestroyed.load(), 2);
}

TEST(CRefCounted, RacingReleasesDestroyExactlyOnce)
{
    gDestroyed = 0;
    constexpr int kRounds = 2000;
    std::atomic<int> zeros{0};
    for (int i = 0; i < kRounds; ++i) {
        auto* object = new Counted;
        // Count 2: one reference for each thread to release.
        object->AddRef();
        // Holds both threads at the spin loop so that their releases overlap as closely as
        // possible.
        std::atomic<bool> go{false};
        auto release = [&] {
            while (!go.load()) {
            }
            if (object->Release() == 0)
                ++zeros;
        };
        std::thread a(release), b(release);
        go = true;
        // The lambda captures this round's locals by reference, so both threads must end before
        // the loop body does.
        a.join();
        b.join();
    }
    EXPECT_EQ(gDestroyed.load(), kRounds);
    EXPECT_EQ(zeros.load(), kRounds);
}

} // namespace
