/*
 * Checks how the samples to be kept resident are gathered into a bit set and then loaded from it.
 * A small config is read over files written to a test folder, one sample is made resident by hand,
 * and the request is built, carried out and built again to see what is left.
 */
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/rysound3/rysamplebank.h"

#include <gtest/gtest.h>

namespace {

class ResidentRequestTest : public ry::test::SoundThingTest {
protected:
    bool Marked(const SfxSampleRequest& request, const char* name)
    {
        // Sixteen handles share a word: handle 18 is bit 2 of word 1.
        const uint32_t h = Sample(name).Handle();
        return (request.bits[h >> 4] >> (h & 15)) & 1;
    }
};

TEST_F(ResidentRequestTest, OnlyGlobalSamplesNotYetLoadedAreRequestedAndTheJobLoadsThem)
{
    for (const char* name : {"a", "b", "c"})
        root_.Write(std::string("sfx/") + name + ".wav", ry::test::Wav(std::string(2000, '\0')));
    Load("BasePath sfx\\\n"
         "Sample name a fname a.wav global\n"
         "Sample name b fname b.wav\n"
         "Sample name c fname c.wav global\n"
         "Sample name gone fname gone.wav global\n");
    // Loaded ahead of the request, so "c" is global but has nothing left to load.
    ASSERT_TRUE(MakeResident("c"));

    SfxSampleRequest request;
    EXPECT_EQ(Sfx_BuildResidentRequest(sound_.get(), &request), 2); // a and gone
    EXPECT_TRUE(Marked(request, "a"));
    EXPECT_FALSE(Marked(request, "b")); // not kept resident
    EXPECT_FALSE(Marked(request, "c")); // already loaded
    EXPECT_TRUE(Marked(request, "gone"));

    // The missing file fails alone; the others load, and a second request is empty.
    EXPECT_EQ(Sfx_LoadRequestedSamples(&request), 1);
    EXPECT_EQ(RySampleIsLoaded(Sample("a").Handle()), 1);
    EXPECT_EQ(RySampleIsLoaded(Sample("b").Handle()), 0);
    EXPECT_EQ(Sfx_BuildResidentRequest(sound_.get(), &request), 1);
    EXPECT_TRUE(Marked(request, "gone"));
}

TEST(ResidentRequest, NoSoundSystemRequestsNothing)
{
    SfxSampleRequest request;
    // Filled with ones beforehand to show that the request is emptied even when there is no sound
    // system.
    request.bits[0] = 0xFFFF;
    EXPECT_EQ(Sfx_BuildResidentRequest(nullptr, &request), 0);
    EXPECT_EQ(request.bits[0], 0);
    EXPECT_EQ(Sfx_LoadRequestedSamples(nullptr), 0);
}

} // namespace
