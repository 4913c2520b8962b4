// The game's character set-up (a start-up step) over a real loaded character
// scene: the characters' model services are the engine's afterwards.

#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTypeSteps.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/charsys/CharSysEngine.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "sample/writers/RySceneWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The set-up installs the engine's model services, so a character whose
// loaded model carries markers has those locators in play.
TEST(CharacterStartUp, ACharactersLoadedModelAnswersItsLocatorsAfterTheStartUp)
{
    const CharSysRenderServices* keptRender = CharSys_SetRenderServices(nullptr);
    const bool hadCharSys = gCharSysGlobals != nullptr;

    // One detail level of three joints carrying two markers.
    ry::test::SceneFile file;
    file.skeletons = ry::test::StreamBytes().count(1).bytes(ry::test::Skeleton(4, 3, false, "", 2)).s;
    std::string bytes = file.Bytes();
    RyGScene* scene = RySceneLoadFile(nullptr, nullptr, RyFileMemOpen(bytes.data(), uint32_t(bytes.size()), 0));
    ASSERT_NE(scene, nullptr);
    CharacterResourceInfo info("hero.ghg");
    ResourceSlot slot{};
    CharacterResource model(&slot, &info);
    slot.resourceId = model.type;
    slot.resource = &model;
    model.state = 3;
    model.character = scene;
    CharDefinition definition;
    definition.model.resource = &slot;

    // Whether or not something made the character globals before the set-up.
    for (const bool madeEarlier : {false, true}) {
        SCOPED_TRACE(madeEarlier ? "globals made earlier" : "no globals yet");
        if (madeEarlier)
            CharSys_CreateGlobals();
        else if (gCharSysGlobals)
            CharSys_DestroyGlobals();
        CharSys_SetRenderServices(nullptr);
        EXPECT_EQ(CharDef_HasLocator(&definition, 0), 0) << "no model services before the set-up";
        CharacterSys_ConfigureForGame();
        EXPECT_EQ(&CharSys_RenderServices(), CharSysEngine_RenderServices());
        EXPECT_EQ(CharDef_HasLocator(&definition, 0), 1);
        EXPECT_EQ(CharDef_HasLocator(&definition, 1), 1);
        EXPECT_EQ(CharDef_HasLocator(&definition, 2), 0);
    }

    definition.model.resource = nullptr;
    CharSysEngine_ForgetScene(scene);
    model.character = nullptr;
    RySceneDestroy(scene);
    if (!hadCharSys)
        CharSys_DestroyGlobals();
    CharSys_SetRenderServices(keptRender);
}

} // namespace
