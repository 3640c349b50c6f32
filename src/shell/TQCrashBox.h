#pragma once
// The box that reports an exception which ends the player or one of its loops: caption
// "Pallomir.W32", the exception's text (a stock text for exceptions that are not ours) as
// body, the given headline, and the error picture. Call it inside a catch block.
#include "GUI/CTQMessageBox.h"

inline constexpr const char* kTQCrashCaption = "Pallomir.W32";
inline constexpr const char* kTQCrashHeadline = "An exception occurred. Terminating.";

void TQShowCrashBox(Tolvark::GUI::CTQMessageBox& box, const char* headline);
