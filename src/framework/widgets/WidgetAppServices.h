#pragma once

// What the widgets need of the application object. The application shell
// implements it and publishes itself through gWidgetApp for as long as it
// lives; widgets check the pointer and do without when it is null.

#include <string>

namespace platform {
class Cursor;
}

namespace Kivo {

class DialogListener;
class Font;

class WidgetAppServices {
 public:
  virtual ~WidgetAppServices() = default;

  // Selects the application cursor (0 arrow, 1 hand, 2 dragging hand,
  // 3 text I-beam, ...).
  virtual void SetCursor(int cursorNum) = 0;

  // A host cursor shown in place of every other choice while set; null
  // clears it. Applied by the next SetCursor.
  virtual void SetOverrideCursor(const platform::Cursor*) {}
  // Whether the application is active and not minimised.
  virtual bool IsFocusApplied() { return true; }

  // Puts windows-1251 text on the clipboard.
  virtual void CopyToClipboard(const std::string& text) = 0;
  // Puts Unicode text on the clipboard, every character kept.
  virtual void CopyToClipboardUnicode(const std::u16string& text) = 0;
  // The clipboard's Unicode text; empty when there is none.
  virtual std::u16string GetClipboardUnicode() = 0;

  // The application's listener of dialog buttons (may be null).
  virtual DialogListener* GetDialogListener() = 0;

  // One step of the application's main loop; false once the application
  // stops running.
  virtual bool UpdateAppStep() = 0;
  // Removes the registered dialog with this id; false when there is none.
  virtual bool KillDialogById(int dialogId) = 0;

  // Whether the display draws through its 3D device.
  virtual bool Is3DAccelerated() = 0;

  // A new system font owned by the caller; null when none can be made.
  virtual Font* CreateSysFont(const std::string& faceName, int pointSize, int charSet, bool bold,
                              bool italic, bool underline) = 0;
};

// The application object while one exists.
extern WidgetAppServices* gWidgetApp;

}  // namespace Kivo
