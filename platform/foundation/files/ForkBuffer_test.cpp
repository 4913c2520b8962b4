/*
 * Checks the disposal of drop box fork records against a real file: the open fork must be closed
 * along with its record, while records without a fork and null must pass through quietly.
 */
#include "platform/foundation/files/ForkBuffer.h"

#include "host/fs/Catalog.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(ForkBuffer, DisposingClosesAnOpenDestinationFork)
{
    ry::test::TempDir temp;
    const std::string path = (temp.path() / "copy").string();
    std::ofstream(path) << "data";
    host::fs::ItemRef item;
    ASSERT_EQ(host::fs::MakeRef(path, item), noErr);
    SInt16 fork = 0;
    ASSERT_EQ(host::fs::OpenFork(item, host::fs::kDataForkName, host::fs::fsRdWrPerm, fork), noErr);
    // Shows that the fork counts as open beforehand, so the later check proves the disposal closed
    // it.
    ASSERT_TRUE(host::fs::HasOpenForks(item));

    auto* record = new DropBoxForkRecord{};
    record->logicalSize = 4;
    record->forkRef = fork;
    DisposeForkRecord(record);
    EXPECT_FALSE(host::fs::HasOpenForks(item));

    // A record whose fork was never opened, and none at all.
    DisposeForkBuffer(new DropBoxForkRecord{});
    DisposeForkBuffer(nullptr);
}

} // namespace
