// The town's clothing, pets, goods and offers in the whole game: a new game
// reads them from the sample level and draws the pet shop's picture; what
// the hero bought, wears and subscribed to comes back after the window's
// close and Continue.

#include "RunGameHarness.h"

#include "game/catalogues/Catalogues.h"
#include "game/hero/HeroSceneObject.h"

#include <gtest/gtest.h>

using namespace run_game_test;

namespace {

// What the catalogues hold of the hero's purchases.
struct Purchases {
    // In the order worn_at gives them, so the comparison also notices clothes that come back in
    // another order.
    std::vector<std::string> worn;
    // Below zero means the hero does not own the shirt; shirt_colors then stays at its default.
    std::int32_t owned_shirt = -1;
    vl::PartColors shirt_colors;
    bool has_pet = false;
    vl::PartChoices pet_picture;
    bool has_amulet = false;
    std::int32_t subscribed_until = -1;
    bool discounts_enabled = false;
    float charm = 0.0f;
    float charm_max = 0.0f;

    // Compares every field, floats exactly, so a field added here joins the Continue check without
    // further code, as long as its type has ==.
    bool operator==(const Purchases&) const = default;
};

// Used for both runs, so the two results differ only if the state does. It follows the scene's
// catalogues and hero without null checks, so call it only once the town is loaded.
Purchases purchases_of(vl::Scene& scene)
{
    Purchases p;
    for (std::uint32_t i = 0; i < scene.clothings()->worn_count("atelie"); ++i)
        p.worn.push_back(scene.clothings()->worn_at("atelie", i));
    p.owned_shirt = scene.clothings()->owned_index("atelie", "shirt_1");
    // The index is signed until this check; casting -1 would ask for entry 4294967295.
    if (p.owned_shirt >= 0)
        p.shirt_colors = scene.clothings()->owned_colors("atelie", static_cast<std::uint32_t>(p.owned_shirt));
    p.has_pet = scene.pets()->has_item("zooshop", "ptic_1");
    p.pet_picture = scene.pets()->pets_image().choices();
    p.has_amulet = scene.goods()->has_item("shop", "amulet");
    p.subscribed_until = scene.discounts()->subscribed_until;
    p.discounts_enabled = scene.discounts()->discounts_enabled;
    p.charm = scene.hero()->skills.value("charm");
    p.charm_max = scene.hero()->skills.max_value("charm");
    return p;
}

struct CataloguesRun : RunGameHarness {
    void SetUp() override
    {
        RunGameHarness::SetUp();
        install_game();
    }
};

} // namespace

// Two runs share one installed game: the first buys and closes the window, the second picks
// Continue and must read equal purchases.
TEST_F(CataloguesRun, ANewGamesCataloguesComeFromTheLevelAndTheirStateSurvivesContinue)
{
    // Also the hook's done flag: once it is filled, later frames change nothing more.
    std::optional<Purchases> bought;
    std::size_t offers = 0;
    std::uint32_t clothes = 0, pets = 0, bird_variants = 0;
    bool pet_picture = false;
    RunSettings settings;
    settings.close_after_town_frames = 0;
    int running = 0;
    settings.hook = [&](const vl::GameRunView& view, const FrameView& seen) {
        vl::Game* game = game_of(view);
        if (!seen.running || game == nullptr || game->current_scene == nullptr || bought)
            return;
        vl::Scene& scene = *game->current_scene;
        // Frames one and two of the running town return here; the third does the reading and the
        // buying.
        if (++running < 3) // the pet picture is drawn once the scene's resources are in
            return;
        // The counts are taken before anything is bought, so they are the sample level's own.
        clothes = scene.clothings()->clothing_count("atelie");
        pets = scene.pets()->item_count("zooshop");
        offers = scene.discounts()->offers().size();
        pet_picture = scene.pets()->pets_image().created();
        bird_variants = scene.pets()->pets_image().part_set_count("ptic");

        // The hero buys and wears a shirt, a pet, the amulet and the paper.
        scene.clothings()->add_owned("shirt_1", "atelie", {{0.3f, 0.5f, 0.1f}});
        scene.clothings()->put_on("atelie", "shirt_1");
        // This writes straight into the shop's owned set, so the picture's variant and colours are
        // set by hand below to give the comparison something to find.
        scene.pets()->owned()["zooshop"].insert("ptic_1");
        scene.pets()->pets_image().set_part_set("ptic", 0);
        scene.pets()->pets_image().set_part_colors("ptic", {{0.08f, 0.4f, 0.2f}});
        scene.goods()->add_item("shop", "amulet");
        scene.discounts()->discounts_enabled = true;
        scene.discounts()->subscribe();
        // Taken after the last change and before the close, so it is exactly what the save has to
        // bring back.
        bought = purchases_of(scene);
        platform::headless::InjectClose();
    };
    const RunResult first = run(settings);
    ASSERT_EQ(first.status, 0);
    // Stops here when the hook never got to buy, because the lines below dereference the optional.
    ASSERT_TRUE(bought) << "the town never ran";
    EXPECT_EQ(clothes, 9u) << "the boy's clothes of the atelier";
    EXPECT_EQ(pets, 3u);
    EXPECT_EQ(offers, 3u);
    EXPECT_TRUE(pet_picture) << "the pet shop's picture was not built";
    EXPECT_EQ(bird_variants, 2u);
    EXPECT_EQ(bought->worn, (std::vector<std::string>{"shirt_1"}));
    EXPECT_EQ(bought->pet_picture.count("ptic"), 1u);
    EXPECT_TRUE(bought->has_amulet);
    EXPECT_GT(bought->subscribed_until, 0);

    std::optional<Purchases> continued;
    RunSettings next;
    bool chosen = false;
    next.hook = [&](const vl::GameRunView& view, const FrameView& seen) {
        vl::MainMenuScreen* menu = view.menu;
        // Continue is pressed once, on the first frame with a built menu and no game yet.
        if (!chosen && menu != nullptr && menu->menu_built() && game_of(view) == nullptr) {
            chosen = true;
            menu->continue_game();
        }
        vl::Game* game = game_of(view);
        // The first running frame is enough here, and reading early leaves the town little time to
        // change the hero's charm.
        if (seen.running && !continued && game != nullptr && game->current_scene != nullptr)
            continued = purchases_of(*game->current_scene);
    };
    const RunResult second = run(next);
    EXPECT_EQ(second.status, 0);
    ASSERT_TRUE(continued) << "the continued town never ran";
    EXPECT_EQ(*continued, *bought);
}
