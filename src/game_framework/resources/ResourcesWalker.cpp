/*
 * Searches a folder tree through the pak interface and turns it into a flat list of resource
 * records. walk clears the list and starts scan, which recurses into subfolders, leaves a folder
 * early when it holds animations, and hands a resource list file to read_list_file, whose records
 * get their paths from the file's text. File names are lower-cased before they are compared. The
 * language variant runs the same walk on two trees, merges them by name, and then points paths in
 * the base folder at language files that exist.
 */
#include "game_framework/resources/ResourcesWalker.h"

#include "game_framework/Identifiers.h"

#include "framework/pak/PakInterface.h"
#include "platform/files/FileSystem.h"
#include "platform/text/CodePage.h"
#include "quobel/Sound.h"
#include "quobel/xml/Document.h"

#include <cctype>
#include <map>
#include <set>

namespace vanto::quobel_game {

namespace {

std::string lower(std::string_view text)
{
    return platform::ToLower1251(text);
}

bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

// `folder` + "/" + `name`, without doubling a separator.
std::string join(const std::string& folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    if (is_separator(folder.back()))
        return folder + std::string(name);
    return folder + "/" + std::string(name);
}

// The position of the extension's "." in a path (after its last
// separator), or npos.
std::size_t extension_dot(std::string_view text)
{
    // A dot before the last separator belongs to a folder: in "maps.v2/tree" the dot is at 4 and
    // the slash at 7, so there is no extension.
    const std::size_t slash = text.find_last_of("/\\");
    const std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string_view::npos;
    return dot;
}

std::string without_extension(std::string_view text)
{
    return std::string(text.substr(0, extension_dot(text)));
}

// A relative path that stays below the working folder: no root, no drive,
// no ".." and no NUL byte (the file system would take the path as ending
// there, another file).  Only such a path gets a silent file made for it.
bool stays_below_working_folder(std::string_view path)
{
    if (path.empty() || is_separator(path.front()) || path.find(':') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // Compares whole segments: "music/../x" is refused at its second one, while "a..b" passes.
    // After the last segment start is size() + 1, which ends the loop.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool starts_with_folder(const std::string& text, const std::string& folder)
{
    if (folder.empty() || text.compare(0, folder.size(), folder) != 0)
        return false;
    // The match must end at a separator: "images2/a" does not lie in "images", because the
    // character after the match is "2". An empty folder matches nothing.
    return text.size() == folder.size() || is_separator(text[folder.size()]);
}

// The ";"-separated fragments, trimmed; empty ones would match every name.
std::vector<std::string> split_exclusions(const std::string& exclusions)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= exclusions.size()) {
        std::size_t end = exclusions.find(';', start);
        if (end == std::string::npos)
            end = exclusions.size();
        std::string item = exclusions.substr(start, end - start);
        const std::size_t first = item.find_first_not_of(" \t\r\n");
        const std::size_t last = item.find_last_not_of(" \t\r\n");
        // Lower-cased because the names they are matched against are. "; Tmp ;;old" gives "tmp"
        // and "old".
        if (first != std::string::npos)
            out.push_back(lower(item.substr(first, last - first + 1)));
        start = end + 1;
    }
    return out;
}

bool is_hidden(const Kivo::PakFindFileData& data)
{
    return (data.attributes & platform::kAttributeHidden) != 0 || (!data.name.empty() && data.name[0] == '.');
}

bool is_folder(const Kivo::PakFindFileData& data)
{
    return (data.attributes & platform::kAttributeFolder) != 0;
}

// Every entry a search of the pattern finds, in the order found.
std::vector<Kivo::PakFindFileData> find_entries(const std::string& pattern)
{
    std::vector<Kivo::PakFindFileData> out;
    Kivo::PakFindFileData data;
    Kivo::PakFindData* search = Kivo::PakFindFirstFile(pattern, &data);
    if (!search)
        return out;
    do
        out.push_back(data);
    while (Kivo::PakFindNextFile(search, &data));
    Kivo::PakFindClose(search);
    return out;
}

bool any_file_matches(const std::string& pattern)
{
    for (const Kivo::PakFindFileData& entry : find_entries(pattern))
        if (!is_folder(entry))
            return true;
    return false;
}

// ".", "..", "thumbs.db", an animation texture, or an excluded fragment.
bool filtered_out(const std::string& name, const std::vector<std::string>& exclusions)
{
    if (name == "." || name == ".." || name == "thumbs.db")
        return true;
    static const std::string texture = "texture_";
    // Drops "texture_0.png" but keeps "texture_wood.png". The size test comes before the digit is
    // read, and the cast is there because std::isdigit is undefined for negative values other than
    // EOF.
    if (name.compare(0, texture.size(), texture) == 0 && name.size() > texture.size() &&
        std::isdigit(static_cast<unsigned char>(name[texture.size()])))
        return true;
    // A fragment matches anywhere in the single name, not in the path: "old" drops "gold.png" as
    // well as a whole folder named "old".
    for (const std::string& fragment : exclusions)
        if (name.find(fragment) != std::string::npos)
            return true;
    return false;
}

// shadow_.png beside shadow.jpg: the mask of another image.
bool is_mask_companion(const std::string& folder, const std::string& name)
{
    // For "shadow_.png" the mark is at 6 and the search is for "shadow.*"; a file with some
    // extension is enough, a folder is not.
    const std::size_t mark = name.rfind("_.");
    if (mark == std::string::npos)
        return false;
    return any_file_matches(join(folder, name.substr(0, mark) + ".*"));
}

// arial.png, _arial.png or arial_.png beside arial.txt: the font's image.
bool is_font_image(const std::string& folder, const std::string& name)
{
    std::string font = name;
    if (!font.empty() && font[0] == '_')
        font.erase(0, 1);
    font = without_extension(font);
    if (!font.empty() && font.back() == '_')
        font.pop_back();
    font += ".txt";
    // Traced for "_arial.png": the leading underscore goes, then the extension, and "arial.txt" is
    // looked up. Without the name comparison the descriptor "arial.txt" would find itself and be
    // dropped.
    return font != name && Kivo::PakFileExists(join(folder, font));
}

std::string narrow(const std::u16string& text)
{
    return platform::WideToCp1251(text);
}

} // namespace

// Text without an extension counts as an image, in line with the image paths, which are stored
// without one. For sound files the search for "music" covers the whole text given: scan passes a
// bare file name, so its folder has no say, while read_list_file passes a path.
std::int32_t resource_kind_of(std::string_view text)
{
    const std::size_t dot = extension_dot(text);
    const std::string extension = dot == std::string_view::npos ? std::string() : lower(text.substr(dot));
    if (extension == ".txt")
        return resource_font;
    if (extension == ".a3d")
        return resource_animation;
    if (extension.empty() || extension == ".ilnk" || extension == ".png" || extension == ".jpg" ||
        extension == ".gif")
        return resource_image;
    if (extension == ".wav" || extension == ".ogg" || extension == ".mp3")
        return lower(text).find("music") != std::string::npos ? resource_music : resource_sound;
    return resource_none;
}

// The plain walker.

ResourcesWalker::ResourcesWalker(std::string_view root) : root_(lower(root)) {}

ResourcesWalker::~ResourcesWalker() = default;

void ResourcesWalker::walk(const std::string& subfolder, const std::string& exclusions, const std::string& pattern)
{
    items_.clear();
    scan(lower(subfolder), split_exclusions(exclusions), pattern);
}

bool ResourcesWalker::scan_animations(const std::string& folder, const std::string& sub,
                                      const std::vector<std::string>& exclusions)
{
    bool found = false;
    std::set<std::string> seen;
    for (const Kivo::PakFindFileData& entry : find_entries(join(folder, "*.a3d"))) {
        const std::string name = lower(entry.name);
        if (is_folder(entry) || name.size() < 4 || name.compare(name.size() - 4, 4, ".a3d") != 0)
            continue;
        // Set before the filters, so a hidden or excluded animation still makes this an animation
        // folder and keeps scan from listing the rest.
        found = true;
        if (is_hidden(entry) || filtered_out(name, exclusions) || !seen.insert(name).second)
            continue;
        items_.push_back(ResourceInfo{resource_animation, join(sub, without_extension(name)), join(folder, name), false});
    }
    return found;
}

void ResourcesWalker::scan(const std::string& sub, const std::vector<std::string>& exclusions,
                           const std::string& pattern)
{
    const std::string folder = join(root_, sub);
    // An animation's folder holds its textures and sound lists: only the
    // animations themselves are resources.
    if (scan_animations(folder, sub, exclusions))
        return;
    std::set<std::string> seen; // an entry both in an archive and on disk counts once
    for (const Kivo::PakFindFileData& entry : find_entries(join(folder, pattern))) {
        if (is_hidden(entry))
            continue;
        const std::string name = lower(entry.name);
        if (filtered_out(name, exclusions) || is_mask_companion(folder, name) || is_font_image(folder, name))
            continue;
        if (!seen.insert(name).second)
            continue;
        if (is_folder(entry)) {
            scan(join(sub, name), exclusions, pattern);
            continue;
        }
        if (name == resource_list_file_name) {
            read_list_file(join(folder, name), sub);
            continue;
        }
        // With root "images" and sub "icons", "a.png" gets the name "icons/a" and the path
        // "images/icons/a"; an "a.jpg" beside it adds a second record with the same name and path.
        // A file of unknown extension is entered too, as resource_none.
        const std::int32_t kind = resource_kind_of(name);
        const std::string path = join(folder, name);
        items_.push_back(
            ResourceInfo{kind, join(sub, without_extension(name)), kind == resource_image ? without_extension(path) : path,
                         false});
    }
}

// Adds one record per attribute of the four nodes. With sub "forest", an attribute
// tree="images/tree.png" under root/objects becomes the name "forest/tree" and the path
// "images/tree": sub goes in front of the name, but the path is not joined to the folder of the
// list. A file that does not load adds nothing.
void ResourcesWalker::read_list_file(const std::string& file, const std::string& sub)
{
    quobel::xml::Document document;
    if (!document.load(file))
        return;

    const auto list = [&](std::string_view node_path, bool delay_load, bool sounds) {
        const quobel::xml::NodePtr node = quobel::xml::find_node(document, node_path);
        if (!node)
            return;
        for (const quobel::xml::Attribute& attribute : node->attributes()) {
            ResourceInfo info;
            info.name = join(sub, without_extension(attribute.name()));
            info.delay_load = delay_load;
            std::string path = lower(narrow(attribute.text()));
            if (!sounds) {
                info.kind = resource_kind_of(path);
                info.path = info.kind == resource_image ? without_extension(path) : path;
            } else {
                // Here the path decides between sound and music whatever extension was written,
                // and a sound keeps its path without one.
                path = without_extension(path);
                info.kind = path.find("music") != std::string::npos ? resource_music : resource_sound;
                if (info.kind == resource_music) {
                    // Music is opened by its full name: the first extension
                    // present.  A missing file gets ".wav" and, below the
                    // working folder, a silent file of that name, which
                    // then loads as music.
                    std::string extension;
                    // The order decides when several exist: with "theme.ogg" and "theme.mp3"
                    // present, the path ends in ".ogg".
                    for (const char* candidate : {".wav", ".ogg", ".mp3"}) {
                        if (Kivo::PakFileExists(path + candidate)) {
                            extension = candidate;
                            break;
                        }
                    }
                    if (extension.empty()) {
                        extension = ".wav";
                        if (stays_below_working_folder(path))
                            quobel::create_empty_wav(path + extension);
                    }
                    path += extension;
                }
                info.path = path;
            }
            items_.push_back(std::move(info));
        }
    };
    // The order counts when set_resources takes the list: for a name in two nodes the later record
    // wins, while for a path listed twice the first record's deferral holds, so a file under both
    // objects nodes is not deferred.
    list("root/objects", false, false);
    list("root/delay_load_objects", true, false);
    list("root/sounds", false, true);
    list("root/delay_load_sounds", true, true);
}

// The language overlay.

ResourcesWalkerUseLang::ResourcesWalkerUseLang(std::string_view root, std::string base_folder,
                                               std::string language_folder)
    : ResourcesWalker(root), base_folder_(lower(base_folder)), language_folder_(lower(language_folder))
{
}

ResourcesWalkerUseLang::~ResourcesWalkerUseLang() = default;

// With base "data" and language folder "data_en", "data/img/a" becomes "data_en/img/a". A path
// outside the base folder gives an empty string, which walk reads as having no language version.
std::string ResourcesWalkerUseLang::language_version(const std::string& path) const
{
    if (!starts_with_folder(path, base_folder_))
        return {};
    return language_folder_ + path.substr(base_folder_.size());
}

void ResourcesWalkerUseLang::walk(const std::string& subfolder, const std::string& exclusions,
                                  const std::string& pattern)
{
    ResourcesWalker::walk(subfolder, exclusions, pattern);
    if (language_folder_ == base_folder_)
        return;

    // When the root lies outside the base folder, both walks cover the same tree; the overlay then
    // works through the paths alone, which a list file may point into the base folder.
    std::string language_root = language_version(root());
    if (language_root.empty())
        language_root = root();
    ResourcesWalker language(language_root);
    language.walk(subfolder, exclusions, pattern);
    std::map<std::string, ResourceInfo> by_name;
    for (const ResourceInfo& info : language.items())
        by_name[info.name] = info;

    for (ResourceInfo& info : mutable_items()) {
        if (const auto it = by_name.find(info.name); it != by_name.end()) {
            info = std::move(it->second);
            // Erased once used, so that what is left after the loop are the names found only in
            // the language tree.
            by_name.erase(it);
        }
        const std::string local = language_version(info.path);
        if (local.empty())
            continue;
        bool exists = false;
        // Image paths carry no extension, so "data_en/img/a" is tried with ".png", ".jpg" and
        // ".gif"; the path stays without one when a file is found.
        if (info.kind == resource_image) {
            for (const char* extension : {".png", ".jpg", ".gif"})
                exists = exists || Kivo::PakFileExists(local + extension);
        } else if (info.kind == resource_sound) {
            for (const char* extension : {".wav", ".ogg", ".mp3"})
                exists = exists || Kivo::PakFileExists(local + extension);
        } else {
            exists = Kivo::PakFileExists(local);
        }
        if (exists)
            info.path = local;
    }
    // These come after the base records, with their paths as the language walk gave them.
    for (auto& [name, info] : by_name)
        mutable_items().push_back(std::move(info));
}

} // namespace vanto::quobel_game
