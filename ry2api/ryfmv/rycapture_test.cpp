/*
 * Checks the capture code by writing real movie files into a temporary game folder and reading
 * them back, byte by byte or through FFmpeg. CaptureTest sets up the data root, a small display
 * mode and the base name, and its TearDown ends any capture still running, because ryCapture and
 * ryDisplayDevice are global and outlive each test. Most cases have no device, so the grab fails
 * and the frame buffer is written as it stands, which lets a test choose the pixels.
 * CaptureOnDeviceTest adds a device and checks the whole path from a cleared back buffer to the
 * decoded movie.
 */
#include "ry2api/ryfmv/rycapture.h"

#include "Pellum/GamePath.h"
#include "host/fs/Volumes.h"
#include "platform/foundation/files/CMacFilePath.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/ry3d/RyTexDevice_test.h"
#include "ry2api/ry3d/ryfilevalues.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfilehostroot.h"
#include "ry2api/rycore/ryfile/ryfiledevice.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The caller makes sure that four bytes follow at; the casts to uint8_t keep characters above 0x7F
// from being sign-extended.
uint32_t Le32(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

uint32_t Be32(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint32_t(uint8_t(s[at + 3]));
}

// What FFmpeg's demuxer and decoder make of a movie file.
struct MovieReadBack {
    bool opened = false;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    std::vector<std::array<uint8_t, 3>> topLeft;    // each frame's top-left pixel, B, G, R
    std::vector<std::array<uint8_t, 3>> bottomLeft; // and its bottom-left one
};

// Returns what was gathered so far on any failure, with opened still false if the decoder never
// started. The FFmpeg objects are freed at the end whether or not they were made, since the free
// calls accept null.
MovieReadBack ReadMovie(const std::filesystem::path& path)
{
    MovieReadBack r;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return r;
    const int video = avformat_find_stream_info(format, nullptr) >= 0
                          ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                          : -1;
    const AVCodec* decoder = video >= 0 ? avcodec_find_decoder(format->streams[video]->codecpar->codec_id) : nullptr;
    AVCodecContext* context = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (context && packet && frame && avcodec_parameters_to_context(context, format->streams[video]->codecpar) >= 0 &&
        avcodec_open2(context, decoder, nullptr) >= 0) {
        r.opened = true;
        r.codec = context->codec_id;
        r.width = context->width;
        r.height = context->height;
        // One packet may yield no frame or several, so the decoder is emptied after each packet.
        auto drain = [&] {
            while (avcodec_receive_frame(context, frame) == 0) {
                if (frame->format == AV_PIX_FMT_BGR24 && frame->height > 0) {
                    const uint8_t* top = frame->data[0];
                    // Stepping by linesize and not by width * 3 allows for padded rows and for a
                    // negative step, which FFmpeg uses for pictures stored upside down.
                    const uint8_t* bottom = frame->data[0] + ptrdiff_t(frame->height - 1) * frame->linesize[0];
                    r.topLeft.push_back({top[0], top[1], top[2]});
                    r.bottomLeft.push_back({bottom[0], bottom[1], bottom[2]});
                }
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == video && avcodec_send_packet(context, packet) >= 0) drain();
            av_packet_unref(packet);
        }
        // A null packet tells the decoder that the input has ended, so that frames it still holds
        // come out in the last drain.
        avcodec_send_packet(context, nullptr);
        drain();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return r;
}

// A data root for the engine file layer, a display mode, and capture support.
class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = temp_.path() / "game";
        std::filesystem::create_directories(root_ / "cap");
        RyFileUseHostRoot(root_.c_str());
        // The mode table is global; the first entry is kept here and put back in TearDown.
        saved_ = ryDisplayDevice.modes[0];
        SetMode(8, 4);
        RyCapturePrepare();
        ASSERT_NE(ryCapture.baseName, nullptr);
        // Engine paths use backslashes; the files appear on the host as cap/take_NNN.avi under the
        // root.
        std::strcpy(ryCapture.baseName, "cap\\take");
        // The index carries over from one capture to the next, so each test has to start it again
        // at 0.
        ryCapture.fileIndex = 0;
    }
    void TearDown() override
    {
        RyCaptureSetEnabled(0);
        // The movie is finished while the data root and the byte order it was written with are
        // still in place; both are reset only afterwards.
        RyCaptureFinish();
        RyFileSetByteSwap(0);
        ryDisplayDevice.modes[0] = saved_;
        ryDisplayDevice.modeCount = 0;
        ryDisplayDevice.modeInUse = 0;
        CMacFilePath::ResetConfiguration();
        Pellum::FlushGamePathCache();
    }
    void SetMode(uint32_t w, uint32_t h)
    {
        ryDisplayDevice.modes[0] = {w, h, 60, D3DFMT_A8R8G8B8};
        ryDisplayDevice.modeCount = 1;
        ryDisplayDevice.modeInUse = 0;
    }
    // Writes n frames into the capture, then ends it.
    void Capture(int n)
    {
        RyCaptureSetEnabled(1);
        for (int i = 0; i < n; ++i) ASSERT_EQ(RyCaptureFrameStep(), 1) << i;
        RyCaptureSetEnabled(0);
        // The step after switching off writes no frame: it finishes the file, which is why it
        // returns 0 and the handle is cleared.
        EXPECT_EQ(RyCaptureFrameStep(), 0);
        EXPECT_EQ(ryCapture.file, 0u);
    }
    std::string File(const char* name) { return ry::test::ReadFile(root_ / "cap" / name); }

    ry::test::TempDir temp_;
    std::filesystem::path root_;
    RyDisplayMode saved_ = {};
};

