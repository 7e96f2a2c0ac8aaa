#pragma once

// Where the shops' item buttons stand in their grids: button i of a grid of
// `cols` columns at first.x + (i mod cols) x (cell width + gap x),
// first.y + (i div cols) x (cell height + gap y).  A column count below 1
// counts as 1.

#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"
#include "vanto/math/Vector2.h"

namespace vanto::quobel_game::vor_lane {

inline unsigned grid_columns(int cols)
{
    return cols < 1 ? 1u : static_cast<unsigned>(cols);
}

inline math::Point2<int> grid_cell_position(const math::Point2<int>& first, unsigned index, int cols,
                                            const math::Dimensions2<int>& cell, const math::Vector2<int>& gap)
{
    const unsigned columns = grid_columns(cols);
    const auto col = static_cast<int>(index % columns);
    const auto row = static_cast<int>(index / columns);
    return {first.x + col * (cell.width + gap.x), first.y + row * (cell.height + gap.y)};
}

} // namespace vanto::quobel_game::vor_lane
