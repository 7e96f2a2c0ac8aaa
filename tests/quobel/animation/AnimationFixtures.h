#pragma once

// Small animations built in memory, a texture source and a fake of the sound
// functions for the drawing, player and loading tests.

#include "quobel/animation/A3dModel.h"
#include "quobel/animation/AnimationSounds.h"
#include "framework/display/MemoryImage.h"
#include "framework/raster/TriangleRasteriser.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace anim_test {

using namespace vanto::quobel::a3d;

// Drawing tests fill the rasteriser's table as the application does at start.
class RasterTest : public ::testing::Test {
protected:
    void SetUp() override { Kivo::TriangleRasteriser::FillTable(); }
};

inline std::shared_ptr<Kivo::MemoryImage> solid_image(int w, int h, std::uint32_t argb)
{
    auto image = std::make_shared<Kivo::MemoryImage>();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h), argb);
    image->SetBits(pixels.data(), w, h, true);
    return image;
}

// A quad of w x h pixels from (x, y) in screen space (the animation space's y
// runs upward: the drawing flips it).
inline Mesh& add_quad(Animation& a, float x, float y, float w, float h, const ImageRef& texture)
{
    Mesh& m = a.meshes.emplace_back();
    auto v = [](float px, float py, float u, float vv) { return MeshVertex{{px, -py, 0}, {u, vv}, 0xFFFFFFFF}; };
    m.static_geometry.vertices = {v(x, y, 0, 0), v(x + w, y, 1, 0), v(x, y + h, 0, 1), v(x + w, y + h, 1, 1)};
    m.static_geometry.indices = {0, 1, 2, 1, 3, 2};
    m.material.diffuse_color = Kivo::Color(255, 255, 255, 255);
    m.material.map1.texture_name = "quad.png";
    m.material.map1.current_texture = texture;
    return m;
}

// Images by path; counts the lookups.
class FakeTextures : public TextureImageSource {
public:
    ImageRef get_image(const std::string& path, bool) override
    {
        ++lookups[path];
        auto it = images.find(path);
        return it != images.end() ? it->second : ImageRef();
    }
    std::map<std::string, ImageRef> images;
    std::map<std::string, int> lookups;
};

// Records every sound call; sound ids are handed out from 100, play ids from 1.
class FakeSounds : public AnimationSounds {
public:
    FakeSounds() { set_animation_sounds(this); }
    ~FakeSounds() override { set_animation_sounds(nullptr); }

    int load_sound(const std::string& path, bool create) override
    {
        log.push_back("load " + path + (create ? " create" : ""));
        if (!known.count(path))
            return invalid_sound_id;
        return known[path];
    }
    void release_sound(int id) override { log.push_back("release " + std::to_string(id)); }
    int play_sound(int id, bool loop) override
    {
        log.push_back("play " + std::to_string(id) + (loop ? " loop" : ""));
        return ++last_play;
    }
    void stop_sound(int play) override { log.push_back("stop " + std::to_string(play)); }
    void set_sound_position(int play, float s) override
    {
        log.push_back("position " + std::to_string(play) + " " + std::to_string(s));
    }
    float get_sound_length(int id) override { return lengths.count(id) ? lengths[id] : 1.0f; }
    void fade_out_sound(int play, bool, float) override { log.push_back("fade out " + std::to_string(play)); }
    void fade_in_sound(int play, float) override { log.push_back("fade in " + std::to_string(play)); }

    std::map<std::string, int> known;
    std::map<int, float> lengths;
    std::vector<std::string> log;
    int last_play = 0;
};

} // namespace anim_test
