// a3d: writes a3d animations, their sound lists and "_anim.dat" files from a
// text description, one statement a line ("#" starts a comment):
//
//   animation NAME            starts NAME.a3d (and NAME.snd when it has cues)
//   ut 0|1                    the untransformed drawing flag
//   looped 0|1                the sound list's looped flag
//   mesh [NAME]               starts a mesh; the lines below until "end" fill it
//     texture FILE            map 1's texture
//     textures FILE...        map 1's frames, switched by a texture sequence
//     sequence FPS            the frame rate of those frames
//     mask FILE               map 2's texture
//     blend MODE              0 normal, 1 additive, 2 multiply
//     colour R G B            the diffuse colour (white unless given)
//     quad X Y W H            static geometry: a textured quad (screen pixels, y down)
//     morph T X Y W H         one morph frame at time T: the quad's corners
//     position T X Y Z ...    position keys (y down)
//     rotation T DEGREES ...  rotation keys about the view axis
//     scale T S ...           uniform scale keys
//     alpha T A ...           alpha keys
//     loop MODE               loop mode of the mesh's controllers (0 clamp, 1 repeat, 2 ping-pong)
//   end
//   camera NAME X Y Z FOV     a camera at a place looking along -y
//   camera_key T NAME         the camera named from time T on
//   cue NAME START STOP [loop] [fade]
//   phrase PATH START END X Y W H FONT COLOUR CPS STEP ALIGN HALIGN VALIGN
//                             a comic phrase over the animation: the language
//                             text at PATH/@text, shown from START to END
//                             seconds in the box X Y W H, in the font FONT and
//                             the colour COLOUR ("R,G,B[,A]"), typed CPS
//                             characters every STEP seconds, aligned as a
//                             text spot's lines and block
//   hold START END            a stretch of the timeline that loops until a
//                             click; phrases and holds go to NAME_phrases.bin
//   animdat NAME W H          a "_anim.dat" file with the frame size W x H;
//   frame L T R B OX OY       its frames, in order
//
//   a3d <description> <output folder>

#include "platform/files/FileSystem.h"
#include "platform/text/CodePage.h"
#include "quobel/animation/A3dFormat.h"
#include "quobel/animation/AnimationData.h"
#include "quobel/animation/MethodControllers.h"
#include "quobel/gui/ComicPhrases.h"
#include "vanto/io/FileStream.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vanto::quobel::a3d;
using vanto::PtrRefsHandle;
using vanto::quobel::TextRenderControl;
using vanto::g::ControllerRef;
using vanto::math::Quaternion;
using vanto::math::Vector3;

struct Error {
    std::string text;
};

[[noreturn]] void fail(int line, const std::string& text)
{
    throw Error{"line " + std::to_string(line) + ": " + text};
}

MeshVertex vertex(float x, float y, float u, float v)
{
    return {{x, -y, 0}, {u, v}, 0xFFFFFFFF};
}

std::vector<MeshVertex> quad(float x, float y, float w, float h)
{
    return {vertex(x, y, 0, 0), vertex(x + w, y, 1, 0), vertex(x, y + h, 0, 1), vertex(x + w, y + h, 1, 1)};
}

const std::vector<std::uint16_t> quad_indices{0, 1, 2, 1, 3, 2};

// Reads groups of `n` numbers to the end of the line.
std::vector<std::vector<float>> groups(std::istringstream& in, std::size_t n, int line)
{
    std::vector<std::vector<float>> out;
    std::vector<float> g;
    float v;
    while (in >> v) {
        g.push_back(v);
        if (g.size() == n) {
            out.push_back(g);
            g.clear();
        }
    }
    if (!g.empty() || out.empty())
        fail(line, "expected groups of " + std::to_string(n) + " numbers");
    return out;
}

class Writer {
public:
    explicit Writer(std::string folder) : folder_(std::move(folder)) {}

    void statement(const std::string& text, int line)
    {
        std::istringstream in(text);
        std::string word;
        if (!(in >> word) || word[0] == '#')
            return;
        if (word == "animation")
            start_animation(in, line);
        else if (word == "animdat")
            start_animdat(in, line);
        else if (word == "frame")
            add_frame(in, line);
        else if (!animation_)
            fail(line, "\"" + word + "\" outside an animation");
        else if (mesh_ != nullptr)
            mesh_statement(word, in, line);
        else
            animation_statement(word, in, line);
    }

    void finish()
    {
        flush_animation();
        flush_animdat();
    }

private:
    void start_animation(std::istringstream& in, int line)
    {
        flush_animation();
        flush_animdat();
        if (!(in >> name_))
            fail(line, "animation without name");
        animation_ = std::make_unique<Animation>();
    }

