/*
 * Controls.cpp - the control tree: creation, embedding, bounds, values,
 * titles, control data, visibility, enabling, highlight and drawing.
 */
#include "Toolkit.h"

#include <algorithm>
#include <cstring>

using namespace OxaToolkitInternal;
using OxaToolkit::ControlKind;

namespace {

// Keeps each window's controls as a tree of nodes under the window's root and carries out the
// Carbon control calls on that tree. Creation goes through Create and NewControl, which hang every
// new control under the root; EmbedControl moves it elsewhere. Setters for values, titles, texts
// and flags change state and then call DrawIfShown, which sends kEventControlDraw only when the
// control and its window can be seen. Disposal marks a whole subtree dead. It drops the subtree's
// handlers, its menus and the window's focus or default-button pointers into it, then hands the
// nodes to Bury, so code still dispatching through them meets `dead` rather than freed memory.
bool IsEmbedder(ControlKind kind) {
  return kind == ControlKind::Root || kind == ControlKind::UserPane || kind == ControlKind::Tabs ||
         kind == ControlKind::GroupBox;
}

// Only these kinds use the text field; the text data tags refuse every other kind.
bool HasText(ControlRef control) {
  return control->kind == ControlKind::EditText || control->kind == ControlKind::StaticText;
}

// Pre-order: a control, then each child in embedding order, depth first; every tree walk in this
// file follows this order.
void CollectTree(ControlRef control, std::vector<ControlRef> &out) {
  out.push_back(control);
  for (ControlRef child : control->children) CollectTree(child, out);
}

// Used when a subtree moves to another window, so every node, not just the top one, points at the
// new window.
void SetWindowOfTree(ControlRef control, WindowRef window) {
  for (ControlRef node : TreeInOrder(control)) node->window = window;
}

/* Drops the focus and default button of window when they lie in nodes. */
void ForgetWindowReferences(WindowRef window, const std::vector<ControlRef> &nodes) {
  if (window == nullptr) return;
  // The focus part is cleared too, so the window keeps no part for a focus it no longer has.
  if (std::find(nodes.begin(), nodes.end(), window->focus) != nodes.end()) {
    window->focus = nullptr;
    window->focusPart = kControlFocusNoPart;
  }
  if (std::find(nodes.begin(), nodes.end(), window->defaultButton) != nodes.end()) window->defaultButton = nullptr;
}

// Walks up from control, so a control counts as contained in itself; EmbedControl relies on this
// to refuse embedding a control into itself.
bool Contains(ControlRef ancestor, ControlRef control) {
  for (ControlRef node = control; node != nullptr; node = node->parent)
    if (node == ancestor) return true;
  return false;
}

// Reports sizeof(T) even without a buffer, which lets GetControlDataSize ask with NULL; a buffer
// smaller than T is refused, and a larger one receives only sizeof(T) bytes.
template <typename T>
OSStatus CopyOut(const T &value, Size inBufferSize, void *inBuffer, Size *outActualSize) {
  if (outActualSize) *outActualSize = sizeof(T);
  if (inBuffer == nullptr) return noErr;
  if (inBufferSize < static_cast<Size>(sizeof(T))) return errDataSizeMismatch;
  std::memcpy(inBuffer, &value, sizeof(T));
  return noErr;
}

// Setters need data of exactly sizeof(T); e.g. the Boolean default-button flag must come with a
// size of 1.
template <typename T>
OSStatus CopyIn(T &value, Size inSize, const void *inData) {
  if (inData == nullptr || inSize != static_cast<Size>(sizeof(T))) return errDataSizeMismatch;
  std::memcpy(&value, inData, sizeof(T));
  return noErr;
}

void SetVisibility(ControlRef control, bool visible, bool draw) {
  if (control->visible == visible) return;
  WindowRef window = control->window;
  // Hiding a control that is or embeds the focus first clears the window's focus; this happens
  // before the flag changes.
  if (!visible && window != nullptr && window->focus != nullptr && Contains(control, window->focus))
    ClearKeyboardFocus(window);
  // Clearing the focus can run handlers; if they disposed of the control, it is left as it is.
  if (control->dead) return;
  control->visible = visible;
  // Only showing draws; hiding draws nothing here.
  if (visible && draw) DrawIfShown(control, true);
}

} // namespace

