/*
 * Shows a GUI page as the play engine's modal root while an imposed state is current, and runs the
 * "BigMessage" box on top of that. Building a message looks up the page's parts and keeps them in
 * gBigMessage; when the message becomes current its labels and input events are set and the page
 * is started. GUI events then go to BigMessage_OnGUIEvent, which takes an answer only after the
 * "BigMessageFullOn" label, stores it in the current message and closes the page. Messages share
 * this page and its parts, so the cache has to be forgotten when the page goes.
 */
#include "gameapi/gui/ImposedStateMessage.h"

#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/GUITimelineEvents.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rystring.h"

#include <string>

BigMessageParts gBigMessage;
const char* gBigMessageAcceptLabel = "Accept";
const char* gBigMessageCancelLabel = "Back";
const char* gControllerMessageText = "Please reconnect controller %d (controller %d was removed)";

void BigMessage_Forget()
{
    // This clears lookedUp too, so the next message built searches again. Messages already built
    // keep their own page pointer.
    gBigMessage = BigMessageParts{};
}

ImposedStateGUIPage::~ImposedStateGUIPage()
{
    if (ownsPage)
        delete page;
}

int32_t ImposedStateGUIPage::HandleMessage(int32_t message)
{
    // A state without a page answers 0 to every message, the same reply that a finished page gives
    // below.
    if (!page)
        return 0;
    switch (message) {
    case kImposedCurrent: {
        PlayEngine::roots[PlayEngine::kModalRoot] = page;
        PlayEngine::SetInputFocus(page);
        EventData reset(gGUIFrameDelta);
        PlayEngine::PostEventToTree(page, kGUIEventReset, &reset, 0.0f, false);
        // The page may have been left finished by an earlier message, and the frame case would
        // then end this state at once, so play starts again each time the state becomes current.
        PlayEngine::StartPlay(page, true, 0, 0.0f, -1.0f, -1);
        break;
    }
    case kImposedFrame:
        if (page->playState == kGUIFinished)
            return 0;
        break;
    case kImposedNotCurrent:
    case kImposedStopped: {
        // Another state showing the same page keeps it.
        const auto* now = gGameFramework ? dynamic_cast<ImposedStateGUIPage*>(gGameFramework->impose.current)
                                         : nullptr;
        // The test against this matters while the framework still has this state as current: it
        // would otherwise match its own page and skip the clean-up.
        if (now && now != this && now->page == page)
            break;
        PlayEngine::RemoveFromFocusLists(page);
        // The modal root is cleared only while it still holds this page, so a page put there since
        // stays.
        if (PlayEngine::roots[PlayEngine::kModalRoot] == page)
            PlayEngine::roots[PlayEngine::kModalRoot] = nullptr;
        break;
    }
    default:
        break;
    }
    return removal == 0 ? 1 : 0;
}

namespace {

template <class T>
T* FindTyped(GUIDrawObject* root, const char* name)
{
    return dynamic_cast<T*>(GUIDrawObject_FindInTree(root, name));
}

GUISerialiseEvent* FindTimeEvent(GUIClip* clip, const char* name)
{
    // The first event with the name decides: if it has another type the result is null, and the
    // search does not go on.
    for (ISerialise* e = clip->timeEvents.First(); e; e = ISerialiseList::Next(e))
        if (GUIName_Equals(e->Name(), name))
            return dynamic_cast<GUISerialiseEvent*>(e);
    return nullptr;
}

GUIPage* FindBigMessagePage()
{
    // The GUI's own library comes first, and an object there with the right name but the wrong
    // type is passed over. The play engine is asked when there is no GUI or no match.
    if (GameGUIThing* gui = GameGUIThing::Instance())
        for (ISerialise* o = gui->library.pages.First(); o; o = ISerialiseList::Next(o))
            if (GUIName_Equals(o->Name(), "BigMessage"))
                if (auto* page = dynamic_cast<GUIPage*>(o))
                    return page;
    return PlayEngine::FindPage("BigMessage");
}

void LookUpBigMessage()
{
    if (gBigMessage.lookedUp)
        return;
    GUIPage* page = FindBigMessagePage();
    if (!page)
        return; // looked up again by the next message
    // Set only once a page is found. Parts the page lacks stay null, and each use below checks for
    // that.
    gBigMessage.lookedUp = true;
    gBigMessage.page = page;
    gBigMessage.messageText = FindTyped<GUIText>(page, "MessageText");
    gBigMessage.pressButtonText = FindTyped<GUIText>(page, "PressButtonText");
    gBigMessage.cancelText = FindTyped<GUIText>(page, "CancelText");
    gBigMessage.inputA = FindTimeEvent(page, "BigMessageInputA");
    gBigMessage.inputB = FindTimeEvent(page, "BigMessageInputB");
}

void DressButton(GUIText* object, uint8_t shown, const char* label, const char* button)
{
    if (!object)
        return;
    object->SetVisibilityOverride(shown);
    // "Accept" and "[[CROSS]]" give "Accept [[CROSS]]"; a null label leaves just the space and the
    // button.
    const std::string text = std::string(label ? label : "") + " " + button;
    GUIText_SetKey(object, text.c_str());
}

void SetSuppressed(GUISerialiseEvent* event, bool suppressed)
{
    if (!event)
        return;
    if (suppressed)
        event->eventFlags |= GUIEventFlags::kSuppress;
    else
        event->eventFlags &= ~GUIEventFlags::kSuppress;
}

// Null also when the current state is some other kind of imposed state.
ImposedStateMessage* CurrentMessage()
{
    return gGameFramework ? dynamic_cast<ImposedStateMessage*>(gGameFramework->impose.current) : nullptr;
}

} // namespace

