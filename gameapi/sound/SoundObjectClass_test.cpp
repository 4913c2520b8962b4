// The "SoundObject" editor class and its keyed properties.
#include "gameapi/sound/SoundObject.h"

#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Adds a small class registry to the sound player fixture, holding the placeable and sound object
// classes, so that the tests reach properties by name as an editor would.
class SoundClassTest : public ry::test::SoundPlayerTest {
protected:
    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        ASSERT_TRUE(EdClassRegistry_Init(&registry_, 4, 32, 5, 16, 2));
        EdClassRegistry_AddBuiltinTypes(&registry_);
        // Has to come before the sound class, which adds its "Placeable" base property only if
        // that class is already registered.
        Placeable_DefineClass(&registry_);
        SoundObject_DefineClass(&registry_);
        record_ = EdClassRegistry_FindClass(&registry_, "SoundObject");
        ASSERT_NE(record_, nullptr);
    }
    void TearDown() override
    {
        // The properties were made with new when the classes were defined, so they are deleted
        // while the registry can still find their records.
        ed::test::DeleteProperties(record_);
        ed::test::DeleteProperties(EdClassRegistry_FindClass(&registry_, "Placeable"));
        // The helper is a static shared by all tests, and would otherwise keep pointing into the
        // registry freed next.
        SoundHelper_Get()->classRecord = nullptr;
        EdClassRegistry_Free(&registry_);
        SoundPlayerTest::TearDown();
    }
    // A missing name is reported with its text, but the null still goes back to the caller.
    EdRef* Property(const char* name)
    {
        EdRef* ref = ed::test::FindProperty(record_, name);
        EXPECT_NE(ref, nullptr) << name;
        return ref;
    }

    EdClassRegistry registry_{};
    EdClassRecord* record_ = nullptr;
};

TEST_F(SoundClassTest, PropertiesReadAndWriteTheObject)
{
    // The order is part of the check and follows the calls in SoundObject_DefineClass.
    EXPECT_EQ(ed::test::PropertyNames(record_), (std::vector<std::string>{"Placeable", "Sfx", "Falloff", "InitVolume", "NumRepeats", "StartDelay",
                                               "RepeatDelay", "StateAtInit", "State"}));
    EXPECT_FALSE(Property("State")->IsSaved());
    EXPECT_NE(Property("Placeable")->flags & ED_REF_CLASS, 0u);
    EXPECT_EQ(Property("Placeable")->typeIndex, EdClassRegistry_FindClassIndex(&registry_, "Placeable"));
    EXPECT_EQ(SoundHelper_Get()->classRecord, record_);

    EdCreationContext global{1, -1, 0};
    // Without parameters the object keeps its member defaults, which the checks below start from.
    void* object = manager_->CreateObject(nullptr, 0, 0, 0, &global);
    SoundObject* sound = static_cast<SoundObject*>(static_cast<Placeable*>(object));
    ASSERT_NE(sound, nullptr);
    // An unknown sample changes nothing; a known one is taken whole.
    EXPECT_EQ(Property("Sfx")->SetValue(object, ED_TYPE_STRING, "nothing", 32), 0);
    // This is the member's default, so the failed lookup did not touch the object.
    EXPECT_EQ(sound->initVolume, 16434);
    // The upper-case name finds the sample stored as "loop", so the lookup ignores case, and
    // reading the property back gives the table's spelling.
    ASSERT_EQ(Property("Sfx")->SetValue(object, ED_TYPE_STRING, "LOOP", 32), 1);
    EXPECT_EQ(sound->initVolume, 16383);
    EXPECT_NE(sound->sample.flags & kSfxLoop, 0u);
    char name[32] = {};
    Property("Sfx")->GetValue(object, ED_TYPE_STRING, name, sizeof name);
    EXPECT_STREQ(name, "loop");

    // Zero stands for kSoundInactive in one property and for the inverse-square mode in the other.
    const int32_t inactive = 0, inverse = 0;
    Property("StateAtInit")->SetValue(object, ED_TYPE_INT, &inactive, 4);
    Property("Falloff")->SetValue(object, ED_TYPE_INT, &inverse, 4);
    EXPECT_EQ(sound->stateAtInit, 0);
    EXPECT_EQ(sound->sample.falloff.mode, kSfxFalloffInverseSquare);
    // Writing StateAtInit leaves the running state alone until this call copies it over, which the
    // read of State then shows.
    sound->ResetState();
    int32_t state = -1;
    Property("State")->GetValue(object, ED_TYPE_INT, &state, 4);
    EXPECT_EQ(state, 0);
    // Update takes -1 as no limit on repeats.
    const int32_t repeats = -1;
    Property("NumRepeats")->SetValue(object, ED_TYPE_INT, &repeats, 4);
    EXPECT_EQ(sound->numRepeats, -1);
}

} // namespace

