#include "game_framework/screens/MenuBackground.h"

#include "game_framework/render/BaseRenderable.h"

#include "framework/app/KivoAppBase.h"
#include "framework/graphics/Graphics.h"

namespace vanto::quobel_game::gui {

namespace {

// A white bar of 200 by 20 pixels, centred, filled by the progress.
class PlainProgressBar : public BaseProgressRenderable {
protected:
    void on_draw(Kivo::Graphics& g) override
    {
        constexpr int bar_width = 200, bar_height = 20;
        const int filled = static_cast<int>(progress() * bar_width + 0.5f);
        const int w = Kivo::gApp != nullptr ? Kivo::gApp->width : 0;
        const int h = Kivo::gApp != nullptr ? Kivo::gApp->height : 0;
        const Kivo::Color before = g.GetColor();
        g.SetColor(Kivo::Color(255, 255, 255));
        g.FillRect((w - bar_width) / 2, (h - bar_height) / 2, filled, bar_height);
        g.SetColor(before);
    }
};

} // namespace

std::shared_ptr<MenuBackground> make_menu_background() { return std::make_shared<PlainMenuBackground>(); }

std::shared_ptr<MenuIntroLoading> make_intro_file_loader(const std::string&) { return nullptr; }

std::shared_ptr<BaseProgressRenderable> make_default_progress_renderable()
{
    return std::make_shared<PlainProgressBar>();
}

void PlainMenuBackground::update(float dt)
{
    if (progress_ != nullptr)
        progress_->update(dt);
    else if (background_ != nullptr)
        background_->update(dt);
}

void PlainMenuBackground::set_progress(float progress)
{
    if (progress_ != nullptr)
        progress_->set_progress(progress);
}

void PlainMenuBackground::set_progress_renderable(std::shared_ptr<BaseProgressRenderable> progress)
{
    progress_ = std::move(progress);
}

void PlainMenuBackground::set_intro(std::shared_ptr<BaseIntro>) {}

void PlainMenuBackground::set_background(std::shared_ptr<BaseRenderable> background)
{
    background_ = std::move(background);
    if (on_finished_)
        on_finished_();
    progress_.reset();
}

void PlainMenuBackground::on_draw(Kivo::Graphics& g)
{
    if (progress_ != nullptr && progress_->progress() > 0)
        progress_->draw(g);
    else if (background_ != nullptr)
        background_->draw(g);
}

} // namespace vanto::quobel_game::gui
