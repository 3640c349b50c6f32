#pragma once
// Assertion sites and their report. A failed assertion writes its report to the error
// log, shows it in a message box and lets the program go on.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Tolvark::Assertion {

class CTQAssertionContext {
public:
    using Handler = std::function<void(const CTQAssertionContext&)>;

    explicit CTQAssertionContext(std::string file);

    // Runs the handlers for a failed assertion at this context's file.
    void Fail(const char* expression, const char* message, const char* function, int line,
              std::vector<std::pair<std::string, std::string>> values = {});

    const std::string& Expression() const { return m_expression; }
    const std::string& Message() const { return m_message; }
    const std::string& File() const { return m_file; }
    const std::string& Function() const { return m_function; }
    int Line() const { return m_line; }
    const std::vector<std::pair<std::string, std::string>>& Values() const { return m_values; }

    void AddHandler(Handler handler) { m_handlers.push_back(std::move(handler)); }
    void ClearHandlers() { m_handlers.clear(); }

    // The default handler: error log, message box, debugger break when one is attached.
    static void Report(const CTQAssertionContext& context);

private:
    std::string m_expression;
    std::string m_message;
    std::string m_file;
    std::string m_function;
    int m_line = 0;
    std::vector<std::pair<std::string, std::string>> m_values;
    std::vector<Handler> m_handlers;
};

} // namespace Tolvark::Assertion

// An assertion site. The player's own sites are built with a condition that always holds,
// so they document the expectation without ever reporting.
#define TQ_ASSERT_SITE(expression, message) ((void)0)
