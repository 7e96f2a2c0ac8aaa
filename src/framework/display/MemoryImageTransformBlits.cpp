// Float-position, rotated, matrix, triangle and stretched blits of memory
// images, and the cores the surface images share with them.
//
// Placeholders: each operation returns without drawing until the software
// rasteriser's blits fill these bodies in.
#include "framework/display/MemoryImage.h"

namespace Kivo {

void MemoryImage::BltF(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}

void MemoryImage::BltRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int,
                             double, float, float) {}

void MemoryImage::StretchBlt(Image*, const Rect&, const Rect&, const Rect&, const Color&, int,
                             bool) {}

void MemoryImage::BltMatrix(Image*, float, float, const Matrix3&, const Rect&, const Color&, int,
                            const Rect&, bool) {}

void MemoryImage::DrawTrianglesTex(Image*, const TriVertex*, int, const Rect&, const Color&, int,
                                   float, float, bool) {}

// Draws nothing on a memory image.
void MemoryImage::StretchBltMirror(Image*, const Rect&, const Rect&, const Rect&, const Color&, int,
                                   bool) {}

}  // namespace Kivo
