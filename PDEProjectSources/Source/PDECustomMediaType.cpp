// The custom media type tab: the names in the preferences file, the media type popup's custom items, the
// tab's controls, list callbacks and alerts, and the edit field routines the panes share.

#include "PDECustomMediaType.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "PDEUtilities.h"

// Preferences live under the effective user's home folder; the file name is appended to this
// folder, giving for instance "<home>/Library/Preferences/com.Oxa.DeptPrinter.PDE.plist".
#define kPreferencesFolder "/Library/Preferences"
#define kPreferencesFileName "/com.Oxa.DeptPrinter.PDE.plist"

// The context that the list's item data and notification callbacks use, since those callbacks
// receive only the browser and item. It is set by InitialzeCustomMediaTypeControls, and while it
// is null the callbacks do nothing.
OxaCustomContext customContextGlobal = nullptr;

// The localized text of key (the key itself when the table lacks it); null when it cannot be made.
static CFStringRef CopyLocalizedText(CFStringRef key)
{
  // Key, value and table lookup all go through the plug-in's bundle, so a missing bundle gives
  // null rather than the bare key.
  CFBundleRef bundle = OxaGetBundle();
  return bundle != nullptr ? CFBundleCopyLocalizedString(bundle, key, key, CFSTR(kOxaStringTable)) : nullptr;
}

// The localized text of key as a length-prefixed string, with suffix appended; -108 when it cannot be had.
static OSStatus GetLocalizedPascalString(CFStringRef key, const char *suffix, Str255 outText)
{
  OSStatus status = noErr;
  CFStringRef text = CopyLocalizedText(key);
  // A Str255 is 256 bytes: one length byte and up to 255 characters. Text that does not fit in it,
  // or cannot be had in the system encoding, fails here with memFullErr.
  if (text == nullptr || !CFStringGetPascalString(text, outText, 256, CFStringGetSystemEncoding()))
    status = memFullErr;
  if (status == noErr && suffix != nullptr) {
    size_t length = strlen(suffix);
    // Appending is refused rather than cut short. For example, a 254-character text with the
    // one-character suffix ":" fits, but with a two-character suffix it fails.
    if (outText[0] + length > 255) {
      status = memFullErr;
    } else {
      // The suffix goes right after the last character, at offset 1 + length, and then the length
      // byte is raised by the suffix length.
      memcpy(outText + 1 + outText[0], suffix, length);
      outText[0] = static_cast<UInt8>(outText[0] + length);
    }
  }
  if (text != nullptr)
    CFRelease(text);
  return status;
}

// Looks up the named user, or the effective user when user is null. The returned name points into
// getpwnam/getpwuid storage, which the next such lookup overwrites, so callers must copy it if
// they keep it.
const char *GetUserName(const char *user)
{
  struct passwd *entry = user != nullptr ? getpwnam(user) : getpwuid(geteuid());
  return entry != nullptr ? entry->pw_name : nullptr;
}

// preferencesFileName must hold at least 256 bytes. On any failure it is left empty, so callers
// never see a half-built path.
OSStatus GetPreferecesFileNameCString(char *preferencesFileName)
{
  OSStatus status = noErr;
  struct passwd *entry = getpwuid(geteuid());
  char folder[256];

  preferencesFileName[0] = '\0';
  // The home directory comes from the user database, not from $HOME, as for the login name.
  if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] == '\0')
    status = memFullErr;
  if (status == noErr) {
    int length = snprintf(preferencesFileName, 256, "%s%s%s", entry->pw_dir, kPreferencesFolder,
                          kPreferencesFileName);
    // snprintf returns the length it wanted, so 256 or more means the path was cut short; such a
    // path is refused rather than used.
    if (length < 0 || length >= 256) {
      preferencesFileName[0] = '\0';
      status = memFullErr;
    }
  }
  // The folder is made here, so that whichever list is saved first can create the file.
  if (status == noErr) {
    snprintf(folder, sizeof(folder), "%s/Library", entry->pw_dir);
    (void)mkdir(folder, 0700);
    snprintf(folder, sizeof(folder), "%s%s", entry->pw_dir, kPreferencesFolder);
    (void)mkdir(folder, 0700);
  }
  return status;
}

// The preferences file's URL, and its path into a 256-byte buffer; null when the path cannot be built.
static CFURLRef CreatePreferencesFileURL(char *path)
{
  CFURLRef url = nullptr;
  // path is filled with the same file name that the URL points to, so later stat checks and CF
  // reads look at the same file.
  if (GetPreferecesFileNameCString(path) == noErr) {
    CFStringRef pathString = CFStringCreateWithCString(kCFAllocatorDefault, path, CFStringGetSystemEncoding());
    if (pathString != nullptr) {
      url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, pathString, kCFURLPOSIXPathStyle, false);
      CFRelease(pathString);
    }
  }
  return url;
}

