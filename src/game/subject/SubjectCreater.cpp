/*
 * Builds one shared data object per folder, subject and set name, and keeps it in a nested map
 * with a user count. create puts the object in the map, binds its properties and links, then walks
 * the set node, where nodes whose image loads become main or fill-white layers. release undoes
 * this: the last user takes the entry out, and once the map is empty the property holders go
 * before their manager. The data and the cache share one mutex through Guard. Parts are filled
 * only during create, while presets and links can change later, so the latter are used under the
 * lock.
 */
#include "game/subject/SubjectCreater.h"

#include "game/base/GamePaths.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/gui/ResourceLoaders.h"
#include "vanto/log/Channels.h"
#include "vanto/properties/PropertyValueUpdaterBase.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/xml/Document.h"

#include <array>
#include <utility>

namespace vanto::quobel_game::vor_lane {

// The cache's one lock.  Whoever holds it may call back into the data (the
// links updater runs inside create), so a thread that holds it already does
// not take it again.
struct SubjectCreater::Lock {
    std::mutex mutex;
};

namespace {

// The lock this thread took most recently and still holds, or null. Guard compares against it to
// tell a nested call from a first one.
thread_local const SubjectCreater::Lock* held_lock = nullptr;

// Scoped ownership of the cache lock that tolerates nesting: only the Guard that really locked the
// mutex unlocks it, and inner ones on the same lock do nothing.
class Guard {
public:
    explicit Guard(SubjectCreater::Lock& lock);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    // Null when this Guard found the lock already held by its thread; the destructor then leaves
    // the mutex alone.
    SubjectCreater::Lock* taken_ = nullptr;
    // What held_lock was before, put back on release so that a Guard on a second lock inside a
    // first one does not make the thread forget the first.
    const SubjectCreater::Lock* outer_ = nullptr;
};

// Layers below the set node deeper than this are not looked for.
constexpr std::size_t max_layer_depth = 32;
// Presets are numbered 0 to 3 in code but 1 to 4 in the property keys, so preset 0 is stored under
// "default_color_1".
constexpr std::size_t preset_count = 4;

// Every UTF-16 unit from 0x80 up becomes one '?', so the length is kept and a surrogate pair gives
// two. The results are only parsed as numbers here.
std::string narrow(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

std::string layer_file_path(const std::string& folder)
{
    return folder + "/layer_positions.xml";
}

std::string subjects_file_path()
{
    return xml_folder() + "/levels/" + subjects_property_manager_id + ".xml";
}

} // namespace

// Taking the lock twice on one thread would hang on std::mutex, so a thread that already holds it
// passes straight through.
Guard::Guard(SubjectCreater::Lock& lock) : outer_(held_lock)
{
    if (held_lock == &lock)
        return;
    lock.mutex.lock();
    taken_ = &lock;
    held_lock = &lock;
}

Guard::~Guard()
{
    if (!taken_)
        return;
    held_lock = outer_;
    taken_->mutex.unlock();
}

// No padding and no leading zeros: 12 gives "12". The property paths depend on this exact form.
std::string int_to_string(int value)
{
    return std::to_string(value);
}

// The separator goes only between names: {"base", "hair"} with "/" gives "base/hair", and an empty
// list gives an empty string.
std::string join_path(const std::vector<std::string>& names, const std::string& separator)
{
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0)
            out += separator;
        out += names[i];
    }
    return out;
}

class SubjectCreater::Data : public SubjectData {
public:
    // The two lists run in parallel: presets[i] belongs to layers.fill_whites[i]. read_layer
    // appends to both together, and they must stay the same length.
    struct PartData {
        SubjectVariant layers;
        // Per fill-white layer its four presets.
        std::vector<std::array<PartColor, preset_count>> presets;
    };

