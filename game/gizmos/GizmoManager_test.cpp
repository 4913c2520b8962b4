/*
 * Exercises gizmo managers and the gizmo system through a shared fixture whose Place, Instance and
 * Manager helpers act on a small set of test types. Test gizmos and managers write what happens to
 * them into recording.events, so a test clears it, acts once and compares the exact order.
 * GizmoBaseTest covers single gizmos, their instances and object links; GizmoSysTest covers work
 * across types, such as naming, lookup, drawing and tear-down. Tests that point the global
 * character tables at local arrays put the old pointers back at their end, since the arrays die
 * with the test.
 */
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/levels/AreaText.h"
#include "gameapi/levels/LevelContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {
using namespace gizmo_test;

using GizmoBaseTest = GizmoFixture;

// The chain is placed, first, second. The root of either instance is the placed gizmo, not the
// direct template, and a placed gizmo has no root. Each step adds one "i": "lever", "ilever",
// "iilever".
TEST_F(GizmoBaseTest, RootTemplateOfAnInstanceOfAnInstanceIsThePlacedGizmo)
{
    TestGizmo* placed = Place(kTypeA, "lever");
    TestGizmo* first = Instance(placed);
    TestGizmo* second = Instance(first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GizmoBase::GetRootTemplate(second), placed);
    EXPECT_EQ(GizmoBase::GetRootTemplate(first), placed);
    EXPECT_EQ(GizmoBase::GetRootTemplate(placed), nullptr);
    EXPECT_STREQ(first->name, "ilever");
    EXPECT_STREQ(second->name, "iilever");
    // An instance of an instance counts like any other, so the chain adds two.
    EXPECT_EQ(Manager(kTypeA)->instanceCount, 2u);
}

// A placed gizmo turns alone, even as a member of a group template. An instance passes its angle
// and position on to the group record and so to its fellow members.
TEST_F(GizmoBaseTest, SetAngleYMovesAWholeGroupOnlyForInstances)
{
    TestGizmo* a = Place(kTypeA, "a");
    TestGizmo* b = Place(kTypeA, "b");
    a->SetAngleY(1000);
    EXPECT_EQ(a->angleY, 1000);
    EXPECT_EQ(a->placementChanges, 0);

    GizmoGroupTemplate* group = GizmoGroupTemplate_Create(&world, "pair");
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(GizmoGroupTemplate_AddMember(group, a, true, false));
    ASSERT_TRUE(GizmoGroupTemplate_AddMember(group, b, true, false));
    const float at[3] = {1.0f, 2.0f, 3.0f};
    TestGizmo* ia = Instance(a, at);
    // Handing over the first instance's group id is what puts the second into the same group
    // record.
    TestGizmo* ib = Instance(b, at, static_cast<int16_t>(ia->groupRecord->id));
    ASSERT_NE(ia->groupRecord, nullptr);
    ASSERT_EQ(ia->groupRecord, ib->groupRecord);

    // The change goes in through ib and is read from ia; the position below goes the other way, so
    // either member moves the pair.
    ib->SetAngleY(4000);
    EXPECT_EQ(ia->angleY, 4000);
    EXPECT_EQ(ia->groupRecord->angleY, 4000);
    const float moved[3] = {5.0f, 6.0f, 7.0f};
    ia->SetPosition(moved);
    EXPECT_EQ(std::memcmp(ib->position, moved, sizeof moved), 0);
    EXPECT_EQ(a->angleY, 1000); // templates stay where they are
}

TEST_F(GizmoBaseTest, DeletingAPlacedGizmoDeletesItsInstancesFirst)
{
    TestGizmo* placed = Place(kTypeA, "door");
    Instance(placed);
    Instance(placed);
    Place(kTypeB, "other");
    ASSERT_EQ(Manager(kTypeA)->instanceCount, 2u);
    // Placing and instancing may have been recorded too; clearing leaves just the deletions to
    // compare.
    recording.events.clear();
    GizmoManager::DeleteGizmo(Manager(kTypeA), placed, 0);
    EXPECT_EQ(Manager(kTypeA)->instanceCount, 0u);
    EXPECT_EQ(Manager(kTypeA)->gizmos.count, 0u);
    // Every manager hears of each gizmo, the placed one first, then its instances.
    const std::vector<std::string> expected = {
        "removed 0 door",  "removed 1 door",  "removed 4 door",   "removed 0 idoor",
        "removed 1 idoor", "removed 4 idoor", "removed 0 idoor1", "removed 1 idoor1",
        "removed 4 idoor1",
    };
    // Three gizmos times three recording managers make nine lines. The placed gizmo leads although
    // it is freed last, because DeleteGizmo tells the managers before it turns to the instances.
    EXPECT_EQ(recording.events, expected);
}

