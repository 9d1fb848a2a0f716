// The destination tab: its controls, texts, defaults and layout, the stored lists of user names and
// addresses with their add window, and the checks of PINs and addresses.

#include "PDEDestination.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "PDECustom.h"
#include "PDECustomMediaType.h"
#include "PDEDestinationEvents.h"
#include "PDEUtilities.h"

#define kUserNamesKey "User Names"
#define kEmailAddressesKey "Email Addresses"

// One text of the send-and-save or e-mail controls: its key, and whether a colon follows it.
typedef struct DestinationText {
  int index;
  const char *key;
  Boolean colon;
  Boolean title; // set as the control's title (buttons, group), else as its text
} DestinationText;

// SetDestinationTexts sets these in table order. The popups and the PIN edit are absent, so their
// contents are left alone. The job name edit starts with the "Use application setting" text and is
// redrawn as soon as that text is set.
static const DestinationText kSendAndSaveTexts[] = {
  {kIndexSendAndSaveJobNameText, "Job name", true, false},
  {kIndexSendAndSaveJobNameEdit, "Use application setting", false, false},
  {kIndexSendAndSaveUserNameText, "User name", true, false},
  {kIndexSendAndSaveUserNameAdd, "Add", false, true},
  {kIndexSendAndSaveDeliveryText, "Delivery", true, false},
  {kIndexSendAndSavePINText, "PIN", true, false},
  {kIndexSendAndSavePINRangeText, "(0000 - 9999)", false, false},
  {kIndexSendAndSaveDefaults, "Defaults", false, true},
};

// The group box gets its label as a title. The type and address popups and the message edit are
// absent, so only the labels, the group and the Add button change.
static const DestinationText kEmailNotificationTexts[] = {
  {kIndexEmailNotificationGroup, "Email Notification", false, true},
  {kIndexEmailNotificationTypeText, "Type", true, false},
  {kIndexEmailNotificationAddressText, "Address", true, false},
  {kIndexEmailNotificationAddressAdd, "Add", false, true},
  {kIndexEmailNotificationMessageText, "Message", true, false},
};

// Popup value n shows kDeliveryItems[n-1]. Printers without isTavrinQuessel get only the leading
// kNumberOfDeliveriesWithoutArchive entries, so entries meant for every printer must come first.
static const char *const kDeliveryItems[kNumberOfDeliveries] = {
  "Print now", "Print one copy and hold job", "Hold job until you enter PIN", "Print later",
  "Print now and save", "Save", "Print now and archive to Document Server", "Archive to Document Server"};

// Popup value n shows kTypeItems[n-1], and the popup's range is set to 1 through kNumberOfTypes to
// match.
static const char *const kTypeItems[kNumberOfTypes] = {
  "None", "Job completion only", "Job completion and errors during job printing"};

// The localized text of key from the bundle's string table (English key as fallback); null when none.
static CFStringRef CopyLocalizedText(const char *key)
{
  // A null bundle gives a null result, which callers treat as a missing text.
  CFBundleRef bundle = OxaGetBundle();
  // Keys are converted as ASCII. A key with any other byte gives a null keyString and so no text.
  CFStringRef keyString = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingASCII);
  CFStringRef text = nullptr;
  if (bundle != nullptr && keyString != nullptr)
    text = CFBundleCopyLocalizedString(bundle, keyString, keyString, CFSTR(kOxaStringTable));
  if (keyString != nullptr)
    CFRelease(keyString);
  return text;
}

// The localized text of key as a length-prefixed string in the system encoding, with ":" appended when
// colon is true; -108 when it is missing or does not fit 255 characters.
static OSStatus GetLocalizedPascalString(const char *key, Boolean colon, Str255 outText)
{
  // Starts as a failure, so a missing text or a failed conversion returns memFullErr.
  OSStatus status = memFullErr;
  CFStringRef text = CopyLocalizedText(key);
  // Cleared first so that outText holds an empty string on every failure path.
  outText[0] = 0;
  // The buffer size 256 counts the length byte. The call fails when the text needs more than 255
  // bytes or cannot be converted to the system encoding.
  if (text != nullptr && CFStringGetPascalString(text, outText, 256, CFStringGetSystemEncoding())) {
    status = noErr;
    if (colon) {
      // A 255-character text has no room for the colon. For example, "PIN" of length 3 becomes
      // length 4 with ':' stored at index 4.
      if (outText[0] < 255)
        outText[++outText[0]] = ':';
      else
        status = memFullErr;
    }
  }
  if (text != nullptr)
    CFRelease(text);
  return status;
}

// The same index locates the tab's user pane in OxaEmbedDestinationControls and sets its title in
// OxaSetInterfaceControlsForDestination, so both stay in step with the printer flag.
UInt16 OxaDestinationTabNumber(OxaCustomContext customContext)
{
  return customContext->printerInfo.isTavrinQuessel ? 4 : 3;
}

// True only when every slot of both control arrays and all four popup menus are set. The set-up,
// layout and summary functions check it before touching any of them.
Boolean OxaDestinationControlsExist(OxaCustomContext customContext)
{
  const OxaControls *controls = &customContext->controls;
  const OxaMenu *menu = &customContext->menu;
  for (ControlRef control : controls->itemSendAndSave)
    if (control == nullptr)
      return false;
  for (ControlRef control : controls->itemEmailNotification)
    if (control == nullptr)
      return false;
  return menu->userName != nullptr && menu->delivery != nullptr && menu->type != nullptr && menu->address != nullptr;
}

