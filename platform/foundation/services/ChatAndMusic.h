#pragma once

#include "platform/foundation/strings/CString.h"

#include <cstdint>
#include <memory>
#include <vector>

// While the game runs full screen the user's instant-messaging client is set
// away and the music player paused; afterwards only the changes made here are
// undone. The applications are reached through a backend; on this system no
// such application can be driven, so the default backend reports both as not
// running and every operation leaves things as they are.

enum ChatStatus : int {
    kChatStatusUnknown = 0,     // none of the below, or the question failed
    kChatStatusNotRunning = 1,
    kChatStatusAvailable = 2,
    kChatStatusAway = 3,
    kChatStatusIdle = 4,
    kChatStatusOffline = 5,
};

enum PlayerState : int {
    kPlayerStateUnknown = 0,
    kPlayerStateNotRunning = 1,
    kPlayerStateStopped = 2,
    kPlayerStatePlaying = 3,
    kPlayerStatePaused = 4,
};

// What the operations ask of the two applications.
class ChatAndMusicBackend {
public:
    virtual ~ChatAndMusicBackend() = default;
    virtual bool ChatRunning() = 0;
    virtual ChatStatus GetChatStatus() = 0;
    virtual OSStatus SetChatStatus(ChatStatus status) = 0;
    // Empty when the client does not answer.
    virtual CString GetChatStatusMessage() = 0;
    virtual OSStatus SetChatStatusMessage(const CString& message) = 0;
    virtual std::vector<CString> GetCustomAwayMessages() = 0;
    virtual PlayerState GetPlayerState() = 0;
    virtual OSStatus PausePlayer() = 0;
    virtual OSStatus PlayOrPausePlayer() = 0;
};

// Replaces the backend (tests); null restores the default.
void SetChatAndMusicBackend(std::unique_ptr<ChatAndMusicBackend> backend);
// Forgets what was changed (tests).
void ResetChatAndMusicState();

// The process serial number parameter of the original stays out: there are
// no processes to address.
bool FindChatProcess();
int GetChatStatus();
// Only 2, 3 and 5; anything else, or no client, gives -50.
OSStatus SetChatStatus(int status);
// Cut after 256 UTF-16 units.
CString GetChatStatusMessage();
void SetChatStatusMessage(const CString& text);
void SetChatAway();
void RestoreChatStatus();
// "Away" first, then the client's custom away messages; empty before 10.0.
std::vector<CString> GetChatAwayMessages();
int GetPlayerState();
void PauseMusicPlayer();
void ResumeMusicPlayer();
