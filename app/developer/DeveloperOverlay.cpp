// The developer overlay is drawn with Dear ImGui (Debian's libimgui-dev, with its SDL2 and
// OpenGL 3 back ends): an immediate-mode toolkit made for exactly this kind of tool.
#include "app/developer/DeveloperOverlay.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "app/developer/ContentReload.h"
#include "app/developer/PhaseTimes.h"
#include "engine/core/EnumNames.h"
#include "game/developer/DeveloperView.h"

namespace app {

namespace {

constexpr ImU32 StepColor = IM_COL32(90, 160, 255, 255);
constexpr ImU32 DrawingColor = IM_COL32(110, 220, 120, 255);
constexpr ImU32 WaitingColor = IM_COL32(150, 150, 150, 200);
const ImVec4 ErrorText{1.0f, 0.45f, 0.4f, 1.0f};
const ImVec4 GoodText{0.55f, 0.95f, 0.55f, 1.0f};
// The rifles ProgressPanel lists, in this order; one left out here gets neither an "owned" line
// nor an unlock button.
constexpr game::EWeapon Rifles[] = {game::EWeapon::SniperRifle_1, game::EWeapon::SniperRifle_2,
                                    game::EWeapon::SniperRifle_3};
/// Trace lines the panel holds at most.
constexpr std::size_t TraceLinesShown = 200;

// Times in the model are in seconds and the panels print milliseconds, so 0.0167 becomes 16.7.
double Ms(double seconds) { return seconds * 1000.0; }

// HandleEvent uses this and IsKeyEvent to choose which of ImGui's capture flags decides whether an
// event stays with the overlay.
bool IsPointerEvent(Uint32 type) {
    return type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP || type == SDL_MOUSEWHEEL;
}

bool IsKeyEvent(Uint32 type) { return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_TEXTINPUT; }

}  // namespace

// Needs the window's OpenGL context to be current, since both back ends attach to it here. A
// constructor that throws never reaches the destructor, so each failure below first undoes the
// steps that had succeeded.
DeveloperOverlay::DeveloperOverlay(SDL_Window* window, const std::filesystem::path& font, engine::Vector2Int screen)
    : _window(window) {
    IMGUI_CHECKVERSION();
    // The context comes first: the IO, the style and both back ends live in it.
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the layout follows the screen; nothing to keep between runs
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 4.0f;
    style.Colors[ImGuiCol_WindowBg].w = 0.82f;
    // Text a finger's width on a phone-sized screen, readable on a desktop one.
    const float pixels = std::clamp(std::round(static_cast<float>(std::min(screen.x, screen.y)) / 54.0f), 13.0f, 26.0f);
    // The error-code overload does not throw, so a missing or unreadable font path falls through
    // to ImGui's built-in font at the same pixel size.
    std::error_code error;
    if (!font.empty() && std::filesystem::is_regular_file(font, error)) {
        io.Fonts->AddFontFromFileTTF(font.string().c_str(), pixels);
    } else {
        ImFontConfig config;
        config.SizePixels = pixels;
        io.Fonts->AddFontDefault(&config);
    }
    if (!ImGui_ImplSDL2_InitForOpenGL(window, SDL_GL_GetCurrentContext())) {
        ImGui::DestroyContext();
        throw std::runtime_error("the overlay cannot read the window's input");
    }
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        // The SDL back end is already running at this point, so it is shut down before the context
        // it belongs to.
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        throw std::runtime_error("the overlay cannot draw with this OpenGL context");
    }
}

// Undoes the constructor in reverse. The back ends go before the ImGui context that holds their
// state, and the OpenGL context must still be there for the renderer to free its objects.
DeveloperOverlay::~DeveloperOverlay() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

// Returns true when the overlay takes the event, so the caller should keep it from the game. While
// closed it takes F1 presses only, and ImGui is not told of the rest.
bool DeveloperOverlay::HandleEvent(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F1) {
        // Holding F1 sends repeated key-down events; they are swallowed too, but only the first
        // press toggles, so the overlay does not flicker.
        if (event.key.repeat == 0) _open = !_open;
        return true;
    }
    if (!_open) return false;
    // ImGui sees each event while the overlay is open, even one the game also gets. The capture
    // flags read next were worked out in ImGui's last frame, from where the pointer and the focus
    // were then.
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    if (IsPointerEvent(event.type)) return io.WantCaptureMouse;
    if (IsKeyEvent(event.type)) return io.WantCaptureKeyboard || io.WantTextInput;
    return false;
}

