/*
 * PDECustom.h - the printer-specific options pane: built from the nib,
 * filled from the PPD model and laid out; and the summary given to the
 * dialog.
 */
#ifndef PDE_CUSTOM_H
#define PDE_CUSTOM_H

#include "PDEUtilities.h"

/* The tab control's ID in both nibs: the only control found by ID. */
enum { kOxaTabControlID = 4001 };

/* The pane, in the order OxaInitialize builds it. Creating embeds the nib's tab control into the user pane
   once per dialog (context.initialized). */
OSStatus OxaCreateInterfaceFromNibFile(OxaContext inoutContext);
OSStatus OxaEmbedCustomControls(OxaCustomContext inoutContext, WindowRef inNibWindow, ControlRef inoutUserPane);
/* Moves the nib window's control inControlID into the user pane, centred as the window was on it. */
OSStatus OxaEmbedControl(WindowRef inNibWindow, ControlRef inoutUserPane, const ControlID *inControlID,
                         ControlRef *outControl);
OSStatus OxaSetInterfaceControlsFromPPDContext(OxaContext inoutContext);
OSStatus OxaSetInterfaceControlsForAditionalTabs(OxaContext inoutContext);
/* Lays out the option rows from the widths of their texts; adjusts the pane first. */
OSStatus OxaAdjustInterfaceControls(OxaContext inoutContext);
OSStatus OxaAdjustPrinterSpecificOptionsPane(OxaContext inoutContext);

/* Appends the summary's titles and values to the two arrays that OxaGetSummary made. */
OSStatus OxaGetSummaryText(OxaCustomContext inContext, CFMutableArrayRef outTitleArray,
                           CFMutableArrayRef outValueArray);
/* The booklet's and the destination's lines of the summary. */
OSStatus OxaGetSummaryTextForBooklet(OxaCustomContext inContext, CFMutableArrayRef outTitleArray,
                                     CFMutableArrayRef outValueArray);
OSStatus OxaGetSummaryTextForDestination(OxaCustomContext inContext, CFMutableArrayRef outTitleArray,
                                         CFMutableArrayRef outValueArray);
/* Appends one line: title indented by indentation levels of six spaces, and value ("" when null). Takes
   ownership of title and value (either may be null) and releases them; -108 when the line cannot be made. */
OSStatus AppendValuesToSummaryArrays(CFStringRef title, SInt32 indentation, CFStringRef value,
                                     CFMutableArrayRef outTitleArray, CFMutableArrayRef outValueArray);
/* A free text as the summary shows it: longer than 25 characters, its first 22 and "...". A new string
   (the caller releases it), or null when text is null or memory is short. */
CFStringRef OxaCreateSummaryTruncatedText(CFStringRef text);
/* Appends a line whose title, and value unless it is a header, were just made: -108 when one of them could
   not be, and the line is left out. Takes ownership of both. */
OSStatus AppendMadeSummaryLine(CFStringRef title, SInt32 indentation, CFStringRef value, Boolean header,
                               CFMutableArrayRef outTitleArray, CFMutableArrayRef outValueArray);

#endif
