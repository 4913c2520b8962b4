/*
 * Checks the .giz reader and writer against bytes put together by hand with Giz. The load tests
 * hand a byte string to the fixture's loader and then look at the system it filled: gizmos found
 * by name, manager lists, error text, flags and recorded events. The save tests place gizmos in
 * code or load a file, write the system through the file layer and compare the files on disk with
 * the expected bytes. The literals follow the field order of the format, so adding or moving a
 * field means changing them here too.
 */
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include "gameapi/levels/BufferedDataFile.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

class GizmoFileTest : public GizmoFixture {
protected:
    bool Read(const Giz& file)
    {
        return LoadGizBytes(file.bytes);
    }
    // Type -1 searches without naming a type, so the cast holds only for names that belong to
    // TestGizmo objects.
    TestGizmo* Find(const char* name) { return static_cast<TestGizmo*>(Gizmo_AsBase(GizmoSys_FindGizmo(sys, -1, name))); }
};

TEST_F(GizmoFileTest, SectionsAndReferenceRecordsOfEachVersion)
{
    // The expected values follow from what each version stores in a reference: version 2 has no X
    // and Z angles, so both read as 0; version 5 has the angles but no referenceable byte, so the
    // flag stays clear; version 11 has both.
    struct Case {
        int32_t version;
        uint16_t angleX, angleZ;
        bool referenceable;
    };
    for (const Case c : {Case{2, 0, 0, false}, Case{5, 11, 22, false}, Case{11, 11, 22, true}}) {
        // Each version starts with a new system, otherwise Find("copy") could return the gizmo
        // made by the previous case.
        GizmoSys_Destroy(sys);
        sys = CreateGizmoSys(&world, &cursor, &end);
        Giz section;
        // A type header of two i32, the second being the gizmo count, then the value of the one
        // gizmo.
        section.i32(0).i32(1).u16(42);
        if (c.version > 3)
            section.str("lever").vec(1, 2, 3);
        // The referenceable flag shrank from an i32 to a u8 with version 8, so reading the wrong
        // width would shift every field after it.
        if (c.version > 7)
            section.u8(1);
        else
            section.i32(1);
        if (c.version > 8)
            section.u8(0);
        section.i32(7);
        if (c.version > 6)
            section.u8(0);
        Giz file;
        // A zero where the next section's name length would stand ends the sections; the reference
        // records follow.
        file.i32(c.version).section("TestA", section).i32(0);
        // Name, type, template name, position and the Y angle. The value 300 does not fit in a
        // byte, so it also proves the angle is read as 16 bits.
        file.str("copy").str("TestA").str(c.version > 3 ? "lever" : "").vec(4, 5, 6).i16(300);
        if (c.version > 4)
            file.i16(static_cast<int16_t>(c.angleX)).i16(static_cast<int16_t>(c.angleZ));
        if (c.version > 7)
            file.u8(1);
        // The group id, where 0 means no group; version 2 has no such field, and groupRecord must
        // be null either way.
        if (c.version > 2)
            file.i16(0);
        // An extra block of size 0, then the zero name length that ends the references.
        file.i32(0).u8(0);
        ASSERT_TRUE(Read(file)) << c.version;
        TestGizmo* copy = Find("copy");
        ASSERT_NE(copy, nullptr) << c.version;
        EXPECT_EQ(copy->value, 42);
        EXPECT_EQ(copy->position[2], 6.0f);
        EXPECT_EQ(copy->angleY, 300);
        EXPECT_EQ(copy->angleX, c.angleX);
        EXPECT_EQ(copy->AngleZ(), c.angleZ);
        EXPECT_EQ((copy->flags & kGizmoReferenceable) != 0, c.referenceable) << c.version;
        EXPECT_EQ(copy->templateGizmo, Manager(kTypeA)->gizmos.First());
        EXPECT_EQ(copy->groupRecord, nullptr);
    }
}

TEST_F(GizmoFileTest, Version2ReferenceHasNoGroupAndVersion1StopsAfterSections)
{
    Giz section;
    section.i32(0).i32(1).u16(1).i32(1).i32(0); // version 2: value, i32 flag, user value
    Giz v1;
    // Version 1 has no reference records, so the read succeeds although no end marker for them
    // follows.
    v1.i32(1).section("TestA", section).i32(0).u8(99); // the trailing byte is never read
    EXPECT_TRUE(Read(v1));
    EXPECT_EQ(Manager(kTypeA)->gizmos.count, 1u);
}

