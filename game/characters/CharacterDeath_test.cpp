/*
 * Exercises a character's death and what follows it: the guarded kill, the one-shot switches,
 * blasts and studs, revival, crates, creature spawners, respawn under a flood, and the links and
 * items the dead leave behind. Most cases take characters from a pool through the fixture, set the
 * few fields that matter, call Character_Killed or the dead-character pass, and compare fields
 * afterwards. Much of the state is global, so cases save it first and put local objects behind
 * global pointers only for their own length. The scripts and hooks write into one shared call
 * list, which is how a death being heard is checked. Later fixtures build on the first one to add
 * placed items.
 */
#include "game/camera/CharacterCamera.h"
#include "game/sound/GameSoundsScope_test.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "game/camera/GameCamera.h"
#include "game/characters/AlterEgo.h"
#include "game/characters/CharacterCreate.h"
#include "game/builder/BuilderSurface.h"
#include "game/characters/CharacterTempChange.h"
#include "game/characters/CharacterDead.h"
#include "game/characters/CharacterDeath.h"
#include "game/levels/EffectSlots.h"
#include "game/characters/CharacterHits.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"
#include "game/characters/BodyPiecesTestSupport_test.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/HeardScriptTestSupport_test.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/items/GizItem.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AISpawners.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AISystem.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/app/PlayModes.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using chartest::CharacterLevelTest;
using chartest::Calls;

namespace {

using game::test::GameSounds;

// The death's and the crate's effects land in a real particle system: the
// game's named effects over particle types of the same names and indices.
class DeathEffects {
public:
    // Saves the global effect list and world before changing either, so the destructor can put
    // both back. The particle types are loaded first and the effect entries filled from them,
    // because each effect entry must sit at the index its particle type received.
    DeathEffects() : savedNames_(effectNames), savedWorld_(gCurrentWorld)
    {
        // A file root is made only when none is in force. The type file below is written under
        // whichever root is then current.
        if (!ry::test::TestFileRoot())
            ownRoot_ = std::make_unique<ry::test::FileLayerRoot>();
        particles_ = std::make_unique<ParticleSystemScope>();
        if (!gCurrentWorld)
            gCurrentWorld = &world_; // effects start only in a loaded level
        // Type 0 stands for none: a first type holds that slot.
        const char* const names[] = {"first",           "PhotonExplode", "ExplodeOrange_2A", "ExplodeOrange_2B",
                                     "ExplodeOrange_2C", "CRATE_POP",     "CRATE_PART"};
        EXPECT_GE(ptltest::LoadPlainTypes(ry::test::TestFileRoot()->root(), "stuff\\death.ptl",
                                          {std::begin(names), std::end(names)}),
                  0);
        for (const char* name : names) {
            const int32_t type = Particles_FindType(name);
            EXPECT_GE(type, 0) << name;
            // The type index is used directly as an index into defs_, which has kMax (8) slots, so
            // an index outside 0 to 7 is skipped after the expectation has reported a missing
            // type. Seven names are loaded, which leaves one slot to spare.
            if (type < 0 || type >= int32_t(kMax))
                continue;
            std::snprintf(defs_[type].name, sizeof defs_[0].name, "%s", name);
            byName_.push_back({name, type});
        }
        // All eight entries get a valid pointer, used or not, since the count published below is
        // kMax rather than the number of names. An unused entry is a zeroed definition with an
        // empty name.
        for (size_t i = 0; i < kMax; ++i)
            entries_[i] = &defs_[i];
        effectNames.entries = entries_;
        effectNames.count = int32_t(kMax);
    }
    ~DeathEffects()
    {
        // The globals are put back before the members go, because effectNames still points into
        // entries_ and defs_ and gCurrentWorld may point at world_. The particle system is then
        // dropped by hand, while the file root it was loaded through still exists.
        effectNames = savedNames_;
        gCurrentWorld = savedWorld_;
        particles_.reset();
    }
    // A copy would leave effectNames pointing into the first object's arrays, and two destructors
    // would each restore the globals.
    DeathEffects(const DeathEffects&) = delete;
    DeathEffects& operator=(const DeathEffects&) = delete;

    int32_t Type(const std::string& name) const
    {
        for (const auto& [n, t] : byName_)
            if (n == name)
                return t;
        return -1;
    }
    // Where the emitters of the named type in use stand, its bursts' among them.
    std::vector<std::array<float, 3>> EmittersOf(int32_t type) const
    {
        // Walks every emitter slot and keeps those in use with the wanted type. Burst emitters are
        // included, so a caller that wants the two kinds apart must subtract Bursts, as Started
        // does.
        std::vector<std::array<float, 3>> out;
        for (int32_t i = 0; i < particleModule.emitterCount; ++i)
            if (const ParticleEmitter* e = Particles_EmitterAt(i); e && e->inUse && e->type == type)
                out.push_back({e->position[0], e->position[1], e->position[2]});
        return out;
    }
    // Emitters started for the named type (its own effect), not its bursts.
    size_t Started(const std::string& name) const { return EmittersOf(Type(name)).size() - Bursts(name).size(); }
    // The burst emitters of the named type in use.
    std::vector<const ParticleEmitter*> Bursts(const std::string& name) const
    {
        // Goes through the type's own list of burst emitter indices instead of scanning all
        // emitters, which is what separates bursts from started effects. An unknown name gives
        // type -1 and so an empty result.
        std::vector<const ParticleEmitter*> out;
        const int32_t type = Type(name);
        if (const ParticleType* t = type >= 0 ? Particles_TypeAt(type) : nullptr)
            for (int16_t index : t->burstEmitters)
                if (const ParticleEmitter* e = Particles_EmitterAt(index); e && e->inUse)
                    out.push_back(e);
        return out;
    }

private:
    static constexpr size_t kMax = 8;
    EffectNameList savedNames_;
    WorldInfo* savedWorld_;
    WorldInfo world_;
    std::unique_ptr<ry::test::FileLayerRoot> ownRoot_;
    std::unique_ptr<ParticleSystemScope> particles_;
    EffectDefinition defs_[kMax] = {};
    EffectDefinition* entries_[kMax] = {};
    std::vector<std::pair<std::string, int32_t>> byName_;
};

class CharacterDeathTest : public CharacterLevelTest {
protected:
    // The base fixture is set up first. The globals changed here are then kept, the services table
    // is emptied so that no hook from another case is in force, and the frame time is fixed at 0.1
    // s, which the frame counts and timers in the cases below rely on.
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gCharacterDeadServices);
        Keep(gDifficultyLevel);
        Keep(gFightTimer);
        gCharacterDeadServices = CharacterDeadServices{};
        Game_FrameTime = 0.1f;
    }
    void TearDown() override
    {
        script_.reset(); // before the pool its characters live in goes
        CharacterLevelTest::TearDown();
    }
    // Each live character runs the death script, which records the states it enters.
    CharacterInstance* Live(int8_t hitPoints = 3)
    {
        // Gives a character with 3 of 4 hit points by default, so a refill to the maximum can be
        // told from no change. Action id -1 is the value Character_Killed itself uses to clear an
        // action, so no special action is running unless a case sets one.
        CharacterInstance* c = Take();
        c->stateFlags |= kCharInUse | kCharActive;
        c->hitPoints = hitPoints;
        c->maxHitPoints = 4;
        c->typeBlock.action.id = -1;
        script_->Give(c);
        return c;
    }
    // Being handed Calls(), the script records into the same list that the cases clear and count,
    // which is how a "BeenKilled" message becomes visible.
    std::unique_ptr<chartest::HeardScript> script_ =
        std::make_unique<chartest::HeardScript>(std::vector<std::string>{"Base", "BeenKilled"}, &Calls());
    // The life state is the top byte of stateFlags: 0 while alive, 3 once Character_Killed has
    // marked the character as dying. Assigning stateFlags as a whole therefore also sets the life
    // state.
    static uint32_t Life(const CharacterInstance* c) { return c->stateFlags >> 24; }
};

