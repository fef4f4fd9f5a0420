// A Library's life through tallowfin-cli: create, list, show, index, search,
// incremental runs after edits, rename and delete; the exit statuses, the JSON output,
// the answers to questions, and bad input that must leave every file as it was.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "cli/CliFixture.h"
#include "core/index/PdfFilter.h"
#include "core/index/RunMarker.h"
#include "core/platform/File.h"

namespace tallowfin {
namespace {

namespace fs = std::filesystem;

// An empty part is found at position 0, so the tables below use "" as a message that puts no
// demand on stderr.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Splits at each '\n' and leaves out the newline. Text after the last newline is dropped, so
// "a\nb" gives only "a" and an empty text gives an empty vector. The size of the result is
// therefore the number of finished lines printed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(text.substr(at, nl - at));
    return out;
}

// Shifts six bits in for each digit and takes a byte out as soon as eight are waiting. "TQ=="
// brings in 19 and 16, which makes 1232 with 12 bits waiting; 1232 >> 4 is 77, the letter M, and
// the four bits left over are dropped at the padding. The input must hold only base64 digits and
// padding, because find() gives npos for anything else and the cast would set every bit.
std::string FromBase64(const std::string& s) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : s) {
        if (c == '=') break;
        bits = (bits << 6) | static_cast<uint32_t>(digits.find(c));
        // count is the number of bits not yet written out. Bits already written stay above them in
        // the word and are masked off by 0xFF or shifted out at the top, which is well defined for
        // an unsigned type.
        if ((count += 6) >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// GoogleTest builds a new fixture object and runs SetUp for each test, so each one starts with the
// same small tree and a configured but empty program. The counts expected in the tests rest on
// this tree: with Create's folders and extensions it gives five documents, and "fox" is in three
// of them. A file added here changes those numbers in many tests.
class CliWorkflowTest : public CliFixture {
protected:
    void SetUp() override {
        docs = dir / "docs";
        dir.Write("docs/fox.txt", "The quick brown fox jumps over the lazy dog.\n");
        // Three records hold the word: the most hits.
        dir.Write("docs/many.txt", "fox one." + std::string(300, ' ') + "fox two." + std::string(300, ' ') +
                                       "fox three.\n");
        // A name without an extension is taken only because the extension list in Create has a
        // lone "." in it.
        dir.Write("docs/README", "A lynx without an extension.\n");
        dir.Write("docs/skip.log", "fox in a file of another extension\n");
        dir.Write("docs/sub/deep.txt", "Deep down a lynx and a fox.\n");
        dir.Write("notes/n.doc", "Notes on the bobcat.\n");
        // The later runs name neither the configuration file nor the index root, so they depend on
        // this setup run having stored both. A fatal failure here keeps the test body from
        // running.
        ASSERT_EQ(Run({"--cfg", dir / "lib.cfg", "--index-root", dir / "index", "setup"}).status, 0);
    }

    // The order of the options matters: --subdirs and --ext belong to the --folder before them. So
    // docs is read with its sub-folders for .txt and extensionless names, and notes without
    // sub-folders for .doc. The mixed case of "txt" and "DOC" shows that extensions are stored in
    // upper case. The reorganisation point of 5 percent is low enough for small edits to reach it.
    CliResult Create(const std::string& name) {
        return Run({"library", "create", name, "--folder", docs, "--subdirs", "--ext", "txt,.", "--folder",
                    dir / "notes", "--ext", "DOC", "--owner", "Ann", "--reorg", "5"});
    }

    // Every file below the temp folder and its bytes.
    std::map<std::string, std::string> Snapshot() {
        // Two snapshots are equal only if the same paths exist with the same bytes; times are not
        // compared. Folders get a marker of their own, so an empty folder left behind also shows
        // as a difference.
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(dir.Path())) {
            std::string rel = fs::relative(e.path(), dir.Path()).string();
            // rfind with position 0 can match only at the start, so this is a prefix test. It
            // drops the folder itself and also the entries the recursive walk finds inside it.
            if (rel.rfind("run", 0) == 0) continue;  // the search vector file's folder
            files[rel] = e.is_regular_file() ? testing::TempDir::Read(e.path().string()) : "<dir>";
        }
        return files;
    }

    std::string docs;
};

TEST_F(CliWorkflowTest, CreateListShowIndexSearch) {
    CliResult r = Create("Docs");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "5 documents found")) << r.out;  // skip.log is not taken
    // Creating a library already preprocesses its folders and leaves the table file, which is why
    // the show command below says preprocessed before any index run.
    EXPECT_TRUE(fs::exists(dir / "index/Docs/tfindex.tbl"));

    std::string cfg = testing::TempDir::Read(dir / "lib.cfg");
    EXPECT_TRUE(Has(cfg, "Library1=Docs\n")) << cfg;
    EXPECT_TRUE(Has(cfg, "Owner1=Ann\n"));
    EXPECT_TRUE(Has(cfg, "ReorgPercent1=5\n"));
    EXPECT_TRUE(Has(cfg, "Reindex1=Y\n"));
    // Each folder has a section named by library and path, and each extension entry repeats both.
    // "txt" has become *.TXT and the lone dot has become "*.", in the order they were given.
    EXPECT_TRUE(Has(cfg, "[Docs|" + docs + "]\nSubDirs=Y\nExtensions=2\nExtension1=Docs|" + docs +
                             "|*.TXT\nExtension2=Docs|" + docs + "|*.\n"))
        << cfg;
    EXPECT_TRUE(Has(cfg, "[Docs|" + dir / "notes" + "]\nSubDirs=N\nExtensions=1\n"));

    r = Run({"library", "list"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "Docs\tAnn\tLocal Drives\t")) << r.out;

    r = Run({"library", "show", "Docs"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "Folder\t" + docs + "\tsub-folders\t*.TXT *.\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "Index\tpreprocessed, not indexed\n")) << r.out;

    // Not indexed yet: the search start's message and a failure.
    r = Run({"search", "Docs", "FullText(\"fox\")"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Has(r.err, "is missing or has not been created.")) << r.err;
    // The check command fails in the same way as the search for a library that has no index yet.
    EXPECT_EQ(Run({"check", "Docs"}).status, 2);

    r = Run({"index", "Docs"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "Docs: full index, 5 documents indexed")) << r.out;
    EXPECT_EQ(Run({"check", "Docs"}).status, 0);
    EXPECT_TRUE(Has(Run({"library", "show", "Docs"}).out, "Index\tindexed, 5 file items, 0 voided"));

    // Most hits first, in the Files view's order.
    r = Run({"search", "Docs", "FullText(\"fox\")"});
    ASSERT_EQ(r.status, 0) << r.err;
    // many.txt has three hits and the other two have one each. README and n.doc do not hold the
    // word.
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{docs + "/many.txt", docs + "/fox.txt", docs + "/sub/deep.txt"}));

    r = Run({"search", "Docs", "FullText(\"lynx\")", "--hits"});
    ASSERT_EQ(r.status, 0) << r.err;
    // A row is path, line, column and the text of the line, with columns counted from 1. In "Deep
    // down a lynx" the twelve characters before the word put it at column 13.
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{docs + "/README:1:3:A lynx without an extension.",
                                                      docs + "/sub/deep.txt:1:13:Deep down a lynx and a fox."}));

    // Both words together occur in three files, but the Document part keeps only names that match
    // *.doc, which leaves n.doc. With --count the number is printed in place of the paths.
    r = Run({"search", "Docs", "FullText(\"bobcat\" OR \"lynx\"), Document(Name=\"*.doc\")", "--count"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\n");

    // The history: most recent first, a repeated search moved to the head.
    r = Run({"history", "Docs"});
    EXPECT_EQ(Lines(r.out),
              (std::vector<std::string>{"FullText(\"bobcat\" OR \"lynx\"), Document(Name=\"*.doc\")",
                                        "FullText(\"lynx\")", "FullText(\"fox\")"}));
    EXPECT_EQ(Run({"search", "Docs", "FullText(\"fox\")", "--count"}).status, 0);
    EXPECT_EQ(Lines(Run({"history", "Docs"}).out).front(), "FullText(\"fox\")");
    // Still three after a fourth search: the repeated expression was moved to the head and not
    // stored twice.
    EXPECT_EQ(Lines(Run({"history", "Docs"}).out).size(), 3u);
    EXPECT_EQ(Run({"search", "Docs", "FullText(\"dog\")", "--no-history"}).status, 0);
    // The "dog" search ran with --no-history, so the head is still the search before it.
    EXPECT_EQ(Lines(Run({"history", "Docs"}).out).front(), "FullText(\"fox\")");

    r = Run({"dump-index", "Docs"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "ctlcount\t5\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "\tA\t1\t")) << r.out;
}

// The Files view's exchange sort over the result list (file-number order) swaps equal
// counts that come before a larger one; the command line prints that order too.
TEST_F(CliWorkflowTest, EqualHitCountsComeInTheFilesViewsOrder) {
    // The result list starts as a, b, c with 1, 1 and 2 hits. Comparing the first place with each
    // later one leaves a and b alone, then swaps a with c and gives c, b, a. The next pass finds b
    // and a equal and changes nothing, so b ends before a. A stable sort would print a before b
    // and fail here.
    dir.Write("ties/a.txt", "a fox\n");
    dir.Write("ties/b.txt", "another fox\n");
    // The 300 spaces put the two words into separate records, so this file counts two hits. With a
    // shorter gap the ranks expected below might not hold.
    dir.Write("ties/c.txt", "fox one." + std::string(300, ' ') + "fox two.\n");
    ASSERT_EQ(Run({"library", "create", "Ties", "--folder", dir / "ties", "--ext", "txt"}).status, 0);
    ASSERT_EQ(Run({"index", "Ties"}).status, 0);
    CliResult r = Run({"search", "Ties", "FullText(\"fox\")", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::pair<std::string, int>> rows;
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    for (const auto& f : doc["results"])
        rows.emplace_back(fs::path(f["path"].get<std::string>()).filename().string(), f["rank"].get<int>());
    // Rank is the share of the highest hit count in percent: 2 of 2 is 100 and 1 of 2 is 50.
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, int>>{{"c.txt", 100}, {"b.txt", 50}, {"a.txt", 50}}));
}

TEST_F(CliWorkflowTest, ExitStatusesAndJson) {
    ASSERT_EQ(Create("Docs").status, 0);
    ASSERT_EQ(Run({"index", "Docs"}).status, 0);

    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;  // on stderr
    };
    // The statuses are 0 for files found, 1 for a valid search that finds nothing and 2 for an
    // error. The third row also fixes how positions are counted: FullText("fox" has 14 characters,
    // so a missing parenthesis is reported at character 15, one past the end.
    const Case cases[] = {
        {{"search", "Docs", "FullText(\"zebra\")"}, 1, "No files match the selection criteria!\nTry a new search."},
        {{"search", "Docs", "FullText(\"zebra\")", "--count"}, 1, ""},
        {{"search", "Docs", "FullText(\"fox\""}, 2,
         "Improper search criteria.\nAt character 15: expected AND, OR, NOT, PROX[n] or \")\" after the term, found "
         "the end of the expression."},
        {{"search", "Nope", "FullText(\"fox\")"}, 2, "No Library named \"Nope\""},
        {{"index", "Nope"}, 2, "No Library named \"Nope\""},
        {{"check", "Nope"}, 2, "No Library named \"Nope\""},
        {{"library", "show", "Nope"}, 2, "No Library named \"Nope\""},
        {{"search", "Docs", "FullText(\"fox\")"}, 0, ""},
    };
    for (const Case& c : cases) {
        CliResult r = Run(c.args);
        // The failure text reads args[1] and args.back(), so a row needs at least two arguments.
        EXPECT_EQ(r.status, c.status) << c.args[1] << " " << c.args.back() << "\n" << r.err;
        EXPECT_TRUE(Has(r.err, c.message)) << r.err;
    }

    CliResult r = Run({"search", "Docs", "FullText(\"fox\")", "--json", "--hits"});
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json doc = nlohmann::json::parse(r.out);
    // The count is of files, not of hits: many.txt, fox.txt and sub/deep.txt.
    EXPECT_EQ(doc["count"], 3);
    ASSERT_EQ(doc["results"].size(), 3u);
    const auto& first = doc["results"][0];
    EXPECT_EQ(first["path"], docs + "/many.txt");
    EXPECT_EQ(first["hit_count"], 3);
    EXPECT_EQ(first["rank"], 100);
    EXPECT_EQ(first["size"], fs::file_size(docs + "/many.txt"));
    // Every occurrence with its line, column and byte offset; the line is its text.
    EXPECT_EQ(first["match_count"], 3);
    ASSERT_EQ(first["hits"].size(), 3u);
    EXPECT_EQ(first["hits"][1]["offset"], 308);
    EXPECT_EQ(first["hits"][1]["line"], 1);
    EXPECT_EQ(first["hits"][1]["column"], 309);
    EXPECT_EQ(first["hits"][1]["length"], 3);
    EXPECT_EQ(first["hits"][1]["term"], "fox");
    // The text is the whole line and not a piece around the match, so the second hit's text still
    // begins with the first sentence.
    EXPECT_EQ(first["hits"][1]["text"].get<std::string>().substr(0, 8), "fox one.");
    EXPECT_EQ(doc["results"][1]["rank"], 33);  // 1 of 3 hits
    // ISO 8601 local time with its offset.
    std::string modified = first["modified"];
    // The date and time take 19 characters and an offset such as +02:00 takes 6, which makes 25.
    // The T that parts date and time is at index 10.
    EXPECT_EQ(modified.size(), 25u) << modified;
    EXPECT_EQ(modified[10], 'T');

    r = Run({"search", "Docs", "FullText(\"zebra\")", "--json"});
    EXPECT_EQ(r.status, 1);
    // A search that finds nothing still prints a complete JSON document with an empty result list,
    // so a caller can parse stdout whether the status is 0 or 1.
    EXPECT_EQ(nlohmann::json::parse(r.out)["results"].size(), 0u);
    r = Run({"search", "Docs", "FullText(\"fox\")", "--json", "--count"});
    // Together with --json, --count gives an object with a count field and not the bare number.
    EXPECT_EQ(nlohmann::json::parse(r.out)["count"], 3);

    // Only NOT terms: every file without the word, no hits and no rank.
    r = Run({"search", "Docs", "FullText(NOT \"fox\")", "--json", "--hits"});
    ASSERT_EQ(r.status, 0) << r.err;
    doc = nlohmann::json::parse(r.out);
    // Five documents less the three that hold "fox" leave README and n.doc.
    ASSERT_EQ(doc["results"].size(), 2u);
    EXPECT_EQ(doc["results"][0]["path"], docs + "/README");
    EXPECT_EQ(doc["results"][1]["path"], dir / "notes/n.doc");
    for (const auto& result : doc["results"]) {
        EXPECT_EQ(result["hit_count"], 0);
        // The rank is null and not 0, so a reader of the JSON has to expect both a number and null
        // in this field.
        EXPECT_TRUE(result["rank"].is_null());
        EXPECT_EQ(result["hits"].size(), 0u);
    }
    EXPECT_EQ(Lines(Run({"search", "Docs", "FullText(NOT \"fox\"), Document(Name=\"*.doc\")"}).out),
              std::vector<std::string>{dir / "notes/n.doc"});

    // A search of document parameters only: every file counts one hit, no rank stars.
    r = Run({"search", "Docs", "Document(Name=\"*.doc\")", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    doc = nlohmann::json::parse(r.out);
    ASSERT_EQ(doc["results"].size(), 1u);
    EXPECT_EQ(doc["results"][0]["hit_count"], 1);
}

TEST_F(CliWorkflowTest, IncrementalRunsAfterEditsAndTheReorganisationAnswer) {
    ASSERT_EQ(Create("Docs").status, 0);
    ASSERT_EQ(Run({"index", "Docs"}).status, 0);

    // Nothing changed: an incremental run that indexes nothing.
    CliResult r = Run({"index", "Docs", "--incremental"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The number of documents indexed is the number the library holds, not the number read in this
    // run, so it says 5 although nothing was done.
    EXPECT_TRUE(Has(r.out, "incremental index, 5 documents indexed (5 file items, 0 voided)")) << r.out;

    // A new document, a changed one and a deleted one.
    dir.Write("docs/new.txt", "A wolverine arrived.\n");
    dir.Write("docs/fox.txt", "The quick brown fox met an ocelot.\n");
    // After these three edits the index should hold 7 items: the 5 old ones, one for new.txt and a
    // second one for fox.txt. Two are voided, the old fox.txt and the deleted README, which leaves
    // 5 live documents.
    fs::remove(docs + "/README");
    // Without --full or --incremental the program chooses the kind of run itself, and here a
    // complete index lets it run incrementally. The reorganisation question gets its default
    // answer because --yes is not given.
    r = Run({"index", "Docs"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The voided share of the bytes is above 5 %, and the question is answered No.
    EXPECT_TRUE(Has(r.err, "The library has reached the reorganization percent point.")) << r.err;
    EXPECT_TRUE(Has(r.err, "(answered No)")) << r.err;
    EXPECT_TRUE(Has(r.out, "incremental index, 5 documents indexed (7 file items, 2 voided)")) << r.out;

    EXPECT_EQ(Lines(Run({"search", "Docs", "FullText(\"wolverine\")"}).out),
              std::vector<std::string>{docs + "/new.txt"});
    // "ocelot" is only in the new text of fox.txt, so finding it shows that the changed document
    // was read again.
    EXPECT_EQ(Lines(Run({"search", "Docs", "FullText(\"ocelot\")"}).out), std::vector<std::string>{docs + "/fox.txt"});
    EXPECT_EQ(Lines(Run({"search", "Docs", "FullText(\"lynx\")"}).out),
              std::vector<std::string>{docs + "/sub/deep.txt"});
    EXPECT_EQ(Run({"search", "Docs", "FullText(\"lazy\")"}).status, 1);  // the old text of fox.txt

    // --yes answers Yes: the full index follows and drops the voided items.
    dir.Write("docs/new.txt", "A wolverine left.\n");
    r = Run({"--yes", "index", "Docs"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "(answered Yes)")) << r.err;
    EXPECT_TRUE(Has(r.out, "full index, 5 documents indexed (5 file items, 0 voided)")) << r.out;

    // --full always rebuilds; --incremental needs a complete index.
    EXPECT_TRUE(Has(Run({"index", "Docs", "--full"}).out, "full index"));
    // With one of its files gone the index no longer counts as complete. An explicit --incremental
    // then fails with status 2, while the plain command falls back to a full index.
    fs::remove(dir / "index/Docs/tfindex00.tdx");
    r = Run({"index", "Docs", "--incremental"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Has(r.err, "has no complete index")) << r.err;
    EXPECT_TRUE(Has(Run({"index", "Docs"}).out, "full index"));
}

TEST_F(CliWorkflowTest, APdfThePdfFilterRefusesIsListedNotAsked) {
    // Plain text under a .pdf name, which the PDF filter cannot accept. good.txt beside it shows
    // that the rest of the library is still indexed.
    dir.Write("pdf/bad.pdf", "this is not a PDF document at all\n");
    dir.Write("pdf/good.txt", "a good text\n");
    ASSERT_EQ(Run({"library", "create", "Pdf", "--folder", dir / "pdf", "--ext", "PDF,TXT"}).status, 0);

    // --cancel-on-error cancels at a document that cannot be read; a refused one is not.
    CliResult r = Run({"index", "Pdf", "--cancel-on-error"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Nothing may go to stderr, neither an error nor a question, because a refused document is
    // reported only in the summary on stdout.
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_TRUE(Has(r.out, "2 documents indexed (2 file items, 0 voided)")) << r.out;
    EXPECT_TRUE(Has(r.out, "Pdf: 1 document refused, indexed by name only")) << r.out;
    EXPECT_EQ(Lines(Run({"search", "Pdf", "FullText(\"good\")"}).out), std::vector<std::string>{dir / "pdf/good.txt"});
    // The refused file is still found by its name, and the name in the search can be given without
    // its extension.
    EXPECT_EQ(Lines(Run({"search", "Pdf", "Document(Name=\"bad\")"}).out), std::vector<std::string>{dir / "pdf/bad.pdf"});
    r = Run({"check", "Pdf", "--refused"});
    EXPECT_TRUE(Has(r.out, "refused\t" + dir / "pdf/bad.pdf" + "\tPDF file")) << r.out;
}

TEST_F(CliWorkflowTest, BinaryAndEmptyFilesAreFoundByNameAndTheRefusedListed) {
    // The length is given because the string constructor would otherwise stop at the first NUL and
    // the file would no longer be binary. The literal is split after \x7F because the E and F that
    // follow are hexadecimal digits and would be read as part of the escape.
    dir.Write("mixed/tool", std::string("\x7F" "ELF\0\0\0\0", 8) + " uniqueword inside a program\n");
    dir.Write("mixed/empty.txt", "");
    dir.Write("mixed/letter.txt", "a letter about the uniqueword\n");
    ASSERT_EQ(Run({"library", "create", "Mixed", "--folder", dir / "mixed", "--ext", "txt,."}).status, 0);
    CliResult r = Run({"index", "Mixed"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The empty file and the binary one both count as indexed. Only the binary one is refused, so
    // an empty file is an ordinary document without words.
    EXPECT_TRUE(Has(r.out, "3 documents indexed (3 file items, 0 voided)")) << r.out;
    EXPECT_TRUE(Has(r.out, "Mixed: 1 document refused, indexed by name only (tallowfin-cli check --refused lists them)\n"
                           "  1\ta binary file (NUL bytes in its first 8 KB)\n"))
        << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;  // no question for a refused document

    // The word is also in mixed/tool, behind the NUL bytes, but a refused file's content is not
    // searched.
    EXPECT_EQ(Lines(Run({"search", "Mixed", "FullText(\"uniqueword\")"}).out),
              std::vector<std::string>{dir / "mixed/letter.txt"});
    EXPECT_EQ(Lines(Run({"search", "Mixed", "Document(Name=\"tool\")"}).out), std::vector<std::string>{dir / "mixed/tool"});
    EXPECT_EQ(Lines(Run({"search", "Mixed", "Document(Name=\"empty\")"}).out),
              std::vector<std::string>{dir / "mixed/empty.txt"});

    r = Run({"check", "Mixed"});
    EXPECT_TRUE(Has(r.out, "Mixed: 1 document refused")) << r.out;
    // The tab tells a listing row from the summary line, which has the word refused too. Without
    // --refused only the number is given.
    EXPECT_FALSE(Has(r.out, "refused\t")) << r.out;
    r = Run({"check", "Mixed", "--refused"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Has(r.out, "refused\t" + dir / "mixed/tool" + "\ta binary file (NUL bytes in its first 8 KB)\n")) << r.out;
}

TEST_F(CliWorkflowTest, CheckReportsTheTextCacheOfFilteredDocuments) {
    dir.Write("pdf/two.pdf", testing::TempDir::Read(std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/two-pages.pdf"));
    dir.Write("pdf/plain.txt", "plain text is read from its file\n");
    ASSERT_EQ(Run({"library", "create", "Pdf", "--folder", dir / "pdf", "--ext", "PDF,TXT"}).status, 0);
    ASSERT_EQ(Run({"index", "Pdf"}).status, 0);
    CliResult r = Run({"check", "Pdf"});
    EXPECT_EQ(r.status, 0);
    // Only the PDF went through a filter, so the cache counts one document out of the two in the
    // library.
    EXPECT_TRUE(Has(r.out, "Pdf: text cache of 1 filtered documents, ")) << r.out;
    EXPECT_TRUE(Has(r.out, "Pdf: trigram postings, ")) << r.out;
    EXPECT_TRUE(Has(r.out, " bytes, used (1 segments)\n")) << r.out;

    // Postings that no longer match the index are reported and left unused; an index
    // without them is checked as before.
    fs::resize_file(dir / "index/Pdf/tfindex.tgp", fs::file_size(dir / "index/Pdf/tfindex.tgp") - 1);
    r = Run({"check", "Pdf"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Has(r.out, " bytes, ignored (they do not match the index)\n")) << r.out;
    fs::remove(dir / "index/Pdf/tfindex.tgp");
    r = Run({"check", "Pdf"});
    EXPECT_EQ(r.status, 0);
    // Without a postings file the line is left out altogether, and the search below still finds
    // its document from the index alone.
    EXPECT_FALSE(Has(r.out, "trigram postings")) << r.out;
    EXPECT_EQ(Lines(Run({"search", "Pdf", "FullText(\"plain\")"}).out), std::vector<std::string>{dir / "pdf/plain.txt"});
}

TEST_F(CliWorkflowTest, WithoutThePdfModuleOnlyPdfsAreLeftOut) {
    dir.Write("pdf/two.pdf", testing::TempDir::Read(std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/two-pages.pdf"));
    dir.Write("pdf/plain.txt", "plain text about the zeppelin is read from its file\n");
    dir.Write("not-a-module.so", "this is no shared object\n");
    ASSERT_EQ(Run({"library", "create", "Pdf", "--folder", dir / "pdf", "--ext", "PDF,TXT"}).status, 0);
    struct Case {
        // module is the path handed to the program and why is the part of its message that tells
        // this cause from the other.
        std::string module, why;
    };
    // The first path does not exist, so the message lists where it looked. The second is a file
    // that cannot be loaded as a shared object, so the message only has to name it.
    for (const Case& c : std::vector<Case>{{dir / "missing.so", "not found (looked for\n    " + dir / "missing.so"},
                                           {dir / "not-a-module.so", dir / "not-a-module.so"}}) {
        // This has the form of a shell assignment, with the path quoted for the shell. It stays in
        // force for later runs until env is cleared, so both the index run and the search below
        // work without the module.
        env = "TALLOWFIN_PDF_MODULE=" + ShellQuote(c.module) + " ";
        // --full is needed because the files do not change between the rounds, and an incremental
        // run would have nothing to read again.
        CliResult r = Run({"index", "Pdf", "--full"});
        ASSERT_EQ(r.status, 0) << r.err;
        // Told once, then the PDF is refused: indexed by its name and listed.
        const std::string told = "its PDF module libtallowfin_pdf.so could not be loaded";
        // The first and the last place of the sentence are the same only if it occurs once. The
        // Has test comes first because a missing sentence gives npos for both and would pass the
        // comparison.
        EXPECT_TRUE(Has(r.err, told) && r.err.find(told) == r.err.rfind(told)) << r.err;
        EXPECT_TRUE(Has(r.err, c.why)) << r.err;
        EXPECT_TRUE(Has(r.out, "2 documents indexed (2 file items, 0 voided)")) << r.out;
        EXPECT_TRUE(Has(r.out, std::string("  1\t") + kPdfModuleMissingReason + "\n")) << r.out;
        r = Run({"search", "Pdf", "FullText(\"zeppelin\")"});
        EXPECT_EQ(Lines(r.out), std::vector<std::string>{dir / "pdf/plain.txt"}) << r.err;
    }
    // The assignment has to go before the last index run, which shows that the same library
    // becomes fully searchable once the module loads. The PDF is then found by its text too.
    env.clear();
    ASSERT_EQ(Run({"index", "Pdf", "--full"}).status, 0);
    EXPECT_EQ(Lines(Run({"search", "Pdf", "FullText(\"zeppelin\")"}).out),
              (std::vector<std::string>{dir / "pdf/plain.txt", dir / "pdf/two.pdf"}));
}

// --hits lists the occurrences in the text a filter gives (lines and columns of that
// text), for a PDF as for an office document.
TEST_F(CliWorkflowTest, HitsAreListedInTheTextOfFilteredDocuments) {
    const std::string fixtures = std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/";
    dir.Write("f/two.pdf", testing::TempDir::Read(fixtures + "two-pages.pdf"));
    dir.Write("f/harbour.docx", testing::TempDir::Read(fixtures + "office/harbour.docx"));
    ASSERT_EQ(Run({"library", "create", "F", "--folder", dir / "f", "--ext", "PDF,DOCX"}).status, 0);
    ASSERT_EQ(Run({"index", "F"}).status, 0);
    // The loop variable is a string because the list holds plain literals and the word is joined
    // to other text below.
    for (const std::string word : {"zeppelin", "cello"}) {
        const CliResult files = Run({"search", "F", "FullText(\"" + word + "\")"});
        ASSERT_EQ(files.status, 0) << files.err;
        const CliResult r = Run({"search", "F", "FullText(\"" + word + "\")", "--hits"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> rows = Lines(r.out);
        ASSERT_FALSE(rows.empty()) << word << " found in " << files.out;
        for (const std::string& row : rows) {
            // The plain search names the file, and each hit row must begin with that path and a
            // colon. Only the first file is compared, so each word has to occur in just one of the
            // two fixtures.
            EXPECT_EQ(row.rfind(Lines(files.out)[0] + ":", 0), 0u) << row;
            std::string lower = row;
            // The search finds other spellings of a lower-case word, so the row is lowered before
            // it is compared. The lambda takes an unsigned char because std::tolower is undefined
            // for negative values, which bytes above 127 can be in a plain char.
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            EXPECT_TRUE(Has(lower, word)) << row;
        }
    }
}

// A search whose PDFs are read by the verification workers (no text cache, so the
// filter runs) tells the missing module as a search without workers does.
TEST_F(CliWorkflowTest, ASearchWithoutThePdfModuleTellsItOnce) {
    const std::string pdf = testing::TempDir::Read(std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/two-pages.pdf");
    std::vector<std::string> texts;
    // Twelve PDFs and twelve texts, all holding "zeppelin", give the 24 results expected while the
    // module still works.
    for (int i = 0; i < 12; ++i) {
        dir.Write("pdf/p" + std::to_string(i) + ".pdf", pdf);
        dir.Write("pdf/t" + std::to_string(i) + ".txt", "the zeppelin of text " + std::to_string(i) + "\n");
        texts.push_back(dir / ("pdf/t" + std::to_string(i) + ".txt"));
    }
    // Sorted as strings, so t10.txt comes before t2.txt. The result is compared without sorting,
    // so the program has to print files with equal hits in this same order.
    std::sort(texts.begin(), texts.end());
    ASSERT_EQ(Run({"library", "create", "Pdf", "--folder", dir / "pdf", "--ext", "PDF,TXT"}).status, 0);
    ASSERT_EQ(Run({"index", "Pdf", "--full"}).status, 0);
    EXPECT_EQ(Lines(Run({"search", "Pdf", "FullText(\"zeppelin\")"}).out).size(), 24u);
    // These two files are the text cache. With them gone the search has to run the filter on the
    // PDFs to check the word, and that is where the missing module shows.
    fs::remove(dir / "index/Pdf/tfindex.txd");
    fs::remove(dir / "index/Pdf/tfindex.txi");
    env = "TALLOWFIN_PDF_MODULE=" + ShellQuote(dir / "missing.so") + " ";
    const CliResult r = Run({"search", "Pdf", "FullText(\"zeppelin\")"});
    // The PDFs that cannot be read drop out of the result, but the texts still match, so the
    // search succeeds.
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string told = "its PDF module libtallowfin_pdf.so could not be loaded";
    EXPECT_TRUE(Has(r.err, told) && r.err.find(told) == r.err.rfind(told)) << r.err;
    EXPECT_EQ(Lines(r.out), texts) << r.err;
}

TEST_F(CliWorkflowTest, AnIndexInUseIsLeftAlone) {
    ASSERT_EQ(Create("Docs").status, 0);
    ASSERT_EQ(Run({"index", "Docs"}).status, 0);
    // Taken before the marker is set. The comparison at the end comes after Finish, so it also
    // shows that the marker leaves nothing behind.
    const auto before = Snapshot();
    CRunMarker held;  // an index run
    ASSERT_EQ(held.Begin(dir / "index/Docs", RunKind::Incremental), CRunMarker::kBegun);
    // The first element names its type because the plain brace lists after it give the compiler
    // nothing to deduce one from.
    for (std::vector<std::string> args : {std::vector<std::string>{"index", "Docs"},
                                          {"index", "Docs", "--full"},
                                          {"library", "rename", "Docs", "Other"}}) {
        CliResult r = Run(args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_TRUE(Has(r.err, "A sharing violation has occured on the Control file")) << r.err;
    }
    // The marker must be released before the last snapshot, or its own trace in the index folder
    // would count as a change.
    ASSERT_TRUE(held.Finish());
    EXPECT_EQ(Snapshot(), before);
}

// An incremental run that stops before it changes anything (another run is writing the
// index) fails: its message and a failing status, and no summary as if it had indexed.
TEST_F(CliWorkflowTest, AnIncrementalRunThatStopsFails) {
    ASSERT_EQ(Create("Docs").status, 0);
    ASSERT_EQ(Run({"index", "Docs"}).status, 0);
    // A new document gives the run real work to do, so its absence from the index is due to the
    // stop and not to an unchanged tree.
    dir.Write("docs/new.txt", "a new lynx\n");
    CRunMarker running;
    ASSERT_EQ(running.Begin(dir / "index/Docs", RunKind::Incremental), CRunMarker::kBegun);
    // Taken while the marker is held, unlike in the test before, because the marker is still held
    // when the comparison is made.
    const auto before = Snapshot();
    const CliResult r = Run({"index", "Docs"});
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_FALSE(r.err.empty());
    // The summary goes to stdout, so a script that reads only that stream must not see one for a
    // run that did nothing.
    EXPECT_FALSE(Has(r.out, "documents indexed")) << r.out;
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(CliWorkflowTest, AnUnfinishedIndexWithoutItsTableFileIsIndexedAgain) {
    ASSERT_EQ(Create("Docs").status, 0);
    ASSERT_EQ(Run({"index", "Docs"}).status, 0);
    // What an interrupted preprocessing run leaves: its marker, and no table file.
    dir.Write("index/Docs/tfindex.run", std::string("TFRM\0\0\0\0", 8));
    fs::remove(dir / "index/Docs/tfindex.tbl");
    CliResult check = Run({"check", "Docs"});
    EXPECT_EQ(check.status, 2);
    EXPECT_TRUE(Has(check.err, "was left unfinished by an interrupted index run. Reindex the Library.")) << check.err;
    CliResult index = Run({"index", "Docs"});
    // The plain index command recovers by itself: it says on stderr that a run was interrupted,
    // builds a full index, writes the table file again and removes the marker.
    EXPECT_EQ(index.status, 0) << index.err;
    EXPECT_TRUE(Has(index.err, "was interrupted before it finished")) << index.err;
    EXPECT_TRUE(Has(index.out, "Docs: full index, 5 documents indexed")) << index.out;
    EXPECT_TRUE(fs::exists(dir / "index/Docs/tfindex.tbl"));
    EXPECT_FALSE(fs::exists(dir / "index/Docs/tfindex.run"));
    // Without the marker the missing table file is refused.
    fs::remove(dir / "index/Docs/tfindex.tbl");
    // The marker alone makes the difference between the two outcomes: with it a missing table file
    // means an interrupted run, without it the file is taken as deleted and the run stops.
    CliResult refused = Run({"index", "Docs"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(Has(refused.err, "has been deleted or does not exist!!")) << refused.err;
}

TEST_F(CliWorkflowTest, TheSearchThresholdWarnsAndContinues) {
    // 5 file items; "fox" has 3 candidates.
    ASSERT_EQ(Run({"library", "create", "F2", "--folder", docs, "--subdirs", "--ext", "TXT,.", "--folder",
                   dir / "notes", "--ext", "DOC", "--refine", "F:2"})
                  .status,
              0);
    ASSERT_EQ(Run({"library", "create", "F3", "--folder", docs, "--subdirs", "--ext", "TXT,.", "--folder",
                   dir / "notes", "--ext", "DOC", "--refine", "F:3"})
                  .status,
              0);
    ASSERT_EQ(Run({"library", "create", "L59", "--folder", docs, "--subdirs", "--ext", "TXT,.", "--folder",
                   dir / "notes", "--ext", "DOC", "--refine", "L:59"})
                  .status,
              0);
    // Three libraries over the same files, which differ only in the threshold. All are indexed
    // before the searches, so each search works on five file items.
    for (const char* name : {"F2", "F3", "L59"}) ASSERT_EQ(Run({"index", name}).status, 0);
    // A terminal sentence: the system's words without the dialog's buttons.
    const char* warning =
        "Tallowfin: The Search file threshold has been exceeded. The Search file threshold is defined on the\n"
        "Setup parameters page for the selected Library. This parameter can be turned off or set\n"
        "to alert you when the search results exceed a given file count or exceeds a percentage\n"
        "of the total files in the Library.\n"
        "The current search results follow.\n";
    struct Case {
        const char* library;
        const char* expression;
        bool warned;
    };
    // The limit must be exceeded, not only reached: 3 candidates are more than 2 but not more than
    // 3. For the percentage, 3 * 100 = 300 is compared with 59 * 5 = 295, so 60 would give no
    // warning. The last two rows join two terms and expect no warning, although fox OR lynx finds
    // four files and the limit is 2.
    const Case cases[] = {
        {"F2", "FullText(\"fox\")", true},
        {"F3", "FullText(\"fox\")", false},
        {"L59", "FullText(\"fox\")", true},  // 300 > 295
        {"F2", "FullText(\"fox\" OR \"lynx\")", false},
        {"F2", "FullText(\"fox\" PROX[9] \"dog\")", false},
    };
    for (const Case& c : cases) {
        CliResult r = Run({"search", c.library, c.expression});
        EXPECT_EQ(r.status, 0) << c.library << " " << c.expression << "\n" << r.err;
        EXPECT_EQ(Has(r.err, warning), c.warned) << c.library << " " << c.expression << "\n" << r.err;
        // The warning asks for nothing here. It must hold no instruction to choose a button and no
        // automatic answer, and the results must still be printed on stdout.
        EXPECT_FALSE(Has(r.err, "Select")) << r.err;
        EXPECT_FALSE(Has(r.err, "answered")) << r.err;
        EXPECT_FALSE(r.out.empty());
    }
}

TEST_F(CliWorkflowTest, RenameAndDelete) {
    ASSERT_EQ(Create("Docs").status, 0);
    ASSERT_EQ(Run({"index", "Docs"}).status, 0);
    // This search puts one entry into the history, so that the rename below has something to carry
    // over.
    ASSERT_EQ(Run({"search", "Docs", "FullText(\"fox\")"}).status, 0);

    CliResult r = Run({"library", "rename", "Docs", "Papers"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir / "index/Docs"));
    EXPECT_TRUE(fs::exists(dir / "index/Papers/tfindex.ctl"));
    EXPECT_EQ(Run({"search", "Docs", "FullText(\"fox\")"}).status, 2);
    EXPECT_EQ(Run({"search", "Papers", "FullText(\"fox\")"}).status, 0);
    // The history went with the name.
    EXPECT_EQ(Lines(Run({"history", "Papers"}).out), std::vector<std::string>{"FullText(\"fox\")"});
    std::string cfg = testing::TempDir::Read(dir / "lib.cfg");
    // The library name stands in the list, in the section names and in the extension entries, so
    // its complete absence shows that each of these was rewritten. The folder is called docs in
    // lower case and does not match.
    EXPECT_FALSE(Has(cfg, "Docs")) << cfg;

    r = Run({"library", "delete", "Papers"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The question is printed but the deletion goes ahead without --yes, unlike the reorganisation
    // question, which is answered No by default.
    EXPECT_TRUE(Has(r.err, "You are about to delete the library\n      Papers.\nAre you sure?")) << r.err;
    EXPECT_FALSE(fs::exists(dir / "index/Papers"));
    EXPECT_EQ(Run({"library", "list"}).out, "");
    cfg = testing::TempDir::Read(dir / "lib.cfg");
    EXPECT_FALSE(Has(cfg, "Papers")) << cfg;
    EXPECT_TRUE(fs::exists(docs + "/fox.txt"));  // the documents stay
}

TEST_F(CliWorkflowTest, BadInputChangesNothing) {
    ASSERT_EQ(Create("Docs").status, 0);
    ASSERT_EQ(Run({"index", "Docs"}).status, 0);
    dir.Write("afile", "x");
    // One character over the limit of 34, used for the library name and for the owner.
    const std::string name35(35, 'n');

    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Puts the two command words before the arguments of a row, so that a row shows only what is
    // wrong with it.
    auto create = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{"library", "create"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    // Each row has one fault and sits close to the limit where there is one: 101 for a percentage,
    // 35 characters for a name, an empty number after "F:". The name New is used again and again,
    // so a row that did create its library would disturb the rows after it. The last rows do the
    // same for rename, delete, search and index.
    const Case cases[] = {
        {create({"a/b", "--folder", docs, "--ext", "TXT"}), "cannot name a folder"},
        {create({".hidden", "--folder", docs, "--ext", "TXT"}), "cannot name a folder"},
        {create({name35, "--folder", docs, "--ext", "TXT"}), "The Library name is limited to 34 characters."},
        {create({"New", "--folder", docs, "--ext", "TXT", "--owner", name35}),
         "The Owner name is limited to 34 characters."},
        {create({"Docs", "--folder", docs, "--ext", "TXT"}), "A Library named \"Docs\" already exists."},
        {create({"New", "--folder", dir / "missing", "--ext", "TXT"}), "is not an acceptable folder name!"},
        {create({"New", "--folder", dir / "afile", "--ext", "TXT"}), "is not an acceptable folder name!"},
        {create({"New", "--folder", docs}), "needs --ext"},
        {create({"New", "--folder", docs, "--ext", ","}), "needs --ext"},
        {create({"New", "--folder", docs, "--ext", "T*T"}), "needs --ext"},
        {create({"New", "--ext", "TXT", "--folder", docs}), "--ext must follow the --folder"},
        {create({"New", "--folder", docs, "--ext", "TXT", "--ext", "DOC"}), "Give one --ext for each --folder"},
        {create({"New", "--folder", docs, "--ext", "TXT", "--reorg", "101"}),
         "Index Reorganization greater than 100 percent!"},
        {create({"New", "--folder", docs, "--ext", "TXT", "--reorg", "1x"}),
         "Index Reorganization Percentage value is not numeric!"},
        {create({"New", "--folder", docs, "--ext", "TXT", "--refine", "L:101"}),
         "Refine Search Level Percentage is greater than 100 percent!"},
        {create({"New", "--folder", docs, "--ext", "TXT", "--refine", "F:"}),
         "Refine Search File Count value not entered or zero!"},
        {create({"New", "--folder", docs, "--ext", "TXT", "--refine", "X"}), "--refine takes"},
        {create({"New", "--folder", docs, "--ext", "TXT", "--scope", "4"}), "an Network library"},
        {create({"New", "--folder", docs, "--ext", "TXT", "--scope", "3"}), "does not contain a Tallowfin"},
        {create({"New", "--folder", docs, "--ext", "TXT", "--index-root", dir / "missing"}),
         "The index folder cannot be written"},
        {create({"New", "--folder", dir / "sub-empty", "--ext", "TXT"}), "There are no files in the Library"},
        {{"library", "rename", "Docs", "Docs"}, "A Library named \"Docs\" already exists."},
        {{"library", "rename", "Docs", ""}, "No name was entered for the name change."},
        {{"library", "rename", "Docs", "x|y"}, "cannot name a folder"},
        {{"library", "rename", "Nope", "Other"}, "No Library named \"Nope\""},
        {{"library", "delete", "Nope"}, "No Library named \"Nope\""},
        {{"search", "Docs", "FullText(\"fox\" AND)"}, "Improper search criteria."},
        {{"search", "Docs", "fo"}, "Search criteria must contain at least 1 word of at least 3 searachable characters!"},
        {{"index", "Docs", "--index-root", dir / "missing"}, "is missing from the Tallowfin Index folder"},
    };
    // This folder exists but is empty, so its row passes the folder check and fails only because
    // there are no files. It is made before the snapshot so as not to count as a change.
    fs::create_directories(dir / "sub-empty");
    const auto before = Snapshot();
    for (const Case& c : cases) {
        CliResult r = Run(c.args);
        // The failure text reads args[2], so each row needs at least three arguments.
        EXPECT_EQ(r.status, 2) << c.args[1] << " " << c.args[2] << "\n" << r.err;
        EXPECT_TRUE(Has(r.err, c.message)) << c.message << "\n" << r.err;
        // The comparison is made after each row, so a failure names the command that changed
        // something, and each row is known to start from the same state.
        EXPECT_EQ(Snapshot(), before) << c.args[1] << " " << c.args[2];
    }
}

TEST_F(CliWorkflowTest, ProgressLineOnlyOnATerminal) {
    ASSERT_EQ(Create("Docs").status, 0);
    CliResult r = Run({"index", "Docs"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Has(r.err, "Indexing Docs")) << r.err;  // stderr is a file here

    // Under a pseudo-terminal (script(1) from util-linux) the line is drawn.
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "script(1) is not installed";
    // This command does not go through Run, so it sets the user folders itself. Without them the
    // program would use the real user's settings and not find the library made above.
    std::string inner = "HOME=" + ShellQuote(dir / "home") + " XDG_CONFIG_HOME=" + ShellQuote(dir / "config") +
                        " XDG_DATA_HOME=" + ShellQuote(dir / "data") + " XDG_RUNTIME_DIR=" + ShellQuote(dir / "run") +
                        " " + ShellQuote(TALLOWFIN_CLI) + " index Docs --full";
    // The inner command is already quoted for its own shell and is quoted once more to be a single
    // argument of -c. With -e, script returns the status of the command it ran, and without it the
    // status check below would say nothing about the index run. The terminal output is collected
    // in a file.
    std::string cmd = "script -qec " + ShellQuote(inner) + " /dev/null </dev/null >" + ShellQuote(dir / "tty");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string tty = testing::TempDir::Read(dir / "tty");
    // The carriage return shows that the line is drawn over itself and not printed anew for each
    // step.
    EXPECT_TRUE(Has(tty, "\rIndexing Docs 100%")) << tty;
    EXPECT_TRUE(Has(tty, "MB/s  5 documents")) << tty;
    EXPECT_TRUE(Has(tty, "Docs: full index, 5 documents indexed")) << tty;
}

TEST_F(CliWorkflowTest, LogFileOnlyWithTheOption) {
    ASSERT_EQ(Create("Docs").status, 0);
    ASSERT_EQ(Run({"index", "Docs"}).status, 0);
    EXPECT_FALSE(fs::exists(dir / "logfile.txt"));
    // The option is accepted before the command here and after its arguments in the search below.
    ASSERT_EQ(Run({"--log", "index", "Docs", "--full"}).status, 0);
    std::string log = testing::TempDir::Read(dir / "logfile.txt");
    EXPECT_TRUE(Has(log, "Index routine mode=FULLINDEX")) << log;
    ASSERT_EQ(Run({"search", "Docs", "FullText(\"fox\")", "--log"}).status, 0);
    log = testing::TempDir::Read(dir / "logfile.txt");
    EXPECT_TRUE(Has(log, "SEARCHSCREEN")) << log;
    // The three files that hold "fox" in the fixture's tree.
    EXPECT_TRUE(Has(log, "Selected file count = 3")) << log;
}

// Words and options build the expression; the history shows what they built.
TEST_F(CliWorkflowTest, WordsAndOptionsBuildTheExpression) {
    ASSERT_EQ(Create("Docs").status, 0);
    ASSERT_EQ(Run({"index", "Docs"}).status, 0);
    const std::string deep = docs + "/sub/deep.txt", fox = docs + "/fox.txt", many = docs + "/many.txt",
                      readme = docs + "/README", notes = dir / "notes/n.doc";
    // found is what the words select and expression is what the history must show. "LYNX" finds
    // nothing because the word with capitals matches only that spelling, while "lynx" finds any.
    // One argument with spaces is a phrase, so the "and" in it is text and no operator. The size
    // rows rest on the fixture: many.txt has 627 bytes, fox.txt 45 and deep.txt 28.
    struct Case { std::vector<std::string> args; std::vector<std::string> found; const char* expression; } cases[] = {
        {{"lynx", "fox"}, {deep}, "FullText(\"lynx\" AND \"fox\")"},
        {{"LYNX", "fox"}, {}, "FullText(\"LYNX\" AND \"fox\")"},
        {{"a lynx and"}, {deep}, "FullText(\"a lynx and\")"},
        {{"lynx", "bobcat", "--or"}, {readme, deep, notes}, "FullText(\"lynx\" OR \"bobcat\")"},
        {{"fox", "--not", "lynx", "--not", "lazy"}, {many}, "FullText(\"fox\" NOT \"lynx\" NOT \"lazy\")"},
        {{"--not", "lynx", "fox"}, {fox, many}, "FullText(\"fox\" NOT \"lynx\")"},  // --not takes one word
        {{"--not", "fox", "--name", "*.doc"}, {notes}, "FullText(NOT \"fox\"), Document(Name=\"*.doc\")"},
        {{"f*x", "--name", "f*"}, {fox}, "FullText(\"f*x\"), Document(Name=\"f*\")"},
        {{"--size-min", "100", "--days", "2"}, {many}, "Document(Size => 100, Days <= 2)"},
        {{"fox", "--size-max", "50"}, {fox, deep}, "FullText(\"fox\"), Document(Size <= 50)"},
        {{"fulltext( \"lynx\" )"}, {readme, deep}, "FullText(\"lynx\")"},
        {{"\"a lynx and\"", "--not", "\"lazy\""}, {deep}, "FullText(\"a lynx and\" NOT \"lazy\")"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"search", "Docs"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CliResult r = Run(args);
        EXPECT_EQ(r.status, c.found.empty() ? 1 : 0) << c.expression << "\n" << r.err;
        // Both lists are sorted because this test is about which files are found; their order is
        // tested elsewhere.
        std::vector<std::string> got = Lines(r.out), want = c.found;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.expression;
        // The newest entry is the expression just built. This holds for the search without a
        // result too, so a status of 1 still enters the history.
        EXPECT_EQ(Lines(Run({"history", "Docs"}).out).front(), c.expression);
    }
    // An expression already says everything, so the options that build one are refused beside it.
    CliResult r = Run({"search", "Docs", "FullText(\"fox\")", "--not", "lynx"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Has(r.err, "go with words, not with an expression")) << r.err;
    // A quote inside a phrase would end it early in the built expression. A pair around the whole
    // word is accepted, as the last row of the table shows.
    r = Run({"search", "Docs", "say \"lynx"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Has(r.err, "A word or phrase cannot hold a double quote: say \"lynx\n")) << r.err;
    r = Run({"search", "Docs"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Has(r.err, "Give words to search for")) << r.err;
    r = Run({"search", "Docs", "lynx", "fox", "--or", "--not", "dog"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Has(r.err, "Illegal to mix OR operator with other search operations.")) << r.err;
}

// The --hits rows against grep -n -i -w on the same tree: the same lines, one row per
// occurrence; odd file names through --null and the JSON's base64.
TEST_F(CliWorkflowTest, HitsListEveryOccurrenceAsGrepDoes) {
    // The first line and the third have two matches each. With the two lines of b.txt, where
    // "lynxes" is not the whole word, this gives 6 rows on 4 different lines.
    dir.Write("tree/a.txt", "The lynx and the LYNX.\nno cat here\nbobcat, lynx; lynx\n");
    dir.Write("tree/sub/b.txt", "lynxes are not lynx\r\nLynx\n");
    dir.Write("tree/c.txt", "nothing\n");
    ASSERT_EQ(Run({"library", "create", "T", "--folder", dir / "tree", "--subdirs", "--ext", "txt"}).status, 0);
    ASSERT_EQ(Run({"index", "T"}).status, 0);
    CliResult r = Run({"search", "T", "FullText(\"lynx\")", "--hits"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> rows = Lines(r.out);
    EXPECT_EQ(rows.size(), 6u) << r.out;
    // In "bobcat, lynx; lynx" fourteen characters come before the second match, so its column is
    // 15.
    EXPECT_TRUE(Has(r.out, dir / "tree/a.txt" + ":3:15:bobcat, lynx; lynx\n")) << r.out;
    std::set<std::string> ours;
    for (const std::string& row : rows) {
        // The search for colons starts behind the temporary folder's path, so a colon in that path
        // cannot be taken for a separator. The first colon ends the file name and the second ends
        // the line number. What is kept is file and line, and the set folds several matches on a
        // line into one entry, as grep prints them.
        const size_t first = row.find(':', dir.Path().size());
        ours.insert(row.substr(0, row.find(':', first + 1)));
    }
    // The output file lies outside the tree, so grep does not read what it is writing.
    const std::string grep = "grep -r -n -i -w lynx " + ShellQuote(dir / "tree") + " > " + ShellQuote(dir / "grep.out");
    ASSERT_EQ(std::system(grep.c_str()), 0);
    std::set<std::string> theirs;
    for (const std::string& row : Lines(testing::TempDir::Read(dir / "grep.out"))) {
        const size_t first = row.find(':', dir.Path().size());
        theirs.insert(row.substr(0, row.find(':', first + 1)));
    }
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(ours.size(), 4u);

    // Colour only when asked (stdout is a file here); the match is marked, not the line.
    r = Run({"search", "T", "FullText(\"lynx\")", "--hits", "--color=always"});
    // Each match has its own pair of colour codes and the "; " between them has none.
    EXPECT_TRUE(Has(r.out, "\x1b[01;31mlynx\x1b[0m; \x1b[01;31mlynx\x1b[0m\n")) << r.out;
    EXPECT_FALSE(Has(Run({"search", "T", "FullText(\"lynx\")", "--hits"}).out, "\x1b["));
    EXPECT_EQ(Run({"search", "T", "FullText(\"lynx\")", "--color=sometimes"}).status, 2);

    // A name with a new line and one that is not UTF-8.
    dir.Write("tree/new\nline.txt", "x lynx\n");
    dir.Write("tree/bad\xff.txt", "lynx\n");
    ASSERT_EQ(Run({"index", "T"}).status, 0);
    r = Run({"search", "T", "FullText(\"lynx\")", "--null"});
    ASSERT_EQ(r.status, 0) << r.err;
    // With --null a NUL ends the path in place of the newline, so a name that itself holds a
    // newline can still be told apart.
    EXPECT_TRUE(Has(r.out, std::string(dir / "tree/new\nline.txt") + '\0')) << r.out;
    EXPECT_TRUE(Has(r.out, std::string(dir / "tree/bad\xff.txt") + '\0'));
    r = Run({"search", "T", "FullText(\"lynx\")", "--null", "--hits"});
    // Together with --hits the NUL takes the place of the colon after the path only. Line, column
    // and text keep their colons and the row still ends with a newline.
    EXPECT_TRUE(Has(r.out, std::string(dir / "tree/new\nline.txt") + '\0' + "1:3:x lynx\n")) << r.out;
    r = Run({"search", "T", "FullText(\"lynx\")", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The flags show that both odd names were really met in the loop; without them a result that
    // lacks them would pass.
    bool sawBad = false, sawNewLine = false;
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    for (const auto& result : doc["results"]) {
        const std::string path = result["path"];
        if (result.contains("path_base64")) {
            // JSON text must be valid Unicode, so path shows the replacement character (bytes EF
            // BF BD) for the bad byte. The base64 field carries the exact bytes of the name, which
            // a caller needs to open the file.
            EXPECT_EQ(FromBase64(result["path_base64"]), dir / "tree/bad\xff.txt");
            EXPECT_NE(path.find("\xef\xbf\xbd"), std::string::npos);
            sawBad = true;
        }
        // A newline can be escaped in JSON, so this name arrives unchanged in path and needs no
        // base64 field.
        if (path == dir / "tree/new\nline.txt") sawNewLine = !result.contains("path_base64");
    }
    EXPECT_TRUE(sawBad);
    EXPECT_TRUE(sawNewLine);
}

}  // namespace
}  // namespace tallowfin
