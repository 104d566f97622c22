#pragma once

#include "engine/core/EnumNames.h"

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

/// Where the lines of a text label sit inside its rectangle.
enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// A text label. It takes pointer hits over its whole rectangle like any graphic, also
/// when its string is empty, so an empty label serves as an invisible touch area.
class Text : public Graphic {
    LONGSHOT_COMPONENT(Text)

public:
    /// An empty label in black.
    Text() { SetColor(Color::Black()); }

    // --- Content --------------------------------------------------------------------------
    /// The string shown (UTF-8).
    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }

    // --- Look -----------------------------------------------------------------------------
    /// Height of a line, layout units.
    int FontSize() const { return _fontSize; }
    void SetFontSize(int size) { _fontSize = size; }
    /// Placement of the lines inside the rectangle.
    TextAlignment Alignment() const { return _alignment; }
    void SetAlignment(TextAlignment alignment) { _alignment = alignment; }

    /// Declares the editor fields (also for widgets derived from Text).
    template <class C>
    static void DescribeFields(FieldSet<C>& f) {
        DescribeGraphicFields(f);
        f.template Optional<std::string>("text", &C::_text)
            .template Optional<int>("fontSize", &C::_fontSize)
            .template Optional<TextAlignment>("alignment", &C::_alignment);
    }

private:
    std::string _text;
    int _fontSize = 14;
    TextAlignment _alignment = TextAlignment::UpperLeft;
};

}  // namespace engine

LONGSHOT_ENUM_NAMES(engine::TextAlignment, {engine::TextAlignment::UpperLeft, "UpperLeft"},
                    {engine::TextAlignment::UpperCenter, "UpperCenter"}, {engine::TextAlignment::UpperRight, "UpperRight"},
                    {engine::TextAlignment::MiddleLeft, "MiddleLeft"}, {engine::TextAlignment::MiddleCenter, "MiddleCenter"},
                    {engine::TextAlignment::MiddleRight, "MiddleRight"}, {engine::TextAlignment::LowerLeft, "LowerLeft"},
                    {engine::TextAlignment::LowerCenter, "LowerCenter"}, {engine::TextAlignment::LowerRight, "LowerRight"});