TEST_F(CharacterDeathTest, TheGuardedKillRespectsProtectionUnlessForcedAndNeverKillsTwice)
{
    CharacterInstance* c = Live();
    // Any time above zero refuses an unforced kill before anything is touched, so the life state
    // and the 3 hit points must both survive. The forced kill then sets the timer to zero and goes
    // ahead.
    c->protectionTimer = 1.0f;
    EXPECT_EQ(Character_KillUnlessProtected(c, 3, nullptr, 0, 0, 0, 0.0f), 0);
    EXPECT_EQ(Life(c), 0u);
    EXPECT_EQ(c->hitPoints, 3);
    EXPECT_EQ(Character_KillUnlessProtected(c, 3, nullptr, 1, 0, 0, 0.0f), 1);
    EXPECT_EQ(Life(c), 3u);
    EXPECT_EQ(c->protectionTimer, 0.0f);
    EXPECT_EQ(c->hitPoints, 0);
    // Emptying the list first means that anything in it afterwards came from the second kill. That
    // one is refused by the life state check, which comes before force is looked at, so even a
    // forced kill cannot run the death sequence twice.
    Calls().clear();
    EXPECT_EQ(Character_KillUnlessProtected(c, 3, nullptr, 1, 0, 0, 0.0f), 0);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(CharacterDeathTest, TheResetCameraSwitchResetsTheVictimsCameraForThisDeathOnly)
{
    // The game's own reset, on real camera blocks.
    GameCamera* keptDefault = gGameCamDefault;
    GameCamera cameras[1] = {};
    gGameCamDefault = &cameras[0];
    CharacterInstance* c = Live();
    EXPECT_EQ(GameCam_ForCharacter(c), &cameras[0]);
    // A nonzero jolt serves as a marker that a reset wipes. The death goes through
    // Character_Killed directly because the guarded kill jolts a player's camera, which could
    // disturb the marker.
    cameras[0].joltAmplitude = 2.0f;
    gResetCameraOnDeath = 1;
    Character_Killed(c, 0, nullptr, 0, 0, 0.0f, 0);
    // The switch is copied and cleared at the very start of the death, so it is already 0 here
    // although the reset itself happens much later in the sequence.
    EXPECT_EQ(gResetCameraOnDeath, 0);
    EXPECT_EQ(cameras[0].joltAmplitude, 0.0f);
    EXPECT_EQ(cameras[0].sock.sock, -1);
    // Without the switch the next death leaves the camera alone.
    cameras[0].joltAmplitude = 2.0f;
    CharacterInstance* d = Live();
    Character_Killed(d, 0, nullptr, 0, 0, 0.0f, 0);
    EXPECT_EQ(cameras[0].joltAmplitude, 2.0f);
    // The default camera must be put back before the local array goes out of scope, or the global
    // would point at dead stack memory.
    gGameCamDefault = keptDefault;
}

TEST_F(CharacterDeathTest, AFormationLeadersDeathHandsLeadershipToALiveMember)
{
    CharacterFormation f;
    CharacterInstance* a = Live();
    CharacterInstance* b = Live();
    CharacterInstance* d = Live();
    // Overwrites all the flags, leaving a life state of 0 but without the active bit. The handover
    // requires the full state mask, so this member is dropped from the list and cannot be chosen
    // although it comes before the live one.
    d->stateFlags = kCharInUse; // taken but not active
    f.members[0] = a;
    f.members[1] = d;
    f.members[2] = b;
    f.leader = a;
    a->formation = b->formation = &f;
    Character_Killed(a, 3, nullptr, 0, 0, 0.0f, 0);
    // Traced through the handover: slot 0 is cleared because it holds the dead, slot 1 because its
    // member is not active, and slot 2 is the one left that is live. The result is the same
    // whichever end the search starts from.
    EXPECT_EQ(f.leader, b);
    EXPECT_EQ(f.members[0], nullptr);
    Character_Killed(b, 3, nullptr, 0, 0, 0.0f, 0);
    // The second death clears the last live slot, and with nobody left to choose the leader
    // becomes null instead of keeping a pointer to the dead.
    EXPECT_EQ(f.leader, nullptr);
}

// A creature a spawner placed comes back after its death, unless a player
// killed a rewarding one: that player is paid instead. A revivable type
// comes back in a level with revival.
TEST_F(CharacterDeathTest, ASpawnersCreatureComesBackUnlessAPlayerKilledARewardingOne)
{
    Keep(gCurrentWorld);
    Keep(PlayerSlots[0]);
    Keep(gRevivableCharacterIds[0]);
    Keep(gRevivableCharacterIds[1]);
    WorldInfo world;
    LevelRecord level;
    world.level = &level;
    gCurrentWorld = &world;
    pickup_test::StudsInFlight studs; // the reward flies out as real stud parts
    GizmoObstacle spawner;
    spawner.kind = 10;
    spawner.kind10Bytes[2] = 1; // rewarding
    spawner.itemTypeId = 4;
    // The killer counts as a player because it is in PlayerSlots, not because of its playerIndex,
    // which is not set here. The guard differs from it only in not being in a slot.
    CharacterInstance* player = Live();
    PlayerSlots[0] = player;
    CharacterInstance* guard = Live();
    // Kills a new creature of the shared spawner. The spawner is held by pointer, so whatever kind
    // and reward the case has just written is what the death reads. The raised top point is where
    // the reward should appear.
    auto killed = [&](CharacterInstance* by) {
        CharacterInstance* c = Live();
        c->placingGizmo = &spawner;
        c->topPoint[1] = 2.5f;
        Character_Killed(c, 3, by, 0, 0, 0.0f, 0);
        return c;
    };
    const struct {
        const char* what;
        CharacterInstance* by;
        uint8_t reward;
        uint8_t kind;
        bool comesBack;
        uint64_t paid;
    } cases[] = {
        {"a rewarding one killed by a player", player, 1, 10, false, 10000},
        {"a rewarding one killed by another character", guard, 1, 10, true, 0},
        {"a rewarding one killed by nobody", nullptr, 1, 10, true, 0},
        {"a plain one", player, 0, 10, false, 0},
        {"not a creature spawner", nullptr, 1, 5, false, 0},
    };
    for (const auto& k : cases) {
        studs.Clear();
        spawner.kind10Bytes[2] = k.reward;
        spawner.kind = k.kind;
        // The body is a good witness of revival, as the death creates one only when the character
        // comes back. For the plain spawner, reward byte 0 leaves the revival mark false, and
        // there is no placement object to set it, so a player killing it neither pays nor revives.
        // For kind 5 the spawner rule ends before it looks at the reward.
        CharacterInstance* c = killed(k.by);
        EXPECT_EQ(studs.Value(), k.paid) << k.what;
        EXPECT_EQ(c->body != nullptr, k.comesBack) << k.what << ": one that comes back has a fresh body";
        EXPECT_EQ(c->ai.aiState, k.comesBack ? 1 : 0) << k.what;
        if (k.comesBack) {
            EXPECT_FLOAT_EQ(c->deadTime, 1.0f) << k.what;
            EXPECT_FLOAT_EQ(c->ai.delayTimer, 1.0f) << k.what;
        }
    }
    // The last case left the spawner as kind 5, so it is made a rewarding creature spawner again
    // before the position of the reward is checked. The nonempty assertion keeps the loop over the
    // parts from passing with nothing to look at.
    spawner.kind = 10;
    spawner.kind10Bytes[2] = 1;
    studs.Clear();
    killed(player);
    ASSERT_FALSE(studs.Parts().empty());
    EXPECT_EQ(studs.Value(), 10000u);
    for (const EffectPart* p : studs.Parts())
        EXPECT_FLOAT_EQ(p->position[1], 2.5f) << "at its reward point";

    // A level with revival brings back only its two revivable types.
    level.flags2 = 0x2;
    // With level flag 0x2 the revival rule answers from the two type ids alone and returns before
    // the spawner is looked at. A spawner's creature of another type thus stays dead, though the
    // same kill by nobody revived it in the cases above.
    gRevivableCharacterIds[0] = 7;
    CharacterInstance* revivable = Live();
    revivable->typeId = 7;
    Character_Killed(revivable, 3, nullptr, 0, 0, 0.0f, 0);
    EXPECT_NE(revivable->body, nullptr);
    EXPECT_EQ(revivable->ai.aiState, 1);
    CharacterInstance* other = killed(nullptr);
    EXPECT_EQ(other->ai.aiState, 0) << "the spawner's rule is not used in such a level";
    EXPECT_EQ(other->body, nullptr);
    CharacterInstance* revivedPlayer = Live();
    PlayerSlots[0] = player;
    // The type matches, so the revival mark is true, but the last step of the death also requires
    // a character that is not a player.
    revivedPlayer->typeId = 7;
    revivedPlayer->playerIndex = 0;
    Character_Killed(revivedPlayer, 3, nullptr, 0, 0, 0.0f, 0);
    EXPECT_EQ(revivedPlayer->body, nullptr) << "a player is never revived this way";
    EXPECT_EQ(revivedPlayer->ai.aiState, 0);
}

// An explosive type blows up in three blasts; a vehicle's fly on with half
// its velocity; the skip switch and other types give none.
TEST_F(CharacterDeathTest, AnExplosiveTypeBlowsUpAndAVehiclesBlastsFlyOn)
{
    DeathEffects effects;
    const std::vector<std::string> blasts = {"ExplodeOrange_2A", "ExplodeOrange_2B", "ExplodeOrange_2C"};
    // Bit 26 is the explosive category that the death tests, and bit 13, added further down, is
    // the vehicle one. Without the vehicle bit each blast is a started emitter; with it each is a
    // burst that carries a velocity.
    entries[0].kindFlags = 1u << 26;
    CharacterInstance* c = Live();
    c->entry = &entries[0];
    c->centre[0] = 4.0f;
    Character_Killed(c, 3, nullptr, 0, 0, 0.0f, 0);
    for (const std::string& name : blasts) {
        const auto at = effects.EmittersOf(effects.Type(name));
        ASSERT_EQ(at.size(), 1u) << name;
        EXPECT_EQ(at[0][0], 4.0f) << name << " at the centre";
        EXPECT_TRUE(effects.Bursts(name).empty()) << name << " stands still";
    }

    entries[0].kindFlags = (1u << 26) | (1u << 13);
    CharacterInstance* v = Live();
    v->entry = &entries[0];
    v->velocity[0] = 6.0f;
    // A particle step long enough for a one-particle burst to give one.
    const float keptStep = RyGetParticleTimeStep();
    RySetParticleTimeStep(0.1f);
    Character_Killed(v, 3, nullptr, 0, 0, 0.0f, 0);
    RySetParticleTimeStep(keptStep);
    for (const std::string& name : blasts) {
        const auto bursts = effects.Bursts(name);
        ASSERT_FALSE(bursts.empty()) << name;
        // The blasts take half of the velocity before the death slows the vehicle itself: 6 gives
        // 3 for the burst, and then 6 becomes 3 for the vehicle. With the steps the other way
        // round the burst would get 1.5.
        EXPECT_FLOAT_EQ(bursts[0]->particleVelocity[0], 3.0f) << name << " flies on at half the vehicle's velocity";
        // The one started emitter counted here is left from the first character's explosion. The
        // vehicle adds to the total and to the bursts alike, so the difference between them stays
        // at 1.
        EXPECT_EQ(effects.Started(name), 1u) << name << " starts no emitter of its own";
    }
    EXPECT_FLOAT_EQ(v->velocity[0], 3.0f) << "and the vehicle keeps half its own";

    // The two rounds are an explosive type with the skip switch set, and a plain type without it.
    // The centre at 9 tells a wrong blast apart from the emitters left at 4 by the first
    // explosion.
    for (const bool skip : {true, false}) {
        entries[0].kindFlags = skip ? (1u << 26) : 0u;
        CharacterInstance* d = Live();
        d->entry = &entries[0];
        d->centre[0] = 9.0f;
        gSkipDeathEffects = skip ? 1 : 0;
        Character_Killed(d, 3, nullptr, 0, 0, 0.0f, 0);
        for (const std::string& name : blasts) {
            const auto at = effects.EmittersOf(effects.Type(name));
            EXPECT_TRUE(std::none_of(at.begin(), at.end(), [](const auto& p) { return p[0] == 9.0f; }))
                << name << (skip ? " skipped" : " not explosive");
        }
    }
}

TEST_F(CharacterDeathTest, APlayersStudsBurstOneByOneAndTheContainerEmpties)
{
    CharacterInstance* p = Live();
    p->playerIndex = 0;
    StudContainer studs;
    studs.studs = 3;
    p->studContainer = &studs;
    DeathEffects effects;
    Character_Killed(p, 3, nullptr, 0, 0, 0.0f, 0);
    // Sums the capacity of all burst emitters rather than counting emitters, so the check does not
    // depend on how bursts are spread over them.
    const auto particles = [&] {
        int32_t n = 0;
        for (const ParticleEmitter* e : effects.Bursts("PhotonExplode"))
            n += e->capacity;
        return n;
    };
    const int32_t three = particles();
    // One more burst of thirty there adds a third as many again.
    ASSERT_NE(Effect_EmitBurst(effects.Type("PhotonExplode"), p->centre, 30, nullptr), 0u);
    EXPECT_GT(three, 0);
    // If one burst adds k, three give 3k and a fourth makes 4k, so 4k * 3 must equal 3k * 4.
    // Multiplying both sides avoids an integer division that could hide a remainder.
    EXPECT_EQ(particles() * 3, three * 4) << "three bursts of thirty";
    EXPECT_EQ(studs.studs, 0);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "BeenKilled"), 1);
}

