/*
 * OxaToolkit.cpp - user actions for the host and tests, control names, and
 * views of the control tree.
 */
#include "Toolkit.h"

#include <algorithm>
#include <cstdio>

using namespace OxaToolkitInternal;
using OxaToolkit::ControlKind;

namespace {

// KindName indexes this table by ControlKind's integer value, so its order must match the enum,
// with the root at 0. The other names are the nib's kind words.
const char *const kKindNames[] = {"root",       "userpane",   "tabs",     "popup",    "checkbox",
                                  "pushbutton", "statictext", "edittext", "groupbox", "databrowser"};

/* A point (local) of the control that no visible embedded control covers,
   so that a click there finds the control itself; its centre otherwise. */
Point FreePoint(ControlRef control) {
  // Scans the bounds row by row from the top-left and takes the first point where the hit test
  // finds the control itself. A pane 400 wide steps 6 points across (400/64), and one 100 wide
  // steps 2, the minimum. When every point is covered, the centre is used anyway.
  const Rect &r = control->bounds;
  /* A grid of at most about 64 by 64 points keeps large panes quick. */
  int stepH = std::max(2, (r.right - r.left) / 64), stepV = std::max(2, (r.bottom - r.top) / 64);
  for (int v = r.top; v < r.bottom; v += stepV) {
    for (int h = r.left; h < r.right; h += stepH) {
      Point p{static_cast<short>(v), static_cast<short>(h)};
      if (FindControlUnderMouse(p, control->window, nullptr) == control) return p;
    }
  }
  return Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>((r.left + r.right) / 2)};
}

// Adds the window's content origin; with content left at 100, a local h of 10 becomes 110.
Point ToGlobal(ControlRef control, Point local) {
  return Point{static_cast<short>(local.v + control->window->content.top),
               static_cast<short>(local.h + control->window->content.left)};
}

// The defaults describe a single click with no part and no chosen item. hasPart and hasChosen tell
// SendClick which optional parameters to set.
struct ClickDetails {
  Point local;
  ControlPartCode part = kControlNoPart;
  bool hasPart = false;
  SInt32 chosen = 0;
  bool hasChosen = false;
  DataBrowserItemID item = 0;
  UInt32 clickCount = 1;
};

// Sets the mouse location (global), modifiers, click count and any chosen item, then dispatches to
// the control. The DispatchScope spans the dispatch, so controls disposed of by handlers are freed
// only after it ends.
OSStatus SendClick(ControlRef control, const ClickDetails &details, UInt32 modifiers) {
  if (!Usable(control)) return errControlHiddenOrDisabled;
  DispatchScope scope;
  EventRef click = NewControlEvent(kEventControlClick, control, details.part, details.hasPart);
  if (click == nullptr) return memFullErr;
  Point where = ToGlobal(control, details.local);
  SetEventParameter(click, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
  SetEventParameter(click, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
  SetEventParameter(click, kEventParamClickCount, typeUInt32, sizeof details.clickCount, &details.clickCount);
  if (details.hasChosen) SetEventParameter(click, kOxaParamChosenItem, typeSInt32, sizeof details.chosen, &details.chosen);
  // A list click carries the row's item ID in the same parameter as a popup's choice, but as
  // UInt32.
  if (control->kind == ControlKind::DataBrowser)
    SetEventParameter(click, kOxaParamChosenItem, typeUInt32, sizeof details.item, &details.item);
  Dispatch(&control->target, click);
  ReleaseEvent(click);
  return noErr;
}

// Returns nullptr if the event cannot be made. The character code is stored as a single byte, and
// the virtual key code is widened to UInt32.
EventRef NewKeyEvent(UInt32 kind, UInt8 charCode, UInt8 virtualKeyCode, UInt32 modifiers) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassKeyboard, kind, GetCurrentEventTime(), kEventAttributeNone, &event) != noErr)
    return nullptr;
  UInt32 keyCode = virtualKeyCode;
  SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, 1, &charCode);
  SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof keyCode, &keyCode);
  SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
  return event;
}

// Keys go to the focused control if there is one, else to the window.
EventTargetRef KeyTarget(WindowRef window) {
  return window->focus != nullptr ? &window->focus->target : &window->target;
}

/* Virtual key codes of the US keyboard for ASCII characters; 0xFF for none. */
UInt8 VirtualKeyFor(unsigned char c) {
  /* Index = virtual key code; \xff where the key types no ASCII character. */
  static const char *const kRows = "asdfhgzxcv\xff" "bqweryt123465=97-80]ou[ip\xff" "lj'k;\\,/nm.\xff\xff`";
  // A capital letter maps to its lower-case key; TypeText adds the shift modifier.
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  if (c == ' ') return 0x31;
  // The position of the first match in the table is the key code.
  for (int i = 0; kRows[i] != '\0'; ++i)
    if (static_cast<unsigned char>(kRows[i]) == c) return static_cast<UInt8>(i);
  return 0xFF;
}

