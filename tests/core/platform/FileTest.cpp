// Exclusive opens, open-failure causes and chunked copies.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cerrno>
#include <unistd.h>

#include "core/platform/File.h"
#include "support/TempDir.h"

using namespace tallowfin;
using tallowfin::testing::TempDir;

// Both handles live in one process, so the exclusive hold has to belong to the open file object,
// not to the process, and Close has to give it up at once.
TEST(File, SecondExclusiveOpenIsASharingViolation) {
    TempDir dir;
    std::string path = dir.Write("tfindex.ctl", "abc");
    CFile first, second;
    ASSERT_TRUE(first.Open(path, OpenMode::ReadWrite, Share::Exclusive));
    OpenCause cause = OpenCause::None;
    EXPECT_FALSE(second.Open(path, OpenMode::Read, Share::Exclusive, &cause));
    EXPECT_EQ(cause, OpenCause::SharingViolation);
    first.Close();
    EXPECT_TRUE(second.Open(path, OpenMode::Read, Share::Exclusive, &cause));
}

TEST(File, CreateDoesNotTruncateAFileLockedElsewhere) {
    TempDir dir;
    std::string path = dir.Write("tfindex.ctl", "keep me");
    CFile holder, other;
    ASSERT_TRUE(holder.Open(path, OpenMode::Read, Share::Exclusive));
    // The lock must be taken before the contents are cut. A Create that truncated as part of
    // opening would fail here too, but leave the file empty.
    EXPECT_FALSE(other.Open(path, OpenMode::Create, Share::Exclusive));
    EXPECT_EQ(TempDir::Read(path), "keep me");
}

TEST(File, OpenFailureCauses) {
    TempDir dir;
    CFile f;
    OpenCause cause = OpenCause::None;
    EXPECT_FALSE(f.Open(dir / "missing", OpenMode::Read, Share::Shared, &cause));
    EXPECT_EQ(cause, OpenCause::NotFound);
    EXPECT_EQ(CauseFromErrno(EMFILE), OpenCause::TooManyOpenFiles);
    EXPECT_EQ(CauseFromErrno(ENFILE), OpenCause::TooManyOpenFiles);
    EXPECT_EQ(CauseFromErrno(EACCES), OpenCause::AccessDenied);
    EXPECT_EQ(CauseFromErrno(EROFS), OpenCause::AccessDenied);
    EXPECT_EQ(CauseFromErrno(EIO), OpenCause::Other);
    if (::geteuid() != 0) {  // root reads everything
        std::string locked = dir.Write("locked", "x");
        ::chmod(locked.c_str(), 0);
        EXPECT_FALSE(f.Open(locked, OpenMode::Read, Share::Shared, &cause));
        EXPECT_EQ(cause, OpenCause::AccessDenied);
    }
}

// A FIFO (or a device) in the place of an index file or a document must neither block the
// open nor be read: only regular files open, in every mode.
TEST(File, OnlyRegularFilesOpen) {
    TempDir dir;
    const std::string fifo = dir / "tfindex.ctl";
    // The FIFO has no writer, so a plain blocking open for reading would wait forever and hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string out;
    for (OpenMode mode : {OpenMode::Read, OpenMode::ReadWrite, OpenMode::Create}) {
        CFile f;
        OpenCause cause = OpenCause::None;
        EXPECT_FALSE(f.Open(fifo, mode, Share::Shared, &cause));
        EXPECT_EQ(cause, OpenCause::Other);
    }
    EXPECT_FALSE(ReadWholeFile(fifo, out));
    EXPECT_EQ(ReadDocumentBytes(fifo, 100, out), "the file cannot be opened");
    CFile devnull;
    EXPECT_FALSE(devnull.Open("/dev/null", OpenMode::Read, Share::Shared));
    // A regular file reads as before, its descriptor blocking again.
    CFile plain;
    ASSERT_TRUE(plain.Open(dir.Write("a.txt", "text"), OpenMode::Read, Share::Shared));
    char buf[4];
    EXPECT_TRUE(plain.ReadExact(buf, 4));
}

// What the index creates holds document text: private in a user's own folder, shared
// with the group in a folder whose group may write (a Library shared by a group).
TEST(File, CreatedFilesArePrivateUnlessTheFolderIsSharedWithItsGroup) {
    TempDir dir;
    // The mask can only be read by setting another, so it is zeroed and put back at once. It
    // applies to the whole process.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The folder's group write bit (020) decides: 0755 and 0700 lack it and give 0600, while 0775
    // and 02770 have it and give 0660.
    struct Case { mode_t folder; unsigned file; } cases[] = {{0755, 0600}, {0700, 0600}, {0775, 0660}, {02770, 0660}};
    for (const Case& c : cases) {
        const std::string folder = dir / ("f" + std::to_string(c.folder));
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        // mkdir's mode is cut by the umask, so chmod sets the exact bits. Under 022, mkdir with
        // 0775 would make 0755 and lose the group write bit under test.
        ASSERT_EQ(::chmod(folder.c_str(), c.folder), 0);
        CFile f;
        ASSERT_TRUE(f.Open(folder + "/tfindex.ctl", OpenMode::Create, Share::Shared));
        struct stat st {};
        ASSERT_EQ(::stat((folder + "/tfindex.ctl").c_str(), &st), 0);
        // The umask still applies to the created file: under 022 a shared folder's 0660 ends as
        // 0640. CreatedFolderMode below is compared without the mask.
        EXPECT_EQ(st.st_mode & 0777, c.file & ~mask) << std::oct << c.folder;
        EXPECT_EQ(CreatedFolderMode(folder), c.file == 0600 ? 0700u : 0770u);
    }
}

