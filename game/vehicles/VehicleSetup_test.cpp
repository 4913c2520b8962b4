/*
 * Drives the vehicle setup parser, the name hash, the damage class loader and the setup table with
 * short texts whose results can be worked out by hand. Parser tests run on memory alone through
 * Parse. File tests use a fixture that writes setups under a test root and then asks
 * VehicleSetup_Load for them, so the path runs from file to parser to table slot. Several tests
 * touch global state (the damage classes, the loading flag, the background load switch), which has
 * to be back at rest before the next test.
 */
#include "game/vehicles/VehicleSetup.h"

#include "game/app/PermData.h"
#include "game/basics/StrHashUpper.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace {

// Hands the parser a pointer and a length, so the end of the text comes from the count and not
// from a terminator. make_unique value-initialises the setup before the parser fills it.
std::unique_ptr<VehicleSetup> Parse(const std::string& text)
{
    auto s = std::make_unique<VehicleSetup>();
    VehicleSetup_ParseText(s.get(), "Test", text.data(), uint32_t(text.size()));
    return s;
}

// Gives each test its own file root and an empty table, so a setup cached by one test cannot
// answer a request in the next.
class VehicleSetupFiles : public ::testing::Test {
protected:
    ry::test::FileLayerRoot root;
    VehicleSetupTable table{};
    void SetUp() override { VehicleSetupTable_Clear(&table); }
    void TearDown() override
    {
        // The flush comes first: a posted load may still be working on a setup of this table, and
        // freeing the table under it would leave the job with a dead pointer.
        RyBgProcFlush();
        VehicleSetupTable_FreeAll(&table);
        // The damage classes are global and outlive the fixture, so they go back to their start-up
        // values here.
        DamageClasses_Reset();
    }
    void WriteSetup(const std::string& name, const std::string& text)
    {
        root.Write("Stuff/Vehicles/Setups/" + name + ".txt", text);
    }
};

TEST(VehicleSetupParse, WheelTemplateCarriesForwardAndTopLevelValuesApplyToEveryWheel)
{
    EXPECT_EQ(Parse("VEHICLETYPE car\n")->handling.wheelCount, 0u);

    // RADIUS stands before the first wheel block and so reaches both wheels. Local positions are
    // in half extents: x 1 with a track of 2 gives 1, z -1 with a wheelbase of 3 gives -1.5.
    auto s = Parse("WHEELBASE 3\nWHEELTRACK 2\nRADIUS 0.7\n"
                   "WHEELSTART\n LOCALPOS 1 0 1\nWHEELEND\n"
                   "WHEELSTART\n LOCALPOS 1 0 -1\n STEERING 2\nWHEELEND\n");
    ASSERT_EQ(s->handling.wheelCount, 2u);
    EXPECT_FLOAT_EQ(s->wheels[0].radius, 0.7f);
    EXPECT_FLOAT_EQ(s->wheels[1].radius, 0.7f);
    EXPECT_FLOAT_EQ(s->wheels[1].mount[0], 1.0f);
    EXPECT_FLOAT_EQ(s->wheels[1].mount[2], -1.5f);
    // Two rules meet here: STEERING 2 is limited to 1, and the negative z of the wheel turns the
    // sign.
    EXPECT_FLOAT_EQ(s->wheels[1].steering, -1.0f) << "a rear wheel steers the other way, clamped";
    EXPECT_EQ(s->wheels[0].flags, 0x3u) << "present and driven by default";

    // The second block is empty on purpose: whatever its wheel holds was carried over from the
    // first.
    s = Parse("WHEELSTART\nRADIUS 0.3\nDRIVE 0\nWHEELEND\nWHEELSTART\nWHEELEND\n");
    EXPECT_FLOAT_EQ(s->wheels[1].radius, 0.3f) << "the template is not reset between wheels";
    // DRIVE 0 is carried over too: only the present bit 0x1 is left, without the driven bit 0x2.
    EXPECT_EQ(s->wheels[1].flags, 0x1u);
}