namespace OxaToolkitInternal {

ControlRef NewControl(WindowRef window, ControlKind kind, const Rect *bounds) {
  // The node is freed only through Bury, after it has been marked dead.
  auto *control = new OpaqueControlRef;
  control->kind = kind;
  control->window = window;
  control->target.kind = OxaTargetKind::Control;
  control->target.owner = control;
  if (bounds) control->bounds = *bounds;
  // Kind defaults: a check box ranges 0..1; popups and tabs start at value 1 with range 1..1 until
  // a menu or a tab count raises the maximum; a data browser gets its list state.
  switch (kind) {
    case ControlKind::CheckBox: control->maximum = 1; break;
    case ControlKind::PopupButton:
    case ControlKind::Tabs: control->minimum = control->value = 1; control->maximum = 1; break;
    case ControlKind::DataBrowser: control->browser = std::make_unique<OxaBrowser>(); break;
    default: break;
  }
  // Every control except the root starts embedded in the window's root, last among its children,
  // so it lies on top for hit testing; a window without a root leaves the control without a
  // parent.
  if (kind != ControlKind::Root && window != nullptr && window->root != nullptr) {
    control->parent = window->root;
    window->root->children.push_back(control);
  }
  return control;
}

std::vector<ControlRef> TreeInOrder(ControlRef top) {
  std::vector<ControlRef> out;
  if (top != nullptr) CollectTree(top, out);
  return out;
}

void ForEachInTree(ControlRef top, void (*fn)(ControlRef, void *), void *context) {
  // The tree is collected before fn runs, so fn may change children lists without disturbing the
  // walk.
  for (ControlRef control : TreeInOrder(top)) fn(control, context);
}

void DisposeControlTree(ControlRef control) {
  // Disposing twice does nothing the second time, because a dead control is left alone.
  if (control == nullptr || control->dead) return;
  // Unlinking from the parent first means the live tree no longer reaches any node of the subtree.
  if (control->parent != nullptr) {
    auto &siblings = control->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), control), siblings.end());
  }
  std::vector<ControlRef> nodes = TreeInOrder(control);
  // The window forgets its focus and default button inside the subtree before the nodes are marked
  // dead.
  ForgetWindowReferences(control->window, nodes);
  for (ControlRef node : nodes) {
    node->dead = true;
    OrphanHandlers(node->target);
    // Gives back the menu reference that each popup in the subtree kept.
    if (node->menu != nullptr) ReleaseMenu(node->menu);
    node->menu = nullptr;
    // Links are cut so that a dead node reaches no other node.
    node->children.clear();
    node->parent = nullptr;
  }
  // Burial comes only after every node is marked and unlinked; each node is freed now or when the
  // outermost DispatchScope ends.
  for (ControlRef node : nodes) Bury(node);
}

// Visible only when the control and every embedder up to the root are visible; a null or dead
// control counts as hidden.
bool EffectivelyVisible(ControlRef control) {
  for (ControlRef node = control; node != nullptr; node = node->parent)
    if (!node->visible) return false;
  return control != nullptr && !control->dead;
}

// Both enabled and active must hold on every level; e.g. an enabled check box inside a deactivated
// group box counts as disabled.
bool EffectivelyEnabled(ControlRef control) {
  for (ControlRef node = control; node != nullptr; node = node->parent)
    if (!node->enabled || !node->active) return false;
  return control != nullptr && !control->dead;
}

// The test for user actions: on top of the effective states, the control's window must itself be
// shown.
bool Usable(ControlRef control) {
  return control != nullptr && !control->dead && control->window != nullptr && control->window->visible &&
         EffectivelyVisible(control) && EffectivelyEnabled(control);
}

void DrawIfShown(ControlRef control, bool subtree) {
  if (control == nullptr || control->dead || control->window == nullptr || !control->window->visible ||
      !EffectivelyVisible(control))
    return;
  // The scope keeps any control that a draw handler disposes of in memory until the drawing has
  // unwound.
  DispatchScope scope;
  SendControlEvent(control, kEventControlDraw, kControlNoPart, false);
  if (!subtree) return;
  // The children are copied because a draw handler may embed or dispose of controls; disposed
  // children are skipped.
  const std::vector<ControlRef> children = control->children;
  for (ControlRef child : children)
    if (!child->dead) DrawIfShown(child, true);
}

void ClampValue(ControlRef control) {
  // The minimum wins when it exceeds the maximum: e.g. minimum 1 and maximum 0 (a popup with an
  // empty menu) give value 1.
  control->value = std::max(control->minimum, std::min(control->value, control->maximum));
}

void ChangeValue(ControlRef control, SInt32 value) {
  SInt32 old = control->value;
  control->value = value;
  ClampValue(control);
  // Draws only when the clamped value differs; e.g. setting 5 on a check box already at 1 stores 1
  // and draws nothing.
  if (control->value != old) DrawIfShown(control, false);
}

