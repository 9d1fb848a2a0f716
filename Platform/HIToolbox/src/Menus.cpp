/*
 * Menus.cpp - menus and their items.
 */
#include "Toolkit.h"

using namespace OxaToolkitInternal;

namespace {

bool ValidItem(MenuRef menu, MenuItemIndex item) {
  // Items are 1-based, so the valid range is 1 to the item count.
  return menu != nullptr && item >= 1 && item <= menu->items.size();
}

// Inserts after afterItem, where 0 means at the front; a value past the end is clamped so the item
// is appended. With 3 items and afterItem 7, the index becomes 3 and outIndex reports 4. A thrown
// allocation failure becomes memFullErr.
OSStatus Insert(MenuRef menu, std::string text, MenuItemIndex afterItem, MenuItemAttributes attributes,
                MenuCommand command, MenuItemIndex *outIndex) {
  if (menu == nullptr) return paramErr;
  if (afterItem > menu->items.size()) afterItem = static_cast<MenuItemIndex>(menu->items.size());
  try {
    OxaMenuItem item;
    item.text = std::move(text);
    // New items are enabled unless the disabled attribute is given.
    item.enabled = (attributes & kMenuItemAttrDisabled) == 0;
    item.command = command;
    menu->items.insert(menu->items.begin() + afterItem, std::move(item));
  } catch (...) {
    return memFullErr;
  }
  if (outIndex) *outIndex = static_cast<MenuItemIndex>(afterItem + 1);
  return noErr;
}

} // namespace

namespace OxaToolkit {

std::vector<std::string> MenuItems(MenuRef menu) {
  std::vector<std::string> items;
  if (menu == nullptr) return items;
  // Stored text is MacRoman and is converted to UTF-8 for the caller.
  for (const OxaMenuItem &item : menu->items) items.push_back(MacRomanToUTF8(item.text));
  return items;
}

} // namespace OxaToolkit

extern "C" {

// The attributes argument is ignored and only the ID is set. On allocation failure the out value
// is nulled.
OSStatus CreateNewMenu(MenuID inMenuID, MenuAttributes, MenuRef *outMenuRef) {
  if (outMenuRef == nullptr) return paramErr;
  try {
    *outMenuRef = new OpaqueMenuRef;
    (*outMenuRef)->id = inMenuID;
    return noErr;
  } catch (...) {
    *outMenuRef = nullptr;
    return memFullErr;
  }
}

MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle) {
  MenuRef menu = nullptr;
  if (CreateNewMenu(menuID, 0, &menu) != noErr) return nullptr;
  menu->title = FromPascal(menuTitle);
  return menu;
}

OSStatus RetainMenu(MenuRef inMenu) {
  if (inMenu == nullptr) return paramErr;
  ++inMenu->refCount;
  return noErr;
}

OSStatus ReleaseMenu(MenuRef inMenu) {
  if (inMenu == nullptr) return paramErr;
  // The menu is deleted when its count reaches zero; DisposeMenu is just one release.
  if (--inMenu->refCount == 0) delete inMenu;
  return noErr;
}

void DisposeMenu(MenuRef theMenu) {
  if (theMenu != nullptr) ReleaseMenu(theMenu);
}

MenuID GetMenuID(MenuRef menu) {
  return menu ? menu->id : 0;
}

UInt16 CountMenuItems(MenuRef theMenu) {
  return theMenu ? static_cast<UInt16>(theMenu->items.size()) : 0;
}

OSStatus DeleteMenuItems(MenuRef inMenu, MenuItemIndex inFirstItem, ItemCount inNumItems) {
  if (inMenu == nullptr) return paramErr;
  // A zero count succeeds before the first index is checked.
  if (inNumItems == 0) return noErr;
  if (!ValidItem(inMenu, inFirstItem)) return menuItemNotFoundErr;
  size_t first = inFirstItem - 1;
  // The count is clamped to the items remaining: with 5 items, first 4 and count 10, min(10, 5-3)
  // = 2 removes items 4 and 5.
  size_t count = std::min<size_t>(inNumItems, inMenu->items.size() - first);
  inMenu->items.erase(inMenu->items.begin() + first, inMenu->items.begin() + first + count);
  return noErr;
}

