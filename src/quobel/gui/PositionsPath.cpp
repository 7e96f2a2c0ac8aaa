/*
 * Keeps an ordered list of pixel positions and moves a point along it at a given speed. A path is
 * filled from the non-zero pixels of an image, position by position or from a stream, and can then
 * be moved, turned, scaled, mirrored and written out. The walker borrows the path by pointer and
 * reads positions from it as it goes, so the path must outlive the walk and keep its positions
 * meanwhile. A walk begins with start(); each update() then spends its seconds along the segments,
 * and before start() an update does nothing.
 */
#include "quobel/gui/PositionsPath.h"

#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/IntConvert.h"
#include "vanto/Exception.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace vanto::quobel {

namespace {

[[noreturn]] void no_such_position()
{
    throw_runtime_error(SourceLocation{"PositionsPath", __LINE__, "vanto::quobel::PositionsPath::position"},
                        "Attempt to take non-existent positions-path's position");
}

// c + v + 0.5, truncated toward zero.
int placed(int centre, float offset)
{
    // For sums above zero this rounds to the nearest pixel: centre 10 and offset 2.6 make 13.1, so
    // 13.
    return Kivo::TruncToInt(static_cast<float>(centre) + offset + 0.5f);
}

} // namespace

struct PositionsPath::State {
    std::vector<math::Point2<int>> positions;
    int width = 0;
    int height = 0;
};

bool PositionsPath::by_pixel_value(const PixelPoint& a, const PixelPoint& b)
{
    return a.value < b.value;
}

PositionsPath::PositionsPath() : state_(std::make_unique<State>()) {}

PositionsPath::PositionsPath(Kivo::Image* image) : PositionsPath(image, by_pixel_value) {}

PositionsPath::PositionsPath(Kivo::Image* image, Ordering ordering) : PositionsPath()
{
    load(image, ordering);
}

// Copies the whole state, so the two paths share nothing afterwards.
PositionsPath::PositionsPath(const PositionsPath& other) : state_(std::make_unique<State>(*other.state_)) {}

PositionsPath& PositionsPath::operator=(const PositionsPath& other)
{
    if (this != &other)
        *state_ = *other.state_;
    return *this;
}

PositionsPath::~PositionsPath() = default;

void PositionsPath::load(Kivo::Image* image)
{
    load(image, by_pixel_value);
}

void PositionsPath::load(Kivo::Image* image, Ordering ordering)
{
    // A null image leaves the path as it was, whereas an image without pixels empties it.
    if (!image)
        return;
    const int w = std::max(image->GetWidth(), 0), h = std::max(image->GetHeight(), 0);
    state_->width = w;
    state_->height = h;

    // The image's own words when it keeps them in memory, else a copy drawn
    // onto transparent black.
    Kivo::MemoryImage copy;
    const std::uint32_t* bits = nullptr;
    auto* memory = dynamic_cast<Kivo::MemoryImage*>(image);
    if (memory && memory->GetWidth() == w && memory->GetHeight() == h)
        bits = memory->GetBits();
    if (!bits && w > 0 && h > 0) {
        copy.Create(w, h);
        copy.Clear();
        Kivo::Graphics g(&copy);
        g.DrawImage(image, 0, 0);
        bits = copy.GetBits();
    }

    std::vector<PixelPoint> found;
    // Stays false while all pixels found have the same value. The positions then keep their
    // reading order, row by row from the top, and the ordering is not called.
    bool mixed = false;
    if (bits) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t value = bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x];
                if (value == 0)
                    continue;
                if (!found.empty() && found.front().value != value)
                    mixed = true;
                found.push_back({value, {x, y}});
            }
    }
    std::vector<math::Point2<int>>& positions = state_->positions;
    positions.clear();
    positions.reserve(found.size());
    // The sort is stable, so pixels that the ordering treats as equal stay in reading order. By
    // pixel value, a single row of 5, 0, 2 becomes the path (2, 0), (0, 0): the zero is no
    // position, and 2 sorts before 5.
    if (mixed)
        std::stable_sort(found.begin(), found.end(), ordering ? ordering : by_pixel_value);
    for (const PixelPoint& p : found)
        positions.push_back(p.position);
}

