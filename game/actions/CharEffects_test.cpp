/*
 * Runs the effects pass on one fake player character and checks what it spawns, shows and plays.
 * The fixture replaces the global service tables with small lambdas that read their answers from
 * an EffectsRig and record their calls there. Each test sets up a strike or a blade, calls
 * Characters_UpdateEffects and compares the recorded lists and counts. The fixture puts the
 * globals back afterwards, so tests do not affect one another.
 */
#include "game/actions/CharEffects.h"

#include "game/actions/Bolts.h"
#include "game/characters/CharacterInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The first six fields but random collect what the pass did; random, bubbles and drawn are answers
// a test can change between passes.
struct EffectsRig {
    std::vector<CharacterInstance*> list;
    std::vector<int32_t> effects;
    std::vector<std::string> words;
    int32_t sparks = 0;
    int32_t clanks = 0;
    uint32_t random = 0;
    bool bubbles = false;
    bool drawn = true;
};
// The service entries are plain function pointers, so their lambdas cannot capture the fixture and
// reach the rig through this pointer instead.
EffectsRig* gFx = nullptr;

class CharEffectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFx_ = gCharEffectsServices;
        savedWorld_ = gBoltWorldServices;
        savedClank_ = gBladeClankTimer;
        gFx = &rig;
        gBladeClankTimer = 0.0f;
        // Both tables start empty, so only the entries installed below can act, whatever was in
        // them before.
        gCharEffectsServices = CharEffectsServices{};
        gBoltWorldServices = BoltWorldServices{};
        CharEffectsServices& s = gCharEffectsServices;
        s.drawn = [](const CharacterInstance*) { return int32_t(gFx->drawn); };
        s.posed = [](const CharacterInstance*) { return int32_t(1); };
        s.locatorPosition = [](const CharacterInstance*, int32_t, float* out) {
            out[0] = out[1] = out[2] = 1.0f;
            return int32_t(1);
        };
        s.hitEffectsOn = [] { return int32_t(1); };
        s.extraOn = [](const char* name) { return int32_t(gFx->bubbles && std::string(name) == "CHEAT_HITBUBBLES"); };
        s.random = [] { return gFx->random; };
        s.spawnEffect = [](int32_t id, const float*, int32_t) { gFx->effects.push_back(id); };
        s.showWord = [](const char* w, const float*) { gFx->words.push_back(w); };
        s.hasBlade = [](const CharacterInstance*) { return int32_t(1); };
        // Only pair 0 exists, which limits one pass to two rays and makes the spark counts
        // predictable.
        s.bladePair = [](const CharacterInstance*, int32_t pair, float* a, float* b) {
            a[0] = a[1] = a[2] = 0.0f;
            b[0] = b[1] = b[2] = 1.0f;
            return int32_t(pair == 0);
        };
        // Every ray hits at its far end, so a fully extended blade sparks twice per pass.
        s.castBlade = [](const CharacterInstance*, const float*, const float* to, float* hit) {
            hit[0] = to[0], hit[1] = to[1], hit[2] = to[2];
            return int32_t(1);
        };
        s.contactSparks = [](CharacterInstance*, const float*) { ++gFx->sparks; };
        s.playSfx = [](CharacterInstance*, int32_t id, const float*) { gFx->clanks += id == kSfxBladeClank; };
        gBoltWorldServices.character = [](int32_t i) {
            // The null past the end of the list is what stops the pass.
            return i < int32_t(gFx->list.size()) ? gFx->list[i] : nullptr;
        };
        gBoltWorldServices.playerControlled = [](const CharacterInstance* c) { return int32_t(c->playerIndex >= 0); };
        c = std::make_unique<CharacterInstance>();
        // The exact value the pass accepts as a live character; other low bits would make it skip
        // this one.
        c->stateFlags = 3;
        c->playerIndex = 0;
        rig.list.push_back(c.get());
    }
    void TearDown() override
    {
        gCharEffectsServices = savedFx_;
        gBoltWorldServices = savedWorld_;
        gBladeClankTimer = savedClank_;
        // The rig dies with the fixture, so the pointer must not outlive it.
        gFx = nullptr;
    }
    void Strike(bool reached)
    {
        // Any locator that is not negative will do, since the fake position ignores its number.
        c->hitLocator = 3;
        c->strikeHit = reached ? 1 : 0;
    }

    EffectsRig rig;
    std::unique_ptr<CharacterInstance> c;

