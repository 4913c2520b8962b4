#pragma once

// What the builder's HUD prints, read back from the real text printer
// (PrintedText): each run with its text, place, scale and alpha. With no pad
// names loaded a button token prints as "()" (or "<?>" for a word the pads do
// not know); the printer's token names are kept as it expands them and put
// back in order, so a run reads "[[cross]]" where the builder asked for it.
// Line() and Box() give the run the printer makes of a text printed alone,
// for comparing a place with the one a caller should have asked for; Place()
// gives back the screen place and scale a line print was asked for.

#include "game/builder/BuilderHud.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include "gameapi/framework/FrameworkText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace buildertest {

struct Printed {
    std::string text;
    float x, y, scale;
    uint8_t alpha;
    uint32_t colour; // red in the low byte, as the printer keeps it
};

class BuilderPrints {
public:
    BuilderPrints() : outer_(sCurrent)
    {
        GUIText_State().tokenHook = Token;
        sCurrent = this;
    }
    ~BuilderPrints() { sCurrent = outer_; }
    BuilderPrints(const BuilderPrints&) = delete;
    BuilderPrints& operator=(const BuilderPrints&) = delete;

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
            out.push_back({shown, run.x, run.y, run.scale, run.Alpha(), run.colour});
        }
        return out;
    }
    void Clear()
    {
        text_.runs().clear();
        tokens_.clear();
    }

    // The first run of a text printed alone as a line, and as a box.
    static Printed Line(const char* text, float x, float y, float scale)
    {
        BuilderPrints alone;
        Builder_Print(text, x, y, scale, 255, 255, 255, 128);
        const std::vector<Printed> all = alone.All();
        return all.empty() ? Printed{} : all[0];
    }
    static Printed Box(const char* text, float x, float y, float scale, uint32_t justify, float width = 0.5f,
                       int32_t lines = 1)
    {
        BuilderPrints alone;
        const float s[3] = {scale, scale, scale};
        Builder_PrintBox(text, x, y, s, justify, 255, 255, 255, width, lines, 128);
        const std::vector<Printed> all = alone.All();
        return all.empty() ? Printed{} : all[0];
    }

    // Where a run printed as a line was asked for on the screen, and at what
    // scale: its text printed alone at the origin and one unit off it gives
    // the printer's offset and units in this view.
    struct Given {
        float x, y, scale;
    };
    static Given Place(const Printed& run)
    {
        const float unit = Line("A", 0.0f, 0.0f, 1.0f).scale;
        const float scale = unit != 0.0f ? run.scale / unit : 0.0f;
        const Printed origin = Line(run.text.c_str(), 0.0f, 0.0f, scale);
        const Printed off = Line(run.text.c_str(), 1.0f, 1.0f, scale);
        const float ux = off.x - origin.x, uy = off.y - origin.y;
        return {ux != 0.0f ? (run.x - origin.x) / ux : 0.0f, uy != 0.0f ? (run.y - origin.y) / uy : 0.0f, scale};
    }

private:
    static void Token(char* name) { sCurrent->tokens_.push_back(name); }

    static inline BuilderPrints* sCurrent = nullptr;
    mutable game::test::PrintedText text_; // its runs are read only
    std::vector<std::string> tokens_;
    BuilderPrints* outer_;
};

} // namespace buildertest
