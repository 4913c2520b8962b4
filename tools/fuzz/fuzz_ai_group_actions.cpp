// Script arguments of the graph group actions: the input's lines are the
// argument words of "AddEvaluator", "Evaluator" and "NodeGroup" run on a
// small manager with an edge group, a node group and a watched object, then
// one frame of evaluation; every record is freed afterwards.
#include "gameapi/ai/AINavGroups.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Watched : EvaluatorFrameSource {
    float GetFrame() const override { return 7.0f; }
    int32_t FrameCount() const override { return 13; }
};

Watched gWatched;

const EvaluatorFrameSource* Find(AIManager*, const char* name)
{
    return name[0] == 'L' ? &gWatched : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gAIEvaluatorFindObject = Find;
    std::vector<std::string> words(1);
    for (size_t i = 0; i < size && words.size() <= 64; ++i) {
        if (data[i] == '\n')
            words.emplace_back();
        else if (data[i])
            words.back() += char(data[i]);
    }
    std::vector<char*> args;
    for (std::string& w : words)
        args.push_back(w.data());
    const int32_t n = int32_t(args.size());

    AIManager manager;
    ConvexEdge edge;
    ConvexNode node;
    EdgeGroup* edges = ConvexGraph_NewEdgeGroup(&manager, 0, 0);
    edges->SetName("Gate");
    edges->edges.push_back(&edge);
    ConvexGraph_AddToNodeGroup(&manager, "Deck", &node);
    AIScript_AddEvaluator(&manager, nullptr, args.data(), n);
    AIScript_Evaluator(&manager, nullptr, args.data(), n);
    NodeGroup_Command(&manager, args.data(), n);
    AIManager_EvaluateGroups(&manager, 0.5f);
    AIManager_DeleteGroups(&manager);
    gAIEvaluatorFindObject = nullptr;
    return 0;
}
