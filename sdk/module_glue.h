// What a vessel module tells the library glue that every module links: the
// glue provides the library's entry routine (InitLib on attach, the module's
// own exit export on detach) and the GetModuleVersion export.
#pragma once

/// The release date of the host interface the module is built against, as
/// "Mmm dd yyyy". Each module defines it once; GetModuleVersion answers its
/// Date2Int.
extern const char moduleInterfaceDate[];
