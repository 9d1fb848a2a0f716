/*
 * DialogWindow.h - the print dialog's window, laid out as the system's
 * dialog is, because the dialog extension finds the dialog's controls by
 * their positions in the control tree:
 *
 *   system 10.2 and later: the root's sub-controls are
 *     1 printer popup, 2 its label, 3 presets label, 4 presets popup,
 *     5 the button container (1 Print, 2 Cancel, 3 Preview, 4 help,
 *       5 a separator, 6 Save As PDF), 6 a separator, 7 the pane menu,
 *     8 the pane area (1 the "Copies & Pages" pane, 2 the extension's pane)
 *   system 10.1: 1 the button container, 2 printer popup, 3 its label,
 *     4 presets label, 5 presets popup, 6 a separator, 7 the pane menu,
 *     8 the pane area
 *
 * so that the extension's user pane has the root as its grandparent.
 */
#ifndef OXA_PRINTDIALOGHOST_DIALOGWINDOW_H
#define OXA_PRINTDIALOGHOST_DIALOGWINDOW_H

#include <Carbon/Carbon.h>

#include <string>

namespace PrintDialogHost {

struct DialogControls {
  WindowRef window = nullptr;
  ControlRef printerPopup = nullptr, presetsPopup = nullptr, panesPopup = nullptr;
  ControlRef buttons = nullptr, print = nullptr, cancel = nullptr, preview = nullptr, pdf = nullptr;
  ControlRef paneArea = nullptr, copiesPane = nullptr, userPane = nullptr;
};

/* The pane menu's items: "Copies & Pages" first, the extension's pane second. */
enum { kCopiesAndPagesItem = 1, kExtensionPaneItem = 2 };

/* Builds the hidden window titled "Print" with the printer (its one item is
   printerName), the presets, the pane menu (paneTitle as item 2, chosen)
   and a user pane of paneWidth by paneHeight for the extension. On failure
   nothing is left behind. Texts are UTF-8. */
OSStatus CreateDialogWindow(bool systemBefore102, const std::string &printerName, const std::string &paneTitle,
                            UInt32 paneWidth, UInt32 paneHeight, DialogControls &out);

/* Makes room for a pane that its extension made larger than it said: the
   pane area grows around it, the buttons move below it, the window grows. */
void FitDialogToPane(const DialogControls &controls);

} // namespace PrintDialogHost

#endif
