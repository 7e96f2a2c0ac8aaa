// One duel frame mid-round: the duel screen's update and draw into a 1024 x
// 768 memory image while a round plays an attack on a shield (the stadium,
// the opponent, the attack ball, the shield and the four bars), beside
// blitting the same pictures directly at the same places, timed in turns in
// the same run; the target is opaque, as the game's screen image is.
// Counters: microseconds of each, the best of 40 rounds of 20 frames, their
// ratio (goal: within 1.5) and the frame's share of the 10 ms step (goal:
// under 0.2).
#include "framework/display/AppImageServices.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/NativeDisplay.h"
#include "framework/graphics/Graphics.h"
#include "framework/raster/TriangleRasteriser.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/duel_screens/DuelScreen.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/session/Game.h"
#include "game_framework/Identifiers.h"
#include "quobel/PropertyManagers.h"
#include "quobel/animation/A3dModel.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace vanto::quobel_game;
using namespace vanto::quobel_game::vor_lane;
namespace a3d = vanto::quobel::a3d;

constexpr double step_seconds = 0.010;

// Supplies the 32-bit display format for the pictures and the target. It lives on the benchmark's
// stack and is unregistered at the end.
class BenchApp : public Kivo::AppImageServices {
public:
    BenchApp() { format.SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF); }
    Kivo::NativeDisplay format;
    Kivo::NativeDisplay* GetNativeDisplay() override { return &format; }
};

template <class F>
double seconds_of(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Makes a picture of one colour, given as alpha, red, green, blue from the top byte down. An alpha
// below 0xFF, as in the ball and the shield, makes it translucent.
std::shared_ptr<Kivo::MemoryImage> picture(int w, int h, std::uint32_t argb)
{
    auto image = std::make_shared<Kivo::MemoryImage>();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, argb);
    image->SetBits(pixels.data(), w, h, true);
    return image;
}

// An animation of one textured quad at (x, y), lasting `seconds`.
a3d::AnimationRef quad(float x, float y, const std::shared_ptr<Kivo::MemoryImage>& texture, float seconds)
{
    auto a = std::make_shared<a3d::Animation>();
    a3d::Mesh& m = a->meshes.emplace_back();
    const auto w = static_cast<float>(texture->GetWidth()), h = static_cast<float>(texture->GetHeight());
    // Callers give places in screen coordinates with y downwards; the mesh has y upwards, hence
    // the sign change. A corner at (464, 400) is stored as (464, -400).
    auto v = [](float px, float py, float u, float vv) { return a3d::MeshVertex{{px, -py, 0}, {u, vv}, 0xFFFFFFFF}; };
    m.static_geometry.vertices = {v(x, y, 0, 0), v(x + w, y, 1, 0), v(x, y + h, 0, 1), v(x + w, y + h, 1, 1)};
    // Two triangles share the diagonal from top right to bottom left, and both run in the same
    // direction round their corners.
    m.static_geometry.indices = {0, 1, 2, 1, 3, 2};
    m.material.diffuse_color = Kivo::Color(255, 255, 255, 255);
    m.material.map1.texture_name = "quad.png";
    m.material.map1.current_texture = texture;
    // The range starts at 0, so its end is also the length of the animation in seconds.
    m.transform.range_start = 0;
    m.transform.range_end = seconds;
    return a;
}

struct Placed {
    std::shared_ptr<Kivo::MemoryImage> image;
    int x, y;
};

// The round's animations by name, and the places their pictures take.
struct RoundPictures {
    // The duel screen finds its animations here by name, while the direct blits walk the list of
    // placed pictures. The places in both must agree for the comparison to hold.
    std::map<std::string, a3d::AnimationRef> animations;
    std::vector<Placed> drawn;
};

