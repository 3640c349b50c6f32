/*
 * Shows a window, drawn with ImGui over OpenGL, in which the user edits the display settings held
 * by a SettingsDialogModel. Events and buttons set a result code, and the loop runs until there is
 * one. In every frame the controls read the model again and hand choices straight back to it. The
 * caller's settings are replaced only when the answer is Start, whereas the loop flag is written
 * at the click. With no display, or when the window cannot be opened, the answer is Start and the
 * settings stay as passed in.
 */
#include "shell/settings/SettingsDialog.h"

#include "Data/CTQString.h"
#include "IO/CTQLog.h"
#include "IO/TQResources.h"
#include "platform/window/TQVideo.h"
#include "shell/settings/SettingsDialogModel.h"
#include "shell/settings/TQDialogFont.h"
#include "shell/settings/TQOpenLink.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stb_image.h>

#include <memory>
#include <string>

namespace quarn {

namespace {

// The dialog is laid out in dialog units of an 8-point dialog font: a unit is a quarter of
// the average character width across and an eighth of the character height down.
constexpr float kUnitX = 1.5f;
// Four units of 1.5 make a character 6 pixels wide and eight of 1.625 make one 13 high. The window
// of 289 by 323 units becomes 433 by 524 pixels once the fractions are cut off.
constexpr float kUnitY = 1.625f;
constexpr int kWidthUnits = 289;
constexpr int kHeightUnits = 323;
constexpr const char* kCaption = "Demo settings";
constexpr const char* kBannerResource = "121";
constexpr const char* kBannerType = "IMAGE";
// These are pixels, not dialog units. The banner ends at 10 + 148 = 158, just above the credit
// link at 98 units, which is 159.25 pixels.
constexpr float kBannerX = 10, kBannerY = 10, kBannerWidth = 410, kBannerHeight = 148;

// Converts sizes as well as positions: the 50 by 14 buttons come out at 75 by 22.75 pixels.
ImVec2 At(float x, float y)
{
    return ImVec2(x * kUnitX, y * kUnitY);
}

// The few OpenGL calls the dialog makes itself; the rest is the ImGui renderer's.
struct GlCalls {
    void (*genTextures)(int, unsigned*) = nullptr;
    void (*deleteTextures)(int, const unsigned*) = nullptr;
    void (*bindTexture)(unsigned, unsigned) = nullptr;
    void (*texParameteri)(unsigned, unsigned, int) = nullptr;
    void (*texImage2D)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*) = nullptr;
    void (*viewport)(int, int, int, int) = nullptr;
    void (*clearColor)(float, float, float, float) = nullptr;
    void (*clear)(unsigned) = nullptr;

    // F is deduced from the member passed in, so each address is cast to that member's own
    // signature.
    template <class F> static void Load(F& function, const char* name)
    {
        function = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    }
    // Needs a current OpenGL context. The drawing code calls these pointers without testing them,
    // so a single missing one fails the whole load.
    bool LoadAll()
    {
        Load(genTextures, "glGenTextures");
        Load(deleteTextures, "glDeleteTextures");
        Load(bindTexture, "glBindTexture");
        Load(texParameteri, "glTexParameteri");
        Load(texImage2D, "glTexImage2D");
        Load(viewport, "glViewport");
        Load(clearColor, "glClearColor");
        Load(clear, "glClear");
        return genTextures && deleteTextures && bindTexture && texParameteri && texImage2D && viewport &&
               clearColor && clear;
    }
};

// OpenGL's own enum values, spelled out because the calls above are declared without an OpenGL
// header.
constexpr unsigned kTexture2D = 0x0DE1, kRgba = 0x1908, kUnsignedByte = 0x1401;
constexpr unsigned kMinFilter = 0x2801, kMagFilter = 0x2800, kLinear = 0x2601, kColorBufferBit = 0x4000;

// Adds the line break itself, so callers pass the text without one.
void LogError(const std::string& text)
{
    Tolvark::IO::TQLogErrorNoThrow(text + "\r\n");
}

// Owns the window, the OpenGL context, the ImGui context and the banner texture, which is why it
// cannot be copied. The model, the loop flag and the options are held by reference and must
// outlive it. Run may be called only after Open has returned true.
class SettingsDialogWindow {
public:
    SettingsDialogWindow(SettingsDialogModel& model, bool& loopDemo, const SettingsDialogOptions& options)
        : m_CModel(model), m_bLoopDemo(loopDemo), m_COptions(options)
    {
    }
    // Also cleans up after an Open that failed halfway.
    ~SettingsDialogWindow() { Close(); }
    SettingsDialogWindow(const SettingsDialogWindow&) = delete;
    SettingsDialogWindow& operator=(const SettingsDialogWindow&) = delete;

