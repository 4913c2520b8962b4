/*
 * Adds to the registry option boxes of its base a command line, a language choice, a controller
 * choice and a button that reveals the support folder. ReadSettings loads the stored values, keeps
 * copies of them as read, and shows the language and controller rows only when there is something
 * to choose. ControlChanged copies the controls back into the fields; WriteSettings calls it
 * first, then applies and strips the -setreg_ options, compares with the copies and stores the
 * result. It returns true when a change asks for a relaunch, so it relies on an earlier
 * ReadSettings.
 */
#include "platform/media/options/CAdvancedOptionsPanel.h"

#include "Tevra/Source/DirectInput/IDirectInput8.h"
#include "Tevra/Source/DirectInput/TvrDirectInput8.h"
#include "platform/media/options/OptionsSupport.h"
#include "platform/shell/CMacGame.h"
#include "platform/shell/ProcessUtilities.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UInt32 kTopLeft = kLayoutLeft | kLayoutTop;
constexpr UInt32 kTopStretch = kLayoutStretchHorizontal | kLayoutTop;
constexpr UInt32 kBottomCentre = kLayoutCentreHorizontal | kLayoutBottom;
constexpr SInt32 kCommandLineLimit = 1024;
constexpr DWORD kEnumIncludeHidden = 0x40000;
const char kSetRegPrefix[] = "-setreg_";

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The text after the first name=" up to the next double quote; empty when absent.
std::string Attribute(const std::string& argument, const char* name)
{
    const std::string marker = std::string(name) + "=\"";
    const size_t start = argument.find(marker);
    // An absent attribute and an empty one both give an empty string, so ParseRegistryOption
    // searches for the marker itself where the difference matters.
    if (start == std::string::npos)
        return std::string();
    const size_t from = start + marker.size();
    const size_t end = argument.find('"', from);
    // Without a closing quote the rest of the argument is taken.
    return argument.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

bool IsDecimal(const std::string& text)
{
    // "-12" passes; an empty text, "-", "+5" and "1.5" do not.
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

bool Contains(const std::vector<CString>& arguments, const CString& option)
{
    const std::string wanted = option.GetStdString(kCFStringEncodingUTF8);
    for (const CString& argument : arguments) {
        if (argument.GetStdString(kCFStringEncodingUTF8) == wanted)
            return true;
    }
    return false;
}

// Callback of EnumDevices in ReadControllers, which passes its map as the context. Only devices
// with the GUID_Joystick product are kept, under their instance name, so of two with the same name
// the later one remains.
BOOL AddController(const DIDEVICEINSTANCEA* device, void* context)
{
    auto* controllers = static_cast<std::map<CString, CAdvancedOptionsPanel::ControllerGUID>*>(context);
    if (device && std::memcmp(&device->guidProduct, &GUID_Joystick, sizeof(GUID)) == 0) {
        CAdvancedOptionsPanel::ControllerGUID guid;
        std::memcpy(guid.data(), &device->guidInstance, guid.size());
        char name[kDINameChars + 1];
        std::memcpy(name, device->tszInstanceName, kDINameChars);
        // The copy takes kDINameChars bytes whether or not they include a terminator; the extra
        // char ends the name in either case.
        name[kDINameChars] = 0;
        (*controllers)[CString(name, -1, kCFStringEncodingUTF8)] = guid;
    }
    return DIENUM_CONTINUE;
}

} // namespace

CAdvancedOptionsPanel::CAdvancedOptionsPanel(WindowRef window, const CRect& bounds, SInt16 reserve,
                                             bool hideSeparators, bool singleColumn)
    : CRegistryOptionsPanel(window, bounds, StartupText(56), SInt16(reserve + 94), hideSeparators, singleColumn)
{
    fUseCheckBox = new CCheckBox(window, CRect(0, 0, 200, 20), StartupText(55), 0);
    AddSubview(fUseCheckBox);
    fUseCheckBox->SizeToFit();
    fUseCheckBox->SetLayout(kTopLeft, kTopLeft, 20, 20, 0, 0);

    // Left edge of the text field and both popups: with a check box 150 wide it is 170, and the
    // labels end 6 before it.
    fRowX = SInt16(fUseCheckBox->GetBestRect().Width() + 20 - 8 + 8);
    fEditText = new CEditText(window, CRect(0, 0, SInt16(std::max(40, bounds.Width() - fRowX - 20)), 20), CString(),
                              false, false, true);
    AddSubview(fEditText);
    fEditText->SetLayout(kTopStretch, kTopStretch, fRowX, 20, 20, 0);

    fLanguageLabel = new CStaticText(window, CRect(0, 0, 120, 20), GetIndexedString(kStringsGenericUI, 80));
    fControllerLabel = new CStaticText(window, CRect(0, 0, 120, 20), GetIndexedString(kStringsGenericUI, 83));
    fLanguagePopup = new CPopupButton(window, CRect(0, 0, 240, 20), CString(), CPopupButton::kNoMenu);
    fControllerPopup = new CPopupButton(window, CRect(0, 0, 240, 20), CString(), CPopupButton::kNoMenu);
    for (CControl* control :
         std::initializer_list<CControl*>{fLanguageLabel, fControllerLabel, fLanguagePopup, fControllerPopup}) {
        AddSubview(control);
        control->SetVisible(false);
    }

    fFolderButton = new CPushButton(window, CRect(0, 0, 200, 20), StartupText(105));
    AddSubview(fFolderButton);
    fFolderButton->SizeToFit();
    fFolderButton->SetLayout(kBottomCentre, kBottomCentre, 20, 20, 20, 20);
}

void CAdvancedOptionsPanel::ReadSettings()
{
    CRegistryOptionsPanel::ReadSettings();
    const char* key = OptionsSettingsKey();
    fUseCommandLine = ReadSettingBool(key, "GameUseCommandLine", false);
    fCommandLine = LimitLength(ReadSettingString(key, "GameCommandLine"), kCommandLineLimit);
    // Taken after the length limit, so WriteSettings compares two lines shortened alike and a long
    // stored line is no change by itself.
    fUsedAsRead = fUseCommandLine;
    fCommandLineAsRead = fCommandLine;
    ReadLanguages();
    ReadControllers();
}

// Rebuilds the row from nothing, so it can run again with each ReadSettings. An early return
// leaves the row hidden and fLanguageShown false, and WriteSettings then leaves the language
// alone.
void CAdvancedOptionsPanel::ReadLanguages()
{
    fLanguageShown = false;
    fLanguageIds.clear();
    fLanguageCodes.clear();
    fLanguagePopup->RemoveAllItems();
    fLanguageLabel->SetVisible(false);
    fLanguagePopup->SetVisible(false);
    CMacGame* shell = CMacGame::GetInstance();
    if (!shell)
        return;
    fBundleLanguages = shell->GetNumberProperty(FourCharCodeOf("bloc")) != 0;
    size_t candidates = 0;
    if (fBundleLanguages) {
        const std::vector<CString> localisations = GetBundleLocalizations();
        candidates = localisations.size();
        if (candidates > 1) {
            // This and the separator are items 1 and 2, so the first language is item 3.
            fLanguagePopup->InsertItem(StartupText(86));
            fLanguagePopup->InsertSeparator();
            for (const CString& localisation : localisations) {
                const SInt32 id = shell->GetLanguageId(localisation);
                // Skipped before anything is added: ids, codes and language items must stay in
                // step, as an item's number serves to index both vectors.
                if (id < 0)
                    continue;
                fLanguageIds.push_back(id);
                fLanguageCodes.push_back(shell->GetLanguageName(id));
                fLanguagePopup->InsertItem(shell->GetLanguageDisplayName(id));
            }
        }
    } else {
        const char* pattern = shell->GetStringProperty(FourCharCodeOf("mspt"));
        const std::string text = pattern ? pattern : "";
        // Each language of the shell replaces the marker and is offered only if that file exists:
        // "Data/%s.pak" and "de" look for "Data/de.pak". Without a marker nothing is offered.
        const size_t marker = text.find("%s");
        if (marker != std::string::npos) {
            const std::vector<CString> entries = shell->GetLanguageList();
            for (size_t i = 0; i < entries.size(); ++i) {
                std::string path = text;
                path.replace(marker, 2, entries[i].GetStdString(kCFStringEncodingUTF8));
                if (!CFile(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle).Exists())
                    continue;
                ++candidates;
                fLanguageIds.push_back(SInt32(i));
                fLanguageCodes.push_back(entries[i]);
                fLanguagePopup->InsertItem(entries[i]);
            }
        }
    }
    if (candidates < 2)
        return;
    fLanguageShown = true;
    const SInt32 current = shell->GetCurrentLanguage().GetIntValue();
    // Counted from 1; 0 means that the current language is not among those offered.
    SInt32 position = 0;
    for (size_t i = 0; i < fLanguageIds.size(); ++i) {
        if (fLanguageIds[i] == current) {
            position = SInt32(i + 1);
            break;
        }
    }
    if (fBundleLanguages) {
        // WriteSettings passes 999 to SetLanguage for the system's choice, and a missing value
        // reads the same. With ids 0, 3 and 5 and current language 3, position is 2 and the item
        // is 4 here, past the separator, or 2 in the other branch.
        const UInt32 stored = ReadSettingDWORD(OptionsSettingsKey(), "Language", 999);
        fLanguageItem = stored == 999 || position == 0 ? 1 : position + 2;
    } else {
        fLanguageItem = position == 0 ? 1 : position;
    }
    fLanguageItemAsRead = fLanguageItem;
    fLanguagePopup->SetValue(fLanguageItem);
    fLanguagePopup->SizeToFit();
    fLanguageLabel->SizeToFit();
    fLanguageLabel->SetLayout(kTopLeft, kTopLeft,
                              SInt16(std::max(0, fRowX - 6 - fLanguageLabel->GetBounds().Width())), 52, 0, 0);
    fLanguagePopup->SetLayout(kTopLeft, kTopLeft, fRowX, 50, 0, 0);
    fLanguageLabel->SetVisible(true);
    fLanguagePopup->SetVisible(true);
}

void CAdvancedOptionsPanel::ReadControllers()
{
    fControllers.clear();
    fControllerShown = false;
    CMacGame* shell = CMacGame::GetInstance();
    if (shell && shell->GetNumberProperty(FourCharCodeOf("ctlm")) != 0) {
        void* object = nullptr;
        if (DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, &object, nullptr) == 0 && object) {
            auto* input = static_cast<Tevra::IDirectInput8A*>(object);
            // A failed enumeration may have filled part of the map, and a partial list is not
            // offered.
            if (input->EnumDevices(0, AddController, &fControllers, kEnumIncludeHidden) != 0)
                fControllers.clear();
            input->Release();
        }
    }
    fControllerCount = UInt32(fControllers.size());
    if (fControllers.empty()) {
        fControllerLabel->SetVisible(false);
        fControllerPopup->SetVisible(false);
        return;
    }
    fControllerPopup->RemoveAllItems();
    // Item 1 stands for no particular controller: WriteSettings deletes the stored choice for it.
    // The controllers follow from item 2.
    fControllerPopup->InsertItem(GetIndexedString(kStringsGenericUI, 84));
    ControllerGUID stored{};
    const bool have = ReadSettingBytes(kOptionsDirectInputKey, "SelectedController", stored.data(), stored.size());
    // A choice stored in an older form names its controller too; saving writes
    // the controller's current GUID.
    std::vector<GUID> listed;
    // The map's order fixes both this list and the items below, so the index found by
    // MatchStoredController also finds the item.
    for (const auto& entry : fControllers) {
        GUID g;
        std::memcpy(&g, entry.second.data(), sizeof g);
        listed.push_back(g);
    }
    GUID storedGUID;
    std::memcpy(&storedGUID, stored.data(), sizeof storedGUID);
    size_t chosen = 0;
    const bool matched =
        have && Tevra::TvrDirectInput8::MatchStoredController(storedGUID, listed.data(), listed.size(), chosen);
    SInt32 item = 1;
    SInt32 selected = 1;
    for (const auto& entry : fControllers) {
        fControllerPopup->InsertItem(entry.first);
        ++item;
        // The first controller is item 2 and index 0; a chosen index of 1 selects item 3.
        if (matched && size_t(item - 2) == chosen)
            selected = item;
    }
    fControllerPopup->SetValue(selected);
    fControllerPopup->SizeToFit();
    fControllerShown = true;
    fControllerLabel->SizeToFit();
    fControllerLabel->SetLayout(kTopLeft, kTopLeft,
                                SInt16(std::max(0, fRowX - 6 - fControllerLabel->GetBounds().Width())), 84, 0, 0);
    fControllerPopup->SetLayout(kTopLeft, kTopLeft, fRowX, 82, 0, 0);
    fControllerLabel->SetVisible(true);
    fControllerPopup->SetVisible(true);
}

