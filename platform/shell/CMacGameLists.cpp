// Lists for the options dialog.
#include "platform/shell/CMacGame.h"

#include "host/cf/Bundle.h"
#include "platform/foundation/system/LocalizedStrings.h"
#include "platform/foundation/system/SystemInfo.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// The main bundle's resources of one type (the name's extension, any case),
// in name order, as POSIX paths.
std::vector<std::string> BundleResourcesOfType(const std::string& type)
{
    // The type is given in lower case without its dot: "pdf" also finds "Guide.PDF", because the
    // file's extension is lowered before the comparison. Without a main bundle the list is empty.
    std::vector<std::string> paths;
    const host::cf::Bundle* bundle = host::cf::Bundle::Main();
    if (!bundle)
        return paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(bundle->ResourcesPath(), error)) {
        if (!entry.is_regular_file(error))
            continue;
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (extension == "." + type)
            paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

std::vector<CString> CMacGame::GetTestPanelOptions()
{
    return {CString("-showtestpanel")};
}

// The list is built on the first call and shared by later ones, so files added afterwards do not
// appear. The flag is separate from the list so that an empty result is kept too, not searched for
// again.
std::vector<CString>& CMacGame::GetDocumentationList()
{
    static std::vector<CString> documents;
    static bool built = false;
    if (built)
        return documents;
    built = true;
    const CString missing("notfound");
    for (const char* type : {"html", "pdf"})
        for (const std::string& path : BundleResourcesOfType(type)) {
            std::string name = std::filesystem::path(path).filename().string();
            // The title is looked up by the name up to its first dot: "Manual.en.pdf" asks for
            // "Manual".
            name = name.substr(0, name.find('.'));
            const CString title = CopyLocalizedString(nullptr, CString(name.c_str(), -1, kCFStringEncodingUTF8),
                                                      missing, CString("DocumentationNames"));
            // The fallback text marks a file without a title in the table; such a file is left
            // out. HTML files come before PDF files.
            if (title != missing)
                documents.push_back(CString(path.c_str(), -1, kCFStringEncodingUTF8));
        }
    return documents;
}

std::vector<CString> CMacGame::GetLanguageNames()
{
    if (CVersionInfo(1).region == 14)
        return {GetIndexedString(kStringsLangNames, 12)};
    std::vector<CString> names;
    // Rows count from 1 and stand here in list order. A position is therefore not an index for
    // GetLanguageName: position 7 holds row 9, while index 7 reads row 8.
    for (const SInt32 row : {1, 2, 3, 4, 5, 6, 7, 9, 100, 8})
        names.push_back(GetIndexedString(kStringsLangNames, row));
    return names;
}