    // Shares ownership of the lock, so data still held by a picture after the builder is gone has
    // a live mutex.
    explicit Data(std::shared_ptr<Lock> lock) : lock_(std::move(lock)) {}
    ~Data() override
    {
        // A holder whose property set has gone (the managers torn down at
        // exit before the cache) must not be destroyed: it would touch it.
        if (properties && quobel::PropertyManagers::find_by_id(manager_id) != &properties->manager()) {
            // Allocated and never deleted, so that the holders parked in it are not destroyed at
            // program exit either.
            static auto* orphaned = new std::vector<std::shared_ptr<quobel::QuobelPropertyHolder>>;
            orphaned->push_back(std::move(properties));
        }
    }

    // Counts empty slots too: if only variants 0 and 2 loaded an image the count is 3. Variants
    // after the last one with an image are not counted.
    std::uint32_t variant_count(const std::string& part) const override
    {
        const auto found = parts.find(part);
        return found == parts.end() ? 0 : static_cast<std::uint32_t>(found->second.size());
    }

    // An unknown part or variant, or a preset of 4 and up, gives an empty list. Otherwise there is
    // one colour per fill-white layer, in layer order, copied under the lock because
    // set_default_colors may change them.
    PartColors default_colors(const std::string& part, std::uint32_t variant, std::uint32_t preset) const override
    {
        const PartData* slot = find_variant(part, variant);
        if (!slot || preset >= preset_count)
            return {};
        Guard guard(*lock_);
        PartColors colors;
        colors.reserve(slot->presets.size());
        for (const auto& presets : slot->presets)
            colors.push_back(presets[preset]);
        return colors;
    }

    // Returns a copy, since on_links_changed may replace the whole map once the lock is let go.
    std::vector<std::string> link_members(const std::string& name) const override
    {
        Guard guard(*lock_);
        const auto found = links.find(name);
        return found == links.end() ? std::vector<std::string>{} : found->second;
    }

    std::vector<std::string> link_names() const override
    {
        Guard guard(*lock_);
        std::vector<std::string> names;
        names.reserve(links.size());
        for (const auto& entry : links)
            names.push_back(entry.first);
        return names;
    }

    // Names come in map order, that is sorted, and a part is listed only if at least one of its
    // layer images loaded.
    std::vector<std::string> part_names() const override
    {
        std::vector<std::string> names;
        names.reserve(parts.size());
        for (const auto& entry : parts)
            names.push_back(entry.first);
        return names;
    }

    // The pointer leads into storage owned by this object, so it is good only while the caller
    // keeps the data alive. Null for a variant that loaded no image.
    const SubjectVariant* variant(const std::string& part, std::uint32_t index) const override
    {
        const PartData* slot = find_variant(part, index);
        return slot ? &slot->layers : nullptr;
    }

    void set_default_colors(const std::string& part, std::uint32_t index, std::uint32_t preset,
                            const PartColors& colors) override
    {
        const auto found = parts.find(part);
        if (found == parts.end() || index >= found->second.size() || !found->second[index] ||
            preset >= preset_count)
            return;
        Guard guard(*lock_);
        PartData& slot = *found->second[index];
        const std::string key = "default_color_" + int_to_string(static_cast<int>(preset) + 1);
        // Stops at the shorter list: two colours for three layers leave the third layer's preset
        // unchanged, and surplus colours are ignored.
        for (std::size_t v = 0; v < slot.presets.size() && v < colors.size(); ++v) {
            slot.presets[v][preset] = colors[v];
            // Without a property holder the new colour lives in memory only.
            if (!properties)
                continue;
            SubjectColorPropertyHolder holder(manager_id, preset_path(part, index, v));
            holder.get_color(key, colors[v]);
            holder.set_color(key, colors[v]);
        }
    }

    // Variant and layer are written one-based: part "hair", variant 0, layer 1 gives property_path
    // + "/hair/set_1/default_color_2". The preset's own key, also "default_color_" and a number,
    // sits below that node. Reading and writing both go through here, so a change of form loses
    // stored colours.
    std::string preset_path(const std::string& part, std::uint32_t variant, std::size_t layer) const
    {
        return property_path + "/" + part + "/set_" + int_to_string(static_cast<int>(variant) + 1) +
               "/default_color_" + int_to_string(static_cast<int>(layer) + 1);
    }

