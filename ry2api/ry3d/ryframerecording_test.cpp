// A frame of three views recorded through the frame's view loop, dumped.

#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrndr_gen.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

using namespace ry::test;

namespace {

int g_geometry[3];

struct Draw {
    RYMTL* material;
    int* geometry;
};

// Pass callbacks: the user word points at the draw to record.
void RecordDraw(uintptr_t user)
{
    const Draw* d = reinterpret_cast<const Draw*>(user);
    RyDListDrawItem item = {179, d->geometry};
    RyDListMarkDrawn(d->material->dlistRecord);
    RyDListRecordDraw(d->material, d->material->dlistRecord, &item, nullptr, 0, nullptr, 1.0f);
}

// Names pointers by what they point at, so the dump does not depend on addresses.
struct Namer {
    std::map<uintptr_t, std::string> names;
    std::string operator()(uint64_t operand) const
    {
        auto it = names.find(static_cast<uintptr_t>(operand));
        return it == names.end() ? "?" : it->second;
    }
};

std::string DumpList(const RyDListCmd* cmd, const Namer& name)
{
    std::string out;
    for (int guard = 0; cmd && guard < 64; ++guard) {
        char line[96];
        if (cmd->opcode == RY_DL_MATRIX) {
            std::snprintf(line, sizeof line, " 140");
        } else if (cmd->kind == 1 && cmd->opcode != RY_DL_JUMP) {
            // A called list: dump it inline up to its return.
            std::snprintf(line, sizeof line, " %u[", cmd->opcode);
            out += line;
            const RyDListCmd* c = RyDListOperandPtr<const RyDListCmd>(cmd->operand);
            for (int g = 0; c && g < 64; ++g, ++c) {
                if (c->opcode == RY_DL_JUMP) break;
                std::snprintf(line, sizeof line, c->opcode == RY_DL_MATRIX ? " 140" : " %u:%s", c->opcode,
                              name(c->operand).c_str());
                out += line;
            }
            out += " ]";
            ++cmd;
            continue;
        } else {
            std::snprintf(line, sizeof line, " %u:%s", cmd->opcode, name(cmd->operand).c_str());
        }
        out += line;
        if (cmd->kind == 4) break;
        ++cmd;
    }
    return out;
}

TEST(FrameRecording, ThreeViewsThroughTheViewLoop)
{
    FrameMemory memory;
    MaterialPool pool;
    RyViewInit();
    RYCAMERA& cam = ryFrameState.currentCamera;
    cam = RYCAMERA{};
    for (int i = 0; i < 16; ++i) cam.world[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    cam.fov = 1.2f;
    cam.aspect = 0.75f;
    cam.nearDist = 1.0f;
    cam.farDist = 100.0f;
    RyCameraUpdate(&cam, 0);
    ryRenderPass = RyRenderPassState{};
    ryRenderPass.noLayers = 1;

    RYMTL* a = RyMtlCreate(1, 1, 1, 0);
    RYMTL* b = RyMtlCreate(1, 2, 1, 0);
    RyMtlUpdate(a);
    RyMtlUpdate(b);
    Draw drawA = {a, &g_geometry[0]};
    Draw drawB = {b, &g_geometry[1]};
    Namer name;
    name.names[reinterpret_cast<uintptr_t>(a)] = "A";
    name.names[reinterpret_cast<uintptr_t>(b)] = "B";
    name.names[reinterpret_cast<uintptr_t>(&g_geometry[0])] = "gA";
    name.names[reinterpret_cast<uintptr_t>(&g_geometry[1])] = "gB";
    name.names[0] = "0";

    // Views 0 and 1 record a draw in pass 0; view 0 also in pass 6. View 2 is
    // the selected view.
    RYVIEW* v = ryViewTable;
    v[0].enabled = 1;
    v[0].callbacks[0] = RecordDraw;
    v[0].userWords[0] = reinterpret_cast<uintptr_t>(&drawA);
    v[0].callbacks[6] = RecordDraw;
    v[0].userWords[6] = reinterpret_cast<uintptr_t>(&drawB);
    v[1].enabled = 1;
    v[1].callbacks[0] = RecordDraw;
    v[1].userWords[0] = reinterpret_cast<uintptr_t>(&drawB);
    v[2].callbacks[0] = RecordDraw;
    v[2].userWords[0] = reinterpret_cast<uintptr_t>(&drawA);
    rySelectedView = 2;
    ryRenderPass.mainViewRequest = 1;

    RyViewFrameBegin();
    RyDListFrameReset();
    RyRenderViews();

    // The frame scene list: {view, scene, pass}; scenes without draws are 0xFF.
    std::string scenes;
    for (int32_t i = 0; i < ryFrameScenes.count; ++i) {
        const RyFrameSceneEntry& e = ryFrameScenes.entries[i];
        char line[32];
        std::snprintf(line, sizeof line, "%u/%d/%u ", e.view, e.scene == 0xFF ? -1 : e.scene, e.pass);
        scenes += line;
    }
    // Views 0 and 1 (no callbacks 1, 2, 4, 5, 7, 8, no second light-summary
    // byte) get passes 0, 3 and 6; the selected view comes last.
    const std::string prefix = "0/0/0 0/-1/3 0/1/6 1/2/0 1/-1/3 1/-1/6 2/3/0 ";
    EXPECT_EQ(scenes.substr(0, prefix.size()), prefix) << scenes;
    EXPECT_EQ(v[0].sceneEntries[0], &ryFrameScenes.entries[0]);
    EXPECT_EQ(v[1].sceneEntries[6], &ryFrameScenes.entries[5]);
    EXPECT_EQ(v[0].passKind, RY_VIEW_PASS_IDLE);
    EXPECT_EQ(ryCurrentView, 0);

    // The display lists of each recorded scene.
    const char* golden[] = {
        " 128:A 136[ 140 179:gA ] 135:0 132:0",
        " 128:B 136[ 140 179:gB ] 135:0 132:0",
        " 128:B 136[ 140 179:gB ] 135:0 132:0",
        " 128:A 136[ 140 179:gA ] 135:0 132:0",
    };
    ASSERT_GE(ryDListSceneCount, 4);
    for (int s = 0; s < 4; ++s) {
        const RyDListSceneRecord* rec = ryDListScenes[s];
        ASSERT_EQ(rec->groupCount, 1) << s;
        EXPECT_EQ(rec->immediate, nullptr);
        const std::string dump = DumpList(rec->groups[0]->head, name);
        EXPECT_EQ(dump, golden[s]) << s;
    }
    RyViewInit();
    ryRenderPass = RyRenderPassState{};
    rySelectedView = -1;
}

} // namespace
