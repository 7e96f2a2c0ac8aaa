#pragma once

// A dialog's button: a button whose face is a nine-part box cut from a
// component image, with a label that moves when pressed.

#include "framework/widgets/ButtonWidget.h"

namespace Kivo {

class DialogButton : public ButtonWidget {
 public:
  DialogButton(Image* componentImage, int id, ButtonListener* listener);

  void Draw(Graphics* g) override;

  Image* mComponentImage;  // not owned
  int mTranslateX = 1;     // how far the pressed look moves
  int mTranslateY = 1;
  int mTextOffsetX = 0;
  int mTextOffsetY = 0;
};

}  // namespace Kivo
