// The system menu flow's frame with the main menu of eight rows and the
// prompts page up: the flow's update, the GUI's update and its draw through
// the engine's own state routines. Beside it the GUI
// thing's frame with the same two pages shown and no flow: the difference
// is what the flow adds to a front-end frame.
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/GUIMenu.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "sample/writers/GUIBlockWriter.h"
#include "tools/fuzz/FuzzDataRoot.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>

namespace {

std::string Named(const char* keyword, const std::string& name, const std::string& children = "",
                  std::map<std::string, std::string> more = {})
{
    more["Name"] = "\"" + name + "\"";
    return GUIBlock(keyword, more, children.empty() ? std::string() : "begin\nobjects\n" + children + "end\n");
}

// The main menu (eight rows, each a clip with its "MenuEntry" and
// "MenuEntryX" clips and a bar) and the prompts page with four prompts.
const std::string& WriteFiles()
{
    static const std::string root = [] {
        const std::string& dir = FuzzDataRoot("/tmp/bench_menu_flow_XXXXXX");
        mkdir((dir + "/framework-data").c_str(), 0700);
        mkdir((dir + "/framework-data/GUI").c_str(), 0700);
        static const char* const kEntries[] = {"ContinueGame", "NewGame", "FreePlay", "ViewTrailer",
                                               "LoadGame",     "OnlineGame", "Options", "QuitGame"};
        std::string rows, entries;
        for (const char* name : kEntries) {
            const std::string bar = Named("panel", "Bar", "", {{"Scale", "0.1 0.02 1"}, {"MultiplyColByParent", "1"}});
            rows += Named("clip", name, Named("clip", "MenuEntry") + Named("clip", "MenuEntryX", bar));
            entries += GUIBlock("MenuEntry", {{"Name", std::string("\"") + name + "\""}});
        }
        const std::string menu = GUIBlock("Menu", {{"Name", "\"MainMenu\""}, {"EntryOffset", "0 0.04 0"}},
                                          "begin\ninstances\n" + entries + "end\n");
        std::string prompts;
        for (const char* name : {"SelectPrompt", "CancelPrompt", "OtherPrompt", "AdjustPrompt"})
            prompts += Named("panel", name, "", {{"Scale", "0.05 0.05 1"}});
        const std::string pages =
            Named("page", "Templates", rows, {{"Layer", "15"}}) +
            Named("page", "MainMenuScreen", menu, {{"Layer", "1"}, {"InputFocus", "\"MainMenu\""}}) +
            Named("page", "PromptsPage", Named("clip", "PromptClip", prompts), {{"Layer", "2"}});
        const std::string file =
            GUIProjectFile("begin\nPageCollections\n" +
                           GUIBlock("collection", {{"Name", "\"c\""}}, "begin\nPages\n" + pages + "end\n") + "end\n");
        FuzzDataRootWrite(dir + "/framework-data/GUI/APIMenu.gix", reinterpret_cast<const uint8_t*>(file.data()),
                          file.size());
        return dir;
    }();
    return root;
}

// The framework on the engine's bridge, the GUI with the system menu's file read
// and the flow's pages built.
struct Front {
    FrameworkEngine savedEngine = gFrameworkEngine;
    std::unique_ptr<GameFramework> framework;
    GameGUIThing* gui = nullptr;

    Front()
    {
        WriteFiles();
        // The engine's own answers: no save core is started, so the menu
        // shows no slot.
        gFrameworkEngine = FrameworkEngine_Defaults();
        framework = std::make_unique<GameFramework>();
        gAPIMenuFlow = &framework->apiMenuFlow;
        gui = new GameGUIThing;
        FrameworkAPIMenu::RegisterGUICallbacks();
        gui->LoadGUIFile("framework-data\\GUI\\APIMenu.gix", false, true);
        FrameworkAPIMenu::APIMenuFlow_BuildPages(&framework->apiMenuFlow);
        gui->LoadPendingAssets();
        gui->skipCounter = 0;
    }
    ~Front()
    {
        PlayEngine::ClearDisplay(-1);
        delete gui;
        PlayEngine::Reset();
        gAPIMenuFlow = nullptr;
        framework.reset();
        gFrameworkEngine = savedEngine;
    }
    bool MainMenuUp() const
    {
        const GUIMenu* menu = framework->apiMenuFlow.mainMenuScreen.menu;
        return PlayEngine::roots[1] && PlayEngine::roots[2] && menu && menu->VisibleCount() == 7;
    }
};

constexpr float kFrame = 1.0f / 60.0f;

void BM_MenuFlowFrameMainMenuAndPrompts(benchmark::State& state)
{
    Front front;
    FrameworkAPIMenu::APIMenuFlow& flow = front.framework->apiMenuFlow;
    flow.SetSelection(5);
    for (int i = 0; i < 3; ++i) {
        flow.Update(nullptr, nullptr, 0);
        front.gui->UpdateFrame(kFrame);
    }
    if (flow.currentPage != 5 || !front.MainMenuUp()) {
        state.SkipWithError("the main menu did not come up");
        return;
    }
    for (auto _ : state) {
        flow.Update(nullptr, nullptr, 0);
        front.gui->UpdateFrame(kFrame);
        front.gui->RenderFrame();
    }
}
BENCHMARK(BM_MenuFlowFrameMainMenuAndPrompts)->Unit(benchmark::kMicrosecond);

// The same two pages shown straight into their slots, without the flow.
void BM_GUIThingFrameSamePagesNoFlow(benchmark::State& state)
{
    Front front;
    PlayEngine::ShowPage("MainMenuScreen", false, true, 2, false);
    PlayEngine::ShowPage("PromptsPage", false, true, 2, false);
    front.gui->UpdateFrame(kFrame);
    if (!PlayEngine::roots[1] || !PlayEngine::roots[2]) {
        state.SkipWithError("the pages did not show");
        return;
    }
    for (auto _ : state) {
        front.gui->UpdateFrame(kFrame);
        front.gui->RenderFrame();
    }
}
BENCHMARK(BM_GUIThingFrameSamePagesNoFlow)->Unit(benchmark::kMicrosecond);

} // namespace
