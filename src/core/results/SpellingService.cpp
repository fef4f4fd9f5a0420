/*
 * Finds dictionary and thesaurus files for a language and answers spelling and synonym questions
 * from them. FindUserDictionary turns the locale in the environment into a language and searches
 * the system folders, with en_US as the fallback; the SDictionaryFiles it returns goes to the
 * CSpellingService constructor, which loads what is readable. The spelling checker and the
 * thesaurus are independent, and either may be absent: its pointer is then null, and the public
 * methods answer without it. Meanings uses both, as the checker supplies stems when the thesaurus
 * lacks the word itself.
 */
#include "core/results/SpellingService.h"

#include <hunspell/hunspell.hxx>
#include <mythes.hxx>

#include <cstdlib>
#include <unistd.h>

namespace tallowfin {

namespace {

const char* const kFallbackLanguage = "en_US";

bool Readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Letters as the rest of the program sees them: every byte from 0x80 up belongs to
// a word, so UTF-8 words stay whole.
bool IsWordByte(unsigned char c) { return IsAsciiLetter(c) || c >= 0x80; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsWildcard(char c) { return c == '*' || c == '?'; }

// Changes ASCII letters and leaves the bytes of other UTF-8 characters as they are, so the length
// stays the same and an accented capital stays a capital.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool FindSpelling(const std::string& language, const std::vector<std::string>& folders, SDictionaryFiles& files) {
    for (const std::string& folder : folders) {
        const std::string aff = folder + "/" + language + ".aff", dic = folder + "/" + language + ".dic";
        // Both files must be in the same folder; an .aff from one folder is not paired with a .dic
        // from another. When nothing is found, files is left untouched, so the caller can try
        // another language with it.
        if (Readable(aff) && Readable(dic)) {
            files.m_strLanguage = language;
            files.m_strAffix = aff;
            files.m_strWords = dic;
            return true;
        }
    }
    return false;
}

void FindThesaurus(const std::string& language, const std::vector<std::string>& folders, SDictionaryFiles& files) {
    for (const std::string& folder : folders) {
        // In a folder the _v2 name is tried first, but an earlier folder wins over a later one
        // whatever the suffix. Finding nothing leaves the thesaurus paths empty, which is no
        // error.
        for (const char* suffix : {"_v2", ""}) {
            const std::string base = folder + "/th_" + language + suffix;
            if (Readable(base + ".idx") && Readable(base + ".dat")) {
                files.m_strThesaurusIndex = base + ".idx";
                files.m_strThesaurusData = base + ".dat";
                return;
            }
        }
    }
}

// "fortunate (similar term)" gives "fortunate"; an antonym gives "".
std::string SynonymOf(const std::string& entry) {
    const size_t open = entry.find(" (");
    if (open == std::string::npos) return entry;
    // The rest of the entry must be exactly this: "cold (antonym)" gives "", while another
    // qualifier is just cut off.
    if (entry.compare(open, std::string::npos, " (antonym)") == 0) return std::string();
    return entry.substr(0, open);
}

}  // namespace

std::string LocaleLanguage(const std::string& locale) {
    // With neither mark present the whole name is kept. "C.UTF-8" is cut to "C" and so gives "" as
    // well.
    const std::string language = locale.substr(0, locale.find_first_of(".@"));
    if (language == "C" || language == "POSIX") return std::string();
    return language;
}

std::string UserLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as not set, and the next one is tried.
        if (value && *value) return value;
    }
    return std::string();
}

SDictionaryFiles FindDictionary(const std::string& language, const std::vector<std::string>& spellingFolders,
                                const std::vector<std::string>& thesaurusFolders) {
    SDictionaryFiles files;
    // An empty language goes straight to the fallback. If that is missing too, the result has an
    // empty m_strLanguage and no paths.
    if (language.empty() || !FindSpelling(language, spellingFolders, files))
        if (!FindSpelling(kFallbackLanguage, spellingFolders, files)) return files;
    // Searched for the language that was found, not the one asked for, so the synonyms match the
    // spelling dictionary after a fallback.
    FindThesaurus(files.m_strLanguage, thesaurusFolders, files);
    return files;
}

SDictionaryFiles FindUserDictionary() {
    return FindDictionary(LocaleLanguage(UserLocale()), {"/usr/share/hunspell", "/usr/share/myspell/dicts"},
                          {"/usr/share/mythes", "/usr/share/myspell/dicts"});
}

