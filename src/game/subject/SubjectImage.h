#pragma once

// One layered character picture: the subject data it draws from (folder,
// subject, set name), the chosen variant of each part and the colour of each
// of that variant's fill-white layers.  The choices survive release and a new
// create, so a look read from a saved game is applied to whatever subject
// data the image is created on afterwards.
//
// The subject data is reached through a process-wide provider; until one is
// installed every create fails and the image works on empty subject data.

#include "game/subject/PartColor.h"
#include "vanto/util/SortedVectorMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::io {
class IStream;
class OStream;
} // namespace vanto::io

namespace vanto::quobel_game {
class BaseImageLoader;
}

namespace vanto::quobel_game::vor_lane {

// One image layer of a part variant, in subject coordinates.
struct SubjectLayer {
    std::shared_ptr<Kivo::Image> image;
    int x = 0;
    int y = 0;
    int deep_level = 0; // lower levels are drawn first
};

// The layers of one part variant: the main layer (its image may be empty)
// and the fill-white layers, one per colour channel, in channel order.
struct SubjectVariant {
    SubjectLayer main;
    std::vector<SubjectLayer> fill_whites;
};

// What the choices and the drawing need to know of one subject's layered
// parts.
class SubjectData {
public:
    virtual ~SubjectData() = default;
    // Every part name, ascending.
    virtual std::vector<std::string> part_names() const { return {}; }
    // The variant's layers; null for an unknown part or variant and for an
    // empty variant slot.
    virtual const SubjectVariant* variant(const std::string&, std::uint32_t) const { return nullptr; }
    // Replaces preset `preset` of the variant's first fill-white layers by
    // the colours (one per layer, as far as the list goes) and keeps them
    // in the subject's property texts.  Shared by every image on the data.
    virtual void set_default_colors(const std::string&, std::uint32_t, std::uint32_t, const PartColors&) {}
    // Number of variants of the part; 0 when the data has no such part.
    virtual std::uint32_t variant_count(const std::string& part) const = 0;
    // Preset `preset` (0 to 3) of each fill-white layer of the variant, in
    // channel order; empty for an unknown part or variant.
    virtual PartColors default_colors(const std::string& part, std::uint32_t variant,
                                      std::uint32_t preset) const = 0;
    // The member parts of a link name, in order; empty for any other name.
    virtual std::vector<std::string> link_members(const std::string& name) const = 0;
    // Every link name, ascending.
    virtual std::vector<std::string> link_names() const { return {}; }
};

// Builds and counts the subject data of (folder, subject, set).
class SubjectDataProvider {
public:
    virtual ~SubjectDataProvider() = default;
    // Null when the data cannot be had; the caller calls release once for
    // every data it got.
    virtual std::shared_ptr<SubjectData> create(const std::string& folder, const std::string& subject,
                                                      const std::string& set_name,
                                                      const std::shared_ptr<BaseImageLoader>& loader) = 0;
    virtual void release(const std::string& folder, const std::string& subject, const std::string& set_name) = 0;
};

// The process-wide provider (none at start); null removes it.
void set_subject_data_provider(std::shared_ptr<SubjectDataProvider> provider);
std::shared_ptr<SubjectDataProvider> subject_data_provider();

struct PartChoice {
    std::int32_t set_index = -1;
    PartColors colors;

    friend bool operator==(const PartChoice&, const PartChoice&) = default;
};

// By part name, in name order.
using PartChoices = vanto::SortedVectorMap<std::string, PartChoice>;

class SubjectImage {
public:
    SubjectImage() = default;
    ~SubjectImage();
    SubjectImage(const SubjectImage& other);
    SubjectImage& operator=(const SubjectImage& other);

    // Releases, then asks the provider for the subject data; the names are
    // kept on success.  The look is not touched.
    bool create(const std::string& set_name, const std::string& subject, const std::string& folder,
                const std::shared_ptr<BaseImageLoader>& loader);
    // Gives the subject data back and drops the picture; the choices stay.
    void release();
    bool created() const { return created_; }

    const std::string& folder() const { return folder_; }
    const std::string& subject() const { return subject_; }
    const std::string& set_name() const { return set_name_; }

    // A link changes every member.  An index at or beyond the part's variant
    // count removes the part's choice; a part the subject data lacks gets no
    // choice.  The new choice takes the first preset of each layer.
    void set_part_set(const std::string& part, std::uint32_t index);
    // A longer list is cut to the colours the choice has; nothing for a part
    // without a choice.
    void set_part_colors(const std::string& part, const PartColors& colors);