    void animation_statement(const std::string& word, std::istringstream& in, int line)
    {
        if (word == "ut" || word == "looped") {
            int on = 0;
            in >> on;
            if (word == "ut")
                animation_->ut = on != 0;
            else
                animation_->set_looped(on != 0);
        } else if (word == "mesh") {
            mesh_ = &animation_->meshes.emplace_back();
            mesh_->material.diffuse_color = Kivo::Color(255, 255, 255, 255);
            in >> mesh_->name;
            loop_ = 1;
        } else if (word == "camera") {
            std::string camera_name;
            float x, y, z, fov;
            if (!(in >> camera_name >> x >> y >> z >> fov))
                fail(line, "camera NAME X Y Z FOV");
            auto camera = std::make_shared<Camera>();
            camera->transform.default_position = {x, -y, z};
            camera->set_fov(fov);
            animation_->cameras[camera_name] = camera;
        } else if (word == "camera_key") {
            float t;
            std::string camera_name;
            if (!(in >> t >> camera_name))
                fail(line, "camera_key T NAME");
            if (!animation_->camera_track)
                animation_->camera_track = std::make_shared<vanto::g::StepTextTrack>();
            animation_->camera_track->add_key({camera_name, t});
        } else if (word == "cue") {
            auto cue = std::make_shared<Animation::SoundInfo>();
            if (!(in >> cue->name >> cue->start_time >> cue->stop_time))
                fail(line, "cue NAME START STOP [loop] [fade]");
            std::string flag;
            while (in >> flag) {
                if (flag == "loop")
                    cue->loop = true;
                else if (flag == "fade")
                    cue->fade = true;
                else
                    fail(line, "unknown cue flag " + flag);
            }
            animation_->sounds.push_back(cue);
        } else if (word == "phrase") {
            auto p = std::make_shared<TextRenderControl::ComicsPhrase>();
            if (!(in >> p->text_path >> p->start_time >> p->end_time >> p->position.x >> p->position.y >>
                  p->dimensions.width >> p->dimensions.height >> p->font_name >> p->color_text >> p->chars_per_step >>
                  p->step_time >> p->alignment >> p->rect_alignment_hor >> p->rect_alignment_ver))
                fail(line, "phrase PATH START END X Y W H FONT COLOUR CPS STEP ALIGN HALIGN VALIGN");
            phrases_.push_back(std::move(p));
        } else if (word == "hold") {
            auto loop = std::make_shared<TextRenderControl::ComicsLoop>();
            if (!(in >> loop->loop_start >> loop->loop_end))
                fail(line, "hold START END");
            loops_.push_back(std::move(loop));
        } else {
            fail(line, "unknown statement " + word);
        }
    }

    template <class Track>
    PtrRefsHandle<Track> track(std::istringstream& in, std::size_t n, int line,
                               typename Track::Value (*value)(const std::vector<float>&))
    {
        PtrRefsHandle<Track> t(new Track);
        for (const auto& g : groups(in, n, line))
            t->add_key({value(g), g[0]});
        return t;
    }

    void mesh_statement(const std::string& word, std::istringstream& in, int line)
    {
        Mesh& m = *mesh_;
        Material& material = m.material;
        if (word == "end") {
            finish_mesh(line);
        } else if (word == "texture") {
            in >> material.map1.texture_name;
        } else if (word == "textures") {
            std::string f;
            while (in >> f)
                material.map1.texture_list.push_back(f);
        } else if (word == "sequence") {
            in >> fps_;
        } else if (word == "mask") {
            in >> material.map2.texture_name;
        } else if (word == "blend") {
            in >> material.blend_mode;
        } else if (word == "colour") {
            int r, g, b;
            if (!(in >> r >> g >> b))
                fail(line, "colour R G B");
            material.diffuse_color = Kivo::Color(r, g, b, 255);
        } else if (word == "quad") {
            float x, y, w, h;
            if (!(in >> x >> y >> w >> h))
                fail(line, "quad X Y W H");
            m.static_geometry.vertices = quad(x, y, w, h);
            m.static_geometry.indices = quad_indices;
            m.static_geometry.centre = {x + w / 2, -(y + h / 2), 0};
        } else if (word == "morph") {
            float t, x, y, w, h;
            if (!(in >> t >> x >> y >> w >> h))
                fail(line, "morph T X Y W H");
            const int frame = static_cast<int>(m.morph.frames.size());
            m.morph.frames.push_back(quad(x, y, w, h));
            m.morph.frame_keys.add_key({frame, t});
            m.morph.frame_centres.push_back({x + w / 2, -(y + h / 2), 0});
            m.morph.indices = quad_indices;
        } else if (word == "position") {
            m.transform.position_track = track<vanto::g::VectorTrack>(
                in, 4, line, [](const std::vector<float>& g) { return Vector3<float>(g[1], -g[2], g[3]); });
        } else if (word == "rotation") {
            m.transform.rotation_track = track<vanto::g::RotationTrack>(in, 2, line, [](const std::vector<float>& g) {
                const double half = g[1] * M_PI / 360.0;
                return Quaternion<float>(0, 0, static_cast<float>(std::sin(half)), static_cast<float>(std::cos(half)));
            });
        } else if (word == "scale") {
            m.transform.scale_track = track<vanto::g::VectorTrack>(
                in, 2, line, [](const std::vector<float>& g) { return Vector3<float>(g[1], g[1], g[1]); });
        } else if (word == "alpha") {
            auto* c = new AlphaController;
            c->track = track<vanto::g::FloatTrack>(in, 2, line, [](const std::vector<float>& g) { return g[1]; });
            material.add_controller(ControllerRef(c));
        } else if (word == "loop") {
            in >> loop_;
        } else {
            fail(line, "unknown mesh statement " + word);
        }
    }

