// The PJL job wrapper: job, user and host names, the hold, store and archive
// modes of the chosen delivery, e-mail notification, then PostScript.

#include "CUPSFilterDestination.h"

#include <cstring>
#include <unistd.h>

namespace {

// Universal exit language: ESC then "%-12345X".
const char kPJLUniversalExit[] = "\x1b%-12345X";
const char kPJLComment[] = "@PJL COMMENT Oxa PostScript Printer Driver for Mac OS X 10.1 and 10.2, Version 1.02\r\n";
const char kPJLEnterPostScript[] = "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n";

// Writes a NUL-terminated string without its terminator and returns 0, or the error that
// WriteBytesToStream reports.
int WriteText(FILE *file, const char *text)
{
  return WriteBytesToStream(file, text, strlen(text));
}

// Writes prefix, the cleaned value and suffix as one line. Quoted lines have
// their quotes in prefix and suffix.
int WritePJLLine(FILE *file, const char *prefix, const char *value, const char *suffix, bool quoted,
                 bool digitsOnly = false)
{
  std::string line = prefix;
  // Cleaning drops every control byte, so a value holding CR or LF cannot start a further @PJL
  // line. In quoted lines a double quote becomes a single quote, so the value cannot close the
  // quotes early.
  line += CleanPJLValue(value, quoted, digitsOnly);
  line += suffix;
  return WriteBytesToStream(file, line.data(), line.size());
}

// Matching is exact and case-sensitive. Any language missing from the table, such as "en_GB" or
// "sv_SE", falls back to "EN". The argument must not be null.
const char *EmailLanguageCode(const char *destinationLanguage)
{
  static const struct {
    const char *language;
    const char *code;
  } kLanguageCodes[] = {
    {"de_DE", "DE"}, {"en_US", "EN"}, {"es_ES", "ES"}, {"fr_FR", "FR"},
    {"it_IT", "IT"}, {"ja_JP", "JA"}, {"nl_NL", "NL"}, {"pt_PT", "PT"},
  };
  for (const auto &entry : kLanguageCodes)
    if (strcmp(destinationLanguage, entry.language) == 0)
      return entry.code;
  return "EN";
}

}  // namespace

// Examples: the quoted value A"b followed by a newline becomes A'b; the value "12-34" with
// digitsOnly becomes "1234". Bytes from 0x80 up are kept unless digitsOnly is set. An empty value
// gives an empty string.
std::string CleanPJLValue(const char *value, bool quoted, bool digitsOnly)
{
  std::string cleaned;
  for (const char *cursor = value; *cursor != '\0'; ++cursor) {
    unsigned char byte = static_cast<unsigned char>(*cursor);
    if (byte < 0x20 || byte == 0x7F)
      continue;
    if (digitsOnly && (byte < '0' || byte > '9'))
      continue;
    cleaned += (quoted && byte == '"') ? '\'' : static_cast<char>(byte);
  }
  return cleaned;
}

int InsertFirstPJLCommandsInPPStream(const char *fileOutputStreamName, PDEUserSettings *userSettings)
{
  // Mode "w" truncates a named file, and the closing commands are later appended to it with "a". A
  // null name means standard output.
  FILE *fileOutputStream = OpenJobOutput(fileOutputStreamName, "w");
  if (fileOutputStream == nullptr)
    return kFilterFileError;

  char hostName[100] = "";
  if (gethostname(hostName, sizeof(hostName)) != 0)
    hostName[0] = '\0';
  // gethostname may leave a truncated name unterminated, so the last byte is forced to NUL. On
  // failure HOSTNAME is sent empty.
  hostName[sizeof(hostName) - 1] = '\0';

  // sizeof minus one leaves out the array's terminating NUL.
  int status = WriteBytesToStream(fileOutputStream, kPJLUniversalExit, sizeof(kPJLUniversalExit) - 1);
  // Each step runs only while every earlier step returned 0, so the first failure is kept.
  // CloseJobOutput reports a close failure only when the status is still 0.
  if (status == 0)
    status = WriteText(fileOutputStream, kPJLComment);
  if (status == 0)
    status = WritePJLLine(fileOutputStream, "@PJL JOB NAME=\"", userSettings->destinationJobName, "\"\r\n", true);
  if (status == 0)
    status = WritePJLLine(fileOutputStream, "@PJL SET JOBNAME=\"", userSettings->destinationJobName, "\"\r\n", true);
  if (status == 0)
    status = WritePJLLine(fileOutputStream, "@PJL SET USERNAME=\"", userSettings->destinationUserName, "\"\r\n", true);
  if (status == 0)
    status = WritePJLLine(fileOutputStream, "@PJL SET HOSTNAME=\"", hostName, "\"\r\n", true);
  if (status == 0)
    status = InsertSendAndSavePJLCommandsInPSStream(fileOutputStream, userSettings);
  if (status == 0)
    status = InsertEmailNotificationPJLCommandsInPSStream(fileOutputStream, userSettings);
  // ENTER LANGUAGE must come last, because the PostScript of the job follows it directly.
  if (status == 0)
    status = WriteText(fileOutputStream, kPJLEnterPostScript);
  return CloseJobOutput(fileOutputStream, status);
}

