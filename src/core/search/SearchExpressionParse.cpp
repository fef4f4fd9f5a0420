// Reading a typed search expression: a reader that walks the text once, refuses
// what is not the language with the place and what it expected there, and writes
// the canonical form that the document filter and the history keep.
#include <algorithm>
#include <climits>

#include "core/platform/CharClass.h"
#include "core/search/SearchExpression.h"

namespace tallowfin {

namespace {

// The cast keeps bytes above 0x7F from reaching the character test as negative values.
bool IsBlank(char c) { return charclass::IsSpace(static_cast<unsigned char>(c)); }
bool IsDigitChar(char c) { return charclass::IsDigit(static_cast<unsigned char>(c)); }
// Only ASCII letters count, so a keyword ends at the first byte of a multi-byte character and the
// upper-casing below sees plain ASCII words.
bool IsLetterChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x80 && charclass::IsAlpha(u);
}

std::string UpperAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(charclass::ToUpper(static_cast<unsigned char>(c)));
    return s;
}

// Adds a term: short leading words stay in the text but the index filter skips them.
bool AddTerm(const std::string& written, char letter, std::vector<CSearchTerm>& terms) {
    // Works on bytes, and p ends up as the offset where the index filter starts. For "of a tree"
    // the loop passes "of " (p = 3) and "a " (p = 5), "tree" has no blank after it, so the loop
    // stops with 4 bytes left and skip is 5.
    size_t p = 0;
    while (p < written.size() && IsBlank(written[p])) ++p;
    bool removed = false;
    for (;;) {
        size_t blank = written.find(' ', p);
        // The last word has no blank behind it and is therefore never skipped, however short it
        // is.
        if (blank == std::string::npos) break;
        size_t len = blank - p;
        if (len > 2) break;
        // A one- or two-character word followed by a blank (an empty word is a further blank).
        p = blank + 1;
        if (len > 0) removed = true;
    }
    size_t remaining = written.size() - p;
    // "to be" leaves "be", 2 bytes, and is refused. The test applies only when a word was skipped.
    if (removed && remaining < 3) return false;
    // Leading blanks alone do not set removed, so such a term keeps skip 0.
    int skip = removed ? static_cast<int>(p) : 0;
    terms.emplace_back(written, skip, letter);
    return true;
}

// A recursive descent reader for one pass over one text. Read drives it and may be called once;
// Canonical and DocumentText are meaningful only after it returned true, Error only after it
// returned false. Each path that returns false goes through FailAt, so the error is filled in
// whenever reading stops. Terms and proximity are written straight into the caller's variables
// while reading, so a failure can leave terms from before the bad place in the vector.
class CExpressionReader {
public:
    CExpressionReader(const std::string& text, std::vector<CSearchTerm>& terms, int& proximity)
        : m_strText(text), m_Terms(terms), m_nProximity(proximity) {}

    // Loops over parts separated by commas. As each kind is accepted once, a third part is refused
    // as a repeat of one of the first two.
    bool Read() {
        int parts = 0;
        SkipBlanks();
        for (;;) {
            // The start of the word is kept so that an error points at the word and not behind it.
            const size_t at = m_nPos;
            std::string word = Word();
            const std::string upper = UpperAscii(word);
            if (upper == "FULLTEXT" || upper == "DOCUMENT") {
                const bool full = upper == "FULLTEXT";
                if ((full && m_bHasFull) || (!full && m_bHasDocument))
                    return FailAt(at, std::string(full ? "FullText" : "Document") + " may be given only once");
                SkipBlanks();
                if (!Take('(')) return Expected("\"(\" after " + word);
                SkipBlanks();
                if (full ? !ReadFullText() : !ReadDocument()) return false;
                ++parts;
            } else {
                // Word has already moved on; stepping back makes both the column and the "found"
                // text show the unknown word itself.
                m_nPos = at;
                return Expected(parts == 0 ? "FullText( or Document(" : "FullText( or Document( after \",\"");
            }
            SkipBlanks();
            if (AtEnd()) return true;
            if (!Take(',')) return Expected("\",\" and a further part, or the end of the expression");
            SkipBlanks();
        }
    }

