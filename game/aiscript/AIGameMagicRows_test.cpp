// The magic rows on records of the real character pool, through the game's
// action table: casting at magic gizmos, the magic push, zapping and the
// spell override.

#include "game/aiscript/AIGameTables.h"

#include "game/aiscript/AIGameScriptSupport_test.h"

#include "game/actions/ActionIds.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/front-end/SpellTable.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/MagicTargetSetsTestSupport_test.h"
#include "game/gizmos/GizmoMagicInterface.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/app/PlayModes.h"
#include "gameapi/ai/AISystem.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// kMagic covers two bits, 0x8 and 0x2, so the tests compare the masked pad value with the whole
// mask. A plain non-zero check would also pass when just one of the two is pressed.
constexpr uint32_t kMagic = 0xA, kSpecial = 0x20;

// Fixture for rows run on pool characters with no gizmos made. It borrows the game's globals for
// the length of a test, and the tests drive one table row per call, all through the same script
// instance, so what a row stores on one call is there on the next.
class AIGameMagicRows : public testing::Test {
protected:
    void SetUp() override
    {
        characters_.emplace(true);
        ASSERT_NE(characters_->pool, nullptr);
        keptFrame_ = Game_FrameTime;
        keptFreePlay_ = gPlayState.freePlay;
        keptFocus_[0] = PlayerFocus1;
        keptFocus_[1] = PlayerFocus2;
        // Empty slots mean that a lookup by player role can find only the characters a test puts
        // there itself.
        for (int i = 0; i < kMaxPlayers; ++i)
            keptSlots_[i] = PlayerSlots[i], PlayerSlots[i] = nullptr;
        // A frame of a tenth of a second makes the rows' timers countable in calls: five calls are
        // half a second, twenty are two seconds.
        Game_FrameTime = 0.1f;
    }
    void TearDown() override
    {
        // The slots and focus pointers go back before the pool is destroyed, so the globals never
        // point at characters that are gone.
        for (int i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = keptSlots_[i];
        PlayerFocus1 = keptFocus_[0];
        PlayerFocus2 = keptFocus_[1];
        gPlayState.freePlay = keptFreePlay_;
        Game_FrameTime = keptFrame_;
        characters_.reset();
    }
    // Characters from here are set apart by z alone, so z is also the distance from one made at
    // the default 0. An action id of -1 stands for no action, which the tests later check for.
    CharacterInstance* Make(const char* name, float z = 0.0f)
    {
        CharacterInstance* c = characters_->Add(name, kCharInUse | kCharActive);
        c->ai.spawnerSlot = 255;
        c->position[2] = c->centre[2] = z;
        c->typeBlock.action.id = -1;
        // A deque keeps its elements in place when it grows at the end. In a vector, the next Make
        // could move the pads and leave the control pointers of earlier characters dangling.
        pads_.emplace_back();
        c->typeBlock.control = &pads_.back();
        return c;
    }
    static uint32_t Pressed(const CharacterInstance* c) { return c->typeBlock.control->requested; }
    static void Clear(CharacterInstance* c) { c->typeBlock.control->requested = 0; }
    // A first of 1 starts a new script line, and 0 continues the one under way with the state kept
    // in instance_. The result is 1 when the line is done and 0 while it has to be called again.
    int32_t Run(const char* row, std::vector<std::string> words, CharacterInstance* self, int32_t first = 1)
    {
        return AIGameTest_RunRowAs(row, std::move(words), &instance_, self, first);
    }

    std::optional<AIGameTestCharacterPool> characters_;
    std::deque<GamePadState> pads_;
    AIScriptInstance instance_{};
    float keptFrame_ = 0.0f;
    decltype(gPlayState.freePlay) keptFreePlay_{};
    CharacterInstance* keptFocus_[2] = {};
    CharacterInstance* keptSlots_[kMaxPlayers] = {};
};

TEST_F(AIGameMagicRows, UseMagicWithoutAGizmoIsDone)
{
    CharacterInstance* self = Make("witch");
    EXPECT_EQ(Run("UseMagic", {}, self), 1);
    EXPECT_EQ(Run("UseMagic", {"throwable", "name=nowhere", "nowhere2"}, self), 1) << "no gizmo of those names";
    EXPECT_EQ(self->magicTarget, nullptr);
    // Bit 18 of the pad flags is the held magic input, so a line that finds nothing to cast at
    // must leave it clear.
    EXPECT_EQ(self->typeBlock.control->flags & (1u << 18), 0u);
    // The player node's magic: none without the AI system's node.
    EXPECT_EQ(Run("UsePlayerNodeMagic", {}, self), 1);
}

TEST_F(AIGameMagicRows, UsePlayerNodeMagicRunsUseMagicOnTheNodesTarget)
{
    CharacterInstance* self = Make("witch");
    AIPlayer node{};
    AISystem system{};
    system.firstPlayer = &node;
    char word[] = "throwable";
    char* words[] = {word};
    const AIScriptCommand* row = nullptr;
    // The table ends at a row with a null name. The handler is fetched and called directly because
    // the row reads its target from the AI system's first player, and the Run helper takes no
    // system.
    for (const AIScriptCommand* r = AIGame_ActionTable; r->name && !row; ++r)
        if (std::string(r->name) == "UsePlayerNodeMagic")
            row = r;
    ASSERT_NE(row, nullptr);
    // The node holds no target: the magic row has nothing to cast at.
    EXPECT_EQ(row->handler(&system, &instance_, &self->ai.creature, words, 1, 1), 1);
    EXPECT_EQ(instance_.scratchPointer, nullptr);
}

TEST_F(AIGameMagicRows, MagicPushHoldsThePushUntilThePartnerChanges)
{
    CharacterInstance* self = Make("witch");
    CharacterInstance* victim = Make("troll", 3.0f);
    CharacterInstance* other = Make("imp", 5.0f);
    EXPECT_EQ(Run("MagicPush", {"target=nobody"}, self), 1) << "a named target that is not there ends it at once";
    EXPECT_EQ(Pressed(self), 0u);
    EXPECT_EQ(self->pushTarget, nullptr);

    // The first call only asks for the push: it sets the target, the held input and the special
    // button, but no action begins yet. That is why the test sets the action by hand further down.
    EXPECT_EQ(Run("MagicPush", {"target=troll", "forcepush_highlight_only"}, self), 0);
    EXPECT_EQ(self->pushTarget, victim);
    EXPECT_EQ(self->pushHighlightOnly, 1);
    EXPECT_NE(self->typeBlock.control->flags & (1u << 20), 0u) << "push input held";
    EXPECT_EQ(Pressed(self) & kSpecial, kSpecial);
    EXPECT_EQ(self->typeBlock.control->words[1] & kSpecial, kSpecial);
    EXPECT_EQ(instance_.lookAt, self->pushFacePoint);
    EXPECT_FLOAT_EQ(self->pushFacePoint[2], 0.0f) << "faces the origin without a face locator";

    // The push starts with the troll; the line ends when the partner changes.
    self->typeBlock.action.id = kActionMagicPush;
    self->typeBlock.action.target = victim;
    // The line remembers the first partner it sees in the action and compares later calls with it.
    // Here troll is stored, troll again keeps the line waiting, and imp ends it.
    EXPECT_EQ(Run("MagicPush", {}, self, 0), 0) << "the partner is recorded";
    EXPECT_EQ(Run("MagicPush", {}, self, 0), 0);
    self->typeBlock.action.target = other;
    EXPECT_EQ(Run("MagicPush", {}, self, 0), 1);

    // A new line without a target ends the push under way.
    self->typeBlock.action.target = victim;
    self->typeBlock.action.id = kActionMagicPush;
    // Starting a line with no target clears both the action and the push target, yet still returns
    // 0, so the line is not over on that call.
    EXPECT_EQ(Run("MagicPush", {}, self), 0);
    EXPECT_EQ(self->typeBlock.action.id, -1);
    EXPECT_EQ(self->pushTarget, nullptr);
}

TEST_F(AIGameMagicRows, MagicPushTargetsByRole)
{
    CharacterInstance* self = Make("witch");
    CharacterInstance* far = Make("hero", 9.0f);
    CharacterInstance* near = Make("sidekick", 2.0f);
    PlayerSlots[0] = far;
    PlayerSlots[1] = near;
    // Only the farther character, at 9, is under player control. The nearestplayer search must
    // therefore pass over the one at 2, while nearestparty takes it.
    far->stateFlags |= kCharPlayerControlled;
    // The fixture does not keep the player count, so the test does. Only non-fatal checks stand
    // between here and the restore, so a failed one cannot skip it.
    const int32_t keptCount = gPlayerCount;
    gPlayerCount = 2;
    Run("MagicPush", {"target=nearestplayer"}, self);
    EXPECT_EQ(self->pushTarget, far) << "only players under control";
    Run("MagicPush", {"target=nearestparty"}, self);
    EXPECT_EQ(self->pushTarget, near);
    EXPECT_EQ(Run("MagicPush", {"target=opponent"}, self), 1) << "no opponent";
    self->ai.creature.opponent = &far->ai.creature;
    EXPECT_EQ(Run("MagicPush", {"target=opponent"}, self), 0);
    EXPECT_EQ(self->pushTarget, far);
    gPlayerCount = keptCount;
}

TEST_F(AIGameMagicRows, ZapOpponentWithoutTheZapAnimation)
{
    CharacterInstance* self = Make("witch");
    CharacterInstance* foe = Make("troll", 2.0f);
    self->ai.creature.opponent = &foe->ai.creature;
    gPlayState.freePlay = 0;
    EXPECT_EQ(Run("ZapOpponent", {}, self), 1) << "outside free play it gives up";
    EXPECT_EQ(Pressed(self), 0u);
    gPlayState.freePlay = 1;
    int32_t presses = 0;
    // Twenty calls of 0.1 seconds make two seconds, and a press every half second gives 4. Only
    // the first pass starts the line; restarting it on each pass would not test the timer.
    for (int i = 0; i < 20; ++i) {
        // Wiping the requested buttons before each call means a press is counted only in the call
        // that made it.
        Clear(self);
        EXPECT_EQ(Run("ZapOpponent", {"duration=3"}, self, i == 0), 0);
        presses += (Pressed(self) & kMagic) == kMagic;
    }
    EXPECT_EQ(presses, 4) << "every half second over two seconds";
    EXPECT_EQ(foe->typeBlock.action.id, -1) << "nobody is zapped";
    EXPECT_EQ(Run("ZapOpponent", {"target=nobody"}, self), 1) << "an unknown target ends the line";
}

TEST_F(AIGameMagicRows, ZapOpponentWithTheZapAnimationZapsALiveTarget)
{
    charsys::test::CharWorld world;
    // The caster's own character definition is what provides animation 319 as loaded. The troll
    // keeps its pool record, so the two sides of the zap end up with different animations.
    world.Add({.action = 319})->loaded = 1;
    CharRecord record;
    record.definition = &world.definition;
    CharacterInstance* self = Make("eel");
    CharacterInstance* foe = Make("troll", 2.0f);
    self->record = &record;
    self->ai.creature.opponent = &foe->ai.creature;
    // Each of the first three cases sets a single obstacle to the zap. The line ends with 1 in
    // every case, so only the action ids show whether the zap took place.
    struct Case {
        const char* what;
        void (*set)(CharacterInstance*);
        bool zapped;
    } cases[] = {
        {"shielded", [](CharacterInstance* t) { t->protectionTimer = 1.0f; }, false},
        {"dying", [](CharacterInstance* t) { t->stateFlags |= 0x1000000u; }, false},
        {"inactive", [](CharacterInstance* t) { t->stateFlags &= ~kCharActive; }, false},
        {"live", [](CharacterInstance*) {}, true},
    };
    for (const Case& k : cases) {
        // The whole character is copied and put back after a refused case, so that one obstacle
        // does not carry over into the next. The live case is not undone and has to stay last.
        const CharacterInstance saved = *foe;
        k.set(foe);
        self->typeBlock.action.id = -1;
        // The fraction of the duration is dropped: 3.7 becomes 3 seconds, not 4.
        EXPECT_EQ(Run("ZapOpponent", {"duration=3.7"}, self), 1) << k.what;
        EXPECT_EQ(self->typeBlock.action.id, k.zapped ? kActionElectricZap : -1) << k.what;
        if (k.zapped) {
            EXPECT_EQ(self->typeBlock.action.animation, 319);
            EXPECT_EQ(self->typeBlock.action.target, foe);
            EXPECT_FLOAT_EQ(self->typeBlock.action.remaining, 3.0f) << "whole seconds";
            EXPECT_EQ(foe->typeBlock.action.id, kActionZappedByFloor);
            EXPECT_EQ(foe->typeBlock.action.target, self);
            EXPECT_EQ(foe->typeBlock.action.animation, 5) << "the victim has no zap animation of its own";
        } else {
            *foe = saved;
        }
    }
    self->typeBlock.action.id = -1;
    // The time left still reads 3 from the live case, so finding 2 shows that this call wrote it.
    // A duration of 0 is treated like none given.
    Run("ZapOpponent", {"duration=0"}, self);
    EXPECT_FLOAT_EQ(self->typeBlock.action.remaining, 2.0f) << "no duration: two seconds";
    // The record is a local of this test while the character lives on until TearDown, so the
    // pointer must be cleared before the record goes out of scope.
    self->record = nullptr;
}

TEST_F(AIGameMagicRows, OverrideSpellBoltOnlyForPlayerControlledTargets)
{
    Spells_ResetTable();
    CharacterInstance* self = Make("witch");
    CharacterInstance* hero = Make("hero");
    // The word player1 is resolved through this focus pointer, which TearDown puts back.
    PlayerFocus1 = hero;
    EXPECT_EQ(Run("OverrideSpellBolt", {"player1", "spell=SPELL_07"}, self), 1);
    EXPECT_EQ(hero->spellOverride, 0xFFFF) << "not under player control";
    hero->stateFlags |= kCharPlayerControlled;
    // The order matters, as each case starts from the override the one before it left. It goes to
    // 7, stays 7 on a later call, is cleared to 0xFFFF by the unknown name, returns to 7, is
    // cleared by isFALSE, and stays cleared when no target is named.
    const struct {
        std::vector<std::string> words;
        int32_t first;
        uint16_t expect;
    } cases[] = {
        {{"player1", "spell=SPELL_07"}, 1, 7},
        {{"player1", "spell=SPELL_07"}, 0, 7},       // first call only: a later call changes nothing
        {{"character=hero", "spell=SPELL_99"}, 1, 0xFFFF}, // unknown lesson
        {{"player1", "spell=SPELL_07"}, 1, 7},
        {{"player1", "spell=SPELL_07", "isFALSE"}, 1, 0xFFFF},
        {{"spell=SPELL_03"}, 1, 0xFFFF},             // no target word: nobody
    };
    for (const auto& k : cases) {
        Run("OverrideSpellBolt", k.words, self, k.first);
        EXPECT_EQ(hero->spellOverride, k.expect) << k.words.back();
    }
}

} // namespace

