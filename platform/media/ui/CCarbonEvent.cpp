/*
 * Wraps a reference-counted event so that its parameters can be read and written as plain values.
 * Typed getters pass through Get to GetParameter, which supplies the zeros for a failed read, and
 * typed setters end in SetParameter. Variable-length parameters are instead read in two calls, one
 * for the size and one for the bytes. Copies of an object share one event, so a parameter set
 * through one copy is seen through the others.
 */
#include "platform/media/ui/CCarbonEvent.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace ev = host::events;

CCarbonEvent::CCarbonEvent(EventRef event) : fEvent(ev::RetainEvent(event))
{
}

CCarbonEvent::CCarbonEvent(const CCarbonEvent& other) : fEvent(ev::RetainEvent(other.fEvent))
{
}

CCarbonEvent::CCarbonEvent(UInt32 eventClass, UInt32 eventKind)
{
    EventRef made = nullptr;
    if (ev::CreateEvent(nullptr, eventClass, eventKind, ev::GetCurrentEventTime(), 0, &made) == noErr) {
        // The new event already carries a retain from its creation. The member takes its own and
        // the creation's is given back, leaving exactly the one that the destructor releases.
        fEvent = ev::RetainEvent(made);
        ev::ReleaseEvent(made);
    }
}

CCarbonEvent& CCarbonEvent::operator=(const CCarbonEvent& other)
{
    if (this != &other) {
        // Releasing first is fine even when both objects hold the same event, because the other
        // object's retain keeps it alive. Self-assignment has no such second retain, hence the
        // test above.
        ev::ReleaseEvent(fEvent);
        fEvent = ev::RetainEvent(other.fEvent);
    }
    return *this;
}

CCarbonEvent::~CCarbonEvent()
{
    ev::ReleaseEvent(fEvent);
}

UInt32 CCarbonEvent::GetClass() const
{
    return ev::GetEventClass(fEvent);
}

UInt32 CCarbonEvent::GetKind() const
{
    return ev::GetEventKind(fEvent);
}

double CCarbonEvent::GetTime() const
{
    return ev::GetEventTime(fEvent);
}

OSStatus CCarbonEvent::GetParameter(OSType name, OSType type, UInt32 size, void* out) const
{
    const OSStatus status = ev::GetEventParameter(fEvent, name, type, nullptr, size, nullptr, out);
    // Clears whatever a failed read may have left in the buffer, so callers that ignore the status
    // still see zeros. A null buffer or size 0 is left alone.
    if (status != noErr && out && size > 0)
        std::memset(out, 0, size);
    return status;
}

OSStatus CCarbonEvent::SetParameter(OSType name, OSType type, UInt32 size, const void* data)
{
    return ev::SetEventParameter(fEvent, name, type, size, data);
}

OSStatus CCarbonEvent::SendTo(EventTargetRef target) const
{
    // Dispatches the event at once and returns the status from its handling, whereas PostTo only
    // places it on a queue.
    return ev::SendEventToEventTarget(fEvent, target);
}

OSStatus CCarbonEvent::SendToControl(ControlRef control) const
{
    return SendTo(ev::GetControlEventTarget(control));
}

OSStatus CCarbonEvent::SendToApplication() const
{
    return SendTo(ev::GetApplicationEventTarget());
}

OSStatus CCarbonEvent::PostTo(EventQueueRef queue, ev::EventPriority priority) const
{
    return ev::PostEventToQueue(queue, fEvent, priority);
}

UInt16 CCarbonEvent::GetMouseButton() const
{
    return Get<UInt16>(ev::kEventParamMouseButton, ev::typeMouseButton);
}

ControlRef CCarbonEvent::GetDirectObjectControl() const
{
    return Get<ControlRef>(ev::kEventParamDirectObject, ev::typeControlRef);
}

WindowRef CCarbonEvent::GetDirectObjectWindow() const
{
    return Get<WindowRef>(ev::kEventParamDirectObject, ev::typeWindowRef);
}

