#pragma once

// What the panels print, read back from the real text printer (PrintedText):
// each run with its text, place, scales and colour (kept whole, as the caller
// gave it). With no pad names loaded a button token prints as "()" (or "<?>"
// for a word the pads do not know); the printer's token names are kept as it
// expands them and put back in order, so a run reads "[[accept]]" where the
// panel asked for it. Boxes() joins the lines a box print wrapped into again.
// Place(), PlaceBox() and Asked() give back the screen place and scales a
// print was asked for, by printing its text alone at the origin and one unit
// off it the same way: a print made with other flags or another box width
// than those named comes back off its place. Read the runs (All, Boxes,
// Asked) before placing them: a placing print starts a fresh read-back.

#include "game/front-end/PrintedTextTestSupport_test.h"
#include "gameapi/framework/FrameworkText.h"
#include "gameapi/gui/GUITextPrint.h"

#include <cmath>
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

class PanelPrints : public game::test::TokenPrints {
public:
    PanelPrints()
    {
        GUIText_State().halveColour = 0; // the colours come back as the caller gave them
    }

    std::vector<Printed> All() const
    {
        std::vector<Printed> out;
        ForEachRun([&](const game::test::PrintedText::Run& run, const std::string& shown) {
            out.push_back(
                {shown, run.x, run.y, run.scale, run.Red(), run.Green(), run.Blue(), run.Alpha(), run.horizontal});
        });
        return out;
    }
    // The runs with the lines a box print wrapped its text into joined again (by a space, which the
    // wrap took): a run that follows one of the same colour, alpha and scales one line's step away (as
    // the printer steps a two-line box at that scale) is that box's next line.
    std::vector<Printed> Boxes() const
    {
        std::vector<Printed> out;
        float lastY = 0.0f;
        for (const Printed& p : All()) {
            if (!out.empty()) {
                Printed& box = out.back();
                const bool same = box.r == p.r && box.g == p.g && box.b == p.b && box.a == p.a &&
                                  std::fabs(box.scale - p.scale) <= 1e-4f * std::fabs(p.scale) &&
                                  std::fabs(box.horizontal - p.horizontal) <= 1e-4f * std::fabs(p.horizontal);
                const float step = same ? LineStep(p) : 0.0f;
                if (step != 0.0f && std::fabs(p.y - lastY - step) < 1e-3f * std::fabs(step)) {
                    box.text += " " + p.text;
                    lastY = p.y;
                    continue;
                }
            }
            out.push_back(p);
            lastY = p.y;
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
    struct Given {
        float x, y, scale, horizontal;
    };
    // Where a run printed as one line with the alignment flags was asked for.
    static Given Place(const Printed& run, uint32_t flags) { return Placed(run, flags, false, 0.0f, 0); }
    // Where a run printed as a box of the width and at most the lines (0: any) was asked for.
    static Given PlaceBox(const Printed& run, uint32_t flags, float width, int32_t lines = 1)
    {
        return Placed(run, flags, true, width, lines);
    }
    // Every print so far (for boxes, their lines joined), each with the place and scales it was asked
    // for (as Place or PlaceBox: a box of another width wraps or squeezes otherwise and comes back off).
    std::vector<Printed> Asked(uint32_t flags, bool box = false, float width = 0.0f, int32_t lines = 1) const
    {
        std::vector<Printed> out = box ? Boxes() : All();
        for (Printed& p : out) {
            const Given g = Placed(p, flags, box, width, lines);
            p.x = g.x, p.y = g.y, p.scale = g.scale, p.horizontal = g.horizontal;
        }
        return out;
    }

private:
    static Printed Alone(const std::string& text, float x, float y, float scale, uint32_t flags, bool box, float width,
                         int32_t lines, float horizontal = 0.0f)
    {
        PanelPrints alone;
        const float hs = horizontal != 0.0f ? horizontal : scale;
        if (box)
            GUIText_PrintBox(text.c_str(), x, y, 1.0f, hs, scale, scale, flags, 255, 255, 255, width, lines, nullptr,
                             false, 128, false);
        else
            GUIText_PrintAlpha(text.c_str(), x, y, 1.0f, hs, scale, scale, flags, 255, 255, 255, 128);
        const std::vector<Printed> all = alone.All();
        return all.empty() ? Printed{} : all[0];
    }
    static Given Placed(const Printed& run, uint32_t flags, bool box, float width, int32_t lines)
    {
        const Printed unit = Alone("A", 0.0f, 0.0f, 1.0f, flags, box, width, lines);
        const float scale = unit.scale != 0.0f ? run.scale / unit.scale : 0.0f;
        const float horizontal = unit.horizontal != 0.0f ? run.horizontal / unit.horizontal : 0.0f;
        const Printed origin = Alone(run.text, 0.0f, 0.0f, scale, flags, box, width, lines, horizontal);
        const Printed off = Alone(run.text, 1.0f, 1.0f, scale, flags, box, width, lines, horizontal);
        const float ux = off.x - origin.x, uy = off.y - origin.y;
        return {ux != 0.0f ? (run.x - origin.x) / ux : 0.0f, uy != 0.0f ? (run.y - origin.y) / uy : 0.0f, scale,
                horizontal};
    }
    // The step from one line of a box to the next at a run's scales, as the printer draws it.
    static float LineStep(const Printed& run)
    {
        const Printed unit = Alone("A", 0.0f, 0.0f, 1.0f, 0, true, 10.0f, 0);
        const float scale = unit.scale != 0.0f ? run.scale / unit.scale : 0.0f;
        const float horizontal = unit.horizontal != 0.0f ? run.horizontal / unit.horizontal : 0.0f;
        PanelPrints alone;
        GUIText_PrintBox("A\\nA", 0.0f, 0.0f, 1.0f, horizontal, scale, scale, 0, 255, 255, 255, 10.0f, 0, nullptr, false,
                         128, false);
        const std::vector<Printed> lines = alone.All();
        return lines.size() == 2 ? lines[1].y - lines[0].y : 0.0f;
    }
};

} // namespace hudtest
