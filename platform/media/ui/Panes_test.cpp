/*
 * Tests the options panel, the image pane and the display picker, both by direct calls and through
 * synthesized clicks and keys. Drawing is checked by rendering a pane into an image of its own
 * size and reading single pixels. The picker tests replace the connected screens with a backend
 * whose layout each test can set, so thumbnail positions come out as exact numbers. That backend
 * must be installed before a picker is built and removed again before the fixture goes away.
 */
#include "platform/media/ui/CDisplayPicker.h"
#include "platform/media/ui/CImagePane.h"
#include "platform/media/ui/COptionsPanel.h"

#include "platform/media/ui/CCheckBox.h"
#include "platform/media/ui/CEditText.h"
#include "platform/media/ui/CMacWindow.h"

#include "host/display/Display.h"
#include "host/ui/InputSynthesis.h"
#include "host/ui/Toolkit.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/images/CImageBuffer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace host::ui;

namespace {

// Draws a pane's content into a surface of its size.
class Canvas {
public:
    Canvas(CUserPane* pane)
    {
        const CRect bounds = pane->GetBounds();
        // A new image surface starts fully transparent, so a pixel that is not zero was drawn by
        // the pane. Blank depends on this.
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bounds.Width(), bounds.Height());
        cairo_t* cr = cairo_create(surface);
        pane->DrawContent(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    ~Canvas() { cairo_surface_destroy(surface); }
    // Takes coordinates local to the pane, with its top left at 0, 0. There is no range check, so
    // callers must stay inside the pane's size.
    UInt32 At(int x, int y) const
    {
        auto* pixels = reinterpret_cast<const UInt32*>(cairo_image_surface_get_data(surface));
        return pixels[y * (cairo_image_surface_get_stride(surface) / 4) + x];
    }
    bool Blank() const
    {
        for (int y = 0; y < cairo_image_surface_get_height(surface); ++y)
            for (int x = 0; x < cairo_image_surface_get_width(surface); ++x)
                if (At(x, y) != 0)
                    return false;
        return true;
    }
    cairo_surface_t* surface;
};

// Opens a window for each test. The derived picker fixture calls this SetUp first and this
// TearDown last, so the window outlasts its own changes.
class ToolkitTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureDisplay());
        ASSERT_TRUE(InitToolkit());
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, Rect{100, 100, 540, 600}, &window), noErr);
    }
    void TearDown() override { DisposeWindow(window); }
    WindowRef window = nullptr;
};

// ---- options panel

class RecordingPanel : public COptionsPanel {
public:
    using COptionsPanel::COptionsPanel;
    // Only counts, so a test can tell that RevertSettings does its work by reading the settings
    // again.
    void ReadSettings() override { reads++; }
    void ControlChanged(CControl* control, SInt32 value) override { changes.push_back({control, value}); }
    int reads = 0;
    std::vector<std::pair<CControl*, SInt32>> changes;
};

TEST_F(ToolkitTest, AnOptionsPanelHearsTheHitsOfItsControls)
{
    auto* panel = new RecordingPanel(window, CRect(10, 10, 410, 310), "Video");
    EXPECT_STREQ(panel->GetValueText().GetUTF8(), "Video");
    // The recording panel doesn't override these three, so this fixes the base class's answers:
    // nothing to write, not modified and not default.
    EXPECT_FALSE(panel->WriteSettings());
    EXPECT_FALSE(panel->IsModified());
    EXPECT_FALSE(panel->IsDefault());
    panel->RevertSettings();
    EXPECT_EQ(panel->reads, 1);

    auto* box = new CCheckBox(window, CRect(20, 20, 220, 44), "Shadows", 0);
    // Being a subview is what makes the panel hear the box. The box starts at 0, so the click
    // reports the new value 1.
    panel->AddSubview(box);
    ShowWindow(window);
    RunToolkitFor(0.3);
    ASSERT_TRUE(CanSynthesizeInput());
    SynthesizeControlClick(box->GetControlRef());
    RunToolkitFor(0.2);
    ASSERT_EQ(panel->changes.size(), 1u);
    EXPECT_EQ(panel->changes[0].first, box);
    EXPECT_EQ(panel->changes[0].second, 1);

    // A control outside the panel is not the panel's.
    auto* other = new CCheckBox(window, CRect(20, 400, 220, 424), "Other", 0);
    // This box shares the window but was never added to the panel, so the count must stay at the
    // one change from before.
    SynthesizeControlClick(other->GetControlRef());
    RunToolkitFor(0.2);
    EXPECT_EQ(panel->changes.size(), 1u);
}

