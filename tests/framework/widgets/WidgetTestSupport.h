#pragma once

// Test doubles for the widget tree: an application that records what the
// widgets ask of it, and a widget that logs every notification.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/Image.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetAppServices.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/Cursor.h"

namespace Kivo::test {

class FakeWidgetApp : public WidgetAppServices {
 public:
  // The newest object takes over the global, replacing whichever was registered before.
  FakeWidgetApp() { gWidgetApp = this; }
  ~FakeWidgetApp() override {
    // Clears the global only if it still points here, so destroying an older fake does not
    // unregister a newer one.
    if (gWidgetApp == this) gWidgetApp = nullptr;
  }

  void SetCursor(int cursorNum) override { cursors.push_back(cursorNum); }
  // The two copy calls write to separate fields, and neither changes clipboardUnicode, the text
  // that GetClipboardUnicode() returns. A test that wants to paste sets that field itself.
  void CopyToClipboard(const std::string& text) override { clipboardNarrow = text; }
  void CopyToClipboardUnicode(const std::u16string& text) override { clipboardCopied = text; }
  std::u16string GetClipboardUnicode() override { return clipboardUnicode; }
  DialogListener* GetDialogListener() override { return dialogListener; }
  bool UpdateAppStep() override {
    ++updateSteps;
    // The callback runs before running is read, so it can set running to false and have this same
    // step report the end.
    if (onUpdateStep) onUpdateStep();
    return running;
  }
  bool KillDialogById(int dialogId) override {
    killedDialogs.push_back(dialogId);
    return true;
  }
  bool Is3DAccelerated() override { return accelerated; }
  // Records face, size and character set as one line, such as "Arial 12 0"; the three flags are
  // left out. Without a fontFactory the caller gets null, otherwise whatever pointer the factory
  // returns.
  Font* CreateSysFont(const std::string& faceName, int pointSize, int charSet, bool, bool,
                      bool) override {
    fontRequests.push_back(faceName + " " + std::to_string(pointSize) + " " +
                           std::to_string(charSet));
    return fontFactory ? fontFactory() : nullptr;
  }

  // Copies the cursor, so the caller's object need not live on. Null only clears
  // hasOverrideCursor; overrideCursor keeps its last value and means something only while the flag
  // is set.
  void SetOverrideCursor(const platform::Cursor* cursor) override {
    hasOverrideCursor = cursor != nullptr;
    if (cursor != nullptr) overrideCursor = *cursor;
  }
  bool IsFocusApplied() override { return focusApplied; }

  // Gives -1 when no cursor has been set, so a test need not check for an empty list first.
  int LastCursor() const { return cursors.empty() ? -1 : cursors.back(); }

  std::vector<int> cursors;
  bool hasOverrideCursor = false;
  platform::Cursor overrideCursor;
  bool focusApplied = true;
  std::string clipboardNarrow;
  std::u16string clipboardUnicode;
  std::u16string clipboardCopied;
  DialogListener* dialogListener = nullptr;
  int updateSteps = 0;
  bool running = true;
  std::function<void()> onUpdateStep;
  std::vector<int> killedDialogs;
  bool accelerated = false;
  std::vector<std::string> fontRequests;
  std::function<Font*()> fontFactory;
};

// A widget that writes "name:event" lines to a shared log.
class LogWidget : public Widget {
 public:
  LogWidget(std::string name, std::vector<std::string>* log, int x, int y, int w, int h)
      : mName(std::move(name)), mLog(log) {
    // The rectangle is written straight to the fields and not through Resize(), so building a
    // widget logs nothing.
    mX = x;
    mY = y;
    mWidth = w;
    mHeight = h;
  }

