// The framework on the real engine, headless on Mesa: a test game object runs
// frames with a track playing on a system stream and a virtual pad in port 0,
// and a system page is imposed and removed.
#include "Tevra/Source/DirectInput/GamePadTestSupport.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/GameFrameworkRun.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/levels/LevelContainerSchedule.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/foundation/system/Pending.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/rysoundregistry.h"
#include "ry2api/rycore/rymusic.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rysound3/OggFixture_test.h"
#include "ry2api/rysound3/rymusicplayer.h"
#include "ry2api/rysound3/rysoundsystem.h"
#include "ry2api/rysound3/rysoundvoice.h"
#include "ry2api/rysound3/rystreamplayer.h"
#include "tools/testmain/FreshProcess.h"
#include "tools/testmain/TestSupport.h"
#include "gameapi/framework/GameFrameworkGameThing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The debug log's lines, for the pending check.
std::string gLog;

FILE* OpenLog(const char*, const char*) { return std::tmpfile(); }
int PrintLog(FILE*, const char* format, ...)
{
    char line[CDebugLog::kLineBufferSize];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gLog += line;
    return n;
}
int FlushLog(FILE*) { return 0; }
int CloseLog(FILE* f) { return f ? std::fclose(f) : 0; }

// The bridge's engine services, none of which may report itself pending.
const char* const kBridgeServices[] = {
    "RySetArguments", "RyRequestTimerReset", "FrameworkMemoryManager reports", "engine level-freeze byte",
    "engine level step", "RyGetVisibilityOverride", "RySetSceneVisible", "placeable lists", "engine imposed byte",
    "particle time step", "engine shutdown preparation", "RyStreamPlayerPause", "RyStreamPlayerResume",
    "placed sound objects", "RySoundReleaseAll", "pad records", "RyPadSetRumble", "RySetLayerVisible",
    "engine short-boot byte", "RyViewSetCaptureTarget", "RySaveCoreCreate", "RySaveCoreBusy",
    "engine save refusal byte", "RyLightAccumulateFirst", "RyLightAccumulateSecond", "RyLightAccumulateThird"};

int32_t StreamState(int index)
{
    const RyStreamPlayer* stream = ryStreams[index];
    return stream && stream->created ? stream->playState : -1;
}

// The game: it hands the engine's passes to the framework's render stages,
// keeps its music going and fills the screen.
class TestGame : public BaseThing {
public:
    const char* GetName() const override { return "TestGame"; }
    void Update(ThingProcessData* data, const int32_t* registration, int32_t) override
    {
        if (!registration || *registration != 11)
            return;
        for (int pass = 0; pass < RY_VIEW_PASSES; ++pass) {
            ryViewTable[0].callbacks[pass] = LevelContainerManager_RenderStageCallback;
            ryViewTable[0].userWords[pass] = uintptr_t(pass);
        }
        // The music waits while a page is up (a paused stream still reads as playing).
        if (!Framework_HasPendingItems())
            RyMusicUpdate(&music, data ? data->frameTime : 0.0f);
    }
    void Render(ThingRenderData*, const int32_t* registration, int32_t) override
    {
        if (!registration || *registration != 800)
            return;
        ++drawn;
        RyDrawRect(-16 * 4000, -16 * 4000, 16 * 8000, 16 * 8000, 0xFF40A0E0u, nullptr);
    }

    RyMusicPlayer music{};
    uint32_t drawn = 0;
};

// What the run saw, checked after it.
struct Seen {
    bool playing = false;
    bool padActive = false;
    bool rumbling = false;
    int rumbleCalls = 0;
    bool musicPaused = false;
    std::vector<int32_t> pageCodes;
    bool grabbed = false;
    uint32_t handedOver = 0;
    uint32_t drawnBeforeGrab = 0;
    bool streamPaused = false;
    bool rumbleStopped = false;
    int grabDraws = 0;
    std::string atRemove;
    bool musicResumed = false;
    bool streamResumed = false;
    bool frameLimit = false;
};

Seen gSeen;
int gGrabDraws = 0;
void *gGrabDrawMaterial = nullptr;

// Two things of the last render stage on either side of the screen grab's
// draw before the pages (its registration 5501): what the engine's current
// view and primitive context hold after it and not before shows the grab drew.
class GrabDrawWatch : public BaseThing {
public:
    GrabDrawWatch() { thingFlags = kThingRunsUnderPages | kThingNoProcess; }
    const char* GetName() const override { return "GrabDrawWatch"; }
    void Render(ThingRenderData* data, const int32_t* registration, int32_t parameter) override
    {
        (void)data;
        (void)parameter;
        const uint32_t clear = ryViewTable[ryCurrentView].clearFlags;
        RYMTL* const material = g_PrimContext[0].material;
        if (registration && *registration < 5501) {
            clearBefore = clear;
            materialBefore = material;
            return;
        }
        if (clear == kGrabClear && clearBefore != kGrabClear) {
            ++gGrabDraws;
            if (material != materialBefore)
                gGrabDrawMaterial = material;
        }
    }
    // The clear vector the grab's draw leaves for the pages drawn over it.
    static constexpr uint32_t kGrabClear = 1280;
    uint32_t clearBefore = 0;
    RYMTL* materialBefore = nullptr;
};

