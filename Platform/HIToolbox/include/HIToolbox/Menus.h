/*
 * Menus.h - menus as popup buttons hold them: numbered items (from 1) with
 * a text kept in the system encoding (Mac Roman), an enabled state and a
 * command. Menus are reference counted: CreateNewMenu gives one reference;
 * a popup button given a menu keeps that reference and releases it when
 * the popup is disposed of.
 */
#ifndef OXA_HITOOLBOX_MENUS_H
#define OXA_HITOOLBOX_MENUS_H

#include <MacTypes.h>
#include <CoreFoundation/CFBase.h>
#include <HIToolbox/CarbonEvents.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef SInt16 MenuID;
typedef UInt16 MenuItemIndex;
typedef UInt32 MenuCommand;
typedef UInt32 MenuAttributes;
typedef UInt32 MenuItemAttributes;

enum {
  kMenuItemAttrDisabled = 1 << 0
};

enum {
  menuItemNotFoundErr = -5620,
  menuNotFoundErr = -5623
};

OSStatus CreateNewMenu(MenuID inMenuID, MenuAttributes inMenuAttributes, MenuRef *outMenuRef);
/* A new menu titled by a length-prefixed string; NULL when memory is short. */
MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle);
OSStatus RetainMenu(MenuRef inMenu);
OSStatus ReleaseMenu(MenuRef inMenu);
void DisposeMenu(MenuRef theMenu);
MenuID GetMenuID(MenuRef menu);

UInt16 CountMenuItems(MenuRef theMenu);
/* Deletes numItems items from firstItem on (fewer when the menu ends before);
   deleting 0 items succeeds. */
OSStatus DeleteMenuItems(MenuRef inMenu, MenuItemIndex inFirstItem, ItemCount inNumItems);
void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item);

/* Texts are taken literally: no metacharacters. Characters that Mac Roman
   lacks become '?'. outNewItem may be NULL. */
OSStatus AppendMenuItemTextWithCFString(MenuRef inMenu, CFStringRef inString, MenuItemAttributes inAttributes,
                                        MenuCommand inCommandID, MenuItemIndex *outNewItem);
OSStatus InsertMenuItemTextWithCFString(MenuRef inMenu, CFStringRef inString, MenuItemIndex inAfterItem,
                                        MenuItemAttributes inAttributes, MenuCommand inCommandID);
void AppendMenuItemText(MenuRef menu, ConstStr255Param inString);
void InsertMenuItemText(MenuRef menu, ConstStr255Param inString, MenuItemIndex afterItem);

OSStatus CopyMenuItemTextAsCFString(MenuRef inMenu, MenuItemIndex inItem, CFStringRef *outString);
OSStatus SetMenuItemTextWithCFString(MenuRef inMenu, MenuItemIndex inItem, CFStringRef inString);
/* Out-of-range items: GetMenuItemText gives an empty string, SetMenuItemText does nothing. */
void GetMenuItemText(MenuRef theMenu, MenuItemIndex item, Str255 itemString);
void SetMenuItemText(MenuRef theMenu, MenuItemIndex item, ConstStr255Param itemString);

void EnableMenuItem(MenuRef theMenu, MenuItemIndex item);
void DisableMenuItem(MenuRef theMenu, MenuItemIndex item);
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
OSStatus GetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand *outCommandID);

#ifdef __cplusplus
}
#endif

#endif
