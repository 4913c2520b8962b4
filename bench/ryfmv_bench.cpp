// Frame capture: frames written per second into the movie file at 1280 x 720,
// beside FFmpeg's AVI muxer writing the same raw frames.
#include "Pellum/GamePath.h"
#include "host/fs/Volumes.h"
#include "platform/foundation/files/CMacFilePath.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfilehostroot.h"
#include "ry2api/rycore/ryfile/ryfiledevice.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/ryfmv/rycapture.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void BM_CaptureFrame1280x720(benchmark::State& state)
{
    // The process id in the name keeps two runs at the same time from sharing, and at the end
    // deleting, one folder.
    const auto root = std::filesystem::temp_directory_path() / ("ryfmv_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    RyFileUseHostRoot(root.c_str());
    // The mode list is filled in by hand: modeInUse 0 picks the single entry, so the mode is 1280
    // x 720 with no display asked.
    ryDisplayDevice.modes[0] = {1280, 720, 60, D3DFMT_A8R8G8B8};
    ryDisplayDevice.modeCount = 1;
    ryDisplayDevice.modeInUse = 0;
    RyCapturePrepare();
    std::strcpy(ryCapture.baseName, "take");
    RyCaptureSetEnabled(1);
    int frames = 0;
    for (auto _ : state) {
        // SkipWithError does not leave the loop by itself, hence the break; the failed frame is
        // not counted.
        if (!RyCaptureFrameStep()) {
            state.SkipWithError("no frame written");
            break;
        }
        // Keep the disk use small: a new file every 30 frames.
        if (++frames % 30 == 0) {
            // Finishing the movie stays inside the timed part, as closing does for the muxer
            // below; only the deleting is left out. Thirty raw frames are 30 * 1280 * 720 * 3 =
            // 82,944,000 bytes.
            RyCaptureFinish();
            state.PauseTiming();
            for (const auto& e : std::filesystem::directory_iterator(root)) std::filesystem::remove(e.path());
            // The movies were deleted through std::filesystem, so paths cached before that must
            // not outlive them.
            Pellum::FlushGamePathCache();
            state.ResumeTiming();
        }
    }
    RyCaptureSetEnabled(0);
    RyCaptureFinish();
    state.SetItemsProcessed(frames);
    // Three bytes a pixel, 2,764,800 a frame, although the mode is a 32-bit one: both benchmarks
    // count the same bytes.
    state.SetBytesProcessed(int64_t(frames) * 1280 * 720 * 3);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_CaptureFrame1280x720)->Unit(benchmark::kMillisecond);

// An AVI file of raw 24-bit frames at 1280 x 720 opened by FFmpeg's muxer; null when it cannot.
AVFormatContext* OpenRawAvi(const std::string& path)
{
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "avi", path.c_str()) < 0 || !out) return nullptr;
    AVStream* stream = avformat_new_stream(out, nullptr);
    bool ok = stream != nullptr;
    if (ok) {
        // With one tick a frame, the timestamps are plain frame numbers.
        stream->time_base = {1, 30};
        AVCodecParameters* p = stream->codecpar;
        p->codec_type = AVMEDIA_TYPE_VIDEO;
        p->codec_id = AV_CODEC_ID_RAWVIDEO;
        p->format = AV_PIX_FMT_BGR24;
        p->bits_per_coded_sample = 24;
        p->width = 1280;
        p->height = 720;
        // The header is written through pb, so the file has to open first; the && stops at the
        // first failure.
        ok = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
    }
    if (!ok) {
        // pb is still null when the stream or the file failed, and it has to be closed while the
        // context holding it exists.
        if (out->pb) avio_closep(&out->pb);
        avformat_free_context(out);
        return nullptr;
    }
    return out;
}

void CloseRawAvi(AVFormatContext* out)
{
    av_write_trailer(out);
    avio_closep(&out->pb);
    avformat_free_context(out);
}

void BM_FFmpegAviMuxer1280x720(benchmark::State& state)
{
    const auto root = std::filesystem::temp_directory_path() / ("ryfmv_bench_av_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    const std::string path = (root / "take.avi").string();
    std::vector<uint8_t> pixels(size_t(1280) * 720 * 3, 0x40);
    AVPacket* packet = av_packet_alloc();
    AVFormatContext* out = OpenRawAvi(path);
    int frames = 0;
    for (auto _ : state) {
        if (!out || !packet) {
            state.SkipWithError("the muxer did not open");
            break;
        }
        // The packet borrows the vector and holds no buffer reference, so av_packet_free later
        // frees the packet alone.
        packet->data = pixels.data();
        packet->size = int(pixels.size());
        packet->stream_index = 0;
        // Timestamps restart with each file: frame 29 gets 29, frame 30 gets 0 in the next one.
        packet->pts = packet->dts = frames % 30;
        packet->duration = 1;
        packet->flags = AV_PKT_FLAG_KEY;
        if (av_write_frame(out, packet) < 0) {
            state.SkipWithError("no frame written");
            break;
        }
        // As the capture: a new file every 30 frames.
        if (++frames % 30 == 0) {
            CloseRawAvi(out);
            state.PauseTiming();
            std::filesystem::remove(path);
            state.ResumeTiming();
            // Reopening is timed too. A null result is caught at the top of the next pass, or by
            // the test after the loop.
            out = OpenRawAvi(path);
        }
    }
    if (out) CloseRawAvi(out);
    av_packet_free(&packet);
    state.SetItemsProcessed(frames);
    state.SetBytesProcessed(int64_t(frames) * 1280 * 720 * 3);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_FFmpegAviMuxer1280x720)->Unit(benchmark::kMillisecond);

} // namespace
