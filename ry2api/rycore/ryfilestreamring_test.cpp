/*
 * Runs real streams, read threads included, over files with known bytes. Most tests wait for the
 * producer to reach a steady state, such as a full ring or the end flag, then inspect the ring's
 * fields and read as the consumer. They cover partial blocks, looping, seeking, closing, a ring
 * without a buffer and an empty file; the last one checks the shared sync objects.
 */
#include "ry2api/rycore/ryfilestreamring.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

std::string Pattern(size_t n)
{
    std::string s(n, 0);
    // The i / 251 term breaks the 256-byte period of i * 7: byte 0 is 0 and byte 256 is 1, so data
    // shifted by 256 does not compare equal.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

template <typename F>
bool WaitFor(F condition)
{
    // Gives up after 5000 sleeps of at least a millisecond, so a stuck producer fails the test
    // instead of hanging it.
    for (int i = 0; i < 5000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

struct StreamRingTest : ::testing::Test {
    // Outlives the streams, which are locals of the test bodies, so their destructors can still
    // close files.
    ry::test::FileLayerRoot files;

    // A host file of the engine's file layer holding the bytes.
    RyFile* Open(const std::string& bytes)
    {
        files.Write("data.bin", bytes);
        RyFile* file = RyFileOpenObj("data.bin", 0);
        EXPECT_NE(file, nullptr);
        return file;
    }
};

} // namespace

TEST_F(StreamRingTest, FortyKibibytesFillOneFullAndOnePartBlock)
{
    const std::string data = Pattern(40 * 1024);
    RyFileStreamBase stream;
    ASSERT_NE(stream.m_ring.buffer, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stream.m_ring.buffer) % 32, 0u);
    EXPECT_EQ(stream.m_ring.ringSize, 8u * 32 * 1024);
    ASSERT_EQ(stream.Start(Open(data), false), 1);
    ASSERT_TRUE(WaitFor([&] { return stream.m_ring.end == 1; }));
    // The end flag is set after the last bytes are counted, so the position is final here.
    EXPECT_EQ(stream.m_ring.writePosition, 40u * 1024);
    EXPECT_EQ(stream.m_ring.filledBlocks->count.load(), 2);

    std::string out(64 * 1024, 0);
    EXPECT_EQ(stream.Read(out.data(), 64 * 1024), 40u * 1024);
    EXPECT_EQ(stream.m_endOfStream, 1);
    EXPECT_EQ(out.substr(0, data.size()), data);
    EXPECT_EQ(stream.Read(out.data(), 10), 0u);
    stream.Close();
    EXPECT_EQ(RyFileOpenCount(), 0); // closed through the table
}

TEST_F(StreamRingTest, LoopingFileFillsEveryBlock)
{
    const std::string data = Pattern(10 * 1024);
    RyFileStreamBase stream;
    ASSERT_EQ(stream.Start(Open(data), true), 1);
    // With 8 blocks filled the producer has no free one left, so the write position stands still.
    ASSERT_TRUE(WaitFor([&] { return stream.m_ring.filledBlocks->count.load() == 8; }));
    EXPECT_EQ(stream.m_ring.writePosition, 8u * 32 * 1024); // whole blocks, wrapping inside them
    EXPECT_EQ(stream.m_ring.end.load(), 0);
    std::string out(3000, 0);
    size_t at = 0;
    for (int i = 0; i < 200; ++i) { // 600,000 bytes, past the ring several times
        ASSERT_EQ(stream.Read(out.data(), 3000), 3000u);
        // The file repeats every 10240 bytes, so the expected byte is found by the remainder.
        for (size_t k = 0; k < 3000; ++k) ASSERT_EQ(out[k], data[(at + k) % data.size()]) << at + k;
        at += 3000;
        EXPECT_LT(stream.m_position, 10 * 1024);
    }
    EXPECT_EQ(stream.m_endOfStream, 0);
}

TEST_F(StreamRingTest, SeekFromTheEnd)
{
    const std::string data = Pattern(100000);
    RyFileStreamBase stream;
    ASSERT_EQ(stream.Start(Open(data), false), 1);
    std::string out(5000, 0);
    ASSERT_EQ(stream.Read(out.data(), 5000), 5000u);
    // The read-ahead already covers the file's start, so this also checks that old blocks are
    // dropped.
    EXPECT_EQ(stream.Seek(-100, 2), 100000 - 100);
    EXPECT_EQ(stream.Read(out.data(), 5000), 100u);
    EXPECT_EQ(out.substr(0, 100), data.substr(100000 - 100));
    EXPECT_EQ(stream.Seek(0, 0), 0);
    ASSERT_EQ(stream.Read(out.data(), 5000), 5000u);
    EXPECT_EQ(out, data.substr(0, 5000));
    // Relative to the 5000 bytes consumed, not to how far the thread has read ahead.
    EXPECT_EQ(stream.Seek(1000, 1), 6000);
    ASSERT_EQ(stream.Read(out.data(), 10), 10u);
    EXPECT_EQ(out.substr(0, 10), data.substr(6000, 10));
}

TEST_F(StreamRingTest, CloseWhileTheProducerWaitsCompletes)
{
    RyFileStreamBase stream;
    // 1 MiB is four times the ring, so the producer must stop for a free block, the state Close
    // has to wake it from.
    RyFile* file = Open(Pattern(1 << 20));
    ASSERT_EQ(stream.Start(file, false), 1);
    ASSERT_TRUE(WaitFor([&] { return stream.m_ring.filledBlocks->count.load() == 8; }));
    int records = RyThreadRecordsInUse();
    stream.Close();
    EXPECT_EQ(stream.m_ring.stopped, 1);
    EXPECT_EQ(stream.m_ring.producerRunning, 0);
    // The thread clears producerRunning before it has fully ended, so its record may go a little
    // later than Close returns.
    EXPECT_TRUE(WaitFor([&] { return RyThreadRecordsInUse() == records - 1; }));
    std::string out(16, 0);
    EXPECT_EQ(stream.Read(out.data(), 16), 0u);
    stream.Close(); // twice is harmless
}

TEST_F(StreamRingTest, RingWithoutABufferIsLeftAlone)
{
    RyFileStreamBase stream(1u << 28, 8); // 2 GiB: no buffer
    EXPECT_EQ(stream.m_ring.buffer, nullptr);
    RyFile* file = Open(Pattern(1000));
    EXPECT_EQ(stream.Start(file, false), 0);
    char out[16];
    EXPECT_EQ(stream.Read(out, 16), 0u);
    EXPECT_EQ(stream.Seek(10, 0), 0);
    EXPECT_EQ(file->Tell(), 0); // nothing read
    stream.Close();
    // The failed Start left the file with the test, and the stream's Close did not touch it.
    RyFileClose(file->m_handle);
}

TEST_F(StreamRingTest, LoopingEmptyFileEnds)
{
    RyFileStreamBase stream;
    RyFile* file = Open("");
    // Starting succeeds even with no bytes. The loop in the producer is skipped for a zero size,
    // and the first empty block sets the end.
    ASSERT_EQ(stream.Start(file, true), 1);
    ASSERT_TRUE(WaitFor([&] { return stream.m_ring.end == 1; }));
    char out[16];
    EXPECT_EQ(stream.Read(out, 16), 0u);
    EXPECT_EQ(stream.m_endOfStream, 1);
    stream.Close();
}

TEST(FileSysSync, SectionOnceSemaphoresEveryCall)
{
    RyMemInit();
    ASSERT_EQ(RyThreadInitFileSync(), 1);
    int section = RyFileSysSyncObjects.criticalSection;
    EXPECT_GE(section, 1);
    HANDLE first = RyFileSysSyncObjects.request[0]->handle;
    ASSERT_EQ(RyThreadInitFileSync(), 1);
    // The second call finds an id other than -1 and keeps it.
    EXPECT_EQ(RyFileSysSyncObjects.criticalSection, section);
    EXPECT_NE(RyFileSysSyncObjects.request[0]->handle, nullptr);
    (void)first;
}