// The root dictionary of the file at url, or null when it is missing, unreadable or holds no dictionary. Only a
// regular file is read: a pipe put at the path would otherwise hold the dialog up.
static CFDictionaryRef CreatePreferencesDictionary(CFURLRef url, const char *path)
{
  CFDataRef data = nullptr;
  CFPropertyListRef plist = nullptr;
  SInt32 errorCode = 0;
  struct stat info;
  if (stat(path, &info) == 0 && S_ISREG(info.st_mode) &&
      CFURLCreateDataAndPropertiesFromResource(kCFAllocatorDefault, url, &data, nullptr, nullptr, &errorCode) &&
      data != nullptr) {
    CFStringRef errorString = nullptr;
    // Mutable containers are asked for, so the arrays in the dictionary can later be copied and
    // changed without a separate deep copy. A parse error text is only released; any failure
    // simply leaves plist null.
    plist = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListMutableContainersAndLeaves,
                                            &errorString);
    if (errorString != nullptr)
      CFRelease(errorString);
  }
  if (data != nullptr)
    CFRelease(data);
  // A valid plist whose root is not a dictionary is treated like a missing file, so callers may
  // assume the dictionary type.
  if (plist != nullptr && CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
    CFRelease(plist);
    plist = nullptr;
  }
  return static_cast<CFDictionaryRef>(plist);
}

// The caller owns the returned dictionary and must release it. The result is null when there is no
// file or it cannot be read.
CFDictionaryRef CopyPreferences(void)
{
  char path[256];
  CFURLRef url = CreatePreferencesFileURL(path);
  CFDictionaryRef dictionary = url != nullptr ? CreatePreferencesDictionary(url, path) : nullptr;
  if (url != nullptr)
    CFRelease(url);
  return dictionary;
}

// Rewrites the whole file: it reads the current root dictionary, sets one key, and writes all of
// it back. The caller keeps ownership of value; the dictionary retains it only while the file is
// written.
OSStatus SavePreferencesValue(CFStringRef key, CFTypeRef value)
{
  OSStatus status = noErr;
  CFMutableDictionaryRef dictionary = nullptr;
  CFDataRef xmlData = nullptr;
  char path[256];
  CFURLRef url = CreatePreferencesFileURL(path);

  if (url == nullptr || key == nullptr || value == nullptr)
    status = memFullErr;
  // The file's other keys (the other lists) are written back as they were.
  if (status == noErr) {
    CFDictionaryRef stored = CreatePreferencesDictionary(url, path);
    // A missing or damaged file starts a new empty dictionary, so the first save creates the file.
    dictionary = stored != nullptr ? CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, stored)
                                   : CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                               &kCFTypeDictionaryValueCallBacks);
    if (stored != nullptr)
      CFRelease(stored);
    if (dictionary == nullptr)
      status = memFullErr;
  }
  if (status == noErr) {
    CFDictionarySetValue(dictionary, key, value);
    xmlData = CFPropertyListCreateXMLData(kCFAllocatorDefault, dictionary);
    if (xmlData == nullptr) {
      status = kOxaPreferencesFileErr;
    } else {
      SInt32 errorCode = 0;
      // The CF error code is passed on when there is one, and otherwise the plug-in's own file
      // error.
      if (!CFURLWriteDataAndPropertiesToResource(url, xmlData, nullptr, &errorCode))
        status = errorCode != 0 ? errorCode : static_cast<OSStatus>(kOxaPreferencesFileErr);
    }
  }

  if (xmlData != nullptr)
    CFRelease(xmlData);
  if (dictionary != nullptr)
    CFRelease(dictionary);
  if (url != nullptr)
    CFRelease(url);
  return status;
}

