// Effect scripts read from keyword text through the engine parser: timing,
// flags, names resolved through the lookups, limits, compaction, beam
// types; effect instance lists and the 3-D distance words.
#include "gameapi/keyword-files/EffectScript.h"

#include "gameapi/sound/Audio3DDistance.h"
#include "gameapi/effects/objects/EffectInstanceList.h"
#include "gameapi/keyword-files/EffectScriptNeighbours_test.h"
#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Stands in for the engine's parameter table: Speed is 11 and Size is 22, so a resolved Param
// command can be told from an unresolved one by its value.
int32_t ParamCount() { return 2; }
void ParamGet(int32_t i, const char** name, int32_t* value)
{
    *name = i == 0 ? "Speed" : "Size";
    *value = i == 0 ? 11 : 22;
}
// Its address is all the tests need; a Callback command that resolved by name must hold exactly
// this pointer.
void Flash(void*, float) {}
int32_t CallbackCount() { return 1; }
void CallbackGet(int32_t, const char** name, EffectCallbackFn* function)
{
    *name = "Flash";
    *function = Flash;
}

// Each test loads its scripts from text into the engine's global tables, so set-up and tear-down
// clear those tables on both sides. Tests that load several times in a loop call TearDown and
// SetUp themselves between rounds.
class EffectScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BeamDefinitions_Release();
    }
    void TearDown() override
    {
        // Load sets the count to 1 as its last step, and a failed ASSERT in it returns earlier.
        // Raising a count of 0 here lets the release below start from one load in that case too.
        if (gEffectScripts && gEffectScriptLoads == 0)
            gEffectScriptLoads = 1;
        EffectScript_Release();
        BeamDefinitions_Release();
    }
    // The text is taken by value because the parser is given a writable pointer into it; the copy
    // lives until the parser is closed. Passing hooks installs the parameter and callback tables
    // above.
    void Load(std::string text, bool keep = false, bool hooks = false)
    {
        EffectScript_Init(false);
        ASSERT_NE(gEffectScripts, nullptr);
        // The hooks must be in place before the text is read, as names are resolved while the
        // commands are parsed.
        if (hooks)
            gEffectScripts->hooks = {ParamCount, CallbackCount, ParamGet, CallbackGet};
        RyParser* p = RyParOpenMem("vfx", text.data(), uint32_t(text.size()));
        ASSERT_NE(p, nullptr);
        EffectScript_LoadFrom(p, "vfx", keep);
        RyParClose(p);
        // The count is set by hand because Load calls the init and the reader directly; TearDown's
        // release then has one load to undo.
        gEffectScriptLoads = 1;
    }
    const EffectScript& Script(int i) { return gEffectScripts->scripts[i]; }
    // Type 3 "spark" of class 2, part 5 "debris", sample 7 "boom".
    effect_test::EffectScriptNeighbours neighbours_;
};

// Wait adds to the script's clock while WaitUntil sets it, even backwards: the particle starts at
// 1.5 and the sounds after it at 0.5. A script's time is the latest end among its commands, not
// the end of its last one.
TEST_F(EffectScriptTest, TimingFlagsAndLengths)
{
    Load("Begin One\nWait 1.5\nParticle spark 0 0 0\nWaitUntil 0.5\nFlags 4\nSFX boom 1\nSFX boom 1\nEnd\n"
         "Begin Two\nWaitUntil 2.0\nSFX boom 0.3\nEnd\n"
         "Begin Three\nPART debris 0 0\nPART debris 0 2.5 9\nPART debris 0 0 word\nEnd\n");
    ASSERT_EQ(gEffectScripts->scriptCount, 3);
    const EffectScript& one = Script(0);
    ASSERT_EQ(one.commandCount, 3);
    EXPECT_FLOAT_EQ(one.commands[0].startTime, 1.5f);
    EXPECT_EQ(one.commands[0].reference, 3);
    // The file gives a count of 0, which asks for the default.
    EXPECT_EQ(one.commands[0].second, 40000); // class 2's default
    EXPECT_FLOAT_EQ(one.commands[1].startTime, 0.5f);
    EXPECT_EQ(one.commands[1].flags, 4);
    // Flags 4 went to the first sound alone; it applies to the next command and is then used up.
    EXPECT_EQ(one.commands[2].flags, 0);
    EXPECT_EQ(one.commands[1].reference, 7);
    EXPECT_FLOAT_EQ(one.time, 2.25f); // particle: its type's phase times from 1.5
    // A sound adds a fixed 0.1 to its start, whatever number follows its name: 2.0 + 0.1 here,
    // though the file says 0.3.
    EXPECT_FLOAT_EQ(Script(1).time, 2.1f);
    const EffectScript& three = Script(2);
    ASSERT_EQ(three.commandCount, 3);
    // The last word of a PART line is optional: left out it reads -1, given as 9 it is kept, and a
    // word that is no number reads 0.
    EXPECT_EQ(three.commands[0].second, -1);
    EXPECT_EQ(three.commands[1].second, 9);
    EXPECT_EQ(three.commands[2].second, 0);
    // The second part has the explicit length 2.5 and starts at 0, which outlasts the two parts of
    // length 0.
    EXPECT_FLOAT_EQ(three.time, 2.5f);
}

