#pragma once

#include "platform/foundation/strings/CString.h"

#include <map>
#include <set>
#include <string>

// Machine facts under stable keys: system version parts, memory, processor,
// video memory, OpenGL version and limits, the renderer's names and the
// OpenGL extensions as flags. Main thread only.
class CSystemProperties {
public:
    // Gathers everything.
    CSystemProperties();
    virtual ~CSystemProperties();

    void AddNumberProperties();
    void AddStringProperties();
    void AddFlags();

    // Storing under an existing key replaces the value.
    void SetNumberProperty(const CString& key, UInt64 value) { fNumbers[key] = value; }
    void SetStringProperty(const CString& key, const CString& value) { fStrings[key] = value; }
    void AddFlag(const std::string& flag) { fFlags.insert(flag); }
    void Clear();

    const std::map<CString, UInt64>& GetNumberProperties() const { return fNumbers; }
    const std::map<CString, CString>& GetStringProperties() const { return fStrings; }
    const std::set<std::string>& GetFlags() const { return fFlags; }

    // "Number properties: key=value; …\nString properties: …\nFlags: …\n".
    CString Describe() const;

private:
    std::map<CString, UInt64> fNumbers;
    std::map<CString, CString> fStrings;
    std::set<std::string> fFlags;
};
