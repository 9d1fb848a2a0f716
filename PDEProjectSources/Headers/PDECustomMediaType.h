/*
 * PDECustomMediaType.h - the custom media type tab: the user's own media
 * type names, kept in the preferences file.
 */
#ifndef PDE_CUSTOM_MEDIA_TYPE_H
#define PDE_CUSTOM_MEDIA_TYPE_H

#include "PDEEvents.h"

/* Slots of controls.itemCustomMediaType. */
enum {
  kIndexCustomMediaTypeEditText = 0,
  kIndexCustomMediaTypeEdit = 1,
  kIndexCustomMediaTypeList = 2,
  kIndexCustomMediaTypeAdd = 3,
  kIndexCustomMediaTypeModify = 4,
  kIndexCustomMediaTypeRemove = 5
};

/* State of the custom media type tab. */
typedef struct OxaCustomMediaTypeInfo {
  CFMutableArrayRef arrayList; /* the names, owned */
  Str255 editTextPreviousValue;
  Boolean firstSelectionInListByMouse;
  Str255 newModifiedValue;
} OxaCustomMediaTypeInfo;

#endif