    // Replaces the whole link map from the list of link names.
    void on_links_changed(const std::string& text)
    {
        Guard guard(*lock_);
        links.clear();
        // With no holder bound, as after release has dropped it, there is nothing to read and the
        // map stays empty.
        if (!properties)
            return;
        for (const std::string& name : split_list(text)) {
            if (name.empty())
                continue;
            // Each link name has its own node under "links", whose "links" text lists the members.
            // A link without members still gets an entry with an empty list.
            quobel::QuobelPropertyHolder holder(property_path + "/links/" + name, manager_id);
            std::vector<std::string> members;
            for (std::string& member : split_list(holder.text("links", "")))
                if (!member.empty())
                    members.push_back(std::move(member));
            links[name] = std::move(members);
        }
    }

    // The vector index is the variant's position in the document. A null slot marks a variant with
    // no loaded image, so readers must check before they dereference.
    std::map<std::string, std::vector<std::shared_ptr<PartData>>> parts;
    Links links;
    // Null when there was no property manager at build time, and again after the release that
    // empties the cache.
    std::shared_ptr<quobel::QuobelPropertyHolder> properties;
    std::string manager_id = subjects_property_manager_id;
    // "root/subjects/" + subject + "/" + set name. It must be set before the links updater can
    // run, which builds its node paths from it.
    std::string property_path;
    // Calls of create less calls of release, guarded by the cache lock. It is separate from the
    // shared_ptr count, which also includes the cache's own reference.
    int use_count = 0;

private:
    // Folds three cases into null: unknown part, index past the end, and a slot left empty.
    const PartData* find_variant(const std::string& part, std::uint32_t index) const
    {
        const auto found = parts.find(part);
        if (found == parts.end() || index >= found->second.size())
            return nullptr;
        return found->second[index].get();
    }

    std::shared_ptr<Lock> lock_;
};

namespace {

// Carries changes of the "links" text to the data. The pointer is weak so that an updater kept by
// the property side does not keep the data alive; once the data is gone, an update does nothing.
class LinksUpdater : public properties::PropertyValueUpdaterBase {
public:
    explicit LinksUpdater(std::weak_ptr<SubjectCreater::Data> data) : data_(std::move(data)) {}
    void update(const std::string& text) override
    {
        if (const std::shared_ptr<SubjectCreater::Data> data = data_.lock())
            data->on_links_changed(text);
    }

private:
    std::weak_ptr<SubjectCreater::Data> data_;
};

// The walk over one set node's layers.
struct LayerWalk {
    SubjectCreater::Data& data;
    const std::string& subject;
    BaseImageLoader* loader;
    std::vector<std::string> path; // from the set name down to the current node's parent
    // Name of the part being walked, the key under which its layers are stored.
    std::string part;
    // Index of the current variant within the part; -1 until the first variant node is met, which
    // makes it 0.
    int variant = -1;
    bool too_deep = false;

    // The length of path is the depth: at 1 the nodes are parts, at 2 variants, and below that
    // plain layers or groups. For set "base", part "hair" and variant "a", the children of "a" are
    // visited with path {"base", "hair", "a"}.
    void read_layers(const quobel::xml::NodeList& nodes)
    {
        for (const quobel::xml::NodePtr& node : nodes) {
            if (path.size() == 1)
                part = node->name();
            else if (path.size() == 2)
                ++variant;
            // Read before its name is pushed, because read_layer expects path to hold only the
            // parents. A variant node may itself be a layer.
            read_layer(*node);
            // Bounds the recursion: nodes 32 levels below the set node are still read, but their
            // children are skipped and only noted for the warning in create.
            if (path.size() >= max_layer_depth) {
                too_deep = too_deep || !node->children().empty();
            } else {
                path.push_back(node->name());
                read_layers(node->children());
                path.pop_back();
            }
            // Back at part level, the numbering starts over for the next part. Two parts of the
            // same name therefore both count from 0 and add to the same variants.
            if (path.size() == 1) {
                part.clear();
                variant = -1;
            }
        }
    }