// Replaces the in-memory list with the names stored in the file, sorted. It then rebuilds the
// media type popup's custom items, so the popup and the list show the same names in the same
// order.
OSStatus LoadCustomMediaTypes(OxaContext context)
{
  OSStatus status = noErr;
  OxaCustomMediaTypeInfo *info = &context->customContext->printerInfo.customMediaTypeInfo;
  CFDictionaryRef dictionary = CopyPreferences();
  CFTypeRef names = dictionary != nullptr ? CFDictionaryGetValue(dictionary, CFSTR(kCustomMediaTypesKey)) : nullptr;

  if (names == nullptr || CFGetTypeID(names) != CFArrayGetTypeID())
    status = memFullErr;

  if (info->arrayList != nullptr)
    CFRelease(info->arrayList);
  // The capacity caps the array at kMaxCustomMediaTypes values, and the loop below also stops at
  // that count.
  info->arrayList = CFArrayCreateMutable(kCFAllocatorDefault, kMaxCustomMediaTypes, &kCFTypeArrayCallBacks);
  // A file with more names than the list holds gives its first ones; entries that are not strings are skipped.
  if (status == noErr && info->arrayList != nullptr) {
    CFArrayRef stored = static_cast<CFArrayRef>(names);
    for (CFIndex index = 0; index < CFArrayGetCount(stored) && CFArrayGetCount(info->arrayList) < kMaxCustomMediaTypes;
         index++) {
      CFTypeRef name = CFArrayGetValueAtIndex(stored, index);
      if (name == nullptr || CFGetTypeID(name) != CFStringGetTypeID())
        continue;
      CFStringRef copy = CFStringCreateCopy(kCFAllocatorDefault, static_cast<CFStringRef>(name));
      // A failed copy ends the load with the names taken so far, not with an error.
      if (copy == nullptr)
        break;
      CFArrayAppendValue(info->arrayList, copy);
      CFRelease(copy);
    }
  }
  // No file, a damaged one or one without the key: the list is empty, which is no error.
  status = info->arrayList != nullptr ? noErr : static_cast<OSStatus>(memFullErr);

  if (dictionary != nullptr)
    CFRelease(dictionary);
  // The sort is case-insensitive. Popup items and list item IDs both depend on this order, so it
  // must come before the popup is rebuilt.
  if (status == noErr)
    status = BubbleSortArray(info->arrayList);
  if (status == noErr)
    status = SetCustomMediaTypesForMediaTypeControl(context);
  return status;
}

// Saves the in-memory list as it is, so callers change and sort it first. The popup is refreshed
// only when the write succeeded.
OSStatus SaveCustomMediaTypes(OxaContext context)
{
  CFMutableArrayRef names = context->customContext->printerInfo.customMediaTypeInfo.arrayList;
  OSStatus status = SavePreferencesValue(CFSTR(kCustomMediaTypesKey), names);
  if (status == noErr)
    status = SetCustomMediaTypesForMediaTypeControl(context);
  return status;
}

// The position of text in the names, or -1; null text is nowhere.
static CFIndex IndexOfName(CFArrayRef names, CFStringRef text)
{
  if (names == nullptr || text == nullptr)
    return -1;
  // The array's CFEqual-based equality is used, so only an exact, case-sensitive match counts.
  return CFArrayGetFirstIndexOfValue(names, CFRangeMake(0, CFArrayGetCount(names)), text);
}

// The popup holds the PPD's standard media types as items 1 to numStandard, followed by the custom
// names. This routine replaces the custom items with the current list and, when a custom name was
// chosen, moves the choice so it follows that name.
OSStatus SetCustomMediaTypesForMediaTypeControl(OxaContext context)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = context->customContext;
  ControlRef popup = customContext->controls.item[kIndexMediaType];
  MenuRef menu = customContext->menu.item[kIndexMediaType];
  CFArrayRef standard = customContext->ppdInfo.item[kIndexMediaType];
  CFArrayRef names = customContext->printerInfo.customMediaTypeInfo.arrayList;
  CFStringRef chosenText = nullptr;

  // Without the PPD's media types the popup is hidden: there is nothing to put the names after.
  if (popup == nullptr || menu == nullptr || standard == nullptr)
    return noErr;

  SInt32 numStandardMediaTypes = static_cast<SInt32>(CFArrayGetCount(standard));
  SInt32 numCustomMediaTypes = names != nullptr ? static_cast<SInt32>(CFArrayGetCount(names)) : 0;
  SInt32 numAllMediaTypesInPopupMenu = CountMenuItems(menu);
  SInt32 newTotal = numStandardMediaTypes + numCustomMediaTypes;
  SInt32 controlOldValue = GetControlValue(popup);
  SInt32 controlNewValue = controlOldValue;

  // The maximum is raised or lowered to the new item count before the items change, so the value
  // set at the end stays within range.
  SetControlMaximum(popup, static_cast<SInt16>(newTotal));
  (void)CopyMenuItemTextAsCFString(menu, static_cast<MenuItemIndex>(controlOldValue), &chosenText);

  // A custom name is chosen: it stays chosen where the names moved to.
  if (controlOldValue > numStandardMediaTypes) {
    // chosenText may be null if its copy failed; IndexOfName then reports -1, and the cases below
    // decide by counts alone.
    CFIndex found = IndexOfName(names, chosenText);
    // As many items as names: Modify changed the chosen name, which is now the text it was given.
    if (numAllMediaTypesInPopupMenu == newTotal && found < 0) {
      CFStringRef modified = CFStringCreateWithPascalString(
          kCFAllocatorDefault, customContext->printerInfo.customMediaTypeInfo.newModifiedValue,
          CFStringGetSystemEncoding());
      if (modified == nullptr)
        status = memFullErr;
      found = IndexOfName(names, modified);
      if (modified != nullptr)
        CFRelease(modified);
    }
    // Example with 5 standard types, names A B C (8 items) and item 7 (B) chosen. If B is removed
    // the list is A C with a total of 7; B is not found, so the value becomes 6, which is A. If B
    // is renamed D, the list is A C D and the total stays 8; the search uses newModifiedValue and
    // finds D at index 2, so the value becomes 8.
    if (numAllMediaTypesInPopupMenu > newTotal && numCustomMediaTypes == 0)
      controlNewValue = 1;
    else if (found >= 0)
      controlNewValue = numStandardMediaTypes + 1 + static_cast<SInt32>(found);
    else if (numAllMediaTypesInPopupMenu > newTotal)
      controlNewValue = controlOldValue - 1; // the chosen name was removed
  }

  // Every item after the standard ones is removed, even when the list did not change, and the
  // whole list is appended again in its order.
  if (numAllMediaTypesInPopupMenu > numStandardMediaTypes) {
    OSStatus deleteStatus =
        DeleteMenuItems(menu, static_cast<MenuItemIndex>(numStandardMediaTypes + 1),
                        static_cast<ItemCount>(numAllMediaTypesInPopupMenu - numStandardMediaTypes));
    if (status == noErr)
      status = deleteStatus;
  }
  for (SInt32 index = 0; index < numCustomMediaTypes; index++)
    AppendMenuItemTextWithCFString(menu, static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, index)), 0, 0,
                                   nullptr);

  // A standard choice is never touched. A custom choice is kept within 1 to newTotal, so an empty
  // list falls back to the first standard item.
  if (controlOldValue > numStandardMediaTypes) {
    if (controlNewValue > newTotal)
      controlNewValue = newTotal;
    if (controlNewValue < 1)
      controlNewValue = 1;
    SetControlValue(popup, static_cast<SInt16>(controlNewValue));
  }
  if (chosenText != nullptr)
    CFRelease(chosenText);
  return status;
}

