// The vector file: slot layout, a file of its own for each search, a private place, the
// left-overs of killed searches.
#include "core/index/VectorFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/platform/Directory.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

TEST(VectorFileTest, SlotOffsets) {
    struct Case {
        int terms, item, block;
        int64_t offset;
    } cases[] = {
        {2, -1, 0, 0},           // result vector of block 0: slot 0
        {2, 1, 0, 2 * 8192},
        {2, -1, 1, 3 * 8192},    // block 1 starts after T + 1 slots
        {2, 1, 2, 8 * 8192},
        {0, -1, 5, 5 * 8192},
    };
    for (const Case& c : cases) EXPECT_EQ(CVectorFile::SlotOffset(c.terms, c.item, c.block), c.offset);
}

TEST(VectorFileTest, VectorsGoToTheirSlots) {
    TempDir dir;
    CVectorFile file;
    ASSERT_TRUE(file.Create(dir / "tallowfin"));
    const std::string a(3, '\xAA'), b(2, '\x0F');
    EXPECT_EQ(file.WriteVectorFile(1, 0, 1, a.data(), 3), 3);   // slot 1 x 2 + 0 + 1 = 3
    EXPECT_EQ(file.WriteVectorFile(1, -1, 0, b.data(), 2), 2);  // slot 0
    char back[3] = {};
    EXPECT_EQ(file.ReadVectorFile(1, 0, 1, back, 3), 3);
    EXPECT_EQ(std::string(back, 3), a);
    EXPECT_EQ(file.ReadVectorFile(1, -1, 0, back, 2), 2);
    EXPECT_EQ(std::string(back, 2), b);
    std::string bytes = TempDir::Read(file.Path());
    ASSERT_EQ(bytes.size(), 3u * 8192 + 3);
    EXPECT_EQ(bytes.substr(0, 2), b);
    EXPECT_EQ(bytes.substr(3 * 8192, 3), a);
    // Past the end of the file: fewer bytes. A vector longer than a slot is refused.
    EXPECT_EQ(file.ReadVectorFile(1, 0, 5, back, 3), 0);
    EXPECT_EQ(file.WriteVectorFile(1, 0, 0, a.data(), 8193), -1);
}

// Two searches in one folder each get their own file: neither sees the other's vectors,
// and removing one leaves the other.
TEST(VectorFileTest, EachSearchHasItsOwnFile) {
    TempDir dir;
    const std::string folder = dir / "v";
    CVectorFile first, second;
    ASSERT_TRUE(first.Create(folder));
    ASSERT_TRUE(second.Create(folder));
    EXPECT_NE(first.Path(), second.Path());
    EXPECT_EQ(ParentPath(first.Path()), folder);
    const std::string name = first.Path().substr(folder.size() + 1);
    EXPECT_EQ(name.rfind("tfindex-" + std::to_string(::getpid()) + "-", 0), 0u) << name;
    EXPECT_TRUE(name.ends_with(".###")) << name;
    ASSERT_EQ(first.WriteVectorFile(0, -1, 0, "x", 1), 1);
    ASSERT_EQ(second.WriteVectorFile(0, -1, 0, "y", 1), 1);
    char back = 0;
    ASSERT_EQ(first.ReadVectorFile(0, -1, 0, &back, 1), 1);
    EXPECT_EQ(back, 'x');
    const std::string firstPath = first.Path();
    first.Delete();
    EXPECT_FALSE(PathExists(firstPath));
    EXPECT_TRUE(PathExists(second.Path()));
    ASSERT_EQ(second.ReadVectorFile(0, -1, 0, &back, 1), 1);
    EXPECT_EQ(back, 'y');
}

TEST(VectorFileTest, PrivateFolderAndFileNoLinks) {
    TempDir dir;
    const std::string folder = dir / "shared";
    ASSERT_TRUE(MakeDirectory(folder));
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    CVectorFile file;
    ASSERT_TRUE(file.Create(folder));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat(file.Path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    file.Delete();

    // A link as the folder is not followed.
    ASSERT_EQ(::symlink(folder.c_str(), (dir / "linked").c_str()), 0);
    OpenCause cause = OpenCause::None;
    EXPECT_FALSE(file.Create(dir / "linked", &cause));
    EXPECT_EQ(cause, OpenCause::AccessDenied);
}

// A killed search leaves its file without a lock: the next search removes it. A living
// search's file (locked), another program's file and a link under a work file's name stay.
TEST(VectorFileTest, LeftoversOfKilledSearchesAreRemoved) {
    TempDir dir;
    const std::string folder = dir / "v";
    CVectorFile living;
    ASSERT_TRUE(living.Create(folder));
    const std::string dead = dir.Write("v/tfindex-99999-1.###", "old vectors");
    const std::string other = dir.Write("v/watch-0123.lock", "");
    const std::string target = dir.Write("target", "keep");
    ASSERT_EQ(::symlink(target.c_str(), (folder + "/tfindex-99999-2.###").c_str()), 0);
    CVectorFile next;
    ASSERT_TRUE(next.Create(folder));
    EXPECT_FALSE(PathExists(dead));
    EXPECT_TRUE(PathExists(living.Path()));
    EXPECT_TRUE(PathExists(other));
    struct stat st {};
    EXPECT_EQ(::lstat((folder + "/tfindex-99999-2.###").c_str(), &st), 0);
    EXPECT_EQ(TempDir::Read(target), "keep");
    EXPECT_EQ(CVectorFile::RemoveLeftovers(folder), 0);  // the two living ones are locked
    next.Delete();
    living.Delete();
}

TEST(VectorFileTest, DefaultPlace) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    std::string keep = saved ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    EXPECT_EQ(CVectorFile::DefaultFolder(), "/run/user/1000/tallowfin");
    ::setenv("XDG_RUNTIME_DIR", "relative", 1);
    EXPECT_EQ(CVectorFile::DefaultFolder(), HomeDirectory() + "/.cache/Tallowfin");
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(CVectorFile::DefaultFolder(), HomeDirectory() + "/.cache/Tallowfin");
    if (saved) ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

}  // namespace
}  // namespace tallowfin
