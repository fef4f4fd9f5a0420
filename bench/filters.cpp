// Speed of the text filters: WordPerfect and office document megabytes per second
// (bytes_per_second, over the document files) and PDF pages per second (the "pages"
// rate). The documents are made here, the office ones from the test fixtures.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/OfficeXmlFilter.h"
#include "core/index/PdfFilter.h"
#include "core/index/WordPerfectFilter.h"
#include "core/platform/Prompt.h"
#include "core/index/OfficeZip.h"

namespace {

using namespace tallowfin;

// Builds documents from a small vocabulary, or reads them from the fixtures, and times the filters
// that turn them into text. The random generators have fixed seeds, so a given size gives the same
// words on each run with the same library. Making the input stays outside the timed loops. The
// WordPerfect and office filters get the document as a string, while the PDF filter gets a path
// and so needs a temporary file.
const char* const kWords[] = {"the", "quarterly", "report", "of", "sales", "shows", "a", "steady", "rise",
                              "in", "northern", "regions", "while", "costs", "fell", "by", "nine", "percent"};

// Lowest byte first whatever the machine's byte order: 16 becomes 10 00 00 00 in hex. The list
// constructor keeps the zero bytes, which a C string would end at.
std::string Le32(uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
            static_cast<char>((v >> 24) & 0xFF)};
}

// A WordPerfect file of about size bytes: words joined by 0x80 blanks, hard returns,
// tab subgroups, character codes and a format code now and then.
std::string MakeWordPerfect(size_t size) {
    // The header is padded with zeros to 16 bytes, the same 16 that Le32 stores in it and that
    // BM_WordPerfectFilter hands to the filter, so the three must change together.
    std::string f = "\xFF" "WPC" + Le32(16) + "\x01";
    f.resize(16, '\0');
    std::mt19937 rng(7);
    size_t n = 0;
    while (f.size() < size) {
        f += kWords[rng() % std::size(kWords)];
        // Out of 29 words, four are followed by something other than a blank: the 7th, 13th, 21st
        // and 29th. The remaining 25 get 0x80.
        switch (++n % 29) {
        case 0: f += "\xCC"; break;
        // The literal is split because a hex escape takes in all hex digits that follow, and "abc"
        // would be read as part of \x06.
        case 7: f += std::string("\xD0\x0A\x06" "abc", 6); break;
        // The explicit length keeps the zero byte inside the sequence; without it the string would
        // end after two bytes.
        case 13: f += std::string("\xF0\x41\x00\xF0", 4); break;
        case 21: f += std::string("\xD1\x02\x08" "zzzzz", 8); break;
        default: f += "\x80"; break;
        }
    }
    return f;
}

// A PDF of pages pages, each with lines lines of text in Helvetica.
std::string MakePdf(int pages, int lines) {
    std::vector<std::string> objects;
    objects.push_back("");  // catalog, filled below
    objects.push_back("");  // page tree
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    std::mt19937 rng(11);
    std::string kids;
    for (int p = 0; p < pages; ++p) {
        // The text starts at height 760 and T* moves down 12 units, so with 50 lines the last one
        // sits at 760 - 49 * 12 = 172, still on the 792-unit page.
        std::string stream = "BT /F1 10 Tf 50 760 Td 12 TL\n";
        for (int l = 0; l < lines; ++l) {
            std::string line;
            for (int w = 0; w < 12; ++w) line += std::string(kWords[rng() % std::size(kWords)]) + " ";
            // The words hold no parentheses or backslashes, so they can stand in a PDF string
            // without escapes.
            stream += "(" + line + ") Tj T*\n";
        }
        stream += "ET";
        objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
        // An object's number is its index plus one, so the size just after a push is the number of
        // the object pushed. The first page has its contents in object 4 and is itself object 5,
        // the next uses 6 and 7.
        const size_t contents = objects.size();
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                          "/Contents " + std::to_string(contents) + " 0 R >>");
        kids += std::to_string(objects.size()) + " 0 R ";
    }
    // The catalog and page tree keep numbers 1 and 2 because their places were reserved at the
    // start; the tree can be written only now that the page numbers are known.
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] = "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>";
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, since the cross-reference table must point at the
        // first byte of "N 0 obj".
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char entry[32];
        // A cross-reference entry must be exactly 20 bytes, which is why a blank stands before the
        // newline: 10 + 1 + 5 + 1 + 1 + 2.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", off);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

