#pragma once

// Resource walkers turn a folder tree of media into resource records.  Each
// file's name and kind come from its path and extension; companion files
// (animation textures, mask images, font images) are skipped; a folder's
// "common.xml" lists further resources by hand.  Every search and
// existence test goes through the pak file layer, so files inside the
// archives and on disk are found alike.
//
// Scanned names and paths are lower case: the file layer finds files
// whatever their case.  A name beginning with "." is hidden and skipped.

#include "game_framework/resources/ResourceInfo.h"

#include <string>
#include <string_view>
#include <vector>

namespace vanto::quobel_game {

// The kind a file name or path gives by its extension (the text from its
// last "." on, none when there is none): fonts ".txt", a3d ".a3d", images
// without extension or ".ilnk", ".png", ".jpg", ".gif", sounds ".wav",
// ".ogg", ".mp3" (music when the text contains "music"), else none.
std::int32_t resource_kind_of(std::string_view text);

class ResourcesWalker {
public:
    explicit ResourcesWalker(std::string_view root);
    virtual ~ResourcesWalker();

    // Empties the list, then lists root/subfolder and everything below it.
    // `exclusions` is a ";"-separated list of name fragments (each trimmed)
    // whose files are skipped; `pattern` is the search pattern ("*").
    virtual void walk(const std::string& subfolder, const std::string& exclusions, const std::string& pattern);

    const std::string& root() const { return root_; }
    const std::vector<ResourceInfo>& items() const { return items_; }

protected:
    std::vector<ResourceInfo>& mutable_items() { return items_; }

private:
    void scan(const std::string& sub, const std::vector<std::string>& exclusions, const std::string& pattern);
    bool scan_animations(const std::string& folder, const std::string& sub, const std::vector<std::string>& exclusions);
    void read_list_file(const std::string& file, const std::string& sub);

    std::string root_;
    std::vector<ResourceInfo> items_;
};

// Lays a language folder over a base folder: the language tree's records
// replace the base records of the same name, and its other names are added.
class ResourcesWalkerUseLang : public ResourcesWalker {
public:
    ResourcesWalkerUseLang(std::string_view root, std::string base_folder, std::string language_folder);
    ~ResourcesWalkerUseLang() override;

    void walk(const std::string& subfolder, const std::string& exclusions, const std::string& pattern) override;

private:
    // `path` with its leading base folder swapped for the language folder;
    // empty when it does not begin with the base folder.
    std::string language_version(const std::string& path) const;

    std::string base_folder_;
    std::string language_folder_;
};

} // namespace vanto::quobel_game
