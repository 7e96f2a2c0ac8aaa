/*
 * Fills a group of named resources and hands them out by name. set_resources builds the records
 * and sets next_; load_next then takes one entry per call, and the getters load what stepping left
 * deferred. Results are kept in a ResourceData, one field per kind. The private helpers take no
 * group lock and rely on their caller holding lock_. The id tables have locks of their own, taken
 * while a group lock may be held, so code under a table lock must not call back into a group.
 */
#include "game_framework/resources/ResourcesLoader.h"

#include "game_framework/resources/ResourcesWalker.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/fonts/FontHost.h"
#include "framework/fonts/ImageFont.h"
#include "quobel/Sound.h"
#include "quobel/animation/A3dLoader.h"
#include "quobel/animation/TextureCache.h"
#include "quobel/gui/Skin.h"
#include "vanto/log/Fallbacks.h"

namespace vanto::quobel_game {

namespace {

constexpr int invalid_id = -1;

// The process-wide use counts of sound and music ids held by group
// records, each behind its own lock; both are made on first use.
struct IdRefs {
    // Held across the loader call as well as the count change, so that one thread cannot release
    // an id between another thread's load and its count.
    std::mutex lock;
    std::map<int, int> counts;
};

IdRefs& sound_refs()
{
    static IdRefs refs;
    return refs;
}

IdRefs& music_refs()
{
    static IdRefs refs;
    return refs;
}

int ref_count(IdRefs& refs, int id)
{
    std::lock_guard guard(refs.lock);
    const auto it = refs.counts.find(id);
    return it == refs.counts.end() ? 0 : it->second;
}

class FrameworkLoaders : public ResourceKindLoaders {
public:
    std::shared_ptr<Kivo::Image> load_image(const std::string& path) override
    {
        if (!Kivo::gApp)
            return {};
        return std::shared_ptr<Kivo::Image>(Kivo::gApp->GetImage(path, true));
    }

    std::shared_ptr<quobel::a3d::Animation> load_animation(const std::string& path) override
    {
        return quobel::a3d::load_a3d_animation(path, quobel::a3d::missing_message);
    }

    std::shared_ptr<Kivo::Font> load_font(const std::string& path) override
    {
        Kivo::FontHost* host = Kivo::gApp ? static_cast<Kivo::FontHost*>(Kivo::gApp) : Kivo::GetFontHost();
        return std::make_shared<Kivo::ImageFont>(host, path);
    }