TEST_F(GizmoFileTest, UnknownSectionsAreSkippedAndDataOnlyTypesReadTheirOwn)
{
    Giz junk;
    junk.raw("0123456789", 10);
    Giz data;
    // A count byte and then that many data bytes; only the three after the count reach
    // gDataSection.
    data.u8(3).u8(9).u8(8).u8(7);
    Giz a;
    a.i32(0).i32(1).gizmo(5, "a");
    Giz file;
    // The unknown section stands first: TestData and TestA are found only if its 10 bytes are
    // skipped by the stored size.
    file.i32(11).section("Nope", junk).section("TestData", data).section("TestA", a).i32(0).u8(0);
    ASSERT_TRUE(Read(file));
    EXPECT_EQ(gDataSection, (std::vector<uint8_t>{9, 8, 7}));
    ASSERT_NE(Find("a"), nullptr);
    EXPECT_EQ(Find("a")->value, 5);
    EXPECT_NE(std::find(recording.events.begin(), recording.events.end(), "endload data"), recording.events.end());
}

TEST_F(GizmoFileTest, MissingTemplatesAreListedUntilTheTextIsFull)
{
    Giz file;
    file.i32(11).i32(0);
    file.str("x").str("TestA").str("ghost").vec(0, 0, 0).i16(0).i16(0).i16(0).u8(0).i16(0).i32(0);
    // This record carries a 4-byte extra block although its template is missing. The block must
    // still be consumed, or the end marker after it would be misread.
    file.str("y").str("").str("phantom").vec(0, 0, 0).i16(0).i16(0).i16(0).u8(0).i16(0).i32(4).i32(77);
    file.u8(0);
    ASSERT_TRUE(Read(file));
    EXPECT_STREQ(sys->errorText, "Cannot find Gizmo to reference\t\tghost\n"
                                 "Cannot find Gizmo to reference\t\tphantom\n");
    EXPECT_EQ(sys->flags & kGizmoSysErrorOverflow, 0u);

    // Each piece goes in only when it fits: the second line keeps just its end.
    gGizmoTypes->errorTextSize = 40;
    // The first line takes 38 characters: 30 of message, two tabs, five of name and a newline. Of
    // the second line's pieces only the single newline still fits in 40. The text from the first
    // load is gone, so a load starts with an empty one.
    ASSERT_TRUE(Read(file));
    EXPECT_STREQ(sys->errorText, "Cannot find Gizmo to reference\t\tghost\n\n");
    EXPECT_EQ(sys->flags & kGizmoSysErrorOverflow, kGizmoSysErrorOverflow);
}

TEST_F(GizmoFileTest, MissingSpecialsAreReportedOnlyWhileLoading)
{
    sys->errorText[0] = 0;
    EXPECT_EQ(Gizmo_FindSpecialReported(&world, "door_anim", sys, "Door", nullptr), nullptr);
    EXPECT_STREQ(sys->errorText, "");
    // The flag is set by hand to stand in for a running load, and cleared again below.
    sys->flags |= kGizmoSysLoading;
    EXPECT_EQ(Gizmo_FindSpecialReported(&world, "door_anim", sys, "Door", "d1"), nullptr);
    EXPECT_STREQ(sys->errorText, "door_anim\t\tDoor\t\td1\n");
    sys->flags &= ~kGizmoSysLoading;
}