// Case-sensitive test of whether editCFString is already a custom name. indexDuplicate is written
// only when a match is found, so its value is meaningful only when boolResult is true.
OSStatus CheckIfDuplicateTypeName(OxaCustomContext customContext, CFStringRef editCFString, Boolean *boolResult,
                                  SInt32 *indexDuplicate)
{
  OSStatus status = noErr;
  CFArrayRef names = customContext->printerInfo.customMediaTypeInfo.arrayList;
  CFIndex count = names != nullptr ? CFArrayGetCount(names) : 0;

  *boolResult = false;
  for (CFIndex index = 0; index < count; index++) {
    CFStringRef name = static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, index));
    // A null entry is noted in the status but does not stop the search, so a later duplicate is
    // still reported.
    if (name == nullptr) {
      status = kPMInvalidPDEContext;
      continue;
    }
    if (CFStringCompare(name, editCFString, 0) == kCFCompareEqualTo) {
      *boolResult = true;
      *indexDuplicate = static_cast<SInt32>(index);
      break;
    }
  }
  return status;
}

// Tests the edit text against the alias of every PPD media type. Each PPD entry must be an array
// with a string at kAliasIndex; malformed entries set kPMInvalidPDEContext but are skipped, so the
// rest are still compared.
OSStatus CheckIfDuplicateDatastreamName(OxaCustomContext customContext, CFStringRef editCFString,
                                        Boolean *boolResult)
{
  OSStatus status = noErr;
  CFArrayRef standard = customContext->ppdInfo.item[kIndexMediaType];
  CFIndex count = standard != nullptr ? CFArrayGetCount(standard) : 0;

  *boolResult = false;
  for (CFIndex index = 0; index < count; index++) {
    CFTypeRef keyInfo = CFArrayGetValueAtIndex(standard, index);
    CFTypeRef alias = nullptr;
    if (keyInfo != nullptr && CFGetTypeID(keyInfo) == CFArrayGetTypeID() &&
        CFArrayGetCount(static_cast<CFArrayRef>(keyInfo)) > kAliasIndex)
      alias = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(keyInfo), kAliasIndex);
    if (alias == nullptr || CFGetTypeID(alias) != CFStringGetTypeID()) {
      status = kPMInvalidPDEContext;
      continue;
    }
    if (CFStringCompare(static_cast<CFStringRef>(alias), editCFString, 0) == kCFCompareEqualTo) {
      *boolResult = true;
      break;
    }
  }
  return status;
}

// Filters a Pascal string in place, keeping only ASCII letters, digits and underscores in their
// order. For example, "A-b 3" becomes "Ab3".
void RemoveNonAlfanumericCharacters(StringPtr text1)
{
  UInt8 kept = 0;
  // The index != 0 test stops the loop at 255 characters: after 255 the UInt8 index wraps to 0
  // instead of reaching 256.
  for (UInt8 index = 1; index <= text1[0] && index != 0; index++) {
    UInt8 c = text1[index];
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
      text1[++kept] = c;
  }
  text1[0] = kept;
}

