/*
 * Interaction.cpp - keyboard focus and the standard handlers: the click
 * chain and tracking, focus parts, drawing, and typing into edit fields.
 */
#include "Toolkit.h"

#include <algorithm>

using namespace OxaToolkitInternal;
using OxaToolkit::ControlKind;

namespace {

// Character codes as read from kEventParamKeyMacCharCodes, not key codes: the arrow keys arrive as
// 28 to 31 and forward delete as 127, and both key paths compare the single char byte against
// these.
constexpr char kTabChar = 9, kReturnChar = 13, kEnterChar = 3, kEscapeChar = 27, kBackspaceChar = 8,
               kForwardDeleteChar = 127, kLeftChar = 28, kRightChar = 29, kUpChar = 30, kDownChar = 31;

// Callers treat a null result as "no control"; null is the value the local holds before the read.
ControlRef DirectObject(EventRef event) {
  ControlRef control = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
  return control;
}

// The fallback is the starting value, so it is what comes back when the event carries no part for
// the read to store.
ControlPartCode PartOf(EventRef event, ControlPartCode fallback) {
  ControlPartCode part = fallback;
  GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
  return part;
}

// Starts at 0, so an event without modifiers reads as no keys held.
UInt32 ModifiersOf(EventRef event) {
  UInt32 modifiers = 0;
  GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
  return modifiers;
}

/* Edit fields and lists take the focus from the Tab key and from clicks. */
std::vector<ControlRef> TabOrder(WindowRef window) {
  // The order is the TreeInOrder walk from the root, keeping only focus-taking controls that pass
  // both Effectively checks, so a hidden or disabled field drops out of Tab navigation.
  std::vector<ControlRef> order;
  for (ControlRef control : TreeInOrder(window->root))
    if (TakesFocus(control) && EffectivelyVisible(control) && EffectivelyEnabled(control)) order.push_back(control);
  return order;
}

// Rebuilds the order on each call so it reflects current visibility, then steps with wrap-around.
// With 3 controls and focus at index 0, backwards gives (0+3-1)%3 = 2 and forward from 2 gives 0.
// Adding order.size() before subtracting keeps the unsigned index from underflowing.
OSStatus MoveFocus(WindowRef window, bool backwards) {
  std::vector<ControlRef> order = TabOrder(window);
  // With nothing focusable the current focus is left alone and this is not an error.
  if (order.empty()) return noErr;
  auto current = std::find(order.begin(), order.end(), window->focus);
  size_t next;
  if (current == order.end()) {
    // When no current focus is in the list, forward starts at the first control and backwards at
    // the last.
    next = backwards ? order.size() - 1 : 0;
  } else {
    size_t index = static_cast<size_t>(current - order.begin());
    next = backwards ? (index + order.size() - 1) % order.size() : (index + 1) % order.size();
  }
  return SetKeyboardFocus(window, order[next], backwards ? kControlFocusPrevPart : kControlFocusNextPart);
}

/* The window's own keys: Tab moves the focus, Return and Enter press the
   default button when no modifier key is held (with one, they are keys
   like any other, which a single-line field does not take). */
OSStatus WindowKeyDown(WindowRef window, EventRef event) {
  char character = 0;
  GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &character);
  UInt32 modifiers = ModifiersOf(event);
  // Shift+Tab moves backwards.
  if (character == kTabChar) return MoveFocus(window, (modifiers & shiftKey) != 0);
  const UInt32 held = cmdKey | shiftKey | optionKey | controlKey;
  // The default button must also pass Usable before it is pressed through the same Click path as a
  // mouse press.
  if ((character == kReturnChar || character == kEnterChar) && (modifiers & held) == 0 &&
      window->defaultButton != nullptr && Usable(window->defaultButton))
    return OxaToolkit::Click(window->defaultButton, modifiers);
  // Every other key is reported as handled, so it stops at the window.
  return noErr;
}