// Replaces the creation of the round's renderable so that its animations come from the benchmark's
// table. The state and the pictures are held by reference and must outlive the screen.
class BenchScreen : public DuelScreenControl2 {
public:
    BenchScreen(Scene& scene, DuelScreenParts parts, DuelState& state, RoundPictures& pictures)
        : DuelScreenControl2(scene, std::move(parts)), state_(state), pictures_(pictures)
    {
    }
    std::shared_ptr<DuelRoundSpellsRenderable> create_round_renderable(Scene&,
                                                                       std::shared_ptr<Kivo::Image> texture) override
    {
        return std::make_shared<DuelRoundSpellsRenderable>(
            state_,
            [this](const std::string& name) {
                // A name that is not in the table gives a null animation. The lambda reaches the
                // table through the screen, so the renderable may ask for names only while the
                // screen exists.
                const auto found = pictures_.animations.find(name);
                return found == pictures_.animations.end() ? nullptr : found->second;
            },
            std::move(texture), [](const std::string&, const std::string&, const std::string&) { return 0.0f; });
    }

private:
    DuelState& state_;
    RoundPictures& pictures_;
};

// Adds a node with its properties to the "main" manager, which must already have been added
// because the result of the lookup is used at once.
void node(vanto::quobel::PropertyManagers& managers, const std::string& path,
          const std::vector<std::pair<std::string, std::string>>& values)
{
    vanto::properties::Properties* n = managers.find("main")->create_node(path);
    for (const auto& [key, value] : values)
        n->add_property(std::make_shared<vanto::properties::Property>(key, value));
}

