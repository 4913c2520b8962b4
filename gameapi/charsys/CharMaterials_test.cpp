#include "gameapi/charsys/CharMaterials.h"

#include "gameapi/lights/MaterialBuild.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Pool {
    std::vector<RYMTL> records = std::vector<RYMTL>(8);
    Pool()
    {
        RyMtlPoolSet(records.data(), int32_t(records.size()));
        RyDListGlobalInit(16);
    }
    ~Pool()
    {
        RyDListGlobalInit(0);
        RyMtlPoolSet(nullptr, 0);
    }
};

TEST(CharMaterials, CopiesTakeTheSourcesParametersAndTheNewTexture)
{
    Pool pool;
    RYMTL* source = RyMtlCreateDefault(1);
    ASSERT_NE(source, nullptr);
    source->desc.diffuseMapTID[0] = 3;
    source->desc.diffuseColour = 0x80402010u;
    source->colourScale = 0.5f;
    const uint32_t index = uint32_t(source - pool.records.data()) + 1;

    RYMTL* textured = MaterialBuild(index, 9);
    ASSERT_NE(textured, nullptr);
    EXPECT_NE(textured, source);
    EXPECT_EQ(textured->desc.diffuseMapTID[0], 9);
    EXPECT_EQ(textured->desc.diffuseColour, 0x80402010u);
    EXPECT_EQ(textured->colourScale, 0.5f);

    RYMTL* kept = MaterialBuild(index, 0xFFFFFFFFu);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->desc.diffuseMapTID[0], 3);

    RYMTL* plain = MaterialBuild(0, 4);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->desc.diffuseMapTID[0], 4);

    EXPECT_EQ(MaterialBuild(9, 1), nullptr); // beyond the pool
    for (RYMTL* m : {source, textured, kept, plain})
        RyMtlRelease(m);
}

TEST(CharMaterials, AFullPoolBuildsNothing)
{
    Pool pool;
    std::vector<RYMTL*> taken;
    while (RYMTL* m = RyMtlCreateDefault(1))
        taken.push_back(m);
    EXPECT_EQ(CharSys_MaterialCopy(nullptr, 1), nullptr);
    for (RYMTL* m : taken)
        RyMtlRelease(m);
}

} // namespace