void BM_WordPerfectFilter(benchmark::State& state) {
    CScriptedPrompt prompt;
    CTallowfinApp app(prompt);
    const std::string file = MakeWordPerfect(static_cast<size_t>(state.range(0)));
    std::string text;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ExtractWPDText(app, file, 16, text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_WordPerfectFilter)->Arg(64 << 10)->Arg(4 << 20);

void BM_PdfFilter(benchmark::State& state) {
    CScriptedPrompt prompt;
    CTallowfinApp app(prompt);
    const int pages = static_cast<int>(state.range(0));
    // The process id keeps two runs at the same time from writing the same file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tallowfin-bench-" + std::to_string(::getpid()) + ".pdf")).string();
    {
        // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
        // closed before the filter opens it by path.
        std::ofstream(path, std::ios::binary) << MakePdf(pages, 50);
    }
    std::string text;
    for (auto _ : state) {
        if (LoadPdfText(app, path, text) != 1) {
            state.SkipWithError("the PDF did not load");
            break;
        }
    }
    // kIsRate divides the total by the elapsed time: 10 iterations of 20 pages in half a second
    // show as 400 pages per second.
    state.counters["pages"] = benchmark::Counter(static_cast<double>(state.iterations()) * pages,
                                                 benchmark::Counter::kIsRate);
    std::filesystem::remove(path);
}
BENCHMARK(BM_PdfFilter)->Arg(20)->Unit(benchmark::kMillisecond);

// A Word document of about the given size of text in many paragraphs and runs (what
// the filter reads is inflated XML several times that size), and the office documents
// LibreOffice made for the tests, filtered one after another.
void BM_OfficeFilter(benchmark::State& state) {
    std::vector<std::string> documents;
    if (state.range(0) > 0) {
        std::mt19937 rng(7);
        std::string body;
        // Only the words count towards the size, not the markup around them. Whole paragraphs of
        // four runs are added, so the last one may overshoot.
        for (size_t text = 0; text < static_cast<size_t>(state.range(0));) {
            std::string para = "<w:p>";
            for (int r = 0; r < 4; ++r) {
                std::string run;
                for (int w = 0; w < 6; ++w) run += std::string(kWords[rng() % std::size(kWords)]) + " ";
                text += run.size();
                para += "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" + run + "</w:t></w:r>";
            }
            body += para + "</w:p>";
        }
        documents.push_back(testing::MakeZip(testing::WordPackage(testing::WordDocumentXml(body))));
    } else {
        for (const char* name : {"harbour.odt", "harbour.docx", "harbour.fodt", "inventory.ods", "inventory.xlsx",
                                 "inventory.fods", "voyage.odp", "voyage.pptx", "voyage.fodp"}) {
            std::ifstream in(std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/office/" + name, std::ios::binary);
            documents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    // The speed is measured over the documents as built or read from disk, not over the text that
    // comes out.
    int64_t bytes = 0;
    for (const std::string& d : documents) bytes += static_cast<int64_t>(d.size());
    std::string text, reason;
    for (auto _ : state) {
        for (const std::string& d : documents) {
            if (ExtractOfficeText(d, text, reason) != 1) {
                // A break would leave only the inner loop, so the function returns.
                state.SkipWithError(reason.c_str());
                return;
            }
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.SetLabel(state.range(0) > 0 ? "generated .docx" : "the test fixtures");
}
BENCHMARK(BM_OfficeFilter)->Arg(0)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
