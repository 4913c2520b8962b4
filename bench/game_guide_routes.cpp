// The guide's route planning (a search from every door of the current level)
// over a generated area of 40 rooms, 6 doors each, beside
// Boost Graph's breadth-first search over the same door graph; and the fight
// groups' frame with 32 groups over 150 characters beside one plain pass over
// the character array counting group members.
#include "game/characters/CharacterPool.h"
#include "game/levels/AreaTable.h"
#include "game/levels/FightGroups.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelTable.h"
#include "ry2api/rycore/ryparse.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/breadth_first_search.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRooms = 40;
constexpr int kGoalRoom = kRooms - 1;

std::string RoomName(int i) { return "Room" + std::to_string(i); }

// A hub laid out as corridors branching from the entrance: room i opens to
// room (i - 1) / 2 and to its two branches; every fifth room also has a side
// door to the room five further on, so routes have alternatives. Closets
// without a destination fill each room to six doors; the goal is in the last.
std::vector<int> Neighbours(int i)
{
    std::vector<int> n;
    if (i > 0)
        n.push_back((i - 1) / 2);
    for (int c : {2 * i + 1, 2 * i + 2})
        if (c < kRooms)
            n.push_back(c);
    if (i % 5 == 0 && i + 5 < kRooms)
        n.push_back(i + 5);
    if (i % 5 == 0 && i >= 5 && (i - 5) % 5 == 0)
        n.push_back(i - 5);
    return n;
}

std::string DoorWebText()
{
    std::string text;
    for (int i = 0; i < kRooms; ++i) {
        text += "Level:" + RoomName(i);
        int doors = 0;
        for (int j : Neighbours(i)) {
            const int a = i < j ? i : j, b = i < j ? j : i;
            text += " Door:d" + std::to_string(a) + "_" + std::to_string(b) + " Dest:" + RoomName(j);
            ++doors;
        }
        if (i == kGoalRoom)
            text += " Door:goal Dest:65535", ++doors;
        for (int k = 0; doors < 6; ++k, ++doors)
            text += " Door:closet" + std::to_string(i) + "_" + std::to_string(k) + " Dest:65535";
        text += "\n";
    }
    return text;
}

struct Hub {
    std::vector<LevelRecord> levels = std::vector<LevelRecord>(kRooms);
    AreaRecord area;
    WorldInfo world;
    GuideManager guide;
    Hub()
    {
        for (int i = 0; i < kRooms; ++i) {
            std::snprintf(levels[size_t(i)].name, sizeof levels[size_t(i)].name, "%s", RoomName(i).c_str());
            levels[size_t(i)].index = int16_t(i);
            levels[size_t(i)].positionInArea = uint8_t(i);
            levels[size_t(i)].areaIndex = 0;
            area.levels[i] = int16_t(i);
        }
        area.levelCount = kRooms;
        gLevels = levels.data();
        gLevelCount = kRooms;
        world.area = &area;
        world.level = &levels[0];
        std::string text = DoorWebText();
        RyParser* parser = RyParOpenMem("doorweb.txt", text.data(), uint32_t(text.size()));
        guide.ReadDoorWeb(parser, &levels[0]);
        RyParClose(parser);
        guide.LinkDoors(&world);
    }
};

Hub& TheHub()
{
    static Hub hub;
    gLevels = hub.levels.data();
    gLevelCount = kRooms;
    return hub;
}

void BM_GuidePlanRoute(benchmark::State& state)
{
    Hub& hub = TheHub();
    DoorWebRoute route;
    for (auto _ : state) {
        const bool found = hub.guide.PlanRoute(&hub.world, "goal", &route);
        benchmark::DoNotOptimize(found);
    }
    state.counters["doors"] = route.count;
}
BENCHMARK(BM_GuidePlanRoute);