void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item) {
  DeleteMenuItems(theMenu, item, 1);
}

OSStatus AppendMenuItemTextWithCFString(MenuRef inMenu, CFStringRef inString, MenuItemAttributes inAttributes,
                                        MenuCommand inCommandID, MenuItemIndex *outNewItem) {
  if (inMenu == nullptr || inString == nullptr) return paramErr;
  // Appending is an insert after the current last item.
  return Insert(inMenu, FromCFString(inString), static_cast<MenuItemIndex>(inMenu->items.size()), inAttributes,
                inCommandID, outNewItem);
}

OSStatus InsertMenuItemTextWithCFString(MenuRef inMenu, CFStringRef inString, MenuItemIndex inAfterItem,
                                        MenuItemAttributes inAttributes, MenuCommand inCommandID) {
  if (inMenu == nullptr || inString == nullptr) return paramErr;
  return Insert(inMenu, FromCFString(inString), inAfterItem, inAttributes, inCommandID, nullptr);
}

void AppendMenuItemText(MenuRef menu, ConstStr255Param inString) {
  if (menu != nullptr)
    Insert(menu, FromPascal(inString), static_cast<MenuItemIndex>(menu->items.size()), 0, 0, nullptr);
}

void InsertMenuItemText(MenuRef menu, ConstStr255Param inString, MenuItemIndex afterItem) {
  // Insert itself handles a null menu with paramErr, which is discarded here.
  Insert(menu, FromPascal(inString), afterItem, 0, 0, nullptr);
}

OSStatus CopyMenuItemTextAsCFString(MenuRef inMenu, MenuItemIndex inItem, CFStringRef *outString) {
  if (outString == nullptr) return paramErr;
  *outString = nullptr;
  if (!ValidItem(inMenu, inItem)) return menuItemNotFoundErr;
  *outString = ToCFString(inMenu->items[inItem - 1].text);
  // A failed conversion reports memFullErr.
  return *outString ? noErr : memFullErr;
}

OSStatus SetMenuItemTextWithCFString(MenuRef inMenu, MenuItemIndex inItem, CFStringRef inString) {
  if (inString == nullptr) return paramErr;
  if (!ValidItem(inMenu, inItem)) return menuItemNotFoundErr;
  inMenu->items[inItem - 1].text = FromCFString(inString);
  return noErr;
}

void GetMenuItemText(MenuRef theMenu, MenuItemIndex item, Str255 itemString) {
  if (itemString == nullptr) return;
  // An invalid item yields an empty Pascal string.
  itemString[0] = 0;
  if (ValidItem(theMenu, item)) ToPascal(theMenu->items[item - 1].text, itemString);
}

void SetMenuItemText(MenuRef theMenu, MenuItemIndex item, ConstStr255Param itemString) {
  if (ValidItem(theMenu, item)) theMenu->items[item - 1].text = FromPascal(itemString);
}

void EnableMenuItem(MenuRef theMenu, MenuItemIndex item) {
  if (ValidItem(theMenu, item)) theMenu->items[item - 1].enabled = true;
}

void DisableMenuItem(MenuRef theMenu, MenuItemIndex item) {
  if (ValidItem(theMenu, item)) theMenu->items[item - 1].enabled = false;
}

// An invalid item reads as disabled.
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
  return ValidItem(menu, item) && menu->items[item - 1].enabled;
}

OSStatus GetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand *outCommandID) {
  if (outCommandID == nullptr) return paramErr;
  if (!ValidItem(inMenu, inItem)) return menuItemNotFoundErr;
  *outCommandID = inMenu->items[inItem - 1].command;
  return noErr;
}

} // extern "C"
