#pragma once

// Controllers that slide controls instead of showing them at once.  The
// speed starts at "start_speed" pixels per second and changes by
// "delta_speed" pixels per second each second, read from the controller's
// layout node (and optionally one node per control).  Controls are held
// weakly: a destroyed control drops out of its movement.

#include "game_framework/render/BaseController.h"
#include "quobel/gui/Vitality.h"
#include "vanto/math/Point2.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace vanto::quobel {
class Control;
class QuobelPropertyHolder;
} // namespace vanto::quobel

namespace vanto::quobel_game::vor_lane {

class MoveControlsController : public BaseController {
public:
    struct ControlEntry {
        VitalityPtr<quobel::Control> control;
        math::Point2<int> shown{0, 0};
        math::Point2<int> hidden{0, 0};
        float start_speed = -1.0f; // -1: the controller's
        float delta_speed = -1.0f; // -1: the controller's
        std::shared_ptr<quobel::QuobelPropertyHolder> holder;
    };
    struct Movement {
        ControlEntry entry;
        math::Point2<int> from{0, 0};
        math::Point2<int> to{0, 0};
        float travelled = 0.0f;
        float speed = 0.0f;
    };

    // Reads the speeds from that node of that manager (the defaults 100 and
    // 0 when the manager does not exist) and follows their later changes.
    MoveControlsController(const std::string& layout_path, const std::string& manager_id);
    ~MoveControlsController() override;

    // Creates or replaces the name's entry; a running movement keeps its copy.
    void add_control(const std::string& name, quobel::Control* control, math::Point2<int> shown,
                     math::Point2<int> hidden);
    // The same, with the control's own speeds from its node (the
    // controller's current speeds as defaults).
    void add_control_with_config(const std::string& name, quobel::Control* control, math::Point2<int> shown,
                                 math::Point2<int> hidden, const std::string& layout_path,
                                 const std::string& manager_id);

    // Empty or unknown position names mean the entry's hidden (show) or
    // shown (hide) point as from and the other as to; a named from point
    // places the control there at once.
    void show(const std::string& name, const std::string& from = {}, const std::string& to = {});
    void hide(const std::string& name, const std::string& from = {}, const std::string& to = {});

    bool is_showing(const std::string& name) const;
    bool is_hiding(const std::string& name) const;
    // Exactly at the shown point; false for an unknown name or a destroyed control.
    bool is_shown(const std::string& name) const;
    // Exactly at the hidden point; true for an unknown name or a destroyed control.
    bool is_hidden(const std::string& name) const;
    // The name's show waits while the blocker is not hidden.
    void add_show_blocker(const std::string& name, const std::string& blocker);
    bool has_control(const std::string& name) const { return controls_.count(name) != 0; }
    // Whether a control stands registered as "buy_button" (the shops' buy button).
    bool has_buy_button() const { return has_control("buy_button"); }

    float start_speed() const { return start_speed_; }
    float delta_speed() const { return delta_speed_; }
    // Speeds set by the owner, until the layout node changes them again.
    void set_speeds(float start_speed, float delta_speed)
    {
        start_speed_ = start_speed;
        delta_speed_ = delta_speed;
    }

    std::map<std::string, math::Point2<int>> positions;

protected:
    void on_update(float dt) override;

private:
    void start(const std::string& name, const std::string& from, const std::string& to, bool showing);
    // One step; true on arrival.
    bool step(Movement& movement, float dt) const;

    std::map<std::string, ControlEntry> controls_;
    std::map<std::string, Movement> showing_;
    std::map<std::string, Movement> hiding_;
    std::map<std::string, std::set<std::string>> wait_sets_;
    float start_speed_ = 100.0f;
    float delta_speed_ = 0.0f;
    std::unique_ptr<quobel::QuobelPropertyHolder> holder_;
};

// Moves one control from where it stands to a target once, then finishes.
class MoveControlController : public BaseController {
public:
    MoveControlController(quobel::Control* control, math::Point2<int> target, const std::string& layout_path,
                          const std::string& manager_id);
    ~MoveControlController() override;

protected:
    void on_update(float dt) override;

private:
    VitalityPtr<quobel::Control> control_;
    math::Point2<int> start_{0, 0};
    math::Point2<int> target_{0, 0};
    float travelled_ = 0.0f;
    float speed_ = 100.0f;
    float delta_speed_ = 0.0f;
    std::unique_ptr<quobel::QuobelPropertyHolder> holder_;
};

} // namespace vanto::quobel_game::vor_lane
