// The information panels (startup, support, about) and the extras panel:
// their stored values, the texts they fill in and the addresses they open.
#include "platform/media/options/CAboutPanel.h"
#include "platform/media/options/CExtrasOptionsPanel.h"
#include "platform/media/options/CStartupOptionsPanel.h"
#include "platform/media/options/CSupportOptionsPanel.h"
#include "platform/media/options/OptionsTestSupport.h"

#include "platform/foundation/system/CDateTime.h"

using ry::test::OptionsTest;
using ry::test::Recorded;

namespace {

// ReportProc is a plain function pointer and cannot carry state, so the recorder keeps its results
// and its answer in these globals. SetUp resets both for each test.
std::vector<std::string> gReports;
bool gReportSent = true;
bool RecordReport(const CString& product)
{
    gReports.push_back(product.GetStdString(kCFStringEncodingUTF8));
    return gReportSent;
}

// Replaces the real report with the recorder and supplies the strings that the expected texts and
// addresses are made from.
class InformationPanelTest : public OptionsTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and, in TearDown, taken down last, so the strings and
        // the recorder are handled while it is in place.
        OptionsTest::SetUp();
        gReports.clear();
        gReportSent = true;
        CSupportOptionsPanel::SetReportProc(RecordReport);
        WriteStrings("Startup", "\"57\" = \"Checked %d day(s) ago\";\n\"58\" = \"Never checked\";\n"
                                "\"81\" = \"Checked today\";\n\"74\" = \"Playing a game\";\n"
                                "\"44\" = \"Report sent\";\n\"64\" = \"No report sent\";\n");
        // The placeholders are filled by the panel: the game's mail name goes into both patterns,
        // and the language string written below goes into the second place of the first one.
        WriteStrings("Orvex", "\"1\" = \"https://example.com/%s/faq/%s\";\n\"5\" = \"help-%s@example.com\";\n");
        WriteStrings("OrvexLang", "\"1\" = \"en\";\n");
    }
    void TearDown() override
    {
        // The pointer outlives the test, so it is put back to null here. That also covers a test
        // that installs a function of its own.
        CSupportOptionsPanel::SetReportProc(nullptr);
        OptionsTest::TearDown();
    }
    CRect Bounds() const { return CRect(0, 0, 600, 474); }
};

} // namespace

TEST_F(InformationPanelTest, TheLastCheckTextCountsWholeDays)
{
    // A fixed moment that fits in 32 bits, so adding 1 << 32 to a time in the table changes only
    // the upper half.
    const UInt64 now = 3'900'000'000ull;
    struct Case {
        UInt64 then;
        const char* text;
    } cases[] = {
        {now - 36 * 3600, "Checked 1 day(s) ago"}, {now - 23 * 3600, "Checked today"},
        {now - 10 * 86400, "Checked 10 day(s) ago"}, {0, "Never checked"},
        // Only the low 32 bits of each count: a wrap still counts forward.
        {now - 2 * 86400 + (1ull << 32), "Checked 2 day(s) ago"},
    };
    // Days are rounded down: 36 hours are a day and a half and count as 1, while 23 hours count as
    // 0 and read as today. A stored time of 0 means that no check was made.
    for (const Case& c : cases)
        EXPECT_EQ(DescribeLastCheck(now, c.then).GetStdString(kCFStringEncodingUTF8), c.text) << c.then;

    // From the store: 8 bytes only.
    auto* panel = new CStartupOptionsPanel(Window(), Bounds());
    (void)panel;
    auto* text = new CStaticText(Window(), CRect(0, 0, 200, 20), CString());
    // A day and a half lies 12 hours from the nearest change of the day count, so the moments that
    // pass before the clock is read again cannot alter the result.
    const UInt64 then = UInt64(CDateTime::Now().GetSeconds()) - 36 * 3600;
    UInt8 bytes[8];
    // Stores the time with its lowest byte first.
    for (int i = 0; i < 8; ++i)
        bytes[i] = UInt8(then >> (8 * i));
    RegWriteData(HKEY_CURRENT_USER, SetupKey(), "SULastCheckTime", bytes, 8, REG_BINARY);
    UpdateLastCheckText(text);
    EXPECT_STREQ(text->GetValueText().GetUTF8(), "Checked 1 day(s) ago");
    // The same data cut to 4 bytes has to be refused and treated as no check at all, not read as a
    // shorter number.
    RegWriteData(HKEY_CURRENT_USER, SetupKey(), "SULastCheckTime", bytes, 4, REG_BINARY);
    UpdateLastCheckText(text);
    EXPECT_STREQ(text->GetValueText().GetUTF8(), "Never checked");
}

