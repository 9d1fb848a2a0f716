/*
 * PrintCore.h - the Print Manager: session, tickets and the dialog extension interface.
 */
#ifndef OXA_PRINTCORE_PRINTCORE_H
#define OXA_PRINTCORE_PRINTCORE_H

#include <PrintCore/PMDefinitions.h>
#include <PrintCore/PMTicket.h>
#include <PrintCore/PMCore.h>
#include <PrintCore/PMPrintingDialogExtensions.h>

#endif