TEST_F(CaptureTest, AMovieHasTheFixedHeaderLayoutAndOneIndexEntryPerFrame)
{
    Capture(3);
    const std::string s = File("take_000.avi");
    const uint32_t frameBytes = 8 * 4 * 3;
    // 2048 bytes up to the first frame, three chunks of 8 + 96, then the index with its 8-byte
    // header and three 16-byte entries: 2416 in all.
    ASSERT_EQ(s.size(), 2048u + 3 * (8 + frameBytes) + 8 + 3 * 16);
    EXPECT_EQ(s.substr(0, 4), "RIFF");
    EXPECT_EQ(Le32(s, 4), s.size() - 8);
    EXPECT_EQ(s.substr(8, 4), "AVI ");
    EXPECT_EQ(s.substr(12, 4), "LIST");
    EXPECT_EQ(s.substr(20, 4), "hdrl");
    EXPECT_EQ(s.substr(24, 4), "avih");
    EXPECT_EQ(Le32(s, 28), 56u);
    // The avih data starts at 32, after the RIFF header (12), the hdrl list header (12) and the
    // chunk header (8).
    EXPECT_EQ(Le32(s, 32), 1000000u / 30); // microseconds per frame
    EXPECT_EQ(Le32(s, 32 + 12), 0x810u);
    EXPECT_EQ(Le32(s, 32 + 16), 3u);       // total frames
    EXPECT_EQ(Le32(s, 32 + 32), 8u);       // width
    EXPECT_EQ(Le32(s, 32 + 36), 4u);
    EXPECT_EQ(s.substr(88, 4), "LIST");
    EXPECT_EQ(s.substr(96, 4), "strl");
    EXPECT_EQ(s.substr(100, 4), "strh");
    EXPECT_EQ(s.substr(108, 8), "vidsDIB ");
    // The strh data starts at 108; the offsets added here are those of the fields StreamHeader
    // writes.
    EXPECT_EQ(Le32(s, 108 + 24), 30u);     // rate
    EXPECT_EQ(Le32(s, 108 + 32), 3u);      // length
    EXPECT_EQ(s.substr(164, 4), "strf");
    EXPECT_EQ(Le32(s, 168), 40u);
    EXPECT_EQ(Le32(s, 172), 40u);
    EXPECT_EQ(Le32(s, 172 + 20), frameBytes);
    EXPECT_EQ(s.substr(212, 4), "JUNK");
    // The filler's data runs from 220 up to the movi list at 2036, so its size is 1816.
    EXPECT_EQ(Le32(s, 216), 2036u - 220);
    EXPECT_EQ(s.substr(2036, 4), "LIST");
    EXPECT_EQ(s.substr(2044, 4), "movi");
    // The list size counts the "movi" name and the three frame chunks: 4 + 3 * 104 = 316.
    EXPECT_EQ(Le32(s, 2040), 4 + 3 * (8 + frameBytes));
    EXPECT_EQ(s.substr(2048, 4), "00db");
    EXPECT_EQ(Le32(s, 2052), frameBytes);

    const size_t index = 2048 + 3 * (8 + frameBytes);
    ASSERT_EQ(s.substr(index, 4), "idx1");
    EXPECT_EQ(Le32(s, index + 4), 3u * 16);
    for (uint32_t i = 0; i < 3; ++i) {
        const size_t e = index + 8 + 16 * i;
        EXPECT_EQ(s.substr(e, 4), "00db");
        EXPECT_EQ(Le32(s, e + 4), 0x10u);
        // Index offsets count from the "movi" name at 2044: the first entry holds 4 and leads to
        // 2048, the second holds 108 and leads to 2152.
        EXPECT_EQ(s.substr(2044 + Le32(s, e + 8), 4), "00db") << i;
        EXPECT_EQ(Le32(s, e + 12), frameBytes);
    }
}

