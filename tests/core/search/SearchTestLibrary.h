// A small Library for search tests: document files in a temp folder and their index,
// built with the tokeniser's scanner and the index set writers, so that records,
// trigram rows, control file items and the table file are what the indexer writes.
// A document may be placed at a chosen first record (to span two blocks without
// writing 16 MB of text).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/BlockFile.h"
#include "core/index/ControlFile.h"
#include "core/index/IndexFolder.h"
#include "core/index/LibraryIndexer.h"
#include "core/index/RunMarker.h"
#include "core/platform/Progress.h"
#include "core/index/TableFile.h"
#include "core/index/Tokeniser.h"
#include "core/platform/Directory.h"
#include "core/platform/File.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "support/TempDir.h"

namespace tallowfin::testing {

// One document to be written and indexed. Build uses every field; BuildWithIndexer takes only the
// name, text and sub-folder, and the indexer works out the rest from the file on disk.
struct TestDoc {
    std::string m_strName;
    std::string m_strText;
    char m_cType = kTypeText;
    char m_cStatus = kStatusIndexed;
    int m_nFirstRecord = -1;  // -1: right after the document before
    std::string m_strFolder;  // sub-folder of the documents folder, "" for none
    FileTime m_ftModified = 0;  // 0: the file's own time
};

class CSearchTestLibrary {
public:
    CSearchTestLibrary() : m_App(m_Prompt) {
        m_strDocs = m_Dir / "docs";
        m_App.m_strLocalIndexRoot = m_Dir / "index";
        auto lib = std::make_unique<CLibrary>();
        lib->m_strName = "Lib";
        lib->m_strScope = "2";
        m_App.m_pLibraries.push_back(std::move(lib));
        m_App.m_pCurLibrary = m_App.m_pLibraries.back().get();
    }

    // The reference lets a test set the remaining fields, but it points into a vector: finish with
    // it before the next Add, which may move the elements.
    TestDoc& Add(const std::string& name, const std::string& text, char type = kTypeText) {
        TestDoc d;
        d.m_strName = name;
        d.m_strText = text;
        d.m_cType = type;
        m_Docs.push_back(d);
        return m_Docs.back();
    }

    std::string IndexFolder() const { return m_App.m_strLocalIndexRoot + "/Lib"; }
    std::string DocPath(const TestDoc& d) const {
        return d.m_strFolder.empty() ? m_strDocs + "/" + d.m_strName : m_strDocs + "/" + d.m_strFolder + "/" + d.m_strName;
    }

