// Plain text documents tokenised and HTML pages filtered on worker threads ahead of the
// indexer: the index files are the ones a run on one thread writes, byte for byte.
#include "core/index/TokenisedText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "IndexerFixture.h"
#include "core/index/IndexFormat.h"

namespace tallowfin {
namespace {

using testing::IndexerFixture;
using testing::TempDir;

class TokenisedTextTest : public IndexerFixture {
protected:
    // Every file of the index folder; the text cache's generation (a random number
    // each run draws, at bytes 8-15 of both its files) blanked.
    std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(m_strIndex)) {
            std::string bytes = TempDir::Read(e.path().string());
            const std::string name = e.path().filename().string();
            if ((name == "tfindex.txd" || name == "tfindex.txi") && bytes.size() >= 16) bytes.replace(8, 8, 8, '\0');
            files[name] = bytes;
        }
        return files;
    }

    int FullIndexWith(int workers) {
        CSilentProgress progress;
        return RunFullIndex(m_App, progress, workers);
    }
};

TEST_F(TokenisedTextTest, AnIndexTokenisedOnWorkerThreadsIsTheOneOfOneThread) {
    // Words that straddle records, a word longer than a record (empty records), UTF-8,
    // text read again as Windows-1252, UTF-16, a binary file, an empty one, a file of
    // one word, and enough text for a second block.
    std::string paragraph;
    for (int i = 0; i < 40; ++i)
        paragraph += "Alpha beta-gamma don't c++ " + std::to_string(i * 7919) + " Straße naïve \xE2\x80\x94 end.\n";
    Doc("a/straddle.txt", paragraph);
    Doc("a/long-word.txt", "before " + std::string(700, 'q') + " after words here\n");
    Doc("a/cp1252-head.txt", "caf\xE9 cr\xE8me " + paragraph);
    Doc("a/cp1252-later.txt", paragraph + paragraph + paragraph + paragraph + "caf\xE9 cr\xE8me\n");  // past the head
    Doc("a/utf16.txt", std::string("\xFF\xFE" "h\0e\0l\0l\0o\0 \0w\0o\0r\0l\0d\0", 24));
    Doc("a/binary.txt", std::string("text\0more", 9) + paragraph);
    Doc("a/empty.txt", "");
    Doc("a/one.txt", "word");
    Doc("README", paragraph + paragraph);
    std::string large;
    while (large.size() < size_t{512} << 10) large += paragraph;
    const int64_t largeFiles = int64_t{kRecordsPerBlock} * kRecordSize / static_cast<int64_t>(large.size()) + 2;
    for (int64_t i = 0; i < largeFiles; ++i) Doc("b/large" + std::to_string(i) + ".txt", std::to_string(i) + large);
    // HTML pages, whose text is extracted ahead too (an empty one is indexed by its name).
    m_App.m_pCurLibrary->m_Folders[0].m_Extensions.push_back({"*.HTML"});
    Doc("c/page.html", "<html><head><title>Page</title></head><body><p>Zeppelin " + paragraph + "</p></body></html>");
    Doc("c/empty.html", "");
    ASSERT_EQ(Preprocess(), 0);

    ASSERT_EQ(FullIndexWith(0), 0);
    const auto oneThread = Snapshot();
    const auto messages = m_Prompt.Texts();
    ASSERT_EQ(FullIndexWith(4), 0);
    EXPECT_EQ(m_Prompt.Texts(), messages);
    const auto workers = Snapshot();
    EXPECT_TRUE(std::filesystem::exists(BlockFilePath(m_strIndex, 1)));  // a second block was written
    ASSERT_EQ(workers.size(), oneThread.size());
    for (const auto& [name, bytes] : oneThread) {
        ASSERT_EQ(workers.count(name), 1u) << name;
        EXPECT_TRUE(workers.at(name) == bytes) << name << " differs";
    }
}

}  // namespace
}  // namespace tallowfin
