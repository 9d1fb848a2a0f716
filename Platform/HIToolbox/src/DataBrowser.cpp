/*
 * DataBrowser.cpp - the data browser in list view.
 */
#include "Toolkit.h"

#include <algorithm>

using namespace OxaToolkitInternal;

namespace {

/* The property of the one column that lists show: 'name'. */
constexpr DataBrowserPropertyID kOxaListColumnProperty = 0x6E616D65;

/* What the item-data callback fills in for one item. */
struct ItemData {
  std::string text; /* Mac Roman */
  bool set = false;
};

// Yields null for a null control, for one marked dead, and when the control holds no browser
// state; the calls below treat that case as a missing browser.
OxaBrowser *BrowserOf(ControlRef control) {
  return control != nullptr && !control->dead ? control->browser.get() : nullptr;
}

// Linear search over the list, so the add and remove loops below, which call it once per item,
// cost time proportional to items times list length.
bool Has(const OxaBrowser &browser, DataBrowserItemID item) {
  return std::find(browser.items.begin(), browser.items.end(), item) != browser.items.end();
}

// Counts whole rows that fit below the header, rounded down; for example, a 100-high control with
// a 20-point header and 16-point rows gives (100 - 20) / 16 = 5, and a control no taller than the
// header gives 0.
UInt32 VisibleRows(ControlRef control) {
  int height = control->bounds.bottom - control->bounds.top - kOxaDataBrowserHeaderHeight;
  return height > 0 ? static_cast<UInt32>(height / kOxaDataBrowserRowHeight) : 0;
}

// Passes a local ItemData as the opaque item-data reference, and SetDataBrowserItemDataText casts
// it back; false asks the callback to supply a value, not store one. With no browser or no
// callback the row reads as empty text.
std::string RowText(ControlRef control, DataBrowserItemID item) {
  OxaBrowser *browser = BrowserOf(control);
  if (browser == nullptr || browser->callbacks.u.v1.itemDataCallback == nullptr) return std::string();
  ItemData data;
  browser->callbacks.u.v1.itemDataCallback(control, item, kOxaListColumnProperty, &data, false);
  return data.text;
}

} // namespace

namespace OxaToolkitInternal {

// Does nothing when no notification callback is installed, so callers can notify unconditionally.
void BrowserNotify(ControlRef control, DataBrowserItemID item, DataBrowserItemNotification message) {
  OxaBrowser *browser = BrowserOf(control);
  if (browser != nullptr && browser->callbacks.u.v1.itemNotificationCallback != nullptr)
    browser->callbacks.u.v1.itemNotificationCallback(control, item, message);
}

// Items in wanted that are not in the list are dropped. For items 1..4 with {2, 3} selected and
// wanted {3, 4, 9}, the new selection is {3, 4}, left is [2] and joined is [4]; 9 is ignored.
void BrowserAssignSelection(ControlRef control, const std::set<DataBrowserItemID> &wanted) {
  OxaBrowser *browser = BrowserOf(control);
  if (browser == nullptr) return;
  std::set<DataBrowserItemID> selection;
  for (DataBrowserItemID item : wanted)
    if (Has(*browser, item)) selection.insert(item);
  std::vector<DataBrowserItemID> left, joined;
  // Walking the list rather than the sets makes the notifications follow row order.
  for (DataBrowserItemID item : browser->items) {
    bool was = browser->selected.count(item) > 0, is = selection.count(item) > 0;
    if (was && !is) left.push_back(item);
    if (!was && is) joined.push_back(item);
  }
  // Stored before any notification, so a callback that queries the selection already sees the new
  // one.
  browser->selected = selection;
  if (left.empty() && joined.empty()) return;
  // Objects disposed of by the callbacks are only freed when the outermost scope ends, so control
  // stays valid for the rest of this function.
  DispatchScope scope;
  // Every deselection is reported before any selection.
  for (DataBrowserItemID item : left) BrowserNotify(control, item, kDataBrowserItemDeselected);
  for (DataBrowserItemID item : joined) BrowserNotify(control, item, kDataBrowserItemSelected);
  DrawIfShown(control, false);
}

} // namespace OxaToolkitInternal

