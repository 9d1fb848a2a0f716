/*
 * CUPSFilterDestination.h - the PJL job wrapper for network printers.
 *
 * A name opens that file (replaced for the opening block, appended for the
 * closing one); no name writes to standard output. Any short write gives
 * kFilterFileError, without a message.
 */
#ifndef CUPS_FILTER_DESTINATION_H
#define CUPS_FILTER_DESTINATION_H

#include "CUPSFilterMain.h"

#include <string>

/*
 * 'CleanPJLValue()' - a value that cannot leave its PJL line or quotes:
 * control bytes are dropped, double quotes become apostrophes when quoted,
 * and digitsOnly keeps nothing but digits.
 */
std::string CleanPJLValue(const char *value, bool quoted, bool digitsOnly);

int InsertFirstPJLCommandsInPPStream(const char *fileOutputStreamName, PDEUserSettings *userSettings);
int InsertSendAndSavePJLCommandsInPSStream(FILE *fileOutputStream, PDEUserSettings *userSettings);
int InsertEmailNotificationPJLCommandsInPSStream(FILE *fileOutputStream, PDEUserSettings *userSettings);
int InsertLastPJLCommandsInPPStream(const char *fileOutputStreamName, PDEUserSettings *userSettings);

#endif