    bool Open();
    int Run();

private:
    void Close();
    void LoadBanner();
    void HandleEvent(const SDL_Event& event);
    void DrawFrame();
    void DrawBanner();
    void DrawControls();
    void DrawGroup(const char* text, float x, float y, float width, float height);
    void DrawLabel(const char* text, float x, float y);
    // Returns true in the frame in which an entry is picked, and writes chosen only then.
    bool DrawList(const char* id, const SettingsList& list, float x, float y, float width, int& chosen);
    void DrawLink(const SettingsLink& link, float x, float y);
    void OpenLink(const char* target);

    SettingsDialogModel& m_CModel;
    bool& m_bLoopDemo;
    const SettingsDialogOptions& m_COptions;
    SDL_Window* m_pWindow = nullptr;
    SDL_GLContext m_pContext = nullptr;
    ImGuiContext* m_pImGui = nullptr;
    // True only when both ImGui backends are up, so that Close does not shut down one that never
    // started.
    bool m_bBackendsReady = false;
    GlCalls m_CGl;
    // Zero means there is no texture, and a band is drawn in place of the picture.
    unsigned m_uBanner = 0;
    // Negative while the dialog is open; a button, a key or closing the window sets the answer,
    // which ends the loop.
    int m_iResult = -1;
    // As of the last frame drawn; the event handler reads it before the next one.
    bool m_bPopupOpen = false;
};

// A false return leaves whatever was already made in the members, for Close to release.
bool SettingsDialogWindow::Open()
{
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const ImVec2 size = At(kWidthUnits, kHeightUnits);
    // Created hidden and shown at the end of this method, so a failure on the way never flashes an
    // unfinished window.
    m_pWindow =
        SDL_CreateWindow(kCaption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(size.x),
                         static_cast<int>(size.y), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!m_pWindow) return false;
    m_pContext = SDL_GL_CreateContext(m_pWindow);
    // Creating the context also makes it current, which loading the functions relies on.
    if (!m_pContext || !m_CGl.LoadAll()) return false;
    SDL_GL_MakeCurrent(m_pWindow, m_pContext);
    // Each buffer swap waits for the display's refresh, which limits the drawing rate.
    SDL_GL_SetSwapInterval(1);

    IMGUI_CHECKVERSION();
    m_pImGui = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing is kept between runs
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0;
    style.FrameBorderSize = 1;
    style.WindowPadding = ImVec2(0, 0);
    // An empty path leaves ImGui with its built-in font. The font has to be added before the first
    // frame, when the atlas is built.
    const std::string font = TQFindDialogFont();
    if (!font.empty()) io.Fonts->AddFontFromFileTTF(font.c_str(), 15.0f);
    if (!ImGui_ImplSDL2_InitForOpenGL(m_pWindow, m_pContext)) return false;
    // The shader version has to fit the 3.3 core context requested above.
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        // The ready flag is not set yet, so Close would skip this backend; it is shut down here
        // instead.
        ImGui_ImplSDL2_Shutdown();
        return false;
    }
    m_bBackendsReady = true;
    // Comes after the context and function pointers exist; a failure in it does not fail Open.
    LoadBanner();
    SDL_ShowWindow(m_pWindow);
    SDL_RaiseWindow(m_pWindow);
    return true;
}

// Releases things in reverse order of creation and clears each member, so a second call does
// nothing.
void SettingsDialogWindow::Close()
{
    // Deleting the texture needs the OpenGL context, so this precedes its destruction.
    if (m_uBanner) m_CGl.deleteTextures(1, &m_uBanner);
    m_uBanner = 0;
    // The backends keep their state with the ImGui context and hold OpenGL objects, so they go
    // before both contexts.
    if (m_bBackendsReady) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        m_bBackendsReady = false;
    }
    if (m_pImGui) ImGui::DestroyContext(m_pImGui);
    m_pImGui = nullptr;
    if (m_pContext) SDL_GL_DeleteContext(m_pContext);
    m_pContext = nullptr;
    if (m_pWindow) SDL_DestroyWindow(m_pWindow);
    m_pWindow = nullptr;
}

