/*
 * PDESyncCUPSFilterConstants.h - the job settings that the print dialog
 * extension writes and the filter reads.
 *
 * The dialog extension stores its choices as print settings ticket entries;
 * the print system turns each into a CUPS job option named by the key, with
 * "..n." appended when the value is a number. Free-text destination fields
 * travel in the side file instead. Every key and value is spelled here only.
 *
 * All names are string-literal macros, so C and C++ code can use them as
 * they are and Core Foundation code can build constants with CFSTR(...).
 */
#ifndef PDE_SYNC_CUPS_FILTER_CONSTANTS_H
#define PDE_SYNC_CUPS_FILTER_CONSTANTS_H

/* The client identifier under which the extension writes its ticket entries. */
#define kPDETicketClientID "com.Oxa.DeptPrinter.PDE.PRDX"

/* The suffix the print system appends to the option name of a number entry. */
#define kPDENumberOptionSuffix "..n."

/*
 * Ticket keys. The "Option" forms are the CUPS option names the filter reads;
 * keys of number entries carry the suffix there.
 */
#define kOxaQuorvellaIsTCPIPPrinterKey "com.apple.print.PrintSettings.OxaQuorvellaIsTCPIPPrinter"
#define kOxaQuorvellaIsTCPIPPrinterOption kOxaQuorvellaIsTCPIPPrinterKey

#define kOxaQuorvellaLayoutKey "com.apple.print.PrintSettings.OxaQuorvellaLayout"
#define kOxaQuorvellaLayoutOption kOxaQuorvellaLayoutKey kPDENumberOptionSuffix

#define kOxaQuorvellaMaintainKey "com.apple.print.PrintSettings.OxaQuorvellaMaintain"
#define kOxaQuorvellaMaintainOption kOxaQuorvellaMaintainKey kPDENumberOptionSuffix

#define kOxaQuorvellaCheckMaintainKey "com.apple.print.PrintSettings.OxaQuorvellaCheckMaintain"
#define kOxaQuorvellaCheckMaintainOption kOxaQuorvellaCheckMaintainKey kPDENumberOptionSuffix

#define kOxaQuorvellaMaintainPageNameKey "com.apple.print.PrintSettings.OxaQuorvellaMaintainPageName"
#define kOxaQuorvellaMaintainPageNameOption kOxaQuorvellaMaintainPageNameKey

#define kOxaQuorvellaPageWidthKey "com.apple.print.PrintSettings.OxaQuorvellaPageWidth"
#define kOxaQuorvellaPageWidthOption kOxaQuorvellaPageWidthKey kPDENumberOptionSuffix

#define kOxaQuorvellaPageHeightKey "com.apple.print.PrintSettings.OxaQuorvellaPageHeight"
#define kOxaQuorvellaPageHeightOption kOxaQuorvellaPageHeightKey kPDENumberOptionSuffix

#define kOxaQuorvellaCustomMediaTypeMediaTypeKey "com.apple.print.PrintSettings.OxaQuorvellaCustomMediaTypeMediaType"
#define kOxaQuorvellaCustomMediaTypeMediaTypeOption kOxaQuorvellaCustomMediaTypeMediaTypeKey

/* Written for the dialog's own use; the filter takes these from the side file. */
#define kOxaQuorvellaDestinationJobNameKey "com.apple.print.PrintSettings.OxaQuorvellaDestinationJobName"
#define kOxaQuorvellaDestinationUserNameKey "com.apple.print.PrintSettings.OxaQuorvellaDestinationUserName"
#define kOxaQuorvellaDestinationAddressKey "com.apple.print.PrintSettings.OxaQuorvellaDestinationAddress"
#define kOxaQuorvellaDestinationMessageKey "com.apple.print.PrintSettings.OxaQuorvellaDestinationMessage"

#define kOxaQuorvellaDestinationDeliveryKey "com.apple.print.PrintSettings.OxaQuorvellaDestinationDelivery"
#define kOxaQuorvellaDestinationDeliveryOption kOxaQuorvellaDestinationDeliveryKey kPDENumberOptionSuffix

#define kOxaQuorvellaDestinationPINKey "com.apple.print.PrintSettings.OxaQuorvellaDestinationPIN"
#define kOxaQuorvellaDestinationPINOption kOxaQuorvellaDestinationPINKey

#define kOxaQuorvellaDestinationTypeKey "com.apple.print.PrintSettings.OxaQuorvellaDestinationType"
#define kOxaQuorvellaDestinationTypeOption kOxaQuorvellaDestinationTypeKey kPDENumberOptionSuffix

/* The language key has no print settings prefix, in the ticket and as an option. */
#define kOxaQuorvellaDestinationLanguageKey "OxaQuorvellaDestinationLanguage"
#define kOxaQuorvellaDestinationLanguageOption kOxaQuorvellaDestinationLanguageKey

