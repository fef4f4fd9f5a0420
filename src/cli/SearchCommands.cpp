// tallowfin-cli search and history: the search run of the search pages' OK without
// the pages, printing the result files in the Files view's order.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <string_view>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "core/platform/CharClass.h"
#include "core/platform/Format.h"
#include "core/platform/Time.h"
#include "core/results/LibrariesSearch.h"
#include "core/results/ResultList.h"
#include "core/search/Occurrences.h"
#include "core/search/SearchEngine.h"
#include "core/search/SearchExpression.h"
#include "core/search/SearchFlow.h"
#include "core/search/SearchStart.h"

namespace tallowfin::cli {

namespace {

struct CSearchOptions {
    std::string m_strName, m_strExpression;
    std::vector<std::string> m_Libraries;  // --library, in their order
    bool m_bAll = false;
    std::vector<std::string> m_Words, m_NotWords;
    std::string m_strNameGlob, m_strDays, m_strSizeMin, m_strSizeMax;
    bool m_bOr = false;
    bool m_bCount = false, m_bHits = false, m_bJson = false, m_bNoHistory = false, m_bNull = false;
    std::string m_strColor = "auto";
};

// A file's text and every occurrence of the terms in it.
struct CFileMatches {
    std::string m_strText;
    std::vector<COccurrence> m_Occurrences;
};

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const int n = charclass::DecodeUtf8(reinterpret_cast<const unsigned char*>(s.data()) + i, s.size() - i, cp);
        if (n == 0) return false;
        i += static_cast<size_t>(n);
    }
    return true;
}

// RFC 4648 base64 with padding.
std::string Base64(std::string_view s) {
    static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < s.size(); i += 3) {
        uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(s[i])) << 16;
        if (i + 1 < s.size()) v |= static_cast<uint32_t>(static_cast<unsigned char>(s[i + 1])) << 8;
        if (i + 2 < s.size()) v |= static_cast<unsigned char>(s[i + 2]);
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < s.size() ? kDigits[(v >> 6) & 63] : '=';
        out += i + 2 < s.size() ? kDigits[v & 63] : '=';
    }
    return out;
}

// A text in JSON: the string itself, and beside it name + "_base64" with the exact
// bytes when they are not valid UTF-8 (the string then has U+FFFD in their place).
void PutText(nlohmann::json& j, const std::string& name, std::string_view text) {
    j[name] = std::string(text);
    if (!IsValidUtf8(text)) j[name + "_base64"] = Base64(text);
}

// Colours as grep gives them: file name, separators, line number, match.
struct CColors {
    bool on = false;
    std::string Wrap(const char* sgr, std::string_view s) const {
        return on ? std::string("\x1b[") + sgr + "m" + std::string(s) + "\x1b[0m" : std::string(s);
    }
    std::string Path(std::string_view s) const { return Wrap("35", s); }
    std::string Sep(std::string_view s) const { return Wrap("36", s); }
    std::string Number(int64_t n) const { return Wrap("32", std::to_string(n)); }
    std::string Match(std::string_view s) const { return Wrap("01;31", s); }
};

// The line of an occurrence with every occurrence in it marked.
std::string MarkedLine(const CFileMatches& m, const COccurrence& o, const CColors& colors) {
    const std::string_view text = m.m_strText;
    const std::string_view line = LineAt(text, o.m_nOffset);
    if (!colors.on) return std::string(line);
    const int64_t begin = line.data() - text.data(), end = begin + static_cast<int64_t>(line.size());
    std::string out;
    int64_t at = begin;
    for (const COccurrence& x : m.m_Occurrences) {
        if (x.m_nOffset < at || x.m_nOffset >= end) continue;
        const int64_t stop = std::min(end, x.m_nOffset + x.m_nLength);
        out += text.substr(static_cast<size_t>(at), static_cast<size_t>(x.m_nOffset - at));
        out += colors.Match(text.substr(static_cast<size_t>(x.m_nOffset), static_cast<size_t>(stop - x.m_nOffset)));
        at = stop;
    }
    out += text.substr(static_cast<size_t>(at), static_cast<size_t>(end - at));
    return out;
}

// A last-write time in ISO 8601, local time with its offset.
std::string IsoLocalTime(FileTime ft) {
    timespec ts = TimespecFromFileTime(ft);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    char buf[64];
    // strftime returns 0 when the text does not fit, which leaves an empty string that the length
    // test below passes over.
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S%z", &tm);
    std::string s(buf, n);
    // +hhmm -> +hh:mm
    if (s.size() >= 5) s.insert(s.size() - 2, ":");
    return s;
}

