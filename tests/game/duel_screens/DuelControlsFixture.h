/*
 * Stands a duel control between a scripted input and a recording session. SetUp joins game, scene
 * and session and turns dispatched actions into plain vectors that a test can compare. send()
 * stores the point in the shared input, builds an event on it and hands that straight to the
 * control, so the point is in the control's own coordinates. A derived SetUp calls this one first
 * and then fills the scene's tables, and TearDown detaches the game before it empties them.
 */
#pragma once

// The duel controls' tests: a headless application with the layout and
// language managers (spot_test::SpotFixture), the level manager "main", and
// a session whose game holds the town scene "main" with pictures and
// animations from tables; the cursors and attached controls dispatched are
// recorded, and a spells catalogue the test fills.

#include "game/duel_screens/SpellsBook.h"
#include "game/minigames/MiniGameFixture.h"
#include "game/screens/GameScreen.h"
#include "game_framework/gui/SpotTestSupport.h"

#include "quobel/gui/Events.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace duel_controls_test {

namespace logic = vanto::quobel_game::logic;
using namespace vanto::quobel_game::vor_lane;

// With its sets empty it calls each spell learned and complete, and without a cost. A test names
// just the exceptions.
struct FakeSpellsCatalogue : SpellsBookCatalogue {
    std::vector<std::string> spells(const std::string& group) const override
    {
        asked_group = group;
        return listed;
    }
    bool is_learned(const std::string&, const std::string& spell) const override
    {
        return not_offered.count(spell) == 0;
    }
    bool learning_complete(const std::string&, const std::string& spell) const override
    {
        return incomplete.count(spell) == 0;
    }
    std::optional<float> use_units(const std::string&, const std::string& spell) const override
    {
        auto it = costs.find(spell);
        // A spell without an entry has no cost at all, which differs from a cost of 0.
        return it == costs.end() ? std::nullopt : std::optional<float>(it->second);
    }
    std::vector<std::string> listed;
    std::set<std::string> not_offered;
    std::set<std::string> incomplete;
    std::map<std::string, float> costs;
    // Mutable because the const query writes it; it holds the group of the latest call to
    // spells().
    mutable std::string asked_group;
};

struct DuelControlsFixture : spot_test::SpotFixture {
    void SetUp() override
    {
        SpotFixture::SetUp();
        // Registers the picture scene's type under the name of the real Scene class, ahead of the
        // scene being added to the game.
        vanto::set_type_name(typeid(minigame_test::PictureScene), "class vanto::quobel_game::vor_lane::Scene");
        managers.add("main", "");
        game->add_object(scene);
        session.attach_game(game, true);
        auto& d = session.dispatcher();
        d.add_handler(vanto::quobel_game::set_cursor_id, [this](const logic::BaseAction& a) {
            // The cast relies on the id the handler is registered for: it is not checked at run
            // time.
            cursors.push_back(static_cast<const logic::SetCursorAction&>(a).name);
        });
        d.add_handler(vanto::quobel_game::attach_control_id, [this](const logic::BaseAction& a) {
            const auto& c = static_cast<const logic::AttachControlAction&>(a);
            attached.push_back({c.control, c.layer, c.level});
        });
    }
    void TearDown() override
    {
        session.detach_game();
        scene->images.clear();
        scene->animations.clear();
        SpotFixture::TearDown();
    }

    // A cursor event at the point.
    template <class E>
    bool send(vanto::quobel::Control& control, vanto::math::Point2<int> at, vanto::quobel::Control* handled_by = nullptr)
    {
        // The position has to be set before the event is made from the input.
        input.set_position(at);
        E event = make_event<E>();
        // Null leaves the event free; otherwise it arrives as one that another control has already
        // taken.
        event.set_handler(handled_by);
        return control.handle(event).value();
    }
    bool move(vanto::quobel::Control& control, vanto::math::Point2<int> at)
    {
        return send<vanto::quobel::PositionEvent>(control, at);
    }

    struct Attached {
        vanto::quobel::Control* control;
        int layer;
        int level;
    };

    vanto::quobel::Input input;
    logic::BaseGameSession session;
    std::shared_ptr<logic::BaseGame> game = std::make_shared<logic::BaseGame>();
    std::shared_ptr<minigame_test::PictureScene> scene = std::make_shared<minigame_test::PictureScene>();
    std::vector<std::string> cursors;
    std::vector<Attached> attached;

private:
    template <class E>
    E make_event()
    {
        // The position event takes a second argument, and the press and release events take the
        // input alone. The branch is settled at compile time, since neither call would compile for
        // the other kind.
        if constexpr (std::is_same_v<E, vanto::quobel::PositionEvent>)
            return E(input, {0, 0});
        else
            return E(input);
    }
};

} // namespace duel_controls_test
