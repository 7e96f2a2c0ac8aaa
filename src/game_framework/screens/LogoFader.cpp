/*
 * Collects the logo images of a folder and of the folders chained to it, and hands them to one
 * logo screen that show pushes. The pak functions pick the process's pak interface or the disk on
 * each call, and the folder scan reads through them. The screen reports its end through a callback
 * that sets the finished flag.
 */
#include "game_framework/screens/LogoFader.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/DDImage.h"
#include "platform/files/FileSystem.h"
#include "platform/text/CodePage.h"
#include "quobel/screens/ScreenSystem.h"
#include "quobel/xml/Document.h"

#include <memory>

namespace vanto::quobel_game::gui {

Kivo::PakInterfaceBase* shared_pak_interface() { return Kivo::GetPakInterface(); }

bool pak_file_exists(const std::string& path)
{
    // With an interface present its answer is final; the disk is asked only when there is none.
    if (Kivo::PakInterfaceBase* pak = shared_pak_interface())
        return pak->FileExists(path);
    return platform::FileExists(path);
}

Kivo::PakFindData* pak_find_first_file(const std::string& pattern, Kivo::PakFindFileData* data)
{
    if (Kivo::PakInterfaceBase* pak = shared_pak_interface())
        return pak->FindFirstFile(pattern, data);
    return Kivo::PakFindFirstFile(pattern, data); // the disk search without an interface
}

bool pak_find_next_file(Kivo::PakFindData* search, Kivo::PakFindFileData* data)
{
    // A handle has to go back to the side that opened it, so the interface must not appear or
    // vanish between the first find and the close.
    if (Kivo::PakInterfaceBase* pak = shared_pak_interface())
        return pak->FindNextFile(search, data);
    return Kivo::PakFindNextFile(search, data);
}

void pak_find_close(Kivo::PakFindData* search)
{
    if (Kivo::PakInterfaceBase* pak = shared_pak_interface())
        pak->FindClose(search);
    else
        Kivo::PakFindClose(search);
}

namespace {

// The folder as the chain compares it: "/" separators, no trailing ones, no
// "./" steps.
std::string chain_key(const std::string& folder)
{
    std::string key;
    std::string part;
    // Ends the current step: empty and "." steps vanish, so "logos\.\a//" becomes "logos/a". A
    // ".." step is kept as it is, not resolved.
    const auto flush = [&] {
        if (!part.empty() && part != ".")
            key += (key.empty() ? "" : "/") + part;
        part.clear();
    };
    for (char c : folder) {
        if (c == '/' || c == '\\')
            flush();
        else
            part += c;
    }
    flush();
    // The split loses a leading separator, so it is put back to keep "/logos" and "logos" apart.
    const bool absolute = !folder.empty() && (folder[0] == '/' || folder[0] == '\\');
    return absolute ? "/" + key : key;
}

} // namespace

LogoFader::LogoFader(quobel::ScreenSystem& system, const std::string& folder)
    : screen_system_(system), screen_(system)
{
    // The callback holds this object's address, which stays valid because the class cannot be
    // copied.
    screen_.set_finish_callback([this] { finished_ = true; });
    add_folder(folder);
}

LogoFader::~LogoFader() = default;

void LogoFader::add_folder(const std::string& folder)
{
    std::set<std::string> visited;
    add_chained(folder, visited);
}

void LogoFader::add_chained(const std::string& folder, std::set<std::string>& visited)
{
    std::string key = chain_key(folder);
    // The archives know their folders in any case of letters.
    if (shared_pak_interface() != nullptr)
        for (char& c : key)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    // The set lives for one add_folder call: if A names B and B names A, A's logos are added once,
    // yet a second add_folder call for A adds them again.
    if (!visited.insert(key).second)
        return; // the chain came back to a folder it showed: it ends here

    Kivo::PakFindFileData entry;
    if (Kivo::PakFindData* search = pak_find_first_file(folder + "/*.*", &entry)) {
        do {
            // Subfolders are skipped, not descended into; further folders join only through the
            // parameter file.
            if (entry.name == "." || entry.name == ".." || (entry.attributes & platform::kAttributeFolder) != 0)
                continue;
            // Images are loaded by the application, so without one no logos are added, though the
            // chain below is still followed.
            if (Kivo::gApp == nullptr)
                continue;
            // Files that are not images (the parameter file among them) load nothing.
            if (Kivo::DDImage* image = Kivo::gApp->GetImage(folder + "/" + entry.name, true))
                screen_.add_image_logo(std::shared_ptr<Kivo::Image>(image));
        } while (pak_find_next_file(search, &entry));
        pak_find_close(search);
    }

    const std::string param_path = folder + "/logo_param.xml";
    if (!pak_file_exists(param_path))
        return;
    quobel::xml::Document document;
    if (!document.load(param_path))
        return;
    std::u16string next;
    if (!quobel::xml::get_attribute(document, "root/params", "additional_folder", next))
        return;
    // The name is used as written, not relative to the current folder. Since the recursion comes
    // after the scan, this folder's logos precede those of the next.
    add_chained(platform::WideToCp1251(next), visited);
}

void LogoFader::show() { screen_system_.push_modal_screen(screen_); }

void LogoFader::close() { screen_system_.pop_screen(); }

void LogoFader::enable_skip()
{
    skip_enabled_ = true;
    screen_.set_cancel_enabled(true);
}

void LogoFader::disable_skip()
{
    skip_enabled_ = false;
    screen_.set_cancel_enabled(false);
}

} // namespace vanto::quobel_game::gui
