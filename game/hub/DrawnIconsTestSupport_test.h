#pragma once

// Character icons drawn through the real icon draw, read back where it hands
// its objects to the engine: type t of the character list shows the object
// "icon<t>" of the default icon scene ("icon<t>alt" as its other variant), and
// every object drawn is kept with its type, place, scale and alpha. A list
// already set up (by another fixture) is given the icons in place when it
// holds the types asked for (any, by default); otherwise the fixture makes
// one of that many types (16 by default). Everything it changes comes back when it goes.

#include "game/chartypes/CharIcons.h"
#include "game/chartypes/CharList.h"
#include "ry2api/ry3d/MemorySceneTestSupport_test.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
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

    explicit DrawnIcons(int32_t types = 0)
        : savedServices_(gCharIconServices), savedNames_(gCharIconNames), savedNameCount_(gCharIconNameCount),
          savedScene_(gCharIconDefaultScene), savedList_(gCharList), savedListCount_(gCharListCount),
          savedOptions_(gCharIconDrawOptions), outer_(sCurrent)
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
        for (int32_t t = 0; t < types; ++t) {
            savedIcons_.push_back(gCharList[t].icon);
            gCharList[t].icon = uint16_t(2 * t);
        }
        std::vector<std::string> objects;
        for (int32_t t = 0; t < types; ++t) {
            objects.push_back(NameOf(t));
            objects.push_back(NameOf(t) + "alt");
        }
        scene_ = std::make_unique<ry::test::MemoryScene>(objects);
        for (const std::string& n : scene_->names)
            names_.push_back({0, n.c_str()});
        gCharIconNames = names_.data();
        gCharIconNameCount = int32_t(names_.size());
        gCharIconDefaultScene = &scene_->scene;
        gCharIconDrawOptions = CharIconDrawOptions{};
        gCharIconServices.drawObject = Record;
        sCurrent = this;
    }
    ~DrawnIcons()
    {
        for (size_t t = 0; t < savedIcons_.size(); ++t)
            gCharList[t].icon = savedIcons_[t];
        gCharIconServices = savedServices_;
        gCharIconNames = savedNames_;
        gCharIconNameCount = savedNameCount_;
        gCharIconDefaultScene = savedScene_;
        gCharList = savedList_;
        gCharListCount = savedListCount_;
        gCharIconDrawOptions = savedOptions_;
        sCurrent = outer_;
    }
    DrawnIcons(const DrawnIcons&) = delete;
    DrawnIcons& operator=(const DrawnIcons&) = delete;

    static std::string NameOf(int32_t type) { return "icon" + std::to_string(type); }
    std::vector<Icon>& icons() { return icons_; }
    const std::vector<Icon>& icons() const { return icons_; }
    std::vector<int32_t> Types() const
    {
        std::vector<int32_t> out;
        for (const Icon& i : icons_)
            out.push_back(i.type);
        return out;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const Icon& i : icons_)
            out.push_back(i.name);
        return out;
    }

private:
    static void Record(const RyHSpecial* object, float x, float y, float, float scale, float alpha)
    {
        const std::string name = RySpecialGetName(object);
        int32_t type = -1;
        if (name.rfind("icon", 0) == 0 && name.size() > 4 && std::isdigit(static_cast<unsigned char>(name[4])))
            type = std::atoi(name.c_str() + 4);
        sCurrent->icons_.push_back({name, type, x, y, scale, alpha});
    }

    static inline DrawnIcons* sCurrent = nullptr;
    std::unique_ptr<ry::test::MemoryScene> scene_;
    std::vector<CharIconName> names_;
    std::vector<CharListEntry> list_;
    std::vector<Icon> icons_;
    std::vector<uint16_t> savedIcons_;
    CharIconServices savedServices_;
    const CharIconName* savedNames_;
    int32_t savedNameCount_;
    RyGScene* savedScene_;
    CharListEntry* savedList_;
    int32_t savedListCount_;
    CharIconDrawOptions savedOptions_;
    DrawnIcons* outer_;
};

} // namespace hubtest
