/*
 * Turns drawing calls into lines of text, so a test can compare a whole sequence of calls with
 * expected strings. Each override formats its arguments through Str and Name and passes the line
 * to Record, which also notes the Graphics that was current. Name looks images up in a shared list
 * that NamedImage fills for the length of a scope, so a name must be in place before the call that
 * should show it.
 */
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "framework/display/Image.h"

namespace Kivo::testing {

// Four ints of at most 11 characters each, with punctuation and the end mark, take 50 bytes, so 96
// cannot be overrun.
inline std::string Str(const Rect& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%d,%d,%d,%d)", r.x, r.y, r.width, r.height);
  return buf;
}

// Padded to eight digits, so colours whose top bits are zero still line up in the text.
inline std::string Str(const Color& c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%08X", c.ToInt());
  return buf;
}

// An image that draws nothing and records each call with its arguments as a
// line of text, so that a test can compare what reached the image.
class RecordingImage : public Image {
 public:
  std::vector<std::string> calls;
  // Grows in step with calls, so the same index in both describes one call. The pointers are for
  // comparing; a Graphics may be gone by the time the test looks.
  std::vector<Graphics*> announcedBy;  // the current Graphics at each call

  RecordingImage(int w, int h) {
    width = w;
    height = h;
  }

  void Record(const std::string& s) {
    calls.push_back(s);
    announcedBy.push_back(currentGraphics);
  }
  // Defined further down because it needs ImageNames.
  static std::string Name(Image* img);

  void FillRect(const Rect& r, const Color& c, int mode) override {
    Record("FillRect " + Str(r) + " " + Str(c) + " m" + std::to_string(mode));
  }
  void DrawRect(const Rect& r, const Color& c, int mode) override {
    Record("DrawRect " + Str(r) + " " + Str(c) + " m" + std::to_string(mode));
  }
  void DrawLine(double x1, double y1, double x2, double y2, const Color& c, int mode) override {
    char buf[128];
    // %g drops trailing zeros and keeps six significant digits: 10.0 is written as 10 and 0.5 as
    // 0.5, while 1234567 becomes 1.23457e+06. Expected lines must use the same form.
    std::snprintf(buf, sizeof buf, "DrawLine %g,%g %g,%g ", x1, y1, x2, y2);
    Record(buf + Str(c) + " m" + std::to_string(mode));
  }
  void Blt(Image* src, int x, int y, const Rect& s, const Color& c, int mode) override {
    Record("Blt " + Name(src) + " " + std::to_string(x) + "," + std::to_string(y) + " " + Str(s) + " " +
           Str(c) + " m" + std::to_string(mode));
  }
  void BltMirror(Image* src, int x, int y, const Rect& s, const Color& c, int mode) override {
    Record("BltMirror " + Name(src) + " " + std::to_string(x) + "," + std::to_string(y) + " " + Str(s) +
           " " + Str(c) + " m" + std::to_string(mode));
  }
  void BltF(Image* src, float x, float y, const Rect& s, const Rect& clip, const Color& c, int mode) override {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %g,%g ", x, y);
    Record("BltF " + Name(src) + buf + Str(s) + " clip" + Str(clip) + " " + Str(c) + " m" + std::to_string(mode));
  }
  void BltRotated(Image* src, float x, float y, const Rect& s, const Rect& clip, const Color& c, int mode,
                  double angle, float cx, float cy) override {
    char buf[96];
    std::snprintf(buf, sizeof buf, " %g,%g a%g c%g,%g ", x, y, angle, cx, cy);
    Record("BltRotated " + Name(src) + buf + Str(s) + " clip" + Str(clip) + " " + Str(c) + " m" +
           std::to_string(mode));
  }
  void StretchBlt(Image* src, const Rect& d, const Rect& s, const Rect& clip, const Color& c, int mode,
                  bool fast) override {
    // The last word appears only when the flag is set, so a line without it means fast was false.
    Record("StretchBlt " + Name(src) + " " + Str(d) + " " + Str(s) + " clip" + Str(clip) + " " + Str(c) +
           " m" + std::to_string(mode) + (fast ? " fast" : ""));
  }
  void StretchBltMirror(Image* src, const Rect& d, const Rect& s, const Rect& clip, const Color& c, int mode,
                        bool fast) override {
    Record("StretchBltMirror " + Name(src) + " " + Str(d) + " " + Str(s) + " clip" + Str(clip) + " " +
           Str(c) + " m" + std::to_string(mode) + (fast ? " fast" : ""));
  }
  // The matrix is not part of the line; a test that cares about its values has to check them in
  // another way.
  void BltMatrix(Image* src, float x, float y, const Matrix3&, const Rect& clip, const Color& c, int mode,
                 const Rect& s, bool filter) override {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %g,%g ", x, y);
    Record("BltMatrix " + Name(src) + buf + Str(s) + " clip" + Str(clip) + " " + Str(c) + " m" +
           std::to_string(mode) + (filter ? " linear" : ""));
  }
  // Of the triangles only the count is recorded, not their vertices.
  void DrawTrianglesTex(Image* tex, const TriVertex*, int count, const Rect& clip, const Color& c, int mode,
                        float tx, float ty, bool filter) override {
    char buf[64];
    std::snprintf(buf, sizeof buf, " n%d t%g,%g ", count, tx, ty);
    Record("DrawTrianglesTex " + Name(tex) + buf + "clip" + Str(clip) + " " + Str(c) + " m" +
           std::to_string(mode) + (filter ? " linear" : ""));
  }
  void DrawTrianglesTexUT(Image* tex, const TriVertex*, int vertexCount, int count, const Rect& clip,
                          const Color& c, int mode, float tx, float ty, bool filter) override {
    char buf[64];
    std::snprintf(buf, sizeof buf, " v%d n%d t%g,%g ", vertexCount, count, tx, ty);
    Record("DrawTrianglesTexUT " + Name(tex) + buf + "clip" + Str(clip) + " " + Str(c) + " m" +
           std::to_string(mode) + (filter ? " linear" : ""));
  }
  void begin_draw() override { Record("begin_draw"); }
  void end_draw() override { Record("end_draw"); }
};

// Names images in the recorded lines.
inline std::vector<std::pair<Image*, std::string>>& ImageNames() {
  // A static inside an inline function is a single object across the whole program, so names given
  // in one source file are seen by calls recorded from another.
  static std::vector<std::pair<Image*, std::string>> names;
  return names;
}

// The first entry for the pointer wins, so an image named twice goes by its older name. Images
// without an entry all read as "img", and a null pointer as "null" unless it was given a name.
inline std::string RecordingImage::Name(Image* img) {
  for (auto& [p, n] : ImageNames())
    if (p == img) return n;
  return img ? "img" : "null";
}

// Gives an image a name for the recorded lines for a scope.
class NamedImage {
 public:
  NamedImage(Image* img, std::string name) : img_(img) { ImageNames().emplace_back(img, std::move(name)); }
  ~NamedImage() {
    auto& v = ImageNames();
    // Entries are found by pointer, not by position, so scopes may end in any order. The loop must
    // stop after the erase, which invalidates the iterator.
    for (auto it = v.begin(); it != v.end(); ++it)
      if (it->first == img_) {
        v.erase(it);
        break;
      }
  }

 private:
  Image* img_;
};

}  // namespace Kivo::testing