// ---- casting at real magic gizmos ---------------------------------------------------------

namespace {

// A gizmo's type number is its row in this table, so the magic type is 1 only while its row stays
// second. The null row ends the table.
constexpr GizmoTypeTableRow kCastTypes[] = {
    {gizmo_test::RegisterTestA, nullptr}, {Magic_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeMagic = 1;

// Casters by ability: the normal-magic casters and the dark-magic ones.
class TestAbilities : public GizmoMagicInterface {
public:
    // The first letter of the type name decides: witch has normal magic, demon has dark magic, and
    // troll has neither.
    int32_t CanUseMagic(CharacterInstance* c) override { return c && c->typeName && c->typeName[0] == 'w'; }
    int32_t CanUseDarkMagic(CharacterInstance* c) override { return c && c->typeName && c->typeName[0] == 'd'; }
};

// Fixture for casting at gizmos that exist in a test level. It replaces the global magic interface
// with one whose answers the tests control, and like the fixture above runs the rows through a
// single script instance so that a line can span several calls.
class AIGameCasting : public gizmo_test::GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kCastTypes; }
    void SetUp() override
    {
        GizmoFixture::SetUp();
        // The animation sets are built on the level, so the base fixture has to set that up first.
        anims_ = std::make_unique<gizmo_test::LevelAnimSets>(world);
        keptInterface_ = gGizmoMagicInterface;
        keptFreePlay_ = gPlayState.freePlay;
        keptFrame_ = Game_FrameTime;
        // The global now points at a member of this fixture and has to be put back in TearDown,
        // before the fixture is destroyed.
        gGizmoMagicInterface = &abilities_;
        Game_FrameTime = 0.1f;
        characters_.emplace(true);
    }
    void TearDown() override
    {
        characters_.reset();
        Game_FrameTime = keptFrame_;
        gPlayState.freePlay = keptFreePlay_;
        gGizmoMagicInterface = keptInterface_;
        GizmoFixture::TearDown(); // the targets let go of their sets first
        anims_.reset();
    }
    // A target whose set of one level object stands at its start (or its end).
    GizmoMagic* Target(const char* name, int32_t state = kGameAnimAtStart, uint32_t flags = 0)
    {
        auto* g = static_cast<GizmoMagic*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, kTypeMagic), &world, nullptr, 0, 0));
        std::strncpy(g->name, name, sizeof g->name - 1);
        gizmo_test::GiveMagicSet(g, gizmo_test::MakeMagicSet(world, *anims_, {{std::string(name) + "_body", 10}}));
        // Only the end state moves the set. Any other value, such as the 0 passed for the urn,
        // leaves it where it was made, at its start.
        if (state == kGameAnimAtEnd)
            GameAnimSet_JumpToEnd(g->animSet);
        g->magicFlags = flags;
        g->centre[1] = 1.5f;
        return g;
    }
    CharacterInstance* Caster(const char* typeName)
    {
        CharacterInstance* c = characters_->Add(typeName, kCharInUse | kCharActive);
        pads_.emplace_back();
        c->typeBlock.control = &pads_.back();
        return c;
    }
    int32_t Run(std::vector<std::string> words, CharacterInstance* self, int32_t first = 1)
    {
        return AIGameTest_RunRowAs("UseMagic", std::move(words), &instance_, self, first);
    }

    std::unique_ptr<gizmo_test::LevelAnimSets> anims_;
    GizmoMagicInterface* keptInterface_ = nullptr;
    decltype(gPlayState.freePlay) keptFreePlay_{};
    float keptFrame_ = 0.0f;
    TestAbilities abilities_;
    std::optional<AIGameTestCharacterPool> characters_;
    std::deque<GamePadState> pads_;
    AIScriptInstance instance_{};
};

