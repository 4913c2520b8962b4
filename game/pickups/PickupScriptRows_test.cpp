/*
 * Tests the script rows that switch, show and ask about pickups, the row that spills a value, and
 * the sequence a peril pickup runs when it is activated. Each test places pickups in the fixture's
 * world, calls a row with the words of a script line, and then reads the pickup's state or the
 * row's answer. Sounds, effects and menu pages are watched through scope objects that last as long
 * as the test.
 */
#include "game/aiscript/AIGameHandlers.h"
#include "game/front-end/PageStackTestSupport_test.h"
#include "game/pickups/PickupTestSupport_test.h"
#include "game/levels/EffectSlotScope_test.h"
#include "game/sound/GameSoundsScope_test.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace pickup_test;

namespace {

// Adds to the pickup fixture a way to call a row with words written as a plain list.
class PickupScriptRowsTest : public PickupFixture {
public:
    // Runs a row over the words of a line.
    template <typename Row> void Run(Row row, std::vector<std::string> line)
    {
        // The pointers lead into the strings of line, which is taken by value: they stay good
        // until the row returns, and a row may write to its words without touching the caller's.
        std::vector<char*> words;
        for (std::string& w : line)
            words.push_back(w.data());
        row(words.data(), static_cast<int32_t>(words.size()));
    }
};

TEST_F(PickupScriptRowsTest, ScriptsSwitchShowAndAskAboutPickups)
{
    GizmoPickup* a = Place('m', 0, 0, 0, "mk_a");
    GizmoPickup* b = Place('s', 1, 0, 0, "b");
    GizmoPickup* c = Place('s', 2, 0, 0, "c");
    // b and c share group 4, so one id row addresses both; c is also marked collected to show that
    // the row treats it differently.
    b->group = c->group = 4;
    c->stateBits |= kPickupCollected;
    auto turnOn = [](char** w, int32_t n, int32_t first) { return AIAct_TurnOnPickup(nullptr, nullptr, nullptr, w, n, first); };
    Run([&](char** w, int32_t n) { turnOn(w, n, 0); }, {"name=mk_a", "OFF"});
    EXPECT_TRUE(a->IsOn()); // only the first call acts
    Run([&](char** w, int32_t n) { turnOn(w, n, 1); }, {"name=mk_a", "OFF"});
    EXPECT_FALSE(a->IsOn());

    auto show = [](char** w, int32_t n) { FlowAct_SetPickupVisibility(nullptr, nullptr, w, n); };
    Run(show, {"id=4", "FALSE"});
    EXPECT_FALSE(b->IsOn());
    // Without a FALSE word the row shows the group, undoing the hide above.
    Run(show, {"id=4"});
    EXPECT_TRUE(b->IsOn());
    EXPECT_TRUE(b->Has(kPickupAppeared));
    EXPECT_FALSE(c->Has(kPickupAppeared)); // a collected one is not shown by the row itself
    Run(show, {"name=mk_a"});
    EXPECT_TRUE(a->IsOn());
    EXPECT_TRUE(a->Has(kPickupAppeared));
    Run(show, {"FALSE"}); // neither a name nor an id: nothing
    EXPECT_TRUE(a->IsOn());
}

// The condition remembers a switch-on made by a script, not the present state: being on from the
// start does not count, and being switched off or collected later does not undo it. Names match
// whatever their case.
TEST_F(PickupScriptRowsTest, APickupStaysTurnedOnForScriptsOnceShown)
{
    GizmoPickup* a = Place('m', 0, 0, 0, "mk_a");
    auto beenOn = [](const char* name) { return AICond_PickupBeenTurnedOn(nullptr, nullptr, nullptr, name, 0); };
    auto turnOn = [&](std::vector<std::string> line) {
        Run([](char** w, int32_t n) { AIAct_TurnOnPickup(nullptr, nullptr, nullptr, w, n, 1); }, std::move(line));
    };
    EXPECT_TRUE(a->IsOn());
    EXPECT_FLOAT_EQ(beenOn("mk_a"), 0.0f) << "placed in view, but never switched on";
    turnOn({"name=MK_A"});
    EXPECT_FLOAT_EQ(beenOn("mk_a"), 1.0f);
    turnOn({"name=mk_a", "OFF"});
    ASSERT_FALSE(a->IsOn());
    EXPECT_FLOAT_EQ(beenOn("MK_A"), 1.0f) << "switched off again, it has still been on";
    a->stateBits |= kPickupCollected;
    EXPECT_FLOAT_EQ(beenOn("mk_a"), 1.0f) << "collected, it has still been on";
    // Loading with null progress stands for a fresh start, which clears the memory.
    Pickups()->LoadProgress(&world, nullptr);
    EXPECT_FLOAT_EQ(beenOn("mk_a"), 0.0f) << "the level played afresh forgets it";
    EXPECT_FLOAT_EQ(beenOn("none"), 0.0f);
    EXPECT_FLOAT_EQ(beenOn(nullptr), 0.0f);
}

TEST_F(PickupScriptRowsTest, AScriptSpillsAValueAtACharacter)
{
    game::test::GameSounds sounds({239}); // the spill's sound
    ASSERT_TRUE(sounds.ok());
    auto add = [&](char** w, int32_t n) { AIAct_AddMiscPickups(nullptr, nullptr, nullptr, w, n, 1); };
    // The leading arguments are all null, so the row has no character to spill at and must neither
    // make parts nor play the sound.
    Run(add, {"value=1100"}); // without a character nothing appears
    EXPECT_EQ(LiveParts(), 0);
    EXPECT_TRUE(sounds.Playing().empty());
}

} // namespace

namespace {

TEST_F(PickupScriptRowsTest, APerilPickupRunsItsSequence)
{
    game::test::GameSounds sounds({58}); // the peril's start
    ASSERT_TRUE(sounds.ok());
    game::test::EffectSlotScope effect(128); // and its effect
    ASSERT_TRUE(effect.ok());
    area.areaBits = 0x1; // an area with a peril
    GizmoPickup* p = Place('p', 3, 1, 2, "the_peril");
    // Activating the pickup starts the sequence instead of leaving it on, so IsOn is false
    // afterwards.
    p->SetActive(1);
    ASSERT_EQ(effect.Started().size(), 1u);
    EXPECT_EQ(effect.Started()[0], (std::array<float, 3>{3, 1, 2})) << "the peril's effect starts at the pickup";
    EXPECT_FALSE(p->IsOn());
    EXPECT_EQ(gPickupGame.perilState, 2); // no peril model: straight to its end
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{58});

    // With the area bits cleared, the pickup's name still decides: PerilToo runs the sequence,
    // while purple, of the same kind, simply stays on.
    area.areaBits = 0;
    game::test::PageStack menus({39}); // the peril page
    GizmoPickup* q = Place('p', 1, 0, 0, "PerilToo");
    q->SetActive(1);
    EXPECT_FALSE(q->IsOn());
    EXPECT_EQ(menus.Pages(), std::vector<int32_t>{39}) << "the peril's end opened its page";
    GizmoPickup* plain = Place('p', 2, 0, 0, "purple");
    plain->SetActive(1);
    EXPECT_TRUE(plain->IsOn());
}

} // namespace
