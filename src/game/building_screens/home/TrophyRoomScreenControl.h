#pragma once

// The trophy room: a full-screen control with a trophy on its shelves for
// every finished task set, the hero's painting on the wall and drifting
// dust.  Opened as a ceremony after a set ends, a figure speaks two lines
// with recorded voices, the new trophy comes onto its shelf during the
// first and the exit arrives after the second; opened from home the exit
// arrives at once.  Every trophy is an a3d animation drawn at the room's
// origin, frozen at its last frame; pointing at one highlights it and
// pops up its card.  The exit fades the room out over one second and then
// raises `done`.

#include "game/tasks/Trophies.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/render/BaseRenderable.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Point2.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class PropertyControlHolder;
namespace a3d {
class AnimationRender;
}
} // namespace vanto::quobel

namespace vanto::quobel_game {
class BaseAnimationLoader;
class BaseFontLoader;
class BaseImageLoader;
} // namespace vanto::quobel_game

namespace vanto::quobel_game::vor_lane {

class MoveControlsController;

// The card's spots: the title, the medal or the place line, then each task
// line followed by its check mark.
gui::SpotsPanel trophy_card_panel(const Trophies::Trophy& trophy, const std::shared_ptr<BaseImageLoader>& images,
                                  const std::shared_ptr<BaseFontLoader>& fonts, const std::string& layout_path,
                                  const std::string& manager_id);

// The trophy's card as one picture: the task set's title, a medal for
// places 0 to 2 or the place's line, and each task with its check mark,
// framed as "root/common/tooltips/trophy_room" says.
std::shared_ptr<Kivo::Image> create_tooltip_info(const Trophies::Trophy& trophy,
                                                 const std::shared_ptr<BaseImageLoader>& images,
                                                 const std::shared_ptr<BaseFontLoader>& fonts,
                                                 const std::string& layout_path, const std::string& manager_id);

class TrophyRoomScreenControl : public quobel::Control, public TrophyCeremony {
public:
    // A card that grows out of the cursor point and fades in, then shrinks
    // and fades out when told to hide.
    class TooltipRenderable : public BaseRenderable {
    public:
        enum State { appearing = 0, shown = 1, hiding = 2, gone = 3 };

        TooltipRenderable(std::shared_ptr<Kivo::Image> image, std::string trophy_name, float show_scale_k,
                          float show_alpha_k, float hide_scale_k, float hide_alpha_k);

        const std::string& trophy_name() const { return trophy_name_; }
        const std::shared_ptr<Kivo::Image>& image() const { return image_; }
        int state() const { return state_; }
        float scale() const { return scale_; }
        float alpha() const { return alpha_; }
        void start_hiding()
        {
            if (state_ < hiding)
                state_ = hiding;
        }
        // The card's resting top-left corner: centred above the anchor,
        // kept inside the screen.
        math::Point2<int> resting_corner() const;

        math::Point2<int> anchor{0, 0};
        math::Dimensions2<int> screen{1024, 768};

    protected:
        void on_update(float dt) override;
        void on_draw(Kivo::Graphics& g) override;

    private:
        std::shared_ptr<Kivo::Image> image_;
        std::string trophy_name_;
        float show_scale_k_;
        float show_alpha_k_;
        float hide_scale_k_;
        float hide_alpha_k_;
        int state_ = appearing;
        float scale_ = 0.0f;
        float alpha_ = 0.0f;
    };

    struct ShelfEntry {
        std::string name;
        std::shared_ptr<quobel::a3d::AnimationRender> player;
    };

    // The sound functions the voices go through; the game's own unless a
    // test gives others.
    struct Voices {
        std::function<int(const std::string&)> load;
        std::function<int(int)> play;
        std::function<bool(int)> playing;
        std::function<void(int)> stop;
        std::function<void(int)> release;
    };

    static constexpr const char* exit_mover_name = "exit_button";

    TrophyRoomScreenControl(std::shared_ptr<Kivo::Image> hero_picture, const std::string& character_set,
                            const Trophies& trophies, std::shared_ptr<BaseAnimationLoader> animations,
                            std::shared_ptr<BaseImageLoader> images, std::shared_ptr<BaseFontLoader> fonts);
    ~TrophyRoomScreenControl() override;

    // The trophy just won: the room holds its ceremony.
    void set_new_trophy(const Trophies::Trophy& trophy) override;
    // The game's end: the ceremony's clock jumps ahead to the closing line,
    // and a first line not yet begun is passed over.
    void set_end_of_game() override;
    bool end_of_game() const { return end_of_game_; }
    void set_voices(Voices voices) { voices_ = std::move(voices); }
    std::function<void()> on_exit;
    bool done() const override { return done_; }
    // The exit button's press.
    void exit();

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;
    bool draws_opaque(math::Point2<int>& origin, math::Dimensions2<int>& size) override;