// The framework, driven frame by frame through the scenario; every step
// waits for its condition, and the run ends after a bounded number of frames.
class EndToEndFramework : public GameFramework {
public:
    // The game plays its own music player, so the framework makes no sound
    // thing of its own (whose music list would become the current player).
    explicit EndToEndFramework(padtest::VirtualPad* pad) : pad_(pad) { options.flags12[7] = 0; }

    // The game's start: its thing, its music, its pad and the grab's target.
    void SelectVariant() override
    {
        GameFramework::SelectVariant();
        GameFramework_SetGameThing(this, &game);
        RySoundRegistryInit(false);
        RySoundRegisterFile("music\\theme", 1, 0);
        RySoundRegisterFile(nullptr, 1, 0);
        // The start-up made the sound layer without voices; the bank and the
        // system streams come with the game's samples.
        RySfxInit(nullptr);
        const std::string list = "ALBUM level\nQUIET music\\theme.ogg\nACTION music\\theme.ogg\n";
        arena_.resize(120000);
        uint8_t* cursor = arena_.data();
        listLoaded_ = RyMusicLoadListText(&game.music, list.data(), uint32_t(list.size()), &cursor,
                                          arena_.data() + arena_.size(), "ENG");
        RyMusicPlay(&game.music, 1, 0);
        RyPadAssign(0, 0);
        {
            RyGLContextSection section;
            grabTarget = RyTexCreate(103u, uint32_t(ryDeviceRecord.backBufferWidth),
                                     uint32_t(ryDeviceRecord.backBufferHeight), 1u, 0u, RY_TEX_USAGE_TARGET);
        }
        if (grabTarget) {
            screenGrab.captureTarget = uint32_t(grabTarget->id);
            grabMaterial = RyMtlCreatePlainDefault(1);
            if (grabMaterial) {
                grabMaterial->textureId = grabTarget->id;
                RyMtlUpdate(grabMaterial);
            }
            screenGrab.material = grabMaterial;
        }
    }

    bool RunFrame() override
    {
        const bool more = GameFramework::RunFrame();
        Seen& s = gSeen;
        switch (step_) {
        case 0: // the track plays, the pad in port 0 is active and rumbles
            if (!grabTarget || !grabMaterial || !listLoaded_ || !pad_->rumble)
                return false;
            s.padActive = (RyPadRecords[0].flags & RY_PAD_FLAG_ACTIVE) != 0;
            if (s.padActive && !rumbleSet_) {
                RyPadSetRumble(&RyPadRecords[0], 200, 100);
                rumbleSet_ = true;
            }
            s.playing = game.music.channels[0].state == RY_MUSIC_SLOT_PLAYING &&
                        StreamState(0) == RY_STREAM_PLAYING && RyStreamStatus(0) == 1;
            s.rumbling = pad_->rumble->calls.load() > 0 && pad_->rumble->low.load() != 0;
            if (s.playing && s.padActive && s.rumbling) {
                const int32_t stage = 8, before = 5500, after = 5502;
                levelContainers.AddRenderThing(&watchBefore_, &stage, &before, 0);
                levelContainers.AddRenderThing(&watchAfter_, &stage, &after, 0);
                s.rumbleCalls = pad_->rumble->calls.load();
                page.pauseFlag = 0; // the grab into the view's own capture slot
                impose.Impose(&page);
                s.musicPaused = game.music.channels[0].state == RY_MUSIC_SLOT_CUED;
                s.drawnBeforeGrab = game.drawn;
                step_ = 1;
            }
            break;
        case 1: // one frame later the grab has asked for that frame
            s.grabbed = screenGrab.state == FrameworkScreenGrabThing::kGrabbed;
            s.handedOver = ryRenderContexts[0].captureTextures[3];
            s.drawnBeforeGrab = game.drawn - s.drawnBeforeGrab;
            gGrabDraws = 0;
            step_ = 2;
            break;
        case 2: // the next frames draw it behind the page; the stream and the pad settle
            s.grabDraws += gGrabDraws;
            gGrabDraws = 0;
            s.streamPaused = StreamState(0) == RY_STREAM_PAUSED;
            s.rumbleStopped = pad_->rumble->calls.load() > s.rumbleCalls && pad_->rumble->low.load() == 0 &&
                              pad_->rumble->high.load() == 0;
            if (s.streamPaused && s.rumbleStopped && s.grabDraws > 0) {
                s.atRemove = "paused bits " + std::to_string(game.music.imposePaused) + ", channel state " +
                             std::to_string(game.music.channels[0].state) + ", current player " +
                             (RyMusicCurrent == &game.music ? "the game's" : "another");
                impose.Remove(&page, 0);
                LevelContainerManager_RemoveThing(&levelContainers, &watchBefore_);
                LevelContainerManager_RemoveThing(&levelContainers, &watchAfter_);
                s.pageCodes = page.codes;
                s.musicResumed = game.music.channels[0].state == RY_MUSIC_SLOT_PLAYING;
                step_ = 3;
            }
            break;
        case 3: // removing the page resumes the track
            s.streamResumed = StreamState(0) == RY_STREAM_PLAYING && RyStreamStatus(0) == 1;
            if (s.streamResumed)
                return false;
            break;
        }
        if (framesRun > kFrameLimit) {
            s.frameLimit = true;
            return false;
        }
        return more;
    }

