#pragma once

// The statistics sheet's skill panels: per skill of the hero its icon,
// name, a progress bar and "value / max", each panel at its own place; the
// skill under the cursor shows its description above the cursor.

#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Control.h"

#include <map>
#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class PropertyControlHolder;
class QuobelPropertyHolder;
class Tooltip;
} // namespace vanto::quobel

namespace vanto::quobel_game::vor_lane {

class Scene;

class StatsControl : public quobel::Control {
public:
    struct StatData {
        std::string skill;
        gui::SpotsPanel panel;
        std::shared_ptr<quobel::QuobelPropertyHolder> holder;
    };

    StatsControl(const std::string& path, const std::string& manager_id, Scene* scene);
    ~StatsControl() override;

    // The skill whose panel holds the screen point; empty for none.
    std::string stat_from_point(const math::Point2<int>& point);

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    // Shows, moves and drops the description; never handles.
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_draw(Kivo::Graphics& g) override;

    const std::map<std::string, std::shared_ptr<StatData>>& panels() const { return panels_; }
    const std::string& hovered() const { return hovered_; }
    const std::shared_ptr<quobel::Tooltip>& description() const { return description_; }

private:
    void drop_description();

    Scene* scene_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
    std::shared_ptr<Kivo::Image> background_;
    std::string hovered_;
    std::shared_ptr<quobel::Tooltip> description_;
    std::map<std::string, std::shared_ptr<StatData>> panels_;
};

} // namespace vanto::quobel_game::vor_lane
