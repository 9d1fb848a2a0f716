/*
 * PDEDestination.h - the destination tab: send-and-save and e-mail
 * notification.
 */
#ifndef PDE_DESTINATION_H
#define PDE_DESTINATION_H

#include "PDEEvents.h"

/* Slots of controls.itemSendAndSave. */
enum {
  kIndexSendAndSaveJobNameText = 0,
  kIndexSendAndSaveJobNameEdit = 1,
  kIndexSendAndSaveUserNameText = 2,
  kIndexSendAndSaveUserNamePopup = 3,
  kIndexSendAndSaveUserNameAdd = 4,
  kIndexSendAndSaveDeliveryText = 5,
  kIndexSendAndSaveDeliveryPopup = 6,
  kIndexSendAndSavePINText = 7,
  kIndexSendAndSavePINEdit = 8,
  kIndexSendAndSavePINRangeText = 9,
  kIndexSendAndSaveDefaults = 10
};

/* Slots of controls.itemEmailNotification. */
enum {
  kIndexEmailNotificationGroup = 0,
  kIndexEmailNotificationTypeText = 1,
  kIndexEmailNotificationTypePopup = 2,
  kIndexEmailNotificationAddressText = 3,
  kIndexEmailNotificationAddressPopup = 4,
  kIndexEmailNotificationAddressAdd = 5,
  kIndexEmailNotificationMessageText = 6,
  kIndexEmailNotificationMessageEdit = 7
};

#endif