void CAdvancedOptionsPanel::UpdateControls()
{
    fUseCheckBox->SetValue(fUseCommandLine ? 1 : 0);
    fEditText->SetEnabled(fUseCommandLine);
    fEditText->SetValueText(fCommandLine);
}

// Takes over the check box, the text and the language whichever control changed, so a null control
// makes it a plain read, as WriteSettings uses it. The controller popup is read only when saving.
void CAdvancedOptionsPanel::ControlChanged(CControl* control, SInt32)
{
    fUseCommandLine = fUseCheckBox->GetValue() != 0;
    fEditText->SetEnabled(fUseCommandLine);
    fCommandLine = LimitLength(fEditText->GetValueText(), kCommandLineLimit);
    if (fLanguageShown)
        fLanguageItem = fLanguagePopup->GetValue();
    if (control && control == fFolderButton) {
        if (CMacGame* shell = CMacGame::GetInstance()) {
            const CFile folder = shell->GetSupportFolder(CString(), false);
            if (folder.IsFolder())
                RevealInFinder(folder);
        }
    }
}

// Each -setreg_ option is applied and removed, and one that cannot be parsed is removed as well,
// so none is applied again at the next save: "-a", a -setreg_ option and "-b" leave "-a" and "-b".
// With the command line switched off the options stay in the text untouched.
void CAdvancedOptionsPanel::ApplyRegistryOptions()
{
    if (!fUseCommandLine)
        return;
    std::vector<CString> kept;
    for (const CString& argument : SplitArguments(fCommandLine)) {
        if (StartsWith(argument.GetStdString(kCFStringEncodingUTF8), kSetRegPrefix))
            ApplyRegistryOption(argument);
        else
            kept.push_back(argument);
    }
    fCommandLine = JoinArguments(kept);
}