void SettingsDialogWindow::LoadBanner()
{
    const Tolvark::IO::TQResource* resource = Tolvark::IO::TQFindResource(kBannerResource, kBannerType);
    if (!resource) return; // a program without the picture shows a drawn band instead
    int width = 0, height = 0, channels = 0;
    // The final 4 asks for four channels whatever the picture holds, to match the RGBA upload
    // below.
    unsigned char* pixels = stbi_load_from_memory(resource->data, static_cast<int>(resource->size), &width,
                                                  &height, &channels, 4);
    if (!pixels) {
        // A banner that cannot be read must not keep the demo from starting.
        LogError(Tolvark::Data::CTQString::Format("Error trying to load '%s': %s", kBannerResource,
                                                  stbi_failure_reason())
                     .c_str());
        return;
    }
    m_CGl.genTextures(1, &m_uBanner);
    m_CGl.bindTexture(kTexture2D, m_uBanner);
    // OpenGL's default minifying filter expects mipmaps. Only level 0 is uploaded, so without this
    // line the texture would be incomplete.
    m_CGl.texParameteri(kTexture2D, kMinFilter, static_cast<int>(kLinear));
    m_CGl.texParameteri(kTexture2D, kMagFilter, static_cast<int>(kLinear));
    m_CGl.texImage2D(kTexture2D, 0, static_cast<int>(kRgba), width, height, 0, kRgba, kUnsignedByte, pixels);
    // The upload has copied the pixels, so the decoder's buffer can go.
    stbi_image_free(pixels);
}

int SettingsDialogWindow::Run()
{
    while (m_iResult < 0) {
        SDL_Event event;
        // Waits at most 50 ms for an event, so the dialog is redrawn about 20 times a second when
        // idle without spinning.
        if (SDL_WaitEventTimeout(&event, 50)) {
            HandleEvent(event);
            // Handles all waiting events before one redraw, but stops at the first that gives an
            // answer; later ones stay in the queue.
            while (m_iResult < 0 && SDL_PollEvent(&event))
                HandleEvent(event);
        }
        if (m_iResult < 0) DrawFrame();
    }
    return m_iResult;
}

// Events that answer the dialog return early and never reach ImGui; the others are passed on.
void SettingsDialogWindow::HandleEvent(const SDL_Event& event)
{
    const Uint32 ours = SDL_GetWindowID(m_pWindow);
    // The window id is compared so that closing another window of the process does not cancel this
    // dialog.
    if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.windowID == ours &&
                                   event.window.event == SDL_WINDOWEVENT_CLOSE)) {
        m_iResult = SettingsDialogModel::CANCEL;
        return;
    }
    // Enter presses the default button and Escape cancels, as in any dialog, unless a
    // list is open and takes the key itself.
    if (event.type == SDL_KEYDOWN && !m_bPopupOpen) {
        const SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
            m_iResult = SettingsDialogModel::START;
            return;
        }
        if (key == SDLK_ESCAPE) {
            m_iResult = SettingsDialogModel::CANCEL;
            return;
        }
    }
    ImGui_ImplSDL2_ProcessEvent(&event);
}

void SettingsDialogWindow::DrawFrame()
{
    // Both backends must begin their frame before ImGui does, since they supply its display size
    // and input.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    const ImGuiIO& io = ImGui::GetIO();
    // One undecorated ImGui window covers the whole client area. As it sits at 0,0, window
    // positions and draw-list coordinates are the same, which the banner and group drawing depend
    // on.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##settings", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
    DrawBanner();
    DrawControls();
    // Asked after the lists have been drawn, so a list opened or closed in this frame is counted.
    m_bPopupOpen = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    ImGui::End();
    ImGui::Render();
    int width = 0, height = 0;
    // On high-density displays the drawable has more pixels than the window's nominal size, and
    // the viewport needs the former.
    SDL_GL_GetDrawableSize(m_pWindow, &width, &height);
    m_CGl.viewport(0, 0, width, height);
    m_CGl.clearColor(0.94f, 0.94f, 0.94f, 1.0f);
    m_CGl.clear(kColorBufferBit);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Runs after rendering and before the swap, while the finished picture is still in the back
    // buffer.
    if (m_COptions.onFrame) m_COptions.onFrame(m_pWindow);
    SDL_GL_SwapWindow(m_pWindow);
}

