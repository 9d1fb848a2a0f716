/*
 * PDECustom.h - the printer-specific options pane: built from the nib,
 * filled from the PPD model and laid out; and the summary given to the
 * dialog.
 */
#ifndef PDE_CUSTOM_H
#define PDE_CUSTOM_H

#include "PDEUtilities.h"

OSStatus OxaCreateInterfaceFromNibFile(OxaContext inoutContext);
OSStatus OxaSetInterfaceControlsFromPPDContext(OxaContext inoutContext);
OSStatus OxaSetInterfaceControlsForAditionalTabs(OxaContext inoutContext);
OSStatus OxaAdjustInterfaceControls(OxaContext inoutContext);

/* Appends the summary's titles and values to the two arrays that OxaGetSummary made. */
OSStatus OxaGetSummaryText(OxaCustomContext inContext, CFMutableArrayRef outTitleArray,
                           CFMutableArrayRef outValueArray);

#endif