Boolean ComparePascalStrings(ConstStr255Param str1, ConstStr255Param str2)
{
  // The lengths are compared first, so memcmp only reads bytes that both strings hold; two empty
  // strings are equal.
  return str1[0] == str2[0] && memcmp(str1 + 1, str2 + 1, str1[0]) == 0;
}

// Orders the strings case-insensitively by swapping any later entry that is smaller into each
// position in turn. Every entry must be a CFString, and the result is always noErr.
OSStatus BubbleSortArray(CFMutableArrayRef array)
{
  CFIndex count = CFArrayGetCount(array);
  for (CFIndex i = 0; i + 1 < count; i++)
    for (CFIndex j = i + 1; j < count; j++)
      if (CFStringCompare(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, i)),
                          static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, j)),
                          kCFCompareCaseInsensitive) == kCFCompareGreaterThan)
        CFArrayExchangeValuesAtIndices(array, i, j);
  return noErr;
}

// The custom media type tab is tab 3. Its first subcontrol is a user pane, and that pane's first
// six subcontrols fill the itemCustomMediaType slots in order. The routine stops at the first
// lookup that fails.
OSStatus OxaEmbedCustomMediaTypeControls(OxaCustomContext customContext)
{
  ControlRef tabItem = nullptr;
  ControlRef userPane = nullptr;
  OSStatus status = GetIndexedSubControl(customContext->tabControl, 3, &tabItem);
  if (status == noErr)
    status = GetIndexedSubControl(tabItem, 1, &userPane);
  for (UInt16 index = 0; index < 6 && status == noErr; index++)
    status = GetIndexedSubControl(userPane, static_cast<UInt16>(index + 1),
                                  &customContext->controls.itemCustomMediaType[index]);
  return status;
}

OSStatus OxaSetInterfaceControlsForCustomMediaType(OxaContext context)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = context->customContext;
  ControlRef *controls = customContext->controls.itemCustomMediaType;
  // The edit field's static text label gets a colon appended; the three buttons take their text as
  // a plain title.
  static const struct {
    int slot;
    CFStringRef key;
  } kTexts[] = {
    {kIndexCustomMediaTypeEditText, CFSTR("Custom media type")},
    {kIndexCustomMediaTypeAdd, CFSTR("Add")},
    {kIndexCustomMediaTypeModify, CFSTR("Modify")},
    {kIndexCustomMediaTypeRemove, CFSTR("Remove")},
  };

  ControlTabInfoRec tabInfo;
  tabInfo.version = kControlTabInfoVersionZero;
  tabInfo.iconSuiteID = 0;
  // Without its text the tab keeps the nib's title.
  if (GetLocalizedPascalString(CFSTR("Custom Media Types"), nullptr, tabInfo.name) == noErr)
    status = SetControlData(customContext->tabControl, 3, kControlTabInfoTag, sizeof(tabInfo), &tabInfo);

  for (const auto &text : kTexts) {
    Str255 label;
    // The first failure stops the remaining labels and also skips control initialisation below.
    if (status != noErr)
      break;
    if (text.slot == kIndexCustomMediaTypeEditText) {
      status = GetLocalizedPascalString(text.key, ":", label);
      if (status == noErr)
        status = SetControlData(controls[text.slot], 0, kControlStaticTextTextTag, label[0], label + 1);
    } else {
      status = GetLocalizedPascalString(text.key, nullptr, label);
      if (status == noErr)
        SetControlTitle(controls[text.slot], label);
    }
  }
  if (status == noErr)
    (void)InitialzeCustomMediaTypeControls(context);
  // The dialog opens even when a text or the list could not be set up.
  return noErr;
}

// The order matters. The global is set first so the list callbacks can find this context; the list
// is loaded before the callbacks are installed, so their first data request sees the names.
OSStatus InitialzeCustomMediaTypeControls(OxaContext context)
{
  OxaCustomContext customContext = context->customContext;
  OSStatus status = noErr;

  customContextGlobal = customContext;
  status = InitialzeCustomMediaTypeEditAndButtonsControls(context);
  if (status == noErr)
    status = InitialzeCustomMediaTypeListControlContent(context);
  if (status == noErr) {
    status = InstallDataBrowserCallbacks(customContext->controls.itemCustomMediaType[kIndexCustomMediaTypeList]);
    customContext->printerInfo.customMediaTypeInfo.firstSelectionInListByMouse = false;
  }
  return status;
}

OSStatus InitialzeCustomMediaTypeEditAndButtonsControls(OxaContext context)
{
  ControlRef *controls = context->customContext->controls.itemCustomMediaType;
  const Str255 empty = {0};
  // Add, Modify and Remove start disabled, and the edit field starts empty. Only the list
  // callbacks and the edit field routines enable them again.
  for (int slot = kIndexCustomMediaTypeAdd; slot <= kIndexCustomMediaTypeRemove; slot++) {
    DisableControl(controls[slot]);
    Draw1Control(controls[slot]);
  }
  (void)SetEditTextText(controls[kIndexCustomMediaTypeEdit], empty, true);
  return noErr;
}

