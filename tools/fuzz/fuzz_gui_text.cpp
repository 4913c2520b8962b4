// GUI text as string banks and GUI files hand it to the printer: markup
// (colour codes, button tokens, breaks) expanded, laid out in boxes with and
// without a line maximum, printed with a typewriter limit and wrapped in
// place. The first two bytes choose the limit and the box; the rest is the text.
#include "gameapi/framework/FrameworkText.h"
#include "gameapi/gui/DrawnTextTestSupport_test.h"
#include "gameapi/gui/GUITestFont_test.h"
#include "gameapi/gui/GUITextPrint.h"
#include "ry2api/rycore/ryqfnt.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    static gui::test::TestFont main(16.0f), button(16.0f);
    // The glyphs really drawn, into batches of its own emptied after each input.
    static gui::test::DrawnText* drawn = [] {
        auto* d = new gui::test::DrawnText;
        d->Watch(main);
        d->Watch(button);
        return d;
    }();
    const GUITextState saved = GUIText_State();
    GUIText_State() = GUITextState_Initial();
    GUIText_State().mainFont = &main.font;
    GUIText_State().buttonFont = &button.font;

    const int32_t limit = int32_t(data[0] % 40) - 1;
    const int32_t lines = int32_t(data[1] & 31) - 4;
    const float width = float(data[1] >> 5) * 0.2f;
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    text = text.c_str(); // up to the first zero byte

    GUITextBoxMetrics metrics{};
    GUIText_PrintBoxEx(text.c_str(), 0, 0, 0, 1, 1, 1, data[0] & 0xF, 255, 255, 255, width, lines, &metrics, true,
                       128, limit, '_', (data[0] & 0x40) != 0);
    GUIText_PrintBoxEx(text.c_str(), 0, 0, 0, 0.5f, 2, 1, data[0] >> 4, 10, 20, 30, width, lines, nullptr, false, 200,
                       limit, 0, false);
    GUIText_PrintEx(text.c_str(), 0, 0, 0, 1, 1, 1, 0, 1, 2, 3, 128, limit, '.');
    std::vector<char> wrapped(text.begin(), text.end());
    wrapped.push_back(0);
    GUIText_WrapLines(wrapped.data(), width);
    for (size_t at = 0; at < text.size(); at += 7) {
        GUIText_FindBreakNear(text.c_str(), int32_t(at));
        GUIText_FindBreakAfter(text.c_str(), int32_t(at));
    }
    drawn->Runs();
    drawn->Reset();
    GUIText_State() = saved;
    return 0;
}
