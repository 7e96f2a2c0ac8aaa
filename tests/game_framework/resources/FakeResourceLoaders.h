/*
 * Image, animation and font loads go through loads(), which may sleep, counts the call under the
 * lock and answers whether the path is absent from missing. Sounds and music count for themselves
 * under the same lock, because they also hand out ids, both from one counter. Tests set missing,
 * delay and slow before loading, then read calls_of(), uses_of() and the lists of ids given back.
 * Those public fields are plain members that a test reaches without the lock, so touch them only
 * while no other thread is loading.
 */
#pragma once

// Resource loaders that make small stand-ins instead of reading files:
// every path loads unless it is listed as missing, each call is counted,
// and sound ids keep use counts as the sound functions do.

#include "game_framework/resources/ResourcesLoader.h"

#include "framework/display/Image.h"
#include "framework/graphics/Font.h"
#include "quobel/animation/A3dModel.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <chrono>
#include <vector>

namespace resources_test {

class FakeFont : public Kivo::Font {
public:
    explicit FakeFont(std::string path_) : path(std::move(path_)) {}
    // The copy comes from new and is kept nowhere here, so the caller owns it.
    Kivo::Font* Duplicate() override { return new FakeFont(path); }
    std::string path;
};

class FakeLoaders : public vanto::quobel_game::ResourceKindLoaders {
public:
    std::shared_ptr<Kivo::Image> load_image(const std::string& path) override
    {
        if (!loads(path))
            return {};
        // A new object for each call: tests compare pointers to tell a shared image from one
        // loaded again.
        auto image = std::make_shared<Kivo::Image>();
        image->filePath = path;
        return image;
    }

    std::shared_ptr<vanto::quobel::a3d::Animation> load_animation(const std::string& path) override
    {
        if (!loads(path))
            return {};
        return std::make_shared<vanto::quobel::a3d::Animation>();
    }

    std::shared_ptr<Kivo::Font> load_font(const std::string& path) override
    {
        loads(path); // a font exists even without its descriptor
        return std::make_shared<FakeFont>(path);
    }

    int load_sound(const std::string& path) override
    {
        // Sleeping before the lock is taken lets slow loads overlap; inside it they would queue.
        pause();
        std::lock_guard guard(lock);
        ++calls[path];
        if (missing.count(path))
            return -1;
        // emplace leaves a known path alone, so loading it again gives the same id and one more
        // use. The first path gets 100, and 100 again the second time with two uses.
        auto [it, added] = ids.emplace(path, next_id);
        if (added)
            ++next_id;
        ++sound_uses[it->second];
        return it->second;
    }

    void release_sound(int id) override
    {
        std::lock_guard guard(lock);
        // Listed only when the count falls from 1 to 0, so one release too many goes to -1 and
        // adds no second entry.
        if (--sound_uses[id] == 0)
            released.push_back(id);
    }

    int load_music(const std::string& path) override
    {
        std::lock_guard guard(lock);
        ++calls[path];
        // Unlike sounds, music gets a new id for each load that succeeds, even for the same path.
        // Using the sounds' counter keeps the two kinds of id from overlapping.
        return missing.count(path) ? -1 : next_id++;
    }

    void unload_music(int id) override
    {
        std::lock_guard guard(lock);
        unloaded_music.push_back(id);
    }

    bool delay_load() override { return delay; }

    int calls_of(const std::string& path)
    {
        std::lock_guard guard(lock);
        const auto it = calls.find(path);
        return it == calls.end() ? 0 : it->second;
    }

    int uses_of(int id)
    {
        std::lock_guard guard(lock);
        // The subscript adds a zero entry for an id not seen before, so even this query writes to
        // the map and needs the lock.
        return sound_uses[id];
    }

    // Compared with the exact text the loader is given, so an image that arrives without its
    // extension must be listed without it.
    std::set<std::string> missing;
    bool delay = false;
    bool slow = false; // each load takes a moment, so that threads overlap
    std::vector<int> released;
    std::vector<int> unloaded_music;

private:
    void pause() const
    {
        if (slow)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }

    bool loads(const std::string& path)
    {
        pause();
        std::lock_guard guard(lock);
        // Counted before missing is looked at, so failed attempts show in calls_of() as well.
        ++calls[path];
        return missing.count(path) == 0;
    }

    std::mutex lock;
    std::map<std::string, int> calls;
    std::map<std::string, int> ids;
    std::map<int, int> sound_uses;
    int next_id = 100;
};

} // namespace resources_test
