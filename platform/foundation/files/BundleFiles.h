#pragma once

#include "platform/foundation/files/CFile.h"

// Special folders, kept once found and found again (created when missing)
// when the kept one is gone.
CFile GetPicturesFolder();
CFile GetDownloadsFolder();
CFile GetSharedDataFolder();
CFile GetApplicationSupportFolder();
CFile GetPreferencesFolder();
// The trash of a volume; not created, not kept.
CFile GetTrashFolder(SInt16 volume);

// Values and resources of a bundle; a null bundle is the main bundle.
CString GetBundleInfoValue(const host::cf::Bundle* bundle, const CString& key);
CString GetBundleInfoValue(const host::cf::Bundle* bundle, CFStringRef key);
CFile GetBundleResource(const host::cf::Bundle* bundle, const CString& name, const CString& type,
                        const CString& subfolder);
CFile GetBundleResource(const CString& name, const CString& type, const CString& subfolder);
CFile GetBundleResourcesFolder(const host::cf::Bundle* bundle);
CFile GetBundleResourcesFolder();

// The item of that name beside the application bundle (it need not exist).
CFile GetFileBesideApplication(const CString& name);
// The main bundle's resource of that name, else the item beside the application.
CFile FindApplicationFile(const CString& name);

// The executable inside an application bundle: kind 0 the first application
// in Contents/MacOSClassic, 1 the first in Contents/MacOS, 2 the item of
// Contents/MacOS named (case-sensitively) by "CFBundleExecutable".
CFile FindBundleExecutable(const CFile& bundle, int kind);

// The text after the name's last '.'; empty when there is none.
CString GetPathExtension(const CString& name);