// The stray End before the first Begin must not create a script, and the second End after A must
// not work out A's time again or add a script. A lasts 1 + 0.1.
TEST_F(EffectScriptTest, AnEndWithoutAnOpenDefinitionChangesNothing)
{
    Load("End\nBegin A\nWait 1\nSFX boom 1\nEnd\nEnd\n");
    ASSERT_EQ(gEffectScripts->scriptCount, 1);
    EXPECT_FLOAT_EQ(Script(0).time, 1.1f);
    VfxDef_ParseEnd(nullptr); // closed: nothing open
    EXPECT_FLOAT_EQ(Script(0).time, 1.1f);
}

// Names resolve against the particle module's type table and the
// timed-effect definitions (the particle parts).
TEST_F(EffectScriptTest, DefaultLookupsReadTypesAndParts)
{
    // The type table is global, so it is saved here and put back once the script is loaded.
    const std::vector<const ParticleType*> savedTypes = particleModule.types;
    static ParticleType small{}, plain{};
    small = ParticleType{};
    plain = ParticleType{};
    std::strcpy(small.name, "Smoke");
    small.kind = 7;
    // The four phase times add up to 0.5 + 0.25 + 1.0 + 0.25 = 2.0, the length expected for script
    // A.
    small.burstBase = 0.5f, small.burstRange = 0.25f, small.gapBase = 1.0f, small.gapRange = 0.25f;
    std::strcpy(plain.name, "Glow");
    plain.kind = 5;
    // The empty first entry checks that the name search steps over null types and that a reference
    // is the index in this table, so Smoke is 1 and Glow is 2.
    particleModule.types = {nullptr, &small, &plain};
    TimedFx_Reset();
    TimedFxDef& d = timedFx.defs[4];
    std::memcpy(d.name, "ShardsOfGlassXYZ", 16); // all 16 characters used
    // A part of length 0 takes the sum of these, 0.5 + 0.5 + 1.0 + 1.0 = 3 seconds.
    d.onTime = 0.5f, d.onRandom = 0.5f, d.offTime = 1.0f, d.offRandom = 1.0f;

    // The names differ in case from the tables, and the first PART name has 17 characters, one
    // more than a definition can hold.
    Load("Begin A\nParticle smoke 0 0\nParticle GLOW 0 0\nParticle smoke 0 5 1.5\nEnd\n"
         "Begin B\nWait 1\nPART shardsofglassxyzw 0 0\nPART nothing 0 0\nEnd\n");
    // Both tables are restored before the first ASSERT, which would leave the test on failure. The
    // checks below need only the indices and times stored in the commands.
    particleModule.types = savedTypes;
    TimedFx_Reset();

    const EffectScript& a = Script(0);
    ASSERT_EQ(a.commandCount, 3);
    EXPECT_EQ(a.commands[0].reference, 1);
    EXPECT_EQ(a.commands[0].second, 10000); // class 7
    EXPECT_EQ(a.commands[1].reference, 2);
    EXPECT_EQ(a.commands[1].second, 0); // class 5 has no default
    EXPECT_EQ(a.commands[2].second, 5);
    EXPECT_FLOAT_EQ(a.time, 2.0f);      // Smoke's four phase times
    const EffectScript& b = Script(1);
    ASSERT_EQ(b.commandCount, 2);
    EXPECT_EQ(b.commands[0].reference, 4); // compared on 16 characters
    // An unknown part still becomes a command: its reference is -1 and its name is kept.
    EXPECT_EQ(b.commands[1].reference, -1);
    ASSERT_NE(b.commands[1].name, nullptr);
    EXPECT_STREQ(b.commands[1].name, "nothing");
    EXPECT_FLOAT_EQ(b.time, 4.0f); // 1 + the definition's 3 seconds
}

