/*
 * QuickDraw.h - points, rectangles, ports and text measuring.
 *
 * Coordinates are QuickDraw's: v grows downwards, rectangles hold top, left,
 * bottom, right. Control bounds are local to their window's content area;
 * window bounds and mouse locations are global (screen) coordinates.
 *
 * Text is measured in the dialog's font, a 13-point system font, from a fixed
 * table of advance widths, so every machine gives the same answers.
 */
#ifndef OXA_HITOOLBOX_QUICKDRAW_H
#define OXA_HITOOLBOX_QUICKDRAW_H

#include <MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Point {
  short v;
  short h;
} Point;

typedef struct Rect {
  short top;
  short left;
  short bottom;
  short right;
} Rect;

typedef struct OpaqueGrafPtr *GrafPtr;
typedef GrafPtr CGrafPtr;

void SetRect(Rect *r, short left, short top, short right, short bottom);
void OffsetRect(Rect *r, short dh, short dv);
void InsetRect(Rect *r, short dh, short dv);
Boolean PtInRect(Point pt, const Rect *r);
Boolean EqualRect(const Rect *a, const Rect *b);
Boolean EmptyRect(const Rect *r);

/* The current port: the one set last, else the front window's. Coordinate
   conversion uses its window's content origin. */
void GetPort(GrafPtr *port);
void SetPort(GrafPtr port);
/* Between global coordinates and the current port's window content. */
void GlobalToLocal(Point *pt);
void LocalToGlobal(Point *pt);

/* The current font's size settings are kept but do not change the metric. */
void TextFont(short font);
void TextSize(short size);
void TextFace(short face);

/*
 * 'QDTextBounds()' - the box of byteCount bytes of Mac Roman text drawn at
 * the pen: left 0, right the advance width, top -ascent, bottom descent.
 */
void QDTextBounds(short byteCount, const void *textAddr, Rect *bounds);
/* The advance width of byteCount bytes starting at firstByte. */
short TextWidth(const void *textBuf, short firstByte, short byteCount);
/* The advance width of a length-prefixed string. */
short StringWidth(ConstStr255Param s);

#ifdef __cplusplus
}
#endif

#endif
