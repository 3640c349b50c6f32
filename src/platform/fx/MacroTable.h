#pragma once
// The macros of an effect file and their expansion the way the C preprocessor does it:
// object-like and function-like macros, `#` and `##`, variadic arguments, and hide sets so
// that a macro never expands inside its own expansion (`#define f(x) f(x + 1)` stops).
#include "platform/fx/PreprocessorTokens.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pallomir::fx {

class MacroTable {
public:
    // Supplies the tokens of the next line when a macro's arguments continue there; false
    // when there is none.
    using MoreTokens = std::function<bool(std::deque<PpToken>& tokens)>;

    // `tokens` is what follows `#define`. False with a reason when it defines nothing.
    bool Define(const std::vector<PpToken>& tokens, std::string& error);
    void Undefine(const std::string& name) { m_macros.erase(name); }
    bool IsDefined(const std::string& name) const;
    bool AnyMacroIn(const std::vector<PpToken>& tokens) const;
    // What __LINE__ and __FILE__ stand for.
    void SetPlace(unsigned line, const std::string& file);

    // Expands every macro in `tokens` into `out`. False with a reason when a macro's
    // arguments are not closed, their number is wrong or the expansion grows beyond reason.
    bool Expand(std::deque<PpToken> tokens, std::vector<PpToken>& out, const MoreTokens& more,
                std::string& error);

private:
    struct Macro {
        std::string name;
        int id = 0;
        bool function = false;
        bool variadic = false;
        std::vector<std::string> parameters;
        std::vector<PpToken> body;
    };
    using Arguments = std::vector<std::vector<PpToken>>;

    bool Builtin(const PpToken& token, std::vector<PpToken>& out) const;
    bool ReadArguments(std::deque<PpToken>& in, const MoreTokens& more, const Macro& macro,
                       Arguments& arguments, PpToken& close, std::string& error) const;
    bool Substitute(const Macro& macro, const Arguments& arguments, const std::vector<int>& hidden,
                    std::vector<PpToken>& out, std::string& error);
    int Parameter(const Macro& macro, const PpToken& token) const;
    std::vector<PpToken> Argument(const Macro& macro, const Arguments& arguments, int index) const;
    int Id(const std::string& name);

    std::map<std::string, Macro> m_macros;
    std::map<std::string, int> m_ids;
    unsigned m_line = 1;
    std::string m_file;
    size_t m_produced = 0;
    int m_depth = 0;
};

} // namespace pallomir::fx
