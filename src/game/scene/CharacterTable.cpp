/*
 * Creates characters on demand, remembers them by key and carries them through saves. The first
 * get_character for a key settles the part set, draws variants and colours for its parts, notes
 * each variant in used_part_sets_ and takes a name out of name_tables_; later calls return the
 * stored record. Reading restores choices and names but no subject data, so activate has to follow
 * read before the pictures are used. It also has to precede the first new character, or there are
 * no names to draw from. write and read walk the same tables in the same order and must change
 * together.
 */
#include "game/scene/CharacterTable.h"

#include "framework/util/MTRand.h"
#include "game/base/GamePaths.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/BaseScene.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/utils.h"
#include "quobel/xml/Document.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

#include <algorithm>
#include <array>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string boy_set = "boy_set";
const std::string girl_set = "girl_set";
const std::string pillow = "pillow";

const std::array<const char*, 5> boy_parts = {"head", "rod", "shoe", "pantaloons", "shirt"};
const std::array<const char*, 5> girl_parts = {"head", "rod", "shoe", "skirt", "shirt"};

constexpr float pillow_chance = 0.75f;

// Least bytes of one entry, for checking counts against the bytes left.
constexpr std::uint32_t used_set_bytes = 8;   // name length, part count
// An empty name still takes its four-byte length, so name and count need at least 4 + 4 = 8 bytes.
// A minimum larger than what write can produce would turn down valid saves.
constexpr std::uint32_t used_part_bytes = 8;  // name length, index count
constexpr std::uint32_t index_bytes = 4;
// Five fields of four bytes each. The display name is not counted, because a version 0 record has
// none.
constexpr std::uint32_t record_bytes = 20;    // key, version, part set, image version, part count
constexpr std::uint32_t name_table_bytes = 8; // name length, name count
constexpr std::uint32_t name_bytes = 4;

// The entry of the key, made when missing, as map[key] finds it.  Saves
// hold their keys in order, so each new one goes in at the end at once.
template <class Map>
typename Map::mapped_type& entry_for(Map& map, std::string&& key)
{
    // The end position is only a hint: a key that sorts elsewhere still lands in its right place,
    // just more slowly. A key already present returns its old entry unchanged, so the caller must
    // reset the fields itself.
    return map.try_emplace(map.end(), std::move(key))->second;
}

// insert_index for an index not past every other (out of line: saves list
// them ascending).
[[gnu::noinline]] void insert_index_in_place(CharacterTable::UsedIndices& indices, int index)
{
    // With 1, 3, 7 held, 5 goes in before 7, while 3 finds itself and is not added again. The
    // binary search in rand_part_set_index relies on this order.
    const auto at = std::lower_bound(indices.begin(), indices.end(), index);
    if (at == indices.end() || *at != index)
        indices.insert(at, index);
}

// Adds the index to an ascending list of distinct indices (saves list them
// ascending: each goes at the end at once, where it is read).
inline void insert_index(CharacterTable::UsedIndices& indices, int index)
{
    // The empty test comes first because back() needs an element. An index equal to the last one
    // falls through to the search below, which drops it as a duplicate.
    if (indices.empty() || indices.back() < index) {
        indices.push_back(index);
        return;
    }
    insert_index_in_place(indices, index);
}

// Follows scene, game, session and resources in turn and gives null as soon as one of them is
// missing; init_image then falls back to loader_.
std::shared_ptr<BaseImageLoader> image_loader_of(const std::weak_ptr<logic::BaseScene>& weak)
{
    const std::shared_ptr<logic::BaseScene> scene = weak.lock();
    if (!scene || !scene->game() || !scene->game()->session())
        return nullptr;
    const std::shared_ptr<GameResources> resources = scene->game()->session()->resources();
    return resources ? gui::make_image_loader(resources) : nullptr;
}

} // namespace

CharacterTable::CharacterTable() = default;
CharacterTable::~CharacterTable() = default;

void CharacterTable::activate(std::weak_ptr<logic::BaseScene> scene)
{
    // Stored before the loop, since init_image finds its loader through scene_.
    scene_ = std::move(scene);
    for (auto& entry : records_)
        init_image(entry.second);
    // Lists that came from a save have already lost the names given out; reading the files again
    // would offer those names a second time.
    if (name_tables_.empty())
        load_name_tables();
}

// The records stay in the table with their part sets and names, so a later activate can create
// their images again.
void CharacterTable::deactivate()
{
    for (auto& entry : records_)
        entry.second.image.release();
    scene_.reset();
}

// Needs record.part_set to be settled, as the image is created for that set. The scene's loader
// takes precedence over the one given by set_image_loader.
void CharacterTable::init_image(CharacterRecord& record)
{
    std::shared_ptr<BaseImageLoader> loader = image_loader_of(scene_);
    record.image.create(record.part_set, "hero", character_gui_path("hero"), loader ? loader : loader_);
}

