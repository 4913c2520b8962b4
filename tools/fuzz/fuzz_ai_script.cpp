// AI script text: condition blocks, condition macros, script references,
// parameters and platform sections over arbitrary text, every record freed
// afterwards; then the configuration files' platform sections.
#include "gameapi/ai/AIScript.h"
#include "gameapi/framework/ConfigPlatform.h"

#include "gameapi/ai/AIRegistration.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Feeds one input to two command tables in turn: kScript, with the parser's global state pointed
// at records on the stack, then kConfig once that state has been reset. Macros gather on the local
// script and references on a local list, while CONDITIONS blocks go to gState, so each of these
// has to be walked and freed before the next input.
AIConditionList gState;

void Conditions(RyParser* p)
{
    gAIScriptParser.conditions = &gState;
    AIScript_ParseConditionBlock(p);
}

void Value(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    // The parsed numbers are dropped; the loop only puts each word through the value parser.
    while (RyParNextWord(p)) {
        RyParWordText(p, word, sizeof word);
        float f;
        int32_t n;
        AIScript_ParseValue(word, &f, &n);
    }
}

const RyParCommand kScript[] = {
    {"CONDITIONMACRO", AIScript_ConditionMacroCommand},
    {"REFERENCESCRIPT", AIScript_ReferenceScriptCommand},
    {"PARAM", AIScript_ParamCommand},
    {"CONDITIONS", Conditions},
    {"VALUE", Value},
    {nullptr, nullptr},
};

const RyParCommand kConfig[] = {
    {"IfPlatform", Config_IfPlatformCommand},
    {"VALUE", Value},
    {nullptr, nullptr},
};

void Free(void* p)
{
    if (p)
        RyMemFree(0, p);
}

void Run(std::vector<uint8_t> text, const RyParCommand* table)
{
    RyParser* p = RyParOpenMem("fuzz", text.data(), static_cast<uint32_t>(text.size()));
    if (!p)
        return;
    RyParRunCommands(p, table);
    RyParCloseFile(p);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    static const AIScriptConstant constants[] = {{"ONE", 1}, {"param7", 7}};
    AIScript script{};
    AIScriptInstance instance{};
    instance.script = &script;
    AIScriptReferenceList references{};
    gState = {};
    AIScript_ResetParser();
    gAIScriptParser.script = &script;
    gAIScriptParser.references = &references;
    gAIScriptParser.constants = constants;
    // Must match the rows of the constants table, which has no terminating row.
    gAIScriptParser.constantCount = 2;
    gAIScriptParser.instance = &instance;
    // The length's low bit picks the setting without spending an input byte: 101 bytes give 1, 100
    // bytes give 0.
    gAIScriptParser.highDetail = size & 1;

    // Run takes its text by value, so each pass parses a fresh copy and nothing the first parse
    // writes into its buffer reaches the second.
    const std::vector<uint8_t> text(data, data + size);
    Run(text, kScript);

    AIScript_FreeConditions(&gState);
    for (AIConditionMacro* m = script.macros.first; m;) {
        // The link is read first because the record holding it is freed below.
        AIConditionMacro* next = m->next;
        AIScript_FreeConditions(&m->conditions);
        Free(m->name);
        Free(m);
        m = next;
    }
    for (AIScriptReference* r = references.first; r;) {
        AIScriptReference* next = r->next;
        AIScript_FreeConditions(&r->conditions);
        Free(r->script);
        Free(r->returnState);
        Free(r);
        r = next;
    }
    for (AIScriptParam& param : script.params)
        Free(param.name);
    // The parser's globals were pointed at locals of this call, so they are reset before the
    // second pass and the return.
    AIScript_ResetParser();

    Run(text, kConfig);
    return 0;
}
