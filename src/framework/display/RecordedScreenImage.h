#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "framework/display/DDImage.h"

namespace Kivo {

struct TextureInfo;

// The screen image of the 2D display, which can keep what a frame draws
// instead of drawing it at once. Between BeginFrame and EndFrame every
// drawing operation on the screen is written down with its arguments and
// the content versions of the pictures it reads; EndFrame holds the list
// against the previous frame's and draws only what differs: the
// rectangles that the operations that changed cover, in the previous frame
// and in this one, each with all of the frame's operations that reach it
// from the last one that sets all of its pixels whatever lay there, clipped
// to it. A frame whose operations are all the same draws nothing;
// the back buffer holds the last frame's pixels already. Where an unchanged
// operation drawn after one that changed sets its pixels whatever lay under
// them (opaque texels of textured triangles), those pixels stay as they
// were and are left out of the rectangles.
//
// An operation that a clip would change inside the rectangle too (a
// stretched, turned or textured picture: their clips cut the geometry) is
// drawn whole with its own clip, and the pixels it reached outside the
// rectangle are put back. The frame is drawn whole (as if nothing had been
// written down) whenever the back buffer was written since the last frame
// by anything else, the frame lays no opaque picture or fill over the whole
// screen (a translucent drawing over the last frame's pixels would then give
// other pixels than over the pixels it drew over then), or the changed area
// is most of the screen. Reading the screen (a lock, a
// pixel, its bits) or drawing into a picture the frame already read first
// draws what was written down and lets the rest of the frame through.
class RecordedScreenImage : public DDImage {
 public:
  explicit RecordedScreenImage(DDInterface* owner);
  ~RecordedScreenImage() override;

  // The frame's drawing begins: operations are written down from here.
  void BeginFrame();
  // The frame's drawing ended: what changed is drawn into the back buffer.
  void EndFrame();
  bool Recording() const { return recording_; }
  // Nothing but the frames drew into the back buffer since the last one.
  bool BackBufferUntouched() const;
  // Writes made since into the back buffer were taken back (the cursor
  // was drawn and its area restored): the last frame's pixels stand.
  void AcceptBackBufferWrites();

  // The rectangles that the frames drew since the last call, into `rects`:
  // pixels outside them hold what they held at the last call. False, and
  // none, when any pixel may have changed (a frame drawn whole, or anything
  // else wrote the back buffer since the last frame).
  bool TakeDrawnRects(std::vector<Rect>& rects);

  // Called before anything draws into `image` while a frame is written down.
  void BeforeDrawInto(const Image* image);

  // What the last EndFrame did, for tests and benchmarks.
  struct FrameReport {
    bool whole = false;           // every operation drawn, unclipped
    int rectangles = 0;           // changed rectangles drawn
    long long pixels = 0;         // their area
    int operations = 0;           // operations written down
    int groundCopies = 0;         // changed rectangles that took the kept ground's pixels
    int spanWalks = 0;            // triangle lists that moved, walked to tell whether their pixels did
  };
  const FrameReport& LastFrame() const { return report_; }