    // Nodes that lack either attribute are groups and add nothing themselves, though their
    // children are still walked. With no loader no layer is made at all.
    void read_layer(const quobel::xml::Node& node)
    {
        const quobel::xml::Attribute* position = node.attribute("position");
        const quobel::xml::Attribute* level = node.attribute("deep_level");
        // A layer right under the set node belongs to no variant.
        if (!position || !level || variant < 0 || !loader)
            return;
        // The image name mirrors the node path, for example "character/" + subject +
        // "/base/hair/a/line" for node "line" in variant "a".
        const std::string name = "character/" + subject + "/" + join_path(path, "/") + "/" + node.name();
        std::shared_ptr<Kivo::Image> image = loader->load(name);
        if (!image)
            return;
        auto& variants = data.parts[part];
        const auto index = static_cast<std::size_t>(variant);
        // Grows with null slots, so a variant keeps its document position even when earlier ones
        // loaded no image.
        if (index >= variants.size())
            variants.resize(index + 1);
        if (!variants[index])
            variants[index] = std::make_shared<SubjectCreater::Data::PartData>();
        SubjectCreater::Data::PartData& slot = *variants[index];

        SubjectLayer layer;
        layer.image = std::move(image);
        math::Point2<int> at{0, 0};
        // A position that cannot be parsed leaves x and y at the layer's initial values; the layer
        // is still kept.
        if (parse_point2(narrow(position->text()), at)) {
            layer.x = at.x;
            layer.y = at.y;
        }
        layer.deep_level = text_to_int(narrow(level->text()));
        // The search covers the whole name, so a layer under a group called "fill_white" counts as
        // fill-white too.
        if (name.find("fill_white") != std::string::npos) {
            std::array<PartColor, preset_count> presets;
            presets.fill(preset_part_color);
            if (data.properties) {
                // The current number of fill-white layers is the index this one is about to get,
                // so the path must be built before the push below. The second such layer of the
                // first variant reads from "set_1/default_color_2".
                SubjectColorPropertyHolder holder(data.manager_id,
                                                  data.preset_path(part, static_cast<std::uint32_t>(variant),
                                                                   slot.layers.fill_whites.size()));
                for (std::size_t k = 0; k < preset_count; ++k)
                    presets[k] =
                        holder.get_color("default_color_" + int_to_string(static_cast<int>(k) + 1), preset_part_color);
            }
            slot.presets.push_back(presets);
            slot.layers.fill_whites.push_back(std::move(layer));
        } else {
            // A variant has one main layer; when several nodes qualify, the last in document order
            // wins.
            slot.layers.main = std::move(layer);
        }
    }
};

} // namespace

SubjectCreater::SubjectCreater()
    : SubjectCreater([](const std::string& path) -> std::shared_ptr<const quobel::xml::Document> {
          auto document = std::make_shared<quobel::xml::Document>();
          if (!document->load(path))
              return nullptr;
          return document;
      })
{
}

// With an empty reader no layer document is ever obtained, and create returns null for every
// triple not yet cached.
SubjectCreater::SubjectCreater(DocumentReader reader)
    : reader_(std::move(reader)), subject_creater_lock_(std::make_shared<Lock>())
{
}

SubjectCreater::~SubjectCreater() = default;

// Created on the first call and kept until exit, when it may be destroyed after the property
// managers; the destructor of Data allows for that order.
const std::shared_ptr<SubjectCreater>& SubjectCreater::instance()
{
    static const std::shared_ptr<SubjectCreater> creater = std::make_shared<SubjectCreater>();
    return creater;
}

