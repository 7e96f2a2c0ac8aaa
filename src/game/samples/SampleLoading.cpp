/*
 * Steps the game resources behind a progress bar, then replaces the bar with animated copies of
 * one badge picture. The layer control drives it all: its update calls SampleLoading::update, and
 * its draw sets drawn_, which update needs to see before it makes another loading step or removes
 * the bar. In each update the controllers run first, moving the arc badge, and the layer's
 * renderables follow with the same time step. The badges are built once, after the load is done.
 */
#include "game/samples/SampleLoading.h"

#include "game/base/GamePaths.h"
#include "game_framework/render/ArcController.h"
#include "game_framework/render/ImageRenderable.h"
#include "game_framework/render/ImageUtils.h"
#include "game_framework/render/RenderLayerControl.h"
#include "game_framework/resources/GameResources.h"
#include "game_framework/resources/ResourcesLoader.h"

#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"

#include <algorithm>
#include <cmath>

namespace vanto::quobel_game::vor_lane {

namespace {

const Kivo::Color glow_color(255, 200, 90);

// Larger than half a badge, so that the halo shows around it: 92 against 64 for a picture 128 wide
// leaves 28 pixels on each side.
constexpr int halo_radius = 92;
constexpr int rim_radius = 7;
constexpr std::uint8_t rim_threshold = 128;

// Turns at a steady rate and swells and shrinks about its centre.
class TurningBadge : public ImageRenderable {
public:
    TurningBadge(std::shared_ptr<Kivo::Image> image, math::Point2<int> place)
        : ImageRenderable(std::move(image)), place_(place)
    {
        // Sets scale, rotation and position at once, so that a draw before the first update
        // already shows the badge in its place.
        place_at(0.0f);
    }

protected:
    void on_update(float dt) override
    {
        time_ += dt;
        place_at(time_);
    }

private:
    // The position is the top-left corner of the scaled picture, so it has to move with the scale
    // to keep the centre still. For a 128 x 128 picture at (48, 300) the centre is (112, 364); at
    // t = 0 the scale is 0.8, half the scaled size is 51.2, and the corner is rounded to (61,
    // 313).
    void place_at(float t)
    {
        // The scale runs between 0.6 and 1.0, so the badge does not grow beyond its own size; one
        // swing takes about 3.14 seconds.
        const float scale = 0.8f + 0.2f * std::sin(t * 2.0f);
        set_rotation(t * 0.9f);
        set_scale(scale);
        const math::Dimensions2<int> size = image_size();
        const float cx = static_cast<float>(place_.x) + static_cast<float>(size.width) / 2.0f;
        const float cy = static_cast<float>(place_.y) + static_cast<float>(size.height) / 2.0f;
        set_position({static_cast<int>(std::lround(cx - static_cast<float>(size.width) * scale / 2.0f)),
                      static_cast<int>(std::lround(cy - static_cast<float>(size.height) * scale / 2.0f))});
    }

    math::Point2<int> place_;
    float time_ = 0.0f;
};

// Added onto what lies under it, its strength pulsing.
class PulsingGlow : public ImageRenderable {
public:
    PulsingGlow(std::shared_ptr<Kivo::Image> image, int level, float phase) : ImageRenderable(std::move(image), level)
    {
        set_draw_mode(1); // additive
        // Starting the clock at the phase keeps two glows out of step: with phase 0 the strength
        // begins at 0.6, with phase 1 at about 0.66 and already falling.
        time_ = phase;
        set_alpha(strength());
    }

protected:
    void on_update(float dt) override
    {
        time_ += dt;
        set_alpha(strength());
    }

private:
    // Stays between 0.2 and 1.0, so the glow does not vanish; one pulse takes about 2.1 seconds.
    float strength() const { return 0.6f + 0.4f * std::sin(time_ * 3.0f); }

    float time_ = 0.0f;
};

math::Vector2<float> to_vector(math::Point2<int> p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

} // namespace

// ------------------------------------------------------------ SampleLoading

// The render layer's control: it takes no input, moves the loading on every
// framework update and tells it when its picture was drawn.
class SampleLoading::LayerControl : public gui::RenderLayerControl {
public:
    // Made while SampleLoading is still being constructed, so it may only store the reference here
    // and not use the owner.
    explicit LayerControl(SampleLoading& owner) : owner_(owner) { impl()->mMouseVisible = false; }