void DuelFrame(benchmark::State& state)
{
    BenchApp app;
    Kivo::SetAppImageServices(&app);
    Kivo::TriangleRasteriser::FillTable();
    {
        vanto::quobel::PropertyManagers managers;
        managers.disable_saving();
        managers.add("main", "");
        managers.add(common_property_manager_id, "");
        managers.add(lang_property_manager_id, "");
        // Makes the local managers the shared instance, which is where code that is not handed
        // them can find the nodes written below.
        vanto::quobel::PropertyManagers::set_instance(&managers);
        node(managers, "root/scenes/main/duel_opponents", {{"opponents", "B"}});
        node(managers, "root/scenes/main/duel_opponents/casual/regular/B", {{"morale", "40"}, {"magic_units", "50"}});
        // The "spells" value names the child node that holds the spell's data, just as "opponents"
        // names B above. The ids passed to create_duel_spell further down have to match these
        // paths.
        node(managers, "root/scenes/main/spells/duel/bolt/battle", {{"spells", "attack"}});
        node(managers, "root/scenes/main/spells/duel/bolt/battle/attack",
             {{"type", "fire"}, {"value", "20"}, {"duration", "1"}});
        node(managers, "root/scenes/main/spells/duel/wall/battle", {{"spells", "defence"}});
        node(managers, "root/scenes/main/spells/duel/wall/battle/defence",
             {{"type", "fire"}, {"value", "5"}, {"duration", "2"}});

        auto game = std::make_shared<Game>();
        auto scene = std::make_shared<Scene>("main");
        auto hero = std::make_shared<HeroSceneObject>();
        auto opponents = std::make_shared<DuelOpponentsSceneObject>();
        hero->params.morale = 60;
        hero->params.magic_units = 30;
        scene->add_object(hero);
        scene->add_object(opponents);
        game->add_object(scene);
        game->running = true;
        // The duel state that the screen works on belongs to this object, so it is activated and
        // updated once, with no time passing, before the screen is built.
        opponents->activate();
        opponents->on_update(0.0f);

        RoundPictures pictures;
        const auto ball = picture(96, 96, 0xC0F07020u), shield = picture(140, 160, 0x9020A0F0u);
        // These places return in the list of direct blits. The damage animation has no entry
        // there, because the measured moment is meant to show only the attack and the shield.
        pictures.animations["gui/windows/duel/hero_fire_attack"] = quad(464, 400, ball, 1.0f);
        pictures.animations["gui/windows/duel/opponent_fire_defence"] = quad(442, 155, shield, 1.0f);
        pictures.animations["gui/windows/duel/opponent_fire_damage"] = quad(464, 187, ball, 0.6f);
        {
            BenchScreen screen(*scene, make_duel_screen_parts(*scene), opponents->duel, pictures);
            opponents->duel.hero.add_spell(create_duel_spell("main", "attack", "bolt"));
            opponents->duel.opponent.add_spell(create_duel_spell("main", "defence", "wall"));
            // The effects are handed to the screen ready-made and repeat the values of the two
            // spell nodes, 20 for the attack and 5 for the defence.
            DuelRoundEffects theirs;
            theirs.attack["fire"] = 20;
            theirs.defence["fire"] = 5;
            screen.start_round_animation({}, theirs, false);
            // Half-way through the attack, with the shield up: both draw.
            screen.on_update(0.6f);

            Kivo::MemoryImage target;
            target.Create(1024, 768);
            // Opaque black and marked opaque, as the game's screen image is.
            std::fill_n(target.GetBits(), 1024 * 768, 0xFF000000u);
            target.SetImageMode(false, false);
            const auto stadium = picture(1024, 768, 0xFF806040u);
            pictures.drawn = {{stadium, 0, 0}, {shield, 442, 155}, {ball, 464, 400}};
            const auto bar = picture(220, 24, 0xFFD04040u);
            // Gives two columns of two bars: (520, 24), (520, 58), (76, 24) and (76, 58).
            for (int i = 0; i < 4; ++i)
                pictures.drawn.push_back({bar, i < 2 ? 520 : 76, i % 2 ? 58 : 24});

            // The best round of 20 frames of each: other work on a shared
            // machine only ever lengthens a round.
            constexpr int frames = 20;
            // Zero means that no round has been timed yet; the first round replaces it.
            double ours = 0, peer = 0;
            for (auto _ : state) {
                // The target is never cleared between frames: the stadium is opaque and covers all
                // 1024 x 768 pixels, so each frame starts from the same background.
                const double o = seconds_of([&] {
                    for (int i = 0; i < frames; ++i) {
                        Kivo::Graphics g(&target);
                        g.DrawImage(stadium.get(), 0, 0); // the background animation's picture
                        // Passing no time holds the duel at the chosen moment. The 40 rounds draw
                        // 800 frames, and real steps of 10 ms would add up to 8 seconds, far
                        // beyond the attack's one second.
                        screen.on_update(0.0f);
                        screen.on_draw(g);
                    }
                });
                // Draws the same number of frames, also with a new Graphics for each, so that the
                // setup cost falls on both sides. The list order puts the stadium at the bottom.
                const double p = seconds_of([&] {
                    for (int i = 0; i < frames; ++i) {
                        Kivo::Graphics g(&target);
                        for (const Placed& placed : pictures.drawn)
                            g.DrawImage(placed.image.get(), placed.x, placed.y);
                    }
                });
                // Each side keeps its own shortest round, so the two minima may come from
                // different iterations.
                ours = ours == 0 ? o : std::min(ours, o);
                peer = peer == 0 ? p : std::min(peer, p);
            }
            // Holds the number of frames in a round, which turns a round's time into a frame's. A
            // best round of 0.02 s gives 1000 microseconds per frame and a share of 0.1.
            const double rounds = frames;
            state.counters["duel_frame_us"] = ours * 1e6 / rounds;
            state.counters["direct_blits_us"] = peer * 1e6 / rounds;
            state.counters["ratio"] = ours / peer;
            state.counters["share_of_step"] = ours / rounds / step_seconds;
        }
        // The shared instance points to a local object, so it is unset before the managers are
        // destroyed at the end of this block.
        vanto::quobel::PropertyManagers::set_instance(nullptr);
    }
    Kivo::SetAppImageServices(nullptr);
}

// The count is fixed because it is also the number of rounds from which the best is taken.
BENCHMARK(DuelFrame)->Iterations(40);

} // namespace
