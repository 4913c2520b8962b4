#pragma once

// The level's game animation system over a special system of its own: the
// sets a gizmo makes for the level are real sets, their objects the level's
// specials found by name. Made after the level record is ready and let go
// after the gizmos (which destroy their sets); puts the level's and the
// specials' globals back as it found them.

#include "game/gizmos/GameAnimSet.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"

#include <vector>

namespace gizmo_test {

class LevelAnimSets {
public:
    explicit LevelAnimSets(WorldInfo& level) : level_(level)
    {
        gSpecialSceneClass = kSceneClass;
        SpecialSystem_Init(&specials);
        animSys.specialSystem = &specials;
        level.specialSystem = &specials;
        level.animSys = &animSys;
    }
    // Over the special list the level already has: its own specials stay, the
    // objects added here go with the sets.
    LevelAnimSets(WorldInfo& level, SpecialSystem* shared) : level_(level), list_(shared)
    {
        gSpecialSceneClass = kSceneClass;
        SpecialSystem_Init(&specials);
        animSys.specialSystem = shared;
        level.animSys = &animSys;
    }
    ~LevelAnimSets()
    {
        level_.animSys = keptAnims_;
        if (list_ == &specials)
            level_.specialSystem = keptSpecials_;
        for (KuboSpecial* s : added_)
            delete s;
        SpecialSystem_DeleteAll(&specials);
        gSpecialHooks = keptHooks_;
        gSpecialSceneClass = keptClass_;
    }
    LevelAnimSets(const LevelAnimSets&) = delete;
    LevelAnimSets& operator=(const LevelAnimSets&) = delete;

    // A level object of the name with an animation of the frames (none: a still
    // object), posed at the translation.
    KuboSpecial* Add(const char* name, int32_t frames, float x = 0.0f, float y = 0.0f, float z = 0.0f)
    {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, kSceneClass);
        object->SetName(name);
        if (frames > 0) {
            object->anim = new SceneObjectAnim;
            object->anim->owner = object;
            object->anim->frameCount = frames;
            object->anim->speed = frameRate;
        }
        KuboSpecial* s = SpecialSystem_CreateSpecial(list_, object, kSceneClass);
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
        s->SetMatrix(m);
        if (list_ != &specials)
            added_.push_back(s);
        return s;
    }
    // One frame of the level's animations: the specials step, then the sets.
    void Frame()
    {
        for (KuboSpecial* s = list_->specials.First(); s; s = CSListHeader<KuboSpecial>::Next(s))
            s->AdvanceAnim();
        GameAnimSys_Update(&animSys);
    }

    // The animation speed of the objects added: frames played a second of the game's frame time.
    float frameRate = 1.0f;
    SpecialSystem specials{};
    GameAnimSys animSys;

private:
    static constexpr int32_t kSceneClass = 3;
    WorldInfo& level_;
    SpecialSystem* const list_ = &specials;
    std::vector<KuboSpecial*> added_;
    GameAnimSys* const keptAnims_ = level_.animSys;
    SpecialSystem* const keptSpecials_ = level_.specialSystem;
    const SpecialHooks keptHooks_ = gSpecialHooks;
    const int32_t keptClass_ = gSpecialSceneClass;
};

} // namespace gizmo_test
