#pragma once

// What plays before a menu or a game: updated once per frame, drawn, asked
// whether it is over and told about clicks.

namespace Kivo {
class Graphics;
}

namespace vanto::quobel_game::gui {

class BaseIntro {
public:
    BaseIntro() = default;
    BaseIntro(const BaseIntro&) = delete;
    BaseIntro& operator=(const BaseIntro&) = delete;
    virtual ~BaseIntro() = default;

    virtual void update(float dt) = 0;
    virtual void draw(Kivo::Graphics& g) = 0;
    // True once the intro is over; `overtime`, when given, receives the time
    // run beyond its end.
    virtual bool is_finished(float* overtime) = 0;
    // A click; `request` says whether the caller would like the intro to
    // end.  True when it ends now.
    virtual bool skip(bool request) = 0;
};

} // namespace vanto::quobel_game::gui
