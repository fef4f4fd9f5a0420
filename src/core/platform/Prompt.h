// Message boxes without a window system: every text the user must see, and every
// question the user must answer, goes through IPrompt.
#pragma once

#include <deque>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace tallowfin {

// Answers, with the values the message boxes of the system return.
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Warning, Error, Question };

inline constexpr const char* kCaption = "Tallowfin";

class IPrompt {
public:
    virtual ~IPrompt() = default;
    // Shows text with the given buttons and returns the answer (IDOK, IDCANCEL, IDYES, IDNO).
    virtual int Ask(const std::string& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                    const std::string& caption = kCaption) = 0;
    // A message with an OK button only.
    void Show(const std::string& text, Icon icon = Icon::None) { Ask(text, Buttons::Ok, icon); }
};

// The first button of a set: OK or Yes. The affirmative answer.
int AffirmativeAnswer(Buttons buttons);

// Prints every text to a stream (stderr for the command-line tool) and answers
// questions through a decider; without one it answers with the affirmative button.
// A message as a terminal prints it: a message with only an OK button loses its lines
// beginning "Select OK" (they name a button the terminal does not show); questions
// keep every word.
std::string TerminalSentence(const std::string& text, Buttons buttons);

class CConsolePrompt : public IPrompt {
public:
    using Decider = std::function<int(const std::string& text, Buttons buttons)>;
    explicit CConsolePrompt(std::ostream& out, Decider decider = {});
    int Ask(const std::string& text, Buttons buttons, Icon icon, const std::string& caption) override;

private:
    std::ostream& m_out;
    Decider m_decider;
};

// For tests: records every text and answers questions from a queue. A message with
// only an OK button takes no answer from the queue. A question asked when the queue
// is empty is recorded in Unexpected() and answered IDCANCEL (or IDNO for Yes/No).
class CScriptedPrompt : public IPrompt {
public:
    struct Shown {
        std::string text;
        Buttons buttons;
        Icon icon;
        std::string caption;
        int answer;
    };

    CScriptedPrompt() = default;
    explicit CScriptedPrompt(std::initializer_list<int> answers) : m_answers(answers) {}

    int Ask(const std::string& text, Buttons buttons, Icon icon, const std::string& caption) override;

    void Answer(int answer) { m_answers.push_back(answer); }
    const std::vector<Shown>& Messages() const { return m_shown; }
    std::vector<std::string> Texts() const;
    const std::vector<std::string>& Unexpected() const { return m_unexpected; }
    void Clear() { m_shown.clear(); m_unexpected.clear(); m_answers.clear(); }

private:
    std::deque<int> m_answers;
    std::vector<Shown> m_shown;
    std::vector<std::string> m_unexpected;
};

}  // namespace tallowfin
