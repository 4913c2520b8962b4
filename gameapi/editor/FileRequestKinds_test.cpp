// The engine's scene, character-scene and physics-block requests over real
// files and their real loaders: what a missing or malformed file gives.
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/rypakfile.h"
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Counts batch completions; the requests below share one instance, so a correct run leaves it at
// 1.
class Done : public RyFileNotifier {
public:
    void OnAllDone() override { ++allDone; }
    int allDone = 0;
};

// A version-0 pak of one entry.
std::string OneEntryPak(const std::string& name, const std::string& data)
{
    // Room for the 12-byte header and one entry record comes first, then the name with its
    // terminator, then the data. Offsets are taken from the string's size as it grows: an 8-letter
    // name puts the data 9 bytes after the name's start.
    std::string s(12 + RY_PAK_ENTRY_SIZE, '\0');
    auto put = [&s](size_t at, uint32_t v) {
        // Writes the value low byte first, by index and not by pointer, so it stays correct after
        // the string reallocates.
        for (int i = 0; i < 4; ++i)
            s[at + size_t(i)] = char(v >> (8 * i));
    };
    put(12, uint32_t(s.size()));
    s += name;
    s.push_back('\0');
    put(16, uint32_t(s.size()));
    put(20, uint32_t(data.size()));
    s += data;
    put(0, 0x12345678u);
    put(4, 1);
    // The total size is written last, once the data has been appended.
    put(8, uint32_t(s.size()));
    return s;
}

TEST(FileRequestKinds, MissingAndMalformedFilesFailThroughTheRealLoaders)
{
    ry::test::FileLayerRoot root;
    // The pak itself is well formed and only the entry's content is junk, so the failure must come
    // from the loader that parses it.
    root.Write("chars\\set_pc.pak", OneEntryPak("hero.kne", std::string(40, '\x7f')));
    root.Write("levels\\junk_ruv.gsc", std::string(64, 'j'));
    std::vector<uint8_t> arena(1 << 16);
    // All six requests share these two arena pointers by address.
    uint8_t* cursor = arena.data();
    uint8_t* end = arena.data() + arena.size();
    Done target;
    std::unique_ptr<RyFileRequest> requests[] = {
        std::make_unique<RyGSceneFileRequest>("levels\\missing.gsc", &cursor, &end, &target),
        std::make_unique<RyGSceneFileRequest>("levels\\junk_ruv.gsc", &cursor, &end, &target),
        std::make_unique<RyGHGFileRequest>("chars\\hero.ghg", &cursor, &end, &target),
        std::make_unique<RyGHGFileRequest>("chars\\set_pc.pak", "hero.kne", &cursor, &end, &target),
        std::make_unique<KineBlockFileRequest>("chars\\hero", &cursor, &end, &target),
        std::make_unique<KineBlockFileRequest>("chars\\set_pc.pak", "hero.kne", &cursor, &end, &target),
    };
    for (auto& r : requests)
        RyFileRequestSubmit(r.get());
    RyPakStreamReset();
    for (auto& r : requests) {
        SCOPED_TRACE(r->inPak ? r->entryName : r->path);
        EXPECT_EQ(r->state, RY_REQUEST_FAILED);
        EXPECT_EQ(RyFileRequest_Result(r.get()), nullptr);
    }
    // Six failures still complete the batch exactly once and leave nothing outstanding.
    EXPECT_EQ(target.allDone, 1);
    EXPECT_EQ(target.m_outstanding, 0);
}

} // namespace
