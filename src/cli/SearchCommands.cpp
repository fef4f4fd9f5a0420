// tallowfin-cli search and history: the search run of the search pages' OK without
// the pages, printing the result files in the Files view's order.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <ostream>

#include <nlohmann/json.hpp>

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "core/platform/Format.h"
#include "core/platform/Time.h"
#include "core/results/ResultList.h"
#include "core/search/SearchEngine.h"
#include "core/search/SearchExpression.h"
#include "core/search/SearchFlow.h"
#include "core/search/SearchStart.h"

namespace tallowfin::cli {

namespace {

struct CSearchOptions {
    std::string m_strName, m_strExpression;
    bool m_bCount = false, m_bHits = false, m_bJson = false, m_bNoHistory = false;
};

struct CHit {
    int m_nTerm = 0;
    int64_t m_nPosition = 0;
    std::string m_strText;
};

// A last-write time in ISO 8601, local time with its offset.
std::string IsoLocalTime(FileTime ft) {
    timespec ts = TimespecFromFileTime(ft);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    char buf[64];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S%z", &tm);
    std::string s(buf, n);
    // +hhmm -> +hh:mm
    if (s.size() >= 5) s.insert(s.size() - 2, ":");
    return s;
}

// A hit string on one line of the text output, without the blanks it ends with.
std::string OneLine(std::string s) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

int RunSearch(CCliContext& ctx, const CSearchOptions& o) {
    std::unique_ptr<CTallowfinApp> app = ctx.LoadApp(o.m_strName);
    if (!app) return kExitFailure;
    IPrompt& prompt = app->Prompt();
    CLibrary& lib = *app->m_pCurLibrary;
    if (!o.m_bNoHistory && !CheckWritableLocations(ctx, *app, lib, false)) return kExitFailure;
    if (!SearchReadinessCheck(*app)) return kExitFailure;

    CSearchEngine engine(*app);
    if (engine.Create() != 1) return kExitFailure;
    app->LogFormat("\nSEARCHSCREEN");

    // A command line has no search criteria to refine: at the threshold the dialog's
    // default, Continue, is taken and the verify run follows.
    class CCommandLineFront : public ISearchFront {
    public:
        explicit CCommandLineFront(std::ostream& err) : m_Err(err) {}
        bool RefineAtThreshold() override {
            m_Err << "Search Threshold Exceeded: " << ThresholdText() << "\n(answered Continue)\n";
            return false;
        }

    private:
        std::ostream& m_Err;
    } front(ctx.Err());
    CSearchRequest request;
    request.m_strExpression = o.m_strExpression;
    {
        // The part as the pages would keep it, however the expression was typed (a text
        // that does not parse gets the flow's message).
        std::string canonical;
        SSearchParseError error;
        request.m_strFullTextPart = CanonicalSearchText(o.m_strExpression, canonical, error)
                                        ? FullTextPartOf(canonical)
                                        : FullTextPartOf(o.m_strExpression);
    }
    request.m_bRecordHistory = !o.m_bNoHistory;
    request.m_bCountOnly = o.m_bCount;
    request.m_bCountOnlyWhenNeeded = true;
    const CSearchOutcome outcome = RunSearchFlow(engine, lib, request, front);
    if (!outcome.m_bHistorySaved) return kExitFailure;
    if (outcome.m_End == SearchRunEnd::Counted) {
        int matched = engine.MatchedCount();
        if (o.m_bJson)
            ctx.Out() << nlohmann::json{{"library", o.m_strName}, {"expression", engine.CanonicalExpression()}, {"count", matched}}
                             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                      << "\n";
        else
            ctx.Out() << matched << "\n";
        return matched > 0 ? kExitOk : kExitNoMatch;
    }
    if (outcome.m_End != SearchRunEnd::Performed) return kExitFailure;
    const int count = engine.ResultCount();
    app->LogFormat("\n\nSelected file count = %d", count);

    // The Files view's list and order; each file's hits under it with --hits.
    const CResultList list = ReadResultList(engine, false);
    const bool fullText = engine.TermCount() > 0;
    std::vector<std::vector<CHit>> hitsOf(list.size());
    for (size_t i = 0; o.m_bHits && fullText && i < list.size(); ++i) {
        if (engine.PrepareHits(list[i].m_strPath) >= 0) {
            CHit hit;
            std::string text;
            while (engine.GetNextHitInFile(hit.m_nTerm, text, hit.m_nPosition) == 0) {
                hit.m_strText = text;
                hitsOf[i].push_back(hit);
            }
        }
        engine.ReleaseDocument();
    }

    std::ostream& out = ctx.Out();
    if (o.m_bJson) {
        nlohmann::json results = nlohmann::json::array();
        for (size_t i = 0; i < list.size(); ++i) {
            const FileEntry& e = list[i];
            const int rank = list.Rank(i);
            nlohmann::json j{{"path", e.m_strPath},
                             {"size", e.m_nSize},
                             {"modified", IsoLocalTime(e.m_ftModified)},
                             {"hit_count", e.m_nHitCount},
                             {"rank", rank < 0 ? nlohmann::json(nullptr) : nlohmann::json(rank)}};
            if (o.m_bHits) {
                nlohmann::json hits = nlohmann::json::array();
                for (const CHit& h : hitsOf[i])
                    hits.push_back({{"term", engine.TermText(h.m_nTerm)}, {"position", h.m_nPosition},
                                    {"text", h.m_strText}});
                j["hits"] = std::move(hits);
            }
            results.push_back(std::move(j));
        }
        nlohmann::json doc{{"library", o.m_strName},
                           {"expression", engine.CanonicalExpression()},
                           {"count", count},
                           {"results", std::move(results)}};
        out << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    } else {
        for (size_t i = 0; i < list.size(); ++i) {
            out << list[i].m_strPath << "\n";
            for (const CHit& h : hitsOf[i]) out << "\t" << h.m_nPosition << "\t" << OneLine(h.m_strText) << "\n";
        }
    }
    if (count == 0) {
        prompt.Show(kNoMatchText);
        return kExitNoMatch;
    }
    return kExitOk;
}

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
        "EXPRESSION is a search expression, for example\n"
        "  'FullText(\"lynx\" AND \"bobcat\"), Document(Name=\"*.txt\", Days <= 30)'\n"
        "Exit status: 0 files found, 1 none, 2 failure");
    cmd->add_option("NAME", search.m_strName, "Library name")->required();
    cmd->add_option("EXPRESSION", search.m_strExpression, "Search expression")->required();
    cmd->add_flag("--count", search.m_bCount, "Stop after the count run and print the candidate file count");
    cmd->add_flag("--hits", search.m_bHits, "Print each file's hits (position, hit string) under it");
    cmd->add_flag("--json", search.m_bJson, "Print the results as one JSON document");
    cmd->add_flag("--no-history", search.m_bNoHistory, "Leave the Library's search history as it is");
    cmd->callback([&ctx] { ctx.m_Action = [&ctx] { return RunSearch(ctx, search); }; });

    static std::string name;
    CLI::App* history = parser.add_subcommand("history", "Print a Library's search history, most recent first");
    history->add_option("NAME", name, "Library name")->required();
    history->callback([&ctx] { ctx.m_Action = [&ctx] { return RunHistory(ctx, name); }; });
}

}  // namespace tallowfin::cli