// Takes apart one argument such as -setreg_name="Depth"value="32". Name and value must not be
// empty, and out is changed only on success.
bool CAdvancedOptionsPanel::ParseRegistryOption(const std::string& argument, RegistryOption& out)
{
    if (!StartsWith(argument, kSetRegPrefix))
        return false;
    RegistryOption option;
    option.name = Attribute(argument, "name");
    option.value = Attribute(argument, "value");
    // A stated type must be one of the four names. Without one only a decimal value is accepted,
    // as an integer: "640" gives type 2, "640x480" is refused.
    if (argument.find("type=\"") != std::string::npos) {
        const std::string type = Attribute(argument, "type");
        option.type = type == "double" ? 1 : type == "integer" ? 2 : type == "string" ? 3 : type == "data" ? 4 : 0;
    } else {
        option.type = IsDecimal(option.value) ? 2 : 0;
    }
    if (option.name.empty() || option.value.empty() || option.type == 0)
        return false;
    if (argument.find("key=\"") != std::string::npos) {
        const std::string key = Attribute(argument, "key");
        // Two short names stand for the Direct3D and DirectDraw keys; other text is used as the
        // key as it is.
        option.key = key == "d3d" ? kOptionsDirect3DKey : key == "ddraw" ? kOptionsDirectDrawKey : key;
    }
    if (option.type == 4) {
        // Data is written as pairs of hex digits: "0AFF" gives the bytes 10 and 255, "0AF" is
        // refused.
        if (option.value.size() < 2 || option.value.size() % 2 != 0)
            return false;
        for (size_t i = 0; i < option.value.size(); i += 2) {
            const std::string pair = option.value.substr(i, 2);
            char* end = nullptr;
            const unsigned long byte = std::strtoul(pair.c_str(), &end, 16);
            // strtoul takes a sign or a leading space as part of the number, so "-1" would pass
            // the end check alone; "0x" fails it, as reading stops after the 0.
            if (end != pair.c_str() + 2 || pair[0] == '-' || pair[0] == '+' || pair[0] == ' ')
                return false;
            option.data.push_back(UInt8(byte));
        }
    }
    out = std::move(option);
    return true;
}

