/*
 * Runs the bolt hit test and deflection against three characters, with real parts, hits and
 * camera, and compares what happened as lines of text. The service callbacks and the rumble
 * recorder write to one shared log as they are called; Logged() then adds what the hits and the
 * camera jolt left behind. The fixture swaps a set of game globals for its own and puts them back
 * in TearDown, so the two have to come in pairs, also where a test calls them itself between
 * cases.
 */
#include "game/actions/PartBolts.h"

#include "game/actions/ActionHandlers.h"
#include "game/actions/ActionTypes.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/controls/GamePadsTestSupport_test.h"
#include "gameapi/effects/objects/part/Parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The recorders are lambdas without captures, since the services hold plain function pointers, so
// they reach the log through this global. It points at the fixture's log only between SetUp and
// TearDown.
std::vector<std::string>* gLog = nullptr;
// The characters' pads, for the rumble recorder to name them.
const PlayerPadFor* gPads = nullptr;
void Note(const std::string& s) { gLog->push_back(s); }
std::string Name(const CharacterInstance* c) { return c ? "c" + std::to_string(c->index) : "none"; }

// Three characters in a row along x: 0 the caster, 1 the bolt's target, 2 a bystander. Every
// neighbour the hit reaches is recorded.
class PartBolts : public ::testing::Test {
public:
    // Two actions of the characters' own table: busy, and busy once it holds on.
    static constexpr int16_t kBusy = 8, kBusyWhileHeld = 9;
    // Damage is read as the difference from this: 10 down to 7 is logged as lost 3.
    static constexpr int8_t kHitPoints = 10;
    static constexpr uint32_t kCharWasHit = 0x2; // the victim's noted hit
    void SetUp() override
    {
        saved_ = gPartBoltServices;
        savedCamera_ = gGameCamDefault;
        camera_ = std::make_unique<GameCamera>();
        gGameCamDefault = camera_.get();
        savedParts_ = effectParts;
        savedModule_ = partModule;
        // A pool of real parts: deflections make theirs here.
        effectParts = EffectPartPool{};
        // The pool's memory, with room for four parts, belongs to the fixture and must stay as
        // long as effectParts points into it.
        partMemory_.assign(sizeof(EffectPart) * 4 + 16, 0);
        uint8_t* bump = partMemory_.data();
        Parts_Init(4, &bump, partMemory_.data() + partMemory_.size(), 0);
        savedCharacters_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        savedTypes_ = gActionTypes;
        savedTypeCount_ = gActionTypeCount;
        // Every action starts with no flags, so action 1 is an ordinary one; 7, 8 and 9 get the
        // flags the tests need.
        types_.assign(kActionTypeCount, ActionType{});
        types_[7].flags = kActionTypeBoltProof;
        types_[kBusy].flags = kActionBusy;
        types_[kBusyWhileHeld].flags = kActionBusyWhileHeld;
        gActionTypes = types_.data();
        gActionTypeCount = kActionTypeCount;
        characters_.reset(new CharacterInstance[3]);
        for (int32_t i = 0; i < 3; ++i) {
            CharacterInstance& c = characters_[i];
            c.index = static_cast<uint8_t>(i);
            // Both low bits set and nothing in the top byte: the state the hit test accepts.
            c.stateFlags = 3;
            c.typeBlock.action.id = 1;
            c.scaledRadius = 0.5f;
            c.halfHeight = 1.0f;
            // At 10 apart, with a reach of 0.25 + 0.5 = 0.75, one bolt cannot touch two
            // characters.
            c.position[0] = 10.0f * static_cast<float>(i);
            c.entry = &entries_[i];
            c.hitPoints = kHitPoints;
            c.maxHitPoints = kHitPoints;
            // Every character a player's, with a pad: the rumbles reach its motor.
            pads_[i].Give(&c);
        }
        gPads = pads_;
        savedRumble_ = gPadRumble;
        // Finds the character by the address of its pad record and notes the strength alone; a pad
        // outside the three leaves no line.
        gPadRumble = [](RyPadRecord* pad, float, int32_t, int32_t, float strength) {
            for (int32_t i = 0; i < 3; ++i)
                if (pad == &gPads[i].record) {
                    char t[48];
                    std::snprintf(t, sizeof t, "rumble c%d %.2f", i, strength);
                    Note(t);
                }
        };
        gCharacterInstances = characters_.get();
        gCharacterCount = 3;
        log_.clear();
        gLog = &log_;

        PartBoltServices& s = gPartBoltServices;
        // Character 2 is on team 4 and the others on none, so a bolt that spares its team can
        // spare only character 2.
        s.team = [](const CharacterInstance* c) { return int32_t{c->index == 2 ? 4 : -1}; };
        s.push = [](CharacterInstance* c, const float* by) {
            char t[64];
            std::snprintf(t, sizeof t, "push %s %.2f %.2f %.2f", Name(c).c_str(), by[0], by[1], by[2]);
            Note(t);
        };
        s.specialHit = [](EffectPart*, CharacterInstance* c) { Note("special " + Name(c)); };

        bolt_ = EffectPart{};
        bolt_.kind = kBoltPartKind;
        bolt_.radius = 0.25f;
        bolt_.owner = reinterpret_cast<uintptr_t>(&characters_[0]);
        bolt_.ownerWords[kBoltPartTarget] = reinterpret_cast<uintptr_t>(&characters_[1]);
        bolt_.ownerWords[kBoltPartDamage] = 0x10003; // 16 bits: 3
        bolt_.ownerWords[kBoltPartHitKind] = kHitBolt;
        bolt_.velocity[0] = 8.0f;
        // Past both delays, so a test that is not about age can hit at once.
        bolt_.age = 1.0f;
        // A live part: its end is the bolt's kill.
        bolt_.flags = PART_STATE_LIVE;
        // A deflection copies the callbacks, so a part made from this bolt carries this one too.
        bolt_.callbacks.onEnd = [](EffectPart*, int32_t) { Note("kill"); };
    }
    void TearDown() override
    {
        // The globals let go of the fixture's memory here, before its members are destroyed.
        gPartBoltServices = saved_;
        gPadRumble = savedRumble_;
        gPads = nullptr;
        gGameCamDefault = savedCamera_;
        effectParts = savedParts_;
        partModule = savedModule_;
        gCharacterInstances = savedCharacters_;
        gCharacterCount = savedCount_;
        gActionTypes = savedTypes_;
        gActionTypeCount = savedTypeCount_;
        gLog = nullptr;
    }
    // Puts the bolt at character i (with an offset).
    void At(int32_t i, float dx = 0.0f, float dy = 0.0f)
    {
        bolt_.position[0] = characters_[i].position[0] + dx;
        bolt_.position[1] = characters_[i].position[1] + dy;
        bolt_.position[2] = characters_[i].position[2];
    }