std::shared_ptr<SubjectData> SubjectCreater::create(const std::string& folder, const std::string& subject,
                                                    const std::string& set_name,
                                                    const std::shared_ptr<BaseImageLoader>& loader)
{
    Guard guard(*subject_creater_lock_);
    std::shared_ptr<Data>& slot = subject_cache_[folder][subject][set_name];
    // A later user gets the existing object as it is; its loader is not used and no image is
    // loaded again.
    if (slot) {
        ++slot->use_count;
        return slot;
    }
    auto data = std::make_shared<Data>(subject_creater_lock_);
    data->use_count = 1;
    // The entry goes into the map before the build is known to succeed, so every failing return
    // below has to take it out again.
    slot = data;
    // Forgets data that has died, so the list does not grow with each rebuild of the same triples.
    std::erase_if(built_, [](const std::weak_ptr<Data>& built) { return built.expired(); });
    built_.push_back(data);

    // One document serves all subjects and sets of the folder and stays after release. A failed
    // read leaves a null entry, which makes the next create try again.
    std::shared_ptr<const quobel::xml::Document>& document = layer_documents_[folder];
    if (!document && reader_)
        document = reader_(layer_file_path(folder));
    if (!document) {
        remove_locked(folder, subject, set_name);
        return nullptr;
    }
    const quobel::xml::NodePtr set_node = quobel::xml::find_node(*document, "root/" + set_name);
    if (!set_node) {
        remove_locked(folder, subject, set_name);
        return nullptr;
    }

    quobel::PropertyManagers* managers = quobel::PropertyManagers::instance();
    if (managers && !managers->find(subjects_property_manager_id))
        managers->add(subjects_property_manager_id, subjects_file_path());
    data->property_path = "root/subjects/" + subject + "/" + set_name;
    // Looked up again because the add above may not have produced a manager. Without one the links
    // stay empty and all presets stay white.
    if (managers && managers->find(subjects_property_manager_id)) {
        // The holder must be in place before the updater is handed over below: if the updater runs
        // at once, on_links_changed finds properties set and can fill the links.
        data->properties =
            std::make_shared<quobel::QuobelPropertyHolder>(data->property_path, subjects_property_manager_id);
        data->properties->text("links", "", std::make_shared<LinksUpdater>(data));
    }

    // Comes after the property binding, since read_layer takes the preset colours from it. The
    // path starts with the set name, which puts the set node's children at depth 1.
    LayerWalk walk{*data, subject, loader.get(), {set_name}, {}, -1, false};
    walk.read_layers(set_node->children());
    if (walk.too_deep)
        vanto::warning_log().line() << "the layers of '" << set_name << "' in " << layer_file_path(folder)
                                    << " nest deeper than " << max_layer_depth << "; the deeper ones are left out"
                                    << std::endl;
    return data;
}

void SubjectCreater::release(const std::string& folder, const std::string& subject, const std::string& set_name)
{
    Guard guard(*subject_creater_lock_);
    // This reference keeps the data alive until the function ends, even after it leaves the map.
    // It is declared after the guard, so it is let go while the lock is still held.
    const std::shared_ptr<Data> data = find(folder, subject, set_name);
    if (!data)
        return;
    // After two calls of create the first release brings the count to 1 and stops here; the second
    // reaches 0 and goes on.
    if (--data->use_count > 0)
        return;
    remove_locked(folder, subject, set_name);
    if (!subject_cache_.empty())
        return;
    // Data that somebody still holds lets go of the property set first: its
    // holder must not outlive the manager.
    for (const std::weak_ptr<Data>& built : built_)
        if (const std::shared_ptr<Data> alive = built.lock()) {
            // The thread already holds this lock, so the inner guard does nothing here.
            Guard data_guard(*subject_creater_lock_);
            alive->links.clear();
            alive->properties.reset();
        }
    built_.clear();
    // Only now, with the holders of all living data reset, may the manager go. The next create
    // adds it again from the file.
    if (quobel::PropertyManagers* managers = quobel::PropertyManagers::instance())
        managers->remove(subjects_property_manager_id);
}

// Does not touch the property set, even when the cache becomes empty; only release takes that
// down. A later create for the triple builds new data with a count of 1.
void SubjectCreater::remove(const std::string& folder, const std::string& subject, const std::string& set_name)
{
    Guard guard(*subject_creater_lock_);
    remove_locked(folder, subject, set_name);
}

