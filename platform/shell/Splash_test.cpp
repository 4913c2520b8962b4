// The splash picture: shown centred and faded in when the game asks for one,
// gone when the game's window arrives.
#include "platform/shell/GameTestSupport.h"

#include "host/ui/Controls.h"
#include "host/ui/Toolkit.h"
#include "platform/media/images/CImage.h"
#include "platform/media/images/CImageBuffer.h"
#include "platform/media/ui/CImagePane.h"
#include "platform/shell/CSplashWindow.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Overrides the two properties that steer the splash, its switch and its picture path, and passes
// other codes to the base game.
class SplashGame : public CKUBODovanBrenikGame {
public:
    SInt32 wanted = 1;
    std::string picture;
    SInt32 GetIntProperty(UInt32 code) override
    {
        return code == FourCharCodeOf("spls") ? wanted : CKUBODovanBrenikGame::GetIntProperty(code);
    }
    const char* GetStringProperty(UInt32 code) override
    {
        // The returned pointer belongs to picture and holds until that string changes or the game
        // goes.
        return code == FourCharCodeOf("splp") ? picture.c_str() : CKUBODovanBrenikGame::GetStringProperty(code);
    }
};

class SplashTest : public ry::test::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(host::ui::EnsureDisplay());
        ASSERT_TRUE(host::ui::InitToolkit());
        // Relative picture paths are found in the data folder.
        const CFile data(CString(data_.string().c_str()), kCFURLPOSIXPathStyle);
        // The HFS form separates folders with colons; a trailing one is dropped so that the root
        // is passed without it.
        std::string root = UTF8FromString(data.GetPath(kCFURLHFSPathStyle));
        if (!root.empty() && root.back() == ':')
            root.pop_back();
        ASSERT_TRUE(CMacFilePath::SetRootFolder(CString(root.c_str()), true, 0));
        // A 64 x 32 picture: green over its top half, white below.
        CImage image(64, 32, 32, 1);
        CImageBuffer* buffer = image.GetImageBuffer();
        ASSERT_NE(buffer, nullptr);
        for (int y = 0; y < 32; ++y) {
            // Rows are stepped by the buffer's row bytes, since a row may take more than 64 * 4
            // bytes.
            auto* row = reinterpret_cast<UInt32*>(static_cast<UInt8*>(buffer->GetBaseAddress()) + y * buffer->GetRowBytes());
            for (int x = 0; x < 64; ++x)
                row[x] = y < 16 ? 0xFF00FF00u : 0xFFFFFFFFu;
        }
        ASSERT_EQ(image.ExportToFile((data_ / "Splash.png").string(), FourCharCodeOf("PNGf")), noErr);
    }
    // The tests count windows of this class to tell whether a splash is up.
    static std::vector<WindowRef> SplashWindows() { return host::ui::GetWindowsOfClass(host::ui::kPlainWindowClass); }
};

} // namespace

TEST_F(SplashTest, TheSplashShowsThePictureCentredAndFadedIn)
{
    SplashGame game;
    game.picture = "Splash.png";
    game.ShowSplash();
    ASSERT_EQ(SplashWindows().size(), 1u);
    WindowRef window = SplashWindows()[0];
    EXPECT_TRUE(host::ui::IsWindowVisible(window));
    // Full opacity is expected as soon as ShowSplash returns, so the fade has to finish inside
    // that call.
    float alpha = 0;
    ASSERT_EQ(host::ui::GetWindowAlpha(window, &alpha), noErr);
    EXPECT_FLOAT_EQ(alpha, 1.0f);

    Rect content{}, structure{};
    ASSERT_EQ(host::ui::GetWindowBounds(window, host::ui::kWindowContentRgn, &content), noErr);
    ASSERT_EQ(host::ui::GetWindowBounds(window, host::ui::kWindowStructureRgn, &structure), noErr);
    EXPECT_EQ(content.right - content.left, 64);
    EXPECT_EQ(content.bottom - content.top, 32);
    EXPECT_EQ(structure.top, content.top); // no frame
    // With no valid current display the main one is used. On a 1920 x 1080 screen at the origin
    // the content starts at left (1920 - 64) / 2 = 928 and top (1080 - 32) / 2 = 524.
    CDisplayRef display = GetCurrentDisplay().IsValid() ? GetCurrentDisplay() : CDisplayRef::MainDisplay();
    const Rect screen = display.GetRect();
    EXPECT_EQ(content.left, screen.left + (screen.right - screen.left - 64) / 2);
    EXPECT_EQ(content.top, screen.top + (screen.bottom - screen.top - 32) / 2);

    // The pane shows the picture the right way up.
    ControlRef root = nullptr, paneRef = nullptr;
    ASSERT_EQ(host::ui::GetRootControl(window, &root), noErr);
    ASSERT_EQ(host::ui::GetIndexedSubControl(root, 1, &paneRef), noErr);
    // The cast gives null when the first sub-control is not an image pane, which the next
    // assertion catches.
    auto* pane = dynamic_cast<CImagePane*>(CHIView::WrapView(paneRef, false));
    ASSERT_NE(pane, nullptr);
    // The pane draws into memory at the picture's own size, so surface rows match picture rows.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 32);
    cairo_t* cr = cairo_create(surface);
    pane->DrawContent(cr);
    cairo_destroy(cr);
    // Cairo needs a flush before its pixels are read directly.
    cairo_surface_flush(surface);
    auto* pixels = reinterpret_cast<const UInt32*>(cairo_image_surface_get_data(surface));
    // Cairo gives the stride in bytes; divided by 4 it counts 32-bit pixels and can index the
    // array.
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    // Row 4 lies in the green half and row 28 in the white one, so a picture drawn upside down
    // fails both checks.
    EXPECT_EQ(pixels[4 * stride + 10], 0xFF00FF00u);
    EXPECT_EQ(pixels[28 * stride + 10], 0xFFFFFFFFu);
    cairo_surface_destroy(surface);

    game.ShowSplash(); // one splash at a time
    EXPECT_EQ(SplashWindows().size(), 1u);
    game.PumpWhileSplash();
    game.CloseSplash();
    EXPECT_TRUE(SplashWindows().empty());
    // Closing again with no splash left has to be harmless.
    game.CloseSplash();
}

// Each case breaks one condition: the switch is off, the file is missing, the path is empty, or
// the name is not that of a picture. PumpWhileSplash must also return when there is no splash.
TEST_F(SplashTest, NoSplashUnlessAskedForAndLoadable)
{
    struct Case {
        SInt32 wanted;
        const char* picture;
    };
    for (const Case& c : {Case{0, "Splash.png"}, Case{1, "Missing.png"}, Case{1, ""}, Case{1, "Registry.xml"}}) {
        // A new game for each case keeps one case's state out of the next.
        SplashGame game;
        game.wanted = c.wanted;
        game.picture = c.picture;
        game.ShowSplash();
        EXPECT_TRUE(SplashWindows().empty()) << c.picture;
        game.PumpWhileSplash();
    }
}

// CloseSplash is not called here: the inner scope ends the game's life, and its destruction alone
// has to remove the window.
TEST_F(SplashTest, TheGameGoingClosesItsSplash)
{
    {
        SplashGame game;
        game.picture = "Splash.png";
        game.ShowSplash();
        EXPECT_EQ(SplashWindows().size(), 1u);
    }
    EXPECT_TRUE(SplashWindows().empty());
}