    // The game's default camera takes the jolts: "jolt" and the sign in the log.
    void Clear()
    {
        // Resets the log, the hits and the jolt but not the bolt, the actions or the shields,
        // which a test has to put back itself.
        log_.clear();
        for (int32_t i = 0; i < 3; ++i) {
            characters_[i].flags4532 &= ~kCharWasHit;
            characters_[i].lastAttacker = nullptr;
            characters_[i].hitPoints = kHitPoints;
        }
        camera_->joltAmplitude = 0.0f;
        camera_->joltSign = false;
    }
    // Then the hits the characters took: who hit them and the points they lost.
    std::vector<std::string> Logged() const
    {
        // The hit and jolt lines are read from state at the end, so their place in the list does
        // not tell when they happened: a hit is dealt before its push, yet is listed after it.
        std::vector<std::string> out = log_;
        for (int32_t i = 0; i < 3; ++i) {
            const CharacterInstance& c = characters_[i];
            if (c.flags4532 & kCharWasHit)
                out.push_back("hit " + Name(&c) + " by " + Name(c.lastAttacker) + " lost " +
                              std::to_string(kHitPoints - c.hitPoints));
        }
        // The jolt's size and sign are kept apart: a deflection's -0.2 is read back as 0.2 with
        // joltSign set.
        if (camera_->joltAmplitude > 0.0f) {
            char t[32];
            const float a = camera_->joltAmplitude;
            std::snprintf(t, sizeof t, "jolt %.2f", camera_->joltSign ? -a : a);
            out.push_back(t);
        }
        return out;
    }