HICommand CCarbonEvent::GetCommand() const
{
    return Get<HICommand>(ev::kEventParamDirectObject, ev::typeHICommand);
}

HIPoint CCarbonEvent::GetHIPoint(OSType name) const
{
    return Get<HIPoint>(name, ev::typeHIPoint);
}

Rect CCarbonEvent::GetQDRect(OSType name) const
{
    return Get<Rect>(name, ev::typeQDRectangle);
}

SInt32 CCarbonEvent::GetSInt32(OSType name) const
{
    return Get<SInt32>(name, ev::typeSInt32);
}

UInt32 CCarbonEvent::GetUInt32(OSType name) const
{
    return Get<UInt32>(name, ev::typeUInt32);
}

bool CCarbonEvent::GetBoolean(OSType name) const
{
    // Read as a Boolean and compared with 0, so a missing parameter counts as false.
    return Get<Boolean>(name, ev::typeBoolean) != 0;
}

SInt32 CCarbonEvent::GetMouseWheelDelta() const
{
    return GetSInt32(ev::kEventParamMouseWheelDelta);
}

CGContextRef CCarbonEvent::GetCGContext() const
{
    return Get<CGContextRef>(FourCharCodeOf("cntx"), ev::typeCGContextRef);
}

char CCarbonEvent::GetCharacterCode(int caseMode) const
{
    const char c = Get<char>(ev::kEventParamKeyMacCharCodes, ev::typeChar);
    // char may be signed, and tolower and toupper accept only values that fit an unsigned char (or
    // EOF). Byte 0xE9 would otherwise arrive as -23. With caseMode 1, 'Q' (0x51) becomes 'q',
    // while 0xE9 comes back unchanged.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80)
        return c;  // the C library's case tables stop at ASCII
    if (caseMode == 1)
        return char(std::tolower(u));
    if (caseMode == 2)
        return char(std::toupper(u));
    return c;
}

UInt32 CCarbonEvent::GetClickCount() const
{
    return GetUInt32(ev::kEventParamClickCount);
}

UInt32 CCarbonEvent::GetModifiers() const
{
    return GetUInt32(ev::kEventParamKeyModifiers);
}

UInt32 CCarbonEvent::GetKeyCode() const
{
    return GetUInt32(ev::kEventParamKeyCode);
}

HISize CCarbonEvent::GetViewSize() const
{
    return Get<HISize>(FourCharCodeOf("vwsz"), ev::typeHISize);
}

HISize CCarbonEvent::GetImageSize() const
{
    return Get<HISize>(FourCharCodeOf("imsz"), ev::typeHISize);
}

HIPoint CCarbonEvent::GetMouseDelta() const
{
    return GetHIPoint(ev::kEventParamMouseDelta);
}

HIPoint CCarbonEvent::GetMouseLocation(SInt16* out) const
{
    const HIPoint point = GetHIPoint(ev::kEventParamMouseLocation);
    // The order is x then y, the reverse of a QuickDraw Point. The conversion drops the fraction
    // towards zero: 10.9 gives 10 and -3.5 gives -3.
    if (out) {
        out[0] = SInt16(point.x);
        out[1] = SInt16(point.y);
    }
    return point;
}

CString CCarbonEvent::GetUnicodeText(OSType name) const
{
    UInt32 size = 0;
    // With no buffer this call only asks for the size. Fewer than 2 bytes cannot hold a UTF-16
    // unit, so the text is empty.
    if (ev::GetEventParameter(fEvent, name, ev::typeUnicodeText, nullptr, 0, &size, nullptr) != noErr || size < 2)
        return CString();
    std::vector<UniChar> units(size / 2);
    // An odd trailing byte is not part of any unit.
    std::vector<UInt8> bytes(size);
    // The read needs the full stored size, so it goes to a byte buffer first. A parameter of 7
    // bytes makes 3 units, and only 6 bytes are copied on into them.
    if (GetParameter(name, ev::typeUnicodeText, size, bytes.data()) != noErr)
        return CString();
    std::memcpy(units.data(), bytes.data(), units.size() * sizeof(UniChar));
    return CString(units.data(), int(units.size()));
}

