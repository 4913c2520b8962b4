/*
 * Fixes the layouts and numbers that callers and devices exchange as raw memory. A caller names
 * the state it wants with a DIDATAFORMAT, gets it back as one of the state structures or as a run
 * of DIDEVICEOBJECTDATA records, and passes settings in structures that begin with a DIPROPHEADER.
 * Sizes and offsets are therefore part of the contract, and the static_asserts stop the build when
 * a change alters an asserted size.
 */
#pragma once

// DirectInput's published structures, result codes, flags, property ids,
// device GUIDs and standard data formats.

#include "Pellum/IUnknown.h"
#include "Pellum/WinTypes.h"

#include <cstdint>

// Result codes.
constexpr HRESULT DI_OK = 0;
// Three codes share the value 1, so only the method that returned it tells which is meant. The top
// bit is clear, so they are not failures, yet a plain comparison with DI_OK would reject them.
constexpr HRESULT DI_NOEFFECT = 1;
constexpr HRESULT DI_BUFFEROVERFLOW = 1;
constexpr HRESULT DI_NOTATTACHED = 1;
constexpr HRESULT DI_POLLEDDEVICE = 2;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80000001u);
constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x80000002u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80000003u);
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80000006u);
constexpr HRESULT DIERR_NOTFOUND = static_cast<HRESULT>(0x80070002u);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015u);
constexpr HRESULT DIERR_NOTBUFFERED = static_cast<HRESULT>(0x80040207u);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);

// Device classes and enumeration flags.
constexpr DWORD DI8DEVCLASS_ALL = 0;
constexpr DWORD DI8DEVCLASS_DEVICE = 1;
// Classes are plain numbers, not bits: keyboard (3) equals device (1) | pointer (2), so compare
// them whole. The enumeration flags below are bits and combine, as in 0x1 | 0x100 = 0x101.
constexpr DWORD DI8DEVCLASS_POINTER = 2;
constexpr DWORD DI8DEVCLASS_KEYBOARD = 3;
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;
constexpr DWORD DIEDFL_ATTACHEDONLY = 0x00000001;
constexpr DWORD DIEDFL_FORCEFEEDBACK = 0x00000100;
// Enumerates every controller, whatever controller the options chose.
constexpr DWORD DIEDFL_ALLCONTROLLERS = 0x00040000;
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;

// Cooperative levels.
constexpr DWORD DISCL_EXCLUSIVE = 0x1;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
constexpr DWORD DISCL_FOREGROUND = 0x4;
constexpr DWORD DISCL_BACKGROUND = 0x8;

constexpr DWORD DIGDD_PEEK = 0x1;
constexpr DWORD DIDC_ATTACHED = 0x1;

constexpr DWORD DIPROPAXISMODE_ABS = 0;
constexpr DWORD DIPROPAXISMODE_REL = 1;

// Predefined properties are small numbers standing in the property GUID's place.
inline const GUID* MAKEDIPROP(uintptr_t id)
{
    // The result is a made-up address, such as 4 for DIPROP_RANGE, and must never be dereferenced.
    // Compare a property with kDIPropMaxPredefined before reading it as a GUID.
    return reinterpret_cast<const GUID*>(id);
}
// These are macros because a reinterpret_cast from a number cannot form a constexpr constant.
#define DIPROP_BUFFERSIZE MAKEDIPROP(1)
#define DIPROP_AXISMODE MAKEDIPROP(2)
#define DIPROP_GRANULARITY MAKEDIPROP(3)
#define DIPROP_RANGE MAKEDIPROP(4)
#define DIPROP_DEADZONE MAKEDIPROP(5)
#define DIPROP_SATURATION MAKEDIPROP(6)
#define DIPROP_FFGAIN MAKEDIPROP(7)
#define DIPROP_CALIBRATIONMODE MAKEDIPROP(10)
#define DIPROP_KEYNAME MAKEDIPROP(20)
// The largest argument that is a property number rather than a GUID's address.
constexpr uintptr_t kDIPropMaxPredefined = 0xFFFF;