TEST_F(AIGameCasting, ACasterHoldsItsMagicOnTheTargetUntilItHasMoved)
{
    GizmoMagic* rock = Target("rock");
    CharacterInstance* witch = Caster("witch");
    EXPECT_EQ(Run({"rock"}, witch), 0);
    EXPECT_EQ(witch->magicTarget, rock);
    EXPECT_NE(witch->typeBlock.control->flags & (1u << 18), 0u) << "the magic input is held";
    EXPECT_EQ(instance_.lookAt, rock->centre);
    // Later calls pass no words: the target was chosen on the first call, and the line now just
    // waits for that gizmo's set to reach its end.
    EXPECT_EQ(Run({}, witch, 0), 0);
    GameAnimSet_JumpToEnd(rock->animSet); // played to its end
    EXPECT_EQ(Run({}, witch, 0), 1);

    // A target already at its end, or switched off, is not chosen.
    EXPECT_EQ(Run({"name=rock"}, witch), 1);
    // Rewinding the set first leaves the cleared active flag as the only reason for the next
    // refusal.
    GameAnimSet_JumpToStart(rock->animSet);
    rock->flags &= ~kGizmoActive;
    EXPECT_EQ(Run({"rock"}, witch), 1);
    rock->flags |= kGizmoActive;
    // Not ready yet: the line waits without casting.
    rock->magicState |= kMagicUnresolved;
    // The earlier cast left this pointer on the rock. Clearing it lets the null check below prove
    // that the waiting call did not set it.
    witch->magicTarget = nullptr;
    EXPECT_EQ(Run({"rock"}, witch), 0);
    EXPECT_EQ(witch->magicTarget, nullptr);
    rock->magicState &= ~kMagicUnresolved;
}

