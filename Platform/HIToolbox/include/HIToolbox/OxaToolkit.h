/*
 * OxaToolkit.h - the toolkit's own C++ interface for the print dialog host
 * and for tests: user actions that go through the full event chain, the
 * alert answer queue and the record of alerts, control names, and views of
 * the control tree. The plug-in never uses it.
 *
 * Texts here are UTF-8; the toolkit keeps them in Mac Roman and converts.
 * User actions return noErr when the action happened (whatever the
 * handlers made of it), errControlHiddenOrDisabled when the control ignores
 * the user (hidden, disabled, inactive, or its window hidden), paramErr for
 * arguments that name nothing, errCouldntSetFocus for keys with no focused
 * edit field where one is needed.
 */
#ifndef OXA_HITOOLBOX_OXATOOLKIT_H
#define OXA_HITOOLBOX_OXATOOLKIT_H

#include <Carbon/Carbon.h>

#include <string>
#include <string_view>
#include <vector>

namespace OxaToolkit {

enum class ControlKind { Root, UserPane, Tabs, PopupButton, CheckBox, PushButton, StaticText, EditText, GroupBox, DataBrowser };

/* The kind's name as nibs and dumps spell it: "root", "userpane", "tabs",
   "popup", "checkbox", "pushbutton", "statictext", "edittext", "groupbox",
   "databrowser". */
const char *KindName(ControlKind kind);
ControlKind KindOf(ControlRef control);

/* Names: for the host and tests only (nibs give them). */
void SetControlName(ControlRef control, const std::string &name);
std::string ControlName(ControlRef control);
/* The first control of the window's tree (embedding order) with that name; nullptr when none. */
ControlRef FindControlByName(WindowRef window, std::string_view name);

enum class Key { Backspace, ForwardDelete, Left, Right, Up, Down, Return, Enter, Escape, Tab };

/* A click on the control: kEventControlClick up the embedding chain, then
   the standard tracking (focus, change, kEventControlHit). */
OSStatus Click(ControlRef control, UInt32 modifiers = 0);
/* A click on tab number tab (from 1) of a tab control. */
OSStatus ClickTab(ControlRef tabs, int tab);
/* Opening a popup and choosing item (from 1). */
OSStatus ChoosePopupItem(ControlRef popup, int item);
/* A click, or a double click, on row (from 1) of a list; cmdKey toggles
   the row in the selection, shiftKey adds it. */
OSStatus ClickListRow(ControlRef list, int row, bool doubleClick = false, UInt32 modifiers = 0);

/* A key typed in the window: raw key-down to the focused control (edit
   fields: Tab navigation, key filter, edit, validator), then raw key-up to
   the control focused after it. charCode is Mac Roman. */
OSStatus TypeKey(WindowRef window, UInt8 charCode, UInt8 virtualKeyCode, UInt32 modifiers = 0);
OSStatus TypeNamedKey(WindowRef window, Key key, UInt32 modifiers = 0);
/* Each character of utf8 typed in turn; paramErr when one has no Mac Roman form. */
OSStatus TypeText(WindowRef window, std::string_view utf8, UInt32 modifiers = 0);
/* Paste, cut and select-all in the focused edit field; the validator runs
   after paste and cut. Characters without a Mac Roman form paste as '?'. */
OSStatus Paste(WindowRef window, std::string_view utf8);
OSStatus Cut(WindowRef window, std::string *outCutText = nullptr);
OSStatus SelectAll(WindowRef window);

/* Alerts. */
struct AlertRecord {
  AlertType kind = kAlertPlainAlert;
  std::string message;
  std::string explanation;
  std::vector<std::string> buttons; /* titles of items 1, 2, 3; "" for an absent button */
  int defaultButton = 1;
  int answer = 0;
};
/* The next alert answers item; an answer that names no button of that
   alert is replaced by its default button. */
void QueueAlertAnswer(SInt16 item);
size_t PendingAlertAnswers();
const std::vector<AlertRecord> &Alerts();
/* Forgets the recorded alerts and the queued answers. */
void ResetAlerts();

/* Reading the tree. */
std::string Title(ControlRef control);
/* An edit field's or static text's text; the title for other kinds. */
std::string Text(ControlRef control);
std::vector<std::string> MenuItems(ControlRef popup);
std::vector<std::string> MenuItems(MenuRef menu);
std::vector<std::string> TabTitles(ControlRef tabs);
/* A list's row texts, asked from its item-data callback, and its items. */
std::vector<std::string> ListRows(ControlRef list);
std::vector<DataBrowserItemID> ListItems(ControlRef list);
std::vector<DataBrowserItemID> SelectedListItems(ControlRef list);
std::string WindowTitle(WindowRef window);
/* What a person sees: false inside a hidden (or disabled) embedder. */
bool IsVisibleToUser(ControlRef control);
bool IsEnabledForUser(ControlRef control);
/* kEventControlDraw events the control has received. */
unsigned DrawCount(ControlRef control);
/* Handlers installed on the target. */
size_t HandlerCount(EventTargetRef target);
/* Handlers installed anywhere and not removed (those of disposed targets
   excepted): the same before opening a pane and after closing it. */
size_t InstalledHandlerCount();
/* Windows not yet disposed of. */
size_t WindowCount();
/*
 * One line per control in embedding order, indented two spaces per level:
 * kind, "name", id, value/min/max, enabled and visible (both as a person
 * sees them: false inside a disabled or hidden embedder), "focused" for the
 * focus holder, "default" for the default button, bounds (left, top, right,
 * bottom), title, text, and the menu items, tab titles or list rows with the
 * selected item IDs.
 */
std::string DumpWindow(WindowRef window);
std::string DumpControl(ControlRef control);

/* Nibs straight from a NAME.nib folder, without a bundle. */
OSStatus CreateNibReferenceFromFolder(const std::string &nibFolder, IBNibRef *outNibRef);

/* Text conversion between UTF-8 and Mac Roman. */
std::string MacRomanToUTF8(std::string_view macRoman);
/* false when a character has no Mac Roman form (it becomes lossByte). */
bool UTF8ToMacRoman(std::string_view utf8, std::string &out, char lossByte = '?');

} // namespace OxaToolkit

#endif