// True when the text is written in the search language (its first word is FullText or
// Document, in any case, before a "(").
bool IsExpression(const std::string& text) {
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) return false;
    size_t j = i;
    while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
    std::string word = text.substr(i, j - i);
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    j = text.find_first_not_of(" \t", j);
    return (word == "FULLTEXT" || word == "DOCUMENT") && j != std::string::npos && text[j] == '(';
}

// A word as the term it gives: a word typed inside its own double quotes ('"new york"', as
// other search programs take a phrase) is the text between them. The language has no way
// to write a double quote inside a term, so a word that still holds one is refused.
bool WordTerm(std::string& word) {
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') word = word.substr(1, word.size() - 2);
    return word.find('"') == std::string::npos;
}

// The expression of the words and options: every word or quoted phrase a term, joined by
// AND (OR with --or), the --not words as NOT terms after them, then the document items.
std::string ExpressionOfWords(const CSearchOptions& o) {
    std::string full;
    for (size_t i = 0; i < o.m_Words.size(); ++i)
        full += (i ? (o.m_bOr ? " OR " : " AND ") : "") + QuotedTerm(o.m_Words[i]);
    for (const std::string& w : o.m_NotWords) full += (full.empty() ? "NOT " : " NOT ") + QuotedTerm(w);
    if (!full.empty()) full = "FullText(" + full + ")";
    std::vector<std::string> items;
    if (!o.m_strNameGlob.empty()) items.push_back(NameItem(o.m_strNameGlob));
    if (!o.m_strSizeMin.empty()) items.push_back(SizeAtLeastItem(o.m_strSizeMin));
    if (!o.m_strSizeMax.empty()) items.push_back(SizeAtMostItem(o.m_strSizeMax));
    if (!o.m_strDays.empty()) items.push_back(DaysItem(true, o.m_strDays));
    return JoinExpressionParts(full, DocumentPart(items));
}

// The threshold warning as a terminal sentence: the system's text without the parts
// that speak of the dialog's buttons, and what the command line does instead of asking.
std::string ThresholdTerminalText() {
    return std::string("The Search file threshold has been exceeded. The Search file threshold is defined on the\n") +
           "Setup parameters page for the selected Library. This parameter can be turned off or set\n" +
           "to alert you when the search results exceed a given file count or exceeds a percentage\n" +
           "of the total files in the Library.\n" + "The current search results follow.\n";
}

// The Libraries a search names: the first argument (the usual form), the --library
// names in their order (each once), or with --all every Library of the CFG files in
// their loading order. With --library or --all every argument is a word.
std::vector<std::string> LibraryNames(CSearchOptions& o, const CTallowfinApp* app) {
    std::vector<std::string> names;
    if (o.m_bAll) {
        for (const auto& lib : app->m_pLibraries) names.push_back(lib->m_strName);
    } else if (!o.m_Libraries.empty()) {
        names = o.m_Libraries;
    } else {
        names.push_back(o.m_strName);
    }
    std::vector<std::string> once;
    for (const std::string& n : names)
        if (std::find(once.begin(), once.end(), n) == once.end()) once.push_back(n);
    return once;
}

