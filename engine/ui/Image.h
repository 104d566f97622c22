#pragma once

#include "engine/core/EnumNames.h"

#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

/// How an image fills its rectangle.
enum class ImageType {
    Simple,  ///< the whole sprite stretched over the rectangle
    Filled,  ///< only the part given by the fill method and fill amount (bars, timers)
};

/// Which part of a filled image is shown for a fill amount.
enum class FillMethod {
    Horizontal,  ///< a band growing from the left (origin 0) or the right (origin 1)
    Vertical,    ///< a band growing from the bottom (origin 0) or the top (origin 1)
    Radial360,   ///< a sector sweeping from the bottom (origin 0), right (1), top (2) or left (3)
};

/// A widget that shows a sprite (or a plain rectangle of its colour without one), tinted
/// by its colour. A filled image shows the fraction `fillAmount` of itself, which is how
/// progress and health bars are made.
class Image : public Graphic {
    LONGSHOT_COMPONENT(Image)

public:
    // --- Picture --------------------------------------------------------------------------
    /// The sprite shown, or null for a plain rectangle of the colour.
    const std::shared_ptr<const Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<const Sprite> sprite) { _sprite = std::move(sprite); }

    // --- Fill -----------------------------------------------------------------------------
    /// Simple or filled.
    ImageType GetImageType() const { return _type; }
    void SetImageType(ImageType type) { _type = type; }
    /// Which part of a filled image grows with the fill amount.
    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    /// Where the fill starts; the meaning depends on the fill method (see FillMethod).
    int FillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int origin) { _fillOrigin = origin; }
    /// Whether a radial fill sweeps clockwise.
    bool FillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool clockwise) { _fillClockwise = clockwise; }
    /// Fraction of a filled image that is shown, 0 to 1 (values outside are clamped).
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);

    /// Declares the editor fields (also for widgets derived from Image).
    template <class C>
    static void DescribeFields(FieldSet<C>& f) {
        DescribeGraphicFields(f);
        f.template Optional<std::shared_ptr<const Sprite>>("sprite", &C::_sprite)
            .template Optional<ImageType>("type", &C::_type)
            .template Optional<FillMethod>("fillMethod", &C::_fillMethod)
            .template Optional<int>("fillOrigin", &C::_fillOrigin)
            .template Optional<bool>("fillClockwise", &C::_fillClockwise)
            .template Optional<float>("fillAmount", &C::_fillAmount);
    }

private:
    std::shared_ptr<const Sprite> _sprite;
    ImageType _type = ImageType::Simple;
    FillMethod _fillMethod = FillMethod::Horizontal;
    int _fillOrigin = 0;
    bool _fillClockwise = true;
    float _fillAmount = 1.0f;
};

}  // namespace engine

LONGSHOT_ENUM_NAMES(engine::ImageType, {engine::ImageType::Simple, "Simple"}, {engine::ImageType::Filled, "Filled"});
LONGSHOT_ENUM_NAMES(engine::FillMethod, {engine::FillMethod::Horizontal, "Horizontal"},
                    {engine::FillMethod::Vertical, "Vertical"}, {engine::FillMethod::Radial360, "Radial360"});