TEST(VehicleSetupParse, PartNamesFillForwardFromTheCurrentWheel)
{
    // With no wheel block open yet, the name goes to every slot from the first on.
    auto s = Parse("WHEELSPECIAL Tyre\n");
    for (const VehiclePartSlot& slot : s->wheelModels)
        EXPECT_STREQ(slot.name, "Tyre");

    // The third block is wheel 2, so Big overwrites slots 2 to 7 while slots 0 and 1 keep Tyre.
    s = Parse("WHEELSPECIAL Tyre\nWHEELSTART\nWHEELEND\nWHEELSTART\nWHEELEND\n"
              "WHEELSTART\nWHEELSPECIAL Big\nAXLE_RADIUS 0.2\nWHEELEND\n");
    EXPECT_STREQ(s->wheelModels[1].name, "Tyre");
    for (int i = 2; i < 8; ++i)
        EXPECT_STREQ(s->wheelModels[i].name, "Big");
    // Unlike a part name, AXLE_RADIUS does not fill forward: slot 2 takes 0.2 and slot 3 stays at
    // its default of 1.
    EXPECT_FLOAT_EQ(s->axleModels[2].b, 0.2f) << "current-slot keywords write their own slot";
    EXPECT_FLOAT_EQ(s->axleModels[3].b, 1.0f);
    // An empty text still leaves usable part names, since the defaults are set without any
    // keyword.
    EXPECT_STREQ(Parse("")->wheelModels[7].name, "Wheel");
}

TEST(VehicleSetupParse, WordsAndNumbersFollowTheirKeywordRules)
{
    // Type words match in any case, and a text without the keyword gives type 0.
    struct Case {
        const char* text;
        uint32_t type;
    } types[] = {{"VEHICLETYPE boat", 1}, {"VEHICLETYPE Amphibious", 3}, {"VEHICLETYPE hovercraft", 5}, {"", 0}};
    for (const Case& c : types)
        EXPECT_EQ(Parse(c.text)->type, c.type) << c.text;

    // The offset takes the side of the wheel: 0.2 on a wheel with negative x becomes -0.2,
    // pointing outwards.
    auto s = Parse("WHEELSTART\nLOCALPOS -1 0 1\nWHEELOFFSET_X 0.2\nWHEELEND\n");
    EXPECT_FLOAT_EQ(s->wheelOffset[0], -0.2f);
    EXPECT_FLOAT_EQ(s->wheelModels[0].matrix[12], -0.2f) << "the wheel models are rebuilt";

    // Most of these values lie outside their range, to show the limit each keyword applies. The
    // unknown word is skipped and the line after it is still read.
    s = Parse("ENGINEPOWER 20000\nROLLING_CF -3\nSPAWNOFFSET 7\nDAMAGECLASS 9.5\nBIKELEANMAX 70\n"
              "WHEELLAYERBIT 15\nLAYERBIT_DAMAGE1 5\nUNKNOWNWORD 3\nFLUID_LAT_CD 0.5\n");
    EXPECT_FLOAT_EQ(s->handling.enginePower, 10000.0f);
    EXPECT_FLOAT_EQ(s->handling.rollingCoefficient, 0.01f);
    EXPECT_FLOAT_EQ(s->handling.spawnOffset, 2.0f);
    // 9.5 ends at 7, the last damage class.
    EXPECT_EQ(s->damageClass, 7u);
    // One keyword sets both lean limits.
    EXPECT_FLOAT_EQ(s->bikeLeanMaxLeft, 70.0f);
    EXPECT_FLOAT_EQ(s->bikeLeanMaxRight, 70.0f);
    EXPECT_EQ(s->layerWheels, 1u << 1) << "bit 15 leaves the mask";
    EXPECT_EQ(s->layerDamage[0], 1u << 5);
    EXPECT_FLOAT_EQ(s->fluidLatDrag, 0.5f);
    // BRAKEPOWER is not in the text, so this is the default, untouched by the keywords around it.
    EXPECT_FLOAT_EQ(s->handling.brakePower, 2000.0f);
}

