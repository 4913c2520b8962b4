#pragma once

// What the game prints, read back from what the real text printer drew: a
// quick font in memory stands for the main font (and a second one for a
// level's own font), and every glyph run the quick font drew comes back with
// its text, colour, place, scale and font. Everything it changes comes back
// when it goes.

#include "gameapi/framework/FrameworkText.h"
#include "gameapi/gui/DrawnTextTestSupport_test.h"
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
        float horizontal = 0.0f; // the font's horizontal factor, over the aspect
        uint8_t Red() const { return uint8_t(colour); }
        uint8_t Green() const { return uint8_t(colour >> 8); }
        uint8_t Blue() const { return uint8_t(colour >> 16); }
        uint8_t Alpha() const { return uint8_t(colour >> 24); }
    };

    PrintedText() : savedText_(GUIText_State()), savedQFnt_(ryQFntState), savedMenuText_(gMenuText)
    {
        drawn_.Watch(main_);
        drawn_.Watch(second_);
        GUIText_State() = GUITextState_Initial();
        GUIText_State().mainFont = &main_.font;
        ryQFntState.xUnit = 0.01f;
        ryQFntState.yUnit = 0.01f;
        gMenuText.counting = gMenuText.hideText = 0;
    }
    ~PrintedText()
    {
        GUIText_State() = savedText_;
        ryQFntState = savedQFnt_;
        gMenuText = savedMenuText_;
    }
    PrintedText(const PrintedText&) = delete;
    PrintedText& operator=(const PrintedText&) = delete;

    RyQFnt* Main() { return &main_.font; }
    // A second font, for a level's own font.
    RyQFnt* Second() { return &second_.font; }
    // The runs drawn so far; a caller may erase them.
    std::vector<Run>& runs()
    {
        Collect();
        return runs_;
    }
    std::vector<std::string> Texts() const
    {
        Collect();
        std::vector<std::string> out;
        for (const Run& r : runs_)
            out.push_back(r.text);
        return out;
    }

private:
    // Moves the runs drawn since the last call over, in the printer's 8-bit form.
    void Collect() const
    {
        std::vector<gui::test::DrawnText::Run>& drawn = drawn_.Runs();
        for (const gui::test::DrawnText::Run& r : drawn) {
            std::string text;
            for (uint16_t code : r.codes)
                text += code < 128 ? char(code) : '?';
            runs_.push_back({text, r.colour, r.x, r.y, r.scale, r.font, r.horizontal});
        }
        drawn.clear();
    }

    gui::test::TestFont main_{16.0f};
    gui::test::TestFont second_{16.0f};
    mutable gui::test::DrawnText drawn_;
    mutable std::vector<Run> runs_;
    GUITextState savedText_;
    RyQFntState savedQFnt_;
    MenuTextSettings savedMenuText_;
};

// Printed text with the printer's token names put back: with no pad names
// loaded a button token prints as "()" (or "<?>" for a word the pads do not
// know); the names are kept as the printer expands them and put back in order,
// so a run reads "[[accept]]" where the caller asked for it. One is current at
// a time; a nested one takes the tokens until it goes.
class TokenPrints {
public:
    TokenPrints() : outer_(sCurrent)
    {
        GUIText_State().tokenHook = Token;
        sCurrent = this;
    }
    ~TokenPrints() { sCurrent = outer_; }
    TokenPrints(const TokenPrints&) = delete;
    TokenPrints& operator=(const TokenPrints&) = delete;

    // Each run with its text as shown, tokens named, in order.
    template <class Visit> void ForEachRun(Visit visit) const
    {
        size_t token = 0;
        for (const PrintedText::Run& run : text_.runs()) {
            std::string shown;
            for (size_t i = 0; i < run.text.size();) {
                const bool button = run.text.compare(i, 2, "()") == 0;
                const bool unknown = run.text.compare(i, 3, "<?>") == 0;
                if ((button || unknown) && token < tokens_.size()) {
                    shown += "[[" + tokens_[token++] + "]]";
                    i += button ? 2 : 3;
                } else {
                    shown += run.text[i++];
                }
            }
            visit(run, shown);
        }
    }
    void Clear()
    {
        text_.runs().clear();
        tokens_.clear();
    }
    RyQFnt* Main() { return text_.Main(); }

private:
    static void Token(char* name) { sCurrent->tokens_.push_back(name); }

    static inline TokenPrints* sCurrent = nullptr;
    mutable PrintedText text_; // its runs are read only
    std::vector<std::string> tokens_;
    TokenPrints* outer_;
};

} // namespace game::test
