#pragma once

// What the panels print, read back from the real text printer (PrintedText):
// each run with its text, place, scale and colour. With no pad names loaded a
// button token prints as "()" (or "<?>" for a word the pads do not know); the
// printer's token names are kept as it expands them and put back in order, so
// a run reads "[[accept]]" where the panel asked for it. Place() and
// PlaceBox() give back the screen place and scale a run was asked for, by
// printing its text alone at the origin and one unit off it with the same
// alignment: a run printed with other flags than those named comes back off.

#include "game/front-end/PrintedTextTestSupport_test.h"
#include "gameapi/framework/FrameworkText.h"
#include "gameapi/gui/GUITextPrint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hudtest {

struct Printed {
    std::string text;
    float x, y, scale; // scale: the vertical one
    uint8_t r, g, b, a;
    float horizontal; // the horizontal scale
};

class PanelPrints {
public:
    PanelPrints() : outer_(sCurrent)
    {
        GUIText_State().halveColour = 0; // the colours come back as the caller gave them
        GUIText_State().tokenHook = Token;
        sCurrent = this;
    }
    ~PanelPrints() { sCurrent = outer_; }
    PanelPrints(const PanelPrints&) = delete;
    PanelPrints& operator=(const PanelPrints&) = delete;

    std::vector<Printed> All() const
    {
        std::vector<Printed> out;
        size_t token = 0;
        for (const auto& run : text_.runs()) {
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
            out.push_back(
                {shown, run.x, run.y, run.scale, run.Red(), run.Green(), run.Blue(), run.Alpha(), run.horizontal});
        }
        return out;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const Printed& p : All())
            out.push_back(p.text);
        return out;
    }
    // Every run's text in order, as one string.
    std::string Joined() const
    {
        std::string out;
        for (const Printed& p : All())
            out += p.text;
        return out;
    }
    void Clear()
    {
        text_.runs().clear();
        tokens_.clear();
    }
    RyQFnt* Main() { return text_.Main(); }

    struct Given {
        float x, y, scale, horizontal;
    };
    // Where a run printed as one line with the alignment flags was asked for.
    static Given Place(const Printed& run, uint32_t flags) { return Placed(run, flags, false, 0.0f); }
    // Where a run printed as a one-line box of the width was asked for.
    static Given PlaceBox(const Printed& run, uint32_t flags, float width) { return Placed(run, flags, true, width); }
    // Every run so far, each with the place and scales it was asked for (as Place or PlaceBox).
    std::vector<Printed> Asked(uint32_t flags, bool box = false, float width = 0.0f) const
    {
        std::vector<Printed> out = All();
        for (Printed& p : out) {
            const Given g = Placed(p, flags, box, width);
            p.x = g.x, p.y = g.y, p.scale = g.scale, p.horizontal = g.horizontal;
        }
        return out;
    }

private:
    static Printed Alone(const std::string& text, float x, float y, float scale, uint32_t flags, bool box, float width,
                         float horizontal = 0.0f)
    {
        PanelPrints alone;
        const float hs = horizontal != 0.0f ? horizontal : scale;
        if (box)
            GUIText_PrintBox(text.c_str(), x, y, 1.0f, hs, scale, scale, flags, 255, 255, 255, width, 1, nullptr, false,
                             128, false);
        else
            GUIText_PrintAlpha(text.c_str(), x, y, 1.0f, hs, scale, scale, flags, 255, 255, 255, 128);
        const std::vector<Printed> all = alone.All();
        return all.empty() ? Printed{} : all[0];
    }
    static Given Placed(const Printed& run, uint32_t flags, bool box, float width)
    {
        const Printed unit = Alone("A", 0.0f, 0.0f, 1.0f, flags, box, width);
        const float scale = unit.scale != 0.0f ? run.scale / unit.scale : 0.0f;
        const float horizontal = unit.horizontal != 0.0f ? run.horizontal / unit.horizontal : 0.0f;
        const Printed origin = Alone(run.text, 0.0f, 0.0f, scale, flags, box, width, horizontal);
        const Printed off = Alone(run.text, 1.0f, 1.0f, scale, flags, box, width, horizontal);
        const float ux = off.x - origin.x, uy = off.y - origin.y;
        return {ux != 0.0f ? (run.x - origin.x) / ux : 0.0f, uy != 0.0f ? (run.y - origin.y) / uy : 0.0f, scale,
                horizontal};
    }
    static void Token(char* name) { sCurrent->tokens_.push_back(name); }

    static inline PanelPrints* sCurrent = nullptr;
    mutable game::test::PrintedText text_; // its runs are read only
    std::vector<std::string> tokens_;
    PanelPrints* outer_;
};

} // namespace hudtest