OSStatus InitialzeCustomMediaTypeListControlContent(OxaContext context)
{
  OxaCustomContext customContext = context->customContext;
  OxaCustomMediaTypeInfo *info = &customContext->printerInfo.customMediaTypeInfo;
  // The old list is dropped here, and LoadCustomMediaTypes builds a new one from the file.
  if (info->arrayList != nullptr) {
    CFRelease(info->arrayList);
    info->arrayList = nullptr;
  }
  OSStatus status = LoadCustomMediaTypes(context);
  // With no item IDs given, the browser numbers the items 1 to count. The item data callback
  // depends on this, reading name itemID - 1.
  if (status == noErr && CFArrayGetCount(info->arrayList) > 0)
    status = AddDataBrowserItems(customContext->controls.itemCustomMediaType[kIndexCustomMediaTypeList],
                                 kDataBrowserNoItem, static_cast<ItemCount>(CFArrayGetCount(info->arrayList)),
                                 nullptr, kDataBrowserItemNoProperty);
  return status;
}

// The widest of the three buttons' titles.
static SInt16 WidestButtonTitle(ControlRef *controls)
{
  SInt16 widest = 0;
  for (int slot = kIndexCustomMediaTypeAdd; slot <= kIndexCustomMediaTypeRemove; slot++) {
    Str255 title;
    Rect bounds;
    GetControlTitle(controls[slot], title);
    // Each title is measured with QDTextBounds in the current port's text settings.
    QDTextBounds(title[0], title + 1, &bounds);
    if (bounds.right - bounds.left > widest)
      widest = static_cast<SInt16>(bounds.right - bounds.left);
  }
  return widest;
}

OSStatus OxaAdjustCustomMediaTypeControls(OxaContext context)
{
  OxaCustomContext customContext = context->customContext;
  ControlRef *controls = customContext->controls.itemCustomMediaType;
  Rect R;
  Rect T;
  Rect labelBounds;
  Str255 label;
  Size labelLength = 0;

  // The layout is anchored to the first text control's bounds R and the tab's bounds T. The margin
  // is R's left inset inside the tab, and it is used again on the right.
  GetControlBounds(customContext->controls.itemText[0], &R);
  GetControlBounds(customContext->tabControl, &T);
  if (GetControlData(controls[kIndexCustomMediaTypeEditText], 0, kControlStaticTextTextTag, 255, label + 1,
                     &labelLength) != noErr)
    labelLength = 0;
  label[0] = static_cast<UInt8>(labelLength > 255 ? 255 : labelLength);
  QDTextBounds(label[0], label + 1, &labelBounds);

  SInt16 margin = static_cast<SInt16>(R.left - T.left);
  SInt16 wButton = WidestButtonTitle(controls);
  // The buttons are at least 120 pixels wide.
  if (wButton + 40 < 120)
    wButton = 80;
  SInt16 buttonWidth = static_cast<SInt16>(wButton + 40);
  SInt16 buttonTop = static_cast<SInt16>(T.bottom - 36);

  MoveControl(controls[kIndexCustomMediaTypeEditText], R.left, R.top);
  // The label is given 100 pixels beyond its measured text, and the text field and list are placed
  // 28 and 58 pixels below its top.
  SizeControl(controls[kIndexCustomMediaTypeEditText], static_cast<SInt16>(labelBounds.right - labelBounds.left + 100),
              20);
  MoveControl(controls[kIndexCustomMediaTypeEdit], static_cast<SInt16>(R.left + 3), static_cast<SInt16>(R.top + 28));
  SizeControl(controls[kIndexCustomMediaTypeEdit], 250, 15);
  MoveControl(controls[kIndexCustomMediaTypeList], static_cast<SInt16>(R.left - 2), static_cast<SInt16>(R.top + 58));
  SizeControl(controls[kIndexCustomMediaTypeList], static_cast<SInt16>(T.right - T.left - 2 * margin + 3), 147);
  MoveControl(controls[kIndexCustomMediaTypeAdd], static_cast<SInt16>(R.left - 1), buttonTop);
  // Add is placed at the left edge, Modify in the tab's centre, and Remove with its right side one
  // margin inside the tab's right edge.
  MoveControl(controls[kIndexCustomMediaTypeModify],
              static_cast<SInt16>(T.left + (T.right - T.left) / 2 - buttonWidth / 2), buttonTop);
  MoveControl(controls[kIndexCustomMediaTypeRemove], static_cast<SInt16>(T.right - margin - 40 - wButton),
              buttonTop);
  for (int slot = kIndexCustomMediaTypeAdd; slot <= kIndexCustomMediaTypeRemove; slot++)
    SizeControl(controls[slot], buttonWidth, 20);
  return noErr;
}

