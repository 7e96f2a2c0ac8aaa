// The artists' exports of a character picture: every part and variant as
// layers of one PSD file, and one PNG picture per variant of each link or
// lone part.

#include "game/subject/SubjectImage.h"

#include "game_framework/render/ImageRenderable.h"
#include "game_framework/render/ImageUtils.h"
#include "game_framework/render/RenderLayer.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "quobel/psd/PsdExport.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"
#include "vanto/util/Paths.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel_game::vor_lane {

namespace {

// The version 1 file format holds no wider or higher canvas.
constexpr long long max_psd_side = 30000;
// A picture larger than this (a layer placed far away) is not drawn.
constexpr long long max_png_pixels = 16LL * 1024 * 1024;

// The layer's pixels as a memory image the PSD writer can read; the image
// itself when it is one already.
std::shared_ptr<Kivo::MemoryImage> memory_image_of(const std::shared_ptr<Kivo::Image>& image)
{
    if (!image)
        return nullptr;
    if (auto memory = std::dynamic_pointer_cast<Kivo::MemoryImage>(image))
        return memory;
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    if (w <= 0 || h <= 0)
        return nullptr;
    auto copy = std::make_shared<Kivo::MemoryImage>();
    copy->Create(w, h);
    Kivo::Image::Lock lock(image.get(), Kivo::Rect(0, 0, w, h), Kivo::Image::Lock::ReadOnly);
    if (lock.pixels) {
        std::uint32_t* bits = copy->GetBits();
        // Rows are copied one at a time because the locked image steps by its pitch in bytes,
        // which need not equal w * 4, while the copy's rows are exactly w pixels apart.
        for (int y = 0; y < h; ++y)
            std::memcpy(bits + static_cast<std::ptrdiff_t>(y) * w,
                        reinterpret_cast<const std::uint8_t*>(lock.pixels) + static_cast<std::ptrdiff_t>(y) * lock.pitch,
                        static_cast<std::size_t>(w) * 4);
        copy->BitsChanged();
    }
    return copy;
}

// What the PSD export needs of a part: the variant count bounds the loop over its slots, and the
// sort key is the deep level of the first variant's main layer.
struct PartRecord {
    std::string name;
    std::uint32_t variants = 0;
    int sort_key = 0;
};

} // namespace

// Builds a tree of root, part and variant groups with the layers inside. The canvas size grows as
// the layers are made, so it is final only after the last part, and the size check and the write
// have to come after the loops.
void SubjectImage::export_psd(const std::string& path) const
{
    if (!data_)
        return;
    const SubjectData& data = *data_;

    std::vector<PartRecord> records;
    for (const std::string& name : data.part_names()) {
        PartRecord record{name, data.variant_count(name), 0};
        // A missing first variant, or one without main layer, sorts at 0.
        if (const SubjectVariant* first = record.variants > 0 ? data.variant(name, 0) : nullptr)
            record.sort_key = first->main.deep_level;
        records.push_back(std::move(record));
    }
    // The sort is stable, so parts of equal deep level keep the order of part_names(): keys 5, 0,
    // 5 become 0, 5, 5 with the two fives in their old order.
    std::stable_sort(records.begin(), records.end(),
                     [](const PartRecord& a, const PartRecord& b) { return a.sort_key < b.sort_key; });

    // The canvas starts at (0, 0), so these are the furthest right and bottom edges. A layer 50
    // wide at x 100 asks for a width of 150; at x -20 it asks for 30. The sums are made in long
    // long so that a far position cannot overflow an int.
    long long width = 0, height = 0;
    const auto make_layer = [&](const std::string& name, const SubjectLayer* layer, bool visible) {
        auto psd = std::make_shared<quobel::PSDLayer>();
        psd->set_name(name);
        psd->set_visible(visible);
        if (layer == nullptr)
            return psd; // no main layer: an empty "contour" at (0, 0)
        psd->set_position({layer->x, layer->y});
        // A layer without usable pixels keeps its name, position and visibility but does not widen
        // the canvas.
        if (std::shared_ptr<Kivo::MemoryImage> image = memory_image_of(layer->image)) {
            psd->set_image(image);
            width = std::max(width, static_cast<long long>(layer->x) + image->GetWidth());
            height = std::max(height, static_cast<long long>(layer->y) + image->GetHeight());
        }
        return psd;
    };

    auto root = std::make_shared<quobel::PSDLayersGroup>(set_name_);
    for (const PartRecord& record : records) {
        auto part = std::make_shared<quobel::PSDLayersGroup>(record.name);
        // Compared below as a signed number, so a value that is no index of the part, such as -1,
        // leaves all its layers hidden.
        const std::int32_t chosen = get_part_set(record.name);
        // Runs from the last variant to the first: 3 variants give v = 2, 1, 0. The test comes
        // before the decrement, so a part with no variants ends at once instead of wrapping the
        // unsigned index.
        for (std::uint32_t v = record.variants; v-- > 0;) {
            const SubjectVariant* variant = data.variant(record.name, v);
            if (variant == nullptr)
                continue; // an empty slot has no layers to write
            const bool visible = static_cast<std::int32_t>(v) == chosen;
            // Group names count from 1 and follow the slot, not the number of groups written: with
            // slot 1 empty, the groups are "3" and "1".
            auto group = std::make_shared<quobel::PSDLayersGroup>(std::to_string(v + 1));
            // The masks go in from last to first, then the contour: three masks give fill_white_3,
            // fill_white_2, fill_white, contour.
            for (std::size_t t = variant->fill_whites.size(); t-- > 0;)
                group->add_layer(make_layer(t == 0 ? std::string("fill_white") : "fill_white_" + std::to_string(t + 1),
                                            &variant->fill_whites[t], visible));
            group->add_layer(make_layer("contour", variant->main.image ? &variant->main : nullptr, visible));
            part->add_layer(group);
        }
        root->add_layer(part);
    }

    // Tested before the folder and the file are made, so a refused export leaves nothing behind. A
    // side of exactly 30000 still passes.
    if (width > max_psd_side || height > max_psd_side) {
        vanto::warning_log().line() << "character export: the layers of " << set_name_ << " span " << width << " x "
                                    << height << " pixels, more than a PSD file holds; " << path
                                    << " was not written";
        return;
    }
    vanto::create_directories(path);
    quobel::export_psd(static_cast<int>(width), static_cast<int>(height), {root}, path);
}