// Walks the nib's control tree by 1-based subcontrol indexes: tab item, then its first subcontrol
// (the user pane), then the pane's controls, then the email group and its children. The first
// failing lookup stops the walk and leaves later slots as they were.
OSStatus OxaEmbedDestinationControls(OxaCustomContext customContext)
{
  OSStatus status = noErr;
  OxaControls *controls = &customContext->controls;
  ControlRef tabItem = nullptr;
  ControlRef userPane = nullptr;

  status = GetIndexedSubControl(customContext->tabControl, OxaDestinationTabNumber(customContext), &tabItem);
  if (status == noErr)
    status = GetIndexedSubControl(tabItem, 1, &userPane);
  // For JobNameText through PINRangeText, array index i is the pane's subcontrol i+1. The Defaults
  // button sits at kIndexSendAndSaveDefaultsInNib instead, so it is fetched on its own.
  for (int index = kIndexSendAndSaveJobNameText; index <= kIndexSendAndSavePINRangeText && status == noErr; index++)
    status = GetIndexedSubControl(userPane, static_cast<UInt16>(index + 1), &controls->itemSendAndSave[index]);
  if (status == noErr)
    status = GetIndexedSubControl(userPane, kIndexSendAndSaveDefaultsInNib + 1,
                                  &controls->itemSendAndSave[kIndexSendAndSaveDefaults]);
  if (status == noErr)
    status = GetIndexedSubControl(userPane, kIndexEmailNotificationGroupInNib + 1,
                                  &controls->itemEmailNotification[kIndexEmailNotificationGroup]);
  // Inside the group, the array index itself is used as the 1-based subcontrol index, without the
  // +1 applied to the pane's controls.
  for (int index = kIndexEmailNotificationTypeText; index <= kIndexEmailNotificationMessageEdit && status == noErr;
       index++)
    status = GetIndexedSubControl(controls->itemEmailNotification[kIndexEmailNotificationGroup],
                                  static_cast<UInt16>(index), &controls->itemEmailNotification[index]);

  if (status == noErr) {
    OxaMenu *menu = &customContext->menu;
    struct {
      MenuRef *menu;
      ControlRef popup;
    } popups[] = {
      {&menu->userName, controls->itemSendAndSave[kIndexSendAndSaveUserNamePopup]},
      {&menu->delivery, controls->itemSendAndSave[kIndexSendAndSaveDeliveryPopup]},
      {&menu->type, controls->itemEmailNotification[kIndexEmailNotificationTypePopup]},
      {&menu->address, controls->itemEmailNotification[kIndexEmailNotificationAddressPopup]},
    };
    // Each menu pointer is nulled first, so after a failure the remaining ones stay null and
    // OxaDestinationControlsExist reports false. A popup without a menu yields
    // kPMInvalidPDEContext.
    for (auto &popup : popups) {
      *popup.menu = nullptr;
      if (status == noErr) {
        *popup.menu = GetControlPopupMenuHandle(popup.popup);
        if (*popup.menu == nullptr)
          status = kPMInvalidPDEContext;
      }
    }
  }
  return status;
}

// Sets the texts of the table on its controls; the first missing text ends it with -108.
static OSStatus SetDestinationTexts(ControlRef *controls, const DestinationText *texts, size_t count)
{
  OSStatus status = noErr;
  // Stops at the first failure, so controls later in the table keep the texts the nib gave them.
  for (size_t i = 0; i < count && status == noErr; i++) {
    Str255 text;
    ControlRef control = controls[texts[i].index];
    status = GetLocalizedPascalString(texts[i].key, texts[i].colon, text);
    if (status == noErr && texts[i].title)
      SetControlTitle(control, text);
    else if (status == noErr)
      status = SetControlData(control, kControlNoPart, kControlEditTextTextTag, text[0], text + 1);
    // Only the job name edit is redrawn here, making its initial text visible at once.
    if (status == noErr && texts[i].index == kIndexSendAndSaveJobNameEdit)
      Draw1Control(control);
  }
  return status;
}

// Empties the menu and appends the localized items; -108 for a missing text.
static OSStatus SetMenuItems(MenuRef menu, const char *const *keys, int count)
{
  // Deleting from item 1 for CountMenuItems items clears the whole menu, and an empty menu deletes
  // nothing. The deletion's status gates the appends.
  OSStatus status = DeleteMenuItems(menu, 1, CountMenuItems(menu));
  for (int item = 0; item < count && status == noErr; item++) {
    Str255 text;
    // A missing text stops the loop and leaves the menu with only the items appended so far.
    status = GetLocalizedPascalString(keys[item], false, text);
    if (status == noErr)
      AppendMenuItemText(menu, text);
  }
  return status;
}

OSStatus OxaSetInterfaceControlsForSendAndSave(OxaContext inoutContext)
{
  OxaCustomContext customContext = inoutContext->customContext;
  ControlRef *controls = customContext->controls.itemSendAndSave;
  // The same count fills the menu and sets the popup's maximum, so the popup value cannot point
  // past the last item.
  int deliveries = customContext->printerInfo.isTavrinQuessel ? kNumberOfDeliveries
                                                               : kNumberOfDeliveriesWithoutArchive;

  OSStatus status = SetDestinationTexts(controls, kSendAndSaveTexts, sizeof kSendAndSaveTexts / sizeof *kSendAndSaveTexts);
  if (status == noErr)
    status = SetMenuItems(customContext->menu.delivery, kDeliveryItems, deliveries);
  if (status == noErr) {
    // The user name popup's maximum is kMaxListEntries, the same cap that AppendStoredList and
    // InsertEntryAtTopOfPopup keep on the menu.
    SetControl32BitMinimum(controls[kIndexSendAndSaveUserNamePopup], 1);
    SetControl32BitMaximum(controls[kIndexSendAndSaveUserNamePopup], kMaxListEntries);
    SetControl32BitMinimum(controls[kIndexSendAndSaveDeliveryPopup], 1);
    SetControl32BitMaximum(controls[kIndexSendAndSaveDeliveryPopup], deliveries);
  }
  return status;
}