    int load_sound(const std::string& path) override { return quobel::load_sound(path, true); }
    void release_sound(int sound_id) override { quobel::release_sound(sound_id); }
    int load_music(const std::string& path) override { return quobel::load_music(path); }
    void unload_music(int music_id) override { quobel::unload_music(music_id); }
    bool delay_load() override { return quobel::resource_delay_load(); }
};

} // namespace

std::shared_ptr<ResourceKindLoaders> framework_resource_loaders()
{
    static const std::shared_ptr<ResourceKindLoaders> loaders = std::make_shared<FrameworkLoaders>();
    return loaders;
}

int resource_sound_refs(int sound_id)
{
    return ref_count(sound_refs(), sound_id);
}

int resource_music_refs(int music_id)
{
    return ref_count(music_refs(), music_id);
}

// Records.

ResourcesLoader::ResourceData::ResourceData(std::int32_t kind_, bool delay_load_, std::string path_,
                                            std::shared_ptr<ResourceKindLoaders> loaders_)
    : kind(kind_), delay_load(delay_load_), path(std::move(path_)), loaders(std::move(loaders_))
{
}

// Runs when the last name sharing the record lets go. Say id 7 is held by two records: the first
// to go takes the count from 2 to 1, the second from 1 to 0, and that one erases the count and
// releases the id. loaders is a member and so still alive in this body.
ResourcesLoader::ResourceData::~ResourceData()
{
    if (sound_id != invalid_id) {
        IdRefs& refs = sound_refs();
        std::lock_guard guard(refs.lock);
        const auto it = refs.counts.find(sound_id);
        if (it != refs.counts.end() && --it->second <= 0) {
            refs.counts.erase(it);
            loaders->release_sound(sound_id);
        }
    }
    if (music_id != invalid_id) {
        IdRefs& refs = music_refs();
        std::lock_guard guard(refs.lock);
        const auto it = refs.counts.find(music_id);
        if (it != refs.counts.end() && --it->second <= 0) {
            refs.counts.erase(it);
            loaders->unload_music(music_id);
        }
    }
    font.reset();
    animation.reset();
    image.reset();
}

bool ResourcesLoader::ResourceData::is_loaded() const
{
    return image || animation || font || sound_id != invalid_id || music_id != invalid_id;
}

// The id test at the top makes a record count once however often it is asked. Example: a first
// record gets id 5 and the count goes from 0 to 1. If a second record also gets 5, the count is
// already 1, so the extra use is given back at once and the count becomes 2.
void ResourcesLoader::load_sound_into(ResourceData& data)
{
    if (data.sound_id != invalid_id)
        return;
    IdRefs& refs = sound_refs();
    std::lock_guard guard(refs.lock);
    data.sound_id = data.loaders->load_sound(data.path);
    if (data.sound_id == invalid_id)
        return;
    int& count = refs.counts[data.sound_id];
    // The sound functions count a use per load; the groups together keep
    // one use of an id, dropped with the last record that holds it.
    if (count > 0)
        data.loaders->release_sound(data.sound_id);
    ++count;
}

// Unlike for sounds, nothing is given back when the id is already counted; unload_music is called
// once, by the last record that goes.
void ResourcesLoader::load_music_into(ResourceData& data)
{
    if (data.music_id != invalid_id)
        return;
    IdRefs& refs = music_refs();
    std::lock_guard guard(refs.lock);
    data.music_id = data.loaders->load_music(data.path);
    if (data.music_id != invalid_id)
        ++refs.counts[data.music_id];
}

void ResourcesLoader::load_by_kind(ResourceData& data)
{
    switch (data.kind) {
    // A listed picture that does not load leaves its users with none.
    case resource_image:
        if (!data.image)
            data.image = data.loaders->load_image(data.path);
        if (!data.image)
            note_fallback("image", data.path);
        break;
    case resource_animation:
        if (!data.animation)
            data.animation = data.loaders->load_animation(data.path);
        if (!data.animation)
            note_fallback("animation", data.path);
        break;
    case resource_font:
        if (!data.font)
            data.font = data.loaders->load_font(data.path);
        break;
    case resource_sound:
        load_sound_into(data);
        break;
    case resource_music:
        load_music_into(data);
        break;
    // Nothing is filled for resource_none, so load_next drops such an entry if it tries to load
    // it.
    default:
        break;
    }
}

void ResourcesLoader::load_if_deferred(ResourceData& data)
{
    if (!data.delay_load)
        return;
    // Cleared before the load, so a deferred resource that fails is tried once; later getters
    // return the empty field unless the delay-load setting is on. It also lets unload act on the
    // entry again.
    data.delay_load = false;
    load_by_kind(data);
}

// The group.

ResourcesLoader::ResourcesLoader() : ResourcesLoader(framework_resource_loaders()) {}

ResourcesLoader::ResourcesLoader(std::shared_ptr<ResourceKindLoaders> loaders)
    : loaders_(std::move(loaders)), next_(resources_.end())
{
    // The count tables exist before the first id is counted.
    sound_refs();
    // Function-local statics are destroyed in the reverse order of their construction, so a group
    // of static duration, whose constructor ends after this call, is destroyed first and its
    // records can still reach the tables.
    music_refs();
}

ResourcesLoader::~ResourcesLoader()
{
    std::lock_guard guard(lock_);
    resources_.clear();
}

void ResourcesLoader::recount()
{
    std::uint32_t live = 0;
    for (const auto& [name, entry] : resources_)
        live += entry.failed ? 0 : 1;
    count_.store(live);
}

void ResourcesLoader::set_resources(const ResourcesWalker& walker)
{
    set_resources(walker.items());
}

void ResourcesLoader::set_resources(const std::vector<ResourceInfo>& items)
{
    std::lock_guard guard(lock_);
    std::map<std::string, std::shared_ptr<ResourceData>> by_path;
    for (const ResourceInfo& info : items) {
        // The slot is empty for a path new to this call. With names a and b both listing x, one
        // record serves two entries: it loads once but counts as 2 in resource_count. A later call
        // makes a new record for the same path.
        std::shared_ptr<ResourceData>& data = by_path[info.path];
        if (!data)
            data = std::make_shared<ResourceData>(info.kind, info.delay_load, info.path, loaders_);
        resources_[info.name] = Entry{data, false};
    }
    next_ = resources_.begin();
    recount();
    ready_.store(true);
}

// Example with entries a, b and c where b fails to load: the calls return true, true and false,
// loaded_count goes 1, 1, 2 and resource_count 3, 2, 2, so the two meet at the end of a first
// pass. After another set_resources the old entries are stepped and counted again.
bool ResourcesLoader::load_next()
{
    std::lock_guard guard(lock_);
    if (next_ == resources_.end())
        return false;
    Entry& entry = next_->second;
    ++next_;
    if (entry.failed)
        return next_ != resources_.end(); // dropped on an earlier pass
    ResourceData& data = *entry.data;
    if (!loaders_->delay_load() && !data.delay_load && !data.is_loaded()) {
        load_by_kind(data);
        if (data.kind != resource_font && !data.is_loaded()) {
            entry.failed = true;
            // data may dangle from here on, so nothing after this in the branch may use it. Only
            // this name's hold goes; another name sharing the record tries the load for itself.
            entry.data.reset();
            count_.fetch_sub(1);
            return next_ != resources_.end();
        }
    }
    loaded_.fetch_add(1);
    return next_ != resources_.end();
}

// The pointer is good only while lock_ is held, since unload or clear can let the record go.
ResourcesLoader::ResourceData* ResourcesLoader::find(const std::string& name)
{
    const auto it = resources_.find(name);
    if (it == resources_.end() || it->second.failed)
        return nullptr;
    return it->second.data.get();
}

std::shared_ptr<Kivo::Image> ResourcesLoader::get_image(const std::string& name)
{
    std::lock_guard guard(lock_);
    ResourceData* data = find(name);
    if (!data)
        return {};
    load_if_deferred(*data);
    // The kind is not checked here: with the setting on, asking a record of another kind for an
    // image tries its path as one. The returned shared pointer keeps the image alive after an
    // unload or clear.
    if (loaders_->delay_load() && !data->image)
        data->image = loaders_->load_image(data->path);
    return data->image;
}

std::shared_ptr<quobel::a3d::Animation> ResourcesLoader::get_animation(const std::string& name)
{
    std::lock_guard guard(lock_);
    ResourceData* data = find(name);
    if (!data)
        return {};
    load_if_deferred(*data);
    if (loaders_->delay_load() && !data->animation)
        data->animation = loaders_->load_animation(data->path);
    return data->animation;
}

std::shared_ptr<Kivo::Font> ResourcesLoader::get_font(const std::string& name)
{
    std::lock_guard guard(lock_);
    ResourceData* data = find(name);
    if (!data)
        return {};
    load_if_deferred(*data);
    if (loaders_->delay_load() && !data->font)
        data->font = loaders_->load_font(data->path);
    return data->font;
}

// The id comes back as a plain number that holds no count of its own, so it does not keep the
// sound from being released with its last record.
int ResourcesLoader::get_sound_id(const std::string& name)
{
    std::lock_guard guard(lock_);
    ResourceData* data = find(name);
    if (!data)
        return invalid_id;
    load_if_deferred(*data);
    if (loaders_->delay_load())
        load_sound_into(*data);
    return data->sound_id;
}

int ResourcesLoader::get_music_id(const std::string& name)
{
    std::lock_guard guard(lock_);
    ResourceData* data = find(name);
    if (!data)
        return invalid_id;
    load_if_deferred(*data);
    if (loaders_->delay_load())
        load_music_into(*data);
    return data->music_id;
}

void ResourcesLoader::load(const std::string& name)
{
    std::lock_guard guard(lock_);
    if (ResourceData* data = find(name))
        load_if_deferred(*data);
}

void ResourcesLoader::unload(const std::string& name)
{
    std::lock_guard guard(lock_);
    const auto it = resources_.find(name);
    if (it == resources_.end() || it->second.failed || it->second.data->delay_load)
        return;
    const ResourceData& old = *it->second.data;
    // The record is replaced and not emptied, so another name sharing it keeps its resource. The
    // new record is built in full before the old one can go, which matters because old refers into
    // it.
    it->second.data = std::make_shared<ResourceData>(old.kind, true, old.path, loaders_);
}

bool ResourcesLoader::get_info(const std::string& name, ResourceInfo& out) const
{
    std::lock_guard guard(lock_);
    const auto it = resources_.find(name);
    if (it == resources_.end() || it->second.failed)
        return false;
    const ResourceData& data = *it->second.data;
    out.kind = data.kind;
    out.path = data.path;
    out.name = name;
    out.delay_load = data.delay_load;
    return true;
}

void ResourcesLoader::get_list(std::vector<ResourceInfo>& out) const
{
    std::lock_guard guard(lock_);
    out.clear();
    for (const auto& [name, entry] : resources_) {
        if (entry.failed)
            continue;
        out.push_back(ResourceInfo{entry.data->kind, name, entry.data->path, entry.data->delay_load});
    }
}

void ResourcesLoader::clear()
{
    std::lock_guard guard(lock_);
    resources_.clear();
    // Clearing the map invalidates an iterator to an entry; at end() load_next returns false until
    // set_resources is called again.
    next_ = resources_.end();
    loaded_.store(0);
    count_.store(0);
    ready_.store(false);
}

} // namespace vanto::quobel_game
