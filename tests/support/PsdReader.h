/*
 * Turns PSD bytes back into plain structs, so that tests can compare layer fields and pixel planes
 * instead of raw bytes. file_bytes loads a file, read_psd moves a Reader once from front to back
 * over the bytes, and layer_paths derives the group nesting from the flat list of records. Failed
 * checks throw std::runtime_error with a short text naming the failed part.
 */
#pragma once

// A reader of the layered PSD files the exporter writes: it walks every
// section by its stored lengths and throws on anything that does not add
// up.  Layers come bottom first, as stored; a group is a divider record
// (section 3), its contents, then its folder record (section 2).

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace psd_test {

// One layer record with its pixels. The bottom and right edges are exclusive, so equal edges mean
// no pixels, and coordinates may be negative.
struct ReadLayer {
    int top, left, bottom, right;
    int opacity;
    int flags;
    std::string name;
    int section = 0; // 0 none, 2 folder, 3 divider
    std::vector<std::uint8_t> alpha, red, green, blue;
};

// The merged planes hold width * height bytes each and are stored with alpha last, while a layer's
// channels start with alpha.
struct ReadFile {
    int width = 0, height = 0;
    std::vector<ReadLayer> layers;
    std::vector<std::uint8_t> red, green, blue, alpha;
};

// A cursor over big-endian data. It keeps a reference, so the vector must outlive it.
class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : b_(bytes) {}

    std::uint32_t u(int size)
    {
        // Checked before any byte is taken, so a failed read leaves the position unchanged.
        if (at_ + size > b_.size())
            throw std::runtime_error("past the end");
        std::uint32_t v = 0;
        // The bytes 01 02 give 1, then 1 << 8 | 2 = 258. A size above 4 would push the first bytes
        // out of v.
        for (int i = 0; i < size; ++i)
            v = v << 8 | b_[at_++];
        return v;
    }
    std::int32_t s32() { return static_cast<std::int32_t>(u(4)); }
    // FF FF is read as 65535 and becomes -1, as the layer count and the alpha channel id need.
    std::int16_t s16() { return static_cast<std::int16_t>(u(2)); }
    std::string text(std::size_t n)
    {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s.push_back(static_cast<char>(u(1)));
        return s;
    }
    std::vector<std::uint8_t> bytes(std::size_t n)
    {
        std::vector<std::uint8_t> v;
        for (std::size_t i = 0; i < n; ++i)
            v.push_back(static_cast<std::uint8_t>(u(1)));
        return v;
    }
    std::size_t at() const { return at_; }
    bool done() const { return at_ == b_.size(); }

private:
    const std::vector<std::uint8_t>& b_;
    std::size_t at_ = 0;
};

inline void expect(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(what);
}

