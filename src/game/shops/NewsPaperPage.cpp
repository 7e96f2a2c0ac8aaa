/*
 * Builds and draws the newspaper page for today's offer and raises a flag when the player leaves
 * it. The constructor does nearly all the work: it looks up the images, binds spots to layout
 * nodes, turns the offer into a text key with parameters and resolves that to the shown string.
 * Drawing afterwards only reads what was stored there, so a later change of the offer doesn't
 * reach a page that is already built. Input ends in the closed flag alone; the page never removes
 * itself.
 */
#include "game/shops/NewsPaperPage.h"

#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/scene/SceneSupport.h"
#include "game/hud/HudSupport.h"
#include "game/minigames/MiniGameSupport.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "quobel/SpotPropertyHolder.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"

#include <string>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string back_name = "gui/windows/newspaper/newspaper_back";
const std::string masthead_name = "gui/windows/newspaper/news_name";
// A prefix: the offer's place is appended to it to name the picture.
const std::string offer_images = "gui/windows/newspaper/discount_images/";

// Without a skin the key itself is widened character by character, so the page still has a text to
// show. With one, the formatting call is used only when there are parameters to put in.
std::u16string formatted(const NewsOfferText& text)
{
    quobel::Skin* skin = quobel::Skin::instance();
    if (skin == nullptr)
        return std::u16string(text.key.begin(), text.key.end());
    return text.parameters.empty() ? skin->text(text.key) : skin->format_text(text.key, text.parameters);
}

} // namespace

std::string news_page_layout_path()
{
    return game_screen_layout_path("news_paper") + "/news_screen";
}

NewsOfferText news_offer_text(const DiscountData& offer)
{
    NewsOfferText out;
    const std::string& place = offer.place;
    // The order decides which single text wins. An offer with both a free food and a morale bonus
    // gets the food text only, and the bonus isn't mentioned.
    if (!offer.free_food.empty()) {
        out.key = "root/discounts/free_food/@" + place;
        out.parameters[u"%food_name%"] = skin_text_or_key("root/food_names/@" + offer.free_food);
    } else if (offer.visit_morale_bonus > 0.0f) {
        out.key = "root/discounts/visit_morale_bonus/@" + place;
    } else if (offer.time_units_bonus > 0.0f) {
        out.key = "root/discounts/visit_time_units_bonus/@" + place;
    } else if (offer.magic_units_bonus > 0.0f) {
        out.key = "root/discounts/visit_magic_units_bonus/@" + place;
    } else if (offer.dayly_speed_k > 0.0f) {
        out.key = "root/discounts/visit_dayly_speed_k_bonus/@" + place;
    } else {
        // The fallback for whatever no earlier branch took, including an offer whose bonuses are
        // all zero or negative. A share of 0.25 gives the parameter "25"; a share of zero still
        // gives a text, with "0" in it.
        out.key = "root/discounts/@" + place;
        // The share is a 32-bit number and so is its hundredfold: 0.145 is
        // 14.5 there, which shows as 15.
        const int percent = round_to_int(offer.discount * 100.0f);
        const std::string digits = std::to_string(percent);
        out.parameters[u"%discount%"] = std::u16string(digits.begin(), digits.end());
    }
    return out;
}

