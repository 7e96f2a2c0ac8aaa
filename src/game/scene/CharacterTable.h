#pragma once

// The generated characters of a game: per character key its part set, its
// picture (parts and colours drawn at random, distinct from earlier
// characters of the same set while variants remain) and a display name drawn
// without repetition from the language's name list.  Everything but the
// preset part sets is saved with the scene.

#include "game/subject/SubjectImage.h"
#include "vanto/util/InlineVector.h"
#include "vanto/util/SortedVectorMap.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vanto::io {
class IStream;
class OStream;
} // namespace vanto::io

namespace vanto::quobel_game::logic {
class BaseScene;
}

namespace vanto::quobel_game::vor_lane {

struct CharacterRecord {
    // Made member by member (a record made in a table's entry is not first
    // cleared as a whole).
    CharacterRecord() {}

    std::string part_set;
    SubjectImage image;
    std::u16string display_name;
};

class CharacterTable {
public:
    // The variants of one part given, ascending: a few, held inline.
    using UsedIndices = vanto::InlineVector<int, 4>;
    // Per character set and part, the variants given.
    using UsedPartSets = vanto::SortedVectorMap<std::string, vanto::SortedVectorMap<std::string, UsedIndices>>;
    // Per character set, the display names not yet given.
    using NameTables = vanto::SortedVectorMap<std::string, std::vector<std::u16string>>;

    CharacterTable();
    ~CharacterTable();
    CharacterTable(const CharacterTable&) = delete;
    CharacterTable& operator=(const CharacterTable&) = delete;

    // Keeps the scene, gives every record its subject data back and, when
    // no name lists are held, reads them from the language's XML folder.
    void activate(std::weak_ptr<logic::BaseScene> scene);
    // Releases every record's subject data and drops the scene.
    void deactivate();
    // The loader the pictures draw through when no scene in a session gives
    // one (the menu's default high scores); set before `activate`.
    void set_image_loader(std::shared_ptr<BaseImageLoader> loader) { loader_ = std::move(loader); }

    // The key's picture, made on first use.
    SubjectImage& get_character(const std::string& key);
    std::u16string get_character_name(const std::string& key);
    // A variant of the part not yet given in the image's set, or any variant
    // when all are used; -1 when the part has none.  The last pillow is
    // never chosen.
    int rand_part_set_index(const SubjectImage& image, const std::string& part);

    // Preset part sets by character key ("boy_set" or "girl_set"), filled by
    // the opponents; not saved.
    std::map<std::string, std::string>& part_sets() { return part_sets_; }

    const UsedPartSets& used_part_sets() const { return used_part_sets_; }
    // Marks the variant of the part as used in the character set.
    void insert_used_part_set(const std::string& set_name, const std::string& part, int index);
    const std::map<std::string, CharacterRecord>& records() const { return records_; }
    NameTables& name_tables() { return name_tables_; }

    // u32 1, the used variants, the records, the name lists.
    void write(vanto::io::OStream& stream) const;
    // Versions 0 and 1 (version 0 has no name lists).  Every count is
    // checked against the bytes left before anything is made for it.
    void read(vanto::io::IStream& stream);

private:
    void init_image(CharacterRecord& record);
    void choose_part(SubjectImage& image, const std::string& part);
    std::u16string pick_name(const CharacterRecord& record);
    void load_name_tables();

    std::weak_ptr<logic::BaseScene> scene_;
    std::shared_ptr<BaseImageLoader> loader_;
    UsedPartSets used_part_sets_;
    std::map<std::string, std::string> part_sets_;
    std::map<std::string, CharacterRecord> records_;
    NameTables name_tables_;
};

} // namespace vanto::quobel_game::vor_lane
