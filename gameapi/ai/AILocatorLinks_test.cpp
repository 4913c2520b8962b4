// Locator links made by code: finding or creating them by their ends, the
// parameters a code-made link takes, and the names they are given.
#include "gameapi/ai/AILocatorLinks.h"

#include "gameapi/ai/AILocatorClasses.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/framework/ShortString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every create notice, with its flags and creation record.
class CreateNotices : public IFrameworkEventListener {
public:
    CreateNotices() : IFrameworkEventListener(0xFFFFFFFF, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        if (type == kEventObjectCreated) {
            auto* d = static_cast<FrameworkEventCreateData*>(event);
            objects.push_back(d->object);
            classes.push_back(d->classNumber);
            flags.push_back(d->flags);
            // The record is copied because the sender's context is a local variable, gone by the
            // time a test looks. The -9 values make a notice without a context stand out from a
            // real one.
            contexts.push_back(d->context ? *d->context : EdCreationContext{-9, -9, -9});
        }
        return 1;
    }
    std::vector<void*> objects;
    std::vector<int32_t> classes;
    std::vector<uint32_t> flags;
    std::vector<EdCreationContext> contexts;
};

// Gives the tests two level containers, in slots 3 and 4, a registry holding the locator and link
// classes, and a listener that records create notices. AI data is attached to a container on first
// use through Data.
class LocatorLinks : public FrameworkTest {
protected:
    static constexpr int32_t kSlot = 3;
    static constexpr int32_t kOtherSlot = 4;

    void SetUp() override
    {
        FrameworkTest::SetUp();
        // FindOrCreate announces new links through this global, so it must point at the fixture's
        // framework for the notices to arrive.
        gGameFramework = framework;
        Locator_DefineClass(registry.get());
        Link_DefineClass(registry.get());
        for (int32_t i = 0; i < 2; ++i) {
            containers[i] = LevelContainer_Create(i ? "Other" : "Level", nullptr);
            gLevelEditor.slots[kSlot + i].container = containers[i];
        }
        CMListBase::PushBack(&framework->listeners, &notices);
    }
    void TearDown() override
    {
        // The listener is a member of the fixture, so it has to leave the framework's list before
        // the fixture goes away.
        CMListBase::RemoveItem(&framework->listeners, &notices);
        for (int32_t i = 0; i < 2; ++i) {
            // The AI data is detached while its container still exists, and the global editor's
            // slot is cleared before the delete so that it keeps no dangling pointer.
            AIManager_Detach(containers[i]);
            gLevelEditor.slots[kSlot + i].container = nullptr;
            delete containers[i];
        }
        ed::test::DeleteProperties(EdClassRegistry_FindClass(registry.get(), "Locator"));
        ed::test::DeleteProperties(EdClassRegistry_FindClass(registry.get(), "Link"));
        FrameworkTest::TearDown();
    }
    // Maps slot 3 to containers[0] and slot 4 to containers[1]; another slot would index outside
    // the array. The tests call this repeatedly and count on reaching the same link list each
    // time.
    AIManager* Data(int32_t slot = kSlot) { return AIManager_Attach(containers[slot - kSlot]); }
    AIConvexLocator* NewLocator(int32_t slot = kSlot)
    {
        // The slot needs its AI data before the locator is made, since the link names are built
        // from the locator's place in that data's list.
        Data(slot);
        const EdCreationContext context{1, slot, 0};
        // Making the object through the helper directly leaves no create notice, which the tests
        // comparing the whole notice list depend on.
        void* made = AIConvexLocatorHelper_Get()->CreateObject(nullptr, 0, 0, 0, &context);
        // The helper returns a void pointer, so the cast goes through Placeable first; a direct
        // cast to AIConvexLocator would skip any pointer adjustment between the two types.
        return made ? static_cast<AIConvexLocator*>(static_cast<Placeable*>(made)) : nullptr;
    }
    // Creation order is list order here: element 2 of the result sits at place 2, which names such
    // as "Link_2_5" rely on.
    std::vector<AIConvexLocator*> NewLocators(int count)
    {
        std::vector<AIConvexLocator*> made;
        for (int i = 0; i < count; ++i)
            made.push_back(NewLocator());
        return made;
    }
    // Makes a link without setting its ends or asking for a name, so that a test can set the group
    // first and then call AILocatorLink_UpdateName itself. A null group leaves the edge group
    // unset.
    AIConvexLocatorLink* GroupLink(const char* group)
    {
        const EdCreationContext context{1, kSlot, 0};
        Data();
        auto* link = static_cast<AIConvexLocatorLink*>(
            AIConvexLocatorLinkHelper_Get()->CreateObject(nullptr, 0, 0, 0, &context));
        if (link && group)
            link->edgeGroup = ShortString_Create(group);
        return link;
    }
    static std::string NameOf(const AIConvexLocatorLink* link) { return ShortString_Text(link->name); }
    int32_t LinkClass() { return EdClassRegistry_IndexOf(registry.get(), AIConvexLocatorLinkHelper_Get()->classRecord); }