TEST_F(GizmoFileTest, GroupTemplatesKeepOneDefaultMember)
{
    // A template's member list: a short header, the member count, then a name and an i32 default
    // mark for each member.
    auto templateRecord = [](const std::vector<std::pair<std::string, int32_t>>& members) {
        Giz t;
        t.i16(0).i32(1).i32(static_cast<int32_t>(members.size()));
        for (const auto& m : members)
            t.str(m.first).i32(m.second);
        return t;
    };
    Giz groups;
    groups.i8(2).i16(2);
    // Two equal temporaries supply the pointer and the size; both live until the end of the full
    // expression, so the pointer is still valid when the bytes are copied. g1 marks both members
    // as default.
    groups.raw(templateRecord({{"a", 1}, {"b", 1}}).bytes.data(), templateRecord({{"a", 1}, {"b", 1}}).bytes.size())
        .str("g1").vec(0, 0, 0).u8(0).u8(0).i32(0).u8(0);
    // g2 marks no member, so the default must be chosen for it; in both groups the first member,
    // "a", is expected.
    groups.raw(templateRecord({{"a", 0}, {"b", 0}}).bytes.data(), templateRecord({{"a", 0}, {"b", 0}}).bytes.size())
        .str("g2").vec(0, 0, 0).u8(0).u8(0).i32(0).u8(0);
    Giz a;
    a.i32(0).i32(2).gizmo(1, "a").gizmo(2, "b");
    Giz file;
    file.i32(11).section("TestA", a).section("GizmoGroup", groups).i32(0).u8(0);
    ASSERT_TRUE(Read(file));
    for (const char* name : {"g1", "g2"}) {
        auto* t = static_cast<GizmoGroupTemplate*>(Gizmo_AsBase(GizmoSys_FindGizmo(sys, kTypeGroup, name)));
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->defaultMember, nullptr);
        EXPECT_STREQ(t->defaultMember->name, "a") << name;
        // The mark has to be cleared on the second member as well, not just ignored, which matters
        // for g1 where the file sets it.
        GizmoListItem* second = CSListHeader<GizmoListItem>::Next(t->members.items.First());
        EXPECT_EQ(second->value & kGroupMemberDefault, 0) << name;
        EXPECT_EQ(second->gizmo, Find("b"));
    }
}

// Malformed files: each ends the read with 0; what was made stays and EndLoad runs.
TEST_F(GizmoFileTest, MalformedFilesEndTheReadCleanly)
{
    // This valid section comes before the damage in each case, which is how the test sees that
    // gizmos made earlier survive.
    Giz good;
    good.i32(0).i32(1).gizmo(1, "kept");
    struct Bad {
        const char* what;
        Giz file;
    };
    std::vector<Bad> cases;
    cases.push_back({"negative name length", Giz().i32(11).section("TestA", good).i32(-5)});
    cases.push_back({"negative size", Giz().i32(11).section("TestA", good).i32(5).raw("TestB", 5).i32(-1)});
    // The section claims 1000 bytes while only four are left in the file.
    cases.push_back({"size past the end", Giz().i32(11).section("TestA", good).i32(5).raw("TestB", 5).i32(1000).i32(0)});
    // The zero ends the sections, but the byte that should end the references is absent.
    cases.push_back({"no end of references", Giz().i32(11).section("TestA", good).i32(0)});
    cases.push_back({"cut inside a reference", Giz().i32(11).section("TestA", good).i32(0).str("x").str("TestA")});
    cases.push_back({"extra past the end", Giz().i32(11).section("TestA", good).i32(0).str("x").str("TestA").str("kept")
                                                .vec(0, 0, 0).i16(0).i16(0).i16(0).u8(0).i16(0).i32(100)});
    // One above kGizmoFileVersion.
    cases.push_back({"future version", Giz().i32(12).section("TestA", good).i32(0).u8(0)});
    for (const Bad& c : cases) {
        GizmoSys_Destroy(sys);
        sys = CreateGizmoSys(&world, &cursor, &end);
        // Cleared so that the "endload 0" found below belongs to this case.
        recording.events.clear();
        EXPECT_FALSE(Read(c.file)) << c.what;
        EXPECT_FALSE(BufferedDataFile_IsOpen()) << c.what;
        EXPECT_NE(std::find(recording.events.begin(), recording.events.end(), "endload 0"), recording.events.end())
            << c.what;
        // A version that is too new may be refused before any section is read, so "kept" is not
        // required there.
        if (std::string(c.what) != "future version") {
            EXPECT_NE(Find("kept"), nullptr) << c.what;
        }
        EXPECT_EQ(sys->flags & kGizmoSysLoading, 0u);
    }
}

