#pragma once

// Free functions that controls, renderables and screens share: images drawn
// with an explicit alpha, colour and draw mode (scaled, rotated, mapped onto
// a quadrilateral or through a 4 x 4 matrix), a screen or the whole widget
// tree rendered into an image, random floats, white of a given alpha and the
// parts of a file path.
//
// The drawing functions read the Graphics' destination image, translation,
// clip rectangle and draw mode; they ignore its colour and colourise flag
// and hand the colour they are given to the destination image.  A null
// image or graphics draws nothing.  A position is "rounded" as
// (int)(x + translation + 0.5).

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "vanto/math/Matrix4.h"
#include "vanto/math/Vector2.h"

#include <memory>
#include <string>

namespace Kivo {
class Graphics;
class Image;
class MemoryImage;
} // namespace Kivo

namespace vanto::quobel {

class BasicScreen;

// --- Images ---------------------------------------------------------------------
// draw_image_alpha with alpha 1 in draw mode 0.
void draw_image(Kivo::Image* image, Kivo::Graphics* g, float x, float y);
// The whole image stretched to the rectangle; nothing for a zero width or height.
void draw_image_stretched(Kivo::Image* image, Kivo::Graphics* g, int x, int y, int width, int height);
// Nothing for alpha <= 0; alpha above 1 counts as 1.
void draw_image_alpha(Kivo::Image* image, Kivo::Graphics* g, float x, float y, float alpha, int draw_mode);
// Clipped to the destination and the clip rectangle; the visible part of
// the image is drawn where it would have been.
void draw_image_colored(Kivo::Image* image, Kivo::Graphics* g, float x, float y, const Kivo::Color& color,
                        int draw_mode);
// Nothing for alpha <= 0 or scale <= 0.
void draw_image_scaled_alpha(Kivo::Image* image, Kivo::Graphics* g, float x, float y, float alpha, float scale,
                             int draw_mode);
// Scale 1 exactly is draw_image_colored; any other positive scale stretches
// the image from the rounded point.
void draw_image_scaled_colored(Kivo::Image* image, Kivo::Graphics* g, float x, float y, const Kivo::Color& color,
                               float scale, int draw_mode);
// About the image's centre.
void draw_image_rotated(Kivo::Image* image, Kivo::Graphics* g, float x, float y, const Kivo::Color& color,
                        float angle, int draw_mode);
// About (center_x, center_y) of the image; a positive angle turns the image
// the other way than the framework's rotated blit does.
void draw_image_rotated_at(Kivo::Image* image, Kivo::Graphics* g, float x, float y, const Kivo::Color& color,
                           float angle, float center_x, float center_y, int draw_mode);
// The image mapped onto a quadrilateral whose corners stand for its
// top-left, top-right, bottom-right and bottom-left corners.
void draw_image_quad(Kivo::Image* image, Kivo::Graphics* g, const math::Vector2<float>& corner0,
                     const math::Vector2<float>& corner1, const math::Vector2<float>& corner2,
                     const math::Vector2<float>& corner3, const Kivo::Color& color, int draw_mode);
// White of alpha x 255 + 0.5, not clamped.
void draw_image_quad_alpha(Kivo::Image* image, Kivo::Graphics* g, const math::Vector2<float>& corner0,
                           const math::Vector2<float>& corner1, const math::Vector2<float>& corner2,
                           const math::Vector2<float>& corner3, float alpha, int draw_mode);
// The source rectangle of the image as two triangles over (0, 0)-(width,
// height), each vertex (x, y, 0, 1) times the matrix, less half a pixel;
// no division by w.
void DrawImageTransform3F(Kivo::Graphics* g, Kivo::Image* image, const Kivo::Rect& source,
                          const math::Matrix4& matrix);

// --- Screen images --------------------------------------------------------------
// The screen's root control drawn, visible, at (0, 0) into a cleared image
// of the screen's size without linear filtering; the control keeps its
// visibility.
std::unique_ptr<Kivo::MemoryImage> create_screen_image(BasicScreen& screen);
// The application's whole widget tree in an image of its width and height
// (left clear without an application or widget manager).
std::shared_ptr<Kivo::MemoryImage> grab_screen_image();

// --- Values -----------------------------------------------------------------------
// One of the 101 values a + (b - a) x k / 100 when b > a, else a; draws from
// the framework's generator.
float random_float(float a, float b);
// White with alpha x (clamped to [0, 1]) x 255 + 0.5.
Kivo::Color white_with_alpha(float x);

// --- Paths ------------------------------------------------------------------------
// "\" and "/" separate; the extension begins at the last ".".
std::string path_file_name(const std::string& path);
// With its trailing separator; empty without one.
std::string path_directory(const std::string& path);
std::string path_file_stem(const std::string& path);

} // namespace vanto::quobel