// A name that resolves leaves a reference and no name; one that doesn't leaves -1 and the name.
// Names match without regard to case, so FIRST repeats First, and neither its sound nor the
// commands after the last End may reach a script.
TEST_F(EffectScriptTest, NamesScriptsParamsAndCallbacks)
{
    Load("Begin First\nEnd\n"
         "Begin Second\nVFX first\nVFX nobody\nSFX missing 1\nParam size 2\nParam other 1\nCallback flash 0\n"
         "MoveTo 1 2 3\nMove 1 1 1\nParticle dust 0 5 0\nEnd\n"
         "Begin FIRST\nSFX boom 1\nEnd\n"
         "SFX boom 1\nWait 3\n",
         false, true);
    ASSERT_EQ(gEffectScripts->scriptCount, 2); // the duplicate block is ignored
    EXPECT_EQ(Script(0).commandCount, 0);
    const EffectScript& s = Script(1);
    // Ten lines follow Begin Second, End included, but MoveTo and Move only change the current
    // position and make no command.
    ASSERT_EQ(s.commandCount, 7);
    EXPECT_EQ(s.commands[0].reference, 0);
    EXPECT_EQ(s.commands[1].reference, -1);
    EXPECT_STREQ(s.commands[1].name, "nobody");
    EXPECT_EQ(s.commands[2].reference, -1);
    EXPECT_STREQ(s.commands[2].name, "missing");
    // The value comes from ParamGet for Size, not from the 2 in the file.
    EXPECT_EQ(s.commands[3].reference, 22);
    EXPECT_EQ(s.commands[3].name, nullptr);
    EXPECT_STREQ(s.commands[4].name, "other");
    EXPECT_EQ(s.commands[5].callback, &Flash);
    const EffectCommand& dust = s.commands[6];
    EXPECT_EQ(dust.reference, -1);
    EXPECT_EQ(dust.second, 5);
    // MoveTo sets the position to 1 2 3 and Move adds 1 1 1, so the particle is placed at 2 3 4.
    EXPECT_FLOAT_EQ(dust.matrix[12], 2.0f);
    EXPECT_FLOAT_EQ(dust.matrix[13], 3.0f);
    EXPECT_FLOAT_EQ(dust.matrix[14], 4.0f);
    // Parameters and callbacks are not placed.
    EXPECT_FLOAT_EQ(s.commands[3].matrix[12], 0.0f);
    EXPECT_EQ(EffectScript_Find("SECOND"), 1);
    EXPECT_EQ(EffectScript_Find(nullptr), -1);
}

// The second BEAM_BEGIN differs only in case, so it opens the same beam again: the colour from the
// first block stays and the fade-out is added. The BEAM_FADEOUT after the last BEAM_END has no
// open beam and must not replace 0.5.
TEST_F(EffectScriptTest, BeamTypesShareTheFile)
{
    Load("BEAM_BEGIN Zap\nBEAM_COLOUR 1 2 3 4\nBEAM_END\nBEAM_BEGIN zap\nBEAM_FADEOUT 0.5\nBEAM_END\n"
         "BEAM_FADEOUT 9\n");
    ASSERT_NE(beamDefinitions.first, nullptr);
    EXPECT_EQ(beamDefinitions.first->next, nullptr);
    // The four colour numbers fill the word from its lowest byte up, so 1 2 3 4 reads 0x04030201.
    EXPECT_EQ(beamDefinitions.first->colour, 0x04030201u);
    EXPECT_FLOAT_EQ(beamDefinitions.first->fadeOut, 0.5f);
    EXPECT_EQ(beamDefinitions.first->resolvedPart, nullptr);
}