TEST(VehicleSetupParse, EmittersAndDamageSpheresStopAtTheirTables)
{
    // Angles and positions are stored in small integers, so the inputs are chosen to show the
    // scaling: a negative angle, one past a full turn and a rate too large for a byte.
    auto s = Parse("EMITTERSTART Exhaust\nLOCALPOS 0.5 -0.25 1\nORIENTATION_XYZ -90 0 370\n"
                   "LOCALVEL_XYZ 0 2 0\nEMITRATE_MINMAX 300 5\nACTIVE 1\nWATERONLY 1\nPFXNAME none\n"
                   "EMITTEREND\n");
    ASSERT_EQ(s->emitterCount, 1u);
    const VehicleEmitterDef& e = s->emitters[0];
    EXPECT_EQ(e.id, RyStrHashUpper("exhaust"));
    // Positions are stored in steps of 1/32: 0.5 x 32 = 16 and -0.25 x 32 = -8.
    EXPECT_EQ(e.position[0], 16);
    EXPECT_EQ(e.position[1], -8);
    EXPECT_EQ(e.orientation[0], 192) << "270 x 256 / 360";
    // 370 degrees wraps to 10, and 10 x 256 / 360 = 7.1 is cut to 7.
    EXPECT_EQ(e.orientation[2], 7);
    EXPECT_EQ(e.velocity[1], 2);
    // The rate is not limited to 255 but keeps its low byte: 300 - 256 = 44.
    EXPECT_EQ(e.rateMin, uint8_t(300));
    EXPECT_EQ(e.flags, 0x2u | 0x8u | 0x10u);
    EXPECT_EQ(e.effect, 0xFFFFu) << "an unknown effect name";

    // Five of each are written for tables of four, with the index in the name and in the x
    // coordinate, so the checks can tell which entries were kept.
    std::string five, spheres;
    for (int i = 0; i < 5; ++i) {
        five += "EMITTERSTART E" + std::to_string(i) + "\nACTIVE 1\nEMITTEREND\n";
        spheres += "ADDSHAPE " + std::to_string(i) + " 0 0 1 " + std::to_string(i % 2) + "\n";
    }
    s = Parse(five + spheres);
    EXPECT_EQ(s->emitterCount, 4u);
    EXPECT_EQ(s->emitters[3].id, RyStrHashUpper("E3")) << "a fifth block leaves the stored four";
    EXPECT_EQ(s->sphereCount, 4u);
    EXPECT_FLOAT_EQ(s->spheres[3].centre[0], 3.0f);
    // The last number of ADDSHAPE sets the flag: sphere 1 has 1 % 2 = 1, sphere 2 has 0.
    EXPECT_EQ(s->sphereFlags[1], 0x400000u);
    EXPECT_EQ(s->sphereFlags[2], 0u);
}

TEST(VehicleSetupParse, SeventeenWheelBlocksKeepSixteen)
{
    std::string text;
    // Each block gets its own radius, so wheel 15 must read 0.1 + 15 x 0.01 = 0.25. Had the
    // seventeenth block overwritten it, it would read 0.26, well outside the tolerance.
    for (int i = 0; i < 17; ++i)
        text += "WHEELSTART\nRADIUS " + std::to_string(0.1 + i * 0.01) + "\nWHEELEND\n";
    auto s = Parse(text);
    EXPECT_EQ(s->handling.wheelCount, 16u);
    EXPECT_NEAR(s->wheels[15].radius, 0.25f, 1e-5f);
    EXPECT_STREQ(s->kineObject, "") << "no field past the wheels is touched";
}