    void finish_mesh(int line)
    {
        Mesh& m = *mesh_;
        if (m.static_geometry.indices.empty() && m.morph.indices.empty())
            fail(line, "a mesh without quad or morph frames");
        if (!m.morph.frames.empty()) {
            auto* morph_time = new MorphTimeController;
            auto t = PtrRefsHandle<vanto::g::FloatTrack>(new vanto::g::FloatTrack);
            const float end = m.morph.frame_keys.end_time;
            t->add_key({0, 0});
            t->add_key({end, end});
            morph_time->track = t;
            morph_time->loop_mode = loop_;
            m.morph.add_controller(ControllerRef(morph_time));
        }
        if (!m.material.map1.texture_list.empty()) {
            auto* frames = new TextureAnimationController;
            auto* sequence = new TextureSequence;
            sequence->frame_count = static_cast<int>(m.material.map1.texture_list.size());
            sequence->set_frames_per_second(fps_ > 0 ? fps_ : 10);
            frames->animation = PtrRefsHandle<TextureAnimation>(sequence);
            frames->loop_mode = loop_;
            m.material.map1.add_controller(ControllerRef(frames));
        }
        m.transform.loop_mode = loop_;
        for (const ControllerRef& c : m.material.controllers())
            c->loop_mode = loop_;
        mesh_ = nullptr;
        fps_ = 0;
    }

    void flush_animation()
    {
        if (!animation_)
            return;
        if (mesh_ != nullptr)
            throw Error{"animation " + name_ + ": a mesh without end"};
        write_stream(name_ + ".a3d", [this](vanto::io::OStream& out) { write_a3d_animation(out, *animation_); });
        if (!animation_->sounds.empty())
            write_stream(name_ + ".snd", [this](vanto::io::OStream& out) { write_a3d_sound_list(out, *animation_); });
        if (!phrases_.empty() || !loops_.empty())
            write_stream(TextRenderControl::phrases_path(name_ + ".a3d"),
                         [this](vanto::io::OStream& out) { TextRenderControl::write_phrases(out, phrases_, loops_); });
        animation_.reset();
        phrases_.clear();
        loops_.clear();
    }

    template <class F>
    void write_stream(const std::string& file, F&& write)
    {
        vanto::io::OFStream out(folder_ + "/" + file, vanto::FileMode::trunc, 0);
        if (!out.is_open())
            throw Error{"cannot write " + file};
        write(out);
        out.close();
        if (!out.good())
            throw Error{"cannot write " + file};
    }

    void start_animdat(std::istringstream& in, int line)
    {
        flush_animation();
        flush_animdat();
        if (!(in >> animdat_name_ >> animdat_size_.width >> animdat_size_.height))
            fail(line, "animdat NAME W H");
        animdat_frames_.clear();
    }

    void add_frame(std::istringstream& in, int line)
    {
        if (animdat_name_.empty())
            fail(line, "frame outside animdat");
        vanto::quobel::AnimationFrame f;
        if (!(in >> f.box.left >> f.box.top >> f.box.right >> f.box.bottom >> f.offset.x >> f.offset.y))
            fail(line, "frame L T R B OX OY");
        animdat_frames_.push_back(f);
    }

    void flush_animdat()
    {
        if (animdat_name_.empty())
            return;
        vanto::quobel::AnimationOptimizedData data;
        data.set(animdat_frames_, animdat_size_);
        if (!data.save(folder_ + "/" + animdat_name_ + "_anim.dat"))
            throw Error{"cannot write " + animdat_name_ + "_anim.dat"};
        animdat_name_.clear();
    }

    std::string folder_;
    std::unique_ptr<Animation> animation_;
    std::string name_;
    TextRenderControl::Phrases phrases_;
    TextRenderControl::Loops loops_;
    Mesh* mesh_ = nullptr;
    int loop_ = 1;
    float fps_ = 0;
    std::string animdat_name_;
    vanto::math::Dimensions2<int> animdat_size_;
    std::vector<vanto::quobel::AnimationFrame> animdat_frames_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: a3d <description> <output folder>\n");
        return 2;
    }
    std::ifstream description(argv[1]);
    if (!description) {
        std::fprintf(stderr, "a3d: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string folder = platform::Utf8ToCp1251(argv[2]);
    if (!platform::MakeFolders(folder)) {
        std::fprintf(stderr, "a3d: cannot make the folder %s\n", argv[2]);
        return 1;
    }
    Writer writer(folder);
    try {
        std::string text;
        for (int line = 1; std::getline(description, text); ++line)
            writer.statement(text, line);
        writer.finish();
    } catch (const Error& e) {
        std::fprintf(stderr, "a3d: %s: %s\n", argv[1], e.text.c_str());
        return 1;
    }
    return 0;
}