// Deleting a gizmo must not leave a character pointing at it: the users' pointer becomes null and
// their action id goes to -1.
TEST_F(GizmoBaseTest, DeletingAGizmoACharacterUsesEndsItsAction)
{
    TestGizmo* g = Place(kTypeA, "ladder");
    TestGizmo* other = Place(kTypeA, "rope");
    CharacterInstance characters[3];
    CharacterInstance* const keptInstances = gCharacterInstances;
    const int32_t keptCount = gCharacterCount;
    gCharacterInstances = characters;
    gCharacterCount = 3;
    // Character 0 uses the other gizmo and is the control; 1 and 2 use the one that gets deleted,
    // so the clearing has to reach more than the first user.
    characters[0].actionGizmo = static_cast<GizmoBase*>(other);
    for (int32_t i = 1; i < 3; ++i)
        characters[i].actionGizmo = static_cast<GizmoBase*>(g);
    // A start value of 7 makes both outcomes visible: kept for character 0, replaced by -1 for the
    // others.
    for (CharacterInstance& c : characters)
        c.typeBlock.action.id = 7;
    GizmoManager::DeleteGizmo(Manager(kTypeA), g, 0);
    EXPECT_EQ(characters[0].actionGizmo, static_cast<GizmoBase*>(other)) << "another gizmo's user keeps it";
    EXPECT_EQ(characters[0].typeBlock.action.id, 7);
    for (int32_t i = 1; i < 3; ++i) {
        EXPECT_EQ(characters[i].actionGizmo, nullptr) << i;
        EXPECT_EQ(characters[i].typeBlock.action.id, -1) << i;
    }
    gCharacterInstances = keptInstances;
    gCharacterCount = keptCount;
}

TEST_F(GizmoBaseTest, WakeListsAGizmoForOnePassUnlessKeepListed)
{
    TestManager* m = Manager(kTypeA);
    TestGizmo* woken = Place(kTypeA, "w");
    TestGizmo* kept = Place(kTypeA, "k");
    // One gizmo gets the one-time flag and the other the lasting one. Both are listed after the
    // first pass, and the second pass drops the woken one because the first cleared its wake flag.
    woken->flags |= kGizmoWake;
    kept->flags |= kGizmoKeepListed;
    GizmoManager::UpdateActiveList(m);
    EXPECT_EQ(m->active.count, 2u);
    EXPECT_TRUE(woken->flags & kGizmoListed);
    EXPECT_FALSE(woken->flags & kGizmoWake);
    GizmoManager::UpdateActiveList(m);
    EXPECT_EQ(m->active.count, 1u);
    // The remaining node must belong to the keep-listed gizmo; the count alone would not tell
    // which one left.
    EXPECT_EQ(m->active.First()->gizmo, kept);
    EXPECT_FALSE(woken->flags & kGizmoListed);
    // A listed gizmo that is deleted leaves the active list with it.
    GizmoManager::DeleteGizmo(m, kept, 0);
    EXPECT_EQ(m->active.count, 0u);
}

// Checks what creation fills in by itself: the id is the gizmo's address, it is marked as managed,
// it starts visible and active, and its index leads back to it.
TEST_F(GizmoBaseTest, CreateWithoutPositionKeepsWhatNewGizmoGave)
{
    TestGizmo* g = Place(kTypeA, "p");
    EXPECT_EQ(g->position[0], 0.0f);
    EXPECT_EQ(g->id, reinterpret_cast<uintptr_t>(g));
    EXPECT_EQ(g->managed, 1);
    EXPECT_TRUE((g->flags & (kGizmoVisible | kGizmoActive)) == (kGizmoVisible | kGizmoActive));
    EXPECT_EQ(GizmoManager::FindGizmoByIndex(Manager(kTypeA), g->index), g);
}

