// The application as a user on a desktop meets it: the real bundle started
// as ./run.sh starts it, on a private X server, with a private home. The
// options dialog comes first, Return plays, the game window opens and
// draws, closing it ends the process; quit signals end it cleanly at any
// point.
#include "host/ui/Toolkit.h"
#include "platform/foundation/system/ChildRun_test.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One run of a program: its output through a pipe, its exit status.
class ChildRun {
public:
    // Starts the program with the test's environment, less what the names
    // in drop name, plus the given assignments.
    ChildRun(const std::string& program, const std::vector<std::string>& drop, const std::vector<std::string>& add)
    {
        std::vector<std::string> names = drop;
        for (const std::string& assignment : add)
            names.push_back(assignment.substr(0, assignment.find('=')));
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            bool dropped = false;
            for (const std::string& name : names)
                dropped = dropped || text.compare(0, name.size() + 1, name + "=") == 0;
            if (!dropped)
                environment.push_back(text);
        }
        environment.insert(environment.end(), add.begin(), add.end());
        std::vector<char*> envp;
        for (std::string& text : environment)
            envp.push_back(text.data());
        envp.push_back(nullptr);

        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        std::string path = program;
        char* argv[] = {path.data(), nullptr};
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fds[0];
        fcntl(out_, F_SETFL, O_NONBLOCK);
    }
    ~ChildRun()
    {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
    }

    pid_t Pid() const { return pid_; }
    const std::string& Output()
    {
        Drain(0);
        return output_;
    }

    // Waits until the output holds the text or the time is up.
    bool WaitForOutput(const std::string& text, double seconds)
    {
        const auto start = Clock::now();
        while (output_.find(text) == std::string::npos) {
            if (SecondsSince(start) > seconds || !Drain(50))
                return output_.find(text) != std::string::npos;
        }
        return true;
    }

    // Waits for the process to end; false when it is still running at the end.
    bool WaitForExit(double seconds)
    {
        const auto start = Clock::now();
        while (!exited_) {
            int status = 0;
            const pid_t got = waitpid(pid_, &status, WNOHANG);
            if (got == pid_) {
                exited_ = true;
                status_ = status;
                break;
            }
            if (SecondsSince(start) > seconds)
                return false;
            Drain(10);
        }
        Drain(0);
        return true;
    }
    // The exit status, or -1 when it ended on a signal.
    int ExitStatus() const { return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

    // True once the process has its own handlers for both quit signals.
    bool CatchesQuitSignals()
    {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.compare(0, 7, "SigCgt:") == 0) {
                const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
                return (mask >> (SIGINT - 1) & 1) && (mask >> (SIGTERM - 1) & 1);
            }
        return false;
    }

private:
    // Reads what is there, waiting at most the milliseconds for some; false at the end of the output.
    bool Drain(int milliseconds)
    {
        if (out_ < 0)
            return false;
        pollfd poller{out_, POLLIN, 0};
        if (poll(&poller, 1, milliseconds) < 0)
            return true;
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(out_, buffer, sizeof buffer);
            if (got > 0) {
                output_.append(buffer, size_t(got));
                continue;
            }
            return got != 0;
        }
    }

    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::string output_;
};

// A private home, and the settings store's file in it.
struct Home {
    ry::test::TempDir folder;
    std::vector<std::string> Environment() const
    {
        return {"HOME=" + folder.path().string(), "XDG_CONFIG_HOME=" + (folder / "config").string(),
                "XDG_DATA_HOME=" + (folder / "data").string(), "XDG_CACHE_HOME=" + (folder / "cache").string(),
                "SDL_AUDIODRIVER=dummy"};
    }
    fs::path Settings() const
    {
        return folder / "data" / "Orvex Interactive" / "KUBO Dovan Brenik" / "Registry.xml";
    }
};

