// The sample set played as a keyboard-only user plays it on a desktop: the
// real application started as ./run.sh starts it, on a private X server,
// with a fresh home, given keys through the server (XTEST) and seen through
// its window's pixels. Return passes the options dialog, joins at the
// press-start page, chooses "NewGame", the first slot, the confirmation and
// the save notice; in play W walks the walker away from the camera, S
// towards it, Space jumps, and Escape pauses and resumes.
#include "host/ui/Toolkit.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The whole route, start to end, stays within this.
constexpr double kBound = 120.0;

// The game with its output on a terminal of its own, so that each log line
// arrives as it is written.
class Game {
public:
    Game(const std::string& program, const std::vector<std::string>& add)
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            bool replaced = text.rfind("SDL_VIDEODRIVER=", 0) == 0;
            for (const std::string& a : add)
                replaced = replaced || text.rfind(a.substr(0, a.find('=') + 1), 0) == 0;
            if (!replaced)
                environment.push_back(text);
        }
        environment.insert(environment.end(), add.begin(), add.end());
        std::vector<char*> envp;
        for (std::string& text : environment)
            envp.push_back(text.data());
        envp.push_back(nullptr);

        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        const int terminal = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminal < 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, terminal, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, terminal, STDERR_FILENO);
        std::string path = program;
        char* argv[] = {path.data(), nullptr};
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(terminal);
        fcntl(master_, F_SETFL, O_NONBLOCK);
    }
    ~Game()
    {
        if (pid_ > 0 && !Exited()) {
            kill(pid_, SIGTERM);
            const auto start = Clock::now();
            while (!Exited() && Clock::now() - start < std::chrono::seconds(20))
                Read(50);
            if (!Exited()) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        if (master_ >= 0)
            close(master_);
    }

    bool Started() const { return pid_ > 0; }
    const std::string& Output()
    {
        Read(0);
        return output_;
    }
    // Whether the front end logged entering the page after the mark.
    bool EnteredSince(size_t mark, int page) const
    {
        const std::string text = "page " + std::to_string(page);
        for (size_t at = output_.find(text, mark); at != std::string::npos; at = output_.find(text, at + 1)) {
            const size_t end = at + text.size();
            if (end < output_.size() && (output_[end] == '\r' || output_[end] == '\n'))
                return true;
        }
        return false;
    }
    size_t Mark() const { return output_.size(); }
    // Reads what the game wrote, waiting at most the milliseconds for it.
    void Read(int milliseconds)
    {
        if (master_ < 0)
            return;
        pollfd poller{master_, POLLIN, 0};
        if (poll(&poller, 1, milliseconds) <= 0)
            return;
        char buffer[4096];
        for (ssize_t got; (got = read(master_, buffer, sizeof buffer)) > 0;)
            output_.append(buffer, size_t(got));
    }
    bool Exited()
    {
        if (exited_)
            return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            status_ = status;
        }
        return exited_;
    }
    int ExitStatus() const { return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

private:
    pid_t pid_ = -1;
    int master_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::string output_;
};

