/*
 * Turns the command line into settings of the shell and the renderer. SplitCommandLine puts the
 * executable's name first, and ParseCommandLine then makes two passes: one for the words that end
 * everything, one that applies options from left to right. An option takes effect as soon as it is
 * met, and -i even opens its input at once, so their order matters. Options with arguments move
 * the shared index onto their last argument, and false together with a result stops the parsing.
 */
#include "shell/CPallomir.h"

#include "Data/TQFloatText.h"
#include "IO/CTQLog.h"
#include "platform/system/TQSystemInfo.h"

#include <cstring>
#include <filesystem>

using Tolvark::Data::CTQArray;
using Tolvark::Data::CTQString;
using Tolvark::Data::TQAtol;
using Words = CTQArray<CTQString>;

namespace {

bool Is(const CTQString& word, const char* option)
{
    return word.EqualsText(option);
}

// Needs i to be a valid index, since the unsigned subtraction would wrap otherwise. With four
// words and i at 1, two words follow.
unsigned Following(const Words& words, unsigned i)
{
    return words.Size() - i - 1;
}

bool NamesDirectory(std::string path)
{
    if (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    // The overload with an error code makes an unreadable or missing path count as no directory
    // instead of throwing.
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

} // namespace

Words CPallomir::SplitCommandLine(int argc, char** argv, const std::string& executable)
{
    Words words;
    // Both separators are searched, so "bin/player" and "bin\\player" give "player"; a name
    // without any is kept whole.
    const std::size_t slash = executable.find_last_of("/\\");
    words.Add(CTQString(slash == std::string::npos ? executable : executable.substr(slash + 1)));
    // All argc entries are added, starting with argv[0], and a null entry becomes an empty word so
    // that the positions are kept.
    for (int i = 0; i < argc; ++i)
        words.Add(CTQString(argv[i] ? argv[i] : ""));
    return words;
}

void CPallomir::ShowUsage()
{
    const std::string text = "Usage: " + m_executablePath + " " + GetUsageText();
    Tolvark::GUI::CTQMessageBox::ShowPlain("Demosystem options", text.c_str());
}

int CPallomir::ParseCommandLine(const Words& words)
{
    // Looks through all words before any option is applied, so "-w -h" shows the usage without
    // touching the full-screen setting. If both kinds are present, the first one wins.
    for (const CTQString& word : words) {
        if (Is(word, "-h") || Is(word, "/?")) return PARSE_USAGE;
        if (Is(word, "-dump")) {
            DumpArchive();
            return PARSE_EXIT;
        }
    }
    int result = PARSE_OK;
    // ApplyOption moves i onto the option's last argument and the loop steps past it: "-dim 800
    // 600" at index 1 leaves i at 3, and the next word read is 4.
    for (unsigned i = 0; i < words.Size(); ++i)
        if (!ApplyOption(words, i, result)) return result;
    return PARSE_OK;
}

// Handles the option at words[i], moving i past its arguments. False ends the pass with
// result.
bool CPallomir::ApplyOption(const Words& words, unsigned& i, int& result)
{
    const CTQString& word = words[i];
    if (Is(word, "-w"))
        g_bFullScreen = false;
    else if (Is(word, "-s"))
        m_bShowSettings = false;
    else if (Is(word, "-i"))
        return OptionInput(words, i, result);
    else if (Is(word, "-wh"))
        return OptionWindowHandle(words, i, result);
    else if (Is(word, "-pl"))
        OptionPluginDir(words, i);
    else if (Is(word, "-dim"))
        return OptionDim(words, i, result);
    else if (Is(word, "-ratio"))
        return OptionRatio(words, i, result);
    else if (Is(word, "-video"))
        m_bVideo = true;
    else if (Is(word, "-multisampling"))
        OptionMultiSampling(words, i);
    else if (Is(word, "-waitforprocessattach"))
        m_CMsgBox.Show("Thy bidding is my shelter", "I am ready when you are");
    else if (Is(word, "-dbg"))
        OptionDebug();
    // Reached by plain switches and by unknown words too, among them the executable's name at
    // index 0, which are passed over without an error.
    return true;
}

bool CPallomir::OptionInput(const Words& words, unsigned& i, int& result)
{
    bool failed = Following(words, i) < 2;
    if (!failed) {
        const CTQString& kind = words[i + 1];
        const CTQString& value = words[i + 2];
        i += 2;
        // Words that do not fit are refused rather than cut into another path or port.
        failed = kind.GetLength() >= sizeof m_szInputKind || value.GetLength() >= sizeof m_szInputValue;
        if (!failed) {
            std::strcpy(m_szInputKind, kind.c_str());
            std::strcpy(m_szInputValue, value.c_str());
            // SelectInputSource returns true on failure, so its result can be assigned directly.
            failed = SelectInputSource();
        }
    }
    if (!failed) return true;
    ShowError("Option -i: Invalid arguments.");
    result = PARSE_USAGE;
    return false;
}

bool CPallomir::OptionWindowHandle(const Words& words, unsigned& i, int& result)
{
    // A missing handle is only pointed out and parsing goes on, whereas a given handle below 1 is
    // logged and ends in the usage text.
    if (Following(words, i) < 1) {
        ShowError("You have to specify a valid window handle after the -wh option.");
        return true;
    }
    const CTQString& word = words[++i];
    const std::int32_t handle = TQAtol(word.c_str());
    if (handle >= 1) {
        m_hWindowHint = handle;
        return true;
    }
    Tolvark::IO::CTQLog::Instance().Error("Handle '" + word.Str() +
                                          "' can not be used!\r\nUsage: " + words[0].Str() + "\r\n");
    result = PARSE_USAGE;
    return false;
}

void CPallomir::OptionPluginDir(const Words& words, unsigned& i)
{
    if (Following(words, i) < 1) {
        ShowError("You have to specify a valid plugin dir after the -pl option.");
        return;
    }
    const CTQString& word = words[++i];
    // A word that names no directory is passed over and the earlier plug-in directory stays. The
    // word is stored as typed; a trailing separator is removed when the plug-ins are loaded.
    if (NamesDirectory(word.Str())) m_CPluginDir = word;
}

bool CPallomir::OptionDim(const Words& words, unsigned& i, int& result)
{
    // Both numbers must be there before either global is written, so an incomplete option changes
    // neither.
    if (Following(words, i) < 2) {
        ShowError("Option -dim: Insufficient arguments.");
        result = PARSE_USAGE;
        return false;
    }
    g_wRenderWidth = static_cast<std::uint16_t>(TQAtol(words[i + 1].c_str()));
    g_wRenderHeight = static_cast<std::uint16_t>(TQAtol(words[i + 2].c_str()));
    i += 2;
    return true;
}

bool CPallomir::OptionRatio(const Words& words, unsigned& i, int& result)
{
    if (Following(words, i) < 1) {
        ShowError("Option -ratio: Insufficient arguments.");
        result = PARSE_USAGE;
        return false;
    }
    const std::string& word = words[++i].Str();
    const std::size_t colon = word.find(':');
    std::int32_t w = 0;
    std::int32_t h = 0;
    // Needs text before the colon. A colon at the very end is no problem for substr, which accepts
    // a start equal to the length and returns an empty string.
    if (colon != std::string::npos && colon > 0) {
        w = TQAtol(word.substr(0, colon).c_str());
        h = TQAtol(word.substr(colon + 1).c_str());
    }
    // A ratio without a positive width and height would make every projection degenerate.
    if (w <= 0 || h <= 0) {
        ShowError("Option -ratio: argument such as 16:9 expected.");
        // A malformed ratio keeps the previous one and parsing continues; only a missing argument
        // ends it.
        return true;
    }
    // Divided as floating point, since whole numbers would make 16:9 come out as 1 instead of
    // about 1.78.
    m_fAspectRatio = static_cast<float>(static_cast<double>(w) / static_cast<double>(h));
    return true;
}

void CPallomir::OptionMultiSampling(const Words& words, unsigned& i)
{
    if (Following(words, i) < 1) return;
    const std::int32_t samples = TQAtol(words[++i].c_str());
    // Zero is accepted. A negative count leaves the setting as it was, and a missing argument is
    // ignored without a message.
    if (samples >= 0)
        m_iMultiSampling = samples;
    else
        ShowError("Option -multisampling: expected a positive integer as argument.");
}

void CPallomir::OptionDebug()
{
    m_bDebug = true;
    Tolvark::IO::CTQLog& log = Tolvark::IO::CTQLog::Instance();
    // Enabled before the first debug line so that the system information reaches the file.
    // Anything an earlier -i logged was written before this point.
    log.EnableDebugFile();
    log.Debug("[Pallomir] Debug mode enabled!\r\n");
    log.Debug(TQFormatSystemInfo(TQGetSystemInfo()));
}