TEST_F(GizmoFileTest, TypesNeverReadPastTheirSection)
{
    // The count claims five gizmos; the section holds one and a half.
    Giz a;
    // The second record stops after its name. The missing fields must not be taken from the
    // section that follows, and running out inside a section does not fail the whole file.
    a.i32(0).i32(5).gizmo(1, "one").u16(2).str("two");
    Giz b;
    // "Bee" is a second section name for the type also written as "TestB"; its header is an i8 and
    // an i16 count instead of two i32.
    b.i8(0).i16(1).gizmo(3, "bee");
    Giz file;
    file.i32(11).section("TestA", a).section("Bee", b).i32(0).u8(0);
    ASSERT_TRUE(Read(file));
    ASSERT_NE(Find("one"), nullptr);
    ASSERT_NE(Find("bee"), nullptr);
    EXPECT_EQ(Find("bee")->value, 3);

    // A long string keeps 31 characters and the rest is skipped.
    const std::string longName(40, 'n');
    Giz c;
    c.i32(0).i32(1).gizmo(4, longName);
    Giz second;
    second.i32(11).section("TestA", c).i32(0).u8(0);
    ASSERT_TRUE(Read(second));
    EXPECT_NE(Find(longName.substr(0, 31).c_str()), nullptr);

    // A failing NewGizmo skips the rest of its section.
    Manager(kTypeA)->refuseNew = true;
    // The system is not recreated between these loads, so counts add up: the first, third and
    // fourth files each bring one "bee", giving 2 and then 3 for kTypeB.
    const uint32_t before = Manager(kTypeA)->gizmos.count;
    Giz third;
    third.i32(11).section("TestA", a).section("Bee", b).i32(0).u8(0);
    ASSERT_TRUE(Read(third));
    EXPECT_EQ(Manager(kTypeA)->gizmos.count, before);
    EXPECT_EQ(Manager(kTypeB)->gizmos.count, 2u);

    // A section name longer than 31 characters is skipped as an unknown type.
    Giz fourth;
    fourth.i32(11).section(std::string(40, 'T'), a).section("Bee", b).i32(0).u8(0);
    ASSERT_TRUE(Read(fourth));
    EXPECT_EQ(Manager(kTypeB)->gizmos.count, 3u);
}

class GizmoSaveTest : public GizmoFixture {
protected:
    TestGizmo* Find(const char* name) { return static_cast<TestGizmo*>(Gizmo_AsBase(GizmoSys_FindGizmo(sys, -1, name))); }
    // Direct access to the files on disk, to prepare old files and to read back what a save wrote.
    ry::test::FileLayerRoot root;
};

TEST_F(GizmoSaveTest, SavingTwiceGivesTheSameBytesWithPlacedGizmosFirst)
{
    TestGizmo* a = Place(kTypeA, "a", 1);
    // The instance is made between "a" and "b" on purpose, so that creation order differs from the
    // order expected after saving.
    TestGizmo* copy = Instance(a);
    copy->extra = 55;
    Place(kTypeA, "b", 2);
    TestGizmo* temporary = Place(kTypeA, "t", 3);
    // A temporary gizmo stays in the list, at its end, but is left out of the file: the expected
    // section counts two gizmos.
    temporary->flags |= kGizmoTemporary;
    gDataSection = {4, 5};
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    const std::string first = root.Read("lvl");
    std::vector<std::string> order;
    for (GizmoBase* g = Manager(kTypeA)->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        order.push_back(g->name);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "ia", "t"}));
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    EXPECT_EQ(root.Read("lvl"), first);
    EXPECT_EQ(root.Read("lvl.tmp"), first);

    Giz expected;
    Giz a11;
    a11.i32(0).i32(2).u16(1).str("a").vec(0, 0, 0).u8(0).u8(0).i32(0).u8(0).u16(2).str("b").vec(0, 0, 0).u8(0).u8(0).i32(0).u8(0);
    Giz data;
    data.u8(2).u8(4).u8(5);
    expected.i32(11).section("TestA", a11).section("TestData", data).i32(0);
    // The instance without a group record is written with group 0.
    expected.str("ia").str("TestA").str("a").vec(0, 0, 0).i16(0).i16(0).i16(0).u8(0).i16(0).i32(9).i32(0).i32(55).u8(0);
    expected.u8(0);
    EXPECT_EQ(first, expected.bytes);
}

TEST_F(GizmoSaveTest, TheNextBackupNumberAndTheBakCopyTakeTheOldFile)
{
    Place(kTypeA, "a", 1);
    root.Write("levels\\one\\lvl", "old file");
    // Numbers 1 to 3 are taken, so the old file must go to number 4 without touching the others.
    for (int n = 1; n <= 3; ++n)
        root.Write("levels\\one\\backups\\lvl._" + std::to_string(n), "backup");
    const std::string rootBefore = RyFileGetRootDir();
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "levels\\one\\lvl", "levels\\one"));
    EXPECT_EQ(root.Read("levels\\one\\backups\\lvl._4"), "old file");
    EXPECT_EQ(root.Read("levels\\one\\lvl.bak"), "old file");
    EXPECT_EQ(root.Read("levels\\one\\backups\\lvl._3"), "backup");
    EXPECT_NE(root.Read("levels\\one\\lvl"), "old file");
    EXPECT_EQ(root.Read("levels\\one\\lvl"), root.Read("levels\\one\\lvl.tmp"));
    // The data root is left as it was.
    EXPECT_EQ(RyFileGetRootDir(), rootBefore);
}

