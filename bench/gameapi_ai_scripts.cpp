// AI scripts: one frame of 500 script instances running a 10-state script
// with If blocks and cached right-hand expressions, beside the same
// conditions evaluated as direct calls in a loop; and loading a level's
// 64-script "ai.pak" (read, derived and bound), beside copying its bytes.

#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIScriptLoader.h"
#include "gameapi/ai/AIScriptRunner.h"

#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/RyDatTestSupport_test.h"
#include "ry2api/rycore/ryfile/rypakfile.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The script benchmark and its direct-call floor share this count, and both counters scale by it,
// so their per-instance times can be compared.
constexpr int kInstances = 500;
constexpr int kStates = 10;

// Ten states; each restarts the timer, runs an If block over it and leaves
// for the next state once the timer passes a cached threshold.
std::string TenStateScript()
{
    // The modulo closes the ring: index 0 and index 10 both give "Base", so the goto in S9 leads
    // back to the first state.
    auto stateName = [](int i) { return i % kStates == 0 ? std::string("Base") : std::string("S") += std::to_string(i); };
    std::string s = "PARAM 0 Speed 2\n";
    for (int i = 0; i < kStates; ++i) {
        s += "STATE ";
        s += stateName(i);
        s += "\n{\n CONDITIONS\n {\n  IF Timer > Speed*Rand+";
        // The constant part of the threshold cycles through 1, 2 and 3. BM_AIConditionsDirect
        // repeats the cycle in its thresholds, without the random part.
        s += std::to_string(i % 3 + 1);
        s += " goto ";
        s += stateName(i + 1);
        s += "\n";
        s += "  IF Random < 0.0001 goto Base\n }\n ACTIONS\n {\n";
        s += "  ResetTimer\n";
        s += "  If Timer < 0.5\n  SetParam Speed inc=0.001\n  Else\n  SetParam Speed dec=0.001\n  EndIf\n";
        s += "  Idle 100\n }\n}\n";
    }
    return s;
}


// The tables are global and the benchmark library may call a benchmark function several times, so
// they are emptied before being filled again. Callers run this before they load scripts or look up
// conditions.
void Tables()
{
    RyMemInit();
    AIScript_ResetTables();
    AIScript_RegisterActionTable(gAIDefaultActionTable);
    AIScript_RegisterConditionTable(gAIDefaultConditionTable);
}

// The script read through the loader from a pack in memory.
AILevelData* LoadFromImage(std::string& image)
{
    // Dividing by 8 and adding 1 leaves room for the tail: 17 bytes take 3 words, or 24 bytes. The
    // copy gives the pack 8-byte alignment, which a string's buffer does not promise, and keeps
    // the caller's image unchanged for the next load. The buffer dies on return, so the pack is
    // released before that.
    std::vector<uint64_t> aligned(image.size() / 8 + 1);
    std::memcpy(aligned.data(), image.data(), image.size());
    RYPAKFILE* pak = RyPakLoadStaticImage(reinterpret_cast<uint8_t*>(aligned.data()), int64_t(image.size()), nullptr, 0);
    auto* data = new AILevelData();
    AIScripts_ReadList(pak ? &pak : nullptr, "bench", data);
    AIScript_BindAll(data);
    if (pak)
        RyPakRelease(&pak);
    return data;
}