TEST(StrHashUpper, FoldsLettersAndPadsWithBlanks)
{
    // Names are padded with blanks to a multiple of four characters, so "abc" and "ABC " hash
    // alike.
    EXPECT_EQ(RyStrHashUpper("abc"), RyStrHashUpper("ABC "));
    EXPECT_NE(RyStrHashUpper("abc"), RyStrHashUpper("abcd1"));
    // The hash worked out by hand: start at 5381, then multiply by 79 and add each upper-case
    // character, the two padding blanks included.
    uint32_t h = 5381;
    for (char c : std::string("AB  "))
        h = h * 79u + uint8_t(c);
    EXPECT_EQ(RyStrHashUpper("ab"), h);
    // Only the first 32 characters count, so 40 letters hash like 32.
    const std::string longName(40, 'x');
    EXPECT_EQ(RyStrHashUpper(longName.c_str()), RyStrHashUpper(std::string(32, 'X').c_str()));
}

TEST_F(VehicleSetupFiles, DamageClassesResetPerBlockAndClampTheirValues)
{
    DamageClasses_Reset();
    EXPECT_EQ(gDamageClasses[3].damageMask, 254);
    EXPECT_EQ(DamageClasses_Load(), 0u) << "no file keeps the start-up classes";
    root.Write("Stuff/Vehicles/DamageClasses.txt",
               "DAMAGECLASS 3\nDAMAGECLASSMASK 300\nDAMAGECLASSMASK_EXC 8\nIMPACTHITPOINTDAMAGE 2.9\n"
               "SUPERVEHICLE TRUE\nPROJECTILES no\nIMPACTKNOCKOUTCLASSMASK_INC 2\nRESPAWNCOST 9\nDAMAGECLASSEND\n"
               "DAMAGECLASS 12\nDAMAGECLASSMASK_EXC 0\nDAMAGECLASSEND\nRESPAWNCOST 1\n");
    // The return value tells whether the file was read: 0 above without one, 1 here.
    EXPECT_EQ(DamageClasses_Load(), 1u);
    const DamageClass& c = gDamageClasses[3];
    // 300 is limited to 255, and excluding bit 8 then takes nothing from an eight-bit mask.
    EXPECT_EQ(c.damageMask, 255);
    // The fraction is cut, not rounded: 2.9 gives 2.
    EXPECT_EQ(c.hitPointDamage, 2);
    EXPECT_EQ(c.flags, 0x0Fu - 0x01u + 0x10u);
    // The INC and EXC keywords take a bit number, not a mask: 2 sets 1 << 2 = 4.
    EXPECT_EQ(c.knockOutMask, 0x04);
    // 9 is limited to 5, and the RESPAWNCOST 1 after the last block does not reach this class.
    EXPECT_EQ(c.respawnCost, 5);
    EXPECT_FLOAT_EQ(c.minImpactVehicle, 1.5f) << "a block resets its class first";
    // One byte each from the bottom up: damage mask, respawn cost, flags, knock-out mask. With
    // flags 0x1E the word is 0x041E05FF.
    EXPECT_EQ(DamageClass_Word(c), 255u | 5u << 8 | uint32_t(c.flags) << 16 | 4u << 24);
    // The class number is limited, not wrapped: 12 & 7 would have been class 4.
    EXPECT_EQ(gDamageClasses[7].damageMask, 254) << "class 12 is class 7";
    EXPECT_EQ(gDamageClasses[7].damageMask & 1, 0);
    EXPECT_FLOAT_EQ(gDamageClasses[1].minImpactVehicle, 2.5f) << "undefined classes keep their start-up values";
}

