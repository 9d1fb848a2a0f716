/*
 * Alerts.cpp - standard alerts, answered from the host's queue.
 */
#include "Toolkit.h"

#include <deque>

using namespace OxaToolkitInternal;

namespace {

// Records each standard alert instead of showing it, and answers it from a queue that the host
// fills. QueueAlertAnswer adds answers to the queue. StandardAlert takes at most one answer per
// alert and keeps it only when it names a button the alert has; otherwise the default button
// answers. Each alert is appended to the records that Alerts returns, and ResetAlerts empties both
// the queue and the records.
struct AlertState {
  std::deque<SInt16> answers;
  std::vector<OxaToolkit::AlertRecord> records;
};

// A function-local static, so the state is made on first use.
AlertState &State() {
  static AlertState state;
  return state;
}

// The -1 pointer that asks for a button's standard title; it is only compared by address, never
// read.
const ConstStringPtr kStandardText = reinterpret_cast<ConstStringPtr>(static_cast<long>(-1));

/* A button's title: none for NULL, the standard title for -1, else the text. */
std::string ButtonTitle(ConstStringPtr text, const char *standard) {
  if (text == nullptr) return std::string();
  if (text == kStandardText) return standard;
  return OxaToolkit::MacRomanToUTF8(FromPascal(text));
}

} // namespace

namespace OxaToolkit {

void QueueAlertAnswer(SInt16 item) {
  State().answers.push_back(item);
}

size_t PendingAlertAnswers() {
  return State().answers.size();
}

const std::vector<AlertRecord> &Alerts() {
  return State().records;
}

void ResetAlerts() {
  State().answers.clear();
  State().records.clear();
}

} // namespace OxaToolkit

extern "C" {

OSErr StandardAlert(AlertType inAlertType, ConstStr255Param inError, ConstStr255Param inExplanation,
                    const AlertStdAlertParamRec *inAlertParam, SInt16 *outItemHit) {
  if (inError == nullptr || outItemHit == nullptr) return paramErr;
  try {
    OxaToolkit::AlertRecord record;
    record.kind = inAlertType;
    record.message = OxaToolkit::MacRomanToUTF8(FromPascal(inError));
    record.explanation = OxaToolkit::MacRomanToUTF8(FromPascal(inExplanation));
    // Without a parameter block the alert has a single OK button, which is also its default.
    if (inAlertParam == nullptr) {
      record.buttons = {"OK", "", ""};
      record.defaultButton = kAlertStdAlertOKButton;
    } else {
      record.buttons = {ButtonTitle(inAlertParam->defaultText, "OK"), ButtonTitle(inAlertParam->cancelText, "Cancel"),
                        ButtonTitle(inAlertParam->otherText, "Don't Save")};
      record.defaultButton = inAlertParam->defaultButton;
    }
    // A default outside 1..3, or one whose button has no title, falls back to item 1; e.g.
    // defaultButton 2 with a NULL cancelText gives 1.
    if (record.defaultButton < 1 || record.defaultButton > 3 || record.buttons[record.defaultButton - 1].empty())
      record.defaultButton = kAlertStdAlertOKButton;
    int answer = record.defaultButton;
    AlertState &state = State();
    // Each alert uses up one queued answer even when that answer is rejected; with an empty queue
    // the default button answers.
    if (!state.answers.empty()) {
      SInt16 queued = state.answers.front();
      state.answers.pop_front();
      // E.g. a queued 3 on an alert without otherText keeps the default.
      if (queued >= 1 && queued <= 3 && !record.buttons[queued - 1].empty()) answer = queued;
    }
    record.answer = answer;
    state.records.push_back(std::move(record));
    *outItemHit = static_cast<SInt16>(answer);
    return noErr;
  } catch (...) {
    return memFullErr;
  }
}

} // extern "C"
