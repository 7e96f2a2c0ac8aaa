#pragma once

// A resource group: the images, a3d animations, image fonts, sound ids and
// music ids of one folder tree under their resource names, loaded one entry
// at a time so that a loading thread can step the group while the main
// thread shows progress.  Names that list the same file share one record.
// Entries can be deferred to their first use, loaded on demand and unloaded
// again by name.
//
// Threads: one thread steps the group (load_next) while others read the two
// counts, which are atomic and take no lock, and may call the getters, load
// and unload.  One mutex per group guards the map and its records; the
// stepping thread holds it for one entry at a time.  An entry whose load
// fails while stepping is marked and skipped from then on (the getters treat
// its name as absent) rather than taken out of the map under another
// thread's feet.
//
// Sound and music ids got through any group are counted process-wide, so an
// id is released when the last group record that holds it goes.

#include "game_framework/resources/ResourceInfo.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Kivo {
class Font;
class Image;
} // namespace Kivo

namespace vanto::quobel::a3d {
class Animation;
} // namespace vanto::quobel::a3d

namespace vanto::quobel_game {

class ResourcesWalker;

// What turns a path into a resource of each kind.  The framework's loaders
// serve the game; tests put in their own.
class ResourceKindLoaders {
public:
    virtual ~ResourceKindLoaders() = default;
    // Empty when nothing loads.
    virtual std::shared_ptr<Kivo::Image> load_image(const std::string& path) = 0;
    virtual std::shared_ptr<quobel::a3d::Animation> load_animation(const std::string& path) = 0;
    // A font object even when its descriptor could not be read.
    virtual std::shared_ptr<Kivo::Font> load_font(const std::string& path) = 0;
    // -1 when nothing loads.  Every id got adds one use that release_sound drops.
    virtual int load_sound(const std::string& path) = 0;
    virtual void release_sound(int sound_id) = 0;
    // -1 when nothing loads.
    virtual int load_music(const std::string& path) = 0;
    virtual void unload_music(int music_id) = 0;
    // The resource delay-load setting: when on, stepping loads nothing and
    // every getter loads on first use.
    virtual bool delay_load() = 0;
};

// The framework's loaders: the application's images, the a3d loader, image
// fonts over the application, the sound functions (a missing sound gets the
// silent stand-in) and the skin's delay-load setting.
std::shared_ptr<ResourceKindLoaders> framework_resource_loaders();

// How many group records hold the id at present (0 when none).
int resource_sound_refs(int sound_id);
int resource_music_refs(int music_id);

class ResourcesLoader {
public:
    struct ResourceData {
        ResourceData(std::int32_t kind, bool delay_load, std::string path,
                     std::shared_ptr<ResourceKindLoaders> loaders);
        // Releases the counted ids, then the font, animation and image.
        ~ResourceData();
        ResourceData(const ResourceData&) = delete;
        ResourceData& operator=(const ResourceData&) = delete;

        bool is_loaded() const;

        std::int32_t kind;
        bool delay_load;
        std::string path;
        std::shared_ptr<Kivo::Image> image;
        std::shared_ptr<quobel::a3d::Animation> animation;
        std::shared_ptr<Kivo::Font> font;
        int sound_id = -1;
        int music_id = -1;
        std::shared_ptr<ResourceKindLoaders> loaders;
    };

    // An empty group over the framework's loaders.
    ResourcesLoader();
    explicit ResourcesLoader(std::shared_ptr<ResourceKindLoaders> loaders);
    ~ResourcesLoader();
    ResourcesLoader(const ResourcesLoader&) = delete;
    ResourcesLoader& operator=(const ResourcesLoader&) = delete;

    // Enters the walker's records (a later name replaces an earlier one;
    // records with the same path share one record, whose kind and deferral
    // are the first one's), puts the step position at the first entry and
    // makes the group ready.  Entries of earlier calls stay; the loaded
    // count is kept.
    void set_resources(const ResourcesWalker& walker);
    void set_resources(const std::vector<ResourceInfo>& items);
    bool is_ready() const { return ready_.load(); }

    // Handles one entry: loads it unless it is deferred, already loaded or
    // the delay-load setting is on, and counts it; an entry that fails to
    // load (fonts never do) is dropped and not counted.  True while entries
    // remain after it.
    bool load_next();
    // The entries stepped so far (loaded, loaded before, or deferred).
    std::uint32_t loaded_count() const { return loaded_.load(); }
    // The entries of the group, less those that failed to load.
    std::uint32_t resource_count() const { return count_.load(); }

    // Empty (or -1) when the group has no such name; a deferred entry is
    // loaded first, and with the delay-load setting on the asked field is
    // loaded when it is still empty.
    std::shared_ptr<Kivo::Image> get_image(const std::string& name);
    std::shared_ptr<quobel::a3d::Animation> get_animation(const std::string& name);
    std::shared_ptr<Kivo::Font> get_font(const std::string& name);
    int get_sound_id(const std::string& name);
    int get_music_id(const std::string& name);

    // Loads a deferred entry now; nothing for other names.
    void load(const std::string& name);
    // Puts a fresh deferred record of the same kind and path in the place of
    // a loaded (not deferred) entry; the old record goes when no other name
    // shares it.  The next getter loads the name again.
    void unload(const std::string& name);

    bool get_info(const std::string& name, ResourceInfo& out) const;
    // One record per entry, in name order.
    void get_list(std::vector<ResourceInfo>& out) const;

    // Empties the group: not ready, nothing loaded.
    void clear();

private:
    struct Entry {
        std::shared_ptr<ResourceData> data;
        bool failed = false; // its load failed while stepping; counts as absent
    };
    using Map = std::map<std::string, Entry>;

    // The live record of a name, or null (the lock is held).
    ResourceData* find(const std::string& name);
    // The entry's first-use load when it is deferred (the lock is held).
    static void load_if_deferred(ResourceData& data);
    static void load_by_kind(ResourceData& data);
    static void load_sound_into(ResourceData& data);
    static void load_music_into(ResourceData& data);
    void recount();

    std::shared_ptr<ResourceKindLoaders> loaders_;
    mutable std::mutex lock_;
    Map resources_;
    Map::iterator next_;
    std::atomic<bool> ready_{false};
    std::atomic<std::uint32_t> loaded_{0};
    std::atomic<std::uint32_t> count_{0};
};

} // namespace vanto::quobel_game
