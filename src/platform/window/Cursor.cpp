/*
 * Holds each cursor as a shared pointer to constant data, so copying is cheap and equality
 * compares pointers. System cursors share entries of a table built once, while each call of
 * FromPlanes makes data of its own. SetCursor and ShowSystemCursor record the state here before
 * passing it to the driver, and the getters answer from that record.
 */
#include "platform/window/Cursor.h"

#include "platform/BackendDriver.h"

#include <algorithm>

namespace platform {

struct Cursor::Data
{
    bool custom = false;
    SystemCursor kind = SystemCursor::Arrow;
    Point hotSpot;
    CursorPlane andPlane{};
    CursorPlane xorPlane{};
};

namespace {

const std::shared_ptr<const Cursor::Data>& SystemData(SystemCursor kind)
{
    static const auto table = [] {
        // Sized from None, which must therefore stay the last enumerator.
        std::array<std::shared_ptr<const Cursor::Data>, static_cast<int>(SystemCursor::None) + 1> all;
        for (std::size_t i = 0; i < all.size(); ++i) {
            auto data = std::make_shared<Cursor::Data>();
            data->kind = static_cast<SystemCursor>(i);
            all[i] = std::move(data);
        }
        return all;
    }();
    const auto index = static_cast<std::size_t>(kind);
    // A kind outside the table, negative ones included, falls back to entry 0, the arrow.
    return table[index < table.size() ? index : 0];
}

Cursor& CurrentCursor()
{
    static Cursor cursor;
    return cursor;
}

bool gCursorShown = true;

} // namespace

Cursor::Cursor() : data_(SystemData(SystemCursor::Arrow)) {}

Cursor::Cursor(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

Cursor Cursor::System(SystemCursor kind)
{
    return Cursor(SystemData(kind));
}

Cursor Cursor::FromPlanes(const CursorPlane& andPlane, const CursorPlane& xorPlane, Point hotSpot)
{
    auto data = std::make_shared<Data>();
    data->custom = true;
    data->andPlane = andPlane;
    data->xorPlane = xorPlane;
    // For example, (40, -3) becomes (31, 0).
    data->hotSpot = Point{std::clamp(hotSpot.x, 0, CursorPlaneSide - 1), std::clamp(hotSpot.y, 0, CursorPlaneSide - 1)};
    return Cursor(std::move(data));
}

bool Cursor::IsCustom() const { return data_->custom; }
SystemCursor Cursor::Kind() const { return data_->kind; }
Point Cursor::HotSpot() const { return data_->hotSpot; }
const CursorPlane& Cursor::AndPlane() const { return data_->andPlane; }
const CursorPlane& Cursor::XorPlane() const { return data_->xorPlane; }

bool operator==(const Cursor& a, const Cursor& b)
{
    return a.data_ == b.data_;
}

void SetCursor(const Cursor& cursor)
{
    CurrentCursor() = cursor;
    detail::Driver().SetCursor(cursor);
}

Cursor GetCursor()
{
    return CurrentCursor();
}

void ShowSystemCursor(bool show)
{
    gCursorShown = show;
    detail::Driver().ShowCursor(show);
}

bool IsSystemCursorShown()
{
    return gCursorShown;
}

HostCursorPlanes ToHostCursorPlanes(const CursorPlane& andPlane, const CursorPlane& xorPlane)
{
    HostCursorPlanes host;
    for (std::size_t i = 0; i < andPlane.size(); ++i) {
        // Works on eight pixels at a time. AND 0xF0 with XOR 0xCC gives mask 0x0F and data 0xC3:
        // two inverted, two transparent, two white and two black pixels.
        host.mask[i] = static_cast<std::uint8_t>(~andPlane[i]);
        host.data[i] = static_cast<std::uint8_t>(~(andPlane[i] ^ xorPlane[i]));
    }
    return host;
}

} // namespace platform
