/*
 * Turns a tree of layers into a PSD file with uncompressed pixels. collect_psd_layers flattens the
 * tree into records, psd_file_bytes lays them out section by section, and write_psd passes the
 * finished bytes on to be written; export_psd runs all of it. The length fields are computed ahead
 * of the data they cover, so a change to write_layer_record or write_channel_data has to be
 * matched in psd_file_bytes.
 */
#include "quobel/psd/PsdExport.h"

#include "framework/display/MemoryImage.h"
#include "quobel/xml/Document.h"

#include <algorithm>
#include <string_view>

namespace vanto::quobel {

namespace {

const char kGroupDividerName[] = "__layer_group_";
const char kUnnamed[] = "Unnamed";

// Names are stored behind a one-byte length.
constexpr std::size_t kMaxNameLength = 255;

// Appends numbers with the high byte first, as the PSD format wants: u16(0x1234) adds 0x12 and
// then 0x34. The casts keep the low bits, so a shifted pixel can go to u8 unmasked.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void u8(std::uint32_t v) { out_.push_back(static_cast<std::uint8_t>(v)); }
    void u16(std::uint32_t v)
    {
        u8(v >> 8);
        u8(v);
    }
    void u32(std::uint32_t v)
    {
        u16(v >> 16);
        u16(v);
    }
    void i16(int v) { u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))); }
    void i32(std::int64_t v) { u32(static_cast<std::uint32_t>(v)); }
    void text(std::string_view s)
    {
        for (char c : s)
            u8(static_cast<unsigned char>(c));
    }
    void zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }

private:
    std::vector<std::uint8_t>& out_;
};

std::string_view stored_name(const PSDLayerRecord& record)
{
    std::string_view name = record.name;
    return name.substr(0, std::min(name.size(), kMaxNameLength));
}

// The length byte, the name and zero padding: (length + 4) rounded down to
// a multiple of four.
std::size_t name_size(const PSDLayerRecord& record)
{
    // Three characters take 1 + 3 = 4 bytes with no padding, four take 1 + 4 + 3 = 8, and the
    // longest name of 255 takes 256.
    return (stored_name(record).size() + 4) / 4 * 4;
}

bool has_section(const PSDLayerRecord& record)
{
    return record.folder || record.divider;
}

int image_width(const PSDLayerRecord& record)
{
    return record.image ? std::max(record.image->GetWidth(), 0) : 0;
}

int image_height(const PSDLayerRecord& record)
{
    return record.image ? std::max(record.image->GetHeight(), 0) : 0;
}

std::int64_t pixel_count(const PSDLayerRecord& record)
{
    return static_cast<std::int64_t>(image_width(record)) * image_height(record);
}

// Pixels of the record's image, or none when the image has no bits.
const std::uint32_t* pixels_of(const PSDLayerRecord& record)
{
    if (pixel_count(record) == 0)
        return nullptr;
    return record.image->GetBits();
}

void write_layer_record(ByteWriter& w, const PSDLayerRecord& record)
{
    const int width = image_width(record);
    const int height = image_height(record);
    const std::int64_t channel_length = pixel_count(record) + 2;

    w.i32(record.position.y);
    w.i32(record.position.x);
    w.i32(static_cast<std::int64_t>(record.position.y) + height);
    w.i32(static_cast<std::int64_t>(record.position.x) + width);
    w.u16(4);
    // Alpha has the id -1, then come red, green and blue. write_channel_data has to write its
    // planes in the same order.
    for (int id : {-1, 0, 1, 2}) {
        w.i16(id);
        w.i32(channel_length);
    }
    w.text("8BIM");
    w.text("norm");
    w.u8(record.opacity);
    w.u8(0);
    // The bit worth 2 marks a hidden layer, so 10 is 8 with that bit set.
    w.u8(record.visible ? 8 : 10);
    w.u8(0);

    const std::size_t names = name_size(record);
    // The length of what follows in this record: 4 bytes for the empty mask, 4 for the length of
    // the blending ranges, 40 for the ranges, and the name. The section block adds four fields of
    // 4 bytes, hence 64 instead of 48.
    w.u32(static_cast<std::uint32_t>((has_section(record) ? 64 : 48) + names));
    w.u32(0);
    w.u32(40);
    for (int pair = 0; pair < 10; ++pair) {
        w.u16(0);
        w.u16(65535);
    }
    const std::string_view name = stored_name(record);
    w.u8(static_cast<std::uint32_t>(name.size()));
    w.text(name);
    w.zeros(names - 1 - name.size());

    if (has_section(record)) {
        w.text("8BIM");
        w.text("lsct");
        w.u32(4);
        w.u32(record.folder ? 2 : 3);
    }
}

void write_channel_data(ByteWriter& w, const PSDLayerRecord& record)
{
    const std::int64_t count = pixel_count(record);
    const std::uint32_t* pixels = pixels_of(record);
    // Takes alpha, red, green and blue out of an ARGB pixel: 0x80FF4020 gives 80, FF, 40 and 20,
    // one to each plane. Without bits, zeros are written so that the plane keeps the length
    // announced in the record.
    for (int shift : {24, 16, 8, 0}) {
        w.u16(0);
        for (std::int64_t i = 0; i < count; ++i)
            w.u8(pixels ? pixels[i] >> shift : 0);
    }
}

