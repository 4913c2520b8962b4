// Animated nodes: evaluation (visibility, matrix, alpha, effects of visible
// nodes, track-driven nodes left to the draw) and drawing (fading, hooks,
// actor objects, the previous-frame matrix, free effects).
#include "gameapi/cutscene/SceneAnimNodes.h"
#include "gameapi/cutscene/SceneAnimEffects.h"

#include "gameapi/cutscene/CutsceneAnimation.h"
#include "gameapi/cutscene/CutsceneRenderPass.h"
#include "ry2api/ry3d/DrawnSceneTestSupport_test.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryspecial.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Recorder {
    std::vector<std::string> calls;
};
Recorder* gRec = nullptr;

// The node tracks' animation blocks: a transform block samples translation x
// = t (the track's base translation adds to it) and the alpha its user word
// points at; a visibility block is visible while the frame is below the
// window its user word points at.
void SampleTransform(const CutsceneAnimData* data, float t, float* channels, uint32_t*)
{
    channels[0] = t;
    channels[9] = *static_cast<const float*>(data->user);
}
float SampleVisibility(const CutObjectAnim* anim, int32_t channel, float frame)
{
    return channel == kCutChannelVisibility && frame < *static_cast<const float*>(anim->user) ? 1.0f : 0.0f;
}
// The nodes' render objects: three specials (named 1 to 3; 0 is none) of the
// engine's drawn test scene, read back with the fade the light sets' hook saw.
class NodeScene {
public:
    struct Draw {
        int special;
        float x;
        float previousX;
        float opacity;
    };

    NodeScene()
    {
        for (int i = 0; i < 3; ++i)
            drawn_.Add();
    }

    RyHSpecial Handle(int i) { return drawn_.Handle(i); }
    // The draws since the scene was made or last cleared, in order.
    std::vector<Draw> Draws() const
    {
        std::vector<Draw> out;
        for (const ry::test::SceneDraw& d : drawn_.Draws())
            out.push_back({d.special + 1, d.at[0], d.previousAt[0], d.opacity});
        return out;
    }
    void Clear() { drawn_.Clear(); }

private:
    ry::test::DrawnScene<3> drawn_;
};

class SceneAnimNodesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gRec = &rec_;
        SceneAnim_ClearAll();
        // The engine's render mode: no previous-frame matrices unless a test asks.
        keptModeByte_ = RyRenderGetModeByte();
        RyRenderSetModeByte(0);
        // The scene's effects: one on node 0, two on node 1 and a free one, each
        // of a callback type that notes its evaluation.
        keptEffectTable_ = gSceneAnimEffectTable;
        effectEntries_[0].evaluate = [](CutScenePlayer*, const SceneAnimEffectList* list, SceneAnimEffectState*,
                                        const SceneAnimEffect* e, float t, const float* m, int32_t) {
            gRec->calls.push_back("fx e" + std::to_string(e - list->effects) + " " + std::to_string(int(t)) +
                                  (m ? " m" : ""));
        };
        gSceneAnimEffectTable = {effectEntries_, 1};
        effectTypes_[0] = {kSceneEffectCallback, 0};
        for (int i = 0; i < 4; ++i)
            effects_[i] = {nullptr, {}, nullptr, uint8_t(i < 3 ? kSceneEffectOnNode : 0), 0};
        effectList_ = {effects_, 4, effectTypes_, 1};
        std::memset(&p_, 0, sizeof p_);
        p_.frames = 20.0f;
        p_.time = p_.evaluatedTime = 5.0f;
        p_.alpha = 1.0f;
        p_.drawnTime = -1.0f;
        p_.blendSlot = 255;
        p_.state = kSceneAnimAnimating | kSceneAnimInView;
        for (int i = 0; i < 3; ++i) {
            std::memset(&nodes_[i], 0, sizeof nodes_[i]);
            std::memset(&states_[i], 0, sizeof states_[i]);
            alpha_[i] = 1.0f;
            transformData_[i].channelCount = 10;
            transformData_[i].sample = SampleTransform;
            transformData_[i].user = &alpha_[i];
            tracks_[i].data = &transformData_[i];
            tracks_[i].baseTranslation[0] = 100.0f * i;
            window_[i] = 100.0f;
            visData_[i].channel = SampleVisibility;
            visData_[i].user = &window_[i];
            vis_[i].anim = &visData_[i];
            nodes_[i].transform = &tracks_[i];
            nodes_[i].visibility = &vis_[i];
            nodes_[i].flags = kSceneNodeAnimated;
            nodes_[i].firstEffect = kSceneNodeNoEffect;
            states_[i].special = scene_->Handle(i);
        }
        p_.nodes = nodes_;
        p_.nodeStates = states_;
        p_.nodeCount = 3;
        p_.sceneEffects = &effectList_;
        p_.sceneEffectStates = effectStates_;
    }
    void TearDown() override
    {
        RyRenderSetModeByte(keptModeByte_);
        gSceneAnimEffectTable = keptEffectTable_;
        CutSceneHooks_Reset();
        SceneAnim_ClearAll();
        gRec = nullptr;
    }
    // The draws of the render objects so far, as "<special> at <x> x <opacity>".
    std::vector<std::string> Drawn() const
    {
        std::vector<std::string> out;
        for (const NodeScene::Draw& d : scene_->Draws()) {
            char text[64];
            std::snprintf(text, sizeof text, "%d at %g x %g", d.special, d.x, d.opacity);
            out.push_back(text);
        }
        return out;
    }
    // Which of the three render objects are visible, as "101".
    std::string Shown()
    {
        std::string out;
        for (int i = 0; i < 3; ++i) {
            const RyHSpecial h = scene_->Handle(i);
            out += RySpecialIsVisible(&h) ? '1' : '0';
        }
        return out;
    }
    void Show(const char* visible)
    {
        for (int i = 0; i < 3; ++i) {
            const RyHSpecial h = scene_->Handle(i);
            RySpecialSetVisible(&h, visible[i] == '1', 0);
        }
    }
    Recorder rec_;
    std::unique_ptr<NodeScene> scene_ = std::make_unique<NodeScene>();
    uint8_t keptModeByte_ = 0;
    SceneAnimInstance p_;
    SceneAnimNode nodes_[3];
    SceneAnimNodeState states_[3];
    float alpha_[3] = {};
    CutsceneAnimData transformData_[3];
    CutsceneObject tracks_[3];
    float window_[3] = {};
    CutObjectAnim visData_[3];
    CutObject vis_[3];
    SceneAnimEffectTable keptEffectTable_{};
    SceneAnimEffectTypeEntry effectEntries_[1] = {};
    SceneAnimEffectType effectTypes_[1] = {};
    SceneAnimEffect effects_[4] = {};
    SceneAnimEffectList effectList_{};
    SceneAnimEffectState effectStates_[4] = {};
};

TEST_F(SceneAnimNodesTest, EvaluationStoresVisibilityMatrixAndAlphaAndRunsEffectsOfVisibleNodesOnly)
{
    nodes_[0].effectCount = 1;
    nodes_[0].firstEffect = 0;
    nodes_[1].effectCount = 2;
    nodes_[1].firstEffect = 1;
    window_[1] = 5.0f; // invisible from t = 5
    nodes_[2].flags = 0;        // not animated: untouched
    alpha_[0] = 0.5f; // reported at 1.01 times
    Show("011");
    SceneAnim_EvalNodes(&p_, 0, 0, 5.0f);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"fx e0 5 m"}));
    EXPECT_EQ(Shown(), "101") << "node 0 shown, node 1 hidden, node 2 untouched";
    EXPECT_EQ(states_[0].visible, 1);
    EXPECT_EQ(states_[1].visible, 0);
    EXPECT_FLOAT_EQ(states_[0].matrix[12], 5.0f);
    EXPECT_FLOAT_EQ(states_[1].matrix[12], 105.0f);
    EXPECT_EQ(states_[0].alpha, 129);
    EXPECT_EQ(states_[2].visible, 0);
    EXPECT_FLOAT_EQ(states_[2].matrix[12], 0.0f);

    // The placement matrix follows the sampled one.
    rec_.calls.clear();
    p_.state |= kSceneAnimPlaced;
    for (int i = 0; i < 16; ++i)
        p_.origin[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    p_.origin[12] = 1000.0f;
    SceneAnim_EvalNodes(&p_, 0, 0, 5.0f);
    EXPECT_FLOAT_EQ(states_[0].matrix[12], 1005.0f);

    // Without a transform track the static matrix serves, alpha 1.
    nodes_[0].transform = nullptr;
    nodes_[0].matrix[12] = 7.0f;
    p_.state &= ~kSceneAnimPlaced;
    SceneAnim_EvalNodes(&p_, 0, 0, 5.0f);
    EXPECT_FLOAT_EQ(states_[0].matrix[12], 7.0f);
    EXPECT_EQ(states_[0].alpha, 255);
}