TEST_F(CaptureTest, FFmpegReadsEveryFrameAtTheModesSizeWithTheFirstStoredRowAtTheBottom)
{
    SetMode(16, 6);
    RyCaptureSetEnabled(1);
    // Started by hand, because the pixel buffer exists only once a file is open and the first
    // frame has to be filled before its step.
    ASSERT_EQ(RyCaptureStart(), 1);
    // No device here, so each frame writes the buffer as it stands: stored
    // row r gets blue r * 40 and frame f green f.
    for (int f = 0; f < 5; ++f) {
        for (int row = 0; row < 6; ++row)
            for (int x = 0; x < 16; ++x) {
                uint8_t* p = ryCapture.frame.pixels + (row * 16 + x) * 3;
                p[0] = uint8_t(row * 40);
                p[1] = uint8_t(f);
                p[2] = 0x80;
            }
        ASSERT_EQ(RyCaptureFrameStep(), 1) << f;
    }
    RyCaptureSetEnabled(0);
    RyCaptureFrameStep();

    const MovieReadBack movie = ReadMovie(root_ / "cap" / "take_000.avi");
    ASSERT_TRUE(movie.opened);
    EXPECT_EQ(movie.codec, AV_CODEC_ID_RAWVIDEO);
    EXPECT_EQ(movie.width, 16);
    EXPECT_EQ(movie.height, 6);
    ASSERT_EQ(movie.topLeft.size(), 5u);
    for (uint8_t f = 0; f < 5; ++f) {
        // The last stored row, row 5 with blue 5 * 40 = 200, has to show at the top of the
        // picture, and row 0 at the bottom.
        EXPECT_EQ(movie.topLeft[f], (std::array<uint8_t, 3>{200, f, 0x80})) << int(f);
        EXPECT_EQ(movie.bottomLeft[f], (std::array<uint8_t, 3>{0, f, 0x80})) << int(f);
    }
}

TEST_F(CaptureTest, ANewCaptureTakesTheFirstFreeIndex)
{
    ry::test::WriteFile(root_ / "cap" / "take_000.avi", "x");
    ry::test::WriteFile(root_ / "cap" / "take_001.avi", "y");
    // The two files were made without the engine's file calls, so cached path lookups are dropped
    // before the capture looks for a free name.
    Pellum::FlushGamePathCache();
    Capture(1);
    EXPECT_EQ(File("take_000.avi"), "x");
    EXPECT_EQ(File("take_001.avi"), "y");
    EXPECT_EQ(File("take_002.avi").substr(2048, 4), "00db");
}

TEST_F(CaptureTest, AFullFileIsFinishedAndTheNextFrameStartsTheNextFile)
{
    SetMode(1280, 720);
    RyCaptureSetEnabled(1);
    ASSERT_EQ(RyCaptureStart(), 1);
    // 0x7FFFF800 divided by 1280 * 720 * 3 = 2764800, rounded down. The file made here has no
    // frames but still uses up index 0.
    EXPECT_EQ(ryCapture.framesPerFile, 776);
    RyCaptureFinish();

    SetMode(8, 4);
    ASSERT_EQ(RyCaptureStart(), 1);
    // Set after the start, which works out its own value. Frames one and two go to take_001; the
    // third step finishes that file and puts its frame into take_002.
    ryCapture.framesPerFile = 2;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(RyCaptureFrameStep(), 1);
    EXPECT_EQ(ryCapture.frameCounter, 1);
    RyCaptureSetEnabled(0);
    RyCaptureFrameStep();
    // Byte 48 is the total frame count: the avih data at 32 plus 16.
    EXPECT_EQ(Le32(File("take_001.avi"), 48), 2u);
    EXPECT_EQ(Le32(File("take_002.avi"), 48), 1u);
    EXPECT_EQ(File("take_002.avi").substr(2048, 4), "00db");
}

TEST_F(CaptureTest, WithTheByteSwapFlagNumbersAreBigEndian)
{
    RyFileSetByteSwap(1);
    Capture(2);
    const std::string s = File("take_000.avi");
    // The four-character names keep their order; only the numbers around them are turned.
    EXPECT_EQ(s.substr(0, 4), "RIFF");
    EXPECT_EQ(Be32(s, 4), s.size() - 8);
    EXPECT_EQ(Be32(s, 28), 56u);
    EXPECT_EQ(Be32(s, 48), 2u);
    EXPECT_EQ(s.substr(2048, 4), "00db");
}

