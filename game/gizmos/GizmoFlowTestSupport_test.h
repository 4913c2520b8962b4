#pragma once

// Flows written as text in the file's grammar and read with the real reader,
// over the gizmo fixture; the level flow hook answers with the fixture's flow.

#include "game/app/PlayModes.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include <string>
#include <utility>
#include <vector>

namespace gizmo_test {

using Parents = std::vector<std::pair<int, int>>; // (box id, port)
using Children = std::vector<int>;

inline std::string Links(const Parents& parents, const Children& children)
{
    std::string text;
    for (auto [id, port] : parents)
        text += "\tParent " + std::to_string(id) + " " + std::to_string(port) + "\n";
    for (int id : children)
        text += "\tChild " + std::to_string(id) + "\n";
    return text;
}

// A gizmo box holding the TestA gizmo of that name (none for an empty name).
inline std::string GizmoBox(const std::string& gizmo, const Parents& parents, const Children& children,
                            const std::string& options = "")
{
    std::string text = "FlowBox {\n" + Links(parents, children);
    if (!gizmo.empty())
        text += "\tGizmo {\n\t\tType \"TestA\"\n\t\tName \"" + gizmo + "\"\n" + options + "\t}\n";
    return text + "}\n";
}

inline std::string ConditionBox(const std::string& lines, const Parents& parents, const Children& children)
{
    return "FlowBox {\n" + Links(parents, children) + "\tCondition {\n" + lines + "\t}\n}\n";
}

class FlowTextFixture : public GizmoFixture {
protected:
    void SetUp() override
    {
        GizmoFixture::SetUp();
        current = this;
        keptFreePlay_ = gPlayState.freePlay;
        gPlayState.freePlay = 0;
    }
    void TearDown() override
    {
        gPlayState.freePlay = keptFreePlay_;
        delete flow;
        flow = nullptr;
        current = nullptr;
        GizmoFixture::TearDown();
    }
    GIZFLOW* Load(std::string text)
    {
        delete flow;
        flow = GIZFLOW_Load(nullptr, sys, nullptr, 0, 0, text.data(), static_cast<uint32_t>(text.size()));
        return flow;
    }
    FLOWBOX* Box(int32_t i)
    {
        FLOWBOX* box = flow->boxes.First();
        while (box && i-- > 0)
            box = CSListHeader<FLOWBOX>::Next(box);
        return box;
    }
    // Drops the flow and every placed gizmo of type A.
    void Clear()
    {
        delete flow;
        flow = nullptr;
        TestManager* m = Manager(kTypeA);
        while (GizmoBase* g = m->gizmos.First())
            GizmoManager::DeleteGizmo(m, g, 0);
    }
    GIZFLOW*& flow = world.flow; // the level's flow graph
    int32_t keptFreePlay_ = 0;
    static inline FlowTextFixture* current = nullptr;
};

} // namespace gizmo_test