OSStatus OxaSetInterfaceControlsForEmailNotification(OxaContext inoutContext)
{
  OxaCustomContext customContext = inoutContext->customContext;
  ControlRef *controls = customContext->controls.itemEmailNotification;

  OSStatus status = SetDestinationTexts(controls, kEmailNotificationTexts,
                                        sizeof kEmailNotificationTexts / sizeof *kEmailNotificationTexts);
  if (status == noErr)
    status = SetMenuItems(customContext->menu.type, kTypeItems, kNumberOfTypes);
  if (status == noErr) {
    SetControl32BitMinimum(controls[kIndexEmailNotificationTypePopup], 1);
    SetControl32BitMaximum(controls[kIndexEmailNotificationTypePopup], kNumberOfTypes);
    // The address popup has the same cap as the stored address list.
    SetControl32BitMinimum(controls[kIndexEmailNotificationAddressPopup], 1);
    SetControl32BitMaximum(controls[kIndexEmailNotificationAddressPopup], kMaxListEntries);
  }
  return status;
}

OSStatus OxaSetInterfaceControlsForDestination(OxaContext inoutContext)
{
  OxaCustomContext customContext = inoutContext->customContext;
  // Version zero with no icon; only the name is filled, from the localized "Destination".
  ControlTabInfoRec tabInfo;
  tabInfo.version = kControlTabInfoVersionZero;
  tabInfo.iconSuiteID = 0;

  // A tab whose controls were not all found is left as the nib made it.
  if (!OxaDestinationControlsExist(customContext))
    return noErr;
  OSStatus status = GetLocalizedPascalString("Destination", false, tabInfo.name);
  // Stages run in order: tab title, send-and-save texts, email texts, then defaults. Each runs
  // only if all earlier ones succeeded.
  if (status == noErr)
    status = SetControlData(customContext->tabControl, static_cast<ControlPartCode>(OxaDestinationTabNumber(customContext)),
                            kControlTabInfoTag, sizeof tabInfo, &tabInfo);
  if (status == noErr)
    status = OxaSetInterfaceControlsForSendAndSave(inoutContext);
  if (status == noErr)
    status = OxaSetInterfaceControlsForEmailNotification(inoutContext);
  if (status == noErr)
    status = OxaSetInterfaceControlsForDestinationToDefaults(inoutContext);
  // The dialog opens even when the tab could not be filled.
  return noErr;
}

// Enables or disables the controls first..last of the array, each drawn in its new state.
void OxaSetDestinationControlsEnabled(ControlRef *controls, int first, int last, Boolean enabled)
{
  // first and last are inclusive array indexes, and null slots are skipped.
  for (int index = first; index <= last; index++) {
    if (controls[index] == nullptr)
      continue;
    if (enabled)
      EnableControl(controls[index]);
    else
      DisableControl(controls[index]);
    // Each control is redrawn so that the change shows without waiting for an update.
    Draw1Control(controls[index]);
  }
}

OSStatus OxaSetInterfaceControlsForDestinationToDefaults(OxaContext inoutContext)
{
  OxaCustomContext customContext = inoutContext->customContext;
  ControlRef *sendAndSave = customContext->controls.itemSendAndSave;
  ControlRef *email = customContext->controls.itemEmailNotification;
  Str255 jobName;
  Str255 empty = {0};

  // Stores this context in customContextGlobal before the lists are loaded.
  customContextGlobal = customContext;
  // Refills the user name and address menus from preferences. Any failure here or in the text
  // lookup skips every default value below.
  OSStatus status = LoadUserNamesAndAddress(inoutContext);
  if (status == noErr)
    status = GetLocalizedPascalString("Use application setting", false, jobName);
  if (status == noErr) {
    SetEditTextText(sendAndSave[kIndexSendAndSaveJobNameEdit], jobName, true);
    // Both popups show their first item, and the PIN edit is emptied.
    SetControl32BitValue(sendAndSave[kIndexSendAndSaveUserNamePopup], 1);
    SetControl32BitValue(sendAndSave[kIndexSendAndSaveDeliveryPopup], 1);
    SetEditTextText(sendAndSave[kIndexSendAndSavePINEdit], empty, true);
    // The PIN label, edit and range text start disabled, as do the email controls from the address
    // label through the message edit.
    OxaSetDestinationControlsEnabled(sendAndSave, kIndexSendAndSavePINText, kIndexSendAndSavePINRangeText, false);
    SetControl32BitValue(email[kIndexEmailNotificationTypePopup], kTypeNone);
    SetControl32BitValue(email[kIndexEmailNotificationAddressPopup], 1);
    SetEditTextText(email[kIndexEmailNotificationMessageEdit], empty, true);
    OxaSetDestinationControlsEnabled(email, kIndexEmailNotificationAddressText, kIndexEmailNotificationMessageEdit,
                                     false);
  }
  return status;
}

// The width of a control's text (labels) or title (buttons) in the dialog's font.
static short ControlTextWidth(ControlRef control, Boolean title)
{
  // Zero-filled so that a failed read measures an empty string, giving a width of 0.
  Str255 text = {0};
  if (title) {
    GetControlTitle(control, text);
  } else {
    Size actualSize = 0;
    // At most 255 bytes land after the length byte. actualSize can report a longer text, so it is
    // clamped before being stored as the length.
    if (GetControlData(control, kControlNoPart, kControlStaticTextTextTag, 255, text + 1, &actualSize) == noErr)
      text[0] = static_cast<UInt8>(std::min<Size>(actualSize, 255));
  }
  // The width is measured in the current port's font.
  return StringWidth(text);
}

