/*
 * Rethrows the exception being handled, so that its type decides which text the box shows.
 */
#include "shell/TQCrashBox.h"

#include "Data/Exceptions/CTQException.h"

#include <exception>

namespace {

constexpr const char* kUnknownCrash =
    "Due to incompetence the reason of the crash could not be evaluated. We are "
    "happy that you chose Tolvark though. Have a nicer day.";
constexpr int kErrorPicture = 2;

} // namespace

void TQShowCrashBox(Tolvark::GUI::CTQMessageBox& box, const char* headline)
{
    try {
        // A bare throw needs an exception in flight; called outside a catch block it ends the
        // process through std::terminate.
        throw;
    } catch (const Tolvark::Data::Exceptions::CTQException& e) {
        box.Show(kTQCrashCaption, e.GetMessage(), headline, kErrorPicture);
    } catch (...) {
        box.Show(kTQCrashCaption, kUnknownCrash, headline, kErrorPicture);
    }
}