// Only stores the pointer; Draw puts it in place of the real mouse just before ImGui's frame
// begins. The position is in the pixels of the size given to Draw, and no position means the
// pointer is nowhere on the screen.
void DeveloperOverlay::InjectPointer(std::optional<engine::Vector2> position, bool pressed) {
    _injected = true;
    _injectedAt = position;
    _injectedPressed = pressed;
}

// Looks up a rectangle noted by the last Draw that ran with the overlay open. A control that was
// not drawn then, such as the unlock button of an owned rifle, gives nothing.
std::optional<OverlayRect> DeveloperOverlay::Control(const std::string& name) const {
    auto it = _controls.find(name);
    if (it == _controls.end()) return std::nullopt;
    return it->second;
}

// Must directly follow the widget it names, because ImGui reports the rectangle of the last item
// submitted. A SameLine between them does no harm, but another widget would be recorded instead.
void DeveloperOverlay::NoteControl(const std::string& name) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    _controls[name] = {{min.x, min.y}, {max.x, max.y}};
}

std::vector<std::pair<std::string, OverlayRect>> DeveloperOverlay::Layout(engine::Vector2 size) {
    // Two columns at the sides, the middle (the crosshair) left clear on a landscape screen;
    // an upright one shares its width between them.
    const bool landscape = size.x >= size.y;
    // Worked for 1920x1080: the margin is 11, the left column 518 wide and the right one 595,
    // starting at x = 1314, which leaves 785 pixels clear between them. Upright at 1080x1920 both
    // columns are 518 wide with 22 pixels between.
    const float margin = std::max(4.0f, std::round(std::min(size.x, size.y) * 0.01f));
    const float left = std::round(size.x * (landscape ? 0.27f : 0.48f));
    const float right = std::round(size.x * (landscape ? 0.31f : 0.48f));
    const float h = size.y - 2.0f * margin;
    const float x0 = margin;
    const float x1 = size.x - margin - right;
    auto rect = [](float x, float y, float w, float hh) { return OverlayRect{{x, y}, {x + w, y + hh}}; };
    const float frameH = std::round(h * 0.27f);
    const float levelH = std::round(h * 0.43f);
    // The last panel of each column takes what rounding left over, so both end exactly one margin
    // above the bottom. At 1920x1080 the left heights are 286, 455 and 295; with two gaps of 11
    // they fill the 1058 available.
    const float progressH = h - frameH - levelH - 2.0f * margin;
    const float figuresH = std::round(h * 0.55f);
    const float traceH = h - figuresH - margin;
    return {
        {"Frame", rect(x0, margin, left, frameH)},
        {"Level", rect(x0, margin * 2.0f + frameH, left, levelH)},
        {"Progress", rect(x0, margin * 3.0f + frameH + levelH, left, progressH)},
        {"Figures", rect(x1, margin, right, figuresH)},
        {"Trace", rect(x1, margin * 2.0f + figuresH, right, traceH)},
    };
}

