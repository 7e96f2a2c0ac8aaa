#pragma once

// The design-mode pickers that fill a property by pointing at the town map:
// buildings and way points.  While one picks, an overlay over the whole
// window swallows the input, marks what lies under the cursor and records
// the click; the property window polls the picker and takes its result.

#include "quobel/gui/Control.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Kivo {
class SysFont;
}

namespace vanto::quobel_game::vor_lane {

class BuildingSceneObject;
class Scene;
class SubjectPoint;
class SubjectPointsHolder;

// The box of a way point on the map: 20 x 20 around its centre, the right
// and bottom edges outside.
bool in_point_box(const math::Point2<int>& centre, const math::Point2<int>& point);
// The first point, in ascending name order, whose box holds the point.
std::shared_ptr<SubjectPoint> point_under(const SubjectPointsHolder& points, const math::Point2<int>& point);

class SelectBuildingPropertyValueSelecter : public vanto::properties::CustomPropertyValueSelecter {
public:
    // Raised above everything while hovered: the largest draw level.
    static constexpr int hovered_level = 2147483647;

    class ObjectSelecterControl : public quobel::Control {
    public:
        // Every building of the scene; the chosen ones are those the value
        // names (names of no building are dropped).
        ObjectSelecterControl(Scene& scene, const std::string& value);
        ~ObjectSelecterControl() override;

        quobel::AcceptResult accepts(const quobel::events::Event& event) override;
        quobel::HandleResult handle(const quobel::events::Event& event) override;
        void on_draw(Kivo::Graphics& g) override;

        // The chosen buildings' names joined with "; ".
        std::string result_text() const;
        bool cancelled = false;
        bool accepted = false;
        std::shared_ptr<BuildingSceneObject> hovered_building() const { return hovered.lock(); }

    private:
        void hover(const math::Point2<int>& point);
        void restore_hovered();

        std::vector<std::weak_ptr<BuildingSceneObject>> candidates;
        std::set<std::weak_ptr<BuildingSceneObject>, std::owner_less<std::weak_ptr<BuildingSceneObject>>> chosen;
        std::weak_ptr<BuildingSceneObject> hovered;
        // The label's font, made at the first label drawn; it goes with the
        // overlay, while the application that holds its pictures lives.
        std::unique_ptr<Kivo::SysFont> label_font;
    };

    SelectBuildingPropertyValueSelecter() = default;
    ~SelectBuildingPropertyValueSelecter() override;

    void start(const std::string& value) override;
    void stop() override;
    bool has_result() const override;
    std::string result() const override;
    bool poll() override;

    const std::shared_ptr<ObjectSelecterControl>& overlay() const { return overlay_; }

private:
    std::shared_ptr<ObjectSelecterControl> overlay_;
    bool custom_cursors_ = true;
};

// The class name keeps the spelling the level files' tools know.
class SelectSubjectPointPrortyValueSelecter : public vanto::properties::CustomPropertyValueSelecter {
public:
    class ObjectSelecterControl : public quobel::Control {
    public:
        // The holder is held weakly: the scene drops it when it deactivates,
        // and with it gone the overlay picks nothing and only swallows input.
        ObjectSelecterControl(std::weak_ptr<SubjectPointsHolder> points, const std::string& value);

        quobel::AcceptResult accepts(const quobel::events::Event& event) override;
        quobel::HandleResult handle(const quobel::events::Event& event) override;
        void on_draw(Kivo::Graphics& g) override;

        std::shared_ptr<SubjectPoint> chosen_point() const { return chosen.lock(); }
        std::shared_ptr<SubjectPoint> hovered_point() const { return hovered.lock(); }
        std::string result_text;
        bool cancelled = false;
        bool accepted = false;

    private:
        std::weak_ptr<SubjectPointsHolder> points;
        std::weak_ptr<SubjectPoint> chosen;
        std::weak_ptr<SubjectPoint> hovered;
    };

    SelectSubjectPointPrortyValueSelecter() = default;
    ~SelectSubjectPointPrortyValueSelecter() override;

    void start(const std::string& value) override;
    void stop() override;
    bool has_result() const override;
    std::string result() const override;
    bool poll() override;

    const std::shared_ptr<ObjectSelecterControl>& overlay() const { return overlay_; }

private:
    std::shared_ptr<ObjectSelecterControl> overlay_;
    bool custom_cursors_ = true;
};

std::shared_ptr<SelectBuildingPropertyValueSelecter> make_building_picker();
std::shared_ptr<SelectSubjectPointPrortyValueSelecter> make_subject_point_picker();

} // namespace vanto::quobel_game::vor_lane
