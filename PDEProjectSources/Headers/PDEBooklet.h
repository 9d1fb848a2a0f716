/*
 * PDEBooklet.h - the booklet group of the first tab: its controls, the
 * printer's paper sizes, the decision whether a booklet keeps the page's
 * size, and the layout popup's handler.
 */
#ifndef PDE_BOOKLET_H
#define PDE_BOOKLET_H

#include "PDEEvents.h"

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PrintCore.h>

/* Slots of controls.itemBooklet. */
enum {
  kIndexBookletGroup = 0,
  kIndexBookletTextLayout = 1,
  kIndexBookletLayout = 2,
  kIndexBookletMaintain = 3
};

/* Positions: the group in the first tab's user pane, the others in the group. */
enum {
  kIndexBookletGroupInNib = 9,
  kIndexBookletTextLayoutInNib = 1,
  kIndexBookletLayoutInNib = 2,
  kIndexBookletMaintainInNib = 3
};

/* canMaintaininputSize: the page's size is lost, kept on a paper of the printer, or kept on a custom size. */
enum {
  kCannotMaintain = 0,
  kMaintainOnStandardPaper = 1,
  kMaintainOnCustomPaper = 2
};

typedef struct BookletEventHandlers {
  OxaEventHandler layout;
} BookletEventHandlers;

/* Building the group: controls and menu, labels and items (always 0), layout. */
OSStatus OxaEmbedBookletControls(OxaCustomContext customContext);
OSStatus OxaSetInterfaceControlsForBooklet(OxaContext context);
OSStatus OxaAdjustBookletControls(OxaContext context);

/* Reads the paper sizes and the custom page size range from the printer's PPD. A PPD without paper
   dimensions or without a custom page size is no failure: there are then no papers, or no custom range. */
OSStatus SetContextForPaperDimensionFromPPD(OxaContext inoutContext, PMPrintSession inSession);

/* Whether the page (widthPage x heightPage) keeps its size on a booklet sheet, and the sheet's name (a
   256-byte length-prefixed buffer): the fixed table first, then the PPD's papers within 2 points, then the
   custom range. The standard-to-standard check is the fixed table alone. */
OSStatus CheckMaintainInputSize(OxaCustomContext customContext, SInt32 *canMaintaininputSize,
                                StringPtr paperNameForMaintain);
OSStatus CheckMaintainInputSizeForStandardToStandard(OxaCustomContext customContext, SInt32 *canMaintaininputSize,
                                                     StringPtr paperNameForMaintain);

/* The check box is enabled while a booklet layout is chosen; its value is kept while it is disabled. */
OSStatus InstallEventHandlersForBooklet(OxaContext context);
OSStatus RemoveEventHandlersForBooklet(OxaContext context);
OSStatus BookletLayoutControlEventHandler(EventHandlerCallRef inEventHandlerCallRef, EventRef inEventRef,
                                          void *inUserData);

#endif