TEST_F(GizmoBaseTest, DrawAloneRestoresTheListExactly)
{
    // Draw records the name, so the event list shows exactly which gizmos were drawn.
    struct Drawn : TestGizmo {
        void Draw(WorldInfo*, float) override { Note(std::string("draw ") + name); }
    };
    TestManager* m = Manager(kTypeA);
    Place(kTypeA, "one");
    Place(kTypeA, "two");
    Place(kTypeA, "three");
    GizmoBase* middle = CSListHeader<GizmoBase>::Next(m->gizmos.First());
    // Swap the middle one for a drawing gizmo in place.
    auto* d = new Drawn();
    std::strcpy(d->name, "drawn");
    // The new gizmo goes in after "two", which stays in the list, giving one, two, drawn, three.
    // With a neighbour on each side, both of its link pointers have to be restored.
    CSListHeaderBase::InsertAfter(&m->gizmos, CSListLink<GizmoBase>::LinkOf(d), CSListLink<GizmoBase>::LinkOf(middle));
    // Set by hand because this gizmo did not go through CreateGizmo, and GizmoBase_DrawAlone does
    // nothing for a gizmo without a manager.
    d->manager = m;
    recording.events.clear();
    GizmoBase_DrawAlone(d, &world, 0.0f);
    EXPECT_EQ(recording.events, std::vector<std::string>{"draw drawn"});
    std::vector<std::string> names;
    for (GizmoBase* g = m->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        names.push_back(g->name);
    // Walking the list checks the links, and the count below checks the header; a wrong restore
    // could spoil one and leave the other right.
    EXPECT_EQ(names, (std::vector<std::string>{"one", "two", "drawn", "three"}));
    EXPECT_EQ(m->gizmos.count, 4u);
}

// A copied link owns its own pending name: freeing either link leaves the other's intact.
TEST_F(GizmoBaseTest, ACopiedPendingLinkKeepsItsOwnName)
{
    TestGizmo* a = Place(kTypeA, "hat");
    TestGizmo* b = Place(kTypeA, "cap");
    ObjectLink_AttachLocator(a, &world, "hero", 5);
    ASSERT_NE(a->objectLink, nullptr);
    ASSERT_STREQ(a->objectLink->pendingName, "hero");
    // With no character list to search, attaching keeps the name as pending, which gives the copy
    // below a string to own.
    ObjectLink_AttachLocator(b, &world, "guard", 2);
    // Reset empties the link but keeps the link object, so the pointer stays non-null while kind
    // and name are cleared.
    ObjectLink_Reset(b);
    ASSERT_NE(b->objectLink, nullptr);
    EXPECT_EQ(b->objectLink->pendingName, nullptr) << "a reset link is empty";
    EXPECT_EQ(b->objectLink->kind, 0);
    ObjectLink_AttachLocator(b, &world, "guard", 2);
    ObjectLink_Copy(b->objectLink, a->objectLink); // b's own pending name goes
    ASSERT_NE(b->objectLink->pendingName, nullptr);
    EXPECT_NE(b->objectLink->pendingName, a->objectLink->pendingName);
    EXPECT_EQ(b->objectLink->kind, 3);
    EXPECT_EQ(b->objectLink->extra, 5);
    // Copying a link onto itself must keep the name: freeing the old string before duplicating it
    // would lose the source.
    ObjectLink_Copy(b->objectLink, b->objectLink);
    // The source goes first. If both links shared one string, the comparison below would read
    // freed memory and the second free would release it twice.
    ObjectLink_Free(a);
    EXPECT_STREQ(b->objectLink->pendingName, "hero");
    ObjectLink_Free(b);
}

// An instance of a template that rides a scene object rides this level's
// object of the same name, at the template's offset; a template on nothing,
// or on a character's locator, gives its instance no such link.
TEST_F(GizmoBaseTest, AnInstanceRidesThisLevelsObjectOfItsTemplatesObjectsName)
{
    // Two levels each have a "cart". The template rides the one of the set level, and its instance
    // is made in the test world, so only a lookup by name can lead to the right object.
    WorldInfo setLevel;
    LevelSpecials setSpecials(setLevel);
    KuboSpecial* setCart = setSpecials.Add("cart");
    LevelSpecials specials(world);
    KuboSpecial* cart = specials.Add("cart");
    ASSERT_NE(setCart, cart);

    TestGizmo* rider = Place(kTypeA, "rider");
    ObjectLink_AttachSpecial(rider, setCart, false);
    ASSERT_NE(rider->objectLink, nullptr);
    const float offset[3] = {1.0f, 2.0f, 3.0f};
    // The offset is overwritten with distinct values, so that a copied offset can be told from one
    // worked out from the positions.
    std::memcpy(rider->objectLink->offset, offset, sizeof offset);
    const float at[3] = {4.0f, 0.0f, 0.0f};
    GizmoBase* copy = GizmoManager::InstanceGizmo(Manager(kTypeA), &world, rider, at, 0, 0, 0, -1, 0, 0, 0);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->objectLink, nullptr);
    EXPECT_EQ(copy->objectLink->kind, 1);
    EXPECT_EQ(copy->objectLink->target, cart) << "this level's object, not the template's";
    EXPECT_FLOAT_EQ(copy->objectLink->offset[0], 1.0f);
    EXPECT_FLOAT_EQ(copy->objectLink->offset[2], 3.0f);

    // A template without a link is the plain case: the instance has none either.
    TestGizmo* walker = Place(kTypeA, "walker");
    EXPECT_EQ(GizmoManager::InstanceGizmo(Manager(kTypeA), &world, walker, at, 0, 0, 0, -1, 0, 0, 0)->objectLink,
              nullptr);
    TestGizmo* hat = Place(kTypeA, "hat");
    ObjectLink_AttachLocator(hat, &world, "hero", 1);
    GizmoBase* hatCopy = GizmoManager::InstanceGizmo(Manager(kTypeA), &world, hat, at, 0, 0, 0, -1, 0, 0, 0);
    // The instance may have no link or one of another kind; what it must not have is a link of
    // kind 1, the kind that rides a special.
    EXPECT_TRUE(!hatCopy->objectLink || hatCopy->objectLink->kind != 1);
    // The rider and its copy point at specials of the local LevelSpecials, while the gizmos
    // outlive the test body, so these links are released first.
    ObjectLink_Free(rider);
    ObjectLink_Free(copy);
    ObjectLink_Free(hat);
}