TEST_F(CharacterDeathTest, AGhostNeverBreaksIntoPieces)
{
    BodyPiecesScope pieces;
    ASSERT_TRUE(pieces.Ok());
    CharacterInstance* c = Live();
    pieces.Give(c);
    params[0].traits |= kTypeGhost;
    Character_BreakIntoPieces(c, -1, -1, 0, 0.0f, 0, nullptr, 0.0f);
    EXPECT_EQ(BodyPiecesScope::PiecesOf(c), 0);
    // The same character then does break once the trait is gone, which shows that the zero above
    // came from the ghost check and not from a character without pieces. It can be used again
    // because a refused break returns before changing it.
    params[0].traits = 0;
    Character_BreakIntoPieces(c, -1, -1, 0, 0.0f, 0, nullptr, 0.0f);
    EXPECT_EQ(BodyPiecesScope::PiecesOf(c), 1);
}

TEST_F(CharacterDeathTest, SpawnerDelaysAndLimitsByDifficulty)
{
    CharSpawnerInfo s;
    s.delayLowest = 30.0f;
    s.delayHighest = 5.0f;
    // Difficulty runs from 1 to 10 here: the lowest gives the delay of 30 s and the highest the
    // delay of 5 s.
    EXPECT_FLOAT_EQ(Spawner_RespawnDelay(s, 1), 30.0f);
    EXPECT_FLOAT_EQ(Spawner_RespawnDelay(s, 10), 5.0f);
    s.minRespawns = 2;
    s.maxRespawns = 6;
    EXPECT_EQ(Spawner_RespawnLimit(s, 10, 0, 0), 7);
    EXPECT_EQ(Spawner_RespawnLimit(s, 1, 0, 0), 3);
    // The count between the two ends uses integer division: (6 - 2) * (5 - 1) / 9 is 16 / 9, which
    // is 1, so the limit is 2 + 1 + 1 = 4. The ends agree with it, giving 3 at difficulty 1 and 7
    // at difficulty 10.
    EXPECT_EQ(Spawner_RespawnLimit(s, 5, 0, 0), 2 + 1 + 16 / 9);
    s.maxRespawns = -1;
    EXPECT_EQ(Spawner_RespawnLimit(s, 5, 4, 0), 5);
}

