/*
 * Checks the folder setup of CMacGame on a scratch installation: the tests put files, folders and
 * links beside a bundle, let a game configure itself and look at the outcome. MountDataImage
 * normally comes first, because it sets up CMacFilePath, whose settings are shared and outlive the
 * game object. Several tests then open a Windows path through CreateFileA, so that the file's text
 * shows which folder the path was led to. The sibling map is examined by calling FillPathMap
 * directly, and file links through a subclass that supplies entries for LinkFolders.
 */
#include "platform/shell/CMacGame.h"

#include "Pellum/FileHandle.h"
#include "Pellum/GamePath.h"
#include "Pellum/Win32FileSystem.h"
#include "platform/shell/GameTestSupport.h"

#include <cstdio>
#include <iterator>
#include <vector>

namespace {

using ry::test::GameTest;

class DataFolders : public GameTest {
protected:
    // What the Win32 file layer reads for a game path; empty when it cannot.
    static std::string ReadGamePath(const char* path)
    {
        // OPEN_EXISTING keeps a wrong path from creating a file. A missing file and an empty one
        // both give an empty string, so the test files have some content.
        HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return {};
        char buffer[256] = {};
        DWORD got = 0;
        // Reads at most 255 bytes, enough for the short texts written here; the string is built
        // from the count actually read.
        ReadFile(file, buffer, sizeof buffer - 1, &got, nullptr);
        CloseHandle(file);
        return std::string(buffer, got);
    }
};

TEST_F(DataFolders, WithoutAnImageTheFolderBesideTheBundleServesWindowsPaths)
{
    ry::test::WriteFile(data_ / "Levels" / "Hub.txt", "hub level");
    ry::test::WriteFile(bundle_ / "Contents" / "Resources" / "KDBData.dmg", "not an image here");
    CKUBODovanBrenikGame game;
    ASSERT_EQ(game.MountDataImage(), noErr);

    // The image is found but cannot be attached: nothing is mounted.
    EXPECT_TRUE(game.GetMountedImages().empty());
    const std::string dataPath = game.GetDataPath().GetStdString(kCFURLHFSPathStyle);
    EXPECT_NE(dataPath.find("AppFolder:Data"), std::string::npos) << dataPath;
    EXPECT_FALSE(CMacFilePath::GetRootFolder().IsEmpty());

    // The case differs from the names on disk and the separators are backslashes, so a match needs
    // both to be translated.
    EXPECT_EQ(ReadGamePath("levels\\HUB.TXT"), "hub level");
    EXPECT_EQ(ReadGamePath("DMG:Levels\\Hub.txt"), "hub level");
    // The file was written above with content, so an empty result means that the path did not
    // reach it and not that it was empty.
    EXPECT_EQ(ReadGamePath("..\\..\\KUBO Dovan Brenik.app\\Contents\\Resources\\KDBData.dmg"), "");
}

TEST_F(DataFolders, ADataRootNamedInTheEnvironmentServesInPlaceOfTheFolderBesideTheBundle)
{
    ry::test::WriteFile(data_ / "Levels" / "Hub.txt", "beside the bundle");
    const std::filesystem::path own = temp_ / "own data";
    // Same relative path and different text in both folders: what is read back tells which root
    // was used.
    ry::test::WriteFile(own / "Levels" / "Hub.txt", "the user's own");
    {
        ry::test::ScopedEnv env("RY_DATA_ROOT", own.c_str());
        CKUBODovanBrenikGame game;
        ASSERT_EQ(game.MountDataImage(), noErr);
        EXPECT_EQ(ReadGamePath("levels\\hub.txt"), "the user's own");
    }
    {
        // A name that is no folder leaves the folder beside the bundle in use.
        ry::test::ScopedEnv env("RY_DATA_ROOT", (temp_ / "missing").c_str());
        // The first game's settings would otherwise still be in CMacFilePath, and the second part
        // could pass or fail because of them.
        CMacFilePath::ResetConfiguration();
        CKUBODovanBrenikGame game;
        ASSERT_EQ(game.MountDataImage(), noErr);
        EXPECT_EQ(ReadGamePath("levels\\hub.txt"), "beside the bundle");
    }
}

TEST_F(DataFolders, TheUsersOwnFoldersStayWhereTheyAreAndAreNotMovedIntoTheData)
{
    CKUBODovanBrenikGame game;
    ASSERT_EQ(game.MountDataImage(), noErr);
    const std::vector<CFile> folders = GetUserFolders();
    // Paired with GetUserFolders() by index, so the two orders must agree; the loop stops at the
    // shorter list.
    const int ids[] = {CSIDL_PERSONAL, CSIDL_APPDATA, CSIDL_MYPICTURES};
    for (size_t i = 0; i < folders.size() && i < std::size(ids); ++i) {
        char folder[1024] = {};
        ASSERT_EQ(SHGetFolderPathA(nullptr, ids[i], nullptr, 0, folder), 0) << i;
        std::string posix;
        // The Windows path given to the game is translated back and must lead to the user's folder
        // itself, not to a place below the data folder.
        ASSERT_TRUE(Pellum::ResolveGamePath(CString(folder), posix)) << folder;
        const std::string own = folders[i].GetPath(kCFURLPOSIXPathStyle).GetUTF8();
        // Folder paths may or may not end in a slash: "/a/b/" becomes "/a/b", while "/" alone is
        // kept.
        const auto trimmed = [](std::string path) {
            while (path.size() > 1 && path.back() == '/')
                path.pop_back();
            return path;
        };
        EXPECT_EQ(trimmed(posix), trimmed(own)) << folder;
    }
}

TEST_F(DataFolders, WithoutDataNamesNoRootIsSet)
{
    class NoData : public CMacGame {
    public:
        const char* GetStringProperty(UInt32 code) override
        {
            // Just these two property codes are answered here; the others still come from
            // CMacGame.
            if (code == FourCharCodeOf("afan") || code == FourCharCodeOf("ddmg"))
                return "";
            return CMacGame::GetStringProperty(code);
        }
    } game;
    ASSERT_EQ(game.MountDataImage(), noErr);
    EXPECT_TRUE(game.GetDataPath().IsEmpty());
    // With no data path SetUpDataFolders does not call SetRootFolder, so the root stays unset.
    EXPECT_TRUE(CMacFilePath::GetRootFolder().IsEmpty());
}

TEST_F(DataFolders, OnlyLinksToFoldersBesideTheBundleEnterTheSiblingMap)
{
    const std::filesystem::path target = temp_ / "Elsewhere" / "Movies";
    std::filesystem::create_directories(target);
    ry::test::WriteFile(temp_ / "Elsewhere" / "note.txt", "x");
    // Each entry tries one rule: a link to a folder, one to a file, one to the data folder, a
    // second link to the same target, a plain folder and a link to nothing.
    std::filesystem::create_symlink(target, install_ / "Movies");
    std::filesystem::create_symlink(temp_ / "Elsewhere" / "note.txt", install_ / "Note");
    std::filesystem::create_symlink(data_, install_ / "appfolder-link");
    std::filesystem::create_symlink(target, install_ / "APPFOLDER.lnk");
    std::filesystem::create_directories(install_ / "Plain");
    std::filesystem::create_symlink(temp_ / "Missing", install_ / "Dangling");

    CMacGame game;
    CMacFilePath::NameMap map;
    // Called without MountDataImage, as the method reads the folder beside the bundle itself.
    ASSERT_TRUE(game.FillPathMap(map));
    ASSERT_EQ(map.count(CString("Movies")), 1u);
    // The value is the path of the target and not that of the link in the installation folder.
    EXPECT_NE(map[CString("Movies")].GetStdString().find("Elsewhere:Movies"), std::string::npos);
    EXPECT_EQ(map.count(CString("Data")), 1u); // a link whose target is named Data
    EXPECT_EQ(map.count(CString("Note")), 0u);
    EXPECT_EQ(map.count(CString("Plain")), 0u);
    EXPECT_EQ(map.count(CString("Dangling")), 0u);
}

TEST_F(DataFolders, PortRedirectsTheEnginesSaveFoldersIntoTheSupportFolder)
{
    CKUBODovanBrenikGame game;
    ASSERT_EQ(game.MountDataImage(), noErr);
    CMacFilePath::NameMap map;
    ASSERT_TRUE(game.FillPathMap(map));
    // Counts the matches, because the loop alone would also pass if neither key were in the map.
    int redirected = 0;
    for (const auto& [from, to] : map) {
        const std::string key = from.GetStdString();
        if (key.find("Publisher:Title:SavedGames") != std::string::npos) {
            EXPECT_NE(to.GetStdString().find("SavedGames"), std::string::npos);
            ++redirected;
        }
        if (key.find("Developer:TitleKey") != std::string::npos) {
            EXPECT_NE(to.GetStdString().find("KUBO Dovan Brenik"), std::string::npos);
            ++redirected;
        }
    }
    EXPECT_EQ(redirected, 2);
    // Indexing inserts an empty value for an absent key, in which the search finds nothing, so a
    // missing entry fails here too.
    EXPECT_NE(map[CString("DMG:")].GetStdString().find("AppFolder:Data:"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(SupportFolder() / "SavedGames"));
    EXPECT_TRUE(std::filesystem::is_directory(SupportFolder() / "CachedShaders"));
}

// Names one file to copy out of the data folder.
class LinkingGame : public CKUBODovanBrenikGame {
public:
    bool FillFolderLinks(CMacFilePath::NameMap& map) override
    {
        // One file that the test creates and one that it does not, so a single run covers both the
        // copy and the skipped entry.
        map[CString("Config:Defaults.txt")] = CString("Defaults.txt");
        map[CString("Config:Missing.txt")] = CString("Missing.txt");
        return true;
    }
};

TEST_F(DataFolders, LinkedFilesAreCopiedOnceAndMapped)
{
    ry::test::WriteFile(data_ / "Config" / "Defaults.txt", "first");
    LinkingGame game;
    ASSERT_EQ(game.MountDataImage(), noErr);
    // Needs the root that MountDataImage has just set, since the sources are looked up below it.
    ASSERT_EQ(game.LinkFolders(), noErr);
    EXPECT_EQ(ry::test::ReadFile(SupportFolder() / "Defaults.txt"), "first");
    EXPECT_FALSE(std::filesystem::exists(SupportFolder() / "Missing.txt"));
    EXPECT_EQ(ReadGamePath("Config\\Defaults.txt"), "first");

    // An existing copy is kept.
    ry::test::WriteFile(data_ / "Config" / "Defaults.txt", "second");
    // The source now says "second", but the destination exists from the first run, so the copy is
    // skipped and the old text remains.
    ASSERT_EQ(game.LinkFolders(), noErr);
    EXPECT_EQ(ry::test::ReadFile(SupportFolder() / "Defaults.txt"), "first");
}

} // namespace
