#include "game/front-end/AreaCharacterLoad.h"

#include "game/chartypes/CharIcons.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharTable.h"
#include "game/app/PermData.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "ry2api/rycore/rythread_gen.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

int32_t ContextCount(const ResourceLoader* loader) { return loader->contexts.count; }

TEST(AreaCharacterLoad, EachAreaLoadsIntoItsOwnContextUnderThePermanentOneAndFreesTheLastOne)
{
    ry::test::KeptGlobals kept;
    kept(gResourceLoader, nullptr); // no loader yet
    const int16_t ids[2] = {3, 4};
    const uint8_t loads[2] = {1, 0};
    EXPECT_FALSE(AreaCharacters_LoadModels(ids, loads, 2)); // no loader: nothing to load into
    EXPECT_EQ(AreaCharacters_Context(), nullptr);

    RyThreadInitMain();
    ResourceLoader* loader = ResLoader_Create(0, 0, 8);
    ASSERT_NE(loader, nullptr);
    ResContext* const savedPerm = gPermResContext;
    gPermResContext = ResContext_Create(loader, "Perm resource context", nullptr, 0, 0);
    const int32_t before = ContextCount(loader);

    EXPECT_TRUE(AreaCharacters_LoadModels(ids, loads, 2));
    ResContext* first = AreaCharacters_Context();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "Area resource context");
    EXPECT_EQ(first->parent, gPermResContext);
    EXPECT_EQ(ContextCount(loader), before + 1);
    // No record in the context: no scene is read and the region stays as it was.
    uint8_t region[64];
    uint8_t* cursor = region;
    AreaCharacters_LoadScenes(&cursor, region + sizeof region);
    EXPECT_EQ(cursor, region);

    // The next area's load replaces the context; one area context at a time.
    EXPECT_TRUE(AreaCharacters_LoadModels(ids, loads, 1));
    EXPECT_NE(AreaCharacters_Context(), nullptr);
    EXPECT_EQ(ContextCount(loader), before + 1);
    EXPECT_EQ(gPermResContext->childCount, 1);

    AreaCharacters_Release();
    EXPECT_EQ(AreaCharacters_Context(), nullptr);
    EXPECT_EQ(ContextCount(loader), before);
    EXPECT_EQ(gPermResContext->childCount, 0);
    ResourceLoader_FreeContext(loader, &gPermResContext);
    gPermResContext = savedPerm;
    ResLoader_Destroy();
}

} // namespace
