/*
 * Makes the log line of a misuse from its record. text() puts the vessel in front, and describe()
 * picks the sentence by kind and fills it from the details. The field names read here must
 * therefore match those that the reporting code stores for that kind, as listed beside the
 * enumerators in misuse.h.
 */
#include "misuse.h"

namespace sim {

namespace {

std::string number(const Value& v) {
    return std::to_string(v.integer());
}

std::string describe(const Misuse& m) {
    const Value& d = m.details;
    // There is no default label, so a compiler that checks switches over enumerations can point
    // out a kind added without a sentence.
    switch (m.kind) {
        case MisuseKind::NaN:
            return m.call + " was passed a NaN";
        case MisuseKind::NoSuchAnimation:
            // A control surface names the animation it drives; the others act on it.
            return m.call + (m.call == "CreateControlSurface" ? " names" : " for") + " animation " +
                   number(d["animation"]) + ", which does not exist";
        case MisuseKind::MissingGroup:
            return "animation component " + number(d["component"]) + " moves group " +
                   number(d["group"]) + " of mesh " + number(d["mesh"]) + " (\"" +
                   d["meshName"].text() + "\"), which has " + number(d["groups"]) + " groups";
        case MisuseKind::TooFewPoints:
            return m.call + " was given fewer than three points";
        case MisuseKind::MissingArgument:
            return m.call + " " + d["lacking"].text();
        case MisuseKind::NoSuchControlType:
            // A surface of no type is not made; a level for one changes nothing.
            return m.call + " of control type " + number(d["type"]) + ", which is none (0 to 5)" +
                   (m.call == "CreateControlSurface" ? ": no surface made" : "");
        case MisuseKind::NoSuchMesh:
            return m.call + " for mesh index " + number(d["mesh"]) + ", which holds no mesh";
        case MisuseKind::StatusVersion:
            // The empty call has to be tested first: the sentences after it begin with the call's
            // name.
            if (m.call.empty())
                return "a status record of version " + number(d["version"]) + " (2 expected)";
            // The scenario reader is handed the record its caller was given.
            if (m.call == "ParseScenarioLineEx")
                return m.call +
                       " needs the status record (version 2) that clbkLoadStateEx was given";
            return m.call + " needs a status record of version 2";
        case MisuseKind::ReplayedNoStatus:
            return m.call + ": the replayed answer is no status record";
        case MisuseKind::ReplayedNoVessel:
            // The replayed answer can be of another kind than text, as recordedVessel in oapi.cpp
            // passes on whatever was recorded, so it is printed as JSON.
            return m.call + ": the replayed answer " + d["answer"].json() +
                   " names no vessel of this simulation";
        case MisuseKind::ForeignHandle: {
            const std::string& handle = d["handle"].text();
            if (d["null"].boolean()) return "a null " + handle + " handle";
            // Only a lower-case vowel in first place counts: "animation" gets "an", "thruster"
            // gets "a". The null case has returned by now, as its article stands before "null".
            const bool vowel = handle.find_first_of("aeiou") == 0;
            // Resources are the handles a module deletes while it still holds copies.
            return (vowel ? "an " : "a ") + handle + " handle that is not one of this vessel's" +
                   (handle == "propellant" ? " (deleted, or another vessel's)" : "");
        }
        case MisuseKind::UnknownVessel:
            return m.call + " for a handle that names no vessel";
        case MisuseKind::CreatedInUpdate:
            return "created during a post-step, while the simulator updates the state: it loses "
                   "the attitude and spin given to it, and is displaced by the creating vessel's "
                   "motion over the step; create it in clbkPreStep";
    }
    return {};
}

}  // namespace

std::string Misuse::text() const {
    // The parentheses matter: without them the description would belong to the second branch
    // alone, and a misuse outside any vessel would give an empty line.
    return (vessel.empty() ? std::string() : "vessel " + vessel + ": ") + describe(*this);
}

}  // namespace sim
