/*
 * Reads a preprocessed effect in one forward pass over its tokens and makes the shader compiler's
 * HLSL by overwriting parts of a copy of the text. The text is tokenised first; then top-level
 * constructs are told apart by their leading word or a look ahead, and the reading methods move
 * one shared cursor past what they take. Shader variables are stored when declared and looked up
 * by passes, so a declaration has to precede the technique that names it. A failure returns false
 * through the callers and ends the parse, except inside a technique, which can be set aside with
 * its reason.
 */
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
    // With a start position of 0, rfind can match only at the very beginning, so the rest of the
    // text is not searched.
    return text.rfind(prefix, 0) == 0;
}

// Expects a type already in lower case and compares it whole: plain `sampler` does not match
// `samplerstate` and goes the way of an ordinary declaration.
bool IsD3D10Object(const std::string& lowerType)
{
    static const char* const kObjects[] = {"blendstate",   "depthstencilstate",      "rasterizerstate",
                                           "samplerstate", "samplercomparisonstate", "geometryshader",
                                           "hullshader",   "domainshader",           "computeshader"};
    return std::find(std::begin(kObjects), std::end(kObjects), lowerType) != std::end(kObjects);
}

// Texture types the shader compiler knows (the Direct3D 10 ones, letter case as written);
// the Direct3D 9 `texture` declarations are taken out of its source.
bool CompilerKnowsTexture(const std::string& type)
{
    static const char* const kKnown[] = {"Texture1D",        "Texture1DArray", "Texture2D",
                                         "Texture2DArray",   "Texture3D",      "TextureCube",
                                         "TextureCubeArray", "Texture2DMS",    "Texture2DMSArray"};
    // Template arguments are cut off first, so `Texture2D<float4>` is looked up as `Texture2D`.
    // Without a '<' find gives npos and the whole type is kept.
    const std::string base = type.substr(0, type.find('<'));
    return std::find(std::begin(kKnown), std::end(kKnown), base) != std::end(kKnown);
}

class Parser {
public:
    // Source, result and map are held by reference or pointer and must outlive the parser. The
    // source must not be the result's own `hlsl`, since Run resets the result before it copies the
    // text.
    Parser(const std::string& source, EffectSource& out, const EffectSourceMap* map)
        : m_source(source), m_out(out), m_map(map)
    {
    }

