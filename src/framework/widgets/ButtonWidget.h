#pragma once

// The framework's push button: a label over a bevelled face drawn from the
// colour table, or a set of state images, with an optional hover fade.

#include <string>

#include "framework/widgets/Widget.h"

namespace Kivo {

class ButtonListener;

class ButtonWidget : public Widget {
 public:
  enum ColorIndex {
    COLOR_LABEL = 0,
    COLOR_LABEL_HILITE = 1,
    COLOR_DARK_OUTLINE = 2,
    COLOR_LIGHT_OUTLINE = 3,
    COLOR_MEDIUM_OUTLINE = 4,
    COLOR_BKG = 5,
    NUM_COLORS = 6,
  };
  enum LabelJustify { BUTTON_LABEL_CENTER = 0, BUTTON_LABEL_RIGHT = 1, BUTTON_LABEL_LEFT = -1 };

  ButtonWidget(int id, ButtonListener* listener);
  ~ButtonWidget() override;

  virtual void DrawStateImage(Graphics* g, Image* image, const Rect& rect, int x, int y);
  // Keeps a duplicate of the font.
  virtual void SetFont(Font* font);
  virtual bool IsPressed();

  void Update() override;
  void Draw(Graphics* g) override;
  void SetDisabled(bool disabled) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnMouseMove(int x, int y) override;
  void OnMouseDown(int x, int y, int button, int clickCount) override;
  void OnMouseUp(int x, int y, int button, int clickCount) override;

  bool HaveButtonImage(Image* image, const Rect& rect) const;

  int mId;
  std::u16string mLabel;
  int mLabelJustify = BUTTON_LABEL_CENTER;
  Font* mFont = nullptr;  // owned
  Image* mButtonImage = nullptr;
  Image* mOverImage = nullptr;
  Image* mDownImage = nullptr;
  Image* mDisabledImage = nullptr;
  Rect mNormalRect;
  Rect mOverRect;
  Rect mDownRect;
  Rect mDisabledRect;
  bool mInverted = false;
  bool mBtnNoDraw = false;  // hidden
  bool mFrameNoDraw = false;
  ButtonListener* mButtonListener;
  double mOverAlpha = 0;
  double mOverAlphaSpeed = 0;        // fade-out step
  double mOverAlphaFadeInSpeed = 0;  // fade-in step

 protected:
  // Whether entering or leaving changes how the button looks.
  bool HoverChangesLook();
  void EnsureFont(int pointSize, int charSet);
};

}  // namespace Kivo