OSStatus InstallDataBrowserCallbacks(ControlRef browser)
{
  DataBrowserCallbacks callbacks;
  callbacks.version = kDataBrowserLatestCallbacks;
  OSStatus status = InitDataBrowserCallbacks(&callbacks);
  if (status == noErr) {
    // The routine UPPs are made anew on each install and are not disposed of here.
    callbacks.u.v1.itemDataCallback = NewDataBrowserItemDataUPP(CustomMediaTypeListItemDataCallback);
    callbacks.u.v1.itemNotificationCallback =
        NewDataBrowserItemNotificationUPP(CustomMediaTypeListItemNotificationCallback);
    status = SetDataBrowserCallbacks(browser, &callbacks);
  }
  return status;
}

// Supplies a row's text: item ID n shows list entry n - 1. Every property of the item gets the
// same name, and the result is noErr even when nothing is shown.
OSStatus CustomMediaTypeListItemDataCallback(ControlRef /*browser*/, DataBrowserItemID itemID,
                                             DataBrowserPropertyID /*property*/, DataBrowserItemDataRef itemData,
                                             Boolean /*changeValue*/)
{
  CFArrayRef names =
      customContextGlobal != nullptr ? customContextGlobal->printerInfo.customMediaTypeInfo.arrayList : nullptr;
  // An item left over from a longer list shows nothing rather than reading past the names.
  if (names != nullptr && itemID >= 1 && static_cast<CFIndex>(itemID) <= CFArrayGetCount(names))
    SetDataBrowserItemDataText(itemData, static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, itemID - 1)));
  return noErr;
}

void CustomMediaTypeListItemNotificationCallback(ControlRef /*browser*/, DataBrowserItemID itemID,
                                                 DataBrowserItemNotification message)
{
  if (customContextGlobal == nullptr)
    return;
  // The callback gets only the item, so it reaches the tab's controls and list through the global
  // context.
  ControlRef *controls = customContextGlobal->controls.itemCustomMediaType;
  OxaCustomMediaTypeInfo *info = &customContextGlobal->printerInfo.customMediaTypeInfo;
  Str255 text;

  // Selecting a row allows Remove. Modify is allowed only while the edit field holds text, since
  // GetEditTextText returns the length, or a negative error.
  if (message == kDataBrowserItemSelected) {
    EnableControl(controls[kIndexCustomMediaTypeRemove]);
    Draw1Control(controls[kIndexCustomMediaTypeRemove]);
    if (GetEditTextText(controls[kIndexCustomMediaTypeEdit], text) > 0)
      EnableControl(controls[kIndexCustomMediaTypeModify]);
    else
      DisableControl(controls[kIndexCustomMediaTypeModify]);
    Draw1Control(controls[kIndexCustomMediaTypeModify]);
  } else if (message == kDataBrowserItemDoubleClicked) {
    DisableControl(controls[kIndexCustomMediaTypeAdd]);
    EnableControl(controls[kIndexCustomMediaTypeModify]);
    EnableControl(controls[kIndexCustomMediaTypeRemove]);
    for (int slot = kIndexCustomMediaTypeAdd; slot <= kIndexCustomMediaTypeRemove; slot++)
      Draw1Control(controls[slot]);
    if (info->arrayList != nullptr && itemID >= 1 && static_cast<CFIndex>(itemID) <= CFArrayGetCount(info->arrayList) &&
        CFStringGetPascalString(static_cast<CFStringRef>(CFArrayGetValueAtIndex(info->arrayList, itemID - 1)), text,
                                256, CFStringGetSystemEncoding()))
      (void)SetEditTextText(controls[kIndexCustomMediaTypeEdit], text, false);
    (void)GetEditTextText(controls[kIndexCustomMediaTypeEdit], info->editTextPreviousValue);
  }
}

