// Row conversion throughput for the common formats and filtered rescaling
// of a 1024 × 1024 picture per kernel.

#include "platform/media/images/CImageBuffer.h"
#include "platform/media/images/CImageFilter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr uint32_t kRow = 4096;

void BM_ReadRow(benchmark::State& state)
{
    const uint32_t format = uint32_t(state.range(0));
    // Sixteen bytes a pixel is more than any listed format needs; RGBA16F, the widest, takes
    // eight. One buffer size therefore serves every format.
    std::vector<uint8_t> row(size_t(kRow) * 16, 0x5A);
    std::vector<uint32_t> argb(kRow);
    for (auto _ : state) {
        CImageBuffer::ReadPixels(row.data(), format, kRow, argb.data());
        benchmark::DoNotOptimize(argb.data());
    }
    // Counts the 32-bit side, 16,384 bytes a row whatever the format, so the figures compare as
    // pixels per second. A 16-bit format is not credited with only half the bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * kRow * 4);
}
BENCHMARK(BM_ReadRow)->Arg(kPixelFormatA1R5G5B5)->Arg(kPixelFormatR5G6B5)->Arg(kPixelFormatRGB24)
    ->Arg(kPixelFormatARGB32)->Arg(kPixelFormatXRGB32)->Arg(kPixelFormatRGBA32)->Arg(kPixelFormatRGBA16F);

// The reverse of BM_ReadRow, with the same buffer sizes and byte count, so the two directions can
// be compared format by format.
void BM_WriteRow(benchmark::State& state)
{
    const uint32_t format = uint32_t(state.range(0));
    std::vector<uint8_t> row(size_t(kRow) * 16);
    std::vector<uint32_t> argb(kRow, 0x80336699);
    for (auto _ : state) {
        CImageBuffer::WritePixels(row.data(), format, kRow, argb.data());
        benchmark::DoNotOptimize(row.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kRow * 4);
}
BENCHMARK(BM_WriteRow)->Arg(kPixelFormatA1R5G5B5)->Arg(kPixelFormatR5G6B5)->Arg(kPixelFormatRGB24)
    ->Arg(kPixelFormatARGB32)->Arg(kPixelFormatXRGB32)->Arg(kPixelFormatRGBA32)->Arg(kPixelFormatRGBA16F);

void BM_Rescale1024(benchmark::State& state)
{
    const uint32_t kind = uint32_t(state.range(0));
    std::vector<uint32_t> source(1024 * 1024);
    // The product is cut to 32 bits, so neighbouring pixels differ widely: pixel 1 is 2654435761
    // and pixel 2 wraps to 1013904226. The picture has no flat areas and is the same on every run.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint32_t(i * 2654435761u);
    std::vector<uint32_t> destination(700 * 700);
    // The fourth argument is the row length in bytes: 1024 × 4 = 4096 here and 700 × 4 = 2800
    // below. It must change together with the width.
    CImageBuffer from(1024, 1024, kPixelFormatARGB32, 4096, source.data());
    CImageBuffer to(700, 700, kPixelFormatARGB32, 2800, destination.data());
    CImageFilter filter;
    for (auto _ : state) {
        filter.Resample(kind, from, CGRectMake(0, 0, 1024, 1024), to, CGRectMake(0, 0, 700, 700));
        benchmark::DoNotOptimize(destination.data());
    }
}
BENCHMARK(BM_Rescale1024)
    ->Arg(kImageFilterHermite)->Arg(kImageFilterBox)->Arg(kImageFilterTriangle)->Arg(kImageFilterBell)
    ->Arg(kImageFilterBSpline)->Arg(kImageFilterLanczos3)->Arg(kImageFilterMitchell)
    ->Unit(benchmark::kMillisecond);

} // namespace

// ---- Carbon events: one handler object's dispatch beside SDL's own queue

#include "platform/media/ui/CCarbonEventHandler.h"

#include <SDL2/SDL.h>