class KeyPanel : public COptionsPanel {
public:
    using COptionsPanel::COptionsPanel;
    SInt16 KeyDown(SInt16, SInt16 charCode, UInt32) override
    {
        keys.push_back(charCode);
        // Returns 1 for a key it takes and 0 for one it leaves. Both are recorded first, so the
        // test sees which keys arrived whatever the answer.
        return charCode == 'x' ? 1 : 0;
    }
    std::vector<SInt16> keys;
};

TEST_F(ToolkitTest, APaneGetsOnlyTheKeysOfItsOwnFocus)
{
    // Embedding lets the panel hold the field, and the two focus flags let a click on its empty
    // area give it the keyboard.
    auto* panel = new KeyPanel(window, CRect(10, 10, 410, 310), "Keys",
                               kControlSupportsEmbedding | kControlSupportsFocus | kControlGetsFocusOnClick);
    auto* field = new CEditText(window, CRect(20, 20, 220, 44), "", false, false, true);
    panel->AddSubview(field);
    ShowWindow(window);
    RunToolkitFor(0.3);
    ASSERT_TRUE(CanSynthesizeInput());
    // Typing into the field inside the panel.
    SynthesizeControlClick(field->GetControlRef());
    SynthesizeText("ab");
    RunToolkitFor(0.2);
    // Keys typed in the embedded field must not pass through the panel around it.
    EXPECT_TRUE(panel->keys.empty());
    EXPECT_STREQ(field->GetValueText().GetUTF8(), "ab");
    // With the focus on the panel itself: a key it takes, and one it leaves.
    SynthesizeClick(window, 10 + 300, 10 + 200);
    SynthesizeText("xy");
    RunToolkitFor(0.2);
    EXPECT_EQ(panel->keys, (std::vector<SInt16>{'x', 'y'}));
    // The panel declined the 'y', and even so it must not end up in the field that had the focus
    // before.
    EXPECT_STREQ(field->GetValueText().GetUTF8(), "ab");
}

// ---- image pane

// An image with a red top half and a blue bottom half.
CImage* TopRedBottomBlue(int width, int height)
{
    auto* image = new CImage(width, height, 32, 1);
    CImageBuffer* buffer = image->GetImageBuffer();
    // With no buffer the loop is skipped and the image is returned unpainted. Rows are found by
    // the buffer's own row size, which can be more than width * 4 bytes.
    for (int y = 0; buffer != nullptr && y < height; ++y) {
        auto* row = reinterpret_cast<UInt32*>(static_cast<UInt8*>(buffer->GetBaseAddress()) + y * buffer->GetRowBytes());
        for (int x = 0; x < width; ++x)
            row[x] = y < height / 2 ? 0xFFFF0000u : 0xFF0000FFu;
    }
    return image;
}

TEST_F(ToolkitTest, AnImagePaneDrawsItsPictureUprightAndScaled)
{
    // The pane takes over the image, so the test never deletes it. The picture is stretched from 8
    // x 4 to 100 x 50, which puts the change of colour at row 25.
    auto* pane = new CImagePane(window, CRect(30, 40, 130, 90), TopRedBottomBlue(8, 4));
    ASSERT_NE(pane->GetImage(), nullptr);
    Canvas canvas(pane);
    // Rows 5 and 45 keep away from row 25, where scaling could blend the colours. The two corner
    // checks show that the picture covers the whole pane.
    EXPECT_EQ(canvas.At(50, 5), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(50, 45), 0xFF0000FFu);
    EXPECT_EQ(canvas.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(99, 49), 0xFF0000FFu);

    // Handing back the picture it holds keeps it (it is over the owned image).
    pane->SetImage(pane->GetImage());
    EXPECT_EQ(Canvas(pane).At(50, 45), 0xFF0000FFu);

    // Null takes the picture away, after which the pane draws nothing at all.
    pane->SetImage(nullptr);
    EXPECT_TRUE(Canvas(pane).Blank());
    DisposeControl(pane->GetControlRef());
}

