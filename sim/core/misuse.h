// A module's misuse of the host: a call a real simulator would crash on, or
// carry out silently wrong. Kept as records, as the call log keeps calls, so
// that a check reads what went wrong from its fields; the log line is made
// from them.
#pragma once

#include <string>

#include "call_value.h"

namespace sim {

enum class MisuseKind {
    NaN,                // a NaN among a call's arguments
    NoSuchAnimation,    // details: animation
    MissingGroup,       // details: component, group, mesh, meshName, groups
    TooFewPoints,       // details: points
    MissingArgument,    // details: lacking, what the call lacked as the log says it
    NoSuchControlType,  // details: type
    NoSuchMesh,         // details: mesh
    StatusVersion,      // details: version, null for no record
    ReplayedNoStatus,   // details: answer
    ReplayedNoVessel,   // details: answer
    ForeignHandle,      // details: handle (its kind, "thruster"), null
    UnknownVessel,      // a vessel handle that names none
    CreatedInUpdate,    // a vessel made in a post-step
};

struct Misuse {
    std::string vessel;  // the misusing vessel's name; empty outside any vessel
    std::string call;    // the call misused; empty where the check knows no call
    MisuseKind kind;
    Value details;  // a record of the kind's fields, or null

    /// "vessel A: SetSize was passed a NaN", as the log shows it.
    std::string text() const;
};

}  // namespace sim