// A window's pixels as 0xRRGGBB words.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    bool OneColour() const
    {
        return std::all_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return p == pixels.front(); });
    }
    // The middle of the shot (its central 40% each way), where a page's
    // entries stand.
    Shot Middle() const
    {
        Shot middle;
        middle.width = width * 2 / 5;
        middle.height = height * 2 / 5;
        for (int y = height * 3 / 10; y < height * 3 / 10 + middle.height; ++y)
            for (int x = width * 3 / 10; x < width * 3 / 10 + middle.width; ++x)
                middle.pixels.push_back(At(x, y));
        return middle;
    }
    // The share of pixels (0-1) that differ from the other shot's by more
    // than a little in some channel.
    double Differs(const Shot& other) const
    {
        if (other.pixels.size() != pixels.size() || pixels.empty())
            return 1.0;
        size_t count = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            for (int shift : {0, 8, 16})
                if (std::abs(int(pixels[i] >> shift & 0xFF) - int(other.pixels[i] >> shift & 0xFF)) > 24) {
                    ++count;
                    break;
                }
        return double(count) / double(pixels.size());
    }
    // The colour most pixels have.
    uint32_t Background() const
    {
        std::map<uint32_t, size_t> counts;
        for (uint32_t p : pixels)
            ++counts[p];
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    }
    // Of what the page before drew over its background, the share still
    // there unchanged: a page drawn over the one before keeps most of it.
    double Kept(const Shot& before) const
    {
        if (before.pixels.size() != pixels.size())
            return 0.0;
        const uint32_t background = before.Background();
        size_t drawn = 0, kept = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            if (before.pixels[i] != background) {
                ++drawn;
                kept += pixels[i] == before.pixels[i];
            }
        return drawn ? double(kept) / double(drawn) : 0.0;
    }
    // The grey pixels (red, green and blue alike, neither black nor white)
    // between the given fractions of the picture's width and height.
    int GreyIn(double left, double right, double top, double bottom) const
    {
        int count = 0;
        for (int y = int(top * height); y < int(bottom * height); ++y)
            for (int x = int(left * width); x < int(right * width); ++x) {
                const uint32_t p = At(x, y);
                const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
                count += r >= 0x28 && r <= 0xE0 && std::abs(r - g) <= 6 && std::abs(r - b) <= 6;
            }
        return count;
    }
    // The share of the lower half's pixels in the floor's colour family
    // (0x7A8A6A, lit: green over red over blue, far from grey and black),
    // whatever the light and the display's intensity make of its level.
    double FloorShare() const
    {
        size_t count = 0, all = 0;
        for (int y = height / 2; y < height; ++y)
            for (int x = 0; x < width; ++x, ++all) {
                const uint32_t p = At(x, y);
                const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
                if (g >= 24 && g > r && r > b && (g - b) * 8 >= g)
                    ++count;
            }
        return all ? double(count) / double(all) : 0.0;
    }
};

