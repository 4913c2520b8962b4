/*
 * Pins down what the post-effect parameter blocks hold after construction and after SetDefaults,
 * what layout their class tables describe, and how editor properties written by name end up in the
 * fields. A template applies one check to many block types by walking each class's field table and
 * comparing raw bytes at the listed offsets. The view record test follows a record from built
 * blocks through RyViewPostFxInit to cleared ones, then fills one of them again by copy. The
 * property tests write through a block's head and then read the stored fields, which may differ
 * from the value written.
 */
#include "ry2api/ry3d/rypostfxparams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Looks at raw bytes, so padding between fields counts too; a record cleared field by field could
// fail it.
bool AllZero(const void* p, size_t n)
{
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i])
            return false;
    return true;
}

TEST(PostFxParams, ColourProcessingFilmGrainStartsOffInTheConstructorAndInSetDefaults)
{
    RYPROCESSCOLOURPARAMETERS fresh;
    EXPECT_EQ(fresh.filmGrainNoise, 0.0f);
    EXPECT_EQ(fresh.filmGrainBoost, 0.0f);
    EXPECT_EQ(fresh.filmGrainExtra, 0.0f);
    EXPECT_EQ(fresh.filmGrainSize, 1.5f);
    EXPECT_EQ(fresh.cyanRed, 0.5f);

    RYPROCESSCOLOURPARAMETERS reset;
    // 0.7 is none of the defaults, so the checks below pass only if SetDefaults itself writes
    // these three fields.
    reset.filmGrainNoise = reset.filmGrainBoost = reset.filmGrainExtra = 0.7f;
    reset.SetDefaults();
    EXPECT_EQ(reset.filmGrainNoise, 0.0f);
    EXPECT_EQ(reset.filmGrainBoost, 0.0f);
    EXPECT_EQ(reset.filmGrainExtra, 0.0f);
    EXPECT_EQ(reset.gain, 1.0f);
}

