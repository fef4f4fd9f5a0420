// The settings store: typed values that reach the file, batches, and the default place.
#include "core/platform/SettingsStore.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

TEST(SettingsStore, ValuesSurviveInTheFile) {
    TempDir dir;
    // The inner scope ends the writing store before the file is read, and the store opened
    // afterwards can know only what reached the disk.
    std::string path = dir / "sub/Tallowfin.conf";  // the folder is created on the first write
    {
        CSettingsStore s(path);
        EXPECT_TRUE(s.WriteString("Environment", "LocalCFGLocation", "/data/tallowfin.cfg"));
        EXPECT_TRUE(s.WriteInt("Environment", "SetupTips", 0));
        // Each byte becomes two upper-case hex digits, so four bytes are stored as the eight
        // characters 0001ABFF, zero bytes included.
        EXPECT_TRUE(s.WriteBinary("Options", "FrameRect", {0x00, 0x01, 0xAB, 0xFF}));
    }
    EXPECT_EQ(TempDir::Read(path),
              "[Environment]\nLocalCFGLocation=/data/tallowfin.cfg\nSetupTips=0\n\n[Options]\nFrameRect=0001ABFF\n");
    CSettingsStore s(path);
    EXPECT_EQ(s.GetString("environment", "localcfglocation"), "/data/tallowfin.cfg");
    EXPECT_EQ(s.GetInt("Environment", "SetupTips", 1), 0);
    EXPECT_EQ(s.GetInt("Environment", "StartupTips", 1), 1);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(s.GetBinary("Options", "FrameRect", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x01, 0xAB, 0xFF}));
}

TEST(SettingsStore, BinaryThatIsNotHexReadsAsMissing) {
    // The three texts fail in different ways: an odd number of digits, a bad second digit, and a
    // bad start before two good digits.
    for (const char* text : {"0", "0G", "zz12"}) {
        TempDir dir;
        CSettingsStore s(dir.Write("s.conf", std::string("[O]\nB=") + text + "\n"));
        // The preset bytes show that a failed read leaves the output as it was, with no partly
        // decoded data in it.
        std::vector<uint8_t> bytes{1, 2};
        EXPECT_FALSE(s.GetBinary("O", "B", bytes)) << text;
        EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2}));
    }
}

TEST(SettingsStore, ABatchIsWrittenWhenItEnds) {
    TempDir dir;
    std::string path = dir / "s.conf";
    CSettingsStore s(path);
    s.BeginBatch();
    s.WriteInt("A", "x", 1);
    s.WriteInt("A", "y", 2);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(s.EndBatch());
    EXPECT_EQ(TempDir::Read(path), "[A]\nx=1\ny=2\n");
}

TEST(SettingsStore, AWriteKeepsWhatAnotherInstanceWrote) {
    TempDir dir;
    std::string path = dir / "s.conf";
    CSettingsStore first(path), second(path);
    EXPECT_EQ(first.GetInt("A", "x", 0), 0);  // first has read the (empty) store
    second.WriteInt("A", "y", 2);
    // The view that first read earlier has no y. Writing that view back whole would drop the value
    // second has just stored.
    first.WriteInt("A", "x", 1);
    CSettingsStore check(path);
    EXPECT_EQ(check.GetInt("A", "x", 0), 1);
    EXPECT_EQ(check.GetInt("A", "y", 0), 2);
}

// Two programs writing the store at the same time: each write is made on the file
// as it then is, so neither loses a value to the other.
TEST(SettingsStore, TwoWritersAtTheSameTimeLoseNoValue) {
    TempDir dir;
    // Nobody creates the Hollowmere folder beforehand, so both processes may try to make it at the
    // same moment.
    std::string path = dir / "Hollowmere/Tallowfin.conf";
    constexpr int kWrites = 60;
    pid_t kids[2];
    for (int k = 0; k < 2; ++k) {
        // The fork comes before any store exists, so each process opens its own and shares nothing
        // with the other but the path.
        kids[k] = ::fork();
        ASSERT_GE(kids[k], 0);
        if (kids[k] == 0) {
            CSettingsStore s(path);
            // The write stands to the left of && in the loop, so it still runs after an earlier
            // failure. The child ends with _exit, which runs no destructors, and so its copy of
            // dir is not torn down while the sibling is writing.
            bool ok = true;
            for (int i = 0; i < kWrites; ++i)
                ok = s.WriteInt("S", "w" + std::to_string(k) + "_" + std::to_string(i), i) && ok;
            ::_exit(ok ? 0 : 1);
        }
    }
    for (pid_t kid : kids) {
        int status = -1;
        ::waitpid(kid, &status, 0);
        // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    CSettingsStore check(path);
    // The values written are 0 to 59, so the default of -1 can never pass for one. The two
    // processes use different keys, w0_ and w1_, which makes a missing key a lost write and not an
    // overwritten one.
    int lost = 0;
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < kWrites; ++i)
            if (check.GetInt("S", "w" + std::to_string(k) + "_" + std::to_string(i), -1) != i) ++lost;
    EXPECT_EQ(lost, 0);
}

// A batch is applied to the file as it is when the batch ends.
TEST(SettingsStore, ABatchKeepsWhatAnotherInstanceWroteMeanwhile) {
    TempDir dir;
    std::string path = dir / "s.conf";
    CSettingsStore first(path), second(path);
    first.BeginBatch();
    first.WriteInt("A", "x", 1);
    EXPECT_EQ(first.GetInt("A", "x", 0), 1);  // visible inside the batch
    // This write lands while the batch is open. If EndBatch saved the state that first had at
    // BeginBatch, y would vanish.
    second.WriteInt("A", "y", 2);
    EXPECT_TRUE(first.EndBatch());
    CSettingsStore check(path);
    EXPECT_EQ(check.GetInt("A", "x", 0), 1);
    EXPECT_EQ(check.GetInt("A", "y", 0), 2);
}

TEST(SettingsStore, AFailedWriteIsReported) {
    TempDir dir;
    dir.Write("file", "x");
    CSettingsStore s(dir / "file/s.conf");  // a file stands where the folder should be
    EXPECT_FALSE(s.WriteInt("A", "x", 1));
    EXPECT_FALSE(s.LastError().empty());
}

TEST(SettingsStore, DefaultPlaceFollowsXdgConfigHome) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // A later setenv may invalidate the pointer getenv returned, so the text is copied now.
    // Afterwards the pointer serves only to tell a variable that was unset from one that was set
    // but empty.
    std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", "/cfg-home", 1);
    EXPECT_EQ(CSettingsStore::DefaultPath(), "/cfg-home/Hollowmere/Tallowfin.conf");
    if (old) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace tallowfin