void BM_AIScriptUpdate(benchmark::State& state)
{
    Tables();
    std::string image = ry::test::PakBytes({{"script.txt", "walker\n"}, {"walker.scp", TenStateScript()}});
    AILevelData* data = LoadFromImage(image);
    // The list file names one script, so the first entry is "walker".
    AIScript* script = data->scripts.first;
    std::vector<AIScriptInstance> instances(kInstances);
    for (AIScriptInstance& i : instances)
        AIScript_Assign(data, &i, &i, nullptr, nullptr, nullptr, 0, script, nullptr);
    AISystem system{};
    system.levelData = data;
    for (auto _ : state)
        for (AIScriptInstance& i : instances)
            AIScript_Update(&system, nullptr, nullptr, &i, 1.0f / 30.0f, 1);
    // kIsRate divides the count by the run time and kInvert flips the quotient: 100 iterations in
    // 10 ms are 50,000 updates, or 200 ns each.
    state.counters["us_per_instance"] =
        benchmark::Counter(double(state.iterations()) * kInstances, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    AILevelData_Free(data);
    AIScript_ResetTables();
}
BENCHMARK(BM_AIScriptUpdate)->Unit(benchmark::kMicrosecond);

// The floor: the same two condition handlers and comparisons called directly.
void BM_AIConditionsDirect(benchmark::State& state)
{
    Tables();
    // Both handlers are looked up once here, so the timed loop holds only the calls through the
    // pointers and no search by name.
    const AIConditionEntry* timer = AIScript_FindCondition("Timer");
    const AIConditionEntry* random = AIScript_FindCondition("Random");
    std::vector<AIScriptInstance> instances(kInstances);
    float thresholds[kInstances];
    for (int k = 0; k < kInstances; ++k)
        thresholds[k] = 1.0f + float(k % 3);
    int fired = 0;
    for (auto _ : state)
        for (int k = 0; k < kInstances; ++k) {
            AIScriptInstance& i = instances[size_t(k)];
            i.stateTimer += 1.0f / 30.0f;
            const bool next = timer->evaluate(nullptr, &i, nullptr, nullptr, 0) > thresholds[k];
            fired += next;
            fired += random->evaluate(nullptr, &i, nullptr, nullptr, 0) < 0.0001f;
            if (next) {
                i.stateTimer = 0.0f;
                // The timer has just been zeroed, so the first arm is taken; the script likewise
                // puts ResetTimer before its If.
                i.params[0] += i.stateTimer < 0.5f ? 0.001f : -0.001f;
            }
        }
    benchmark::DoNotOptimize(fired);
    state.counters["us_per_instance"] =
        benchmark::Counter(double(state.iterations()) * kInstances, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    AIScript_ResetTables();
}
BENCHMARK(BM_AIConditionsDirect)->Unit(benchmark::kMicrosecond);

std::string SixtyFourScriptPak()
{
    std::vector<std::pair<std::string, std::string>> files;
    std::string list;
    const std::string body = TenStateScript();
    for (int i = 0; i < 64; ++i) {
        std::string name = "s";
        name += std::to_string(i);
        list += name;
        list += "\n";
        // Every other script derives from its neighbour and names a reference.
        std::string text = body;
        // Odd scripts derive from the even one before them, which carries the full body: s1 from
        // s0, s63 from s62. Chains are therefore one step long, and a parent stands earlier in the
        // list than its child.
        if (i & 1) {
            text = "DERIVEFROMSCRIPT\n{\n Script=s";
            text += std::to_string(i - 1);
            text += "\n Source=Level\n}\nREFERENCESCRIPT\n{\n Script=s0\n}\nSTATE Base\n{\n}\n";
        }
        files.push_back({name + ".scp", text});
    }
    files.insert(files.begin(), {"script.txt", list});
    return ry::test::PakBytes(files);
}

void BM_AILevelPakLoad(benchmark::State& state)
{
    Tables();
    std::string image = SixtyFourScriptPak();
    for (auto _ : state) {
        // The time covers the aligned copy inside LoadFromImage and the free below as well as
        // reading and binding.
        AILevelData* data = LoadFromImage(image);
        benchmark::DoNotOptimize(data->scripts.last);
        AILevelData_Free(data);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
    AIScript_ResetTables();
}
BENCHMARK(BM_AILevelPakLoad)->Unit(benchmark::kMillisecond);

void BM_AILevelPakMemcpy(benchmark::State& state)
{
    std::string image = SixtyFourScriptPak();
    std::vector<char> copy(image.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), image.data(), image.size());
        benchmark::DoNotOptimize(copy.data());
        // ClobberMemory makes the compiler assume the copied bytes may be read, so it cannot drop
        // the memcpy as a dead store.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_AILevelPakMemcpy)->Unit(benchmark::kMillisecond);

} // namespace
