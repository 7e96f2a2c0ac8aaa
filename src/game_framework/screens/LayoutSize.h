#pragma once

// The application's layout size (the skin's without an application).

#include "framework/app/KivoAppBase.h"
#include "quobel/gui/Skin.h"
#include "vanto/math/Dimensions2.h"

namespace vanto::quobel_game::gui {

inline math::Dimensions2<int> application_layout_size()
{
    if (Kivo::gApp != nullptr)
        return {Kivo::gApp->width, Kivo::gApp->height};
    return quobel::Skin::layout_size();
}

} // namespace vanto::quobel_game::gui