void PositionsPath::add_position(const math::Point2<int>& position)
{
    state_->positions.push_back(position);
}

void PositionsPath::append_positions(const math::Point2<int>* positions, std::size_t count)
{
    // The source range must not lie inside this path's own list, since vector::insert does not
    // allow that.
    if (positions && count > 0)
        state_->positions.insert(state_->positions.end(), positions, positions + count);
}

void PositionsPath::prepend_position(const math::Point2<int>& position)
{
    state_->positions.insert(state_->positions.begin(), position);
}

void PositionsPath::clear()
{
    state_->positions.clear();
}

std::size_t PositionsPath::size() const
{
    return state_->positions.size();
}

bool PositionsPath::empty() const
{
    return state_->positions.empty();
}

// The reference allows changes in place, but adding, clearing or loading positions can invalidate
// it.
math::Point2<int>& PositionsPath::position(std::size_t index)
{
    // The index is unsigned, so a negative index that the walker casts becomes a huge number and
    // is caught here as well.
    if (index >= state_->positions.size())
        no_such_position();
    return state_->positions[index];
}

const math::Point2<int>& PositionsPath::position(std::size_t index) const
{
    if (index >= state_->positions.size())
        no_such_position();
    return state_->positions[index];
}

int PositionsPath::width() const
{
    return state_->width;
}

int PositionsPath::height() const
{
    return state_->height;
}

void PositionsPath::translate(const math::Point2<int>& offset)
{
    for (math::Point2<int>& p : state_->positions)
        p += offset;
}

void PositionsPath::rotate(float radians, const math::Point2<int>& centre)
{
    for (math::Point2<int>& p : state_->positions) {
        // The difference is taken in long long because two ints far apart could overflow an int;
        // scale() does the same.
        math::Vector2<float> v(static_cast<float>(static_cast<long long>(p.x) - centre.x),
                                static_cast<float>(static_cast<long long>(p.y) - centre.y));
        v.rotate(radians);
        // Each call rounds to whole pixels, so many small turns can drift away from one large
        // turn. The stored width and height do not change.
        p = {placed(centre.x, v.x), placed(centre.y, v.y)};
    }
}

void PositionsPath::scale(float sx, float sy, const math::Point2<int>& centre)
{
    for (math::Point2<int>& p : state_->positions) {
        const float vx = static_cast<float>(static_cast<long long>(p.x) - centre.x);
        const float vy = static_cast<float>(static_cast<long long>(p.y) - centre.y);
        p = {placed(centre.x, vx * sx), placed(centre.y, vy * sy)};
    }
}

void PositionsPath::mirror_horizontally()
{
    // With a width of 10, x 2 becomes 7, and a second call brings it back to 2. The width is the
    // one loaded or read, not the span of the positions, so a path translated before still mirrors
    // about the image's middle.
    for (math::Point2<int>& p : state_->positions)
        p.x = state_->width - 1 - p.x;
}

void PositionsPath::mirror_vertically()
{
    for (math::Point2<int>& p : state_->positions)
        p.y = state_->height - 1 - p.y;
}

bool PositionsPath::fits_in(const math::Point2<int>& corner, const math::Dimensions2<int>& size) const
{
    // Summed in long long, so that a corner near the int limit does not overflow.
    const long long right = static_cast<long long>(corner.x) + size.width;
    const long long bottom = static_cast<long long>(corner.y) + size.height;
    // The border lines count as inside: from corner 0 with width 10, x may be 0 to 10. An empty
    // path fits anywhere.
    return std::all_of(state_->positions.begin(), state_->positions.end(), [&](const math::Point2<int>& p) {
        return corner.x <= p.x && p.x <= right && corner.y <= p.y && p.y <= bottom;
    });
}