    PartBoltServices saved_;
    GameCamera* savedCamera_ = nullptr;
    std::unique_ptr<GameCamera> camera_;
    EffectPartPool savedParts_;
    PartModuleState savedModule_;
    std::vector<uint8_t> partMemory_;
    CharacterInstance* savedCharacters_ = nullptr;
    int32_t savedCount_ = 0;
    ActionType* savedTypes_ = nullptr;
    int32_t savedTypeCount_ = 0;
    // gActionTypes points into this, so it must not be resized after SetUp has handed it over.
    std::vector<ActionType> types_;
    std::unique_ptr<CharacterInstance[]> characters_;
    CharListEntry entries_[3];
    PlayerPadFor pads_[3];
    PadRumbleEntry savedRumble_ = nullptr;
    EffectPart bolt_{};
    std::vector<std::string> log_;
};

TEST_F(PartBolts, TheOwnTargetIsSparedForHalfASecondAndEveryoneElseForAQuarter)
{
    struct Case {
        int32_t at;
        float age;
        bool hit;
    };
    const Case cases[] = {
        {1, 0.0f, false}, {1, 0.3f, false}, {1, 0.49f, false}, {1, 0.5f, true}, // the bolt's own target
        {2, 0.2f, false}, {2, 0.25f, true},                                      // a bystander
        {0, 0.24f, false}, {0, 0.3f, true},                                      // its caster, as anyone else
    };
    for (const Case& c : cases) {
        Clear();
        At(c.at);
        bolt_.age = c.age;
        // The hit test does not look at the live flag, so the same bolt serves every case though
        // an earlier hit has ended it.
        CharacterInstance* hit = Bolt_HitCharacters(&bolt_, 1);
        EXPECT_EQ(hit, c.hit ? &characters_[c.at] : nullptr) << c.at << " at " << c.age;
        EXPECT_EQ(Logged().empty(), !c.hit) << c.at << " at " << c.age;
    }
}

