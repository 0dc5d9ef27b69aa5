#pragma once
// The order in which OpenAllFiles opens the catalogue's table groups, and how each group's
// settings keys (Database_<group>_Mappe, _Åpnes, _Skrivebeskyttet, _Eksklusiv) set the
// tables' alias and modes, with the progress bar's steps. Plain data, so that one loop opens
// every group and a test can hold the plan against the catalogue.
#include <QList>
#include <QString>

// How a group's keys set the modes of its tables before they open.
enum class GroupModes {
    None,          // the keys are not read
    Set,           // read-only and exclusive as the keys say
    SwitchOn,      // a key can only turn its mode on
    ReadOnlyAlways // always read-only; the exclusive key as it says
};

// Tables of a step that do not follow the step's rule.
enum TableOpenFlag {
    NoModes = 1,            // the group's modes leave it alone
    NoLabel = 2,            // opened without its name in the progress window
    KeepFixedAlias = 4,     // stays on the alias the catalogue fixes for it
    AliasWhenOpened = 8,    // gets the group's alias only when the group opens
};

struct TableOpening {
    QString table;          // table name, as the catalogue stores it
    int barAfter = 0;       // progress once it is open; 0 leaves the bar
    int flags = 0;          // TableOpenFlag
};

struct GroupOpening {
    QString group;          // the catalogue's group of every table of the step
    GroupModes modes = GroupModes::None;
    int barBefore = 0;      // progress before the first table when the group opens
    QList<TableOpening> tables;
    int barEnd = 0;         // progress when the step is done, whether the group opened or not
    // Opens while its _Åpnes key is not there at all: the companies with their contacts and
    // the employees, which this program's own windows look up. A stored value decides.
    bool opensWithoutKey = false;
};

// The steps of OpenAllFiles in order; every table of the catalogue that belongs to a group
// is in exactly one of them.
const QList<GroupOpening> &TableGroupOpenings();
