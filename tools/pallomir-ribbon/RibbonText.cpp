/*
 * Turns a ribbon description into a quarn::RibbonFile in one pass over its lines. A line that
 * holds words becomes a Statement, which checks the number of values and converts them, and its
 * verb decides where the result goes: materials and ribbons to the file, keys, cameras and lights
 * to the ribbon begun last. Bad statements leave by exception through Statement::Fail, which puts
 * the line number in front. The check for two keys has to wait for the end of the text, so it
 * names the ribbon instead.
 */
#include "RibbonText.h"

#include "engine/material/Material.h"

#include <sstream>
#include <stdexcept>
#include <vector>

namespace pallomir::tools {

namespace {

class Statement {
public:
    Statement(int line, std::vector<std::string> words) : m_line(line), m_words(std::move(words)) {}

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw std::runtime_error("line " + std::to_string(m_line) + ": " + what);
    }
    void Expect(std::size_t least, std::size_t most) const
    {
        // The verb is word 0 and is not a value, so "key 0 1 2 3" has five words and gives 4. The
        // word list must not be empty, or the subtraction wraps around.
        const std::size_t given = m_words.size() - 1;
        if (given < least || given > most)
            Fail("'" + m_words[0] + "' takes " + std::to_string(least) +
                 (most > least ? " to " + std::to_string(most) : "") + " values, not " +
                 std::to_string(given));
    }
    const std::string& Word(std::size_t i) const { return m_words.at(i); }
    float Number(std::size_t i) const
    {
        std::size_t used = 0;
        float value = 0;
        // stof stops at the first character it cannot use: "1.5x" gives used = 3 against a length
        // of 4 and is refused. Text without a number and values beyond float's range throw; used =
        // 0 then fails the same test, since words are not empty.
        try {
            value = std::stof(m_words.at(i), &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != m_words[i].size()) Fail("'" + m_words[i] + "' is not a number");
        return value;
    }
    std::size_t Size() const { return m_words.size(); }

private:
    int m_line;
    std::vector<std::string> m_words;
};

} // namespace

quarn::RibbonFile ParseRibbonText(const std::string& text)
{
    quarn::RibbonFile file;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Without a "#", find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream split(line);
        std::vector<std::string> words;
        for (std::string word; split >> word;)
            words.push_back(word);
        if (words.empty()) continue;
        const Statement s(number, words);
        const std::string& verb = s.Word(0);
        // Null until the first ribbon statement; the check below stops key, camera and light lines
        // from using it then.
        quarn::AnimatedRibbon* ribbon = file.ribbons.empty() ? nullptr : file.ribbons.back().get();
        const bool known =
            verb == "material" || verb == "ribbon" || verb == "key" || verb == "camera" || verb == "light";
        if (!known) s.Fail("unknown statement '" + verb + "'");
        if (verb != "material" && verb != "ribbon" && !ribbon)
            s.Fail("'" + verb + "' before the first ribbon");
        if (verb == "material") {
            s.Expect(4, 5);
            auto material = std::make_unique<quarn::Material>(s.Word(1).c_str());
            // Size counts the verb as well: four values make five words and alpha becomes 1, a
            // fifth value makes six.
            material->SetDiffuse(
                quarn::Color(s.Number(2), s.Number(3), s.Number(4), s.Size() > 5 ? s.Number(5) : 1.0f));
            file.materials.push_back(std::move(material));
        } else if (verb == "ribbon") {
            s.Expect(3, 3);
            auto made = std::make_unique<quarn::AnimatedRibbon>();
            made->name = s.Word(1);
            made->material = s.Word(2);
            made->width = s.Number(3);
            file.ribbons.push_back(std::move(made));
        } else if (verb == "key") {
            s.Expect(4, 4);
            const float time = s.Number(1);
            // Equal times pass; only a step back in time is refused.
            if (!ribbon->Keys().empty() && time < ribbon->Keys().back().time)
                s.Fail("key earlier than the one before");
            ribbon->Keys().push_back({time, {s.Number(2), s.Number(3), s.Number(4)}});
        } else if (verb == "camera") {
            s.Expect(6, 7);
            auto camera = std::make_unique<quarn::Camera>();
            // The text gives cameras no names, so they are numbered within their ribbon: camera1,
            // camera2.
            camera->SetName(("camera" + std::to_string(ribbon->Cameras().size() + 1)).c_str());
            camera->Position().AddKey(0, {s.Number(1), s.Number(2), s.Number(3)});
            camera->Target().AddKey(0, {s.Number(4), s.Number(5), s.Number(6)});
            if (s.Size() > 7) camera->SetFov(s.Number(7));
            ribbon->Cameras().push_back(std::move(camera));
        } else {
            s.Expect(7, 7);
            quarn::Light light;
            light.name = s.Word(1).c_str();
            light.diffuse = {s.Number(2), s.Number(3), s.Number(4), 1.0f};
            light.position = {s.Number(5), s.Number(6), s.Number(7)};
            ribbon->Lights().push_back(light);
        }
    }
    for (const auto& ribbon : file.ribbons)
        if (ribbon->Keys().size() < 2)
            throw std::runtime_error("ribbon '" + ribbon->name + "' needs two keys at least");
    return file;
}

} // namespace pallomir::tools
