#pragma once

// A character definition whose model is a real character scene, written by the
// scene writer and loaded by the scene reader, carrying the locators
// 0..count-1; the engine's character services answer for it while it lives.
// A record on the definition is given for the characters that use it; the
// model may be lent to another definition (a type with its own animations).

#include "game/chartypes/CharRecords.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharSysEngine.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "sample/writers/RySceneWriter.h"

#include <cstdint>
#include <string>

namespace game::test {

struct LocatorModel {
    explicit LocatorModel(int32_t count)
    {
        previous = CharSys_SetRenderServices(CharSysEngine_RenderServices());
        ry::test::SceneFile f;
        f.skeletons = ry::test::StreamBytes().count(1).bytes(ry::test::Skeleton(4, 1, false, "", count)).s;
        file = f.Bytes();
        scene = RySceneLoadFile(nullptr, nullptr, RyFileMemOpen(file.data(), uint32_t(file.size()), 0));
        slot.resourceId = RES_CHARACTER;
        slot.resource = &model;
        model.character = scene;
        model.state = 3;
        definition.model.resource = &slot;
        record.definition = &definition;
    }
    ~LocatorModel()
    {
        if (borrower)
            borrower->model.resource = nullptr;
        definition.model.resource = nullptr;
        CharSysEngine_ForgetScene(scene);
        model.character = nullptr;
        slot.resource = nullptr;
        if (scene)
            RySceneDestroy(scene);
        CharSys_SetRenderServices(previous);
    }
    // The other definition's model is this one until the model goes.
    void Lend(CharDefinition& other)
    {
        other.model.resource = &slot;
        borrower = &other;
    }
    LocatorModel(const LocatorModel&) = delete;
    LocatorModel& operator=(const LocatorModel&) = delete;

    std::string file;
    RyGScene* scene = nullptr;
    CharacterResourceInfo info{"hero.ghg"};
    ResourceSlot slot{};
    CharacterResource model{&slot, &info};
    CharDefinition definition;
    CharRecord record;
    CharDefinition* borrower = nullptr;
    const CharSysRenderServices* previous = nullptr;
};

} // namespace game::test