    ed::test::RegistryScope registry;
    LevelContainer* containers[2] = {};
    CreateNotices notices;
};

TEST_F(LocatorLinks, FindOrCreateMakesOneLinkPerOrderedPairAndKeepsItsFlag)
{
    std::vector<AIConvexLocator*> l = NewLocators(2);
    AIConvexLocatorLink* link = AILocatorLink_FindOrCreate(0, l[0], l[1], 1);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->root, l[0]);
    EXPECT_EQ(link->destination, l[1]);
    EXPECT_EQ(link->editorFlags & 1, 1);
    EXPECT_EQ(link->sceneSlot, kSlot);
    EXPECT_EQ(NameOf(link), "Link_0_1");
    EXPECT_EQ(Data()->links.count, 1u);
    // One notice, sent by the routine itself with flag word 4.
    ASSERT_EQ(notices.objects, (std::vector<void*>{link}));
    EXPECT_EQ(notices.classes[0], LinkClass());
    EXPECT_EQ(notices.flags[0], 4u);
    EXPECT_EQ(notices.contexts[0].kind, 1);
    EXPECT_EQ(notices.contexts[0].sceneSlot, kSlot);
    EXPECT_EQ(notices.contexts[0].spare, 0);

    // Found again (the first word is not read): only the flag changes.
    link->editorFlags |= 2;
    EXPECT_EQ(AILocatorLink_FindOrCreate(0xDEAD, l[0], l[1], 0), link);
    EXPECT_EQ(link->editorFlags, 2);
    EXPECT_EQ(AILocatorLink_FindOrCreate(0, l[0], l[1], 1), link);
    EXPECT_EQ(link->editorFlags, 3);
    EXPECT_EQ(Data()->links.count, 1u);
    EXPECT_EQ(notices.objects.size(), 1u);

    // The reverse pair is another link.
    AIConvexLocatorLink* back = AILocatorLink_FindOrCreate(0, l[1], l[0], 0);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, link);
    EXPECT_EQ(back->editorFlags & 1, 0);
    EXPECT_EQ(NameOf(back), "Link_1_0");
    EXPECT_EQ(Data()->links.count, 2u);
}

TEST_F(LocatorLinks, NothingIsFoundOrMadeWithoutBothEndsOrAIData)
{
    std::vector<AIConvexLocator*> l = NewLocators(1);
    AIConvexLocator loose(9); // a slot without a level container
    struct Case {
        const char* what;
        AIConvexLocator* a;
        AIConvexLocator* b;
    };
    const Case cases[] = {
        {"no first end", nullptr, l[0]},
        {"no second end", l[0], nullptr},
        {"no ends", nullptr, nullptr},
        {"first end in a slot without AI data", &loose, l[0]},
    };
    // Both entry points must refuse the same cases. For the loose locator, Ensure finds nothing in
    // the given manager, and its fallback then fails because slot 9 has no AI data.
    for (const Case& c : cases) {
        EXPECT_EQ(AILocatorLink_FindOrCreate(0, c.a, c.b, 1), nullptr) << c.what;
        EXPECT_EQ(AILocatorLink_Ensure(Data(), c.a, c.b, 1, 2, 3.0f), nullptr) << c.what;
    }
    // A refused call must leave neither a half-made link in the list nor a notice behind.
    EXPECT_EQ(Data()->links.count, 0u);
    EXPECT_TRUE(notices.objects.empty());
}