// A level's file read from the data folder and written back unchanged.
TEST_F(GizmoSaveTest, LevelFileRoundTripsThroughTheFileLayer)
{
    Giz a;
    a.i32(0).i32(2).gizmo(1, "a").gizmo(2, "spare");
    Giz b;
    b.i8(0).i16(1).gizmo(3, "b");
    Giz data;
    data.u8(2).u8(8).u8(9);
    Giz group;
    // One group template named "pair" with members "a" (marked as default) and "b".
    group.i8(2).i16(1).i16(0).i32(1).i32(2).str("a").i32(1).str("b").i32(0).str("pair").vec(1, 2, 3).u8(1).u8(0).i32(7).u8(0);
    Giz file;
    file.i32(11).section("TestA", a).section("TestB", b).section("TestData", data).section("GizmoGroup", group).i32(0);
    // Both references name group 1, so after loading they must share a single group record with
    // that id.
    file.str("ia").str("TestA").str("a").vec(5, 0, 0).i16(100).i16(0).i16(0).u8(0).i16(1).i32(9).i32(0).i32(21).u8(0);
    file.str("ib").str("TestB").str("b").vec(5, 0, 0).i16(100).i16(0).i16(0).u8(0).i16(1).i32(9).i32(0).i32(22).u8(0);
    file.u8(0);
    root.Write("levels\\e2e\\lvl.giz", file.bytes);
    root.Write("levels\\e2e\\backups\\lvl.giz._1", "first backup");

    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    // The message has to exist and be defined before the load, since its gizmo is made when the
    // load ends.
    KUBOMessage* gate = KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), &world, "GateOpen", 0, nullptr);
    gate->flags |= kMessageDefined;
    // The loader appends ".giz" to its path, while the save below takes the full file name.
    ASSERT_TRUE(LoadGizmoSys(sys, &world, "levels\\e2e\\lvl"));
    // Message gizmos are made at the end of the load and are never written.
    auto* gateGizmo = static_cast<GizmoAIMessage*>(Gizmo_AsBase(GizmoSys_FindGizmo(sys, kTypeMessage, "msg_GateOpen")));
    ASSERT_NE(gateGizmo, nullptr);
    EXPECT_EQ(gateGizmo->message, gate);
    TestGizmo* ia = Find("ia");
    TestGizmo* ib = Find("ib");
    ASSERT_NE(ia, nullptr);
    ASSERT_NE(ib, nullptr);
    EXPECT_EQ(ia->extra, 21);
    EXPECT_EQ(ib->typeIndex, kTypeB);
    ASSERT_NE(ia->groupRecord, nullptr);
    EXPECT_EQ(ia->groupRecord, ib->groupRecord);
    EXPECT_EQ(ia->groupRecord->id, 1);
    EXPECT_EQ(gDataSection, (std::vector<uint8_t>{8, 9}));
    EXPECT_EQ(sys->errorText[0], 0);

    ASSERT_TRUE(SaveGizmoSys(sys, &world, "levels\\e2e\\lvl.giz", "levels\\e2e"));
    // Byte equality also proves that the message gizmo was left out and that "spare", which
    // nothing refers to, was kept.
    EXPECT_EQ(root.Read("levels\\e2e\\lvl.giz"), file.bytes);
    EXPECT_EQ(root.Read("levels\\e2e\\lvl.giz.tmp"), file.bytes);
    // The backups hold the file as it was before the save, which has the same bytes because
    // nothing changed; number 1 is taken, so the new one is number 2.
    EXPECT_EQ(root.Read("levels\\e2e\\lvl.giz.bak"), file.bytes);
    EXPECT_EQ(root.Read("levels\\e2e\\backups\\lvl.giz._2"), file.bytes);
    EXPECT_EQ(root.Read("levels\\e2e\\backups\\lvl.giz._1"), "first backup");
}

} // namespace
