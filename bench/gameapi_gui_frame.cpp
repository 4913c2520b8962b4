// The GUI thing's frame on the emulated device (llvmpipe) at 1280 x 720: a
// page of 500 flat panels and 100 boxed texts drawn by GameGUIThing::Render
// through the primitive batches and quick-font text, handed over, drawn and
// presented; beside the frame of a clear, one line of text and present.
#include "gameapi/gui/GUIAsset.h"
#include "sample/writers/GUIBlockWriter.h"
#include "gameapi/framework/DeviceFrame_test.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/ry3d/PC/RyDeviceWindow_test.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/rysettings.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"
#include "ry2api/ry3d/rybuiltindata.h"
#include "ry2api/rycore/rytimer.h"
#include "tools/fuzz/FuzzDataRoot.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// The device on a hidden window of the frame's size, made once (after the
// data root, which starts the engine's threads and memory).
bool FrameDevice()
{
    static bool made = false, ok = false;
    if (made)
        return ok;
    made = true;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    RyTimerInit();
    if (!CDisplayManager::GetCurrentModule())
        CDisplayManager::AddModule(2, new CDMModuleCG());
    ry::test::gDeviceTestWindow = ry::test::CreateDeviceTestWindow(kWidth, kHeight);
    if (!ry::test::gDeviceTestWindow)
        return false;
    Tevra::TvrSetWindowLookup(ry::test::LookUpDeviceTestWindow);
    Tevra::IDirect3D9* d3d = Direct3DCreate9(32);
    if (!d3d)
        return false;
    RySettingsInit(&RyEngineSettings, "GUI Frame Bench", 0, 1);
    RySettingsDefaults(&RyEngineSettings);
    RyEngineSettings.windowWidth = kWidth;
    RyEngineSettings.windowHeight = kHeight;
    RyEngineSettings.aspectRatio = 0;
    ryDisplayDevice.window = ry::test::kDeviceTestWindow;
    ryDisplayDevice.modeCount = 1;
    ryDisplayDevice.modes[0] = {kWidth, kHeight, 60, D3DFMT_X8R8G8B8};
    ryDisplayDevice.requested.modeIndex = 0;
    ryDisplayDevice.requested.windowed = 1;
    RyD3D.d3d = d3d;
    ryDeviceRecord.direct3d = d3d;
    ok = RyDeviceCreateOrReset(&ryDeviceRecord, 0);
    return ok;
}

void Write(const std::string& root, const std::string& path, const std::string& text)
{
    FuzzDataRootWrite(root + "/" + path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// A GUI file of one page: `panels` flat panels on a grid and `texts` boxed
// texts with a colour code, in a font written beside it.
std::string WriteGUI(int panels, int texts)
{
    const std::string& root = FuzzDataRoot("/tmp/bench_gui_XXXXXX");
    mkdir((root + "/gui").c_str(), 0700);
    mkdir((root + "/gui/font").c_str(), 0700);
    Write(root, "gui/font/main_RUV.ft2", std::string(reinterpret_cast<const char*>(kRyBuiltInFont), kRyBuiltInFontSize));
    const std::string font = GUIBlock("font", {{"Name", "\"Main\""}, {"FullPath", "\"gui\\font\\main.ft2\""},
                                               {"DefaultFont", "1"}, {"EditorOnly", "0"}, {"ForExport", "1"},
                                               {"Language", "-1"}, {"Platforms", "-1"}});
    std::string objects;
    char position[64];
    for (int i = 0; i < panels; ++i) {
        std::snprintf(position, sizeof position, "%.3f %.3f 0", -0.95 + 0.076 * (i % 25), -0.95 + 0.095 * (i / 25));
        objects += GUIBlock("panel", {{"Name", "\"P" + std::to_string(i) + "\""}, {"Colour", "255 255 128 64"},
                                      {"Position", position}, {"Scale", "0.03 0.03 1"}});
    }
    for (int i = 0; i < texts; ++i) {
        std::snprintf(position, sizeof position, "%.3f %.3f 0", -0.9 + 0.18 * (i % 10), -0.9 + 0.18 * (i / 10));
        objects += GUIBlock("text", {{"Name", "\"T" + std::to_string(i) + "\""}, {"Text", "\"Score~1 123\""},
                                     {"Position", position}, {"SmartTextMaxWidth", "0.3"}, {"Scale", "1 1 1"}});
    }
    const std::string page = GUIBlock("page", {{"Name", "\"Main\""}}, "begin\nobjects\n" + objects + "end\n");
    const std::string collection = GUIBlock("collection", {{"Name", "\"C\""}}, "begin\nPages\n" + page + "end\n");
    const std::string name = "gui\\frame" + std::to_string(panels) + "_" + std::to_string(texts) + ".gix";
    Write(root, "gui/frame" + std::to_string(panels) + "_" + std::to_string(texts) + ".gix",
          "FileVersion 40\nbegin\ngui\n" + font + "begin\nPageCollections\n" + collection + "end\nend\n");
    return name;
}

void RunFrames(benchmark::State& state, int panels, int texts)
{
    const std::string file = WriteGUI(panels, texts);
    if (!FrameDevice()) {
        state.SkipWithError("no device");
        return;
    }
    DeviceFrame rig;
    if (!rig.Start(0xFF3366CCu)) {
        state.SkipWithError("no default material");
        return;
    }
    auto* gui = new GameGUIThing;
    if (!gui->LoadGUIFile(file.c_str(), false, false)) {
        state.SkipWithError("GUI file not read");
        delete gui;
        return;
    }
    gui->LoadPendingAssets();
    gui->skipCounter = 0;
    if (!PlayEngine::ShowPage("Main", false, true, 0, false))
        state.SkipWithError("no page");
    for (auto _ : state)
        if (!rig.Frame([gui] { gui->RenderFrame(); }, false)) {
            state.SkipWithError("frame not recorded");
            break;
        }
    PlayEngine::ClearDisplay(-1);
    delete gui;
    GUI_Fonts().assets.DeleteAll();
    GUI_PendingAssets().clear();
    gGUIDefaultFont = nullptr;
}

void BM_GameGUIThingRender500Panels100Texts(benchmark::State& state)
{
    RunFrames(state, 500, 100);
}
BENCHMARK(BM_GameGUIThingRender500Panels100Texts)->Unit(benchmark::kMillisecond);

// The floor: a clear, one line of text and present, through the same frame.
void BM_FrameClearOneTextPresent(benchmark::State& state)
{
    RunFrames(state, 0, 1);
}
BENCHMARK(BM_FrameClearOneTextPresent)->Unit(benchmark::kMillisecond);

} // namespace
