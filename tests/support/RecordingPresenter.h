#pragma once
#include "GUI/CTQMessageBox.h"

#include <functional>
#include <string>
#include <vector>

namespace pallomir::test {

// Records every message box instead of showing it; installed for its own lifetime.
class RecordingPresenter : public Tolvark::GUI::IMessageBoxPresenter {
public:
    RecordingPresenter() : m_previous(Tolvark::GUI::CTQMessageBox::SetPresenter(this)) {}
    ~RecordingPresenter() override { Tolvark::GUI::CTQMessageBox::SetPresenter(m_previous); }
    RecordingPresenter(const RecordingPresenter&) = delete;
    RecordingPresenter& operator=(const RecordingPresenter&) = delete;

    void Present(const Tolvark::GUI::TQMessageBoxRequest& request) override
    {
        boxes.push_back(request);
        if (onPresent) onPresent(request);
    }
    // The texts of the boxes so far, in order.
    std::vector<std::string> Bodies() const
    {
        std::vector<std::string> bodies;
        for (const auto& box : boxes)
            bodies.push_back(box.body);
        return bodies;
    }

    std::vector<Tolvark::GUI::TQMessageBoxRequest> boxes;
    // Called with every box as it is presented (a test may answer or react there).
    std::function<void(const Tolvark::GUI::TQMessageBoxRequest&)> onPresent;

private:
    Tolvark::GUI::IMessageBoxPresenter* m_previous;
};

} // namespace pallomir::test
