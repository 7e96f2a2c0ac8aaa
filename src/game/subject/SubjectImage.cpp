#include "game/subject/SubjectImage.h"

#include "game/subject/PartColorBytes.h"
#include "game_framework/render/ImageRenderable.h"
#include "game_framework/render/RenderLayer.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/io/TextFill.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <string_view>
#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

// Links lead to links at most this deep; a loop ends here.
constexpr int max_link_depth = 16;
constexpr std::uint32_t max_preset = 4;
// Name length, version, index and colour count.
constexpr std::uint32_t part_entry_bytes = 16;
// A picture larger than this (subject data placing a layer far away) is
// not drawn.
constexpr long long max_picture_pixels = 16LL * 1024 * 1024;

std::mutex provider_lock;
std::shared_ptr<SubjectDataProvider> provider;

} // namespace

void set_subject_data_provider(std::shared_ptr<SubjectDataProvider> new_provider)
{
    std::lock_guard lock(provider_lock);
    provider = std::move(new_provider);
}

std::shared_ptr<SubjectDataProvider> subject_data_provider()
{
    std::lock_guard lock(provider_lock);
    return provider;
}

SubjectImage::~SubjectImage()
{
    release();
}

SubjectImage::SubjectImage(const SubjectImage& other)
    : preview_(other.preview_), choices_(other.choices_), saved_choices_(other.saved_choices_)
{
    if (other.created_)
        create(other.set_name_, other.subject_, other.folder_, nullptr);
}

SubjectImage& SubjectImage::operator=(const SubjectImage& other)
{
    if (this == &other)
        return *this;
    release();
    preview_ = other.preview_;
    choices_ = other.choices_;
    saved_choices_ = other.saved_choices_;
    if (other.created_)
        create(other.set_name_, other.subject_, other.folder_, nullptr);
    return *this;
}

bool SubjectImage::create(const std::string& set_name, const std::string& subject, const std::string& folder,
                          const std::shared_ptr<BaseImageLoader>& loader)
{
    vanto::ScopeProfiler scope("SubjectImage::create");
    release();
    const std::shared_ptr<SubjectDataProvider> source = subject_data_provider();
    if (!source)
        return false;
    std::shared_ptr<SubjectData> data = source->create(folder, subject, set_name, loader);
    if (!data)
        return false;
    data_ = std::move(data);
    created_ = true;
    folder_ = folder;
    subject_ = subject;
    set_name_ = set_name;
    return true;
}

void SubjectImage::release()
{
    if (!created_)
        return;
    // The data goes before the provider hears of it, so that a last release
    // finds no other holder of what the data refers to.
    data_.reset();
    if (const std::shared_ptr<SubjectDataProvider> source = subject_data_provider())
        source->release(folder_, subject_, set_name_);
    folder_.clear();
    subject_.clear();
    set_name_.clear();
    cached_image_.reset();
    created_ = false;
}

std::string SubjectImage::resolve(const std::string& part) const
{
    std::string name = part;
    if (!data_)
        return name;
    for (int depth = 0; depth < max_link_depth; ++depth) {
        const std::vector<std::string> members = data_->link_members(name);
        if (members.empty())
            break;
        name = members.front();
    }
    return name;
}

void SubjectImage::remember(const std::string& part)
{
    if (!preview_ || saved_choices_.count(part) != 0)
        return;
    PartChoice saved;
    saved.set_index = get_part_set(part);
    get_part_colors(part, saved.colors);
    saved_choices_.emplace(part, std::move(saved));
}

void SubjectImage::set_part_set(const std::string& part, std::uint32_t index)
{
    set_part_set_at(part, index, 0);
}

void SubjectImage::set_part_set_at(const std::string& part, std::uint32_t index, int depth)
{
    if (part.empty())
        return;
    cached_image_.reset();
    if (data_ && depth < max_link_depth) {
        const std::vector<std::string> members = data_->link_members(part);
        if (!members.empty()) {
            for (const std::string& member : members)
                set_part_set_at(member, index, depth + 1);
            return;
        }
    }
    remember(part);
    const std::uint32_t count = data_ ? data_->variant_count(part) : 0;
    // A part the subject data lacks gets no choice at all, so no entry
    // without an index is ever written.
    if (count == 0)
        return;
    if (index < count) {
        PartChoice& choice = choices_[part];
        choice.set_index = static_cast<std::int32_t>(index);
        choice.colors = data_->default_colors(part, index, 0);
    } else {
        choices_.erase(part);
    }
}