TEST_F(CharacterDeathTest, ACrateWithoutTimeIsBrokenFromTheFirstFrameAndItsPopRevivesTheCreature)
{
    DeathEffects effects;
    GameSounds sounds({137});
    ASSERT_TRUE(sounds.ok());
    CharacterInstance* c = Live();
    c->centre[0] = 6.0f; // the crate stands over it
    CratePart part;
    // A level without a crate model shuts no one in: the creature stays active.
    const uint8_t before = c->ai.aiState;
    Character_EnterCrate(c, 1, 0.0f, &part);
    EXPECT_EQ(c->ai.aiState, before);
    // A crate hook that returns 0 has refused the crate, and the creature must then keep its state
    // just as it does with no hook at all. Otherwise it would be shut in a crate that does not
    // exist and that nothing could pop.
    gCharacterDeadServices.createCrate = [](CratePart*) -> int32_t { return 0; };
    Character_EnterCrate(c, 1, 0.0f, &part);
    EXPECT_EQ(c->ai.aiState, before);
    // The part system takes the crate.
    gCharacterDeadServices.createCrate = [](CratePart*) -> int32_t { return 1; };
    Character_EnterCrate(c, 1, 0.0f, &part);
    EXPECT_EQ(part.time, 0.0f);
    EXPECT_EQ(part.motion[0], 0.0f);
    EXPECT_EQ(part.motion[1], 0.0f);
    // State 3 is the creature shut in its crate, and popping the crate moves it to 2. With a time
    // of 0 the crate counts as broken without a single update.
    EXPECT_EQ(c->ai.aiState, 3);
    EXPECT_EQ(Crate_IsBroken(&part), 1);
    Crate_Pop(&part);
    EXPECT_EQ(c->ai.aiState, 2);
    for (const char* name : {"CRATE_POP", "CRATE_PART"}) {
        const auto at = effects.EmittersOf(effects.Type(name));
        ASSERT_EQ(at.size(), 1u) << name;
        EXPECT_EQ(at[0][0], 6.0f) << name << " where the crate stood";
    }
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{137}) << "the crate's breaking sound";
    CratePart timed;
    Character_CrateDrop(c, 0, 0.25f, &timed);
    EXPECT_EQ(Crate_IsBroken(&timed), 0);
    // After 0.1 s of the 0.25 s the crate still holds; the next step brings the total to 0.3 s and
    // breaks it.
    Crate_Update(&timed, 0.1f);
    EXPECT_EQ(Crate_IsBroken(&timed), 0);
    Crate_Update(&timed, 0.2f);
    EXPECT_EQ(Crate_IsBroken(&timed), 1);
    EXPECT_EQ(timed.motion[0], 0.0f);
}