inline ReadFile read_psd(const std::vector<std::uint8_t>& bytes)
{
    Reader r(bytes);
    ReadFile file;
    expect(r.text(4) == "8BPS", "signature");
    expect(r.u(2) == 1, "version");
    r.bytes(6);
    expect(r.u(2) == 4, "channels");
    file.height = static_cast<int>(r.u(4));
    file.width = static_cast<int>(r.u(4));
    // The && fixes the order of the two reads: depth first, then mode.
    expect(r.u(2) == 8 && r.u(2) == 3, "depth and mode");
    expect(r.u(4) == 0, "colour mode data");
    const std::uint32_t resources = r.u(4);
    r.bytes(resources);

    const std::uint32_t section = r.u(4);
    // Stored lengths do not count their own field, so each start is taken after reading the
    // length. With layer info of 128 bytes the section is 128 + 4 for that length field + 4 for
    // the global mask = 136.
    const std::size_t section_start = r.at();
    const std::uint32_t info = r.u(4);
    const std::size_t info_start = r.at();
    // The count is stored negated: -1 means one layer. A positive stored count fails the next
    // check, zero passes.
    const int count = -r.s16();
    expect(count >= 0, "count sign");
    // Kept until the second loop, because the pixel data follows only after all the records.
    std::vector<std::array<std::uint32_t, 4>> lengths;
    for (int i = 0; i < count; ++i) {
        ReadLayer layer;
        layer.top = r.s32();
        layer.left = r.s32();
        layer.bottom = r.s32();
        layer.right = r.s32();
        expect(r.u(2) == 4, "channel count");
        std::array<std::uint32_t, 4> channel{};
        for (int c = 0; c < 4; ++c) {
            // The ids run -1, 0, 1, 2 for alpha, red, green and blue.
            expect(r.s16() == c - 1, "channel id");
            channel[c] = r.u(4);
        }
        lengths.push_back(channel);
        expect(r.text(4) == "8BIM" && r.text(4) == "norm", "blend");
        layer.opacity = static_cast<int>(r.u(1));
        expect(r.u(1) == 0, "clipping");
        layer.flags = static_cast<int>(r.u(1));
        r.u(1);
        const std::uint32_t extra = r.u(4);
        const std::size_t extra_start = r.at();
        expect(r.u(4) == 0, "mask data");
        const std::uint32_t ranges = r.u(4);
        r.bytes(ranges);
        const std::size_t name_start = r.at();
        const std::uint32_t length = r.u(1);
        layer.name = r.text(length);
        // The length byte and the name together are rounded up to a multiple of 4: "abc" gives 7 /
        // 4 * 4 = 4, "abcd" gives 8.
        const std::size_t name_size = (length + 4) / 4 * 4;
        while (r.at() < name_start + name_size)
            expect(r.u(1) == 0, "name padding");
        // Bytes left after the name must be a section block; without one, section stays 0.
        if (r.at() < extra_start + extra) {
            expect(r.text(4) == "8BIM" && r.text(4) == "lsct" && r.u(4) == 4, "section divider");
            layer.section = static_cast<int>(r.u(4));
        }
        expect(r.at() == extra_start + extra, "extra data length");
        file.layers.push_back(layer);
    }
    for (int i = 0; i < count; ++i) {
        ReadLayer& layer = file.layers[i];
        const std::size_t pixels =
            static_cast<std::size_t>(layer.bottom - layer.top) * static_cast<std::size_t>(layer.right - layer.left);
        std::vector<std::uint8_t>* planes[] = {&layer.alpha, &layer.red, &layer.green, &layer.blue};
        for (int c = 0; c < 4; ++c) {
            // The two extra bytes are the compression field, so a channel of a record without
            // pixels has length 2.
            expect(lengths[i][c] == pixels + 2, "channel length");
            expect(r.u(2) == 0, "channel compression");
            *planes[c] = r.bytes(pixels);
        }
    }
    expect(r.at() == info_start + info, "layer info length");
    // This field lies inside the section but after the layer info, hence between the two length
    // checks.
    expect(r.u(4) == 0, "global mask");
    expect(r.at() == section_start + section, "layer and mask length");
    expect(r.u(2) == 0, "image compression");
    const std::size_t plane = static_cast<std::size_t>(file.width) * file.height;
    file.red = r.bytes(plane);
    file.green = r.bytes(plane);
    file.blue = r.bytes(plane);
    file.alpha = r.bytes(plane);
    expect(r.done(), "trailing bytes");
    return file;
}

// For each record, the names of the groups it lies in, outermost first,
// joined by "/" and followed by its own name ("" for group records).
inline std::vector<std::string> layer_paths(const ReadFile& file)
{
    // Group records keep the empty string. A divider, "left" and the folder "arms" give "",
    // "arms/left" and "".
    std::vector<std::string> paths(file.layers.size());
    std::vector<std::string> groups;
    // Read from the top down a folder record opens its group and the
    // divider closes it.
    for (std::size_t i = file.layers.size(); i-- > 0;) {
        const ReadLayer& layer = file.layers[i];
        if (layer.section == 2) {
            groups.push_back(layer.name);
        } else if (layer.section == 3) {
            // Must come first: pop_back on an empty vector is undefined.
            expect(!groups.empty(), "divider without folder");
            groups.pop_back();
        } else {
            std::string path;
            for (const std::string& group : groups)
                path += group + "/";
            paths[i] = path + layer.name;
        }
    }
    expect(groups.empty(), "folder without divider");
    return paths;
}

// The bytes of a file, or nothing when it cannot be read.
inline std::optional<std::vector<std::uint8_t>> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // An empty file gives an empty vector, not nullopt.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace psd_test
