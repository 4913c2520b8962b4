#pragma once

// The game pads and joysticks that the bundle's "InputDevices" descriptions
// name: up to 32 records of 22 element values in the game's ranges, kept up
// to date by the HID manager on the controller's own thread and read by the
// game's thread under the record lock.

#include "host/hid/ForceFeedback.h"
#include "host/hid/HIDManager.h"
#include "platform/foundation/system/CFHolders.h"
#include "platform/foundation/system/CMutex.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

class CPThread;

namespace Tevra {

enum : int32_t {
    kPadLeftAxisX = 0,
    kPadLeftAxisY,
    kPadLeftTrigger,
    kPadRightAxisX,
    kPadRightAxisY,
    kPadRightTrigger,
    kPadButtonA,
    kPadButtonB,
    kPadButtonX,
    kPadButtonY,
    kPadLeftShoulder,
    kPadRightShoulder,
    kPadLeftThumb,
    kPadRightThumb,
    kPadButtonStart,
    kPadButtonBack,
    kPadButtonDevice,
    kPadDPadUp,
    kPadDPadDown,
    kPadDPadLeft,
    kPadDPadRight,
    kPadHatswitch,
    kPadElementCount
};
constexpr int kPadSlots = 32;

struct GamePadElementMapping {
    int32_t index;
    int32_t minimum;
    int32_t maximum;
};

struct GamePadRecord {
    host::hid::HIDDevice* device = nullptr;
    host::hid::FFDeviceObjectReference forceFeedbackDevice = nullptr;
    uint32_t deviceKey = 0;
    int32_t deviceType = 0;
    int32_t deviceCategory = 1;
    std::map<uint32_t, GamePadElementMapping> elementMap;
    std::map<uint32_t, int32_t> hatMap;
    int32_t values[kPadElementCount] = {};
    int32_t initialX = 0;
    int32_t initialY = 0;
    uint64_t timeStamp = 0;
    uint8_t connected = 0;
    // The pad's two rumble effects (left and right motor), made on its
    // force-feedback device and released with it.
    host::hid::FFEffectObjectReference rumbleEffects[2] = {};
};

class CGamePadController {
public:
    // Loads the descriptions, starts the HID manager's thread.
    CGamePadController();
    // Stops the thread and waits for it, closes the manager, frees the records.
    virtual ~CGamePadController();
    CGamePadController(const CGamePadController&) = delete;
    CGamePadController& operator=(const CGamePadController&) = delete;

    static CGamePadController& GetInstance();
    // Puts another controller in the process's place; null gives the process's
    // own back (tests).
    static void SetInstance(CGamePadController* controller);

    // Copies a connected pad's 22 values and, when asked, its time stamp;
    // leaves the outputs alone otherwise.
    void GetPadState(uint32_t slot, int32_t* values, uint64_t* timeStamp);
    int32_t GetDeviceType(uint32_t slot);
    bool IsConnected(uint32_t slot);
    host::hid::FFDeviceObjectReference GetForceFeedbackDevice(uint32_t slot);
    bool IsAnyButtonDown();
    // Runs the function on a connected pad's record under the record lock;
    // false when the slot holds none.
    template <class Function>
    bool WithConnectedRecord(uint32_t slot, Function function)
    {
        StMutexLock lock(fRecordLock);
        if (slot >= kPadSlots || !fSlots[slot] || !fSlots[slot]->connected)
            return false;
        function(*fSlots[slot]);
        return true;
    }

    // How many descriptions were loaded.
    size_t GetDescriptionCount();
    // The HID thread's run loop once it runs (null before).
    host::hid::HIDRunLoop* GetRunLoop();

    // Pieces of the description and value handling that take no controller.
    // A description file's dictionary and its device key; false for a file
    // that is unreadable, too large, no dictionary or without both ids.
    static bool ReadDeviceFile(CFile& file, std::unique_ptr<CFDictionary>& description, uint32_t& key);
    // Fills the record's maps, category, initial values and type; useCookies
    // takes the description's flag.
    static void ApplyDescription(const CFDictionary& description, GamePadRecord& record, uint8_t& useCookies);
    static uint32_t ParseElementId(const CString& text, bool useCookies);
    // One input value stored into the record as the element map says.
    static void StoreValue(GamePadRecord& record, uint32_t elementId, int32_t value, uint64_t timeStamp);
    // The 32-bit key of a vendor and product id.
    static uint32_t MakeDeviceKey(int32_t vendorID, int32_t productID);

private:
    void LoadDeviceTable();
    void LoadDeviceFile(CFile& file);
    void SetUpMatching();
    void ApplyDeviceDescription(GamePadRecord& record);
    void AttachForceFeedback(GamePadRecord& record);
    static void ReleaseForceFeedback(GamePadRecord& record);
    static UInt32 GamePadThreadMain(void* argument);
    static void OnDeviceMatched(void* context, int32_t result, void* sender, host::hid::HIDDevice* device);
    static void OnDeviceRemoved(void* context, int32_t result, void* sender, host::hid::HIDDevice* device);
    static void OnInputValue(void* context, int32_t result, void* sender, const host::hid::HIDValue* value);
    void DeviceMatched(host::hid::HIDDevice* device);
    void DeviceRemoved(host::hid::HIDDevice* device);
    void InputValue(const host::hid::HIDValue& value);

    host::hid::HIDManager* fManager = nullptr;
    CPThread* fThread = nullptr;
    host::hid::HIDRunLoop* fRunLoop = nullptr;
    CMutex fTableLock{kMutexRecursive};
    std::map<uint32_t, std::unique_ptr<CFDictionary>> fDeviceTable;
    CMutex fRecordLock{kMutexRecursive};
    GamePadRecord* fSlots[kPadSlots] = {};
    uint8_t fUseCookies = 0;
    // Hands the run loop from the thread to the destructor.
    std::mutex fRunLoopLock;
    bool fStopping = false;
};

// Creates the process's controller once; 0.
int32_t InitGamePadController();

} // namespace Tevra
