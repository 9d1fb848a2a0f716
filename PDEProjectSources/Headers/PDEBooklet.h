/*
 * PDEBooklet.h - the booklet group of the first tab: its controls, the
 * printer's paper sizes, and the layout popup's handler.
 */
#ifndef PDE_BOOKLET_H
#define PDE_BOOKLET_H

#include "PDEEvents.h"

#include <PrintCore/PrintCore.h>

/* Slots of controls.itemBooklet. */
enum {
  kIndexBookletGroup = 0,
  kIndexBookletTextLayout = 1,
  kIndexBookletLayout = 2,
  kIndexBookletMaintain = 3
};

typedef struct BookletEventHandlers {
  OxaEventHandler layout;
} BookletEventHandlers;

/* Reads the paper sizes and the custom page size range from the printer's PPD. */
OSStatus SetContextForPaperDimensionFromPPD(OxaContext inoutContext, PMPrintSession inSession);

OSStatus InstallEventHandlersForBooklet(OxaContext context);
OSStatus RemoveEventHandlersForBooklet(OxaContext context);

#endif
