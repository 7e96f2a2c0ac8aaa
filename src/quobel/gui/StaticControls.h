#pragma once

// The static controls: a BasicStatic holding one spot that always fills the
// control.  StaticImage shows an image named by a skin key or a resource id;
// StaticText shows a text spot whose size, text, font and colour come from
// the skin, with an optional typing effect.

#include "quobel/gui/Statics.h"

#include "vanto/math/Dimensions2.h"

#include <memory>
#include <string>

namespace Kivo {
class Font;
class Image;
} // namespace Kivo

namespace vanto::quobel {

class TextSpot;

class StaticImage : public BasicStatic {
public:
    StaticImage();
    // The path names the control and its image.
    explicit StaticImage(const std::string& path);
    explicit StaticImage(Control* parent);
    StaticImage(Control* parent, const std::string& path);
    ~StaticImage() override;

    // A new path loads its image again.
    void set_path(const std::string& path);
    const std::string& path() const;

    // The control takes the size of a non-null image.
    void set_image(Kivo::Image* image);
    // -1 for an empty pointer (nothing changes); else as set_image, the
    // image kept alive while shown.
    int set_shared_image(const std::shared_ptr<Kivo::Image>& image);
    Kivo::Image* image() const;
    math::Dimensions2<int> image_dimensions() const;
    void set_scale(float scale);
    float scale() const;
    void set_mirrored(bool mirrored);
    bool mirrored() const;

    bool visual_editable() override;
    void on_draw(Kivo::Graphics& g) override;
    void on_dimensions_changed() override;

private:
    struct Impl;
    void load_image();
    std::unique_ptr<Impl> impl_;
};

class StaticText : public BasicStatic {
public:
    StaticText();
    // A non-empty path names the control and reads its skin values.
    explicit StaticText(const std::string& path);
    explicit StaticText(Control* parent);
    StaticText(Control* parent, const std::string& path);
    ~StaticText() override;

    // Restarts the typing effect.
    void set_text(const std::u16string& text);
    const std::u16string& text() const;
    void set_font(Kivo::Font* font);
    void set_color(const Kivo::Color& color);
    // The text broken in the control's width; the control takes its size.
    void fit_to_text();
    TextSpot& spot();

    // Every interval reveals `step` more characters while the next `step`
    // fade in; an interval of 0 or less leaves typing off.
    void start_typing(int step, float interval);
    void update_typing(float dt);
    bool typing_done() const;
    int visible_length() const;
    void finish_typing();

    void on_draw(Kivo::Graphics& g) override;
    void correct_dimensions(math::Dimensions2<int>& dimensions) override;

private:
    struct Impl;
    void read_skin(const std::string& path);
    void restart_typing();
    std::unique_ptr<Impl> impl_;
};

} // namespace vanto::quobel