bool CAdvancedOptionsPanel::ApplyRegistryOption(const CString& argumentText)
{
    RegistryOption option;
    if (!ParseRegistryOption(argumentText.GetStdString(kCFStringEncodingUTF8), option))
        return false;
    // An absent key is the application's; a key="" names the root.
    const bool keyGiven = argumentText.GetStdString(kCFStringEncodingUTF8).find("key=\"") != std::string::npos;
    const std::string key = keyGiven ? option.key : std::string(OptionsSettingsKey());
    const CString valueText(option.value.c_str(), -1, kCFStringEncodingUTF8);
    switch (option.type) {
    case 1: {
        const double number = std::strtod(option.value.c_str(), nullptr);
        UInt64 bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        // Low byte first whatever the host's order: 1.0, whose bits are 0x3FF0000000000000,
        // becomes six zero bytes, then F0 and 3F.
        UInt8 bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = UInt8(bits >> (8 * i));
        WriteSettingBytes(key.c_str(), option.name.c_str(), bytes, sizeof bytes);
        break;
    }
    case 2:
        // A negative number is stored as its two's complement: "-1" becomes 0xFFFFFFFF.
        WriteSettingDWORD(key.c_str(), option.name.c_str(), UInt32(valueText.GetIntValue()));
        break;
    case 3:
        WriteSettingString(key.c_str(), option.name.c_str(), valueText);
        break;
    default:
        WriteSettingBytes(key.c_str(), option.name.c_str(), option.data.data(), option.data.size());
        break;
    }
    return true;
}

