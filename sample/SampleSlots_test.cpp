// Damaged and newer save slots as the player meets them on the front end's
// pages. A first boot of the play probe saves the game into the four slots of
// a fresh home; the test then spoils three of them: the first cut short, the
// second with a wrong check word, the third of a later header version; the
// fourth stays good and holds a game further on (the hall done). A second
// boot goes through the load page, the save page over the first slot
// (answered no) and loads the fourth; a third saves over the first with yes.
#include "platform/foundation/system/ChildRun_test.h"
#include "sample/SamplePlayRun_test.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace ry::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

constexpr int kSlots = 4;
constexpr size_t kHeaderBytes = 8232;

Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

uint32_t Load32(const Bytes& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

struct SlotRuns {
    std::string failure; // why the runs could not be made
    PlayRun write, play, overwrite;
    fs::path files[kSlots];
    Bytes spoiled[kSlots];   // as the test left them before the second boot
    Bytes afterPlay[kSlots]; // after the second boot
    Bytes afterYes[kSlots];  // after the third
};

PlayRun Boot(const fs::path& data, const fs::path& home, const char* mode, const std::function<void()>& reset)
{
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY HOME='" + home.string() + "' XDG_CONFIG_HOME='" +
                                (home / "config").string() + "' XDG_DATA_HOME='" + (home / "data").string() +
                                "' RY_DATA_ROOT='" + data.string() + "' RY_PROBE_SLOTS=" + mode +
                                " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 1800 '" RY_SAMPLE_PLAY_PROBE
                                "' 2>&1";
    const ChildRun child = RunChildPastLeakCheckerFaults(command, reset);
    PlayRun run;
    run.exitStatus = child.exitStatus;
    run.output = child.output;
    return run;
}

// The item file of each slot as the first boot names it ("wrote slot <n> ... file <path>").
bool SlotFiles(const PlayRun& run, fs::path* files)
{
    std::istringstream lines(run.output);
    int found = 0;
    for (std::string line; std::getline(lines, line);) {
        int slot = -1;
        const size_t file = line.find(" file ");
        if (line.rfind("saw: wrote slot ", 0) == 0 && std::sscanf(line.c_str(), "saw: wrote slot %d", &slot) == 1 &&
            slot >= 0 && slot < kSlots && file != std::string::npos) {
            files[slot] = line.substr(file + 6);
            ++found;
        }
    }
    return found == kSlots;
}

const SlotRuns& Runs()
{
    static const SlotRuns runs = [] {
        SlotRuns r;
        static TempDir temp;
        const fs::path data = temp.path() / "data", home = temp.path() / "home";
        fs::create_directories(data);
        fs::create_directories(home);
        const std::string write = std::string(RY_SAMPLEDATA) + " '" + data.string() + "' > /dev/null 2>&1";
        if (std::system(write.c_str()) != 0) {
            r.failure = "the sample data writer failed: " + write;
            return r;
        }
        r.write = Boot(data, home, "write", [&] {
            fs::remove_all(home);
            fs::create_directories(home);
        });
        if (!SlotFiles(r.write, r.files)) {
            r.failure = "the first boot did not save four slots:\n" + r.write.output;
            return r;
        }
        Bytes good[kSlots];
        for (int s = 0; s < kSlots; ++s) {
            good[s] = ReadAll(r.files[s]);
            if (good[s].size() <= kHeaderBytes + 12 || Load32(good[s], 20) != 0) {
                r.failure = "slot " + std::to_string(s) + " is not a plain item file: " + r.files[s].string();
                return r;
            }
        }
        // Cut short in the middle of its data, as a write that never ended leaves it.
        r.spoiled[0] = Bytes(good[0].begin(), good[0].begin() + std::ptrdiff_t(kHeaderBytes + good[0].size()) / 2);
        r.spoiled[1] = good[1];
        r.spoiled[1][kHeaderBytes + 4] ^= 0x10; // the slot value's check word
        r.spoiled[2] = good[2];
        r.spoiled[2][4] = 2; // header version 2
        r.spoiled[3] = good[3];
        const auto spoil = [&] {
            for (int s = 0; s < kSlots; ++s)
                WriteAll(r.files[s], r.spoiled[s]);
        };
        spoil();
        r.play = Boot(data, home, "play", spoil);
        for (int s = 0; s < kSlots; ++s)
            r.afterPlay[s] = ReadAll(r.files[s]);
        spoil();
        r.overwrite = Boot(data, home, "overwrite", spoil);
        for (int s = 0; s < kSlots; ++s)
            r.afterYes[s] = ReadAll(r.files[s]);
        return r;
    }();
    return runs;
}

// Splits "a | b | c" into its parts.
std::vector<std::string> Rows(const std::string& text)
{
    std::vector<std::string> rows;
    size_t start = 0;
    for (size_t bar; (bar = text.find(" | ", start)) != std::string::npos; start = bar + 3)
        rows.push_back(text.substr(start, bar - start));
    rows.push_back(text.substr(start));
    return rows;
}

// "<n> pixels from ... cover <level>": the shot's drawn pixels, -1 when the
// screen was still covered by a fade (or the line is missing).
int DrawnPixels(const std::string& shot)
{
    int count = -1;
    float cover = 1.0f;
    const size_t at = shot.find(" cover ");
    if (std::sscanf(shot.c_str(), "%d pixels", &count) != 1 || at == std::string::npos ||
        std::sscanf(shot.c_str() + at, " cover %f", &cover) != 1 || cover != 0.0f)
        return -1;
    return count;
}

struct ShotRow {
    unsigned title = 0; // the width of the slot's title
    int beside = 0;     // the dark pixels of the text right of it, and their left and right edges
    unsigned left = 0, right = 0;
};

std::vector<ShotRow> ShotRows(const std::string& text)
{
    std::vector<ShotRow> rows;
    for (const std::string& one : Rows(text)) {
        ShotRow r;
        if (std::sscanf(one.c_str(), "title %u beside %d %u %u", &r.title, &r.beside, &r.left, &r.right) == 4)
            rows.push_back(r);
    }
    return rows;
}

// The test's runs, or a failure that says why there are none.
#define REQUIRE_RUNS(r)                                                                                                \
    const SlotRuns& r = Runs();                                                                                        \
    ASSERT_TRUE(r.failure.empty()) << r.failure

TEST(SampleSlots, TheLoadPageShowsTheThreeSpoiledSlotsDamagedAndTheGoodOneLoadable)
{
    REQUIRE_RUNS(r);
    const std::vector<std::string> rows = Rows(r.play.Saw("load list"));
    ASSERT_EQ(rows.size(), size_t(kSlots)) << r.play.output;
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(rows[s], "Slot " + std::to_string(s + 1) + " / Damaged") << r.play.output;
    // The good slot: its title with its progress, and the date it was saved.
    EXPECT_EQ(rows[3].rfind("Slot 4 - Progress / ", 0), 0u) << rows[3];
    EXPECT_EQ(std::count(rows[3].begin(), rows[3].end(), '/'), 3) << rows[3];
    EXPECT_NE(rows[3].find(':'), std::string::npos) << rows[3];
    // The cursor starts on the last slot saved that still loads.
    EXPECT_EQ(r.play.Saw("load cursor"), "3") << r.play.output;

    // What the window shows: the page uncovered, and four rows, the three
    // damaged ones alike (a short title and the same word beside it), the
    // good one with a longer title and a longer text (its date) beside it.
    EXPECT_GT(DrawnPixels(r.play.Saw("load page shot")), 100000) << r.play.output;
    const std::vector<ShotRow> shot = ShotRows(r.play.Saw("load page rows"));
    ASSERT_EQ(shot.size(), size_t(kSlots)) << r.play.output;
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        EXPECT_GT(shot[s].beside, 200);
        EXPECT_NEAR(double(shot[s].title), double(shot[0].title), 3.0);
        EXPECT_NEAR(double(shot[s].left), double(shot[0].left), 2.0);
        EXPECT_NEAR(double(shot[s].right), double(shot[0].right), 2.0);
        EXPECT_NEAR(double(shot[s].beside), double(shot[0].beside), double(shot[0].beside) / 20);
    }
    EXPECT_GT(shot[3].title, shot[0].title + 100);
    EXPECT_GT(shot[3].right - shot[3].left, shot[0].right - shot[0].left + 40);
}

