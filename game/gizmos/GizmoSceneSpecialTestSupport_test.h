#pragma once

// Level specials of the test's own. SceneSpecial: a scene object over a
// one-special scene of its own, wrapped by the game's special, placed at a
// matrix that the test may move (the scene object is let go before the special
// goes). LevelSpecials: named specials in a special system of the level's own,
// found by name the way the game finds the level's specials. LevelSpecialList
// and NamedSpecial: a test's own records filed as the level's specials, for a
// test whose other stand-ins report what the records hold.

#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

#include "game/levels/GameWorld.h"

#include <cstring>
#include <deque>
#include <memory>
#include <string>

namespace gizmo_test {

class SceneSpecial {
public:
    // At the identity, or at the given 4 x 4 matrix (row vectors).
    explicit SceneSpecial(const float* matrix = nullptr)
    {
        engine_.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        engine_.instance = -1;
        for (int i = 0; i < 4; ++i)
            engine_.matrix.m[i][i] = 1.0f;
        display_.specialCount = 1;
        display_.specials = &engine_;
        scene_.displayRecord = &display_;
        object_ = std::make_unique<SceneObject>(nullptr, RyHSpecial{&scene_, &engine_}, 3);
        special_ = std::make_unique<KuboSpecial>(object_.get());
        if (matrix)
            special_->SetMatrix(matrix);
    }
    ~SceneSpecial()
    {
        special_->object = nullptr;
        object_->special = nullptr;
    }
    SceneSpecial(const SceneSpecial&) = delete;
    SceneSpecial& operator=(const SceneSpecial&) = delete;

    KuboSpecial* get() const { return special_.get(); }
    operator KuboSpecial*() const { return special_.get(); }
    // Moves it to a translation, turned by none.
    void MoveTo(float x, float y, float z)
    {
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
        special_->SetMatrix(m);
    }

private:
    RySpecial engine_{};
    RySceneDisplay display_{};
    RyGScene scene_;
    std::unique_ptr<SceneObject> object_;
    std::unique_ptr<KuboSpecial> special_;
};

class LevelSpecials {
public:
    explicit LevelSpecials(WorldInfo& level) : level_(level)
    {
        SpecialSystem_Init(&system_);
        gSpecialSceneClass = kSceneClass;
        level.specialSystem = &system_;
    }
    ~LevelSpecials()
    {
        SpecialSystem_DeleteAll(&system_);
        level_.specialSystem = keptSystem_;
        gSpecialHooks = keptHooks_;
        gSpecialSceneClass = keptClass_;
    }
    LevelSpecials(const LevelSpecials&) = delete;
    LevelSpecials& operator=(const LevelSpecials&) = delete;

    // A special of the name at the identity, its object's bounding sphere of the radius.
    KuboSpecial* Add(const char* name, float radius = 1.0f)
    {
        Entry& e = entries_.emplace_back();
        e.name = name;
        e.engine.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        e.engine.instance = -1;
        e.engine.namePtr = e.name.c_str();
        e.engine.sphereRadius = radius;
        for (int i = 0; i < 4; ++i)
            e.engine.matrix.m[i][i] = 1.0f;
        e.display.specialCount = 1;
        e.display.specials = &e.engine;
        e.scene.displayRecord = &e.display;
        auto* object = new SceneObject(nullptr, RyHSpecial{&e.scene, &e.engine}, 3);
        object->SetName(name);
        return SpecialSystem_CreateSpecial(&system_, object, kSceneClass);
    }
    SpecialSystem* system() { return &system_; }

private:
    static constexpr int32_t kSceneClass = 3;
    struct Entry {
        std::string name;
        RySpecial engine{};
        RySceneDisplay display{};
        RyGScene scene;
    };
    WorldInfo& level_;
    SpecialSystem* const keptSystem_ = level_.specialSystem;
    const SpecialHooks keptHooks_ = gSpecialHooks;
    const int32_t keptClass_ = gSpecialSceneClass;
    SpecialSystem system_{};
    std::deque<Entry> entries_;
};

// A special list of the level's own, empty at the start; the records filed in
// it unlink themselves and go before it.
class LevelSpecialList {
public:
    explicit LevelSpecialList(WorldInfo& level) : level_(level)
    {
        SpecialSystem_Init(&system_);
        level.specialSystem = &system_;
    }
    ~LevelSpecialList() { level_.specialSystem = kept_; }
    LevelSpecialList(const LevelSpecialList&) = delete;
    LevelSpecialList& operator=(const LevelSpecialList&) = delete;
    SpecialSystem* get() { return &system_; }
    operator SpecialSystem*() { return &system_; }

private:
    WorldInfo& level_;
    SpecialSystem* const kept_ = level_.specialSystem;
    SpecialSystem system_{};
};

struct NamedSpecialObject {
    explicit NamedSpecialObject(const RyHSpecial& drawn) : own(std::make_unique<SceneObject>(nullptr, drawn, 3)) {}
    std::unique_ptr<SceneObject> own;
};

// A special over a scene object of its own (bare, or drawing the given engine
// special); filed under a name, the game's look-up by name finds it. A test's
// record derives from it.
class NamedSpecial : private NamedSpecialObject, public KuboSpecial {
public:
    NamedSpecial() : NamedSpecial(RyHSpecial{}) {}
    explicit NamedSpecial(const RyHSpecial& drawn) : NamedSpecialObject(drawn), KuboSpecial(own.get()) {}
    NamedSpecial(SpecialSystem* list, const char* name) : NamedSpecial() { File(list, name); }
    ~NamedSpecial() override
    {
        // The object is the record's own: the special does not destroy it.
        object->special = nullptr;
        object = nullptr;
    }
    NamedSpecial(const NamedSpecial&) = delete;
    NamedSpecial& operator=(const NamedSpecial&) = delete;
    void File(SpecialSystem* list, const char* name)
    {
        own->SetName(name);
        system = list;
        list->specials.Append(this);
    }
};

} // namespace gizmo_test
