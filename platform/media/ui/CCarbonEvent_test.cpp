/*
 * Tests an event wrapper through its typed getters and setters, using gtest. Missing parameters
 * read as zero or empty, values come back unchanged under the name and type they were set with,
 * and a wrapper without an event answers like one without parameters. The last test follows the
 * retain count of the shared event through copying, assignment and destruction, which pins down
 * how the wrapper holds its reference.
 */
#include "platform/media/ui/CCarbonEvent.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ev = host::events;

namespace {

constexpr UInt32 kTestClass = FourCharCodeOf("test");

TEST(CarbonEvent, GettersAnswerZeroOrEmptyWhenTheParameterIsMissing)
{
    const CCarbonEvent event(kTestClass, 1);
    // Makes sure the zeros below come from absent parameters and not from an event that failed to
    // be created.
    ASSERT_NE(event.GetEventRef(), nullptr);
    const OSType name = FourCharCodeOf("none");
    EXPECT_EQ(event.GetMouseButton(), 0);
    EXPECT_EQ(event.GetDirectObjectControl(), nullptr);
    EXPECT_EQ(event.GetDirectObjectWindow(), nullptr);
    const HICommand command = event.GetCommand();
    EXPECT_EQ(command.attributes, 0u);
    EXPECT_EQ(command.commandID, 0u);
    EXPECT_EQ(command.menu.menuRef, nullptr);
    EXPECT_EQ(command.menu.menuItemIndex, 0);
    EXPECT_EQ(event.GetHIPoint(name).x, 0.0f);
    EXPECT_EQ(event.GetHIPoint(name).y, 0.0f);
    const Rect r = event.GetQDRect(name);
    // The OR of the four sides is 0 only when each of them is 0.
    EXPECT_EQ(r.top | r.left | r.bottom | r.right, 0);
    EXPECT_EQ(event.GetSInt32(name), 0);
    EXPECT_EQ(event.GetUInt32(name), 0u);
    EXPECT_FALSE(event.GetBoolean(name));
    EXPECT_EQ(event.GetMouseWheelDelta(), 0);
    EXPECT_EQ(event.GetCGContext(), nullptr);
    EXPECT_EQ(event.GetCharacterCode(2), 0);
    EXPECT_EQ(event.GetClickCount(), 0u);
    EXPECT_EQ(event.GetModifiers(), 0u);
    EXPECT_EQ(event.GetKeyCode(), 0u);
    EXPECT_EQ(event.GetViewSize().width, 0.0f);
    EXPECT_EQ(event.GetImageSize().height, 0.0f);
    EXPECT_EQ(event.GetMouseDelta().x, 0.0f);
    // Filled with 7 so the checks show that the output is written even when there is no mouse
    // location.
    SInt16 truncated[2] = {7, 7};
    EXPECT_EQ(event.GetMouseLocation(truncated).x, 0.0f);
    EXPECT_EQ(truncated[0], 0);
    EXPECT_EQ(truncated[1], 0);
    EXPECT_TRUE(event.GetUnicodeText(name).IsEmpty());
    const CByteBlock block = event.GetTextRangeArray(name);
    EXPECT_EQ(block.GetSize(), 0);
    EXPECT_EQ(block.GetData(), nullptr);

    // The same answers from an object that holds no event at all.
    const CCarbonEvent empty;
    EXPECT_EQ(empty.GetClass(), 0u);
    EXPECT_EQ(empty.GetKeyCode(), 0u);
    EXPECT_TRUE(empty.GetUnicodeText(name).IsEmpty());

    UInt8 buffer[6];
    std::memset(buffer, 0x5A, sizeof(buffer));
    // A failed read must clear all six bytes of the buffer, more than the four a UInt32 needs; the
    // 0x5A fill makes an untouched byte visible.
    EXPECT_NE(event.GetParameter(name, ev::typeUInt32, 6, buffer), noErr);
    for (UInt8 b : buffer)
        EXPECT_EQ(b, 0);
}

TEST(CarbonEvent, SettersStoreWhatTheGettersReadBack)
{
    CCarbonEvent event(kTestClass, 1);
    const OSType name = FourCharCodeOf("nam1");
    // Only the addresses of this local and controlObject matter: they supply distinct non-null
    // references to store and compare.
    int menuObject = 0;
    HICommand command;
    command.attributes = kHICommandFromMenu;
    command.commandID = FourCharCodeOf("quit");
    command.menu.menuRef = reinterpret_cast<host::menus::MenuRef>(&menuObject);
    command.menu.menuItemIndex = 4;
    int controlObject = 0;
    const ControlRef control = reinterpret_cast<ControlRef>(&controlObject);

    EXPECT_EQ(event.SetHIPoint(name, HIPoint{1.5f, -2.25f}), noErr);
    EXPECT_EQ(event.SetCommand(ev::kEventParamDirectObject, command), noErr);
    EXPECT_EQ(event.SetUInt32(FourCharCodeOf("nam2"), 0xFFFFFFF0u), noErr);
    EXPECT_EQ(event.SetBoolean(FourCharCodeOf("nam3"), true), noErr);
    EXPECT_EQ(event.SetHISize(FourCharCodeOf("vwsz"), HISize{640, 480}), noErr);
    EXPECT_EQ(event.SetQDRect(FourCharCodeOf("nam4"), Rect{1, 2, 3, 4}), noErr);
    EXPECT_EQ(event.SetMouseDelta(HIPoint{3, 4}), noErr);
    EXPECT_EQ(event.SetClickCount(3), noErr);
    EXPECT_EQ(event.SetModifiers(ev::shiftKey | ev::cmdKey), noErr);
    // Uses the same parameter name as SetCommand above, so the command is overwritten. GetCommand
    // then finds another type there and answers with zeros until the command is set again.
    EXPECT_EQ(event.SetDirectObjectControl(control), noErr);
    EXPECT_EQ(event.SetControlPart(FourCharCodeOf("cprt"), 129), noErr);

    EXPECT_EQ(event.GetHIPoint(name).x, 1.5f);
    EXPECT_EQ(event.GetHIPoint(name).y, -2.25f);
    // The direct object was replaced by the control.
    EXPECT_EQ(event.GetDirectObjectControl(), control);
    EXPECT_EQ(event.GetCommand().commandID, 0u);
    event.SetCommand(ev::kEventParamDirectObject, command);
    const HICommand back = event.GetCommand();
    EXPECT_EQ(back.attributes, command.attributes);
    EXPECT_EQ(back.commandID, command.commandID);
    EXPECT_EQ(back.menu.menuRef, command.menu.menuRef);
    EXPECT_EQ(back.menu.menuItemIndex, 4);
    EXPECT_EQ(event.GetUInt32(FourCharCodeOf("nam2")), 0xFFFFFFF0u);
    // The same bytes under another type are not found.
    EXPECT_EQ(event.GetSInt32(FourCharCodeOf("nam2")), 0);
    EXPECT_TRUE(event.GetBoolean(FourCharCodeOf("nam3")));
    EXPECT_EQ(event.GetViewSize().width, 640.0f);
    const Rect r = event.GetQDRect(FourCharCodeOf("nam4"));
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(event.GetMouseDelta().y, 4.0f);
    EXPECT_EQ(event.GetClickCount(), 3u);
    EXPECT_EQ(event.GetModifiers(), ev::shiftKey | ev::cmdKey);
    SInt16 part = 0;
    EXPECT_EQ(event.GetParameter(FourCharCodeOf("cprt"), ev::typeControlPartCode, 2, &part), noErr);
    EXPECT_EQ(part, 129);

    int targetObject = 0;
    EventTargetRef target = ev::GetWindowEventTarget(reinterpret_cast<WindowRef>(&targetObject));
    EXPECT_EQ(event.SetPostTarget(target), noErr);
    EventTargetRef targetBack = nullptr;
    EXPECT_EQ(event.GetParameter(ev::kEventParamPostTarget, ev::typeEventTargetRef, sizeof(targetBack), &targetBack),
              noErr);
    EXPECT_EQ(targetBack, target);
    // Disposed of before targetObject leaves scope, since the target is tied to its address.
    ev::DisposeObjectEventTarget(&targetObject);
}

TEST(CarbonEvent, CharacterCodesMouseLocationAndLongTexts)
{
    CCarbonEvent event(kTestClass, 1);
    struct Case {
        char typed;
        int mode;
        char expected;
    };
    // Mode 1 lowers letters and mode 2 raises them, while 0 and 5 return the character as typed.
    // The digit and the carriage return come back unchanged.
    const Case cases[] = {{'a', 0, 'a'}, {'a', 1, 'a'}, {'a', 2, 'A'}, {'Q', 1, 'q'}, {'Q', 2, 'Q'},
                          {'Q', 0, 'Q'}, {'7', 2, '7'}, {'Q', 5, 'Q'}, {'\r', 1, '\r'}};
    for (const Case& c : cases) {
        event.SetParameter(ev::kEventParamKeyMacCharCodes, ev::typeChar, 1, &c.typed);
        EXPECT_EQ(event.GetCharacterCode(c.mode), c.expected) << c.typed << " mode " << c.mode;
    }

    // The fractions are cut off toward zero in out: 100.75 gives 100, and -20.5 gives -20 where
    // rounding down would give -21. The returned point keeps them.
    event.SetHIPoint(ev::kEventParamMouseLocation, HIPoint{100.75f, -20.5f});
    SInt16 out[2] = {};
    const HIPoint p = event.GetMouseLocation(out);
    EXPECT_EQ(p.x, 100.75f);
    EXPECT_EQ(out[0], 100);  // x first
    EXPECT_EQ(out[1], -20);

    std::u16string units;
    for (int i = 0; i < 6000; ++i)
        units.push_back(char16_t(u'A' + i % 26));
    // A unit outside ASCII shows that the text isn't narrowed to ASCII on the way.
    units[10] = u'\u00E9';
    const CString text(reinterpret_cast<const UniChar*>(units.data()), int(units.size()));
    EXPECT_EQ(event.SetUnicodeText(FourCharCodeOf("utx1"), text), noErr);
    UInt32 size = 0;
    // With no buffer the call only reports the stored size: 6000 units of two bytes are 12000
    // bytes, with no terminator counted.
    ev::GetEventParameter(event.GetEventRef(), FourCharCodeOf("utx1"), ev::typeUnicodeText, nullptr, 0, &size, nullptr);
    EXPECT_EQ(size, 12000u);
    const CString back = event.GetUnicodeText(FourCharCodeOf("utx1"));
    ASSERT_EQ(back.GetLength(), 6000u);
    EXPECT_EQ(back, text);

    const UInt8 ranges[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    event.SetParameter(FourCharCodeOf("tra1"), ev::typeTextRangeArray, sizeof(ranges), ranges);
    const CByteBlock block = event.GetTextRangeArray(FourCharCodeOf("tra1"));
    ASSERT_EQ(block.GetSize(), 12);
    EXPECT_EQ(std::memcmp(block.GetData(), ranges, 12), 0);
    // The copy holds its own bytes: a different pointer, the same contents.
    const CByteBlock copy(block);
    EXPECT_NE(copy.GetData(), block.GetData());
    EXPECT_EQ(std::memcmp(copy.GetData(), ranges, 12), 0);
}

TEST(CarbonEvent, CopiesRetainAndARefusedEventLeavesAnEmptyObject)
{
    CCarbonEvent original(kTestClass, 9);
    EventRef ref = original.GetEventRef();
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ev::GetEventRetainCount(ref), 1u);
    EXPECT_TRUE(original.IsClass(kTestClass));
    EXPECT_TRUE(original.IsKind(9));
    {
        // The count goes from 1 for original to 2 with copy and 3 with assigned. Wrapping the raw
        // ref retains it too and makes 4, assigning an empty object releases one, and the end of
        // the block takes copy and wrapped away, back to 1.
        CCarbonEvent copy(original);
        CCarbonEvent assigned;
        assigned = original;
        EXPECT_EQ(ev::GetEventRetainCount(ref), 3u);
        assigned = assigned;  // self-assignment changes nothing
        EXPECT_EQ(ev::GetEventRetainCount(ref), 3u);
        CCarbonEvent wrapped(ref);
        EXPECT_EQ(ev::GetEventRetainCount(ref), 4u);
        assigned = CCarbonEvent();
        EXPECT_EQ(ev::GetEventRetainCount(ref), 3u);
    }
    EXPECT_EQ(ev::GetEventRetainCount(ref), 1u);

    // An event of class 0 is refused, so the object holds null: GetKind answers 0 and the setter
    // returns an error.
    CCarbonEvent refused(0, 1);
    EXPECT_EQ(refused.GetEventRef(), nullptr);
    EXPECT_EQ(refused.GetKind(), 0u);
    EXPECT_NE(refused.SetUInt32(FourCharCodeOf("valu"), 1), noErr);
    EXPECT_EQ(CCarbonEvent(nullptr).GetEventRef(), nullptr);
}

} // namespace