void SubjectImage::set_part_colors(const std::string& part, const PartColors& colors)
{
    set_part_colors_at(part, colors, 0);
}

void SubjectImage::set_part_colors_at(const std::string& part, const PartColors& colors, int depth)
{
    if (part.empty())
        return;
    if (data_ && depth < max_link_depth) {
        const std::vector<std::string> members = data_->link_members(part);
        if (!members.empty()) {
            for (const std::string& member : members)
                set_part_colors_at(member, colors, depth + 1);
            return;
        }
    }
    remember(part);
    const auto found = choices_.find(part);
    if (found == choices_.end())
        return;
    const std::size_t kept = found->second.colors.size();
    found->second.colors.assign(colors.begin(), colors.begin() + static_cast<std::ptrdiff_t>(std::min(kept, colors.size())));
    cached_image_.reset();
}

std::int32_t SubjectImage::get_part_set(const std::string& part) const
{
    const auto found = choices_.find(resolve(part));
    return found == choices_.end() ? -1 : found->second.set_index;
}

bool SubjectImage::get_part_colors(const std::string& part, PartColors& out) const
{
    const auto found = choices_.find(resolve(part));
    if (found == choices_.end())
        return false;
    out = found->second.colors;
    return true;
}

std::uint32_t SubjectImage::part_set_count(const std::string& part) const
{
    return data_ ? data_->variant_count(resolve(part)) : 0;
}

bool SubjectImage::is_valid_part_set(const std::string& part, std::uint32_t index) const
{
    return index < part_set_count(part);
}

PartColors SubjectImage::get_default_colors(const std::string& part, std::uint32_t index,
                                            std::uint32_t preset) const
{
    if (!data_ || preset >= max_preset)
        return {};
    const std::string name = resolve(part);
    if (index >= data_->variant_count(name))
        return {};
    return data_->default_colors(name, index, preset);
}

void SubjectImage::set_default_colors(const std::string& part, std::uint32_t index, std::uint32_t preset,
                                      const PartColors& colors)
{
    set_default_colors_at(part, index, preset, colors, 0);
}

void SubjectImage::set_default_colors_at(const std::string& part, std::uint32_t index, std::uint32_t preset,
                                         const PartColors& colors, int depth)
{
    if (!data_ || preset >= max_preset)
        return;
    if (depth < max_link_depth) {
        const std::vector<std::string> members = data_->link_members(part);
        if (!members.empty()) {
            for (const std::string& member : members)
                set_default_colors_at(member, index, preset, colors, depth + 1);
            return;
        }
    }
    if (index < data_->variant_count(part))
        data_->set_default_colors(part, index, preset, colors);
}

void SubjectImage::restore_parts()
{
    preview_ = false;
    const PartChoices saved = std::exchange(saved_choices_, {});
    for (const auto& [name, choice] : saved) {
        set_part_set(name, static_cast<std::uint32_t>(choice.set_index));
        set_part_colors(name, choice.colors);
    }
}

void SubjectImage::restore_part(const std::string& part)
{
    restore_part_at(part, 0);
}

void SubjectImage::restore_part_at(const std::string& part, int depth)
{
    if (data_ && depth < max_link_depth) {
        const std::vector<std::string> members = data_->link_members(part);
        if (!members.empty()) {
            for (const std::string& member : members)
                restore_part_at(member, depth + 1);
            return;
        }
    }
    const auto found = saved_choices_.find(part);
    if (found == saved_choices_.end())
        return;
    const PartChoice choice = found->second;
    set_part_set(part, static_cast<std::uint32_t>(choice.set_index));
    set_part_colors(part, choice.colors);
    saved_choices_.erase(part);
}

std::int32_t SubjectImage::saved_part_set(const std::string& part) const
{
    const auto found = saved_choices_.find(part);
    return found == saved_choices_.end() ? -1 : found->second.set_index;
}