// Whole: the store's XML document, begun and ended.
bool SettingsWhole(const fs::path& path)
{
    const std::string text = ry::test::ReadFile(path);
    const size_t end = text.find_last_not_of(" \r\n");
    return text.compare(0, 5, "<?xml") == 0 && end != std::string::npos && end >= 10 &&
           text.compare(end - 10, 11, "</registry>") == 0;
}

// The integer the store holds under the game's Setup key, or -1.
long long SetupValue(const fs::path& settings, const std::string& name)
{
    const std::string text = ry::test::ReadFile(settings);
    const std::string tag = "<value name=\"" + name + "\" type=\"integer\">";
    const size_t at = text.find(tag);
    return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + tag.size());
}

// The store a user left behind: the game's Setup key with the values given.
void WriteSettings(const fs::path& settings, const std::vector<std::pair<std::string, std::string>>& values)
{
    fs::create_directories(settings.parent_path());
    std::ofstream out(settings);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<registry>\n<key name=\"HKEY_CURRENT_USER\">"
           "<key name=\"Software\"><key name=\"Orvex Interactive\"><key name=\"KUBO Dovan Brenik\">"
           "<key name=\"Setup\">\n";
    for (const auto& [name, value] : values)
        out << "<value name=\"" << name << "\" type=\"integer\">" << value << "</value>\n";
    out << "</key></key></key></key></key>\n</registry>\n";
}

// Folders and files below the root that others may read, write or enter.
std::vector<std::string> NotPrivate(const fs::path& root)
{
    std::vector<std::string> open;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
        const fs::perms p = entry.symlink_status().permissions();
        if ((p & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
            open.push_back(entry.path().string());
    }
    return open;
}

const char* const kGame = RY_GAME_BUNDLE "/Contents/MacOS/Game";

// --- the X server side ---

struct TopWindow {
    Window id = 0;
    std::string name;
    int width = 0;
    int height = 0;
};

std::string WindowName(Display* display, Window window)
{
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    if (name.empty()) {
        char* classic = nullptr;
        if (XFetchName(display, window, &classic) && classic) {
            name = classic;
            XFree(classic);
        }
    }
    return name;
}

// The viewable top-level windows larger than the toolkit's small helpers.
std::vector<TopWindow> ViewableWindows(Display* display)
{
    std::vector<TopWindow> found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable ||
            attributes.width < 200 || attributes.height < 200)
            continue;
        found.push_back({children[i], WindowName(display, children[i]), attributes.width, attributes.height});
    }
    if (children)
        XFree(children);
    return found;
}