TEST(File, CopyWholeFileAcrossChunkBoundaries) {
    TempDir dir;
    std::string data;
    // The bytes repeat every 256 places, which 333 is no multiple of, so a chunk dropped, repeated
    // or out of order changes the result.
    for (int i = 0; i < 10000; ++i) data.push_back(static_cast<char>(i * 7));
    std::string src = dir.Write("src", data);
    // 10000 bytes make 30 full chunks of 333 (9990 bytes) and a last one of 10.
    EXPECT_EQ(CopyWholeFile(src, dir / "dst", 333), 0);
    EXPECT_EQ(TempDir::Read(dir / "dst"), data);
    // The result tells the sides apart: -1 when the source cannot be opened, -2 when the target
    // cannot.
    EXPECT_EQ(CopyWholeFile(dir / "missing", dir / "dst2"), -1);
    EXPECT_EQ(CopyWholeFile(src, dir / "no/such/folder/dst"), -2);
}

TEST(File, OpenInReadsEachFileOfFoldersTakenInTurn) {
    // Files of two folders in turn, a missing file and a missing folder: each open is
    // the file its path names, as Open gives.
    TempDir dir;
    dir.Write("a/one.txt", "a1");
    dir.Write("a/two.txt", "a2");
    dir.Write("b/one.txt", "b1");
    // One handle serves every open below, so what it keeps from one folder must not leak into a
    // path of another. The two one.txt files differ in content to show that.
    CFolderHandle folders;
    auto read = [&](const std::string& path) -> std::string {
        CFile f;
        OpenCause cause = OpenCause::None;
        if (!f.OpenIn(folders, path, OpenMode::Read, Share::Shared, &cause))
            return cause == OpenCause::NotFound ? "missing" : "failed";
        EXPECT_EQ(f.Path(), path);
        char buf[8] = {};
        return std::string(buf, static_cast<size_t>(f.ReadAt(0, buf, sizeof buf)));
    };
    EXPECT_EQ(read(dir / "a/one.txt"), "a1");
    EXPECT_EQ(read(dir / "a/two.txt"), "a2");
    EXPECT_EQ(read(dir / "b/one.txt"), "b1");
    EXPECT_EQ(read(dir / "a/one.txt"), "a1");
    EXPECT_EQ(read(dir / "a/three.txt"), "missing");
    EXPECT_EQ(read(dir / "c/one.txt"), "missing");
    // An open that failed on a missing folder must leave the handle fit for the next path.
    EXPECT_EQ(read(dir / "b/one.txt"), "b1");
}

TEST(File, WriteFaultFailsTheNthWriteWithItsCauseAndOnwardKeepsFailing) {
    struct Case {
        int nth;
        int err;
        bool onward;
        const char* outcome;  // of four writes: 'o' written, 'x' failed
    };
    // Writes count from 1. With nth 2 and onward set, the first passes and the other three fail;
    // nth 5 lies past the four writes, so none fails.
    const Case cases[] = {
        {1, ENOSPC, false, "xooo"}, {3, EIO, false, "ooxo"}, {2, ENOSPC, true, "oxxx"}, {5, EIO, true, "oooo"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        CFile f;
        ASSERT_TRUE(f.Open(dir / "out", OpenMode::Create, Share::Shared));
        SetWriteFault(c.nth, c.err, c.onward);
        std::string got, expected;
        for (int i = 0; i < 4; ++i) {
            // Cleared so that an error left by an earlier write cannot pass for this one's.
            errno = 0;
            // Even turns use Seek and Write, odd ones WriteAt, so both must share one count.
            // Writing at the current size leaves no gap after a failure: in "ooxo" the third fails
            // at size 4 and the fourth writes there, giving 6 bytes.
            const bool ok = i % 2 == 0 ? f.Seek(f.Size()) && f.Write("ab", 2) : f.WriteAt(f.Size(), "ab", 2);
            const int err = errno;
            got.push_back(ok ? 'o' : 'x');
            if (ok) {
                expected += "ab";
            } else {
                EXPECT_EQ(err, c.err);
            }
        }
        // Failed writes count too, and each SetWriteFault starts the count anew.
        EXPECT_EQ(WritesCounted(), 4);
        ClearWriteFault();
        EXPECT_EQ(got, c.outcome);
        f.Close();
        // A failed write writes nothing.
        EXPECT_EQ(TempDir::Read(dir / "out"), expected);
    }
    CFile f;
    ASSERT_TRUE(f.Open(dir / "out", OpenMode::Create, Share::Shared));
    EXPECT_TRUE(f.Write("ab", 2));  // cleared: nothing fails
}