// Places a control by its left, top, width and height.
static void PlaceControl(ControlRef control, int left, int top, int width, int height)
{
  Rect bounds;
  // Each coordinate is cast to short, so left + width and top + height must fit 16 bits.
  SetRect(&bounds, static_cast<short>(left), static_cast<short>(top), static_cast<short>(left + width),
          static_cast<short>(top + height));
  SetControlBounds(control, &bounds);
}

// Places a label at (left, top), as wide as its text and 10 more; gives that text width.
static int PlaceLabel(ControlRef label, int left, int top)
{
  // Returns only the text width, not width + 10, so callers can place fields a fixed gap past the
  // widest label.
  int width = ControlTextWidth(label, false);
  PlaceControl(label, left, top, width + 10, 20);
  return width;
}

OSStatus OxaAdjustDestinationControls(OxaContext inoutContext)
{
  OxaCustomContext customContext = inoutContext->customContext;
  ControlRef *sendAndSave = customContext->controls.itemSendAndSave;
  ControlRef *email = customContext->controls.itemEmailNotification;
  Rect anchor;
  Rect tabs;

  if (customContext->controls.itemText[0] == nullptr || customContext->tabControl == nullptr ||
      !OxaDestinationControlsExist(customContext))
    return noErr;
  GetControlBounds(customContext->controls.itemText[0], &anchor);
  GetControlBounds(customContext->tabControl, &tabs);
  // L and T are the top-left of itemText[0]. M is that control's inset from the tab's left edge,
  // and R is the tab's right edge minus twice that inset. For example, tabs.left 10, anchor.left
  // 30 and tabs.right 500 give M 20 and R 460.
  const int L = anchor.left;
  const int T = anchor.top;
  const int M = L - tabs.left;
  const int R = tabs.right - 2 * M;
  // A and D are the Add and Defaults widths: title width plus 20, but never under 75. For example,
  // a 30-pixel title gives max(50, 75) = 75, so with R 460 the Add button spans 385 to 460.
  const int A = std::max(ControlTextWidth(sendAndSave[kIndexSendAndSaveUserNameAdd], true) + 20, 75);
  const int D = std::max(ControlTextWidth(sendAndSave[kIndexSendAndSaveDefaults], true) + 20, 75);

  // S1 is the widest of the three labels on rows T, T+29 and T+58. The job name edit and both
  // popups start just past it, so they line up.
  int S1 = PlaceLabel(sendAndSave[kIndexSendAndSaveJobNameText], L, T);
  S1 = std::max(S1, PlaceLabel(sendAndSave[kIndexSendAndSaveUserNameText], L, T + 29));
  S1 = std::max(S1, PlaceLabel(sendAndSave[kIndexSendAndSaveDeliveryText], L, T + 58));
  PlaceControl(sendAndSave[kIndexSendAndSaveUserNameAdd], R - A, T + 26, A, 16);
  // With L 30, S1 60, M 20, R 460 and A 75, the edit starts at 98 and is 460-75-30-60-20-12 = 263
  // wide. It ends at 361, short of the Add button at 385.
  PlaceControl(sendAndSave[kIndexSendAndSaveJobNameEdit], L + S1 + 8, T - 1, R - A - L - S1 - M - 12, 13);
  // The popups start 3 pixels left of the edit and end at R - A - M, 4 pixels beyond it.
  PlaceControl(sendAndSave[kIndexSendAndSaveUserNamePopup], L + S1 + 5, T + 26, R - A - L - S1 - M - 5, 16);
  PlaceControl(sendAndSave[kIndexSendAndSaveDeliveryPopup], L + S1 + 5, T + 55, R - A - L - S1 - M - 5, 16);
  // The PIN row is at T+87 with its label indented 150. The edit follows the label at L+P+160 and
  // is 50 wide. The range text starts 10 pixels after the edit and keeps the size the nib gave it.
  const int P = PlaceLabel(sendAndSave[kIndexSendAndSavePINText], L + 150, T + 87);
  PlaceControl(sendAndSave[kIndexSendAndSavePINEdit], L + P + 160, T + 87, 50, 12);
  Rect range;
  GetControlBounds(sendAndSave[kIndexSendAndSavePINRangeText], &range);
  PlaceControl(sendAndSave[kIndexSendAndSavePINRangeText], L + P + 220, T + 87, range.right - range.left,
               range.bottom - range.top);
  // The Defaults button is right-aligned at R, below the email group, which spans T+103 to T+212.
  PlaceControl(sendAndSave[kIndexSendAndSaveDefaults], R - D, T + 220, D, 16);

  // The group is as wide as the tab minus the inset on both sides.
  PlaceControl(email[kIndexEmailNotificationGroup], L, T + 103, tabs.right - tabs.left - 2 * M, 109);
  // S2 is the widest email label; labels sit 20 pixels in, on rows T+126, T+154 and T+185.
  int S2 = PlaceLabel(email[kIndexEmailNotificationTypeText], L + 20, T + 126);
  S2 = std::max(S2, PlaceLabel(email[kIndexEmailNotificationAddressText], L + 20, T + 154));
  S2 = std::max(S2, PlaceLabel(email[kIndexEmailNotificationMessageText], L + 20, T + 185));
  // The email popups start 25 pixels past S2 and end at R - A - M, leaving room for the Add button
  // at R - A.
  PlaceControl(email[kIndexEmailNotificationTypePopup], L + S2 + 25, T + 126, R - A - L - S2 - M - 25, 16);
  PlaceControl(email[kIndexEmailNotificationAddressPopup], L + S2 + 25, T + 154, R - A - L - S2 - M - 25, 16);
  PlaceControl(email[kIndexEmailNotificationAddressAdd], R - A, T + 154, A, 16);
  // The message edit starts 3 pixels further right than the popups and ends 3 pixels before R - A
  // - M.
  PlaceControl(email[kIndexEmailNotificationMessageEdit], L + S2 + 28, T + 185, R - A - L - S2 - M - 31, 13);
  return noErr;
}