// A plain click replaces the selection with the clicked item. Cmd or Shift starts from the current
// selection instead, and Cmd on an item already selected removes it. Example: with {2,5} selected,
// Cmd-click 5 gives {2}, Shift-click 7 gives {2,5,7}, and a plain click on 7 gives {7}. A plain
// click on no item clears the selection.
void SendClickToBrowser(ControlRef list, EventRef event) {
  DataBrowserItemID item = 0;
  UInt32 clicks = 1;
  GetEventParameter(event, kOxaParamChosenItem, typeUInt32, nullptr, sizeof item, nullptr, &item);
  GetEventParameter(event, kEventParamClickCount, typeUInt32, nullptr, sizeof clicks, nullptr, &clicks);
  UInt32 modifiers = ModifiersOf(event);
  std::set<DataBrowserItemID> selection;
  if (modifiers & (cmdKey | shiftKey)) selection = list->browser->selected;
  if ((modifiers & cmdKey) && selection.count(item) > 0) selection.erase(item);
  else if (item != kDataBrowserNoItem) selection.insert(item);
  BrowserAssignSelection(list, selection);
  // The dead check comes after the selection change, so a list disposed during that step gets no
  // double-click notification.
  if (!list->dead && clicks >= 2 && item != kDataBrowserNoItem)
    BrowserNotify(list, item, kDataBrowserItemDoubleClicked);
}

} // namespace