    // The full-text part comes first here even when it was typed second, because the two parts are
    // stored separately while reading.
    std::string Canonical() const {
        std::string doc = DocumentPart(m_Items);
        return JoinExpressionParts(m_bHasFull ? m_strFull : std::string(), doc);
    }
    const std::string& DocumentText() const { return m_strDocument; }
    const SSearchParseError& Error() const { return m_Error; }

private:
    // ---- full-text part ----------------------------------------------------------
    bool ReadFullText() {
        // Set before anything is read, so that a second FullText part is recognised by Read.
        m_bHasFull = true;
        m_nProximity = 0;
        m_strFull = "FullText(";
        // The letter belongs to the term that follows the operator, not to the one before it. The
        // first term has no operator and gets 'A', so "cat" OR "dog" gives 'A' for cat and 'O' for
        // dog.
        char letter = 'A';
        bool hasOr = false, hasAndNot = false;
        int proxCount = 0;
        {
            const size_t at = m_nPos;
            std::string word = Word();
            if (UpperAscii(word) == "NOT") {
                // A NOT before the first term makes it a NOT term: the search keeps the
                // files that lack it.
                letter = 'N';
                // The leading NOT counts as an operator for the mixing rules, so a later OR or
                // PROX is refused just as after a NOT between terms.
                hasAndNot = true;
                m_strFull += "NOT ";
                SkipBlanks();
            } else {
                // The word was not NOT, so it is given back and ReadTerm reports it if it is no
                // quoted term.
                m_nPos = at;
            }
        }
        // Each round reads a term and then either the closing parenthesis or an operator. An
        // operator leads back to ReadTerm, so an expression cannot end on one.
        for (;;) {
            std::string term;
            const size_t termAt = m_nPos;
            if (!ReadTerm(term)) return false;
            if (!AddTerm(term, letter, m_Terms))
                return FailAt(termAt, "fewer than 3 characters remain after the short leading words of the term");
            m_strFull += QuotedTerm(term);
            SkipBlanks();
            if (Take(')')) {
                m_strFull += ")";
                return true;
            }
            const size_t opAt = m_nPos;
            const std::string word = UpperAscii(Word());
            if (word != "AND" && word != "OR" && word != "NOT" && word != "PROX") {
                m_nPos = opAt;
                return Expected("AND, OR, NOT, PROX[n] or \")\" after the term");
            }
            // The four operator words differ in their first letter, which is enough to tell them
            // apart from here on.
            letter = word[0];
            if (letter == 'A') {
                // "AND NOT" says NOT.
                const size_t after = m_nPos;
                // Looks ahead past the blanks for NOT. If another word or a quote stands there,
                // the position returns to just behind AND.
                SkipBlanks();
                if (UpperAscii(Word()) == "NOT") letter = 'N';
                else m_nPos = after;
            }
            // OR is refused after AND or NOT, and AND or NOT after OR. PROX passes this test and
            // is judged by the next two.
            if (letter == 'O' ? hasAndNot : (letter != 'P' && hasOr))
                return FailAt(opAt, SearchInputMessage(SearchInputError::MixOr));
            // This needs its own test: PROX sets neither hasOr nor hasAndNot, so the mixing test
            // below would let a second PROX through.
            if (letter == 'P' && proxCount > 0)
                return FailAt(opAt, SearchInputMessage(SearchInputError::SecondProx));
            // Works in both directions: PROX after another operator, and another operator after
            // PROX. Together with the test above it limits a PROX expression to exactly two terms.
            if (letter == 'P' ? (hasOr || hasAndNot) : proxCount > 0)
                return FailAt(opAt, SearchInputMessage(SearchInputError::MixProx));
            if (letter == 'P') {
                SkipBlanks();
                if (!Take('[')) return Expected("\"[\" and a distance after PROX");
                SkipBlanks();
                std::string digits = Digits();
                if (digits.empty()) return Expected("the PROX distance in digits");
                long long n = 0;
                // Clamped after each digit, so the product stays far inside long long and the cast
                // to int cannot overflow. 99999999999 gives INT_MAX.
                for (char c : digits) n = std::min<long long>(n * 10 + (c - '0'), INT_MAX);
                m_nProximity = static_cast<int>(n);
                SkipBlanks();
                if (!Take(']')) return Expected("\"]\" after the PROX distance");
                // The digits go in as typed, not as the number: PROX[007] keeps its zeros here
                // while the proximity becomes 7.
                m_strFull += " PROX[" + digits + "] ";
                ++proxCount;
            } else {
                if (letter == 'O') hasOr = true;
                else hasAndNot = true;
                // "AND NOT" arrives with word "AND" but letter 'N', so the letter decides and the
                // canonical text says NOT.
                m_strFull += letter == 'N' ? " NOT " : " " + word + " ";
            }
            SkipBlanks();
        }
    }