void SubjectImage::changed_parts(std::vector<std::string>& out) const
{
    out.clear();
    out.reserve(saved_choices_.size());
    for (const auto& entry : saved_choices_)
        out.push_back(entry.first);
}

std::shared_ptr<Kivo::Image> SubjectImage::create_image()
{
    vanto::ScopeProfiler scope("SubjectImage::create_image");
    if (!cached_image_ && data_)
        cached_image_ = render_parts(data_->part_names(), false);
    return cached_image_;
}

std::shared_ptr<Kivo::Image> SubjectImage::render_parts(const std::vector<std::string>& parts, bool crop) const
{
    if (!data_)
        return nullptr;
    long long left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    std::vector<std::shared_ptr<ImageRenderable>> drawables;
    const auto add = [&](const SubjectLayer& layer, const Kivo::Color& color) {
        auto drawable = std::make_shared<ImageRenderable>(layer.image, layer.deep_level);
        drawable->set_position({layer.x, layer.y});
        drawable->set_color(color);
        left = std::min<long long>(left, layer.x);
        top = std::min<long long>(top, layer.y);
        right = std::max<long long>(right, static_cast<long long>(layer.x) + layer.image->GetWidth());
        bottom = std::max<long long>(bottom, static_cast<long long>(layer.y) + layer.image->GetHeight());
        drawables.push_back(std::move(drawable));
    };
    const Kivo::Color white(255, 255, 255, 255);
    for (const std::string& name : parts) {
        const auto choice = choices_.find(name);
        if (choice == choices_.end())
            continue;
        const auto index = static_cast<std::uint32_t>(choice->second.set_index);
        if (index >= data_->variant_count(name))
            continue;
        const SubjectVariant* variant = data_->variant(name, index);
        if (!variant)
            continue; // an empty variant slot draws nothing
        if (variant->main.image)
            add(variant->main, white);
        const PartColors& colors = choice->second.colors;
        // A layer the choice has no colour for (a short list, as a save or
        // a colour list of another part may give) takes its first preset,
        // as a new choice of the variant would.
        const PartColors presets =
            colors.size() < variant->fill_whites.size() ? data_->default_colors(name, index, 0) : PartColors();
        for (std::size_t k = 0; k < variant->fill_whites.size(); ++k) {
            const SubjectLayer& mask = variant->fill_whites[k];
            if (!mask.image)
                continue;
            if (k < colors.size())
                add(mask, color_to_rgb(colors[k], true, true));
            else
                add(mask, k < presets.size() ? color_to_rgb(presets[k], true, true) : white);
        }
    }
    if (drawables.empty())
        return nullptr;
    const long long width = crop ? right - left : right;
    const long long height = crop ? bottom - top : bottom;
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX || width * height > max_picture_pixels)
        return nullptr;
    RenderLayer layer;
    for (const std::shared_ptr<ImageRenderable>& drawable : drawables) {
        if (crop)
            drawable->set_position({static_cast<int>(drawable->x() - left), static_cast<int>(drawable->y() - top)});
        layer.add(drawable, 0); // the draw order within the one level is the deep level
    }
    layer.update(0.0f);
    auto picture = std::make_shared<Kivo::MemoryImage>();
    picture->Create(static_cast<int>(width), static_cast<int>(height));
    picture->Clear();
    {
        Kivo::Graphics g(picture.get());
        layer.draw(g);
    }
    return picture;
}

void SubjectImage::write(vanto::io::OStream& stream) const
{
    stream << std::uint32_t{0};
    if (!preview_) {
        write_subject_parts(stream, choices_);
        return;
    }
    PartChoices written = choices_;
    for (auto& [name, choice] : written) {
        const auto saved = saved_choices_.find(name);
        if (saved != saved_choices_.end())
            choice = saved->second;
    }
    write_subject_parts(stream, written);
}

void write_part_choice(vanto::io::OStream& stream, const PartChoice& choice)
{
    stream << std::uint32_t{0} << static_cast<std::uint32_t>(choice.set_index);
    write_part_colors(stream, choice.colors);
}

void write_subject_parts(vanto::io::OStream& stream, const PartChoices& choices)
{
    stream << static_cast<std::uint32_t>(choices.size());
    for (const auto& [name, choice] : choices) {
        stream << name;
        write_part_choice(stream, choice);
    }
}