// First works out which names get pictures and how many, then, for each variant, gathers the
// drawables and their bounding box, moves them to the box's corner and draws them on a picture of
// that size. A variant that cannot be drawn is skipped and the rest go on.
void SubjectImage::export_png(const std::string& folder) const
{
    if (!data_)
        return;
    const SubjectData& data = *data_;

    std::map<std::string, std::vector<std::string>> links;
    for (const std::string& link : data.link_names())
        links[link] = data.link_members(link);
    // Pictures to try for each link or lone part. A link gets an entry once one of its members is
    // found among the parts, so a link without such a member is not exported.
    std::map<std::string, std::uint32_t> counts;
    for (const std::string& part : data.part_names()) {
        const std::uint32_t variants = data.variant_count(part);
        bool linked = false;
        for (const auto& [link, members] : links) {
            if (std::find(members.begin(), members.end(), part) == members.end())
                continue;
            // The search goes on after a match, so a part listed in two links counts for both. The
            // longest member sets a link's count: members with 2 and 4 variants give 4 rounds.
            linked = true;
            counts[link] = std::max(counts[link], variants);
        }
        if (!linked)
            counts[part] = std::max(counts[part], variants);
    }

    const Kivo::Color white(255, 255, 255, 255);
    for (const auto& [name, count] : counts) {
        const auto link = links.find(name);
        const std::vector<std::string> members =
            link != links.end() ? link->second : std::vector<std::string>{name};
        for (std::uint32_t i = 0; i < count; ++i) {
            // The edges start inside out, so the first layer sets all four. They mean nothing
            // until then, which is why the test for no drawables stands before the subtraction.
            long long left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
            std::vector<std::shared_ptr<ImageRenderable>> drawables;
            // Reads the size of layer.image without a test, so a caller must check the image
            // first, as both calls below do.
            const auto add = [&](const SubjectLayer& layer, const Kivo::Color& color) {
                auto drawable = std::make_shared<ImageRenderable>(layer.image, layer.deep_level);
                drawable->set_position({layer.x, layer.y});
                if (color != white)
                    drawable->set_color(color);
                left = std::min<long long>(left, layer.x);
                top = std::min<long long>(top, layer.y);
                right = std::max<long long>(right, static_cast<long long>(layer.x) + layer.image->GetWidth());
                bottom = std::max<long long>(bottom, static_cast<long long>(layer.y) + layer.image->GetHeight());
                drawables.push_back(std::move(drawable));
            };
            for (const std::string& member : members) {
                const std::uint32_t variants = data.variant_count(member);
                if (variants == 0)
                    continue; // not a part of the subject
                // The order of the members matters here. With 4 and 2 variants in that order,
                // round i = 2 draws the first member alone; in the opposite order it stops before
                // drawing anything and no file is written.
                if (variants <= i)
                    break; // a shorter member ends this variant's list
                const SubjectVariant* variant = data.variant(member, i);
                if (variant == nullptr)
                    continue; // an empty slot draws nothing
                const PartColors presets = data.default_colors(member, i, 0);
                for (std::size_t t = 0; t < variant->fill_whites.size(); ++t) {
                    const SubjectLayer& mask = variant->fill_whites[t];
                    // Colours are matched to masks by index, and masks past the end of the presets
                    // stay white: with 3 masks and 2 presets the third is white.
                    if (mask.image)
                        add(mask, t < presets.size() ? color_to_rgb(presets[t], true, true) : white);
                }
                if (variant->main.image)
                    add(variant->main, white);
            }
            if (drawables.empty())
                continue;
            const long long w = right - left;
            const long long h = bottom - top;
            // The limit itself is allowed: 4096 x 4096 is exactly max_png_pixels and is drawn.
            if (w <= 0 || h <= 0 || w * h > max_png_pixels) {
                vanto::warning_log().line() << "character export: variant " << (i + 1) << " of " << name
                                            << " spans " << w << " x " << h << " pixels and is not drawn";
                continue;
            }
            RenderLayer layer;
            for (const std::shared_ptr<ImageRenderable>& drawable : drawables) {
                // Moves the box's corner to (0, 0): with left = -20, a layer at x -20 lands at 0
                // and one at x 30 lands at 50.
                drawable->set_position(
                    {static_cast<int>(drawable->x() - left), static_cast<int>(drawable->y() - top)});
                layer.add(drawable, 0); // the draw order within the one level is the deep level
            }
            layer.update(0.0f);
            Kivo::MemoryImage picture;
            picture.Create(static_cast<int>(w), static_cast<int>(h));
            picture.Clear();
            {
                // The inner scope ends the Graphics before the picture is handed to save_png.
                Kivo::Graphics g(&picture);
                layer.draw(g);
            }
            // Numbers count from 1 by variant index, so a skipped variant leaves a gap in the file
            // names.
            save_png(folder + "/" + set_name_ + "/" + name + "_" + std::to_string(i + 1) + ".png", picture);
        }
    }
}

} // namespace vanto::quobel_game::vor_lane
