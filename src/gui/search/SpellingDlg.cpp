/*
 * Takes a text through its misspelled words, one dialog per word, and puts the chosen suggestions
 * into it. RunSpellingDialogs asks the service for the errors once, then opens a CSpellingDlg for
 * each. The dialog's buttons all end in Close, which records the result code and the replacement
 * for the caller to read after exec. The text is updated between dialogs, so a later dialog shows
 * the earlier changes.
 */
#include "gui/search/SpellingDlg.h"

#include "core/platform/Prompt.h"
#include "core/results/SpellingService.h"
#include "gui/search/Spelling.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace tallowfin::gui {

namespace {

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // The ampersand only marks the shortcut key, so it is taken out of the name given to assistive
    // tools: "&Change" becomes "Change".
    b->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    return b;
}

QLabel* Label(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    return l;
}

}  // namespace

CSpellingDlg::CSpellingDlg(const CSpellingService& service, const QString& text, const QString& word,
                           int occurrences, bool changeAllOffered, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("spellingDialog"));
    setWindowTitle(QStringLiteral("Spelling: English (U.S.)"));

    QLabel* errorLabel = Label(QStringLiteral("Spelling error:"), "spellingErrorLabel", this);
    m_pText = new QPlainTextEdit(text, this);
    m_pText->setObjectName(QStringLiteral("spellingErrorEdit"));
    m_pText->setAccessibleName(QStringLiteral("Spelling error:"));
    m_pText->setReadOnly(true);
    // Room for four lines and a margin: a line spacing of 17 gives 17 * 4 + 12 = 80 pixels.
    m_pText->setMaximumHeight(m_pText->fontMetrics().lineSpacing() * 4 + 12);
    m_pOccursLabel = Label(QStringLiteral("Occurs"), "occursLabel", this);
    m_pCount = Label(QStringLiteral("0"), "occursCountLabel", this);
    QLabel* suggestionsLabel = Label(QStringLiteral("Suggestions:"), "suggestionsLabel", this);
    m_pSuggestions = new QListWidget(this);
    m_pSuggestions->setObjectName(QStringLiteral("suggestionsList"));
    m_pSuggestions->setAccessibleName(QStringLiteral("Suggestions:"));
    errorLabel->setBuddy(m_pText);
    suggestionsLabel->setBuddy(m_pSuggestions);

    QPushButton* change = Button(QStringLiteral("&Change"), "changeButton", this);
    QPushButton* ignore = Button(QStringLiteral("&Ignore"), "ignoreButton", this);
    m_pChangeAll = Button(QStringLiteral("Change &All"), "changeAllButton", this);
    QPushButton* cancel = Button(QStringLiteral("Cancel"), "cancelButton", this);
    change->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(errorLabel, 0, 0, 1, 2);
    grid->addWidget(m_pText, 1, 0, 1, 2);
    auto* occurs = new QHBoxLayout;
    occurs->addWidget(m_pOccursLabel);
    occurs->addWidget(m_pCount);
    occurs->addStretch();
    grid->addLayout(occurs, 2, 0, 1, 2);
    grid->addWidget(suggestionsLabel, 3, 0);
    grid->addWidget(m_pSuggestions, 4, 0);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {change, ignore, m_pChangeAll, cancel}) buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 4, 1);

    // The flag tells Close whether to read the suggestion list; Ignore and Cancel pass false and
    // leave the replacement empty.
    connect(change, &QPushButton::clicked, this, [this] { Close(kSpellChange, true); });
    connect(m_pChangeAll, &QPushButton::clicked, this, [this] { Close(kSpellChangeAll, true); });
    connect(ignore, &QPushButton::clicked, this, [this] { Close(kSpellIgnore, false); });
    connect(cancel, &QPushButton::clicked, this, [this] { Close(kSpellCancel, false); });
    connect(m_pSuggestions, &QListWidget::itemDoubleClicked, this, [this] { Close(kSpellChange, true); });

    // The first occurrence of the word, selected and scrolled into view.
    const int at = text.indexOf(word);
    if (at >= 0) {
        QTextCursor cursor = m_pText->textCursor();
        cursor.setPosition(at);
        // Moving with KeepAnchor selects the word: found at 4 with length 3, it spans positions 4
        // to 7.
        cursor.setPosition(at + static_cast<int>(word.size()), QTextCursor::KeepAnchor);
        m_pText->setTextCursor(cursor);
        m_pText->ensureCursorVisible();
    }
    for (const std::string& s : service.Suggestions(word.toStdString()))
        m_pSuggestions->addItem(QString::fromStdString(s));
    // Gives "1 Time" for one occurrence and "3 Times" for three.
    m_pCount->setText(QStringLiteral("%1 Time").arg(occurrences) + (occurrences > 1 ? QStringLiteral("s") : QString()));
    // Without the Change All offer the count goes too. With the offer but a single occurrence,
    // only the button is hidden and the count stays.
    if (!changeAllOffered) {
        m_pChangeAll->hide();
        m_pCount->hide();
        m_pOccursLabel->hide();
    } else if (occurrences < 2) {
        m_pChangeAll->hide();
    }
    // Selecting the first suggestion lets Enter, through the default Change button, take it at
    // once.
    if (m_pSuggestions->count() > 0) m_pSuggestions->setCurrentRow(0);
}

// The members are set before accept or reject, which end exec. Closing the dialog by Escape does
// not come through here, so the result stays at its initial kSpellCancel.
void CSpellingDlg::Close(int code, bool ok) {
    m_nResult = code;
    if (ok) {
        const QListWidgetItem* item = m_pSuggestions->currentItem();
        // With no suggestions there is no current item, and a current item can be unselected. Both
        // give an empty replacement, which RunSpellingDialogs treats as no change.
        m_strReplacement = item && item->isSelected() ? item->text() : QString();
        accept();
    } else {
        reject();
    }
}

int RunSpellingDialogs(IPrompt& prompt, const CSpellingService& service, QString& text, QWidget* parent,
                       QLineEdit* box) {
    if (!service.Available()) {
        prompt.Show(kSpellingUnavailable);
        return -1;
    }
    // The list is made from the text as it was on entry and is not renewed after a replacement.
    const std::vector<SSpellingError> errors = service.SpellingErrors(text.toStdString());
    for (const SSpellingError& error : errors) {
        const QString word = QString::fromStdString(error.m_strWord);
        CSpellingDlg dlg(service, text, word, 1, false, parent);
        if (dlg.exec() != QDialog::Accepted || dlg.Replacement().isEmpty()) continue;
        // The position is looked up anew because earlier replacements shift the text. If "teh cat
        // teh" lists the word twice, the first change gives "the cat teh" and the second finds it
        // at 8.
        const int at = text.indexOf(word);
        if (at < 0) continue;  // already replaced by an earlier change
        if (box) {
            // The position was counted in text, so the box must hold the same text on entry.
            // Inserting over a selection replaces it.
            box->setSelection(at, static_cast<int>(word.size()));
            box->insert(dlg.Replacement());
            // The box can limit what it accepts, by a maximum length for example, so its content
            // is the one that counts.
            text = box->text();
        } else {
            text.replace(at, static_cast<int>(word.size()), dlg.Replacement());
        }
    }
    // Counts the words found, including those ignored or left unchanged.
    return static_cast<int>(errors.size());
}

}  // namespace tallowfin::gui