    // The phrases of each place and the line of each task set, read once
    // from the language document; clear() lets the next room read again.
    static std::map<int, std::vector<std::u16string>>& place_phrases();
    static std::map<std::string, std::u16string>& task_set_texts();
    static void clear_texts();

    bool ceremony() const { return ceremony_; }
    bool leaving() const { return leaving_; }
    float fade() const { return fade_; }
    float clock() const { return clock_; }
    bool trophy_shown() const { return trophy_shown_; }
    bool first_talk_started() const { return first_talk_started_; }
    bool second_talk_started() const { return second_talk_started_; }
    bool first_text_shown() const { return first_text_ != nullptr; }
    bool second_text_shown() const { return second_text_ != nullptr; }
    int first_voice_play() const { return first_voice_play_; }
    int second_voice_play() const { return second_voice_play_; }
    const std::string& first_voice_path() const { return first_voice_path_; }
    const std::string& second_voice_path() const { return second_voice_path_; }
    const std::u16string& first_line() const { return first_line_; }
    const std::u16string& second_line() const { return second_line_; }
    const std::vector<ShelfEntry>& shelf() const { return shelf_; }
    const std::shared_ptr<quobel::a3d::AnimationRender>& new_trophy_animation() const { return new_trophy_anim_; }
    const std::shared_ptr<quobel::a3d::AnimationRender>& hover_animation() const { return hover_anim_; }
    const std::string& hovered() const { return hovered_; }
    const std::shared_ptr<TooltipRenderable>& trophy_tooltip() const { return tooltip_; }
    const std::shared_ptr<Kivo::Image>& snapshot() const { return snapshot_; }
    const std::shared_ptr<quobel::a3d::AnimationRender>& painting() const { return painting_; }
    gui::ButtonWithSpots& exit_button() const { return *exit_button_; }
    const MoveControlsController& exit_mover() const { return *exit_mover_; }
    const std::vector<Trophies::Trophy>& trophies() const { return trophies_.trophies; }
    const std::string& layout_path() const { return path_; }

private:
    // The animation of that trophy name, or of that name + "_active"; none
    // for a name that cannot be a resource's.
    std::shared_ptr<quobel::a3d::AnimationRender> trophy_player(const std::string& name, const char* suffix) const;
    std::shared_ptr<quobel::a3d::AnimationRender> player_of(const std::string& name) const;
    void init_task_texts();
    void start_line(bool first);
    void end_line(bool first);
    void show_exit_button();
    std::string trophy_under(const math::Point2<int>& point) const;

    Trophies trophies_;
    std::shared_ptr<BaseAnimationLoader> animation_loader_;
    std::shared_ptr<BaseImageLoader> image_loader_;
    std::shared_ptr<BaseFontLoader> font_loader_;
    std::string path_;
    std::string folder_ = "gui/windows/trophies";
    bool done_ = false;
    bool leaving_ = false;
    float fade_ = 1.0f;
    std::shared_ptr<Kivo::Image> snapshot_;
    std::shared_ptr<Trophies::Trophy> new_trophy_;
    bool ceremony_ = false;
    bool end_of_game_ = false;
    float clock_ = 0.0f;
    float time_to_first_talk_ = 3.0f;
    float time_to_end_first_talk_ = 10.0f;
    float time_to_second_talk_ = 11.0f;
    float time_to_end_second_talk_ = 30.0f;
    float time_to_show_trophy_ = 5.0f;
    bool first_talk_started_ = false;
    bool second_talk_started_ = false;
    bool trophy_shown_ = false;
    bool caption_set_ = false;
    int first_voice_ = -1;
    int first_voice_play_ = 0;
    int second_voice_ = -1;
    int second_voice_play_ = 0;
    std::string first_voice_path_;
    std::string second_voice_path_;
    std::u16string first_line_;
    std::u16string second_line_;
    std::shared_ptr<Kivo::Image> background_;
    std::shared_ptr<quobel::a3d::AnimationRender> speaker_;
    std::shared_ptr<quobel::a3d::AnimationRender> dust_;
    std::shared_ptr<quobel::a3d::AnimationRender> painting_;
    std::shared_ptr<quobel::a3d::AnimationRender> new_trophy_anim_;
    std::shared_ptr<quobel::a3d::AnimationRender> hover_anim_;
    std::string hovered_;
    math::Point2<int> cursor_{0, 0};
    std::shared_ptr<TooltipRenderable> tooltip_;
    float show_scale_k_ = 5.0f;
    float show_alpha_k_ = 5.0f;
    float hide_scale_k_ = 5.0f;
    float hide_alpha_k_ = 5.0f;
    std::shared_ptr<gui::SpotsPanel> first_text_;
    std::shared_ptr<gui::SpotsPanel> second_text_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
    std::vector<ShelfEntry> shelf_;
    std::shared_ptr<gui::ButtonWithSpots> exit_button_;
    std::unique_ptr<MoveControlsController> exit_mover_;
    Voices voices_;
};

} // namespace vanto::quobel_game::vor_lane
