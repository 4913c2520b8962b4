// Sound readers: the Ogg reader's decode beside vorbisfile reading the same
// file from memory, and the WAV reader beside a memcpy of the same bytes.
#include "Pellum/GamePath.h"
#include "host/fs/Volumes.h"
#include "platform/foundation/files/CMacFilePath.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfiledevice.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rysound3/OggFixture_test.h"
#include "ry2api/rysound3/rysoundreader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Writes one Ogg and one WAV file to a temporary folder and points the engine's file layer at it.
// The bytes stay in memory as well, for the benchmarks that do without the engine.
struct Files {
    std::filesystem::path root;
    std::string ogg;
    // Only the samples, without the WAV header, so the memcpy moves just what the reader delivers.
    std::string wavData;
    Files()
    {
        root = std::filesystem::temp_directory_path() / ("rysound3_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        RyMemInit();
        RyThreadInitMain();
        CMacFilePath::ResetConfiguration();
        CMacFilePath::SetTranslateByDefault(true);
        // The path layer takes its root as an HFS path, so the POSIX folder is converted first.
        CMacFilePath::SetRootFolder(
            CString(host::fs::POSIXToHFS(root.string()).c_str(), -1, kCFStringEncodingUTF8), true, 0);
        // Paths looked up under an earlier root must not be served from the cache after the
        // change.
        Pellum::FlushGamePathCache();
        RyFileSystemInit(RY_DEVICE_HOST);
        RyFileSetCurrentDevice(&RyFileHostDevice);
        RyFileSetRootDir(nullptr);
        ogg = ry::test::MakeOgg(2, 44100, 44100 * 3);
        Write("track.ogg", ogg);
        wavData.resize(1 << 20);
        for (size_t i = 0; i < wavData.size(); ++i) wavData[i] = char(i * 13);
        std::string fmt;
        // Appends the bytes in memory order, which gives the little-endian fields RIFF needs on a
        // little-endian host.
        auto put32 = [](std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
        auto put16 = [](std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); };
        // The sixteen format bytes say PCM, 2 channels, 44100 Hz, 44100 * 4 = 176400 bytes a
        // second, 4 bytes a sample frame and 16 bits.
        put16(fmt, 1);
        put16(fmt, 2);
        put32(fmt, 44100);
        put32(fmt, 176400);
        put16(fmt, 4);
        put16(fmt, 16);
        std::string body = "WAVEfmt ";
        put32(body, 16);
        body += fmt + "data";
        put32(body, uint32_t(wavData.size()));
        body += wavData;
        std::string wav = "RIFF";
        // A RIFF size leaves out its own eight leading bytes: 36 bytes of headers and 1,048,576 of
        // samples give 1,048,612.
        put32(wav, uint32_t(body.size()));
        Write("pcm.wav", wav + body);
    }
    ~Files() { std::filesystem::remove_all(root); }
    void Write(const char* name, const std::string& bytes)
    {
        FILE* f = std::fopen((root / name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

Files& Data()
{
    // Built on the first call and kept until the program exits. The benchmarks call Data() before
    // their loops, so this set-up is not timed.
    static Files files;
    return files;
}

void BM_OggReaderDecode(benchmark::State& state)
{
    Data();
    OggReader reader;
    std::vector<char> out(65536);
    size_t bytes = 0;
    for (auto _ : state) {
        // Opening is timed with the decoding, as in the vorbisfile loop below.
        if (reader.Open(nullptr, "track.ogg", nullptr, nullptr) != 0) {
            state.SkipWithError("open failed");
            break;
        }
        for (;;) {
            uint32_t got = 0;
            if (reader.Read(out.data(), uint32_t(out.size()), &got) != 0 || got == 0) break;
            bytes += got;
            // A short read means the end, which saves one more call; an error or an empty read
            // also ends the pass.
            if (got < out.size()) break;
        }
        reader.Close();
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_OggReaderDecode)->Unit(benchmark::kMillisecond);

struct Memory {
    const std::string* data;
    // Stays between 0 and the data's size, which MemRead relies on when it subtracts.
    size_t at;
};

size_t MemRead(void* p, size_t size, size_t count, void* source)
{
    auto* m = static_cast<Memory*>(source);
    // At the end of the data n is 0, which vorbisfile takes as end of file.
    const size_t n = std::min(size * count, m->data->size() - m->at);
    std::memcpy(p, m->data->data() + m->at, n);
    m->at += n;
    // Returns whole items, as fread does; a zero size gives 0 instead of a division by zero.
    return size ? n / size : 0;
}

int MemSeek(void* source, ogg_int64_t offset, int whence)
{
    auto* m = static_cast<Memory*>(source);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(m->at) : int64_t(m->data->size());
    // A target outside the data is moved to the nearer end, so a seek to -5 lands on 0.
    m->at = size_t(std::clamp<int64_t>(base + offset, 0, int64_t(m->data->size())));
    return 0;
}

long MemTell(void* source)
{
    return long(static_cast<Memory*>(source)->at);
}

void BM_VorbisfileFromMemory(benchmark::State& state)
{
    const std::string& ogg = Data().ogg;
    std::vector<char> out(65536);
    size_t bytes = 0;
    for (auto _ : state) {
        Memory m = {&ogg, 0};
        OggVorbis_File vf;
        // There is no close callback, because the bytes belong to Data() and ov_clear has nothing
        // to close.
        if (ov_open_callbacks(&m, &vf, nullptr, 0, {MemRead, MemSeek, nullptr, MemTell}) < 0) {
            state.SkipWithError("open failed");
            break;
        }
        int section = 0;
        // Asks for little-endian signed 16-bit samples. ov_read may return far less than the
        // buffer holds, so only 0 or an error ends the loop.
        for (long n; (n = ov_read(&vf, out.data(), int(out.size()), 0, 2, 1, &section)) > 0;) bytes += size_t(n);
        ov_clear(&vf);
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_VorbisfileFromMemory)->Unit(benchmark::kMillisecond);

void BM_WavReaderRead(benchmark::State& state)
{
    Data();
    WavReader reader;
    // Opened once by its name without the extension; each pass then rewinds, so opening is not
    // timed.
    if (reader.Open(nullptr, "pcm", nullptr, nullptr) != 0) {
        state.SkipWithError("open failed");
        return;
    }
    std::vector<char> out(size_t(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        reader.Rewind();
        uint32_t got = 0;
        do {
            reader.Read(out.data(), uint32_t(out.size()), &got);
            // A full buffer means there may be more. The samples fill exactly 256 buffers of 4096
            // bytes, so the end only shows in a further read that comes back short.
            bytes += got;
        } while (got == out.size());
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_WavReaderRead)->Arg(4096)->Arg(65536);

void BM_MemcpySameBytes(benchmark::State& state)
{
    const std::string& data = Data().wavData;
    std::vector<char> out(size_t(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        // Copies in the same buffer sizes as the reader, so both touch memory in like steps.
        for (size_t at = 0; at < data.size(); at += out.size()) {
            const size_t n = std::min(out.size(), data.size() - at);
            std::memcpy(out.data(), data.data() + at, n);
            benchmark::DoNotOptimize(out.data());
            bytes += n;
        }
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_MemcpySameBytes)->Arg(4096)->Arg(65536);

} // namespace
