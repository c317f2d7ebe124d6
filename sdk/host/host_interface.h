// The one header a vessel module includes: the host's whole vessel interface.
#pragma once

#include "oapi.h"
#include "orbiter_types.h"
#include "platform.h"
#include "sketchpad.h"
#include "vessel.h"
