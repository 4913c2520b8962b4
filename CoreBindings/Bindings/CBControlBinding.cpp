#include "CoreBindings/Bindings/CBControlBinding.h"

#include "CoreBindings/Core/CBDebug.h"

#include <cstdio>
#include <cstring>

using namespace host::events;
using namespace host::ui;

namespace {

constexpr UInt32 kKeyReturn = 36;
constexpr UInt32 kKeyEnter = 52;
constexpr UInt32 kKeyTab = 48;

} // namespace

CBControlBinding::CBControlBinding(ControlRef theControl)
{
    mControl = theControl;
    if (theControl != nullptr)
        SetControl(theControl);
}

CBControlBinding::~CBControlBinding()
{
    SetControl(nullptr);
}

CBString CBControlBinding::GetDescription() const
{
    ControlID id{0, 0};
    char signature[5] = {0, 0, 0, 0, 0};
    if (mControl != nullptr && GetControlID(mControl, &id) == noErr) {
        // The signature's bytes as they read in memory order of the code.
        signature[0] = static_cast<char>(id.signature >> 24);
        signature[1] = static_cast<char>(id.signature >> 16);
        signature[2] = static_cast<char>(id.signature >> 8);
        signature[3] = static_cast<char>(id.signature);
    }
    char text[96];
    std::snprintf(text, sizeof text, "[ControlRef 0x%.8lX, '%.4s', %ld]",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(mControl)), signature,
                  static_cast<long>(id.id));
    return CBString(text);
}

void CBControlBinding::SetControl(ControlRef theControl)
{
    static const EventTypeSpec kEvents[] = {
        {kEventClassKeyboard, kEventRawKeyDown},
        {kEventClassControl, kEventControlDispose},
        {kEventClassControl, kEventControlValueFieldChanged},
        {kEventClassControl, kEventControlEnabledStateChanged},
        {kEventClassControl, kEventControlVisibilityChanged},
        {kEventClassControl, kEventControlTitleChanged},
    };
    if (mEventHandler != nullptr) {
        OSStatus status = RemoveEventHandler(mEventHandler);
        CBCheckStatus(status);
    }
    mControl = theControl;
    mEventHandler = nullptr;
    mIsEditText = false;
    mIsStaticText = false;
    mWritesEnabled = true;
    if (theControl == nullptr)
        return;

    ControlKind kind{0, 0};
    OSStatus status = GetControlKind(theControl, &kind);
    CBCheckStatus(status);
    if (kind.signature == kControlKindSignatureApple) {
        mIsEditText = kind.kind == kControlKindEditText || kind.kind == kControlKindEditUnicodeText;
        mIsStaticText = kind.kind == kControlKindStaticText;
    }
    status = InstallEventHandler(GetControlEventTarget(theControl), EventHandler,
                                 sizeof kEvents / sizeof kEvents[0], kEvents, this, &mEventHandler);
    CBCheckStatus(status);

    mWritesEnabled = false;
    for (const char* key : {"value", "minimum", "maximum", "enabled", "visible", "title"})
        ReadControlProperty(key);
    mWritesEnabled = true;
}

void CBControlBinding::ReadControlProperty(const CBString& theKeyName)
{
    CBAssert(mControl != NULL);
    if (mControl == nullptr)
        return;
    CBValue theValue;
    if (theKeyName == "value") {
        if (mIsEditText || mIsStaticText) {
            CFStringRef text = nullptr;
            OSStatus status =
                GetControlData(mControl, kControlEntireControl, kControlEditTextCFStringTag, sizeof text, &text, nullptr);
            CBCheckStatus(status);
            if (status != noErr)
                text = nullptr;
            theValue.SetString(text, true);
        } else {
            theValue.SetUInt32(static_cast<UInt32>(GetControl32BitValue(mControl)));
        }
    } else if (theKeyName == "minimum") {
        theValue.SetUInt32(static_cast<UInt32>(GetControl32BitMinimum(mControl)));
    } else if (theKeyName == "maximum") {
        theValue.SetUInt32(static_cast<UInt32>(GetControl32BitMaximum(mControl)));
    } else if (theKeyName == "enabled") {
        theValue.SetBoolean(IsControlEnabled(mControl));
    } else if (theKeyName == "visible") {
        theValue.SetBoolean(IsControlVisible(mControl));
    } else if (theKeyName == "title") {
        CFStringRef title = nullptr;
        OSStatus status = CopyControlTitleAsCFString(mControl, &title);
        CBCheckStatus(status);
        if (status != noErr)
            title = nullptr;
        theValue.SetString(title, true);
    }
    if (theValue.IsValid())
        SetValueForKeyPath(theKeyName, theValue, false);
}