int RunSearch(CCliContext& ctx, CSearchOptions o) {
    const bool named = o.m_bAll || !o.m_Libraries.empty();
    if (named && !o.m_strName.empty()) o.m_Words.insert(o.m_Words.begin(), o.m_strName);
    if (!named && o.m_strName.empty()) {
        ctx.Err() << "Name a Library to search, or give --library NAME or --all\n";
        return kExitFailure;
    }
    const bool filters = !o.m_NotWords.empty() || !o.m_strNameGlob.empty() || !o.m_strDays.empty() ||
                         !o.m_strSizeMin.empty() || !o.m_strSizeMax.empty() || o.m_bOr;
    if (o.m_Words.size() == 1 && IsExpression(o.m_Words[0])) {
        if (filters) {
            ctx.Err() << "--or, --not, --name, --days, --size-min and --size-max go with words, not with an expression\n";
            return kExitFailure;
        }
        o.m_strExpression = o.m_Words[0];
    } else {
        for (std::vector<std::string>* words : {&o.m_Words, &o.m_NotWords})
            for (std::string& w : *words)
                if (!WordTerm(w)) {
                    ctx.Err() << "A word or phrase cannot hold a double quote: " << w << "\n";
                    return kExitFailure;
                }
        o.m_strExpression = ExpressionOfWords(o);
        if (o.m_strExpression.empty()) {
            ctx.Err() << "Give words to search for, an expression, or --name, --days, --size-min or --size-max\n";
            return kExitFailure;
        }
    }
    std::unique_ptr<CTallowfinApp> app = ctx.LoadApp();
    if (!app) return kExitFailure;
    IPrompt& prompt = app->Prompt();
    const std::vector<std::string> names = LibraryNames(o, app.get());
    if (names.empty()) {
        ctx.Err() << "No Library is defined in the CFG files.\n";
        return kExitFailure;
    }
    const bool several = names.size() > 1;
    // A Library that is not defined is told and left out; the others are searched, and
    // the run ends with status 2.
    std::vector<CLibrary*> libraries;
    bool leftOut = false;
    for (const std::string& name : names) {
        CLibrary* lib = app->FindLibrary(name);
        if (!lib) {
            ctx.Err() << "No Library named \"" << name << "\" is defined in the CFG files.\n";
            leftOut = true;
        } else {
            libraries.push_back(lib);
        }
    }
    if (libraries.empty()) return kExitFailure;
    app->SelectCurrentLibrary(libraries.front()->m_strName);
    app->LogFormat("\nSEARCHSCREEN");

    // A command line has no search criteria to refine: at the threshold the dialog's
    // default, Continue, is taken and the verify run follows.
    class CCommandLineFront : public ISearchFront {
    public:
        CCommandLineFront(std::ostream& err, const CTallowfinApp& app, bool several)
            : m_Err(err), m_App(app), m_bSeveral(several) {}
        bool RefineAtThreshold() override {
            m_Err << "Tallowfin: ";
            if (m_bSeveral && m_App.m_pCurLibrary) m_Err << "Library \"" << m_App.m_pCurLibrary->m_strName << "\": ";
            m_Err << ThresholdTerminalText();
            return false;
        }

    private:
        std::ostream& m_Err;
        const CTallowfinApp& m_App;
        bool m_bSeveral;
    } front(ctx.Err(), *app, several);
    CSearchRequest request;
    request.m_strExpression = o.m_strExpression;
    std::string canonical = o.m_strExpression;
    {
        // The part as the pages would keep it, however the expression was typed (a text
        // that does not parse gets the search's message).
        SSearchParseError error;
        if (!CanonicalSearchText(o.m_strExpression, canonical, error)) canonical = o.m_strExpression;
        request.m_strFullTextPart = FullTextPartOf(canonical);
    }
    request.m_bRecordHistory = !o.m_bNoHistory;
    request.m_bCountOnly = o.m_bCount;
    request.m_bCountOnlyWhenNeeded = true;
    const CLibrariesResult result = SearchLibraries(*app, libraries, request, front, false);
    // A history that could not be saved costs no result: the results are printed, then
    // the failure is told once more after them and the status is 2.
    struct CHistoryNote {
        std::ostream& err;
        bool failed;
        ~CHistoryNote() {
            if (failed) err << "The search history could not be saved.\n";
        }
    } historyNote{ctx.Err(), !result.m_bHistorySaved};
    if (!result.m_bHistorySaved) leftOut = true;
    if (result.FailedCount() > 0) leftOut = true;
    std::ostream& out = ctx.Out();
    // With several Libraries the JSON lists each one named, whether it was searched, and
    // with --count its count.
    const auto librariesJson = [&] {
        nlohmann::json all = nlohmann::json::array();
        for (const std::string& name : names) {
            nlohmann::json j{{"name", name}, {"searched", false}};
            for (const CLibrarySearch& s : result.m_Searches) {
                if (s.m_strLibrary != name) continue;
                const SearchRunEnd end = s.m_Outcome.m_End;
                j["searched"] = end == SearchRunEnd::Performed || end == SearchRunEnd::Counted;
                if (s.m_Outcome.m_End == SearchRunEnd::Counted) j["count"] = s.m_pEngine->MatchedCount();
            }
            all.push_back(std::move(j));
        }
        return all;
    };
    if (result.m_End == SearchRunEnd::Counted) {
        // One Library: its count. Several: LIBRARY:COUNT for each one searched, as grep -c
        // gives FILE:COUNT.
        int matched = 0;
        for (const CLibrarySearch& s : result.m_Searches) {
            if (s.m_Outcome.m_End != SearchRunEnd::Counted) continue;
            const int n = s.m_pEngine->MatchedCount();
            matched += n;
            if (!o.m_bJson) {
                if (several) out << s.m_strLibrary << ":";
                out << n << "\n";
            }
        }
        if (o.m_bJson) {
            nlohmann::json doc = several ? nlohmann::json{{"expression", canonical}, {"libraries", librariesJson()}}
                                         : nlohmann::json{{"library", names.front()}, {"expression", canonical},
                                                          {"count", matched}};
            out << doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        }
        return leftOut ? kExitFailure : matched > 0 ? kExitOk : kExitNoMatch;
    }
    if (result.m_End != SearchRunEnd::Performed) return kExitFailure;
    const CResultList& list = result.m_List;
    const int count = static_cast<int>(list.size());
    app->LogFormat("\n\nSelected file count = %d", count);

    // The Files view's list and order; with --hits every occurrence of each file, read
    // through the engine of the Library that found it. Every engine holds the same terms.
    const CSearchEngine* termsOf = nullptr;
    for (const CLibrarySearch& s : result.m_Searches)
        if (s.m_Outcome.m_End == SearchRunEnd::Performed) {
            termsOf = s.m_pEngine.get();
            break;
        }
    const bool fullText = termsOf->TermCount() > 0;
    std::vector<CFileMatches> matchesOf(list.size());
    std::vector<CSearchTerm> terms;
    for (int t = 0; t < termsOf->TermCount(); ++t) terms.push_back(termsOf->Term(t));
    for (size_t i = 0; o.m_bHits && fullText && i < list.size(); ++i) {
        CFileMatches& m = matchesOf[i];
        if (ResultDocumentText(*result.EngineOf(list[i]), list[i].m_strPath, m.m_strText))
            m.m_Occurrences = FindOccurrences(m.m_strText, terms);
    }

    if (o.m_bJson) {
        nlohmann::json results = nlohmann::json::array();
        for (size_t i = 0; i < list.size(); ++i) {
            const FileEntry& e = list[i];
            const int rank = list.Rank(i);
            nlohmann::json j = nlohmann::json::object();
            PutText(j, "path", e.m_strPath);
            j["library"] = e.m_strLibrary;
            j["size"] = e.m_nSize;
            j["modified"] = IsoLocalTime(e.m_ftModified);
            j["hit_count"] = e.m_nHitCount;
            j["rank"] = rank < 0 ? nlohmann::json(nullptr) : nlohmann::json(rank);
            if (o.m_bHits) {
                const CFileMatches& m = matchesOf[i];
                nlohmann::json hits = nlohmann::json::array();
                for (const COccurrence& x : m.m_Occurrences) {
                    nlohmann::json h{{"term", termsOf->TermText(x.m_nTerm)},
                                     {"line", x.m_nLine},
                                     {"column", x.m_nColumn},
                                     {"offset", x.m_nOffset},
                                     {"length", x.m_nLength}};
                    PutText(h, "text", LineAt(m.m_strText, x.m_nOffset));
                    hits.push_back(std::move(h));
                }
                j["match_count"] = m.m_Occurrences.size();
                j["hits"] = std::move(hits);
            }
            results.push_back(std::move(j));
        }
        nlohmann::json doc = nlohmann::json::object();
        if (several) {
            doc["libraries"] = librariesJson();
        } else {
            doc["library"] = names.front();
        }
        doc["expression"] = canonical;
        doc["count"] = count;
        doc["results"] = std::move(results);
        out << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    } else {
        CColors colors;
        colors.on = o.m_strColor == "always" ||
                    (o.m_strColor == "auto" && isatty(STDOUT_FILENO) == 1 && !std::getenv("NO_COLOR") &&
                     std::string_view(std::getenv("TERM") ? std::getenv("TERM") : "dumb") != "dumb");
        const std::string afterPath = o.m_bNull ? std::string(1, '\0') : colors.Sep(":");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string path = colors.Path(list[i].m_strPath);
            if (!o.m_bHits || !fullText) {
                out << path << (o.m_bNull ? '\0' : '\n');
                continue;
            }
            // path:line:column:text, one row per occurrence, as grep -n and rg --vimgrep.
            for (const COccurrence& x : matchesOf[i].m_Occurrences)
                out << path << afterPath << colors.Number(x.m_nLine) << colors.Sep(":") << x.m_nColumn
                    << colors.Sep(":") << MarkedLine(matchesOf[i], x, colors) << "\n";
        }
    }
    if (count == 0) {
        prompt.Show(kNoMatchText);
        return leftOut ? kExitFailure : kExitNoMatch;
    }
    return leftOut ? kExitFailure : kExitOk;
}