void CharacterTable::load_name_tables()
{
    for (const std::string& set : {boy_set, girl_set}) {
        // The entry is made before the file is opened, so a set whose file is missing or has no
        // root still gets an empty list. The table is then no longer empty, and activate does not
        // try the files again.
        std::vector<std::u16string>& names = name_tables_[set];
        quobel::xml::Document document;
        if (!document.load(xml_language_folder() + "/" + set + "_names.xml"))
            continue;
        const quobel::xml::NodePtr root = quobel::xml::find_node(document, "root");
        if (!root)
            continue;
        for (const quobel::xml::NodePtr& child : root->children()) {
            if (const quobel::xml::Attribute* name = child->attribute("name"))
                names.push_back(name->text());
        }
    }
}

// Makes the entries for the set and the part when they are missing; marking the same index twice
// changes nothing.
void CharacterTable::insert_used_part_set(const std::string& set_name, const std::string& part, int index)
{
    insert_index(used_part_sets_[set_name][part], index);
}

// The reference points into a std::map, so it stays valid while other characters are added, until
// read clears the table.
SubjectImage& CharacterTable::get_character(const std::string& key)
{
    if (const auto found = records_.find(key); found != records_.end())
        return found->second.image;
    CharacterRecord& record = records_[key];
    // A preset counts only at this moment: changing part_sets_ later leaves an existing record as
    // it is. Without one, an even or odd draw picks the set.
    if (const auto preset = part_sets_.find(key); preset != part_sets_.end())
        record.part_set = preset->second;
    else
        record.part_set = Kivo::Rand() % 2 == 0 ? boy_set : girl_set;
    // choose_part asks the image for its set name, variant counts and default colours, so the
    // image has to be created first.
    init_image(record);
    // A preset naming some other set skips all the draws below and leaves the display name empty.
    if (record.part_set == boy_set || record.part_set == girl_set) {
        record.image.set_part_set("body", 0);
        for (const char* part : record.part_set == boy_set ? boy_parts : girl_parts)
            choose_part(record.image, part);
        // About three characters in four try for a pillow; choose_part may still find none to
        // give.
        if (quobel::random_float(0.0f, 1.0f) < pillow_chance)
            choose_part(record.image, pillow);
        record.display_name = pick_name(record);
    }
    return record.image;
}

// Asking for the name first creates the whole character, so name and picture belong to the same
// record whichever is requested first.
std::u16string CharacterTable::get_character_name(const std::string& key)
{
    if (records_.find(key) == records_.end())
        get_character(key);
    return records_[key].display_name;
}

void CharacterTable::choose_part(SubjectImage& image, const std::string& part)
{
    const int index = rand_part_set_index(image, part);
    // A part without a usable variant leaves the image untouched and marks nothing as used.
    if (index < 0)
        return;
    const auto variant = static_cast<std::uint32_t>(index);
    image.set_part_set(part, variant);
    // One of three colour slots, 0 to 2, drawn apart from the variant, so a repeated variant can
    // still differ in colour.
    const auto slot = static_cast<std::uint32_t>(Kivo::Rand() % 3);
    image.set_part_colors(part, image.get_default_colors(part, variant, slot));
    // The body has no draw of its own. If the head gets variant 4 in slot 2, the body takes the
    // colours of head variant 0 in slot 2, so both share the slot.
    if (part == "head")
        image.set_part_colors("body", image.get_default_colors("head", 0, slot));
    // Filed under the image's set name, the same key rand_part_set_index looks under.
    insert_used_part_set(image.set_name(), part, index);
}

int CharacterTable::rand_part_set_index(const SubjectImage& image, const std::string& part)
{
    vanto::ScopeProfiler scope("OpponentsSceneObject::rand_part_set_index");
    // Capped at the largest int, so the conversion cannot turn a huge count negative.
    int count = static_cast<int>(std::min<std::uint32_t>(image.part_set_count(part), 0x7FFFFFFF));
    // Leaves out the last pillow: of 5 variants only 0 to 3 can be drawn, and a single pillow
    // brings the count to 0 and the result to -1.
    if (part == pillow)
        --count;
    if (count <= 0)
        return -1;
    std::vector<int> candidates;
    const UsedIndices* used = nullptr;
    if (const auto set = used_part_sets_.find(image.set_name()); set != used_part_sets_.end()) {
        if (const auto parts = set->second.find(part); parts != set->second.end())
            used = &parts->second;
    }
    // Collects the free variants: with a count of 4 and 0 and 2 used, the candidates are 1 and 3.
    for (int i = 0; i < count; ++i) {
        if (!used || !std::binary_search(used->begin(), used->end(), i))
            candidates.push_back(i);
    }
    // Once the variants run out, repeats are allowed, so a new character still gets the part.
    if (candidates.empty())
        return Kivo::Rand() % count;
    return candidates[static_cast<std::size_t>(Kivo::Rand()) % candidates.size()];
}

std::u16string CharacterTable::pick_name(const CharacterRecord& record)
{
    const auto table = name_tables_.find(record.part_set);
    // An unknown set or a used-up list gives this fixed text, which several characters may then
    // share.
    if (table == name_tables_.end() || table->second.empty())
        return u"subject_name";
    std::vector<std::u16string>& names = table->second;
    const std::size_t position = static_cast<std::size_t>(Kivo::Rand()) % names.size();
    // The name is moved out before its slot is erased. As write saves the shortened list, the name
    // is not offered again after loading either.
    std::u16string name = std::move(names[position]);
    names.erase(names.begin() + static_cast<std::ptrdiff_t>(position));
    return name;
}

