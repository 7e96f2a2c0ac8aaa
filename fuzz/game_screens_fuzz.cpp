// Arbitrary bytes read as one property file that is the level file of the
// town scene "main" (the jobs catalogue with its wages, shifts, morale and
// conditions; the discounts) and the layout of the building screens
// ("root/gui/game_screens/job" and its buttons, grid and tooltip).  The
// town hall's pair of screens is made by the building screens factory on a
// headless application and plays a fixed script: updates, three shifts,
// a click on and the pointer over every job, each box answered, the pair
// drawn into a memory image, and the close.
// Nothing may read out of bounds, overflow the layout's arithmetic, loop
// without end or leak.
#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/MTRand.h"
#include "game/building_screens/JobButtonsControl.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/interface/BuildingContentControls.h"
#include "game/interface/BuildingScreens.h"
#include "game/scene/Scene.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "platform/Backend.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzScratch.h"

namespace {

using namespace vanto::quobel_game::vor_lane;
namespace quobel = vanto::quobel;

// The backend, the language skin and the application, made once.
struct Headless {
    FuzzScratch scratch{"vorlane-fuzz-game-screens-"};
    std::unique_ptr<Kivo::KivoAppBase> app;
    bool ready = false;

    Headless()
    {
        static const char skin[] = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root><common "
                                   "wage=\"%wage%\" new_job=\"New job\"/><job in_progress=\"%percent%\"/></root>\n";
        const std::string path =
            scratch.Write("skin.xml", reinterpret_cast<const std::uint8_t*>(skin), sizeof(skin) - 1);
        if (path.empty() || !platform::StartBackend("headless"))
            return;
        quobel::Skin::set_language_id("en");
        quobel::Skin::set_data_folder("");
        quobel::Skin::set_layout_size(1024, 768);
        quobel::Skin::set_language_properties_path(path);
        quobel::Skin::set_common_properties_path(path);
        quobel::Skin::set_language_document_path(path);
        quobel::Skin::create_instance(nullptr);
        quobel::Skin::create_common_instance(nullptr);
        app = std::make_unique<Kivo::KivoAppBase>();
        ready = true;
    }
};

void answer(const std::shared_ptr<vanto::quobel_game::gui::MessageBoxControl>& box, const char* button)
{
    if (box)
        box->on_button(button);
}

void play(Scene& scene)
{
    VNBuildingScreensFactory factory;
    const std::shared_ptr<quobel::Control> pair = factory.create_screen("jobs", "ratusha", scene, true);
    auto* main = dynamic_cast<MainBuildingScreenControl*>(pair.get());
    auto* list = main ? dynamic_cast<JobButtonsControl*>(main->content().get()) : nullptr;
    if (list == nullptr)
        return;
    Kivo::MemoryImage screen;
    screen.Create(1024, 768);
    Kivo::Graphics g(&screen);
    const auto step = [&] {
        main->on_update(0.01f);
        list->on_update(0.01f);
    };
    step();
    for (int shift = 0; shift < 3; ++shift) {
        list->work_shift();
        step();
    }
    // Every job clicked (twice, so the hero's job offers work), each box
    // answered in turn, the pointer on each button's centre.
    const char* answers[] = {"yes", "no", "ok"};
    std::vector<std::string> names;
    for (const auto& b : list->buttons())
        names.push_back(b->name);
    int turn = 0;
    for (const std::string& name : names) {
        for (int click = 0; click < 2; ++click) {
            bool available = false;
            for (const auto& b : list->buttons())
                if (b->name == name)
                    available = b->available;
            list->on_job_clicked(name, available);
            answer(list->requirement_box(), answers[turn % 3]);
            answer(list->go_work_box(), answers[turn % 2]);
            ++turn;
            step();
        }
    }
    for (const auto& b : std::vector<std::shared_ptr<ScrolledListControl::ButtonData>>(list->buttons())) {
        const auto at = b->button->absolute_position();
        const auto size = b->button->dimensions();
        (void)list->update_tooltip({at.x + size.width / 2, at.y + size.height / 2});
        step();
    }
    (void)list->update_tooltip({-5, -5});
    list->on_job_clicked("no such job", true);
    list->on_job_clicked("no such job", false);
    step();
    main->on_draw(g);
    list->on_draw(g);
    main->start_leaving();
    list->on_close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Headless headless;
    if (!headless.ready)
        return 0;
    const std::string path = headless.scratch.Write("main.xml", data, size);
    if (path.empty())
        return 0;
    Kivo::SRand(1);
    quobel::PropertyManagers managers;
    quobel::PropertyManagers::set_instance(&managers);
    managers.disable_saving();
    managers.add("main", path);
    managers.add(quobel::common_property_manager_id, path);
    managers.add(quobel::lang_property_manager_id, "");
    {
        auto scene = std::make_shared<Scene>("main");
        auto hero = std::make_shared<HeroSceneObject>();
        hero->needs_init = false;
        auto jobs = std::make_shared<JobsSceneObject>();
        auto discounts = std::make_shared<DiscountsSceneObject>();
        scene->add_object(hero);
        scene->add_object(jobs);
        scene->add_object(discounts);
        vanto::quobel_game::logic::BaseGameSession session;
        auto game = std::make_shared<vanto::quobel_game::logic::BaseGame>();
        game->add_object(scene);
        session.attach_game(game, true);
        hero->params.time_units = 100.0f;
        hero->params.morale = 50.0f;
        play(*scene);
        session.detach_game();
    }
    quobel::PropertyManagers::set_instance(nullptr);
    return 0;
}
