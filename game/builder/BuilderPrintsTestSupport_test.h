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

class BuilderPrints : public game::test::TokenPrints {
public:
    std::vector<Printed> All() const
    {
        std::vector<Printed> out;
        ForEachRun([&](const game::test::PrintedText::Run& run, const std::string& shown) {
            out.push_back({shown, run.x, run.y, run.scale, run.Alpha(), run.colour});
        });
        return out;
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
};

} // namespace buildertest