TEST_F(CharacterDeathTest, AKilledPlayerRespawnsAtItsRespawnPointWithFullHeartsProtectionAndShield)
{
    // One hit point lets a hit of 1 kill, so the death is reached through the normal hit path
    // rather than by a direct call.
    CharacterInstance* p = Live(1);
    p->playerIndex = 0;
    p->sideFlags |= 0x4000; // kept for respawn
    params[0].shieldHitPoints = 2;
    p->typeBlock.respawnPoint[0] = 5.0f;
    p->typeBlock.respawnPoint[2] = -3.0f;
    p->deathTimer = 0.2f;
    EXPECT_EQ(Character_TakeHit(nullptr, p, 1, kHitFromNonPlayer, 0), 2);
    ASSERT_EQ(Life(p), 3u);
    // Forty frames of 0.1 s allow 4 s for the respawn. The bound turns a player that never returns
    // into a failed expectation instead of an endless loop.
    for (int frame = 0; frame < 40 && Life(p) != 0; ++frame)
        Characters_UpdateDead();
    EXPECT_EQ(Life(p), 0u);
    EXPECT_EQ(p->hitPoints, 4);
    EXPECT_FLOAT_EQ(p->protectionTimer, 2.5f);
    EXPECT_EQ(p->typeBlock.shieldHitPoints, 2);
    EXPECT_FLOAT_EQ(p->position[0], 5.0f);
    EXPECT_FLOAT_EQ(p->position[2], -3.0f);
}

TEST_F(CharacterDeathTest, ADeadCreatureNotKeptIsRemovedWithItsBitGoneFromEveryMask)
{
    CharacterInstance* other = Live();
    CharacterInstance* c = Live(1);
    // The two masks name the dead in different ways, one by its identity and the other by the bit
    // of its pool index. Both must be cleared when the character is removed, since a later
    // character could take the same slot.
    other->contactMask = c->identity;
    other->hostilityMask = Character_Bit(c->index);
    c->deathTimer = 0.1f;
    Character_Killed(c, 3, nullptr, 0, 0, 0.0f, 0);
    Characters_UpdateDead();
    EXPECT_EQ(c->stateFlags & kCharInUse, 0u);
    EXPECT_EQ(other->contactMask, 0u);
    EXPECT_EQ(other->hostilityMask, 0u);
}

} // namespace

TEST_F(CharacterDeathTest, ADeadPlayerOnALoneCarrierStaysWithItAndIsCounted)
{
    Keep(gPlayerDeathCount[0]);
    Keep(gPlayerDeathCount[1]);
    Keep(gVehicleAreaFlag);
    const int32_t before = gPlayerDeathCount[0];
    CharacterInstance* carrier = Live();
    carrier->position[0] = 7.0f;
    CharacterInstance* p = Live();
    // A temporary change in force: the death ends it as a death (argument 2).
    TempChangeSlot change;
    change.active = 1;
    change.endHook = [](CharacterInstance*, int32_t kind) { Calls().push_back("temp " + std::to_string(kind)); };
    p->tempChange = &change;
    p->playerIndex = 1;
    p->typeBlock.standOn = carrier;
    // The respawn point at -3 and the carrier at 7 are far enough apart to show which one the
    // death chose. The death writes position, previousPosition and savedPosition together, so the
    // move leaves no old position behind in them.
    p->typeBlock.respawnPoint[0] = -3.0f;
    gVehicleAreaFlag = 1;
    Character_Killed(p, 3, nullptr, 0, 0, 0.0f, 0);
    EXPECT_FLOAT_EQ(p->position[0], 7.0f);
    EXPECT_FLOAT_EQ(p->previousPosition[0], 7.0f);
    // The first counter rises although this player has index 1, since both counters count every
    // player's death.
    EXPECT_EQ(gPlayerDeathCount[0], before + 1);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "temp 2"), 1);

    // With another rider on the carrier the player goes back to its respawn point.
    CharacterInstance* q = Live();
    q->playerIndex = 0;
    q->typeBlock.standOn = carrier;
    q->typeBlock.respawnPoint[0] = -3.0f;
    CharacterInstance* other = Live();
    // The rider test asks for another character in use whose standOn is this carrier; it does not
    // look at that character's life state. One such rider is enough to send the player to its own
    // respawn point.
    other->typeBlock.standOn = carrier;
    gVehicleAreaFlag = 0;
    Character_Killed(q, 3, nullptr, 0, 0, 0.0f, 0);
    EXPECT_FLOAT_EQ(q->position[0], -3.0f);
}

