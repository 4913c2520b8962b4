/*
 * Checks the name table in two states of the real particle system: with no types loaded, where
 * layout and failure are examined, and after loading a file written for the case, where order,
 * capacity and name length matter. Load must run before the table is built, since the build takes
 * the types present at that moment. The tables live in the fixture's byte arena and need no
 * freeing.
 */
#include "gameapi/charsys/ParticleNameTable.h"

#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ptltest;

// A fresh particle system scope surrounds each case, so types loaded by one do not show up in
// another.
class ParticleNames : public ::testing::Test {
protected:
    void SetUp() override { scope = std::make_unique<ParticleSystemScope>(); }
    void TearDown() override { scope.reset(); }
    // Loads types named by the list into the characters' file slot.
    void Load(const std::vector<std::string>& names)
    {
        std::vector<TypeFields> types(names.size());
        // Borrows the text of the strings, which stay alive in the caller's list while the file
        // image is built.
        for (size_t i = 0; i < names.size(); ++i)
            types[i].name = names[i].c_str();
        const PtlBytes w = File(51, types);
        std::filesystem::create_directories(root.root() / "stuff");
        FILE* f = std::fopen((root.root() / "stuff" / "n.ptl").string().c_str(), "wb");
        std::fwrite(w.b.data(), 1, w.b.size(), f);
        std::fclose(f);
        ASSERT_GE(Particles_LoadTypeFile("stuff\\n.ptl", 2, nullptr), 0);
    }
    std::vector<uint8_t> arena = std::vector<uint8_t>(64 * 1024);
    std::unique_ptr<ParticleSystemScope> scope;
    ed::test::DataRoot root;
};

TEST_F(ParticleNames, BlocksAreAlignedAndWithoutLoadedTypesEveryEntryIsNone)
{
    const char* fixed[] = {"splash", "dust"};
    // Eight bytes in, so the header is pushed to the next multiple of 16 if the arena itself
    // starts on one.
    uint8_t* cursor = arena.data() + 8;
    ParticleNameTable* t = ParticleNameTable_Build(&cursor, arena.data() + arena.size(), 4, 2, fixed);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t->entries) % 16, 0u);
    EXPECT_GE(reinterpret_cast<uint8_t*>(t->entries), reinterpret_cast<uint8_t*>(t) + 12);
    // The cursor ends directly behind the four entries of 20 bytes, with no padding after them.
    EXPECT_EQ(cursor, reinterpret_cast<uint8_t*>(t->entries) + 4 * 20);
    EXPECT_EQ(t->fixedCount, 2);
    EXPECT_EQ(t->capacity, 4);
    EXPECT_STREQ(t->entries[0].name, "splash");
    EXPECT_STREQ(t->entries[1].name, "dust");
    // The fixed names keep their text, but with nothing loaded they have no type to resolve to.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t->entries[i].type, -1) << i;
    EXPECT_EQ(uint8_t(t->entries[2].name[0]), 0xFF) << "an entry never filled keeps the fill";

    uint8_t* small = arena.data();
    // The header fits in the 64 bytes but the 80 bytes of entries do not, so the cursor must also
    // give back the header's part.
    EXPECT_EQ(ParticleNameTable_Build(&small, arena.data() + 64, 4, 2, fixed), nullptr) << "the arena is too small";
    EXPECT_EQ(small, arena.data());
    uint8_t* none = nullptr;
    EXPECT_EQ(ParticleNameTable_Build(&none, nullptr, 4, 2, fixed), nullptr);
}

TEST_F(ParticleNames, LoadedTypesFollowTheFixedNamesUpToTheCapacity)
{
    std::vector<std::string> names;
    for (int i = 0; i < 250; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "fx%03d", i);
        names.push_back(n);
    }
    // The loaded type and the fixed name below differ in case from each other and from the "dust"
    // looked up, so a match shows that case is ignored.
    names[10] = "Dust";
    names.push_back("averyveryverylongname");
    Load(names);
    // Sized once and not grown afterwards, so the c_str pointers stored in fixed stay valid.
    std::vector<std::string> fixedText(157);
    std::vector<const char*> fixed(157);
    for (int i = 0; i < 157; ++i) {
        fixedText[size_t(i)] = "fixed" + std::to_string(i);
        fixed[size_t(i)] = fixedText[size_t(i)].c_str();
    }
    fixed[3] = "DUST";
    uint8_t* cursor = arena.data();
    ParticleNameTable* t = ParticleNameTable_Build(&cursor, arena.data() + arena.size(), 400, 157, fixed.data());
    ASSERT_NE(t, nullptr);
    const int32_t dust = Particles_FindType("dust");
    ASSERT_GT(dust, 0);
    EXPECT_EQ(t->entries[3].type, dust);
    EXPECT_EQ(t->entries[157 + 10].type, dust) << "the loaded one too, with one number";
    EXPECT_STREQ(t->entries[157 + 10].name, "Dust");
    EXPECT_EQ(t->entries[157].type, Particles_FindType("fx000"));
    // 400 places less 157 fixed names leave 243, taken by fx000 to fx242; entry 399 is 157 + 242.
    EXPECT_STREQ(t->entries[399].name, "fx242") << "243 loaded types fit";
    EXPECT_EQ(ParticleNameTable_Find(t, "fx243"), -1) << "no more";
    EXPECT_EQ(ParticleNameTable_Find(t, "FX100"), Particles_FindType("fx100"));

    const char* one[] = {"averyveryverylongname"};
    // Continues behind the first table, so the two share the arena without overlapping.
    uint8_t* again = cursor;
    ParticleNameTable* cut = ParticleNameTable_Build(&again, arena.data() + arena.size(), 1, 1, one);
    ASSERT_NE(cut, nullptr);
    EXPECT_STREQ(cut->entries[0].name, "averyveryverylo") << "names keep 15 characters";
    // The number comes from the full name although the stored text is cut.
    EXPECT_EQ(cut->entries[0].type, Particles_FindType("averyveryverylongname"));
}

} // namespace