// A manager registered with the level's container answers level start only for that container.
TEST_F(GizmoBaseTest, LevelStartResolvesPendingLocatorsOnlyForTheLevelsContainer)
{
    LevelContainer own("level", nullptr);
    LevelContainer other("other", nullptr);
    // The container has to be set before the system is built, since the managers register with it
    // at that time. That is why the fixture's system is destroyed and made anew; the changed event
    // mask shows that the registration took place.
    container = &own;
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    TestManager* m = Manager(kTypeA);
    EXPECT_EQ(m->eventMask, kGizmoManagerRegisteredMask);
    EXPECT_EQ(own.listeners.count, 5u); // every managed test type

    // The level's character list {Guard, Hero}, given once the level starts.
    CharListEntry* const savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    CharListEntry types[2];
    std::strcpy(types[0].name, "Guard");
    std::strcpy(types[1].name, "Hero");
    gCharList = types;
    gCharListCount = 2;
    // The entries refer to the types by index, Guard first and Hero second, and kCharIdEnd closes
    // the list.
    CharIdEntry list[] = {{0, 1, 0}, {1, 1, 0}, {kCharIdEnd, 0, 0}};
    TestGizmo* g = Place(kTypeA, "hat");
    ObjectLink_AttachLocator(g, &world, "hero", 5);
    ASSERT_NE(g->objectLink, nullptr);
    EXPECT_STREQ(g->objectLink->pendingName, "hero");
    // The list arrives after the attach, so the attach could not find the character and had to
    // keep the name for the level start.
    levelRecord.charList = list;

    ThingEventData event;
    // The event goes out on the own container's listeners but names the other container, so the
    // managers do hear it and must turn it down.
    event.levelContainer = &other;
    FrameworkListenerList_Dispatch(&own.listeners, 0x4004, &event);
    ASSERT_NE(g->objectLink, nullptr);
    EXPECT_STREQ(g->objectLink->pendingName, "hero");

    // The same event with the right container resolves the name. Index 1 is the Hero's place in
    // the list, found although the link spells it "hero", and the extra value 5 comes through
    // unchanged.
    event.levelContainer = &own;
    FrameworkListenerList_Dispatch(&own.listeners, 0x4004, &event);
    ASSERT_NE(g->objectLink, nullptr);
    EXPECT_EQ(g->objectLink->pendingName, nullptr);
    EXPECT_EQ(g->objectLink->kind, 3);
    EXPECT_EQ(g->objectLink->objectIndex, 1);
    EXPECT_EQ(g->objectLink->extra, 5);

    // Destroying the system has to take its managers off the container, which is a local about to
    // go. The null pointer afterwards tells the fixture that its system is already gone.
    GizmoSys_Destroy(sys);
    sys = nullptr;
    EXPECT_EQ(own.listeners.count, 0u);
    container = nullptr;
    levelRecord.charList = nullptr;
    gCharList = savedList;
    gCharListCount = savedCount;
}