TEST_F(ToolkitTest, AnImagePaneKeepsItsOwnReferenceToAPicture)
{
    CImage* source = TopRedBottomBlue(4, 4);
    CGImageRef picture = source->CreateCGImage();
    ASSERT_NE(picture, nullptr);
    auto* pane = new CImagePane(window, CRect(0, 0, 20, 20), picture);
    auto* second = new CImagePane(window, CRect(0, 30, 20, 50), picture);
    // Setting the picture it already holds must leave the reference count balanced. One release
    // too many would show when the test uses the picture after both panes are gone.
    second->SetImage(picture);
    DisposeControl(pane->GetControlRef());
    DisposeControl(second->GetControlRef());
    // Both panes gave their references back; ours is still good.
    EXPECT_EQ(CGImageGetWidth(picture), 4u);
    // Row 3 is the last of four, so it belongs to the blue half.
    EXPECT_EQ(CGImageGetPixelForTesting(picture, 0, 3), 0xFF0000FFu);

    auto* third = new CImagePane(window, CRect(0, 0, 20, 20), picture);
    CGImageRelease(picture);
    EXPECT_EQ(Canvas(third).At(10, 2), 0xFFFF0000u); // the pane's reference keeps it
    DisposeControl(third->GetControlRef());
    // These panes were given the CGImageRef and not the CImage, so the source still belongs to the
    // test.
    delete source;
}

// ---- display picker

// Displays laid out as the test says, standing in for the connected screens.
class DesktopBackend : public host::display::DisplayBackend {
public:
    std::vector<uint32_t> GetDisplays() override
    {
        std::vector<uint32_t> ids;
        // Display numbers start at 1, so the screen at index 0 is display 1. GetBounds reverses
        // this and refuses 0 and numbers past the end.
        for (size_t i = 0; i < screens.size(); ++i)
            ids.push_back(uint32_t(i + 1));
        return ids;
    }
    bool GetBounds(uint32_t display, Rect& bounds) override
    {
        if (display == 0 || display > screens.size())
            return false;
        bounds = screens[display - 1];
        return true;
    }
    // Modes and gamma are the same fixed answers for each display; the tests here depend only on
    // the bounds and on the count of gamma restores.
    std::vector<host::display::Mode> GetModes(uint32_t) override { return {{1024, 768, 32, 60}}; }
    bool GetCurrentMode(uint32_t, host::display::Mode& mode) override
    {
        mode = {1024, 768, 32, 60};
        return true;
    }
    bool Capture(uint32_t, bool) override { return true; }
    void ReleaseAll() override {}
    bool SwitchToMode(uint32_t, const host::display::Mode&) override { return true; }
    int GetGamma(uint32_t, host::display::GammaRamp&) override { return 0; }
    int SetGamma(uint32_t, const host::display::GammaRamp&) override { return 0; }
    void RestoreSavedGamma() override { gammaRestores++; }
    bool Fade(double, float, float, bool) override { return true; }

    std::vector<Rect> screens;
    int gammaRestores = 0;
};

Boolean AcceptAll(GDHandle, UInt32, void* calls)
{
    // The counter is optional: tests that don't care how often the filter runs pass no data.
    if (calls != nullptr)
        ++*static_cast<int*>(calls);
    return true;
}

Boolean RejectAll(GDHandle, UInt32, void*)
{
    return false;
}

Boolean AllButTheFirst(GDHandle, UInt32 id, void*)
{
    return id != 1;
}

class DisplayPickerTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        host::display::SetBackend(&backend);
        CDisplayManager::ResetForTesting();
        // With top, left, bottom, right order this is a 1024 x 768 main display and a 1280 x 1024
        // one directly to its right. The screens are in place before the display manager is asked
        // for the main display.
        backend.screens = {Rect{0, 0, 768, 1024}, Rect{0, 1024, 1024, 2304}};
        CDisplayManager::AddModule(2, new CDMModuleCG());
        ASSERT_TRUE(CDisplayManager::SetCurrentModule(2));
        ASSERT_EQ(CDisplayManager::SetDisplay(CDisplayRef::MainDisplay()), noErr);
    }
    void TearDown() override
    {
        CDisplayManager::ResetForTesting();
        // The backend is a member of this fixture, so it is detached before the fixture is
        // destroyed and leaves a dangling pointer.
        host::display::SetBackend(nullptr);
        ToolkitTest::TearDown();
    }
    CDisplayPicker* NewPicker(DisplayFilterProc filter, void* data = nullptr)
    {
        auto* picker = new CDisplayPicker(window, CRect(10, 10, 470, 410), "Display", "Choose a display", filter, data);
        // Reading the settings takes up the current display, and updating the controls then shows
        // it as selected. Tests start from a picker in that state and dispose of its control
        // themselves.
        picker->ReadSettings();
        picker->UpdateControls();
        return picker;
    }
    DesktopBackend backend;
};

