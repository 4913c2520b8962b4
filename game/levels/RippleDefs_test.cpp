/*
 * Feeds configuration texts to the ripple loader and checks the records, indices, cursor and
 * material requests that result. The real parser runs, while the material maker is replaced by one
 * that notes each name and returns a made-up pointer. Each test gets a fresh world over a
 * 4096-byte buffer. Since the made-up materials must never reach the release code, they are set to
 * null before the list is released.
 */
#include "game/levels/RippleDefs.h"

#include "game/levels/GameWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Kept outside the fixture because the replacement maker is a plain function pointer and cannot
// capture one. SetUp empties it so names do not carry over between tests.
std::vector<std::string> gMaterialNames;
// Compared by value only; nothing may read through it.
RYMTL* const kMaterial = reinterpret_cast<RYMTL*>(0x40);

// The real parser over texts written here; the material maker records names.
class RippleDefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gRippleDefsLoadMaterial;
        gMaterialNames.clear();
        gRippleDefsLoadMaterial = [](const char* name, RYMTL** out, uint8_t**, int32_t) {
            // The name "missing" plays a texture that cannot be loaded; every other name gets the
            // same pointer.
            gMaterialNames.push_back(name);
            *out = std::string(name) == "missing" ? nullptr : kMaterial;
        };
        buffer_.assign(4096, 0);
        world_ = std::make_unique<WorldInfo>();
        world_->bufferStart = buffer_.data();
        // One byte off, so that the loader has to align the start of its records.
        world_->bufferCursor = buffer_.data() + 1;
        world_->bufferEnd = buffer_.data() + buffer_.size();
    }
    void TearDown() override
    {
        // The stand-in materials are not the engine's: nothing to release.
        for (int32_t i = 0; world_->rippleDefs && i < world_->rippleDefCount; ++i)
            world_->rippleDefs[i].material = nullptr;
        // With the materials null this just clears the count and the list. It also runs after a
        // failed assert, when the list may still be filled.
        RippleDefs_Release(world_.get());
        gRippleDefsLoadMaterial = saved_;
    }
    void (*saved_)(const char*, RYMTL**, uint8_t**, int32_t) = nullptr;
    std::vector<uint8_t> buffer_;
    std::unique_ptr<WorldInfo> world_;
};