// Appends the first strings (at most three) of dictionary[key] to menu; false when there is no such array.
static Boolean AppendStoredList(CFDictionaryRef dictionary, CFStringRef key, MenuRef menu)
{
  // A null dictionary, a missing key or a value that is not an array all count as no list.
  CFTypeRef list = dictionary != nullptr ? CFDictionaryGetValue(dictionary, key) : nullptr;
  if (list == nullptr || CFGetTypeID(list) != CFArrayGetTypeID())
    return false;
  CFArrayRef array = static_cast<CFArrayRef>(list);
  int appended = 0;
  // Stops once kMaxListEntries strings are appended. Skipped non-strings do not count toward that
  // cap.
  for (CFIndex i = 0; i < CFArrayGetCount(array) && appended < kMaxListEntries; i++) {
    CFTypeRef entry = CFArrayGetValueAtIndex(array, i);
    // Entries that are not strings are not ours: they are skipped.
    if (entry != nullptr && CFGetTypeID(entry) == CFStringGetTypeID()) {
      AppendMenuItemTextWithCFString(menu, static_cast<CFStringRef>(entry), 0, 0, nullptr);
      appended++;
    }
  }
  // True even for an empty array or one holding no strings. Such a list leaves the menu empty and
  // gets no login-name fallback.
  return true;
}

OSStatus LoadUserNamesAndAddress(OxaContext inoutContext)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = inoutContext->customContext;
  MenuRef userNames = customContext->menu.userName;
  MenuRef addresses = customContext->menu.address;

  // Both menus are cleared first, so repeated loads do not duplicate items.
  DeleteMenuItems(userNames, 1, CountMenuItems(userNames));
  DeleteMenuItems(addresses, 1, CountMenuItems(addresses));

  // The returned dictionary, or null, is owned here and released below.
  CFDictionaryRef dictionary = CopyPreferences();
  // Only a missing user name list triggers the fallback. A missing address list just leaves the
  // address menu empty.
  if (!AppendStoredList(dictionary, CFSTR(kUserNamesKey), userNames))
    status = memFullErr;
  (void)AppendStoredList(dictionary, CFSTR(kEmailAddressesKey), addresses);

  // Without a stored list the user prints under the login name.
  if (status != noErr) {
    // The name from GetUserName is converted in the system encoding. If it is null or the
    // conversion fails, the user name menu stays empty.
    const char *login = GetUserName(nullptr);
    CFStringRef loginString =
        login != nullptr ? CFStringCreateWithCString(kCFAllocatorDefault, login, CFStringGetSystemEncoding()) : nullptr;
    if (loginString != nullptr) {
      AppendMenuItemTextWithCFString(userNames, loginString, 0, 0, nullptr);
      CFRelease(loginString);
    }
    // Reset so that a missing list never fails the load.
    status = noErr;
  }

  if (dictionary != nullptr)
    CFRelease(dictionary);
  if (status == noErr)
    status = SetEmailNotificationControlsByTypePopupMenu(inoutContext);
  return status;
}

// Writes every item of one menu, in menu order, as an array of strings under its key; saveUserName
// picks user names or addresses. If any item cannot be read, nothing is written and the email
// controls are not refreshed.
OSStatus SaveUserNamesAndAddress(OxaContext inoutContext, Boolean saveUserName)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = inoutContext->customContext;
  MenuRef menu = saveUserName ? customContext->menu.userName : customContext->menu.address;
  // kCFTypeArrayCallBacks makes the array retain what it holds, so each text can be released right
  // after being appended.
  CFMutableArrayRef list = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  if (list == nullptr)
    status = memFullErr;

  for (MenuItemIndex item = 1; status == noErr && item <= CountMenuItems(menu); item++) {
    CFStringRef text = nullptr;
    status = CopyMenuItemTextAsCFString(menu, item, &text);
    if (status == noErr) {
      CFArrayAppendValue(list, text);
      CFRelease(text);
    }
  }

  // The file's other keys (custom media types, the other list) are kept as they are.
  if (status == noErr)
    status = SavePreferencesValue(saveUserName ? CFSTR(kUserNamesKey) : CFSTR(kEmailAddressesKey), list);

  if (list != nullptr)
    CFRelease(list);
  if (status == noErr)
    status = SetEmailNotificationControlsByTypePopupMenu(inoutContext);
  return status;
}

// Puts entry at item 1 and moves the others down. For example, with items A and B and room for
// more, an empty item 3 is appended. The loop copies B to 3 and A to 2, then entry X goes to 1,
// giving X, A, B. The popup then selects and redraws item 1.
OSStatus InsertEntryAtTopOfPopup(ControlRef popup, MenuRef menu, CFStringRef entry)
{
  OSStatus status = noErr;
  UInt16 count = CountMenuItems(menu);
  // Each item moves down one place; the last of a full list is dropped.
  if (count < kMaxListEntries)
    status = AppendMenuItemTextWithCFString(menu, CFSTR(""), 0, 0, nullptr);
  // Starts at count + 1 when an item was appended. Otherwise it starts at kMaxListEntries, whose
  // old text is overwritten by the item above.
  for (MenuItemIndex item = std::min<UInt16>(count + 1, kMaxListEntries); status == noErr && item > 1; item--) {
    CFStringRef above = nullptr;
    status = CopyMenuItemTextAsCFString(menu, item - 1, &above);
    if (status == noErr) {
      status = SetMenuItemTextWithCFString(menu, item, above);
      CFRelease(above);
    }
  }
  if (status == noErr)
    status = SetMenuItemTextWithCFString(menu, 1, entry);
  if (status == noErr) {
    SetControl32BitValue(popup, 1);
    Draw1Control(popup);
  }
  return status;
}

