#pragma once

// Mouse cursors: the host's standard ones and monochrome 32 x 32 cursors
// made from an AND plane and an XOR plane (one bit per pixel, rows of four
// bytes, most significant bit leftmost):
//   AND 0, XOR 0 black;  AND 0, XOR 1 white;
//   AND 1, XOR 0 transparent;  AND 1, XOR 1 inverted screen.

#include "platform/window/Geometry.h"

#include <array>
#include <cstdint>
#include <memory>

namespace platform {

enum class SystemCursor {
    Arrow,
    Hand,
    IBeam,
    NotAllowed,
    SizeAll,
    SizeNeSw,
    SizeNs,
    SizeNwSe,
    SizeWe,
    Wait,
    None,  // no visible cursor
};

inline constexpr int CursorPlaneSide = 32;
using CursorPlane = std::array<std::uint8_t, CursorPlaneSide * CursorPlaneSide / 8>;

class Cursor
{
public:
    // The standard arrow.
    Cursor();

    static Cursor System(SystemCursor kind);
    // A hot spot outside the 32 x 32 square is moved to its nearest edge.
    static Cursor FromPlanes(const CursorPlane& andPlane, const CursorPlane& xorPlane, Point hotSpot);

    bool IsCustom() const;
    SystemCursor Kind() const;  // Arrow for custom cursors
    Point HotSpot() const;      // (0, 0) for system cursors
    const CursorPlane& AndPlane() const;
    const CursorPlane& XorPlane() const;

    // Identity: copies of one cursor are equal; two cursors made from the
    // same planes are not.  System cursors of one kind are equal.
    friend bool operator==(const Cursor& a, const Cursor& b);

    struct Data;
    const std::shared_ptr<const Data>& Handle() const { return data_; }

private:
    explicit Cursor(std::shared_ptr<const Data> data);
    std::shared_ptr<const Data> data_;
};

// The cursor shown while the pointer is over the main window.
void SetCursor(const Cursor& cursor);
Cursor GetCursor();

// Shows or hides the system cursor over the main window.
void ShowSystemCursor(bool show);
bool IsSystemCursorShown();

// The host form of a monochrome cursor: `data` and `mask` bits where
// mask 1, data 1 is black; mask 1, data 0 white; mask 0, data 0 transparent;
// mask 0, data 1 inverted.
struct HostCursorPlanes
{
    CursorPlane data;
    CursorPlane mask;
};
HostCursorPlanes ToHostCursorPlanes(const CursorPlane& andPlane, const CursorPlane& xorPlane);

} // namespace platform
