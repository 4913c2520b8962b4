/*
 * Checks the matrix sampler on animations that have no key tracks. One test runs a table of
 * relative-matrix settings at three times and compares all sixteen elements; the other passes a
 * null animation, then a null output. The matrices keep their translation in elements 12 to 14.
 */
#include "gameapi/scene/SceneObjectAnim.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A quarter turn about z, standing at (2, 0, 1).
constexpr float kPlaced[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 2, 0, 1, 1};
// Another placement: unturned, at (-3, 4, 0.5).
constexpr float kStart[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -3, 4, 0.5f, 1};

struct SampleCase {
    const char* what;
    const float* relative;
    int32_t wantRelative;
    int32_t keepTranslation;
    const float* expected;
};

} // namespace

TEST(SceneObjectAnimSample, WithoutKeyTracksAPoseRelativeToAMatrixIsThatMatrix)
{
    SceneObjectAnim anim;
    anim.frameCount = 24;
    std::memcpy(anim.matrix, kPlaced, sizeof kPlaced);
    const SampleCase cases[] = {
        {"own matrix", nullptr, 0, 0, kPlaced},
        {"relative matrix not wanted", kStart, 0, 0, kPlaced},
        {"relative to the placement", kPlaced, 1, 0, kPlaced},
        {"relative to the placement, full product", kPlaced, 1, 1, kPlaced},
        {"relative to another start", kStart, 1, 0, kStart},
        {"relative to another start, full product", kStart, 1, 1, kStart},
    };
    // Without tracks the result does not depend on time, so frame 1, a point between frames and
    // frame 24 of the 24 all want the same matrix.
    for (const SampleCase& c : cases)
        for (float time : {1.0f, 12.5f, 24.0f}) {
            float out[16];
            // Bytes of 0x7f make each float about 3.4e38, so an element the sampler leaves
            // unwritten fails the comparison.
            std::memset(out, 0x7f, sizeof out);
            SceneObjectAnim_SampleMatrix(&anim, time, out, c.relative, c.wantRelative, c.keepTranslation);
            for (int i = 0; i < 16; ++i)
                EXPECT_FLOAT_EQ(out[i], c.expected[i]) << c.what << " at " << time << ", element " << i;
        }
}

TEST(SceneObjectAnimSample, NoAnimationOrNoOutputWritesNothing)
{
    float out[16];
    std::memset(out, 0, sizeof out);
    SceneObjectAnim_SampleMatrix(nullptr, 1.0f, out, kPlaced, 1, 0);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
    SceneObjectAnim anim;
    SceneObjectAnim_SampleMatrix(&anim, 1.0f, nullptr, kPlaced, 1, 0); // must not crash
}
