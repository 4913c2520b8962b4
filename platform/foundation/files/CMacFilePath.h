#pragma once

#include "platform/foundation/files/CFile.h"
#include "platform/foundation/strings/CString.h"

#include <map>
#include <utility>
#include <vector>

// Turns the Windows-style paths of the game ("data\levels\a.dat", relative to
// the data folder, perhaps with "/" or ".." or a "\Volumes\" marker) into
// absolute HFS paths that CFile opens, through one process-wide configuration
// that the shell fills at start-up: the root folder, known, base and verbatim
// folders, prefix substitutions, a folder redirect, and name, extension and
// whole-path maps. The configuration takes no lock: it is filled on the main
// thread before other threads convert paths.
class CMacFilePath {
public:
    // Orders and compares keys without regard to case.
    struct NoCaseLess {
        bool operator()(const CString& a, const CString& b) const { return a.CompareNoCase(b) < 0; }
    };
    using NameMap = std::map<CString, CString, NoCaseLess>;

    // Construction modes: 0 stores the path unchanged (already HFS), 1
    // converts it, 2 follows the translate default.
    CMacFilePath(const CString& path, int mode);
    virtual ~CMacFilePath();

    void SetPath(const CString& path, int mode);
    CString GetPath() const { return path_; }
    const char* GetCString() const;
    CFile ToFile() const;
    bool IsFolder() const;
    CString GetName() const;
    OSErr GetFSSpec(FSSpec* spec) const;

    // Configuration.
    static bool SetRootFolder(const CString& path, bool takeUnchanged, int mode);
    static CString GetRootFolder();
    static void AddBaseFolder(const CString& folder);
    static void AddKnownFolder(const CString& folder);
    static void AddVerbatimFolder(const CString& folder);
    static void SetPrefixSubstitutions(const NameMap& substitutions);
    static void SetNameMap(const NameMap& map);
    static void SetExtensionMap(const NameMap& map);
    static void AddPathMapping(const CString& from, const CString& to);
    static void SetFolderRedirect(const CString& source, const CString& target);
    static void SetTranslateByDefault(bool translate);
    static bool GetTranslateByDefault();
    static void SetMapAllNames(bool mapAll);
    static CFStringEncoding GetPathEncoding() { return kCFStringEncodingMacRoman; }
    // Fills the volume list from the mounted volumes when it is empty (or
    // always, with force).
    static void RefreshVolumeList(bool force);
    // Empties the whole configuration (tests).
    static void ResetConfiguration();

    // The normaliser: collapses doubled separators, resolves "." and ".."
    // (and "::"), and joins the components with the separator. An input of
    // more than 3,071 units, an output above 4,096, or more than 256
    // components is refused: the result is empty.
    static CString Normalise(const CString& input, int prefixLength, bool trailing, UniChar separator);
    // The position of the closing ':' of the first folder of the list that
    // holds the path; 0 when none does.
    static int FindFolderPrefix(const CString& path, const std::vector<CString>& folders);

private:
    CString Convert(const CString& input) const;
    static CString Translate(const CString& path, const CString& separator, bool redirectAllowed);
    static bool ApplyPrefixSubstitutions(CString& path);
    static CString MapLongName(const CString& name);
    static CString MapExtension(const CString& text);
    static CString MapWholePath(const CString& path);

    CString path_;
    bool translate_ = true;
};
