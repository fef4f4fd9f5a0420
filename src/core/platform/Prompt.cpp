// Console and scripted message boxes.
#include "core/platform/Prompt.h"

#include <string_view>

#include <ostream>

namespace tallowfin {

// Answers message boxes without a window: one class prints each text to a stream, the other
// records it in a list. A console question goes to the decider or, without one, gets the
// affirmative button; a scripted question takes the next queued answer. A message with only an OK
// button returns IDOK from both and consults neither decider nor queue.
int AffirmativeAnswer(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel: return IDOK;
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return IDYES;
    }
    return IDOK;
}

CConsolePrompt::CConsolePrompt(std::ostream& out, Decider decider)
    : m_out(out), m_decider(std::move(decider)) {}

std::string TerminalSentence(const std::string& text, Buttons buttons) {
    if (buttons != Buttons::Ok) return text;
    // A message with only an OK button asks nothing: its lines that tell which button
    // to press belong to the dialog, and the blank lines left at its end go with them.
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        // end takes in the "\n", so a dropped line takes its break with it and a kept one is
        // copied unchanged.
        const size_t end = nl == std::string::npos ? text.size() : nl + 1;
        const std::string_view line(text.data() + at, end - at);
        if (!line.starts_with("Select OK")) out.append(line);
        at = end;
    }
    while (out.size() >= 2 && out.ends_with("\n\n")) out.pop_back();
    return out;
}

int CConsolePrompt::Ask(const std::string& message, Buttons buttons, Icon, const std::string& caption) {
    const std::string text = TerminalSentence(message, buttons);
    m_out << caption << ": " << text;
    if (text.empty() || text.back() != '\n') m_out << '\n';
    m_out.flush();
    if (buttons == Buttons::Ok) return IDOK;
    // The decider gets the text without the caption.
    return m_decider ? m_decider(text, buttons) : AffirmativeAnswer(buttons);
}

int CScriptedPrompt::Ask(const std::string& text, Buttons buttons, Icon icon, const std::string& caption) {
    int answer = IDOK;
    if (buttons != Buttons::Ok) {
        if (m_answers.empty()) {
            m_unexpected.push_back(text);
            // The refusing button is chosen, so a question the script did not foresee is not
            // agreed to.
            answer = buttons == Buttons::YesNo ? IDNO : IDCANCEL;
        } else {
            answer = m_answers.front();
            m_answers.pop_front();
        }
    }
    // Recorded last, so that the entry holds the answer given.
    m_shown.push_back({text, buttons, icon, caption, answer});
    return answer;
}

std::vector<std::string> CScriptedPrompt::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(m_shown.size());
    for (const auto& s : m_shown) texts.push_back(s.text);
    return texts;
}

}  // namespace tallowfin