/* Print settings of the print system that the extension reads or sets. */
#define kPDECopyCollateKey "com.apple.print.PrintSettings.PMCopyCollate"
#define kPDEDestinationTypeKey "com.apple.print.PrintSettings.PMDestinationType"
#define kPDEDestinationTypePrinter 1 /* the side file is written only for this one */

/* Keys of the extension's private dictionary, stored under the printer's name. */
#define kOxaQuorvellaLayoutPrivateKey "OxaQuorvellaLayout"
#define kOxaQuorvellaMaintainPrivateKey "OxaQuorvellaMaintain"
#define kOxaQuorvellaCustomMediaTypeEditPrivateKey "OxaQuorvellaCustomMediaTypeEdit"
#define kOxaQuorvellaCustomMediaTypeListPrivateKey "OxaQuorvellaCustomMediaTypeList"
#define kOxaQuorvellaDestinationJobNamePrivateKey "OxaQuorvellaDestinationJobName"
#define kOxaQuorvellaDestinationUserNamePrivateKey "OxaQuorvellaDestinationUserName"
#define kOxaQuorvellaDestinationDeliveryPrivateKey "OxaQuorvellaDestinationDelivery"
#define kOxaQuorvellaDestinationPINPrivateKey "OxaQuorvellaDestinationPIN"
#define kOxaQuorvellaDestinationTypePrivateKey "OxaQuorvellaDestinationType"
#define kOxaQuorvellaDestinationAddressPrivateKey "OxaQuorvellaDestinationAddress"
#define kOxaQuorvellaDestinationMessagePrivateKey "OxaQuorvellaDestinationMessage"

/*
 * Values. Number entries are written as numbers and reach the filter as
 * decimal text: PDEConstantText(kOxaQuorvellaLayoutOff) is "1".
 */
#define PDEConstantText(value) PDEConstantText_(value)
#define PDEConstantText_(value) #value

#define kOxaQuorvellaIsTCPIPPrinterYes "1"
#define kOxaQuorvellaIsTCPIPPrinterNo "0"

#define kOxaQuorvellaLayoutOff 1
#define kOxaQuorvellaLayoutLeftToRight 2
#define kOxaQuorvellaLayoutRightToLeft 3

#define kOxaQuorvellaMaintainOff 0
#define kOxaQuorvellaMaintainOn 1

#define kOxaQuorvellaCheckMaintainNo 0
#define kOxaQuorvellaCheckMaintainStandardPaper 1
#define kOxaQuorvellaCheckMaintainCustomPaper 2

#define kOxaQuorvellaMaintainPageNameCustom "Custom" /* with CheckMaintain 2; "" with 0 */

#define kOxaQuorvellaDeliveryPrintNow 1
#define kOxaQuorvellaDeliveryPrintAndHold 2
#define kOxaQuorvellaDeliveryHoldUntilPIN 3
#define kOxaQuorvellaDeliveryPrintLater 4
#define kOxaQuorvellaDeliveryPrintAndSave 5
#define kOxaQuorvellaDeliverySave 6
#define kOxaQuorvellaDeliveryPrintAndArchive 7
#define kOxaQuorvellaDeliveryArchive 8

#define kOxaQuorvellaNotificationNone 1
#define kOxaQuorvellaNotificationCompletion 2
#define kOxaQuorvellaNotificationCompletionAndErrors 3

#define kOxaQuorvellaPINMaxLength 4
#define kOxaQuorvellaDefaultLanguage "en_US" /* when LANG is unset */

/* The values the defaults writers store when a pane does not apply. */
#define kOxaQuorvellaLayoutDefault kOxaQuorvellaLayoutOff
#define kOxaQuorvellaMaintainDefault kOxaQuorvellaMaintainOff
#define kOxaQuorvellaCheckMaintainDefault kOxaQuorvellaCheckMaintainNo
#define kOxaQuorvellaMaintainPageNameDefault ""
#define kOxaQuorvellaPageSizeDefault 0
#define kOxaQuorvellaCustomMediaTypeDefault ""
#define kOxaQuorvellaDestinationTextDefault ""
#define kOxaQuorvellaDeliveryDefault kOxaQuorvellaDeliveryPrintNow
#define kOxaQuorvellaPINDefault ""
#define kOxaQuorvellaNotificationDefault kOxaQuorvellaNotificationNone
#define kOxaQuorvellaLanguageDefault kOxaQuorvellaDefaultLanguage

/*
 * The side file: job name, user name, e-mail address and e-mail message, in
 * this order, each ended by one zero byte; no header and no length fields.
 * The lengths are the most characters each field holds (without the zero).
 * The defaults writer writes four zero bytes. Written with permissions 0777
 * so that the filter, which runs as another user, can read and remove it.
 */
#define kPDEDestinationFilePath "/tmp/destination.tmp"
#define kPDEDestinationJobNameLength 80
#define kPDEDestinationUserNameLength 16
#define kPDEDestinationAddressLength 255
#define kPDEDestinationMessageLength 341
#define kPDEDestinationFileMaxSize 696 /* 81 + 17 + 256 + 342 */
#define kPDEDestinationFileMode 0777

#endif
