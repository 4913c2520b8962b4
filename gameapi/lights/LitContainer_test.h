// A level container whose real-time light manager holds one light in a
// scene slot the container adds by name, as a level's lighting file does.
#pragma once

#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/lights/RTLLights.h"

namespace ry::test {

struct LitContainer {
    explicit LitContainer(const char* name) : container(name, nullptr), manager(&container)
    {
        LevelContainer_SetManager(&container, kManagerRTL, &manager);
        LevelContainer::AddThing(&container, &manager);
    }
    ~LitContainer()
    {
        if (slot >= 0)
            SceneTable_RemoveScene(&gLevelEditor, slot, nullptr);
        container.things.Unlink(&manager);
    }
    void Light(const char* slotName)
    {
        SceneAddRequest add;
        add.name = slotName;
        add.path = slotName;
        add.container = &container;
        slot = SceneTable_AddScene(&gLevelEditor, &add);
        EdCreationContext context{1, slot, 0};
        manager.CreateObject(nullptr, 0, 0, 0, &context);
    }
    // The light stands in the slot, which is still this container's.
    bool Lit() const
    {
        const SceneSlot* s = SceneTable_GetSlotState(&gLevelEditor, slot);
        return manager.block && manager.block->records[0].type != 0 && s && s->state != kSceneSlotFree &&
               s->container == &container;
    }
    LevelContainer container;
    RTLManager manager;
    int32_t slot = -1;
};

} // namespace ry::test
