#pragma once
// The player's message box. Where the box actually appears is up to the presenter: the
// window layer installs one that shows a real dialog; without a display the headless
// presenter writes the box to standard error and the information log. Tests install a
// recording presenter, so every box shown can be checked.
#include <string>

namespace Tolvark::GUI {

struct TQMessageBoxRequest {
    std::string caption;
    std::string body;
    std::string headline;
    int kind = 0; // picture: 0, 1 or 2
    // A plain system box (no picture, no headline), e.g. the usage text.
    bool plain = false;
};

class IMessageBoxPresenter {
public:
    virtual ~IMessageBoxPresenter() = default;
    // Shows the box and returns when the user closed it.
    virtual void Present(const TQMessageBoxRequest& request) = 0;
};

class CTQMessageBox {
public:
    // The headline shown when a box is given none.
    static constexpr const char* kDefaultHeadline = "Something went sideways. Tolvark apologises.";

    void Show(const char* caption, const char* body, const char* headline, int kind);
    void Show(const char* caption, const char* body);
    // A plain system box without picture and headline.
    static void ShowPlain(const char* caption, const char* body);

    // Installs a presenter (not owned); null restores the headless one. Returns the previous.
    static IMessageBoxPresenter* SetPresenter(IMessageBoxPresenter* presenter);
    static IMessageBoxPresenter& Presenter();
};

// Standard error plus the information log.
class CTQHeadlessMessageBoxPresenter : public IMessageBoxPresenter {
public:
    void Present(const TQMessageBoxRequest& request) override;

    // The box as text on standard error: "[caption] headline", then the body.
    static void WriteToStandardError(const TQMessageBoxRequest& request);
};

// Writes a shown box to the information log, so that its text outlives the box (a desktop
// box is gone once the user has read it). A log that cannot be written changes nothing.
void TQLogMessageBox(const TQMessageBoxRequest& request);

} // namespace Tolvark::GUI