TEST_F(CaptureTest, ANameThatDoesNotFitStopsTheCapture)
{
    // 252 characters and the eight of "_000.avi" make 260, which does not fit in 256 bytes with
    // the terminator.
    std::memset(ryCapture.baseName, 'a', RY_CAPTURE_NAME_BYTES - 4);
    ryCapture.baseName[RY_CAPTURE_NAME_BYTES - 4] = 0;
    RyCaptureSetEnabled(1);
    EXPECT_EQ(RyCaptureFrameStep(), 0);
    EXPECT_EQ(ryCapture.enabled, 0);
    EXPECT_EQ(ryCapture.file, 0u);
    EXPECT_EQ(ryCapture.frame.pixels, nullptr);
}

TEST_F(CaptureTest, AFileThatGoesAwayEndsTheMovieCleanly)
{
    RyCaptureSetEnabled(1);
    ASSERT_EQ(RyCaptureFrameStep(), 1);
    // The handle stays in ryCapture although its file is closed, so the next step finds no file
    // behind it, drops the frame and resets the state.
    RyFileClose(ryCapture.file);
    EXPECT_EQ(RyCaptureFrameStep(), 0);
    EXPECT_EQ(ryCapture.file, 0u);
    EXPECT_EQ(ryCapture.frame.pixels, nullptr);
    // Capture goes on with the next file.
    EXPECT_EQ(RyCaptureFrameStep(), 1);
}

TEST_F(CaptureTest, WithoutAModeOrADeviceNothingStartsAndFramesKeepTheirPixels)
{
    // Without a valid mode the size comes out as 0 by 0 and the start is refused, though the flag
    // stays on.
    ryDisplayDevice.modeCount = 0;
    RyCaptureSetEnabled(1);
    EXPECT_EQ(RyCaptureFrameStep(), 0);
    SetMode(8, 4);
    ASSERT_EQ(RyCaptureStart(), 1);
    std::memset(ryCapture.frame.pixels, 0x5A, 8 * 4 * 3);
    EXPECT_EQ(RyCaptureGrabFrame(&ryCapture.frame), 0); // no device here
    // Byte 95 is the last of the 8 * 4 * 3 = 96, so it shows that the failed grab left the far end
    // alone too.
    EXPECT_EQ(ryCapture.frame.pixels[95], 0x5A);
}

// Frames rendered on the emulated device (Mesa) captured and read back by FFmpeg.
class CaptureOnDeviceTest : public CaptureTest {
protected:
    void SetUp() override
    {
        CaptureTest::SetUp();
        ASSERT_TRUE(device_.Open());
        SetMode(64, 64);
    }
    void TearDown() override
    {
        // The capture is ended before the device is closed.
        CaptureTest::TearDown();
        device_.Close();
    }
    ry::test::TexDevice device_;
};

TEST_F(CaptureOnDeviceTest, RenderedFramesReachTheMovieInOrder)
{
    // The three channels differ within each colour and between colours, so a swapped channel, a
    // repeated frame or a wrong order would show.
    const uint32_t colours[] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
    RyCaptureSetEnabled(1);
    for (uint32_t colour : colours) {
        {
            // The section ends with this block, before the step, which takes the render lock for
            // its own grab.
            RyGLContextSection section;
            ASSERT_EQ(device_.device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK);
        }
        ASSERT_EQ(RyCaptureFrameStep(), 1);
    }
    RyCaptureSetEnabled(0);
    RyCaptureFrameStep();

    const MovieReadBack movie = ReadMovie(root_ / "cap" / "take_000.avi");
    ASSERT_TRUE(movie.opened);
    EXPECT_EQ(movie.width, 64);
    EXPECT_EQ(movie.height, 64);
    ASSERT_EQ(movie.topLeft.size(), std::size(colours));
    for (size_t i = 0; i < std::size(colours); ++i) {
        // 0xFF102030 is expected as 30 20 10: blue from the lowest byte, with the alpha byte
        // dropped.
        const std::array<uint8_t, 3> bgr = {uint8_t(colours[i]), uint8_t(colours[i] >> 8), uint8_t(colours[i] >> 16)};
        EXPECT_EQ(movie.topLeft[i], bgr) << i;
        EXPECT_EQ(movie.bottomLeft[i], bgr) << i;
    }
}

TEST(FileHolder, ClosesAndClearsAHostFileButLeavesAMemoryFile)
{
    RyMemInit();
    uint8_t block[16] = {};
    RyFileHolder memory = {0, RyFileMemOpen(block, sizeof block, 0)};
    ASSERT_NE(memory.handle, 0u);
    RyFileHolderClose(&memory);
    // The holder left the memory file open and its handle in place, so the test closes it itself.
    EXPECT_NE(RyFileFromHandle(memory.handle), nullptr);
    RyFileClose(memory.handle);
    // A handle with no open file behind it: nothing is closed, but the word is still cleared.
    RyFileHolder none = {0, 0x1234};
    RyFileHolderClose(&none);
    EXPECT_EQ(none.handle, 0u);
    RyFileHolderClose(nullptr);
}

} // namespace