namespace OxaToolkit {

// Text comes from the client callback in Mac Roman and is returned as UTF-8, one string per item
// in list order.
std::vector<std::string> ListRows(ControlRef list) {
  std::vector<std::string> rows;
  OxaBrowser *browser = BrowserOf(list);
  if (browser == nullptr) return rows;
  DispatchScope scope;
  // A copy, because a callback may add or remove items while the rows are read.
  const std::vector<DataBrowserItemID> items = browser->items;
  for (DataBrowserItemID item : items) rows.push_back(MacRomanToUTF8(RowText(list, item)));
  return rows;
}

// Returns a copy; a dead or missing browser gives an empty list.
std::vector<DataBrowserItemID> ListItems(ControlRef list) {
  OxaBrowser *browser = BrowserOf(list);
  return browser ? browser->items : std::vector<DataBrowserItemID>();
}

// Result follows list order, not the sorted order of the selection set.
std::vector<DataBrowserItemID> SelectedListItems(ControlRef list) {
  std::vector<DataBrowserItemID> selected;
  if (OxaBrowser *browser = BrowserOf(list))
    for (DataBrowserItemID item : browser->items)
      if (browser->selected.count(item)) selected.push_back(item);
  return selected;
}

} // namespace OxaToolkit

extern "C" {

// Here a UPP is the plain function pointer, so the Dispose functions have nothing to free.
DataBrowserItemDataUPP NewDataBrowserItemDataUPP(DataBrowserItemDataProcPtr userRoutine) {
  return userRoutine;
}

void DisposeDataBrowserItemDataUPP(DataBrowserItemDataUPP) {}

DataBrowserItemNotificationUPP NewDataBrowserItemNotificationUPP(DataBrowserItemNotificationProcPtr userRoutine) {
  return userRoutine;
}

void DisposeDataBrowserItemNotificationUPP(DataBrowserItemNotificationUPP) {}

// outControl is cleared before validation, so every failure leaves it null; only the list view
// style can be created, and an exception from NewControl is reported as memFullErr.
OSStatus CreateDataBrowserControl(WindowRef window, const Rect *boundsRect, DataBrowserViewStyle style,
                                  ControlRef *outControl) {
  if (outControl == nullptr) return paramErr;
  *outControl = nullptr;
  if (!IsLiveWindow(window) || boundsRect == nullptr) return paramErr;
  if (style != kDataBrowserListView) return errDataBrowserNotConfigured;
  try {
    *outControl = NewControl(window, OxaToolkit::ControlKind::DataBrowser, boundsRect);
    return noErr;
  } catch (...) {
    return memFullErr;
  }
}

// The caller must set version to the latest value first; every callback is then reset to null and
// the version restored.
OSStatus InitDataBrowserCallbacks(DataBrowserCallbacks *callbacks) {
  if (callbacks == nullptr || callbacks->version != kDataBrowserLatestCallbacks) return paramErr;
  *callbacks = DataBrowserCallbacks{};
  callbacks->version = kDataBrowserLatestCallbacks;
  return noErr;
}

// The whole structure is copied, so later edits to the caller's structure have no effect until set
// again.
OSStatus SetDataBrowserCallbacks(ControlRef browser, const DataBrowserCallbacks *callbacks) {
  OxaBrowser *state = BrowserOf(browser);
  if (state == nullptr || callbacks == nullptr) return paramErr;
  state->callbacks = *callbacks;
  return noErr;
}

OSStatus GetDataBrowserCallbacks(ControlRef browser, DataBrowserCallbacks *callbacks) {
  OxaBrowser *state = BrowserOf(browser);
  if (state == nullptr || callbacks == nullptr) return paramErr;
  *callbacks = state->callbacks;
  return noErr;
}

// Lists have no containers, so only the root is accepted and the property is ignored. With items
// null, IDs 1..numItems are made up, for example 3 gives 1, 2, 3. IDs already present are skipped
// without a notification, and a zero ID returns at once, keeping the items appended before it.
OSStatus AddDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount numItems,
                             const DataBrowserItemID *items, DataBrowserPropertyID) {
  OxaBrowser *state = BrowserOf(browser);
  if (state == nullptr) return paramErr;
  if (container != kDataBrowserNoItem) return errDataBrowserItemNotFound;
  std::vector<DataBrowserItemID> added;
  for (ItemCount i = 0; i < numItems; ++i) {
    DataBrowserItemID item = items ? items[i] : static_cast<DataBrowserItemID>(i + 1);
    if (item == kDataBrowserNoItem) return errDataBrowserItemNotAdded;
    if (Has(*state, item)) continue;
    state->items.push_back(item);
    added.push_back(item);
  }
  // Notifications are sent only after every item is appended, so a callback already sees the full
  // list.
  DispatchScope scope;
  for (DataBrowserItemID item : added) BrowserNotify(browser, item, kDataBrowserItemAdded);
  DrawIfShown(browser, false);
  return noErr;
}

