/*
 * DataBrowser.h - the data browser in list view: a flat list of items
 * identified by the caller's item IDs, shown in the order they were added,
 * one text column whose texts come from the item-data callback when the
 * list is shown, a selection, and a scroll position.
 *
 * Selection changes, from a user click or from SetDataBrowserSelectedItems,
 * call the item-notification callback: kDataBrowserItemDeselected for each
 * item that leaves the selection, then kDataBrowserItemSelected for each
 * that joins it. A user click on an item assigns the selection to it, then
 * sends kEventControlHit to the list; a double click then also notifies
 * kDataBrowserItemDoubleClicked.
 */
#ifndef OXA_HITOOLBOX_DATABROWSER_H
#define OXA_HITOOLBOX_DATABROWSER_H

#include <MacTypes.h>
#include <CoreFoundation/CFBase.h>
#include <HIToolbox/MacMemory.h>
#include <HIToolbox/QuickDraw.h>
#include <HIToolbox/Controls.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef UInt32 DataBrowserItemID;
typedef UInt32 DataBrowserPropertyID;
typedef UInt32 DataBrowserItemState;
typedef UInt32 DataBrowserItemNotification;
typedef UInt32 DataBrowserSetOption;
typedef UInt8 DataBrowserRevealOptions;
typedef OSType DataBrowserViewStyle;
typedef void *DataBrowserItemDataRef;

enum {
  kDataBrowserNoItem = 0,
  kDataBrowserItemNoProperty = 0
};

enum { kDataBrowserListView = 0x6C737476 }; /* 'lstv' */

enum {
  kDataBrowserItemNoState = 0,
  kDataBrowserItemAnyState = 0xFFFFFFFFU,
  kDataBrowserItemIsSelected = 1 << 0
};

enum {
  kDataBrowserItemsAdd = 0,
  kDataBrowserItemsAssign = 1,
  kDataBrowserItemsToggle = 2,
  kDataBrowserItemsRemove = 3
};

enum {
  kDataBrowserRevealOnly = 0,
  kDataBrowserRevealAndCenterInView = 1 << 0,
  kDataBrowserRevealWithoutSelecting = 1 << 1
};

enum {
  kDataBrowserItemAdded = 1,
  kDataBrowserItemRemoved = 2,
  kDataBrowserItemSelected = 5,
  kDataBrowserItemDeselected = 6,
  kDataBrowserItemDoubleClicked = 7
};

enum {
  errDataBrowserNotConfigured = -4970,
  errDataBrowserItemNotFound = -4971,
  errDataBrowserItemNotAdded = -4975,
  errDataBrowserPropertyNotFound = -4972
};

/* Rows are 18 pixels high below a 17-pixel header. */
enum { kOxaDataBrowserRowHeight = 18, kOxaDataBrowserHeaderHeight = 17 };

typedef OSStatus (*DataBrowserItemDataProcPtr)(ControlRef browser, DataBrowserItemID item,
                                               DataBrowserPropertyID property, DataBrowserItemDataRef itemData,
                                               Boolean setValue);
typedef DataBrowserItemDataProcPtr DataBrowserItemDataUPP;
typedef void (*DataBrowserItemNotificationProcPtr)(ControlRef browser, DataBrowserItemID item,
                                                   DataBrowserItemNotification message);
typedef DataBrowserItemNotificationProcPtr DataBrowserItemNotificationUPP;
typedef void *DataBrowserItemCompareUPP;

enum { kDataBrowserLatestCallbacks = 0 };

typedef struct DataBrowserCallbacks {
  UInt32 version;
  union {
    struct {
      DataBrowserItemDataUPP itemDataCallback;
      DataBrowserItemCompareUPP itemCompareCallback;
      DataBrowserItemNotificationUPP itemNotificationCallback;
      void *addDragItemCallback;
      void *acceptDragCallback;
      void *receiveDragCallback;
      void *postProcessDragCallback;
      void *itemHelpContentCallback;
      void *getContextualMenuCallback;
      void *selectContextualMenuCallback;
    } v1;
  } u;
} DataBrowserCallbacks;

DataBrowserItemDataUPP NewDataBrowserItemDataUPP(DataBrowserItemDataProcPtr userRoutine);
void DisposeDataBrowserItemDataUPP(DataBrowserItemDataUPP userUPP);
DataBrowserItemNotificationUPP NewDataBrowserItemNotificationUPP(DataBrowserItemNotificationProcPtr userRoutine);
void DisposeDataBrowserItemNotificationUPP(DataBrowserItemNotificationUPP userUPP);

OSStatus CreateDataBrowserControl(WindowRef window, const Rect *boundsRect, DataBrowserViewStyle style,
                                  ControlRef *outControl);

/* The caller sets version to kDataBrowserLatestCallbacks; the rest is cleared. */
OSStatus InitDataBrowserCallbacks(DataBrowserCallbacks *callbacks);
OSStatus SetDataBrowserCallbacks(ControlRef browser, const DataBrowserCallbacks *callbacks);
OSStatus GetDataBrowserCallbacks(ControlRef browser, DataBrowserCallbacks *callbacks);

/* Adds numItems items (IDs 1..numItems when items is NULL) at the end;
   IDs already present are left where they are. The container must be
   kDataBrowserNoItem. */
OSStatus AddDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount numItems,
                             const DataBrowserItemID *items, DataBrowserPropertyID preSortProperty);
/* Removes the given items (all of them when numItems is 0 or items NULL);
   errDataBrowserItemNotFound, removing nothing, when one is missing. */
OSStatus RemoveDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount numItems,
                                const DataBrowserItemID *items, DataBrowserPropertyID preSortProperty);
/* Redraws the list, which asks the item-data callback again. */
OSStatus UpdateDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount numItems,
                                const DataBrowserItemID *items, DataBrowserPropertyID preSortProperty,
                                DataBrowserPropertyID propertyID);
/* Resizes items to hold the IDs of the items in state (any state with
   kDataBrowserItemAnyState), in list order. */
OSStatus GetDataBrowserItems(ControlRef browser, DataBrowserItemID container, Boolean recurse,
                             DataBrowserItemState state, Handle items);
OSStatus GetDataBrowserItemCount(ControlRef browser, DataBrowserItemID container, Boolean recurse,
                                 DataBrowserItemState state, ItemCount *numItems);
OSStatus GetDataBrowserItemState(ControlRef browser, DataBrowserItemID item, DataBrowserItemState *state);
Boolean IsDataBrowserItemSelected(ControlRef browser, DataBrowserItemID item);
OSStatus SetDataBrowserSelectedItems(ControlRef browser, ItemCount numItems, const DataBrowserItemID *items,
                                     DataBrowserSetOption operation);
/* Scrolls so that the item's row is shown (centred with
   kDataBrowserRevealAndCenterInView); the selection does not change. */
OSStatus RevealDataBrowserItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID propertyID,
                               DataBrowserRevealOptions options);
/* Scroll position in pixels from the top of the rows. */
OSStatus GetDataBrowserScrollPosition(ControlRef browser, UInt32 *top, UInt32 *left);
OSStatus SetDataBrowserScrollPosition(ControlRef browser, UInt32 top, UInt32 left);

/* For the item-data callback: the text of the item being asked for. */
OSStatus SetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef theData);

#ifdef __cplusplus
}
#endif

#endif