TEST_F(GizmoBaseTest, ASpecialLinkReportsMovementOnlyWhenItMoved)
{
    SceneSpecial object;
    // Object at 10 and gizmo at 11 give an offset of 1. After the move to 20 the gizmo is expected
    // at 20 + 1 = 21.
    object.MoveTo(10.0f, 0.0f, 0.0f);
    KuboSpecial* special = object;
    TestGizmo* g = Place(kTypeA, "crate");
    const float at[3] = {11.0f, 0.0f, 0.0f};
    g->SetPosition(at);
    ObjectLink_AttachSpecial(g, special, true);
    ASSERT_NE(g->objectLink, nullptr);
    EXPECT_EQ(g->objectLink->offset[0], 1.0f); // the position in the special's frame
    // The first update reports movement and the second, with nothing changed, does not.
    // MarkObjectMoved forces one more report without a move.
    EXPECT_TRUE(GizmoBase::UpdateObjectPosition(g));
    EXPECT_FALSE(GizmoBase::UpdateObjectPosition(g));
    GizmoBase::MarkObjectMoved(g);
    EXPECT_TRUE(GizmoBase::UpdateObjectPosition(g));
    object.MoveTo(20.0f, 0.0f, 0.0f);
    EXPECT_TRUE(GizmoBase::UpdateObjectPosition(g));
    EXPECT_EQ(g->objectLink->lastPosition[0], 21.0f);
    // The lookup works backwards as well, from the special to the gizmo that rides it.
    EXPECT_EQ(GizmoSys_FindByObjectLink(sys, kTypeA, special), g);
}

using GizmoSysTest = GizmoFixture;

TEST_F(GizmoSysTest, AddEntryOnAFullTypeReturnsNull)
{
    // Ids start at 10, so the id 12 looked up below belongs to the third entry, entries[2].
    for (int32_t i = 0; i < gEntryCapacity; ++i)
        ASSERT_NE(GizmoSys_AddEntry(sys, kTypeData, nullptr, 10 + i), nullptr);
    // Type -1 with a type name picks the type by that name; it is the same full type, so the
    // result is null again and the used count stays at capacity.
    EXPECT_EQ(GizmoSys_AddEntry(sys, -1, "TestData", 99), nullptr);
    EXPECT_EQ(sys->slots[kTypeData].used, gEntryCapacity);
    EXPECT_EQ(GizmoSys_AddEntry(sys, kTypeA, nullptr, 1), nullptr); // managed types have no entries
    GizmoHandle found = GizmoSys_FindEntryById(sys, -1, 12);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->managed, 0);
    EXPECT_EQ(Gizmo_AsEntry(found), &sys->slots[kTypeData].entries[2]);
}

// Names are unique across types: "lever" is taken in one type and "lever1" in another, so the next
// free one is "lever2". A free base is returned without a number.
TEST_F(GizmoSysTest, MakeUniqueNameCountsOnAndRefusesOtherTypesTags)
{
    Place(kTypeA, "lever");
    Place(kTypeB, "lever1");
    char name[32];
    ASSERT_TRUE(GizmoSys_MakeUniqueName(sys, "", "lever", name, sizeof name));
    EXPECT_STREQ(name, "lever2");
    ASSERT_TRUE(GizmoSys_MakeUniqueName(sys, "", "crate", name, sizeof name));
    EXPECT_STREQ(name, "crate");
    // A base that starts with a type's tag is refused when the prefix does not match it, as
    // "msg_x" and "TA_door" show with an empty prefix. The same "msg_x" passes with "msg_".
    EXPECT_FALSE(GizmoSys_MakeUniqueName(sys, "", "msg_x", name, sizeof name));
    EXPECT_FALSE(GizmoSys_MakeUniqueName(sys, "", "TA_door", name, sizeof name));
    EXPECT_TRUE(GizmoSys_MakeUniqueName(sys, "msg_", "msg_x", name, sizeof name));
    // A base that fills the size is cut to make room for its number.
    Place(kTypeA, "abcdefg");
    // Size 8 leaves 7 characters besides the terminator. "abcdefg" fills them, so its last letter
    // gives way to the number.
    ASSERT_TRUE(GizmoSys_MakeUniqueName(sys, "", "abcdefg", name, 8));
    EXPECT_STREQ(name, "abcdef1");
    // Data-only entry names count too.
    gEntryNames = {"switch"};
    GizmoSys_AddEntry(sys, kTypeData, nullptr, 0);
    ASSERT_TRUE(GizmoSys_MakeUniqueName(sys, "", "switch", name, sizeof name));
    EXPECT_STREQ(name, "switch1");
}