void ChangeText(ControlRef control, const std::string &macRoman) {
  bool changed = control->text != macRoman;
  control->text = macRoman;
  // The caret goes to the end, capped at SInt16's range; e.g. a 40000-byte text leaves the caret
  // at 32767. The selection collapses even when the text is unchanged; only the drawing is
  // skipped.
  control->selStart = control->selEnd = static_cast<SInt16>(std::min<size_t>(macRoman.size(), 32767));
  if (changed) DrawIfShown(control, false);
}

} // namespace OxaToolkitInternal

extern "C" {

// A UPP here is the plain function pointer, so disposing one does nothing.
ControlKeyFilterUPP NewControlKeyFilterUPP(ControlKeyFilterProcPtr userRoutine) {
  return userRoutine;
}

void DisposeControlKeyFilterUPP(ControlKeyFilterUPP) {}

ControlEditTextValidationUPP NewControlEditTextValidationUPP(ControlEditTextValidationProcPtr userRoutine) {
  return userRoutine;
}

void DisposeControlEditTextValidationUPP(ControlEditTextValidationUPP) {}

// The root exists with its window; this call only returns it, with errNoRootControl when the
// window has none.
OSStatus CreateRootControl(WindowRef window, ControlRef *outControl) {
  if (window == nullptr || outControl == nullptr) return paramErr;
  *outControl = window->root;
  return window->root ? OSStatus(noErr) : OSStatus(errNoRootControl);
}

OSStatus GetRootControl(WindowRef window, ControlRef *outControl) {
  return CreateRootControl(window, outControl);
}

static OSStatus Create(WindowRef window, const Rect *bounds, ControlKind kind, ControlRef *outControl) {
  if (outControl == nullptr) return paramErr;
  *outControl = nullptr;
  // *outControl is already NULL, so every failure leaves it NULL; a dead window or missing bounds
  // gives paramErr, and an allocation failure gives memFullErr.
  if (window == nullptr || window->dead || bounds == nullptr) return paramErr;
  try {
    *outControl = NewControl(window, kind, bounds);
    return noErr;
  } catch (...) {
    return memFullErr;
  }
}

OSStatus CreateUserPaneControl(WindowRef window, const Rect *boundsRect, UInt32, ControlRef *outControl) {
  return Create(window, boundsRect, ControlKind::UserPane, outControl);
}

OSStatus CreateTabsControl(WindowRef window, const Rect *boundsRect, UInt16, UInt16, UInt16 numTabs,
                           const ControlTabEntry *tabArray, ControlRef *outControl) {
  OSStatus status = Create(window, boundsRect, ControlKind::Tabs, outControl);
  if (status != noErr) return status;
  ControlRef tabs = *outControl;
  tabs->tabTitles.resize(numTabs);
  // Without tabArray the numTabs titles stay empty. The tab count sets the maximum: e.g. 3 tabs
  // give range 1..3 with tab 1 selected, and zero tabs still leave the value at 1.
  for (UInt16 i = 0; tabArray != nullptr && i < numTabs; ++i) tabs->tabTitles[i] = FromCFString(tabArray[i].name);
  tabs->maximum = numTabs;
  ClampValue(tabs);
  return noErr;
}

OSStatus CreatePushButtonControl(WindowRef window, const Rect *boundsRect, CFStringRef title, ControlRef *outControl) {
  OSStatus status = Create(window, boundsRect, ControlKind::PushButton, outControl);
  if (status == noErr) (*outControl)->title = FromCFString(title);
  return status;
}

OSStatus CreateCheckBoxControl(WindowRef window, const Rect *boundsRect, CFStringRef title, SInt32 initialValue,
                               Boolean, ControlRef *outControl) {
  OSStatus status = Create(window, boundsRect, ControlKind::CheckBox, outControl);
  if (status == noErr) {
    (*outControl)->title = FromCFString(title);
    (*outControl)->value = initialValue;
    // The initial value is clamped to 0..1; e.g. 2 becomes 1.
    ClampValue(*outControl);
  }
  return status;
}

OSStatus CreatePopupButtonControl(WindowRef window, const Rect *boundsRect, CFStringRef title, SInt16, Boolean,
                                  SInt16, SInt16, UInt8, ControlRef *outControl) {
  OSStatus status = Create(window, boundsRect, ControlKind::PopupButton, outControl);
  if (status == noErr) (*outControl)->title = FromCFString(title);
  return status;
}

OSStatus CreateStaticTextControl(WindowRef window, const Rect *boundsRect, CFStringRef text, const void *,
                                 ControlRef *outControl) {
  OSStatus status = Create(window, boundsRect, ControlKind::StaticText, outControl);
  // Going through ChangeText puts the caret at the end of the initial text.
  if (status == noErr) ChangeText(*outControl, FromCFString(text));
  return status;
}

OSStatus CreateEditTextControl(WindowRef window, const Rect *boundsRect, CFStringRef text, Boolean, Boolean,
                               const void *, ControlRef *outControl) {
  OSStatus status = Create(window, boundsRect, ControlKind::EditText, outControl);
  if (status == noErr) ChangeText(*outControl, FromCFString(text));
  return status;
}

OSStatus CreateGroupBoxControl(WindowRef window, const Rect *boundsRect, CFStringRef title, Boolean,
                               ControlRef *outControl) {
  OSStatus status = Create(window, boundsRect, ControlKind::GroupBox, outControl);
  if (status == noErr) (*outControl)->title = FromCFString(title);
  return status;
}

void DisposeControl(ControlRef theControl) {
  /* The root goes only with its window. */
  if (theControl == nullptr || theControl->kind == ControlKind::Root) return;
  DisposeControlTree(theControl);
}

OSStatus EmbedControl(ControlRef inControl, ControlRef inContainer) {
  if (inControl == nullptr || inContainer == nullptr || inControl->dead || inContainer->dead) return paramErr;
  if (inControl->kind == ControlKind::Root) return errCantEmbedRoot;
  // True when the container is the control itself or lies inside it; embedding there would make a
  // cycle.
  if (Contains(inControl, inContainer)) return errCantEmbedIntoSelf;
  if (!IsEmbedder(inContainer->kind)) return errControlIsNotEmbedder;
  if (inControl->parent != nullptr) {
    auto &siblings = inControl->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), inControl), siblings.end());
  }
  // On a move between windows, the old window drops its focus and default button inside the
  // subtree, and every node takes the new window. Bounds are left as they are, since they are
  // window-local.
  if (inControl->window != inContainer->window) {
    ForgetWindowReferences(inControl->window, TreeInOrder(inControl));
    SetWindowOfTree(inControl, inContainer->window);
  }
  inControl->parent = inContainer;
  // Appended last, so it lies above its new siblings for hit testing; nothing is redrawn.
  inContainer->children.push_back(inControl);
  return noErr;
}

