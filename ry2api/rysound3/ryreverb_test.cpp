/*
 * Runs whole lines through a memory parser and checks the reverb record afterwards. ReadLine
 * starts each record from its defaults, so a float field differs from them only where the line
 * held its key, and the table test compares all five floats for each line.
 */
#include "ry2api/rysound3/ryreverb.h"

#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The record after reading one "GlobalReverb" line as the level keyword does.
RyGlobalReverb ReadLine(std::string text)
{
    RyMemInit();
    RyThreadInitMain();
    RyGlobalReverb r;
    // The parser is opened after the memory and thread set-up, and the text is a local string that
    // lives until the parser is closed.
    RyParser* p = RyParOpenMem("level.txt", text.data(), uint32_t(text.size()));
    EXPECT_NE(p, nullptr);
    if (!p) return r;
    EXPECT_NE(RyParNextLine(p), 0);
    EXPECT_NE(RyParNextWord(p), 0); // the keyword itself
    EXPECT_EQ(RyReverbParse(&r, p), 0);
    r.present = 1;
    RyParCloseFile(p);
    return r;
}

TEST(GlobalReverb, KeysSetTheirFieldsAndTheRestKeepTheirDefaults)
{
    struct Case {
        const char* line;
        float gain, decay, density, roomSize, wetMix;
    };
    // A key without a readable number stores 0: "Decay x" gives 0 and the parse still reaches
    // Gain, and a final "Decay" gives 0 instead of the default 1. "1e3" reads as 1.
    const Case cases[] = {
        {"GlobalReverb WetMix 0.35 Decay 2.5 RoomSize 60\n", 0.0f, 2.5f, 100.0f, 60.0f, 0.35f},
        {"GlobalReverb\n", 0.0f, 1.0f, 100.0f, 100.0f, 1.0f},
        {"GlobalReverb gain -0.5 DENSITY 7\n", -0.5f, 1.0f, 7.0f, 100.0f, 1.0f},
        {"GlobalReverb Gain 1e3\n", 1.0f, 1.0f, 100.0f, 100.0f, 1.0f},
        {"GlobalReverb Echo 4 Decay x Gain 2\n", 2.0f, 0.0f, 100.0f, 100.0f, 1.0f},
        {"GlobalReverb Decay", 0.0f, 0.0f, 100.0f, 100.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const RyGlobalReverb r = ReadLine(c.line);
        EXPECT_EQ(r.present, 1) << c.line;
        EXPECT_FLOAT_EQ(r.gain, c.gain) << c.line;
        EXPECT_FLOAT_EQ(r.decay, c.decay) << c.line;
        EXPECT_FLOAT_EQ(r.density, c.density) << c.line;
        EXPECT_FLOAT_EQ(r.roomSize, c.roomSize) << c.line;
        EXPECT_FLOAT_EQ(r.wetMix, c.wetMix) << c.line;
    }
}

} // namespace