    void on_update(float dt) override
    {
        owner_.update(dt);
        // Asks for a redraw after every update. Loading depends on it: without a draw drawn_ stays
        // false and no further step is made.
        mark_dirty();
    }

    void on_draw(Kivo::Graphics& g) override
    {
        gui::RenderLayerControl::on_draw(g);
        owner_.drawn_ = true;
    }

private:
    SampleLoading& owner_;
};

// Keeps typed references beside those given to the layer, for the accessors and for placing the
// arc badge in update.
struct SampleLoading::Badges {
    std::shared_ptr<TurningBadge> turning;
    std::shared_ptr<PulsingGlow> halo;
    std::shared_ptr<ImageRenderable> glowing;
    std::shared_ptr<PulsingGlow> rim;
    std::shared_ptr<ImageRenderable> grey;
    std::shared_ptr<ImageRenderable> arc;
};

SampleLoading::SampleLoading(quobel::Control& root, std::shared_ptr<GameResources> resources,
                             std::shared_ptr<Kivo::Image> badge)
    : resources_(std::move(resources)), badge_(std::move(badge)), layer_(std::make_unique<LayerControl>(*this))
{
    // The size is read once, for both the layer and the bar; a later change of the root's size is
    // not followed.
    const math::Dimensions2<int> size = root.dimensions();
    root.add_child(layer_.get());
    layer_->set_position({0, 0});
    layer_->set_dimensions(size);
    bar_ = std::make_shared<LoadingBarRenderable>(size.width, size.height);
    layer_->add_renderable(bar_, loading_level);
}

SampleLoading::~SampleLoading()
{
    // The arc's setter holds a plain pointer to its badge, so the controllers are finished while
    // badges_ still keeps that badge alive.
    controllers_.finish_all();
    layer_->clear();
}

std::shared_ptr<GameResources> SampleLoading::make_game_resources()
{
    auto resources = std::make_shared<GameResources>(data_folder(), data_language_folder(), "fonts", "gui", "sounds");
    resources->load();
    return resources;
}

std::shared_ptr<Kivo::Image> SampleLoading::load_badge()
{
    return framework_resource_loaders()->load_image(badge_path);
}

std::unique_ptr<SampleLoading> SampleLoading::attach(quobel::Control& root)
{
    return std::make_unique<SampleLoading>(root, make_game_resources(), load_badge());
}

void SampleLoading::update(float dt)
{
    // Each loading step, and the full bar, is shown before the next.
    if (!done_ && drawn_) {
        // Uses up the draw: the next step has to wait until on_draw sets the flag again.
        drawn_ = false;
        ++loading_frames_;
        const bool more = resources_->load_step();
        const std::uint32_t total = resources_->resource_count();
        const std::uint32_t loaded = resources_->loaded_count();
        // An empty resource set counts as full, which avoids dividing zero by zero. With 3 of 12
        // loaded the bar stands at 0.25.
        bar_->set_progress(total == 0 ? 1.0f : static_cast<float>(loaded) / static_cast<float>(total));
        // The branch that removes the bar cannot run in this same call, and drawn_ was cleared
        // above, so the last progress is drawn before the bar goes.
        done_ = !more;
    } else if (done_ && !badges_shown_ && drawn_) {
        bar_->kill();
        show_badges();
    }
    // Runs before the layer's update, so the arc badge has its new position by then. Badges made
    // just above already get this time step.
    controllers_.update(dt);
    if (arc_ && arc_->is_finished() && badges_ && badges_->arc)
        badges_->arc->set_position(arc_place); // the last step hands out no position
    layer_->update(dt);
}

void SampleLoading::show_badges()
{
    // Set before the check for a picture, so that update does not come back here when there is
    // none.
    badges_shown_ = true;
    if (!badge_)
        return;
    auto badges = std::make_unique<Badges>();
    const math::Dimensions2<int> size{badge_->GetWidth(), badge_->GetHeight()};

    badges->turning = std::make_shared<TurningBadge>(badge_, turning_place);

    // With a 128 x 128 badge the centre is (274, 364), which puts the halo's corner at (182, 272).
    const math::Point2<int> centre{glowing_place.x + size.width / 2, glowing_place.y + size.height / 2};
    badges->halo = std::make_shared<PulsingGlow>(make_radial_gradient(glow_color, halo_radius), 0, 0.0f);
    badges->halo->set_position({centre.x - halo_radius, centre.y - halo_radius});
    badges->glowing = std::make_shared<ImageRenderable>(badge_, 1);
    badges->glowing->set_position(glowing_place);
    // Filled in by make_outline, so the rim can be placed only after that call.
    math::Point2<int> rim_offset;
    badges->rim = std::make_shared<PulsingGlow>(
        make_outline(*badge_, glow_color, OutlineOuter, rim_threshold, rim_radius, false, &rim_offset), 2, 1.0f);
    badges->rim->set_position({glowing_place.x + rim_offset.x, glowing_place.y + rim_offset.y});

    // Grey gets a picture of its own; the turning, glowing and arc badges share badge_.
    badges->grey = std::make_shared<ImageRenderable>(make_grayscale(*badge_, 1.0f));
    badges->grey->set_position(grey_place);

    badges->arc = std::make_shared<ImageRenderable>(badge_);
    badges->arc->set_position(arc_start);
    auto arc = std::make_shared<ArcController>(to_vector(arc_start), to_vector(arc_place), arc_seconds);
    // Up first, across later: the badge leaves the ground steeply and comes
    // in level.
    arc->set_x_ra(0.0f);
    // The rise is 300 - 700 = -400, so this is -800, negative because y grows downwards. It
    // follows arc_start and arc_place when they are changed.
    arc->set_y_ra(2.0f * static_cast<float>(arc_place.y - arc_start.y));
    arc->set_y_rb(0.0f);
    // A plain pointer is enough because badges_ holds the renderable; moving the Badges struct's
    // owner below does not change its address.
    ImageRenderable* moved = badges->arc.get();
    arc->set_setter([moved](const math::Vector2<float>& p) {
        moved->set_position({static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))});
    });
    // A second reference is kept so that update and arc_arrived can ask whether the arc is
    // finished; it must be copied before the move on the next line.
    arc_ = arc;
    controllers_.add(std::move(arc));

