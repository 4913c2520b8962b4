#pragma once

#include "host/cf/MacTypes.h"

#include <list>

class CMsgBroadcaster;

// Sent by a broadcaster that is being destroyed, with its own address.
inline constexpr UInt32 kMsgBroadcasterDied = 0x65626465; // 'ebde'
// Sent by the movie player when a movie reaches its end, with the player.
inline constexpr UInt32 kMsgMovieAtEnd = 0x6d6f6165; // 'moae'

// Receives messages from every broadcaster it is attached to. Destroying a
// listener detaches it everywhere first.
class CMsgListener {
public:
    CMsgListener();
    CMsgListener(const CMsgListener&) = delete;
    CMsgListener& operator=(const CMsgListener&) = delete;
    virtual ~CMsgListener();

    virtual void ListenToMessage(UInt32 message, void* parameter) = 0;

    bool IsListening() const { return fListening; }
    void SetListening(bool listening) { fListening = listening; }

    // The listener's side of attaching and detaching: the same as the
    // broadcaster's AddListener and RemoveListener.
    void AddBroadcaster(CMsgBroadcaster* broadcaster);
    void RemoveBroadcaster(CMsgBroadcaster* broadcaster);

private:
    friend class CMsgBroadcaster;

    bool fListening = true;
    std::list<CMsgBroadcaster*> fBroadcasters; // one entry per attachment
};

// Sends messages to its listeners in attachment order. Listeners may attach,
// detach, broadcast again or destroy the broadcaster while a message is
// delivered; a destroyed broadcaster ends every broadcast in progress on it.
class CMsgBroadcaster {
public:
    CMsgBroadcaster();
    CMsgBroadcaster(const CMsgBroadcaster&) = delete;
    CMsgBroadcaster& operator=(const CMsgBroadcaster&) = delete;
    virtual ~CMsgBroadcaster();

    // No test for an existing attachment: attaching twice delivers twice.
    void AddListener(CMsgListener* listener);
    // Removes every attachment of the listener.
    void RemoveListener(CMsgListener* listener);
    void BroadcastMessage(UInt32 message, void* parameter);

    bool IsBroadcasting() const { return fBroadcasting; }
    void SetBroadcasting(bool broadcasting) { fBroadcasting = broadcasting; }
    bool HasListeners() const { return !fListeners.empty(); }

private:
    bool fBroadcasting = true;
    UInt32 fChangeCount = 0;
    std::list<CMsgListener*> fListeners; // one entry per attachment
    bool* fDestroyedMark = nullptr;      // flag of the innermost broadcast in progress
};
