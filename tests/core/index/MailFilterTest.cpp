// The e-mail filter: a message with every transfer encoding, charsets, alternatives,
// attachments and a forwarded message; a mailbox; what it refuses.
#include "core/index/MailFilter.h"

#include <gtest/gtest.h>

#include "core/index/IndexFormat.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// Reads a message from the test data folder that the build names in TALLOWFIN_TEST_DATA, so the
// expected texts below have to change together with those files.
std::string Fixture(const std::string& name) {
    return TempDir::Read(std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/mail/" + name);
}

TEST(MailFilterTest, MessageGivesItsHeadersBodiesAttachmentsAndForwardedMessage) {
    std::string text, reason;
    ASSERT_EQ(ExtractMailText(Fixture("tide.eml"), text, reason), 1) << reason;
    // Each message gives its header values without their names, one to a line, then its body. An
    // attachment adds its file name: log.rtf is followed by its words, engine.bin stands alone.
    // The forwarded message repeats the same order at the end.
    EXPECT_EQ(text,
              "J\u00fcrgen K\u00f6hler <juergen@example.org>\n"
              "Harbour Master <master@example.org>, deckhand@example.org\n"
              "S\u00e9curit\u00e9 <office@example.org>\n"
              "Tide table \u2013 sprung\n"
              "Mon, 4 Jan 2027 09:30:00 +0100\n"
              "Dear crew, the tide table for Gr\u00fcnwald harbour is attached. A very long line that is wrapped by "
              "quoted printable encoding so that the soft line break joins the word halyard again.\n"
              "Caf\u00e9 on the pier\n"
              "log.rtf\nAttached chronometer log\n"
              "engine.bin\n"
              "Quartermaster <qm@example.org>\nForwarded manifest\nSun, 3 Jan 2027 18:00:00 +0000\n"
              "Forty barrels of tar.\n");
}

TEST(MailFilterTest, MailboxGivesEveryMessageInOrder) {
    std::string text, reason;
    ASSERT_EQ(ExtractMailText(Fixture("letters.mbox"), text, reason), 1) << reason;
    // The second body line comes out with its ">" still in front of "From", and it starts no new
    // message.
    EXPECT_EQ(text,
              "Alice <alice@example.org>\nbob@example.org\nFirst letter\nMon, 4 Jan 2027 10:00:00 +0000\n"
              "The lanterns are lit.\n>From the quay we saw the ferry.\n"
              "Bob <bob@example.org>\nalice@example.org\nSecond letter\nMon, 4 Jan 2027 11:00:00 +0000\n"
              "The ferry\u2019s horn.\n");
}

TEST(MailFilterTest, CharsetsDepthAndRefusals) {
    std::string text, reason;
    // No charset: UTF-8 when valid, else Windows-1252; an unknown charset the same.
    ASSERT_EQ(ExtractMailText("Subject: a\n\nna\xC3\xAFve\n", text, reason), 1);
    EXPECT_EQ(text, "a\nna\u00efve\n");
    // 0xEF opens a three-byte UTF-8 sequence, but "v" cannot continue one, so the bytes are read
    // as Windows-1252, where 0xEF is the same letter as above.
    ASSERT_EQ(ExtractMailText("Subject: b\nContent-Type: text/plain; charset=x-unknown-set\n\nna\xEFve\n", text, reason), 1);
    EXPECT_EQ(text, "b\nna\u00efve\n");
    // Multiparts nested beyond the limit are left out, the headers stay.
    std::string deep = "Subject: deep\nContent-Type: multipart/mixed; boundary=b0\n\n";
    // Pass i writes a part of boundary b(i-1) that itself opens boundary b(i), so each pass nests
    // one level deeper.
    for (int i = 1; i <= kMaxMailDepth + 2; ++i)
        deep += "--b" + std::to_string(i - 1) + "\nContent-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\n\n";
    deep += "--b" + std::to_string(kMaxMailDepth + 2) + "\nContent-Type: text/plain\n\nbottom\n";
    ASSERT_EQ(ExtractMailText(deep, text, reason), 1);
    // The result is still 1: headers alone make a message, even when the only body lies too deep.
    EXPECT_EQ(text, "deep\n");
    for (const std::string& bytes : {std::string(), std::string("\n\nno headers at all\n")}) {
        // Old text put in first shows that a refusal empties it.
        text = "old";
        EXPECT_EQ(ExtractMailText(bytes, text, reason), -1);
        EXPECT_EQ(reason, "no e-mail message could be read: the file holds no message headers");
        EXPECT_TRUE(text.empty());
    }
}

TEST(MailFilterTest, TheNameDecides) {
    for (const char* name : {"a.eml", "B.EML", "inbox.mbox", "old.mbx"}) EXPECT_EQ(MailTypeOfName(name), kTypeMail) << name;
    // A bare extension, a longer one that merely begins with "eml", and a name without a full stop
    // do not count.
    for (const char* name : {".eml", "a.emlx", "mbox", "a.txt"}) EXPECT_EQ(MailTypeOfName(name), 0) << name;
}

}  // namespace
}  // namespace tallowfin