TEST_F(RippleDefsTest, BlocksAreReadWithTheirDefaultsAndAThirdIsSkipped)
{
    // The leading "life 9" lies outside a block and must have no effect. Of the four blocks, the
    // second has no texture name, so "field" takes slot 1 and "third" finds both slots used.
    RippleDefs_Load(world_.get(), "life 9\n"
                                  "RippleEffects_Start\n"
                                  "  TEXTURE_NAME water_ring\n"
                                  "  effect_type WaterEffect\n"
                                  "  start_colour 1 2 3 260\n"
                                  "  life 0.75\n"
                                  "  unknown 5\n"
                                  "rippleeffects_end\n"
                                  "rippleeffects_start\n"
                                  "  effect_type forcefield\n"
                                  "rippleeffects_end\n"
                                  "rippleeffects_start\n"
                                  "  texture_name field\n"
                                  "  effect_type Forcefield\n"
                                  "  end_colour 9 8 7 6\n"
                                  "  start_radius 0.5\n"
                                  "  end_radius 3\n"
                                  "rippleeffects_end\n"
                                  "rippleeffects_start\n"
                                  "  texture_name third\n"
                                  "  effect_type watereffect\n"
                                  "rippleeffects_end\n");
    // Later lines index both records, so a wrong count has to stop the test here.
    ASSERT_EQ(world_->rippleDefCount, 2);
    const RippleDef* d = world_->rippleDefs;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d) % alignof(RippleDef), 0u);
    EXPECT_STREQ(d[0].textureName, "water_ring");
    EXPECT_EQ(d[0].startColour[0], 1);
    // 260 is 256 + 4, and the low 8 bits keep the 4.
    EXPECT_EQ(d[0].startColour[3], 4) << "truncated to 8 bits";
    EXPECT_EQ(d[0].endColour[3], 0);
    EXPECT_FLOAT_EQ(d[0].life, 0.75f);
    EXPECT_FLOAT_EQ(d[0].endRadius, 1.0f);
    // The block without a texture name was filled again by the next one.
    EXPECT_STREQ(d[1].textureName, "field");
    // This block sets no start colour, so the defaults 64 and 255 show that the slot was reset
    // before being filled again.
    EXPECT_EQ(d[1].startColour[0], 64);
    EXPECT_EQ(d[1].startColour[3], 255);
    EXPECT_EQ(d[1].endColour[0], 9);
    EXPECT_FLOAT_EQ(d[1].life, 2.0f);
    EXPECT_FLOAT_EQ(d[1].startRadius, 0.5f);
    EXPECT_FLOAT_EQ(d[1].endRadius, 3.0f);
    // Had the last block's effect_type been run, the index would have become 2.
    EXPECT_EQ(world_->rippleWaterIndex, 0) << "the third block is skipped whole";
    // The dropped block and the "field" block both name the force field while the count is 1, so
    // both give index 1.
    EXPECT_EQ(world_->rippleForceFieldIndex, 1);
    // One request for each kept record, in list order; neither the dropped nor the skipped block
    // asks for a material.
    EXPECT_EQ(gMaterialNames, (std::vector<std::string>{"water_ring", "field"}));
    EXPECT_EQ(d[0].material, kMaterial);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(world_->bufferCursor) % 16, 0u);
    EXPECT_GE(world_->bufferCursor, reinterpret_cast<const uint8_t*>(d + 2));

    world_->rippleDefs[0].material = world_->rippleDefs[1].material = nullptr; // stand-ins
    RippleDefs_Release(world_.get());
    EXPECT_EQ(world_->rippleDefCount, 0);
    EXPECT_EQ(world_->rippleDefs, nullptr);
}

TEST_F(RippleDefsTest, UnkeptBlocksLeaveNoList)
{
    // Each text fails to complete a named block in its own way. "sixteen_letters_" has 16
    // characters, one more than fits beside the terminator.
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "empty text"},
        {"rippleeffects_start\nlife 3\nrippleeffects_end\n", "no texture name"},
        {"rippleeffects_start\ntexture_name sixteen_letters_\nrippleeffects_end\n", "name too long"},
        {"rippleeffects_start\ntexture_name open\n", "never closed"},
        {"texture_name outside\nrippleeffects_end\n", "outside a block"},
    };
    for (const auto& c : cases) {
        // Put back to the unaligned position, since the case before may have moved it.
        world_->bufferCursor = buffer_.data() + 1;
        RippleDefs_Load(world_.get(), c.text);
        EXPECT_EQ(world_->rippleDefCount, 0) << c.why;
        EXPECT_EQ(world_->rippleDefs, nullptr) << c.why;
        // Empty text returns before the cursor is touched; the other cases leave it at the aligned
        // start, with no record space taken.
        if (*c.text) {
            EXPECT_EQ(world_->bufferCursor, buffer_.data() + alignof(RippleDef)) << "only aligned: " << c.why;
        }
    }
    EXPECT_TRUE(gMaterialNames.empty());

    // Fifteen characters fit; a missing texture keeps the definition without a material.
    world_->bufferCursor = buffer_.data();
    // The stored name shows the upper limit of 15 characters. The second block shows that a record
    // is kept for its name, whether or not its material loads.
    RippleDefs_Load(world_.get(), "rippleeffects_start\ntexture_name fifteen_letters\nrippleeffects_end\n"
                                  "rippleeffects_start\ntexture_name missing\nrippleeffects_end\n");
    ASSERT_EQ(world_->rippleDefCount, 2);
    EXPECT_STREQ(world_->rippleDefs[0].textureName, "fifteen_letters");
    EXPECT_EQ(world_->rippleDefs[1].material, nullptr);
}

} // namespace