// Each case starts from a bolt that would hit character 2 and alters the bolt, the character or a
// service.
TEST_F(PartBolts, OnlyReachableCharactersThatMayBeHitCount)
{
    struct Case {
        const char* what;
        void (*set)(PartBolts* t);
        bool hit;
    };
    // The distances sit around the reach of 0.25 + 0.5 = 0.75 sideways and 0.25 + 1 = 1.25 upward.
    // An offset of 0.8 misses the box; 0.6 on both x and z passes it, but the distance is about
    // 0.85, too far for the ellipsoids.
    const Case cases[] = {
        {"a plain hit", [](PartBolts*) {}, true},
        {"another kind", [](PartBolts* t) { t->bolt_.kind = 2; }, false},
        {"another kind, special flag", [](PartBolts* t) { t->bolt_.kind = 2, t->bolt_.flags = kBoltPartSpecial; }, true},
        {"inactive", [](PartBolts* t) { t->characters_[2].stateFlags = 2; }, false},
        {"a high state bit", [](PartBolts* t) { t->characters_[2].stateFlags = 0x01000003; }, false},
        {"a bolt-proof action", [](PartBolts* t) { t->characters_[2].typeBlock.action.id = 7; }, false},
        {"action 58", [](PartBolts* t) { t->characters_[2].typeBlock.action.id = 58; }, false},
        {"action 141", [](PartBolts* t) { t->characters_[2].typeBlock.action.id = 141; }, false},
        {"action 47", [](PartBolts* t) { t->characters_[2].typeBlock.action.id = 47; }, false},
        {"ghosted", [](PartBolts*) { gPartBoltServices.ghosted = [](const CharacterInstance*) { return 1; }; }, false},
        {"its own team spared",
         [](PartBolts* t) { t->bolt_.flags = kBoltPartSparesTeam, t->bolt_.ownerWords[kBoltPartTeam] = 4; }, false},
        {"another team", [](PartBolts* t) { t->bolt_.flags = kBoltPartSparesTeam, t->bolt_.ownerWords[kBoltPartTeam] = 3; },
         true},
        {"marked only, unmarked", [](PartBolts* t) { t->bolt_.flags = kBoltPartOnlyMarked; }, false},
        {"marked only, marked",
         [](PartBolts* t) { t->bolt_.flags = kBoltPartOnlyMarked, t->entries_[2].kindFlags = kCharMarkedForBolts; }, true},
        {"beside it", [](PartBolts* t) { t->bolt_.position[0] += 0.8f; }, false},
        {"at a corner of its box", [](PartBolts* t) { t->bolt_.position[0] += 0.6f, t->bolt_.position[2] += 0.6f; },
         false}, // the boxes meet, the ellipsoids do not
        {"above it", [](PartBolts* t) { t->bolt_.position[1] += 1.5f; }, false},
        {"above, a flier and a high bolt",
         [](PartBolts* t) {
             // 1.5 is beyond the reach of 1.25, so this hits only because the height is skipped
             // and a high bolt returns before the ellipsoid test.
             t->bolt_.position[1] += 1.5f, t->bolt_.flags = kBoltPartHigh;
             gPartBoltServices.flies = [](const CharacterInstance*) { return 1; };
         },
         true},
        {"bolt-immune", [](PartBolts*) { gPartBoltServices.boltImmune = [](const CharacterInstance*) { return 1; }; },
         false},
    };
    for (const Case& c : cases) {
        // The cases change services and characters, so each gets a new fixture. The first TearDown
        // answers the framework's own SetUp, and the last SetUp is answered by the framework's
        // TearDown.
        TearDown();
        SetUp();
        At(2);
        c.set(this);
        EXPECT_EQ(Bolt_HitCharacters(&bolt_, 1) != nullptr, c.hit) << c.what;
    }

    // Without the vertical test the boxes meet above the character, and the ellipsoids decide.
    TearDown();
    SetUp();
    // Straight above, the ellipsoids reach 1.25, so 1.5 misses and 1.2 hits.
    At(2, 0.0f, 1.5f);
    EXPECT_EQ(Bolt_HitCharacters(&bolt_, 0), nullptr);
    At(2, 0.0f, 1.2f);
    EXPECT_EQ(Bolt_HitCharacters(&bolt_, 0), &characters_[2]);
}

