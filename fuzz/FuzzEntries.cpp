// The fuzz targets' entry points. Readers that take a path get the input through a file
// in a scratch folder of this process; the rest take it from memory.
#include "FuzzEntries.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "core/app/TallowfinApp.h"
#include "core/index/ControlFile.h"
#include "core/index/IndexFolder.h"
#include "core/index/IndexFormat.h"
#include "core/index/HtmlFilter.h"
#include "core/index/LegacyOfficeFilter.h"
#include "core/index/LibraryIndexer.h"
#include "core/index/OfficeXmlFilter.h"
#include "core/index/PdfFilter.h"
#include "core/index/TableFile.h"
#include "core/index/TextCache.h"
#include "core/index/Trigram.h"
#include "core/index/WordPerfectFilter.h"
#include "core/platform/Directory.h"
#include "core/platform/File.h"
#include "core/platform/ProfileFile.h"
#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"
#include "core/results/DocumentTitle.h"
#include "core/index/EpubFilter.h"
#include "core/index/MailFilter.h"
#include "core/index/RtfFilter.h"
#include "core/index/RtfReader.h"
#include "core/results/RtfWriter.h"
#include "core/search/DocumentFilter.h"
#include "core/search/SearchEngine.h"
#include "core/search/SearchExpression.h"
#include "core/search/SearchStart.h"
#include "core/search/SearchTerm.h"

namespace tallowfin::fuzz {

namespace {

// Hands the bytes of one input to the program's readers and drops most of what they return, so a
// target normally fails only when a reader crashes or hangs. The legacy Office and rich text
// targets go further and abort when a result breaks a rule. The scratch folder, the shared
// application object and the indexed Library are function-local statics: they are built on first
// use and serve later inputs too. Targets therefore write to fixed file names and replace what the
// input before them left. FuzzTargets ties a name to each entry point for the driver.
constexpr double kNow = 46000.5;  // a fixed "now" for the date items (2025-12-09, noon)

// A scratch folder for this process, removed at its end.
class CScratch {
public:
    CScratch() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tallowfin-fuzz-XXXXXX";
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // string. On failure m_strPath stays empty, and the destructor then has nothing to remove.
        if (::mkdtemp(pattern.data())) m_strPath = pattern;
    }
    ~CScratch() {
        std::error_code ec;
        // The error_code overload reports a failure through ec instead of throwing, which matters
        // in a destructor that runs at process exit.
        if (!m_strPath.empty()) std::filesystem::remove_all(m_strPath, ec);
    }
    const std::string& Path() const { return m_strPath; }
    // Returns the path even when the file could not be opened, so the reader under test may find
    // no file there. With size 0 the file is opened but nothing is written. A name with a
    // subfolder needs that folder to exist: the blocklib and textcache users create theirs first.
    std::string Write(const std::string& name, const uint8_t* data, size_t size) const {
        const std::string path = JoinPath(m_strPath, name);
        CFile file;
        if (file.Open(path, OpenMode::Create, Share::Shared) && size > 0) file.Write(data, size);
        return path;
    }

private:
    std::string m_strPath;
};

CScratch& Scratch() {
    // Built on the first call. The statics that hold an application object call Scratch() while
    // they are being constructed, so this one is finished before them and destroyed after them:
    // the folder outlives its users.
    static CScratch scratch;
    return scratch;
}

// An application object over the scratch folder, whose prompt answers everything with
// its default and forgets what it was shown.
struct CFuzzApp {
    // Must stay declared before m_App, whose initializer takes it: members are constructed in the
    // order of declaration.
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App{m_Prompt};
    CFuzzApp() {
        m_App.Settings().SetPath(JoinPath(Scratch().Path(), "settings.conf"));
        m_App.m_strLocalCFGLocation = JoinPath(Scratch().Path(), "tallowfin.cfg");
        m_App.m_nScreenWidth = 1024;
        m_App.m_nScreenHeight = 768;
    }
    // Targets get the application through here rather than through m_App, so that messages
    // recorded for one input do not pile up over a long run.
    CTallowfinApp& App() {
        m_Prompt.Clear();
        return m_App;
    }
};

CFuzzApp& SharedApp() {
    static CFuzzApp app;
    return app;
}

// The length is passed along, so zero bytes inside the input stay in the string instead of ending
// it.
std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// A Library of one document, indexed once; the inputs replace its block file 0.
class CBlockLibrary {
public:
    // The order matters: the folders and the document come first, then the application's
    // locations, then the Library that names them, then the two index steps. The path and size of
    // block file 0 are taken last, from the finished index.
    CBlockLibrary() {
        const std::string root = JoinPath(Scratch().Path(), "blocklib");
        const std::string docs = JoinPath(root, "docs");
        MakeDirectories(docs);
        MakeDirectories(JoinPath(root, "index"));
        // The sentence has 49 characters, so the loop stops after 62 rounds with 3038 bytes. It
        // holds the words that both expressions in Search look for: alpha, gamma, words and small.
        std::string text;
        while (text.size() < 3000) text += "alpha beta gamma delta words of a small document ";
        m_Scratch.Write("blocklib/docs/a.txt", reinterpret_cast<const uint8_t*>(text.data()), text.size());
        CTallowfinApp& app = m_App.m_App;
        app.m_strLocalIndexRoot = JoinPath(root, "index");
        app.m_strLocalCFGLocation = JoinPath(root, "tallowfin.cfg");
        auto lib = std::make_unique<CLibrary>();
        lib->m_strName = "Lib";
        lib->m_strOwner = "o";
        lib->m_strDateCreated = "01/02/2003";
        lib->m_strScope = "2";
        lib->m_strIndexUpdate = "M";
        lib->m_strRefineType = "N";
        lib->m_strReorgPercent = "99";
        CLibraryFolder folder;
        folder.m_strPath = docs;
        folder.m_Extensions.push_back({"*.TXT"});
        lib->m_Folders.push_back(folder);
        // The application owns the Library from here on and lib is empty. The selection by name
        // comes after this, because the Library has to be in the list to be found.
        app.m_pLibraries.push_back(std::move(lib));
        app.SelectCurrentLibrary("Lib");
        CSilentProgress progress;
        CLibraryIndexer pre(app, progress);
        // The full index builds on what the preprocessing made, so it runs only when that returned
        // 0.
        if (pre.PreprocessLibrary() == 0) {
            CSilentProgress full;
            RunFullIndex(app, full);
        }
        m_strBlock0 = BlockFilePath(IndexFolderPath(app, *app.m_pCurLibrary), 0);
        // Taken before any input overwrites the file, so this is the length the indexer itself
        // wrote.
        m_nBlockBytes = static_cast<size_t>(StatPath(m_strBlock0).size);
    }