    // Queries follow a link to its first member.
    std::int32_t get_part_set(const std::string& part) const;
    bool get_part_colors(const std::string& part, PartColors& out) const;
    std::uint32_t part_set_count(const std::string& part) const;
    bool is_valid_part_set(const std::string& part, std::uint32_t index) const;
    // Preset `preset` of each fill-white layer of the variant; empty for an
    // unknown part, variant or a preset beyond the four of a layer.
    PartColors get_default_colors(const std::string& part, std::uint32_t index, std::uint32_t preset) const;
    // The same into `out`, whose earlier content it replaces.
    void get_default_colors(PartColors& out, const std::string& part, std::uint32_t index,
                            std::uint32_t preset) const
    {
        out = get_default_colors(part, index, preset);
    }
    // Changes presets of the subject data (every image on it), not the
    // look: a link changes every member.  Nothing for a preset beyond four.
    void set_default_colors(const std::string& part, std::uint32_t index, std::uint32_t preset,
                            const PartColors& colors);

    // Preview (try-on): each part changed while it is set remembers its
    // earlier choice once; restore_parts brings them back and ends it.
    bool preview() const { return preview_; }
    void set_preview(bool preview) { preview_ = preview; }
    void restore_parts();
    void restore_part(const std::string& part);
    std::int32_t saved_part_set(const std::string& part) const;
    // The parts with a remembered choice, in name order, into `out`.
    void changed_parts(std::vector<std::string>& out) const;
    // The names the shops use for the same two.
    void apply_parts() { restore_parts(); }
    std::vector<std::string> saved_parts() const
    {
        std::vector<std::string> names;
        changed_parts(names);
        return names;
    }
    void clear_saved_parts() { saved_choices_.clear(); }

    const PartChoices& choices() const { return choices_; }
    PartChoices& choices() { return choices_; }

    // The picture of every part, drawn once and kept until the look
    // changes; null when nothing is drawn.
    std::shared_ptr<Kivo::Image> create_image();
    // A new picture of the listed parts, levels in ascending order and in
    // list order within a level.  Cropped to the drawn box, or else sized
    // to its right and bottom edges so that the subject's origin stays at
    // the top-left corner.  A fill-white layer is multiplied by its
    // channel's colour, white when the choice has too few colours.  Null
    // when nothing is drawn.
    std::shared_ptr<Kivo::Image> render_parts(const std::vector<std::string>& parts, bool crop) const;

    // u32 0, then the parts (in preview, the saved choices of changed parts).
    void write(vanto::io::OStream& stream) const;

    // Design exports for the artists; neither changes the image or its
    // subject data, and neither reports a failure.
    //
    // A layered PSD file at the path (its folders created): a group named
    // after the set, in it a group per part ordered by the level of its
    // first variant's main layer (name order among equals, 0 for a part
    // whose first variant is missing), in each a group per variant, last
    // first, named by its number from 1, holding its fill-white layers
    // ("fill_white", "fill_white_2" ...) last first and then its main layer
    // as "contour".  Only the chosen variant's layers are visible.  An empty
    // variant slot writes no group; a variant without main picture gets an
    // empty "contour" at (0, 0).
    void export_psd(const std::string& path) const;
    // One PNG picture per variant of every link and of every part in no
    // link, at folder/set/name_N.png: the members' variant N drawn
    // together, fill-white layers in their first preset colour, cropped to
    // what is drawn.  Members are drawn in link order up to the first one
    // with fewer variants; a variant that draws nothing writes no file.
    void export_png(const std::string& folder) const;

private:
    std::string resolve(const std::string& part) const;
    void remember(const std::string& part);
    void set_part_set_at(const std::string& part, std::uint32_t index, int depth);
    void set_part_colors_at(const std::string& part, const PartColors& colors, int depth);
    void restore_part_at(const std::string& part, int depth);
    void set_default_colors_at(const std::string& part, std::uint32_t index, std::uint32_t preset,
                               const PartColors& colors, int depth);

    std::string folder_;
    std::string subject_;
    std::string set_name_;
    bool created_ = false;
    bool preview_ = false;
    PartChoices choices_;
    PartChoices saved_choices_;
    std::shared_ptr<SubjectData> data_;
    std::shared_ptr<Kivo::Image> cached_image_;
};

// Items after the version word: u32 count, then per part its name, u32 0,
// u32 index and its colour list.  Empties the map first; a repeated name
// replaces the earlier value; entries read before a failure stay.
void write_subject_parts(vanto::io::OStream& stream, const PartChoices& choices);
void write_part_choice(vanto::io::OStream& stream, const PartChoice& choice);
void read_subject_parts(vanto::io::IStream& stream, PartChoices& choices);

} // namespace vanto::quobel_game::vor_lane