// Four planes (red, green, blue, alpha) of the visible layers over opaque
// white; the layers' opacity does not enter it.
std::vector<std::uint8_t> merged_planes(int width, int height, const std::vector<PSDLayerRecord>& records)
{
    const std::size_t plane = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> planes(plane * 4, 255);
    for (const PSDLayerRecord& record : records) {
        const std::uint32_t* pixels = pixels_of(record);
        if (!record.visible || !pixels)
            continue;
        const int w = image_width(record);
        const int h = image_height(record);
        for (int py = 0; py < h; ++py) {
            const std::int64_t y = static_cast<std::int64_t>(record.position.y) + py;
            if (y < 0 || y >= height)
                continue;
            for (int px = 0; px < w; ++px) {
                const std::int64_t x = static_cast<std::int64_t>(record.position.x) + px;
                if (x < 0 || x >= width)
                    continue;
                const std::uint32_t argb = pixels[static_cast<std::size_t>(py) * w + px];
                const float a = static_cast<float>(argb >> 24) / 255.0f;
                const std::size_t at = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
                for (int c = 0; c < 3; ++c) {
                    const float value = static_cast<float>((argb >> (16 - 8 * c)) & 0xFF);
                    std::uint8_t& old = planes[plane * c + at];
                    // A black pixel with alpha 128 over white gives 0 + 127 = 127. The two shares
                    // are rounded on their own, so the sum is capped below to fit a byte.
                    const int mixed = static_cast<int>(value * a + 0.5f) +
                                      static_cast<int>(static_cast<float>(old) * (1.0f - a) + 0.5f);
                    old = static_cast<std::uint8_t>(std::min(mixed, 255));
                }
                planes[plane * 3 + at] = 255;
            }
        }
    }
    return planes;
}

} // namespace

// A group becomes a bracket: one holding a and b gives divider, a, b, folder, because the file
// lists layers from the bottom up. Inner groups nest by recursion, and a null layer adds nothing.
void collect_psd_layers(const PSDLayerPtr& layer, std::vector<PSDLayerRecord>& records)
{
    if (auto* single = dynamic_cast<const PSDLayer*>(layer.get())) {
        PSDLayerRecord record;
        record.name = single->name().empty() ? kUnnamed : single->name();
        record.image = single->image();
        record.position = single->position();
        record.visible = single->visible();
        record.opacity = single->opacity();
        records.push_back(std::move(record));
    } else if (auto* group = dynamic_cast<const PSDLayersGroup*>(layer.get())) {
        PSDLayerRecord divider;
        divider.name = kGroupDividerName;
        divider.divider = true;
        records.push_back(std::move(divider));
        for (std::size_t i = 0; i < group->size(); ++i)
            collect_psd_layers(group->layer(i), records);
        PSDLayerRecord folder;
        folder.name = group->name().empty() ? kUnnamed : group->name();
        folder.folder = true;
        records.push_back(std::move(folder));
    }
}

std::vector<std::uint8_t> psd_file_bytes(int width, int height, const std::vector<PSDLayerRecord>& records)
{
    // A negative size would become huge when merged_planes converts it to size_t.
    width = std::max(width, 0);
    height = std::max(height, 0);
    std::vector<std::uint8_t> out;
    ByteWriter w(out);

    w.text("8BPS");
    w.u16(1);
    w.zeros(6);
    w.u16(4);
    w.u32(static_cast<std::uint32_t>(height));
    w.u32(static_cast<std::uint32_t>(width));
    w.u16(8);
    w.u16(3);

    w.u32(0); // colour mode data

    // 28 is 4 + 2 + 2 + 4 for the block's head and 16 for two axes of 4 + 2 + 2 bytes. The
    // resolution is 72 per inch in 16.16 fixed point.
    w.u32(28); // image resources: the resolution block
    w.text("8BIM");
    w.u16(1005);
    w.u16(0);
    w.u32(16);
    for (int axis = 0; axis < 2; ++axis) {
        w.u32(72u << 16);
        w.u16(1);
        w.u16(2);
    }

    std::int64_t layer_info = 2;
    for (const PSDLayerRecord& record : records) {
        // 106 is the fixed part of a record: 16 for the rectangle, 2 + 4 * 6 for the channels, 12
        // from the signature to the filler byte, 4 for the extra length and 48 for mask and
        // ranges. A record named abc with a 2 by 2 image adds 110 here and 4 * (2 + 4) = 24 below.
        layer_info += 106 + static_cast<std::int64_t>(name_size(record)) + (has_section(record) ? 16 : 0);
        layer_info += 4 * (2 + pixel_count(record));
    }
    // The outer length also covers the inner length field and the mask field at the end, 4 bytes
    // each.
    w.i32(layer_info + 8);
    w.i32(layer_info);
    // A negative count tells readers that the first alpha channel of the merged picture, here the
    // fourth plane, holds its transparency.
    w.i16(-static_cast<int>(records.size()));
    for (const PSDLayerRecord& record : records)
        write_layer_record(w, record);
    for (const PSDLayerRecord& record : records)
        write_channel_data(w, record);
    w.u32(0); // global layer mask info

    w.u16(0); // raw merged picture
    const std::vector<std::uint8_t> planes = merged_planes(width, height, records);
    out.insert(out.end(), planes.begin(), planes.end());
    return out;
}

bool write_psd(int width, int height, const std::vector<PSDLayerRecord>& records, const std::string& path)
{
    const std::vector<std::uint8_t> bytes = psd_file_bytes(width, height, records);
    return xml::write_file_replacing(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void export_psd(int width, int height, const std::vector<PSDLayerPtr>& layers, const std::string& path)
{
    std::vector<PSDLayerRecord> records;
    for (const PSDLayerPtr& layer : layers)
        collect_psd_layers(layer, records);
    // With no records collected nothing is written, and a file already at the path stays as it is.
    if (!records.empty())
        write_psd(width, height, records, path);
}

} // namespace vanto::quobel
