#pragma once

#include "tools/testmain/TestSupport.h"

#include <filesystem>
#include <string>

// A data root, its patch folder and a home folder for the user folders, all
// in one temporary tree:
//   <tmp>/game        the data root
//   <tmp>/upd         the patch folder
//   <tmp>/home        HOME and the XDG folders
class GameFolders {
public:
    GameFolders();
    ~GameFolders();

    std::filesystem::path root() const { return temp_.path() / "game"; }
    std::filesystem::path patch() const { return temp_.path() / "upd"; }
    std::filesystem::path home() const { return temp_.path() / "home"; }
    std::filesystem::path outside() const { return temp_.path() / "outside"; }

private:
    ry::test::TempDir temp_;
};