// Prints the stored order, which is most recent first because RecordHistory inserts at the front.
// An empty history prints nothing and still counts as success.
int RunHistory(CCliContext& ctx, const std::string& name) {
    std::unique_ptr<CTallowfinApp> app = ctx.LoadApp(name);
    if (!app) return kExitFailure;
    for (const std::string& expression : app->m_pCurLibrary->m_SearchHistory) ctx.Out() << expression << "\n";
    return kExitOk;
}

}  // namespace

void AddSearchCommands(CLI::App& parser, CCliContext& ctx) {
    static CSearchOptions search;
    CLI::App* cmd = parser.add_subcommand(
        "search",
        "Search a Library and print the matching files, most hits first.\n"
        "The first argument names the Library. With --library NAME (repeated) or --all several Libraries are\n"
        "searched as one and every argument is a WORD: each file is listed once (as the first of the Libraries\n"
        "given lists it), all ranked together; the JSON names each file's Library, the plain lines do not.\n"
        "WORD... are words or quoted phrases that must all occur (any one with --or), for example\n"
        "  tallowfin-cli search Letters lynx 'new york' --not bobcat --name '*.txt' --days 30\n"
        "  tallowfin-cli search --library Letters --library Notes lynx\n"
        "or one search expression, for example\n"
        "  'FullText(\"lynx\" AND \"bobcat\"), Document(Name=\"*.txt\", Days <= 30)'\n"
        "A * inside or at either end of a word is a wildcard for any run of word characters, ? one character.\n"
        "Exit status: 0 files found, 1 none, 2 failure (also when a Library could not be searched: the others'\n"
        "files are still printed)");
    cmd->add_option("LIBRARY", search.m_strName, "Library name (with --library or --all: the first WORD)");
    cmd->add_option("WORD", search.m_Words, "Words or phrases, or one search expression");
    CLI::Option* library =
        cmd->add_option("-l,--library", search.m_Libraries, "A Library to search (may be repeated; in this order)")
            ->type_name("NAME")
            ->expected(1)
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cmd->add_flag("--all", search.m_bAll, "Search every Library of the CFG files (local ones first)")->excludes(library);
    cmd->add_flag("--or", search.m_bOr, "Files with any one of the words, not all of them");
    cmd->add_option("--not", search.m_NotWords, "A word or phrase the files must not hold (may be repeated)")
        ->expected(1)
        ->allow_extra_args(false)  // one word each time: the words after it are the search's
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cmd->add_option("--name", search.m_strNameGlob,
                    "File names matching the glob (* and ?, ignoring case); without a wildcard, names holding it");
    cmd->add_option("--days", search.m_strDays, "Files changed within the last N days");
    cmd->add_option("--size-min", search.m_strSizeMin, "Files of at least N bytes");
    cmd->add_option("--size-max", search.m_strSizeMax, "Files of at most N bytes");
    cmd->add_flag("--count", search.m_bCount,
                  "Stop after the count run and print the candidate file count (LIBRARY:COUNT for each of several)");
    cmd->add_flag("--hits", search.m_bHits,
                  "Print every occurrence of the terms as PATH:LINE:COLUMN:TEXT (the line of the match)");
    cmd->add_option("--color", search.m_strColor, "Highlight on a terminal: auto (the default), always or never")
        ->check(CLI::IsMember({"auto", "always", "never"}));
    cmd->add_flag("--null", search.m_bNull,
                  "End each path with a NUL byte instead of a new line (with --hits: instead of the first \":\")");
    cmd->add_flag("--json", search.m_bJson,
                  "Print the results as one JSON document (with --hits each match's line, column, byte offset and "
                  "length; a path or line that is not UTF-8 also as base64 in path_base64 / text_base64; with several "
                  "Libraries \"libraries\" lists each one and whether it was searched)");
    cmd->add_flag("--no-history", search.m_bNoHistory, "Leave the Library's search history as it is");
    cmd->callback([&ctx] { ctx.m_Action = [&ctx] { return RunSearch(ctx, search); }; });

    static std::string name;
    CLI::App* history = parser.add_subcommand("history", "Print a Library's search history, most recent first");
    history->add_option("NAME", name, "Library name")->required();
    history->callback([&ctx] { ctx.m_Action = [&ctx] { return RunHistory(ctx, name); }; });
}

}  // namespace tallowfin::cli
