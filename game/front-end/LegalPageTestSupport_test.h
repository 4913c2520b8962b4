#pragma once

// The legal page as the game's GUI loads it: gui\legal.gix written into a
// file root, read by the program's GUI thing (one is made for the test when
// the program has none), and shown by the page engine.

#include "game/front-end/GameGui.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "sample/writers/GUIBlockWriter.h"

#include <string>

namespace game::test {

// The legal collection, holding the "Legal" page the legal screen starts.
inline void WriteLegalPages(ry::test::FileLayerRoot& root)
{
    const std::string page = GUIBlock("page", {{"Name", "Legal"}}, "");
    root.Write("gui\\legal.gix",
               GUIProjectFile("begin\nPageCollections\n" +
                              GUIBlock("collection", {{"Name", "legal"}}, "begin\nPages\n" + page + "end\n") + "end\n"));
}

class LegalPageGui {
public:
    explicit LegalPageGui(ry::test::FileLayerRoot& root)
    {
        WriteLegalPages(root);
        if (!GameGUIThing::Instance()) {
            PlayEngine::Reset();
            own_ = new GameGUIThing;
        }
    }
    ~LegalPageGui()
    {
        if (!own_)
            return;
        delete own_;
        PlayEngine::Reset();
    }
    LegalPageGui(const LegalPageGui&) = delete;
    LegalPageGui& operator=(const LegalPageGui&) = delete;

    // The "Legal" page is the one its slot shows.
    static bool Shown()
    {
        const GUIPage* page = PlayEngine::FindPage("Legal");
        if (!page)
            return false;
        for (const GUIDrawObject* shown : PlayEngine::roots)
            if (shown == page)
                return true;
        return false;
    }

private:
    GameGUIThing* own_ = nullptr;
};

} // namespace game::test