TEST_F(LocatorLinks, EnsureSetsAllParametersOnANewLinkAndOnlyTheCostOnAFoundOne)
{
    std::vector<AIConvexLocator*> l = NewLocators(2);
    // The attributes 0x5 gain the auto-created bit and read 0x10000005. Ensure passes a zero flag
    // on, so bit 0 of the editor flags stays clear.
    AIConvexLocatorLink* link = AILocatorLink_Ensure(Data(), l[0], l[1], 0x5, 0x30, 2.5f);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->attributes, 0x10000005u);
    EXPECT_EQ(link->attributes & kAIAutoCreated, kAIAutoCreated);
    EXPECT_EQ(link->capabilityFlags, 0x30u);
    EXPECT_FLOAT_EQ(link->cost, 2.5f);
    EXPECT_EQ(link->editorFlags & 1, 0);
    EXPECT_EQ(notices.objects, (std::vector<void*>{link}));

    // All three values differ from the first call, so a found link that took more than the cost
    // would show up here.
    EXPECT_EQ(AILocatorLink_Ensure(Data(), l[0], l[1], 0x9, 0x9, 7.0f), link);
    EXPECT_EQ(link->attributes, 0x10000005u);
    EXPECT_EQ(link->capabilityFlags, 0x30u);
    EXPECT_FLOAT_EQ(link->cost, 7.0f);
    EXPECT_EQ(Data()->links.count, 1u);

    // A link made by the editor (no mark) is found as well and keeps its words.
    AIConvexLocatorLink* placed = AILocatorLink_FindOrCreate(0, l[1], l[0], 1);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(AILocatorLink_Ensure(Data(), l[1], l[0], 0x5, 0x30, 1.5f), placed);
    // Still zero: finding a link adds neither the attributes nor the auto-created mark.
    EXPECT_EQ(placed->attributes, 0u);
    EXPECT_EQ(placed->editorFlags & 1, 1);
    EXPECT_FLOAT_EQ(placed->cost, 1.5f);
}

TEST_F(LocatorLinks, GroupLinksTakeTheSmallestFreeNumberOfTheirGroup)
{
    // Both links exist before either is named. The first therefore sees no named rival and takes
    // 00; the second then sees Edge_00 and takes 01.
    AIConvexLocatorLink* first = GroupLink("Edge");
    AIConvexLocatorLink* second = GroupLink("Edge");
    ASSERT_TRUE(first && second);
    AILocatorLink_UpdateName(first);
    AILocatorLink_UpdateName(second);
    EXPECT_EQ(NameOf(first), "Edge_00");
    EXPECT_EQ(NameOf(second), "Edge_01");
    // Renaming a link does not count its own old name.
    AILocatorLink_UpdateName(second);
    EXPECT_EQ(NameOf(second), "Edge_01");

    // Destroying Edge_00 frees number 0 while Edge_01 stays. The next link fills the gap, and its
    // name keeps its own group's spelling.
    AIConvexLocatorLinkHelper_Get()->DestroyObject(first, 0, 0, 0);
    AIConvexLocatorLink* third = GroupLink("EDGE"); // groups compare without case
    AILocatorLink_UpdateName(third);
    EXPECT_EQ(NameOf(third), "EDGE_00");

    // A link outside the group whose name looks like a member's takes no number.
    AIConvexLocatorLink* stranger = GroupLink("Door");
    // Rivals are chosen by their edge group and not by their name, so with 00 and 01 in use the
    // fourth link still gets 02.
    stranger->name = ShortString_Create("Edge_02");
    AIConvexLocatorLink* fourth = GroupLink("Edge");
    AILocatorLink_UpdateName(fourth);
    EXPECT_EQ(NameOf(fourth), "Edge_02");
}