std::vector<SInt16> Sides(const Rect& r)
{
    // Turns a Rect into a vector, which can be compared with == and is printed by gtest when a
    // check fails.
    return {r.top, r.left, r.bottom, r.right};
}

TEST_F(DisplayPickerTest, ThumbnailsKeepTheArrangementWithinTheArea)
{
    // The area of a 460 x 400 pane: 30 inside, below the caption.
    struct Case {
        std::vector<Rect> screens;
        std::vector<std::vector<SInt16>> thumbnails;
    };
    // The area runs from 30 to 430 across and 94 to 370 down, so 400 x 276. A single 1024 x 768
    // display is limited by its height: 276 / 768 makes it 368 wide, and half of the spare 32 puts
    // its left side at 46. Two side by side span 2304 x 1024 and are limited by width: 400 / 2304
    // makes them about 177 high, which leaves about 49 above, hence the top at 143.
    const Case cases[] = {
        // One display: as wide as it fits, centred across.
        {{Rect{0, 0, 768, 1024}}, {{94, 46, 370, 414}}},
        // Side by side: the full width, centred down.
        {{Rect{0, 0, 768, 1024}, Rect{0, 1024, 1024, 2304}}, {{143, 30, 275, 207}, {143, 207, 320, 430}}},
        // A display above the main one (negative coordinates).
        {{Rect{0, 0, 480, 640}, Rect{-480, 0, 0, 640}}, {{232, 138, 370, 322}, {94, 138, 232, 322}}},
    };
    for (const Case& c : cases) {
        backend.screens = c.screens;
        int calls = 0;
        CDisplayPicker* picker = NewPicker(AcceptAll, &calls);
        // The filter must be asked exactly once about each display.
        EXPECT_EQ(calls, int(c.screens.size()));
        std::vector<std::vector<SInt16>> seen;
        for (const Rect& r : picker->GetThumbnails())
            seen.push_back(Sides(r));
        // In the last case the displays together span 640 x 960 from top -480. The scale of 276 /
        // 960 makes each 184 x 138, so the upper one starts at 94 and the main one at 94 + 138 =
        // 232.
        EXPECT_EQ(seen, c.thumbnails) << c.screens.size();
        DisposeControl(picker->GetControlRef());
    }
}

TEST_F(DisplayPickerTest, TheMainDisplayShowsAMenuBarAndTheSelectionIsFramedRed)
{
    CDisplayPicker* picker = NewPicker(AcceptAll);
    ASSERT_EQ(picker->GetThumbnails().size(), 2u);
    EXPECT_EQ(picker->GetSelectedIndex(), 0);
    const Rect main = picker->GetThumbnails()[0];
    const Rect second = picker->GetThumbnails()[1];
    {
        // A canvas is a snapshot taken when it is built, so the change of selection below needs a
        // second one.
        Canvas canvas(picker);
        EXPECT_EQ(canvas.At(main.left + 20, main.top + 1), 0xFFFF0000u);  // selected frame over the bar
        EXPECT_EQ(canvas.At(main.left + 20, main.top + 5), 0xFFFFFFFFu);  // the menu bar
        EXPECT_EQ(canvas.At(main.left + 20, main.top + 7), 0xFF444444u);  // the line under it
        EXPECT_EQ(canvas.At(second.left + 20, second.top + 5), 0xFF528ACCu); // no bar, no frame
        EXPECT_EQ(canvas.At(second.left + 20, second.top + 40), 0xFF528ACCu);
    }
    // Character 9 is Tab. The picker takes it, answers 1 and moves the selection to the second
    // display.
    EXPECT_EQ(picker->KeyDown(0, 9, 0), 1);
    Canvas canvas(picker);
    EXPECT_EQ(canvas.At(second.left + 20, second.top + 1), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(second.left + 20, second.top + 3), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(second.left + 20, second.top + 4), 0xFF528ACCu); // three frames deep
    // With the frame gone, the same spot that was red before now shows the white menu bar.
    EXPECT_EQ(canvas.At(main.left + 20, main.top + 1), 0xFFFFFFFFu);
    DisposeControl(picker->GetControlRef());
}