OSStatus GetSuperControl(ControlRef inControl, ControlRef *outParent) {
  if (inControl == nullptr || outParent == nullptr) return paramErr;
  *outParent = inControl->parent;
  return inControl->parent ? OSStatus(noErr) : OSStatus(errUnknownControl);
}

OSStatus CountSubControls(ControlRef inControl, UInt16 *outNumChildren) {
  if (inControl == nullptr || outNumChildren == nullptr) return paramErr;
  *outNumChildren = static_cast<UInt16>(inControl->children.size());
  return IsEmbedder(inControl->kind) ? OSStatus(noErr) : OSStatus(errControlIsNotEmbedder);
}

OSStatus GetIndexedSubControl(ControlRef inControl, UInt16 inIndex, ControlRef *outSubControl) {
  if (inControl == nullptr || outSubControl == nullptr) return paramErr;
  *outSubControl = nullptr;
  // Indexes count from 1 in embedding order.
  if (inIndex < 1 || inIndex > inControl->children.size()) return errUnknownControl;
  *outSubControl = inControl->children[inIndex - 1];
  return noErr;
}

OSStatus GetControlByID(WindowRef inWindow, const ControlID *inID, ControlRef *outControl) {
  if (inWindow == nullptr || inID == nullptr || outControl == nullptr) return paramErr;
  *outControl = nullptr;
  // When IDs repeat, the first match in pre-order wins; both signature and id must match.
  for (ControlRef control : TreeInOrder(inWindow->root)) {
    if (control->id.signature == inID->signature && control->id.id == inID->id) {
      *outControl = control;
      return noErr;
    }
  }
  return errUnknownControl;
}

OSStatus SetControlID(ControlRef inControl, const ControlID *inID) {
  if (inControl == nullptr || inID == nullptr) return paramErr;
  inControl->id = *inID;
  return noErr;
}

OSStatus GetControlID(ControlRef inControl, ControlID *outID) {
  if (inControl == nullptr || outID == nullptr) return paramErr;
  *outID = inControl->id;
  return noErr;
}