io::OStream& operator<<(io::OStream& out, const PositionsPath& path)
{
    const PositionsPath::State& s = *path.state_;
    // The layout is four 32-bit values, namely a leading 0, width, height and count, followed by x
    // and y of each position. The reading operator depends on this order.
    out << std::int32_t(0) << std::int32_t(s.width) << std::int32_t(s.height)
        << static_cast<std::int32_t>(s.positions.size());
    for (const math::Point2<int>& p : s.positions)
        out << std::int32_t(p.x) << std::int32_t(p.y);
    return out;
}

io::IStream& operator>>(io::IStream& in, PositionsPath& path)
{
    std::int32_t version = 0;
    // Filled on the side and moved into the path only at the end, so a stream that fails partway
    // leaves the path unchanged.
    PositionsPath::State read;
    in >> version >> read.width >> read.height;
    if (!in.good())
        return in;
    // The count is checked against the bytes left; where the medium cannot
    // tell, memory grows only as positions arrive.
    std::uint32_t count = 0;
    // 8 is the size in bytes of one stored position, two 32-bit coordinates.
    if (!in.read_count(count, false, 8) && !in.good())
        return in;
    read.positions.reserve(std::min<std::uint32_t>(count, 4096));
    for (std::uint32_t i = 0; i < count; ++i) {
        math::Point2<int> p;
        in >> p.x >> p.y;
        if (!in.good())
            return in;
        read.positions.push_back(p);
    }
    *path.state_ = std::move(read);
    return in;
}

// --- PositionsPathWalker -------------------------------------------------------------

struct PositionsPathWalker::State {
    // Not owned, and used without a null test as soon as start() runs.
    PositionsPath* path = nullptr;
    float speed = 1.0f;
    // Seconds spent on the current segment, not on the whole walk.
    float segment_time = 0.0f;
    int index = 0;
    math::Vector2<float> segment_start;
    math::Vector2<float> current;
    math::Vector2<float> segment;
    float segment_length = 0.0f;
    // Cleared by start() and set by the first update(), so a loop setting changed between the two
    // still counts for the first segment.
    bool segment_ready = false;
    bool finished = true;
    bool backward = false;
    float travelled = 0.0f;
    float total_length = 0.0f;
    bool loop = false;

    // Capped at INT_MAX because the walker counts positions with an int, where -1 means that there
    // is no next one.
    int size() const { return static_cast<int>(std::min<std::size_t>(path->size(), INT_MAX)); }

    math::Vector2<float> at(int i) const
    {
        return math::Vector2<float>::from_point(path->position(static_cast<std::size_t>(i)));
    }

    int next_index() const
    {
        // With three positions, going forward from index 2 leads to 0 in a loop and to -1
        // otherwise; going backward from 0 leads to 2 or -1.
        if (backward)
            return index - 1 >= 0 ? index - 1 : (loop ? size() - 1 : -1);
        return index + 1 < size() ? index + 1 : (loop ? 0 : -1);
    }

    void step_index()
    {
        // Called only after a segment that had a next position, so without a loop the index cannot
        // leave the path.
        if (backward) {
            --index;
            if (loop && index < 0)
                index = size() - 1;
        } else {
            ++index;
            if (loop && index >= size())
                index = 0;
        }
    }

    float path_length() const
    {
        float total = 0.0f;
        for (int i = 0; i + 1 < size(); ++i)
            total += (at(i + 1) - at(i)).length();
        return total;
    }

    bool start_segment()
    {
        segment_start = at(index);
        const int next = next_index();
        if (next == -1)
            return false;
        segment = at(next) - segment_start;
        segment_length = segment.length();
        return true;
    }

    // Writes the point for the segment time; gives the time left over.
    float place_on_segment()
    {
        // The division by speed below needs a speed above zero, which update() ensures. Example:
        // speed 5 for 3 seconds covers 15; on a segment of length 10 the point stops at its end
        // and (15 - 10) / 5 = 1 second is left.
        const float d = segment_time * speed;
        // Equal neighbouring positions make a segment without length. It uses up no time, and the
        // division by its length is avoided.
        if (segment_length == 0.0f) {
            current = segment_start;
            return d / speed;
        }
        float t = d / segment_length;
        float left = 0.0f;
        if (t > 1.0f) {
            left = (d - segment_length) / speed;
            t = 1.0f;
        }
        current = segment_start + segment * t;
        return left;
    }

