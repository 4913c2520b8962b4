#pragma once

// Clips: draw objects with a timeline of their own, handing its frame to
// their children and firing their time events as the play position passes
// them; and pages, the clips that form one screen in a display layer.

#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/gui/GUIDrawObject.h"
#include "gameapi/gui/GUIEventData.h"

#include <cstdint>
#include <vector>

enum GUIPlayMode : uint32_t { kGUIPlayStopAtEnd = 0, kGUIPlayLooping = 1, kGUIPlayPingPong = 2 };
enum GUIPlayState : uint32_t { kGUIPlaying = 0, kGUIPaused = 1, kGUIFinished = 2 };

namespace GUIClipFlags {
constexpr uint32_t kForward = 1u << 0;
constexpr uint32_t kKeepTime = 1u << 1;
constexpr uint32_t kNoPlayOnAppPause = 1u << 2;
constexpr uint32_t kNoEventCheck = 1u << 5;
constexpr uint32_t kCacheVerts = 1u << 6;
} // namespace GUIClipFlags

// Set while the application is paused; clips with NoPlayOnAppPause hold still.
extern uint8_t gGUIApplicationPaused;
// The GUI's quad vertex cache mode, as the last clip drawn set it.
extern uint8_t gGUIQuadCacheOn;
extern uint32_t gGUIQuadCacheFill;
// The screen's background colour word a page with UseBackgroundCol sets.
extern uint32_t gGUIBackgroundColour;
// Receives the GUI's error texts with their level; none by default.
extern void (*gGUIErrorReporter)(const char* text, int32_t level);

class GUIClip : public GUIDrawObject {
public:
    GUIClip();
    GUIClip(const GUIClip& other);
    ~GUIClip() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    void Bind(ParseNode* node) override;
    int32_t HandleEvent(uint32_t code, void* data) override;
    // Keeps the frame for the clip's own keyframes; its children follow its timeline.
    void SetFrame(float frame) override;
    void Draw(const float* worldMatrix, uint32_t& colour) override;

    float CurrentFrame() const { return time * fps; }
    bool Forward() const { return (clipFlags & GUIClipFlags::kForward) != 0; }
    // Sets the direction with the stop frame that goes with it.
    void SetForward(bool forward);
    // Fires the time events triggered by the code at the current frame; with
    // a match only those naming its name.
    void DispatchToEvents(uint32_t code, const GUISerialiseEvent* match);
    // Gives every child the frame.
    void SetChildrenFrame(float frame);

    ISerialiseList timeEvents{this};
    uint32_t initialPlayMode = kGUIPlayStopAtEnd;
    uint32_t initialPlayState = 0; // "Play" 0, "Paused" 1
    float fps = 60.0f;
    float finishFrame = 0.0f;
    uint32_t playState = kGUIPaused;
    float time = 0.0f;
    float stopFrame = 0.0f;
    uint32_t clipFlags = GUIClipFlags::kForward;

protected:
    GUIClip(const char* typeName);
    GUIClip(CopyShell, const char* typeName);
    // The clip's part of a copy; the draw object's is done by the caller.
    void CopyClip(const GUIClip& other);
    int32_t Advance(const EventData* record);
    // Fires the taking-part time events whose frames lie in the range.
    void Walk(float low, bool lowOpen, float high, bool highOpen, bool frameZeroToo);
    void Finish();
    int32_t Callback(uint32_t code, void* data);
};

class GUIPage : public GUIClip {
public:
    GUIPage();
    GUIPage(const GUIPage& other);
    ~GUIPage() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    void Bind(ParseNode* node) override;
    int32_t HandleEvent(uint32_t code, void* data) override;
    void Draw(const float* worldMatrix, uint32_t& colour) override;

    int32_t layer = 0;
    uint8_t defaultLayerPage = 0;
    uint8_t useBackgroundColour = 1;
    uint8_t renderInGame = 0;
    GUIString* inputFocus = nullptr;
    GUIString* nextScreen = nullptr;
    int32_t chosenEntry = -1; // the menu choice a paused page plays on with
    uint32_t finishEventCode = 0;
    GUIPageHandler* handler = nullptr;
};

// The handlers pages bind to, searched in order.
extern CSListHeader<GUIPageHandler> gGUIPageHandlers;
// The path of the GUI project being read; pages name their files after it.
extern const char* gGUIProjectPath;

// "<project file name without extension>Pages\<page>.GIP", cut to 511 characters.
void GUIPage_FileName(const char* projectPath, const char* pageName, char* out, uint32_t size);
// The first page among the object and its ancestors, passing over clippers.
GUIPage* GUIObject_FindPage(ISerialise* object);
// The GUI thing's report of an error text at a level; dropped without a reporter.
void GUI_ReportError(int32_t level, const char* format, ...);
