// The flow-box commands the AI system answers: each reaches the AI system's
// own action of its name with the level's AI system and the box's words.

#include "game/aiscript/AIGameHandlers.h"

#include "game/aiscript/AICharacterPass.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIRegistration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks that each flow-box command calls the AI action of the same name with the right arguments.
// For each row the test puts Record into the action's table entry, fires the command and compares
// what Record stored in gCalls. It does so without a level AI system, with one, and with the
// handler taken out. The entry's handler and the global system pointer are put back before the
// next row.
struct Call {
    AISystem* system;
    AIScriptInstance* instance;
    AICreature* creature;
    std::vector<std::string> words;
    int32_t first;
};
// A global, because a handler is a plain function pointer and can't carry the test's own state. It
// is cleared for each row.
std::vector<Call> gCalls;

// Copies the words into strings, so the record stays good after the caller's buffers are gone.
int32_t Record(AISystem* s, AIScriptInstance* i, AICreature* c, char** words, int32_t count, int32_t first)
{
    gCalls.push_back({s, i, c, std::vector<std::string>(words, words + count), first});
    return 1;
}

TEST(AIGameFlowBoxAIRows, ForwardToTheAISystemsOwnActions)
{
    using Row = void (*)(GIZFLOW*, FLOWBOX*, char**, int32_t);
    const struct {
        const char* name;
        Row row;
    } rows[] = {{"EdgeGroupFlags", FlowAct_EdgeGroupFlags},
                {"SetZoneAbility", FlowAct_SetZoneAbility},
                {"SetGraphID", FlowAct_SetGraphID},
                {"NodeGroup", FlowAct_NodeGroup}};
    AISystem* keptSystem = gLevelAISystem;
    // Only the address matters: Record stores the pointer without reading through it, so no real
    // AI system is needed.
    alignas(16) static unsigned char fakeSystem[64];
    for (const auto& r : rows) {
        AIScriptCommand* entry = nullptr;
        // Stops at the first entry with that name, as the forwarding does, so the handler replaced
        // is the one that will be called.
        for (AIScriptCommand* a = gAIBuiltInActions; a->name && !entry; ++a)
            if (std::strcmp(a->name, r.name) == 0)
                entry = a;
        ASSERT_NE(entry, nullptr) << r.name;
        const AIScriptHandler kept = entry->handler;
        entry->handler = Record;
        // The commands take words as writable char pointers, so they point into strings owned here
        // and not at literals.
        std::string w0 = "group=Bridge", w1 = "on";
        char* words[] = {w0.data(), w1.data()};

        gCalls.clear();
        gLevelAISystem = nullptr;
        r.row(nullptr, nullptr, words, 2);
        EXPECT_TRUE(gCalls.empty()) << r.name << ": no level AI system, nothing asked";

        gLevelAISystem = reinterpret_cast<AISystem*>(fakeSystem);
        r.row(nullptr, nullptr, words, 2);
        ASSERT_EQ(gCalls.size(), 1u) << r.name;
        EXPECT_EQ(gCalls[0].system, gLevelAISystem);
        EXPECT_EQ(gCalls[0].instance, nullptr);
        EXPECT_EQ(gCalls[0].creature, nullptr);
        EXPECT_EQ(gCalls[0].words, (std::vector<std::string>{"group=Bridge", "on"}));
        EXPECT_EQ(gCalls[0].first, 1) << "as a script line's first call";

        // An AI action without a handler yet is passed over.
        entry->handler = nullptr;
        r.row(nullptr, nullptr, words, 2);
        entry->handler = kept;
        gLevelAISystem = keptSystem;
    }
}

} // namespace