ImposedStateMessage::ImposedStateMessage(int32_t priority, const char* message, uint8_t accept, uint8_t cancel,
                                         int32_t pad)
    : ImposedStateGUIPage(priority, nullptr, 0), accept(accept), cancel(cancel)
{
    this->pad = pad;
    LookUpBigMessage();
    // The lookup has to run first, since the base was built with a null page. It was also given
    // ownsPage 0, so deleting a message leaves the shared page alone.
    page = gBigMessage.page;
    RyStrCpyS(text, sizeof text, message ? message : "");
}

ImposedStateMessage::~ImposedStateMessage()
{
    // Still set only if the close event was not sent, as BigMessage_Close takes the record off the
    // message first.
    delete closeRecord;
}

int32_t ImposedStateMessage::HandleMessage(int32_t message)
{
    if (message == kImposedCurrent && page) {
        DressButton(gBigMessage.pressButtonText, accept, gBigMessageAcceptLabel, "[[CROSS]]");
        DressButton(gBigMessage.cancelText, cancel, gBigMessageCancelLabel, "[[CIRCLE]]");
        // The events are shared, so the flag must be cleared as well as set: after a message
        // without cancel, the next one with cancel needs inputB working again.
        SetSuppressed(gBigMessage.inputA, accept == 0);
        SetSuppressed(gBigMessage.inputB, cancel == 0);
        if (gBigMessage.messageText)
            GUIText_SetKey(gBigMessage.messageText, text);
    }
    return ImposedStateGUIPage::HandleMessage(message);
}

ImposedStateMessage* ImposedStateMessage_Show(FrameworkImpose* impose, const char* text, int32_t priority,
                                              uint8_t accept, uint8_t cancel)
{
    auto* message = new ImposedStateMessage(priority, text, accept, cancel, -1);
    // With no impose the message is only built, and the caller is left holding it.
    if (impose)
        impose->Impose(message);
    return message;
}

ImposedStateMessage* ImposedStateMessage_ShowForPad(FrameworkImpose* impose, const char* text, int32_t priority,
                                                    uint8_t accept, int32_t pad)
{
    // Cancel is 0, so "inputb" cannot answer this message.
    auto* message = new ImposedStateMessage(priority, text, accept, 0, pad);
    if (impose)
        impose->Impose(message);
    return message;
}

int32_t BigMessage_OnGUIEvent(GUIObject* object, uint32_t code, void* record)
{
    ImposedStateMessage* m = CurrentMessage();
    if (!m)
        return 1;
    bool accepted = false, cancelled = false;
    switch (code) {
    case kGUIEventPlay:
        // Each new play of the page has to reach its label again before an answer counts.
        gBigMessage.ready = 0;
        break;
    case kGUIEventInputFirst + 6: // "inputa"
        accepted = m->accept != 0;
        break;
    case kGUIEventInputFirst + 7: // "inputb"
        cancelled = m->cancel != 0;
        break;
    case kGUIEventTimelineLabel: {
        const auto* label = record ? dynamic_cast<TimelineEventData*>(static_cast<EventData*>(record)) : nullptr;
        if (label && label->event && GUIName_Equals(label->event->Name(), "BigMessageFullOn"))
            gBigMessage.ready = 1;
        break;
    }
    default:
        break;
    }
    // The input flag is polled on whatever event arrives, so a key can answer on a plain time
    // event. This works even when accept is 0.
    if (m->anyInput && ((code >= kGUIEventInputFirst && code <= kGUIEventInputLast) || RyAnyInputFlag() != 0))
        accepted = true;
    // An answer given too early is dropped, not kept for later.
    if (!gBigMessage.ready || !(accepted || cancelled))
        return 1;
    if (m->pad != -1) {
        // A message tied to a pad needs an input record whose pad number maps to that slot, so a
        // time event cannot answer it, even with anyInput set.
        const auto* input = record ? dynamic_cast<EventInputData*>(static_cast<EventData*>(record)) : nullptr;
        if (!input || m->pad != RyPadGetSlot(uint32_t(input->pad), 1))
            return 1;
    }
    // Cleared before closing, so a second press during the closing animation does not answer
    // again.
    gBigMessage.ready = 0;
    m->answer = accepted ? 1 : 2;
    BigMessage_Close(object);
    return 1;
}

void BigMessage_Close(GUIObject* object)
{
    auto* root = dynamic_cast<GUIDrawObject*>(object);
    GUIDrawObject* frame = root ? GUIDrawObject_FindInTree(root, "frame_expand") : nullptr;
    GUIDrawObject* background = root ? GUIDrawObject_FindInTree(root, "logo_background1") : nullptr;
    GUIDrawObject* text = root ? GUIDrawObject_FindInTree(root, "bigmessagetext") : nullptr;
    // The animation needs all three parts, but the close event below is sent without them too.
    if (frame && background && text) {
        EventData resume(gGUIFrameDelta);
        PlayEngine::PostEvent(frame, kGUIEventResume, &resume, 0.0f, false);
        PlayEngine::PostEvent(background, kGUIEventResume, &resume, 0.0f, false);
        PlayEngine::StartPlay(text, true, 1, 0.0f, -1.0f, 0);
    }
    ImposedStateMessage* m = CurrentMessage();
    if (m && m->closeEvent) {
        FrameworkEventData* record = m->closeRecord;
        // The pointer is cleared before the record is handed over; otherwise the message's
        // destructor would delete it a second time.
        m->closeRecord = nullptr;
        FrameworkEvent_SendOwned(m->closeEvent, record);
    }
}