TEST_F(InformationPanelTest, SwitchingUpdatesOffIsStoredOnQuit)
{
    auto* panel = new CSupportOptionsPanel(Window(), Bounds());
    panel->ReadSettings();
    panel->UpdateControls();
    CCheckBox* box = panel->GetUpdateSection().checkBox;
    // ReadSettings uses true as its default, so the box starts switched on when no value is
    // stored.
    EXPECT_EQ(box->GetValue(), 1);
    Click(box);
    EXPECT_EQ(box->GetValue(), 0);
    // The support panel's WriteSettings returns false whatever was changed; the stored values
    // below show that it did write.
    EXPECT_FALSE(panel->WriteSettings());
    EXPECT_EQ(Setting(SetupKey(), "SoftwareUpdatedCanCheck"), 0u);
    EXPECT_EQ(Setting(SetupKey(), "SoftwareUpdatedAskedUser"), 1u);

    // The startup panel's box reads off without the updater, and still writes.
    auto* startup = new CStartupOptionsPanel(Window(), Bounds());
    startup->ReadSettings();
    startup->UpdateControls();
    EXPECT_EQ(startup->GetUpdateSection().checkBox->GetValue(), 0);
    // Set to true beforehand so that the 0 found afterwards can only come from the startup panel's
    // WriteSettings.
    RegWriteBool(HKEY_CURRENT_USER, SetupKey(), "SoftwareUpdatedCanCheck", true);
    startup->WriteSettings();
    EXPECT_EQ(Setting(SetupKey(), "SoftwareUpdatedCanCheck"), 0u);
}

TEST_F(InformationPanelTest, TheReportIsBuiltForTheProductOnlyOnTheSecondAnswer)
{
    auto* panel = new CSupportOptionsPanel(Window(), Bounds());
    // The prepared answer takes the place of a click in the alert; SendReport makes a report only
    // for 2.
    Recorded().answer = 2;
    panel->SendReport();
    EXPECT_EQ(Recorded().alerts, std::vector<SInt32>{36});
    EXPECT_EQ(gReports, std::vector<std::string>{"KUBO Dovan Brenik"});
    EXPECT_STREQ(panel->GetStatusText()->GetValueText().GetUTF8(), "Report sent");
    EXPECT_TRUE(panel->GetReportButton()->IsEnabled());

    // The report is still made, but the recorder now says that it was not sent, which selects the
    // other status text.
    gReportSent = false;
    panel->SendReport();
    EXPECT_STREQ(panel->GetStatusText()->GetValueText().GetUTF8(), "No report sent");

    // Any other answer opens the questions page instead.
    Recorded().answer = 1;
    panel->SendReport();
    // Still the two reports from the earlier calls, so this third call made none.
    EXPECT_EQ(gReports.size(), 2u);
    EXPECT_EQ(Recorded().urls, std::vector<std::string>{"https://example.com/kubodovanbrenik/faq/en"});
    EXPECT_STREQ(panel->GetStatusText()->GetValueText().GetUTF8(), "No report sent");
}

TEST_F(InformationPanelTest, TheMailButtonOpensTheSupportAddress)
{
    auto* panel = new CSupportOptionsPanel(Window(), Bounds());
    // Calls the handler directly with the button. The value plays no part in choosing the mail
    // action, hence 0.
    panel->ControlChanged(panel->GetMailButton(), 0);
    EXPECT_EQ(Recorded().alerts, std::vector<SInt32>{23});
    EXPECT_EQ(Recorded().urls,
              std::vector<std::string>{"mailto:help-kubodovanbrenik@example.com?Subject=KUBO Dovan Brenik"});
}

