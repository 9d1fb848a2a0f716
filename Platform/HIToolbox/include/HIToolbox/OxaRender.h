/*
 * OxaRender.h - pictures of windows and controls as a person would see
 * them, written as PNG files: for the print dialog host (--render) and for
 * tests. The plug-in never uses it.
 *
 * What is drawn is the control tree's state: tabs with the selected one in
 * front, popups with their current item, check boxes, push buttons (the
 * default one in blue), edit fields with their text (selection and caret
 * when focused), static texts, group boxes, data browser lists with their
 * rows and selection. User panes and the root draw nothing of their own.
 * Disabled or inactive controls are greyed; a hidden control and all it
 * embeds is not drawn; the focused control has a focus ring. Rendering
 * sends no events, but a list's rows are asked from its item-data callback.
 *
 * Texts are drawn in DejaVu Sans at the size at which it agrees with the
 * toolkit's fixed metric (QDTextBounds, TextWidth): a text is never drawn
 * wider than the metric measures it, so a text that the metric says fits
 * its control fits when drawn.
 *
 * The image has scale pixels per point (1 to 8). Results: noErr; paramErr
 * for no window or control (or one disposed of), no path, a scale outside
 * 1..8 or an empty or too large area; memFullErr when the image cannot be
 * made; fnfErr when the path's folder does not exist; ioErr when the file
 * cannot be written. The file is written whole or not at all: it is made
 * beside the path and renamed onto it.
 */
#ifndef OXA_HITOOLBOX_OXARENDER_H
#define OXA_HITOOLBOX_OXARENDER_H

#include <Carbon/Carbon.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The window's content area, shown or hidden. */
OSStatus OxaRenderWindowToPNG(WindowRef window, const char *path, UInt32 scale);
/* The control's bounds: what the control and the controls it embeds show
   there, on the window's background. A control no longer in a live window
   (disposed of, or its window closed) gives paramErr. */
OSStatus OxaRenderControlToPNG(ControlRef control, const char *path, UInt32 scale);

#ifdef __cplusplus
}
#endif

#endif
