// A whole ticket written to an XML property list file and read back.

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/OxaCFTesting.h>
#include <PrintCore/OxaPrintTickets.h>
#include <PrintCore/PMTicket.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Client identifier passed to each setter in this file; the getters take ticket indices instead
// and no client.
const CFStringRef kClient = CFSTR("com.Oxa.DeptPrinter.PDE.PRDX");

// Fixture that gives each test a fresh temporary directory and checks at teardown that the CF live
// object count is back where it started, so a ticket or CF object the test body leaves unreleased
// fails that test.
class TicketFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing six X characters in place, so the pattern must be a writable
    // array rather than a string literal; dir_ is only set once the call has succeeded.
    char pattern[] = "/tmp/printcore-test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Counted after the directory exists, so only objects created by the test body are compared in
    // TearDown.
    liveBefore_ = OxaCFLiveObjectCount();
  }
  void TearDown() override {
    // A ticket the test did not release, or a CF object it leaked, shows up here as a higher
    // count.
    EXPECT_EQ(OxaCFLiveObjectCount(), liveBefore_);
    // remove_all deletes the directory and everything the test wrote in it; symbolic links are
    // removed themselves and not followed.
    fs::remove_all(dir_);
  }
  std::string Path(const char *name) const { return (dir_ / name).string(); }
  // The temporary stream is flushed and closed at the end of the statement, so the file is
  // complete before the next call reads it.
  void Write(const std::string &path, const std::string &text) const { std::ofstream(path) << text; }
  std::string Read(const std::string &path) const {
    std::ostringstream text;
    // Copies the whole file into the string; if the file cannot be opened, nothing is copied and
    // the result is an empty string.
    text << std::ifstream(path).rdbuf();
    return text.str();
  }
  fs::path dir_;
  CFIndex liveBefore_ = 0;
};

// Builds a print settings ticket that holds a number, a real stored through the data setter, a
// locked string, a dictionary and a PPD entry. It writes the ticket to a file, reads it back and
// checks that values, types, the lock and in-place edits all survive.
TEST_F(TicketFile, WrittenTicketReadsBackWithValuesTypesAndLocks) {
  PMTicketRef ticket = 0;
  // The collate check further down relies on this helper having stored a true collate item,
  // because the test never sets one itself.
  ASSERT_EQ(OxaCreatePrintSettingsTicket(&ticket), noErr);
  SInt32 layout = 3;
  double width = 595.5;
  auto layoutNumber = CFRef<CFNumberRef>::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &layout));
  auto widthNumber = CFRef<CFNumberRef>::adopt(CFNumberCreate(nullptr, kCFNumberFloat64Type, &width));
  auto privateDict = CFRef<CFMutableDictionaryRef>::adopt(
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  CFDictionarySetValue(privateDict.get(), CFSTR("OxaQuorvellaLayout"), layoutNumber.get());
  ASSERT_EQ(PMTicketSetCFNumber(ticket, kClient, CFSTR("com.apple.print.PrintSettings.OxaQuorvellaLayout"),
                                layoutNumber.get(), false), noErr);
  // The data setter is given a CFNumber holding 595.5; the float-type check below shows the
  // number's type survives the XML round trip.
  ASSERT_EQ(PMTicketSetCFData(ticket, kClient, CFSTR("com.apple.print.PrintSettings.OxaQuorvellaPageWidth"),
                              widthNumber.get(), false), noErr);
  // The final true locks the item; the lock is checked on the ticket read back from the file, not
  // on this one.
  ASSERT_EQ(PMTicketSetCFString(ticket, kClient, CFSTR("com.apple.print.PrintSettings.OxaQuorvellaDestinationPIN"),
                                CFSTR("0042"), true), noErr);
  // The dictionary is stored under a key without the PrintSettings prefix, so arbitrary keys must
  // also round-trip.
  ASSERT_EQ(PMTicketSetCFDictionary(ticket, kClient, CFSTR("Oxa_4860"), privateDict.get(), false), noErr);
  CFMutableDictionaryRef ppd = nullptr;
  // The PPD dictionary belongs to the ticket and is mutable, so the value set on the next line is
  // serialized without any setter call.
  ASSERT_EQ(PMTicketGetPPDDict(ticket, 0, 0, &ppd), noErr);
  CFDictionarySetValue(ppd, CFSTR("StapleLocation"), CFSTR("SinglePortrait"));

  std::string path = Path("settings.plist");
  ASSERT_EQ(PMTicketWriteXMLToFile(ticket, path.c_str()), noErr);
  PMTicketRef read = 0;
  // Reading produces a new handle, distinct from the ticket that was written.
  ASSERT_EQ(PMTicketReadXMLFromFile(nullptr, path.c_str(), &read), noErr);
  EXPECT_NE(read, ticket);

  CFRef<CFDataRef> before, after;
  ASSERT_EQ(PMTicketToXML(ticket, before.out()), noErr);
  ASSERT_EQ(PMTicketToXML(read, after.out()), noErr);
  // Comparing the two serialized forms checks every item, lock and the PPD dictionary in one step
  // rather than key by key.
  EXPECT_TRUE(CFEqual(before.get(), after.get())) << "the same ticket, byte for byte";

  CFNumberRef number = nullptr;
  ASSERT_EQ(PMTicketGetCFNumber(read, 0, 0, CFSTR("com.apple.print.PrintSettings.OxaQuorvellaPageWidth"), &number),
            noErr);
  // 595.5 must come back as a real; an integer number here would mean the type was lost in the
  // file.
  EXPECT_TRUE(CFNumberIsFloatType(number));
  CFBooleanRef collate = nullptr;
  ASSERT_EQ(PMTicketGetCFBoolean(read, 0, 0, CFSTR(kPMCopyCollateKey), &collate), noErr);
  EXPECT_EQ(collate, kCFBooleanTrue);
  // The lock written to the file is restored on reading, so even a setter that passes lock false
  // is refused.
  EXPECT_EQ(PMTicketSetCFString(read, kClient, CFSTR("com.apple.print.PrintSettings.OxaQuorvellaDestinationPIN"),
                                CFSTR("1"), false), kPMItemIsLocked);

  // What was read can be changed in place, as the plug-in does with its private dictionary.
  CFDictionaryRef readDict = nullptr;
  ASSERT_EQ(PMTicketGetCFDictionary(read, 0, 0, CFSTR("Oxa_4860"), &readDict), noErr);
  EXPECT_TRUE(CFEqual(readDict, privateDict.get()));
  // The cast relies on the reader storing the dictionary as a mutable object held by the ticket
  // itself; the key search after the next write shows the change reached the ticket.
  CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(readDict), CFSTR("OxaQuorvellaMaintain"), layoutNumber.get());
  CFMutableDictionaryRef readPPD = nullptr;
  ASSERT_EQ(PMTicketGetPPDDict(read, 0, 0, &readPPD), noErr);
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(readPPD, CFSTR("StapleLocation")), CFSTR("SinglePortrait")));
  CFDictionarySetValue(readPPD, CFSTR("Duplex"), CFSTR("None"));
  // Writes back over the same path the ticket was read from.
  ASSERT_EQ(PMTicketWriteXMLToFile(read, path.c_str()), noErr);
  std::string text = Read(path);
  // The text search proves both in-place edits, to the private dictionary and to the PPD
  // dictionary, went into the ticket rather than into copies.
  EXPECT_NE(text.find("<key>OxaQuorvellaMaintain</key>"), std::string::npos);
  EXPECT_NE(text.find("<key>Duplex</key>"), std::string::npos);

  ASSERT_EQ(PMTicketRelease(read), noErr);
  ASSERT_EQ(PMTicketRelease(ticket), noErr);
}

