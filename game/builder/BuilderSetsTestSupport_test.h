#pragma once

// The builder's game-wide set list made of named sets (each with its base path and, when asked,
// a scene of named locators), installed as the builder's list while it lives.

#include "game/levels/LevelSets.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace buildertest {

class BuilderSets {
public:
    struct Entry {
        std::string name, path;
    };
    BuilderSets() : kept_(gBuilderSetList) { gBuilderSetList = &list_; }
    ~BuilderSets() { gBuilderSetList = kept_; }
    BuilderSets(const BuilderSets&) = delete;
    BuilderSets& operator=(const BuilderSets&) = delete;

    void push_back(const Entry& e) { Add(e); }
    void clear()
    {
        list_ = LevelSetList{};
        sets_.clear();
    }
    // A set whose scene holds locators of the names; their specials in the order given.
    std::vector<RySpecial*> AddLocators(const std::string& name, const std::vector<std::string>& locators)
    {
        Owned& s = Add({name, "levels\\Sets\\" + name});
        s.names = locators;
        s.specials.assign(locators.size(), RySpecial{});
        std::vector<RySpecial*> out;
        for (size_t i = 0; i < locators.size(); ++i) {
            s.specials[i].namePtr = s.names[i].c_str();
            out.push_back(&s.specials[i]);
        }
        s.display.specials = s.specials.data();
        s.display.specialCount = uint32_t(s.specials.size());
        s.scene.displayRecord = &s.display;
        s.set.scene = &s.scene;
        return out;
    }
    RyGScene* SceneOf(size_t index) { return index < sets_.size() ? &sets_[index].scene : nullptr; }

private:
    struct Owned {
        LevelSet set;
        LevelSetNode node{};
        RyGScene scene{};
        RySceneDisplay display{};
        std::vector<std::string> names;
        std::vector<RySpecial> specials;
    };
    Owned& Add(const Entry& e)
    {
        Owned& s = sets_.emplace_back();
        std::snprintf(s.set.name, sizeof s.set.name, "%s", e.name.c_str());
        std::snprintf(s.set.basePath, sizeof s.set.basePath, "%s", e.path.c_str());
        s.node.set = &s.set;
        s.node.previous = list_.tail;
        if (list_.tail)
            list_.tail->next = &s.node;
        else
            list_.head = &s.node;
        list_.tail = &s.node;
        ++list_.count;
        return s;
    }
    LevelSetList* kept_;
    LevelSetList list_;
    std::deque<Owned> sets_;
};

} // namespace buildertest
