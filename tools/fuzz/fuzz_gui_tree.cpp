// GUI tree files as the GUI's parser reads them: the input is both the file
// loaded and the file it may include; each object read is then copied, drawn
// and its keyframes applied, a clip or page shown and its timeline run, and
// whatever no list took is deleted.
#include "tools/fuzz/FuzzDataRoot.h"
#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIDrawObject.h"
#include "gameapi/gui/GUIKeyframes.h"
#include "gameapi/gui/GUIParser.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/rycore/rymaths.h"

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    const std::string& root = FuzzDataRoot("/tmp/fuzz_gui_XXXXXX");
    mkdir((root + "/gui").c_str(), 0700);
    FuzzDataRootWrite(root + "/gui/fuzz.gix", data, size);
    FuzzDataRootWrite(root + "/gui/part.gil", data, size);

    GUIParser parser;
    parser.root.name = GUITypeTable_Intern("gui");
    parser.minimumVersion = 11.0f;
    parser.Load("gui\\fuzz.gix");
    for (ParseNode* n = parser.root.children.First(); n; n = CSListHeader<ParseNode>::Next(n)) {
        auto* object = dynamic_cast<GUIDrawObject*>(n->object);
        if (!object || object->parent)
            continue;
        if (ISerialise* copy = GUIParser::Copy(object)) {
            auto* drawn = static_cast<GUIDrawObject*>(copy);
            drawn->Render(RyMtxIdentity, 0xFFFFFFFFu);
            drawn->SetFrame(12.5f);
            GUIKeyframes_UpdateTree(drawn);
            if (dynamic_cast<GUIClip*>(drawn)) {
                PlayEngine::SetDisplay(drawn, true, 2, false);
                gGUIFrameDelta = 1.0f / 30;
                for (int frame = 0; frame < 40; ++frame) {
                    PlayEngine::frameworkTime += gGUIFrameDelta;
                    PlayEngine::UpdateTime();
                    PlayEngine::DeliverDelayed(PlayEngine::frameworkTime, gGUIFrameDelta);
                }
                EventGoToFrameData frame(7.0f);
                PlayEngine::PostEventToTree(drawn, kGUIEventGoToFrame, &frame, 0.0f, false);
                for (uint32_t code = kGUIEventInputFirst; code <= kGUIEventInputLast; ++code)
                    PlayEngine::PostEventToTree(drawn, code, nullptr, 0.0f, false);
                PlayEngine::ClearDisplay(-1);
            }
            delete copy;
        }
    }
    parser.DeleteUnclaimedObjects();
    PlayEngine::Reset();

    // The same bytes as a project file, its library, and merged into a new collection.
    FuzzDataRootWrite(root + "/Library.gil", data, size);
    {
        GameGUIThing gui;
        gui.LoadGUIFile("gui\\fuzz.gix", false, true);
        delete gui.LoadGUIFile("gui\\fuzz.gix", true, false);
        if (GUIPage* page = PlayEngine::collections.empty() ? nullptr
                                                             : dynamic_cast<GUIPage*>(PlayEngine::collections[0]->pages.First())) {
            PlayEngine::ShowPage(page->Name(), true, false, 2, false);
            for (int frame = 0; frame < 10; ++frame) {
                gui.UpdateFrame(1.0f / 30);
                gui.RenderFrame();
            }
        }
        gui.FindDrawObject("PopupMessage");
    }
    PlayEngine::Reset();
    // Panels holding bitmaps are gone; the inputs' assets go with them.
    GUI_Bitmaps().assets.DeleteAll();
    GUI_Fonts().assets.DeleteAll();
    GUI_Scenes().assets.DeleteAll();
    return 0;
}
