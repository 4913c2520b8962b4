/*
 * Sets the chat client away and pauses the music player, and later undoes just those changes. The
 * functions reach both applications through one process-wide backend, which reports nothing
 * running until another is set. The same state holds flags for what was changed here and the
 * message to put back: a flag goes up only when the backend reports success, and the matching
 * restore call acts only on a raised flag. A change therefore has to come before its restore.
 */
#include "platform/foundation/services/ChatAndMusic.h"

#include "platform/foundation/system/SystemInfo.h"

namespace {

constexpr OSStatus kParamErr = -50;
constexpr UInt32 kMaxMessageUnits = 256;

// Neither application exists on this system.
class AbsentApplications final : public ChatAndMusicBackend {
public:
    bool ChatRunning() override { return false; }
    ChatStatus GetChatStatus() override { return kChatStatusNotRunning; }
    OSStatus SetChatStatus(ChatStatus) override { return kParamErr; }
    CString GetChatStatusMessage() override { return CString(); }
    OSStatus SetChatStatusMessage(const CString&) override { return kParamErr; }
    std::vector<CString> GetCustomAwayMessages() override { return {}; }
    PlayerState GetPlayerState() override { return kPlayerStateNotRunning; }
    OSStatus PausePlayer() override { return kParamErr; }
    OSStatus PlayOrPausePlayer() override { return kParamErr; }
};

struct State {
    std::unique_ptr<ChatAndMusicBackend> backend = std::make_unique<AbsentApplications>();
    bool statusChanged = false;
    bool messageChanged = false;
    // Means something only while messageChanged is set; an empty text is a valid message to
    // restore.
    CString savedMessage;
    bool playerPaused = false;
};

State& TheState()
{
    // Built on first use, so the functions also work when called during static initialisation.
    static State state;
    return state;
}

ChatAndMusicBackend& Backend()
{
    return *TheState().backend;
}

} // namespace

void SetChatAndMusicBackend(std::unique_ptr<ChatAndMusicBackend> backend)
{
    // The change flags are left alone; ResetChatAndMusicState clears those.
    TheState().backend = backend ? std::move(backend) : std::make_unique<AbsentApplications>();
}

void ResetChatAndMusicState()
{
    State& s = TheState();
    s.statusChanged = false;
    s.messageChanged = false;
    s.savedMessage = CString();
    s.playerPaused = false;
}

bool FindChatProcess()
{
    return Backend().ChatRunning();
}

int GetChatStatus()
{
    if (!Backend().ChatRunning())
        return kChatStatusNotRunning;
    return Backend().GetChatStatus();
}

OSStatus SetChatStatus(int status)
{
    // Idle (4) can be reported by the client but not set.
    if (status != kChatStatusAvailable && status != kChatStatusAway && status != kChatStatusOffline)
        return kParamErr;
    if (!Backend().ChatRunning())
        return kParamErr;
    return Backend().SetChatStatus(ChatStatus(status));
}

CString GetChatStatusMessage()
{
    if (!Backend().ChatRunning())
        return CString();
    CString message = Backend().GetChatStatusMessage();
    if (message.GetLength() > kMaxMessageUnits)
        message = message.Left(kMaxMessageUnits);
    return message;
}

void SetChatStatusMessage(const CString& text)
{
    if (!Backend().ChatRunning())
        return;
    State& s = TheState();
    // Read before the new text goes out, as afterwards the old one could no longer be asked for.
    s.savedMessage = GetChatStatusMessage();
    if (Backend().SetChatStatusMessage(text) == 0)
        s.messageChanged = true;
}

void SetChatAway()
{
    const int status = GetChatStatus();
    // A client already away or offline is left as it is and raises no flag, so nothing is restored
    // later. An idle client (4) goes to away (3) and comes back as available (2).
    if ((status == kChatStatusAvailable || status == kChatStatusIdle) && SetChatStatus(kChatStatusAway) == 0)
        TheState().statusChanged = true;
}

void RestoreChatStatus()
{
    State& s = TheState();
    if (s.statusChanged) {
        SetChatStatus(kChatStatusAvailable);
        s.statusChanged = false;
    }
    if (s.messageChanged) {
        // The copy is needed: SetChatStatusMessage takes a reference and overwrites savedMessage
        // with the current text first, so passing the member itself would send the current text
        // back.
        const CString saved = s.savedMessage;
        SetChatStatusMessage(saved);
        // Cleared after the call, because a successful SetChatStatusMessage raises this flag
        // again.
        s.messageChanged = false;
    }
}

std::vector<CString> GetChatAwayMessages()
{
    const uint32_t version = GetSystemVersion();
    if (version == 0 || version < 0x1000)
        return {};
    std::vector<CString> messages{CString("Away")};
    for (const CString& m : Backend().GetCustomAwayMessages())
        messages.push_back(m);
    return messages;
}

int GetPlayerState()
{
    return Backend().GetPlayerState();
}

void PauseMusicPlayer()
{
    // A player that is not playing raises no flag, so it is not started later.
    if (GetPlayerState() == kPlayerStatePlaying && Backend().PausePlayer() == 0)
        TheState().playerPaused = true;
}

void ResumeMusicPlayer()
{
    State& s = TheState();
    const int state = GetPlayerState();
    // The backend call switches between play and pause, so it is made only when the player stands
    // still.
    if ((state == kPlayerStateStopped || state == kPlayerStatePaused) && s.playerPaused) {
        Backend().PlayOrPausePlayer();
        s.playerPaused = false;
    }
}