// Builds scripts S0, S1 and so on, each with the given number of resolvable sounds, to run into
// the script and command limits.
std::string ManyScripts(int scripts, int commands)
{
    std::string text;
    for (int i = 0; i < scripts; ++i) {
        text += "Begin S" + std::to_string(i) + "\n";
        for (int k = 0; k < commands; ++k)
            text += "SFX boom 1\n";
        text += "End\n";
    }
    return text;
}

// Builds one script Sp of full-length Special lines: the leading numbers, twenty values that are 0
// apart from a 7 at index 2, then two words and a flag.
std::string Specials(int count)
{
    std::string text = "Begin Sp\n";
    for (int i = 0; i < count; ++i) {
        text += "Special sp" + std::to_string(i) + " 0 0.5 0.25 0";
        for (int k = 0; k < 20; ++k)
            text += k == 2 ? " 7" : " 0";
        text += " 3 4 1\n";
    }
    return text + "End\n";
}

TEST_F(EffectScriptTest, AParticleWithoutACountTakesTheBudgetOfItsTypesClass)
{
    const struct {
        int32_t kind, budget;
    } cases[] = {{2, 40000}, {3, 30000}, {0, 20000}, {7, 10000}, {5, 0}};
    // Script(0) must be the one loaded in this round, hence the release and set-up at the end of
    // each pass.
    for (const auto& k : cases) {
        neighbours_.Spark().kind = uint8_t(k.kind);
        Load("Begin One\nParticle spark 0 0 0.5\nParticle spark 0 -3 0.5\nParticle spark 0 12 0.5\n"
             "Particle other 0 0 0.5\nEnd\n");
        const EffectScript& one = Script(0);
        ASSERT_EQ(one.commandCount, 4);
        EXPECT_EQ(one.commands[0].second, k.budget) << k.kind;
        EXPECT_EQ(one.commands[1].second, k.budget) << k.kind;
        EXPECT_EQ(one.commands[2].second, 12) << "a count above 0 is kept";
        EXPECT_EQ(one.commands[3].second, 0) << "an unknown type has no budget";
        EXPECT_EQ(one.commands[3].reference, -1);
        TearDown();
        SetUp();
    }
}

// 36 is 32 + 4: the special loses bit 32 and keeps bit 4, while the sound keeps the 32 it was
// given.
TEST_F(EffectScriptTest, TheNoFadeFlagOfASpecialIsTheReadersOwn)
{
    Load("Begin One\nFlags 36\nSpecial nothing 1 0 0 1\nFlags 32\nSFX boom 1\nEnd\n");
    const EffectScript& one = Script(0);
    ASSERT_EQ(one.commandCount, 2);
    EXPECT_EQ(one.commands[0].flags, 4) << "no special with a no-fade material";
    EXPECT_EQ(one.commands[1].flags, 32) << "other commands keep the file's flags";
}

TEST_F(EffectScriptTest, LimitsWithAndWithoutKeep)
{
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        // S0 to S149 fill the 150 places, so S150 and Long are both refused; Long would also
        // exceed the 32 commands a script can hold.
        std::string text = ManyScripts(151, 1) + "Begin Long\n";
        for (int k = 0; k < 33; ++k)
            text += "SFX boom 1\n";
        text += "End\n";
        Load(text, keep);
        EXPECT_EQ(gEffectScripts->scriptCount, 150);
        EXPECT_EQ(EffectScript_Find("S150"), -1);
        EXPECT_EQ(EffectScript_Find("Long"), -1); // the 152nd as well
        EXPECT_EQ(gEffectScripts->scriptSlots, 150); // full either way
        TearDown();
        SetUp();
    }
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        // Two scripts of 33 sounds and one of 351 specials: each is cut at 32 commands, and
        // specials beyond the 32nd take no parameter record.
        Load(ManyScripts(2, 33) + Specials(351), keep);
        EXPECT_EQ(gEffectScripts->scriptCount, 3);
        EXPECT_EQ(Script(0).commandCount, 32);
        EXPECT_EQ(gEffectScripts->paramCount, 32); // one script holds 32 commands
        // With keep the table stays at its full 150 slots; without it the table is cut down to the
        // three scripts read.
        EXPECT_EQ(gEffectScripts->scriptSlots, keep ? 150 : 3);
        const EffectScript& sp = Script(2);
        ASSERT_EQ(sp.commandCount, 32);
        for (int i = 0; i < sp.commandCount; ++i) {
            const EffectCommand& c = sp.commands[i];
            ASSERT_NE(c.params, nullptr);
            // Checked for both values of keep: after compaction the pointers must still lead into
            // the current parameter table, in command order.
            EXPECT_EQ(c.params, &gEffectScripts->params[i]);
            EXPECT_FLOAT_EQ(c.value, 1.0f);        // zero becomes 1
            EXPECT_FLOAT_EQ(c.secondFloat, 1.0f);
            EXPECT_FLOAT_EQ(c.extra[0], 0.5f);
            // Among the twenty values the first and the last turn a 0 into 1, while index 3 keeps
            // its 0.
            EXPECT_FLOAT_EQ(c.params->values[0], 1.0f);
            EXPECT_FLOAT_EQ(c.params->values[2], 7.0f);
            EXPECT_FLOAT_EQ(c.params->values[3], 0.0f);
            EXPECT_FLOAT_EQ(c.params->values[19], 1.0f);
            EXPECT_EQ(c.params->words[1], 4);
            EXPECT_TRUE(c.params->flag);
            EXPECT_EQ(c.reference, i); // a handle entry of the effect file's specials
        }
        TearDown();
        SetUp();
    }
}

