/*
 * Builds a ready Animation from a file name. The record is read first, because it supplies the
 * meshes whose maps are then given textures; the sound list comes next, and last each cue is tied
 * to the sound files found for it. Textures come from the source passed in or, failing that, from
 * one process-wide pointer, with a skin lookup standing in while that pointer is null.
 */
#include "quobel/animation/A3dLoader.h"

#include "framework/display/MemoryImage.h"
#include "framework/pak/PakInterface.h"
#include "quobel/animation/A3dFormat.h"
#include "quobel/animation/AnimationSounds.h"
#include "quobel/PakFiles.h"
#include "quobel/gui/Skin.h"

#include <atomic>

namespace vanto::quobel::a3d {

namespace {

// Not owned: a source stored here has to outlive every load that may pick it up.
std::atomic<TextureImageSource*> texture_source{nullptr};

// Textures through a skin's image lookup: the language skin's unless one
// is given.
class SkinTextures : public TextureImageSource {
public:
    explicit SkinTextures(Skin* skin = nullptr) : skin_(skin) {}
    ImageRef get_image(const std::string& path, bool no_cache) override
    {
        // Asked anew on each call, so the long-lived default source follows whatever instance()
        // returns at that moment.
        Skin* skin = skin_ != nullptr ? skin_ : Skin::instance();
        return skin != nullptr ? ImageRef(skin->get_image(path, no_cache)) : ImageRef();
    }

private:
    Skin* skin_;
};

// Opens a pak file as an object stream that reports failures by its state.
bool open_stream(PakIFStream& in, const std::string& path)
{
    in.open(path);
    if (!in.is_open())
        return false;
    // Only the fail bit is dropped; the other state bits stay as open() left them.
    in.clear(in.state() & ~io::Stream::fail_bit);
    in.exceptions(0);
    return true;
}

std::string lower(std::string s)
{
    // Folds A to Z alone, so other bytes pass unchanged and the locale has no say.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// "dir/" + name, or the name alone beside an animation without folder.
std::string beside(const std::string& directory, const std::string& name)
{
    return directory.empty() ? name : directory + "/" + name;
}

// Leaves only cues that hold at least one sound id. With no sound system nothing is loaded, so a
// cue without ids is erased.
void load_cue_sounds(Animation& a, const std::string& directory)
{
    AnimationSounds* sounds = animation_sounds();
    for (auto it = a.sounds.begin(); it != a.sounds.end();) {
        Animation::SoundInfo& cue = **it;
        if (lower(cue.name).find("loop") != std::string::npos)
            cue.fade = cue.loop = true;
        if (sounds != nullptr) {
            // Variants count up from 0 without gaps: with step_0.wav, step_1.ogg and step_3.wav
            // present, the probe for step_2 ends the loop and step_3 is not loaded.
            for (int n = 0;; ++n) {
                const std::string base = beside(directory, cue.name + "_" + std::to_string(n));
                bool found = false;
                for (const char* ext : {".wav", ".ogg", ".mp3", ".au"})
                    if (Kivo::PakFileExists(base + ext)) {
                        found = true;
                        break;
                    }
                if (!found)
                    break;
                // The name goes in without its extension; the probe above only settles that some
                // variant exists.
                const int id = sounds->load_sound(base, true);
                if (id != AnimationSounds::invalid_sound_id)
                    cue.sound_ids.push_back(id);
            }
            if (cue.sound_ids.empty()) {
                // Without the create flag: a cue with no file of its own is dropped.
                const int id = sounds->load_sound(beside(directory, cue.name), false);
                if (id != AnimationSounds::invalid_sound_id)
                    cue.sound_ids.push_back(id);
            }
        }
        if (cue.sound_ids.empty())
            it = a.sounds.erase(it);
        else
            ++it;
    }
}

} // namespace

ImageRef get_a3d_texture(const std::string& name, const std::string& folder, Skin* skin, int mode)
{
    SkinTextures source(skin);
    // The cast selects the texture cache's overload, so this function does not call itself.
    return get_a3d_texture(name, folder, static_cast<TextureImageSource*>(&source), mode);
}

TextureImageSource* a3d_texture_source()
{
    static SkinTextures skin_textures;
    TextureImageSource* source = texture_source.load();
    return source != nullptr ? source : &skin_textures;
}

void set_a3d_texture_source(TextureImageSource* source)
{
    texture_source.store(source);
}

AnimationRef load_a3d_animation(const std::string& file, int missing_texture_mode)
{
    return load_a3d_animation(file, missing_texture_mode, a3d_texture_source());
}

AnimationRef load_a3d_animation(const std::string& file, int missing_texture_mode, TextureImageSource* source)
{
    if (!Kivo::PakFileExists(file))
        return {};
    PakIFStream in;
    if (!open_stream(in, file))
        return {};
    // Either slash separates: "fx/boom.a3d" gives directory "fx" and name "boom", so the sound
    // list is sought at "fx/boom.snd".
    const std::size_t sep = file.find_last_of("\\/");
    const std::string directory = sep == std::string::npos ? std::string() : file.substr(0, sep);
    std::string name = sep == std::string::npos ? file : file.substr(sep + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);

    auto animation = std::make_shared<Animation>();
    read_a3d_animation(in, *animation);
    in.close();
    animation->load_textures(source, directory.empty() ? std::string() : directory + "/", missing_texture_mode);

    // A missing list is no error; the cue step below still runs over whatever cues the animation
    // holds.
    PakIFStream sound_list;
    if (open_stream(sound_list, beside(directory, name + ".snd"))) {
        read_a3d_sound_list(sound_list, *animation);
        sound_list.close();
    }
    load_cue_sounds(*animation, directory);
    return animation;
}

} // namespace vanto::quobel::a3d