// The back ends fill in the IO first, the lines after them override parts of it, and only then
// does ImGui::NewFrame read it; an override placed later would miss this frame. What the developer
// asks for is left in `actions` for the caller to carry out.
void DeveloperOverlay::Draw(engine::Vector2Int size, const OverlayModel& model, OverlayActions& actions) {
    if (!_open) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Drawn at the framebuffer's own pixels (a capture's size too); the mouse follows.
    int windowW = 0;
    int windowH = 0;
    SDL_GetWindowSize(_window, &windowW, &windowH);
    // SDL gives the mouse in window units while the panels are laid out in `size`. In a 960-wide
    // window drawn at 1920, x = 480 becomes 960. ImGui marks an absent mouse with -FLT_MAX, which
    // must not be scaled.
    if (windowW > 0 && windowH > 0 && io.MousePos.x > -1e30f) {
        io.MousePos.x *= static_cast<float>(size.x) / static_cast<float>(windowW);
        io.MousePos.y *= static_cast<float>(size.y) / static_cast<float>(windowH);
    }
    io.DisplaySize = ImVec2(static_cast<float>(size.x), static_cast<float>(size.y));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    // ImGui's timers need time to move forward, so a zero or negative step is replaced by a
    // sixtieth of a second.
    if (io.DeltaTime <= 0.0f) io.DeltaTime = 1.0f / 60.0f;
    if (_injected) {
        io.MousePos = _injectedAt ? ImVec2(_injectedAt->x, _injectedAt->y) : ImVec2(-FLT_MAX, -FLT_MAX);
        io.MouseDown[0] = _injectedPressed;
    }
    // Emptied on each drawn frame, so a control or panel that is no longer shown does not keep an
    // old rectangle.
    _controls.clear();
    _panels.clear();
    ImGui::NewFrame();
    for (const auto& [title, place] : Layout({static_cast<float>(size.x), static_cast<float>(size.y)})) {
        ImGui::SetNextWindowPos(ImVec2(place.min.x, place.min.y), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(place.max.x - place.min.x, place.max.y - place.min.y), ImGuiCond_Always);
        if (ImGui::Begin(title.c_str(), nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
            // The titles are also the keys that tie Layout's rectangles to the panels; a title
            // changed in one place only would leave an empty window.
            if (title == "Frame") FramePanel(model);
            if (title == "Level") LevelPanel(model, actions);
            if (title == "Figures") FiguresPanel(model);
            if (title == "Trace") TracePanel(model);
            if (title == "Progress") ProgressPanel(model, actions);
        }
        const ImVec2 pos = ImGui::GetWindowPos();
        const ImVec2 extent = ImGui::GetWindowSize();
        _panels[title] = {{pos.x, pos.y}, {pos.x + extent.x, pos.y + extent.y}};
        // ImGui wants End for each Begin, even when Begin returned false and the contents were
        // skipped.
        ImGui::End();
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Reads `times` without a null check, so the model must always supply it.
void DeveloperOverlay::FramePanel(const OverlayModel& model) {
    const PhaseTimes& times = *model.times;
    ImGui::Text("median %.2f ms   worst %.2f ms   (%zu frames)", Ms(times.MedianSeconds()), Ms(times.WorstSeconds()),
                times.Count());
    // Stacked bars, one a frame, oldest on the left: the world's step, drawing, waiting.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    // Keeps room under the chart for the two lines of text that follow, but never lets the bars
    // shrink below 40 pixels.
    const float height = std::max(40.0f, ImGui::GetContentRegionAvail().y - ImGui::GetTextLineHeightWithSpacing() * 2.2f);
    // Drawing straight into the draw list does not move ImGui's cursor; this empty item reserves
    // the chart's space so the text lands below it.
    ImGui::Dummy(ImVec2(width, height));
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(origin, ImVec2(origin.x + width, origin.y + height), IM_COL32(0, 0, 0, 110));
    // The scale reaches at least 33.3 ms, so quick frames are not blown up to full height; a worst
    // frame of 50 ms raises the top to 50.
    const double top = std::max(1.0 / 30.0, times.WorstSeconds());
    const float bar = width / static_cast<float>(PhaseTimes::Capacity);
    const float base = origin.y + height;
    const auto level = [&](double seconds) { return base - static_cast<float>(seconds / top) * height; };
    for (std::size_t i = 0; i < times.Count(); ++i) {
        const PhaseTimes::Frame& f = times.At(i);
        // Until the history is full the bars sit against the right edge, so the newest frame stays
        // in the last slot.
        const float x = origin.x + bar * static_cast<float>(PhaseTimes::Capacity - times.Count() + i);
        const float a = level(f.step);
        const float b = level(f.step + f.drawing);
        const float c = level(f.Total());
        // Screen y grows downward, so a longer time has a smaller y. A frame with step 5, drawing
        // 6 and total 16 ms is coloured from 0 to 5, 5 to 11 and 11 to 16. A bar is at least one
        // pixel wide, even in a narrow panel.
        draw->AddRectFilled(ImVec2(x, a), ImVec2(x + std::max(1.0f, bar), base), StepColor);
        draw->AddRectFilled(ImVec2(x, b), ImVec2(x + std::max(1.0f, bar), a), DrawingColor);
        draw->AddRectFilled(ImVec2(x, c), ImVec2(x + std::max(1.0f, bar), b), WaitingColor);
    }
    // The 60-a-second budget.
    const float budget = level(1.0 / 60.0);
    if (budget > origin.y) draw->AddLine(ImVec2(origin.x, budget), ImVec2(origin.x + width, budget), IM_COL32(255, 80, 80, 200));
    ImGui::TextColored(ImVec4(0.35f, 0.63f, 1.0f, 1.0f), "step %.2f", Ms(times.MedianOf(0)));
    ImGui::SameLine();
    ImGui::TextColored(ImVec4(0.43f, 0.86f, 0.47f, 1.0f), "drawing %.2f", Ms(times.MedianOf(1)));
    ImGui::SameLine();
    ImGui::TextColored(ImVec4(0.7f, 0.7f, 0.7f, 1.0f), "waiting %.2f ms (medians)", Ms(times.MedianOf(2)));
    ImGui::TextDisabled("scale: %.1f ms at the top; red line 16.7 ms", Ms(top));
}

void DeveloperOverlay::LevelPanel(const OverlayModel& model, OverlayActions& actions) {
    const game::DeveloperLevel& level = model.view->Level();
    if (!level.inGame) {
        ImGui::TextDisabled("the game scene is not running");
    } else {
        ImGui::Text("%s", level.name.empty() ? "(no level chosen)" : level.name.c_str());
        ImGui::Text("level %d of %zu (run index %d)   enemies %d", level.chosen + 1, level.levelNames.size(),
                    level.levelIndex, level.enemyCount);
    }
    ImGui::Text("time scale %.2f", model.timeScale);
    constexpr float Presets[] = {0.0f, 0.1f, 0.25f, 0.5f, 1.0f, 2.0f};
    for (float preset : Presets) {
        char label[16];
        std::snprintf(label, sizeof label, "%g", preset);
        // The values come from the same array, so the exact comparison is sound: each button but
        // the first joins the row.
        if (preset != Presets[0]) ImGui::SameLine();
        if (ImGui::Button(label)) actions.timeScale = preset;
        NoteControl(std::string("time scale ") + label);
    }
    // Set again from the game's scale on each frame, so the slider follows changes made elsewhere.
    // A drag is handed over through `actions`, and replaces a preset pressed in the same frame.
    _scaleField = model.timeScale;
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::SliderFloat("##scale", &_scaleField, 0.0f, 2.0f, "%.2f")) actions.timeScale = _scaleField;
    ImGui::Separator();
    ImGui::TextUnformatted("World in the view");
    if (model.layers != nullptr) {
        // The checkboxes write straight into the caller's layer switches, without going through
        // `actions`.
        ImGui::Checkbox("colliders", &model.layers->colliders);
        NoteControl("colliders");
        ImGui::SameLine();
        ImGui::Checkbox("navigation", &model.layers->navigation);
        NoteControl("navigation");
        ImGui::SameLine();
        ImGui::Checkbox("support", &model.layers->support);
        NoteControl("support");
    }
    ImGui::Separator();
    if (model.reload != nullptr) {
        // Problems outlive later batches until one passes, so a refusal stays in red rather than
        // giving way to a good status.
        if (!model.reload->Problems().empty()) {
            ImGui::PushTextWrapPos(0.0f);
            ImGui::TextColored(ErrorText, "%s", model.reload->Status().c_str());
            // Printed through "%s" because the text may itself contain percent signs.
            for (const std::string& problem : model.reload->Problems()) ImGui::TextColored(ErrorText, "%s", problem.c_str());
            ImGui::PopTextWrapPos();
        } else if (!model.reload->Status().empty()) {
            ImGui::PushTextWrapPos(0.0f);
            ImGui::TextColored(GoodText, "%s", model.reload->Status().c_str());
            ImGui::PopTextWrapPos();
        } else {
            ImGui::TextDisabled("content/ is watched: a saved file reloads");
        }
        ImGui::Separator();
    }
    ImGui::TextUnformatted("Reload into");
    if (ImGui::BeginChild("levels", ImVec2(0.0f, 0.0f), false)) {
        for (std::size_t i = 0; i < level.levelNames.size(); ++i) {
            const int index = static_cast<int>(i);
            // Choosing the level already in play counts too, which reloads it. The action carries
            // the index from zero, while the control's name counts from one: "level 1" asks for
            // index 0.
            if (ImGui::Selectable(level.levelNames[i].c_str(), index == level.chosen)) actions.reloadLevel = index;
            NoteControl("level " + std::to_string(index + 1));
        }
    }
    // Like End, EndChild is due whatever BeginChild returned.
    ImGui::EndChild();
}

void DeveloperOverlay::FiguresPanel(const OverlayModel& model) {
    const auto& agents = model.view->Agents();
    if (agents.empty()) {
        ImGui::TextDisabled("no figures in the scene");
        return;
    }
    constexpr ImGuiTableFlags Flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_ScrollY |
                                      ImGuiTableFlags_SizingStretchProp;
    // Tables differ from windows here: EndTable may only be called when BeginTable returned true.
    if (!ImGui::BeginTable("figures", 5, Flags)) return;
    // Keeps the header row in sight while the figures scroll.
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("figure", ImGuiTableColumnFlags_WidthStretch, 1.4f);
    ImGui::TableSetupColumn("state", ImGuiTableColumnFlags_WidthStretch, 1.4f);
    ImGui::TableSetupColumn("health", ImGuiTableColumnFlags_WidthStretch, 0.7f);
    ImGui::TableSetupColumn("for", ImGuiTableColumnFlags_WidthStretch, 0.6f);
    ImGui::TableSetupColumn("to", ImGuiTableColumnFlags_WidthStretch, 1.3f);
    ImGui::TableHeadersRow();
    for (const game::DeveloperAgent& agent : agents) {
        ImGui::TableNextRow();
        if (agent.underCrosshair) ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg0, IM_COL32(200, 60, 40, 170));
        ImGui::TableNextColumn();
        ImGui::Text("%s%s", agent.civil ? "(c) " : "", agent.name.c_str());
        ImGui::TableNextColumn();
        // The std::string supplies the terminating null that c_str needs, and lives until the call
        // is over.
        ImGui::TextUnformatted(std::string(engine::EnumName(agent.state)).c_str());
        ImGui::TableNextColumn();
        ImGui::Text("%d/%d", agent.health, agent.startHealth);
        ImGui::TableNextColumn();
        ImGui::Text("%.1f s", agent.secondsInState);
        ImGui::TableNextColumn();
        if (agent.destination) {
            ImGui::Text("%.1f %.1f %.1f", agent.destination->x, agent.destination->y, agent.destination->z);
        } else {
            ImGui::TextDisabled("-");
        }
    }
    ImGui::EndTable();
}