TEST_F(EffectScriptTest, SpecialsBeyondTheTableAreDropped)
{
    // 351 specials spread over twelve scripts of at most 32 commands.
    std::string text;
    // Ten scripts take 320 specials and B10 takes the other 31, so the 351st is the last command
    // of the last script.
    for (int s = 0, n = 0; n < 351; ++s) {
        text += "Begin B" + std::to_string(s) + "\n";
        for (int k = 0; k < 32 && n < 351; ++k, ++n)
            text += "Special sp" + std::to_string(n) + " 1 0 0 1\n";
        text += "End\n";
    }
    Load(text, false);
    EXPECT_EQ(gEffectScripts->paramCount, 350);
    const EffectScript& last = Script(gEffectScripts->scriptCount - 1);
    // The command itself stays in the script; only its parameter record and its handle are
    // missing.
    const EffectCommand& dropped = last.commands[last.commandCount - 1];
    EXPECT_EQ(dropped.params, nullptr);
    EXPECT_EQ(dropped.reference, -1);
    EXPECT_EQ(vfxSpecialRefs.handleCount, 350);
}

// None of the sounds exists, so every command wants its name stored. Each name has 1001
// characters, one digit being added through i % 10. Ten fit, the eleventh is left null, and all
// twelve commands remain.
TEST_F(EffectScriptTest, NameAreaOverflowLosesNames)
{
    std::string text = "Begin N\n";
    const std::string longName(1000, 'x');
    for (int i = 0; i < 12; ++i)
        text += "SFX " + longName + std::to_string(i % 10) + " 1\n";
    Load(text + "End\n");
    const EffectScript& s = Script(0);
    ASSERT_EQ(s.commandCount, 12);
    EXPECT_NE(s.commands[9].name, nullptr);
    EXPECT_EQ(s.commands[10].name, nullptr);
    EXPECT_LE(gEffectScripts->nameCursor - gEffectScripts->names, kEffectNameAreaBytes);
}

// Returns nothing because ASSERT_NE works only in a void function, so the instances come back
// through the list.
void ReadInstances(std::string text, EffectInstanceList* list)
{
    RyParser* p = RyParOpenMem("inst", text.data(), uint32_t(text.size()));
    ASSERT_NE(p, nullptr);
    EffectInstances_Read(p, list);
    RyParClose(p);
}