TEST_F(DisplayPickerTest, TabAndShiftTabWrapRoundTheDisplays)
{
    backend.screens = {Rect{0, 0, 768, 1024}, Rect{0, 1024, 768, 2048}, Rect{0, 2048, 768, 3072}};
    CDisplayPicker* picker = NewPicker(AcceptAll);
    struct Step {
        SInt16 charCode;
        UInt32 modifiers;
        SInt16 result;
        SInt16 index;
    };
    // The steps build on each other: the selection starts at 0 and goes to 2, 0 and 1, then stays
    // at 1 for the keys the picker leaves.
    const Step steps[] = {
        {9, 0x200, 1, 2}, // Shift-Tab from the first selects the last
        {9, 0, 1, 0},     // Tab from the last selects the first
        {9, 0, 1, 1},
        {'a', 0, 0, 1},   // other keys are not the picker's
        {13, 0, 0, 1},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(picker->KeyDown(0, s.charCode, s.modifiers), s.result) << s.charCode;
        EXPECT_EQ(picker->GetSelectedIndex(), s.index) << s.charCode;
    }
    // Keys choose without switching the game's display; writing does.
    EXPECT_EQ(picker->GetSelectedDisplay().GetDisplayID(), 2u);
    EXPECT_EQ(GetCurrentDisplay().GetDisplayID(), 1u);
    EXPECT_TRUE(picker->IsModified());
    // False is not a sign of failure here: the next check shows that the chosen display has been
    // switched to.
    EXPECT_FALSE(picker->WriteSettings());
    EXPECT_EQ(GetCurrentDisplay().GetDisplayID(), 2u);
    DisposeControl(picker->GetControlRef());
}

TEST_F(DisplayPickerTest, AFilterThatRejectsEveryDisplayLeavesOnlyTheCaption)
{
    // A null filter gives the same empty list as one that refuses every display. Tab and clicks
    // then have nothing to choose, and both answer 0.
    for (DisplayFilterProc filter : {RejectAll, DisplayFilterProc(nullptr)}) {
        CDisplayPicker* picker = NewPicker(filter);
        EXPECT_TRUE(picker->GetDisplays().empty());
        EXPECT_TRUE(picker->GetThumbnails().empty());
        EXPECT_EQ(picker->KeyDown(0, 9, 0), 0);
        EXPECT_EQ(picker->HitTest(Point{200, 200}), 0);
        EXPECT_TRUE(Canvas(picker).Blank()); // the caption is a control of its own
        EXPECT_STREQ(picker->GetCaption()->GetValueText().GetUTF8(), "Choose a display");
        DisposeControl(picker->GetControlRef());
    }
}

TEST_F(DisplayPickerTest, TheFilterDecidesWhichDisplaysAreListed)
{
    CDisplayPicker* picker = NewPicker(AllButTheFirst);
    ASSERT_EQ(picker->GetDisplays().size(), 1u);
    // A position in the list is not a display number: with display 1 filtered out, entry 0 is
    // display 2.
    EXPECT_EQ(picker->GetDisplays()[0].GetDisplayID(), 2u);
    // The one display fills the area's width (1280 x 1024 is wider than tall).
    EXPECT_EQ(Sides(picker->GetThumbnails()[0]), (std::vector<SInt16>{94, 57, 370, 402}));
    // The game's display is not listed: nothing listed is selected yet.
    picker->ControlChanged(nullptr, 0);
    EXPECT_EQ(picker->GetSelectedDisplay().GetDisplayID(), 2u);
    DisposeControl(picker->GetControlRef());

    // The application's debug filter takes every display.
    picker = NewPicker(DisplayManagerDebugCallback);
    EXPECT_EQ(picker->GetDisplays().size(), 2u);
    DisposeControl(picker->GetControlRef());
}