// Returns a control only when the window is live and shown and its focus is a usable edit text.
// Paste, Cut and SelectAll report nullptr as errCouldntSetFocus.
ControlRef FocusedEdit(WindowRef window) {
  if (!IsLiveWindow(window) || !window->visible) return nullptr;
  ControlRef focus = window->focus;
  return focus != nullptr && focus->kind == ControlKind::EditText && Usable(focus) ? focus : nullptr;
}

// Escapes only quotes and backslashes, so a"b becomes "a\"b"; other bytes pass through unchanged.
std::string Quoted(const std::string &utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string QuotedList(const std::vector<std::string> &items) {
  std::string out;
  for (const std::string &item : items) out += (out.empty() ? "" : " ") + Quoted(item);
  return out;
}

// Writes one line for the control, indented two spaces per level, then recurses into its children
// in order. The ID is shown only when either of its parts is non-zero, with the signature's
// highest byte first.
void DumpLine(ControlRef control, int depth, std::string &out) {
  using namespace OxaToolkit;
  std::string line(static_cast<size_t>(depth) * 2, ' ');
  line += KindName(control->kind);
  if (!control->name.empty()) line += " " + Quoted(control->name);
  if (control->id.signature != 0 || control->id.id != 0) {
    char id[32];
    OSType s = control->id.signature;
    std::snprintf(id, sizeof id, " id=%c%c%c%c:%d", char(s >> 24), char(s >> 16), char(s >> 8), char(s),
                  static_cast<int>(control->id.id));
    line += id;
  }
  char numbers[160];
  const Rect &b = control->bounds;
  // Enabled and visible come from IsEnabledForUser and IsVisibleToUser, not from the control's own
  // flags. Bounds are printed as left, top, right, bottom.
  std::snprintf(numbers, sizeof numbers, " value=%d min=%d max=%d enabled=%s visible=%s%s%s bounds=%d,%d,%d,%d",
                static_cast<int>(control->value), static_cast<int>(control->minimum),
                static_cast<int>(control->maximum), IsEnabledForUser(control) ? "yes" : "no",
                IsVisibleToUser(control) ? "yes" : "no",
                control->window && control->window->focus == control ? " focused" : "",
                control->window && control->window->defaultButton == control ? " default" : "", b.left, b.top, b.right,
                b.bottom);
  line += numbers;
  if (!control->title.empty()) line += " title=" + Quoted(MacRomanToUTF8(control->title));
  if (control->kind == ControlKind::EditText || control->kind == ControlKind::StaticText)
    line += " text=" + Quoted(MacRomanToUTF8(control->text));
  if (control->kind == ControlKind::PopupButton) line += " items=[" + QuotedList(MenuItems(control)) + "]";
  if (control->kind == ControlKind::Tabs) line += " tabs=[" + QuotedList(TabTitles(control)) + "]";
  if (control->kind == ControlKind::DataBrowser) {
    line += " rows=[" + QuotedList(ListRows(control)) + "] selected=[";
    std::string ids;
    for (DataBrowserItemID item : SelectedListItems(control)) ids += (ids.empty() ? "" : " ") + std::to_string(item);
    line += ids + "]";
  }
  out += line + "\n";
  for (ControlRef child : control->children) DumpLine(child, depth + 1, out);
}

} // namespace