// The script is loaded first because an instance stores the index of the script it names. Lines
// outside a block add no instance, words after Begin_inst and unknown keywords are skipped, and an
// unknown script name still gives an instance, with script -1.
TEST_F(EffectScriptTest, InstanceLists)
{
    Load("Begin Glow\nEnd\n");
    EffectInstanceList list;
    ReadInstances("End_inst\nVFX glow\n"
                  "Begin_inst ignored words\nVFX GLOW\nMatrix 1 0 0 0 0 1 0 0 0 0 1 0 5 6 7 1\nEnd_inst\n"
                  "End_inst\n"
                  "Matrix 2 0 0 0 0 2 0 0 0 0 2 0 9 9 9 1\n"
                  "Begin_inst\nVFX none\nUnknown 1 2\nEnd_inst\n",
                  &list);
    ASSERT_NE(list.first, nullptr);
    ASSERT_NE(list.first->next, nullptr);
    EXPECT_EQ(list.first->next->next, nullptr); // the lone "End_inst" appends nothing
    EXPECT_EQ(list.last, list.first->next);
    EXPECT_EQ(list.last->previous, list.first);
    EXPECT_EQ(list.first->script, 0);
    EXPECT_EQ(list.first->instanceId, -1);
    // The matrix is read row by row, so the translation 5 6 7 starts at element 12.
    EXPECT_FLOAT_EQ(list.first->matrix[12], 5.0f);
    EXPECT_EQ(list.last->script, -1);
    // The matrix outside a block changed only the current matrix; the next block resets it.
    EXPECT_FLOAT_EQ(list.last->matrix[0], 1.0f);
    EXPECT_FLOAT_EQ(EffectScript_CurrentMatrix()[0], 1.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list.first) % 16, 0u);
    // The list object is the test's own local; the call frees the instances and clears the head.
    EffectInstances_Free(&list);
    EXPECT_EQ(list.first, nullptr);
}

// A line of distance words and the record expected from it. The records start with both distances
// at 0, so 0 also means that the line gave no number.
struct DistanceCase {
    const char* line;
    float nearDist, farDist;
    int32_t mode; // 7: the kind the record had, left alone
};

// Parses one line into a copy of the record. The second line of text is a trap: if parsing ran
// past the line end, farDist would become 5.
SfxFalloff ParseLine(const char* line, SfxFalloff record)
{
    std::string text = std::string("D ") + line + "\nnext line far 5\n";
    RyParser* p = RyParOpenMem("d", text.data(), uint32_t(text.size()));
    if (!p)
        return record;
    // The parser must stand on the line and past its first word, D, before the distance words are
    // read.
    RyParNextLine(p);
    RyParNextWord(p);
    Audio3DDistance_Parse(&record, p);
    RyParClose(p);
    return record;
}

// A later word overrides an earlier one, so far 9 followed by far 8 gives 8. Case doesn't matter,
// unknown words are skipped, an unknown falloff keeps the mode, and a near or far at the line end
// changes nothing. The priority isn't part of the line and must stay 42.
TEST(Audio3DDistance, WordsOfOneLine)
{
    const DistanceCase cases[] = {
        {"falloff Linear falloff invx2", 0, 0, kSfxFalloffInverseSquare},
        {"far 9 near 2 near 3 far 8", 3, 8, 7},
        {"FALLOFF linear junk NEAR 1.5", 1.5f, 0, kSfxFalloffLinear},
        {"falloff other far", 0, 0, 7},
        {"falloff inv_xsqr", 0, 0, kSfxFalloffInverseSquare},
        {"near", 0, 0, 7},
    };
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(c.line);
        const SfxFalloff r = ParseLine(c.line, SfxFalloff{0.0f, 0.0f, 7, 42});
        EXPECT_FLOAT_EQ(r.nearDist, c.nearDist);
        EXPECT_FLOAT_EQ(r.farDist, c.farDist);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.priority, 42);
    }
}

// The new record is both returned and stored through the owner pointer, and the last argument
// becomes its priority. A distance the line doesn't give is 0.
TEST(Audio3DDistance, CreateStoresTheOwnerWord)
{
    std::string text = "D near 4 falloff linear\n";
    RyParser* p = RyParOpenMem("d", text.data(), uint32_t(text.size()));
    ASSERT_NE(p, nullptr);
    RyParNextLine(p);
    RyParNextWord(p);
    SfxFalloff* owner = nullptr;
    SfxFalloff* r = Audio3DDistance_Create(&owner, p, 42);
    RyParClose(p);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(owner, r);
    EXPECT_FLOAT_EQ(r->nearDist, 4.0f);
    EXPECT_FLOAT_EQ(r->farDist, 0.0f);
    EXPECT_EQ(r->mode, kSfxFalloffLinear);
    EXPECT_EQ(r->priority, 42);
    // The record belongs to the caller, who returns it to the engine's allocator.
    RyMemFree(0, r);
}

} // namespace