TEST_F(DisplayPickerTest, AClickChoosesAndSwitchesAtOnce)
{
    CDisplayPicker* picker = NewPicker(AcceptAll);
    const Rect main = picker->GetThumbnails()[0];
    const Rect second = picker->GetThumbnails()[1];
    // Point takes the vertical coordinate first, and the thumbnails are local to the pane, as
    // HitTest expects.
    const Point inMain{SInt16(main.top + 10), SInt16(main.left + 10)};
    const Point inSecond{SInt16(second.top + 10), SInt16(second.left + 10)};

    EXPECT_EQ(picker->HitTest(inMain), 0); // already selected: nothing changes
    EXPECT_EQ(backend.gammaRestores, 0);
    EXPECT_EQ(picker->HitTest(Point{5, 5}), 0);

    // The second thumbnail answers 2 while its index is 1, and 0 is the answer when nothing
    // changes.
    EXPECT_EQ(picker->HitTest(inSecond), 2);
    EXPECT_EQ(picker->GetSelectedIndex(), 1);
    EXPECT_EQ(picker->GetSelectedDisplay().GetDisplayID(), 2u);
    EXPECT_EQ(GetCurrentDisplay().GetDisplayID(), 2u);
    EXPECT_EQ(backend.gammaRestores, 1); // the displays' own colours put back
    // The switch has already been made, yet the picker still counts as modified, so the comparison
    // is not with the current display.
    EXPECT_TRUE(picker->IsModified());
    EXPECT_FALSE(picker->IsDefault());

    picker->SetDefaults();
    EXPECT_TRUE(picker->IsDefault());
    EXPECT_FALSE(picker->IsModified());
    // The defaults change the setting; the selected index is checked only after the controls have
    // been updated from it.
    picker->UpdateControls();
    EXPECT_EQ(picker->GetSelectedIndex(), 0);

    // A real click on the second thumbnail, through the toolkit.
    ShowWindow(window);
    RunToolkitFor(0.3);
    ASSERT_TRUE(CanSynthesizeInput());
    // SynthesizeClick wants window coordinates, across before down, so the pane's own offset of 10
    // is added to each.
    SynthesizeClick(window, 10 + second.left + 20, 10 + second.top + 20);
    RunToolkitFor(0.2);
    EXPECT_EQ(picker->GetSelectedIndex(), 1);
    EXPECT_EQ(picker->GetSelectedDisplay().GetDisplayID(), 2u);

    // The click gave the picker the focus: real Tab keys move the selection
    // round, without switching the game's display.
    SynthesizeKey("Tab");
    RunToolkitFor(0.1);
    EXPECT_EQ(picker->GetSelectedIndex(), 0);
    SynthesizeKey("Tab", true);
    RunToolkitFor(0.1);
    EXPECT_EQ(picker->GetSelectedIndex(), 1);
    SynthesizeKey("Tab");
    RunToolkitFor(0.1);
    EXPECT_EQ(picker->GetSelectedIndex(), 0);
    EXPECT_EQ(picker->GetSelectedDisplay().GetDisplayID(), 1u);
    // The game's display is still the one chosen by the click, although the keys have since moved
    // the selection to display 1.
    EXPECT_EQ(GetCurrentDisplay().GetDisplayID(), 2u);
    DisposeControl(picker->GetControlRef());
}

TEST_F(DisplayPickerTest, MovingThePaneRebuildsTheThumbnails)
{
    CDisplayPicker* picker = NewPicker(AcceptAll);
    picker->SetBounds(CRect(10, 10, 470, 210));
    // A 460 x 200 pane: the area is 400 x 76, so the height decides.
    EXPECT_EQ(Sides(picker->GetThumbnails()[0]), (std::vector<SInt16>{94, 144, 151, 220}));
    DisposeControl(picker->GetControlRef());
}

TEST(DisplayPickerIcon, TheIconIsHalfTheNextPowerOfTwoAtMost128)
{
    struct Case {
        SInt16 width, height, side;
    };
    // The results follow the smaller side less 20. For 85 that leaves 65, the next power of two is
    // 128 and half of it is 64. For 84 it leaves 64, already a power of two, so the icon is 32. A
    // side of 20 or less leaves no room and gives 0, and 300 would give 256 but stops at 128.
    for (const Case& c : {Case{100, 75, 32}, Case{400, 300, 128}, Case{84, 84, 32}, Case{85, 90, 64},
                          Case{30, 40, 8}, Case{20, 100, 0}, Case{5, 5, 0}})
        EXPECT_EQ(CDisplayPicker::GetIconSide(Rect{0, 0, c.height, c.width}), c.side) << c.width << "x" << c.height;
}

} // namespace
