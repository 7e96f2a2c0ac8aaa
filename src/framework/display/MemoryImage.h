#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/display/Image.h"

namespace Kivo {

class AppImageServices;
class NativeDisplay;
struct TextureData;
struct RasterSpan;

// An image whose pixels live in memory. The pixels may be held in several
// forms at once: 32-bit ARGB bits (straight alpha, 0xAARRGGBB, row after row,
// plus one guard word), an 8-bit palette form, display-format premultiplied
// data for the surface blitters, two run-length tables and Direct3D texture
// pieces. Derived forms are built lazily and dropped by BitsChanged.
class MemoryImage : public Image {
 public:
  static constexpr uint32_t GuardWord = 0x4BEEFADE;
  // Pixel-format codes handed to the triangle rasteriser.
  static constexpr int FormatARGB8888 = 0x8888;
  static constexpr int FormatRGB888 = 0x888;

  uint32_t* bits = nullptr;  // width * height + 1 words, the last the guard word
  int bitsChangedCount = 0;
  TextureData* textureData = nullptr;  // owned by the Direct3D code; never copied
  uint32_t textureFlags = 8;           // 1 minimise subdivisions, 4 use 4444, 8 use 8888
  uint32_t* palette = nullptr;         // 256 words
  uint8_t* colorIndices = nullptr;     // width * height bytes
  bool forced = false;                 // hasTrans / hasAlpha set by hand
  bool hasTrans = false;               // some pixel has alpha 0
  bool hasAlpha = false;               // some pixel has alpha 1 to 254
  bool isVolatile = false;
  bool purgeBits = false;
  bool wantPalette = false;
  uint32_t* nativeAlphaData = nullptr;  // width * height words, or 256 when palettised
  uint8_t* rlAlphaData = nullptr;       // width * height bytes
  uint8_t* rlAdditiveData = nullptr;    // width * height bytes
  bool bitsChanged = false;
  AppImageServices* app = nullptr;
  // The columns of each row whose display-format pixels are not
  // transparent, found once from nativeAlphaData (and the indices of a
  // palettised picture) and dropped with it: row y's runs are the pairs
  // begin, end from index visibleRows[y] up to visibleRows[y + 1].
  std::vector<uint32_t> visibleRows;

  // Bound to the process-wide application.
  MemoryImage();
  explicit MemoryImage(AppImageServices* application);
  MemoryImage(const MemoryImage& other);
  MemoryImage& operator=(const MemoryImage&) = delete;
  ~MemoryImage() override;

  // Image operations.
  void do_lock(Lock& lock, const Rect& rect, int mode) override;
  void do_unlock(Lock& lock) override;
  Color do_get_pixel(int x, int y) override;
  void Create(int width, int height) override;

  // Fills and lines (MemoryImageFills.cpp).
  void FillRect(const Rect& rect, const Color& color, int drawMode) override;
  void ClearRect(const Rect& rect) override;
  void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
  void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
  void FillScanLinesWithCoverage(const ScanSpan* spans, int count, const Color& color, int drawMode,
                                 const uint8_t* coverage, int coverageLeft, int coverageTop,
                                 int coverageWidth, int coverageHeight) override;

  // Blits at an integer position (MemoryImageBlits.cpp).
  void Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
  void BltMirror(Image* src, int x, int y, const Rect& srcRect, const Color& color,
                 int drawMode) override;