CByteBlock CCarbonEvent::GetTextRangeArray(OSType name) const
{
    UInt32 size = 0;
    // CByteBlock keeps its size as a signed 32-bit number, so anything above 0x7FFFFFFF is refused
    // here before the cast could turn it negative.
    if (ev::GetEventParameter(fEvent, name, ev::typeTextRangeArray, nullptr, 0, &size, nullptr) != noErr || size == 0 ||
        size > 0x7FFFFFFF)
        return CByteBlock();
    // A null source gives a zeroed block of the right size, which the read then fills in place. If
    // that read fails, the caller gets an empty block and not one full of zeros.
    CByteBlock block(SInt32(size), nullptr);
    if (GetParameter(name, ev::typeTextRangeArray, size, block.GetData()) != noErr)
        return CByteBlock();
    return block;
}

OSStatus CCarbonEvent::SetHIPoint(OSType name, const HIPoint& point)
{
    return SetParameter(name, ev::typeHIPoint, sizeof(point), &point);
}

OSStatus CCarbonEvent::SetCommand(OSType name, const HICommand& command)
{
    return SetParameter(name, ev::typeHICommand, sizeof(command), &command);
}

OSStatus CCarbonEvent::SetUInt32(OSType name, UInt32 value)
{
    return SetParameter(name, ev::typeUInt32, sizeof(value), &value);
}

OSStatus CCarbonEvent::SetUnicodeText(OSType name, const CString& text)
{
    // The length is in UTF-16 units and the parameter's size in bytes, without a terminator: 5
    // units are stored as 10 bytes.
    const UInt32 length = text.GetLength();
    std::vector<UniChar> units(length);
    // An empty text skips the copy and is stored with 0 bytes, which GetUnicodeText turns back
    // into an empty string.
    if (length > 0)
        text.CopyToUnicodeBuffer(units.data(), length);
    return SetParameter(name, ev::typeUnicodeText, UInt32(length * sizeof(UniChar)), units.data());
}

OSStatus CCarbonEvent::SetBoolean(OSType name, bool value)
{
    // Converted to Boolean so that the stored size matches what GetBoolean asks for; the size of a
    // C++ bool is up to the compiler.
    const Boolean b = value ? 1 : 0;
    return SetParameter(name, ev::typeBoolean, sizeof(b), &b);
}

OSStatus CCarbonEvent::SetPostTarget(EventTargetRef target)
{
    return SetParameter(ev::kEventParamPostTarget, ev::typeEventTargetRef, sizeof(target), &target);
}

OSStatus CCarbonEvent::SetDirectObjectControl(ControlRef control)
{
    // Callers get noErr here whatever SetParameter answers, unlike with the other setters.
    SetParameter(ev::kEventParamDirectObject, ev::typeControlRef, sizeof(control), &control);
    return noErr;
}

OSStatus CCarbonEvent::SetControlPart(OSType name, SInt16 part)
{
    return SetParameter(name, ev::typeControlPartCode, sizeof(part), &part);
}

OSStatus CCarbonEvent::SetHISize(OSType name, const HISize& size)
{
    return SetParameter(name, ev::typeHISize, sizeof(size), &size);
}

OSStatus CCarbonEvent::SetQDRect(OSType name, const Rect& rect)
{
    return SetParameter(name, ev::typeQDRectangle, sizeof(rect), &rect);
}

OSStatus CCarbonEvent::SetMouseDelta(const HIPoint& point)
{
    return SetHIPoint(ev::kEventParamMouseDelta, point);
}

OSStatus CCarbonEvent::SetClickCount(UInt32 count)
{
    return SetUInt32(ev::kEventParamClickCount, count);
}

// Stored as typeUInt32 because GetModifiers reads it with that type; the two have to change
// together.
OSStatus CCarbonEvent::SetModifiers(UInt32 modifiers)
{
    return SetUInt32(ev::kEventParamKeyModifiers, modifiers);
}
