/*
 * Exercises named float messages through the public calls of the message system, its two kinds of
 * list and the gizmos built from them. A message is found by name and scope key: scope 0 lives in
 * the run's global list, other keys in the level manager's list. The tests follow a message from
 * creation, by lookup, value or parsed definition line, through save and restore, to removal by
 * flag, by scope or with its character. Message gizmos appear only after GizmoSys_EndLoad, so
 * those tests set up their messages first. Exact list counts rely on both lists starting empty in
 * each test.
 */
#include "game/gizmos/GizmoTestSupport_test.h"

#include "game/characters/LevelScripts.h"
#include "gameapi/ai/AISystem.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "gameapi/ai/AIScript.h"

#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

class MessageTest : public GizmoFixture {
protected:
    KUBOMessageSys* ms = nullptr;
    void SetUp() override
    {
        GizmoFixture::SetUp();
        ms = KUBOMessageSys::Get();
    }
    // A level's scope key is simply the address of its WorldInfo, the same key ParseScope yields
    // for "Level.".
    uintptr_t Level() const { return reinterpret_cast<uintptr_t>(&world); }
    // Leaves the parser just past the keyword, as DefineMessage takes the rest of the line. A
    // failed ASSERT here ends this helper only; the calling test goes on.
    void Define(const char* line, WorldInfo* level)
    {
        // RyParOpenMem is given a writable buffer, so the literal is copied; the copy outlives the
        // parser, which is closed before text goes.
        std::string text = line;
        RyParser* p = RyParOpenMem("defs.txt", text.data(), static_cast<uint32_t>(text.size()));
        ASSERT_NE(p, nullptr);
        ASSERT_GT(RyParNextLine(p), 0);
        ASSERT_GT(RyParNextWord(p), 0); // the keyword
        KUBOMessageSys::DefineMessage(ms, level, p);
        RyParCloseFile(p);
    }
    // Names come back in list order, so comparing with a vector also checks the order in which the
    // gizmos were made.
    std::vector<std::string> MessageGizmoNames()
    {
        std::vector<std::string> names;
        GizmoManager* m = GizmoSys_GetManager(sys, kTypeMessage);
        for (GizmoBase* g = m->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            names.push_back(g->name);
        return names;
    }
};

TEST_F(MessageTest, OneMessagePerNameAndScope)
{
    KUBOMessage* a = KUBOMessageSys::FindOrCreateMessage(ms, &world, "DoorOpen", 0, nullptr);
    // Lookup ignores case, so this finds the first message; the same name under the level's key
    // below makes a second one.
    EXPECT_EQ(KUBOMessageSys::FindOrCreateMessage(ms, &world, "dooropen", 0, nullptr), a);
    KUBOMessage* b = KUBOMessageSys::FindOrCreateMessage(ms, &world, "DOOROPEN", Level(), nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // One message in each list shows that the repeated lookup added nothing and that the scope
    // picks the list.
    EXPECT_EQ(ms->globals.messages.count, 1u);
    EXPECT_EQ(KUBOMessageSys_LevelManager(&world)->messages.count, 1u);
    // A scoped message without a level has no list.
    EXPECT_EQ(KUBOMessageSys::FindOrCreateMessage(ms, nullptr, "x", 5, nullptr), nullptr);

    // name holds 32 bytes with its terminator, so 40 letters are cut to 31. Lookup has to cut the
    // same way: the full 40 letters, or the same 31 followed by "zz", must reach the stored
    // message and not add another.
    const std::string forty(40, 'q');
    KUBOMessage* cut = KUBOMessageSys::FindOrCreateMessage(ms, &world, forty.c_str(), 0, nullptr);
    EXPECT_EQ(std::string(cut->name), forty.substr(0, 31));
    EXPECT_EQ(KUBOMessageSys::FindOrCreateMessage(ms, &world, forty.c_str(), 0, nullptr), cut);
    EXPECT_EQ(KUBOMessageSys::FindOrCreateMessage(ms, &world, (forty.substr(0, 31) + "zz").c_str(), 0, nullptr), cut);
}

TEST_F(MessageTest, ScopePrefixesAnywhereInTheName)
{
    struct Case {
        const char* name;
        bool withLevel;
        uintptr_t owner;
        const char* bare; // null: no message
        uintptr_t scope;
    };
    const uintptr_t level = Level();
    // "Level." is looked for ahead of "My.", and one prefix is taken off: "My.Level.Door" gives
    // "Door", while "Level.My.Door" keeps "My.Door" as the bare name. Text before the prefix is
    // dropped. "My." needs an owner key, "Opponent." a script context, and "Area." yields the
    // global scope 0 but still needs a level.
    const Case cases[] = {
        {"Level.Door", true, 0, "Door", level},
        {"xxLevel.Door", true, 0, "Door", level},
        {"Level.Door", false, 0, nullptr, 0},
        {"My.Level.Door", true, 77, "Door", level},
        {"Level.My.Door", true, 77, "My.Door", level},
        {"My.Door", true, 77, "Door", 77},
        {"My.Door", true, 0, nullptr, 0},
        {"Area.Door", true, 0, "Door", 0},
        {"Area.Door", false, 0, nullptr, 0},
        {"Opponent.Door", true, 0, nullptr, 0},
        {"Door", false, 0, "Door", 0},
    };
    for (const Case& c : cases) {
        // A value no case expects, so a refused name can be seen to leave the caller's scope
        // unwritten.
        uintptr_t scope = 12345;
        const char* bare = KUBOMessageSys::ParseScope(ms, c.withLevel ? &world : nullptr, c.name, &scope, c.owner, 0);
        if (!c.bare) {
            EXPECT_EQ(bare, nullptr) << c.name;
            EXPECT_EQ(scope, 12345u) << c.name;
            continue;
        }
        ASSERT_NE(bare, nullptr) << c.name;
        EXPECT_STREQ(bare, c.bare) << c.name;
        EXPECT_EQ(scope, c.scope) << c.name;
    }
}

TEST_F(MessageTest, DefinitionsSkipBadIndexesAndKeepTheLowByte)
{
    // Index 9 is outside the eight outputs, so it is skipped together with its value 1. 300 is
    // stored in an int8_t as 300 - 256 = 44.
    Define("AIMessage m output9 1 output1 300", nullptr);
    KUBOMessage* m = KUBOMessageSys::FindOrCreateMessage(ms, &world, "m", 0, nullptr);
    EXPECT_TRUE(m->flags & kMessageDefined);
    EXPECT_EQ(m->outputs[1], 44);
    // The count is the highest index set plus one: output 1 gives 2, although output 0 was not
    // named and holds 0.
    EXPECT_EQ(m->outputCount, 2);
    Define("Message m output 5 Output3", nullptr); // no digits is index 0; a missing value ends the line
    EXPECT_EQ(m->outputs[0], 5);
    EXPECT_EQ(m->outputs[3], 0);
    // A second definition of the name updates the same message. Index 0 would need a count of just
    // 1, but the count does not shrink.
    EXPECT_EQ(m->outputCount, 2);
}

TEST_F(MessageTest, PermanentMessagesKeepValueAndPlace)
{
    // The order a, p, b, q puts a transient message at the head and another between the two
    // permanent ones, so removal has to relink the list at both places.
    KUBOMessage* a = KUBOMessageSys::SetMessageValue(ms, &world, "a", 0, 1.0f, nullptr);
    KUBOMessage* p = KUBOMessageSys::SetMessageValue(ms, &world, "p", 0, 2.0f, nullptr);
    KUBOMessageSys::SetMessageValue(ms, &world, "b", 0, 3.0f, nullptr);
    KUBOMessage* q = KUBOMessageSys::SetMessageValue(ms, &world, "q", 0, 4.0f, nullptr);
    (void)a;
    p->flags |= kMessagePermanent;
    q->flags |= kMessagePermanent;
    KUBOMessageSys::RemoveTransientMessages(ms);
    ASSERT_EQ(ms->globals.messages.count, 2u);
    // The survivors are the same objects in their old order, so pointers to permanent messages
    // stay good across the removal.
    EXPECT_EQ(ms->globals.messages.First(), p);
    EXPECT_EQ(CSListHeader<KUBOMessage>::Next(p), q);
    EXPECT_EQ(p->value, 2.0f);
    EXPECT_EQ(q->value, 4.0f);
}

TEST_F(MessageTest, RestoringIntoAGrownListLeavesNewMessagesAlone)
{
    KUBOMessage* a = KUBOMessageSys::SetMessageValue(ms, &world, "a", 0, 1.0f, nullptr);
    KUBOMessage* k = KUBOMessageSys::SetMessageValue(ms, &world, "k", 0, 2.0f, nullptr);
    // This flag keeps the current value when progress is loaded: k stays at 20 below, while a
    // returns to its saved 1.
    k->flags |= kMessageKeepValue;
    GizmoProgress* saved = ms->globals.CreateProgress(&world);
    ASSERT_NE(saved, nullptr);
    ms->globals.SaveProgress(&world, saved);
    a->value = 10.0f;
    k->value = 20.0f;
    // Added after the save, so the list now holds three messages against two saved ones; the extra
    // one must keep its 30.
    KUBOMessage* later = KUBOMessageSys::SetMessageValue(ms, &world, "later", 0, 30.0f, nullptr);
    ms->globals.LoadProgress(&world, saved);
    EXPECT_EQ(a->value, 1.0f);
    EXPECT_EQ(k->value, 20.0f);
    EXPECT_EQ(later->value, 30.0f);
    // The caller owns what CreateProgress returns.
    delete saved;
    // Unlike kMessagePermanent, kMessageKeepValue does not hold a message in the list for good:
    // after these two passes nothing is left, k included.
    KUBOMessageSys::RemoveTransientMessages(ms);
    KUBOMessageSys::RemoveTransientMessages(ms);
    EXPECT_EQ(ms->globals.CreateProgress(&world), nullptr); // empty list: none
}

TEST_F(MessageTest, MessageGizmosAppearAtEndLoadForWhatTheLevelSees)
{
    LevelRecord otherRecord;
    WorldInfo other;
    other.level = &otherRecord;
    Define("Message global output0 2 output1 5", nullptr);
    KUBOMessage* own = KUBOMessageSys::FindOrCreateMessage(ms, &world, "own", Level(), nullptr);
    own->flags |= kMessageDefined;
    // A message defined for another level stays out of this one.
    KUBOMessage* elsewhere = KUBOMessageSys::FindOrCreateMessage(ms, &world, "elsewhere", Level(), nullptr);
    elsewhere->flags |= kMessageDefined;
    // The message was made under this level's key and so sits in this level's list. Changing its
    // scope afterwards shows that EndLoad checks the key and not just which list a message is in.
    elsewhere->scope = reinterpret_cast<uintptr_t>(&other);
    KUBOMessageSys::FindOrCreateMessage(ms, &world, "undefined", 0, nullptr);
    GizmoSys_EndLoad(sys, &world);
    // Global messages come first, then the level's own with "Level." in the gizmo name.
    // "undefined" gets no gizmo because it lacks kMessageDefined.
    EXPECT_EQ(MessageGizmoNames(), (std::vector<std::string>{"msg_global", "msg_Level.own"}));

    auto* g = static_cast<GizmoAIMessage*>(GizmoSys_GetManager(sys, kTypeMessage)->gizmos.First());
    // An output is on when the message's value equals that output's number. With outputs 2 and 5,
    // a value of 5 turns on index 1 alone, and 5.5 turns on neither, so the value is not rounded
    // down first.
    g->message->value = 5.0f;
    EXPECT_EQ(g->GetNumOutputs(), 2);
    EXPECT_EQ(g->GetOutput(0, 0), 0u);
    EXPECT_EQ(g->GetOutput(1, 0), 1u);
    g->message->value = 5.5f;
    EXPECT_EQ(g->GetOutput(0, 0), 0u);
    EXPECT_EQ(g->GetOutput(1, 0), 0u);
    // An output's name is its number as text; an index past the eight slots has none.
    EXPECT_STREQ(g->GetOutputName(1), "5");
    EXPECT_EQ(g->GetOutputName(8), nullptr);
}

TEST_F(MessageTest, MessageGizmoNamesStayWithin31Characters)
{
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    KUBOMessage* global = KUBOMessageSys::FindOrCreateMessage(ms, &world, thirty.c_str(), 0, nullptr);
    global->flags |= kMessageDefined;
    KUBOMessage* level = KUBOMessageSys::FindOrCreateMessage(ms, &world, thirty.c_str(), Level(), nullptr);
    level->flags |= kMessageDefined;
    GizmoSys_EndLoad(sys, &world);
    // The prefix counts towards the 31 characters: "msg_" takes 4 and leaves 27, "msg_Level."
    // takes 10 and leaves 21.
    EXPECT_EQ(MessageGizmoNames(),
              (std::vector<std::string>{"msg_" + thirty.substr(0, 27), "msg_Level." + thirty.substr(0, 21)}));
}

TEST_F(MessageTest, DeleteScopeTakesBothLists)
{
    KUBOMessageSys::FindOrCreateMessage(ms, &world, "a", 0, nullptr);
    KUBOMessageSys::FindOrCreateMessage(ms, &world, "b", Level(), nullptr);
    KUBOMessageSys::FindOrCreateMessage(ms, &world, "c", Level(), nullptr);
    // Both level messages go, though they are neighbours in the list, and the global "a" stays.
    KUBOMessageSys::DeleteScope(ms, &world, Level());
    EXPECT_EQ(KUBOMessageSys_LevelManager(&world)->messages.count, 0u);
    EXPECT_EQ(ms->globals.messages.count, 1u);
    KUBOMessageSys::SetMessageValue(ms, &world, "a", 0, 3.0f, nullptr);
    // Resetting zeroes values but keeps the messages, so First() is still there to read.
    KUBOMessageSys::ResetAllValues();
    EXPECT_EQ(ms->globals.messages.First()->value, 0.0f);
}

// The game's scopes: "Opponent." names the script the opponent's creature runs (its override
// first), and a level restart zeroes the messages of the level scripts in use, and only those.
TEST_F(MessageTest, TheGamesScopesFollowTheOpponentsScriptAndTheLevelScripts)
{
    AIScriptInstance running{}, forced{};
    AICreature self{}, opponent{};
    opponent.scriptInstance = &running;
    self.opponent = &opponent;
    // The script context is the address of the creature running the script; the opponent is
    // reached through it.
    const uintptr_t context = reinterpret_cast<uintptr_t>(&self);
    uintptr_t scope = 0;
    EXPECT_STREQ(KUBOMessageSys::ParseScope(ms, &world, "Opponent.Door", &scope, 0, context), "Door");
    EXPECT_EQ(scope, reinterpret_cast<uintptr_t>(&running));
    // The override wins even though scriptInstance is still set.
    opponent.scriptOverride = &forced;
    KUBOMessageSys::ParseScope(ms, &world, "Opponent.Door", &scope, 0, context);
    EXPECT_EQ(scope, reinterpret_cast<uintptr_t>(&forced));
    self.opponent = nullptr;
    EXPECT_EQ(KUBOMessageSys::ParseScope(ms, &world, "Opponent.Door", &scope, 0, context), nullptr);

    static LevelScriptTable saved;
    // gLevelScripts is shared by the whole program, so it is put back at the end. The checks
    // between are EXPECTs, which do not leave the test early and skip that.
    saved = gLevelScripts;
    // Records 0 and 1 are now in use; record 2 is the first one outside the count.
    gLevelScripts.count = 2;
    auto scopeOf = [](int32_t i) { return reinterpret_cast<uintptr_t>(&gLevelScripts.records[i].instance); };
    KUBOMessage* first = KUBOMessageSys::SetMessageValue(ms, &world, "Alarm", scopeOf(1), 5.0f, nullptr);
    KUBOMessage* unused = KUBOMessageSys::SetMessageValue(ms, &world, "Alarm", scopeOf(2), 6.0f, nullptr);
    KUBOMessage* global = KUBOMessageSys::SetMessageValue(ms, &world, "Alarm", 0, 7.0f, nullptr);
    KUBOMessageSys::ResetScriptScopes(ms, &world);
    EXPECT_EQ(first->value, 0.0f);
    EXPECT_EQ(unused->value, 6.0f) << "record 2 is not in use";
    EXPECT_EQ(global->value, 7.0f);
    gLevelScripts = saved;
}

// The messages a character's script made in its own scope go with the
// character; another script's and the global ones stay.
TEST_F(MessageTest, ARemovedCharacterTakesTheMessagesOfItsScriptsOwnScope)
{
    AIScriptInstance own{}, other{};
    // Taken by reference on purpose: a copied parameter would give the address of the copy, which
    // matches no script.
    const auto scope = [](const AIScriptInstance& i) { return reinterpret_cast<uintptr_t>(&i); };
    KUBOMessageSys::SetMessageValue(ms, &world, "Hits", scope(own), 2.0f, nullptr);
    KUBOMessageSys::SetMessageValue(ms, &world, "Hits", scope(other), 5.0f, nullptr);
    CSListHeader<KUBOMessage>& level = KUBOMessageSys_LevelManager(&world)->messages;
    ASSERT_EQ(level.count, 2u);
    const uint32_t globals = ms->globals.messages.count;

    auto c = std::make_unique<CharacterInstance>();
    c->typeBlock.effect = -1;
    // Removal finds the scope to delete through this pointer, whose address is the key "Hits" was
    // stored under.
    c->ai.creature.scriptInstance = &own;
    Character_Remove(&world, c.get());
    ASSERT_EQ(level.count, 1u);
    EXPECT_EQ(level.First()->scope, scope(other));
    EXPECT_EQ(ms->globals.messages.count, globals);
    // Without a script nothing goes, the global scope least of all.
    auto d = std::make_unique<CharacterInstance>();
    d->typeBlock.effect = -1;
    Character_Remove(&world, d.get());
    EXPECT_EQ(level.count, 1u);
    EXPECT_EQ(ms->globals.messages.count, globals);
    // The key is the address of a local, so its message is removed before that address stops
    // meaning this script.
    KUBOMessageSys::DeleteScope(ms, &world, scope(other));
}

} // namespace