TEST_F(LocatorLinks, LinksWithoutGroupAreNamedFromTheirEndsPlaces)
{
    std::vector<AIConvexLocator*> l = NewLocators(6);
    AIConvexLocator* far = NewLocator(kOtherSlot); // first of the other slot's list
    AIConvexLocator loose(9);
    struct Case {
        AIConvexLocator* a;
        AIConvexLocator* b;
        const char* name;
    };
    // Each end is looked up in the list of its own slot: far is at place 0 of slot 4, hence
    // "Link_4_0". The loose locator is in no list and prints as NULL.
    const Case cases[] = {
        {l[2], l[5], "Link_2_5"},
        {l[2], nullptr, "Link_2_NULL"},
        {nullptr, l[5], "Link_NULL_5"},
        {nullptr, nullptr, "Link_NULL_NULL"},
        {l[4], far, "Link_4_0"},
        {&loose, l[1], "Link_NULL_1"},
    };
    AIConvexLocatorLink* link = GroupLink(nullptr);
    ASSERT_NE(link, nullptr);
    for (const Case& c : cases) {
        link->root = c.a;
        link->destination = c.b;
        AILocatorLink_UpdateName(link);
        EXPECT_EQ(NameOf(link), c.name);
    }
    // A group of a link outside any AI data names nothing by it.
    AIConvexLocatorLink outside;
    outside.edgeGroup = ShortString_Create("Edge");
    outside.root = l[2];
    outside.destination = l[5];
    AILocatorLink_UpdateName(&outside);
    EXPECT_EQ(NameOf(&outside), "Link_2_5");
}

TEST_F(LocatorLinks, SettingTheEdgeGroupPropertyRenamesTheLink)
{
    std::vector<AIConvexLocator*> l = NewLocators(2);
    AIConvexLocatorLink* other = GroupLink("Door");
    AILocatorLink_UpdateName(other);
    AIConvexLocatorLink* link = AILocatorLink_FindOrCreate(0, l[0], l[1], 0);
    ASSERT_NE(link, nullptr);
    EdRef* group = ed::test::FindProperty(AIConvexLocatorLinkHelper_Get()->classRecord, "Edge Group");
    ASSERT_NE(group, nullptr);
    // The length 5 counts the terminator of "Door". Setting the property has to rename the link
    // without a call from the test, and as the other link holds Door_00 this one becomes Door_01.
    ASSERT_EQ(group->SetValue(link, ED_TYPE_STRING, "Door", 5), 1);
    EXPECT_EQ(NameOf(link), "Door_01");
    ASSERT_EQ(group->SetValue(link, ED_TYPE_STRING, "", 1), 1); // an empty group keeps the name
    EXPECT_EQ(NameOf(link), "Door_01");
}

TEST(LocatorLinkNames, NumberedOrByTheirEnds)
{
    char name[64];
    std::vector<std::string> links;
    // Builds a name against the names made so far and adds it to them. The pointer list is rebuilt
    // on each call because growing or erasing links can move its strings. The ends 0 and 1 are
    // passed to show that a base name takes precedence over them.
    auto make = [&] {
        std::vector<const char*> others;
        for (const std::string& l : links)
            others.push_back(l.c_str());
        AILocatorLink_BuildName("Edge", others.data(), static_cast<int32_t>(others.size()), 0, 1, name, sizeof name);
        links.push_back(name);
        return std::string(name);
    };
    EXPECT_EQ(make(), "Edge_00");
    EXPECT_EQ(make(), "Edge_01");
    // Removing Edge_00 leaves just Edge_01, so the smallest free number is 0 again.
    links.erase(links.begin());
    EXPECT_EQ(make(), "Edge_00");
    struct Case {
        int32_t a, b;
        const char* name;
    };
    for (const Case c : {Case{2, 5, "Link_2_5"}, Case{2, -1, "Link_2_NULL"}, Case{-1, 5, "Link_NULL_5"},
                         Case{-1, -1, "Link_NULL_NULL"}}) {
        // An empty base name counts as none, so the name comes from the two indices.
        AILocatorLink_BuildName("", nullptr, 0, c.a, c.b, name, sizeof name);
        EXPECT_STREQ(name, c.name);
    }
}

} // namespace
