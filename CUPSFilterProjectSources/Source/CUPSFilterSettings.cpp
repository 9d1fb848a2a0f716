// The settings record: the job options the dialog wrote, two plain filter
// arguments, and the destination side file.

#include "CUPSFilterMain.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every option the record reads; a job holding none of them was not prepared
// by the dialog.
const char *const kPDEUserSettingsOptions[] = {
  kOxaQuorvellaIsTCPIPPrinterOption, kOxaQuorvellaLayoutOption,
  kOxaQuorvellaMaintainOption, kOxaQuorvellaCheckMaintainOption,
  kOxaQuorvellaMaintainPageNameOption, kOxaQuorvellaPageHeightOption,
  kOxaQuorvellaPageWidthOption, kOxaQuorvellaCustomMediaTypeMediaTypeOption,
  kOxaQuorvellaDestinationDeliveryOption, kOxaQuorvellaDestinationPINOption,
  kOxaQuorvellaDestinationTypeOption, kOxaQuorvellaDestinationLanguageOption,
};

bool HasAnyPDEUserSetting(int num_options, cups_option_t *options)
{
  for (const char *name : kPDEUserSettingsOptions)
    if (cupsGetOption(name, num_options, options) != nullptr)
      return true;
  return false;
}

int LookUpOption(const char *name, PDEUserSettings *userSettings, const char **outValue)
{
  *outValue = cupsGetOption(name, userSettings->num_options, userSettings->options);
  return *outValue != nullptr ? 0 : kFilterOptionMissing;
}

/*
 * Reads the side file into buffer (the rest stays zero), then empties and
 * removes it. It is opened without following a link and must be a regular
 * file; anything else counts as missing. Truncation goes through the same
 * descriptor. In sticky /tmp the removal is refused when the dialog's user
 * owns the file: it is empty by then, which is what matters.
 */
int ReadDestinationFile(char *buffer, size_t bufferSize)
{
  int status = 0;
  int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int descriptor = open(kPDEDestinationFilePath, O_RDWR | flags);
  if (descriptor < 0 && errno == EACCES)
    descriptor = open(kPDEDestinationFilePath, O_RDONLY | flags);
  if (descriptor < 0)
    status = kFilterFileError;

  struct stat fileInfo = {};
  if (status == 0 && (fstat(descriptor, &fileInfo) != 0 || !S_ISREG(fileInfo.st_mode)))
    status = kFilterFileError;

  size_t bytesRead = 0;
  while (status == 0 && bytesRead < bufferSize) {
    ssize_t count = read(descriptor, buffer + bytesRead, bufferSize - bytesRead);
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      status = kFilterFileError;
    if (count <= 0)
      break;
    bytesRead += static_cast<size_t>(count);
  }
  if (descriptor >= 0 && S_ISREG(fileInfo.st_mode))
    (void)ftruncate(descriptor, 0);
  if (descriptor >= 0)
    close(descriptor);
  unlink(kPDEDestinationFilePath);  // removes a link itself, never its target
  return status;
}

/*
 * Copies the string at *position in buffer, cut to maxLength characters, to
 * field and moves *position past the string's own terminating zero, so that
 * an over-long string does not spill into the next field.
 */
void ReadDestinationString(const char *buffer, size_t bufferSize, size_t *position, char *field, size_t maxLength)
{
  const char *text = buffer + *position;
  size_t length = strnlen(text, bufferSize - *position);
  size_t copied = length < maxLength ? length : maxLength;
  memcpy(field, text, copied);
  field[copied] = '\0';
  *position += length + (*position + length < bufferSize ? 1 : 0);
}

}  // namespace

int GetPDEUserSettings(PDEUserSettings *userSettings, char *argv[])
{
  int status = 0;
  userSettings->num_options = cupsParseOptions(argv[5], 0, &userSettings->options);
  userSettings->preparedByDialog = HasAnyPDEUserSetting(userSettings->num_options, userSettings->options);
  if (!userSettings->preparedByDialog)
    return 0;

  char buffer[kPDEDestinationFileMaxSize] = {};
  status = ReadDestinationFile(buffer, sizeof(buffer));

  if (status == 0)
    status = LookUpOption(kOxaQuorvellaIsTCPIPPrinterOption, userSettings, &userSettings->IsTCPIPPrinter);
  if (status == 0)
    status = LookUpOption(kOxaQuorvellaLayoutOption, userSettings, &userSettings->BookletLayout);
  if (status == 0)
    status = LookUpOption(kOxaQuorvellaMaintainOption, userSettings, &userSettings->BookletMaintain);
  if (status == 0)
    status = LookUpOption(kOxaQuorvellaCheckMaintainOption, userSettings, &userSettings->BookletCheckMaintain);
  if (status == 0)
    status = LookUpOption(kOxaQuorvellaMaintainPageNameOption, userSettings,
                          &userSettings->BookletMaintainPaperSizeName);
  if (status == 0)
    status = LookUpOption(kOxaQuorvellaPageHeightOption, userSettings, &userSettings->BookletPageHeight);
  if (status == 0)
    status = LookUpOption(kOxaQuorvellaPageWidthOption, userSettings, &userSettings->BookletPageWidth);
  if (status == 0)
    status = LookUpOption(kOxaQuorvellaCustomMediaTypeMediaTypeOption, userSettings,
                          &userSettings->customMediaTypeName);

  size_t position = 0;
  if (status == 0) {
    ReadDestinationString(buffer, sizeof(buffer), &position, userSettings->destinationJobName,
                          kPDEDestinationJobNameLength);
    // An empty job name means "use the application's", which is the job title.
    if (userSettings->destinationJobName[0] == '\0') {
      size_t titlePosition = 0;
      ReadDestinationString(argv[3], strlen(argv[3]) + 1, &titlePosition, userSettings->destinationJobName,
                            kPDEDestinationJobNameLength);
    }
  }
  if (status == 0)
    ReadDestinationString(buffer, sizeof(buffer), &position, userSettings->destinationUserName,
                          kPDEDestinationUserNameLength);
  if (status == 0)
    status = LookUpOption(kOxaQuorvellaDestinationDeliveryOption, userSettings, &userSettings->destinationDelivery);
  if (status == 0)
    status = LookUpOption(kOxaQuorvellaDestinationPINOption, userSettings, &userSettings->destinationPIN);
  if (status == 0) {
    userSettings->destinationCopies = argv[4];
    status = LookUpOption(kOxaQuorvellaDestinationTypeOption, userSettings, &userSettings->destinationType);
  }
  if (status == 0) {
    ReadDestinationString(buffer, sizeof(buffer), &position, userSettings->destinationAddress,
                          kPDEDestinationAddressLength);
    ReadDestinationString(buffer, sizeof(buffer), &position, userSettings->destinationMessage,
                          kPDEDestinationMessageLength);
  }
  if (status == 0)
    status = LookUpOption(kOxaQuorvellaDestinationLanguageOption, userSettings, &userSettings->destinationLanguage);
  return status;
}
