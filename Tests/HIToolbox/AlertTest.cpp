/*
 * StandardAlert: what is recorded and which button answers.
 */
#include <Carbon/Carbon.h>
#include <HIToolbox/OxaToolkit.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each test starts and ends with an empty alert record and answer queue. Both outlast a single
// StandardAlert call, so a later test would otherwise see an earlier test's alerts or leftover
// answers.
class AlertTest : public ::testing::Test {
protected:
  void SetUp() override { OxaToolkit::ResetAlerts(); }
  void TearDown() override { OxaToolkit::ResetAlerts(); }
};

/* A length-prefixed copy of a C string. */
struct Pascal {
  Str255 text;
  // Holds only strings of up to 255 bytes: the length goes into the first byte and that many bytes
  // follow it.
  explicit Pascal(const char *s) {
    text[0] = static_cast<unsigned char>(std::strlen(s));
    std::memcpy(text + 1, s, text[0]);
  }
  operator ConstStr255Param() const { return text; }
};

// The byte after "already " must come back as a two-byte sequence in the recorded message, which
// shows the message is converted rather than copied byte for byte.
const Pascal kMessage("The name 'Heavy' is already \x8E" "in use.");
const Pascal kExplanation("Please choose a different one");
const Pascal kYes("Yes");
const Pascal kNo("No");

AlertStdAlertParamRec YesNo() {
  // Two buttons, Yes as the default and No, with no third text; the record lists the missing third
  // button as an empty string.
  return AlertStdAlertParamRec{true, false, nullptr, kYes, kNo, nullptr, kAlertStdAlertOKButton, 0,
                               kWindowCenterParentWindow};
}

TEST_F(AlertTest, AlertIsRecordedAndAnsweredWithTheDefaultButtonWhenNothingIsQueued) {
  AlertStdAlertParamRec param = YesNo();
  SInt16 hit = 0;
  ASSERT_EQ(noErr, StandardAlert(kAlertCautionAlert, kMessage, kExplanation, &param, &hit));
  EXPECT_EQ(1, hit);
  ASSERT_EQ(1u, OxaToolkit::Alerts().size());
  const OxaToolkit::AlertRecord &alert = OxaToolkit::Alerts()[0];
  EXPECT_EQ(kAlertCautionAlert, alert.kind);
  EXPECT_EQ("The name 'Heavy' is already \xC3\xA9in use.", alert.message);
  EXPECT_EQ("Please choose a different one", alert.explanation);
  EXPECT_EQ((std::vector<std::string>{"Yes", "No", ""}), alert.buttons);
  EXPECT_EQ(1, alert.answer);
}

TEST_F(AlertTest, QueuedAnswersAreTakenInOrder) {
  AlertStdAlertParamRec param = YesNo();
  OxaToolkit::QueueAlertAnswer(2);
  OxaToolkit::QueueAlertAnswer(3); /* this alert has no third button */
  SInt16 hits[3] = {};
  // Three alerts against two queued answers: the first takes 2, the second takes 3 and falls back
  // to 1, and the third finds the queue empty and gets the default.
  for (SInt16 &hit : hits) StandardAlert(kAlertCautionAlert, kMessage, nullptr, &param, &hit);
  EXPECT_EQ(2, hits[0]);
  EXPECT_EQ(1, hits[1]) << "an answer naming no button falls back to the default";
  EXPECT_EQ(1, hits[2]);
  EXPECT_EQ(0u, OxaToolkit::PendingAlertAnswers());
  EXPECT_EQ(3u, OxaToolkit::Alerts().size());
  EXPECT_EQ("", OxaToolkit::Alerts()[0].explanation);
}

TEST_F(AlertTest, StandardButtonTextsAndNoParameters) {
  AlertStdAlertParamRec param{true,     false, nullptr, kAlertDefaultOKText, kAlertDefaultCancelText, nullptr,
                              kAlertStdAlertCancelButton, 0, 0};
  SInt16 hit = 0;
  StandardAlert(kAlertStopAlert, kMessage, nullptr, &param, &hit);
  EXPECT_EQ(2, hit) << "Cancel is this alert's default";
  EXPECT_EQ((std::vector<std::string>{"OK", "Cancel", ""}), OxaToolkit::Alerts()[0].buttons);
  OxaToolkit::QueueAlertAnswer(2);
  // The answer 2 queued just above names no button on a parameterless alert, so the default 1
  // answers.
  StandardAlert(kAlertNoteAlert, kMessage, nullptr, nullptr, &hit);
  EXPECT_EQ(1, hit) << "without parameters there is only OK";
  EXPECT_EQ(paramErr, StandardAlert(kAlertNoteAlert, nullptr, nullptr, nullptr, &hit));
}

} // namespace
