/*
 * Records a failed assertion and passes it on. Fail stores the details in the context, then calls
 * the handlers in the order they were added, each reading them through the const accessors. Report
 * is the handler installed at construction. The context holds one failure at a time, the next one
 * overwriting it.
 */
#include "Assertion/CTQAssertionContext.h"

#include "Data/CTQString.h"
#include "GUI/CTQMessageBox.h"
#include "IO/CTQLog.h"

#include <csignal>
#include <fstream>
#include <string>

namespace Tolvark::Assertion {

namespace {
bool DebuggerAttached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The prefix is ten characters long, so substr(10) leaves the tab and the number; stoi skips
    // the tab. Zero means that no process is tracing this one.
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
    return false;
}
} // namespace

CTQAssertionContext::CTQAssertionContext(std::string file) : m_file(std::move(file))
{
    m_handlers.emplace_back(&CTQAssertionContext::Report);
}

void CTQAssertionContext::Fail(const char* expression, const char* message, const char* function, int line,
                               std::vector<std::pair<std::string, std::string>> values)
{
    // A std::string can't be built from a null pointer, so null texts become empty ones.
    m_expression = expression ? expression : "";
    m_message = message ? message : "";
    m_function = function ? function : "";
    m_line = line;
    m_values = std::move(values);
    for (const auto& handler : m_handlers)
        handler(*this);
}

void CTQAssertionContext::Report(const CTQAssertionContext& c)
{
    std::string text =
        "Assertion failed in " + c.File() + ":" + std::to_string(c.Line()) + "(" + c.Function() + ")\r\n";
    text += "Expression: '" + c.Expression() + "'\r\n";
    if (!c.Message().empty()) text += "Message: '" + c.Message() + "'\r\n";
    if (!c.Values().empty()) {
        text += "Values:\r\n";
        for (const auto& [name, value] : c.Values())
            text += "\t" + name + " = '" + value + "'\r\n";
    }
    IO::CTQLog::Instance().Error(text);

    std::string headline = "Assertion failed";
    if (!c.Message().empty()) headline += ": '" + c.Message() + "'";
    const Data::CTQString body =
        Data::CTQString::Format("Expression: '%s'%s File: '%s'%s Line: '%d'%s Function: '%s'", c.Expression(),
                                "\r\n", c.File(), "\r\n", c.Line(), "\r\n", c.Function());
    GUI::CTQMessageBox().Show("Marrick", body.c_str(), headline.c_str(), 2);
    // Comes last so that the log and the message box are done before the debugger stops. With none
    // attached, SIGTRAP would by default end the process.
    if (DebuggerAttached()) std::raise(SIGTRAP);
}

} // namespace Tolvark::Assertion
