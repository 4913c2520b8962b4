// The GUI text printer laying out 200-character texts with colour codes and
// button tokens in a box, measuring only, beside the quick font's own
// measure of the same texts.
#include "gameapi/framework/FrameworkText.h"
#include "gameapi/gui/GUITestFont_test.h"
#include "gameapi/gui/GUITextPrint.h"
#include "ry2api/ry3d/ryqfonttext.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Words, colour codes and button tokens, cut at 200 characters.
std::vector<std::string> Texts()
{
    // One round of the ten pieces is 84 characters, so a 200-character text holds two rounds and
    // the first 32 characters of a third.
    static const char* const kPieces[] = {"Press ", "[[accept]]", " to ", "~1continue~~", " or ",
                                          "[[back]]",   " to leave the ", "~3menu~~", ". ", "Saving 12.5 ... "};
    std::vector<std::string> texts;
    for (int t = 0; t < 64; ++t) {
        std::string text;
        // Starting at piece t shifts the text by one piece each time. With ten pieces the texts
        // repeat after ten, so text 10 equals text 0.
        for (int i = t; text.size() < 200; ++i)
            text += kPieces[i % 10];
        // The cut counts bytes and ignores tokens: text 1 ends in the bare "[[" of "[[back]]".
        texts.push_back(text.substr(0, 200));
    }
    return texts;
}

struct TextState {
    gui::test::TestFont main{16.0f};
    gui::test::TestFont button{16.0f};
    // Member initialisers run before the constructor body, so this copies the global state before
    // it is overwritten. The destructor body puts it back while both fonts still exist, so the
    // global is not left pointing at a dead font of this struct.
    GUITextState saved = GUIText_State();
    TextState()
    {
        GUIText_State() = GUITextState_Initial();
        GUIText_State().mainFont = &main.font;
        GUIText_State().buttonFont = &button.font;
    }
    ~TextState() { GUIText_State() = saved; }
};

void BM_GUIText_PrintBoxMeasureOnly(benchmark::State& state)
{
    TextState text;
    const std::vector<std::string> texts = Texts();
    GUITextBoxMetrics metrics{};
    size_t i = 0;
    for (auto _ : state) {
        const std::string& t = texts[i++ % texts.size()];
        GUIText_PrintBoxEx(t.c_str(), 0, 0, 0, 0.001f, 0.001f, 1, 0, 255, 255, 255, 0.5f, 8, &metrics, true, 128,
                           -1, 0, false);
        benchmark::DoNotOptimize(metrics);
    }
    // One item is one whole text, so the rate reads as texts per second.
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_GUIText_PrintBoxMeasureOnly);

void BM_RyQFontTextWidthUtf8(benchmark::State& state)
{
    TextState text;
    const std::vector<std::string> texts = Texts();
    size_t i = 0;
    for (auto _ : state) {
        const std::string& t = texts[i++ % texts.size()];
        benchmark::DoNotOptimize(RyQFontTextWidthUtf8(&text.main.font, t.c_str()));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RyQFontTextWidthUtf8);

} // namespace