    void Search(const uint8_t* data, size_t size) {
        // Half the inputs are cut or padded to the length the control file asks for, so
        // the rows themselves are read.
        std::string bytes = Text(data, size);
        // An odd first byte selects the resize: 0x41 brings the input to m_nBlockBytes, by cutting
        // it or adding zero bytes, while 0x42 leaves its length alone. The byte is not consumed;
        // it stays the first byte of the block file.
        if (size > 0 && (data[0] & 1)) bytes.resize(m_nBlockBytes, '\0');
        {
            // The inner scope ends the life of this file object before the engine is created over
            // the same index.
            CFile block;
            if (!block.Open(m_strBlock0, OpenMode::Create, Share::Shared)) return;
            if (!bytes.empty()) block.Write(bytes.data(), bytes.size());
        }
        CSearchEngine engine(m_App.App());
        engine.SetVectorFolder(JoinPath(Scratch().Path(), "blocklib/run"));
        if (engine.Create() != 1) return;
        for (const char* expression : {"FullText(\"alpha\" AND \"gam*\")", "FullText(\"words\" PROX[3] \"small\")"}) {
            // Each expression goes through both modes. The files are closed and the expression is
            // parsed again before Verify, so that it does not start from the state the Count run
            // left behind.
            engine.CloseFiles();
            if (!engine.ParseSearchExpression(expression, kNow)) continue;
            engine.Run(SearchMode::Count);
            engine.CloseFiles();
            engine.ParseSearchExpression(expression, kNow);
            engine.Run(SearchMode::Verify);
        }
        engine.CloseFiles();
    }

private:
    // Declared first, so that the scratch folder exists before the other members and the
    // constructor body use it.
    CScratch& m_Scratch = Scratch();
    CFuzzApp m_App;
    std::string m_strBlock0;
    size_t m_nBlockBytes = 0;
};

}  // namespace

int FuzzControlFile(const uint8_t* data, size_t size) {
    const std::string path = Scratch().Write("tfindex.ctl", data, size);
    CFile file;
    if (!file.Open(path, OpenMode::Read, Share::Shared)) return 0;
    CControlCounters counters;
    // The result of the check is not used: the full read below runs even on counters that failed
    // it, since it has to cope with them by itself.
    if (ReadControlCounters(file, counters)) CheckControlCounters(counters);
    CControlFileData ctl;
    // front() needs at least one item. The first lookup takes its name and folder from the data
    // itself; the second uses a fixed name that the items need not hold.
    if (ReadControlFile(file, ctl, true) == 0 && !ctl.m_Items.empty()) {
        const CFileItem& first = ctl.m_Items.front();
        FindFileItem(ctl.m_Items, ctl.m_NameRows, first.m_strName, first.m_nFolder);
        FindFileItem(ctl.m_Items, ctl.m_NameRows, "readme.txt", 0);
    }
    return 0;
}

