// Pieces of many files read in batches: the bytes are the file's own, short where the
// file ends, and every file that cannot be opened or read comes back unread.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/platform/FileBatch.h"
#include "support/TempDir.h"

using namespace tallowfin;
using tallowfin::testing::TempDir;

namespace {

// Builds requests over temporary files, passes them to CFileBatch::Read and compares each piece
// with the same range cut from the whole file. The requests hold bare pointers into separate path
// strings, so those strings must be in their final place before the pointers are taken. Where the
// ring is unusable the cases skip. The helper counts the entries of /proc/self/fd; its own
// directory handle and the dot entries are in the count, which does no harm as two counts are
// compared.
int OpenDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

}  // namespace

TEST(FileBatch, ReadsPiecesOfFilesInSeveralFoldersAsTheFilesHoldThem) {
    TempDir dir;
    CFileBatch batch;
    if (!batch.Usable()) {
        // No ring on this kernel: every request is left to the caller.
        const std::string path = dir.Write("a.txt", "abc");
        CPieceRequest r;
        r.m_pszPath = path.c_str();
        r.m_nLength = 2;
        // Set beforehand, so the check below shows that Read clears the flag rather than leaving
        // it alone.
        r.m_bRead = true;
        CPieceRequest* const one[] = {&r};
        batch.Read(one);
        EXPECT_FALSE(r.m_bRead);
        GTEST_SKIP() << "io_uring is not available here; the callers read file by file";
    }
    std::mt19937 rng(20261216);
    std::vector<std::string> paths;
    std::vector<CPieceRequest> requests;
    auto add = [&](const std::string& path, int64_t offset, size_t length) {
        paths.push_back(path);
        CPieceRequest r;
        r.m_nOffset = offset;
        r.m_nLength = length;
        r.m_Bytes.assign(7, 'x');  // reused, whatever it held
        requests.push_back(std::move(r));
    };
    const size_t sizes[] = {0, 1, 255, 2047, 2048, 2049, 9000, 70000};
    // Size and offset go together, as 4 divides 8: i = 3 asks at 65536 in a 2047-byte file and
    // gets nothing, i = 7 gets 2048 of the 4464 bytes left in 70000, and i = 15 asks for 65536
    // there and gets all 4464.
    for (int i = 0; i < 45; ++i) {
        std::string bytes(sizes[static_cast<size_t>(i) % std::size(sizes)], '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        const char* folder = i % 3 == 0 ? "one" : i % 3 == 1 ? "two/deeper" : "three";
        const int64_t offset = i % 4 == 0 ? 0 : i % 4 == 1 ? 256 : i % 4 == 2 ? 1792 : 65536;
        add(dir.Write(std::string(folder) + "/f" + std::to_string(i) + ".txt", bytes), offset, i % 5 ? 2048 : 65536);
    }
    // Files that cannot be read here, among the others.
    add(dir / "one/missing.txt", 0, 2048);
    add(dir / "nowhere/f.txt", 0, 2048);
    add(dir / "one", 0, 2048);  // a folder
    add("no-folder.txt", 0, 2048);
    add(dir / "one/f0.txt", 0, 0);  // nothing asked
    // Only now, as paths no longer grows: a reallocation moves the strings, and a short one keeps
    // its characters inside the string object.
    for (size_t i = 0; i < requests.size(); ++i) requests[i].m_pszPath = paths[i].c_str();
    std::vector<CPieceRequest*> order;
    for (CPieceRequest& r : requests) order.push_back(&r);
    // The first 20 stay in the order they were added, folders in rotation; the rest, unreadable
    // ones included, are mixed.
    std::shuffle(order.begin() + 20, order.end(), rng);
    // Taken once the batch exists, so whatever it holds open itself is in both counts.
    const int descriptors = OpenDescriptors();
    for (int round = 0; round < 2; ++round) {  // the ring's slots serve a second round
        SCOPED_TRACE(round);
        // Each call is handed everything that remains, and Read takes no more than kMaxFiles from
        // the front.
        for (size_t from = 0; from < order.size(); from += CFileBatch::kMaxFiles)
            batch.Read(std::span<CPieceRequest* const>(order.data() + from, order.size() - from));
        for (size_t i = 0; i < requests.size(); ++i) {
            const CPieceRequest& r = requests[i];
            const std::string& path = paths[i];
            SCOPED_TRACE(path + " at " + std::to_string(r.m_nOffset));
            const std::string have(r.m_Bytes.begin(), r.m_Bytes.end());
            const bool exists = r.m_nLength > 0 && path.ends_with(".txt") && path.find('/') != std::string::npos &&
                                path.find("missing") == std::string::npos && path.find("nowhere") == std::string::npos;
            // A piece that starts past the end of its file still counts as read, with no bytes.
            EXPECT_EQ(r.m_bRead, exists);
            if (!exists) continue;
            const std::string whole = TempDir::Read(path);
            // The offset is tested first because substr throws when it starts beyond the end.
            const std::string want = r.m_nOffset >= static_cast<int64_t>(whole.size())
                                         ? ""
                                         : whole.substr(static_cast<size_t>(r.m_nOffset), r.m_nLength);
            EXPECT_EQ(have, want);
        }
    }
    // Nothing is left open.
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST(FileBatch, RequestsPastOneBatchAreLeftUnread) {
    TempDir dir;
    CFileBatch batch;
    if (!batch.Usable()) GTEST_SKIP() << "io_uring is not available here";
    std::vector<std::string> paths;
    // Sized at once, so the addresses put in all stay valid.
    std::vector<CPieceRequest> requests(CFileBatch::kMaxFiles + 3);
    std::vector<CPieceRequest*> all;
    for (size_t i = 0; i < requests.size(); ++i)
        paths.push_back(dir.Write("f" + std::to_string(i), "piece " + std::to_string(i)));
    for (size_t i = 0; i < requests.size(); ++i) {
        requests[i].m_pszPath = paths[i].c_str();
        // More than any file holds, so each piece is the whole file.
        requests[i].m_nLength = 100;
        all.push_back(&requests[i]);
    }
    batch.Read(all);
    for (size_t i = 0; i < requests.size(); ++i) {
        // The first kMaxFiles in the order given are served; the last three are not.
        EXPECT_EQ(requests[i].m_bRead, i < CFileBatch::kMaxFiles) << i;
        const std::vector<unsigned char>& bytes = requests[i].m_Bytes;
        if (requests[i].m_bRead) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "piece " + std::to_string(i));
        }
    }
}