// Both -1 and the type count search across the types, while a real type index limits the search to
// that type. Upper and lower case do not matter. Managed gizmos and data-only entries come back
// through the same handle type.
TEST_F(GizmoSysTest, FindGizmoAcrossTypesAndManagedHandles)
{
    TestGizmo* a = Place(kTypeA, "Crate");
    gEntryNames = {"Crate", "Button"};
    GizmoDataEntry* button = GizmoSys_AddEntry(sys, kTypeData, nullptr, 7);
    button->data = 1;
    EXPECT_EQ(GizmoSys_FindGizmo(sys, -1, "crate"), Gizmo_Handle(a));
    EXPECT_EQ(GizmoSys_FindGizmo(sys, GizmoTypes_Count(), "BUTTON"), button);
    EXPECT_EQ(GizmoSys_FindGizmo(sys, kTypeB, "crate"), nullptr);
    // As a slot number the type count is one past the end, so there is no manager to return.
    EXPECT_EQ(GizmoSys_GetManager(sys, GizmoTypes_Count()), nullptr);
    EXPECT_STREQ(Gizmo_GetName(button), "Button");
    EXPECT_EQ(GizmoSys_FindEntryById(sys, kTypeA, a->id), Gizmo_Handle(a));
    // An id that is no gizmo of the type is not followed as a pointer.
    EXPECT_EQ(GizmoSys_FindEntryById(sys, kTypeA, 0x1234), nullptr);
}

TEST_F(GizmoSysTest, SetVisibleOffDeactivatesAndSwitchAppliesAfterItsTest)
{
    TestGizmo* g = Place(kTypeA, "g");
    // The two flags move together: hiding also deactivates, and activating shows the gizmo again.
    Gizmo_SetVisible(&world, g, 0);
    EXPECT_FALSE(g->flags & kGizmoActive);
    EXPECT_FALSE(g->flags & kGizmoVisible);
    Gizmo_SetActive(&world, g, 1);
    EXPECT_TRUE(g->flags & kGizmoVisible);
    Gizmo_Switch(&world, g, 1, 1);
    EXPECT_FALSE(g->flags & kGizmoActive);
    EXPECT_FALSE(g->flags & kGizmoVisible);
    Gizmo_Switch(&world, g, 1, 0); // already off: the test refuses
    EXPECT_FALSE(g->flags & kGizmoActive);
}

// Draw modes: levels drawn in parts draw the pickup type apart.
TEST_F(GizmoSysTest, DrawModesOfLevelsDrawnInParts)
{
    struct DrawTest {
        uint32_t levelFlags;
        int32_t mode;
        std::vector<std::string> drawn;
    };
    struct Drawn : TestGizmo {
        void Draw(WorldInfo*, float) override { Note(name); }
    };
    // Makes the second test type the pickup type, which is the one that gets its own draw pass.
    gGizmoPickupType = kTypeB;
    // The gizmos are appended by hand so that the list holds Drawn objects, whose Draw records the
    // name, in place of what the manager's NewGizmo would make.
    auto place = [&](int32_t type, const char* name) {
        auto* d = new Drawn();
        GizmoManager* m = Manager(type);
        m->gizmos.Append(d);
        d->manager = m;
        std::strcpy(d->name, name);
    };
    place(kTypeA, "plain");
    place(kTypeB, "pickup");
    // Without level flags, mode 0 draws both types and mode 1 nothing. With bit 21 set, mode 0
    // leaves the pickup to mode 1. With bit 31 set, mode 2 draws the pickup and mode 3 nothing. A
    // mode of -1 draws nothing.
    const DrawTest cases[] = {
        {0, 0, {"plain", "pickup"}},     {0, 1, {}},          {1u << 21, 0, {"plain"}}, {1u << 21, 1, {"pickup"}},
        {1u << 31, 2, {"pickup"}},       {1u << 31, 3, {}},   {0, -1, {}},
    };
    for (const DrawTest& c : cases) {
        levelRecord.flags = c.levelFlags;
        recording.events.clear();
        GizmoSys_Draw(c.mode, sys, &world, 0.0f);
        EXPECT_EQ(recording.events, c.drawn) << "flags " << c.levelFlags << " mode " << c.mode;
    }
}