int FuzzTableFile(const uint8_t* data, size_t size) {
    const std::string path = Scratch().Write("tfindex.tbl", data, size);
    CFrequentTrigrams table;
    if (LoadTableFile(path, table) != kTableLoaded) return 0;
    // Reached only with a table that loaded. The lookups cover both ends of the letter range and
    // two trigrams between them.
    for (const char* t : {"AAA", "THE", "ZZZ", "ING"})
        PatternRow(table, static_cast<unsigned char>(t[0]), static_cast<unsigned char>(t[1]),
                   static_cast<unsigned char>(t[2]));
    return 0;
}

int FuzzBlockFile(const uint8_t* data, size_t size) {
    // The first call pays for indexing the small Library; later calls only replace its block file
    // 0 and search again.
    static CBlockLibrary library;
    library.Search(data, size);
    return 0;
}

int FuzzProfile(const uint8_t* data, size_t size) {
    CProfileFile profile;
    profile.Parse(Text(data, size));
    // Reads back each key that the parser itself listed, both as text and as a number, so values
    // that are no numbers reach GetInt as well.
    for (const std::string& section : profile.Sections())
        for (const std::string& key : profile.Keys(section)) {
            std::string value;
            profile.GetString(section, key, value);
            profile.GetInt(section, key, 0);
        }
    // The same bytes as a CFG file: the Library definitions and the search history.
    const std::string path = Scratch().Write("tallowfin.cfg", data, size);
    CTallowfinApp& app = SharedApp().App();
    // The application object is shared between inputs and targets, so Libraries left from before
    // must not mix with those of this input.
    app.m_pLibraries.clear();
    app.m_pCurLibrary = nullptr;
    app.m_strLocalCFGLocation = path;
    (void)app.LoadLibraries(path, false);  // garbled bytes may fail to load: the point of the run
    app.ReadSearchHistory();
    // The current Library is one of those in the list, so the pointer is reset before the list is
    // cleared and never refers to a destroyed object.
    app.m_pCurLibrary = nullptr;
    app.m_pLibraries.clear();
    return 0;
}

int FuzzSettings(const uint8_t* data, size_t size) {
    const std::string path = Scratch().Write("settings.conf", data, size);
    CTallowfinApp& app = SharedApp().App();
    app.Settings().SetPath(path);
    app.LoadSettings();
    std::vector<uint8_t> bytes;
    // The same bytes serve a second time, now as the hex text of a single stored value.
    CSettingsStore::FromHex(Text(data, size), bytes);
    return 0;
}

int FuzzWordPerfect(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const int64_t offset = WPDDocumentOffset(file);
    // A negative offset means that there is no document to extract. The upper limit protects the
    // cast below: 4294967296 would turn into 0 and point at the wrong place.
    if (offset < 0 || offset > UINT32_MAX) return 0;
    std::string text;
    ExtractWPDText(SharedApp().App(), file, static_cast<uint32_t>(offset), text);
    return 0;
}

int FuzzPdf(const uint8_t* data, size_t size) {
    std::string title;
    FindPdfTitle(std::string_view(reinterpret_cast<const char*>(data), size), title);
    const std::string path = Scratch().Write("doc.pdf", data, size);
    std::string text;
    LoadPdfText(SharedApp().App(), path, text, false);
    return 0;
}

int FuzzExpression(const uint8_t* data, size_t size) {
    const std::string text = Text(data, size);
    std::vector<CSearchTerm> terms;
    int proximity = 0;
    CDocumentFilter filter;
    ParseSearchText(text, kNow, terms, proximity, filter);
    SSearchDate date;
    // The conversion runs only on text the check accepted, whereas the two calls after it take the
    // whole input whatever it holds.
    if (CheckDateText(text)) DateTextToSearchDate(text, date);
    CheckTermText(text);
    LongestSearchableRun(text);
    return 0;
}

int FuzzHistoryDocument(const uint8_t* data, size_t size) {
    const std::string entry = Text(data, size);
    std::string part = DocumentPartOf(entry);
    // An input without a document part gets the opening put in front, so it still reaches the
    // filter's parser: "*.txt)" becomes "Document(*.txt)".
    if (part.empty()) part = "Document(" + entry;
    CDocumentFilter filter;
    if (filter.Parse(part, kNow)) {
        // An accepted filter is applied twice, once to ordinary values and once to an empty name
        // with zeros.
        filter.Passes("report.txt", 1234, 133000000000000000ULL);
        filter.Passes("", 0, 0);
    }
    return 0;
}

int FuzzOffice(const uint8_t* data, size_t size) {
    std::string text, reason;
    ExtractOfficeText(std::string_view(reinterpret_cast<const char*>(data), size), text, reason);
    // The content test the indexer makes before it filters, over the same bytes.
    const std::string path = Scratch().Write("doc.docx", data, size);
    OfficeTypeOfFile(path, kTypeOfficeXml);
    return 0;
}