TEST_F(SceneAnimNodesTest, TrackDrivenNodesWaitForTheDrawExceptAtTheEnds)
{
    nodes_[0].flags |= kSceneNodeTrackDriven;
    nodes_[1].flags |= kSceneNodeTrackDriven;
    SpecialObject* attached = reinterpret_cast<SpecialObject*>(uintptr_t(8));
    states_[1].object = attached; // an attached object makes it an ordinary node
    nodes_[2].flags = 0;
    SceneAnim_EvalNodes(&p_, 0, 0, 5.0f);
    EXPECT_EQ(Shown(), "010");
    Show("000");
    SceneAnim_EvalNodes(&p_, 0, 1, 5.0f);
    EXPECT_EQ(Shown(), "110");

    // Finishing evaluates at the ends too, at the last frame, then leaves
    // every node's render object as its state says.
    Show("000");
    SceneAnim_Finish(&p_);
    EXPECT_EQ(Shown(), "110");
    EXPECT_FLOAT_EQ(states_[0].matrix[12], 20.0f);
}

TEST_F(SceneAnimNodesTest, FinishingAndRewindingShowEachNodeAsItsStateSays)
{
    // Node 1 has no visibility track: only its state says it is hidden.
    nodes_[1].visibility = nullptr;
    states_[1].visible = 0;
    states_[2].special.special = nullptr; // no render object: its track steps it, nothing more
    Show("010");
    SceneAnim_Finish(&p_);
    EXPECT_EQ(Shown(), "100");
    EXPECT_EQ(states_[2].visible, 1);
    states_[1].visible = 1;
    SceneAnim_Rewind(&p_);
    EXPECT_EQ(Shown(), "110");
}

TEST_F(SceneAnimNodesTest, AnInstanceAtHalfAlphaDrawsEveryNodeFaded)
{
    for (auto& st : states_)
        st.visible = 1;
    p_.alpha = 0.5f;
    SceneAnim_Draw(&p_, 0);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"fx e3 5"}));
    // Ordinary nodes draw at the matrices their evaluation left (none yet).
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"1 at 0 x 0.5", "2 at 0 x 0.5", "3 at 0 x 0.5"}));
    EXPECT_FLOAT_EQ(p_.drawnTime, 5.0f);

    // At full alpha they draw plain.
    rec_.calls.clear();
    scene_->Clear();
    p_.alpha = 1.0f;
    SceneAnim_Draw(&p_, 0);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"fx e3 5"}));
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"1 at 0 x 1", "2 at 0 x 1", "3 at 0 x 1"}));
}

