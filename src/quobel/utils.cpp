/*
 * Draws images through a Graphics, renders screens into images, and supplies small helpers for
 * random values, white colours and file paths. The blitting functions add the translation of the
 * Graphics themselves and work on its destination image, passing on its clip rectangle or applying
 * it first. The alpha variants turn their alpha into a white colour and hand over to the coloured
 * ones, which do the null checks. The quadrilateral and matrix functions instead submit two
 * textured triangles to the Graphics.
 */
#include "quobel/utils.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/TriVertex.h"
#include "framework/util/MTRand.h"
#include "framework/widgets/WidgetManager.h"
#include "quobel/ContentNumbers.h"
#include "quobel/gui/BasicScreen.h"
#include "quobel/gui/ScreenControl.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/util/Paths.h"

#include <algorithm>

namespace vanto::quobel {

namespace {

// Positions far outside any screen (however large the content made them)
// stay where an int and the drawing's sums can hold them.
int rounded(float value, float translation)
{
    // The half is added before the conversion: 3.6 with a translation of 10 makes 14.1 and lands
    // on pixel 14.
    return pixel_int(value + translation + 0.5f);
}

// Alpha 0.5 gives 127.5 + 0.5 = 128. Nothing is clamped here, so the range is up to the caller.
Kivo::Color white_of(float alpha)
{
    return Kivo::Color(255, 255, 255, static_cast<int>(alpha * 255.0f + 0.5f));
}

// Reads the size at once, so callers must have ruled out a null image.
Kivo::Rect whole(Kivo::Image* image)
{
    return Kivo::Rect(0, 0, image->GetWidth(), image->GetHeight());
}

Kivo::TriVertex vertex(float x, float y, float u, float v, std::uint32_t color)
{
    Kivo::TriVertex out;
    out.x = x;
    out.y = y;
    out.u = u;
    out.v = v;
    out.color = color;
    return out;
}

} // namespace

void draw_image(Kivo::Image* image, Kivo::Graphics* g, float x, float y)
{
    draw_image_alpha(image, g, x, y, 1.0f, 0);
}

void draw_image_stretched(Kivo::Image* image, Kivo::Graphics* g, int x, int y, int width, int height)
{
    if (!image || !g || width == 0 || height == 0)
        return;
    g->DrawImage(image, x, y, width, height);
}

void draw_image_alpha(Kivo::Image* image, Kivo::Graphics* g, float x, float y, float alpha, int draw_mode)
{
    if (alpha <= 0.0f)
        return;
    // The cap keeps the colour in range: alpha 1.5 would otherwise come out as 383 instead of 255.
    draw_image_colored(image, g, x, y, white_of(std::min(alpha, 1.0f)), draw_mode);
}

// Clipping is worked out here because Blt is given no clip rectangle, unlike StretchBlt and
// BltRotated below.
void draw_image_colored(Kivo::Image* image, Kivo::Graphics* g, float x, float y, const Kivo::Color& color,
                        int draw_mode)
{
    if (!image || !g)
        return;
    Kivo::Image* dest = g->destImage;
    const Kivo::Rect target(rounded(x, g->transX), rounded(y, g->transY), image->GetWidth(), image->GetHeight());
    const Kivo::Rect visible =
        target.Intersection(Kivo::Rect(0, 0, dest->GetWidth(), dest->GetHeight())).Intersection(g->clipRect);
    if (visible.width <= 0 || visible.height <= 0)
        return;
    // The source moves by as much as was cut off at the left and top. A 64 pixel wide image at x =
    // -10 is visible from 0 with width 54, and its source starts at column 10.
    const Kivo::Rect source(visible.x - target.x, visible.y - target.y, visible.width, visible.height);
    dest->Blt(image, visible.x, visible.y, source, color, draw_mode);
}

void draw_image_scaled_alpha(Kivo::Image* image, Kivo::Graphics* g, float x, float y, float alpha, float scale,
                             int draw_mode)
{
    if (alpha <= 0.0f || scale <= 0.0f)
        return;
    draw_image_scaled_colored(image, g, x, y, white_of(std::min(alpha, 1.0f)), scale, draw_mode);
}

void draw_image_scaled_colored(Kivo::Image* image, Kivo::Graphics* g, float x, float y, const Kivo::Color& color,
                               float scale, int draw_mode)
{
    if (!image || !g || scale <= 0.0f)
        return;
    // At scale 1 the size does not change, so the plain blit serves and no stretching is needed.
    if (scale == 1.0f) {
        draw_image_colored(image, g, x, y, color, draw_mode);
        return;
    }
    // The size is rounded by itself, apart from the position: width 33 at scale 0.5 gives 16.5 +
    // 0.5 = 17 pixels.
    const Kivo::Rect target(rounded(x, g->transX), rounded(y, g->transY),
                            pixel_int(scale * static_cast<float>(image->GetWidth()) + 0.5f),
                            pixel_int(scale * static_cast<float>(image->GetHeight()) + 0.5f));
    g->destImage->StretchBlt(image, target, whole(image), g->clipRect, color, draw_mode, false);
}

void draw_image_rotated(Kivo::Image* image, Kivo::Graphics* g, float x, float y, const Kivo::Color& color,
                        float angle, int draw_mode)
{
    // This check cannot be left to draw_image_rotated_at, since the image's size is read before
    // that call. The halves are integer divisions, so a width of 33 turns about column 16.
    if (!image)
        return;
    draw_image_rotated_at(image, g, x, y, color, angle, static_cast<float>(image->GetWidth() / 2),
                          static_cast<float>(image->GetHeight() / 2), draw_mode);
}

void draw_image_rotated_at(Kivo::Image* image, Kivo::Graphics* g, float x, float y, const Kivo::Color& color,
                           float angle, float center_x, float center_y, int draw_mode)
{
    if (!image || !g)
        return;
    // The position is rounded to a whole pixel and only then made a float again, so a rotated
    // image starts from the same pixel as an unrotated one.
    g->destImage->BltRotated(image, static_cast<float>(rounded(x, g->transX)),
                             static_cast<float>(rounded(y, g->transY)), whole(image), g->clipRect, color, draw_mode,
                             -static_cast<double>(angle), center_x, center_y);
}

void draw_image_quad(Kivo::Image* image, Kivo::Graphics* g, const math::Vector2<float>& corner0,
                     const math::Vector2<float>& corner1, const math::Vector2<float>& corner2,
                     const math::Vector2<float>& corner3, const Kivo::Color& color, int draw_mode)
{
    if (!image || !g)
        return;
    // Corners 0, 1, 2 and 0, 3, 2 form two triangles that share the diagonal from corner 0 to
    // corner 2. Texture coordinates run from 0 to 1 over the whole image, and the corners are
    // passed on without adding the translation here.
    const std::uint32_t packed = color.ToInt();
    const Kivo::TriVertex vertices[6] = {
        vertex(corner0.x, corner0.y, 0, 0, packed), vertex(corner1.x, corner1.y, 1, 0, packed),
        vertex(corner2.x, corner2.y, 1, 1, packed), vertex(corner0.x, corner0.y, 0, 0, packed),
        vertex(corner3.x, corner3.y, 0, 1, packed), vertex(corner2.x, corner2.y, 1, 1, packed),
    };
    // DrawTrianglesTex takes no draw mode, so it is set on the Graphics for this call and then put
    // back for the caller.
    const int saved_mode = g->GetDrawMode();
    g->SetDrawMode(draw_mode);
    g->DrawTrianglesTex(image, vertices, 2);
    g->SetDrawMode(saved_mode);
}

void draw_image_quad_alpha(Kivo::Image* image, Kivo::Graphics* g, const math::Vector2<float>& corner0,
                           const math::Vector2<float>& corner1, const math::Vector2<float>& corner2,
                           const math::Vector2<float>& corner3, float alpha, int draw_mode)
{
    // Unlike the other alpha functions this one neither clamps nor returns early: alpha 0 still
    // submits the triangles, and callers must keep alpha within 0 to 1.
    draw_image_quad(image, g, corner0, corner1, corner2, corner3, white_of(alpha), draw_mode);
}

void DrawImageTransform3F(Kivo::Graphics* g, Kivo::Image* image, const Kivo::Rect& source,
                          const math::Matrix4& matrix)
{
    ScopeProfiler scope("DrawImageTransform3F");
    // The image's size is a divisor below, so an image without width or height has to leave here.
    if (!g || !image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return;
    const float w = static_cast<float>(source.width);
    const float h = static_cast<float>(source.height);
    const float image_w = static_cast<float>(image->GetWidth());
    const float image_h = static_cast<float>(image->GetHeight());
    // Two triangles in source pixels, sharing the diagonal from top right to bottom left.
    const float corners[6][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}, {0, h}, {w, 0}};
    Kivo::TriVertex vertices[6];
    for (int i = 0; i < 6; ++i) {
        math::Vector4 p;
        // The fourth component is 1 so that the translation part of the matrix takes effect.
        p.set(corners[i][0], corners[i][1], 0.0f, 1.0f);
        p.transform(matrix);
        // Texture coordinates come from the untransformed corner: a source at x = 32, 16 wide, in
        // a 64 pixel wide image runs from 0.5 to 0.75. The draw mode is whatever the Graphics has
        // set.
        vertices[i] = vertex(p.x - 0.5f, p.y - 0.5f, (static_cast<float>(source.x) + corners[i][0]) / image_w,
                             (static_cast<float>(source.y) + corners[i][1]) / image_h, 0);
    }
    g->DrawTrianglesTex(image, vertices, 2);
}

std::unique_ptr<Kivo::MemoryImage> create_screen_image(BasicScreen& screen)
{
    ScopeProfiler scope("create_screen_image");
    auto image = std::make_unique<Kivo::MemoryImage>();
    const math::Dimensions2<int> size = screen.dimensions();
    image->Create(size.width, size.height);
    image->Clear();
    Kivo::Graphics g(image.get());
    g.SetLinearFilter(false);
    ScreenControl& root = screen.control();
    const bool was_visible = root.visible();
    root.set_visible(true);
    // The destructor puts the old visibility back on leaving the function, even when draw_to
    // throws.
    struct Restore {
        ScreenControl& root;
        bool visible;
        ~Restore() { root.set_visible(visible); }
    } restore{root, was_visible};
    root.draw_to(g, 0, 0);
    return image;
}

// The result is never null. Without an application it is returned before Create is called; without
// a widget manager it has the application's size and stays cleared.
std::shared_ptr<Kivo::MemoryImage> grab_screen_image()
{
    auto image = std::make_shared<Kivo::MemoryImage>();
    Kivo::KivoAppBase* app = Kivo::gApp;
    if (!app)
        return image;
    image->Create(app->width, app->height);
    image->Clear();
    if (app->widgetManager) {
        Kivo::Graphics g(image.get());
        app->widgetManager->DrawWidgetsTo(&g);
    }
    return image;
}

float random_float(float a, float b)
{
    // Written as a negation so that a NaN bound also returns a. The generator is not advanced in
    // this case.
    if (!(b > a))
        return a;
    // The remainder runs from 0 to 100, so both ends can occur: a = 2, b = 4 and a remainder of 25
    // give 2.5.
    return a + (b - a) * (static_cast<float>(Kivo::Rand() % 101) / 100.0f);
}

Kivo::Color white_with_alpha(float x)
{
    return white_of(std::clamp(x, 0.0f, 1.0f));
}

std::string path_file_name(const std::string& path)
{
    // The parts point into the characters of path, so the range from the start of the name to the
    // end of the extension is one piece, dot included: "images/cat.png" gives "cat.png".
    const SplitPath parts = split_path(CharRange(path));
    return std::string(parts.name.begin(), parts.extension.end());
}

std::string path_directory(const std::string& path)
{
    const SplitPath parts = split_path(CharRange(path));
    // The offset of the name is the length of the directory: in "images/cat.png" it is 7, which
    // leaves "images/".
    return path.substr(0, static_cast<std::size_t>(parts.name.begin() - path.data()));
}

std::string path_file_stem(const std::string& path)
{
    return std::string(split_path(CharRange(path)).name.view());
}

} // namespace vanto::quobel