    void finish()
    {
        // Drops any overshoot, so that progress() ends at exactly 1.
        travelled = total_length;
        finished = true;
    }
};

PositionsPathWalker::PositionsPathWalker(PositionsPath* path) : state_(std::make_unique<State>())
{
    state_->path = path;
}

PositionsPathWalker::~PositionsPathWalker() = default;

void PositionsPathWalker::set_speed(float speed)
{
    state_->speed = speed;
}

float PositionsPathWalker::speed() const
{
    return state_->speed;
}

void PositionsPathWalker::set_loop(bool loop)
{
    // Read whenever a segment is started, so a change during a walk acts from the next segment on.
    state_->loop = loop;
}

void PositionsPathWalker::start(bool backward)
{
    State& s = *state_;
    s.backward = backward;
    s.index = backward ? s.size() - 1 : 0;
    // An empty path throws here, from position(), for either direction; a walk needs at least one
    // position.
    s.current = s.at(s.index);
    s.total_length = s.path_length();
    s.travelled = 0.0f;
    s.segment = {0.0f, 0.0f};
    s.segment_time = 0.0f;
    s.segment_ready = false;
    s.finished = false;
}

void PositionsPathWalker::update(float seconds)
{
    State& s = *state_;
    // Written as a negated comparison so that a NaN speed also stops here, along with zero and
    // negative speeds.
    if (s.finished || !(s.speed > 0.0f))
        return;
    if (!s.segment_ready) {
        s.segment_ready = s.start_segment();
        // Without a loop, a single position has no segment, so the walk finishes at its first
        // update and stays on that point.
        if (!s.segment_ready) {
            s.finish();
            return;
        }
    }
    s.segment_time += seconds;
    float left = s.place_on_segment();
    // Whole laps of a loop are skipped at once: the walk ends where it would
    // have, and a loop without length keeps its point instead of circling.
    int lap_segments = 0;
    float lap_length = 0.0f;
    // Time left over is carried into the following segments. Landing exactly on the last position
    // leaves 0, so the walk counts as finished only at a later update that has time to spend.
    while (left != 0.0f) {
        s.step_index();
        if (!s.start_segment()) {
            s.finish();
            return;
        }
        s.segment_time = left;
        left = s.place_on_segment();
        lap_length += s.segment_length;
        // As many segments as there are positions make one lap. Without a loop the walk finishes
        // before the count gets that far.
        if (++lap_segments < s.size() || left == 0.0f)
            continue;
        if (lap_length == 0.0f) {
            s.segment_time = 0.0f;
            break;
        }
        // The remainder is taken as a distance and turned back into seconds. Four sides of 10 at
        // speed 10, updated by 9.5 seconds: the first side leaves 8.5, one lap more leaves 4.5, or
        // 45 in length; 45 modulo 40 is 5, so 0.5 seconds remain for the next side.
        left = static_cast<float>(std::fmod(static_cast<double>(left) * s.speed, lap_length) / s.speed);
        lap_segments = 0;
        lap_length = 0.0f;
    }
    // Grows by the full distance, skipped laps included, so on a loop progress() can pass 1.
    s.travelled += seconds * s.speed;
}

const math::Vector2<float>& PositionsPathWalker::current_position() const
{
    return state_->current;
}

bool PositionsPathWalker::is_finished() const
{
    return state_->finished;
}

bool PositionsPathWalker::is_backward() const
{
    return state_->backward;
}

float PositionsPathWalker::progress() const
{
    const State& s = *state_;
    // A path without length has no ratio to give, so progress jumps from 0 to 1 when the walk
    // finishes.
    if (s.total_length == 0.0f)
        return s.finished ? 1.0f : 0.0f;
    return s.travelled / s.total_length;
}

} // namespace vanto::quobel