TEST_F(CharacterDeathTest, SpawnerModesBringTheirCreaturesBack)
{
    // One creature spawner of the level's AI data; its records are read again
    // after each change of its settings.
    Keep(gLevelAISystem);
    // Static because the area hook is a lambda without captures and can reach only such a
    // variable. It is set again by hand, as a static keeps its value when the case runs more than
    // once.
    static int inArea = 0;
    inArea = 0;
    AIConvexCreature convex;
    convex.creatureCount = 1;
    AILevelData data;
    data.spawners.Append(&convex);
    AISystem system{};
    system.levelData = &data;
    gLevelAISystem = &system;
    // Settings are changed in the level data and take effect only once the records are read again.
    // The returned pointer is fetched anew after each load, and the const is cast away so that the
    // case can edit the record directly.
    auto reload = [&] {
        AISpawners_Load(&system);
        return const_cast<CharSpawnerInfo*>(AISpawners_RespawnInfo(0));
    };
    // Unloads the spawners on every way out, a failed assertion included. Being declared after the
    // system and the level data, it is destroyed before them, so the spawners never outlive what
    // they were read from.
    struct Forget {
        ~Forget() { AISpawners_Load(nullptr); }
    } forget;
    CharSpawnerInfo* spawner = reload();
    ASSERT_NE(spawner, nullptr);
    gCharacterDeadServices.playerInArea = [](uint8_t) { return inArea; };
    gDifficultyLevel = 5;
    // Makes a creature that waits to come back: in use but not active, in state 0, and tied to
    // spawner slot 0. Its member number decides how long it waits within its group.
    auto waiting = [this](int32_t member) {
        CharacterInstance* c = Live();
        c->stateFlags &= ~kCharActive;
        c->ai.spawnerSlot = 0;
        c->ai.aiState = 0;
        c->formationMember = member;
        return c;
    };
    auto back = [](const CharacterInstance* c) {
        return c->ai.aiState == kAIStateActive && (c->stateFlags & kCharActive) && c->ai.activations == 1;
    };
    // Mode 0: at once, unless the difficulty is below the spawner's minimum.
    CharacterInstance* a = waiting(0);
    Characters_UpdateDead();
    EXPECT_TRUE(back(a)) << "back at its spawner";
    // The minimum of 6 is above the current difficulty of 5, so the creature is not brought back
    // and goes to state 4 instead.
    convex.activateDifficulty = 6;
    spawner = reload();
    CharacterInstance* b = waiting(0);
    Characters_UpdateDead();
    EXPECT_FALSE(back(b));
    EXPECT_EQ(b->ai.aiState, 4);
    // Mode 1: only with the first player in the area; group members wait their spacing.
    convex.activateDifficulty = 0;
    convex.activateType = 1;
    convex.creatureCount = 3;
    convex.staggerStart = 0.5f;
    spawner = reload();
    spawner->hasTriggerArea = 1; // the level data gives none: the record is marked here
    CharacterInstance* c = waiting(2);
    Characters_UpdateDead();
    EXPECT_EQ(c->ai.aiState, 0);
    inArea = 1;
    Characters_UpdateDead();
    EXPECT_EQ(c->ai.aiState, 1);
    // Member 2 with a spacing of 0.5 s waits 2 * 0.5 = 1 s. The wait begins when the player enters
    // the area; before that the state stays 0.
    EXPECT_FLOAT_EQ(c->ai.delayTimer, 1.0f);
    // Ten frames of 0.1 s make up the delay; the eleventh allows for rounding, since 0.1 has no
    // exact float value.
    for (int i = 0; i < 11 && !back(c); ++i)
        Characters_UpdateDead(); // 0.1 s a frame
    EXPECT_TRUE(back(c)) << "back after its spacing";
    // Mode 1 without an area becomes mode 0; mode 2 runs the script.
    spawner->hasTriggerArea = 0;
    CharacterInstance* d = waiting(0);
    Characters_UpdateDead();
    EXPECT_EQ(AISpawners_RespawnInfo(0)->mode, 0) << "the spawner itself is switched";
    EXPECT_TRUE(back(d));
    spawner->mode = 2;
    AIScript script{};
    d->ai.script.script = &script;
    d->ai.creature.scriptInstance = &d->ai.script;
    d->ai.script.stateTimer = 0.0f;
    d->ai.aiState = 0;
    d->stateFlags &= ~kCharActive;
    Characters_UpdateDead();
    EXPECT_FLOAT_EQ(d->ai.script.stateTimer, 0.1f) << "its AI script ran one frame";
    EXPECT_EQ(d->ai.aiState, 0) << "the script, not the pass, brings it back";
    // The script is a local object while the creature lives in the pool, so both pointers to it
    // are cleared before it goes.
    d->ai.creature.scriptInstance = nullptr;
    d->ai.script.script = nullptr;
}

TEST_F(CharacterDeathTest, AFloodedRespawnPointSendsAPlayerToThePlacementAndACompanionToTheFirstPlayer)
{
    Keep(gCurrentWorld);
    Keep(PlayerSlots[0]);
    static std::vector<CharacterInstance*> placed;
    placed.clear();
    WorldInfo world;
    LevelRecord level;
    level.flags = 0x2;
    world.level = &level;
    gCurrentWorld = &world;
    // A lava surface at height 0: points below it are flooded.
    Keep(gBuilderSurface);
    gBuilderSurface.shownKind = 4;
    gBuilderSurface.currentHeight = 0.0f;
    gCharacterDeadServices.placePlayer = [](CharacterInstance* c) { placed.push_back(c); };
    CharacterInstance* first = Live();
    first->playerIndex = 0;
    first->stateFlags |= kCharPlayerControlled;
    first->typeBlock.respawnPoint[1] = -1.0f;
    PlayerSlots[0] = first;
    Character_RespawnInPlace(first);
    EXPECT_EQ(placed, std::vector<CharacterInstance*>{first});

    // The player's position and its safe position differ so that the order of choice shows. The
    // companion's own respawn point at -1 lies under the surface at 0, so it takes the player's
    // safe point at 3, and once that is flooded too, the player's position at 5.
    first->position[1] = 5.0f;
    first->safePosition[1] = 3.0f;
    CharacterInstance* companion = Live();
    companion->playerIndex = 1;
    companion->typeBlock.respawnPoint[1] = -1.0f;
    Character_RespawnInPlace(companion);
    EXPECT_FLOAT_EQ(companion->position[1], 3.0f);
    EXPECT_FLOAT_EQ(companion->savedPosition[1], 3.0f);
    first->safePosition[1] = -2.0f; // flooded too: the player's own position
    Character_RespawnInPlace(companion);
    EXPECT_FLOAT_EQ(companion->position[1], 5.0f);
    PlayerSlots[0] = nullptr; // no first player: just above the water
    Character_RespawnInPlace(companion);
    EXPECT_FLOAT_EQ(companion->position[1], 2.0f);
    // Without level flag 0x2 the surface is ignored and the companion returns to its own respawn
    // point at -1, although that is still below the surface.
    level.flags = 0; // only in flood levels
    Character_RespawnInPlace(companion);
    EXPECT_FLOAT_EQ(companion->position[1], -1.0f);
}

// The game's flood is the builder's surface: a lava surface over a companion's
// respawn point lifts it above the surface; without one it stays where it was.
TEST_F(CharacterDeathTest, TheBuildersDeadlySurfaceIsTheFloodARespawnRisesAbove)
{
    Keep(gCurrentWorld);
    Keep(PlayerSlots[0]);
    Keep(gBuilderSurface);
    WorldInfo world;
    LevelRecord level;
    level.flags = 0x2;
    world.level = &level;
    gCurrentWorld = &world;
    PlayerSlots[0] = nullptr;
    CharacterInstance* companion = Live();
    companion->playerIndex = 1;
    companion->typeBlock.respawnPoint[1] = -1.0f;
    gBuilderSurface.shownKind = 4; // lava
    gBuilderSurface.currentHeight = 0.5f;
    Character_RespawnInPlace(companion);
    EXPECT_FLOAT_EQ(companion->position[1], 2.5f) << "the surface height plus 2";
    gBuilderSurface.shownKind = 2; // water drowns nobody here
    Character_RespawnInPlace(companion);
    EXPECT_FLOAT_EQ(companion->position[1], -1.0f);
}

