#pragma once

#include "platform/foundation/settings/CRegistryKey.h"
#include "platform/media/ui/CCheckBox.h"

// A check box bound to a 32-bit value of the settings store. The key is
// found by its path under a root key when loading and saving; a missing key
// is created when the box saves.
class CRegistryCheckBox : public CCheckBox {
public:
    CRegistryCheckBox(WindowRef window, const CRect& bounds, const CString& title, CRegistryKey* root,
                      const CString& keyPath, const CString& valueName, bool defaultValue, bool restart);

    OSStatus HandleControlHit(CCarbonEvent& event) override;

    void Load();
    // True when a relaunch is asked: the restart flag is set and the value
    // changed since Load.
    bool Save();
    CString GetValueName() const { return fValueName; }
    bool GetCurrent() const { return fCurrent; }

private:
    CRegistryKey* FindKey(bool create) const;

    CRegistryKey* fRoot;
    CString fKeyPath;
    CString fValueName;
    bool fCurrent;
    bool fDefault;
    bool fLoaded;
    bool fRestart;
};