OSStatus CreateAddWindow(OxaContext inoutContext, Boolean addUserWindow)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = inoutContext->customContext;
  IBNibRef nib = nullptr;
  ControlRef root = nullptr;
  const char *titleKey = addUserWindow ? "Enter user name" : "Address";
  const struct {
    UInt16 index;
    const char *key;
  } texts[] = {
    {kIndexAddWindowText, addUserWindow ? "User name" : "Address"},
    {kIndexAddWindowOK, "OK"},
    {kIndexAddWindowCancel, "Cancel"},
  };

  // The window is created into printerInfo.addWindow, which keeps it after this function returns.
  status = CreateNibReferenceWithCFBundle(OxaGetBundle(), CFSTR(kOxaAddWindowNib), &nib);
  if (status == noErr)
    status = CreateWindowFromNib(nib, CFSTR(kOxaAddWindowName), &customContext->printerInfo.addWindow);
  // Null when creation failed, but it is used below only while status is noErr.
  WindowRef window = customContext->printerInfo.addWindow;

  if (status == noErr) {
    CFStringRef title = CopyLocalizedText(titleKey);
    status = title != nullptr ? SetWindowTitleWithCFString(window, title) : memFullErr;
    if (title != nullptr)
      CFRelease(title);
  }
  if (status == noErr)
    status = GetRootControl(window, &root);
  // Every step is gated by status, so the first failure skips the rest, centering included.
  for (const auto &text : texts) {
    Str255 string;
    ControlRef control = nullptr;
    if (status == noErr)
      status = GetLocalizedPascalString(text.key, false, string);
    if (status == noErr)
      status = GetIndexedSubControl(root, text.index, &control);
    // The label takes the text as static-text data, and the buttons take it as a title. OK also
    // becomes the window's default button.
    if (status == noErr && text.index == kIndexAddWindowText) {
      status = SetControlData(control, kControlNoPart, kControlStaticTextTextTag, string[0], string + 1);
    } else if (status == noErr) {
      SetControlTitle(control, string);
      if (text.index == kIndexAddWindowOK)
        status = SetWindowDefaultButton(window, control);
    }
  }
  if (status == noErr)
    status = RepositionWindow(window, FrontWindow(), kWindowCenterOnParentWindow);
  // The nib reference is needed only to create the window, so it is disposed of on every path
  // where it was made.
  if (nib != nullptr)
    DisposeNibReference(nib);
  return status;
}

// Returns the length when every character is accepted, -(i+1) for the first bad character at index
// i, and SHRT_MIN for an overlong text. With fChange, leading spaces are stripped first and
// trailing spaces last, in place. For example, "  ab " becomes "ab" and returns 2, while "ab\"c"
// returns -3.
short IsValidChars(char *lpszInput, Boolean fChange)
{
  if (fChange) {
    size_t leading = strspn(lpszInput, " ");
    memmove(lpszInput, lpszInput + leading, strlen(lpszInput + leading) + 1);
  }
  size_t length = strlen(lpszInput);
  // Entries come from fields of at most 341 bytes; a text beyond the result's range is refused.
  if (length > SHRT_MAX)
    return SHRT_MIN;
  for (size_t i = 0; i < length; i++) {
    // Bytes of 0x80 and above are negative after the cast, so they are refused along with control
    // characters.
    signed char c = static_cast<signed char>(lpszInput[i]);
    // The first index maps to -1, so an error is never 0; 0 means the text is empty.
    if (c <= 31 || c == '"')
      return static_cast<short>(-(static_cast<int>(i) + 1));
  }
  short result = static_cast<short>(length);
  if (fChange) {
    // An all-space text is already empty after the leading strip and returns 0.
    while (result > 0 && lpszInput[result - 1] == ' ')
      lpszInput[--result] = '\0';
  }
  return result;
}

// Whether c ends a part of an address.
static bool EndsAddressPart(char c)
{
  return c == '\0' || c == ' ' || c == ',' || c == '@';
}

short IsValidAddress(const char *lpszInput)
{
  int i = 0;
  while (lpszInput[i] == ' ')
    i++;
  int localStart = i;
  while (!EndsAddressPart(lpszInput[i]))
    i++;
  // The local part must be non-empty and must end at '@' rather than at a space, comma or the end.
  if (i == localStart || lpszInput[i] != '@')
    return 0;
  i++;
  // The domain may be neither empty nor begin with a dot.
  if (EndsAddressPart(lpszInput[i]) || lpszInput[i] == '.')
    return 0;
  bool dotSeen = false;
  int fromLastDot = 0; // characters from the last '.', the '.' included
  while (!EndsAddressPart(lpszInput[i])) {
    if (lpszInput[i] == '.') {
      dotSeen = true;
      fromLastDot = 1;
    } else if (dotSeen) {
      fromLastDot++;
    }
    i++;
    // i counts from the start of the string, leading spaces and local part included.
    if (i > kMaxAddressLength)
      return 0;
  }
  if (!dotSeen || fromLastDot < 3 || lpszInput[i] == '@')
    return 0;
  return static_cast<short>(i);
}

// Whether c separates addresses.
static bool IsAddressSeparator(char c)
{
  return c == ' ' || c == ',';
}