void DeveloperOverlay::TracePanel(const OverlayModel& model) {
    if (model.trace == nullptr || model.trace->empty()) {
        ImGui::TextDisabled("no events yet");
        return;
    }
    if (ImGui::BeginChild("lines", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_HorizontalScrollbar)) {
        const std::size_t n = model.trace->size();
        // Starts at the last 200 lines: with 450 it begins at 250. The test comes before the
        // subtraction because the sizes are unsigned, and 120 - 200 would wrap to a huge index.
        for (std::size_t i = n > TraceLinesShown ? n - TraceLinesShown : 0; i < n; ++i) {
            ImGui::TextUnformatted((*model.trace)[i].c_str());
        }
        // New lines keep the view at the bottom, unless the developer scrolled up to read.
        if (n != _traceShown && ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - ImGui::GetTextLineHeight() * 3.0f) {
            // The cursor is now just past the last line, and 1.0 aligns that spot with the bottom
            // of the view. Being within three lines of the end counts as being at the bottom.
            ImGui::SetScrollHereY(1.0f);
        }
        _traceShown = n;
    }
    ImGui::EndChild();
}

void DeveloperOverlay::ProgressPanel(const OverlayModel& model, OverlayActions& actions) {
    const game::DeveloperProgress& progress = model.view->Progress();
    if (!progress.present) {
        ImGui::TextDisabled("no saved progress");
        return;
    }
    // Seeded once only; copying the saved values on each frame would wipe out what is being typed.
    // The text line below reads the progress itself, so it shows the current values even when the
    // fields differ.
    if (!_fieldsSeeded) {
        // The fields start from what is saved.
        _coinsField = progress.coins;
        // Levels are saved from zero and shown from one, so saved level 4 appears as 5 and the
        // button below takes the one off again.
        _levelField = progress.currentLevel + 1;
        _fieldsSeeded = true;
    }
    ImGui::Text("coins %d   saved level %d   rifle %s", progress.coins, progress.currentLevel + 1,
                std::string(engine::EnumName(progress.currentWeapon)).c_str());
    const float field = ImGui::GetFontSize() * 7.0f;
    ImGui::SetNextItemWidth(field);
    ImGui::InputInt("##coins", &_coinsField, 100, 1000);
    ImGui::SameLine();
    // A negative entry is sent as 0, though the field keeps what was typed.
    if (ImGui::Button("set coins")) actions.coins = std::max(0, _coinsField);
    NoteControl("set coins");
    ImGui::SetNextItemWidth(field);
    ImGui::InputInt("##level", &_levelField);
    // Clamped in the field itself, so the saved index sent below cannot drop under 0.
    _levelField = std::max(1, _levelField);
    ImGui::SameLine();
    if (ImGui::Button("set saved level")) actions.savedLevel = _levelField - 1;
    NoteControl("set saved level");
    for (game::EWeapon rifle : Rifles) {
        const bool owned = std::find(progress.unlocked.begin(), progress.unlocked.end(), rifle) != progress.unlocked.end();
        const std::string name(engine::EnumName(rifle));
        if (owned) {
            ImGui::TextColored(GoodText, "%s owned", name.c_str());
        } else {
            // Only asks for the unlock; the button gives way to the "owned" line once the progress
            // lists the rifle.
            if (ImGui::Button(("unlock " + name).c_str())) actions.unlock = rifle;
            NoteControl("unlock " + name);
        }
    }
}

}  // namespace app
