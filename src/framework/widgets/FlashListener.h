#pragma once

#include <string>

namespace Kivo {

// Hears the movie of a Flash widget: its end and the commands it calls.
class FlashListener {
 public:
  virtual ~FlashListener() = default;

  virtual void OnMovieEnded(int) {}
  virtual void OnMovieCommand(int, const std::string&, const std::string&) {}
};

}  // namespace Kivo
