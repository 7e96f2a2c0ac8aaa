#pragma once

// A widget that plays a Flash movie. No movie player exists on this system:
// a movie never starts.

#include <string>

#include "framework/widgets/Widget.h"

namespace Kivo {

class FlashListener;

class FlashWidget : public Widget {
 public:
  FlashWidget(int id, FlashListener* listener);

  // Starts the movie at `path`; false when it cannot be played.
  virtual bool PlayMovie(const std::string& path);
  // The same operation under the name the controls layer uses.
  bool StartAnimation(const std::string& path) { return PlayMovie(path); }

  void Draw(Graphics* g) override;

  int mId;
  FlashListener* mListener;  // may be null
};

}  // namespace Kivo
