// AI script condition lines: the condition-block reader beside the engine's
// text parser reading the same lines without handling them.

#include "gameapi/ai/AIScript.h"

#include "gameapi/ai/AIRegistration.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The five templates below are cycled with i % 5, so each of them appears 200 times in the text.
constexpr int kLines = 1000;

std::string ConditionText()
{
    static const char* const kLinesOf[] = {
        "IF Timer > 1.5 and\n",
        "IF PlayerIs Hero = 1 goto Chase\n",
        "IF Random <= param1 return\n",
        "IF OpponentRange < 2*(3+1) goto Attack KeepBlockedMessages\n",
        "IF StuckTime >= LIMIT\n",
    };
    std::string text;
    for (int i = 0; i < kLines; ++i)
        text += kLinesOf[i % 5];
    // One closing brace follows the thousand lines. Both benchmarks read it, but kLines does not
    // count it.
    return text + "}\n";
}

void BM_AIConditionLines(benchmark::State& state)
{
    RyMemInit();
    std::string text = ConditionText();
    // Gives the name LIMIT in the fifth template a value, so that line compares against a named
    // constant and not a literal.
    static const AIScriptConstant constants[] = {{"LIMIT", 3}};
    AIScript script{};
    for (auto _ : state) {
        AIConditionList list{};
        // The parser state is a global, so each pass resets it first and then fills in the script,
        // an empty condition list and the constants before the text is opened.
        AIScript_ResetParser();
        gAIScriptParser.script = &script;
        gAIScriptParser.conditions = &list;
        gAIScriptParser.constants = constants;
        gAIScriptParser.constantCount = 1;
        RyParser* p = RyParOpenMem("bench", text.data(), uint32_t(text.size()));
        AIScript_ParseConditionBlock(p);
        RyParCloseFile(p);
        benchmark::DoNotOptimize(list.last);
        // The list is freed inside the timed loop, so the figure covers building the conditions
        // and releasing them.
        AIScript_FreeConditions(&list);
    }
    // The global was handed the address of script, a local, so it is reset before that goes out of
    // scope.
    AIScript_ResetParser();
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_AIConditionLines)->Unit(benchmark::kMicrosecond);

void BM_AIConditionLinesParserOnly(benchmark::State& state)
{
    std::string text = ConditionText();
    char word[RY_PAR_BUFFER_BYTES];
    for (auto _ : state) {
        RyParser* p = RyParOpenMem("bench", text.data(), uint32_t(text.size()));
        int32_t words = 0;
        while (RyParNextLine(p))
            while (RyParNextWord(p)) {
                // Each word's text is copied out, overwriting the last one, so the baseline pays
                // for extracting words as well as for finding them.
                RyParWordText(p, word, sizeof word);
                ++words;
            }
        RyParCloseFile(p);
        benchmark::DoNotOptimize(words);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_AIConditionLinesParserOnly)->Unit(benchmark::kMicrosecond);

} // namespace