bool WaitFor(double seconds, const std::function<bool()>& done)
{
    const auto start = Clock::now();
    while (!done()) {
        if (SecondsSince(start) > seconds)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The window's pixels as 0xRRGGBB words, row by row.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    bool Uniform() const
    {
        for (uint32_t p : pixels)
            if (p != pixels.front())
                return false;
        return true;
    }
};

Shot TakeShot(Display* display, Window window)
{
    Shot shot;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return shot;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.pixels.resize(size_t(shot.width) * size_t(shot.height));
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            shot.pixels[size_t(y) * size_t(shot.width) + size_t(x)] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return shot;
}

// Dark pixels are the toolkit's text: its backgrounds, borders and the
// selection colour are all light.
bool Ink(uint32_t pixel)
{
    const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
    return r * 299 + g * 587 + b * 114 < 96 * 1000;
}

// The runs of text in the band across the shot: groups of columns with ink,
// apart by at least the gap (wider than a space between words).
int TextRuns(const Shot& shot, int top, int bottom, int left, int right, int gap = 12)
{
    int runs = 0;
    int blank = gap;
    for (int x = std::max(0, left); x < std::min(shot.width, right); ++x) {
        bool ink = false;
        for (int y = std::max(0, top); y < std::min(shot.height, bottom) && !ink; ++y)
            ink = Ink(shot.At(x, y));
        if (ink) {
            if (blank >= gap)
                ++runs;
            blank = 0;
        } else {
            ++blank;
        }
    }
    return runs;
}

class DesktopRun : public testing::Test {
protected:
    void SetUp() override
    {
        // The whole test stays within a minute.
        start_ = Clock::now();
        if (!host::ui::EnsureDisplay())
            GTEST_SKIP() << "no X server: Xvfb cannot be started here";
        // The server starts afresh when its last client leaves (an earlier
        // test's): it takes connections again once that is done.
        WaitFor(10.0, [&] { return (display_ = XOpenDisplay(nullptr)) != nullptr; });
        ASSERT_NE(display_, nullptr);
        // Windows come and go while the test looks at them: a request about
        // one that just went fails, and the next look sees it gone.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    void TearDown() override
    {
        if (display_)
            XCloseDisplay(display_);
    }
    double Left() const { return std::max(1.0, 55.0 - SecondsSince(start_)); }

    // Starts the application as ./run.sh does: the bundle's program, no arguments.
    std::unique_ptr<ChildRun> StartGame(const Home& home)
    {
        return std::make_unique<ChildRun>(kGame, std::vector<std::string>{"SDL_VIDEODRIVER"}, home.Environment());
    }
    // The options dialog, once it is up and drawn; null when it never came.
    bool WaitForDialog(TopWindow* dialog)
    {
        return WaitFor(Left(), [&] {
            for (const TopWindow& window : ViewableWindows(display_))
                if (!(window.width == 1024 && window.height == 768) && !TakeShot(display_, window.id).Uniform()) {
                    *dialog = window;
                    return true;
                }
            return false;
        });
    }

    Clock::time_point start_;
    Display* display_ = nullptr;
};

// Each test boots the application alone: each ends it its own way (the window
// closed, a signal, a leak), and the end is what it checks.
TEST_F(DesktopRun, TheOptionsDialogThenTheGameWindowThenClosingItEndsTheApplication)
{
    Home home;
    // The most open umask: what the game makes is still the user's alone.
    const mode_t umaskBefore = umask(0);
    std::unique_ptr<ChildRun> game = StartGame(home);
    umask(umaskBefore);
    ASSERT_GT(game->Pid(), 0);

    TopWindow dialog;
    ASSERT_TRUE(WaitForDialog(&dialog)) << game->Output();
    EXPECT_FALSE(dialog.name.empty()) << "the dialog has no title";
    // Text settles once the toolkit has drawn every tab's label.
    Shot shot;
    WaitFor(std::min(5.0, Left()), [&] {
        shot = TakeShot(display_, dialog.id);
        return TextRuns(shot, 20, 60, 20, shot.width - 20) >= 5;
    });
    // Five tabs (about, video, extras, support, advanced) along the top, Play
    // and Quit at the bottom right, the check box's label at the bottom left.
    EXPECT_GE(TextRuns(shot, 20, 60, 20, shot.width - 20), 5) << "blank tab titles";
    EXPECT_GE(TextRuns(shot, shot.height - 60, shot.height - 15, shot.width / 2, shot.width), 2) << "blank buttons";
    EXPECT_GE(TextRuns(shot, shot.height - 85, shot.height - 62, 0, shot.width / 2), 1) << "blank check box";

    // Return presses the default button, Play.
    XSetInputFocus(display_, dialog.id, RevertToParent, CurrentTime);
    const KeyCode enter = XKeysymToKeycode(display_, XK_Return);
    XTestFakeKeyEvent(display_, enter, True, CurrentTime);
    XTestFakeKeyEvent(display_, enter, False, CurrentTime);
    XFlush(display_);

    // The game window at the stored mode.
    TopWindow window;
    ASSERT_TRUE(WaitFor(Left(), [&] {
        for (const TopWindow& candidate : ViewableWindows(display_))
            if (candidate.width == 1024 && candidate.height == 768) {
                window = candidate;
                return true;
            }
        return false;
    })) << "no 1024 x 768 game window\n"
        << game->Output();
    EXPECT_EQ(window.name, "KUBO Dovan Brenik");
    // A window never holds the pointer: another client can take it.
    EXPECT_TRUE(WaitFor(Left(), [&] {
        const int grabbed = XGrabPointer(display_, DefaultRootWindow(display_), False, 0, GrabModeAsync,
                                         GrabModeAsync, None, None, CurrentTime);
        XUngrabPointer(display_, CurrentTime);
        XSync(display_, False);
        return grabbed == GrabSuccess;
    })) << "the pointer is held by the game window";
    // The log reaches the pipe while the game runs, not at its exit.
    EXPECT_NE(game->Output().find("main loop"), std::string::npos) << game->Output();
    EXPECT_TRUE(WaitFor(Left(), [&] {
        for (const TopWindow& candidate : ViewableWindows(display_))
            if (candidate.id == dialog.id)
                return false;
        return true;
    })) << "the dialog is still up above the game";

    // Frames are drawn into it: a mark the test paints is drawn over by the
    // next frames, twice over. (No level is played yet, so the frames are
    // the engine's clear colour.)
    GC gc = XCreateGC(display_, window.id, 0, nullptr);
    Shot frame;
    for (const unsigned long mark : {0xFF00FFul, 0x00FF00ul}) {
        XSetForeground(display_, gc, mark);
        XFillRectangle(display_, window.id, gc, 0, 0, 1024, 768);
        XSync(display_, False);
        EXPECT_TRUE(WaitFor(Left(), [&] {
            frame = TakeShot(display_, window.id);
            return !frame.pixels.empty() && frame.At(512, 384) != mark && frame.At(10, 10) != mark;
        })) << "no frame drew over the mark " << std::hex << mark;
    }
    XFreeGC(display_, gc);

    // Closing the window, as the window manager asks it, ends the process.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window.id;
    close.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window.id, False, NoEventMask, &close);
    XFlush(display_);
    ASSERT_TRUE(game->WaitForExit(60.0)) << "still running 60 s after the window was closed\n" << game->Output();
    EXPECT_EQ(game->ExitStatus(), 0) << game->Output();
    EXPECT_TRUE(SettingsWhole(home.Settings()));
    EXPECT_NE(ry::test::ReadFile(home.Settings()).find("GameOptionsDialogShown"), std::string::npos);
    // The store holds the mode the dialog showed and the window opened in: the first start's.
    EXPECT_EQ(SetupValue(home.Settings(), "ScreenW"), 1024);
    EXPECT_EQ(SetupValue(home.Settings(), "ScreenH"), 768);
    EXPECT_EQ(SetupValue(home.Settings(), "FullScreen"), 0);
    EXPECT_EQ(NotPrivate(home.folder / "data"), std::vector<std::string>{});
    EXPECT_EQ(NotPrivate(home.folder / "config"), std::vector<std::string>{});
}

TEST_F(DesktopRun, AStoredModeNoDisplayCanShowStartsAtTheDefaultAndTheStoreIsKept)
{
    for (const auto& [width, height] : {std::pair<const char*, const char*>{"0", "0"}, {"99999", "768"}}) {
        Home home;
        WriteSettings(home.Settings(), {{"ScreenW", width}, {"ScreenH", height}, {"UserOwnValue", "7"}});
        std::unique_ptr<ChildRun> game = StartGame(home);
        TopWindow dialog;
        ASSERT_TRUE(WaitForDialog(&dialog)) << game->Output();
        XSetInputFocus(display_, dialog.id, RevertToParent, CurrentTime);
        const KeyCode enter = XKeysymToKeycode(display_, XK_Return);
        XTestFakeKeyEvent(display_, enter, True, CurrentTime);
        XTestFakeKeyEvent(display_, enter, False, CurrentTime);
        XFlush(display_);
        TopWindow window;
        EXPECT_TRUE(WaitFor(Left(), [&] {
            for (const TopWindow& candidate : ViewableWindows(display_))
                if (candidate.width == 1024 && candidate.height == 768 && candidate.id != dialog.id) {
                    window = candidate;
                    return true;
                }
            return false;
        })) << width << " x " << height << ": no 1024 x 768 game window\n" << game->Output();
        kill(game->Pid(), SIGTERM);
        ASSERT_TRUE(game->WaitForExit(30.0)) << game->Output();
        const std::string said = std::string("(") + width + " x " + height + "): starting at 1024 x 768";
        EXPECT_NE(game->Output().find(said), std::string::npos) << game->Output();
        EXPECT_EQ(SetupValue(home.Settings(), "ScreenW"), 1024);
        EXPECT_EQ(SetupValue(home.Settings(), "UserOwnValue"), 7) << "the store was lost";
    }
}

TEST_F(DesktopRun, AQuitSignalWhileTheDialogIsUpEndsTheApplicationCleanly)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        Home home;
        std::unique_ptr<ChildRun> game = StartGame(home);
        TopWindow dialog;
        ASSERT_TRUE(WaitForDialog(&dialog)) << game->Output();
        kill(game->Pid(), signal);
        EXPECT_TRUE(game->WaitForExit(30.0)) << strsignal(signal) << ": still running after 30 s\n" << game->Output();
        EXPECT_EQ(game->ExitStatus(), 0) << strsignal(signal) << "\n" << game->Output();
        EXPECT_TRUE(SettingsWhole(home.Settings())) << strsignal(signal);
    }
}

