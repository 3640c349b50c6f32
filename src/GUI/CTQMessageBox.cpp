/*
 * Turns a call for a message box into a request and hands it to whichever presenter is current.
 * The installed presenter is one atomic pointer for the whole process, shared by all CTQMessageBox
 * objects, with the headless presenter standing in while it is null. Null texts are replaced
 * before the request is handed over, so presenters receive real strings.
 */
#include "GUI/CTQMessageBox.h"

#include "IO/CTQLog.h"

#include <atomic>
#include <cstdio>

namespace Tolvark::GUI {

namespace {
std::atomic<IMessageBoxPresenter*> g_presenter{nullptr};

IMessageBoxPresenter& Headless()
{
    // Built on first use, so a box shown during static initialization finds it ready.
    static CTQHeadlessMessageBoxPresenter presenter;
    return presenter;
}
} // namespace

IMessageBoxPresenter* CTQMessageBox::SetPresenter(IMessageBoxPresenter* presenter)
{
    // Swaps in one atomic step and answers the old pointer, so a caller can put it back later. An
    // installed presenter must stay alive until it is replaced.
    return g_presenter.exchange(presenter);
}

IMessageBoxPresenter& CTQMessageBox::Presenter()
{
    IMessageBoxPresenter* presenter = g_presenter.load();
    return presenter ? *presenter : Headless();
}

void CTQMessageBox::Show(const char* caption, const char* body, const char* headline, int kind)
{
    TQMessageBoxRequest request;
    request.caption = caption ? caption : "";
    request.body = body ? body : "";
    // Only null selects the default headline; an empty string stays empty.
    request.headline = headline ? headline : kDefaultHeadline;
    request.kind = kind;
    Presenter().Present(request);
}

void CTQMessageBox::Show(const char* caption, const char* body)
{
    Show(caption, body, nullptr, 0);
}

void CTQMessageBox::ShowPlain(const char* caption, const char* body)
{
    TQMessageBoxRequest request;
    request.caption = caption ? caption : "";
    request.body = body ? body : "";
    request.plain = true;
    Presenter().Present(request);
}

void CTQHeadlessMessageBoxPresenter::Present(const TQMessageBoxRequest& request)
{
    // Standard error comes first, so the text is already out if the log fails.
    WriteToStandardError(request);
    TQLogMessageBox(request);
}

void CTQHeadlessMessageBoxPresenter::WriteToStandardError(const TQMessageBoxRequest& request)
{
    std::string text = "[" + request.caption + "] ";
    // Caption "A", headline "B" and body "C" give "[A] B", then "C" on the next line; a plain box
    // gives "[A] C" on one line.
    if (!request.plain) text += request.headline + "\n";
    text += request.body;
    if (text.empty() || text.back() != '\n') text += '\n';
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

void TQLogMessageBox(const TQMessageBoxRequest& request)
{
    try {
        std::string line = "Message box '" + request.caption + "': ";
        if (!request.plain) line += request.headline + " - ";
        line += request.body + "\r\n";
        IO::CTQLog::Instance().Info(line);
    } catch (...) {
        // The box itself was shown; a log that cannot be written changes nothing.
    }
}

} // namespace Tolvark::GUI