int InsertSendAndSavePJLCommandsInPSStream(FILE *fileOutputStream, PDEUserSettings *userSettings)
{
  // A line without a value is not written.
  const char *hold = nullptr;
  const char *holdType = nullptr;
  const char *holdKey = nullptr;
  // HOLDCOPIES defaults to the copies setting and is cleaned to digits only when written.
  const char *holdCopies = userSettings->destinationCopies;
  const char *delivery = userSettings->destinationDelivery;
  // pin must outlive the writes below, since holdKey may point into its buffer.
  std::string pin = CleanPJLValue(userSettings->destinationPIN, false, true);

  // Each delivery text picks the HOLD and HOLDTYPE pair. Only Hold Until PIN and Archive can add a
  // HOLDKEY.
  if (strcmp(delivery, PDEConstantText(kOxaQuorvellaDeliveryPrintAndHold)) == 0) {
    hold = "ON", holdType = "PUBLIC";
  } else if (strcmp(delivery, PDEConstantText(kOxaQuorvellaDeliveryHoldUntilPIN)) == 0) {
    hold = "ON", holdType = "PRIVATE", holdKey = pin.c_str();
  } else if (strcmp(delivery, PDEConstantText(kOxaQuorvellaDeliveryPrintLater)) == 0) {
    hold = "ON", holdType = "SAVE";
  } else if (strcmp(delivery, PDEConstantText(kOxaQuorvellaDeliveryPrintAndSave)) == 0) {
    hold = "STORE", holdType = "PUBLIC";
  } else if (strcmp(delivery, PDEConstantText(kOxaQuorvellaDeliverySave)) == 0) {
    hold = "STORE", holdType = "SAVE";
  } else if (strcmp(delivery, PDEConstantText(kOxaQuorvellaDeliveryPrintAndArchive)) == 0) {
    hold = "SERVER", holdType = "PUBLIC";
  } else if (strcmp(delivery, PDEConstantText(kOxaQuorvellaDeliveryArchive)) == 0) {
    // An archived job is printed once at most, and locked only with a PIN.
    hold = "SERVER", holdType = "SAVE", holdCopies = "1";
    holdKey = pin.empty() ? nullptr : pin.c_str();
  } else {
    // With an unmatched delivery nothing is set, so this function writes no line at all.
    holdCopies = nullptr;  // print now
  }

  int status = 0;
  // Lines are written in the order HOLD, HOLDTYPE, HOLDKEY, HOLDCOPIES, each only when it has a
  // value. For example, Archive with the PIN "12a34" gives SERVER, SAVE, 1234 and 1.
  if (status == 0 && hold != nullptr)
    status = WritePJLLine(fileOutputStream, "@PJL SET HOLD=", hold, "\r\n", false);
  if (status == 0 && holdType != nullptr)
    status = WritePJLLine(fileOutputStream, "@PJL SET HOLDTYPE=", holdType, "\r\n", false);
  if (status == 0 && holdKey != nullptr)
    status = WritePJLLine(fileOutputStream, "@PJL SET HOLDKEY=", holdKey, "\r\n", false, true);
  if (status == 0 && holdCopies != nullptr)
    status = WritePJLLine(fileOutputStream, "@PJL SET HOLDCOPIES=", holdCopies, "\r\n", false, true);
  return status;
}

int InsertEmailNotificationPJLCommandsInPSStream(FILE *fileOutputStream, PDEUserSettings *userSettings)
{
  const char *notify = nullptr;
  // A notification type of completion sends 1, and completion and errors sends 2. Any other type
  // writes no e-mail lines and returns 0.
  if (strcmp(userSettings->destinationType, PDEConstantText(kOxaQuorvellaNotificationCompletion)) == 0)
    notify = "1";
  else if (strcmp(userSettings->destinationType, PDEConstantText(kOxaQuorvellaNotificationCompletionAndErrors)) == 0)
    notify = "2";
  if (notify == nullptr)
    return 0;

  int status = WritePJLLine(fileOutputStream, "@PJL SET EMAILNOTIFY=", notify, "\r\n", false);
  if (status == 0)
    status = WritePJLLine(fileOutputStream, "@PJL SET EMAILSENDER=\"", userSettings->destinationAddress, "\"\r\n", true);
  if (status == 0)
    status = WritePJLLine(fileOutputStream, "@PJL SET EMAILMSG=\"", userSettings->destinationMessage, "\"\r\n", true);
  if (status == 0)
    status = WritePJLLine(fileOutputStream, "@PJL SET EMAILLANG=", EmailLanguageCode(userSettings->destinationLanguage),
                          "\r\n", false);
  return status;
}

int InsertLastPJLCommandsInPPStream(const char *fileOutputStreamName, PDEUserSettings *userSettings)
{
  (void)userSettings;
  // Mode "a" appends after the PostScript already written. A null name means standard output,
  // where the mode plays no part.
  FILE *fileOutputStream = OpenJobOutput(fileOutputStreamName, "a");
  if (fileOutputStream == nullptr)
    return kFilterFileError;
  // CRLF ends the last PostScript line before the universal exit hands the printer back to PJL.
  int status = WriteText(fileOutputStream, "\r\n");
  if (status == 0)
    status = WriteBytesToStream(fileOutputStream, kPJLUniversalExit, sizeof(kPJLUniversalExit) - 1);
  return CloseJobOutput(fileOutputStream, status);
}