TEST_F(AIGameCasting, DarkTargetsNeedDarkMagic)
{
    GizmoMagic* urn = Target("urn", 0, kMagicDark);
    CharacterInstance* witch = Caster("witch");
    CharacterInstance* demon = Caster("demon");
    gPlayState.freePlay = 1;
    int32_t presses = 0;
    // Ten calls of 0.1 seconds make one second, so a press every half second gives 2. The wait has
    // no end of its own here: each call returns 0 and takes no target.
    for (int i = 0; i < 10; ++i) {
        witch->typeBlock.control->requested = 0;
        EXPECT_EQ(Run({"urn"}, witch, i == 0), 0) << "without the ability it waits";
        presses += (witch->typeBlock.control->requested & kMagic) == kMagic;
    }
    EXPECT_EQ(presses, 2) << "pressing magic every half second in free play";
    EXPECT_EQ(witch->magicTarget, nullptr);
    // The demon starts a new line on the same script instance, and nothing left from the witch's
    // waiting line keeps it from taking the urn.
    EXPECT_EQ(Run({"urn"}, demon), 0);
    EXPECT_EQ(demon->magicTarget, urn);
}

TEST_F(AIGameCasting, ThrowableAndHitTriggeredTargets)
{
    GizmoMagic* crate = Target("crate");
    CharacterInstance* witch = Caster("witch");
    CharacterInstance* foe = Caster("troll");
    EXPECT_EQ(Run({"crate", "throwable"}, witch), 0) << "nobody to throw it at";
    EXPECT_EQ(witch->magicTarget, nullptr) << "the magic is let go again";
    EXPECT_EQ(witch->typeBlock.control->flags & (1u << 18), 0u);
    // Throwing looks at the nearest opponent, a different field from the opponent that the push
    // and zap tests set.
    witch->ai.creature.nearestOpponent = &foe->ai.creature;
    // With someone to throw at, the line is done on its first call and does not wait for the
    // crate's set to play out, though the caster keeps the crate as its target.
    EXPECT_EQ(Run({"crate", "throwable"}, witch), 1);
    EXPECT_EQ(witch->magicTarget, crate);

    // This word changes the gizmo itself by setting a flag on it, and unlike a throw it keeps the
    // line open.
    EXPECT_EQ(Run({"crate", "triggered_by_hit"}, witch), 0);
    EXPECT_NE(crate->magicFlags & kMagicBoltCompletes, 0u) << "a hit completes it";
    EXPECT_EQ(Run({}, witch, 0), 0) << "and the line waits for it";
}

TEST_F(AIGameCasting, ThePlayerNodesTargetIsCastAt)
{
    GizmoMagic* rock = Target("rock");
    CharacterInstance* witch = Caster("witch");
    AIPlayer node{};
    node.magicTarget = rock;
    AISystem system{};
    system.firstPlayer = &node;
    const AIScriptCommand* row = nullptr;
    for (const AIScriptCommand* r = AIGame_ActionTable; r->name && !row; ++r)
        if (std::string(r->name) == "UsePlayerNodeMagic")
            row = r;
    ASSERT_NE(row, nullptr);
    // No words are passed, so the target can only come from the player node. The later call, with
    // first at 0, ends once the rock's set is at its end, just as a plain UseMagic line does.
    EXPECT_EQ(row->handler(&system, &instance_, &witch->ai.creature, nullptr, 0, 1), 0);
    EXPECT_EQ(witch->magicTarget, rock);
    GameAnimSet_JumpToEnd(rock->animSet);
    EXPECT_EQ(row->handler(&system, &instance_, &witch->ai.creature, nullptr, 0, 0), 1);
}

} // namespace
