// The guard: a held job needs a valid PIN and a notice an address. Leaving
// the PIN or the address behind through the dialog's own controls, another
// tab or a focus move brings up the alert; its answers decide what happens.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "DestinationTestSupport.h"

namespace {


const char *const kDelivery = "com.apple.print.PrintSettings.OxaQuorvellaDestinationDelivery..n.";
const char *const kPIN = "com.apple.print.PrintSettings.OxaQuorvellaDestinationPIN";
const char *const kType = "com.apple.print.PrintSettings.OxaQuorvellaDestinationType..n.";

} // namespace

TEST(DestinationGuard, PrintWithABadPINAsksForAValidOne) {
  RunResult r = RunPdehost("4860",
                           "tab 4\n"
                           "select dest.delivery 3\n"
                           "answer 2\n"
                           "print\n"
                           "expect alert \"The PIN '' is not valid.\"\n"
                           "expect window \"Print\"\n"
                           "expect dest.pin focused yes\n"
                           "type dest.pin \"12\"\n"
                           "answer 1\n"
                           "print\n"
                           "expect alert \"The PIN '12' is not valid.\"\n"
                           "expect alerts 2\n",
                           {"--options-out", "/tmp/options"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  std::string options = ReadFile("/tmp/options");
  EXPECT_EQ(Option(options, kDelivery), "3") << options;
  EXPECT_EQ(Option(options, kPIN), "3861") << options;
  EXPECT_TRUE(FileExists(kSideFile));
}

TEST(DestinationGuard, CancelledPINAlertPrintsNothing) {
  RunResult r = RunPdehost("4860",
                           "tab 4\n"
                           "select dest.delivery 8\n"
                           "type dest.pin \"12\"\n"
                           "answer 2\n"
                           "print\n"
                           "answer 2\n"
                           "pdf\n"
                           "answer 2\n"
                           "select dest.username 1\n"
                           "answer 2\n"
                           "tab 1\n"
                           "expect tabs value 4\n"
                           "expect alerts 4\n"
                           "expect window \"Print\"\n"
                           "expect dest.pin focused yes\n"
                           "cancel\n",
                           {"--options-out", "/tmp/options"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_FALSE(FileExists("/tmp/options"));
  EXPECT_FALSE(FileExists(kSideFile));
}

// Delivery 1 never checks the PIN; delivery 8 takes an empty PIN or a full one.
TEST(DestinationGuard, ChecksThePINOnlyWhereTheDeliveryNeedsOne) {
  struct Case {
    const char *delivery;
    const char *pin;
    bool alert;
  } cases[] = {{"1", "12", false}, {"8", "", false}, {"8", "1234", false}, {"3", "1234", false},
               {"3", "123", true},  {"8", "12", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("delivery ") + c.delivery + " PIN \"" + c.pin + "\"");
    std::string pin = *c.pin ? std::string("select dest.delivery 3\ntype dest.pin \"") + c.pin + "\"\n" : "";
    RunResult r = RunPdehost("4860",
                             "tab 4\n" + pin + "select dest.delivery " + c.delivery + "\n"
                             "answer 2\n"
                             "print\n"
                             "expect alerts " + (c.alert ? "1" : "0") + "\n",
                             {"--options-out", "/tmp/options"});
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_EQ(FileExists("/tmp/options"), !c.alert);
    unlink("/tmp/options");
  }
}

TEST(DestinationGuard, NoticeWithoutAddressAsksForOne) {
  // "Cancel" opens the address window and prints nothing; "OK" turns the notice off and prints.
  RunResult r = RunPdehost("4860",
                           "tab 4\n"
                           "select mail.type 2\n"
                           "answer 2\n"
                           "print\n"
                           "expect alert \"The e-mail address '' is not valid.\"\n"
                           "expect window \"Address\"\n"
                           "click addwin.cancel\n"
                           "expect window \"Print\"\n"
                           "expect mail.type value 2\n"
                           "answer 1\n"
                           "print\n"
                           "expect alerts 2\n",
                           {"--options-out", "/tmp/options"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(Option(ReadFile("/tmp/options"), kType), "1");
}

// Clicking the delivery popup or the PIN field never checks the PIN; clicking the type or address popup or
// the address "Add" button never checks the address; labels and "Defaults" check nothing.
TEST(DestinationGuard, ClicksThatPassWithoutACheck) {
  RunResult r = RunPdehost("4860",
                           "tab 4\n"
                           "select dest.delivery 3\n"
                           "click dest.pin\n"
                           "select dest.delivery 3\n"
                           "click dest.pin.label\n"
                           "click dest.jobname.label\n"
                           "click mail.group\n"
                           "expect alerts 0\n"
                           "select dest.delivery 8\n"
                           "select mail.type 2\n"
                           "click mail.address.add\n"
                           "click addwin.cancel\n"
                           "click mail.type.label\n"
                           "expect alerts 0\n"
                           "select dest.delivery 3\n"
                           "expect alerts 1\n"
                           "answer 2\n"
                           "click dest.jobname\n"
                           "expect alert \"The PIN '' is not valid.\"\n"
                           "expect alerts 2\n"
                           "expect dest.pin focused yes\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
}

// Tabbing out of a bad PIN shows one alert; after its "Cancel" the focus is back in the PIN field, and the
// second redraw after it puts it there once more, later ones do not.
TEST(DestinationGuard, TabbingOutOfABadPINAlertsOnceAndKeepsTheFocus) {
  RunResult r = RunPdehost("4860",
                           "tab 4\n"
                           "select dest.delivery 3\n"
                           "type dest.pin \"12\"\n"
                           "answer 2\n"
                           "key dest.pin tab\n"
                           "expect alerts 1\n"
                           "expect dest.pin focused yes\n"
                           "focus dest.delivery\n"
                           "expect dest.pin focused yes\n"
                           "focus dest.delivery\n"
                           "expect dest.delivery focused yes\n"
                           "expect alerts 1\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
}

// "Cancel" of the address alert opens the address window; the sixth redraw of the type popup or the PIN field
// after it puts the focus on the type popup, so that the user sees where the notice is asked for.
TEST(DestinationGuard, CancelledAddressAlertLeadsToTheAddressWindowAndThenTheType) {
  RunResult r = RunPdehost("4860",
                           "tab 4\n"
                           "select mail.type 2\n"
                           "answer 2\n"
                           "print\n"
                           "expect window \"Address\"\n"
                           "expect addwin.edit focused yes\n"
                           "click addwin.cancel\n"
                           "select mail.type 3\nselect mail.type 2\nselect mail.type 3\nselect mail.type 2\n"
                           "select mail.type 3\n"
                           "expect mail.type focused no\n"
                           "select mail.type 2\n"
                           "expect mail.type focused yes\n"
                           "expect alerts 1\n",
                           {"--options-out", "/tmp/options"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_FALSE(FileExists("/tmp/options"));
}

// An add window left open goes with the dialog, without taking its text.
TEST(DestinationGuard, AddWindowClosesWithTheDialog) {
  RunResult r = RunPdehost("4860", "tab 4\nclick dest.username.add\ntype addwin.edit \"zed\"\ncancel\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.err.find("left a window open"), std::string::npos) << Describe(r);
  EXPECT_FALSE(FileExists(kPreferencesFile));
}

// Focus moves to the PIN field, the delivery popup or "Defaults" skip the PIN check; to the type popup, the
// address popup, the address "Add" button or "Defaults" the address check. Any other one checks.
TEST(DestinationGuard, FocusMovesThatPassWithoutACheck) {
  RunResult r = RunPdehost("4860",
                           "tab 4\n"
                           "select dest.delivery 3\n"
                           "focus dest.pin\nfocus dest.delivery\nfocus dest.defaults\nfocus dest.pin\n"
                           "expect alerts 0\n"
                           "answer 1\n"
                           "focus dest.username\n"
                           "expect alert \"The PIN '' is not valid.\"\n"
                           "expect dest.pin text \"3861\"\n"
                           "expect dest.username focused yes\n"
                           "select mail.type 2\n"
                           "focus mail.type\nfocus mail.address.add\nfocus dest.defaults\n"
                           "expect alerts 1\n"
                           "answer 1\n"
                           "focus dest.jobname\n"
                           "expect alert \"The e-mail address '' is not valid.\"\n"
                           "expect mail.type value 1\n"
                           "expect dest.jobname focused yes\n"
                           "expect alerts 2\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
}