namespace {

// Keeps a copy of each destroy notice, so that the test can examine them after the event calls
// have returned.
class DestroyNotices : public IFrameworkEventListener {
public:
    DestroyNotices() : IFrameworkEventListener(0x8000, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        if (type == kEventObjectDestroying)
            notices.push_back(*static_cast<FrameworkEventDestroyData*>(event));
        return 1;
    }
    std::vector<FrameworkEventDestroyData> notices;
};

// A system page the framework imposes.
class QuietPage : public ImposedState {
public:
    QuietPage() : ImposedState(5) {}
    int32_t HandleMessage(int32_t) override { return 1; }
};

// The first imposed page's teardown on the real sound objects and voices.
TEST_F(SoundClassTest, TheImposeTeardownDestroysEveryPlacedSoundAndStopsEveryVoice)
{
    ASSERT_NE(gGameFramework, nullptr);
    // The test swaps global pointers, so the old values are saved here and put back at the end for
    // the tests that follow.
    LevelContainerManager* const savedManager = gLevelContainerManager;
    gLevelContainerManager = &gGameFramework->levelContainers;
    DestroyNotices watcher;
    CMListBase::PushBack(&gGameFramework->listeners, &watcher);
    uint32_t handle = 0;
    // The player makes its own sound object for the effect, which together with the two placed
    // below gives the count of 3.
    Play("loop", nullptr, &handle);
    EdCreationContext global{1, -1, 0};
    void* placed[2] = {manager_->CreateObject(nullptr, 0, 0, 0, &global),
                       manager_->CreateObject(nullptr, 0, 0, 0, &global)};
    ASSERT_NE(placed[0], nullptr);
    ASSERT_EQ(manager_->count, 3);
    int32_t playing = 0;
    for (int32_t v = 0; v < RY_SOUND_VOICES; ++v)
        playing += RyVoiceIsPlaying(v) ? 1 : 0;
    // Makes sure at least one voice is really playing; otherwise the silence checked at the end
    // would prove nothing.
    ASSERT_GT(playing, 0);

    // Another container is current, as during a thing's update.
    LevelContainer* other = LevelContainer_Create("Other", nullptr);
    gCurrentLevelContainer = other;
    // The level's container stands as the global one, whose placed sounds go.
    LevelContainer* const savedGlobal = gLevelContainerManager->globalContainer;
    // With another container current, the sounds can go only if the teardown turns to the global
    // container.
    gLevelContainerManager->globalContainer = container_;
    QuietPage page;
    gGameFramework->impose.Impose(&page);
    // The teardown has to leave the caller's current container as it found it.
    EXPECT_EQ(gCurrentLevelContainer, other);
    // Moved off the other container before that is deleted, so that the global does not dangle.
    gCurrentLevelContainer = container_;
    delete other;
    EXPECT_EQ(manager_->count, 0);
    EXPECT_EQ(manager_->first, nullptr);
    // One notice for the played loop and one for each placed object.
    ASSERT_EQ(watcher.notices.size(), 3u);
    const int32_t classValue = EdClassRegistry_IndexOf(&registry_, record_);
    for (const FrameworkEventDestroyData& n : watcher.notices) {
        EXPECT_EQ(n.destroyParam, 1);
        EXPECT_EQ(n.caller, classValue);
        EXPECT_EQ(n.destroyFlags, 0u);
    }
    // New objects join the end of the list and the notices follow that order: index 0 is the loop,
    // index 1 the first placed object.
    EXPECT_EQ(watcher.notices[1].object, placed[0]);

    for (int32_t v = 0; v < RY_SOUND_VOICES; ++v)
        EXPECT_FALSE(RyVoiceIsPlaying(v)) << v;
    gGameFramework->impose.Remove(&page, 0);
    gLevelContainerManager->globalContainer = nullptr;
    // Run while the global container is null, to show that the call copes with having none.
    Framework_DestroyPlacedSounds(nullptr); // no container: nothing
    gLevelContainerManager->globalContainer = savedGlobal;
    gLevelContainerManager = savedManager;
    // The watcher lives on the stack, so it must leave the listener list before the test returns.
    CMListBase::RemoveItem(&gGameFramework->listeners, &watcher);
}

} // namespace
