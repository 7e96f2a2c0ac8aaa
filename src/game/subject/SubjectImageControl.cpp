/*
 * Paints the background, then asks the source for its subject afresh on every draw and places the
 * picture by the point, the centring flag and the mirror test.
 */
#include "game/subject/SubjectImageControl.h"

#include "game/subject/SubjectImage.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "vanto/ScopeProfiler.h"

namespace vanto::quobel_game::vor_lane {

SubjectImageControl::SubjectImageControl(Source source, bool centred) : source_(std::move(source)), centred_(centred)
{
}

SubjectImageControl::~SubjectImageControl() = default;

void SubjectImageControl::on_draw(Kivo::Graphics& g)
{
    vanto::ScopeProfiler scope("SubjectImageControl::on_draw");
    // Cleared before the early returns, so a draw that finds no picture reports false.
    drew_picture_ = false;
    if (background_)
        g.DrawImage(background_.get(), 0, 0);
    SubjectImage* image = source_ ? source_() : nullptr;
    if (image == nullptr)
        return;
    const std::shared_ptr<Kivo::Image> drawn = image->create_image();
    if (!drawn)
        return;
    // Halves are whole numbers: a picture 101 wide centred on 200 starts at 150.
    const int x = centred_ ? point_.x - drawn->GetWidth() / 2 : point_.x;
    const int y = centred_ ? point_.y - drawn->GetHeight() / 2 : point_.y;
    if (mirrored_ && mirrored_())
        g.DrawImageMirror(drawn.get(), x, y);
    else
        g.DrawImage(drawn.get(), x, y);
    drew_picture_ = true;
}

} // namespace vanto::quobel_game::vor_lane
