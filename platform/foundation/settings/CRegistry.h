#pragma once

#include "platform/foundation/files/CFile.h"
#include "platform/foundation/settings/CRegistryKey.h"

#include <memory>
#include <string>

// Error codes of saving beyond the file-system's own.
enum : OSErr {
    kRegistryDiskFullErr = -34, // dskFulErr
    kRegistryIOErr = -36,       // ioErr
};

// A settings tree bound to its XML file. Closed (no root) until loaded;
// saving writes the whole file anew, atomically.
class CRegistry {
public:
    CRegistry();
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;
    virtual ~CRegistry();

    CRegistryKey* GetRootKey() const { return fRoot.get(); }
    void SetSaveEnabled(bool enabled) { fSaveEnabled = enabled; }
    bool IsSaveEnabled() const { return fSaveEnabled; }
    CFile GetFolder() const { return fFile.GetParent(); }
    const CFile& GetFile() const { return fFile; }

    // Replaces the tree by the file's contents. A missing file is an empty
    // store (0); a file that does not parse leaves the store empty and gives
    // -50, and when saving is on the file is first moved aside so nothing
    // can save over it.
    OSStatus Load();
    OSStatus LoadFile(const CFile& file);
    // The file at a ':'-separated path below a special folder, whose missing
    // folders are made; -120 when the special folder is not a folder.
    OSStatus Open(const CString& relativePath, SInt16 domain, OSType folderType, OSType creator, OSType fileType);

    // Writes "<name>.tmp" beside the file and renames it over the file; on
    // failure the old file is untouched. A store with nothing in it deletes
    // its file instead.
    OSStatus Save();
    OSStatus Flush() { return fRoot ? Save() : OSStatus(noErr); }
    // Saves, then drops the tree.
    OSStatus Close();

    // The XML text of a tree, as the file holds it.
    static std::string Serialize(const CRegistryKey& root);

private:
    OSStatus MoveUnparsedFileAside();

    std::unique_ptr<CRegistryKey> fRoot;
    bool fSaveEnabled = true;
    CFile fFile;
    OSType fCreator = 0x3F3F3F3F; // '????'
    OSType fFileType = 0x70726566; // 'pref'
    bool fUnparsedFile = false;    // the file on disk failed to load and is still there
};
