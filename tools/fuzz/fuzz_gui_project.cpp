// The GUI's projects as the start-up reads them: the sample set's GUI files
// (the framework's project, the system menu's, the library, the boot and
// legal pages), one replaced by the input (the first byte picks which, the
// rest are its bytes). Each project is loaded into the GUI thing, every page
// of every collection is shown in turn and drawn, a frame runs for each pad
// button pressed in turn and the page is drawn again; then the GUI is emptied
// and the file written back.
#include "tools/fuzz/FuzzSampleSet.h"

#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/GUIDrawObject.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/rycore/rypad.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {
const char* const kProjects[] = {"gui\\boot.gix", "gui\\legal.gix", "framework-data\\GUI\\GameFramework.gix",
                                 "framework-data\\GUI\\APIMenu.gix"};

// One GUI frame with the pad's button word pressed this frame (0: none).
void Frame(GameGUIThing& gui, uint32_t pressed)
{
    RyPadRecord pad{};
    pad.connected = 1;
    pad.buttons = pad.pressed = pressed;
    void* pads[1] = {&pad};
    gui.UpdateFrame(1.0f / 30, pads, 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 100000)
        return 0;
    static const std::vector<size_t> files = [] {
        std::vector<size_t> out = FuzzSampleSet_Under("gui\\");
        for (const char* prefix : {"framework-data\\GUI\\", "Library.gil"})
            for (size_t i : FuzzSampleSet_Under(prefix))
                out.push_back(i);
        return out;
    }();
    if (files.empty())
        return 0;
    const size_t file = files[data[0] % files.size()];
    FuzzSampleSet_Replace(file, data + 1, size - 1);
    {
        GameGUIThing gui;
        for (const char* project : kProjects)
            gui.LoadGUIFile(project, false, project == kProjects[0]);
        std::vector<std::string> pages;
        for (PageCollection* collection : PlayEngine::collections)
            for (ISerialise* page = collection->pages.First(); page; page = ISerialiseList::Next(page))
                if (page->Name())
                    pages.push_back(page->Name());
        for (const std::string& name : pages) {
            PlayEngine::ShowPage(name.c_str(), true, true, 2, false);
            Frame(gui, 0);
            gui.RenderFrame();
            for (int bit = 0; bit < 32; ++bit)
                Frame(gui, 1u << bit);
            gui.RenderFrame();
        }
        gui.FindDrawObject("PopupMessage");
    }
    PlayEngine::Reset();
    GUI_Bitmaps().assets.DeleteAll();
    GUI_Fonts().assets.DeleteAll();
    GUI_Scenes().assets.DeleteAll();
    FuzzSampleSet_Replace(file, nullptr, 0);
    return 0;
}
