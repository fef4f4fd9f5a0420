/*
 * Checks how a document's title is found in compound files, zipped office packages, flat
 * OpenDocument and HTML. The compound files are built byte by byte: SummaryInformation makes the
 * property set, and CompoundFile wraps it in sectors whose numbers must agree with the order in
 * which they are joined. ZipWith does the same job for packages through libzip. The tests then
 * pass whole files to DocumentTitle or raw bytes to CompoundDocumentTitle, and damage a valid
 * image to check that chains which loop or lead nowhere still come to an end.
 */
#include "core/results/DocumentTitle.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>

#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// Stores the low byte first, as the compound format requires. The string never grows, so at + 1
// must already lie inside it.
void Put16(std::string& b, size_t at, uint32_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, size_t at, uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// The summary information property set with a code page and a title.
std::string SummaryInformation(const std::string& title) {
    // The set is a header of 28 bytes, a 16-byte format id and a 4-byte offset, 48 in all. The
    // single section follows directly, which is why its offset is 48 too.
    std::string set(48, '\0');
    Put16(set, 0, 0xFFFE);
    Put32(set, 0x18, 1);
    const unsigned char fmtid[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                     0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
    set.replace(28, 16, reinterpret_cast<const char*>(fmtid), 16);
    Put32(set, 44, 48);
    // Eight bytes hold the section's size and property count, followed by two pairs of id and
    // offset.
    std::string section(8 + 16, '\0');
    Put32(section, 4, 2);
    std::string codePage(8, '\0');
    Put32(codePage, 0, 2);
    Put16(codePage, 4, 1252);
    std::string text(8, '\0');
    Put32(text, 0, 0x1E);
    // The length counts the closing zero but not the padding. For "Plan" it is 5, and the 13 bytes
    // of text grow to 16.
    Put32(text, 4, static_cast<uint32_t>(title.size() + 1));
    text += title;
    text += '\0';
    while (text.size() % 4) text += '\0';
    Put32(section, 8, 1);
    // Offsets count from the start of the section, so the code page lies at 24 and the title at
    // 32.
    Put32(section, 12, static_cast<uint32_t>(section.size()));
    Put32(section, 16, 2);
    Put32(section, 20, static_cast<uint32_t>(section.size() + codePage.size()));
    section += codePage + text;
    // The size can only be filled in after both properties have been appended.
    Put32(section, 0, static_cast<uint32_t>(section.size()));
    return set + section;
}

// A compound file of 512-byte sectors: FAT, directory, mini FAT, then the mini stream
// that holds the summary information (small streams live there, as in real documents).
std::string CompoundFile(const std::string& title) {
    const std::string stream = SummaryInformation(title);
    std::string mini = stream;
    while (mini.size() % 512) mini += '\0';
    // Rounds up to mini sectors of 64 bytes. For "Plan" the stream has 48 + 24 + 8 + 16 = 96
    // bytes, which takes two of them and one full sector.
    const uint32_t miniSectors = static_cast<uint32_t>((stream.size() + 63) / 64);
    const uint32_t streamSectors = static_cast<uint32_t>(mini.size() / 512);
    // Both tables start as 0xFF because that marks a free entry, while a zero would be a link to
    // sector 0.
    std::string header(512, '\0'), fat(512, '\xFF'), dir(512, '\0'), miniFat(512, '\xFF');
    const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    header.replace(0, 8, reinterpret_cast<const char*>(sig), 8);
    Put16(header, 0x18, 0x3E);
    Put16(header, 0x1A, 3);
    Put16(header, 0x1C, 0xFFFE);
    // Sector sizes are stored as powers of two: 9 gives 512 bytes and 6 gives 64.
    Put16(header, 0x1E, 9);
    Put16(header, 0x20, 6);
    Put32(header, 0x2C, 1);
    Put32(header, 0x30, 1);
    Put32(header, 0x38, 4096);
    Put32(header, 0x3C, 2);
    Put32(header, 0x40, 1);
    Put32(header, 0x44, 0xFFFFFFFE);
    // The header's list of FAT sectors is first marked unused throughout, then its first entry is
    // set to sector 0.
    for (size_t i = 0x4C; i < 512; i += 4) Put32(header, i, 0xFFFFFFFF);
    Put32(header, 0x4C, 0);
    Put32(fat, 0, 0xFFFFFFFD);
    Put32(fat, 4, 0xFFFFFFFE);
    Put32(fat, 8, 0xFFFFFFFE);
    // The mini stream's chain starts at sector 3. With two sectors, entry 3 holds 4 and entry 4
    // holds the end mark.
    for (uint32_t s = 0; s < streamSectors; ++s) Put32(fat, 4 * (3 + s), s + 1 < streamSectors ? 4 + s : 0xFFFFFFFE);
    for (uint32_t s = 0; s < miniSectors; ++s) Put32(miniFat, 4 * s, s + 1 < miniSectors ? s + 1 : 0xFFFFFFFE);
    // Fills a directory entry with its name as 16-bit characters. The name's length is in bytes
    // and includes the terminator, so "Root Entry" gives 22.
    const auto entry = [&](size_t at, const std::string& name, int type, uint32_t start, uint32_t size) {
        for (size_t i = 0; i < name.size(); ++i) Put16(dir, at + 2 * i, static_cast<unsigned char>(name[i]));
        Put16(dir, at + 0x40, static_cast<uint32_t>(2 * (name.size() + 1)));
        dir[at + 0x42] = static_cast<char>(type);
        Put32(dir, at + 0x74, start);
        Put32(dir, at + 0x78, size);
    };
    // The root's start is a full sector, 3, where the mini stream begins. The next entry's start
    // of 0 counts mini sectors, because its size is below the 4096 limit in the header.
    entry(0, "Root Entry", 5, 3, static_cast<uint32_t>(miniSectors * 64));
    entry(128, "\005SummaryInformation", 2, 0, static_cast<uint32_t>(stream.size()));
    // Sector n begins at byte 512 * (n + 1), so this order is what makes the FAT sector 0, the
    // directory 1 and the mini FAT 2.
    return header + fat + dir + miniFat + mini;
}

std::string ZipWith(const TempDir& dir, const char* name, const char* entry, const std::string& xml) {
    const std::string path = dir / name;
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // The source only points at xml, and libzip reads it during zip_close, so xml has to live
    // until then.
    zip_source_t* source = zip_source_buffer(zip, xml.data(), xml.size(), 0);
    zip_file_add(zip, entry, source, ZIP_FL_OVERWRITE);
    zip_close(zip);
    return path;
}

TEST(DocumentTitle, CompoundDocumentSummaryTitle) {
    TempDir dir;
    // The byte 0xE9 is read through code page 1252 and returned as UTF-8, and the two blanks
    // become one.
    EXPECT_EQ(DocumentTitle(dir.Write("a.doc", CompoundFile("Caf\xE9  Plan"))), "Caf\xC3\xA9 Plan");
    EXPECT_EQ(CompoundDocumentTitle(CompoundFile(std::string(300, 'x'))), std::string(300, 'x'));
    // Damaged files give no title and no crash.
    std::string broken = CompoundFile("Plan");
    // Byte 700 falls inside the FAT sector, so the directory is gone.
    broken.resize(700);
    EXPECT_EQ(CompoundDocumentTitle(broken), "");
    std::string looping = CompoundFile("Plan");
    Put32(looping, 512 + 4, 1);  // the directory chain points at itself
    EXPECT_EQ(CompoundDocumentTitle(looping), "Plan");
    // A header that claims four billion FAT sectors, listing one sector again and again
    // through a DIFAT chain that loops: the FAT once grew to gigabytes.
    std::string claims = CompoundFile("Plan");
    Put32(claims, 0x2C, 0xFFFFFFFF);
    for (size_t at = 0x4C; at < 512; at += 4) Put32(claims, at, 0);
    claims += std::string(512, '\0');  // the DIFAT sector: sector 0 again and again, then itself
    // The header is not numbered and counting starts at 0, hence the 2: the image has six blocks
    // of 512 bytes, and the last is sector 4. The final four bytes of such a sector name the next
    // one in the chain.
    const auto difat = static_cast<uint32_t>(claims.size() / 512 - 2);
    Put32(claims, 0x44, difat);
    Put32(claims, claims.size() - 4, difat);
    EXPECT_EQ(CompoundDocumentTitle(claims), "");
}

TEST(DocumentTitle, PackagesAndHtml) {
    TempDir dir;
    const std::string odf = "<?xml version=\"1.0\"?><office:document-meta "
                            "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><office:meta><dc:title>Budget &amp; "
                            "Plan</dc:title></office:meta></office:document-meta>";
    EXPECT_EQ(DocumentTitle(ZipWith(dir, "a.odt", "meta.xml", odf)), "Budget & Plan");
    // A flat OpenDocument file LibreOffice made.
    EXPECT_EQ(DocumentTitle(std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/office/harbour.fodt"), "Harbour Report");
    const std::string ooxml = "<cp:coreProperties "
                              "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                              "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Sales</dc:title>"
                              "</cp:coreProperties>";
    EXPECT_EQ(DocumentTitle(ZipWith(dir, "a.docx", "docProps/core.xml", ooxml)), "Sales");
    // The same XML under another entry name gives nothing, since the title is taken from the core
    // properties and not from any part that has a dc:title.
    EXPECT_EQ(DocumentTitle(ZipWith(dir, "b.docx", "word/document.xml", ooxml)), "");
    // A title element of another namespace is not the document title.
    EXPECT_EQ(XmlMetadataTitle("<m xmlns:x=\"urn:other\"><x:title>No</x:title></m>"), "");

    // The tag is in upper case, the text has line feeds around it, and the head is never closed.
    // The title must still come out trimmed and with its entities decoded.
    EXPECT_EQ(DocumentTitle(dir.Write("a.html", "<html><head><TITLE>\n Annual &lt;Report&gt;\n</TITLE>")),
              "Annual <Report>");
    EXPECT_EQ(DocumentTitle(dir.Write("a.txt", "plain text that mentions no title")), "");
    EXPECT_EQ(DocumentTitle(dir / "missing.doc"), "");
}

}  // namespace
}  // namespace tallowfin