TEST(SampleSlots, ChoosingADamagedSlotToLoadDoesNothing)
{
    REQUIRE_RUNS(r);
    std::istringstream lines(r.play.output);
    std::vector<std::string> chosen;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("saw: chose damaged ", 0) == 0)
            chosen.push_back(line.substr(19));
    ASSERT_EQ(chosen.size(), 3u) << r.play.output;
    // The list stays, with no slot made current, and nothing is read.
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(chosen[s], std::to_string(s) + " page 23 current -1 operation 4 busy 0");
    // Not a byte of the slots is touched by the boot that met them.
    for (int s = 0; s < kSlots; ++s) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(r.afterPlay[s] == r.spoiled[s]);
    }
}

TEST(SampleSlots, LoadingTheGoodSlotPlaysItsGame)
{
    REQUIRE_RUNS(r);
    EXPECT_EQ(r.play.Saw("hall at start"), "not done") << r.play.output;
    EXPECT_EQ(r.play.Saw("load question"), "Load this game? cursor yes") << r.play.output;
    // Only the good slot was saved with the hall done.
    EXPECT_EQ(r.play.Saw("loaded"), "level sample hall done slot 3 first file unchanged") << r.play.output;
    EXPECT_EQ(r.play.Saw("slots over"), "done") << r.play.output;
    EXPECT_EQ(r.play.exitStatus, 0) << r.play.output;
}

