/*
 * Times the foundation library's strings, buffers, locks, paths, files, settings store and
 * networking, some of them beside a peer doing like work: pugixml, an ordered map, a plain TCP
 * connection and bare libcurl. Input is built before the timed loop unless building it belongs to
 * the measure. The file and settings benchmarks work inside a BenchDir, a folder that goes when
 * its owner does, and the three that read a settings file share the one StoreFile writes on first
 * use. The network benchmarks run both ends in this process and talk over loopback.
 */
#include "platform/foundation/files/CCachedFile.h"
#include "platform/foundation/files/CFile.h"
#include "platform/foundation/files/CFileList.h"
#include "platform/foundation/files/CMacFilePath.h"
#include "platform/foundation/settings/CRegistry.h"
#include "platform/foundation/strings/CData.h"
#include "platform/foundation/strings/CString.h"
#include "platform/foundation/system/CMutex.h"
#include "platform/foundation/system/CWinResource.h"
#include "platform/foundation/system/PEImageWriter.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <map>
#include <pthread.h>
#include <thread>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Conversion of a 200-character string: fits the inline buffer, so the loop
// allocates nothing.
void BM_CStringConvert200(benchmark::State& state)
{
    // The benchmark's argument is the encoding constant itself, so each registered Arg is a run
    // for one encoding.
    const auto encoding = static_cast<CFStringEncoding>(state.range(0));
    CString text(std::string(200, 'x').c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(text.GetCString(encoding));
}
BENCHMARK(BM_CStringConvert200)
    ->Arg(kCFStringEncodingUTF8)
    ->Arg(kCFStringEncodingMacRoman)
    ->Arg(kCFStringEncodingWindowsLatin1);

// The string is built from Mac Roman bytes and destroyed in every pass, so both ends of its life
// are timed.
void BM_CStringFromBytes200(benchmark::State& state)
{
    std::string bytes(200, 'y');
    for (auto _ : state) {
        CString s(bytes.c_str(), -1, kCFStringEncodingMacRoman);
        benchmark::DoNotOptimize(s.GetLength());
    }
}
BENCHMARK(BM_CStringFromBytes200);

void BM_CDataAppend(benchmark::State& state)
{
    const UInt8 chunk[16] = {};
    for (auto _ : state) {
        // A new buffer each pass, so growth from empty is timed: 64 appends of 16 bytes end at
        // 1,024 bytes, 4,096 appends at 65,536.
        CData data;
        for (int i = 0; i < state.range(0); ++i)
            data.Append(sizeof(chunk), chunk);
        benchmark::DoNotOptimize(data.GetPtr(0));
    }
    // An item is one append, which makes the rates of the two sizes comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CDataAppend)->Arg(64)->Arg(4096);

// Lock and unlock with no other thread wanting the lock.
void BM_CMutexUncontended(benchmark::State& state)
{
    CMutex mutex(SInt32(state.range(0)), true);
    for (auto _ : state) {
        mutex.Lock();
        mutex.Unlock();
    }
}
BENCHMARK(BM_CMutexUncontended)->Arg(kMutexSpin)->Arg(kMutexRecursive);

// Every benchmark thread takes the same lock for a short section.
void BM_CMutexContended(benchmark::State& state)
{
    // Static because every benchmark thread runs this function and all must see the same mutex; a
    // plain local would give each thread its own.
    static CMutex* mutex = nullptr;
    static long counter = 0;
    // The benchmark library holds the threads at the start of the loop until all have arrived, so
    // none uses the pointer before thread 0 has set it.
    if (state.thread_index() == 0)
        mutex = new CMutex(SInt32(state.range(0)), true);
    for (auto _ : state) {
        // The counter is a plain long, so this lock is all that keeps the increments of four
        // threads apart.
        StMutexLock lock(mutex);
        benchmark::DoNotOptimize(++counter);
    }
    // The threads meet again at the end of the loop, so none is still using the mutex when thread
    // 0 deletes it. The next run creates its own.
    if (state.thread_index() == 0) {
        delete mutex;
        mutex = nullptr;
    }
}
// Wall-clock time is the measure here, since CPU time would leave out what a thread spends asleep
// while it waits for the lock.
BENCHMARK(BM_CMutexContended)->Arg(kMutexSpin)->Arg(kMutexRecursive)->Threads(4)->UseRealTime();
// Conversions of game paths with a root folder, 20 known folders and 10
// prefix substitutions configured.
void BM_PathConversion(benchmark::State& state)
{
    // The path configuration is static and so shared by the whole process: it is cleared before
    // this setup, and again at the end so that later benchmarks do not inherit these folders and
    // prefixes.
    CMacFilePath::ResetConfiguration();
    CMacFilePath::SetTranslateByDefault(true);
    for (int i = 0; i < 20; ++i) {
        CString folder;
        folder.Format("System:Users:player:Known%d:", i);
        CMacFilePath::AddKnownFolder(folder);
    }
    CMacFilePath::NameMap prefixes;
    for (int i = 0; i < 10; ++i) {
        CString from, to;
        // Prefix N stands for the folder KnownN, so of the paths below "prefix3\\save\\slot1.sav"
        // begins with the name mapped to System:Users:player:Known3:.
        from.Format("prefix%d", i);
        to.Format("System:Users:player:Known%d:", i);
        prefixes[from] = to;
    }
    CMacFilePath::SetPrefixSubstitutions(prefixes);
    CMacFilePath::SetRootFolder(CString("System:Games:Data"), true, 0);
    const CString paths[] = {
        CString("levels\\hub\\hub_a.gsc"), CString("prefix3\\save\\slot1.sav"),
        CString(".\\audio\\..\\music\\theme.ogg"), CString("System:Users:player:Known7:cfg\\pad.txt"),
    };
    size_t i = 0;
    for (auto _ : state) {
        // The mask works as a remainder because there are exactly four paths: i = 5 gives 5 & 3 =
        // 1, the second one. A path added to the list would need another way to wrap. Over 100,000
        // iterations each path is converted 25,000 times.
        CMacFilePath path(paths[i++ & 3], 2);
        benchmark::DoNotOptimize(path.GetPath().GetLength());
    }
    CMacFilePath::ResetConfiguration();
}
BENCHMARK(BM_PathConversion)->Iterations(100000);

// Opening a PE file with 5,000 resources and walking its directory.
void BM_PEOpenAndWalk(benchmark::State& state)
{
    std::vector<pe::Type> types;
    for (uint32_t t = 0; t < 10; ++t) {
        pe::Type type{pe::Id::Num(t + 1), {}};
        // Each of the 500 names holds one language entry with 16 bytes of data, the letter telling
        // the type: 'a' for the first type, 'j' for the tenth. Ten types make the 5,000 resources.
        for (uint32_t n = 0; n < 500; ++n)
            type.names.push_back({pe::Id::Num(n + 1), {{pe::Id::Num(1033), std::string(16, char('a' + t))}}});
        types.push_back(type);
    }
    const std::string image = pe::BuildImage(types);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "bench_pe_5000.exe";
    // The stream is a temporary that dies at the end of this statement, so the file is flushed and
    // closed before the loop opens it.
    std::ofstream(path, std::ios::binary).write(image.data(), std::streamsize(image.size()));
    const CFile file(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
    for (auto _ : state) {
        CWinResourceFile resources;
        if (resources.Open(file) != noErr)
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(resources.GetResources().size());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_PEOpenAndWalk);

// A fresh folder under the system's temporary folder for one benchmark.
struct BenchDir {
    BenchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "rybench-XXXXXX").string();
        // mkdtemp replaces the X characters in place, which is why it gets the string's writable
        // buffer, and the path is taken only when the folder was made.
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~BenchDir()
    {
        // With an error code remove_all reports a file system failure instead of throwing, and an
        // exception leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

CFile FileAt(const std::filesystem::path& path)
{
    return CFile(StringFromUTF8(path.string()), kCFURLPOSIXPathStyle);
}

// Recursive scan of 10,000 files in 200 folders.
void BM_RecursiveScan(benchmark::State& state)
{
    BenchDir dir;
    for (int f = 0; f < 200; ++f) {
        std::filesystem::path folder = dir.path / ("folder " + std::to_string(f));
        std::filesystem::create_directories(folder);
        for (int i = 0; i < 50; ++i)
            std::ofstream(folder / ("File " + std::to_string(i) + ".dat")).put('x');
    }
    CFile root = FileAt(dir.path);
    for (auto _ : state) {
        CFileList list(root, true);
        benchmark::DoNotOptimize(list.size());
    }
    // One scan covers 200 * 50 = 10,000 files and the 200 folders themselves, hence 10,200 items.
    state.SetItemsProcessed(state.iterations() * 10200);
}
BENCHMARK(BM_RecursiveScan)->Unit(benchmark::kMillisecond);

// Copy of a 256 MiB file.
void BM_CopyLargeFile(benchmark::State& state)
{
    BenchDir dir;
    {
        // The inner scope closes the stream before the first copy, so no part of the source is
        // still waiting in its buffer.
        std::ofstream out(dir.path / "source.bin", std::ios::binary);
        std::vector<char> block(1 << 20, 'b');
        for (int i = 0; i < 256; ++i)
            out.write(block.data(), std::streamsize(block.size()));
    }
    CFile source = FileAt(dir.path / "source.bin");
    for (auto _ : state) {
        CFile target = FileAt(dir.path / "copy.bin");
        if (source.CopyTo(target) != 0) {
            state.SkipWithError("copy failed");
            return;
        }
        // Deleting the copy is not timed, but it has to happen in each pass so that the next one
        // again copies to a name not yet in use.
        state.PauseTiming();
        target.Delete(false);
        state.ResumeTiming();
    }
    // 256 << 20 is 268,435,456 bytes per copy; the 64-bit type keeps the product with the
    // iterations from overflowing an int.
    state.SetBytesProcessed(state.iterations() * (int64_t(256) << 20));
}
BENCHMARK(BM_CopyLargeFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1,000,000 writes of 16 bytes through the buffered file, and the write
// calls they cause on the fork.
void BM_CachedSmallWrites(benchmark::State& state)
{
    BenchDir dir;
    CFile file = FileAt(dir.path / "cached.bin");
    file.Create(0, 0, kDataForkSelector, -1);
    SInt16 fork = file.OpenFork(kDataForkSelector, 3, false);
    // Fifteen characters and the closing null fill the 16 bytes exactly.
    char record[16] = "0123456789abcde";
    uint64_t calls = 0;
    for (auto _ : state) {
        // ForkWriteCalls is used as a running total, so the calls of one pass are the difference
        // between two readings.
        uint64_t before = host::fs::ForkWriteCalls();
        {
            // The scope ends before the second reading, so writes made by the buffered file's
            // destructor are counted and timed as well.
            CCachedFile cached(fork);
            UInt32 written = 0;
            for (int i = 0; i < 1000000; ++i)
                cached.Write(record, sizeof record, &written);
        }
        calls = host::fs::ForkWriteCalls() - before;
    }
    // The count of the last pass, not a sum over all passes.
    state.counters["write_calls"] = double(calls);
    state.SetBytesProcessed(state.iterations() * 16000000);
    file.CloseFork(kDataForkSelector);
}
BENCHMARK(BM_CachedSmallWrites)->Unit(benchmark::kMillisecond);

} // namespace

// Settings store: 500 keys of 20 values, saved atomically and loaded back;
// lookups by name on a key of 200 values.

namespace {

// Value types rotate with v % 4, so 20 values give a key five of each type. Key 3, value 8 is an
// integer of 3 * 8 = 24. The string holds <, > and &, which makes the XML writer and readers deal
// with escaped text.
void FillRegistry(CRegistryKey& root, int keys, int values)
{
    CRegistryKey* user = root.AddSubKey(CString("HKEY_CURRENT_USER"));
    for (int k = 0; k < keys; ++k) {
        CString name;
        name.Format("Key %03d", k);
        CRegistryKey* key = user->AddSubKey(name);
        for (int v = 0; v < values; ++v) {
            CString valueName;
            valueName.Format("Value %02d", v);
            switch (v % 4) {
            case 0: key->SetDWORDValue(valueName, k * v); break;
            case 1: key->SetStringValue(valueName, CString("some <text> & more")); break;
            case 2: key->SetDoubleValue(valueName, k / 7.0); break;
            default: key->SetBoolValue(valueName, true); break;
            }
        }
    }
}

void BM_RegistrySave(benchmark::State& state)
{
    // Declared before the store so that it is destroyed after it: the folder still exists while
    // the store is torn down.
    BenchDir dir;
    CRegistry store;
    // Save takes no path, and this call is the only place where the store is given one. The folder
    // is fresh, so there is no file to read yet.
    store.LoadFile(FileAt(dir.path / "store.xml"));
    FillRegistry(*store.GetRootKey(), 500, 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.Save());
}
BENCHMARK(BM_RegistrySave)->Unit(benchmark::kMillisecond);

// The store's file of 500 keys of 20 values, written once per process.
const std::filesystem::path& StoreFile()
{
    // Must come before the path, whose initializer uses it. Both live until the process exits,
    // when the folder is removed.
    static BenchDir dir;
    static std::filesystem::path path = [] {
        std::filesystem::path file = dir.path / "store.xml";
        CRegistry store;
        store.LoadFile(FileAt(file));
        FillRegistry(*store.GetRootKey(), 500, 20);
        store.Save();
        return file;
    }();
    return path;
}

// Adds a key's own values to those of all keys below it. For the benchmark's file that is 500 * 20
// = 10,000, as the root and the user key hold none themselves.
UInt32 CountValues(const CRegistryKey& key)
{
    UInt32 count = key.GetValueCount();
    for (const auto& child : key.SubKeys())
        count += CountValues(*child.second);
    return count;
}

void BM_RegistryLoad(benchmark::State& state)
{
    CFile file = FileAt(StoreFile());
    // One store serves all passes, so from the second pass on it loads over the keys it already
    // holds.
    CRegistry store;
    // The file is shared with the other load benchmarks, which expect it unchanged.
    store.SetSaveEnabled(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.LoadFile(file));
    state.counters["values"] = double(CountValues(*store.GetRootKey()));
}
BENCHMARK(BM_RegistryLoad)->Unit(benchmark::kMillisecond);

// The same file read by a new store each time, then dropped: a first load
// with nothing to reuse, and the teardown of what it built.
void BM_RegistryLoadNewStore(benchmark::State& state)
{
    CFile file = FileAt(StoreFile());
    UInt32 values = 0;
    for (auto _ : state) {
        // The store dies at the end of each pass, so its teardown is timed, as is the walk that
        // counts its values.
        CRegistry store;
        store.SetSaveEnabled(false);
        benchmark::DoNotOptimize(store.LoadFile(file));
        values = CountValues(*store.GetRootKey());
    }
    state.counters["values"] = double(values);
}
BENCHMARK(BM_RegistryLoadNewStore)->Unit(benchmark::kMillisecond);

// The peer: pugixml reads the same file and every value is read out by its
// type, as the store does (names and strings kept, numbers converted). The
// walk starts at the root element, where the values are.
void BM_PugixmlParseAndRead(benchmark::State& state)
{
    const std::string path = StoreFile().string();
    size_t values = 0;
    for (auto _ : state) {
        // Declared inside the loop, so freeing the parsed tree is part of the time.
        pugi::xml_document document;
        document.load_file(path.c_str());
        size_t count = 0;
        size_t names = 0;
        double sum = 0;
        std::vector<std::string> strings;
        // A lambda cannot call itself by name, so it receives itself as the first argument and
        // passes that on for each nested key.
        auto walk = [&](auto& self, pugi::xml_node key) -> void {
            for (pugi::xml_node child : key.children()) {
                if (std::strcmp(child.name(), "value") == 0) {
                    ++count;
                    std::string name = child.attribute("name").value();
                    names += name.size();
                    const char* type = child.attribute("type").value();
                    if (std::strcmp(type, "integer") == 0)
                        sum += child.text().as_int();
                    else if (std::strcmp(type, "double") == 0)
                        sum += child.text().as_double();
                    else if (std::strcmp(type, "boolean") == 0)
                        sum += child.text().as_bool();
                    else
                        strings.emplace_back(child.text().get());
                } else if (std::strcmp(child.name(), "key") == 0) {
                    names += std::strlen(child.attribute("name").value());
                    self(self, child);
                }
            }
        };
        walk(walk, document.child("registry"));
        benchmark::DoNotOptimize(names);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(strings.data());
        values = count;
    }
    // Should equal the count the registry benchmarks report; a difference would mean that the two
    // sides did not read the same values.
    state.counters["values"] = double(values);
}
BENCHMARK(BM_PugixmlParseAndRead)->Unit(benchmark::kMillisecond);

// 10,000 lookups among 200 values, by names in another case than stored.
void BM_RegistryLookups(benchmark::State& state)
{
    CRegistryKey key(nullptr, CString("registry"));
    std::vector<CString> names;
    for (int v = 0; v < 200; ++v) {
        CString name;
        name.Format("Setting%03d", v);
        key.SetDWORDValue(name, v);
        // Stored as "Setting007", looked up as "SETTING007", so a lookup succeeds only if case is
        // ignored.
        names.push_back(name.ToUpper());
    }
    for (auto _ : state) {
        SInt32 sum = 0;
        // The index wraps over the 200 names, so each is looked up 50 times in a pass.
        for (int i = 0; i < 10000; ++i)
            sum += key.GetDWORDValue(names[size_t(i) % names.size()], 0);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RegistryLookups)->Unit(benchmark::kMillisecond);

// The peer: an ordered map of the same strings compared ignoring case.
void BM_NoCaseMapLookups(benchmark::State& state)
{
    // Two names count as equal when neither is less than the other, so the map finds "Setting007"
    // when asked for "SETTING007".
    struct NoCaseLess {
        bool operator()(const CString& a, const CString& b) const { return a.CompareNoCase(b) < 0; }
    };
    std::map<CString, SInt32, NoCaseLess> map;
    std::vector<CString> names;
    for (int v = 0; v < 200; ++v) {
        CString name;
        name.Format("Setting%03d", v);
        map.emplace(name, v);
        names.push_back(name.ToUpper());
    }
    for (auto _ : state) {
        SInt32 sum = 0;
        for (int i = 0; i < 10000; ++i) {
            auto it = map.find(names[size_t(i) % names.size()]);
            // Every name is found, so a pass sums 0 to 199 fifty times: 50 * 19,900 = 995,000,
            // well within 32 bits.
            sum += it == map.end() ? 0 : it->second;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_NoCaseMapLookups)->Unit(benchmark::kMillisecond);

} // namespace

// ---- Networking: the message server over loopback and the HTTP client.

#include "platform/foundation/network/CClientHTTP.h"
#include "platform/foundation/network/CMessageServer.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Polls without sleeping until a message is there, and does not return if none ever comes. The
// caller owns the message.
std::unique_ptr<CNetworkMessage> NextMessage(CMessageServer& server)
{
    for (;;)
        if (CNetworkMessage* m = server.GetNextMessage())
            return std::unique_ptr<CNetworkMessage>(m);
}

// 10,000 application messages of 64 bytes from host to joiner, read as they
// arrive.
void BM_MessageServer10kMessages(benchmark::State& state)
{
    CMessageServer host, joiner;
    host.Host(0, 4, CString("Bench"), CString(""), 1, nullptr, nullptr);
    joiner.Join(0x7F000001, host.GetPort(), CString("p"), CString(""), 1, 0, nullptr);
    // The first message the joiner receives is addressed to it, which is how its player id is
    // learned; the sends below need that id.
    const SInt32 id = NextMessage(joiner)->GetTo();
    NextMessage(host); // the player joined
    const std::vector<UInt8> body(64, 7);
    // In runs the receive queue (100 messages) holds.
    for (auto _ : state) {
        // 200 runs of 50: each run is read to its end before the next is sent, so at most 50
        // messages of the loop are waiting at once.
        for (int run = 0; run < 10000; run += 50) {
            for (int i = 0; i < 50; ++i)
                host.SendMessageTo(id, kNetSendNotToSelf, 1001, UInt32(body.size()), body.data());
            for (int i = 0; i < 50; ++i)
                benchmark::DoNotOptimize(NextMessage(joiner));
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    joiner.Leave();
    host.Close();
}
BENCHMARK(BM_MessageServer10kMessages)->Unit(benchmark::kMillisecond);

// The same bytes (a 4-byte length, a 28-byte header and the body) over a
// plain TCP connection on loopback.
void BM_TcpLoopback10kMessages(benchmark::State& state)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
    listen(listener, 1);
    // The port was left at 0, so bind picked a free one; getsockname writes it back into the
    // address that connect uses next.
    socklen_t length = sizeof at;
    getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
    const int sender = socket(AF_INET, SOCK_STREAM, 0);
    // Connecting before accepting works on a single thread because the kernel completes the
    // connection from the listen queue.
    connect(sender, reinterpret_cast<sockaddr*>(&at), sizeof at);
    const int receiver = accept(listener, nullptr, nullptr);
    std::vector<char> frame(4 + 28 + 64, 7), in(frame.size());
    for (auto _ : state) {
        // Reading needs its own thread: with nobody reading, the sender would block once the
        // socket buffers were full. Starting and joining it is part of each pass's time.
        std::thread reader([&] {
            // TCP keeps no message borders, so a frame of 96 bytes may arrive in pieces, say 40
            // and then 56, and is gathered until complete.
            for (int i = 0; i < 10000; ++i)
                for (size_t got = 0; got < in.size();)
                    got += size_t(recv(receiver, in.data() + got, in.size() - got, 0));
        });
        for (int i = 0; i < 10000; ++i)
            send(sender, frame.data(), frame.size(), 0);
        reader.join();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    close(sender);
    close(receiver);
    close(listener);
}
BENCHMARK(BM_TcpLoopback10kMessages)->Unit(benchmark::kMillisecond);

// Serves the same 1 MiB answer to every request on 127.0.0.1.
class MebibyteServer {
public:
    MebibyteServer()
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at);
        listen(listener_, 8);
        socklen_t length = sizeof at;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length);
        // The system chose the port, and it comes back in network byte order, so ntohs is needed
        // before printing it.
        url_ = "http://127.0.0.1:" + std::to_string(ntohs(at.sin_port)) + "/big";
        const std::string body(1 << 20, 'b');
        reply_ = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
                 "\r\n\r\n" + body;
        // Started last, once the listener and the reply are ready; the thread only reads them
        // afterwards, so no lock is needed. It serves one connection at a time.
        thread_ = std::thread([this] {
            for (;;) {
                const int c = accept(listener_, nullptr, nullptr);
                if (c < 0)
                    return;
                char buffer[4096];
                std::string request;
                // The blank line that ends the request headers may be split between two reads, so
                // the search covers all the text gathered so far.
                while (request.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t got = recv(c, buffer, sizeof buffer, 0);
                    if (got <= 0)
                        break;
                    request.append(buffer, size_t(got));
                }
                // If the client has already gone, MSG_NOSIGNAL turns the failure into an error
                // code instead of a signal that would end the process.
                send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
                close(c);
            }
        });
    }
    ~MebibyteServer()
    {
        // Shutting the listener down wakes the thread blocked in accept, which then fails and ends
        // the loop. Joining without this would wait forever.
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    const std::string& Url() const { return url_; }

private:
    int listener_;
    std::string url_, reply_;
    std::thread thread_;
};

void BM_HttpClientGet1MiB(benchmark::State& state)
{
    MebibyteServer server;
    // One client object serves all requests, but the server closes after each reply, so every pass
    // opens a new connection.
    CClientHTTP_CF client(CString("bench"));
    for (auto _ : state) {
        CData body;
        client.SendRequest(CString(server.Url().c_str()), body);
        benchmark::DoNotOptimize(body.GetSize());
    }
    state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_HttpClientGet1MiB)->Unit(benchmark::kMillisecond);

// Write callback that counts the bytes and keeps none. It must return the full size, as curl takes
// any other number for an error and aborts the transfer.
size_t Discard(char*, size_t size, size_t count, void* total)
{
    *static_cast<size_t*>(total) += size * count;
    return size * count;
}

void BM_CurlEasyGet1MiB(benchmark::State& state)
{
    MebibyteServer server;
    for (auto _ : state) {
        // A new handle for each request, so setting it up and cleaning it up are timed with the
        // transfer.
        CURL* e = curl_easy_init();
        size_t total = 0;
        curl_easy_setopt(e, CURLOPT_URL, server.Url().c_str());
        curl_easy_setopt(e, CURLOPT_PROXY, "");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Discard);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &total);
        curl_easy_perform(e);
        curl_easy_cleanup(e);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_CurlEasyGet1MiB)->Unit(benchmark::kMillisecond);

} // namespace
