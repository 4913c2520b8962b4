#pragma once

// Character icons drawn through the real icon draw, read back from the
// engine's draw lists: type t of the character list shows the object "icon<t>"
// of the default icon scene ("icon<t>alt" as its other variant), a drawn scene
// whose every object is drawable, and every object drawn is kept with its
// type, place, scale and alpha. A list already set up (by another fixture) is
// given the icons in place when it holds the types asked for (any, by
// default); otherwise the fixture makes one of that many types (16 by
// default). Other named objects may join the scene, drawn through handles
// of their own (type -1). Everything it changes comes back when it goes.

#include "game/chartypes/CharIcons.h"
#include "game/chartypes/CharList.h"
#include "ry2api/ry3d/DrawnSceneTestSupport_test.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace hubtest {

class DrawnIcons {
public:
    struct Icon {
        std::string name;
        int32_t type; // -1 for an object that is no type's icon
        float x, y, scale, alpha;
    };

    explicit DrawnIcons(int32_t types = 0, const std::vector<std::string>& others = {})
        : savedNames_(gCharIconNames), savedNameCount_(gCharIconNameCount), savedScene_(gCharIconDefaultScene),
          savedList_(gCharList), savedListCount_(gCharListCount), savedOptions_(gCharIconDrawOptions)
    {
        if (gCharList && gCharListCount > 0 && gCharListCount >= types)
            types = gCharListCount;
        else {
            types = types > 0 ? types : 16;
            list_.resize(size_t(types));
            for (int32_t t = 0; t < types; ++t)
                list_[size_t(t)].id = uint16_t(t);
            gCharList = list_.data();
            gCharListCount = types;
        }
        if (2 * size_t(types) + others.size() > size_t(kObjects)) {
            std::fprintf(stderr, "the drawn icons hold %d objects\n", int(kObjects));
            std::abort();
        }
        for (int32_t t = 0; t < types; ++t) {
            savedIcons_.push_back(gCharList[t].icon);
            gCharList[t].icon = uint16_t(2 * t);
        }
        scene_ = std::make_unique<ry::test::DrawnScene<kObjects>>();
        for (int32_t t = 0; t < types; ++t)
            for (const char* variant : {"", "alt"})
                objects_.push_back(NameOf(t) + variant);
        objects_.insert(objects_.end(), others.begin(), others.end());
        for (const std::string& n : objects_) {
            RySpecial& object = scene_->Add();
            object.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
            object.namePtr = n.c_str();
            names_.push_back({0, n.c_str()});
        }
        gCharIconNames = names_.data();
        gCharIconNameCount = int32_t(names_.size());
        gCharIconDefaultScene = scene_->Scene();
        gCharIconDrawOptions = CharIconDrawOptions{};
        // A screen object's place is read back through the camera it was drawn with; a camera
        // without a view (as a fresh drawn scene leaves it) gives way to an unturned one at the origin.
        RYCAMERA& camera = ryFrameState.currentCamera;
        if (keptCamera_.tangents[0] != 0.0f && keptCamera_.tangents[1] != 0.0f) {
            camera = keptCamera_;
        } else {
            camera = RYCAMERA{};
            for (int32_t i = 0; i < 4; ++i)
                camera.world[i * 5] = 1.0f;
            camera.tangents[0] = camera.tangents[1] = 1.0f;
        }
    }
    ~DrawnIcons()
    {
        gCharIconDefaultScene = savedScene_; // nothing keeps a handle into the drawn scene
        scene_.reset();
        ryFrameState.currentCamera = keptCamera_;
        RyEngineSettings.shadowsEnabled = keptShadowsOn_;
        RyEngineSettings.shadowMethod = keptShadowMethod_;
        ryRenderOptions = keptOptions_;
        for (size_t t = 0; t < savedIcons_.size(); ++t)
            gCharList[t].icon = savedIcons_[t];
        gCharIconNames = savedNames_;
        gCharIconNameCount = savedNameCount_;
        gCharList = savedList_;
        gCharListCount = savedListCount_;
        gCharIconDrawOptions = savedOptions_;
    }
    DrawnIcons(const DrawnIcons&) = delete;
    DrawnIcons& operator=(const DrawnIcons&) = delete;