TEST_F(CharacterDeathTest, ADeathRemembersWhetherTheWeaponWasOutOutsideFreePlay)
{
    Keep(gPlayState);
    // The two ids are arbitrary but distinct, so that an action id of 50 or 51 is recognised as
    // weapon out or weapon in. The death must compare them before it resets the action state, or
    // the running action would already be gone.
    gFixedActions.weaponOut = 50;
    gFixedActions.weaponIn = 51;
    struct Case {
        int16_t action;
        int32_t freePlay;
        uint32_t before, after;
    } cases[] = {
        {50, 0, 0, 1u << 21},
        {51, 0, 1u << 21, 0},
        {-1, 0, 1u << 21, 1u << 21},
        {50, 1, 0, 0},
    };
    // Weapon out sets the bit, weapon in clears it, and any other action leaves it as it was,
    // which the third case shows with the bit set beforehand. In free play nothing is written, so
    // action 50 leaves the bit at 0.
    for (const Case& k : cases) {
        gPlayState.freePlay = k.freePlay;
        CharacterInstance* c = Live();
        c->typeBlock.action.id = k.action;
        c->typeBlock.flags3800 = k.before;
        Character_Killed(c, 3, nullptr, 0, 0, 0.0f, 0);
        EXPECT_EQ(c->typeBlock.flags3800 & (1u << 21), k.after) << k.action << " " << k.freePlay;
    }
}

#include "game/actions/ActionIds.h"
#include "gameapi/charsys/CharInst.h"

namespace {

// A colour change running at the death ends with it: the model's own hidden
// layers come back, the added ones go and the model is reset. The hand thing
// goes in every case.
TEST_F(CharacterDeathTest, ADeathEndsARunningColourChangeAndResetsTheModel)
{
    struct Case {
        float first, second;
        bool ends;
    } cases[] = {{1.5f, 0.0f, true}, {0.0f, 2.0f, true}, {0.0f, 0.0f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.first + k.second);
        CharInst model;
        // The mask starts at a value that is not the default, so a reset shows as 1 and no reset
        // as 0x80.
        model.layerMask = 0x80;
        CharacterInstance* c = Live();
        c->animation.instance = &model;
        c->typeBlock.layerOverride = k.first;
        c->colourChangeTime = k.second;
        // The three layer masks differ so that their source can be told: when the change ends, the
        // added layers become the hidden ones (0x3) and the removed ones 0. When neither timer
        // runs, 0x10 and 0x4 stay.
        c->addedLayers = 0x10;
        c->removedLayers = 0x4;
        c->hiddenLayers = 0x3;
        c->handThing = 7;
        Character_Killed(c, 3, nullptr, 0, 0, 0.0f, 0);
        EXPECT_EQ(c->handThing, 0);
        EXPECT_EQ(c->typeBlock.layerOverride, 0.0f);
        EXPECT_EQ(c->addedLayers, k.ends ? 0x3u : 0x10u);
        EXPECT_EQ(c->removedLayers, k.ends ? 0u : 0x4u);
        EXPECT_EQ(model.layerMask, k.ends ? 1u : 0x80u) << "reset to its definition's default layers";
        // The model is local to this round while the character stays in the pool, so the pointer
        // is dropped before the model goes.
        c->animation.instance = nullptr;
    }
}

// Everyone lets go of the dead: every action and push target naming it is
// cleared (the caster's spell ending is checked with the real lift beside the spells).
TEST_F(CharacterDeathTest, ADeathEndsTheMagicPushOnItAndClearsEveryLinkToIt)
{
    CharacterInstance* victim = Live();
    CharacterInstance* pusher = Live();
    pusher->typeBlock.action.id = kActionMagicPush;
    pusher->magicPushTarget = victim;
    // The jumper is in another action and the next character is not active, so neither has its
    // spell ended. Their pointers to the victim must still go, because the clearing compares the
    // targets alone and does not depend on action or state.
    CharacterInstance* jumper = Live();
    jumper->typeBlock.action.id = kActionJump;
    jumper->magicPushTarget = victim;
    jumper->typeBlock.action.target = victim;
    CharacterInstance* inactive = Live();
    inactive->stateFlags &= ~kCharActive;
    inactive->typeBlock.action.id = kActionMagicPush;
    inactive->magicPushTarget = victim;
    CharacterInstance* elsewhere = Live();
    elsewhere->typeBlock.action.id = kActionMagicPush;
    elsewhere->magicPushTarget = jumper;
    Character_Killed(victim, 3, nullptr, 0, 0, 0.0f, 0);
    for (CharacterInstance* o : {pusher, jumper, inactive}) {
        EXPECT_EQ(o->magicPushTarget, nullptr);
        EXPECT_EQ(o->typeBlock.action.target, nullptr);
    }
    // A push on someone else must survive, which shows that the scan clears links by whom they
    // name and not every push.
    EXPECT_EQ(elsewhere->magicPushTarget, jumper);
}

// A character a level gizmo placed waits while the flood covers the gizmo,
// then comes back standing on it, facing its way, with its type's hit points.
TEST_F(CharacterDeathTest, APlacedCharacterWaitsOutTheFloodThenComesBackAtItsGizmo)
{
    // A lava surface at height 0: the gizmo below it is flooded.
    Keep(gBuilderSurface);
    gBuilderSurface.shownKind = 4;
    gBuilderSurface.currentHeight = 0.0f;
    GizItem gizmo;
    gizmo.position[0] = 4.0f;
    gizmo.position[1] = -1.0f;
    gizmo.position[2] = 2.0f;
    gizmo.angleY = 16384;
    entries[0].bottom = -0.5f;
    params[0].hitPoints = 6;
    params[0].viewRange = 9;
    CharacterInstance* c = Live(0);
    c->stateFlags &= ~kCharActive;
    c->ai.spawnerSlot = 255;
    c->ai.aiState = 1; // waiting out its delay
    // The delay is shorter than one 0.1 s frame, so after the first pass it can no longer be what
    // holds the character back. What remains is the flood over the gizmo, and raising the gizmo to
    // 1 lets the next pass bring it back.
    c->ai.delayTimer = 0.05f;
    c->placingGizmo = &gizmo;
    Characters_UpdateDead();
    EXPECT_EQ(c->ai.aiState, 1) << "its gizmo is under the flood";
    EXPECT_EQ(c->ai.activations, 0u);
    gizmo.position[1] = 1.0f;
    Characters_UpdateDead();
    EXPECT_EQ(c->ai.aiState, 2);
    EXPECT_FLOAT_EQ(c->ai.delayTimer, 0.0f);
    EXPECT_EQ(c->ai.activations, 1u);
    EXPECT_FLOAT_EQ(c->position[0], 4.0f);
    // The gizmo is at height 1 and the type's lower bound is 0.5 below its origin, so 1 + 0.5 +
    // 0.01 gives 1.51.
    EXPECT_FLOAT_EQ(c->position[1], 1.51f) << "its lower bound on the gizmo, a little above";
    EXPECT_FLOAT_EQ(c->position[2], 2.0f);
    EXPECT_EQ(c->yaw, 16384);
    EXPECT_EQ(c->hitPoints, 6);
    EXPECT_EQ(c->viewRange, 9.0f);
    EXPECT_FLOAT_EQ(c->safePosition[1], 1.51f);

    // Without reset only the first steps run: the place stays, and the
    // character still lets go of the gizmos that held it.
    AlterEgo_SetState(c, 1); // an alter-ego change under way: the detach ends it
    // Both values are changed so that the two parts of the call can be told apart: with reset 0
    // the hit points go back to 6, while the height of 7 and the activation count of 1 stay.
    c->position[1] = 7.0f;
    c->hitPoints = 1;
    Character_ReactivateAtPlacement(c, 0);
    EXPECT_FLOAT_EQ(c->position[1], 7.0f);
    EXPECT_EQ(c->hitPoints, 6);
    EXPECT_EQ(c->ai.activations, 1u);
    EXPECT_EQ(AlterEgo_State(c), 0u) << "released from its gizmos";

    // A creature spawner gives it back its movement and reaction options.
    GizmoObstacle spawner;
    spawner.kind = 10;
    spawner.kind10Bytes[0] = 3;
    spawner.kind10Bytes[1] = 2;
    spawner.position[1] = 1.0f;
    c->placingGizmo = &spawner;
    Character_ReactivateAtPlacement(c, 1);
    EXPECT_FLOAT_EQ(c->aiOptions[0], 3.0f);
    EXPECT_FLOAT_EQ(c->aiOptions[1], 2.0f);
    spawner.kind = 5;
    // The options are zeroed first, so a 3 or 2 found afterwards would have to come from this call
    // and not from the one before.
    c->aiOptions[0] = c->aiOptions[1] = 0.0f;
    Character_ReactivateAtPlacement(c, 1);
    EXPECT_FLOAT_EQ(c->aiOptions[0], 0.0f) << "only a creature spawner's";
    // The spawner is local, so the character lets go of it before the case ends. The last call
    // checks that a null character is accepted.
    c->placingGizmo = nullptr;
    Character_ReactivateAtPlacement(nullptr, 1);
}

} // namespace

