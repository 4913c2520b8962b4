// Progress across a restart of the game, and a save killed in the middle of
// its write. A first boot of the play probe on a fresh home starts a new
// game, plays the hub (buying at its shop) into the hall and completes it, takes studs and saves
// through the game's own save page; the test ends it with SIGTERM, as a user
// ends the game. Each later boot on the same home loads the slot from the
// front end and prints what it holds; three of them change the game and save
// again with the slot's file held to a size (its first byte, the middle of
// its data, its last byte), and the test kills the boot with SIGKILL while
// the write waits there. The boot after each kill must find the first save
// whole.
#include "sample/SamplePlayRun_test.h"
#include "sample/SampleHubShop.h"
#include "sample/SampleRestartBoot_test.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace ry::test {
namespace {

namespace fs = std::filesystem;

constexpr size_t kHeaderBytes = 8232;

struct StoppedSave {
    long at = 0;
    PlayRun run;     // the boot: what it loaded, changed and where its save stopped
    int signal = 0;  // what ended it
    long tempSize = -1; // the temporary file as the kill found it
    Bytes after;     // the slot's file after the kill
};

struct RestartRuns {
    std::string failure; // why the runs could not be made
    PlayRun first;       // its exit status after SIGTERM
    fs::path file;       // the slot's file
    Bytes saved;         // as the first boot left it
    std::vector<StoppedSave> stops;
    PlayRun last;        // a plain load after the last kill
    StoppedSave over;    // a new game saved over the slot from the front end, killed in its write
    PlayRun afterOver;   // a plain load after that kill
};

// A boot that ends by itself, or by SIGTERM once the line has come.
const RestartRuns& Runs()
{
    static const RestartRuns runs = [] {
        RestartRuns r;
        static TempDir temp;
        const fs::path data = temp.path() / "data", home = temp.path() / "home";
        fs::create_directories(data);
        fs::create_directories(home);
        const std::string write = std::string(RY_SAMPLEDATA) + " '" + data.string() + "' > /dev/null 2>&1";
        if (std::system(write.c_str()) != 0) {
            r.failure = "the sample data writer failed: " + write;
            return r;
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            fs::remove_all(home);
            fs::create_directories(home);
            r.first = Boot(data, home, "first", "saw: restart slot ");
            if (!LeakCheckerFault(r.first))
                break;
        }
        const std::string slot = r.first.Saw("restart slot");
        const size_t file = slot.find(" file ");
        if (slot.rfind("0 error 0 file /", 0) != 0 || file == std::string::npos) {
            r.failure = "the first boot did not save into the first slot:\n" + r.first.output;
            return r;
        }
        r.file = slot.substr(file + 6);
        r.saved = ReadAll(r.file);
        if (r.saved.size() < kHeaderBytes + 16) {
            r.failure = "the slot's file is not a save: " + r.file.string();
            return r;
        }
        const long size = long(r.saved.size());
        for (const long at : {1L, long(kHeaderBytes) + (size - long(kHeaderBytes)) / 2, size - 1}) {
            StoppedSave s;
            s.at = at;
            Probe probe(data, home, "load", at);
            if (probe.ReadUntil("saw: save stopped at ")) {
                std::error_code ec;
                const auto temp = fs::file_size(r.file.string() + ".tmp", ec);
                s.tempSize = ec ? -1 : long(temp);
                probe.Signal(SIGKILL);
            }
            s.run.exitStatus = probe.End(&s.signal);
            s.run.output = probe.Output();
            s.after = ReadAll(r.file);
            r.stops.push_back(s);
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            r.last = Boot(data, home, "load", "");
            if (!LeakCheckerFault(r.last))
                break;
        }
        // The front end's new game into the used slot: the overwrite it confirms stops half-way.
        r.over.at = long(kHeaderBytes) + (size - long(kHeaderBytes)) / 2;
        {
            Probe probe(data, home, "over", r.over.at);
            if (probe.ReadUntil("saw: save stopped at "))
                probe.Signal(SIGKILL);
            r.over.run.exitStatus = probe.End(&r.over.signal);
            r.over.run.output = probe.Output();
            r.over.after = ReadAll(r.file);
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            r.afterOver = Boot(data, home, "load", "");
            if (!LeakCheckerFault(r.afterOver))
                break;
        }
        return r;
    }();
    return runs;
}

// A boot's progress line: the hall, the studs, the gold bricks, the shop's
// character and the completion.
struct Progress {
    bool hallDone = false;
    unsigned long long studs = 0;
    int goldBricks = -1;
    char bought[4] = {}, collection[4] = {};
    unsigned points = 0, maximum = 0;
};
bool ReadProgress(const std::string& line, Progress* p)
{
    const std::string done = "hall done ", notDone = "hall not done ";
    p->hallDone = line.rfind(done, 0) == 0;
    if (!p->hallDone && line.rfind(notDone, 0) != 0)
        return false;
    const std::string format =
        std::string("studs %llu gold bricks %d ") + sample::kHubShopCharacter + " bought %3s collection %3s completion %u of %u";
    return std::sscanf(line.c_str() + (p->hallDone ? done : notDone).size(), format.c_str(), &p->studs,
                       &p->goldBricks, p->bought, p->collection, &p->points, &p->maximum) == 6;
}
// The hub shop walk's lines: the studs and the completion, and the price
// where the line names the counter's item (0 where it does not).
struct ShopLine {
    unsigned price = 0;
    unsigned long long studs = 0;
    unsigned points = 0;
};
bool ReadShopLine(const std::string& line, ShopLine* s)
{
    const size_t price = line.find(" price "), studs = line.find(" studs "), completion = line.find(" completion ");
    if (price != std::string::npos && std::sscanf(line.c_str() + price, " price %u", &s->price) != 1)
        return false;
    return studs != std::string::npos && completion != std::string::npos &&
           std::sscanf(line.c_str() + studs, " studs %llu", &s->studs) == 1 &&
           std::sscanf(line.c_str() + completion, " completion %u", &s->points) == 1;
}

#define REQUIRE_RUNS(r)                                                                                                \
    const RestartRuns& r = Runs();                                                                                     \
    ASSERT_TRUE(r.failure.empty()) << r.failure

TEST(SampleRestart, ProgressSavedInPlaySurvivesTheEndOfTheGame)
{
    REQUIRE_RUNS(r);
    // The new game starts with nothing; its save holds real progress: the
    // hall done, the studs taken (the 30 awarded in the hub, less the shop's
    // price of 10, and the hall's goal coin of 10), the gold bricks given,
    // the character bought at the hub's shop, owned and in the collection,
    // and the completion they make.
    Progress started, saved;
    ASSERT_TRUE(ReadProgress(r.first.Saw("restart started"), &started)) << r.first.output;
    ASSERT_TRUE(ReadProgress(r.first.Saw("restart saved"), &saved)) << r.first.output;
    EXPECT_FALSE(started.hallDone);
    EXPECT_EQ(started.studs, 0u);
    EXPECT_EQ(started.goldBricks, 0);
    EXPECT_STREQ(started.bought, "no");
    EXPECT_STREQ(started.collection, "no");
    EXPECT_TRUE(saved.hallDone);
    EXPECT_EQ(saved.studs, 30u);
    EXPECT_EQ(saved.goldBricks, 2);
    EXPECT_STREQ(saved.bought, "yes") << r.first.output;
    EXPECT_STREQ(saved.collection, "yes");
    EXPECT_GT(saved.maximum, 0u);
    EXPECT_EQ(saved.maximum, started.maximum);
    EXPECT_GT(saved.points, started.points);
    // SIGTERM ends the game as a user ends it.
    EXPECT_EQ(r.first.exitStatus, 0) << r.first.output;
    ASSERT_FALSE(r.stops.empty());
    // The next boot loads the slot from the front end and plays on in the
    // hub with all of it; the hub's recount on entering gives the completion
    // the save had.
    const PlayRun& next = r.stops.front().run;
    EXPECT_EQ(next.Saw("restart loaded"), r.first.Saw("restart saved")) << next.output;
    EXPECT_EQ(next.Saw("restart level"), "hub slot 0") << next.output;
}

// The character bought at the hub's shop before the save is still bought
// after the restart: the loaded game has it owned and in the collection, its
// price still off the stud total and its share of the completion still
// counted, and the shop, opened on its counter, shows it as owned instead of
// for sale.
TEST(SampleRestart, ThePurchaseAtTheShopSurvivesTheEndOfTheGame)
{
    REQUIRE_RUNS(r);
    ASSERT_FALSE(r.stops.empty());
    // The first boot bought it through the hub shop walk: the price came off the studs.
    ShopLine open, bought, closed;
    ASSERT_TRUE(ReadShopLine(r.first.Saw("shop open"), &open)) << r.first.output;
    ASSERT_TRUE(ReadShopLine(r.first.Saw("shop bought"), &bought)) << r.first.output;
    ASSERT_TRUE(ReadShopLine(r.first.Saw("shop closed"), &closed)) << r.first.output;
    EXPECT_EQ(open.price, sample::kHubShopCharacterPrice);
    EXPECT_EQ(bought.studs, open.studs - open.price);
    Progress saved;
    ASSERT_TRUE(ReadProgress(r.first.Saw("restart saved"), &saved)) << r.first.output;
    EXPECT_GE(saved.points, closed.points) << "the save counts the purchase";

    for (const PlayRun* boot : {&r.stops.front().run, &r.last, &r.afterOver}) {
        Progress loaded;
        ASSERT_TRUE(ReadProgress(boot->Saw("restart loaded"), &loaded)) << boot->output;
        EXPECT_STREQ(loaded.bought, "yes") << boot->output;
        EXPECT_STREQ(loaded.collection, "yes") << boot->output;
        EXPECT_EQ(loaded.studs, saved.studs) << boot->output;
        EXPECT_EQ(loaded.points, saved.points) << boot->output;
        EXPECT_EQ(loaded.maximum, saved.maximum) << boot->output;
    }
    EXPECT_EQ(r.last.Saw("restart shop"), "counter Character Select item prowler owned") << r.last.output;
    EXPECT_EQ(r.afterOver.Saw("restart shop"), "counter Character Select item prowler owned") << r.afterOver.output;
}

TEST(SampleRestart, ASaveKilledInItsWriteLeavesThePreviousSaveWhole)
{
    REQUIRE_RUNS(r);
    const std::string saved = r.first.Saw("restart saved");
    ASSERT_EQ(r.stops.size(), 3u);
    for (size_t i = 0; i < r.stops.size(); ++i) {
        const StoppedSave& s = r.stops[i];
        SCOPED_TRACE("stopped at " + std::to_string(s.at));
        // The boot saved other values than the slot holds, and its write
        // stood at the stop, in the temporary file, when it was killed.
        EXPECT_EQ(s.run.Saw("restart loaded"), saved) << s.run.output;
        EXPECT_NE(s.run.Saw("restart changed"), saved) << s.run.output;
        EXPECT_EQ(s.run.Saw("save stopped at"), std::to_string(s.at)) << s.run.output;
        EXPECT_EQ(s.tempSize, s.at);
        EXPECT_EQ(s.signal, SIGKILL) << s.run.output;
        // The slot's file is the first save's, byte for byte, and the next boot loads it.
        EXPECT_TRUE(s.after == r.saved);
        const PlayRun& next = i + 1 < r.stops.size() ? r.stops[i + 1].run : r.last;
        EXPECT_EQ(next.Saw("restart loaded"), saved) << next.output;
        EXPECT_EQ(next.Saw("restart level"), "hub slot 0") << next.output;
    }
    EXPECT_EQ(r.last.Saw("restart over"), "done") << r.last.output;
    EXPECT_EQ(r.last.exitStatus, 0) << r.last.output;
}

// A new game from the front end, saved into the used slot after its
// overwrite question, is killed in its write: the old game is still the
// slot's, byte for byte, and the next boot loads it and plays on in the hub.
TEST(SampleRestart, ANewGameSavedOverTheUsedSlotAndKilledInItsWriteLeavesTheOldGameWhole)
{
    REQUIRE_RUNS(r);
    const StoppedSave& s = r.over;
    EXPECT_EQ(s.run.Saw("save stopped at"), std::to_string(s.at)) << s.run.output;
    EXPECT_EQ(s.signal, SIGKILL) << s.run.output;
    EXPECT_TRUE(s.after == r.saved) << "the slot's file holds " << s.after.size() << " bytes";
    EXPECT_EQ(r.afterOver.Saw("restart loaded"), r.first.Saw("restart saved")) << r.afterOver.output;
    EXPECT_EQ(r.afterOver.Saw("restart level"), "hub slot 0") << r.afterOver.output;
}

} // namespace
} // namespace ry::test