namespace {

// Counts the events that really arrive. The benchmark reports this count as its items, so an event
// that missed the handler would lower the rate.
class CountingHandler : public CCarbonEventHandler {
public:
    UInt64 count = 0;
    OSStatus HandleMouseMoved(CCarbonEvent&) override
    {
        ++count;
        return noErr;
    }
};

void BM_CarbonEventDispatch(benchmark::State& state)
{
    // Only the address matters here: it stands in for an object that owns an event target.
    static int object;
    EventTargetRef target = host::events::HIObjectGetEventTarget(reinterpret_cast<HIObjectRef>(&object));
    CountingHandler handler;
    handler.AddEventType(host::events::kEventClassMouse, host::events::kEventMouseMoved);
    handler.InstallHandler(target);
    // Built once and sent again each time, so the loop measures dispatch without the cost of
    // making an event.
    CCarbonEvent event(host::events::kEventClassMouse, host::events::kEventMouseMoved);
    event.SetHIPoint(host::events::kEventParamMouseLocation, HIPoint{10, 20});
    for (auto _ : state)
        benchmark::DoNotOptimize(event.SendTo(target));
    state.SetItemsProcessed(int64_t(handler.count));
    // The library may call this function several times to settle the iteration count, and each
    // call uses the same static address, so its target is given up at the end.
    host::events::DisposeObjectEventTarget(&object);
}
BENCHMARK(BM_CarbonEventDispatch);

// The anchor: the same number of events pushed into SDL's queue and polled.
void BM_SDLPushAndPoll(benchmark::State& state)
{
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    SDL_Event moved{};
    moved.type = SDL_MOUSEMOTION;
    moved.motion.x = 10;
    moved.motion.y = 20;
    int64_t polled = 0;
    for (auto _ : state) {
        SDL_PushEvent(&moved);
        // Draining the queue in each iteration keeps it from filling up. Whatever else SDL has
        // queued is polled and counted too.
        SDL_Event out;
        while (SDL_PollEvent(&out))
            ++polled;
    }
    state.SetItemsProcessed(polled);
}
BENCHMARK(BM_SDLPushAndPoll);

} // namespace

// Building and laying out a window of 200 framework controls (check boxes
// with their bindings, in a window whose root lays them out), beside the same
// toolkit widgets made and placed directly.

#include "host/ui/Toolkit.h"
#include "platform/media/ui/CCheckBox.h"
#include "platform/media/ui/CMacWindow.h"

#include <gtk/gtk.h>

namespace {

constexpr int kControls = 200;

void BM_FrameworkWindowOf200Controls(benchmark::State& state)
{
    if (!host::ui::EnsureDisplay() || !host::ui::InitToolkit()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        // Lives on the stack inside the loop, so each iteration also pays for taking the window
        // down.
        CMacWindow window(host::ui::kDocumentWindowClass, 0, CRect(0, 0, 800, 1000));
        for (int i = 0; i < kControls; ++i) {
            // Four columns 190 apart and rows 20 apart. Box 5 is in column 1, row 1, with its
            // corner at (200, 25) and its far corner at (380, 43), which is 180 by 18 like the
            // plain widgets.
            auto* box = new CCheckBox(window.GetWindowRef(), CRect(SInt16(10 + (i % 4) * 190), SInt16(5 + (i / 4) * 20),
                                                                    SInt16(190 + (i % 4) * 190), SInt16(23 + (i / 4) * 20)),
                                      "Option", 0);
            // Set before the root's Layout call below, which is what the stretch is there to
            // respond to.
            box->SetLayout(0, kLayoutStretchHorizontal, CRect());
        }
        // The 40 corresponds to the plain version's second size request, which widens its boxes
        // from 180 to 220.
        window.GetRootControl()->Layout(CRect(0, 0, 40, 0));
        host::ui::PumpToolkit();
    }
    state.SetItemsProcessed(state.iterations() * kControls);
}
BENCHMARK(BM_FrameworkWindowOf200Controls)->Unit(benchmark::kMillisecond);

void BM_ToolkitWindowOf200Widgets(benchmark::State& state)
{
    if (!host::ui::EnsureDisplay() || !host::ui::InitToolkit()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GtkWidget* fixed = gtk_fixed_new();
        gtk_container_add(GTK_CONTAINER(window), fixed);
        std::vector<GtkWidget*> boxes;
        for (int i = 0; i < kControls; ++i) {
            GtkWidget* box = gtk_check_button_new_with_label("Option");
            gtk_widget_set_size_request(box, 180, 18);
            gtk_fixed_put(GTK_FIXED(fixed), box, 10 + (i % 4) * 190, 5 + (i / 4) * 20);
            boxes.push_back(box);
        }
        // A separate pass after all the boxes are placed, so the widgets are sized twice, as in a
        // window that is built and then laid out.
        for (GtkWidget* box : boxes)
            gtk_widget_set_size_request(box, 220, 18);
        // Shows the container and the boxes in it, but not the top-level window itself.
        gtk_widget_show_all(fixed);
        host::ui::PumpToolkit();
        // Destroying the window destroys its children too, so the pointers in boxes need no
        // release of their own.
        gtk_widget_destroy(window);
    }
    state.SetItemsProcessed(state.iterations() * kControls);
}
BENCHMARK(BM_ToolkitWindowOf200Widgets)->Unit(benchmark::kMillisecond);

} // namespace