#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/items/LevelItemGizmosTestSupport_test.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/items/ItemsInstall.h"

namespace {

// A placed key for the drops to copy.
class CharacterDeathItemsTest : public LevelItemGizmosOn<CharacterDeathTest> {
protected:
    void SetUp() override
    {
        LevelItemGizmosOn::SetUp();
        // The order of the types gives their indices: Key is 0 and Gem is 1. Both exist, but an
        // item is placed for Key alone, so a Gem drop has nothing to copy.
        PlaceItems("item_type Key\n obj key_obj\n respawn_time 3\n}\n"
                   "item_type Gem\n obj gem_obj\n}\n",
                   {{"key", 0, "key_obj"}});
    }
};

// A creature spawner's creature leaves the spawner's item where it died, as a
// new item of that type waiting at its home there; a type the level has no
// item of, or no item type, leaves nothing.
TEST_F(CharacterDeathItemsTest, ASpawnersCreatureDropsTheSpawnersItemWhereItDied)
{
    GizmoObstacle spawner;
    spawner.kind = 10;
    const struct {
        const char* what;
        int32_t itemType;
        uint8_t kind;
        // The count includes the key placed at set-up, so 2 means one was dropped and 1 means
        // none.
        size_t keys;
    } cases[] = {
        {"the spawner's key", 0, 10, 2},
        {"no item", -1, 10, 1},
        {"a gem, which the level has no item to copy", 1, 10, 1},
        {"not a creature spawner", 0, 5, 1},
    };
    for (const auto& k : cases) {
        // Removes the key dropped by an earlier round, so that each starts with the placed one
        // alone. OfType returns its own vector, so deleting gizmos does not disturb the loop.
        for (GizItem* extra : OfType(&types_->records[0]))
            if (std::strcmp(extra->name, "key") != 0)
                GizmoManager::DeleteGizmo(Items(), extra, 0);
        spawner.kind = k.kind;
        spawner.itemTypeId = k.itemType;
        CharacterInstance* c = Live();
        c->placingGizmo = &spawner;
        const float at[3] = {3.0f, 1.5f, -2.0f};
        // The item is dropped at the safe position, not at the current position, so this is the
        // field to set.
        std::memcpy(c->safePosition, at, sizeof at);
        Character_Killed(c, 3, nullptr, 0, 0, 0.0f, 0);
        const std::vector<GizItem*> keys = OfType(&types_->records[0]);
        ASSERT_EQ(keys.size(), k.keys) << k.what;
        EXPECT_TRUE(OfType(&types_->records[1]).empty()) << k.what;
        if (k.keys < 2)
            continue;
        // The dropped key is the one whose name is not "key", whichever place it has in the list.
        // If both entries were the same item, null makes the next assertion fail.
        const GizItem* dropped = keys[0] == keys[1] ? nullptr : (std::strcmp(keys[0]->name, "key") ? keys[0] : keys[1]);
        ASSERT_NE(dropped, nullptr);
        // No ground below in this level: it stays at the point.
        EXPECT_FLOAT_EQ(dropped->home[0], 3.0f) << k.what;
        EXPECT_FLOAT_EQ(dropped->home[1], 1.5f) << k.what;
        EXPECT_FLOAT_EQ(dropped->home[2], -2.0f) << k.what;
        EXPECT_NE(dropped->status & kGizItemRunTime, 0) << "made at run time";
        EXPECT_NE(dropped->itemFlags & kGizItemRespawnPending, 0) << "sent home";
        EXPECT_FLOAT_EQ(dropped->respawn, 3.0f) << "after its type's respawn time";
    }
}

} // namespace