private:
    CharEffectsServices savedFx_;
    BoltWorldServices savedWorld_;
    float savedClank_ = 0.0f;
};

TEST_F(CharEffectsTest, APlayersStrikeSpawnsTheHitOrMissEffect)
{
    Strike(true);
    Characters_UpdateEffects();
    Strike(false);
    Characters_UpdateEffects();
    EXPECT_EQ(rig.effects, (std::vector<int32_t>{kEffectStrikeHit, kEffectStrikeMiss}));
    EXPECT_TRUE(rig.words.empty()) << "no word without the extra";

    c->playerIndex = -1; // a computer character's strike spawns neither
    rig.effects.clear();
    // The words are enabled here so that their absence is due to the player check and not to the
    // extra being off.
    rig.bubbles = true;
    Strike(true);
    Characters_UpdateEffects();
    EXPECT_TRUE(rig.effects.empty());
    EXPECT_TRUE(rig.words.empty());
}

TEST_F(CharEffectsTest, TheComicWordComesFromTheRandomNumber)
{
    rig.bubbles = true;
    const struct {
        uint32_t random;
        // Each word covers 4682 draws: 4681 / 4682 is 0, 4682 / 4682 is 1, and 65535 / 4682 is 13,
        // the last word.
        const char* word;
    } cases[] = {{65535, "Crack!"}, {4681, "Pow!"}, {4682, "Smack!"}, {0, "Pow!"}};
    for (const auto& k : cases) {
        rig.words.clear();
        rig.random = k.random;
        Strike(true);
        Characters_UpdateEffects();
        ASSERT_EQ(rig.words.size(), 1u);
        EXPECT_EQ(rig.words[0], k.word) << k.random;
    }
    rig.words.clear();
    Strike(false);
    Characters_UpdateEffects();
    EXPECT_TRUE(rig.words.empty()) << "a miss shows no word";
}

TEST_F(CharEffectsTest, TwoBladeContactsWithinTheClankTimeClankOnce)
{
    c->bladeIntensity = 1.0f;
    rig.random = 0; // the timer becomes 0.3 s
    Characters_UpdateEffects();
    EXPECT_FLOAT_EQ(gBladeClankTimer, 0.3f);
    // Leaves about 0.1 s on the timer, which is still above zero, so the second pass sparks
    // without a clank.
    gBladeClankTimer -= 0.2f; // the world update counts it down
    Characters_UpdateEffects();
    EXPECT_EQ(rig.sparks, 4) << "both rays spark both times";
    EXPECT_EQ(rig.clanks, 1);
    gBladeClankTimer = 0.0f;
    Characters_UpdateEffects();
    EXPECT_EQ(rig.clanks, 2);
    c->bladeIntensity = 0.99f;
    Characters_UpdateEffects();
    // Three passes at full intensity gave two sparks each; the fourth, at 0.99, adds none because
    // the pass wants exactly 1.0.
    EXPECT_EQ(rig.sparks, 6) << "a blade not fully out touches nothing";
}

TEST_F(CharEffectsTest, ACharacterNotDrawnGetsNoEffects)
{
    rig.drawn = false;
    rig.bubbles = true;
    c->bladeIntensity = 1.0f;
    int32_t hooks = 0;
    // Static, because the lambda below cannot capture the local counter and still convert to a
    // function pointer.
    static int32_t* gHooks = nullptr;
    gHooks = &hooks;
    gCharEffectsServices.characterHook = [](CharacterInstance*) { ++*gHooks; };
    Strike(true);
    Characters_UpdateEffects();
    EXPECT_TRUE(rig.effects.empty());
    EXPECT_TRUE(rig.words.empty());
    EXPECT_EQ(rig.sparks, 0);
    EXPECT_EQ(hooks, 0) << "nor are its bolts of the frame fired";
    // The same character with only this answer changed now reaches the hook, which shows that the
    // drawn check was what held it back.
    rig.drawn = true;
    Characters_UpdateEffects();
    EXPECT_EQ(hooks, 1);
    // The counter is a local, so the static pointer is cleared before it goes out of scope.
    gHooks = nullptr;
}

} // namespace