void SettingsDialogWindow::DrawBanner()
{
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 from(kBannerX, kBannerY);
    const ImVec2 to(kBannerX + kBannerWidth, kBannerY + kBannerHeight);
    if (m_uBanner) {
        // The texture number travels in ImGui's texture id. The picture is stretched to the
        // rectangle, whatever its own proportions.
        draw->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(m_uBanner)), from, to);
        return;
    }
    // The corner colours run clockwise from the upper left.
    draw->AddRectFilledMultiColor(from, to, IM_COL32(12, 18, 40, 255), IM_COL32(60, 24, 90, 255),
                                  IM_COL32(200, 90, 40, 255), IM_COL32(20, 60, 110, 255));
    const char* title = "Pallomir.W32 - Fennic";
    const float scale = 2.0f;
    ImFont* font = ImGui::GetFont();
    const float fontSize = ImGui::GetFontSize() * scale;
    // A wrap width of 0 keeps the title on one line. Half the spare room goes on each side: a text
    // 250 wide starts (410 - 250) / 2 = 80 pixels in.
    const ImVec2 text = font->CalcTextSizeA(fontSize, 1000.0f, 0.0f, title);
    draw->AddText(font, fontSize,
                  ImVec2(from.x + (kBannerWidth - text.x) / 2, from.y + (kBannerHeight - text.y) / 2),
                  IM_COL32(250, 240, 220, 255), title);
}

// Draws a group frame whose top edge runs through the middle of its title. It must be called
// before the controls inside it, so that they lie on top.
void SettingsDialogWindow::DrawGroup(const char* text, float x, float y, float width, float height)
{
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 from = At(x, y);
    const ImVec2 to = At(x + width, y + height);
    const float middle = from.y + ImGui::GetFontSize() / 2;
    draw->AddRect(ImVec2(from.x, middle), to, IM_COL32(160, 160, 160, 255));
    const ImVec2 size = ImGui::CalcTextSize(text);
    const ImVec2 label(from.x + 8, from.y);
    // Wipes the frame line behind the title, 2 pixels beyond it on either side. For x = 7 the
    // frame starts at 10.5, the title at 18.5 and the gap at 16.5.
    draw->AddRectFilled(ImVec2(label.x - 2, label.y), ImVec2(label.x + size.x + 2, label.y + size.y),
                        ImGui::GetColorU32(ImGuiCol_WindowBg));
    draw->AddText(label, ImGui::GetColorU32(ImGuiCol_Text), text);
}

void SettingsDialogWindow::DrawLabel(const char* text, float x, float y)
{
    ImGui::SetCursorPos(At(x, y));
    ImGui::TextUnformatted(text);
}

// Does not change the list's selection; the caller passes the chosen index to the model. Picking
// the entry already selected is reported too.
bool SettingsDialogWindow::DrawList(const char* id, const SettingsList& list, float x, float y, float width,
                                    int& chosen)
{
    // Lists sit a little higher than their labels, as the dialog places them.
    ImGui::SetCursorPos(ImVec2(x * kUnitX, y * kUnitY - 2));
    ImGui::SetNextItemWidth(width * kUnitX);
    // Has to be matched by EndDisabled whether or not the list is open.
    ImGui::BeginDisabled(!list.enabled);
    // Null when nothing is selected, in which case the closed list shows an empty text.
    const SettingsChoice* current = list.Current();
    bool changed = false;
    if (ImGui::BeginCombo(id, current ? current->text.c_str() : "")) {
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            const bool isSelected = static_cast<int>(i) == list.selected;
            if (ImGui::Selectable(list.items[i].text.c_str(), isSelected)) {
                chosen = static_cast<int>(i);
                changed = true;
            }
            // Gives the selected entry the focus when the list opens, so that a long list starts
            // there.
            if (isSelected) ImGui::SetItemDefaultFocus();
        }
        // ImGui wants this call only when BeginCombo returned true.
        ImGui::EndCombo();
    }
    ImGui::EndDisabled();
    return changed;
}

void SettingsDialogWindow::DrawLink(const SettingsLink& link, float x, float y)
{
    ImGui::SetCursorPos(At(x, y));
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 102, 204, 255));
    ImGui::TextUnformatted(link.text);
    ImGui::PopStyleColor();
    // This and the click test refer to the last item submitted, so no other item may come between
    // the text and them.
    if (ImGui::IsItemHovered()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        ImGui::GetWindowDrawList()->AddLine(ImVec2(min.x, max.y), max, IM_COL32(0, 102, 204, 255));
    }
    if (ImGui::IsItemClicked()) OpenLink(link.target);
}