TEST(PostFxParams, DefaultsOfEveryBlock)
{
    RYDOFPARAMETERS dof;
    EXPECT_EQ(dof.fStop, 5.3f);
    EXPECT_EQ(dof.focalLength, 35.0f);
    EXPECT_EQ(dof.focalPlane, 10.0f);
    EXPECT_EQ(dof.blurPasses, 1);
    EXPECT_EQ(dof.slowMode, 0);

    RYACCUMULATIONMOTIONBLURPARAMETERS blur;
    EXPECT_EQ(blur.flag, 1);
    EXPECT_EQ(blur.samplesPerFrame, 0);

    RYSPEEDBLURPARAMETERS speed;
    for (int i = 0; i < 16; ++i) {
        // i % 5 == 0 holds for 0, 5, 10 and 15, the diagonal of a 4x4 matrix, so both matrices
        // have to start as the identity.
        EXPECT_EQ(speed.matrixA[i], i % 5 == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(speed.matrixB[i], i % 5 == 0 ? 1.0f : 0.0f);
    }
    EXPECT_EQ(speed.valueA, 0.0f);
    EXPECT_EQ(speed.valueB, 1.0f);

    RYEXPOSURECONTROLPARAMETERS exposure;
    EXPECT_EQ(exposure.idealLuminance, 0.375f);
    EXPECT_EQ(exposure.brightAdaptSpeed, 60.0f);

    RYSSAOPARAMETERS ssao;
    EXPECT_EQ(ssao.traceRadius, 0.01f);
    EXPECT_EQ(ssao.contrast, 1.25f);

    RYWATERDISTORTIONPARAMETERS water;
    EXPECT_EQ(water.cameraUpperBound, 10.0f);

    RYFOGPARAMS fog;
    EXPECT_EQ(fog.colour, 0xFF7F7F7Fu);
    EXPECT_EQ(fog.fogFar, 100.0f);
    EXPECT_EQ(fog.density, 0.05f);

    RyBloomParameters bloom;
    EXPECT_EQ(bloom.endAngle, 180.0f);
    EXPECT_EQ(bloom.bloomScale, 0.0f);
    EXPECT_EQ(bloom.threshold, 0.5f);
    EXPECT_EQ(bloom.sourceDirection[2], 1.0f);
    EXPECT_EQ(bloom.sourceOuterRadius, 45.0f);
    EXPECT_EQ(bloom.intensity, 0.8f);

    RyRingEffectParams ring;
    EXPECT_EQ(ring.glassScrollSpeed, 0.06f);
    EXPECT_EQ(ring.colourScaleMax, 0.8f);
    EXPECT_EQ(ring.numAccumTextures, 2);
}

// SetDefaults through the head restores every default and leaves the head byte.
template <typename Block>
void ExpectSetDefaultsRestores()
{
    // Filled by the block's own SetDefaults, while the block under test is refilled through its
    // head. Equal fields therefore show that both routes end in the same defaults.
    Block reference;
    reference.SetDefaults();
    Block block;
    block.SetDefaults();
    // Scribble over everything after the head.
    auto* bytes = reinterpret_cast<unsigned char*>(&block);
    // The scribble has to start past the head: overwriting the class pointer would send the head's
    // SetDefaults through a garbage address.
    const size_t headEnd = offsetof(Block, head) + sizeof(RyPostEffectParam);
    std::memset(bytes + headEnd, 0xA5, sizeof(Block) - headEnd);
    // The constructor leaves 0 here, so a 1 tells an untouched byte from a rewritten one.
    block.head.enabled = 1;

    block.head.SetDefaults();
    EXPECT_EQ(block.head.enabled, 1) << Block::kClass.name;
    EXPECT_EQ(block.head.cls, &Block::kClass);
    // Every field the editor sees is back at its default.
    for (uint32_t i = 0; i < Block::kClass.fieldCount; ++i) {
        const RyPostFxField& f = Block::kClass.fields[i];
        if (std::string(f.label) == "DOF Slow HD Mode")
            continue; // SetDefaults does not touch it
        // A byte field is one byte wide and the other types four, so a three-float direction
        // compares 12 bytes. A larger width for byte fields would reach padding that may still
        // hold the A5 pattern.
        const size_t width = (f.type == RY_POSTFX_BYTE ? 1 : 4) * f.count;
        EXPECT_EQ(0, std::memcmp(bytes + f.offset, reinterpret_cast<unsigned char*>(&reference) + f.offset,
                                 width))
            << Block::kClass.name << " " << f.label;
    }
}

TEST(PostFxParams, SetDefaultsThroughTheClassLeavesTheHeadByte)
{
    ExpectSetDefaultsRestores<RYDOFPARAMETERS>();
    ExpectSetDefaultsRestores<RYACCUMULATIONMOTIONBLURPARAMETERS>();
    ExpectSetDefaultsRestores<RYSPEEDBLURPARAMETERS>();
    ExpectSetDefaultsRestores<RYPROCESSCOLOURPARAMETERS>();
    ExpectSetDefaultsRestores<RYEXPOSURECONTROLPARAMETERS>();
    ExpectSetDefaultsRestores<RYSSAOPARAMETERS>();
    ExpectSetDefaultsRestores<RYLENSFILTERPARAMETERS>();
    ExpectSetDefaultsRestores<RYWATERDISTORTIONPARAMETERS>();
    ExpectSetDefaultsRestores<RYFOGPARAMS>();
    ExpectSetDefaultsRestores<RyBloomParameters>();
    ExpectSetDefaultsRestores<RyRingEffectParams>();

    // The template looks only at fields the class table lists. This writes an off-diagonal matrix
    // element directly and expects the identity's 0 back.
    RYSPEEDBLURPARAMETERS speed;
    speed.matrixA[1] = 7.0f;
    speed.head.SetDefaults();
    EXPECT_EQ(speed.matrixA[1], 0.0f);
}

TEST(PostFxParams, ClassTableNamesEveryBlockWithUniqueLabelsInsideTheBlock)
{
    // One set serves all the classes, so a label may appear once in the whole table, not just once
    // per block.
    std::set<std::string> labels;
    for (uint32_t c = 0; c < kRyPostFxClassCount; ++c) {
        const RyPostFxClass* cls = kRyPostFxClasses[c];
        ASSERT_NE(cls, nullptr);
        for (uint32_t i = 0; i < cls->fieldCount; ++i) {
            const RyPostFxField& f = cls->fields[i];
            EXPECT_TRUE(labels.insert(f.label).second) << f.label;
            // With 8-byte pointers the head takes 16 bytes, so the lowest offset let through is 8,
            // the enabled byte. A field may expose that switch but not the class pointer before
            // it.
            EXPECT_GE(f.offset, sizeof(RyPostEffectParam) - 8) << f.label;
            // Counts four bytes per value even for a byte field, so such a field needs three more
            // bytes of block behind it. Three floats at offset 64 need a block size of at least
            // 76.
            EXPECT_LE(f.offset + 4u * f.count, cls->size) << f.label;
        }
    }
    // The template is also called for eleven block types above, so a new block class needs a
    // change in both places.
    EXPECT_EQ(kRyPostFxClassCount, 11u);
    EXPECT_TRUE(labels.count("Ring Num Accum Textures"));
    EXPECT_TRUE(labels.count("Fog Far (Wii)"));
}

TEST(PostFxParams, ViewRecordInitClearsBlocksClassPointersIncluded)
{
    // Default initialisation runs the block constructors but gives the plain blend floats and the
    // mode no value, so they must not be read before RyViewPostFxInit.
    auto* record = new RyViewPostFx;
    EXPECT_EQ(record->current.colour.head.cls, &RYPROCESSCOLOURPARAMETERS::kClass);
    EXPECT_EQ(record->target.bloom.endAngle, 180.0f);

    RyViewPostFxInit(record);
    EXPECT_TRUE(AllZero(&record->current, sizeof(record->current)));
    EXPECT_TRUE(AllZero(&record->target, sizeof(record->target)));
    EXPECT_EQ(record->current.bloom.head.cls, nullptr);
    EXPECT_EQ(record->blend, 1.0f);
    EXPECT_EQ(record->blendTarget, 1.0f);
    EXPECT_EQ(record->mode, 9);

    // A cleared block has no class: SetDefaults through its head leaves it cleared.
    record->current.water.head.SetDefaults();
    EXPECT_TRUE(AllZero(&record->current.water, sizeof(record->current.water)));
    // Filling it is a copy of a built block.
    RYWATERDISTORTIONPARAMETERS water;
    record->current.water = water;
    // The copy brought the class pointer along, so SetDefaults through this head has a class to
    // dispatch to again.
    EXPECT_EQ(record->current.water.head.cls, &RYWATERDISTORTIONPARAMETERS::kClass);
    EXPECT_EQ(record->current.water.cameraUpperBound, 10.0f);
    delete record;
}

} // namespace

