#pragma once

// The screen a game is played on.  Its root control holds, in this order,
// the input control, render layer 0, a middle control for interface
// controls, render layer 1 and render layer 2; later children draw over
// earlier ones.  Game logic fills it through actions: "add_renderable",
// "attach_control", "attach_input_handler" and "detach_input_handler".
//
// Two numberings: render layers 0, 1, 2 are layer0, layer1, layer2 (other
// numbers do nothing); control layers 0, 1, 2 are layer0, middle, layer1
// (other numbers act as 0).

#include "game_framework/render/RenderLayerControl.h"
#include "quobel/gui/BasicScreen.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Point2.h"

#include <map>
#include <memory>
#include <vector>

namespace vanto::quobel_game::logic {
struct BaseAction;
class BaseInputHandler;
class PacketActionRegistrator;
} // namespace vanto::quobel_game::logic

namespace vanto::quobel_game {
class BaseRenderable;
}

namespace vanto::quobel_game::gui {

class GameScreenSystem;

class BaseGameScreen : public quobel::BasicScreen {
public:
    // Turns cursor events into calls of the attached logic input handlers.
    // It never handles an event, so every other control still gets it.
    class InputHandler : public quobel::Control {
    public:
        explicit InputHandler(BaseGameScreen& screen) : screen_(screen) {}
        ~InputHandler() override = default;

        quobel::AcceptResult accepts(const quobel::events::Event& event) override;
        quobel::HandleResult handle(const quobel::events::Event& event) override;

        // Appends the handler and tells it the last point (handled).
        void attach(logic::BaseInputHandler* handler);
        // Removes its first entry; nothing when it is not attached.
        void detach(logic::BaseInputHandler* handler);

        math::Point2<int> last_point() const { return last_point_; }
        const std::vector<logic::BaseInputHandler*>& handlers() const { return handlers_; }

    private:
        bool attached(logic::BaseInputHandler* handler) const;
        // Every handler attached now gets the move, unless it was detached
        // by the time its turn comes.
        void send_move(bool handled);

        BaseGameScreen& screen_;
        math::Point2<int> last_point_{0, 0};
        std::vector<logic::BaseInputHandler*> handlers_;
    };

    explicit BaseGameScreen(GameScreenSystem& system);
    ~BaseGameScreen() override;

    void on_action(const logic::BaseAction& action);

    void add_renderable(std::shared_ptr<BaseRenderable> renderable, int layer, int level);
    // Adds the control to the control layer's parent and orders the
    // controls attached there by ascending level behind its other children.
    void attach_control(quobel::Control* control, int layer, int level);

    void set_layer_visible(int layer, bool visible);
    void set_middle_visible(bool visible) { set_layer_visible(1, visible); }
    void hide_middle() { set_layer_visible(1, false); }
    void hide_layer(int layer) { set_layer_visible(layer, false); }
    // A paused control layer gets no input; paused layer0 and layer1 are
    // not updated.
    void set_layer_paused(int layer, bool paused);
    void set_level_visible(int layer, int level, bool visible);
    void hide_level(int layer, int level) { set_level_visible(layer, level, false); }
    void set_level_paused(int layer, int level, bool paused);
    void resume_level(int layer, int level) { set_level_paused(layer, level, false); }

    // The same by the names the game uses: a control layer shown or hidden,
    // frozen (disabled) or thawed; a level of a render layer shown or
    // paused.
    void set_control_visible(int index, bool visible) { set_layer_visible(index, visible); }
    void set_control_frozen(int index, bool frozen) { set_layer_paused(index, frozen); }
    void set_layer_level_visible(int layer, int level, bool visible) { set_level_visible(layer, level, visible); }
    void set_layer_level_paused(int layer, int level, bool paused) { set_level_paused(layer, level, paused); }

    GameScreenSystem& game_screen_system() const { return system_; }
    InputHandler& input_handler() const { return *input_handler_; }
    RenderLayerControl& layer0() { return layer0_; }
    quobel::Control& middle() { return middle_; }
    RenderLayerControl& layer1() { return layer1_; }
    RenderLayerControl& layer2() { return layer2_; }
    // The levels of the controls attached to a parent, by widget.
    const std::map<quobel::Control_Impl_*, int>* levels_of(quobel::Control* parent) const;

    void on_focus_gained() override;
    void on_calculate() override;

private:
    RenderLayerControl* render_layer(int layer);
    quobel::Control& control_layer(int layer);

    GameScreenSystem& system_;
    std::shared_ptr<InputHandler> input_handler_;
    RenderLayerControl layer0_;
    quobel::Control middle_;
    RenderLayerControl layer1_;
    RenderLayerControl layer2_;
    std::map<quobel::Control*, std::map<quobel::Control_Impl_*, int>> levels_;
    std::unique_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace vanto::quobel_game::gui