void CBControlBinding::SetValue(const CBString& theKeyName, const CBValue& theValue)
{
    if (mControl != nullptr && mWritesEnabled) {
        OSStatus status = noErr;
        if (theKeyName == "value") {
            if (mIsEditText || mIsStaticText) {
                CFStringRef text = theValue.GetString();
                status = SetControlData(mControl, 0, kControlEditTextCFStringTag, sizeof text, &text);
            } else {
                SetControl32BitValue(mControl, static_cast<SInt32>(theValue.GetUInt32()));
            }
        } else if (theKeyName == "minimum") {
            SetControl32BitMinimum(mControl, static_cast<SInt32>(theValue.GetUInt32()));
        } else if (theKeyName == "maximum") {
            SetControl32BitMaximum(mControl, static_cast<SInt32>(theValue.GetUInt32()));
        } else if (theKeyName == "enabled") {
            status = theValue.GetBoolean() ? EnableControl(mControl) : DisableControl(mControl);
        } else if (theKeyName == "visible") {
            status = SetControlVisibility(mControl, theValue.GetBoolean(), true);
        } else if (theKeyName == "title") {
            status = SetControlTitleWithCFString(mControl, theValue.GetString());
        }
        CBCheckStatus(status);
    }
    CBKeyValueStore::SetValue(theKeyName, theValue);
}

OSStatus CBControlBinding::EventHandler(EventHandlerCallRef, EventRef theEvent, void* userData)
{
    CBAssert(userData != NULL);
    if (userData == nullptr)
        return kEventNotHandledErr;
    auto* binding = static_cast<CBControlBinding*>(userData);
    UInt32 theClass = GetEventClass(theEvent);
    if (theClass == kEventClassControl) {
        binding->HandleControlEvent(theEvent, GetEventKind(theEvent));
        return kEventNotHandledErr;
    }
    if (theClass == kEventClassKeyboard)
        return binding->HandleKeyboardEvent(theEvent, GetEventKind(theEvent));
    return kEventNotHandledErr;
}

void CBControlBinding::HandleControlEvent(EventRef theEvent, UInt32 theKind)
{
    CBAssert(GetEventClass(theEvent) == kEventClassControl);
    mWritesEnabled = false;
    switch (theKind) {
    case kEventControlTitleChanged:
        ReadControlProperty("title");
        break;
    case kEventControlEnabledStateChanged:
        ReadControlProperty("enabled");
        break;
    case kEventControlVisibilityChanged:
        ReadControlProperty("visible");
        break;
    case kEventControlValueFieldChanged:
        if (GetControl32BitValue(mControl) != GetValue("value").GetSInt32())
            ReadControlProperty("value");
        else if (GetControl32BitMinimum(mControl) != GetValue("minimum").GetSInt32())
            ReadControlProperty("minimum");
        else if (GetControl32BitMaximum(mControl) != GetValue("maximum").GetSInt32())
            ReadControlProperty("maximum");
        break;
    case kEventControlDispose:
        mWritesEnabled = true;
        delete this;
        return;
    default:
        break;
    }
    mWritesEnabled = true;
}

OSStatus CBControlBinding::HandleKeyboardEvent(EventRef theEvent, UInt32 theKind)
{
    CBAssert(GetEventClass(theEvent) == kEventClassKeyboard);
    mWritesEnabled = false;
    OSStatus result = kEventNotHandledErr;
    if (theKind == kEventRawKeyDown && mIsEditText) {
        UInt32 keyCode = 0;
        OSStatus status =
            GetEventParameter(theEvent, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode);
        CBCheckStatus(status);
        if (keyCode == kKeyReturn || keyCode == kKeyEnter || keyCode == kKeyTab) {
            ReadControlProperty("value");
            if (keyCode != kKeyTab) {
                status = SetKeyboardFocus(GetControlOwner(mControl), mControl, kControlEditTextPart);
                CBCheckStatus(status);
                result = status;
            }
        }
    }
    mWritesEnabled = true;
    return result;
}
