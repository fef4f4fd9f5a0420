/*
 * Swaps the first word of a selection for a synonym and leaves the rest of the selection alone.
 * RunSynonymsDialog cuts the word out with FirstWord, opens CSynonymsDlg on it and puts the answer
 * back in its place. In the dialog a choice flows one way: a meaning fills the synonym list
 * through ShowMeaning, a synonym fills the replacement field, and that field's text is the answer.
 * The meanings are fetched once, when the dialog is built.
 */
#include "gui/search/SynonymsDlg.h"

#include "core/platform/Prompt.h"
#include "gui/search/Spelling.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace tallowfin::gui {

namespace {

// The apostrophe and the hyphen belong to a word, so "don't" and "well-known" are each looked up
// whole.
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('\'') || c == QLatin1Char('-'); }

QLabel* Label(const QString& text, const char* name, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    l->setBuddy(buddy);
    // The label passes its name on to the field it stands for, so the field must be created before
    // its label.
    buddy->setAccessibleName(l->accessibleName());
    return l;
}

}  // namespace

// Skips to the first word character, then runs to the end of the word. "  (big) house" gives "big"
// with end 6. With no word the result is empty and end is the selection's length.
QString FirstWord(const QString& selection, int* end) {
    int start = 0;
    while (start < selection.size() && !IsWordChar(selection[start])) ++start;
    int stop = start;
    while (stop < selection.size() && IsWordChar(selection[stop])) ++stop;
    if (end) *end = stop;
    return selection.mid(start, stop - start);
}

CSynonymsDlg::CSynonymsDlg(const CSpellingService& service, const QString& word, QWidget* parent)
    : QDialog(parent), m_Meanings(service.Meanings(word.toStdString())) {
    setObjectName(QStringLiteral("synonymsDialog"));
    setWindowTitle(QStringLiteral("Synonyms"));

    auto* looked = new QLineEdit(word, this);
    looked->setObjectName(QStringLiteral("lookedUpEdit"));
    looked->setReadOnly(true);
    m_pMeanings = new QListWidget(this);
    m_pMeanings->setObjectName(QStringLiteral("meaningsList"));
    m_pSynonyms = new QListWidget(this);
    m_pSynonyms->setObjectName(QStringLiteral("synonymsList"));
    m_pReplacement = new QLineEdit(word, this);
    m_pReplacement->setObjectName(QStringLiteral("replacementEdit"));

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("synonymsButtons"));
    QPushButton* replace = buttons->addButton(QStringLiteral("&Replace"), QDialogButtonBox::AcceptRole);
    replace->setObjectName(QStringLiteral("replaceButton"));
    replace->setAccessibleName(QStringLiteral("Replace"));
    replace->setDefault(true);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label(QStringLiteral("&Looked up:"), "lookedUpLabel", looked, this), 0, 0);
    grid->addWidget(looked, 1, 0);
    grid->addWidget(Label(QStringLiteral("Replace with s&ynonym:"), "replacementLabel", m_pReplacement, this), 0, 1);
    grid->addWidget(m_pReplacement, 1, 1);
    grid->addWidget(Label(QStringLiteral("&Meanings:"), "meaningsLabel", m_pMeanings, this), 2, 0);
    grid->addWidget(m_pMeanings, 3, 0);
    grid->addWidget(Label(QStringLiteral("&Synonyms:"), "synonymsLabel", m_pSynonyms, this), 2, 1);
    grid->addWidget(m_pSynonyms, 3, 1);
    grid->addWidget(buttons, 4, 0, 1, 2);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pMeanings, &QListWidget::currentRowChanged, this, &CSynonymsDlg::ShowMeaning);
    connect(m_pSynonyms, &QListWidget::currentTextChanged, this, [this](const QString& synonym) {
        // The signal carries an empty text when no synonym is current, as after the list is
        // emptied; the field must keep its word then.
        if (!synonym.isEmpty()) m_pReplacement->setText(synonym);
    });
    connect(m_pSynonyms, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    // The placeholder is a row without a meaning behind it. The range check in ShowMeaning covers
    // it, and disabling the list keeps it from being chosen.
    if (m_Meanings.empty()) {
        m_pMeanings->addItem(QStringLiteral("(no meanings found)"));
        m_pMeanings->setEnabled(false);
    }
    for (const SMeaning& m : m_Meanings) m_pMeanings->addItem(QString::fromStdString(m.m_strDescription));
    // Done after the connections are made, so that the row change calls ShowMeaning and fills the
    // synonym list.
    if (!m_Meanings.empty()) m_pMeanings->setCurrentRow(0);
    // The meanings are read whole, up to a reasonable width.
    const int meaningsWidth = m_pMeanings->sizeHintForColumn(0) + 2 * m_pMeanings->frameWidth() + 8;
    // A column of 200 with a frame of 1 gives 200 + 2 + 8 = 210; a column of 600 would give 610
    // and is held to 480.
    m_pMeanings->setMinimumWidth(std::min(meaningsWidth, 480));
    // The field starts with the looked-up word whatever the signals above did, so Replace without
    // a choice puts the same word back.
    m_pReplacement->setText(word);
    resize(520, 360);
}

void CSynonymsDlg::ShowMeaning(int row) {
    // Cleared before the range check, so a row of -1, meaning no current row, leaves the list
    // empty instead of showing the previous meaning's synonyms.
    m_pSynonyms->clear();
    if (row < 0 || row >= static_cast<int>(m_Meanings.size())) return;
    for (const std::string& s : m_Meanings[static_cast<size_t>(row)].m_Synonyms)
        m_pSynonyms->addItem(QString::fromStdString(s));
}

QString CSynonymsDlg::Replacement() const { return m_pReplacement->text(); }

bool RunSynonymsDialog(IPrompt& prompt, const CSpellingService& service, const QString& selection, QString& result,
                       QWidget* parent) {
    int end = 0;
    const QString word = FirstWord(selection, &end);
    // The selection is checked before the thesaurus, so with both lacking only the selection
    // message appears.
    if (selection.isEmpty() || word.isEmpty()) {
        prompt.Show(kNoSelection);
        return false;
    }
    if (!service.ThesaurusAvailable()) {
        prompt.Show(kThesaurusUnavailable);
        return false;
    }
    CSynonymsDlg dlg(service, word, parent);
    // An emptied replacement field counts as Cancel, so Replace cannot delete the word. The
    // caller's result is not touched on any false return.
    if (dlg.exec() != QDialog::Accepted || dlg.Replacement().isEmpty()) return false;
    result = selection;
    // The start is the end less the word's length. In "  (big) house", 6 - 3 = 3, so "large" gives
    // "  (large) house".
    result.replace(end - static_cast<int>(word.size()), static_cast<int>(word.size()), dlg.Replacement());
    return true;
}

}  // namespace tallowfin::gui
