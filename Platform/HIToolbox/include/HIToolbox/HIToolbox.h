/*
 * HIToolbox.h - the headless toolkit: windows, controls, menus, Carbon
 * events, the data browser, alerts, nibs and text measuring. Nothing is
 * drawn to a screen; a control "draws" by receiving kEventControlDraw.
 */
#ifndef OXA_HITOOLBOX_HITOOLBOX_H
#define OXA_HITOOLBOX_HITOOLBOX_H

#include <HIToolbox/MacMemory.h>
#include <HIToolbox/QuickDraw.h>
#include <HIToolbox/Events.h>
#include <HIToolbox/CarbonEvents.h>
#include <HIToolbox/Menus.h>
#include <HIToolbox/MacWindows.h>
#include <HIToolbox/Controls.h>
#include <HIToolbox/DataBrowser.h>
#include <HIToolbox/Dialogs.h>
#include <HIToolbox/IBCarbonRuntime.h>

#endif
