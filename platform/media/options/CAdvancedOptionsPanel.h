#pragma once

#include "platform/media/options/CRegistryOptionsPanel.h"
#include "platform/media/ui/CCheckBox.h"
#include "platform/media/ui/CEditText.h"
#include "platform/media/ui/CPopupButton.h"
#include "platform/media/ui/CPushButton.h"
#include "platform/media/ui/CStaticText.h"

#include <array>
#include <map>
#include <string>
#include <vector>

// Extra command-line arguments (those beginning "-setreg_" are written into
// the settings store instead), the language, the game controller, the support
// folder, and the check boxes of the registry panel below them.
class CAdvancedOptionsPanel : public CRegistryOptionsPanel {
public:
    using ControllerGUID = std::array<UInt8, 16>;

    CAdvancedOptionsPanel(WindowRef window, const CRect& bounds, SInt16 reserve, bool hideSeparators,
                          bool singleColumn);

    void ReadSettings() override;
    bool WriteSettings() override;
    void UpdateControls() override;
    void ControlChanged(CControl* control, SInt32 value) override;

    virtual void ApplyRegistryOptions();
    // Writes one "-setreg_" argument; false when it was malformed and nothing was written.
    virtual bool ApplyRegistryOption(const CString& argument);

    // One "-setreg_" argument as read: the key path (empty for the
    // application's key), the value name, the type (1 double, 2 integer,
    // 3 string, 4 data) and the value's text, with the bytes of a data value.
    struct RegistryOption {
        std::string key;
        std::string name;
        int type = 0;
        std::string value;
        std::vector<UInt8> data;
    };
    // False for an argument that writes nothing.
    static bool ParseRegistryOption(const std::string& argument, RegistryOption& out);

    // Whether the change of the arguments asks for a relaunch.
    static bool CommandLineNeedsRelaunch(bool usedBefore, const CString& before, bool usedNow, const CString& now,
                                         const std::vector<CString>& options);

    CCheckBox* GetUseCheckBox() const { return fUseCheckBox; }
    CEditText* GetEditText() const { return fEditText; }
    CPopupButton* GetLanguagePopup() const { return fLanguagePopup; }
    CPopupButton* GetControllerPopup() const { return fControllerPopup; }
    bool IsLanguageShown() const { return fLanguageShown; }
    bool IsControllerShown() const { return fControllerShown; }
    const std::vector<SInt32>& GetLanguageIds() const { return fLanguageIds; }
    const CString& GetCommandLine() const { return fCommandLine; }
    const std::map<CString, ControllerGUID>& GetControllers() const { return fControllers; }

private:
    void ReadLanguages();
    void ReadControllers();

    CEditText* fEditText = nullptr;
    CCheckBox* fUseCheckBox = nullptr;
    CString fCommandLine;
    CString fCommandLineAsRead;
    bool fUseCommandLine = false;
    bool fUsedAsRead = false;
    bool fLanguageShown = false;
    CStaticText* fLanguageLabel = nullptr;
    CPopupButton* fLanguagePopup = nullptr;
    std::vector<SInt32> fLanguageIds;
    // The localisation code of each language item.
    std::vector<CString> fLanguageCodes;
    SInt32 fLanguageItem = 0;
    SInt32 fLanguageItemAsRead = 0;
    bool fBundleLanguages = false;
    bool fControllerShown = false;
    CStaticText* fControllerLabel = nullptr;
    CPopupButton* fControllerPopup = nullptr;
    CPushButton* fFolderButton = nullptr;
    std::map<CString, ControllerGUID> fControllers;
    UInt32 fControllerCount = 0;
    SInt16 fRowX = 0;
};
