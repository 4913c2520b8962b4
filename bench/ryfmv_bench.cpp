// Frame capture: frames written per second into the movie file at 1280 x 720.
#include "Pellum/GamePath.h"
#include "host/fs/Volumes.h"
#include "platform/foundation/files/CMacFilePath.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfiledevice.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/ryfmv/rycapture.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void BM_CaptureFrame1280x720(benchmark::State& state)
{
    const auto root = std::filesystem::temp_directory_path() / ("ryfmv_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    RyMemInit();
    RyThreadInitMain();
    CMacFilePath::ResetConfiguration();
    CMacFilePath::SetTranslateByDefault(true);
    CMacFilePath::SetRootFolder(CString(host::fs::POSIXToHFS(root.string()).c_str(), -1, kCFStringEncodingUTF8), true,
                                0);
    Pellum::FlushGamePathCache();
    RyFileSystemInit(RY_DEVICE_HOST);
    RyFileSetCurrentDevice(&RyFileHostDevice);
    RyFileWritableDevice = &RyFileHostDevice;
    RyFileSetRootDir(nullptr);
    ryDisplayDevice.modes[0] = {1280, 720, 60, D3DFMT_A8R8G8B8};
    ryDisplayDevice.modeCount = 1;
    ryDisplayDevice.modeInUse = 0;
    RyCapturePrepare();
    std::strcpy(ryCapture.baseName, "take");
    RyCaptureSetEnabled(1);
    int frames = 0;
    for (auto _ : state) {
        if (!RyCaptureFrameStep()) {
            state.SkipWithError("no frame written");
            break;
        }
        // Keep the disk use small: a new file every 30 frames.
        if (++frames % 30 == 0) {
            RyCaptureFinish();
            state.PauseTiming();
            for (const auto& e : std::filesystem::directory_iterator(root)) std::filesystem::remove(e.path());
            Pellum::FlushGamePathCache();
            state.ResumeTiming();
        }
    }
    RyCaptureSetEnabled(0);
    RyCaptureFinish();
    state.SetItemsProcessed(frames);
    state.SetBytesProcessed(int64_t(frames) * 1280 * 720 * 3);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_CaptureFrame1280x720)->Unit(benchmark::kMillisecond);

} // namespace
