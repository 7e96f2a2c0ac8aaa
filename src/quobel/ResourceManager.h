#pragma once

// The layer's resource manager: every image, font and sound of a resource
// manifest is loaded from its localized copy (data/<language>/...) when one
// exists, and a group can be loaded one resource per call with counters
// for a progress display.

#include "framework/resources/ResourceManager.h"

#include <string>

namespace vanto::quobel {

class ResourceManager : public Kivo::ResourceManager {
public:
    explicit ResourceManager(Kivo::KivoAppBase* app) : Kivo::ResourceManager(app) {}

    bool DoLoadImage(Kivo::ImageRes* res) override;
    bool DoLoadFont(Kivo::FontRes* res) override;
    bool DoLoadSound(Kivo::SoundRes* res) override;

    // Starts loading the group: loaded = 0, total = the group's resources.
    void start_load(const std::string& group);
    // True when one more resource loaded.  While resources load on demand it
    // answers true once with every resource counted as loaded, then false
    // until the next start_load.  At the group's end the group is marked
    // loaded and the answer is false; a load failure raises "Can't load
    // resources" with the manager's error text.
    bool load_next();
    int loaded_count() const { return loaded_; }
    int total_count() const { return total_; }

    // A new image (owned by the caller) of the localized path, else of the
    // path itself; null when neither loads.
    Kivo::MemoryImage* image_by_path(const std::string& path);

private:
    // Puts the localized path into the record when a file exists there.
    static void prefer_localized(Kivo::BaseRes* res);

    int total_ = 0;
    int loaded_ = 0;
    bool delayed_reported_ = false;
};

} // namespace vanto::quobel