NewsControl::NewsControl(Scene* scene, const std::string& layout_path, const std::string& manager_id)
    : scene_(scene)
{
    // Everything bound to a layout node is skipped when this manager isn't registered. The page
    // then still exists, and its exit button still closes it, but it has no texts or stamp.
    const bool layout = has_property_manager(manager_id);
    // Text spots take their fonts and colours from the language's layout.
    const bool texts = layout && has_property_manager(quobel::lang_property_manager_id);
    const bool design = design_mode_value.value();
    if (layout)
        holder_ = std::make_shared<quobel::PropertyControlHolder>(this, layout_path, manager_id);
    back_image_ = hud_image(scene_, back_name);
    // In design mode the page's layout takes its size from the background picture, and further
    // down the title and the exit button are sized from their own contents in the same way.
    if (design && holder_ && back_image_)
        holder_->set_dimensions({back_image_->GetWidth(), back_image_->GetHeight()});

    masthead_image_ = hud_image(scene_, masthead_name);
    if (layout) {
        // The two spots only carry positions: the holders tie them to the layout, and on_draw puts
        // the offer picture and the masthead where they stand.
        offer_holder_ =
            std::make_unique<quobel::PropertySpotHolder>(&offer_spot_, this, layout_path + "/news_image", manager_id);
        title_holder_ =
            std::make_unique<quobel::PropertySpotHolder>(&title_spot_, this, layout_path + "/title", manager_id);
        if (design && masthead_image_)
            title_holder_->set_dimensions({masthead_image_->GetWidth(), masthead_image_->GetHeight()});
    }

    // The scene may be null, so each thing taken from it falls back to null, which ends in the
    // branch for a day without an offer.
    const std::shared_ptr<BaseFontLoader> fonts = scene_ ? scene_font_loader(*scene_) : nullptr;
    const std::shared_ptr<BaseImageLoader> images = scene_ ? scene_picture_loader(*scene_) : nullptr;
    DiscountsSceneObject* discounts = scene_ ? scene_->discounts().get() : nullptr;
    const DiscountData* offer = discounts ? discounts->today_discount() : nullptr;
    // A day without an offer draws a record without a place.
    if (offer != nullptr && !offer->place.empty()) {
        const NewsOfferText text = news_offer_text(*offer);
        // Key and text are kept even when no text spot can be made, so the accessors report the
        // offer without a layout too.
        text_key_ = text.key;
        text_ = formatted(text);
        if (texts)
            news_panel_.add_spot(gui::make_text_spot_with_text(text_, layout_path + "/news_text", manager_id, fonts));
        offer_image_ = hud_image(scene_, offer_images + offer->place);
        // The stamp depends on the share alone, not on the text chosen. An offer with a free food
        // and a share of 0.1 tells of the food and still carries the stamp.
        if (offer->discount > 0.0f && layout)
            stamps_.add_spot(gui::make_image_spot(layout_path + "/sales", manager_id, images));
    } else if (texts) {
        // No offer: the spot shows the text set in the layout itself, and the stored text and key
        // stay empty.
        news_panel_.add_spot(gui::make_text_spot(layout_path + "/news_text", manager_id, fonts));
    }

    const std::string exit = layout_path + "/exit";
    if (layout) {
        auto exit_holder = std::make_shared<quobel::PropertyControlHolder>(&exit_button_, exit, manager_id);
        exit_button_.set_holder(exit_holder);
        exit_button_.add_spot(gui::make_image_button_spot(exit + "/back", manager_id, images), 0);
        if (texts)
            exit_button_.add_spot(gui::make_text_button_spot_with_text(skin_text_or_key("root/common/@back"),
                                                                      exit + "/text", manager_id, fonts),
                                  0);
        // Measured after the face and the caption are added, since both count towards the corners.
        // Corners at (4, 2) and (64, 32) would give a size of 60 by 30.
        if (design) {
            const math::Point2<int> from = exit_button_.top_left();
            const math::Point2<int> to = exit_button_.extent();
            exit_holder->set_dimensions({to.x - from.x, to.y - from.y});
        }
    }
    // Capturing this is sound because the button is a member and can't outlive the page.
    exit_button_.set_on_click([this] { closed_ = true; });
    add_child(&exit_button_);
}

NewsControl::~NewsControl() = default;

// Accepts events wherever they happen, because handle must also see the presses that fall outside
// the page.
quobel::AcceptResult NewsControl::accepts(const quobel::events::Event&)
{
    return true;
}

quobel::HandleResult NewsControl::handle(const quobel::events::Event& event)
{
    // An event that already has a handler is left alone, so a press taken elsewhere doesn't also
    // close the page.
    if (event.handler() != nullptr)
        return false;
    const auto* cursor = dynamic_cast<const quobel::CursorEvent*>(&event);
    if (cursor == nullptr)
        return false;
    // Cursor events over the sheet are reported as handled, which keeps them from the controls
    // beneath it.
    if (inside(cursor->position()))
        return true;
    // Only a press closes the page; moving the cursor outside it does nothing. The result stays
    // false so that the same press can go on to what was pressed.
    if (dynamic_cast<const quobel::SelectPressEvent*>(&event) != nullptr)
        closed_ = true;
    return false;
}

// The order is the stacking: background first, then the offer picture and the masthead, with the
// stamp and the text on top. Images that weren't found are null and are skipped.
void NewsControl::on_draw(Kivo::Graphics& g)
{
    if (back_image_)
        g.DrawImage(back_image_.get(), 0, 0);
    if (offer_image_)
        g.DrawImage(offer_image_.get(), offer_spot_.position().x, offer_spot_.position().y);
    if (masthead_image_)
        g.DrawImage(masthead_image_.get(), title_spot_.position().x, title_spot_.position().y);
    stamps_.draw(g);
    news_panel_.draw(g);
}

} // namespace vanto::quobel_game::vor_lane