// A zero count or null array removes every item. Otherwise all IDs are checked first, so one
// unknown ID returns an error with the list unchanged. A removed item also leaves the selection.
OSStatus RemoveDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount numItems,
                                const DataBrowserItemID *items, DataBrowserPropertyID) {
  OxaBrowser *state = BrowserOf(browser);
  if (state == nullptr) return paramErr;
  if (container != kDataBrowserNoItem) return errDataBrowserItemNotFound;
  std::vector<DataBrowserItemID> removed;
  if (numItems == 0 || items == nullptr) {
    removed = state->items;
  } else {
    for (ItemCount i = 0; i < numItems; ++i) {
      if (!Has(*state, items[i])) return errDataBrowserItemNotFound;
      removed.push_back(items[i]);
    }
  }
  for (DataBrowserItemID item : removed) {
    state->items.erase(std::remove(state->items.begin(), state->items.end(), item), state->items.end());
    state->selected.erase(item);
  }
  // Clamps the pixel scroll offset to the last full page; with 10 rows and 4 visible, the top may
  // be at most 6 rows times the row height, and it drops to 0 once all rows fit.
  UInt32 rows = static_cast<UInt32>(state->items.size()), visible = VisibleRows(browser);
  UInt32 maxTop = rows > visible ? (rows - visible) * kOxaDataBrowserRowHeight : 0;
  state->scrollTop = std::min(state->scrollTop, maxTop);
  DispatchScope scope;
  for (DataBrowserItemID item : removed) BrowserNotify(browser, item, kDataBrowserItemRemoved);
  DrawIfShown(browser, false);
  return noErr;
}

// Only validates and redraws; the item list and the properties passed are not consulted.
OSStatus UpdateDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount, const DataBrowserItemID *,
                                DataBrowserPropertyID, DataBrowserPropertyID) {
  if (BrowserOf(browser) == nullptr) return paramErr;
  if (container != kDataBrowserNoItem) return errDataBrowserItemNotFound;
  DrawIfShown(browser, false);
  return noErr;
}

// The recursion flag is ignored since the list is flat. Any-state and no-state return every item,
// a state with the selected bit returns the selected ones, and any other state returns none.
OSStatus GetDataBrowserItems(ControlRef browser, DataBrowserItemID container, Boolean, DataBrowserItemState state,
                             Handle items) {
  OxaBrowser *list = BrowserOf(browser);
  if (list == nullptr || items == nullptr) return paramErr;
  if (container != kDataBrowserNoItem) return errDataBrowserItemNotFound;
  std::vector<DataBrowserItemID> found;
  for (DataBrowserItemID item : list->items) {
    bool selected = list->selected.count(item) > 0;
    if (state == kDataBrowserItemAnyState || state == kDataBrowserItemNoState ||
        ((state & kDataBrowserItemIsSelected) && selected))
      found.push_back(item);
  }
  // The handle is resized to the exact byte count; the Memory Manager reports failure through
  // MemError, not a return value.
  SetHandleSize(items, static_cast<Size>(found.size() * sizeof(DataBrowserItemID)));
  if (MemError() != noErr) return memFullErr;
  // Skipped when empty, since a zero-length handle need not point at usable memory.
  if (!found.empty()) std::copy(found.begin(), found.end(), reinterpret_cast<DataBrowserItemID *>(*items));
  return noErr;
}

// Counts with the same state filter as GetDataBrowserItems without building a list.
OSStatus GetDataBrowserItemCount(ControlRef browser, DataBrowserItemID container, Boolean, DataBrowserItemState state,
                                 ItemCount *numItems) {
  OxaBrowser *list = BrowserOf(browser);
  if (list == nullptr || numItems == nullptr) return paramErr;
  if (container != kDataBrowserNoItem) return errDataBrowserItemNotFound;
  if (state == kDataBrowserItemAnyState || state == kDataBrowserItemNoState) *numItems = list->items.size();
  else *numItems = (state & kDataBrowserItemIsSelected) ? list->selected.size() : 0;
  return noErr;
}