WindowRef GetControlOwner(ControlRef inControl) {
  return inControl ? inControl->window : nullptr;
}

Rect *GetControlBounds(ControlRef control, Rect *bounds) {
  if (control != nullptr && bounds != nullptr) *bounds = control->bounds;
  return bounds;
}

void SetControlBounds(ControlRef control, const Rect *bounds) {
  if (control == nullptr || bounds == nullptr) return;
  // Only the stored bounds change: embedded controls do not move and nothing is redrawn.
  control->bounds = *bounds;
}

void MoveControl(ControlRef theControl, SInt16 h, SInt16 v) {
  if (theControl == nullptr) return;
  // The whole subtree shifts by the same offset, so embedded controls keep their place relative to
  // the control; e.g. a pane at left 10 moved to h 30 shifts every node right by 20.
  short dh = static_cast<short>(h - theControl->bounds.left);
  short dv = static_cast<short>(v - theControl->bounds.top);
  for (ControlRef node : TreeInOrder(theControl)) OffsetRect(&node->bounds, dh, dv);
}

void SizeControl(ControlRef theControl, SInt16 w, SInt16 h) {
  if (theControl == nullptr) return;
  // Only this control's own right and bottom change; embedded controls stay put and nothing is
  // redrawn.
  theControl->bounds.right = static_cast<short>(theControl->bounds.left + w);
  theControl->bounds.bottom = static_cast<short>(theControl->bounds.top + h);
}

static SInt16 To16(SInt32 value) {
  // Saturates for the 16-bit accessors; e.g. a value of 70000 reads as 32767.
  return static_cast<SInt16>(std::max<SInt32>(-32768, std::min<SInt32>(32767, value)));
}

SInt32 GetControl32BitValue(ControlRef theControl) {
  return theControl ? theControl->value : 0;
}

void SetControl32BitValue(ControlRef theControl, SInt32 newValue) {
  if (theControl != nullptr) ChangeValue(theControl, newValue);
}

SInt32 GetControl32BitMinimum(ControlRef theControl) {
  return theControl ? theControl->minimum : 0;
}

void SetControl32BitMinimum(ControlRef theControl, SInt32 newMinimum) {
  if (theControl == nullptr) return;
  theControl->minimum = newMinimum;
  // Re-clamps the current value against the new range, and draws only when that moved it.
  ChangeValue(theControl, theControl->value);
}

SInt32 GetControl32BitMaximum(ControlRef theControl) {
  return theControl ? theControl->maximum : 0;
}

void SetControl32BitMaximum(ControlRef theControl, SInt32 newMaximum) {
  if (theControl == nullptr) return;
  theControl->maximum = newMaximum;
  // As with the minimum: the value is re-clamped and drawn only when it moved.
  ChangeValue(theControl, theControl->value);
}

SInt16 GetControlValue(ControlRef theControl) {
  return To16(GetControl32BitValue(theControl));
}

void SetControlValue(ControlRef theControl, SInt16 newValue) {
  SetControl32BitValue(theControl, newValue);
}

SInt16 GetControlMinimum(ControlRef theControl) {
  return To16(GetControl32BitMinimum(theControl));
}

void SetControlMinimum(ControlRef theControl, SInt16 newMinimum) {
  SetControl32BitMinimum(theControl, newMinimum);
}

SInt16 GetControlMaximum(ControlRef theControl) {
  return To16(GetControl32BitMaximum(theControl));
}

void SetControlMaximum(ControlRef theControl, SInt16 newMaximum) {
  SetControl32BitMaximum(theControl, newMaximum);
}

static void ChangeTitle(ControlRef control, const std::string &title) {
  // An equal title is neither stored again nor drawn.
  if (control->title == title) return;
  control->title = title;
  DrawIfShown(control, false);
}

void SetControlTitle(ControlRef theControl, ConstStr255Param title) {
  if (theControl != nullptr) ChangeTitle(theControl, FromPascal(title));
}

void GetControlTitle(ControlRef theControl, Str255 title) {
  if (title == nullptr) return;
  // Without a control the result is the empty string.
  title[0] = 0;
  if (theControl != nullptr) ToPascal(theControl->title, title);
}

OSStatus SetControlTitleWithCFString(ControlRef inControl, CFStringRef inString) {
  if (inControl == nullptr || inString == nullptr) return paramErr;
  ChangeTitle(inControl, FromCFString(inString));
  return noErr;
}

