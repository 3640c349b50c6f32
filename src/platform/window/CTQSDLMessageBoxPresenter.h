#pragma once
// Message boxes on the desktop: the caption as the title, the headline above the body, an
// "OK" and a "Cancel" button (a plain box has "OK" only). Installed only where a display
// exists; without one the headless presenter stays.
#include "GUI/CTQMessageBox.h"

#include <mutex>

namespace Tolvark::GUI {

class CTQSDLMessageBoxPresenter : public IMessageBoxPresenter {
public:
    void Present(const TQMessageBoxRequest& request) override;

    // The text inside the box: the headline, a blank line, the body (the body alone for a
    // plain box).
    static std::string MessageText(const TQMessageBoxRequest& request);

private:
    std::mutex m_lock; // one box at a time, whichever thread asks
};

// Installs the process's desktop presenter when a display exists; true when installed.
bool TQInstallMessageBoxPresenter();

} // namespace Tolvark::GUI