void CharacterTable::write(vanto::io::OStream& stream) const
{
    stream << std::uint32_t{1};
    stream << static_cast<std::uint32_t>(used_part_sets_.size());
    for (const auto& [set, parts] : used_part_sets_) {
        stream << set << static_cast<std::uint32_t>(parts.size());
        for (const auto& [part, indices] : parts) {
            stream << part << static_cast<std::uint32_t>(indices.size());
            for (const int index : indices)
                stream << static_cast<std::int32_t>(index);
        }
    }
    stream << static_cast<std::uint32_t>(records_.size());
    for (const auto& [key, record] : records_) {
        // Each record carries its own version beside the table's; read uses it to decide whether a
        // display name follows the image.
        stream << key << std::uint32_t{1} << record.part_set;
        record.image.write(stream);
        stream.write_wstring(record.display_name);
    }
    stream << static_cast<std::uint32_t>(name_tables_.size());
    for (const auto& [set, names] : name_tables_) {
        stream << set << static_cast<std::uint32_t>(names.size());
        for (const std::u16string& name : names)
            stream.write_wstring(name);
    }
}

void CharacterTable::read(vanto::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream >> version;

    used_part_sets_.clear();
    std::uint32_t set_count = 0;
    if (stream.read_count(set_count, false, used_set_bytes)) {
        // Limits only the memory set aside in advance; a save with more than 16 sets still loads,
        // and the map grows as needed.
        used_part_sets_.reserve(std::min<std::uint32_t>(set_count, 16));
        for (std::uint32_t i = 0; i < set_count && stream.good(); ++i) {
            // Each name is read where its entry goes, at the end (saves
            // list them in order), and the entry is kept whatever follows.
            stream >> used_part_sets_.push_back_unsettled().first;
            auto& parts = used_part_sets_.settle_back().first->second;
            parts.clear();
            std::uint32_t part_count = 0;
            if (!stream.read_count(part_count, false, used_part_bytes))
                continue;
            parts.reserve(std::min<std::uint32_t>(part_count, 64));
            for (std::uint32_t j = 0; j < part_count && stream.good(); ++j) {
                stream >> parts.push_back_unsettled().first;
                auto& indices = parts.settle_back().first->second;
                indices.clear();
                std::uint32_t index_count = 0;
                if (!stream.read_count(index_count, false, index_bytes))
                    continue;
                indices.reserve(std::min<std::uint32_t>(index_count, 64));
                for (std::uint32_t k = 0; k < index_count && stream.good(); ++k) {
                    std::int32_t index = 0;
                    stream >> index;
                    // Tested after the read, so an index the stream fails on does not enter the
                    // list as a false 0.
                    if (stream.good())
                        insert_index(indices, index);
                }
            }
        }
    }

    records_.clear();
    std::uint32_t record_count = 0;
    if (stream.read_count(record_count, false, record_bytes)) {
        for (std::uint32_t i = 0; i < record_count && stream.good(); ++i) {
            std::string key;
            std::uint32_t record_version = 0;
            stream >> key >> record_version;
            CharacterRecord& record = entry_for(records_, std::move(key));
            // A key repeated in the stream returns the entry filled before, so the old subject
            // data and name must go first. Since a version 0 record brings no name, a leftover one
            // would otherwise stay.
            record.image.release();
            record.display_name.clear();
            stream >> record.part_set;
            std::uint32_t image_version = 0;
            stream >> image_version;
            // Fills the choices directly, without subject data; init_image needs the scene's
            // loader and does that part on activation.
            read_subject_parts(stream, record.image.choices());
            if (record_version >= 1)
                stream.read_wstring(record.display_name);
        }
    }

    // A version-0 table has no name lists: it keeps none, and activation
    // reads them from the language's files.
    name_tables_.clear();
    if (version < 1)
        return;
    std::uint32_t table_count = 0;
    if (!stream.read_count(table_count, false, name_table_bytes))
        return;
    name_tables_.reserve(std::min<std::uint32_t>(table_count, 16));
    for (std::uint32_t i = 0; i < table_count && stream.good(); ++i) {
        // Each set's name is read where its entry goes, at the end (saves
        // list them in order), and the entry is kept whatever follows.
        stream >> name_tables_.push_back_unsettled().first;
        std::vector<std::u16string>& names = name_tables_.settle_back().first->second;
        names.clear();
        std::uint32_t name_count = 0;
        if (!stream.read_count(name_count, true, name_bytes))
            continue;
        names.reserve(std::min<std::uint32_t>(name_count, 4096));
        // Each name is read where the list keeps it; one the stream fails
        // in is dropped.
        for (std::uint32_t k = 0; k < name_count && stream.good(); ++k) {
            stream.read_wstring(names.emplace_back());
            if (!stream.good())
                names.pop_back();
        }
    }
}

} // namespace vanto::quobel_game::vor_lane