// Instance bytes: every gizmo gets the level's byte, then those above it raise theirs.
TEST_F(GizmoSysTest, InstanceBytesAndObjectsParameterReachEveryGizmo)
{
    struct Recorded : TestGizmo {
        void SetInstanceByte(uint8_t value, int32_t raiseOnly) override
        {
            Note(std::string(name) + " " + std::to_string(value) + (raiseOnly ? " raise" : ""));
        }
        void SetObjectsParam(uint32_t value) override { Note(std::string(name) + " param " + std::to_string(value)); }
    };
    auto add = [&](const char* name, uint8_t byte) {
        auto* g = new Recorded();
        Manager(kTypeA)->gizmos.Append(g);
        g->manager = Manager(kTypeA);
        std::strcpy(g->name, name);
        g->instanceByte = byte;
        return g;
    };
    // The level's byte is 4. Both gizmos are given 4 first; then "high", whose own byte 9 is above
    // it, gets a second call that may only raise. "low" with 1 gets no second call.
    add("low", 1);
    Recorded* high = add("high", 9);
    world.instanceByte = 4;
    recording.events.clear();
    GizmoSys_ApplyInstanceByte(&world);
    EXPECT_EQ(recording.events, (std::vector<std::string>{"low 4", "high 4", "high 9 raise"}));

    gGizmoObjectsParamValue = 77;
    recording.events.clear();
    // Switching on hands the global value 77 to each gizmo and sets the flag; for switching off,
    // the flag is what is checked.
    GizmoSys_SetObjectsParam(sys, 1);
    EXPECT_EQ(recording.events, (std::vector<std::string>{"low param 77", "high param 77"}));
    EXPECT_TRUE(high->flags & kGizmoObjectsParam);
    GizmoSys_SetObjectsParam(sys, 0);
    EXPECT_FALSE(high->flags & kGizmoObjectsParam);
    gGizmoObjectsParamValue = 0;
}

TEST_F(GizmoSysTest, BoltHitStopsAtTheFirstTypeThatTakesIt)
{
    struct Taker : TestManager {
        uint32_t BoltHit(WorldInfo*, void*, int32_t) override
        {
            Note("asked " + std::to_string(typeIndex));
            // Just the second type accepts the hit, so the first has to be asked and passed over.
            return typeIndex == kTypeB;
        }
    };
    // Swap the two managed test types' managers for takers.
    for (int32_t type : {kTypeA, kTypeB}) {
        // The old manager is deleted before its slot is refilled. The new one needs its type index
        // and system set by hand, as it was not made by CreateGizmoSys.
        delete sys->slots[type].manager;
        auto* taker = new Taker();
        taker->typeIndex = static_cast<uint16_t>(type);
        taker->gizmoSys = sys;
        sys->slots[type].manager = taker;
    }
    int bolt = 0;
    EXPECT_TRUE(GizmoSys_BoltHit(sys, &world, &bolt, 0));
    EXPECT_EQ(recording.events, (std::vector<std::string>{"asked 0", "asked 1"}));
    // Without a bolt there is nothing to hit, and the answer is no even though a manager would
    // accept.
    EXPECT_FALSE(GizmoSys_BoltHit(sys, &world, nullptr, 0));
}