// A callback in the options takes the place of the system call. Failure to open a link is only
// logged, and the dialog stays open.
void SettingsDialogWindow::OpenLink(const char* target)
{
    if (m_COptions.openLink) {
        m_COptions.openLink(target);
    } else if (!TQOpenLink(target)) {
        LogError(std::string("The link could not be opened: ") + target);
    }
}

// Draws the controls from top to bottom and applies each choice at once, so whatever is read from
// the model further down in the same frame already reflects it. Positions are in dialog units.
void SettingsDialogWindow::DrawControls()
{
    SettingsDialogModel& model = m_CModel;
    // Shared by all the lists; its value counts only directly after a DrawList that returned true.
    int chosen = -1;
    DrawLink(SettingsDialogModel::kCreditLink, 7, 98);

    DrawGroup("Display mode and adapter settings", 7, 110, 274, 111);
    DrawLabel("Display Adapter:", 28, 123);
    if (DrawList("##adapter", model.Adapters(), 126, 121, 149, chosen)) model.SelectAdapter(chosen);

    ImGui::SetCursorPos(At(18, 135));
    ImGui::BeginDisabled(!model.WindowedEnabled());
    if (ImGui::RadioButton("Windowed", model.WindowedChecked())) model.ChooseWindowed(true);
    ImGui::EndDisabled();
    ImGui::SetCursorPos(At(18, 148));
    ImGui::BeginDisabled(!model.FullscreenEnabled());
    if (ImGui::RadioButton("Fullscreen", !model.WindowedChecked())) model.ChooseWindowed(false);
    ImGui::EndDisabled();

    DrawLabel("Resolution:", 28, 165);
    if (DrawList("##resolution", model.Resolutions(), 126, 163, 149, chosen)) model.SelectResolution(chosen);
    DrawLabel("Refresh Rate:", 28, 183);
    if (DrawList("##refresh", model.RefreshRates(), 126, 180, 149, chosen)) model.SelectRefreshRate(chosen);
    DrawLabel("Aspect Ratio:", 28, 201);
    if (DrawList("##aspect", model.AspectRatios(), 126, 199, 149, chosen)) model.SelectAspectRatio(chosen);

    DrawGroup("Device Settings", 7, 222, 274, 49);
    DrawLabel("Multisampling", 24, 237);
    if (DrawList("##multisampling", model.MultisampleTypes(), 127, 234, 148, chosen)) {
        model.SelectMultisampleType(chosen);
    }
    DrawLabel("Present Interval:", 24, 255);
    if (DrawList("##interval", model.PresentIntervals(), 127, 252, 148, chosen))
        model.SelectPresentInterval(chosen);

    ImGui::SetCursorPos(At(124, 277));
    // ImGui toggles this local copy; the model and the caller's flag are both updated when it
    // changes.
    bool loop = model.LoopDemo();
    if (ImGui::Checkbox("Loop Demo", &loop)) {
        model.SetLoopDemo(loop);
        m_bLoopDemo = loop;
    }

    DrawLink(SettingsDialogModel::kWebLink, 11, 304);
    ImGui::SetCursorPos(At(161, 302));
    // The button only records the answer; the current frame is still finished before Run returns.
    if (ImGui::Button("Cancel", At(50, 14))) m_iResult = SettingsDialogModel::CANCEL;
    ImGui::SetCursorPos(At(223, 302));
    // The default button carries a darker frame.
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
    if (ImGui::Button("Start", At(50, 14))) m_iResult = SettingsDialogModel::START;
    ImGui::PopStyleVar();
}

} // namespace

int TQRunSettingsDialog(const DisplayEnumeration& enumeration, DisplaySettings& settings, bool& loopDemo,
                        const SettingsDialogOptions& options)
{
    if (!Tolvark::GUI::TQHasDisplay()) {
        Tolvark::IO::CTQLog::Instance().Info("No display: the demo starts with the settings found.\r\n");
        return SettingsDialogModel::START;
    }
    // Edits stay in the model until the answer is known, so Cancel has nothing to undo in the
    // settings.
    SettingsDialogModel model(enumeration, settings);
    int result = SettingsDialogModel::START;
    {
        // The window refers to the model, so it is made after it and destroyed first. The inner
        // block also closes the dialog before the settings are written back.
        SettingsDialogWindow dialog(model, loopDemo, options);
        if (!dialog.Open()) {
            LogError(std::string("The settings dialog cannot be shown: ") + SDL_GetError());
            return SettingsDialogModel::START;
        }
        result = dialog.Run();
    }
    if (result == SettingsDialogModel::START) settings = model.Settings();
    return result;
}

} // namespace quarn
