/*
 * Keeps a check box in step with a stored DWORD. Load reads the value into fCurrent and fLoaded,
 * hits update fCurrent, and Save writes fCurrent and compares it with fLoaded.
 */
#include "platform/media/ui/CRegistryCheckBox.h"

CRegistryCheckBox::CRegistryCheckBox(WindowRef window, const CRect& bounds, const CString& title, CRegistryKey* root,
                                     const CString& keyPath, const CString& valueName, bool defaultValue,
                                     bool restart)
    : CCheckBox(window, bounds, title, defaultValue ? 1 : 0, true), fRoot(root), fKeyPath(keyPath),
      fValueName(valueName), fCurrent(defaultValue), fDefault(defaultValue), fLoaded(defaultValue),
      fRestart(restart)
{
    AddEventType(host::ui::kEventClassControl, host::ui::kEventControlHit);
}

CRegistryKey* CRegistryCheckBox::FindKey(bool create) const
{
    if (fRoot == nullptr)
        return nullptr;
    if (fKeyPath.IsEmpty())
        return fRoot;
    if (CRegistryKey* key = fRoot->FindKeyPath(fKeyPath, '\\'))
        return key;
    // Load stops here, so reading never creates keys.
    if (!create)
        return nullptr;
    CRegistryKey* key = fRoot;
    // Reuses the levels that exist and adds the rest: with A present, A\B adds just B. Empty
    // names, as from a doubled backslash, are skipped.
    for (const CString& name : fKeyPath.Split("\\")) {
        if (name.IsEmpty())
            continue;
        CRegistryKey* next = key->FindSubKey(name);
        key = next != nullptr ? next : key->AddSubKey(name);
    }
    return key;
}

void CRegistryCheckBox::Load()
{
    CRegistryKey* key = FindKey(false);
    // A stored 0 is a value of its own; the default stands in when the key or value is missing.
    if (key != nullptr && key->HasValue(fValueName))
        fCurrent = fLoaded = key->GetDWORDValue(fValueName, 0) != 0;
    else
        fCurrent = fLoaded = fDefault;
    SetValue(fCurrent ? 1 : 0);
}

bool CRegistryCheckBox::Save()
{
    if (CRegistryKey* key = FindKey(true))
        key->SetDWORDValue(fValueName, fCurrent ? 1 : 0);
    return fRestart && fCurrent != fLoaded;
}

OSStatus CRegistryCheckBox::HandleControlHit(CCarbonEvent&)
{
    fCurrent = GetValue() != 0;
    return host::events::kEventNotHandledErr;
}
