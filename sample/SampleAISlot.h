#pragma once

// What a level's AI objects need while the writer makes them: a scene slot
// of the editor's table with a level container of its own (the AI classes'
// helpers keep their objects in the slot's AI manager), and setting a class
// property by name.

#include "gameapi/ai/AIData.h"
#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"

#include <cstdint>

namespace sample {

// The slot is given back as it was.
class AISlot {
public:
    explicit AISlot(const char* name)
    {
        for (int32_t i = kSceneSlotCount - 1; i >= 0 && slot_ < 0; --i)
            if (gLevelEditor.slots[i].state == kSceneSlotFree && !gLevelEditor.slots[i].container)
                slot_ = i;
        container_ = slot_ >= 0 ? LevelContainer_Create(name, nullptr) : nullptr;
        if (!container_)
            return;
        gLevelEditor.slots[slot_].container = container_;
        manager_ = AIManager_Attach(container_);
    }
    ~AISlot()
    {
        if (!container_)
            return;
        AIManager_Detach(container_);
        gLevelEditor.slots[slot_].container = nullptr;
        delete container_;
    }
    AISlot(const AISlot&) = delete;
    AISlot& operator=(const AISlot&) = delete;
    AIManager* Manager() const { return manager_; }
    EdCreationContext Context() const { return EdCreationContext{1, slot_, 0}; }

private:
    int32_t slot_ = -1;
    LevelContainer* container_ = nullptr;
    AIManager* manager_ = nullptr;
};

// Sets a property of the class by name; false when it has none or refuses the value.
inline bool SetProperty(EdClassRecord* record, void* object, const char* property, int32_t type, const void* value,
                        int32_t size)
{
    EdRef* ref = record ? EdClass_FindPropertyByName(record, property, 0) : nullptr;
    return ref && ref->SetValue(object, type, value, size) != 0;
}

} // namespace sample