TEST_F(SceneAnimNodesTest, DrawSkipsWhatIsNotShownAndCallsTheHooks)
{
    // Not animating, not in view or disabled: nothing, drawn time -1.
    for (uint32_t state : {kSceneAnimInView, kSceneAnimAnimating, kSceneAnimAnimating | kSceneAnimInView | kSceneAnimDisabled}) {
        p_.state = state;
        p_.drawnTime = 3.0f;
        SceneAnim_Draw(&p_, 0);
        EXPECT_FLOAT_EQ(p_.drawnTime, -1.0f);
    }
    EXPECT_TRUE(rec_.calls.empty());
    EXPECT_TRUE(Drawn().empty());
    p_.state = kSceneAnimAnimating | kSceneAnimInView;

    static std::vector<std::string>* hookCalls;
    std::vector<std::string> calls;
    hookCalls = &calls;
    cutSceneHooks.node.store([](CutScenePlayer*, int32_t node, const float*) {
        hookCalls->push_back("node " + std::to_string(node));
    });
    cutSceneHooks.draw.store([](int32_t object, CutScenePlayer*, float t, int32_t) {
        hookCalls->push_back("object " + std::to_string(object) + " " + std::to_string(int(t)));
    });
    // Three actors, the second drawn by the late pass.
    uint8_t records[3][CU2_ACTOR_BYTES] = {};
    records[1][88] = CU2_ACTOR_LATE;
    CutSceneActor sceneActors[3]{};
    for (int i = 0; i < 3; ++i)
        sceneActors[i].record = records[i];
    CutSceneData data{};
    data.actors = sceneActors;
    data.actorCount = 3;
    p_.base = p_.current = &data;
    CutSceneActorInstance actors[3]{};
    p_.objectStates = actors;

    nodes_[0].flags |= kSceneNodeTrackDriven; // visible by its track at t
    window_[0] = 9.0f;
    states_[1].visible = 0;                    // ordinary and hidden
    states_[2].visible = 1;
    states_[2].special.special = nullptr;      // no render object
    nodes_[0].flags |= 1u << 3;
    nodes_[0].effectCount = 1;
    nodes_[0].firstEffect = 0;
    SceneAnim_Draw(&p_, 0);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"fx e3 5"})); // a track-driven node's effects wait for evaluation
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"1 at 5 x 1"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"node 0", "object 0 5", "object 2 5"}));
    EXPECT_EQ(states_[0].visible, 1);

    // The previous-frame matrix is the one at the last drawn time (without
    // one the engine takes the matrix itself).
    RyRenderSetModeByte(1);
    p_.evaluatedTime = 6.0f;
    SceneAnim_Draw(&p_, 0);
    const std::vector<NodeScene::Draw> draws = scene_->Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_FLOAT_EQ(draws[0].previousX, 5.0f);
    EXPECT_FLOAT_EQ(draws[1].x, 6.0f);
    EXPECT_FLOAT_EQ(draws[1].previousX, 5.0f);
    scene_->Clear();

    // Past its track's window the node is hidden at the draw.
    rec_.calls.clear();
    p_.evaluatedTime = 10.0f;
    SceneAnim_Draw(&p_, 0);
    EXPECT_EQ(states_[0].visible, 0);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"fx e3 10"}));
    EXPECT_TRUE(Drawn().empty());

    // Held at its end, free effects are not evaluated again.
    rec_.calls.clear();
    p_.mode |= kSceneAnimHoldAtEnd;
    p_.time = p_.frames - 1.0f;
    SceneAnim_Draw(&p_, 0);
    EXPECT_TRUE(rec_.calls.empty());
    EXPECT_TRUE(Drawn().empty());
    p_.base = p_.current = nullptr;
    p_.objectStates = nullptr;
}

TEST_F(SceneAnimNodesTest, TheBlendSourcesMatchingNodeTakesOverFromHalfWeight)
{
    // This instance's actors a, b, c; the source's only actor is c.
    uint8_t records[4][92] = {};
    CutSceneActor to[3] = {}, from[1] = {};
    const char* const names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i)
        to[i].record = records[i], to[i].name = names[i];
    from[0].record = records[3], from[0].name = "c";
    CutSceneData td{};
    td.actors = to;
    td.actorCount = 3;
    CutSceneData fd{};
    fd.actors = from;
    fd.actorCount = 1;
    SceneAnimInstance src;
    std::memset(&src, 0, sizeof src);
    src.current = &fd;
    src.blendSlot = 255;
    SceneAnimNode srcNode;
    std::memset(&srcNode, 0, sizeof srcNode);
    srcNode.matrix[12] = 50.0f;
    float srcWindow = 1.0f; // hidden at the source time
    CutObjectAnim srcVisData;
    srcVisData.channel = SampleVisibility;
    srcVisData.user = &srcWindow;
    CutObject srcVis;
    srcVis.anim = &srcVisData;
    srcNode.visibility = &srcVis;
    srcNode.flags = kSceneNodeAnimated;
    src.nodes = &srcNode;
    src.nodeCount = 1;
    p_.current = &td;
    const uint32_t state = p_.state;
    ASSERT_EQ(CutScene_BeginBlend(&src, &p_, 1.0f, 0), 1);
    ASSERT_NE(p_.blendSlot, 255);
    p_.state = state;
    src.evaluatedTime = 3.0f;
    for (auto& n : nodes_)
        n.transform = nullptr;
    nodes_[0].matrix[12] = 1.0f;
    nodes_[2].matrix[12] = 3.0f;

    struct Case {
        float weight;
        float node2X;
        uint8_t node2Visible;
    };
    for (const Case& c : {Case{0.6f, 50.0f, 0}, Case{0.4f, 3.0f, 1}, Case{0.0f, 3.0f, 1}}) {
        p_.blendWeight = c.weight;
        SceneAnim_EvalNodes(&p_, 0, 0, 5.0f);
        EXPECT_FLOAT_EQ(states_[2].matrix[12], c.node2X) << c.weight;
        EXPECT_EQ(states_[2].visible, c.node2Visible) << c.weight;
        EXPECT_FLOAT_EQ(states_[0].matrix[12], 1.0f) << c.weight; // a has no match
    }
    SceneAnim_FreeBlendSlot(&p_);
    CutScene_ResetBlendPool();
}

} // namespace
