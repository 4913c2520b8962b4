#pragma once

// What the game prints, read back from the real text printer: a quick font in
// memory stands for the main font (and a second one for a level's own font),
// and every glyph run the printer hands to the font is kept with its text,
// colour, place, scale and font. Everything it changes comes back when it goes.

#include "gameapi/framework/FrameworkText.h"
#include "gameapi/gui/GUITestFont_test.h"
#include "gameapi/gui/MenuText.h"
#include "ry2api/ry3d/ryqfonttext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game::test {

class PrintedText {
public:
    struct Run {
        std::string text;
        uint32_t colour; // red in the low byte, alpha in the high one
        float x, y, scale;
        const RyQFnt* font;
        uint8_t Red() const { return uint8_t(colour); }
        uint8_t Green() const { return uint8_t(colour >> 8); }
        uint8_t Blue() const { return uint8_t(colour >> 16); }
        uint8_t Alpha() const { return uint8_t(colour >> 24); }
    };

    PrintedText() : savedText_(GUIText_State()), savedQFnt_(ryQFntState), savedMenuText_(gMenuText), outer_(sCurrent)
    {
        GUIText_State() = GUITextState_Initial();
        GUIText_State().mainFont = &main_.font;
        GUIText_State().drawGlyphs = Record;
        ryQFntState.xUnit = 0.01f;
        ryQFntState.yUnit = 0.01f;
        gMenuText.counting = gMenuText.hideText = 0;
        sCurrent = this;
    }
    ~PrintedText()
    {
        GUIText_State() = savedText_;
        ryQFntState = savedQFnt_;
        gMenuText = savedMenuText_;
        sCurrent = outer_;
    }
    PrintedText(const PrintedText&) = delete;
    PrintedText& operator=(const PrintedText&) = delete;

    RyQFnt* Main() { return &main_.font; }
    // A second font, for a level's own font.
    RyQFnt* Second() { return &second_.font; }
    std::vector<Run>& runs() { return runs_; }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const Run& r : runs_)
            out.push_back(r.text);
        return out;
    }

private:
    static void Record(RyQFnt* font, const uint16_t* glyphs)
    {
        const gui::test::TestFont& f = font == &sCurrent->second_.font ? sCurrent->second_ : sCurrent->main_;
        std::string text;
        for (const uint16_t* g = glyphs; *g; ++g) {
            const auto it = f.back.find(*g);
            text += it != f.back.end() && it->second < 128 ? char(it->second) : '?';
        }
        const RyQFntTextState& t = *font->textState;
        sCurrent->runs_.push_back({text, t.colour, t.x, t.y, t.scale, font});
    }

    static inline PrintedText* sCurrent = nullptr;
    gui::test::TestFont main_{16.0f};
    gui::test::TestFont second_{16.0f};
    std::vector<Run> runs_;
    GUITextState savedText_;
    RyQFntState savedQFnt_;
    MenuTextSettings savedMenuText_;
    PrintedText* outer_;
};

} // namespace game::test
