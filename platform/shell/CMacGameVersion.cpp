// Version, language, about box, screenshots and updates.
#include "platform/shell/CMacGame.h"

#include "Pellum/WinUser.h"
#include "Tevra/Source/DirectInput/CursorControl.h"
#include "host/cf/Bundle.h"
#include "host/cf/PropertyList.h"
#include "host/rsrc/ResourceFile.h"
#include "Pellum/Win32Registry.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrSystemDescription.h"
#include "platform/foundation/files/FileUtilities.h"
#include "platform/foundation/settings/Registry.h"
#include "platform/foundation/system/OpenGLHooks.h"
#include "platform/media/images/CImage.h"
#include "platform/media/movies/CMoviePlayer.h"
#include "platform/foundation/files/BundleFiles.h"
#include "platform/foundation/network/NetworkAddresses.h"
#include "platform/foundation/system/LocalizedStrings.h"
#include "platform/foundation/system/Pending.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include <initializer_list>

#include <SDL2/SDL.h>

namespace {

const char* SetupKeyOf(CMacGame& game)
{
    // A missing property becomes an empty key name, so the registry calls are not handed a null
    // pointer.
    const char* key = game.GetStringProperty(FourCharCodeOf("regk"));
    return key ? key : "";
}

// Replaces the first "%s" of the text by each value in turn, literally.
void ReplacePlaceholders(CString& text, std::initializer_list<CString> values)
{
    for (const CString& value : values) {
        const SInt32 at = text.Find(CString("%s"));
        // Surplus values are dropped once no placeholder is left, and surplus placeholders stay in
        // the text.
        if (at < 0)
            return;
        text.Replace(UInt32(at), 2, value);
    }
}

// The short version string of 'vers' 1 (a Pascal string after six bytes);
// empty without one or when it runs past the resource.
CString ShortVersionString()
{
    // The resource map has to be open before the lookup below can find anything in it.
    host::rsrc::OpenMainBundleResourceMap();
    const auto version = host::rsrc::GetResource(host::rsrc::MakeType("vers"), 1);
    // Seven bytes are the least that can be read here: six that are skipped and the length byte at
    // offset 6.
    if (!version || version->data.size() < 7)
        return CString();
    const std::vector<uint8_t>& bytes = version->data;
    const size_t length = bytes[6];
    // The length comes from the data, so it is checked before the copy. In a resource of 12 bytes
    // a length of 5 just fits, as 7 + 5 = 12, and a length of 6 gives an empty string.
    if (7 + length > bytes.size())
        return CString();
    return CString(std::string(bytes.begin() + 7, bytes.begin() + 7 + long(length)).c_str(), -1,
                   kCFStringEncodingMacRoman);
}

// The program's own shutter sound: a short decaying click, 16-bit mono
// RIFF/WAVE at 22,050 Hz.
std::vector<UInt8> MakeShutterClick()
{
    // 2205 samples at this rate last a tenth of a second.
    constexpr UInt32 kRate = 22050, kSamples = 2205;
    std::vector<UInt8> wav;
    wav.reserve(44 + kSamples * 2);
    // Writes the low byte first, as RIFF requires, whatever the byte order of the host: 0x11223344
    // becomes 44 33 22 11.
    auto put32 = [&](UInt32 v) {
        for (int i = 0; i < 4; ++i)
            wav.push_back(UInt8(v >> (8 * i)));
    };
    auto put16 = [&](UInt16 v) {
        wav.push_back(UInt8(v));
        wav.push_back(UInt8(v >> 8));
    };
    auto tag = [&](const char* t) { wav.insert(wav.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size leaves out the tag and the size field themselves, so it is the 44 header bytes
    // less 8, plus the data: 36 + 4410 = 4446 in a vector of 4454 bytes. A change to the header
    // must change this number and the reserve above.
    put32(36 + kSamples * 2);
    tag("WAVE");
    tag("fmt ");
    // The format block is 16 bytes long: PCM, one channel, the sample rate, bytes per second,
    // bytes per frame and bits per sample, in that order.
    put32(16);
    put16(1);
    put16(1);
    put32(kRate);
    put32(kRate * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(kSamples * 2);
    // The fixed seed makes the click the same each time. The unsigned arithmetic below wraps on
    // overflow, and the generator relies on that.
    UInt32 noise = 0x1234567u;
    for (UInt32 i = 0; i < kSamples; ++i) {
        noise = noise * 1664525u + 1013904223u;
        // The level falls to about 37 percent every 180 samples, roughly 8 ms. By the last sample
        // it is near e to the power -12, so the sound ends without an audible step.
        const double envelope = std::exp(-double(i) / 180.0);
        // The upper 16 bits map to the range from -1 to just under 1. With the factor 0.6 the peak
        // is about 19660, which leaves the conversion to 16 bits no room to overflow.
        const double sample = (double(noise >> 16) / 32768.0 - 1.0) * envelope * 0.6;
        put16(UInt16(SInt16(sample * 32767.0)));
    }
    return wav;
}

} // namespace

OSStatus CMacGame::ShowAboutBox()
{
    // A nonzero property is a command number: it is posted to the main window, and the message box
    // below is left out.
    if (const SInt32 command = GetIntProperty(FourCharCodeOf("abou"))) {
        PostMessageA(Pellum_WindowFromMacWindow(fMainWindow), WM_COMMAND, WPARAM(UInt32(command)), 0);
        return noErr;
    }
    const char* name = GetStringProperty(FourCharCodeOf("pnam"));
    const CString product = name ? CString(name) : CString();
    const CString version = ShortVersionString();
    // Pieced together, never formatted: the texts are not formats.
    const CString title = product + CString(" ") + version;
    const CString text = product + CString(" ") + version + CString("\r") + GetIndexedString(1000, 3) +
                         CString("\r\r") + GetIndexedString(1004, 90) + CString("\r");
    // The box needs a visible pointer, which the game may have hidden. A full-screen game gets its
    // own cursor mode back once the box is closed.
    ShowSystemCursor();
    const std::string body = text.GetStdString(kCFStringEncodingMacRoman);
    const std::string caption = title.GetStdString(kCFStringEncodingMacRoman);
    MessageBoxA(Pellum_WindowFromMacWindow(fMainWindow), body.c_str(), caption.c_str(), 0x40u); // information icon, one OK button
    if (GetIntProperty(FourCharCodeOf("isfs")) != 0)
        ApplyCursorMode();
    return noErr;
}

CString CMacGame::GetShortVersionString()
{
    return ShortVersionString();
}

CString CMacGame::GetVersionTitle()
{
    const char* name = GetStringProperty(FourCharCodeOf("pnam"));
    CString title = (name ? CString(name) : CString()) + CString(" v") + GetIndexedString(kStringsVersion, 1);
    if (GetIntProperty(FourCharCodeOf("demo")) != 0) {
        // The cut at the last " Demo" also takes the version that follows it: "Game Demo v1.0"
        // becomes "Game". A title without the word stays whole.
        const SInt32 demo = title.FindLast(CString(" Demo"));
        if (demo >= 0)
            title = title.Left(UInt32(demo));
    }
    return title;
}

void CMacGame::GetBuildInfo(const CString& label, std::vector<CString>* lines)
{
    if (!lines)
        return;
    lines->push_back(label);
    const CString prefix = label + GetBundleInfoValue(nullptr, CString("OrvexVersionSuffix"));
    ReadBuildTagFile(GetResourcesFolder(CString("BuildTag.txt"), false), *lines, prefix);
    // The data build has a tag file of its own, read only when the property gives its POSIX path.
    if (const char* dataTag = GetStringProperty(FourCharCodeOf("dbtf")))
        ReadBuildTagFile(CFile(CString(dataTag), kCFURLPOSIXPathStyle), *lines, CString("Data"));
}

CString CMacGame::GetDeveloperWarning()
{
    const char* framework = GetStringProperty(FourCharCodeOf("fnfa"));
    if (framework && CString(framework) == CString("stddevgame"))
        return CString("WARNING! WARNING! You are running a goldmaster in DEVELOPER MODE!");
    return CString();
}

void CMacGame::OpenHelpPage()
{
    CString address = GetIndexedString(kStringsOrvex, 4);
    // A missing site still uses up the first placeholder, as empty text, so the language text
    // cannot slide into its place.
    const char* site = GetStringProperty(FourCharCodeOf("fnfu"));
    // The pattern is a product text, not a format: its first two "%s" are replaced.
    ReplacePlaceholders(address, {site ? CString(site) : CString(), GetIndexedString(kStringsOrvexLang, 1)});
    OpenURL(address);
}

SInt32 CMacGame::GetDeliveryType()
{
    // A number in the property list, or text of one.
    CString type;
    if (const host::cf::Bundle* bundle = host::cf::Bundle::Main())
        if (const host::cf::PlistValue* value = bundle->Info().Find("OrvexVersionType")) {
            if (value->GetType() == host::cf::PlistValue::Type::Integer)
                type.Format("%lld", static_cast<long long>(value->GetInteger()));
            else if (value->GetType() == host::cf::PlistValue::Type::String)
                type = CString(value->GetString().c_str(), -1, kCFStringEncodingUTF8);
        }
    // A missing entry, a missing bundle and text that is no number all end here as 4. The limit
    // below works upwards only: 7 becomes 4, while -1 stays -1.
    if (type.IsEmpty() || !type.IsInteger())
        return 4;
    return std::min<SInt32>(type.GetIntValue(), 4);
}

SInt32 CMacGame::GetReportedDeliveryType()
{
    const SInt32 type = GetDeliveryType();
    return type == 3 || type == 4 ? 0 : type;
}

std::vector<CString>& CMacGame::GetAboutLines()
{
    // One list for the whole process, built on first use. Callers get the list itself, so what
    // they add is still there at the next call, whichever game object is asked.
    static std::vector<CString> lines;
    return lines;
}

CString CMacGame::GetUpdateFeedBase()
{
    const char* base = GetStringProperty(FourCharCodeOf("updb"));
    CString feed = base ? CString(base) : CString();
    EnsureTrailingSeparator(feed, kCFURLPOSIXPathStyle);
    for (const UInt32 code : {FourCharCodeOf("updp"), FourCharCodeOf("updg"), FourCharCodeOf("updc")}) {
        const char* part = GetStringProperty(code);
        // An absent or empty part is passed over together with its separator, so "a", "b", "" and
        // "c" give "a/b/c/" and no double slash.
        if (part && *part) {
            feed += CString(part);
            EnsureTrailingSeparator(feed, kCFURLPOSIXPathStyle);
        }
    }
    return feed;
}

void CMacGame::OnLanguageChanged() {}

OSStatus CMacGame::RunUpdater()
{
    // The query writes to a copy, and the field changes only when the query succeeds.
    bool useUpdater = fUseUpdater;
    if (RegQueryBool(HKEY_CURRENT_USER, SetupKeyOf(*this), "UseSoftwareUpdater", &useUpdater))
        fUseUpdater = useUpdater;
    // The updater framework is not part of this system: its entry points are
    // absent, so there is never anything to run.
    return noErr;
}

void CMacGame::ExitQuickTime()
{
    // The movie services here are started and stopped with each player; the
    // shell holds nothing of them.
}

void CMacGame::CloseResourceFile()
{
    // -1 stands for no open file. It is set again after closing, so a second call does nothing and
    // the file is not closed twice.
    if (fResourceFile == -1)
        return;
    host::rsrc::CloseResourceFile(fResourceFile);
    fResourceFile = -1;
}

void CMacGame::TakeScreenshot()
{
    PlayShutterSound();
    if (GetIntProperty(FourCharCodeOf("ud3d")) != 0) {
        // The callback is registered before the request, so it is in place when the device
        // delivers the picture. This path only asks for a screenshot; the OpenGL path below reads
        // and saves the picture before it returns.
        Tevra::TvrDirect3DDevice::SetScreenshotCallback(&CMacGame::SaveScreenshot);
        Tevra::TvrDirect3DDevice::RequestScreenshot();
        return;
    }
    COpenGLContext* context = fGLContext ? fGLContext : GetCurrentGLContext();
    if (!context || !fMainWindow)
        return;
    int width = 0, height = 0;
    // The drawable size is in pixels and can be larger than the window size on a high-density
    // display; the window size would then read only part of the picture.
    SDL_GL_GetDrawableSize(Pellum_SDLWindow(fMainWindow), &width, &height);
    CImage image(0, 0, 32, 0);
    // The rectangle takes top, left, bottom, right, so the height comes before the width.
    GLReadFramebuffer(context, Rect{0, 0, SInt16(height), SInt16(width)}, image, false);
    SaveScreenshot(&image);
}

void CMacGame::SaveScreenshot(CImage* image)
{
    // Both screenshot paths end here. As this function also serves as the device's callback, it
    // finds the game through the instance, and without a game or an image nothing is saved.
    CMacGame* game = GetInstance();
    if (!game || !image)
        return;
    CString name;
    if (!RegQueryString(HKEY_CURRENT_USER, SetupKeyOf(*game), "CGScreenshotName", name))
        name = CString("CMacGame Picture");
    const char* product = game->GetStringProperty(FourCharCodeOf("pnam"));
    const CDisplayRef display = GetCurrentDisplay();
    CString description;
    Tevra::GetSystemDescription(description, product ? CString(product) : CString(), game->GetShortVersionString(),
                                display.IsValid() ? &display : nullptr);
    image->ExportScreenshot(name, CString("Orvex Screenshot"), description, CString(), CString());
}

void CMacGame::PlayShutterSound()
{
    // The player is kept between screenshots and opened on first use. A failed opening empties the
    // pointer, which is what makes the next call try again; the sound bytes are made once and used
    // for each attempt.
    static std::unique_ptr<CMoviePlayer> shutter;
    if (!shutter) {
        static const std::vector<UInt8> sound = MakeShutterClick();
        shutter = std::make_unique<CMoviePlayer>();
        if (shutter->OpenFromMemory(sound.data(), UInt32(sound.size()), CString("audio/x-wav")) != noErr) {
            // Tried again next time; screenshots are taken silently meanwhile.
            shutter.reset();
            return;
        }
    }
    shutter->Play(0);
}