  // Float-position, rotated, matrix, triangle and stretched blits
  // (MemoryImageTransformBlits.cpp).
  void BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
            const Color& color, int drawMode) override;
  void BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                  const Color& color, int drawMode, double angle, float centerX,
                  float centerY) override;
  void StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                  const Color& color, int drawMode, bool fastStretch) override;
  void BltMatrix(Image* src, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                 const Color& color, int drawMode, const Rect& srcRect, bool linearFilter) override;
  void DrawTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount,
                        const Rect& clipRect, const Color& color, int drawMode, float transX,
                        float transY, bool linearFilter) override;
  void StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect,
                        const Rect& clipRect, const Color& color, int drawMode,
                        bool fastStretch) override;

  // The seventeen operations memory images add, in table order.
  virtual uint32_t* GetNativeAlphaData(NativeDisplay* display);
  virtual uint8_t* GetRLAlphaData();
  virtual uint8_t* GetRLAdditiveData(NativeDisplay* display);
  // The table of visibleRows, built when missing; null when the picture has
  // no display-format data yet.
  const uint32_t* GetVisibleRows();
  virtual void PurgeBits();
  virtual void DeleteSWBuffers();
  virtual void DeleteTextures();
  virtual void DeleteExtraBuffers();
  virtual void ApplyLoadFlags();
  virtual void BitsChanged();
  virtual void CommitBits();
  virtual void DeleteNativeData();
  virtual void Clear();
  virtual void SetBits(const uint32_t* pixels, int width, int height, bool commit);
  virtual uint32_t* GetBits();
  virtual void SetImageMode(bool hasTransparent, bool hasTranslucent);
  virtual void SetVolatile(bool isVolatileImage);
  virtual bool Palletize();

  // Assigns palette entries in order of first appearance; false on the 257th
  // distinct word. Unassigned entries repeat entry 0.
  static bool BuildPalette(const uint32_t* pixels, int width, int height, uint8_t* indices,
                           uint32_t* paletteOut);
  // The display-format premultiplied value of one pixel word.
  static uint32_t ToNativeAlpha(uint32_t pixel, const NativeDisplay& display);
  // The pixel word back from a display-format premultiplied value.
  static uint32_t FromNativeAlpha(uint32_t native, const NativeDisplay& display);

  // Rotated-blit rectangle and the shared matrix / triangle cores, used by
  // the surface images too (MemoryImageTransformBlits.cpp).
  static bool GetRotatedBltRect(float x, float y, const Rect& srcRect, const Rect& clipRect,
                                double angle, float centerX, float centerY, RectD& destRect);
  static void MatrixCore(Image* src, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                         const Color& color, int drawMode, const Rect& srcRect,
                         uint32_t* destPixels, int pitchBytes, int formatCode, bool linearFilter);
  static void TriangleCore(Image* src, const TriVertex* vertices, int triangleCount,
                           const Rect& clipRect, const Color& color, int drawMode,
                           uint32_t* destPixels, int pitchBytes, int formatCode, float transX,
                           float transY, bool linearFilter, float offsetU, float offsetV,
                           float scaleU, float scaleV);
  // The spans TriangleCore would fill on a destination of its format, in
  // the order it fills them, without filling any.
  static void TriangleSpans(Image* src, const TriVertex* vertices, int triangleCount, const Rect& clipRect,
                            const Color& color, int drawMode, float transX, float transY, bool linearFilter,
                            float offsetU, float offsetV, float scaleU, float scaleV,
                            const std::function<void(const RasterSpan&)>& visit);
  static bool GetStretchBltRects(const Rect& srcRect, const Rect& clipRect, const Rect& destRect,
                                 RectD& srcArea, Rect& destWindow);
  static bool GetStretchBltMirrorRects(const Rect& srcRect, const Rect& clipRect,
                                       const Rect& destRect, RectD& srcArea, Rect& destWindow);
  void StretchCoreNearest(Image* src, const Rect& destWindow, const RectD& srcArea,
                          const Color& color, int drawMode);
  void StretchCoreFiltered(Image* src, const Rect& destWindow, const RectD& srcArea,
                           const Color& color, int drawMode);
  // The filtered stretch through its separable passes whatever the scale.
  // StretchCoreFiltered draws a same-size source area at whole-pixel
  // coordinates without them, to the same pixels.
  void StretchCoreFilterPasses(Image* src, const Rect& destWindow, const RectD& srcArea,
                               const Color& color, int drawMode);

  // The pixel-format code this image passes to the rasteriser as destination.
  int RasterFormatCode() const;
  // Number of pixels, width * height (0 for a negative size).
  std::size_t PixelCount() const;

 protected:
  // Line and blit cores.
  void LineCoreNormal(double x1, double y1, double x2, double y2, const Color& color);
  void LineCoreAdditive(double x1, double y1, double x2, double y2, const Color& color);
  void LineCoreAA(double x1, double y1, double x2, double y2, const Color& color);
  void BlitCoreNormal(Image* src, int x, int y, const Rect& srcRect, const Color& color, bool mirror);
  void BlitCoreAdditive(Image* src, int x, int y, const Rect& srcRect, const Color& color,
                        bool mirror);

  // Frees the derived buffers; the pixel forms stay.
  void FreeDerived();
  // Allocates width * height + 1 words with the guard word set.
  static uint32_t* AllocateBits(int width, int height);
};

// Resolves a sub-image source: the parent becomes the source and the window's
// offset is added to the source rectangle (one level), then the source's drawn
// byte is set. Returns the source to draw from.
Image* ResolveSource(Image* src, Rect& srcRect);

}  // namespace Kivo
