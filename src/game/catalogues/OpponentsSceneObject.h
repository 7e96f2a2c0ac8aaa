#pragma once

// The hero's rivals in the task race: their names, pace ranges and picture
// sets from the level, the finishing order drawn once per task set (the
// lowest pace finishes first), the faculty each one shows and the score each
// has earned.  The orders, faculties and scores are game state and saved;
// the list and the ranges come from the level at each activation.

#include "game/scene/SceneObject.h"
#include "vanto/util/SortedVectorMap.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel {
class QuobelPropertyHolder;
}

namespace vanto::quobel_game::vor_lane {

class OpponentsSceneObject : public SceneObject {
public:
    static constexpr std::uint32_t version = 2;

    struct OpponentData {
        float min_k = 0.75f;
        float max_k = 1.25f;
        std::shared_ptr<quobel::QuobelPropertyHolder> holder;
    };

    OpponentsSceneObject();
    // A copy keeps the state, not the bindings.
    OpponentsSceneObject(const OpponentsSceneObject& other);
    OpponentsSceneObject& operator=(const OpponentsSceneObject&) = delete;
    ~OpponentsSceneObject() override;

    void write(io::OStream& stream) const override;
    // Versions 0 to 2; what an older version lacks keeps its value.
    void read(io::IStream& stream) override;
    void activate() override;
    void deactivate() override;
    // Makes each listed opponent's character in the scene's table, so that
    // the looks are saved with the game that shows them.
    void on_resources_loaded() override;

    // The opponent names in the level's order.
    const std::vector<std::string>& opponents() const { return opponents_; }
    // The 1-based place of the opponent in the set's finishing order, drawn
    // at the first question for the set; 0 when he is not in it.
    unsigned opponent_place(const std::string& name, const std::string& task_set);
    // The faculty shown for the opponent, drawn at the first question among
    // those neither the hero nor another opponent has; empty when none is
    // left.
    std::string opponent_faculty(const std::string& name);
    // 0 for a name without a score (no entry is made).
    std::uint32_t opponent_score(const std::string& name) const;
    void add_score(const std::string& name, std::uint32_t points);

    const vanto::SortedVectorMap<std::string, std::vector<std::string>>& finishing_orders() const { return finishing_orders_; }
    const std::map<std::string, std::shared_ptr<OpponentData>>& opponent_data() const { return opponent_data_; }
    const vanto::SortedVectorMap<std::string, std::string>& faculties() const { return faculties_; }
    const vanto::SortedVectorMap<std::string, std::uint32_t>& scores() const { return scores_; }

private:
    void on_opponents_changed(const std::string& text);

    // Saved: each a vector in name order, as a save reads them.
    vanto::SortedVectorMap<std::string, std::vector<std::string>> finishing_orders_;
    vanto::SortedVectorMap<std::string, std::uint32_t> scores_;
    std::map<std::string, std::shared_ptr<OpponentData>> opponent_data_;
    std::vector<std::string> opponents_;
    vanto::SortedVectorMap<std::string, std::string> faculties_;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder_;
};

} // namespace vanto::quobel_game::vor_lane