// The caller must hold the lock. A triple that is not cached is ignored.
void SubjectCreater::remove_locked(const std::string& folder, const std::string& subject,
                                   const std::string& set_name)
{
    const auto in_folder = subject_cache_.find(folder);
    if (in_folder == subject_cache_.end())
        return;
    const auto in_subject = in_folder->second.find(subject);
    if (in_subject == in_folder->second.end())
        return;
    in_subject->second.erase(set_name);
    // Emptied inner maps are erased too, because release tests the outer map for emptiness and
    // would otherwise keep the property set forever.
    if (in_subject->second.empty())
        in_folder->second.erase(in_subject);
    if (in_folder->second.empty())
        subject_cache_.erase(in_folder);
}

// The caller must hold the lock. Uses find at each level, as operator[] would insert empty maps
// and make the cache look occupied.
std::shared_ptr<SubjectCreater::Data> SubjectCreater::find(const std::string& folder, const std::string& subject,
                                                           const std::string& set_name) const
{
    const auto in_folder = subject_cache_.find(folder);
    if (in_folder == subject_cache_.end())
        return nullptr;
    const auto in_subject = in_folder->second.find(subject);
    if (in_subject == in_folder->second.end())
        return nullptr;
    const auto found = in_subject->second.find(set_name);
    return found == in_subject->second.end() ? nullptr : found->second;
}

std::shared_ptr<const SubjectData> SubjectCreater::subject_data(const std::string& folder,
                                                                const std::string& subject,
                                                                const std::string& set_name) const
{
    // One shared object with no parts, links or properties and a lock of its own, so callers get a
    // non-null result for an unknown triple.
    static const std::shared_ptr<const SubjectData> empty = std::make_shared<Data>(std::make_shared<Lock>());
    Guard guard(*subject_creater_lock_);
    std::shared_ptr<const SubjectData> data = find(folder, subject, set_name);
    return data ? data : empty;
}

// The map is copied while the lock is held, so later link changes do not reach the caller's copy.
SubjectCreater::Links SubjectCreater::links(const std::string& folder, const std::string& subject,
                                            const std::string& set_name) const
{
    Guard guard(*subject_creater_lock_);
    const std::shared_ptr<Data> data = find(folder, subject, set_name);
    return data ? data->links : Links{};
}

std::vector<std::string> SubjectCreater::links_of(const std::string& folder, const std::string& subject,
                                                  const std::string& set_name, const std::string& name) const
{
    Guard guard(*subject_creater_lock_);
    const std::shared_ptr<Data> data = find(folder, subject, set_name);
    // link_members guards the same lock again, which works because Guard lets the holding thread
    // through.
    return data ? data->link_members(name) : std::vector<std::string>{};
}

// Null also for cached data that was built without a property manager.
std::shared_ptr<quobel::QuobelPropertyHolder> SubjectCreater::subject_properties(const std::string& folder,
                                                                                 const std::string& subject,
                                                                                 const std::string& set_name) const
{
    Guard guard(*subject_creater_lock_);
    const std::shared_ptr<Data> data = find(folder, subject, set_name);
    return data ? data->properties : nullptr;
}

int SubjectCreater::use_count(const std::string& folder, const std::string& subject,
                              const std::string& set_name) const
{
    Guard guard(*subject_creater_lock_);
    const std::shared_ptr<Data> data = find(folder, subject, set_name);
    return data ? data->use_count : 0;
}

// True after a failed read as well, since create makes the entry before it knows the result.
bool SubjectCreater::has_layer_document_entry(const std::string& folder) const
{
    Guard guard(*subject_creater_lock_);
    return layer_documents_.count(folder) != 0;
}

// Tells a document that was read from the null entry a failed read leaves behind.
bool SubjectCreater::has_layer_document(const std::string& folder) const
{
    Guard guard(*subject_creater_lock_);
    const auto found = layer_documents_.find(folder);
    return found != layer_documents_.end() && found->second != nullptr;
}

void install_subject_creater()
{
    set_subject_data_provider(SubjectCreater::instance());
}

} // namespace vanto::quobel_game::vor_lane