TEST_F(InformationPanelTest, TheAboutPanelHasNoDocumentPopupWithoutDocuments)
{
    auto* panel = new CAboutPanel(Window(), Bounds());
    panel->ReadSettings();
    panel->UpdateControls();
    // With no documents the pop-up and its button are not created at all, so code that uses these
    // getters has to expect null.
    EXPECT_EQ(panel->GetDocumentPopup(), nullptr);
    EXPECT_EQ(panel->GetOpenButton(), nullptr);
    EXPECT_EQ(panel->GetGamePopup(), nullptr);
    EXPECT_EQ(panel->GetGameSelected(), 1);
    panel->WriteSettings();
    EXPECT_EQ(Setting(SetupKey(), "GameSelected"), 1u);
}

TEST_F(InformationPanelTest, TheExtrasPanelKeepsTheAwayMessageWhileTheBoxIsOff)
{
    auto* panel = new CExtrasOptionsPanel(Window(), Bounds());
    panel->ReadSettings();
    panel->UpdateControls();
    EXPECT_EQ(panel->GetPauseCheckBox()->GetValue(), 1);
    EXPECT_EQ(panel->GetAwayCheckBox()->GetValue(), 0);
    EXPECT_FALSE(panel->GetMessagePopup()->IsEnabled());
    ControlRef popup = panel->GetMessagePopup()->GetControlRef();
    // Asserted rather than expected, because the next lines read items 1 and 2 and need both to
    // exist.
    ASSERT_EQ(host::ui::CountPopupItems(popup), 2);
    EXPECT_EQ(host::ui::GetPopupItemText(popup, 1), "Playing a game");
    EXPECT_EQ(host::ui::GetPopupItemText(popup, 2), "Away");

    Click(panel->GetAwayCheckBox());
    EXPECT_TRUE(panel->GetMessagePopup()->IsEnabled());
    // Chosen while the pop-up is enabled. The box is then switched off again, so the test can tell
    // a message that is kept from one that is dropped with the box.
    panel->GetMessagePopup()->SetValue(2);
    Click(panel->GetAwayCheckBox());
    EXPECT_FALSE(panel->GetMessagePopup()->IsEnabled());
    EXPECT_FALSE(panel->WriteSettings());
    EXPECT_EQ(Setting(SetupKey(), "PauseiTunes"), 1u);
    EXPECT_EQ(Setting(SetupKey(), "SetiChatAway"), 0u);
    EXPECT_EQ(StoredString(SetupKey(), "iChatAwayMessage"), "Away");

    // Read back, the stored message is selected again.
    auto* again = new CExtrasOptionsPanel(Window(), Bounds());
    again->ReadSettings();
    again->UpdateControls();
    EXPECT_EQ(again->GetMessagePopup()->GetValue(), 2);
}

TEST_F(InformationPanelTest, TheProgressIndicatorShowsOnlyWhileTheReportIsMade)
{
    auto* panel = new CSupportOptionsPanel(Window(), Bounds());
    EXPECT_FALSE(panel->GetProgress()->IsVisible());
    // The function below must convert to a plain function pointer, which a lambda with captures
    // cannot do. Static locals can be used without capturing them.
    static CSupportOptionsPanel* watched = nullptr;
    static bool seen = false;
    // Assigned on every run, because the static initialisers take effect only the first time
    // through.
    watched = panel;
    seen = false;
    CSupportOptionsPanel::SetReportProc([](const CString&) {
        // Looks at the controls from inside the report call, the only moment at which the busy
        // state can be seen; by the time SendReport returns it has been undone.
        seen = watched->GetProgress()->IsVisible() && !watched->GetReportButton()->IsEnabled();
        return true;
    });
    Recorded().answer = 2;
    panel->SendReport();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(panel->GetProgress()->IsVisible());
    EXPECT_TRUE(panel->GetReportButton()->IsEnabled());
}
