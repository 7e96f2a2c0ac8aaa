#pragma once

// Where the shops' item buttons stand in their grids: button i of a grid of
// `cols` columns at first.x + (i mod cols) x (cell width + gap x),
// first.y + (i div cols) x (cell height + gap y).  A column count below 1
// counts as 1.  Positions beyond 2^24 either way are clamped there.

#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"
#include "vanto/math/Vector2.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

inline unsigned grid_columns(int cols)
{
    return cols < 1 ? 1u : static_cast<unsigned>(cols);
}

inline math::Point2<int> grid_cell_position(const math::Point2<int>& first, unsigned index, int cols,
                                            const math::Dimensions2<int>& cell, const math::Vector2<int>& gap)
{
    // In 64 bits and clamped, so that no layout value wraps a position.
    const unsigned columns = grid_columns(cols);
    const auto col = static_cast<long long>(index % columns);
    const auto row = static_cast<long long>(index / columns);
    const auto place = [](long long start, long long step, long long count) {
        const long long at = start + count * step;
        return static_cast<int>(std::clamp<long long>(at, -(1LL << 24), 1LL << 24));
    };
    return {place(first.x, static_cast<long long>(cell.width) + gap.x, col),
            place(first.y, static_cast<long long>(cell.height) + gap.y, row)};
}

} // namespace vanto::quobel_game::vor_lane
