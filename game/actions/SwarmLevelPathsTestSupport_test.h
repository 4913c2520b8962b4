#pragma once

// The level paths the crowds and marches stand on: named point chains in a
// level of the test's own, current while the object lives.

#include "game/levels/GameWorld.h"
#include "game/levels/LevelPaths.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace swarm_test {

class SwarmLevelPaths {
public:
    SwarmLevelPaths() : kept_(gCurrentWorld) { gCurrentWorld = &world_; }
    ~SwarmLevelPaths() { gCurrentWorld = kept_; }
    SwarmLevelPaths(const SwarmLevelPaths&) = delete;
    SwarmLevelPaths& operator=(const SwarmLevelPaths&) = delete;

    // A path of that name through the points, listed after the ones before it.
    RySceneSpline* Add(const std::string& name, std::vector<RyPoint3> points)
    {
        names_.push_back(name);
        points_.push_back(std::move(points));
        RySceneSpline& path = paths_.emplace_back();
        path.name = names_.back().c_str();
        path.points.data = points_.back().data();
        path.points.count = uint32_t(points_.back().size());
        path.pointCount = int16_t(points_.back().size());
        records_.push_back({&path, nullptr, nullptr, 0, 0});
        world_.paths = records_.data();
        world_.pathCount = int32_t(records_.size());
        return &path;
    }

private:
    WorldInfo world_;
    WorldInfo* kept_ = nullptr;
    std::deque<std::string> names_;
    std::deque<std::vector<RyPoint3>> points_;
    std::deque<RySceneSpline> paths_;
    std::vector<PathRecord> records_;
};

} // namespace swarm_test