TEST(SampleSlots, SavingOverADamagedSlotAsksFirstAndKeepsTheFileUntilYes)
{
    REQUIRE_RUNS(r);
    const std::vector<std::string> rows = Rows(r.play.Saw("save list"));
    ASSERT_EQ(rows.size(), size_t(kSlots)) << r.play.output;
    EXPECT_EQ(rows[0], "Slot 1 / Damaged");
    // Choosing the damaged first slot asks, the cursor on no, the file as it was.
    EXPECT_EQ(r.play.Saw("overwrite question"), "Save over this game? cursor no current 0 file unchanged")
        << r.play.output;
    // In the window: the question's page, the chosen bar (white) under the second entry, no.
    EXPECT_GT(DrawnPixels(r.play.Saw("question shot")), 100000) << r.play.output;
    int yesTop = -1, yesBottom = -1, noTop = -1, noBottom = -1;
    EXPECT_EQ(std::sscanf(r.play.Saw("question bars").c_str(), "other %d-%d white %d-%d", &yesTop, &yesBottom, &noTop,
                          &noBottom),
              4)
        << r.play.output;
    EXPECT_GT(noTop, yesBottom);
    EXPECT_EQ(r.play.Saw("after no"), "page 23 current -1 file unchanged") << r.play.output;

    // The next boot moves to yes: the file stays until it is pressed, then
    // holds a game that loads.
    EXPECT_EQ(r.overwrite.Saw("before yes"), "Save over this game? cursor yes file unchanged") << r.overwrite.output;
    EXPECT_EQ(r.overwrite.Saw("after yes"), "page 28 file changed slot valid error 0") << r.overwrite.output;
    EXPECT_TRUE(r.afterYes[0] != r.spoiled[0]);
    for (int s = 1; s < kSlots; ++s) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(r.afterYes[s] == r.spoiled[s]);
    }
}

} // namespace
} // namespace ry::test
