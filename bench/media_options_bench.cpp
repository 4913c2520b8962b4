// Building, filling and laying out the options dialog with every panel, up to
// its first drawn frame, beside as many toolkit widgets made directly.

#include "host/display/Display.h"
#include "host/fs/SpecialFolders.h"
#include "host/ui/Controls.h"
#include "host/ui/Toolkit.h"
#include "platform/foundation/settings/Registry.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/options/CGameOptionsDialog.h"
#include "platform/shell/CKUBODovanBrenikGame.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

// A private home with its own settings store, the display manager over the
// system's displays, and the game's shell.
bool SetUpOnce()
{
    // `done` is set before the work and `ready` only after all of it, so a failed set-up is not
    // tried again: later calls return false at once and each benchmark skips itself.
    static bool done = false;
    static bool ready = false;
    if (done)
        return ready;
    done = true;
    // The process id in the name keeps two runs at the same time out of each other's folders.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("options_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(home / "config");
    // These three replace the user's values and must come before the settings store is opened,
    // whereas the video driver below is set only if the user has not chosen one.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The lambda captures nothing, as atexit takes a plain function pointer, so it builds the path
    // again from the process id. The error_code overload keeps a failed removal from throwing
    // during exit.
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                        ("options_bench_" + std::to_string(getpid())),
                                    error);
    });
    if (!host::ui::EnsureDisplay() || !host::ui::InitToolkit())
        return false;
    if (OpenRegistryFile("Options Bench:Registry.xml", host::fs::kUserDomain, host::fs::FourCC("asup")) != 0)
        return false;
    CDisplayManager::AddModule(2, new CDMModuleCG());
    const int16_t indices[7] = {45, 46, 47, 48, 49, 50, 51};
    CDisplayManager::Initialise(CDisplayRef::MainDisplay(), 1008, indices);
    // Static, so the game object outlives the benchmarks that build dialogs on it; it is created
    // after the display manager is initialised.
    static CKUBODovanBrenikGame game;
    ready = true;
    return ready;
}

int CountControls(ControlRef control)
{
    // Counts the control itself and then everything nested in it, depth first. A root with two
    // children, one of which has three of its own, gives 1 + 1 + (1 + 3) = 6.
    int count = 1;
    const UInt16 subs = host::ui::CountSubControls(control);
    // Sub-controls are numbered from 1, so the last index is `subs` itself.
    for (UInt16 i = 1; i <= subs; ++i) {
        ControlRef sub = nullptr;
        if (host::ui::GetIndexedSubControl(control, i, &sub) == noErr && sub)
            count += CountControls(sub);
    }
    return count;
}

// Shared by the two benchmarks: the dialog's control count sets how many widgets the toolkit
// benchmark makes.
int gDialogControls = 0;

void BuildDialog(CGameOptionsDialog& dialog)
{
    dialog.CreateControls();
    dialog.AddAboutPanel();
    dialog.AddVideoPanel(0x47, 0x400000, false, CMacGame::FilterDisplayMode, CMacGame::FilterDepth,
                         CMacGame::FilterAntialiasLevel);
    dialog.AddStartupPanel();
    dialog.AddExtrasPanel();
    dialog.AddSupportPanel();
    dialog.AddAdvancedPanel();
    dialog.AddDebugPanel();
    dialog.AddTestingPanel();
}

void BM_OptionsDialogWithEveryPanel(benchmark::State& state)
{
    if (!SetUpOnce()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        CGameOptionsDialog dialog;
        BuildDialog(dialog);
        dialog.Show(true);
        // Waits until the display has handled the requests so far; the pump after it then works
        // through the events they caused, so the first drawing is measured too.
        gdk_display_sync(gdk_display_get_default());
        host::ui::PumpToolkit();
        ControlRef root = nullptr;
        host::ui::GetRootControl(dialog.GetWindowRef(), &root);
        gDialogControls = root ? CountControls(root) : 0;
    }
    state.counters["controls"] = gDialogControls;
}
BENCHMARK(BM_OptionsDialogWithEveryPanel)->Unit(benchmark::kMillisecond);

void BM_ToolkitWidgetsOfTheSameCount(benchmark::State& state)
{
    if (!SetUpOnce()) {
        state.SkipWithError("no display");
        return;
    }
    // Needed when this benchmark runs without the one above, for instance under a filter. The
    // dialog is built but not shown, before timing starts.
    if (gDialogControls == 0) {
        CGameOptionsDialog dialog;
        BuildDialog(dialog);
        ControlRef root = nullptr;
        host::ui::GetRootControl(dialog.GetWindowRef(), &root);
        gDialogControls = root ? CountControls(root) : 0;
    }
    for (auto _ : state) {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), 680, 650);
        GtkWidget* notebook = gtk_notebook_new();
        gtk_container_add(GTK_CONTAINER(window), notebook);
        GtkWidget* page = nullptr;
        for (int i = 0; i < gDialogControls; ++i) {
            // Starts a page every 40 widgets, and at i = 0, so `page` is set before its first use.
            // 100 controls make three pages of 40, 40 and 20.
            if (i % 40 == 0) {
                page = gtk_fixed_new();
                gtk_notebook_append_page(GTK_NOTEBOOK(notebook), page, gtk_label_new("Panel"));
            }
            GtkWidget* widget = nullptr;
            // Cycles through four kinds of widget, so that each makes up about a quarter of the
            // total.
            switch (i % 4) {
            case 0: widget = gtk_check_button_new_with_label("Option"); break;
            case 1: widget = gtk_label_new("A line of explanation for the option above it"); break;
            case 2: {
                widget = gtk_combo_box_text_new();
                gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget), "800 x 600");
                gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget), "1024 x 768");
                gtk_combo_box_set_active(GTK_COMBO_BOX(widget), 0);
                break;
            }
            default: widget = gtk_button_new_with_label("Open"); break;
            }
            // Two columns, 22 pixels a row, starting again on each page: i = 45 is the sixth
            // widget of its page and lands at x = 320, y = 20 + 2 * 22 = 64.
            gtk_fixed_put(GTK_FIXED(page), widget, 20 + (i % 2) * 300, 20 + ((i % 40) / 2) * 22);
        }
        gtk_widget_show_all(window);
        // The same sync and pump as for the dialog, so both measurements stop at the same point.
        gdk_display_sync(gdk_display_get_default());
        host::ui::PumpToolkit();
        gtk_widget_destroy(window);
    }
    state.counters["controls"] = gDialogControls;
}
BENCHMARK(BM_ToolkitWidgetsOfTheSameCount)->Unit(benchmark::kMillisecond);

} // namespace
