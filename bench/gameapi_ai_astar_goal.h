#pragma once

// Ends Boost Graph's astar_search once the goal is taken from its queue.

#include <boost/graph/astar_search.hpp>

#include <cstddef>

namespace ai::bench {

struct FoundGoal {};

class GoalVisitor : public boost::default_astar_visitor {
public:
    explicit GoalVisitor(size_t goal) : goal_(goal) {}
    template <class Graph>
    void examine_vertex(size_t v, const Graph&)
    {
        if (v == goal_)
            throw FoundGoal{};
    }

private:
    size_t goal_;
};

} // namespace ai::bench