namespace {

TEST(PostFxProperties, EditorWritesAndTheirSpecialForms)
{
    RYFOGPARAMS fog;
    const float orange[3] = {1.0f, 0.5f, 0.0f};
    ASSERT_TRUE(RyPostFxSetProperty(&fog.head, "Fog Colour", orange, 3, 0.0f));
    // Red lands in the low byte and blue in bits 16 to 23, with alpha at FF. 0.5 times 255 is
    // 127.5, which is cut to 127, or 7F.
    EXPECT_EQ(fog.colour, 0xFF007FFFu);
    float back[3];
    ASSERT_TRUE(RyPostFxGetProperty(&fog.head, "Fog Colour", back, 3));
    EXPECT_FLOAT_EQ(back[0], 1.0f);
    // The round trip loses precision: what comes back is the stored 127 out of 255, about 0.498.
    EXPECT_FLOAT_EQ(back[1], 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(back[2], 0.0f);

    RYACCUMULATIONMOTIONBLURPARAMETERS blur;
    struct Jitter {
        float written;
        uint32_t stored;
    } jitters[] = {{5, 4}, {20, 16}, {0.5f, 0}, {-3, 0}, {1, 1}, {3, 3}, {8, 8}, {15.9f, 8}};
    // The stored count is the largest allowed one not above the value written: 5 drops to 4, 15.9
    // to 8 and 20 to 16, while 0.5 and negative values end at 0.
    for (const Jitter& j : jitters) {
        ASSERT_TRUE(RyPostFxSetProperty(&blur.head, "Jitter Samples", &j.written, 1, 0.0f));
        EXPECT_EQ(blur.word, j.stored) << j.written;
    }

    RYPROCESSCOLOURPARAMETERS colour;
    const float balance[3] = {0.1f, 0.2f, 0.3f};
    // One three-value property fills three separate fields, in the order they are declared.
    ASSERT_TRUE(RyPostFxSetProperty(&colour.head, "Process Colour", balance, 3, 0.0f));
    EXPECT_EQ(colour.cyanRed, 0.1f);
    EXPECT_EQ(colour.magentaGreen, 0.2f);
    EXPECT_EQ(colour.yellowBlue, 0.3f);

    RYDOFPARAMETERS dof;
    const float aperture = 2.0f, focal = 7.0f;
    // The write reports success although fStop keeps its default; the focal length write below is
    // what moves fStop to 2.5. A true result means the name was accepted, not that a particular
    // field changed.
    ASSERT_TRUE(RyPostFxSetProperty(&dof.head, "DOF Aperture", &aperture, 1, 0.0f));
    EXPECT_EQ(dof.fStop, 5.3f);
    ASSERT_TRUE(RyPostFxSetProperty(&dof.head, "DOF Focal Length", &focal, 1, 0.0f));
    EXPECT_FLOAT_EQ(dof.fStop, 2.5f);

    RYSSAOPARAMETERS ssao;
    const float one = 1.0f;
    // The name exists on the fog block, but the lookup is limited to the class of the block handed
    // in.
    EXPECT_FALSE(RyPostFxSetProperty(&ssao.head, "Fog Colour", &one, 1, 0.0f));
}

TEST(PostFxProperties, OlderNamesAndOlderStreams)
{
    RYEXPOSURECONTROLPARAMETERS exposure;
    const float three = 3.0f;
    // The older name reaches the current field even with stream version 3.0, so the renaming does
    // not depend on an old stream.
    ASSERT_TRUE(RyPostFxSetProperty(&exposure.head, "Exposure Max Luminance", &three, 1, 3.0f));
    EXPECT_EQ(exposure.maxExposure, 3.0f);
    ASSERT_TRUE(RyPostFxSetProperty(&exposure.head, "Exposure Min Luminance", &three, 1, 3.0f));
    EXPECT_EQ(exposure.minExposure, 3.0f);

    // 2.1 still counts as old and 2.2 does not, while 0 stands for the editor and keeps the 0.7
    // written. A row gives both fields, so a write to one is also shown to leave the other at its
    // default.
    struct Case {
        const char* name;
        float version;
        float threshold, intensity;
    } cases[] = {
        {"Bloom Threshold", 2.0f, 0.5f, 0.8f},
        {"Bloom Threshold (Last-Gen)", 2.1f, 0.5f, 0.8f},
        {"Bloom Threshold", 2.2f, 0.7f, 0.8f},
        {"Bloom Threshold", 0.0f, 0.7f, 0.8f},
        {"Bloom Intensity", 1.0f, 0.5f, 0.8f},
        {"Bloom Intensity", 3.0f, 0.5f, 0.7f},
    };
    for (const Case& c : cases) {
        RyBloomParameters bloom;
        bloom.threshold = 0.2f;
        bloom.intensity = 0.3f;
        bloom.SetDefaults();
        const float value = 0.7f;
        ASSERT_TRUE(RyPostFxSetProperty(&bloom.head, c.name, &value, 1, c.version)) << c.name;
        EXPECT_EQ(bloom.threshold, c.threshold) << c.name << " " << c.version;
        EXPECT_EQ(bloom.intensity, c.intensity) << c.name << " " << c.version;
    }
}

TEST(PostFxProperties, SetDefaultsLeavesASetEnabledFlag)
{
    RyBloomParameters bloom;
    EXPECT_EQ(bloom.head.enabled, 0);
    bloom.head.enabled = 1;
    bloom.endAngle = 3.0f;
    // Called on the block itself, not through the head as in the template, so the rule about the
    // enabled byte is covered on both routes.
    bloom.SetDefaults();
    EXPECT_EQ(bloom.head.enabled, 1);
    EXPECT_EQ(bloom.endAngle, 180.0f);
}

} // namespace