    // Reads one quoted term and moves past its closing quote only on success. Errors inside the
    // term are placed at its opening quote.
    bool ReadTerm(std::string& term) {
        const size_t at = m_nPos;
        if (!Take('"')) return Expected("a term in double quotes");
        // The next double quote ends the term whatever stands before it; there is no way to escape
        // one.
        const size_t close = m_strText.find('"', m_nPos);
        if (close == std::string::npos) return FailAt(at, "the term has no closing double quote");
        term = m_strText.substr(m_nPos, close - m_nPos);
        if (term.empty()) return FailAt(at, "the term is empty");
        if (term.find(')') != std::string::npos) return FailAt(at, "a term may not hold \")\"");
        if (term.find("*?") != std::string::npos || term.find("?*") != std::string::npos)
            return FailAt(at, "a term may not hold \"*?\" or \"?*\"");
        const SearchInputError rule = CheckTermText(term);
        if (rule != SearchInputError::None) return FailAt(at, SearchInputMessage(rule));
        m_nPos = close + 1;
        return true;
    }

    // ---- document part -----------------------------------------------------------
    bool ReadDocument() {
        m_bHasDocument = true;
        // Items are collected here in typing order and written out in a fixed order at the end. An
        // empty size or date string means that item has not been given yet.
        std::string name, atLeast, atMost, dateItem;
        bool hasName = false;
        for (;;) {
            const size_t at = m_nPos;
            const std::string word = Word();
            const std::string upper = UpperAscii(word);
            if (upper == "NAME") {
                if (hasName) return FailAt(at, "Name may be given only once");
                SkipBlanks();
                if (!Take('=')) return Expected("\"=\" after Name");
                SkipBlanks();
                const size_t q = m_nPos;
                if (!Take('"')) return Expected("the name in double quotes");
                const size_t close = m_strText.find('"', m_nPos);
                if (close == std::string::npos) return FailAt(q, "the name has no closing double quote");
                name = m_strText.substr(m_nPos, close - m_nPos);
                if (name.empty()) return FailAt(q, "the name is empty");
                if (name.find(')') != std::string::npos) return FailAt(q, "a name may not hold \")\"");
                m_nPos = close + 1;
                hasName = true;
            } else if (upper == "SIZE") {
                SkipBlanks();
                const char dir = Comparison();
                if (dir == 0) return Expected("\"=>\" or \"<=\" after Size");
                // A reference to the bound being read, so the duplicate test and the assignment
                // below serve both directions. One lower and one upper bound may stand together.
                std::string& value = dir == '>' ? atLeast : atMost;
                if (!value.empty()) return FailAt(at, std::string("Size ") + (dir == '>' ? "=>" : "<=") +
                                                          " may be given only once");
                SkipBlanks();
                // Digits are kept as text, leading zeros included; an empty result is refused,
                // which keeps "empty means not given" true.
                value = Digits();
                if (value.empty()) return Expected("the size in bytes, in digits");
            } else if (upper == "DATE" || upper == "MONTHS" || upper == "DAYS") {
                if (!dateItem.empty()) return FailAt(at, "only one of Date, Months and Days may be given");
                if (!(upper == "DATE" ? ReadDateRange(dateItem) : ReadCount(upper, dateItem))) return false;
            } else {
                m_nPos = at;
                return Expected("Name=, Size =>, Size <=, Date:, Months <= or >=, or Days <= or >=");
            }
            SkipBlanks();
            if (Take(')')) break;
            if (!Take(',')) return Expected("\",\" or \")\" after the document item");
            SkipBlanks();
        }
        // Compared only once all items are read, since the bounds may come in either order. Size
        // => 500 with Size <= 100 is refused, but an upper bound of 0 is let through.
        if (!atLeast.empty() && !atMost.empty() &&
            CheckSizeValues(atLeast, atMost) == SearchInputError::SizeRange)
            return FailAt(m_nPos - 1, SearchInputMessage(SearchInputError::SizeRange));
        if (hasName) m_Items.push_back(NameItem(name));
        if (!atLeast.empty()) m_Items.push_back(SizeAtLeastItem(atLeast));
        if (!atMost.empty()) m_Items.push_back(SizeAtMostItem(atMost));
        if (!dateItem.empty()) m_Items.push_back(dateItem);
        // Stored only after the whole part was accepted. At least one item has been read by then,
        // so the text is not empty.
        m_strDocument = DocumentPart(m_Items);
        return true;
    }

