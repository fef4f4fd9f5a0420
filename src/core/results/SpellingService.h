// Spelling and synonyms for the search terms and the word processor: the spelling
// checker is hunspell with a dictionary installed on the system, the thesaurus is
// mythes. The dictionary follows the user's locale when one is installed for it,
// else it is U.S. English.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class Hunspell;
class MyThes;

namespace tallowfin {

// The files of one language's dictionary and thesaurus.
struct SDictionaryFiles {
    std::string m_strLanguage;        // "en_US"; empty when no dictionary was found
    std::string m_strAffix;           // hunspell's .aff
    std::string m_strWords;           // hunspell's .dic
    std::string m_strThesaurusIndex;  // mythes' .idx; empty when no thesaurus is installed
    std::string m_strThesaurusData;   // mythes' .dat
};

// The language a locale name asks for: "de_DE.UTF-8@euro" gives "de_DE"; "C",
// "POSIX" and "" give "".
std::string LocaleLanguage(const std::string& locale);
// The locale of the user's messages: the first set of LC_ALL, LC_MESSAGES, LANG.
std::string UserLocale();
// The dictionary of language found in the spelling folders (the first folder that
// holds language.aff and language.dic), else the one of en_US; the thesaurus
// th_<language>_v2 or th_<language> (.idx and .dat) from the thesaurus folders.
SDictionaryFiles FindDictionary(const std::string& language, const std::vector<std::string>& spellingFolders,
                                const std::vector<std::string>& thesaurusFolders);
// The same for the user's locale in the system's dictionary folders.
SDictionaryFiles FindUserDictionary();

// One misspelled word of a text and where it starts (a byte offset).
struct SSpellingError {
    std::string m_strWord;
    size_t m_nOffset = 0;
};

// One meaning of a word in the thesaurus: its description ("(noun) tally") and its
// synonyms, antonyms left out and qualifiers such as " (similar term)" removed.
struct SMeaning {
    std::string m_strDescription;
    std::vector<std::string> m_Synonyms;
};

class CSpellingService {
public:
    // Loads the dictionary and the thesaurus of files; Available() tells whether the
    // dictionary could be loaded.
    explicit CSpellingService(const SDictionaryFiles& files);
    ~CSpellingService();
    CSpellingService(const CSpellingService&) = delete;
    CSpellingService& operator=(const CSpellingService&) = delete;

    bool Available() const { return m_pSpeller != nullptr; }
    bool ThesaurusAvailable() const { return m_pThesaurus != nullptr; }
    const std::string& Language() const { return m_strLanguage; }

    bool IsCorrect(const std::string& word) const;
    // Replacements for a word, the most likely first.
    std::vector<std::string> Suggestions(const std::string& word) const;
    // Every misspelled word of text in text order, one entry per occurrence. Words are
    // runs of letters with apostrophes inside; a run holding a digit or touching a
    // wildcard ("*", "?") is not checked.
    std::vector<SSpellingError> SpellingErrors(const std::string& text) const;
    // The meanings of a word: as written, in lower case, or of its dictionary stems.
    std::vector<SMeaning> Meanings(const std::string& word) const;

private:
    std::vector<SMeaning> LookUp(const std::string& word) const;

    std::string m_strLanguage;
    std::unique_ptr<Hunspell> m_pSpeller;
    std::unique_ptr<MyThes> m_pThesaurus;
};

}  // namespace tallowfin