namespace OxaToolkit {

// The kind is not range-checked, so it must be one of the table's entries.
const char *KindName(ControlKind kind) {
  return kKindNames[static_cast<int>(kind)];
}

ControlKind KindOf(ControlRef control) {
  return control ? control->kind : ControlKind::UserPane;
}

void SetControlName(ControlRef control, const std::string &name) {
  if (control != nullptr) control->name = name;
}

std::string ControlName(ControlRef control) {
  return control ? control->name : std::string();
}

// Returns the first match in TreeInOrder's order. An empty name returns nullptr, so unnamed
// controls are never found.
ControlRef FindControlByName(WindowRef window, std::string_view name) {
  if (!IsLiveWindow(window) || name.empty()) return nullptr;
  for (ControlRef control : TreeInOrder(window->root))
    if (control->name == name) return control;
  return nullptr;
}

// A dead control gives paramErr before the hidden-or-disabled check.
OSStatus Click(ControlRef control, UInt32 modifiers) {
  if (control == nullptr || control->dead) return paramErr;
  if (!Usable(control)) return errControlHiddenOrDisabled;
  ClickDetails details;
  details.local = FreePoint(control);
  return SendClick(control, details, modifiers);
}

// Tabs are numbered from 1 to maximum. The click lands 10 points below the top, at the centre of
// equal slices: with width 300 and 3 tabs, tab 2 is at left + 3*300/6 = left + 150. The part code
// is the tab number.
OSStatus ClickTab(ControlRef tabs, int tab) {
  if (tabs == nullptr || tabs->dead || tabs->kind != ControlKind::Tabs || tab < 1 || tab > tabs->maximum)
    return paramErr;
  const Rect &r = tabs->bounds;
  ClickDetails details;
  int width = r.right - r.left, count = std::max<SInt32>(1, tabs->maximum);
  details.local = Point{static_cast<short>(r.top + 10), static_cast<short>(r.left + (2 * tab - 1) * width / (2 * count))};
  details.part = static_cast<ControlPartCode>(tab);
  details.hasPart = true;
  return SendClick(tabs, details, 0);
}

// Items are numbered from 1, and the number is sent as the chosen item.
OSStatus ChoosePopupItem(ControlRef popup, int item) {
  if (popup == nullptr || popup->dead || popup->kind != ControlKind::PopupButton || popup->menu == nullptr ||
      item < 1 || item > static_cast<int>(popup->menu->items.size()))
    return paramErr;
  ClickDetails details;
  details.local = FreePoint(popup);
  details.chosen = item;
  details.hasChosen = true;
  return SendClick(popup, details, 0);
}

// Rows are numbered from 1 in the browser's item order. v is the row's middle shifted by the
// scroll, clamped into the bounds. The outer DispatchScope keeps list readable after the first
// click, so list->dead can be checked before sending the second click with clickCount 2.
OSStatus ClickListRow(ControlRef list, int row, bool doubleClick, UInt32 modifiers) {
  if (list == nullptr || list->dead || list->browser == nullptr || row < 1 ||
      row > static_cast<int>(list->browser->items.size()))
    return paramErr;
  ClickDetails details;
  const Rect &r = list->bounds;
  int v = r.top + kOxaDataBrowserHeaderHeight + (row - 1) * kOxaDataBrowserRowHeight + kOxaDataBrowserRowHeight / 2 -
          static_cast<int>(list->browser->scrollTop);
  v = std::max<int>(r.top, std::min<int>(v, r.bottom - 1));
  details.local = Point{static_cast<short>(v), static_cast<short>((r.left + r.right) / 2)};
  details.item = list->browser->items[static_cast<size_t>(row - 1)];
  DispatchScope scope;
  OSStatus status = SendClick(list, details, modifiers);
  if (status != noErr || !doubleClick || list->dead) return status;
  details.clickCount = 2;
  return SendClick(list, details, modifiers);
}

// Sends key-down then key-up, finding the target again for each. If the key-down closed the
// window, the key-up is skipped and noErr is still returned.
OSStatus TypeKey(WindowRef window, UInt8 charCode, UInt8 virtualKeyCode, UInt32 modifiers) {
  if (!IsLiveWindow(window)) return paramErr;
  if (!window->visible) return errControlHiddenOrDisabled;
  DispatchScope scope;
  EventRef down = NewKeyEvent(kEventRawKeyDown, charCode, virtualKeyCode, modifiers);
  if (down == nullptr) return memFullErr;
  Dispatch(KeyTarget(window), down);
  ReleaseEvent(down);
  /* The key-up goes to whatever holds the focus once the key was handled. */
  if (!IsLiveWindow(window)) return noErr;
  EventRef up = NewKeyEvent(kEventRawKeyUp, charCode, virtualKeyCode, modifiers);
  if (up == nullptr) return memFullErr;
  Dispatch(KeyTarget(window), up);
  ReleaseEvent(up);
  return noErr;
}

// The table is indexed by the Key value, so its order must match that enum.
OSStatus TypeNamedKey(WindowRef window, Key key, UInt32 modifiers) {
  struct KeyCodes {
    UInt8 character, virtualKey;
  };
  static const KeyCodes kCodes[] = {{8, 0x33},  {127, 0x75}, {28, 0x7B}, {29, 0x7C}, {30, 0x7E},
                                    {31, 0x7D}, {13, 0x24},  {3, 0x4C},  {27, 0x35}, {9, 0x30}};
  const KeyCodes &codes = kCodes[static_cast<int>(key)];
  return TypeKey(window, codes.character, codes.virtualKey, modifiers);
}

// Text that cannot be put into Mac Roman fails before any key is sent. Each byte is then typed as
// one key, with 0 for bytes that have no key and shiftKey added for capitals. The first failure
// stops the loop, and keys already typed stay typed.
OSStatus TypeText(WindowRef window, std::string_view utf8, UInt32 modifiers) {
  std::string macRoman;
  if (!UTF8ToMacRoman(utf8, macRoman)) return paramErr;
  for (char c : macRoman) {
    unsigned char byte = static_cast<unsigned char>(c);
    UInt8 virtualKey = VirtualKeyFor(byte);
    UInt32 shift = (byte >= 'A' && byte <= 'Z') ? shiftKey : 0;
    OSStatus status = TypeKey(window, byte, virtualKey == 0xFF ? 0 : virtualKey, modifiers | shift);
    if (status != noErr) return status;
  }
  return noErr;
}

// The pasted text replaces the focused field's selection, or is inserted at the caret.
OSStatus Paste(WindowRef window, std::string_view utf8) {
  ControlRef edit = FocusedEdit(window);
  if (edit == nullptr) return errCouldntSetFocus;
  std::string macRoman;
  UTF8ToMacRoman(utf8, macRoman);
  DispatchScope scope;
  ReplaceEditSelection(edit, macRoman);
  return noErr;
}

// The selection is clamped to the text and start kept at or below end; on "hello world", selStart
// 2 and selEnd 5 cut "llo". outCutText may be null. An empty selection reports "" and leaves the
// text unchanged.
OSStatus Cut(WindowRef window, std::string *outCutText) {
  ControlRef edit = FocusedEdit(window);
  if (edit == nullptr) return errCouldntSetFocus;
  size_t start = std::min<size_t>(edit->selStart, edit->text.size());
  size_t end = std::max(start, std::min<size_t>(edit->selEnd, edit->text.size()));
  if (outCutText) *outCutText = MacRomanToUTF8(edit->text.substr(start, end - start));
  if (start == end) return noErr;
  DispatchScope scope;
  ReplaceEditSelection(edit, std::string());
  return noErr;
}

OSStatus SelectAll(WindowRef window) {
  ControlRef edit = FocusedEdit(window);
  if (edit == nullptr) return errCouldntSetFocus;
  edit->selStart = 0;
  // The end is capped to fit SInt16; the field is redrawn if it is shown.
  edit->selEnd = static_cast<SInt16>(std::min<size_t>(edit->text.size(), 32767));
  DrawIfShown(edit, false);
  return noErr;
}

std::string Title(ControlRef control) {
  return control ? MacRomanToUTF8(control->title) : std::string();
}

// Edit and static texts return their text; every other kind returns its title.
std::string Text(ControlRef control) {
  if (control == nullptr) return std::string();
  if (control->kind == ControlKind::EditText || control->kind == ControlKind::StaticText)
    return MacRomanToUTF8(control->text);
  return Title(control);
}

std::vector<std::string> MenuItems(ControlRef popup) {
  return MenuItems(GetControlPopupMenuHandle(popup));
}

// Gives one entry per tab up to maximum, with "" where no title is stored.
std::vector<std::string> TabTitles(ControlRef tabs) {
  std::vector<std::string> titles;
  if (tabs == nullptr || tabs->kind != ControlKind::Tabs) return titles;
  for (SInt32 i = 0; i < tabs->maximum; ++i)
    titles.push_back(static_cast<size_t>(i) < tabs->tabTitles.size() ? MacRomanToUTF8(tabs->tabTitles[i]) : "");
  return titles;
}

bool IsVisibleToUser(ControlRef control) {
  return control != nullptr && EffectivelyVisible(control);
}

bool IsEnabledForUser(ControlRef control) {
  return control != nullptr && EffectivelyEnabled(control);
}

unsigned DrawCount(ControlRef control) {
  return control ? control->drawCount : 0;
}

// A null or dead control dumps as an empty string.
std::string DumpControl(ControlRef control) {
  std::string out;
  if (control != nullptr && !control->dead) DumpLine(control, 0, out);
  return out;
}

std::string WindowTitle(WindowRef window) {
  return IsLiveWindow(window) ? MacRomanToUTF8(window->title) : std::string();
}

// A header line gives the title and whether the window is shown, followed by the tree from the
// root.
std::string DumpWindow(WindowRef window) {
  if (!IsLiveWindow(window)) return std::string();
  return "window " + Quoted(MacRomanToUTF8(window->title)) + (window->visible ? " shown\n" : " hidden\n") +
         DumpControl(window->root);
}

} // namespace OxaToolkit
