/*
 * DialogWindow.cpp - building the print dialog's window and its controls.
 */
#include <PrintDialogHost/DialogWindow.h>

#include <CoreFoundation/CFRef.h>
#include <HIToolbox/OxaToolkit.h>

#include <algorithm>
#include <initializer_list>

namespace PrintDialogHost {
namespace {

// Wraps the new CFString in CFRef with adopt, so the CFRef owns the single reference from the
// create call and releases it when it goes away. A temporary such as MakeString(title) used with
// .get() lives until the end of the full expression, so it outlasts the create call it is passed
// to.
CFRef<CFStringRef> MakeString(const std::string &utf8) {
  return CFRef<CFStringRef>::adopt(CFStringCreateWithCString(nullptr, utf8.c_str(), kCFStringEncodingUTF8));
}

/* Makes the controls of one window, stopping at the first failure. */
class Builder {
 public:
  explicit Builder(WindowRef window) : window_(window) {}
  OSStatus status() const { return status_; }

  // Each factory passes Make a lambda that captures by reference. Make calls the lambda before
  // returning, so the captured title, text and window_ are still valid when it runs.
  ControlRef Button(const char *name, const char *title, short left, short top, short right, short bottom) {
    return Make(name, [&](const Rect &r, ControlRef *c) {
      return CreatePushButtonControl(window_, &r, MakeString(title).get(), c);
    }, left, top, right, bottom);
  }
  ControlRef Text(const char *name, const char *text, short left, short top, short right, short bottom) {
    return Make(name, [&](const Rect &r, ControlRef *c) {
      return CreateStaticTextControl(window_, &r, MakeString(text).get(), nullptr, c);
    }, left, top, right, bottom);
  }
  ControlRef Pane(const char *name, short left, short top, short right, short bottom) {
    return Make(name, [&](const Rect &r, ControlRef *c) { return CreateUserPaneControl(window_, &r, 0, c); },
                left, top, right, bottom);
  }
  /* A popup whose menu holds items, the first one chosen. */
  ControlRef Popup(const char *name, std::initializer_list<std::string> items, short left, short top, short right,
                   short bottom) {
    // The popup is created with no menu. Its menu, range and value are set below, and only after
    // Make has succeeded.
    ControlRef popup = Make(name, [&](const Rect &r, ControlRef *c) {
      return CreatePopupButtonControl(window_, &r, nullptr, -12345, false, 0, 0, 0, c);
    }, left, top, right, bottom);
    // Make has already stored the failing status in status_, so returning here keeps the first
    // error.
    if (popup == nullptr) return nullptr;
    MenuRef menu = nullptr;
    // The pre-increment gives each popup of one Builder its own menu ID, starting at 201. The
    // three popups in CreateDialogWindow get 201, 202 and 203.
    status_ = CreateNewMenu(++menuID_, 0, &menu);
    if (status_ != noErr) return nullptr;
    for (const std::string &item : items) {
      // After the first failed append, the loop skips the remaining items, so status_ keeps that
      // first error.
      if (status_ == noErr) status_ = AppendMenuItemTextWithCFString(menu, MakeString(item).get(), 0, 0, nullptr);
    }
    SetControlPopupMenuHandle(popup, menu); /* the popup takes over our reference */
    // The range runs from 1 to the item count, and the value 1 selects the first item. For
    // example, the panes popup with two items gets a maximum of 2.
    SetControl32BitMaximum(popup, static_cast<SInt32>(items.size()));
    SetControl32BitMinimum(popup, 1);
    SetControl32BitValue(popup, 1);
    // The menu is attached and the range set even when an append failed, but the caller then gets
    // nullptr.
    return status_ == noErr ? popup : nullptr;
  }
  void Embed(ControlRef control, ControlRef container) {
    if (status_ == noErr && control != nullptr && container != nullptr) status_ = EmbedControl(control, container);
  }

 private:
  template <typename Create>
  ControlRef Make(const char *name, Create create, short left, short top, short right, short bottom) {
    // Once any step has failed, no further controls are created.
    if (status_ != noErr) return nullptr;
    Rect r;
    SetRect(&r, left, top, right, bottom);
    ControlRef control = nullptr;
    status_ = create(r, &control);
    if (status_ != noErr) return nullptr;
    OxaToolkit::SetControlName(control, name);
    return control;
  }

  WindowRef window_;
  // The status is sticky: after a failure, Make returns nullptr and Embed does nothing. A caller
  // can run its whole build sequence and check status() once at the end.
  OSStatus status_ = noErr;
  MenuID menuID_ = 200;
};

} // namespace

OSStatus CreateDialogWindow(bool systemBefore102, const std::string &printerName, const std::string &paneTitle,
                            UInt32 paneWidth, UInt32 paneHeight, DialogControls &out) {
  // out is reset first, so every failure path leaves the caller with default-constructed controls.
  // It is filled only on success.
  out = DialogControls{};
  // The pane size is clamped before the window is sized. For example, paneWidth 1000 and
  // paneHeight 30 become 800 and 60, which gives width max(520, 880) = 880 and height 260.
  const short paneW = static_cast<short>(std::clamp<UInt32>(paneWidth, 100, 800));
  const short paneH = static_cast<short>(std::clamp<UInt32>(paneHeight, 60, 500));
  const short width = std::max<short>(520, paneW + 80);
  const short height = paneH + 200;

  Rect content;
  // The content rectangle's origin only gives the window a starting place, because
  // RepositionWindow recentres it below.
  SetRect(&content, 100, 80, 100 + width, 80 + height);
  WindowRef window = nullptr;
  OSStatus status = CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute, &content, &window);
  if (status != noErr) return status;
  CFRef<CFStringRef> title = MakeString("Print");
  SetWindowTitleWithCFString(window, title.get());
  RepositionWindow(window, nullptr, kWindowCenterOnMainScreen);