OSStatus CopyControlTitleAsCFString(ControlRef inControl, CFStringRef *outString) {
  if (inControl == nullptr || outString == nullptr) return paramErr;
  *outString = ToCFString(inControl->title);
  // Making the CFString can fail, which is reported as memFullErr.
  return *outString ? noErr : memFullErr;
}

OSStatus SetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size inSize,
                        const void *inData) {
  // Dead controls and negative sizes are refused; a tag that the control's kind does not know
  // falls through to errDataNotSupported.
  if (inControl == nullptr || inControl->dead || inSize < 0) return paramErr;
  ControlKind kind = inControl->kind;
  switch (inTagName) {
    case kControlEditTextTextTag: {
      if (!HasText(inControl)) break;
      // The data is inSize raw Mac Roman bytes; a size of 0 empties the text.
      if (inSize > 0 && inData == nullptr) return paramErr;
      ChangeText(inControl, std::string(static_cast<const char *>(inData), static_cast<size_t>(inSize)));
      return noErr;
    }
    case kControlEditTextCFStringTag: {
      if (!HasText(inControl)) break;
      CFStringRef text = nullptr;
      // The data is the CFStringRef itself, so it must have a pointer's size.
      OSStatus status = CopyIn(text, inSize, inData);
      if (status == noErr) ChangeText(inControl, FromCFString(text));
      return status;
    }
    case kControlEditTextKeyFilterTag:
      if (kind != ControlKind::EditText) break;
      return CopyIn(inControl->keyFilter, inSize, inData);
    case kControlEditTextValidationProcTag:
      if (kind != ControlKind::EditText) break;
      return CopyIn(inControl->validator, inSize, inData);
    case kControlEditTextSelectionTag: {
      if (kind != ControlKind::EditText) break;
      ControlEditTextSelectionRec selection;
      OSStatus status = CopyIn(selection, inSize, inData);
      if (status != noErr) return status;
      // The selection is clamped into the text: start to 0..length, end to start..length; e.g. on
      // a 5-byte text, {3, 99} becomes {3, 5} and {4, 2} becomes {4, 4}. Nothing is redrawn.
      SInt16 length = static_cast<SInt16>(std::min<size_t>(inControl->text.size(), 32767));
      SInt16 start = std::max<SInt16>(0, std::min(selection.selStart, length));
      SInt16 end = std::max<SInt16>(start, std::min(selection.selEnd, length));
      inControl->selStart = start;
      inControl->selEnd = end;
      return noErr;
    }
    case kControlTabInfoTag: {
      if (kind != ControlKind::Tabs) break;
      // The record must hold its header and at least the name's length byte, then as many name
      // bytes as that byte says.
      const size_t header = offsetof(ControlTabInfoRec, name);
      if (inData == nullptr || inSize < static_cast<Size>(header + 1)) return errDataSizeMismatch;
      const auto *info = static_cast<const ControlTabInfoRec *>(inData);
      if (info->version != kControlTabInfoVersionZero) return errDataNotSupported;
      if (static_cast<size_t>(inSize) < header + 1 + info->name[0]) return errDataSizeMismatch;
      // A part beyond the stored titles is still accepted up to the maximum, and the titles list
      // grows to reach it; e.g. maximum 3 with 2 titles accepts part 3.
      SInt32 tabs = std::max<SInt32>(static_cast<SInt32>(inControl->tabTitles.size()), inControl->maximum);
      if (inPart < 1 || inPart > tabs) return errInvalidPartCode;
      if (inControl->tabTitles.size() < static_cast<size_t>(inPart)) inControl->tabTitles.resize(inPart);
      std::string title = FromPascal(info->name);
      if (inControl->tabTitles[inPart - 1] != title) {
        inControl->tabTitles[inPart - 1] = title;
        DrawIfShown(inControl, false);
      }
      return noErr;
    }
    case kControlPushButtonDefaultTag: {
      if (kind != ControlKind::PushButton) break;
      Boolean isDefault = false;
      OSStatus status = CopyIn(isDefault, inSize, inData);
      if (status != noErr) return status;
      // Clearing the flag removes the default only when this button is the window's default;
      // clearing it on any other button changes nothing.
      if (isDefault) SetWindowDefaultButton(inControl->window, inControl);
      else if (inControl->window && inControl->window->defaultButton == inControl)
        SetWindowDefaultButton(inControl->window, nullptr);
      return noErr;
    }
    case kControlPopupButtonMenuRefTag: {
      if (kind != ControlKind::PopupButton) break;
      MenuRef menu = nullptr;
      OSStatus status = CopyIn(menu, inSize, inData);
      if (status != noErr) return status;
      // The popup takes its own reference here, because SetControlPopupMenuHandle takes over one
      // reference; the caller keeps the reference it already held.
      if (menu != nullptr) RetainMenu(menu);
      SetControlPopupMenuHandle(inControl, menu);
      return noErr;
    }
    default:
      break;
  }
  return errDataNotSupported;
}