TEST_F(VehicleSetupFiles, ACachedSetupIsFoundByAnyCaseAndAMissingFileAllocatesNothing)
{
    WriteSetup("Buggy", "KINEOBJECT BuggyBody\nWHEELSTART\nWHEELEND\n");
    VehicleSetup* s = VehicleSetup_Load(&table, "Buggy", 1);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "Buggy");
    EXPECT_STREQ(s->kineObject, "BuggyBody");
    // The same pointer comes back, so the second request neither reads the file again nor takes
    // another slot.
    EXPECT_EQ(VehicleSetup_Load(&table, "bUGGY", 1), s);
    EXPECT_EQ(table.count, 1);
    EXPECT_EQ(VehicleSetup_Load(&table, "Missing", 1), nullptr);
    EXPECT_EQ(table.count, 1);
    EXPECT_EQ(table.slots[1], nullptr);

    WriteSetup("Other", "VEHICLETYPE bike\n");
    ASSERT_NE(VehicleSetup_Load(&table, "Other", 1), nullptr);
    // After the release s has no slot in the table any more, so the checks below look only at the
    // table.
    VehicleSetups_Release(&table, "BUGGY");
    EXPECT_EQ(table.count, 1);
    EXPECT_STREQ(table.slots[0]->name, "Other") << "the table is compacted";
    EXPECT_EQ(table.slots[1], nullptr);
    // 255 marks a slot without an owner.
    EXPECT_EQ(table.owners[1], 255);
}

TEST_F(VehicleSetupFiles, ASecondRequestWaitsWhileOneLoadsAndTheTableRefusesAThirtyThird)
{
    WriteSetup("First", "VEHICLETYPE boat\n");
    WriteSetup("Second", "VEHICLETYPE bike\n");
    // A load in progress, as the requester leaves it before the job runs.
    ASSERT_NE(VehicleSetup_Load(&table, "First", 1), nullptr);
    // Raises the flag by hand in place of a running job, which makes the refusal below independent
    // of thread timing.
    gVehicleSetupLoading.store(1);
    EXPECT_EQ(VehicleSetup_Load(&table, "Second", 1), nullptr);
    EXPECT_NE(VehicleSetup_Load(&table, "first", 1), nullptr) << "cached setups are still found";
    gVehicleSetupLoading.store(0);
    EXPECT_NE(VehicleSetup_Load(&table, "Second", 1), nullptr);

    // Files S2 to S32 are written but only S2 to S31 are loaded: with First and Second that makes
    // 32, and S32 is the one too many although its file exists.
    for (int i = 2; i < 33; ++i)
        WriteSetup("S" + std::to_string(i), "JUMPPOWER 1\n");
    for (int i = 2; i < 32; ++i)
        EXPECT_NE(VehicleSetup_Load(&table, ("S" + std::to_string(i)).c_str(), 1), nullptr);
    EXPECT_EQ(table.count, 32);
    EXPECT_EQ(VehicleSetup_Load(&table, "S32", 1), nullptr);
    EXPECT_EQ(table.count, 32);
    // A refused request has to leave the flag at 0, or each later load of a new setup would be
    // turned away.
    EXPECT_EQ(gVehicleSetupLoading.load(), 0);
}

TEST_F(VehicleSetupFiles, AnImmediateLoadOnTheBackgroundThreadParsesThere)
{
    // The background thread is shared by the whole process, so another test may have started it
    // already.
    if (!RyBgProcGlobal()->initialised)
        RyBgProcInit();
    WriteSetup("Boat", "VEHICLETYPE boat\nBOATBUOYANCYSCALE 1.5\n");
    const uint8_t saved = gPermBackgroundLoad;
    gPermBackgroundLoad = 1;
    // Null here means "not yet", not "missing": the same call after the flush finds the setup in
    // the table.
    EXPECT_EQ(VehicleSetup_Load(&table, "Boat", 0), nullptr) << "posted to the background thread";
    RyBgProcFlush();
    // The acquire read comes before the setup's fields are looked at, so what the loader wrote
    // before a release store of 0 is visible here.
    EXPECT_EQ(gVehicleSetupLoading.load(std::memory_order_acquire), 0);
    VehicleSetup* s = VehicleSetup_Load(&table, "Boat", 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, 1u);
    EXPECT_FLOAT_EQ(s->boatBuoyancyScale, 1.5f);
    gPermBackgroundLoad = saved;
}

} // namespace
