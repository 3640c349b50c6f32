#include "platform/fx/EffectSource.h"

#include "platform/fx/EffectTokenizer.h"
#include "platform/fx/TextCase.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace pallomir::fx {
namespace {

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

class Parser {
public:
    Parser(const std::string& source, EffectSource& out) : m_source(source), m_out(out) {}

    bool Run(std::string& error)
    {
        if (!TokeniseEffect(m_source, m_tokens, error)) return false;
        m_out = EffectSource();
        m_out.hlsl = m_source;
        while (!AtEnd()) {
            if (!TopLevel()) {
                error = m_error;
                return false;
            }
        }
        return true;
    }

private:
    // ---- tokens
    bool AtEnd() const { return m_i >= m_tokens.size(); }
    const EffectToken& Current() const { return m_tokens[m_i]; }
    bool CurrentIs(const char* punctuation) const { return !AtEnd() && Current().Is(punctuation); }
    bool CurrentIsWord(const char* lowerCaseWord) const
    {
        return !AtEnd() && Current().kind == EffectToken::Kind::Identifier &&
               ToLowerAscii(Current().text) == lowerCaseWord;
    }

    bool Fail(const std::string& what)
    {
        const unsigned line = AtEnd() ? (m_tokens.empty() ? 1 : m_tokens.back().line) : Current().line;
        m_error = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    bool Expect(const char* punctuation)
    {
        if (!CurrentIs(punctuation))
            return Fail(std::string("expected '") + punctuation + "'" +
                        (AtEnd() ? " at the end of the file" : " before '" + Current().text + "'"));
        ++m_i;
        return true;
    }

    bool Identifier(std::string& text, const char* what)
    {
        if (AtEnd() || Current().kind != EffectToken::Kind::Identifier)
            return Fail(std::string("expected ") + what);
        text = Current().text;
        ++m_i;
        return true;
    }

    // From an opening token to after its partner; false when the file ends first.
    bool SkipBalanced()
    {
        static const std::map<std::string, std::string> partners = {
            {"(", ")"}, {"[", "]"}, {"{", "}"}, {"<", ">"}};
        const std::string open = Current().text;
        const std::string close = partners.at(open);
        int depth = 0;
        for (; !AtEnd(); ++m_i) {
            if (Current().Is(open.c_str())) ++depth;
            if (Current().Is(close.c_str()) && --depth == 0) {
                ++m_i;
                return true;
            }
        }
        return Fail("'" + open + "' is not closed");
    }

    // The source text from token `first` up to (not including) token `last`.
    std::string Text(size_t first, size_t last) const
    {
        if (first >= last) return {};
        return m_source.substr(m_tokens[first].begin, m_tokens[last - 1].end - m_tokens[first].begin);
    }

    // Reads a value up to the ';' (or `terminator`) at depth 0, leaving Current() on it.
    bool ValueUntil(const char* terminator, std::string& text)
    {
        const size_t first = m_i;
        while (!AtEnd() && !CurrentIs(terminator) && !CurrentIs(";") && !CurrentIs("}")) {
            if (CurrentIs("(") || CurrentIs("{") || CurrentIs("[")) {
                if (!SkipBalanced()) return false;
            } else {
                ++m_i;
            }
        }
        if (AtEnd()) return Fail(std::string("expected '") + terminator + "' at the end of the file");
        text = Text(first, m_i);
        return true;
    }

    void Blank(size_t begin, size_t end)
    {
        for (size_t k = begin; k < end && k < m_out.hlsl.size(); ++k)
            if (m_out.hlsl[k] != '\n') m_out.hlsl[k] = ' ';
    }

    void BlankTokens(size_t first, size_t last)
    {
        if (first < last) Blank(m_tokens[first].begin, m_tokens[last - 1].end);
    }

    // ---- top level
    bool TopLevel()
    {
        if (CurrentIs(";")) {
            ++m_i;
            return true;
        }
        if (Current().kind == EffectToken::Kind::Identifier &&
            StartsWith(ToLowerAscii(Current().text), "technique"))
            return Technique();
        if (Current().text == "struct") return Struct();
        if (Current().text == "typedef") {
            std::string ignored;
            return ValueUntil(";", ignored) && Expect(";");
        }
        return IsFunction() ? Function() : Declaration();
    }

    // A '(' at depth 0 before any of ':', '=', ';', '<', '[' or '{' starts a parameter list.
    bool IsFunction() const
    {
        for (size_t k = m_i; k < m_tokens.size(); ++k) {
            const EffectToken& t = m_tokens[k];
            if (t.Is("(")) return true;
            if (t.Is(":") || t.Is("=") || t.Is(";") || t.Is("<") || t.Is("[") || t.Is("{")) return false;
        }
        return false;
    }

    bool Function()
    {
        while (!AtEnd() && !CurrentIs("("))
            ++m_i;
        if (!SkipBalanced()) return false;
        while (!AtEnd() && !CurrentIs("{") && !CurrentIs(";"))
            ++m_i;
        if (AtEnd()) return Fail("expected the body of a function");
        if (CurrentIs(";")) {
            ++m_i; // a declaration without body
            return true;
        }
        return SkipBalanced();
    }

    bool Struct()
    {
        while (!AtEnd() && !CurrentIs("{"))
            ++m_i;
        if (AtEnd()) return Fail("expected the body of a structure");
        if (!SkipBalanced()) return false;
        std::string ignored;
        return ValueUntil(";", ignored) && Expect(";");
    }

    // ---- declarations
    struct Modifiers {
        bool isStatic = false, isConst = false, shared = false, rowMajor = false;
    };

    bool Declaration()
    {
        const size_t first = m_i;
        Modifiers modifiers;
        ReadModifiers(modifiers);
        if (AtEnd() || Current().kind != EffectToken::Kind::Identifier) return Fail("expected a declaration");
        const size_t typeFirst = m_i++;
        if (CurrentIs("<") && !SkipBalanced()) return false;
        const std::string type = Text(typeFirst, m_i);
        const std::string lowerType = ToLowerAscii(type);
        const bool texture = StartsWith(lowerType, "texture");
        const bool shaderVariable = lowerType == "vertexshader" || lowerType == "pixelshader";
        for (;;) {
            EffectParameter parameter;
            parameter.type = type;
            parameter.rowMajor = modifiers.rowMajor;
            parameter.isConst = modifiers.isConst;
            parameter.shared = modifiers.shared;
            if (!Declarator(parameter, shaderVariable)) return false;
            if (!modifiers.isStatic && !shaderVariable) m_out.parameters.push_back(std::move(parameter));
            if (!CurrentIs(",")) break;
            ++m_i;
        }
        if (!Expect(";")) return false;
        if (texture || shaderVariable) BlankTokens(first, m_i);
        return true;
    }

    void ReadModifiers(Modifiers& modifiers)
    {
        static const char* const kIgnored[] = {"uniform", "extern", "volatile", "column_major"};
        while (!AtEnd() && Current().kind == EffectToken::Kind::Identifier) {
            const std::string& word = Current().text;
            if (word == "static")
                modifiers.isStatic = true;
            else if (word == "const")
                modifiers.isConst = true;
            else if (word == "row_major")
                modifiers.rowMajor = true;
            else if (word == "shared") {
                modifiers.shared = true;
                Blank(Current().begin, Current().end); // the shader compiler does not know it
            } else if (std::find(std::begin(kIgnored), std::end(kIgnored), word) == std::end(kIgnored))
                return;
            ++m_i;
        }
    }

    bool Declarator(EffectParameter& parameter, bool shaderVariable)
    {
        if (!Identifier(parameter.name, "a name")) return false;
        if (CurrentIs("[")) {
            const size_t open = m_i;
            if (!SkipBalanced()) return false;
            parameter.arraySize = Text(open + 1, m_i - 1);
        }
        while (CurrentIs(":")) {
            ++m_i;
            if (CurrentIsWord("register") || CurrentIsWord("packoffset")) {
                ++m_i;
                if (!CurrentIs("(")) return Fail("expected '(' after register");
                if (!SkipBalanced()) return false;
            } else if (!Identifier(parameter.semantic, "a semantic")) {
                return false;
            }
        }
        if (CurrentIs("<") && !Annotations(parameter.annotations)) return false;
        if (!CurrentIs("=")) return true;
        const size_t equals = m_i++;
        if (CurrentIsWord("sampler_state")) {
            ++m_i;
            if (!States(parameter.samplerStates, nullptr)) return false;
            BlankTokens(equals, m_i);
            return true;
        }
        if (shaderVariable) {
            EffectShaderCompile compile;
            if (!ShaderValue(compile)) return false;
            m_shaderVariables[parameter.name] = compile;
            return true;
        }
        return ValueUntil(",", parameter.initializer);
    }

    bool Annotations(std::vector<EffectAnnotation>& annotations)
    {
        ++m_i; // '<'
        while (!CurrentIs(">")) {
            EffectAnnotation annotation;
            if (!Identifier(annotation.type, "an annotation type") ||
                !Identifier(annotation.name, "an annotation name") || !Expect("="))
                return false;
            const size_t first = m_i;
            if (!ValueUntil(";", annotation.value) || !Expect(";")) return false;
            if (m_i - first == 2 && m_tokens[first].kind == EffectToken::Kind::String)
                annotation.value = m_tokens[first].text;
            annotations.push_back(std::move(annotation));
            if (AtEnd()) return Fail("annotations are not closed");
        }
        ++m_i; // '>'
        return true;
    }

    // ---- states, passes and techniques
    // `{ Name[index] = value; ... }`; with a pass, the two shader assignments go to it.
    bool States(std::vector<EffectState>& states, EffectPass* pass)
    {
        if (!Expect("{")) return false;
        while (!CurrentIs("}")) {
            if (AtEnd()) return Fail("expected '}'");
            EffectState state;
            if (!Identifier(state.name, "a state name")) return false;
            if (CurrentIs("[")) {
                ++m_i;
                if (AtEnd() || Current().kind != EffectToken::Kind::Number)
                    return Fail("expected a state index");
                state.index = std::atoi(Current().text.c_str());
                ++m_i;
                if (!Expect("]")) return false;
            }
            if (!Expect("=")) return false;
            const std::string lower = ToLowerAscii(state.name);
            if (pass && (lower == "vertexshader" || lower == "pixelshader")) {
                if (!ShaderValue(lower == "vertexshader" ? pass->vertexShader : pass->pixelShader))
                    return false;
            } else {
                if (!ValueUntil(";", state.value)) return false;
                if (state.value.empty()) return Fail("expected a value for " + state.name);
                state.value = Unwrapped(state.value);
                states.push_back(std::move(state));
            }
            if (!Expect(";")) return false;
        }
        ++m_i; // '}'
        return true;
    }

    // `<name>` and `(name)` refer to a parameter by name.
    static std::string Unwrapped(const std::string& value)
    {
        if (value.size() >= 2 && ((value.front() == '<' && value.back() == '>') ||
                                  (value.front() == '(' && value.back() == ')'))) {
            std::string inner = value.substr(1, value.size() - 2);
            const size_t b = inner.find_first_not_of(" \t\r\n");
            const size_t e = inner.find_last_not_of(" \t\r\n");
            return b == std::string::npos ? std::string() : inner.substr(b, e - b + 1);
        }
        return value;
    }

    // `compile profile entry(arguments)`, NULL, or a shader variable by name.
    bool ShaderValue(EffectShaderCompile& compile)
    {
        if (CurrentIsWord("compile")) {
            ++m_i;
            if (!Identifier(compile.profile, "a shader profile") ||
                !Identifier(compile.entryPoint, "a function name"))
                return false;
            if (!CurrentIs("(")) return Fail("expected '(' after " + compile.entryPoint);
            const size_t open = m_i;
            if (!SkipBalanced()) return false;
            compile.arguments = Text(open + 1, m_i - 1);
            return true;
        }
        if (CurrentIsWord("null")) {
            ++m_i;
            compile = EffectShaderCompile();
            return true;
        }
        if (CurrentIsWord("asm")) return Fail("shaders in assembly are not supported");
        std::string value;
        if (!ValueUntil(";", value)) return false;
        const auto found = m_shaderVariables.find(Unwrapped(value));
        if (found == m_shaderVariables.end()) return Fail("unknown shader '" + Unwrapped(value) + "'");
        compile = found->second;
        return true;
    }

    bool Technique()
    {
        const size_t first = m_i++;
        EffectTechnique technique;
        technique.line = m_tokens[first].line;
        if (!AtEnd() && Current().kind == EffectToken::Kind::Identifier)
            technique.name = Current().text, ++m_i;
        if (CurrentIs("<") && !Annotations(technique.annotations)) return false;
        if (!Expect("{")) return false;
        while (!CurrentIs("}")) {
            if (!CurrentIsWord("pass")) return Fail("expected 'pass'");
            if (!Pass(technique)) return false;
        }
        ++m_i; // '}'
        if (CurrentIs(";")) ++m_i;
        BlankTokens(first, m_i);
        m_out.techniques.push_back(std::move(technique));
        return true;
    }

    bool Pass(EffectTechnique& technique)
    {
        EffectPass pass;
        pass.line = Current().line;
        ++m_i;
        if (!AtEnd() && Current().kind == EffectToken::Kind::Identifier) pass.name = Current().text, ++m_i;
        if (CurrentIs("<") && !Annotations(pass.annotations)) return false;
        if (!States(pass.states, &pass)) return false;
        if (CurrentIs(";")) ++m_i;
        technique.passes.push_back(std::move(pass));
        return true;
    }

    const std::string& m_source;
    EffectSource& m_out;
    std::vector<EffectToken> m_tokens;
    size_t m_i = 0;
    std::string m_error;
    std::map<std::string, EffectShaderCompile> m_shaderVariables;
};

} // namespace

bool EffectParameter::IsTexture() const
{
    return StartsWith(ToLowerAscii(type), "texture");
}

bool EffectParameter::IsSampler() const
{
    return StartsWith(ToLowerAscii(type), "sampler");
}

bool ParseEffectSource(const std::string& source, EffectSource& effect, std::string& error)
{
    return Parser(source, effect).Run(error);
}

} // namespace pallomir::fx
