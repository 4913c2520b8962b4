// The frame end's display-list swap: the material queues are worked off.

#include "ry2api/ry3d/ryshadersystem.h"

#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"

#include <gtest/gtest.h>

namespace {

using namespace ry::test;

TEST(DisplayListSwap, NewMaterialsAreSortedAndReleasedOnesGiveUpTheirRecords)
{
    MaterialPool pool;
    RYMTL* kept = RyMtlCreateBlend(1, 0);
    RYMTL* released = RyMtlCreateBlend(1, 0);
    ASSERT_NE(kept->dlistRecord, nullptr);
    ASSERT_NE(released->dlistRecord, nullptr);
    // Creation only queues the two materials; the swap below empties that queue and brings the
    // chain to two entries.
    EXPECT_EQ(ryDListGlobal.newCount, 2);
    RyDisplayListSwap();
    EXPECT_EQ(ryDListGlobal.newCount, 0);
    EXPECT_EQ(ryDListGlobal.chainCount, 2);

    // Releasing queues the record as well, so it takes a second swap to work it off.
    RyMtlRelease(released);
    ASSERT_EQ(ryDListGlobal.releasedCount, 1);
    RyDisplayListSwap();
    EXPECT_EQ(ryDListGlobal.releasedCount, 0);
    EXPECT_EQ(ryDListGlobal.chainCount, 1);
    // The count alone would also fit if the wrong material had gone; the head shows that the kept
    // one stayed.
    EXPECT_EQ(ryDListGlobal.chain->head, kept->dlistRecord->header);

    // Nothing queued: nothing changes.
    RyDisplayListSwap();
    EXPECT_EQ(ryDListGlobal.chainCount, 1);
}

} // namespace
