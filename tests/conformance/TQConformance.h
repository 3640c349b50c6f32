#pragma once
// Protocol exchanges written as cases: the tokens sent and the exact replies expected,
// then what the argument stack must hold. The same case files drive the listener directly
// and the player over TCP.
//
// Case file lines:
//   === name          starts a case
//   setup plugins     the example plug-in is in the plug-in directory and loaded first
//                     (that listing is checked by its own cases, not here)
//   plugins present   the example plug-in is in the plug-in directory, nothing is loaded
//   noprobe           the case ends the listener: the stack is not examined afterwards
//   data NAME         tests/data/NAME is copied into the working folder first
//   > T text          a token of type T sent
//   < T text          a token of type T expected back (its size is computed)
//   stack a | b | c   the argument stack after the case, bottom first (default: empty)
// In texts, the four characters \r\n stand for CR LF.
#include <string>
#include <vector>

namespace pallomir::test {

struct ConformanceToken {
    int type = 0;
    std::string text;
};

struct ConformanceCase {
    std::string name;
    std::string file;
    int line = 0;
    bool plugins = false;
    bool pluginPresent = false;
    bool probe = true;
    std::vector<std::string> dataFiles;
    std::vector<ConformanceToken> sent;
    std::vector<ConformanceToken> expected;
    std::vector<std::string> stack;
};

std::vector<ConformanceCase> LoadConformanceCases(const std::string& path);
// Copies the case's data files into the working folder (by their file names).
void PrepareDataFiles(const ConformanceCase& c);
// Every case file of the suite, in name order.
std::vector<std::string> ConformanceCaseFiles();

// "size;type;text;" with the size counted independently of the player's own code.
std::string EncodeToken(const ConformanceToken& token);
// The bytes to send: the set-up tokens, the case, then the stack probe.
std::string CaseInput(const ConformanceCase& c);
// The replies expected for the case and the probe (the set-up reply is not included).
std::string CaseExpected(const ConformanceCase& c);
// Removes the reply to the set-up tokens from the front of what arrived.
std::string WithoutSetupReply(const ConformanceCase& c, const std::string& replies);

// Installs the example plug-in into ./Plugins (or leaves the directory empty).
void PreparePluginDirectory(bool withPlugin);

} // namespace pallomir::test
