/*
 * Connects game logic with what the player sees and does on the play screen. Actions from the
 * session's dispatcher reach on_action, which puts renderables on render layers, controls into
 * control layers and logic handlers into the input control. Cursor events travel the other way, as
 * moves, presses and releases for those handlers. The session must exist before the screen is
 * built, because the constructor asks it for the dispatcher.
 */
#include "game_framework/screens/BaseGameScreen.h"

#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/BaseInputHandler.h"
#include "game_framework/render/BaseRenderable.h"
#include "game_framework/screens/GameScreenSystem.h"

#include "quobel/gui/Events.h"
#include "quobel/gui/ScreenControl.h"

#include <algorithm>

namespace vanto::quobel_game::gui {

// --- Input control -----------------------------------------------------------

quobel::AcceptResult BaseGameScreen::InputHandler::accepts(const quobel::events::Event& event)
{
    return dynamic_cast<const quobel::events::CursorEvent*>(&event) != nullptr;
}

// An event that already has a handler is still passed on, with the flag set, so the logic can tell
// it from a free one. A release sends no position, so handlers go by the last move they got.
quobel::HandleResult BaseGameScreen::InputHandler::handle(const quobel::events::Event& event)
{
    const bool handled = event.handler() != nullptr;
    if (const auto* move = dynamic_cast<const quobel::PositionEvent*>(&event)) {
        // A move outside the control is dropped, and the last point stays where it was.
        if (screen_.control().inside(move->position())) {
            last_point_ = move->position();
            send_move(handled);
        }
    } else if (const auto* press = dynamic_cast<const quobel::SelectPressEvent*>(&event)) {
        // on_press carries no position, so a press at a new point sends a move first. With the
        // last point at (0, 0), a press at (40, 30) gives move_cursor with (40, 30), then
        // on_press.
        if (press->position() != last_point_) {
            last_point_ = press->position();
            send_move(handled);
        }
        // The walk goes over a copy because a handler may attach or detach others from inside
        // on_press, which would invalidate iterators into handlers_. One attached during the walk
        // gets no on_press for this event.
        const std::vector<logic::BaseInputHandler*> walk = handlers_;
        for (logic::BaseInputHandler* handler : walk)
            if (attached(handler))
                handler->on_press(handled);
    } else if (dynamic_cast<const quobel::SelectReleaseEvent*>(&event) != nullptr) {
        const std::vector<logic::BaseInputHandler*> walk = handlers_;
        for (logic::BaseInputHandler* handler : walk)
            if (attached(handler))
                handler->on_release(handled);
    }
    return false;
}

void BaseGameScreen::InputHandler::send_move(bool handled)
{
    const std::vector<logic::BaseInputHandler*> walk = handlers_;
    for (logic::BaseInputHandler* handler : walk)
        if (attached(handler))
            handler->move_cursor(last_point_, handled);
}

bool BaseGameScreen::InputHandler::attached(logic::BaseInputHandler* handler) const
{
    return std::find(handlers_.begin(), handlers_.end(), handler) != handlers_.end();
}

void BaseGameScreen::InputHandler::attach(logic::BaseInputHandler* handler)
{
    if (handler == nullptr)
        return;
    // Duplicates are kept: a handler attached twice is called twice per event and needs two detach
    // calls.
    handlers_.push_back(handler);
    handler->move_cursor(last_point_, true);
}

void BaseGameScreen::InputHandler::detach(logic::BaseInputHandler* handler)
{
    const auto it = std::find(handlers_.begin(), handlers_.end(), handler);
    if (it != handlers_.end())
        handlers_.erase(it);
}

// --- Screen ------------------------------------------------------------------

BaseGameScreen::BaseGameScreen(GameScreenSystem& system)
    : quobel::BasicScreen(system, ""), system_(system), input_handler_(std::make_shared<InputHandler>(*this))
{
    quobel::Control& root = control();
    root.add_child(input_handler_.get());
    root.add_child(&layer0_);
    root.add_child(&middle_);
    root.add_child(&layer1_);
    root.add_child(&layer2_);

    registrator_ = std::make_unique<logic::PacketActionRegistrator>(system.session()->dispatcher());
    for (const vanto::NameId& id :
         {add_renderable_id, attach_control_id, attach_input_handler_id, detach_input_handler_id})
        registrator_->add_handler(id, [this](const logic::BaseAction& action) { on_action(action); });
}

BaseGameScreen::~BaseGameScreen()
{
    // The registered lambdas capture this, so the registrator goes first, while the members they
    // use still exist.
    registrator_.reset();
    levels_.clear();
}

// The id alone picks the cast, so an action sent under one of these ids must be of the matching
// type; other ids are ignored.
void BaseGameScreen::on_action(const logic::BaseAction& action)
{
    if (action.id == add_renderable_id) {
        const auto& add = static_cast<const logic::AddRenderableAction&>(action);
        add_renderable(add.renderable, add.layer, add.level);
    } else if (action.id == attach_control_id) {
        const auto& attach = static_cast<const logic::AttachControlAction&>(action);
        attach_control(attach.control, attach.layer, attach.level);
    } else if (action.id == attach_input_handler_id) {
        input_handler_->attach(static_cast<const logic::InputHandlerAction&>(action).handler);
    } else if (action.id == detach_input_handler_id) {
        input_handler_->detach(static_cast<const logic::InputHandlerAction&>(action).handler);
    }
}

RenderLayerControl* BaseGameScreen::render_layer(int layer)
{
    switch (layer) {
    case 0:
        return &layer0_;
    case 1:
        return &layer1_;
    case 2:
        return &layer2_;
    default:
        return nullptr;
    }
}

// Control layer 2 is render layer 1, so set_layer_visible(2, false) hides layer1_. layer2_ has no
// number here and cannot be hidden or paused this way.
quobel::Control& BaseGameScreen::control_layer(int layer)
{
    switch (layer) {
    case 1:
        return middle_;
    case 2:
        return layer1_;
    default:
        return layer0_;
    }
}

void BaseGameScreen::add_renderable(std::shared_ptr<BaseRenderable> renderable, int layer, int level)
{
    if (RenderLayerControl* target = render_layer(layer))
        target->add_renderable(std::move(renderable), level);
}

void BaseGameScreen::attach_control(quobel::Control* control, int layer, int level)
{
    if (control == nullptr)
        return;
    quobel::Control& parent = control_layer(layer);
    parent.add_child(control);
    std::map<quobel::Control_Impl_*, int>& levels = levels_[&parent];
    levels[control->impl()] = level;

    // Rebuilt from the parent's children: entries of controls that left the
    // parent are dropped.
    const std::map<quobel::Control_Impl_*, int> known = std::move(levels);
    levels.clear();
    std::vector<std::pair<quobel::Control*, int>> listed;
    for (Kivo::Widget* widget : parent.impl()->GetChildren()) {
        auto* child = dynamic_cast<quobel::Control_Impl_*>(widget);
        if (child == nullptr)
            continue;
        const auto it = known.find(child);
        // Children that were not attached through this method have no level and are left out of
        // the sorting.
        if (it == known.end())
            continue;
        listed.emplace_back(child->owner, it->second);
        levels.emplace(child, it->second);
    }
    // The stable sort keeps the child order within a level. With B at 1, A at 5 and a new C at 1
    // last, the result is B, C, A.
    std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // This relies on add_child moving a child that is already there to the end, so the highest
    // level, added last, ends up on top.
    for (const auto& [child, child_level] : listed)
        parent.add_child(child);
}

const std::map<quobel::Control_Impl_*, int>* BaseGameScreen::levels_of(quobel::Control* parent) const
{
    const auto it = levels_.find(parent);
    return it == levels_.end() ? nullptr : &it->second;
}

void BaseGameScreen::set_layer_visible(int layer, bool visible) { control_layer(layer).set_visible(visible); }

void BaseGameScreen::set_layer_paused(int layer, bool paused) { control_layer(layer).set_enabled(!paused); }

void BaseGameScreen::set_level_visible(int layer, int level, bool visible)
{
    if (RenderLayerControl* target = render_layer(layer))
        target->set_level_visible(level, visible);
}

void BaseGameScreen::set_level_paused(int layer, int level, bool paused)
{
    if (RenderLayerControl* target = render_layer(layer))
        target->set_level_paused(level, paused);
}

void BaseGameScreen::on_focus_gained()
{
    quobel::BasicScreen::on_focus_gained();
    const math::Dimensions2<int> size = control().dimensions();
    layer0_.set_dimensions(size);
    middle_.set_dimensions(size);
    layer1_.set_dimensions(size);
    layer2_.set_dimensions(size);
}

void BaseGameScreen::on_calculate()
{
    quobel::BasicScreen::on_calculate();
    if (system_.is_paused())
        return;
    const float dt = system_.frame_time();
    if (layer0_.enabled())
        layer0_.update(dt);
    if (layer1_.enabled())
        layer1_.update(dt);
    // Runs without an enabled test, so layer 2 goes on while layers 0 and 1 are paused; a system
    // pause stops all three.
    layer2_.update(dt);
}

} // namespace vanto::quobel_game::gui
