#pragma once

// One page of a dialog: its spots in a render layer of its own, the timed
// actions that show and hide them, its sounds and the scene actions that
// run when it ends.  It is complete when its duration has passed or a sound
// flagged for it has finished.  Spots may outlive their page and stay on
// the following pages under a name that tells the page that defined them.

#include "game_framework/dialogs/DialogPageSpot.h"
#include "game_framework/dialogs/DialogResources.h"
#include "game_framework/render/RenderLayer.h"
#include "quobel/QuobelPropertyHolder.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Graphics;
}

namespace vanto::quobel {
class Control;
}

namespace vanto::quobel_game::gui {

class DialogPage {
public:
    enum class InputTransparency : std::int32_t { unset = 0, transparent = 1, non_transparent = 2 };

    struct Sound {
        std::string name;
        std::string res_id;
        bool complete_on_play_over = false;
        float start_time = 0; // counts down; -1 once started
        int play_id = 0;
    };

    using SpotMap = std::map<std::string, DialogPageSpotPtr>;
    using SpotActions = std::map<std::string, std::list<NamedProperties>>;

    // Reads the page node and makes the page's spots, invisible.
    DialogPage(quobel::Control* control, std::shared_ptr<DialogResources> resources, const std::string& page_name,
               const std::string& manager_id, DialogActionReader action_reader, DialogSoundPlayer sound_player,
               bool design_mode);
    // Stops the page's sounds that were started.
    ~DialogPage();
    DialogPage(const DialogPage&) = delete;
    DialogPage& operator=(const DialogPage&) = delete;

    void update(float dt);
    // Takes over the spots of the previous page that live on; page_index is
    // this page's index from 0 (the previous page's number from 1).
    void start(DialogPage& previous, int page_index);
    // The first spot, in name order, with alpha above 0 that holds the
    // point; empty when none.
    DialogPageSpotPtr spot_at(const math::Point2<int>& point) const;
    void draw(Kivo::Graphics& g);

    bool complete() const { return complete_; }
    bool can_skip() const { return can_skip_; }
    InputTransparency input_transparency() const { return input_transparency_; }
    float duration() const { return duration_; }
    float elapsed() const { return elapsed_; }
    const SceneActions& scene_actions() const { return scene_actions_; }
    const SpotMap& spots() const { return spots_; }
    const SpotActions& spot_actions() const { return spot_actions_; }
    const std::list<Sound>& sounds() const { return sounds_; }
    std::string name() const { return page_holder_.name(); }
    RenderLayer& render_layer() { return render_layer_; }

private:
    void read_spots(const std::string& list);
    void read_spot_actions(const std::string& list, const std::string& spot_name, const std::string& base_node);
    void read_sounds(const std::string& list);
    // Reads the action's own entries below the holder.
    static void read_action_params(NamedProperties& action, quobel::QuobelPropertyHolder& holder);
    // Binds the spot's action list of node, following later changes.
    void bind_spot_actions(const std::string& node, const std::string& spot_name,
                           std::vector<std::shared_ptr<quobel::QuobelPropertyHolder>>& kept);

    quobel::Control* control_;
    std::shared_ptr<DialogResources> resources_;
    std::string manager_id_;
    DialogActionReader action_reader_;
    DialogSoundPlayer sound_player_;
    bool design_mode_;
    SceneActions scene_actions_;
    float elapsed_ = 0;
    float duration_ = 0;
    bool can_skip_ = true;
    bool complete_ = false;
    InputTransparency input_transparency_ = InputTransparency::unset;
    SpotActions spot_actions_;
    SpotMap spots_;
    std::vector<DialogPageSpotPtr> arrivals_;
    std::vector<std::shared_ptr<quobel::QuobelPropertyHolder>> own_design_holders_;
    std::vector<std::shared_ptr<quobel::QuobelPropertyHolder>> carried_design_holders_;
    RenderLayer render_layer_;
    std::list<Sound> sounds_;
    quobel::QuobelPropertyHolder page_holder_;
    quobel::QuobelPropertyHolder sounds_holder_;
    quobel::QuobelPropertyHolder actions_holder_;
};

// A spot's kind: its name without trailing decimal digits and, when digits
// went, without one "_" right before them; a name of digits only is kept.
std::string dialog_spot_kind(const std::string& name);

// The spot of that kind (exact names), or empty for a kind without one.
DialogPageSpotPtr create_dialog_spot(const std::string& kind, const std::string& node, const std::string& manager_id,
                                     quobel::Control* control, DialogResources* resources, bool design_mode);

} // namespace vanto::quobel_game::gui