TEST_F(PartBolts, AHitEndsTheBoltJoltsTheCameraAndHurtsPushesOrShields)
{
    At(2);
    Bolt_HitCharacters(&bolt_, 1);
    // The damage word 0x10003 keeps its low 16 bits and costs 3 points, and the velocity of 8
    // along x is scaled to the radius, a push of 0.5. The rumbles come from inside
    // Character_TakeHit.
    EXPECT_EQ(Logged(),
              (std::vector<std::string>{"kill", "rumble c2 0.50", "rumble c0 0.50", "push c2 0.50 0.00 0.00",
                                        "hit c2 by c0 lost 3", "jolt 0.20"}))
        << "the hit rumbles both players' pads";

    struct Case {
        const char* what;
        void (*set)(PartBolts* t);
        std::vector<std::string> expected;
        void (*check)(PartBolts* t) = nullptr; // what the hit did to the character
    };
    // Each list differs from the plain hit where its branch does: a kept bolt has no kill line, an
    // anonymous one leaves the caster's pad still, a block rumbles both pads but costs no points,
    // and state bit 2 drops just the push.
    const Case cases[] = {
        {"kept by its bounce flags", [](PartBolts* t) { t->bolt_.ownerWords[kBoltPartKeep] = 1; },
         {"rumble c2 0.50", "rumble c0 0.50", "push c2 0.50 0.00 0.00", "hit c2 by c0 lost 3", "jolt 0.20"}},
        {"anonymous", [](PartBolts* t) { t->bolt_.ownerWords[kBoltPartAnonymous] = 1; },
         {"kill", "rumble c2 0.50", "push c2 0.50 0.00 0.00", "hit c2 by none lost 3", "jolt 0.20"}},
        {"a full shield",
         [](PartBolts* t) {
             // A shield of 1.0 is just enough to send the hit to Character_ShieldHit. Its 2 points
             // cannot outlast 3 damage, so it ends at 0, and no hit line is expected for the
             // character itself.
             t->characters_[2].typeBlock.shield = 1.0f;
             t->characters_[2].typeBlock.shieldHitPoints = 2;
         },
         // The shield hit shakes both players' pads.
         {"kill", "rumble c2 0.75", "rumble c0 0.80", "push c2 0.50 0.00 0.00", "jolt 0.20"},
         [](PartBolts* t) {
             // The shield takes the whole hit and breaks: down, with its short cooldown.
             const CharacterInstance& c = t->characters_[2];
             EXPECT_EQ(c.typeBlock.shieldHitPoints, 0);
             EXPECT_EQ(c.typeBlock.shield, 0.0f);
             EXPECT_FLOAT_EQ(c.typeBlock.sparkle, 0.5f);
         }},
        {"blocking", [](PartBolts*) { gPartBoltServices.blocks = [](const CharacterInstance*) { return 1; }; },
         {"kill", "rumble c2 0.50", "rumble c0 0.50", "push c2 0.50 0.00 0.00", "jolt 0.20"}},
        {"state bit 2: hit, not pushed", [](PartBolts* t) { t->characters_[2].stateFlags = 3 | 4; },
         {"kill", "rumble c2 0.50", "rumble c0 0.50", "hit c2 by c0 lost 3", "jolt 0.20"}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        At(2);
        c.set(this);
        EXPECT_EQ(Bolt_HitCharacters(&bolt_, 1), &characters_[2]) << c.what;
        EXPECT_EQ(Logged(), c.expected) << c.what;
        if (c.check)
            c.check(this);
    }
}

// First checks which actions count as busy, then follows one deflection in detail, and last calls
// Bolt_Deflect directly for the outgoing direction and for the calls that make nothing.
TEST_F(PartBolts, ABusyCharacterSendsTheBoltBackAsANewPartOfItsOwn)
{
    // Static so that the captureless callback can set it; cleared below because its value outlives
    // the test.
    static EffectPart* made;
    made = nullptr;
    gPartBoltServices.created = [](EffectPart* p) {
        made = p;
        Note("created");
    };
    // Busy by its action: a busy action, or one busy while it holds on (sub-state bit 1).
    struct Case {
        const char* what;
        int16_t action;
        uint8_t subState;
        bool deflects;
    };
    const Case cases[] = {
        {"an ordinary action", 1, 2, false},
        {"a busy action", kBusy, 0, true},
        {"held on", kBusyWhileHeld, 2, true},
        {"not yet held", kBusyWhileHeld, 0, false},
    };
    for (const Case& c : cases) {
        Clear();
        // The case before ended the bolt and Clear leaves it so, so it is made live again for
        // Part_Kill to end.
        bolt_.flags = PART_STATE_LIVE;
        characters_[2].typeBlock.action.id = c.action;
        characters_[2].typeBlock.action.subState = c.subState;
        At(2);
        // The character is returned for a hit and for a deflection alike, so the log has to tell
        // them apart.
        EXPECT_EQ(Bolt_HitCharacters(&bolt_, 1), &characters_[2]) << c.what;
        const std::vector<std::string> logged = Logged();
        const bool hit = std::find_if(logged.begin(), logged.end(), [](const std::string& s) {
                             return s.rfind("hit c2", 0) == 0;
                         }) != logged.end();
        EXPECT_EQ(hit, !c.deflects) << c.what;
        EXPECT_EQ(std::count(log_.begin(), log_.end(), "rumble c2 0.75"), c.deflects ? 1 : 0) << c.what;
    }
    characters_[2].typeBlock.action.id = kBusy;
    // Ends the parts the busy cases made, so the next deflection does not share the pool of four
    // with them. The Clear after it drops anything this logs.
    for (int32_t i = 0; i < effectParts.count; ++i)
        Part_Kill(&effectParts.parts[i], PART_KILL_SILENT);
    Clear();
    bolt_.flags = PART_STATE_LIVE;
    characters_[2].yaw = 0x8000; // facing back along -z
    At(2);
    EXPECT_EQ(Bolt_HitCharacters(&bolt_, 1), &characters_[2]);
    // No hit or push line: a deflection takes the place of both, and its jolt has the opposite
    // sign.
    EXPECT_EQ(Logged(), (std::vector<std::string>{"kill", "created", "rumble c2 0.75", "jolt -0.20"}));
    EXPECT_EQ(bolt_.flags & PART_STATE_LIVE, 0u) << "the old bolt is over";
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made >= effectParts.parts && made < effectParts.parts + effectParts.count) << "a part of the pool";
    EXPECT_NE(made->flags & PART_STATE_LIVE, 0u);
    EXPECT_EQ(made->owner, reinterpret_cast<uintptr_t>(&characters_[2]));
    EXPECT_EQ(made->kind, kBoltPartKind);
    EXPECT_EQ(made->ownerWords[kBoltPartTarget], bolt_.ownerWords[kBoltPartTarget]);
    EXPECT_EQ(made->ownerWords[kBoltPartDamage], bolt_.ownerWords[kBoltPartDamage]);
    EXPECT_EQ(made->radiusA, bolt_.radius);
    EXPECT_NEAR(made->position[0], bolt_.position[0], 1e-5f) << "it leaves from where the bolt was";
    // Pitch and yaw each stray by 30 degrees at most, so the z part is no higher than -8 times
    // 0.75 = -6, whatever the random numbers give.
    EXPECT_LT(made->velocity[2], 0.0f) << "sent back the way the character faces";

    // The direction out: a unit vector, tipped up or level, around the facing.
    Clear();
    float direction[3] = {};
    bolt_.ownerWords[kBoltPartTarget] = 0;
    bolt_.flags = PART_STATE_LIVE;
    EffectPart* again = Bolt_Deflect(&bolt_, &characters_[2], direction, nullptr, 1, 3);
    ASSERT_NE(again, nullptr);
    // The created callback has set made again, so this checks that it was handed the same part
    // that was returned.
    EXPECT_EQ(again, made);
    EXPECT_NEAR(std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]),
                1.0f, 1e-4f);
    EXPECT_LT(direction[2], -0.4f); // within a sixth of a turn of -z

    // Without leave, or from a bolt without a source, nothing new flies.
    Clear();
    // The first call has no leave but still rumbles and jolts for character 2; the second has
    // neither owner nor character and only ends the bolt. Hence two kills and one rumble in the
    // log.
    bolt_.flags = PART_STATE_LIVE;
    EXPECT_EQ(Bolt_Deflect(&bolt_, &characters_[2], nullptr, nullptr, 0, -1), nullptr);
    bolt_.owner = 0;
    bolt_.flags = PART_STATE_LIVE;
    EXPECT_EQ(Bolt_Deflect(&bolt_, nullptr, nullptr, nullptr, 1, -1), nullptr);
    EXPECT_EQ(Logged(), (std::vector<std::string>{"kill", "rumble c2 0.75", "kill", "jolt -0.20"}));
}

} // namespace
