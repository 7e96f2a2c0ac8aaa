/*
 * Advances a player's clock, starts and stops sound cues as the clock passes them, and draws the
 * shared animation with this player's settings. update handles steady progress by testing cue
 * times against the interval just covered, while set_time handles jumps by stopping everything and
 * restarting what should be sounding at the new time. Both record started sounds in playing_,
 * which stop_sounds later empties. Drawing first pushes the texture overrides into the animation,
 * then renders with the matrix built along the parent chain.
 */
#include "quobel/animation/AnimationRender.h"

#include "framework/util/MTRand.h"
#include "quobel/animation/AnimationSounds.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>

namespace vanto::quobel::a3d {

namespace {

// Used for fade-ins and fade-outs alike, so a change affects cue starts, jumps and soft stops
// together.
constexpr float fade_speed = 0.008f;

// Each call draws afresh, so a cue with several sounds can vary between plays. The empty check
// also prevents a remainder by zero; with 5 ids, a random 17 selects index 2.
int pick_sound(const Animation::SoundInfo& cue)
{
    if (cue.sound_ids.empty())
        return AnimationSounds::invalid_sound_id;
    return cue.sound_ids[static_cast<std::size_t>(Kivo::Rand()) % cue.sound_ids.size()];
}

} // namespace

AnimationRender::~AnimationRender()
{
    // Only play ids are passed on, so the fade does not need this object to stay alive.
    stop_sounds(true);
}

void AnimationRender::start_cue(const std::shared_ptr<Animation::SoundInfo>& cue, AnimationSounds& sounds)
{
    const int id = pick_sound(*cue);
    if (id == AnimationSounds::invalid_sound_id)
        return;
    const int play = sounds.play_sound(id, cue->loop);
    if (cue->fade)
        sounds.fade_in_sound(play, fade_speed);
    // The play id is kept with its cue so that a stop time or stop_sounds can reach this instance
    // later.
    playing_.emplace_back(cue, play);
}

void AnimationRender::update(float dt)
{
    ScopeProfiler scope("AnimationRender::update()");
    const float old = time_;
    // The clock moves before the early returns, so it keeps time even with no animation or sound
    // layer.
    time_ += dt;
    if (!animation_)
        return;
    float a0 = old, a1 = time_, b0 = old, b1 = time_;
    const float p = animation_->play_time();
    // Once a looped animation is past its first period, the step is folded twice, from its start
    // and from its end, to cover the wrap. With a period of 2, going from 1.9 to 2.1 gives about
    // [1.9, 2.1) and [-0.1, 0.1), so cues at 1.95 and at 0 are both caught.
    if (animation_->looped() && p > 0 && p < time_) {
        a0 = math::float_remainder(old, p);
        a1 = a0 + dt;
        b1 = math::float_remainder(time_, p);
        b0 = b1 - dt;
    }
    // Half-open, so in unfolded time a cue exactly on the border of two updates belongs to the
    // later one only. A zero or negative dt makes both windows empty.
    auto in_window = [&](float s) { return (a0 <= s && s < a1) || (b0 <= s && s < b1); };
    AnimationSounds* sounds = animation_sounds();
    if (sounds == nullptr)
        return;
    for (const auto& cue : animation_->sounds) {
        if (!in_window(cue->start_time))
            continue;
        // A looping cue already in the list is not started again on the next pass; a one-shot cue
        // is.
        const bool already = std::any_of(playing_.begin(), playing_.end(), [&](const auto& entry) {
            return entry.first->name == cue->name && entry.first->start_time == cue->start_time && entry.first->loop;
        });
        if (!already)
            start_cue(cue, *sounds);
    }
    // A stop_time of zero means the cue has no stop of its own.
    for (const auto& [cue, play] : playing_)
        if (cue->stop_time != 0 && in_window(cue->stop_time))
            sounds->stop_sound(play);
}

void AnimationRender::set_time(float t)
{
    time_ = t;
    stop_sounds(false);
    AnimationSounds* sounds = animation_sounds();
    if (!animation_ || !sounds_ || sounds == nullptr)
        return;
    for (const auto& cue : animation_->sounds) {
        // A cue starting exactly at t is left to the next update, whose window includes its own
        // start; accepting it here would play it twice.
        if (!(cue->start_time < t))
            continue;
        const int id = pick_sound(*cue);
        if (id == AnimationSounds::invalid_sound_id)
            continue;
        // With a start of 2 and a length of 5, a jump to 4 plays from second 2, while a jump to 8
        // skips the cue unless it loops.
        if (t < sounds->get_sound_length(id) + cue->start_time || cue->loop) {
            const int play = sounds->play_sound(id, cue->loop);
            sounds->set_sound_position(play, t - cue->start_time);
            sounds->fade_in_sound(play, fade_speed);
            playing_.emplace_back(cue, play);
        }
    }
}

void AnimationRender::enable_sounds()
{
    sounds_ = true;
    // Jumping to the current time brings back cues that are already under way. Calling this while
    // sounds are on restarts them too.
    set_time(time_);
}

void AnimationRender::disable_sounds()
{
    sounds_ = false;
    stop_sounds(true);
}

void AnimationRender::stop_sounds(bool fade)
{
    if (AnimationSounds* sounds = animation_sounds())
        for (const auto& entry : playing_) {
            if (fade)
                sounds->fade_out_sound(entry.second, true, fade_speed);
            else
                sounds->stop_sound(entry.second);
        }
    // Emptied even without a sound layer, so old play ids are not used with one installed later.
    playing_.clear();
}

float AnimationRender::play_time() const
{
    return animation_ ? animation_->play_time() : 0;
}

bool AnimationRender::is_finished() const
{
    // The comparison is strict and ignores looping: with a play time of 2, a clock at 2 is not
    // finished, and one at 2.5 is, looped or not.
    return !animation_ || play_time() < time_;
}

bool AnimationRender::is_looping() const
{
    return animation_ && animation_->is_looping();
}

ImageRef AnimationRender::get_texture(const std::string& name) const
{
    auto it = textures_.find(name);
    // An override wins as soon as its name is present, even if its image is null.
    if (it != textures_.end())
        return it->second;
    return animation_ ? animation_->get_texture(name) : ImageRef();
}

bool AnimationRender::prepare_draw()
{
    if (!animation_)
        return false;
    // The animation is shared, and another player may have set its own images under these names,
    // so the overrides are applied again before each render.
    for (const auto& [name, image] : textures_)
        animation_->set_texture(name, image);
    return true;
}

void AnimationRender::draw(Kivo::Graphics& g)
{
    if (prepare_draw())
        animation_->render(g, get_transformation(), time_, colour_, draw_mode_, filter_);
}

void AnimationRender::draw_t(Kivo::Graphics& g)
{
    if (prepare_draw())
        animation_->render_t(g, get_transformation(), time_, colour_, draw_mode_, filter_);
}

void AnimationRender::draw_ut(Kivo::Graphics& g)
{
    if (prepare_draw())
        animation_->render_ut(g, get_transformation(), time_, colour_, draw_mode_, filter_);
}

// Works outward from this player: own scale, own position, then for each parent its node's
// transformation, scale and position. Without parent animations, a point at 3 with scale 2 and
// position 10 goes to 16, and a parent with scale 3 at 100 takes it to 148. The parent chain must
// not form a cycle, or the loop never ends.
math::Matrix4 AnimationRender::get_transformation() const
{
    ScopeProfiler scope("AnimationRender::get_transformation");
    math::Matrix4 m = math::Matrix4::scaling(mirror_ ? -scale_ : scale_, scale_, scale_);
    m.translate({x_, y_, 0});
    std::string name = node_;
    for (const AnimationRender* p = parent_; p != nullptr; p = p->parent_) {
        if (p->animation_)
            m = m * p->animation_->get_transformation(name, p->time_);
        m = m * math::Matrix4::scaling(p->scale_, p->scale_, p->scale_);
        m.translate({p->x_, p->y_, 0});
        // The node is a name in the next parent's animation, so it changes only after the current
        // parent has used it.
        name = p->node_;
    }
    return m;
}

math::FloatRect AnimationRender::out_box() const
{
    ScopeProfiler scope("a3d::AnimationRender::out_box()");
    if (!animation_)
        return {0, 0, 0, 0};
    const math::FloatRect box = animation_->dimensions(time_);
    const math::Matrix4 m = get_transformation();
    // Starts inverted so that the first corner sets all four sides. All corners are needed because
    // mirroring or rotation can swap the extremes: x from 0 to 10 mirrors to -10 to 0.
    math::FloatRect out(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (auto [x, y] : {std::pair{box.min.x, box.min.y}, {box.min.x, box.max.y}, {box.max.x, box.min.y},
                        {box.max.x, box.max.y}}) {
        const math::Vector3<float> p = m.transform_point({x, y, 0});
        out.include({p.x, p.y});
    }
    return out;
}

math::Vector2<float> AnimationRender::screen_position() const
{
    const math::Vector3<float> p = get_transformation().transform_point({0, 0, 0});
    return {p.x, p.y};
}

std::uint32_t AnimationRender::get_pixel(int x, int y) const
{
    if (!animation_)
        return 0;
    // Only the mirroring is applied here; position, scale and parents are not, so x and y are in
    // the animation's own space.
    const float px = static_cast<float>(mirror_ ? -x : x);
    return animation_->get_pixel({px, static_cast<float>(y)}, time_, true, 1);
}

} // namespace vanto::quobel::a3d