class KeyboardDesktopPlay : public testing::Test {
protected:
    void SetUp() override
    {
        start_ = Clock::now();
        if (!host::ui::EnsureDisplay())
            GTEST_SKIP() << "no X server: Xvfb cannot be started here";
        // A server left by an earlier test takes connections again once its last client has gone.
        while (!(display_ = XOpenDisplay(nullptr)) && Left() > kBound - 10.0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_NE(display_, nullptr);
        // Windows come and go while the test looks at them.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display_, &event, &error, &major, &minor)) << "the server has no XTEST";
    }
    void TearDown() override
    {
        if (display_) {
            for (KeyCode held : held_)
                XTestFakeKeyEvent(display_, held, False, CurrentTime);
            XCloseDisplay(display_);
        }
    }

    double Left() const
    {
        return std::max(0.0, kBound - std::chrono::duration<double>(Clock::now() - start_).count());
    }
    // Polls until done() holds, or the route's time or the given backstop is
    // up, reading the game's output meanwhile.
    bool WaitFor(Game& game, const std::function<bool()>& done, double backstop = kBound)
    {
        const auto start = Clock::now();
        while (!done()) {
            if (Left() <= 0.0 || game.Exited() ||
                std::chrono::duration<double>(Clock::now() - start).count() > backstop)
                return done();
            // Paced, so that reading the window leaves the game and the server their time.
            game.Read(150);
        }
        return true;
    }

    std::vector<Window> Viewable(int minimum)
    {
        std::vector<Window> found;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
            return found;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable && a.width >= minimum &&
                a.height >= minimum)
                found.push_back(children[i]);
        }
        if (children)
            XFree(children);
        return found;
    }
    static bool IsGameSize(const XWindowAttributes& a) { return a.width == 1024 && a.height == 768; }

    Shot Take(Window window)
    {
        Shot shot;
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display_, window, &a))
            return shot;
        XImage* image = XGetImage(display_, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        if (!image)
            return shot;
        shot.width = a.width;
        shot.height = a.height;
        shot.pixels.resize(size_t(a.width) * size_t(a.height));
        const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
        for (int y = 0; y < a.height; ++y) {
            const char* row = image->data + size_t(y) * size_t(image->bytes_per_line);
            for (int x = 0; x < a.width; ++x) {
                uint32_t p = 0;
                if (direct)
                    std::memcpy(&p, row + size_t(x) * 4, 4);
                else
                    p = uint32_t(XGetPixel(image, x, y));
                shot.pixels[size_t(y) * size_t(a.width) + size_t(x)] = p & 0xFFFFFF;
            }
        }
        XDestroyImage(image);
        return shot;
    }

    void Focus(Window window)
    {
        XRaiseWindow(display_, window);
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
    }
    KeyCode Code(KeySym symbol) { return XKeysymToKeycode(display_, symbol); }
    void Key(KeySym symbol, bool down)
    {
        const KeyCode code = Code(symbol);
        XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
        XSync(display_, False);
        if (down)
            held_.push_back(code);
        else
            held_.erase(std::remove(held_.begin(), held_.end(), code), held_.end());
    }
    // The key held down until done() holds (the game reads the keys' state
    // once a frame, as a user's press lasts), then let go.
    bool Press(Game& game, KeySym symbol, const std::function<bool()>& done, double backstop = kBound)
    {
        Key(symbol, true);
        const bool ok = WaitFor(game, done, backstop);
        Key(symbol, false);
        return ok;
    }
    // Return on a front-end page, pressed again as a user would when
    // nothing happens: a page takes no input while it fades in, and the
    // game reads the keys once a frame (the press-start page's join only
    // every fifth frame), so a press is held until the front end leaves the
    // page (for its fade or the next page), each time longer, then let go
    // for as long again. Then the page wanted is waited for.
    bool Accept(Game& game, int page)
    {
        for (double hold = 0.5; Left() > 0.0 && !game.Exited(); hold = std::min(hold * 2.0, 8.0)) {
            game.Read(0);
            const size_t mark = game.Mark();
            const auto moved = [&] { return game.Output().find("FrontEnd I: page", mark) != std::string::npos; };
            Key(XK_Return, true);
            WaitFor(game, moved, hold);
            Key(XK_Return, false);
            WaitFor(game, moved, hold);
            if (moved())
                return WaitFor(game, [&] { return game.EnteredSince(mark, page); });
        }
        return false;
    }

    // The sample set written into the temporary folder, and the game's
    // environment: a fresh home there, the set as its data.
    std::vector<std::string> GameEnvironment(const fs::path& temp)
    {
        const fs::path data = temp / "data", home = temp / "home";
        fs::create_directories(data);
        fs::create_directories(home);
        const std::string write = std::string(RY_SAMPLEDATA) + " '" + data.string() + "' > /dev/null 2>&1";
        EXPECT_EQ(std::system(write.c_str()), 0);
        return {"HOME=" + home.string(),
                "XDG_CONFIG_HOME=" + (home / "config").string(),
                "XDG_DATA_HOME=" + (home / "data").string(),
                "XDG_CACHE_HOME=" + (home / "cache").string(),
                "RY_DATA_ROOT=" + data.string(),
                "SDL_AUDIODRIVER=dummy"};
    }
    // Waits for the options dialog, presses Return on it until a window the
    // test takes for the game's is up, and gives that window the keys.
    bool PlayFromTheDialog(Game& game, const std::function<bool(const XWindowAttributes&)>& isGame, Window* window)
    {
        Window dialog = 0;
        const bool shown = WaitFor(game, [&] {
            for (Window w : Viewable(200)) {
                XWindowAttributes a{};
                if (XGetWindowAttributes(display_, w, &a) && !isGame(a) && !Take(w).OneColour()) {
                    dialog = w;
                    return true;
                }
            }
            return false;
        });
        EXPECT_TRUE(shown) << "no options dialog\n" << game.Output();
        if (!shown)
            return false;
        Focus(dialog);
        const bool opened = Press(game, XK_Return, [&] {
            for (Window w : Viewable(200)) {
                XWindowAttributes a{};
                if (w != dialog && XGetWindowAttributes(display_, w, &a) && isGame(a)) {
                    *window = w;
                    return true;
                }
            }
            return false;
        });
        // The keys go to the game window, as they would once it is clicked.
        return opened && WaitFor(game, [&] {
                   Focus(*window);
                   Window focus = 0;
                   int revert = 0;
                   XGetInputFocus(display_, &focus, &revert);
                   return focus == *window;
               });
    }

    Clock::time_point start_;
    Display* display_ = nullptr;
    std::vector<KeyCode> held_;
};