    bool ReadDateRange(std::string& item) {
        // The result is ignored because the colon is optional. It must directly follow the word,
        // as no blanks are skipped before it.
        Take(':');
        SkipBlanks();
        std::string start, end;
        const size_t startAt = m_nPos;
        if (!ReadDate(start)) return false;
        SkipBlanks();
        if (!Take('-')) return Expected("\"-\" and the end date");
        SkipBlanks();
        if (!ReadDate(end)) return false;
        // Both dates have passed CheckDateText by now, which DateRangeInOrder requires.
        if (!DateRangeInOrder(start, end))
            return FailAt(startAt, SearchInputMessage(SearchInputError::DateRangeBad));
        item = DateRangeItem(start, end);
        return true;
    }

    // Takes the whole run of digits and slashes before checking it, so 1/2/1999 is refused as one
    // piece rather than read as 1/2/19 with 99 left over. The hyphen of a range ends the run.
    bool ReadDate(std::string& date) {
        const size_t at = m_nPos;
        while (!AtEnd() && (IsDigitChar(m_strText[m_nPos]) || m_strText[m_nPos] == '/')) ++m_nPos;
        date = m_strText.substr(at, m_nPos - at);
        if (!CheckDateText(date)) {
            m_nPos = at;
            return Expected("a date mm/dd/yy (month 1-12, day 1-31, year 01-99)");
        }
        return true;
    }

    // Serves both Months and Days; upper must be one of these two words in capitals.
    bool ReadCount(const std::string& upper, std::string& item) {
        SkipBlanks();
        const char dir = Comparison();
        if (dir == 0) return Expected(std::string("\"<=\" or \">=\" after ") + (upper == "DAYS" ? "Days" : "Months"));
        SkipBlanks();
        std::string n = Digits();
        if (n.empty()) return Expected(upper == "DAYS" ? "the number of days" : "the number of months");
        item = upper == "DAYS" ? DaysItem(dir == '<', n) : MonthsItem(dir == '<', n);
        return true;
    }

    // "<=" or "=<" give '<', "=>" or ">=" give '>', anything else 0 (nothing taken).
    char Comparison() {
        if (m_nPos + 1 >= m_strText.size()) return 0;
        // Both characters are needed: in "Size <5" the pair is "<5", which matches nothing and
        // gives 0.
        const std::string two = m_strText.substr(m_nPos, 2);
        char dir = 0;
        if (two == "<=" || two == "=<") dir = '<';
        if (two == "=>" || two == ">=") dir = '>';
        if (dir) m_nPos += 2;
        return dir;
    }