    bool Run(std::string& error)
    {
        if (!TokeniseEffect(m_source, m_tokens, error)) {
            // "line N: ..." of the text becomes the place in the author's file.
            const size_t colon = error.find(':');
            if (m_map && error.rfind("line ", 0) == 0 && colon != std::string::npos)
                error = m_map->Where(static_cast<unsigned>(std::strtoul(error.c_str() + 5, nullptr, 10))) +
                        error.substr(colon);
            return false;
        }
        // The result is reset only once tokenising has succeeded. A later failure leaves it partly
        // filled, so callers should use it only when Run returns true.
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
    // Must not be called at the end of the tokens. CurrentIs and CurrentIsWord make that check
    // themselves and answer false there, so a loop that waits for a closing token needs its own
    // way out at the end.
    const EffectToken& Current() const { return m_tokens[m_i]; }
    bool CurrentIs(const char* punctuation) const { return !AtEnd() && Current().Is(punctuation); }
    bool CurrentIsWord(const char* lowerCaseWord) const
    {
        return !AtEnd() && Current().kind == EffectToken::Kind::Identifier &&
               ToLowerAscii(Current().text) == lowerCaseWord;
    }

    // Records the failure in two forms, with its place for the caller's message and bare with a
    // line number for a technique's own record. It returns false so that callers can write `return
    // Fail(...)`.
    bool Fail(const std::string& what)
    {
        const unsigned line = AtEnd() ? (m_tokens.empty() ? 1 : m_tokens.back().line) : Current().line;
        m_errorLine = line;
        m_errorText = what;
        m_error = (m_map ? m_map->Where(line) : "line " + std::to_string(line)) + ": " + what;
        return false;
    }

    bool Expect(const char* punctuation)
    {
        // A mismatch leaves the cursor where it was, so the message names the token that stood in
        // the way.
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
        // The current token must be one of the four openers, as `at` throws for anything else.
        // Only this one kind of bracket is counted; the others inside are passed as plain tokens.
        const std::string close = partners.at(open);
        int depth = 0;
        for (; !AtEnd(); ++m_i) {
            if (Current().Is(open.c_str())) ++depth;
            // The depth drops only on a closing token, because && tests that first. For `((a))` it
            // runs 1, 2, 1, 0, and the cursor ends after the last ')'.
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
        // Covers empty brackets: for `()` with the '(' at token 5 the cursor ends at 7, and
        // Text(6, 6) gives an empty string. It also keeps `last - 1` from wrapping at 0.
        if (first >= last) return {};
        return m_source.substr(m_tokens[first].begin, m_tokens[last - 1].end - m_tokens[first].begin);
    }

    // Reads a value up to the ';' (or `terminator`) at depth 0, leaving Current() on it.
    bool ValueUntil(const char* terminator, std::string& text)
    {
        const size_t first = m_i;
        // Bracketed groups are skipped whole, so in `a = f(1, 2), b` the first comma does not end
        // the value. ';' and '}' stop the reading whatever the terminator is; the caller's next
        // Expect then reports a missing ';'. '<' is not treated as a bracket here.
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
        // Newlines stay and the length does not change, so token offsets into the source remain
        // valid in the copy however many parts have been blanked.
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
        const std::string word =
            Current().kind == EffectToken::Kind::Identifier ? ToLowerAscii(Current().text) : "";
        // These words match in any letter case, while `struct` and `typedef` below must be written
        // in lower case.
        if (word == "technique10" || word == "technique11" || word == "fxgroup") return SkipBlock(true);
        if (word == "technique") return Technique();
        // The block stays in the HLSL for the compiler, but its members are not recorded as
        // parameters.
        if (word == "cbuffer" || word == "tbuffer") return SkipBlock(false);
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
        // Only looks ahead and leaves the cursor alone. In `float4 c : register(c0);` the ':'
        // comes before the '(', so it is a declaration; `float4 main(float2 uv : TEXCOORD0)` meets
        // the '(' first.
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
        // Passes over a return semantic such as `: COLOR0` between the parameter list and the
        // body.
        while (!AtEnd() && !CurrentIs("{") && !CurrentIs(";"))
            ++m_i;
        if (AtEnd()) return Fail("expected the body of a function");
        if (CurrentIs(";")) {
            ++m_i; // a declaration without body
            return true;
        }
        return SkipBalanced();
    }

    // A declaration with a body that is not read: `technique10 T { ... }`, `cbuffer B { ... };`.
    // `blank`: the shader compiler must not see it either.
    bool SkipBlock(bool blank)
    {
        const size_t first = m_i;
        while (!AtEnd() && !CurrentIs("{"))
            ++m_i;
        if (AtEnd()) return Fail("expected '{'");
        if (!SkipBalanced()) return false;
        // The optional ';' is taken before blanking so that it disappears together with the block.
        if (CurrentIs(";")) ++m_i;
        if (blank) BlankTokens(first, m_i);
        return true;
    }

    bool Struct()
    {
        while (!AtEnd() && !CurrentIs("{"))
            ++m_i;
        if (AtEnd()) return Fail("expected the body of a structure");
        if (!SkipBalanced()) return false;
        std::string ignored;
        // Takes variables declared right after the body, as in `struct S { ... } s;`, up to the
        // ';'. They are not recorded as parameters.
        return ValueUntil(";", ignored) && Expect(";");
    }

    // ---- declarations
    struct Modifiers {
        bool isStatic = false, isConst = false, shared = false, rowMajor = false;
    };

    bool Declaration()
    {
        // Marks the start before the modifiers, so that blanking the declaration removes words
        // such as `uniform` too.
        const size_t first = m_i;
        Modifiers modifiers;
        ReadModifiers(modifiers);
        if (AtEnd() || Current().kind != EffectToken::Kind::Identifier) return Fail("expected a declaration");
        const size_t typeFirst = m_i++;
        // A '<' directly after the type holds template arguments, as in `matrix<float,4,4>`, and
        // becomes part of the type. Annotations come after the name and are read by Declarator.
        if (CurrentIs("<") && !SkipBalanced()) return false;
        const std::string type = Text(typeFirst, m_i);
        const std::string lowerType = ToLowerAscii(type);
        if (IsD3D10Object(lowerType)) return D3D10Object(first, lowerType);
        const bool texture = StartsWith(lowerType, "texture");
        const bool shaderVariable = lowerType == "vertexshader" || lowerType == "pixelshader";
        // One turn for each name in `float a, b = 2;`. All of them share the type and modifiers,
        // while array size, semantic, annotations and initialiser belong to the single name.
        for (;;) {
            EffectParameter parameter;
            parameter.type = type;
            parameter.rowMajor = modifiers.rowMajor;
            parameter.isConst = modifiers.isConst;
            parameter.shared = modifiers.shared;
            if (!Declarator(parameter, shaderVariable)) return false;
            // Static globals are read to move past them but not recorded. Shader variables have
            // already been stored by Declarator, in the table that passes look into.
            if (!modifiers.isStatic && !shaderVariable) m_out.parameters.push_back(std::move(parameter));
            if (!CurrentIs(",")) break;
            ++m_i;
        }
        if (!Expect(";")) return false;
        // Runs after the ';' has been taken, so the whole statement goes at once. `texture T;` is
        // blanked, while `Texture2D T;` stays for the compiler.
        if ((texture && !CompilerKnowsTexture(type)) || shaderVariable) BlankTokens(first, m_i);
        return true;
    }

    // `BlendState B { ... };` and the like serve Direct3D 10 techniques only. The compiler
    // knows sampler objects (their bodies go); it does not know the others.
    bool D3D10Object(size_t first, const std::string& lowerType)
    {
        const bool sampler = StartsWith(lowerType, "sampler");
        while (!AtEnd() && !CurrentIs(";") && !CurrentIs("{"))
            ++m_i;
        if (AtEnd()) return Fail("expected ';'");
        if (CurrentIs("{")) {
            const size_t open = m_i;
            if (!SkipBalanced()) return false;
            // Only the braces and what they hold go: `SamplerState s { ... };` is left as
            // `SamplerState s ;` with wider spacing, still a valid declaration.
            if (sampler) BlankTokens(open, m_i);
        }
        while (!AtEnd() && !CurrentIs(";"))
            ++m_i;
        if (!Expect(";")) return false;
        if (!sampler) BlankTokens(first, m_i);
        return true;
    }

    void ReadModifiers(Modifiers& modifiers)
    {
        // These words are accepted and leave no trace in the parameter. The first identifier that
        // is no modifier ends the loop and is left as the type.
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

    // Reads one name with everything attached to it. On success the cursor stands behind that,
    // where Declaration looks for ',' or ';'.
    bool Declarator(EffectParameter& parameter, bool shaderVariable)
    {
        if (!AtEnd()) parameter.line = Current().line;
        if (!Identifier(parameter.name, "a name")) return false;
        if (CurrentIs("[")) {
            const size_t open = m_i;
            if (!SkipBalanced()) return false;
            // The cursor is already behind the ']', so the text runs from the token after '[' to
            // the one before ']'.
            parameter.arraySize = Text(open + 1, m_i - 1);
        }
        // Loops because a semantic and a register may both be given, as in `: COLOR :
        // register(c0)`. The register itself is skipped and not recorded; of several semantics the
        // last one stays.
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
        if (CurrentIs("{") && parameter.IsSampler()) {
            // `sampler S : register(s1) { ... }`, the states without `= sampler_state`.
            const size_t open = m_i;
            if (!States(parameter.samplerStates, nullptr)) return false;
            // Starts at the '{', so the name and its register binding remain for the compiler.
            BlankTokens(open, m_i);
            return true;
        }
        if (!CurrentIs("=")) return true;
        // The position of '=' is kept because blanking has to start there: `sampler S =
        // sampler_state { ... };` must leave `sampler S ;`, not a dangling '='.
        const size_t equals = m_i++;
        if (CurrentIsWord("sampler_state")) {
            ++m_i;
            if (!States(parameter.samplerStates, nullptr)) return false;
            BlankTokens(equals, m_i);
            return true;
        }
        if (shaderVariable) return ShaderVariable(parameter);
        return ValueUntil(",", parameter.initializer);
    }

    // `VertexShader vs = compile ...;` or an array `VertexShader vs[2] = { compile ..., NULL };`.
    bool ShaderVariable(const EffectParameter& parameter)
    {
        std::vector<EffectShaderCompile>& shaders = m_shaderVariables[parameter.name];
        // A second declaration of the same name replaces the earlier shaders instead of adding to
        // them.
        shaders.clear();
        const bool list = CurrentIs("{");
        if (list) ++m_i;
        do {
            // Lets a list be empty or end with a comma, as in `{ compile ..., }`.
            if (list && CurrentIs("}")) break;
            EffectShaderCompile compile;
            if (!ShaderValue(compile)) return false;
            shaders.push_back(compile);
        } while (list && CurrentIs(",") && ++m_i);
        return !list || Expect("}");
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
            // After `"Diffuse";` exactly two tokens have been taken, the string and the ';'. Only
            // then does the token's text replace the source text, which would still carry the
            // quotes.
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
            // CurrentIs is false at the end of the tokens, so an unclosed block has to be caught
            // here.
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
                // A shader goes to its own field of the pass and not into `states`, so code that
                // walks the states does not meet it.
                if (!ShaderAssignment(lower == "vertexshader" ? pass->vertexShader : pass->pixelShader))
                    return false;
            } else {
                if (!ValueUntil(";", state.value)) return false;
                // ValueUntil accepts an empty value, as in `ZEnable = ;`, so it is refused here.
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
            // For `< Diffuse >` the inner text is " Diffuse " with b = 1 and e = 7, which gives 7
            // characters, "Diffuse". Brackets around blanks alone give an empty string.
            return b == std::string::npos ? std::string() : inner.substr(b, e - b + 1);
        }
        return value;
    }

    // A shader of a pass: a value, a shader variable by name, or an element of an array of
    // shaders by a number or by a parameter (`(vsArray[lightCount])`).
    bool ShaderAssignment(EffectShaderAssignment& assignment)
    {
        // Starts afresh, so when a pass assigns the same shader twice the later assignment holds.
        assignment = EffectShaderAssignment();
        const bool parenthesised = CurrentIs("(") || CurrentIs("<");
        const size_t first = m_i;
        if (parenthesised) ++m_i;
        // Anything but the name of a known shader variable is left to ShaderValue, which also
        // reports unknown names. The words compile, null and asm are tested first, so a variable
        // with such a name cannot hide them.
        if (AtEnd() || Current().kind != EffectToken::Kind::Identifier || CurrentIsWord("compile") ||
            CurrentIsWord("null") || CurrentIsWord("asm") || !m_shaderVariables.count(Current().text)) {
            // Goes back to the opening bracket, because ShaderValue reads the value from its start
            // and removes the brackets itself.
            m_i = first;
            EffectShaderCompile compile;
            if (!ShaderValue(compile)) return false;
            assignment.choices.push_back(compile);
            return true;
        }
        const std::string name = Current().text;
        const std::vector<EffectShaderCompile>& shaders = m_shaderVariables.at(name);
        ++m_i;
        std::string index;
        if (CurrentIs("[")) {
            const size_t open = m_i;
            if (!SkipBalanced()) return false;
            index = Text(open + 1, m_i - 1);
        }
        if (parenthesised && !CurrentIs(")") && !CurrentIs(">"))
            return Fail("expected ')' after shader " + name);
        if (parenthesised) ++m_i;
        return ChooseShader(name, shaders, index, assignment);
    }

    bool ChooseShader(const std::string& name, const std::vector<EffectShaderCompile>& shaders,
                      const std::string& index, EffectShaderAssignment& assignment)
    {
        if (index.empty()) {
            // Naming an array without an index takes its first shader. An empty list gives no
            // choices, the same as a shader that was not assigned.
            assignment.choices.assign(shaders.begin(), shaders.begin() + (shaders.empty() ? 0 : 1));
            return true;
        }
        std::vector<EffectToken> tokens;
        std::string error;
        // The index must be a single token, a number or a name, so `i + 1` is refused. The
        // tokeniser's own message is dropped in favour of one that names the array.
        if (!TokeniseEffect(index, tokens, error) || tokens.size() != 1 ||
            tokens[0].kind == EffectToken::Kind::Punctuation || tokens[0].kind == EffectToken::Kind::String)
            return Fail("the index of shader array " + name + " must be a number or a parameter");
        if (tokens[0].kind == EffectToken::Kind::Identifier) {
            // The parameter's value is not known while parsing, so all the shaders are handed on
            // together with its name.
            assignment.choices = shaders;
            assignment.index = tokens[0].text;
            return true;
        }
        // Base 0 also accepts hexadecimal such as `0x1`. With two shaders, 0 and 1 are valid and 2
        // fails.
        const unsigned long at = std::strtoul(tokens[0].text.c_str(), nullptr, 0);
        if (at >= shaders.size()) return Fail("shader array " + name + " has no element " + tokens[0].text);
        assignment.choices.push_back(shaders[at]);
        return true;
    }

    // `compile profile entry(arguments)`, NULL, `asm { }`, or a shader variable by name.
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
        if (CurrentIsWord("asm")) {
            ++m_i;
            if (!CurrentIs("{")) return Fail("expected '{' after asm");
            compile = EffectShaderCompile();
            // The profile is empty as it is for NULL, so this flag is what keeps IsNull from
            // answering true.
            compile.assembly = true;
            return SkipBalanced();
        }
        std::string value;
        if (!ValueUntil(",", value)) return false;
        const auto found = m_shaderVariables.find(Unwrapped(value));
        // A name used as a plain value must stand for exactly one shader. Arrays of several need
        // an index, which only ShaderAssignment reads.
        if (found == m_shaderVariables.end() || found->second.size() != 1)
            return Fail("unknown shader '" + Unwrapped(value) + "'");
        // The shader is copied, so a later declaration of the same name does not change this one.
        compile = found->second[0];
        return true;
    }

    // A technique that cannot be read is kept with its reason: the others may still serve.
    bool Technique()
    {
        const size_t first = m_i++;
        EffectTechnique technique;
        technique.line = m_tokens[first].line;
        if (!AtEnd() && Current().kind == EffectToken::Kind::Identifier)
            technique.name = Current().text, ++m_i;
        // Noted before the body is read, since the cursor may stop anywhere on failure. Recovery
        // is possible only if this position holds a '{', from which the whole body can be skipped.
        size_t open = m_i;
        while (open < m_tokens.size() && !m_tokens[open].Is("{") && !m_tokens[open].Is(";"))
            ++open;
        if (!TechniqueBody(technique)) {
            // Saved first because SkipBalanced may fail as well and overwrite these fields with a
            // less useful reason.
            const std::string reason = m_error;
            const std::string text = m_errorText;
            const unsigned line = m_errorLine;
            m_i = open;
            if (open >= m_tokens.size() || !m_tokens[open].Is("{") || !SkipBalanced()) {
                m_error = reason; // a technique without its end ends the file
                return false;
            }
            technique.error = text;
            technique.errorLine = line;
            // Passes read before the failure are dropped so that nobody takes half a technique for
            // a complete one; its name and annotations stay.
            technique.passes.clear();
        }
        if (CurrentIs(";")) ++m_i;
        // Done for failed techniques too, as the compiler must not see either kind.
        BlankTokens(first, m_i);
        m_out.techniques.push_back(std::move(technique));
        return true;
    }

    bool TechniqueBody(EffectTechnique& technique)
    {
        if (CurrentIs("<") && !Annotations(technique.annotations)) return false;
        if (!Expect("{")) return false;
        while (!CurrentIs("}")) {
            // Also catches the end of the file, where CurrentIsWord is false, so the loop cannot
            // run on.
            if (!CurrentIsWord("pass")) return Fail("expected 'pass'");
            if (!Pass(technique)) return false;
        }
        ++m_i; // '}'
        return true;
    }

    bool Pass(EffectTechnique& technique)
    {
        EffectPass pass;
        // TechniqueBody has checked that the current token is the word `pass`, so reading it needs
        // no check for the end.
        pass.line = Current().line;
        ++m_i;
        if (!AtEnd() && Current().kind == EffectToken::Kind::Identifier) pass.name = Current().text, ++m_i;
        if (CurrentIs("<") && !Annotations(pass.annotations)) return false;
        if (!States(pass.states, &pass)) return false;
        if (CurrentIs(";")) ++m_i;
        // Added only when read completely; a failure above leaves the technique without this pass.
        technique.passes.push_back(std::move(pass));
        return true;
    }

    const std::string& m_source;
    EffectSource& m_out;
    const EffectSourceMap* m_map;
    std::vector<EffectToken> m_tokens;
    // Index of the next token to read. Apart from Technique's recovery and the step back in
    // ShaderAssignment it only moves forward.
    size_t m_i = 0;
    std::string m_error; // where and what
    std::string m_errorText;
    // A line of the text being parsed, not translated through the map, unlike the place in
    // `m_error`.
    unsigned m_errorLine = 0;
    // Keyed by the name as written, so lookups depend on letter case. Single shaders are stored as
    // lists of one.
    std::map<std::string, std::vector<EffectShaderCompile>> m_shaderVariables;
};

} // namespace

bool EffectParameter::IsTexture() const
{
    // Tests the prefix in lower case, so `texture`, `Texture2D` and `textureCUBE` all count.
    return StartsWith(ToLowerAscii(type), "texture");
}

bool EffectParameter::IsSampler() const
{
    return StartsWith(ToLowerAscii(type), "sampler");
}

const EffectShaderCompile& EffectShaderAssignment::Single() const
{
    // Static, so that the reference returned for an unassigned shader stays valid after the call.
    // When `index` is set, front() is merely the first candidate and not the one the parameter
    // picks.
    static const EffectShaderCompile kNull;
    return choices.empty() ? kNull : choices.front();
}

bool ParseEffectSource(const std::string& source, EffectSource& effect, std::string& error,
                       const EffectSourceMap* map)
{
    return Parser(source, effect, map).Run(error);
}

} // namespace pallomir::fx