TEST_F(KeyboardDesktopPlay, ReturnLeadsFromTheOptionsDialogIntoPlayAndWWalks)
{
    ry::test::TempDir temp;
    Game game(RY_GAME_BUNDLE "/Contents/MacOS/Game", GameEnvironment(temp.path()));
    ASSERT_TRUE(game.Started());

    // The options dialog, drawn: Return plays.
    Window window = 0;
    ASSERT_TRUE(PlayFromTheDialog(game, [&](const XWindowAttributes& a) { return IsGameSize(a); }, &window))
        << "Return on the dialog opened no 1024 x 768 game window\n"
        << game.Output();

    // Each page, once the front end has entered it and drawn it: not one
    // colour, and visibly not the page before.
    Shot before;
    auto page = [&](const char* what, int number, const Shot* previous) {
        EXPECT_TRUE(WaitFor(game, [&] { return game.EnteredSince(0, number); })) << "never entered " << what << "\n"
                                                                                   << game.Output();
        // A page is drawn within some frames of being entered; the backstop
        // leaves the rest of the route its time when it never is.
        Shot shot;
        const bool drawn = WaitFor(
            game,
            [&] {
                shot = Take(window);
                return !shot.pixels.empty() && !shot.OneColour() && (!previous || shot.Differs(*previous) > 0.005);
            },
            15.0);
        EXPECT_TRUE(drawn) << what << " is not drawn in the window: "
                           << (shot.OneColour() ? "one colour" : "the page before");
        // Once any fade has uncovered it, the page replaces the one before
        // instead of drawing over it.
        WaitFor(
            game,
            [&] {
                const Shot next = Take(window);
                const bool settled = !next.pixels.empty() && next.Differs(shot) < 0.001;
                shot = next;
                return settled;
            },
            10.0);
        if (previous) {
            EXPECT_LT(shot.Kept(*previous), 0.5) << what << " is drawn over the page before";
        }
        return shot;
    };

    // The start-up's closing fade covers the screen until the press-start
    // page uncovers it.
    EXPECT_TRUE(WaitFor(game, [&] { return game.Output().find("Fade I: uncovered") != std::string::npos; }))
        << "the screen was never uncovered\n" << game.Output();
    const Shot pressStart = page("the press-start page", 4, nullptr);
    // Return joins the keyboard as player 1 and opens the main menu.
    ASSERT_TRUE(Accept(game, 5)) << "Return on the press-start page did not open the main menu\n" << game.Output();
    const Shot mainMenu = page("the main menu", 5, &pressStart);
    // Return on its first row, "NewGame": the slot list.
    ASSERT_TRUE(Accept(game, 23)) << "Return on NewGame did not open the slot list\n" << game.Output();
    const Shot slots = page("the slot list", 23, &mainMenu);
    // Return on slot 1: the confirmation; Return to confirm: the save
    // notice, each drawn in place of the page before; Return on the notice.
    ASSERT_TRUE(Accept(game, 24)) << "Return on slot 1 did not open the confirmation\n" << game.Output();
    const Shot confirmation = page("the confirmation", 24, &slots);
    ASSERT_TRUE(Accept(game, 28)) << "Return on the confirmation did not lead to the save notice\n" << game.Output();
    page("the save notice", 28, &confirmation);
    ASSERT_TRUE(Accept(game, 0)) << "Return on the save notice did not start the level\n" << game.Output();

    // The level: the floor's colours fill much of the lower half.
    Shot level;
    EXPECT_TRUE(WaitFor(
        game,
        [&] {
            level = Take(window);
            return level.FloorShare() > 0.2;
        },
        30.0))
        << "the level's floor is not in the window (share " << level.FloorShare() << ")\n"
        << game.Output();
    EXPECT_GT(level.Differs(slots), 0.005);
    // The floor's family is the level's own: no page of the front end has it.
    for (const Shot* menu : {&pressStart, &mainMenu, &slots})
        EXPECT_LT(menu->FloorShare(), 0.05);
    // Once the level's start has uncovered it, the HUD is drawn on the screen
    // over it: the faint bracketed million under the stud counter, grey over
    // the sky at the top in the middle, and nothing of it to the sides.
    Shot hud;
    EXPECT_TRUE(WaitFor(
        game,
        [&] {
            hud = Take(window);
            return hud.GreyIn(0.4, 0.6, 0.05, 0.2) > 40;
        },
        30.0))
        << "no HUD text at the top of the level's picture\n" << game.Output();
    EXPECT_EQ(hud.GreyIn(0.0, 0.3, 0.05, 0.2) + hud.GreyIn(0.7, 1.0, 0.05, 0.2), 0);

    // W held walks the walker away from the camera, S towards it, Space
    // jumps: the level's picture changes while each is held. Away and back
    // take turns, so the walker never ends up against the far boxes.
    for (const KeySym walk : {XK_w, XK_s, XK_Up, XK_space}) {
        // First the picture comes to rest (the walker standing, a few of
        // its pixels moving as it idles, the camera's easing done). On a busy
        // machine the game's frames, and so the easing, run slower than the
        // clock: it is given a while, no more, and what still moves then is
        // the drift that the held key's change has to stand out from.
        Shot still = Take(window);
        double drift = 0.0;
        WaitFor(
            game,
            [&] {
                const Shot next = Take(window);
                drift = next.Differs(still);
                still = next;
                return drift < 0.002;
            },
            10.0);
        Shot walking;
        EXPECT_TRUE(Press(
            game, walk,
            [&] {
                walking = Take(window);
                // The camera stands still: only the walker and its shadow
                // change, a few hundredths of the picture at most.
                return walking.FloorShare() > 0.2 && walking.Differs(still) > std::max(0.005, 3.0 * drift);
            },
            kBound))
            << XKeysymToString(walk) << " held changed nothing in the picture\n"
            << game.Output();
    }

    // F1 (the first player's join key) leaves the level in the window: for
    // a while after it, no picture is blank or without the floor.
    Key(XK_F1, true);
    Key(XK_F1, false);
    Shot blank;
    EXPECT_FALSE(WaitFor(
        game,
        [&] {
            blank = Take(window);
            return blank.pixels.empty() || blank.OneColour() || blank.FloorShare() < 0.05;
        },
        3.0))
        << "F1 blanked the window (floor share " << blank.FloorShare() << ")";

    // Escape in play pauses: the pause page over the frozen level. Escape
    // again, or Return on its first row ("Resume"), plays on.
    for (const KeySym resume : {XK_Escape, XK_Return}) {
        Shot playing = Take(window);
        WaitFor(
            game,
            [&] {
                const Shot next = Take(window);
                const bool still = next.Differs(playing) < 0.002;
                playing = next;
                return still;
            },
            10.0);
        game.Read(0);
        size_t mark = game.Mark();
        ASSERT_TRUE(Press(game, XK_Escape,
                          [&] { return game.Output().find("Pause I: paused", mark) != std::string::npos; }, kBound))
            << "Escape in play did not pause\n" << game.Output();
        Shot paused;
        double change = 0;
        EXPECT_TRUE(WaitFor(
            game,
            [&] {
                // The frozen level behind the page is the play frame itself:
                // the page shows where its entries stand, as thin text.
                paused = Take(window);
                change = paused.pixels.empty() ? 0 : std::max(change, paused.Middle().Differs(playing.Middle()));
                return change > 0.005;
            },
            15.0))
            << "the pause page is not in the window (the middle changed by " << change << ")";
        // The page stays up once the key is let go.
        EXPECT_FALSE(WaitFor(game, [&] { return game.Output().find("Pause I: resumed", mark) != std::string::npos; },
                             2.0))
            << "the pause page closed by itself\n" << game.Output();
        mark = game.Mark();
        ASSERT_TRUE(Press(game, resume,
                          [&] { return game.Output().find("Pause I: resumed", mark) != std::string::npos; }, kBound))
            << XKeysymToString(resume) << " on the pause page did not resume\n" << game.Output();
        Shot again;
        EXPECT_TRUE(WaitFor(
            game,
            [&] {
                // The page's thin text leaves the middle: it changes back by
                // at least half what the page changed it by.
                again = Take(window);
                return again.FloorShare() > 0.2 && again.Middle().Differs(paused.Middle()) > change * 0.5;
            },
            15.0))
            << "after " << XKeysymToString(resume) << " the window does not show the level again (floor share "
            << again.FloorShare() << ", the middle changed by " << again.Middle().Differs(paused.Middle())
            << " from the pause page, which changed it by " << change << ")";
    }

    ASSERT_FALSE(game.Exited()) << game.Output();
}

