#include "Tevra/Source/DirectInput/TvrDirectInputDeviceKeyboard.h"

#include "Pellum/KeyCodes.h"
#include "Pellum/KeyboardLayout.h"
#include "Pellum/WinUser.h"
#include "Pellum/Win32Registry.h"
#include "platform/foundation/strings/CString.h"

#include <cstring>

namespace Tevra {

namespace {

TvrDirectInputDeviceKeyboard* gKeyboard = nullptr;
HHOOK gKeyboardHook = nullptr;

bool ReadRemapSetting()
{
    return RegGetBool(HKEY_CURRENT_USER, "Software\\Pellum\\Config", "RemapWinVirtKeysByLocale") != 0;
}

bool HookRemap()
{
    static const bool value = ReadRemapSetting();
    return value;
}

bool StateRemap()
{
    static const bool value = ReadRemapSetting();
    return value;
}

// lParam: bit 0 an automatic repeat, bits 16-23 the scan code, bit 31 a release.
LRESULT KeyboardHook(int code, WPARAM wParam, LPARAM lParam)
{
    const UInt32 word = UInt32(lParam);
    if (!(word & 1) && gKeyboard) {
        int32_t dik;
        if (wParam == 13) // both Return keys share the virtual key; their scan codes differ
            dik = ConvertKeyCode(kKeySetScan, kKeySetDirectInput, (word >> 16) & 0xFF);
        else
            dik = TranslateKeyCode(kKeySetVirtual, kKeySetDirectInput, UInt32(wParam), HookRemap());
        // A key without a DirectInput code is not reported.
        if (dik >= 0)
            gKeyboard->QueueEvent(DWORD(dik), (word & 0x80000000u) ? 0 : 0x80, 0);
    }
    return CallNextHookEx(gKeyboardHook, code, wParam, lParam);
}

} // namespace

TvrDirectInputDeviceKeyboard::TvrDirectInputDeviceKeyboard()
{
    gKeyboard = this;
}

TvrDirectInputDeviceKeyboard::~TvrDirectInputDeviceKeyboard()
{
    // An older device going away leaves the current one and its hook alone.
    if (gKeyboard != this)
        return;
    if (gKeyboardHook)
        UnhookWindowsHookEx(gKeyboardHook);
    gKeyboardHook = nullptr;
    gKeyboard = nullptr;
}

TvrDirectInputDeviceKeyboard* TvrDirectInputDeviceKeyboard::Current()
{
    return gKeyboard;
}

HRESULT TvrDirectInputDeviceKeyboard::GetCapabilities(DIDEVCAPS* caps)
{
    if (!caps)
        return E_INVALIDARG;
    std::memset(caps, 0, sizeof(*caps));
    caps->dwSize = sizeof(DIDEVCAPS);
    caps->dwFlags = DIDC_ATTACHED;
    caps->dwDevType = DI8DEVTYPE_KEYBOARD;
    caps->dwButtons = 256;
    return DI_OK;
}

HRESULT TvrDirectInputDeviceKeyboard::SetCooperativeLevel(HWND window, DWORD flags)
{
    const HRESULT result = TvrDirectInputDevice::SetCooperativeLevel(window, flags);
    if (result == DI_OK) {
        if (gKeyboardHook)
            UnhookWindowsHookEx(gKeyboardHook);
        gKeyboardHook = SetWindowsHookEx(WH_KEYBOARD, KeyboardHook, nullptr, 0);
    }
    return result;
}

HRESULT TvrDirectInputDeviceKeyboard::GetDeviceState(DWORD size, void* data)
{
    if (!data)
        return E_INVALIDARG;
    auto* out = static_cast<BYTE*>(data);
    std::memset(out, 0, size);
    BYTE keys[256];
    Pellum_GetMacKeyState(keys);
    const bool remap = StateRemap();
    for (int mac = 0; mac < 256; ++mac) {
        if (!keys[mac])
            continue;
        int32_t dik;
        if (remap) {
            const int32_t vk = TranslateKeyCode(kKeySetMac, kKeySetVirtual, UInt32(mac), true);
            dik = vk < 0 ? -1 : ConvertKeyCode(kKeySetVirtual, kKeySetDirectInput, UInt32(vk));
        } else {
            dik = ConvertKeyCode(kKeySetMac, kKeySetDirectInput, UInt32(mac));
        }
        if (dik >= 0 && DWORD(dik) < size)
            out[dik] = 0x80;
    }
    return DI_OK;
}

HRESULT TvrDirectInputDeviceKeyboard::GetProperty(const GUID* property, DIPROPHEADER* header)
{
    if (MakePropertyKey(property) != MakePropertyKey(DIPROP_KEYNAME))
        return TvrDirectInputDevice::GetProperty(property, header);
    if (!header)
        return DIERR_NOTFOUND;
    if (header->dwSize < sizeof(DIPROPSTRING))
        return E_INVALIDARG;
    auto* block = reinterpret_cast<DIPROPSTRING*>(header);
    const int32_t mac = TranslateKeyCode(kKeySetDirectInput, kKeySetMac, header->dwObj, false);
    const CString name = GetKeyName(mac < 0 ? 0xFFFFFFFFu : UInt32(mac));
    const UniChar* units = name.GetUnicode();
    int count = 0;
    for (; units && units[count] && count < kDINameChars - 1; ++count)
        block->wsz[count] = char16_t(units[count]);
    block->wsz[count] = 0;
    return DI_OK;
}

} // namespace Tevra
