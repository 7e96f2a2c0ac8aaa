#pragma once

// A control that plays an a3d animation and shows comic phrases over it on
// a timeline in seconds: text boxes that appear at their start time, type
// their text in and disappear at their end time.  Stretches of the timeline
// loop until the player clicks into the control.  The phrases and loops of
// an animation come from the file beside it named after the animation with
// "_phrases.bin" in place of its extension.
//
// "_phrases.bin" is an object stream file: after the stream header a
// version word (0), the phrase count and the phrase records, the loop count
// and the loop records.  A phrase record: version (0), text path, position x
// and y, width and height, alignment, horizontal and vertical block
// alignment (i32 each), font name, colour text, characters per step (i32),
// step time, start time and end time (f32 each).  A loop record: version
// (0), loop start and loop end (f32 each).

#include "quobel/gui/Control.h"

#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Font;
}

namespace vanto::io {
class IStream;
class OStream;
} // namespace vanto::io

namespace vanto::quobel {

namespace a3d {
class Animation;
class AnimationRender;
} // namespace a3d
class TextSpotProp;

class TextRenderControl : public Control {
public:
    struct ComicsPhrase {
        // The text is the language text at text_path + "/@text".
        std::string text_path;
        float start_time = 0;
        float end_time = 0;
        std::string font_name;
        // Red, green, blue and an optional alpha, one separator between
        // them; fewer than three numbers give opaque black.
        std::string color_text;
        int chars_per_step = 0;
        float step_time = 0;
        int alignment = 0;
        int rect_alignment_hor = 0;
        int rect_alignment_ver = 0;
        // Within the control.
        math::Point2<int> position;
        math::Dimensions2<int> dimensions;

        friend bool operator==(const ComicsPhrase&, const ComicsPhrase&) = default;
    };
    struct ComicsLoop {
        float loop_start = 0;
        float loop_end = 0;

        friend bool operator==(const ComicsLoop&, const ComicsLoop&) = default;
    };
    using Phrases = std::vector<std::shared_ptr<ComicsPhrase>>;
    using Loops = std::vector<std::shared_ptr<ComicsLoop>>;

    class BaseFontLoader {
    public:
        virtual ~BaseFontLoader() = default;
        virtual std::shared_ptr<Kivo::Font> load(const std::string& name) = 0;
    };
    class BaseAnimationLoader {
    public:
        virtual ~BaseAnimationLoader() = default;
        // Empty when not found.
        virtual std::shared_ptr<a3d::Animation> load(const std::string& path) = 0;
    };

    // A child of the parent playing the animation at the path (through the
    // loader, else the skin's uncached animations) with the phrases of its
    // phrases file.  Without an animation file nothing ever plays.
    TextRenderControl(Control* parent, std::shared_ptr<BaseFontLoader> font_loader, const std::string& animation_path,
                      std::shared_ptr<BaseAnimationLoader> animation_loader = {});
    // Unattached, without animation or phrases.
    explicit TextRenderControl(std::shared_ptr<BaseFontLoader> font_loader);
    ~TextRenderControl() override;

    // "intro/scene1.a3d" gives "intro/scene1_phrases.bin"; a path without an
    // extension gets the suffix appended.
    static std::string phrases_path(const std::string& animation_path);
    // The records of a phrases stream after its header, replacing the
    // vectors' contents.  Reading stops at the first record that fails; the
    // records before it are kept.  False when the stream failed.
    static bool read_phrases(io::IStream& in, Phrases& phrases, Loops& loops);
    static void write_phrases(io::OStream& out, const Phrases& phrases, const Loops& loops);

    // Reads the phrases and loops of the file when it exists, then makes the
    // phrase views anew.
    void load_phrases_from(const std::string& path);
    // Writes the phrases and loops and saves the language document, then
    // tells the designer in a message box.  False when the file could not
    // be written.
    bool save_phrases(const std::string& path);

    void reset();
    void seek(float time);
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    void set_hide_animation(int hide) { hide_animation_ = hide; }

    float time() const { return time_; }
    int current_loop() const { return current_loop_; }
    const Phrases& phrases() const { return phrases_; }
    Phrases& phrases() { return phrases_; }
    const Loops& loops() const { return loops_; }
    Loops& loops() { return loops_; }
    const std::vector<std::shared_ptr<TextSpotProp>>& phrase_views() const { return views_; }
    const std::shared_ptr<a3d::AnimationRender>& player() const { return player_; }

    // Every keyboard and cursor event.
    AcceptResult accepts(const events::Event& event) override;
    // A select press inside the control that no control handled ends the
    // current loop; never reported as handled.
    HandleResult handle(const events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

private:
    void load_phrases();
    void create_views();

    std::shared_ptr<a3d::AnimationRender> player_;
    std::string animation_path_;
    bool continue_ = false;
    bool paused_ = false;
    std::vector<std::shared_ptr<TextSpotProp>> views_;
    // The fonts the views show, kept while they show them.
    std::vector<std::shared_ptr<Kivo::Font>> view_fonts_;
    float time_ = 0;
    float previous_time_ = 0;
    int current_loop_ = -1;
    float step_ = 0;
    int hide_animation_ = 0;
    Phrases phrases_;
    Loops loops_;
    std::shared_ptr<BaseFontLoader> font_loader_;
};

} // namespace vanto::quobel
