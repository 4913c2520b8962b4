#pragma once

#include "host/cf/PropertyList.h"

#include <memory>
#include <string>

// A bundle folder: "<Name>.app/Contents/{MacOS,Resources,Info.plist}", or a
// flat folder with its Info.plist and resources at the top.
namespace host::cf {

class Bundle {
public:
    // Null when the folder does not exist.
    static std::unique_ptr<Bundle> Create(const std::string& posixPath);
    // The running program's bundle (host::fs::ProcessBundlePath), made on
    // first use; null when there is none.
    static const Bundle* Main();

    const std::string& Path() const { return path_; }
    // The information dictionary (empty when Info.plist is missing or malformed).
    const PlistValue& Info() const { return info_; }
    // A string value of the information dictionary; empty when missing or
    // not a string.
    std::string GetInfoString(const std::string& key) const;

    // The resources folder (Contents/Resources, or the bundle itself when flat).
    std::string ResourcesPath() const;
    // The path of the resource "name[.type]" in the resources folder or the
    // given sub-folder of it, names matched without regard to case; empty
    // when missing or when the name or sub-folder would leave the folder.
    std::string FindResource(const std::string& name, const std::string& type, const std::string& subfolder) const;

private:
    std::string path_;
    std::string contents_;  // folder holding Info.plist and Resources
    PlistValue info_;
};

} // namespace host::cf