// The same doors as vertices; a door leads to every door of its destination
// room. One extra vertex stands before the doors of the first room.
void BM_BoostBfsRoute(benchmark::State& state)
{
    Hub& hub = TheHub();
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;
    std::vector<const DoorWebDoor*> doors;
    std::vector<int> firstOfRoom(kRooms + 1, 0);
    for (int i = 0; i < kRooms; ++i) {
        firstOfRoom[size_t(i)] = int(doors.size());
        for (const auto& d : hub.guide.Doors(i))
            doors.push_back(d.get());
    }
    firstOfRoom[kRooms] = int(doors.size());
    const int source = int(doors.size());
    Graph g(doors.size() + 1);
    int goal = -1;
    for (size_t v = 0; v < doors.size(); ++v) {
        if (std::strcmp(doors[v]->name, "goal") == 0)
            goal = int(v);
        const int to = doors[v]->destination;
        if (to >= 0 && to < kRooms)
            for (int e = firstOfRoom[size_t(to)]; e < firstOfRoom[size_t(to) + 1]; ++e)
                boost::add_edge(v, size_t(e), g);
    }
    for (int e = firstOfRoom[0]; e < firstOfRoom[1]; ++e)
        boost::add_edge(size_t(source), size_t(e), g);
    std::vector<int> distance(doors.size() + 1);
    for (auto _ : state) {
        std::fill(distance.begin(), distance.end(), 0);
        boost::breadth_first_search(
            g, size_t(source),
            boost::visitor(boost::make_bfs_visitor(boost::record_distances(distance.data(), boost::on_tree_edge()))));
        benchmark::DoNotOptimize(distance[size_t(goal)]);
    }
    state.counters["doors"] = distance[size_t(goal)];
}
BENCHMARK(BM_BoostBfsRoute);

constexpr int kCharacters = 150;

struct Fight {
    std::unique_ptr<CharacterInstance[]> characters = std::make_unique<CharacterInstance[]>(kCharacters);
    FightGroupManager manager;
    LevelRecord level;
    WorldInfo world;
    Fight()
    {
        for (int i = 0; i < kCharacters; ++i) {
            characters[size_t(i)].stateFlags = kCharInUse | kCharActive;
            characters[size_t(i)].ai.spawnGroup = uint8_t(i % kFightGroupCount + 1);
        }
        world.level = &level;
        world.areaIndex = 0;
        for (int i = 0; i < kFightGroupCount; ++i) {
            FightGroup& g = manager.groups[i];
            g.flags = kFightGroupUsed | kFightGroupActive | kFightGroupWasActive | kFightGroupDefined;
            g.number = uint8_t(i);
            g.state = 2;
            g.maxActive = 8;
            g.area = 0;
        }
    }
};

// The fight stands in for the world and the character pool while the benchmark runs.
struct Install {
    explicit Install(Fight& f)
    {
        gCurrentWorld = &f.world;
        gCharacterInstances = f.characters.get();
        gCharacterCount = kCharacters;
    }
    ~Install()
    {
        gCurrentWorld = keptWorld;
        gCharacterInstances = keptInstances;
        gCharacterCount = keptCount;
    }
    WorldInfo* keptWorld = gCurrentWorld;
    CharacterInstance* keptInstances = gCharacterInstances;
    int32_t keptCount = gCharacterCount;
};

void BM_FightGroupsFrame(benchmark::State& state)
{
    static Fight f;
    const Install installed(f);
    for (auto _ : state) {
        FightGroupManager_Update(&f.manager);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FightGroupsFrame);

// The floor: one pass counting each group's members.
void BM_CountGroupMembers(benchmark::State& state)
{
    static Fight f;
    const Install installed(f);
    int32_t counts[kFightGroupCount + 1];
    for (auto _ : state) {
        std::memset(counts, 0, sizeof counts);
        for (int i = 0; i < gCharacterCount; ++i) {
            const CharacterInstance& c = gCharacterInstances[i];
            if ((c.stateFlags & kCharActive) && !(c.stateFlags >> 24) && c.ai.spawnGroup <= kFightGroupCount)
                ++counts[c.ai.spawnGroup];
        }
        benchmark::DoNotOptimize(counts);
    }
}
BENCHMARK(BM_CountGroupMembers);

} // namespace
