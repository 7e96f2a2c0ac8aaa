/*
 * Plays an image's frames on a millisecond clock and draws the current one with position, scale,
 * rotation, mirroring, tint and an extra matrix. set_image() finds the frame data, set_play_time()
 * then derives the time per frame from the frame count, and play() starts the clock. update()
 * moves the time through advance(), and sync_frame() turns it into a frame number and the source
 * rectangle that on_draw() uses. The playing, stopped and paused flags together decide whether
 * time moves and whether the spot is drawn.
 */
#include "quobel/gui/AnimationSpot.h"

#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/SharedImageRef.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/IntConvert.h"
#include "framework/graphics/Transform2D.h"
#include "quobel/animation/AnimationData.h"
#include "quobel/gui/Skin.h"
#include "quobel/utils.h"
#include "vanto/Exception.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace vanto::quobel {

namespace {

// Seconds to whole milliseconds, rounded half up (saturated, NaN gives 0).
int milliseconds(float seconds)
{
    // For example, 0.0166 s becomes 17.1 and then 17 ms.
    return Kivo::TruncToInt(seconds * 1000.0f + 0.5f);
}

float seconds_of(int ms)
{
    return static_cast<float>(ms) / 1000.0f;
}

// The rotation about the axis (0, 0, -1) for row vectors.
math::Matrix4 rotation_about_minus_z(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // A quarter turn takes (1, 0) to (0, -1).
    return math::Matrix4::from_rows({c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

constexpr int default_frame_time_ms = 100;

} // namespace

struct AnimationSpot_Impl_ {
    // A plain pointer that does not keep the image alive. Unless `held` refers to the same image,
    // the caller must keep it for as long as it is set.
    Kivo::Image* image = nullptr;
    Kivo::SharedImageRef held;  // keeps a skin resource alive while shown
    std::shared_ptr<AnimationData> animation;
    // This and the next two fields are whole milliseconds; the public interface uses seconds.
    int time = 0;
    int play_time = 0;
    int frame_time = 0;
    Kivo::Rect source;
    // -1 matches no frame, so the next sync_frame() with frames present fills the source
    // rectangle.
    int frame_index = -1;
    bool playing = false;
    bool stopped = false;
    bool paused = false;
    bool loop = false;
    bool mirror = false;
    bool additive = false;
    // Matters only after stop(): a spot that has not been played is not drawn whatever this says.
    bool hide_when_stopped = true;
    int play_direction = 0;
    Kivo::Color color = Kivo::Color::White;
    float rotation = 0.0f;
    float scale = 1.0f;
    float sub_x = 0.0f;
    float sub_y = 0.0f;
    math::Matrix4 transform = math::Matrix4::identity();
    // Kept in step by set_transform(), so that drawing can choose its path without comparing
    // matrices.
    bool transform_is_identity = true;
};

AnimationSpot::AnimationSpot() : impl_(std::make_unique<AnimationSpot_Impl_>()) {}

AnimationSpot::~AnimationSpot() = default;

std::unique_ptr<AnimationSpot> AnimationSpot::clone() const
{
    auto copy = std::make_unique<AnimationSpot>();
    copy->copy_from(*this);
    return copy;
}

void AnimationSpot::copy_from(const AnimationSpot& other)
{
    if (&other == this)
        return;
    const AnimationSpot_Impl_& o = *other.impl_;
    AnimationSpot_Impl_& m = *impl_;
    // The copy starts unplayed at time 0, whatever the other spot is doing.
    m.playing = false;
    m.stopped = false;
    m.paused = false;
    m.play_time = 0;
    m.time = 0;
    set_image(nullptr);
    if (o.image) {
        // Shares ownership only if the other spot holds the image it shows; a plain pointer is
        // passed on as a plain pointer.
        if (o.held.GetImage() == o.image)
            set_image(o.held);
        else
            set_image(o.image);
        // Has to follow set_image(), because the time per frame depends on the new frame count.
        set_play_time(other.play_time());
    }
    m.loop = o.loop;
    if (o.additive)
        m.additive = true;
    set_alpha(other.alpha());
    m.hide_when_stopped = o.hide_when_stopped;
    m.play_direction = o.play_direction;
    // Has to follow set_image(), which resets the dimensions to the frame size.
    set_dimensions(other.dimensions());
    const math::Vector2<float> at = other.float_position();
    set_float_position(at.x, at.y);
    m.rotation = o.rotation;
    m.scale = o.scale;
    set_transform(o.transform);
}

// --- Image and timing ----------------------------------------------------------

void AnimationSpot::set_image(Kivo::Image* image)
{
    AnimationSpot_Impl_& m = *impl_;
    m.held.Release();
    m.image = image;
    if (!image) {
        m.animation.reset();
    } else if (Skin* skin = Skin::instance()) {
        m.animation = skin->animation_data(image);
    } else {
        // Without a skin the image's own frame grid.
        m.animation = std::make_shared<AnimationRegularData>(*image);
    }
    // The time per frame is not recomputed here, so set_play_time() should follow a change of
    // image. The source rectangle stays empty until a frame is synced.
    m.frame_index = -1;
    m.source = Kivo::Rect(0, 0, 0, 0);
    if (m.animation) {
        const math::Dimensions2<int>& size = m.animation->frame_size();
        set_dimensions({size.width, size.height});
    }
}

void AnimationSpot::set_image(const Kivo::SharedImageRef& image)
{
    // The argument may be this spot's own `held`, which the call below releases; the copy keeps
    // the image alive across it.
    const Kivo::SharedImageRef keep(image);
    set_image(keep.GetImage());
    // Stored last, because the plain overload clears `held`.
    impl_->held = keep;
}

Kivo::Image* AnimationSpot::image() const
{
    return impl_->image;
}

bool AnimationSpot::has_image() const
{
    return impl_->image != nullptr;
}

const std::shared_ptr<AnimationData>& AnimationSpot::animation() const
{
    return impl_->animation;
}

int AnimationSpot::frame_count() const
{
    if (!impl_->animation)
        return 0;
    // The count is unsigned, so it is capped before the cast to keep it from turning negative.
    return static_cast<int>(std::min<std::uint32_t>(impl_->animation->frame_count(), INT_MAX));
}

int AnimationSpot::current_frame() const
{
    const AnimationSpot_Impl_& m = *impl_;
    const int count = frame_count();
    // frame_time is 0 until set_play_time() runs, and this test avoids dividing by it. With 10
    // frames of 100 ms, 250 ms gives frame 2, and 1000 ms gives 10, which is capped to 9.
    if (m.frame_time == 0 || count == 0)
        return 0;
    // A time before the start shows the first frame.
    return std::min(std::max(m.time / m.frame_time, 0), count - 1);
}

const Kivo::Rect& AnimationSpot::source_rect() const
{
    return impl_->source;
}

void AnimationSpot::set_play_time(float seconds)
{
    AnimationSpot_Impl_& m = *impl_;
    // One second over 3 frames gives 333 ms a frame. The play time itself stays 1000 ms, so the
    // last frame lasts slightly longer.
    m.play_time = milliseconds(seconds);
    const int count = frame_count();
    // Without frames nothing is shown; the frame time keeps its minimum.
    m.frame_time = count == 0 ? 0
                              : static_cast<int>(static_cast<double>(m.play_time) / count + 0.5);
    // Reached without frames, or when the play time is zero, negative or too short to give each
    // frame a millisecond.
    if (m.frame_time <= 0)
        m.frame_time = default_frame_time_ms;
}

float AnimationSpot::play_time() const
{
    return seconds_of(impl_->play_time);
}

void AnimationSpot::set_time(float seconds)
{
    impl_->time = milliseconds(seconds);
    // Synced here because update() does nothing unless the spot is playing. When it is playing,
    // update(0) applies the end-of-play rules to the new time.
    sync_frame();
    update(0.0f);
}

float AnimationSpot::time() const
{
    return seconds_of(impl_->time);
}

void AnimationSpot::play()
{
    if (!impl_->image)
        return;
    // Rewinds a spot that is already playing or paused too, so this is a restart; resume() is what
    // continues from the current time.
    set_time(0.0f);
    impl_->playing = true;
    impl_->stopped = false;
    impl_->paused = false;
}

void AnimationSpot::stop()
{
    // Cleared before set_time(), so that its update() returns at once and only the first frame is
    // synced.
    impl_->playing = false;
    impl_->stopped = true;
    set_time(0.0f);
}

void AnimationSpot::pause()
{
    // `playing` stays set, so a paused spot is still drawn with its current frame although
    // is_playing() gives false.
    impl_->paused = true;
}

void AnimationSpot::resume()
{
    impl_->paused = false;
}

bool AnimationSpot::is_playing() const
{
    return impl_->playing && !impl_->paused;
}

void AnimationSpot::set_loop(bool loop)
{
    impl_->loop = loop;
}

bool AnimationSpot::loop() const
{
    return impl_->loop;
}

void AnimationSpot::set_play_direction(int direction)
{
    // 0 plays forwards and 1 backwards. Other values are accepted here and make advance() throw
    // once the spot is updated while playing.
    impl_->play_direction = direction;
}

int AnimationSpot::play_direction() const
{
    return impl_->play_direction;
}

void AnimationSpot::set_hide_when_stopped(bool hide)
{
    impl_->hide_when_stopped = hide;
}

bool AnimationSpot::hide_when_stopped() const
{
    return impl_->hide_when_stopped;
}

// --- Look and placement ----------------------------------------------------------

void AnimationSpot::set_mirror(bool mirror)
{
    impl_->mirror = mirror;
}

bool AnimationSpot::mirror() const
{
    return impl_->mirror;
}

void AnimationSpot::set_additive(bool additive)
{
    impl_->additive = additive;
}

bool AnimationSpot::additive() const
{
    return impl_->additive;
}

void AnimationSpot::set_color(const Kivo::Color& color)
{
    impl_->color = color;
}

const Kivo::Color& AnimationSpot::color() const
{
    return impl_->color;
}

void AnimationSpot::set_alpha(float alpha)
{
    // 0.5 gives 128, which alpha() reads back as about 0.502. Values outside 0 to 1 are clamped.
    impl_->color.alpha = std::clamp(Kivo::TruncToInt(alpha * 255.0f + 0.5f), 0, 255);
}

float AnimationSpot::alpha() const
{
    const int a = impl_->color.alpha;
    return a == 255 ? 1.0f : static_cast<float>(a) / 255.0f;
}

void AnimationSpot::set_rotation(float radians)
{
    impl_->rotation = radians;
}

float AnimationSpot::rotation() const
{
    return impl_->rotation;
}

void AnimationSpot::set_scale(float scale)
{
    impl_->scale = scale;
}

float AnimationSpot::scale() const
{
    return impl_->scale;
}

void AnimationSpot::set_float_position(float x, float y)
{
    // Truncation goes towards zero, so -2.25 splits into -2 and -0.25, and the two parts add up
    // again in float_position().
    const float whole_x = std::trunc(x), whole_y = std::trunc(y);
    set_position({Kivo::TruncToInt(whole_x), Kivo::TruncToInt(whole_y)});
    // Written after set_position(), since on_position_changed() clears both fractions.
    impl_->sub_x = x - whole_x;
    impl_->sub_y = y - whole_y;
}

math::Vector2<float> AnimationSpot::float_position() const
{
    const math::Point2<int> at = position();
    return {static_cast<float>(at.x) + impl_->sub_x, static_cast<float>(at.y) + impl_->sub_y};
}

void AnimationSpot::on_position_changed()
{
    // A move to a whole position must not keep the fraction of the earlier one.
    impl_->sub_x = 0.0f;
    impl_->sub_y = 0.0f;
}

void AnimationSpot::set_transform(const math::Matrix4& transform)
{
    impl_->transform = transform;
    impl_->transform_is_identity = transform == math::Matrix4::identity();
}

const math::Matrix4& AnimationSpot::transform() const
{
    return impl_->transform;
}

// Maps the frame's source rectangle, with its corner at (0, 0), to the control's place, scaling
// and turning about the centre of the full frame. With a 100 by 50 frame, offset (10, 5), scale 2
// and position (200, 100), the corner goes to (-40, -20), then (-80, -40), then (170, 85). There
// must be at least one frame.
math::Matrix4 AnimationSpot::placement() const
{
    const AnimationSpot_Impl_& m = *impl_;
    const math::Dimensions2<int>& size = m.animation->frame_size();
    const AnimationFrame& frame = m.animation->frame(static_cast<std::uint32_t>(current_frame()));
    const float half_w = static_cast<float>(size.width) / 2, half_h = static_cast<float>(size.height) / 2;
    const math::Vector2<float> at = float_position();
    math::Matrix4 matrix = math::Matrix4::translation(
        {static_cast<float>(frame.offset.x) - half_w, static_cast<float>(frame.offset.y) - half_h, 0.0f});
    // A negative x scale mirrors about the frame's centre, which is at the origin at this step.
    matrix.multiply(math::Matrix4::scaling(m.mirror ? -m.scale : m.scale, m.scale, m.scale));
    matrix.multiply(rotation_about_minus_z(m.rotation));
    matrix.multiply(math::Matrix4::translation({at.x + half_w, at.y + half_h, 0.0f}));
    return matrix;
}

math::Matrix4 AnimationSpot::full_matrix() const
{
    // With row vectors the left matrix applies first, so the extra transform acts on the already
    // placed frame.
    return placement() * impl_->transform;
}

math::FloatRect AnimationSpot::bounding_rect() const
{
    const AnimationSpot_Impl_& m = *impl_;
    math::FloatRect bounds(0, 0, 0, 0);
    if (frame_count() == 0)
        return bounds;
    const AnimationFrame::Box& box = m.animation->frame(static_cast<std::uint32_t>(current_frame())).box;
    const float w = static_cast<float>(box.right - box.left), h = static_cast<float>(box.bottom - box.top);
    const math::Matrix4 matrix = full_matrix();
    // Each corner is needed, because a rotation or mirroring can make any of them the outermost.
    const float corners[4][2] = {{0, 0}, {0, h}, {w, 0}, {w, h}};
    for (int i = 0; i < 4; ++i) {
        const math::Vector3<float> p = matrix.transform_point({corners[i][0], corners[i][1], 0.0f});
        // The first corner seeds the box; starting from the zero rectangle would stretch it to the
        // origin.
        if (i == 0) {
            bounds.set(p.x, p.y, p.x, p.y);
            continue;
        }
        bounds.min.x = std::min(bounds.min.x, p.x);
        bounds.min.y = std::min(bounds.min.y, p.y);
        bounds.max.x = std::max(bounds.max.x, p.x);
        bounds.max.y = std::max(bounds.max.y, p.y);
    }
    return bounds;
}

// --- Playing -----------------------------------------------------------------------

bool AnimationSpot::sync_frame()
{
    AnimationSpot_Impl_& m = *impl_;
    const int frame = current_frame();
    // The count is tested before the frame data is touched, which may be null when there are no
    // frames.
    if (frame_count() == 0 || frame == m.frame_index)
        return false;
    m.frame_index = frame;
    const AnimationFrame::Box& box = m.animation->frame(static_cast<std::uint32_t>(frame)).box;
    m.source = Kivo::Rect(box.left, box.top, box.right - box.left, box.bottom - box.top);
    return true;
}

bool AnimationSpot::advance(float seconds)
{
    AnimationSpot_Impl_& m = *impl_;
    // Each step is rounded by itself, so 1/60 s counts as 17 ms. The 64-bit type lets the sum be
    // clamped before it could overflow an int.
    const std::int64_t step = milliseconds(seconds);
    switch (m.play_direction) {
    case 0:
        m.time = static_cast<int>(std::clamp<std::int64_t>(m.time + step, INT_MIN, INT_MAX));
        if (m.time <= m.play_time)
            return true;
        if (m.loop) {
            // The overshoot is dropped: with a play time of 1000 ms, reaching 1020 restarts at 0,
            // not at 20.
            m.time = 0;
            return true;
        }
        // This calls advance() again with a zero step. At 1000 of 1000 ms the time is not past the
        // end, so that call does not stop a second time. stop() then rewinds to 0, so a spot left
        // visible shows its first frame.
        set_time(seconds_of(m.play_time));
        stop();
        return false;
    case 1:
        m.time = static_cast<int>(std::clamp<std::int64_t>(m.time - step, INT_MIN, INT_MAX));
        if (m.time >= 0)
            return true;
        if (m.loop) {
            m.time = m.play_time;
            return true;
        }
        set_time(0.0f);
        stop();
        return false;
    default:
        throw_exception("NOT IMPLEMENTED");
    }
}

bool AnimationSpot::update(float seconds)
{
    const AnimationSpot_Impl_& m = *impl_;
    if (!m.image || !m.playing || m.paused)
        return false;
    // Coming to a stop counts as a change, even if the frame number is the same; set_time() has
    // already synced the frame.
    if (!advance(seconds))
        return true;
    return sync_frame();
}

// --- Drawing -----------------------------------------------------------------------

void AnimationSpot::on_draw(Kivo::Graphics* g)
{
    ScopeProfiler scope("AnimationSpot::on_draw()");
    const AnimationSpot_Impl_& m = *impl_;
    if (!g || !visible() || !m.image || !(m.playing || (m.stopped && !m.hide_when_stopped)))
        return;
    const int saved_mode = g->GetDrawMode();
    if (m.additive)
        g->SetDrawMode(Kivo::DrawModeAdditive);
    const bool tinted = m.color != Kivo::Color::White;
    // Read before anything is changed, so that the caller's colour settings can be put back after
    // the draw.
    const Kivo::Color saved_color = g->GetColor();
    const bool saved_colorize = g->GetColorizeImages();
    if (tinted) {
        g->SetColor(m.color);
        g->SetColorizeImages(true);
    }

    if (frame_count() == 0) {
        // No frames: nothing to show.
    } else if (!m.transform_is_identity) {
        DrawImageTransform3F(g, m.image, m.source, full_matrix());
    } else if (m.rotation != 0.0f || m.scale != 1.0f || m.sub_x != 0.0f || m.sub_y != 0.0f) {
        // Finds where the middle of the source rectangle lands. The transform below scales and
        // rotates about its own origin and then moves to that point.
        const math::Vector3<float> centre = placement().transform_point(
            {static_cast<float>(m.source.width) / 2, static_cast<float>(m.source.height) / 2, 0.0f});
        Kivo::Transform2D transform;
        transform.Scale(m.mirror ? -m.scale : m.scale, m.scale);
        transform.RotateRad(m.rotation);
        transform.Translate(centre.x, centre.y);
        g->DrawImageTransformHW(m.image, m.source, transform, 0.0f, 0.0f);
    } else {
        const AnimationFrame& frame = m.animation->frame(static_cast<std::uint32_t>(current_frame()));
        int offset_x = frame.offset.x;
        if (m.mirror)
            offset_x = m.animation->frame_size().width - offset_x - (frame.box.right - frame.box.left);
        const math::Point2<int> at = position();
        g->DrawImageMirror(m.image, at.x + offset_x, at.y + frame.offset.y, m.source, m.mirror);
    }

    if (m.additive)
        g->SetDrawMode(saved_mode);
    if (tinted) {
        g->SetColor(saved_color);
        g->SetColorizeImages(saved_colorize);
    }
}

// --- Beside the class --------------------------------------------------------------

void load_animation_spot(AnimationSpot& spot, const std::string& path)
{
    Skin* skin = Skin::instance();
    // Without a skin the spot is left untouched.
    if (!skin)
        return;
    spot.set_position(skin->position(path));
    spot.set_image(skin->image(path));
    // Follows the image, whose frame count it needs.
    spot.set_play_time(skin->float_value(path, "play_time"));
    spot.set_loop(skin->bool_value(path, "loop", false));
    // A false or absent value leaves the spot's flag as it was.
    if (skin->bool_value(path, "additive", false))
        spot.set_additive(true);
}

math::Dimensions2<int> animation_frame_size(const AnimationSpot& spot)
{
    if (!spot.animation())
        return {0, 0};
    return spot.animation()->frame_size();
}

math::CornerRect animation_frame_area(const AnimationSpot& spot)
{
    const Kivo::Rect& source = spot.source_rect();
    const math::Dimensions2<int> size = animation_frame_size(spot);
    // Starts at the source rectangle's corner but spans the full frame size, so it can be larger
    // than the source rectangle.
    return {source.x, source.y, source.x + size.width, source.y + size.height};
}

} // namespace vanto::quobel