// Switching the line on or off matters when it holds one of the options; while it stays on, each
// option is looked for in both lines, so order, repeats and other arguments do not count. With
// "-showtestpanel" as the option, going from "-a" to "-b -a" needs no relaunch, but going to "-a
// -showtestpanel" does.
bool CAdvancedOptionsPanel::CommandLineNeedsRelaunch(bool usedBefore, const CString& before, bool usedNow,
                                                     const CString& now, const std::vector<CString>& options)
{
    const std::vector<CString> beforeArguments = SplitArguments(before);
    const std::vector<CString> nowArguments = SplitArguments(now);
    auto any = [&options](const std::vector<CString>& arguments) {
        for (const CString& option : options) {
            if (Contains(arguments, option))
                return true;
        }
        return false;
    };
    if (!usedNow && usedBefore)
        return any(beforeArguments);
    if (usedNow && !usedBefore)
        return any(nowArguments);
    if (!usedNow && !usedBefore)
        return false;
    if (before.GetStdString(kCFStringEncodingUTF8) == now.GetStdString(kCFStringEncodingUTF8))
        return false;
    for (const CString& option : options) {
        if (Contains(beforeArguments, option) != Contains(nowArguments, option))
            return true;
    }
    return false;
}

bool CAdvancedOptionsPanel::WriteSettings()
{
    ControlChanged(nullptr, 0);
    // Must come before the comparison and the writing, both of which use the line without its
    // -setreg_ options.
    ApplyRegistryOptions();
    CMacGame* shell = CMacGame::GetInstance();
    const std::vector<CString> options =
        shell ? shell->GetRelaunchOptions() : std::vector<CString>{CString("-showtestpanel")};
    bool relaunch = CommandLineNeedsRelaunch(fUsedAsRead, fCommandLineAsRead, fUseCommandLine, fCommandLine, options);
    const char* key = OptionsSettingsKey();
    WriteSettingBool(key, "GameUseCommandLine", fUseCommandLine);
    WriteSettingString(key, "GameCommandLine", fCommandLine);
    if (fLanguageShown && shell) {
        SInt32 id = 999;
        if (fBundleLanguages) {
            // Items 1 and 2 are the system's choice and the separator.
            if (fLanguageItem < 3 || size_t(fLanguageItem - 3) >= fLanguageIds.size()) {
                SetAppleLanguagesPreference({});
            } else {
                id = fLanguageIds[size_t(fLanguageItem - 3)];
                SetAppleLanguagesPreference({fLanguageCodes[size_t(fLanguageItem - 3)]});
            }
        } else if (fLanguageItem >= 1 && size_t(fLanguageItem) <= fLanguageIds.size()) {
            id = fLanguageIds[size_t(fLanguageItem - 1)];
        }
        if (fLanguageItem != fLanguageItemAsRead)
            relaunch = true;
        shell->SetLanguage(CString(std::to_string(id).c_str()));
    }
    if (fControllerShown) {
        const SInt32 item = fControllerPopup->GetValue();
        if (item <= 1) {
            DeleteSetting(kOptionsDirectInputKey, "SelectedController");
        } else {
            // The popup's texts are the map's keys. A name not found leaves the stored choice as
            // it was.
            auto found = fControllers.find(fControllerPopup->GetValueText());
            if (found != fControllers.end())
                WriteSettingBytes(kOptionsDirectInputKey, "SelectedController", found->second.data(),
                                  found->second.size());
        }
    }
    // Called before the results are combined, so the base's boxes are saved even when a relaunch
    // is already certain.
    const bool boxes = CRegistryOptionsPanel::WriteSettings();
    return relaunch ? true : boxes;
}