CSpellingService::CSpellingService(const SDictionaryFiles& files) : m_strLanguage(files.m_strLanguage) {
    // Checked again here because files can come from any caller. A file that cannot be read leaves
    // the pointer null, which Available() and ThesaurusAvailable() report.
    if (!files.m_strAffix.empty() && Readable(files.m_strAffix) && Readable(files.m_strWords))
        m_pSpeller = std::make_unique<Hunspell>(files.m_strAffix.c_str(), files.m_strWords.c_str());
    if (!files.m_strThesaurusIndex.empty() && Readable(files.m_strThesaurusIndex) &&
        Readable(files.m_strThesaurusData))
        m_pThesaurus = std::make_unique<MyThes>(files.m_strThesaurusIndex.c_str(), files.m_strThesaurusData.c_str());
}

// Defined here because the header just declares Hunspell and MyThes, and unique_ptr needs the
// complete types to delete them.
CSpellingService::~CSpellingService() = default;

bool CSpellingService::IsCorrect(const std::string& word) const {
    // Without a dictionary any word passes, so nothing is marked as wrong.
    return !m_pSpeller || m_pSpeller->spell(word);
}

std::vector<std::string> CSpellingService::Suggestions(const std::string& word) const {
    if (!m_pSpeller) return {};
    return m_pSpeller->suggest(word);
}

std::vector<SSpellingError> CSpellingService::SpellingErrors(const std::string& text) const {
    std::vector<SSpellingError> errors;
    if (!m_pSpeller) return errors;
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // An apostrophe cannot start a run, so an opening quote mark is stepped over here.
        if (!IsWordByte(c) && !IsDigit(c)) {
            ++i;
            continue;
        }
        // A run of letters and digits, with apostrophes that have a letter on each side.
        const size_t start = i;
        bool digit = false;
        // In "don't file2 wor* teh" the runs are "don't", "file2", "wor" and "teh". The second has
        // a digit and the third touches a wildcard, so "don't" and "teh" go to the checker, the
        // latter with offset 17.
        while (i < text.size()) {
            const auto d = static_cast<unsigned char>(text[i]);
            if (IsWordByte(d)) {
                ++i;
            } else if (IsDigit(d)) {
                digit = true;
                ++i;
            } else if (d == '\'' && i + 1 < text.size() && IsWordByte(static_cast<unsigned char>(text[i + 1]))) {
                ++i;
            } else {
                break;
            }
        }
        // Looks at the byte just before the run and the one just after it; the tests on start and
        // i keep both inside the text.
        const bool wildcard = (start > 0 && IsWildcard(text[start - 1])) || (i < text.size() && IsWildcard(text[i]));
        // The loop above has already moved i past the run, so going on here cannot repeat it.
        if (digit || wildcard) continue;
        std::string word = text.substr(start, i - start);
        if (!m_pSpeller->spell(word)) errors.push_back({std::move(word), start});
    }
    return errors;
}

std::vector<SMeaning> CSpellingService::LookUp(const std::string& word) const {
    std::vector<SMeaning> meanings;
    mentry* entries = nullptr;
    // The thesaurus must be loaded; Meanings checks that before it calls. The entries belong to
    // mythes, so their strings are copied before the clean-up below releases them.
    const int count = m_pThesaurus->Lookup(word.c_str(), static_cast<int>(word.size()), &entries);
    for (int i = 0; i < count; ++i) {
        SMeaning meaning;
        meaning.m_strDescription = entries[i].defn ? entries[i].defn : "";
        for (int s = 0; s < entries[i].count; ++s) {
            std::string synonym = SynonymOf(entries[i].psyns[s] ? entries[i].psyns[s] : "");
            // Drops antonyms, which SynonymOf has made empty, and the word itself.
            if (!synonym.empty() && synonym != word) meaning.m_Synonyms.push_back(std::move(synonym));
        }
        // A meaning is kept even when no synonym is left, so its description is not lost.
        meanings.push_back(std::move(meaning));
    }
    if (entries) m_pThesaurus->CleanUpAfterLookup(&entries, count);
    return meanings;
}

std::vector<SMeaning> CSpellingService::Meanings(const std::string& word) const {
    if (!m_pThesaurus || word.empty()) return {};
    std::vector<SMeaning> meanings = LookUp(word);
    // The word as written comes first, since capitals can matter in a name. The second search is
    // left out when lower case changes nothing.
    if (meanings.empty() && Lower(word) != word) meanings = LookUp(Lower(word));
    // Last resort for inflected forms: the stems are tried in hunspell's order and the first with
    // a meaning wins, so meanings of different stems are not mixed.
    if (meanings.empty() && m_pSpeller)
        for (const std::string& stem : m_pSpeller->stem(Lower(word))) {
            meanings = LookUp(stem);
            if (!meanings.empty()) break;
        }
    return meanings;
}

}  // namespace tallowfin