// Data offsets of the mouse state.
constexpr DWORD DIMOFS_X = 0;
constexpr DWORD DIMOFS_Y = 4;
constexpr DWORD DIMOFS_Z = 8;
// The buttons follow three 4-byte axes, so button n is at 12 + n. Both mouse structures start this
// way, so the same offsets serve both.
constexpr DWORD DIMOFS_BUTTON0 = 12;
constexpr DWORD DIMOFS_BUTTON1 = 13;
constexpr DWORD DIMOFS_BUTTON2 = 14;

// Device types of the system devices.
constexpr DWORD DI8DEVTYPE_MOUSE = 0x12;
constexpr DWORD DI8DEVTYPE_KEYBOARD = 0x13;
constexpr DWORD DI8DEVTYPE_JOYSTICK = 0x14;
constexpr DWORD DI8DEVTYPE_GAMEPAD = 0x15;
// A flag above the type number: combined with the joystick type it gives 0x00010014, so mask it
// off before comparing types.
constexpr DWORD DIDEVTYPE_HID = 0x00010000;

// Every name field holds this many characters.
constexpr int kDINameChars = 1024;

struct DIDEVICEINSTANCEA {
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    char tszInstanceName[kDINameChars];
    char tszProductName[kDINameChars];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
};
// 4 + 16 + 16 + 4 + 1024 + 1024 + 16 + 2 + 2 = 2108. The wide form needs 1024 bytes more for each
// of the two names, which gives 4156.
static_assert(sizeof(DIDEVICEINSTANCEA) == 2108);

struct DIDEVICEINSTANCEW {
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    char16_t tszInstanceName[kDINameChars];
    char16_t tszProductName[kDINameChars];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
};
static_assert(sizeof(DIDEVICEINSTANCEW) == 4156);

template <class Char>
struct DIDEVICEOBJECTINSTANCE_T {
    DWORD dwSize;
    GUID guidType;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
    Char tszName[kDINameChars];
    DWORD dwFFMaxForce;
    DWORD dwFFForceResolution;
    WORD wCollectionNumber;
    WORD wDesignatorIndex;
    WORD wUsagePage;
    WORD wUsage;
    DWORD dwDimension;
    WORD wExponent;
    WORD wReserved;
};
using DIDEVICEOBJECTINSTANCEA = DIDEVICEOBJECTINSTANCE_T<char>;
using DIDEVICEOBJECTINSTANCEW = DIDEVICEOBJECTINSTANCE_T<char16_t>;
static_assert(sizeof(DIDEVICEOBJECTINSTANCEA) == 1080);

struct DIDEVCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDevType;
    DWORD dwAxes;
    DWORD dwButtons;
    DWORD dwPOVs;
    DWORD dwFFSamplePeriod;
    DWORD dwFFMinTimeResolution;
    DWORD dwFirmwareRevision;
    DWORD dwHardwareRevision;
    DWORD dwFFDriverVersion;
};
static_assert(sizeof(DIDEVCAPS) == 44);

// The application word is pointer-sized, as in 64-bit DirectInput; records
// are stepped through by sizeof.
struct DIDEVICEOBJECTDATA {
    DWORD dwOfs;
    DWORD dwData;
    DWORD dwTimeStamp;
    DWORD dwSequence;
    // Starts at byte 16, so a record takes 24 bytes where pointers have 8 bytes and 20 where they
    // have 4.
    uintptr_t uAppData;
};

// Must stay the first member of the property structures: the property methods take only a pointer
// to it, and the value lies behind it.
struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};

struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};

struct DIPROPRANGE {
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};

struct DIPROPSTRING {
    DIPROPHEADER diph;
    // Wide in both interface forms, so an 8-bit caller also gets 16-bit characters here.
    char16_t wsz[kDINameChars];
};

struct DIOBJECTDATAFORMAT {
    const GUID* pguid;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
};

struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
    // Points at dwNumObjs entries that the format does not own. The standard formats have a count
    // of 0 and a null pointer, so go by the count before reading.
    const DIOBJECTDATAFORMAT* rgodf;
};

