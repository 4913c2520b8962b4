// A context's characters go with the parts that show their models.
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "game/chartypes/CharTypesTestSupport_test.h"
#include "gameapi/effects/objects/part/PartPoolScope_test.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/ry3d/ryspecial.h"
#include "sample/writers/RySceneWriter.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

RyGScene* LoadedScene(const ResourceRef& ref)
{
    auto* slot = static_cast<ResourceSlot*>(ref.resource);
    auto* resource = slot ? static_cast<SceneResource*>(slot->resource) : nullptr;
    return resource && resource->state == 3 ? reinterpret_cast<RyGScene*>(resource->scene) : nullptr;
}

EffectPart* Showing(RyGScene* scene)
{
    const float at[3] = {0.0f, 5.0f, 0.0f};
    const float still[3] = {0.0f, 0.0f, 0.0f};
    RyHSpecial model{nullptr, nullptr};
    if (!RySpecialFind(scene, &model, "piece"))
        return nullptr;
    PartDesc d = partModule.defaults;
    d.position = at;
    d.velocity = still;
    d.special = &model;
    return Part_Create(&d, -1);
}

// A character whose model scene the level's context holds breaks into pieces;
// the context's unload ends those pieces before the scene goes, and a piece
// of a scene held elsewhere flies on.
TEST(CharContextUnload, ThePartsShowingTheContextsModelsEndBeforeTheModelsGo)
{
    ry::test::KeptGlobals kept;
    ry::test::FileLayerRoot root;
    // Scene files are stored under the platform's suffix.
    root.Write("chars\\hero\\hero_ruv.gsc", ry::test::OneSpecialScene("piece"));
    root.Write("chars\\guard\\guard_ruv.gsc", ry::test::OneSpecialScene("piece"));
    chartypes::test::LoaderScope loader;
    ASSERT_NE(loader.loader, nullptr);
    kept(gCharTable) = nullptr;
    ASSERT_NE(CharTable_Create(2, 878, nullptr, nullptr), nullptr);
    ResContext* perm = ResContext_Create(loader.loader, "Perm", nullptr, 0, 0);
    ResContext* level = ResContext_Create(loader.loader, "Level", perm, 0, 0);

    // The hero's record holds its scene in the level's context; the guard's
    // scene is the permanent context's.
    const SceneResourceInfo heroModel("chars\\hero\\hero.gsc"), guardModel("chars\\guard\\guard.gsc");
    auto* hero = new CharRecord; // the unload deletes the context's records
    CharRecord_Create(hero, level, 0, &heroModel);
    ResourceRef guard;
    ResourceLoader_Request(&guard, loader.loader, &guardModel, perm, 0);
    ResourceLoader_FinishPending(loader.loader);
    RyGScene* heroScene = LoadedScene(hero->definitionRef);
    RyGScene* guardScene = LoadedScene(guard);
    ASSERT_NE(heroScene, nullptr);
    ASSERT_NE(guardScene, nullptr);

    partest::PartPoolScope parts;
    EffectPart* heroPiece = Showing(heroScene);
    EffectPart* guardPiece = Showing(guardScene);
    ASSERT_NE(heroPiece, nullptr);
    ASSERT_NE(guardPiece, nullptr);

    CharTable_UnloadContext(nullptr, level);
    EXPECT_EQ(gCharTable->records.count, 0);
    EXPECT_FALSE(heroPiece->flags & PART_STATE_LIVE) << "a piece would show a model gone with its context";
    EXPECT_EQ(heroPiece->specialRef, nullptr);
    EXPECT_TRUE(guardPiece->flags & PART_STATE_LIVE);
    EXPECT_EQ(guardPiece->special.scene, guardScene);

    guard.Release();
    CharTable_Destroy();
    ResourceLoader_FreeContext(loader.loader, &level);
    ResourceLoader_FreeContext(loader.loader, &perm);
}

} // namespace