// The group spans two types, so deleting through one instance has to reach the other type's
// manager as well. The placed gizmos stay, and the group record is gone with its last instance.
TEST_F(GizmoSysTest, DeletingAGroupedInstanceTreeTakesTheWholeGroup)
{
    TestGizmo* a = Place(kTypeA, "a");
    TestGizmo* b = Place(kTypeB, "b");
    GizmoGroupTemplate* t = GizmoGroupTemplate_Create(&world, "pair");
    GizmoGroupTemplate_AddMember(t, a, true, false);
    GizmoGroupTemplate_AddMember(t, b, true, false);
    TestGizmo* ia = Instance(a);
    TestGizmo* ib = Instance(b, nullptr, static_cast<int16_t>(ia->groupRecord->id));
    ASSERT_EQ(ia->groupRecord, ib->groupRecord);
    GizmoManager::DeleteGizmoTree(ib->manager, ib);
    EXPECT_EQ(GizmoSys_FindGizmo(sys, -1, "ia"), nullptr);
    EXPECT_EQ(GizmoSys_FindGizmo(sys, -1, "ib"), nullptr);
    EXPECT_NE(GizmoSys_FindGizmo(sys, -1, "a"), nullptr);
    EXPECT_EQ(GizmoGroups_Manager(&world)->groups.count, 0u);
}

// With the game's hooks a locator link finds its character by name in the level's own character
// list (entries to load only); a level without a list keeps the name until the level starts.
TEST_F(GizmoBaseTest, ALocatorLinkFindsItsCharacterInTheLevelsCharacterList)
{
    CharListEntry* const savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    CharListEntry types[3];
    std::strcpy(types[0].name, "Guard");
    std::strcpy(types[1].name, "Hero");
    std::strcpy(types[2].name, "Owl");
    gCharList = types;
    gCharListCount = 3;
    // The list order differs from the type order on purpose: Guard is type 0 but stands at place
    // 1, so the index checked below can only come from the list. The third entry, Owl, has 0 in
    // its second field, which marks it as not linked.
    CharIdEntry list[] = {{1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {kCharIdEnd, 0, 0}};
    levelRecord.charList = list;
    // No character of that name is out yet: the level has no AI system.

    EXPECT_EQ(GizmoWorld_CharacterListCount(&world), 3);
    TestGizmo* hat = Place(kTypeA, "hat");
    ObjectLink_AttachLocator(hat, &world, "guard", 5);
    ASSERT_NE(hat->objectLink, nullptr);
    EXPECT_EQ(hat->objectLink->pendingName, nullptr);
    EXPECT_EQ(hat->objectLink->kind, 3);
    EXPECT_EQ(hat->objectLink->objectIndex, 1) << "the guard's place in the level's list";
    EXPECT_EQ(hat->objectLink->extra, 5);

    TestGizmo* feather = Place(kTypeA, "feather");
    ObjectLink_AttachLocator(feather, &world, "owl", 0);
    EXPECT_EQ(feather->objectLink, nullptr) << "a cutscene-only entry is not linked";

    levelRecord.charList = nullptr;
    EXPECT_EQ(GizmoWorld_CharacterListCount(&world), -1);
    // The same name that was turned down with a list present is now kept as pending, because
    // without a list nothing can be decided yet.
    ObjectLink_AttachLocator(feather, &world, "owl", 0);
    ASSERT_NE(feather->objectLink, nullptr);
    EXPECT_STREQ(feather->objectLink->pendingName, "owl");
    gCharList = savedList;
    gCharListCount = savedCount;
}

} // namespace

// A gizmo that goes with its system no longer finds its manager: what it lets go of as it is
// deleted may ask for the manager, which must not be the one being deleted.
TEST_F(GizmoSysTest, AGizmoGoingWithItsSystemNoLongerFindsItsManager)
{
    // Static because the callback captures nothing and has to reach them from inside the
    // destruction.
    static GizmoManager* seen;
    static GizmoSys* system;
    static bool ran;
    seen = nullptr;
    system = sys;
    // Since null is the expected result, `seen` alone could not tell a failed lookup from a
    // callback that did not run; `ran` settles that.
    ran = false;
    TestGizmo* g = Place(kTypeA, "going");
    ASSERT_NE(Manager(kTypeA), nullptr);
    g->onGone = [](TestGizmo*) {
        ran = true;
        // Runs while the system is being destroyed, so the system is still there to be asked but
        // its slot must already be empty.
        seen = GizmoSys_GetManager(system, kTypeA);
    };
    GizmoSys_Destroy(sys);
    EXPECT_TRUE(ran);
    EXPECT_EQ(seen, nullptr);
    sys = CreateGizmoSys(&world, &cursor, &end); // for the fixture's own tear-down
}