TEST_F(TicketFile, PageFormatKeepsItsPaperInfoSubTicket) {
  PMTicketRef pageFormat = 0, read = 0;
  ASSERT_EQ(PMTicketCreate(nullptr, CFSTR(kPMPageFormatTicket), &pageFormat), noErr);
  // The paper helper stores the paper under the paper info sub-ticket key, which must be written
  // and read back as a nested dictionary that still carries its own ticket type.
  ASSERT_EQ(OxaSetPageFormatPaper(pageFormat, nullptr, "595x842", kPMLandscape), noErr);
  std::string path = Path("pageformat.plist");
  ASSERT_EQ(PMTicketWriteXMLToFile(pageFormat, path.c_str()), noErr);
  ASSERT_EQ(PMTicketReadXMLFromFile(nullptr, path.c_str(), &read), noErr);
  CFDictionaryRef paperInfo = nullptr;
  ASSERT_EQ(PMTicketGetCFDictionary(read, 0, 0, CFSTR(kPMPaperInfoSubTicketKey), &paperInfo), noErr);
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(paperInfo, CFSTR(kPMTicketTypeKey)), CFSTR(kPMPaperInfoTicket)));
  ASSERT_EQ(PMTicketRelease(read), noErr);
  ASSERT_EQ(PMTicketRelease(pageFormat), noErr);
}

