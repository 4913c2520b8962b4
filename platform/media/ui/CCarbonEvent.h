#pragma once

#include "host/events/CarbonEvents.h"
#include "platform/foundation/strings/CString.h"
#include "platform/media/ui/CByteBlock.h"

using host::events::EventQueueRef;
using host::events::EventRef;
using host::events::EventTargetRef;
using host::events::EventTypeSpec;

// Owns one retain on an event and reads and writes its typed parameters.
// Getters answer zero (or an empty record) for a missing parameter.
class CCarbonEvent {
public:
    CCarbonEvent() = default;
    // Retains the event; null gives an empty object.
    explicit CCarbonEvent(EventRef event);
    CCarbonEvent(const CCarbonEvent& other);
    // A new event of the class and kind, stamped now; none when refused.
    CCarbonEvent(UInt32 eventClass, UInt32 eventKind);
    CCarbonEvent& operator=(const CCarbonEvent& other);
    virtual ~CCarbonEvent();

    EventRef GetEventRef() const { return fEvent; }
    UInt32 GetClass() const;
    UInt32 GetKind() const;
    double GetTime() const;
    bool IsClass(UInt32 eventClass) const { return GetClass() == eventClass; }
    bool IsKind(UInt32 eventKind) const { return GetKind() == eventKind; }

    // The buffer is zero-filled on failure; the size must be the stored one.
    OSStatus GetParameter(OSType name, OSType type, UInt32 size, void* out) const;
    OSStatus SetParameter(OSType name, OSType type, UInt32 size, const void* data);

    OSStatus SendTo(EventTargetRef target) const;
    OSStatus SendToControl(ControlRef control) const;
    OSStatus SendToApplication() const;
    OSStatus PostTo(EventQueueRef queue, host::events::EventPriority priority) const;

    UInt16 GetMouseButton() const;
    ControlRef GetDirectObjectControl() const;
    WindowRef GetDirectObjectWindow() const;
    HICommand GetCommand() const;
    HIPoint GetHIPoint(OSType name) const;
    Rect GetQDRect(OSType name) const;
    SInt32 GetSInt32(OSType name) const;
    UInt32 GetUInt32(OSType name) const;
    bool GetBoolean(OSType name) const;
    SInt32 GetMouseWheelDelta() const;
    CGContextRef GetCGContext() const;
    // caseMode 1: lower case, 2: upper case, anything else: as typed.
    char GetCharacterCode(int caseMode = 0) const;
    UInt32 GetClickCount() const;
    UInt32 GetModifiers() const;
    UInt32 GetKeyCode() const;
    HISize GetViewSize() const;
    HISize GetImageSize() const;
    HIPoint GetMouseDelta() const;
    // With out, also the point truncated to 16-bit integers: out[0] x, out[1] y.
    HIPoint GetMouseLocation(SInt16* out = nullptr) const;
    CString GetUnicodeText(OSType name) const;
    CByteBlock GetTextRangeArray(OSType name) const;

    OSStatus SetHIPoint(OSType name, const HIPoint& point);
    OSStatus SetCommand(OSType name, const HICommand& command);
    OSStatus SetUInt32(OSType name, UInt32 value);
    OSStatus SetUnicodeText(OSType name, const CString& text);
    OSStatus SetBoolean(OSType name, bool value);
    OSStatus SetPostTarget(EventTargetRef target);
    OSStatus SetDirectObjectControl(ControlRef control);
    OSStatus SetControlPart(OSType name, SInt16 part);
    OSStatus SetHISize(OSType name, const HISize& size);
    OSStatus SetQDRect(OSType name, const Rect& rect);
    OSStatus SetMouseDelta(const HIPoint& point);
    OSStatus SetClickCount(UInt32 count);
    OSStatus SetModifiers(UInt32 modifiers);

private:
    template <typename T>
    T Get(OSType name, OSType type) const
    {
        T value{};
        GetParameter(name, type, sizeof(T), &value);
        return value;
    }

    EventRef fEvent = nullptr;
};