// A caution alert whose message names customMediaType between the apostrophes of the localized messageKey.
static OSStatus DisplayCustomMediaTypeAlert(CFStringRef customMediaType, CFStringRef messageKey,
                                            CFStringRef explanationKey, CFStringRef defaultKey,
                                            CFStringRef otherKey, SInt16 *outItemHit)
{
  OSStatus status = noErr;
  Str255 format, name, explanation, defaultText, otherText, message;
  SInt16 itemHit = 0;

  // Each localized text and the name must convert, or no alert is shown and the status is returned
  // with item hit 0.
  if (customMediaType == nullptr)
    status = memFullErr;
  if (status == noErr)
    status = GetLocalizedPascalString(messageKey, nullptr, format);
  if (status == noErr && explanationKey != nullptr)
    status = GetLocalizedPascalString(explanationKey, nullptr, explanation);
  if (status == noErr)
    status = GetLocalizedPascalString(defaultKey, nullptr, defaultText);
  if (status == noErr && otherKey != nullptr)
    status = GetLocalizedPascalString(otherKey, nullptr, otherText);
  if (status == noErr && !CFStringGetPascalString(customMediaType, name, 256, CFStringGetSystemEncoding()))
    status = memFullErr;

  if (status == noErr) {
    // The name replaces what stands between the first two apostrophes; a message without them names it at its end.
    const UInt8 *first = static_cast<const UInt8 *>(memchr(format + 1, '\'', format[0]));
    const UInt8 *second =
        first != nullptr
            ? static_cast<const UInt8 *>(memchr(first + 1, '\'', static_cast<size_t>(format + 1 + format[0] - (first + 1))))
            : nullptr;
    // head counts the bytes up to and including the first apostrophe, and tail is the offset of
    // the second one. The bytes between them are replaced by the name, while both apostrophes are
    // kept. Example: "Delete 'X'?" with the name Foo gives "Delete 'Foo'?". With fewer than two
    // apostrophes the whole message is kept, followed by " 'Foo'".
    size_t head = second != nullptr ? static_cast<size_t>(first - format) : format[0];
    size_t tail = second != nullptr ? static_cast<size_t>(second - format) : static_cast<size_t>(format[0]) + 1;
    // 1024 bytes hold the longest case, at most 255 + 2 + 255 + 255 bytes. The message is then cut
    // to 255 characters.
    UInt8 buffer[1024];
    size_t length = 0;
    memcpy(buffer, format + 1, head);
    length = head;
    if (second == nullptr) {
      memcpy(buffer + length, " '", 2);
      length += 2;
    }
    memcpy(buffer + length, name + 1, name[0]);
    length += name[0];
    if (second == nullptr) {
      buffer[length++] = '\'';
    } else {
      memcpy(buffer + length, format + tail, static_cast<size_t>(format[0]) + 1 - tail);
      length += static_cast<size_t>(format[0]) + 1 - tail;
    }
    message[0] = static_cast<UInt8>(length > 255 ? 255 : length);
    memcpy(message + 1, buffer, message[0]);

    AlertStdAlertParamRec param;
    param.movable = true;
    param.helpButton = false;
    param.filterProc = nullptr;
    param.defaultText = defaultText;
    // The second button appears only when otherKey is given. The first button is the default, and
    // no button is set as the cancel button.
    param.cancelText = otherKey != nullptr ? otherText : nullptr;
    param.otherText = nullptr;
    param.defaultButton = kAlertStdAlertOKButton;
    param.cancelButton = 0;
    param.position = kWindowCenterParentWindow;
    status = StandardAlert(kAlertCautionAlert, message, explanationKey != nullptr ? explanation : nullptr, &param,
                           &itemHit);
  }
  if (outItemHit != nullptr)
    *outItemHit = itemHit;
  return status;
}

// A one-button caution alert that names the clashing name. The message key is chosen by the
// caller, and the explanation asks for a different name.
OSStatus DisplayDuplicateMediaType(CFStringRef customMediaType, CFStringRef warningMessage)
{
  return DisplayCustomMediaTypeAlert(customMediaType, warningMessage, CFSTR("SELECT_DIFFERENT_NAME"),
                                     CFSTR("TYPE_OK"), nullptr, nullptr);
}

// A Yes/No caution alert asking whether to delete the named type. The button pressed is passed
// back through outItemHit, and it stays 0 when no alert was shown.
OSStatus DisplayDeleteCustomMediaType(CFStringRef customMediaType, SInt16 *outItemHit)
{
  return DisplayCustomMediaTypeAlert(customMediaType, CFSTR("DELETE_TYPE_NAME"), nullptr, CFSTR("TYPE_YES"),
                                     CFSTR("TYPE_NO"), outItemHit);
}

OSStatus SetEditTextText(ControlRef control, ConstStr255Param text, Boolean draw)
{
  if (control == nullptr)
    return paramErr;
  // The whole Pascal string replaces the field's text; an empty string clears it. It is redrawn
  // only on request.
  OSStatus status = SetControlData(control, 0, kControlEditTextTextTag, text[0], text + 1);
  if (status == noErr && draw)
    Draw1Control(control);
  return status;
}

// Returns the text's full length, or a negative error (paramErr for null arguments). At most 255
// bytes are copied and the length byte is capped to match, so a longer text returns its full size
// but holds only its first 255 characters.
SInt32 GetEditTextText(ControlRef control, StringPtr text)
{
  Size actualSize = 0;
  if (control == nullptr || text == nullptr)
    return paramErr;
  OSStatus status = GetControlData(control, 0, kControlEditTextTextTag, 255, text + 1, &actualSize);
  if (status != noErr)
    return status;
  text[0] = static_cast<UInt8>(actualSize > 255 ? 255 : actualSize);
  return static_cast<SInt32>(actualSize);
}
