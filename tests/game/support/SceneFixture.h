#pragma once

// The screens' tests: a headless application with the layout and language
// managers (an empty language document, so Skin::text answers the path and
// tests compare keys), the level manager "main" read from a few lines of
// level XML, and a running session whose town scene "main" (pictures from a
// table) holds the real hero and catalogues.  Every action dispatched and
// every scene action run is recorded in order with its payload; input goes
// through the real router into the screen the test puts up; time goes in
// fixed 10 ms steps; frames are written as PNG snapshots; the sounds
// played are recorded by name.  A test host installs a building screen's
// four callbacks and records what they were asked.

#include "game/base/GameEvents.h"
#include "game/base/Options.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/catalogues/GoodsSceneObject.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/interface/ButtonsBuildingScreenControl.h"
#include "game/scene/Helpers.h"
#include "game/minigames/MiniGameFixture.h"
#include "game/support/RecordingSounds.h"
#include "game/scene/SceneActions.h"
#include "game/screens/GameScreen.h"
#include "game/town/MapObjects.h"
#include "game_framework/gui/SpotTestSupport.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "platform/display/PngWriter.h"
#include "quobel/ConfigStore.h"
#include "quobel/Sound.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/InputRouter.h"
#include "quobel/gui/WindowMessages.h"
#include "framework/widgets/WidgetManager.h"
#include "quobel/screens/ScreenSystem.h"

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace scene_test {

namespace logic = vanto::quobel_game::logic;
using namespace vanto::quobel_game::vor_lane;

inline const std::string kScene = "root/scenes/main";

// One dispatched action as text, with its payload: "goods_buyed market/cup",
// "get_stat_param_effect morale", "money_spent market 30", "job_maked 8",
// "custom_action enable_home_function name=repair", "not_eat_alarm".
inline std::string describe(const logic::BaseAction& a)
{
    if (a.id == money_spent_id) {
        const auto& m = static_cast<const MoneySpentAction&>(a);
        return "money_spent " + m.place + " " + std::to_string(static_cast<long long>(m.amount));
    }
    if (a.id == get_stat_param_effect_id || a.id == spend_stat_param_effect_id)
        return a.id.name() + " " + static_cast<const StatParamEffectAction&>(a).stat;
    if (a.id == job_maked_id)
        return "job_maked " + std::to_string(static_cast<long long>(static_cast<const JobMakedAction&>(a).wage));
    if (a.id == logic::custom_action_id) {
        const auto& c = static_cast<const logic::CustomAction&>(a);
        std::string line = "custom_action " + c.properties.name();
        for (const auto& [key, value] : c.properties.params())
            line += " " + key + "=" + value;
        return line;
    }
    for (vanto::NameId id : {goods_buyed_id, clothing_buyed_id, furniture_buyed_id, pet_buyed_id, vehicle_buyed_id,
                             super_market_item_buyed_id, food_eaten_id, performance_viewed_id}) {
        if (a.id != id)
            continue;
        const auto& item = static_cast<const ItemEventAction&>(a);
        return a.id.name() + " " + item.group + "/" + item.name;
    }
    return a.id.name();
}

// A scene action as text: its name, then its parameters in key order.
inline std::string describe(const vanto::quobel_game::NamedProperties& record)
{
    std::string line = record.name();
    for (const auto& [key, value] : record.params())
        line += " " + key + "=" + value;
    return line;
}

// Design mode (the application's "debug/@design_mode") on or off for the
// scope, off again after it.
struct DesignModeScope {
    explicit DesignModeScope(bool on) { set(on); }
    ~DesignModeScope() { set(false); }
    DesignModeScope(const DesignModeScope&) = delete;
    DesignModeScope& operator=(const DesignModeScope&) = delete;
    static void set(bool on)
    {
        vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", on);
        vanto::quobel_game::vor_lane::design_mode_value.sync();
    }
};

// Installs the four callbacks and records them.
struct TestHost {
    std::vector<std::u16string> messages;
    int closes = 0;
    int go_sleeps = 0;
    std::vector<bool> exits;

    void install(ButtonsBuildingScreenControl& shop)
    {
        shop.close_callback = [this] { ++closes; };
        shop.message_callback = [this](const std::u16string& text) { messages.push_back(text); };
        shop.show_go_sleep_callback = [this] { ++go_sleeps; };
        shop.show_exit_callback = [this](bool show) { exits.push_back(show); };
    }
    // The message line: the last text shown, empty when cleared or never set.
    std::u16string line() const { return messages.empty() ? std::u16string() : messages.back(); }
};

// The town scene with pictures from a table, recording the scene actions it
// runs before running them.
struct RecordingScene : minigame_test::PictureScene {
    void run_actions(const std::vector<vanto::quobel_game::NamedProperties>& actions) override
    {
        for (const auto& record : actions)
            scripts.push_back(describe(record));
        minigame_test::PictureScene::run_actions(actions);
    }
    std::vector<std::string> scripts;
};

struct SceneFixture : spot_test::SpotFixture {
    logic::BaseGameSession session;
    std::shared_ptr<logic::BaseGame> game = std::make_shared<logic::BaseGame>();
    std::shared_ptr<RecordingScene> scene = std::make_shared<RecordingScene>();
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();
    std::shared_ptr<GoodsSceneObject> goods = std::make_shared<GoodsSceneObject>();
    std::shared_ptr<DiscountsSceneObject> discounts = std::make_shared<DiscountsSceneObject>();
    std::shared_ptr<JobsSceneObject> jobs = std::make_shared<JobsSceneObject>();
    // The actions dispatched, in order (attach_control apart, below).
    std::vector<std::string> actions;
    std::vector<logic::AttachControlAction> attached;
    TestHost host;
    // The real router over the application's widgets, for put_up screens.
    std::unique_ptr<vanto::screens::ScreenSystem> router_screens;
    std::unique_ptr<vanto::quobel::InputRouter> router;

    void SetUp() override
    {
        SpotFixture::SetUp();
        vanto::set_type_name(typeid(RecordingScene), "class vanto::quobel_game::vor_lane::Scene");
        managers.add("main", "");
        hero->needs_init = false;
        vanto::quobel::reset_sound_state();
        auto recording = std::make_unique<RecordingSounds>();
        sounds_ = recording.get();
        app->soundManager = std::move(recording);
    }
    void TearDown() override
    {
        while (!put_up_.empty())
            take_down(*put_up_.back());
        kept_.clear();
        router.reset();
        router_screens.reset();
        session.detach_game();
        scene->images.clear();
        scene->animations.clear();
        vanto::properties::clear_property_value_selecters();
        vanto::quobel::reset_sound_state();
        SpotFixture::TearDown();
        sounds_ = nullptr;
    }

    // The sounds played so far by name ("relax_dom"), in order; forgotten
    // with `clear_sounds`.
    const std::vector<std::string>& played_sounds() const { return sounds_->played; }
    void clear_sounds() { sounds_->played.clear(); }
    // From now on the sounds played also join `actions` as "sound NAME", so
    // that a test sees them in order with what was dispatched.
    void log_sounds_with_actions() { sounds_->log = &actions; }

    // --- The level ---
    void level(const std::string& node, const std::string& name, const std::string& value)
    {
        set("main", kScene + "/" + node, name, value);
    }
    // The level's scene node read from a few lines of XML, such as
    // R"(<jobs jobs="cook"><cook building="taverna" wage="10"/></jobs>)".
    void level_xml(const std::string& scene_body)
    {
        write_and_load("main", "level.xml",
                       "<root><scenes><main>" + scene_body + "</main></scenes></root>");
    }
    // The common layouts read from XML below "root".
    void layout_xml(const std::string& body)
    {
        write_and_load(vanto::quobel::common_property_manager_id, "layout.xml", "<root>" + body + "</root>");
    }
    void text(const std::string& key, const std::u16string& value) { vanto::quobel::Skin::instance()->set_text(key, value); }

    // A building of the town, open or closed.
    std::shared_ptr<BuildingSceneObject> building(const std::string& name, bool enabled = true)
    {
        auto b = std::make_shared<BuildingSceneObject>(name);
        b->set_enabled(enabled);
        scene->add_object(b);
        return b;
    }

    // The action ids recorded into `actions`.
    virtual std::vector<vanto::NameId> recorded_ids() const
    {
        return {goods_buyed_id,       get_stat_param_effect_id, money_spent_id,     clothing_buyed_id,
                furniture_buyed_id,   pet_buyed_id,             vehicle_buyed_id,   super_market_item_buyed_id,
                job_maked_id,         spend_stat_param_effect_id, not_eat_alarm_id, cant_job_low_morale_id,
                logic::custom_action_id};
    }

    // Adds the objects and runs the session, which reads the catalogues.
    void start()
    {
        scene->add_object(hero);
        scene->add_object(goods);
        scene->add_object(discounts);
        scene->add_object(jobs);
        game->add_object(scene);
        session.attach_game(game, true);
        auto& d = session.dispatcher();
        for (vanto::NameId id : recorded_ids())
            handlers_.push_back(
                d.add_handler(id, [this](const logic::BaseAction& a) { actions.push_back(describe(a)); }));
        handlers_.push_back(d.add_handler(vanto::quobel_game::attach_control_id, [this](const logic::BaseAction& a) {
            attached.push_back(static_cast<const logic::AttachControlAction&>(a));
        }));
    }
    // A fresh town for the next row of a table: the game detached, new
    // objects, nothing recorded; the level and the layouts stay.
    void restart()
    {
        for (int id : handlers_)
            session.dispatcher().remove_handler(id);
        handlers_.clear();
        session.detach_game();
        game = std::make_shared<logic::BaseGame>();
        scene = std::make_shared<RecordingScene>();
        hero = std::make_shared<HeroSceneObject>();
        hero->needs_init = false;
        goods = std::make_shared<GoodsSceneObject>();
        discounts = std::make_shared<DiscountsSceneObject>();
        jobs = std::make_shared<JobsSceneObject>();
        actions.clear();
        attached.clear();
        host = TestHost();
    }
    // Today's offer: the share off at the place.
    void offer(const std::string& place, float discount)
    {
        level("discounts", "discounts", "today");
        level("discounts/today", "place", place);
        level("discounts/today", "discount", std::to_string(discount));
        level("discounts/today", "probability", "1");
        discounts->discounts_enabled = true;
    }
    // A picture of the size for the resource name.
    void picture(const std::string& name, int width, int height, std::uint32_t argb = 0xFFFFFFFFu)
    {
        scene->images[name] = spot_test::solid(width, height, argb);
    }

    // --- Input, time and frames ---
    // The control becomes a top-level widget that the router offers input
    // to; it is kept until the test ends.
    void put_up(const std::shared_ptr<vanto::quobel::Control>& control)
    {
        kept_.push_back(control);
        put_up(*control);
    }
    // The same for a control the test owns: take it down before it goes.
    void put_up(vanto::quobel::Control& control)
    {
        if (!router) {
            router_screens = std::make_unique<vanto::screens::ScreenSystem>();
            app->width = 1024;
            router = std::make_unique<vanto::quobel::InputRouter>(*app->widgetManager, *app, *router_screens);
        }
        app->widgetManager->AddWidget(control.impl());
        put_up_.push_back(&control);
    }
    void take_down(vanto::quobel::Control& control)
    {
        app->widgetManager->RemoveWidget(control.impl());
        std::erase(put_up_, &control);
    }
    void move(int x, int y) { router->on_input_message(0x0200, 0, window_messages::at(x, y)); }
    void click(int x, int y)
    {
        move(x, y);
        router->on_input_message(0x0201, 1, window_messages::at(x, y));
        router->on_input_message(0x0202, 0, window_messages::at(x, y));
    }
    void wheel(int steps) { router->on_input_message(0x020A, std::uintptr_t(std::uint16_t(steps * 120)) << 16, 0); }
    // `count` fixed steps of the application (10 ms each): every control
    // put up is updated.
    void steps(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            app->widgetManager->UpdateFrame();
    }
    // The screen of 1024 x 768 with every control put up drawn, written as
    // a PNG when a path is given.
    std::shared_ptr<Kivo::MemoryImage> snapshot(const std::string& png = {})
    {
        auto picture = std::make_shared<Kivo::MemoryImage>();
        picture->Create(1024, 768);
        picture->Clear();
        {
            Kivo::Graphics g(picture.get());
            app->widgetManager->DrawWidgetsTo(&g);
        }
        if (!png.empty())
            platform::WritePng(png, picture->GetBits(), picture->GetWidth(), picture->GetHeight(),
                               picture->GetWidth() * 4);
        return picture;
    }

private:
    void write_and_load(const char* manager, const std::string& file, const std::string& body)
    {
        {
            std::ofstream out(file, std::ios::binary);
            out << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" << body << "\n";
        }
        managers.find(manager)->load_file(file);
    }
    std::vector<vanto::quobel::Control*> put_up_;
    std::vector<int> handlers_;
    RecordingSounds* sounds_ = nullptr;
    std::vector<std::shared_ptr<vanto::quobel::Control>> kept_;
};

} // namespace scene_test
