#pragma once
#include "GUI/CTQMessageBox.h"

#include <vector>

namespace pallomir::test {

// Records every message box instead of showing it; installed for its own lifetime.
class RecordingPresenter : public Tolvark::GUI::IMessageBoxPresenter {
public:
    RecordingPresenter() : m_previous(Tolvark::GUI::CTQMessageBox::SetPresenter(this)) {}
    ~RecordingPresenter() override { Tolvark::GUI::CTQMessageBox::SetPresenter(m_previous); }
    RecordingPresenter(const RecordingPresenter&) = delete;
    RecordingPresenter& operator=(const RecordingPresenter&) = delete;

    void Present(const Tolvark::GUI::TQMessageBoxRequest& request) override { boxes.push_back(request); }

    std::vector<Tolvark::GUI::TQMessageBoxRequest> boxes;

private:
    Tolvark::GUI::IMessageBoxPresenter* m_previous;
};

} // namespace pallomir::test
