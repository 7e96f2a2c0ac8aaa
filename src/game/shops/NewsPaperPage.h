#pragma once

// The newspaper page: a framed sheet with the masthead, the picture of the
// building that makes today's offer and one text that tells the offer,
// with a sales stamp when the offer takes a share off the prices.  The
// morning routine, the HUD's newspaper button and the kiosk show it on the
// same layout node; the page only raises its closed flag (the exit button,
// or a press outside it, which still reaches what lies beneath), and its
// host slides it away and drops it.

#include "game/session/ScreenMakers.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/Spots.h"

#include <map>
#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class PropertySpotHolder;
class TextSpotProp;
} // namespace vanto::quobel

namespace vanto::quobel_game::vor_lane {

class Scene;
struct DiscountData;

// The text key of an offer and the parameters it is formatted with; none
// for the plain texts.
struct NewsOfferText {
    std::string key;
    std::map<std::u16string, std::u16string> parameters;
};

// The first rule that holds, each key ending in the offer's place: a free
// food, then a positive morale, time, magic or speed bonus, else the share
// off as a whole percentage (halves away from zero).
NewsOfferText news_offer_text(const DiscountData& offer);

// "root/gui/game_screens/news_paper/news_screen": where every host lays the
// page out.
std::string news_page_layout_path();

class NewsControl : public quobel::Control, public ClosingScreen {
public:
    explicit NewsControl(Scene* scene, const std::string& layout_path = news_page_layout_path(),
                         const std::string& manager_id = quobel::common_property_manager_id);
    ~NewsControl() override;

    // Set by the exit button or a press outside the page; never reset.
    bool closed() const override { return closed_; }
    // As the exit button does.
    void close() { closed_ = true; }

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_draw(Kivo::Graphics& g) override;

    // The offer's text as shown; empty when the layout's own text stands.
    const std::u16string& news_text() const { return text_; }
    const std::string& news_text_key() const { return text_key_; }
    bool stamp_shown() const { return !stamps_.spots().empty(); }
    const std::shared_ptr<Kivo::Image>& offer_image() const { return offer_image_; }
    gui::ButtonWithSpots& exit_button() { return exit_button_; }

private:
    Scene* scene_;
    bool closed_ = false;
    std::shared_ptr<quobel::PropertyControlHolder> holder_;
    std::shared_ptr<Kivo::Image> back_image_;
    std::shared_ptr<Kivo::Image> offer_image_;
    quobel::BasicSpot offer_spot_;
    std::unique_ptr<quobel::PropertySpotHolder> offer_holder_;
    std::shared_ptr<Kivo::Image> masthead_image_;
    quobel::BasicSpot title_spot_;
    std::unique_ptr<quobel::PropertySpotHolder> title_holder_;
    gui::SpotsPanel stamps_;
    gui::SpotsPanel news_panel_;
    std::u16string text_;
    std::string text_key_;
    gui::ButtonWithSpots exit_button_;
};

} // namespace vanto::quobel_game::vor_lane
