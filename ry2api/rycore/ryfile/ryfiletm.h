#pragma once

// The development-host ("Target Manager") file device: files read and
// written on a remote host over one TCP link with short tagged messages. Off
// unless enabled; the host is loopback unless configured.

#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfiledevice.h"

struct RyHostLink;
// The link's connect and handshake (the socket layer's RyFileTMConnect).
typedef int (*RyFileTMConnectFn)(RyHostLink* link, const char* host, int zero, RyFileDevice* device);

constexpr int RY_TM_PORT = 51000;
constexpr int RY_TM_MESSAGE_BYTES = 1024;
constexpr uint32_t RY_TM_READ_CHUNK = 32768;
constexpr uint32_t RY_TM_WRITE_CHUNK = 1003;
constexpr uint32_t RY_TM_LISTING_BYTES = 33792;
constexpr int RY_TM_PENDING_CLOSES = 32;
constexpr int RY_TM_CLOSE_FRAMES = 30;

// Enables the device for the next file-system set-up: the host address (null
// keeps loopback) and the connect routine of the socket layer.
void RyFileTMEnable(const char* host, RyFileTMConnectFn connect);
bool RyFileTMEnabled();
// Tests use a free port instead of the fixed one; 0 restores it.
void RyFileTMSetPortForTests(int port);
// The link shared by every device (null before the first device).
RyHostLink* RyFileTMLink();
// Tests: frees the link (drop its socket through the socket layer first)
// and forgets the pending closes, so the next device connects afresh.
void RyFileTMResetForTests();

class RyFileDeviceTM : public RyFileDevice {
public:
    RyFileDeviceTM();
    ~RyFileDeviceTM() override;
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block);

    int FindFirst(const char* path) override;
    void FindClose(int slot) override;
    int FindNext(int slot, RyFileInfo* info) override;
    RyFile* Open(const char* resolvedPath, int mode) override;

    uint8_t* m_listing[RY_FIND_SLOTS] = {};
    uint32_t m_listingBytes[RY_FIND_SLOTS] = {};
    uint32_t m_listingCursor[RY_FIND_SLOTS] = {};
};

class RyFileTM : public RyFile {
public:
    RyFileTM(const char* path, uint32_t mode);
    ~RyFileTM() override;
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block);

    int Release() override;
    int32_t Read(void* buffer, int32_t size) override;
    int32_t Write(const void* buffer, int32_t size) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override { return m_position; }
    int64_t GetSize() override { return static_cast<int64_t>(m_size); }

    uint64_t m_size = 0;
    int64_t m_position = 0;
    uint64_t m_values[3] = {}; // from the open reply; the second is the remote id
    uint32_t m_value32 = 0;
    uint8_t m_flag = 0;
};

// A device over the link (connecting it on first use); the writable device
// when the host accepted the engine.
RyFileDevice* RyFileDeviceTMCreate();
RyFile* RyFileTMOpen(const char* resolvedPath, int mode);
// Once a frame: counts the close countdown down and sends the pending closes
// when it runs out.
void RyFileTMUpdate();
int RyFileTMPendingCloses();