  Builder b(window);
  DialogControls c;
  c.window = window;
  // The button row sits 40 to 20 pixels above the bottom of the content. With height 260, it spans
  // 220 to 240.
  const short rowTop = height - 40, rowBottom = height - 20;
  /* The buttons live in one container; on 10.1 it comes first in the root. */
  auto makeButtons = [&] {
    // The container reaches 4 pixels above and below the row. Buttons are placed in window
    // coordinates and then embedded in it.
    c.buttons = b.Pane("dialog.buttons", 20, rowTop - 4, width - 20, rowBottom + 4);
    c.print = b.Button("dialog.print", "Print", width - 100, rowTop, width - 28, rowBottom);
    b.Embed(c.print, c.buttons);
    c.cancel = b.Button("dialog.cancel", "Cancel", width - 188, rowTop, width - 108, rowBottom);
    b.Embed(c.cancel, c.buttons);
    c.preview = b.Button("dialog.preview", "Preview", 56, rowTop, 136, rowBottom);
    b.Embed(c.preview, c.buttons);
    ControlRef help = b.Button("dialog.help", "?", 28, rowTop, 48, rowBottom);
    b.Embed(help, c.buttons);
    ControlRef separator = b.Text("dialog.buttons.separator", "", 262, rowTop, 262, rowBottom);
    b.Embed(separator, c.buttons);
    c.pdf = b.Button("dialog.pdf", "Save As PDF...", 144, rowTop, 254, rowBottom);
    b.Embed(c.pdf, c.buttons);
  };
  if (systemBefore102) makeButtons();
  c.printerPopup = b.Popup("dialog.printer", {printerName}, 110, 18, 430, 38);
  b.Text("dialog.printer.label", "Printer:", 20, 20, 100, 38);
  b.Text("dialog.presets.label", "Presets:", 20, 48, 100, 66);
  c.presetsPopup = b.Popup("dialog.presets", {"Standard"}, 110, 46, 430, 66);
  if (!systemBefore102) makeButtons();
  b.Text("dialog.separator", "", 20, 76, width - 20, 77);
  // The second item is the caller's paneTitle, after the fixed "Copies & Pages" item.
  c.panesPopup = b.Popup("dialog.panes", {"Copies & Pages", paneTitle}, 20, 86, 260, 106);
  c.paneArea = b.Pane("dialog.panearea", 20, 116, width - 20, 136 + paneH);
  // copiesPane and userPane have the same bounds inside paneArea. Which one shows is decided by
  // hiding, below.
  c.copiesPane = b.Pane("dialog.copies", 40, 126, 40 + paneW, 126 + paneH);
  b.Embed(c.copiesPane, c.paneArea);
  ControlRef copiesText = b.Text("dialog.copies.label", "Copies: 1, Pages: All", 50, 136, 300, 154);
  b.Embed(copiesText, c.copiesPane);
  c.userPane = b.Pane("dialog.userpane", 40, 126, 40 + paneW, 126 + paneH);
  b.Embed(c.userPane, c.paneArea);

  // This is the single check of every create and embed step above.
  status = b.status();
  if (status == noErr) {
    /* The extension's pane is the one shown at start. */
    SetControl32BitValue(c.panesPopup, kExtensionPaneItem);
    // The copies pane is hidden so that only the extension's user pane is visible in the shared
    // area.
    HideControl(c.copiesPane);
    status = SetWindowDefaultButton(window, c.print);
  }
  if (status != noErr) {
    // On failure the window is disposed and out stays empty, so the caller never receives a partly
    // built dialog.
    DisposeWindow(window);
    return status;
  }
  out = c;
  return noErr;
}

// The pane area only ever grows. It grows to keep 20 pixels to the right of, and 10 pixels below,
// the user pane's current bounds. The button container is moved and the window resized by the same
// growth.
void FitDialogToPane(const DialogControls &c) {
  Rect pane, area, buttons, content;
  GetControlBounds(c.userPane, &pane);
  GetControlBounds(c.paneArea, &area);
  GetControlBounds(c.buttons, &buttons);
  // For example, area.right 500 with pane.right 560 gives right 580. area.bottom 436 with
  // pane.bottom 426 keeps bottom at 436.
  const short right = std::max<short>(area.right, pane.right + 20);
  const short bottom = std::max<short>(area.bottom, pane.bottom + 10);
  // If the pane already fits, nothing is moved or resized.
  if (right == area.right && bottom == area.bottom) return;
  Rect grown = area;
  grown.right = right;
  grown.bottom = bottom;
  SetControlBounds(c.paneArea, &grown);
  /* MoveControl takes the container's buttons along. */
  MoveControl(c.buttons, buttons.left + (right - area.right), bottom + 10);
  // The new width is the old content width plus the area's horizontal growth. The height is set to
  // the grown area's bottom, plus 10, plus the button container's height, plus 10.
  GetWindowBounds(c.window, kWindowContentRgn, &content);
  SizeWindow(c.window, static_cast<short>(content.right - content.left + (right - area.right)),
             static_cast<short>(bottom + 10 + (buttons.bottom - buttons.top) + 10), false);
}

} // namespace PrintDialogHost