namespace {

// The version and index words after a part's name; false when the stream
// fails.
bool read_choice_words(vanto::io::IStream& stream, std::uint32_t& index)
{
    if (const char* words = stream.take_view(8)) {
        index = vanto::io::le_u32(words + 4);
        return true;
    }
    std::uint32_t version = 0;
    stream >> version >> index;
    return stream.good();
}

// One part whose bytes the buffer holds whole: its name, its index word
// and its colours, as they lie in the buffer.
struct PartView {
    std::string_view name;
    std::uint32_t index = 0;
    std::uint32_t colour_count = 0;
    const char* colours = nullptr;
    std::size_t size = 0;
};

// The next part seen in the buffer, nothing taken; false when the buffer
// does not hold all of it (or its name's length is the empty string's
// escape, or its colour list is longer than a view takes), and it is read
// value by value instead.
bool view_part(const vanto::io::StreamBufEx& buffer, PartView& part)
{
    // The buffer is asked once: every length after is checked against
    // what it holds.
    const char* at = buffer.peek_view(4);
    if (at == nullptr)
        return false;
    const std::size_t held = buffer.buffered();
    const std::uint32_t length = vanto::io::le_u32(at);
    // The name, the version and index words and the colour count.
    const std::size_t head = 4 + std::size_t{length} + 12;
    if (length == 0xFFFFFFFFu || head > held)
        return false;
    const std::uint32_t colours = vanto::io::le_u32(at + head - 4);
    if (colours > max_viewed_part_colors)
        return false;
    const std::size_t size = head + std::size_t{colours} * part_color_bytes;
    if (size > held)
        return false;
    part.name = std::string_view(at + 4, length);
    part.index = vanto::io::le_u32(at + 4 + length + 4);
    part.colour_count = colours;
    part.colours = at + head;
    part.size = size;
    return true;
}

} // namespace

void read_subject_parts(vanto::io::IStream& stream, PartChoices& choices)
{
    choices.clear();
    std::uint32_t count = 0;
    if (!stream.read_count(count, false, part_entry_bytes))
        return;
    choices.reserve(std::min<std::uint32_t>(count, 64));
    for (std::uint32_t i = 0; i < count; ++i) {
        // The usual part: all its bytes in the buffer, read from one view
        // instead of value by value.
        if (vanto::io::StreamBufEx* buffer = stream.clean_buffer()) {
            PartView part;
            if (view_part(*buffer, part)) {
                // Written in order: the part is made where it goes, at the
                // end, its name written straight into its key.
                // A short name is moved in one piece with the part's bytes
                // after it, and the colours are assigned as they lie.
                auto& [name, choice] = choices.push_back_unsettled();
                if (part.name.size() <= vanto::io::text_fill::short_fill_units<std::string> &&
                    part.size >= 4 + vanto::io::text_fill::short_room_bytes)
                    vanto::io::text_fill::fill_short_in_place(name, part.name.data(), part.name.size());
                else
                    vanto::io::text_fill::fill_in_place(name, part.name.data(), part.name.size());
                choice.set_index = static_cast<std::int32_t>(part.index);
                assign_part_colors_at(part.colours, part.colour_count, choice.colors);
                choices.settle_back();
                buffer->take_seen(part.size);
                continue;
            }
        }
        std::string name;
        stream >> name;
        std::uint32_t index = 0;
        if (!stream.good() || !read_choice_words(stream, index))
            return;
        // Written in order, so a new name goes in at the end at once and is
        // read in place; it goes again when its colours fail.
        const auto [at, added] = choices.try_emplace(std::move(name));
        if (added) {
            read_part_colors(stream, at->second.colors);
            if (!stream.good()) {
                choices.erase(at);
                return;
            }
            at->second.set_index = static_cast<std::int32_t>(index);
            continue;
        }
        PartChoice choice;
        read_part_colors(stream, choice.colors);
        if (!stream.good())
            return;
        choice.set_index = static_cast<std::int32_t>(index);
        at->second = choice;
    }
}

} // namespace vanto::quobel_game::vor_lane