    // Writes the documents and the index set. With frequent set, the letter trigrams of
    // all documents compete for the frequent trigram table as in preprocessing.
    void Build(bool frequent = true) {
        MakeDirectories(IndexFolder());
        std::vector<std::string> folders;
        std::map<std::string, int> folderNumbers;
        CTrigramCounts counts;
        struct Placed { int first; int last; std::vector<std::array<int, 4>> bits; };
        std::vector<Placed> placed;
        int next = 0;
        for (TestDoc& d : m_Docs) {
            std::string folder = d.m_strFolder.empty() ? m_strDocs : m_strDocs + "/" + d.m_strFolder;
            if (!folderNumbers.count(folder)) {
                folderNumbers[folder] = static_cast<int>(folders.size());
                folders.push_back(folder);
            }
            m_Dir.Write(DocPath(d).substr(m_Dir.Path().size() + 1), d.m_strText);
            TextRule rule = d.m_cType == kTypeText ? TextRule::Stream : TextRule::Memory;
            std::string text = d.m_cType == kTypeText ? d.m_strText : d.m_strText + std::string(1, '\0');
            std::vector<RecordSpan> spans = ScanRecordSpans(text, rule);
            Placed p;
            p.first = d.m_nFirstRecord >= 0 ? d.m_nFirstRecord : next;
            p.last = p.first + static_cast<int>(spans.size()) - 1;
            int64_t lastRecordSeen = -1;
            ScanTrigrams(text, rule, [&](int64_t record, unsigned char a, unsigned char b, unsigned char c) {
                p.bits.push_back({static_cast<int>(record), a, b, c});
                if (CFrequentTrigrams::IsLetter(a) && CFrequentTrigrams::IsLetter(b) && CFrequentTrigrams::IsLetter(c)) {
                    if (record != lastRecordSeen) counts.ClearSeen();
                    lastRecordSeen = record;
                    counts.Count(a, b, c, HashRow(a, b, c));
                }
            });
            next = p.last + 1;
            placed.push_back(std::move(p));
        }
        CFrequentTrigrams table;
        const CTrigramCounts none;
        ASSERT_EQ(BuildTableFile(m_Prompt, IndexFolder(), frequent ? counts : none), 0);
        ASSERT_EQ(LoadTableFile(TableFilePath(IndexFolder()), table), kTableLoaded);

        int lastrec = 0;
        for (const Placed& p : placed) lastrec = std::max(lastrec, p.last);
        const int blocks = lastrec / kRecordsPerBlock + 1;
        CIndexBlock memory;
        ASSERT_TRUE(memory.Allocate());
        for (int b = 0; b < blocks; ++b) {
            memory.Clear();
            for (const Placed& p : placed) {
                for (const auto& t : p.bits) {
                    int r = p.first + t[0];
                    if (r / kRecordsPerBlock != b) continue;
                    memory.SetBit(PatternRow(table, static_cast<unsigned char>(t[1]), static_cast<unsigned char>(t[2]),
                                             static_cast<unsigned char>(t[3])),
                                  r % kRecordsPerBlock);
                }
                if (p.last / kRecordsPerBlock == b) memory.SetBit(kEndOfDocumentRow, p.last % kRecordsPerBlock);
            }
            int64_t bitEnd = b < blocks - 1 ? kRecordsPerBlock : (lastrec % kRecordsPerBlock) + 1;
            ASSERT_EQ(Outdex(m_Prompt, IndexFolder(), b, memory, 0, bitEnd), 0);
            // Outdex writes aside for a run to publish; this set has no run.
            const std::string path = BlockFilePath(IndexFolder(), b);
            ASSERT_TRUE(RenamePath(AsidePath(path), path));
        }

        std::vector<CFolderEntry> entries;
        for (const std::string& f : folders) {
            CFolderEntry e;
            e.m_strPath = f;
            entries.push_back(e);
        }
        CFileItems items;
        for (size_t i = 0; i < m_Docs.size(); ++i) {
            const TestDoc& d = m_Docs[i];
            CFileItem it;
            it.m_strName = d.m_strName;
            it.m_nFolder = folderNumbers[d.m_strFolder.empty() ? m_strDocs : m_strDocs + "/" + d.m_strFolder];
            it.m_nFirstRecord = placed[i].first;
            it.m_nLastRecord = placed[i].last;
            it.m_nSize = static_cast<uint32_t>(d.m_strText.size());
            it.m_ftModified = d.m_ftModified ? d.m_ftModified : StatPath(DocPath(d)).modified;
            it.m_cStatus = d.m_cStatus == kStatusVoided ? kStatusIndexed : d.m_cStatus;
            it.m_cType = d.m_cType;
            items.push_back(it);
        }
        CFile control;
        ASSERT_TRUE(control.Open(ControlFilePath(IndexFolder()), OpenMode::Create, Share::Exclusive));
        ASSERT_TRUE(WriteNewControlFile(control));
        CControlCounters counters;
        counters.m_nLastRec = lastrec;
        counters.m_nBlkCount = blocks - 1;
        ASSERT_EQ(WriteControlFile(m_Prompt, control, IndexFolder(), entries, items, counters, "99"), 0);
        // Voided items: WriteControlFile keeps 'A'; mark them afterwards through a rewrite.
        bool anyVoided = false;
        for (size_t i = 0; i < m_Docs.size(); ++i)
            if (m_Docs[i].m_cStatus == kStatusVoided) {
                items[i].m_cStatus = kStatusRemembered;  // WriteControlFile voids 'R' items
                anyVoided = true;
            }
        if (anyVoided) {
            ASSERT_GE(WriteControlFile(m_Prompt, control, IndexFolder(), entries, items, counters, "99"), 0);
        }
        control.Close();
    }

