// The holder managers: default and copied holders, the parts holders'
// emission in their pass, and the fixed-effect emitters of particle holders.
#include "gameapi/effects/objects/HolderManagers.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "gameapi/effects/objects/part/PartPoolScope_test.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/framework/FrameworkEvent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Swaps in a timed effect state with one definition, index 0, which is also the default definition
// of a new parts holder. The name fills its 16 bytes without a terminator.
class HolderManagersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The saved state is kept on the heap and copied back whole in TearDown, so changes to the
        // global do not reach other tests.
        savedFx_ = std::make_unique<TimedFxState>(timedFx);
        TimedFx_Reset();
        TimedFxDef& d = timedFx.defs[0];
        std::memcpy(d.name, "LongEffectNameXY", 16);
        d.objectHandles[0] = TIMED_FX_NULL_OBJECT;
        d.rate = 5.0f;
        timedFx.defCount = 1;
        timedFx.clock = 2.0f;
    }
    void TearDown() override { timedFx = *savedFx_; }
    std::unique_ptr<TimedFxState> savedFx_;
    partest::PartPoolScope parts_;
};

// Walks one holder through each condition that stops emission, then through copying, listing and
// destroying. The part count adds up over the whole test, so each check also proves that the
// previous step added nothing.
TEST_F(HolderManagersTest, APartsHolderEmitsOnlyWithARateInItsPass)
{
    std::unique_ptr<EdClassManager> manager(PartsManager_Create(nullptr));
    ASSERT_NE(manager, nullptr);
    EXPECT_STREQ(manager->GetName(), "PartsManager");
    // CreateObject returns a Placeable pointer as void*, so the cast has to go back through
    // Placeable before reaching the holder type.
    auto* holder = static_cast<PartsHolder*>(static_cast<Placeable*>(manager->CreateObject(nullptr, 0, 0, 0, nullptr)));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->definition, 0);
    EXPECT_EQ(holder->partsPerSecond, 0);
    EXPECT_EQ(manager->CountObjects(nullptr), 1);

    ThingProcessData data;
    data.frameTime = 0.5f;
    const int32_t pass19 = 19, pass18 = 18;
    manager->Update(&data, &pass19, 0);
    EXPECT_EQ(parts_.Count(), 0); // the default holder emits nothing

    holder->partsPerSecond = 20;
    manager->Update(&data, &pass18, 0);
    EXPECT_EQ(parts_.Count(), 0);
    data.paused = 1;
    manager->Update(&data, &pass19, 0);
    EXPECT_EQ(parts_.Count(), 0);
    data.paused = 0;
    // Right pass, not paused: 20 parts per second over 0.5 seconds gives 10 parts.
    manager->Update(&data, &pass19, 0);
    EXPECT_EQ(parts_.Count(), 10);
    holder->state = 0;
    // An inactive holder adds nothing, so the total stays at 10.
    manager->Update(&data, &pass19, 0);
    EXPECT_EQ(parts_.Count(), 10);

    // A copy finds its definition again by the first 16 characters.
    std::strcpy(holder->typeName, "longeffectnamexy-more");
    // The source's index is spoiled on purpose; the copy can only get 0 by looking up the name,
    // which differs in case and runs past 16 characters.
    holder->definition = -1;
    auto* copy = static_cast<PartsHolder*>(static_cast<Placeable*>(manager->CreateObject(
        static_cast<Placeable*>(holder), 4, 0, 0, nullptr)));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->definition, 0);
    EXPECT_EQ(copy->partsPerSecond, 20);
    EXPECT_EQ(manager->NextObject(nullptr, static_cast<Placeable*>(holder)), static_cast<Placeable*>(copy));
    // Removing the first holder must leave the copy as the new head of the list.
    manager->DestroyObject(static_cast<Placeable*>(holder), 0, 0, nullptr);
    EXPECT_EQ(manager->CountObjects(nullptr), 1);
    EXPECT_EQ(manager->NextObject(nullptr, nullptr), static_cast<Placeable*>(copy));
}

// Setting "Fixed Effect" or "Type" can start an emitter, but only once the holder has both the
// flag and a type above 0. The order of the two settings here covers the flag arriving first.
TEST(HolderManagers, FixedEffectsGetAnEmitterOfARealTypeOnly)
{
    ParticleSystemScope scope;
    ed::test::DataRoot root;
    const int32_t glow = ptltest::LoadGlowType(root.root());
    ASSERT_GE(glow, 0);
    const int32_t type = Particles_FindType("Glow");
    ASSERT_GT(type, 0);
    std::unique_ptr<EdClassManager> manager(ParticlesManager_Create(nullptr));
    auto* holder =
        static_cast<ParticlesHolder*>(static_cast<Placeable*>(manager->CreateObject(nullptr, 0, 0, 0, nullptr)));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->type, 0);
    EXPECT_EQ(holder->emitter, -1);

    const int32_t on = 1;
    // Type 0 never gets an emitter.
    EXPECT_EQ(EffectHolder_SetKey(static_cast<Placeable*>(holder), kEffectHolderParticles, kEffectHolderFixedEffect,
                                  ED_TYPE_INT, &on, 4),
              4);
    EXPECT_EQ(holder->emitter, -1);
    // Moved before the type is set, so the new emitter must start at the holder's place.
    holder->matrix[12] = 3.0f;
    // The text is passed with size 0 and success is a positive result, unlike the exact 4 of the
    // integer keys.
    EXPECT_GT(EffectHolder_SetKey(static_cast<Placeable*>(holder), kEffectHolderParticles, kEffectHolderType,
                                  ED_TYPE_STRING, "glow", 0),
              0);
    ASSERT_NE(holder->emitter, -1);
    EXPECT_FLOAT_EQ(Particles_EmitterAt(holder->emitter)->position[0], 3.0f);

    // The emitter follows its holder in pass 18.
    holder->matrix[12] = 5.0f;
    ThingProcessData data;
    const int32_t pass18 = 18;
    manager->Update(&data, &pass18, 0);
    EXPECT_FLOAT_EQ(Particles_EmitterAt(holder->emitter)->position[0], 5.0f);

    // A copy resolves its type by name and starts without an emitter.
    auto* copy = static_cast<ParticlesHolder*>(
        static_cast<Placeable*>(manager->CreateObject(static_cast<Placeable*>(holder), 4, 0, 0, nullptr)));
    EXPECT_EQ(copy->type, type);
    // Copying writes the fields directly instead of going through EffectHolder_SetKey, so the
    // fixed-effect flag alone starts nothing.
    EXPECT_EQ(copy->emitter, -1);
    // Done while the particle system scope is still alive, since detaching needs the emitters.
    manager.reset(); // the holders go and detach their emitters
}

} // namespace
