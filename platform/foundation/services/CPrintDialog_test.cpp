/*
 * Checks the print dialog twice over: with no printing system at all, and with a recording one
 * that the fixture installs and whose answers the tests choose. A listener copies each broadcast
 * result at the moment it arrives, so later changes to the dialog's result do not alter what was
 * heard. The sheet test captures the callback the dialog hands to the printing system and calls it
 * itself, in place of a user. Dialogs reach the recorder through the global SetPrintingSystem, so
 * it has to be in place before a dialog fires.
 */
#include "platform/foundation/services/CPrintDialog.h"

#include <gtest/gtest.h>

namespace {

// The inherited parts start idle too: no timer is installed and no listener is present, yet
// broadcasting is already on, so a listener added later hears results without further setup.
TEST(CPrintDialog, StartsWithNothingMadeAndNoTimer)
{
    CPrintDialog dialog;
    EXPECT_EQ(dialog.GetParentWindow(), nullptr);
    EXPECT_EQ(dialog.GetResult().reserved, 0u);
    EXPECT_EQ(dialog.GetResult().kind, 0u);
    EXPECT_EQ(dialog.GetResult().accepted, 0);
    EXPECT_FALSE(dialog.IsBusy());
    EXPECT_FALSE(dialog.HasPrintingObjects());
    EXPECT_FALSE(dialog.IsInstalled());
    EXPECT_TRUE(dialog.IsBroadcasting());
    EXPECT_FALSE(dialog.HasListeners());
}

TEST(CPrintDialog, FiringTakesTheTimerAwayAndShowsNothingWithoutPrinting)
{
    CPrintDialog dialog;
    // The timer is installed only so that its removal can be seen; Fire is called by hand below.
    ASSERT_EQ(dialog.Install(60.0, 0.0), 0);
    ASSERT_TRUE(dialog.IsInstalled());
    dialog.Fire();
    EXPECT_FALSE(dialog.IsInstalled());
    // The session could not be made, so no request is left marked as running.
    EXPECT_EQ(dialog.GetResult().kind, 0u);
    EXPECT_FALSE(dialog.HasPrintingObjects());
}

} // namespace

#include "host/ui/Controls.h"
#include "host/ui/Dialogs.h"
#include "host/ui/Toolkit.h"

#include <string>
#include <vector>

namespace {

using namespace host::ui;

// The printing system this machine lacks: records the calls and answers as
// told.
class RecordingPrinting : public PrintingSystem {
public:
    // The names of the calls in the order they came; Release and GetResolution are not listed.
    std::vector<std::string> calls;
    // Any value but noErr breaks the making off after the session, before print settings are
    // reached.
    OSStatus failPageFormat = noErr;
    // The answer of an application-modal dialog; a sheet takes its answer from the argument passed
    // to sheetDone instead.
    Boolean answer = true;
    // Set by SessionUseSheets and not cleared afterwards, so from then on each dialog shown
    // through this object counts as a sheet.
    PMSheetDoneProcPtr sheetDone = nullptr;
    WindowRef sheetWindow = nullptr;
    int released = 0;