// Only two states are ever reported: selected or none.
OSStatus GetDataBrowserItemState(ControlRef browser, DataBrowserItemID item, DataBrowserItemState *state) {
  OxaBrowser *list = BrowserOf(browser);
  if (list == nullptr || state == nullptr) return paramErr;
  if (!Has(*list, item)) return errDataBrowserItemNotFound;
  *state = list->selected.count(item) ? kDataBrowserItemIsSelected : kDataBrowserItemNoState;
  return noErr;
}

// No membership check is needed, because the selection only takes IDs filtered through Has and
// removal erases them from it.
Boolean IsDataBrowserItemSelected(ControlRef browser, DataBrowserItemID item) {
  OxaBrowser *list = BrowserOf(browser);
  return list != nullptr && list->selected.count(item) > 0;
}

// Assign starts from an empty set and the other operations from the current selection. Toggling
// [2, 3] on {1, 2} gives {1, 3}. BrowserAssignSelection then drops unknown IDs and sends the
// notifications. An unknown operation returns paramErr before any change, but only when items are
// given.
OSStatus SetDataBrowserSelectedItems(ControlRef browser, ItemCount numItems, const DataBrowserItemID *items,
                                     DataBrowserSetOption operation) {
  OxaBrowser *list = BrowserOf(browser);
  if (list == nullptr || (numItems > 0 && items == nullptr)) return paramErr;
  std::set<DataBrowserItemID> selection = operation == kDataBrowserItemsAssign ? std::set<DataBrowserItemID>()
                                                                                : list->selected;
  for (ItemCount i = 0; i < numItems; ++i) {
    switch (operation) {
      case kDataBrowserItemsAdd:
      case kDataBrowserItemsAssign: selection.insert(items[i]); break;
      case kDataBrowserItemsToggle:
        if (!selection.erase(items[i])) selection.insert(items[i]);
        break;
      case kDataBrowserItemsRemove: selection.erase(items[i]); break;
      default: return paramErr;
    }
  }
  BrowserAssignSelection(browser, selection);
  return noErr;
}

// Works in row indices and stores pixels. Centering row 10 with 4 visible sets top 8; otherwise
// the view scrolls as little as possible: row 10 with top 2 becomes top 7, the last visible row.
OSStatus RevealDataBrowserItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID,
                               DataBrowserRevealOptions options) {
  OxaBrowser *list = BrowserOf(browser);
  if (list == nullptr) return paramErr;
  auto found = std::find(list->items.begin(), list->items.end(), item);
  if (found == list->items.end()) return errDataBrowserItemNotFound;
  UInt32 row = static_cast<UInt32>(found - list->items.begin());
  // At least one visible row, so a control shorter than its header still gives a usable top.
  UInt32 rows = static_cast<UInt32>(list->items.size()), visible = std::max<UInt32>(1, VisibleRows(browser));
  UInt32 top = list->scrollTop / kOxaDataBrowserRowHeight;
  if (options & kDataBrowserRevealAndCenterInView) {
    top = row > visible / 2 ? row - visible / 2 : 0;
  } else if (row < top) {
    top = row;
  } else if (row >= top + visible) {
    top = row - visible + 1;
  }
  // The clamp here is in rows, before the conversion to pixels below.
  UInt32 maxTop = rows > visible ? rows - visible : 0;
  list->scrollTop = std::min(top, maxTop) * kOxaDataBrowserRowHeight;
  DrawIfShown(browser, false);
  return noErr;
}

// There is no horizontal scrolling, so left is always 0; either out pointer may be null.
OSStatus GetDataBrowserScrollPosition(ControlRef browser, UInt32 *top, UInt32 *left) {
  OxaBrowser *list = BrowserOf(browser);
  if (list == nullptr) return paramErr;
  if (top) *top = list->scrollTop;
  if (left) *left = 0;
  return noErr;
}

// The offset is stored as given, without the clamp the other calls apply; left is ignored.
OSStatus SetDataBrowserScrollPosition(ControlRef browser, UInt32 top, UInt32) {
  OxaBrowser *list = BrowserOf(browser);
  if (list == nullptr) return paramErr;
  list->scrollTop = top;
  DrawIfShown(browser, false);
  return noErr;
}

// itemData must be the ItemData that RowText passed to the item-data callback, so this is meant to
// be called only from inside that callback; it sets the flag as well as the text.
OSStatus SetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef theData) {
  if (itemData == nullptr || theData == nullptr) return paramErr;
  auto *data = static_cast<ItemData *>(itemData);
  data->text = FromCFString(theData);
  data->set = true;
  return noErr;
}

} // extern "C"