short IsValidAddresses(char *lpszInput, Boolean fChange)
{
  short result = IsValidChars(lpszInput, fChange);
  if (result <= 0)
    return 0;
  char *position = lpszInput;
  while (*position != '\0') {
    short taken = IsValidAddress(position);
    if (taken == 0)
      return 0;
    position += taken;
    size_t run = 0;
    while (IsAddressSeparator(position[run]))
      run++;
    // Trailing separators, such as commas that IsValidChars left in place, are cut off and removed
    // from the length.
    if (position[run] == '\0') {
      if (fChange) {
        *position = '\0';
        result = static_cast<short>(result - run);
      }
      break;
    }
    // Without fChange the separators are only skipped, and result stays the full length.
    if (!fChange) {
      position += run;
    } else {
      *position = ' ';
      memmove(position + 1, position + run, strlen(position + run) + 1);
      // The run shrinks to one space, so the length drops by run - 1; a run of 3 removes 2.
      result = static_cast<short>(result - (run - 1));
      position++;
    }
  }
  return result;
}

// Keeps only ASCII digits, compacting them in place. For example, "12a-34" becomes "1234" with
// length 4.
void RemoveNonNumericCharacters(StringPtr text1)
{
  UInt8 kept = 0;
  for (UInt8 i = 1; i <= text1[0]; i++) {
    if (text1[i] >= '0' && text1[i] <= '9')
      text1[++kept] = text1[i];
    // Without this break, i would wrap from 255 to 0 and the loop would never end for a 255-byte
    // text.
    if (i == 255)
      break;
  }
  text1[0] = kept;
}

// Puts text between the first two apostrophes of format, dropping whatever stood between them. For
// example, "Bad 'x' here" with "abc" gives "Bad 'abc' here". The text is shortened so the message
// fits 255 bytes, and with ellipsis its last characters, up to three, become dots.
void ComposeAlertMessage(ConstStr255Param format, const char *text, Boolean ellipsis, Str255 outMessage)
{
  const UInt8 *first = static_cast<const UInt8 *>(memchr(format + 1, '\'', format[0]));
  const UInt8 *second =
      first != nullptr ? static_cast<const UInt8 *>(memchr(first + 1, '\'', static_cast<size_t>(format + 1 + format[0] - (first + 1))))
                       : nullptr;
  size_t headLength;
  size_t tailStart;
  const char *headPrefix = "";
  // A message without its placeholder still names the text, after it in apostrophes.
  if (second == nullptr) {
    headLength = format[0];
    tailStart = format[0];
    headPrefix = " '";
  } else {
    headLength = static_cast<size_t>(first - (format + 1)) + 1;
    tailStart = static_cast<size_t>(second - (format + 1));
  }
  std::string head(reinterpret_cast<const char *>(format + 1), headLength);
  head += headPrefix;
  std::string tail = second == nullptr ? std::string("'")
                                       : std::string(reinterpret_cast<const char *>(format + 1) + tailStart,
                                                     format[0] - tailStart);
  std::string inserted = text;
  // With a head of 5 and a tail of 6, room is 244. Room is 0 when head and tail alone reach 255.
  size_t room = head.size() + tail.size() < 255 ? 255 - head.size() - tail.size() : 0;
  if (inserted.size() > room) {
    inserted.resize(room);
    if (ellipsis)
      inserted.replace(inserted.size() - std::min<size_t>(3, inserted.size()), std::string::npos,
                       std::string(std::min<size_t>(3, inserted.size()), '.'));
  }
  // Cuts the message to 255 bytes when head and tail alone are longer.
  std::string message = (head + inserted + tail).substr(0, 255);
  outMessage[0] = static_cast<UInt8>(message.size());
  memcpy(outMessage + 1, message.data(), message.size());
}

// The caution alert of a bad PIN or address: OK (1) and Cancel (2), no cancel key.
static OSStatus DisplayInvalidEntryAlert(const char *firstKey, const char *secondKey, const char *text,
                                         Boolean ellipsis, SInt16 *outItemHit)
{
  Str255 format, explanation, ok, cancel, message;
  // Any missing text aborts the call with no alert shown.
  OSStatus status = GetLocalizedPascalString(firstKey, false, format);
  if (status == noErr)
    status = GetLocalizedPascalString(secondKey, false, explanation);
  if (status == noErr)
    status = GetLocalizedPascalString("OK", false, ok);
  if (status == noErr)
    status = GetLocalizedPascalString("Cancel", false, cancel);
  if (status == noErr) {
    ComposeAlertMessage(format, text, ellipsis, message);
    AlertStdAlertParamRec param;
    param.movable = true;
    param.helpButton = false;
    param.filterProc = nullptr;
    param.defaultText = ok;
    param.cancelText = cancel;
    param.otherText = nullptr;
    // The OK button is the default and answers the Return key. The alert is centered on its parent
    // window.
    param.defaultButton = kAlertStdAlertOKButton;
    param.cancelButton = 0;
    param.position = kWindowCenterParentWindow;
    status = StandardAlert(kAlertCautionAlert, message, explanation, &param, outItemHit);
  }
  return status;
}

// A null text shows as empty. Long addresses end in dots when cut.
OSStatus DisplayInvalidEmailAddress(char *editTextCString, SInt16 *outItemHit)
{
  return DisplayInvalidEntryAlert("INVALID_EMAIL_ADDRESS_1", "INVALID_EMAIL_ADDRESS_2",
                                  editTextCString != nullptr ? editTextCString : "", true, outItemHit);
}

OSStatus HandleInvalidAddress(char *editTextCString, SInt16 *outItemHit)
{
  return DisplayInvalidEmailAddress(editTextCString, outItemHit);
}