struct DIMOUSESTATE {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[4];
};
static_assert(sizeof(DIMOUSESTATE) == 16);

struct DIMOUSESTATE2 {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[8];
};
static_assert(sizeof(DIMOUSESTATE2) == 20);

struct DIJOYSTATE {
    LONG lX, lY, lZ, lRx, lRy, lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    BYTE rgbButtons[32];
};
static_assert(sizeof(DIJOYSTATE) == 80);

struct DIJOYSTATE2 {
    LONG lX, lY, lZ, lRx, lRy, lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    BYTE rgbButtons[128];
    LONG lVX, lVY, lVZ, lVRx, lVRy, lVRz;
    LONG rglVSlider[2];
    LONG lAX, lAY, lAZ, lARx, lARy, lARz;
    LONG rglASlider[2];
    LONG lFX, lFY, lFZ, lFRx, lFRy, lFRz;
    LONG rglFSlider[2];
};
// 24 + 8 + 16 + 128 = 176 bytes, then three groups of 32 make 272. The first 80 bytes are laid out
// as in DIJOYSTATE, with the buttons from byte 48.
static_assert(sizeof(DIJOYSTATE2) == 272);

// The standard formats; devices know them by identity.
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIMouse2;
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIJoystick;
extern const DIDATAFORMAT c_dfDIJoystick2;

extern const GUID GUID_SysMouse;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_Joystick;
extern const GUID IID_IDirectInput8A;
extern const GUID IID_IDirectInput8W;

// Structures of action maps and effects, whose devices live elsewhere.
struct DIACTIONFORMATA;
// Declared but not defined here, so this header can pass pointers to these types but cannot take
// their size or hold one by value.
struct DIACTIONFORMATW;
struct DICONFIGUREDEVICESPARAMSA;
struct DICONFIGUREDEVICESPARAMSW;
struct DIEFFECT;
struct DIEFFECTINFOA;
struct DIEFFECTINFOW;
struct DIEFFESCAPE;
struct DIFILEEFFECT;
struct DIDEVICEIMAGEINFOHEADERA;
struct DIDEVICEIMAGEINFOHEADERW;
struct DIEFFECTATTRIBUTES;

// The last argument is the caller's own pointer. Returning DIENUM_STOP ends the enumeration and
// DIENUM_CONTINUE goes on to the next item.
typedef BOOL (*LPDIENUMDEVICESCALLBACKA)(const DIDEVICEINSTANCEA*, void*);
typedef BOOL (*LPDIENUMDEVICESCALLBACKW)(const DIDEVICEINSTANCEW*, void*);
typedef BOOL (*LPDIENUMDEVICEOBJECTSCALLBACKA)(const DIDEVICEOBJECTINSTANCEA*, void*);
typedef BOOL (*LPDIENUMDEVICEOBJECTSCALLBACKW)(const DIDEVICEOBJECTINSTANCEW*, void*);
typedef BOOL (*LPDIENUMEFFECTSCALLBACKA)(const DIEFFECTINFOA*, void*);
typedef BOOL (*LPDIENUMEFFECTSCALLBACKW)(const DIEFFECTINFOW*, void*);
typedef BOOL (*LPDIENUMCREATEDEFFECTOBJECTSCALLBACK)(void*, void*);
typedef BOOL (*LPDIENUMEFFECTSINFILECALLBACK)(const DIFILEEFFECT*, void*);
typedef BOOL (*LPDIENUMDEVICESBYSEMANTICSCBA)(const DIDEVICEINSTANCEA*, void*, DWORD, DWORD, void*);
typedef BOOL (*LPDIENUMDEVICESBYSEMANTICSCBW)(const DIDEVICEINSTANCEW*, void*, DWORD, DWORD, void*);
typedef BOOL (*LPDICONFIGUREDEVICESCALLBACK)(Pellum::IUnknown*, void*);

// Bytewise GUID equality (the operators of the interface base compare fields).
bool SameGUID(const GUID& a, const GUID& b);