namespace OxaToolkitInternal {

// Clamps both selection ends to the text and orders them. For "abc" with a selection of 5..1,
// start = min(5,3) = 3 and end = max(3, min(1,3)) = 3, so the insert goes at the end. The edit
// works on a copy, so ChangeText receives the whole new text at once.
void ReplaceEditSelection(ControlRef edit, const std::string &insert) {
  std::string text = edit->text;
  size_t start = std::min<size_t>(edit->selStart, text.size());
  size_t end = std::max(start, std::min<size_t>(edit->selEnd, text.size()));
  text.replace(start, end - start, insert);
  // The caret is capped at 32767 so it fits the SInt16 selection fields.
  size_t caret = std::min<size_t>(start + insert.size(), 32767);
  ChangeText(edit, text);
  // The selection is set after ChangeText and before the validator, so the validator sees the
  // caret after the insert.
  edit->selStart = edit->selEnd = static_cast<SInt16>(caret);
  /* The validator sees every change of the text. */
  if (!edit->dead && edit->validator != nullptr) edit->validator(edit);
}

bool TakesFocus(ControlRef control) {
  return control->kind == ControlKind::EditText || control->kind == ControlKind::DataBrowser;
}

// A dead control swallows every event with noErr, so nothing reaches a disposed control's window
// or parent.
OSStatus StandardControlHandler(ControlRef control, EventRef event) {
  if (control->dead) return noErr;
  if (event->eventClass == kEventClassControl) {
    switch (event->eventKind) {
      case kEventControlClick:
        /* Up the embedding chain, then the window, which tracks the click. */
        if (control->parent != nullptr) return Dispatch(&control->parent->target, event);
        return Dispatch(&control->window->target, event);
      case kEventControlDraw:
        // Drawing only counts calls; nothing is painted.
        ++control->drawCount;
        return noErr;
      // The control takes the focus only when the window has none, which is why SetKeyboardFocus
      // clears the old focus before sending this. A NoPart request changes nothing here. Edit
      // fields record kControlEditTextPart and browsers record part 1.
      case kEventControlSetFocusPart: {
        ControlPartCode part = PartOf(event, kControlFocusNoPart);
        WindowRef window = control->window;
        if (part != kControlFocusNoPart && window != nullptr && window->focus == nullptr &&
            EffectivelyVisible(control) && EffectivelyEnabled(control)) {
          window->focus = control;
          window->focusPart = control->kind == ControlKind::EditText ? ControlPartCode(kControlEditTextPart) : 1;
          DrawIfShown(control, false);
        }
        return noErr;
      }
      case kEventControlGetFocusPart: {
        // Reports a part only while this control holds the window's focus, otherwise
        // kControlFocusNoPart.
        ControlPartCode part = control->window && control->window->focus == control ? control->window->focusPart
                                                                                     : ControlPartCode(kControlFocusNoPart);
        SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        return noErr;
      }
      case kEventControlHit:
        // The hit is consumed here with no action.
        return noErr;
      default:
        return eventNotHandledErr;
    }
  }
  // Keys go to EditKeyDown for edit fields. For any other kind they go straight to the window,
  // skipping the parent chain that clicks climb.
  if (event->eventClass == kEventClassKeyboard && event->eventKind == kEventRawKeyDown) {
    if (control->kind == ControlKind::EditText) return EditKeyDown(control, event);
    return Dispatch(&control->window->target, event);
  }
  return eventNotHandledErr;
}

OSStatus StandardWindowHandler(WindowRef window, EventRef event) {
  if (window->dead) return noErr;
  if (event->eventClass == kEventClassControl && event->eventKind == kEventControlClick) return TrackClick(event);
  if (event->eventClass == kEventClassKeyboard && event->eventKind == kEventRawKeyDown)
    return WindowKeyDown(window, event);
  return eventNotHandledErr;
}

// A usable control that takes focus is focused first. Then a per-kind step changes its value, and
// finally a kEventControlHit is sent carrying the click's modifiers and location. Liveness is
// rechecked after focusing and after the value change, because both send events whose handlers can
// leave the control dead.
OSStatus TrackClick(EventRef click) {
  ControlRef control = DirectObject(click);
  if (control == nullptr || !Usable(control)) return noErr;
  DispatchScope scope;
  WindowRef window = control->window;
  if (TakesFocus(control) && window->focus != control) {
    SetKeyboardFocus(window, control, kControlFocusNextPart);
    if (control->dead || !Usable(control)) return noErr;
  }
  ControlPartCode part = PartOf(click, kControlNoPart);
  SInt32 chosen = 0;
  GetEventParameter(click, kOxaParamChosenItem, typeSInt32, nullptr, sizeof chosen, nullptr, &chosen);
  switch (control->kind) {
    case ControlKind::Tabs:
      // The part is the 1-based tab number; with maximum 3, a part of 4 or 0 is ignored.
      if (part < 1 || part > control->maximum) return noErr;
      ChangeValue(control, part);
      break;
    case ControlKind::PopupButton:
      // chosen is a 1-based menu item index; out of range, no menu, or a disabled item all count
      // as no choice.
      if (chosen < 1 || control->menu == nullptr || chosen > static_cast<SInt32>(control->menu->items.size()) ||
          !control->menu->items[chosen - 1].enabled)
        return noErr; /* the menu closed without a choice */
      ChangeValue(control, chosen);
      part = kControlMenuPart;
      break;
    case ControlKind::CheckBox:
      // Toggles, and any nonzero value becomes 0.
      ChangeValue(control, control->value == 0 ? 1 : 0);
      part = kControlCheckBoxPart;
      break;
    case ControlKind::PushButton:
      part = kControlButtonPart;
      break;
    case ControlKind::EditText:
      part = kControlEditTextPart;
      break;
    case ControlKind::DataBrowser:
      SendClickToBrowser(control, click);
      part = 1;
      break;
    default:
      return noErr; /* panes, texts and boxes have no part to hit */
  }
  if (control->dead) return noErr;
  // The hit event is released after dispatch; failing to create it is the only error this function
  // returns.
  EventRef hit = NewControlEvent(kEventControlHit, control, part, true);
  if (hit == nullptr) return memFullErr;
  UInt32 modifiers = ModifiersOf(click);
  SetEventParameter(hit, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
  Point where{0, 0};
  // The location is copied only when the click carries one.
  if (GetEventParameter(click, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where) == noErr)
    SetEventParameter(hit, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
  Dispatch(&control->target, hit);
  ReleaseEvent(hit);
  return noErr;
}

// The key filter, when set, can rewrite the key, character and modifiers or block the key
// entirely. Editing then acts on the filtered character, not the raw one.
OSStatus EditKeyDown(ControlRef edit, EventRef event) {
  WindowRef window = edit->window;
  char character = 0;
  UInt32 keyCode = 0;
  GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &character);
  GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode);
  // A field that does not hold the focus lets the window handle the key.
  if (window == nullptr || window->focus != edit) return Dispatch(&window->target, event);
  /* A field disabled or hidden while it holds the focus takes no typing. */
  if (!Usable(edit)) return noErr;
  /* Tab navigates before any filter sees it, as the window handles it. */
  if (character == kTabChar) return Dispatch(&window->target, event);
  SInt16 filterKey = static_cast<SInt16>(keyCode);
  // Cast through unsigned char so characters above 127 reach the filter as 128 to 255, not as
  // negatives.
  SInt16 filterChar = static_cast<unsigned char>(character);
  EventModifiers modifiers = static_cast<EventModifiers>(ModifiersOf(event));
  if (edit->keyFilter != nullptr &&
      edit->keyFilter(edit, &filterKey, &filterChar, &modifiers) == kControlKeyFilterBlockKey)
    return noErr;
  // Rechecked because the filter can leave the field dead.
  if (edit->dead) return noErr;
  unsigned char c = static_cast<unsigned char>(filterChar);
  const std::string &text = edit->text;
  // The length is clamped to SInt16 to compare against the selection fields.
  SInt16 length = static_cast<SInt16>(std::min<size_t>(text.size(), 32767));
  switch (c) {
    case kReturnChar:
    case kEnterChar:
    case kEscapeChar:
      /* Single-line fields do not take these; the window may. */
      return Dispatch(&window->target, event);
    case kBackspaceChar:
    case kForwardDeleteChar: {
      // A collapsed selection is first widened by one character (left for backspace, right for
      // forward delete) and then deleted; at the matching edge nothing happens. For "abc" with the
      // caret at 1, backspace selects 0..1 and leaves "bc" with the caret at 0.
      if (edit->selStart == edit->selEnd) {
        if (c == kBackspaceChar && edit->selStart > 0) --edit->selStart;
        else if (c == kForwardDeleteChar && edit->selEnd < length) ++edit->selEnd;
        else return noErr;
      }
      ReplaceEditSelection(edit, std::string());
      return noErr;
    }
    case kLeftChar:
    case kUpChar:
      // Up jumps to 0. Left moves a caret one place, or collapses a selection to its start: a
      // selection of 2..5 becomes a caret at 2.
      edit->selStart = edit->selEnd = (c == kUpChar) ? 0 : (edit->selStart == edit->selEnd ? std::max<SInt16>(0, edit->selStart - 1) : edit->selStart);
      return noErr;
    case kRightChar:
    case kDownChar:
      // Down jumps to the end. Right moves a caret one place, or collapses a selection to its end.
      edit->selStart = edit->selEnd = (c == kDownChar) ? length : (edit->selStart == edit->selEnd ? std::min<SInt16>(length, edit->selEnd + 1) : edit->selEnd);
      return noErr;
    default:
      break;
  }
  if (c < 32) return noErr; /* other control characters are not text */
  // Any other character of 32 or above replaces the selection.
  ReplaceEditSelection(edit, std::string(1, static_cast<char>(c)));
  return noErr;
}

} // namespace OxaToolkitInternal