    // The badges have different types, so the list names RenderableRef to convert them to one.
    for (const RenderableRef& r : std::initializer_list<RenderableRef>{badges->turning, badges->halo, badges->glowing,
                                                                       badges->rim, badges->grey, badges->arc})
        layer_->add_renderable(r, badge_level);
    badges_ = std::move(badges);
}

bool SampleLoading::arc_arrived() const
{
    // False before the badges are shown, and for good when there is no badge picture.
    return arc_ && arc_->is_finished();
}

std::uint32_t SampleLoading::loaded_count() const
{
    return resources_->loaded_count();
}

std::uint32_t SampleLoading::resource_count() const
{
    return resources_->resource_count();
}

quobel::Control& SampleLoading::layer_control() const
{
    return *layer_;
}

RenderLayer& SampleLoading::layer() const
{
    return layer_->layer();
}

// This and the other badge accessors stay null without a badge picture, even when badges_shown()
// is true.
ImageRenderable* SampleLoading::turning_badge() const
{
    return badges_ ? badges_->turning.get() : nullptr;
}

ImageRenderable* SampleLoading::glowing_badge() const
{
    return badges_ ? badges_->glowing.get() : nullptr;
}

ImageRenderable* SampleLoading::halo() const
{
    return badges_ ? badges_->halo.get() : nullptr;
}

ImageRenderable* SampleLoading::rim() const
{
    return badges_ ? badges_->rim.get() : nullptr;
}

ImageRenderable* SampleLoading::grey_badge() const
{
    return badges_ ? badges_->grey.get() : nullptr;
}

ImageRenderable* SampleLoading::arc_badge() const
{
    return badges_ ? badges_->arc.get() : nullptr;
}

} // namespace vanto::quobel_game::vor_lane
