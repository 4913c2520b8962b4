#pragma once

// The text object of the GUI tree: its own text (display text or a
// string-bank id), the banks' answer for it, its font and its box.

#include "gameapi/gui/GUIDrawObject.h"

namespace GameGUI {

class GUIFont;

class GUIText : public GUIDrawObject {
public:
    explicit GUIText(const char* name = nullptr);
    GUIText(const GUIText& other);
    ~GUIText() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    void Draw(const float* worldMatrix, uint32_t& colour) override;
    // Holds one use of the font, giving back the old one's.
    void SetFont(GUIFont* font);
    // What is drawn: the looked-up text unless the banks lack it, else the own text.
    const char* DisplayText() const;

    GUIString* text = nullptr;
    const char* lookedUp = nullptr;
    GUIFont* font = nullptr;
    uint8_t smartText = 1;
    float smartTextMaxWidth = 0.5f;
    int32_t smartTextMaxLines = 1;
};

} // namespace GameGUI

using GameGUI::GUIText;

// Copies the button fonts' glyph widths into every GUI font (the font's load
// brings the button fonts in).
void GUIText_LoadButtonFont(GameGUI::GUIFont* font);

// Stores a copy of the text (cleared for null) and resolves it in the banks.
void GUIText_SetKey(GUIText* object, const char* key);
// The looked-up text again from the own text (null without one).
void GUIText_Resolve(GUIText* object);
// The GUI default font asset, else the first font of the font list.
GameGUI::GUIFont* GUIText_FallbackFont();