extern "C" {

// The out value is cleared before the window check, so it is null on an invalid window.
OSStatus GetKeyboardFocus(WindowRef inWindow, ControlRef *outControl) {
  if (outControl == nullptr) return paramErr;
  *outControl = nullptr;
  if (!IsLiveWindow(inWindow)) return errInvalidWindowRef;
  *outControl = inWindow->focus;
  return noErr;
}

// Validates first, then unfocuses the old control, then sends kEventControlSetFocusPart to the new
// one. The standard handler takes focus only from an empty window, so the order of these two steps
// matters. A new control that does not handle the event still counts as success.
OSStatus SetKeyboardFocus(WindowRef inWindow, ControlRef inControl, ControlFocusPart inPart) {
  if (!IsLiveWindow(inWindow)) return errInvalidWindowRef;
  if (inControl != nullptr && (inControl->dead || inControl->window != inWindow)) return paramErr;
  if (inPart != kControlFocusNoPart && inControl != nullptr &&
      !(EffectivelyVisible(inControl) && EffectivelyEnabled(inControl)))
    return errCouldntSetFocus;
  DispatchScope scope;
  if (ControlRef old = inWindow->focus; old != nullptr) {
    SendControlEvent(old, kEventControlSetFocusPart, kControlFocusNoPart, true);
    // The old control's handler may already have moved the focus, so it is cleared here only if it
    // is unchanged.
    if (inWindow->focus == old) {
      inWindow->focus = nullptr;
      inWindow->focusPart = kControlFocusNoPart;
      DrawIfShown(old, false);
    }
  }
  // A NoPart or null target just clears the focus. The dead check repeats because the old
  // control's unfocus event can leave the target dead.
  if (inPart == kControlFocusNoPart || inControl == nullptr || inControl->dead) return noErr;
  OSStatus status = SendControlEvent(inControl, kEventControlSetFocusPart, inPart, true);
  return status == eventNotHandledErr ? noErr : status;
}

OSStatus ClearKeyboardFocus(WindowRef inWindow) {
  // Clearing is a focus change to no control with no part.
  return SetKeyboardFocus(inWindow, nullptr, kControlFocusNoPart);
}

OSStatus AdvanceKeyboardFocus(WindowRef inWindow) {
  // MoveFocus does not check the window itself, so liveness is checked here.
  if (!IsLiveWindow(inWindow)) return errInvalidWindowRef;
  return MoveFocus(inWindow, false);
}

OSStatus ReverseKeyboardFocus(WindowRef inWindow) {
  if (!IsLiveWindow(inWindow)) return errInvalidWindowRef;
  return MoveFocus(inWindow, true);
}

} // extern "C"
