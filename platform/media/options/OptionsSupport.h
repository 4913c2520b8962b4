#pragma once

#include "platform/foundation/strings/CString.h"
#include "platform/foundation/system/LocalizedStrings.h"
#include "host/cf/MacTypes.h"

#include <vector>

// What the options dialog and its panels share: the settings keys, the
// store's values in the forms the panels keep, and the relauncher.

inline constexpr const char* kOptionsDirect3DKey = "Software\\Tevra\\Direct3D\\Config";
inline constexpr const char* kOptionsDirectDrawKey = "Software\\Tevra\\DirectDraw\\Config";
inline constexpr const char* kOptionsDirectInputKey = "Software\\Tevra\\DirectInput\\SelectedController";

// A text of the bundle's "Startup" list.
CString StartupText(SInt32 index);

// The application's settings key ('regk'); empty without a shell.
const char* OptionsSettingsKey();
CString OptionsSettingsKeyText();

bool ReadSettingBool(const char* key, const char* name, bool fallback);
UInt32 ReadSettingDWORD(const char* key, const char* name, UInt32 fallback);
// Only a value of exactly the size counts.
bool ReadSettingBytes(const char* key, const char* name, void* out, size_t size);
CString ReadSettingString(const char* key, const char* name);
void WriteSettingBool(const char* key, const char* name, bool value);
void WriteSettingDWORD(const char* key, const char* name, UInt32 value);
void WriteSettingString(const char* key, const char* name, const CString& value);
void WriteSettingBytes(const char* key, const char* name, const void* data, size_t size);
// Deletes the value when its key exists.
void DeleteSetting(const char* key, const char* name);

// A string cut to at most that many UTF-16 units.
CString LimitLength(const CString& text, SInt32 maximum);

// Replaces the first "%s" (then the second) literally: texts of the string
// lists are never formats.
CString InsertText(const CString& pattern, const CString& first, const CString& second = CString());
CString InsertNumber(const CString& pattern, long number);

// Splits at every blank, empty pieces dropped, no quoting.
std::vector<CString> SplitArguments(const CString& text);
CString JoinArguments(const std::vector<CString>& arguments);

// Starts the application again after the delay; tests put a recorder in
// place of the real relauncher (null puts it back).
using RelaunchHook = void (*)(UInt32 seconds);
void SetRelaunchHook(RelaunchHook hook);
void RelaunchAfter(UInt32 seconds);

// Shows one of the shell's alerts with two empty texts; the button pressed.
// Tests answer in place of the modal alert (null puts the shell's back).
using OptionsAlertHook = SInt16 (*)(SInt32 code);
void SetOptionsAlertHook(OptionsAlertHook hook);
SInt16 ShowOptionsAlert(SInt32 code);

// Opens a web or mail address in the user's programs; tests record it
// instead (null puts the real opener back).
using OptionsURLHook = void (*)(const CString& url);
void SetOptionsURLHook(OptionsURLHook hook);
void OpenOptionsURL(const CString& url);

// The application's own "AppleLanguages" preference: a property list beside
// the settings store; an empty list removes it. Setting it also puts the
// languages first in the order the bundle's texts are looked up in.
void SetAppleLanguagesPreference(const std::vector<CString>& languages);
std::vector<CString> GetAppleLanguagesPreference();
// The localisations of the application bundle (its ".lproj" folders, "Base"
// left out), in name order.
std::vector<CString> GetBundleLocalizations();