  void Update() override {
    Widget::Update();
    // The count goes up before the callback, so onUpdate already sees the current update included.
    ++updates;
    if (onUpdate) onUpdate();
  }
  void OnMouseEnter() override { Log("enter"); }
  void OnMouseLeave() override { Log("leave"); }
  void OnMouseMove(int x, int y) override { Log("move " + Pos(x, y)); }
  void OnMouseDown(int x, int y, int button, int clicks) override {
    Log("down " + Pos(x, y) + " b" + std::to_string(button) + " c" + std::to_string(clicks));
  }
  void OnMouseUp(int x, int y, int button, int clicks) override {
    Log("up " + Pos(x, y) + " b" + std::to_string(button) + " c" + std::to_string(clicks));
  }
  void OnMouseDrag(int x, int y) override { Log("drag " + Pos(x, y)); }
  void OnMouseWheel(int delta) override { Log("wheel " + std::to_string(delta)); }
  void GotFocus() override {
    Widget::GotFocus();
    Log("gotfocus");
  }
  void LostFocus() override {
    Widget::LostFocus();
    Log("lostfocus");
  }
  // Logs the character as a number, so control characters stay readable: Tab gives "char 9" and
  // u'a' gives "char 97".
  void KeyChar(char16_t c) override { Log("char " + std::to_string(static_cast<int>(c))); }
  void KeyDown(int key) override {
    // Written before the base class handles the key, so any lines that its handling causes come
    // after this one.
    Log("keydown " + std::to_string(key));
    Widget::KeyDown(key);
  }
  void KeyUp(int key) override { Log("keyup " + std::to_string(key)); }
  bool IsPointVisible(int x, int y) override {
    // Without a predicate every point counts as visible. The coordinates are the widget's own.
    return !pointVisible || pointVisible(x, y);
  }

  int updates = 0;
  std::function<void()> onUpdate;
  std::function<bool(int, int)> pointVisible;

 private:
  static std::string Pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  void Log(const std::string& what) {
    if (mLog != nullptr) mLog->push_back(mName + ":" + what);
  }

  std::string mName;
  std::vector<std::string>* mLog;
};

// A font of fixed-width characters; control characters have no width. Drawn
// text is logged with its translated baseline position and colour.
class FakeFont : public Font {
 public:
  explicit FakeFont(int charWidth = 10, std::vector<std::string>* log = nullptr)
      : mCharWidth(charWidth), mLog(log) {
    // Small fixed measures let a test work out layouts by hand.
    ascent = 8;
    ascentPadding = 1;
    height = 12;
    lineSpacingOffset = 2;
  }

  int StringWidth(const std::u16string& text) override {
    int width = 0;
    // Adds up the single characters without kerning: with the default width, u"ab\n" is 10 + 10 +
    // 0 = 20.
    for (char16_t c : text) width += CharWidth(c);
    return width;
  }
  int CharWidth(char16_t c) override { return c < 32 ? 0 : mCharWidth; }
  // Ignores the rectangle argument, and logs nothing for empty text. The translation of the
  // Graphics is cut to whole pixels before it is added.
  void DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                  const Rect&) override {
    if (mLog == nullptr || text.empty()) return;
    std::string narrow;
    // Anything beyond ASCII becomes '?', one for each 16-bit unit, which keeps the log narrow
    // text.
    for (char16_t c : text) narrow += c < 128 ? static_cast<char>(c) : '?';
    mLog->push_back("text '" + narrow + "' at " + std::to_string(x + static_cast<int>(g->transX)) +
                    "," + std::to_string(y + static_cast<int>(g->transY)) + " " +
                    ColorText(color));
  }
  // The copy writes to the same log as the original, and the caller has to delete it.
  Font* Duplicate() override { return new FakeFont(*this); }

  static std::string ColorText(const Color& c) {
    return std::to_string(c.red) + "/" + std::to_string(c.green) + "/" + std::to_string(c.blue) +
           "/" + std::to_string(c.alpha);
  }

  int mCharWidth;
  std::vector<std::string>* mLog;
};

// An image that logs the calls that reach it, in destination coordinates.
class RecordingImage : public Image {
 public:
  RecordingImage(int w, int h, std::vector<std::string>* log, std::string name = "img")
      : mLog(log), mName(std::move(name)) {
    width = w;
    height = h;
  }

  void FillRect(const Rect& r, const Color& color, int) override {
    Log("fill " + RectText(r) + " " + FakeFont::ColorText(color));
  }
  void DrawRect(const Rect& r, const Color& color, int) override {
    Log("rect " + RectText(r) + " " + FakeFont::ColorText(color));
  }
  // A source that is not a RecordingImage is logged as "?". The tint is added only when the colour
  // is not white, so plain copies give shorter lines.
  void Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int) override {
    auto* named = dynamic_cast<RecordingImage*>(src);
    Log("blt " + (named != nullptr ? named->mName : std::string("?")) + " at " +
        std::to_string(x) + "," + std::to_string(y) + " from " + RectText(srcRect) +
        (color != Color::White ? " tint " + FakeFont::ColorText(color) : std::string()));
  }

  static std::string RectText(const Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
  }

 private:
  void Log(const std::string& line) {
    if (mLog != nullptr) mLog->push_back(line);
  }
  std::vector<std::string>* mLog;
  std::string mName;
};

}  // namespace Kivo::test
