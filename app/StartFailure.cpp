/*
 * Turns load failures into one readable text and replaces the game's view with it. Show first
 * unloads the scenes, then builds a canvas with a dark background and a text label in the
 * persistent scene, passing the message through Wrap on the way. Describe, which Show does not
 * call, picks or joins the failure strings. Nothing is kept between calls.
 */
#include "app/StartFailure.h"

#include <sstream>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Color.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace app {

std::string StartFailure::Describe(const std::vector<std::string>& failures, bool all) {
    if (failures.empty()) return {};
    if (!all || failures.size() == 1) return failures.front();
    std::string text = std::to_string(failures.size()) + " loads failed:";
    for (const std::string& failure : failures) text += "\n  " + failure;
    return text;
}

std::string StartFailure::Wrap(const std::string& text, std::size_t width) {
    std::string out;
    std::istringstream paragraphs(text);
    std::string paragraph;
    bool firstParagraph = true;
    // getline yields an empty paragraph for a blank line, so the double newlines Show puts around
    // the message stay visible as blank lines.
    while (std::getline(paragraphs, paragraph)) {
        if (!firstParagraph) out += '\n';
        firstParagraph = false;
        std::istringstream words(paragraph);
        std::string word;
        std::size_t column = 0;
        while (words >> word) {
            // The 1 is the space before the word: with width 72, column 70 and a one-letter word
            // make 72 and fit, while a two-letter word makes 73 and wraps. At column 0 no break is
            // made, so an overlong word does not leave an empty line before it.
            if (column > 0 && column + 1 + word.size() > width) {
                out += '\n';
                column = 0;
            } else if (column > 0) {
                out += ' ';
                ++column;
            }
            out += word;
            column += word.size();
        }
    }
    return out;
}

void StartFailure::Show(engine::World& world, const std::string& message) {
    world.UnloadAllScenes();
    engine::SceneObject& root = world.PersistentScene().CreateObject("StartFailure");
    engine::Canvas& canvas = root.AddComponent<engine::Canvas>();
    canvas.SetSortOrder(32000);
    canvas.SetScaleMode(engine::CanvasScaleMode::ScaleWithScreenSize);
    canvas.SetReferenceResolution({1280.0f, 720.0f});

    engine::SceneObject& back = world.PersistentScene().CreateObject("Background");
    back.GetTransform().SetParent(&root.GetTransform());
    engine::UiRect& backRect = back.AddComponent<engine::UiRect>();
    backRect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    back.AddComponent<engine::Image>().SetColor(engine::Color{0.08f, 0.08f, 0.1f, 1.0f});

    engine::SceneObject& label = world.PersistentScene().CreateObject("Message");
    label.GetTransform().SetParent(&root.GetTransform());
    engine::UiRect& rect = label.AddComponent<engine::UiRect>();
    rect.SetAnchors({0.05f, 0.05f}, {0.95f, 0.85f});
    engine::Text& text = label.AddComponent<engine::Text>();
    text.SetColor(engine::Color::White());
    text.SetFontSize(22);
    text.SetAlignment(engine::TextAlignment::UpperLeft);
    text.SetText(Wrap("The game cannot start.\n\n" + message + "\n\nClose the window to quit.", LineLength));
}

}  // namespace app
