/*
 * Dialogs.h - standard alerts. Nothing is shown: each alert is recorded
 * (kind, texts, button titles) and answered from the host's queue of
 * answers, or with its default button when the queue is empty
 * (HIToolbox/OxaToolkit.h).
 */
#ifndef OXA_HITOOLBOX_DIALOGS_H
#define OXA_HITOOLBOX_DIALOGS_H

#include <MacTypes.h>
#include <HIToolbox/Events.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef SInt16 AlertType;
typedef SInt16 DialogItemIndex;
typedef struct OpaqueDialogPtr *DialogRef;
typedef Boolean (*ModalFilterProcPtr)(DialogRef theDialog, EventRecord *theEvent, DialogItemIndex *itemHit);
typedef ModalFilterProcPtr ModalFilterUPP;

enum {
  kAlertStopAlert = 0,
  kAlertNoteAlert = 1,
  kAlertCautionAlert = 2,
  kAlertPlainAlert = 3
};

enum {
  kAlertStdAlertOKButton = 1,
  kAlertStdAlertCancelButton = 2,
  kAlertStdAlertOtherButton = 3,
  kAlertStdAlertHelpButton = 4
};

/* Button texts meaning "the standard title": "OK", "Cancel", "Don't Save". */
#define kAlertDefaultOKText ((ConstStringPtr)(long)-1)
#define kAlertDefaultCancelText ((ConstStringPtr)(long)-1)
#define kAlertDefaultOtherText ((ConstStringPtr)(long)-1)

typedef struct AlertStdAlertParamRec {
  Boolean movable;
  Boolean helpButton;
  ModalFilterUPP filterProc;
  ConstStringPtr defaultText;
  ConstStringPtr cancelText;
  ConstStringPtr otherText;
  SInt16 defaultButton;
  SInt16 cancelButton;
  UInt16 position;
} AlertStdAlertParamRec;

/*
 * 'StandardAlert()' - records the alert and sets *outItemHit to the button
 * answered: item 1 is the default-text button, 2 the cancel-text button, 3
 * the other-text button (a NULL text means no such button). With param
 * NULL the alert has one button, "OK". paramErr when error or outItemHit
 * is NULL.
 */
OSErr StandardAlert(AlertType inAlertType, ConstStr255Param inError, ConstStr255Param inExplanation,
                    const AlertStdAlertParamRec *inAlertParam, SInt16 *outItemHit);

#ifdef __cplusplus
}
#endif

#endif