    OSStatus CreateSession(PMPrintSession* session) override
    {
        calls.push_back("CreateSession");
        *session = reinterpret_cast<PMPrintSession>(&session_);
        return noErr;
    }
    OSStatus CreatePageFormat(PMPageFormat* format) override
    {
        // Noted before the failure check, so a failed call still shows in the list.
        calls.push_back("CreatePageFormat");
        if (failPageFormat != noErr)
            return failPageFormat;
        *format = reinterpret_cast<PMPageFormat>(&format_);
        return noErr;
    }
    OSStatus SessionDefaultPageFormat(PMPrintSession, PMPageFormat) override
    {
        calls.push_back("DefaultPageFormat");
        return noErr;
    }
    OSStatus CreatePrintSettings(PMPrintSettings* settings) override
    {
        calls.push_back("CreatePrintSettings");
        *settings = reinterpret_cast<PMPrintSettings>(&settings_);
        return noErr;
    }
    OSStatus SessionDefaultPrintSettings(PMPrintSession, PMPrintSettings) override
    {
        calls.push_back("DefaultPrintSettings");
        return noErr;
    }
    OSStatus SessionValidatePageFormat(PMPrintSession, PMPageFormat, Boolean*) override
    {
        calls.push_back("ValidatePageFormat");
        return noErr;
    }
    OSStatus SessionUseSheets(PMPrintSession, WindowRef window, PMSheetDoneProcPtr done) override
    {
        calls.push_back("UseSheets");
        sheetWindow = window;
        sheetDone = done;
        return noErr;
    }
    OSStatus SessionPrintDialog(PMPrintSession, PMPrintSettings, PMPageFormat, Boolean* accepted) override
    {
        calls.push_back("PrintDialog");
        *accepted = sheetDone != nullptr ? false : answer; // a sheet answers later
        return noErr;
    }
    // The two values differ, so a mix-up of horizontal and vertical would show.
    OSStatus GetResolution(PMPageFormat, PMResolution* resolution) override
    {
        *resolution = PMResolution{300.0, 600.0};
        return noErr;
    }
    OSStatus Release(void*) override
    {
        // Counts releases of any object; the tests compare the total with the number of objects
        // made.
        ++released;
        return noErr;
    }

private:
    // Only the addresses matter: they serve as distinct non-null handles, and nothing in this
    // class reads through them.
    int session_ = 0, format_ = 0, settings_ = 0;
};

// Keeps what a listener sees during the broadcast. The parameter is the address of the dialog's
// own result, which is reset afterwards, so the fields are copied; the busy state is taken at the
// same moment.
class Answers : public CMsgListener {
public:
    explicit Answers(CPrintDialog& dialog) : dialog_(dialog) {}
    void ListenToMessage(UInt32 message, void* parameter) override
    {
        // The parameter is a DialogResult for this message only, so others leave before the cast.
        if (message != kMsgPrintDialogResult)
            return;
        auto* result = static_cast<const CPrintDialog::DialogResult*>(parameter);
        heard.push_back({result->kind, result->accepted, dialog_.IsBusy()});
    }
    struct Heard {
        UInt32 kind;
        UInt8 accepted;
        bool busy;
        bool operator==(const Heard& o) const { return kind == o.kind && accepted == o.accepted && busy == o.busy; }
    };
    std::vector<Heard> heard;

private:
    CPrintDialog& dialog_;
};

// The recorder is a member, so it is built before SetUp and outlives TearDown. Dialogs local to a
// test body are destroyed before TearDown and so release their objects while the recorder is still
// installed.
class PrintingTest : public testing::Test {
protected:
    void SetUp() override { SetPrintingSystem(&printing); }
    void TearDown() override { SetPrintingSystem(nullptr); }
    RecordingPrinting printing;
};

// Uses no fixture, so no printing system is installed here.
TEST(CPrintDialogAbsent, WithoutPrintingNothingIsMadeOrShown)
{
    CPrintDialog dialog;
    Answers answers(dialog);
    dialog.AddListener(&answers);
    EXPECT_EQ(dialog.EnsureSession(), kPMGeneralError);
    EXPECT_EQ(dialog.Prepare(kPrintDialogModePrint), kPMGeneralError);
    dialog.Fire();
    EXPECT_TRUE(answers.heard.empty());
    EXPECT_FALSE(dialog.HasPrintingObjects());
    // Starting from 1.0 proves that zeros are written, not merely left over.
    PMResolution resolution{1.0, 1.0};
    dialog.GetResolution(resolution);
    EXPECT_EQ(resolution.hRes, 0.0);
    EXPECT_EQ(resolution.vRes, 0.0);
}

TEST_F(PrintingTest, TheSessionIsMadeOnceInItsOrder)
{
    {
        CPrintDialog dialog;
        EXPECT_EQ(dialog.EnsureSession(), noErr);
        EXPECT_EQ(dialog.EnsureSession(), noErr);
        // The first call accounts for six entries, the second only for the last one: existing
        // objects are not made again, but the page format is validated each time.
        EXPECT_EQ(printing.calls,
                  (std::vector<std::string>{"CreateSession", "CreatePageFormat", "DefaultPageFormat",
                                            "CreatePrintSettings", "DefaultPrintSettings", "ValidatePageFormat",
                                            "ValidatePageFormat"}));
        PMResolution resolution{};
        dialog.GetResolution(resolution);
        EXPECT_EQ(resolution.hRes, 300.0);
        EXPECT_EQ(resolution.vRes, 600.0);
    }
    // Session, page format and print settings, one release each when the dialog goes.
    EXPECT_EQ(printing.released, 3);

    // A failure stops the making; what was made is kept and released.
    printing.calls.clear();
    printing.released = 0;
    printing.failPageFormat = -108;
    {
        CPrintDialog dialog;
        EXPECT_EQ(dialog.EnsureSession(), -108);
        EXPECT_NE(dialog.GetPrintSession(), nullptr);
        EXPECT_EQ(dialog.GetPageFormat(), nullptr);
        EXPECT_EQ(printing.calls, (std::vector<std::string>{"CreateSession", "CreatePageFormat"}));
    }
    // Only the session had been made, so there is one release and none for the missing objects.
    EXPECT_EQ(printing.released, 1);
}

TEST_F(PrintingTest, AnApplicationModalDialogAnswersAtOnce)
{
    CPrintDialog dialog;
    Answers answers(dialog);
    dialog.AddListener(&answers);
    ASSERT_EQ(dialog.Install(60.0, 0.0), 0);
    dialog.Fire();
    EXPECT_FALSE(dialog.IsInstalled());
    // Heard as kind 2 and accepted 1 while the dialog was busy; once Fire has returned, both the
    // kind and the busy state are cleared.
    EXPECT_EQ(answers.heard, (std::vector<Answers::Heard>{{kPrintDialogModePrint, 1, true}}));
    EXPECT_EQ(dialog.GetResult().kind, 0u);
    EXPECT_FALSE(dialog.IsBusy());
    printing.answer = false;
    // Fires again without a timer installed. A refusal is broadcast as well, with accepted 0.
    dialog.Fire();
    EXPECT_EQ(answers.heard.back(), (Answers::Heard{kPrintDialogModePrint, 0, true}));
}

TEST_F(PrintingTest, ASheetAnswersThroughItsWindow)
{
    // The way back from a sheet to its dialog is a property on a window, so real windows are
    // needed.
    ASSERT_TRUE(EnsureDisplay());
    ASSERT_TRUE(InitToolkit());
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, Rect{100, 100, 300, 400}, &window), noErr);
    WindowRef stranger = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, Rect{100, 100, 300, 400}, &stranger), noErr);
    {
        CPrintDialog dialog;
        Answers answers(dialog);
        dialog.AddListener(&answers);
        dialog.SetParentWindow(window);
        dialog.Fire();
        ASSERT_NE(printing.sheetDone, nullptr);
        EXPECT_EQ(printing.sheetWindow, window);
        EXPECT_TRUE(answers.heard.empty()); // the sheet is up
        // Unlike the modal case, the request still runs after Fire returns; its kind is cleared
        // when the sheet answers.
        EXPECT_EQ(dialog.GetResult().kind, kPrintDialogModePrint);

        // A window without the dialog's property: nothing happens.
        printing.sheetDone(dialog.GetPrintSession(), stranger, true);
        printing.sheetDone(dialog.GetPrintSession(), nullptr, true);
        EXPECT_TRUE(answers.heard.empty());

        // Only the window that carries the property brings the answer through, and it ends the
        // request.
        printing.sheetDone(dialog.GetPrintSession(), window, true);
        EXPECT_EQ(answers.heard, (std::vector<Answers::Heard>{{kPrintDialogModePrint, 1, true}}));
        EXPECT_EQ(dialog.GetResult().kind, 0u);
        dialog.RemoveListener(&answers);
    }
    // The dialog is gone: its window no longer leads to it.
    printing.sheetDone(nullptr, window, true);
    // The windows are disposed of last, because the late answer above needs one that has outlived
    // its dialog.
    DisposeWindow(stranger);
    DisposeWindow(window);
}

} // namespace
