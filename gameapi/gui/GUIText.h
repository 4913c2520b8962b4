#pragma once

// A text object: its string-bank key and the text the key resolves to.

#include "gameapi/gui/GUIDrawObject.h"

#include <string>

namespace GameGUI {

class GUIText : public GUIDrawObject {
public:
    explicit GUIText(const char* name = nullptr);
    GUIText(const GUIText& other);
    void CopyFrom(const ISerialise& other) override;

    std::string key;
    const char* entry = nullptr;
};

} // namespace GameGUI

using GameGUI::GUIText;

namespace GameGUI {
class GUIFont;
}
// Copies the button font's glyph widths (for pad 0's device) into the font.
void GUIText_LoadButtonFont(GameGUI::GUIFont* font);

// Stores a copy of the key (cleared for null) and resolves it.
void GUIText_SetKey(GUIText* object, const char* key);