    // Writes the documents and indexes them with the indexer itself (preprocessing and a
    // full run). Placed first records and voided items are not available here.
    void BuildWithIndexer() {
        std::set<std::string> extensions;
        for (TestDoc& d : m_Docs) {
            m_Dir.Write(DocPath(d).substr(m_Dir.Path().size() + 1), d.m_strText);
            // "a.txt" gives "*.TXT", and the set keeps one pattern per extension. The name must
            // contain a dot, as substr throws when rfind finds none.
            std::string ext = d.m_strName.substr(d.m_strName.rfind('.'));
            for (char& c : ext) c = static_cast<char>(charclass::ToUpper(static_cast<unsigned char>(c)));
            extensions.insert("*" + ext);
        }
        m_App.m_bWordAvailable = true;
        m_App.m_strLocalCFGLocation = m_Dir / "tallowfin.cfg";
        CLibrary& lib = *m_App.m_pCurLibrary;
        lib.m_strOwner = "o";
        lib.m_strDateCreated = "01/02/2003";
        lib.m_strIndexUpdate = "M";
        lib.m_strRefineType = "N";
        lib.m_strReorgPercent = "99";
        CLibraryFolder folder;
        folder.m_strPath = m_strDocs;
        folder.m_bSubDirs = true;
        for (const std::string& e : extensions) folder.m_Extensions.push_back({e});
        // One folder entry with sub-folders covers documents that have an m_strFolder too.
        lib.m_Folders = {folder};
        {
            // The inner block ends the preprocessing indexer before the full run starts.
            CSilentProgress progress;
            CLibraryIndexer pre(m_App, progress);
            ASSERT_EQ(pre.PreprocessLibrary(), 0);
        }
        CSilentProgress progress;
        ASSERT_EQ(RunFullIndex(m_App, progress), 0);
        // A prompt that was not expected fails the build; clearing afterwards leaves the test with
        // only the prompts of its own steps.
        ASSERT_TRUE(m_Prompt.Unexpected().empty());
        m_Prompt.Clear();
    }

    // A created engine whose vector file lives in the temp folder.
    std::unique_ptr<CSearchEngine> Engine() {
        auto e = std::make_unique<CSearchEngine>(m_App);
        e->SetVectorFolder(m_Dir / "run");
        EXPECT_EQ(e->Create(), 1);
        return e;
    }

    // File names of the result list of a run in the given mode.
    std::vector<std::string> Search(CSearchEngine& e, const std::string& expr, SearchMode mode = SearchMode::Verify) {
        // Closing the files of an earlier search lets a test run several expressions on one
        // engine.
        e.CloseFiles();
        EXPECT_TRUE(e.ParseSearchExpression(expr)) << expr;
        EXPECT_EQ(e.Run(mode), 1) << expr;
        std::vector<std::string> names;
        for (int i = 0; i < e.ResultCount(); ++i) names.push_back(e.Files()[static_cast<size_t>(e.ResultFile(i))].m_strName);
        return names;
    }

    // Uses a new engine for each call, so no state passes from one search to the next.
    std::vector<std::string> Search(const std::string& expr, SearchMode mode = SearchMode::Verify) {
        auto e = Engine();
        return Search(*e, expr, mode);
    }

    TempDir m_Dir;
    // Must stay declared before m_App, which is constructed with it.
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App;
    std::string m_strDocs;
    std::vector<TestDoc> m_Docs;
};

}  // namespace tallowfin::testing