// Each malformed file must be refused with its listed status and must leave the output handle at
// 0.
TEST_F(TicketFile, UnreadableOrForeignFilesAreRefusedWithoutATicket) {
  const std::string header =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
  const std::string typeEntry =
      "<key>com.apple.print.ticket.type</key><string>com.apple.print.PrintSettingsTicket</string>";
  struct Case {
    const char *what;
    std::string text;
    OSStatus status;
  };
  // Every rejected shape maps to kPMXMLParseError except a well-formed ticket whose type is
  // unknown, which gives kPMTicketTypeNotFound.
  const Case cases[] = {
      {"empty", "", kPMXMLParseError},
      {"not XML", "garbage", kPMXMLParseError},
      {"truncated", header + "<dict>" + typeEntry, kPMXMLParseError},
      {"an array", header + "<array/></plist>", kPMXMLParseError},
      {"a dictionary without type", header + "<dict/></plist>", kPMXMLParseError},
      {"an unknown type",
       header + "<dict><key>com.apple.print.ticket.type</key><string>com.example.Other</string></dict></plist>",
       kPMTicketTypeNotFound},
      {"an item without its item array",
       header + "<dict>" + typeEntry + "<key>k</key><dict><key>x</key><string>y</string></dict></dict></plist>",
       kPMXMLParseError},
      {"an item array not naming the item",
       header + "<dict>" + typeEntry +
           "<key>k</key><dict><key>com.apple.print.ticket.itemArray</key><array><dict><key>other</key>"
           "<string>y</string></dict></array></dict></dict></plist>",
       kPMXMLParseError},
      {"an item that is not a dictionary", header + "<dict>" + typeEntry + "<key>k</key><string>y</string></dict></plist>",
       kPMXMLParseError},
      {"a PPD dictionary with a number",
       header + "<dict>" + typeEntry +
           "<key>com.apple.print.ticket.PPDDict</key><dict><key>Duplex</key><integer>1</integer></dict></dict></plist>",
       kPMXMLParseError},
      {"a bad sub-ticket",
       header + "<dict>" + typeEntry +
           "<key>com.apple.print.subTicket.paper_info_ticket</key><dict/></dict></plist>",
       kPMXMLParseError},
  };
  std::string path = Path("bad.plist");
  for (const Case &c : cases) {
    Write(path, c.text);
    // Preset to 99 so that a reader which fails without clearing the handle is caught by the check
    // on 0.
    PMTicketRef ticket = 99;
    EXPECT_EQ(PMTicketReadXMLFromFile(nullptr, path.c_str(), &ticket), c.status) << c.what;
    EXPECT_EQ(ticket, 0u) << c.what;
  }
  PMTicketRef ticket = 99;
  // A missing file gives fnfErr and a directory gives ioErr; the handle is checked only after both
  // calls, so the second call must leave it at 0.
  EXPECT_EQ(PMTicketReadXMLFromFile(nullptr, Path("missing.plist").c_str(), &ticket), fnfErr);
  EXPECT_EQ(PMTicketReadXMLFromFile(nullptr, dir_.c_str(), &ticket), ioErr) << "a directory";
  EXPECT_EQ(ticket, 0u);

  // A minimal ticket of the right shape is accepted, and print settings get their PPD dictionary.
  Write(path, header + "<dict>" + typeEntry + "</dict></plist>");
  // Only the type entry is present; reading a print settings ticket adds an empty PPD dictionary,
  // which the getter then finds.
  ASSERT_EQ(PMTicketReadXMLFromFile(nullptr, path.c_str(), &ticket), noErr);
  CFMutableDictionaryRef ppd = nullptr;
  EXPECT_EQ(PMTicketGetPPDDict(ticket, 0, 0, &ppd), noErr);
  ASSERT_EQ(PMTicketRelease(ticket), noErr);
}

// A write must replace a symbolic link with a regular file instead of writing through it, must
// keep an existing file's permission bits, and must leave no temporary file behind on success or
// failure.
TEST_F(TicketFile, WritingReplacesALinkInsteadOfFollowingItAndKeepsAFileMode) {
  PMTicketRef ticket = 0;
  ASSERT_EQ(OxaCreatePrintSettingsTicket(&ticket), noErr);
  std::string victim = Path("victim"), link = Path("link.plist"), existing = Path("existing.plist");
  Write(victim, "precious");
  fs::create_symlink(victim, link);
  // Writing to the link must leave the file it pointed at untouched; the three checks below
  // confirm that.
  ASSERT_EQ(PMTicketWriteXMLToFile(ticket, link.c_str()), noErr);
  EXPECT_EQ(Read(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_NE(Read(link).find(kPMPrintSettingsTicket), std::string::npos);

  Write(existing, "old");
  // Mode 0640 is set first so the next check can tell whether rewriting the file kept the mode.
  ASSERT_EQ(chmod(existing.c_str(), 0640), 0);
  ASSERT_EQ(PMTicketWriteXMLToFile(ticket, existing.c_str()), noErr);
  struct stat info;
  ASSERT_EQ(stat(existing.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  // A missing parent directory gives fnfErr.
  EXPECT_EQ(PMTicketWriteXMLToFile(ticket, Path("no/such/dir.plist").c_str()), fnfErr);
  // Only victim, link.plist and existing.plist should remain; a fourth entry would be a temporary
  // file left over by one of the writes.
  size_t entries = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
  EXPECT_EQ(entries, 3u) << "no temporary file left behind";
  ASSERT_EQ(PMTicketRelease(ticket), noErr);
}

}  // namespace
