#pragma once

// Cutscene definitions and the level's cutscene of each, as the cutscene
// system plays them, for a test built on another fixture: each cutscene
// plays a scene animation of its own (10 frames by default), whose scene sits
// in a slot of the framework's scene table; the starts the cutscene system
// makes are recorded by name. The world's cutscene set, the slots, the
// cutscene state and the game's start hook come back when it goes.

#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/GameWorld.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "gameapi/levels/LevelEditor.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace gizmo_test {

class ClipScenes {
public:
    ClipScenes(WorldInfo* world, std::initializer_list<const char*> names, float frames = 10.0f)
        : world_(world), keptSet_(world->cutscenes), keptHooks_(gCutsceneGameHooks)
    {
        current_ = this;
        for (const char* n : names) {
            names_.push_back(std::make_unique<std::string>(n));
            auto d = std::make_unique<CutsceneDef>();
            d->name = names_.back()->data();
            d->index = static_cast<uint16_t>(defs_.size());
            defs_.push_back(std::move(d));
            auto i = std::make_unique<SceneAnimInstance>();
            std::memset(i.get(), 0, sizeof *i);
            SceneAnim_Create(i.get(), frames, 30.0f);
            SceneAnim_Stop(i.get());
            // The scenes take the scene table's last slots, one each.
            const int32_t slot = kSceneSlotCount - 1 - static_cast<int32_t>(scenes_.size());
            keptSlots_.push_back({gLevelEditor.slots[slot].state, gLevelEditor.slots[slot].flags});
            gLevelEditor.slots[slot].state = kSceneSlotInstance;
            i->sceneSlot = slot;
            auto c = std::make_unique<LevelCutscene>();
            c->def = defs_.back().get();
            c->instance = i.get();
            c->scene = i.get();
            instances_.push_back(std::move(i));
            scenes_.push_back(std::move(c));
            objects_.push_back(scenes_.back().get());
        }
        set_.objects = objects_.data();
        set_.count = static_cast<int32_t>(objects_.size());
        world->cutscenes = &set_;
        gCutsceneGameHooks.start = [](LevelCutscene* c) { current_->started.emplace_back(c->def->name); };
    }
    ~ClipScenes()
    {
        Cutscenes_ResetState();
        SceneAnim_ClearAll();
        gCutsceneGameHooks = keptHooks_;
        for (size_t k = 0; k < keptSlots_.size(); ++k) {
            SceneSlot& slot = gLevelEditor.slots[kSceneSlotCount - 1 - static_cast<int32_t>(k)];
            slot.state = keptSlots_[k].state;
            slot.flags = keptSlots_[k].flags;
        }
        world_->cutscenes = keptSet_;
        current_ = nullptr;
    }
    ClipScenes(const ClipScenes&) = delete;
    ClipScenes& operator=(const ClipScenes&) = delete;

    CutsceneDef* Def(size_t i) const { return defs_[i].get(); }
    LevelCutscene* Scene(size_t i) const { return scenes_[i].get(); }
    size_t Count() const { return scenes_.size(); }
    // The flag word of cutscene i's scene slot.
    uint32_t& SlotFlags(size_t i) const { return gLevelEditor.slots[scenes_[i]->instance->sceneSlot].flags; }
    // Cutscene i played to its end, as its scene animation finishing leaves it.
    void Finish(size_t i) const
    {
        SceneAnimInstance* s = scenes_[i]->instance;
        s->time = s->frames;
        s->state |= kSceneAnimEnded;
    }

    // The definition names of the cutscenes started, in order.
    std::vector<std::string> started;

private:
    WorldInfo* world_;
    LevelCutsceneSet* keptSet_;
    CutsceneGameHooks keptHooks_;
    std::vector<std::unique_ptr<std::string>> names_;
    std::vector<std::unique_ptr<CutsceneDef>> defs_;
    std::vector<std::unique_ptr<SceneAnimInstance>> instances_;
    std::vector<std::unique_ptr<LevelCutscene>> scenes_;
    std::vector<LevelCutscene*> objects_;
    struct KeptSlot {
        int32_t state;
        uint32_t flags;
    };
    std::vector<KeptSlot> keptSlots_;
    LevelCutsceneSet set_{};
    static inline ClipScenes* current_ = nullptr;
};

} // namespace gizmo_test
