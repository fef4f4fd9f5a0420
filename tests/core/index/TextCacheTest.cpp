// The text cache files: the table read back byte for byte, a key that must match the
// document on disk, damaged files that read as no cache, and runs that stop before
// their commit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "core/index/TextCache.h"
#include "core/platform/Directory.h"
#include "core/platform/File.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

class TextCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_strFolder = m_Dir / "index";
        MakeDirectories(m_strFolder);
        m_strDoc = m_Dir.Write("docs/a.pdf", "%PDF pretend");
        m_strDoc2 = m_Dir.Write("docs/b.pdf", "%PDF another");
    }

    CTextCacheKey KeyOf(int number, const std::string& path) const {
        PathInfo info = StatPath(path);
        return {number, static_cast<uint32_t>(info.size), info.modified, TextCachePathHash(path)};
    }

    // A committed cache holding the two documents as file numbers 3 and 7.
    void WriteTwo() {
        CTextCacheWriter w;
        ASSERT_TRUE(w.Begin(m_strFolder, true, 0));
        ASSERT_TRUE(w.Add(KeyOf(3, m_strDoc), m_strText3));
        ASSERT_TRUE(w.Add(KeyOf(7, m_strDoc2), "seven"));
        ASSERT_TRUE(w.Commit());
    }

    std::string Loaded(int number, const std::string& path) {
        CTextCache cache;
        if (!cache.Open(m_strFolder)) return "<no cache>";
        std::string text;
        if (!cache.Load(KeyOf(number, path), path, text)) return "<none>";
        return text;
    }

    TempDir m_Dir;
    std::string m_strFolder, m_strDoc, m_strDoc2;
    const std::string m_strText3 = std::string(5000, 'x') + " the text of three";
};

TEST_F(TextCacheTest, ATextIsServedOnlyForItsUnchangedDocument) {
    WriteTwo();
    EXPECT_EQ(Loaded(3, m_strDoc), m_strText3);
    EXPECT_EQ(Loaded(7, m_strDoc2), "seven");
    EXPECT_EQ(Loaded(4, m_strDoc), "<none>");   // another file number
    EXPECT_EQ(Loaded(3, m_strDoc2), "<none>");  // another path

    // The table as drawn: magic, generation, committed length, count, entries.
    std::string table = TempDir::Read(TextCacheTablePath(m_strFolder));
    ASSERT_EQ(table.size(), 32u + 2 * 40u);
    EXPECT_EQ(table.substr(0, 8), std::string("TFTXI01\0", 8));
    EXPECT_EQ(table.substr(8, 8), TempDir::Read(TextCacheDataPath(m_strFolder)).substr(8, 8));
    EXPECT_EQ(static_cast<int64_t>(StatPath(TextCacheDataPath(m_strFolder)).size),
              *reinterpret_cast<const int64_t*>(table.data() + 16));
    EXPECT_EQ(table[24], 2);
    EXPECT_EQ(table[32], 3);
    EXPECT_EQ(table[72], 7);
    CTextCache cache;
    ASSERT_TRUE(cache.Open(m_strFolder));
    EXPECT_EQ(cache.DiskBytes(), static_cast<int64_t>(StatPath(TextCacheDataPath(m_strFolder)).size + table.size()));
    EXPECT_LT(cache.Entries()[0].m_nFrameBytes, 200u);  // compressed

    // The document changed on disk since: its text is no longer served.
    m_Dir.Write("docs/a.pdf", "%PDF changed!");
    CTextCache again;
    ASSERT_TRUE(again.Open(m_strFolder));
    std::string text;
    const CTextCacheKey stored = again.Entries()[0].m_Key;
    EXPECT_FALSE(again.Load(stored, m_strDoc, text));
}

TEST_F(TextCacheTest, DamagedFilesReadAsNoCache) {
    struct Case { const char* what; void (*damage)(const std::string& table, const std::string& data); bool opens; };
    const Case cases[] = {
        {"table cut short", [](const std::string& t, const std::string&) { EXPECT_EQ(::truncate(t.c_str(), 50), 0); }, false},
        {"data file of another generation",
         [](const std::string&, const std::string& d) {
             CFile f;
             f.Open(d, OpenMode::ReadWrite, Share::Shared);
             f.WriteAt(8, "X", 1);
         },
         false},
        {"data file shorter than committed", [](const std::string&, const std::string& d) { EXPECT_EQ(::truncate(d.c_str(), 40), 0); },
         false},
        {"data file missing", [](const std::string&, const std::string& d) { RemoveFile(d); }, false},
        {"a frame byte flipped",
         [](const std::string&, const std::string& d) {
             CFile f;
             f.Open(d, OpenMode::ReadWrite, Share::Shared);
             unsigned char c = 0;
             f.ReadAt(30, &c, 1);
             c ^= 0x40;
             f.WriteAt(30, &c, 1);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTwo();
        c.damage(TextCacheTablePath(m_strFolder), TextCacheDataPath(m_strFolder));
        CTextCache cache;
        EXPECT_EQ(cache.Open(m_strFolder), c.opens);
        std::string text;
        if (c.opens) {
            EXPECT_FALSE(cache.LoadEntry(cache.Entries()[0], text));
        }
        EXPECT_NE(Loaded(3, m_strDoc), m_strText3);
    }
}

TEST_F(TextCacheTest, RunsThatStopBeforeTheirCommitLeaveTheCacheAsItWas) {
    WriteTwo();
    {
        // An incremental run that appends and stops: the bytes past the committed length
        // are ignored and the next run writes over them.
        CTextCacheWriter w;
        ASSERT_TRUE(w.Begin(m_strFolder, false, 100));
        ASSERT_TRUE(w.Add(KeyOf(100, m_strDoc), "hundred"));
    }
    EXPECT_FALSE(PathExists(TextCacheTablePath(m_strFolder) + ".new"));
    EXPECT_EQ(Loaded(3, m_strDoc), m_strText3);
    EXPECT_EQ(Loaded(100, m_strDoc), "<none>");
    {
        // An incremental run keeps the entries below its first new file number.
        CTextCacheWriter w;
        ASSERT_TRUE(w.Begin(m_strFolder, false, 5));
        ASSERT_TRUE(w.Add(KeyOf(9, m_strDoc), "nine"));
        ASSERT_TRUE(w.Commit());
    }
    EXPECT_EQ(Loaded(3, m_strDoc), m_strText3);
    EXPECT_EQ(Loaded(7, m_strDoc2), "<none>");
    EXPECT_EQ(Loaded(9, m_strDoc), "nine");
    {
        // A full run starts a new cache; stopped before its commit, it leaves none, so
        // no text keyed by the numbers of the index before it can be served.
        CTextCacheWriter w;
        ASSERT_TRUE(w.Begin(m_strFolder, true, 0));
        ASSERT_TRUE(w.Add(KeyOf(0, m_strDoc), "zero"));
    }
    EXPECT_EQ(Loaded(3, m_strDoc), "<no cache>");
    EXPECT_FALSE(PathExists(TextCacheDataPath(m_strFolder) + ".new"));
}

}  // namespace
}  // namespace tallowfin