    static constexpr uint32_t kFrameLimit = 3000;
    TestGame game;
    RecordingPage page{5};
    RyTexture* grabTarget = nullptr;
    RYMTL* grabMaterial = nullptr;

private:
    GrabDrawWatch watchBefore_, watchAfter_;
    padtest::VirtualPad* pad_;
    std::vector<uint8_t> arena_;
    int32_t listLoaded_ = 0;
    bool rumbleSet_ = false;
    int step_ = 0;
};

class FrameworkEndToEnd : public padtest::PadFixture {};

TEST_F(FrameworkEndToEnd, AnImposedPagePausesTheTrackStopsTheRumbleAndGrabsTheFrame)
{
    ry::test::ExpectInFreshProcess([this] {
        // The engine's settings and user data go into the run's own home.
        ry::test::TempDir home;
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
        CDebugLog* log = CDebugLog::GetInstance();
        log->SetHooks(OpenLog, PrintLog, FlushLog, CloseLog);
        log->SetOutputs(kLogFile);

        WriteDescription("pad.plist", padtest::XInputPadDescription());
        padtest::VirtualPad& pad = Attach(0x1234, 0x5678, 6, 4, 0, true);
        Start();
        ASSERT_TRUE(WaitFor([&] { return controller_->IsConnected(0); }));
        Sync();

        ry::test::FileLayerRoot data;
        data.Write("music/theme.ogg", ry::test::MakeOgg(2, 44100, 44100 * 4));
        if (!CDisplayManager::GetCurrentModule())
            CDisplayManager::AddModule(2, new CDMModuleCG());

        EndToEndFramework framework(&pad);
        char arg0[] = "game";
        char* argv[] = {arg0, nullptr};
        EXPECT_EQ(GameFramework_Run(&framework, 1, argv), 0);
        const Seen& s = gSeen;
        EXPECT_FALSE(s.frameLimit) << "the scenario did not finish within " << EndToEndFramework::kFrameLimit
                                   << " frames";
        EXPECT_TRUE(s.playing);
        EXPECT_TRUE(s.padActive);
        EXPECT_TRUE(s.rumbling);
        // The push pauses the music at once, and the stream pauses.
        EXPECT_TRUE(s.musicPaused);
        EXPECT_TRUE(s.streamPaused);
        // The pad's rumble is set to (0, 0).
        EXPECT_TRUE(s.rumbleStopped);
        // One frame later the grab has stored its target in the view's capture
        // slot, which the frame handed to the view's render context; the game
        // still drew that frame.
        EXPECT_TRUE(s.grabbed);
        EXPECT_EQ(s.handedOver, uint32_t(framework.grabTarget->id));
        EXPECT_EQ(s.drawnBeforeGrab, 1u);
        // The frames after it draw the grab's material behind the page.
        EXPECT_GE(s.grabDraws, 1);
        EXPECT_EQ(gGrabDrawMaterial, framework.grabMaterial);
        // Removing the page resumes what it paused.
        // It was imposed, ticked every frame, made current once the grab was
        // made, given the frames while current, and removed.
        ASSERT_GE(s.pageCodes.size(), 3u);
        EXPECT_EQ(s.pageCodes.front(), kImposedStarted);
        EXPECT_EQ(s.pageCodes.back(), kImposedStopped);
        EXPECT_EQ(std::count(s.pageCodes.begin(), s.pageCodes.end(), kImposedCurrent), 1);
        EXPECT_GE(std::count(s.pageCodes.begin(), s.pageCodes.end(), kImposedTick), 1);
        EXPECT_TRUE(s.musicResumed) << s.atRemove;
        EXPECT_TRUE(s.streamResumed);
        // Shutdown stops both system streams.
        EXPECT_TRUE(padtest::PadFixture::WaitFor([] { return RyStreamStatus(0) == 0 && RyStreamStatus(1) == 0; }));
        // The capture works: a service not built yet reports itself (probed
        // here, so the check holds whichever neighbours are built), and none
        // of the bridged services did.
        ReportPending("capture probe");
        EXPECT_NE(gLog.find("pending: capture probe"), std::string::npos) << gLog;
        for (const char* service : kBridgeServices)
            EXPECT_EQ(gLog.find(std::string("pending: ") + service), std::string::npos) << service << "\n" << gLog;
        gFrameworkEngine = FrameworkEngine_Defaults();
    });
}

} // namespace