OSStatus GetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size inBufferSize,
                        void *inBuffer, Size *outActualSize) {
  if (inControl == nullptr || inControl->dead || inBufferSize < 0) return paramErr;
  ControlKind kind = inControl->kind;
  switch (inTagName) {
    case kControlEditTextTextTag: {
      if (!HasText(inControl)) break;
      const std::string &text = inControl->text;
      // Reports the full length but copies at most inBufferSize bytes, with no terminator; e.g. a
      // 10-byte text in a 4-byte buffer copies 4 bytes and reports 10.
      if (outActualSize) *outActualSize = static_cast<Size>(text.size());
      if (inBuffer != nullptr) std::memcpy(inBuffer, text.data(), std::min<size_t>(text.size(), inBufferSize));
      return noErr;
    }
    case kControlEditTextCFStringTag: {
      if (!HasText(inControl)) break;
      if (outActualSize) *outActualSize = sizeof(CFStringRef);
      if (inBuffer == nullptr) return noErr;
      if (inBufferSize < static_cast<Size>(sizeof(CFStringRef))) return errDataSizeMismatch;
      // A new CFString is made from the text on each call.
      CFStringRef text = ToCFString(inControl->text);
      if (text == nullptr) return memFullErr;
      std::memcpy(inBuffer, &text, sizeof text);
      return noErr;
    }
    case kControlEditTextKeyFilterTag:
      if (kind != ControlKind::EditText) break;
      return CopyOut(inControl->keyFilter, inBufferSize, inBuffer, outActualSize);
    case kControlEditTextValidationProcTag:
      if (kind != ControlKind::EditText) break;
      return CopyOut(inControl->validator, inBufferSize, inBuffer, outActualSize);
    case kControlEditTextSelectionTag:
      if (kind != ControlKind::EditText) break;
      return CopyOut(ControlEditTextSelectionRec{inControl->selStart, inControl->selEnd}, inBufferSize, inBuffer,
                     outActualSize);
    case kControlTabInfoTag: {
      if (kind != ControlKind::Tabs) break;
      // Unlike the setter, only parts that already have a stored title are accepted.
      if (inPart < 1 || static_cast<size_t>(inPart) > inControl->tabTitles.size()) return errInvalidPartCode;
      ControlTabInfoRec info{};
      info.version = kControlTabInfoVersionZero;
      ToPascal(inControl->tabTitles[inPart - 1], info.name);
      return CopyOut(info, inBufferSize, inBuffer, outActualSize);
    }
    case kControlPushButtonDefaultTag: {
      if (kind != ControlKind::PushButton) break;
      // The default state is read from the window, not stored on the button.
      Boolean isDefault = inControl->window != nullptr && inControl->window->defaultButton == inControl;
      return CopyOut(isDefault, inBufferSize, inBuffer, outActualSize);
    }
    case kControlPopupButtonMenuRefTag:
      if (kind != ControlKind::PopupButton) break;
      return CopyOut(inControl->menu, inBufferSize, inBuffer, outActualSize);
    default:
      break;
  }
  return errDataNotSupported;
}

OSStatus GetControlDataSize(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size *outMaxSize) {
  // A size query: with no buffer, GetControlData only writes the size, which for the raw text tag
  // is its byte length.
  return GetControlData(inControl, inPart, inTagName, 0, nullptr, outMaxSize);
}

void ShowControl(ControlRef inControl) {
  if (inControl != nullptr && !inControl->dead) SetVisibility(inControl, true, true);
}

void HideControl(ControlRef inControl) {
  if (inControl != nullptr && !inControl->dead) SetVisibility(inControl, false, true);
}

OSStatus SetControlVisibility(ControlRef inControl, Boolean inIsVisible, Boolean inDoDraw) {
  if (inControl == nullptr || inControl->dead) return paramErr;
  SetVisibility(inControl, inIsVisible, inDoDraw);
  return noErr;
}

Boolean IsControlVisible(ControlRef inControl) {
  // Reports the effective state, false inside a hidden embedder, whereas IsControlEnabled and
  // IsControlActive read only the control's own flag.
  return EffectivelyVisible(inControl);
}