// Full screen, as the stored setting asks for it at the display's own mode:
// the window covers the display and shows the frame the game drew at that
// size, the press-start page's text in the middle of the screen.
TEST_F(KeyboardDesktopPlay, FullScreenTheWindowCoversTheDisplayAndShowsTheDrawnFrame)
{
    ry::test::TempDir temp;
    std::vector<std::string> environment = GameEnvironment(temp.path());
    const int width = DisplayWidth(display_, DefaultScreen(display_));
    const int height = DisplayHeight(display_, DefaultScreen(display_));
    const fs::path store = temp.path() / "home" / "data" / "Orvex Interactive" / "KUBO Dovan Brenik" / "Registry.xml";
    fs::create_directories(store.parent_path());
    {
        std::ofstream out(store);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<registry>\n<key name=\"HKEY_CURRENT_USER\">"
               "<key name=\"Software\"><key name=\"Orvex Interactive\"><key name=\"KUBO Dovan Brenik\">"
               "<key name=\"Setup\">\n";
        for (const auto& [name, value] :
             {std::pair{"FullScreen", 1}, std::pair{"ScreenW", width}, std::pair{"ScreenH", height}})
            out << "<value name=\"" << name << "\" type=\"integer\">" << value << "</value>\n";
        out << "</key></key></key></key></key>\n</registry>\n";
    }
    Game game(RY_GAME_BUNDLE "/Contents/MacOS/Game", environment);
    ASSERT_TRUE(game.Started());

    Window window = 0;
    ASSERT_TRUE(PlayFromTheDialog(
        game, [&](const XWindowAttributes& a) { return a.width == width && a.height == height; }, &window))
        << "Return on the dialog opened no window covering the " << width << " x " << height << " display\n"
        << game.Output();
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(display_, window, &a));
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);

    // The press-start page: its one text, centred, lit over the page's
    // background, all of the frame in the window.
    ASSERT_TRUE(WaitFor(game, [&] { return game.EnteredSince(0, 4); })) << game.Output();
    Shot shot;
    int box[4] = {};
    EXPECT_TRUE(WaitFor(
        game,
        [&] {
            shot = Take(window);
            if (shot.pixels.empty() || shot.OneColour())
                return false;
            const uint32_t background = shot.Background();
            int left = shot.width, top = shot.height, right = -1, bottom = -1;
            for (int y = 0; y < shot.height; ++y)
                for (int x = 0; x < shot.width; ++x)
                    if (shot.At(x, y) != background) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            box[0] = left, box[1] = top, box[2] = right, box[3] = bottom;
            return right >= 0 && std::abs((left + right) / 2 - shot.width / 2) < shot.width / 20 &&
                   std::abs((top + bottom) / 2 - shot.height / 2) < shot.height / 20;
        },
        30.0))
        << "the press-start text is not in the middle of the full screen: lit from (" << box[0] << ", " << box[1]
        << ") to (" << box[2] << ", " << box[3] << ") of " << shot.width << " x " << shot.height << "\n"
        << game.Output();
    ASSERT_FALSE(game.Exited()) << game.Output();
}

} // namespace