int FuzzLegacyOffice(const uint8_t* data, size_t size) {
    std::string text, reason;
    // Checks the filter's own limit: when it reports success, the text may be at most
    // kMaxLegacyTextBytes long. The abort makes a longer one count as a failing input.
    if (ExtractLegacyOfficeText(std::string_view(reinterpret_cast<const char*>(data), size), text, reason) > 0 &&
        static_cast<int64_t>(text.size()) > kMaxLegacyTextBytes)
        std::abort();
    return 0;
}

int FuzzHtml(const uint8_t* data, size_t size) {
    std::string text, reason;
    // Text, reason and return value are all dropped, as in the EPUB and mail targets below; the
    // call only has to return.
    ExtractHtmlText(std::string_view(reinterpret_cast<const char*>(data), size), text, reason);
    return 0;
}

int FuzzEpub(const uint8_t* data, size_t size) {
    std::string text, reason;
    ExtractEpubText(std::string_view(reinterpret_cast<const char*>(data), size), text, reason);
    return 0;
}

int FuzzMail(const uint8_t* data, size_t size) {
    std::string text, reason;
    ExtractMailText(std::string_view(reinterpret_cast<const char*>(data), size), text, reason);
    return 0;
}

int FuzzRtf(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string text, reason;
    ExtractRtfText(bytes, text, reason);
    CRichDocument doc;
    // Input the reader refuses ends here, because there is no document to write out again.
    if (ReadRtf(bytes, doc) != 1) return 0;
    // What the reader made, written out again (as the word processor saves it), must
    // read back to the same text.
    CRichDocument again;
    // The second read goes into a fresh document, and the texts are compared only if it succeeded.
    // Formatting is not compared, so a difference there goes unnoticed.
    if (ReadRtf(WriteRtf(doc), again) != 1 || again.Text() != doc.Text()) std::abort();
    return 0;
}

int FuzzTitle(const uint8_t* data, size_t size) {
    const std::string bytes = Text(data, size);
    // These three get the bytes whatever their kind, so each also meets input meant for the
    // others.
    CompoundDocumentTitle(bytes);
    HtmlTitle(bytes);
    XmlMetadataTitle(bytes);
    // The whole reader, which tells the kind by the first bytes and opens packages.
    DocumentTitle(Scratch().Write("document", data, size));
    return 0;
}

int FuzzTextCache(const uint8_t* data, size_t size) {
    // The input: the table file's length (4 bytes, little-endian), the table file, and
    // the data file.
    if (size < 4) return 0;
    // Each byte is widened before its shift, so the top one cannot run into the sign bit of an
    // int. With 14 bytes starting 05 00 00 00, the table file gets 5 bytes and the data file the
    // other 5. A declared length of 1000 is cut to 10, which leaves the data file empty.
    const size_t declared = size_t{data[0]} | size_t{data[1]} << 8 | size_t{data[2]} << 16 | size_t{data[3]} << 24;
    const size_t tableBytes = std::min(declared, size - 4);
    // The lambda runs once per process and makes the subfolder that the two writes below need.
    static const std::string folder = [] {
        const std::string path = JoinPath(Scratch().Path(), "textcache");
        MakeDirectories(path);
        return path;
    }();
    Scratch().Write("textcache/tfindex.txi", data + 4, tableBytes);
    Scratch().Write("textcache/tfindex.txd", data + 4 + tableBytes, size - 4 - tableBytes);
    CTextCache cache;
    if (!cache.Open(folder)) return 0;
    std::string text;
    // Takes the entries as the table file lists them, so positions and lengths from the input
    // reach LoadEntry.
    for (const CTextCacheEntry& entry : cache.Entries()) {
        cache.Find(entry.m_Key.m_nFileNumber);
        cache.LoadEntry(entry, text);
    }
    return 0;
}

// The driver compares these names exactly and aborts when none fits, so a new target needs a row
// here as well as its function. The vector is static, which keeps the returned reference valid.
const std::vector<CFuzzTarget>& FuzzTargets() {
    static const std::vector<CFuzzTarget> targets{
        {"control", FuzzControlFile},   {"table", FuzzTableFile},     {"block", FuzzBlockFile},
        {"profile", FuzzProfile},       {"settings", FuzzSettings},   {"wordperfect", FuzzWordPerfect},
        {"pdf", FuzzPdf},               {"expression", FuzzExpression}, {"history", FuzzHistoryDocument},
        {"office", FuzzOffice},         {"rtf", FuzzRtf},             {"title", FuzzTitle},
        {"textcache", FuzzTextCache},   {"legacy", FuzzLegacyOffice},
        {"html", FuzzHtml},
        {"epub", FuzzEpub},
        {"mail", FuzzMail},
    };
    return targets;
}

}  // namespace tallowfin::fuzz