// The member pointer lets enabling and activating share one path; a change redraws the whole
// subtree, since the controls it embeds grey with it.
static OSStatus ChangeFlag(ControlRef control, bool OpaqueControlRef::*flag, bool value) {
  if (control == nullptr || control->dead) return paramErr;
  if (control->*flag == value) return noErr;
  control->*flag = value;
  DrawIfShown(control, true);
  return noErr;
}

OSStatus EnableControl(ControlRef inControl) {
  return ChangeFlag(inControl, &OpaqueControlRef::enabled, true);
}

OSStatus DisableControl(ControlRef inControl) {
  return ChangeFlag(inControl, &OpaqueControlRef::enabled, false);
}

Boolean IsControlEnabled(ControlRef inControl) {
  return inControl != nullptr && inControl->enabled;
}

OSStatus ActivateControl(ControlRef inControl) {
  return ChangeFlag(inControl, &OpaqueControlRef::active, true);
}

OSStatus DeactivateControl(ControlRef inControl) {
  return ChangeFlag(inControl, &OpaqueControlRef::active, false);
}

Boolean IsControlActive(ControlRef inControl) {
  return inControl != nullptr && inControl->active;
}

void HiliteControl(ControlRef theControl, ControlPartCode hiliteState) {
  if (theControl == nullptr || theControl->dead) return;
  UInt16 hilite = static_cast<UInt16>(hiliteState);
  // Only a change redraws, and only this control.
  if (theControl->hilite == hilite) return;
  theControl->hilite = hilite;
  DrawIfShown(theControl, false);
}

UInt16 GetControlHilite(ControlRef inControl) {
  return inControl ? inControl->hilite : 0;
}

void Draw1Control(ControlRef theControl) {
  DrawIfShown(theControl, true);
}

void DrawControls(WindowRef theWindow) {
  // Draws the whole tree, starting from the root.
  if (theWindow != nullptr) DrawIfShown(theWindow->root, true);
}

void SetControlReference(ControlRef theControl, SInt32 data) {
  if (theControl != nullptr) theControl->refCon = data;
}

SInt32 GetControlReference(ControlRef theControl) {
  return theControl ? theControl->refCon : 0;
}

MenuRef GetControlPopupMenuHandle(ControlRef control) {
  return control != nullptr && control->kind == ControlKind::PopupButton ? control->menu : nullptr;
}

void SetControlPopupMenuHandle(ControlRef control, MenuRef popupMenu) {
  if (control == nullptr || control->kind != ControlKind::PopupButton) return;
  if (control->menu == popupMenu) {
    /* The caller handed over a reference to the menu the popup already has. */
    if (popupMenu != nullptr) ReleaseMenu(popupMenu);
    return;
  }
  // The replaced menu is released; the reference to the new menu is taken over, not retained
  // again.
  if (control->menu != nullptr) ReleaseMenu(control->menu);
  control->menu = popupMenu;
  if (popupMenu != nullptr) {
    // The menu's item count becomes the maximum and the value is clamped to it; e.g. value 5 with
    // a 3-item menu becomes 3, and an empty menu clamps the value up to the minimum of 1.
    control->maximum = static_cast<SInt32>(popupMenu->items.size());
    ClampValue(control);
  }
}

ControlRef FindControlUnderMouse(Point inWhere, WindowRef inWindow, ControlPartCode *outPart) {
  if (outPart) *outPart = kControlNoPart;
  if (inWindow == nullptr || inWindow->root == nullptr) return nullptr;
  ControlRef found = nullptr;
  ControlRef level = inWindow->root;
  // Descends from the root: at each level the last-embedded visible child containing the point is
  // taken, then its children are searched; the deepest hit wins. Only each node's own visible flag
  // is tested; enabled state is ignored, and any hit reports part 1.
  while (level != nullptr) {
    ControlRef deeper = nullptr;
    /* Controls embedded later lie on top. */
    for (auto it = level->children.rbegin(); it != level->children.rend(); ++it) {
      if ((*it)->visible && PtInRect(inWhere, &(*it)->bounds)) {
        deeper = *it;
        break;
      }
    }
    if (deeper != nullptr) found = deeper;
    level = deeper;
  }
  if (found != nullptr && outPart) *outPart = 1;
  return found;
}

ControlPartCode FindControl(Point testPoint, WindowRef theWindow, ControlRef *theControl) {
  ControlPartCode part = kControlNoPart;
  // The part (1 or kControlNoPart) is returned, and the control comes back through theControl when
  // it is given.
  ControlRef found = FindControlUnderMouse(testPoint, theWindow, &part);
  if (theControl) *theControl = found;
  return part;
}

} // extern "C"