    static std::string NameOf(int32_t type) { return "icon" + std::to_string(type); }
    // The handle of a named object of the scene (null for none).
    RyHSpecial Object(const std::string& name)
    {
        for (size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i] == name)
                return scene_->Handle(int32_t(i));
        return RyHSpecial{nullptr, nullptr};
    }
    // The icons drawn since the list handed out was last cleared.
    std::vector<Icon>& icons()
    {
        Read();
        return icons_;
    }
    const std::vector<Icon>& icons() const
    {
        Read();
        return icons_;
    }
    std::vector<int32_t> Types() const
    {
        std::vector<int32_t> out;
        for (const Icon& i : icons())
            out.push_back(i.type);
        return out;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const Icon& i : icons())
            out.push_back(i.name);
        return out;
    }

private:
    static constexpr int32_t kObjects = 1536;

    // The draws not yet read, each taken back to what the icon draw was asked:
    // the screen draw placed the object at (x * tangent x, y * tangent y,
    // depth), scaled evenly, and carried it by the camera, so the camera's move
    // comes off, its turn is undone and the tangents are divided out. Under an
    // unturned camera at the origin with tangents of 1 every step is exact;
    // under another camera the arithmetic rounds as the draw's did.
    void Read() const
    {
        const std::vector<ry::test::SceneDraw> draws = scene_->Draws();
        if (draws.size() < read_)
            read_ = 0; // a rendered frame emptied the lists
        const RYCAMERA& camera = ryFrameState.currentCamera;
        const float* c = camera.world;
        for (size_t k = read_; k < draws.size(); ++k) {
            const float* m = draws[k].matrix;
            float placed[2];
            for (int j = 0; j < 2; ++j)
                placed[j] = (m[12] - c[12]) * c[4 * j] + (m[13] - c[13]) * c[4 * j + 1] + (m[14] - c[14]) * c[4 * j + 2];
            const float scale = float(std::sqrt(double(m[0]) * m[0] + double(m[1]) * m[1] + double(m[2]) * m[2]));
            const int32_t object = draws[k].special;
            const std::string name = object >= 0 && size_t(object) < objects_.size() ? objects_[size_t(object)] : "";
            int32_t type = -1;
            if (name.rfind("icon", 0) == 0 && name.size() > 4 && std::isdigit(static_cast<unsigned char>(name[4])))
                type = std::atoi(name.c_str() + 4);
            icons_.push_back({name, type, placed[0] / camera.tangents[0], placed[1] / camera.tangents[1], scale,
                              draws[k].opacity});
        }
        read_ = draws.size();
    }

    RYCAMERA keptCamera_ = ryFrameState.currentCamera;
    decltype(RyEngineSettings.shadowsEnabled) keptShadowsOn_ = RyEngineSettings.shadowsEnabled;
    decltype(RyEngineSettings.shadowMethod) keptShadowMethod_ = RyEngineSettings.shadowMethod;
    decltype(ryRenderOptions) keptOptions_ = ryRenderOptions;
    std::unique_ptr<ry::test::DrawnScene<kObjects>> scene_;
    std::deque<std::string> objects_;
    std::vector<CharIconName> names_;
    std::vector<CharListEntry> list_;
    mutable std::vector<Icon> icons_;
    mutable size_t read_ = 0;
    std::vector<uint16_t> savedIcons_;
    const CharIconName* savedNames_;
    int32_t savedNameCount_;
    RyGScene* savedScene_;
    CharListEntry* savedList_;
    int32_t savedListCount_;
    CharIconDrawOptions savedOptions_;
};

} // namespace hubtest