  // Drawing.
  bool FillPolygon(const IntPoint* points, int count, const Rect* clip, const Color& color, int drawMode,
                   int offsetX, int offsetY) override;
  void FillRect(const Rect& rect, const Color& color, int drawMode) override;
  void ClearRect(const Rect& rect) override;
  void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
  void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
  void FillScanLinesWithCoverage(const ScanSpan* spans, int count, const Color& color, int drawMode,
                                 const uint8_t* coverage, int coverageLeft, int coverageTop,
                                 int coverageWidth, int coverageHeight) override;
  void Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
  void BltMirror(Image* src, int x, int y, const Rect& srcRect, const Color& color,
                 int drawMode) override;
  void BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
            const Color& color, int drawMode) override;
  void BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                  const Color& color, int drawMode, double angle, float centerX,
                  float centerY) override;
  void StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                  const Color& color, int drawMode, bool fastStretch) override;
  void StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect,
                        const Rect& clipRect, const Color& color, int drawMode,
                        bool fastStretch) override;
  void BltMatrix(Image* src, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                 const Color& color, int drawMode, const Rect& srcRect, bool linearFilter) override;
  void DrawTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount,
                        const Rect& clipRect, const Color& color, int drawMode, float transX,
                        float transY, bool linearFilter) override;
  void DrawTrianglesTexUT(Image* texture, const TriVertex* vertices, int vertexCount,
                          int triangleCount, const Rect& clipRect, const Color& color,
                          int drawMode, float transX, float transY, bool linearFilter) override;

  // Reading or replacing the screen's pixels.
  void do_lock(Lock& lock, const Rect& rect, int mode) override;
  Color do_get_pixel(int x, int y) override;
  uint32_t* GetBits() override;
  void Create(int width, int height) override;
  bool LockSurface() override;

  enum class Op : uint8_t;
  // A few boxes of pixels.
  struct Boxes {
    static constexpr int kMost = 4;
    Rect box[kMost];
    int count = 0;
    const Rect* begin() const { return box; }
    const Rect* end() const { return box + count; }
  };
  struct Recorded {
    Op op;
    bool clippable = true;  // drawing it clipped to a rectangle gives the same pixels there
    bool coversScreen = false;  // it sets every pixel of the screen, whatever was there
    bool opaqueCandidate = false;  // textured triangles that set what they fill, whatever was there
    bool setsBounds = false;       // it sets every pixel of its bounds, whatever was there
    // Textured triangles that set what they fill wherever their texels are
    // opaque, whatever was there; or a blit that sets the pixels where its
    // picture is opaque so (shownBlit).
    bool coverCandidate = false;
    bool shownBlit = false;
    // The boxes of screen pixels they set so, once known (none: no box).
    mutable bool coverKnown = false;
    mutable Boxes cover;
    // The boxes that opaque triangles fill whole, once known, the largest
    // of the first kind first.
    mutable bool filledKnown = false;
    mutable Boxes filled;
    // The pixels it fills, as a hash, once known (textured triangles), and
    // the box round them when their walk was whole.
    mutable bool spansKnown = false;
    mutable uint64_t spans = 0;
    mutable bool reachKnown = false;
    mutable Rect reach;
    Image* src = nullptr;
    uint64_t srcKey = 0;     // the picture and its content version, parents included
    Rect bounds;             // the screen pixels it may change
    uint32_t argsAt = 0;     // its arguments in the frame's argument bytes
    uint32_t argsSize = 0;
  };

 private:
  struct Frame {
    std::vector<Recorded> ops;
    std::vector<uint8_t> args;
    void Clear() {
      ops.clear();
      args.clear();
    }
  };

  template <typename... T>
  void Record(Op op, Image* src, const Rect& bounds, bool clippable, const T&... values);
  void PutBytes(const void* data, std::size_t size);
  // Draws what was written down of the frame and lets the rest through.
  void Flush();
  void DrawOp(const Frame& frame, const Recorded& op, const Rect* clip);
  void DrawKeepingOutside(const Frame& frame, const Recorded& op, const Rect& keep);
  bool SameOp(const Recorded& a, const Frame& fa, const Recorded& b, const Frame& fb) const;
  bool SourcesUnchanged(const Frame& frame) const;
  // Two operations that write the same pixels with the same values:
  // the same, or textured triangles that moved less than a texel.
  bool Alike(const Recorded& a, const Frame& fa, const Recorded& b, const Frame& fb) const;
  // Triangle lists that differ only where the same spans could still
  // take the same texels (moved, or mapped otherwise).
  bool MayMatchBySpans(const Recorded& a, const Frame& fa, const Recorded& b, const Frame& fb) const;
  uint64_t SpansOf(const Frame& frame, const Recorded& op) const;
  // The screen pixels it may change: the box round its spans once they
  // were walked, its bounds otherwise.
  Rect Reach(const Recorded& op) const;
  // The box of screen pixels that opaque triangles fill whole.
  Rect FilledBox(const Frame& frame, const Recorded& op) const;
  const Boxes& FilledBoxes(const Frame& frame, const Recorded& op) const;
  Boxes FindFilledBoxes(const Frame& frame, const Recorded& op) const;
  // The box of a texture's texels whose alpha is all 255, kept by the
  // picture's content key.
  const Boxes& OpaqueTexels(uint64_t key, const TextureInfo& texture) const;
  // The box of screen pixels that triangles set whatever was there, each
  // pixel from an opaque texel, or the boxes a blit sets so from its
  // picture's opaque pixels; kept with the operation.
  const Boxes& CoverBox(const Frame& frame, const Recorded& op) const;
  // The boxes of a blit's screen pixels that its picture's opaque pixels set.
  Boxes ShownBlitCover(const Frame& frame, const Recorded& op) const;
  // Adds the changed rectangle to `changed`, less the cover boxes of the
  // operations `covers` lists (unchanged ones drawn after what changed there).
  void AddUncovered(std::vector<Rect>& changed, const Rect& rect, const std::vector<const Recorded*>& covers) const;
  bool Settled(const Frame& frame) const;
  // An operation that sets every pixel of a box whatever lay there.
  // Those that may: their indices in the frame.
  std::vector<std::size_t> CoversOf(const Frame& frame) const;
  // The box a cover sets whatever lay there (empty: none).
  Rect HidingBox(const Frame& frame, const Recorded& op) const;
  // All the boxes a cover sets so.
  Boxes HidingBoxes(const Frame& frame, const Recorded& op) const;
  // A part of a changed rectangle and the first operation that shows in it.
  struct Piece {
    Rect rect;
    std::size_t from;
  };
  // The rectangle in parts, each drawn from the last cover that holds it
  // (the first operation when none does); a cover that holds only a good
  // part of it splits it.
  void SplitByCovers(const Frame& frame, const Rect& rect, const std::vector<std::size_t>& covers, int depth,
                     std::vector<Piece>& pieces) const;
  // Draws the frame whole; `changed`, when known, holds all that differs
  // from the last frame's pixels (the rest counts as not drawn).
  void DrawWhole(const Frame& frame, const std::vector<Rect>* changed);
  // Draws the frame's ground only where anything else reached since the
  // last frame, when the back buffer holds it elsewhere already; false,
  // and nothing drawn, when that is not known.
  bool GroundInPlace(const Frame& frame, const std::vector<Rect>& changed);
  // A write outside the frames with the area it reached, made when the
  // back buffer's write count was writesBefore.
  void NoteWrittenOutside(uint64_t writesBefore, const Rect& bounds);
  // Keeps the pixels the frame's first operation drew alone, when it is a
  // ground that sets every pixel of a box whatever was there.
  void KeepGround(const Frame& frame);
  // The kept ground's pixels of the rectangle into the back buffer, when
  // the frame's first operation is that ground and the rectangle lies in
  // what it fills.
  bool PutGround(const Frame& frame, const Rect& rect);
  uint64_t BackBufferWrites() const;

  void AddDrawn(const Rect& rect);
  void AddDrawnAll() { drawnAll_ = true; }

  bool enabled_ = true;
  bool recording_ = false;
  bool previousValid_ = false;  // previous_ holds what the back buffer shows
  uint64_t writesAfterFrame_ = 0;
  // The back buffer's writes since the last frame whose areas are known,
  // and those areas.
  uint64_t accountedWrites_ = 0;
  std::vector<Rect> writtenOutside_;
  bool outsideShown_ = false;  // a present since the last frame showed writes outside the frames
  Frame current_;
  Frame previous_;
  // A set of picture serials, open-addressed (0, which no picture has,
  // marks a free slot), emptied frame after frame without giving back
  // its memory.
  class Serials {
   public:
    void Insert(uint64_t serial);
    bool Contains(uint64_t serial) const;
    void Clear();

   private:
    std::vector<uint64_t> slots_;
    std::size_t count_ = 0;
  };
  Serials sources_;  // serials of the pictures the frame read
  std::vector<uint8_t> saved_;            // pixels put back around an operation
  // The ground's operation (alone, its arguments at the start), the box it
  // fills and the screen's pixels as it left them there.
  Frame ground_;
  Rect groundBox_;
  std::vector<uint8_t> groundPixels_;
  mutable std::unordered_map<uint64_t, Boxes> opaqueTexels_;
  // The largest boxes of opaque pixels of the pictures blits drew, by the
  // picture's content key, with the frames that first and last asked; a
  // picture's boxes are found once it is asked for again in a later frame,
  // so that one whose content changes every frame is never searched.
  struct OpaquePixels {
    uint64_t firstFrame = 0;
    uint64_t lastFrame = 0;  // the last frame that asked
    bool found = false;
    Boxes boxes;
  };
  mutable std::unordered_map<uint64_t, OpaquePixels> opaquePixels_;
  uint64_t frameCount_ = 0;
  FrameReport report_;
  std::vector<Rect> drawn_;  // drawn since TakeDrawnRects
  bool drawnAll_ = true;
};

// The recording screen image, when one is writing a frame down.
RecordedScreenImage* RecordingScreen();
// Called before `image` is drawn into or destroyed: a frame that read it
// draws what it wrote down first.
inline void BeforeImageChanges(const Image* image) {
  if (RecordedScreenImage* screen = RecordingScreen()) screen->BeforeDrawInto(image);
}
inline void BeforeImageGoes(const Image* image) { BeforeImageChanges(image); }

}  // namespace Kivo