OSStatus DisplayInvalidPIN(StringPtr strPIN, SInt16 *outItemHit)
{
  // The Pascal PIN becomes a C string for ComposeAlertMessage, and it is not ended with dots when
  // cut.
  std::string pin(reinterpret_cast<const char *>(strPIN + 1), strPIN[0]);
  return DisplayInvalidEntryAlert("INVALID_PIN_1", "INVALID_PIN_2", pin.c_str(), false, outItemHit);
}

// Returns noErr with *outItemHit 0 when the PIN fits the delivery; otherwise it returns the
// alert's status and button. Hold-until-PIN needs exactly kMaxPINLength characters, and archive
// needs exactly that many or none. Any other delivery accepts any PIN.
OSStatus CheckIfInvalidPIN(OxaContext inoutContext, SInt16 *outItemHit)
{
  OxaCustomContext customContext = inoutContext->customContext;
  ControlRef *sendAndSave = customContext->controls.itemSendAndSave;
  Str255 pin = {0};
  SInt32 delivery = GetControl32BitValue(sendAndSave[kIndexSendAndSaveDeliveryPopup]);
  long length = GetEditTextText(sendAndSave[kIndexSendAndSavePINEdit], pin);

  *outItemHit = 0;
  if ((delivery == kDeliveryHoldUntilPIN && length != kMaxPINLength) ||
      (delivery == kDeliveryArchive && length != kMaxPINLength && length != 0))
    return DisplayInvalidPIN(pin, outItemHit);
  return noErr;
}

// The text of an edit field as a new string; null when it cannot be read.
static CFStringRef CopyEditText(ControlRef edit)
{
  Str255 text = {0};
  // A negative result counts as unreadable.
  if (GetEditTextText(edit, text) < 0)
    return nullptr;
  return CFStringCreateWithPascalString(kCFAllocatorDefault, text, CFStringGetSystemEncoding());
}

// The text of the popup's chosen item as a new string; "" when its menu is empty, null when it cannot be read.
static CFStringRef CopySelectedItemText(ControlRef popup, MenuRef menu)
{
  CFStringRef text = nullptr;
  // With an empty menu no item can be read, so an empty string stands in.
  if (CountMenuItems(menu) == 0)
    return CFStringCreateCopy(kCFAllocatorDefault, CFSTR(""));
  if (CopyMenuItemTextAsCFString(menu, static_cast<MenuItemIndex>(GetControl32BitValue(popup)), &text) != noErr)
    return nullptr;
  return text;
}

// One summary line, titled by the localized key; a header line when it has no value. Takes value.
static OSStatus AppendDestinationLine(const char *key, SInt32 level, Boolean header, CFStringRef value,
                                      CFMutableArrayRef titles, CFMutableArrayRef values)
{
  return AppendMadeSummaryLine(CopyLocalizedText(key), level, value, header, titles, values);
}

// The truncated form of text, releasing text; null for null.
static CFStringRef Truncated(CFStringRef text)
{
  CFStringRef truncated = OxaCreateSummaryTruncatedText(text);
  if (text != nullptr)
    CFRelease(text);
  return truncated;
}

// Appends titles and values in step to the two arrays: the Destination header at level 0, then job
// name, user name, delivery and PIN at level 1. Next come the Email Notification header at level 1
// and its type, address and message at level 2. Job name, address and message are truncated, and
// the first failure ends the list.
OSStatus OxaGetSummaryTextForDestination(OxaCustomContext inContext, CFMutableArrayRef outTitleArray,
                                         CFMutableArrayRef outValueArray)
{
  ControlRef *sendAndSave = inContext->controls.itemSendAndSave;
  ControlRef *email = inContext->controls.itemEmailNotification;
  OxaMenu *menu = &inContext->menu;

  // A tab that was not built has no lines.
  if (!OxaDestinationControlsExist(inContext))
    return noErr;
  OSStatus status = AppendDestinationLine("Destination", 0, true, nullptr, outTitleArray, outValueArray);
  if (status == noErr)
    status = AppendDestinationLine("Job name", 1, false, Truncated(CopyEditText(sendAndSave[kIndexSendAndSaveJobNameEdit])),
                                   outTitleArray, outValueArray);
  if (status == noErr)
    status = AppendDestinationLine("User name", 1, false,
                                   CopySelectedItemText(sendAndSave[kIndexSendAndSaveUserNamePopup], menu->userName),
                                   outTitleArray, outValueArray);
  if (status == noErr)
    status = AppendDestinationLine("Delivery", 1, false,
                                   CopySelectedItemText(sendAndSave[kIndexSendAndSaveDeliveryPopup], menu->delivery),
                                   outTitleArray, outValueArray);
  if (status == noErr)
    status = AppendDestinationLine("PIN", 1, false, CopyEditText(sendAndSave[kIndexSendAndSavePINEdit]), outTitleArray,
                                   outValueArray);
  if (status == noErr)
    status = AppendDestinationLine("Email Notification", 1, true, nullptr, outTitleArray, outValueArray);
  if (status == noErr)
    status = AppendDestinationLine("Type", 2, false,
                                   CopySelectedItemText(email[kIndexEmailNotificationTypePopup], menu->type),
                                   outTitleArray, outValueArray);
  if (status == noErr)
    status = AppendDestinationLine(
        "Address", 2, false, Truncated(CopySelectedItemText(email[kIndexEmailNotificationAddressPopup], menu->address)),
        outTitleArray, outValueArray);
  if (status == noErr)
    status = AppendDestinationLine("Message", 2, false, Truncated(CopyEditText(email[kIndexEmailNotificationMessageEdit])),
                                   outTitleArray, outValueArray);
  return status;
}