    // ---- characters ----------------------------------------------------------------
    bool AtEnd() const { return m_nPos >= m_strText.size(); }
    void SkipBlanks() {
        while (!AtEnd() && IsBlank(m_strText[m_nPos])) ++m_nPos;
    }
    // Tests exactly the current character; callers skip blanks first where the language allows
    // them.
    bool Take(char c) {
        if (AtEnd() || m_strText[m_nPos] != c) return false;
        ++m_nPos;
        return true;
    }
    // Takes the longest run of letters, so PROXY is one unknown word and not PROX with a rest.
    // With no letter at the position the result is empty, which matches no keyword.
    std::string Word() {
        const size_t at = m_nPos;
        while (!AtEnd() && IsLetterChar(m_strText[m_nPos])) ++m_nPos;
        return m_strText.substr(at, m_nPos - at);
    }
    std::string Digits() {
        const size_t at = m_nPos;
        while (!AtEnd() && IsDigitChar(m_strText[m_nPos])) ++m_nPos;
        return m_strText.substr(at, m_nPos - at);
    }

    // What stands at the position, for "found ...".
    std::string Found() const {
        if (AtEnd()) return "the end of the expression";
        size_t end = m_nPos;
        while (end < m_strText.size() && end - m_nPos < 12 && !IsBlank(m_strText[end])) ++end;
        if (end == m_nPos) return "a blank";
        return "\"" + m_strText.substr(m_nPos, end - m_nPos) + "\"";
    }
    bool Expected(const std::string& what) { return FailAt(m_nPos, "expected " + what + ", found " + Found()); }
    bool FailAt(size_t at, std::string detail) {
        int column = 1;
        // Turns a byte offset into a character column by not counting UTF-8 continuation bytes
        // (10xxxxxx). In é( the parenthesis is at byte offset 2 but in column 2, counted from 1.
        for (size_t i = 0; i < at && i < m_strText.size(); ++i)
            if ((static_cast<unsigned char>(m_strText[i]) & 0xC0) != 0x80) ++column;
        m_Error.m_nColumn = column;
        m_Error.m_strDetail = std::move(detail);
        return false;
    }

    // A reference, so the text must outlive the reader.
    const std::string& m_strText;
    std::vector<CSearchTerm>& m_Terms;
    int& m_nProximity;
    // Byte offset of the next unread character.
    size_t m_nPos = 0;
    bool m_bHasFull = false, m_bHasDocument = false;
    std::string m_strFull, m_strDocument;
    std::vector<std::string> m_Items;
    SSearchParseError m_Error;
};

}  // namespace

std::string ImproperCriteriaText(const SSearchParseError& error) {
    std::string s = "Improper search criteria.\n";
    if (error.m_nColumn > 0) s += "At character " + std::to_string(error.m_nColumn) + ": ";
    s += error.m_strDetail;
    // Some details are complete messages with their own final mark, so a full stop is added only
    // where none stands.
    if (!s.empty() && s.back() != '.' && s.back() != '!') s += ".";
    return s;
}

bool CanonicalSearchText(const std::string& typed, std::string& canonical, SSearchParseError& error) {
    // The reader needs somewhere to put terms and distance; both are thrown away here. On failure
    // canonical keeps its old value.
    std::vector<CSearchTerm> terms;
    int proximity = 0;
    CExpressionReader reader(typed, terms, proximity);
    if (!reader.Read()) {
        error = reader.Error();
        return false;
    }
    canonical = reader.Canonical();
    return true;
}

bool ParseSearchText(const std::string& expression, double now, std::vector<CSearchTerm>& terms, int& proximity,
                     CDocumentFilter& filter, SSearchParseError* error, std::string* canonical) {
    // Needed for an expression with only a document part, where the reader never touches the
    // distance.
    proximity = 0;
    filter.Reset();
    CExpressionReader reader(expression, terms, proximity);
    if (!reader.Read()) {
        if (error) *error = reader.Error();
        return false;
    }
    // The filter reads the canonical items, so that every date bound is computed in
    // one place.
    if (!reader.DocumentText().empty() && !filter.Parse(reader.DocumentText(), now)) {
        // Column 0 makes ImproperCriteriaText leave out the "At character" line opening, since no
        // single place is known.
        if (error) *error = SSearchParseError{0, "the document part cannot be read"};
        return false;
    }
    if (canonical) *canonical = reader.Canonical();
    return true;
}

}  // namespace tallowfin
