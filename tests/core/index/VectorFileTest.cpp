// The vector file: slot layout, one holder at a time, a private place.
#include "core/index/VectorFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
    ASSERT_TRUE(file.Create(dir / "tallowfin/tfindex.###"));
    const std::string a(3, '\xAA'), b(2, '\x0F');
    EXPECT_EQ(file.WriteVectorFile(1, 0, 1, a.data(), 3), 3);   // slot 1 x 2 + 0 + 1 = 3
    EXPECT_EQ(file.WriteVectorFile(1, -1, 0, b.data(), 2), 2);  // slot 0
    char back[3] = {};
    EXPECT_EQ(file.ReadVectorFile(1, 0, 1, back, 3), 3);
    EXPECT_EQ(std::string(back, 3), a);
    EXPECT_EQ(file.ReadVectorFile(1, -1, 0, back, 2), 2);
    EXPECT_EQ(std::string(back, 2), b);
    std::string bytes = TempDir::Read(dir / "tallowfin/tfindex.###");
    ASSERT_EQ(bytes.size(), 3u * 8192 + 3);
    EXPECT_EQ(bytes.substr(0, 2), b);
    EXPECT_EQ(bytes.substr(3 * 8192, 3), a);
    // Past the end of the file: fewer bytes. A vector longer than a slot is refused.
    EXPECT_EQ(file.ReadVectorFile(1, 0, 5, back, 3), 0);
    EXPECT_EQ(file.WriteVectorFile(1, 0, 0, a.data(), 8193), -1);
}

TEST(VectorFileTest, OneSearchAtATime) {
    TempDir dir;
    const std::string path = dir / "v/tfindex.###";
    CVectorFile first, second;
    ASSERT_TRUE(first.Create(path));
    ASSERT_EQ(first.WriteVectorFile(0, -1, 0, "x", 1), 1);
    OpenCause cause = OpenCause::None;
    EXPECT_FALSE(second.Create(path, &cause));
    EXPECT_EQ(cause, OpenCause::SharingViolation);
    // The one that failed neither empties nor deletes the holder's file.
    second.Delete();
    EXPECT_EQ(TempDir::Read(path), "x");
    // Deleting removes it and frees the place.
    first.Delete();
    EXPECT_FALSE(PathExists(path));
    EXPECT_TRUE(second.Create(path));
}

TEST(VectorFileTest, PrivateFolderAndFileNoLinks) {
    TempDir dir;
    const std::string folder = dir / "shared";
    ASSERT_TRUE(MakeDirectory(folder));
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    CVectorFile file;
    ASSERT_TRUE(file.Create(folder + "/tfindex.###"));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((folder + "/tfindex.###").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    file.Delete();

    // A link in the file's place, or as the folder, is not followed.
    const std::string target = dir.Write("target", "keep");
    ASSERT_EQ(::symlink(target.c_str(), (folder + "/tfindex.###").c_str()), 0);
    OpenCause cause = OpenCause::None;
    EXPECT_FALSE(file.Create(folder + "/tfindex.###", &cause));
    EXPECT_EQ(cause, OpenCause::AccessDenied);
    EXPECT_EQ(TempDir::Read(target), "keep");
    ASSERT_EQ(::symlink(folder.c_str(), (dir / "linked").c_str()), 0);
    EXPECT_FALSE(file.Create(dir / "linked/other.###", &cause));
    EXPECT_EQ(cause, OpenCause::AccessDenied);
}

TEST(VectorFileTest, DefaultPlace) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    std::string keep = saved ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    EXPECT_EQ(CVectorFile::DefaultPath(), "/run/user/1000/tallowfin/tfindex.###");
    ::setenv("XDG_RUNTIME_DIR", "relative", 1);
    EXPECT_EQ(CVectorFile::DefaultPath(), HomeDirectory() + "/.cache/Tallowfin/tfindex.###");
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(CVectorFile::DefaultPath(), HomeDirectory() + "/.cache/Tallowfin/tfindex.###");
    if (saved) ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

}  // namespace
}  // namespace tallowfin
