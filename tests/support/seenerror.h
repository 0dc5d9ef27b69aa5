#pragma once
// What a database error window showed, or would have shown: its caption, its two lines and
// the three panels of its status bar.
#include <QString>

struct SeenError {
    QString caption, heading, second, panel[3];
    bool operator==(const SeenError &) const = default;
};
