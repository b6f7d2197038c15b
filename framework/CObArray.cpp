/*
 * Defines the runtime class record that links CObArray to CObject.
 */
#include "CObArray.h"

IMPLEMENT_DYNAMIC(CObArray, CObject)