// Headless, without the dialog.
TEST(QuitSignals, EndTheApplicationCleanlyDuringStartUpAndWhileFramesRun)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        Home home;
        std::vector<std::string> environment = home.Environment();
        environment.push_back("SDL_VIDEODRIVER=offscreen");
        {
            // As soon as the handlers are in place: the chain has barely begun.
            ChildRun game(kGame, {"DISPLAY"}, environment);
            ASSERT_TRUE(WaitFor(30.0, [&] { return game.CatchesQuitSignals(); })) << game.Output();
            kill(game.Pid(), signal);
            EXPECT_TRUE(game.WaitForExit(30.0)) << strsignal(signal) << ": still running after 30 s\n" << game.Output();
            EXPECT_EQ(game.ExitStatus(), 0) << strsignal(signal) << "\n" << game.Output();
        }
        {
            environment.push_back("RY_PROBE_CLOSE_AFTER=5");
            environment.push_back("RY_PROBE_REQUEST=signal");
            ChildRun probe(RY_ENGINE_PROBE, {"DISPLAY"}, environment);
            ASSERT_TRUE(probe.WaitForOutput("frames running", 120.0)) << probe.Output();
            kill(probe.Pid(), signal);
            EXPECT_TRUE(probe.WaitForExit(30.0)) << strsignal(signal) << ": still running after 30 s\n"
                                                << probe.Output();
            EXPECT_EQ(probe.ExitStatus(), 0) << strsignal(signal) << "\n" << probe.Output();
            if (fs::exists(home.Settings())) {
                EXPECT_TRUE(SettingsWhole(home.Settings())) << strsignal(signal);
            }
        }
    }
}

// The leak suppressions leave out the system libraries' one-time
// allocations, never the project's own leaks.
TEST(LeakReports, OnlyTheProjectsOwnLeaksFailAProgram)
{
#if !RY_SANITIZED
    GTEST_SKIP() << "leak reports come with the sanitizer build";
#else
    ASSERT_TRUE(host::ui::EnsureDisplay());
    for (const bool leak : {false, true}) {
        const std::string command =
            std::string("'" RY_LEAK_PROBE "'") + (leak ? " leak" : "") + " 2>&1";
        const ry::test::ChildRun run = ry::test::RunChildPastLeakCheckerFaults(command);
        const std::string& output = run.output;
        const int exitStatus = run.exitStatus;
        if (leak) {
            EXPECT_NE(exitStatus, 0) << output;
            EXPECT_NE(output.find("LoseABlock"), std::string::npos) << output;
        } else {
            EXPECT_EQ(exitStatus, 0) << output;
        }
    }
#endif
}

} // namespace
